/*
 * Calls the static CalcUtil helpers on small inputs whose results can be worked out by hand. Many
 * checks pin edge behaviour: what a failed call leaves in its output arguments, and how tolerances
 * and degenerate input are handled. The path tests carry data from Paths2d to UnitPath and
 * ShapePath and back, following kinds, attributes and bounds. The secant test also reads the log,
 * so it changes the shared log level while it runs.
 */
#include "param/shape/calcutil.h"

#include "sdk/param/paramtest.h"

#include <cmath>
#include <limits>

using P = Point2d;

TEST(CalcUtil, AnglesSlopesAndClamps)
{
    EXPECT_EQ(CalcUtil::lineSlope({0, 0}, {1e-9, 5}), std::numeric_limits<double>::max());
    EXPECT_EQ(CalcUtil::lineSlope({0, 0}, {2, 5}), 2.5);
    EXPECT_DOUBLE_EQ(CalcUtil::lineAngleX({0, 0}, {0, -1}), 270);
    EXPECT_NEAR(CalcUtil::calcAngleBySide(3, 4, 5), 90, 1e-9);
    // Sides 1, 2 and 3 lie flat: the law of cosines gives 180 degrees, but the helper answers 0.
    EXPECT_EQ(CalcUtil::calcAngleBySide(1, 2, 3), 0);
    // 4 and 6 are full extents around the origin, so x is held to -2..2 and y to -3..3.
    EXPECT_EQ(CalcUtil::normalPnt({5, -7}, 4, 6), (P{2, -3}));
    EXPECT_EQ(CalcUtil::getMidPoint({0, 2}, {4, 4}), (P{2, 3}));
    EXPECT_EQ(CalcUtil::distance(Point2i{0, 0}, Point2i{3, 4}), 5);
    EXPECT_EQ(CalcUtil::distanceSmooth({0, 0}, {3, -4}), 4);
    EXPECT_NEAR(CalcUtil::distancePtToSegSmooth({0, 0}, {2, 0}, {1, 0}), 0, 1e-12);
    P c;
    double r = 0;
    ASSERT_TRUE(CalcUtil::getCircleFrom3P({1, 0}, {0, 1}, {-1, 0}, c, r));
    EXPECT_EQ(c, (P{0, 0}));
    EXPECT_NEAR(r, 1, 1e-12);
    // A marker: three collinear points have no circle, and the failed call must leave r alone.
    r = 7;
    EXPECT_FALSE(CalcUtil::getCircleFrom3P({0, 0}, {1, 1}, {2, 2}, c, r));
    EXPECT_EQ(r, 7);
    P out;
    // Points this close give no direction, so the call fails, yet out still receives the end
    // point.
    EXPECT_FALSE(CalcUtil::getExtensionCord({1, 1}, {1, 1.00005}, 3, out));
    EXPECT_EQ(out, (P{1, 1.00005}));
    // (3, 4) has length 5, and going 5 further along it reaches (6, 8).
    EXPECT_TRUE(CalcUtil::getExtensionCord({0, 0}, {3, 4}, 5, out));
    EXPECT_EQ(out, (P{6, 8}));
}

// The two side tests give opposite signs and differ at exactly 1e-6.
TEST(CalcUtil, SideTests)
{
    const P a{0, 0}, b{1, 0}, c{0, 1}; // counter-clockwise, y up
    EXPECT_EQ(CalcUtil::orientation3P(a, b, c), -1);
    EXPECT_EQ(CalcUtil::pointAtLineLeftRight(a, b, c), utils::PointLinePosition::Left);
    // |v| exactly 1e-6 with b − a = (1, 0) and c = (0, 1e-6) up to rounding;
    // scale so that the product is exact: (2^-20)·(2^20·1e-6).
    const double unit = std::ldexp(1.0, -20);
    const P bb{unit, 0}, cc{0, 1e-6 / unit};
    // Scaling by a power of two changes only the exponent, so the cross product is the double 1e-6
    // itself. There orientation3P already sees a turn while the other test still says OnLine.
    EXPECT_NE(CalcUtil::orientation3P(a, bb, cc), 0);
    EXPECT_EQ(CalcUtil::pointAtLineLeftRight(a, bb, cc), utils::PointLinePosition::OnLine);
}

TEST(CalcUtil, SegmentRelations)
{
    struct Case {
        P a, b, c, d;
        double tol;
        // 1 is a crossing, 2 an overlap given by its two ends, 0 no contact. 7 comes from tol: the
        // gap of 0.0002 is under 0.001, so the near end (1, 0) is reported.
        int code;
        std::vector<P> points;
    } cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 0, 1, {{1, 1}}},
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, 0, 2, {{1, 0}, {2, 0}}},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, 0, 0, {}},
        {{0, 0}, {1, 0}, {1.0002, -1}, {1.0002, 1}, 0, 0, {}},
        {{0, 0}, {1, 0}, {1.0002, -1}, {1.0002, 1}, 0.001, 7, {{1, 0}}},
    };
    for (const auto &c : cases) {
        std::vector<P> pts{{9, 9}}; // emptied first
        EXPECT_EQ(CalcUtil::getTwoLineSegIntersect(c.a, c.b, c.c, c.d, pts, c.tol), c.code);
        EXPECT_EQ(pts, c.points) << c.code;
    }
    P out{5, 5};
    EXPECT_FALSE(CalcUtil::getTwoLineIntersectPt({0, 0}, {1, 0}, {0, 1}, {1, 1}, out));
    EXPECT_EQ(out, (P{0, 0}));
    // Crossings outside the segments stay in out.
    EXPECT_FALSE(CalcUtil::getTwoLineSegIntersectPt({0, 0}, {1, 0}, {3, -1}, {3, 1}, out));
    EXPECT_EQ(out, (P{3, 0}));
    // The middle argument is the tested point; x = 3 lies on the line through the other two but
    // past the end.
    EXPECT_TRUE(CalcUtil::onSegment({0, 0}, {1, 1e-5}, {2, 0}, 1e-3));
    EXPECT_FALSE(CalcUtil::onSegment({0, 0}, {3, 0}, {2, 0}, 0));
}

TEST(CalcUtil, SecantLineByRect)
{
    LogMgr::instance()->setLogLevel(LogLevel::Debug);
    const Rect2d rect{0, 0, 10, 10};
    struct Case {
        P a, b;
        // Clipped ends in the order from a to b; a corner touch is listed twice, so its count is
        // 2.
        std::vector<P> points;
        // Set for the segment that starts on the edge and leaves, which yields one point; the
        // other rows check that the message is absent.
        bool logged;
    } cases[] = {
        {{1, 1}, {9, 9}, {{1, 1}, {9, 9}}, false},
        {{15, 5}, {-5, 5}, {{10, 5}, {0, 5}}, false}, // right to left keeps its direction
        {{-5, 5}, {15, 5}, {{0, 5}, {10, 5}}, false},
        {{-5, 20}, {20, 20}, {}, false},
        {{-1, 9}, {1, 11}, {{0, 10}, {0, 10}}, false}, // only touches the corner
        {{5, 5}, {15, 5}, {{5, 5}, {10, 5}}, false},
        {{0, 5}, {-5, 5}, {{0, 5}}, true},
    };
    for (const auto &c : cases) {
        LogCapture log;
        std::vector<P> pts;
        EXPECT_EQ(CalcUtil::secantLineByRect(c.a, c.b, rect, pts), c.points.size());
        EXPECT_EQ(pts, c.points) << c.a.x << "," << c.a.y;
        EXPECT_EQ(log.text().find("the valid points size is error : 1") != std::string::npos, c.logged)
            << log.text();
    }
    LogMgr::instance()->setLogLevel(LogLevel::Info);
}

TEST(CalcUtil, ConvertPathAppendsAndCarriesKinds)
{
    Paths2d source;
    source.kind = 4;
    source.paths.push_back({{{0, 0}, {2, 1}}, 3});
    source.paths.push_back({{{5, 5}}, 16}); // no extent
    UnitPath unit;
    unit.paths.push_back({{{-1, -1, 7}}, 9});
    CalcUtil::convertPath(source, unit);
    ASSERT_EQ(unit.paths.size(), 3u);
    EXPECT_EQ(unit.paths[0].kind, 9);
    EXPECT_EQ(unit.paths[1].kind, 3);
    EXPECT_EQ(unit.paths[1].points[1].attribute, 0);
    EXPECT_EQ(unit.kind, 4);
    // Neither the point (-1, -1) that was already there nor (5, 5) of kind 16 widens the bounds,
    // which span the first source path: 0..2 by 0..1.
    EXPECT_EQ(unit.bounds.width, 2);
    EXPECT_EQ(unit.bounds.height, 1);

    Paths2d back;
    CalcUtil::convertPath(unit, back);
    ASSERT_EQ(back.paths.size(), 3u);
    EXPECT_EQ(back.paths[2].points[0], (P{5, 5}));

    MultiPaths2d multi{source, source};
    ShapePath shape;
    CalcUtil::convertPath(multi, shape);
    ASSERT_EQ(shape.units.size(), 2u);
    EXPECT_EQ(shape.units[1].paths.size(), 2u);
    EXPECT_EQ(shape.bounds.width, 2);
    MultiPaths2d again;
    CalcUtil::convertPath(shape, again);
    EXPECT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].kind, 4);

    // A single PathData gives its points' bounds whatever its kind.
    UnitPath one;
    CalcUtil::convertPath(PathData{{{1, 1, 5}, {3, 4, 6}}, 16}, one);
    EXPECT_EQ(one.bounds.width, 2);
    EXPECT_EQ(one.paths[0].points[1].attribute, 6);
    ShapePath s2;
    CalcUtil::convertPath(one, s2);
    EXPECT_EQ(s2.bounds.height, 3);

    RectF2ds rects{{0, 0, 1, 1}, {0, 0, -1, -1}, {2, 0, 1, 2}};
    // The rect of size -1 adds nothing: the others span 0..3 by 0..2.
    const Rect2d u = rects.merge();
    EXPECT_EQ(u.width, 3);
    EXPECT_EQ(u.height, 2);
    EXPECT_FALSE(RectF2ds().merge().isValid());
}
