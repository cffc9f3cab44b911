// Board packages against the fake board's own frame code, and the reply
// checks on frames the fake builds.

#include "transfer/transferpackage.h"

#include <memory>

#include "fakes/boardframe.h"
#include "sdk/transfer/transfertestutil.h"

namespace {

// Neighbouring bytes differ by 7, as in 0x30, 0x37, 0x3E, and the cast wraps them at 256. As 7 is
// odd, a value comes back only after 256 bytes, so a lost or shifted byte shows up in a
// comparison.
Bytes counting(int n)
{
    Bytes data(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        data[size_t(i)] = uint8_t(0x30 + i * 7);
    return data;
}

TEST(TransferPackage, FramesAsTheBoardReadsThem)
{
    // The length is the payload region plus 8. Enlarging pads the region to at least 12 bytes and
    // to an even size: 2 becomes 12 and gives 20, 13 becomes 14 and gives 22. The last row is the
    // largest package the 16-bit length field can state, 65527 + 8 = 65535.
    const struct {
        int n;
        bool enlarge;
        int length;
    } cases[] = {
        {2, true, 20}, {13, true, 22}, {13, false, 21}, {1, false, 9},
        {12, true, 20}, {14, true, 22}, {1600, false, 1608}, {65527, false, 65535},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " enlarge=" << c.enlarge);
        const Bytes data = counting(c.n);
        TransferPackage p;
        ASSERT_TRUE(p.init(data.data(), c.n, c.enlarge));
        EXPECT_EQ(p.getPackageLen(), c.length);
        // The expected bytes come from the fake board's frame code, so an error in the package
        // class is not repeated on both sides. Control and flag bytes are 0 after init.
        EXPECT_EQ(bytesOf(p), fakes::buildFrame(0, 0, fakes::padPayload(data, c.enlarge)));
        EXPECT_TRUE(p.isPackageOK());
    }
}

TEST(TransferPackage, TwoByteCommandInEnlargeModeByteForByte)
{
    const uint8_t cmd[2] = {0x01, 0x23};
    TransferPackage p;
    ASSERT_TRUE(p.init(cmd, 2, true));
    // The length 0x0014 is 20, high byte first. The last two bytes are the checksum 0x0024, which
    // is 0x01 + 0x23; the head and length are not part of it.
    const Bytes want = {0xFE, 0xFF, 0x00, 0x14, 0x00, 0x00, 0x01, 0x23, 0, 0, 0, 0,
                        0,    0,    0,    0,    0,    0,    0x00, 0x24};
    EXPECT_EQ(bytesOf(p), want);
}

// L = 9: the sum runs over bytes 6, 7, 5 and 6, taken before byte 5 is set.
TEST(TransferPackage, OneByteChecksumOverlaps)
{
    const uint8_t one = 0x7F;
    TransferPackage p;
    ASSERT_TRUE(p.init(&one, 1, false));
    ASSERT_EQ(p.getPackageLen(), 9);
    // 0x7F + 0 + 0 + 0x7F = 0xFE, and byte 8 is the low half of the checksum.
    EXPECT_EQ(p.getDataPtr()[8], 0xFE);
    p.setBroadCast();
    // Setting the broadcast flag changes byte 5 but does not take the sum again.
    EXPECT_EQ(p.getDataPtr()[8], 0xFE);
}

TEST(TransferPackage, GrowthAndLength)
{
    TransferPackage p;
    EXPECT_EQ(p.getCapacity(), 1536u);
    const Bytes big = counting(1600);
    ASSERT_TRUE(p.init(big.data(), 1600, false));
    // 1600 bytes need 1608 with the frame, and the buffer grows in steps of 512 from 1536, so the
    // next size that fits is 2048.
    EXPECT_EQ(p.getCapacity(), 2048u);
    // The last data byte must have landed in the grown buffer.
    EXPECT_EQ(p.getDataPtr()[6 + 1599], big[1599]);

    const struct {
        uint32_t ask, capacity;
    } steps[] = {{1536, 1536}, {1537, 2048}, {2048, 2048}, {2049, 2560}};
    for (const auto &s : steps) {
        TransferPackage q;
        q.incCapacity(s.ask);
        EXPECT_EQ(q.getCapacity(), s.capacity) << s.ask;
        q.setCapacity(100);
        EXPECT_EQ(q.getCapacity(), s.capacity) << "never shrinks";
    }

    TransferPackage l;
    // Kept so that the refused length can be shown to leave the header bytes alone.
    const Bytes before = Bytes(l.getDataPtr(), l.getDataPtr() + 8);
    // The smallest length accepted is 9: six header bytes, one of payload and two of checksum.
    EXPECT_FALSE(l.setPackageLen(8));
    EXPECT_EQ(l.getPackageLen(), 0);
    EXPECT_EQ(Bytes(l.getDataPtr(), l.getDataPtr() + 8), before);
    EXPECT_TRUE(l.setPackageLen(9));
    EXPECT_EQ(l.getDataPtr()[3], 9);
    EXPECT_TRUE(l.setPackageLen(0x1234));
    EXPECT_EQ(l.getDataPtr()[2], 0x12);
    EXPECT_EQ(l.getDataPtr()[3], 0x34);
}

TEST(TransferPackage, ControlAndFlagBytes)
{
    TransferPackage p;
    p.setSeqReCh(1, 5, 2);
    // Channel 1, sequence 5 and retry 2 give 0x80 | 2 << 4 | 5 = 0xA5. Note the order of the
    // arguments: the sequence comes before the retry number.
    EXPECT_EQ(p.getSeqReCh(), 0xA5);
    p.setSeqReCh(3, 0x1F, 9); // every field is masked to its width
    EXPECT_EQ(p.getSeqReCh(), 0x80 | 1 << 4 | 0x0F);
    p.setSeqReCh(0, 3, 7);
    // Retry 7 is the largest the three bits hold. The carry must not run into the channel bit
    // above them.
    p.incrementRetryNum();
    EXPECT_EQ(p.getSeqReCh(), 0x03) << "retry 7 wraps to 0, the sequence stays";
    p.setMsgChannel(1, 4);
    // The second argument is the retry number: 0x80 | 4 << 4 | 3 = 0xC3, with the sequence kept
    // from before.
    EXPECT_EQ(p.getSeqReCh(), 0xC3);
    EXPECT_EQ(p.getMsgChannel(), 1);
    TransferPackage::UnionChar u{};
    u.value = 0;
    u.seqReCh.seq = 9;
    u.seqReCh.retry = 1;
    u.seqReCh.channel = 1;
    p.setSeqReCh(u);
    // The bit fields must lie in the byte just as the shifts above place them: 1 << 7 | 1 << 4 | 9
    // = 0x99.
    EXPECT_EQ(p.getSeqReCh(), 0x99);
    p.setBroadCast();
    EXPECT_EQ(p.getNetERRKeep(), 0x10);
    const uint8_t cmd[4] = {0x01, 0x02, 0xAA, 0xBB};
    p.init(cmd, 4, true);
    // The two parameters are the payload bytes right behind the two command bytes.
    EXPECT_EQ(p.getPara0(), 0xAA);
    EXPECT_EQ(p.getPara1(), 0xBB);
    EXPECT_TRUE(p.setHeader(0xFEFF));
    EXPECT_FALSE(p.setHeader(0xFFFE));
}

TEST(TransferPackage, ReceivedPackageChecks)
{
    const Bytes frame = fakes::buildFrame(0x81, 0, fakes::padPayload({0x01, 0x23}, true));
    struct Case {
        const char *name;
        // Since 0 stands for no change, byte 0 itself cannot be chosen here. Byte 3 is the low
        // half of the length, 17 the last byte of the payload region and 19 the low half of the
        // checksum.
        size_t flip; // byte to change, or 0
        bool ok;
    } cases[] = {{"whole", 0, true}, {"head", 1, false}, {"length", 3, false},
                 {"checksum", 19, false}, {"payload end", 17, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = frame;
        if (c.flip)
            bytes[c.flip] ^= 0x01;
        TransferPackage p;
        p.setData(bytes.data(), int(bytes.size()));
        EXPECT_EQ(p.isPackageOK(), c.ok);
    }
    TransferPackage shortOne;
    shortOne.setData(frame.data(), 12); // fewer bytes than the length field says
    // Twelve bytes were taken in, but the length field among them says 20.
    EXPECT_FALSE(shortOne.isPackageLenOK());
}

TEST(TransferPackage, ReplyMarkers)
{
    // The markers depend on the mode. Enlarged replies use FA 01 for received first, FA 02 for
    // received again and FA 03 for a resend request; normal ones use FB FB, FA FA and FC FC. The
    // first marker counts only with retry 0 and the second only with a retry above 0, while the
    // resend request counts with either. A package with L = 19 is too short for any of them.
    struct Case {
        size_t length;
        unsigned retry;
        uint8_t b6, b7;
        bool enlarge;
        bool first, notFirst, askResend;
    } cases[] = {
        {20, 0, 0xFA, 0x01, true, true, false, false},
        {20, 0, 0xFA, 0x01, false, false, false, false},
        {20, 0, 0xFB, 0xFB, false, true, false, false},
        {20, 1, 0xFA, 0x02, true, false, true, false},
        {20, 5, 0xFA, 0xFA, false, false, true, false},
        // A re-sent package answered with the first marker: not received.
        {20, 1, 0xFA, 0x01, true, false, false, false},
        {20, 0, 0xFA, 0x03, true, false, false, true},
        {20, 2, 0xFC, 0xFC, false, false, false, true},
        {19, 0, 0xFA, 0x01, true, false, false, false},
        {19, 0, 0xFA, 0x03, true, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "L=" << c.length << " retry=" << c.retry << " "
                                        << std::hex << int(c.b6) << int(c.b7)
                                        << " enlarge=" << c.enlarge);
        // The region starts at frame byte 6, so its first two bytes are the b6 and b7 of the row.
        Bytes region(c.length - 8, 0);
        region[0] = c.b6;
        region[1] = c.b7;
        const Bytes frame = fakes::buildFrame(fakes::controlByte(false, c.retry, 3), 0, region);
        TransferPackage p;
        p.setData(frame.data(), int(frame.size()));
        EXPECT_EQ(p.isMsgReceivedFirst(c.enlarge), c.first);
        EXPECT_EQ(p.isMsgReceivedNotFirst(c.enlarge), c.notFirst);
        EXPECT_EQ(p.isMsgReceived(c.enlarge), c.first || c.notFirst);
        EXPECT_EQ(p.isMsgAskResend(c.enlarge), c.askResend);
    }
}

TEST(TransferPackage, ReplyCheckTexts)
{
    LogCapture log;
    // A region of 11 makes a package of 19, one byte short of what the marker checks need.
    const Bytes shortReply = fakes::buildFrame(0, 0, Bytes(11, 0));
    TransferPackage p;
    p.setData(shortReply.data(), int(shortReply.size()));
    EXPECT_FALSE(p.isMsgReceivedFirst(true));
    // Sets the retry number to 1. With retry 0 the next check would stop at the retry number and
    // never reach the size.
    p.getDataPtr()[4] = 0x10;
    EXPECT_FALSE(p.isMsgReceivedNotFirst(true));
    // Both functions log this same text, with the name isMsgReceivedFirst in it, so two calls give
    // a count of 2.
    EXPECT_EQ(countOf(log.text(), "isMsgReceivedFirst check package size failed: need size=12 "
                                  "recv size=11"),
              2u);

    // Long enough this time but all zero, so the size check passes and the marker comparison
    // fails.
    Bytes region(12, 0);
    const Bytes other = fakes::buildFrame(0x10, 0, region);
    p.setData(other.data(), int(other.size()));
    EXPECT_FALSE(p.isMsgReceivedNotFirst(true));
    EXPECT_NE(log.text().find("isMsgReceivedNotFirst checkData failed"), std::string::npos);
    // Back to retry 0, which lets isMsgReceivedFirst get as far as its marker and stops
    // isMsgReceivedNotFirst at the retry number.
    p.getDataPtr()[4] = 0;
    EXPECT_FALSE(p.isMsgReceivedFirst(true));
    EXPECT_NE(log.text().find("isMsgReceivedFirst checkData failed"), std::string::npos);
    EXPECT_FALSE(p.isMsgReceivedNotFirst(true));
    EXPECT_NE(log.text().find("isMsgReceivedNotFirst check retry_send flag failed"),
              std::string::npos);
    for (int level : log.levels())
        EXPECT_EQ(level, 3);
    for (const std::string &module : log.modules())
        EXPECT_EQ(module, "Transfer");
}

TEST(TransferPackage, RefusedWritesAndReads)
{
    TransferPackage p;
    uint8_t byte = 1;
    EXPECT_FALSE(p.init(nullptr, 4, true));
    EXPECT_EQ(p.getPackageLen(), 2) << "left as init() leaves it";
    EXPECT_FALSE(p.init(&byte, 0, true));
    EXPECT_FALSE(p.getData(nullptr, 4));
    EXPECT_FALSE(p.getData(&byte, 0));
    // The buffer has 1536 bytes, so 1535 is the last valid offset.
    EXPECT_FALSE(p.checkData(&byte, 1, 1536)) << "past the buffer";
    // Clipped to the buffer, never past it.
    uint8_t tail[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Only four of the eight bytes fit between 1532 and the end, yet the call returns true:
    // clipping is not reported to the caller. Reading back with getData behaves the same way,
    // which leaves out[4] at 0.
    EXPECT_TRUE(p.setData(tail, 8, 1532));
    EXPECT_EQ(p.getDataPtr()[1535], 9);
    uint8_t out[8] = {};
    EXPECT_TRUE(p.getData(out, 8, 1532));
    EXPECT_EQ(out[3], 9);
    EXPECT_EQ(out[4], 0);
    LogCapture log;
    // In a debug build the block runs in a child process and must die there. With NDEBUG it runs
    // in this process, and then the expectations inside it count. The empty pattern accepts any
    // message.
    EXPECT_DEBUG_DEATH(
        {
            EXPECT_FALSE(p.setData(nullptr, 3, 0));
            EXPECT_NE(log.text().find("TransferPackage setData failed datasize=3"),
                      std::string::npos);
        },
        "");
    EXPECT_DEBUG_DEATH(
        {
            TransferPackage empty;
            empty.calcCheckSum();
            EXPECT_NE(log.text().find("TransferPackage::calcCheckSum m_usPackageLen failed"),
                      std::string::npos);
        },
        "");
}

TEST(TransferPackage, CopiesAreIndependent)
{
    const uint8_t cmd[3] = {0x05, 0x06, 0x07};
    auto original = std::make_unique<TransferPackage>();
    original->init(cmd, 3, false);
    // Makes the buffer larger than the default, so the copies have to take over a grown one: 3000
    // rounds up to 3072.
    original->incCapacity(3000);
    TransferPackage copy(*original);
    TransferPackage assigned;
    assigned = *original;
    const Bytes want = bytesOf(*original);
    // The expected bytes were taken just before. Changing and then destroying the original would
    // show up in the copies if they shared its buffer.
    original->getDataPtr()[6] = 0xEE;
    original.reset();
    EXPECT_EQ(bytesOf(copy), want);
    EXPECT_EQ(bytesOf(assigned), want);
    EXPECT_EQ(copy.getCapacity(), 3072u);
    EXPECT_TRUE(copy.isPackageOK());
}

} // namespace
