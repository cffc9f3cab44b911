/*
 * Trims picked stretches out of paths and checks what is left in the document, the undo history
 * and the selection. A test adds a target and the lines that cross it, then names a primitive and
 * a position t on it. TrimTarget::prepare looks for the cuts on both sides of that position and
 * returns false when there is no stretch; apply then replaces the target by its remaining pieces.
 * trimAt runs the two in that order and clears the record, while tests that inspect the cuts or a
 * refusal call prepare themselves. Tests with several cases renew history, document and appState()
 * together in between.
 */
#include "geometry/trim/trimtarget.h"

#include "app/core/bezier.h"
#include "app/core/debuglog.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/undo/undocommandfixture.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

class TrimTest : public UndoCommandTest
{
protected:
    void TearDown() override
    {
        // Some tests turn this flag on to read the log; resetting it here also covers a test that
        // a failed ASSERT ends early.
        debugLogFlag = false;
        UndoCommandTest::TearDown();
    }

    PathShape *add(PathShape *p)
    {
        document->addShape(p, true);
        return p;
    }
    PathShape *addLine(Point2 a, Point2 b) { return add(makePath({{a.x, a.y}, {b.x, b.y}}, {line(0, 1)})); }

    // Prepares the pick and trims; false when no stretch was found.
    static bool trimAt(Shape *shape, int prim, float t, bool join)
    {
        TrimTarget target;
        if (!target.prepare(shape, prim, t))
            return false;
        target.apply(join);
        target.clear();
        return true;
    }

    // The ends of each open path of the document other than the listed ones,
    // each pair ordered by x then y, sorted.
    QList<QPair<Point2, Point2>> pieceEnds(const QList<Shape *> &except) const
    {
        // Reads the vertices as stored, without the shape's transform, so the ends are world
        // points just for pieces that have none. Paths must have at least one primitive.
        QList<QPair<Point2, Point2>> out;
        for (Shape *s : order()) {
            if (except.contains(s))
                continue;
            PathShape *p = s->toPath();
            Point2 a = p->vertexPoint(p->prims.first().start);
            Point2 b = p->vertexPoint(p->prims.last().end);
            // Puts the two ends in a fixed order, as a piece may run either way: (10, 0) to (0, 0)
            // is listed as (0, 0), (10, 0).
            if (b.x < a.x || (b.x == a.x && b.y < a.y))
                std::swap(a, b);
            out.append({a, b});
        }
        std::sort(out.begin(), out.end(), [](const auto &l, const auto &r) {
            return l.first.x < r.first.x || (l.first.x == r.first.x && l.first.y < r.first.y);
        });
        return out;
    }
};

bool near(const Point2 &a, const Point2 &b, float tol = 1e-3f)
{
    return Point2::fuzzyEqual(a, b, tol);
}

} // namespace

TEST_F(TrimTest, OpenLinesLoseTheStretchBetweenTheirNearestCuts)
{
    struct Case
    {
        const char *what;
        QList<float> cutters; // x of vertical lines across y = 0
        float pick;           // t on the 20 mm line
        QList<QPair<Point2, Point2>> left;
    };
    // The picks lie at x = 20 * t. In the first case 0.8 is x = 16, beyond the cut at 10, so the
    // part from 10 to 20 goes; in the last, 0.5 is x = 10, so the part from 5 to 15 goes and two
    // pieces stay.
    const QList<Case> cases = {
        {"overhang", {10}, 0.8f, {{{0, 0}, {10, 0}}}},
        {"start", {10}, 0.2f, {{{10, 0}, {20, 0}}}},
        {"between two", {5, 15}, 0.5f, {{{0, 0}, {5, 0}}, {{15, 0}, {20, 0}}}},
    };
    for (const Case &c : cases) {
        PathShape *target = addLine({0, 0}, {20, 0});
        QList<Shape *> cutters;
        for (float x : c.cutters)
            cutters.append(addLine({x, -5}, {x, 5}));
        const QList<Shape *> before = order();
        ASSERT_TRUE(trimAt(target, 0, c.pick, false)) << c.what;
        const auto left = pieceEnds(cutters);
        ASSERT_EQ(left.size(), c.left.size()) << c.what;
        for (qsizetype k = 0; k < left.size(); ++k) {
            EXPECT_TRUE(near(left[k].first, c.left[k].first)) << c.what << k;
            EXPECT_TRUE(near(left[k].second, c.left[k].second)) << c.what << k;
        }
        EXPECT_FALSE(document->containsShape(target)) << c.what;
        EXPECT_EQ(history().undoName(), "Trim Path") << c.what;
        history().undo();
        EXPECT_EQ(order(), before) << c.what;
        // The trim works on new pieces and leaves the target's own primitives alone, so undo can
        // put the same object back.
        EXPECT_EQ(target->prims.size(), 1) << c.what;
        // The history is emptied first, since its entries concern shapes of the document that
        // reset() deletes. appState() must then be pointed at the new document, or it would keep
        // the deleted one.
        history().clear();
        document.reset(new ProjectDocument);
        appState().document = document.get();
    }
}

TEST_F(TrimTest, ClosedRunsWrapAroundTheirStart)
{
    // A line crossing the bottom and top of a square; the right side goes
    // with the parts of bottom and top beyond the line.
    PathShape *square = add(squarePath(0, 0, 10).release());
    PathShape *across = addLine({5, -5}, {5, 15});
    // The pick is (10, 5) on the right side. Going both ways from there, the line cuts at (5, 0)
    // and (5, 10), which leaves half the bottom, the left side and half the top: three primitives
    // in one open path.
    ASSERT_TRUE(trimAt(square, 1, 0.5f, false));
    auto left = pieceEnds({across});
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(near(left[0].first, {5, 0}));
    EXPECT_TRUE(near(left[0].second, {5, 10}));
    Shape *rest = order().first() == across ? order().last() : order().first();
    EXPECT_EQ(rest->toPath()->prims.size(), 3);
    EXPECT_FALSE(rest->isClosed());

    // Two cuts, both on the bottom: picking the top keeps only the bottom
    // between them.
    history().clear();
    document.reset(new ProjectDocument);
    appState().document = document.get();
    square = add(squarePath(0, 0, 10).release());
    PathShape *c1 = addLine({3, -5}, {3, 2});
    PathShape *c2 = addLine({7, -5}, {7, 2});
    // The cutters end at y = 2 and so miss the top. From the pick at (5, 10) the stretch runs down
    // both sides and round the corners to x = 3 and x = 7 on the bottom.
    ASSERT_TRUE(trimAt(square, 2, 0.5f, false));
    left = pieceEnds({c1, c2});
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(near(left[0].first, {3, 0}));
    EXPECT_TRUE(near(left[0].second, {7, 0}));
}

TEST_F(TrimTest, CurvesKeepTheirShapeOnTheRemainingPieces)
{
    auto arc = std::make_unique<PathShape>();
    appendCubic(*arc, {0, 0}, {0, 10}, {20, 10}, {20, 0});
    Point2 c[4];
    arc->getBezierPoints(0, c);
    PathShape *target = add(arc.release());
    // The arc peaks at y = 0.75 * 10 = 7.5, so lines from -1 to 12 pass right through it, and each
    // crosses it once.
    addLine({5, -1}, {5, 12});
    addLine({15, -1}, {15, 12});
    ASSERT_TRUE(trimAt(target, 0, 0.5f, false));
    int pieces = 0;
    for (Shape *s : order()) {
        PathShape *p = s->toPath();
        if (p->prims.first().type != Prim::Cubic)
            continue;
        ++pieces;
        Point2 q[4];
        ASSERT_TRUE(p->getBezierPoints(0, q));
        // The piece's own midpoint lies on the original curve.
        const Point2 mid = bezierPoint(q[0], q[1], q[2], q[3], 0.5f);
        float t = 0;
        EXPECT_LT(bezierClosestPoint(mid, c[0], c[1], c[2], c[3], t), 1e-3f);
        EXPECT_TRUE(std::abs(q[0].x - 5) < 1e-3f || std::abs(q[3].x - 5) < 1e-3f
                    || std::abs(q[0].x - 15) < 1e-3f || std::abs(q[3].x - 15) < 1e-3f);
    }
    EXPECT_EQ(pieces, 2);
}

TEST_F(TrimTest, ACutAtAPrimitivesVeryEndStaysOnThatPrimitive)
{
    PathShape *target = addLine({0, 0}, {10, 0});
    addLine({10, -5}, {10, 5});
    TrimTarget t;
    ASSERT_TRUE(t.prepare(target, 0, 0.5f));
    EXPECT_EQ(t.cutIndex2, 0);
    // The cutter meets the line at its end, where t would be 1. The cut is kept just below that,
    // with index 0, so it does not count as the start of a following primitive.
    EXPECT_NEAR(t.t2, 0.999999f, 1e-6f);
    t.apply(false);
    // The whole line lay between its start and that cut.
    EXPECT_FALSE(document->containsShape(target));
    EXPECT_EQ(order().size(), 1);
}

TEST_F(TrimTest, TheTrimmedShapeGivesWayToItsPiecesInTheSelection)
{
    PathShape *target = addLine({0, 0}, {20, 0});
    PathShape *cutter = addLine({5, -5}, {5, 5});
    addLine({15, -5}, {15, 5});
    PathShape *other = addLine({0, 30}, {10, 30});
    setSelectionAndNotify({other, target});
    ASSERT_TRUE(trimAt(target, 0, 0.5f, false));
    // The other line and the two pieces, 0 to 5 and 15 to 20. The cutters were not selected and
    // stay out.
    ASSERT_EQ(selection.shapes.size(), 3);
    EXPECT_EQ(selection.shapes.first(), other);
    EXPECT_FALSE(selection.shapes.contains(target));
    EXPECT_FALSE(selection.shapes.contains(cutter));

    // An unselected target leaves the selection as it was.
    setSelectionAndNotify({other});
    // The first target is gone, but its left piece ends at (5, 0) on the cutter, and that loose
    // end now cuts it. The pick at 0.9 is y = 4, so the upper half goes.
    ASSERT_TRUE(trimAt(cutter, 0, 0.9f, false));
    EXPECT_EQ(selection.shapes, (QList<Shape *>{other}));
}

TEST_F(TrimTest, PiecesJoinTheCrossingPathsUnlessCtrlIsHeld)
{
    for (const bool join : {false, true}) {
        PathShape *target = addLine({0, 0}, {20, 0});
        // Stands on the line: its loose end cuts it there.
        PathShape *post = addLine({10, 0}, {10, 10});
        const QList<Shape *> before = order();
        ASSERT_TRUE(trimAt(target, 0, 0.8f, join)) << join;
        const QList<Shape *> now = order();
        if (join) {
            // The piece left over, 0 to 10, ends at the foot of the post, so joining makes one
            // path of two lines.
            ASSERT_EQ(now.size(), 1);
            EXPECT_EQ(now.first()->toPath()->prims.size(), 2);
        } else {
            ASSERT_EQ(now.size(), 2);
            EXPECT_TRUE(now.contains(post));
        }
        // One step either way, named for the trim.
        EXPECT_EQ(entryNames(history().undoList), QStringList{"Trim Path"}) << join;
        // A joined trim also replaces the post, and this single undo must bring back both shapes
        // in their old order.
        history().undo();
        EXPECT_EQ(order(), before) << join;
        history().clear();
        document.reset(new ProjectDocument);
        appState().document = document.get();
    }
}

TEST_F(TrimTest, NothingToTrimIsReportedAndChangesNothing)
{
    debugLogFlag = true;
    auto *group = new GroupShape;
    group->addChild(makePath({{0, 0}, {10, 0}}, {line(0, 1)}), true);
    document->addShape(group, true);
    PathShape *alone = addLine({0, 20}, {10, 20});
    PathShape *locked = addLine({0, 40}, {10, 40});
    addLine({5, 35}, {5, 45});
    locked->setLocked(true);

    TrimTarget t;
    // Each refusal has its own cause: a group, a child inside a group, a line that nothing
    // crosses, a locked line in spite of its cutter, and primitive 7 of a path that has one.
    EXPECT_FALSE(t.prepare(group, 0, 0.5f));
    EXPECT_FALSE(t.prepare(group->firstChild(), 0, 0.5f)); // not top level
    EXPECT_FALSE(t.prepare(alone, 0, 0.5f));                // nothing cuts it
    EXPECT_FALSE(t.prepare(locked, 0, 0.5f));
    EXPECT_FALSE(t.prepare(alone, 7, 0.5f));
    EXPECT_EQ(t.target, nullptr);

    // A closed loop cut once has no stretch: both neighbours are the same cut.
    PathShape *ring = add(squarePath(0, 60, 10).release());
    addLine({5, 55}, {5, 65});
    {
        DebugCapture capture;
        // The square spans y = 60 to 70 and the line stops at 65, so it cuts just the bottom. From
        // the top, both directions arrive at that same cut.
        EXPECT_FALSE(t.prepare(ring, 2, 0.5f));
        EXPECT_TRUE(capture.lines().contains("Two identical offsets invalid"));
    }

    // A record without cut indices changes nothing.
    TrimTarget unset;
    // Filled in by hand instead of through prepare, so both cut indices still hold -1 when
    // trimPath checks them.
    unset.target = alone;
    unset.path = alone;
    {
        DebugCapture capture;
        trimPath(unset, true);
        EXPECT_TRUE(capture.lines().contains("Invalid prim index: -1 | -1"));
    }
    EXPECT_FALSE(history().canUndo());
    EXPECT_TRUE(document->containsShape(alone));
}

TEST_F(TrimTest, AGeneratedOutlineIsTrimmedInPlaceOfItsShape)
{
    auto *rect = new RectShape;
    rect->halfWidth = 5;
    rect->halfHeight = 5;
    rect->setTransform(Matrix2(1, 0, 0, 1, 5, 5));
    rect->cutOrder = 3;
    document->addShape(rect, true);
    PathShape *across = addLine({5, -5}, {5, 15});
    // The primitive of the right side.
    PathShape *outline = rect->toPath();
    const Matrix2 world = rect->globalTransform();
    // The index is looked up by world position, so the test does not depend on where the generated
    // outline starts. The rectangle, centred on (5, 5), has its right side at x = 10.
    int right = -1;
    for (int i = 0; i < outline->prims.size(); ++i) {
        const Point2 a = world.map(outline->vertexPoint(outline->prims.at(i).start));
        const Point2 b = world.map(outline->vertexPoint(outline->prims.at(i).end));
        if (std::abs(a.x - 10) < 1e-4f && std::abs(b.x - 10) < 1e-4f)
            right = i;
    }
    ASSERT_GE(right, 0);
    ASSERT_TRUE(trimAt(rect, right, 0.5f, false));
    EXPECT_FALSE(document->containsShape(rect));
    const auto left = pieceEnds({across});
    ASSERT_EQ(left.size(), 1);
    Shape *rest = order().first() == across ? order().last() : order().first();
    EXPECT_EQ(rest->type(), ShapeType::Path);
    EXPECT_EQ(rest->cutOrder, 3);
    // The piece's own coordinates are placed by the rectangle's transform.
    const Matrix2 m = rest->globalTransform();
    PathShape *p = rest->toPath();
    QList<Point2> ends{m.map(p->vertexPoint(p->prims.first().start)), m.map(p->vertexPoint(p->prims.last().end))};
    std::sort(ends.begin(), ends.end(), [](const Point2 &a, const Point2 &b) { return a.y < b.y; });
    EXPECT_TRUE(near(ends[0], {5, 0}));
    EXPECT_TRUE(near(ends[1], {5, 10}));
}

TEST_F(TrimTest, AScriptedTrimJoinsAndLogsItsTime)
{
    debugLogFlag = true;
    PathShape *target = addLine({0, 0}, {20, 0});
    addLine({10, 0}, {10, 10});
    DebugCapture capture;
    ASSERT_TRUE(runScriptedTrim(target, 0, 0.8f));
    ASSERT_EQ(order().size(), 1); // joined to the post
    ASSERT_FALSE(capture.lines().isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Trim: \\d+ ms$")).match(capture.lines().last()).hasMatch());
    // The joined path is now the one shape in the document, so nothing is left to cut it and a
    // second trim finds no stretch.
    EXPECT_FALSE(runScriptedTrim(order().first(), 0, 0.5f));
}

TEST_F(TrimTest, ALoopOfOneCurveKeepsItsStretchBetweenTheCuts)
{
    // One cubic from a vertex back to the same vertex, cut twice by a line.
    auto loop = std::make_unique<PathShape>();
    // A single vertex serves as both ends: c0 is the handle going out, c1 the one coming back in.
    Vert v(0, 0);
    v.c0x = 20;
    v.c0y = 20;
    v.c1x = -20;
    v.c1y = 20;
    loop->verts.append(v);
    loop->prims.append(Prim(Prim::Cubic, 0, 0));
    Point2 c[4];
    loop->getBezierPoints(0, c);
    PathShape *target = add(loop.release());
    // The curve's height is 60 * t * (1 - t), with its peak at 15, so a line at y = 10 cuts it at
    // t of about 0.21 and 0.79, where x is about 5.8 and -5.8.
    addLine({-10, 10}, {10, 10});
    // Picked beyond the second cut: the stretch wraps past the vertex.
    ASSERT_TRUE(trimAt(target, 0, 0.95f, false));
    Shape *rest = nullptr;
    for (Shape *s : order())
        if (s->toPath()->prims.first().isCubic())
            rest = s;
    ASSERT_NE(rest, nullptr);
    PathShape *p = rest->toPath();
    ASSERT_EQ(p->prims.size(), 1);
    // The loop has been opened: the piece needs two vertices of its own, where the source used
    // vertex 0 for both ends.
    EXPECT_NE(p->prims.first().start, p->prims.first().end);
    Point2 q[4];
    ASSERT_TRUE(p->getBezierPoints(0, q));
    EXPECT_NEAR(q[0].y, 10, 1e-3);
    EXPECT_NEAR(q[3].y, 10, 1e-3);
    EXPECT_GT(q[0].x, q[3].x); // from the later cut round to the earlier one
    float t = 0;
    EXPECT_LT(bezierClosestPoint(bezierPoint(q[0], q[1], q[2], q[3], 0.5f), c[0], c[1], c[2], c[3], t), 1e-3f);
}
