// Overlapping lines: one grid and one index scheme under the removal that
// job building runs and the search behind Delete Overlapping Lines.
//
// Both walk the shapes, their primitives and the candidates' primitives in
// the order of the pairwise scan, but a primitive is only compared with the
// candidate segments that the cells of segments put near it: the work grows
// with what lies close together, not with the product of the paths'
// lengths. The removal edits working copies of the paths (the edits a
// deletion makes on a path's lists cost the whole list each time) and
// writes each path back once, as the same edits one after another would
// have left it.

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
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// Primitives examined between two looks at the dialog.
constexpr int kPrimitivesPerTick = 1024;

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

bool finite(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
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

// Progress inside one long shape, between the values after the shapes
// before it and after it; false once the user cancelled.
class Ticker
{
public:
    Ticker(Progress *progress, int n, int from, int to) : m_progress(progress), m_n(n), m_from(from), m_to(to) {}
    bool tick(int shape, qint64 done, qint64 total)
    {
        if (!m_progress || ++m_count < kPrimitivesPerTick)
            return true;
        m_count = 0;
        if (m_n > 0 && total > 0) {
            const qint64 span = qint64(m_to) - m_from;
            const qint64 within = std::min(done, total);
            m_progress->setValue(int(m_from + (qint64(shape) * span + span * within / total) / m_n));
        }
        return !m_progress->wasCanceled();
    }
    bool cancelled() const { return m_progress && m_progress->wasCanceled(); }

private:
    Progress *m_progress;
    int m_n;
    int m_from;
    int m_to;
    int m_count = 0;
};

// Segments filed in a grid whose cells are about as long as the segments
// are: each under every cell it passes through, a query reading the cells
// of a segment grown by a margin. Only filled cells take memory (the
// filings sorted by cell), so long thin drawings cost no more than compact
// ones. Entries are numbers the caller gives; a query reports each once.
class SegmentCells
{
public:
    static constexpr double kMostCellsPerSide = double(1 << 20);
    // Filing reaches this far past a segment, so that rounding at a cell's
    // border never files it one cell short.
    static constexpr double kFilingMargin = 1e-4;

    struct Segment
    {
        Point2 a;
        Point2 b;
        int entry;
    };

    // margin: what queries will grow their segments by; cells smaller
    // than it would only be read in crowds.
    void build(const std::vector<Segment> &segments, int entries, double margin)
    {
        m_stamp.assign(size_t(std::max(entries, 0)), 0);
        bool any = false;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        double length = 0.0;
        size_t filed = 0;
        // Ends that are not finite are never near anything: not filed.
        for (const Segment &s : segments) {
            if (!finite(s.a) || !finite(s.b))
                continue;
            for (const Point2 &p : {s.a, s.b}) {
                if (!any) {
                    x0 = x1 = p.x;
                    y0 = y1 = p.y;
                    any = true;
                }
                x0 = std::min(x0, double(p.x));
                x1 = std::max(x1, double(p.x));
                y0 = std::min(y0, double(p.y));
                y1 = std::max(y1, double(p.y));
            }
            length += std::hypot(double(s.b.x) - s.a.x, double(s.b.y) - s.a.y);
            ++filed;
        }
        m_columns = m_rows = 0;
        m_keys.clear();
        m_entries.clear();
        if (!any || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0) || !std::isfinite(length))
            return;
        const double w = std::max(x1 - x0, 1e-6);
        const double h = std::max(y1 - y0, 1e-6);
        double side = length / double(filed);
        side = std::max({side, 2.0 * std::min(margin, std::max(w, h)), w / kMostCellsPerSide, h / kMostCellsPerSide, 1e-6});
        m_columns = int(std::clamp(std::ceil(w / side), 1.0, kMostCellsPerSide));
        m_rows = int(std::clamp(std::ceil(h / side), 1.0, kMostCellsPerSide));
        m_originX = x0;
        m_originY = y0;
        m_cellWidth = w / m_columns;
        m_cellHeight = h / m_rows;

        std::vector<std::pair<uint64_t, int>> filings;
        filings.reserve(2 * filed);
        for (const Segment &s : segments)
            forEachCell(s.a, s.b, kFilingMargin, [&](uint64_t cell) { filings.emplace_back(cell, s.entry); });
        std::sort(filings.begin(), filings.end());
        m_keys.reserve(filings.size());
        m_entries.reserve(filings.size());
        for (const auto &[cell, entry] : filings) {
            m_keys.push_back(cell);
            m_entries.push_back(entry);
        }
    }

    // Every filed entry near the segment from a to b (within margin of it,
    // and possibly some further off), each once.
    template <typename Take>
    void query(const Point2 &a, const Point2 &b, double margin, Take take)
    {
        if (m_columns == 0 || !finite(a) || !finite(b))
            return;
        if (++m_query == 0) {
            std::fill(m_stamp.begin(), m_stamp.end(), 0);
            m_query = 1;
        }
        forEachCell(a, b, margin, [&](uint64_t cell) {
            auto k = std::lower_bound(m_keys.cbegin(), m_keys.cend(), cell);
            for (; k != m_keys.cend() && *k == cell; ++k) {
                const int e = m_entries[size_t(k - m_keys.cbegin())];
                if (m_stamp[size_t(e)] == m_query)
                    continue;
                m_stamp[size_t(e)] = m_query;
                take(e);
            }
        });
    }

private:
    int columnOf(double x) const
    {
        const double q = std::floor((x - m_originX) / m_cellWidth);
        return int(std::clamp(q, 0.0, double(m_columns - 1)));
    }
    int rowOf(double y) const
    {
        const double q = std::floor((y - m_originY) / m_cellHeight);
        return int(std::clamp(q, 0.0, double(m_rows - 1)));
    }

    // The cells that the segment grown by margin (a square around each of
    // its points) touches, row by row.
    template <typename Fn>
    void forEachCell(const Point2 &a, const Point2 &b, double margin, Fn fn) const
    {
        if (!finite(a) || !finite(b) || !(margin >= 0.0))
            return;
        const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
        const double dy = by - ay;
        const int r0 = rowOf(std::min(ay, by) - margin);
        const int r1 = rowOf(std::max(ay, by) + margin);
        for (int r = r0; r <= r1; ++r) {
            // The part of the segment within the row's band, grown by margin.
            const double bandLow = m_originY + double(r) * m_cellHeight - margin;
            const double bandHigh = bandLow + m_cellHeight + 2.0 * margin;
            double xa = ax, xb = bx;
            if (std::abs(dy) > 0.0) {
                double t0 = (bandLow - ay) / dy;
                double t1 = (bandHigh - ay) / dy;
                if (t0 > t1)
                    std::swap(t0, t1);
                t0 = std::clamp(t0, 0.0, 1.0);
                t1 = std::clamp(t1, 0.0, 1.0);
                xa = ax + (bx - ax) * t0;
                xb = ax + (bx - ax) * t1;
            }
            const int c0 = columnOf(std::min(xa, xb) - margin);
            const int c1 = columnOf(std::max(xa, xb) + margin);
            for (int c = c0; c <= c1; ++c)
                fn(uint64_t(r) * uint64_t(m_columns) + uint64_t(c));
        }
    }

    double m_originX = 0.0;
    double m_originY = 0.0;
    double m_cellWidth = 1.0;
    double m_cellHeight = 1.0;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<uint64_t> m_keys; // the cell of each filing, ascending
    std::vector<int> m_entries;   // beside them
    std::vector<uint32_t> m_stamp;
    uint32_t m_query = 0;
};

// The margin a query reads around a segment: the tolerance and a little
// more, so that no rounding loses a segment the tests would take.
double queryMargin(float tolerance)
{
    return double(tolerance) * (1.0 + 1e-6) + 1e-4;
}

// ---- the removing form ----

// A listed path as the removal edits it. Primitives keep their first place
// as their number; the order a deletion leaves (the rest, turned to start
// after the gap) is a ring over the numbers with its first one. Vertices
// are verts: the path's own, then the moved copies shortening appends; the
// compaction a deletion ends with merges equal vertices, which the canon
// of each slot follows. Written back to the path only when asked.
struct WorkPath
{
    Shape *shape = nullptr;
    PathShape *path = nullptr;
    bool editable = false; // a path itself: a generated outline is only read
    int entryBase = 0;     // entry number of its first primitive in the cells
    int primCount = 0;     // primitives it started with

    std::vector<Vert> verts;
    std::vector<int> canon;    // the vertex a slot is, as the next compaction sees it
    std::vector<int> canonUse; // alive primitive ends on each canon
    std::vector<Prim> prims;   // ends are verts
    std::vector<int> next, prev;
    std::vector<char> alive;
    int start = -1;
    int count = 0;
    std::set<int> breaks; // primitives that do not start where the one before ended

    bool touched = false;
    bool compacted = false;
    bool shortenedSinceCompaction = false;
    // Since the last compaction: the verts appended, and the ends re-pointed
    // with the slot each had before.
    struct Moved
    {
        int prim;
        bool atStart;
        int slot;
    };
    std::vector<int> newSlots;
    std::vector<Moved> moved;
    std::unordered_map<Vert, int, VertHash> byValue;
    int startSlot = -1;

    bool validSlot(int s) const { return s >= 0 && s < int(verts.size()); }
    bool valid(int id) const { return validSlot(prims[size_t(id)].start) && validSlot(prims[size_t(id)].end); }
    Point2 point(int s) const { return Point2(verts[size_t(s)].x, verts[size_t(s)].y); }
    // A reference outside the list stays its own vertex.
    int canonOf(int s) const { return validSlot(s) ? canon[size_t(s)] : -2 - s; }
    int rank(int id) const { return (id - start + primCount) % primCount; }

    void init(Shape *s, PathShape *p, int base)
    {
        shape = s;
        path = p;
        editable = s->type() == ShapeType::Path;
        entryBase = base;
        primCount = int(p->prims.size());
        verts.assign(p->verts.cbegin(), p->verts.cend());
        canon.resize(verts.size());
        for (size_t k = 0; k < canon.size(); ++k)
            canon[k] = int(k);
        canonUse.assign(verts.size(), 0);
        prims.assign(p->prims.cbegin(), p->prims.cend());
        next.resize(size_t(primCount));
        prev.resize(size_t(primCount));
        alive.assign(size_t(primCount), 1);
        for (int k = 0; k < primCount; ++k) {
            next[size_t(k)] = (k + 1) % primCount;
            prev[size_t(k)] = (k + primCount - 1) % primCount;
            use(prims[size_t(k)].start, 1);
            use(prims[size_t(k)].end, 1);
        }
        count = primCount;
        start = primCount > 0 ? 0 : -1;
        for (int k = 0; k < primCount; ++k)
            updateBreak(k);
        startSlot = p->startVertex;
    }

    void use(int s, int delta)
    {
        if (validSlot(s))
            canonUse[size_t(canon[size_t(s)])] += delta;
    }

    void updateBreak(int id)
    {
        if (!alive[size_t(id)])
            return;
        if (canonOf(prims[size_t(id)].start) != canonOf(prims[size_t(prev[size_t(id)])].end))
            breaks.insert(id);
        else
            breaks.erase(id);
    }

    // Re-points one end of a primitive at a copy of that end's vertex moved
    // to parameter t along it.
    void shorten(int id, bool atStart, double t)
    {
        if (!editable)
            return;
        Prim &b = prims[size_t(id)];
        const Point2 b0 = point(b.start);
        const Point2 b1 = point(b.end);
        Vert v = verts[size_t(atStart ? b.start : b.end)];
        v.x = float(b0.x + (double(b1.x) - b0.x) * t);
        v.y = float(b0.y + (double(b1.y) - b0.y) * t);
        const int s = int(verts.size());
        verts.push_back(v);
        canon.push_back(s);
        canonUse.push_back(0);
        int &end = atStart ? b.start : b.end;
        moved.push_back({id, atStart, end});
        use(end, -1);
        end = s;
        use(end, 1);
        newSlots.push_back(s);
        touched = true;
        shortenedSinceCompaction = true;
        updateBreak(atStart ? id : next[size_t(id)]);
    }

    // Deletes primitives given in their order in the path, as
    // removePathPrimitives does: the rest starts with the one after the
    // last deleted unless that one ended the list, then the compaction
    // turns a path of one break to start there and merges equal vertices.
    void remove(const std::vector<int> &ids)
    {
        if (!editable || ids.empty())
            return;
        touched = true;
        const int last = ids.back();
        const bool endedList = next[size_t(last)] == start;
        const int after = next[size_t(last)];
        for (int id : ids)
            alive[size_t(id)] = 2; // going
        int first = start;
        for (int k = 0; k < count && alive[size_t(first)] == 2; ++k)
            first = next[size_t(first)];
        std::vector<int> followers;
        followers.reserve(ids.size());
        for (int id : ids) {
            const int p = prev[size_t(id)];
            const int q = next[size_t(id)];
            next[size_t(p)] = q;
            prev[size_t(q)] = p;
            alive[size_t(id)] = 0;
            breaks.erase(id);
            use(prims[size_t(id)].start, -1);
            use(prims[size_t(id)].end, -1);
            --count;
            followers.push_back(q);
        }
        if (count == 0) {
            start = -1;
            breaks.clear();
        } else {
            for (int q : followers)
                updateBreak(q);
            start = endedList ? first : after;
            if (breaks.size() == 1)
                start = *breaks.begin();
        }
        compact();
    }

    void compact()
    {
        auto merge = [&](int s) {
            const Vert &v = verts[size_t(s)];
            if (v != v)
                return; // a NaN stays its own vertex
            const auto [it, added] = byValue.emplace(v, s);
            if (added || it->second == canon[size_t(s)])
                return;
            canonUse[size_t(it->second)] += canonUse[size_t(canon[size_t(s)])];
            canonUse[size_t(canon[size_t(s)])] = 0;
            canon[size_t(s)] = it->second;
        };
        std::vector<int> affected;
        if (!compacted) {
            // The first compaction merges the path's own equal vertices too.
            for (int k = 0, id = start; k < count; ++k, id = next[size_t(id)]) {
                for (int s : {prims[size_t(id)].start, prims[size_t(id)].end})
                    if (validSlot(s) && canon[size_t(s)] == s)
                        merge(s);
                affected.push_back(id);
            }
            compacted = true;
        } else {
            for (const Moved &m : moved) {
                const int s = m.atStart ? prims[size_t(m.prim)].start : prims[size_t(m.prim)].end;
                if (!alive[size_t(m.prim)] || !validSlot(s) || canon[size_t(s)] != s)
                    continue;
                merge(s);
                affected.push_back(m.atStart ? m.prim : next[size_t(m.prim)]);
            }
        }
        for (int id : affected)
            updateBreak(id);
        if (startSlot >= 0) {
            int found = -1;
            if (validSlot(startSlot)) {
                const Vert &v = verts[size_t(startSlot)];
                const auto it = v == v ? byValue.find(v) : byValue.end();
                const int c = it != byValue.end() ? canon[size_t(it->second)] : canon[size_t(startSlot)];
                if (canonUse[size_t(c)] > 0)
                    found = c;
            }
            startSlot = found;
        }
        newSlots.clear();
        moved.clear();
        shortenedSinceCompaction = false;
    }

    // The path as the deletions and shortenings, one after another, would
    // have left it.
    void writeBack()
    {
        if (!touched)
            return;
        QList<Vert> out;
        QList<Prim> list;
        if (!compacted) {
            out = QList<Vert>(verts.cbegin(), verts.cend());
            list = QList<Prim>(prims.cbegin(), prims.cend());
            path->verts = VertList(out);
            path->prims = PrimList(list);
            path->flags.setCache(ShapeFlags::StaleMask);
            return;
        }
        // The ends as the last compaction found them, numbered in the order
        // it met them; the copies appended since follow in their order.
        std::vector<Prim> atCompaction = prims;
        for (auto it = moved.crbegin(); it != moved.crend(); ++it)
            (it->atStart ? atCompaction[size_t(it->prim)].start : atCompaction[size_t(it->prim)].end) = it->slot;
        std::unordered_map<int, int> numberOf;
        auto number = [&](int s) {
            if (!validSlot(s))
                return s;
            const auto [it, added] = numberOf.emplace(canon[size_t(s)], int(out.size()));
            if (added)
                out.append(verts[size_t(canon[size_t(s)])]);
            return it->second;
        };
        std::vector<int> order;
        order.reserve(size_t(count));
        for (int k = 0, id = start; k < count; ++k, id = next[size_t(id)]) {
            order.push_back(id);
            number(atCompaction[size_t(id)].start);
            number(atCompaction[size_t(id)].end);
        }
        std::unordered_map<int, int> appended;
        for (int s : newSlots) {
            appended.emplace(s, int(out.size()));
            out.append(verts[size_t(s)]);
        }
        auto finalNumber = [&](int s) {
            const auto it = appended.find(s);
            return it != appended.end() ? it->second : number(s);
        };
        list.reserve(qsizetype(order.size()));
        for (int id : order) {
            const Prim &p = prims[size_t(id)];
            list.append(Prim(p.type, finalNumber(p.start), finalNumber(p.end)));
        }
        path->prims = PrimList(list);
        path->verts = VertList(out);
        path->startVertex = startSlot >= 0 ? number(startSlot) : -1;
        path->invalidate();
        if (shortenedSinceCompaction)
            path->flags.setCache(ShapeFlags::StaleMask);
    }
};

class Removal
{
public:
    Removal(const OverlapScan &scan, const QList<Shape *> &shapes) : m_scan(scan)
    {
        std::vector<SegmentCells::Segment> segments;
        int entries = 0;
        for (Shape *s : shapes) {
            PathShape *p = s ? s->toPath() : nullptr;
            if (!p || m_work.contains(s))
                continue;
            m_work.insert(s, int(m_paths.size()));
            m_paths.emplace_back();
            WorkPath &w = m_paths.back();
            w.init(s, p, entries);
            for (int k = 0; k < w.primCount; ++k) {
                m_owner.push_back(int(m_paths.size()) - 1);
                if (w.valid(k))
                    segments.push_back({w.point(w.prims[size_t(k)].start), w.point(w.prims[size_t(k)].end), entries + k});
            }
            entries += w.primCount;
        }
        m_cells.build(segments, entries, queryMargin(scan.tol));
        m_candidateAt.assign(m_paths.size(), -1);
    }

    WorkPath *find(Shape *shape)
    {
        const auto it = m_work.constFind(shape);
        return it == m_work.cend() ? nullptr : &m_paths[size_t(*it)];
    }

    void writeBackAll()
    {
        for (WorkPath &w : m_paths)
            w.writeBack();
    }

    // Shape i's turn: what its primitives already cut is taken from the
    // later shapes (and from shape i, where one of its primitives lies
    // inside a later shape's segment). False when cancelled.
    bool removeFromLaterShapes(WorkPath &w, const QList<Shape *> &later, int shapeIndex, Ticker &ticker)
    {
        std::vector<int> candidates;
        for (Shape *c : later) {
            WorkPath *cw = find(c);
            if (!cw || cw->path == w.path)
                continue;
            const int at = int(cw - m_paths.data());
            if (m_candidateAt[size_t(at)] < 0) {
                m_candidateAt[size_t(at)] = int(candidates.size());
                candidates.push_back(at);
            }
        }
        const bool ok = scanPath(w, candidates, shapeIndex, ticker);
        for (int at : candidates)
            m_candidateAt[size_t(at)] = -1;
        return ok;
    }

private:
    struct Near
    {
        int candidate; // place in the candidate list
        int rank;      // place in that path's current order
        int prim;
    };

    bool scanPath(WorkPath &w, const std::vector<int> &candidates, int shapeIndex, Ticker &ticker)
    {
        const double margin = queryMargin(m_scan.tol);
        std::vector<Near> near;
        std::vector<int> local;
        std::vector<int> pending;
        qint64 examined = 0;
        int id = w.start;
        for (int j = 0; j < w.count; ++j, id = w.next[size_t(id)]) {
            if (!ticker.tick(shapeIndex, ++examined, w.count))
                return false;
            if (candidates.empty() || !w.valid(id))
                continue;
            const Point2 a0 = w.point(w.prims[size_t(id)].start);
            const Point2 a1 = w.point(w.prims[size_t(id)].end);
            near.clear();
            m_cells.query(a0, a1, margin, [&](int entry) {
                const int owner = m_owner[size_t(entry)];
                const int at = m_candidateAt[size_t(owner)];
                if (at < 0)
                    return;
                const WorkPath &c = m_paths[size_t(owner)];
                const int prim = entry - c.entryBase;
                if (c.alive[size_t(prim)] && c.valid(prim))
                    near.push_back({at, c.rank(prim), prim});
            });
            std::sort(near.begin(), near.end(), [](const Near &p, const Near &q) {
                return p.candidate != q.candidate ? p.candidate < q.candidate : p.rank < q.rank;
            });
            bool restart = false;
            for (size_t k = 0; k < near.size() && !restart;) {
                const int at = near[k].candidate;
                local.clear();
                for (; k < near.size() && near[k].candidate == at; ++k)
                    local.push_back(near[k].prim);
                restart = scanCandidate(w, id, a0, a1, m_paths[size_t(candidates[size_t(at)])], local, pending);
            }
            if (restart) {
                if (w.count == 0)
                    break;
                // The scan of this shape starts again at its first primitive.
                j = -1;
                id = w.prev[size_t(w.start)];
            }
        }
        return !ticker.cancelled();
    }

    // Any primitive of c after from and before to (in c's order) whose line
    // passes within the tolerance of both of a's ends: met while deletions
    // are pending, the pairwise scan stops at it.
    bool lineBetween(const WorkPath &c, int from, int to, const Point2 &a0, const Point2 &a1) const
    {
        for (int m = c.next[size_t(from)]; m != to; m = c.next[size_t(m)]) {
            if (!c.valid(m))
                continue;
            double d0 = 0, t0 = 0, d1 = 0, t1 = 0;
            const Point2 b0 = c.point(c.prims[size_t(m)].start);
            const Point2 b1 = c.point(c.prims[size_t(m)].end);
            if (projectOnLine(a0, b0, b1, d0, t0) && projectOnLine(a1, b0, b1, d1, t1) && d0 < m_scan.tol
                && d1 < m_scan.tol)
                return true;
        }
        return false;
    }

    // Primitive a of w against candidate c, whose primitives near a are
    // local, in c's order; the pairwise scan meets the others without
    // effect, or stops at one (see lineBetween). True when a itself went
    // (the scan of w starts again).
    bool scanCandidate(WorkPath &w, int a, const Point2 &a0, const Point2 &a1, WorkPath &c,
                       std::vector<int> &local, std::vector<int> &pending)
    {
        pending.clear();
        int previous = -1;
        for (size_t k = 0; k < local.size(); ++k) {
            const int m = local[k];
            if (!pending.empty() && lineBetween(c, previous, m, a0, a1))
                break;
            previous = m;
            const Point2 b0 = c.point(c.prims[size_t(m)].start);
            const Point2 b1 = c.point(c.prims[size_t(m)].end);
            if ((m_scan.near(a0, b0) && m_scan.near(a1, b1)) || (m_scan.near(a0, b1) && m_scan.near(a1, b0))) {
                pending.push_back(m);
                break;
            }
            double d0 = 0, t0 = 0, d1 = 0, t1 = 0;
            if (!projectOnLine(a0, b0, b1, d0, t0) || !projectOnLine(a1, b0, b1, d1, t1))
                continue;
            if (!(d0 < m_scan.tol && d1 < m_scan.tol))
                continue;
            if ((t0 <= 0 && t1 >= 1) || (t0 >= 1 && t1 <= 0)) {
                pending.push_back(m);
                continue;
            }
            if (t0 >= 0 && t0 <= 1 && t1 >= 0 && t1 <= 1) {
                const int resume = c.rank(m) + 1;
                const bool renumbers = !pending.empty() && c.editable;
                c.remove(pending);
                pending.clear();
                if (w.editable) {
                    w.remove({a});
                    return true;
                }
                if (renumbers) {
                    // The pairwise scan goes on at the next place of c's
                    // list as the deletion left it.
                    std::vector<int> rest;
                    for (int id : local)
                        if (c.alive[size_t(id)] && c.rank(id) >= resume)
                            rest.push_back(id);
                    std::sort(rest.begin(), rest.end(), [&c](int p, int q) { return c.rank(p) < c.rank(q); });
                    local.swap(rest);
                    k = size_t(-1);
                    previous = -1;
                }
                continue;
            }
            if (!pending.empty())
                break; // the deletion renumbers c's primitives
            if (t0 < 0 && t1 >= 0 && t1 <= 1)
                c.shorten(m, true, t1);
            else if (t0 >= 0 && t0 <= 1 && t1 > 1)
                c.shorten(m, false, t0);
            else if (t1 < 0 && t0 >= 0 && t0 <= 1)
                c.shorten(m, true, t0);
            else if (t1 >= 0 && t1 <= 1 && t0 > 1)
                c.shorten(m, false, t1);
        }
        c.remove(pending);
        pending.clear();
        return false;
    }

    const OverlapScan &m_scan;
    std::vector<WorkPath> m_paths;
    QHash<Shape *, int> m_work;
    std::vector<int> m_owner; // the path of each entry
    std::vector<int> m_candidateAt;
    SegmentCells m_cells;
};

// ---- the detecting form ----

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

struct Seen
{
    Shape *shape = nullptr;
    const PathShape *path = nullptr;
    WorldVerts world;
    int entryBase = 0;
};

} // namespace

bool removeOverlappingLines(OverlapRemover &remover, float tolerance, Progress *progress,
                            int progressFrom, int progressTo)
{
    remover.found.clear();
    const OverlapScan scan(remover.shapes, tolerance);
    Removal removal(scan, remover.shapes);
    const int n = int(remover.shapes.size());
    Ticker ticker(progress, n, progressFrom, progressTo);
    for (int i = 0; i < n; ++i) {
        Shape *shape = remover.shapes.at(i);
        PathShape *path = shape ? shape->toPath() : nullptr;
        WorkPath *work = path ? removal.find(shape) : nullptr;
        if (!work)
            continue;
        // Its bounds as the shapes before it left them choose its candidates.
        work->writeBack();
        QList<Shape *> later = scan.candidates(shape);
        later.removeIf([&](Shape *c) { return scan.indexOf.value(c) <= i; });
        if (!removal.removeFromLaterShapes(*work, later, i, ticker)) {
            removal.writeBackAll();
            return false;
        }
        reportProgress(progress, i, n, progressFrom, progressTo);
    }
    removal.writeBackAll();
    return true;
}

bool findOverlappingLines(OverlapRemover &remover, float tolerance, Progress *progress,
                          int progressFrom, int progressTo)
{
    remover.found.clear();
    const OverlapScan scan(remover.shapes, tolerance);
    std::vector<Seen> seen;
    QHash<Shape *, int> seenAt;
    std::vector<int> owner;
    std::vector<SegmentCells::Segment> segments;
    int entries = 0;
    for (Shape *s : remover.shapes) {
        const PathShape *p = s ? s->toPath() : nullptr;
        if (!p || seenAt.contains(s))
            continue;
        seenAt.insert(s, int(seen.size()));
        seen.push_back({s, p, worldVerts(s, p), entries});
        const Seen &e = seen.back();
        for (int m = 0; m < int(p->prims.size()); ++m) {
            owner.push_back(int(seen.size()) - 1);
            const Prim &b = p->prims.at(m);
            if (validPrim(p, b))
                segments.push_back({e.world.point.at(b.start), e.world.point.at(b.end), entries + m});
        }
        entries += int(p->prims.size());
    }
    SegmentCells cells;
    const double margin = queryMargin(scan.tol);
    cells.build(segments, entries, margin);
    std::vector<char> isCandidate(seen.size(), 0);

    const int n = int(remover.shapes.size());
    Ticker ticker(progress, n, progressFrom, progressTo);
    for (int i = 0; i < n; ++i) {
        Shape *shape = remover.shapes.at(i);
        PathShape *path = shape ? shape->toPath() : nullptr;
        if (!path)
            continue;
        const QList<Shape *> others = scan.candidates(shape);
        for (Shape *c : others)
            isCandidate[size_t(seenAt.value(c))] = 1;
        const WorldVerts &wa = seen[size_t(seenAt.value(shape))].world;
        OverlapRecord record{shape, {}};
        const int count = int(path->prims.size());
        for (int j = 0; j < count; ++j) {
            if (!ticker.tick(i, j + 1, count)) {
                remover.found.clear();
                return false;
            }
            const Prim a = path->prims.at(j);
            if (!validPrim(path, a) || others.isEmpty())
                continue;
            const Point2 &a0 = wa.point.at(a.start);
            const Point2 &a1 = wa.point.at(a.end);
            bool recorded = false;
            cells.query(a0, a1, margin, [&](int entry) {
                if (recorded)
                    return;
                const int at = owner[size_t(entry)];
                if (!isCandidate[size_t(at)])
                    return;
                const Seen &c = seen[size_t(at)];
                const Prim b = c.path->prims.at(entry - c.entryBase);
                if (!validPrim(c.path, b))
                    return;
                const WorldVerts &wb = c.world;
                const Point2 &b0 = wb.point.at(b.start);
                const Point2 &b1 = wb.point.at(b.end);
                // A shared edge goes to the earlier shape alone: met from
                // the later side it is not looked at again.
                const bool forward = scan.near(a0, b0) && scan.near(a1, b1);
                if (forward || (scan.near(a0, b1) && scan.near(a1, b0))) {
                    recorded = scan.indexOf.value(c.shape) > i && sameSegment(scan, a, wa, b, wb, !forward);
                    return;
                }
                // A line on a curve's chord does not lie on the curve.
                if (a.isCubic() || b.isCubic())
                    return;
                double d0 = 0, t0 = 0, d1 = 0, t1 = 0;
                if (!projectOnLine(a0, b0, b1, d0, t0) || !projectOnLine(a1, b0, b1, d1, t1))
                    return;
                recorded = d0 < scan.tol && t0 >= 0 && t0 <= 1 && d1 < scan.tol && t1 >= 0 && t1 <= 1;
            });
            if (recorded)
                record.primitives.append(j);
        }
        for (Shape *c : others)
            isCandidate[size_t(seenAt.value(c))] = 0;
        if (!record.primitives.isEmpty())
            remover.found.append(record);
        reportProgress(progress, i, n, progressFrom, progressTo);
    }
    return true;
}
