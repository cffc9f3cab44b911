#pragma once

// The open document's store of decoded source images, keyed by the MD5 digest
// of their pixels, so that image shapes showing one picture share one copy.

#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QString>

#include <functional>

// The cache owns the images it holds and counts their holders.
class ImageCache
{
public:
    ImageCache();
    // Images still held belong to their shapes by then; none is deleted here.
    ~ImageCache();
    ImageCache(const ImageCache &) = delete;
    ImageCache &operator=(const ImageCache &) = delete;

    // The image to use: the cached twin (one more holder; the caller's own
    // image is then the caller's to discard) or image itself. With caching
    // off (and force clear) image comes back untouched and digest is left.
    QImage *insert(QImage *image, QString &digest, bool addRef);
    // Lower-case hex MD5 of size, pixel ratio and the pixel bytes of each row.
    QString hashImage(const QImage &image);
    QImage *acquire(const QString &digest);
    // Drops one holder; false when the cache does not hold the image.
    bool release(QImage *image);
    // Forgets every image without deleting them; their holders still
    // release them here (see detached), the last release deletes.
    void clear();
    // Numbers each digest by its position in key order for the project writer.
    void numberForSave();

    int holderCount(const QString &digest) const { return counts.value(digest); }
    bool isCachingOn() const;

    QCryptographicHash hasher{QCryptographicHash::Md5};
    QMap<QString, QImage *> images; // owned
    QMap<QImage *, QString> hashes;
    QMap<QString, int> counts;
    bool force = false;
    QMap<QString, QString> saveNumbers;
    QMap<QString, QString> saveLookup;
    QHash<QString, QString> saveHashTable;

    // The image-cache preference; on when no reader is installed.
    static void setPreferenceReader(std::function<bool()> reader);

private:
    // Images forgotten by clear() that shapes still hold, with their holder
    // counts: deleting them there would leave shapes with dangling images,
    // and letting every holder delete its own would free one image twice.
    QHash<QImage *, int> detached;
};
