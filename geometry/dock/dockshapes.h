#pragma once

// Dock Shapes: slides the selection toward one bed edge until each shape
// touches what lies in front of it, as one "Dock Shapes" undo step.

#include <QList>

class AppPrefs;
class Shape;
struct DockEdge;

// The four commands of the main window.
enum class DockCommand { Left, Right, Up, Down };

// The world direction a command docks in (0 +X, 1 -X, 2 +Y, 3 -Y): left and
// right swap under the run-time X reversal, up and down under the Y one.
int dockCommandDirection(DockCommand command, const AppPrefs &prefs);

// The shape's edges that face direction d, as new records the caller owns.
// An array source stands for its whole array, a group for its members.
QList<DockEdge *> collectDockEdges(Shape *shape, int d);

// Reads "DockMoveAsGroup", "DockLockInner" and "DockPadding" from prefs and
// the bed from the workspace; reports through postDockMessage. Does nothing
// for an empty selection or a direction outside 0 to 3.
void dockShapes(const QList<Shape *> &selection, int direction, const AppPrefs &prefs);
