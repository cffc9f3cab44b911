#include "geometry/overlap/overlapsearch.h"

#include "geometry/overlap/overlapremover.h"

#include <gtest/gtest.h>

// The search itself belongs to the geometry operations; here only the hand-over
// of its result list is checked.
TEST(RunOverlapSearch, ReplacesTheOutputWithTheFindersResult)
{
    OverlapRemover finder;
    QList<OverlapRecord> out{OverlapRecord{nullptr, {1, 2}}, OverlapRecord{nullptr, {3}}};
    runOverlapSearch(finder, out, 0.025f, nullptr, 0, 1);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(finder.found.isEmpty());
}
