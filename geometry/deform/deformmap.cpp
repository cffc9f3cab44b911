// The deform map: evaluation of the patch, paths re-expressed as short
// cubics and moved through it, and images resampled cell by cell.

#include "geometry/deform/deformmap.h"

#include "app/core/bezier.h"
#include "app/core/debuglog.h"
#include "app/core/linemath.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

qint64 DeformMap::buildTimeNs = 0;
qint64 DeformMap::deformTimeNs = 0;

namespace {

constexpr int kCells = DeformMap_Worker::GridSize - 1;
// A start vertex this near (squared) to the previous end is shared.
constexpr float kReuseSq = 0.001f;
constexpr float kCloseDistance = 0.0001f;
constexpr float kHandleProbe = 0.125f;
constexpr float kLengthFlatness = 0.01f;
// Halving the length-estimate step further than this only happens for
// degenerate curves; it keeps their walk short.
constexpr int kMaxStepHalvings = 16;

float bernstein(int i, float t)
{
    const float s = 1.0f - t;
    switch (i) {
    case 0: return s * s * s;
    case 1: return 3.0f * t * s * s;
    case 2: return 3.0f * t * t * s;
    default: return t * t * t;
    }
}

// Distance of p from the chord a-b; from a itself when the chord has no length.
float chordDistance(const Point2 &p, const Point2 &a, const Point2 &b)
{
    if ((b - a).length() == 0.0f)
        return (p - a).length();
    return distanceToLine(p, a, b);
}

// Halves the step until the middle of the curve's first two steps lies within kLengthFlatness of
// their chord, then walks the whole curve with that step. A straight curve passes at once and is
// measured in three chords. Flatness is tested only near the start, so the result is an estimate.
double estimateLength(const Point2 c[4])
{
    float step = 1.0f / 3.0f;
    for (int i = 0; i < kMaxStepHalvings; ++i) {
        const Point2 mid = bezierPoint(c[0], c[1], c[2], c[3], step);
        const Point2 far = bezierPoint(c[0], c[1], c[2], c[3], 2.0f * step);
        if (!(chordDistance(mid, c[0], far) >= kLengthFlatness))
            break;
        step *= 0.5f;
    }
    double sum = 0.0;
    Point2 previous = c[0];
    for (float t = 0.0f; t < 1.0f;) {
        t = std::min(1.0f, t + step);
        const Point2 p = bezierPoint(c[0], c[1], c[2], c[3], t);
        sum += double((p - previous).length());
        previous = p;
    }
    return sum;
}

Vert vertAt(const Point2 &p)
{
    return Vert(p.x, p.y);
}

// Appends a cubic from the path's last vertex to b.
void appendCubic(PathShape &path, const Point2 &h1, const Point2 &h2, const Point2 &b)
{
    QList<Vert> &verts = path.verts;
    // The path must hold a vertex already. Handles live in the vertices: c0 leaves towards the
    // next point, c1 arrives from the previous one, so a cubic writes into both its ends.
    const int from = int(verts.size()) - 1;
    verts[from].c0x = h1.x;
    verts[from].c0y = h1.y;
    Vert end = vertAt(b);
    end.c1x = h2.x;
    end.c1y = h2.y;
    verts.append(end);
    path.prims.append(Prim(Prim::Cubic, from, from + 1));
}

void appendLine(PathShape &path, const Point2 &b)
{
    const int from = int(path.verts.size()) - 1;
    path.verts.append(vertAt(b));
    path.prims.append(Prim(Prim::Line, from, from + 1));
}

// Straight pieces expressed as cubics, handles on the piece at a third and
// two thirds, so the patch can bend them.
void appendLinePieces(PathShape &path, const Point2 &a, const Point2 &b, int pieces)
{
    for (int k = 0; k < pieces; ++k) {
        const Point2 p = Point2::lerp(a, b, float(k) / float(pieces));
        const Point2 q = k + 1 == pieces ? b : Point2::lerp(a, b, float(k + 1) / float(pieces));
        appendCubic(path, Point2::lerp(p, q, 0.33f), Point2::lerp(p, q, 0.66f), q);
    }
}

int pieceCount(double length, float tolerance)
{
    // A length of 25 at tolerance 10 gives 3 pieces. A zero, NaN or infinite quotient gives 1, and
    // the cap keeps the cast to int in range.
    const double n = std::ceil(length / double(tolerance));
    if (!std::isfinite(n) || n < 1.0)
        return 1;
    return int(std::min(n, 1.0e6));
}

} // namespace

Point2 DeformMap::evaluate(float u, float v) const
{
    // points holds 4 by 4 controls, i along u in steps of 4 and j along v, so i = 2, j = 1 is
    // points[9]. Blending over i leaves four controls, which form one cubic in v.
    Point2 column[4];
    for (int j = 0; j < 4; ++j) {
        Point2 p;
        for (int i = 0; i < 4; ++i)
            p += points[size_t(4 * i + j)] * bernstein(i, u);
        column[j] = p;
    }
    return bezierPoint(column[0], column[1], column[2], column[3], v);
}

Point2 DeformMap::evaluateWorld(const Point2 &p) const
{
    // Maps the area to 0..1 in both directions, so width and height must not be 0; build and
    // deformImage check that first. Points outside the area give values beyond 0..1 and are
    // extrapolated.
    return evaluate((p.x - area.x) / area.width, (p.y - area.y) / area.height);
}

void DeformMap::build(bool images)
{
    deformImages = images;
    buildTimeNs = 0;
    deformTimeNs = 0;
    results.clear();
    if (!resample::usableArea(area)) {
        qDebug() << "DeformMap: area without size, nothing deformed" << area.width << area.height;
        return;
    }
    // Null sources and shapes that yield nothing add no entry, so results need not match sources
    // index by index.
    for (Shape *s : std::as_const(sources))
        if (Shape *d = s ? deformShape(s) : nullptr)
            results.append(d);
    if (debugLogFlag.load())
        qDebug() << "build:" << buildTimeNs / 1000 << "deform:" << deformTimeNs / 1000;
}

Shape *DeformMap::deformShape(Shape *shape)
{
    return resample::mapShape(
        shape, area, deformImages, [this](BitmapShape *image) { return deformImage(image); },
        [this](Shape *source, PathShape *path, const Matrix2 &world) -> Shape * {
            // Only vertices and handles go through the patch, so the piece length decides how
            // closely a path follows it. An area of 60 by 40 gives a tolerance of 10.
            const float tolerance = std::max(0.5f, (area.width + area.height) / 10.0f);
            PathShape *d = subdivide(path, tolerance, world);
            d->layer = source->layer;
            d->aux = source->aux;
            QElapsedTimer timer;
            timer.start();
            moveVertices(d);
            deformTimeNs += timer.nsecsElapsed();
            if (!resample::pathIsFinite(*d)) {
                qDebug() << "DeformMap: shape left out, its points do not map to finite positions";
                delete d;
                return nullptr;
            }
            d->invalidate();
            return d;
        });
}

PathShape *DeformMap::deformPath(PathShape *path, float tolerance)
{
    if (!path)
        return nullptr;
    // Only splits the path and takes it to world coordinates, as a new path; the patch is not
    // applied here.
    return subdivide(path, tolerance, path->globalTransform());
}

PathShape *DeformMap::subdivide(PathShape *path, float tol, const Matrix2 &world)
{
    QElapsedTimer timer;
    timer.start();
    auto *out = new PathShape;
    const QList<Vert> &verts = path->verts;
    for (const Prim &prim : path->prims.data()) {
        const Vert &sv = verts.at(prim.start);
        const Vert &ev = verts.at(prim.end);
        const Point2 s = world.map(Point2(sv.x, sv.y));
        const Point2 e = world.map(Point2(ev.x, ev.y));
        if (out->verts.isEmpty()) {
            out->verts.append(vertAt(s));
        } else {
            const Vert &last = out->verts.last();
            const Point2 gap = s - Point2(last.x, last.y);
            // The append helpers continue from the last vertex, so adding one here starts a
            // separate run. Within about 0.03 the earlier end is kept and s is dropped, which
            // joins the two primitives.
            if (gap.x * gap.x + gap.y * gap.y > kReuseSq)
                out->verts.append(vertAt(s));
        }

        if (prim.isCubic()) {
            const Point2 curve[4] = {s, world.map(Point2(sv.c0x, sv.c0y)),
                                     world.map(Point2(ev.c1x, ev.c1y)), e};
            const double length = estimateLength(curve);
            if (!(length > double(tol))) {
                appendCubic(*out, curve[1], curve[2], curve[3]);
                continue;
            }
            const int n = pieceCount(length, tol);
            Point2 rest[4] = {curve[0], curve[1], curve[2], curve[3]};
            float previous = 0.0f;
            for (int i = 1; i < n; ++i) {
                const float at = float(i) / float(n);
                Point2 split[7];
                // rest is the curve from previous to 1, so the split position is rescaled to it:
                // with n = 4 the cuts fall at 1/4, 1/3 and 1/2 of the rest. split[0] to split[3]
                // is the piece cut off, split[3] to split[6] the new rest.
                bezierSplit(rest, (at - previous) / (1.0f - previous), split);
                appendCubic(*out, split[1], split[2], split[3]);
                std::copy(split + 3, split + 7, rest);
                previous = at;
            }
            appendCubic(*out, rest[1], rest[2], rest[3]);
            continue;
        }

        // At tolerance 10 a line of 25 becomes three cubics, one of 5 a single cubic, and one of 2
        // stays a line that the patch can move but not bend.
        const float length = (e - s).length();
        if (length > tol)
            appendLinePieces(*out, s, e, pieceCount(length, tol));
        else if (length >= tol * 0.25f)
            appendLinePieces(*out, s, e, 1);
        else
            appendLine(*out, e);
    }

    QList<Vert> &ov = out->verts;
    if (!out->prims.isEmpty() && ov.size() > 1) {
        const Vert first = ov.first();
        const Vert last = ov.last();
        if ((Point2(last.x, last.y) - Point2(first.x, first.y)).length() <= kCloseDistance) {
            // The last primitive now ends on vertex 0, which has to take over the arriving handle,
            // since the vertex that held it is removed.
            out->prims.last().end = 0;
            ov.first().c1x = last.c1x;
            ov.first().c1y = last.c1y;
            ov.removeLast();
        }
    }
    buildTimeNs += timer.nsecsElapsed();
    return out;
}

void DeformMap::moveVertices(PathShape *path) const
{
    // The handle keeps its direction turned by the patch's local rotation,
    // and takes the length of the mapped handle.
    auto mapHandle = [this](const Point2 &s, const Point2 &p, const Point2 &h) {
        const Point2 d = h - s;
        // A short probe along the handle shows how the patch turns directions at the vertex
        // itself; the handle's far end may lie where the patch already bends another way.
        const Point2 t = d.scaledToLength(kHandleProbe);
        const Point2 q = evaluateWorld(s + t);
        // rot is the old angle minus the new one, and the return turns by -rot. A handle pointing
        // along +x whose probe maps to +y gives rot = -90 degrees, and k = (1, 0) becomes (0, 1).
        const float rot = std::atan2(t.y, t.x) - std::atan2(q.y - p.y, q.x - p.x);
        const Point2 r = evaluateWorld(h);
        const Point2 k = d.scaledToLength((p - r).length());
        const float cs = std::cos(rot);
        const float sn = std::sin(rot);
        return Point2(p.x + k.x * cs + k.y * sn, p.y - k.x * sn + k.y * cs);
    };
    for (Vert &v : static_cast<QList<Vert> &>(path->verts)) {
        const Point2 s(v.x, v.y);
        const Point2 p = evaluateWorld(s);
        const Point2 h0 = mapHandle(s, p, Point2(v.c0x, v.c0y));
        const Point2 h1 = mapHandle(s, p, Point2(v.c1x, v.c1y));
        v.x = p.x;
        v.y = p.y;
        v.c0x = h0.x;
        v.c0y = h0.y;
        v.c1x = h1.x;
        v.c1y = h1.y;
    }
}

BitmapShape *DeformMap::deformImage(BitmapShape *image)
{
    Point2 v[4];
    if (!resample::worldImageCorners(image, v) || !resample::usableArea(area))
        return nullptr;
    const QImage source = resample::sourcePixels(image);
    if (source.isNull())
        return nullptr;

    constexpr int n = DeformMap_Worker::GridSize;
    QList<Point2> grid(n * n);
    for (int r = 0; r < n; ++r) {
        const float fr = float(r) / float(kCells);
        // Grid column 0 runs along v[1] to v[2] and the last column along v[0] to v[3]. The
        // workers take source rows from r and source columns from c, so this corner order fixes
        // the image's orientation. Storage is column by column, c * n + r.
        const Point2 left = Point2::lerp(v[1], v[2], fr);
        const Point2 right = Point2::lerp(v[0], v[3], fr);
        for (int c = 0; c < n; ++c)
            grid[c * n + r] = evaluateWorld(Point2::lerp(left, right, float(c) / float(kCells)));
    }

    double areaSum = 0.0;
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            const Point2 q[4] = {grid[c * n + r], grid[(c + 1) * n + r],
                                 grid[(c + 1) * n + r + 1], grid[c * n + r + 1]};
            areaSum += double(resample::quadArea(q));
        }
    const float scale = resample::pixelScale(source, float(areaSum));
    if (debugLogFlag.load())
        qDebug() << "Src area:" << source.width() * source.height() << "Dest area:" << areaSum
                 << "scale:" << scale;

    Rect2 box;
    const char *leftOut = "DeformMap: image left out, the patch leaves it no usable size";
    // grid goes in writable and box by reference. The workers read grid as pixel positions in
    // dest, so it is copied into them only after this call.
    QImage dest = resample::placeDestination(
        source, scale, std::span<Point2>(grid.data(), grid.size()), box, leftOut);
    if (dest.isNull())
        return nullptr;

    QElapsedTimer timer;
    timer.start();
    std::array<DeformMap_Worker, 4> workers;
    const resample::PixelTarget target(dest);
    for (int i = 0; i < 4; ++i) {
        // Worker i takes cell rows i, i + 4, i + 8 and so on, so each row is done once. source
        // points to a local image, so the workers must be finished before this function returns.
        DeformMap_Worker &w = workers[size_t(i)];
        w.source = &source;
        w.destination = target;
        w.grid = grid;
        w.firstRow = i;
        w.rowStride = 4;
    }
    resample::runWorkers(workers);
    if (debugLogFlag.load())
        qDebug() << "uSec:" << timer.nsecsElapsed() / 1000;

    return resample::makeResultBitmap(*image, dest, Point2(box.width, box.height),
                                      Point2(box.x + box.width * 0.5f, box.y + box.height * 0.5f));
}

namespace {

// Solves A + t·(B − A) + s·(C − A) + s·t·(A − B − C + D) = p for (s, t).
struct CellInverse
{
    // e is B - A, f is C - A and g the twist term, which is 0 for a parallelogram. k2 and k1e are
    // worked out once per cell, because solve runs for four samples of each pixel.
    double ex, ey, fx, fy, gx, gy;
    double k2;
    double k1e; // cross(e, f), the part of k1 that does not depend on p

    CellInverse(const Point2 &a, const Point2 &b, const Point2 &c, const Point2 &d)
        : ex(double(b.x) - a.x), ey(double(b.y) - a.y), fx(double(c.x) - a.x),
          fy(double(c.y) - a.y), gx(double(a.x) - b.x - c.x + d.x), gy(double(a.y) - b.y - c.y + d.y)
    {
        k2 = gx * fy - gy * fx;
        k1e = ex * fy - ey * fx;
    }

    // t from s by the better-conditioned coordinate; false when both vanish.
    bool tFrom(double hx, double hy, double s, double &t) const
    {
        const double dx = ex + gx * s;
        const double dy = ey + gy * s;
        if (std::fabs(dx) >= std::fabs(dy)) {
            if (dx == 0.0)
                return false;
            t = (hx - fx * s) / dx;
        } else {
            t = (hy - fy * s) / dy;
        }
        return true;
    }

    bool solve(double hx, double hy, double &s, double &t) const
    {
        // hx and hy are p - A. Eliminating t leaves k2*s*s + k1*s + k0 = 0. For A (0, 0), B (10,
        // 0), C (0, 10), D (10, 10) and p (5, 2.5), k2 is 0, k1 is 100 and k0 is -25, so s = 0.25
        // and t = 0.5.
        const double k1 = k1e + (hx * gy - hy * gx);
        const double k0 = hx * ey - hy * ex;
        // With opposite sides nearly parallel, dividing by 2 * k2 would magnify rounding, so the
        // equation is solved as linear.
        if (std::fabs(k2) < 0.001) {
            if (k1 == 0.0)
                return false;
            s = -k0 / k1;
            return tFrom(hx, hy, s, t);
        }
        const double disc = k1 * k1 - 4.0 * k0 * k2;
        if (disc < 0.0)
            return false;
        const double w = std::sqrt(disc);
        s = (-k1 - w) / (2.0 * k2);
        if (tFrom(hx, hy, s, t) && s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0)
            return true;
        // The first root counts only if it lies in the cell; this second one is returned without a
        // range check, which the caller has to make.
        s = (-k1 + w) / (2.0 * k2);
        return tFrom(hx, hy, s, t);
    }
};

} // namespace

void DeformMap_Worker::run()
{
    constexpr int n = GridSize;
    if (!source || !destination.bits || grid.size() != n * n)
        return;
    const int sw = source->width();
    const int sh = source->height();
    static constexpr double kOffsets[2] = {0.33, 0.66};
    for (int r = firstRow; r < kCells; r += rowStride) {
        for (int c = 0; c < kCells; ++c) {
            const Point2 a = grid[c * n + r];
            const Point2 b = grid[(c + 1) * n + r];
            const Point2 cc = grid[c * n + r + 1];
            const Point2 d = grid[(c + 1) * n + r + 1];
            const CellInverse inverse(a, b, cc, d);
            // The cell's pixel box, clipped to the destination, with x1 and y1 exclusive. Pixels
            // in the box but outside the cell fail the s and t test below.
            const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, cc.x, d.x}))));
            const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, cc.y, d.y}))));
            const int x1 = std::min(destination.width, int(std::ceil(std::max({a.x, b.x, cc.x, d.x}))));
            const int y1 = std::min(destination.height, int(std::ceil(std::max({a.y, b.y, cc.y, d.y}))));
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    resample::SampleSum sum;
                    for (double oy : kOffsets)
                        for (double ox : kOffsets) {
                            double s = 0.0;
                            double t = 0.0;
                            if (!inverse.solve(x + ox - a.x, y + oy - a.y, s, t))
                                continue;
                            // A value of 1 is the next cell's 0, so a sample on a shared edge is
                            // left to that cell. The test also rejects an out-of-range root from
                            // solve.
                            if (!(s >= 0.0 && s < 1.0 && t >= 0.0 && t < 1.0))
                                continue;
                            // Cell number plus the position within it, scaled to the source: with
                            // 10 cells and 200 pixels, c = 3 and t = 0.5 would read column 70.
                            const int col = int((c + t) / kCells * sw);
                            const int row = int((r + s) / kCells * sh);
                            if (col < 0 || col >= sw || row < 0 || row >= sh)
                                continue;
                            // constScanLine does not detach, so the workers can share one source;
                            // the cast needs 32-bit pixels.
                            sum.add(reinterpret_cast<const QRgb *>(source->constScanLine(row))[col]);
                        }
                    // A pixel without a hit is not written, so this cell leaves alone what a
                    // neighbour stored there.
                    if (sum.count > 0)
                        destination.store(x, y, sum.average());
                }
            }
        }
    }
}
