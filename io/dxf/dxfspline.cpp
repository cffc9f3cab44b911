// DXF splines: the SPLINE record, its exact conversion to Bezier pieces
// where the knot vector allows, otherwise adaptive flattening and fitting.

#include "io/dxf/dxfspline.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/dmatrix2.h"
#include "app/core/linemath.h"
#include "app/core/rect2.h"
#include "io/dxf/dxfpath.h"
#include "io/dxf/dxftranslator.h"
#include "model/document/appprefs.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Reads a SPLINE record into a DxfSpline, refuses malformed data, and turns the rest into vertices
// and primitives of a PathShape. Control points and knots come from the record or are built from
// its fit points by interpolate. isWellFormed must pass before prepare, which sets the weights and
// the domain that pointAt and flatten depend on. toBeziers is then tried first, and when it
// returns false, flatten samples the curve through pointAt. The curve's lists are shared state
// that these steps rewrite in place, keeping control points + degree + 1 knots.
bool debugOn()
{
    // Relaxed order is enough because the flag only decides whether log text is written; no other
    // data is published through it.
    return debugLogFlag.load(std::memory_order_relaxed);
}

Point2 toPoint(const QPointF &p)
{
    return Point2(float(p.x()), float(p.y()));
}

// The p + 1 basis functions of degree p that are not zero at u in the knot
// span [knots[k], knots[k + 1]), by the triangular scheme (the recursion's
// values in O(p^2) time).
void spanBasis(const QList<double> &knots, int k, int p, double u, std::vector<double> &N)
{
    // The caller must supply p knots on each side of the span. N[j] belongs to control point k - p
    // + j. For p = 1 on a span from 0 to 1, u = 0.25 gives N = 0.75, 0.25.
    std::vector<double> left(size_t(p) + 1, 0.0), right(size_t(p) + 1, 0.0);
    N.assign(size_t(p) + 1, 0.0);
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[size_t(j)] = u - knots.at(k + 1 - j);
        right[size_t(j)] = knots.at(k + j) - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double den = right[size_t(r) + 1] + left[size_t(j - r)];
            // A zero knot difference means an empty span, whose term counts as 0 by the usual
            // convention for 0/0.
            const double temp = std::fabs(den) < 1e-20 ? 0.0 : N[size_t(r)] / den;
            N[size_t(r)] = saved + right[size_t(r) + 1] * temp;
            // Each old value splits into a share for index r and one carried on to r + 1, so N is
            // updated in place without a second array.
            saved = left[size_t(j - r)] * temp;
        }
        N[size_t(j)] = saved;
    }
}

// A zero, infinite or NaN vector gives a null point, which interpolate takes to mean that no
// direction was given.
QPointF unitVector(const QPointF &v)
{
    const double length = std::hypot(v.x(), v.y());
    return length > 0.0 && std::isfinite(length) ? v / length : QPointF();
}

} // namespace

int findKnotIndex(double u, const QList<double> &knots, int low, int high)
{
    while (high >= low) {
        const int mid = low + (high - low) / 2;
        if (knots.at(mid) == u) {
            int first = mid;
            // The search may hit the middle of a run of equal knots, so it walks back to the
            // first; this walk can go below low.
            while (first > 0 && knots.at(first - 1) == u)
                --first;
            return first;
        }
        if (knots.at(mid) > u)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return low;
}

bool DxfSpline::isWellFormed() const
{
    // The number of weights is not tested, because prepare replaces a list of the wrong length.
    const qsizetype n = controlPoints.size();
    if (degree < 0 || degree > MaxDegree || n < degree + 1 || knots.size() != n + degree + 1)
        return false;
    for (qsizetype i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots.at(i)) || (i > 0 && knots.at(i) < knots.at(i - 1)))
            return false;
    }
    for (double w : weights) {
        if (!std::isfinite(w))
            return false;
    }
    // Knots that are all equal leave no domain to draw. The size test above guarantees at least
    // two knots here.
    return knots.constLast() > knots.constFirst();
}

void DxfSpline::prepare(bool periodicCurve)
{
    const int p = degree;
    periodic = periodicCurve;
    // Weights are optional in the record. With one weight per control point, later code can index
    // both lists alike.
    if (weights.size() != controlPoints.size())
        weights = QList<double>(controlPoints.size(), 1.0);
    if (!periodic) {
        clampStart();
        clampEnd();
        const qsizetype m = knots.size();
        // Makes the p + 1 knots at each end exactly equal even where a clamp returned early. With
        // p = 3 and eight knots, knots 0 to 2 take knot 3's value and knots 5 to 7 take knot 4's.
        if (m > p) {
            for (int i = 0; i < p; ++i) {
                knots[i] = knots.at(p);
                knots[m - 1 - i] = knots.at(m - p - 1);
            }
        }
        domainStart = knots.constFirst();
        domainLength = knots.constLast() - domainStart;
        return;
    }
    // A periodic curve keeps its unclamped knots: clamping would pull its
    // ends onto the first and last control points and open the loop. Writers
    // that repeat the first p control points at the end have closed it
    // already; otherwise they are repeated here, with knots that go on with
    // the spacing of the domain's first spans.
    const qsizetype n = controlPoints.size();
    // The 2 * p minimum keeps the first and last p points from overlapping, so a short list is not
    // compared with itself.
    bool wrapped = n >= 2 * p;
    for (int i = 0; wrapped && i < p; ++i)
        wrapped = controlPoints.at(i) == controlPoints.at(n - p + i);
    if (!wrapped) {
        // One knot is added with each point, which keeps the count rule. With p = 3, four points
        // and knots 0 to 7, this gives seven points and knots 0 to 10; the domain then runs from 3
        // to 7, one span for each original point.
        for (int i = 0; i < p; ++i) {
            controlPoints.append(controlPoints.at(i));
            weights.append(weights.at(i));
            const qsizetype at = p + i + 1 < knots.size() ? p + i : 0;
            knots.append(knots.constLast() + (knots.at(at + 1) - knots.at(at)));
        }
    }
    // An unclamped curve is defined only between knot p and the knot at the control point count,
    // so the size must be read after the points were appended.
    domainStart = knots.at(p);
    domainLength = knots.at(controlPoints.size()) - domainStart;
}

bool DxfSpline::insertKnot(double u)
{
    const int p = degree;
    const int n = int(controlPoints.size());
    const int m = int(knots.size());
    int k = -1;
    // The span is open on the left, so a u already present goes in before its whole run: in 0, 1,
    // 2, 2, 3 a new 2 lands at index 2. A u equal to the first knot finds no span and is refused.
    for (int i = 0; i + 1 < m; ++i) {
        if (knots.at(i) < u && u <= knots.at(i + 1)) {
            k = i;
            break;
        }
    }
    if (k < 0)
        return false;
    if (weights.size() != n)
        weights = QList<double>(n, 1.0);
    QList<QPointF> points;
    QList<double> w;
    points.reserve(n + 1);
    w.reserve(n + 1);
    // Points up to k - p keep their place, points from k + 1 on move up by one, and the p between
    // are blends of two neighbours. For degree 2 with knots 0, 0, 0, 1, 1, 1 and u = 0.25, the new
    // point 1 is 0.75 of old point 0 plus 0.25 of old point 1.
    for (int j = 0; j <= n; ++j) {
        if (j <= k - p) {
            points.append(controlPoints.at(j));
            w.append(weights.at(j));
        } else if (j >= k + 1) {
            points.append(controlPoints.at(j - 1));
            w.append(weights.at(j - 1));
        } else {
            const double den = j + p < m ? knots.at(j + p) - knots.at(j) : 0.0;
            const double alpha = den == 0.0 ? 0.0 : (u - knots.at(j)) / den;
            // Points outside the list only ever come with a factor of 0.
            const double wa = j >= 1 ? weights.at(j - 1) : 0.0;
            const double wb = j < n ? weights.at(j) : 0.0;
            // Points are multiplied by their weights before blending and divided afterwards;
            // blending the plain points would bend a rational curve.
            const QPointF a = j >= 1 ? controlPoints.at(j - 1) * wa : QPointF();
            const QPointF b = j < n ? controlPoints.at(j) * wb : QPointF();
            const double weight = (1.0 - alpha) * wa + alpha * wb;
            const QPointF h = (1.0 - alpha) * a + alpha * b;
            // A blended weight of 0 cannot be divided by, so the weighted point is kept as it is.
            points.append(weight != 0.0 ? h / weight : h);
            w.append(weight);
        }
    }
    // The lists are replaced only after the loop, since each new point reads the old neighbours.
    controlPoints = points;
    weights = w;
    knots.insert(k + 1, u);
    return true;
}

void DxfSpline::clampStart()
{
    const int p = degree;
    if (p < 1 || knots.size() <= controlPoints.size())
        return;
    const double u = knots.at(p);
    // Since knots do not decrease, a first knot equal to knot p means the start is clamped
    // already. An empty domain is left alone.
    if (knots.constFirst() == u || !(u < knots.at(controlPoints.size())))
        return;
    // Multiplicity p is enough to make the curve pass through a control point; the extra end knot
    // is set below.
    int r = int(std::count(knots.cbegin(), knots.cend(), u));
    for (; r < p; ++r) {
        if (!insertKnot(u))
            return;
    }
    // The first control point of the clamped curve is the curve's start.
    const int before = int(std::count_if(knots.cbegin(), knots.cend(), [u](double k) { return k < u; }));
    // Places the last knot of the run at index p. For a cubic with knots 0 to 7, u = 3 is inserted
    // twice, three knots lie below it, and drop is 3 + 3 - 1 - 3 = 2, leaving 2, 3, 3, 3, 4, 5, 6,
    // 7.
    const int drop = before + r - 1 - p;
    if (drop > 0) {
        knots.remove(0, drop);
        controlPoints.remove(0, drop);
        weights.remove(0, drop);
    }
    // Overwrites the one knot still below u, which completes the p + 1 equal knots.
    for (int i = 0; i <= p; ++i)
        knots[i] = u;
}

void DxfSpline::clampEnd()
{
    const int p = degree;
    if (p < 1 || knots.size() <= controlPoints.size())
        return;
    // The mirror of clampStart. It reads the sizes afresh, because clampStart may have changed
    // both lists; an equal number dropped from each keeps this index on the domain's end.
    const double u = knots.at(controlPoints.size());
    if (knots.constLast() == u || !(u > knots.at(p)))
        return;
    int r = int(std::count(knots.cbegin(), knots.cend(), u));
    for (; r < p; ++r) {
        if (!insertKnot(u))
            return;
    }
    const int after = int(std::count_if(knots.cbegin(), knots.cend(), [u](double k) { return k > u; }));
    const int drop = after + r - 1 - p;
    if (drop > 0) {
        knots.remove(knots.size() - drop, drop);
        controlPoints.remove(controlPoints.size() - drop, drop);
        weights.remove(weights.size() - drop, drop);
    }
    for (int i = 0; i <= p; ++i)
        knots[knots.size() - 1 - i] = u;
}

bool DxfSpline::interpolate(QList<QPointF> fitPoints, QPointF startTangent, QPointF endTangent,
                            bool closed)
{
    // Cleared first, so that each early return leaves an empty curve.
    controlPoints.clear();
    knots.clear();
    weights.clear();
    QList<QPointF> q;
    for (const QPointF &f : std::as_const(fitPoints)) {
        // Neighbouring equal points would have a chord of 0 and share a parameter, and the
        // estimates below divide by these differences.
        if (q.isEmpty() || f != q.constLast())
            q.append(f);
    }
    // A closed curve returns to its first point; with fewer than three
    // distinct points there is no loop to make.
    if (closed && q.size() >= 3 && q.constFirst() != q.constLast())
        q.append(q.constFirst());
    if (q.size() < 2)
        return false;
    const int n = int(q.size()) - 1;
    const bool loop = closed && n >= 3 && q.constFirst() == q.constLast();

    // Chord-length parameters from 0 to 1.
    std::vector<double> ub(size_t(n) + 1, 0.0);
    double total = 0.0;
    for (int k = 1; k <= n; ++k) {
        // The running sum is turned into parameters below: (0,0), (3,4), (3,9) have chords 5 and
        // 5, so the parameters are 0, 0.5 and 1.
        total += std::hypot(q.at(k).x() - q.at(k - 1).x(), q.at(k).y() - q.at(k - 1).y());
        ub[size_t(k)] = total;
    }
    if (!(total > 0.0) || !std::isfinite(total))
        return false;
    for (int k = 1; k < n; ++k)
        ub[size_t(k)] /= total;
    // Set outright so that it equals the end knots exactly, with no rounding from a division.
    ub[size_t(n)] = 1.0;

    // Derivatives by the parameter: the parabola through three neighbouring
    // points where no direction is given.
    const auto startEstimate = [&]() -> QPointF {
        // With two points the parameter runs from 0 to 1 over a single chord, so the derivative is
        // their difference.
        if (n < 2)
            return q.at(1) - q.at(0);
        const double h0 = ub[1] - ub[0], h1 = ub[2] - ub[1];
        // With h0 = h1 = 0.5 the three factors are -3, 4 and -1, the usual one-sided difference.
        return q.at(0) * (-(2 * h0 + h1) / (h0 * (h0 + h1))) + q.at(1) * ((h0 + h1) / (h0 * h1))
               + q.at(2) * (-h0 / (h1 * (h0 + h1)));
    };
    const auto endEstimate = [&]() -> QPointF {
        if (n < 2)
            return q.at(1) - q.at(0);
        const double h0 = ub[size_t(n) - 1] - ub[size_t(n) - 2], h1 = ub[size_t(n)] - ub[size_t(n) - 1];
        return q.at(n) * ((2 * h1 + h0) / (h1 * (h0 + h1))) - q.at(n - 1) * ((h0 + h1) / (h0 * h1))
               + q.at(n - 2) * (h1 / (h0 * (h0 + h1)));
    };
    const auto joinEstimate = [&]() -> QPointF {
        // The last point repeats the first, so the neighbours of the join are points n - 1 and 1.
        // With equal steps of 0.25 the factors are -2, 0 and 2.
        const double hb = ub[size_t(n)] - ub[size_t(n) - 1], hf = ub[1] - ub[0];
        return q.at(n - 1) * (-hf / (hb * (hb + hf))) + q.at(0) * ((hf - hb) / (hb * hf))
               + q.at(1) * (hb / (hf * (hb + hf)));
    };
    const QPointF givenStart = unitVector(startTangent);
    const QPointF givenEnd = unitVector(endTangent);
    // The parameter covers the total chord in one unit, so a given direction is scaled by that
    // length to match the curve's average speed.
    QPointF d0 = !givenStart.isNull() ? givenStart * total : loop ? joinEstimate() : startEstimate();
    // A loop without an end tangent reuses d0, so the curve passes its join with no corner.
    QPointF d1 = !givenEnd.isNull() ? givenEnd * total : loop ? d0 : endEstimate();

    // Knots 0 (four times), the inner parameters, 1 (four times); n + 3
    // control points, the two beside each end set by the end derivative.
    knots = {0.0, 0.0, 0.0, 0.0};
    for (int k = 1; k < n; ++k)
        knots.append(ub[size_t(k)]);
    knots << 1.0 << 1.0 << 1.0 << 1.0;
    const int count = n + 3;
    QList<QPointF> P(count);
    P[0] = q.at(0);
    // A clamped cubic's end derivative is 3 / (first span) times the step from its first to its
    // second control point; this solves for the second. Two points without tangents give a
    // straight line with control points at its thirds.
    P[1] = q.at(0) + d0 * (knots.at(4) / 3.0);
    P[count - 1] = q.at(n);
    P[count - 2] = q.at(n) - d1 * ((1.0 - knots.at(n + 2)) / 3.0);

    // Each inner fit point k is the curve at its parameter, a simple knot
    // where only control points k, k + 1 and k + 2 count: a tridiagonal
    // system in P[2] .. P[n].
    if (n >= 2) {
        const int rows = n - 1;
        const auto size = static_cast<size_t>(rows);
        std::vector<double> a(size), b(size), c(size);
        std::vector<QPointF> rhs(size);
        std::vector<double> N;
        for (int k = 1; k <= rows; ++k) {
            // The parameter is knot k + 3, the start of this span, so the fourth basis value is 0
            // and is not read.
            spanBasis(knots, k + 3, 3, ub[size_t(k)], N);
            const size_t row = size_t(k) - 1;
            a[row] = N[0];
            b[row] = N[1];
            c[row] = N[2];
            rhs[row] = q.at(k);
            // P[1] is known from the start derivative, so its term moves to the right side.
            // P[count - 2] is treated alike in the last row; with a single row both steps apply.
            if (k == 1) {
                rhs[row] -= N[0] * P[1];
                a[row] = 0.0;
            }
            if (k == rows) {
                rhs[row] -= N[2] * P[count - 2];
                c[row] = 0.0;
            }
        }
        // Forward elimination removes the entry below the diagonal in each row, then the back
        // substitution runs from the last row up. The right side holds points, so x and y are
        // solved together.
        for (size_t i = 1; i < size_t(rows); ++i) {
            const double f = a[i] / b[i - 1];
            b[i] -= f * c[i - 1];
            rhs[i] -= f * rhs[i - 1];
        }
        std::vector<QPointF> x(size);
        x[size_t(rows) - 1] = rhs[size_t(rows) - 1] / b[size_t(rows) - 1];
        for (int i = rows - 2; i >= 0; --i)
            x[size_t(i)] = (rhs[size_t(i)] - c[size_t(i)] * x[size_t(i) + 1]) / b[size_t(i)];
        for (int i = 0; i < rows; ++i)
            P[i + 2] = x[size_t(i)];
    }
    for (const QPointF &c : std::as_const(P)) {
        // Catches a zero pivot or an overflow in the solution. The points were not stored yet, so
        // clearing the knots leaves the curve empty.
        if (!std::isfinite(c.x()) || !std::isfinite(c.y())) {
            knots.clear();
            return false;
        }
    }
    // Replaces any degree read from the record. The weights stay empty until prepare fills them
    // with ones.
    degree = 3;
    controlPoints = P;
    anySpacing = true;
    return true;
}

namespace {

bool sameKnot(double a, double b)
{
    return std::fabs(a - b) <= 1e-7;
}

// The span's Bezier points (p + 1 of them) split at its middle.
void splitHalf(const std::vector<QPointF> &q, std::vector<QPointF> &left,
               std::vector<QPointF> &right)
{
    // Repeated averaging of neighbours: at each level the first value belongs to the left half and
    // the last to the right. Values 0, 2, 0 give 0, 1, 1 and 1, 1, 0, which share the middle
    // point.
    const size_t n = q.size();
    std::vector<QPointF> w = q;
    left.assign(n, QPointF());
    right.assign(n, QPointF());
    for (size_t level = 0; level < n; ++level) {
        left[level] = w[0];
        right[n - 1 - level] = w[n - 1 - level];
        for (size_t i = 0; i + 1 < n - level; ++i)
            w[i] = (w[i] + w[i + 1]) / 2.0;
    }
}

} // namespace

// Needs the clamped knots that prepare makes, since the first piece starts from the first p + 1
// control points.
bool DxfSpline::toBeziers()
{
    QElapsedTimer timer;
    timer.start();
    const int p = degree;
    if (p > 3) {
        if (debugOn())
            qDebug() << "degree ==" << p;
        return false;
    }
    // A polynomial Bezier piece cannot hold a rational curve. The test is for exactly 1, so equal
    // weights of another value are also left to flatten.
    for (double w : std::as_const(weights)) {
        if (w != 1.0) {
            if (debugOn())
                qDebug() << "non-uniform weights";
            return false;
        }
    }
    // Periodic knots are unclamped: their end pieces lie outside the domain.
    // Degrees 0 and 1 are drawn by the flattening.
    if (periodic || p < 2)
        return false;

    // Even spans, or spans of twice the even one; anything else is flattened.
    double unit = 0.0;
    bool haveUnit = false;
    const qsizetype n = controlPoints.size();
    for (qsizetype i = 1; !anySpacing && i < n && i < knots.size(); ++i) {
        const double s = knots.at(i) - knots.at(i - 1);
        if (std::fabs(s) <= 1e-7)
            continue;
        if (!haveUnit) {
            // The first non-empty span sets the unit, so order matters: spans 1, 2, 1 pass, while
            // 2, 1, 1 are refused because 1 is half the unit.
            unit = s;
            haveUnit = true;
        } else if (std::fabs(unit - s) > 1e-7 && !(std::fabs(s / unit - 2.0) < 1e-7)) {
            if (debugOn())
                qDebug() << "uneven knot spacing, " << unit << "vs" << s << "=="
                         << std::fabs(unit - s);
            return false;
        }
    }

    // Every non-empty knot span becomes one Bezier piece, found by inserting
    // its end knots up to full multiplicity within the span only, which is
    // the same curve as inserting them into the whole vector and linear in
    // the number of control points. A doubled span is split at its middle,
    // as inserting the knot there would.
    const QList<double> &U = knots;
    const int m = int(U.size()) - 1;
    std::vector<QPointF> q(size_t(p) + 1), next(size_t(p) + 1);
    std::vector<double> alphas(size_t(p) + 1, 0.0);
    std::vector<std::vector<QPointF>> pieces;
    std::vector<double> spans;
    for (int i = 0; i <= p; ++i)
        q[size_t(i)] = controlPoints.at(i);
    // a is the last knot index at the span's start, and b moves to the last one at its end.
    int a = p;
    int b = p + 1;
    while (b < m) {
        const int first = b;
        // Steps over the whole run of equal knots, so its length tells how many insertions are
        // still needed to reach p.
        while (b < m && sameKnot(U.at(b + 1), U.at(b)))
            ++b;
        const int mult = b - first + 1;
        if (mult < p) {
            const double numer = U.at(b) - U.at(a);
            // The blend factors for raising the end knot. On the first span of a cubic with spans
            // of 1, numer is 1 and the differences are 3 and 2, giving 1/3 and 1/2.
            for (int j = p; j > mult; --j) {
                const double den = U.at(a + j) - U.at(a);
                alphas[size_t(j - mult - 1)] = std::fabs(den) < 1e-20 ? 0.0 : numer / den;
            }
            const int r = p - mult;
            for (int j = 1; j <= r; ++j) {
                const int save = r - j;
                const int s = mult + j;
                // Runs downwards because each point needs its left neighbour's value from before
                // this round.
                for (int k = p; k >= s; --k) {
                    const double alpha = alphas[size_t(k - s)];
                    q[size_t(k)] = alpha * q[size_t(k)] + (1.0 - alpha) * q[size_t(k - 1)];
                }
                // The last point of each round lies beyond the knot's insertion and is also a
                // leading control point of the next piece.
                next[size_t(save)] = q[size_t(p)];
            }
        }
        pieces.push_back(q);
        spans.push_back(U.at(b) - U.at(a));
        if (b < m) {
            // The insertion rounds filled the next piece's first p - mult points; the others are
            // original control points.
            for (int i = std::max(0, p - mult); i <= p; ++i)
                next[size_t(i)] = controlPoints.at(b - p + i);
            q.swap(next);
            a = b;
            b = b + 1;
        }
    }

    bezierPoints.clear();
    bezierPoints.reserve(qsizetype(pieces.size()) * 8);
    const auto addPiece = [this, p](const std::vector<QPointF> &c) {
        // Both degrees give four points a piece, which readSpline relies on when it steps by four.
        if (p == 3) {
            for (const QPointF &pt : c)
                bezierPoints.append(toPoint(pt));
            return;
        }
        const QPointF &a0 = c[0], &b0 = c[1], &c0 = c[2];
        // A middle point at the chord's centre makes the piece straight. Handles placed on the
        // ends let readSpline recognise it as a line.
        if (vectorLength(b0 - (a0 + c0) / 2.0) < 0.0001) {
            bezierPoints << toPoint(a0) << toPoint(a0) << toPoint(c0) << toPoint(c0);
        } else {
            // Raises a quadratic to the same curve as a cubic: (0,0), (3,3), (6,0) gets the
            // handles (2,2) and (4,2).
            bezierPoints << toPoint(a0) << toPoint(a0 + 2.0 / 3.0 * (b0 - a0))
                         << toPoint(c0 + 2.0 / 3.0 * (b0 - c0)) << toPoint(c0);
        }
    };
    std::vector<QPointF> left, right;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (std::fabs(spans[k]) <= 1e-7)
            continue;
        // With anySpacing no unit was set, so fitted curves are not split here.
        if (haveUnit && std::fabs(unit - spans[k]) > 1e-7 && std::fabs(spans[k] / unit - 2.0) < 1e-7) {
            splitHalf(pieces[k], left, right);
            addPiece(left);
            addPiece(right);
        } else {
            addPiece(pieces[k]);
        }
    }
    if (debugOn())
        qDebug() << "NURBS to Bezier:" << timer.elapsed();
    return !bezierPoints.isEmpty();
}

// Requires prepare to have run and more control points than the degree; otherwise the clamp range
// and the weights do not fit.
QPointF DxfSpline::pointAt(double t) const
{
    const int p = degree;
    const int n = int(controlPoints.size());
    const double u = t * domainLength + domainStart;
    // The non-empty span [knot k, knot k+1) of the domain that holds u; at
    // and past the domain's ends the end spans' polynomials go on.
    int k = std::clamp(findKnotIndex(u, knots, 0, int(knots.size()) - 1) - 1, p, n - 1);
    // The search gives the start of a run, minus one, so these steps move k to the span that holds
    // u and then off empty spans. For knots 0, 0, 0, 0, 1, 2, 2, 2, 2 and u = 1, k starts at 3 and
    // becomes 4.
    while (k < n - 1 && knots.at(k + 1) <= u)
        ++k;
    while (k > p && knots.at(k) > u)
        --k;
    while (k < n - 1 && knots.at(k) == knots.at(k + 1))
        ++k;
    while (k > p && knots.at(k) == knots.at(k + 1))
        --k;

    std::vector<double> N;
    spanBasis(knots, k, p, u, N);
    double sumN = 0.0, sumW = 0.0, sumX = 0.0, sumY = 0.0;
    for (int j = 0; j <= p; ++j) {
        const int idx = k - p + j;
        const double b = N[size_t(j)];
        const double w = weights.at(idx);
        sumN += b;
        sumW += b * w;
        sumX += b * w * controlPoints.at(idx).x();
        sumY += b * w * controlPoints.at(idx).y();
    }
    // With no usable weight sum to divide by, a nearby control point stands in for the curve
    // point.
    if (std::fabs(sumN) < 1e-9 || std::fabs(sumW) < 1e-20)
        return controlPoints.at(std::clamp(k, 0, n - 1));
    const double w = double(float(sumW));
    return QPointF(sumX / w / sumN, sumY / w / sumN);
}

void DxfSpline::flatten(double tolerance, bool closed, qsizetype pointBudget)
{
    polyline.clear();
    // At this limit subdivide adds nothing more, while the loop below still appends its own
    // points, so the line gets coarser but reaches the curve's end.
    m_pointLimit = std::min(MaxPolylinePoints, pointBudget);
    const qsizetype n = controlPoints.size();
    const qsizetype m = 2 * n;
    QPointF prev = pointAt(0.0);
    double tPrev = 0.0;
    for (qsizetype i = 1; i <= m; ++i) {
        const double t = double(i) / double(m);
        // A closed curve ends on the very value it started with, so readSpline can find equal end
        // vertices and merge them. A clamped curve ends on its last control point.
        const QPointF q = i < m ? pointAt(t) : (closed ? pointAt(0.0) : controlPoints.constLast());
        polyline.append(toPoint(prev));
        subdivide(tPrev, prev, t, q, tolerance, 0);
        prev = q;
        tPrev = t;
    }
    polyline.append(toPoint(prev));
}

// Adds only points strictly between p0 and p1, in order of t; the caller appends the ends.
// Otherwise they would appear twice.
void DxfSpline::subdivide(double t0, const QPointF &p0, double t1, const QPointF &p1,
                          double tolerance, int depth)
{
    if (polyline.size() >= m_pointLimit)
        return;
    const double tm = (t0 + t1) / 2.0;
    const QPointF pm = pointAt(tm);
    const bool deeper = depth < MaxSubdivisionDepth;
    // Wide intervals are halved untested, since one midpoint says little about them. With 2n
    // starting intervals this happens only for a single control point, where each is 0.5 wide.
    if (t1 - t0 > 0.33 && deeper) {
        subdivide(t0, p0, tm, pm, tolerance, depth + 1);
        polyline.append(toPoint(pm));
        subdivide(tm, pm, t1, p1, tolerance, depth + 1);
        return;
    }
    // Compares with the chord's centre, so uneven speed along a straight line also counts as a
    // deviation. At the greatest depth the midpoint is accepted as it is.
    if (vectorLength((p0 + p1) / 2.0 - pm) <= tolerance || !deeper) {
        polyline.append(toPoint(pm));
        return;
    }
    // The midpoint is off centre but almost on the chord's line, so it would add a vertex without
    // changing the shape.
    if (distanceToLineD(pm, p0, p1) <= 0.15 * tolerance)
        return;
    subdivide(t0, p0, tm, pm, tolerance, depth + 1);
    polyline.append(toPoint(pm));
    subdivide(tm, pm, t1, p1, tolerance, depth + 1);
}

void DXFTranslator::readSpline()
{
    DxfSpline spline;
    int flags = 0;
    double x = 0.0, y = 0.0;
    int marks = 0;
    Rect2 box;
    // Fit points (11/21) and the end tangents (12/22, 13/23), used when the
    // record gives no control points.
    QList<QPointF> fitPoints;
    double fx = 0.0, fy = 0.0;
    int fitMarks = 0;
    QPointF startTangent, endTangent;
    int code = 0;
    QByteArray value;
    while (recordPair(code, value)) {
        switch (code) {
        // The two marks show when both coordinates have arrived, in either order; a point is
        // stored at 3 and the marks start again.
        case 10: x = double(unitScale) * (real(value) - extMinX); marks |= 1; break;
        case 20: y = double(unitScale) * (real(value) - extMinY); marks |= 2; break;
        case 40: spline.knots.append(real(value)); break;
        case 41: spline.weights.append(real(value)); break;
        case 70: flags = integer(value); break;
        case 71: spline.degree = integer(value); break;
        case 11: fx = double(unitScale) * (real(value) - extMinX); fitMarks |= 1; break;
        case 21: fy = double(unitScale) * (real(value) - extMinY); fitMarks |= 2; break;
        // Tangents are neither scaled nor shifted, because interpolate uses only their direction.
        case 12: startTangent.setX(real(value)); break;
        case 22: startTangent.setY(real(value)); break;
        case 13: endTangent.setX(real(value)); break;
        case 23: endTangent.setY(real(value)); break;
        // The record's own counts are skipped; the sizes of the lists that were read are used
        // instead.
        case 72: case 73: case 74: break;
        default: readCommonField(code, value); break;
        }
        if (fitMarks == 3) {
            fitPoints.append(QPointF(fx, fy));
            fitMarks = 0;
        }
        if (marks == 3) {
            const Point2 p{float(x), float(y)};
            if (spline.controlPoints.isEmpty())
                box = Rect2(p.x, p.y, 0, 0);
            else
                box.include(p);
            spline.controlPoints.append(QPointF(x, y));
            marks = 0;
        }
    }
    // A curve given by fit points alone is the cubic through them.
    const bool fitted = spline.controlPoints.isEmpty() && fitPoints.size() >= 2;
    if (fitted) {
        // Closed (1) and periodic (2) both ask for a loop through the fit points.
        if (!spline.interpolate(fitPoints, startTangent, endTangent, flags & 3))
            return;
        box = Rect2(float(fitPoints.constFirst().x()), float(fitPoints.constFirst().y()), 0, 0);
        for (const QPointF &f : std::as_const(fitPoints))
            box.include(Point2(float(f.x()), float(f.y())));
    }
    // Malformed records are refused before anything indexes them, and so
    // are curves that could only make a shape far outside any bed.
    if (!entityVisible || badNumber || !spline.isWellFormed() || budget.exceeded())
        return;
    for (const QPointF &c : std::as_const(spline.controlPoints)) {
        // Written as a negated test so that NaN, for which each comparison is false, is refused
        // too.
        if (!(std::fabs(c.x()) <= MaxCoordinate && std::fabs(c.y()) <= MaxCoordinate)) {
            budget.noteOutOfRange();
            return;
        }
    }

    // From here on the shape must end in either discardShape or placeShape.
    auto *path = new PathShape;
    enterShape(path);
    // A fitted curve has clamped knots and closes by repeating its first point, so it must not be
    // wrapped as periodic.
    spline.prepare(!fitted && (flags & 2));
    const float outputTolerance = appState().prefs ? appState().prefs->outputTolerance : 0.05f;
    // Small curves get a finer tolerance. From 0.05 it is 0.0125, then 0.003125 below a diagonal
    // of 5 and 0.00078125 below 1.
    double t = double(outputTolerance) * 0.25;
    const float d = Point2(box.width, box.height).length();
    if (d < 5.0f) {
        t *= 0.25;
        if (d < 1.0f)
            t *= 0.25;
    }
    const bool exact = spline.toBeziers();
    if (exact) {
        const QList<Point2> &b = spline.bezierPoints;
        for (qsizetype i = 0; i + 3 < b.size(); i += 4) {
            const Point2 p0 = b.at(i), q1 = b.at(i + 1), q2 = b.at(i + 2), p3 = b.at(i + 3);
            if (path->verts.isEmpty()) {
                Vert v = plainDxfVertex(p0);
                v.c0x = q1.x;
                v.c0y = q1.y;
                path->verts.append(v);
            } else {
                // A later piece starts on the previous end vertex, so only that vertex's outgoing
                // handle is set.
                path->verts.last().c0x = q1.x;
                path->verts.last().c0y = q1.y;
            }
            Vert e = plainDxfVertex(p3);
            e.c1x = q2.x;
            e.c1y = q2.y;
            path->verts.append(e);
            const int ei = int(path->verts.size()) - 1;
            if (q1 == p0 && q2 == p3) {
                // A line shorter than the tolerance is dropped, and the next piece goes on from
                // the vertex before it.
                if (double((p0 - p3).length()) < t)
                    path->verts.removeLast();
                else
                    path->prims.append(Prim(Prim::Line, ei - 1, ei));
            } else {
                path->prims.append(Prim(Prim::Cubic, ei - 1, ei));
            }
        }
    } else {
        if (debugOn())
            qDebug() << "Didn't direct convert";
        spline.flatten(t, flags & 2, ImportLimits::MaxVertices - budget.vertices());
        const QList<Point2> &poly = spline.polyline;
        for (qsizetype i = 0; i < poly.size(); ++i) {
            if (i == 0)
                path->verts.append(plainDxfVertex(poly.at(0)));
            else
                appendLineTo(*path, poly.at(i));
        }
    }
    bool merged = false;
    if (!path->prims.isEmpty() && path->verts.size() >= 2) {
        const Vert &first = path->verts.constFirst();
        const Vert &last = path->verts.constLast();
        if (first.x == last.x && first.y == last.y) {
            if (exact) {
                // The first vertex takes over the arriving handle of the last one before that is
                // removed; otherwise the closing curve would lose its shape.
                path->verts[0].c1x = last.c1x;
                path->verts[0].c1y = last.c1y;
            }
            path->prims.last().end = 0;
            path->verts.removeLast();
            // The path is closed now, so the closing line below must not be added as well.
            flags &= ~1;
            merged = true;
        }
    }
    // A one-piece loop keeps its single vertex.
    if (path->prims.isEmpty() || (path->verts.size() < 2 && !merged)) {
        discardShape(path);
        return;
    }
    // The record says closed but the ends do not meet, so a straight line joins them.
    if (flags & 1)
        path->prims.append(Prim(Prim::Line, int(path->verts.size()) - 1, 0));
    if (box.width > 1.0f || box.height > 1.0f)
        path->fitLines(0.0001f);
    // Only flattened curves have arcs fitted, with a closer limit for small ones; exact pieces
    // keep their cubics.
    if (!exact)
        path->fitArcs(d < 1.0f ? 0.003125f : d < 5.0f ? 0.00625f : 0.0125f);
    placeShape(path);
}
