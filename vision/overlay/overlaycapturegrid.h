#pragma once

// The head camera's overlay of the whole bed: the grid of head positions at
// which frames are taken, planned from the area to cover and the camera's
// field of view, and the composite into which each frame is painted with
// feathered edges so that neighbours blend. Lengths in millimetres, scales in
// pixels per millimetre.

#include "app/core/point2.h"
#include "app/core/rect2.h"

#include <QImage>

class OverlayCaptureGrid
{
public:
    // The composite never grows beyond this: the scale is halved until it fits.
    static constexpr int kMaxCompositeWidth = 12000;
    static constexpr int kMaxCompositeHeight = 8000;

    OverlayCaptureGrid();

    void setCameraOffset(float x, float y) { cameraOffset = Point2(x, y); }
    void setCameraScale(float x, float y) { cameraScale = Point2(x, y); }
    void setFrameSize(float width, float height) { frameSize = Point2(width, height); }

    // The grid over area and the composite, white at alpha 0. A frame size,
    // camera scale, area size or start scale that is not positive and finite
    // makes no grid (no rows or columns, no composite).
    void plan(const Rect2 &area, float startScale);
    // A copy of the frame carrying its resolution (metadata only).
    QImage prepareTile(const QImage &frame) const;
    // Paints one frame taken with the head at headPosition, its far edge (and
    // with featherVertical its top or bottom) fading out. Nothing without a
    // composite.
    void addTile(const QImage &frame, const Point2 &headPosition, bool featherVertical, bool featherLeft);

    Point2 cameraOffset;      // head position minus the centre of the camera's view
    Point2 frameSize;         // camera frame, pixels (x width, y height)
    Point2 cameraScale{1.0f, 1.0f}; // camera pixels per millimetre on the bed
    float featherFraction = 0.125f;
    float stepFraction = 0.75f;
    float columns = 0;
    float rows = 0;
    float scale = 0;   // composite pixels per millimetre
    Point2 tileSize;   // bed size of one frame
    Point2 step;       // between neighbouring grid positions
    Rect2 workspace;   // the area to cover
    Rect2 captureArea; // where the head positions lie
    QImage composite;  // ARGB32
};
