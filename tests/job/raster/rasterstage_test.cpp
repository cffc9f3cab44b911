// The raster stage on small sections: angle steps, repeats, cross-hatch,
// offset fills, 3D slices, failures, cancelling and the order graph.

#include "rastertestsupport.h"

#include "support/linepath.h"
#include "support/memorylimit.h"

namespace {

// Runs the raster stage on small plans and checks what it leaves in the pass records, the order
// graph, the repeat variants, the dialog state and the recorded error boxes. Most tests take the
// same path: make a layer, set fields of its sublayer, prepare() the plan, run() it, then read the
// record by layer priority. Scans are counted or made to fail through static hooks, which have to
// be set before run(). Tests that loop over cases make a new plan for each one, but the fixture's
// device, tree and dialog state carry over from case to case unless the loop resets them.
const QString kOom = QStringLiteral("Out of memory error");

TEST_F(RasterStageTest, PlanWithoutRasterItemsStaysAsItIs)
{
    CutSetting *cut = makeLayer({CutType_Line});
    CutPlan plan;
    prepare(plan, {square(0, 0, 10, cut), square(20, 0, 10, cut)});
    // The list is copied before the run, so the later comparison covers the identity and order of
    // the shapes and not only their number.
    const QList<Shape *> before = recordOf(plan, 0)->shapes;
    const size_t nodes = plan.orderGraph.nodes.size();
    FakeDialog main(dialog);
    run(plan, &main);
    EXPECT_EQ(recordOf(plan, 0)->shapes, before);
    EXPECT_EQ(plan.orderGraph.nodes.size(), nodes);
    // A dialog was passed in, so an empty label list means that the stage announced no step at
    // all.
    EXPECT_TRUE(dialog.labels.isEmpty());
    EXPECT_FALSE(plan.aborted);
}

// Distinct span directions of one unidirectional item are its angle steps.
TEST_F(RasterStageTest, AngleStepsPerRotationCycleMergeIntoOneItem)
{
    struct Case
    {
        int passes;
        float perPass;
        // Number of different values of pass * perPass modulo 360. 8 x 90 gives 0, 90, 180, 270
        // and then repeats, so 4. 3 x 240 gives 0, 240 and 480 = 120, so 3. 9 x 80 comes back to 0
        // only at 720, after nine passes, so all 9 count.
        size_t steps;
    } cases[] = {
        {8, 90.0f, 4}, {3, 45.0f, 3}, {9, 80.0f, 9}, {3, 240.0f, 3}, {6, 120.0f, 3}, {1, 90.0f, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.passes << " x " << c.perPass);
        CutSetting *scan = makeLayer({CutType_Fill});
        CutSubLayer &sub = scan->subLayer(0);
        sub.numPasses = c.passes;
        sub.anglePerPass = c.perPass;
        // Scanning back and forth would add the opposite direction of each angle, and the
        // direction count would no longer equal the number of angle steps.
        sub.bidir = false;
        sub.overscan = false;
        sub.interval = 1.0f;
        CutPlan plan;
        prepare(plan, {square(0, 0, 10, scan)});
        run(plan);
        LayerPass *r = recordOf(plan, 0);
        ASSERT_EQ(r->shapes.size(), 1);
        ASSERT_EQ(r->shapes.first()->type(), ShapeType::Path);
        EXPECT_EQ(spanDirections(*static_cast<PathShape *>(r->shapes.first())).size(), c.steps);
        expectGraphKeyedByPlan(plan);
    }
}

TEST_F(RasterStageTest, MirroredDeviceTurnsTheScanAngle)
{
    struct Case
    {
        bool mirror;
        float angle;
        // On the mirrored device the expected angle lies half a turn away, on the side that keeps
        // it within -180..180: 170 - 180 = -10 and -30 + 180 = 150. Without the mirror 170 stays
        // 170.
        float scanned;
    } cases[] = {{true, 170.0f, -10.0f}, {true, -30.0f, 150.0f}, {false, 170.0f, 170.0f}};
    for (const Case &c : cases) {
        // The flag sits on the profile that SetUp() puts into appState(), not on the device that
        // run() passes to the stage. Each case sets it, because the value of the case before is
        // still there.
        laser.mirrorY = c.mirror;
        CutSetting *scan = makeLayer({CutType_Fill});
        scan->subLayer(0).angle = c.angle;
        CutPlan plan;
        prepare(plan, {square(0, 0, 10, scan)});
        run(plan);
        ASSERT_EQ(recordOf(plan, 0)->shapes.size(), 1);
        EXPECT_FLOAT_EQ(static_cast<PathShape *>(recordOf(plan, 0)->shapes.first())->scanAngle,
                        c.scanned);
    }
}

// Images the merged pass cannot serve are scanned one by one.
TEST_F(RasterStageTest, ImagesThatNeverReachTheMergedPass)
{
    struct Case
    {
        const char *name;
        // Mode 4 with scanOpt 2 at angle 0 is what the merged road takes in the test of failing
        // scans below. The rows here depart from that combination in scanOpt, angle or mode; the
        // last one uses scanOpt 1 and turns pass-through on.
        int scanOpt;
        float angle;
        int mode;
        bool passThrough;
    } cases[] = {
        {"individual", 0, 0.0f, 4, false}, {"angle 45", 2, 45.0f, 4, false},
        {"grayscale", 2, 0.0f, 9, false},  {"dot mode", 2, 0.0f, 11, false},
        {"hacktone", 2, 0.0f, 12, false},  {"pass-through", 1, 0.0f, 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CutSetting *l = imageLayer(c.mode, c.scanOpt);
        l->subLayer(0).angle = c.angle;
        l->passThrough = c.passThrough;
        int scans = 0;
        watchScans(scans);
        int merged = 0;
        // Two different scanners are watched: watchScans() counts the runs of RasterScanner, this
        // hook those of ImageScanner. Both hooks refer to counters local to this iteration, so
        // they are set again for each case.
        ImageScanner::scanFaultHook = [&merged] { ++merged; };
        CutPlan plan;
        prepare(plan, {picture(grey(6, 4, 0), 0, 0, 6, 4, l)});
        run(plan);
        EXPECT_EQ(merged, 0);
        EXPECT_EQ(scans, 1);
        LayerPass *r = recordOf(plan, 0);
        ASSERT_EQ(r->shapes.size(), 1);
        EXPECT_EQ(r->shapes.first()->type(), ShapeType::Path);
        expectGraphKeyedByPlan(plan);
    }
}

TEST_F(RasterStageTest, LayerRepeatsBecomeVariantsOfOneItem)
{
    CutSetting *scan = makeLayer({CutType_Fill});
    scan->globalRepeat = 3;
    CutPlan plan;
    prepare(plan, {square(0, 0, 10, scan)});
    run(plan);
    LayerPass *r = recordOf(plan, 0);
    ASSERT_EQ(r->shapes.size(), 1);
    Shape *item = r->shapes.first();
    ASSERT_TRUE(plan.repeatVariants.contains(item));
    const RepeatVariants *v = plan.repeatVariants.value(item);
    EXPECT_EQ(v->layer, r->layer);
    // Three repeats are the item itself plus two variants.
    ASSERT_EQ(v->variants.size(), 2);
    for (Shape *variant : v->variants) {
        EXPECT_NE(variant, item);
        EXPECT_EQ(static_cast<PathShape *>(variant)->prims.size(),
                  static_cast<PathShape *>(item)->prims.size());
        // Variants have no node of their own; the order of the repeats hangs on the item's node
        // alone. A node for a variant would also fail expectGraphKeyedByPlan(), since variants are
        // not in the record.
        EXPECT_EQ(plan.orderGraph.find(variant), nullptr);
    }
}

// The same holds for a flood fill: the group's first child's identity and
// node go to the item; the variants are attached to it.
TEST_F(RasterStageTest, FloodFillRepeatsAndChildrenGoIntoOneItem)
{
    device.floodFill = true;
    CutSetting *scan = makeLayer({CutType_Fill});
    scan->subLayer(0).floodFill = true;
    scan->subLayer(0).scanOpt = 2;
    scan->globalRepeat = 2;
    CutPlan plan;
    PathShape *a = square(0, 0, 10, scan);
    a->tag = 41;
    prepare(plan, {a, square(30, 0, 10, scan)});
    ASSERT_EQ(floodGroups.size(), 1);
    const auto *group = static_cast<GroupShape *>(*floodGroups.begin());
    // Read after prepare(), which orders the group's children by proximity, so the first child
    // need not be the first square of the list. The tag is copied as a number before the run, and
    // the child is not read again afterwards.
    Shape *firstChild = group->firstChild();
    const int firstTag = firstChild->tag;
    FakeDialog main(dialog);
    run(plan, &main);
    // The run takes the handled group out of the fixture's set, so nothing in it refers to a group
    // that has been replaced by its item.
    EXPECT_TRUE(floodGroups.isEmpty());
    LayerPass *r = recordOf(plan, 0);
    ASSERT_EQ(r->shapes.size(), 1);
    auto *item = static_cast<PathShape *>(r->shapes.first());
    EXPECT_EQ(item->tag, firstTag);
    EXPECT_TRUE(item->pathFlags & PathShape::RasterOutlineFlag);
    // Both regions: spans on both sides of the gap.
    float minX = 1e9f, maxX = -1e9f;
    for (const Vert &v : item->verts) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
    }
    EXPECT_LT(minX, 10.0f);
    EXPECT_GT(maxX, 30.0f);
    ASSERT_TRUE(plan.repeatVariants.contains(item));
    // Two repeats: the item is the first, and one variant stands for the second.
    EXPECT_EQ(plan.repeatVariants.value(item)->variants.size(), 1);
    EXPECT_TRUE(waitsFor(plan.orderGraph, r->layer, item));
    EXPECT_TRUE(dialog.labels.contains(QStringLiteral("Rasterizing flood fills...")));
    expectGraphKeyedByPlan(plan);
}

// A flood fill's hatch on a plain device: one item per region, each after
// the fill and holding up the pass.
TEST_F(RasterStageTest, FloodFillCrossHatchOnAPlainDevice)
{
    device.floodFill = true;
    CutSetting *scan = makeLayer({CutType_Fill});
    scan->subLayer(0).floodFill = true;
    scan->subLayer(0).crossHatch = true;
    CutPlan plan;
    prepare(plan, {square(0, 0, 10, scan), square(30, 0, 10, scan)});
    run(plan);
    LayerPass *r = recordOf(plan, 0);
    // One item fills both squares, followed by one hatch item for each of the two regions, which
    // makes 3.
    ASSERT_EQ(r->shapes.size(), 3);
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(waitsFor(plan.orderGraph, r->shapes[i], r->shapes[0])) << i;
        EXPECT_TRUE(waitsFor(plan.orderGraph, r->layer, r->shapes[i])) << i;
    }
    // The plan has a single pass record here, so the flat item list must equal the record's list,
    // order included. An item put into one list but not the other shows up at this point.
    EXPECT_EQ(plan.items, r->shapes);
    expectGraphKeyedByPlan(plan);
}

TEST_F(RasterStageTest, CrossHatchInsideTheItemOnlyOnStreamedOrGalvoDevices)
{
    struct Case
    {
        bool streamed, galvo;
        // Number of items the record should hold: 1 when the hatch is part of the scan's own path,
        // 2 when it is a separate item.
        qsizetype items;
    } cases[] = {{true, false, 1}, {false, true, 1}, {false, false, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.streamed << c.galvo);
        device.streamed = c.streamed;
        device.galvo = c.galvo;
        CutSetting *scan = makeLayer({CutType_Fill});
        scan->subLayer(0).crossHatch = true;
        // With one direction per angle, a scan and its hatch in the same path read as exactly 2
        // directions.
        scan->subLayer(0).bidir = false;
        CutPlan plan;
        prepare(plan, {square(0, 0, 10, scan)});
        run(plan);
        LayerPass *r = recordOf(plan, 0);
        ASSERT_EQ(r->shapes.size(), c.items);
        if (c.items == 1) {
            EXPECT_EQ(spanDirections(*static_cast<PathShape *>(r->shapes.first())).size(), 2u);
            continue;
        }
        // The hatch is ordered after the first scan and holds up the pass.
        EXPECT_TRUE(waitsFor(plan.orderGraph, r->shapes[1], r->shapes[0]));
        EXPECT_TRUE(waitsFor(plan.orderGraph, r->layer, r->shapes[1]));
        EXPECT_TRUE(waitsFor(plan.orderGraph, r->layer, r->shapes[0]));
        expectGraphKeyedByPlan(plan);
    }
}

TEST_F(RasterStageTest, OffsetFillRingsFromTheInnermostOut)
{
    CutSetting *offset = makeLayer({CutType_OffsetFill});
    // The square reaches 5 mm from its centre to each side, so insets of 0, 2 and 4 mm fit, while
    // the next one at 6 mm would pass the centre. That ends the fill at three rings of four sides,
    // 12 prims.
    offset->subLayer(0).interval = 2.0f;
    CutPlan plan;
    PathShape *big = square(0, 0, 10, offset);
    big->powerScale = 0.5f;
    prepare(plan, {big});
    FakeDialog main(dialog);
    run(plan, &main);
    LayerPass *r = recordOf(plan, 0);
    ASSERT_EQ(r->shapes.size(), 1);
    auto *rings = static_cast<PathShape *>(r->shapes.first());
    EXPECT_EQ(rings->pathFlags, PathShape::OffsetFillFlag);
    // Rings at 0, 2 and 4 mm inside a 10 mm square: 3 squares, the smallest
    // (2 mm wide, starting at x 4) first.
    EXPECT_EQ(rings->prims.size(), 12);
    // The first four vertices belong to the innermost ring, which spans x 4 to 6. The bounds leave
    // 0.01 mm for rounding; a ring order from the outside in would start at x 0 or 10 and fail.
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(rings->verts.at(i).x, 3.99f);
        EXPECT_LE(rings->verts.at(i).x, 6.01f);
    }
    // The shape's power scale of 0.5 has to reach the vertices of all rings, not just those of the
    // outline.
    for (const Vert &v : rings->verts)
        EXPECT_FLOAT_EQ(v.c0x, 0.5f);
    EXPECT_TRUE(waitsFor(plan.orderGraph, r->layer, rings));
    EXPECT_TRUE(dialog.labels.contains(QStringLiteral("Generating offset fills...")));
    expectGraphKeyedByPlan(plan);
}

// Ring 0 is the outline itself, so a shape narrower than the interval keeps
// just its outline; only a shape with no area to offset leaves nothing.
TEST_F(RasterStageTest, OffsetFillOfTooSmallOrFlatShapes)
{
    CutSetting *offset = makeLayer({CutType_OffsetFill});
    // The 2 mm square has only 1 mm from its centre to a side, so the first inset of 5 mm already
    // finds no room and the four sides of the outline remain.
    offset->subLayer(0).interval = 5.0f;
    offset->subLayer(0).scanOpt = 0; // each shape its own item
    CutPlan plan;
    // A closed run there and back along a line.
    PathPtr line = polyPath({{20, 0}, {22, 0}, {24, 0}}, true);
    line->layer = offset;
    // Taken before release() empties the smart pointer; the shape itself stays where it is when
    // owned takes it over.
    PathShape *flat = line.get();
    owned.emplace_back(line.release());
    prepare(plan, {square(0, 0, 2, offset), flat});
    LayerPass *r = recordOf(plan, 0);
    ASSERT_EQ(r->shapes.size(), 2);
    // Kept as a key for the graph lookup after the run. The run removes this item from the record,
    // so the pointer must not be read through from then on.
    Shape *flatItem = r->shapes[1];
    run(plan);
    ASSERT_EQ(r->shapes.size(), 1);
    EXPECT_EQ(static_cast<PathShape *>(r->shapes.first())->prims.size(), 4);
    EXPECT_EQ(plan.orderGraph.find(flatItem), nullptr);
    expectGraphKeyedByPlan(plan);
}

TEST_F(RasterStageTest, SliceThresholdsAndCleanUpPasses)
{
    CutSetting *slices = makeLayer({CutType_Image, CutType_Fill});
    slices->ditherMode = 10;
    slices->dpi = 25.4f;
    slices->subLayer(0).numPasses = 4;
    slices->subLayer(0).interval = 1.0f;
    CutSubLayer &clean = slices->subLayer(1);
    clean.isCleanup = true; // not a pass of its own
    // On the clean-up sublayer this is the number of slices between two clean-ups, not a repeat
    // count: four slices with a 2 here give two clean-ups, and the layer made for them has
    // numPasses 1.
    clean.numPasses = 2;
    // Becomes the resolution of the clean-up layer: 25.4 / 0.5 = 50.8 dpi, twice that of the
    // slices.
    clean.interval = 0.5f;
    clean.angle = 10.0f;
    clean.anglePerPass = 90.0f;
    for (bool withCleanUp : {false, true}) {
        SCOPED_TRACE(withCleanUp ? "clean-up" : "slices only");
        // The count of opened dialogs and the last request must belong to this case alone.
        dialog = FakeDialogState{};
        int scans = 0;
        QList<int> thresholds;
        watchScans(scans, false, &thresholds);
        CutPlan plan;
        BitmapShape *image = picture(grey(8, 8, 100), 0, 0, 8, 8, slices);
        image->sourceFile = QStringLiteral("stack.png");
        prepare(plan, {image});
        LayerPass *r = recordOf(plan, 0);
        ASSERT_EQ(r->shapes.size(), 1);
        // The clean-up sublayer is cut from the record's layer only after prepare(), so the source
        // layer still has it when the second case prepares its plan.
        if (!withCleanUp)
            r->layer->subLayers.resize(1);
        FakeDialog main(dialog);
        run(plan, &main);
        ASSERT_FALSE(plan.aborted);
        // The slice dialog over the builder's.
        EXPECT_EQ(dialog.opened, 1);
        EXPECT_STREQ(dialog.request.label, "Generating 3D slices...");
        EXPECT_EQ(dialog.request.maximum, 4);
        EXPECT_EQ(dialog.request.minimumWidth, 300);
        EXPECT_EQ(dialog.request.minimumDurationMs, 500);
        EXPECT_EQ(dialog.request.parent, &main);
        if (!withCleanUp) {
            // Four slices over 256 levels lie 64 apart, going down: 192, 128 and 64 after a first
            // one at 255.
            EXPECT_EQ(thresholds, (QList<int>{255, 192, 128, 64}));
            ASSERT_EQ(r->shapes.size(), 1);
            EXPECT_EQ(r->shapes.first()->type(), ShapeType::Path);
            expectGraphKeyedByPlan(plan);
            continue;
        }
        // A clean-up scans with the threshold of the first slice in the group it follows: 255
        // after the slices at 255 and 192, then 128 after those at 128 and 64.
        EXPECT_EQ(thresholds, (QList<int>{255, 192, 255, 128, 64, 128}));
        // Slices 0-1, clean-up, slices 2-3, clean-up.
        ASSERT_EQ(r->shapes.size(), 4);
        CutSetting *cleanLayer = r->shapes[1]->layer;
        ASSERT_NE(cleanLayer, r->layer);
        EXPECT_EQ(r->shapes[3]->layer, cleanLayer);
        EXPECT_EQ(r->shapes[2]->layer, r->layer);
        // The order graph has a node keyed by this new layer, so the plan has to list it too; both
        // clean-ups share the one layer.
        EXPECT_TRUE(plan.layers.contains(cleanLayer));
        EXPECT_EQ(cleanLayer->subLayer(0).numPasses, 1);
        EXPECT_FLOAT_EQ(cleanLayer->dpi, 50.8f);
        EXPECT_FLOAT_EQ(static_cast<PathShape *>(r->shapes[1])->scanAngle, 10.0f);
        // The angle advances with each clean-up, not with each slice: 10 for the first, 10 + 90 =
        // 100 for the second.
        EXPECT_FLOAT_EQ(static_cast<PathShape *>(r->shapes[3])->scanAngle, 100.0f);
        const CutOrderGraph &g = plan.orderGraph;
        // The four scans form one chain, which keeps a clean-up between the slices it separates.
        // In addition each scan holds up the pass of its own layer.
        EXPECT_TRUE(waitsFor(g, r->shapes[1], r->shapes[0]));
        EXPECT_TRUE(waitsFor(g, r->shapes[2], r->shapes[1]));
        EXPECT_TRUE(waitsFor(g, r->shapes[3], r->shapes[2]));
        EXPECT_TRUE(waitsFor(g, r->layer, r->shapes[0]));
        EXPECT_TRUE(waitsFor(g, r->layer, r->shapes[2]));
        EXPECT_TRUE(waitsFor(g, cleanLayer, r->shapes[1]));
        EXPECT_TRUE(waitsFor(g, cleanLayer, r->shapes[3]));
        expectGraphKeyedByPlan(plan);
    }
}

// A scan that makes nothing would leave its part out of the job: the box
// names it and the plan stops, on every road of the stage.
TEST_F(RasterStageTest, ScanWithoutOutputOpensTheBoxAndStopsTheBuild)
{
    device.floodFill = true;
    enum Road { Fill, Flood, Picture, MergedPicture };
    const struct
    {
        Road road;
        const char *message;
    } cases[] = {
        {Fill, "Out of memory attempting to rasterize output for layer 'Fill'"},
        {Flood, "Out of memory attempting to rasterize output for layer 'Flood'"},
        {Picture, "Out of memory attempting to rasterize image 'cat.png' on layer 'Photo'"},
        {MergedPicture, "Out of memory attempting to rasterize image 'dog.png' on layer 'Merged'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // The check below compares the whole list, so boxes from the road before must be gone.
        criticals.clear();
        CutSetting *scan = makeLayer({CutType_Fill}, 0, 0);
        scan->name = QStringLiteral("Fill");
        CutSetting *flood = makeLayer({CutType_Fill}, 1, 1);
        flood->name = QStringLiteral("Flood");
        flood->subLayer(0).floodFill = true;
        CutSetting *photo = imageLayer(4, 0, 2, 2);
        photo->name = QStringLiteral("Photo");
        CutSetting *merged = imageLayer(4, 2, 3, 3);
        merged->name = QStringLiteral("Merged");
        CutSetting *cut = makeLayer({CutType_Line}, 4, 4);
        int scans = 0;
        // The merged road uses ImageScanner, which the hook of watchScans() does not reach, so it
        // gets its failure through a hook of its own.
        if (c.road == MergedPicture) {
            // A forced failure, where memory would run out.
            ImageScanner::targetFaultHook = [] { throw std::bad_alloc(); };
        } else {
            watchScans(scans, true);
        }
        QList<Shape *> shapes;
        switch (c.road) {
        case Fill:
            shapes.append(square(0, 0, 10, scan));
            break;
        case Flood:
            shapes = {square(20, 0, 5, flood), square(30, 0, 5, flood)};
            break;
        case Picture: {
            BitmapShape *image = picture(grey(4, 4, 0), 50, 50, 4, 4, photo);
            image->sourceFile = QStringLiteral("cat.png");
            shapes.append(image);
            break;
        }
        case MergedPicture: {
            BitmapShape *image = picture(grey(4, 4, 0), 50, 50, 4, 4, merged);
            image->sourceFile = QStringLiteral("dog.png");
            shapes.append(image);
            break;
        }
        }
        // Each road also carries a plain cut on another layer, so the plan has to stop even though
        // part of the job needs no scan.
        shapes.append(square(60, 0, 5, cut));
        CutPlan plan;
        prepare(plan, shapes);
        run(plan);
        // Reset here and not left to TearDown(), which does not clear this hook. A hook left set
        // would reach into the next road, and scannerHook also refers to the scans counter of this
        // iteration.
        ImageScanner::targetFaultHook = nullptr;
        RasterStage::scannerHook = nullptr;
        EXPECT_TRUE(plan.aborted);
        EXPECT_EQ(criticals, QStringList{kOom + " | " + QString::fromLatin1(c.message)});
        expectGraphKeyedByPlan(plan);
    }
}

TEST_F(RasterStageTest, CancelInTheOffsetOrSlicePathAbortsThePlan)
{
    struct Case
    {
        const char *label;
        // Also picks the plan of the case: 0 stands for the offset fill, 1 for the picture sliced
        // in three passes.
        int afterChecks;
    } cases[] = {{"Generating offset fills...", 0}, {"Rasterizing vectors / images...", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        dialog = FakeDialogState{};
        dialog.cancelLabel = QString::fromLatin1(c.label);
        dialog.cancelAfterChecks = c.afterChecks;
        CutSetting *offset = makeLayer({CutType_OffsetFill}, 0, 0);
        offset->subLayer(0).interval = 1.0f;
        CutSetting *slices = imageLayer(10, 0, 1, 1);
        slices->subLayer(0).numPasses = 3;
        CutPlan plan;
        const bool offsetCase = c.afterChecks == 0;
        if (offsetCase)
            prepare(plan, {square(0, 0, 10, offset)});
        else
            prepare(plan, {picture(grey(4, 4, 0), 0, 0, 4, 4, slices)});
        FakeDialog main(dialog);
        run(plan, &main);
        EXPECT_TRUE(plan.aborted);
        // Cancelling leaves the one item in its record, and the graph must still match the records
        // at that point.
        ASSERT_EQ(plan.passRecords.first()->shapes.size(), 1);
        expectGraphKeyedByPlan(plan);
    }
}

// Offset fill rings of a 90 mm disc of 2 000 points, 0.01 mm apart, would
// be 4 500 rings of 2 000 points; the build may take 32 MB. The square's
// fill, done first, has freed its source: memory running out in the disc's
// stops the build at its door with the box naming the stage, the layer and
// the shape, the plan emptied without freeing that source twice.
TEST_F(RasterStageTest, MemoryRunningOutInAnOffsetFillEndsTheBuildAtItsDoor)
{
    // The rest of the test runs only where this returns true. The limit is 32 * 1,048,576 =
    // 33,554,432 bytes; the cast makes the shift 64 bits wide.
    if (!memorylimit::inChildUnder(qint64(32) << 20))
        return;
    CutSetting *offset = makeLayer({CutType_OffsetFill});
    offset->subLayer(0).interval = 0.01f;
    offset->subLayer(0).scanOpt = 0; // each shape its own item
    std::vector<Point2> points;
    for (int i = 0; i < 2000; ++i) {
        const double a = 2.0 * M_PI * i / 2000;
        points.push_back({150.0f + 45.0f * float(std::cos(a)), 50.0f + 45.0f * float(std::sin(a))});
    }
    owned.emplace_back(linePath(offset, points, true));
    Shape *disc = owned.back().get();
    CutPlan plan;
    // Goes through build() and not through prepare() and run(), because the emptied plan and the
    // box text are results of the whole build.
    CutBuilder::build(plan, {square(0, 0, 2, offset), disc}, Point2(0, 0), &device, Matrix2::identity);
    EXPECT_TRUE(plan.aborted);
    EXPECT_TRUE(plan.items.isEmpty());
    EXPECT_TRUE(plan.passRecords.isEmpty());
    EXPECT_TRUE(plan.layers.isEmpty());
    EXPECT_EQ(criticals, QStringList{kOom + QStringLiteral(" | There is not enough memory to build the job.\n\nIt ran "
                                                          "out while generating offset fills on layer 'C00' "
                                                          "(shape: Path).")});
    // Only the plan's own data is dropped; the document shape, which the test owns, keeps all its
    // points.
    EXPECT_EQ(static_cast<PathShape *>(disc)->verts.size(), 2000);
}

TEST_F(RasterStageTest, ProgressRunsOverTheItemsAndTheirRepeats)
{
    CutSetting *scan = makeLayer({CutType_Fill});
    scan->subLayer(0).scanOpt = 0;
    scan->globalRepeat = 2;
    CutPlan plan;
    prepare(plan, {square(0, 0, 5, scan), square(20, 0, 5, scan)});
    FakeDialog main(dialog);
    // Called directly because run() passes 0 as the last argument; here the bar starts from 5000,
    // so the values looked for lie above that.
    CutBuilder::rasterizeLayers(plan, &device, floodGroups, tree, &main, 5000);
    // total 4: two items of two repeats; each item advances the bar by 500.
    EXPECT_TRUE(dialog.values.contains(6000));
    EXPECT_TRUE(dialog.values.contains(6500));
    EXPECT_EQ(recordOf(plan, 0)->shapes.size(), 2);
}

} // namespace
