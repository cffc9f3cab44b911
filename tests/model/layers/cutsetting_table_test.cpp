/*
 * Checks that cutModeNames() holds the name of type t at t + 1, which leaves the first, empty name
 * for -1.
 */
#include "model/layers/cutsetting_table.h"

#include <gtest/gtest.h>

TEST(CutModeNames, IndexedByTypePlusOne)
{
    const auto names = cutModeNames();
    ASSERT_EQ(names.size(), 7u);
    const char *expected[] = {"", "Cut", "Scan", "Offset", "Scan+Cut", "Image", "Tool"};
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], QString::fromLatin1(expected[i])) << i;
    EXPECT_TRUE(names[0].isEmpty());
}
