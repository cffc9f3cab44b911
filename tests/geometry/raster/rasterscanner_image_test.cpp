// Image rows: placement, transparency, pass-through, grey, ramp, limits, preview, slices.

#include "geometry/raster/rasterscanner.h"

#include "app/core/debuglog.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "tests/geometry/raster/rastertestsupport.h"
#include "tests/geometry/raster/scannertestsupport.h"
#include "tests/model/shapes/bitmaptestsupport.h"
#include "tests/model/shapes/pathfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Sets up a single image layer on which one pixel is one millimetre and mode 0 cuts at a fixed
// grey, so expected coordinates can be worked out from pixel columns. The shapes point at the
// layer member, and the fixture owns both them and the scanner's output.
class ImageRowsTest : public BitmapTest
{
protected:
    void SetUp() override
    {
        BitmapTest::SetUp();
        layer.subLayer(0).type = CutType_Image;
        layer.dpi = 25.4f; // 1 mm per pixel
        layer.ditherMode = 0;
    }
    void TearDown() override
    {
        // The output is freed by hand and the pointer cleared, because the scanner member outlives
        // TearDown. The shapes go before the base class tears down its own state.
        delete scanner.output;
        scanner.output = nullptr;
        images.clear();
        paths.clear();
        BitmapTest::TearDown();
    }
    // A picture of w x h mm, one pixel per mm, centred on the origin.
    BitmapShape *image(const QImage &picture, float w, float h)
    {
        // The size in millimetres is independent of the pixel count, so a test can stretch a small
        // picture. The returned pointer stays valid until TearDown: when the vector grows it moves
        // the owners, not the shapes.
        auto b = std::make_unique<BitmapShape>();
        b->halfWidth = w * 0.5f;
        b->halfHeight = h * 0.5f;
        EXPECT_TRUE(b->setImage(picture, false, true, false));
        b->layer = &layer;
        images.push_back(std::move(b));
        return images.back().get();
    }
    std::vector<Span> scan(Shape *s, float angle = 0.0f, float interval = 1.0f, bool bidir = false)
    {
        // Each call puts a new result in scanner.output, so pointers and references into the
        // earlier one must not be kept. The spans are returned by value, and a missing output
        // gives an empty list.
        scanner.scanShapes({s}, angle, interval, 0.0f, bidir, false, 0.0f);
        return scanner.output ? spans(*scanner.output) : std::vector<Span>{};
    }

    CutSetting layer;
    RasterScanner scanner;
    std::vector<std::unique_ptr<BitmapShape>> images;
    std::vector<PathPtr> paths;
};

} // namespace

TEST_F(ImageRowsTest, DitheredRowsSitOnThePixelColumns)
{
    BitmapShape *img = image(greyImage(10, 4, [](int x, int) { return x >= 2 && x < 5 ? 0 : 255; }), 10, 4);
    const auto s = scan(img);
    ASSERT_EQ(s.size(), 4u);
    // Column c at c * pitch - (columns + 1) * pitch / 2.
    for (const Span &sp : s) {
        // Black columns 2 to 4 give one span from -3.5 to -0.5: the end is the far side of column
        // 4, hence 5 and not 4.
        EXPECT_FLOAT_EQ(sp.x0, 2.0f - 5.5f);
        EXPECT_FLOAT_EQ(sp.x1, 5.0f - 5.5f);
        EXPECT_EQ(sp.power, 1.0f);
    }
    img->powerScale = 0.5f;
    img->invalidate();
    EXPECT_EQ(scan(img).front().power, 0.5f);
}

TEST_F(ImageRowsTest, PicturesOfWholePitchesKeepTheirLastRowAndColumn)
{
    const QImage black = greyImage(40, 10, [](int, int) { return 0; });
    for (const PitchCountCase &c : kPitchCountCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " mm at " << c.dpi << " dpi");
        layer.dpi = c.dpi;
        const float pitch = 25.4f / c.dpi;
        BitmapShape *img = image(black, c.width, c.height);
        // The row interval equals the pixel pitch, so rows and columns are counted on the same
        // grid.
        const auto s = scan(img, 0.0f, pitch);
        ASSERT_EQ(s.size(), size_t(c.rows));
        for (const Span &sp : s) {
            EXPECT_NEAR(sp.x1 - sp.x0, float(c.columns) * pitch, 1e-3f);
            EXPECT_LT(std::fabs(sp.x1 - sp.x0 - c.width), pitch);
        }
        // The first and last rows are one pitch less apart than the height they cover, so a pitch
        // is added before comparing.
        EXPECT_LT(std::fabs(s.back().y0 - s.front().y0 + pitch - c.height), pitch);
    }
}

TEST_F(ImageRowsTest, TransparentPicturesBurnNothing)
{
    QImage clear(8, 6, QImage::Format_ARGB32);
    // The colour is black, so only the alpha of 0 keeps these pixels from burning. The negative
    // setting must not turn them into burnt ones either.
    clear.fill(qRgba(0, 0, 0, 0));
    BitmapShape *img = image(clear, 8, 6);
    for (int mode : {0, 4, 9, 11}) {
        layer.ditherMode = mode;
        for (bool negative : {false, true}) {
            layer.negative = negative;
            EXPECT_TRUE(scan(img).empty()) << mode << negative;
            // Mode 11 writes a vertex per dot, so the points are checked as well as the spans. The
            // output shape exists even when nothing burns.
            EXPECT_TRUE(points(*scanner.output).empty());
        }
    }
}

TEST_F(ImageRowsTest, PassThroughQuarterTurnGivesARowPerSourceColumn)
{
    layer.passThrough = true;
    BitmapShape *img = image(greyImage(6, 4, [](int, int) { return 0; }), 6, 4);
    // At the requested 0.25 mm, the 6 mm side would give 24 rows; the 6 found show that the
    // argument is overridden.
    const auto s = scan(img, 90.0f, 0.25f); // the pass-through interval comes from the picture
    EXPECT_EQ(s.size(), 6u);
    EXPECT_EQ(scan(img, 0.0f).size(), 4u);
}

TEST_F(ImageRowsTest, GrayscalePowerAndWhite)
{
    layer.ditherMode = 9;
    BitmapShape *img = image(greyImage(4, 1, [](int x, int) { return x < 2 ? 0 : 255; }), 4, 1);
    layer.subLayer(0).enableLaser1 = true;
    layer.subLayer(0).minPower = 0.0f;
    auto s = scan(img);
    ASSERT_EQ(s.size(), 1u); // white skipped
    EXPECT_NEAR(s[0].power, 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(s[0].x0, -2.0f); // grey rows: half width columns * pitch / 2
    // With a minimum power above zero, white is no longer skipped. The factor 0 on its span stands
    // for that minimum, not for a laser that is off.
    layer.subLayer(0).minPower = 10.0f;
    s = scan(img);
    ASSERT_EQ(s.size(), 2u); // white burns at the lowest factor
    EXPECT_EQ(s[1].power, 0.0f);

    layer.ditherMode = 11;
    // The scan has to run before the reference is bound, since it replaces the output. minPower is
    // still 10 here, and all four pixels get a dot, the white ones with factor 0.
    const PathShape &dots = [&]() -> const PathShape & { scan(img); return *scanner.output; }();
    const auto d = points(dots);
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].flag, 1u);
    EXPECT_NEAR(d[0].c0x, 1.0f, 1e-6);
    EXPECT_EQ(d[3].c0x, 0.0f);
}

TEST_F(ImageRowsTest, RampFallsOffTowardsClearPixels)
{
    // The ramp of 5 mm is 5 pixels here. Distance 1 gives 254 * 4 / 5 = 203 and distance 2 gives
    // 152, so the power rises as 51 / 254, 102 / 254 and so on. Full power starts at distance 5,
    // which is column 14 on the left and 25 on the right.
    layer.subLayer(0).rampLength = 5.0f;
    BitmapShape *img = image(greyImage(40, 3, [](int x, int) { return x >= 10 && x < 30 ? 0 : 255; }), 40, 3);
    const auto s = scan(img);
    std::vector<Span> row;
    for (const Span &sp : s)
        if (sp.y0 == s.front().y0)
            row.push_back(sp);
    // Four ramp steps on each side plus the full-power middle make at least nine spans.
    ASSERT_GE(row.size(), 9u);
    EXPECT_NEAR(row.front().power, (254 - 203) / 254.0f, 1e-5); // d = 1
    EXPECT_NEAR(row[1].power, (254 - 152) / 254.0f, 1e-5);      // d = 2
    EXPECT_FLOAT_EQ(row.front().x1 - row.front().x0, 1.0f);
    int full = 0;
    for (const Span &sp : row)
        if (sp.power == 1.0f) {
            ++full;
            EXPECT_FLOAT_EQ(sp.x1 - sp.x0, 12.0f); // 14 .. 25
        }
    EXPECT_EQ(full, 1);

    QImage mono(9, 9, QImage::Format_MonoLSB);
    mono.fill(0);
    // A set bit is the one that does not burn, so this is the only clear pixel in a fully burning
    // 9 x 9 picture.
    mono.scanLine(4)[0] |= 1; // clear pixel (0, 4)
    EXPECT_EQ(nearestClearPixelDistance(mono, 3, 4, 5), 3);
    EXPECT_EQ(nearestClearPixelDistance(mono, 3, 6, 5), 4); // sqrt(13) + 0.45
    // The clear pixel is almost 9 away, so the result stops at the limit of 5 that was passed in.
    EXPECT_EQ(nearestClearPixelDistance(mono, 8, 8, 5), 5);
}

TEST_F(ImageRowsTest, HugeRasterIsRefusedAndTheRestGoesOn)
{
    BitmapShape *img = image(greyImage(2, 2, [](int, int) { return 0; }), 3000, 2000);
    PathPtr sq = polyPath({{-10, -10}, {0, -10}, {0, 0}, {-10, 0}}, true);
    for (Vert &v : sq->verts)
        v.c0x = 1.0f;
    // The flag is global. It is put back straight after the scan, ahead of the assertions, so a
    // failing one cannot leave logging switched on for later tests.
    const bool wasOn = debugLogFlag;
    debugLogFlag = true;
    DebugCapture log;
    scanner.scanShapes({img, sq.get()}, 0.0f, 0.1f, 0.0f, false, false, 0.0f);
    debugLogFlag = wasOn;
    // 3000 x 2000 mm at 0.1 mm: about 30 000 x 20 000 pixels (the float
    // interval trims one of each).
    EXPECT_TRUE(log.lines().join('\n').contains("Rotated image exceeds allocation maximum: 599950001 19999 29999"))
        << log.lines().join('\n').toStdString();
    ASSERT_NE(scanner.output, nullptr);
    // Only the square is left: 10 mm at 0.1 mm gives 100 rows of one span each.
    EXPECT_EQ(spans(*scanner.output).size(), 100u);
    // The image left out is named with its raster's size, for the job to say.
    EXPECT_EQ(scanner.refusedImages.value(img), QSize(29999, 19999));
    EXPECT_EQ(scanner.refusedImages.size(), 1);
    // A scan without the large image empties the list, so it describes the latest scan only.
    scan(sq.get());
    EXPECT_TRUE(scanner.refusedImages.isEmpty());
}

TEST_F(ImageRowsTest, PreviewIsMirroredAndReset)
{
    AppPrefs prefs;
    AppPrefs *previous = appState().prefs;
    appState().prefs = &prefs;
    layer.subLayer(0).interval = 1.0f;
    // Burn only at the top-left pixel of the stored picture.
    BitmapShape *img = image(greyImage(4, 3, [](int x, int y) { return x == 0 && y == 0 ? 0 : 255; }), 4, 3);
    QImage out;
    struct Case { bool mx, my; int x, y; };
    // Without mirroring, the top-left pixel appears in the bottom row at (0, 2), since rows in the
    // preview run the other way. Mirroring X moves it to column 3 - 0, and mirroring Y brings it
    // back to row 0.
    for (const Case &c : {Case{false, false, 0, 2}, Case{true, false, 3, 2}, Case{false, true, 0, 0}}) {
        prefs.mirrorX = c.mx;
        prefs.mirrorY = c.my;
        scanner.renderProcessedImage(img, out);
        ASSERT_FALSE(out.isNull());
        EXPECT_EQ(out.size(), QSize(4, 3));
        int burnX = -1, burnY = -1;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                if (!((out.constScanLine(y)[x >> 3] >> (x & 7)) & 1))
                    burnX = x, burnY = y;
        EXPECT_EQ(burnX, c.x);
        EXPECT_EQ(burnY, c.y);
        // Rendering a preview must leave no trace in the scanner, or the next ordinary scan would
        // still act as a preview.
        EXPECT_TRUE(scanner.scanPreviewImage.isNull());
        EXPECT_FALSE(scanner.imageOnly);
    }
    // 1000 dots per metre is the 1 mm interval of the sublayer.
    EXPECT_EQ(out.dotsPerMeterX(), 1000);
    // prefs is a local of this test, so the global pointer has to stop referring to it.
    appState().prefs = previous;
}

TEST_F(ImageRowsTest, SliceGivesOneSpanPerLineAlternating)
{
    BitmapShape *img = image(greyImage(10, 6, [](int x, int) { return x >= 3 && x < 7 ? 0 : 255; }), 10, 6);
    scanner.scanSlice(img, 0.0f, 1.0f, true);
    ASSERT_NE(scanner.output, nullptr);
    EXPECT_EQ(scanner.output->layer, &layer);
    EXPECT_TRUE(scanner.output->pathFlags & PathShape::RasterOutlineFlag);
    const auto s = spans(*scanner.output);
    ASSERT_EQ(s.size(), 6u);
    for (size_t i = 0; i < s.size(); ++i) {
        // Even lines run left to right and odd lines back, because the last argument asks for both
        // directions.
        EXPECT_EQ(s[i].x0 < s[i].x1, i % 2 == 0) << i;
        // The ends lie on pixel centres: columns 3 and 6 of a picture from -5 to 5 have theirs at
        // -1.5 and 1.5, so four burnt columns give a 3 mm span.
        EXPECT_FLOAT_EQ(std::min(s[i].x0, s[i].x1), -1.5f);
        EXPECT_FLOAT_EQ(std::max(s[i].x0, s[i].x1), 1.5f);
    }
    DebugCapture log;
    // An interval of zero gives no result, and the output of the slice before it is gone as well.
    scanner.scanSlice(img, 0.0f, 0.0f, true);
    EXPECT_EQ(scanner.output, nullptr);
}

TEST_F(ImageRowsTest, PassThroughShortcutMatchesThePaintedRaster)
{
    // An asymmetric picture: the shortcut turns the picture itself, the
    // painted path goes through the placement transform; both must agree.
    const QImage pic = greyImage(6, 4, [](int x, int y) { return (x == 1 && y == 0) || (x == 4 && y == 2) ? 0 : 255; });
    BitmapShape *img = image(pic, 6, 4);
    for (float angle : {0.0f, 90.0f, 180.0f, -90.0f}) {
        layer.passThrough = false;
        const auto painted = scan(img, angle, 1.0f);
        layer.passThrough = true;
        const auto direct = scan(img, angle, 1.0f);
        // Stops here when the counts differ, because the loop indexes both lists with the same i.
        ASSERT_EQ(painted.size(), direct.size()) << angle;
        for (size_t i = 0; i < painted.size(); ++i) {
            EXPECT_NEAR(painted[i].x0, direct[i].x0, 1e-4) << angle;
            EXPECT_NEAR(painted[i].y0, direct[i].y0, 1e-4) << angle;
        }
    }
}

TEST_F(ImageRowsTest, DotModeAlternatesWithBidir)
{
    layer.ditherMode = 11;
    BitmapShape *img = image(greyImage(3, 2, [](int x, int) { return x * 100; }), 3, 2);
    scanner.scanShapes({img}, 0.0f, 1.0f, 0.0f, true, false, 0.0f);
    ASSERT_NE(scanner.output, nullptr);
    const auto d = points(*scanner.output);
    // Three dots for each of two rows, so indexes 0 to 2 are the first row and 3 to 5 the second.
    ASSERT_EQ(d.size(), 6u);
    EXPECT_LT(d[0].x, d[1].x); // first row forward
    EXPECT_GT(d[3].x, d[4].x); // second row backward
    EXPECT_EQ(d[3].flag, 1u);  // its first dot starts the row
    EXPECT_EQ(d[4].flag, 0u);
}
