// The executor frame: creation, the protocol probe, init's sizes, codes and
// mode polls, binding, logical moves, power, buffering under flow control,
// lost commands, and the offline download with its failures.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <random>

#include "calib/tvkcal.h"
#include "executortest.h"

using Rig7 = Rig<Exec7>;
using Rig5 = Rig<Exec5>;

// Neither executor created here has a transport, so isValid stays false. Each result goes into a
// unique_ptr because create returns a raw pointer that the caller has to delete.
TEST(Executor, CreateAndProbe)
{
    // A protocol value other than the two known ones gives a null pointer, so callers have to test
    // the result of create before using it.
    EXPECT_EQ(Executor::create(BOARD_TYPE_1000, BOARD_PROTOCOL(2)), nullptr);
    std::unique_ptr<Executor> five(Executor::create(BOARD_TYPE_2000, BOARD_PROTOCOL_V0));
    std::unique_ptr<Executor> seven(Executor::create(BOARD_TYPE_1000, BOARD_PROTOCOL_V1));
    EXPECT_EQ(five->getProtVer(), 5);
    EXPECT_EQ(seven->getProtVer(), 7);
    EXPECT_FALSE(seven->isValid());

    // Each row pairs a board generation and a link with what the probe must find and how it must
    // leave the transport. The framing flag depends on both: protocol 5 is framed over UDP but raw
    // over USB, while protocol 7 over USB has both framing and enlarging on.
    struct Case {
        int protocol;
        CommType type;
        BOARD_PROTOCOL want;
        bool headTail, enlarge;
    } cases[] = {
        {5, COMM_UDP, BOARD_PROTOCOL_V0, true, false},
        {5, COMM_USB, BOARD_PROTOCOL_V0, false, false},
        {7, COMM_USB, BOARD_PROTOCOL_V1, true, true},
    };
    for (const Case &c : cases) {
        fakes::BoardModel model(c.protocol);
        fakes::RecordingTransfer t(model, c.type);
        // The probe is handed a closed transport and still has to get its answer.
        t.setOpen(false);
        // The start value is one that no row wants, so a probe that returned true without writing
        // p would fail the next check.
        BOARD_PROTOCOL p = BOARD_PROTOCOL(9);
        ASSERT_TRUE(Executor::getProtocol(&t, p));
        EXPECT_EQ(p, c.want);
        EXPECT_EQ(t.isHeadTail(), c.headTail);
        EXPECT_EQ(t.isEnlarge(), c.enlarge);
        // The last command of the probe goes out without the echo check, in contrast to the bind
        // and address commands further down, which ask for it.
        EXPECT_FALSE(t.echoChecks.back());
        // The request is the same for both generations, as the board's protocol is not known yet:
        // code 0x0123 and zeros up to 12 bytes.
        EXPECT_EQ(hex(t.sentCommands.back()), "01 23 00 00 00 00 00 00 00 00 00 00");
    }
    BOARD_PROTOCOL p;
    EXPECT_FALSE(Executor::getProtocol(nullptr, p));
}

// The sizes set by init come from protocol and link speed. Protocol 5 takes 23040 bytes, and an
// eighth of that, 2880, on slow USB; protocol 7 takes 500 in both of its rows. The rest checks the
// handshake order and the two ways init fails before it can talk to a board.
TEST(Executor, InitSizesAndCodes)
{
    struct Case {
        int protocol;
        CommType type;
        Transfer::UsbSpped speed;
        uint32_t block;
    } cases[] = {
        {5, COMM_TCP, Transfer::USB_SPEED_UNKNOWN, 23040},
        {5, COMM_USB, Transfer::USB_SPEED_HIGH, 23040},
        {5, COMM_USB, Transfer::USB_SPEED_SLOW, 2880},
        {7, COMM_USB, Transfer::USB_SPEED_HIGH, 500},
        {7, COMM_TCP, Transfer::USB_SPEED_HIGH, 500},
    };
    for (const Case &c : cases) {
        fakes::BoardModel model(c.protocol);
        fakes::RecordingTransfer t(model, c.type, c.speed);
        // Exec5 and Exec7 are separate types without a shared base that exposes the sizes, so the
        // same checks are written once for each. The result of init is not looked at here, only
        // the sizes it leaves behind.
        if (c.protocol == 7) {
            Exec7 x;
            x.setTransfer(&t);
            x.init(DevPar(), false, false);
            EXPECT_EQ(x.m_blockSize, c.block);
            EXPECT_EQ(x.m_bufferSize, c.block);
        } else {
            Exec5 x;
            x.setTransfer(&t);
            x.init(DevPar(), false, false);
            EXPECT_EQ(x.m_blockSize, c.block);
            EXPECT_EQ(x.m_bufferSize, c.block);
        }
    }

    // The handshake on protocol 7: mode, identity, reset, count reset, state.
    {
        fakes::BoardModel model(7);
        // The high byte of the identity, 0x15, has to arrive in sysInfo.idHigh, and the board type
        // is settled in the same init.
        model.with([](auto &s) { s.identity = 0x1579; });
        fakes::RecordingTransfer t(model);
        Exec7 e;
        e.setTransfer(&t);
        ASSERT_EQ(e.init(DevPar(), false, false), SdkError::Success);
        // The whole vector is compared, so an added, missing or reordered command in init fails
        // here.
        EXPECT_EQ(model.commandCodes(), (std::vector<uint16_t>{0xFFF1, 0xF0F0, 0xAA10, 0xAA34, 0xAA05}));
        EXPECT_EQ(e.m_devInfo.type, BOARD_TYPE_1000);
        EXPECT_EQ(e.m_devInfo.sysInfo.idHigh, 0x15);
        // A fresh executor is stopped. Commands can be queued, but exeCurCmd sends nothing until
        // the stop flag is cleared.
        EXPECT_TRUE(e.isStopRun());
        EXPECT_TRUE(e.getDevID().empty()); // no documented id command
    }

    // The capture is created before the failing calls so that it holds the messages of both.
    LogCapture log;
    Exec7 none;
    EXPECT_EQ(none.init(DevPar(), false, false), SdkError::ExecNoTransport);
    EXPECT_NE(log.text().find("Executor::init m_transfer null"), std::string::npos);

    fakes::BoardModel model(7);
    fakes::RecordingTransfer closed(model);
    // The transport is closed and refuses to open, so init has to report ExecOpenFailed, which is
    // a different code from the one for having no transport.
    closed.setOpen(false);
    closed.setOpenFails(true);
    Exec7 e;
    e.setTransfer(&closed);
    EXPECT_EQ(e.init(DevPar(), false, false), SdkError::ExecOpenFailed);
    EXPECT_FALSE(e.isValid());
    EXPECT_NE(log.text().find("Executor::init openDev fail"), std::string::npos);
}

// init polls the board's mode up to three times. Mode 2 on the third poll is still in time, while
// mode 1 on all three ends init with Failure and leaves the executor invalid.
TEST(Executor, InitModePolls)
{
    {
        fakes::BoardModel model(7);
        // Two polls read 1 and the third reads 2, so success depends on the last permitted poll.
        model.with([](auto &s) { s.modes = {1, 1, 2}; });
        fakes::RecordingTransfer t(model);
        Exec7 e;
        e.setTransfer(&t);
        EXPECT_EQ(e.init(DevPar(), false, false), SdkError::Success);
        EXPECT_TRUE(e.isValid());
    }
    LogCapture log;
    fakes::BoardModel model(5);
    model.with([](auto &s) { s.modes = {1, 1, 1}; });
    fakes::RecordingTransfer t(model);
    Exec5 e;
    e.setTransfer(&t);
    EXPECT_EQ(e.init(DevPar(), false, false), SdkError::Failure);
    EXPECT_FALSE(e.isValid());
    EXPECT_NE(log.text().find("Abnormal board, still in factory mode during init, uMode=1"),
              std::string::npos);
    const auto codes = model.commandCodes();
    // The code counted here is protocol 5's mode query. Exactly three prove both that init retries
    // and that it gives up.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0140), 3);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0105), 0); // no reset after a failed poll
    // The test class shortens the pause between polls to 1 ms. The default of 1000 ms is checked
    // through the constant, so the test need not wait for it.
    EXPECT_EQ(e.m_modePollSleepMs, 1u);
    EXPECT_EQ(Executor::kModePollSleepMs, 1000u);
}

// Over UDP a board obeys one host at a time. The executor counts as bound by this host when bound
// is set and bindHostIp equals hostIp. The test walks from bound to unbound and back, and shows
// which calls are refused in between.
TEST(Executor, BindingOverUdp)
{
    fakes::BoardModel model(7);
    fakes::RecordingTransfer t(model, COMM_UDP);
    Exec7 e;
    e.setTransfer(&t);
    DevPar dev;
    dev.ip = "10.1.2.3";
    dev.hostIp = "10.1.2.9";
    dev.mac = "02-11-22-33-44-55";
    dev.bound = true;
    dev.bindHostIp = "10.1.2.9";
    e.m_devInfo.ip = dev.ip;
    // Assigning through a DevPar reference replaces only that part of m_devInfo and leaves its
    // other fields as they were. This puts the executor in the bound state without running init.
    static_cast<DevPar &>(e.m_devInfo) = dev;
    LogCapture log;
    // Binding again when already bound succeeds with a log line and no command.
    EXPECT_TRUE(e.setBind(true));
    EXPECT_TRUE(t.sentCommands.empty());
    EXPECT_NE(log.text().find("Executor::setBind repeat bind"), std::string::npos);

    ASSERT_TRUE(e.setBind(false));
    ASSERT_EQ(t.sentCommands.size(), 1u);
    // After the four leading bytes come the board's MAC and then the host address, 0A 01 02 09 for
    // 10.1.2.9. The third byte is 00 for this unbind and 01 for the protocol 5 bind below.
    EXPECT_EQ(hex(t.sentCommands[0]), "F0 FA 00 00 02 11 22 33 44 55 0A 01 02 09");
    EXPECT_TRUE(t.echoChecks[0]);
    // From here until the next setBind(true), a second unbind, the start mark, a flush and a MAC
    // change all have to fail.
    EXPECT_FALSE(e.isBindByMe());
    EXPECT_FALSE(e.setBind(false));
    EXPECT_NE(log.text().find("Executor::setBind unbind fail not BindByMe"), std::string::npos);
    EXPECT_FALSE(e.setStartMark());
    EXPECT_NE(log.text().find("Executor::setStartMark fail not BindByMe"), std::string::npos);
    // A stopped executor returns true from exeCurCmd without sending, so the flag has to be
    // cleared for the call to get as far as its binding check.
    e.m_stopRun = false;
    EXPECT_FALSE(e.exeCurCmd(false));
    EXPECT_NE(log.text().find("Executor::exeCurCmd not bind"), std::string::npos);
    EXPECT_FALSE(e.setMacAddr("02-00-00-00-00-01"));

    ASSERT_TRUE(e.setBind(true));
    EXPECT_TRUE(e.isBindByMe());
    // The record is emptied so that index 0 is the MAC command and not the earlier unbind.
    t.sentCommands.clear();
    ASSERT_TRUE(e.setMacAddr("02-00-00-00-00-01"));
    // The request carries the old MAC first, to name the board, and then the new one. Once it
    // succeeds, m_devInfo holds the new address.
    EXPECT_EQ(hex(t.sentCommands[0]), "F0 11 00 00 02 11 22 33 44 55 02 00 00 00 00 01");
    EXPECT_EQ(e.m_devInfo.mac, "02-00-00-00-00-01");

    // Protocol 5 sends the board's address as well.
    fakes::BoardModel model5(5);
    fakes::RecordingTransfer t5(model5, COMM_UDP);
    Exec5 e5;
    e5.setTransfer(&t5);
    static_cast<DevPar &>(e5.m_devInfo) = dev;
    // Without this the copied state would count as bound by this host, and setBind(true) would
    // return early with no command to compare.
    e5.m_devInfo.bound = false;
    ASSERT_TRUE(e5.setBind(true));
    EXPECT_EQ(hex(t5.sentCommands[0]), "F0 FA 01 00 02 11 22 33 44 55 0A 01 02 09 0A 01 02 03");
    EXPECT_EQ(e5.m_devInfo.bindHostIp, "10.1.2.9");

    // USB needs no binding.
    fakes::RecordingTransfer usb(model);
    Exec7 u;
    u.setTransfer(&usb);
    EXPECT_TRUE(u.setBind(false));
    EXPECT_TRUE(u.setIPAddr("10.9.9.9"));
    EXPECT_TRUE(usb.sentCommands.empty());
}

// Moves given in device units are checked byte by byte. Moves given in logical units are checked
// against CalibFunc, the conversion that yields their device coordinates.
TEST(Executor, LogicalMoves)
{
    Rig7 rig(7);
    // A speed of 0 is refused before anything is queued.
    EXPECT_FALSE(rig.exec.sendMoveToCenter(0, 500));
    EXPECT_EQ(rig.exec.m_cmdList.count(), 0u);
    ASSERT_TRUE(rig.exec.sendMoveToCenter(10, 500));
    // Byte 2 is the length, 0x12 = 18. Then come 10 as 00 0A and 500 as 01 F4, followed by X and Y
    // in three bytes each, 00 80 00 = 32768, the middle of the 16-bit range.
    EXPECT_EQ(hex(rig.last()), "02 41 12 00 00 0A 01 F4 00 80 00 00 80 00 00 00 00 00");
    rig.clear();

    LmcParam lmc;
    lmc.galvoParam.galvoSize = 100;
    lmc.galvoParam.setResolution(65535);
    MarkCtrlData mark;
    mark.markType = 2;
    EXPECT_EQ(rig.exec.gotoPositionAbs(lmc, {10, 10}, 3, 4, mark), 7u);
    // The relative move starts from the target of the absolute one, (10, 10), so it ends at (11,
    // 10). That is the second point converted below.
    EXPECT_EQ(rig.exec.gotoPositionRel(lmc, {1, 0}, 3, 4, mark), 7u);
    const auto q = rig.queued();
    ASSERT_EQ(q.size(), 2u);
    // Reads a big-endian 24-bit coordinate and extends its sign. FF FF FE gives 0xFFFFFE, whose
    // top bit is set, so 0x1000000 is taken off and -2 remains.
    auto s24 = [](const Bytes &b, int at) {
        int v = b[at] << 16 | b[at + 1] << 8 | b[at + 2];
        return v & 0x800000 ? v - 0x1000000 : v;
    };
    Point2dConcept<int> a, b;
    CalibFunc::LP2DPEX(2, {10, 10}, a, lmc.galvoParam, lmc.redParam, false, nullptr);
    CalibFunc::LP2DPEX(2, {11, 10}, b, lmc.galvoParam, lmc.redParam, false, nullptr);
    EXPECT_EQ(q[0][0] << 8 | q[0][1], 0x0241);
    EXPECT_EQ(s24(q[0], 8), a.x);
    EXPECT_EQ(q[1][0] << 8 | q[1][1], 0x0242);
    // A relative command carries the difference of the two converted points, not the conversion of
    // the distance (1, 0). Rounding of each point therefore goes into the expected value as well.
    EXPECT_EQ(s24(q[1], 8), b.x - a.x);
    EXPECT_EQ(s24(q[1], 11), 0);
    rig.exec.linetoPositionAbs(lmc, {0, 0}, 1, 0, mark);
    EXPECT_EQ(rig.last()[1], 0x45);
}

// A power map has eleven entries, one for each ten percent, and values between two entries are
// interpolated. The result then sets the laser command's word or the DA value.
TEST(Executor, Power)
{
    float identity[11];
    for (int i = 0; i < 11; ++i)
        identity[i] = float(10 * i);
    EXPECT_EQ(calcPower(identity, 37), 37);
    // Requests outside 0 to 100 are clamped to the ends of the map.
    EXPECT_EQ(calcPower(identity, 120), 100);
    EXPECT_EQ(calcPower(identity, -5), 0);
    float bent[11];
    std::copy(identity, identity + 11, bent);
    bent[3] = 20;
    bent[4] = 60;
    // 35 lies halfway between entry 3, now 20, and entry 4, now 60, which gives 40.
    EXPECT_EQ(calcPower(bent, 35), 40);
    float current[11];
    for (int i = 0; i < 11; ++i)
        current[i] = float(5 * i);
    // The current indexes the map directly, not in tens: 2.5 lies between entry 2 (10) and entry 3
    // (15).
    EXPECT_EQ(calcCurrentPower(current, 2.5f), 13); // 12.5 rounds away from zero
    // Only the first two entries are NaN, and 5 lies between them, so the interpolation has no
    // number to give and the result has to be 0.
    float broken[11] = {NAN, NAN};
    EXPECT_EQ(calcPower(broken, 5), 0);

    // Fiber: the pen's power through the fiber map, then 0x0214 with it.
    Rig7 rig(7);
    LaserParam laser;
    laser.laserType = Fiber;
    std::copy(bent, bent + 11, laser.fiberPar.powerMap);
    PenParam pen;
    pen.laserPower = 35;
    rig.exec.setPower(laser, pen, -1, 9);
    auto q = rig.queued();
    ASSERT_GE(q.size(), 2u);
    // The pen's 35 becomes 40 through the bent map, and 0.40 * 65535 = 26214 = 0x6666.
    EXPECT_EQ(hex(q[0]), "02 14 0A 00 66 66 01 00 00 09"); // 40 % of 65535
    EXPECT_EQ(q.back()[1], 0x1A);

    // UV with DA on and power 0: the DA value from the current map.
    rig.clear();
    LaserParam uv;
    uv.laserType = UV;
    uv.uvPar.daEnable = true;
    std::copy(current, current + 11, uv.uvPar.daCurrentMap);
    pen.current = 2;
    rig.exec.setPower(uv, pen, 0, 0);
    q = rig.queued();
    const Bytes &da = q.back();
    EXPECT_EQ(da[0] << 8 | da[1], 0x021A);
    // A current of 2 selects entry 2 of the map, which is 10, and 10 * 40.95 = 409.5 is rounded by
    // the library's own function, so both sides treat the half alike.
    EXPECT_EQ(da[6] << 8 | da[7], int(tvkcal::round(10 * 40.95)));
}

namespace {

// A bound, running protocol-7 executor over UDP-sized blocks.
struct Running : Rig7 {
    // The base has already run init, so both changes last: 1464 replaces the 500 bytes that init
    // set for USB, and clearing m_stopRun lets addCmd and exeCurCmd send.
    Running() : Rig7(7)
    {
        exec.m_blockSize = exec.m_bufferSize = 1464;
        exec.m_stopRun = false;
    }
};

// Makes a command of a given total length. resize counts the bytes after the 4-byte header, so
// total must be at least 4; 12 becomes resize(8). The tests hand the pointer to addCmd and do not
// delete it.
KmxCmd *sized(uint16_t code, uint16_t total)
{
    KmxCmd *c = new KmxCmd(code, false);
    c->resize(uint16_t(total - 4), true);
    return c;
}

} // namespace

// Two rules start a flush. 122 commands of 12 bytes make exactly 1464, so the last one is sent
// along with the rest. 112 of 13 bytes make 1456, and one more would make 1469, so the 112 go
// first and the new one stays queued.
TEST(ExecutorBuffer, FlushPoints)
{
    {
        Running r;
        for (int i = 0; i < 121; ++i)
            ASSERT_TRUE(r.exec.addCmd(sized(0x0A00, 12)));
        EXPECT_EQ(r.transfer.sentData.size(), 0u);
        ASSERT_TRUE(r.exec.addCmd(sized(0x0A00, 12)));
        ASSERT_EQ(r.transfer.sentData.size(), 1u);
        EXPECT_EQ(r.transfer.sentData[0].size(), 1464u);
        EXPECT_EQ(r.exec.m_cmdList.count(), 0u);
    }
    {
        Running r;
        for (int i = 0; i < 112; ++i)
            ASSERT_TRUE(r.exec.addCmd(sized(0x0A00, 13)));
        EXPECT_EQ(r.transfer.sentData.size(), 0u);
        ASSERT_TRUE(r.exec.addCmd(sized(0x0A00, 13)));
        ASSERT_EQ(r.transfer.sentData.size(), 1u);
        EXPECT_EQ(r.transfer.sentData[0].size(), 112u * 13u);
        EXPECT_EQ(r.exec.m_cmdList.count(), 1u);
    }
    {
        // The board sees exactly what was queued, in order.
        Running r;
        for (int i = 0; i < 300; ++i)
            r.exec.sendLineToAbs({i, -i}, 1, 0);
        ASSERT_TRUE(r.exec.exeCurCmd(false));
        const auto got = r.model.queued();
        ASSERT_EQ(got.size(), 300u);
        // Bytes 8 to 10 hold X, so byte 10 is its low byte: 299 = 0x12B gives 0x2B.
        EXPECT_EQ(got[299][10], 299 & 0xFF);
        // 81 commands of 18 bytes make 1458 and an 82nd would not fit. 300 commands are three full
        // blocks and a last one of 57, which only exeCurCmd sends.
        EXPECT_EQ(r.transfer.sentData.size(), 4u); // 81 commands a block
    }
}

// The blocks on the wire are the queued commands' bytes back to back, cut
// as the buffering rule cuts them: flushed before a command that would
// overflow the list and when one fills it exactly, each block the oldest
// commands within the block size, at least 12 bytes long.
TEST(ExecutorBuffer, BlocksAreTheQueuedBytesCutByTheRule)
{
    // The fixed seed makes a failing round come back when the test is run again, and the round
    // number in the messages says which one it was.
    std::mt19937 rng(21103);
    for (int round = 0; round < 40; ++round) {
        // The block size changes with the round modulo 3 and the buffer size modulo 4, so twelve
        // rounds go through every pairing. Round 3, for instance, has a 64-byte block and a
        // 128-byte buffer.
        const uint32_t block = std::array<uint32_t, 3>{64, 500, 1464}[size_t(round % 3)];
        // A doubled list needs up to three blocks a flush: within the budget
        // of cache waits.
        const uint32_t buffer = round % 4 == 3 ? block * 2 : block;
        Running r;
        r.exec.m_blockSize = block;
        r.exec.m_bufferSize = buffer;

        std::vector<Bytes> expected;
        std::vector<Bytes> list; // queued, not yet sent
        uint32_t total = 0;
        // The model of a flush: it cuts the list into blocks of whole commands, oldest first,
        // until the list is empty. Each pass takes at least one command because the longest made
        // below is 59 bytes and the smallest block 64; a longer one would keep this loop from
        // ending.
        auto flush = [&] {
            while (!list.empty()) {
                Bytes out;
                size_t taken = 0;
                while (taken < list.size() && out.size() + list[taken].size() <= block)
                    out.insert(out.end(), list[taken].begin(), list[taken].end()), ++taken;
                // Only command bytes are taken off the total. The zeros added to a short block do
                // not count, as the list never held them.
                for (size_t i = 0; i < taken; ++i)
                    total -= uint32_t(list[i].size());
                list.erase(list.begin(), list.begin() + ptrdiff_t(taken));
                // A lone 4-byte command still goes out as a 12-byte block, the rest zeros.
                out.resize(std::max<size_t>(out.size(), 12), 0);
                expected.push_back(out);
            }
        };
        const int commands = int(200 + rng() % 300);
        for (int i = 0; i < commands; ++i) {
            // Short commands and ones longer than a command holds in itself,
            // some made in one form and resized to another.
            const uint16_t length = uint16_t(4 + rng() % (rng() % 8 ? 24 : 56));
            const uint16_t code = uint16_t(0x0200 + rng() % 0x100);
            // The command starts in either form at random, and resize then brings it to the wanted
            // length. The bytes on the wire have to be the same whichever form it began in.
            KmxCmd *c = new KmxCmd(code, rng() % 2 == 0);
            c->resize(uint16_t(length - 4), true);
            // The expected bytes are built by hand, apart from KmxCmd: code high, code low,
            // length, zero, then random data. setByteAt counts from the start of the command, so k
            // means the same position in both.
            Bytes plain{uint8_t(code >> 8), uint8_t(code), uint8_t(length), 0};
            for (uint16_t k = 4; k < length; ++k) {
                plain.push_back(uint8_t(rng()));
                c->setByteAt(k, plain.back());
            }
            // The model has to flush at the same two moments as addCmd: before a command that
            // would overflow the buffer, and after one that fills it exactly.
            if (length + total > buffer)
                flush();
            list.push_back(plain);
            total += length;
            ASSERT_TRUE(r.exec.addCmd(c));
            if (total == buffer)
                flush();
        }
        ASSERT_TRUE(r.exec.exeCurCmd(false));
        flush();
        // The counts are compared first, so that the loop below cannot index past the sent blocks.
        ASSERT_EQ(r.transfer.sentData.size(), expected.size()) << round;
        for (size_t b = 0; b < expected.size(); ++b)
            ASSERT_EQ(hex(r.transfer.sentData[b]), hex(expected[b])) << "round " << round << " block " << b;
    }
}

// A flush that is held back returns true and keeps the command queued, so a true result does not
// mean that anything was sent.
TEST(ExecutorBuffer, NothingSentWhenStoppedOrOffline)
{
    Rig7 r(7);
    r.exec.m_blockSize = r.exec.m_bufferSize = 1464;
    r.exec.addCmd(sized(0x0205, 4));
    EXPECT_TRUE(r.exec.exeCurCmd(true)); // m_stopRun set by init's reset
    EXPECT_EQ(r.exec.m_cmdList.count(), 1u);
    // Clearing the stop flag leaves offline mode as the one reason for holding the block back.
    r.exec.m_stopRun = false;
    r.exec.setOfflineMode(true);
    EXPECT_TRUE(r.exec.exeCurCmd(true));
    EXPECT_EQ(r.exec.m_cmdList.count(), 1u);
    EXPECT_TRUE(r.transfer.sentData.empty());
}

// Before sending a block the executor asks the board for its free cache and waits until there is
// room. The two failures afterwards, no room found and a failed exchange, both have to be logged
// and remembered for takeSendFailure.
TEST(ExecutorBuffer, CacheWaitAndItsBudget)
{
    Running r;
    // 2928 + 10000 bytes need 13 KiB: 12 twice, then 13.
    r.model.with([](auto &s) { s.freeCacheScript = {12, 12, 13}; });
    const size_t before = r.model.commands().size();
    EXPECT_TRUE(r.exec.waitForEnoughCache(2928));
    EXPECT_EQ(r.model.commands().size() - before, 3u);

    // A board that never has room: three waits, then the block is dropped
    // and the loss recorded. The waits end through a failing query here.
    LogCapture log;
    r.exec.addCmd(sized(0x0205, 4));
    // The next three state queries go unanswered, so the wait before the block cannot succeed.
    r.model.with([](auto &s) { s.stateSilent = 3; });
    EXPECT_FALSE(r.exec.exeCurCmd(false));
    EXPECT_NE(log.text().find("Executor::exeCurCmd waitForEnoughCache fail"), std::string::npos);
    EXPECT_NE(log.text().find("Executor::waitForEnoughCache getDevState fail"), std::string::npos);
    EXPECT_TRUE(r.exec.takeSendFailure());
    EXPECT_TRUE(r.transfer.sentData.empty());

    // A failed block exchange: false, logged, the loss recorded.
    r.exec.addCmd(sized(0x0205, 4));
    r.transfer.failData = 1;
    EXPECT_FALSE(r.exec.exeCurCmd(false));
    EXPECT_NE(log.text().find("Executor::exeCurCmd ReadAndWriteData fail"), std::string::npos);
    EXPECT_TRUE(r.exec.takeSendFailure());
    // Reading the failure clears it, so a second call without a new loss returns false.
    EXPECT_FALSE(r.exec.takeSendFailure());
}

// addCmd returns false when it refuses a command, and the loss can be picked up later through
// takeSendFailure. Each check consumes the record, so the next one speaks only for its own
// refusal.
TEST(ExecutorBuffer, RefusedCommandsAreRecorded)
{
    Running r;
    LogCapture log;
    // One byte more than the 1464-byte block: no flush could make room for such a command.
    EXPECT_FALSE(r.exec.addCmd(sized(0x0AAA, 1465)));
    EXPECT_NE(log.text().find("longer than block"), std::string::npos);
    EXPECT_TRUE(r.exec.takeSendFailure());
    EXPECT_FALSE(r.exec.addCmd(nullptr));

    r.exec.setEnable(false);
    EXPECT_FALSE(r.exec.addCmd(sized(0x0205, 4)));
    EXPECT_TRUE(r.exec.takeSendFailure());
    r.exec.setEnable(true);

    r.exec.setOfflineMode(true);
    // Offline commands are held against a byte limit. Two of 4 bytes fill the 8 exactly and are
    // accepted, and the third is refused.
    r.exec.setSRamMaxSize(8);
    EXPECT_TRUE(r.exec.addCmd(sized(0x0205, 4)));
    EXPECT_TRUE(r.exec.addCmd(sized(0x0205, 4)));
    EXPECT_FALSE(r.exec.addCmd(sized(0x0205, 4)));
    EXPECT_TRUE(r.exec.takeSendFailure());
}

// listDone stays false throughout, so both waits end for other reasons: an unanswered state query,
// then a board state of 1. Both return true, so the result does not say that the list ran to its
// end.
TEST(ExecutorBuffer, WaitForFinishEnds)
{
    Running r;
    r.model.with([](auto &s) {
        s.listDone = false;
        s.boardStat = 3;
    });
    r.model.with([](auto &s) { s.stateSilent = 1; });
    LogCapture log;
    EXPECT_TRUE(r.exec.waitForFinish());
    EXPECT_NE(log.text().find("Executor::waitForFinish !bConnected"), std::string::npos);
    r.model.with([](auto &s) { s.boardStat = 1; });
    EXPECT_TRUE(r.exec.waitForFinish());
    EXPECT_NE(log.text().find("Executor::waitForFinish m_devState.nBoardStat:1"), std::string::npos);
}

namespace {

// Offline mode has to be on before the first addCmd, since it decides where the commands are kept.
// Each command carries its index, which lets the tests find it again in flash. A failed ASSERT
// leaves only this helper, not the test that called it.
template <class R>
void fillOffline(R &r, int commands, uint16_t total)
{
    r.exec.setOfflineMode(true);
    for (int i = 0; i < commands; ++i) {
        KmxCmd *c;
        if (total == 12) {
            c = new KmxCmd(uint16_t(0x0241), true);
            c->setWord4(uint16_t(i));
        } else {
            c = sized(0x0241, total);
            c->setWordAt(6, uint16_t(i));
        }
        ASSERT_TRUE(r.exec.addCmd(c));
    }
}

} // namespace

// A download cuts the offline list into 256-byte pages and fills the last one with 0xFF. It needs
// offline mode and a list that is not empty, and each missing condition has its own error code.
TEST(ExecutorOffline, DownloadPages)
{
    {
        Rig5 r(5);
        SdkError err = SdkError::Success;
        EXPECT_FALSE(r.exec.OfflineDownload(err));
        EXPECT_EQ(err, SdkError::ExecNotOffline);
        fillOffline(r, 25, 12); // 300 bytes
        ASSERT_TRUE(r.exec.OfflineDownload(err));
        std::vector<Bytes> erases, pages;
        for (const Bytes &c : r.transfer.sentCommands) {
            if (c[0] == 0x01 && c[1] == 0x15)
                erases.push_back(c);
            if (c[0] == 0x01 && c[1] == 0x13)
                pages.push_back(c);
        }
        ASSERT_EQ(erases.size(), 1u);
        EXPECT_EQ(hex(Bytes(erases[0].begin() + 2, erases[0].begin() + 6)), "20 00 00 00");
        ASSERT_EQ(pages.size(), 2u);
        // Bytes 3 to 5 are the page's address, 0x000100 = 256, directly after the first page.
        EXPECT_EQ(hex(Bytes(pages[1].begin() + 3, pages[1].begin() + 6)), "00 01 00");
        const Bytes second = r.model.flash(256, 256);
        EXPECT_EQ(second[8], 0x02); // command 22 starts at 264: 300 - 256 = 44 data bytes
        EXPECT_EQ(second[9], 0x41);
        EXPECT_EQ(second[43], 0x00);
        // Byte 43 is the last of the 44 data bytes, so the filler starts at 44.
        EXPECT_EQ(second[44], 0xFF);
        EXPECT_EQ(second[255], 0xFF);
        // A successful download empties the list, which is why the second call finds nothing to
        // send.
        EXPECT_EQ(r.exec.m_offlineCmdList.count(), 0u);
        SdkError again = SdkError::Success;
        EXPECT_FALSE(r.exec.OfflineDownload(again));
        EXPECT_EQ(again, SdkError::ExecNothingToDownload);
    }
    {
        Rig7 r(7);
        fillOffline(r, 29, 8); // 232 bytes and 24 of 0xFF: one page
        SdkError err = SdkError::Success;
        ASSERT_TRUE(r.exec.OfflineDownload(err));
        int pages = 0;
        for (const Bytes &c : r.transfer.sentCommands)
            if (c[0] == 0xAA && c[1] == 0xA0) {
                ++pages;
                EXPECT_EQ(hex(Bytes(c.begin() + 4, c.begin() + 8)), "00 01 00 01");
            }
        EXPECT_EQ(pages, 1);
        const Bytes flash = r.model.flash(0, 256);
        EXPECT_EQ(flash[231], 28);
        EXPECT_EQ(flash[232], 0xFF);
        EXPECT_EQ(flash[0], 0x02);
        // Command 28 starts at 8 * 28 = 224 and keeps its index in bytes 6 and 7, so byte 231 is
        // 28, the last data byte before the filler.
        EXPECT_EQ(flash[8 * 28 + 7], 28);
    }
}

// Refused page writes, a flash that stays busy and a silent board each have to end the download
// with false. The last block is the counterpart: a short busy spell must not count as failure.
TEST(ExecutorOffline, FailuresEndTheDownload)
{
    using namespace std::chrono;
    {
        Rig7 r(7);
        fillOffline(r, 10, 8);
        r.model.with([](auto &s) { s.failPageWrites = true; });
        SdkError err = SdkError::Success;
        EXPECT_FALSE(r.exec.OfflineDownload(err));
        EXPECT_EQ(err, SdkError::Failure);
    }
    {
        Rig5 r(5);
        fillOffline(r, 10, 12);
        r.model.with([](auto &s) { s.flashStuck = true; });
        SdkError err = SdkError::Success;
        const auto start = steady_clock::now();
        EXPECT_FALSE(r.exec.OfflineDownload(err));
        EXPECT_EQ(err, SdkError::Failure);
        // The test class cuts the busy limit to 200 ms, so five seconds leave ample room on a slow
        // machine and still catch a wait without end.
        EXPECT_LT(steady_clock::now() - start, seconds(5));
    }
    {
        // A board that stops answering its state reads as failure, not idle.
        Rig7 r(7);
        fillOffline(r, 10, 8);
        r.model.with([](auto &s) { s.stateSilent = 100; });
        SdkError err = SdkError::Success;
        EXPECT_FALSE(r.exec.OfflineDownload(err));
    }
    {
        // Busy for a while, then done: the download waits it out.
        Rig7 r(7);
        fillOffline(r, 40, 8);
        // Three busy answers stay within the busy limit, so the download goes on to success.
        r.model.with([](auto &s) { s.flashBusyPolls = 3; });
        SdkError err = SdkError::Success;
        EXPECT_TRUE(r.exec.OfflineDownload(err));
    }
}
