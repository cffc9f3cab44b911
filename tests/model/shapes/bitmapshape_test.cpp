/*
 * Checks how a BitmapShape takes in, places, shares, replaces and gives up its picture, and how
 * the EXIF and 1-bit BMP readers answer good and damaged bytes. The byte writers at the top build
 * headers field by field, so a test can put a chosen value in one field, while encode supplies
 * ordinary PNG and JPEG data. The BitmapTest fixture makes its own document current and answers
 * preference queries from its prefs member, so a test must change prefs before the call that reads
 * them. The memory probe and the undo manager are global and outlive a test, so the tests that use
 * them reset them before they end.
 */
#include "model/shapes/bitmapshape.h"

#include "app/core/appstate.h"
#include "bitmaptestsupport.h"
#include "model/shapes/exifresolution.h"
#include "model/shapes/imagelimits.h"
#include "model/shapes/monobmp.h"
#include "model/undo/undoimagecommands.h"
#include "model/undo/undomanager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

namespace {

QByteArray encode(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

// Low byte first whatever the host's byte order: 0x0128 becomes 28 01. The shifts and masks make
// this hold without a byte swap.
void putU16(QByteArray &b, uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void putU32(QByteArray &b, uint32_t v)
{
    putU16(b, uint16_t(v & 0xFFFF));
    putU16(b, uint16_t(v >> 16));
}

// A little-endian EXIF block with XResolution, YResolution (num/1) and
// ResolutionUnit, spliced into a JPEG right after its start marker.
QByteArray jpegWithExif(const QImage &img, uint32_t xres, uint32_t yres, uint16_t unit)
{
    // The explicit length keeps the trailing zero byte; built from the bare literal, the array
    // would stop before it and all later offsets would be one short.
    QByteArray tiff("II*\0", 4);
    putU32(tiff, 8);
    putU16(tiff, 3);
    // Offsets count from the start of the TIFF header: 8 for the header, 2 for the entry count, 36
    // for three entries and 4 for the next-directory link give 50. XResolution's two numbers fill
    // bytes 50 to 57, YResolution's start at 58. Another entry means changing both the 3 here and
    // the count written above.
    const uint32_t dataAt = 8 + 2 + 3 * 12 + 4;
    auto entry = [&tiff](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        putU16(tiff, tag);
        putU16(tiff, type);
        putU32(tiff, count);
        putU32(tiff, value);
    };
    entry(0x011A, 5, 1, dataAt);
    entry(0x011B, 5, 1, dataAt + 8);
    // A single 16-bit value fits in the entry's own four-byte field, so the unit is stored in
    // place; the two rationals need eight bytes each and go by offset.
    entry(0x0128, 3, 1, unit);
    putU32(tiff, 0);
    putU32(tiff, xres);
    putU32(tiff, 1);
    putU32(tiff, yres);
    putU32(tiff, 1);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    // A JPEG segment length counts its own two bytes but not the marker, and is written high byte
    // first, unlike the TIFF data inside. Here the payload is 6 + 50 + 16 = 72 bytes, so the
    // length is 74, written 00 4A.
    const uint16_t len = uint16_t(payload.size() + 2);
    app1.append(char(len >> 8));
    app1.append(char(len & 0xFF));
    app1 += payload;
    QByteArray jpeg = encode(img, "JPG");
    // Offset 2 is just behind the FF D8 start marker, which puts the block ahead of the segments
    // the encoder wrote.
    jpeg.insert(2, app1);
    return jpeg;
}

// A bottom-up 1-bit BMP; bits[y][x] for the top-down picture.
QByteArray monoBmp(int w, int h, const std::vector<std::vector<int>> &bits, uint32_t compression = 0,
                   uint16_t bitCount = 1, int ppm = 3937)
{
    // BMP rows are padded to whole 32-bit words: 10 pixels need 2 bytes but take (41 / 32) * 4 =
    // 4, and 33 pixels take 8.
    const int stride = ((w + 31) / 32) * 4;
    QByteArray b("BM", 2);
    putU32(b, uint32_t(14 + 40 + 8 + stride * h));
    putU32(b, 0);
    // The pixels start at byte 62, after the file header, the info header and two palette entries
    // of 4 bytes.
    putU32(b, 14 + 40 + 8);
    putU32(b, 40);
    putU32(b, uint32_t(w));
    putU32(b, uint32_t(h));
    putU16(b, 1);
    putU16(b, bitCount);
    putU32(b, compression);
    putU32(b, uint32_t(stride * h));
    putU32(b, uint32_t(ppm));
    putU32(b, uint32_t(ppm));
    putU32(b, 2);
    putU32(b, 0);
    putU32(b, 0x00000000); // black
    putU32(b, 0x00FFFFFF); // white
    // The height above is written as a positive number, which in a BMP means the bottom row comes
    // first, so the rows go out in reverse.
    for (int row = h - 1; row >= 0; --row) {
        QByteArray line(stride, '\0');
        // The leftmost pixel is the highest bit of its byte: x = 9 sets 0x80 >> 1 = 0x40 in byte
        // 1.
        for (int x = 0; x < w; ++x)
            if (bits[size_t(row)][size_t(x)])
                line[x / 8] = char(uchar(line[x / 8]) | (0x80 >> (x % 8)));
        b += line;
    }
    return b;
}

} // namespace

TEST_F(BitmapTest, ExifResolutionSetsDotsPerMetreAndSize)
{
    struct Case
    {
        uint32_t res;
        uint16_t unit;
        int dpm;
    };
    const Case cases[] = {
        {300, 2, 11811},                                     // trunc(300 / 25.4 * 1000 + 0.5)
        {100, 3, int(std::trunc(254.0f / 25.4f * 1000.0f + 0.5f))}, // per cm, times 2.54
    };
    // At 11811 dots per metre, 3000 pixels are 3000 / 11811 m, about 254.0 mm, the width checked
    // for the inch case. The per-centimetre case gives 10000 dots per metre and so another width.
    QImage img(3000, 8, QImage::Format_Grayscale8);
    img.fill(128);
    for (const Case &c : cases) {
        BitmapShape shape;
        ASSERT_TRUE(shape.loadFromData(jpegWithExif(img, c.res, c.res, c.unit), true)) << c.unit;
        EXPECT_EQ(shape.sourceImage->dotsPerMeterX(), c.dpm);
        EXPECT_EQ(shape.sourceImage->dotsPerMeterY(), c.dpm);
        if (c.unit == 2) {
            EXPECT_NEAR(shape.fullWidth, 254.0f, 0.01f);
        }
    }
    // An unknown unit leaves the resolution the JPEG's own header gave.
    const QImage plain = QImage::fromData(encode(img, "JPG"));
    BitmapShape other;
    ASSERT_TRUE(other.loadFromData(jpegWithExif(img, 300, 300, 1), true));
    EXPECT_EQ(other.sourceImage->dotsPerMeterX(), plain.dotsPerMeterX());
}

// 72 dpi is 72 / 0.0254 = 2834.6 dots per metre, cut to 2834. The width follows from the cut
// value: 720 / 2834 m is 254.06 mm, not the exact 254.
TEST_F(BitmapTest, MissingResolutionCountsAs72Dpi)
{
    QImage img(720, 10, QImage::Format_Grayscale8);
    img.fill(0);
    // Set by hand because a new QImage already carries a resolution of its own. Ten dots per metre
    // is about a quarter of a dot per inch and is treated as no resolution at all.
    img.setDotsPerMeterX(10);
    img.setDotsPerMeterY(10);
    BitmapShape shape;
    ASSERT_TRUE(shape.setImage(img, false, false, false));
    EXPECT_EQ(shape.sourceImage->dotsPerMeterX(), 2834);
    EXPECT_NEAR(shape.fullWidth, 254.06f, 0.01f);
    EXPECT_FLOAT_EQ(shape.halfWidth * 2.0f, shape.fullWidth);
}

TEST_F(BitmapTest, PngAlphaIsKeptAsArgbWithGreyColour)
{
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(qRgba(255, 0, 0, 128));
    BitmapShape shape;
    ASSERT_TRUE(shape.loadFromData(encode(img, "PNG"), false));
    ASSERT_EQ(shape.sourceImage->format(), QImage::Format_ARGB32);
    // Only the equality of the three channels is checked, not the grey level, so the test doesn't
    // fix the weights used to turn red into grey.
    const QRgb px = shape.sourceImage->pixel(1, 1);
    EXPECT_EQ(qAlpha(px), 128);
    EXPECT_EQ(qRed(px), qGreen(px));
    EXPECT_EQ(qGreen(px), qBlue(px));
    EXPECT_EQ(shape.hasEncodedData, 1) << "unmirrored loads keep the bytes";

    QImage opaque(4, 4, QImage::Format_RGB32);
    opaque.fill(Qt::white);
    BitmapShape grey;
    ASSERT_TRUE(grey.setImage(opaque, true, false, false));
    EXPECT_EQ(grey.sourceImage->format(), QImage::Format_Grayscale8);
}

TEST_F(BitmapTest, MirroringFollowsTheOriginCorner)
{
    // Pixel values name their corner: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    const QImage img = greyImage(2, 2, [](int x, int y) { return x + 2 * y; });
    struct Case
    {
        bool right, bottom;
        int topLeft;
    };
    const Case cases[] = {
        {false, false, 2}, // top-left origin: vertical only
        {true, true, 1},   // bottom-right: horizontal only
        {true, false, 3},  // top-right: both
        {false, true, 0},  // bottom-left: none
    };
    for (const Case &c : cases) {
        // The preference reader returns a copy of prefs at each call, so these values must be in
        // place before setImage. With both false, the vertical flip brings the bottom-left pixel,
        // value 2, to the top-left.
        prefs.originRight = c.right;
        prefs.originBottom = c.bottom;
        BitmapShape shape;
        ASSERT_TRUE(shape.setImage(img, true, false, false));
        EXPECT_EQ(shape.sourceImage->constScanLine(0)[0], c.topLeft) << c.right << c.bottom;
    }
}

TEST_F(BitmapTest, MovedImageIsFoundInTheProjectFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage img(3, 3, QImage::Format_Grayscale8);
    img.fill(5);
    ASSERT_TRUE(img.save(dir.filePath("photo.png")));
    // Only the folder of this path matters: the project file itself is never written, and
    // photo.png is found beside it by its bare name.
    document.filePath = dir.filePath("job.vtproj");
    BitmapShape shape;
    ASSERT_TRUE(shape.loadFromFile(QStringLiteral("/no/such/folder/photo.png")));
    EXPECT_EQ(shape.sourceFile, dir.filePath("photo.png"));

    QStringList alerts;
    // The hook writes into the local list by reference; the fixture's TearDown removes it before
    // another test can raise an alert.
    BitmapShape::setAlertHook([&alerts](const QString &title, const QString &text) {
        alerts << title << text;
    });
    BitmapShape missing;
    EXPECT_FALSE(missing.loadFromFile(QStringLiteral("/no/such/folder/gone.png")));
    EXPECT_EQ(alerts, QStringList({"Image not found",
                                   "The image file '/no/such/folder/gone.png' could not be found"}));
}

TEST_F(BitmapTest, ClonesShareTheCachedImageAndEitherMayDieFirst)
{
    const QImage img = noiseImage(16, 8);
    for (bool deleteOriginalFirst : {true, false}) {
        // Made with new so that each pass can choose which of the two dies first; the cached
        // picture must last until the second one goes.
        auto *a = new BitmapShape;
        ASSERT_EQ(a->privateImage, 0);
        ASSERT_TRUE(a->setImage(img, true, false, false));
        BitmapShape *b = a->clone();
        EXPECT_EQ(b->sourceImage, a->sourceImage);
        EXPECT_EQ(document.imageCache.holderCount(a->sourceHash), 2);
        // A QImage copy holds its own reference to the pixels, so it stays valid for the
        // comparison after either shape is deleted.
        const QImage expected = *a->sourceImage;
        BitmapShape *survivor = deleteOriginalFirst ? b : a;
        delete (deleteOriginalFirst ? a : b);
        EXPECT_EQ(document.imageCache.holderCount(survivor->sourceHash), 1);
        EXPECT_EQ(*survivor->sourceImage, expected);
        delete survivor;
        // The last holder's release must empty the cache, which also lets the second pass start
        // with no holders left over.
        EXPECT_TRUE(document.imageCache.images.isEmpty());
    }
}

TEST_F(BitmapTest, EqualPicturesOfTwoShapesAreStoredOnce)
{
    const QImage img = noiseImage(10, 10);
    BitmapShape a;
    BitmapShape b;
    ASSERT_TRUE(a.setImage(img, true, false, false));
    ASSERT_TRUE(b.setImage(img, true, false, false));
    EXPECT_EQ(a.sourceImage, b.sourceImage);
    EXPECT_EQ(document.imageCache.images.size(), 1);
}

TEST_F(BitmapTest, PrivateImagesAndEmbedFlag)
{
    prefs.useImageCache = false;
    BitmapShape shape;
    // The flag is taken from the preference at construction, so the cache has to be switched off
    // before the shape is made.
    EXPECT_EQ(shape.privateImage, 1);
    ASSERT_TRUE(shape.setImage(noiseImage(4, 4), true, false, false));
    EXPECT_TRUE(shape.sourceHash.isEmpty());
    EXPECT_TRUE(document.imageCache.images.isEmpty());
    BitmapShape *copy = shape.clone();
    EXPECT_NE(copy->sourceImage, shape.sourceImage);
    EXPECT_EQ(*copy->sourceImage, *shape.sourceImage);
    delete copy;

    struct Case
    {
        bool present, cacheOn, value, force;
        int expected;
    };
    // Without force, the value counts only if preferences are present and the cache is on;
    // otherwise the flag becomes 1. With force the value is taken as given, so the fifth row
    // yields 0 even with the cache off.
    const Case cases[] = {
        {true, true, false, false, 0}, {true, true, true, false, 1}, {true, false, false, false, 1},
        {false, true, false, false, 1}, {true, false, false, true, 0}, {false, true, true, true, 1},
    };
    for (const Case &c : cases) {
        prefs.present = c.present;
        prefs.useImageCache = c.cacheOn;
        BitmapShape s;
        s.setEmbedFlag(c.value, c.force);
        EXPECT_EQ(s.privateImage, c.expected);
    }
}

TEST_F(BitmapTest, SavedImageIsTheSourceElseTheProcessedOne)
{
    BitmapShape shape;
    shape.finalImage = noiseImage(3, 3);
    // Addresses are compared, not pixels: imageToSave must return a reference to the member
    // itself, not to an equal copy.
    EXPECT_EQ(&shape.imageToSave(), &shape.finalImage); // no source installed
    ASSERT_TRUE(shape.setImage(noiseImage(4, 4), true, false, false));
    ASSERT_NE(shape.sourceImage, nullptr);
    EXPECT_EQ(&shape.imageToSave(), shape.sourceImage);
}

TEST_F(BitmapTest, SharingAPrivateImageHandsItToTheCache)
{
    prefs.useImageCache = false;
    auto *shape = new BitmapShape;
    ASSERT_TRUE(shape->setImage(noiseImage(4, 4), true, false, false));
    // The shape was made and filled while the cache was off, so it owns its picture. Sharing must
    // put that same object in the cache under a new hash, and from then on deleting the shape only
    // gives up a hold.
    prefs.useImageCache = true;
    shape->shareSourceImage();
    EXPECT_FALSE(shape->sourceHash.isEmpty());
    EXPECT_EQ(document.imageCache.images.value(shape->sourceHash), shape->sourceImage);
    delete shape; // released through the cache, not deleted behind its back
    EXPECT_TRUE(document.imageCache.images.isEmpty());
}

TEST_F(BitmapTest, ImageFromCacheAndRefusedImages)
{
    BitmapShape a;
    ASSERT_TRUE(a.setImage(noiseImage(6, 6), true, false, false));
    BitmapShape b;
    EXPECT_TRUE(b.setImageFromCache(a.sourceHash));
    EXPECT_EQ(b.sourceImage, a.sourceImage);
    // An unknown hash also costs the shape the picture it had: the pointer becomes null and its
    // hold is released, leaving a as the only holder. That differs from setImage and replaceImage
    // below, which keep the old picture when they refuse a null one.
    EXPECT_FALSE(b.setImageFromCache(QStringLiteral("ffff")));
    EXPECT_EQ(b.sourceImage, nullptr);
    EXPECT_EQ(document.imageCache.holderCount(a.sourceHash), 1);

    EXPECT_FALSE(a.setImage(QImage(), true, false, false));
    EXPECT_FALSE(a.replaceImage(QImage(), Point2(1, 1), false, true, false, false));
    EXPECT_NE(a.sourceImage, nullptr) << "a refused image keeps the old one";
}

TEST_F(BitmapTest, BadBytesFailWithoutCrashing)
{
    const QByteArray png = encode(noiseImage(20, 20), "PNG");
    QByteArray huge("BM", 2); // a 24-bit BMP header that claims 16000 x 16000 pixels
    putU32(huge, 54);
    putU32(huge, 0);
    putU32(huge, 54);
    putU32(huge, 40);
    putU32(huge, 16000);
    putU32(huge, 16000);
    putU16(huge, 1);
    putU16(huge, 24);
    // These 24 zero bytes complete the 40-byte info header. No pixels follow, so the refusal has
    // to come from the claimed size.
    huge += QByteArray(24, '\0');
    const QByteArray cases[] = {
        QByteArray(), QByteArray("garbage bytes, not an image"), png.left(40), QByteArray("BM"),
    };
    for (const QByteArray &bytes : cases) {
        BitmapShape shape;
        EXPECT_FALSE(shape.loadFromData(bytes, true)) << bytes.size();
        EXPECT_FALSE(shape.loadError.isEmpty()) << bytes.size();
    }
    // The header's 2 GB are more than this machine has free.
    imageMemoryFree = [] { return uint64_t(512) << 20; };
    BitmapShape shape;
    EXPECT_FALSE(shape.loadFromData(huge, true));
    // Reset ahead of the checks that follow, since the probe is global and a limit left behind
    // would reach later tests.
    imageMemoryFree = nullptr;
    EXPECT_TRUE(shape.loadError.contains("too large")) << qPrintable(shape.loadError);
    EXPECT_EQ(shape.sourceImage, nullptr);
}

// A picture is bounded by the memory it needs (the decoded picture and its
// grey copy, 8 bytes a pixel) against the memory free, not by a fixed size.
TEST_F(BitmapTest, PicturesAreBoundByTheMemoryFree)
{
    imageMemoryFree = [] { return uint64_t(8) << 20; }; // 8 388 608 bytes
    // At 8 bytes a pixel the cases need 8 000 000, 8 388 608 and 8 800 000 bytes. The second
    // equals the free memory exactly and still loads, so the limit is inclusive.
    struct Case
    {
        int w, h;
        bool loads;
    } cases[] = {{1000, 1000, true}, {1024, 1024, true}, {1100, 1000, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        BitmapShape shape;
        EXPECT_EQ(shape.loadFromData(encode(noiseImage(c.w, c.h), "PNG"), true), c.loads);
        if (!c.loads) {
            // The text names the one refused size, so another refused case would need its own
            // message in the table.
            EXPECT_EQ(shape.loadError, QStringLiteral("The image is too large to load (1100 x 1000 pixels): it needs "
                                                      "about 9 MB, and 8 MB are free."));
        }
    }
    imageMemoryFree = nullptr;
}

TEST(MonoBmp, ReadsBottomUpRowsAndRefusesOtherBitmaps)
{
    // Ten pixels a row cross a byte boundary, and all three rows differ, so a wrong bit order,
    // stride or row order shows up.
    const std::vector<std::vector<int>> bits = {
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 1, 1, 1, 1, 1, 1, 0, 0}};
    QImage img;
    ASSERT_EQ(readMonoBmp(monoBmp(10, 3, bits), img), 0);
    ASSERT_EQ(img.size(), QSize(10, 3));
    EXPECT_EQ(img.dotsPerMeterX(), 3937);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(qRed(img.pixel(x, y)), bits[size_t(y)][size_t(x)] ? 255 : 0) << x << "," << y;

    const auto empty = std::vector<std::vector<int>>(2, std::vector<int>(8, 0));
    QImage out;
    // Code 3 stands for a bitmap of a kind the reader doesn't take, here by compression or bit
    // depth; code 4 below stands for data that is damaged or cut short.
    EXPECT_EQ(readMonoBmp(monoBmp(8, 2, empty, 1), out), 3);
    EXPECT_EQ(readMonoBmp(monoBmp(8, 2, empty, 0, 8), out), 3);
    EXPECT_EQ(readMonoBmp(QByteArray(60, 'B'), out), 4);
    EXPECT_EQ(readMonoBmp(monoBmp(8, 2, empty).left(49), out), 4);
    QByteArray lying = monoBmp(8, 2, empty);
    // Byte 22 is the height: 14 for the file header, then 4 each for the info header's size and
    // the width. With 4-byte rows, 50000 rows claim 200 000 bytes where the file has 70 in all.
    qToLittleEndian<uint32_t>(50000, lying.data() + 22); // height far past the data
    EXPECT_EQ(readMonoBmp(lying, out), 4);
    EXPECT_TRUE(out.isNull());
}

TEST_F(BitmapTest, PlacementOutlineAndHits)
{
    // The fixture sets a 0 x 0 work area; this must be changed before setImage, which centres the
    // picture at half the area, (100, 50).
    appState().workspace.activeSize = Point2(200.0f, 100.0f);
    QImage img(100, 50, QImage::Format_Grayscale8);
    img.fill(0);
    img.setDotsPerMeterX(1000); // 1 px = 1 mm
    img.setDotsPerMeterY(1000);
    BitmapShape shape;
    ASSERT_TRUE(shape.setImage(img, true, false, false));
    EXPECT_FLOAT_EQ(shape.fullWidth, 100.0f);
    EXPECT_FLOAT_EQ(shape.transform.e, 100.0f) << "a new image lands in the middle of the work area";
    EXPECT_FLOAT_EQ(shape.transform.f, 50.0f);
    const Rect2 b = shape.bounds();
    EXPECT_FLOAT_EQ(b.x, 50.0f);
    EXPECT_FLOAT_EQ(b.width, 100.0f);
    EXPECT_FLOAT_EQ(b.height, 50.0f);
    PathShape *outline = shape.toPath();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->prims.size(), 4);
    // The outline is in the shape's own coordinates, centred on zero, so this corner is (50, -25),
    // whereas bounds() has the transform applied.
    EXPECT_FLOAT_EQ(outline->verts[0].x, 50.0f);
    EXPECT_FLOAT_EQ(outline->verts[0].y, -25.0f);

    Shape *hit = nullptr;
    // The centre is 25 mm from the nearest edge, far beyond the tolerance, and still a hit: the
    // whole picture area counts. Outside, the edge at x = 150 takes a point 0.3 away but not one
    // 10 away.
    EXPECT_TRUE(shape.isNearOutline(Point2(100.0f, 50.0f), 0.5f, &hit, false));
    EXPECT_EQ(hit, &shape);
    hit = nullptr;
    EXPECT_TRUE(shape.isNearOutline(Point2(150.3f, 50.0f), 0.5f, &hit, false)) << "near the edge";
    EXPECT_EQ(hit, &shape);
    EXPECT_FALSE(shape.isNearOutline(Point2(160.0f, 50.0f), 0.5f, &hit, false));
}

TEST_F(BitmapTest, ReplaceFitsTheOldBoundsAndUndoRestores)
{
    QImage img(100, 50, QImage::Format_Grayscale8);
    img.fill(10);
    img.setDotsPerMeterX(1000);
    img.setDotsPerMeterY(1000);
    BitmapShape shape;
    ASSERT_TRUE(shape.setImage(img, true, false, false));
    const QImage before = *shape.sourceImage;

    QTemporaryDir dir;
    QImage square(20, 20, QImage::Format_Grayscale8);
    square.fill(200);
    square.setDotsPerMeterX(1000);
    square.setDotsPerMeterY(1000);
    const QString path = dir.filePath("square.png");
    ASSERT_TRUE(square.save(path));
    shape.sourceFile = QStringLiteral("old.png");
    shape.hasEncodedData = 1;
    ASSERT_TRUE(replaceFromFile(shape, path, true, true));
    // 20 x 20 into 100 x 50: h / w = 1 > 0.5, so s = 50 / 20.
    EXPECT_FLOAT_EQ(shape.transform.a, 2.5f);
    EXPECT_FLOAT_EQ(shape.transform.d, 2.5f);
    // The size stays the new picture's own 20 mm; the fit lives in the transform alone, and 20 *
    // 2.5 gives the old height of 50.
    EXPECT_FLOAT_EQ(shape.fullWidth, 20.0f);
    EXPECT_EQ(shape.sourceFile, path);
    EXPECT_EQ(shape.hasEncodedData, 0);
    EXPECT_EQ(shape.sourceImage->constScanLine(0)[0], 200);

    // One undo step must bring back the file name, the pixels, the scale and the size together.
    appState().undoManager->undo();
    EXPECT_EQ(shape.sourceFile, QStringLiteral("old.png"));
    EXPECT_EQ(*shape.sourceImage, before);
    EXPECT_FLOAT_EQ(shape.transform.a, 1.0f);
    EXPECT_FLOAT_EQ(shape.fullWidth, 100.0f);
    // The manager outlives this local shape, so the commands that act on it are dropped first.
    appState().undoManager->clear();
    EXPECT_FALSE(replaceFromFile(shape, dir.filePath("none.png"), true, true));

    // A shape without a size yet has nothing to fit into: the given scale holds.
    BitmapShape fresh;
    ASSERT_TRUE(fresh.replaceImage(square, Point2(1.0f, 1.0f), true, true, true, false));
    EXPECT_FLOAT_EQ(fresh.transform.a, 1.0f);
    EXPECT_FLOAT_EQ(fresh.bounds().width, 20.0f);
}

TEST(ExifResolution, DamagedBlocksLeaveTheOutputs)
{
    QImage img(8, 8, QImage::Format_Grayscale8);
    img.fill(1);
    // The two resolutions differ so that a swap of the axes would be noticed.
    const QByteArray good = jpegWithExif(img, 300, 200, 2);
    float x = 0.0f;
    float y = 0.0f;
    readExifResolution(good, x, y);
    EXPECT_FLOAT_EQ(x, 300.0f);
    EXPECT_FLOAT_EQ(y, 200.0f);

    QByteArray farOffset = good;
    // The directory offset sits at byte 16 of the file: 2 for the start marker, 4 for the segment
    // marker and length, 6 for the Exif tag and 4 into the TIFF header.
    qToLittleEndian<uint32_t>(0x7FFFFFF0u, farOffset.data() + 2 + 4 + 6 + 4); // first IFD far away
    // Twenty bytes end right after the TIFF header. Forty keep the first entry whole but cut the
    // second, and the value the first one points to is gone.
    const QByteArray cases[] = {good.left(20), good.left(40), farOffset, QByteArray("\xFF\xD8\xFF\xE1", 4)};
    for (const QByteArray &bytes : cases) {
        // A resolution is never negative, so -1 still being there proves the reader wrote nothing.
        float cx = -1.0f;
        float cy = -1.0f;
        readExifResolution(bytes, cx, cy);
        EXPECT_FLOAT_EQ(cx, -1.0f) << bytes.size();
        EXPECT_FLOAT_EQ(cy, -1.0f);
    }
}
