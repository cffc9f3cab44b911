/*
 * Checks that shapes are drawn into a QImage of the right size, format and orientation, and that
 * the picture can become a BitmapShape covering the same area. A test sets dpi and drawMode on the
 * renderer before the call, and the renderer keeps the derived rectangles and transforms for
 * reading afterwards. Preferences come from the global appState(), so a scope object installs them
 * before rendering and restores them at the end. Shapes hold plain pointers to their layers, which
 * the tests own and must keep alive. At 254 dpi one millimetre is ten pixels, which gives most of
 * the expected numbers.
 */
#include "job/preview/shapebitmaprenderer.h"

#include "geometry/paint/shapepainter.h"
#include "job/preview/previewtestsupport.h"
#include "model/shapes/shapetestsupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The default image layers the converted shape takes its layer from.
struct DefaultImageLayers
{
    DefaultImageLayers()
    {
        saved = appState().defaultImageCuts;
        // The global list points into this object, so the destructor must put the saved list back
        // before the two layers die.
        appState().defaultImageCuts = {&first, &second};
    }
    ~DefaultImageLayers() { appState().defaultImageCuts = saved; }
    CutSetting first;
    CutSetting second;
    QList<CutSetting *> saved;
};

} // namespace

TEST(ShapeBitmapRenderer, SizesTheBitmapByResolutionAndStoresIt)
{
    PreviewPrefsScope prefs;
    // The scope installed a pointer to its own prefs, so a change made here is still seen by the
    // render below.
    prefs.prefs.curveTolerance = 0.3f;
    auto layer = colourLayer(Qt::red);
    auto a = rectPath(0, 0, 6, 5, layer.get());
    auto b = rectPath(4, 1, 6, 2, layer.get());
    ShapeBitmapRenderer r;
    r.dpi = 254;
    const QImage image = renderShapesToBitmap(r, {a.get(), b.get()});
    // The two rectangles together span x 0 to 10 and y 0 to 5 mm, hence 100 x 50 pixels at ten per
    // mm.
    ASSERT_EQ(image.size(), QSize(100, 50));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_FLOAT_EQ(r.toleranceSquared, 0.3f * 0.3f);
    EXPECT_EQ(r.pixelRect, Rect2(0, 0, 100, 50));
    EXPECT_NEAR(r.worldRect.x, 0.0f, 1e-4f);
    EXPECT_NEAR(r.worldRect.width, 10.0f, 1e-4f);
    EXPECT_NEAR(r.worldRect.height, 5.0f, 1e-4f);
    // Untouched pixels are transparent white.
    EXPECT_EQ(image.pixel(50, 25), qRgba(255, 255, 255, 0));

    // The resolution has to survive in the file itself: PNG stores pixels per metre, and 254 /
    // 0.0254 is 10000.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const QImage back = QImage::fromData(png, "PNG");
    EXPECT_EQ(back.dotsPerMeterX(), 10000);
    EXPECT_EQ(back.dotsPerMeterY(), 10000);
}

TEST(ShapeBitmapRenderer, LargePicturesAre16Bit)
{
    struct Case { int64_t pixels; QImage::Format format; };
    // The limit is inclusive: 4096 * 4096 pixels still get four bytes each, and a single pixel
    // more switches to the two-byte format.
    const Case cases[] = {
        {100 * 50, QImage::Format_ARGB32},
        {4096 * 4096, QImage::Format_ARGB32},
        {4096 * 4096 + 1, QImage::Format_ARGB4444_Premultiplied},
        {5000 * 4000, QImage::Format_ARGB4444_Premultiplied},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShapeBitmapRenderer::formatForPixels(c.pixels), c.format) << c.pixels;

    // 500 x 400 mm at 254 dpi: the 5000 x 4000 selection.
    ShapeBitmapRenderer r;
    r.setupForBounds(Rect2(10, 20, 500, 400));
    EXPECT_EQ(r.pixelWidth, 5000.0f);
    EXPECT_EQ(r.pixelHeight, 4000.0f);
    // Part pixels round up.
    r.setupForBounds(Rect2(0, 0, 10.01f, 0.05f));
    // 10.01 mm is 100.1 pixels and becomes 101; 0.05 mm is half a pixel and becomes 1, so a thin
    // shape still gets a row.
    EXPECT_EQ(r.pixelWidth, 101.0f);
    EXPECT_EQ(r.pixelHeight, 1.0f);
    // A hair over a whole pixel is that pixel, not one more.
    r.dpi = 127;
    // At 127 dpi a millimetre is five pixels, so the sides come to about 100.00005 and 24.99995. A
    // bare ceil would make the first 101.
    r.setupForBounds(Rect2(0, 0, 20.00001f, 4.99999f));
    EXPECT_EQ(r.pixelWidth, 100.0f);
    EXPECT_EQ(r.pixelHeight, 25.0f);
}

TEST(ShapeBitmapRenderer, MirrorsLikeTheMachine)
{
    struct Case { bool mirrorX, mirrorY; bool topRowIsWorldTop; bool leftColumnIsWorldLeft; };
    const Case cases[] = {
        {false, false, true, true},
        {false, true, false, true},
        {true, false, true, false},
    };
    for (const Case &c : cases) {
        PreviewPrefsScope prefs(c.mirrorX, c.mirrorY);
        ShapeBitmapRenderer r;
        r.setupForBounds(Rect2(10, 20, 30, 40));
        // (10, 60) is the corner with the smallest x and largest y of bounds spanning 10 to 40 by
        // 20 to 60. Unmirrored it lands on pixel (0, 0), because image rows count downwards while
        // world y counts upwards.
        const QPointF topLeft = r.toPixels.map(QPointF(10, 60));
        EXPECT_NEAR(topLeft.y(), c.topRowIsWorldTop ? 0.0 : 400.0, 1e-3);
        EXPECT_NEAR(topLeft.x(), c.leftColumnIsWorldLeft ? 0.0 : 300.0, 1e-3);
        // The middle of the 300 x 400 picture is the middle of the bounds under every mirroring,
        // so this checks the scale and offset of the inverse, not its direction.
        const QPointF back = r.toWorld.map(QPointF(150, 200));
        EXPECT_NEAR(back.x(), 25.0, 1e-4);
        EXPECT_NEAR(back.y(), 40.0, 1e-4);
    }

    // Drawn: a filled square in the upper part of the bounds.
    auto fill = colourLayer(Qt::blue, CutType_Fill);
    auto top = rectPath(0, 8, 10, 2, fill.get());
    // This mark stretches the bounds down to y = 0. With the band alone the picture would be only
    // 20 rows high and have no empty half to compare.
    auto bottomMark = rectPath(0, 0, 1, 1, fill.get());
    for (bool mirrorY : {false, true}) {
        PreviewPrefsScope prefs(false, mirrorY);
        ShapeBitmapRenderer r;
        r.dpi = 254;
        r.drawMode = 2;
        const QImage image = renderShapesToBitmap(r, {top.get(), bottomMark.get()});
        ASSERT_EQ(image.size(), QSize(100, 100));
        // The band covers rows 0 to 19, or 80 to 99 when mirrored, so rows 9 and 90 lie well
        // inside it. Row 99 - topRow is the opposite, empty side, and column 50 is clear of the
        // mark.
        const int topRow = mirrorY ? 90 : 9;
        EXPECT_EQ(image.pixel(50, topRow), QColor(Qt::blue).rgba()) << mirrorY;
        EXPECT_EQ(qAlpha(image.pixel(50, 99 - topRow)), 0) << mirrorY;
    }
}

TEST(ShapeBitmapRenderer, TheDrawModePassesThroughToThePainter)
{
    PreviewPrefsScope prefs;
    auto lines = colourLayer(Qt::red, CutType_Line);
    auto square = rectPath(0, 0, 10, 10, lines.get());
    struct Case { int mode; bool centreFilled; };
    // The layer is a line layer, yet mode 1 fills the square; modes 0 and 2 leave its centre
    // transparent.
    const Case cases[] = {{0, false}, {1, true}, {2, false}};
    for (const Case &c : cases) {
        ShapeBitmapRenderer r;
        r.dpi = 254;
        r.drawMode = c.mode;
        const QImage image = renderShapesToBitmap(r, {square.get()});
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(qAlpha(image.pixel(50, 50)) == 255, c.centreFilled) << c.mode;
        EXPECT_GT(qAlpha(image.pixel(0, 50)), 0) << c.mode; // the outline, or the fill's edge
    }
}

TEST(ShapeBitmapRenderer, TheConvertedShapeCoversTheShapesArea)
{
    DefaultImageLayers defaults;
    auto red = colourLayer(Qt::red, CutType_Fill);
    auto blue = colourLayer(Qt::blue, CutType_Fill);
    auto area = rectPath(12, -3, 10, 5, red.get());
    // The band lies inside the red area, so it leaves the bounds alone. Blue turns into a darker
    // grey than red, which lets the row check below tell top from bottom.
    auto topBand = rectPath(12, 1, 10, 1, blue.get());
    for (bool mirrorY : {false, true}) {
        PreviewPrefsScope prefs(false, mirrorY);
        // The picture's own mirroring follows the same machine origin.
        BitmapShape::setPrefsReader([mirrorY] {
            BitmapPrefs p;
            p.present = true;
            p.originBottom = mirrorY;
            return p;
        });
        ShapeBitmapRenderer r;
        r.dpi = 254;
        r.drawMode = 2;
        std::unique_ptr<BitmapShape> shape = convertShapesToBitmapShape(r, {area.get(), topBand.get()}, 1);
        // Reset before the first ASSERT, since a failing ASSERT returns at once and would leave
        // this reader installed for later tests.
        BitmapShape::setPrefsReader({});
        ASSERT_TRUE(shape);
        // The last argument of the conversion, 1, is an index into defaultImageCuts; the colour
        // layers of the source shapes are not carried over.
        EXPECT_EQ(shape->layer, &defaults.second);
        EXPECT_EQ(shape->privateImage, 1); // embedded in the project
        const Rect2 b = shape->bounds();
        EXPECT_NEAR(b.x, 12.0f, 1e-3f);
        EXPECT_NEAR(b.y, -3.0f, 1e-3f);
        EXPECT_NEAR(b.width, 10.0f, 1e-3f);
        EXPECT_NEAR(b.height, 5.0f, 1e-3f);
        ASSERT_TRUE(shape->sourceImage);
        ASSERT_EQ(shape->sourceImage->size(), QSize(100, 50));
        // Stored the way image shapes keep pictures: row 0 at the world's bottom.
        const QImage grey = shape->sourceImage->convertToFormat(QImage::Format_Grayscale8);
        EXPECT_LT(qGray(grey.pixel(50, 45)), qGray(grey.pixel(50, 5))) << mirrorY;
    }
}

// A design of 300 x 300 mm at 500 DPI: 5906 pixels a side, more than a
// fixed image allocation limit of 128 MB would let back in; the rendered
// picture itself becomes the shape's.
TEST(ShapeBitmapRenderer, AWholeBedAtFiveHundredDpiConverts)
{
    DefaultImageLayers defaults;
    PreviewPrefsScope prefs;
    auto layer = colourLayer(Qt::black, CutType_Fill);
    auto bed = rectPath(0, 0, 300, 300, layer.get());
    ShapeBitmapRenderer r;
    // 5906 x 5906 is about 34.9 million pixels, past the 4096 * 4096 limit for four-byte pixels.
    // At four bytes each it would take some 139.5 million bytes, more than the 134.2 million in
    // 128 MB.
    r.dpi = 500;
    r.drawMode = 2;
    std::unique_ptr<BitmapShape> shape = convertShapesToBitmapShape(r, {bed.get()}, 0);
    ASSERT_TRUE(shape);
    ASSERT_TRUE(shape->sourceImage);
    // ceil(300 / 25.4 * 500)
    EXPECT_EQ(shape->sourceImage->size(), QSize(5906, 5906));
    // Whole pixels at trunc(500 / 0.0254) = 19685 dots a metre.
    const Rect2 b = shape->bounds();
    // This is about 300.025 mm, not 300: the width follows from the rounded-up pixel count and the
    // truncated resolution, and the tolerance is tight enough to tell them apart.
    EXPECT_NEAR(b.width, 5906.0f / 19685.0f * 1000.0f, 0.001f);
    EXPECT_NEAR(b.height, 5906.0f / 19685.0f * 1000.0f, 0.001f);
    // Filled black inside.
    EXPECT_LT(qGray(shape->sourceImage->pixel(2953, 2953)), 16);
}

TEST(ShapeBitmapRenderer, SizesNoImageCanHoldGiveNoBitmap)
{
    PreviewPrefsScope prefs;
    auto layer = colourLayer(Qt::red);
    struct Case { const char *what; float w, h; };
    // At ten pixels per mm the first width is 3e9, past the int maximum of 2147483647. In the
    // second case each side, 1.5e9, fits an int, but their product of 2.25e18 pixels cannot be
    // allocated.
    const Case cases[] = {
        {"wider than an int counts", 3.0e8f, 1.0f},
        {"more memory than there is", 1.5e8f, 1.5e8f},
        {"no height", 10.0f, 0.0f},
    };
    for (const Case &c : cases) {
        auto shape = std::make_unique<PathShape>();
        shape->verts.append(Vert(0, 0));
        // A single diagonal line is enough to give bounds of w x h; with h at zero it is a flat
        // line whose bounds have no height.
        shape->verts.append(Vert(c.w, c.h));
        shape->prims.append(Prim(Prim::Line, 0, 1));
        shape->layer = layer.get();
        ShapeBitmapRenderer r;
        r.dpi = 254;
        DebugCapture log;
        EXPECT_TRUE(renderShapesToBitmap(r, {shape.get()}).isNull()) << c.what;
        EXPECT_TRUE(log.lines().contains(QStringLiteral("Unable to create bitmap buffer"))) << c.what;
        // The conversion must hand on the failed render as a null shape, not as a shape with an
        // empty picture.
        EXPECT_FALSE(convertShapesToBitmapShape(r, {shape.get()}, 0)) << c.what;
    }
    ShapeBitmapRenderer r;
    EXPECT_TRUE(renderShapesToBitmap(r, {}).isNull());
}

TEST(ShapeBitmapRenderer, EachRenderCountsItsOwnPointsAndShapes)
{
    PreviewPrefsScope prefs;
    auto lines = colourLayer(Qt::red, CutType_Line);
    auto a = rectPath(0, 0, 10, 10, lines.get());
    auto b = rectPath(20, 0, 10, 10, lines.get());
    // The counters are static and outlive each renderer, so a second run shows whether they start
    // afresh; without a reset it would read 4 shapes and 20 points.
    for (int run = 0; run < 2; ++run) {
        ShapeBitmapRenderer r;
        r.drawMode = 0;
        ASSERT_FALSE(renderShapesToBitmap(r, {a.get(), b.get()}).isNull());
        EXPECT_EQ(ShapePainter::shapeCounter.load(), 2) << run;
        // Ten points for two squares is five each, one more than the four vertices of a square.
        EXPECT_EQ(ShapePainter::pointCounter.load(), 10) << run;
    }
}
