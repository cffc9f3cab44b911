// Overlapping lines: one grid and one index scheme under the removal that
// job building runs and the search behind Delete Overlapping Lines.

#include "geometry/overlap/overlapremover.h"

#include "app/core/debuglog.h"
#include "app/core/progress.h"
#include "geometry/overlap/removepathprimitives.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/spatialgrid.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

bool isFiniteRect(const Rect2 &r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.right())
           && std::isfinite(r.top());
}

double distanceSquared(const Point2 &p, const Point2 &q)
{
    const double dx = double(p.x) - q.x;
    const double dy = double(p.y) - q.y;
    return dx * dx + dy * dy;
}

// Where p lies against the infinite line through b0 and b1: its distance d
// and the parameter t of its projection (0 at b0, 1 at b1). False for a
// zero-length b, which has no line.
bool projectOnLine(const Point2 &p, const Point2 &b0, const Point2 &b1, double &d, double &t)
{
    const double ux = double(b1.x) - b0.x;
    const double uy = double(b1.y) - b0.y;
    const double len2 = ux * ux + uy * uy;
    if (!(len2 > 0.0))
        return false;
    const double px = double(p.x) - b0.x;
    const double py = double(p.y) - b0.y;
    t = (px * ux + py * uy) / len2;
    d = std::abs(px * uy - py * ux) / std::sqrt(len2);
    return true;
}

bool validPrim(const PathShape *path, const Prim &p)
{
    const qsizetype n = path->verts.size();
    return p.start >= 0 && p.start < n && p.end >= 0 && p.end < n;
}

// The working data of one call: the grid over the shapes, the shape-to-index
// map and the tolerance.
class OverlapScan
{
public:
    OverlapScan(const QList<Shape *> &shapes, float tolerance)
    {
        // A tolerance that is not a distance finds nothing.
        if (!(tolerance >= 0.0f) || !std::isfinite(tolerance)) {
            if (debugLogFlag.load())
                qDebug().noquote() << QStringLiteral("Overlap tolerance ignored: ") << tolerance;
            tolerance = 0.0f;
        }
        tol = tolerance;
        tol2 = double(tolerance) * tolerance;
        // A shape listed twice keeps its last index.
        for (qsizetype k = 0; k < shapes.size(); ++k)
            indexOf.insert(shapes.at(k), int(k));
        // Bounds that are not finite would give no cell index.
        QList<Shape *> filed;
        for (Shape *s : shapes) {
            if (s && s->toPath() && isFiniteRect(s->bounds()))
                filed.append(s);
        }
        grid.buildQuiet(filed, Bounds);
    }

    // The shapes near shape's grown bounds, each with a path, in index order.
    QList<Shape *> candidates(Shape *shape) const
    {
        QList<Shape *> out;
        Rect2 box = shape->bounds();
        if (!isFiniteRect(box) || grid.columns == 0)
            return out;
        box.grow(tol);
        // Kept within the grid, so the cell arithmetic stays in range.
        const float x0 = grid.originX - grid.cellWidth;
        const float y0 = grid.originY - grid.cellHeight;
        const float x1 = grid.originX + grid.cellWidth * float(grid.columns + 1);
        const float y1 = grid.originY + grid.cellHeight * float(grid.rows + 1);
        const float l = std::clamp(box.x, x0, x1), r = std::clamp(box.right(), x0, x1);
        const float b = std::clamp(box.y, y0, y1), t = std::clamp(box.top(), y0, y1);
        QSet<Shape *> near;
        grid.queryIntersecting(Rect2(l, b, r - l, t - b), near);
        for (Shape *c : std::as_const(near)) {
            if (c != shape && c->toPath())
                out.append(c);
        }
        std::sort(out.begin(), out.end(),
                  [this](Shape *p, Shape *q) { return indexOf.value(p) < indexOf.value(q); });
        return out;
    }

    bool near(const Point2 &p, const Point2 &q) const { return distanceSquared(p, q) < tol2; }

    SpatialGrid grid;
    QHash<Shape *, int> indexOf;
    float tol = 0.0f;
    double tol2 = 0.0;
};

void reportProgress(Progress *progress, int i, int n, int from, int to)
{
    if (!progress || n <= 0)
        return;
    // Wide enough that a long list over a wide range cannot overflow.
    const qint64 step = qint64(i) * (qint64(to) - from) / n;
    progress->setValue(int(from + step));
}

// Shared pooled lists are edited as private copies.
void makeListsPrivate(PathShape *path)
{
    if (path->verts.pool)
        path->verts = VertList(QList<Vert>(path->verts));
    if (path->prims.pool)
        path->prims = PrimList(QList<Prim>(path->prims));
}

// Cuts the overlapped stretch off primitive m of the candidate: a copy of
// the replaced end vertex moved to parameter t becomes its new start or end.
void shortenPrimitive(Shape *candidate, PathShape *path, int m, bool newStart, double t)
{
    if (candidate->type() != ShapeType::Path)
        return; // a generated outline would be rebuilt over the edit
    makeListsPrivate(path);
    Prim &b = path->prims[m];
    const Point2 b0 = path->vertexPoint(b.start);
    const Point2 b1 = path->vertexPoint(b.end);
    Vert moved = path->verts.at(newStart ? b.start : b.end);
    moved.x = float(b0.x + (double(b1.x) - b0.x) * t);
    moved.y = float(b0.y + (double(b1.y) - b0.y) * t);
    path->verts.append(moved);
    (newStart ? b.start : b.end) = int(path->verts.size()) - 1;
    path->flags.setCache(ShapeFlags::StaleMask);
}

void flush(Shape *candidate, QList<int32_t> &pending)
{
    if (pending.isEmpty())
        return;
    removePathPrimitives(OverlapRecord{candidate, pending});
    pending.clear();
}

// Removes from the later shapes (and, where it lies inside one of their
// segments, from shape i) what shape i's primitives already cut.
void removeFromLaterShapes(const OverlapScan &scan, Shape *shape, PathShape *path,
                           const QList<Shape *> &later)
{
    for (int j = 0; j < int(path->prims.size()); ++j) {
        bool restart = false;
        for (Shape *c : later) {
            PathShape *cp = c->toPath();
            if (!cp || cp == path)
                continue;
            const Prim a = path->prims.at(j);
            if (!validPrim(path, a))
                break;
            const Point2 a0 = path->vertexPoint(a.start);
            const Point2 a1 = path->vertexPoint(a.end);
            QList<int32_t> pending;
            for (int m = 0; m < int(cp->prims.size()); ++m) {
                const Prim b = cp->prims.at(m);
                if (!validPrim(cp, b))
                    continue;
                const Point2 b0 = cp->vertexPoint(b.start);
                const Point2 b1 = cp->vertexPoint(b.end);
                if ((scan.near(a0, b0) && scan.near(a1, b1))
                    || (scan.near(a0, b1) && scan.near(a1, b0))) {
                    pending.append(m);
                    break;
                }
                double d0 = 0, t0 = 0, d1 = 0, t1 = 0;
                if (!projectOnLine(a0, b0, b1, d0, t0) || !projectOnLine(a1, b0, b1, d1, t1))
                    continue;
                if (!(d0 < scan.tol && d1 < scan.tol))
                    continue;
                if ((t0 <= 0 && t1 >= 1) || (t0 >= 1 && t1 <= 0)) {
                    pending.append(m);
                    continue;
                }
                if (t0 >= 0 && t0 <= 1 && t1 >= 0 && t1 <= 1) {
                    flush(c, pending);
                    const qsizetype before = path->prims.size();
                    removePathPrimitives(OverlapRecord{shape, {j}});
                    if (path->prims.size() < before) {
                        restart = true;
                        break;
                    }
                    continue;
                }
                if (!pending.isEmpty())
                    break; // the flush below renumbers c's primitives
                if (t0 < 0 && t1 >= 0 && t1 <= 1)
                    shortenPrimitive(c, cp, m, true, t1);
                else if (t0 >= 0 && t0 <= 1 && t1 > 1)
                    shortenPrimitive(c, cp, m, false, t0);
                else if (t1 < 0 && t0 >= 0 && t0 <= 1)
                    shortenPrimitive(c, cp, m, true, t0);
                else if (t1 >= 0 && t1 <= 1 && t0 > 1)
                    shortenPrimitive(c, cp, m, false, t1);
            }
            flush(c, pending);
            if (restart)
                break;
        }
        if (restart)
            j = -1; // the scan of this shape starts again at its first primitive
    }
}

// A shape's vertices and both control points of each, in world coordinates.
struct WorldVerts
{
    QList<Point2> point, c0, c1;
};

WorldVerts worldVerts(Shape *shape, const PathShape *path)
{
    const Matrix2 w = shape->globalTransform();
    WorldVerts out;
    out.point.reserve(path->verts.size());
    out.c0.reserve(path->verts.size());
    out.c1.reserve(path->verts.size());
    for (const Vert &v : path->verts) {
        out.point.append(w.map(Point2(v.x, v.y)));
        out.c0.append(w.map(Point2(v.c0x, v.c0y)));
        out.c1.append(w.map(Point2(v.c1x, v.c1y)));
    }
    return out;
}

// The end points of a and b match (reversed: a's start on b's end); true when
// the types and, for two cubics, the control points agree as well.
bool sameSegment(const OverlapScan &scan, const Prim &a, const WorldVerts &wa, const Prim &b,
                 const WorldVerts &wb, bool reversed)
{
    if (a.type != b.type)
        return false;
    if (!a.isCubic())
        return true;
    const Point2 &bc0 = reversed ? wb.c1.at(b.end) : wb.c0.at(b.start);
    const Point2 &bc1 = reversed ? wb.c0.at(b.start) : wb.c1.at(b.end);
    return scan.near(wa.c0.at(a.start), bc0) && scan.near(wa.c1.at(a.end), bc1);
}

} // namespace

void removeOverlappingLines(OverlapRemover &remover, float tolerance, Progress *progress,
                            int progressFrom, int progressTo)
{
    remover.found.clear();
    const OverlapScan scan(remover.shapes, tolerance);
    const int n = int(remover.shapes.size());
    for (int i = 0; i < n; ++i) {
        Shape *shape = remover.shapes.at(i);
        PathShape *path = shape ? shape->toPath() : nullptr;
        if (!path)
            continue;
        QList<Shape *> later = scan.candidates(shape);
        later.removeIf([&](Shape *c) { return scan.indexOf.value(c) <= i; });
        removeFromLaterShapes(scan, shape, path, later);
        reportProgress(progress, i, n, progressFrom, progressTo);
    }
}

void findOverlappingLines(OverlapRemover &remover, float tolerance, Progress *progress,
                          int progressFrom, int progressTo)
{
    remover.found.clear();
    const OverlapScan scan(remover.shapes, tolerance);
    QHash<Shape *, WorldVerts> world;
    auto worldOf = [&](Shape *s, const PathShape *p) -> const WorldVerts & {
        auto it = world.find(s);
        if (it == world.end())
            it = world.insert(s, worldVerts(s, p));
        return *it;
    };

    const int n = int(remover.shapes.size());
    for (int i = 0; i < n; ++i) {
        Shape *shape = remover.shapes.at(i);
        PathShape *path = shape ? shape->toPath() : nullptr;
        if (!path)
            continue;
        const QList<Shape *> others = scan.candidates(shape);
        const WorldVerts &wa = worldOf(shape, path);
        OverlapRecord record{shape, {}};
        for (int j = 0; j < int(path->prims.size()); ++j) {
            const Prim a = path->prims.at(j);
            if (!validPrim(path, a))
                continue;
            const Point2 &a0 = wa.point.at(a.start);
            const Point2 &a1 = wa.point.at(a.end);
            bool recorded = false;
            for (Shape *c : others) {
                const PathShape *cp = c->toPath();
                const WorldVerts &wb = worldOf(c, cp);
                const bool later = scan.indexOf.value(c) > i;
                for (int m = 0; m < int(cp->prims.size()) && !recorded; ++m) {
                    const Prim b = cp->prims.at(m);
                    if (!validPrim(cp, b))
                        continue;
                    const Point2 &b0 = wb.point.at(b.start);
                    const Point2 &b1 = wb.point.at(b.end);
                    // A shared edge goes to the earlier shape alone: met from
                    // the later side it is not looked at again.
                    const bool forward = scan.near(a0, b0) && scan.near(a1, b1);
                    if (forward || (scan.near(a0, b1) && scan.near(a1, b0))) {
                        recorded = later && sameSegment(scan, a, wa, b, wb, !forward);
                        continue;
                    }
                    // A line on a curve's chord does not lie on the curve.
                    if (a.isCubic() || b.isCubic())
                        continue;
                    double d0 = 0, t0 = 0, d1 = 0, t1 = 0;
                    if (!projectOnLine(a0, b0, b1, d0, t0) || !projectOnLine(a1, b0, b1, d1, t1))
                        continue;
                    recorded = d0 < scan.tol && t0 >= 0 && t0 <= 1 && d1 < scan.tol && t1 >= 0
                               && t1 <= 1;
                }
                if (recorded)
                    break;
            }
            if (recorded)
                record.primitives.append(j);
        }
        if (!record.primitives.isEmpty())
            remover.found.append(record);
        reportProgress(progress, i, n, progressFrom, progressTo);
    }
}
