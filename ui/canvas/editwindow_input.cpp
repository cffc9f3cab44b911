// Input routing: what the canvas does itself (pan, zoom, the keypad jog,
// the Space view drag, its own keys) and what it hands to the tool.

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/shapes/selection.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undotransformcommands.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editcommandgate.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QDebug>
#include <QGestureEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QWheelEvent>

#include <cmath>

namespace {

// A usual mouse notch reports an angle delta of 120, which makes three steps of 40. The two
// factors are the zoom of a whole notch in and out. They are reciprocals (1 / 0.85 = 1.1764705),
// so a notch in followed by a notch out comes back to the same zoom.
constexpr int kWheelStep = 40;
constexpr float kWheelZoomIn = 1.1764705f;
constexpr float kWheelZoomOut = 0.85f;

void canvasLog(const QString &text)
{
    if (debugLogFlag)
        qDebug().noquote() << text;
}

bool hasDocument()
{
    return appState().document != nullptr;
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt;
}

// Keypad digits with NumLock on: 1 to 9, or 0 for any other key.
int keypadDigit(const QKeyEvent *event)
{
    // With NumLock off the keypad sends arrow and paging keys, which fall outside the digit range.
    // They come back as 0 and can still move the selection. Keypad 0 gives 0 as well and so never
    // jogs.
    if (!(event->modifiers() & Qt::KeypadModifier))
        return 0;
    const int key = event->key();
    return key >= Qt::Key_1 && key <= Qt::Key_9 ? key - Qt::Key_0 : 0;
}

} // namespace

// ---- the gesture under a held button ----

EditWindow::ToolCall::ToolCall(EditWindow &canvas) : m_canvas(canvas)
{
    // A count rather than a flag, because calls can nest: a tool's handler may set off another
    // canvas event before it returns.
    ++m_canvas.m_toolCalls;
}

EditWindow::ToolCall::~ToolCall()
{
    // The tool's own steps refreshed Undo and Redo as the tool may use
    // them: greyed again while the button stays down.
    if (--m_canvas.m_toolCalls == 0 && m_canvas.m_gesture == GestureHeld)
        LaserEvent::send(UndoStackChanged);
}

// Opens the held state and registers the canvas as a pending owner, so the undo manager can ask it
// about steps while the button is down. Paired with endGesture, or with recordStanding when a
// foreign step comes first.
void EditWindow::beginGesture()
{
    m_gesture = GestureHeld;
    if (UndoManager *undo = appState().undoManager)
        undo->addPendingOwner(this);
}

// Also runs after an abandoned gesture, where recordStanding has already removed the owner, and
// after a refused press, where none was added. The removal must therefore accept a canvas that is
// not registered.
void EditWindow::endGesture()
{
    m_gesture = NoGesture;
    if (UndoManager *undo = appState().undoManager)
        undo->removePendingOwner(this);
}

void EditWindow::recordStanding()
{
    // A step made during a tool call is the tool's own and passes. Without a held gesture there is
    // nothing to abandon.
    if (m_toolCalls > 0 || m_gesture != GestureHeld)
        return;
    // The state changes before the tool is cancelled, so anything the cancel records finds no held
    // gesture. It also keeps the end of the tool call below from sending UndoStackChanged.
    m_gesture = GestureAbandoned;
    if (UndoManager *undo = appState().undoManager)
        undo->removePendingOwner(this);
    if (tool) {
        const ToolCall call(*this);
        tool->cancel();
    }
}

// The exact opposite of refusesOtherSteps: history may move unless a button is held and the tool
// is not being called. The entry and the direction make no difference, and the two conditions must
// be changed together.
bool EditWindow::allowsHistoryMove(const UndoNode *, bool) const
{
    return m_gesture != GestureHeld || m_toolCalls > 0;
}

bool EditWindow::refusesOtherSteps() const
{
    return m_gesture == GestureHeld && m_toolCalls == 0;
}

// ---- events the base class routes through event() ----

bool EditWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Gesture:
        if (gesturesEnabled) {
            event->accept();
            auto *gestures = static_cast<QGestureEvent *>(event);
            if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
                // A pinch also reports changes of its centre or rotation; only a change of scale
                // may zoom. scaleFactor is relative to the previous pinch event, so successive
                // factors multiply: 1.1 twice asks for 1.21.
                if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) {
                    const QPointF at = mapFromGlobal(pinch->centerPoint());
                    zoomAt(Point2(float(at.x()), float(at.y())), float(pinch->scaleFactor()));
                }
            }
            update();
            return true;
        }
        break;
    case QEvent::GestureOverride:
        // Accepting the override claims the gesture for the canvas, even when an ancestor widget
        // also listens for it.
        event->accept();
        break;
    case QEvent::InputMethod: {
        auto *im = static_cast<QInputMethodEvent *>(event);
        canvasLog(QStringLiteral("Input method: ") + im->commitString());
        const ToolCall call(*this);
        // An empty commit string means that the input method is still composing. That case, and
        // text the tool does not take, go on to the base class.
        if (!im->commitString().isEmpty() && tool && tool->insertText(im->commitString())) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::WindowDeactivate:
        endSpaceViewDrag();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// ---- pointer ----

void EditWindow::startPan(const QPoint &at, Qt::MouseButton button)
{
    panning = true;
    lastPanPoint = QPointF(at);
    // In the left-button view drag mode the cursor is left alone, both here and in endPan, so
    // savedCursor is neither written nor restored.
    if (!leftButtonViewDrag) {
        savedCursor = cursor();
        setCursor(Qt::ClosedHandCursor);
    }
    // Remembered for the release: a left release ends the pan only if the left button began it,
    // while a middle release ends it in either case.
    panByLeftButton = button == Qt::LeftButton;
}

void EditWindow::endPan()
{
    panning = false;
    panByLeftButton = false;
    if (!leftButtonViewDrag)
        setCursor(savedCursor);
}

void EditWindow::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    switch (event->button()) {
    case Qt::MiddleButton:
        startPan(pos, Qt::MiddleButton);
        break;
    case Qt::LeftButton:
        if (leftButtonViewDrag || toolId == ToolViewDrag) {
            startPan(pos, Qt::LeftButton);
        } else if (hasDocument() && tool) {
            // While an owner refuses other steps (a tool dialog holds
            // shapes), this press and the rest of its gesture are not the
            // tool's: what it would record could act under the dialog.
            if (stepsRefusedNow()) {
                // Set directly, without beginGesture, so the canvas does not become a pending
                // owner for a press the tool never saw. The state makes the moves and the release
                // that follow skip the tool.
                m_gesture = GestureAbandoned;
                break;
            }
            Point2 p = toScenePoint(pos);
            // Must come before the ToolCall: when that call ends it has to find the gesture held,
            // or Undo and Redo would not be greyed after the press.
            beginGesture();
            const ToolCall call(*this);
            tool->mousePress(p);
            update();
        }
        break;
    case Qt::RightButton:
        if (hasDocument() && tool && toolId == ToolLine) {
            const ToolCall call(*this);
            tool->cancel();
        }
        break;
    default:
        break;
    }
}

void EditWindow::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    if (panning) {
        QPointF d = event->position() - lastPanPoint;
        const AppPrefs &prefs = canvasPrefs();
        // On a mirrored axis the pixel movement is reversed before it goes to the view: with
        // mirrorX a drag of 5 pixels to the right is passed on as -5.
        if (prefs.mirrorX)
            d.rx() = -d.x();
        if (prefs.mirrorY)
            d.ry() = -d.y();
        // Each move is measured from the previous one, not from the press, so the small distances
        // add up to the whole drag. The return below keeps the tool from seeing moves made while
        // panning.
        lastPanPoint = event->position();
        panByPixels(float(d.x()), float(d.y()));
        return;
    }
    // A release that never came (a window took the pointer) ends the
    // gesture; the rest of an abandoned one is not the tool's.
    if (m_gesture != NoGesture && !(event->buttons() & Qt::LeftButton))
        endGesture();
    // Moves with no button held reach the tool too; only the rest of an abandoned gesture is held
    // back.
    if (tool && hasDocument() && m_gesture != GestureAbandoned) {
        Point2 p = toScenePoint(pos);
        const ToolCall call(*this);
        tool->mouseMove(p);
        // The tool is tested again because its own handler may have replaced or dropped it. The
        // flag is cleared before the event goes out, so one change asks for one repaint.
        if (tool && tool->changed) {
            tool->changed = false;
            LaserEvent::send(RepaintCanvas);
        }
    }
    updatePosition(pos);
}

void EditWindow::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    // Checked first, so the release that ends a pan reaches neither the tool nor the gesture
    // handling.
    if (panning && (button == Qt::MiddleButton || (button == Qt::LeftButton && panByLeftButton))) {
        endPan();
        updatePosition(pos);
        return;
    }
    if ((button == Qt::LeftButton || button == Qt::RightButton) && !hasDocument()) {
        if (button == Qt::LeftButton)
            endGesture();
        return;
    }
    if (button == Qt::LeftButton && m_gesture == GestureAbandoned) {
        endGesture();
        if (m_host)
            m_host->toolPressEnded();
    } else if (button == Qt::LeftButton && tool) {
        Point2 p = toScenePoint(pos);
        {
            // The inner block ends the tool call before the gesture is closed. The host's work and
            // the change of tool below then run with neither a call nor a held gesture in force.
            const ToolCall call(*this);
            tool->mouseRelease(p);
        }
        endGesture();
        update();
        // The selection a click picks or a drawn shape gets is made while the
        // button is still down, when the tool refuses the edit commands.
        if (m_host)
            m_host->toolPressEnded();
        // The range test relies on the order of the tool ids: an id inserted between ToolRect and
        // ToolDualStar counts as a shape tool and reverts to selection after a release.
        const bool shapeTool = (toolId >= ToolRect && toolId <= ToolDualStar) || toolId == ToolBarCode;
        if (shapeTool && canvasPrefs().revertToSelectModeAfterShape)
            requestTool(ToolSelection);
    }
    updatePosition(pos);
}

void EditWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && hasDocument()) {
        // Qt sends the second press of a double click here instead of to mousePressEvent, so no
        // gesture is opened for it. The release that follows still goes through mouseReleaseEvent.
        if (tool && !stepsRefusedNow()) {
            Point2 p = toScenePoint(event->position().toPoint());
            const ToolCall call(*this);
            tool->mouseDoubleClick(p);
        }
        update();
    } else if (event->button() == Qt::MiddleButton && m_host) {
        m_host->on_actionFrame_Selection_triggered();
    }
}

void EditWindow::wheelEvent(QWheelEvent *event)
{
    // With gestures on, zooming is left to the pinch, and the ignored wheel event passes to the
    // parent widget.
    if (gesturesEnabled) {
        event->ignore();
        return;
    }
    const int delta = event->angleDelta().y();
    // Fine wheels and touchpads send small deltas, so the part below a full step is kept. Three
    // events of 15 give 15, 30 and 45: the third makes one step and leaves 5. Division truncates
    // towards zero, so -50 gives one step back and leaves -10.
    wheelRemainder += canvasPrefs().invertMouseZoom ? -delta : delta;
    const int steps = wheelRemainder / kWheelStep;
    wheelRemainder -= steps * kWheelStep;
    if (steps == 0)
        return;
    // Three steps are a whole notch: a delta of 120 gives g = 1 and a factor of 1.1764705, -120
    // gives 0.85, and 80 gives two thirds of a notch, about 1.114.
    const float g = float(steps) / 3.0f;
    const float factor = g >= 0.0f ? std::pow(kWheelZoomIn, g) : std::pow(kWheelZoomOut, -g);
    const QPointF at = event->position();
    zoomAt(Point2(float(at.x()), float(at.y())), factor);
}

// ---- keys ----

void EditWindow::requestTool(int id)
{
    if (m_host)
        m_host->selectTool(id);
    else
        setTool(id);
}

// True means the key is used up. With continuous jogging a press starts a direction and
// keypadJogRelease reports its end; otherwise each press is one step.
bool EditWindow::keypadJog(QKeyEvent *event)
{
    const int digit = keypadDigit(event);
    if (!digit || !m_host)
        return false;
    if (m_host->continuousJogAvailable()) {
        // Continuous jogging knows only the four straight directions; 5 and the corner digits go
        // on to the tool and the canvas's own keys.
        if (digit != 2 && digit != 4 && digit != 6 && digit != 8)
            return false;
        // Repeats of a held key are swallowed, so the host gets one press for one release.
        if (event->isAutoRepeat())
            return true;
        switch (digit) {
        case 2: m_host->JogYNeg_pressed(); break;
        case 4: m_host->JogXNeg_pressed(); break;
        case 6: m_host->JogXPos_pressed(); break;
        default: m_host->JogYPos_pressed(); break;
        }
        return true;
    }
    if (digit == 5)
        return false;
    // Keypad layout: 7 8 9 on top, 1 2 3 at the bottom.
    const int column = (digit - 1) % 3 - 1;
    // Both values run from -1 to 1. Digit 7 gives column -1 and row 1, up and to the left; digit 6
    // gives column 1 and row 0. Repeats are not filtered here, so a held key jogs again and again.
    const int row = (digit - 1) / 3 - 1;
    m_host->JogXY(float(column), float(row));
    return true;
}

bool EditWindow::keypadJogRelease(QKeyEvent *event)
{
    const int digit = keypadDigit(event);
    if (!digit || !m_host || !m_host->continuousJogAvailable())
        return false;
    if (digit != 2 && digit != 4 && digit != 6 && digit != 8)
        return false;
    // A repeating key may send releases while it is still down; they are swallowed so that the
    // motion is not reported as ended early.
    if (event->isAutoRepeat())
        return true;
    switch (digit) {
    case 2: m_host->JogYNeg_released(); break;
    case 4: m_host->JogXNeg_released(); break;
    case 6: m_host->JogXPos_released(); break;
    default: m_host->JogYPos_released(); break;
    }
    return true;
}

void EditWindow::moveSelectionByArrow(int key)
{
    // A tool that refuses edit commands may hold the selection itself (the
    // preview copies of the warp tool): moving it would leave an undo entry
    // pointing at shapes the tool deletes.
    if (tool && !tool->allowsEditCommands())
        return;
    const QList<Shape *> shapes = selectedShapes();
    if (shapes.isEmpty())
        return;
    Point2 direction;
    switch (key) {
    case Qt::Key_Left: direction = Point2(-1, 0); break;
    case Qt::Key_Up: direction = Point2(0, 1); break;
    case Qt::Key_Right: direction = Point2(1, 0); break;
    default: direction = Point2(0, -1); break;
    }
    const AppPrefs &prefs = canvasPrefs();
    direction = prefs.toDeviceCoords(direction);
    const Qt::KeyboardModifiers mods = heldKeyboardModifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool control = mods & Qt::ControlModifier;
    // Shift with Control must be tested first, or the Control case would catch it. With a
    // controlMoveIncrement of 1, Control moves by 1 and both keys together by 0.1.
    float step = prefs.normalMoveIncrement;
    if (shift && control)
        step = prefs.controlMoveIncrement / 10.0f;
    else if (control)
        step = prefs.controlMoveIncrement;
    else if (shift)
        step = prefs.shiftMoveIncrement;
    // Every arrow key event, repeats included, pushes a command of its own.
    appState().undoManager->push(new UndoMoveShapes(shapes, direction * step));
    // Measured after the push, so the label shows the centre of the shapes as the command left
    // them.
    const Rect2 box = boundsOfShapes(shapes);
    positionText(Point2(box.x + box.width / 2.0f, box.y + box.height / 2.0f));
}

void EditWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The zoom keys still work in a locked view; every other key is swallowed there.
    const bool zoomKey = key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_Equal;
    if (toolId == ToolViewDrag && viewLocked && !zoomKey) {
        event->accept();
        return;
    }
    // With the Text tool keypad digits are text to be typed, so they must not move the machine.
    if (!(toolId == ToolText && tool) && keypadJog(event)) {
        event->accept();
        return;
    }
    if (tool) {
        // Confined to this block so that the canvas's own keys below run outside the tool call. A
        // step they record then counts as foreign to a held gesture.
        const ToolCall call(*this);
        if (tool->keyPress(event)) {
            event->accept();
            return;
        }
    }
    switch (key) {
    case Qt::Key_Escape:
        if (tool) {
            // Escape works in stages: with the Selection tool it first clears the selection, as an
            // undoable step. Otherwise the tool cancels what it is doing, and only a tool with
            // nothing to cancel gives way to the Selection tool.
            if (toolId == ToolSelection && !selectedShapes().isEmpty()) {
                appState().undoManager->push(new UndoChangeSelection(QList<Shape *>()));
            } else if (!cancelTool()) {
                requestTool(ToolSelection);
                if (m_host)
                    m_host->refreshSelectionPanels();
            }
        }
        event->accept();
        return;
    case Qt::Key_Space:
        canvasLog(QStringLiteral("Space pressed"));
        if (!event->isAutoRepeat() && toolId != ToolViewDrag && tool && !tool->isBusy()) {
            canvasLog(QStringLiteral("Capturing keyboard"));
            // The grab makes the release of Space reach the canvas even if another widget would
            // get the key.
            grabKeyboard();
            spaceViewDrag = true;
            // Must be saved before the request below, which changes toolId.
            savedToolId = toolId;
            requestTool(ToolViewDrag);
        }
        event->accept();
        return;
    case Qt::Key_Minus:
        // 0.8 and 1.25 are reciprocals, so one press of each cancels out. The equals key counts as
        // plus because on many keyboards they share a key, and this spares the Shift.
        zoomBy(0.8f);
        event->accept();
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(1.25f);
        event->accept();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // During text editing the key is still accepted but deletes no shapes.
        if (!textEditing && m_host)
            m_host->deleteSelection(false);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        moveSelectionByArrow(key);
        event->accept();
        return;
    default:
        break;
    }
    // Ignored after the announcement, so parent widgets see the modifier keys too.
    if (isModifierKey(key)) {
        LaserEvent::post(ToolInputChanged);
        event->ignore();
        return;
    }
    canvasLog(QStringLiteral("key press: 0x%1 (%2)")
                  .arg(QString::number(key, 16), QKeySequence(key).toString()));
    event->ignore();
}

void EditWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (toolId == ToolViewDrag && viewLocked) {
        event->accept();
        return;
    }
    if (toolId != ToolText && keypadJogRelease(event)) {
        event->accept();
        return;
    }
    if (tool) {
        const ToolCall call(*this);
        if (tool->keyRelease(event)) {
            event->accept();
            return;
        }
    }
    const int key = event->key();
    if (isModifierKey(key)) {
        LaserEvent::post(ToolInputChanged);
        event->ignore();
        return;
    }
    if (key != Qt::Key_Space) {
        event->ignore();
        return;
    }
    canvasLog(QStringLiteral("Space released"));
    // Repeats of a held Space can arrive as releases; acting on them would end the drag while the
    // key is still down.
    if (!event->isAutoRepeat()) {
        if (spaceViewDrag) {
            canvasLog(QStringLiteral("Keyboard released"));
            releaseKeyboard();
            spaceViewDrag = false;
        }
        // Not tied to spaceViewDrag: if the view drag tool was chosen in another way, a tap of
        // Space also returns to savedToolId.
        if (toolId == ToolViewDrag)
            requestTool(savedToolId);
    }
    event->accept();
}

void EditWindow::endSpaceViewDrag()
{
    // The release may never come once the window has lost the keyboard:
    // end the drag as the release would, so no key stays grabbed.
    if (!spaceViewDrag)
        return;
    canvasLog(QStringLiteral("Keyboard released"));
    releaseKeyboard();
    // Cleared before the tool is switched, so a focus loss or window deactivation during the
    // switch finds nothing left to end. Both events lead here, and the second does nothing.
    spaceViewDrag = false;
    // Another tool may have been chosen during the drag; that choice is kept.
    if (toolId == ToolViewDrag)
        requestTool(savedToolId);
}

void EditWindow::focusOutEvent(QFocusEvent *event)
{
    endSpaceViewDrag();
    QWidget::focusOutEvent(event);
}

// Returning false makes Qt deliver Tab as an ordinary key press, which keyPressEvent then offers
// to the tool.
bool EditWindow::focusNextPrevChild(bool next)
{
    // Tab and Backtab belong to the text being edited.
    if (textEditing)
        return false;
    return QWidget::focusNextPrevChild(next);
}

void EditWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The transforms are renewed first, so that the tool is given the geometry of the new size and
    // not of the old one.
    updateTransform();
    copyGeometryToTool();
}
