#pragma once

// The float transform each shape carries from its own coordinates into the
// design, with the conversions to and from QTransform for drawing.

#include "app/core/point2.h"

class QTransform;

// 2-D affine transform: (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
// "this, then m" below means a point is mapped by this matrix first.
// Positive angles turn clockwise in the Y-up design space.
struct Matrix2
{
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float e = 0.0f;
    float f = 0.0f;

    static const Matrix2 identity;

    constexpr Matrix2() = default;
    constexpr Matrix2(float ma, float mb, float mc, float md, float me, float mf)
        : a(ma), b(mb), c(mc), d(md), e(me), f(mf) {}

    static Matrix2 fromTranslation(const Point2 &p);
    static Matrix2 fromScale(float s);
    static Matrix2 fromQTransform(const QTransform &t);
    QTransform toQTransform() const;
    // This, then t, in double precision rounded to float per element.
    QTransform toQTransform(const QTransform &t) const;

    Point2 map(const Point2 &p) const;
    // This, then m.
    Matrix2 operator*(const Matrix2 &m) const;
    // A near-singular matrix gives a huge but finite inverse.
    Matrix2 inverted() const;

    // Bitwise: -0.0 is not 0.0.
    bool isIdentity() const;
    bool isTranslationOnly() const;

    void translate(const Point2 &p);
    void setTranslation(const Point2 &p);
    void setRotation(float angle);
    void rotate(float angle);
    void scale(float s);
    void scale(float sx, float sy);
    void scale(const Point2 &s);
    void setShear(float sx, float sy);
    void setShear(const Point2 &s);
    void decompose(float &angle, Point2 &translation, Point2 &scale, float &skew) const;

    constexpr bool operator==(const Matrix2 &o) const
    {
        return a == o.a && b == o.b && c == o.c && d == o.d && e == o.e && f == o.f;
    }
    constexpr bool operator!=(const Matrix2 &o) const { return !(*this == o); }
};
