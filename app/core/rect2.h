#pragma once

// The float rectangle of shape bounds and selection boxes in the design, with
// the edge-inclusive containment and overlap tests that hit testing relies on.

#include "app/core/point2.h"

class QPointF;

// Axis-aligned rectangle; (x, y) is the bottom-left corner in the Y-up design
// space. Every containment and overlap test counts touching edges as inside.
struct Rect2
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect2() = default;
    constexpr Rect2(float rx, float ry, float w, float h) : x(rx), y(ry), width(w), height(h) {}
    // Zero-size rectangle at p: the start of a bounds accumulation.
    constexpr explicit Rect2(const Point2 &p) : x(p.x), y(p.y) {}
    Rect2(const Point2 &p, const Point2 &q);

    float right() const { return x + width; }
    float top() const { return y + height; }

    void setFromPoints(const Point2 &p, const Point2 &q);
    void setFromCorners(float x1, float y1, float x2, float y2);

    void include(const Point2 &p);
    void unite(const Rect2 &r);
    void grow(float m);

    bool contains(const Point2 &p) const;
    bool contains(const Point2 &p, float m) const;
    bool contains(const Rect2 &r) const;
    bool contains(const Rect2 &r, float m) const;
    bool intersects(const Rect2 &r) const;
    bool intersects(const Rect2 &r, float m) const;

    Point2 clamp(const Point2 &p) const;
    // h: 0 left, 1 centre, 2 right; v: 0 top, 1 middle, 2 bottom.
    Point2 anchorPoint(int h, int v) const;
    // Bottom-left, bottom-right, top-right, top-left.
    void corners(Point2 out[4]) const;
    void cornersF(QPointF out[4]) const;

    // Whether segment a-b crosses or lies inside rect (defined with the segment math).
    static bool intersectsSegment(const Point2 &a, const Point2 &b, const Rect2 &rect);

    constexpr bool operator==(const Rect2 &o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    constexpr bool operator!=(const Rect2 &o) const { return !(*this == o); }
};
