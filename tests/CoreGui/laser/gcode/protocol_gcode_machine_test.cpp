// Machine commands of the GRBL protocol end to end: through the threaded
// serial connection to the fake GRBL on a pseudo-terminal, the jog lines,
// continuous jog and its cancel, homing, work zero, position queries, the
// origin and finish position at the head and the live override bytes reach
// the firmware byte for byte, and a silent firmware fails in time.

#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/protocolsupport.h"
#include "app/core/appstate.h"
#include "fakes/fakegrbl.h"
#include "model/document/laserdevice.h"
#include "support/answerwait.h"
#include "support/gcodestreamready.h"
#include "support/protocolmessages.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

bool waitFor(const std::function<bool()> &pred, int ms = kHangMs)
{
    return pollUntil(pred, ms);
}


template <typename P = Protocol_GRBL>
struct MachineRig
{
    MachineRig() : fake(std::make_unique<FakeGrblPty>())
    {
        fake->injectAsOnlyPort();
        device.homeOnStartup = false;
        device.positionTimerEnable = false;
        device.width = 400.0f;
        device.height = 300.0f;
        device.setSettingBool("AllowSettingsFetch", true);
        device.setSettingBool("EnableGrblJCommand", true);
        connection.enableDtr = true;
        protocol.msgCallback = &messages;
        protocol.setDevice(&device);
    }
    ~MachineRig()
    {
        protocol.stopThread();
        connection.close();
        setSerialPortLister({});
        setQuestionHook({});
    }
    bool start(bool withSettings = true)
    {
        protocol.setConnection(&connection);
        connection.enableDtr = dtr;
        if (!protocol.init())
            return false;
        return waitFor([this, withSettings] {
            return gcodetest::streamIdle(protocol) &&
                   (!withSettings || protocol.streamThread->firmwareSetting(110).has_value());
        });
    }
    bool received(const QByteArray &line)
    {
        return waitFor([&] { return fake->grbl.lines().contains(line); });
    }
    bool receivedBytes(const QByteArray &bytes)
    {
        return waitFor([&] { return fake->grbl.received().contains(bytes); });
    }
    bool idle()
    {
        return waitFor([this] { return protocol.connectedReady.load() && !protocol.isBusy(); });
    }

    std::unique_ptr<FakeGrblPty> fake;
    LaserDevice device;
    Connection_Serial_Async connection;
    gcodetest::Messages messages;
    // Off: the port settles its full second before the link counts as open.
    bool dtr = true;
    gcodetest::Owner<P> protocol;
};

} // namespace

TEST(GCodeMachine, JogLinesHomeAndZeroReachTheFirmware)
{
    MachineRig<> rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.protocol.enableGrblJog);

    // Speed 0 is the firmware's $110 of 6000 mm/min.
    ASSERT_TRUE(rig.protocol.JogXY(10, 20, 0, 0, 1));
    EXPECT_TRUE(rig.received("$J=G53G90G21  X10 Y20 F6000"));
    ASSERT_TRUE(rig.idle());
    ASSERT_TRUE(rig.protocol.JogZ(10, 1, 0, 0));
    EXPECT_TRUE(rig.received("$J=G91G21  Z10 F60"));
    ASSERT_TRUE(rig.idle());
    ASSERT_TRUE(rig.protocol.JogA(90, 1, 0, 2));
    EXPECT_TRUE(rig.received("$J=G53G90G21  Z0 A90 F60"));
    ASSERT_TRUE(rig.idle());
    ASSERT_TRUE(rig.protocol.zeroAxis(1));
    EXPECT_TRUE(rig.received("G10 L20 P1 Y0"));
    ASSERT_TRUE(rig.idle());
    ASSERT_TRUE(rig.protocol.home(0));
    EXPECT_TRUE(rig.received("$H"));
    ASSERT_TRUE(rig.idle());

    // The plain text form, line by line, once the jog command is off.
    rig.protocol.enableGrblJog = false;
    ASSERT_TRUE(rig.protocol.JogXYZ(10, 20, 5, 10, 2, 0, 1));
    EXPECT_TRUE(rig.received("G53G1  Z5 F120"));
    const QList<QByteArray> lines = rig.fake->grbl.lines();
    const qsizetype at = lines.indexOf("G21 G90");
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines.mid(at, 5), QList<QByteArray>({"G21 G90", "G53G1  X10 Y20 F600",
                                                   "G53G1  Z5 F120", "G90", "M2"}));
}

TEST(GCodeMachine, ContinuousJogAndItsCancel)
{
    MachineRig<> rig;
    ASSERT_TRUE(rig.start());
    // Towards +X: clamped to the bed width, at $110.
    ASSERT_TRUE(rig.protocol.jog('X', 1, 0));
    EXPECT_TRUE(rig.received("$J=G21 G53G90 X400 F6000"));
    EXPECT_TRUE(rig.protocol.jogActive);
    ASSERT_TRUE(rig.idle());
    ASSERT_TRUE(rig.protocol.jogCancel());
    EXPECT_TRUE(rig.receivedBytes(QByteArray("\x85\n")));
    EXPECT_FALSE(rig.protocol.jogActive);
    ASSERT_TRUE(rig.idle());
    // Nothing running: nothing sent.
    const int before = rig.fake->grbl.overrideBytes;
    EXPECT_TRUE(rig.protocol.jogCancel());
    QThread::msleep(100);
    EXPECT_EQ(rig.fake->grbl.overrideBytes, before);

    ASSERT_TRUE(rig.protocol.jog('X', -1, 5));
    EXPECT_TRUE(rig.received("$J=G21 G53G90 X0 F300"));
    ASSERT_TRUE(rig.idle());

    // A negative workspace runs from minus the bed size to 0; Z takes no
    // axis sign, so up stays up.
    rig.protocol.axisSign = -1.0f;
    ASSERT_TRUE(rig.protocol.jog('X', 1, 0));
    EXPECT_TRUE(rig.received("$J=G21 G53G90 X-400 F6000"));
    ASSERT_TRUE(rig.idle());
    ASSERT_TRUE(rig.protocol.jog('Y', -1, 0));
    EXPECT_TRUE(rig.received("$J=G21 G53G90 Y0 F6000"));
    ASSERT_TRUE(rig.idle());
    ASSERT_TRUE(rig.protocol.jog('Z', 1, 2));
    EXPECT_TRUE(rig.received("$J=G21 G53G90 Z10000 F120"));
    ASSERT_TRUE(rig.idle());
    {
        appState().uiUnits.setMode(2);
        const bool sent = rig.protocol.jog('Z', -1, 25.4f);
        appState().uiUnits.setMode(0);
        ASSERT_TRUE(sent);
        EXPECT_TRUE(rig.received("$J=G20 G53G90 Z-393.7008 F60"));
        ASSERT_TRUE(rig.idle());
    }

    // A cancel the firmware never answers is reported, and stays to be
    // sent again.
    const UserAnswerWait userWait;
    rig.fake->grbl.silent = true;
    EXPECT_FALSE(rig.protocol.jogCancel());
    EXPECT_TRUE(rig.protocol.jogActive);
}

TEST(GCodeMachine, PositionOriginAndFinishFromTheStatusReport)
{
    MachineRig<> rig;
    ASSERT_TRUE(rig.start());
    rig.fake->grbl.setStatusFields("MPos:12.000,34.000,5.000|FS:0,0");
    float x = 0, y = 0;
    std::optional<float> z, u;
    ASSERT_TRUE(rig.protocol.position(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 12.0f);
    EXPECT_FLOAT_EQ(y, 34.0f);
    ASSERT_TRUE(z.has_value());
    EXPECT_FLOAT_EQ(*z, 5.0f);
    EXPECT_TRUE(rig.fake->grbl.received().contains("?\n"));

    ASSERT_TRUE(rig.protocol.setUserOriginHere(1));
    EXPECT_FLOAT_EQ(rig.protocol.userOriginX, 12.0f);
    float stored = 0;
    ASSERT_TRUE(rig.device.getSettingFloat("UserOriginY", stored));
    EXPECT_FLOAT_EQ(stored, 34.0f);

    // Inside the bed: no question.
    int asked = 0;
    bool answer = false;
    QString askedText;
    setQuestionHook([&](const QString &title, const QString &text) {
        ++asked;
        EXPECT_EQ(title, "Coordinate out of bounds");
        askedText = text;
        return answer;
    });
    ASSERT_TRUE(rig.protocol.setUserFinishHere());
    EXPECT_EQ(asked, 0);
    EXPECT_FLOAT_EQ(rig.protocol.userFinishX, 12.0f);
    bool enabled = false;
    ASSERT_TRUE(rig.device.getSettingBool("EnableUserFinish", enabled));
    EXPECT_TRUE(enabled);

    // Outside: declining keeps the old finish position.
    rig.fake->grbl.setStatusFields("MPos:-1.000,50.000,0.000|FS:0,0");
    EXPECT_FALSE(rig.protocol.setUserFinishHere());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedText,
              "The current position (-1 x, 50 y) is outside the workspace.  Are you sure?");
    EXPECT_FLOAT_EQ(rig.protocol.userFinishX, 12.0f);
    ASSERT_TRUE(rig.device.getSettingFloat("UserFinishX", stored));
    EXPECT_FLOAT_EQ(stored, 12.0f);
    answer = true;
    ASSERT_TRUE(rig.protocol.setUserFinishHere());
    EXPECT_FLOAT_EQ(rig.protocol.userFinishX, -1.0f);
    EXPECT_FLOAT_EQ(rig.protocol.userFinishY, 50.0f);

    // With no box installed the answer is no.
    setQuestionHook({});
    rig.fake->grbl.setStatusFields("MPos:500.000,0.000,0.000|FS:0,0");
    EXPECT_FALSE(rig.protocol.setUserFinishHere());
    EXPECT_FLOAT_EQ(rig.protocol.userFinishX, -1.0f);

    // A silent firmware: the query fails within the command time-out.
    const UserAnswerWait userWait;
    rig.fake->grbl.silent = true;
    QElapsedTimer t;
    t.start();
    x = -7;
    EXPECT_FALSE(rig.protocol.position(x, y, z, u));
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_FLOAT_EQ(x, -7.0f);
}

// A controller that reports only its work position, and no offset, leaves
// the machine position unknown: the head is not at machine zero, so origin
// and finish "at the head" are refused until a report carries it, and it is
// unknown again once the link is gone.
TEST(GCodeMachine, AnUnknownHeadPositionIsRefusedUntilReported)
{
    MachineRig<> rig;
    rig.fake->grbl.setStatusFields("WPos:3.000,4.000,0.000|FS:0,0");
    ASSERT_TRUE(rig.start());
    const ToolState &state = appState().toolModel.state();
    EXPECT_FALSE(state.position(Machine).isValid(ToolPosition::X));

    EXPECT_FALSE(rig.protocol.setUserOriginHere(Machine));
    EXPECT_FLOAT_EQ(rig.protocol.userOriginX, 0.0f);
    float stored = 0;
    EXPECT_FALSE(rig.device.getSettingFloat("UserOriginX", stored));
    EXPECT_FALSE(rig.protocol.setUserFinishHere());
    EXPECT_FALSE(rig.device.getSettingFloat("UserFinishX", stored));
    float x = -1, y = -1;
    EXPECT_FALSE(rig.protocol.positionXY(x, y));
    // The work position was reported, so an origin in work coordinates is known.
    ASSERT_TRUE(rig.protocol.setUserOriginHere(Work));
    EXPECT_FLOAT_EQ(rig.protocol.userOriginX, 3.0f);

    rig.fake->grbl.setStatusFields("MPos:12.000,34.000,0.000|FS:0,0");
    ASSERT_TRUE(rig.protocol.setUserOriginHere(Machine));
    EXPECT_FLOAT_EQ(rig.protocol.userOriginX, 12.0f);
    EXPECT_FLOAT_EQ(rig.protocol.userOriginY, 34.0f);
    ASSERT_TRUE(rig.device.getSettingFloat("UserOriginY", stored));
    EXPECT_FLOAT_EQ(stored, 34.0f);
    ASSERT_TRUE(rig.protocol.setUserFinishHere());
    EXPECT_FLOAT_EQ(rig.protocol.userFinishX, 12.0f);

    rig.fake->closeTerminal();
    ASSERT_TRUE(waitFor([&] { return !rig.protocol.isConnected(); }));
    EXPECT_FALSE(state.position(Machine).isValid(ToolPosition::X));
    EXPECT_FALSE(state.position(Work).isValid(ToolPosition::Y));
}

// A board that resets when the port opens greets while the port settles:
// the greeting is kept (the noise before it is not) and identifies the
// firmware, whose old version is warned about.
TEST(GCodeMachine, AGreetingDuringThePortSettleIsParsed)
{
    MachineRig<> rig;
    rig.dtr = false;
    rig.fake->greetOnOpenMs = 100;
    rig.fake->grbl.setGreeting(QByteArray("\xfe\x00\r\n", 4) + "Grbl 1.1e ['$' for help]\r\n");
    ASSERT_TRUE(rig.start());
    {
        QMutexLocker lock(&rig.protocol.nameLock);
        EXPECT_EQ(rig.protocol.controllerName, QStringLiteral("Grbl 1.1e"));
    }
    EXPECT_EQ(rig.messages.count(QStringLiteral("Grbl 1.1e ['$' for help]")), 1);
    EXPECT_EQ(rig.messages.count(QStringLiteral("Your Grbl may not support Variable Power mode (M4)")), 1);
    EXPECT_EQ(rig.messages.levelOf(QStringLiteral("switch to the GRBL-M3 device")), 2);
}

// With homing off ("$22=0") GRBL refuses "$H" with error 5 at every
// connect: the connect ends well without it, the reason is told once for
// the device, and no "$H" follows on that connection.
TEST(GCodeMachine, HomingRefusedAtConnectIsToldOnceAndNotAskedAgain)
{
    const QString reason = QStringLiteral("Homing cycle is not enabled in your Grbl settings.");
    MachineRig<> rig;
    rig.device.homeOnStartup = true;
    rig.fake->grbl.settings[22] = "0";
    rig.fake->grbl.refuse("$H", 5);
    rig.protocol.setDevice(&rig.device);
    ASSERT_TRUE(rig.start());
    EXPECT_TRUE(rig.protocol.isConnected());
    EXPECT_EQ(rig.fake->grbl.lines().count("$H"), 1);
    EXPECT_EQ(rig.messages.count(reason), 1);
    EXPECT_EQ(rig.messages.count(QStringLiteral("error:5")), 0);
    // A press sends nothing and says why, on the status line.
    const QString off = Protocol_GCode_Base::homingOffText();
    EXPECT_FALSE(rig.protocol.home(0));
    EXPECT_EQ(rig.messages.count(off), 1);
    EXPECT_EQ(rig.messages.levelOf(off), -1);
    QThread::msleep(100);
    EXPECT_EQ(rig.fake->grbl.lines().count("$H"), 1);
    // Still usable: a move goes out and is answered.
    ASSERT_TRUE(rig.protocol.JogXY(1, 2, 0, 0, 0));
    EXPECT_TRUE(rig.received("$J=G91G21  X1 Y2 F6000"));

    // A new connection asks once more; the reason is not told again.
    auto fresh = std::make_unique<FakeGrblPty>();
    fresh->grbl.settings[22] = "0";
    fresh->grbl.refuse("$H", 5);
    fresh->injectAsOnlyPort();
    rig.fake->closeTerminal();
    ASSERT_TRUE(waitFor([&] { return fresh->grbl.lines().contains("$H") && gcodetest::streamIdle(rig.protocol); }));
    EXPECT_EQ(rig.messages.count(reason), 1);
    rig.protocol.stopThread();
    rig.connection.close();
}

// A job that runs on GRBL (blocks that take their time), stopped while the
// head moves: GRBL answers the reset with "ALARM:3".
template <typename Rig>
bool stopInMotion(Rig &rig)
{
    rig.fake->grbl.blockTimeMs = 50;
    QByteArray job;
    for (int i = 0; i < 200; ++i)
        job += "G1X" + QByteArray::number(i % 50) + "F600\n";
    const int sent = rig.fake->grbl.lineCount;
    const int alarms = rig.messages.count(QStringLiteral("ALARM:3"));
    return rig.protocol.sendJobData(job, false, false) == 0 &&
           waitFor([&] { return rig.fake->grbl.lineCount >= sent + 20; }) && rig.protocol.stop() &&
           waitFor([&] { return rig.messages.count(QStringLiteral("ALARM:3")) > alarms; });
}

const QString kSetOriginAgain = QStringLiteral("The machine cannot home, so it is unlocked, but its position may "
                                               "be lost. Set the origin again before the next job.");

// A stop resets GRBL in motion: "ALARM:3", position lost. On a machine
// that homes the alarm stays for the user's Home; where "$22=0" the
// controller is unlocked with the word to set the origin again. Without the
// settings fetch at connect "$22" is read once the lock comes ("$$", which
// GRBL answers in its alarm state), before the lock is decided. The alarm
// reads as such with the poll off, and ends with the unlock.
TEST(GCodeMachine, AStopOnAHomingMachineLeavesTheAlarmStanding)
{
    struct Case { const char *homing; bool fetch; };
    const Case cases[] = {{"1", true}, {"0", true}, {"1", false}, {"0", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "$22=" << c.homing << (c.fetch ? " read" : " not read"));
        const bool homes = *c.homing == '1';
        MachineRig<> rig;
        rig.device.setSettingBool("AllowSettingsFetch", c.fetch);
        rig.protocol.setDevice(&rig.device);
        rig.fake->grbl.settings[22] = c.homing;
        ASSERT_TRUE(rig.start(c.fetch));
        if (c.fetch)
            ASSERT_TRUE(waitFor([&] { return rig.protocol.firmwareSetting(22).has_value(); }));
        else
            EXPECT_FALSE(rig.fake->grbl.lines().contains("$$"));
        const int before = int(rig.fake->grbl.lines().size());
        ASSERT_TRUE(stopInMotion(rig));
        const auto after = [&] { return rig.fake->grbl.lines().mid(before); };
        if (!c.fetch) {
            ASSERT_TRUE(waitFor([&] { return after().contains("$$"); }));
        }
        ASSERT_TRUE(rig.idle());
        const auto unlocked = [&] { return after().contains("$X"); };
        if (homes) {
            QThread::msleep(300);
            EXPECT_FALSE(unlocked());
            EXPECT_TRUE(rig.protocol.isInAlarm());
            EXPECT_EQ(rig.messages.count(kSetOriginAgain), 0);
        } else {
            EXPECT_TRUE(waitFor(unlocked));
            EXPECT_EQ(after().count("$$"), c.fetch ? 0 : 1);
            EXPECT_LT(after().indexOf("$$"), after().indexOf("$X"));
            EXPECT_TRUE(waitFor([&] { return rig.messages.count(kSetOriginAgain) == 1; }));
            EXPECT_EQ(rig.messages.levelOf(kSetOriginAgain), -1);
            EXPECT_TRUE(waitFor([&] { return !rig.protocol.isInAlarm(); }));
        }
        EXPECT_EQ(rig.messages.count(QStringLiteral("Reset while in motion. Grbl cannot guarantee position. Lost "
                                                     "steps are likely. Re-homing is highly recommended.")),
                  1);
        // The user's Home clears it where the machine homes: the next move is
        // not locked out.
        const int lockedOut = rig.messages.count(QStringLiteral("error:8"));
        if (homes) {
            ASSERT_TRUE(rig.protocol.home(0));
            EXPECT_TRUE(rig.received("$H"));
            ASSERT_TRUE(rig.idle());
            EXPECT_FALSE(rig.protocol.isInAlarm());
        }
        ASSERT_TRUE(rig.idle());
        ASSERT_TRUE(rig.protocol.JogXY(1, 2, 0, 0, 0));
        // The feed comes from "$110", unread without the fetch.
        EXPECT_TRUE(waitFor([&] {
            const QList<QByteArray> lines = after();
            return std::any_of(lines.cbegin(), lines.cend(),
                               [](const QByteArray &l) { return l.startsWith("$J=G91G21  X1 Y2 F"); });
        }));
        ASSERT_TRUE(rig.idle());
        EXPECT_EQ(rig.messages.count(QStringLiteral("error:8")), lockedOut);
    }
}

// A Stop on a machine at rest resets GRBL with no alarm and no lock:
// nothing of it is left for a later lock. The soft limit that follows
// (GRBL kept the position) is unlocked on a machine that homes.
TEST(GCodeMachine, AStopAtRestLeavesNothingForALaterLock)
{
    MachineRig<> rig;
    rig.fake->grbl.settings[22] = "1";
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(waitFor([&] { return rig.protocol.firmwareSetting(22).has_value(); }));
    EXPECT_TRUE(rig.protocol.stop());
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.resets == 1; }));
    ASSERT_TRUE(rig.idle());
    QThread::msleep(100);
    const int before = int(rig.fake->grbl.lines().size());
    rig.fake->grbl.hitLimit(2);
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.resets == 2; }));
    EXPECT_TRUE(waitFor([&] { return rig.fake->grbl.lines().mid(before).contains("$X"); }));
    EXPECT_TRUE(waitFor([&] { return !rig.protocol.isInAlarm(); }));
}

// The controller's own answer ends its alarm at once, with the poll off
// and no status report after it: GRBL's "[MSG:Caution: Unlocked]" and "ok"
// to the Console's "$X", or the "ok" of "$H". A "$H" GRBL refuses ends
// nothing.
TEST(GCodeMachine, TheControllersAnswerEndsTheAlarmWhateverThePoll)
{
    const struct
    {
        const char *command;
        const char *homing; // "$22"
        bool ends;
    } cases[] = {{"$X\n", "0", true}, {"$H\n", "1", true}, {"$H\n", "0", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << "$22=" << c.homing);
        MachineRig<> rig;
        rig.fake->grbl.settings[22] = c.homing;
        ASSERT_TRUE(rig.start());
        // A probe that failed: GRBL locks with no reset and no lock message.
        rig.fake->grbl.raiseAlarm(5);
        ASSERT_TRUE(waitFor([&] { return rig.messages.count(QStringLiteral("ALARM:5")) == 1; }));
        // A report read it, as the poll or a position query would.
        ASSERT_TRUE(rig.protocol.sendCommandWithTimeout("?\n", true));
        ASSERT_TRUE(rig.protocol.isInAlarm());
        const int queries = rig.fake->grbl.statusQueries;
        EXPECT_EQ(rig.protocol.sendCommand(c.command, true), c.ends); // as the Console sends it
        EXPECT_EQ(rig.protocol.isInAlarm(), !c.ends);
        EXPECT_EQ(rig.fake->grbl.statusQueries, queries);
    }
}

// A lock kept for the user's Home on a machine that turns out not to home
// is lifted, with the word to set the origin again: its Home refused for
// homing off ("error:5"), "$22=0" written, or "$22=0" read later. Here the
// firmware first gives no settings, so "$22" stays unknown at the lock,
// except where it is written.
TEST(GCodeMachine, ALockKeptForAHomeThatCannotComeIsLifted)
{
    enum Road { HomeRefused, Written, ReadLater };
    const struct
    {
        const char *what;
        Road road;
    } cases[] = {{"Home refused", HomeRefused}, {"$22=0 written", Written}, {"$22=0 read later", ReadLater}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MachineRig<> rig;
        const bool fetch = c.road == Written;
        rig.fake->grbl.settings[22] = fetch ? "1" : "0";
        if (!fetch) {
            rig.device.setSettingBool("AllowSettingsFetch", false);
            rig.protocol.setDevice(&rig.device);
            rig.fake->grbl.refuse("$$", 3);
        }
        ASSERT_TRUE(rig.start(fetch));
        const int before = int(rig.fake->grbl.lines().size());
        ASSERT_TRUE(stopInMotion(rig));
        ASSERT_TRUE(rig.idle());
        QThread::msleep(300);
        ASSERT_TRUE(rig.protocol.isInAlarm());
        const auto unlocked = [&] { return rig.fake->grbl.lines().mid(before).contains("$X"); };
        ASSERT_FALSE(unlocked());
        switch (c.road) {
        case HomeRefused:
            ASSERT_TRUE(rig.protocol.home(0));
            EXPECT_TRUE(waitFor([&] { return rig.messages.count(Protocol_GCode_Base::homingOffText()) == 1; }));
            break;
        case Written:
            EXPECT_TRUE(rig.protocol.sendCommand("$22=0\n", true));
            break;
        case ReadLater:
            rig.fake->grbl.refuse("$$", 0);
            EXPECT_TRUE(rig.protocol.sendCommand("$$\n", true)); // as the Console asks
            break;
        }
        EXPECT_TRUE(waitFor(unlocked));
        EXPECT_TRUE(waitFor([&] { return rig.messages.count(kSetOriginAgain) == 1; }));
        EXPECT_TRUE(waitFor([&] { return !rig.protocol.isInAlarm(); }));
    }
}

// What decides a lock is what the controller on this link said last about
// homing. A "$22=0" read on an earlier link is not this machine's: a
// setting written on the new link leaves "$22" to be read before the lock
// is decided. "$22=0" written after a Home decides over the Home. The
// user's "$$" or "$22=1" while a lock is kept for Home never unlocks.
TEST(GCodeMachine, TheLockDecidesOnWhatThisLinkSaidLast)
{
    enum Road { NewLink, HomingOffAfterHome, SettingsReadWhileKept, HomingOnWrittenWhileKept };
    const struct
    {
        const char *what;
        Road road;
        bool unlocked;
    } cases[] = {
        {"a setting written on a new link after a $22=0 link", NewLink, false},
        {"$22=0 written after a Home", HomingOffAfterHome, true},
        {"$$ while a lock is kept for Home", SettingsReadWhileKept, false},
        {"$22=1 written while a lock is kept for Home", HomingOnWrittenWhileKept, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MachineRig<> rig;
        const bool fetch = c.road == SettingsReadWhileKept || c.road == HomingOnWrittenWhileKept;
        rig.device.setSettingBool("AllowSettingsFetch", fetch);
        rig.protocol.setDevice(&rig.device);
        rig.fake->grbl.settings[22] = c.road == NewLink ? "0" : "1";
        ASSERT_TRUE(rig.start(fetch));
        std::unique_ptr<FakeGrblPty> first;
        switch (c.road) {
        case NewLink: {
            // Link 1 reads "$22=0" for its lock and unlocks.
            const int from = int(rig.fake->grbl.lines().size());
            ASSERT_TRUE(stopInMotion(rig));
            ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.lines().mid(from).contains("$X"); }));
            ASSERT_TRUE(rig.idle());
            // The link drops and comes back to a controller that homes.
            auto fresh = std::make_unique<FakeGrblPty>();
            fresh->grbl.settings[22] = "1";
            fresh->injectAsOnlyPort();
            rig.fake->closeTerminal();
            ASSERT_TRUE(waitFor(
                [&] { return fresh->grbl.lines().contains("$#") && gcodetest::streamIdle(rig.protocol); }));
            first = std::move(rig.fake);
            rig.fake = std::move(fresh);
            EXPECT_TRUE(rig.protocol.sendCommand("$32=1\n", true)); // as the Console writes it
            break;
        }
        case HomingOffAfterHome:
            ASSERT_TRUE(rig.protocol.home(0));
            ASSERT_TRUE(rig.received("$H"));
            ASSERT_TRUE(rig.idle());
            EXPECT_TRUE(rig.protocol.sendCommand("$22=0\n", true));
            break;
        default:
            break;
        }
        const int before = int(rig.fake->grbl.lines().size());
        const auto after = [&] { return rig.fake->grbl.lines().mid(before); };
        ASSERT_TRUE(stopInMotion(rig));
        ASSERT_TRUE(rig.idle());
        if (c.road == NewLink) {
            EXPECT_TRUE(waitFor([&] { return after().contains("$$"); })) << "the lock read the earlier link's $22";
        }
        if (c.road == SettingsReadWhileKept || c.road == HomingOnWrittenWhileKept) {
            QThread::msleep(300);
            ASSERT_FALSE(after().contains("$X"));
            EXPECT_TRUE(rig.protocol.sendCommand(c.road == SettingsReadWhileKept ? "$$\n" : "$22=1\n", true));
            ASSERT_TRUE(rig.idle());
        }
        if (c.unlocked) {
            EXPECT_TRUE(waitFor([&] { return after().contains("$X"); }));
            EXPECT_TRUE(waitFor([&] { return rig.messages.count(kSetOriginAgain) == 1; }));
            EXPECT_TRUE(waitFor([&] { return !rig.protocol.isInAlarm(); }));
        } else {
            QThread::msleep(300); // room for an unlock, which must not come
            EXPECT_FALSE(after().contains("$X")) << after().join(" | ").toStdString();
            EXPECT_TRUE(rig.protocol.isInAlarm());
        }
    }
}

// With homing off ("$22=0") and no homing at connect, the first press's
// "$H" is refused by GRBL; that press and every later one, which sends
// nothing more, tell why on the status line, once each.
TEST(GCodeMachine, HomeWithHomingOffTellsWhyOncePerPress)
{
    const QString off = Protocol_GCode_Base::homingOffText();
    MachineRig<> rig;
    rig.fake->grbl.settings[22] = "0";
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.protocol.home(0));
    EXPECT_TRUE(rig.received("$H"));
    ASSERT_TRUE(waitFor([&] { return rig.messages.count(off) == 1; }));
    EXPECT_EQ(rig.messages.levelOf(off), -1);
    EXPECT_EQ(rig.messages.count(QStringLiteral("error:5")), 0);
    ASSERT_TRUE(rig.idle());
    for (int press = 2; press <= 3; ++press) {
        EXPECT_FALSE(rig.protocol.home(0));
        EXPECT_EQ(rig.messages.count(off), press);
    }
    QThread::msleep(100);
    EXPECT_EQ(rig.fake->grbl.lines().count("$H"), 1);
    // A machine that homes is not told.
    MachineRig<> homing;
    ASSERT_TRUE(homing.start());
    ASSERT_TRUE(homing.protocol.home(0));
    EXPECT_TRUE(homing.received("$H"));
    ASSERT_TRUE(homing.idle());
    EXPECT_EQ(homing.messages.count(off), 0);
}

// Homing switched on after the connect, by the console's "$22=1", a
// multi-line settings write or a macro: once GRBL answers "ok" the program's
// copy says so and Home sends "$H" again. A write GRBL refuses changes
// nothing, nor does one whose "ok" belongs to the line before it.
TEST(GCodeMachine, HomingSwitchedOnAfterTheConnectIsHomedAtOnce)
{
    const QString off = Protocol_GCode_Base::homingOffText();
    enum Road { Console, Sequence };
    const struct
    {
        const char *what;
        Road road;
        QByteArray text;
        bool refused;
        float copy; // the program's $22 afterwards
    } cases[] = {
        {"console", Console, "$22=1\n", false, 1.0f},
        {"several lines at once", Console, "$110=500\n$22=1\n", false, 1.0f},
        {"a macro", Sequence, "G21\n$22=1\nG90\n", false, 1.0f},
        {"refused", Console, "$22=1\n", true, 0.0f},
        {"refused after an ok", Console, "G21\n$22=1\n", true, 0.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MachineRig<> rig;
        rig.fake->grbl.settings[22] = "0";
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(waitFor([&] { return rig.protocol.firmwareSetting(22) == 0.0f; }));
        // The first press learns homing is off.
        ASSERT_TRUE(rig.protocol.home(0));
        ASSERT_TRUE(waitFor([&] { return rig.messages.count(off) == 1; }));
        ASSERT_TRUE(rig.idle());
        if (c.refused)
            rig.fake->grbl.refuse("$22", 3);
        if (c.road == Console)
            EXPECT_EQ(rig.protocol.sendCommand(c.text.constData(), true), !c.refused); // its outcome
        else
            ASSERT_TRUE(rig.protocol.sendCommandSequence(c.text));
        ASSERT_TRUE(rig.idle());
        if (!c.refused) {
            EXPECT_EQ(rig.fake->grbl.settings.value(22), "1");
        }
        EXPECT_EQ(rig.protocol.firmwareSetting(22), c.copy);
        const int homes = int(rig.fake->grbl.lines().count("$H"));
        if (c.refused) {
            EXPECT_FALSE(rig.protocol.home(0));
            EXPECT_EQ(rig.messages.count(off), 2);
            QThread::msleep(100);
            EXPECT_EQ(rig.fake->grbl.lines().count("$H"), homes);
        } else {
            ASSERT_TRUE(rig.protocol.home(0));
            EXPECT_TRUE(waitFor([&] { return rig.fake->grbl.lines().count("$H") == homes + 1; }));
            ASSERT_TRUE(rig.idle());
            EXPECT_EQ(rig.messages.count(off), 1);
        }
    }
}

// A failed homing cycle (GRBL's alarms 6 to 9) resets GRBL, which greets
// with its lock message: the position is unknown, so the alarm stays and the
// user is told to home or unlock. The same lock message in a start-up
// greeting of a machine that does not home still unlocks.
TEST(GCodeMachine, AFailedHomingLeavesTheAlarmStanding)
{
    const QString told = QStringLiteral("Homing failed: the machine's position is unknown. Home it again, or unlock "
                                        "it ($X) once the head can move freely.");
    for (const int alarm : {6, 7, 8, 9}) {
        SCOPED_TRACE(alarm);
        MachineRig<> rig;
        ASSERT_TRUE(rig.start());
        rig.fake->grbl.homingFailure = alarm;
        const int before = int(rig.fake->grbl.lines().size());
        ASSERT_TRUE(rig.protocol.home(0));
        ASSERT_TRUE(waitFor([&] { return rig.messages.count(told) == 1; }));
        EXPECT_EQ(rig.messages.count(QStringLiteral("ALARM:") + QString::number(alarm)), 1);
        QThread::msleep(300);
        EXPECT_FALSE(rig.fake->grbl.lines().mid(before).contains("$X"));
        // The alarm holds: the controller refuses a move until the user acts.
        ASSERT_TRUE(rig.idle());
        rig.fake->grbl.homingFailure = 0;
        ASSERT_TRUE(rig.protocol.home(0));
        ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.lines().mid(before).count("$H") == 2; }));
        EXPECT_EQ(rig.messages.count(told), 1);
    }
    MachineRig<> rig;
    rig.fake->grbl.settings[22] = "0";
    rig.fake->grbl.setGreeting(FakeGrbl::banner() + "[MSG:'$H'|'$X' to unlock]\r\n");
    ASSERT_TRUE(rig.start());
    EXPECT_TRUE(rig.received("$X"));
    EXPECT_EQ(rig.messages.count(told), 0);
}

// A limit trips GRBL in motion: "ALARM:1" (hard limit: the position is
// likely lost) or "ALARM:2" (soft limit: GRBL kept it), then "[MSG:Reset to
// continue]"; the program resets GRBL, which greets with its lock message.
// A hard limit on a machine that homes leaves the alarm standing with a
// word to home; with homing off ("$22=0") it is unlocked with a word to set
// the origin again. A soft limit is unlocked. The same holds while a job
// streams, where the job's own reads take the replies, and the word is told
// once: a plain Stop afterwards tells nothing more.
TEST(GCodeMachine, AHardLimitIsNotUnlockedOnAMachineThatHomes)
{
    const QString homeIt = QStringLiteral("Hard limit: the machine's position is likely lost. Home it before the "
                                          "next job, or unlock it ($X) once the head can move freely.");
    const QString setOrigin = QStringLiteral("Hard limit: the machine is unlocked, but its position may be lost. "
                                             "Set the origin again before the next job.");
    const struct
    {
        int alarm;
        const char *homing; // "$22"
        bool inJob;
        bool unlocked;
        const QString *told;
    } cases[] = {
        {1, "1", false, false, &homeIt}, {1, "0", false, true, &setOrigin}, {2, "1", false, true, nullptr},
        {2, "0", false, true, nullptr},  {1, "1", true, false, &homeIt},    {1, "0", true, true, &setOrigin},
        {2, "1", true, true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "ALARM:" << c.alarm << " $22=" << c.homing << (c.inJob ? " in a job" : ""));
        MachineRig<> rig;
        rig.fake->grbl.settings[22] = c.homing;
        rig.fake->grbl.setGreeting("\r\nGrbl 1.1h ['$' for help]\r\n");
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(waitFor([&] { return rig.protocol.firmwareSetting(22).has_value(); }));
        const int before = int(rig.fake->grbl.lines().size());
        if (c.inJob) {
            rig.fake->grbl.blockTimeMs = 50;
            QByteArray job;
            for (int i = 0; i < 200; ++i)
                job += "G1X" + QByteArray::number(i % 50) + "F600\n";
            ASSERT_EQ(rig.protocol.sendJobData(job, false, false), 0);
            ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.lineCount >= before + 20; }));
        }
        rig.fake->grbl.hitLimit(c.alarm);
        ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.resets >= 1; }));
        ASSERT_TRUE(waitFor([&] { return rig.messages.count(QStringLiteral("ALARM:%1").arg(c.alarm)) == 1; }));
        const auto unlocked = [&] { return rig.fake->grbl.lines().mid(before).contains("$X"); };
        if (c.unlocked) {
            EXPECT_TRUE(waitFor(unlocked));
        } else {
            QThread::msleep(300);
            EXPECT_FALSE(unlocked());
        }
        if (c.told)
            EXPECT_TRUE(waitFor([&] { return rig.messages.count(*c.told) == 1; }));
        else
            QThread::msleep(100);
        ASSERT_TRUE(rig.idle());
        EXPECT_TRUE(rig.protocol.stop());
        ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.resets >= 2; }));
        ASSERT_TRUE(rig.idle());
        QThread::msleep(300);
        // The Stop's reset of a machine kept locked is the same alarm: no new word.
        const QString resetWord = QStringLiteral("The controller is locked after a reset: the machine's position "
                                                 "is unknown. Home it before the next job, or unlock it ($X) once "
                                                 "the head can move freely.");
        for (const QString *text : {&homeIt, &setOrigin, &resetWord})
            EXPECT_EQ(rig.messages.count(*text), text == c.told ? 1 : 0) << text->toStdString();
    }
}

// GRBL with homing on ("$22=1") starts locked: the position is unknown at
// power-up, and after a lost link, whose reopened port resets the
// controller; so does a build that locks at every power-up, homing or not.
// The lock is lifted for a homing that follows ("Auto-Home on Startup") or
// where the machine cannot home ("$22=0", read at connect or, without the
// fetch, once the lock comes), with the word to set the origin again;
// otherwise it stays with a word to home, and a job is refused until the
// user homes.
TEST(GCodeMachine, APowerUpLockStaysOnAMachineThatHomesUnlessItIsHomed)
{
    const QString homeIt = QStringLiteral("The controller is locked after a reset: the machine's position is "
                                          "unknown. Home it before the next job, or unlock it ($X) once the head "
                                          "can move freely.");
    const QByteArray greeting = "\r\nGrbl 1.1h ['$' for help]\r\n";
    const struct
    {
        const char *what;
        const char *homing; // "$22"
        bool fetch;
        bool homeOnStartup;
        bool unlocked;
    } cases[] = {
        {"homes, no homing at connect", "1", true, false, false},
        {"homes at connect", "1", true, true, true},
        {"homing off, locked all the same", "0", true, false, true},
        {"homes, $22 unread", "1", false, false, false},
        {"homing off, $22 unread", "0", false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const bool homes = *c.homing == '1';
        MachineRig<> rig;
        rig.device.homeOnStartup = c.homeOnStartup;
        rig.device.setSettingBool("AllowSettingsFetch", c.fetch);
        rig.protocol.setDevice(&rig.device);
        rig.fake->grbl.settings[22] = c.homing;
        rig.fake->grbl.homingInitLock = true;
        rig.fake->grbl.forceInitAlarm = !homes;
        rig.fake->grbl.setGreeting(greeting);
        ASSERT_TRUE(rig.start(c.fetch));
        ASSERT_TRUE(rig.idle());
        const QList<QByteArray> lines = rig.fake->grbl.lines();
        EXPECT_EQ(lines.count("$$"), 1);
        EXPECT_EQ(lines.contains("$X"), c.unlocked);
        if (c.unlocked) {
            EXPECT_LT(lines.indexOf("$$"), lines.indexOf("$X"));
        }
        if (c.homeOnStartup) {
            EXPECT_LT(lines.indexOf("$X"), lines.indexOf("$H"));
        }
        QThread::msleep(300);
        EXPECT_EQ(rig.messages.count(homeIt), c.unlocked ? 0 : 1);
        EXPECT_EQ(rig.messages.count(kSetOriginAgain), c.unlocked && !homes ? 1 : 0);
        EXPECT_EQ(rig.protocol.isInAlarm(), !c.unlocked);
    }

    // A job on the locked machine is refused; the user's Home lifts the lock.
    MachineRig<> rig;
    rig.fake->grbl.settings[22] = "1";
    rig.fake->grbl.homingInitLock = true;
    rig.fake->grbl.setGreeting(greeting);
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(waitFor([&] { return rig.messages.count(homeIt) == 1; }));
    ASSERT_TRUE(rig.idle());
    ASSERT_EQ(rig.protocol.sendJobData("G1X5F600\n", false, false), 0);
    EXPECT_TRUE(waitFor([&] { return rig.messages.count(QStringLiteral("error:9")) == 1; }));
    ASSERT_TRUE(rig.idle());
    ASSERT_TRUE(rig.protocol.home(0));
    EXPECT_TRUE(rig.received("$H"));
    ASSERT_TRUE(rig.idle());
    EXPECT_FALSE(rig.fake->grbl.lines().contains("$X"));

    // The link is lost; the port that comes back holds a controller that
    // has reset and greets locked. No "$X" there, and the word again.
    auto fresh = std::make_unique<FakeGrblPty>();
    fresh->grbl.settings[22] = "1";
    fresh->grbl.homingInitLock = true;
    fresh->grbl.setGreeting(greeting);
    fresh->injectAsOnlyPort();
    rig.fake->closeTerminal();
    ASSERT_TRUE(waitFor([&] { return fresh->grbl.lines().contains("$$") && rig.messages.count(homeIt) == 2; }));
    ASSERT_TRUE(rig.idle());
    QThread::msleep(300);
    EXPECT_FALSE(fresh->grbl.lines().contains("$X"));
    rig.protocol.stopThread();
    rig.connection.close();
}

// A build that greets locked with homing off, "$22" unread: after a lost
// link the reopened port's controller is read and unlocked again, with the
// word again.
TEST(GCodeMachine, AReconnectToALockedMachineThatCannotHomeUnlocksItAgain)
{
    const auto lockedBuild = [](FakeGrblPty &fake) {
        fake.grbl.settings[22] = "0";
        fake.grbl.forceInitAlarm = true;
    };
    MachineRig<> rig;
    rig.device.setSettingBool("AllowSettingsFetch", false);
    rig.protocol.setDevice(&rig.device);
    lockedBuild(*rig.fake);
    ASSERT_TRUE(rig.start(false));
    ASSERT_TRUE(rig.received("$X"));
    ASSERT_TRUE(waitFor([&] { return rig.messages.count(kSetOriginAgain) == 1; }));
    auto fresh = std::make_unique<FakeGrblPty>();
    lockedBuild(*fresh);
    fresh->injectAsOnlyPort();
    rig.fake->closeTerminal();
    EXPECT_TRUE(waitFor([&] {
        const QList<QByteArray> lines = fresh->grbl.lines();
        return lines.contains("$$") && lines.indexOf("$$") < lines.indexOf("$X");
    }));
    EXPECT_TRUE(waitFor([&] { return rig.messages.count(kSetOriginAgain) == 2; }));
    ASSERT_TRUE(rig.idle());
    EXPECT_FALSE(rig.protocol.isInAlarm());
    rig.protocol.stopThread();
    rig.connection.close();
}

// The controller's state word, as its status reports give it: only
// "Alarm" reads as the machine in alarm, and the alarm ends with the unlock.
TEST(GCodeMachine, AlarmIsWhatTheStatusReportSays)
{
    MachineRig<> rig;
    ASSERT_TRUE(rig.start());
    const auto reportSays = [&](bool alarm) {
        return waitFor([&] {
            rig.protocol.sendCommandWithTimeout("?\n", true);
            return rig.protocol.isInAlarm() == alarm;
        });
    };
    EXPECT_TRUE(reportSays(false));
    rig.fake->grbl.raiseAlarm(8);
    EXPECT_TRUE(reportSays(true));
    ASSERT_TRUE(rig.protocol.sendCommandWithTimeout("$X\n", true));
    EXPECT_TRUE(reportSays(false));
    rig.fake->grbl.raiseAlarm(3);
    EXPECT_TRUE(reportSays(true));
    // A link that goes forgets it.
    rig.fake->closeTerminal();
    EXPECT_TRUE(waitFor([&] { return !rig.protocol.isInAlarm(); }));
}

TEST(GCodeMachine, OverrideBytesGoOutAheadOfAStreamingJob)
{
    MachineRig<> rig;
    ASSERT_TRUE(rig.start());
    rig.fake->grbl.blockTimeMs = 40;
    QByteArray job;
    for (int i = 0; i < 60; ++i)
        job += "G1X" + QByteArray::number(i) + "F600\n";
    ASSERT_EQ(rig.protocol.sendJobData(job, false, false), 0);
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.lineCount >= 5; }));
    EXPECT_TRUE(rig.protocol.setSpeedOverride(2));
    EXPECT_TRUE(rig.protocol.setPowerOverride(-1));
    EXPECT_TRUE(rig.receivedBytes(QByteArray("\x91")));
    EXPECT_TRUE(rig.receivedBytes(QByteArray("\x9D")));
    EXPECT_FALSE(rig.protocol.setPowerOverride(3));
    EXPECT_TRUE(waitFor([&] { return rig.fake->grbl.lines().contains("G1X59F600"); }));
}

TEST(GCodeMachine, CustomFlavourQueriesAndHomesThroughItsBlocks)
{
    MachineRig<Protocol_GCode_Custom> rig;
    rig.device.setSettingString("GCodeFlavor", "grbl");
    rig.protocol.setDevice(&rig.device);
    ASSERT_TRUE(rig.start());
    rig.fake->grbl.setStatusFields("MPos:7.000,8.000,1.000|FS:0,0");
    float x = 0, y = 0;
    std::optional<float> z, u;
    ASSERT_TRUE(rig.protocol.position(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 7.0f);
    EXPECT_FLOAT_EQ(y, 8.0f);
    ASSERT_TRUE(rig.protocol.setUserOriginHere(1));
    EXPECT_FLOAT_EQ(rig.protocol.userOriginY, 8.0f);
    EXPECT_FALSE(rig.protocol.setUserOriginHere(0)); // machine or work only
    ASSERT_TRUE(rig.protocol.home(10));
    EXPECT_TRUE(rig.received("$H"));
    ASSERT_TRUE(rig.idle());
    ASSERT_TRUE(rig.protocol.JogXY(10, 20, 0, 0, 0));
    // A GRBL-like flavour with the jog command on jogs with "$J=".
    EXPECT_TRUE(rig.received("$J=G91G21  X10 Y20 F6000"));
}
