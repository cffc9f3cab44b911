// The JCZ board's frames and reply decoders, from the command set's byte
// layouts and examples.

#include "CoreGui/laser/galvo/jcz/jczopcodes.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber_thread.h"

#include <gtest/gtest.h>

using T = Protocol_JCZFiber_Thread;

namespace {

QByteArray replyOf(std::initializer_list<int> bytes)
{
    QByteArray r;
    for (int b : bytes)
        r.append(char(b));
    return r;
}

} // namespace

TEST(JczCodec, FramesAreTwelveBytesLittleEndianWithZerosForUnnamedWords)
{
    EXPECT_EQ(T::packCommand(0x8005, 0x1234, 2, 3, 4, 0xFFFF).toHex(), QByteArray("058034120200030004 00ffff").replace(" ", ""));
    EXPECT_EQ(T::packCommand(JczOp::kReadStatus).toHex(), QByteArray("070000000000000000000000"));
    EXPECT_EQ(T::packCommand(0x21, 0x0104).toHex(), QByteArray("210004010000000000000000"));
    QByteArray list = T::packCommand(0x8051);
    T::encodeCommand(list, 0x8001, 0x8000, 0x8001, 0, 7);
    ASSERT_EQ(list.size(), 24);
    EXPECT_EQ(list.mid(12).toHex(), QByteArray("018000800180000007000000"));
    // Wire coordinates carry the centre at 0x8000.
    EXPECT_EQ(T::positionWord(0), 0x8000);
    EXPECT_EQ(T::positionWord(-32767), 0x0001);
    EXPECT_EQ(T::positionWord(32767), 0xFFFF);
}

TEST(JczCodec, RepliesGiveTheirWordsOnlyWhenWhole)
{
    const QByteArray full = replyOf({0, 0, 0x34, 0x12, 0x78, 0x56, 0x20, 0});
    uint16_t a = 0, b = 0;
    ASSERT_TRUE(T::replyDataWords(full, a, b));
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(b, 0x5678);
    uint8_t s2 = 0, s3 = 0;
    ASSERT_TRUE(T::replySignature(full, s2, s3));
    EXPECT_EQ(s2, 0x34);
    EXPECT_EQ(s3, 0x12);
    uint16_t input = 0;
    ASSERT_TRUE(T::replyInputWord(full, input));
    EXPECT_EQ(input, uint16_t(~0x1234)); // active low on the wire

    for (int n : {0, 4, 6, 7}) {
        const QByteArray cut = full.left(n);
        uint16_t x = 7, y = 7, w = 7;
        uint8_t c2 = 7, c3 = 7;
        int32_t axis = 7;
        EXPECT_FALSE(T::replyDataWords(cut, x, y)) << n;
        EXPECT_FALSE(T::replySignature(cut, c2, c3)) << n;
        EXPECT_FALSE(T::replyInputWord(cut, w)) << n;
        EXPECT_FALSE(T::replyAxisPosition(cut, axis)) << n;
        EXPECT_EQ(x + y + w + c2 + c3 + axis, 42) << n; // untouched
    }
}

TEST(JczCodec, AxisPositionsAndTargetsAreSignAndMagnitude)
{
    const struct
    {
        int b2, b3, b4, b5;
        int32_t position;
    } positions[] = {
        {0x05, 0x00, 0x00, 0x80, -5},
        {0x01, 0x00, 0x00, 0x80, -1},
        {0x01, 0x00, 0x00, 0xFF, -1}, // bits 0 to 6 of byte 5 do not count
        {0x01, 0x00, 0x00, 0x7F, 1},
        {0x45, 0x23, 0x01, 0x00, 0x12345},
        {0xFF, 0xFF, 0xFF, 0x80, -0xFFFFFF},
    };
    for (const auto &c : positions) {
        int32_t p = 0;
        ASSERT_TRUE(T::replyAxisPosition(replyOf({0, 0, c.b2, c.b3, c.b4, c.b5, 0, 0}), p));
        EXPECT_EQ(p, c.position);
    }
    const struct
    {
        int32_t target;
        uint16_t low, high;
    } targets[] = {{-1, 1, 0x8000}, {0x12345, 0x2345, 0x0001}, {-0x12345, 0x2345, 0x8001}, {0, 0, 0}};
    for (const auto &c : targets) {
        uint16_t low = 9, high = 9;
        T::axisTargetWords(c.target, low, high);
        EXPECT_EQ(low, c.low) << c.target;
        EXPECT_EQ(high, c.high) << c.target;
    }
}

TEST(JczCodec, StatusBitsAndTheAxisBusyFall)
{
    EXPECT_EQ(T::kStatusBusy, 0x04);
    EXPECT_EQ(T::kStatusPaused, 0x08);
    EXPECT_EQ(T::kStatusReady, 0x20);
    EXPECT_EQ(T::kStatusAxisBusy, 0x40);
    T t;
    t.requestDone = false;
    t.parseReply(replyOf({0, 0, 0, 0, 0, 0, 0x40 | 0x04, 0}), false);
    EXPECT_TRUE(t.axisBusy);
    EXPECT_TRUE(t.boardBusy);
    EXPECT_FALSE(t.boardReady);
    EXPECT_FALSE(t.requestDone);
    // Six bytes: nothing changes.
    t.parseReply(replyOf({0, 0, 0, 0, 0, 0}), false);
    EXPECT_TRUE(t.axisBusy);
    // Seven are enough for the status byte; the fall marks the request done.
    t.parseReply(replyOf({0, 0, 0, 0, 0, 0, 0x20 | 0x08}), false);
    EXPECT_FALSE(t.axisBusy);
    EXPECT_TRUE(t.boardReady);
    EXPECT_TRUE(t.boardPaused);
    EXPECT_FALSE(t.boardBusy);
    EXPECT_TRUE(t.requestDone);
}
