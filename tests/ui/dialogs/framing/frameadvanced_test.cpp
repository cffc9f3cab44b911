#include "ui/dialogs/framing/frameadvanced.h"

#include "CoreGui/laser/galvo/galvoflags.h"
#include "app/core/appstate.h"
#include "fakes/recordinggalvoprotocol.h"
#include "fakes/recordingjobroadhost.h"
#include "job/plan/cutplan.h"
#include "model/document/laserdevice.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/variabletext.h"
#include "support/alertrecorder.h"
#include "support/linepath.h"
#include "model/shapes/textshape.h"
#include "model/undo/undomanager.h"
#include "ui/alerts/alertbox.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QCheckBox>
#include <QLabel>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The state record's preferences for the test's life.
struct FramePrefs
{
    FramePrefs() : saved(appState().prefs) { appState().prefs = &prefs; }
    ~FramePrefs() { appState().prefs = saved; }
    AppPrefs prefs;
    AppPrefs *saved;
};

// Two squares: 10 wide at (5, 5) and 5 wide at (20, 5).
struct TwoSquares
{
    TwoSquares()
        : a(linePath(nullptr, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}, true)),
          b(linePath(nullptr, {{20, 5}, {25, 5}, {25, 10}, {20, 10}}, true))
    {
    }
    QList<Shape *> list() const { return {a.get(), b.get()}; }
    std::unique_ptr<Shape> a, b;
};

Point2 jump(float x, float y)
{
    return Point2(-x, -y);
}

// A 100 x 100 bed, an undo history and the modifiers the keys read.
struct LiveBed
{
    LiveBed() : area(appState().workspace.activeSize), undoWas(appState().undoManager)
    {
        appState().workspace.activeSize = Point2(100.0f, 100.0f);
        appState().undoManager = &undo;
        setKeyboardModifiersReader([this] { return held; });
    }
    ~LiveBed()
    {
        setKeyboardModifiersReader({});
        appState().undoManager = undoWas;
        appState().workspace.activeSize = area;
    }
    Point2 area;
    UndoManager *undoWas;
    UndoManager undo;
    Qt::KeyboardModifiers held = Qt::NoModifier;
};

QList<Point2> shifted(const QList<Point2> &path, const Point2 &by)
{
    QList<Point2> out;
    for (const Point2 &p : path)
        out << (p.x < 0.0f ? Point2(p.x - by.x, p.y - by.y) : p + by);
    return out;
}

void expectNear(const Rect2 &a, const Rect2 &b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
    EXPECT_NEAR(a.width, b.width, 1e-3);
    EXPECT_NEAR(a.height, b.height, 1e-3);
}

} // namespace

TEST(FrameAdvanced, HoldsTheBoardsFrameFlagForItsLife)
{
    ASSERT_FALSE(advancedFrameOpen());
    {
        ScriptedDialogs dialogs;
        auto dialog = makeDialog<FrameAdvanced>(nullptr);
        EXPECT_TRUE(advancedFrameOpen());
        EXPECT_EQ(execDialog(*dialog), QDialog::Rejected);
        // Closing is not the end of its life: the caller still reads it.
        EXPECT_TRUE(advancedFrameOpen());
        EXPECT_FALSE(dialog->startRequested);
        EXPECT_FALSE(dialog->startViaMainWindow);
    }
    EXPECT_FALSE(advancedFrameOpen());
}

TEST(FrameAdvanced, AModeChecksItsButtonAndEnablesItsOptions)
{
    struct Case
    {
        int asked, mode;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 0}, {-1, 1}, {7, 1}};
    FrameAdvanced dialog;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        dialog.setFrameMode(c.asked);
        EXPECT_EQ(dialog.frameMode(), c.mode);
        EXPECT_EQ(dialog.pbFrame->isChecked(), c.mode == 1);
        EXPECT_EQ(dialog.pbOFrame->isChecked(), c.mode == 2);
        EXPECT_EQ(dialog.pbCFrame->isChecked(), c.mode == 3);
        EXPECT_EQ(dialog.cbIndividually->isEnabled(), c.mode != 3);
        EXPECT_EQ(dialog.cbOutsideOnly->isEnabled(), c.mode == 3);
    }
    dialog.pbOFrame->click();
    EXPECT_EQ(dialog.frameMode(), 2);
}

// Bounds and hulls, whole and path by path, as the poll sends them.
TEST(FrameAdvanced, ThePollTracesTheChosenOutline)
{
    FramePrefs prefs;
    RecordingGalvoProtocol protocol;
    TwoSquares squares;
    FrameAdvanced dialog;
    dialog.protocol = &protocol;
    dialog.setShapes(squares.list(), {});
    dialog.configure(false, true, true, true, false);
    dialog.setFrameMode(1);
    dialog.cbIndividually->setChecked(false);
    dialog.beginFraming();
    EXPECT_TRUE(dialog.framingBegun());
    EXPECT_EQ(dialog.lblModeStatus->text(), QString());
    dialog.poll();
    dialog.poll();
    EXPECT_EQ(protocol.take(), (QStringList{"galvoPrepare()", "galvoSetParams(4 points, 0, 0)",
                                            "galvoStartFrameLoop()", "galvoStartFrameLoop()"}));
    // The whole job's bounds: four traced corners, no jump, not closed.
    EXPECT_EQ(protocol.framePaths.last(), (QList<Point2>{{5, 5}, {25, 5}, {25, 15}, {5, 15}}));

    // Path by path: a jump to each first corner, then the closed outline.
    dialog.cbIndividually->setChecked(true);
    dialog.poll();
    EXPECT_EQ(protocol.framePaths.last(),
              (QList<Point2>{jump(5, 5), {15, 5}, {15, 15}, {5, 15}, {5, 5}, jump(20, 5), {25, 5}, {25, 10},
                             {20, 10}, {20, 5}}));
    // The hull of each path from its largest x, counter-clockwise, its
    // first point once more at the end.
    dialog.pbOFrame->click();
    dialog.poll();
    EXPECT_EQ(protocol.framePaths.last(),
              (QList<Point2>{jump(15, 15), {15, 15}, {5, 15}, {5, 5}, {15, 5}, {15, 15}, {15, 15}, jump(25, 10),
                             {25, 10}, {20, 10}, {20, 5}, {25, 5}, {25, 10}, {25, 10}}));
    dialog.cbIndividually->setChecked(false);
    dialog.poll();
    EXPECT_EQ(protocol.framePaths.last(),
              (QList<Point2>{{25, 10}, {15, 15}, {5, 15}, {5, 5}, {25, 5}, {25, 10}}));
    // The contours of the outermost shapes.
    dialog.pbCFrame->click();
    protocol.take();
    dialog.poll();
    EXPECT_EQ(protocol.framePaths.last(),
              (QList<Point2>{jump(5, 5), {15, 5}, {15, 15}, {5, 15}, {5, 5}, jump(20, 5), {25, 5}, {25, 10},
                             {20, 10}, {20, 5}}));
    EXPECT_EQ(protocol.take(), (QStringList{"galvoSetParams(10 points, 0, 0)", "galvoStartFrameLoop()"}));
    // Mode 0 traces nothing, unless tool layers only is checked.
    dialog.setFrameMode(0);
    EXPECT_TRUE(dialog.currentFramePath().isEmpty());
    dialog.cbToolLayersOnly->setChecked(true);
    EXPECT_EQ(dialog.currentFramePath(), dialog.outlines().path(FrameOutlines::ContourTool));
    dialog.cbToolLayersOnly->setChecked(false);
    // Not connected: the poll touches nothing.
    protocol.connected = false;
    dialog.pbFrame->click();
    dialog.poll();
    EXPECT_TRUE(protocol.take().isEmpty());
}

TEST(FrameAdvanced, StartHandsTheJobBackOnceTheMachineIsFreeToCallersThatRunIt)
{
    FramePrefs prefs;
    QStringList boxes;
    setAlertHandler([&](const AlertBoxRequest &box) {
        boxes << box.title + QLatin1Char('|') + box.text;
        return 0;
    });
    RecordingGalvoProtocol protocol;
    {
        // The door open: the warning and nothing else.
        FrameAdvanced dialog;
        dialog.protocol = &protocol;
        dialog.configure(false, true, true, true, false);
        protocol.doorOpen = true;
        protocol.take();
        dialog.pbStart->click();
        EXPECT_EQ(boxes, QStringList{"Cannot start with door open|Please close door / check the door switch and "
                                     "try again"});
        EXPECT_FALSE(dialog.startRequested);
        EXPECT_TRUE(protocol.take().isEmpty());
        protocol.doorOpen = false;

        // Busy for three more answers: it waits them out, then accepts.
        protocol.busyQueries = 3;
        dialog.beginFraming();
        protocol.take();
        dialog.pbStart->click();
        EXPECT_TRUE(dialog.startRequested);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_EQ(protocol.busyQueries, 0);
        EXPECT_FALSE(dialog.framingBegun());
        const QStringList calls = protocol.take();
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls.first(), QStringLiteral("galvoStopFrameLoop()"));
    }
    {
        // A machine that stays busy does not hold the dialog for ever, and
        // nothing starts over it: the dialog goes back to framing.
        const int limit = FrameAdvanced::busyWaitLimitMs;
        FrameAdvanced::busyWaitLimitMs = 30;
        protocol.busy = true;
        FrameAdvanced dialog;
        dialog.protocol = &protocol;
        dialog.configure(false, true, true, true, false);
        protocol.take();
        dialog.pbStart->click();
        EXPECT_FALSE(dialog.startRequested);
        EXPECT_NE(dialog.result(), int(QDialog::Accepted));
        EXPECT_TRUE(dialog.framingBegun());
        EXPECT_EQ(protocol.take(), (QStringList{"galvoStopFrameLoop()", "galvoPrepare()"}));
        FrameAdvanced::busyWaitLimitMs = limit;
    }
    EXPECT_EQ(FrameAdvanced::kBusyWaitLimitMs, 5000);
    setAlertHandler(nullptr);
}

TEST(FrameAdvanced, TheChoicesAreKeptAsTheFramingPreferences)
{
    FramePrefs prefs;
    EXPECT_EQ(prefs.prefs.frameMode, 1);
    EXPECT_TRUE(prefs.prefs.frameIndividually);
    EXPECT_TRUE(prefs.prefs.frameOutsideOnly);
    EXPECT_FALSE(prefs.prefs.frameImageBounds);
    EXPECT_FALSE(prefs.prefs.frameToolsOnly);
    for (int stored : {7, -1}) {
        prefs.prefs.frameMode = stored;
        FrameAdvanced dialog;
        EXPECT_EQ(dialog.frameMode(), 1) << stored;
    }
    prefs.prefs.frameMode = 3;
    prefs.prefs.frameIndividually = false;
    prefs.prefs.frameImageBounds = true;
    {
        FrameAdvanced dialog;
        EXPECT_EQ(dialog.frameMode(), 3);
        EXPECT_FALSE(dialog.cbIndividually->isChecked());
        EXPECT_TRUE(dialog.cbImageBounds->isChecked());
        dialog.setFrameMode(2);
        dialog.cbToolLayersOnly->setChecked(true);
    }
    EXPECT_EQ(prefs.prefs.frameMode, 2);
    EXPECT_TRUE(prefs.prefs.frameToolsOnly);
    EXPECT_EQ(prefs.prefs.toJson().value(QStringLiteral("Frame_Mode")).toInt(), 2);
    EXPECT_TRUE(prefs.prefs.toJson().value(QStringLiteral("Frame_ToolsOnly")).toBool());
}

TEST(FrameAdvanced, ClosingStopsTheLiveFrame)
{
    FramePrefs prefs;
    RecordingGalvoProtocol protocol;
    FrameAdvanced dialog;
    dialog.protocol = &protocol;
    dialog.beginFraming();
    protocol.take();
    dialog.reject();
    EXPECT_EQ(protocol.take(), QStringList{"galvoStopFrameLoop()"});
    EXPECT_FALSE(dialog.framingBegun());
}

// The key table: steps by the modifiers held (read from the application),
// the arrows swapped on a mirrored device, a move off the bed refused
// without a trace; closing leaves the moves and the rotation as one undo
// step that restores the design.
TEST(FrameAdvanced, TheKeysMoveScaleAndRotateTheDesignAsOneUndoStep)
{
    FramePrefs prefs;
    LiveBed bed;
    RecordingGalvoProtocol protocol;
    TwoSquares squares;
    const Rect2 aWas = squares.a->bounds(), bWas = squares.b->bounds();
    {
        FrameAdvanced dialog;
        dialog.protocol = &protocol;
        dialog.setShapes(squares.list(), {});
        dialog.configure(true, true, true, true, true);
        dialog.setFrameMode(1);
        dialog.cbIndividually->setChecked(false);

        QTest::keyClick(&dialog, Qt::Key_Right);
        EXPECT_EQ(dialog.liveOffset, Point2(5, 0));
        bed.held = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::keyClick(&dialog, Qt::Key_Left);
        EXPECT_NEAR(dialog.liveOffset.x, 4.9f, 1e-5);
        prefs.prefs.mirrorX = true;
        QTest::keyClick(&dialog, Qt::Key_Left);
        EXPECT_NEAR(dialog.liveOffset.x, 5.0f, 1e-5);
        prefs.prefs.mirrorX = false;
        expectNear(squares.a->bounds(), Rect2(aWas.x + 5, aWas.y, aWas.width, aWas.height));
        // A pure move keeps the outline and sends it with the new offset.
        dialog.poll();
        EXPECT_EQ(protocol.framePaths.last(), (QList<Point2>{{5, 5}, {25, 5}, {25, 15}, {5, 15}}));
        EXPECT_NEAR(protocol.frameOffsets.last().x, 5.0f, 1e-5);

        // Shift: 20 to the left puts the job at x = -10: nothing changes.
        bed.held = Qt::ShiftModifier;
        protocol.take();
        QTest::keyClick(&dialog, Qt::Key_Left);
        EXPECT_NEAR(dialog.liveOffset.x, 5.0f, 1e-5);
        dialog.poll();
        EXPECT_EQ(protocol.take(), QStringList{"galvoStartFrameLoop()"});

        bed.held = Qt::NoModifier;
        QTest::keyClick(&dialog, Qt::Key_Period);
        EXPECT_FLOAT_EQ(dialog.liveRotation(), 0.2617994f);
        QTest::keyClick(&dialog, Qt::Key_Up);
        EXPECT_NEAR(dialog.liveOffset.y, 5.0f, 1e-5);
        // F1 cycles the modes.
        QTest::keyClick(&dialog, Qt::Key_F1);
        EXPECT_EQ(dialog.frameMode(), 2);
        QTest::keyClick(&dialog, Qt::Key_F1);
        QTest::keyClick(&dialog, Qt::Key_F1);
        EXPECT_EQ(dialog.frameMode(), 1);
        EXPECT_FALSE(bed.undo.canUndo()) << "the live transform is pushed on closing";
    }
    ASSERT_TRUE(bed.undo.canUndo());
    bed.undo.undo();
    EXPECT_FALSE(bed.undo.canUndo()) << "one step";
    expectNear(squares.a->bounds(), aWas);
    expectNear(squares.b->bounds(), bWas);
}

TEST(FrameAdvanced, ALiveScaleBelowATenthGoesBackToFullSize)
{
    FramePrefs prefs;
    LiveBed bed;
    TwoSquares squares;
    FrameAdvanced dialog;
    dialog.setShapes(squares.list(), {});
    bed.held = Qt::ShiftModifier;
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(&dialog, Qt::Key_PageDown);
    bed.held = Qt::ControlModifier | Qt::ShiftModifier;
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(&dialog, Qt::Key_PageDown);
    EXPECT_NEAR(dialog.liveScale(), 0.12f, 1e-4);
    bed.held = Qt::NoModifier;
    QTest::keyClick(&dialog, Qt::Key_PageDown);
    EXPECT_EQ(dialog.liveScale(), 1.0f);
    // Not allowed to scale: Page Up changes nothing.
    dialog.configure(true, false, false, true, true);
    QTest::keyClick(&dialog, Qt::Key_PageUp);
    QTest::keyClick(&dialog, Qt::Key_Period);
    EXPECT_EQ(dialog.liveScale(), 1.0f);
    EXPECT_EQ(dialog.liveRotation(), 0.0f);
}

// An arrow key in a filtered control (a check box, a mode button, Close)
// leaves the control as it was and reaches the dialog's keys with the
// modifiers held; a control that is not filtered keeps its arrows.
TEST(FrameAdvanced, ArrowKeysInItsControlsReachTheDialog)
{
    FramePrefs prefs;
    LiveBed bed;
    TwoSquares squares;
    FrameAdvanced dialog;
    dialog.setShapes(squares.list(), {});
    dialog.show();
    bed.held = Qt::ControlModifier;
    const bool repeat = dialog.cbRepeat->isChecked();
    dialog.cbRepeat->setFocus();
    QTest::keyClick(dialog.cbRepeat, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(dialog.liveOffset, Point2(-1, 0));
    EXPECT_EQ(dialog.cbRepeat->isChecked(), repeat);
    QWidget *close = dialog.buttonBox->button(QDialogButtonBox::Close);
    QTest::keyClick(close, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(dialog.pbFrame, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(dialog.pbFrame, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(dialog.liveOffset, Point2(-1, -1));
    EXPECT_TRUE(dialog.isVisible());

    dialog.sbRepeatCount->setEnabled(true);
    QTest::keyClick(dialog.sbRepeatCount, Qt::Key_Up);
    EXPECT_EQ(dialog.sbRepeatCount->value(), 2);
    EXPECT_EQ(dialog.liveOffset, Point2(-1, -1));
}

// Shapes left where they are (the material test): after a move, "Image
// Bounds" sends its one-point frame, recomputes, and the outline sent plus
// its offset lies on the moved design.
TEST(FrameAdvanced, ARecomputedOutlineOfUnmovedShapesLandsWhereTheyWereMoved)
{
    FramePrefs prefs;
    LiveBed bed;
    RecordingGalvoProtocol protocol;
    TwoSquares squares;
    FrameAdvanced dialog;
    dialog.protocol = &protocol;
    dialog.setShapes(squares.list(), {});
    dialog.configure(true, false, false, false, false);
    dialog.setFrameMode(1);
    dialog.cbIndividually->setChecked(false);
    QTest::keyClick(&dialog, Qt::Key_Right);
    EXPECT_EQ(squares.a->bounds().x, 5.0f) << "the shapes stay";
    protocol.framePaths.clear();
    protocol.frameOffsets.clear();
    dialog.cbImageBounds->click();
    dialog.poll();
    ASSERT_EQ(protocol.framePaths.size(), 2);
    EXPECT_EQ(protocol.framePaths.first(), QList<Point2>{Point2(0, 0)});
    EXPECT_EQ(shifted(protocol.framePaths.last(), protocol.frameOffsets.last()),
              (QList<Point2>{{10, 5}, {30, 5}, {30, 15}, {10, 15}}));
}

// Shapes moved and then rotated: the bounds the move check uses are where
// the outline is kept, so a move to just inside the bed is taken and one
// just beyond refused.
TEST(FrameAdvanced, AfterAMoveAndARotationTheMoveCheckUsesTheBedEdges)
{
    FramePrefs prefs;
    LiveBed bed;
    std::unique_ptr<Shape> square(linePath(nullptr, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}, true));
    FrameAdvanced dialog;
    dialog.setShapes({square.get()}, {});
    QTest::keyClick(&dialog, Qt::Key_Right); // 5
    QTest::keyClick(&dialog, Qt::Key_Period); // 15 degrees about (15, 10)
    // Rotated, the square is 10 (cos 15 + sin 15) = 12.247 wide from
    // x = 15 - 6.124 = 8.876 on the moved design.
    expectNear(square->bounds(), Rect2(8.876f, 3.876f, 12.247f, 12.247f));
    prefs.prefs.controlMoveIncrement = 76.0f;
    bed.held = Qt::ControlModifier;
    QTest::keyClick(&dialog, Qt::Key_Right); // right edge at 97.12
    EXPECT_NEAR(dialog.liveOffset.x, 81.0f, 1e-4);
    prefs.prefs.controlMoveIncrement = 3.0f;
    QTest::keyClick(&dialog, Qt::Key_Right); // 100.12: beyond
    EXPECT_NEAR(dialog.liveOffset.x, 81.0f, 1e-4);
    prefs.prefs.controlMoveIncrement = 2.5f;
    QTest::keyClick(&dialog, Qt::Key_Right); // 99.62
    EXPECT_NEAR(dialog.liveOffset.x, 83.5f, 1e-4);
}

// The output values of variable text are shown while the dialog frames;
// it switches them off again only when it was the one to switch them on.
TEST(FrameAdvanced, TheVariableTextOutputSwitchIsLeftAsItWasFound)
{
    FramePrefs prefs;
    TwoSquares squares;
    for (bool before : {false, true}) {
        variableTextEnabled = before;
        {
            FrameAdvanced dialog;
            dialog.setShapes(squares.list(), {});
            EXPECT_TRUE(variableTextEnabled);
        }
        EXPECT_EQ(variableTextEnabled, before);
    }
    variableTextEnabled = false;
}

namespace {

// A live-framing dialog that runs its jobs inside it, over the recording
// galvo and a recording job road; each run keeps the machine busy for a
// few polls.
struct RunRig
{
    RunRig()
    {
        frameRepeatCount = 0;
        setJobRoadHost(&host);
        host.onGenerate = [this] { protocol.busyQueries = busyPolls; };
        dialog.protocol = &protocol;
        dialog.setShapes(squares.list(), {});
        dialog.configure(true, true, true, true, true);
        dialog.beginFraming();
        protocol.take();
    }
    ~RunRig()
    {
        setJobRoadHost(nullptr);
        frameRepeatCount = 0;
    }
    // Polls until the dialog frames again (bounded).
    void runOut(int passes = 60)
    {
        for (int i = 0; i < passes && dialog.running(); ++i)
            dialog.poll();
    }
    int runs() const { return int(host.calls.count(QStringLiteral("generateMachineJob(plan)"))); }

    FramePrefs prefs;
    RecordingGalvoProtocol protocol;
    RecordingJobRoadHost host;
    TwoSquares squares;
    int busyPolls = 2;
    FrameAdvanced dialog;
};

} // namespace

// Repeat 3 from a count of 0 runs three times; from 5 it runs once. Each
// counted run sets the board's end-of-job outputs; then the machine frames
// again.
TEST(FrameAdvanced, RepeatRunsUntilTheCountIsReached)
{
    for (int from : {0, 5}) {
        SCOPED_TRACE(from);
        RunRig rig;
        frameRepeatCount = from;
        rig.dialog.cbRepeat->setChecked(true);
        EXPECT_TRUE(rig.dialog.sbRepeatCount->isEnabled());
        rig.dialog.sbRepeatCount->setValue(3);
        rig.dialog.pbStart->click();
        EXPECT_TRUE(rig.dialog.running());
        EXPECT_TRUE(rig.dialog.pbStop->isEnabled());
        rig.runOut();
        EXPECT_FALSE(rig.dialog.running());
        const int expected = from == 0 ? 3 : 1;
        EXPECT_EQ(rig.runs(), expected);
        EXPECT_EQ(frameRepeatCount, from + expected);
        EXPECT_EQ(rig.host.calls.count(QStringLiteral("outputJob(0, plan)")), 1) << "the plan is kept";
        EXPECT_EQ(rig.dialog.lbCounter->text(), QStringLiteral("Count: %1").arg(from + expected));
        const QStringList calls = rig.protocol.take();
        EXPECT_EQ(calls.count(QStringLiteral("RestoreStatusOutputs()")), expected);
        EXPECT_EQ(calls.first(), QStringLiteral("galvoStopFrameLoop()"));
        EXPECT_EQ(calls.last(), QStringLiteral("galvoPrepare()"));
        EXPECT_FALSE(rig.dialog.pbStop->isEnabled());
        // Framing again: the outline is sent anew.
        rig.dialog.poll();
        EXPECT_EQ(rig.protocol.take().first().left(14), QStringLiteral("galvoSetParams"));
    }
}

// Stop At 2 reached: Start is disabled and an external start only writes
// its debug line. Run Continuously goes on past Stop At; Stop ends the run
// without counting or repeating it, and so does the external stop input.
TEST(FrameAdvanced, StopAtRefusesStartsAndStoppedRunsAreNotCounted)
{
    RunRig rig;
    rig.dialog.sbStopAt->setValue(2);
    frameRepeatCount = 2;
    rig.dialog.cbStopAt->setChecked(true);
    EXPECT_FALSE(rig.dialog.pbStart->isEnabled());
    rig.protocol.startInput = true;
    rig.dialog.poll();
    EXPECT_TRUE(rig.host.calls.isEmpty());
    EXPECT_FALSE(rig.dialog.running());

    rig.dialog.cbContinuous->setChecked(true);
    rig.dialog.pbResetCounter->click();
    EXPECT_EQ(frameRepeatCount, 0);
    EXPECT_TRUE(rig.dialog.pbStart->isEnabled());
    rig.dialog.pbStart->click();
    for (int i = 0; i < 40 && frameRepeatCount < 4; ++i)
        rig.dialog.poll();
    EXPECT_EQ(frameRepeatCount, 4) << "continuous runs go past Stop At";
    EXPECT_TRUE(rig.dialog.running());
    rig.protocol.busyQueries = 1000; // the fifth run is under way
    const int runs = rig.runs();
    rig.dialog.pbStop->click();
    rig.protocol.busyQueries = 0;
    rig.runOut();
    EXPECT_FALSE(rig.dialog.running());
    EXPECT_EQ(rig.runs(), runs) << "not repeated";
    EXPECT_EQ(frameRepeatCount, 4 + 0) << "not counted";

    // The external stop input while a run is busy.
    rig.dialog.cbStopAt->setChecked(false);
    rig.dialog.pbStart->click();
    ASSERT_TRUE(rig.dialog.running());
    rig.protocol.busyQueries = 1000;
    rig.protocol.stopInput = true;
    rig.dialog.poll();
    EXPECT_TRUE(rig.protocol.take().contains(QStringLiteral("stop()")));
    rig.protocol.busyQueries = 0;
    rig.runOut();
    EXPECT_EQ(frameRepeatCount, 4);
    // While framing, the external stop input closes the dialog.
    rig.dialog.show();
    rig.protocol.stopInput = true;
    rig.dialog.poll();
    EXPECT_FALSE(rig.dialog.isVisible());
}

// A Stop the machine did not take, from the button or the stop input, is
// said; the run is neither counted nor repeated.
TEST(FrameAdvanced, AStopTheMachineDidNotTakeIsSaid)
{
    AlertRecorder boxes;
    for (const bool input : {false, true}) {
        SCOPED_TRACE(input);
        boxes.titles.clear();
        RunRig rig;
        rig.dialog.cbContinuous->setChecked(true);
        rig.protocol.stopAnswer = false;
        rig.dialog.pbStart->click();
        ASSERT_TRUE(rig.dialog.running());
        rig.protocol.busyQueries = 1000;
        if (input) {
            rig.protocol.stopInput = true;
            rig.dialog.poll();
        } else {
            rig.dialog.pbStop->click();
        }
        EXPECT_TRUE(rig.protocol.take().contains(QStringLiteral("stop()")));
        EXPECT_EQ(boxes.titles, QStringList{"Stop not confirmed"});
        rig.protocol.busyQueries = 0; // the run ends by itself
        rig.runOut();
        EXPECT_FALSE(rig.dialog.running());
        EXPECT_EQ(rig.runs(), 1);
        EXPECT_EQ(frameRepeatCount, 0);
    }
}

// A design with a serial number that advances per job is built again for
// every repeat, so each part gets its own number; a plain design keeps its
// plan (see above).
TEST(FrameAdvanced, EveryRepeatOfAnAdvancingSerialNumberIsBuiltAgain)
{
    ProjectDocument document;
    ProjectDocument *documentWas = appState().document;
    appState().document = &document;
    VariableText &text = variableText();
    const VariableText textWas = text;
    text.autoAdvance = true;
    text.current = 7;
    CutSetting layer;
    layer.doOutput = true;
    auto *serial = new TextShape;
    serial->setText(QStringLiteral("dd"));
    serial->variableMode = 3;
    serial->layer = &layer;
    document.addShape(serial, false);
    ASSERT_TRUE(document.hasVariableTextShapes());
    {
        RunRig rig;
        // The window builds with the number of the moment and then advances it.
        QList<int32_t> built, marked;
        rig.host.onOutputJob = [&](CutPlan &) {
            built << text.current;
            text.advanceSerial();
        };
        rig.host.onGenerate = [&] {
            marked << built.last();
            rig.protocol.busyQueries = rig.busyPolls;
        };
        rig.dialog.cbRepeat->setChecked(true);
        rig.dialog.sbRepeatCount->setValue(3);
        rig.dialog.pbStart->click();
        rig.runOut();
        EXPECT_FALSE(rig.dialog.running());
        EXPECT_EQ(marked, (QList<int32_t>{7, 8, 9}));
    }
    text = textWas;
    appState().document = documentWas;
}

// The door opens during the first run of Repeat 3: the second run is not
// started, the warning says why and the dialog frames again.
TEST(FrameAdvanced, ARepeatNeverStartsWithTheDoorOpen)
{
    QStringList boxes;
    setAlertHandler([&](const AlertBoxRequest &box) {
        boxes << box.title;
        return 0;
    });
    RunRig rig;
    rig.dialog.cbRepeat->setChecked(true);
    rig.dialog.sbRepeatCount->setValue(3);
    rig.dialog.pbStart->click();
    rig.protocol.doorOpen = true;
    rig.runOut();
    EXPECT_FALSE(rig.dialog.running());
    EXPECT_EQ(rig.runs(), 1);
    EXPECT_EQ(frameRepeatCount, 1);
    EXPECT_EQ(boxes, QStringList{"Cannot start with door open"});
    setAlertHandler(nullptr);
}

// Start's other ends: a declined checklist and an aborted build go back to
// framing; an aborted build whose problem shapes are to be shown closes the
// dialog; a rotary device hands the start to the main window; Pause with
// the door open does not resume.
TEST(FrameAdvanced, StartsThatDoNotRunGoBackToFramingOrClose)
{
    QStringList boxes;
    const int answer = 1; // No
    setAlertHandler([&](const AlertBoxRequest &box) {
        boxes << box.title;
        return answer;
    });
    LaserDevice device;
    device.setSettingBool("Checklist", true);
    device.checklist = QStringLiteral("Lid closed?");
    LaserDevice *deviceWas = appState().device;
    appState().device = &device;
    {
        RunRig rig;
        rig.dialog.pbStart->click();
        EXPECT_EQ(boxes, QStringList{"Confirm Start"});
        EXPECT_FALSE(rig.dialog.running());
        EXPECT_TRUE(rig.dialog.framingBegun());
        EXPECT_TRUE(rig.host.calls.isEmpty());
        EXPECT_EQ(rig.protocol.take(), (QStringList{"galvoStopFrameLoop()", "galvoPrepare()"}));
    }
    appState().device = deviceWas;
    {
        RunRig rig;
        rig.host.onOutputJob = [](CutPlan &plan) { plan.aborted = true; };
        rig.dialog.pbStart->click();
        EXPECT_FALSE(rig.dialog.running());
        EXPECT_TRUE(rig.dialog.framingBegun());
        EXPECT_NE(rig.dialog.result(), int(QDialog::Accepted));
        rig.host.onOutputJob = [](CutPlan &plan) { plan.aborted = plan.problemsSelected = true; };
        rig.dialog.pbStart->click();
        EXPECT_EQ(rig.dialog.result(), int(QDialog::Accepted));
        EXPECT_EQ(rig.runs(), 0);
    }
    {
        RunRig rig;
        rig.dialog.pbStart->click();
        rig.protocol.busyQueries = 1000;
        rig.protocol.machinePaused = true;
        rig.protocol.doorOpen = true;
        rig.dialog.poll();
        EXPECT_EQ(rig.dialog.pbPause->text(), QStringLiteral("Resume"));
        rig.protocol.take();
        boxes.clear();
        rig.dialog.pbPause->click();
        EXPECT_EQ(boxes, QStringList{"Cannot resume with door open"});
        EXPECT_FALSE(rig.protocol.take().contains(QStringLiteral("resume()")));
        rig.protocol.doorOpen = false;
        rig.dialog.pbPause->click();
        EXPECT_TRUE(rig.protocol.take().contains(QStringLiteral("resume()")));

        // A pause or resume the board did not take is said.
        boxes.clear();
        rig.protocol.machinePaused = false;
        rig.protocol.pauseAnswer = false;
        rig.dialog.pbPause->click();
        rig.protocol.machinePaused = true;
        rig.protocol.resumeAnswer = false;
        rig.dialog.pbPause->click();
        EXPECT_EQ(boxes, (QStringList{"Pause", "Resume"}));
        rig.protocol.machinePaused = false;
        rig.protocol.busyQueries = 0;
        rig.runOut();
    }
    setAlertHandler(nullptr);
}

// The status line names a cylinder correction in the user's units.
TEST(FrameAdvanced, TheStatusLineNamesTheCylinderCorrection)
{
    LaserDevice device;
    device.setSettingFloat("ccDiameter", 60.0f);
    device.setSettingInt("ccAxis", 1);
    device.setSettingBool("ccConvex", false);
    RunRig rig;
    rig.protocol.device = &device;
    rig.protocol.setCylinderCorrectionEnabled(true);
    Units &units = appState().uiUnits;
    const Units was = units;
    units.lengthFactor = 1.0f;
    units.lengthAbbrev = QStringLiteral("mm");
    rig.dialog.beginFraming();
    EXPECT_EQ(rig.dialog.lblModeStatus->text(),
              QString::fromUtf8("Cylinder Correction Enabled: Ø 60mm, Mirror Dist: 100mm, Y axis, Concave"));
    rig.protocol.setCylinderCorrectionEnabled(false);
    rig.dialog.beginFraming();
    EXPECT_TRUE(rig.dialog.lblModeStatus->text().isEmpty());
    units = was;
    rig.protocol.device = nullptr;
}
