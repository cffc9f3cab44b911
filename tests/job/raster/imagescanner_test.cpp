// The merged image engraver: overlaps, transparency, row order, shifts,
// dot correction, overscan, grey keep values, progress and failures.

#include "job/raster/imagescanner.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "tests/geometry/raster/rastertestsupport.h"
#include "tests/geometry/raster/scannertestsupport.h"
#include "tests/model/shapes/bitmaptestsupport.h"
#include "support/memorylimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

class ImageScannerTest : public BitmapTest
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
        ImageScanner::scanFaultHook = nullptr;
        ImageScanner::targetFaultHook = nullptr;
        ImageScanner::outputFaultHook = nullptr;
        ImageScanner::bandBytes = ImageScanner::kBandBytes;
        scanner.reset();
        images.clear();
        BitmapTest::TearDown();
    }
    // A picture of w x h mm (one pixel per mm) centred on (cx, cy).
    BitmapShape *image(const QImage &picture, float cx = 0.0f, float cy = 0.0f)
    {
        auto b = std::make_unique<BitmapShape>();
        b->halfWidth = float(picture.width()) * 0.5f;
        b->halfHeight = float(picture.height()) * 0.5f;
        EXPECT_TRUE(b->setImage(picture, false, true, false));
        b->layer = &layer;
        b->transform.translate(Point2(cx, cy));
        b->invalidate();
        images.push_back(std::move(b));
        return images.back().get();
    }
    static QImage solid(int w, int h, int grey)
    {
        return greyImage(w, h, [grey](int, int) { return grey; });
    }
    // Runs a fresh scanner; its output stays in `scanner`.
    std::vector<Span> scan(const QList<Shape *> &shapes, float angle = 0.0f, bool mirrorY = false,
                           float overscan = 0.0f, bool bidir = false)
    {
        scanner = std::make_unique<ImageScanner>();
        configure(*scanner);
        scanner->Scan(shapes, angle, mirrorY, 25.4f / layer.dpi, overscan, bidir);
        return scanner->output ? spans(*scanner->output) : std::vector<Span>{};
    }

    std::function<void(ImageScanner &)> configure = [](ImageScanner &) {};
    CutSetting layer;
    std::unique_ptr<ImageScanner> scanner;
    std::vector<std::unique_ptr<BitmapShape>> images;
};

} // namespace

TEST_F(ImageScannerTest, OutputPathCarriesTheLayerAndRowsSitOnPixelColumns)
{
    // Columns 2..4 black on a 10 x 4 picture whose left edge is at x = -5.
    BitmapShape *img = image(greyImage(10, 4, [](int x, int) { return x >= 2 && x < 5 ? 0 : 255; }));
    img->powerScale = 0.5f;
    const auto s = scan({img}, 0.0f);
    ASSERT_NE(scanner->output, nullptr);
    EXPECT_EQ(scanner->output->layer, &layer);
    EXPECT_TRUE(scanner->output->pathFlags & PathShape::RasterOutlineFlag);
    EXPECT_EQ(scanner->output->powerScale, 1.0f);
    ASSERT_EQ(s.size(), 4u);
    for (const Span &sp : s) {
        EXPECT_FLOAT_EQ(sp.x0, -3.0f);
        EXPECT_FLOAT_EQ(sp.x1, 0.0f);
        EXPECT_EQ(sp.power, 0.5f);
        EXPECT_TRUE(sp.rowStart);
    }
    // Rows at whole steps, 1/1024 below: the bottom edge -2 gives the first.
    EXPECT_FLOAT_EQ(s.front().y0, -1.0f - 1.0f / 1024.0f);
    EXPECT_FLOAT_EQ(s.back().y0, 2.0f - 1.0f / 1024.0f);
    EXPECT_EQ(scanner->rows.size(), 6); // ceil(3) - floor(-2) + 1

    scan({}, 0.0f);
    EXPECT_EQ(scanner->output, nullptr);
}

TEST_F(ImageScannerTest, PicturesOfWholePitchesKeepTheirLastRowAndColumn)
{
    for (const PitchCountCase &c : kPitchCountCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " mm at " << c.dpi << " dpi");
        layer.dpi = c.dpi;
        BitmapShape *img = image(solid(40, 10, 0));
        img->halfWidth = c.width * 0.5f;
        img->halfHeight = c.height * 0.5f;
        img->invalidate();
        const auto s = scan({img});
        const TargetImage &t = scanner->targets.at(img);
        EXPECT_EQ(t.processed.width(), c.columns);
        EXPECT_EQ(t.processed.height(), c.rows);
        ASSERT_EQ(s.size(), size_t(c.rows));
        // The engraved extent is the picture's, short of it by less than a pitch.
        const float pitch = 25.4f / c.dpi;
        for (const Span &sp : s) {
            EXPECT_NEAR(sp.x1 - sp.x0, float(c.columns) * pitch, 1e-3f);
            EXPECT_LT(std::fabs(sp.x1 - sp.x0 - c.width), pitch);
        }
        EXPECT_LT(std::fabs(s.back().y0 - s.front().y0 + pitch - c.height), pitch);
    }
}

TEST_F(ImageScannerTest, TheLaterPictureWinsInTheOverlapEvenWhereItIsWhite)
{
    BitmapShape *black = image(solid(10, 4, 0));        // x -5 .. 5
    BitmapShape *white = image(solid(4, 4, 255), 3.0f); // x 1 .. 5, same rows
    auto s = scan({black, white});
    ASSERT_EQ(s.size(), 4u);
    for (const Span &sp : s) {
        EXPECT_FLOAT_EQ(sp.x0, -5.0f);
        EXPECT_FLOAT_EQ(sp.x1, 1.0f);
    }
    // The black picture on top burns its whole width.
    s = scan({white, black});
    ASSERT_EQ(s.size(), 4u);
    for (const Span &sp : s) {
        EXPECT_FLOAT_EQ(sp.x0, -5.0f);
        EXPECT_FLOAT_EQ(sp.x1, 5.0f);
    }
    // Black over black: the covered part comes from the top picture only,
    // and the row's segments are in x order.
    BitmapShape *small = image(solid(4, 4, 0), 3.0f);
    small->powerScale = 0.5f;
    s = scan({black, small});
    ASSERT_EQ(s.size(), 8u);
    for (size_t i = 0; i < s.size(); i += 2) {
        EXPECT_FLOAT_EQ(s[i].x0, -5.0f);
        EXPECT_FLOAT_EQ(s[i].x1, 1.0f);
        EXPECT_EQ(s[i].power, 1.0f);
        EXPECT_FLOAT_EQ(s[i + 1].x0, 1.0f);
        EXPECT_FLOAT_EQ(s[i + 1].x1, 5.0f);
        EXPECT_EQ(s[i + 1].power, 0.5f);
    }
}

TEST_F(ImageScannerTest, MirroredPicturesAtFractionalPlacesKeepEveryPixel)
{
    // Black at the picture's first row, left two columns.
    const QImage picture = greyImage(8, 6, [](int x, int y) { return y == 0 && x < 2 ? 0 : 255; });
    struct Case { float sx, sy; float x0, y0; };
    const Case cases[] = {{1, 1, 6.3f, 18.0f - 1.0f / 1024.0f},
                          {1, -1, 6.3f, 23.0f - 1.0f / 1024.0f},
                          {-1, 1, 12.3f, 18.0f - 1.0f / 1024.0f}};
    for (const Case &c : cases) {
        BitmapShape *img = image(picture);
        img->transform.scale(c.sx, c.sy);
        img->transform.translate(Point2(10.3f, 20.6f));
        img->invalidate();
        const auto s = scan({img});
        ASSERT_EQ(s.size(), 1u) << c.sx << c.sy;
        EXPECT_FLOAT_EQ(s[0].x0, c.x0) << c.sx << c.sy;
        EXPECT_FLOAT_EQ(s[0].x1, c.x0 + 2.0f) << c.sx << c.sy;
        EXPECT_FLOAT_EQ(s[0].y0, c.y0) << c.sx << c.sy;
        const TargetImage &t = scanner->targets.at(img);
        EXPECT_EQ(countBits(t.mask), 48); // no row or column lost to the border
    }
}

TEST_F(ImageScannerTest, TransparentCornersOfATurnedPictureBurnNothing)
{
    BitmapShape *img = image(solid(20, 20, 0));
    img->transform.rotate(float(M_PI / 4));
    img->invalidate();
    const auto s = scan({img});
    ASSERT_FALSE(s.empty());
    // The turned square is the diamond |x| + |y| <= 10 sqrt 2; one pixel of
    // smoothing at its edge.
    const float r = 10.0f * float(M_SQRT2);
    double burnt = 0.0;
    for (const Span &sp : s) {
        EXPECT_LE(std::fabs(sp.x0) + std::fabs(sp.y0), r + 1.5f) << sp.x0 << " " << sp.y0;
        EXPECT_LE(std::fabs(sp.x1) + std::fabs(sp.y1), r + 1.5f) << sp.x1 << " " << sp.y1;
        burnt += sp.x1 - sp.x0;
    }
    // The diamond's area, not the bounding square's.
    EXPECT_NEAR(burnt, 400.0, 40.0);
}

TEST_F(ImageScannerTest, RowOrderFollowsTheAngleAndMirrorY)
{
    BitmapShape *img = image(solid(3, 5, 0));
    struct Case { float angle; bool mirrorY; bool descending; };
    const Case cases[] = {{0.0f, false, false}, {180.0f, false, true}, {180.0f, true, false},
                          {0.0f, true, true}, {180.0005f, false, true}};
    for (const Case &c : cases) {
        const auto s = scan({img}, c.angle, c.mirrorY);
        ASSERT_EQ(s.size(), 5u);
        EXPECT_EQ(scanner->output->scanAngle, c.angle);
        for (size_t i = 1; i < s.size(); ++i)
            EXPECT_EQ(s[i].y0 < s[i - 1].y0, c.descending) << c.angle << c.mirrorY;
    }
}

TEST_F(ImageScannerTest, BidirectionalRowsShiftByDirectionAndEmptyRowsKeepTheTurn)
{
    // Rows 0, 1 and 3 have a black run over columns 2..4; row 2 is white.
    BitmapShape *img = image(greyImage(8, 4, [](int x, int y) { return y != 2 && x >= 2 && x < 5 ? 0 : 255; }));
    configure = [](ImageScanner &sc) {
        sc.lineShift = 0.1f;
        sc.startAdjust = 0.25f;
    };
    const auto s = scan({img}, 0.0f, false, 0.0f, true);
    ASSERT_EQ(s.size(), 3u);
    // Columns 2..5 at x -2 .. 1; forward +0.1, backward -0.1 (from b to a),
    // start adjustment on both.
    EXPECT_FLOAT_EQ(s[0].x0, -2.0f + 0.35f);
    EXPECT_FLOAT_EQ(s[0].x1, 1.0f + 0.35f);
    EXPECT_FLOAT_EQ(s[1].x0, 1.0f + 0.15f);
    EXPECT_FLOAT_EQ(s[1].x1, -2.0f + 0.15f);
    EXPECT_FLOAT_EQ(s[2].x0, -2.0f + 0.35f); // the white row skipped: forward again
    EXPECT_FLOAT_EQ(s[2].x1, 1.0f + 0.35f);
    for (const Span &sp : s)
        EXPECT_TRUE(sp.rowStart);
}

TEST_F(ImageScannerTest, DotCorrectionShortensAndRemovesSegments)
{
    BitmapShape *img = image(greyImage(8, 1, [](int x, int) { return x >= 1 && x < 4 ? 0 : 255; }));
    struct Case { float half; size_t count; float x0, x1; };
    const Case cases[] = {{0.0f, 1, -3.0f, 0.0f}, {1.0f, 1, -2.0f, -1.0f}, {1.5f, 0, 0, 0}, {2.0f, 0, 0, 0}};
    for (const Case &c : cases) {
        configure = [&c](ImageScanner &sc) { sc.dotHalfWidth = c.half; };
        const auto s = scan({img});
        ASSERT_EQ(s.size(), c.count) << c.half;
        if (c.count) {
            EXPECT_FLOAT_EQ(s[0].x0, c.x0);
            EXPECT_FLOAT_EQ(s[0].x1, c.x1);
        }
    }
}

TEST_F(ImageScannerTest, OverscanLeadsAndCornerVertices)
{
    BitmapShape *img = image(greyImage(8, 2, [](int x, int) { return x >= 2 && x < 5 ? 0 : 255; }));
    configure = [](ImageScanner &sc) { sc.rowChangeAlongLineFirst = true; };

    scan({img}, 0.0f, false, 0.0f, true);
    EXPECT_TRUE(points(*scanner->output).empty());
    EXPECT_EQ(scanner->output->verts.size(), 4);

    scan({img}, 0.0f, false, 2.0f, true);
    const PathShape &out = *scanner->output;
    // Row 1: lead-in, burn, lead-out. Row 2 (backward): corner, lead-in,
    // burn, lead-out.
    ASSERT_EQ(out.prims.size(), 7);
    ASSERT_EQ(out.verts.size(), 9);
    const float y0 = out.verts.at(0).y, y1 = out.verts.at(5).y;
    EXPECT_FLOAT_EQ(y1 - y0, 1.0f);
    struct Expect { float x, y; float power; uint32_t flag; };
    const Expect expect[] = {
        {-2.0f - 2.0f, y0, 1.0f, 1}, {-2.0f, y0, 1.0f, 0}, {1.0f, y0, 1.0f, 0}, {1.0f + 2.0f, y0, 1.0f, 0},
        {1.0f + 2.0f, y0, 1.0f, 0}, // corner: along the previous row first
        {1.0f + 2.0f, y1, 1.0f, 1}, {1.0f, y1, 1.0f, 0}, {-2.0f, y1, 1.0f, 0}, {-2.0f - 2.0f, y1, 1.0f, 0}};
    for (int i = 0; i < 9; ++i) {
        const Vert &v = out.verts.at(i);
        EXPECT_FLOAT_EQ(v.x, expect[i].x) << i;
        EXPECT_FLOAT_EQ(v.y, expect[i].y) << i;
        EXPECT_EQ(v.c0x, expect[i].power) << i;
        EXPECT_EQ(v.c1x, expect[i].power) << i;
        EXPECT_EQ(v.c0y, 0.0f);
        EXPECT_EQ(v.flag, expect[i].flag) << i;
    }
    EXPECT_EQ(points(out).size(), 5u);

    configure = [](ImageScanner &) {};
    scan({img}, 0.0f, false, 2.0f, false);
    EXPECT_EQ(points(*scanner->output).size(), 4u); // no corners without the dialect
}

TEST_F(ImageScannerTest, GreyTargetsKeepWhiteAtMinimumPowerZero)
{
    layer.ditherMode = 9;
    QImage picture(4, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(255, 255, 255, 255));
    picture.setPixel(2, 0, qRgba(128, 128, 128, 255));
    picture.setPixel(3, 0, qRgba(0, 0, 0, 0)); // outside the picture
    BitmapShape *img = image(picture);
    layer.passThrough = true; // no smoothing across the pixels
    struct Case { bool laser1; float min1, min2; uchar white; };
    const Case cases[] = {{true, 0.0f, 10.0f, 255}, {true, 10.0f, 0.0f, 254},
                          {false, 10.0f, 0.0f, 255}, {false, 0.0f, 10.0f, 254}};
    for (const Case &c : cases) {
        CutSubLayer &sub = layer.subLayer(0);
        sub.enableLaser1 = c.laser1;
        sub.enableLaser2 = !c.laser1;
        sub.minPower = c.min1;
        sub.minPower2 = c.min2;
        ImageScanner sc;
        sc.GenerateTargetImage(img, 1.0f);
        ASSERT_EQ(sc.targets.size(), 1u);
        const TargetImage &t = sc.targets.at(img);
        ASSERT_EQ(t.processed.format(), QImage::Format_Grayscale8);
        const uchar *g = t.processed.constScanLine(0);
        EXPECT_EQ(g[0], 0);
        EXPECT_EQ(g[1], c.white);
        EXPECT_EQ(g[2], 128);
        EXPECT_EQ(g[3], 255);
        EXPECT_EQ(t.mask.constScanLine(0)[0] & 0x0F, 0x07);
    }
}

TEST_F(ImageScannerTest, NegativePicturesBurnTheirWhite)
{
    layer.negative = true;
    QImage picture(4, 1, QImage::Format_ARGB32);
    picture.fill(qRgba(255, 255, 255, 255));
    picture.setPixel(3, 0, qRgba(0, 0, 0, 0)); // transparent stays unburnt
    const auto s = scan({image(picture)});
    ASSERT_EQ(s.size(), 1u);
    EXPECT_FLOAT_EQ(s[0].x0, -2.0f);
    EXPECT_FLOAT_EQ(s[0].x1, 1.0f);
}

TEST_F(ImageScannerTest, PicturesThatCannotBeMadeAreLeftOut)
{
    BitmapShape *good = image(solid(4, 2, 0), -10.0f);
    BitmapShape *huge = image(solid(4, 2, 0), 10.0f);
    huge->halfWidth = 20000.0f; // 40000 pixels wide at 1 mm
    huge->invalidate();
    BitmapShape *empty = image(solid(4, 2, 0), 20.0f);
    empty->halfWidth = 0.0f; // a canvas of no pixels
    empty->invalidate();
    auto none = std::make_unique<BitmapShape>(); // no picture at all
    none->halfWidth = none->halfHeight = 2.0f;
    none->layer = &layer;
    none->invalidate();
    QList<Shape *> list = {good, huge, empty, none.get()};
    images.push_back(std::move(none));
    const auto s = scan(list);
    EXPECT_EQ(scanner->targets.size(), 1u);
    EXPECT_EQ(s.size(), 2u);
    // Named for the caller, which must not make a job without them; a
    // picture of no pixels has nothing to engrave and is no failure.
    EXPECT_EQ(scanner->failed, (QList<Shape *>{huge, list.at(3)}));
}

TEST_F(ImageScannerTest, ProgressRunsInTwoHalves)
{
    // 300 pixel rows: buildRows reports at rows 127 and 255, the output too.
    BitmapShape *img = image(solid(2, 300, 0));
    ScriptedProgress progress;
    configure = [&progress](ImageScanner &sc) { sc.setProgress(&progress, 100, 1000); };
    scan({img});
    const int rows = scanner->rows.size();
    ASSERT_EQ(rows, 302);
    const std::vector<int> expected = {100 + 127 * 500 / rows, 100 + 255 * 500 / rows,
                                       600 + 127 * 500 / rows, 600 + 255 * 500 / rows};
    EXPECT_EQ(progress.values, expected);
}

TEST_F(ImageScannerTest, FailuresAreLoggedAndTheBuildGoesOn)
{
    BitmapShape *a = image(solid(4, 2, 0), -10.0f);
    BitmapShape *b = image(solid(4, 2, 0), 10.0f);
    struct Fault { std::function<void()> hook; const char *line; };
    const Fault scanFaults[] = {{[] { throw std::bad_alloc(); }, "Bad alloc in ImageScanner::Scan"},
                                {[] { throw std::runtime_error("x"); }, "Unhandled exception in ImageScanner::Scan"}};
    for (const Fault &f : scanFaults) {
        ImageScanner::scanFaultHook = f.hook;
        DebugCapture log;
        scan({a, b});
        EXPECT_EQ(scanner->output, nullptr);
        EXPECT_TRUE(log.lines().contains(f.line)) << f.line;
    }
    ImageScanner::scanFaultHook = nullptr;

    // The first picture fails; the second is still engraved.
    const Fault targetFaults[] = {
        {[] { throw std::bad_alloc(); }, "Bad alloc in ImageScanner::GenerateTargetImage"},
        {[] { throw std::runtime_error("x"); }, "Unhandled exception in ImageScanner::GenerateTargetImage"}};
    for (const Fault &f : targetFaults) {
        int calls = 0;
        ImageScanner::targetFaultHook = [&calls, &f] {
            if (calls++ == 0)
                f.hook();
        };
        DebugCapture log;
        const auto s = scan({a, b});
        EXPECT_TRUE(log.lines().contains(f.line)) << f.line;
        ASSERT_EQ(scanner->targets.size(), 1u);
        EXPECT_EQ(scanner->targets.count(b), 1u);
        ASSERT_EQ(s.size(), 2u);
        EXPECT_FLOAT_EQ(s[0].x0, 8.0f);
    }
    ImageScanner::targetFaultHook = nullptr;

    struct EmptyText : std::exception
    {
        const char *what() const noexcept override { return ""; }
    };
    const Fault outputFaults[] = {
        {[] { throw std::bad_alloc(); }, "std::bad_alloc: ran out of memory allocating output data"},
        {[] { throw EmptyText(); }, "Unknown exception: ran out of memory allocating output data"},
        {[] { throw 1; }, "Unknown exception: ran out of memory allocating output data"}};
    for (const Fault &f : outputFaults) {
        ImageScanner::outputFaultHook = f.hook;
        DebugCapture log;
        scan({a, b});
        // Part of the rows would be part of the pictures: nothing stays,
        // and both pictures are named for the caller.
        EXPECT_EQ(scanner->output, nullptr);
        EXPECT_EQ(scanner->failed, (QList<Shape *>{a, b}));
        EXPECT_TRUE(log.lines().contains(f.line)) << f.line;
    }
}

// Every image mode, turned, mirrored, scaled and placed off the pixel grid:
// made a few rows at a time the pictures give the rows they give whole.
TEST_F(ImageScannerTest, PicturesMadeInBandsGiveTheRowsTheyGiveWhole)
{
    const QImage picture = greyImage(37, 29, [](int x, int y) { return (x * 7 + y * 11 + x * y) % 256; });
    struct Place
    {
        const char *name;
        float angle, sx, sy, dx, dy;
    };
    const Place places[] = {{"plain", 0, 1, 1, 0, 0},
                            {"scaled, off the grid", 0, 1.7f, 0.9f, 0.37f, 0.61f},
                            {"mirrored", 0, -1, 1, 0.2f, 0},
                            {"turned", 0.5f, 1, 1, 0, 0.3f}};
    for (int mode = 0; mode <= 12; ++mode) {
        for (const Place &p : places) {
            for (const bool negative : {false, true}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << p.name << (negative ? ", negative" : ""));
                layer.ditherMode = mode;
                layer.negative = negative;
                layer.dpi = 254.0f; // 0.1 mm a pixel: about 700 rows
                images.clear();
                BitmapShape *a = image(picture, 3, 2);
                a->halfWidth = 3.7f;
                a->halfHeight = 2.9f;
                a->transform = Matrix2::identity;
                a->transform.scale(Point2(p.sx, p.sy));
                a->transform.rotate(p.angle);
                a->transform.translate(Point2(p.dx, p.dy));
                a->invalidate();
                BitmapShape *b = image(picture, 4, 3); // over a, in part
                ImageScanner::bandBytes = ImageScanner::kBandBytes;
                scan({a, b});
                ASSERT_TRUE(scanner->output);
                const QList<Vert> wholeVerts = scanner->output->verts;
                const QList<Prim> wholePrims = scanner->output->prims;
                // Bands of a few rows: small enough for the sketch filter's
                // reach to cross several of them.
                ImageScanner::bandBytes = 4 * 80 * 6;
                scan({a, b});
                ASSERT_TRUE(scanner->output);
                EXPECT_TRUE(scanner->failed.isEmpty());
                EXPECT_TRUE(scanner->targets.at(a).bands == nullptr) << "a finished picture keeps no band";
                EXPECT_TRUE(scanner->output->verts == wholeVerts);
                EXPECT_TRUE(scanner->output->prims == wholePrims);
            }
        }
    }
}

// A canvas four times the memory the scan may take: made in bands, the
// picture is engraved whole within it.
TEST_F(ImageScannerTest, APictureLargerThanMemoryIsScannedInBands)
{
    if (!memorylimit::inChildUnder(qint64(160) << 20))
        return;
    // 8000 x 8000 pixels at 0.01 mm: 256 MB of canvas.
    QImage stripes(80, 80, QImage::Format_ARGB32);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            stripes.setPixel(x, y, x < 40 ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255));
    layer.dpi = 2540.0f;
    layer.passThrough = true;
    BitmapShape *big = image(stripes);
    big->halfWidth = 40.0f;
    big->halfHeight = 40.0f;
    big->invalidate();
    const auto s = scan({big});
    ASSERT_TRUE(scanner->output);
    EXPECT_TRUE(scanner->failed.isEmpty());
    // One burn on the dark half of every row.
    ASSERT_GE(s.size(), 8000u);
    EXPECT_LE(s.size(), 8002u);
    for (const Span &sp : s) {
        EXPECT_NEAR(sp.x0, -40.0f, 0.02f);
        EXPECT_NEAR(sp.x1, 0.0f, 0.02f);
    }
}
