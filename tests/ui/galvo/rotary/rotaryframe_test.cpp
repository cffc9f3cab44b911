#include "ui/galvo/rotary/rotaryrunner_frame.h"

#include "app/core/appstate.h"
#include "job/plan/cutplan.h"
#include "model/document/laserdevice.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/galvo/rotary/rotaryrunner_galvo.h"
#include "ui/galvo/rotary/rotarysetupdialog_galvo.h"

#include "fakes/recordinggalvoprotocol.h"
#include "model/shapes/pathfixtures.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The rotary runner on a 100 mm field with the default record (50 mm chuck,
// 5000 steps, 5 mm split, output centre 50): frame segments are 15.707964
// mm long. Its Frame and Show buttons open the frame runner through the
// scripted factory, whose script drives the dialog as the user would.
class RotaryFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RotaryRunner_Frame::busyWaitMs = 0;
        RotaryRunner_Frame::settleMs = 0;
        device.width = 100.0f;
        device.height = 100.0f;
        protocol.device = &device;
        savedBed = appState().workspace.bedSize;
        appState().workspace.bedSize = Point2(100.0f, 100.0f);
        // The runner's input poll stays out of the way unless a test wants it.
        savedProtocol = appState().protocol;
        appState().protocol = nullptr;
    }
    void TearDown() override
    {
        runner.reset();
        appState().protocol = savedProtocol;
        appState().workspace.bedSize = savedBed;
        RotaryRunner_Frame::busyWaitMs = 100;
        RotaryRunner_Frame::settleMs = 30;
    }

    // A design square: the plan's item, which the plan owns, and its source.
    void addSquare(float x, float y = 0.0f, float size = 2.0f)
    {
        sources.push_back(squarePath(x, y, size));
        Shape *item = squarePath(x, y, size).release();
        plan.items.append(item);
        plan.itemSource.insert(item, sources.back().get());
    }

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

    // Presses button and runs the frame dialog with script (the dialog
    // not yet shown); the script's result closes it.
    void frameWith(QPushButton *button, std::function<int(RotaryRunner_Frame &)> script)
    {
        dialogs.answer("RotaryRunner_Frame", [script](QDialog &d) {
            return script(static_cast<RotaryRunner_Frame &>(d));
        });
        button->click();
    }

    // Spins the event loop until pred holds, at most a few seconds.
    template <class Pred>
    static bool spinUntil(Pred pred)
    {
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        return pred();
    }

    static void focus(RotaryRunner_Frame &f, QWidget *w)
    {
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        w->setFocus();
        ASSERT_TRUE(w->hasFocus());
    }

    std::vector<std::unique_ptr<Shape>> sources;
    LaserDevice device;
    RecordingGalvoProtocol protocol;
    CutPlan plan;
    ScriptedDialogs dialogs;
    std::unique_ptr<RotaryRunner_Galvo> runner;
    Protocol *savedProtocol = nullptr;
    Point2 savedBed;
};

const QString kOneOutline = QStringLiteral("galvoSetParams(5 points, 0, 0)");

TEST_F(RotaryFrameTest, ShortDesignFramesOneSegmentUntilTheDialogCloses)
{
    addSquare(60.0f);
    RotaryRunner_Galvo &r = open();
    r.sbSplitSize->setValue(20.0); // Frame reads and stores the form
    frameWith(r.pbFrame, [&](RotaryRunner_Frame &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Rotary Framing"));
        EXPECT_EQ(f.size(), QSize(259, 120));
        EXPECT_EQ(f.pbPrevSlice->text(), QStringLiteral("Previous Slice"));
        EXPECT_EQ(f.pbNextSlice->text(), QStringLiteral("Next Slice"));
        EXPECT_EQ(f.pbPrevSlice->minimumHeight(), 50);
        EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Framing slice 1 of 5"));
        EXPECT_EQ(f.lblStatus->alignment(), Qt::AlignCenter);
        EXPECT_EQ(f.lastSteps, INT_MAX);
        EXPECT_EQ(f.lastFramed, -1);
        EXPECT_EQ(f.segmentCount, 1);
        EXPECT_FALSE(r.pbStart->isEnabled());
        EXPECT_FALSE(r.pbFrame->isEnabled());

        // One 20 mm segment from 9.975 about the centre, middle 19.975:
        // 635 steps (19.949113 mm), so the square traces from 40.050887.
        f.show();
        EXPECT_EQ(protocol.take(),
                  (QStringList{"moveGalvoAxis(0, 635)", "galvoPrepare()", kOneOutline}));
        EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Framing segment 1 of 1"));
        const GalvoAxisMove &m = protocol.moves.at(0);
        EXPECT_EQ(m.minSpeed, 500);
        EXPECT_EQ(m.maxSpeed, 3000);
        EXPECT_EQ(m.accelTimeMs, 100);
        EXPECT_FALSE(m.relative);
        EXPECT_NEAR(protocol.framePaths.at(0).at(1).x, 40.050887f, 1e-4f);
        EXPECT_EQ(protocol.frameOffsets.at(0), Point2(0.0f, 0.0f));
        // The red light runs on the frame timer.
        EXPECT_TRUE(spinUntil([&] { return protocol.calls.contains("galvoStartFrameLoop()"); }));
        protocol.take();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(protocol.take(), QStringList{"galvoStopFrameLoop()"});
    EXPECT_TRUE(r.frameSegments.isEmpty());
    EXPECT_TRUE(r.pbStart->isEnabled());
    EXPECT_TRUE(r.pbFrame->isEnabled());
    GalvoRotaryConfig stored;
    ASSERT_TRUE(protocol.galvoRotarySettings(stored));
    EXPECT_FLOAT_EQ(stored.splitSize, 20.0f);
    EXPECT_FLOAT_EQ(stored.outputCenter, 50.0f);
}

TEST_F(RotaryFrameTest, StepsSkipTheEmptySegmentAndWrapFromButtonsAndKeys)
{
    addSquare(60.0f);
    addSquare(100.0f); // three segments, the middle one empty: 567, 1567 steps
    RotaryRunner_Galvo &r = open();
    frameWith(r.pbFrame, [&](RotaryRunner_Frame &f) {
        EXPECT_EQ(f.segmentCount, 2);
        f.show();
        EXPECT_EQ(protocol.take(),
                  (QStringList{"moveGalvoAxis(0, 567)", "galvoPrepare()", kOneOutline}));
        EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Framing segment 1 of 2"));

        // Back from the first is the last.
        QTest::mouseClick(f.pbPrevSlice, Qt::LeftButton);
        EXPECT_EQ(protocol.take(), (QStringList{"galvoStopFrameLoop()", "moveGalvoAxis(0, 1567)",
                                                "galvoPrepare()", kOneOutline}));
        EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Framing segment 2 of 2"));
        EXPECT_NEAR(protocol.framePaths.last().at(1).x, 50.771244f, 1e-4f);

        // The keys reach the dialog while a button has the focus, which
        // stays where it was.
        focus(f, f.pbNextSlice);
        const struct
        {
            Qt::Key key;
            int index;
        } keys[] = {{Qt::Key_Right, 0}, {Qt::Key_Up, 1},       {Qt::Key_Down, 0},
                    {Qt::Key_Left, 1},  {Qt::Key_PageUp, 0},   {Qt::Key_PageDown, 1}};
        for (const auto &k : keys) {
            QTest::keyClick(f.pbNextSlice, k.key);
            EXPECT_EQ(f.segmentIndex, k.index) << k.key;
            EXPECT_EQ(protocol.moves.last().target, k.index == 0 ? 567 : 1567) << k.key;
        }
        EXPECT_TRUE(f.pbNextSlice->hasFocus());
        return int(QDialog::Rejected);
    });
}

TEST_F(RotaryFrameTest, RefusedMoveFramesAnywayAndARestartSendsTheOutlineAgain)
{
    addSquare(60.0f); // one segment, 567 steps
    RotaryRunner_Galvo &r = open();
    protocol.refuseMoves = 1;
    frameWith(r.pbFrame, [&](RotaryRunner_Frame &f) {
        f.show();
        EXPECT_EQ(protocol.take(),
                  (QStringList{"moveGalvoAxis refused", "galvoPrepare()", kOneOutline}));
        EXPECT_EQ(f.lastSteps, INT_MAX);
        EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Framing slice 1 of 5"));

        // Stepping the one segment: the move is tried again, and the frame
        // the stop emptied gets its outline back.
        f.pbNextSlice->click();
        EXPECT_EQ(protocol.take(), (QStringList{"galvoStopFrameLoop()", "moveGalvoAxis(0, 567)",
                                                "galvoPrepare()", kOneOutline}));
        EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Framing segment 1 of 1"));
        f.pbNextSlice->click();
        EXPECT_EQ(protocol.take(),
                  (QStringList{"galvoStopFrameLoop()", "galvoPrepare()", kOneOutline}));
        return int(QDialog::Rejected);
    });
}

TEST_F(RotaryFrameTest, WaitsForTheMachineEndAfterFiftyTries)
{
    addSquare(60.0f);
    RotaryRunner_Galvo &r = open();
    protocol.busy = true; // never idle
    protocol.busyAsked = 0;
    frameWith(r.pbFrame, [&](RotaryRunner_Frame &f) {
        f.show();
        EXPECT_EQ(protocol.moves.size(), 1);
        // 50 tries before the move and 50 after it.
        EXPECT_EQ(protocol.busyAsked, 2 * RotaryRunner_Frame::busyWaitTries);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(RotaryRunner_Frame::busyWaitTries, 50);
}

TEST_F(RotaryFrameTest, ExternalStopClosesTheDialogAndWithoutConnectionNothingIsTraced)
{
    addSquare(60.0f);
    RotaryRunner_Galvo &r = open();
    frameWith(r.pbFrame, [&](RotaryRunner_Frame &f) {
        f.show();
        protocol.connected = false;
        protocol.stopInput = true;
        protocol.take();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(protocol.take().isEmpty());

        protocol.connected = true;
        EXPECT_TRUE(spinUntil([&] { return !f.isVisible(); }));
        EXPECT_FALSE(protocol.stopInput);
        return f.result();
    });
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"RotaryRunner_Frame"});
}

TEST_F(RotaryFrameTest, MachineInputsStartNothingWhileFraming)
{
    addSquare(60.0f);
    RotaryRunner_Galvo &r = open();
    appState().protocol = &protocol; // the runner polls the machine's inputs
    frameWith(r.pbFrame, [&](RotaryRunner_Frame &f) {
        f.show();
        protocol.frameInput = true;
        EXPECT_TRUE(spinUntil([&] { return !protocol.frameInput; }));
        protocol.startInput = true;
        EXPECT_TRUE(spinUntil([&] { return !protocol.startInput; }));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"RotaryRunner_Frame"});
    EXPECT_FALSE(protocol.calls.contains("runGalvoJob()"));
    EXPECT_EQ(r.runTimer, 0);
}

TEST_F(RotaryFrameTest, NoFramingWhileARunIsUnderWay)
{
    addSquare(60.0f);
    RotaryRunner_Galvo &r = open();
    RotaryRunner_Galvo::idleSleepMs = 0;
    r.pbStart->click(); // a busy machine is refused at Start
    ASSERT_NE(r.runTimer, 0);
    protocol.busy = true; // the run waits before its first slice
    EXPECT_FALSE(r.pbFrame->isEnabled());
    // A frame input queued just before Start, and a press of Show.
    r.on_pbFrame_clicked();
    r.pbShowCenter->click();
    EXPECT_TRUE(dialogs.made().isEmpty());
    protocol.busy = false;
    EXPECT_TRUE(spinUntil([&] { return r.runTimer == 0; }));
    RotaryRunner_Galvo::idleSleepMs = 1;
    EXPECT_TRUE(r.pbFrame->isEnabled());
}

TEST_F(RotaryFrameTest, FrameWithoutDesignGeometryDoesNothing)
{
    plan.items.append(squarePath(60.0f, 0.0f, 2.0f).release()); // no source shape
    RotaryRunner_Galvo &r = open();
    r.sbSplitSize->setValue(20.0);
    r.pbFrame->click();
    EXPECT_TRUE(dialogs.made().isEmpty());
    EXPECT_TRUE(protocol.take().isEmpty());
    GalvoRotaryConfig stored;
    protocol.galvoRotarySettings(stored);
    EXPECT_FLOAT_EQ(stored.splitSize, 5.0f); // the form was not stored
}

TEST_F(RotaryFrameTest, CentreModeShiftsTheLineWithinTheWorkspaceWidthOnEitherAxis)
{
    // The bed is 100 wide and 200 high: the limit is the width on both axes.
    appState().workspace.bedSize = Point2(100.0f, 200.0f);
    const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
    const struct
    {
        int axis;
        float center;
        QList<Point2> line;
    } cases[] = {
        {0, 50.0f, {{50.0f, 10.0f}, {50.0f, 90.0f}, {50.0f, 10.0f}}},
        {1, 30.0f, {{10.0f, 30.0f}, {90.0f, 30.0f}, {10.0f, 30.0f}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.axis);
        GalvoRotaryConfig config;
        config.axis = c.axis;
        config.outputCenter = c.center;
        protocol.setGalvoRotarySettings(config);
        RotaryRunner_Galvo &r = open();
        auto along = [&](const Point2 &p) { return c.axis == 0 ? p.x : p.y; };
        auto across = [&](const Point2 &p) { return c.axis == 0 ? p.y : p.x; };
        frameWith(r.pbShowCenter, [&](RotaryRunner_Frame &f) {
            EXPECT_TRUE(f.centerMode);
            EXPECT_EQ(f.segmentCount, 1);
            EXPECT_EQ(f.pbPrevSlice->text(), QStringLiteral("<<"));
            EXPECT_EQ(f.pbNextSlice->text(), QStringLiteral(">>"));
            EXPECT_EQ(f.pbPrevSlice->toolTip(),
                      QStringLiteral("Click to decrease  (hold Shift or Ctrl to adjust amount)"));
            EXPECT_EQ(f.pbNextSlice->toolTip(),
                      QStringLiteral("Click to increase  (hold Shift or Ctrl to adjust amount)"));
            f.show();
            EXPECT_EQ(protocol.take(),
                      (QStringList{"galvoPrepare()", "galvoSetParams(3 points, 0, 0)"}));
            EXPECT_EQ(protocol.framePaths.last(), c.line);
            EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Center offset = %1.00").arg(c.center));

            focus(f, f.pbNextSlice);
            // 1, 0.5 and 5 mm steps, then 10 mm ones up to the width and
            // down to 0.
            const struct
            {
                Qt::Key key;
                Qt::KeyboardModifiers mods;
                int presses;
                float sum;
            } steps[] = {
                {Qt::Key_Right, Qt::NoModifier, 1, c.center + 1.0f},
                {Qt::Key_Up, Qt::ControlModifier, 1, c.center + 1.5f},
                {Qt::Key_PageUp, Qt::ShiftModifier, 1, c.center + 6.5f},
                {Qt::Key_Right, both, 9, 100.0f},
                {Qt::Key_Left, both, 11, 0.0f},
                {Qt::Key_Down, both, 1, 0.0f},
                {Qt::Key_Right, Qt::ShiftModifier, 1, 5.0f},
            };
            for (const auto &s : steps) {
                for (int i = 0; i < s.presses; ++i)
                    QTest::keyClick(f.pbNextSlice, s.key, s.mods);
                EXPECT_FLOAT_EQ(f.centerBase + f.centerOffset, s.sum) << s.key;
                EXPECT_FLOAT_EQ(along(protocol.frameOffsets.last()), s.sum - c.center);
                EXPECT_EQ(across(protocol.frameOffsets.last()), 0.0f);
                EXPECT_EQ(protocol.framePaths.last(), c.line); // the line, moved by the offset
            }
            EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Center offset = 5.00"));
            // A mouse click with Shift held steps 5 too.
            QTest::mouseClick(f.pbPrevSlice, Qt::LeftButton, Qt::ShiftModifier);
            EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Center offset = 0.00"));
            QTest::mouseClick(f.pbNextSlice, Qt::LeftButton, Qt::ControlModifier);
            EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Center offset = 0.50"));

            // Escape closes it, and the shifted line is still taken.
            QTest::keyClick(f.pbNextSlice, Qt::Key_Escape);
            EXPECT_FALSE(f.isVisible());
            protocol.take();
            return f.result();
        });
        EXPECT_DOUBLE_EQ(r.sbOutputCenter->value(), 0.5);
        // The rotary never turns in centre mode.
        EXPECT_TRUE(protocol.moves.isEmpty());
        EXPECT_EQ(protocol.take(), QStringList{"galvoStopFrameLoop()"});
    }
}

TEST_F(RotaryFrameTest, SetupOpensTheGalvoSetUpWithTheRotarySwitchHidden)
{
    RotaryRunner_Galvo &r = open();
    bool hidden = false;
    dialogs.answer("RotarySetupDialog_Galvo", [&](QDialog &d) {
        hidden = static_cast<RotarySetupDialog_Galvo &>(d).hideEnableSwitch;
        return int(QDialog::Rejected);
    });
    r.pbSetup->click();
    EXPECT_TRUE(hidden);
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"RotarySetupDialog_Galvo"});
}

} // namespace
