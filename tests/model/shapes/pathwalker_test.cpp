/*
 * Walks a PathWalker over small paths and checks where it lands: the primitive index, the fraction
 * t along it and the position there. Each case calls setShape first, and most call it again before
 * the next advance so that a distance counts from the start of the path. The two ways of moving,
 * advance and advanceByChord, reach the same place on straight sides but differ in what they
 * return and in how they treat jumped.
 */
#include "model/shapes/pathshape.h"
#include "model/shapes/pathwalker.h"
#include "pathfixtures.h"
#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <cmath>

using PathWalkerTest = ShapeTest;

// Two whole sides use up 20 of the 25, which leaves 5 of 10 on the third side, hence index 2 and t
// 0.5. That side runs from (10, 10) back to (0, 10).
TEST_F(PathWalkerTest, ChordAdvanceOnASquare)
{
    PathPtr sq = squarePath(0, 0, 10);
    PathWalker w;
    EXPECT_TRUE(w.jumped);
    w.setShape(sq.get());
    EXPECT_TRUE(w.advanceByChord(25.0f, false));
    EXPECT_EQ(w.index, 2);
    EXPECT_FLOAT_EQ(w.t, 0.5f);
    EXPECT_FLOAT_EQ(w.walked, 25.0f);
    EXPECT_FALSE(w.jumped);
    const Point2 p = w.position();
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.y, 10.0f);

    // The perimeter is 40, so 50 runs off the end and the walker stays at the end of the last
    // side.
    w.setShape(sq.get());
    EXPECT_FALSE(w.advanceByChord(50.0f, false));
    EXPECT_EQ(w.index, 3);
    EXPECT_FLOAT_EQ(w.t, 1.0f);

    // A negative distance is refused unless the second argument is true.
    w.setShape(sq.get());
    EXPECT_FALSE(w.advanceByChord(-1.0f, false));
    EXPECT_TRUE(w.advanceByChord(-1.0f, true));
    EXPECT_EQ(w.index, 0);
}

// 45 is one round of 40 plus 5. Both calls land halfway along the first side, but only advance
// reports success.
TEST_F(PathWalkerTest, WrapContinuesOnTheFirstSide)
{
    PathPtr sq = squarePath(0, 0, 10);
    PathWalker w;
    w.wrap = true;
    w.setShape(sq.get());
    EXPECT_FALSE(w.advanceByChord(45.0f, false));
    EXPECT_EQ(w.index, 0);
    EXPECT_FLOAT_EQ(w.t, 0.5f);

    w.setShape(sq.get());
    EXPECT_TRUE(w.advance(45.0f, false));
    EXPECT_EQ(w.index, 0);
    EXPECT_FLOAT_EQ(w.t, 0.5f);

    w.wrap = false;
    w.setShape(sq.get());
    EXPECT_FALSE(w.advance(45.0f, false));
}

// The two lines share no vertex. After 10 on the first, the remaining 5 fall on the second, at x =
// 25.
TEST_F(PathWalkerTest, SeparateLinesSetJumpedInChordModeOnly)
{
    auto p = std::make_unique<PathShape>();
    p->verts = VertList(QList<Vert>{Vert(0, 0), Vert(10, 0), Vert(20, 0), Vert(30, 0)});
    p->prims = PrimList(QList<Prim>{Prim(Prim::Line, 0, 1), Prim(Prim::Line, 2, 3)});
    PathWalker w;
    w.setShape(p.get());
    EXPECT_TRUE(w.advanceByChord(15.0f, false));
    EXPECT_EQ(w.index, 1);
    EXPECT_TRUE(w.jumped);
    EXPECT_FLOAT_EQ(w.position().x, 25.0f);

    w.setShape(p.get());
    // Cleared by hand, so the check below shows that advance did not set it.
    w.jumped = false;
    EXPECT_TRUE(w.advance(15.0f, false));
    EXPECT_FALSE(w.jumped);
}

// The first two primitives have no length, so a zero advance moves on to the third, which is 5
// long. With nothing but an empty primitive it fails and stays at index 0.
TEST_F(PathWalkerTest, ZeroAdvanceSkipsEmptyPrimitives)
{
    PathPtr p = polyPath({{1, 1}, {1, 1}, {1, 1}, {4, 5}}, false);
    PathWalker w;
    w.setShape(p.get());
    EXPECT_TRUE(w.advance(0.0f, false));
    EXPECT_EQ(w.index, 2);

    PathPtr dot = polyPath({{1, 1}, {1, 1}}, false);
    w.setShape(dot.get());
    EXPECT_FALSE(w.advance(0.0f, false));
    EXPECT_EQ(w.index, 0);
}

// The cubic approximates a quarter circle of radius 10, whose length is 5 pi, about 15.708. Half
// of it must lie on the diagonal, 10 from the origin.
TEST_F(PathWalkerTest, CurvesAreMeasuredAlongTheArc)
{
    const float k = 5.5228f;
    const Point2 p0(10, 0), c1(10, k), c2(k, 10), p3(0, 10);
    const double len = bezierArcLength(p0, c1, c2, p3);
    EXPECT_NEAR(len, 15.708, 0.003);

    PathShape arc;
    appendCubic(arc, p0, c1, c2, p3);
    PathWalker w;
    w.setShape(&arc);
    EXPECT_NEAR(w.currentLength(), len, 1e-4);
    EXPECT_TRUE(w.advance(float(len) / 2.0f, false));
    const Point2 mid = w.position();
    EXPECT_NEAR(mid.x, mid.y, 0.01);
    EXPECT_NEAR(mid.length(), 10.0f, 0.01);
    // Half the arc is already walked, so a full length more overruns the end.
    EXPECT_FALSE(w.advance(float(len), false));
}

// The second control equals the end point, so the derivative at t = 1 is zero and the direction
// has to come from elsewhere.
TEST_F(PathWalkerTest, TangentAtACurveEndWithACollapsedControl)
{
    PathShape arc;
    appendCubic(arc, {0, 0}, {5, 0}, {10, 10}, {10, 10});
    PathWalker w;
    w.setShape(&arc);
    Point2 pos, dir;
    w.endPositionAndTangent(pos, dir);
    EXPECT_EQ(pos, Point2(10, 10));
    EXPECT_GT(dir.length(), 0.0f);
    w.t = 1.0f;
    w.positionAndTangent(pos, dir);
    EXPECT_GT(dir.length(), 0.0f);
}

// At scale 2 a side measures 20, so 30 ends 10 up the second side, at (20, 10).
TEST_F(PathWalkerTest, FollowsThePathsOwnTransform)
{
    PathPtr sq = squarePath(0, 0, 10);
    sq->transform = Matrix2::fromScale(2.0f);
    PathWalker w;
    w.setShape(sq.get());
    EXPECT_TRUE(w.advance(30.0f, false));
    EXPECT_EQ(w.index, 1);
    EXPECT_FLOAT_EQ(w.position().x, 20.0f);
    EXPECT_FLOAT_EQ(w.position().y, 10.0f);
}
