// Reads that wrap, stop at the count or end on the buffer's last byte.

#include "CoreGui/laser/connection/connection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Capacity 8 holding "abcde" at positions 6, 7, 0, 1, 2.
void fillWrapped(RingBuffer &ring)
{
    char skip[6];
    ring.put("xxxxxx", 6);
    ring.take(skip, 6);
    ring.put("abcde", 5);
}

} // namespace

TEST(RingBufferTake, WrapsAndStopsAtTheCount)
{
    struct Case { int asked; int got; std::string bytes; uint32_t readIndex; int left; };
    const Case cases[] = {
        {4, 4, "abcd", 2, 1},
        {10, 5, "abcde", 3, 0},
        {2, 2, "ab", 0, 3}, // ends on the last byte: back to 0, never 8
        {0, 0, "", 6, 5},
    };
    for (const Case &c : cases) {
        RingBuffer ring(8);
        fillWrapped(ring);
        ASSERT_EQ(ring.readIndex(), 6u);
        char out[16] = {};
        EXPECT_EQ(ring.take(out, c.asked), c.got) << c.asked;
        EXPECT_EQ(std::string(out, size_t(c.got)), c.bytes) << c.asked;
        EXPECT_EQ(ring.readIndex(), c.readIndex) << c.asked;
        EXPECT_EQ(ring.count(), c.left) << c.asked;
        EXPECT_EQ(ring.writeIndex(), 3u) << c.asked;
    }

    RingBuffer empty(8);
    char out[4];
    EXPECT_EQ(empty.take(out, 4), 0);
    EXPECT_EQ(empty.readIndex(), 0u);
}
