#pragma once

// Shapes rendered into one picture at a chosen resolution, mirrored like the
// machine, and that picture made into an image shape in the shapes' place.

#include "app/core/rect2.h"

#include <QImage>
#include <QList>
#include <QTransform>

#include <cstdint>
#include <memory>

class BitmapShape;
class Shape;

// Filled by the caller (dpi, drawMode) and by setupForBounds (the rest).
struct ShapeBitmapRenderer
{
    // Above this many pixels the picture is 16-bit, halving its memory.
    static constexpr int64_t MaxFullColourPixels = 16777216;

    int dpi = 254;
    // 0 outlines; 1 fill every non-image layer; other values follow the
    // layers' cut settings (fill layers filled, line layers stroked).
    int drawMode = 0;
    float pixelWidth = 0.0f; // whole numbers
    float pixelHeight = 0.0f;
    QTransform toWorld;
    QTransform toPixels;
    Rect2 bounds;
    Rect2 worldRect;
    Rect2 pixelRect;
    float toleranceSquared = 1.0f; // flattening tolerance in pixels, squared

    void setupForBounds(const Rect2 &box);

    // The image format for a picture of that many pixels.
    static QImage::Format formatForPixels(int64_t pixels);
    // The image the size asks for, or a null one: sizes that are not whole
    // positive numbers a QImage can hold, or memory that cannot be had.
    static QImage allocateImage(float w, float h);
    // What converting shapes into a picture of that size holds at its
    // peak: the render and the image shape's own picture decoded from it;
    // -1 for a size no picture can have.
    static int64_t bytesToConvert(float w, float h);
};

// Null (after "Unable to create bitmap buffer" in the debug log) when the
// picture cannot be allocated.
QImage renderShapesToBitmap(ShapeBitmapRenderer &renderer, const QList<Shape *> &shapes);

// A new embedded image shape on the default image layer of paletteLayer,
// placed on the shapes' area; null when the picture cannot be made.
std::unique_ptr<BitmapShape> convertShapesToBitmapShape(ShapeBitmapRenderer &renderer,
                                                        const QList<Shape *> &shapes,
                                                        int paletteLayer);
