#pragma once

// The small picture of a job: the shapes drawn to fit a colour image (for the
// project thumbnail, job file headers and controller screens), with its
// reductions to an indexed palette, a smaller size or one bit per pixel.

#include "app/core/point2.h"
#include "app/core/rect2.h"

#include <QImage>
#include <QLineF>
#include <QList>
#include <QTransform>

#include <cstdint>

class QPainter;
class Shape;

class JobPreviewImage
{
public:
    // quantize's "no limit".
    static constexpr uint32_t NoColourLimit = 4294967295u;

    // Allocates a 32-bit premultiplied image of that size.
    void setSize(int w, int h);
    // Keeps the list (not owned) and the union of the shapes' world bounds;
    // an empty list leaves the bounds as they were.
    void setShapes(const QList<Shape *> &list);
    // White, then the shapes scaled to fit with a margin and mirrored like
    // the machine. Bounds of no size leave the image white.
    void render(bool antialias, bool drawPictures);
    // The same, y up and never mirrored: controllers that show the job on
    // their own screen mirror it themselves.
    void renderUnmirrored(bool antialias, bool drawPictures);
    // Turns the image into an 8-bit indexed one of colours kept to their top
    // four bits per channel; returns how many distinct colours other than
    // reserved white were found. With a limit, white sits alone at index
    // maxColours.
    int quantize(uint32_t maxColours);
    // Indexes the image against a palette given from outside; colours it
    // lacks take index 0. whiteIndex -1: white is looked up like the others.
    void mapToPalette(const QList<uint32_t> &palette, int whiteIndex);
    // Smooth, ignoring the aspect ratio.
    void scaleTo(int w, int h);
    // One bit per pixel (Stucki error diffusion of the grey image), a set
    // bit a light pixel.
    void toMonochrome();

    // Where a world point lands in the image after render.
    QTransform transform;
    QList<Shape *> shapes; // not owned
    int width = 0;
    int height = 0;
    QImage image;
    Rect2 bounds;
    Point2 centre;
    float fillFactor = 0.99f;
    bool drawImages = true;

private:
    void renderWith(bool antialias, bool drawPictures, bool mirrorX, bool mirrorY);
    void drawShape(QPainter &painter, Shape *shape);
    void drawOutline(QPainter &painter, Shape *shape);

    QList<QLineF> m_lines; // lines waiting to be drawn with the current pen
    QRgb m_penColour = 0;  // the pen drawOutline set last in this render
    bool m_penSet = false;
    // Without antialiasing a pixel's colour depends only on how often the
    // pen covers it, so the lines of shapes of one colour go out together.
    bool m_batchLines = false;
    void flushLines(QPainter &painter);
};
