// The point's length, normalising and comparisons, with the near-zero
// thresholds the shape code depends on kept in one place.

#include "app/core/point2.h"

#include <QDebug>

#include <cmath>

namespace {

// The squared length is formed in float and compared against the double
// thresholds, which is what shape code has always relied on.
inline float squaredLength(const Point2 &p)
{
    return p.x * p.x + p.y * p.y;
}

inline bool canNormalize(float sq, float len)
{
    return double(sq) >= 1e-11 && double(len) > 1e-9;
}

} // namespace

float Point2::length() const
{
    const float sq = squaredLength(*this);
    if (double(sq) < 1e-11)
        return 0.0f;
    return std::sqrt(sq);
}

void Point2::normalize()
{
    const float sq = squaredLength(*this);
    const float len = std::sqrt(sq);
    if (!canNormalize(sq, len))
        return;
    x /= len;
    y /= len;
}

Point2 Point2::normalized() const
{
    Point2 p = *this;
    p.normalize();
    return p;
}

Point2 Point2::scaledToLength(float len) const
{
    const float sq = squaredLength(*this);
    const float cur = std::sqrt(sq);
    if (!canNormalize(sq, cur))
        return *this * len;
    return *this * (len / cur);
}

Point2 Point2::lerp(const Point2 &a, const Point2 &b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

bool Point2::fuzzyEqual(const Point2 &p, const Point2 &q)
{
    return std::fabs(p.x - q.x) < 0.0001 && std::fabs(p.y - q.y) < 0.0001;
}

bool Point2::fuzzyEqual(const Point2 &p, const Point2 &q, float tol)
{
    return std::fabs(p.x - q.x) < tol && std::fabs(p.y - q.y) < tol;
}

QDebug operator<<(QDebug dbg, const Point2 &p)
{
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "Point2(" << p.x << ", " << p.y << ")";
    return dbg;
}
