/*
 * Runs ShapeOptimizer on paths in a document and checks the smoothing, the fitting and the
 * exchange of shapes as one undoable step. The first argument of run is the smoothing distance and
 * the other two are fitting tolerances, where a negative value turns a fitting off. With a
 * positive distance the smoothed paths stay readable in smoothed, and the shapes that enter the
 * document are in results. Tests that run more than once call undo in between, so that the input
 * paths are back in the document for the next run.
 */
#include "geometry/cleanup/shapeoptimizer.h"

#include "app/core/debuglog.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "tests/model/undo/undocommandfixture.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Lines through the points; closed joins the last back to the first.
PathShape *polyline(std::initializer_list<Point2> points, bool closed)
{
    auto *p = new PathShape;
    for (const Point2 &q : points)
        p->verts.append(Vert(q.x, q.y));
    // An open polyline gets one line fewer than it has points, a closed one as many as points,
    // because the extra line runs from the last index back to 0 without repeating a vertex.
    const int n = int(points.size());
    for (int i = 0; i + 1 < n; ++i)
        p->prims.append(line(i, i + 1));
    if (closed)
        p->prims.append(line(n - 1, 0));
    return p;
}

PathShape *boxPath(float size)
{
    return polyline({{0, 0}, {size, 0}, {size, size}, {0, size}}, true);
}

QList<Point2> points(const PathShape *p)
{
    // Keeps the positions and drops the other vertex members, so comparing two lists compares
    // outlines alone.
    QList<Point2> out;
    for (const Vert &v : std::as_const(p->verts))
        out.append(Point2(v.x, v.y));
    return out;
}

class ShapeOptimizerTest : public UndoCommandTest
{
protected:
    PathShape *add(PathShape *p)
    {
        document->addShape(p, true);
        return p;
    }
};

TEST_F(ShapeOptimizerTest, NothingToOptimizePushesNothing)
{
    ShapeOptimizer optimizer;
    // The distance of 1 asks for smoothing, but with an empty input there is nothing to exchange,
    // so run reports false and no undo step appears.
    EXPECT_FALSE(optimizer.run(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(history().canUndo());

    // Neither a path inside a group nor a locked one can be swapped out.
    auto *group = new GroupShape;
    PathShape *member = boxPath(10);
    group->addChild(member, true);
    document->addShape(group, true);
    PathShape *locked = add(boxPath(10));
    locked->setLocked(true);
    optimizer.input = {member, locked, nullptr};
    EXPECT_FALSE(optimizer.run(0.0f, 0.0f, 0.0f));
    // Refused paths leave no null entries here: the list stays empty although input has three.
    EXPECT_TRUE(optimizer.results.isEmpty());
    EXPECT_FALSE(history().canUndo());
    EXPECT_EQ(order(), (QList<Shape *>{group, locked}));
}

TEST_F(ShapeOptimizerTest, WithoutSmoothingEveryPathIsCopiedBakedAndFitted)
{
    // Three collinear lines along the bottom, under a turning transform.
    PathShape *a = add(polyline({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, true));
    // Turned and shifted, so that baked vertices differ clearly from the local ones and a
    // transform that got lost would show.
    Matrix2 m;
    m.rotate(0.5f);
    m.translate(Point2(4, 2));
    a->setTransform(m);
    PathShape *b = add(boxPath(5));

    ShapeOptimizer optimizer;
    optimizer.input = {a, b};
    ASSERT_TRUE(optimizer.run(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(optimizer.results.size(), 2);
    PathShape *ra = optimizer.results[0];
    PathShape *rb = optimizer.results[1];
    EXPECT_TRUE(optimizer.smoothed.isEmpty());
    EXPECT_EQ(ra->transform, Matrix2::identity);
    EXPECT_EQ(ra->prims.size(), 4); // the bottom run is one line now
    // The outline is closed, so the fitted path may begin one line earlier or later in the cycle.
    // The mapped origin is accepted as the start of the first or of the last line.
    EXPECT_TRUE(Point2::fuzzyEqual(ra->vertexPoint(ra->prims[0].start), m.map(Point2(0, 0)), 1e-4f)
                || Point2::fuzzyEqual(ra->vertexPoint(ra->prims[3].start), m.map(Point2(0, 0)), 1e-4f));

    EXPECT_EQ(history().undoName(), QStringLiteral("Smooth / Optimize shapes"));
    EXPECT_EQ(order(), (QList<Shape *>{ra, rb}));
    EXPECT_EQ(selection.shapes, (QList<Shape *>{ra, rb}));
    history().undo();
    EXPECT_EQ(order(), (QList<Shape *>{a, b}));

    // A negative tolerance skips its fitting.
    ASSERT_TRUE(optimizer.run(0.0f, -1.0f, -1.0f));
    // The path has five lines, and all five survive because neither fitting ran; the tolerances of
    // 0 above had brought them down to four.
    EXPECT_EQ(optimizer.results[0]->prims.size(), 5);
}

TEST_F(ShapeOptimizerTest, SmoothingStepFollowsThePathLength)
{
    // The window shrinks to a third of the length: 100 and 40/3 smooth a
    // 10 mm box (40 mm round) alike.
    PathShape *box = add(boxPath(10));
    QList<QList<Point2>> shapes;
    // The box is 40 mm round, so the limit is 40 / 3 = 13.33 mm. A distance of 100 is cut down to
    // that and must give exactly the same points as 13.33, while 2 lies below the limit and gives
    // others.
    for (const float distance : {100.0f, 40.0f / 3.0f, 2.0f}) {
        ShapeOptimizer optimizer;
        optimizer.input = {box};
        ASSERT_TRUE(optimizer.run(distance, -1.0f, -1.0f));
        ASSERT_EQ(optimizer.smoothed.size(), 1);
        shapes.append(points(optimizer.smoothed[0]));
        // Puts the box back into the document, since the next round's optimizer takes the same
        // path as its input.
        history().undo();
    }
    EXPECT_EQ(shapes[0], shapes[1]);
    EXPECT_NE(shapes[1], shapes[2]);

    // 0.01 mm or less is left as it is; a little more is smoothed.
    for (const float length : {0.01f, 0.02f}) {
        PathShape *tiny = add(polyline({{0, 0}, {length, 0}}, false));
        ShapeOptimizer optimizer;
        optimizer.input = {tiny};
        ASSERT_TRUE(optimizer.run(1.0f, -1.0f, -1.0f));
        // Two vertices mean the line came through unsampled. The lengths and the limit are the
        // same float literals, so 0.01 counts as equal to the limit without a rounding doubt.
        EXPECT_EQ(optimizer.smoothed[0]->verts.size() == 2, length <= 0.01f) << length;
        history().undo();
    }
}

TEST_F(ShapeOptimizerTest, SmoothedPathsKeepTheirEndsAndClosure)
{
    // An L of two 50 mm legs and a closed box, smoothed over 1 mm.
    PathShape *open = add(polyline({{0, 0}, {50, 0}, {50, 50}}, false));
    PathShape *box = add(boxPath(20));
    ShapeOptimizer optimizer;
    optimizer.input = {open, box};
    ASSERT_TRUE(optimizer.run(1.0f, -1.0f, -1.0f));
    ASSERT_EQ(optimizer.smoothed.size(), 2);

    const PathShape *o = optimizer.smoothed[0];
    // Compared exactly, not fuzzily: smoothing may move what lies between the ends of an open
    // path, but not the ends themselves.
    EXPECT_EQ(o->vertexPoint(o->prims.first().start), Point2(0, 0));
    EXPECT_EQ(o->vertexPoint(o->prims.last().end), Point2(50, 50));
    EXPECT_EQ(o->prims.size(), o->verts.size() - 1);
    // The straight legs lose their intermediate points (800 samples in all);
    // the corner is rounded off.
    EXPECT_LT(o->verts.size(), 40);
    // No remaining point may lie within 0.1 mm of the old corner at (50, 0), which a path that was
    // merely thinned out would still touch.
    for (const Point2 &q : points(o))
        EXPECT_GT((q - Point2(50, 0)).length(), 0.1f);

    const PathShape *c = optimizer.smoothed[1];
    // A closed outline has as many lines as vertices, and its last line returns to the very index
    // the first one starts from. A doubled end vertex would break both checks.
    EXPECT_EQ(c->prims.size(), c->verts.size());
    EXPECT_EQ(c->prims.last().end, c->prims.first().start);
    EXPECT_TRUE(const_cast<PathShape *>(c)->isClosed());
    // These vertices come from sampling, not from the input, so their c0 and c1 members have to be
    // set to the fixed pair (1, 0) on each of them.
    for (const Vert &v : std::as_const(c->verts)) {
        EXPECT_EQ(v.c0x, 1.0f);
        EXPECT_EQ(v.c0y, 0.0f);
        EXPECT_EQ(v.c1x, 1.0f);
        EXPECT_EQ(v.c1y, 0.0f);
    }
}

TEST_F(ShapeOptimizerTest, TheSmoothingIsReusedForTheSameDistance)
{
    PathShape *box = add(boxPath(20));
    ShapeOptimizer optimizer;
    optimizer.input = {box};
    ASSERT_TRUE(optimizer.run(1.0f, -1.0f, -1.0f));
    EXPECT_EQ(optimizer.smoothedDistance, 1.0f);
    optimizer.smoothed[0]->tag = 4711; // a new world path would not carry it
    history().undo();

    // The distance is the same and just the tolerances differ, so the smoothed path has to be the
    // same object, recognised by the tag.
    ASSERT_TRUE(optimizer.run(1.0f, 0.1f, 0.1f));
    EXPECT_EQ(optimizer.smoothed[0]->tag, 4711);
    history().undo();

    // Without smoothing the cache is not used, and the distance noted is 0.
    ASSERT_TRUE(optimizer.run(0.0f, 0.1f, 0.1f));
    EXPECT_EQ(optimizer.smoothedDistance, 0.0f);
    history().undo();

    // Another distance than the one noted needs a new smoothing, and the tagged object must be
    // gone from the list.
    ASSERT_TRUE(optimizer.run(2.0f, -1.0f, -1.0f));
    EXPECT_NE(optimizer.smoothed[0]->tag, 4711);
}

TEST_F(ShapeOptimizerTest, ResultsGoBackIntoTheirArray)
{
    // Distance 0 takes the way without smoothing and 1 the way through smoothed paths; both have
    // to restore the link to the array.
    for (const float distance : {0.0f, 1.0f}) {
        PathShape *source = add(boxPath(10));
        PathShape *loose = add(boxPath(5));
        auto *array = new ArrayShape;
        array->addSourceShapes({source});
        document->addShape(array, true);

        ShapeOptimizer optimizer;
        optimizer.input = {source, loose};
        ASSERT_TRUE(optimizer.run(distance, 0.0f, 0.0f));
        PathShape *inArray = optimizer.results[0];
        EXPECT_EQ(inArray->owningArray, array) << distance;
        EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{inArray})) << distance;
        // The loose path ran in the same call, so this shows that the array is assigned path by
        // path and not to the whole batch.
        EXPECT_EQ(optimizer.results[1]->owningArray, nullptr);
        history().undo();
        EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{source})) << distance;
        EXPECT_EQ(order(), (QList<Shape *>{source, loose, array})) << distance;
        // The history is emptied before the document goes, because its steps refer to that
        // document's shapes. The reset destroys the old document, so the pointer in appState has
        // to be renewed before the next round adds anything.
        history().clear();
        document.reset(new ProjectDocument);
        appState().document = document.get();
    }
}

TEST_F(ShapeOptimizerTest, SmoothedResultsAreDocumentShapesWithTheirPowerScale)
{
    // Smoothing works on temporary world paths, which carry neither.
    PathShape *box = add(boxPath(10));
    box->powerScale = 0.4f;
    ShapeOptimizer optimizer;
    optimizer.input = {box};
    ASSERT_TRUE(optimizer.run(1.0f, 0.0f, 0.0f));
    PathShape *result = optimizer.results[0];
    EXPECT_FALSE(result->isDerived());
    // The smoothed paths kept by the optimizer are the derived shapes still alive; a result
    // counted among them, or a temporary left over, would make the numbers differ.
    EXPECT_EQ(Shape::derivedShapeCount, optimizer.smoothed.size());
    EXPECT_EQ(result->powerScale, 0.4f);
    EXPECT_EQ(result->layer, box->layer);
}

TEST_F(ShapeOptimizerTest, TheTimingLineGoesToTheDebugLogOnly)
{
    PathShape *box = add(boxPath(10));
    ShapeOptimizer optimizer;
    optimizer.input = {box};
    // The flag is shared by the whole program, so its value is saved here and put back after the
    // loop.
    const bool wasOn = debugLogFlag.load();
    for (const bool on : {true, false}) {
        debugLogFlag = on;
        // A new capture for each round, so the line logged while the flag was on is not counted
        // again when it is off.
        DebugCapture capture;
        ASSERT_TRUE(optimizer.run(1.0f, 0.0f, 0.0f));
        history().undo();
        // Anchored at both ends: the five timings must make up the whole line, in this order, each
        // a whole number.
        const QRegularExpression line(
            QStringLiteral("^Smooth: \\d+ uS  Copy: \\d+ uS  Bake: \\d+ uS  Arc: \\d+ uS  Line: \\d+ uS$"));
        EXPECT_EQ(capture.lines().filter(line).size(), on ? 1 : 0) << capture.lines().join('|').toStdString();
    }
    debugLogFlag = wasOn;
}

TEST_F(ShapeOptimizerTest, NonFiniteInputDoesNoHarm)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    PathShape *a = add(polyline({{0, 0}, {nan, 1}, {5, 5}}, false));
    PathShape *b = add(polyline({{0, 0}, {inf, 0}, {5, 5}}, true));
    PathShape *c = add(boxPath(10));
    ShapeOptimizer optimizer;
    optimizer.input = {a, b, c};
    // The distance itself is also not finite or negative in some rounds. In each one run must
    // still return true and deliver a result for all three paths, with the sound box among the
    // damaged ones.
    for (const float distance : {1.0f, nan, inf, -1.0f}) {
        ASSERT_TRUE(optimizer.run(distance, 0.0f, 0.0f)) << distance;
        EXPECT_EQ(optimizer.results.size(), 3);
        history().undo();
    }
}

} // namespace
