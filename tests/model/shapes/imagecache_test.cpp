/*
 * Tests a cache that lets equal pictures share one QImage. Pictures are matched by an MD5 digest
 * of their size, pixel ratio and pixel rows, and each digest has a holder count. insert and
 * acquire add holders, and release, which goes by the image's address, removes one and deletes the
 * image with the last. Sharing can be turned off by a preference reader that all caches use, and
 * overridden by a force flag for one insert.
 */
#include "model/shapes/imagecache.h"

#include <QCryptographicHash>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage grey(int w, int h, uchar value)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(value);
    return img;
}

} // namespace

TEST(ImageCache, EqualPicturesShareOneImageAndTheLastReleaseDeletesIt)
{
    ImageCache cache;
    auto *first = new QImage(grey(8, 4, 10));
    auto *twin = new QImage(grey(8, 4, 10));
    QString d1, d2;
    EXPECT_EQ(cache.insert(first, d1, false), first);
    EXPECT_EQ(cache.insert(twin, d2, false), first) << "the second insert returns the cached twin";
    delete twin; // the caller's own copy is the caller's to discard
    EXPECT_EQ(d1, d2);
    EXPECT_EQ(cache.holderCount(d1), 2);
    EXPECT_TRUE(cache.release(first));
    EXPECT_EQ(cache.holderCount(d1), 1);
    EXPECT_EQ(cache.images.size(), 1);
    EXPECT_TRUE(cache.release(first)); // deletes it (ASan would see a leak otherwise)
    EXPECT_TRUE(cache.images.isEmpty());
    // The three tables must be emptied together, or a later equal picture could find an entry for
    // a deleted image.
    EXPECT_TRUE(cache.hashes.isEmpty());
    EXPECT_TRUE(cache.counts.isEmpty());
}

TEST(ImageCache, AddRefAcquireAndUnknownRelease)
{
    ImageCache cache;
    auto *img = new QImage(grey(3, 3, 1));
    QString d;
    // Passing true counts one extra holder, so a single insert leaves two.
    cache.insert(img, d, true);
    EXPECT_EQ(cache.holderCount(d), 2);
    EXPECT_EQ(cache.acquire(d), img);
    EXPECT_EQ(cache.holderCount(d), 3);
    EXPECT_EQ(cache.acquire(QStringLiteral("0123")), nullptr);
    // Same pixels as img but another address: release looks for the pointer, not for the content,
    // so it refuses and the count stays at 3.
    QImage stranger = grey(3, 3, 1);
    EXPECT_FALSE(cache.release(&stranger));
    EXPECT_EQ(cache.holderCount(d), 3);
    // One release for each holder: two from the insert and one from acquire.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(cache.release(img));
    EXPECT_TRUE(cache.images.isEmpty());
}

TEST(ImageCache, DigestInputStartsWithSizeAndRatioThenRowPixels)
{
    ImageCache cache;
    QImage img(640, 480, QImage::Format_Grayscale8);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            img.scanLine(y)[x] = uchar(x ^ y);
    QCryptographicHash md5(QCryptographicHash::Md5);
    // Width 640, height 480 and pixel ratio 1, written as decimal text without separators.
    md5.addData(QByteArrayView("6404801"));
    for (int y = 0; y < 480; ++y)
        md5.addData(QByteArrayView(reinterpret_cast<const char *>(img.constScanLine(y)), 640));
    const QString digest = cache.hashImage(img);
    EXPECT_EQ(digest, QString::fromLatin1(md5.result().toHex()));
    // An MD5 sum is 16 bytes, which gives 32 hex digits.
    EXPECT_EQ(digest.size(), 32);
    EXPECT_EQ(digest, digest.toLower());

    QImage argb(5, 2, QImage::Format_ARGB32);
    argb.fill(0x80112233u);
    QCryptographicHash md5b(QCryptographicHash::Md5);
    md5b.addData(QByteArrayView("521"));
    // Five pixels of 4 bytes make 20 bytes a row; the prefix "521" is width 5, height 2, ratio 1.
    for (int y = 0; y < 2; ++y)
        md5b.addData(QByteArrayView(reinterpret_cast<const char *>(argb.constScanLine(y)), 20));
    EXPECT_EQ(cache.hashImage(argb), QString::fromLatin1(md5b.result().toHex()));
}

TEST(ImageCache, DifferentPicturesGetDifferentDigests)
{
    ImageCache cache;
    QImage a = grey(6, 6, 50);
    QImage b = a.copy();
    // The pixels stay equal, so only the ratio in the digest's prefix can tell the two apart.
    b.setDevicePixelRatio(2.0);
    EXPECT_NE(cache.hashImage(a), cache.hashImage(b)) << "pixel ratio counts";

    // 24-bit images that differ past the first width bytes of a row must
    // not share a digest (a shape would show another shape's picture).
    QImage rgb1(4, 2, QImage::Format_RGB888);
    rgb1.fill(Qt::black);
    QImage rgb2 = rgb1.copy();
    rgb2.scanLine(1)[10] = 200; // byte 10 of a 12-byte pixel row
    EXPECT_NE(cache.hashImage(rgb1), cache.hashImage(rgb2));

    // Row padding is never fed: equal pixels, different padding, one digest.
    QImage p1 = grey(5, 2, 7);
    QImage p2 = grey(5, 2, 7);
    // The row has 5 pixel bytes and is padded to 8, so byte 6 is in the padding and must not
    // affect the digest.
    p1.scanLine(0)[6] = 1;
    p2.scanLine(0)[6] = 2;
    ASSERT_GT(p1.bytesPerLine(), 6);
    EXPECT_EQ(cache.hashImage(p1), cache.hashImage(p2));
}

TEST(ImageCache, PreferenceOffLeavesImagesPrivateUnlessForced)
{
    ImageCache::setPreferenceReader([] { return false; });
    ImageCache cache;
    // A stack image is fine here: with sharing off, insert hands the pointer back and keeps no
    // record, so the cache never deletes it.
    QImage img = grey(2, 2, 3);
    QString digest = QStringLiteral("untouched");
    EXPECT_EQ(cache.insert(&img, digest, false), &img);
    EXPECT_EQ(digest, QStringLiteral("untouched"));
    EXPECT_TRUE(cache.images.isEmpty());

    // Overrides the preference for the next insert only; computing the digest resets it.
    cache.force = true;
    auto *forced = new QImage(grey(2, 2, 4));
    cache.insert(forced, digest, false);
    EXPECT_FALSE(cache.force) << "every digest computation clears force";
    EXPECT_EQ(cache.images.value(digest), forced);
    EXPECT_TRUE(cache.release(forced));
    // The reader is static and outlives this cache, so leaving it set would turn sharing off for
    // later tests.
    ImageCache::setPreferenceReader({});
}

TEST(ImageCache, ClearedImagesStillHeldAreDeletedOnceByTheLastHolder)
{
    ImageCache cache;
    auto *img = new QImage(grey(4, 4, 9));
    QString d;
    cache.insert(img, d, true); // two holders
    // Clearing empties the table but must not delete an image that still has holders; the two
    // releases below still find it.
    cache.clear();
    EXPECT_TRUE(cache.images.isEmpty());
    EXPECT_TRUE(cache.release(img));
    EXPECT_TRUE(cache.release(img)); // deletes; a second delete would crash under ASan
    // Both holders are gone, so the address is no longer known.
    EXPECT_FALSE(cache.release(img));
}

TEST(ImageCache, NumbersForSaveFollowKeyOrder)
{
    ImageCache cache;
    QList<QImage *> imgs;
    QStringList digests;
    for (uchar v : {1, 2, 3}) {
        imgs.append(new QImage(grey(2, 2, v)));
        QString d;
        cache.insert(imgs.last(), d, false);
        digests.append(d);
    }
    // A leftover entry, to show that numbering for a save also empties the lookup table.
    cache.saveLookup.insert(QStringLiteral("x"), QStringLiteral("y"));
    cache.numberForSave();
    // The digests were collected in insertion order; sorting them gives the key order in which the
    // numbers 0, 1 and 2 are handed out.
    digests.sort();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cache.saveNumbers.value(digests[i]), QString::number(i));
    EXPECT_TRUE(cache.saveLookup.isEmpty());
    for (QImage *img : imgs)
        cache.release(img);
}
