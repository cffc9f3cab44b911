// The field-correction solve. Each line keeps its left-to-right float order:
// the factors are compared bit for bit with the calibration's worked case.

#include "ui/galvo/calibration/fieldcorrectionsolver.h"

#include <QDebug>

#include <cmath>

// Derives scale, trapezoid and bulge factors from how the edges of a marked square differ in
// length and bow. init comes first, since it stores the two sizes and overwrites all nine marks;
// setMeasured then replaces single marks, and a mark left alone counts as perfectly placed. solve
// works out the bulge before the scale, because the scale formula needs the bulge terms bx and by.
void FieldCorrectionSolver::init(float size, float part)
{
    fieldSize = size;
    fraction = part;
    const float h = fieldSize * fraction * 0.5f;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) {
            // Row 0 on top, as solve reads the rows.
            const Point2 p(float(column - 1) * h, float(1 - row) * h);
            nominal[column * 3 + row] = p;
            measured[column * 3 + row] = p;
        }
}

void FieldCorrectionSolver::setMeasured(int column, int row, Point2 p)
{
    measured[column * 3 + row] = p;
}

void FieldCorrectionSolver::solve()
{
    qDebug() << "------ Solve ------";
    const float F = fieldSize;
    const float f = fraction;
    const Point2 &TL = measured[0], &ML = measured[1], &BL = measured[2];
    const Point2 &TM = measured[3], &BM = measured[5];
    const Point2 &TR = measured[6], &MR = measured[7], &BR = measured[8];

    const float P = f * 65536.0f;
    const float wTop = TR.x - TL.x;
    const float wBot = BR.x - BL.x;
    const float hLeft = TL.y - BL.y;
    const float hRight = TR.y - BR.y;
    const float W = (wBot + wTop) * 0.5f;
    const float H = (hRight + hLeft) * 0.5f;

    // The bulge profile: a cosine over +-3 degrees, 4096 at the centre.
    const float a = kProfileAngle;
    const float c = std::cos(a);
    const float K = 4096.0f / (1.0f - c) * f;
    const float E = (std::cos(f * a) - c) * K;
    const float D = (std::cos(0.0f) - c) * K - E;

    // A bow is the mean of an edge's two corners less its middle mark. Corners at -87.5 and -87.8
    // with a middle at -91.7 give 4.05; the right edge gives the opposite sign, so the difference
    // of both measures bulging and a common shift cancels.
    const float bowLeft = (BL.x + TL.x) * 0.5f - ML.x;
    const float bowRight = (BR.x + TR.x) * 0.5f - MR.x;
    const float bx = (bowLeft - bowRight) * 0.5f / W * P / D;
    const float bowBottom = (BR.y + BL.y) * 0.5f - BM.y;
    const float bowTop = (TR.y + TL.y) * 0.5f - TM.y;
    const float by = (bowBottom - bowTop) * 0.5f / H * P / D;

    bulgeX = bx * 0.125f + 1.0f;
    bulgeY = by * 0.125f + 1.0f;
    qDebug() << "Bulge" << bulgeX << bulgeY;

    const float S = F * f;
    const float ex = E * bx + E * bx;
    const float ey = E * by + E * by;

    trapezoidX = 1.0f - (wBot - wTop) * 0.5f * 0.5f / H * P / 4095.0f * 0.125f;
    trapezoidY = 1.0f - (hLeft - hRight) * 0.5f * 0.5f / W * P / 4095.0f * 0.125f;
    qDebug() << "Trapezoid:" << trapezoidX << trapezoidY;

    constexpr float kFullRange = 1.0f / 65536.0f; // 2^-16
    // With straight edges ex is 0 and this is nominal width over measured width: F = 200, f = 0.8
    // and W = 164 give 160 / 164 = 0.976.
    scaleX = (P - ex) * kFullRange * F / (W - ex / S);
    scaleY = (P - ey) * kFullRange * F / (H - ey / S);
    qDebug() << "Scale" << scaleX << scaleY;
}
