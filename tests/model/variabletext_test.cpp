/*
 * Checks how the serial counter steps forward and back, and where it wraps at either end of its
 * range.
 */
#include "model/variabletext.h"

#include <gtest/gtest.h>

TEST(VariableTextSerial, StepsAndWraps)
{
    struct Case
    {
        int start, end, increment, current;
        bool forward;
        int expected;
    };
    // Stepping back from Start wraps to the last value that steps from Start can reach: by 3 that
    // is 10 in 1..10, but 7 in 1..9.
    const Case cases[] = {
        {1, 3, 1, 3, true, 1},
        {1, 3, 2, 2, true, 1},
        {1, 10, 3, 4, true, 7},
        {1, 10, 3, 1, false, 10},
        {1, 9, 3, 1, false, 7},
        {1, 10, 3, 7, false, 4},
        // No last value to wrap to: back to Start instead of dividing by 0.
        {1, 10, 0, 0, false, 1},
        {1, 10, -2, -5, false, 1},
    };
    for (const Case &c : cases) {
        VariableText v;
        v.start = c.start;
        v.end = c.end;
        v.increment = c.increment;
        v.current = c.current;
        if (c.forward)
            v.advanceSerial();
        else
            v.previousSerial();
        EXPECT_EQ(v.current, c.expected) << c.start << ".." << c.end << " by " << c.increment
                                         << " from " << c.current;
    }

    // Back from 1 wraps to 10, and the next step forward wraps to 1 again.
    VariableText v;
    v.start = 1;
    v.end = 10;
    v.increment = 3;
    v.current = 1;
    v.previousSerial();
    v.advanceSerial();
    EXPECT_EQ(v.current, 1);
    v.current = 5;
    v.resetSerial();
    EXPECT_EQ(v.current, 1);
}
