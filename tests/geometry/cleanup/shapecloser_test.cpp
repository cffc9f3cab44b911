/*
 * Runs ShapeCloser over small open outlines placed in a document and checks both its report and
 * its effect on that document. A test adds paths, lists them in input, calls run with a tolerance
 * and a switch for moving the ends, then reads found, closed and results, whose entries line up
 * with input by index. A changed path shows up as a copy standing in the original's place, and an
 * unchanged one as a null entry. Order, selection and undo history are compared around the call,
 * since undo has to bring the untouched originals back.
 */
#include "geometry/cleanup/shapecloser.h"

#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "tests/model/undo/undocommandfixture.h"

#include <cmath>
#include <limits>

namespace {

// A 10 mm square outline left open at its start: the last line stops gap mm
// short of the first vertex.
PathShape *openSquare(float gap)
{
    // Five vertices carry four lines, so the first and last vertex stay separate entries and the
    // distance between the two ends is exactly gap.
    return makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, gap}},
                    {line(0, 1), line(1, 2), line(2, 3), line(3, 4)});
}

class ShapeCloserTest : public UndoCommandTest
{
protected:
    PathShape *add(PathShape *p)
    {
        document->addShape(p, true);
        return p;
    }
};

TEST_F(ShapeCloserTest, NothingToCloseMakesNoUndoStep)
{
    ShapeCloser closer;
    EXPECT_FALSE(closer.run(0.5f, false));
    EXPECT_EQ(closer.found, 0);
    EXPECT_EQ(closer.closed, 0);
    EXPECT_FALSE(history().canUndo());

    // Every gap longer than the tolerance: examined, none changed, the
    // copies gone again.
    PathShape *a = add(openSquare(1.0f));
    PathShape *b = add(openSquare(2.0f));
    closer.input = {a, b};
    // Counted after both squares exist, so a working copy that outlives run shows up as a
    // difference.
    const int alive = Shape::liveShapeCount;
    EXPECT_FALSE(closer.run(0.5f, false));
    EXPECT_EQ(closer.found, 2);
    EXPECT_EQ(closer.closed, 0);
    EXPECT_EQ(closer.results, (QList<PathShape *>{nullptr, nullptr}));
    EXPECT_EQ(Shape::liveShapeCount, alive);
    EXPECT_FALSE(history().canUndo());
    EXPECT_EQ(order(), (QList<Shape *>{a, b}));

    // A NaN tolerance must not pass every gap.
    EXPECT_FALSE(closer.run(std::numeric_limits<float>::quiet_NaN(), false));
    EXPECT_FALSE(history().canUndo());
}

TEST_F(ShapeCloserTest, OnlyTheChangedPathIsReplacedInOneStep)
{
    PathShape *a = add(openSquare(1.0f));
    PathShape *b = add(openSquare(0.1f));
    PathShape *c = add(openSquare(1.0f));
    // Saved before the run, so an edit made in place on b would show in the comparison further
    // down.
    const QList<Vert> before = b->verts;
    setSelectionAndNotify({b});

    ShapeCloser closer;
    closer.input = {a, b, c};
    // The tolerance of 0.2 lies between b's gap of 0.1 and the 1.0 of its neighbours, so just the
    // middle path may change.
    ASSERT_TRUE(closer.run(0.2f, false));
    EXPECT_EQ(closer.found, 3);
    EXPECT_EQ(closer.closed, 1);
    ASSERT_EQ(closer.results.size(), 3);
    EXPECT_EQ(closer.results[0], nullptr);
    EXPECT_EQ(closer.results[2], nullptr);
    PathShape *copy = closer.results[1];
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isClosed());
    EXPECT_EQ(history().undoName(), QStringLiteral("Close Shapes"));
    EXPECT_EQ(order(), (QList<Shape *>{a, copy, c}));
    // The selection has to follow the exchange: b was selected, so its copy is now, and undo
    // selects b again.
    EXPECT_EQ(selection.shapes, (QList<Shape *>{copy}));
    // The path in the document was never touched.
    EXPECT_EQ(b->verts.data(), before);
    EXPECT_FALSE(b->isClosed());

    history().undo();
    EXPECT_EQ(order(), (QList<Shape *>{a, b, c}));
    EXPECT_EQ(selection.shapes, (QList<Shape *>{b}));
}

TEST_F(ShapeCloserTest, ATransformedPathIsJudgedTransformedAndItsCopyBaked)
{
    // Scaled by 3 and turned: the 0.1 mm gap is 0.3 mm on the bed.
    PathShape *p = add(openSquare(0.1f));
    Matrix2 m;
    m.scale(3.0f);
    m.rotate(0.5f);
    m.translate(Point2(5, 7));
    p->setTransform(m);
    // Mapped with the same matrix as the path, so finding this point among the copy's vertices
    // shows that the transform went into the coordinates and was not just dropped.
    const Point2 corner = m.map(Point2(10, 10));

    ShapeCloser closer;
    closer.input = {p};
    // A tolerance of 0.2 exceeds the untransformed gap of 0.1 but not the 0.3 it measures once
    // scaled. Closing here would mean the gap was measured in local coordinates; 0.4 then covers
    // it.
    EXPECT_FALSE(closer.run(0.2f, false));
    ASSERT_TRUE(closer.run(0.4f, false));
    PathShape *copy = closer.results[0];
    EXPECT_TRUE(copy->isClosed());
    EXPECT_EQ(copy->transform, Matrix2::identity);
    bool found = false;
    for (const Vert &v : std::as_const(copy->verts))
        found = found || Point2::fuzzyEqual(Point2(v.x, v.y), corner, 1e-4f);
    EXPECT_TRUE(found);
}

TEST_F(ShapeCloserTest, HowAGapIsClosed)
{
    struct Case
    {
        const char *name;
        float gap;
        float tolerance;
        bool moveEnds;
        qsizetype prims; // after closing
        Point2 joint;    // where the line down the left side now ends
    };
    // The square starts with four lines. Merging or moving the ends keeps four, while bridging the
    // gap adds a fifth. With moved ends, (0, 0.1) and (0, 0) meet at their mean, (0, 0.05). The
    // tiny gap must end on (0, 0) itself: the check allows 1e-6, which neither 0.0001 nor its half
    // would pass.
    const Case cases[] = {
        {"a tiny gap is merged", 0.0001f, 0.2f, false, 4, {0, 0}},
        {"a real gap gets a line", 0.1f, 0.2f, false, 5, {0, 0.1f}},
        {"moving the ends meets halfway", 0.1f, 0.2f, true, 4, {0, 0.05f}},
    };
    for (const Case &k : cases) {
        PathShape *p = add(openSquare(k.gap));
        ShapeCloser closer;
        closer.input = {p};
        ASSERT_TRUE(closer.run(k.tolerance, k.moveEnds)) << k.name;
        PathShape *copy = closer.results[0];
        EXPECT_TRUE(copy->isClosed()) << k.name;
        EXPECT_EQ(copy->prims.size(), k.prims) << k.name;
        // The line down the left side is looked up by its start at (0, 10), a corner away from the
        // gap, so the test does not depend on where the line stands in the copy's list.
        const Prim *left = nullptr;
        for (const Prim &q : std::as_const(copy->prims))
            if (copy->vertexPoint(q.start) == Point2(0, 10))
                left = &q;
        ASSERT_NE(left, nullptr) << k.name;
        EXPECT_TRUE(Point2::fuzzyEqual(copy->vertexPoint(left->end), k.joint, 1e-6f)) << k.name;
    }
}

TEST_F(ShapeCloserTest, PathsItCannotChangeAreLeftAlone)
{
    // One open line closes nothing, whatever the tolerance.
    PathShape *single = add(makePath({{0, 0}, {0, 0.05f}}, {line(0, 1)}));
    // A path inside a group cannot be exchanged in the document's list.
    auto *group = new GroupShape;
    // Its gap of 0.1 is far below the tolerance of 100 used here, so the place inside the group is
    // what keeps this path unchanged.
    PathShape *member = openSquare(0.1f);
    group->addChild(member, true);
    document->addShape(group, true);
    // Non-finite coordinates reach the gap test without harm.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    PathShape *broken = add(makePath({{0, 0}, {nan, 1}, {2, 2}, {0, 0.1f}}, {line(0, 1), line(2, 3)}));

    ShapeCloser closer;
    closer.input = {single, member, nullptr};
    EXPECT_FALSE(closer.run(100.0f, false));
    // The null entry is not counted as found, yet it keeps its slot in results, so the indices
    // still match input.
    EXPECT_EQ(closer.found, 2);
    EXPECT_EQ(closer.results, (QList<PathShape *>{nullptr, nullptr, nullptr}));
    EXPECT_FALSE(history().canUndo());
    EXPECT_EQ(order(), (QList<Shape *>{single, group, broken}));

    // Vertices 0 and 3 are 0.1 apart, within the tolerance, while vertex 1 has a NaN. The outcome
    // is left open; the call just has to return.
    closer.input = {broken};
    closer.run(0.2f, false);
}

TEST_F(ShapeCloserTest, AnArraySourceStaysInItsArray)
{
    PathShape *p = add(openSquare(0.1f));
    auto *array = new ArrayShape;
    array->addSourceShapes({p});
    document->addShape(array, true);

    ShapeCloser closer;
    closer.input = {p};
    ASSERT_TRUE(closer.run(0.2f, false));
    PathShape *copy = closer.results[0];
    // The copy must take the source's slot in the array and point back to that array, and undo has
    // to put p into the same slot.
    EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{copy}));
    EXPECT_EQ(copy->owningArray, array);
    history().undo();
    EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{p}));
}

} // namespace
