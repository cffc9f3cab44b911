#include "job/plan/rotationcycle.h"

#include <gtest/gtest.h>

TEST(RotationCycle, PassesPerCycleFollowTheRepeatsOfTheAnglePattern)
{
    struct Case
    {
        int passes;
        float angle;
        int cycle;
    } cases[] = {
        // The common patterns.
        {8, 90.0f, 4},
        {4, 90.0f, 4},
        {12, 60.0f, 6},
        {10, 72.0f, 5},
        {6, -120.0f, 3},
        // Whole turns that share no factor with the pass count repeat no
        // angle: every pass is its own step.
        {9, 80.0f, 9},
        {15, 48.0f, 15},
        {3, 240.0f, 3},
        // Not whole turns, or no turn at all.
        {3, 100.0f, 3},
        {5, 0.00001f, 5},
        {1, 360.0f, 1},
        {0, 90.0f, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(passesPerRotationCycle(c.passes, c.angle), c.cycle) << c.passes << " x " << c.angle;
}
