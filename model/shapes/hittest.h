#pragma once

// The records and flags of Shape::hitTest, for finding the handle or outline
// point under a click; shape.h only declares the record.

#include "app/core/point2.h"

class Shape;

// What a hit record found.
enum HitKind : int {
    HitCentre = 1,
    HitVertex = 2,        // a path vertex, or a corner or axis handle
    HitControlPoint1 = 4, // first control point of a curve's start vertex
    HitControlPoint2 = 5, // second control point of a curve's end vertex
    HitOutline = 6,       // the outline point nearest to the queried point
    HitMidpoint = 7,      // middle of a primitive, or an edge handle
};

// Bits the caller passes to Shape::hitTest; others are ignored.
enum HitFlags : int {
    HitNoCentre = 0x0002,
    HitNoVertices = 0x0004,
    HitNoControlPoints = 0x0008,
    HitNoOutline = 0x0040,
    HitNoMidpoints = 0x0080,
    HitSkipGroups = 0x2000,
    HitSkipLocked = 0x4000,
};

// One candidate a hit test appends. Shapes leave distance at the placeholder;
// the caller measures from position and picks the best record.
struct HitRecord
{
    Point2 position;
    int kind = HitCentre;
    int index = -1;
    Shape *shape = nullptr; // not owned
    float distance = 1e26f;
};
