// The raster stage's per-item loop: offset fills, scan fills with their
// angle steps, layer repeats and cross-hatch, and the threshold slices of
// 3D-slice images with their clean-up passes.

#include "job/raster/rasterstage.h"

#include "app/core/progress.h"
#include "job/builder/buildsite.h"
#include "geometry/offset/shapeoffsetter.h"
#include "job/jobdevice.h"
#include "job/plan/cutplan.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QDebug>

#include <algorithm>
#include <memory>
#include <new>

namespace RasterStage {

namespace {

// Walks the pass records and swaps each filled item for the path that the machine will trace. The
// loop at the end picks one of three workers: offset rings, scan lines or 3D slices. Each worker
// gets the same small work object and puts its first result in the item's slot. Further results go
// behind that slot and are linked by cut-order edges. The slot is how a worker reports back: still
// the source means nothing replaced it, null means the fill came out empty. Graph nodes and the
// tree place must be handed over before the source is discarded, because discarding removes them
// and deletes it.
constexpr int kImageMode3dSlice = 10;
constexpr int kSliceDialogMinimumWidth = 300;
constexpr int kSliceDialogMinimumDurationMs = 500;
constexpr int kFullThreshold = 255;
constexpr float kMmPerInch = 25.4f;

// One item of a pass record being replaced; outputs inserted after it are
// counted so that the loop steps over them.
struct ItemWork
{
    Context &ctx;
    LayerPass *record;
    // Stays valid while the worker runs, because new items go in only behind it.
    qsizetype index;
    // The source being replaced. It lives until perItemLoop discards it, so workers may scan it
    // repeatedly even after the slot holds its replacement.
    Shape *item;
    CutSetting *layer;
    ScanParams params;
    qsizetype inserted = 0;

    const CutSubLayer &sub() const { return layer->subLayer(0); }
    void setSlot(Shape *s) const { record->shapes[index] = s; }
    Shape *slot() const { return record->shapes.at(index); }

    // Copies what ties an output to its source. The layer is not among it, since a scan output
    // already carries the layer of the scanned shape.
    void stamp(PathShape *out) const
    {
        out->tag = item->tag;
        out->cutOrder = item->cutOrder;
        out->ownerGroup = item->ownerGroup;
    }
    // A separate item right after the ones inserted so far; handled, so the
    // loop leaves it alone.
    void insertAfter(PathShape *out)
    {
        // With the item at index 2 and one output already inserted, the next goes to 2 + 1 + 1 =
        // 4, so outputs keep the order in which they were made.
        record->shapes.insert(index + 1 + inserted, out);
        ++inserted;
        ctx.handled.insert(out);
    }
    // The item waits for prerequisite, and the pass of layerKey for it.
    void chain(PathShape *out, const Shape *prerequisite, const CutSetting *layerKey) const
    {
        CutOrderGraph &graph = ctx.plan.orderGraph;
        if (prerequisite)
            graph.addEdge(out, CutOrderGraph::ItemNode, prerequisite, CutOrderGraph::ItemNode);
        graph.addEdge(layerKey, CutOrderGraph::LayerPassNode, out, CutOrderGraph::ItemNode);
    }
};

// Collects the paths of a shape tree into one path, depth first. Null adds nothing, and shapes
// that are neither group nor path are passed over. The source tree stays with the caller.
void appendPaths(PathShape *into, const Shape *from)
{
    if (!from)
        return;
    if (from->type() == ShapeType::Group) {
        const auto *g = static_cast<const GroupShape *>(from);
        for (const Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c))
            appendPaths(into, c);
        return;
    }
    if (from->type() == ShapeType::Path)
        into->appendPath(*static_cast<const PathShape *>(from));
}

// False when the user cancelled: the item stays as it is.
bool offsetFill(ItemWork &w, int value)
{
    Context &ctx = w.ctx;
    ctx.setLabel(kLabelOffset);
    ShapeOffsetter offsetter;
    offsetter.shapes = {w.item};
    // Negative, so that the rings step inwards from the outline by one interval.
    offsetter.distance = -w.params.interval;
    offsetter.cornerStyle = OffsetCorner_Mitre;
    offsetter.repeat = true;
    offsetter.progress = ctx.progress;
    offsetter.progressMin = value;
    offsetter.progressMax = value + ctx.step;
    // Galvo heads cut the rings from the outline inwards.
    offsetter.reverseOrder = ctx.protocol->isGalvo();
    offsetter.compute(false, 0);
    // The rings made before memory ran out are not the fill: the build's
    // door says so, naming this stage.
    if (offsetter.outOfMemory)
        throw std::bad_alloc();
    // Checked before anything is built from the result, so rings from an interrupted run never
    // reach the slot.
    if (ctx.cancelled()) {
        ctx.plan.aborted = true;
        return false;
    }
    const std::unique_ptr<Shape> rings = std::move(offsetter.result);
    auto fill = std::make_unique<PathShape>();
    fill->copyBaseFrom(*w.item);
    // The rings are in world coordinates already.
    fill->transform = Matrix2::identity;
    fill->pathFlags = PathShape::OffsetFillFlag;
    appendPaths(fill.get(), rings.get());
    // A shape too small for a single ring ends here. The null slot tells perItemLoop to drop the
    // item, while returning true keeps the loop going.
    if (fill->prims.isEmpty()) {
        w.setSlot(nullptr);
        return true;
    }
    // The scale is read from the source recorded for this item in the plan. An item without an
    // entry, or with a scale of 1, keeps its vertices as they are.
    const Shape *source = ctx.plan.itemSource.value(w.item);
    if (source && source->powerScale != 1.0f)
        for (Vert &v : fill->verts)
            v.c0x = source->powerScale;
    fill->flags.setCache(ShapeFlags::StaleMask);
    PathShape *placed = fill.release();
    w.setSlot(placed);
    takeOverNodes(ctx, w.item, placed);
    return true;
}

// Runs every layer repeat, and within it every angle step. The steps of one repeat are joined into
// a single path. The first repeat with output takes the slot, and later ones are registered as
// repeat variants of that path.
void scanFill(ItemWork &w)
{
    Context &ctx = w.ctx;
    const CutSubLayer &sub = w.sub();
    const ScanParams &p = w.params;
    // On streamed and galvo devices the cross-hatch becomes part of the repeat's own path. On
    // others it is a separate item that waits for the path in the slot.
    const bool appendCrossHatch = ctx.protocol->isStreamed() || ctx.protocol->isGalvo();
    PathShape *listItem = nullptr;
    for (int r = 0; r < repeatsOf(w.layer); ++r) {
        PathShape *repeatItem = nullptr;
        // Reset for each repeat, so all repeats cover the same angles: from 0 with 45 per pass and
        // three steps, each one scans at 0, 45 and 90.
        float angle = p.angle;
        for (int k = 0; k < p.angleSteps; ++k, angle += sub.anglePerPass) {
            ctx.scanner.scanShapes({w.item}, angle, p.interval, p.overscan, sub.bidir, p.flood,
                                   p.runUp);
            PathShape *out = takeOutput(ctx.scanner);
            if (!out) {
                reportNoOutput(ctx.scanner, w.item, w.layer);
                ctx.plan.aborted = true;
                // Leaves only the angle steps. The next repeat still runs, and may fill the slot
                // if it is still free.
                break;
            }
            w.stamp(out);
            if (!repeatItem) {
                repeatItem = out;
                if (!listItem) {
                    // A repeat whose scans all failed leaves the slot to the
                    // next one.
                    listItem = out;
                    w.setSlot(out);
                    // Done once, for the path in the slot. Hatches chained later need its node as
                    // their prerequisite.
                    takeOverNodes(ctx, w.item, out);
                } else {
                    ctx.plan.addRepeatVariant(listItem, w.layer, out);
                }
            } else {
                repeatItem->appendPath(*out);
                delete out;
            }
            if (!sub.crossHatch)
                continue;
            ctx.scanner.scanShapes({w.item}, angle + 90.0f, sub.interval, p.overscan, sub.bidir,
                                   p.flood, p.runUp);
            PathShape *hatch = takeOutput(ctx.scanner);
            if (!hatch || hatch->prims.isEmpty()) {
                delete hatch;
                continue;
            }
            if (appendCrossHatch) {
                repeatItem->appendPath(*hatch);
                delete hatch;
                continue;
            }
            w.stamp(hatch);
            w.insertAfter(hatch);
            w.chain(hatch, listItem, w.layer);
        }
    }
}

// False when cancelled (the plan is then aborted).
bool slices3d(ItemWork &w, BitmapShape *image)
{
    // Scans the image once per pass with a falling threshold. Slices join one path until a
    // clean-up pass falls due; the next slice then starts a new item that waits for that clean-up.
    // This gives the order slices, clean-up, slices, clean-up.
    Context &ctx = w.ctx;
    const CutSubLayer &sub = w.sub();
    const ScanParams &p = w.params;
    const int n = sub.numPasses;

    CutSetting *cleanLayer = nullptr;
    float cleanAngle = 0.0f;
    float cleanAnglePerPass = 0.0f;
    float cleanInterval = 0.0f;
    bool cleanBidir = false;
    bool cleanFlood = false;
    int period = 1;
    if (w.layer->subLayerCount() > 1) {
        qDebug() << "Clean!";
        const CutSubLayer &clean = w.layer->subLayer(1);
        // A period below one slice would never come round.
        period = std::max(1, int(clean.numPasses));
        // The clean-up gets a layer of its own, as its items need their own settings and their own
        // layer node in the cut order. It joins the plan's layers before any item refers to it.
        cleanLayer = w.layer->clone(1);
        cleanLayer->sourceLayer = w.layer->sourceLayer;
        cleanLayer->subLayer(0).numPasses = 1;
        // Guards the division. An interval of 0.1 mm gives 254 dpi; with zero, the cloned dpi
        // stays.
        if (clean.interval > 0.0f)
            cleanLayer->dpi = kMmPerInch / clean.interval;
        ctx.plan.layers.append(cleanLayer);
        cleanAngle = clean.angle;
        cleanAnglePerPass = clean.anglePerPass;
        cleanInterval = clean.interval;
        cleanBidir = clean.bidir;
        cleanFlood = clean.floodFill;
    }

    ProgressDialogRequest request;
    request.context = "CutBuilder";
    request.label = kLabelSlices;
    request.minimum = 0;
    request.maximum = n;
    request.minimumWidth = kSliceDialogMinimumWidth;
    request.minimumDurationMs = kSliceDialogMinimumDurationMs;
    request.cancelButton = true;
    request.parent = ctx.progress;
    const std::unique_ptr<Progress> dialog = openProgressDialog(request);

    PathShape *current = nullptr;     // the slice item later slices join
    PathShape *lastCleanup = nullptr; // what a new slice item waits for
    bool stopped = false;
    for (int i = 0; i < n; ++i) {
        if (ctx.cancelled() || (dialog && dialog->wasCanceled())) {
            ctx.plan.aborted = true;
            stopped = true;
            break;
        }
        if (dialog)
            dialog->setValue(i);
        // Integer steps down from 255: with four passes the thresholds are 255, 192, 128 and 64,
        // so zero is never reached. The caller guarantees that n is above zero.
        ctx.scanner.threshold = kFullThreshold - (i * kFullThreshold) / n;
        const float angle = p.angle + float(i) * sub.anglePerPass;
        ctx.scanner.scanSlice(image, angle, p.interval, sub.bidir);
        PathShape *out = takeOutput(ctx.scanner);
        if (!out) {
            reportNoOutput(ctx.scanner, image, w.layer);
            ctx.plan.aborted = true;
            break;
        }
        w.stamp(out);
        if (i == 0) {
            w.setSlot(out);
            takeOverNodes(ctx, image, out);
            current = out;
        } else if (current) {
            // No clean-up has come since the last slice, so this one continues the same item.
            current->appendPath(*out);
            delete out;
        } else {
            // The first slice after a clean-up. Here lastCleanup is always set, because only a
            // finished clean-up clears current.
            w.insertAfter(out);
            w.chain(out, lastCleanup, w.layer);
            current = out;
        }
        if (sub.crossHatch) {
            ctx.scanner.scanSlice(image, angle + 90.0f, p.interval, sub.bidir);
            PathShape *hatch = takeOutput(ctx.scanner);
            if (hatch && !hatch->prims.isEmpty())
                current->appendPath(*hatch);
            delete hatch;
        }
        // With a period of 3, clean-ups follow slices 2, 5, 8 and so on. Slices left over after
        // the last full period get none.
        if (!cleanLayer || i % period != period - 1)
            continue;
        // Without flood, the clean-up uses the threshold of the first slice in its period, the
        // highest of the group. With six passes and a period of 3, the clean-up after slice 5
        // takes that of slice 3: 255 - 127 = 128.
        ctx.scanner.threshold =
            cleanFlood ? kFullThreshold : kFullThreshold - ((i - period + 1) * kFullThreshold) / n;
        // The scan takes its layer (and so the output's) from the image.
        CutSetting *ownLayer = image->layer;
        image->layer = cleanLayer;
        ctx.scanner.scanSlice(image, cleanAngle, cleanInterval, cleanBidir);
        // Put back before the output is even looked at, so that no exit from the loop leaves the
        // image on the clean-up layer and the next slice is scanned for its own.
        image->layer = ownLayer;
        PathShape *cleanup = takeOutput(ctx.scanner);
        if (!cleanup) {
            reportNoOutput(ctx.scanner, image, cleanLayer);
            ctx.plan.aborted = true;
            break;
        }
        w.stamp(cleanup);
        w.insertAfter(cleanup);
        w.chain(cleanup, current, cleanLayer);
        lastCleanup = cleanup;
        // Closes the item, so that the next slice cannot join a path that runs before this
        // clean-up.
        current = nullptr;
        cleanAngle += cleanAnglePerPass;
    }
    if (dialog)
        dialog->close();
    // False only for a cancel. A failed scan also ends the loop and aborts the plan, but returns
    // true so that the caller finishes the item's bookkeeping.
    return !stopped;
}

// Removes the record's path items that were left with nothing to trace.
void dropEmptyPaths(Context &ctx, LayerPass *record)
{
    for (Shape *&slot : record->shapes) {
        if (!slot || slot->type() != ShapeType::Path)
            continue;
        const auto *path = static_cast<PathShape *>(slot);
        if (!path->prims.isEmpty() || !path->verts.isEmpty())
            continue;
        Shape *gone = slot;
        // Slots are only nulled during the walk and taken out together afterwards, so the list
        // does not shift under the loop.
        slot = nullptr;
        discardSource(ctx, record, gone);
    }
    // Also clears slots that were null before and that perItemLoop stepped over.
    record->shapes.removeAll(nullptr);
}

} // namespace

bool perItemLoop(Context &ctx)
{
    const bool galvo = ctx.protocol->isGalvo();
    for (LayerPass *record : std::as_const(ctx.plan.passRecords)) {
        CutSetting *layer = record->layer;
        // Line layers have nothing to fill, so their items stay in the record unchanged.
        if (!layer || layer->subLayerCount() == 0 || layer->subLayer(0).type == CutType_Line)
            continue;
        for (qsizetype i = 0; i < record->shapes.size(); ++i) {
            if (ctx.cancelled())
                return false;
            const int value = ctx.progressValue();
            ctx.setValue(value);
            Shape *item = record->shapes.at(i);
            if (!item || ctx.handled.contains(item))
                continue;

            const bool image = item->type() == ShapeType::Bitmap;
            ItemWork w{ctx, record, i, item, layer, scanParams(ctx, layer, image)};
            applyParams(ctx.scanner, w.params, w.params.flood, galvo);
            const CutSubLayer &sub = layer->subLayer(0);
            // The pass count must be positive because slices3d divides by it. A 3D image with no
            // passes is scanned like any other item.
            const bool slices = image && sub.type == CutType_Image && layer->ditherMode == kImageMode3dSlice
                                && sub.numPasses > 0;
            const BuildSiteScope site(ctx.plan,
                                      sub.type == CutType_OffsetFill ? BuildStage::OffsetFill
                                      : slices                       ? BuildStage::Slices
                                                                     : BuildStage::Raster,
                                      layer, item);
            bool goOn = true;
            if (sub.type == CutType_OffsetFill) {
                goOn = offsetFill(w, value);
                if (!goOn)
                    return false; // the item is untouched
            } else {
                ctx.setLabel(kLabelRaster);
                ctx.scanner.setProgress(ctx.progress, value, ctx.step);
                if (slices)
                    goOn = slices3d(w, static_cast<BitmapShape *>(item));
                else
                    scanFill(w);
            }

            // A source nothing replaced leaves the plan with its slot: an
            // item whose every scan failed has nothing to send.
            Shape *now = w.slot();
            // The worker left the source in place. After a cancel it stays whole in the plan;
            // otherwise every scan failed and it has to go.
            if (now == item) {
                if (!goOn)
                    return false; // cancelled before the first slice
                w.setSlot(nullptr);
                now = nullptr;
            }
            // Must precede discardSource, which takes the source out of the tree and deletes it.
            // From then on only the slot and the inserted count may be used.
            takeOverTreePlace(ctx, item, now);
            discardSource(ctx, record, item);
            ++ctx.done;
            if (!now) {
                record->shapes.removeAt(i);
                // The next item has moved into this index, so step back to meet it. The index is
                // signed and may briefly be -1.
                --i;
            }
            // Skips this item's own outputs: at index 2 with two inserted, i becomes 4 and the
            // loop goes on at 5.
            i += w.inserted;
            if (!goOn)
                return false;
        }
        // Runs after the whole record, since scan outputs with no lines are accepted into slots
        // above and removed only here.
        dropEmptyPaths(ctx, record);
    }
    return true;
}

} // namespace RasterStage
