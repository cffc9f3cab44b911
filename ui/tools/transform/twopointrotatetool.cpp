// The two-point rotate tool: the centre, the live turn and its undo step.

#include "ui/tools/transform/twopointrotatetool.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undotransformcommands.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/snapping.h"
#include "ui/canvas/viewscale.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/tools/snapcursor.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>

// Turns the selection about a chosen centre in two clicks, counted by stage. The first press sets
// the centre and its release moves stage to 1; the second press sets the grab point, and each move
// then has refresh() undo the last preview commands and make new ones from the grab point to the
// pointer. The release pushes the standing commands as one step and asks for the default tool.
// Commands not yet pushed belong to the tool, which undoes and deletes them on cancel() and in the
// destructor.
TwoPointRotateTool::TwoPointRotateTool(EditWindow *canvasWindow)
    : UITool(canvasWindow), shapes(currentSelection())
{
    showMessage(QT_TRANSLATE_NOOP("TwoPointRotate", "Select the first point - the center of rotation"), true);
}

TwoPointRotateTool::~TwoPointRotateTool()
{
    discardPreviews();
}

void TwoPointRotateTool::showMessage(const char *text, bool info)
{
    if (canvas && canvas->host())
        canvas->host()->showHighlitMessage(QCoreApplication::translate("TwoPointRotate", text), info);
}

void TwoPointRotateTool::undoPreviews()
{
    // The scale was made after the rotation, so it is undone first. Both pointers end null, which
    // makes a second call harmless.
    if (scaleCommand) {
        scaleCommand->undo();
        delete scaleCommand;
        scaleCommand = nullptr;
    }
    if (rotateCommand) {
        rotateCommand->undo();
        delete rotateCommand;
        rotateCommand = nullptr;
    }
}

void TwoPointRotateTool::discardPreviews()
{
    undoPreviews();
    if (canvas && canvas->host())
        canvas->host()->ClearHighlitMessage_Slot();
}

void TwoPointRotateTool::mousePress(Point2 &point)
{
    if (!(heldKeyboardModifiers() & Qt::ControlModifier)) {
        const AppPrefs &prefs = canvasPrefs();
        snapPoint(point, prefs.objSnapEnabled(), prefs.gridSnapEnabled(), nullptr, -1, -1, nullptr, 0x8, false);
    }
    if (stage == 0) {
        centre = point;
    } else {
        // The selection as it is now: an undo since the tool started may
        // have freed shapes of the copy taken then.
        shapes = currentSelection();
        grabPoint = currentPoint = point;
        hasGrab = true;
        showMessage(QT_TRANSLATE_NOOP("TwoPointRotate", "Drag the 2nd point to rotate, hold [Shift] to also scale"),
                    true);
    }
    pressed = true;
}

void TwoPointRotateTool::mouseMove(Point2 &point)
{
    snap.reset();
    const AppPrefs &prefs = canvasPrefs();
    const bool control = heldKeyboardModifiers() & Qt::ControlModifier;
    // Control turns object snapping the other way.
    if (control != prefs.objSnapEnabled())
        snapPoint(point, true, prefs.gridSnapEnabled(), nullptr, -1, -1, &snap, 0x8, stage == 1 && pressed);
    setCursorId(snapKindCursor(snap.kind, CursorTwoPointRotate));
    if (stage == 1 && pressed) {
        currentPoint = point;
        refresh();
    }
}

void TwoPointRotateTool::refresh()
{
    if (stage != 1 || !pressed) {
        LaserEvent::send(RepaintCanvas);
        return;
    }
    // Each preview starts from the shapes as they were at the press. Without this the turns of
    // successive moves would add up.
    undoPreviews();
    const Point2 from = grabPoint - centre;
    const Point2 to = currentPoint - centre;
    const float grabRadius = from.length();
    // A grab on the centre has no direction: nothing turns.
    if (grabRadius >= kMinRadius) {
        // Start angle minus current angle: a grab at (1, 0) from the centre dragged to (0, 1)
        // gives 0 - pi/2, so a turn from +x towards +y is negative.
        const float angle = std::atan2(from.y, from.x) - std::atan2(to.y, to.x);
        rotateCommand = new UndoRotateShapes(shapes, angle, centre);
        if (heldKeyboardModifiers() & Qt::ShiftModifier) {
            // Below the bound the selection would collapse past recovery.
            const float factor = to.length() / grabRadius;
            // A grab 10 units from the centre dragged to 15 scales by 1.5. kMinRadius serves here
            // as the least factor, not as a length; a pointer right on the centre still turns the
            // shapes but does not scale them.
            if (std::isfinite(factor) && factor >= kMinRadius)
                scaleCommand = new UndoScaleShapes(shapes, Point2(factor, factor), centre);
        }
    }
    LaserEvent::send(RepaintCanvas);
}

void TwoPointRotateTool::mouseRelease(Point2 &point)
{
    pressed = false;
    if (!(heldKeyboardModifiers() & Qt::ControlModifier))
        snapPointDefault(point, nullptr, -1, -1, nullptr, 0x8, stage == 1);
    // The centre stays where the press put it, even if the pointer moved before the release.
    if (stage == 0) {
        stage = 1;
        showMessage(QT_TRANSLATE_NOOP("TwoPointRotate", "Click and drag the 2nd point, where you will rotate from"),
                    false);
        return;
    }
    stage = 0;
    if (canvas && canvas->host())
        canvas->host()->ClearHighlitMessage_Slot();
    // With no preview made, as after a grab on the centre, nothing is recorded and the tool stays,
    // waiting for a new centre.
    if (!rotateCommand && !scaleCommand)
        return;
    UndoManager *undo = appState().undoManager;
    if (rotateCommand && scaleCommand) {
        // The group makes one undo step of the two commands, pushed in the order in which they
        // were made.
        undo->beginGroup();
        undo->push(rotateCommand);
        undo->push(scaleCommand);
        undo->endGroup();
    } else {
        undo->push(rotateCommand ? static_cast<UndoNode *>(rotateCommand) : scaleCommand);
    }
    // The undo manager has the commands now. Pointers left set would make the destructor undo and
    // delete them.
    rotateCommand = nullptr;
    scaleCommand = nullptr;
    LaserEvent::post(SelectDefaultTool);
}

bool TwoPointRotateTool::cancel()
{
    if (stage != 1 || !pressed)
        return false;
    // Further moves build no preview after this. The release that still follows finds no commands,
    // so it records nothing and sets stage back to 0.
    pressed = false;
    discardPreviews();
    return true;
}

void TwoPointRotateTool::drawOverlay(QPainter *painter, const QTransform &view)
{
    if (stage < 1)
        return;
    painter->save();
    auto map = [&](const Point2 &p) { return view.map(QPointF(p.x, p.y)); };
    const qreal r = kMarkPixels;
    painter->setBrush(Qt::NoBrush);
    auto pen = [](Qt::GlobalColor c) { return QPen(QColor(c), 2); };
    // The blue line marks where the drag began and the red one where it is now; the angle between
    // them is the turn.
    if (pressed) {
        painter->setPen(pen(Qt::blue));
        painter->drawLine(map(grabPoint), map(centre));
        painter->setPen(pen(Qt::red));
        painter->drawLine(map(currentPoint), map(centre));
        painter->drawEllipse(map(currentPoint), r, r);
    }
    if (hasGrab) {
        painter->setPen(pen(pressed ? Qt::red : Qt::blue));
        painter->drawEllipse(map(grabPoint), r, r);
    }
    painter->setPen(pen(Qt::red));
    painter->drawEllipse(map(centre), r, r);
    painter->restore();
}
