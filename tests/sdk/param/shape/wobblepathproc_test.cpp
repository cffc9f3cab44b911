#include "param/shape/wobblepathproc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Points = std::vector<Point2d>;

WobbleParam par(int type, float space, float diaX = 1, float diaY = 1)
{
    WobbleParam p;
    p.bEnable = true;
    p.wobbleType = type;
    p.wobbleSpace = space;
    p.wobbleDiaX = diaX;
    p.wobbleDiaY = diaY;
    return p;
}

Points run(const WobbleParam &p, const Points &input)
{
    WobblePathProc proc;
    proc.setWobblePar(p);
    Points out;
    proc.doWobble(input, out);
    return out;
}

void expectNear(const Point2d &got, double x, double y, double tol = 1e-6)
{
    EXPECT_NEAR(got.x, x, tol);
    EXPECT_NEAR(got.y, y, tol);
}

} // namespace

TEST(WobblePathProc, NothingToDo)
{
    WobbleParam off = par(0, 1);
    off.bEnable = false;
    const Points line{{0, 0}, {10, 0}};
    struct Case {
        const char *what;
        WobbleParam p;
        Points input;
    } cases[] = {
        {"off", off, line},
        {"spacing below 0.001", par(0, 0.0005f), line},
        {"spacing NaN", par(0, NAN), line},
        {"empty", par(0, 1), {}},
        {"one point", par(0, 1), {{3, 3}}},
        {"all points equal", par(0, 1), {{3, 3}, {3, 3}, {3, 3}}},
        {"not a number", par(0, 1), {{0, 0}, {NAN, 0}}},
        // 100 m at the smallest spacing: 4.8e9 points, past the bound.
        {"past the bound", par(0, 0.001f), {{0, 0}, {100000, 0}}},
    };
    for (const auto &c : cases) {
        WobblePathProc proc;
        proc.setWobblePar(c.p);
        Points out{{7, 7}};
        proc.doWobble(c.input, out);
        EXPECT_EQ(out, (Points{{7, 7}})) << c.what;
    }
    // Just inside the bound the points come.
    const double len = (WobblePathProc::kMaxOutputPoints - 10) / 48.0;
    EXPECT_EQ(run(par(0, 1), {{0, 0}, {len, 0}}).size(), size_t(std::floor(len * 48)) + 1);
}

TEST(WobblePathProc, CircleAlongAStraightLine)
{
    const Points out = run(par(0, 1), {{0, 0}, {10, 0}});
    ASSERT_EQ(out.size(), 481u);
    expectNear(out[0], 0, 0.5);
    const double a = 7.5 * M_PI / 180;
    expectNear(out[1], 1.0 / 48 - 0.5 * std::sin(a), 0.5 * std::cos(a));
    EXPECT_NEAR(out[1].x, -0.0444, 1e-4);
    EXPECT_NEAR(out[1].y, 0.4957, 1e-4);
    expectNear(out.back(), 10, 0.5, 1e-6);
}

TEST(WobblePathProc, SineAcrossThePath)
{
    const Points out = run(par(1, 1, 1, 2), {{0, 0}, {10, 0}});
    expectNear(out[12], 0.25, 1); // t = 0.25
    expectNear(out[36], 0.75, -1);
    // A segment no longer than 1.5 spacings is interpolated straight.
    const Points shortOut = run(par(1, 1, 1, 2), {{0, 0}, {1, 0}});
    ASSERT_EQ(shortOut.size(), 49u);
    for (size_t i = 0; i < shortOut.size(); ++i)
        EXPECT_NEAR(shortOut[i].x, i / 48.0, 1e-9) << i;
}

// Circle points at whole spacings sit at B + 0.5·(cos(θ + 90°), sin(θ + 90°)).
TEST(WobblePathProc, DirectionTurnsWithinOneSpacingOfACorner)
{
    const Points out = run(par(0, 1), {{0, 0}, {10, 0}, {10, 10}});
    ASSERT_EQ(out.size(), 961u);
    const double r = 0.5 * std::sqrt(0.5);
    expectNear(out[432], 9, 0.5);          // t = 9, direction 0
    expectNear(out[480], 10 - r, r);       // t = 10, direction 45
    expectNear(out[528], 9.5, 1);          // t = 11, direction 90
    const double d = 112.5 * M_PI / 180;   // t = 9.5: direction 22.5, φ = π
    expectNear(out[456], 9.5 - 0.5 * std::cos(d), -0.5 * std::sin(d));
}

TEST(WobblePathProc, ClosedPathHasOneDirectionAtBothEnds)
{
    const Points out = run(par(0, 1), {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    ASSERT_EQ(out.size(), 1921u);
    const double r = 0.5 * std::sqrt(0.5); // direction 315: offset along 45°
    expectNear(out.front(), r, r);
    expectNear(out.back(), r, r, 1e-6);
}

TEST(WobblePathProc, FigureEights)
{
    const Points line{{0, 0}, {10, 0}};
    const Points along = run(par(5, 1, 2, 1), line);
    EXPECT_EQ(run(par(-1, 1, 2, 1), line), along);
    expectNear(along[0], 0, 0);            // starts at the centre
    expectNear(along[12], 0.25 + 2, 0);    // p = 45: α = 0, the tip of a lobe
    const Points across = run(par(3, 1, 2, 1), line);
    expectNear(across[0], 0, 0);
    // First kind at p = 135: α = 180, the other lobe's tip, turned across.
    expectNear(across[36], 0.75, -1);
    EXPECT_NE(across, along);
}

TEST(WobblePathProc, AttributedPointsComeOutWithAttributeZero)
{
    WobblePathProc proc;
    proc.setWobblePar(par(2, 1, 1, 0.5f));
    std::vector<MPointF2d> out;
    proc.doWobble({{0, 0, 7}, {3, 0, 7}}, out);
    ASSERT_EQ(out.size(), 145u);
    for (const auto &p : out)
        ASSERT_EQ(p.attribute, 0);
    // Ellipse: across the path rY·cos φ, along it rX·sin φ, turned by 90°.
    EXPECT_NEAR(out[0].y, 0.25, 1e-9);
    EXPECT_NEAR(out[12].x, 0.25 - 0.5, 1e-9);
}
