// The clip pass: each edge keeps its start when inside and adds the crossing
// point where it changes side, so the result stays one closed polygon.

#include "app/core/clippolygon.h"

QList<Point2> clipPolygonAtX(QList<Point2> polygon, float c, bool keepAtMost)
{
    QList<Point2> out;
    const qsizetype n = polygon.size();
    if (n == 0)
        return out;
    out.reserve(n + 2);
    auto kept = [c, keepAtMost](const Point2 &p) { return keepAtMost ? p.x <= c : p.x > c; };
    for (qsizetype i = 0; i < n; ++i) {
        const Point2 &p = polygon[i];
        const Point2 &q = polygon[(i + 1) % n];
        const bool pIn = kept(p);
        if (pIn)
            out.append(p);
        // Sides differ, so p.x != q.x and the division is safe.
        if (pIn != kept(q))
            out.append(Point2(c, p.y + (c - p.x) / (q.x - p.x) * (q.y - p.y)));
    }
    return out;
}

QList<Point2> clipPolygonAtY(QList<Point2> polygon, float y, bool keepBelow)
{
    QList<Point2> out;
    const qsizetype n = polygon.size();
    if (n == 0)
        return out;
    out.reserve(n + 2);
    auto kept = [y, keepBelow](const Point2 &p) { return keepBelow ? p.y <= y : p.y > y; };
    for (qsizetype i = 0; i < n; ++i) {
        const Point2 &p = polygon[i];
        const Point2 &q = polygon[(i + 1) % n];
        const bool pIn = kept(p);
        if (pIn)
            out.append(p);
        // Sides differ, so p.y != q.y; the crossing lies exactly on the line.
        if (pIn != kept(q))
            out.append(Point2((y - p.y) / (q.y - p.y) * (q.x - p.x) + p.x, y));
    }
    return out;
}
