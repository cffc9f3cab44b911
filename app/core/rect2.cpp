// Building, growing and testing rectangles; the segment test is kept with the
// line maths (linemath.cpp), whose crossing code it shares.

#include "app/core/rect2.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

Rect2::Rect2(const Point2 &p, const Point2 &q)
{
    setFromPoints(p, q);
}

void Rect2::setFromPoints(const Point2 &p, const Point2 &q)
{
    setFromCorners(p.x, p.y, q.x, q.y);
}

void Rect2::setFromCorners(float x1, float y1, float x2, float y2)
{
    x = std::min(x1, x2);
    y = std::min(y1, y2);
    width = std::fabs(x2 - x1);
    height = std::fabs(y2 - y1);
}

void Rect2::include(const Point2 &p)
{
    const float r = right();
    const float t = top();
    // Only a point strictly outside may touch the fields, so accumulating
    // points already inside keeps the rectangle bit-identical.
    if (p.x >= x && p.x <= r && p.y >= y && p.y <= t)
        return;
    const float nx = std::min(x, p.x);
    const float ny = std::min(y, p.y);
    const float nr = std::max(r, p.x);
    const float nt = std::max(t, p.y);
    x = nx;
    y = ny;
    width = nr - nx;
    height = nt - ny;
}

void Rect2::unite(const Rect2 &r)
{
    include(Point2(r.x, r.y));
    include(Point2(r.right(), r.top()));
}

void Rect2::grow(float m)
{
    x -= m;
    y -= m;
    width += 2.0f * m;
    height += 2.0f * m;
}

bool Rect2::contains(const Point2 &p) const
{
    return x <= p.x && p.x <= right() && y <= p.y && p.y <= top();
}

bool Rect2::contains(const Point2 &p, float m) const
{
    Rect2 g = *this;
    g.grow(m);
    return g.contains(p);
}

bool Rect2::contains(const Rect2 &r) const
{
    return contains(Point2(r.x, r.y)) && contains(Point2(r.right(), r.top()));
}

bool Rect2::contains(const Rect2 &r, float m) const
{
    Rect2 g = *this;
    g.grow(m);
    return g.contains(r);
}

bool Rect2::intersects(const Rect2 &r) const
{
    return !(x > r.right() || y > r.top() || r.x > right() || r.y > top());
}

bool Rect2::intersects(const Rect2 &r, float m) const
{
    return !(x > r.right() + m || y > r.top() + m || r.x > right() + m || r.y > top() + m);
}

Point2 Rect2::clamp(const Point2 &p) const
{
    return {std::clamp(p.x, x, std::max(x, right())), std::clamp(p.y, y, std::max(y, top()))};
}

Point2 Rect2::anchorPoint(int h, int v) const
{
    float px = x + width * 0.5f;
    if (h == 0)
        px = x;
    else if (h == 2)
        px = right();
    float py = y + height * 0.5f;
    if (v == 0)
        py = top();
    else if (v == 2)
        py = y;
    return {px, py};
}

void Rect2::corners(Point2 out[4]) const
{
    out[0] = Point2(x, y);
    out[1] = Point2(right(), y);
    out[2] = Point2(right(), top());
    out[3] = Point2(x, top());
}

void Rect2::cornersF(QPointF out[4]) const
{
    const double l = x;
    const double b = y;
    const double r = double(x) + double(width);
    const double t = double(y) + double(height);
    out[0] = QPointF(l, b);
    out[1] = QPointF(r, b);
    out[2] = QPointF(r, t);
    out[3] = QPointF(l, t);
}
