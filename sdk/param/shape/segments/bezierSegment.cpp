// The curve segments' creation, JSON forms and Bézier operations.

#include "param/shape/segments/bezierSegment.h"

#include "param/serirule.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Checked in every build: a wrong degree would reach past the four points.
[[noreturn]] void preconditionFailed(const char *condition)
{
    std::fprintf(stderr, "shape/segments/bezierSegment: precondition failed: %s\n", condition);
    // Aborting keeps the promise of noreturn, so code after a failed check never runs with a bad
    // index.
    std::abort();
}

// The macro is a single expression, so it fits wherever a statement ending in a semicolon does,
// and it passes the text of the condition on to the message.
#define BEZIER_EXPECT(condition) ((condition) ? void(0) : preconditionFailed(#condition))

// A list of point objects, replaced whole (and its kind set to 1) only when
// every element reads.
template <class P>
SdkError readPointList(const SeriObject &from, const char *key, PathConcept<P> &path)
{
    SeriArray arr(utils::JsonLoad::instance);
    SdkError rc = from.getSeriArray(key, arr);
    if (rc != SdkError::Success)
        return rc;
    // The points are gathered in a separate list, so any early return below leaves the path as it
    // was.
    std::vector<P> fresh(arr.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        SeriObject element(utils::JsonLoad::instance);
        if ((rc = arr.getSeriObject(i, element)) != SdkError::Success)
            return rc;
        double x = 0, y = 0;
        if ((rc = element.get("x", x)) != SdkError::Success ||
            (rc = element.get("y", y)) != SdkError::Success)
            return rc;
        // Coordinates are read as double and then converted to the coordinate type of P; other
        // members of P keep their defaults.
        fresh[i].x = x;
        fresh[i].y = y;
    }
    path.points.swap(fresh);
    path.kind = 1;
    return SdkError::Success;
}

template <class P>
SdkError writePointList(SeriObject &to, const char *key, const PathConcept<P> &path)
{
    SeriArray arr(utils::JsonSave::instance);
    arr.reserve(path.points.size());
    // Each point becomes an object with x and y, the form readPointList expects. The path's kind
    // is not written, so a kind other than 1 does not survive a round trip.
    for (const auto &p : path.points) {
        SeriObject element(utils::JsonSave::instance);
        SdkError rc = element.set("x", p.x);
        if (rc == SdkError::Success)
            rc = element.set("y", p.y);
        if (rc == SdkError::Success)
            rc = arr.addSeriObject(std::move(element));
        if (rc != SdkError::Success)
            return rc;
    }
    return to.setSeriArray(key, std::move(arr));
}

} // namespace

SegmentBase::SegmentBase(SegmentType kind) : type(kind) {}
SegmentBase::~SegmentBase() = default;

SdkError SegmentBase::load(const SeriObject &from)
{
    int32_t t = 0;
    const SdkError rc = from.get("type", t);
    if (rc == SdkError::Success)
        type = static_cast<SegmentType>(t);
    return rc;
}

SdkError SegmentBase::save(SeriObject &to) const
{
    return to.set("type", static_cast<int32_t>(type));
}

std::shared_ptr<SegmentBase> SegmentBase::createSegment(SegmentType kind)
{
    // There is no default case, so a number outside the enumerators falls through to the null
    // result. A new segment type needs a case here, or it cannot be created from JSON.
    switch (kind) {
    case SegmentType::Line:
        return std::make_shared<LineSegment>();
    case SegmentType::Arc:
        return std::make_shared<ArcSegment>();
    case SegmentType::Bezier:
        return std::make_shared<BezierSegment>();
    case SegmentType::NURBS:
        return std::make_shared<NURBSSegment>();
    case SegmentType::CardinalSpline:
        return std::make_shared<CardinalSplineSegment>();
    }
    return nullptr;
}

std::shared_ptr<SegmentBase> SegmentBase::createSegment(const SeriObject &from)
{
    const int32_t kind = from.load("type", 0);
    auto segment = createSegment(static_cast<SegmentType>(kind));
    // The factory returns null for an unknown type, hence the test before loading. A segment whose
    // load fails is dropped, so the caller gets either a loaded segment or null.
    if (segment && segment->load(from) != SdkError::Success)
        segment.reset();
    return segment;
}

LineSegment::LineSegment() : SegmentBase(SegmentType::Line) {}

SdkError LineSegment::load(const SeriObject &from)
{
    // The type is not read here: the constructor has set it, and createSegment has already used
    // the stored one to choose the class.
    return seri::Reader(from).point("start", start).point("end", end);
}

SdkError LineSegment::save(SeriObject &to) const
{
    // The type goes in first because createSegment needs it to choose the class when reading back.
    const SdkError rc = SegmentBase::save(to);
    if (rc != SdkError::Success)
        return rc;
    return seri::Writer(to).point("start", start).point("end", end);
}

ArcSegment::ArcSegment(ArcParamType kind) : SegmentBase(SegmentType::Arc), paramType(kind) {}

SdkError ArcSegment::load(const SeriObject &from)
{
    uint8_t kind = static_cast<uint8_t>(paramType);
    seri::Reader r(from);
    if (r("paramType", kind).stopped())
        return r;
    // The kind is stored before the points are read, because it decides which keys follow. An
    // unknown number therefore stays in paramType even though the result is NotSupported.
    paramType = static_cast<ArcParamType>(kind);
    switch (paramType) {
    case ArcParamType::ThreePoints:
        return r.point("start", start).point("arc", arc).point("end", end);
    case ArcParamType::TwoPointsBulge:
        return r.point("start", start).point("end", end)("bulge", bulge);
    }
    return SdkError::NotSupported;
}

SdkError ArcSegment::save(SeriObject &to) const
{
    const SdkError rc = SegmentBase::save(to);
    if (rc != SdkError::Success)
        return rc;
    seri::Writer w(to);
    // The kind must accompany the points, since load picks its keys by it. For an unknown kind,
    // the type and paramType are already in the target when NotSupported is returned.
    if (w("paramType", static_cast<uint8_t>(paramType)).stopped())
        return w;
    switch (paramType) {
    case ArcParamType::ThreePoints:
        return w.point("start", start).point("arc", arc).point("end", end);
    case ArcParamType::TwoPointsBulge:
        return w.point("start", start).point("end", end)("bulge", bulge);
    }
    return SdkError::NotSupported;
}

// The highest degree is also the highest index into the four stored points, so raising it requires
// more storage, another constructor point and another case in reverse.
const uint64_t BezierSegment::g_maxDegree = 3;

BezierSegment::BezierSegment() : SegmentBase(SegmentType::Bezier) {}

BezierSegment::BezierSegment(uint64_t d, const Point2d &p0, const Point2d &p1, const Point2d &p2,
                             const Point2d &p3)
    : SegmentBase(SegmentType::Bezier), degree(d), points{p0, p1, p2, p3}
{
    // A degree above 3 aborts here, while setDegree ignores one and load reports it as ParseError.
    // Degree 0 is accepted, though the point accessors below refuse it.
    BEZIER_EXPECT(degree <= g_maxDegree);
}

SdkError BezierSegment::load(const SeriObject &from)
{
    uint64_t d = 0;
    const SdkError got = from.get("degree", d);
    SeriArray pts(utils::JsonLoad::instance);
    if (got == SdkError::Success) {
        // An excessive degree is never stored, so degree cannot index past the points. The error
        // for it waits until the points array has been fetched, so a stopping error from that
        // fetch takes precedence.
        if (d <= g_maxDegree)
            degree = d;
        const SdkError rc = from.getSeriArray("points", pts);
        // If the points cannot be fetched and the error is not a stopping one, the load succeeds
        // with the new degree and the points already held.
        if (rc != SdkError::Success)
            return seri::stops(rc) ? rc : SdkError::Success;
        // A curve of degree d has d + 1 points, so degree 2 needs an array of exactly three.
        if (d > g_maxDegree || pts.size() != d + 1)
            return SdkError::ParseError;
    } else {
        if (seri::stops(got))
            return got;
        const SdkError rc = from.getSeriArray("points", pts);
        if (rc != SdkError::Success && seri::stops(rc))
            return rc;
        // Without a readable degree, the point count supplies it: four points give degree 3 and
        // one gives degree 0. An array that cannot be read counts as zero points and ends in
        // ParseError.
        const size_t n = rc == SdkError::Success ? pts.size() : 0;
        if (n < 1 || n > g_maxDegree + 1)
            return SdkError::ParseError;
        degree = n - 1;
    }

    // Both branches leave degree at most 3 and pts with degree + 1 elements, so both indexes stay
    // in range. Points beyond the degree keep their old values.
    for (uint64_t i = 0; i <= degree; ++i) {
        SeriArray xy(utils::JsonLoad::instance);
        SdkError rc = pts.getSeriArray(i, xy);
        if (rc != SdkError::Success) {
            if (seri::stops(rc))
                return rc;
            // A pair that fails with a non-stopping error is skipped, and its point keeps the
            // coordinates it had.
            continue;
        }
        double v = 0;
        const size_t n = xy.size();
        if (n >= 1) {
            if ((rc = xy.get(0, v)) != SdkError::Success) {
                if (seri::stops(rc))
                    return rc;
                continue;
            }
            // x is stored before y is read, so a bad or absent y leaves a point with the new x and
            // the old y. A later stopping error does not undo the points already stored.
            points[i].x = v;
        }
        if (n >= 2) {
            if ((rc = xy.get(1, v)) != SdkError::Success) {
                if (seri::stops(rc))
                    return rc;
                continue;
            }
            points[i].y = v;
        }
    }
    return SdkError::Success;
}

SdkError BezierSegment::save(SeriObject &to) const
{
    const SdkError rc = SegmentBase::save(to);
    if (rc != SdkError::Success)
        return rc;
    seri::Writer w(to);
    if (w("degree", degree).stopped())
        return w;
    SeriArray all(utils::JsonSave::instance);
    // Points are written as [x, y] arrays, not as the x and y objects of the other curves. The
    // second bound keeps the index inside the four points whatever degree holds.
    for (uint64_t i = 0; i <= degree && i <= g_maxDegree; ++i) {
        SeriArray xy(utils::JsonSave::instance);
        SdkError add = xy.add(points[i].x);
        if (add == SdkError::Success)
            add = xy.add(points[i].y);
        if (add != SdkError::Success && seri::stops(add))
            return add;
        all.addSeriArray(std::move(xy));
    }
    return w.step([&] { return to.setSeriArray("points", std::move(all)); });
}

void BezierSegment::setDegree(uint64_t d)
{
    // A larger degree is ignored without notice and the old one stays. Raising the degree exposes
    // whatever the further points already hold, so set them as well.
    if (d <= g_maxDegree)
        degree = d;
}

Point2d &BezierSegment::operator[](size_t index)
{
    // The upper bound is the degree and not the storage: for degree 2, index 3 aborts although a
    // fourth point exists. Degree 0 aborts for every index.
    BEZIER_EXPECT(degree != 0 && degree <= g_maxDegree && index <= degree);
    return points[index];
}

Point2d BezierSegment::operator[](size_t index) const
{
    BEZIER_EXPECT(degree != 0 && degree <= g_maxDegree && index <= degree);
    return points[index];
}

Point2d &BezierSegment::firstPoint()
{
    BEZIER_EXPECT(degree != 0 && degree <= g_maxDegree);
    return points[0];
}

Point2d BezierSegment::firstPoint() const
{
    BEZIER_EXPECT(degree != 0 && degree <= g_maxDegree);
    return points[0];
}

Point2d &BezierSegment::lastPoint()
{
    BEZIER_EXPECT(degree != 0 && degree <= g_maxDegree);
    // The end point sits at the index equal to the degree, so it moves when setDegree changes it:
    // points[1] for a line, points[3] for a cubic.
    return points[degree];
}

Point2d BezierSegment::lastPoint() const
{
    BEZIER_EXPECT(degree != 0 && degree <= g_maxDegree);
    return points[degree];
}

void BezierSegment::reverse()
{
    // Reversing the control points runs the same curve backwards. For degree 2 the middle point
    // stays in place; for degree 3 the inner pair must be swapped too, or the shape would change.
    // Degree 0 has nothing to swap.
    switch (degree) {
    case 1:
        std::swap(points[0], points[1]);
        break;
    case 2:
        std::swap(points[0], points[2]);
        break;
    case 3:
        std::swap(points[0], points[3]);
        std::swap(points[1], points[2]);
        break;
    default:
        break;
    }
}

BezierSegment &BezierSegment::postTransform(const Matrix2d &m)
{
    // Mapping the control points maps the whole curve, because an affine transform preserves the
    // weighted sums that define it. Points beyond the degree are not transformed.
    for (uint64_t i = 0; i <= degree && i <= g_maxDegree; ++i)
        points[i] = m.mapPoint(points[i]);
    return *this;
}

BezierSegment BezierSegment::postTransform(const Matrix2d &m) const
{
    BezierSegment copy(*this);
    // copy is not const, so this calls the overload that transforms in place, and the result is
    // returned by value.
    return copy.postTransform(m);
}

NURBSSegment::NURBSSegment() : SegmentBase(SegmentType::NURBS) {}

SdkError NURBSSegment::load(const SeriObject &from)
{
    // The keys and their order match save. Here knots is a plain list, while the control points
    // are x and y objects.
    return seri::Reader(from)("degree", degree)
        .step([&] { return readPointList(from, "controlPoints", controlPoints); })
        .list("knots", knots);
}

SdkError NURBSSegment::save(SeriObject &to) const
{
    const SdkError rc = SegmentBase::save(to);
    if (rc != SdkError::Success)
        return rc;
    return seri::Writer(to)("degree", degree)
        .step([&] { return writePointList(to, "controlPoints", controlPoints); })
        .list("knots", knots);
}

CardinalSplineSegment::CardinalSplineSegment() : SegmentBase(SegmentType::CardinalSpline) {}

SdkError CardinalSplineSegment::load(const SeriObject &from)
{
    return seri::Reader(from)("tension", tension).step([&] {
        // Under the same key that NURBSSegment uses for its list, this class keeps points: its
        // knots are x and y objects read by readPointList, so the two forms are not
        // interchangeable.
        return readPointList(from, "knots", knots);
    });
}

SdkError CardinalSplineSegment::save(SeriObject &to) const
{
    const SdkError rc = SegmentBase::save(to);
    if (rc != SdkError::Success)
        return rc;
    return seri::Writer(to)("tension", tension).step([&] {
        return writePointList(to, "knots", knots);
    });
}
