#include "utils/random/random.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(Random, RangesAreClosedAndRespected)
{
    EXPECT_EQ(utils::random::rand(short(5), short(5)), 5);
    EXPECT_EQ(utils::random::rand(7u, 7u), 7u);
    EXPECT_EQ(utils::random::rand(-3ll, -3ll), -3);
    EXPECT_EQ(utils::random::rand(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(utils::random::rand(2.5, 2.5), 2.5);

    std::set<int> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(utils::random::rand(0, 1));
    EXPECT_EQ(seen, (std::set<int> {0, 1}));

    std::set<short> shorts;
    for (int i = 0; i < 2000; ++i)
        shorts.insert(utils::random::rand(std::numeric_limits<short>::min(),
                                          std::numeric_limits<short>::max()));
    EXPECT_GT(shorts.size(), 1900u); // spread over the whole type

    for (int i = 0; i < 1000; ++i) {
        const double d = utils::random::rand(2.0, 3.0);
        EXPECT_TRUE(d >= 2.0 && d <= 3.0);
        const unsigned long long u = utils::random::rand(10ull, 12ull);
        EXPECT_TRUE(u >= 10 && u <= 12);
    }
    // Full 64-bit range uses both halves.
    bool high = false;
    for (int i = 0; i < 100 && !high; ++i)
        high = utils::random::rand(0ull, ~0ull) > (1ull << 40);
    EXPECT_TRUE(high);
}

TEST(Random, SharedEngineIsSafeAcrossThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 20000; ++i) {
                const int v = utils::random::rand(0, 9);
                if (v < 0 || v > 9)
                    ADD_FAILURE() << v;
            }
        });
    for (auto& t : threads)
        t.join();
}

} // namespace
