// The 9-point fit: quadratic terms, axis lengths, shear, scales, trapezoid
// slopes and cross terms from the nine box points, with a guard that keeps
// every non-finite result out of the record.

#include "calib/calibfit.h"

#include <cmath>
#include <numbers>

namespace tvkcal {

namespace {

// A degenerate point set (all points zero, two equal points) has no finite
// value for some fields; the record keeps its previous one there.
void keep(double &field, double value)
{
    if (std::isfinite(value))
        field = value;
}

// One-parameter fit through the origin; NaN when it cannot be solved.
double fitThroughOrigin(std::vector<double> x, std::vector<double> y)
{
    LeastSquares ls;
    if (!ls.setData(std::move(x), std::move(y)))
        return std::nan("");
    ls.solve();
    return ls.c[1];
}

// A slope whose float denominator is (nearly) zero or NaN counts as flat.
double slope(float num, float den)
{
    if (!(std::fabs(den) >= 1e-6))
        return 0.0;
    return static_cast<float>(num / den);
}

} // namespace

bool LeastSquares::setData(std::vector<double> x, std::vector<double> y)
{
    if (y.empty() || y.size() > static_cast<size_t>(kMax))
        return false;
    const size_t cols = x.size() / y.size();
    if (cols < 1 || cols > static_cast<size_t>(kMax))
        return false;
    n = static_cast<int>(y.size());
    m = static_cast<int>(cols);
    for (int k = 1; k <= n; ++k) {
        Y[k] = y[k - 1];
        for (int j = 1; j <= m; ++j)
            X[k][j] = x[(k - 1) * cols + (j - 1)];
    }
    return true;
}

void LeastSquares::permute(int pos, int skipRow, int fixedCol, bool *used)
{
    if (pos == 0) {
        int inversions = 0;
        double product = 1.0;
        for (int r1 = 1; r1 <= m; ++r1) {
            if (r1 == skipRow)
                continue;
            product *= A[r1][m_perm[r1]];
            for (int r2 = 1; r2 < r1; ++r2)
                if (r2 != skipRow && m_perm[r1] < m_perm[r2])
                    ++inversions;
        }
        m_det += (inversions % 2 ? -1.0 : 1.0) * product;
        return;
    }
    if (pos == skipRow) {
        m_perm[pos] = fixedCol;
        permute(pos - 1, skipRow, fixedCol, used);
        return;
    }
    for (int v = m; v >= 1; --v) {
        if (used[v] || (skipRow > 0 && v == fixedCol))
            continue;
        used[v] = true;
        m_perm[pos] = v;
        permute(pos - 1, skipRow, fixedCol, used);
        used[v] = false;
    }
}

double LeastSquares::expand(int skipRow, int fixedCol)
{
    bool used[kMax + 1] = {};
    m_det = 0.0;
    permute(m, skipRow, fixedCol, used);
    return m_det;
}

void LeastSquares::solve()
{
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= m; ++j) {
            double sum = 0.0;
            for (int k = 1; k <= n; ++k)
                sum += X[k][i] * X[k][j];
            A[i][j] = sum;
        }
    const double inv = 1.0 / expand(0, 0);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= m; ++j)
            Ainv[i][j] = ((i + j) % 2 ? -1.0 : 1.0) * expand(j, i) * inv;
    for (int i = 1; i <= m; ++i)
        for (int k = 1; k <= n; ++k) {
            double sum = 0.0;
            for (int j = 1; j <= m; ++j)
                sum += Ainv[i][j] * X[k][j];
            B[i][k] = sum;
        }
    for (int i = 1; i <= m; ++i) {
        double sum = 0.0;
        for (int k = 1; k <= n; ++k)
            sum += B[i][k] * Y[k];
        c[i] = sum;
    }
}

bool correctFieldShape(const tagLenPar &rec, const tagVelPointF &in, tagVelPointF &out)
{
    const CalDataPt9 &d = rec.calPar.pt9Data;
    const double x = in.x;
    const double y = in.y;
    const float xs = static_cast<float>(x - y * d.plx);
    // A side with no axis length (an uncalibrated record) has no trapezoid
    // term: the formula would divide by zero.
    float xt = xs;
    if (xs < 0 && d.axisXL != 0.0)
        xt = static_cast<float>((y * d.txl) * xs / d.axisXL + xs);
    else if (xs > 0 && d.axisXR != 0.0)
        xt = static_cast<float>(xs - (y * d.txr) * xs / d.axisXR);
    float yt = static_cast<float>(y);
    if (y < 0 && d.axisYB != 0.0)
        yt = static_cast<float>((xs * d.tyb) * y / d.axisYB + y);
    else if (y > 0 && d.axisYT != 0.0)
        yt = static_cast<float>(y - (xs * d.tyt) * y / d.axisYT);
    out.x = static_cast<float>(xt * d.factorX);
    out.y = static_cast<float>(yt * d.factorY);
    return true;
}

double lineAngle(const CalData first[2], const CalData second[2])
{
    constexpr double halfPi = std::numbers::pi / 2;
    const double dx1 = static_cast<double>(first[1].x2) - first[0].x2;
    const double dy1 = static_cast<double>(first[1].y2) - first[0].y2;
    const double dx2 = static_cast<double>(second[1].x2) - second[0].x2;
    const double dy2 = static_cast<double>(second[1].y2) - second[0].y2;
    const bool has1 = std::fabs(dx1) > 0;
    const bool has2 = std::fabs(dx2) > 0;
    if (has1 && has2) {
        const double s1 = dy1 / dx1;
        const double s2 = dy2 / dx2;
        return std::atan((s2 - s1) / (s2 * s1 + 1));
    }
    if (has1)
        return halfPi - std::atan(dy1 / dx1);
    if (has2)
        return std::atan(dy2 / dx2) - halfPi;
    // Both vertical: 0 or pi by the first line's direction; a first line
    // through two equal points has no angle and counts as 0.
    return dy1 < 0 ? std::numbers::pi : 0.0;
}

void lineFromPoints(const tagVelPointF &p, const tagVelPointF &q, double line[3])
{
    line[0] = static_cast<float>(p.y - q.y);
    line[1] = static_cast<float>(q.x - p.x);
    line[2] = static_cast<float>(p.x * q.y - q.x * p.y);
}

bool lineIntersect(const double l1[3], const double l2[3], tagVelPointF &out)
{
    const double d = l1[0] * l2[1] - l2[0] * l1[1];
    if (d == 0.0)
        return false;
    out.x = static_cast<float>((l2[2] * l1[1] - l1[2] * l2[1]) / d);
    out.y = static_cast<float>((l1[2] * l2[0] - l2[2] * l1[0]) / d);
    return true;
}

void calcCalib9PtParas(tagLenPar &rec)
{
    CalDataPt9 &d = rec.calPar.pt9Data;
    const CalData *p = d.pts; // as stored; never written here
    const double S = rec.nResolution / rec.galvoSize;

    // 1-2: quadratic terms from the middle row and the middle column.
    {
        std::vector<double> x, y;
        for (int k : {3, 4, 5}) {
            x.push_back(static_cast<float>(p[k].x2 * p[k].x2));
            y.push_back(static_cast<float>(p[k].x1 - p[k].x2));
        }
        d.coefs[0] = 1.0;
        keep(d.coefs[1], fitThroughOrigin(std::move(x), std::move(y)));
    }
    {
        std::vector<double> x, y;
        for (int k : {1, 4, 7}) {
            x.push_back(static_cast<float>(p[k].y2 * p[k].y2));
            y.push_back(static_cast<float>(p[k].y1 - p[k].y2));
        }
        d.coefs[5] = 1.0;
        keep(d.coefs[6], fitThroughOrigin(std::move(x), std::move(y)));
    }

    // 3: the measured points as the quadratic stage leaves them.
    CalData work[9];
    for (int k = 0; k < 9; ++k) {
        work[k] = p[k];
        work[k].x2 = static_cast<float>((d.coefs[1] * p[k].x2) * p[k].x2 + p[k].x2);
        work[k].y2 = static_cast<float>((d.coefs[6] * p[k].y2) * p[k].y2 + p[k].y2);
    }

    // 4: half-axis lengths and asymmetry.
    keep(d.axisXL, std::fabs(p[3].x2));
    keep(d.axisXR, std::fabs(p[5].x2));
    keep(d.axisYT, std::fabs(p[1].y2));
    keep(d.axisYB, std::fabs(p[7].y2));
    keep(d.ox, (d.axisXR - d.axisXL) * 0.5);
    keep(d.oy, (d.axisYT - d.axisYB) * 0.5);

    // 5: angle between the measured axes and the shear it implies.
    const CalData yAxis[2] = {p[1], p[7]};
    const CalData xAxis[2] = {p[3], p[5]};
    keep(d.y2xAngle, lineAngle(yAxis, xAxis));
    const double shear = std::fabs(d.y2xAngle) < 1e-6 ? 0.0 : std::tan(d.y2xAngle - std::numbers::pi / 2);
    keep(d.plx, shear);
    keep(d.ply, shear);

    // 6: scales.
    const double W = rec.valSize;
    keep(d.sxl, W / (d.axisXL * 2));
    keep(d.sxr, W / (d.axisXR * 2));
    keep(d.factorX, W / (d.axisXR + d.axisXL));
    keep(d.syt, W / (d.axisYT * 2));
    keep(d.syb, W / (d.axisYB * 2));
    keep(d.factorY, W / (d.axisYB + d.axisYT));

    // 7: trapezoid slopes of the box edges, on the sheared corners.
    const double t = d.plx;
    auto xs = [&](int k) { return static_cast<float>(p[k].x2 - p[k].y2 * t); };
    keep(d.txl, slope(xs(6) - xs(0), p[6].y2 - p[0].y2));
    keep(d.txr, slope(xs(8) - xs(2), p[8].y2 - p[2].y2));
    keep(d.tyt, slope(p[0].y2 - p[2].y2, xs(0) - xs(2)));
    keep(d.tyb, slope(p[6].y2 - p[8].y2, xs(6) - xs(8)));

    // 8: cross terms on what the field-shape stage makes of the points.
    std::vector<double> x3, y3, x4, y4;
    for (const CalData &w : work) {
        tagVelPointF q{w.x2, w.y2};
        correctFieldShape(rec, q, q);
        const double u = q.x;
        const double v = q.y;
        x3.push_back((v * u) * v);
        y3.push_back(S * w.x1 - S * u);
        x4.push_back((v * u) * u);
        y4.push_back(S * w.y1 - S * v);
    }
    d.k[0] = 1.0;
    keep(d.k[2], fitThroughOrigin(std::move(x3), std::move(y3)));
    d.k[1] = 1.0;
    keep(d.k[3], fitThroughOrigin(std::move(x4), std::move(y4)));
}

} // namespace tvkcal
