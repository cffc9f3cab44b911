// The double transform and vector helpers; inversion and rotation come from
// the algebra shared with Matrix2, so both precisions behave alike.

#include "app/core/dmatrix2.h"

#include "app/core/affine2.h"
#include "app/core/matrix2.h"

#include <cmath>

// Maps points and changes transforms in double; the vector helpers share one squared-length
// cut-off, so a near-zero vector is never divided by its tiny length.
const DMatrix2 DMatrix2::identity(1.0, 0.0, 0.0, 1.0, 0.0, 0.0);

DMatrix2::DMatrix2(const Matrix2 &m) : a(m.a), b(m.b), c(m.c), d(m.d), e(m.e), f(m.f) {}

QPointF DMatrix2::map(const QPointF &p) const
{
    return {a * p.x() + c * p.y() + e, b * p.x() + d * p.y() + f};
}

DMatrix2 DMatrix2::inverted() const
{
    return affine2::inverted<DMatrix2, double>(*this);
}

void DMatrix2::rotate(double angle)
{
    affine2::rotate<DMatrix2, double>(*this, angle);
}

void DMatrix2::translate(const QPointF &p)
{
    // Added after the linear part, so p is in output coordinates: with a = 2, translating by (3,
    // 0) shifts mapped points by 3, not 6.
    e += p.x();
    f += p.y();
}

double vectorLength(const QPointF &v)
{
    const double sq = v.x() * v.x() + v.y() * v.y();
    // Compared before the root, so lengths below about 3.2e-11 count as zero.
    if (sq < 1e-21)
        return 0.0;
    return std::sqrt(sq);
}

void normalizeD(QPointF &v)
{
    const double sq = v.x() * v.x() + v.y() * v.y();
    if (sq < 1e-21)
        return;
    const double len = std::sqrt(sq);
    if (len > 1e-21)
        v /= len;
}

QPointF normalizedD(const QPointF &v)
{
    const double sq = v.x() * v.x() + v.y() * v.y();
    if (sq < 1e-21)
        return v;
    const double len = std::sqrt(sq);
    // A NaN length fails this test, so v comes back unchanged.
    if (len > 1e-13)
        return v / len;
    return v;
}
