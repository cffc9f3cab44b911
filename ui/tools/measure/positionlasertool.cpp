// The position laser tool: snapped head moves, each point sent once.

#include "ui/tools/measure/positionlasertool.h"

#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/snapping.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/tools/snapcursor.h"

PositionLaserTool::PositionLaserTool(EditWindow *canvasWindow) : UITool(canvasWindow)
{
    setArrowCursor();
}

void PositionLaserTool::mousePress(Point2 &point)
{
    pressed = true;
    currentPoint = point;
    refresh();
}

void PositionLaserTool::mouseMove(Point2 &point)
{
    currentPoint = point;
    refresh();
}

void PositionLaserTool::mouseRelease(Point2 &point)
{
    mouseMove(point);
    pressed = false;
}

void PositionLaserTool::refresh()
{
    snap.reset();
    if (!(heldKeyboardModifiers() & Qt::ControlModifier)) {
        const AppPrefs &prefs = canvasPrefs();
        snapPoint(currentPoint, prefs.objSnapEnabled(), prefs.gridSnapEnabled(), nullptr, -1, -1, &snap, 0x8,
                  false);
    }
    setCursorId(snapKindCursor(snap.kind, CursorArrow, ControlAsPoint));
    if (!pressed)
        return;
    // A refused move is logged where it fails; the point still counts as
    // sent, so it is not repeated until the pointer moves.
    if (currentPoint != lastSent) {
        if (canvas && canvas->host())
            canvas->host()->SetLaserPosition(currentPoint);
        lastSent = currentPoint;
    }
    LaserEvent::send(RepaintCanvas);
}
