// The clip pass: each edge keeps its start when inside and adds the crossing
// point where it changes side, so the result stays one closed polygon.

#include "app/core/clippolygon.h"

namespace {

// One pass for both lines: `onX` picks the coordinate the line fixes; the
// crossing's other coordinate is interpolated along the edge.
QList<Point2> clipPolygonAt(const QList<Point2> &polygon, float c, bool keepAtMost, bool onX)
{
    QList<Point2> out;
    const qsizetype n = polygon.size();
    if (n == 0)
        return out;
    out.reserve(n + 2);
    auto along = [onX](const Point2 &p) { return onX ? p.x : p.y; };
    auto across = [onX](const Point2 &p) { return onX ? p.y : p.x; };
    auto kept = [&](const Point2 &p) { return keepAtMost ? along(p) <= c : along(p) > c; };
    for (qsizetype i = 0; i < n; ++i) {
        const Point2 &p = polygon[i];
        const Point2 &q = polygon[(i + 1) % n];
        const bool pIn = kept(p);
        if (pIn)
            out.append(p);
        // Sides differ, so the fixed coordinates differ and the division is
        // safe; the crossing lies exactly on the line.
        if (pIn != kept(q)) {
            const float t = (c - along(p)) / (along(q) - along(p));
            const float other = across(p) + t * (across(q) - across(p));
            out.append(onX ? Point2(c, other) : Point2(other, c));
        }
    }
    return out;
}

} // namespace

QList<Point2> clipPolygonAtX(QList<Point2> polygon, float c, bool keepAtMost)
{
    return clipPolygonAt(polygon, c, keepAtMost, true);
}

QList<Point2> clipPolygonAtY(QList<Point2> polygon, float y, bool keepBelow)
{
    return clipPolygonAt(polygon, y, keepBelow, false);
}
