#pragma once

// The selection facts the main window enables its commands by, recomputed
// into AppState::selectionState before every refresh of its actions.

#include <QList>

class Shape;
struct Point2;

// Recomputes every field of AppState::selectionState from the selection, in
// selection order (the last shape is the last selected).
void computeSelectionState(const QList<Shape *> &selection);

// A group is closed when all its children are (one without children is);
// any other shape when it has a path and that path is closed.
bool isClosedShape(Shape *shape);

// How straight a path of two vertices and one primitive is: a line, or a
// cubic whose world curve stays within 0.25 of the line through its ends at
// t = 0.25, 0.5 and 0.75. The world ends go to start and end unless None.
enum class PathStraightness { None, Line, Curve };
PathStraightness straightPathChord(Shape *shape, Point2 &start, Point2 &end);
