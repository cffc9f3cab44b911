#pragma once

// Cylinder correction: pre-distorting flat output so that a head marks it
// undistorted on the curved surface of a cylinder, and the band of the
// design the mirror can see.
//
// STAND-IN: the warp itself is not built yet. The record is filled as the
// finished class fills it, every design counts as fitting, and warpShapes
// changes nothing.

#include "app/core/point2.h"

#include <QList>

#include <cstdint>

class Shape;

class CylinderCorrection
{
public:
    // fieldSize: the larger side of a galvo's marking field, else 0.
    CylinderCorrection(bool isGalvo, int32_t axis, float diameter, bool convex, float focus,
                       float fieldSize);
    // Virtual so that tests can stand in for the fit and the warp.
    virtual ~CylinderCorrection();

    // True when nothing needs clipping (also for an empty list); false, with
    // the band [min, max) along the wrapped axis, when the shapes leave the
    // part of the cylinder that can be served.
    virtual bool rangeForShapes(const QList<Shape *> &shapes, float &min, float &max);
    // Warps every path of the list in place.
    virtual void warpShapes(const QList<Shape *> &shapes);

    bool isGalvo = false;
    // 0: the design's X runs around the cylinder; any other value: Y.
    int32_t axis = 0;
    float radius = 0.0f;
    float focus = 0.0f; // mirror to the top of the cylinder, mm
    float circumference = 0.0f;
    bool convex = true; // marking on the outside
    float spanBefore = 0.0f;
    float spanAfter = 0.0f;
    float rangeStart = 0.0f;
    float rangeEnd = 0.0f;
    bool outOfRange = false;
    Point2 mirror;
    Point2 centre;
    Point2 topPoint;
    float fieldSize = 0.0f;
    float stepFactor = 2.0f;
};
