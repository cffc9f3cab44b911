// The reverse-interval look-up: interpolation, extrapolation, the zero rule
// below the table and tables with repeated speeds.

#include "model/document/laserdevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ReverseIntervalAt, InterpolatesAndExtrapolatesAlongTheTable)
{
    LaserDevice d;
    d.reverseIntervalCompensation = true;
    d.reverseIntervals = {{100.0f, 0.1f, 0.0f}, {200.0f, 0.3f, 0.2f}, {400.0f, 0.5f, 0.4f}};
    d.reverseIntervals2 = {{100.0f, 1.0f, 2.0f}};
    struct Case
    {
        float speed;
        int laser;
        float lineShift, startAdjust;
    } cases[] = {
        {150.0f, 0, 0.2f, 0.1f},  {100.0f, 0, 0.1f, 0.0f},  {200.0f, 0, 0.3f, 0.2f},
        {300.0f, 0, 0.4f, 0.3f},  {600.0f, 0, 0.7f, 0.6f}, // along the last two
        // Below the table: extrapolated along the first two, except that a
        // value the first entry leaves at 0 stays 0.
        {50.0f, 0, 0.0f, 0.0f},   {0.0f, 0, -0.1f, 0.0f},
        // One entry answers its values at every speed; laser 1 reads table 2.
        {10.0f, 1, 1.0f, 2.0f},   {900.0f, 1, 1.0f, 2.0f},
    };
    for (const Case &c : cases) {
        const ScanOffset r = d.reverseIntervalAt(c.speed, c.laser);
        EXPECT_FLOAT_EQ(r.speed, c.speed);
        EXPECT_NEAR(r.lineShift, c.lineShift, 1e-6f) << c.speed << " laser " << c.laser;
        EXPECT_NEAR(r.startAdjust, c.startAdjust, 1e-6f) << c.speed << " laser " << c.laser;
    }
}

TEST(ReverseIntervalAt, TheTwoEntryExample)
{
    LaserDevice d;
    d.reverseIntervals = {{100.0f, 0.1f, 0.0f}, {200.0f, 0.3f, 0.0f}};
    for (bool on : {true, false}) {
        d.reverseIntervalCompensation = on;
        const float expected[] = {0.2f, 0.5f, 0.0f};
        const float speeds[] = {150.0f, 300.0f, 50.0f};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(d.reverseIntervalAt(speeds[i], 0).lineShift, on ? expected[i] : 0.0f, 1e-6f)
                << speeds[i] << on;
    }
    // An empty table compensates nothing.
    d.reverseIntervalCompensation = true;
    EXPECT_EQ(d.reverseIntervalAt(150.0f, 1).lineShift, 0.0f);
}

// Two entries of one speed would divide by zero: the lower entry answers.
TEST(ReverseIntervalAt, RepeatedSpeedsGiveFiniteShifts)
{
    LaserDevice d;
    d.reverseIntervalCompensation = true;
    d.reverseIntervals = {{100.0f, 0.1f, 0.2f}, {100.0f, 0.3f, 0.4f}, {200.0f, 0.5f, 0.6f},
                          {200.0f, 0.7f, 0.8f}};
    struct Case
    {
        float speed, lineShift, startAdjust;
    } cases[] = {{50.0f, 0.1f, 0.2f}, {100.0f, 0.1f, 0.2f}, {150.0f, 0.4f, 0.5f},
                 {200.0f, 0.5f, 0.6f}, {300.0f, 0.5f, 0.6f}};
    for (const Case &c : cases) {
        const ScanOffset r = d.reverseIntervalAt(c.speed, 0);
        EXPECT_TRUE(std::isfinite(r.lineShift) && std::isfinite(r.startAdjust)) << c.speed;
        EXPECT_NEAR(r.lineShift, c.lineShift, 1e-6f) << c.speed;
        EXPECT_NEAR(r.startAdjust, c.startAdjust, 1e-6f) << c.speed;
    }
}

} // namespace
