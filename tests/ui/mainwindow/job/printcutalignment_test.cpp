#include "ui/mainwindow/job/printcutalignment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct AlignmentCase
{
    const char *name;
    Point2 design1, design2, laser1, laser2;
    bool scaled;
    Point2 offset;
    // A design point and where it must land.
    Point2 point, expected;
};

// Expected values by hand: laser1 + offset + turn(a, s (p - design1)),
// a counter-clockwise with y up.
const AlignmentCase kCases[] = {
    {"pure translation", {20, 30}, {80, 30}, {30, 35}, {90, 35}, true, {0, 0}, {50, 70}, {60, 75}},
    {"twice as far apart, scaled", {0, 0}, {10, 0}, {5, 5}, {25, 5}, true, {0, 0}, {10, 10}, {25, 25}},
    {"twice as far apart, unscaled", {0, 0}, {10, 0}, {5, 5}, {25, 5}, false, {0, 0}, {10, 10}, {15, 15}},
    // The design's +x turns onto the sheet's +y: a point left of the
    // direction (above target 1) goes to the left of the turned one (-x).
    {"quarter turn", {10, 10}, {30, 10}, {100, 50}, {100, 70}, true, {0, 0}, {10, 20}, {90, 50}},
    {"quarter turn the other way", {10, 10}, {30, 10}, {100, 50}, {100, 30}, true, {0, 0}, {10, 20}, {110, 50}},
    {"process offset", {0, 0}, {10, 0}, {0, 0}, {10, 0}, true, {3, -2}, {7, 4}, {10, 2}},
    {"half turn with offset", {0, 0}, {10, 0}, {50, 50}, {40, 50}, false, {1, 1}, {2, 3}, {49, 48}},
};

} // namespace

TEST(PrintCutAlignment, MapsDesignPointsOntoTheSheet)
{
    for (const AlignmentCase &c : kCases) {
        SCOPED_TRACE(c.name);
        const Matrix2 m = printCutAlignment(c.design1, c.design2, c.laser1, c.laser2, c.scaled, c.offset);
        const Point2 got = m.map(c.point);
        EXPECT_NEAR(got.x, c.expected.x, 1e-4);
        EXPECT_NEAR(got.y, c.expected.y, 1e-4);
        // Target 1 always lands on its laser position plus the offset.
        const Point2 first = m.map(c.design1);
        EXPECT_NEAR(first.x, c.laser1.x + c.offset.x, 1e-4);
        EXPECT_NEAR(first.y, c.laser1.y + c.offset.y, 1e-4);
    }
}

TEST(PrintCutAlignment, BothTargetsLandOnTheirMarksAtAnyTurn)
{
    // Scaled alignment puts target 2 on its mark too, whatever the angle.
    const Point2 design1(12, 40), design2(62, 15);
    for (double degrees : {90.0, -90.0, 30.0, 135.0, 180.0, -170.0}) {
        SCOPED_TRACE(degrees);
        const double a = degrees * M_PI / 180.0;
        const Point2 d = design2 - design1;
        const float s = 1.25f;
        const Point2 turned(float(s * (d.x * std::cos(a) - d.y * std::sin(a))),
                            float(s * (d.x * std::sin(a) + d.y * std::cos(a))));
        const Point2 laser1(200, 100), laser2 = laser1 + turned;
        const Matrix2 m = printCutAlignment(design1, design2, laser1, laser2, true, Point2(0, 0));
        const Point2 p1 = m.map(design1), p2 = m.map(design2);
        EXPECT_NEAR(p1.x, laser1.x, 1e-3);
        EXPECT_NEAR(p1.y, laser1.y, 1e-3);
        EXPECT_NEAR(p2.x, laser2.x, 1e-3);
        EXPECT_NEAR(p2.y, laser2.y, 1e-3);
    }
}
