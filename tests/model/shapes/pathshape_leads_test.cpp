/*
 * Adds lead-in and lead-out moves to squares and open lines and checks where the new primitives
 * attach, how long they are and on which side they lie. addLeadInOut() takes two switches, for
 * lead-in and lead-out, then a length, an angle in degrees and a style, where 0 gives one straight
 * line and 1 an arc made of short lines. Lead-in primitives go to the front of the list and end on
 * the path's first vertex; lead-out primitives go to the back and start on its last.
 */
#include "model/shapes/pathshape.h"

#include "pathfixtures.h"
#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class PathLeadTest : public ShapeTest
{
};

// Compares each axis on its own, so the tolerance is a box, not a circle. A NaN coordinate never
// counts as near.
bool near(const Point2 &a, const Point2 &b, float tol = 1e-4f)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

Point2 startOf(const PathShape &p, int prim)
{
    return p.vertexPoint(p.prims.at(prim).start);
}

Point2 endOf(const PathShape &p, int prim)
{
    return p.vertexPoint(p.prims.at(prim).end);
}

} // namespace

TEST_F(PathLeadTest, StraightLeadInOnBothWindings)
{
    // Both squares start at (0, 0); the counter-clockwise one runs along +X
    // first, the clockwise one along +Y. Every lead stays outside.
    struct Case
    {
        bool ccw;
        float angle;
        Point2 from;
    };
    // Angle 0 puts the lead in line with the first side, so its start depends on the winding; 90
    // puts it square to that side. At 45 both windings share the point (-1.414, -1.414), as 2 *
    // cos 45° = 1.414.
    const Case cases[] = {
        {true, 0.0f, {-2, 0}},
        {false, 0.0f, {0, -2}},
        {true, 90.0f, {0, -2}},
        {false, 90.0f, {-2, 0}},
        {true, 45.0f, {-std::sqrt(2.0f), -std::sqrt(2.0f)}},
        {false, 45.0f, {-std::sqrt(2.0f), -std::sqrt(2.0f)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.ccw ? "ccw " : "cw ") << c.angle);
        PathPtr p = squarePath(0, 0, 10, c.ccw);
        p->addLeadInOut(true, false, 2.0f, c.angle, 0);
        ASSERT_EQ(p->prims.size(), 5);
        EXPECT_TRUE(p->prims[0].isLine());
        EXPECT_EQ(p->prims[0].end, 0);
        EXPECT_TRUE(near(startOf(*p, 0), c.from)) << startOf(*p, 0).x << "," << startOf(*p, 0).y;
        const Vert &v = p->verts.at(p->prims[0].start);
        // The new vertex gets these fixed control values whatever its position, and a clear flag.
        EXPECT_EQ(v.c0x, 1.0f);
        EXPECT_EQ(v.c1x, 1.0f);
        EXPECT_EQ(v.c0y, 0.0f);
        EXPECT_EQ(v.flag, 0u);
    }
}

TEST_F(PathLeadTest, StraightLeadOutContinuesOrTurns)
{
    PathPtr open = polyPath({{0, 0}, {10, 0}}, false);
    open->addLeadInOut(false, true, 3.0f, 0.0f, 0);
    ASSERT_EQ(open->prims.size(), 2);
    EXPECT_EQ(open->prims[1].start, 1);
    // At angle 0 the lead-out carries straight on: 10 + 3 = 13.
    EXPECT_TRUE(near(endOf(*open, 1), Point2(13, 0)));

    PathPtr square = squarePath(0, 0, 10, true);
    square->addLeadInOut(true, true, 2.0f, 90.0f, 0);
    ASSERT_EQ(square->prims.size(), 6);
    // The last side runs down the left edge to (0, 0): out to the left.
    EXPECT_EQ(square->prims.last().start, 0);
    EXPECT_TRUE(near(endOf(*square, 5), Point2(-2, 0)));
}

TEST_F(PathLeadTest, ArcLeadInEndsOnTheFirstVertex)
{
    PathPtr p = squarePath(0, 0, 10, true);
    p->addLeadInOut(true, false, 3.0f, 45.0f, 1);
    // The square has four primitives, so the rest belong to the lead and sit at indices 0 to added
    // - 1.
    const int added = int(p->prims.size()) - 4;
    ASSERT_GT(added, 1);
    // Arc length over angle in radians: 3 / 0.785 = 3.82. A line spanning an angle a sags by
    // radius * (1 - cos(a / 2)), which is the bound checked next.
    const float radius = 3.0f / (45.0f * 0.017453292f);
    // Short lines whose sag stays within the output tolerance.
    EXPECT_LE(radius * (1.0f - std::cos(3.1415927f / 4.0f / float(added) / 2.0f)),
              outputTolerance() + 1e-4f);
    double length = 0.0;
    for (int i = 0; i < added; ++i) {
        EXPECT_TRUE(p->prims[i].isLine());
        if (i > 0) {
            EXPECT_EQ(p->prims[i].start, p->prims[i - 1].end);
        }
        length += (endOf(*p, i) - startOf(*p, i)).length();
    }
    EXPECT_EQ(p->prims[added - 1].end, 0);
    EXPECT_EQ(p->prims[added].start, 0);
    // Chords are slightly shorter than the arc they replace, hence the loose bound.
    EXPECT_NEAR(length, 3.0, 0.05);
    // It arrives along the first side and starts outside the square.
    const Point2 last = startOf(*p, added - 1);
    EXPECT_LT(last.x, 0.0f);
    EXPECT_LT(std::fabs(last.y), 0.5f);
    EXPECT_LT(startOf(*p, 0).y, 0.0f);
}

TEST_F(PathLeadTest, ArcLeadOutStartsOnTheLastVertex)
{
    PathPtr p = polyPath({{0, 0}, {10, 0}}, false);
    p->addLeadInOut(false, true, 3.0f, 45.0f, 1);
    ASSERT_GT(p->prims.size(), 2);
    EXPECT_EQ(p->prims[1].start, 1);
    double length = 0.0;
    for (qsizetype i = 1; i < p->prims.size(); ++i)
        length += (endOf(*p, int(i)) - startOf(*p, int(i))).length();
    EXPECT_NEAR(length, 3.0, 0.05);
    EXPECT_GT(endOf(*p, 1).x, 10.0f);
}

TEST_F(PathLeadTest, TinyAngleArcIsStraightAndNothingWithoutLeads)
{
    PathPtr p = squarePath(0, 0, 10, true);
    // At 0.05° the radius would be about 2292, so the arc style comes down to a single line of the
    // full length.
    p->addLeadInOut(true, false, 2.0f, 0.05f, 1);
    ASSERT_EQ(p->prims.size(), 5);
    EXPECT_NEAR((endOf(*p, 0) - startOf(*p, 0)).length(), 2.0f, 1e-5f);

    PathPtr q = squarePath(0, 0, 10, true);
    // Cleared first so that any change the call marks shows up as a non-zero value.
    q->flags.cache = 0;
    q->addLeadInOut(false, false, 2.0f, 45.0f, 1);
    EXPECT_EQ(q->prims.size(), 4);
    EXPECT_EQ(q->verts.size(), 4);
    EXPECT_EQ(q->flags.cache, 0);

    // An unknown style adds nothing but still counts as a change.
    q->addLeadInOut(true, true, 2.0f, 45.0f, 7);
    EXPECT_EQ(q->prims.size(), 4);
    EXPECT_NE(q->flags.cache, 0);
}
