/*
 * Checks double-precision inversion, composition and mapping, and the vector helpers, against
 * hand-worked numbers. Near-zero determinants and lengths are covered because plain division there
 * would give infinities or NaN.
 */
#include "app/core/dmatrix2.h"

#include "app/core/matrix2.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DMatrix2, InverseRotationAndTranslation)
{
    const DMatrix2 inv = DMatrix2(2, 0, 0, 2, 4, 6).inverted();
    EXPECT_EQ(inv, DMatrix2(0.5, -0.0, -0.0, 0.5, -2, -3));
    EXPECT_EQ(DMatrix2(0, 0, 0, 0, 0, 0).inverted(), DMatrix2(0, 0, 0, 0, 0, 0));
    // The determinant 1*1 - 1*1 is 0 and is replaced by 1e-10, so a becomes 1 / 1e-10. On the next
    // line it is about -1e-13, and the floor keeps its sign.
    EXPECT_DOUBLE_EQ(DMatrix2(1, 1, 1, 1, 0, 0).inverted().a, 1e10);
    EXPECT_DOUBLE_EQ(DMatrix2(1, 1, 1, 0.9999999999999, 0, 0).inverted().a, -0.9999999999999e10);

    DMatrix2 r;
    r.translate(QPointF(2, 0));
    r.rotate(M_PI / 2); // clockwise, like Matrix2
    const QPointF p = r.map(QPointF(0, 0));
    EXPECT_NEAR(p.x(), 0.0, 1e-12);
    EXPECT_NEAR(p.y(), -2.0, 1e-12);

    const DMatrix2 fromSingle(Matrix2(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(fromSingle, DMatrix2(1, 2, 3, 4, 5, 6));
}

TEST(DMatrix2, VectorLengthAndNormalizing)
{
    // 3e-11 squares to 9e-22, small enough for the length to be exactly 0.
    EXPECT_EQ(vectorLength(QPointF(3e-11, 0)), 0.0);
    EXPECT_DOUBLE_EQ(vectorLength(QPointF(3, 4)), 5.0);

    QPointF v(3, 4);
    normalizeD(v);
    EXPECT_DOUBLE_EQ(v.x(), 0.6);
    EXPECT_DOUBLE_EQ(v.y(), 0.8);
    EXPECT_EQ(normalizedD(QPointF(0, -2)), QPointF(0, -1));

    QPointF small(1e-10, 0); // squared 1e-20, above the floor
    normalizeD(small);
    EXPECT_EQ(small, QPointF(1, 0));

    // (1e-12, 0) squares to 1e-24, below the 1e-21 floor: both forms leave it.
    QPointF tiny(1e-12, 0);
    normalizeD(tiny);
    EXPECT_EQ(tiny, QPointF(1e-12, 0));
    EXPECT_EQ(normalizedD(QPointF(1e-12, 0)), QPointF(1e-12, 0));
    QPointF zero;
    normalizeD(zero);
    EXPECT_EQ(zero, QPointF(0, 0));
}
