#pragma once

// Offset Shapes on the stored offset preferences: what the offset dialog's
// close runs, and what Ctrl+Offset repeats without a dialog.

#include <QList>

class AppPrefs;
class Shape;
class UndoManager;

// Offsets the selection by "OffsetDistance" with "OffsetCorners": outward,
// inward, or both (the inward result first), and records the one step
// "Offset shapes". The result joins the selection's array when every
// selected shape belongs to that one array, else the top level. Nothing
// produced records nothing; false then.
bool offsetSelection(const QList<Shape *> &selection, const AppPrefs &prefs, UndoManager &undo);
