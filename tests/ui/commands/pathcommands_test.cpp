/*
 * Runs the path commands (close, auto-join, convert, path to text, weld and rubber band) on small
 * hand-built shapes and checks what they leave in the document, the selection and the undo
 * history. The commands are handed just the host, so select() has to come before each call. An
 * unchanged history depth shows that a command refused its input, and the step name shows which
 * variant was recorded. Shapes are compared by pointer, which tells a kept shape from a replaced
 * one.
 */
#include "ui/commands/pathcommands.h"

#include "designcommandskit.h"

#include "model/shapes/arrayshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/textshape.h"
#include "support/circlepath.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

class PathCommandsTest : public DesignCommandTest
{
};

// Signed area of a path's straight sides through its vertices in order.
double polygonArea(const PathShape &p)
{
    // Each side adds a.x * b.y - b.x * a.y, which sums to twice the area; a 10 x 10 square at the
    // origin gives 0 + 100 + 100 + 0 = 200, halved to 100. The absolute value drops the winding
    // direction.
    double area = 0.0;
    for (const Prim &q : p.prims) {
        const Vert &a = p.verts.at(q.start);
        const Vert &b = p.verts.at(q.end);
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return std::abs(area) / 2.0;
}

} // namespace

TEST_F(PathCommandsTest, ClosePathNamesItsStepByCountAndSkipsWhatItCannotClose)
{
    // The ends (0, 0.3) and (0.2, 0) leave a gap of about 0.36 at the corner.
    PathShape *open1 = add(linePath(nullptr, {{0, 0.3f}, {0, 10}, {10, 10}, {10, 0}, {0.2f, 0}}, false));
    PathShape *open2 = add(linePath(nullptr, {{20, 0.3f}, {20, 10}, {30, 10}, {30, 0}, {20.2f, 0}}, false));
    PathShape *closed = square(40, 0);
    PathShape *locked = add(linePath(nullptr, {{60, 0.3f}, {60, 10}, {70, 10}, {70, 0}, {60.2f, 0}}, false));
    locked->setLocked(true);

    // One path is closed already and the other is locked, so there is nothing to do and no step
    // may appear.
    select({closed, locked});
    closeSelectedPaths(host);
    EXPECT_EQ(depth(), 0);
    EXPECT_FALSE(locked->isClosed());

    select({open1});
    closeSelectedPaths(host);
    EXPECT_EQ(history().undoName(), "Close path");
    EXPECT_TRUE(open1->isClosed());
    // Opens the first path again, so that the next call has two paths to close.
    history().undo();

    select({open1, closed, open2});
    closeSelectedPaths(host);
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(history().undoName(), "Close paths");
    EXPECT_TRUE(open1->isClosed() && open2->isClosed());
}

TEST_F(PathCommandsTest, AutoJoinRestsAutoSaveOnlyWhenItHasOpenPaths)
{
    // Closed shapes offer no ends to join, so the host must not be called at all.
    select({square(0, 0), square(20, 0)});
    autoJoinSelectedShapes(host);
    EXPECT_TRUE(host.events.isEmpty());
    EXPECT_EQ(depth(), 0);

    PathShape *a = add(linePath(nullptr, {{0, 20}, {10, 20}}, false));
    PathShape *b = add(linePath(nullptr, {{10.03f, 20}, {20, 20}}, false));
    select({a, b});
    autoJoinSelectedShapes(host);
    // The whole sequence is compared because order matters: auto-save stops before the work begins
    // and starts again only after the busy state has ended.
    EXPECT_EQ(host.events, (QStringList{"stop auto-save", "busy", "idle", "start auto-save"}));
    EXPECT_EQ(depth(), 1) << "ends 0.03 apart join at 0.05";
}

TEST_F(PathCommandsTest, ConvertToPathTakesOnlyDrawingShapes)
{
    auto *rect = add(new RectShape);
    rect->halfWidth = 5;
    rect->halfHeight = 3;
    // The half sizes were written directly, making a 10 x 6 rectangle, so the shape has to be told
    // that its geometry changed.
    rect->invalidate();
    PathShape *path = square(20, 0);
    BitmapShape *bitmap = image(40, 0);
    select({rect, path, bitmap});
    convertSelectionToPaths(host);
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(history().undoName(), "Convert to Path") << "one command is recorded alone";
    const QList<Shape *> shapes = order();
    EXPECT_FALSE(shapes.contains(rect));
    EXPECT_TRUE(shapes.contains(path));
    EXPECT_TRUE(shapes.contains(bitmap));
    // The count stays at three: a new path takes the rectangle's place, while the square and the
    // image remain the same objects.
    EXPECT_EQ(shapes.size(), 3);
}

TEST_F(PathCommandsTest, ApplyPathToTextTakesTheRolesFromTheEnds)
{
    auto *text = add(new TextShape);
    PathShape *ellipse = add(makeCircle(0, 0, 20));
    BitmapShape *bitmap = image(40, 0);
    auto *other = add(new TextShape);

    for (const QList<Shape *> &nothing : {QList<Shape *>{text, bitmap}, QList<Shape *>{text},
                                           QList<Shape *>{text, other}, QList<Shape *>{ellipse, bitmap}}) {
        select(nothing);
        applyPathToText(host);
    }
    // One check covers all four refused selections, since a step recorded by any of them would
    // still be in the history.
    EXPECT_EQ(depth(), 0);

    // The image in the middle does not matter; the text and the ellipse at the two ends are what
    // the command uses.
    select({text, bitmap, ellipse});
    applyPathToText(host);
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(history().undoName(), "Apply Path to Text");
}

TEST_F(PathCommandsTest, WeldReplacesTheWholeSelectionByOneOutline)
{
    PathShape *a = square(0, 0, 10);
    PathShape *b = square(5, 5, 10);
    BitmapShape *bitmap = image(40, 0);
    select({a, b, bitmap});
    weldSelectedShapes(host);
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(history().undoName(), "Weld shapes");
    ASSERT_EQ(host.shapes.shapes.size(), 1);
    Shape *result = host.shapes.shapes.first();
    EXPECT_EQ(order(), QList<Shape *>{result}) << "the bitmap goes with the selection";
    ASSERT_EQ(result->type(), ShapeType::Path);
    // Union of two 10 x 10 squares overlapping by 5 x 5: 100 + 100 - 25.
    EXPECT_NEAR(polygonArea(*static_cast<PathShape *>(result)), 175.0, 0.01);

    history().undo();
    // Undo brings back the very same shapes in their former order, the bitmap included.
    EXPECT_EQ(order(), (QList<Shape *>{a, b, bitmap}));
}

TEST_F(PathCommandsTest, WeldOfOneArraysMembersStaysASourceOfIt)
{
    PathShape *a = square(0, 0, 10);
    PathShape *b = square(5, 5, 10);
    auto *array = add(new ArrayShape);
    array->settings.numCols = 2;
    array->addSourceShapes({a, b});
    array->claimSources();
    select({a, b});
    weldSelectedShapes(host);
    ASSERT_EQ(host.shapes.shapes.size(), 1);
    // Both squares were sources of the same array, so the outline that replaces them has to belong
    // to it too.
    EXPECT_EQ(host.shapes.shapes.first()->owningArray, array);
}

TEST_F(PathCommandsTest, RubberBandIsOneClosedStraightOutlineWithoutAZeroSide)
{
    PathShape *left = add(makeCircle(0, 0, 5));
    PathShape *right = add(makeCircle(20, 0, 5));
    appState().currentLayerIndex = 4;
    select({left, right});
    rubberBandOutline(host);
    // Reset before the first ASSERT, which could leave the function early and let the layer index
    // reach later tests through the shared application state.
    appState().currentLayerIndex = -1;
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(history().undoName(), "Commputed Hull");
    ASSERT_EQ(host.shapes.shapes.size(), 1);
    ASSERT_EQ(host.shapes.shapes.first()->type(), ShapeType::Path);
    auto *hull = static_cast<PathShape *>(host.shapes.shapes.first());
    EXPECT_EQ(hull->layer, vectorLayer(4));
    EXPECT_TRUE(hull->isClosed());
    EXPECT_FALSE(hull->isMultiPart());
    for (const Prim &q : hull->prims) {
        // Neighbouring points that coincide would give a side with no direction, so each side must
        // have a measurable length.
        const Vert &a = hull->verts.at(q.start);
        const Vert &b = hull->verts.at(q.end);
        EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 0.001f) << "a side of zero length";
    }
    // The two straight sides touch both circles at their tops and bottoms.
    int tangents = 0;
    for (const Prim &q : hull->prims) {
        const Vert &a = hull->verts.at(q.start);
        const Vert &b = hull->verts.at(q.end);
        // With radius 5 and centres 20 apart, a tangent side is level, lies at y = 5 or y = -5 and
        // is 20 long.
        if (q.type == Prim::Line && std::abs(std::abs(a.y) - 5) < 0.01f && std::abs(b.y - a.y) < 0.01f
            && std::abs(std::abs(b.x - a.x) - 20) < 0.01f)
            ++tangents;
    }
    EXPECT_EQ(tangents, 2);
    // The stadium around both circles, flattened within the output tolerance.
    const Rect2 box = hull->bounds();
    // The circles reach from 0 - 5 to 20 + 5 in x and from -5 to 5 in y.
    EXPECT_NEAR(box.x, -5, 0.06);
    EXPECT_NEAR(box.right(), 25, 0.06);
    EXPECT_NEAR(box.y, -5, 0.06);
    EXPECT_NEAR(box.top(), 5, 0.06);
}
