// The wobble generator: resample the path so that turning is confined to one
// spacing either side of a vertex, then sample it every spacing / 48 and add
// the offset of the wobble shape.

#include "param/shape/wobblepathproc.h"

#include "utils/numeric/numeric.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kTol = 0.0001;

double directionDeg(const Point2d &from, const Point2d &to)
{
    return utils::_impl::radianOfVector(to.x - from.x, to.y - from.y) * kRadToDeg;
}

// (u, v) turned by deg.
Point2d rotated(double u, double v, double deg)
{
    const double r = deg * kDegToRad;
    const double c = std::cos(r), s = std::sin(r);
    return {u * c - v * s, u * s + v * c};
}

// The lemniscate's g = sqrt(cos 2α), 0 where cos 2α is negative.
double lobe(double alphaDeg)
{
    // At the ends of a lobe cos 2α should be 0 but can round to just below it, for example at α =
    // 135; the clamp keeps sqrt from returning NaN.
    const double c = std::cos(2 * alphaDeg * kDegToRad);
    return c >= 0 ? std::sqrt(c) : 0;
}

// Input points supply x and y only. Each early return comes before output is touched, so a refused
// path leaves the caller's points as they were.
template <class In, class Out>
void wobble(const WobbleParam &par, const std::vector<In> &input, std::vector<Out> &output)
{
    // The negated comparison also turns away a NaN spacing, which a plain s < 0.001 would let
    // through.
    const double s = par.wobbleSpace;
    if (!par.bEnable || !(s >= 0.001) || input.empty())
        return;

    // Resample.
    std::vector<Point2d> q;
    q.reserve(input.size() * 3);
    for (size_t i = 0; i + 1 < input.size(); ++i) {
        const Point2d a{input[i].x, input[i].y}, b{input[i + 1].x, input[i + 1].y};
        const double len = utils::_impl::distance(a.x - b.x, a.y - b.y);
        q.push_back(a);
        // With s = 1, a segment of length 1.2 gets no extra point, length 2 gets one at 1, and
        // length 4 gets two, at 1 and 3. Between 1.5 and 2.5 spacings a second point would fall
        // close to the first or before it.
        if (len > 1.5 * s) {
            const double f = s / len;
            q.push_back({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
            if (f < 0.4)
                q.push_back({b.x - (b.x - a.x) * f, b.y - (b.y - a.y) * f});
        }
    }
    // The loop pushes segment starts, so the final vertex is added here. A single input point
    // leaves q with one entry and a total of 0, which is refused below.
    q.push_back({input.back().x, input.back().y});

    const size_t m = q.size();
    std::vector<double> c(m, 0.0);
    // c[k] is the arc length from the start to q[k]. It never decreases, which the search in the
    // sampling loop relies on.
    for (size_t k = 1; k < m; ++k)
        c[k] = c[k - 1] + utils::_impl::distance(q[k].x - q[k - 1].x, q[k].y - q[k - 1].y);
    const double total = c.back();
    const double h = s / 48;
    // A path of length 0 has no direction; a huge one would not fit.
    if (!(total > 0) || !std::isfinite(total) || total / h + 2 > double(WobblePathProc::kMaxOutputPoints))
        return;

    std::vector<double> dir(m);
    // A closed path gives its first and last point the same direction, taken across the join, so
    // the wobble meets itself there. The test is exact equality. A total above 0 means m is at
    // least 2, so q[1] and q[m - 2] exist.
    const bool closed = q.front() == q.back();
    for (size_t k = 0; k < m; ++k) {
        if (k == 0 || k == m - 1)
            dir[k] = closed ? directionDeg(q[m - 2], q[1])
                            : (k == 0 ? directionDeg(q[0], q[1]) : directionDeg(q[m - 2], q[m - 1]));
        else
            dir[k] = directionDeg(q[k - 1], q[k + 1]);
    }

    const float rXf = par.wobbleDiaX * 0.5f;
    const float rYf = par.wobbleDiaY * 0.5f;
    const double rX = rXf, rY = rYf;
    const double diaX = par.wobbleDiaX, diaY = par.wobbleDiaY;

    output.reserve(output.size() + static_cast<size_t>(std::floor(total / h)));
    // The tolerance lets the sample at the very end through when the repeated additions of h land
    // slightly above total.
    for (double t = 0; t <= total + kTol; t += h) {
        // Locate the base point and the direction at arc length t.
        double at = t;
        const double ratio = at / total;
        // A position at a whole multiple of total is left alone: at t = total, fmod would give 0
        // and throw the last sample back to the start of the path.
        if (std::fabs(ratio - std::trunc(ratio)) >= kTol) {
            at = std::fmod(at, total);
            if (at < 0)
                at += total;
        }
        Point2d base = q.back();
        double theta = dir.back();
        if (m == 2) {
            const double f = at / total;
            base = {q[0].x + (q[1].x - q[0].x) * f, q[0].y + (q[1].y - q[0].y) * f};
            theta = directionDeg(q[0], q[1]);
        } else {
            for (size_t k = 0; k < m; ++k) {
                // A vertex within the tolerance is taken exactly, with its own direction, and the
                // first match wins when points coincide.
                if (std::fabs(c[k] - at) < kTol) {
                    base = q[k];
                    theta = dir[k];
                    break;
                }
                // k is at least 1 here, since c[0] is 0 and at isn't negative. The vertex before
                // lies at least kTol behind at and this one more than kTol ahead, so the division
                // can't be by zero even with duplicate points.
                if (c[k] - kTol > at) {
                    const double f = (at - c[k - 1]) / (c[k] - c[k - 1]);
                    base = {q[k - 1].x + (q[k].x - q[k - 1].x) * f,
                            q[k - 1].y + (q[k].y - q[k - 1].y) * f};
                    // Turning takes the short way round: from 170 to -170 the difference is -340,
                    // corrected to 20, so halfway gives 180 and not 0.
                    double delta = dir[k] - dir[k - 1];
                    if (delta < -180)
                        delta += 360;
                    else if (delta > 180)
                        delta -= 360;
                    theta = dir[k - 1] + f * delta;
                    break;
                }
            }
        }

        // The wobble shape's offset.
        const double phi = kTwoPi * t / s;
        Point2d off;
        switch (par.wobbleType) {
        // Turning by theta + 90 puts the first axis across the path and the second along it. Here
        // both use rX, which makes a circle.
        case 0:
            off = rotated(rX * std::cos(phi), rX * std::sin(phi), theta + 90);
            break;
        // The offset lies purely across the path, swinging rY to either side.
        case 1: {
            const double n = std::sin(phi) * rY;
            const double r = (theta + 90) * kDegToRad;
            off = {n * std::cos(r), n * std::sin(r)};
            break;
        }
        // An ellipse, with rY reaching across the path and rX along it.
        case 2:
            off = rotated(rY * std::cos(phi), rX * std::sin(phi), theta + 90);
            break;
        default: {
            // p runs from 0 to 180 once per spacing, 90 for each lobe of the figure-eight.
            double p = std::fmod(t * 180 / s, 180);
            if (p < 0)
                p += 180;
            if (par.wobbleType == 3) {
                // Alpha falls from 45 to -45, then climbs from 135 to 225. At p = 45 it is 0 and
                // the offset is diaY to one side; at p = 135 it is 180 and the offset is diaY to
                // the other. Both lobes meet at the base point, where g is 0.
                const double alpha = p < 90 ? 45 - p : p + 45;
                const double g = lobe(alpha);
                off = rotated(diaY * g * std::cos(alpha * kDegToRad),
                              diaX * g * std::sin(alpha * kDegToRad), theta + 90);
            } else {
                // Each remaining type value lands here. The lobes lie along the path: p = 45 gives
                // diaX ahead of the base point, p = 135 gives diaX behind it.
                const double alpha = p < 90 ? p - 45 : 315 - p;
                const double g = lobe(alpha);
                off = rotated(diaX * g * std::cos(alpha * kDegToRad),
                              diaY * g * std::sin(alpha * kDegToRad), theta);
            }
            break;
        }
        }
        // Value initialisation zeroes whatever members Out has besides x and y.
        Out point{};
        point.x = base.x + off.x;
        point.y = base.y + off.y;
        output.push_back(point);
    }
}

} // namespace

void WobblePathProc::doWobble(const std::vector<Point2d> &input, std::vector<Point2d> &output) const
{
    const WobbleParam par = m_par;
    wobble(par, input, output);
}

void WobblePathProc::doWobble(const std::vector<MPointF2d> &input,
                              std::vector<MPointF2d> &output) const
{
    const WobbleParam par = m_par;
    wobble(par, input, output);
}
