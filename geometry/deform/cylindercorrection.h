#pragma once

// Cylinder correction: pre-distorting flat output so that a head marks it
// undistorted on the curved surface of a cylinder, and the band of the
// design the mirror can see.

#include "app/core/point2.h"
#include "app/core/rect2.h"

#include <QList>

#include <cstdint>

class PathShape;
class Shape;

// The design coordinate around the cylinder (u: x for axis 0, else y) is
// read as arc length on the surface; each point moves to where the beam from
// the mirror to that surface point crosses the plane touching the top of
// the cylinder. Floats throughout, as the correction has always been
// computed; lengths in millimetres.
class CylinderCorrection
{
public:
    // fieldSize: the larger side of a galvo's marking field, else 0.
    CylinderCorrection(bool isGalvo, int32_t axis, float diameter, bool convex, float focus,
                       float fieldSize);
    // Virtual so that tests can stand in for the fit and the warp.
    virtual ~CylinderCorrection();

    // True when nothing needs clipping (also for an empty list, and when the
    // settings see no band, since then nothing is corrected); false, with
    // the band [min, max] along the wrapped axis, when the shapes leave the
    // part of the cylinder the mirror can see.
    virtual bool rangeForShapes(const QList<Shape *> &shapes, float &min, float &max);
    // Fits to the list and warps every path of it in place; other shapes
    // keep their geometry. Nothing changes when the settings see no band.
    virtual void warpShapes(const QList<Shape *> &shapes);

    // Centre, spans and band of a non-empty list.
    void fitToShapes(const QList<Shape *> &shapes);
    // Whether the last fit found a visible band with finite values: a
    // cylinder of no size, or a mirror at or inside its radius, has none.
    bool hasValidBand() const { return m_bandValid; }
    // The corrected position of one design point (needs a fit).
    Point2 warpPoint(const Point2 &point) const;
    // Replaces the path's primitives by short lines along the wrapped axis,
    // shorter where the surface turns away (needs a fit).
    void subdividePath(PathShape *path) const;
    // The band as a rectangle over a work area of whole millimetres.
    Rect2 validBoundary(int workWidth, int workHeight) const;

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

private:
    float wrapped(const Point2 &p) const { return axis == 0 ? p.x : p.y; }
    float across(const Point2 &p) const { return axis == 0 ? p.y : p.x; }
    Point2 fromWrapped(float u, float w) const { return axis == 0 ? Point2(u, w) : Point2(w, u); }
    float step(float u) const;

    bool m_bandValid = false;
};
