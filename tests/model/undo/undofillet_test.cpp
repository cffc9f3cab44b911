/*
 * Checks rounding a corner with cubic segments and the reverse, replacing such an arc by a sharp
 * corner. Both commands edit the path in their constructor, so the tests copy vertices and prims
 * beforehand and compare them exactly after undo. Every four points describe one cubic: start, two
 * controls and end.
 */
#include "model/undo/undofillet.h"

#include "app/core/matrix2.h"
#include "model/shapes/pathshape.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"

namespace {

class UndoFilletTest : public ShapeTest
{
};

// Two cubic segments rounding the corner (10, 0) of a 10 mm square.
const QList<Point2> arcPoints{{8, 0}, {9, 0}, {10, 0.5f}, {9.5f, 1},
                              {9.5f, 1}, {10, 1.5f}, {10, 1.8f}, {10, 2}};

} // namespace

TEST_F(UndoFilletTest, FilletUndoRedoExact)
{
    auto p = squarePath(0, 0, 10);
    const QList<Vert> verts = p->verts;
    const QList<Prim> prims = p->prims;
    // Prim 0 ends at the corner (10, 0). That vertex gives way to three, at (8, 0), (9.5, 1) and
    // (10, 2), so 4 - 1 + 3 = 6 remain.
    UndoFilletCorner cmd(p.get(), 0, arcPoints);
    ASSERT_EQ(p->verts.size(), 6);
    EXPECT_EQ(p->prims.data(),
              (QList<Prim>{Prim(Prim::Line, 0, 1), Prim(Prim::Cubic, 1, 2), Prim(Prim::Cubic, 2, 3),
                           Prim(Prim::Line, 3, 4), Prim(Prim::Line, 4, 5), Prim(Prim::Line, 5, 0)}));
    EXPECT_EQ(p->verts.at(1).x, 8.0f);
    EXPECT_EQ(p->verts.at(1).c0x, 9.0f);
    EXPECT_EQ(p->verts.at(1).c1x, 1.0f); // default control value
    EXPECT_EQ(p->verts.at(1).c1y, 0.0f);
    // The vertex where the two cubics meet.
    EXPECT_EQ(uint8_t(p->verts.at(2).flag), Vert::Smooth);
    EXPECT_EQ(p->verts.at(3).c1y, 1.8f);
    EXPECT_TRUE(p->isClosed());
    const QList<Vert> filletVerts = p->verts;
    const QList<Prim> filletPrims = p->prims;
    cmd.undo();
    EXPECT_EQ(p->verts.data(), verts);
    EXPECT_EQ(p->prims.data(), prims);
    cmd.redo();
    EXPECT_EQ(p->verts.data(), filletVerts);
    EXPECT_EQ(p->prims.data(), filletPrims);
}

TEST_F(UndoFilletTest, FilletOfClosingCorner)
{
    // Prim 3 ends at vertex 0: the arc goes in at the head of the list.
    auto p = squarePath(0, 0, 10);
    const QList<Vert> verts = p->verts;
    const QList<Prim> prims = p->prims;
    // Just the first cubic, so four prims become five.
    UndoFilletCorner cmd(p.get(), 3, arcPoints.mid(0, 4));
    EXPECT_EQ(p->prims.size(), 5);
    EXPECT_EQ(p->prims.at(0), Prim(Prim::Cubic, 0, 1));
    EXPECT_TRUE(p->isClosed());
    cmd.undo();
    EXPECT_EQ(p->verts.data(), verts);
    EXPECT_EQ(p->prims.data(), prims);
}

TEST_F(UndoFilletTest, RemoveFilletPutsCornerAtIntersection)
{
    auto p = squarePath(0, 0, 10);
    UndoFilletCorner fillet(p.get(), 0, arcPoints);
    // World placement must not move the corner in the path's own coordinates.
    p->transform = Matrix2::fromTranslation({5, 7});
    const QList<Vert> verts = p->verts;
    const QList<Prim> prims = p->prims;
    // Prims 0 and 3 are the straight neighbours of the arc. Extended, y = 0 and x = 10 meet at
    // (10, 0), and three arc vertices become one: 6 - 3 + 1 = 4.
    UndoRemoveFillet cmd(p.get(), 0, 3);
    ASSERT_EQ(p->prims.size(), 4);
    ASSERT_EQ(p->verts.size(), 4);
    bool found = false;
    // Searched by position, since the index of the new corner is not part of what is checked. The
    // tolerance allows for rounding in the computed intersection.
    for (const Vert &v : p->verts) {
        if (qAbs(v.x - 10.0f) < 1e-4f && qAbs(v.y) < 1e-4f) {
            found = true;
            // The new corner has default control values, not leftovers from the arc.
            EXPECT_EQ(v.c0x, 1.0f);
            EXPECT_EQ(v.c0y, 0.0f);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(p->isClosed());
    EXPECT_TRUE(p->isAllLines());
    cmd.undo();
    EXPECT_EQ(p->verts.data(), verts);
    EXPECT_EQ(p->prims.data(), prims);
    cmd.redo();
    EXPECT_EQ(p->prims.size(), 4);
}
