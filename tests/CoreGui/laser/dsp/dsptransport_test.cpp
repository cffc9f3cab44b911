// DSP packet transport: scrambling both ways, the Ruida checksum, number
// groups, acknowledged sends and reply reads against the fake controller,
// connection holds and the progress window's calls.

#include "CoreGui/laser/connection/connection_udp.h"
#include "CoreGui/laser/dsp/dspprogress.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "fakes/dsp/fakedsp.h"
#include "tests/CoreGui/laser/dsp/dspcontrolrig.h"
#include "tests/support/bytelist.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>

namespace {

using dsptest::kSerial;
using dsptest::kUdp;

// Connection types passed to the rigs beside kUdp and kSerial. The tests below expect a different
// waiting rule for each: the bridge skips the wait after a large packet, and the Trocen libusb
// send succeeds with no answer at all.
constexpr int kBridge = 4, kLibusb = 5;

} // namespace

TEST(DspScramble, EveryByteComesBackForEveryValue)
{
    for (int v = 0; v < 256; ++v) {
        for (int b = 0; b < 256; ++b) {
            const uint8_t s = dsp::ruidaScrambleByte(uint8_t(v), uint8_t(b));
            ASSERT_EQ(Protocol_Ruida::unscrambleByte(uint8_t(v), s), b) << v;
            QByteArray x(1, char(b));
            // XOR with the same value is its own inverse, so applying the unscramble twice has to
            // restore the byte. That is why this scheme needs no separate scramble call here.
            dsp::xorUnscramble(uint8_t(v), x);
            dsp::xorUnscramble(uint8_t(v), x);
            ASSERT_EQ(uint8_t(x[0]), b);
        }
        // A plain zero has no bits to swap, so only the XOR and the final increment remain: 0 ^ v,
        // plus 1. For v = 255 the sum wraps to 0, hence the cast on the expected side.
        EXPECT_EQ(dsp::ruidaScrambleByte(uint8_t(v), 0), uint8_t(v + 1));
    }
    // Bits 0 and 7 trade places before the XOR.
    EXPECT_EQ(dsp::ruidaScrambleByte(0, 0x01), 0x81);
    // The swap turns 0x80 into 0x01, the XOR with 0 leaves it, and the increment gives 0x02.
    EXPECT_EQ(dsp::ruidaScrambleByte(0, 0x80), 0x02);
    // 0x4D is the plain acknowledge byte 0xCC with bits 0 and 7 swapped. For value 0x88 the result
    // is 0x4D ^ 0x88 = 0xC5, plus 1 = 0xC6.
    EXPECT_EQ(ruidaAckByte(0x88), uint8_t((0x4D ^ 0x88) + 1));
    EXPECT_EQ(dsp::ruidaScrambleByte(0x88, 0xCC), ruidaAckByte(0x88));
}

TEST(DspScramble, RuidaChecksumIsTheSumOfScrambledBytesHighFirst)
{
    // The first two bytes are room for the checksum and are not part of the sum. With value 0x11
    // the payload scrambles to 4B 12 16 12, which adds up to 0x0085, so the packet starts 00 85.
    QByteArray packet = bytes({0, 0, 0xDA, 0x00, 0x04, 0x00});
    dsp::ruidaScramble(0x11, packet.data(), int(packet.size()));
    uint16_t sum = 0;
    for (int i = 2; i < packet.size(); ++i)
        sum = uint16_t(sum + uint8_t(packet[i]));
    EXPECT_EQ(uint8_t(packet[0]), sum >> 8);
    EXPECT_EQ(uint8_t(packet[1]), sum & 0xFF);

    // 300 bytes of 0xFF overflow the low byte many times and wrap at 16 bits.
    QByteArray big(2 + 300, char(0x7F));
    // With value 0, 0x7F becomes 0xFE after the bit swap and 0xFF after the increment. The sum 300
    // * 255 = 76500 wraps to 10964, or 0x2AD4. The two leading 0x7F bytes are overwritten and must
    // not be counted.
    dsp::ruidaScramble(0, big.data(), int(big.size()));
    const uint16_t bigSum = uint16_t(300 * uint8_t(big[2]));
    EXPECT_EQ(uint8_t(big[0]), bigSum >> 8);
    EXPECT_EQ(uint8_t(big[1]), bigSum & 0xFF);

    // A packet with no payload has a sum of 0, so the old 5 and 6 must be replaced by zeros and
    // not left in place.
    QByteArray tiny = bytes({5, 6});
    dsp::ruidaScramble(0x20, tiny.data(), 2);
    EXPECT_EQ(tiny, bytes({0, 0}));
}

TEST(DspScramble, XorSchemeClearsTheFirstTwoBytesBeforeXoring)
{
    QByteArray packet = bytes({9, 9, 0x00, 0x01, 0xD7});
    // Unlike the Ruida scheme, the leading pair carries no checksum: it is zeroed and then XORed
    // with the rest, so it shows the scramble value itself. Without the clearing, 9 would come out
    // as 0x35 instead of 0x3C.
    dsp::xorScramble(0x3C, packet.data(), int(packet.size()));
    EXPECT_EQ(packet, bytes({0x3C, 0x3C, 0x3C, 0x3D, 0xD7 ^ 0x3C}));
}

TEST(DspScramble, FindScrambleValueTriesInOrderAndEndsAt255)
{
    for (int v : {0, 1, 0x88, 254}) {
        // Starts at a value that is not among those searched for, so a search that never wrote its
        // result would be noticed.
        uint8_t out = 7;
        dsp::findScrambleValue(out, dsp::ruidaScrambleByte(uint8_t(v), 0xCC), 0xCC);
        EXPECT_EQ(out, v);
    }
    // Every scrambled byte has exactly one value per plain byte, so the
    // search always fits; 255 is also where it ends when it does not.
    uint8_t out = 0;
    Protocol_Ruida::findScrambleValue(out, dsp::ruidaScrambleByte(255, 0x12), 0x12);
    EXPECT_EQ(out, 255);

    uint8_t pair[2] = {0, 0};
    // The pair is a scramble value followed by the acknowledge byte that belongs to it. Both must
    // come from the same value, or replies would be compared with the wrong byte.
    Protocol_Ruida::defaultScramblePair(pair);
    EXPECT_EQ(pair[0], ruidaScrambleTable().defaultValue);
    EXPECT_EQ(pair[1], ruidaAckByte(pair[0]));
}

TEST(DspNumbers, GroupsAndRegisterValues)
{
    // A number travels as five groups of 7 bits, high group first: 1000 = 7 * 128 + 104 gives 07
    // 68 at the end. The mask decides what is left of the sign in the top group. For -1 the Ruida
    // mask keeps just bits 28 to 31 (0x0F), while the Topwisdom one keeps the extended sign
    // (0x7F).
    struct Case
    {
        int32_t value;
        uint8_t mask;
        QByteArray want;
    };
    const Case cases[] = {
        {-1, dsp::kMask35Ruida, bytes({0x0F, 0x7F, 0x7F, 0x7F, 0x7F})},
        {-1, dsp::kMask35Topwisdom, bytes({0x7F, 0x7F, 0x7F, 0x7F, 0x7F})},
        {0, dsp::kMask35Ruida, bytes({0, 0, 0, 0, 0})},
        {1000, dsp::kMask35Ruida, bytes({0, 0, 0, 0x07, 0x68})},
        {INT32_MAX, dsp::kMask35Ruida, bytes({0x07, 0x7F, 0x7F, 0x7F, 0x7F})},
    };
    for (const Case &c : cases) {
        QByteArray out;
        dsp::append35(out, c.value, c.mask);
        // Compared as hex so that a failure prints readable bytes.
        EXPECT_EQ(out.toHex(), c.want.toHex()) << c.value;
    }
    // A register reply reads back signed.
    EXPECT_EQ(dsp::decode35(bytes({0xDA, 1, 0, 0x26, 0x0F, 0x7F, 0x7F, 0x7F, 0x7F}), 4), -1);
    EXPECT_EQ(dsp::decode35(bytes({0, 0, 0, 0x07, 0x68}), 0), 1000);
    EXPECT_EQ(dsp::decode35(bytes({0, 0, 0}), 0), 0); // short: nothing read past the end

    QByteArray v14;
    // The short form has two groups of 7 bits, so 0x3FFF is the largest value it holds. 200 = 1 *
    // 128 + 72 becomes 01 48.
    dsp::append14(v14, 0x3FFF);
    dsp::append14(v14, 200);
    EXPECT_EQ(v14, bytes({0x7F, 0x7F, 0x01, 0x48}));
    // Power in percent is scaled to the full 14-bit range, so 100 gives the largest value that
    // append14 can carry.
    EXPECT_EQ(dsp::ruidaPower(100.0), 16383);
    EXPECT_EQ(dsp::ruidaPower(50.0), 8192); // 8191.5 rounds up
    EXPECT_EQ(dsp::ruidaPower(0.0), 0);
}

TEST(DspNumbers, RecordScanSkipsOtherRecordsAndStopsAtTheEnd)
{
    // Header of 4, then two records; the second record's value bytes must
    // not be taken for a header.
    QByteArray reply = bytes({0, 0, 0, 2, 0xD7, 1, 0, 0x26, 0, 0, 0, 0x07, 0x68,
                              0xD7, 1, 0, 0x36, 0, 0, 0, 0, 5});
    int32_t v = 0;
    // Asks for the second record first, so the scan has to step over a whole nine-byte record:
    // header, one byte, two address bytes and five value groups. The start offset 4 skips the
    // reply's own header.
    ASSERT_TRUE(dsp::findRecord(reply, 4, 0xD7, 1, 0x0036, v));
    EXPECT_EQ(v, 5);
    ASSERT_TRUE(dsp::findRecord(reply, 4, 0xD7, 1, 0x0026, v));
    EXPECT_EQ(v, 1000);
    EXPECT_FALSE(dsp::findRecord(reply, 4, 0xD7, 1, 0x0021, v));
    EXPECT_FALSE(dsp::findRecord(reply.left(16), 4, 0xD7, 1, 0x0036, v)); // cut short
}

namespace {

// Joins a fake Ruida controller, a link of the given type and the protocol under test, with the
// link already open. The member order matters: the link is built on the core, and the protocol
// holds a pointer to the link, so it has to be destroyed first.
struct RuidaRig
{
    explicit RuidaRig(int type) : core(DspFamily::Ruida), link(core, type)
    {
        protocol.setConnection(&link);
        link.open(0);
    }
    FakeDspCore core;
    FakeDspConnection link;
    Protocol_Ruida protocol;
};

} // namespace

TEST(DspRuidaSend, UdpPacketCarriesChecksumAndIsAcknowledged)
{
    RuidaRig rig(kUdp);
    // The core stores packets unscrambled and without their checksum, which is why it shows 7
    // bytes where the link wrote 9.
    ASSERT_TRUE(rig.protocol.sendCommand35(0xC902, -1));
    ASSERT_EQ(rig.core.packets.size(), 1);
    EXPECT_EQ(rig.core.packets[0], bytes({0xC9, 0x02, 0x0F, 0x7F, 0x7F, 0x7F, 0x7F}));
    EXPECT_EQ(rig.core.checksumErrors, 0);
    EXPECT_EQ(rig.link.writes()[0].size(), 9);
}

TEST(DspRuidaSend, SerialWritesNoChecksumAndReadsNoAck)
{
    RuidaRig rig(kSerial);
    ASSERT_TRUE(rig.protocol.sendCommand(0xD801));
    // value(0) gives an empty array when nothing was written, so the size check fails cleanly
    // before any byte is indexed.
    const QByteArray wrote = rig.link.writes().value(0);
    ASSERT_EQ(wrote.size(), 2);
    EXPECT_EQ(Protocol_Ruida::unscrambleByte(rig.protocol.scrambleValue, uint8_t(wrote[0])), 0xD8);
    EXPECT_EQ(rig.core.packets.value(0), bytes({0xD8, 0x01}));
}

TEST(DspRuidaSend, NonAckKeepsThePlainSendWaitingButEndsTheCapturingOne)
{
    RuidaRig rig(kUdp);
    // Counts packets from 0, so this hits the first send and the 1 set further down hits the
    // second.
    rig.core.nonAckOfPacket = 0;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(rig.protocol.sendCommand(0xD801));
    EXPECT_GE(timer.elapsed(), 900); // waited out the 1000 ms
    EXPECT_LT(timer.elapsed(), 10000);

    rig.core.nonAckOfPacket = 1;
    QByteArray packet = bytes({0, 0, 0xDA, 0, 0x04, 0});
    // The send functions that take a raw packet expect it to be scrambled already, with two bytes
    // at the front left free for the checksum.
    rig.protocol.scramble(packet.data(), int(packet.size()));
    uint8_t got = 0;
    timer.restart();
    // This variant returns as soon as any answer byte arrives and hands that byte to the caller,
    // so a refusal shows up at once and not after the full timeout.
    EXPECT_FALSE(rig.protocol.sendPacketGetAck(packet.data(), int(packet.size()), got));
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_EQ(got, uint8_t(rig.protocol.ackByte ^ 0x55));
}

TEST(DspRuidaSend, WrongScrambleValueGetsTheControllersOwnAck)
{
    RuidaRig rig(kUdp);
    // The controller now scrambles with another value than the protocol. Its answer is 0xCC under
    // its own value, so searching for the value that turns 0xCC into the received byte reveals
    // which one the controller uses.
    rig.core.scrambleValue = uint8_t(rig.protocol.scrambleValue + 3);
    QByteArray packet = bytes({0, 0, 0xDA, 0, 0x04, 0});
    rig.protocol.scramble(packet.data(), int(packet.size()));
    uint8_t got = 0;
    EXPECT_FALSE(rig.protocol.sendPacketGetAck(packet.data(), int(packet.size()), got));
    uint8_t derived = 0;
    Protocol_Ruida::findScrambleValue(derived, got, 0xCC);
    EXPECT_EQ(derived, rig.core.scrambleValue);
}

TEST(DspRuidaSend, BridgeDoesNotWaitForLargePackets)
{
    RuidaRig rig(kBridge);
    // The controller never answers, so a quick success can only mean that the send did not wait.
    // The acknowledge byte reported for the large packet is then the expected one, not one that
    // was received.
    rig.core.silent = true;
    QByteArray big(2 + 600, '\0');
    rig.protocol.scramble(big.data(), int(big.size()));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(rig.protocol.sendPacket(big.data(), int(big.size())));
    uint8_t got = 0;
    EXPECT_TRUE(rig.protocol.sendPacketGetAck(big.data(), int(big.size()), got));
    EXPECT_EQ(got, rig.protocol.ackByte);
    EXPECT_LT(timer.elapsed(), 500);
    // A small one still waits for its acknowledgement.
    EXPECT_FALSE(rig.protocol.sendCommand(0xD801));
}

TEST(DspRuidaSend, NoConnectionOrClosedFails)
{
    // Has no connection set, so each call must return false before it touches one.
    Protocol_Ruida bare;
    EXPECT_FALSE(bare.sendCommand(0xD801));
    uint32_t word = 0;
    EXPECT_FALSE(bare.readStatusWord(word));
    RuidaRig rig(kUdp);
    rig.link.close();
    EXPECT_FALSE(rig.protocol.sendCommand(0xD801));
}

TEST(DspRuidaSend, HelperLayouts)
{
    RuidaRig rig(kUdp);
    // The value is sent twice in a row after the command and the register address, which makes 4 +
    // 5 + 5 = 14 bytes.
    ASSERT_TRUE(rig.protocol.writeSetting(0x0026, 1000));
    ASSERT_TRUE(rig.protocol.sendAxisCommand(0x0000, 1));
    ASSERT_TRUE(rig.protocol.sendAxisCommand2(0x1000, 1, -1));
    ASSERT_TRUE(rig.protocol.sendCommand14(0xC601, 16383));
    // Stops the test before the indexing below could run past the list.
    ASSERT_EQ(rig.core.packets.size(), 4);
    EXPECT_EQ(rig.core.packets[0], bytes({0xDA, 0x01, 0x00, 0x26, 0, 0, 0, 0x07, 0x68, 0, 0, 0, 0x07, 0x68}));
    EXPECT_EQ(rig.core.packets[1], bytes({0xD9, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(rig.core.packets[2],
              bytes({0xD9, 0x10, 0, 0, 0, 0, 0, 1, 0x0F, 0x7F, 0x7F, 0x7F, 0x7F}));
    EXPECT_EQ(rig.core.packets[3], bytes({0xC6, 0x01, 0x7F, 0x7F}));

    // writeSetting sends the top group as unsigned bits.
    ASSERT_TRUE(rig.protocol.writeSetting(0x0010, -1));
    EXPECT_EQ(uint8_t(rig.core.packets[4][4]), 0x0F);
}

TEST(DspRuidaReply, RegisterReadsAndShortOrEmptyReplies)
{
    // Runs over both links because UDP puts an acknowledge byte ahead of the reply and serial does
    // not; the caller must see the same nine bytes either way.
    for (int type : {kUdp, kSerial}) {
        RuidaRig rig(type);
        rig.core.registers[0x0400] = 0x20001;
        // requestSetting just sends the request, and the reply is fetched by a separate readReply.
        // readSetting further down does both in one call.
        ASSERT_TRUE(rig.protocol.requestSetting(0x0400)) << type;
        QByteArray reply;
        ASSERT_TRUE(rig.protocol.readReply(reply, 9)) << type;
        EXPECT_EQ(reply.left(4), bytes({0xDA, 0x01, 0x04, 0x00}));
        EXPECT_EQ(dsp::decode35(reply, 4), 0x20001);

        uint8_t got = 0;
        ASSERT_TRUE(rig.protocol.readSetting(0x0400, reply, 9, got));
        EXPECT_EQ(got, rig.protocol.ackByte);
        EXPECT_EQ(reply.size(), 9);

        uint32_t word = 0;
        ASSERT_TRUE(rig.protocol.readStatusWord(word));
        EXPECT_EQ(word, 0x20001u);

        // A truncated reply must fail the status read and not yield a word built from missing
        // groups.
        rig.core.replyShort = true;
        EXPECT_FALSE(rig.protocol.readStatusWord(word)) << type;
        rig.core.replyShort = false;
        rig.core.silent = true;
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(rig.protocol.readReply(reply, 9));
        EXPECT_LT(timer.elapsed(), 5000);
    }
}

TEST(DspRuidaReply, StatusExtentsAndIdle)
{
    RuidaRig rig(kUdp);
    ASSERT_TRUE(rig.protocol.ensureIdle());
    uint32_t word = 0;
    // ensureIdle has sent packets of its own by now, so the count below is a lower limit and not
    // an exact number.
    ASSERT_TRUE(rig.protocol.readStatusAndExtents(word));
    // 057E, 0400 and the four extents.
    EXPECT_EQ(rig.core.packets.size() >= 6, true);

    rig.core.registers[0x0400] = int32_t(Protocol_Ruida::kStatusRunning);
    EXPECT_FALSE(rig.protocol.ensureIdle());

    // An extents register that does not answer fails the whole read.
    rig.core.registers[0x0400] = 0;
    // Emptied so that the packet index set next counts from the start of this read.
    rig.core.packets.clear();
    rig.core.dropAckOfPacket = 4; // 057E, 0400, 0026, then 0036
    EXPECT_FALSE(rig.protocol.readStatusAndExtents(word));
}

TEST(DspRuidaReply, TextReplyEndsAtTheScrambledZero)
{
    RuidaRig rig(kSerial);
    const uint8_t v = rig.protocol.scrambleValue;
    // Served bytes reach the protocol as they are, so the test has to scramble them itself. The
    // text is taken by value, which leaves the caller's copy plain.
    auto scrambled = [v](QByteArray text) {
        for (char &c : text)
            c = char(dsp::ruidaScrambleByte(v, uint8_t(c)));
        return text;
    };
    QByteArray reply;
    EXPECT_FALSE(rig.protocol.readTextReply(reply)); // nothing came

    // The four header bytes and the text arrive as two separate pieces, and the reader must join
    // them. The closing zero stays in the reply that it returns.
    rig.link.serve(scrambled(QByteArray("\xDA\x01\x05\x7F", 4)));
    rig.link.serve(scrambled(QByteArray("V1.2", 4) + QByteArray(1, '\0')));
    ASSERT_TRUE(rig.protocol.readTextReply(reply));
    EXPECT_EQ(reply.mid(4), QByteArray("V1.2", 4) + QByteArray(1, '\0'));

    // Text that never ends in zero is not a text reply.
    rig.link.serve(scrambled("ABCDE"));
    EXPECT_FALSE(rig.protocol.readTextReply(reply));
}

TEST(DspHolds, OnlyTheOutermostUseOpensAndCloses)
{
    RuidaRig rig(kUdp);
    rig.link.close();
    // The rig's constructor has already opened the link once, and that open must not count here.
    rig.link.opens = 0;
    {
        // The inner block sets the lifetime of this hold: the link is opened here and closed when
        // the block ends, however many holds are taken and released in between.
        ConnectionUse outer(&rig.link, 1000, 0);
        uint32_t word = 0;
        EXPECT_TRUE(rig.protocol.readStatusAndExtents(word)); // nests two holds inside
        EXPECT_EQ(rig.link.opens, 1);
        EXPECT_EQ(rig.link.closes, 0);
    }
    EXPECT_EQ(rig.link.closes, 1);
}

namespace {

template <class P>
using XorRig = dsptest::XorRig<P>;

} // namespace

TEST(DspTrocenSend, UdpHeaderIdAndAcknowledge)
{
    XorRig<Protocol_Trocen> rig(DspFamily::Trocen, kUdp);
    // Both ends must use the same value. The rig's own defaults are replaced here so that the
    // scrambled bytes on the wire can be worked out by hand.
    rig.protocol.setScrambleValue(0x5A);
    rig.core.scrambleValue = 0x5A;
    ASSERT_TRUE(rig.protocol.sendValuePair(1000, -1));
    EXPECT_EQ(rig.core.packets.value(0),
              bytes({0xD8, 0x72, 0, 0, 0, 0x07, 0x68, 0x0F, 0x7F, 0x7F, 0x7F, 0x7F}));
    const QByteArray wire = rig.link.writes().value(0);
    // Unscrambled, these are two zero bytes and the packet id 00 01. XOR with 0x5A turns them into
    // 5A 5A 5A 5B.
    EXPECT_EQ(wire.left(4), bytes({0x5A, 0x5A, 0x5A, 0x5B}));

    rig.core.registers[0x0651] = 3;
    uint32_t word = 0;
    ASSERT_TRUE(rig.protocol.readStatusWord(word));
    EXPECT_EQ(word, 3u);

    // Answers still arrive but with a header that does not match the packet's id, and neither an
    // acknowledgement nor a register reply may be accepted then.
    rig.core.wrongHeader = true;
    EXPECT_FALSE(rig.protocol.sendCommand(0xD801));
    EXPECT_FALSE(rig.protocol.readStatusWord(word));
}

TEST(DspTrocenSend, TransferRetriesOnceOverUdp)
{
    XorRig<Protocol_Trocen> rig(DspFamily::Trocen, kUdp);
    // Shortened because two of the sends below have to wait out a lost acknowledgement.
    rig.protocol.networkTimeoutMs = 300;
    // The flag is what allows the second attempt. With it set, packet 0 goes unanswered and packet
    // 1 is the repeat; once it is cleared, losing packet 2 fails the command with no further
    // packet.
    rig.protocol.inTransfer = true;
    rig.core.dropAckOfPacket = 0;
    ASSERT_TRUE(rig.protocol.sendCommand(0xD801));
    EXPECT_EQ(rig.core.packets.size(), 2);
    rig.protocol.inTransfer = false;
    rig.core.dropAckOfPacket = 2;
    EXPECT_FALSE(rig.protocol.sendCommand(0xD801));
    EXPECT_EQ(rig.core.packets.size(), 3);
}

TEST(DspTrocenSend, LibusbFourByteAckSucceedsAfterTheWriteAndStatusHasNoHeader)
{
    XorRig<Protocol_Trocen> rig(DspFamily::Trocen, kLibusb);
    // With no answer coming, success shows that over USB the result of a plain command rests on
    // the write alone.
    rig.core.silent = true;
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(rig.protocol.sendCommand(0xD801));
    EXPECT_LT(timer.elapsed(), 300);
    EXPECT_EQ(rig.link.writes().value(0).size(), 4); // the two leading bytes stay home

    rig.core.silent = false;
    rig.core.registers[0x0651] = 0x20000;
    uint32_t word = 0;
    ASSERT_TRUE(rig.protocol.readStatusWord(word));
    EXPECT_EQ(word, 0x20000u);
}

TEST(DspXorReply, LongExpectedLengthTakesAnyNonEmptyReply)
{
    XorRig<Protocol_Trocen> rig(DspFamily::Trocen, kLibusb);
    rig.core.registers[0x0026] = 1;
    QByteArray packet = bytes({0, 0, 0, 1, 0xD7, 0, 0, 0x26});
    rig.protocol.scramble(packet.data(), int(packet.size()));
    QByteArray reply;
    // The nine-byte reply is far shorter than the 4096 asked for, yet it is accepted, because at
    // this size the expected length acts as an upper bound.
    EXPECT_TRUE(rig.protocol.sendPacket(packet.data(), int(packet.size()), reply, 4092 + 4));
    EXPECT_EQ(reply.size(), 9);
    // Below 4092 the length must match.
    EXPECT_FALSE(rig.protocol.sendPacket(packet.data(), int(packet.size()), reply, 4000));
}

TEST(DspTopwisdomSend, MoveOverUsbAndRepliesAsReceived)
{
    XorRig<Protocol_Topwisdom> rig(DspFamily::Topwisdom, kLibusb);
    rig.protocol.setScrambleValue(0x21);
    rig.core.scrambleValue = 0x21;
    // A move counts as a transfer while it runs, and the flag must be cleared again afterwards, or
    // later commands would be repeated on failure.
    ASSERT_TRUE(rig.protocol.sendMove(1000, -1));
    EXPECT_FALSE(rig.protocol.inTransfer);
    EXPECT_EQ(rig.core.packets.value(0),
              bytes({0x85, 0, 0, 0, 0x07, 0x68, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}));
    ASSERT_TRUE(rig.protocol.sendCommand(0xD801));
    ASSERT_TRUE(rig.protocol.sendByte(0x07));
    EXPECT_EQ(rig.core.packets.value(2), bytes({0x07}));

    rig.core.replyShort = true;
    EXPECT_FALSE(rig.protocol.sendMove(0, 0));
}

TEST(DspTopwisdomSend, UdpChecksTheIdPlusOneHeader)
{
    XorRig<Protocol_Topwisdom> rig(DspFamily::Topwisdom, kUdp);
    EXPECT_TRUE(rig.protocol.sendMove(5, 6));
    // One good packet went out before this, so the failing move accounts for the other two in the
    // count below.
    rig.core.wrongHeader = true;
    EXPECT_FALSE(rig.protocol.sendMove(5, 6));
    EXPECT_EQ(rig.core.packets.size(), 3); // two attempts in a transfer
}

TEST(DspLoopback, RuidaAndTrocenOverRealUdp)
{
    {
        FakeDspCore core(DspFamily::Ruida);
        core.registers[0x0400] = 2;
        FakeDspUdpPeer peer(core);
        // A port of 0 would mean that the peer has no socket bound, and the read below could then
        // just time out.
        ASSERT_NE(peer.port(), 0);
        Connection_UDP udp;
        udp.setPorts(0, peer.port()); // local port 0: an ephemeral one
        udp.setHost(QStringLiteral("127.0.0.1"));
        Protocol_Ruida protocol;
        protocol.setConnection(&udp);
        uint32_t word = 0;
        // The test never opens the connection, so the read has to open it by itself.
        ASSERT_TRUE(protocol.readStatusWord(word));
        EXPECT_EQ(word, 2u);
        EXPECT_EQ(core.checksumErrors, 0);
    }
    {
        FakeDspCore core(DspFamily::Trocen);
        // Trocen keeps its status word in another register than the Ruida block above, which uses
        // 0x0400.
        core.registers[0x0651] = 1;
        FakeDspUdpPeer peer(core);
        Connection_UDP udp;
        udp.setPorts(0, peer.port()); // local port 0: an ephemeral one
        udp.setHost(QStringLiteral("127.0.0.1"));
        Protocol_Trocen protocol;
        protocol.setConnection(&udp);
        uint32_t word = 0;
        ASSERT_TRUE(protocol.readStatusWord(word));
        EXPECT_EQ(word, 1u);
    }
}

namespace {

// Writes each call to a log owned by the test, since the window itself is gone once progress is
// closed. It never reports a cancel.
struct RecordedProgress : DspProgress
{
    explicit RecordedProgress(QStringList &log) : log(log) {}
    void open(int maximum, const QString &label, bool cancellable, int delay) override
    {
        log << QStringLiteral("open %1 %2 %3 %4").arg(maximum).arg(label).arg(cancellable).arg(delay);
    }
    void setValue(int v) override { log << QStringLiteral("value %1").arg(v); }
    void setLabel(const QString &l) override { log << QStringLiteral("label ") + l; }
    bool cancelled() const override { return false; }
    void close() override { log << QStringLiteral("close"); }
    QStringList &log;
};

} // namespace

TEST(DspProgressWindow, OpenAndCloseThroughTheInstalledWindow)
{
    QStringList log;
    // The factory captures the local log by reference, so it has to be removed before this test
    // returns. The empty factory set further down does that.
    setDspProgressFactory([&log] { return std::make_unique<RecordedProgress>(log); });
    Protocol_Ruida ruida;
    ruida.showProgress(40, QStringLiteral("Sending"), true);
    ruida.closeProgress();
    Protocol_Topwisdom topwisdom;
    // Leaves out the cancel argument, so the log shows its default, 0. Topwisdom also asks for a
    // delay of 200 where the other two use 100.
    topwisdom.showProgress(7, QStringLiteral("T"));
    topwisdom.closeProgress();
    Protocol_Trocen trocen;
    trocen.showProgress(9, QStringLiteral("R"));
    trocen.closeProgress();
    setDspProgressFactory({});
    EXPECT_EQ(log, QStringList({"open 40 Sending 1 100", "value 40", "close", "open 7 T 0 200", "value 7",
                                "close", "open 9 R 0 100", "value 9", "close"}));
    // Without a window the calls do nothing.
    ruida.showProgress(3, QString(), false);
    // Closing is allowed even though no window was created, and the maximum is still remembered by
    // the protocol.
    ruida.closeProgress();
    EXPECT_EQ(ruida.progressMaximum, 3);
}
