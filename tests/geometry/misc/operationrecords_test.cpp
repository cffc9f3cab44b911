// The start states of the dialogs' operation records that no other test
// checks.

#include "geometry/cleanup/shapecloser.h"
#include "geometry/cleanup/shapeoptimizer.h"

#include <gtest/gtest.h>

TEST(OperationRecords, CloserAndOptimizerStartEmpty)
{
    ShapeCloser closer;
    EXPECT_TRUE(closer.input.isEmpty());
    EXPECT_TRUE(closer.results.isEmpty());
    EXPECT_EQ(closer.found, 0);
    EXPECT_EQ(closer.closed, 0);

    ShapeOptimizer optimizer;
    EXPECT_TRUE(optimizer.input.isEmpty());
    EXPECT_TRUE(optimizer.smoothed.isEmpty());
    EXPECT_TRUE(optimizer.results.isEmpty());
    EXPECT_EQ(optimizer.smoothedDistance, 0.0f);
}
