#pragma once

// Bézier segments in order (BezierPath) and paths in order (BezierPaths),
// with degree, transform and reverse over all of them.

#include "param/param_global.h"
#include "param/shape/matrix2d.h"
#include "param/shape/segments/bezierSegment.h"

#include <cstdint>
#include <vector>

class PARAM_API BezierPath : public std::vector<BezierSegment> {
public:
    using std::vector<BezierSegment>::vector;

    void setDegree(uint64_t degree);
    BezierPath &postTransform(const Matrix2d &m);
    BezierPath postTransform(const Matrix2d &m) const;
    // Every segment reversed, then their order: the path runs backwards.
    void reverse();
};

class PARAM_API BezierPaths : public std::vector<BezierPath> {
public:
    using std::vector<BezierPath>::vector;

    void setDegree(uint64_t degree);
    BezierPaths &postTransform(const Matrix2d &m);
    BezierPaths postTransform(const Matrix2d &m) const;
    void reverse();
};
