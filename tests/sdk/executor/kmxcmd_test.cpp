// Board command forms, setters within the buffer, and block cutting.

#include <gtest/gtest.h>

#include <stdexcept>

#include "executor/kmxcmd.h"
#include "executortest.h"
#include "utils/numeric/byteorder.h"

// Pins down the byte layout of board commands, of the replies read back and of the blocks built
// from queued commands. A command starts with its code, high byte first; the short form then
// carries its total length from byte 2, while the fixed form leaves that byte zero. Setters write
// into this buffer and drop a write that would pass its end. The list joins queued commands into
// one allocated block, which the caller frees with delete[].
TEST(KmxCmd, FormsAndResize)
{
    KmxCmd fixed(0x0123, true);
    EXPECT_EQ(hex(bytesOf(&fixed)), "01 23 00 00 00 00 00 00 00 00 00 00");
    KmxCmd header(0x0208, false);
    EXPECT_EQ(hex(bytesOf(&header)), "02 08 04 00");
    header.resize(4, true);
    EXPECT_EQ(hex(bytesOf(&header)), "02 08 08 00 00 00 00 00");
    KmxCmd direct(uint16_t(0x0208), uint16_t(4));
    EXPECT_EQ(hex(bytesOf(&direct)), "02 08 08 00 00 00 00 00");
    KmxCmd raw(0x0183, true);
    // The size counts the bytes after the four-byte header, so 34 gives a length of 38.
    raw.resize(34, false);
    EXPECT_EQ(raw.length(), 38);
    EXPECT_EQ(raw.data()[2], 0);
}

TEST(KmxCmd, SettersStayInsideTheBuffer)
{
    KmxCmd fixed(0x0101, true);
    fixed.setWord10(0xABCD);
    EXPECT_EQ(fixed.data()[10], 0xAB);
    EXPECT_EQ(fixed.data()[11], 0xCD);
    KmxCmd small(0x0205, false);
    small.setWord10(0xABCD);
    small.setU32At(2, 0xFFFFFFFF);
    small.setBit(1, 0, true);
    EXPECT_EQ(hex(bytesOf(&small)), "02 05 04 00");

    const uint8_t v[2] = {0x11, 0x22};
    KmxCmd a(0x0001, true);
    a.setBytes(0, v, 2, false);
    if (utils::isBigEndian())
        EXPECT_EQ(a.data()[4], 0x11);
    else
        EXPECT_EQ(hex(Bytes(a.data() + 4, a.data() + 6)), "22 11");
    a.setBytes(0, v, 2, true);
    EXPECT_EQ(hex(Bytes(a.data() + 4, a.data() + 6)), "11 22");
    a.setBytes(7, v, 2, true); // 4 + 7 + 2 > 12
    EXPECT_EQ(a.data()[11], 0);
    // Offsets count from byte 4: byte 2 lands in data()[6], and 1 << 3 is 0x08.
    a.setBit(2, 3, true);
    EXPECT_EQ(a.data()[6], 0x08);
}

TEST(KmxCmd, ReplyReadersStartAfterTheCode)
{
    const uint8_t r[8] = {0xAA, 0x05, 0x12, 0x34, 0x56, 0x78, 0x9A, 0x80};
    EXPECT_EQ(replyByte(r, 0), 0x12);
    EXPECT_EQ(replyWord(r, 0), 0x1234);
    // Offset 1 begins at r[3], past the two leading bytes, and takes 34 56 78 9A high byte first.
    EXPECT_EQ(replyDword(r, 1), 0x3456789Au);
    EXPECT_EQ(replyU24(r, 0), 0x123456u);
    EXPECT_TRUE(replyBit(r, 5, 7));
}

TEST(KmxCmdList, TakeBlockCutsWithinTheLimit)
{
    KmxCmdList list;
    uint32_t len = 77;
    EXPECT_EQ(list.takeBlock(24, len), nullptr);
    EXPECT_EQ(len, 77u);

    for (int i = 0; i < 3; ++i) {
        KmxCmd *c = new KmxCmd(uint16_t(0x0100 + i), true);
        list.push(c);
    }
    // Two 12-byte commands fill the limit of 24 exactly; the third stays queued.
    uint8_t *block = list.takeBlock(24, len);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(len, 24u);
    EXPECT_EQ(block[12], 0x01);
    EXPECT_EQ(block[13], 0x01);
    EXPECT_EQ(block[24], 0); // the spare byte
    delete[] block;
    EXPECT_EQ(list.count(), 1u);
    EXPECT_EQ(list.total(), 12u);
    EXPECT_EQ(list.at(0)->code(), 0x0102);
    EXPECT_THROW(list.at(1), std::out_of_range);

    list.clear();
    list.push(new KmxCmd(0x0205, false));
    block = list.takeBlock(1464, len);
    EXPECT_EQ(len, 12u);
    // The four-byte command is padded with zeros to 12 bytes in the block.
    EXPECT_EQ(hex(Bytes(block, block + 12)), "02 05 04 00 00 00 00 00 00 00 00 00");
    delete[] block;
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.total(), 0u);
}
