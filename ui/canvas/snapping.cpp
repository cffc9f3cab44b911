// Snapping to the grid, to shapes and to crossings, and the segment pickers.

#include "ui/canvas/snapping.h"

#include "app/core/appstate.h"
#include "app/core/bezier.h"
#include "app/core/linemath.h"
#include "app/core/rect2.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/hittest.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shapeiterator.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/viewscale.h"
#include "ui/machine/keyboardmodifiers.h"


#include <cmath>

// Puts the result into its "nothing found" state, with a distance larger than real ones.
// snapPoint() writes to its result only when something snaps, so resetting beforehand is how a
// caller can tell that nothing did.
void SnapResult::reset()
{
    shape = nullptr;
    index = -1;
    kind = 0;
    index2 = -1;
    subShape = nullptr;
    distance = 1e26f;
}

namespace {

float distance(const Point2 &a, const Point2 &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// One segment of a path in design coordinates: a line (two points) or a
// cubic (four).
struct WorldSegment
{
    bool cubic = false;
    Point2 pts[4];
};

// Checks the segment number and both vertex numbers before use and returns false on a bad one,
// leaving out untouched.
bool worldSegment(Shape *shape, int segment, WorldSegment &out)
{
    PathShape *path = shape ? shape->toPath() : nullptr;
    if (!path || segment < 0 || segment >= path->prims.size())
        return false;
    const Prim &q = path->prims[segment];
    const int nv = int(path->verts.size());
    if (q.start < 0 || q.start >= nv || q.end < 0 || q.end >= nv)
        return false;
    const Matrix2 w = shape->globalTransform();
    const Vert &a = path->verts[q.start];
    const Vert &b = path->verts[q.end];
    out.cubic = q.isCubic();
    out.pts[0] = w.map(Point2(a.x, a.y));
    if (out.cubic) {
        // A curve takes the c0 handle of its start vertex and the c1 handle of its end vertex; the
        // other two handles belong to the neighbouring segments.
        out.pts[1] = w.map(Point2(a.c0x, a.c0y));
        out.pts[2] = w.map(Point2(b.c1x, b.c1y));
        out.pts[3] = w.map(Point2(b.x, b.y));
    } else {
        out.pts[1] = w.map(Point2(b.x, b.y));
    }
    return true;
}

// The distance tests of nearestSegment: a line by its foot point, a curve
// inside its grown control box by its nearest point.
bool segmentDistance(const WorldSegment &s, const Point2 &p, float tolerance, float &d, float &t)
{
    if (!s.cubic) {
        // A line of zero length has no direction, so no foot point can be worked out.
        if (s.pts[0] == s.pts[1])
            return false;
        d = distanceToLineParam(p, s.pts[0], s.pts[1], t);
        // The foot point must lie on the segment itself. A point just beyond the end of a line is
        // therefore no hit, however near that end is.
        return t >= 0.0f && t <= 1.0f && d < tolerance;
    }
    // A cubic stays within the hull of its four control points, so a point outside their grown box
    // can be refused without the costlier search for the closest point.
    Rect2 box(s.pts[0]);
    for (int i = 1; i < 4; ++i)
        box.include(s.pts[i]);
    if (!box.contains(p, tolerance))
        return false;
    d = bezierClosestPoint(p, s.pts[0], s.pts[1], s.pts[2], s.pts[3], t);
    return d < tolerance;
}

// The crossing of two segments nearest to p.
bool nearestCrossing(const WorldSegment &a, const WorldSegment &b, const Point2 &p, Point2 &at)
{
    QList<Point2> points;
    if (!a.cubic && !b.cubic) {
        Point2 x;
        if (segmentIntersection(a.pts[0], a.pts[1], b.pts[0], b.pts[1], x))
            points.append(x);
    } else if (!a.cubic || !b.cubic) {
        // Sorts the mixed pair so that the straight segment always comes first in the call,
        // whichever argument it was.
        const WorldSegment &line = a.cubic ? b : a;
        const WorldSegment &curve = a.cubic ? a : b;
        QList<float> params;
        intersectSegmentBezier(line.pts[0], line.pts[1], curve.pts, points, params);
    } else {
        QList<float> params;
        bezierIntersections(a.pts, b.pts, 1e-4f, points, params, 0.0f, 1.0f);
    }
    float best = 0.0f;
    bool found = false;
    for (const Point2 &x : std::as_const(points)) {
        if (!std::isfinite(x.x) || !std::isfinite(x.y))
            continue;
        const float d = distance(x, p);
        // The first crossing is accepted through found, so the initial 0 in best is never
        // compared. at is left alone when there is no usable crossing.
        if (!found || d < best) {
            best = d;
            at = x;
            found = true;
        }
    }
    return found;
}

// A hit remembered for the crossing search. The meaning of index depends on kind: a vertex number
// for HitVertex, otherwise a segment number or negative if unknown. segment and geometry are
// filled in later.
struct Candidate
{
    Shape *subShape = nullptr;
    int kind = 0;
    int index = -1;
    int segment = -1;
    WorldSegment geometry;
};

bool startsOrEndsAt(Shape *shape, int segment, int vertex)
{
    PathShape *path = shape ? shape->toPath() : nullptr;
    if (!path || segment < 0 || segment >= path->prims.size())
        return false;
    const Prim &q = path->prims[segment];
    return q.start == vertex || q.end == vertex;
}

} // namespace

// Tries the grid, then the hits on shapes, then the crossings between those hits. The running
// answer is kept in r and p is written only at the end, so distances are measured from the
// original point throughout.
void snapPoint(Point2 &p, bool objectSnap, bool gridSnap, Shape *edited, int node, int otherNode,
               SnapResult *out, int flags, bool skipSelected)
{
    ProjectDocument *document = appState().document;
    if (!document || (!objectSnap && !gridSnap))
        return;
    const AppPrefs &prefs = canvasPrefs();
    // Limits given in pixels are multiplied by this to become design units, so the reach looks the
    // same on screen at any zoom.
    const float unit = designUnitsPerPixel();
    float best = 1e30f;
    const bool alt = (heldKeyboardModifiers() & Qt::AltModifier)
                     && !(flags & SnapNoAltReach);
    Point2 r = p;
    Shape *excluded = edited ? edited->usedBy : nullptr;

    const float step = prefs.gridSnap();
    if (!(flags & SnapNoGrid) && step != 0.0f && gridSnap) {
        // Rounds to the nearest grid node: with step 10, (23, 48) goes to (20, 50), about 3.61
        // away. The test for a zero step above protects the division.
        const Point2 g(std::round(p.x / step) * step, std::round(p.y / step) * step);
        const float d = distance(g, p);
        if (d < kGridSnapPixels * unit) {
            r = g;
            // The penalty counts in the ranking but not in the range test before it. A shape hit
            // that is farther than the grid node by less than the penalty still wins.
            best = d + (alt ? kGridPenaltyAltPixels : kGridPenaltyPixels) * unit;
            if (out) {
                out->shape = nullptr;
                out->index = -1;
                out->point = g;
                out->kind = SnapGrid;
                out->index2 = -1;
                out->subShape = nullptr;
                out->distance = best;
            }
        }
    }

    QList<Candidate> candidates;
    const float objSnap = prefs.objSnap();
    if (objSnap != 0.0f && objectSnap) {
        const float radius = objSnap * unit * (alt ? kAltReach : 1.0f);
        QList<HitRecord> hits;
        for (Shape *s = document->firstShape(); s; s = GroupShape::nextSibling(s)) {
            // Hidden shapes, the one that uses the edited shape and, on request, selected or
            // locked ones are passed over before the hit test.
            if (s == excluded || s->isLayerHidden() || (skipSelected && s->isSelected())
                || ((flags & SnapSkipLocked) && s->isLocked()))
                continue;
            hits.clear();
            s->hitTest(p, radius, hits, flags);
            for (const HitRecord &h : std::as_const(hits)) {
                // The edited shape may be hit directly or as a part of the shape s being tested,
                // so both are compared.
                const bool onEdited = edited && (s == edited || h.shape == edited);
                if (onEdited) {
                    // With no node given the shape is edited as a whole, and its own hits would
                    // tie it to where it already is.
                    if (node == -1 && otherNode == -1)
                        continue;
                    // The node being dragged would otherwise find itself, practically at distance
                    // zero.
                    if (h.kind == HitVertex && h.index == node)
                        continue;
                    if (h.kind == HitOutline
                        && (h.index == otherNode
                            || ((flags & SnapSkipOutlineAtNode) && startsOrEndsAt(h.shape, h.index, node))))
                        continue;
                    if (h.kind == HitControlPoint1 && h.index == node && (flags & SnapSkipControl1AtNode))
                        continue;
                    if (h.kind == HitControlPoint2 && h.index == node && (flags & SnapSkipControl2AtNode))
                        continue;
                }
                float d = distance(h.position, p);
                if (h.kind == HitOutline)
                    d += kOutlinePenaltyPixels * unit;
                // Kept even if the hit loses the ranking below, since two losing outlines may
                // still cross near the point. Control points do not lie on a drawn segment and
                // take no part.
                if (h.shape && (h.kind == HitVertex || h.kind == HitOutline || h.kind == HitMidpoint))
                    candidates.append({h.shape, h.kind, h.index, -1, {}});
                if (d < best) {
                    best = d;
                    r = h.position;
                    if (out) {
                        // shape is the top-level shape from the document's list, subShape the one
                        // inside it that was really hit.
                        out->shape = s;
                        out->index = h.index;
                        out->point = h.position;
                        out->kind = h.kind;
                        out->index2 = h.index;
                        out->subShape = h.shape;
                        out->distance = d;
                    }
                }
            }
        }
    }

    // A crossing needs two segments. The upper limit bounds the work, as the pairs grow with the
    // square of the count: 100 candidates already make 4950.
    if (candidates.size() >= 2 && candidates.size() <= kMaxCrossingCandidates) {
        const float radius2 = kCrossingPixels * unit * (alt ? kAltReach : 1.0f);
        QList<Candidate> usable;
        // Turns each hit into one concrete segment in design coordinates. Doing this once here
        // spares the pair loop from transforming the points again.
        for (Candidate c : std::as_const(candidates)) {
            if (c.kind == HitVertex) {
                // A vertex usually joins two segments; the one nearer to the point is taken.
                if (!segmentAtVertex(c.subShape, c.index, p, radius2, c.segment))
                    continue;
            } else if (c.index < 0) {
                SegmentHit hit;
                // A fresh copy each time, because nearestSegment() lowers the tolerance it is
                // given and radius2 is needed unchanged for the next candidate.
                float tolerance = radius2;
                if (!nearestSegment(p, c.subShape, hit, tolerance))
                    continue;
                c.segment = hit.segment;
            } else {
                c.segment = c.index;
            }
            if (worldSegment(c.subShape, c.segment, c.geometry))
                usable.append(c);
        }
        // Starts from the crossing radius and not from best, so a crossing in range replaces a
        // grid or shape snap even if that one was nearer.
        float limit = radius2;
        for (qsizetype i = 0; i < usable.size(); ++i) {
            for (qsizetype j = i + 1; j < usable.size(); ++j) {
                // A segment met twice (its vertex and its middle) does not
                // cross itself.
                if (usable[i].subShape == usable[j].subShape && usable[i].segment == usable[j].segment)
                    continue;
                Point2 x;
                if (!nearestCrossing(usable[i].geometry, usable[j].geometry, p, x))
                    continue;
                const float d = distance(x, p);
                if (d < limit) {
                    limit = d;
                    r = x;
                    if (out) {
                        out->shape = usable[i].subShape;
                        out->index = int(i);
                        out->point = x;
                        out->kind = SnapCrossing;
                        out->index2 = int(i);
                        out->subShape = nullptr;
                        out->distance = d;
                    }
                }
            }
        }
    }
    p = r;
}

// Takes the two switches from the user's preferences; everything else is handed on unchanged.
void snapPointDefault(Point2 &p, Shape *edited, int node, int otherNode, SnapResult *out,
                      int flags, bool skipSelected)
{
    const AppPrefs &prefs = canvasPrefs();
    snapPoint(p, prefs.objSnapEnabled(), prefs.gridSnapEnabled(), edited, node, otherNode, out,
              flags, skipSelected);
}

// tolerance is both input and output: the reach to search within, then the distance of the segment
// found. hit and tolerance stay as they were when nothing is near enough.
bool nearestSegment(const Point2 &p, Shape *shape, SegmentHit &hit, float &tolerance)
{
    PathShape *path = shape ? shape->toPath() : nullptr;
    // A cheap refusal by the shape's bounds, grown a little beyond the tolerance, before any
    // segment is transformed.
    if (!path || !shape->bounds().contains(p, 1.25f * tolerance))
        return false;
    bool found = false;
    WorldSegment s;
    for (int j = 0; j < path->prims.size(); ++j) {
        float d = 0.0f;
        float t = 0.0f;
        if (!worldSegment(shape, j, s) || !segmentDistance(s, p, tolerance, d, t))
            continue;
        // Each hit narrows the search for the rest. With tolerance 5 and segments at distances 3,
        // 4 and 2, the first and third are accepted and the third remains.
        tolerance = d;
        hit.segment = j;
        hit.t = t;
        hit.shape = shape;
        found = true;
    }
    return found;
}

bool nearestSegmentInDocument(const Point2 &p, SegmentHit &hit, float &tolerance)
{
    bool found = false;
    if (ProjectDocument *document = appState().document) {
        for (ShapeIterator it(document->firstShape()); it.current(); it.next(true)) {
            Shape *s = it.current();
            if (s->type() == ShapeType::Group || s->isLayerHidden() || s->isLocked())
                continue;
            PathShape *path = s->toPath();
            if (!path || path->prims.isEmpty())
                continue;
            // Each hit lowers the tolerance, so the nearest outline wins.
            if (nearestSegment(p, s, hit, tolerance))
                found = true;
        }
    }
    // Unlike nearestSegment(), a failed search overwrites the tolerance, with the same huge
    // distance that SnapResult::reset() uses.
    if (!found)
        tolerance = 1e26f;
    return found;
}

// Searches only the segments that begin or end at the vertex and picks the one nearest to p. The
// tolerance is passed by value here, so the caller's own copy keeps its value.
bool segmentAtVertex(Shape *shape, int vertex, const Point2 &p, float tolerance, int &segment)
{
    PathShape *path = shape ? shape->toPath() : nullptr;
    if (!path)
        return false;
    bool found = false;
    WorldSegment s;
    for (int j = 0; j < path->prims.size(); ++j) {
        const Prim &q = path->prims[j];
        if (q.start != vertex && q.end != vertex)
            continue;
        float d = 0.0f;
        float t = 0.0f;
        if (!worldSegment(shape, j, s) || !segmentDistance(s, p, tolerance, d, t))
            continue;
        tolerance = d;
        segment = j;
        found = true;
    }
    return found;
}

namespace {

enum class DragAxis { Free, Horizontal, Vertical, Diagonal };

// The comparisons of the Shift constraint: which of horizontal, vertical and
// 45 degrees the vector lies nearest; a tie leaves it free.
DragAxis nearestDragAxis(const Point2 &v)
{
    // ev is 0 for a purely horizontal vector, eh for a vertical one and ed for 45 degrees, so the
    // smallest value names the axis. (10, 2) gives eh 18.2, ev 2.2 and ed 8, hence horizontal;
    // (10, 8) gives 14.8, 10.8 and 2, hence diagonal. A zero vector makes all three equal and
    // stays free.
    const float a = std::fabs(v.y) - std::fabs(v.x);
    const float length = std::hypot(v.x, v.y);
    const float eh = std::fabs(a - length);
    const float ev = std::fabs(-a - length);
    const float ed = std::fabs(a);
    if (eh > ev && ed > ev)
        return DragAxis::Horizontal;
    if (ev > eh && ed > eh)
        return DragAxis::Vertical;
    if (ev > ed && eh > ed)
        return DragAxis::Diagonal;
    return DragAxis::Free;
}

// Horizontal and vertical simply drop the other component. On the diagonal both components get the
// given size and keep their own signs, so the vector stays in its quadrant.
Point2 constrained(const Point2 &v, float diagonal)
{
    switch (nearestDragAxis(v)) {
    case DragAxis::Horizontal: return {v.x, 0.0f};
    case DragAxis::Vertical: return {0.0f, v.y};
    case DragAxis::Diagonal: return {v.x < 0.0f ? -diagonal : diagonal, v.y < 0.0f ? -diagonal : diagonal};
    case DragAxis::Free: break;
    }
    return v;
}

} // namespace

Point2 constrainAngle(const Point2 &v)
{
    // 0.707107 is 1 / sqrt(2), which preserves the length on the diagonal: (10, 8) is 12.81 long
    // and becomes about (9.06, 9.06).
    return constrained(v, std::hypot(v.x, v.y) * 0.707107f);
}

Point2 constrainAngleKeepingExtent(const Point2 &v)
{
    // Here the larger component is preserved instead of the length: (10, 8) becomes (10, 10),
    // which is longer than before.
    return constrained(v, std::max(std::fabs(v.x), std::fabs(v.y)));
}
