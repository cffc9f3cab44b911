#include "model/shapes/pathshape.h"
#include "pathfixtures.h"

#include <gtest/gtest.h>

using PathOrder = LiveShapes;

namespace {

// A closed cubic "lens" from (0,0) to (10,0) and back.
PathPtr lens()
{
    auto p = std::make_unique<PathShape>();
    Vert a(0, 0);
    Vert b(10, 0);
    a.c0x = 3, a.c0y = 4;  // leaving a upwards
    b.c1x = 7, b.c1y = 4;
    b.c0x = 7, b.c0y = -4; // leaving b downwards
    a.c1x = 3, a.c1y = -4;
    p->verts = VertList(QList<Vert>{a, b});
    p->prims = PrimList(QList<Prim>{Prim(Prim::Cubic, 0, 1), Prim(Prim::Cubic, 1, 0)});
    return p;
}

} // namespace

TEST_F(PathOrder, DuplicateTable)
{
    const float tol = 0.01f;
    PathPtr sq = squarePath(0, 0, 10);
    PathPtr otherCorner = polyPath({{10, 10}, {0, 10}, {0, 0}, {10, 0}}, true);
    PathPtr reversed = squarePath(0, 0, 10, false);
    PathPtr halfShift = squarePath(0.5f * tol, 0, 10);
    PathPtr twiceShift = squarePath(2.0f * tol, 0, 10);
    PathPtr splitSide = polyPath({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    PathPtr moved = squarePath(0, 0, 10);
    moved->setTransform(Matrix2::fromTranslation({10, 0}));
    PathPtr lensA = lens();
    PathPtr lensB = lens();
    lensB->reverse();
    PathPtr lensBent = lens();
    lensBent->verts[0].c0y = 5;
    struct Case
    {
        const char *name;
        PathShape *a;
        PathShape *b;
        bool dup;
    };
    const Case cases[] = {
        {"from another corner", sq.get(), otherCorner.get(), true},
        {"opposite direction", sq.get(), reversed.get(), true},
        {"half the tolerance away", sq.get(), halfShift.get(), true},
        {"twice the tolerance away", sq.get(), twiceShift.get(), false},
        {"a side split in two", sq.get(), splitSide.get(), false},
        {"moved in the world", sq.get(), moved.get(), false},
        {"cubic and its reverse", lensA.get(), lensB.get(), true},
        {"another control point", lensA.get(), lensBent.get(), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.a->isDuplicateOf(c.b, tol), c.dup) << c.name;
        EXPECT_EQ(c.b->isDuplicateOf(c.a, tol), c.dup) << c.name;
    }

    // Moving both by the same amount keeps them duplicates.
    sq->setTransform(Matrix2::fromTranslation({10, 0}));
    EXPECT_TRUE(sq->isDuplicateOf(moved.get(), tol));

    PathShape empty;
    EXPECT_FALSE(empty.isDuplicateOf(&empty, tol));
}

TEST_F(PathOrder, ChainsTable)
{
    {
        // Listed B, A, C where A ends at B's start and B ends at C's start.
        PathPtr p = polyPath({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false);
        const Prim a = p->prims.at(0), b = p->prims.at(1), c = p->prims.at(2);
        p->prims = PrimList(QList<Prim>{b, a, c});
        EXPECT_TRUE(p->orderPrimitivesAsChains());
        EXPECT_EQ(p->prims, (QList<Prim>{a, b, c}));
    }
    {
        // Two squares with their primitives interleaved.
        PathPtr s1 = squarePath(0, 0, 1);
        PathPtr s2 = squarePath(5, 5, 1);
        s1->appendPath(*s2);
        const QList<Prim> all = s1->prims;
        s1->prims = PrimList(QList<Prim>{all[4], all[1], all[5], all[2], all[6], all[3], all[7], all[0]});
        EXPECT_TRUE(s1->orderPrimitivesAsChains());
        // Chains come in the order of their lowest-indexed primitive; a closed
        // one starts there.
        EXPECT_EQ(s1->prims, (QList<Prim>{all[4], all[5], all[6], all[7], all[1], all[2], all[3], all[0]}));
    }
    {
        // Three primitives at one vertex: one starts there, two end there.
        PathPtr p = polyPath({{0, 0}, {1, 0}, {2, 0}, {1, 1}}, false);
        p->prims.append(Prim(Prim::Line, 3, 1));
        const QList<Prim> before = p->prims;
        EXPECT_FALSE(p->orderPrimitivesAsChains());
        EXPECT_EQ(p->prims, before);
    }
    {
        PathPtr p = polyPath({{0, 0}, {1, 0}}, false);
        EXPECT_TRUE(p->orderPrimitivesAsChains());
        EXPECT_EQ(p->prims.size(), 1);
    }
}

TEST_F(PathOrder, NearestStartPrimitive)
{
    PathPtr sq = squarePath(0, 0, 10);
    EXPECT_EQ(sq->nearestStartPrimitive({9, 9}), 2);
    // (5, -1) is as far from the first corner as from the second.
    EXPECT_EQ(sq->nearestStartPrimitive({5, -1}), 0);
    sq->setTransform(Matrix2::fromTranslation({100, 0}));
    EXPECT_EQ(sq->nearestStartPrimitive({101, 9}), 3);
    PathShape empty;
    EXPECT_EQ(empty.nearestStartPrimitive({1, 1}), 0);
}
