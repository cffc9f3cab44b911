/*
 * Checks that Matrix3 applies operations in the order written: in a * b the left factor acts
 * first, and scale() and rotateEuler() act after what the matrix already holds. Each expectation
 * maps a point rather than reading matrix cells, so the storage layout stays free to change. The
 * Box3 test covers growth by include().
 */
#include "app/core/box3.h"
#include "app/core/matrix3.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void expectPoint(const Point3 &p, const Point3 &want)
{
    EXPECT_NEAR(p.x, want.x, 1e-6f);
    EXPECT_NEAR(p.y, want.y, 1e-6f);
    EXPECT_NEAR(p.z, want.z, 1e-6f);
}

} // namespace

TEST(Matrix3, ConstructionMappingAndComposition)
{
    EXPECT_EQ(Matrix3().map(Point3(1, 2, 3)), Point3(1, 2, 3));
    EXPECT_EQ(Matrix3::fromTranslation(Point3(1, 2, 3)).map(Point3(0, 0, 0)), Point3(1, 2, 3));
    EXPECT_EQ(Matrix3::fromScale(2).map(Point3(1, 2, 3)), Point3(2, 4, 6));
    EXPECT_EQ(Matrix3::fromScale(2).map(Point3(0, 0, 0)), Point3(0, 0, 0));

    // Translate first, then scale: the translation is scaled too.
    const Matrix3 ts = Matrix3::fromTranslation(Point3(1, 0, 0)) * Matrix3::fromScale(2);
    EXPECT_EQ(ts.map(Point3(0, 0, 0)), Point3(2, 0, 0));
    // Scale first, then translate.
    const Matrix3 st = Matrix3::fromScale(2) * Matrix3::fromTranslation(Point3(1, 0, 0));
    EXPECT_EQ(st.map(Point3(1, 1, 1)), Point3(3, 2, 2));

    Matrix3 s = Matrix3::fromTranslation(Point3(1, 1, 1));
    // The new scale acts after the existing translation: (1,1,1) moves to (2,2,2), then becomes
    // (4,6,8).
    s.scale(Point3(2, 3, 4));
    EXPECT_EQ(s.map(Point3(1, 1, 1)), Point3(4, 6, 8));
}

TEST(Matrix3, EulerRotationInDegreesXThenYThenZ)
{
    Matrix3 m = Matrix3::fromTranslation(Point3(0.1f, 0.2f, 0.3f));
    m.scale(Point3(0.7f, 1.3f, 0.9f));
    const Matrix3 before = m;
    m.rotateEuler(Point3(0, 0, 0));
    // A byte comparison demands that zero angles leave every float untouched; multiplying by an
    // identity could already change a last bit.
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);

    Matrix3 z;
    z.rotateEuler(Point3(0, 0, 90));
    expectPoint(z.map(Point3(1, 0, 0)), Point3(0, -1, 0)); // as Matrix2::setRotation

    Matrix3 x;
    x.rotateEuler(Point3(90, 0, 0));
    expectPoint(x.map(Point3(0, 1, 0)), Point3(0, 0, -1));
    Matrix3 y;
    y.rotateEuler(Point3(0, 90, 0));
    expectPoint(y.map(Point3(1, 0, 0)), Point3(0, 0, 1));

    // Order matters: X first, then Y.
    Matrix3 xy;
    xy.rotateEuler(Point3(90, 90, 0));
    Matrix3 seq;
    seq.rotateEuler(Point3(90, 0, 0));
    seq.rotateEuler(Point3(0, 90, 0));
    expectPoint(xy.map(Point3(0, 1, 0)), seq.map(Point3(0, 1, 0)));
    // X turns (0,1,0) into (0,0,-1) and Y turns that into (1,0,0). With Y first the result would
    // be (0,0,-1).
    expectPoint(xy.map(Point3(0, 1, 0)), Point3(1, 0, 0));
}

TEST(Box3, IncludeGrowsOnlyForPointsOutside)
{
    // A box built from one point has no extent, so the growth comes from the included point alone:
    // y falls from 0.2 to -1, giving height 1.2.
    Box3 b(Point3(0.1f, 0.2f, 0.3f));
    b.include(Point3(1, -1, 0.5f));
    EXPECT_FLOAT_EQ(b.x, 0.1f);
    EXPECT_FLOAT_EQ(b.y, -1.0f);
    EXPECT_FLOAT_EQ(b.width, 0.9f);
    EXPECT_FLOAT_EQ(b.height, 1.2f);
    EXPECT_FLOAT_EQ(b.depth, 0.2f);

    const Box3 before = b;
    b.include(Point3(0.5f, 0, 0.4f));
    b.include(Point3(0.1f, -1, 0.3f)); // a corner
    EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
}
