// The size the decoder bounds a picture by is the one its own header states,
// format by format, and whole pictures of every kind still decode.

#include "model/shapes/imagedecoder.h"
#include "model/shapes/imagelimits.h"
#include "tests/model/shapes/picturefixtures.h"

#include <gtest/gtest.h>

using namespace picturefixtures;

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
