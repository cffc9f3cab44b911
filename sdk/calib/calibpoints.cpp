// The point-set workers behind getCalibPnts, setCalibPnts, getEqualPnts and
// setEqualPnts.

#include "calib/calibpoints.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tvkcal {

namespace {

// Room of a caller's array sized for an n x n set; nothing for n below 1.
int64_t roomFor(int n)
{
    // Squared in 64 bits, since a side of 50000 gives 2.5 billion points, more than an int can
    // hold.
    return n < 1 ? 0 : static_cast<int64_t>(n) * n;
}

CalData toCalData(const tagCalData &p)
{
    return CalData{p.x1, p.y1, p.x2, p.y2};
}

tagCalData toTagCalData(const CalData &p)
{
    return tagCalData{p.x1, p.y1, p.x2, p.y2};
}

// References into the record itself, so writes through it change the record, and it must not
// outlive that record.
struct EqualSet {
    int32_t &count;
    double *nominal;
    double *measured;
    double *factor;
};

EqualSet equalSet(tagLenPar &rec, int axis)
{
    const bool x = axis == 0;
    if (rec.use9Pt == 0)
        return {rec.equalCount, x ? rec.equalPosX : rec.equalPosY, x ? rec.equalMeasX : rec.equalMeasY,
                x ? rec.equalRatioX : rec.equalRatioY};
    GalvoCalPar &c = rec.calPar;
    return {c.equiCorNum, x ? c.setValX : c.setValY, x ? c.actualValX : c.actualValY, x ? c.fsrX : c.fsrY};
}

} // namespace

bool readCalibPnts(tagLenPar &rec, int index, int &n, tagCalData *out)
{
    // Taken from n before n is overwritten with the stored side. A caller passing 2 for the box
    // points gets the first 4 of the 9 in storage order, and n comes back as 3.
    const int64_t room = roomFor(n);
    if (index < 0) {
        n = 3;
        const int64_t count = std::min<int64_t>(room, 9);
        for (int64_t i = 0; i < count; ++i)
            out[i] = toTagCalData(rec.calPar.pt9Data.pts[i]);
        return true;
    }
    if (static_cast<size_t>(index) >= rec.calPar.stackDatas.size())
        return false;
    const StackData &grid = rec.calPar.stackDatas[index];
    n = grid.gridNum;
    // Bounded by the stored points as well, because the list may hold fewer than gridNum squared.
    const int64_t count = std::min<int64_t>(room, static_cast<int64_t>(grid.points.size()));
    for (int64_t i = 0; i < count; ++i)
        out[i] = toTagCalData(grid.points[i]);
    return true;
}

bool writeCalibPnts(tagLenPar &rec, int index, int n, const tagCalData *pts)
{
    const int64_t count = roomFor(n);
    std::vector<StackData> &grids = rec.calPar.stackDatas;
    if (index < 0 && n == 3) {
        for (int i = 0; i < 9; ++i)
            rec.calPar.pt9Data.pts[i] = toCalData(pts[i]);
        return true;
    }
    if (index >= 0 && static_cast<size_t>(index) < grids.size()) {
        StackData &grid = grids[index];
        // Refused before anything is touched, so the record stays as it was and setCalibPnts skips
        // the save.
        if (grid.gridNum != n)
            return false;
        std::vector<CalData> &points = grid.points.edit();
        points.resize(count);
        for (int64_t i = 0; i < count; ++i)
            points[i] = toCalData(pts[i]);
        return true;
    }
    // The index only selects this branch and is not kept: with two grids stored, index 7 creates
    // grid 2.
    StackData grid;
    grid.gridNum = n;
    grid.stackFlag = 1;
    // A huge n can throw here. The grid is still local, so the record is unchanged, and the
    // caller's guard turns the exception into false.
    grid.points.reserve(count);
    for (int64_t i = 0; i < count; ++i)
        grid.points.push_back(toCalData(pts[i]));
    grids.push_back(std::move(grid));
    return true;
}

bool readEqualPnts(tagLenPar &rec, int axis, int &count, tagVelPointF *out)
{
    const EqualSet set = equalSet(rec, axis);
    // The stored count comes from a file and may exceed the tables; the
    // caller learns how many points it really got.
    const int copied = std::clamp(set.count, 0, tagLenPar::kTableSize);
    for (int i = 0; i < copied; ++i)
        out[i] = tagVelPointF{static_cast<float>(set.nominal[i]), static_cast<float>(set.measured[i])};
    // The value passed in is never read, so out needs room for all 100 points.
    count = copied;
    return true;
}

bool writeEqualPnts(tagLenPar &rec, int axis, int count, const tagVelPointF *pts)
{
    const EqualSet set = equalSet(rec, axis);
    const int n = std::min(count, tagLenPar::kTableSize);
    for (int i = 0; i < n; ++i) {
        const double x = pts[i].x;
        const double y = pts[i].y;
        // Both old values are read before being overwritten, as the test below compares them with
        // the new ones.
        const double oldNominal = set.nominal[i];
        const double oldMeasured = set.measured[i];
        set.nominal[i] = x;
        set.measured[i] = y;
        double &factor = set.factor[i];
        // Zero or NaN means no factor yet: the point starts at 1 and its first measurement does
        // not refine it.
        if (factor == 0.0 || std::isnan(factor)) {
            factor = 1.0;
            continue;
        }
        // Only a new measurement at the same nominal position refines it.
        if (std::fabs(oldNominal - x) < 1e-6 && std::fabs(oldMeasured - y) > 1e-6) {
            // Refinements multiply up. At nominal 40, a measurement of 41 takes a factor of 1 to
            // 40/41, about 0.9756, and a later 40.5 multiplies that by 40/40.5, giving about
            // 0.9636. Near zero the quotient says nothing about scale, so the factor is 1.
            if (std::fabs(x) < 0.001)
                factor = 1.0;
            else if (std::fabs(y) > 1e-6)
                factor *= static_cast<float>(pts[i].x / pts[i].y);
        }
    }
    return true;
}

} // namespace tvkcal
