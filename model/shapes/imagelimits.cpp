// The image size check against the memory free, shared by image decoding,
// the bitmap reader and the image undo steps.

#include "model/shapes/imagelimits.h"

#include "platform/memorystatus.h"

#include <QCoreApplication>

#include <limits>

namespace {

constexpr qint64 kMb = qint64(1) << 20;
// Without a figure for free memory: no picture past what one QImage of
// int-sized rows holds.
constexpr qint64 kUnknownMemoryLimit = qint64(1) << 31;

uint64_t memoryFree()
{
    return imageMemoryFree ? imageMemoryFree() : readUsableMemory();
}

} // namespace

qint64 imageBytesNeeded(const QSize &size, int bitsPerPixel)
{
    if (size.width() <= 0 || size.height() <= 0)
        return 0;
    const qint64 pixels = qint64(size.width()) * size.height();
    // Sizes from file headers reach 2^31 on each side: far past any memory,
    // and held below where the byte count could overflow.
    if (pixels > (qint64(1) << 40))
        return std::numeric_limits<qint64>::max();
    // The decoded picture, at 32 bits a pixel at least, and the grey copy
    // the shape keeps of it (with its alpha, 32 bits again).
    return pixels * qMax(bitsPerPixel, 32) / 8 + pixels * 4;
}

bool imageBytesAllowed(qint64 needed)
{
    const uint64_t free = memoryFree();
    if (free == 0)
        return needed <= kUnknownMemoryLimit;
    return needed >= 0 && uint64_t(needed) <= free;
}

bool imageSizeAllowed(const QSize &size, int bitsPerPixel)
{
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    return imageBytesAllowed(imageBytesNeeded(size, bitsPerPixel));
}

QString imageTooLargeText(const QSize &size, qint64 needed)
{
    if (needed < 0)
        needed = imageBytesNeeded(size, 32);
    const uint64_t free = memoryFree();
    if (free == 0 || needed == std::numeric_limits<qint64>::max())
        return QCoreApplication::translate("BitmapShape", "The image is too large to load (%1 x %2 pixels).")
            .arg(size.width())
            .arg(size.height());
    return QCoreApplication::translate("BitmapShape",
                                       "The image is too large to load (%1 x %2 pixels): it needs about %3 MB, "
                                       "and %4 MB are free.")
        .arg(size.width())
        .arg(size.height())
        .arg((needed + kMb - 1) / kMb)
        .arg(qint64(free / uint64_t(kMb)));
}

bool pictureSidesAllowed(const QSize &size)
{
    return size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide;
}

QString pictureSidesText(const QSize &size)
{
    const bool wide = size.width() > kMaxPictureSide;
    return QCoreApplication::translate("BitmapShape",
                                       "The image is too large to load (%1 x %2 pixels): it is %3 pixels %4, and "
                                       "a picture can have at most %5 pixels on a side.")
        .arg(size.width())
        .arg(size.height())
        .arg(wide ? size.width() : size.height())
        .arg(wide ? QCoreApplication::translate("BitmapShape", "wide") : QCoreApplication::translate("BitmapShape", "high"))
        .arg(kMaxPictureSide);
}
