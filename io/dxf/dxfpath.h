#pragma once

// Path building of the DXF readers: vertices whose unused control points are
// (1, 0), lines and cubic pieces appended to the last vertex, circular arc
// pieces, and the merge of a last vertex that lies on the first.

#include "app/core/point2.h"
#include "model/shapes/pathshape.h"

Vert plainDxfVertex(const Point2 &p);
// Appends a vertex at p and a line from the previous last vertex.
void appendLineTo(PathShape &path, const Point2 &p);
// Sets the last vertex's c0 and appends a vertex at p with c1 and a cubic.
void appendCubicTo(PathShape &path, const Point2 &c0, const Point2 &c1, const Point2 &p);
// The arc's cubic pieces (angles in radians), starting with a vertex at the
// arc's start; nothing when the sweep is too small for a piece.
void appendArcPieces(PathShape &path, const Point2 &centre, float radius, float start, float end);
// When the last vertex lies within 0.0001 of the first, the last primitive
// ends at vertex 0 instead and the last vertex goes.
void closingMerge(PathShape &path);
