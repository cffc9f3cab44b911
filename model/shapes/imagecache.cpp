// The image cache's pixel digests, holder counting and the numbering that the
// project writer stores each shared picture under.

#include "model/shapes/imagecache.h"

namespace {

std::function<bool()> &preferenceReader()
{
    static std::function<bool()> reader;
    return reader;
}

// Bytes of one row that carry pixels; the stride's padding is never fed
// (it is not initialised, and equal pictures must share a digest).
qsizetype pixelBytesPerRow(const QImage &image)
{
    return (qsizetype(image.width()) * image.depth() + 7) / 8;
}

} // namespace

ImageCache::ImageCache() = default;

ImageCache::~ImageCache() = default;

void ImageCache::setPreferenceReader(std::function<bool()> reader)
{
    preferenceReader() = std::move(reader);
}

bool ImageCache::isCachingOn() const
{
    const auto &reader = preferenceReader();
    return force || !reader || reader();
}

QImage *ImageCache::insert(QImage *image, QString &digest, bool addRef)
{
    if (!isCachingOn())
        return image;
    digest = hashImage(*image);
    const auto it = images.constFind(digest);
    if (it != images.constEnd() && it.value() != image) {
        counts[digest] += 1;
        return it.value();
    }
    if (it == images.constEnd()) {
        images.insert(digest, image);
        hashes.insert(image, digest);
        counts.insert(digest, 1);
    }
    if (addRef)
        counts[digest] += 1;
    return image;
}

QString ImageCache::hashImage(const QImage &image)
{
    force = false;
    hasher.reset();
    const QString head = QString::number(image.width()) + QString::number(image.height())
                         + QString::number(image.devicePixelRatio(), 'g', 6);
    hasher.addData(head.toUtf8());
    // 8-bit and 32-bit images feed width and width x 4 bytes, as project
    // files written before expect; other depths feed all their pixel bytes
    // instead of one byte per pixel, so different pictures never collide.
    const qsizetype rowBytes = pixelBytesPerRow(image);
    for (int y = 0; y < image.height(); ++y)
        hasher.addData(QByteArrayView(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes));
    const QString digest = QString::fromLatin1(hasher.result().toHex());
    hasher.reset();
    return digest;
}

QImage *ImageCache::acquire(const QString &digest)
{
    const auto it = images.constFind(digest);
    if (it == images.constEnd())
        return nullptr;
    counts[digest] += 1;
    return it.value();
}

bool ImageCache::release(QImage *image)
{
    const auto d = detached.find(image);
    if (d != detached.end()) {
        if (--d.value() <= 0) {
            detached.erase(d);
            delete image;
        }
        return true;
    }
    const QString digest = hashes.value(image);
    if (digest.isEmpty())
        return false;
    if (images.contains(digest)) {
        int &count = counts[digest];
        count -= 1;
        if (count <= 0) {
            hashes.remove(image);
            delete images.take(digest);
            counts.remove(digest);
        }
    }
    return true;
}

void ImageCache::clear()
{
    for (auto it = images.constBegin(); it != images.constEnd(); ++it)
        detached[it.value()] += counts.value(it.key());
    images.clear();
    hashes.clear();
    counts.clear();
}

void ImageCache::numberForSave()
{
    saveHashTable.clear();
    saveNumbers.clear();
    saveLookup.clear();
    int n = 0;
    for (auto it = images.constBegin(); it != images.constEnd(); ++it)
        saveNumbers.insert(it.key(), QString::number(n++));
}
