// Logical-to-device mapping and correction-file access through TvkCal.

#include "executor/calibfunc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "calib/tvkcal.h"
#include "param/extparam.h"

namespace {

// The library's one calibration object; it keeps no state between calls.
const TvkCal s_cal;

// Negates x and y as the flag words say; the flip word only changes which
// invert word reaches which axis.
void applySigns(bool flip, bool xInvert, bool yInvert, double &x, double &y)
{
    if (flip) {
        if (xInvert)
            y = -y;
        if (yInvert)
            x = -x;
    } else {
        if (xInvert)
            x = -x;
        if (yInvert)
            y = -y;
    }
}

void rotate(double &x, double &y, double c, double s, double cx, double cy)
{
    const double nx = x * c - y * s + cx * (1 - c) + cy * s;
    const double ny = y * c + x * s + cy * (1 - c) - cx * s;
    x = nx;
    y = ny;
}

int clampToField(double v, int32_t resolution)
{
    if (v < 0)
        return 0;
    if (v > resolution)
        return resolution;
    return int(v);
}

// Bit-for-bit equality: equal bits give the same lens record.
template <class T>
bool sameBits(const T &a, const T &b)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

template <class T>
bool sameBits(const std::vector<T> &a, const std::vector<T> &b)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool sameCalPar(const GalvoCalPar &a, const GalvoCalPar &b)
{
    if (a.calXYFlip != b.calXYFlip || a.calXInvert != b.calXInvert ||
        a.calYInvert != b.calYInvert || a.bEquiScaleCor != b.bEquiScaleCor ||
        a.equiCorNum != b.equiCorNum || !sameBits(a.pt9Data, b.pt9Data) ||
        a.stackDatas.size() != b.stackDatas.size())
        return false;
    for (size_t i = 0; i < a.stackDatas.size(); ++i) {
        const StackData &x = a.stackDatas[i];
        const StackData &y = b.stackDatas[i];
        if (x.gridNum != y.gridNum || x.stackFlag != y.stackFlag || !sameBits(x.points.list(), y.points.list()))
            return false;
    }
    // The equal-scale tables (4.8 KB) count only while they are switched on:
    // the mapping reads them for no other record, and switching them on
    // changes the flag compared above.
    return a.bEquiScaleCor != 1 ||
           (sameBits(a.setValX, b.setValX) && sameBits(a.setValY, b.setValY) &&
            sameBits(a.actualValX, b.actualValX) && sameBits(a.actualValY, b.actualValY) &&
            sameBits(a.fsrX, b.fsrX) && sameBits(a.fsrY, b.fsrY));
}

// Every field fillLens reads for a point that the mapping of a point uses.
bool sameLensSource(const GalvoParam &a, const GalvoParam &b)
{
    const GalvoEquiScale &e = a.equiCorPar;
    const GalvoEquiScale &f = b.equiCorPar;
    return sameBits(a.galvoSize, b.galvoSize) && sameBits(a.workSize.x, b.workSize.x) &&
           sameBits(a.workSize.y, b.workSize.y) && a.nResolution == b.nResolution &&
           a.halfResolution == b.halfResolution &&
           sameBits(a.halfResolutionSq, b.halfResolutionSq) && a.bXYFlip == b.bXYFlip &&
           a.bXInvert == b.bXInvert && a.bYInvert == b.bYInvert &&
           sameBits(a.offset.x, b.offset.x) && sameBits(a.offset.y, b.offset.y) &&
           sameBits(a.rotateAngle, b.rotateAngle) &&
           sameBits(a.rotateCenter.x, b.rotateCenter.x) &&
           sameBits(a.rotateCenter.y, b.rotateCenter.y) &&
           sameBits(a.boxCorPar.bucketX, b.boxCorPar.bucketX) &&
           sameBits(a.boxCorPar.bucketY, b.boxCorPar.bucketY) &&
           sameBits(a.boxCorPar.prrlX, b.boxCorPar.prrlX) &&
           sameBits(a.boxCorPar.prrlY, b.boxCorPar.prrlY) &&
           sameBits(a.boxCorPar.trapeX, b.boxCorPar.trapeX) &&
           sameBits(a.boxCorPar.trapeY, b.boxCorPar.trapeY) &&
           sameBits(a.boxCorPar.scaleX, b.boxCorPar.scaleX) &&
           sameBits(a.boxCorPar.scaleY, b.boxCorPar.scaleY) &&
           e.bEquiScaleCor == f.bEquiScaleCor && e.equiCorNum == f.equiCorNum &&
           sameBits(e.setValX, f.setValX) && sameBits(e.setValY, f.setValY) &&
           sameBits(e.actualValX, f.actualValX) && sameBits(e.actualValY, f.actualValY) &&
           sameBits(e.fsrX, f.fsrX) && sameBits(e.fsrY, f.fsrY) &&
           a.bUseCorFile == b.bUseCorFile && sameCalPar(a.galvoCalPar, b.galvoCalPar);
}

} // namespace

// Building the lens record (with its tables and the correction file's data)
// costs more than mapping one point, and a list maps its points with the
// same galvo parameters: each thread keeps the last record and rebuilds it
// only when the parameters it was made of change.
const tagLenPar &CalibFunc::pointLens(const GalvoParam &galvo)
{
    struct Cache {
        bool valid = false;
        GalvoParam source;
        tagLenPar lens;
    };
    thread_local Cache cache;
    if (!cache.valid || !sameLensSource(cache.source, galvo)) {
        cache.valid = false;
        cache.lens = tagLenPar();
        fillLens(cache.lens, galvo, true);
        cache.source = galvo;
        cache.valid = true;
    }
    return cache.lens;
}

void CalibFunc::fillLens(tagLenPar &lens, const GalvoParam &galvo, bool pointForm)
{
    lens.galvoSize = galvo.galvoSize;
    lens.valSize = std::max(galvo.workSize.x, galvo.workSize.y);
    lens.nResolution = galvo.nResolution;
    lens.halfResolution = galvo.halfResolution;
    lens.resolutionSq = galvo.halfResolutionSq;
    lens.lenXYFlip = galvo.bXYFlip;
    lens.lenXInvert = galvo.bXInvert;
    lens.lenYInvert = galvo.bYInvert;
    if (pointForm) {
        lens.offsetX = galvo.offset.x;
        lens.offsetY = galvo.offset.y;
        lens.rotateAngle = galvo.rotateAngle;
        lens.rotateCenterX = galvo.rotateCenter.x;
        lens.rotateCenterY = galvo.rotateCenter.y;
        const GalvoBox &b = galvo.boxCorPar;
        lens.bucketX = b.bucketX;
        lens.bucketY = b.bucketY;
        lens.prrlX = b.prrlX;
        lens.prrlY = b.prrlY;
        lens.trapeX = b.trapeX;
        lens.trapeY = b.trapeY;
        lens.scaleX = b.scaleX;
        lens.scaleY = b.scaleY;
        const GalvoEquiScale &e = galvo.equiCorPar;
        lens.equalOn = e.bEquiScaleCor;
        lens.equalCount = e.equiCorNum;
        if (e.bEquiScaleCor) {
            auto take = [](double (&to)[tagLenPar::kTableSize], const std::vector<double> &from) {
                const size_t n = std::min<size_t>(from.size(), tagLenPar::kTableSize);
                std::copy(from.begin(), from.begin() + ptrdiff_t(n), to);
            };
            take(lens.equalPosX, e.setValX);
            take(lens.equalPosY, e.setValY);
            take(lens.equalMeasX, e.actualValX);
            take(lens.equalMeasY, e.actualValY);
            take(lens.equalRatioX, e.fsrX);
            take(lens.equalRatioY, e.fsrY);
        }
        lens.use9Pt = galvo.bUseCorFile;
    }
    lens.calPar = galvo.galvoCalPar;
}

int CalibFunc::LP2DPEX(MarkType markType, Point2dConcept<double> logical,
                       Point2dConcept<int> &device, const GalvoParam &galvo,
                       const RedlightParam &redlight, bool redLightMode, const MRPara *manual)
{
    double x = logical.x + galvo.offset.x;
    double y = logical.y + galvo.offset.y;
    if (std::fabs(galvo.rotateAngle) > 0.0001f) {
        const float a = galvo.rotateAngle * 0.017453292f;
        rotate(x, y, std::cos(a), std::sin(a), galvo.rotateCenter.x, galvo.rotateCenter.y);
    }
    if (manual) {
        x += manual->fDx;
        y += manual->fDy;
        if (std::fabs(manual->fRa) >= 0.0001) {
            const double a = manual->fRa * 0.017453292519943295;
            rotate(x, y, std::cos(a), std::sin(a), manual->fCx, manual->fCy);
        }
    }

    Point2dConcept<int> mapped;
    bool ok;
    if (markType == 2) {
        ok = logicPtToDevPt({x, y}, mapped, galvo);
    } else if (markType >= 100 && markType <= 199) {
        ok = logicPtToDevPtFly(markType, {x, y}, mapped, galvo, redlight, redLightMode);
    } else {
        ok = calibPoint(galvo, {x, y}, mapped);
        if (ok && redLightMode) {
            const double h = galvo.halfResolution;
            const double u = galvo.unitsPerMm;
            double dx = std::trunc((mapped.x - h) * redlight.scale.x + h);
            double dy = std::trunc((mapped.y - h) * redlight.scale.y + h);
            const bool xInv = galvo.bUseCorFile ? galvo.galvoCalPar.calXInvert != 0 : galvo.bXInvert;
            const bool yInv = galvo.bUseCorFile ? galvo.galvoCalPar.calYInvert != 0 : galvo.bYInvert;
            dx = std::trunc(xInv ? dx - redlight.offset.x * u : dx + redlight.offset.x * u);
            dy = std::trunc(yInv ? dy - redlight.offset.y * u : dy + redlight.offset.y * u);
            if (std::isfinite(dx) && std::isfinite(dy)) {
                device = {clampToField(dx, galvo.nResolution), clampToField(dy, galvo.nResolution)};
                return 1;
            }
            ok = false;
        }
    }
    if (!ok) {
        device = {clampToField(galvo.halfResolution, galvo.nResolution),
                  clampToField(galvo.halfResolution, galvo.nResolution)};
        return 0;
    }
    device = {std::clamp(mapped.x, 0, std::max(galvo.nResolution, 0)),
              std::clamp(mapped.y, 0, std::max(galvo.nResolution, 0))};
    return 1;
}

namespace {

// round(v × u) + h, clamped in floating point first so that no value outside
// int's range or not finite is ever converted.
bool toDevice(double v, double u, int32_t h, int32_t resolution, int &out)
{
    const double d = tvkcal::round(v * u) + h;
    if (!std::isfinite(d))
        return false;
    out = clampToField(d, resolution);
    return true;
}

} // namespace

bool CalibFunc::logicPtToDevPt(Point2dConcept<double> p, Point2dConcept<int> &device,
                               const GalvoParam &galvo)
{
    const GalvoCalPar &c = galvo.galvoCalPar;
    applySigns(c.calXYFlip != 0, c.calXInvert != 0, c.calYInvert != 0, p.x, p.y);
    return toDevice(p.x, galvo.unitsPerMm, galvo.halfResolution, galvo.nResolution, device.x) &&
           toDevice(p.y, galvo.unitsPerMm, galvo.halfResolution, galvo.nResolution, device.y);
}

bool CalibFunc::logicPtToDevPtFly(MarkType, Point2dConcept<double> p, Point2dConcept<int> &device,
                                  const GalvoParam &galvo, const RedlightParam &redlight,
                                  bool redLightMode)
{
    if (redLightMode) {
        p.x = redlight.scale.x * p.x + redlight.offset.x;
        p.y = redlight.scale.y * p.y + redlight.offset.y;
    }
    return toDevice(p.x, galvo.unitsPerMm, galvo.halfResolution, galvo.nResolution, device.x) &&
           toDevice(p.y, galvo.unitsPerMm, galvo.halfResolution, galvo.nResolution, device.y);
}

bool CalibFunc::calibPoint(const GalvoParam &galvo, Point2dConcept<double> p,
                           Point2dConcept<int> &device)
{
    if (galvo.bUseCorFile) {
        const GalvoCalPar &c = galvo.galvoCalPar;
        applySigns(c.calXYFlip != 0, c.calXInvert != 0, c.calYInvert != 0, p.x, p.y);
    } else {
        applySigns(galvo.bXYFlip, galvo.bXInvert, galvo.bYInvert, p.x, p.y);
    }
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return false;
    const tagLenPar &lens = pointLens(galvo);
    const tagVelPointF in{float(p.x), float(p.y)};
    tagVelPointF out;
    const bool ok = galvo.bUseCorFile ? s_cal.Calib9Pt(lens, in, out) : s_cal.CalibBox(lens, in, out);
    const double dx = std::roundf(out.x);
    const double dy = std::roundf(out.y);
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    device = {clampToField(dx, galvo.nResolution), clampToField(dy, galvo.nResolution)};
    return ok;
}

bool CalibFunc::loadUcf(const char *path, GalvoParam &galvo)
{
    if (!path)
        return false;
    tagLenPar lens;
    fillLens(lens, galvo, false);
    if (!s_cal.loadUcf(path, lens))
        return false;
    galvo.galvoSize = lens.galvoSize;
    galvo.workSize.x = galvo.workSize.y = lens.valSize;
    galvo.setResolution(lens.nResolution);
    galvo.bXYFlip = lens.lenXYFlip != 0;
    galvo.bXInvert = lens.lenXInvert != 0;
    galvo.bYInvert = lens.lenYInvert != 0;
    galvo.galvoCalPar = lens.calPar;
    return true;
}

bool CalibFunc::saveUcf(const char *path, GalvoParam &galvo)
{
    if (!path)
        return false;
    tagLenPar lens;
    fillLens(lens, galvo, false);
    return s_cal.saveUcf(path, lens);
}

bool CalibFunc::getBasePara(const char *path, double &galvoSize, double &valSize, int &count)
{
    return path && s_cal.getBasePara(path, galvoSize, valSize, count);
}

bool CalibFunc::getRecManParas(const Lvs lvs, double value, const CalPar par, CalPar &result)
{
    double m[9];
    double c[9];
    double out[8] = {};
    std::copy(lvs, lvs + 9, m);
    std::copy(par, par + 8, c);
    c[8] = value;
    if (!s_cal.getRecManParas(m, c, out))
        return false;
    if (!(out[0] > 0) || !(out[1] > 0))
        return false;
    for (int i = 2; i < 8; ++i)
        if (!(out[i] > 0.8 && out[i] < 1.2))
            return false;
    std::copy(out, out + 8, result);
    return true;
}

bool CalibFunc::getEqualPnts(const char *path, int kind, std::vector<Point2dConcept<double>> &points)
{
    if (!path)
        return false;
    std::vector<tagVelPointF> room(kEqualPointRoom);
    int32_t count = kEqualPointRoom;
    if (!s_cal.getEqualPnts(path, kind, count, room.data()))
        return false;
    // The count is the file's; at most the table's worth was copied.
    const int n = std::clamp(count, 0, kEqualPointMax);
    for (int i = 0; i < n; ++i)
        points.push_back({double(room[size_t(i)].x), double(room[size_t(i)].y)});
    return true;
}

bool CalibFunc::setEqualPnts(const char *path, int kind,
                             const std::vector<Point2dConcept<double>> &points)
{
    if (!path)
        return false;
    std::vector<tagVelPointF> pts;
    pts.reserve(points.size());
    for (const auto &p : points)
        pts.push_back({float(p.x), float(p.y)});
    return s_cal.setEqualPnts(path, kind, int32_t(pts.size()), pts.data());
}

namespace {
// A grid side beyond this would ask for more memory than any file holds.
constexpr int kMaxGridSide = 1024;
} // namespace

bool CalibFunc::getCalibPnts(const char *path, int kind, int &n, std::vector<CalData> &points)
{
    if (!path || n <= 0 || n > kMaxGridSide)
        return false;
    const int side = n;
    std::vector<CalData> room(size_t(side) * size_t(side));
    int32_t got = n;
    if (!s_cal.getCalibPnts(path, kind, got, reinterpret_cast<tagCalData *>(room.data())))
        return false;
    n = got;
    points.insert(points.end(), room.begin(), room.end());
    return true;
}

bool CalibFunc::setCalibPnts(const char *path, int kind, int n, const std::vector<CalData> &points)
{
    if (!path || n <= 0 || n > kMaxGridSide)
        return false;
    std::vector<CalData> grid(size_t(n) * size_t(n));
    std::copy_n(points.begin(), std::min(points.size(), grid.size()), grid.begin());
    return s_cal.setCalibPnts(path, kind, n, reinterpret_cast<const tagCalData *>(grid.data()));
}
