/*
 * Renders shapes into a JobPreviewImage and checks the pixels, the world-to-image transform, the
 * reduction to indexed or one-bit images, and the thumbnail a project saves. The calls build on
 * each other: setSize makes the image, setShapes supplies what to draw, render fills the image and
 * its transform, and the quantizing, palette and scaling calls then replace that image in place.
 * The last test draws random plans a second time with a simple painter of its own and demands
 * identical pixels.
 */
#include "job/preview/jobpreviewimage.h"

#include "job/preview/previewtestsupport.h"
#include "app/core/bezier.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"

#include <QBuffer>
#include <QPainter>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// Draws without antialiasing, so lines keep the exact layer colour and tests can compare pixels
// for equality.
QImage rendered(const QList<Shape *> &shapes, int w = 256, int h = 256, bool pictures = true)
{
    JobPreviewImage preview;
    preview.setSize(w, h);
    preview.setShapes(shapes);
    preview.render(false, pictures);
    return preview.image;
}

// Counts exact matches only, so blended edge pixels are left out. The box starts null and stays
// null when the colour does not occur.
QRect colourBox(const QImage &image, const QColor &colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgba())
                box |= QRect(x, y, 1, 1);
    return box;
}

QColor at(const QImage &image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

} // namespace

TEST(JobPreviewImage, StartsEmptyAndSetSizeMakesAPremultipliedImage)
{
    JobPreviewImage preview;
    EXPECT_TRUE(preview.shapes.isEmpty());
    EXPECT_TRUE(preview.image.isNull());
    EXPECT_EQ(preview.width, 0);
    EXPECT_TRUE(preview.transform.isIdentity());
    preview.setSize(208, 100);
    EXPECT_EQ(preview.image.size(), QSize(208, 100));
    EXPECT_EQ(preview.image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_FLOAT_EQ(preview.fillFactor, 0.99f);
}

TEST(JobPreviewImage, ASquareRendersCentredFillingTheSmallerSide)
{
    PreviewPrefsScope prefs;
    auto layer = colourLayer(Qt::red);
    // Spans x 40 to 50 and y -5 to 5, so its centre (45, 0) is away from the world origin and the
    // centring really has to shift it.
    auto square = rectPath(40, -5, 10, 10, layer.get());
    JobPreviewImage preview;
    preview.setSize(300, 200);
    preview.setShapes({square.get()});
    preview.render(false, true);

    const QPointF mid = preview.transform.map(QPointF(45, 0));
    EXPECT_NEAR(mid.x(), 150.0, 1e-6);
    EXPECT_NEAR(mid.y(), 100.0, 1e-6);
    // 99 % of the 200-pixel side: the edges at 1 and 199.
    const QPointF corner = preview.transform.map(QPointF(40, 5));
    // The scale is 0.99 * 200 / 10 = 19.8 pixels per unit, so half the square covers 99 pixels:
    // 150 - 99 = 51 and 100 - 99 = 1. The corner with the larger world y lands at the top, as
    // image rows count downwards.
    EXPECT_NEAR(corner.x(), 51.0, 1e-4);
    EXPECT_NEAR(corner.y(), 1.0, 1e-4);
    const QRect box = drawnBox(preview.image);
    EXPECT_NEAR(box.width(), 199, 2);
    EXPECT_NEAR(box.height(), 199, 2);
    EXPECT_NEAR(box.center().x(), 150, 1);
    EXPECT_NEAR(box.center().y(), 100, 1);
    EXPECT_EQ(at(preview.image, box.left(), 100), QColor(Qt::red)); // the layer's colour
}

TEST(JobPreviewImage, MirrorsLikeTheMachine)
{
    // A red square to the upper left of a blue one in the world.
    struct Case { bool mirrorX, mirrorY; bool redLeft, redTop; };
    // The first row is the plain case: red has the smaller x and the larger y in the world and
    // appears at the upper left. Each preference flips one axis without touching the other.
    const Case cases[] = {
        {false, false, true, true},
        {false, true, true, false},
        {true, false, false, true},
        {true, true, false, false},
    };
    auto red = colourLayer(Qt::red, CutType_Line);
    auto blue = colourLayer(Qt::blue, CutType_Line);
    auto upperLeft = rectPath(0, 20, 10, 10, red.get());
    auto lowerRight = rectPath(20, 0, 10, 10, blue.get());
    for (const Case &c : cases) {
        PreviewPrefsScope prefs(c.mirrorX, c.mirrorY);
        JobPreviewImage preview;
        preview.setSize(100, 100);
        preview.setShapes({upperLeft.get(), lowerRight.get()});
        preview.render(false, true);
        // The centres of the two squares, mapped by the transform. The pixel check that follows
        // guards against a transform that is right on paper but not the one used for drawing.
        const QPointF r = preview.transform.map(QPointF(5, 25));
        const QPointF b = preview.transform.map(QPointF(25, 5));
        EXPECT_EQ(r.x() < b.x(), c.redLeft) << c.mirrorX << c.mirrorY;
        EXPECT_EQ(r.y() < b.y(), c.redTop) << c.mirrorX << c.mirrorY;
        // The drawing agrees with the transform.
        const QRect redBox = colourBox(preview.image, Qt::red);
        const QRect blueBox = colourBox(preview.image, Qt::blue);
        EXPECT_EQ(redBox.center().x() < blueBox.center().x(), c.redLeft);
        EXPECT_EQ(redBox.center().y() < blueBox.center().y(), c.redTop);

        // The controllers' own pictures ignore the preference.
        preview.renderUnmirrored(false, true);
        const QRect plainRed = colourBox(preview.image, Qt::red);
        const QRect plainBlue = colourBox(preview.image, Qt::blue);
        EXPECT_LT(plainRed.center().x(), plainBlue.center().x()) << c.mirrorX << c.mirrorY;
        EXPECT_LT(plainRed.center().y(), plainBlue.center().y()) << c.mirrorX << c.mirrorY;
    }
}

TEST(JobPreviewImage, HiddenLayersAndEmptyBoundsLeaveTheImageWhite)
{
    PreviewPrefsScope prefs;
    auto hidden = colourLayer(Qt::red);
    hidden->hide = true;
    auto square = rectPath(0, 0, 10, 10, hidden.get());
    EXPECT_TRUE(drawnBox(rendered({square.get()})).isNull());

    // A single point has no size to scale by; nothing at all has no bounds.
    auto layer = colourLayer(Qt::red);
    auto point = std::make_unique<PathShape>();
    point->verts.append(Vert(3, 3));
    // A line from the vertex to itself: the path has a primitive and a position, but its bounds
    // have zero width and height.
    point->prims.append(Prim(Prim::Line, 0, 0));
    point->layer = layer.get();
    const QImage dot = rendered({point.get()});
    EXPECT_TRUE(drawnBox(dot).isNull());
    EXPECT_EQ(at(dot, 0, 0), QColor(Qt::white));
    EXPECT_TRUE(drawnBox(rendered({})).isNull());

    JobPreviewImage none; // no image yet: nothing to draw on
    none.setShapes({square.get()});
    none.render(true, true);
    EXPECT_TRUE(none.image.isNull());
}

TEST(JobPreviewImage, DrawsGroupChildrenCurvesArrayCopiesAndPictures)
{
    PreviewPrefsScope prefs;
    // Taken before any shape of this test exists, so that the count after the first two blocks can
    // be compared with it.
    const int liveBefore = Shape::liveShapeCount;
    auto layer = colourLayer(Qt::red);
    {
        // A group holding a curve: a half circle bulging to the top.
        auto group = std::make_unique<GroupShape>();
        auto *arc = new PathShape;
        arc->verts.append(Vert(0, 0));
        arc->verts.append(Vert(10, 0));
        // With both control points at height 13 and both ends at 0, the curve peaks at three
        // quarters of that, 9.75.
        arc->verts[0].c0x = 0;
        arc->verts[0].c0y = 13;
        arc->verts[1].c1x = 10;
        arc->verts[1].c1y = 13;
        arc->prims.append(Prim(Prim::Cubic, 0, 1));
        arc->layer = layer.get();
        group->addChild(arc, true);
        const QRect box = drawnBox(rendered({group.get()}, 100, 100));
        ASSERT_FALSE(box.isNull());
        // The curve's top (y 9.75) is drawn, well above the chord.
        EXPECT_LT(box.top(), 40);
    }
    {
        auto source = rectPath(0, 0, 10, 10, layer.get());
        ArrayShape array;
        array.settings.numCols = 2;
        array.settings.numRows = 1;
        array.settings.colSpace = 10;
        array.addSourceShapes({source.get()});
        const QImage image = rendered({source.get(), &array}, 100, 100);
        // Both cells are outlined: one on each half.
        const QRect box = drawnBox(image);
        EXPECT_LT(box.left(), 5);
        EXPECT_GT(box.right(), 94);
        // The array refers to the source path, so the link is undone while both still exist.
        array.removeSourceShape(source.get(), false);
    }
    EXPECT_EQ(Shape::liveShapeCount, liveBefore); // copies deleted after drawing
    {
        auto imageLayer = colourLayer(Qt::blue, CutType_Image);
        auto picture = greyPicture(40, 40, 0, 0, 0, imageLayer.get());
        const QImage drawn = rendered({picture.get()}, 50, 50, true);
        // With pictures on, the centre shows the black content. With pictures off the same spot
        // stays white, though the frame is still drawn.
        EXPECT_EQ(at(drawn, 25, 25), QColor(Qt::black));
        const QImage outlined = rendered({picture.get()}, 50, 50, false);
        EXPECT_EQ(at(outlined, 25, 25), QColor(Qt::white));
        EXPECT_FALSE(drawnBox(outlined).isNull());
    }
}

TEST(JobPreviewImage, QuantizeReservesWhiteAtTheLimit)
{
    JobPreviewImage preview;
    preview.setSize(4, 2);
    preview.image.fill(Qt::white);
    preview.image.setPixel(1, 0, 0xFF000000u);
    preview.image.setPixel(2, 1, 0xFF000000u);
    // The result counts the black and not the white. The palette still gets 127 + 1 entries: index
    // 0 is black, index 127 is kept for white, and the unused ones between are filled with white's
    // quantized value 0xF0F0F0.
    EXPECT_EQ(preview.quantize(127), 1);
    const QImage &q = preview.image;
    ASSERT_EQ(q.format(), QImage::Format_Indexed8);
    ASSERT_EQ(q.colorCount(), 128);
    EXPECT_EQ(q.color(0), 0xFF000000u);
    for (int i = 1; i <= 127; ++i)
        EXPECT_EQ(q.color(i), 0xFFF0F0F0u) << i;
    EXPECT_EQ(q.pixelIndex(1, 0), 0);
    EXPECT_EQ(q.pixelIndex(0, 0), 127);
    EXPECT_EQ(q.pixelIndex(2, 1), 0);
}

TEST(JobPreviewImage, QuantizeKeepsTheTopFourBitsOfEachChannel)
{
    JobPreviewImage preview;
    preview.setSize(3, 1);
    preview.image.setPixel(0, 0, 0xFF102030u);
    preview.image.setPixel(1, 0, 0xFF1F2F3Fu);
    preview.image.setPixel(2, 0, 0xFF405060u);
    // Masking the low four bits turns 0x1F2F3F into 0x102030, so the first two pixels become one
    // colour and the count is 2.
    EXPECT_EQ(preview.quantize(JobPreviewImage::NoColourLimit), 2);
    const QImage &q = preview.image;
    ASSERT_EQ(q.colorCount(), 2); // no white without a limit
    EXPECT_EQ(q.color(0), 0xFF102030u);
    EXPECT_EQ(q.color(1), 0xFF405060u);
    EXPECT_EQ(q.pixelIndex(0, 0), q.pixelIndex(1, 0));
}

TEST(JobPreviewImage, MoreColoursThanTheIndexHoldsShareTheNearestEntry)
{
    // 300 distinct quantized colours, none of them white, and white.
    auto colourOf = [](int i) {
        // Spreads i over the upper four bits of the three channels, so quantizing changes nothing
        // and no two of the 300 values coincide. For example 299 is 1, 2 and 11, which gives
        // 0xFF1020B0. Red stays at 0x10 or below, so none of them is white.
        return QRgb(0xFF000000u | ((i / 256) << 20) | (((i / 16) % 16) << 12) | ((i % 16) << 4));
    };
    struct Case { uint32_t limit; int paletteSize; int whiteIndex; };
    // With limit 127 the palette has 128 entries and the last is white. Without a limit it fills
    // up at 256, the most an 8-bit index can address, and white is treated like any other colour.
    const Case cases[] = {{127, 128, 127}, {JobPreviewImage::NoColourLimit, 256, -1}};
    for (const Case &c : cases) {
        JobPreviewImage preview;
        preview.setSize(301, 1);
        for (int i = 0; i < 300; ++i)
            preview.image.setPixel(i, 0, colourOf(i));
        preview.image.setPixel(300, 0, 0xFFFFFFFFu);
        const int found = preview.quantize(c.limit);
        // Counts the distinct colours met, even those the palette has no room for. White is
        // included just in the case without a limit, hence 301 there.
        EXPECT_EQ(found, c.limit == 127 ? 300 : 301) << c.limit;
        const QImage &q = preview.image;
        ASSERT_EQ(q.colorCount(), c.paletteSize);
        for (int i = 0; i < 300; ++i) {
            const int index = q.pixelIndex(i, 0);
            ASSERT_LT(index, q.colorCount());
            if (c.whiteIndex >= 0) {
                EXPECT_NE(index, c.whiteIndex) << "colour " << i << " took white's index";
            }
            // The first colours have entries of their own; the rest the nearest.
            if (i < c.paletteSize - (c.whiteIndex >= 0 ? 1 : 0)) {
                // Entries are given out in the order the colours appear, so the first 127 colours,
                // or 256 without a limit, are reproduced exactly.
                EXPECT_EQ(q.color(index), colourOf(i));
            }
        }
        if (c.whiteIndex >= 0) {
            EXPECT_EQ(q.pixelIndex(300, 0), c.whiteIndex);
        }
    }
    // A colour past the limit goes to the entry nearest to it.
    JobPreviewImage two;
    two.setSize(3, 1);
    two.image.setPixel(0, 0, 0xFF000000u);
    two.image.setPixel(1, 0, 0xFFF00000u);
    two.image.setPixel(2, 0, 0xFFD00000u);
    // Black and 0xF00000 take the two entries. 0xD00000 is 0x20 away from the red and 0xD0 from
    // black, so it joins the red at index 1, and it is still counted as a third colour.
    EXPECT_EQ(two.quantize(2), 3);
    EXPECT_EQ(two.image.pixelIndex(2, 0), 1);
}

TEST(JobPreviewImage, MapToPaletteLooksColoursUpExactly)
{
    struct Case { int whiteIndex; int expectWhite; };
    const QList<uint32_t> palette = {0xFF000000u, 0xFFF00000u, 0xFFF0F0F0u, 0xFF00F000u};
    // With -1 the white pixel is looked up as 0xF0F0F0 and found at index 2. With 3 it goes to
    // that index, although the palette has green there.
    const Case cases[] = {{-1, 2}, {3, 3}};
    for (const Case &c : cases) {
        JobPreviewImage preview;
        preview.setSize(4, 1);
        preview.image.setPixel(0, 0, 0xFFFF0505u); // quantizes to red
        preview.image.setPixel(1, 0, 0xFF0000F0u); // blue: not in the palette
        preview.image.setPixel(2, 0, 0xFFFFFFFFu);
        preview.image.setPixel(3, 0, 0xFF00F000u);
        preview.mapToPalette(palette, c.whiteIndex);
        const QImage &q = preview.image;
        ASSERT_EQ(q.format(), QImage::Format_Indexed8);
        EXPECT_EQ(q.colorTable(), QList<QRgb>(palette.begin(), palette.end()));
        EXPECT_EQ(q.pixelIndex(0, 0), 1);
        // A colour missing from the palette falls to index 0; here there is no search for the
        // nearest entry as in quantize.
        EXPECT_EQ(q.pixelIndex(1, 0), 0);
        EXPECT_EQ(q.pixelIndex(2, 0), c.expectWhite);
        EXPECT_EQ(q.pixelIndex(3, 0), 3);
    }
}

TEST(JobPreviewImage, ScalesAndReducesToOneBitLightPixelsSet)
{
    JobPreviewImage preview;
    preview.setSize(576, 576);
    preview.image.fill(Qt::white);
    for (int y = 288; y < 576; ++y)
        for (int x = 0; x < 576; ++x)
            preview.image.setPixel(x, y, 0xFF000000u);
    // Width and height scale independently, so the square image becomes 144 by 100 and the light
    // half ends at row 50.
    preview.scaleTo(144, 100);
    EXPECT_EQ(preview.image.size(), QSize(144, 100));
    EXPECT_EQ(preview.width, 144);
    preview.toMonochrome();
    const QImage &mono = preview.image;
    ASSERT_EQ(mono.depth(), 1);
    ASSERT_EQ(mono.size(), QSize(144, 100));
    // The lowest bit of a byte is the leftmost pixel: x = 10 is bit 2 of byte 1. A set bit means
    // light.
    auto bit = [&mono](int x, int y) { return (mono.constScanLine(y)[x >> 3] >> (x & 7)) & 1; };
    int lightTop = 0, lightBottom = 0;
    for (int x = 0; x < 144; ++x) {
        // Rows 10 and 90 lie far from the border at row 50, so smoothing during the scaling cannot
        // reach them and all 144 bits must agree.
        lightTop += bit(x, 10);
        lightBottom += bit(x, 90);
    }
    EXPECT_EQ(lightTop, 144);
    EXPECT_EQ(lightBottom, 0);
}

TEST(JobPreviewImage, SavingAProjectWritesA256SquareThumbnail)
{
    PreviewPrefsScope prefs;
    // The document draws its thumbnail through this hook. If it is not set there is nothing to
    // test, so the test stops here.
    ASSERT_TRUE(ProjectDocument::thumbnailRenderer) << "installed at start-up";
    auto layer = colourLayer(Qt::red);
    ProjectDocument doc;
    doc.addShape(rectPath(0, 0, 30, 10, layer.get()).release(), false);
    doc.updateThumbnail();
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(doc.save(&buffer, 1, QStringLiteral("Test")));

    QXmlStreamReader reader(file);
    QByteArray png;
    // Stops at the first Thumbnail element whose Source attribute decodes to data; the attribute
    // holds a PNG in base64.
    while (!reader.atEnd() && png.isEmpty()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Thumbnail"))
            png = QByteArray::fromBase64(reader.attributes().value(QLatin1String("Source")).toLatin1());
    }
    const QImage thumb = QImage::fromData(png, "PNG");
    ASSERT_EQ(thumb.size(), QSize(256, 256));
    // 99 % of 256 is about 253 pixels, and the expected width leaves room for rounding. The shape
    // is 30 by 10, so the width decides the scale and the height is centred around row 128.
    const QRect box = drawnBox(thumb);
    // The 30 mm side fills 99 % (antialiasing reaches into the margin).
    EXPECT_GE(box.width(), 252);
    EXPECT_NEAR(box.center().y(), 128, 1);
}

namespace {

// Each shape's outline drawn with its own calls, as the preview drew before
// it gathered the lines of a colour: a pen per colour change, a polyline per
// curve, then the shape's lines with joined runs inside a pixel drawn as one.
QImage plainRender(const QList<Shape *> &shapes, int size, bool antialias)
{
    // Rendered for its transform alone; its pixels are not used. The reference thus shares the
    // layout with the tested image, and a difference can only come from how the lines are drawn.
    JobPreviewImage layout;
    layout.setSize(size, size);
    layout.setShapes(shapes);
    layout.render(antialias, false); // for its transform
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    const QTransform &world = layout.transform;
    // A std::function rather than auto, because the lambda calls itself to descend into nested
    // groups.
    std::function<void(Shape *)> draw = [&](Shape *shape) {
        if (shape->type() == ShapeType::Group) {
            for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = GroupShape::nextSibling(c))
                draw(c);
            return;
        }
        PathShape *path = shape->toPath();
        if (shape->isLayerHidden() || !path)
            return;
        // The shape's own transform applies first and the world transform second. Points are
        // mapped here by hand, so the painter keeps its identity transform.
        const QTransform t = shape->globalTransform().toQTransform() * world;
        QPen pen{shape->layer->paletteEntry->color};
        pen.setCosmetic(true);
        painter.setPen(pen);
        const QList<Vert> &v = path->verts;
        QList<QLineF> lines;
        for (const Prim &p : std::as_const(path->prims)) {
            const Vert &a = v[p.start];
            const Vert &b = v[p.end];
            if (p.isCubic()) {
                QList<QPointF> points;
                flattenBezierD(t.map(QPointF(a.x, a.y)), t.map(QPointF(a.c0x, a.c0y)), t.map(QPointF(b.c1x, b.c1y)),
                               t.map(QPointF(b.x, b.y)), 0.5, points);
                // Drawn at once, while straight lines are collected and drawn after the loop. In a
                // path that mixes both, the curves therefore lie beneath the lines, which shows in
                // see-through colours.
                painter.drawPolyline(points.constData(), int(points.size()));
                continue;
            }
            const QPointF from = t.map(QPointF(a.x, a.y)), to = t.map(QPointF(b.x, b.y));
            if (!lines.isEmpty() && lines.last().p2() == from && std::fabs(to.x() - lines.last().x1()) < 1.0
                && std::fabs(to.y() - lines.last().y1()) < 1.0) {
                // Extends the last line while the new end is less than a pixel from that line's
                // start on both axes. With y unchanged, 10.0 to 10.4 followed by 10.9 becomes one
                // line from 10.0 to 10.9; a next point at 11.2 is 1.2 away and starts a new line
                // at 10.9.
                lines.last().setP2(to);
                continue;
            }
            lines.append(QLineF(from, to));
        }
        if (!lines.isEmpty())
            painter.drawLines(lines.constData(), int(lines.size()));
    };
    for (Shape *s : shapes)
        draw(s);
    return image;
}

} // namespace

// Random plans of many small paths in a few colours, some see-through, some
// hidden, curves and groups among them: the same pixels as drawing every
// shape with calls of its own, with and without antialiasing.
TEST(JobPreviewImage, LinesOfAColourDrawnTogetherGiveTheSamePixels)
{
    PreviewPrefsScope prefs;
    std::mt19937 rng(7165);
    std::uniform_real_distribution<float> at(0.0f, 300.0f), step(-3.0f, 3.0f);
    for (int round = 0; round < 12; ++round) {
        // Declared before the shapes that point into it, so those are destroyed first. Two of the
        // colours are see-through: a pixel painted once too often comes out darker and shows in
        // the comparison, which opaque colours would hide.
        std::vector<std::unique_ptr<CutSetting>> layers;
        for (QColor c : {QColor(Qt::black), QColor(Qt::red), QColor(0, 0, 255, 128), QColor(0, 160, 0, 60)})
            layers.push_back(colourLayer(c));
        // The last layer is hidden in even rounds, so skipping its shapes in the midst of a run of
        // lines is tested as well.
        layers.back()->hide = round % 2 == 0;
        std::vector<std::unique_ptr<Shape>> owned;
        QList<Shape *> shapes;
        const int count = 200 + int(rng() % 400);
        float endX = at(rng), endY = at(rng);
        for (int i = 0; i < count; ++i) {
            auto path = std::make_unique<PathShape>();
            // Now and then a path goes on where the one before ended: its
            // first line must not join the other's last.
            float x = at(rng), y = at(rng);
            if (rng() % 3 == 0) {
                x = endX;
                y = endY;
            }
            const int n = 2 + int(rng() % 30);
            for (int k = 0; k < n; ++k) {
                Vert v(x, y);
                v.c0x = x + step(rng);
                v.c0y = y + step(rng);
                v.c1x = x - step(rng);
                v.c1y = y + step(rng);
                path->verts.append(v);
                // Steps of up to 3 units often stay inside one pixel at the smaller sizes and so
                // invite joining. After every seventh vertex the x step is 20 times larger, which
                // breaks such a run.
                x += step(rng) * (k % 7 == 6 ? 20.0f : 1.0f);
                y += step(rng);
            }
            // Remembered for the next path, which in about a third of the cases starts at exactly
            // this point.
            endX = path->verts.last().x;
            endY = path->verts.last().y;
            for (int k = 0; k + 1 < n; ++k)
                path->prims.append(Prim(rng() % 9 == 0 ? Prim::Cubic : Prim::Line, k, k + 1));
            if (rng() % 3 == 0) // closing back, or a repeated start
                path->prims.append(Prim(Prim::Line, n - 1, int(rng() % 2) ? 0 : n - 1));
            // Runs of shapes share a colour, as plans sort them by layer.
            path->layer = layers[size_t((i / (1 + int(rng() % 40))) % layers.size())].get();
            if (rng() % 25 == 0) {
                auto group = std::make_unique<GroupShape>();
                path->layer = layers[0].get();
                group->addChild(path.release(), true);
                // The raw pointer is taken before the unique_ptr moves into owned; afterwards the
                // local one is empty.
                shapes.append(group.get());
                owned.push_back(std::move(group));
            } else {
                shapes.append(path.get());
                owned.push_back(std::move(path));
            }
        }
        for (bool antialias : {false, true}) {
            for (int size : {136, 208, 576}) {
                JobPreviewImage preview;
                preview.setSize(size, size);
                preview.setShapes(shapes);
                preview.render(antialias, false);
                // Compares whole images, so a single differing pixel fails the size. Pictures are
                // off in both drawings.
                EXPECT_TRUE(preview.image == plainRender(shapes, size, antialias))
                    << "round " << round << " size " << size << (antialias ? " antialiased" : "");
            }
        }
    }
}
