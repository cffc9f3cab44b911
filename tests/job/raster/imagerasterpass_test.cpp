// The merged image pass: slot placement, graph steps, preview shifts.

#include "rastertestsupport.h"

#include "support/memorylimit.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstring>

namespace {

class ImagePassTest : public RasterStageTest
{
protected:
    CutSetting *photoLayer()
    {
        CutSetting *l = imageLayer(4, 2);
        l->subLayer(0).bidir = false;
        return l;
    }
    PathShape *runPass(CutPlan &plan, const QList<Shape *> &images, QSet<Shape *> &handled,
                       int &done)
    {
        return CutBuilder::rasterizeImageGroup(plan, images, images.first()->layer, 0.0f, nullptr,
                                               0, 2, 1000, handled, done, &device);
    }
    static float firstSpanX(const PathShape &p)
    {
        for (const Prim &q : p.prims)
            if (q.start != q.end)
                return p.verts.at(q.start).x;
        return 0.0f;
    }
};

TEST_F(ImagePassTest, MergeAllGivesOneItemInTheFirstSlot)
{
    CutSetting *layer = photoLayer();
    CutPlan plan;
    prepare(plan, {picture(grey(10, 10, 0), 5, 5, 10, 10, layer),
                   picture(grey(10, 10, 0), 10, 5, 10, 10, layer)});
    LayerPass *r = recordOf(plan, 0);
    ASSERT_EQ(r->shapes.size(), 2);
    Shape *first = r->shapes[0];
    Shape *second = r->shapes[1];
    // Something the second picture waits for must hold up the output.
    PathShape *before = square(50, 50, 1, layer);
    plan.orderGraph.addEdge(second, CutOrderGraph::ItemNode, before, CutOrderGraph::ItemNode);
    QSet<Shape *> handled;
    int done = 0;
    PathShape *out = runPass(plan, {first, second}, handled, done);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(handled.contains(out));
    EXPECT_TRUE(out->pathFlags & PathShape::RasterOutlineFlag);
    // The output took the first picture's place in items; the second's is empty.
    EXPECT_EQ(plan.items.at(0), out);
    EXPECT_EQ(plan.items.at(1), nullptr);
    // The pass waits for the output alone, which waits for what the second
    // picture waited for; neither picture keeps a node.
    const CutOrderNode *pass = plan.orderGraph.find(r->layer);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->prerequisites.size(), 1);
    EXPECT_TRUE(waitsFor(plan.orderGraph, r->layer, out));
    EXPECT_TRUE(waitsFor(plan.orderGraph, out, before));
    EXPECT_EQ(plan.orderGraph.find(first), nullptr);
    EXPECT_EQ(plan.orderGraph.find(second), nullptr);
    plan.orderGraph.removeNode(before);
    // The pass leaves the pictures to the stage, which deletes them once.
    r->shapes = {out};
    expectGraphKeyedByPlan(plan);
    delete first;
    delete second;
}

// Through the stage: one item in the record, both pictures freed (the
// fixture counts live shapes).
TEST_F(ImagePassTest, StageMergesAndFreesThePictures)
{
    CutSetting *layer = photoLayer();
    CutPlan plan;
    prepare(plan, {picture(grey(10, 10, 0), 5, 5, 10, 10, layer),
                   picture(grey(10, 10, 0), 10, 5, 10, 10, layer)});
    run(plan);
    LayerPass *r = recordOf(plan, 0);
    ASSERT_EQ(r->shapes.size(), 1);
    EXPECT_EQ(r->shapes.first()->type(), ShapeType::Path);
    EXPECT_EQ(plan.items, r->shapes);
    expectGraphKeyedByPlan(plan);
}

TEST_F(ImagePassTest, PreviewsGetNoReverseIntervalShift)
{
    laser.reverseIntervalCompensation = true;
    laser.reverseIntervals = {{100.0f, 0.5f, 0.25f}};
    CutSetting *layer = photoLayer();
    float x[2] = {};
    for (int preview = 0; preview < 2; ++preview) {
        CutPlan plan;
        plan.setOption(CutPlanOption::ForPreview, preview == 1);
        prepare(plan, {picture(grey(4, 4, 0), 2, 2, 4, 4, layer)});
        QSet<Shape *> handled;
        int done = 0;
        const QList<Shape *> images = recordOf(plan, 0)->shapes;
        PathShape *out = runPass(plan, images, handled, done);
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(handled.contains(out));
        EXPECT_EQ(done, 1);
        x[preview] = firstSpanX(*out);
        recordOf(plan, 0)->shapes = {out};
        delete images.first();
    }
    EXPECT_NEAR(x[0] - x[1], 0.75f, 1e-4f);
}

TEST_F(ImagePassTest, FirstImageOutsideItemsIsAppended)
{
    CutSetting *layer = photoLayer();
    CutPlan plan;
    prepare(plan, {picture(grey(4, 4, 0), 2, 2, 4, 4, layer), square(20, 0, 2, makeLayer({CutType_Line}, 1, 1))});
    LayerPass *r = recordOf(plan, 0);
    Shape *image = r->shapes.first();
    plan.items.removeAll(image);
    plan.orderGraph.removeNode(image);
    QSet<Shape *> handled;
    int done = 0;
    PathShape *out = runPass(plan, {image}, handled, done);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(plan.items.last(), out);
    // Without a node to take over, the output gets one of its own.
    EXPECT_NE(plan.orderGraph.find(out), nullptr);
    r->shapes = {out};
    delete image;
    expectGraphKeyedByPlan(plan);
}

TEST_F(ImagePassTest, OwnerGroupIsTheTopOfTheFirstImagesGroups)
{
    CutSetting *layer = imageLayer(4, 1);
    auto *outer = new GroupShape;
    auto *inner = new GroupShape;
    outer->addChild(inner, true);
    inner->addChild(picture(grey(4, 4, 0), 2, 2, 4, 4, layer)->clone(), true);
    inner->addChild(picture(grey(4, 4, 0), 8, 2, 4, 4, layer)->clone(), true);
    owned.emplace_back(outer);
    CutPlan plan;
    prepare(plan, {outer});
    run(plan);
    LayerPass *r = recordOf(plan, 0);
    ASSERT_EQ(r->shapes.size(), 1);
    EXPECT_EQ(r->shapes.first()->ownerGroup, outer);
}

TEST_F(ImagePassTest, EmptyListOrFailedScanGivesNothing)
{
    CutSetting *layer = photoLayer();
    CutPlan plan;
    prepare(plan, {picture(grey(4, 4, 0), 2, 2, 4, 4, layer)});
    QSet<Shape *> handled;
    int done = 0;
    EXPECT_EQ(CutBuilder::rasterizeImageGroup(plan, {}, layer, 0.0f, nullptr, 0, 1, 2000, handled,
                                              done, &device),
              nullptr);
    ImageScanner::scanFaultHook = [] { throw std::bad_alloc(); };
    Shape *image = recordOf(plan, 0)->shapes.first();
    EXPECT_EQ(runPass(plan, {image}, handled, done), nullptr);
    EXPECT_EQ(plan.items.first(), image);
    EXPECT_TRUE(handled.isEmpty());
    // A job without the picture would be no job of the design: it stops.
    EXPECT_TRUE(plan.aborted);
    // The stage, run as a build runs it, stops too and leaves nothing of the
    // picture behind.
    plan.aborted = false;
    run(plan);
    EXPECT_TRUE(plan.aborted);
    EXPECT_TRUE(recordOf(plan, 0)->shapes.isEmpty());
    expectGraphKeyedByPlan(plan);
}

} // namespace

namespace {

// The other side of the images the merged pass never sees: one scan of the
// image scanner per merged batch, none of the per-image engine.
TEST_F(ImagePassTest, MergedLayersReachThePassOncePerBatch)
{
    struct Case
    {
        const char *name;
        int scanOpt;
        float angle;
        int batches;
    } cases[] = {{"merge all", 2, 0.0f, 1}, {"merge all at 180", 2, 180.0f, 1}, {"by group", 1, 0.0f, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CutSetting *layer = imageLayer(4, c.scanOpt);
        layer->subLayer(0).angle = c.angle;
        int scans = 0;
        watchScans(scans);
        int merged = 0;
        ImageScanner::scanFaultHook = [&merged] { ++merged; };
        QList<Shape *> shapes;
        for (int g = 0; g < 2; ++g) {
            auto *group = new GroupShape;
            group->addChild(picture(grey(4, 4, 0), 2 + 10 * g, 2, 4, 4, layer)->clone(), true);
            group->addChild(picture(grey(4, 4, 0), 6 + 10 * g, 2, 4, 4, layer)->clone(), true);
            owned.emplace_back(group);
            shapes.append(group);
        }
        CutPlan plan;
        prepare(plan, shapes);
        run(plan);
        EXPECT_EQ(merged, c.batches);
        EXPECT_EQ(scans, 0);
        EXPECT_EQ(recordOf(plan, 0)->shapes.size(), c.batches);
        expectGraphKeyedByPlan(plan);
    }
}

} // namespace

namespace {

// A picture of one-pixel stripes on a merged layer, built as a job: every
// second pixel of every row is a burn of its own, so the burns outgrow the
// rows and the picture many times over.
class ImagePassMemoryTest : public ImagePassTest
{
protected:
    static constexpr int kColumns = 2000;
    static constexpr int kRows = 1000;
    static constexpr qint64 kBurns = qint64(kColumns / 2) * kRows;

    // The items of a build of the stripes, with its dialog boxes.
    QList<Shape *> buildStripes(CutPlan &plan)
    {
        CutSetting *layer = imageLayer(0, 2); // threshold, merge all
        layer->subLayer(0).bidir = false;
        QImage stripes(kColumns, kRows, QImage::Format_Grayscale8);
        for (int y = 0; y < kRows; ++y) {
            uchar *row = stripes.scanLine(y);
            for (int x = 0; x < kColumns; ++x)
                row[x] = x % 2 ? 255 : 0;
        }
        BitmapShape *image = picture(stripes, kColumns / 2, kRows / 2, kColumns, kRows, layer);
        image->sourceFile = QStringLiteral("stripes.png");
        CutBuilder::build(plan, {image}, Point2(0, 0), &device, Matrix2::identity);
        return plan.items;
    }
    static qint64 burns(const QList<Shape *> &items)
    {
        qint64 n = 0;
        for (const Shape *s : items)
            if (s && s->type() == ShapeType::Path)
                for (const Prim &q : static_cast<const PathShape *>(s)->prims)
                    n += q.start != q.end;
        return n;
    }
};

TEST_F(ImagePassMemoryTest, BurnsBeyondMemoryStopTheBuildNamingThePicture)
{
    // The picture, its canvas and its rows fit; its burns do not.
    if (!memorylimit::inChildUnder(qint64(64) << 20))
        return;
    // One pool thread: each further one would take address space for its
    // stack before the burns do.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    CutPlan plan;
    const QList<Shape *> items = buildStripes(plan);
    EXPECT_TRUE(plan.aborted);
    EXPECT_EQ(burns(items), 0);
    ASSERT_EQ(criticals.size(), 1);
    EXPECT_TRUE(criticals.first().contains(QStringLiteral("'stripes.png'"))) << criticals.first().toStdString();
}

TEST_F(ImagePassMemoryTest, WithMemoryTheWholePictureIsBuilt)
{
    CutPlan plan;
    const QList<Shape *> items = buildStripes(plan);
    EXPECT_FALSE(plan.aborted);
    EXPECT_TRUE(criticals.isEmpty());
    EXPECT_EQ(burns(items), kBurns);
}

} // namespace

namespace {

// A photo of a current full-frame camera, 8256 x 5504 in colour: decoded
// it takes 182 MB, past a fixed 128 MB image limit. It imports, and it
// engraves: the left half dark, the right half white.
TEST_F(ImagePassTest, ACameraPhotoImportsAndEngraves)
{
    constexpr int kWidth = 8256;
    constexpr int kHeight = 5504;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("photo.jpg"));
    {
        QImage photo(kWidth, kHeight, QImage::Format_Indexed8);
        photo.setColorTable({qRgb(255, 255, 255), qRgb(20, 20, 200)});
        for (int y = 0; y < kHeight; ++y) {
            uchar *row = photo.scanLine(y);
            std::memset(row, 1, kWidth / 2);
            std::memset(row + kWidth / 2, 0, kWidth - kWidth / 2);
        }
        ASSERT_TRUE(photo.save(file, "JPG", 90));
    }
    CutSetting *layer = imageLayer(0, 2); // threshold, merge all; 1 mm a pixel
    layer->subLayer(0).bidir = false;
    auto image = std::make_unique<BitmapShape>();
    ASSERT_TRUE(image->loadFromFile(file, nullptr)) << image->loadError.toStdString();
    ASSERT_TRUE(image->sourceImage);
    EXPECT_EQ(image->sourceImage->size(), QSize(kWidth, kHeight));
    // Placed 82.56 x 55.04 mm: 83 x 56 pixels at the layer's pitch.
    image->halfWidth = 41.28f;
    image->halfHeight = 27.52f;
    image->setTransform(Matrix2::fromTranslation(Point2(50, 50)));
    image->layer = layer;
    owned.push_back(std::move(image));
    CutPlan plan;
    CutBuilder::build(plan, {owned.back().get()}, Point2(0, 0), &device, Matrix2::identity);
    EXPECT_FALSE(plan.aborted);
    EXPECT_TRUE(criticals.isEmpty()) << criticals.join(QLatin1Char('\n')).toStdString();
    int rows = 0;
    for (const Shape *s : std::as_const(plan.items)) {
        const auto *p = static_cast<const PathShape *>(s);
        for (const Prim &q : p->prims) {
            if (q.start == q.end)
                continue;
            ++rows;
            EXPECT_NEAR(std::fabs(p->verts.at(q.end).x - p->verts.at(q.start).x), 41.28f, 1.5f);
        }
    }
    EXPECT_NEAR(rows, 55, 2);
}

// More pixels on a side than a scan takes: refused naming the picture, its
// size and the interval, not memory.
TEST_F(ImagePassTest, APicturePastTheScannersSideIsRefusedWithItsSizeAndInterval)
{
    CutSetting *layer = imageLayer(0, 2);
    layer->dpi = 12700.0f; // 0.002 mm a pixel, which a galvo's boxes take
    device.galvo = true;
    BitmapShape *image = picture(grey(10, 10, 0), 50, 50, 100, 10, layer);
    image->sourceFile = QStringLiteral("wide.png");
    CutPlan plan;
    CutBuilder::build(plan, {image}, Point2(0, 0), &device, Matrix2::identity);
    EXPECT_TRUE(plan.aborted);
    ASSERT_EQ(criticals.size(), 1);
    const QString box = criticals.first();
    EXPECT_TRUE(box.startsWith(QStringLiteral("Image too large | The image 'wide.png' on layer"))) << box.toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("would be (\\d+) x (\\d+) pixels at an interval of 0.002 mm \\(12700 DPI\\)"))
            .match(box);
    ASSERT_TRUE(m.hasMatch()) << box.toStdString();
    EXPECT_NEAR(m.captured(1).toInt(), 50000, 1);
    EXPECT_NEAR(m.captured(2).toInt(), 5000, 1);
    EXPECT_TRUE(box.contains(QStringLiteral("32767"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("memory"))) << box.toStdString();
}

// A picture scanned on its own (not merged) whose raster would reach 2^29
// pixels: the build stops naming the picture, its size and the interval,
// where the job would otherwise go out without it.
TEST_F(ImagePassTest, APictureScannedOnItsOwnPastThePixelBoundStopsTheBuildWithItsSize)
{
    for (int mode : {0, 9}) { // dithered, then grey scale
        SCOPED_TRACE(mode);
        criticals.clear();
        CutSetting *layer = imageLayer(mode, 0);
        layer->dpi = 2540.0f; // 0.01 mm a pixel
        layer->subLayer(0).interval = 0.01f;
        BitmapShape *image = picture(grey(10, 10, 0), 150, 100, 300, 200, layer);
        image->sourceFile = QStringLiteral("bed.png");
        PathShape *beside = square(10, 10, 5, makeLayer({CutType_Line}, 1));
        CutPlan plan;
        CutBuilder::build(plan, {image, beside}, Point2(0, 0), &device, Matrix2::identity);
        EXPECT_TRUE(plan.aborted);
        ASSERT_EQ(criticals.size(), 1) << criticals.join('\n').toStdString();
        const QString box = criticals.first();
        EXPECT_TRUE(box.startsWith(QStringLiteral("Image too large | The image 'bed.png' on layer")))
            << box.toStdString();
        // 300 x 200 mm at 0.01 mm: about 30 000 x 20 000 pixels.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("would be (\\d+) x (\\d+) pixels at an interval of 0.01 mm \\(2540 DPI\\)"))
                .match(box);
        ASSERT_TRUE(m.hasMatch()) << box.toStdString();
        EXPECT_NEAR(m.captured(1).toInt(), 30000, 2);
        EXPECT_NEAR(m.captured(2).toInt(), 20000, 2);
        EXPECT_TRUE(box.contains(QStringLiteral("536870912"))) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("memory"))) << box.toStdString();
    }
}

// A fiber project's picture layer (5080 dpi, 0.005 mm, 500 halftone cells,
// all of which the galvo editor takes) built for a CO2 laser runs at what
// the laser editor's boxes take: rows 0.01 mm apart, 200 cells, each held
// value named. A galvo runs it as written. Before, the laser's rows came
// from the layer's own 5080 dpi, 0.005 mm apart.
TEST_F(ImagePassTest, ALaserRunsAFiberPictureAtItsOwnBoxesDpiAndNamesWhatItHeld)
{
    const struct
    {
        bool galvo;
        float pitch;
        float cells;
        QStringList held;
    } cases[] = {
        {false, 0.01f, 200.0f,
         {"Layer 'C00': interval 0.005 was set to 0.01.", "Layer 'C00': cellsPerInch 500 was set to 200.",
          "Layer 'C00': dpi 5080 was set to 2540."}},
        {true, 0.005f, 500.0f, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.galvo);
        device.galvo = c.galvo;
        CutSetting *layer = imageLayer(0, 2);
        layer->dpi = 5080.0f;
        layer->subLayer(0).interval = 0.005f;
        layer->subLayer(0).bidir = false;
        layer->cellsPerInch = 500.0f;
        BitmapShape *image = picture(grey(20, 10, 0), 5, 5, 0.2f, 0.1f, layer);
        CutPlan plan;
        CutBuilder::build(plan, {image}, Point2(0, 0), &device, Matrix2::identity);
        ASSERT_FALSE(plan.aborted);
        EXPECT_EQ(plan.heldValues, c.held);
        ASSERT_FALSE(plan.layers.isEmpty());
        EXPECT_EQ(plan.layers.first()->cellsPerInch, c.cells);
        std::set<float> rows;
        for (const Shape *s : std::as_const(plan.items)) {
            const auto *p = static_cast<const PathShape *>(s);
            for (const Prim &q : p->prims)
                if (q.start != q.end)
                    rows.insert(p->verts.at(q.start).y);
        }
        ASSERT_GE(rows.size(), 2u);
        EXPECT_NEAR(*std::next(rows.begin()) - *rows.begin(), c.pitch, 1e-4f);
        EXPECT_NEAR(float(rows.size()), 0.1f / c.pitch, 1.0f);
        // The document keeps what the file said.
        EXPECT_EQ(layer->dpi, 5080.0f);
        EXPECT_EQ(layer->cellsPerInch, 500.0f);
    }
}

} // namespace
