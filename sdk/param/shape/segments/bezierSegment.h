#pragma once

// Curve segments: lines, circular arcs, Bézier curves up to the cubic, NURBS
// curves and cardinal splines, made from a kind number or from their JSON
// form. Every save writes "type" first; no kind's load reads it.

#include "param/param_global.h"
#include "param/seriobject.h"
#include "param/shape/matrix2d.h"
#include "param/shape/pathconcept.h"
#include "param/shape/point2d.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

enum class SegmentType : int32_t {
    Line = 1,
    Arc = 2,
    Bezier = 3,
    NURBS = 4,
    CardinalSpline = 5,
};

class PARAM_API SegmentBase {
public:
    explicit SegmentBase(SegmentType kind);
    SegmentBase(const SegmentBase &) = default;
    SegmentBase &operator=(const SegmentBase &) = default;

    // Read and write "type" only, without raising their failures.
    virtual SdkError load(const SeriObject &from);
    virtual SdkError save(SeriObject &to) const;
    virtual ~SegmentBase();

    // Empty for a value outside 1 to 5.
    static std::shared_ptr<SegmentBase> createSegment(SegmentType kind);
    // The kind named by "type", loaded from the same object; empty when the
    // kind is unknown or the load fails.
    static std::shared_ptr<SegmentBase> createSegment(const SeriObject &from);

    SegmentType type;
};

class PARAM_API LineSegment : public SegmentBase {
public:
    LineSegment();
    SdkError load(const SeriObject &from) override;
    SdkError save(SeriObject &to) const override;

    Point2d start;
    Point2d end;
};

enum class ArcParamType : uint8_t {
    ThreePoints = 1,    // start, a point on the arc, end
    TwoPointsBulge = 2, // start, end, bulge
};

class PARAM_API ArcSegment : public SegmentBase {
public:
    explicit ArcSegment(ArcParamType kind = ArcParamType::ThreePoints);
    // NotSupported, not raised, for a paramType other than 1 and 2.
    SdkError load(const SeriObject &from) override;
    SdkError save(SeriObject &to) const override;

    ArcParamType paramType;
    // Each paramType uses its own three of these.
    Point2d start;
    Point2d arc;
    Point2d end;
    double bulge = 0;
};

// Points 0 to degree are in use; degree 0 is a single point. Element access
// and the end points need 1 to 3: a broken precondition stops the process
// with its condition rather than touch memory past the four points.
class PARAM_API BezierSegment : public SegmentBase {
public:
    static const uint64_t g_maxDegree;

    BezierSegment();
    BezierSegment(uint64_t degree, const Point2d &p0, const Point2d &p1, const Point2d &p2,
                  const Point2d &p3);

    // ParseError, not raised, when "points" does not fit the degree.
    SdkError load(const SeriObject &from) override;
    SdkError save(SeriObject &to) const override;

    // Degrees above 3 are refused; the points stay.
    void setDegree(uint64_t degree);
    uint64_t getDegree() const { return degree; }

    Point2d &operator[](size_t index);
    Point2d operator[](size_t index) const;
    Point2d *data() { return points; }
    const Point2d *data() const { return points; }
    size_t size() const { return degree + 1; }
    Point2d &firstPoint();
    Point2d firstPoint() const;
    Point2d &lastPoint();
    Point2d lastPoint() const;

    void reverse();
    BezierSegment &postTransform(const Matrix2d &m);
    BezierSegment postTransform(const Matrix2d &m) const;

private:
    uint64_t degree = 0;
    Point2d points[4];
};

// A NURBS control point; the weight has no JSON form.
struct WeightedPoint2d {
    double x = 0;
    double y = 0;
    double weight = 1.0;
};

class PARAM_API NURBSSegment : public SegmentBase {
public:
    NURBSSegment();
    SdkError load(const SeriObject &from) override;
    SdkError save(SeriObject &to) const override;

    uint64_t degree = 0;
    PathConcept<WeightedPoint2d> controlPoints;
    std::vector<double> knots;
};

class PARAM_API CardinalSplineSegment : public SegmentBase {
public:
    CardinalSplineSegment();
    SdkError load(const SeriObject &from) override;
    SdkError save(SeriObject &to) const override;

    double tension = 0;
    PathConcept<Point2d> knots; // the points the spline passes through
};
