// Refitting a path's segments: straight curves and collinear runs to lines,
// runs of lines on a circle to cubic arcs, and long segments cut into pieces.

#include "model/shapes/pathshape.h"

#include "app/core/bezier.h"
#include "app/core/linemath.h"

#include <QDebug>

#include <cmath>
#include <vector>

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
// Arcs outside this radius window are noise (tiny) or lines (huge).
constexpr float kMinArcRadius = 0.1f;
constexpr float kMaxArcRadius = 5000.0f;
// Points closer than this in angle do not tell which way an arc turns.
constexpr float kMinAngleStep = 0.0001f;
// An exact quarter turn must not fail the quarter test on rounding of the
// fitted centre; the slack is far below any visible angle.
constexpr float kQuarterSlack = -1e-5f;

Point2 pos(const Vert &v)
{
    return {v.x, v.y};
}

// A vertex with neutral control points; fitArcs then overwrites the c0 or c1 that a cubic piece
// uses.
Vert plainVert(const Point2 &p)
{
    Vert v;
    v.x = p.x;
    v.y = p.y;
    v.c0x = v.c1x = 1.0f;
    v.c0y = v.c1y = 0.0f;
    v.flag = 0;
    return v;
}

// The working state both fitting walks share: the new lists and where each
// old vertex went.
struct Rebuild
{
    // A reference, not a copy: the path's own list must stay unchanged until the walk is over and
    // the new lists replace it.
    const QList<Vert> &old;
    QList<Vert> verts;
    QList<Prim> prims;
    // One entry per old vertex, -1 until it has a place in the new list.
    std::vector<int> newIndex;

    explicit Rebuild(const QList<Vert> &o) : old(o), newIndex(size_t(o.size()), -1) {}

    // Vertices are numbered in the order they are first asked for, and a second request gets the
    // same index: asking for 4, 7, 4 gives 0, 1, 0. That keeps primitives joined that shared a
    // vertex before.
    int copy(int v)
    {
        if (newIndex[size_t(v)] < 0) {
            newIndex[size_t(v)] = int(verts.size());
            verts.append(old.at(v));
        }
        return newIndex[size_t(v)];
    }
    // Unlike copy, this takes any value, including -1 for no start vertex. It also gives -1 for a
    // vertex that was merged away.
    int mapped(int v) const { return v >= 0 && v < int(newIndex.size()) ? newIndex[size_t(v)] : -1; }
};

struct CircleFit
{
    Point2 centre;
    float radius = 0.0f;
    // So large that a fit which was never made fails the error test; fitArcs relies on this for
    // lastFit.
    float error = 1e23f;
    float turn = -1.0f; // dot of the directions to the first and the last point

    bool acceptable(float t) const
    {
        // turn is the cosine of the angle between first and last point, so this limits a run to a
        // quarter turn: 60 degrees gives 0.5 and passes, 120 degrees gives -0.5 and fails. The
        // upper radius limit is applied later, in fitArcs.
        return error <= t && radius > kMinArcRadius && turn >= kQuarterSlack;
    }
};

// points must not be empty, because its first and last entries are read; fitArcs passes three or
// more.
CircleFit fit(const QList<Point2> &points)
{
    CircleFit f;
    fitCircle(points, f.centre, f.radius, f.error);
    const Point2 a = (points.first() - f.centre).normalized();
    const Point2 b = (points.last() - f.centre).normalized();
    f.turn = a.x * b.x + a.y * b.y;
    return f;
}

} // namespace

// Works in two stages. Flat curves first become lines in place, so that the second stage can merge
// them with their neighbours. That stage walks the primitives into new lists and replaces the
// path's lists only when a run was merged.
bool PathShape::fitLines(float tolerance)
{
    const float t = tolerance;
    bool curvesChanged = false;
    const qsizetype n = prims.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Prim &p = prims.at(i);
        if (!p.isCubic())
            continue;
        const Vert &a = verts.at(p.start);
        const Vert &b = verts.at(p.end);
        const Point2 s = transform.map(pos(a));
        const Point2 e = transform.map(pos(b));
        const Point2 c1 = transform.map(Point2(a.c0x, a.c0y));
        const Point2 c2 = transform.map(Point2(b.c1x, b.c1y));
        // A cubic lies within the hull of its four points, so when both control points are within
        // t of the chord, the whole curve is too.
        if (distanceToSegment(c1, s, e) <= t && distanceToSegment(c2, s, e) <= t) {
            prims[i].type = Prim::Line;
            curvesChanged = true;
        }
    }
    if (curvesChanged)
        invalidate();
    // Also keeps an empty list away from the walk, which reads primitive 0 at once.
    if (n < 3)
        return curvesChanged;

    const QList<Prim> &old = prims;
    Rebuild out(verts);
    // Indexed by vertex: an entry is set when the primitive starting there has been written. The
    // walk wraps round and ends at the first start that is already set.
    std::vector<bool> used(size_t(verts.size()), false);
    const bool closed = isClosed();
    bool firstRun = true;
    bool changed = false;
    QList<Point2> run;

    qsizetype i = 0;
    while (!used[size_t(old.at(i).start)]) {
        const Prim &pi = old.at(i);
        qsizetype first = i;
        qsizetype last = i;
        bool merged = false;
        if (pi.isLine()) {
            run.clear();
            run.append(pos(verts.at(pi.start)));
            run.append(pos(verts.at(pi.end)));
            int end = pi.end;
            qsizetype j = i + 1;
            if (closed)
                j %= n;
            for (;;) {
                // On an open path j is not wrapped, so j == n ends the run at the end of the list.
                // On a closed path j == i ends it after a full round.
                if (j == n || j == i || !old.at(j).isLine() || old.at(j).start != end)
                    break;
                const int e = old.at(j).end;
                run.append(pos(verts.at(e)));
                // The point is appended on trial and removed if it fails. The deviation is
                // measured over the whole run, since each new end moves the chord and can push an
                // earlier point out of tolerance.
                if (used[size_t(e)] || maxDeviationFromChord(run) > t) {
                    run.removeLast();
                    break;
                }
                end = e;
                last = j;
                j = j + 1;
                if (closed)
                    j %= n;
            }
            // The list may begin in the middle of a straight stretch, so the first run of a closed
            // path also grows backwards. Otherwise the start of primitive 0 would remain as a
            // needless corner. Later runs begin where the one before stopped.
            if (firstRun && closed) {
                int s = pi.start;
                qsizetype k = (i - 1 + n) % n;
                while (k != last && old.at(k).isLine() && old.at(k).end == s) {
                    run.prepend(pos(verts.at(old.at(k).start)));
                    if (maxDeviationFromChord(run) > t) {
                        run.removeFirst();
                        break;
                    }
                    s = old.at(k).start;
                    first = k;
                    k = (k - 1 + n) % n;
                }
            }
            // More than two points means at least two primitives; a single line is copied as it
            // is.
            if (run.size() > 2) {
                const int sv = old.at(first).start;
                const int ev = old.at(last).end;
                // A run that ends on its own start would collapse to a line without length. merged
                // stays false, so only primitive i is copied and the walk goes on.
                if (sv == ev) {
                    qDebug() << "LineFit: How did we get here?";
                } else {
                    // The run's inner vertices are the starts of its primitives.
                    for (qsizetype k = first;; k = (k + 1) % n) {
                        used[size_t(old.at(k).start)] = true;
                        if (k == last)
                            break;
                    }
                    const int a = out.copy(sv);
                    const int b = out.copy(ev);
                    out.prims.append(Prim(Prim::Line, a, b));
                    changed = true;
                    merged = true;
                    // The walk goes on after the run. Its end vertex was not marked as used, so
                    // the next primitive can start there.
                    i = (last + 1) % n;
                }
            }
        }
        if (!merged) {
            // copy takes the whole vertex, so a curve keeps its control points.
            const int a = out.copy(pi.start);
            const int b = out.copy(pi.end);
            used[size_t(pi.start)] = true;
            out.prims.append(Prim(pi.type, a, b));
            i = (i + 1) % n;
        }
        firstRun = false;
    }

    if (changed) {
        // Gives -1, no start vertex, when the start was an inner vertex of a merged run.
        const int start = out.mapped(startVertex);
        verts = VertList(out.verts);
        prims = PrimList(out.prims);
        startVertex = start;
        invalidate();
    }
    return curvesChanged || changed;
}

// Grows runs of lines while one circle fits all their points, then writes each run as cubics into
// new lists. Other primitives are copied, and the path stays untouched if no run became an arc.
bool PathShape::fitArcs(float tolerance)
{
    const float t = tolerance;
    const qsizetype n = prims.size();
    if (n < 3)
        return false;

    const QList<Prim> &old = prims;
    Rebuild out(verts);
    // Indexed by primitive here, not by vertex as in fitLines.
    std::vector<bool> used(size_t(n), false);
    const bool closed = isClosed();
    bool firstRun = true;
    bool changed = false;
    QList<Point2> run;
    QList<Point2> pieces;

    auto copyPrim = [&](qsizetype k) {
        const Prim &p = old.at(k);
        used[size_t(k)] = true;
        const int a = out.copy(p.start);
        const int b = out.copy(p.end);
        out.prims.append(Prim(p.type, a, b));
    };

    qsizetype i = 0;
    while (!used[size_t(i)]) {
        const Prim &pi = old.at(i);
        qsizetype first = i;
        qsizetype last = i;
        bool arced = false;
        if (pi.isLine()) {
            run.clear();
            run.append(pos(verts.at(pi.start)));
            run.append(pos(verts.at(pi.end)));
            CircleFit lastFit;
            for (qsizetype j = (i + 1) % n; j != i && old.at(j).isLine(); j = (j + 1) % n) {
                run.append(pos(verts.at(old.at(j).end)));
                // The circle is fitted anew to the whole run for each added point, so earlier
                // points are held to the tolerance as well.
                const CircleFit f = fit(run);
                if (used[size_t(j)] || !f.acceptable(t)) {
                    run.removeLast();
                    break;
                }
                lastFit = f;
                last = j;
            }
            // Backward growth needs a circle accepted on the way forward. With none, lastFit still
            // has its huge default error and this fails.
            if (firstRun && closed && lastFit.error <= t && lastFit.turn >= kQuarterSlack) {
                for (qsizetype k = (i - 1 + n) % n; k != last && old.at(k).isLine();
                     k = (k - 1 + n) % n) {
                    run.prepend(pos(verts.at(old.at(k).start)));
                    if (!fit(run).acceptable(t)) {
                        run.removeFirst();
                        break;
                    }
                    first = k;
                }
            }

            const int sv = old.at(first).start;
            const int ev = old.at(last).end;
            // Fitted once more, because growing backwards may have added points after lastFit was
            // taken.
            CircleFit f;
            if (run.size() > 2)
                f = fit(run);
            // A circle needs three points. A run on a circle beyond the radius limits keeps its
            // lines, and the walk then advances by one primitive only.
            if (run.size() > 2 && f.radius > kMinArcRadius && f.radius < kMaxArcRadius
                && sv != ev) {
                const Point2 c = f.centre;
                const Point2 p0 = run.first();
                const Point2 pN = run.last();
                auto angleOf = [&](const Point2 &p) { return std::atan2(p.y - c.y, p.x - c.x); };
                const float a0 = angleOf(p0);
                const float aN = angleOf(pN);
                // The first inner point that differs in angle from the start shows which way the
                // run turns. If none does, the end point has to serve.
                float a1 = aN;
                for (qsizetype k = 1; k + 1 < run.size(); ++k) {
                    const float ak = angleOf(run.at(k));
                    if (std::fabs((ak + kTwoPi) - (a0 + kTwoPi)) >= kMinAngleStep) {
                        a1 = ak;
                        break;
                    }
                }
                float s = std::fmod(a0 + kTwoPi, kTwoPi);
                float m = std::fmod(a1, kTwoPi);
                float e = std::fmod(aN + kTwoPi, kTwoPi);
                // Brings m within half a turn of s, so that the sign of m - s is the direction
                // even across angle zero: s = 6.2 and m = 0.1 become a difference of 0.183,
                // counter-clockwise.
                if (m - s > kPi)
                    m -= kTwoPi;
                else if (m - s < -kPi)
                    m += kTwoPi;
                // Shifts one end by a turn so that s to e runs the same way as s to m. Clockwise
                // from 0.3 over 0.1 to -0.2, e is 6.083 after wrapping; s becomes 6.583 and the
                // sweep is -0.5.
                if (m - s < 0.0f && s < e)
                    s += kTwoPi;
                else if (m - s >= 0.0f && e < s)
                    e += kTwoPi;

                pieces.clear();
                const int count = arcToBeziers(c, f.radius, s, e, pieces);
                if (count == 0) {
                    // The run stays as it was rather than vanish.
                    qDebug() << "oops";
                } else {
                    // The ends take the run's exact points, as the comparisons with q[0] and pN
                    // below ask for equal positions.
                    pieces[0] = p0;
                    pieces[pieces.size() - 1] = pN;
                    for (qsizetype k = first;; k = (k + 1) % n) {
                        used[size_t(k)] = true;
                        if (k == last)
                            break;
                    }
                    if (out.newIndex[size_t(sv)] < 0) {
                        Vert v = plainVert(p0);
                        // The primitive before the run may be a curve ending here, and its control
                        // point is this vertex's c1.
                        v.c1x = verts.at(sv).c1x;
                        v.c1y = verts.at(sv).c1y;
                        out.newIndex[size_t(sv)] = int(out.verts.size());
                        out.verts.append(v);
                    }
                    int prev = -1;
                    for (int k = 0; k < count; ++k) {
                        const Point2 *q = pieces.constData() + 4 * k;
                        if (k == 0) {
                            // Continues from the last vertex written when that lies at the arc's
                            // start, which holds for the one just added above.
                            if (!out.verts.isEmpty() && pos(out.verts.last()) == q[0]) {
                                prev = int(out.verts.size()) - 1;
                            } else {
                                prev = int(out.verts.size());
                                out.verts.append(plainVert(q[0]));
                            }
                        }
                        // A piece keeps its first control point on its start vertex and its second
                        // on its end vertex, so a vertex between two pieces carries both. prev is
                        // an index because appending may move the storage.
                        out.verts[prev].c0x = q[1].x;
                        out.verts[prev].c0y = q[1].y;
                        Vert v = plainVert(q[3]);
                        v.c1x = q[2].x;
                        v.c1y = q[2].y;
                        const int next = int(out.verts.size());
                        out.verts.append(v);
                        out.prims.append(Prim(Prim::Cubic, prev, next));
                        prev = next;
                    }
                    // Registers the arc's end for the old vertex, so that copy joins the next
                    // primitive to it. A vertex that already has a place keeps it.
                    if (out.newIndex[size_t(ev)] < 0 && pos(out.verts.last()) == pN)
                        out.newIndex[size_t(ev)] = int(out.verts.size()) - 1;
                    // The next primitive may be a curve starting here. As the vertex is now
                    // registered, copy will not bring over its c0, so it is done by hand.
                    out.verts.last().c0x = verts.at(ev).c0x;
                    out.verts.last().c0y = verts.at(ev).c0y;
                    changed = true;
                    arced = true;
                    i = (last + 1) % n;
                }
            }
        }
        if (!arced) {
            copyPrim(i);
            i = (i + 1) % n;
        }
        firstRun = false;
    }

    if (!changed)
        return false;

    int start = out.mapped(startVertex);
    QList<Vert> &nv = out.verts;
    QList<Prim> &np = out.prims;
    const int lastV = int(nv.size()) - 1;
    // An arc that comes back to the path's first point ends on a new vertex there. The two are
    // joined so that the path closes by index again.
    if (lastV > 0 && pos(nv.last()) == pos(nv.first())) {
        bool drop = false;
        if (np.last().end == lastV) {
            np.last().end = 0;
            drop = true;
        } else if (np.last().start == lastV && np.last().end == 0) {
            // Both ends of this last primitive lie at the same position, so it can go once they
            // become one vertex.
            np.removeLast();
            drop = true;
        }
        if (drop) {
            // The path now arrives at vertex 0, which needs the incoming control point of the
            // vertex being dropped. Its own c0 belongs to the first primitive and stays.
            nv[0].c1x = nv.last().c1x;
            nv[0].c1y = nv.last().c1y;
            nv.removeLast();
            // Whatever else named the dropped vertex now names its twin.
            for (Prim &p : np) {
                if (p.start == lastV)
                    p.start = 0;
                if (p.end == lastV)
                    p.end = 0;
            }
            if (start == lastV)
                start = 0;
        }
    }
    verts = VertList(nv);
    prims = PrimList(np);
    startVertex = start;
    invalidate();
    return true;
}

void PathShape::splitLongSegments(float maxLength)
{
    // A limit of zero or less (or NaN) would ask for endless pieces.
    if (!(maxLength > 0.0f) || !std::isfinite(maxLength))
        return;
    QList<Prim> out;
    out.reserve(prims.size());
    bool split = false;
    const qsizetype n = prims.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Copies, not references, because the vertex list grows inside this loop.
        const Prim p = prims.at(i);
        const Vert a = verts.at(p.start);
        const Vert b = verts.at(p.end);
        const Point2 s = pos(a);
        const Point2 e = pos(b);
        // Measured along the chord in raw coordinates. A curve whose chord is over the limit is
        // replaced by straight pieces along that chord.
        const float len = (e - s).length();
        if (!(len > maxLength)) {
            out.append(p);
            continue;
        }
        // Rounded up so that no piece is over the limit: length 25 with a limit of 10 gives 3
        // pieces of 8.33, with new vertices at one third and two thirds.
        const int pieces = int(std::ceil(len / maxLength));
        int prev = p.start;
        for (int k = 1; k < pieces; ++k) {
            Vert v;
            // Each point is computed from s, so rounding does not build up along the segment.
            const Point2 q = s + (e - s) * (float(k) / float(pieces));
            v.x = q.x;
            v.y = q.y;
            // The power scale of world paths travels in the control points.
            v.c0x = v.c1x = a.c0x;
            v.c0y = v.c1y = 0.0f;
            v.flag = 0;
            verts.append(v);
            const int idx = int(verts.size()) - 1;
            out.append(Prim(Prim::Line, prev, idx));
            prev = idx;
        }
        // The last piece ends on the original vertex, which keeps the joint with the next
        // primitive.
        out.append(Prim(Prim::Line, prev, p.end));
        split = true;
    }
    if (!split)
        return;
    prims = PrimList(out);
    // Must follow the assignment above: until then no primitive refers to the new vertices, and
    // they would be dropped as unused.
    compactVertices();
    invalidate();
}
