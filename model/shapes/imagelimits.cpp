// The image size check against Qt's allocation limit, shared by image
// decoding, the bitmap reader and the image undo steps.

#include "model/shapes/imagelimits.h"

#include <QCoreApplication>
#include <QImageReader>

bool imageSizeAllowed(const QSize &size, int bitsPerPixel)
{
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    const int limitMb = QImageReader::allocationLimit();
    // Normalised images are 8-bit grey or 32-bit ARGB: count 32 bits at
    // least, so the conversions after decoding fit as well.
    // Sizes from file headers reach 2^31 on each side: refuse those far past
    // any limit before the bit count could overflow.
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > (qint64(1) << 40))
        return false;
    const qint64 bits = pixels * qMax(bitsPerPixel, 32);
    if (limitMb <= 0)
        return bits / 8 <= (qint64(1) << 31);
    return bits / 8 <= qint64(limitMb) * 1024 * 1024;
}

QString imageTooLargeText(const QSize &size)
{
    return QCoreApplication::translate("BitmapShape", "The image is too large to load (%1 x %2 pixels).")
        .arg(size.width())
        .arg(size.height());
}
