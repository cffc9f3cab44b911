// Rendering shapes into a picture at a resolution, and the image shape made
// from it.

#include "job/preview/shapebitmaprenderer.h"

#include "app/core/appstate.h"
#include "geometry/paint/shapepainter.h"
#include "geometry/raster/pitchcount.h"
#include "model/document/appprefs.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"

#include <QDebug>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;
// Slightly above 1 / 0.0254, because the product is truncated later: 254 dpi gives 10000.0003 and
// so 10000, where 39.37 would give 9999.
constexpr double kDotsPerMetrePerDpi = 39.37008;
// The first float a pixel count may not reach: every value below it
// converts to int.
constexpr float kIntLimit = 2147483648.0f;

// This test has to come before a float is cast to int, since a cast out of range is undefined.
// 0.5, NaN and infinity all fail it.
bool isPixelCount(float v)
{
    return std::isfinite(v) && v >= 1.0f && v < kIntLimit;
}

} // namespace

// Derives the pixel size and both transforms from box and dpi, so dpi has to be set first. At 254
// dpi p is 10 pixels per mm, and a box 20.05 mm wide takes 201 pixels: a part of a pixel gets a
// whole one.
void ShapeBitmapRenderer::setupForBounds(const Rect2 &box)
{
    bounds = box;
    const double p = double(dpi) / kMmPerInch;
    const AppPrefs *prefs = appState().prefs;
    const float tolerance = prefs ? prefs->curveTolerance : AppPrefs().curveTolerance;
    toleranceSquared = tolerance * tolerance;

    pixelWidth = std::trunc(float(std::ceil(pitchesIn(box.width, 1.0 / p))));
    pixelHeight = std::trunc(float(std::ceil(pitchesIn(box.height, 1.0 / p))));

    // The smaller ratio lets both axes fit at one scale. Rounding the counts up can lift it a
    // little above p: 201 / 20.05 is about 10.025.
    const double s = std::min(double(pixelWidth) / box.width, double(pixelHeight) / box.height);
    const double sx = prefs && prefs->mirrorX ? -s : s;
    // World y runs up and image rows run down, so the unmirrored case is the one with the negative
    // scale.
    const double sy = prefs && prefs->mirrorY ? s : -s;
    const double cx = double(box.x) + double(box.width) / 2.0;
    const double cy = double(box.y) + double(box.height) / 2.0;
    // The offsets send the box's centre to the picture's centre, whatever the signs of the scales.
    toPixels = QTransform(sx, 0.0, 0.0, sy, double(pixelWidth) / 2.0 - cx * sx,
                          double(pixelHeight) / 2.0 - cy * sy);
    toWorld = toPixels.inverted();

    const QPointF a = toWorld.map(QPointF(0.0, 0.0));
    const QPointF b = toWorld.map(QPointF(pixelWidth, pixelHeight));
    worldRect = Rect2(Point2(float(a.x()), float(a.y())), Point2(float(b.x()), float(b.y())));
    pixelRect = Rect2(0.0f, 0.0f, pixelWidth, pixelHeight);
}

QImage::Format ShapeBitmapRenderer::formatForPixels(int64_t pixels)
{
    return pixels <= MaxFullColourPixels ? QImage::Format_ARGB32
                                         : QImage::Format_ARGB4444_Premultiplied;
}

QImage ShapeBitmapRenderer::allocateImage(float w, float h)
{
    if (!isPixelCount(w) || !isPixelCount(h))
        return QImage();
    const int iw = int(w);
    const int ih = int(h);
    // The product is taken in 64 bits, as two valid int sides can multiply past 2^31.
    return QImage(iw, ih, formatForPixels(int64_t(iw) * ih));
}

// A picture of 1000 x 1000 counts 10 bytes a pixel, 10,000,000 in all; above MaxFullColourPixels
// it is 8 a pixel, so a slightly larger picture can need less.
int64_t ShapeBitmapRenderer::bytesToConvert(float w, float h)
{
    if (!isPixelCount(w) || !isPixelCount(h))
        return -1;
    const int64_t pixels = int64_t(w) * int64_t(h);
    const int64_t rendered = formatForPixels(pixels) == QImage::Format_ARGB32 ? 4 : 2;
    // The image shape keeps it as grey with its alpha, 32 bits a pixel,
    // made through an 8-bit grey and an 8-bit alpha copy.
    return pixels * (rendered + 6);
}

QImage renderShapesToBitmap(ShapeBitmapRenderer &renderer, const QList<Shape *> &shapes)
{
    Rect2 box;
    if (!shapes.isEmpty()) {
        box = shapes.first()->bounds();
        // The union starts from the first shape's box, so that the default box does not become
        // part of it.
        for (qsizetype i = 1; i < shapes.size(); ++i)
            box.unite(shapes[i]->bounds());
    }
    renderer.setupForBounds(box);

    QImage image = ShapeBitmapRenderer::allocateImage(renderer.pixelWidth, renderer.pixelHeight);
    if (image.isNull()) {
        qDebug() << "Unable to create bitmap buffer";
        return QImage();
    }
    // Alpha 0 marks what no shape covers; the painting below raises it where something is drawn.
    image.fill(QColor(255, 255, 255, 0));
    const int dotsPerMetre = int(std::trunc(double(renderer.dpi) * kDotsPerMetrePerDpi));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);

    ShapePainter painter;
    painter.mode = renderer.drawMode;
    painter.baseTransform = renderer.toPixels;
    painter.visibleRect = renderer.pixelRect;
    painter.flatnessSq = renderer.toleranceSquared;
    ShapePainter::resetCounters();
    QPainter qp(&image);
    qp.setRenderHint(QPainter::Antialiasing, true);
    if (renderer.drawMode == 0)
        painter.paintOutlines(qp, shapes, Matrix2::identity);
    else
        painter.paintFilled(qp, shapes, Matrix2::identity);
    // The painter lets go of the image before the image is handed out.
    qp.end();
    return image;
}

std::unique_ptr<BitmapShape> convertShapesToBitmapShape(ShapeBitmapRenderer &renderer,
                                                        const QList<Shape *> &shapes,
                                                        int paletteLayer)
{
    QImage image = renderShapesToBitmap(renderer, shapes);
    if (image.isNull())
        return nullptr;

    auto shape = std::make_unique<BitmapShape>();
    shape->layer = defaultCutSettingForLayer(paletteLayer, true);
    shape->setEmbedFlag(true, true);
    // The rendered picture itself, not an encoding of it read back: the
    // mirroring of the render is undone as for a picture file.
    const bool made = shape->setImage(image, true, false, false);
    image = QImage();
    if (!made || !shape->sourceImage || shape->sourceImage->isNull())
        return nullptr;
    // Moves the new shape so that its bounds start where the rendered box did. renderer.bounds was
    // set by setupForBounds during the render above, so this cannot come before it.
    const Rect2 placed = shape->bounds();
    shape->translate(Point2(renderer.bounds.x - placed.x, renderer.bounds.y - placed.y));
    return shape;
}
