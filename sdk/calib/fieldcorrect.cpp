// The invert rule, the equal-scale ratio tables and the residual errors of
// measured grids, shared by the box and the 9-point correction.

#include "calib/fieldcorrect.h"

#include <cmath>
#include <memory>
#include <utility>

#include "calib/calibfit.h"

namespace tvkcal {

namespace {

// Differences count as zero unless their magnitude is above 0 (NaN too).
bool nonZero(float d)
{
    return std::fabs(d) > 0;
}

} // namespace

void applyInvert(int32_t flip, int32_t invertX, int32_t invertY, float &x, float &y)
{
    const bool negX = flip ? invertY != 0 : invertX != 0;
    const bool negY = flip ? invertX != 0 : invertY != 0;
    if (negX)
        x = -x;
    if (negY)
        y = -y;
}

double interpRatio(int n, double v, const double *pos, const double *ratio)
{
    if (n - 1 < 0 || n - 1 > 98)
        return 1.0;
    if (std::fabs(v) < 1e-6)
        return 1.0;
    if (v <= pos[0])
        return ratio[0];
    if (v >= pos[n - 1])
        return ratio[n - 1];
    for (int i = 0; i + 1 < n; ++i) {
        if (pos[i] <= v && v < pos[i + 1]) {
            const double span = pos[i + 1] - pos[i];
            if (std::fabs(span) > 0)
                return ratio[i] + (ratio[i + 1] - ratio[i]) * (v - pos[i]) / span;
            return ratio[i];
        }
    }
    return 1.0;
}

tagVelPointF gridResidual(const tagLenPar &rec, tagVelPointF b, const StackData &grid)
{
    const double F = rec.valSize;
    const int n = grid.gridNum;
    if (b.y < -F / 2)
        b.y = static_cast<float>(-F / 2);
    else if (b.y > F / 2)
        b.y = static_cast<float>(F / 2);
    if (b.x < -F / 2)
        b.x = static_cast<float>(-F / 2);
    else if (b.x > F / 2)
        b.x = static_cast<float>(F / 2);
    // A grid without all its points has no residual.
    if (n < 2 || grid.points.size() / static_cast<size_t>(n) < static_cast<size_t>(n))
        return {};
    const float s = static_cast<float>(F / (n - 1));
    const CalData *P = grid.points.data();

    // Rows run from the top (largest y); the first cell holding b wins.
    int row = 0, column = 0;
    if (const CalGridLines *lines = grid.points.lines(); lines && lines->side == n) {
        // On lines, a cell holds b exactly when its column's x span and its
        // row's y span do, so the first cell is the first such row and in it
        // the first such column.
        const float *xs = lines->xs.data();
        const float *ys = lines->ys.data();
        for (int i = 1; i < n && !column; ++i)
            column = xs[i - 1] <= b.x && b.x <= xs[i] ? i : 0;
        for (int j = 1; j < n && column && !row; ++j)
            row = ys[j] <= b.y && b.y <= ys[j - 1] ? j : 0;
    } else {
        for (int j = 1; j < n && !row; ++j) {
            for (int i = 1; i < n; ++i) {
                const CalData &a = P[(j - 1) * n + i - 1];
                const CalData &c = P[j * n + i];
                if (a.x1 <= b.x && b.x <= c.x1 && c.y1 <= b.y && b.y <= a.y1) {
                    row = j;
                    column = i;
                    break;
                }
            }
        }
    }
    if (!row || !column)
        return {};
    const CalData *A = &P[(row - 1) * n + column - 1];
    const CalData *B = &P[(row - 1) * n + column];
    const CalData *C = &P[row * n + column];
    const CalData *D = &P[row * n + column - 1];

    const float dA = std::fabs(b.x - A->x1);
    const float dD = std::fabs(b.x - D->x1);
    const float eA = std::fabs(b.y - A->y1);
    const float eB = std::fabs(b.y - B->y1);
    // Measured positions interpolated along the cell's four edges.
    const float T1 = A->x2 + dA * (B->x2 - A->x2) / s;
    const float T2 = nonZero(B->y2 - A->y2) ? A->y2 + dA * (B->y2 - A->y2) / s : A->y2;
    const float B1 = D->x2 + dD * (C->x2 - D->x2) / s;
    const float B2 = nonZero(C->y2 - D->y2) ? D->y2 + dD * (C->y2 - D->y2) / s : D->y2;
    const float L1 = nonZero(D->x2 - A->x2) ? A->x2 + eA * (D->x2 - A->x2) / s : A->x2;
    const float L2 = A->y2 + eA * (D->y2 - A->y2) / s;
    const float R1 = nonZero(C->x2 - B->x2) ? B->x2 + eB * (C->x2 - B->x2) / s : B->x2;
    const float R2 = B->y2 + eB * (C->y2 - B->y2) / s;

    const float topX = T1 - b.x, topY = T2 - A->y1;
    const float bottomX = B1 - b.x, bottomY = B2 - D->y1;
    const float leftY = L2 - b.y;

    double vertical[3], horizontal[3];
    lineFromPoints({T1, T2}, {B1, B2}, vertical);
    lineFromPoints({L1, L2}, {R1, R2}, horizontal);
    tagVelPointF p;
    if (!lineIntersect(vertical, horizontal, p))
        return {}; // parallel edges: no crossing to interpolate at

    tagVelPointF r;
    r.x = nonZero(B1 - T1) ? (p.x - T1) * (bottomX - topX) / (B1 - T1) + topX : topX;
    r.y = nonZero(B2 - T2) ? (p.y - T2) * (bottomY - topY) / (B2 - T2) + topY : leftY;
    return r;
}

std::shared_ptr<const CalGridLines> findGridLines(const StackData &grid)
{
    const int n = grid.gridNum;
    if (n < 2 || grid.points.size() / static_cast<size_t>(n) < static_cast<size_t>(n))
        return nullptr;
    auto lines = std::make_shared<CalGridLines>();
    lines->side = n;
    const CalData *P = grid.points.data();
    for (int i = 0; i < n; ++i)
        lines->xs.push_back(P[i].x1);
    for (int j = 0; j < n; ++j)
        lines->ys.push_back(P[j * n].y1);
    // Equal compares alike with every point (a NaN equals nothing, so a grid
    // holding one has no lines).
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            if (!(P[j * n + i].x1 == lines->xs[size_t(i)]) || !(P[j * n + i].y1 == lines->ys[size_t(j)]))
                return nullptr;
        }
    }
    return lines;
}

void findGridLines(GalvoCalPar &cal)
{
    for (StackData &grid : cal.stackDatas)
        grid.points.setLines(findGridLines(std::as_const(grid)));
}

} // namespace tvkcal
