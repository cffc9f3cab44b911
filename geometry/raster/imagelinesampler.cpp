// Threshold scan lines: the sampler places a grid of lines over a picture
// that sits in the world with its own transform, and resamples the picture
// along each line; the threshold handler turns dark runs into segments.

#include "geometry/raster/imagelinesampler.h"

#include "geometry/raster/pitchcount.h"
#include "model/shapes/pathshape.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// Resamples a placed picture along parallel lines and turns the dark stretches into line segments.
// initialize() rotates the picture's world corners so that the scan lines become horizontal, sizes
// the grid and allocates one line's buffers. run() then calls sampleLine() for each line, which
// clips it to the picture, fills the buffers through sample() and passes them to the handler with
// world end points. SLH_Threshold_ToPath appends one segment per dark run to its path. The buffers
// are reused, so a handler must finish with them, or copy them, before it returns.
constexpr double kPi = 3.14159265358979323846;
constexpr qint64 kMaxSamples = qint64(1) << 29;

uint8_t clampByte(double v)
{
    // Written as a negated test so that NaN also ends up as 0. The cast below truncates, so
    // callers that want rounding do it first.
    if (!(v > 0.0))
        return 0;
    if (v > 255.0)
        return 255;
    return uint8_t(v);
}

// Floor for the pixel range the sampler reaches (p > -2).
int floorIndex(double p)
{
    // Adding 2 keeps the cast on positive numbers, where truncation equals floor: -0.5 gives
    // int(1.5) - 2 = -1 rather than 0.
    return int(p + 2.0) - 2;
}

void appendVertex(PathShape &path, const QPointF &p)
{
    Vert v(float(p.x()), float(p.y()));
    v.c0x = 1.0f;
    v.c1x = 1.0f;
    v.c0y = 0.0f;
    v.c1y = 0.0f;
    v.flag = 0;
    path.verts.append(v);
}

bool allFinite(const double *v, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i]))
            return false;
    }
    return true;
}

} // namespace

// Walks the samples [first, end) in the current direction, groups equal neighbours into runs and
// writes each dark run as two vertices and a line. With samples 1, 2 and 4 dark out of 0..4, a
// reversed pass writes 4 to 4, then 2 to 1.
void SLH_Threshold_ToPath::handleLine(int, const uint8_t *gray, const uint8_t *alpha, int first,
                                      int end, const QPointF &start, const QPointF &finish)
{
    if (end <= first || first < 0)
        return;
    auto dark = [&](int i) {
        // Mostly transparent samples are left out before invert is applied, so inverting does not
        // turn the clear surroundings into lines. A null alpha means fully opaque.
        if (alpha && alpha[i] < 128)
            return false;
        const bool below = gray[i] < threshold;
        return invert ? !below : below;
    };
    const QPointF d = (finish - start) / double(end - first);
    // Each sample owns an equal stretch of the line and is represented by its middle: for samples
    // 2 to 5 between positions 0 and 4, sample 3 lies at 1.5.
    auto centreOf = [&](int i) { return start + d * (double(i - first) + 0.5); };
    const int count = end - first;
    const int dir = reversed ? -1 : 1;
    const int from = reversed ? end - 1 : first;
    int k = 0;
    while (k < count) {
        const int runStart = from + dir * k;
        const bool isDark = dark(runStart);
        int runEnd = runStart;
        ++k;
        while (k < count && dark(from + dir * k) == isDark) {
            runEnd = from + dir * k;
            ++k;
        }
        if (isDark && output) {
            const int base = int(output->verts.size());
            appendVertex(*output, centreOf(runStart));
            appendVertex(*output, centreOf(runEnd));
            output->prims.append(Prim(Prim::Line, base, base + 1));
        }
    }
    // The direction flips after every non-empty line, even one without dark runs; a line rejected
    // at the top leaves it unchanged.
    if (bidirectional)
        reversed = !reversed;
}

ImageLineSampler::ImageLineSampler(const QImage &source) : picture(source)
{
    if (!picture.isNull() && picture.depth() != 8 && picture.depth() != 32) {
        picture = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                    : QImage::Format_Grayscale8);
    }
}

ImageLineSampler::~ImageLineSampler() = default;

bool ImageLineSampler::initialize()
{
    if (picture.isNull() || !std::isfinite(step) || !(step > 0.0) || !allFinite(worldSize, 2)
        || !allFinite(transform, 6) || !std::isfinite(angle)) {
        qDebug() << "ImageLineSampler: nothing to sample, step" << step << "size" << worldSize[0]
                 << worldSize[1];
        return false;
    }
    const double w = worldSize[0];
    const double h = worldSize[1];
    const double W = picture.width();
    const double H = picture.height();
    double sx[2] = {0.0, 0.0};
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i selects the side in x and bit 1 the side in y. The edge table in sampleLine()
        // relies on this numbering.
        const int px = i & 1;
        const int py = i >> 1;
        const double lx = px ? w * 0.5 : -w * 0.5;
        const double ly = py ? h * 0.5 : -h * 0.5;
        corners[2 * i] = transform[0] * lx + transform[2] * ly + transform[4];
        corners[2 * i + 1] = transform[1] * lx + transform[3] * ly + transform[5];
        // Pixel centres lie on whole coordinates, so a picture 4 pixels wide spans -0.5 to 3.5.
        pixelCorners[2 * i] = W * px - 0.5;
        pixelCorners[2 * i + 1] = H * py - 0.5;
        sx[0] += corners[2 * i];
        sx[1] += corners[2 * i + 1];
    }
    centre[0] = sx[0] * 0.25;
    centre[1] = sx[1] * 0.25;
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    // Skipping the zero angle avoids rounding from subtracting and adding the centre, so level
    // edges stay exactly level for the equality test in sampleLine().
    if (angle != 0.0) {
        // p' = R(-angle)(p - centre) + centre
        for (int i = 0; i < 4; ++i) {
            const double x = corners[2 * i] - centre[0];
            const double y = corners[2 * i + 1] - centre[1];
            corners[2 * i] = x * cs - y * sn + centre[0];
            corners[2 * i + 1] = x * sn + y * cs + centre[1];
        }
    }
    minX = maxX = corners[0];
    minY = maxY = corners[1];
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[2 * i]);
        maxX = std::max(maxX, corners[2 * i]);
        minY = std::min(minY, corners[2 * i + 1]);
        maxY = std::max(maxY, corners[2 * i + 1]);
    }
    width = maxX - minX;
    height = maxY - minY;
    widthSteps = pitchesIn(width, step);
    heightSteps = pitchesIn(height, step);
    const double c = std::ceil(widthSteps);
    const double l = std::ceil(heightSteps);
    // The product alone is not enough: with l = 0 it is 0 however large c is, and the cast to int
    // could overflow. The negated comparisons also reject NaN.
    if (!(c * l < double(kMaxSamples)) || !(c < double(kMaxSamples)) || !(l < double(kMaxSamples))) {
        qDebug() << "ImageLineSampler: sample grid exceeds allocation maximum:" << c << "x" << l;
        return false;
    }
    columns = int(c);
    lines = int(l);
    if (angle == 0.0) {
        backTransform[0] = 1.0;
        backTransform[1] = 0.0;
        backTransform[2] = 0.0;
        backTransform[3] = 1.0;
        backTransform[4] = 0.0;
        backTransform[5] = 0.0;
    } else {
        // p = R(angle)(p' - centre) + centre
        backTransform[0] = cs;
        backTransform[1] = -sn;
        backTransform[2] = sn;
        backTransform[3] = cs;
        backTransform[4] = centre[0] - (cs * centre[0] + sn * centre[1]);
        backTransform[5] = centre[1] - (-sn * centre[0] + cs * centre[1]);
    }
    bytesPerPixel = picture.depth() / 8;
    pixelShift = bytesPerPixel == 4 ? 2 : 0;
    lastColumn = picture.width() - 1;
    lastRow = picture.height() - 1;
    // At least one byte is allocated even for an empty grid, so the handler gets a real pointer.
    grayLine.reset(new uint8_t[size_t(std::max(columns, 1))]());
    if (bytesPerPixel == 4)
        alphaLine.reset(new uint8_t[size_t(std::max(columns, 1))]());
    else
        alphaLine.reset();
    initialized = true;
    return true;
}

void ImageLineSampler::run(ScanlineHandler *handler, int runMode)
{
    if (!handler)
        return;
    // The grid is built on first use and kept while initialized holds. If building it fails, the
    // handler receives no lines.
    if (!initialized && !initialize())
        return;
    mode = std::clamp(runMode, 0, 3);
    for (int k = 0; k < lines; ++k)
        sampleLine(handler, k);
}

uint8_t ImageLineSampler::pixelByte(int x, int y, int channel) const
{
    // Coordinates outside the picture take the nearest edge pixel, which lets the interpolating
    // modes read neighbours beyond the border.
    x = std::clamp(x, 0, lastColumn);
    y = std::clamp(y, 0, lastRow);
    return picture.constScanLine(y)[(qsizetype(x) << pixelShift) + channel];
}

void ImageLineSampler::sample(double px, double py, int m, uint8_t &grayOut, uint8_t &alphaOut) const
{
    const int channels = bytesPerPixel == 4 ? 2 : 1;
    for (int ch = 0; ch < channels; ++ch) {
        const int channel = ch == 0 ? 0 : 3;
        uint8_t result = 0;
        if (m <= 0) {
            result = pixelByte(int(px + 0.5), int(py + 0.5), channel);
        } else if (m <= 2) {
            const int x0 = floorIndex(px);
            const int y0 = floorIndex(py);
            double fx = px - x0;
            double fy = py - y0;
            if (m == 2) {
                // Easing the fractions flattens the blend near pixel centres: 0.25 becomes about
                // 0.146, while 0, 0.5 and 1 stay as they are.
                fx = (1.0 - std::cos(kPi * fx)) * 0.5;
                fy = (1.0 - std::cos(kPi * fy)) * 0.5;
            }
            const double v00 = pixelByte(x0, y0, channel);
            const double v10 = pixelByte(x0 + 1, y0, channel);
            const double v01 = pixelByte(x0, y0 + 1, channel);
            const double v11 = pixelByte(x0 + 1, y0 + 1, channel);
            const double top = v00 + (v10 - v00) * fx;
            const double bottom = v01 + (v11 - v01) * fx;
            const double value = top + (bottom - top) * fy;
            if (m == 1)
                result = top == bottom ? clampByte(top) : clampByte(std::trunc(value + 0.5));
            else
                result = clampByte(std::round(value));
        } else {
            const int x0 = floorIndex(px);
            const int y0 = floorIndex(py);
            // Catmull-Rom weights for the four neighbours, always summing to 1. At t = 0 only the
            // second counts; at t = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625. The negative
            // ones can push the result outside 0..255, hence the clamp.
            auto weights = [](double t, double w[4]) {
                const double t2 = t * t;
                const double t3 = t2 * t;
                w[0] = (2.0 * t2 - t3 - t) * 0.5;
                w[1] = (3.0 * t3 - 5.0 * t2 + 2.0) * 0.5;
                w[2] = (4.0 * t2 - 3.0 * t3 + t) * 0.5;
                w[3] = (t3 - t2) * 0.5;
            };
            double wx[4];
            double wy[4];
            weights(px - x0, wx);
            weights(py - y0, wy);
            double value = 0.0;
            for (int j = 0; j < 4; ++j) {
                double row = 0.0;
                for (int i = 0; i < 4; ++i)
                    row += wx[i] * pixelByte(x0 - 1 + i, y0 - 1 + j, channel);
                value += wy[j] * row;
            }
            result = clampByte(std::round(value));
        }
        if (ch == 0)
            grayOut = result;
        else
            alphaOut = result;
    }
}

void ImageLineSampler::sampleLine(ScanlineHandler *handler, int k)
{
    const double y = minY + k * step;
    static constexpr int kEdges[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    bool found = false;
    double leftX = 0.0, leftPx = 0.0, leftPy = 0.0;
    double rightX = 0.0, rightPx = 0.0, rightPy = 0.0;
    // Keeps the outermost crossings together with their pixel positions. The outline is a
    // parallelogram, so everything between them is inside, and a corner reported by two edges does
    // no harm.
    auto hit = [&](double x, double px, double py) {
        if (!found || x < leftX) {
            leftX = x;
            leftPx = px;
            leftPy = py;
        }
        if (!found || x > rightX) {
            rightX = x;
            rightPx = px;
            rightPy = py;
        }
        found = true;
    };
    for (const auto &e : kEdges) {
        const double ax = corners[2 * e[0]], ay = corners[2 * e[0] + 1];
        const double bx = corners[2 * e[1]], by = corners[2 * e[1] + 1];
        if (y < std::min(ay, by) || y > std::max(ay, by))
            continue;
        const double apx = pixelCorners[2 * e[0]], apy = pixelCorners[2 * e[0] + 1];
        const double bpx = pixelCorners[2 * e[1]], bpy = pixelCorners[2 * e[1] + 1];
        if (ay == by) {
            // An edge along the line: both of its ends are hits.
            hit(ax, apx, apy);
            hit(bx, bpx, bpy);
            continue;
        }
        // The same fraction applies in world and pixel space because the mapping between them is
        // affine: y = 4 on an edge from 0 to 10 gives t = 0.4 in both.
        const double t = (y - ay) / (by - ay);
        hit(ax + t * (bx - ax), apx + t * (bpx - apx), apy + t * (bpy - apy));
    }
    if (!found)
        return;
    const double startSteps = (leftX - minX) / step;
    // Columns are counted from minX, so all lines share one grid. A left edge 2.3 steps in starts
    // at column 2, and px and py are moved back by 0.3 of an increment to match.
    const int first = int(std::round(startSteps));
    double incX = 0.0;
    double incY = 0.0;
    const double spanSteps = (rightX - leftX) / step;
    if (spanSteps > 0.0) {
        incX = (rightPx - leftPx) / spanSteps;
        incY = (rightPy - leftPy) / spanSteps;
    }
    double px = leftPx + (first - startSteps) * incX;
    double py = leftPy + (first - startSteps) * incY;
    double sx = leftX;
    int i = first;
    // Without an alpha buffer sample() writes grey only; this merely gives the reference something
    // to bind to.
    uint8_t alphaDummy = 255;
    // The column limit protects the line buffers. If the line only touches a corner, leftX equals
    // rightX, nothing is sampled and the handler gets an empty range.
    while (sx < rightX && i < columns) {
        if (i >= 0) {
            uint8_t &a = alphaLine ? alphaLine[i] : alphaDummy;
            sample(px, py, mode, grayLine[i], a);
        }
        sx += step;
        px += incX;
        py += incY;
        ++i;
    }
    const int end = i;
    auto back = [&](double x, double yy) {
        return QPointF(backTransform[0] * x + backTransform[2] * yy + backTransform[4],
                       backTransform[1] * x + backTransform[3] * yy + backTransform[5]);
    };
    // Line numbers count down as y grows, so the first line sampled is lines - 1. The finish lies
    // a whole number of steps from the start, possibly past the right edge, so dividing by the
    // sample count gives exactly one step per sample.
    handler->handleLine(lines - 1 - k, grayLine.get(), alphaLine.get(), first, end, back(leftX, y),
                        back(leftX + (end - first) * step, y));
}
