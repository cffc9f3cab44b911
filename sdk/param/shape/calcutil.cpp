// CalcUtil: most operations forward to the utilities' plane geometry with
// the tolerance fixed here.

#include "param/shape/calcutil.h"

#include "param/paramlog.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

namespace impl = utils::_impl;

constexpr double kRadToDeg = 57.29577951308232;

// Strictly inside the box of the segment ab widened by 1e-4.
bool inWidenedBox(const Point2d &p, const Point2d &a, const Point2d &b)
{
    const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return p.x > x0 - 1e-4 && p.x < x0 + std::fabs(a.x - b.x) + 1e-4 && p.y > y0 - 1e-4 &&
           p.y < y0 + std::fabs(a.y - b.y) + 1e-4;
}

} // namespace

Point2d CalcUtil::getMidPoint(const Point &a, const Point &b)
{
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

double CalcUtil::calcAngleBySide(double s1, double s2, double s3)
{
    return impl::calcAngleBySides(s1, s2, s3);
}

double CalcUtil::lineAngleX(const Point &a, const Point &b)
{
    return impl::radianOfVector(b.x - a.x, b.y - a.y) * kRadToDeg;
}

double CalcUtil::lineSlope(const Point &a, const Point &b)
{
    return impl::calcSlopeByPoints(a.x, a.y, b.x, b.y, 1e-8);
}

bool CalcUtil::getCircleFrom3P(const Point &a, const Point &b, const Point &c, Point &centre,
                               double &radius)
{
    return impl::circleFrom3Points(a.x, a.y, b.x, b.y, c.x, c.y, centre.x, centre.y, radius, 1e-4);
}

double CalcUtil::radianOf3Point(const Point &a, const Point &b, const Point &c)
{
    return impl::radianOf3Point(a.x, a.y, b.x, b.y, c.x, c.y);
}

double CalcUtil::distance(const Point2i &a, const Point2i &b)
{
    return impl::distance(double(a.x) - double(b.x), double(a.y) - double(b.y));
}

double CalcUtil::distance(const Point &a, const Point &b)
{
    return impl::distance(a.x - b.x, a.y - b.y);
}

double CalcUtil::distanceSmooth(const Point &a, const Point &b)
{
    return impl::distanceSmooth(a.x, a.y, b.x, b.y);
}

double CalcUtil::distancePtToSegSmooth(const Point &a, const Point &b, const Point &p)
{
    return impl::distancePtToSegSmooth(a.x, a.y, b.x, b.y, p.x, p.y);
}

int8_t CalcUtil::orientation3P(const Point &a, const Point &b, const Point &c)
{
    const double v = (c.x - a.x) * (b.y - a.y) - (b.x - a.x) * (c.y - a.y);
    if (v > -1e-6 && v < 1e-6)
        return 0;
    return v > 0 ? 1 : -1;
}

utils::PointLinePosition CalcUtil::pointAtLineLeftRight(const Point &a, const Point &b,
                                                        const Point &c)
{
    return impl::pointLinePosition(a.x, a.y, b.x, b.y, c.x, c.y, 1e-6);
}

Point2d CalcUtil::normalPnt(const Point &p, double w, double h)
{
    return {std::min(w * 0.5, std::max(-w * 0.5, p.x)), std::min(h * 0.5, std::max(-h * 0.5, p.y))};
}

bool CalcUtil::onSegment(const Point &p, const Point &q, const Point &r, double tol)
{
    if (tol > 1e-7)
        return std::fabs(distance(p, q) + distance(r, q) - distance(p, r)) < tol;
    return orientation3P(p, r, q) == 0 && inWidenedBox(q, p, r);
}

bool CalcUtil::getTwoLineIntersectPt(const Point &a, const Point &b, const Point &c,
                                     const Point &d, Point &out)
{
    if (impl::lineCrossPoint(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, out.x, out.y, 1e-6))
        return true;
    out = {0, 0};
    return false;
}

bool CalcUtil::getTwoLineSegIntersectPt(const Point &a, const Point &b, const Point &c,
                                        const Point &d, Point &out)
{
    Point p;
    if (!impl::lineCrossPoint(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, p.x, p.y, 1e-6))
        return false;
    out = p;
    return inWidenedBox(p, a, b) && inWidenedBox(p, c, d);
}

bool CalcUtil::getExtensionCord(const Point &a, const Point &b, double len, Point &out)
{
    if (a == b) {
        out = b;
        return false;
    }
    const double l = distance(a, b);
    out = {b.x + (b.x - a.x) * len / l, b.y + (b.y - a.y) * len / l};
    return true;
}

int CalcUtil::getTwoLineSegIntersect(const Point &a, const Point &b, const Point &c,
                                     const Point &d, Points &points, double tol)
{
    points.clear();
    const int8_t o1 = orientation3P(a, b, c), o2 = orientation3P(a, b, d);
    const int8_t o3 = orientation3P(c, d, a), o4 = orientation3P(c, d, b);
    if (o1 != o2 && o3 != o4) {
        Point p;
        if (!getTwoLineSegIntersectPt(a, b, c, d, p))
            return 0;
        points.push_back(p);
        return 1;
    }
    if (o1 == 0 && onSegment(a, c, b, 0)) {
        points = {c, b};
        return 2;
    }
    if (o2 == 0 && onSegment(a, d, b, 0)) {
        points = {a, d};
        return 3;
    }
    if (o3 == 0 && onSegment(c, a, d, 0)) {
        points = {a, d};
        return 4;
    }
    if (o4 == 0 && onSegment(c, b, d, 0)) {
        points = {c, b};
        return 5;
    }
    if (tol <= 1e-7)
        return 0;
    if (onSegment(c, a, d, tol)) {
        points = {a};
        return 6;
    }
    if (onSegment(c, b, d, tol)) {
        points = {b};
        return 7;
    }
    if (onSegment(a, c, b, tol)) {
        points = {c};
        return 8;
    }
    if (onSegment(a, d, b, tol)) {
        points = {d};
        return 9;
    }
    return 0;
}

uint64_t CalcUtil::secantLineByRect(const Point &a, const Point &b, const Rect2d &rect,
                                    Points &points)
{
    const double x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    auto inside = [&](const Point &p) {
        return x - 1e-4 < p.x && p.x < x + w + 1e-4 && y - 1e-4 < p.y && p.y < y + h + 1e-4;
    };
    const Point edges[4][2] = {
        {{x, y + h}, {x, y}},
        {{x, y + h}, {x + w, y + h}},
        {{x + w, y + h}, {x + w, y}},
        {{x, y}, {x + w, y}},
    };
    auto meets = [&](int edge, Point &p) {
        return getTwoLineSegIntersectPt(a, b, edges[edge][0], edges[edge][1], p);
    };

    const bool aIn = inside(a), bIn = inside(b);
    Point p;
    if (aIn && bIn) {
        points.push_back(a);
        points.push_back(b);
    } else if (aIn) {
        points.push_back(a);
        bool found = false;
        for (int e = 0; e < 3 && !found; ++e)
            if (meets(e, p) && p != a) {
                points.push_back(p);
                found = true;
            }
        if (!found && meets(3, p))
            points.push_back(p);
    } else if (bIn) {
        bool found = false;
        for (int e = 0; e < 3 && !found; ++e)
            if (meets(e, p) && p != b) {
                points.push_back(p);
                found = true;
            }
        if (!found && meets(3, p))
            points.push_back(p);
        points.push_back(b);
    } else {
        Points hits;
        for (int e = 0; e < 4; ++e)
            if (meets(e, p))
                hits.push_back(p);
        if (hits.size() > 2) {
            Points kept{hits[0]};
            for (size_t i = 1; i < hits.size(); ++i)
                if (hits[i] != hits[0]) {
                    kept.push_back(hits[i]);
                    break;
                }
            hits.swap(kept);
        }
        if (hits.size() == 2 &&
            ((hits[1].x - hits[0].x) * (b.x - a.x) < 0 || (hits[1].y - hits[0].y) * (b.y - a.y) < 0))
            std::swap(hits[0], hits[1]);
        points.insert(points.end(), hits.begin(), hits.end());
    }
    const uint64_t n = points.size();
    if (n != 0 && n != 2)
        PARAM_LOG(LogLevel::Error, "shape/calcutil")
            .write("the valid points size is error : ")
            .write(static_cast<unsigned long long>(n));
    return n;
}

void CalcUtil::convertPath(const Path2d &source, PathData &target)
{
    target.points.clear();
    target.points.reserve(source.points.size());
    for (const auto &p : source.points)
        target.points.push_back({p.x, p.y, 0});
    target.kind = source.kind;
}

void CalcUtil::convertPath(const PathData &source, Path2d &target)
{
    target.points.clear();
    target.points.reserve(source.points.size());
    for (const auto &p : source.points)
        target.points.push_back({p.x, p.y});
    target.kind = source.kind;
}

void CalcUtil::convertPath(const Paths2d &source, UnitPath &target)
{
    for (const auto &path : source.paths) {
        PathData d;
        convertPath(path, d);
        target.paths.push_back(std::move(d));
    }
    target.bounds = source.bounds();
    target.kind = source.kind;
}

void CalcUtil::convertPath(const UnitPath &source, Paths2d &target)
{
    for (const auto &data : source.paths) {
        Path2d p;
        convertPath(data, p);
        target.paths.push_back(std::move(p));
    }
    target.kind = source.kind;
}

void CalcUtil::convertPath(const MultiPaths2d &source, ShapePath &target)
{
    for (const auto &member : source) {
        UnitPath unit;
        convertPath(member, unit);
        target.units.push_back(std::move(unit));
    }
    target.bounds = source.bounds();
}

void CalcUtil::convertPath(const ShapePath &source, MultiPaths2d &target)
{
    for (const auto &unit : source.units) {
        Paths2d paths;
        convertPath(unit, paths);
        target.push_back(std::move(paths));
    }
}

void CalcUtil::convertPath(const PathData &source, UnitPath &target)
{
    target.bounds = Rect2d::boundsOf(source.points);
    target.paths.push_back(source);
}

void CalcUtil::convertPath(const UnitPath &source, ShapePath &target)
{
    target.bounds = source.bounds;
    target.units.push_back(source);
}
