/*
 * Checks how RDByteReader walks a byte buffer: single bytes, peeks at an offset, and the number
 * groups of five bytes (readInt35) and two bytes (readInt14). Reads outside the data give 0. At
 * the end readByte() leaves the position alone, while a number group still advances by its full
 * length, so the position can pass the size.
 */
#include "io/jobfiles/rdbytereader.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

struct Reader {
    explicit Reader(std::vector<uint8_t> b) : bytes(std::move(b))
    {
        // Uses the member, since b has been moved from by now. An empty buffer is passed as null
        // with size 0.
        r.setData(bytes.empty() ? nullptr : bytes.data(), int32_t(bytes.size()));
    }
    std::vector<uint8_t> bytes;
    RDByteReader r;
};

} // namespace

TEST(RDByteReader, ByteOperationsAndTheEnd)
{
    // A reader that was given no data behaves like one at the end of its data.
    RDByteReader fresh;
    EXPECT_EQ(fresh.readByte(), 0);
    EXPECT_EQ(fresh.position(), 0);
    for (int32_t k : {-1, 0, 1, INT_MAX})
        EXPECT_EQ(fresh.peekByte(k), 0) << k;

    Reader three({0x01, 0xCA, 0x03});
    EXPECT_EQ(three.r.peekByte(0), 0x01);
    EXPECT_EQ(three.r.position(), 0);
    EXPECT_EQ(three.r.peekByte(2), 0x03); // position + offset = size - 1
    EXPECT_EQ(three.r.peekByte(3), 0);    // = size
    EXPECT_EQ(three.r.peekByte(-1), 0);
    EXPECT_EQ(three.r.readByte(), 0x01);
    EXPECT_EQ(three.r.peekByte(0), 202); // a command byte, bit 7 set
    EXPECT_EQ(three.r.readByte(), 202);
    // The position is 2, so this looks back at byte 0.
    EXPECT_EQ(three.r.peekByte(-2), 0x01);
    EXPECT_EQ(three.r.readByte(), 0x03);
    EXPECT_EQ(three.r.readByte(), 0);
    EXPECT_EQ(three.r.position(), 3);
    EXPECT_TRUE(three.r.atEnd());

    // An offset whose sum with the position overflows 32 bits.
    Reader big({0x11, 0x22, 0x33});
    // At position 1, adding INT_MAX no longer fits in 32 bits, while adding INT_MIN gives an index
    // far before the start.
    big.r.readByte();
    EXPECT_EQ(big.r.peekByte(INT_MAX), 0);
    EXPECT_EQ(big.r.peekByte(INT_MIN), 0);

    Reader empty({});
    EXPECT_TRUE(empty.r.atEnd());
    EXPECT_EQ(empty.r.readByte(), 0);
    EXPECT_EQ(empty.r.position(), 0);
}

TEST(RDByteReader, NumberGroups)
{
    // Each byte counts 128 times the one after it: 07 50 48 is 7 * 16384 + 80 * 128 + 72 = 125000.
    // In 01 80 both bytes contribute 128; the sum is 0x100, where an OR would give 0x80.
    const struct {
        std::vector<uint8_t> bytes;
        int32_t value;
    } fives[] = {
        {{0x00, 0x00, 0x00, 0x00, 0x01}, 1},
        {{0x7F, 0x7F, 0x7F, 0x7F, 0x7F}, -1},
        {{0x08, 0x00, 0x00, 0x00, 0x00}, INT32_MIN},
        {{0x00, 0x00, 0x07, 0x50, 0x48}, 125000},
        // Bytes are not masked: bit 7 of the last one reaches bit 7.
        {{0x00, 0x00, 0x00, 0x00, 0x81}, 0x81},
        {{0x00, 0x00, 0x00, 0x01, 0x80}, 0x100}, // added, not ORed
        {{0x18, 0x00, 0x00, 0x00, 0x00}, INT32_MIN}, // b0's bits above four are lost
    };
    for (const auto &c : fives) {
        Reader r(c.bytes);
        EXPECT_EQ(r.r.readInt35(), c.value) << c.value;
        EXPECT_EQ(r.r.position(), 5);
    }
    // Bit 13 is the sign: 40 00 is 8192, which reads as 8192 - 16384 = -8192.
    const struct {
        std::vector<uint8_t> bytes;
        int16_t value;
    } twos[] = {
        {{0x3F, 0x7F}, 8191},
        {{0x40, 0x00}, -8192},
        {{0x7F, 0x7F}, -1},
        {{0x00, 0x05}, 5},
        {{0x1F, 0x7F}, 4095},
        {{0x60, 0x00}, -4096},
        {{0x01, 0x80}, 0x100}, // added, not ORed
    };
    for (const auto &c : twos) {
        Reader r(c.bytes);
        EXPECT_EQ(r.r.readInt14(), c.value) << c.value;
        EXPECT_EQ(r.r.position(), 2);
    }
}

TEST(RDByteReader, BindingStartsAtZeroAndTheGroupsAdvanceSeven)
{
    const std::vector<uint8_t> bytes{0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x05, 0x09};
    RDByteReader r;
    // Binds three bytes and reads one, so that the second setData() has a position to reset.
    r.setData(bytes.data(), 3);
    r.readByte();
    r.setData(bytes.data(), int32_t(bytes.size()));
    EXPECT_EQ(r.position(), 0);
    EXPECT_EQ(r.readInt35(), 1);
    EXPECT_EQ(r.readInt14(), 5);
    EXPECT_EQ(r.position(), 7);
    EXPECT_EQ(r.readByte(), 0x09);
}

TEST(RDByteReader, GroupsPastTheEndReadZerosAndStillAdvance)
{
    Reader r({0x00, 0x00, 0x07});
    // Only the third byte is set, and it has the weight 2^14; the two missing bytes count as 0.
    EXPECT_EQ(r.r.readInt35(), 7 << 14);
    EXPECT_EQ(r.r.position(), 5);
    EXPECT_EQ(r.r.readInt14(), 0);
    EXPECT_EQ(r.r.position(), 7);
    EXPECT_EQ(r.r.readByte(), 0);
    EXPECT_EQ(r.r.peekByte(0), 0);
    // Looking back from position 7 reaches byte 2, which is still inside the data.
    EXPECT_EQ(r.r.peekByte(-5), 0x07);
    EXPECT_EQ(r.r.position(), 7);
}
