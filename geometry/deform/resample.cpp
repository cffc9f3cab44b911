// Helpers shared by the deform and warp maps (see the header).

#include "geometry/deform/resample.h"

#include "app/core/debuglog.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/imagelimits.h"
#include "model/shapes/pathshape.h"

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace resample {

// Turns shapes into mapped copies and supplies the image resampling with its scale, buffers and
// result bitmap. mapShape walks groups and multi-part paths by recursion and hands the leaves to
// two callbacks. For an image, the area from quadArea gives pixelScale its density,
// placeDestination allocates the buffer and moves the points into its pixels, workers write
// through a PixelTarget, and makeResultBitmap wraps the finished pixels as a shape. Failure
// travels as a null pointer, a null image, false or a scale of 0, so callers test each result
// before going on.
bool usableArea(const Rect2 &area)
{
    return std::isfinite(area.x) && std::isfinite(area.y) && std::isfinite(area.width)
           && std::isfinite(area.height) && area.width > 0.0f && area.height > 0.0f;
}

bool isFinite(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// A path without vertices passes.
bool pathIsFinite(const PathShape &path)
{
    for (const Vert &v : path.verts.data())
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.c0x)
            || !std::isfinite(v.c0y) || !std::isfinite(v.c1x) || !std::isfinite(v.c1y))
            return false;
    return true;
}

namespace {

float cross(const Point2 &a, const Point2 &b)
{
    return a.x * b.y - a.y * b.x;
}

// The sum is signed by the direction in which the corners run, and the modulo closes the loop from
// q[3] back to q[0]. Lobes that run in opposite directions cancel, which is why quadArea looks for
// a crossing first.
float shoelace(const Point2 q[4])
{
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
        sum += cross(q[i], q[(i + 1) % 4]);
    return sum;
}

} // namespace

Shape *mapShape(Shape *shape, const Rect2 &area, bool images,
                const std::function<BitmapShape *(BitmapShape *)> &image,
                const std::function<Shape *(Shape *source, PathShape *path,
                                            const Matrix2 &world)> &path)
{
    if (!shape || !usableArea(area))
        return nullptr;
    switch (shape->type()) {
    case ShapeType::Group: {
        auto *group = new GroupShape;
        const auto *source = static_cast<GroupShape *>(shape);
        // Children that map to null are skipped, so the new group can hold fewer children than the
        // source, or none.
        for (Shape *c = source->firstChild(); c; c = GroupShape::nextSibling(c))
            if (Shape *d = mapShape(c, area, images, image, path))
                group->addChild(d, false);
        return group;
    }
    case ShapeType::VirtualArray:
        return nullptr;
    case ShapeType::Bitmap:
        // With images off, a bitmap falls through to the outline code below and is mapped like any
        // other path.
        if (images)
            return image(static_cast<BitmapShape *>(shape));
        break;
    default:
        break;
    }

    PathShape *outline = shape->toPath();
    if (!outline)
        return nullptr;
    const Matrix2 world = shape->globalTransform();
    if (outline->isMultiPart()) {
        QList<Shape *> parts;
        outline->breakApart(parts);
        auto *group = new GroupShape;
        for (Shape *part : std::as_const(parts)) {
            // The parts stand alone: give them the source's place and layer.
            part->transform = world;
            part->layer = shape->layer;
            part->aux = shape->aux;
            if (Shape *d = mapShape(part, area, images, image, path))
                group->addChild(d, false);
        }
        // The parts live only for the recursion above, so the path callback must copy what it
        // needs from its source and path rather than keep pointers to them.
        qDeleteAll(parts);
        return group;
    }
    return path(shape, outline, world);
}

float quadArea(const Point2 q[4])
{
    int positive = 0;
    int negative = 0;
    for (int i = 0; i < 4; ++i) {
        const float turn = cross(q[(i + 1) % 4] - q[i], q[(i + 2) % 4] - q[(i + 1) % 4]);
        if (turn > 0.0f)
            ++positive;
        else if (turn < 0.0f)
            ++negative;
    }
    // Turns in both directions mark the outline as crossed. For (0,0), (1,0), (0,1), (1,1) the
    // turns are +1, -1, -1, +1 and the plain sum is 0; with the first two corners exchanged it is
    // -2, so 2 is returned for the unit square.
    if (positive && negative) {
        const Point2 swapped[4] = {q[1], q[0], q[2], q[3]};
        return std::fabs(shoelace(swapped));
    }
    return std::fabs(shoelace(q));
}

bool worldImageCorners(Shape *image, Point2 out[4])
{
    PathShape *outline = image ? image->toPath() : nullptr;
    if (!outline || outline->verts.size() != 4)
        return false;
    const Matrix2 world = image->globalTransform();
    for (int i = 0; i < 4; ++i)
        out[i] = world.map(outline->vertexPoint(i));
    return true;
}

float pixelScale(const QImage &source, float doubleArea)
{
    const double pixels = double(source.width()) * double(source.height());
    // The negated comparisons are also true for NaN, which a plain "<= 0" would let through.
    if (!(doubleArea > 0.0f) || !std::isfinite(doubleArea) || !(pixels > 0.0))
        return 0.0f;
    // The 2 cancels the doubled area. 200 × 100 pixels over 5000 mm² arrive with doubleArea 10000,
    // giving sqrt(40000 / 10000) = 2 pixels per mm.
    const double scale = std::sqrt(2.0 * pixels / double(doubleArea));
    return std::isfinite(scale) ? float(scale) : 0.0f;
}

QImage makeDestination(float width, float height)
{
    if (!std::isfinite(width) || !std::isfinite(height))
        return {};
    const double w = std::round(double(width));
    const double h = std::round(double(height));
    // Checked in double: a collapsed patch asks for more than an int holds.
    if (!(w >= 1.0) || !(h >= 1.0) || w > 1.0e9 || h > 1.0e9)
        return {};
    // Both values are now between 1 and 1e9, so the conversion to int cannot overflow.
    const QSize size{int(w), int(h)};
    if (!imageSizeAllowed(size, 32))
        return {};
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    // A new QImage has uninitialised memory, and the workers skip pixels that no sample reaches,
    // so those must already be transparent.
    image.fill(Qt::transparent);
    return image;
}

QImage placeDestination(const QImage &source, float scale, std::span<Point2> points, Rect2 &box,
                        const char *leftOut)
{
    // Seeding the box from the first point requires a non-empty span.
    box = Rect2(points.front());
    bool finite = true;
    for (const Point2 &p : points) {
        finite = finite && isFinite(p);
        box.include(p);
    }
    QImage dest;
    if (scale > 0.0f && finite)
        dest = makeDestination(box.width * scale, box.height * scale);
    if (dest.isNull()) {
        qDebug() << leftOut;
        return dest;
    }
    if (debugLogFlag.load())
        qDebug() << "srcSize:" << source.width() << "x" << source.height()
                 << "dstSize:" << dest.width() << "x" << dest.height();
    // Points move only on success; box stays in mm for placing the result. With box.x = 10 and
    // scale 2, a point at x = 15 lands on pixel position 10.
    for (Point2 &p : points)
        p = (p - Point2(box.x, box.y)) * scale;
    return dest;
}

QImage sourcePixels(BitmapShape *image)
{
    if (!image || !image->sourceImage || image->sourceImage->isNull())
        return {};
    return image->sourceImage->convertToFormat(QImage::Format_ARGB32);
}

// The non-const bits() detaches the image if its data is shared, so take the target before the
// workers start and keep the image alive and unmodified until they finish.
PixelTarget::PixelTarget(QImage &image)
    : bits(image.bits()), bytesPerLine(image.bytesPerLine()), width(image.width()),
      height(image.height())
{
}

void PixelTarget::store(int x, int y, uint32_t argb) const
{
    auto *line = reinterpret_cast<uint32_t *>(bits + qsizetype(y) * bytesPerLine);
    std::atomic_ref<uint32_t>(line[x]).store(argb, std::memory_order_relaxed);
}

BitmapShape *makeResultBitmap(const Shape &source, const QImage &image, const Point2 &extent,
                              const Point2 &centre)
{
    const auto dotsPerMetre = [](int pixels, float mm) {
        // 200 pixels over 50 mm give 200 / 0.05 = 4000 dots per metre. The clamp keeps a tiny
        // extent from overflowing the int.
        const double d = std::round(double(pixels) / (double(mm) / 1000.0));
        return int(std::clamp(d, 1.0, double(std::numeric_limits<int>::max())));
    };
    QImage out = image;
    out.setDotsPerMeterX(dotsPerMetre(out.width(), extent.x));
    out.setDotsPerMeterY(dotsPerMetre(out.height(), extent.y));
    auto *bitmap = new BitmapShape;
    bitmap->layer = source.layer;
    bitmap->aux = source.aux;
    // The size is the extent itself, not what the rounded resolution gives.
    bitmap->halfWidth = extent.x * 0.5f;
    bitmap->halfHeight = extent.y * 0.5f;
    if (!bitmap->setImage(out, false, false, false)) {
        delete bitmap;
        return nullptr;
    }
    // Only a translation is set: the pixels were resampled along the world axes, so the source's
    // rotation or skew is already in them.
    bitmap->setTransform(Matrix2::fromTranslation(centre));
    return bitmap;
}

} // namespace resample
