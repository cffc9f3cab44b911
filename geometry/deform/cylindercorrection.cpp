// The cylinder correction: fitting the visible band to a design, and
// warping its paths onto the flat field the mirror sweeps.

#include "geometry/deform/cylindercorrection.h"

#include "app/core/linemath.h"
#include "model/shapes/pathshape.h"

#include <QDebug>

#include <cmath>

namespace {

// The float constants the correction has always used; results must not
// drift from what earlier builds marked.
constexpr float kTwoPi = 6.2831855f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;
// A segment moving less than this along the wrapped axis is not cut up.
constexpr float kMinWrappedDelta = 0.0001f;
constexpr float kMinStep = 0.01f;

bool finite(float v)
{
    return std::isfinite(v);
}

bool finite(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

// The geometry is a cross-section with its origin on the cylinder's axis: the top lies at y =
// radius and the mirror at radius + focus. A galvo's mirror stands at half its field, so a field
// of 110 gives mirror.x = 55.
CylinderCorrection::CylinderCorrection(bool isGalvoDevice, int32_t wrapAxis, float diameter,
                                       bool onOutside, float focusDistance, float field)
    : isGalvo(isGalvoDevice),
      axis(wrapAxis),
      radius(diameter / 2.0f),
      focus(focusDistance),
      convex(onOutside),
      fieldSize(field)
{
    circumference = radius * kTwoPi;
    mirror = Point2(isGalvo ? fieldSize / 2.0f : 0.0f, radius + focus);
    topPoint = Point2(0.0f, radius);
}

CylinderCorrection::~CylinderCorrection() = default;

void CylinderCorrection::fitToShapes(const QList<Shape *> &shapes)
{
    m_bandValid = false;
    Rect2 box;
    bool first = true;
    for (Shape *s : shapes) {
        if (!s)
            continue;
        const Rect2 b = s->bounds();
        if (first)
            box = b;
        else
            box.unite(b);
        first = false;
    }
    if (first)
        return;

    centre = Point2(box.x + box.width * 0.5f, box.y + box.height * 0.5f);
    const float cu = wrapped(centre);
    const Point2 d(mirror.x - cu, -mirror.y);
    const float l = d.length();
    const float ratio = radius / l;
    // The angle at the mirror between the line to the cylinder's axis and a tangent; t1 and t2 are
    // the two tangent directions. A ratio above 1 makes this NaN, which the validity test at the
    // end turns into no band.
    const float a = std::asin(ratio);
    const float b = std::atan2(d.y, d.x);
    const float t1 = b - a;
    const float t2 = b + a;
    // atan folds the tangent direction into the angle between the top and the point it touches,
    // which then becomes arc length. With radius 50, focus 100 and the mirror right above the
    // centre, ratio is 1/3, t1 is -109.5 degrees, the angle 70.5 degrees and the span about 61.5
    // mm.
    spanBefore = std::fabs(std::atan(radius * std::sin(t1) / -(radius * std::cos(t1))) * kRadToDeg
                           / 360.0f * circumference);
    spanAfter = std::fabs(std::atan(-(radius * std::sin(t2)) / (radius * std::cos(t2)))
                          * kRadToDeg / 360.0f * circumference);
    topPoint = Point2(0.0f, radius);
    outOfRange = false;
    rangeStart = cu - spanBefore;
    rangeEnd = cu + spanAfter;
    const float start = axis == 0 ? box.x : box.y;
    const float extent = axis == 0 ? box.width : box.height;
    outOfRange = rangeStart > start || start + extent > rangeEnd;

    // Typed settings can describe a cylinder of no size or a mirror that
    // sits at or below its top; such a geometry has no band, and warping
    // with it would hand the head NaN coordinates.
    m_bandValid = radius > 0.0f && finite(radius) && circumference > 0.0f && finite(circumference)
                  && focus > 0.0f && l > 0.0f && ratio < 1.0f && finite(mirror) && finite(centre)
                  && finite(spanBefore) && finite(spanAfter) && finite(rangeStart)
                  && finite(rangeEnd);
}

bool CylinderCorrection::rangeForShapes(const QList<Shape *> &shapes, float &min, float &max)
{
    // min and max are written only on the false return, so a caller must not read them after true.
    if (shapes.isEmpty())
        return true;
    fitToShapes(shapes);
    if (!m_bandValid) {
        qDebug() << "Cylinder correction: no visible band for diameter" << radius * 2.0f
                 << "and mirror distance" << focus << "- not applied";
        return true;
    }
    if (!outOfRange)
        return true;
    min = rangeStart;
    max = rangeEnd;
    return false;
}

void CylinderCorrection::warpShapes(const QList<Shape *> &shapes)
{
    if (shapes.isEmpty())
        return;
    // One fit for the whole list, made before any path moves, so all paths are warped about the
    // same centre.
    fitToShapes(shapes);
    if (!m_bandValid) {
        qDebug() << "Cylinder correction: no visible band for diameter" << radius * 2.0f
                 << "and mirror distance" << focus << "- shapes left as they are";
        return;
    }
    for (Shape *s : shapes) {
        if (!s || s->type() != ShapeType::Path)
            continue;
        auto *path = static_cast<PathShape *>(s);
        // Only vertices are warped, so lines are cut up first; otherwise the stretch between two
        // distant ends would stay straight and evenly spaced.
        subdividePath(path);
        QList<Vert> &verts = path->verts;
        for (Vert &v : verts) {
            const Point2 p = warpPoint(Point2(v.x, v.y));
            v.x = p.x;
            v.y = p.y;
        }
        path->invalidate();
    }
}

Point2 CylinderCorrection::warpPoint(const Point2 &point) const
{
    const float cu = wrapped(centre);
    const float cw = across(centre);
    // Arc length from the centre becomes an angle from the top, and q the surface point there.
    // With radius 50, focus 100, the mirror above the centre and a point 25 mm along, theta is 0.5
    // rad, q is (23.97, 43.88) and the beam crosses the plane at 22.59.
    const float theta = (wrapped(point) - cu) / circumference * 360.0f * kDegToRad;
    Point2 q(radius * std::sin(theta), radius * std::cos(theta));
    if (!convex)
        q.y = 2.0f * radius - radius * std::cos(theta);
    const Point2 planeEnd(100.0f, radius);

    const Point2 m1(mirror.x - cu, mirror.y);
    Point2 x1;
    if (!lineIntersection(m1, q, topPoint, planeEnd, x1)) {
        qDebug() << "No X int: " << point;
        return point;
    }
    const Point2 m2(mirror.x - cw, mirror.y);
    // The second crossing uses the height q.y of the same surface point, so positions across the
    // wrap are corrected by its depth too. In the example above, 30 mm across from a mirror above
    // cw becomes 28.27.
    const Point2 q2(across(point) - cw, q.y);
    Point2 x2;
    if (!lineIntersection(m2, q2, topPoint, planeEnd, x2)) {
        qDebug() << "No y int: " << point;
        return point;
    }
    const Point2 result = fromWrapped(cu + x1.x, cw + x2.x);
    // A beam that only grazes the plane lands at no usable place.
    if (!finite(result) && finite(point))
        return point;
    return result;
}

float CylinderCorrection::step(float u) const
{
    const float d = std::fabs(wrapped(centre) - u);
    // With the default factor the step is the cosine of the angle from the centre, in millimetres:
    // 1 at the centre, 0.5 at 60 degrees. kMinStep keeps it from vanishing at 90 degrees, where
    // the walk would stall, and as the first argument of max it also wins over a NaN.
    return std::max(kMinStep,
                    std::fabs(std::cos(d / circumference * 360.0f * kDegToRad) * 0.5f * stepFactor));
}

void CylinderCorrection::subdividePath(PathShape *path) const
{
    if (!path)
        return;
    const QList<Vert> &oldVerts = path->verts;
    const QList<Prim> &oldPrims = path->prims;
    QList<Vert> verts;
    QList<Prim> prims;
    verts.reserve(oldPrims.size() * 2);
    prims.reserve(oldPrims.size());
    int startVertex = -1;

    for (const Prim &prim : oldPrims) {
        const Vert &s = oldVerts.at(prim.start);
        const Vert &e = oldVerts.at(prim.end);
        // Each primitive brings its own start and end vertex, so a corner shared by two is stored
        // twice; startVertex takes the first copy.
        int previous = int(verts.size());
        verts.append(s);
        if (prim.start == path->startVertex && startVertex < 0)
            startVertex = previous;

        const Point2 sp(s.x, s.y);
        const Point2 ep(e.x, e.y);
        const float su = wrapped(sp);
        const float eu = wrapped(ep);
        // Non-finite ends are kept as one line: walking towards them never ends.
        if (std::fabs(eu - su) >= kMinWrappedDelta && finite(sp) && finite(ep)) {
            // A line with constant u has one theta and stays straight when warped, so it needs no
            // points between; skipping it also keeps this division away from 0.
            const float m = (across(ep) - across(sp)) / (eu - su);
            const float k = across(sp) - m * su;
            const float dir = eu - su >= 0.0f ? 1.0f : -1.0f;
            float u = su;
            // The step is taken afresh at each u. Once the rest is no longer than one step the
            // walk stops and e itself ends the line, so the end carries no rounding.
            for (float st = step(u); std::fabs(eu - u) > st; st = step(u)) {
                const float next = u + dir * st;
                if (next == u) // float spacing wider than the step
                    break;
                u = next;
                Vert v = s;
                const Point2 at = fromWrapped(u, m * u + k);
                v.x = at.x;
                v.y = at.y;
                const int index = int(verts.size());
                verts.append(v);
                prims.append(Prim(Prim::Line, previous, index));
                previous = index;
            }
        }
        const int end = int(verts.size());
        verts.append(e);
        prims.append(Prim(Prim::Line, previous, end));
        if (prim.end == path->startVertex && startVertex < 0)
            startVertex = end;
    }
    // oldVerts and oldPrims refer to the path's own lists, so these are replaced only after the
    // loop.
    path->verts = verts;
    path->prims = prims;
    path->startVertex = startVertex;
    path->compactVertices();
}

Rect2 CylinderCorrection::validBoundary(int workWidth, int workHeight) const
{
    if (axis != 0)
        return Rect2(Point2(0.0f, rangeStart), Point2(float(workWidth), rangeEnd));
    return Rect2(Point2(rangeStart, 0.0f), Point2(rangeEnd, float(workHeight)));
}
