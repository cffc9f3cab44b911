#include "ui/galvo/rotary/rotaryrunner_galvo.h"

#include "CoreGui/laser/galvo/galvoflags.h"
#include "CoreGui/laser/galvo/galvosettings.h"
#include "app/core/appstate.h"
#include "job/joboptions.h"
#include "job/plan/cutplan.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/textshape.h"
#include "ui/alerts/alertbox.h"
#include "ui/galvo/galvowindowhost.h"

#include "fakes/recordinggalvoprotocol.h"
#include "model/shapes/pathfixtures.h"
#include "support/waitfor.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The galvo fake with the rotary's answers: a stored record, the motor
// position, moves and jobs logged with what the runner passed, and busy,
// moving and paused as the test scripts them.
class RotaryProtocol : public RecordingGalvoProtocol
{
public:
    std::optional<GalvoRotaryConfig> rotary;
    int axisPosition = 0;
    int refuseMoves = 0;  // the next moves refused
    QList<int> refusedTargets; // moves to these targets refused
    int movingQueries = 0; // galvoQuery answers moving this many times
    int jobBusyQueries = 0; // each job keeps the machine busy this long
    bool jobAnswer = true;  // false: every job refused
    bool emptyJobAnswer = true; // false: jobs of nothing (the closing job) refused
    bool paused = false, pauseAnswer = true, stopAnswer = true;
    bool pauseLands = true; // false: a pause answers true and the board marks on
    bool extStop = false, extFrame = false, extStart = false;
    struct Job
    {
        qsizetype items;
        int rotaryMode;
        Point2 offset;
        bool series;
    };
    QList<Job> jobs;

    bool galvoRotarySettings(GalvoRotaryConfig &config) override
    {
        if (!rotary)
            return false;
        config = *rotary;
        return true;
    }
    bool setGalvoRotarySettings(const GalvoRotaryConfig &config) override
    {
        rotary = config;
        return true;
    }
    bool moveGalvoAxis(GalvoAxisMove &m) override
    {
        if (refuseMoves > 0 || refusedTargets.contains(m.target)) {
            refuseMoves = qMax(0, refuseMoves - 1);
            calls << QStringLiteral("refused move");
            return false;
        }
        calls << QStringLiteral("move(%1, %2, %3%4)")
                     .arg(m.axis)
                     .arg(m.maxSpeed)
                     .arg(m.target)
                     .arg(m.relative ? QStringLiteral(", relative") : QString());
        return true;
    }
    bool galvoAxisValue(int axis, int, int &out) override
    {
        if (axis == 0)
            out = axisPosition;
        return true;
    }
    bool galvoQuery() override { return movingQueries > 0 && movingQueries-- > 0; }
    bool runGalvoJob(CutPlan &plan, JobOptions &options, QByteArray &, bool,
                     const Point2 &offset) override
    {
        jobs.append({plan.items.size(), options.rotaryMode, offset, jobSeriesActive()});
        calls << QStringLiteral("job(%1)").arg(plan.items.size());
        if (!jobAnswer || (plan.items.isEmpty() && !emptyJobAnswer))
            return false;
        busyQueries = jobBusyQueries;
        return true;
    }
    bool isPaused() const override { return paused; }
    bool pause() override
    {
        calls << QStringLiteral("pause");
        if (pauseAnswer && pauseLands)
            paused = true;
        return pauseAnswer;
    }
    bool resume() override
    {
        calls << QStringLiteral("resume");
        paused = false;
        return true;
    }
    bool stop() override
    {
        calls << QStringLiteral("stop");
        if (stopAnswer)
            busyQueries = 0;
        return stopAnswer;
    }
    bool externalStopTriggered() override { return std::exchange(extStop, false); }
    bool externalFrameTriggered() override { return std::exchange(extFrame, false); }
    bool externalStartTriggered() override { return std::exchange(extStart, false); }
};

struct RecordingRotaryHost : GalvoWindowHost
{
    bool variableText = false;
    int advanced = 0;
    bool advanceVariableText() override
    {
        ++advanced;
        return variableText;
    }
};

class RotaryRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RotaryRunner_Galvo::idleSleepMs = 0;
        RotaryRunner_Galvo::resumeWaitMs = 20;
        device.width = 100.0f;
        device.height = 100.0f;
        protocol.device = &device;
        GalvoRotaryConfig config;
        config.outputCenter = -1.0f; // the field's middle: 50
        protocol.rotary = config;
        savedProtocol = appState().protocol;
        appState().protocol = &protocol;
        setGalvoWindowHost(&host);
        setAlertHandler([this](const AlertBoxRequest &request) {
            alerts << request.title + QStringLiteral(" | ") + request.text;
            return 0;
        });
        setJobSeriesActive(false);
    }
    void TearDown() override
    {
        runner.reset();
        setAlertHandler({});
        setGalvoWindowHost(nullptr);
        appState().protocol = savedProtocol;
        setJobSeriesActive(false);
        variableTextEnabled = false; // the job road clears it after the dialog
        RotaryRunner_Galvo::idleSleepMs = 1;
        RotaryRunner_Galvo::resumeWaitMs = 250;
    }

    void addSquare(float x, float size = 2.0f)
    {
        plan.items.append(squarePath(x, 0.0f, size).release());
    }

    // The runner as the job road hands it over, shown (which loads the
    // record and the motor position).
    RotaryRunner_Galvo &open()
    {
        runner = std::make_unique<RotaryRunner_Galvo>();
        runner->protocol = &protocol;
        runner->device = &device;
        runner->plan = &plan;
        runner->show();
        protocol.take();
        return *runner;
    }

    // A run whose slice keeps the machine busy, with Pause pressed during
    // the slice and asked of the machine three times; null when it never
    // got there.
    RotaryRunner_Galvo *pauseAskedDuringASlice()
    {
        addSquare(60.0f);
        protocol.jobBusyQueries = 1000000;
        RotaryRunner_Galvo &r = open();
        r.pbStart->click();
        if (!spinUntil([&] { return r.step == WaitSlice; }))
            return nullptr;
        r.pbPause->click();
        if (!spinUntil([&] { return protocol.calls.count("pause") >= 3; }))
            return nullptr;
        return &r;
    }

    // Spins the run timer until the run is over, a bounded number of turns.
    bool runToIdle(int turns = 2000)
    {
        for (int i = 0; i < turns && runner->runTimer; ++i)
            QCoreApplication::processEvents();
        return runner->runTimer == 0;
    }
    // Spins until pred holds, a bounded number of turns.
    template <class Pred>
    bool spinUntil(Pred pred, int turns = 2000)
    {
        for (int i = 0; i < turns && !pred(); ++i)
            QCoreApplication::processEvents();
        return pred();
    }

    LaserDevice device;
    RotaryProtocol protocol;
    RecordingRotaryHost host;
    CutPlan plan;
    std::unique_ptr<RotaryRunner_Galvo> runner;
    Protocol *savedProtocol = nullptr;
    QStringList alerts;
};

TEST_F(RotaryRunnerTest, RunsEachSliceAtItsTargetThenClosesAndReturns)
{
    addSquare(60.0f); // band 0: 398 steps
    addSquare(71.0f); // band 2: 716 steps; band 1 holds nothing
    RotaryRunner_Galvo &r = open();
    r.pbStart->click();
    EXPECT_TRUE(jobSeriesActive());
    EXPECT_FALSE(r.buttonBox->button(QDialogButtonBox::Close)->isEnabled());
    ASSERT_TRUE(runToIdle());

    EXPECT_EQ(protocol.take(), (QStringList{"move(0, 3000, 398)", "job(1)", "move(0, 3000, 716)",
                                            "job(1)", "job(0)", "move(0, 3000, 0)",
                                            "RestoreStatusOutputs()"}));
    ASSERT_EQ(protocol.jobs.size(), 3);
    // The slice's rotated position (centre + error) goes to the output
    // centre 50: offset = position + 50 - (50 - 50).
    EXPECT_NEAR(protocol.jobs[0].offset.x, 62.50354f, 1e-4f);
    EXPECT_FLOAT_EQ(protocol.jobs[0].offset.y, 50.0f);
    EXPECT_NEAR(protocol.jobs[1].offset.x, 72.49380f, 1e-4f);
    EXPECT_EQ(protocol.jobs[0].rotaryMode, 1);
    // The series flag holds until the last slice, whose job end finishes it.
    EXPECT_TRUE(protocol.jobs[0].series);
    EXPECT_FALSE(protocol.jobs[1].series);
    // The closing job: nothing, rotary off, at the field's middle.
    EXPECT_EQ(protocol.jobs[2].items, 0);
    EXPECT_EQ(protocol.jobs[2].rotaryMode, 0);
    EXPECT_EQ(protocol.jobs[2].offset, Point2(50.0f, 50.0f));

    EXPECT_FALSE(jobSeriesActive());
    EXPECT_TRUE(r.lblStatus->text().isEmpty());
    EXPECT_TRUE(r.pbStart->isEnabled());
    EXPECT_TRUE(r.buttonBox->button(QDialogButtonBox::Close)->isEnabled());
    EXPECT_TRUE(r.planner.slices.isEmpty());
    EXPECT_EQ(host.advanced, 1);
    EXPECT_TRUE(r.planReady);
    EXPECT_EQ(r.lblPosition->text(), QStringLiteral("Pos: 0.000mm"));
}

TEST_F(RotaryRunnerTest, SliceAtTheStartPositionIsSentWithoutAMoveAndNoReturnWhenOff)
{
    addSquare(47.475f, 1.0f); // one band centred on the field: 0 steps
    protocol.axisPosition = 1000;
    protocol.rotary->doReturn = false;
    RotaryRunner_Galvo &r = open();
    EXPECT_EQ(r.planner.originSteps, 1000);
    r.pbStart->click();
    ASSERT_TRUE(runToIdle());
    EXPECT_EQ(protocol.take(), (QStringList{"job(1)", "job(0)", "RestoreStatusOutputs()"}));
    EXPECT_EQ(r.planner.originSteps, 1000); // still the next run's start
}

TEST_F(RotaryRunnerTest, RefusedMoveIsRetriedAndTheStatusShowsTheSlice)
{
    addSquare(60.0f);
    protocol.refuseMoves = 2;
    RotaryRunner_Galvo &r = open();
    r.pbStart->click();
    ASSERT_TRUE(spinUntil([&] { return r.step == SendSlice || r.step == WaitSlice; }));
    EXPECT_EQ(r.lblStatus->text(), QStringLiteral("Processing slice 1 of 1"));
    ASSERT_TRUE(runToIdle());
    const QStringList calls = protocol.take();
    EXPECT_EQ(calls.mid(0, 3), (QStringList{"refused move", "refused move", "move(0, 3000, 398)"}));
}

TEST_F(RotaryRunnerTest, StopDuringASliceStopsItWithoutClosingJobOrReturn)
{
    addSquare(60.0f);
    addSquare(71.0f);
    protocol.jobBusyQueries = 1000000; // the job runs until stopped
    host.variableText = true;
    RotaryRunner_Galvo &r = open();
    r.pbStart->click();
    ASSERT_TRUE(spinUntil([&] { return r.step == WaitSlice; }));
    r.pbStop->click();
    ASSERT_TRUE(runToIdle());
    EXPECT_EQ(protocol.take(), (QStringList{"move(0, 3000, 398)", "job(1)", "stop",
                                            "RestoreStatusOutputs()"}));
    // A stopped run advances no serial number and keeps the plan.
    EXPECT_EQ(host.advanced, 0);
    EXPECT_TRUE(r.planReady);
    EXPECT_FALSE(jobSeriesActive());
}

// A stop the board did not confirm is asked again each tick and said once
// per press; the run ends when a later one is taken.
TEST_F(RotaryRunnerTest, AnUnconfirmedStopIsSaidOnceAndAskedAgainUntilTaken)
{
    addSquare(60.0f);
    protocol.jobBusyQueries = 1000000;
    RotaryRunner_Galvo &r = open();
    r.pbStart->click();
    ASSERT_TRUE(spinUntil([&] { return r.step == WaitSlice; }));
    protocol.stopAnswer = false;
    r.pbStop->click();
    ASSERT_TRUE(spinUntil([&] { return protocol.calls.count("stop") >= 3; }));
    EXPECT_EQ(alerts, QStringList{QString::fromUtf8("Stop not confirmed | The machine did not confirm Stop — use "
                                                    "its own stop button")});
    EXPECT_NE(r.step, Idle);
    protocol.stopAnswer = true;
    ASSERT_TRUE(runToIdle());
    EXPECT_EQ(alerts.size(), 1);
}

TEST_F(RotaryRunnerTest, RefusedSliceJobEndsTheRunAndSaysSo)
{
    addSquare(60.0f);
    addSquare(71.0f);
    protocol.jobAnswer = false; // the link went: no job is taken
    host.variableText = true;
    RotaryRunner_Galvo &r = open();
    r.pbStart->click();
    ASSERT_TRUE(runToIdle());
    // No further turn, no closing job, no return.
    EXPECT_EQ(protocol.take(), (QStringList{"move(0, 3000, 398)", "job(1)", "RestoreStatusOutputs()"}));
    EXPECT_EQ(alerts, QStringList{"Rotary marking stopped | Slice 1 of 2 could not be sent to the laser."});
    EXPECT_EQ(host.advanced, 0); // nothing marked: the serial number stays
    EXPECT_TRUE(r.planReady);
    EXPECT_FALSE(jobSeriesActive());
    EXPECT_TRUE(r.pbStart->isEnabled());
    EXPECT_TRUE(r.planner.slices.isEmpty());
}

// After the last slice the closing job and the turn back to the start can
// be refused too: the run ends and says so, once it has ended.
TEST_F(RotaryRunnerTest, ARefusedClosingJobOrReturnIsSaidWhenTheRunEnds)
{
    const QString closing = "The laser did not take the closing job of the run.";
    const QString back = "The rotary could not be turned back to its start position and stands at the last "
                         "slice. Turn it back before the next run, which starts from the start position.";
    const struct
    {
        const char *what;
        bool closingTaken, returnTaken;
        QStringList calls;
        QString said;
        QString position;
    } cases[] = {
        {"the closing job", false, true,
         {"move(0, 3000, 398)", "job(1)", "job(0)", "move(0, 3000, 0)", "RestoreStatusOutputs()"}, closing,
         "Pos: 0.000mm"},
        {"the return", true, false,
         {"move(0, 3000, 398)", "job(1)", "job(0)", "refused move", "RestoreStatusOutputs()"}, back, ""},
        {"both", false, false,
         {"move(0, 3000, 398)", "job(1)", "job(0)", "refused move", "RestoreStatusOutputs()"},
         closing + "\n\n" + back, ""},
    };
    addSquare(60.0f);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        alerts.clear();
        protocol.emptyJobAnswer = c.closingTaken;
        protocol.refusedTargets = c.returnTaken ? QList<int>{} : QList<int>{0};
        RotaryRunner_Galvo &r = open();
        r.pbStart->click();
        ASSERT_TRUE(runToIdle());
        EXPECT_EQ(protocol.take(), c.calls);
        EXPECT_EQ(alerts, QStringList{"Rotary marking | " + c.said});
        // A rotary that did not turn back is not shown at its start.
        if (!c.position.isEmpty()) {
            EXPECT_EQ(r.lblPosition->text(), c.position);
        } else {
            EXPECT_NE(r.lblPosition->text(), QStringLiteral("Pos: 0.000mm"));
        }
        EXPECT_TRUE(r.pbStart->isEnabled());
        EXPECT_TRUE(r.buttonBox->button(QDialogButtonBox::Close)->isEnabled());
        EXPECT_FALSE(jobSeriesActive());
    }
}

TEST_F(RotaryRunnerTest, PauseWhileTurningWaitsForTheSliceJob)
{
    addSquare(60.0f);
    protocol.movingQueries = 50;
    protocol.jobBusyQueries = 1000000;
    RotaryRunner_Galvo &r = open();
    r.pbStart->click();
    ASSERT_TRUE(spinUntil([&] { return r.step == WaitMove; }));
    r.pbPause->click();
    EXPECT_TRUE(protocol.take().filter("pause").isEmpty()); // not while turning
    ASSERT_TRUE(spinUntil([&] { return r.paused; }));
    EXPECT_EQ(protocol.take(), (QStringList{"job(1)", "pause"}));
    EXPECT_EQ(r.pbPause->text(), QStringLiteral("Resume"));

    r.pbPause->click(); // resume
    EXPECT_FALSE(r.paused);
    EXPECT_EQ(r.pbPause->text(), QStringLiteral("Pause"));
    protocol.busyQueries = protocol.jobBusyQueries = 0; // the job ends
    ASSERT_TRUE(runToIdle());
    EXPECT_EQ(protocol.take(), (QStringList{"resume", "job(0)", "move(0, 3000, 0)",
                                            "RestoreStatusOutputs()"}));
}

// A pause the board has not carried out yet (it had not begun the slice)
// shows no Resume: the runner asks again until the board reports it paused.
TEST_F(RotaryRunnerTest, ResumeIsOfferedOnlyOnceTheBoardHasPaused)
{
    protocol.pauseLands = false;
    RotaryRunner_Galvo *runner = pauseAskedDuringASlice();
    ASSERT_NE(runner, nullptr);
    RotaryRunner_Galvo &r = *runner;
    EXPECT_FALSE(r.paused);
    EXPECT_EQ(r.pbPause->text(), QStringLiteral("Pause"));
    protocol.paused = true; // the board has paused
    ASSERT_TRUE(spinUntil([&] { return r.paused; }));
    EXPECT_EQ(r.pbPause->text(), QStringLiteral("Resume"));
    EXPECT_FALSE(r.pauseRequested);
    r.pbStop->click();
    ASSERT_TRUE(runToIdle());
}

TEST_F(RotaryRunnerTest, RefusedPauseIsRetriedAndResumeWaitsForAClosedDoor)
{
    protocol.pauseAnswer = false;
    RotaryRunner_Galvo *runner = pauseAskedDuringASlice();
    ASSERT_NE(runner, nullptr);
    RotaryRunner_Galvo &r = *runner;
    EXPECT_FALSE(r.paused);
    EXPECT_TRUE(r.pauseRequested);
    protocol.pauseAnswer = true;
    ASSERT_TRUE(spinUntil([&] { return r.paused; }));

    // The door opened while paused: no resume until it is closed.
    protocol.doorOpen = true;
    r.pbPause->click();
    EXPECT_TRUE(r.paused);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(protocol.calls.filter("resume").isEmpty());
    protocol.doorOpen = false;
    r.pbPause->click();
    EXPECT_FALSE(r.paused);
    protocol.busyQueries = protocol.jobBusyQueries = 0;
    ASSERT_TRUE(runToIdle());
}

TEST_F(RotaryRunnerTest, MachinePausingByItselfShowsResume)
{
    addSquare(60.0f);
    protocol.jobBusyQueries = 1000000;
    RotaryRunner_Galvo &r = open();
    r.pbStart->click();
    ASSERT_TRUE(spinUntil([&] { return r.step == WaitSlice; }));
    protocol.paused = true;
    ASSERT_TRUE(spinUntil([&] { return r.paused; }));
    EXPECT_EQ(r.pbPause->text(), QStringLiteral("Resume"));
    EXPECT_TRUE(protocol.take().filter("pause").isEmpty());
    // Stop while paused stops at once.
    r.pbStop->click();
    ASSERT_TRUE(runToIdle());
    EXPECT_EQ(protocol.take(), (QStringList{"stop", "RestoreStatusOutputs()"}));
}

TEST_F(RotaryRunnerTest, RunWithoutSlicesEndsAtOnceAndSendsNothing)
{
    plan.items.append(new GroupShape); // no path: no design extent
    RotaryRunner_Galvo &r = open();
    r.pbStart->click();
    ASSERT_TRUE(runToIdle());
    EXPECT_EQ(protocol.take(), (QStringList{"RestoreStatusOutputs()"}));
    EXPECT_TRUE(r.lblStatus->text().isEmpty());
    EXPECT_FALSE(jobSeriesActive());
    EXPECT_EQ(host.advanced, 0);
}

TEST_F(RotaryRunnerTest, DoorOpenAtStartShowsTheAlertAndRunsNothing)
{
    addSquare(60.0f);
    protocol.doorOpen = true;
    RotaryRunner_Galvo &r = open();
    r.pbStart->click();
    EXPECT_EQ(alerts, QStringList{"Cannot start with door open | Please close door / check the door "
                                  "switch and try again"});
    EXPECT_EQ(r.runTimer, 0);
    EXPECT_TRUE(r.pbStart->isEnabled());
    EXPECT_FALSE(jobSeriesActive());
    EXPECT_TRUE(protocol.take().isEmpty());
}

TEST_F(RotaryRunnerTest, CloseIsRefusedWhileARunIsUnderWay)
{
    addSquare(60.0f);
    addSquare(71.0f);
    protocol.jobBusyQueries = 1000000;
    RotaryRunner_Galvo &r = open();
    r.pbStart->click();
    ASSERT_TRUE(spinUntil([&] { return r.step == WaitSlice; }));
    QTest::keyClick(&r, Qt::Key_Escape);
    r.close();
    EXPECT_TRUE(r.isVisible());
    EXPECT_TRUE(jobSeriesActive());
    protocol.busyQueries = protocol.jobBusyQueries = 0; // the job ends
    ASSERT_TRUE(runToIdle());
    EXPECT_FALSE(jobSeriesActive());
    r.close();
    EXPECT_FALSE(r.isVisible());
}

TEST_F(RotaryRunnerTest, SplitBelowOneMotorStepShowsTheSmallestSplit)
{
    protocol.rotary->stepsPerUnit = 200.0f; // 0.7854 mm per step
    RotaryRunner_Galvo &r = open();
    EXPECT_TRUE(r.lblStatus->text().isEmpty());
    r.sbSplitSize->setValue(0.5);
    EXPECT_EQ(r.lblStatus->text(), QStringLiteral("Smallest possible split size is 0.785 mm"));
}

TEST_F(RotaryRunnerTest, JogsMoveToAbsoluteTargetsAndZeroSetsTheStart)
{
    device.setSettingFloat("rotaryJogIncrement", 5.0f);
    RotaryRunner_Galvo &r = open();
    r.pbJogPos->click(); // 5 mm: round(159.15) steps
    EXPECT_EQ(r.lblPosition->text(), QStringLiteral("Pos: 5.000mm"));
    r.pbJogPos->click();
    r.pbJogNeg->click();
    r.pbSetZero->click();
    r.pbJogZero->click();
    EXPECT_EQ(protocol.take(), (QStringList{"move(0, 3000, 159)", "move(0, 3000, 318)",
                                            "move(0, 3000, 159)", "move(0, 3000, 0, relative)",
                                            "move(0, 3000, 0)"}));
    EXPECT_EQ(r.planner.originSteps, 0);
}

TEST_F(RotaryRunnerTest, AJogTheBoardRefusedLeavesThePositionAndIsSaid)
{
    device.setSettingFloat("rotaryJogIncrement", 5.0f);
    RotaryRunner_Galvo &r = open();
    r.pbJogPos->click(); // 5 mm: round(159.15) steps
    ASSERT_EQ(r.planner.originSteps, 159);
    protocol.take();
    const struct
    {
        const char *what;
        QPushButton *button;
    } cases[] = {{"Jog >>", r.pbJogPos}, {"Jog <<", r.pbJogNeg}, {"Go to Zero", r.pbJogZero},
                 {"Set Zero", r.pbSetZero}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        alerts.clear();
        protocol.refuseMoves = 1;
        c.button->click();
        EXPECT_EQ(protocol.take(), QStringList{"refused move"});
        EXPECT_EQ(alerts,
                  QStringList{"Rotary marking | The rotary did not take the move; its position is unchanged."});
        EXPECT_EQ(r.lblPosition->text(), QStringLiteral("Pos: 5.000mm"));
        EXPECT_EQ(r.planner.originSteps, 159);
    }
}

TEST_F(RotaryRunnerTest, MaxShapeSizeTypedTakesEffectAtTheNextStart)
{
    addSquare(60.0f, 8.0f); // 8 mm whole shape
    protocol.rotary->splitByShape = true;
    RotaryRunner_Galvo &r = open();
    r.sbMaxShapeSize->setValue(10.0);
    r.pbStart->click();
    EXPECT_EQ(r.sliceCount, 1); // run whole
    ASSERT_TRUE(runToIdle());
    r.sbMaxShapeSize->setValue(5.0);
    r.pbStart->click();
    EXPECT_EQ(r.sliceCount, 2); // split into ceil(8 / 5) pieces
    ASSERT_TRUE(runToIdle());
    EXPECT_FLOAT_EQ(protocol.rotary->maxShapeSize, 5.0f); // stored at Start
}

TEST_F(RotaryRunnerTest, ExternalStopWinsOverStartInOnePoll)
{
    addSquare(60.0f);
    RotaryRunner_Galvo &r = open();
    protocol.extStop = true;
    protocol.extStart = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.stopPressed; }, kHangMs));
    EXPECT_EQ(r.runTimer, 0); // the stop took the poll
    // The start input, still latched, starts a run at a later poll.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !protocol.jobs.isEmpty(); }, kHangMs));
    EXPECT_TRUE(runToIdle());
}

TEST_F(RotaryRunnerTest, VariableTextMakesTheNextStartRebuildThePlan)
{
    // The design the plan is built from; the first plan is the job road's.
    CutSetting layer;
    PathPtr source = squarePath(60.0f, 0.0f, 2.0f);
    source->layer = &layer;
    addSquare(60.0f);
    host.variableText = true;
    RotaryRunner_Galvo &r = open();
    r.shapes = {source.get()};
    r.pbStart->click();
    ASSERT_TRUE(runToIdle());
    EXPECT_EQ(host.advanced, 1);
    EXPECT_FALSE(r.planReady);

    r.pbStart->click(); // rebuilds from the shapes
    EXPECT_TRUE(r.planReady);
    ASSERT_EQ(plan.items.size(), 1);
    EXPECT_EQ(plan.itemSource.value(plan.items.first()), source.get());
    ASSERT_TRUE(runToIdle());
    EXPECT_EQ(protocol.jobs.size(), 4); // a slice and the closing job, twice
    EXPECT_EQ(host.advanced, 2);
    plan.clear(); // before the layer goes
}

TEST_F(RotaryRunnerTest, FormShowsTheRecordInDisplayLengths)
{
    protocol.rotary->splitSize = 2.5f;
    protocol.rotary->isChuck = false; // a roller: no object diameter here
    RotaryRunner_Galvo &r = open();
    EXPECT_EQ(r.windowTitle(), QStringLiteral("Rotary Marking"));
    EXPECT_EQ(r.pbStart->shortcut(), QKeySequence(QStringLiteral("F2")));
    const struct
    {
        QDoubleSpinBox *box;
        double min, max, step, value;
    } boxes[] = {
        {r.sbSplitSize, 0.01, 100.0, 1.0, 2.5},   {r.sbOverlap, 0.0, 5.0, 0.1, 0.1},
        {r.sbMaxShapeSize, 0.01, 100.0, 1.0, 20.0}, {r.sbOutputCenter, 0.0, 600.0, 1.0, 50.0},
        {r.sbJogDist, 0.0, 1000.0, 2.5, 5.0},
    };
    for (const auto &b : boxes) {
        EXPECT_DOUBLE_EQ(b.box->minimum(), b.min) << b.box->objectName().toStdString();
        EXPECT_DOUBLE_EQ(b.box->maximum(), b.max);
        EXPECT_DOUBLE_EQ(b.box->singleStep(), b.step);
        EXPECT_EQ(b.box->decimals(), 3);
        EXPECT_NEAR(b.box->value(), b.value, 1e-6);
        EXPECT_EQ(b.box->suffix(), QStringLiteral(" mm"));
    }
    EXPECT_FALSE(r.sbObjDiameter->isVisible());
    EXPECT_FALSE(r.sbMaxShapeSize->isEnabled());
    EXPECT_TRUE(r.rbRunByShapes->isChecked());
}

TEST_F(RotaryRunnerTest, UnreadRecordIsNotStoredButTheJogIncrementIs)
{
    protocol.rotary.reset(); // the protocol cannot read the record
    RotaryRunner_Galvo &r = open();
    EXPECT_FALSE(r.configLoaded);
    r.sbJogDist->setValue(7.5);
    r.sbSplitSize->setValue(3.0);
    r.reject();
    EXPECT_FALSE(protocol.rotary.has_value());
    float jog = 0.0f;
    ASSERT_TRUE(device.getSettingFloat("rotaryJogIncrement", jog));
    EXPECT_FLOAT_EQ(jog, 7.5f);
}

TEST_F(RotaryRunnerTest, SanityCheckWarnsOfScansAlongTheRotation)
{
    auto *layer = new CutSetting;
    layer->name = QStringLiteral("C00");
    layer->subLayer(0).type = CutType_Fill;
    layer->subLayer(0).angle = 0.0f;
    layer->subLayer(0).scanOpt = 1;
    plan.layers.append(layer);
    protocol.rotary->splitByShape = true;
    open();
    ASSERT_EQ(alerts.size(), 1); // at the first show
    EXPECT_EQ(alerts.first(),
              QStringLiteral("Possible issues found | Layer C00 sub 0 is not set to fill shapes "
                             "individually,\n    but your rotary is set to run whole shapes.\n\n"
                             "Layer C00 sub 0 is scanning horizontally, along the direction\n   of "
                             "rotation - it would work better to use a scan angle of 90 or 270\n\n"));
}

} // namespace
