// The size the decoder bounds a picture by is the one its own header states,
// format by format, and whole pictures of every kind still decode; a reader
// that makes more than it said is held to the bound after the read; Qt's
// own allocation limit stays in force between reads.

// The lying reader below is a plug-in compiled into this test program.
#define QT_STATICPLUGIN

#include "model/shapes/imagedecoder.h"
#include "model/shapes/imagelimits.h"
#include "tests/model/shapes/picturefixtures.h"

#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QtPlugin>

#include <gtest/gtest.h>

using namespace picturefixtures;

// A reader of bytes that begin with "LIAR": it says they hold 1 x 1 pixels
// and makes 3000 x 3000.
class LiarHandler : public QImageIOHandler
{
public:
    bool canRead() const override { return canRead(device()); }
    static bool canRead(QIODevice *device) { return device && device->peek(4) == "LIAR"; }
    bool read(QImage *image) override
    {
        *image = QImage(3000, 3000, QImage::Format_RGB32);
        image->fill(Qt::gray);
        return true;
    }
    bool supportsOption(ImageOption option) const override { return option == Size; }
    QVariant option(ImageOption option) const override { return option == Size ? QVariant(QSize(1, 1)) : QVariant(); }
};

class LiarImagePlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "liarimage.json")
public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override
    {
        return format == "liar" || (format.isEmpty() && LiarHandler::canRead(device)) ? CanRead : Capabilities();
    }
    QImageIOHandler *create(QIODevice *device, const QByteArray &format) const override
    {
        auto *handler = new LiarHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

Q_IMPORT_PLUGIN(LiarImagePlugin)

namespace {

QImage colourPicture(int w, int h)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 200, 30, 255));
    return picture;
}

// A 32-bit bitmap entry of an icon: its header states twice the height
// (colour rows, then the mask's), then the rows and the mask.
QByteArray iconBitmap(int side)
{
    const int maskRow = ((side + 31) / 32) * 4;
    return dibHeader(side, 2 * side, 32) + QByteArray(side * side * 4, char(0x7f))
           + QByteArray(side * maskRow, '\0');
}

} // namespace

TEST(ImageDecoder, TheStatedSizeIsTheHeadersOwnAndWholePicturesDecode)
{
    const QByteArray png = encoded(colourPicture(30, 20), "PNG");
    // Rows of 3 pixels at 3 bytes, padded to 12.
    const QByteArray bottomUp = bmpFile(3, 2, 24, QByteArray(24, char(0x40)));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QSize stated;
        QSize decoded; // invalid: the bytes hold no picture
    } cases[] = {
        {"PNG", png, {30, 20}, {30, 20}},
        {"PNG header alone", pngStating(40000, 3), {40000, 3}, {}},
        {"JPEG", encoded(colourPicture(30, 20), "JPG"), {30, 20}, {30, 20}},
        {"bitmap, rows bottom up", bottomUp, {3, 2}, {3, 2}},
        {"bitmap, rows top down", bmpFile(3, -2, 24, QByteArray(24, char(0x40))), {3, 2}, {3, 2}},
        // The directory's 16 x 16 is not what the reader decodes.
        {"icon holding a PNG", iconHolding(png), {30, 20}, {30, 20}},
        {"cursor holding a PNG", iconHolding(png, 16, 2), {30, 20}, {30, 20}},
        {"icon holding a bitmap", iconHolding(iconBitmap(4), 4), {4, 4}, {4, 4}},
        // The reader goes by the directory here; the bound by the larger.
        {"icon whose 16 x 16 entry holds a bitmap of 40 x 40", iconHolding(iconBitmap(40), 16), {40, 40}, {16, 16}},
        // A compressed entry at most 1024 a side; the reader makes 16 x 16.
        {"icns of one compressed entry", icnsFile(icnsEntry("is32", QByteArray(200, char(0x7f)))), {1024, 1024},
         {16, 16}},
        // A raw entry: 16 x 12 at 8 bits.
        {"icns of one raw entry", icnsFile(icnsEntry("icm8", QByteArray(192, char(0x40)))), {1024, 1024}, {16, 12}},
        // The frame lies at (10, 20) on a screen of no height.
        {"GIF frame below a screen of no height", gifFrameAt(30, 0, 10, 20, 5, 6), {30, 26}, {30, 26}},
        {"GIF", gifFile(3, 2, 3, 2), {3, 2}, {3, 2}},
        // A frame larger than the screen counts at its own size.
        {"GIF frame past its screen", gifFile(3, 2, 40, 30), {40, 30}, {3, 2}},
        {"TIFF, by the reader", encoded(colourPicture(30, 20), "TIFF"), {30, 20}, {30, 20}},
        {"no picture", QByteArray("not a picture at all"), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statedPictureSize(c.bytes), c.stated);
        const DecodedPicture decoded = decodePicture(c.bytes);
        EXPECT_EQ(decoded.image.size(), c.decoded.isValid() ? c.decoded : QSize(0, 0));
        EXPECT_FALSE(decoded.tooLarge);
        EXPECT_EQ(decoded.error.isEmpty(), c.decoded.isValid()) << decoded.error.toStdString();
    }
}

// The bound's figure is the stated size: an icon whose entry says 16 x 16
// and holds a 2000 x 1000 PNG needs 2000 x 1000 x 8 = 16 000 000 bytes, more
// than 15 MB; the same PNG in a file of its own the same.
TEST(ImageDecoder, TheBoundHoldsTheStatedSizeAgainstTheMemoryFree)
{
    const QByteArray png = encoded(colourPicture(2000, 1000), "PNG");
    const QString words = QStringLiteral("The image is too large to load (2000 x 1000 pixels): it needs about 16 MB, "
                                         "and 15 MB are free.");
    for (const QByteArray &bytes : {png, iconHolding(png)}) {
        imageMemoryFree = [] { return uint64_t(15) << 20; };
        const DecodedPicture refused = decodePicture(bytes);
        EXPECT_TRUE(refused.image.isNull());
        EXPECT_TRUE(refused.tooLarge);
        EXPECT_EQ(refused.error, words);
        imageMemoryFree = [] { return uint64_t(16) << 20; };
        EXPECT_EQ(decodePicture(bytes).image.size(), QSize(2000, 1000));
        imageMemoryFree = nullptr;
    }
}

// 3000 x 3000 at 8 bytes a pixel is 72 000 000 bytes, past the 16 MB free.
TEST(ImageDecoder, AReaderThatMakesMoreThanItSaidIsHeldToTheBoundAfterTheRead)
{
    const QByteArray liar("LIAR and nothing else");
    ASSERT_EQ(statedPictureSize(liar), QSize(1, 1));
    imageMemoryFree = [] { return uint64_t(16) << 20; };
    const DecodedPicture refused = decodePicture(liar);
    EXPECT_TRUE(refused.image.isNull());
    EXPECT_TRUE(refused.tooLarge);
    EXPECT_EQ(refused.error, QStringLiteral("The image is too large to load (3000 x 3000 pixels): it needs about 69 MB, "
                                            "and 16 MB are free."));
    imageMemoryFree = [] { return uint64_t(80) << 20; };
    EXPECT_EQ(decodePicture(liar).image.size(), QSize(3000, 3000));
    imageMemoryFree = nullptr;
}

// Qt's limit, lowered here to 1 MB, holds outside the decoder's reads: a
// picture decoded through the decoder is allowed its own size (4 MB at 4
// bytes a pixel) and the limit is 1 MB again afterwards.
TEST(ImageDecoder, QtsAllocationLimitStaysInForceBetweenReads)
{
    const int before = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    QImage picture(1000, 1000, QImage::Format_RGB32);
    picture.fill(qRgb(40, 90, 200));
    const QByteArray png = encoded(picture, "PNG");
    EXPECT_EQ(decodePicture(png).image.size(), QSize(1000, 1000));
    EXPECT_EQ(QImageReader::allocationLimit(), 1);
    QImageReader::setAllocationLimit(before);
}

#include "imagedecoder_test.moc"
