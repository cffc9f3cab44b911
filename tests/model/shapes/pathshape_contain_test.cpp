#include "model/layers/cutsetting.h"
#include "model/shapes/pathcrossing.h"
#include "model/shapes/pathshape.h"
#include "pathfixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using PathContain = LiveShapes;

TEST(CrossingRule, Table)
{
    struct Case
    {
        Point2 p, a, b;
        Crossing want;
    };
    const Case cases[] = {
        {{0, 5}, {1, 0}, {1, 10}, Crossing::Crosses},  // edge to the right
        {{2, 5}, {1, 0}, {1, 10}, Crossing::None},     // edge to the left
        {{1, 5}, {1, 0}, {1, 10}, Crossing::OnEdge},   // on a vertical edge
        {{0, 11}, {1, 0}, {1, 10}, Crossing::None},    // above it
        {{0, 0}, {1, 0}, {1, 10}, Crossing::None},     // level with the lower end
        {{0, 10}, {1, 0}, {1, 10}, Crossing::Crosses}, // level with the upper end
        {{0.5f, 2}, {0, 2}, {3, 2}, Crossing::OnEdge}, // on a horizontal edge
        {{-1, 2}, {0, 2}, {3, 2}, Crossing::None},     // level with it, outside
        {{0.5f, 0.5f}, {0, 0}, {1, 1}, Crossing::OnEdge}, // on a slanted edge
        {{0.2f, 0.5f}, {0, 0}, {1, 1}, Crossing::Crosses},
        {{0.7f, 0.5f}, {0, 0}, {1, 1}, Crossing::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(crossingRule(c.p, c.a, c.b), c.want) << c.p.x << "," << c.p.y;
}

TEST_F(PathContain, ContainsPointTable)
{
    PathPtr sq = squarePath(0, 0, 10);
    // Through (-1, 2) the outline runs downwards past a vertex.
    PathPtr notch = polyPath({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {-1, 2}}, true);
    // Open towards +x, where the crossing ray goes.
    PathPtr u = polyPath({{10, 10}, {0, 10}, {0, 0}, {10, 0}}, false);
    struct Case
    {
        const char *name;
        PathShape *path;
        Point2 p;
        bool inside;
        bool onEdge;
    };
    const Case cases[] = {
        {"centre", sq.get(), {5, 5}, true, false},
        {"vertical edge", sq.get(), {10, 5}, true, true},
        {"bottom edge", sq.get(), {5, 0}, true, true},
        {"corner", sq.get(), {0, 0}, true, true},
        {"outside bounds", sq.get(), {11, 5}, false, false},
        {"left of a passing vertex", notch.get(), {-1.5f, 2}, false, false},
        {"level with a passing vertex", notch.get(), {1, 2}, true, false},
        {"between the arms of a U", u.get(), {5, 5}, false, false},
        {"on the U's closed side", u.get(), {0, 5}, true, true},
    };
    for (const Case &c : cases) {
        bool edge = true;
        EXPECT_EQ(c.path->containsPoint(c.p, &edge), c.inside) << c.name;
        EXPECT_EQ(edge, c.onEdge) << c.name;
    }
    EXPECT_TRUE(sq->containsPoint({1, 1}, nullptr));

    // Under the world transform.
    sq->setTransform(Matrix2::fromTranslation({100, 0}));
    EXPECT_FALSE(sq->containsPoint({5, 5}, nullptr));
    EXPECT_TRUE(sq->containsPoint({105, 5}, nullptr));
}

TEST_F(PathContain, ContainsPointOnCubicOutline)
{
    PathShape circle;
    const float k = 0.5522848f * 10.0f;
    appendCubic(circle, {10, 0}, {10, k}, {k, 10}, {0, 10});
    appendCubic(circle, {0, 10}, {-k, 10}, {-10, k}, {-10, 0});
    appendCubic(circle, {-10, 0}, {-10, -k}, {-k, -10}, {0, -10});
    appendCubic(circle, {0, -10}, {k, -10}, {10, -k}, {10, 0});
    // Closed by shared positions only; the test does not care about indices.
    EXPECT_TRUE(circle.containsPoint({0, 0}, nullptr));
    EXPECT_TRUE(circle.containsPoint({6.9f, 6.9f}, nullptr));
    EXPECT_FALSE(circle.containsPoint({7.5f, 7.5f}, nullptr));
}

TEST_F(PathContain, ContainsPathTable)
{
    PathPtr outer = squarePath(0, 0, 10);
    // A C shape: the notch from x 4 to 6 reaches down to y 3.
    PathPtr concave = polyPath(
        {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 3}, {4, 3}, {4, 10}, {0, 10}}, true);
    PathPtr inner = squarePath(2, 2, 3);
    PathPtr crossing = squarePath(8, 2, 4);
    PathPtr overNotch = squarePath(3, 1, 4); // corners inside the C, edges cross the notch
    PathPtr touching = squarePath(0, 0, 5);  // shares two outer edges
    PathPtr belowNotch = polyPath({{1, 1}, {9, 1}, {9, 2}, {1, 2}}, true);
    struct Case
    {
        const char *name;
        PathShape *outer;
        PathShape *inner;
        bool contains;
        bool polygon;
    };
    const Case cases[] = {
        {"inner square", outer.get(), inner.get(), true, true},
        {"crossing the edge", outer.get(), crossing.get(), false, false},
        {"crossing a concave outline", concave.get(), overNotch.get(), false, false},
        {"below the notch", concave.get(), belowNotch.get(), true, true},
        // The curve test spares only the ends of the outer line; the polygon
        // test spares the ends of both segments.
        {"touching edges", outer.get(), touching.get(), false, true},
        {"itself larger", inner.get(), outer.get(), false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.outer->containsPath(c.inner), c.contains) << c.name;
        EXPECT_EQ(c.outer->containsPathPolygon(c.inner, false), c.polygon) << c.name;
    }
    // Vertices all inside, only the crossing test rejects.
    EXPECT_TRUE(concave->containsPathPolygon(overNotch.get(), true));
}

// Many-vertex outlines take the fast box accept; a concave outline poking into
// the box must not be accepted by it.
TEST_F(PathContain, FastAcceptNeedsAClearBox)
{
    auto ring = [](float cx, float cy, float r, int n) {
        auto p = std::make_unique<PathShape>();
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * M_PI * i / n;
            p->verts.append(Vert(float(cx + r * std::cos(a)), float(cy + r * std::sin(a))));
            p->prims.append(Prim(Prim::Line, i, (i + 1) % n));
        }
        return p;
    };
    PathPtr big = ring(0, 0, 100, 64);
    PathPtr small = ring(10, 10, 5, 16);
    EXPECT_TRUE(big->containsPath(small.get()));
    EXPECT_TRUE(big->containsPathPolygon(small.get(), false));

    // A 12-vertex comb whose tooth reaches into the small ring's box and through the ring.
    PathPtr comb = polyPath({{-50, -50}, {50, -50}, {50, 50}, {11, 50}, {11, 9}, {9, 9}, {9, 50},
                             {-50, 50}, {-50, 20}, {-50, 0}, {-50, -20}, {-50, -30}},
                            true);
    EXPECT_FALSE(comb->containsPath(small.get()));
    EXPECT_FALSE(comb->containsPathPolygon(small.get(), false));
}

TEST_F(PathContain, IntersectsRectAndHiddenLayer)
{
    PathPtr sq = squarePath(0, 0, 10);
    EXPECT_TRUE(sq->intersectsRect(Rect2(-1, -1, 2, 2), false));   // holds a vertex
    EXPECT_TRUE(sq->intersectsRect(Rect2(4, -1, 2, 2), false));    // crosses an edge
    EXPECT_FALSE(sq->intersectsRect(Rect2(4, 4, 2, 2), false));    // inside, away from the outline
    EXPECT_FALSE(sq->intersectsRect(Rect2(20, 20, 2, 2), false));

    PathShape arc;
    appendCubic(arc, {0, 0}, {0, 10}, {10, 10}, {10, 0});
    EXPECT_TRUE(arc.intersectsRect(Rect2(4, 7, 2, 1), false));
    EXPECT_FALSE(arc.intersectsRect(Rect2(4, 9, 2, 1), false));

    CutSetting hidden;
    hidden.hide = true;
    sq->layer = &hidden;
    EXPECT_FALSE(sq->intersectsRect(Rect2(-1, -1, 2, 2), false));
    EXPECT_TRUE(sq->intersectsRect(Rect2(-1, -1, 2, 2), true));
    EXPECT_FALSE(sq->isNearOutline({5, 0.1f}, 0.5f, nullptr, false));
    EXPECT_TRUE(sq->isNearOutline({5, 0.1f}, 0.5f, nullptr, true));
    sq->layer = nullptr;
}

TEST_F(PathContain, IsNearOutline)
{
    PathPtr line = polyPath({{0, 0}, {10, 0}}, false);
    Shape *hit = nullptr;
    EXPECT_TRUE(line->isNearOutline({5, 0.4f}, 0.5f, &hit, false));
    EXPECT_EQ(hit, line.get());
    hit = nullptr;
    EXPECT_FALSE(line->isNearOutline({5, 0.6f}, 0.5f, &hit, false));
    EXPECT_EQ(hit, nullptr);

    PathShape arc;
    appendCubic(arc, {0, 0}, {0, 10}, {10, 10}, {10, 0});
    EXPECT_TRUE(arc.isNearOutline({5, 7.6f}, 0.2f, nullptr, false));
    EXPECT_FALSE(arc.isNearOutline({5, 5}, 0.2f, nullptr, false));
}

TEST_F(PathContain, ConvexOutlines)
{
    PathPtr sq = squarePath(0, 0, 10);
    PathPtr cw = squarePath(0, 0, 10, false);
    PathPtr concave = polyPath({{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}, true);
    PathPtr open = polyPath({{0, 0}, {10, 0}, {10, 10}}, false);
    EXPECT_TRUE(sq->isConvex());
    EXPECT_TRUE(cw->isConvex());
    EXPECT_FALSE(concave->isConvex());
    EXPECT_FALSE(open->isConvex());
    PathPtr pentagram = polyPath({{0, 10}, {6, -8}, {-9.5f, 3}, {9.5f, 3}, {-6, -8}}, true);
    EXPECT_FALSE(pentagram->isConvex());

    PathPtr inner = squarePath(2, 2, 3);
    PathPtr crossing = squarePath(8, 2, 4);
    EXPECT_TRUE(sq->containsPathConvex(inner.get(), true));
    EXPECT_TRUE(cw->containsPathConvex(inner.get(), false));
    EXPECT_FALSE(sq->containsPathConvex(crossing.get(), false));
    EXPECT_FALSE(concave->containsPathConvex(inner.get(), true));

    // A cubic bulging out through the edge is judged by its control polygon.
    PathShape bulge;
    appendCubic(bulge, {2, 8}, {2, 12}, {6, 12}, {6, 8});
    bulge.verts.append(Vert(2, 8));
    EXPECT_FALSE(sq->containsPathConvex(&bulge, false));
}

TEST_F(PathContain, RaisedQuadraticOutline)
{
    PathPtr outer = dippedSquare();
    EXPECT_TRUE(outer->containsPoint({5, 5.8f}, nullptr));
    EXPECT_FALSE(outer->containsPoint({5, 6.2f}, nullptr));
    // Every vertex lies below the curve, the top edge crosses its dip.
    PathPtr under = polyPath({{1, 1}, {9, 1}, {9, 6.5f}, {1, 6.5f}}, true);
    PathPtr low = polyPath({{1, 1}, {9, 1}, {9, 5.5f}, {1, 5.5f}}, true);
    EXPECT_FALSE(outer->containsPath(under.get()));
    EXPECT_TRUE(outer->containsPath(low.get()));
}
