// The float transform's operations; inversion and rotation are the algebra
// shared with DMatrix2, decompose serves the resize of parametric shapes.

#include "app/core/matrix2.h"

#include "app/core/affine2.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

// Builds, combines and takes apart 2-D affine maps held as six floats. The in-place translate and
// scale methods act after the map already there, as does the right-hand factor of operator*, while
// the set methods overwrite just their own elements. identity comes from a constexpr constructor
// with constant arguments, so it is ready before dynamic initialisers run; both identity tests
// compare raw bytes with it.
const Matrix2 Matrix2::identity(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);

Matrix2 Matrix2::fromTranslation(const Point2 &p)
{
    return {1.0f, 0.0f, 0.0f, 1.0f, p.x, p.y};
}

Matrix2 Matrix2::fromScale(float s)
{
    return {s, 0.0f, 0.0f, s, 0.0f, 0.0f};
}

Matrix2 Matrix2::fromQTransform(const QTransform &t)
{
    return {float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()),
            float(t.dy())};
}

QTransform Matrix2::toQTransform() const
{
    return QTransform(a, b, c, d, e, f);
}

QTransform Matrix2::toQTransform(const QTransform &t) const
{
    const double ta = t.m11(), tb = t.m12(), tc = t.m21(), td = t.m22();
    const double te = t.dx(), tf = t.dy();
    const float na = float(a * ta + b * tc);
    const float nb = float(a * tb + b * td);
    const float nc = float(c * ta + d * tc);
    const float nd = float(c * tb + d * td);
    const float ne = float(e * ta + f * tc + te);
    const float nf = float(e * tb + f * td + tf);
    return QTransform(na, nb, nc, nd, ne, nf);
}

Point2 Matrix2::map(const Point2 &p) const
{
    return {a * p.x + c * p.y + e, b * p.x + d * p.y + f};
}

Matrix2 Matrix2::operator*(const Matrix2 &m) const
{
    // Order matters: fromScale(2) * fromTranslation((3, 0)) takes x = 1 to 5, the reverse product
    // takes it to 8.
    return {a * m.a + b * m.c,         a * m.b + b * m.d,         c * m.a + d * m.c,
            c * m.b + d * m.d,         e * m.a + f * m.c + m.e,   e * m.b + f * m.d + m.f};
}

Matrix2 Matrix2::inverted() const
{
    return affine2::inverted<Matrix2, float>(*this);
}

bool Matrix2::isIdentity() const
{
    return std::memcmp(this, &identity, sizeof(Matrix2)) == 0;
}

bool Matrix2::isTranslationOnly() const
{
    // Relies on a, b, c and d being the first four fields; e and f stay out of the comparison.
    return std::memcmp(this, &identity, 4 * sizeof(float)) == 0;
}

void Matrix2::translate(const Point2 &p)
{
    e += p.x;
    f += p.y;
}

void Matrix2::setTranslation(const Point2 &p)
{
    e = p.x;
    f = p.y;
}

void Matrix2::setRotation(float angle)
{
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    // Overwrites scale and shear as well. A quarter turn sends (1, 0) to (0, -1).
    a = cs;
    b = -sn;
    c = sn;
    d = cs;
}

void Matrix2::rotate(float angle)
{
    affine2::rotate<Matrix2, float>(*this, angle);
}

void Matrix2::scale(float s)
{
    a *= s;
    b *= s;
    c *= s;
    d *= s;
    e *= s;
    f *= s;
}

void Matrix2::scale(float sx, float sy)
{
    a *= sx;
    c *= sx;
    e *= sx;
    b *= sy;
    d *= sy;
    f *= sy;
}

void Matrix2::scale(const Point2 &s)
{
    scale(s.x, s.y);
}

void Matrix2::setShear(float sx, float sy)
{
    c = sx;
    b = sy;
}

void Matrix2::setShear(const Point2 &s)
{
    setShear(s.x, s.y);
}

void Matrix2::decompose(float &angle, Point2 &translation, Point2 &scale, float &skew) const
{
    const float lenX2 = a * a + b * b;
    const float lenY2 = c * c + d * d;
    scale.x = std::sqrt(lenX2);
    scale.y = std::sqrt(lenY2);
    // A negative determinant means a mirrored shape; the sign goes to Y alone, so scale.x is never
    // negative.
    if (d * a - c * b < 0.0f)
        scale.y = -scale.y;
    angle = std::atan2(c, a);
    translation = Point2(e, f);

    // A collapsed axis has no direction, so no angle between the axes either:
    // report no skew instead of dividing by zero.
    const float denom = std::sqrt(lenY2 * lenX2);
    // The negated comparison also catches NaN, and isfinite catches an overflowed product.
    if (!(denom > 0.0f) || !std::isfinite(denom)) {
        skew = 0.0f;
        return;
    }
    // Rounding can push the cosine of parallel axes just past ±1.
    const float cosine = std::clamp((d * b + c * a) / denom, -1.0f, 1.0f);
    // Perpendicular axes give about 0. For a = 1, b = 0, c = 1, d = 1 the cosine is 1/√2, so the
    // skew is about 0.785 - 1.571 = -0.785.
    skew = std::acos(cosine) - 1.5707964f;
}
