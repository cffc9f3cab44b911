// The last stage of a build: the plan's output paths rewritten for the
// machine, in a fixed order, since each step works on what the one before
// left (tabs are cut into the kerf-compensated outline, the warp bends the
// tabbed paths, the repeats copy the warped runs).

#include "job/finish/outputfinishing.h"

#include "app/core/appstate.h"
#include "app/core/progress.h"
#include "geometry/deform/cylindercorrection.h"
#include "geometry/overlap/overlapremover.h"
#include "job/builder/cutbuilder.h"
#include "job/finish/bandclip.h"
#include "job/jobdevice.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr const char *kLabelOverlaps = QT_TRANSLATE_NOOP("CutBuilder", "Removing overlapping lines...");
constexpr const char *kLabelCylinder =
    QT_TRANSLATE_NOOP("CutBuilder", "Calculating cylinder correction warp...");
// The cylinder step shows this far before the end of the dialog's scale.
constexpr int kCylinderProgressBack = 500;
// The overlap stage's scale: about this many steps over all its paths.
constexpr int kOverlapProgressSteps = 10000;

CylinderCorrectionFactory &correctionFactory()
{
    static CylinderCorrectionFactory factory;
    return factory;
}

const AppPrefs *prefs()
{
    return appState().prefs;
}

float jobOutputTolerance()
{
    if (const AppPrefs *p = prefs())
        return p->outputTolerance;
    return outputTolerance();
}

OptimizeSettings documentSettings()
{
    if (const ProjectDocument *doc = appState().document)
        return doc->optimizeSettings;
    return OptimizeSettings{};
}

void showStage(Progress *progress, const char *label, int value)
{
    if (!progress)
        return;
    progress->setLabelText(QCoreApplication::translate("CutBuilder", label));
    progress->setValue(value);
}

const CutSubLayer *passOf(const Shape *item)
{
    if (!item || !item->layer || item->layer->subLayerCount() == 0)
        return nullptr;
    return &item->layer->subLayer(0);
}

// A path that is cut as a line: no fill output, and its pass is not a scan,
// an offset fill or an image.
PathShape *cutPathItem(Shape *item)
{
    if (!item || item->type() != ShapeType::Path)
        return nullptr;
    auto *path = static_cast<PathShape *>(item);
    if (path->pathFlags & PathShape::RasterOutlineFlag)
        return nullptr;
    const CutSubLayer *pass = passOf(item);
    if (!pass || pass->type == CutType_Fill || pass->type == CutType_OffsetFill
        || pass->type == CutType_Image)
        return nullptr;
    return path;
}

// What overlap removal looks at: every path that is not fill output.
bool isVectorPathItem(const Shape *item)
{
    if (!item || item->type() != ShapeType::Path)
        return false;
    const auto *path = static_cast<const PathShape *>(item);
    return (path->pathFlags & (PathShape::RasterOutlineFlag | PathShape::OffsetFillFlag)) == 0;
}

bool isInner(const PathShape *path)
{
    return (path->pathFlags & PathShape::InnerFlag) != 0;
}

// Frees an item the plan no longer lists, with what still names it.
void dropItem(CutPlan &plan, Shape *item)
{
    plan.orderGraph.removeNode(item);
    plan.itemSource.remove(item);
    delete item;
}

void kerfAndLeads(CutPlan &plan)
{
    const float tolerance = jobOutputTolerance() / 2.0f;
    for (Shape *item : std::as_const(plan.items)) {
        PathShape *path = cutPathItem(item);
        if (!path)
            continue;
        const CutSubLayer &pass = *passOf(path);
        if (std::fabs(pass.kerf) > 0.0f && path->isClosed() && !path->prims.isEmpty()) {
            const Shape *source = plan.itemSource.value(path);
            offsetItemByKerf(*path, isInner(path) ? -pass.kerf : pass.kerf,
                             source ? source->powerScale : 1.0f, tolerance);
        }
        if ((pass.leadIn || pass.leadOut) && pass.leadLength > 0.0f)
            path->addLeadInOut(pass.leadIn, pass.leadOut, pass.leadLength,
                               isInner(path) ? -pass.leadAngle : pass.leadAngle, pass.leadStyle);
    }
}

// False when the user cancelled.
bool removeOverlaps(CutPlan &plan, Progress *progress, int sections)
{
    QElapsedTimer timer;
    timer.start();
    QList<CutSetting *> layerOrder;
    QHash<CutSetting *, QList<Shape *>> byLayer;
    int total = 0;
    for (Shape *item : std::as_const(plan.items)) {
        if (!isVectorPathItem(item))
            continue;
        ++total;
        if (!byLayer.contains(item->layer))
            layerOrder.append(item->layer);
        byLayer[item->layer].append(item);
    }
    showStage(progress, kLabelOverlaps, 0);
    // Steps within each path, so that a few long paths move the dialog too.
    const int steps = total > 0 ? std::max(1, kOverlapProgressSteps / total) : 1;
    if (progress)
        progress->setRange(0, total * steps);

    const float distance = documentSettings().overlapDist;
    int done = 0;
    for (CutSetting *layer : std::as_const(layerOrder)) {
        OverlapRemover remover;
        remover.shapes = byLayer.value(layer);
        const int n = int(remover.shapes.size());
        if (!removeOverlappingLines(remover, distance, progress, done * steps, (done + n) * steps))
            return false;
        done += n;
    }
    qDebug() << "Overlap removal:" << timer.elapsed();

    // Only the paths overlap removal has shortened can have lost their
    // geometry; a fill item's single dot is output, not a remnant.
    int removed = 0;
    for (qsizetype i = plan.items.size() - 1; i >= 0; --i) {
        Shape *item = plan.items.at(i);
        if (!isVectorPathItem(item) || static_cast<PathShape *>(item)->verts.size() >= 2)
            continue;
        plan.items.removeAt(i);
        dropItem(plan, item);
        ++removed;
    }
    qDebug() << "Removed" << removed << "whole shapes";
    // The rest of the build reports on the dialog's own scale again.
    if (progress)
        progress->setRange(0, sections * CutBuilder::kSectionSpan);
    return true;
}

// The perforation or dot pattern of a pass: false when it has none.
bool patternOf(const CutSubLayer &pass, float &on, float &off)
{
    if (pass.perforate && pass.perfLen > 0.0f && pass.perfSkip > 0.0f) {
        on = pass.perfLen;
        off = pass.perfSkip;
        return true;
    }
    if (pass.dotMode && pass.dotSpacing > 0.0f) {
        dotPatternLengths(pass.dotSpacing, on, off);
        return true;
    }
    return false;
}

// Replaces path's geometry by rebuilt's when there is any; takes rebuilt.
bool takeGeometry(PathShape &path, PathShape *rebuilt)
{
    std::unique_ptr<PathShape> keep(rebuilt);
    if (!keep || keep->verts.isEmpty() || keep->prims.isEmpty())
        return false;
    path.verts = keep->verts;
    path.prims = keep->prims;
    path.startVertex = keep->startVertex;
    path.flags.setCache(ShapeFlags::StaleMask);
    return true;
}

bool tabsAndPatterns(CutPlan &plan, JobDevice *protocol, Progress *progress)
{
    const bool galvo = protocol && protocol->isGalvo();
    const bool simple = prefs() && prefs()->simpleMode;
    float pulse = kDefaultTabPulseTime;
    if (const LaserDevice *device = appState().device)
        device->getSettingFloat("TabPulseWidth", pulse);

    for (Shape *item : std::as_const(plan.items)) {
        PathShape *path = cutPathItem(item);
        if (!path)
            continue;
        const CutSubLayer &pass = *passOf(path);
        const CutSetting &layer = *path->layer;
        float on = 0.0f;
        float off = 0.0f;
        const bool pattern = patternOf(pass, on, off);
        bool done = false;
        if ((!simple || galvo) && !path->getTabs(false, false).isEmpty()) {
            done = takeGeometry(*path, pattern ? path->withTabGapsAndPerforation(
                                                     layer.tabSize, layer.tabCutPower, pulse, on,
                                                     off, 0.0f)
                                               : path->withTabGaps(layer.tabSize,
                                                                   layer.tabCutPower, pulse));
        }
        // Tab points that no longer lie on the outline give no tabs; the
        // pattern must not be lost with them.
        if (!done && pattern)
            takeGeometry(*path, path->perforate(on, off, 0.0f));
        if (progress && progress->wasCanceled())
            return false;
    }
    return true;
}

bool isScanPass(const Shape *item)
{
    const CutSubLayer *pass = passOf(item);
    return pass && pass->type == CutType_Fill;
}

// The items and their repeat variants clipped to [min, max); each record
// follows its item to the item's copy, and what leaves the band is freed.
void clipToBand(CutPlan &plan, float min, float max, bool alongX)
{
    QList<Shape *> kept;
    QMap<Shape *, RepeatVariants *> records;
    qsizetype next = 0;
    const auto clipNext = [&] {
        Shape *item = plan.items.at(next);
        QList<Shape *> copy;
        clipShapesToBand({item}, min, max, alongX, copy);
        RepeatVariants *record = plan.repeatVariants.take(item);
        if (!copy.isEmpty()) {
            Shape *clipped = copy.constFirst();
            kept.append(clipped);
            if (Shape *source = plan.itemSource.value(item))
                plan.itemSource.insert(clipped, source);
            if (record) {
                QList<Shape *> variants;
                clipShapesToBand(record->variants, min, max, alongX, variants);
                qDeleteAll(record->variants);
                record->variants = variants;
                record->item = clipped;
                records.insert(clipped, record);
                record = nullptr;
            }
        }
        if (record) {
            qDeleteAll(record->variants);
            delete record;
        }
        dropItem(plan, item);
    };
    try {
        for (; next < plan.items.size(); ++next)
            clipNext();
    } catch (const std::bad_alloc &) {
        // Memory ran out part-way: the plan keeps the clipped items and the
        // ones not reached, never an item freed here.
        kept.append(plan.items.mid(next));
        plan.items = kept;
        for (RepeatVariants *r : std::as_const(records))
            plan.repeatVariants.insert(r->item, r);
        throw;
    }
    // Records of items no longer listed go with their items' band.
    for (RepeatVariants *r : std::as_const(plan.repeatVariants))
        records.insert(r->item, r);
    plan.repeatVariants = records;
    plan.items = kept;
}

void cylinderCorrection(CutPlan &plan, JobDevice *protocol, Progress *progress, int sections)
{
    bool enabled = false;
    int32_t axis = 0;
    float diameter = 50.0f;
    float focus = 100.0f;
    bool convex = true;
    if (protocol)
        protocol->cylinderCorrection(enabled, axis, diameter, focus, convex);
    if (!enabled)
        return;
    showStage(progress, kLabelCylinder, sections * CutBuilder::kSectionSpan - kCylinderProgressBack);
    const bool galvo = protocol->isGalvo();
    float fieldSize = 0.0f;
    if (galvo)
        if (const LaserDevice *device = appState().device)
            fieldSize = std::max(device->width, device->height);
    std::unique_ptr<CylinderCorrection> correction =
        makeCylinderCorrection(galvo, axis, diameter, convex, focus, fieldSize);
    float min = 0.0f;
    float max = 0.0f;
    if (!correction->rangeForShapes(plan.items, min, max))
        clipToBand(plan, min, max, axis == 0);
    // The repeat variants are copied into the job after this step; they are
    // warped with the items, in one fit.
    QList<Shape *> warped = plan.items;
    for (const RepeatVariants *r : std::as_const(plan.repeatVariants))
        warped.append(r->variants);
    correction->warpShapes(warped);
}

void galvoLayerRepeat(CutPlan &plan, JobDevice *protocol)
{
    if (!protocol || !protocol->isGalvo() || documentSettings().byLayer == -1)
        return;
    QList<Shape *> out;
    const QList<Shape *> &items = plan.items;
    for (qsizetype i = 0; i < items.size();) {
        qsizetype j = i + 1;
        while (j < items.size() && items.at(j)->layer == items.at(i)->layer)
            ++j;
        for (qsizetype k = i; k < j; ++k)
            out.append(items.at(k));
        const CutSetting *layer = items.at(i)->layer;
        const int repeats = layer ? layer->globalRepeat : 1;
        for (int r = 1; r < repeats; ++r) {
            for (qsizetype k = i; k < j; ++k) {
                Shape *item = items.at(k);
                const Shape *from = item;
                if (isScanPass(item))
                    if (const RepeatVariants *v = plan.repeatVariants.value(item))
                        if (r - 1 < v->variants.size() && v->variants.at(r - 1))
                            from = v->variants.at(r - 1);
                Shape *copy = from->clone();
                if (Shape *source = plan.itemSource.value(item))
                    plan.itemSource.insert(copy, source);
                out.append(copy);
            }
        }
        i = j;
    }
    plan.items = out;
}

void pauseSlices(CutPlan &plan)
{
    if (!(plan.pauseSliceTime > 0.0f))
        return;
    for (Shape *item : std::as_const(plan.items)) {
        const CutSubLayer *pass = passOf(item);
        if (!pass || item->type() != ShapeType::Path)
            continue;
        const float length = pass->speed * plan.pauseSliceTime;
        if (length > 0.0f)
            static_cast<PathShape *>(item)->splitLongSegments(length);
    }
}

} // namespace

void setCylinderCorrectionFactory(CylinderCorrectionFactory factory)
{
    correctionFactory() = std::move(factory);
}

std::unique_ptr<CylinderCorrection> makeCylinderCorrection(bool isGalvo, int32_t axis,
                                                           float diameter, bool convex,
                                                           float focus, float fieldSize)
{
    if (const CylinderCorrectionFactory &f = correctionFactory())
        if (std::unique_ptr<CylinderCorrection> made = f(isGalvo, axis, diameter, convex, focus, fieldSize))
            return made;
    return std::make_unique<CylinderCorrection>(isGalvo, axis, diameter, convex, focus, fieldSize);
}

bool CutBuilder::finishOutputPaths(CutPlan &plan, JobDevice *protocol, Progress *progress,
                                   int sections)
{
    plan.items.removeAll(nullptr);
    kerfAndLeads(plan);
    if (plan.hasOption(CutPlanOption::RemoveOverlaps) && !removeOverlaps(plan, progress, sections))
        return false;
    if (!tabsAndPatterns(plan, protocol, progress))
        return false;
    cylinderCorrection(plan, protocol, progress, sections);
    galvoLayerRepeat(plan, protocol);
    pauseSlices(plan);
    return true;
}
