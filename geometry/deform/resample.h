#pragma once

// What the deform and warp maps share: the checks that keep a degenerate
// area or patch from building NaN geometry or a huge image, the quadrilateral
// area, the four resampling workers, and the bitmap that carries the result.

#include "app/core/matrix2.h"
#include "app/core/point2.h"
#include "app/core/rect2.h"

#include <QImage>
#include <QThread>

#include <array>
#include <cstdint>
#include <functional>
#include <span>

class BitmapShape;
class PathShape;
class Shape;

namespace resample {

// Width and height positive and finite: u and v can be formed.
bool usableArea(const Rect2 &area);
bool isFinite(const Point2 &p);
// Every position and handle finite.
bool pathIsFinite(const PathShape &path);

// The shape walk both maps share: a group, or a multi-part path broken into
// parts that take the source's place and layer, gives a group of the mapped
// children; a virtual array gives nothing; a bitmap goes to image when images
// is set; any other shape's single-part path goes to path with its world
// transform. Nothing when the area is not usable.
Shape *mapShape(Shape *shape, const Rect2 &area, bool images,
                const std::function<BitmapShape *(BitmapShape *)> &image,
                const std::function<Shape *(Shape *source, PathShape *path,
                                            const Matrix2 &world)> &path);

// Twice the area of q[0..3], positive; a crossed (bow-tie) quadrilateral has
// its first two corners exchanged first, as the resampling has always done.
float quadArea(const Point2 q[4]);

// The image's outline corners V0..V3 in world coordinates; false when the
// outline does not have exactly four vertices.
bool worldImageCorners(Shape *image, Point2 out[4]);

// The destination pixel scale that keeps about the source's pixel count over
// doubleArea (twice the covered area, mm²); 0 when it cannot be formed.
float pixelScale(const QImage &source, float doubleArea);

// A transparent 32-bit ARGB image of the rounded size, or a null image when
// the size is not finite, is empty or is refused by the image size limit.
QImage makeDestination(float width, float height);

// The destination over the box that holds the mapped points, at scale
// pixels a mm, with the points moved into its pixels. A null image, with
// leftOut logged, when the scale, the points or the size are not usable.
QImage placeDestination(const QImage &source, float scale, std::span<Point2> points, Rect2 &box,
                        const char *leftOut);

// The source pixels as 32-bit ARGB for the workers to read.
QImage sourcePixels(BitmapShape *image);

// Destination pixels the workers write through: taken once on the calling
// thread, so no worker touches the QImage's shared state.
struct PixelTarget
{
    uchar *bits = nullptr;
    qsizetype bytesPerLine = 0;
    int width = 0;
    int height = 0;

    PixelTarget() = default;
    explicit PixelTarget(QImage &image);
    // Relaxed atomic store: cells of neighbouring rows may share edge pixels.
    void store(int x, int y, uint32_t argb) const;
};

// Per-channel sums of the counted samples of one pixel.
struct SampleSum
{
    uint32_t a = 0, r = 0, g = 0, b = 0;
    int count = 0;

    void add(QRgb p)
    {
        a += uint32_t(qAlpha(p));
        r += uint32_t(qRed(p));
        g += uint32_t(qGreen(p));
        b += uint32_t(qBlue(p));
        ++count;
    }
    uint32_t average() const
    {
        const uint32_t n = uint32_t(count);
        return qRgba(int(r / n), int(g / n), int(b / n), int(a / n));
    }
};

// Workers 1 to 3 on their own threads, worker 0 on the calling one; returns
// once all four are done.
template <class Worker>
void runWorkers(std::array<Worker, 4> &workers)
{
    for (int i = 1; i < 4; ++i)
        workers[size_t(i)].start(QThread::InheritPriority);
    workers[0].run();
    for (int i = 1; i < 4; ++i)
        workers[size_t(i)].wait();
}

// The new bitmap: the source's layer, the image at the given resolution over
// extent (mm), centred on centre.
BitmapShape *makeResultBitmap(const Shape &source, const QImage &image, const Point2 &extent,
                              const Point2 &centre);

} // namespace resample
