// BezierPath and BezierPaths apply the segment operations element-wise.

#include "param/shape/bezierpath.h"

#include <algorithm>

void BezierPath::setDegree(uint64_t degree)
{
    for (auto &s : *this)
        s.setDegree(degree);
}

BezierPath &BezierPath::postTransform(const Matrix2d &m)
{
    for (auto &s : *this)
        s.postTransform(m);
    return *this;
}

BezierPath BezierPath::postTransform(const Matrix2d &m) const
{
    BezierPath copy(*this);
    return copy.postTransform(m);
}

void BezierPath::reverse()
{
    for (auto &s : *this)
        s.reverse();
    std::reverse(begin(), end());
}

void BezierPaths::setDegree(uint64_t degree)
{
    for (auto &p : *this)
        p.setDegree(degree);
}

BezierPaths &BezierPaths::postTransform(const Matrix2d &m)
{
    for (auto &p : *this)
        p.postTransform(m);
    return *this;
}

BezierPaths BezierPaths::postTransform(const Matrix2d &m) const
{
    BezierPaths copy(*this);
    return copy.postTransform(m);
}

void BezierPaths::reverse()
{
    for (auto &p : *this)
        p.reverse();
    std::reverse(begin(), end());
}
