// Embedded images: base64 PNG and JPEG sized to the element's box, clip
// paths as masks on the tool layer, the image size limits, and references
// to anything outside the file, which are never read.

#include "io/translatoralert.h"
#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "tests/io/svg/svgtestsupport.h"
#include "tests/model/shapes/picturefixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

namespace {

using picturefixtures::encoded;

// Builds the opaque source picture that the tests encode. The height must be at least 1, since row
// 0 is painted.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // The QImage constructor leaves its pixels uninitialised, so without this fill the encoded
    // bytes could differ from run to run.
    image.fill(Qt::white);
    for (int x = 0; x < w; ++x)
        image.setPixel(x, 0, qRgb(0, 0, 0)); // the top row is dark
    return image;
}

// Base64 contains no quotes, ampersands or angle brackets, so the result can go into a
// single-quoted XML attribute without escaping. The type is only a label: the caller has to pass
// one that matches the bytes.
QByteArray dataUri(const QByteArray &bytes, const char *type = "image/png")
{
    return QByteArray("data:") + type + ";base64," + bytes.toBase64();
}

// A PNG whose header announces a size that no memory holds, with valid
// checksums so that only the size refuses it.
QByteArray hugePng()
{
    // 200000 by 200000 is 40 billion pixels, or 160 GB at four bytes a pixel.
    return picturefixtures::pngStating(200000, 200000, 6);
}

class SvgImageTest : public SvgAlertTest
{
protected:
    // Finds the index-th bitmap among the direct children of the group that read() fills; bitmaps
    // inside nested groups are not seen. Returns null when there are fewer, so callers assert on
    // the result before using it.
    BitmapShape *bitmap(int index = 0) const
    {
        int i = 0;
        for (Shape *s = group->firstChild(); s; s = GroupShape::nextSibling(s)) {
            // The type is tested first, so i advances on bitmaps only: with a rectangle followed
            // by two bitmaps, index 1 gives the second bitmap.
            if (s->type() == ShapeType::Bitmap && i++ == index)
                return static_cast<BitmapShape *>(s);
        }
        return nullptr;
    }
};

// The table goes through read(), which leaves shapes in the group with y still pointing down, as
// the expected box at y 20 shows. The last part goes through import(), which also applies the
// root's flip and assigns layers.
TEST_F(SvgImageTest, EmbeddedPicturesFillTheirBox)
{
    const QByteArray png = encoded(picture(4, 2), "PNG");
    const QByteArray jpeg = encoded(picture(8, 8), "JPEG");
    // Sizes with units come out in millimetres: 2in is 50.8 and 1cm is 10. The last case has no
    // width or height and still makes a bitmap, with an empty box but its pixels decoded.
    const struct { QByteArray attributes; Rect2 box; QSize pixels; } cases[] = {
        {"x='10' y='20' width='40' height='20' xlink:href='" + dataUri(png) + "'", Rect2(10, 20, 40, 20), QSize(4, 2)},
        {"x='1' y='2' width='2in' height='1cm' href='" + dataUri(jpeg, "image/jpeg") + "'", Rect2(1, 2, 50.8f, 10), QSize(8, 8)},
        // Line breaks inside the data are skipped; a unit on x reads as 0.
        {"x='5mm' width='10' height='10' xlink:href='data:image/png;base64,\n" + png.toBase64().insert(8, "\n ") + "'",
         Rect2(0, 0, 10, 10), QSize(4, 2)},
        {"xlink:href='" + dataUri(png) + "'", Rect2(0, 0, 0, 0), QSize(4, 2)},
    };
    for (const auto &c : cases) {
        // A new group for each case lets bitmap() find this case's picture at index 0, and a new
        // translator starts with an empty shape index.
        group = std::make_unique<GroupShape>();
        svg = std::make_unique<SVGTranslator>();
        read(QStringLiteral("<svg xmlns:xlink='x'><image %1/></svg>").arg(QString::fromLatin1(c.attributes)));
        BitmapShape *b = bitmap();
        // Cut to 60 characters so that a failure does not print the whole base64 text.
        ASSERT_NE(b, nullptr) << c.attributes.left(60).constData();
        ASSERT_NE(b->sourceImage, nullptr);
        EXPECT_EQ(b->sourceImage->size(), c.pixels);
        const Rect2 box = b->bounds();
        EXPECT_NEAR(box.x, c.box.x, 1e-3);
        EXPECT_NEAR(box.y, c.box.y, 1e-3);
        EXPECT_NEAR(box.width, c.box.width, 1e-3);
        EXPECT_NEAR(box.height, c.box.height, 1e-3);
        EXPECT_TRUE(svg->colorMap.shapeIndex.contains(b));
    }

    // The top row of the picture lands at y: upright in the design after the
    // root's flip, so the dark row is the highest.
    svg = std::make_unique<SVGTranslator>();
    Shape *s = import("<svg xmlns:xlink='x'><image x='0' y='0' width='40' height='20' xlink:href='" + dataUri(png) + "'/></svg>");
    ASSERT_NE(s, nullptr);
    auto *b = static_cast<BitmapShape *>(firstLeaf(s));
    ASSERT_EQ(b->type(), ShapeType::Bitmap);
    const Matrix2 m = b->globalTransform();
    // The bitmap's own y axis points up, so its top left corner is (-halfWidth, halfHeight). The
    // picture spans y 0 to 20 in the file, which the flip turns into 0 down to -20.
    const Point2 topLeft = m.map(Point2(-b->halfWidth, b->halfHeight));
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, 0, 1e-3);
    EXPECT_NEAR(m.map(Point2(b->halfWidth, -b->halfHeight)).y, -20, 1e-3);
    EXPECT_NE(b->layer, nullptr);
}

TEST_F(SvgImageTest, ClipPathBecomesTheMaskOnTheToolLayer)
{
    ProjectDocument document;
    ProjectDocument *saved = appState().document;
    // Links between a picture and its mask are recorded in the current document, so the test puts
    // its own in place for the import.
    appState().document = &document;
    {
        const QByteArray png = encoded(picture(10, 10), "PNG");
        Shape *s = import("<svg xmlns:xlink='x' width='20mm' height='20mm' viewBox='0 0 10 10'>"
                          "<defs><clipPath id='c'><circle cx='5' cy='5' r='4'/></clipPath></defs>"
                          "<image transform='translate(1 0)' width='10' height='10' clip-path='url(#c)' xlink:href='"
                          + dataUri(png) + "'/>"
                          "<image width='10' height='10' clip-path='url(#unknown)' xlink:href='" + dataUri(png) + "'/></svg>");
        ASSERT_NE(s, nullptr);
        auto *g = static_cast<GroupShape *>(s);
        // The mask is a sibling placed directly before its picture, so the order is mask, masked
        // picture, plain picture.
        ASSERT_EQ(g->childCount(), 3);
        Shape *mask = g->firstChild();
        auto *b = static_cast<BitmapShape *>(GroupShape::nextSibling(mask));
        ASSERT_EQ(b->type(), ShapeType::Bitmap);
        EXPECT_EQ(mask->layer, defaultCutSettingForLayer(30, false));
        EXPECT_EQ(b->maskShape, mask);
        EXPECT_TRUE(b->flags.hasState(ShapeFlags::UsesOther));
        EXPECT_EQ(mask->usedBy, b);
        EXPECT_TRUE(mask->flags.hasState(ShapeFlags::UsedByOther));
        // The pair may be stored under either of its two shapes, so both keys are accepted.
        EXPECT_TRUE(document.linkPairs.contains(b) || document.linkPairs.contains(mask));
        // The mask lies over the picture: both take the element's placement.
        const Rect2 circle = mask->bounds();
        // The root makes each unit 2 mm. The circle spans x 1 to 9, moved by 1 to 2 to 10, hence 4
        // to 20 mm. Its y span of 1 to 9 becomes 2 to 18 mm, and -18 to -2 after the flip.
        EXPECT_NEAR(circle.x, 4, 1e-3);
        EXPECT_NEAR(circle.width, 16, 1e-3);
        EXPECT_NEAR(circle.y, -18, 1e-3);
        const Rect2 picture = b->bounds();
        EXPECT_NEAR(picture.x, 2, 1e-3);
        EXPECT_NEAR(picture.width, 20, 1e-3);
        // An unknown key: placed without a mask.
        auto *plain = static_cast<BitmapShape *>(GroupShape::nextSibling(b));
        EXPECT_EQ(plain->maskShape, nullptr);
        // Releases the imported shapes while the document holding their links is still the current
        // one.
        result.reset();
    }
    appState().document = saved;
}

TEST_F(SvgImageTest, CopiedImagesBringTheirOwnMask)
{
    ProjectDocument document;
    ProjectDocument *saved = appState().document;
    appState().document = &document;
    {
        const QByteArray png = encoded(picture(4, 4), "PNG");
        Shape *s = import("<svg xmlns:xlink='x'><defs><clipPath id='c'><rect width='2' height='2'/></clipPath>"
                          "<g id='g'><image width='4' height='4' clip-path='url(#c)' xlink:href='" + dataUri(png) + "'/></g>"
                          "<image id='i' width='4' height='4' xlink:href='" + dataUri(png) + "'/></defs>"
                          "<use xlink:href='#g' x='10'/><use xlink:href='#i' x='3' y='1' width='8' height='2'/>"
                          "<use xlink:href='#i' x='20'/></svg>");
        ASSERT_NE(s, nullptr);
        auto *g = static_cast<GroupShape *>(s);
        // One child for each use element; the definitions themselves add nothing to the result.
        ASSERT_EQ(g->childCount(), 3);
        auto *copy = static_cast<GroupShape *>(g->firstChild());
        ASSERT_EQ(copy->type(), ShapeType::Group);
        Shape *mask = copy->firstChild();
        auto *b = static_cast<BitmapShape *>(GroupShape::nextSibling(mask));
        ASSERT_EQ(b->type(), ShapeType::Bitmap);
        // The copy's picture uses the copy's mask, never the definition's,
        // which dies with the translator.
        EXPECT_EQ(b->maskShape, mask);
        EXPECT_EQ(mask->usedBy, b);
        // A copied image is placed by the use element's own box.
        auto *sized = static_cast<BitmapShape *>(GroupShape::nextSibling(copy));
        ASSERT_EQ(sized->type(), ShapeType::Bitmap);
        // The use element's 8 by 2 box replaces the 4 by 4 of the definition.
        const Rect2 box = sized->bounds();
        EXPECT_NEAR(box.x, 3, 1e-3);
        EXPECT_NEAR(box.width, 8, 1e-3);
        EXPECT_NEAR(box.height, 2, 1e-3);
        // Without a box of its own it keeps its definition's.
        const Rect2 kept = GroupShape::nextSibling(sized)->bounds();
        EXPECT_NEAR(kept.x, 20, 1e-3);
        EXPECT_NEAR(kept.y, -4, 1e-3);
        EXPECT_NEAR(kept.width, 4, 1e-3);
        EXPECT_NEAR(kept.height, 4, 1e-3);
        // Destroying the translator destroys its definitions, and their links must go with them.
        // It has to happen before the loop, which then accepts only the copied pair as keys.
        svg.reset();
        for (Shape *k : document.linkPairs.keys())
            EXPECT_TRUE(k == b || k == mask);
        result.reset();
    }
    appState().document = saved;
}

TEST_F(SvgImageTest, PicturesTooLargeOrBrokenMakeNothing)
{
    // One picture too large for memory stops the import with one message.
    EXPECT_EQ(import("<svg xmlns:xlink='x'><rect width='1' height='1'/><image width='1' height='1' xlink:href='"
                     + dataUri(hugePng()) + "'/></svg>"),
              nullptr);
    EXPECT_EQ(alerts.size(), 1);

    // Bytes that decode to no picture make no shape and no message.
    alerts.clear();
    svg = std::make_unique<SVGTranslator>();
    Shape *s = import("<svg xmlns:xlink='x'><rect width='1' height='1'/><image width='1' height='1' xlink:href='"
                      + dataUri("not a picture at all") + "'/></svg>");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(static_cast<GroupShape *>(s)->childCount(), 1);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(SvgImageTest, NothingOutsideTheFileIsRead)
{
    // Real files whose content would show in the result if they were read.
    const QString dir = QDir::temp().filePath(QStringLiteral("vt_svg_outside_%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(dir);
    const QString pngFile = dir + QStringLiteral("/p.png");
    const QString svgFile = dir + QStringLiteral("/d.svg");
    {
        // The enclosing block closes both files, which flushes their contents to disk before any
        // import could look for them.
        QFile f(pngFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(encoded(picture(4, 4), "PNG"));
        QFile g(svgFile);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("<svg><defs><rect id='r' width='5' height='5'/></defs></svg>");
    }
    const QByteArray png = encoded(picture(4, 4), "PNG");
    const QString savedCurrent = QDir::currentPath();
    // The last two references carry the picture itself, one percent-encoded instead of base64 and
    // one with an upper-case scheme; neither is expected to make a shape.
    const QString refs[] = {
        pngFile,
        QStringLiteral("file://") + pngFile,
        QStringLiteral("p.png"),
        QStringLiteral("http://127.0.0.1:9/p.png"),
        QStringLiteral("data:image/png,") + QString::fromLatin1(png.toPercentEncoding()),
        QStringLiteral("DATA:image/png;base64,") + QString::fromLatin1(png.toBase64()),
    };
    for (const QString &ref : refs) {
        svg = std::make_unique<SVGTranslator>();
        // Makes the relative references p.png and d.svg resolve to the real files, so that their
        // absence from the result means something.
        QDir::setCurrent(dir);
        // Both values go into a single arg() call, which substitutes in one pass. Chained calls
        // would take sequences such as %1A in the percent-encoded picture for place markers.
        Shape *s = import(QStringLiteral("<svg xmlns:xlink='x'><path d='M0 0 L1 1'/>"
                                         "<image width='4' height='4' xlink:href='%1'/><image width='4' height='4' href='%1'/>"
                                         "<use xlink:href='%2#r'/><use xlink:href='file://%2#r'/><use xlink:href='d.svg#r'/></svg>")
                              .arg(ref, svgFile)
                              .toUtf8());
        ASSERT_NE(s, nullptr) << ref.toStdString();
        // Only the path remains: the two images and three use elements add nothing.
        EXPECT_EQ(static_cast<GroupShape *>(s)->childCount(), 1) << ref.toStdString();
    }
    // The directory is left before it is removed, as some platforms refuse to delete the current
    // one.
    QDir::setCurrent(savedCurrent);
    QDir(dir).removeRecursively();
}

} // namespace
