// The warp map: the bilinear map of the moved corners applied to path
// vertices and handles, and images resampled row by row.

#include "geometry/deform/warppathset.h"

#include "app/core/debuglog.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

// Warps shapes by carrying their world positions from the area rectangle to a quadrilateral given
// by four corners. rebuild passes the sources to addShape, whose walk sends paths through map
// point by point and bitmaps to warpImage. Images go the opposite way: warpImage maps the image's
// corners forward, then four workers invert the bilinear map for samples of each destination pixel
// and fetch the source colour found there. The area must have a usable size before map runs,
// because map divides by its width and height.
Point2 WarpPathSet::map(const Point2 &p) const
{
    // u and v are 0..1 inside the area and extrapolate outside it. Corners 0 and 1 are the u = 0
    // side at v = 0 and v = 1; corners 2 and 3 are the same for u = 1.
    const float u = (p.x - area.x) / area.width;
    const float v = (p.y - area.y) / area.height;
    const Point2 &a = corners[0];
    const Point2 &b = corners[1];
    const Point2 &c = corners[2];
    const Point2 &d = corners[3];
    const Point2 left = a + (b - a) * v;
    const Point2 right = c + (d - c) * v;
    return left + (right - left) * u;
}

void WarpPathSet::rebuild(bool images)
{
    warpImages = images;
    results.clear();
    if (!resample::usableArea(area)) {
        qDebug() << "WarpPathSet: area without size, nothing warped" << area.width << area.height;
        return;
    }
    // Null sources and shapes that map to nothing add no entry, so positions in results need not
    // match those in sources.
    for (Shape *s : std::as_const(sources))
        if (Shape *w = s ? addShape(s) : nullptr)
            results.append(w);
}

Shape *WarpPathSet::addShape(Shape *shape)
{
    return resample::mapShape(
        shape, area, warpImages, [this](BitmapShape *image) { return warpImage(image); },
        [this](Shape *source, PathShape *path, const Matrix2 &world) -> Shape * {
            auto *out = new PathShape;
            out->layer = source->layer;
            out->aux = source->aux;
            out->prims = PrimList(path->prims.data());
            QList<Vert> verts = path->verts.data();
            for (Vert &v : verts) {
                // The world transform comes first because the area is in world coordinates; the
                // new path therefore gets no transform of its own. Handles are mapped as plain
                // points, so a curve follows the bend only approximately.
                const Point2 p = map(world.map(Point2(v.x, v.y)));
                const Point2 h0 = map(world.map(Point2(v.c0x, v.c0y)));
                const Point2 h1 = map(world.map(Point2(v.c1x, v.c1y)));
                v.x = p.x;
                v.y = p.y;
                v.c0x = h0.x;
                v.c0y = h0.y;
                v.c1x = h1.x;
                v.c1y = h1.y;
            }
            out->verts = verts;
            if (!resample::pathIsFinite(*out)) {
                qDebug() << "WarpPathSet: shape left out, its points do not map to finite positions";
                delete out;
                return nullptr;
            }
            out->invalidate();
            return out;
        });
}

BitmapShape *WarpPathSet::warpImage(BitmapShape *image)
{
    Point2 v[4];
    if (!resample::worldImageCorners(image, v) || !resample::usableArea(area))
        return nullptr;
    const QImage source = resample::sourcePixels(image);
    if (source.isNull())
        return nullptr;

    // Pixel (0, 0) sits at V1, rows run toward V0, columns toward V2.
    Point2 q[4] = {map(v[1]), map(v[0]), map(v[3]), map(v[2])};
    // Area and scale must be taken while q is still in mm, since placeDestination moves q into
    // destination pixels.
    const float doubleArea = resample::quadArea(q);
    const float scale = resample::pixelScale(source, doubleArea);
    if (debugLogFlag.load())
        qDebug() << "Src area:" << source.width() * source.height() << "Dest area:" << doubleArea
                 << "scale:" << scale;

    Rect2 box;
    const char *leftOut = "WarpPathSet: image left out, the corners leave it no usable size";
    QImage dest = resample::placeDestination(source, scale, q, box, leftOut);
    if (dest.isNull())
        return nullptr;

    QElapsedTimer timer;
    timer.start();
    std::array<WarpMap_Worker, 4> workers;
    // The workers hold raw pointers to dest and source, both locals here; runWorkers waits for all
    // four threads, so neither goes away while in use.
    const resample::PixelTarget target(dest);
    for (int i = 0; i < 4; ++i) {
        WarpMap_Worker &w = workers[size_t(i)];
        w.source = &source;
        w.destination = target;
        std::copy(q, q + 4, w.corners.begin());
        // Worker 1 takes rows 1, 5, 9 and so on, so no two workers write the same row.
        w.firstRow = i;
        w.rowStride = 4;
    }
    resample::runWorkers(workers);
    if (debugLogFlag.load())
        qDebug() << "uSec:" << timer.nsecsElapsed() / 1000;

    return resample::makeResultBitmap(*image, dest, Point2(box.width, box.height),
                                      Point2(box.x + box.width * 0.5f, box.y + box.height * 0.5f));
}

void WarpMap_Worker::run()
{
    if (!source || !destination.bits)
        return;
    const int sw = source->width();
    const int sh = source->height();
    // P = q0 + t·e + s·f + s·t·g, s along the source rows' direction.
    const double q0x = corners[0].x, q0y = corners[0].y;
    const double ex = corners[1].x - q0x, ey = corners[1].y - q0y;
    const double fx = corners[3].x - q0x, fy = corners[3].y - q0y;
    const double gx = q0x - corners[1].x + corners[2].x - corners[3].x;
    const double gy = q0y - corners[1].y + corners[2].y - corners[3].y;
    // With h = P - q0, taking the cross product with e + s·g removes t and leaves a·s² + b·s + c =
    // 0, where a = g×f, b = e×f + h×g and c = h×e. Only b and c depend on the sample.
    const double a = gx * fy - gy * fx;
    const double be = ex * fy - ey * fx;
    static constexpr double kOffsets[2] = {0.33, 0.66};

    for (int y = firstRow; y < destination.height; y += rowStride) {
        for (int x = 0; x < destination.width; ++x) {
            resample::SampleSum sum;
            for (double oy : kOffsets)
                for (double ox : kOffsets) {
                    const double hx = x + ox - q0x;
                    const double hy = y + oy - q0y;
                    const double b = be + (hx * gy - hy * gx);
                    const double c = hx * ey - hy * ex;
                    const double disc = b * b - 4.0 * a * c;
                    // Samples with no clear real root are dropped, as are those practically on the
                    // s = 0 edge line, where c vanishes. A non-zero c also rules out 0/0 below.
                    if (disc < 0.0001 || std::fabs(c) < 0.0001)
                        continue;
                    const double root = std::sqrt(disc);
                    // This form of the roots never divides by a, which is 0 for a parallelogram.
                    // If b is then negative, the first denominator is 0, the infinite result fails
                    // the range test and the other root gives -c/b.
                    double s = 2.0 * c / (-b - root);
                    if (!(s >= 0.0 && s <= 1.0))
                        s = 2.0 * c / (root - b);
                    // The second parameter from the better-conditioned axis.
                    const double dx = ex + gx * s;
                    const double dy = ey + gy * s;
                    double t;
                    if (std::fabs(dx) >= std::fabs(dy))
                        t = (hx - fx * s) / (dx == 0.0 ? 0.001 : dx);
                    else
                        t = (hy - fy * s) / dy;
                    // Written so that NaN fails too, and done before the casts, since converting
                    // an out-of-range double to int is undefined.
                    if (!(s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0))
                        continue;
                    // For a 10 × 20 pixel upright rectangle and a 100 × 40 source, the sample
                    // (2.33, 5.33) has t = 0.233 and s = 0.2665, hence column 23, row 10. A
                    // parameter of exactly 1 gives an index one past the end, which the next test
                    // drops.
                    const int col = int(t * sw);
                    const int row = int(s * sh);
                    if (col < 0 || col >= sw || row < 0 || row >= sh)
                        continue;
                    sum.add(reinterpret_cast<const QRgb *>(source->constScanLine(row))[col]);
                }
            // The average covers only samples that hit the image, so border pixels are not faded;
            // the test also prevents a division by zero.
            if (sum.count > 0)
                destination.store(x, y, sum.average());
        }
    }
}
