/*
 * Sends keys, clicks, focus changes, gestures and input-method text to the canvas and checks what
 * reaches the current tool, the recording host and the undo history. Each test builds a CanvasRig,
 * then makes a tool current either through the host's selectTool or by planting a ScriptedTool
 * with installScripted. The host's call log, the tool's call log and the undo list all accumulate,
 * so tests clear them or plant a new tool before the step they measure. Key presses mostly go
 * through key(), which can leave a key held down by omitting its release.
 */
#include "canvasrig.h"

#include "app/core/debuglog.h"
#include "model/shapes/bitmapshape.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undotransformcommands.h"
#include "ui/canvas/viewscale.h"

#include <QGestureEvent>
#include <QInputMethodEvent>
#include <QPinchGesture>

#include <gtest/gtest.h>

namespace {

// A tool that records what reaches it and answers as told.
class ScriptedTool : public UITool
{
public:
    explicit ScriptedTool(EditWindow *canvas) : UITool(canvas) {}
    void mousePress(Point2 &) override { calls << "press"; }
    void refresh() override { calls << "refresh"; }
    void mouseMove(Point2 &) override { calls << "move"; }
    void mouseRelease(Point2 &) override { calls << "release"; }
    bool isBusy() override { return busy; }
    bool allowsEditCommands() override { return editCommands; }
    bool cancel() override
    {
        calls << "cancel";
        return cancels;
    }
    void drawOverlay(QPainter *, const QTransform &) override {}
    // The key is logged even when it is refused. With takesKeys false the canvas goes on to its
    // own handling of the key.
    bool keyPress(QKeyEvent *e) override
    {
        calls << QStringLiteral("key %1").arg(e->key());
        return takesKeys;
    }
    bool insertText(const QString &text) override
    {
        calls << QStringLiteral("text %1").arg(text);
        return true;
    }
    const char *name() const override { return "Scripted"; }

    QStringList calls;
    bool busy = false;
    bool editCommands = true;
    bool cancels = false;
    bool takesKeys = false;
};

// Makes a scripted tool current under an id whose own tool has not landed.
ScriptedTool *installScripted(EditWindow &canvas, int id)
{
    // Lets the canvas put away its present tool in the usual way before the id and the tool are
    // set by hand.
    canvas.setTool(0);
    auto *tool = new ScriptedTool(&canvas);
    canvas.toolId = id;
    // The canvas owns the tool from here on, so the returned pointer is good only until the next
    // tool change.
    canvas.tool.reset(tool);
    return tool;
}

// With release false the key stays down for the steps that follow; with repeat true the events are
// marked as auto-repeat.
void key(EditWindow &canvas, int k, Qt::KeyboardModifiers mods = {}, bool release = true, bool repeat = false)
{
    QKeyEvent press(QEvent::KeyPress, k, mods, QString(), repeat);
    // Qt updates the application's modifier state from spontaneous key events only, so code that
    // asks the application for modifiers would miss those of a plain sent event.
    QSpontaneKeyEvent::setSpontaneous(&press);
    qApp->notify(&canvas, &press);
    if (release) {
        QKeyEvent up(QEvent::KeyRelease, k, mods, QString(), repeat);
        QSpontaneKeyEvent::setSpontaneous(&up);
        qApp->notify(&canvas, &up);
    }
}

} // namespace

TEST(EditWindowInput, SpaceHoldsTheViewDragAndGivesTheToolBack)
{
    CanvasRig rig;
    rig.host->selectTool(1);
    key(rig.canvas, Qt::Key_Space, {}, false);
    EXPECT_TRUE(rig.canvas.spaceViewDrag);
    EXPECT_EQ(rig.canvas.toolId, ToolViewDrag);
    EXPECT_TRUE(rig.canvas.leftButtonViewDrag);
    // Held down, Space repeats without switching again.
    key(rig.canvas, Qt::Key_Space, {}, false, true);
    EXPECT_EQ(rig.host->count("selectTool 15"), 1);
    // The left button pans while the view drag lasts.
    QTest::mousePress(&rig.canvas, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(rig.canvas.panning);
    QTest::mouseRelease(&rig.canvas, Qt::LeftButton, {}, QPoint(60, 50));
    EXPECT_FALSE(rig.canvas.panning);
    // Sent by hand because key() would press Space a second time first.
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, {});
    QApplication::sendEvent(&rig.canvas, &up);
    EXPECT_FALSE(rig.canvas.spaceViewDrag);
    EXPECT_EQ(rig.canvas.toolId, ToolSelection);
    EXPECT_FALSE(rig.canvas.leftButtonViewDrag);

    // A busy tool keeps Space from switching, and the release then selects nothing.
    ScriptedTool *busy = installScripted(rig.canvas, 27);
    busy->busy = true;
    // The first half of the test left its own selectTool calls in the log.
    rig.host->calls.clear();
    key(rig.canvas, Qt::Key_Space);
    EXPECT_FALSE(rig.canvas.spaceViewDrag);
    EXPECT_TRUE(rig.host->calls.isEmpty()) << rig.host->calls.join(", ").toStdString();
}

TEST(EditWindowInput, SpaceDragEndsWhenTheKeyboardGoesElsewhere)
{
    CanvasRig rig;
    rig.host->selectTool(1);
    key(rig.canvas, Qt::Key_Space, {}, false);
    ASSERT_TRUE(rig.canvas.spaceViewDrag);
    // Once the focus is gone the canvas may never see Space released, so losing it has to end the
    // drag by itself.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&rig.canvas, &out);
    EXPECT_FALSE(rig.canvas.spaceViewDrag);
    EXPECT_EQ(rig.canvas.toolId, ToolSelection);
    // A grab left behind would keep sending every key to the canvas instead of the newly focused
    // widget.
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);

    // No release of Space was sent, yet this press is not an auto-repeat, so it must start a new
    // drag.
    key(rig.canvas, Qt::Key_Space, {}, false);
    ASSERT_TRUE(rig.canvas.spaceViewDrag);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&rig.canvas, &deactivate);
    EXPECT_FALSE(rig.canvas.spaceViewDrag);
    EXPECT_EQ(rig.canvas.toolId, ToolSelection);
}

TEST(EditWindowInput, EscapeClearsTheSelectionThenFallsBackToTheSelectionTool)
{
    CanvasRig rig;
    rig.host->selectTool(1);
    PathShape *a = rig.rect(10, 10, 20, 20);
    // The shape is put in the list directly, so the single undo entry expected below is the one
    // Escape makes.
    rig.host->selectionList.add(a);
    key(rig.canvas, Qt::Key_Escape);
    EXPECT_TRUE(rig.host->selectionList.shapes.isEmpty());
    ASSERT_EQ(rig.undoCount(), 1);
    EXPECT_NE(dynamic_cast<UndoChangeSelection *>(rig.newestUndo()), nullptr);

    // The selection is empty now, so this second Escape has nothing to clear and falls back to the
    // selection tool. That change replaces the scripted tool, which is why a new one is planted
    // further down.
    ScriptedTool *tool = installScripted(rig.canvas, 27);
    rig.host->calls.clear();
    key(rig.canvas, Qt::Key_Escape);
    EXPECT_EQ(rig.host->calls, (QStringList{"selectTool 1", "refreshSelectionPanels"}));
    EXPECT_EQ(rig.canvas.toolId, ToolSelection);
    (void)tool;

    // A tool with something to cancel keeps the canvas on it.
    tool = installScripted(rig.canvas, 27);
    tool->cancels = true;
    rig.host->calls.clear();
    key(rig.canvas, Qt::Key_Escape);
    // The order matters: the tool is offered the key first, and only as it refuses is it asked to
    // cancel. Its true answer ends the handling there.
    EXPECT_EQ(tool->calls, (QStringList{QStringLiteral("key %1").arg(Qt::Key_Escape), "cancel"}));
    EXPECT_TRUE(rig.host->calls.isEmpty());
}

TEST(EditWindowInput, ArrowKeysMoveTheSelectionOneStepEach)
{
    CanvasRig rig;
    rig.host->selectTool(1);
    // Three different steps, so the distance moved shows which preference was used.
    rig.prefs.normalMoveIncrement = 5.0f;
    rig.prefs.controlMoveIncrement = 1.0f;
    rig.prefs.shiftMoveIncrement = 20.0f;
    PathShape *a = rig.rect(100, 100, 20, 20);
    rig.host->selectionList.add(a);
    struct Case
    {
        int key;
        Qt::KeyboardModifiers mods;
        bool mirrorX;
        // Expected shift in design millimetres, with y pointing up.
        Point2 moved;
    };
    // Shift and Ctrl together give 0.1, neither the 20 of Shift nor the 1 of Ctrl. With mirrorX
    // set, Left moves towards larger x, +5 instead of -5, so that the shape still goes left on
    // screen.
    const Case cases[] = {
        {Qt::Key_Left, {}, false, {-5, 0}},
        {Qt::Key_Up, {}, false, {0, 5}},
        {Qt::Key_Right, Qt::ControlModifier, false, {1, 0}},
        {Qt::Key_Down, Qt::ShiftModifier, false, {0, -20}},
        {Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, false, {0.1f, 0}},
        {Qt::Key_Left, {}, true, {5, 0}},
    };
    for (const Case &c : cases) {
        rig.prefs.mirrorX = c.mirrorX;
        // Taken afresh for each case because the moves add up: the first takes x from 100 to 95,
        // and the next case starts there.
        const Rect2 before = a->bounds();
        const int entries = rig.undoCount();
        appState().undoManager->clear(); // moves close in time would merge
        key(rig.canvas, c.key, c.mods);
        EXPECT_NEAR(a->bounds().x - before.x, c.moved.x, 1e-4f) << c.key;
        EXPECT_NEAR(a->bounds().y - before.y, c.moved.y, 1e-4f) << c.key;
        // One entry for the press and none for the release.
        EXPECT_EQ(rig.undoCount(), 1) << entries;
        EXPECT_NE(dynamic_cast<UndoMoveShapes *>(rig.newestUndo()), nullptr);
    }

    // A tool that refuses edit commands keeps the selection still.
    ScriptedTool *tool = installScripted(rig.canvas, 27);
    tool->editCommands = false;
    appState().undoManager->clear();
    const Rect2 before = a->bounds();
    key(rig.canvas, Qt::Key_Left);
    EXPECT_EQ(a->bounds(), before);
    EXPECT_EQ(rig.undoCount(), 0);
}

TEST(EditWindowInput, DeleteAsksTheWindowUnlessTextIsEdited)
{
    CanvasRig rig;
    rig.host->selectTool(1);
    key(rig.canvas, Qt::Key_Delete);
    key(rig.canvas, Qt::Key_Backspace);
    EXPECT_EQ(rig.host->count("deleteSelection 0"), 2);
    // The count runs on from the two calls above, so an unchanged 2 means that this Delete never
    // reached the window.
    rig.canvas.setTextEditing(true);
    key(rig.canvas, Qt::Key_Delete);
    EXPECT_EQ(rig.host->count("deleteSelection 0"), 2);
}

TEST(EditWindowInput, KeypadJogs)
{
    CanvasRig rig;
    rig.host->selectTool(1);
    // Nine keys but eight steps, as 5 in the middle does nothing. The directions follow the
    // keypad's layout: 1 is lower left (-1 -1), 6 is right (1 0), 9 is upper right (1 1).
    const QStringList steps = {"JogXY -1 -1", "JogXY 0 -1", "JogXY 1 -1", "JogXY -1 0",
                               "JogXY 1 0",   "JogXY -1 1", "JogXY 0 1",  "JogXY 1 1"};
    rig.host->calls.clear();
    for (int k : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7,
                  Qt::Key_8, Qt::Key_9})
        key(rig.canvas, k, Qt::KeypadModifier);
    EXPECT_EQ(rig.host->calls, steps);
    // The digit row above the letters never jogs.
    rig.host->calls.clear();
    key(rig.canvas, Qt::Key_4);
    EXPECT_TRUE(rig.host->calls.isEmpty());

    // In continuous mode a key starts the motion when pressed and stops it when released, so the
    // release matters as much as the press. An auto-repeat in between must not start it again,
    // hence one pair per key.
    rig.host->jogContinuous = true;
    for (int k : {Qt::Key_2, Qt::Key_4, Qt::Key_6, Qt::Key_8}) {
        key(rig.canvas, k, Qt::KeypadModifier, false);
        key(rig.canvas, k, Qt::KeypadModifier, false, true); // auto-repeat
        QKeyEvent up(QEvent::KeyRelease, k, Qt::KeypadModifier);
        QApplication::sendEvent(&rig.canvas, &up);
    }
    EXPECT_EQ(rig.host->calls,
              (QStringList{"JogYNeg_pressed", "JogYNeg_released", "JogXNeg_pressed", "JogXNeg_released",
                           "JogXPos_pressed", "JogXPos_released", "JogYPos_pressed", "JogYPos_released"}));
    rig.host->calls.clear();
    // Continuous jogging has only the four straight directions, so a corner key such as 1 does
    // nothing, just like 5.
    key(rig.canvas, Qt::Key_1, Qt::KeypadModifier);
    key(rig.canvas, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_TRUE(rig.host->calls.isEmpty());

    // With the Text tool current the keypad types.
    rig.host->jogContinuous = false;
    // The scripted tool refuses the key, and still no jog follows: the keypad is withheld from
    // jogging whether or not the tool makes use of the digit.
    ScriptedTool *text = installScripted(rig.canvas, ToolText);
    key(rig.canvas, Qt::Key_7, Qt::KeypadModifier);
    EXPECT_TRUE(rig.host->calls.isEmpty());
    EXPECT_EQ(text->calls, QStringList{QStringLiteral("key %1").arg(Qt::Key_7)});
}

TEST(EditWindowInput, RevertToSelectionOnlyAfterTheShapeTools)
{
    CanvasRig rig;
    rig.prefs.revertToSelectModeAfterShape = true;
    for (int id = 2; id <= 27; ++id) {
        // Planted anew in each round, since a revert in the round before has replaced the tool.
        installScripted(rig.canvas, id);
        rig.host->calls.clear();
        rig.press(Point2(50, 50));
        rig.release(Point2(50, 50));
        // Ids 3 to 10 and 14 go back to the selection tool after a plain click; 2, 11 and 15, for
        // example, do not.
        const bool reverts = (id >= 3 && id <= 10) || id == 14;
        EXPECT_EQ(rig.host->count("selectTool 1"), reverts ? 1 : 0) << id;
    }
    rig.prefs.revertToSelectModeAfterShape = false;
    // Id 3 reverted in the loop above, so only the preference can make the difference here.
    installScripted(rig.canvas, 3);
    rig.host->calls.clear();
    rig.press(Point2(50, 50));
    rig.release(Point2(50, 50));
    EXPECT_EQ(rig.host->count("selectTool 1"), 0);
}

TEST(EditWindowInput, ToolChangesAndTheViewDrag)
{
    CanvasRig rig;
    QStringList log;
    debugLogFlag = true;
    // A Qt message handler is a plain function pointer, so the lambda can capture nothing and
    // reaches the local log through this static pointer.
    static QStringList *sink = nullptr;
    sink = &log;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        sink->append(m);
    });
    // A cursor unlike the closed hand, so that its return after the view drag can be seen.
    rig.canvas.setCursor(Qt::CrossCursor);
    rig.host->selectTool(1);
    rig.host->selectTool(15);
    EXPECT_TRUE(rig.canvas.leftButtonViewDrag);
    EXPECT_EQ(rig.canvas.cursor().shape(), Qt::ClosedHandCursor);
    // Choosing the view drag while it is current builds the tool again but must not turn the mode
    // on twice. If it stored the cursor again, the closed hand would be what comes back at the end
    // instead of the cross.
    rig.host->selectTool(15);
    EXPECT_TRUE(rig.canvas.leftButtonViewDrag);
    rig.host->selectTool(1);
    EXPECT_FALSE(rig.canvas.leftButtonViewDrag);
    EXPECT_EQ(rig.canvas.cursor().shape(), Qt::CrossCursor);
    // An unknown id still releases the old tool and leaves the canvas with none.
    rig.host->selectTool(99);
    EXPECT_EQ(rig.canvas.tool, nullptr);
    // Put back before the local log goes out of scope, since the rig's teardown may still print
    // messages.
    qInstallMessageHandler(previous);
    debugLogFlag = false;
    const QStringList expected = {
        "Created Tool: Selection",  "Releasing Tool: Selection", "SetupViewDrag",
        "-- turned on LeftClickViewDrag", "Created Tool: ViewDrag", "Releasing Tool: ViewDrag",
        "SetupViewDrag", "Created Tool: ViewDrag", "ReleaseViewDrag",
        "-- turned off LeftClickViewDrag", "Releasing Tool: ViewDrag", "Created Tool: Selection",
        "Releasing Tool: Selection"};
    EXPECT_EQ(log, expected) << log.join(" | ").toStdString();

    // Without a tool a click only updates the label.
    rig.press(Point2(30, 40));
    rig.release(Point2(30, 40));
    EXPECT_EQ(rig.host->positionText, QStringLiteral("x: 30.00, y: 40.00 mm  "));
    EXPECT_EQ(rig.undoCount(), 0);
}

TEST(EditWindowInput, ModifierKeysAskTheToolToRefresh)
{
    CanvasRig rig;
    ScriptedTool *tool = installScripted(rig.canvas, 27);
    // Both the press and the release count, as a tool may depend on a modifier being let go: four
    // keys make 8 events.
    for (int k : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta, Qt::Key_Alt})
        key(rig.canvas, k);
    // Runs whatever is still queued before the refreshes are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.host->laserEvents.count(ToolInputChanged), 8);
    EXPECT_EQ(tool->calls.count("refresh"), 8);
}

TEST(EditWindowInput, TicksAnimateTheSelectionAndCountTheFlash)
{
    CanvasRig rig;
    CutSetting *layer = rig.defaultLayer();
    PathShape *a = rig.rect(10, 10, 10, 10);
    rig.canvas.setFlashLayer(layer, EditWindow::kFlashTicks);
    for (int i = 0; i < 10; ++i)
        rig.canvas.tick();
    EXPECT_EQ(rig.canvas.flashLayer, nullptr);
    EXPECT_EQ(rig.canvas.animationCounter, 0.0f); // nothing selected

    rig.host->selectionList.add(a);
    // The counter goes up by one per tick and still holds 100 after the hundredth; the next tick
    // wraps it to 0.
    for (int i = 0; i < 100; ++i)
        rig.canvas.tick();
    EXPECT_EQ(rig.canvas.animationCounter, 100.0f);
    rig.canvas.tick();
    EXPECT_EQ(rig.canvas.animationCounter, 0.0f);

    // An inactive window skips the rest of its odd ticks.
    rig.host->windowActive = false;
    rig.canvas.setFlashLayer(layer, 4);
    rig.canvas.tick(); // 1: odd
    EXPECT_EQ(rig.canvas.flashTicks, 4);
    rig.canvas.tick(); // 2
    EXPECT_EQ(rig.canvas.flashTicks, 3);

    // Nothing while a job is written.
    rig.host->generating = true;
    rig.canvas.tick();
    // It went from 0 to 2 over the two ticks of the inactive window, although the flash went down
    // only once, and the tick during generation added nothing.
    EXPECT_EQ(rig.canvas.animationCounter, 2.0f);
}

TEST(EditWindowInput, InputMethodTextGoesToTheTool)
{
    CanvasRig rig;
    ScriptedTool *tool = installScripted(rig.canvas, ToolText);
    QInputMethodEvent e;
    e.setCommitString(QStringLiteral("é"));
    QApplication::sendEvent(&rig.canvas, &e);
    EXPECT_EQ(tool->calls, QStringList{QStringLiteral("text é")});
    EXPECT_TRUE(rig.canvas.pasteText(QStringLiteral("abc")));
    installScripted(rig.canvas, 27);
    // The scripted tool accepts any text, so the refusal comes from the canvas, which passes text
    // on only under the Text tool's id.
    EXPECT_FALSE(rig.canvas.pasteText(QStringLiteral("abc")));
}

TEST(EditWindowInput, PinchZoomsOnlyWhileGesturesAreOn)
{
    CanvasRig rig;
    auto pinch = [&] {
        auto *g = new QPinchGesture;
        g->setChangeFlags(QPinchGesture::ScaleFactorChanged);
        g->setScaleFactor(1.5);
        g->setCenterPoint(rig.canvas.mapToGlobal(QPointF(200, 150)));
        // The event does not own the gesture. It is delivered before sendEvent returns, so the
        // gesture can be deleted straight afterwards.
        QGestureEvent e(QList<QGesture *>{g});
        QApplication::sendEvent(&rig.canvas, &e);
        delete g;
    };
    // The same pinch is sent before and after the switch; zoom starts at 1, so the scale factor of
    // 1.5 gives 1.5 only the second time.
    pinch();
    EXPECT_EQ(rig.canvas.zoom, 1.0f);
    rig.canvas.gesturesEnabled = true;
    pinch();
    EXPECT_FLOAT_EQ(rig.canvas.zoom, 1.5f);
}

TEST(EditWindowInput, BackgroundCaptureEnablesItsSaveAction)
{
    CanvasRig rig;
    rig.canvas.setBackgroundCapture(new BitmapShape);
    EXPECT_TRUE(rig.host->saveCaptureEnabled);
    rig.canvas.clearBackgroundCapture();
    // The action has to follow the capture both ways, or saving would stay on offer with no
    // picture to save.
    EXPECT_FALSE(rig.host->saveCaptureEnabled);
    EXPECT_EQ(rig.canvas.backgroundCapture, nullptr);
}
