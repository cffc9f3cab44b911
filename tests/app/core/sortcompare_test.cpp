/*
 * Checks two comparison functions by direct calls and then inside the sorts they are made for. The
 * four-float one returns an int and puts larger keys first, as qsort() expects of a callback;
 * floatLess() returns a bool and sorts upwards with std::sort().
 */
#include "app/core/sortcompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

using Key = std::array<float, 4>;

int compare(const Key &a, const Key &b)
{
    return compareFourFloatKeysDescending(a.data(), b.data());
}

} // namespace

TEST(SortCompare, FourFloatKeysCompareFieldByFieldLargerFirst)
{
    const struct
    {
        Key a, b;
        int expected;
    } cases[] = {
        {{1, 2, 3, 4}, {1, 2, 3, 4}, 0},
        {{1, 2, 3, 4}, {1, 2, 3, 5}, 1},  // only the fourth differs: the second is larger
        {{1, 2, 3, 5}, {1, 2, 3, 4}, -1},
        {{2, 0, 0, 0}, {1, 9, 9, 9}, -1}, // the first field decides
        {{0, 1, 0, 0}, {0, 2, -9, -9}, 1},
        {{-0.0f, 0, 0, 0}, {0, 0, 0, 0}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(compare(c.a, c.b), c.expected) << c.a[0] << " " << c.a[3];

    // Three keys share the first field, so the second and then the fourth must settle their order:
    // 5 comes before 0, then 7 before 1.
    std::vector<Key> keys{{1, 0, 0, 1}, {3, 0, 0, 0}, {1, 0, 0, 7}, {1, 5, 0, 0}};
    std::qsort(keys.data(), keys.size(), sizeof(Key), compareFourFloatKeysDescending);
    EXPECT_EQ(keys, (std::vector<Key>{{3, 0, 0, 0}, {1, 5, 0, 0}, {1, 0, 0, 7}, {1, 0, 0, 1}}));
}

TEST(SortCompare, TwoFloatsTrueWhenTheSecondIsGreater)
{
    EXPECT_TRUE(floatLess(1.0f, 2.0f));
    EXPECT_FALSE(floatLess(2.0f, 1.0f));
    // Equal values must give false, because std::sort() requires a strict ordering.
    EXPECT_FALSE(floatLess(1.5f, 1.5f));
    std::vector<float> v{3, -1, 2};
    std::sort(v.begin(), v.end(), floatLess);
    EXPECT_EQ(v, (std::vector<float>{-1, 2, 3}));
}
