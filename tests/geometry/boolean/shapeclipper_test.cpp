/*
 * Runs ShapeClipper's boolean operations on small shapes and checks area, number of contours,
 * layer, direction and progress display of what comes back. A clipper is given a subject and a
 * clip, either of which may be null, then execute fills its result, which the caller owns. The
 * result is null, a single path or a group of paths, and the helpers flatten these three forms so
 * that the tests can treat them alike.
 */
#include "geometry/boolean/shapeclipper.h"

#include "model/layers/layerpalette.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "support/fakeprogressdialogs.h"
#include "tests/model/layers/cutsettingtestkit.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The result's paths, whether one path or a group of them.
QList<PathShape *> resultPaths(Shape *result)
{
    // A null result gives an empty list. The casts rely on the clipper returning nothing but
    // paths, alone or as the leaves of a group.
    QList<PathShape *> out;
    if (!result)
        return out;
    if (result->type() == ShapeType::Group) {
        for (Shape *s : static_cast<GroupShape *>(result)->leafShapes())
            out.append(static_cast<PathShape *>(s));
    } else {
        out.append(static_cast<PathShape *>(result));
    }
    return out;
}

// Adds the size of every contour whatever its direction, so a hole is added and not subtracted: a
// 10 mm square with a 4 mm hole counts as 116, not 84.
float totalArea(Shape *result)
{
    float sum = 0.0f;
    for (PathShape *p : resultPaths(result))
        sum += std::fabs(p->signedArea(nullptr));
    return sum;
}

// Fixture that holds the layer lists for the length of a test and wraps one clipper run. The
// shapes passed in remain the caller's.
class ShapeClipperTest : public ShapeTest
{
protected:
    CutSetting *layer(int index) { return defaultCutSettingForLayer(index, false); }

    // Runs the operation and takes the result over.
    std::unique_ptr<Shape> run(Shape *subject, Shape *clip, int operation)
    {
        ShapeClipper clipper;
        clipper.subject = subject;
        clipper.clip = clip;
        clipper.execute(operation);
        return std::unique_ptr<Shape>(clipper.result);
    }

    ScopedLayerLists layers;
};

} // namespace

// Two 10 mm squares overlapping by half, the subject on layer 7 and the clip
// on layer 3: one path each, so the tie goes to the lower index.
TEST_F(ShapeClipperTest, OperationsOnTwoOverlappingSquares)
{
    struct Case
    {
        int operation;
        float area;
        int polygons;
    };
    // The squares span x 0 to 10 and 5 to 15. Each keeps 50 of its own and they share 50, so the
    // union is 150 and the exclusive or is two separate halves of 50. The codes 9 and -1 name no
    // operation and still have to give a result of 50.
    const Case cases[] = {
        {ClipDifference, 50, 1}, {ClipIntersection, 50, 1}, {ClipUnion, 150, 1},
        {ClipExclusiveOr, 100, 2}, {9, 50, 1}, {-1, 50, 1},
    };
    PathPtr a = squarePath(0, 0, 10);
    PathPtr b = squarePath(5, 0, 10);
    a->layer = layer(7);
    b->layer = layer(3);
    // All cases use the same two squares, so the expected areas also depend on execute leaving its
    // inputs unchanged.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation);
        std::unique_ptr<Shape> result = run(a.get(), b.get(), c.operation);
        ASSERT_TRUE(result);
        EXPECT_NEAR(totalArea(result.get()), c.area, 1e-3);
        const QList<PathShape *> paths = resultPaths(result.get());
        EXPECT_EQ(paths.size(), c.polygons);
        for (PathShape *p : paths) {
            EXPECT_EQ(p->layer, layer(3));
            EXPECT_TRUE(p->isClosed());
            EXPECT_TRUE(p->transform.isIdentity());
            EXPECT_EQ(p->startVertex, -1);
        }
    }
}

TEST_F(ShapeClipperTest, ResultLayerIsTheOneMostInputsShare)
{
    // Layer 12 has two of the three inputs and wins over layer 4, although 4 is the lower index.
    // The distant square is untouched by the clip and comes back as the second path.
    PathShape *a = squarePath(0, 0, 10).release();
    PathShape *far = squarePath(50, 50, 1).release();
    a->layer = layer(12);
    far->layer = layer(12);
    GroupShape subject;
    subject.addChild(a, false);
    subject.addChild(far, true);
    PathPtr b = squarePath(5, 0, 10);
    b->layer = layer(4);
    std::unique_ptr<Shape> result = run(&subject, b.get(), ClipDifference);
    ASSERT_EQ(resultPaths(result.get()).size(), 2);
    for (PathShape *p : resultPaths(result.get()))
        EXPECT_EQ(p->layer, layer(12));

    // Without any layer the result takes index 0.
    PathPtr c = squarePath(0, 0, 10);
    PathPtr d = squarePath(5, 0, 10);
    result = run(c.get(), d.get(), ClipUnion);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->layer, layer(0));
}

TEST_F(ShapeClipperTest, EmptyAndCollapsedSolutionsGiveNoResult)
{
    PathPtr a = squarePath(0, 0, 10);
    PathPtr apart = squarePath(20, 0, 10);
    EXPECT_FALSE(run(a.get(), apart.get(), ClipIntersection));
    // With no input at all the clipper must return null and not an empty path.
    EXPECT_FALSE(run(nullptr, nullptr, ClipUnion));

    // Every point of this polygon merges into its first vertex.
    PathPtr speck = squarePath(0, 0, 0.01f);
    EXPECT_FALSE(run(speck.get(), nullptr, ClipUnion));
}

TEST_F(ShapeClipperTest, NearbyLibraryPointsMergeToTheirMidpoint)
{
    // A square with a second corner point 0.005 mm beside (10, 10).
    PathPtr a = polyPath({{0, 0}, {10, 0}, {10, 9.995f}, {10, 10}, {0, 10}}, true);
    std::unique_ptr<Shape> result = run(a.get(), nullptr, ClipUnion);
    ASSERT_TRUE(result);
    auto *p = static_cast<PathShape *>(result.get());
    // The points (10, 9.995) and (10, 10) become one at (10, 9.9975), so five points turn into
    // four. The area drops to 99.9875, well within the tolerance.
    EXPECT_EQ(p->verts.size(), 4);
    EXPECT_EQ(p->prims.size(), 4);
    EXPECT_NEAR(totalArea(p), 100.0f, 0.05f);
}

TEST_F(ShapeClipperTest, ContoursAreOrientedByDepthAndCurvesComeBackAsArcs)
{
    // Both contours of the ring drawn clockwise.
    PathShape *outer = squarePath(0, 0, 10, false).release();
    PathShape *hole = squarePath(3, 3, 4, false).release();
    GroupShape ring;
    ring.addChild(outer, false);
    ring.addChild(hole, true);
    EllipseShape circle;
    circle.radiusX = circle.radiusY = 2.0f;
    circle.setTransform(Matrix2::fromTranslation({20, 5}));

    // Used directly and not through run, because subjectPaths has to be read after execute.
    ShapeClipper clipper;
    clipper.subject = &ring;
    clipper.clip = &circle;
    clipper.execute(ClipUnion);
    std::unique_ptr<Shape> result(clipper.result);
    ASSERT_EQ(clipper.subjectPaths.size(), 2);
    // Both contours were drawn in the same direction, so the different signs come from nesting:
    // the outer one turns positive and the hole within it negative.
    EXPECT_GT(static_cast<PathShape *>(clipper.subjectPaths.at(0))->signedArea(nullptr), 0.0f);
    EXPECT_LT(static_cast<PathShape *>(clipper.subjectPaths.at(1))->signedArea(nullptr), 0.0f);
    // The ring's hole counts as +16 here, and the circle of radius 2 lies apart from the ring. The
    // tolerance allows for the circle being approximated.
    EXPECT_NEAR(totalArea(result.get()), 100.0f + 16.0f + float(M_PI) * 4.0f, 0.3f);

    bool arcs = false;
    // The ring has straight sides only, so a cubic primitive can come from nowhere but the circle.
    for (PathShape *p : resultPaths(result.get()))
        for (const Prim &q : p->prims)
            arcs = arcs || q.isCubic();
    EXPECT_TRUE(arcs);
}

TEST_F(ShapeClipperTest, DialogCoversBothListsAndBadContoursAreDropped)
{
    // Must exist before the clipper runs, so that the dialog it opens is recorded.
    FakeProgressDialogs fake;
    PathPtr a = squarePath(0, 0, 10);
    PathPtr bad = squarePath(0, 0, 10);
    bad->verts[2].x = std::numeric_limits<float>::quiet_NaN();
    GroupShape clip;
    clip.addChild(bad.release(), false);
    clip.addChild(squarePath(5, 0, 10).release(), true);
    // With the broken square dropped, the clip is the one from x 5 to 15, which shares 50 with the
    // subject. The broken contour must not spoil the good one beside it.
    std::unique_ptr<Shape> result = run(a.get(), &clip, ClipIntersection);
    EXPECT_NEAR(totalArea(result.get()), 50.0f, 1e-3);

    ASSERT_EQ(fake.dialogs.size(), 1u);
    const FakeDialogRecord &d = fake.dialogs.front();
    EXPECT_EQ(d.minimum, 0);
    EXPECT_EQ(d.minimumWidth, 300);
    EXPECT_EQ(d.minimumDurationMs, 300);
    ASSERT_FALSE(d.values.empty());
    EXPECT_EQ(d.values.front(), 0);
    // The progress has to end exactly at the maximum, even though one contour was dropped on the
    // way.
    EXPECT_EQ(d.values.back(), d.maximum);

    // Coordinates beyond the library's range are held at its edge instead
    // of overflowing the integer conversion or making the library throw.
    PathPtr huge = squarePath(0, 0, 1e30f);
    result = run(huge.get(), a.get(), ClipUnion);
    EXPECT_TRUE(result);
}
