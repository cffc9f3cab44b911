// A GRBL machine's alarm in the window, on the fake GRBL fed the firmware's
// own reply sequences, with the position poll off and "$22" unread as a new
// device has them: a Stop in motion leaves the lock only where Home frees
// it, a build that greets locked is unlocked where it cannot home, the
// "Machine locked" box names the way that frees this machine, and the
// unlock ends the alarm for Start at once.

#include "tests/ui/mainwindow/grblwindowkit.h"

#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "fakes/fakegrbl.h"
#include "model/document/projectdocument.h"
#include "support/waitfor.h"
#include "ui/docks/consolewidget.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace {

const QString kSetOriginAgain = QStringLiteral("The machine cannot home, so it is unlocked, but its position may "
                                               "be lost. Set the origin again before the next job.");
const QString kHomeOrUnlock = QStringLiteral("The machine reports an alarm and takes no job.\nHome or unlock it "
                                             "first.");
const QString kUnlockAndSetOrigin = QStringLiteral("The machine reports an alarm and takes no job.\nIt cannot "
                                                   "home: unlock it by typing $X in the Console, then set the "
                                                   "origin again.");

class AlarmLock : public GrblWindowTest
{
protected:
    // A GRBL device on the fake, chosen and idle; the drawing to start
    // with the first.
    Protocol_GCode_Base *connect(FakeGrblPty &machine, bool fetch = false)
    {
        LaserDevice *device = addGrblDevice(machine, QStringLiteral("GRBL"));
        if (fetch)
            device->setSettingBool("AllowSettingsFetch", true);
        Protocol_GCode_Base *grbl = chooseIdleGrbl(device);
        if (grbl && appState().document->isEmpty())
            addDrawing();
        return grbl;
    }
    // The next device of the test goes where this one went.
    void forgetDevice()
    {
        activate(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        appState().prefs->devices.clear();
    }
    // How often the console shows the text, with what the status ticks
    // have shown so far.
    int saidInConsole(const QString &text)
    {
        processFor(300);
        auto *console = window().findChild<ConsoleWidget *>();
        return console ? int(console->findChild<QPlainTextEdit *>()->toPlainText().count(text)) : -1;
    }
    // The console shows the text once more than it did.
    bool saidAgain(const QString &text, int before)
    {
        return processUntil([&] { return saidInConsole(text) > before; }, kHangMs);
    }
    bool sentSince(const FakeGrblPty &machine, qsizetype from, const QByteArray &line)
    {
        return processUntil([&] { return machine.grbl.lines().mid(from).contains(line); }, kHangMs);
    }
    // Start clicked: the text of the box it showed, or none once the job ran
    // to its end on the machine, every line taken.
    std::optional<QString> start(FakeGrblPty &machine, Protocol_GCode_Base &grbl)
    {
        boxes.clear();
        const qsizetype from = machine.grbl.lines().size();
        const int refused = saidInConsole(QStringLiteral("error:"));
        QTest::mouseClick(form().pbStart, Qt::LeftButton);
        if (!boxes.isEmpty())
            return boxes.first().text;
        EXPECT_TRUE(sentSince(machine, from, "M2"));
        EXPECT_TRUE(processUntil([&] { return gcodetest::streamIdle(grbl) && !grbl.isBusy(); }, kHangMs));
        EXPECT_EQ(saidInConsole(QStringLiteral("error:")), refused) << "lines refused";
        return std::nullopt;
    }
    // The job started and stopped with the window's buttons while the head
    // runs: GRBL answers the reset with "ALARM:3".
    bool stopInMotion(FakeGrblPty &machine)
    {
        const int alarms = saidInConsole(QStringLiteral("ALARM:3"));
        machine.grbl.blockTimeMs = 5000;
        QTest::mouseClick(form().pbStart, Qt::LeftButton);
        if (!processUntil([&] { return machine.grbl.plannerBlocks() > 0; }, kHangMs))
            return false;
        form().pbStop->setEnabled(true);
        QTest::mouseClick(form().pbStop, Qt::LeftButton);
        machine.grbl.blockTimeMs = 0;
        return saidAgain(QStringLiteral("ALARM:3"), alarms);
    }
};

} // namespace

// Stop during a job: with homing off ("$22=0", read once the lock comes)
// the machine is unlocked with the word to set the origin again, and the
// next Start runs. With homing on the lock stays: Start is refused with the
// way out, Home frees it. A firmware that gives no settings leaves "$22"
// unknown and the lock standing; its Home, refused for homing off, lifts it
// with the same word.
TEST_F(AlarmLock, AStopLeavesTheLockOnlyWhereHomeFreesIt)
{
    const struct
    {
        const char *what;
        const char *homing; // "$22"
        bool settingsRefused;
        bool unlockedAtStop;
    } cases[] = {
        {"cannot home", "0", false, true},
        {"homes", "1", false, false},
        {"no settings given, cannot home", "0", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FakeGrblPty machine;
        machine.grbl.settings[22] = c.homing;
        if (c.settingsRefused)
            machine.grbl.refuse("$$", 3);
        Protocol_GCode_Base *grbl = connect(machine);
        ASSERT_NE(grbl, nullptr);
        ASSERT_FALSE(machine.grbl.lines().contains("$$"));
        const qsizetype from = machine.grbl.lines().size();
        const int told = saidInConsole(kSetOriginAgain);
        ASSERT_TRUE(stopInMotion(machine));
        EXPECT_TRUE(sentSince(machine, from, "$$"));
        ASSERT_TRUE(processUntil([&] { return gcodetest::streamIdle(*grbl); }, kHangMs));
        if (c.unlockedAtStop) {
            EXPECT_TRUE(sentSince(machine, from, "$X"));
            EXPECT_TRUE(saidAgain(kSetOriginAgain, told));
        } else {
            processFor(300);
            EXPECT_FALSE(machine.grbl.lines().mid(from).contains("$X"));
            EXPECT_EQ(start(machine, *grbl), kHomeOrUnlock);
            QTest::mouseClick(form().pbHome, Qt::LeftButton);
            EXPECT_TRUE(sentSince(machine, from, "$H"));
            if (*c.homing == '0') {
                EXPECT_TRUE(sentSince(machine, from, "$X"));
                EXPECT_TRUE(saidAgain(kSetOriginAgain, told));
            }
            ASSERT_TRUE(processUntil([&] { return gcodetest::streamIdle(*grbl) && !grbl->isInAlarm(); }, kHangMs));
        }
        EXPECT_EQ(start(machine, *grbl), std::nullopt);
        forgetDevice();
    }
}

// A build that greets locked at every power-up, homing off and "$22"
// unread: the connect reads it, unlocks with the word, and Start runs.
TEST_F(AlarmLock, APowerUpLockOnAMachineThatCannotHomeIsLifted)
{
    FakeGrblPty machine;
    machine.grbl.settings[22] = "0";
    machine.grbl.forceInitAlarm = true;
    Protocol_GCode_Base *grbl = connect(machine);
    ASSERT_NE(grbl, nullptr);
    const QList<QByteArray> lines = machine.grbl.lines();
    ASSERT_TRUE(lines.contains("$X"));
    EXPECT_LT(lines.indexOf("$$"), lines.indexOf("$X"));
    EXPECT_TRUE(saidAgain(kSetOriginAgain, 0));
    EXPECT_EQ(start(machine, *grbl), std::nullopt);
}

// An alarm GRBL raises without a reset (a failed probe) stays until the user
// acts: the box names Home where the machine homes and the Console's unlock
// where it cannot. With the poll off the last report may be old: Start asks
// for one before it refuses, so an alarm lifted where the window did not see
// it refuses nothing.
TEST_F(AlarmLock, TheLockedBoxNamesTheWayThatFreesThisMachine)
{
    const struct
    {
        const char *what;
        const char *homing; // "$22"
        bool liftedElsewhere;
        std::optional<QString> box;
    } cases[] = {
        {"homes", "1", false, kHomeOrUnlock},
        {"cannot home", "0", false, kUnlockAndSetOrigin},
        {"lifted where the window did not see", "1", true, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FakeGrblPty machine;
        machine.grbl.settings[22] = c.homing;
        Protocol_GCode_Base *grbl = connect(machine, true);
        ASSERT_NE(grbl, nullptr);
        const int alarms = saidInConsole(QStringLiteral("ALARM:5"));
        machine.grbl.raiseAlarm(5);
        ASSERT_TRUE(saidAgain(QStringLiteral("ALARM:5"), alarms));
        // A position query read the state, as the poll would.
        float x = 0, y = 0;
        std::optional<float> z, u;
        grbl->position(x, y, z, u);
        ASSERT_TRUE(grbl->isInAlarm());
        if (c.liftedElsewhere)
            machine.grbl.unlockElsewhere();
        const int queries = machine.grbl.statusQueries;
        EXPECT_EQ(start(machine, *grbl), c.box);
        EXPECT_EQ(machine.grbl.statusQueries, queries + 1);
        forgetDevice();
    }
}
