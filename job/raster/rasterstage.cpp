// The raster stage of the cut builder: every fill, flood fill, offset fill
// and image item of the section replaced by what the machine traces, with
// the plan's list slots, order graph and containment tree kept in step.
// This file holds the stage's frame, its shared helpers and the merged
// image and flood fill loops; the per-item loop is rasterstage_items.cpp.

#include "job/raster/rasterstage.h"

#include "app/core/appstate.h"
#include "app/core/progress.h"
#include "job/builder/buildsite.h"
#include "job/builder/cutbuilder.h"
#include "job/jobalerts.h"
#include "job/jobdevice.h"
#include "job/plan/cutplan.h"
#include "job/plan/rotationcycle.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <new>

namespace RasterStage {

// QT_TRANSLATE_NOOP only marks these literals for extraction and leaves them untranslated. The
// lookup happens in Context::setLabel, so the "CutBuilder" context here and there must stay the
// same, or the label shows in English.
const char *const kLabelRaster = QT_TRANSLATE_NOOP("CutBuilder", "Rasterizing vectors / images...");
const char *const kLabelFlood = QT_TRANSLATE_NOOP("CutBuilder", "Rasterizing flood fills...");
const char *const kLabelOffset = QT_TRANSLATE_NOOP("CutBuilder", "Generating offset fills...");
const char *const kLabelSlices = QT_TRANSLATE_NOOP("CutBuilder", "Generating 3D slices...");

namespace {

// Image modes that the merged pass cannot engrave: grayscale, 3D slices and
// dot mode need their grey levels, and HackTone's eight-times-wider result
// leaves the merged scanner's mask empty, so such pictures would vanish.
constexpr int kModeGrayscale = 9;
constexpr int kModeSlice = 10;
constexpr int kModeDot = 11;
constexpr int kModeHackTone = 12;

// Run-up without overscan: mm per (mm/s) of speed.
constexpr float kGalvoRunUpPerSpeed = 1.0f / 500.0f;
// At 100 mm/s this gives a run-up of 4 mm, where the galvo factor gives 0.2 mm.
constexpr float kRunUpPerSpeed = 0.04f;

constexpr float kMmPerInch = 25.4f;

// Null for a null layer or one without sub-layers, so callers test the result before use. The
// pointer refers into the layer and lives no longer than it.
const CutSubLayer *firstSub(const CutSetting *layer)
{
    return layer && layer->subLayerCount() > 0 ? &layer->subLayer(0) : nullptr;
}

// Used to count the work for the progress bar, before anything is replaced. It changes no shape,
// and an item counted wrongly here only skews the bar.
bool willRasterize(Shape *s, const QSet<Shape *> &floodGroups)
{
    // Flood groups have the type Group, so they must be caught before the path test below, which
    // would turn them away.
    if (floodGroups.contains(s) || s->type() == ShapeType::Bitmap)
        return true;
    if (s->type() != ShapeType::Path)
        return false;
    const CutSubLayer *sub = firstSub(s->layer);
    if (!sub)
        return false;
    if (sub->type == CutType_Fill || sub->type == CutType_OffsetFill || sub->type == CutType_Image)
        return true;
    // On a fill-and-line layer a path counts only when it carries the raster outline flag; the
    // layer type alone does not decide it.
    return sub->type == CutType_FillAndLine
           && (static_cast<PathShape *>(s)->pathFlags & PathShape::RasterOutlineFlag) != 0;
}

// The top-most shape above the image's owner group; null without one.
Shape *ownerRoot(const Shape *image)
{
    // The climb starts at ownerGroup, the group the image came from, and not at the image's own
    // parent.
    Shape *g = image->ownerGroup;
    while (g && g->parent)
        g = g->parent;
    return g;
}

// Decides per layer, not per picture. Images of a layer refused here keep their slots and are not
// marked as handled.
bool mergeable(const CutSetting *layer)
{
    const CutSubLayer *sub = firstSub(layer);
    // A scanOpt of 0 keeps each image on its own. In mergeImages a value of 1 merges within one
    // owner root, and other values merge the whole layer.
    if (!sub || sub->type != CutType_Image || sub->scanOpt == 0 || layer->passThrough)
        return false;
    // The comparison is exact because ImageScanner::Scan takes just these two angles. A layer at
    // 90 or at 180.5 degrees is left out of the merge.
    if (sub->angle != 0.0f && sub->angle != 180.0f)
        return false;
    const int mode = layer->ditherMode;
    return mode != kModeGrayscale && mode != kModeSlice && mode != kModeDot
           && mode != kModeHackTone;
}

} // namespace

int Context::progressValue() const
{
    // The product is widened to 64 bits before the division, so a large count of items cannot
    // overflow it. With 3 of 12 units done the share is a quarter of kStageSpan; with nothing to
    // do it is 0 and there is no division by zero.
    const int share = total > 0 ? int(qint64(kStageSpan) * done / total) : 0;
    return progressBase + kStageOffset + share;
}

bool Context::cancelled() const
{
    // A stopped plan goes no further either (a scan that made nothing).
    return plan.aborted || (progress && progress->wasCanceled());
}

void Context::setLabel(const char *label) const
{
    if (progress)
        progress->setLabelText(QCoreApplication::translate("CutBuilder", label));
}

void Context::setValue(int value) const
{
    if (progress)
        progress->setValue(value);
}

void reverseShifts(const CutPlan &plan, const CutSetting *layer, float &lineShift,
                   float &startAdjust)
{
    // Both results are cleared first, so each early return below, previews included, leaves no
    // shift behind from an earlier layer.
    lineShift = 0.0f;
    startAdjust = 0.0f;
    const CutSubLayer *sub = firstSub(layer);
    const LaserDevice *device = appState().device;
    if (!sub || !device || plan.hasOption(CutPlanOption::ForPreview))
        return;
    // The second laser's table is read only when laser 1 is off and laser 2 is on. With both on,
    // or both off, index 0 is used.
    const int laser = !sub->enableLaser1 && sub->enableLaser2 ? 1 : 0;
    const ScanOffset r = device->reverseIntervalAt(sub->speed, laser);
    lineShift = r.lineShift;
    startAdjust = r.startAdjust;
}

// Gathers what a scan of this layer needs from the layer, the device and the protocol.
// ctx.protocol is used without a test, which rasterizeLayers makes good by returning early when it
// is null. A layer without sub-layers gets the default values.
ScanParams scanParams(const Context &ctx, const CutSetting *layer, bool imageItem)
{
    ScanParams p;
    const CutSubLayer *sub = firstSub(layer);
    if (!sub)
        return p;
    p.interval = sub->interval;
    // For images the layer's dpi overrides the interval: 254 dpi gives 0.1 mm. A dpi of zero or
    // less keeps the sub-layer's interval and avoids the division.
    if (imageItem && layer->dpi > 0.0f)
        p.interval = kMmPerInch / layer->dpi;
    // The percentage is taken of the speed, read as a length in mm: 5 percent at 200 mm/s is 10
    // mm. It stays at its default when the protocol has no overscan.
    if (sub->overscan && ctx.protocol->supportsOverscan())
        p.overscan = sub->overscanPercent / 100.0f * sub->speed;
    // The scanner is given a run-up even when the rows are not overscanned; only then does the
    // speed factor of the machine kind apply.
    if (p.overscan != 0.0f)
        p.runUp = p.overscan;
    else if (ctx.protocol->isGalvo())
        p.runUp = sub->speed * kGalvoRunUpPerSpeed;
    else
        p.runUp = sub->speed * kRunUpPerSpeed;
    p.angle = sub->angle;
    // The turn the auto-rotate step gave this layer after earlier runs.
    if (sub->autoRotate)
        p.angle += sub->angleOffset;
    const LaserDevice *device = appState().device;
    if (device && device->mirrorY) {
        // A mirrored device turns the scan half way round, and the result is brought back under
        // 180: 90 becomes 270 and then -90, 180 becomes 360 and then 0, while 0 becomes 180 and
        // stays there.
        p.angle += 180.0f;
        if (p.angle > 180.0f)
            p.angle -= 360.0f;
    }
    p.flood = sub->floodFill && ctx.protocol->supportsFloodFill();
    reverseShifts(ctx.plan, layer, p.lineShift, p.startAdjust);
    p.dotHalfWidth = sub->useDotCorrection ? sub->dotWidth * 0.5f : 0.0f;
    // Several angles are scanned only when there is more than one pass and the angle changes
    // between passes. Otherwise angleSteps keeps its default.
    if (sub->numPasses > 1 && sub->anglePerPass != 0.0f)
        p.angleSteps = passesPerRotationCycle(sub->numPasses, sub->anglePerPass);
    return p;
}

int repeatsOf(const CutSetting *layer)
{
    // A repeat count of 0 still burns once. The progress total and the flood loop both use this
    // function, so they agree on the number.
    return std::max(1, int(layer->globalRepeat));
}

// The same scanner serves one item after another, so every field here is written each time. The
// galvo flag in particular must go back to false for a scan that is not a flood fill.
void applyParams(RasterScanner &scanner, const ScanParams &params, bool flood, bool galvo)
{
    scanner.lineShift = params.lineShift;
    scanner.startAdjust = params.startAdjust;
    scanner.dotHalfWidth = params.dotHalfWidth;
    scanner.galvo = flood && galvo;
}

// Hands the path over to the caller, who must delete it or give it an owner. Null means either no
// output or a refused image; refusedImages is left as it is so that reportNoOutput can tell the
// two apart.
PathShape *takeOutput(RasterScanner &scanner)
{
    PathShape *out = scanner.output;
    scanner.output = nullptr;
    // A job without the image would burn the design with a hole in it.
    if (!scanner.refusedImages.isEmpty()) {
        delete out;
        return nullptr;
    }
    return out;
}

void reportNoOutput(Shape *item, const CutSetting *layer)
{
    const QString layerName = layer ? layer->name : QString();
    QString text;
    const auto *image = item && item->type() == ShapeType::Bitmap
                            ? static_cast<const BitmapShape *>(item)
                            : nullptr;
    // Both names go into one arg call, which replaces the markers in a single pass, so a file name
    // that contains "%2" is shown as it is.
    if (image && !image->sourceFile.isEmpty())
        text = QCoreApplication::translate("CutBuilder",
                                           "Out of memory attempting to rasterize image '%1' on layer '%2'")
                   .arg(image->sourceFile, layerName);
    else
        text = QCoreApplication::translate("CutBuilder",
                                           "Out of memory attempting to rasterize output for layer '%1'")
                   .arg(layerName);
    jobCritical(QCoreApplication::translate("CutBuilder", "Out of memory error"), text);
}

namespace {

// What both "Image too large" boxes name: the picture's file (empty when it
// has none), its layer, its size in pixels and the interval with its DPI.
struct TooLargeWords
{
    QString file, layer, size, interval, dpi;
};

// Turns the numbers into text once for both boxes. An interval of 0.1 mm reads "0.1" and "254"
// DPI; an interval of zero or less gives "0" DPI and no division. The size takes 64-bit counts,
// since refused pictures can be very large.
TooLargeWords tooLargeWords(const Shape *item, const CutSetting *layer, qint64 columns, qint64 rows,
                            float mmPerDot)
{
    const auto *image = item && item->type() == ShapeType::Bitmap ? static_cast<const BitmapShape *>(item)
                                                                  : nullptr;
    return {image ? image->sourceFile : QString(), layer ? layer->name : QString(),
            QStringLiteral("%1 x %2").arg(columns).arg(rows), QString::number(double(mmPerDot), 'g', 4),
            QString::number(mmPerDot > 0.0f ? 25.4 / double(mmPerDot) : 0.0, 'f', 0)};
}

} // namespace

void reportNoOutput(const RasterScanner &scanner, Shape *item, const CutSetting *layer)
{
    if (scanner.refusedImages.isEmpty()) {
        reportNoOutput(item, layer);
        return;
    }
    // One box is shown however many images were refused, and it names the first entry. The images
    // scanned may be children of item, so the name comes from the entry and not from item.
    const auto refused = scanner.refusedImages.constBegin();
    const Shape *image = refused.key();
    // The image's own layer is named if it has one; the layer passed in is only the fallback.
    const TooLargeWords w = tooLargeWords(image, image->layer ? image->layer : layer, refused.value().width(),
                                          refused.value().height(), scanner.interval);
    // Made a string so that all values fit one multi-argument arg call, which does not search the
    // inserted file name for markers.
    const QString limit = QString::number(RasterScanner::kMaxRasterPixels);
    QString text;
    if (!w.file.isEmpty())
        text = QCoreApplication::translate("CutBuilder",
                                           "The image '%1' on layer '%2' would be %3 pixels at an interval of "
                                           "%4 mm (%5 DPI); an image can be engraved at fewer than %6 pixels "
                                           "in all.\nChoose a larger interval or make the image smaller.")
                   .arg(w.file, w.layer, w.size, w.interval, w.dpi, limit);
    else
        text = QCoreApplication::translate("CutBuilder",
                                           "An image on layer '%1' would be %2 pixels at an interval of %3 mm "
                                           "(%4 DPI); an image can be engraved at fewer than %5 pixels in "
                                           "all.\nChoose a larger interval or make the image smaller.")
                   .arg(w.layer, w.size, w.interval, w.dpi, limit);
    jobCritical(QCoreApplication::translate("CutBuilder", "Image too large"), text);
}

void reportTooLarge(Shape *item, const CutSetting *layer, double columns, double rows, float mmPerDot,
                    int maxPixels)
{
    // Sizes are rounded up so that the box agrees with the refusal: 32767.5 columns against a
    // limit of 32767 reads 32768, not a number that seems to fit.
    const TooLargeWords w =
        tooLargeWords(item, layer, qint64(std::ceil(columns)), qint64(std::ceil(rows)), mmPerDot);
    QString text;
    if (!w.file.isEmpty())
        text = QCoreApplication::translate("CutBuilder",
                                           "The image '%1' on layer '%2' would be %3 pixels at an interval of "
                                           "%4 mm (%5 DPI); an image can be engraved at no more than %6 pixels "
                                           "a side.\nChoose a larger interval or make the image smaller.")
                   .arg(w.file, w.layer, w.size, w.interval, w.dpi)
                   .arg(maxPixels);
    else
        text = QCoreApplication::translate("CutBuilder",
                                           "An image on layer '%1' would be %2 pixels at an interval of %3 mm "
                                           "(%4 DPI); an image can be engraved at no more than %5 pixels a "
                                           "side.\nChoose a larger interval or make the image smaller.")
                   .arg(w.layer, w.size, w.interval, w.dpi)
                   .arg(maxPixels);
    jobCritical(QCoreApplication::translate("CutBuilder", "Image too large"), text);
}

// Removes every reference this stage holds to a source and then frees it, so the caller must not
// touch source afterwards. The slot in record->shapes is not cleared here: the caller must have
// emptied or replaced it before.
void discardSource(Context &ctx, LayerPass *record, Shape *source)
{
    if (!source)
        return;
    if (source->type() == ShapeType::Group) {
        const auto *g = static_cast<GroupShape *>(source);
        // The order graph and the tree hold a group's children, not just the group. After a
        // finished flood fill their nodes have already been taken over or removed; after one that
        // failed midway the remaining children are still there and go now.
        for (Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c)) {
            ctx.plan.orderGraph.removeNode(c);
            ctx.tree.removeShape(c);
            ctx.plan.itemSource.remove(c);
        }
    }
    ctx.plan.orderGraph.removeNode(source);
    ctx.tree.removeShape(source);
    ctx.plan.itemSource.remove(source);
    if (record) {
        // The copy is looked up through sourceOfCopy, so this line must come before the one that
        // removes that entry.
        record->copyOfSource.remove(record->sourceOfCopy.value(source));
        record->sourceOfCopy.remove(source);
    }
    // The sets are keyed by address. A pointer left in them could match a new shape that is later
    // allocated at the same place, and that shape would pass for handled or for a flood group.
    ctx.floodGroups.remove(source);
    ctx.handled.remove(source);
    delete source;
}

// Gives the replacement the source's place in the burn order. It must run before discardSource,
// which removes the nodes this reads.
void takeOverNodes(Context &ctx, Shape *source, Shape *replacement)
{
    CutOrderGraph &graph = ctx.plan.orderGraph;
    if (source->type() != ShapeType::Group) {
        graph.rekey(source, replacement);
        return;
    }
    const auto *g = static_cast<GroupShape *>(source);
    Shape *first = g->firstChild();
    if (!first)
        return;
    // The first child's node becomes the replacement's, and the others add what they waited for.
    // With children A, B and C the replacement takes A's node plus the prerequisites of B and C.
    graph.rekey(first, replacement);
    for (Shape *c = GroupShape::nextSibling(first); c; c = GroupShape::nextSibling(c)) {
        // Copied before the node is removed, as the prerequisites go with it.
        graph.copyPrerequisites(c, replacement);
        graph.removeNode(c);
    }
}

// Keeps the containment tree in step with the lists. For a group the first child's place stands
// for all, and the other children are taken out.
void takeOverTreePlace(Context &ctx, Shape *source, Shape *replacement)
{
    Shape *placed = source;
    if (source->type() == ShapeType::Group) {
        const auto *g = static_cast<GroupShape *>(source);
        placed = g->firstChild();
        for (Shape *c = placed ? GroupShape::nextSibling(placed) : nullptr; c;
             c = GroupShape::nextSibling(c))
            ctx.tree.removeShape(c);
    }
    if (!placed)
        return;
    // Only a path can stand in the tree. With no replacement, or one of another type, the place is
    // removed.
    if (replacement && replacement->type() == ShapeType::Path)
        ctx.tree.replaceShape(placed, replacement);
    else
        ctx.tree.removeShape(placed);
}

// Replaces the images of each mergeable layer by one path per batch. The images leave their slots
// here but stay alive in ctx.mergedImages until rasterizeLayers discards them.
void mergeImages(Context &ctx)
{
    for (LayerPass *record : std::as_const(ctx.plan.passRecords)) {
        if (ctx.plan.aborted)
            return;
        CutSetting *layer = record->layer;
        if (!mergeable(layer))
            continue;
        const CutSubLayer &sub = layer->subLayer(0);
        const float overscan = scanParams(ctx, layer, true).overscan;
        const bool byGroup = sub.scanOpt == 1;
        // Each round collects one batch. By group, images with the roots G1, G2, G1 make a first
        // round of the first and third, a second round of the second, and a third that finds
        // nothing and ends the loop.
        for (;;) {
            QList<Shape *> images;
            Shape *root = nullptr;
            for (Shape *&slot : record->shapes) {
                Shape *s = slot;
                if (!s || s->type() != ShapeType::Bitmap || s->layer != layer
                    || ctx.handled.contains(s))
                    continue;
                if (byGroup) {
                    Shape *r = ownerRoot(s);
                    // The first image found sets the root for this round; images of other roots
                    // wait for a later one. An image without an owner group is never taken here
                    // and keeps its slot.
                    if (!r || (root && r != root))
                        continue;
                    root = r;
                }
                images.append(s);
                ctx.handled.insert(s);
                ctx.mergedImages.append(s);
                // The slot is a reference into the list, so it can be emptied during the walk
                // without moving the others. The nulls are removed only after the walk.
                slot = nullptr;
            }
            if (images.isEmpty())
                break;
            const BuildSiteScope site(ctx.plan, BuildStage::Images, layer, images.constFirst());
            PathShape *out = CutBuilder::rasterizeImageGroup(
                ctx.plan, images, layer, overscan, ctx.progress, ctx.progressBase, ctx.total,
                ctx.step, ctx.handled, ctx.done, ctx.protocol);
            // Without an output nothing is appended, yet the images' slots are still removed
            // below.
            if (out)
                record->shapes.append(out);
            record->shapes.removeAll(nullptr);
            // Without grouping the first round has taken every image that qualifies, so a second
            // would find none.
            if (!byGroup || ctx.plan.aborted)
                break;
        }
    }
}

// Replaces each flood group by one traced path, plus separate cross-hatch paths on some machines.
// Returns false when the build was stopped before a group was begun.
bool floodFills(Context &ctx)
{
    const bool galvo = ctx.protocol->isGalvo();
    // These machines get the cross hatch within the fill's own path. On the others each hatch is
    // an item of its own, tied to the fill in the order graph.
    const bool appendCrossHatch = ctx.protocol->isStreamed() || galvo;
    CutOrderGraph &graph = ctx.plan.orderGraph;
    for (LayerPass *record : std::as_const(ctx.plan.passRecords)) {
        CutSetting *layer = record->layer;
        const CutSubLayer *sub = firstSub(layer);
        if (!sub || sub->type != CutType_Fill || !sub->floodFill)
            continue;
        // Walks by index because hatches are inserted into this list on the way, which would
        // invalidate iterators.
        for (qsizetype i = 0; i < record->shapes.size(); ++i) {
            Shape *item = record->shapes.at(i);
            if (!item || item->type() != ShapeType::Group || !ctx.floodGroups.contains(item))
                continue;
            const CutSubLayer *itemSub = firstSub(item->layer);
            if (!itemSub || !itemSub->floodFill)
                continue;
            auto *group = static_cast<GroupShape *>(item);
            Shape *firstChild = group->firstChild();
            if (!firstChild)
                continue;
            const BuildSiteScope site(ctx.plan, BuildStage::FloodFill, layer, firstChild);

            // A group that failed sets plan.aborted, so the next one stops here. That leaves its
            // null slot in the record, which listRecords skips.
            if (ctx.cancelled())
                return false;
            const int value = ctx.progressValue();
            ctx.setValue(value);
            const ScanParams p = scanParams(ctx, layer, false);
            ctx.setLabel(kLabelFlood);
            ctx.scanner.setProgress(ctx.progress, value, ctx.step);
            applyParams(ctx.scanner, p, true, galvo);

            PathShape *listItem = nullptr; // the repeat-0 item, in the slot
            qsizetype inserted = 0;
            bool failed = false;
            // The first repeat fills the group's slot; each later one is scanned afresh and
            // attached to that item as a repeat variant, without a slot of its own.
            for (int r = 0; r < repeatsOf(layer) && !failed; ++r) {
                PathShape *repeatItem = nullptr;
                float angle = p.angle;
                // All angles of a repeat end up in one path, and each repeat starts again from
                // p.angle. From 0 with 45 degrees per pass and 4 steps the scans run at 0, 45, 90
                // and 135.
                for (int k = 0; k < p.angleSteps && !failed; ++k, angle += sub->anglePerPass) {
                    for (Shape *c = firstChild; c; c = GroupShape::nextSibling(c)) {
                        ctx.scanner.scanShapes({c}, angle, p.interval, p.overscan, sub->bidir,
                                               true, p.runUp);
                        PathShape *out = takeOutput(ctx.scanner);
                        if (!out) {
                            reportNoOutput(ctx.scanner, group, layer);
                            ctx.plan.aborted = true;
                            failed = true;
                            break;
                        }
                        // The first child's path becomes the repeat's item and takes over the tag,
                        // cut order and owner group; later children and angles are appended to it.
                        if (!repeatItem) {
                            repeatItem = out;
                            out->tag = firstChild->tag;
                            out->cutOrder = firstChild->cutOrder;
                            out->ownerGroup = firstChild->ownerGroup;
                            if (r == 0) {
                                listItem = out;
                                record->shapes[i] = out;
                                // From here on the graph and the tree know the output instead of
                                // the first child, though the child itself is still needed for the
                                // next angles and repeats.
                                graph.rekey(firstChild, out);
                                ctx.tree.replaceShape(firstChild, out);
                            } else {
                                ctx.plan.addRepeatVariant(listItem, layer, out);
                            }
                            continue;
                        }
                        repeatItem->appendPath(*out);
                        delete out;
                        // Only the first angle of the first repeat does this, because later scans
                        // visit the same children after their nodes have gone.
                        if (r == 0 && k == 0) {
                            // The child leaves with the group: what it waited
                            // for the item now waits for.
                            graph.copyPrerequisites(c, repeatItem);
                            graph.removeNode(c);
                            ctx.tree.removeShape(c);
                        }
                    }
                    // After a failure there may be no repeatItem to append to, so the hatch must
                    // be skipped as well.
                    if (failed || !sub->crossHatch)
                        continue;
                    for (Shape *c = firstChild; c; c = GroupShape::nextSibling(c)) {
                        ctx.scanner.scanShapes({c}, angle + 90.0f, sub->interval, p.overscan,
                                               sub->bidir, true, p.runUp);
                        PathShape *hatch = takeOutput(ctx.scanner);
                        // A hatch without any lines adds no item; delete also accepts the null.
                        if (!hatch || hatch->prims.isEmpty()) {
                            delete hatch;
                            continue;
                        }
                        if (appendCrossHatch) {
                            repeatItem->appendPath(*hatch);
                            delete hatch;
                            continue;
                        }
                        hatch->tag = firstChild->tag;
                        hatch->cutOrder = firstChild->cutOrder;
                        hatch->ownerGroup = firstChild->ownerGroup;
                        // Hatches follow the fill in the order scanned. With the fill at index 2
                        // and two hatches, they land at 3 and 4, and the i += inserted below lets
                        // the walk go on at 5.
                        record->shapes.insert(i + 1 + inserted, hatch);
                        ++inserted;
                        ctx.handled.insert(hatch);
                        // The edge names the repeat-0 item even for hatches of later repeats,
                        // since those repeats' own paths have no slot. listItem is set by now: a
                        // first repeat that failed never reaches this point.
                        graph.addEdge(hatch, CutOrderGraph::ItemNode, listItem,
                                      CutOrderGraph::ItemNode);
                        graph.addEdge(layer, CutOrderGraph::LayerPassNode, hatch,
                                      CutOrderGraph::ItemNode);
                    }
                }
                if (r == 0 && listItem)
                    ctx.handled.insert(listItem);
            }

            // A group abandoned before it had an item leaves no slot.
            if (!listItem)
                record->shapes[i] = nullptr;
            // The group must live until all repeats are done, since every scan reads its children.
            // By now its slot holds the output or null, so freeing it leaves no stale pointer in
            // the record.
            discardSource(ctx, record, group);
            i += inserted;
        }
        record->shapes.removeAll(nullptr);
    }
    return true;
}

} // namespace RasterStage

void CutBuilder::rasterizeLayers(CutPlan &plan, JobDevice *protocol, QSet<Shape *> &floodGroups,
                                 PathTree &tree, Progress *progress, int progressBase)
{
    // Without a protocol the plan is left exactly as it was.
    if (!protocol)
        return;
    using namespace RasterStage;
    Context ctx{plan, protocol, floodGroups, tree, progress, progressBase};
    if (scannerHook)
        scannerHook(ctx.scanner);

    for (const LayerPass *record : std::as_const(plan.passRecords))
        for (Shape *s : record->shapes)
            if (s && s->layer && willRasterize(s, floodGroups))
                ctx.total += repeatsOf(s->layer);
    // Whole-number division drops the remainder: a span of 50 over 12 units would give 4. The loss
    // does not add up, since progressValue works from done and total and not from a sum of steps.
    ctx.step = ctx.total > 0 ? kStageSpan / ctx.total : kStageSpan;
    if (protocol->usesXToolDialect())
        ctx.scanner.rowChangeAlongLineFirst = true;

    // The sources are gone and their outputs sit in the pass records: the
    // working list follows them, so that the plan owns exactly what the
    // records hold even when the build stops here, and never a source this
    // stage has freed when memory runs out in it.
    const auto listRecords = [&plan] {
        // The list is rebuilt in the order of the records, and slots left null by a stopped pass
        // are passed over.
        plan.items.clear();
        for (const LayerPass *record : std::as_const(plan.passRecords))
            for (Shape *s : record->shapes)
                if (s)
                    plan.items.append(s);
    };
    try {
        mergeImages(ctx);
        // A stop in either pass skips the ones after it but not the cleanup below, so the merged
        // images are discarded and the list rebuilt then too.
        if (!ctx.plan.aborted && floodFills(ctx))
            perItemLoop(ctx);
    } catch (const std::bad_alloc &) {
        // The merged images have left their slots but live until the end.
        listRecords();
        plan.items.append(ctx.mergedImages);
        throw;
    }

    // Merged images were kept until now so that the image pass could find
    // their slots; none of them may stay behind in the graph or the lists.
    for (Shape *image : std::as_const(ctx.mergedImages))
        discardSource(ctx, plan.passRecordByLayer.value(image->layer), image);
    // Must follow the discards: until it is rebuilt, plan.items may still name sources that have
    // been freed.
    listRecords();
}
