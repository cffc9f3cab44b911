// Moving box points, grids and equal-scale points between arrays and the
// lens record.

#include <vector>

#include "calib/calibpoints.h"
#include "calibtest.h"

using namespace tvkcal;

// Copies box points, grids and equal-scale points out of a lens record and back, and checks both
// the data and the counts reported. Index -1 stands for the 3 x 3 box and indices from 0 for the
// stored grids, while n goes in as the side the caller has room for and comes back as the side of
// the set. For equal-scale points the axis argument picks x or y, and use9Pt picks the
// calibration's tables or the lens's. Refused calls must leave the record and the caller's buffers
// alone.
TEST(CalibPoints, ReadBoxAndGrids)
{
    tagLenPar rec;
    calibtest::setBox(rec, 40.0f, 1.01f);
    rec.calPar.stackDatas.push_back(calibtest::makeGrid(rec, 5, 0.1f));

    std::vector<tagCalData> out(9);
    int n = 3;
    ASSERT_TRUE(readCalibPnts(rec, -1, n, out.data()));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(out[8].x2, rec.calPar.pt9Data.pts[8].x2);

    // The caller's room, not the set, bounds the copy.
    std::vector<tagCalData> small(4), sentinel(1, tagCalData{7, 7, 7, 7});
    // A side of 2 gives room for 2 * 2 = 4 points. They are the first four in stored order, not a
    // smaller square, and n still reports the full side of 3.
    n = 2;
    ASSERT_TRUE(readCalibPnts(rec, -1, n, small.data()));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(small[3].x1, rec.calPar.pt9Data.pts[3].x1);

    std::vector<tagCalData> grid(25);
    n = 5;
    ASSERT_TRUE(readCalibPnts(rec, 0, n, grid.data()));
    EXPECT_EQ(n, 5);
    // The last point is commanded at (40, -40), so its measured x is 40 + 0.1.
    EXPECT_FLOAT_EQ(grid[24].x2, 40.1f);

    // One grid is stored, so index 1 names none: the call fails and neither n nor the buffer
    // changes.
    n = 4;
    EXPECT_FALSE(readCalibPnts(rec, 1, n, sentinel.data()));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(sentinel[0].x1, 7.0f);
    tagLenPar empty;
    EXPECT_FALSE(readCalibPnts(empty, 0, n, sentinel.data()));
}

TEST(CalibPoints, WriteReplacesOrAppends)
{
    tagLenPar rec;
    std::vector<tagCalData> nine(9, tagCalData{1, 2, 3, 4});
    ASSERT_TRUE(writeCalibPnts(rec, -1, 3, nine.data()));
    EXPECT_EQ(rec.calPar.pt9Data.pts[8].y2, 4.0f);
    EXPECT_TRUE(rec.calPar.stackDatas.empty());

    // Index -1 with a side other than 3 appends a grid, leaving the box.
    std::vector<tagCalData> five(25, tagCalData{5, 6, 7, 8});
    ASSERT_TRUE(writeCalibPnts(rec, -1, 5, five.data()));
    ASSERT_EQ(rec.calPar.stackDatas.size(), 1u);
    EXPECT_EQ(rec.calPar.stackDatas[0].gridNum, 5);
    EXPECT_EQ(rec.calPar.stackDatas[0].stackFlag, 1);
    EXPECT_EQ(rec.calPar.stackDatas[0].points.size(), 25u);
    EXPECT_EQ(rec.calPar.pt9Data.pts[0].x1, 1.0f);

    std::vector<tagCalData> eightyOne(81, tagCalData{9, 9, 9, 9});
    // Index 7 lies past the single stored grid, so the points are appended and land at index 1,
    // with no gap.
    ASSERT_TRUE(writeCalibPnts(rec, 7, 9, eightyOne.data()));
    ASSERT_EQ(rec.calPar.stackDatas.size(), 2u);
    // Another side on an existing grid changes nothing.
    EXPECT_FALSE(writeCalibPnts(rec, 1, 5, five.data()));
    EXPECT_EQ(rec.calPar.stackDatas[1].gridNum, 9);
    EXPECT_EQ(rec.calPar.stackDatas[1].points[0].x1, 9.0f);

    // The same side replaces the points in place. The temporary vector lives until the call has
    // returned, so its data pointer stays valid.
    ASSERT_TRUE(writeCalibPnts(rec, 0, 5, std::vector<tagCalData>(25, tagCalData{0, 0, 1, 1}).data()));
    EXPECT_EQ(rec.calPar.stackDatas[0].points[24].x2, 1.0f);
}

TEST(CalibPoints, ReadEqualReportsWhatItCopied)
{
    struct Case {
        int use9Pt;
        int32_t stored;
        int expect;
    };
    // The count is held to 0..100, the size of the tables: 150 gives 100 and -5 gives 0.
    const Case cases[] = {{0, 21, 21}, {1, 150, 100}, {1, 0, 0}, {0, -5, 0}, {1, 100, 100}};
    for (const Case &c : cases) {
        tagLenPar rec;
        rec.use9Pt = c.use9Pt;
        (c.use9Pt ? rec.calPar.equiCorNum : rec.equalCount) = c.stored;
        // Both sets of tables hold the same values, so a case depends just on which count is read.
        for (int i = 0; i < 100; ++i) {
            rec.equalPosY[i] = rec.calPar.setValY[i] = i;
            rec.equalMeasY[i] = rec.calPar.actualValY[i] = i + 0.5;
        }
        // -1 is not among the stored positions 0 to 99, so an entry that still holds it was not
        // written.
        std::vector<tagVelPointF> out(1000, tagVelPointF{-1, -1});
        int count = 1000;
        ASSERT_TRUE(readEqualPnts(rec, 1, count, out.data()));
        EXPECT_EQ(count, c.expect) << c.stored;
        if (c.expect > 0) {
            EXPECT_EQ(out[c.expect - 1].x, c.expect - 1.0f);
            EXPECT_EQ(out[c.expect - 1].y, c.expect - 0.5f);
        }
        EXPECT_EQ(out[c.expect].x, -1.0f) << "nothing past the copied points";
    }
}

TEST(CalibPoints, WriteEqualRefinesFactorsOnce)
{
    tagLenPar rec;
    rec.use9Pt = 1;
    GalvoCalPar &cal = rec.calPar;
    for (int i = 0; i < 100; ++i) {
        // The nominal positions already match the ones written below, and the measurements are far
        // off, so each entry counts as measured anew.
        cal.setValX[i] = i - 50.0;
        cal.actualValX[i] = -100000.0;
        cal.fsrX[i] = 1.0;
    }
    cal.fsrX[1] = 0.0;
    cal.fsrX[50] = 3.0;
    std::vector<tagVelPointF> pts(150);
    for (int i = 0; i < 150; ++i)
        pts[i] = tagVelPointF{static_cast<float>(i - 50), static_cast<float>((i - 50) * 1.02)};
    const int32_t countBefore = cal.equiCorNum;

    ASSERT_TRUE(writeEqualPnts(rec, 0, 150, pts.data()));
    // Writing 150 points fills the 100 table entries and leaves the stored count alone.
    EXPECT_EQ(cal.equiCorNum, countBefore);
    EXPECT_EQ(cal.actualValX[99], pts[99].y);
    EXPECT_EQ(cal.fsrX[1], 1.0) << "a zero factor becomes 1 whatever the measurement";
    // The factor was 1, so it becomes nominal / measured = -40 / -40.8, about 0.980.
    EXPECT_EQ(cal.fsrX[10], static_cast<double>(static_cast<float>(pts[10].x / pts[10].y)));
    EXPECT_EQ(cal.fsrX[50], 1.0) << "a nominal position of 0 resets the factor";
    const double refined = cal.fsrX[10];

    // Multiplying again would give about 0.961; an unchanged measurement must leave the factor
    // alone.
    ASSERT_TRUE(writeEqualPnts(rec, 0, 150, pts.data()));
    EXPECT_EQ(cal.fsrX[10], refined) << "the same measurement again changes nothing";

    // The lens set when use9Pt is 0; a new nominal position keeps the factor.
    tagLenPar lens;
    lens.equalRatioY[0] = 2.0;
    // The stored nominal position is 0, not 3, so the ratio 3 / 3.3 is not applied to the factor
    // of 2.
    const tagVelPointF p{3.0f, 3.3f};
    ASSERT_TRUE(writeEqualPnts(lens, 1, 1, &p));
    EXPECT_EQ(lens.equalPosY[0], 3.0);
    EXPECT_EQ(lens.equalRatioY[0], 2.0);
    EXPECT_EQ(lens.calPar.setValY[0], 0.0);
}
