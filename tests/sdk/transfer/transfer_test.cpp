// The exchange, framing and reply checks of the transport base, over a
// transport whose medium is the fake board's logic in memory, and the static
// factory and device lists.

#include "transfer/transfer.h"

#include <chrono>
#include <cstring>

#include "fakes/boardframe.h"
#include "sdk/transfer/transfertestutil.h"
#include "transfer/tcptransfer.h"
#include "transfer/udptransfer.h"
#include "transfer/usbtransfer.h"

using fakes::Action;
using fakes::Fault;

namespace {

// GoogleTest builds a new fixture for each test, so the log starts empty every time and collects
// the messages of all transports the test makes. The transports themselves are local to the tests,
// because the sequence counters, error count and record of sends belong to one transport and must
// start fresh.
struct Exchange : testing::Test {
    // With echo false the first two reply bytes are not compared with the command. The reply is
    // copied out only on success, so after a failure *reply still holds what an earlier call left
    // there.
    bool command(MemoryTransfer &t, Bytes cmd, Bytes *reply = nullptr, bool echo = true)
    {
        uint8_t buffer[64] = {};
        int length = sizeof buffer;
        const bool ok = t.writeAndReadCmd(cmd.data(), int(cmd.size()), buffer, length, echo);
        if (reply && ok)
            reply->assign(buffer, buffer + length);
        return ok;
    }
    bool data(MemoryTransfer &t, Bytes block)
    {
        uint8_t buffer[64] = {};
        int length = sizeof buffer;
        return t.writeAndReadData(block.data(), int(block.size()), buffer, length, false);
    }
    LogCapture log;
};

TEST_F(Exchange, SequenceAndRetryNumbers)
{
    MemoryTransfer t;
    // One scripted action covers one send. The first send gets no answer and the second gets the
    // normal one, so a single command leaves two entries in t.sent.
    t.board.script({{Fault::Drop}});
    ASSERT_TRUE(command(t, {0x00, 0x10}));
    ASSERT_EQ(t.sent.size(), 2u);
    // Byte 4 is the control byte: bit 7 for the command channel, the retry number in bits 4 to 6
    // and the sequence in the low four bits. A resend adds 1 << 4, so 0x81 becomes 0x91.
    EXPECT_EQ(t.sent[0][4], 0x81) << "first command: sequence 1, retry 0";
    EXPECT_EQ(t.sent[1][4], 0x91) << "its resend keeps sequence 1 with retry 1";
    // The first command took entries 0 and 1, so from here on command number i is found at
    // t.sent[i]. Command 15 carries sequence 15, giving 0x8F, and command 16 goes back to 1 and
    // passes over 0.
    for (int i = 2; i <= 16; ++i)
        ASSERT_TRUE(command(t, {0x00, 0x10}));
    EXPECT_EQ(t.sent[15][4], 0x8F) << "the fifteenth command";
    EXPECT_EQ(t.sent[16][4], 0x81) << "the sixteenth starts over at 1";
    EXPECT_EQ(t.errCount(), 0);

    ASSERT_TRUE(data(t, {0x00, 0x20, 1, 2}));
    EXPECT_EQ(t.sent.back()[4], 0x01) << "data channel: bit 7 clear, its own counter";
    EXPECT_EQ(t.ports.back(), Transfer::PORT_DATA);
    EXPECT_EQ(t.sent.back()[5], 0x00);
}

TEST_F(Exchange, ReplyChecksReadAgainThenSucceed)
{
    // The scripted fault spoils the first reply only. The third value of a NetErr action is the
    // error code that turns up in the log text, 3 for the command and 1 for the data case. A reply
    // with sequence 0 is accepted whatever was sent, while any other number must match: a new
    // transport sends sequence 1, so a 2 is rejected.
    const struct {
        const char *name;
        Action action;
        const char *logged; // nullptr: the reply passes at once
        bool onData;
    } cases[] = {
        {"garbled", {Fault::Garble}, "Transfer::ReadPort isPackageOK fail", false},
        {"network error", {Fault::NetErr, 0, 3}, "Transfer::readPort NetERR check fail, NetErr:3",
         false},
        {"wrong echo", {Fault::WrongEcho}, "cmd check fail 0110<=>4110", false},
        {"wrong sequence", {Fault::WrongSeq}, "seq check fail recv seq:2<=>send seq:1", false},
        {"sequence 0", {Fault::ZeroSeq}, nullptr, false},
        {"data resend asked", {Fault::AskResend}, "Transfer::readPort isMsgReceived error", true},
        {"data network error", {Fault::NetErr, 0, 1}, "NetErr:1", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A capture for this case alone, so that a text logged by an earlier case cannot satisfy
        // the search below.
        LogCapture caseLog;
        MemoryTransfer t;
        t.board.script({c.action});
        const bool ok = c.onData ? data(t, {0x01, 0x10, 5}) : command(t, {0x01, 0x10, 5});
        if (!c.logged) {
            EXPECT_TRUE(ok);
            // A single send shows that the reply passed the first time and not after a resend.
            EXPECT_EQ(t.sent.size(), 1u);
            continue;
        }
        // The bad reply fails its check; with nothing more to read, the
        // package is sent again and that answer passes.
        EXPECT_TRUE(ok);
        EXPECT_EQ(t.sent.size(), 2u);
        EXPECT_NE(caseLog.text().find(c.logged), std::string::npos) << caseLog.text();
        // An exchange that succeeds on its resend does not count as an error.
        EXPECT_EQ(t.errCount(), 0);
    }
}

TEST_F(Exchange, RetriesAreBoundedAndCounted)
{
    MemoryTransfer t;
    // Two drops match the two sends a command gets. With only one, the resend would be answered
    // and the exchange would succeed.
    t.board.script({{Fault::Drop}, {Fault::Drop}});
    EXPECT_FALSE(command(t, {0x01, 0x10}));
    EXPECT_EQ(t.sent.size(), 2u) << "two sends";
    EXPECT_NE(log.text().find("Transfer WriteAndReadCmd recv 0110:time out, send seq=1 "
                              "trysend=2 tryrecv=1"),
              std::string::npos);
    EXPECT_NE(log.text().find("Transfer WriteAndReadCmd 0110: final fail send seq=1 trysend=2"),
              std::string::npos);
    // The message still says errCount=0 although errCount() is 1 afterwards: the line is written
    // before the count goes up.
    EXPECT_NE(log.text().find("Transfer WriteAndReadCmd error 0110: send seq=1 devCount=0 "
                              "errCount=0"),
              std::string::npos);
    EXPECT_EQ(t.errCount(), 1);

    // Three failed checks per send, then the next send; six sends for data.
    MemoryTransfer g;
    // Each script call adds to the queue, so all six sends of the data exchange meet the same
    // fault. One action fewer and the sixth send would succeed.
    for (int i = 0; i < 6; ++i)
        g.board.script({{Fault::AskResend}});
    EXPECT_FALSE(data(g, {0x02, 0x20, 1}));
    EXPECT_EQ(g.sent.size(), 6u);
    // Two reads for each of six sends make 12.
    EXPECT_EQ(g.reads, 12) << "each send: the bad reply, then a read that times out";
    EXPECT_NE(log.text().find("Transfer WriteAndReadData 0220: final fail send seq=1 trysend=6"),
              std::string::npos);
    EXPECT_NE(log.text().find("Transfer::WriteAndReadData error 0220: send seq=1 devCount=0 "
                              "errCount=0"),
              std::string::npos);
    for (int i = 0; i < 6; ++i)
        g.board.script({{Fault::AskResend}});
    EXPECT_FALSE(data(g, {0x02, 0x20, 1}));
    // The second failed exchange logs the count left by the first one and then raises it to 2.
    EXPECT_NE(log.text().find("errCount=1"), std::string::npos);
    EXPECT_EQ(g.errCount(), 2);
    // The script is used up by now, so the board answers normally.
    ASSERT_TRUE(data(g, {0x02, 0x20, 1}));
    EXPECT_EQ(g.errCount(), 0) << "a good exchange clears the count";

    // Three bad replies to one send use up that send's reads.
    MemoryTransfer three;
    // These frames wait to be read before anything the board answers. Their flag byte 0x02 makes
    // each of them fail the reply check, though sequence and echo would fit.
    three.replies = {fakes::buildFrame(0x81, 0x02, fakes::padPayload({1, 0x10}, true)),
                     fakes::buildFrame(0x81, 0x02, fakes::padPayload({1, 0x10}, true)),
                     fakes::buildFrame(0x81, 0x02, fakes::padPayload({1, 0x10}, true))};
    // Keeps the first send from adding a good reply behind the three bad ones.
    three.board.script({{Fault::Drop}});
    EXPECT_TRUE(command(three, {0x01, 0x10}));
    // Reads 1 to 3 take the bad replies and read 4 the answer to the second send. If the limit of
    // three did not hold, another read would follow on the first send and the total would be
    // higher.
    EXPECT_EQ(three.reads, 4);
    EXPECT_EQ(three.sent.size(), 2u);
}

TEST_F(Exchange, WriteFailureEndsAtOnce)
{
    MemoryTransfer t;
    // Only one write is set to fail, so a second attempt would have gone through. The transport
    // gives up after the first, without reading, and the failed attempt is still recorded in
    // t.sent.
    t.failWrites = 1;
    EXPECT_FALSE(command(t, {0x01, 0x10}));
    EXPECT_EQ(t.sent.size(), 1u);
    EXPECT_EQ(t.reads, 0);
    EXPECT_EQ(t.errCount(), 1);
    // That text belongs to an exchange that has used up its sends, which a write failure does not.
    EXPECT_EQ(log.text().find("final fail"), std::string::npos);

    // The open check comes before the write, so nothing is added to t.sent and the error count
    // stays where the write failure left it.
    t.open = false;
    EXPECT_FALSE(command(t, {0x01, 0x10}));
    EXPECT_EQ(t.sent.size(), 1u);
    EXPECT_EQ(t.errCount(), 1) << "a closed transport is not a failed exchange";
}

TEST_F(Exchange, EchoCheckNeedsTwoBytesEachWay)
{
    // A one-byte command or a one-byte reply skips the echo check.
    MemoryTransfer raw(false, false);
    // Raw mode keeps one byte as one byte, while an enlarged frame would pad the reply to 12 and
    // the length condition could not be reached.
    raw.board.setCommandHandler([](const Bytes &, Bytes &reply) {
        reply = {0x7E};
        return true;
    });
    Bytes reply;
    EXPECT_TRUE(command(raw, {0x01, 0x23}, &reply));
    EXPECT_EQ(reply, Bytes{0x7E});
    MemoryTransfer one(false, false);
    one.board.setCommandHandler([](const Bytes &, Bytes &r) {
        r = {0x55, 0x66};
        return true;
    });
    EXPECT_TRUE(command(one, {0x01}, &reply));
    EXPECT_EQ(reply, (Bytes{0x55, 0x66}));
    MemoryTransfer checked(false, false);
    checked.board.setCommandHandler([](const Bytes &, Bytes &r) {
        r = {0x55, 0x66};
        return true;
    });
    // Both sides now have two bytes, and 0x0123 against 0x5566 fails the check. The same answer
    // passes in the next line, where the check is switched off.
    EXPECT_FALSE(command(checked, {0x01, 0x23}, &reply));
    EXPECT_TRUE(command(checked, {0x01, 0x23}, &reply, false));
}

TEST_F(Exchange, RawModePassesBytesUnchanged)
{
    MemoryTransfer t(false, false);
    Bytes reply;
    ASSERT_TRUE(command(t, {0x01, 0x23}, &reply));
    ASSERT_EQ(t.sent.size(), 1u);
    EXPECT_EQ(t.sent[0], (Bytes{0x01, 0x23})) << "exactly the two bytes";
    EXPECT_EQ(reply, (Bytes{0x01, 0x23})) << "the reply from offset 0";
    // Raw bytes have no control byte to carry a number, so the command counter does not move.
    EXPECT_EQ(t.seqCmd(), 0u);

    // The probe the executor runs: raw, then framed as the answer says.
    t.setHeadTail(false, false);
    EXPECT_FALSE(t.isHeadTail());
    t.setHeadTail(true, true);
    EXPECT_TRUE(t.isHeadTail());
    EXPECT_TRUE(t.isEnlarge());
}

TEST_F(Exchange, ReadPortCopiesThePayloadRegion)
{
    MemoryTransfer t;
    // Control byte 0x87 carries sequence 7. The three bytes are padded to a region of 12, so the
    // frame has L = 20 and offers more than the 4 bytes asked for below.
    t.replies.push_back(fakes::buildFrame(0x87, 0, fakes::padPayload({0x0A, 0x0B, 0x0C}, true)));
    uint8_t out[8];
    std::memset(out, 0xCC, sizeof out);
    int len = -1;
    uint8_t seq = 0;
    bool replyOk = false;
    ASSERT_TRUE(t.readPort(Transfer::PORT_CMD, out, 4, len, seq, replyOk, true));
    EXPECT_TRUE(replyOk);
    EXPECT_EQ(len, 4) << "min(cap, L - 8)";
    EXPECT_EQ(seq, 7);
    // The cap of 4 lets through the three bytes and one padding zero. The 0xCC behind them is the
    // fill from before the call and shows that nothing was written past the cap.
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{0x0A, 0x0B, 0x0C, 0x00, 0xCC}));

    t.replies.push_back(fakes::buildFrame(0x87, 0, fakes::padPayload({1, 2}, true)));
    // Byte 19 is the last of the 20 and the low half of the checksum, so one changed bit is enough
    // to fail the package check.
    t.replies.back()[19] ^= 1;
    len = -1;
    seq = 9;
    // Still true, because a package did arrive; only replyOk reports that it was bad. The call
    // after it finds nothing left to read and returns false.
    ASSERT_TRUE(t.readPort(Transfer::PORT_CMD, out, 8, len, seq, replyOk, true));
    EXPECT_FALSE(replyOk);
    EXPECT_EQ(len, -1) << "a failed package check leaves len and seq";
    EXPECT_EQ(seq, 9);
    EXPECT_FALSE(t.readPort(Transfer::PORT_CMD, out, 8, len, seq, replyOk, true));
    EXPECT_NE(log.text().find("Transfer::readPort fail"), std::string::npos);
}

TEST_F(Exchange, SlowCommandPausesAfterEachSend)
{
    MemoryTransfer t;
    t.board.script({{Fault::Drop}});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(command(t, {0x01, 0x41}));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(t.sent.size(), 2u);
    // The dropped first reply forces a second send, and the pause follows each of them, hence
    // twice the constant as the least time.
    EXPECT_GE(took, std::chrono::milliseconds(2 * Transfer::kSlowCmdPauseMs));
}

TEST_F(Exchange, VirtualTransportSendsNothing)
{
    MemoryTransfer t;
    // A closed transport normally refuses an exchange, so success here shows that the virtual flag
    // is looked at first.
    t.open = false;
    t.setVirtual(true);
    EXPECT_TRUE(t.isVirtual());
    EXPECT_EQ(t.getUsbSpeedType(), Transfer::USB_SPEED_HIGH);
    uint8_t reply[4] = {1, 2, 3, 4};
    int length = 3;
    uint8_t cmd[2] = {0x01, 0x10};
    EXPECT_TRUE(t.writeAndReadCmd(cmd, 2, reply, length, true));
    EXPECT_TRUE(t.writeAndReadData(cmd, 2, reply, length, true));
    // Reply and length stay as the caller set them, so a caller must not take the buffer for an
    // answer from a board.
    EXPECT_EQ(length, 3);
    EXPECT_EQ(Bytes(reply, reply + 4), (Bytes{1, 2, 3, 4}));
    EXPECT_TRUE(t.sent.empty());
}

TEST_F(Exchange, LogDataWritesEveryPackageInHex)
{
    MemoryTransfer t;
    t.setLogData(true);
    ASSERT_TRUE(command(t, {0x01, 0x10}));
    // The bytes are the head FE FF, the length 00 14 for 20, control 81, flags 00 and the command.
    // The received line begins the same way because the board echoes the command with its control
    // byte. Padding and checksum come after the part searched for.
    EXPECT_NE(log.text().find("Transfer::writeCmd:FE FF 00 14 81 00 01 10"), std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find("Transfer::readPort:FE FF 00 14 81 00 01 10"), std::string::npos);
}

TEST(TransferCreate, KindsParametersAndFraming)
{
    UdpControlParam udp;
    UsbControlParam usb;
    usb.devIndex = 3;
    TcpControlParam tcp;
    // Protocol 0 means raw for USB and TCP, but UDP keeps head and tail and only drops the
    // enlarging. The last five rows must give no transport: a virtual type, a missing parameter
    // and parameters of another kind than the type asks for.
    const struct {
        CommType type;
        TransferParamBase *param;
        BOARD_PROTOCOL protocol;
        bool made, headTail, enlarge;
    } cases[] = {
        {COMM_UDP, &udp, BOARD_PROTOCOL_V0, true, true, false},
        {COMM_UDP, &udp, BOARD_PROTOCOL_V1, true, true, true},
        {COMM_USB, &usb, BOARD_PROTOCOL_V0, true, false, false},
        {COMM_USB, &usb, BOARD_PROTOCOL_V1, true, true, true},
        {COMM_TCP, &tcp, BOARD_PROTOCOL_V0, true, false, false},
        {COMM_TCP, &tcp, BOARD_PROTOCOL_V1, true, true, true},
        {COMM_VIRTUAL, &udp, BOARD_PROTOCOL_V1, false, false, false},
        {COMM_UDP, nullptr, BOARD_PROTOCOL_V1, false, false, false},
        {COMM_UDP, &tcp, BOARD_PROTOCOL_V1, false, false, false},
        {COMM_USB, &udp, BOARD_PROTOCOL_V1, false, false, false},
        {COMM_TCP, &usb, BOARD_PROTOCOL_V1, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " protocol " << c.protocol);
        std::unique_ptr<Transfer> t(Transfer::create(c.type, c.param, c.protocol));
        // Ends the test on a mismatch, as the checks below need a transport exactly where the row
        // promises one.
        ASSERT_EQ(t != nullptr, c.made);
        if (!t)
            continue;
        EXPECT_EQ(t->getTransferType(), c.type);
        EXPECT_EQ(t->isHeadTail(), c.headTail);
        EXPECT_EQ(t->isEnlarge(), c.enlarge);
        EXPECT_FALSE(t->isOpen());
        EXPECT_EQ(t->getDevPath(), "");
        EXPECT_EQ(t->getUsbSpeedType(), Transfer::USB_SPEED_UNKNOWN);
        EXPECT_EQ(t->isTypeUDP(), c.type == COMM_UDP);
        EXPECT_EQ(t->isTypeUSB(), c.type == COMM_USB);
        EXPECT_EQ(t->isTypeTCP(), c.type == COMM_TCP);
    }
    usb.devIndex = 7; // copied, not kept
    std::unique_ptr<Transfer> t(Transfer::create(COMM_USB, &usb, BOARD_PROTOCOL_V1));
    usb.devIndex = 1;
    // The cast is valid because create was asked for COMM_USB. It is needed to reach getDevIndex.
    EXPECT_EQ(static_cast<UsbTransfer *>(t.get())->getDevIndex(), 7);
}

TEST(TransferLists, VirtualCardAndKindsWithoutAList)
{
    DevParMap list;
    list["keep"] = DevPar();
    // TCP has no list to offer, which gives -1, and the entry already in the map is left alone.
    EXPECT_EQ(Transfer::getDeviceList(COMM_TCP, list, true, 0), -1);
    EXPECT_EQ(list.size(), 1u);
    // Puts an entry with another address under the virtual card's key, so the call below has
    // something to overwrite. Without it, an implementation that only inserts when the key is
    // missing would pass too.
    list[Transfer::kVirtualCardKey].ip = "1.2.3.4";
    EXPECT_EQ(Transfer::getDeviceList(COMM_VIRTUAL, list, true, 0), 1);
    const DevPar &v = list.at("Single Virtual Card");
    EXPECT_EQ(v.commType, COMM_VIRTUAL);
    EXPECT_TRUE(v.bound);
    EXPECT_EQ(v.protocol, BOARD_PROTOCOL_V1);
    EXPECT_EQ(v.ip, "0.0.0.0") << "overwritten with defaults";
    EXPECT_EQ(Transfer::getDeviceCount(COMM_TCP, 0), 0);
    // The count for the virtual kind is 0, although asking for its list gives 1.
    EXPECT_EQ(Transfer::getDeviceCount(COMM_VIRTUAL, 0), 0);
}

TEST(DevParRecord, DefaultsAndBindByMe)
{
    DevPar d;
    EXPECT_EQ(d.commType, COMM_UDP);
    EXPECT_EQ(d.mask, "255.255.255.0");
    EXPECT_EQ(d.mac, "00-00-00-00-00-00");
    EXPECT_EQ(d.port, 2000);
    EXPECT_EQ(d.searchMark, 32767);
    EXPECT_EQ(d.usbIndex, -1);
    EXPECT_EQ(d.protocol, BOARD_PROTOCOL_V1);
    EXPECT_EQ(sizeof d.bound, 1u);
    // Both conditions are needed: bound must be set and the two host addresses must be the same
    // text. The addresses already agree by default, so here bound alone decides.
    EXPECT_FALSE(d.isBindByMe());
    d.bound = true;
    EXPECT_TRUE(d.isBindByMe()) << "both 0.0.0.0";
    d.hostIp = "192.168.1.5";
    d.bindHostIp = "192.168.001.5";
    EXPECT_FALSE(d.isBindByMe()) << "text, not address, comparison";
    d.bindHostIp = "192.168.1.5";
    EXPECT_TRUE(d.isBindByMe());

    // Byte-wise key order.
    DevParMap list{{"b", d}, {"B", d}, {"a", d}};
    // 'B' is 0x42, 'a' 0x61 and 'b' 0x62, so the capital letter comes first whatever the order of
    // insertion.
    EXPECT_EQ(list.begin()->first, "B");
    UdpControlParam u;
    EXPECT_EQ(u.devPort, 2000);
    EXPECT_EQ(u.hostIp, 0u);
    TcpControlParam t;
    EXPECT_TRUE(t.blocking);
    EXPECT_EQ(t.devPort, 2000);
}

} // namespace
