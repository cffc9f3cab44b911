// The merged image pass of the raster stage: the images of one pass
// engraved together by the image scanner, their output put into the plan in
// place of the first image.

#include "job/builder/cutbuilder.h"

#include "app/core/appstate.h"
#include "app/core/progress.h"
#include "job/jobdevice.h"
#include "job/plan/cutplan.h"
#include "job/raster/imagescanner.h"
#include "job/raster/rasterstage.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QCoreApplication>

namespace {

constexpr float kMmPerInch = 25.4f;

Shape *topOwner(const Shape *image)
{
    Shape *g = image->ownerGroup;
    while (g && g->parent)
        g = g->parent;
    return g;
}

} // namespace

PathShape *CutBuilder::rasterizeImageGroup(CutPlan &plan, const QList<Shape *> &images,
                                           CutSetting *layer, float overscan, Progress *progress,
                                           int progressBase, int total, int step,
                                           QSet<Shape *> &handled, int &done, JobDevice *protocol)
{
    if (images.isEmpty() || !layer || layer->subLayerCount() == 0)
        return nullptr;
    const CutSubLayer &sub = layer->subLayer(0);
    Shape *first = images.first();
    Shape *owner = topOwner(first);

    ImageScanner scanner;
    RasterStage::reverseShifts(plan, layer, scanner.lineShift, scanner.startAdjust);
    scanner.rowChangeAlongLineFirst = protocol && protocol->usesXToolDialect();

    if (progress)
        progress->setLabelText(QCoreApplication::translate("CutBuilder", RasterStage::kLabelRaster));
    const int share = total > 0 ? int(qint64(RasterStage::kStageSpan) * done / total) : 0;
    scanner.setProgress(progress, progressBase + RasterStage::kStageOffset + share,
                        step * int(images.size()));
    scanner.dotHalfWidth = sub.useDotCorrection ? sub.dotWidth * 0.5f : 0.0f;

    // The preferences hold the device's Y mirror for the picture rows.
    const bool mirrorY = appState().prefs && appState().prefs->mirrorY;
    const float mmPerDot = layer->dpi > 0.0f ? kMmPerInch / layer->dpi : sub.interval;
    scanner.Scan(images, sub.angle, mirrorY, mmPerDot, overscan, sub.bidir);
    done += int(images.size());

    PathShape *out = scanner.output;
    scanner.output = nullptr;
    // A picture left out would make a job without it: the build stops and
    // says which picture could not be engraved.
    if (!out || !scanner.failed.isEmpty()) {
        delete out;
        Shape *lost = scanner.failed.isEmpty() ? first : scanner.failed.first();
        if (scanner.tooLarge.contains(lost)) {
            const QSizeF pixels = scanner.tooLarge.value(lost);
            RasterStage::reportTooLarge(lost, layer, pixels.width(), pixels.height(), mmPerDot,
                                        ImageScanner::kMaxTargetPixels);
        } else {
            RasterStage::reportNoOutput(lost, layer);
        }
        plan.aborted = true;
        return nullptr;
    }
    out->ownerGroup = owner;
    const qsizetype at = plan.items.indexOf(first);
    if (at >= 0)
        plan.items[at] = out;
    else
        plan.items.append(out);

    // The further images' constraints gather on the first image's node,
    // which the output then takes over; without one the output gets its own.
    CutOrderGraph &graph = plan.orderGraph;
    const bool firstHasNode = graph.find(first) != nullptr;
    if (!firstHasNode)
        graph.addNode(out, CutOrderGraph::ItemNode);
    const Shape *target = firstHasNode ? first : out;
    handled.insert(out);
    for (qsizetype i = 1; i < images.size(); ++i) {
        Shape *image = images.at(i);
        graph.copyPrerequisites(image, target);
        graph.removeNode(image);
        const qsizetype slot = plan.items.indexOf(image);
        if (slot >= 0)
            plan.items[slot] = nullptr;
    }
    if (firstHasNode)
        graph.rekey(first, out);
    return out;
}
