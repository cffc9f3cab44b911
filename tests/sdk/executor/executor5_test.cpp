// Protocol-5 encodings, byte for byte, over the recording transport, and the
// state decoding, identity, EEPROM and axis-pair behaviour.

#include <gtest/gtest.h>

#include <functional>

#include "executortest.h"

namespace {

using Rig5 = Rig<Exec5>;

// One encoding case: call runs on a fresh executor and bytes is compared with the command it
// leaves behind.
struct Row {
    const char *name;
    std::function<void(Exec5 &)> call;
    const char *bytes; // the last queued (or, with immediate, the last sent) command
    // Chooses where the command is looked for: the transport's record when set, the command list
    // when not. The count below is not checked for immediate rows.
    bool immediate = false;
    size_t count = 1;  // commands queued
};

} // namespace

// The table compares only the last command of each call, so the earlier commands of the lens and
// axis sequences are checked separately after the loop.
TEST(Executor5, CommandTable)
{
    LmcParam lmc;
    lmc.laserParam.laserType = YAG;
    lmc.laserParam.yagPar.pwmPulseInverse = true;
    lmc.laserParam.yagPar.moOnTime = 0x0102;
    lmc.galvoParam.bXYFlip = true;
    lmc.galvoParam.setResolution(0x1234);
    // Times are sent as ticks of 48 per microsecond. A frequency of 5 gives 48000 / 5 = 9600 =
    // 0x2580, and a width of 2 gives 96 = 0x60. The marking frequency of 10 passed in the row
    // makes a period of 4800 ticks, of which 50 percent is 2400 = 0x0960 and 10 percent is 480 =
    // 0x01E0.
    LaserParam co2;
    co2.laserType = CO2;
    co2.co2Par.preionEnable = true;
    co2.co2Par.preionFreq = 5.0f;
    co2.co2Par.preionPw = 2;
    co2.co2Par.fpsStartPower = 50;
    co2.co2Par.fpsPowerStep = 10;
    // Serves two rows: its own first pulse command, with the time 0x0304 sent high byte first, and
    // the CO2 command, whose arguments must stay zero for another laser type.
    LaserParam uv;
    uv.laserType = UV;
    uv.uvPar.fpsEnable = true;
    uv.uvPar.fpsTime = 0x0304;
    PenParam pen;
    pen.openBehind = 1;
    pen.openDelay = 2;
    IOParam io;
    io.triggerMarkGpi.index = 3;

    // Percentages scale to the width of their field: 100 becomes 0x0FFF and 50 becomes 0x0800 in
    // the SPI row, while 50 becomes 0x7F in the one-byte fiber field. A delay of 70000 does not
    // fit 16 bits, so it takes two commands, the last with 70000 - 65536 = 4464 = 0x1170. Offline
    // sizes and offsets go out halved: 0x20 as 0x10, 0x200 as 0x100. The outputs row sends one
    // command for each bit set in its mask 0x05, ending with bit 2. Negative coordinates are two's
    // complement, so -2 is FF FE.
    const Row rows[] = {
        {"lens A", [&](Exec5 &e) { e.sendLenPara(lmc, true, 0); }, "02 12 00 00 00 00 12 34 12 34 00 00", false, 2},
        {"port", [&](Exec5 &e) { e.sendPortPara(io); }, "02 13 00 00 00 00 00 03 00 00 00 00"},
        {"CO2 preion", [&](Exec5 &e) { e.sendCO2PreionFPS(co2, 10); }, "02 17 01 00 25 80 00 60 09 60 01 E0"},
        {"CO2 args only for CO2", [&](Exec5 &e) { e.sendCO2PreionFPS(uv, 10); }, "02 17 00 00 00 00 00 00 00 00 00 00"},
        {"first pulse UV", [&](Exec5 &e) { e.sendPreionFPS(uv); }, "02 18 07 03 04 00 00 00 00 00 00 00"},
        {"light-on delay", [&](Exec5 &e) { e.sendLightOnDelay(pen); }, "02 08 00 01 00 02 00 00 00 00 00 00"},
        {"MO on", [](Exec5 &e) { e.sendMOSignal(true, 9); }, "02 81 00 00 00 00 00 00 00 00 00 00"},
        {"MO off", [](Exec5 &e) { e.sendMOSignal(false, 9); }, "02 80 00 00 00 00 00 00 00 00 00 00"},
        {"SPI power", [](Exec5 &e) { e.sendSpiPower(100, 50, 1, 2, true); }, "02 A0 0F FF 08 00 01 02 00 01 00 00"},
        {"fiber power", [](Exec5 &e) { e.sendFiberPower(Fiber, 20.0, 10.0, 50, 3); }, "02 10 00 00 00 09 60 01 E0 7F 00 03"},
        {"QCW power", [](Exec5 &e) { e.sendFiberPower(QCW, 10.0, 2.0, 100, 0); }, "02 10 00 00 00 13 87 00 64 FF 00 00"},
        {"DA", [](Exec5 &e) { e.sendDASignal(100, false, false); }, "02 07 0F FF 00 00 00 00 00 00 00 00"},
        {"MOPA", [](Exec5 &e) { e.sendMOPALaser(Mopa, 200); }, "02 06 A5 01 00 C8 00 00 00 00 00 00"},
        {"jump abs", [](Exec5 &e) { e.sendMoveToAbs({0x1234, -2}, 0, 5); }, "02 41 00 01 12 34 FF FE 00 00 00 05"},
        {"jump rel zero", [](Exec5 &e) { e.sendMoveToRel({0, 0}, 0, 7); }, "02 42 00 00 00 00 00 00 00 00 00 07"},
        {"jump rel", [](Exec5 &e) { e.sendMoveToRel({1, 0}, 0, 7); }, "02 42 00 01 00 01 00 00 00 00 00 07"},
        {"mark abs", [](Exec5 &e) { e.sendLineToAbs({1, 2}, 3, 4); }, "02 43 00 03 00 01 00 02 00 00 00 04"},
        {"mark rel", [](Exec5 &e) { e.sendLineToRel({-1, 2}, 3, 4); }, "02 44 00 03 FF FF 00 02 00 00 00 04"},
        {"delay", [](Exec5 &e) { e.sendDelayTime(70000); }, "02 42 00 01 00 00 00 00 00 00 11 70", false, 2},
        {"count once", [](Exec5 &e) { e.sendCountOnce(); }, "02 05 00 00 00 00 00 00 00 00 00 00"},
        {"mark inport", [](Exec5 &e) { e.sendMarkInport(1, 2, 3, true); }, "2F 90 00 01 00 02 00 03 01 00 00 00"},
        {"output", [](Exec5 &e) { e.sendOutPortState(4, true, 0); }, "2F 82 04 00 01 00 00 00 00 00 00 00"},
        {"output pulse", [](Exec5 &e) { e.sendOutPortState(4, true, 2); }, "2F 83 00 00 00 00 00 00 00 00 00 00", false, 2},
        {"outputs", [](Exec5 &e) { e.sendOutPortStateAll(0x05, 0x04); }, "2F 82 02 00 01 00 00 00 00 00 00 00", false, 2},
        {"hardware block", [](Exec5 &e) { e.sendHardwareBlock(3, true); }, "02 02 00 00 00 00 00 00 00 00 00 00"},
        {"offline block", [](Exec5 &e) { e.sendOfflineBlock(0x0102, 3, true); }, "2F 91 01 02 03 01 00 00 00 00 00 00"},
        {"offline table", [](Exec5 &e) { e.sendOfflineParam({{1, 0x10}, {2, 0x20}, {}, {}, {}, {}, {}, {9, 0x200}}); },
         "02 63 00 00 00 00 09 00 01 00 00 00", false, 4},
        {"sram back", [](Exec5 &e) { e.m_offlineCmdSize = 0x20; e.sendSramBack(); }, "2F 92 00 00 00 10 00 00 00 00 00 00"},
        {"move pulse", [](Exec5 &e) { e.sendMovePulse(AXIS_ID_0, true, true, 10, true, 100, 300, 400); },
         "02 33 00 00 00 00 00 00 00 00 00 00", false, 4},
        {"reset", [](Exec5 &e) { e.setReset(); }, "01 05 00 00 00 00 00 00 00 00 00 00", true},
        {"ready", [](Exec5 &e) { e.setReady(); }, "01 07 00 00 00 00 00 00 00 00 00 00", true},
        {"run", [](Exec5 &e) { e.setRun(); }, "01 04 00 00 00 00 00 00 00 00 00 00", true},
        {"pause", [](Exec5 &e) { e.setPauseMark(); }, "01 25 55 00 00 00 00 00 00 00 00 00", true},
        {"resume", [](Exec5 &e) { e.setResumeMark(); }, "01 25 00 00 00 00 00 00 00 00 00 00", true},
        {"offline job", [](Exec5 &e) { e.setDevOffline(); }, "01 18 01 00 00 00 00 00 00 00 00 00", true},
        {"online", [](Exec5 &e) { e.setDevOnline(); }, "01 18 00 00 00 00 00 00 00 00 00 00", true},
        {"clear cache", [](Exec5 &e) { e.setClearCache(); }, "01 06 00 00 00 00 00 00 00 00 00 00", true},
        {"boot mode", [](Exec5 &e) { e.setBootMode(); }, "01 41 55 D5 00 00 00 00 00 00 00 00", true},
        {"app mode", [](Exec5 &e) { e.setAppMode(); }, "01 41 55 D5 00 00 00 00 00 00 00 00", true},
        {"mode", [](Exec5 &e) { e.getBoardMode(); }, "01 40 00 00 00 00 00 00 00 00 00 01", true},
        {"output now", [](Exec5 &e) { e.setOutPortState(3, true, 0); }, "01 11 03 00 00 01 00 00 00 00 00 00", true},
        {"soft trigger", [](Exec5 &e) { e.setSoftTiggerMark(); }, "01 20 00 00 00 00 00 00 00 00 00 00", true},
        {"erase", [](Exec5 &e) { e.setOfflineClearFile(0x3000); }, "01 15 20 00 30 00 00 00 00 00 00 00", true},
        {"ext state", [](Exec5 &e) { DevExtState s; e.getDevExtState(s, true); }, "01 03 00 00 00 00 00 00 00 00 00 00", true},
        {"count reset", [](Exec5 &e) { e.setResetCount(); }, "01 0D 00 00 00 00 00 00 00 00 00 00", true},
    };
    for (const Row &row : rows) {
        // A new rig for each row keeps queued commands and remembered settings, such as the last
        // MOPA value, from reaching the next row.
        Rig5 rig(5);
        ASSERT_EQ(rig.initResult, SdkError::Success);
        row.call(rig.exec);
        if (row.immediate) {
            // Calling back() on an empty record would be undefined, so this check has to end the
            // test first.
            ASSERT_FALSE(rig.transfer.sentCommands.empty()) << row.name;
            EXPECT_EQ(hex(rig.transfer.sentCommands.back()), row.bytes) << row.name;
        } else {
            // The count shows a call that was split into too many or too few commands, which the
            // last command alone would not reveal.
            EXPECT_EQ(rig.exec.m_cmdList.count(), row.count) << row.name;
            EXPECT_EQ(hex(rig.last()), row.bytes) << row.name;
        }
    }

    Rig5 rig(5);
    // With the YAG settings, the on time 0x0102 appears in bytes 6 and 7 of the first command.
    rig.exec.sendLenPara(lmc, true, 0);
    EXPECT_EQ(hex(rig.queued()[0]), "02 11 33 22 4B 00 01 02 00 00 00 00");
    // Without this, the first queued command would still be the one from the previous call.
    rig.clear();
    // The rows hold lmc by reference, so it may change only now that the loop has run them.
    lmc.laserParam.laserType = Fiber;
    lmc.galvoParam.bXYFlip = false;
    rig.exec.sendLenPara(lmc, false, 100);
    EXPECT_EQ(hex(rig.queued()[0]), "02 11 00 11 41 00 1F 40 00 00 00 00");
    rig.clear();
    // Here the first three of the four commands are compared: 100 and 300 show up in the second
    // one as 0x64 and 0x012C.
    rig.exec.sendMovePulse(AXIS_ID_1, true, true, 10, true, 100, 300, 400);
    const auto q = rig.queued();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(hex(q[0]), "02 30 00 00 00 00 00 00 00 0A 02 0A");
    EXPECT_EQ(hex(q[1]), "02 31 00 00 00 00 00 00 64 01 2C FF");
    EXPECT_EQ(hex(q[2]), "02 32 00 00 00 50 00 00 00 00 00 00");
}

// A repeated identical MOPA setting queues nothing, so two calls leave one command. Initialising
// again must forget the remembered setting; if it did not, the final count would be 0 instead of
// 1.
TEST(Executor5, MopaOnceAndAgainAfterInit)
{
    Rig5 rig(5);
    rig.exec.sendMOPALaser(Mopa, 200);
    rig.exec.sendMOPALaser(Mopa, 200);
    EXPECT_EQ(rig.exec.m_cmdList.count(), 1u);
    DevPar dev;
    dev.commType = 1;
    ASSERT_EQ(rig.exec.init(dev, false, false), SdkError::Success);
    // Empties the list after init so that the count covers only the call that follows.
    rig.clear();
    rig.exec.sendMOPALaser(Mopa, 200);
    EXPECT_EQ(rig.exec.m_cmdList.count(), 1u);
}

// Canned replies check the status bits, then the model's own counter checks the running mark
// count, then canned replies again check the board mode.
TEST(Executor5, StateDecoding)
{
    Rig5 rig(5);
    struct Case {
        uint8_t s;
        int stat, listDone, offline;
    } cases[] = {{0x38, 1, 1, 0}, {0x18, 3, 0, 0}, {0x80, 0, 0, 1}};
    // The first two status bytes differ only in bit 0x20, which changes both the board state and
    // listDone; 0x80 alone means offline. Byte 6 counts the free cache in steps of 4 KB, so 5
    // reads as 20.
    for (const Case &c : cases) {
        Bytes r(12, 0);
        // A reply begins with the two code bytes of the command it answers, here the state query;
        // the mode reply further down starts with 01 40 for the same reason.
        r[0] = 0x01;
        r[1] = 0x01;
        r[2] = c.s;
        r[6] = 5;
        rig.model.with([&](auto &st) { st.overrides.push_back(r); });
        DevBaseState state;
        ASSERT_TRUE(rig.exec.getDevState(state, true));
        // The casts to int make a failure print the status byte as a number, since a uint8_t is
        // streamed as a character.
        EXPECT_EQ(state.nBoardStat, c.stat) << int(c.s);
        EXPECT_EQ(state.listDone, c.listDone) << int(c.s);
        EXPECT_EQ(state.offline, c.offline) << int(c.s);
        EXPECT_EQ(state.freeCacheKB, 20);
    }

    // The 16-bit counter wraps: 65530 then 4 is 10 more marks.
    rig.model.with([](auto &st) { st.markCounter = 65530; });
    DevBaseState state;
    rig.exec.getDevState(state, true);
    // Taken after a first read at 65530, so the total from earlier reads drops out. The next step
    // is (4 - 65530) modulo 65536 = 10, and it is added to a wider total that does not wrap with
    // the board's counter.
    const uint32_t before = state.markCount;
    rig.model.with([](auto &st) { st.markCounter = 4; });
    rig.exec.getDevState(state, true);
    EXPECT_EQ(state.markCount - before, 10u);

    // Only the last two bytes differ between the two replies: 55 AA there means boot mode and
    // zeros mean the application. Byte 2 is 01 in both and so does not decide the mode.
    Bytes mode(12, 0);
    mode[0] = 0x01;
    mode[1] = 0x40;
    mode[2] = 0x01;
    mode[10] = 0x55;
    mode[11] = 0xAA;
    rig.model.with([&](auto &st) { st.overrides.push_back(mode); });
    EXPECT_EQ(rig.exec.getBoardMode(), BOARD_MODE_BOOT);
    mode[10] = mode[11] = 0;
    rig.model.with([&](auto &st) { st.overrides.push_back(mode); });
    EXPECT_EQ(rig.exec.getBoardMode(), BOARD_MODE_APP);
}

// Bytes 2 and 3 of the FPGA version decide the subtype and the abilities. Versions 50 and 30 share
// subtype 4 but only 50 is offline capable, so the flag cannot be derived from the subtype. The
// case with 13 in byte 3 has wide commands without being offline capable.
TEST(Executor5, DeviceTypes)
{
    struct Case {
        uint8_t v, x;
        int sub;
        uint8_t offline, wide;
    } cases[] = {{80, 12, 3, 1, 0}, {50, 12, 4, 1, 0}, {30, 12, 4, 0, 0}, {120, 13, 5, 0, 1}};
    for (const Case &c : cases) {
        Rig5 rig(5);
        // The version has to be in the model before the query, because the executor learns it from
        // the board's answer.
        rig.model.with([&](auto &st) {
            st.fpga[2] = c.v;
            st.fpga[3] = c.x;
        });
        BOARD_TYPE type = BOARD_TYPE_UNKNOWN;
        BOARD_TYPE_SUB sub = BOARD_TYPE_SUB_UNKNOWN;
        DevSysInfo info;
        ASSERT_TRUE(rig.exec.getDevType(type, sub, info));
        EXPECT_EQ(type, BOARD_TYPE_2000);
        EXPECT_EQ(int(sub), c.sub) << int(c.v);
        EXPECT_EQ(info.offlineCapable, c.offline) << int(c.v);
        EXPECT_EQ(info.wideOfflineCmd, c.wide) << int(c.v);
        EXPECT_EQ(info.fpgaVersion[2], c.v);
    }
}

// The model can deliver the id in two ways, and both must produce the same string.
TEST(Executor5, HardwareId)
{
    Rig5 rig(5);
    DevSysInfo info;
    ASSERT_TRUE(rig.exec.getDevHardID(info));
    EXPECT_EQ(info.devId, "102025803040500006");

    rig.model.with([](auto &st) { st.idByBytes = true; });
    // A second, untouched record makes sure the id really comes from the bytewise answer and not
    // from the first read.
    DevSysInfo bytewise;
    ASSERT_TRUE(rig.exec.getDevHardID(bytewise));
    EXPECT_EQ(bytewise.devId, "102025803040500006");

    // A silent board: false, and the old id stays.
    rig.model.with([](auto &st) { st.silent = true; });
    // A recognisable value, so that a failed read which clears or partly fills the id is noticed.
    info.devId = "old";
    EXPECT_FALSE(rig.exec.getDevHardID(info));
    EXPECT_EQ(info.devId, "old");
    EXPECT_EQ(rig.model.commandCodes().size() > 6, true);
}

// EEPROM writes are cut into blocks of 32 bytes: 70 bytes from address 10 go out as 32, 32 and 6,
// at addresses 10, 42 and 74.
TEST(Executor5, StorageAndPages)
{
    Rig5 rig(5);
    Bytes data(70, 0x33);
    ASSERT_TRUE(rig.exec.setEepromData(10, data.data(), 70));
    // This is a reference to the live record, not a copy, so it also shows the commands sent after
    // the clear below. The block checks therefore come before the read back, which sends commands
    // of its own.
    const auto &sent = rig.transfer.sentCommands;
    ASSERT_EQ(sent.size(), 3u);
    // The length byte holds the number of bytes less one, so 32 is sent as 31 and the last 6 as 5.
    // The packet itself stays 38 bytes long even for the short last block.
    const int sizes[3] = {31, 31, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[size_t(i)].size(), 38u);
        EXPECT_EQ(sent[size_t(i)][2] << 8 | sent[size_t(i)][3], 10 + 32 * i);
        EXPECT_EQ(sent[size_t(i)][4], sizes[i]);
    }
    Bytes back(70);
    ASSERT_TRUE(rig.exec.getEepromData(10, back.data(), 70));
    EXPECT_EQ(back, data);

    rig.transfer.sentCommands.clear();
    uint8_t page[256];
    for (int i = 0; i < 256; ++i)
        page[i] = uint8_t(i);
    // A page write is a 12-byte command followed directly by the 256 data bytes, 268 in all, and
    // is sent without the echo check.
    ASSERT_TRUE(rig.exec.setOfflineWriteOnePage(1, 1, 0x100, page, 256));
    const Bytes &w = sent.back();
    ASSERT_EQ(w.size(), 268u);
    EXPECT_EQ(hex(Bytes(w.begin(), w.begin() + 12)), "01 13 02 00 01 00 00 00 00 00 00 00");
    EXPECT_EQ(w[12 + 255], 255);
    EXPECT_FALSE(rig.transfer.echoChecks.back());
    // An address that is not on a page boundary is refused, so 0x101 fails where 0x100 passed.
    // Erasing is coarser: 0x800 is refused, while the command table accepts 0x3000.
    EXPECT_FALSE(rig.exec.setOfflineWriteOnePage(1, 1, 0x101, page, 256));
    EXPECT_FALSE(rig.exec.setOfflineClearFile(0x800));

    unsigned size = 0;
    // In offline mode the size is worked out from the commands collected: two of 12 bytes make 24.
    rig.exec.setOfflineMode(true);
    rig.exec.sendCountOnce();
    rig.exec.sendCountOnce();
    ASSERT_TRUE(rig.exec.getOfflineCmdSize(size));
    EXPECT_EQ(size, 24u);
    // Setting the flag by hand changes only the size counted for each command. The same two
    // commands now take 16 bytes each, 32 together, so the flag is taken into account when the
    // size is asked for, not when a command is added.
    rig.exec.m_devInfo.sysInfo.wideOfflineCmd = 1;
    rig.exec.getOfflineCmdSize(size);
    EXPECT_EQ(size, 32u);
}

// Covers the command order for the second pair of axes, the refused arguments, and the longer
// sequence of a precise zero.
TEST(Executor5, AxisPairs)
{
    Rig5 rig(5);
    ExtAxisPar par;
    par.setting.axisId = 2;
    ASSERT_TRUE(rig.exec.sendAxisMovePulse(par, 100, false));
    const auto q = rig.queued();
    std::vector<int> codes;
    for (const Bytes &b : q)
        codes.push_back(b[0] << 8 | b[1]);
    // The order is part of the expectation, and the checks of the first two commands below rely on
    // it. The distance 100 appears as 0x64 in the 0x0234 command.
    EXPECT_EQ(codes, (std::vector<int>{0x0236, 0x0234, 0x0232, 0x0235, 0x0233}));
    EXPECT_EQ(q[0][2], 1);
    EXPECT_EQ(hex(q[1]), "02 34 00 00 00 64 00 00 00 00 00 00");

    // One capture serves both refusals; the messages differ, so the second search cannot be
    // satisfied by the first message. Axis ids run from 0 to 3, which makes 4 the first one
    // refused.
    LogCapture log;
    par.setting.axisId = 4;
    EXPECT_FALSE(rig.exec.sendAxisMovePulse(par, 1, false));
    EXPECT_NE(log.text().find("axisId must < 4"), std::string::npos);
    par.setting.axisId = 0;
    // Move kind 1 is a move to zero, which the axis must have enabled; the same call succeeds
    // further down once zeroEnable is set.
    par.moveKind = 1;
    EXPECT_FALSE(rig.exec.sendAxisMovePulse(par, 1, false));
    EXPECT_NE(log.text().find("no zeroEnable, unable to zero"), std::string::npos);

    // The five commands of the first move are still queued and would otherwise be added to the
    // count of 15 expected here.
    rig.clear();
    par.setting.zeroEnable = true;
    par.runData.bPreciseZero = true;
    ASSERT_TRUE(rig.exec.sendAxisMovePulse(par, 1, false));
    EXPECT_EQ(rig.exec.m_cmdList.count(), 4u + 4u + 4u + 3u);
}
