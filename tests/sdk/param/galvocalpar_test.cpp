// Calibration records: defaults of the stored block and the ownership of the
// grid list through copies and moves.

#include "param/galvocalpar.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

GalvoCalPar withTwoGrids()
{
    GalvoCalPar p;
    p.calXYFlip = 1;
    p.pt9Data.factorX = 2.5;
    p.equiCorNum = 7;
    p.fsrY[99] = 3.0;
    StackData a;
    a.points.assign(25, CalData{1, 2, 3, 4});
    StackData b;
    b.gridNum = 3;
    b.stackFlag = 0;
    b.points.assign(9, CalData{5, 6, 7, 8});
    p.stackDatas = {a, b};
    return p;
}

} // namespace

TEST(GalvoCalPar, DefaultsOfTheStoredBlock)
{
    const CalDataPt9 d;
    EXPECT_EQ(d.coefs[2], 1.0);
    EXPECT_EQ(d.coefs[7], 1.0);
    EXPECT_EQ(d.coefs[0] + d.coefs[1] + d.coefs[3] + d.coefs[4] + d.coefs[5] + d.coefs[6] + d.coefs[8] + d.coefs[9], 0.0);
    EXPECT_EQ(d.axisXL, 50.0);
    EXPECT_EQ(d.axisYB, 50.0);
    EXPECT_EQ(d.sxr, 1.0);
    EXPECT_EQ(d.factorY, 1.0);
    EXPECT_EQ(d.y2xAngle, 1.5707963267948966);
    // Little-endian IEEE: the byte image of y2xAngle at its file offset.
    const unsigned char halfPi[8] = {0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0xF9, 0x3F};
    EXPECT_EQ(std::memcmp(reinterpret_cast<const unsigned char *>(&d) + 368, halfPi, 8), 0);

    const GalvoCalPar p;
    EXPECT_EQ(p.equiCorNum, 21);
    EXPECT_EQ(p.bEquiScaleCor, 0);
    EXPECT_TRUE(p.stackDatas.empty());
    const StackData s;
    EXPECT_EQ(s.gridNum, 5);
    EXPECT_EQ(s.stackFlag, 1);
}

TEST(GalvoCalPar, CopyIsIndependent)
{
    GalvoCalPar src = withTwoGrids();
    GalvoCalPar copy(src);
    GalvoCalPar assigned;
    assigned = src;
    src.stackDatas[0].points.edit()[0].x1 = 99;
    src.stackDatas[1].points.clear();
    src.fsrY[99] = 0;
    for (const GalvoCalPar *c : {&copy, &assigned}) {
        ASSERT_EQ(c->stackDatas.size(), 2u);
        EXPECT_EQ(c->stackDatas[0].points[0].x1, 1.0f);
        EXPECT_EQ(c->stackDatas[1].points.size(), 9u);
        EXPECT_EQ(c->stackDatas[1].gridNum, 3);
        EXPECT_EQ(c->stackDatas[1].stackFlag, 0);
        EXPECT_EQ(c->fsrY[99], 3.0);
        EXPECT_EQ(c->pt9Data.factorX, 2.5);
        EXPECT_EQ(c->calXYFlip, 1);
    }
}

TEST(GalvoCalPar, MoveTakesTheGridsAndCopiesTheRest)
{
    GalvoCalPar src = withTwoGrids();
    GalvoCalPar moved(std::move(src));
    EXPECT_TRUE(src.stackDatas.empty());
    EXPECT_EQ(src.fsrY[99], 3.0);
    EXPECT_EQ(src.pt9Data.factorX, 2.5);
    ASSERT_EQ(moved.stackDatas.size(), 2u);
    EXPECT_EQ(moved.equiCorNum, 7);

    GalvoCalPar target;
    target = std::move(moved);
    EXPECT_TRUE(moved.stackDatas.empty());
    ASSERT_EQ(target.stackDatas.size(), 2u);
    EXPECT_EQ(target.stackDatas[1].points[8].y2, 8.0f);
    EXPECT_EQ(target.fsrY[99], 3.0);

    StackData grid = target.stackDatas[0];
    StackData taken;
    taken = std::move(grid);
    EXPECT_TRUE(grid.points.empty());
    EXPECT_EQ(taken.points.size(), 25u);
}

TEST(GalvoCalPar, SelfMoveAssignmentChangesNothing)
{
    GalvoCalPar p = withTwoGrids();
    GalvoCalPar &alias = p;
    p = std::move(alias);
    ASSERT_EQ(p.stackDatas.size(), 2u);
    EXPECT_EQ(p.stackDatas[0].points.size(), 25u);
    EXPECT_EQ(p.fsrY[99], 3.0);

    StackData &grid = p.stackDatas[1];
    StackData &gridAlias = grid;
    grid = std::move(gridAlias);
    EXPECT_EQ(grid.points.size(), 9u);
}
