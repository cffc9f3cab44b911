#pragma once

// The guard in front of the polygon library and the grids: a path holding a
// coordinate that is not finite has no place there.

#include <QList>

class PathShape;
class Shape;

// Every position and control point is finite.
bool hasFiniteCoordinates(const PathShape &path);

// Deletes and removes the paths of the list that fail the test, with a debug
// line naming who dropped them.
void dropNonFinitePaths(QList<Shape *> &paths, const char *who);
