#pragma once

// The selection facts the main window enables its commands by, recomputed
// into AppState::selectionState before every refresh of its actions.

#include <QList>

class Shape;

// Recomputes every field of AppState::selectionState from the selection, in
// selection order (the last shape is the last selected).
void computeSelectionState(const QList<Shape *> &selection);

// A group is closed when all its children are (one without children is);
// any other shape when it has a path and that path is closed.
bool isClosedShape(Shape *shape);
