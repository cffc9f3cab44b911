// The box and 9-point corrections, box factors from measurements, and the
// file and point-set operations of the exported class.

#include "calib/tvkcal.h"

#include <cmath>
#include <sys/stat.h>

#include "calib/calibfit.h"
#include "calib/calibpoints.h"
#include "calib/fieldcorrect.h"
#include "calib/ucffile.h"

namespace tvkcal {

double round(double x)
{
    return x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
}

} // namespace tvkcal

using namespace tvkcal;

namespace {

double unitsPerMm(const tagLenPar &rec)
{
    return rec.nResolution / rec.galvoSize;
}

// The executor turns each coordinate into an integer, so a non-finite one
// must never leave here: it becomes the field centre and the call fails.
bool finish(const tagLenPar &rec, tagVelPointF &out)
{
    bool ok = true;
    for (float *c : {&out.x, &out.y}) {
        if (!std::isfinite(*c)) {
            *c = static_cast<float>(rec.halfResolution);
            ok = false;
        }
        const float R = static_cast<float>(rec.nResolution);
        if (*c < 0)
            *c = 0;
        else if (*c > R)
            *c = R;
    }
    return ok;
}

// Allocation failures (a huge grid side from a caller, say) end as false
// here: no exception leaves the library.
template <typename F>
bool guarded(F &&f)
{
    try {
        return f();
    } catch (...) {
        return false;
    }
}

// The record a set operation rewrites: the file's, or the defaults where
// there is no file. A file that exists but does not load is not replaced.
bool loadForUpdate(const char *path, tagLenPar &rec)
{
    if (loadUcfFile(path, rec))
        return true;
    struct stat st;
    if (::stat(path, &st) == 0)
        return false;
    rec = tagLenPar();
    return true;
}

} // namespace

bool TvkCal::CalibBox(const tagLenPar &rec, const tagVelPointF &in, tagVelPointF &out) const
{
    const float x = in.x;
    const float y = in.y;
    const double u = unitsPerMm(rec);
    const float xs = static_cast<float>(x * rec.scaleX / 100);
    const float ys = static_cast<float>(y * rec.scaleY / 100);
    const float y1 = static_cast<float>(ys - (1 - rec.prrlY) * xs);
    const float x1 = static_cast<float>(xs - (1 - rec.prrlX) * ys);
    const float y2 = static_cast<float>(y1 - 2 * (1 - rec.trapeY) * x1 * y1 / rec.galvoSize);
    const float x2 = static_cast<float>(x1 - 2 * (1 - rec.trapeX) * x1 * y1 / rec.galvoSize);
    const double X = x2 * u;
    const double Y = y2 * u;
    out.x = static_cast<float>((rec.bucketX - 1) * X * Y * Y / rec.resolutionSq + X);
    out.y = static_cast<float>((rec.bucketY - 1) * Y * X * X / rec.resolutionSq + Y);
    if (rec.equalOn == 1) {
        float px = x, py = y;
        applyInvert(rec.lenXYFlip, rec.lenXInvert, rec.lenYInvert, px, py);
        out.x *= static_cast<float>(interpRatio(rec.equalCount, px, rec.equalPosX, rec.equalRatioX));
        out.y *= static_cast<float>(interpRatio(rec.equalCount, py, rec.equalPosY, rec.equalRatioY));
    }
    out.x += static_cast<float>(rec.halfResolution);
    out.y += static_cast<float>(rec.halfResolution);
    return finish(rec, out);
}

bool TvkCal::Calib9Pt(const tagLenPar &rec, const tagVelPointF &in, tagVelPointF &out) const
{
    const GalvoCalPar &cal = rec.calPar;
    const CalDataPt9 &d = cal.pt9Data;
    const float x = in.x;
    const float y = in.y;
    const double u = unitsPerMm(rec);

    tagVelPointF a{static_cast<float>(x * d.coefs[1] * x + x), static_cast<float>(y * d.coefs[6] * y + y)};
    correctFieldShape(rec, a, a);
    out.x = static_cast<float>(a.y * d.k[2] * a.y * a.x + a.x * u);
    out.y = static_cast<float>(a.x * d.k[3] * a.x * a.y + a.y * u);

    float bx = x, by = y;
    applyInvert(cal.calXYFlip, cal.calXInvert, cal.calYInvert, bx, by);
    float sx = 0.0f, sy = 0.0f;
    for (const StackData &grid : cal.stackDatas) {
        const tagVelPointF r = gridResidual(rec, {bx, by}, grid);
        sx += r.x;
        sy += r.y;
    }
    applyInvert(cal.calXYFlip, cal.calXInvert, cal.calYInvert, sx, sy);
    const double wx = cal.calXYFlip == 0 ? d.factorX : d.factorY;
    const double wy = cal.calXYFlip == 0 ? d.factorY : d.factorX;
    // Residuals at or below a micron are applied only in part.
    const double gx = std::fabs(sx) > 0.001 ? 1.0 : 0.25;
    const double gy = std::fabs(sy) > 0.001 ? 1.0 : 0.25;
    out.x = static_cast<float>(out.x - sx * u * wx * gx);
    out.y = static_cast<float>(out.y - sy * u * wy * gy);

    if (cal.bEquiScaleCor == 1) {
        out.x *= static_cast<float>(interpRatio(cal.equiCorNum, x, cal.setValX, cal.fsrX));
        out.y *= static_cast<float>(interpRatio(cal.equiCorNum, y, cal.setValY, cal.fsrY));
    }
    out.x += static_cast<float>(rec.halfResolution);
    out.y += static_cast<float>(rec.halfResolution);
    return finish(rec, out);
}

bool TvkCal::CalibPoint(const tagLenPar &rec, tagVelPointF in, tagVelPointF &out) const
{
    if (rec.use9Pt != 0) {
        const GalvoCalPar &cal = rec.calPar;
        applyInvert(cal.calXYFlip, cal.calXInvert, cal.calYInvert, in.x, in.y);
        return Calib9Pt(rec, in, out);
    }
    applyInvert(rec.lenXYFlip, rec.lenXInvert, rec.lenYInvert, in.x, in.y);
    in.x = static_cast<float>(in.x + rec.offsetX);
    in.y = static_cast<float>(in.y + rec.offsetY);
    return CalibBox(rec, in, out);
}

bool TvkCal::LP2DPEX_Cal(tagVelPointF in, tagVelPointF &out, const tagLenPar &rec) const
{
    const GalvoCalPar &cal = rec.calPar;
    applyInvert(cal.calXYFlip, cal.calXInvert, cal.calYInvert, in.x, in.y);
    const double u = unitsPerMm(rec);
    out.x = static_cast<float>(in.x * u + rec.halfResolution);
    out.y = static_cast<float>(in.y * u + rec.halfResolution);
    return finish(rec, out);
}

bool TvkCal::LP2DPEX_SFT(const tagVelPointF &in, tagVelPointF &out, const tagLenPar &rec, bool shift) const
{
    // A failed correction stays failed through the shift.
    const bool corrected = CalibPoint(rec, in, out);
    if (shift) {
        const float h = static_cast<float>(rec.halfResolution);
        out.x = (out.x - h) * rec.shiftScaleX + h;
        out.y = (out.y - h) * rec.shiftScaleY + h;
        const float R = static_cast<float>(rec.nResolution);
        const double dx = (R * rec.shiftOffsetX) / rec.galvoSize;
        const double dy = (R * rec.shiftOffsetY) / rec.galvoSize;
        const bool nine = rec.use9Pt != 0;
        const int32_t flip = nine ? rec.calPar.calXYFlip : rec.lenXYFlip;
        const bool invX = (nine ? rec.calPar.calXInvert : rec.lenXInvert) != 0;
        const bool invY = (nine ? rec.calPar.calYInvert : rec.lenYInvert) != 0;
        const bool subX = flip ? invX : invY;
        const bool subY = flip ? invY : invX;
        out.x = static_cast<float>(subX ? out.x - dx : out.x + dx);
        out.y = static_cast<float>(subY ? out.y - dy : out.y + dy);
    }
    return finish(rec, out) && corrected;
}

bool TvkCal::loadUcf(const char *path, tagLenPar &rec) const
{
    return guarded([&] {
        if (!loadUcfFile(path, rec))
            return false;
        findGridLines(rec.calPar);
        return true;
    });
}

bool TvkCal::saveUcf(const char *path, tagLenPar &rec) const
{
    calcCalib9PtParas(rec);
    return guarded([&] { return writeUcfFile(path, rec); });
}

bool TvkCal::getBasePara(const char *path, double &galvoSize, double &valSize, int32_t &count) const
{
    return readUcfBasePara(path, galvoSize, valSize, count);
}

bool TvkCal::getCalibPnts(const char *path, int32_t index, int32_t &n, tagCalData *out) const
{
    if (!path || !out)
        return false;
    return guarded([&] {
        tagLenPar rec;
        loadUcfFile(path, rec); // a file that does not load reads as the defaults
        return readCalibPnts(rec, index, n, out);
    });
}

bool TvkCal::setCalibPnts(const char *path, int32_t index, int32_t n, const tagCalData *pts) const
{
    if (!path || (!pts && n > 0))
        return false;
    return guarded([&] {
        tagLenPar rec;
        if (!loadForUpdate(path, rec))
            return false;
        // Points that could not be stored (a grid of another side) leave the
        // file as it was rather than rewriting it and reporting success.
        if (!writeCalibPnts(rec, index, n, pts))
            return false;
        calcCalib9PtParas(rec);
        return writeUcfFile(path, rec);
    });
}

bool TvkCal::getEqualPnts(const char *path, int32_t axis, int32_t &count, tagVelPointF *out) const
{
    if (!path || !out)
        return false;
    return guarded([&] {
        tagLenPar rec;
        loadUcfFile(path, rec);
        rec.use9Pt = 1; // a file carries the calibration's set, never the lens set
        return readEqualPnts(rec, axis, count, out);
    });
}

bool TvkCal::setEqualPnts(const char *path, int32_t axis, int32_t count, const tagVelPointF *pts) const
{
    if (!path || (!pts && count > 0))
        return false;
    return guarded([&] {
        tagLenPar rec;
        if (!loadForUpdate(path, rec))
            return false;
        rec.use9Pt = 1; // the lens set would not reach the file
        writeEqualPnts(rec, axis, count, pts);
        calcCalib9PtParas(rec);
        return writeUcfFile(path, rec);
    });
}

bool TvkCal::getRecManParas(const double *m, const double *c, double *out) const
{
    if (!m || !c || !out)
        return false;
    double r[8];
    r[0] = m[0] * c[0] / m[4];
    r[1] = m[1] * c[1] / m[7];
    r[2] = c[2] - (m[3] + m[5] - 2 * m[4]) * c[8] * c[8] / (2 * m[4] * m[7] * m[7]);
    r[3] = c[3] - (m[6] + m[8] - 2 * m[7]) * c[8] * c[8] / (2 * m[7] * m[4] * m[4]);
    r[4] = m[2] != 90.0 ? c[4] - 1 / std::tan(m[2] * 3.14159 / 180) : c[4];
    r[5] = c[5];
    r[6] = (m[3] - m[5]) / (2 * m[7]) + c[6];
    r[7] = (m[6] - m[8]) / (2 * m[4]) + c[7];
    // Cut to six decimals through a 32-bit integer; a value that has no
    // such form (m[4] or m[7] zero, say) fails the whole call.
    for (double &v : r) {
        const double scaled = v * 1000000.0;
        if (!std::isfinite(scaled) || !(scaled > -2147483649.0 && scaled < 2147483648.0))
            return false;
        v = static_cast<int32_t>(scaled) / 1000000.0;
    }
    for (int i = 0; i < 8; ++i)
        out[i] = r[i];
    return true;
}
