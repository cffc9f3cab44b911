#pragma once

// Affine transforms and vector helpers in double, for geometry work that the
// shape model's float would round too coarsely.

#include <QPointF>

struct Matrix2;

// Double-precision twin of Matrix2, for imported outlines and the job builder:
// (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
struct DMatrix2
{
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double e = 0.0;
    double f = 0.0;

    static const DMatrix2 identity;

    constexpr DMatrix2() = default;
    constexpr DMatrix2(double ma, double mb, double mc, double md, double me, double mf)
        : a(ma), b(mb), c(mc), d(md), e(me), f(mf) {}
    explicit DMatrix2(const Matrix2 &m);

    QPointF map(const QPointF &p) const;
    // Same determinant floor as Matrix2::inverted.
    DMatrix2 inverted() const;
    // This, then a rotation; positive turns clockwise in the Y-up design space.
    void rotate(double angle);
    void translate(const QPointF &p);

    constexpr bool operator==(const DMatrix2 &o) const
    {
        return a == o.a && b == o.b && c == o.c && d == o.d && e == o.e && f == o.f;
    }
};

// 0 when the squared length is below 1e-21.
double vectorLength(const QPointF &v);
// In place; leaves vectors with a squared length below 1e-21 as they are.
void normalizeD(QPointF &v);
// A copy; also leaves vectors not longer than 1e-13 as they are.
QPointF normalizedD(const QPointF &v);
