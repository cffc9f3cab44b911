// Protocol-7 encodings, byte for byte, over the recording transport, and the
// behaviour of the board-control, correction, axis and storage operations.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "calib/tvkcal.h"
#include "executortest.h"

namespace {

using Rig7 = Rig<Exec7>;

// One table case: the call runs on an executor of its own, and the one command it produces must
// match the text in bytes. The call is a std::function because many rows capture the test's
// parameter structs by reference, which a plain function pointer could not do.
struct Row {
    const char *name;
    std::function<void(Exec7 &)> call;
    // Compared as text with what hex() returns, so case and spacing count: two upper-case digits
    // per byte, one space between. Byte order is not uniform within the protocol, nor even within
    // a command: sendOfflineBlock(0x0102, 0x03040506, true) puts the second argument first, low
    // byte first (06 05 04 03), then the first one high byte first (01 02).
    const char *bytes; // the queued (or, with immediate, the sent) command
    // Defaults to false, so rows that name no value are looked up in the queue. The set and get
    // calls at the end of the table give true, because they reach the transport at once and leave
    // nothing to find in m_cmdList.
    bool immediate = false;
};

} // namespace

TEST(Executor7, CommandTable)
{
    LaserParam co2;
    co2.laserType = CO2;
    // The preionisation numbers go out as counts at 48 per microsecond: 48000 / 5 = 9600 (25 80)
    // for the period and 3 * 48 = 144 (00 90) for the width. The PWM rows use the same base: 20
    // gives 48000 / 20 = 2400 (09 60), and 48 gives 1000 (03 E8).
    co2.co2Par.preionEnable = true;
    co2.co2Par.preionFreq = 5.0f;
    co2.co2Par.preionPw = 3;
    LaserParam yag;
    yag.laserType = YAG;
    yag.yagPar.fpsEnable = true;
    yag.yagPar.fpsEndOpenPwm = true;
    // Four different digits, so a swapped byte would show. The value appears unscaled as the last
    // two bytes of the first-pulse row (12 34).
    yag.yagPar.fpsTime = 0x1234;
    yag.yagPar.pwmEnable = true;
    yag.yagPar.pwmPulseInverse = true;
    LaserParam qcw;
    qcw.laserType = QCW;
    qcw.qcwPar.pwm2Enable = true;
    PenParam pen;
    pen.openBehind = 0x0102;
    pen.openDelay = 0x0304;
    // outTime is multiplied by 1000: 100 goes out as 100000 (01 86 A0). The gpo row sets delayMode
    // to 0 on a copy, which leaves this shared struct as it is; in that mode delayValue is a
    // distance and is scaled by the default 546 units per mm, 2 * 546 = 1092 (04 44).
    GpoPar gpo;
    gpo.bEnable = true;
    gpo.index = 5;
    gpo.bLevel = true;
    gpo.outTime = 100;
    gpo.delayMode = 1;
    gpo.delayValue = 2;
    // The interval is in time mode and the delay in distance mode, so one row covers both
    // scalings: 1.5 * 1000 = 1500 (05 DC) and 1.0 * 546 = 546 (02 22). The second number depends
    // on m_unitsPerMm still having its default, which holds because no lens command was sent on
    // that rig.
    FlyParam fly;
    fly.triggerIntervalMode = 2;
    fly.triggerIntervalTime = 1.5f;
    fly.triggerDelayMode = 1;
    fly.triggerDelayDistance = 1.0f;
    fly.continuousSignal = true;
    AxisSetting ax;
    ax.axisId = 1;
    ax.pitchPulse = 1000;
    ax.screwPitch = 10.0f;
    ax.signalValidType = 1;
    AxisLinkageParam link;
    // Just above a step of the unit on the wire. 208.34 goes out as 10, while 2083 in the to-zero
    // row goes out as 99 (63) and not 100. Both fit a step of about 20.833 with the fraction
    // dropped, so a change to rounding would break the second row.
    link.time = 208.34f;
    link.flag2 = true;
    // Each flag array becomes a bit mask in which the index is the bit number: flags1[1] gives 02
    // and flags2[0] gives 01. The queued and the immediate enable rows share this struct and must
    // carry the same two masks.
    AxisEnableParam en;
    en.flags1[1] = true;
    en.flags2[0] = true;
    // Only the first and last axes are filled, to pin the order of the fields. Values are signed
    // 32-bit, high byte first, so -1 becomes FF FF FF FF in the fourth place, and the flag of
    // mp[3] sets bit 3 of the mask after them (08).
    AxisMoveParam mp[4];
    mp[0].value = 1;
    mp[3].value = -1;
    mp[3].flag = true;
    // Mode and flag are collected into two separate masks after the four values: the flag of zp[2]
    // gives 04 and the mode of zp[1] gives 02. Different axes are used so that exchanging the
    // masks would be noticed.
    AxisMoveZeroParam zp[4];
    zp[1].mode = 1;
    zp[2].flag = true;
    // Nine dots need a second mask byte. Dots are packed with the first one in the lowest bit, so
    // eight fill FF and the ninth gives 01.
    const unsigned char dots[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};

    // In the queued rows byte 2 is the length of the whole command, header included; a changed
    // payload must change it too. Some rows pin edge cases. A jump or mark that covers a distance
    // with time 0 is sent with time 1, but a zero move keeps 0. sendDelayTime doubles its argument
    // in 32 bits, so 0x80000001 wraps to 2. Block index 33 is taken modulo 32 and sets bit 1. The
    // [&] lambdas refer to the structs above, which must outlive the loop.
    const Row rows[] = {
        {"red on", [](Exec7 &e) { e.sendRedSignal(true); }, "02 12 06 00 01 00"},
        {"light-on delay", [&](Exec7 &e) { e.sendLightOnDelay(pen); }, "02 08 08 00 01 02 03 04"},
        {"MO signal", [](Exec7 &e) { e.sendMOSignal(true, 0x0506); }, "02 10 08 00 01 00 05 06"},
        {"AP signal", [](Exec7 &e) { e.sendAPSignal(true); }, "02 11 06 00 01 00"},
        {"PRR clamps", [](Exec7 &e) { e.sendPRRSignal(Fiber, 0.5f, 1.0); },
         "02 13 0C 00 FF FF 01 77 00 00 00 00"},
        {"fiber power", [](Exec7 &e) { e.sendFiberPower(Mopa, 30, 2, 50, 7); },
         "02 14 0A 00 7F FF 01 00 00 07"},
        {"MOPA pulse", [](Exec7 &e) { e.sendMOPALaser(Mopa, 0x0102); }, "02 16 08 00 A5 01 01 02"},
        {"DA 100", [](Exec7 &e) { e.sendDASignal(100, false, true); },
         "02 1A 14 00 00 00 0F FF 00 00 05 00 00 00 00 00 00 00 00 00"},
        {"DA2 0", [](Exec7 &e) { e.sendDA2Signal(0, true, false); },
         "02 19 14 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00"},
        {"effect time", [](Exec7 &e) { e.sendLaserEffectTime(0x0A0B); }, "02 20 06 00 0A 0B"},
        {"preion CO2", [&](Exec7 &e) { e.sendPreionFPS(co2); },
         "02 1B 0C 00 01 00 25 80 00 90 00 00"},
        {"first pulse YAG", [&](Exec7 &e) { e.sendPreionFPS(yag); },
         "02 1B 0C 00 06 00 00 00 00 00 12 34"},
        {"PWM inverse YAG", [&](Exec7 &e) { e.sendPWMSignal(yag, 20, 60, false, true); },
         "02 18 1E 00 09 00 00 00 09 60 00 00 00 00 00 00 00 30 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"PWM2 QCW", [&](Exec7 &e) { e.sendPWM2Signal(qcw, 48, 1, true, false); },
         "02 17 1E 00 01 00 00 00 03 E8 00 00 00 00 00 00 00 30 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"DA1 SISD", [](Exec7 &e) { e.sendDA1SISD({1, 2, 3, true}); },
         "02 50 0C 00 00 01 00 02 00 03 01 00"},
        {"power SISD", [](Exec7 &e) { e.sendPowerSISD({1, 2, 3, false}); },
         "02 54 0C 00 00 01 00 02 00 03 00 00"},
        {"PWM2 SISD", [](Exec7 &e) { e.sendPWM2SISD({1, 2, 0x01020304, true}); },
         "02 53 12 00 00 00 00 01 00 00 00 02 01 02 03 04 01 00"},
        {"fly start", [](Exec7 &e) { e.sendStartFlyMark(true); }, "02 03 06 00 01 00"},
        {"boundary", [](Exec7 &e) { e.sendBoundaryLength(0x123456); }, "02 06 08 00 12 34 56 00"},
        {"trigger", [&](Exec7 &e) { e.sendTriggerParam(fly); },
         "02 23 10 00 17 00 05 DC 00 00 02 22 00 00 00 00"},
        {"delay time", [](Exec7 &e) { e.sendDelayTime(0x80000001); }, "0A 00 08 00 00 00 00 02"},
        {"delay distance clear", [](Exec7 &e) { e.sendDelayDistanceClear(); }, "02 2A 06 00 00 00"},
        {"delay distance", [](Exec7 &e) { e.sendDelayDistanceWait(1.0f, -1.0f); },
         "02 2B 0C 00 00 00 02 22 FF FF FD DE"},
        {"delay time clear", [](Exec7 &e) { e.sendDelayTimeClear(); }, "02 2C 06 00 00 00"},
        {"delay time wait", [](Exec7 &e) { e.sendDelayTimeWait(2); }, "02 2D 08 00 00 00 07 D0"},
        {"bitmap mode", [](Exec7 &e) { e.sendBitmapMode(true); }, "02 2E 06 00 01 00"},
        {"bitmap dots", [&](Exec7 &e) { e.sendBitmapLight(dots, 9); },
         "02 2F 0E 00 FF 01 00 00 00 00 00 00 00 00"},
        {"jump abs", [](Exec7 &e) { e.sendMoveToAbs({0x123456, -2}, 0, 0x0708); },
         "02 41 12 00 00 01 07 08 12 34 56 FF FF FE 00 00 00 00"},
        {"jump rel zero", [](Exec7 &e) { e.sendMoveToRel({0, 0}, 0, 1); },
         "02 42 12 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00"},
        {"mark abs", [](Exec7 &e) { e.sendLineToAbs({1, 2}, 5, 6); },
         "02 45 12 00 00 05 00 06 00 00 01 00 00 02 00 00 00 00"},
        {"mark rel", [](Exec7 &e) { e.sendLineToRel({-1, 0}, 0, 0); },
         "02 46 12 00 00 01 00 00 FF FF FF 00 00 00 00 00 00 00"},
        {"count once", [](Exec7 &e) { e.sendCountOnce(); }, "02 05 04 00"},
        {"outputs all", [](Exec7 &e) { e.sendOutPortStateAll(0x01020304, 1); },
         "02 28 0C 00 04 03 02 01 01 00 00 00"},
        {"output pulse", [](Exec7 &e) { e.sendOutPortState(5, true, 100); },
         "02 29 10 00 07 00 05 00 00 00 00 00 00 01 86 A0"},
        {"gpo distance", [&](Exec7 &e) { GpoPar g = gpo; g.delayMode = 0; e.sendGpoPar(g); },
         "02 29 10 00 05 00 05 00 00 00 04 44 00 01 86 A0"},
        {"hardware block", [](Exec7 &e) { e.sendHardwareBlock(33, true); },
         "02 02 0C 00 02 00 00 00 02 00 00 00"},
        {"mark inport", [](Exec7 &e) { e.sendMarkInport(1, 2, 0x0304, true); },
         "02 90 10 00 01 00 00 00 02 00 00 00 03 04 01 00"},
        {"axis set-up", [&](Exec7 &e) { e.sendMotionAxisSetPar(ax); },
         "03 00 14 00 08 01 00 00 00 00 00 27 10 00 7D 00 00 63 9C 00"},
        {"axis join move", [&](Exec7 &e) { e.sendMotionAxisJoinMove(ax, 1000, 1, 2, 3, 4, true); },
         "03 01 14 00 88 00 03 E8 00 00 01 00 00 02 00 00 04 00 00 03"},
        {"axis alone move", [&](Exec7 &e) { e.sendMotionAxisAloneMove(ax, 5, 0, 0, 0, 0, false); },
         "03 02 14 00 08 00 00 05 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"axis rcv flag", [](Exec7 &e) { e.sendMotionAxisRcvFlag(true); }, "03 10 06 00 01 00"},
        {"axis energy", [](Exec7 &e) { e.sendMotionAxisJoinEnergy(1, 2, 3, 4, 5); },
         "03 13 12 00 00 00 01 00 00 02 00 00 03 04 00 00 05 00"},
        {"axis run flag", [](Exec7 &e) { e.sendMotionAxisRunFlag(true, false, 0x21); },
         "03 40 06 00 05 00"},
        {"linkage XYZR", [&](Exec7 &e) { e.sendAxisLinkageXYZR(mp[0], mp[1], mp[2], mp[3]); },
         "04 01 16 00 00 00 00 01 00 00 00 00 00 00 00 00 FF FF FF FF 08 00"},
        {"linkage param", [&](Exec7 &e) { e.sendAxisLinkageParam(link); },
         "04 03 0E 00 00 00 00 0A 02 00 00 64 00 64"},
        {"enable axis", [&](Exec7 &e) { e.sendEnableAxis(en); }, "04 04 08 00 02 00 01 00"},
        {"to zero ABCD", [&](Exec7 &e) { e.sendAxisLinkageABCDToZero(zp[0], zp[1], zp[2], zp[3]); },
         "04 0B 16 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04 02"},
        {"to zero time", [](Exec7 &e) { e.sendAxisLinkageToZeroTime(2083); },
         "04 0C 08 00 00 00 00 63"},
        {"03B1", [](Exec7 &e) { e.sendAxis_03B1(1, 0x0A0B0C0D, true, false, true, {5, 6}, 7); },
         "03 B1 12 00 00 00 07 00 00 00 00 06 85 11 0A 0B 0C 0D"},
        {"offline block", [](Exec7 &e) { e.sendOfflineBlock(0x0102, 0x03040506, true); },
         "02 91 0C 00 06 05 04 03 01 02 01 00"},
        {"offline stop io", [](Exec7 &e) { e.sendOfflineStopIo(1, 2); },
         "02 93 0C 00 01 00 00 00 02 00 00 00"},
        {"offline warn io", [](Exec7 &e) { e.sendOfflineWarnIo(1, 2, 3, 4); },
         "02 94 14 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"},
        {"set red", [](Exec7 &e) { e.setRedSignal(true); }, "AA 2E 01 00 00 00 00 00 00 00 00 00", true},
        {"reset", [](Exec7 &e) { e.setReset(); }, "AA 10 00 01 00 00 00 00 00 00 00 00", true},
        {"ready", [](Exec7 &e) { e.setReady(); }, "AA 10 00 02 00 00 00 00 00 00 00 00", true},
        {"run", [](Exec7 &e) { e.setRun(); }, "AA 10 00 03 00 00 00 00 00 00 00 00", true},
        {"pause", [](Exec7 &e) { e.setPauseMark(); }, "AA 2C 05 00 00 00 00 00 00 00 00 00", true},
        {"resume", [](Exec7 &e) { e.setResumeMark(); }, "AA 2C 00 00 00 00 00 00 00 00 00 00", true},
        {"offline job", [](Exec7 &e) { e.setDevOffline(); }, "AA A6 01 00 00 00 00 00 00 00 00 00", true},
        {"soft trigger", [](Exec7 &e) { e.setSoftTiggerMark(); }, "AA 30 00 00 00 00 00 00 00 00 00 00", true},
        {"clear cache", [](Exec7 &e) { e.setClearCache(); }, "AA 18 00 00 00 00 00 00 00 00 00 00", true},
        {"boot mode", [](Exec7 &e) { e.setBootMode(); }, "FF F2 00 00 00 00 00 00 00 00 00 00", true},
        {"app mode", [](Exec7 &e) { e.setAppMode(); }, "FF F3 00 00 00 00 00 00 00 00 00 00", true},
        {"outputs now", [](Exec7 &e) { e.setOutPortStateAll(3, 1); }, "AA 22 00 00 03 00 00 00 01 00 00 00", true},
        {"output now", [](Exec7 &e) { e.setOutPortState(5, true, 0); }, "AA 22 00 00 20 00 00 00 20 00 00 00", true},
        {"output pulse now", [](Exec7 &e) { e.setOutPortState(5, true, 100); },
         "AA 23 00 00 07 00 05 00 00 00 00 00 00 01 86 A0", true},
        {"gpi filter", [](Exec7 &e) { e.setGpiFilter(2, 0x0102); }, "AA 20 00 00 04 00 00 00 00 00 01 02", true},
        {"led", [](Exec7 &e) { e.setLedStatus(9); }, "AA C5 00 00 09 00 00 00 00 00 00 00", true},
        {"watchdog", [](Exec7 &e) { e.setWatchDog(true, 0x0304); }, "AA 24 00 00 01 00 03 04 00 00 00 00", true},
        {"sweep channel", [](Exec7 &e) { e.setSwitchSweepChannel(true); }, "AA B8 00 00 01 00 00 00 00 00 00 00", true},
        {"clear axis pulse", [](Exec7 &e) { AxisClearParam c; c.clear[1] = false; e.setClearAxisPulse(c); },
         "AA 46 00 00 FD 00 00 00 00 00 00 00", true},
        {"linkage stop param", [](Exec7 &e) { AxisStopParam p; p.values[0] = 1; p.values[7] = 0x0203; e.setAxisLinkageStopParam(p); },
         "AA 47 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 02 03", true},
        {"linkage stop", [](Exec7 &e) { e.setAxisLinkageStop(); }, "AA 48 00 00 00 00 00 00 00 00 00 00", true},
        {"axis config", [](Exec7 &e) { AxisConfigParam p; p.flags1[0] = p.flags4[7] = true; e.setAxisConfig(p); },
         "AA 49 00 00 01 00 00 80 00 00 00 00", true},
        {"enable axis now", [&](Exec7 &e) { e.setEnableAxis(en); }, "AA 4A 00 00 02 00 01 00 00 00 00 00", true},
        {"handwheel", [](Exec7 &e) { e.setHandwheelParam(true, 0x01020304); }, "AA 50 00 00 01 01 02 03 04 00 00 00", true},
        {"erase sector", [](Exec7 &e) { e.setOfflineClearFile(0x1000); }, "AA A4 00 00 20 00 10 00 00 00 00 00", true},
        {"offline size", [](Exec7 &e) { unsigned s; e.getOfflineRamSize(s); }, "AA A2 00 00 00 00 00 00 00 00 00 00", true},
    };
    for (const Row &row : rows) {
        // A new rig for each row, because the executor remembers what it sent: a pulse width equal
        // to the last one, for instance, is not queued again. With a shared rig, the result of a
        // row would depend on the rows before it, and the count of one below would not hold.
        Rig7 rig(7);
        ASSERT_EQ(rig.initResult, SdkError::Success);
        row.call(rig.exec);
        if (row.immediate) {
            // ASSERT guards the back() calls that follow, which are undefined on an empty
            // container. It also leaves the whole test, so later rows do not run after such a
            // failure, while a plain byte mismatch is reported and the loop goes on.
            ASSERT_FALSE(rig.transfer.sentCommands.empty()) << row.name;
            EXPECT_EQ(hex(rig.transfer.sentCommands.back()), row.bytes) << row.name;
            // Each immediate command in the table must ask the transport to check the echo of the
            // reply. Writing an offline page is the contrast; OfflineTable expects false there.
            EXPECT_TRUE(rig.transfer.echoChecks.back()) << row.name;
        } else {
            // Exactly one command, not at least one: a call that also queued a helper command
            // would fail here even if its last command were right.
            ASSERT_EQ(rig.exec.m_cmdList.count(), 1u) << row.name;
            EXPECT_EQ(hex(rig.last()), row.bytes) << row.name;
        }
    }
}

TEST(Executor7, LensParametersAndUnits)
{
    Rig7 rig(7);
    EXPECT_DOUBLE_EQ(Exec7().m_unitsPerMm, 546.0);
    LmcParam lmc;
    lmc.galvoParam.galvoSize = 110;
    lmc.galvoParam.setResolution(65535);
    // Besides queueing the command, sendLenPara stores the new scale, 65535 / 110 or about 595.8
    // units per mm. Later commands that turn millimetres into units depend on it, so the lens
    // command has to come before them.
    rig.exec.sendLenPara(lmc, false, 0);
    EXPECT_EQ(hex(rig.last()), "02 21 0C 00 FF FF FF FF 00 00 00 00");
    EXPECT_DOUBLE_EQ(rig.exec.m_unitsPerMm, 65535.0 / 110);
    // A galvo size of 0 cannot give a scale, since it is the divisor. The command is still sent,
    // with the flip in byte 8, but the units per mm stay at the value of the call before.
    lmc.galvoParam.galvoSize = 0;
    lmc.galvoParam.bXYFlip = true;
    rig.exec.sendLenPara(lmc, false, 0);
    EXPECT_EQ(rig.last()[8], 1);
    EXPECT_DOUBLE_EQ(rig.exec.m_unitsPerMm, 65535.0 / 110);

    lmc.galvoParam.galvoSize = 100;
    // The first two fields are the work size as a fraction of the galvo size, with full scale at
    // FF FF: 50 / 100 gives 80 00, and 200 / 100 = 2 is held at FF FF instead of wrapping.
    lmc.galvoParam.workSize = {50, 200};
    lmc.galvoParam.bXYFlip = false;
    lmc.galvoParam.bUseCorFile = true;
    // With a correction file in use the flip is taken from the calibration: byte 8 is 1 here
    // although bXYFlip is false.
    lmc.galvoParam.galvoCalPar.calXYFlip = 1;
    rig.exec.sendLenPara(lmc, false, 150);
    EXPECT_EQ(hex(rig.last()), "02 21 0C 00 80 00 FF FF 01 00 00 00");
}

TEST(Executor7, LaserCommandsThatSendNothing)
{
    Rig7 rig(7);
    rig.exec.sendMOPALaser(Mopa, 0); // equals the pulse init left
    // The value 7 is new, so this is the one call of the group that queues something. The repeat
    // on the next line is dropped because the executor compares with the last pulse sent.
    rig.exec.sendMOPALaser(Mopa, 7);
    rig.exec.sendMOPALaser(Mopa, 7);
    rig.exec.sendPRRSignal(CO2, 10, 1);
    rig.exec.sendFiberPower(YAG, 10, 1, 1, 1);
    // One dot too many: the bitmap command has ten mask bytes, so it holds 80 dots. A longer run
    // is dropped as a whole, not cut to fit.
    unsigned char dots[81] = {};
    rig.exec.sendBitmapLight(dots, 81);
    rig.exec.sendDelayTime(0);
    EXPECT_EQ(rig.exec.m_cmdList.count(), 1u);
    // Having nothing to send is not an error. Repeats, laser types without such a command, too
    // many dots and a zero delay leave the failure flag clear, unlike the refused values below.
    EXPECT_FALSE(rig.exec.takeSendFailure());

    // Frequencies that are not positive and finite are refused, and noted.
    LaserParam co2;
    co2.laserType = CO2;
    // Empties the queue of the one MOPA command, so that the count of 0 below speaks only for the
    // refused calls.
    rig.clear();
    rig.exec.sendPRRSignal(Fiber, 0.0f, 1.0);
    rig.exec.sendPWMSignal(co2, 0.0, 1.0, false, false);
    rig.exec.sendPWMSignal(co2, NAN, 1.0, false, false);
    co2.co2Par.preionEnable = true;
    co2.co2Par.preionFreq = -1;
    rig.exec.sendPreionFPS(co2);
    AxisSetting s;
    // The pitch is the divisor when pulses per millimetre are worked out, so 0 is refused in the
    // same way as a bad frequency.
    s.screwPitch = 0;
    rig.exec.sendMotionAxisSetPar(s);
    EXPECT_EQ(rig.exec.m_cmdList.count(), 0u);
    // Taking the flag also clears it, which is why the second call returns false. The flag is
    // shared by all sends since it was last taken, so a caller learns that something was refused,
    // not which command.
    EXPECT_TRUE(rig.exec.takeSendFailure());
    EXPECT_FALSE(rig.exec.takeSendFailure());
}

TEST(Executor7, PwmFirstPulseSuppression)
{
    Rig7 rig(7);
    LaserParam co2;
    co2.laserType = CO2;
    co2.co2Par.fpsEnable = true;
    co2.co2Par.fpsStartPower = 50;
    co2.co2Par.fpsPowerStep = 10;
    rig.exec.sendPWMSignal(co2, 10, 50, true, false);
    const Bytes b = rig.last();
    // Joins four bytes, high byte first, as the timing fields of the PWM command are laid out.
    auto u32 = [&](int at) { return unsigned(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]); };
    EXPECT_EQ(b[4], 0x05);
    // Period 48000 / 10 = 4800 counts. The percentages are taken from that period: both values of
    // 50 give 2400, and the power step of 10 gives 480. A change of frequency therefore moves all
    // four numbers.
    EXPECT_EQ(u32(6), 4800u);
    EXPECT_EQ(u32(10), 2400u);
    EXPECT_EQ(u32(14), 2400u);
    EXPECT_EQ(u32(22), 480u);
}

TEST(Executor7, EncoderInFixedPoint)
{
    Rig7 rig(7);
    FlyParam fly;
    fly.flyEncoderID = 1;
    fly.encodePusleLen[1] = 15.0f;
    fly.encodeRevert[1] = true;
    fly.flowLineType = 1;
    fly.flowFixSpeed = 100;
    rig.exec.sendEncoderParam(fly);
    const Bytes b = rig.last();
    const double u = 546.0;
    // 16.16 fixed point: 15 / 1000 * 546 = 8.19 units per pulse, times 65536 and rounded, gives
    // 536740. Dividing by 1000 first brings the pulse length to millimetres. u is written out as
    // 546 because no lens command has changed the scale of this rig.
    const uint32_t pulse = uint32_t(tvkcal::round(15.0 / 1000 * u * 65536));
    // 100 * 546 * 32768 * 1000 / 120000000 = 14909.44, which is sent as 14909. The product is
    // formed in double because u is one; in 32-bit integers it would overflow.
    const uint32_t speed = uint32_t(tvkcal::round(100 * u * 32768 * 1000 / 120000000));
    EXPECT_EQ(unsigned(b[4] << 24 | b[5] << 16 | b[6] << 8 | b[7]), pulse);
    EXPECT_EQ(b[8], 2);
    EXPECT_EQ(b[10], 0x03);
    EXPECT_EQ(unsigned(b[11] << 24 | b[12] << 16 | b[13] << 8 | b[14]), speed);
}

TEST(Executor7, BoardControlReplies)
{
    Rig7 rig(7);
    unsigned short counter = 0x1234;
    bool alive = false;
    // Each pushed override answers one exchange, so it must be queued before the call it is meant
    // for, and every call needs its own.
    rig.model.with([](auto &s) { s.overrides.push_back(bytes({0xAA, 0x01, 0, 0, 0x35, 0x12, 0, 0, 0, 0, 0, 0})); });
    ASSERT_TRUE(rig.exec.getDevHeartState(counter, alive));
    EXPECT_EQ(hex(Bytes(rig.transfer.sentCommands.back().begin() + 4, rig.transfer.sentCommands.back().begin() + 6)), "34 12");
    EXPECT_TRUE(alive);
    EXPECT_EQ(counter, 0x1235);
    rig.model.with([](auto &s) { s.overrides.push_back(bytes({0xAA, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})); });
    // The call succeeds because a valid reply came; whether the board is alive is reported apart
    // from that. The counter takes over the value in the reply, 0 here, and is what the next call
    // would send.
    ASSERT_TRUE(rig.exec.getDevHeartState(counter, alive));
    EXPECT_FALSE(alive);
    EXPECT_EQ(counter, 0);

    rig.model.with([](auto &s) { s.overrides.push_back(bytes({0xFF, 0xF1, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0})); });
    EXPECT_EQ(rig.exec.getBoardMode(), BOARD_MODE_APP);
    rig.model.with([](auto &s) { s.overrides.push_back(bytes({0xFF, 0xF1, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0})); });
    EXPECT_EQ(rig.exec.getBoardMode(), BOARD_MODE_BOOT);
    // An empty optional stands for no reply at all. getBoardMode then returns NONE, which keeps a
    // missing board apart from one in boot mode, whose mode byte is 0.
    rig.model.with([](auto &s) { s.overrides.push_back(std::nullopt); });
    EXPECT_EQ(rig.exec.getBoardMode(), BOARD_MODE_NONE);

    // A non-zero status byte fails the status rule.
    rig.model.with([](auto &s) { s.overrides.push_back(bytes({0xAA, 0x2E, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0})); });
    EXPECT_FALSE(rig.exec.setRedSignal(true));

    // Identity 0x1700: outputs least significant half first, outPort read LE.
    rig.exec.m_devInfo.sysInfo.idHigh = 0x17;
    rig.exec.m_devInfo.sysInfo.idLow = 0x00;
    rig.exec.setOutPortStateAll(3, 1);
    // Each 16-bit half is sent high byte first, so 3 becomes 00 03 00 00. Without this identity
    // the same call gives 03 00 00 00, as the table shows; the identity must be set before the
    // call for the layout to change.
    EXPECT_EQ(hex(Bytes(rig.transfer.sentCommands.back().begin() + 4, rig.transfer.sentCommands.back().begin() + 12)),
              "00 03 00 00 00 01 00 00");
    // A full state reply has 32 bytes. Mixed byte orders are checked in one go: the outputs at
    // byte 20 are read low byte first under this identity, while 01 02 at bytes 14 and 28 must
    // both read as 0x102, high byte first.
    Bytes st(32, 0);
    st[0] = 0xAA;
    st[1] = 0x05;
    st[5] = 0x03;
    st[20] = 0x01;
    st[13] = 0x00;
    st[14] = 0x01;
    st[15] = 0x02;
    st[28] = 0x01;
    st[29] = 0x02;
    rig.model.with([&](auto &s) { s.overrides.push_back(st); });
    DevBaseState state;
    ASSERT_TRUE(rig.exec.getDevState(state, true));
    EXPECT_EQ(state.offline, 1);
    EXPECT_EQ(state.flashBusy, 1);
    EXPECT_EQ(state.outPort, 1u);
    EXPECT_EQ(state.freeCacheKB, 0x102);
    EXPECT_EQ(state.markCount, 0x102u);
    // With false the answer comes from the state stored by the getDevState call above, where the
    // offline flag was set.
    EXPECT_TRUE(rig.exec.getDevOfflineState(false));

    // A short reply is no answer: the last state stays, bConnected drops.
    rig.model.with([](auto &s) { s.overrides.push_back(bytes({0xAA, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})); });
    EXPECT_FALSE(rig.exec.getDevState(state, true));
    EXPECT_EQ(state.bConnected, 0);
    EXPECT_EQ(state.freeCacheKB, 0x102);
    // The starting values 7 and 9 differ from the expected results, so the checks prove that the
    // outputs are written on failure. Without a reply the inputs read as 0xFFFF, the outputs and
    // the mark count as 0; a caller has to look at the return value to tell these from real
    // readings.
    unsigned bits = 7;
    rig.model.with([](auto &s) { s.silent = true; });
    EXPECT_FALSE(rig.exec.getInPortState(bits, true));
    EXPECT_EQ(bits, 0xFFFFu);
    EXPECT_FALSE(rig.exec.getOutPortState(bits, true));
    EXPECT_EQ(bits, 0u);
    unsigned long count = 9;
    EXPECT_FALSE(rig.exec.getMarkCount(true, count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(rig.exec.setGpiFilter(32, 1));
}

TEST(Executor7, AxisStatesFromExtendedState)
{
    Rig7 rig(7);
    Bytes ext(44, 0);
    ext[0] = 0xAA;
    ext[1] = 0x07;
    // Positions are sent with an offset of 0x40000000, so that value means 0. The raw excess of
    // 0x10 comes back as -16 because the sign is turned round for an axis without bRevRot.
    ext[12] = 0x40; // axis 0 at 0x40000010
    ext[15] = 0x10;
    ext[40] = 0x21; // axis 0 busy bit 0, axis 1 bit 1
    rig.model.with([&](auto &s) { s.overrides.push_back(ext); });
    std::vector<AxisSetting> settings(3);
    settings[1].axisId = 1;
    settings[2].axisId = 2;
    std::vector<AxisState> states;
    ASSERT_TRUE(rig.exec.getAxisStates(settings, states, true));
    ASSERT_EQ(states.size(), 2u); // axis 2 is beyond axisCount 2
    // The status bits are inverted: a set bit clears its flag. Each axis has four bits in byte 40,
    // so 0x21 sets bit 0 of axis 0 (flag1 becomes 0) and bit 1 of axis 1 (flag2 becomes 0, while
    // flag1 stays 1).
    EXPECT_EQ(states[0].flag1, 0);
    EXPECT_EQ(states[0].position, -16);
    EXPECT_EQ(states[1].flag2, 0);
    EXPECT_EQ(states[1].flag1, 1);

    Bytes ex(20, 0);
    ex[0] = 0xAA;
    ex[1] = 0x08;
    // 0x91 sets bits 0, 4 and 7. The two lower ones are inverted and make flag1 and valid 0, while
    // bit 7 is passed on as it is.
    ex[9] = 0x91; // axis 1: flag 1 clear, not valid, bit 7
    ex[10] = 0x40;
    ex[13] = 0x05;
    rig.model.with([&](auto &s) { s.overrides.push_back(ex); });
    // With reversed rotation the position keeps its raw sign: 0x40000005 gives 5, where the same
    // bytes would give -5 without it.
    settings[1].bRevRot = true;
    // Only axis 1 is asked for. Its bytes (9 to 13) are chosen by axisId, but its result lands at
    // index 0, since the states follow the order of the settings passed in.
    ASSERT_TRUE(rig.exec.getAxisStatesEx({settings[1]}, states, true));
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].flag1, 0);
    EXPECT_EQ(states[0].valid, 0);
    EXPECT_EQ(states[0].statusBit7, 1);
    EXPECT_EQ(states[0].position, 5);
}

TEST(Executor7, DataTransmit)
{
    Rig7 rig(7);
    Bytes big(1461, 1);
    uint8_t out[1460];
    // 1460 bytes is the most one transfer may carry. One byte more returns -1 before anything is
    // sent; the data is not split.
    EXPECT_EQ(rig.exec.setDataTransmit(big.data(), 1461, false, out, 10), -1);
    EXPECT_TRUE(rig.transfer.sentCommands.empty());
    Bytes in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Bytes reply = {0xAA, 0xC0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    rig.model.with([&](auto &s) { s.overrides.push_back(reply); });
    // The return value is the number of reply bytes after the four-byte header, 14 - 4 = 10, and
    // not the buffer size of 100. The length byte of the request (0E) counts the header too.
    EXPECT_EQ(rig.exec.setDataTransmit(in.data(), 10, true, out, 100), 10);
    EXPECT_EQ(hex(rig.transfer.sentCommands.back()), "AA C0 0E 01 01 02 03 04 05 06 07 08 09 0A");
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[9], 19);
}

TEST(Executor7, GalvoBox)
{
    struct Case {
        bool flip, xInv;
        // Four signed 16-bit matrix entries, high byte first, in which 40 00 is 1 and C0 00 is -1.
        // No flip gives the identity, a flip moves the ones to the other diagonal, and inverting X
        // after a flip negates the second entry, so the sign stays with the first output row.
        const char *matrix;
    } cases[] = {
        {false, false, "40 00 00 00 00 00 40 00"},
        {true, false, "00 00 40 00 40 00 00 00"},
        {true, true, "00 00 C0 00 40 00 00 00"},
    };
    for (const Case &c : cases) {
        Rig7 rig(7);
        GalvoParam g;
        g.bXYFlip = c.flip;
        g.bXInvert = c.xInv;
        rig.exec.sendGalvoBoxParam(g);
        const Bytes b = rig.last();
        ASSERT_EQ(b.size(), 24u);
        EXPECT_EQ(hex(Bytes(b.begin() + 4, b.begin() + 12)), "00 00 00 00 00 00 00 00");
        EXPECT_EQ(hex(Bytes(b.begin() + 12, b.begin() + 20)), c.matrix);
    }
}

TEST(Executor7, EqualScaleTables)
{
    Rig7 rig(7);
    GalvoParam g;
    g.galvoSize = 100;
    g.setResolution(65535);
    // Without bEquiScaleCor nothing is queued, not even empty start and end commands.
    rig.exec.sendGalvoEquiScaleParam(g);
    EXPECT_EQ(rig.exec.m_cmdList.count(), 0u);

    g.equiCorPar.bEquiScaleCor = true;
    // The outer points lie beyond the field of 100, which reaches from -50 to 50. They are
    // replaced by points on the edge, interpolated to the neighbour: for an actual value of -50
    // the set value is -40 - 10 * 20 / 21 = -49.5238.
    g.equiCorPar.setValX = {-60, -40, 0, 40, 60};
    g.equiCorPar.actualValX = {-61, -40, 0, 40, 61};
    g.equiCorPar.setValY = {0, 10};
    g.equiCorPar.actualValY = {0, 10};
    // The flip decides which code each table gets: X now goes out first as 02 A1 and Y as 02 A0.
    // Without it, as in the second half, X is 02 A0 and Y is 02 A1.
    g.bXYFlip = true;
    rig.exec.sendGalvoEquiScaleParam(g);
    const auto q = rig.queued();
    // X: start, (-49.52, -50), (-40, -40), (40, 40), (49.52, 50), end: (0, 0)
    // lies on the starting point. Y: start, (10, 10) after the X table's
    // last point... (0, 0) is apart from it, so both stay; end.
    ASSERT_GE(q.size(), 8u);
    EXPECT_EQ(q.front()[0] << 8 | q.front()[1], 0x02A1);
    EXPECT_EQ(q.front()[4], 1);
    // Millimetres to unsigned field units, with 0 mm at half the resolution. The 0.01 keeps a
    // result that floating point leaves just under a whole number from being cut to the number
    // below.
    auto pos = [&](double v) { return unsigned(std::trunc(v * g.unitsPerMm + g.halfResolution + 0.01)); };
    auto u24 = [](const Bytes &b, int at) { return unsigned(b[at] << 16 | b[at + 1] << 8 | b[at + 2]); };
    EXPECT_EQ(u24(q[1], 9), pos(-50));
    // The set value is at byte 6 and the actual value at byte 9. This one is interpolated and the
    // expected number is itself rounded, so two units of play are allowed; the exact points are
    // compared for equality.
    EXPECT_NEAR(double(u24(q[1], 6)), pos(-49.5238), 2);
    EXPECT_EQ(u24(q[2], 6), pos(-40));
    // The middle point is an entry of its own. The X table is thus a start, five points and an
    // end, which puts the end at index 6 and the Y start at index 7.
    EXPECT_EQ(u24(q[3], 6), pos(0));
    EXPECT_EQ(u24(q[5], 9), pos(50));
    EXPECT_EQ(q[6][4], 2);
    EXPECT_EQ(q[7][0] << 8 | q[7][1], 0x02A0);
    EXPECT_EQ(q.back()[4], 2);

    // The slope of equal actual values goes out as 0.
    Rig7 flat(7);
    g.bXYFlip = false;
    g.equiCorPar.setValX = {1, 2};
    // Two points with the same actual value would make the slope a division by zero. The second
    // point is dropped and the first goes out with slope 0. The cleared Y table still sends its
    // start and end, which brings the count to 5.
    g.equiCorPar.actualValX = {1, 1};
    g.equiCorPar.setValY.clear();
    g.equiCorPar.actualValY.clear();
    flat.exec.sendGalvoEquiScaleParam(g);
    const auto f = flat.queued();
    ASSERT_EQ(f.size(), 5u); // start, (1, 1), end; start, end
    EXPECT_EQ(f[0][0] << 8 | f[0][1], 0x02A0);
    EXPECT_EQ(f[1][12], 0);
    EXPECT_EQ(f[3][0] << 8 | f[3][1], 0x02A1);
}

TEST(Executor7, ExternalAxisMoves)
{
    ExtAxisPar par;
    par.setting.axisId = 0;
    // 1000 pulses for 10 mm make 100 pulses per mm. The speeds below are scaled by it: 2 mm/s goes
    // out as 200 and 10 mm/s as 1000.
    par.setting.pitchPulse = 1000;
    par.setting.screwPitch = 10;
    par.runData.startSpeed = 2;
    par.runData.runSpeed = 10;
    par.runData.accSpeed = 10;
    {
        Rig7 rig(7);
        ASSERT_TRUE(rig.exec.sendAxisMovePulse(par, 0, false));
        const Bytes b = rig.last();
        ASSERT_EQ(b.size(), 28u);
        EXPECT_EQ(hex(Bytes(b.begin() + 6, b.begin() + 10)), "00 00 00 01"); // 0 goes out as 1
        EXPECT_EQ(b[18], 200); // t = 2 / 10
        EXPECT_EQ(b[14] << 8 | b[15], 200);
        EXPECT_EQ(b[16] << 8 | b[17], 1000);
        EXPECT_EQ(b[24] << 8 | b[25], 120); // (2 + 10) * 0.2 * 0.5 * 100
        // Half the acceleration doubles the time to 0.4 s or 400 ms, which does not fit the single
        // byte and is held at 255.
        par.runData.accSpeed = 5;
        rig.clear();
        ASSERT_TRUE(rig.exec.sendAxisMovePulse(par, 10, true));
        EXPECT_EQ(rig.last()[18], 255);
        EXPECT_EQ(rig.last()[4], 0x01);
    }
    {
        Rig7 rig(7);
        // Must exist before the refused calls, since it is their messages that are searched. Both
        // calls return false and leave the queue empty: an axis number of 2 is out of range, and
        // homing needs zeroEnable in the axis setting.
        LogCapture log;
        ExtAxisPar far = par;
        far.setting.axisId = 2;
        EXPECT_FALSE(rig.exec.sendAxisMovePulse(far, 10, false));
        EXPECT_NE(log.text().find("axisId must < 2"), std::string::npos);
        EXPECT_EQ(rig.exec.m_cmdList.count(), 0u);
        ExtAxisPar home = par;
        home.moveKind = 1;
        EXPECT_FALSE(rig.exec.sendAxisMovePulse(home, 10, false));
        EXPECT_NE(log.text().find("0no zeroEnable, unable to zero"), std::string::npos);
    }
    {
        Rig7 rig(7);
        ExtAxisPar home = par;
        home.moveKind = 1;
        home.setting.zeroEnable = true;
        home.setting.zeroPreciseRunSpeed = 4;
        home.runData.bPreciseZero = true;
        ASSERT_TRUE(rig.exec.sendAxisMovePulse(home, 10, false));
        const auto q = rig.queued();
        // Precise homing is a fixed sequence of four commands. The last has the same flag bytes as
        // the first but a lower run speed: 200 in the field where the plain move above put 1000.
        ASSERT_EQ(q.size(), 4u);
        EXPECT_EQ(q[0][4], 0x04);
        EXPECT_EQ(q[1][4], 0x05);
        EXPECT_EQ(q[2][4], 0x05);
        EXPECT_EQ(q[2][5], 0x01);
        EXPECT_EQ(q[3][4], q[0][4]);
        EXPECT_EQ(q[3][5], q[0][5]);
        EXPECT_EQ(q[3][16] << 8 | q[3][17], 200); // 2 mm/s * 100 pulses/mm
    }
    {
        Rig7 rig(7);
        // Each axis has fields of its own in the command: for axis 1 the pulse count is at byte
        // 10, not 6, and the time at byte 23, not 18. The time of 400 is held at FF, yet the ramp
        // length still uses the full 400 ms: (100 + 300) * 0.5 * 0.4 = 80 pulses (50). With 255 ms
        // it would be 51.
        rig.exec.sendMovePulse(AXIS_ID_1, true, true, 0x01020304, true, 100, 300, 400);
        EXPECT_EQ(hex(rig.last()),
                  "03 A0 1C 00 0A 02 00 00 00 00 01 02 03 04 00 00 00 00 00 00 64 01 2C FF 00 00 00 50");
    }
}

TEST(Executor7, Eeprom)
{
    Rig7 rig(7);
    Bytes data(70);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i);
    ASSERT_TRUE(rig.exec.setEepromData(100, data.data(), 70));
    // A reference, not a copy, so it follows the later clear() calls and shows the commands of
    // whichever step ran last.
    const auto &sent = rig.transfer.sentCommands;
    ASSERT_EQ(sent.size(), 3u);
    // The size field holds the length minus one. 70 bytes are split into 32, 32 and 6, written to
    // addresses 100, 132 and 164. Each command is 40 bytes long even when the last piece is
    // shorter.
    const int sizes[3] = {31, 31, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[size_t(i)].size(), 40u);
        EXPECT_EQ(sent[size_t(i)][4] << 8 | sent[size_t(i)][5], 100 + 32 * i);
        EXPECT_EQ(sent[size_t(i)][6], sizes[i]);
    }
    EXPECT_EQ(rig.model.eeprom(100, 70), data);

    LogCapture log;
    // 8000 + 193 = 8193, one byte past the end of 8192. The range is checked as a whole.
    EXPECT_FALSE(rig.exec.setEepromData(8000, data.data(), 193));
    EXPECT_NE(log.text().find("EEPROM write range too big"), std::string::npos);

    // These two values pin the retry limit: the write gets through 101 busy answers and gives up
    // at 102.
    rig.model.with([](auto &s) { s.eepromBusy = 101; });
    EXPECT_TRUE(rig.exec.setEepromData(0, data.data(), 1));
    rig.model.with([](auto &s) { s.eepromBusy = 102; });
    EXPECT_FALSE(rig.exec.setEepromData(0, data.data(), 1));
    EXPECT_NE(log.text().find("EEPROM write fail too many count"), std::string::npos);

    rig.transfer.sentCommands.clear();
    Bytes back(300);
    rig.model.with([](auto &s) { s.eepromZeroReads = 2; });
    ASSERT_TRUE(rig.exec.getEepromData(0, back.data(), 300));
    // Reads use length minus one as well: 300 - 1 = 299, or 01 2B. The two zero reads set above
    // are retried within the same call and do not make it fail.
    EXPECT_EQ(hex(Bytes(sent[0].begin() + 6, sent[0].begin() + 8)), "01 2B");
    rig.model.with([](auto &s) { s.eepromZeroReads = 200; });
    EXPECT_FALSE(rig.exec.getEepromData(0, back.data(), 10));
    EXPECT_NE(log.text().find("EEPROM read fail too many"), std::string::npos);
    // Takes back the remaining zero reads, which would otherwise spoil the user data steps below.
    rig.model.with([](auto &s) { s.eepromZeroReads = 0; });

    // User data: header, then 4096 + 904 bytes in two reads.
    Bytes header(32, 0);
    header[3] = 0x10; // base 16
    header[6] = 0x1F;
    header[7] = 0xFF; // capacity 8191
    rig.model.setEeprom(0, header);
    unsigned base = 0, size = 0;
    ASSERT_TRUE(rig.exec.getUserRamInfo(base, size));
    // User data begins 64 bytes after the base in the header: 16 + 64 = 80. The capacity in the
    // header is the last address, so 8191 gives a size of 8192.
    EXPECT_EQ(base, 80u);
    EXPECT_EQ(rig.exec.m_eepromSize, 8192u);
    Bytes user(5000, 0x5A);
    rig.transfer.sentCommands.clear();
    rig.exec.m_eepromSize = 0x10000;
    ASSERT_TRUE(rig.exec.writeUserData(user.data(), 100));
    unsigned length = 0;
    ASSERT_TRUE(rig.exec.getUserDataSize(length));
    EXPECT_EQ(length, 100u);
    EXPECT_EQ(rig.exec.m_userDataCrc, 0u);
    rig.transfer.sentCommands.clear();
    ASSERT_TRUE(rig.exec.readUserData(user.data(), 5000));
    std::vector<unsigned> preReads;
    // Picks the read requests out of the record and packs each into one number, address in the
    // upper half and length minus one in the lower. The second must start at 80 + 4096 = 4176 and
    // ask for 904 bytes.
    for (const Bytes &c : sent)
        if (c[0] == 0xAA && c[1] == 0xD1)
            preReads.push_back(unsigned(c[4] << 8 | c[5]) << 16 | unsigned(c[6] << 8 | c[7]));
    ASSERT_EQ(preReads.size(), 2u);
    EXPECT_EQ(preReads[0], (80u << 16) | 4095u);
    EXPECT_EQ(preReads[1], ((16u + 4160u) << 16) | 903u);
    EXPECT_NE(log.text().find("EEPROM read data crc OK"), std::string::npos);
}

TEST(Executor7, OfflineTable)
{
    Rig7 rig(7);
    // Sends now go to m_offlineCmdList, so the checks look there and not in m_cmdList.
    rig.exec.setOfflineMode(true);
    rig.exec.sendOfflineParam({{5, 0x1000}});
    // One entry still gives the full table of four commands, with the unused places as zeros. At
    // 20 bytes each they make the size of 80 that sendSramBack relies on later.
    ASSERT_EQ(rig.exec.m_offlineCmdList.count(), 4u);
    KmxCmd *first = rig.exec.m_offlineCmdList.at(0);
    EXPECT_EQ(hex(bytesOf(first)), "02 60 14 00 05 00 00 00 00 00 10 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(hex(bytesOf(rig.exec.m_offlineCmdList.at(3))),
              "02 63 14 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(rig.exec.m_offlineCmdSize, 80u);
    // Addresses are halved on the way in: 0x4000 appears as 00 00 20 00 in the second place and
    // 0x2000 as 00 00 10 00 in the first. Eight addresses are needed, matching two places in each
    // of four commands; the list of three further down changes nothing.
    rig.exec.modifyOfflineAddr(first, {0x2000, 0x4000, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(hex(Bytes(first->data() + 8, first->data() + 12)), "00 00 10 00");
    EXPECT_EQ(hex(Bytes(first->data() + 16, first->data() + 20)), "00 00 20 00");
    rig.exec.modifyOfflineAddr(first, {1, 2, 3});
    EXPECT_EQ(hex(Bytes(first->data() + 8, first->data() + 12)), "00 00 10 00");
    rig.exec.sendSramBack();
    // 28 is 40, half of the 80 bytes queued so far. The size is read before this command adds its
    // own 8 bytes, so it has to be sent after the commands it should cover.
    EXPECT_EQ(hex(bytesOf(rig.exec.m_offlineCmdList.at(4))), "02 92 08 00 00 00 00 28");

    const size_t before = rig.transfer.sentCommands.size();
    // Refused before anything is sent: 0x1800 is not on a 0x1000 sector boundary, 0x800000 is past
    // the last accepted address, and the page write at 0x80 does not start on a 256-byte page.
    EXPECT_FALSE(rig.exec.setOfflineClearFile(0x1800));
    EXPECT_FALSE(rig.exec.setOfflineClearFile(0x800000));
    uint8_t page[256] = {};
    EXPECT_FALSE(rig.exec.setOfflineWriteOnePage(1, 1, 0x80, page, 256));
    EXPECT_EQ(rig.transfer.sentCommands.size(), before);
    ASSERT_TRUE(rig.exec.setOfflineWriteOnePage(3, 2, 0x100, page, 256));
    const Bytes &w = rig.transfer.sentCommands.back();
    // An eight-byte header and then the whole page: 8 + 256 = 264.
    EXPECT_EQ(w.size(), 264u);
    EXPECT_EQ(hex(Bytes(w.begin(), w.begin() + 8)), "AA A0 00 00 00 03 00 02");
    EXPECT_FALSE(rig.transfer.echoChecks.back());
}
