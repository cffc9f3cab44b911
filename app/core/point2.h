#pragma once

// The float point and vector in which shapes, curves and bounds store the
// design, with length helpers that treat near-zero vectors as zero.

class QDebug;

// A point or a vector of the design, in millimetres, Y growing upward.
struct Point2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Point2() = default;
    constexpr Point2(float px, float py) : x(px), y(py) {}

    // 0 for vectors whose squared length is below 1e-11.
    float length() const;
    void normalize();
    Point2 normalized() const;
    Point2 scaledToLength(float len) const;

    static Point2 lerp(const Point2 &a, const Point2 &b, float t);
    static bool fuzzyEqual(const Point2 &p, const Point2 &q);
    static bool fuzzyEqual(const Point2 &p, const Point2 &q, float tol);

    constexpr Point2 operator+(const Point2 &o) const { return {x + o.x, y + o.y}; }
    constexpr Point2 operator-(const Point2 &o) const { return {x - o.x, y - o.y}; }
    constexpr Point2 operator-() const { return {-x, -y}; }
    constexpr Point2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Point2 operator/(float s) const { return {x / s, y / s}; }
    Point2 &operator+=(const Point2 &o) { x += o.x; y += o.y; return *this; }
    Point2 &operator-=(const Point2 &o) { x -= o.x; y -= o.y; return *this; }
    Point2 &operator*=(float s) { x *= s; y *= s; return *this; }
    Point2 &operator/=(float s) { x /= s; y /= s; return *this; }
    constexpr bool operator==(const Point2 &o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Point2 &o) const { return !(*this == o); }
};

constexpr Point2 operator*(float s, const Point2 &p) { return p * s; }

QDebug operator<<(QDebug dbg, const Point2 &p);
