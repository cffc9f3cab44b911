// Moves of the selection to named points of the page or to the laser head,
// and of the head to named points of the selection.

#include "ui/commands/arrange.h"

#include "CoreGui/laser/protocolpositions.h"
#include "app/core/appstate.h"
#include "app/core/toolmodel.h"
#include "model/document/appprefs.h"
#include "model/shapes/selection.h"
#include "model/undo/undomanager.h"
#include "model/undo/undotransformcommands.h"
#include "ui/commands/commandhost.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/widgets/originwidget.h"

namespace {

struct AnchorPoints
{
    Point2 selection; // the named point of the selection's bounds
    Point2 page;      // the same point of the page
};

// Both offsets turn with the device's mirrored axes.
AnchorPoints anchorPoints(const QList<Shape *> &selection, float ax, float ay)
{
    const AppPrefs &prefs = *appState().prefs;
    const Rect2 b = boundsOfShapes(selection);
    const Point2 bed = appState().workspace.bedSize;
    const Rect2 page(0.0f, 0.0f, bed.x, bed.y);
    return {b.anchorPoint(1, 1) + prefs.toDeviceCoords(Point2(b.width / 2.0f * ax, b.height / 2.0f * ay)),
            page.anchorPoint(1, 1) + prefs.toDeviceCoords(Point2(page.width / 2.0f * ax, page.height / 2.0f * ay))};
}

// Ctrl turns every shape move into the matching laser move.
bool movesLaser(bool laser)
{
    return laser || heldKeyboardModifiers().testFlag(Qt::ControlModifier);
}

// The head's position in the kind of absolute moves, when a protocol is
// active and reports both X and Y.
bool knownHeadPosition(Point2 &head)
{
    if (!appState().protocol)
        return false;
    ToolPosition position;
    if (!queryToolPosition(Core_MachineControl::moveCoordinateMode(), position)
        || !position.isValid(ToolPosition::X) || !position.isValid(ToolPosition::Y))
        return false;
    head = Point2(position.x(), position.y());
    return true;
}

void moveUnlocked(const QList<Shape *> &selection, const Point2 &offset)
{
    const QList<Shape *> operands = unlockedShapes(selection);
    if (!operands.isEmpty())
        appState().undoManager->push(new UndoMoveShapes(operands, offset));
}

} // namespace

void moveToPagePosition(CommandHost &host, const QList<Shape *> &selection, float ax, float ay, bool laser)
{
    if (selection.isEmpty())
        return;
    const AnchorPoints points = anchorPoints(selection, ax, ay);
    if (!movesLaser(laser))
        moveUnlocked(selection, points.page - points.selection);
    else
        host.SetLaserPosition(points.selection);
}

void moveToPageEdge(CommandHost &host, const QList<Shape *> &selection, float ax, float ay, bool laser)
{
    if (selection.isEmpty())
        return;
    const AnchorPoints points = anchorPoints(selection, ax, ay);
    if (!movesLaser(laser)) {
        Point2 offset = points.page - points.selection;
        if (ax == 0.0f)
            offset.x = 0.0f;
        if (ay == 0.0f)
            offset.y = 0.0f;
        moveUnlocked(selection, offset);
        return;
    }
    // The head keeps its place on the axis the edge does not name.
    Point2 source = points.selection;
    knownHeadPosition(source);
    const Point2 target(ax == 0.0f ? source.x : points.selection.x, ay == 0.0f ? source.y : points.selection.y);
    host.SetLaserPosition(target);
}

void moveToLaserPosition(CommandHost &host, const QList<Shape *> &selection)
{
    const AppPrefs &prefs = *appState().prefs;
    int32_t h = 1;
    int32_t v = 1;
    if (const OriginWidget *origin = host.editOrigin())
        origin->origin(h, v);
    prefs.mirrorAnchors(h, v);
    const Point2 anchor = boundsOfShapes(selection).anchorPoint(h, v);
    const Point2 active = appState().workspace.activeSize;
    Point2 target = Rect2(0.0f, 0.0f, active.x, active.y).anchorPoint(1, 1);
    knownHeadPosition(target);
    moveUnlocked(selection, target - anchor);
}
