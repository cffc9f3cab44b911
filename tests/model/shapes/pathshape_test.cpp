/*
 * Checks a path's stored geometry: closedness, bounds, copying, joining, vertex removal, and the
 * drawing of lines and arcs. A path is a list of vertices plus a list of prims that refer to them
 * by index, and many results hang on whether two prims share an index or merely meet at equal
 * points. Answers such as closedness are cached in flags, so edits made directly on the lists need
 * invalidate() before the next query. The editing calls mark caches stale themselves, and the
 * tests compare the exact bits they set. Most tests run tables of small paths, built by path() as
 * owned objects.
 */
#include "model/shapes/pathshape.h"

#include "app/core/bezier.h"
#include "model/layers/cutsetting.h"
#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using PathGeometry = ShapeTest;

namespace {

// make is a plain function pointer, so the lambdas in the table can't capture anything, and each
// case builds its own path.
struct ClosureCase
{
    const char *name;
    std::unique_ptr<PathShape> (*make)();
    bool closed;
    bool continuous;
    bool multiPart;
};

// Wraps the raw pointer from makePath() so that the path is freed when the test ends. The prims
// refer to positions in pts, so repeating a point there gives a separate vertex.
std::unique_ptr<PathShape> path(std::initializer_list<std::pair<float, float>> pts,
                                std::initializer_list<Prim> prims)
{
    return std::unique_ptr<PathShape>(makePath(pts, prims));
}

} // namespace

// Closedness goes by vertex index, while continuity and part breaks go by position. A part has to
// return to its own first index to be closed, and one open part makes the whole path open.
// Continuity accepts a return to an equal point, and also several parts as long as they are
// closed.
TEST_F(PathGeometry, ClosednessContinuityAndParts)
{
    const ClosureCase cases[] = {
        {"empty", [] { return path({}, {}); }, false, false, false},
        {"one line back to its start",
         [] { return path({{0, 0}, {0, 0}}, {line(0, 1)}); }, false, false, false},
        {"one line onto itself", [] { return path({{0, 0}}, {line(0, 0)}); }, false, false, false},
        {"one looping cubic",
         [] {
             // Unlike a lone line, a lone cubic can count as closed although its ends are two
             // vertices at the same point. The controls are pulled away from that point to give
             // the loop some extent.
             auto p = path({{0, 0}, {0, 0}}, {cubic(0, 1)});
             p->verts[0].c0x = 5;
             p->verts[1].c1y = 5;
             return p;
         },
         true, true, false},
        {"closed square",
         [] {
             return path({{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                         {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
         },
         true, true, false},
        {"square ending on a copy of its first vertex",
         [] {
             // The last line ends on index 4, which has the same coordinates as index 0 but is
             // another vertex. So the path is continuous without being closed.
             return path({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
                         {line(0, 1), line(1, 2), line(2, 3), line(3, 4)});
         },
         false, true, false},
        {"closed part then open part",
         [] {
             return path({{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 6}},
                         {line(0, 1), line(1, 2), line(2, 0), line(3, 4)});
         },
         false, false, true},
        {"two closed parts",
         [] {
             return path({{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 5}, {6, 6}},
                         {line(0, 1), line(1, 2), line(2, 0), line(3, 4), line(4, 5), line(5, 3)});
         },
         true, true, true},
        {"open polyline: the wrap gap is no part break",
         [] { return path({{0, 0}, {1, 0}, {2, 0}}, {line(0, 1), line(1, 2)}); }, false, false,
         false},
        {"break between index-different but equal vertices",
         [] {
             // The first line ends on index 1 and the second starts on index 2, both at (1, 0). As
             // the points are equal, the index change starts no new part.
             return path({{0, 0}, {1, 0}, {1, 0}, {2, 0}}, {line(0, 1), line(2, 3)});
         },
         false, false, false},
    };
    for (const ClosureCase &c : cases) {
        auto p = c.make();
        EXPECT_EQ(p->isClosed(), c.closed) << c.name;
        EXPECT_EQ(p->isContinuous(), c.continuous) << c.name;
        EXPECT_EQ(p->isMultiPart(), c.multiPart) << c.name;
        EXPECT_EQ(p->isFillable(), c.closed) << c.name;
        // A second ask answers from the cache with the same result.
        EXPECT_EQ(p->isClosed(), c.closed) << c.name;
    }
}

TEST_F(PathGeometry, ClosedCacheIsOnlyRefreshedWhenStale)
{
    auto p = path({{0, 0}, {1, 0}, {1, 1}}, {line(0, 1), line(1, 2), line(2, 0)});
    EXPECT_TRUE(p->isClosed());
    EXPECT_FALSE(p->flags.hasCache(ShapeFlags::ContinuousStale));
    // Edits the list behind the cache's back: the flag stays clear, so isClosed() still gives the
    // old answer. Code that changes prims or verts directly has to call invalidate() itself.
    p->prims.removeLast();
    EXPECT_TRUE(p->isClosed()); // nobody invalidated
    p->invalidate();
    EXPECT_FALSE(p->isClosed());
}

TEST_F(PathGeometry, BoundsOfEmptyPathAndUnreferencedFirstVertex)
{
    auto empty = path({}, {});
    EXPECT_EQ(empty->bounds(), Rect2());
    // The box starts from the first vertex, even when no prim uses it. Here (-5, -5) stretches it
    // to x from -5 to 2 and y from -5 to 3, hence 7 by 8.
    auto lonely = path({{-5, -5}, {1, 1}, {2, 3}}, {line(1, 2)});
    EXPECT_EQ(lonely->bounds(), Rect2(-5, -5, 7, 8));
    EXPECT_EQ(lonely->hullBounds(), Rect2(-5, -5, 7, 8));
}

TEST_F(PathGeometry, CubicBoundsAreFlattenedWhileHullKeepsControlPoints)
{
    auto p = path({{0, 0}, {10, 0}}, {cubic(0, 1)});
    // A cubic takes its first control from c0 of its start vertex and its second from c1 of its
    // end vertex, which makes (0, 10) and (10, 10) here.
    p->verts[0].c0x = 0;
    p->verts[0].c0y = 10;
    p->verts[1].c1x = 10;
    p->verts[1].c1y = 10;
    const Rect2 b = p->bounds();
    EXPECT_EQ(b.x, 0.0f);
    EXPECT_EQ(b.width, 10.0f);
    // The true top of this arch is at 7.5; flattening stays within tolerance.
    EXPECT_NEAR(b.top(), 7.5f, outputTolerance());
    // Flattening takes points on the curve, so the top may fall a little short of 7.5 but can pass
    // it only by rounding.
    EXPECT_LE(b.top(), 7.5f + 1e-4f);
    EXPECT_EQ(p->hullBounds(), Rect2(0, 0, 10, 10));

    // A cubic whose controls lie inside the box so far is not flattened.
    auto flat = path({{0, 0}, {10, 10}}, {cubic(0, 1)});
    flat->verts[0].c0x = 2;
    flat->verts[0].c0y = 2;
    flat->verts[1].c1x = 8;
    flat->verts[1].c1y = 8;
    // A Bézier curve stays within the hull of its four points, so controls at (2, 2) and (8, 8)
    // can't push it out of the box of its ends.
    EXPECT_EQ(flat->bounds(), Rect2(0, 0, 10, 10));
}

TEST_F(PathGeometry, BoundsAreInWorldCoordinates)
{
    auto p = path({{0, 0}, {2, 1}}, {line(0, 1)});
    // Scales x by 2 and y by 3, then moves by (10, 20): the corner (2, 1) lands on (14, 23), so
    // the box is 4 by 3.
    p->setTransform(Matrix2(2, 0, 0, 3, 10, 20));
    EXPECT_EQ(p->bounds(), Rect2(10, 20, 4, 3));
}

TEST_F(PathGeometry, OutputBoundsFollowTheLayerSwitches)
{
    CutSetting layer;
    auto p = path({{0, 0}, {2, 1}}, {line(0, 1)});
    // box and valid are carried from call to call: valid tells whether box holds anything yet, and
    // a path that is skipped leaves it as it was.
    Rect2 box;
    bool valid = false;
    p->addToOutputBounds(Matrix2(), box, valid, false, false);
    EXPECT_FALSE(valid); // no layer

    p->layer = &layer;
    layer.frame = false;
    p->addToOutputBounds(Matrix2(), box, valid, false, false);
    EXPECT_FALSE(valid);
    // The last argument lets a path count although its layer has frame off. The matrix moves the
    // result by 5 in x.
    p->addToOutputBounds(Matrix2(1, 0, 0, 1, 5, 0), box, valid, false, true);
    EXPECT_TRUE(valid);
    EXPECT_EQ(box, Rect2(5, 0, 2, 1));

    layer.frame = true;
    layer.doOutput = false;
    // box still holds the earlier result from x = 5 to 7. With valid reset, the next path has to
    // replace it; joining the two would give a width of 7 and not 2.
    valid = false;
    p->addToOutputBounds(Matrix2(), box, valid, false, false);
    EXPECT_FALSE(valid);
    // The fourth argument lets a path count although its layer has doOutput off.
    p->addToOutputBounds(Matrix2(), box, valid, true, false);
    EXPECT_EQ(box, Rect2(0, 0, 2, 1));
    auto q = path({{-1, 4}, {0, 0}}, {line(0, 1)});
    q->layer = &layer;
    q->addToOutputBounds(Matrix2(), box, valid, true, false);
    // With valid set, the second path joins the box: x from -1 to 2 and y from 0 to 4.
    EXPECT_EQ(box, Rect2(-1, 0, 3, 4));
}

// A clone takes over the geometry and the settings but not the momentary state: mark, link and
// selection start afresh. The vertex and prim lists are shared until one side writes to its own.
TEST_F(PathGeometry, CloneSharesListsAndCopiesTheDocumentedFields)
{
    auto p = path({{0, 0}, {1, 0}}, {line(0, 1)});
    int anything = 0;
    p->startVertex = 1;
    p->direction = 2;
    p->pathFlags = 0x0F;
    p->value1 = 11;
    p->value2 = 12;
    p->mark = true;
    p->link = &anything;
    p->setSelected(true);
    std::unique_ptr<PathShape> c(p->clone());
    EXPECT_EQ(c->type(), ShapeType::Path);
    EXPECT_EQ(c->toPath(), c.get());
    EXPECT_TRUE(c->verts.isSharedWith(p->verts));
    EXPECT_TRUE(c->prims.isSharedWith(p->prims));
    // Measured, the copy still shares: thousands of copies of one path (an
    // SVG "use") are not copied to be measured.
    EXPECT_EQ(c->bounds().width, 1.0f);
    EXPECT_TRUE(c->verts.isSharedWith(p->verts));
    EXPECT_TRUE(c->prims.isSharedWith(p->prims));
    EXPECT_EQ(c->startVertex, 1);
    EXPECT_EQ(c->direction, 2);
    // Of the bits in 0x0F, only 0x02 is left behind.
    EXPECT_EQ(c->pathFlags, 0x0D);
    EXPECT_EQ(c->value1, 11);
    EXPECT_EQ(c->value2, 12);
    EXPECT_FALSE(c->mark);
    EXPECT_EQ(c->link, nullptr);
    EXPECT_FALSE(c->isSelected());
    // Editing the copy leaves the original alone.
    c->verts[0].x = 9;
    // The write through the clone gave it a list of its own, so the original still reads its old
    // value.
    EXPECT_EQ(p->verts[0].x, 0.0f);
}

TEST_F(PathGeometry, SmallQueries)
{
    auto p = path({{0, 0}, {1, 0}, {2, 0}}, {line(0, 1), cubic(1, 2), line(2, 0)});
    // Sets just one coordinate of each control. The other is expected at the vertex's own value,
    // as the 2 in c[2] shows.
    p->verts[1].c0x = 1.5f;
    p->verts[2].c1y = 0.5f;
    Point2 c[4];
    // Fails for a line as well as for an index past the end, so callers have to check the result
    // before they read the points.
    EXPECT_FALSE(p->getBezierPoints(0, c));
    ASSERT_TRUE(p->getBezierPoints(1, c));
    EXPECT_EQ(c[0], Point2(1, 0));
    EXPECT_EQ(c[1], Point2(1.5f, 0));
    EXPECT_EQ(c[2], Point2(2, 0.5f));
    EXPECT_EQ(c[3], Point2(2, 0));
    EXPECT_FALSE(p->getBezierPoints(7, c));
    // Counts the prim ends on a vertex: index 0 is the start of the first prim and the end of the
    // last. An index with no vertex gives 0 and no error.
    EXPECT_EQ(p->vertexUseCount(0), 2);
    EXPECT_EQ(p->vertexUseCount(2), 2);
    EXPECT_EQ(p->vertexUseCount(5), 0);
    EXPECT_FALSE(p->isAllLines());
    // A path without prims counts as all lines.
    EXPECT_TRUE(path({}, {})->isAllLines());
}

TEST_F(PathGeometry, AppendPathOffsetsIndicesAndOnlyStalesBounds)
{
    auto a = path({{0, 0}, {1, 0}}, {line(0, 1)});
    auto b = path({{5, 5}, {6, 6}, {7, 7}}, {line(0, 1), cubic(1, 2)});
    b->setTransform(Matrix2(1, 0, 0, 1, 100, 100));
    // Cleared so that the comparison below sees only the bits that appendPath() sets: the bounds
    // must go stale and nothing else.
    a->flags.cache = 0;
    a->appendPath(*b);
    EXPECT_EQ(a->flags.cache, ShapeFlags::BoundsStale);
    ASSERT_EQ(a->verts.size(), 5);
    EXPECT_EQ(a->verts[2].x, 5.0f); // other's transform not applied
    ASSERT_EQ(a->prims.size(), 3);
    // The appended indices move up by the 2 vertices already there, so line(0, 1) becomes line(2,
    // 3).
    EXPECT_EQ(a->prims[1], line(2, 3));
    EXPECT_EQ(a->prims[2], cubic(3, 4));
    // A path can be appended to itself. Its three prims are added once more, moved up by 5
    // vertices, so cubic(3, 4) returns as cubic(8, 9).
    a->appendPath(*a);
    EXPECT_EQ(a->prims.size(), 6);
    EXPECT_EQ(a->prims[5], cubic(8, 9));
}

namespace {

// One vertex to delete and what that should report. incoming and outgoing are the positions,
// before the deletion, of the prims that end and start at the vertex, or -1 where an open path has
// none. after is the prim list with its indices renumbered.
struct DeleteCase
{
    const char *name;
    std::unique_ptr<PathShape> (*make)();
    int vertex;
    int incoming;
    int outgoing;
    QList<Prim> after;
};

} // namespace

// Deleting a vertex joins its two prims into one, or drops the single prim at an open end. A line
// and a cubic join to a line, two cubics to a cubic. For the triangle without vertex 0, line(1, 2)
// becomes line(0, 1) and the joined line runs from 1 to 0. What deleteVertex() hands out is what
// restoreVertex() needs to put everything back.
TEST_F(PathGeometry, DeleteVertexAndRestoreRoundTrip)
{
    const DeleteCase cases[] = {
        {"middle of a line followed by a cubic",
         [] { return path({{0, 0}, {1, 0}, {2, 1}}, {line(0, 1), cubic(1, 2)}); }, 1, 0, 1,
         {line(0, 1)}},
        {"first vertex of a closed triangle (incoming after outgoing)",
         [] {
             return path({{0, 0}, {1, 0}, {1, 1}}, {line(0, 1), line(1, 2), line(2, 0)});
         },
         0, 2, 0, {line(0, 1), line(1, 0)}},
        {"open end",
         [] { return path({{0, 0}, {1, 0}, {2, 0}}, {line(0, 1), line(1, 2)}); }, 2, 1, -1,
         {line(0, 1)}},
        {"start of an open polyline",
         [] { return path({{0, 0}, {1, 0}, {2, 0}}, {line(0, 1), line(1, 2)}); }, 0, -1, 0,
         {line(0, 1)}},
        {"two cubics keep the cubic type",
         [] { return path({{0, 0}, {1, 1}, {2, 0}}, {cubic(0, 1), cubic(1, 2)}); }, 1, 0, 1,
         {cubic(0, 1)}},
    };
    for (const DeleteCase &c : cases) {
        auto p = c.make();
        // Gives vertex 1 values beyond its position, so the comparisons also notice if these get
        // lost, whether the vertex is removed or only moves to another index.
        p->verts[1].flag = 1;
        p->verts[1].c0x = 0.25f;
        p->startVertex = c.vertex;
        const QList<Vert> vertsBefore = p->verts.data();
        const QList<Prim> primsBefore = p->prims.data();
        // Neither a prim index nor the -1 for no prim, so a value that deleteVertex() fails to set
        // shows up.
        int in = -9;
        int out = -9;
        Vert removed;
        QList<Prim> saved;
        ASSERT_TRUE(p->deleteVertex(c.vertex, in, out, removed, saved)) << c.name;
        EXPECT_EQ(in, c.incoming) << c.name;
        EXPECT_EQ(out, c.outgoing) << c.name;
        EXPECT_EQ(removed, vertsBefore[c.vertex]) << c.name;
        EXPECT_EQ(p->prims.data(), c.after) << c.name;
        EXPECT_EQ(p->verts.size(), vertsBefore.size() - 1) << c.name;
        // The start vertex was the deleted one, so it falls back to -1. restoreVertex() can't work
        // out the old value from that, which is why it is passed in as the last argument.
        EXPECT_EQ(p->startVertex, -1) << c.name;

        // With the cache bits cleared, the mask compared below holds exactly what restoreVertex()
        // marks stale.
        p->flags.cache = 0;
        p->restoreVertex(c.vertex, in, out, removed, saved, c.vertex);
        EXPECT_EQ(p->verts.data(), vertsBefore) << c.name;
        EXPECT_EQ(p->prims.data(), primsBefore) << c.name;
        EXPECT_EQ(p->startVertex, c.vertex) << c.name;
        EXPECT_EQ(p->flags.cache, 0xEA) << c.name;
    }
}

TEST_F(PathGeometry, DeleteVertexShiftsStartVertexAndRejectsBadIndex)
{
    auto p = path({{0, 0}, {1, 0}, {2, 0}}, {line(0, 1), line(1, 2)});
    p->startVertex = 2;
    int in, out;
    Vert v;
    QList<Prim> saved;
    // The count itself and -1 are the nearest indices outside the range. Both calls must leave the
    // path alone, or the later shift of startVertex from 2 to 1 would not come out right.
    EXPECT_FALSE(p->deleteVertex(3, in, out, v, saved));
    EXPECT_FALSE(p->deleteVertex(-1, in, out, v, saved));
    ASSERT_TRUE(p->deleteVertex(1, in, out, v, saved));
    EXPECT_EQ(p->startVertex, 1);
    EXPECT_TRUE(p->flags.hasCache(ShapeFlags::BoundsStale));
}

// A line that starts where the last one ended reuses that vertex, so three chained lines need four
// vertices. The empty line adds nothing and doesn't break the chain. Only the latest end is
// reused: coming back to (0, 0) makes a new vertex, and the path stays open by index.
TEST_F(PathGeometry, LinesChainOnTheirSharedVertex)
{
    PathShape p;
    p.addLine(Point2(0, 0), Point2(1, 0));
    p.addLine(Point2(1, 0), Point2(1, 1));
    p.addLine(Point2(2, 2), Point2(2, 2)); // empty: nothing
    p.addLine(Point2(1, 1), Point2(0, 0));
    ASSERT_EQ(p.prims.size(), 3);
    EXPECT_EQ(p.verts.size(), 4);
    EXPECT_EQ(p.prims[1], line(1, 2));
    EXPECT_FALSE(p.isClosed()); // the last vertex is a new one at the start
    EXPECT_TRUE(p.isContinuous());
    p.addLine(Point2(5, 5), Point2(6, 6));
    // (5, 5) isn't the end of the previous line, so both ends get new vertices and a second part
    // begins.
    EXPECT_EQ(p.prims[3], line(4, 5));
}

// The same two angles describe two arcs, and the direction picks one: from 0 to pi / 2
// counter-clockwise is a quarter circle, clockwise it is the other three quarters.
TEST_F(PathGeometry, ArcsHitTheirEndsExactlyAndFollowTheCircle)
{
    struct Case
    {
        float start, end;
        bool clockwise;
        float sweep; // expected signed sweep
    };
    const float pi = float(M_PI);
    const Case cases[] = {
        {0, pi / 2, false, pi / 2},
        {0, pi / 2, true, -3 * pi / 2},
        {pi / 2, 0, false, 3 * pi / 2},
        {pi / 2, 0, true, -pi / 2},
    };
    for (const Case &c : cases) {
        PathShape p;
        const Point2 centre(3, 4);
        const float r = 2;
        const Point2 from(centre.x + r * std::cos(c.start), centre.y + r * std::sin(c.start));
        const Point2 to(centre.x + r * std::cos(c.end), centre.y + r * std::sin(c.end));
        p.addArc(from, to, centre, r, c.start, c.end, c.clockwise);
        ASSERT_FALSE(p.prims.isEmpty());
        // The ends are compared exactly, since the arc must use the given points and not ones
        // worked out again from the angles.
        EXPECT_EQ(p.vertexPoint(p.prims.first().start), from);
        EXPECT_EQ(p.vertexPoint(p.prims.last().end), to);
        for (int i = 0; i < p.prims.size(); ++i) {
            Point2 cv[4];
            ASSERT_TRUE(p.getBezierPoints(i, cv));
            if (i > 0) {
                EXPECT_EQ(p.prims[i].start, p.prims[i - 1].end);
            }
            // A cubic only comes close to a circle, so the middle of each piece may miss the
            // radius by 1e-3.
            const Point2 mid = bezierPoint(cv[0], cv[1], cv[2], cv[3], 0.5f) - centre;
            EXPECT_NEAR(mid.length(), r, 1e-3f);
        }
        // The middle of the whole arc lies at half the signed sweep.
        const float midAngle = c.start + c.sweep / 2;
        // Tells the long way from the short one. For 0 to pi / 2 clockwise the middle is at -3 *
        // pi / 4, near (1.59, 2.59), far outside the box of the quarter circle from (3, 4) to (5,
        // 6).
        const Point2 expect(centre.x + r * std::cos(midAngle), centre.y + r * std::sin(midAngle));
        Rect2 b = p.bounds();
        // The flattened bounds can end just short of the true circle, so the box gets a small
        // margin.
        b.grow(1e-3f);
        EXPECT_TRUE(b.contains(expect)) << c.start << " " << c.end << " " << c.clockwise;
    }
    PathShape same;
    // Equal end points add nothing, even though the angles 0 and 1 differ.
    same.addArc(Point2(1, 1), Point2(1, 1), Point2(0, 0), 1, 0, 1, false);
    EXPECT_TRUE(same.prims.isEmpty());
}

TEST_F(PathGeometry, BulgeArcsBendToTheirSide)
{
    // Half the chord is 1, so the size of height is also how far the arc stands off the chord. At
    // 1 it is a half circle; at -2 it is more than that, with a radius of (1 + 4) / 4 = 1.25.
    struct Case
    {
        float height;
        float expectTop;    // highest y of the bounds
        float expectBottom; // lowest y
    };
    // A chord from (-1, 0) to (1, 0): a positive bulge runs counter-clockwise,
    // so the arc passes below the chord.
    const Case cases[] = {
        {1.0f, 0.0f, -1.0f},
        {-1.0f, 1.0f, 0.0f},
        {0.5f, 0.0f, -0.5f},
        {-2.0f, 2.0f, 0.0f},
    };
    for (const Case &c : cases) {
        PathShape p;
        p.addBulgeArc(Point2(-1, 0), Point2(1, 0), c.height);
        ASSERT_FALSE(p.prims.isEmpty()) << c.height;
        EXPECT_EQ(p.prims.first().type, Prim::Cubic);
        const Rect2 b = p.bounds();
        EXPECT_NEAR(b.top(), c.expectTop, 0.06f) << c.height;
        EXPECT_NEAR(b.y, c.expectBottom, 0.06f) << c.height;
    }
    PathShape straight;
    straight.addBulgeArc(Point2(0, 0), Point2(1, 0), 0.0f);
    // A height of 0 has no finite radius, so the chord itself is added as a line.
    ASSERT_EQ(straight.prims.size(), 1);
    EXPECT_EQ(straight.prims[0].type, Prim::Line);
}

TEST_F(PathGeometry, ArcAfterLineStartsOnTheLinesEnd)
{
    PathShape p;
    p.addLine(Point2(-3, 0), Point2(-1, 0));
    p.addBulgeArc(Point2(-1, 0), Point2(1, 0), 1.0f);
    // Compares indices, not points: an arc joins the vertex that a line left behind, just as a
    // following line would.
    EXPECT_EQ(p.prims[1].start, p.prims[0].end);
}
