// A path cut up for tabs and perforation: the lengths between tabs, the cut,
// gap and mark pieces, and the dashed copies made from them.

#include "model/shapes/pathshape.h"

#include "app/core/linemath.h"
#include "model/shapes/spatialgrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Projection window for finding a tab's primitive.
constexpr float kTabParamMin = -0.05f;
// The window reaches a little past both ends, so a tab beside a corner still finds a primitive: on
// a length of 100 it runs from -5 to 105.
constexpr float kTabParamMax = 1.05f;
constexpr int kTabGridCells = 64;
// Float sums of many pulse lengths may miss the tab's end by a hair.
constexpr float kPulseSlack = 1e-6f;

// Cut is the path between tabs; Gap and Mark lie within a tab, and of those only Mark is drawn.
enum SegmentKind { Cut = 0, Gap = 1, Mark = 2 };

// One stretch along the path, its length in world units. Segments follow one another without
// holes, so a position is the sum of the lengths before it.
struct Segment
{
    int kind;
    float length;
};

float dist(const Point2 &a, const Point2 &b)
{
    return (b - a).length();
}

// A line in a piece or perforation; vertices carry the power scale c of the
// source vertex in both control points.
void addCutLine(PathShape &path, const Point2 &from, const Point2 &to, float c)
{
    if (from == to)
        return;
    auto vertex = [c](const Point2 &p) {
        Vert v(p.x, p.y);
        v.c0x = c;
        v.c0y = 0.0f;
        v.c1x = c;
        v.c1y = 0.0f;
        v.flag = 0;
        return v;
    };
    // Continues from the last vertex only if it equals from exactly; otherwise a new run begins
    // with a vertex of its own. Callers pass the previous end point on unchanged, so joined lines
    // share vertices.
    int start = int(path.verts.size()) - 1;
    if (start < 0 || path.verts.at(start).x != from.x || path.verts.at(start).y != from.y) {
        path.verts.append(vertex(from));
        start = int(path.verts.size()) - 1;
    }
    path.verts.append(vertex(to));
    path.prims.append(Prim(Prim::Line, start, int(path.verts.size()) - 1));
}

// Fills one tab with alternating gap and mark, gap first, the last one shortened to fit. Length
// 0.6 with mark and gap of 0.25 gives gap 0.25, mark 0.25, gap 0.1. Without pulses the whole tab
// is one gap.
void appendTabSegments(QList<Segment> &segs, float length, bool pulsed, float mark, float gap)
{
    if (!pulsed) {
        segs.append({Gap, length});
        return;
    }
    float rest = length;
    if (rest <= gap + kPulseSlack) {
        segs.append({Gap, rest});
        return;
    }
    segs.append({Gap, gap});
    rest -= gap;
    // Ends because a pulsed call has a mark above zero, even when the gap is zero.
    while (rest > kPulseSlack) {
        if (rest <= mark + kPulseSlack) {
            segs.append({Mark, rest});
            return;
        }
        segs.append({Mark, mark});
        rest -= mark;
        if (rest <= gap + kPulseSlack) {
            if (rest > kPulseSlack)
                segs.append({Gap, rest});
            return;
        }
        segs.append({Gap, gap});
        rest -= gap;
    }
}

} // namespace

// Adds straight distances between the ends of each primitive, so a cubic counts by its chord.
// Reaching length exactly already returns true, and the loop stops there.
bool PathShape::isLongerThan(float length)
{
    const Matrix2 w = globalTransform();
    double total = 0.0;
    for (const Prim &p : std::as_const(prims)) {
        total += dist(w.map(vertexPoint(p.start)), w.map(vertexPoint(p.end)));
        if (total >= length)
            return true;
    }
    return false;
}

// Returns the lengths left between tabs of width w, one more than the tabs placed. A line of 100
// with a tab at 30 and w 10 gives 25 and 65. A value is negative where a tab overhangs an end of
// the path or overlaps its neighbour.
QList<float> PathShape::tabIntervals(float w)
{
    const Matrix2 m = globalTransform();
    const QList<Point2> tabs = getTabs(false, false);
    const int n = int(prims.size());
    QList<QList<float>> params(n);
    if (!tabs.isEmpty() && n > 0) {
        SpatialQuery grid(kTabGridCells);
        grid.build({this}, Segments);
        const float radius = (outputTolerance() + w) / 2.0f;
        QSet<SpatialEntry> near;
        for (const Point2 &tab : tabs) {
            const Point2 p = m.map(tab);
            grid.query(p, radius, near);
            int best = -1;
            float bestDistance = 0.0f;
            float bestT = 0.0f;
            for (const SpatialEntry &e : std::as_const(near)) {
                const Prim &q = prims.at(e.index);
                const Point2 a = m.map(vertexPoint(q.start));
                const Point2 b = m.map(vertexPoint(q.end));
                // Coinciding ends give no direction to project onto.
                if (a == b)
                    continue;
                float t = 0.0f;
                const float d = distanceToLineParam(p, a, b, t);
                if (d > w || t < kTabParamMin || t > kTabParamMax)
                    continue;
                // Equal distances go to the lower index: the set has no order.
                if (best < 0 || d < bestDistance || (d == bestDistance && e.index < best)) {
                    best = e.index;
                    bestDistance = d;
                    bestT = t;
                }
            }
            // A tab with no primitive in reach is dropped and makes no interval.
            if (best >= 0)
                params[best].append(bestT);
        }
    }

    QList<float> out;
    float acc = 0.0f;
    for (int i = 0; i < n; ++i) {
        const Prim &q = prims.at(i);
        const float len = dist(m.map(vertexPoint(q.start)), m.map(vertexPoint(q.end)));
        QList<float> &ts = params[i];
        if (ts.isEmpty()) {
            acc += len;
            continue;
        }
        std::sort(ts.begin(), ts.end());
        float e = 0.0f;
        for (float t : std::as_const(ts)) {
            // e is where the previous tab on this primitive ended, and acc is the length carried
            // in from earlier primitives, used up by the first tab. Tabs at 20 and 60 on a length
            // of 100 with w 10 give 15 and 30, then 35 is carried on.
            out.append(acc + t * len - e - w / 2.0f);
            acc = 0.0f;
            e = t * len + w / 2.0f;
        }
        // Goes below zero when the tab passes the primitive's end; the overhang is then taken off
        // the next interval.
        acc = (1.0f - ts.constLast()) * len - w / 2.0f;
    }
    out.append(acc);
    return out;
}

// Walks the path once and appends one new path per segment, in path order; the caller owns them.
// Gap segments give pieces without lines. If no tab was placed, nothing is appended.
void PathShape::splitAtTabs(QList<PathShape *> &pieces, float w, float r, float p)
{
    // A ratio above 1 is read as a percentage: 25 becomes 0.25, while 1 stays the whole.
    if (r > 1.0f)
        r /= 100.0f;
    // One pulse, mark plus gap. With p 3, a w of 2 gives 1.5 and a w of 5 gives 3; at r 0.25 a
    // pulse of 2 splits into mark 0.5 and gap 1.5.
    const float q = w <= p ? p / 2.0f : p;
    const bool pulsed = r > 0.0f && q > 0.0f;
    const float mark = r * q;
    const float gap = q - mark;

    QList<float> values = tabIntervals(w);
    if (values.size() <= 1)
        return;

    // Read before the list is rearranged: a negative value put in front below is the overhang
    // itself, not the amount a first tab lost.
    const bool startsInTab = values.constFirst() < 0.0f;
    if (isContinuous()) {
        if (values.constFirst() >= 0.0f && values.constLast() < 0.0f) {
            // The last tab runs past the end: its overhang is cut at the start.
            const float over = values.takeLast();
            // With w 10, the values 20, 30, -3 become -3, 17, 30: the path opens with 3 of tab and
            // the first cut shrinks by as much.
            values.first() += over;
            values.prepend(over);
        } else if (startsInTab) {
            // The part of the first tab that lies before the start covers the path's end instead,
            // so the last cut gives it up.
            values.last() += values.constFirst();
        }
    }
    QList<Segment> segs;
    if (startsInTab) {
        // A first value of -3 with w 10 leaves 7 of the tab on the path.
        appendTabSegments(segs, w + values.constFirst(), pulsed, mark, gap);
        values.removeFirst();
    }
    for (int i = 0; i < values.size(); ++i) {
        const float v = values.at(i);
        // Past the first entry, a negative value means overlapping tabs: with w 10 and -4 the next
        // tab adds only 6.
        float tab = w;
        if (v >= 0.0f)
            segs.append({Cut, v});
        else
            tab = i == 0 ? -v : w + v;
        if (i + 1 < values.size())
            appendTabSegments(segs, tab, pulsed, mark, gap);
    }
    if (segs.isEmpty())
        return;

    const Matrix2 m = globalTransform();
    int segIndex = 0;
    // What is left of the current segment, carried from one primitive to the next so that a
    // segment can turn corners.
    float remaining = segs.at(0).length;
    // Marks are flagged as well as gaps, which keeps withTabGapsAndPerforation from dashing them.
    auto newPiece = [&segs](int index) {
        auto *piece = new PathShape;
        if (segs.at(index).kind != Cut)
            piece->pathFlags |= TabPieceFlag;
        return piece;
    };
    PathShape *piece = newPiece(0);
    for (const Prim &prim : std::as_const(prims)) {
        if (segIndex >= segs.size())
            break;
        const Point2 a = m.map(vertexPoint(prim.start));
        const Point2 b = m.map(vertexPoint(prim.end));
        const float len = dist(a, b);
        const float c = verts.at(prim.end).c0x;
        float used = 0.0f;
        Point2 current = a;
        while (segIndex < segs.size()) {
            const int kind = segs.at(segIndex).kind;
            const float left = len - used;
            // A segment ending exactly at the primitive's end is closed here, not carried over
            // with nothing left.
            if (remaining <= left) {
                used += remaining;
                const Point2 to = len > 0.0f ? Point2::lerp(a, b, used / len) : b;
                if (kind != Gap)
                    addCutLine(*piece, current, to, c);
                current = to;
                pieces.append(piece);
                // Cleared so that the append after the loops cannot add the same piece twice.
                piece = nullptr;
                if (++segIndex >= segs.size())
                    break;
                piece = newPiece(segIndex);
                remaining = segs.at(segIndex).length;
                continue;
            }
            if (kind != Gap)
                addCutLine(*piece, current, b, c);
            remaining -= left;
            break;
        }
    }
    // The path ran out before the last segment's length did; the unfinished piece still goes to
    // the caller.
    if (piece)
        pieces.append(piece);
}

namespace {

// A new path with the source's base state and path fields, no geometry.
PathShape *emptyCopyOf(const PathShape &source)
{
    auto *out = new PathShape;
    out->copyBaseFrom(source);
    out->setSelected(false);
    out->direction = source.direction;
    out->pathFlags = source.pathFlags & PathShape::ClonedPathFlags;
    out->value1 = source.value1;
    out->value2 = source.value2;
    return out;
}

// The source's start vertex only means something when the new geometry
// still has that many vertices; a stale index must not reach the job.
void finishResult(PathShape *out, const PathShape &source)
{
    // Called once the geometry is in place, as the vertex count is compared here.
    out->startVertex = source.startVertex < out->verts.size() ? source.startVertex : -1;
    out->flags.setCache(ShapeFlags::StaleMask);
}

} // namespace

// Merges the cuts and marks into one new path owned by the caller. With no tab placed there are no
// pieces, and the result has no geometry.
PathShape *PathShape::withTabGaps(float w, float r, float p)
{
    PathShape *out = emptyCopyOf(*this);
    QList<PathShape *> pieces;
    splitAtTabs(pieces, w, r, p);
    for (PathShape *piece : std::as_const(pieces))
        out->appendPath(*piece);
    qDeleteAll(pieces);
    finishResult(out, *this);
    return out;
}

PathShape *PathShape::withTabGapsAndPerforation(float w, float r, float p, float dash, float gap,
                                                float firstDash)
{
    PathShape *out = emptyCopyOf(*this);
    QList<PathShape *> pieces;
    splitAtTabs(pieces, w, r, p);
    for (PathShape *piece : std::as_const(pieces)) {
        if (piece->pathFlags & TabPieceFlag) {
            out->appendPath(*piece);
            continue;
        }
        // Each cut piece is dashed on its own, so the pattern starts again with firstDash after
        // every tab.
        PathShape *dashed = piece->perforate(dash, gap, firstDash);
        out->appendPath(*dashed);
        delete dashed;
    }
    qDeleteAll(pieces);
    finishResult(out, *this);
    return out;
}

// The pattern runs on across corners. Dash 3 and gap 2 on a line of 10 draw 0 to 3 and 5 to 8.
PathShape *PathShape::perforate(float dash, float gap, float firstDash)
{
    PathShape *out = emptyCopyOf(*this);
    bool on = true;
    float remaining = firstDash > 0.0f ? firstDash : dash;
    // A path shorter than dash plus gap but at least two gaps long starts with a gap, and
    // firstDash is ignored: dash 5 and gap 2 on 6 draw from 2 to 6.
    if (!isLongerThan(dash + gap) && isLongerThan(gap + gap)) {
        on = false;
        remaining = gap;
    }
    const Matrix2 m = globalTransform();
    for (const Prim &prim : std::as_const(prims)) {
        const Point2 a = m.map(vertexPoint(prim.start));
        const Point2 b = m.map(vertexPoint(prim.end));
        const float len = dist(a, b);
        if (!(len > 0.0f))
            continue;
        const float c = verts.at(prim.end).c0x;
        float used = 0.0f;
        Point2 current = a;
        // A dash or gap of zero or less ends the primitive at once rather
        // than toggling on the spot for ever.
        for (;;) {
            const float left = len - used;
            // Strictly less: a dash ending exactly at the primitive's end falls through to the
            // code below, which toggles once.
            if (remaining < left && remaining > 0.0f) {
                used += remaining;
                const Point2 to = Point2::lerp(a, b, used / len);
                if (on)
                    addCutLine(*out, current, to, c);
                on = !on;
                remaining = on ? dash : gap;
                current = to;
                continue;
            }
            remaining -= left;
            if (on)
                addCutLine(*out, current, b, c);
            if (remaining <= 0.0f) {
                on = !on;
                remaining = on ? dash : gap;
            }
            break;
        }
    }
    finishResult(out, *this);
    return out;
}
