/*
 * Checks the single-precision matrix through the points it maps and the fields it ends up with. A
 * point maps as x' = a*x + c*y + e and y' = b*x + d*y + f, and in a product the left matrix acts
 * first. The modifying calls follow the same order: rotate and scale act after what the matrix
 * already does, so their order matters.
 */
#include "app/core/matrix2.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// With tol 0 the fields must be equal as numbers, though -0 still passes for 0.
void expectMatrix(const Matrix2 &m, const Matrix2 &want, float tol = 1e-6f)
{
    EXPECT_NEAR(m.a, want.a, tol);
    EXPECT_NEAR(m.b, want.b, tol);
    EXPECT_NEAR(m.c, want.c, tol);
    EXPECT_NEAR(m.d, want.d, tol);
    EXPECT_NEAR(m.e, want.e, tol);
    EXPECT_NEAR(m.f, want.f, tol);
}

} // namespace

TEST(Matrix2, MappingAndComposition)
{
    const Matrix2 m(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(m.map(Point2(1, 0)), Point2(6, 8));
    EXPECT_EQ(m.map(Point2(0, 1)), Point2(8, 10));

    // Translate first, then scale.
    const Matrix2 ts = Matrix2::fromTranslation(Point2(1, 0)) * Matrix2::fromScale(2);
    // (0, 0) moves to (1, 0) and is then doubled to (2, 0); the opposite order would give (1, 0).
    EXPECT_EQ(ts.map(Point2(0, 0)), Point2(2, 0));

    const Matrix2 n(0.5f, -1, 2, 0.25f, -3, 7);
    const Point2 p(1.5f, -2);
    const Point2 viaProduct = (m * n).map(p);
    const Point2 viaSteps = n.map(m.map(p));
    EXPECT_FLOAT_EQ(viaProduct.x, viaSteps.x);
    EXPECT_FLOAT_EQ(viaProduct.y, viaSteps.y);
}

TEST(Matrix2, InversionWithDeterminantFloor)
{
    expectMatrix(Matrix2(2, 0, 0, 2, 4, 6).inverted(), Matrix2(0.5f, 0, 0, 0.5f, -2, -3));

    const Matrix2 zero = Matrix2(0, 0, 0, 0, 0, 0).inverted();
    // The zero determinant is replaced by a tiny value, so the result is 0 divided by that value,
    // not the NaN of 0 / 0.
    expectMatrix(zero, Matrix2(0, 0, 0, 0, 0, 0), 0);

    // Singular but not zero: huge, finite, and the sign follows the determinant.
    const Matrix2 sing = Matrix2(1, 1, 1, 1, 0, 0).inverted();
    EXPECT_TRUE(std::isfinite(sing.a));
    EXPECT_FLOAT_EQ(sing.a, 1e10f);

    const Matrix2 m(1.5f, 0.5f, -0.25f, 2, 3, -1);
    // The determinant is 1.5*2 + 0.5*0.25 = 3.125, far from the floor, so only float rounding
    // separates the product from identity.
    const Matrix2 round = m * m.inverted();
    expectMatrix(round, Matrix2::identity, 1e-5f);
}

TEST(Matrix2, IdentityChecksAreBitwise)
{
    EXPECT_TRUE(Matrix2().isIdentity());
    EXPECT_TRUE(Matrix2::identity.isIdentity());
    Matrix2 negZero;
    // -0.0f equals 0.0f in a comparison but differs in its sign bit. The matrix still maps points
    // as identity does, so a false answer does not prove that it changes anything.
    negZero.b = -0.0f;
    EXPECT_FALSE(negZero.isIdentity());
    EXPECT_FALSE(negZero.isTranslationOnly());

    Matrix2 moved = Matrix2::fromTranslation(Point2(3, 4));
    EXPECT_TRUE(moved.isTranslationOnly());
    EXPECT_FALSE(moved.isIdentity());
    // translate adds to the offset, (3, 4) + (1, 1) = (4, 5), while setTranslation below replaces
    // it.
    moved.translate(Point2(1, 1));
    EXPECT_EQ(moved.map(Point2(0, 0)), Point2(4, 5));
    moved.setTranslation(Point2(-1, 2));
    EXPECT_EQ(moved.map(Point2(0, 0)), Point2(-1, 2));
}

TEST(Matrix2, PositiveRotationTurnsClockwise)
{
    Matrix2 m;
    m.setRotation(1.5707964f);
    const Point2 p = m.map(Point2(1, 0));
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, -1.0f, 1e-6f);

    // rotate appends the same turn after the existing transform.
    Matrix2 t = Matrix2::fromTranslation(Point2(2, 0));
    t.rotate(1.5707964f);
    // The origin is moved to (2, 0) first and then turned clockwise about (0, 0), ending at (0,
    // -2).
    const Point2 q = t.map(Point2(0, 0));
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, -2.0f, 1e-6f);
}

TEST(Matrix2, ScaleAndShear)
{
    Matrix2 m(1, 2, 3, 4, 5, 6);
    // The offset is scaled along with the axes: e goes from 5 to 10 and f from 6 to 60.
    m.scale(2, 10);
    EXPECT_EQ(m, Matrix2(2, 20, 6, 40, 10, 60));
    m.scale(0.5f);
    EXPECT_EQ(m, Matrix2(1, 10, 3, 20, 5, 30));
    m.scale(Point2(1, 0.1f));
    EXPECT_FLOAT_EQ(m.b, 1.0f);

    Matrix2 s;
    s.setShear(0.5f, 0.25f);
    // The first shear factor lands in c, so x gains 0.5*y; the second lands in b, so y gains
    // 0.25*x.
    EXPECT_EQ(s, Matrix2(1, 0.25f, 0.5f, 1, 0, 0));
}

TEST(Matrix2, Decompose)
{
    float angle = 1, skew = 1;
    Point2 t, s;
    Matrix2(2, 0, 0, -2, 0, 0).decompose(angle, t, s, skew);
    // A mirrored y axis comes back as a negative y scale with no rotation.
    EXPECT_EQ(s, Point2(2, -2));
    EXPECT_EQ(angle, 0.0f);
    EXPECT_NEAR(skew, 0.0f, 1e-6f);

    Matrix2 r;
    r.setRotation(0.5f);
    r.scale(3, 3);
    // Set last, because scale would also multiply an offset already there, turning (7, 8) into
    // (21, 24).
    r.setTranslation(Point2(7, 8));
    r.decompose(angle, t, s, skew);
    EXPECT_NEAR(angle, 0.5f, 1e-6f);
    EXPECT_NEAR(s.x, 3.0f, 1e-5f);
    EXPECT_NEAR(s.y, 3.0f, 1e-5f);
    EXPECT_EQ(t, Point2(7, 8));

    // A collapsed axis gives no skew rather than a division by zero.
    Matrix2(2, 0, 0, 0, 0, 0).decompose(angle, t, s, skew);
    EXPECT_EQ(skew, 0.0f);
    EXPECT_EQ(s, Point2(2, 0));
    // Parallel axes stay finite.
    Matrix2(1, 1, 1, 1, 0, 0).decompose(angle, t, s, skew);
    EXPECT_TRUE(std::isfinite(skew));
}

TEST(Matrix2, QTransformRoundTrip)
{
    const QTransform q(1, 2, 3, 4, 5, 6);
    const Matrix2 m = Matrix2::fromQTransform(q);
    EXPECT_EQ(m, Matrix2(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(m.toQTransform(), q);

    QTransform proj(1, 0, 0.5, 0, 1, 0.5, 3, 4, 1);
    // Matrix2 has no place for the two projective 0.5 terms, so they are dropped and only the
    // affine part remains.
    EXPECT_EQ(Matrix2::fromQTransform(proj), Matrix2(1, 0, 0, 1, 3, 4));

    // this, then t.
    const QTransform both = Matrix2::fromTranslation(Point2(1, 0)).toQTransform(QTransform::fromScale(2, 2));
    EXPECT_EQ(both.map(QPointF(0, 0)), QPointF(2, 0));
    EXPECT_EQ(both, QTransform(2, 0, 0, 2, 2, 0));
}
