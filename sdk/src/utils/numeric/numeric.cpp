// Each float and double pair written once as a template; NaN and infinity are
// tested on the bit pattern so that -ffast-math builds keep them.

#include "utils/numeric/numeric.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace utils {

namespace _impl {

namespace {

template <typename T> struct Bits;
template <> struct Bits<float>
{
    using U = uint32_t;
    static constexpr U kExp = 0x7F800000u;
    static constexpr U kMantissa = 0x007FFFFFu;
};
template <> struct Bits<double>
{
    using U = uint64_t;
    static constexpr U kExp = 0x7FF0000000000000ull;
    static constexpr U kMantissa = 0x000FFFFFFFFFFFFFull;
};

template <typename T> bool nanOf(T v)
{
    auto u = std::bit_cast<typename Bits<T>::U>(v);
    return (u & Bits<T>::kExp) == Bits<T>::kExp && (u & Bits<T>::kMantissa) != 0;
}
template <typename T> bool infOf(T v)
{
    auto u = std::bit_cast<typename Bits<T>::U>(v);
    return (u & Bits<T>::kExp) == Bits<T>::kExp && (u & Bits<T>::kMantissa) == 0;
}
template <typename T> bool finiteOf(T v)
{
    return (std::bit_cast<typename Bits<T>::U>(v) & Bits<T>::kExp) != Bits<T>::kExp;
}

template <typename T> T cross(T ux, T uy, T vx, T vy) { return ux * vy - uy * vx; }

template <typename T> T ptSeg(T x1, T y1, T x2, T y2, T x3, T y3)
{
    return std::abs(std::hypot(x1 - x3, y1 - y3) + std::hypot(x2 - x3, y2 - y3)
                    - std::hypot(x1 - x2, y1 - y2));
}

template <typename T> T angleBySides(T a, T b, T c)
{
    if (c >= a + b || b >= a + c || a >= b + c)
        return 0;
    return std::acos((a * a + b * b - c * c) / (T(2) * a * b)) * T(180) / std::numbers::pi_v<T>;
}

template <typename T> T slope(T x1, T y1, T x2, T y2, double tolerance)
{
    const T dx = x2 - x1;
    if (-tolerance < double(dx) && double(dx) < tolerance)
        return std::numeric_limits<T>::max();
    return (y2 - y1) / dx;
}

template <typename T>
bool circle(T x1, T y1, T x2, T y2, T x3, T y3, T& cx, T& cy, T& radius, double tolerance)
{
    const T a = x1 - x3, b = y1 - y2, c = y1 - y3, d = x1 - x2;
    const double det = double(a) * double(b) - double(c) * double(d);
    if (-tolerance < det && det < tolerance)
        return false;
    const double l = (double(x1 * x1 - x3 * x3) + double(y1 * y1 - y3 * y3)) / 2;
    const double m = (double(x1 * x1 - x2 * x2) + double(y1 * y1 - y2 * y2)) / 2;
    cx = static_cast<T>((l * double(b) - m * double(c)) / det);
    cy = static_cast<T>((m * double(a) - l * double(d)) / det);
    radius = std::hypot(x1 - cx, y1 - cy);
    return true;
}

template <typename T> T radian3(T x1, T y1, T x2, T y2, T x3, T y3)
{
    const T ux = x1 - x2, uy = y1 - y2, vx = x3 - x2, vy = y3 - y2;
    return std::abs(std::atan2(cross(ux, uy, vx, vy), ux * vx + uy * vy));
}

template <typename T>
PointLinePosition side(T x1, T y1, T x2, T y2, T x3, T y3, double tolerance)
{
    const double d = double((x1 - x3) * (y2 - y3) - (x2 - x3) * (y1 - y3));
    if (std::abs(d) <= tolerance)
        return PointLinePosition::OnLine;
    return d > tolerance ? PointLinePosition::Left : PointLinePosition::Right;
}

template <typename T> bool segmentsMeet(T x1, T y1, T x2, T y2, T x3, T y3, T x4, T y4)
{
    if (std::min(x3, x4) > std::max(x1, x2) || std::min(y3, y4) > std::max(y1, y2)
        || std::min(x1, x2) > std::max(x3, x4) || std::min(y1, y2) > std::max(y3, y4))
        return false;
    if (cross(x1 - x3, y1 - y3, x4 - x3, y4 - y3) * cross(x2 - x3, y2 - y3, x4 - x3, y4 - y3) > 0)
        return false;
    if (cross(x3 - x1, y3 - y1, x2 - x1, y2 - y1) * cross(x4 - x1, y4 - y1, x2 - x1, y2 - y1) > 0)
        return false;
    return true;
}

template <typename T>
bool crossPoint(T x1, T y1, T x2, T y2, T x3, T y3, T x4, T y4, T& x, T& y, double tolerance)
{
    const T m = (x4 - x3) * (y2 - y1);
    const T o = (y4 - y3) * (x2 - x1);
    const T d = m - o;
    if (std::abs(double(d)) < tolerance)
        return false;
    const T rx = ((x4 - x3) * (x2 - x1) * (y3 - y1) + m * x1 - o * x3) / d;
    const T ry = -((y4 - y3) * (y2 - y1) * (x3 - x1) + o * y1 - m * y3) / d;
    // Callers compare these with float geometry: keep the two overloads alike.
    x = static_cast<float>(rx);
    y = static_cast<float>(ry);
    return true;
}

} // namespace

bool isNaN(float v) { return nanOf(v); }
bool isNaN(double v) { return nanOf(v); }
bool isInf(float v) { return infOf(v); }
bool isInf(double v) { return infOf(v); }
bool isFinite(float v) { return finiteOf(v); }
bool isFinite(double v) { return finiteOf(v); }

float distance(float dx, float dy) { return std::hypot(dx, dy); }
double distance(double dx, double dy) { return std::hypot(dx, dy); }

float distanceSmooth(float x1, float y1, float x2, float y2)
{
    return std::max(std::abs(x1 - x2), std::abs(y1 - y2));
}
double distanceSmooth(double x1, double y1, double x2, double y2)
{
    return std::max(std::abs(x1 - x2), std::abs(y1 - y2));
}

float distancePtToSegSmooth(float x1, float y1, float x2, float y2, float x3, float y3)
{
    return ptSeg(x1, y1, x2, y2, x3, y3);
}
double distancePtToSegSmooth(double x1, double y1, double x2, double y2, double x3, double y3)
{
    return ptSeg(x1, y1, x2, y2, x3, y3);
}

float radianOfVector(float x, float y)
{
    const float a = std::atan2(y, x);
    return a < 0 ? static_cast<float>(double(a) + 2 * std::numbers::pi) : a;
}
double radianOfVector(double x, double y)
{
    const double a = std::atan2(y, x);
    return a < 0 ? a + 2 * std::numbers::pi : a;
}

float calcAngleBySides(float a, float b, float c) { return angleBySides(a, b, c); }
double calcAngleBySides(double a, double b, double c) { return angleBySides(a, b, c); }

float calcSlopeByPoints(float x1, float y1, float x2, float y2, double tolerance)
{
    return slope(x1, y1, x2, y2, tolerance);
}
double calcSlopeByPoints(double x1, double y1, double x2, double y2, double tolerance)
{
    return slope(x1, y1, x2, y2, tolerance);
}

bool circleFrom3Points(float x1, float y1, float x2, float y2, float x3, float y3, float& cx,
                       float& cy, float& radius, double tolerance)
{
    return circle(x1, y1, x2, y2, x3, y3, cx, cy, radius, tolerance);
}
bool circleFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3,
                       double& cx, double& cy, double& radius, double tolerance)
{
    return circle(x1, y1, x2, y2, x3, y3, cx, cy, radius, tolerance);
}

float radianOf3Point(float x1, float y1, float x2, float y2, float x3, float y3)
{
    return radian3(x1, y1, x2, y2, x3, y3);
}
double radianOf3Point(double x1, double y1, double x2, double y2, double x3, double y3)
{
    return radian3(x1, y1, x2, y2, x3, y3);
}

PointLinePosition pointLinePosition(float x1, float y1, float x2, float y2, float x3, float y3,
                                    double tolerance)
{
    return side(x1, y1, x2, y2, x3, y3, tolerance);
}
PointLinePosition pointLinePosition(double x1, double y1, double x2, double y2, double x3,
                                    double y3, double tolerance)
{
    return side(x1, y1, x2, y2, x3, y3, tolerance);
}

bool isLineCross(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    return segmentsMeet(x1, y1, x2, y2, x3, y3, x4, y4);
}
bool isLineCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                 double y4)
{
    return segmentsMeet(x1, y1, x2, y2, x3, y3, x4, y4);
}

bool lineCrossPoint(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    float& x, float& y, double tolerance)
{
    return crossPoint(x1, y1, x2, y2, x3, y3, x4, y4, x, y, tolerance);
}
bool lineCrossPoint(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                    double y4, double& x, double& y, double tolerance)
{
    return crossPoint(x1, y1, x2, y2, x3, y3, x4, y4, x, y, tolerance);
}

} // namespace _impl

uint64_t LogBinomial(uint64_t n, uint64_t k)
{
    if (k > n)
        return 0;
    double s1 = 0, s2 = 0;
    for (uint64_t i = 0; i < k; ++i)
        s1 += std::log(double(n - i));
    for (uint64_t i = k; i >= 1; --i)
        s2 += std::log(double(i));
    const double v = std::round(std::exp(s1 - s2));
    // Past 2^64 the value has no unsigned form: saturate instead of overflowing.
    if (!(v < 18446744073709551616.0))
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(v);
}

float invertSqrtRoot(float x)
{
    const int32_t i = 0x5F375A86 - (std::bit_cast<int32_t>(x) >> 1);
    const float y = std::bit_cast<float>(i);
    return y * (1.5f - 0.5f * x * y * y);
}

double invertSqrtRoot(double x)
{
    const int64_t i = 0x5FE6EB50C7AA19F9LL - (std::bit_cast<int64_t>(x) >> 1);
    const double y = std::bit_cast<double>(i);
    return y * (1.5 - 0.5 * x * y * y);
}

void polarToRect(float r, float angleDeg, float& first, float& second)
{
    const float t = angleDeg * std::numbers::pi_v<float> / 180.0f;
    first = r * std::sin(t);
    second = r * std::cos(t);
}
void polarToRect(double r, double angleDeg, double& first, double& second)
{
    const double t = angleDeg * std::numbers::pi / 180.0;
    first = r * std::sin(t);
    second = r * std::cos(t);
}

void rectToPolar(float x, float y, float& first, float& second)
{
    first = std::hypot(x, y);
    second = std::atan2(y, x) * 180.0f / std::numbers::pi_v<float>;
}
void rectToPolar(double x, double y, double& first, double& second)
{
    first = std::hypot(x, y);
    second = std::atan2(y, x) * 180.0 / std::numbers::pi;
}

} // namespace utils
