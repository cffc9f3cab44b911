/*
 * Runs the line fit, the arc fit and the splitting of long lines on small paths and checks the
 * geometry left behind. Paths come from the fixture helpers or from polygon(), and startOf() and
 * endOf() turn a primitive's vertex indices back into points, so results are compared by position
 * even after vertices have been renumbered. Both fits change the path in place and return whether
 * they did anything. Many checks therefore concern what must survive: links between neighbours,
 * closedness, total length and the start vertex.
 */
#include "model/shapes/pathshape.h"

#include "app/core/bezier.h"

#include "pathfixtures.h"
#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class PathFitTest : public ShapeTest
{
};

Point2 startOf(const PathShape &p, int prim)
{
    return p.vertexPoint(p.prims.at(prim).start);
}

Point2 endOf(const PathShape &p, int prim)
{
    return p.vertexPoint(p.prims.at(prim).end);
}

// A regular n-gon of radius r about the origin, counter-clockwise from angle 0.
// Open arcs are moved so that their first point is the origin, which keeps
// huge radii precise in single precision.
PathPtr polygon(int n, double r, double sweep = 6.283185307179586, bool closed = true)
{
    // A closed polygon has n points and its last line wraps to vertex 0; an open one needs n + 1
    // points for the same n lines.
    auto p = std::make_unique<PathShape>();
    const int points = closed ? n : n + 1;
    // For radius 6000 and sweep 0.001 the arc bulges by only 6000 * 0.001² / 2 = 0.003, while
    // floats near 6000 are about 0.0005 apart. The subtraction is done in double, before the cast,
    // so the bulge survives.
    const double shift = closed ? 0.0 : r;
    for (int i = 0; i < points; ++i) {
        const double a = sweep * i / n;
        p->verts.append(Vert(float(r * std::cos(a) - shift), float(r * std::sin(a))));
    }
    for (int i = 0; i < n; ++i)
        p->prims.append(Prim(Prim::Line, i, closed ? (i + 1) % n : i + 1));
    return p;
}

} // namespace

TEST_F(PathFitTest, FitLinesStraightensCurvesButNeedsThreePrimitives)
{
    PathShape p;
    appendCubic(p, {0, 0}, {3, 0}, {7, 0}, {10, 0});
    appendCubic(p, {10, 0}, {10, 5}, {12, 8}, {10, 10});
    // Links the second cubic to the first by index, through vertex 1.
    p.prims[1].start = 1;
    // A tolerance of zero is enough for the first cubic, whose control points lie exactly on its
    // chord. The call returns true for that change alone, although no lines are merged.
    EXPECT_TRUE(p.fitLines(0.0f));
    EXPECT_TRUE(p.prims[0].isLine());
    EXPECT_TRUE(p.prims[1].isCubic());
    EXPECT_EQ(p.prims.size(), 2);

    // The curve test works under the shape's own transform.
    PathShape q;
    appendCubic(q, {0, 0}, {5, 0.01f}, {5, 0.01f}, {10, 0});
    // The control points lie 0.01 off the chord. Stretched by 100 in y they are 1.0 away, beyond
    // the tolerance of 0.1; with the identity they are within it.
    q.transform.scale(1.0f, 100.0f);
    EXPECT_FALSE(q.fitLines(0.1f));
    q.transform = Matrix2();
    EXPECT_TRUE(q.fitLines(0.1f));
}

TEST_F(PathFitTest, FitLinesOnSquareOfEightLines)
{
    PathPtr p = polyPath({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}},
                         true);
    EXPECT_TRUE(p->fitLines(0.0001f));
    // Three sides merge into one line each, but the left side, where the list ends, keeps its two
    // lines: 3 + 2 = 5.
    ASSERT_EQ(p->prims.size(), 5);
    const Point2 expected[5][2] = {{{0, 0}, {10, 0}},   {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}},
                                   {{0, 10}, {0, 5}},   {{0, 5}, {0, 0}}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(startOf(*p, i), expected[i][0]) << i;
        EXPECT_EQ(endOf(*p, i), expected[i][1]) << i;
    }
    // Closure is checked by index, not just by position, and the three skipped mid-side vertices
    // must be gone: 8 - 3 = 5.
    EXPECT_EQ(p->prims.last().end, p->prims.first().start);
    EXPECT_EQ(p->verts.size(), 5);
}

TEST_F(PathFitTest, FitLinesOpenRunThenCorner)
{
    PathPtr p = polyPath({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 4}}, false);
    p->startVertex = 0;
    EXPECT_TRUE(p->fitLines(0.0001f));
    ASSERT_EQ(p->prims.size(), 2);
    EXPECT_EQ(startOf(*p, 0), Point2(0, 0));
    EXPECT_EQ(endOf(*p, 0), Point2(3, 0));
    EXPECT_EQ(endOf(*p, 1), Point2(3, 4));
    // The fit renumbers vertices, so startVertex has to follow the first primitive.
    EXPECT_EQ(p->startVertex, p->prims[0].start);
}

TEST_F(PathFitTest, FitLinesKeepsEveryPrimitiveWhateverTheVertexOrder)
{
    // The eight-line square again, its vertices stored out of path order.
    const Point2 pts[8] = {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}};
    // slot[i] is the storage index of path point i. The loop below searches it backwards: for k =
    // 0 it stops at i = 3, so (10, 5) is stored first. The search ends because slot holds each of
    // 0 to 7 once.
    const int slot[8] = {5, 2, 7, 0, 3, 6, 1, 4};
    PathShape p;
    for (int k = 0; k < 8; ++k) {
        int which = 0;
        while (slot[which] != k)
            ++which;
        p.verts.append(Vert(pts[which].x, pts[which].y));
    }
    for (int i = 0; i < 8; ++i)
        p.prims.append(Prim(Prim::Line, slot[i], slot[(i + 1) % 8]));
    p.fitLines(0.0001f);
    // The perimeter is 4 * 10. A primitive lost while merging would shorten it, whatever the
    // remaining count.
    EXPECT_NEAR(p.length(nullptr), 40.0, 1e-4);
    EXPECT_TRUE(p.isClosed());
    EXPECT_LE(p.prims.size(), 5);
}

TEST_F(PathFitTest, FitArcsOnPolygonCircle)
{
    // With 10° steps the chords lie at most 10 * (1 - cos 5°) = 0.038 inside the circle, under the
    // tolerance of 0.05.
    PathPtr p = polygon(36, 10.0);
    p->startVertex = 0;
    EXPECT_TRUE(p->fitArcs(0.05f));
    // A full turn in pieces of at most a quarter turn needs at least four.
    ASSERT_GE(p->prims.size(), 4);
    for (qsizetype i = 0; i < p->prims.size(); ++i) {
        ASSERT_TRUE(p->prims[i].isCubic()) << i;
        Point2 c[4];
        // The dot product of the two end points over 100, the squared radius, is the cosine of the
        // piece's angle. It is clamped because rounding can push it just past 1, where acos gives
        // NaN.
        ASSERT_TRUE(p->getBezierPoints(int(i), c));
        // Each piece stays within a quarter turn and on the circle.
        EXPECT_LE(std::acos(std::clamp((c[0].x * c[3].x + c[0].y * c[3].y) / 100.0f, -1.0f, 1.0f)),
                  1.5708f + 1e-3f);
        for (float t : {0.25f, 0.5f, 0.75f})
            EXPECT_NEAR(bezierPoint(c[0], c[1], c[2], c[3], t).length(), 10.0f, 0.05f);
        EXPECT_EQ(p->prims[i].start, p->prims[(i + p->prims.size() - 1) % p->prims.size()].end);
    }
    EXPECT_TRUE(p->isClosed());
    EXPECT_EQ(p->verts.size(), p->prims.size()); // no duplicate closing vertex
    ASSERT_GE(p->startVertex, 0);
    ASSERT_LT(p->startVertex, p->verts.size());
    EXPECT_EQ(p->vertexPoint(p->startVertex), Point2(10, 0));
    // The 36 lines enclose only about 312.6, outside the allowed 1.0, so the area passes only if
    // the curves really bulge. Its positive sign shows that the direction was kept.
    EXPECT_NEAR(p->signedArea(nullptr), 314.159f, 1.0f);
}

TEST_F(PathFitTest, FitArcsLeavesWhatIsNoArc)
{
    struct Case
    {
        const char *name;
        PathPtr path;
    };
    Case cases[] = {
        {"radius below the window", polygon(12, 0.08)},
        {"radius above the window", polygon(8, 6000.0, 0.001, false)},
        {"zigzag", polyPath({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, false)},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Prim> before = c.path->prims;
        const QList<Vert> beforeV = c.path->verts;
        // A refused fit must return false and leave both lists equal to the copies taken before
        // the call.
        EXPECT_FALSE(c.path->fitArcs(0.5f));
        EXPECT_EQ(c.path->prims.data(), before);
        EXPECT_EQ(c.path->verts.data(), beforeV);
    }

    // Some circle passes through these three points, yet two primitives are too few to be taken
    // for an arc.
    PathPtr two = polyPath({{0, 0}, {1, 1}, {2, 0}}, false);
    EXPECT_FALSE(two->fitArcs(1.0f));
    EXPECT_EQ(two->prims.size(), 2);
}

TEST_F(PathFitTest, FitArcsOnOpenArcKeepsTheEnds)
{
    // A half circle of 18 lines from (0, 0) to (-20, 0), then a straight tail.
    PathPtr p = polygon(18, 10.0, 3.141592653589793, false);
    // The tail leaves (-20, 0) straight down, the direction in which the half circle arrives, so
    // no corner marks where the arc ends.
    p->verts.append(Vert(-20, -10));
    p->prims.append(Prim(Prim::Line, 18, 19));
    EXPECT_TRUE(p->fitArcs(0.05f));
    EXPECT_LT(p->prims.size(), 19);
    EXPECT_TRUE(p->prims.first().isCubic());
    EXPECT_EQ(startOf(*p, 0), Point2(0, 0));
    EXPECT_TRUE(p->prims.last().isLine());
    EXPECT_EQ(endOf(*p, int(p->prims.size()) - 1), Point2(-20, -10));
    for (qsizetype i = 0; i + 1 < p->prims.size(); ++i)
        EXPECT_EQ(p->prims[i].end, p->prims[i + 1].start);
    EXPECT_FALSE(p->isClosed());
}

TEST_F(PathFitTest, SplitLongSegments)
{
    PathPtr p = polyPath({{0, 0}, {2.5f, 0}, {2.5f, 1}}, false);
    for (Vert &v : p->verts) {
        v.c0x = v.c1x = 0.7f;
        v.c0y = v.c1y = 0.0f;
    }
    p->splitLongSegments(1.0f);
    // 2.5 over a limit of 1 needs three equal pieces of 0.833, plus the side of length 1 that
    // stays whole.
    ASSERT_EQ(p->prims.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR((endOf(*p, i) - startOf(*p, i)).length(), 2.5f / 3.0f, 1e-5f);
        // The vertices put in by the split carry the control values of the line's own ends.
        EXPECT_EQ(p->verts[p->prims[i].end].c0x, 0.7f);
        EXPECT_EQ(p->verts[p->prims[i].end].c1x, 0.7f);
        EXPECT_EQ(p->verts[p->prims[i].end].c1y, 0.0f);
    }
    EXPECT_EQ(endOf(*p, 3), Point2(2.5f, 1)); // exactly 1.0 long: whole
    for (qsizetype i = 1; i < p->prims.size(); ++i)
        EXPECT_EQ(p->prims[i].start, p->prims[i - 1].end);

    // A limit that is no length leaves the path alone.
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        PathPtr q = polyPath({{0, 0}, {5, 0}}, false);
        q->splitLongSegments(bad);
        EXPECT_EQ(q->prims.size(), 1);
    }
}

TEST_F(PathFitTest, FitLinesRunBackToItsOwnStartIsNotUsed)
{
    // Three lines that never leave one point: the run closes on itself.
    PathPtr p = polyPath({{2, 2}, {2, 2}, {2, 2}}, true);
    // The capture has to exist before the call so that it receives the message.
    DebugCapture log;
    EXPECT_FALSE(p->fitLines(0.001f));
    EXPECT_TRUE(log.lines().contains("LineFit: How did we get here?"));
    EXPECT_EQ(p->prims.size(), 3);
}
