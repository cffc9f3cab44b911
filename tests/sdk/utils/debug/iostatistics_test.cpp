/*
 * Checks the byte counters for sent and received data: adding, copying, moving, swapping,
 * resetting and use from several threads. A further test looks at the shape of a stack trace.
 */
#include "utils/debug/iostatistics.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "utils/debug/stacktrace.h"

namespace {

std::pair<uint64_t, uint64_t> read(const utils::IoStatistics &s)
{
    // Starting from 1 shows that getStatistics really writes both values, even when they are 0.
    uint64_t sent = 1, received = 1;
    s.getStatistics(sent, received);
    return {sent, received};
}

TEST(IoStatistics, CountCopySwapReset)
{
    utils::IoStatistics a;
    EXPECT_EQ(read(a), std::make_pair(uint64_t(0), uint64_t(0)));
    a.addSendBytesCount(10);
    a.addSendBytesCount(5);
    a.addRecvBytesCount(7);
    EXPECT_EQ(read(a), std::make_pair(uint64_t(15), uint64_t(7)));

    utils::IoStatistics copy(a);
    // Adding to the copy must leave the source at 15, so the two share no counters.
    copy.addSendBytesCount(1);
    EXPECT_EQ(read(a).first, 15u);
    EXPECT_EQ(read(copy).first, 16u);

    utils::IoStatistics b;
    b.addRecvBytesCount(3);
    utils::swap(a, b);
    EXPECT_EQ(read(a), std::make_pair(uint64_t(0), uint64_t(3)));
    EXPECT_EQ(read(b), std::make_pair(uint64_t(15), uint64_t(7)));

    utils::IoStatistics moved(std::move(b));
    EXPECT_EQ(read(moved).first, 15u);
    b = copy; // a moved-from record can be assigned to
    EXPECT_EQ(read(b).first, 16u);

    moved.resetStatistics();
    EXPECT_EQ(read(moved), std::make_pair(uint64_t(0), uint64_t(0)));
}

TEST(IoStatistics, CountersAreAtomic)
{
    utils::IoStatistics s;
    std::vector<std::thread> threads;
    // Four threads add 2 and 1 ten thousand times, so the totals are 4 * 10000 * 2 = 80000 and
    // 40000. A lost update would make them smaller.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                s.addSendBytesCount(2);
                s.addRecvBytesCount(1);
            }
        });
    // The totals are final once every thread has been joined.
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(read(s), std::make_pair(uint64_t(80000), uint64_t(40000)));
}

TEST(Stacktrace, NumberedFrames)
{
    const std::string trace = utils::debug::getStacktrace();
    ASSERT_FALSE(trace.empty());
    // rfind with position 0 can match at the very start and nowhere else, so this is a prefix
    // test.
    EXPECT_EQ(trace.rfind(" 0# ", 0), 0u) << trace;
}

} // namespace
