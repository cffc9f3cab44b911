#pragma once

// The commands that change which shapes are selected or locked. Each records
// its change as one undo step (the selection change performs itself when
// built); a command that has nothing to do records nothing.

#include <QList>

class CommandHost;
class Shape;

// The open document's top-level shapes in document order (empty without one).
QList<Shape *> topLevelShapes();
// Whether a document is open and holds at least one shape.
bool documentHasShapes();

// With the focus exactly in a number entry or spin box, its text is selected
// instead; otherwise every top-level shape of a visible layer.
void selectAllShapes(CommandHost &host);
// Every top-level shape not selected now, hidden layers and locked shapes too.
void invertSelection(CommandHost &host);
// The first selected shape, a single closed outline, and every top-level
// shape inside it; a shape that is no such outline is refused with a box.
void selectContainedShapes(CommandHost &host);
// Every shape of the layer chosen in the cut-layer list; those inside groups
// are lifted out of them in the same step.
void selectLayerShapes(CommandHost &host);
// With exactly one shape selected: every unlocked shape of a visible layer,
// at any depth, whose bounds' area is at most the selected one's.
void selectSmallerShapes(CommandHost &host);
// Locks (or unlocks) the selection; nothing when no shape would change.
void setSelectionLocked(CommandHost &host, bool lock);
