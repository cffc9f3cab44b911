#pragma once

// The commands that edit the geometry of the selected shapes: each filters
// the selection as it stood when it started and records one undo step, or
// none when nothing was changed.

#include <QList>

class CommandHost;
class Shape;

// Closes the open, unlocked paths ("Close path" / "Close paths").
void closeSelectedPaths(CommandHost &host);
// Joins the open paths whose ends meet, with auto-save and the canvas's
// timer resting meanwhile.
void autoJoinSelectedShapes(CommandHost &host);
// Replaces the unlocked drawing shapes (not paths, groups or bitmaps) by
// paths.
void convertSelectionToPaths(CommandHost &host);
// Puts the text at one end of the selection on the shape at the other end.
void applyPathToText(CommandHost &host);
// Merges the selection's closed shapes and texts into one outline that
// replaces the whole selection.
void weldSelectedShapes(CommandHost &host);
// A straight-sided closed outline around the selection, on the current
// layer, selected.
void rubberBandOutline(CommandHost &host);
// Combines the first two shapes of the list (ClipDifference, the second
// taken from the first; ClipIntersection; ClipUnion) into one shape that
// replaces both, as one "Weld shapes" step that also selects it; false, and
// nothing recorded, unless the list holds exactly two shapes and a result
// was made.
bool combineTwoShapes(const QList<Shape *> &shapes, int operation);
