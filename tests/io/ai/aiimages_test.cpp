// PDF images and XObjects: the sample decoders, predictors, palettes, soft
// masks, JPEG and fax through the platform readers, form and image XObjects
// and inline images.

#include "model/shapes/bitmapshape.h"
#include "tests/io/ai/aitestsupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

class AiImageTest : public AiTest
{
protected:
    // Lists the pixels row by row. The decoded images are already grey, and qGray returns the
    // common value of three equal channels unchanged.
    QList<int> greys(const QImage &image)
    {
        QList<int> out;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                out.append(qGray(image.pixel(x, y)));
        return out;
    }
    // Calls the decoder directly with hand-made parameters, so no PDF has to be built. No filter
    // is set, and predictor 0 means that rows carry no filter byte.
    QImage decode(int w, int h, int bpc, const QByteArray &space, const QByteArray &bytes, int predictor = 0)
    {
        PdfImageInfo info;
        info.width = w;
        info.height = h;
        info.bitsPerComponent = bpc;
        info.colorSpace = space;
        info.predictor = predictor;
        return ai->decodeImage(info, bytes);
    }
    static QList<BitmapShape *> bitmaps(Shape *root)
    {
        QList<BitmapShape *> out;
        QList<Shape *> pending{root};
        // Walks the tree level by level, so bitmaps nearer the root come first. A null root ends
        // the loop before the list is touched and gives an empty result.
        while (root && !pending.isEmpty()) {
            Shape *s = pending.takeFirst();
            if (s->type() == ShapeType::Bitmap)
                out.append(static_cast<BitmapShape *>(s));
            if (s->type() == ShapeType::Group)
                for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = GroupShape::nextSibling(c))
                    pending.append(c);
        }
        return out;
    }
};

TEST_F(AiImageTest, RawSamplesBecomeGrey)
{
    // The lengths are spelled out because the data contains zero bytes, at which a plain string
    // would end. Red, green and blue weigh about 0.30, 0.59 and 0.11, which gives 76, 150 and 28.
    EXPECT_EQ(greys(decode(3, 1, 8, "DeviceRGB", QByteArray("\xff\0\0\0\xff\0\0\0\xff", 9))),
              (QList<int>{76, 150, 28}));
    // Full black ink gives 0, and no ink at all gives white.
    EXPECT_EQ(greys(decode(2, 1, 8, "DeviceCMYK", QByteArray("\0\0\0\xff\0\0\0\0", 8))), (QList<int>{0, 255}));
    // Bits are read from the top: 0x80 starts with a one, which is white, followed by a zero,
    // which is black.
    EXPECT_EQ(greys(decode(2, 1, 1, "DeviceGray", QByteArray("\x80", 1))), (QList<int>{255, 0}));
    // Width 5 stored in rows of 8 bytes.
    const QByteArray padded = QByteArray("\x01\x02\x03\x04\x05xxx", 8) + QByteArray("\x06\x07\x08\x09\x0axxx", 8);
    // Read without the padding rule, the sixth pixel would be an "x", 120, instead of 6.
    EXPECT_EQ(greys(decode(5, 2, 8, "DeviceGray", padded)), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Rows with a filter byte: Up, then Paeth where left + up - upLeft
    // passes 255.
    const QByteArray predicted("\x00\xc8\xc8"  // none: 200 200
                               "\x04\x00\x05", // Paeth
                               6);
    // Each row is three bytes, a filter byte and two samples, so the filter can change from row to
    // row.
    const QList<int> png = greys(decode(2, 2, 8, "DeviceGray", predicted, 15));
    EXPECT_EQ(png.mid(0, 2), (QList<int>{200, 200}));
    EXPECT_EQ(png[2], 200);      // Paeth of (0, 200, 0) is up
    EXPECT_EQ(png[3], 205);      // Paeth of (200, 200, 200): left, + 5
    // The estimate is 250 + 250 - 10 = 490, more than a byte holds. Its distances are 240 to left,
    // 240 to up and 480 to the corner, and the tie goes to left.
    EXPECT_EQ(pngPredictByte(4, 0, 250, 250, 10), 250);
    EXPECT_EQ(pngPredictByte(3, 1, 255, 255, 0), 0); // (255 + 255) / 2 + 1, modulo 256
    // Short data: the pixels it does not reach are white.
    EXPECT_EQ(greys(decode(3, 2, 8, "DeviceRGB", QByteArray("\0\0\0", 3))), (QList<int>{0, 255, 255, 255, 255, 255}));
    // One byte covers the first eight pixels at one bit each, so the check looks at the eight
    // after them.
    EXPECT_EQ(greys(decode(16, 1, 1, "DeviceGray", QByteArray("\0", 1))).mid(8),
              QList<int>(8, 255));
    // Unsupported forms and impossible sizes give nothing.
    EXPECT_TRUE(decode(2, 2, 16, "DeviceGray", QByteArray(8, '\0')).isNull());
    // This asks for 4 * 10^18 pixels, so the decoder has to turn the size down rather than try to
    // allocate it.
    EXPECT_TRUE(decode(2000000000, 2000000000, 8, "DeviceGray", QByteArray(4, '\0')).isNull());
}

TEST_F(AiImageTest, DictionariesResolvePalettesSeparationsAndMasks)
{
    // Objects are numbered from 1 in list order: 2 is the palette of image 3, 5 the function named
    // by image 4, and 7 the mask of image 6. Inserting a body means renumbering these references.
    const QByteArray indexed = makePdf(
        {"<< /Type /Catalog >>", streamBody("", QByteArray("\xff\0\0\0\0\xff", 6)),
         streamBody("/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 1 2 0 R]",
                    QByteArray("\x00\x01\x07", 3)),
         streamBody("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Separation /Black /DeviceCMYK 5 0 R]",
                    QByteArray("\x00\xff", 2)),
         "<< /FunctionType 2 >>",
         streamBody("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 7 0 R",
                    QByteArray("\x00\x00", 2)),
         streamBody("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", QByteArray("\x40\xc0", 2)),
         streamBody("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /CS0", QByteArray("\0\0", 2))});
    import(indexed);
    auto imageOf = [this](int n) {
        auto *s = static_cast<PDFObject_Stream *>(ai->object(n));
        PdfImageInfo info;
        // Reading the dictionary must succeed even for the image that has no usable colour space;
        // it is the decoding that returns nothing.
        EXPECT_TRUE(ai->readImageInfo(s->dictionary, s->data, info));
        return ai->decodeImage(info, s->data);
    };
    // The palette holds red and blue, which turn into 76 and 28. Index 7 is beyond the last entry,
    // 1, and becomes white.
    EXPECT_EQ(greys(imageOf(3)), (QList<int>{76, 28, 255}));
    // A separation sample is an amount of ink, so the scale is reversed: 0 is white and 255 is
    // black.
    EXPECT_EQ(greys(imageOf(4)), (QList<int>{255, 0}));
    // A resource name is no colour space: no image.
    EXPECT_TRUE(imageOf(8).isNull());

    auto *masked = static_cast<PDFObject_Stream *>(ai->object(6));
    std::unique_ptr<BitmapShape> shape(ai->imageXObjectToShape(masked->dictionary, masked->data));
    ASSERT_NE(shape, nullptr);
    // Image and mask are both 2 by 1, so the mask is applied as an alpha channel.
    EXPECT_TRUE(shape->sourceImage->hasAlphaChannel());
    // A mask of another size is ignored.
    auto *mask = static_cast<PDFObject_Stream *>(ai->object(7));
    // The parsed mask is altered in place, and the next conversion finds it again through /SMask.
    // Its data is cut to one byte as well, so it stays a complete mask whose size is the one thing
    // that differs.
    mask->dictionary->insert("Width", new PDFObject_Int(1));
    mask->data.truncate(1);
    shape.reset(ai->imageXObjectToShape(masked->dictionary, masked->data));
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(shape->sourceImage->hasAlphaChannel());
}

TEST_F(AiImageTest, JpegAndFaxGoThroughThePlatformReaders)
{
    QImage picture(4, 4, QImage::Format_Grayscale8);
    picture.fill(0);
    // The JPEG is made here and then deflated, so the two filters must be undone in the order
    // listed: Flate first, then DCT.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPEG"));
    const QByteArray file = onePagePdf("q 40 0 0 40 0 0 cm /Im1 Do Q", "/Resources << /XObject << /Im1 5 0 R >> >>",
                                       {streamBody("/Subtype /Image /Width 4 /Height 4 /BitsPerComponent 8 "
                                                   "/ColorSpace /DeviceGray /Filter [/FlateDecode /DCTDecode]",
                                                   zlibCompress(jpeg))});
    GroupShape *g = import(file);
    ASSERT_EQ(bitmaps(g).size(), 1);
    // An image fills the unit square, so the matrix alone sets its size: 40 points, about 14.11
    // mm, whatever the number of pixels.
    EXPECT_NEAR(bitmaps(g)[0]->bounds().width, 40 * 0.35277778, 1e-3);

    PdfImageInfo fax;
    fax.width = 16;
    fax.height = 8;
    fax.bitsPerComponent = 1;
    fax.filter = "CCITTFaxDecode";
    // A negative K selects Group 4 coding, the kind stored in the fixture.
    fax.k = -1;
    const QImage image = ai->decodeImage(fax, readFixture("fax_g4.bin"));
    // Qt reads TIFF through a separate plug-in, so a null image here leads to a skip, not a
    // failure. The JPEG half has been checked by this point.
    if (image.isNull())
        GTEST_SKIP() << "Qt's TIFF plug-in (qt6-image-formats-plugins) is not installed";
    const QList<int> g4 = greys(image);
    EXPECT_EQ(g4[0], 0);
    // Index 15 is the last pixel of the first row, as the image is 16 wide.
    EXPECT_EQ(g4[15], 255);
}

TEST_F(AiImageTest, FormsBecomeGroupsAndCannotDrawThemselvesForever)
{
    const QByteArray resources = "/Resources << /XObject << /Fm1 5 0 R /Fm2 6 0 R >> >>";
    GroupShape *g = import(onePagePdf("/Fm1 Do /Fm2 Do", resources,
                                      {streamBody("/Subtype /Form", "0 0 m 72 0 l 72 72 l f"),
                                       streamBody("/Subtype /Form", "")}));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->childCount(), 2);
    auto *form = static_cast<GroupShape *>(g->firstChild());
    ASSERT_EQ(form->type(), ShapeType::Group);
    EXPECT_EQ(form->childCount(), 1);
    // The empty form still leaves a group behind, unlike an empty "u U" pair in the content.
    EXPECT_EQ(static_cast<GroupShape *>(GroupShape::nextSibling(form))->childCount(), 0);

    // A form that draws itself twice over: bounded, one message.
    g = import(onePagePdf("/Fm1 Do", "/Resources << /XObject << /Fm1 5 0 R >> >>",
                          {streamBody("/Subtype /Form /Resources << /XObject << /Fm1 5 0 R >> >>",
                                      "0 0 m 72 0 l S /Fm1 Do /Fm1 Do")}));
    // Each level draws the form twice, so 20 levels would already mean over a million drawings.
    // The import must give up as a whole, and the alert must not repeat for each nested call.
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(alerts.size(), 1);

    // Resources of the page tree's root serve a page without its own.
    QByteArray file = makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                               "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /XObject << /F 5 0 R >> >> >>",
                               "<< /Type /Page /Contents 4 0 R >>", streamBody("", "/F Do"),
                               streamBody("/Subtype /Form", "0 0 m 72 0 l S")});
    // The page names no resources itself, so /F is found only if the search goes up to the parent
    // node.
    EXPECT_EQ(paths(import(file)).size(), 1);
}

TEST_F(AiImageTest, InlineImagesAreReadUpToTheirEnd)
{
    // The literal is split because "E" is a hex digit and would otherwise become part of the
    // escape. The data contains "EIx", which must not be taken for the end; the image ends at the
    // "EI" standing alone.
    GroupShape *g = import(onePagePdf("BI\n/W 8 /H 1 /BPC 1\nID\n\xf0" "EIx\xf0\nEI\n0 0 m 72 72 l S"));
    ASSERT_NE(g, nullptr);
    const QList<BitmapShape *> b = bitmaps(g);
    ASSERT_EQ(b.size(), 1);
    // The path after the image still draws.
    EXPECT_EQ(paths(g).size(), 1);
    // "/Width" is not understood: no image.
    g = import(onePagePdf("BI\n/Width 8 /H 1 /BPC 1\nID\n\xf0\nEI\n0 0 m 72 72 l S"));
    EXPECT_TRUE(bitmaps(g).isEmpty());
    // The data of the rejected image must still be skipped up to "EI", or its bytes would be read
    // as operators and the path could be lost.
    EXPECT_EQ(paths(g).size(), 1);
}

} // namespace
