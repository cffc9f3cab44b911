// The cut builder's sixteen stages in their order, with the cancel checks
// between them and the section loop that orders one section at a time.

#include "job/builder/cutbuilder.h"

#include "app/core/appstate.h"
#include "app/core/progress.h"
#include "job/builder/buildsite.h"
#include "job/jobalerts.h"
#include "job/jobdevice.h"
#include "job/order/cutoptimizer.h"
#include "job/plan/cutplan.h"
#include "job/plan/rotationcycle.h"
#include "model/document/projectdocument.h"
#include "model/document/projectsettings.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathtree.h"
#include "model/shapes/shape.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMap>

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Turns document shapes into an ordered cut plan. build wraps buildStages, so that a failed
// allocation ends in a cleared, aborted plan and a message. The stages flatten and check the
// shapes, prepare the layer copies and sort coarsely; each section then passes through splitting,
// fill grouping, rasterising and fine ordering before the closing checks. Shapes travel from
// orderedItems through items and the pass records to sectionOutput, and each list is emptied at
// its hand-over. Position and direction carry over between sections, so these must run in order.
constexpr const char *kLabelInnerOuter = QT_TRANSLATE_NOOP("CutBuilder", "Computing Inner/Outer shapes...");
constexpr const char *kLabelRaster = QT_TRANSLATE_NOOP("CutBuilder", "Rasterizing vectors / images...");
constexpr const char *kLabelOptimize = QT_TRANSLATE_NOOP("CutBuilder", "Optimizing cut plan...");

constexpr int kDialogMinimumWidth = 300;
constexpr int kDialogMinimumDurationMs = 500;
constexpr int kImageMode3dSlice = 10;
// Of a section's first 500 steps the tree takes those below this, the
// grouping of the fill outlines the rest.
constexpr int kFillGroupingStart = 400;

// The result is a copy, so one build works from the same settings throughout; without a document
// the defaults apply.
OptimizeSettings documentSettings()
{
    if (const ProjectDocument *doc = appState().document)
        return doc->optimizeSettings;
    return OptimizeSettings{};
}

// The dialog of one build: optional, and every use of it goes through here.
class BuildProgress
{
public:
    void open(int maximum)
    {
        ProgressDialogRequest r;
        r.context = "CutBuilder";
        r.label = "";
        r.minimum = 0;
        r.maximum = maximum;
        r.minimumWidth = kDialogMinimumWidth;
        r.minimumDurationMs = kDialogMinimumDurationMs;
        r.cancelButton = true;
        dialog = openProgressDialog(r);
    }
    void stage(const char *label, int value)
    {
        if (!dialog)
            return;
        dialog->setLabelText(QCoreApplication::translate("CutBuilder", label));
        dialog->setValue(value);
    }
    void setValue(int value)
    {
        if (dialog)
            dialog->setValue(value);
    }
    // Without a dialog there is nothing to cancel, so the build runs through.
    bool cancelled() const { return dialog && dialog->wasCanceled(); }
    void close()
    {
        // Can be called twice or with no dialog, since the pointer is empty afterwards.
        if (dialog)
            dialog->close();
        dialog.reset();
    }
    Progress *get() const { return dialog.get(); }

private:
    std::unique_ptr<Progress> dialog;
};

// In an edge the first node waits for the second. For an item of a layer's second pass, the item
// waits for the first pass and the second pass waits for the item, so it cannot start before the
// first pass's items are done.
void addItemNode(CutOrderGraph &graph, Shape *shape, const void *previousPass, const void *pass)
{
    graph.addNode(shape, CutOrderGraph::ItemNode);
    if (previousPass)
        graph.addEdge(shape, CutOrderGraph::ItemNode, previousPass, CutOrderGraph::LayerPassNode);
    graph.addEdge(pass, CutOrderGraph::LayerPassNode, shape, CutOrderGraph::ItemNode);
}

// The graph of a section: every pass waits for its items, every item for
// the previous pass of its layer, and every pass for that previous pass.
void rebuildOrderGraph(CutPlan &plan, QHash<Shape *, LayerPass *> &passOfShape)
{
    // The graph, the item list and the map are rebuilt together from the pass records, so nothing
    // from the section before remains in them.
    plan.items.clear();
    plan.orderGraph.clear();
    passOfShape.clear();
    for (LayerPass *record : std::as_const(plan.passRecords)) {
        CutSetting *layer = record->layer;
        plan.orderGraph.addNode(layer, CutOrderGraph::LayerPassNode);
        const CutSetting *previous = nullptr;
        const int k = layer->sourceSubLayer;
        if (k > 0) {
            // The map runs in ascending key order, so the loop ends on the largest key below k:
            // with keys 0, 1 and 3 and k = 3, previous is the pass at key 1. A layer with k = 0
            // has no previous pass and skips this.
            const QMap<int32_t, CutSetting *> passes = plan.layerIndex.value(layer->priority);
            for (auto it = passes.constBegin(); it != passes.constEnd() && it.key() < k; ++it)
                previous = it.value();
            // A layer found under a lower key must not wait for itself, which would put a cycle in
            // the graph.
            if (previous == layer)
                previous = nullptr;
            if (previous)
                plan.orderGraph.addEdge(layer, CutOrderGraph::LayerPassNode, previous,
                                        CutOrderGraph::LayerPassNode);
        }
        for (Shape *s : std::as_const(record->shapes)) {
            if (!s)
                continue;
            plan.items.append(s);
            passOfShape.insert(s, record);
            // A group is listed and mapped as one item, but only its children become nodes. Code
            // that looks up a pass must therefore ask with the group, and code that adds edges
            // must use the children.
            if (s->type() == ShapeType::Group) {
                const auto *g = static_cast<GroupShape *>(s);
                for (Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c))
                    addItemNode(plan.orderGraph, c, previous, layer);
            } else {
                addItemNode(plan.orderGraph, s, previous, layer);
            }
        }
    }
    // Shapes with equal indices keep their record order, and the loop below then closes the gaps:
    // indices 7, 3, 7 become 1, 0, 2.
    std::stable_sort(plan.items.begin(), plan.items.end(), [](const Shape *a, const Shape *b) {
        return a->creationIndex < b->creationIndex;
    });
    for (qsizetype i = 0; i < plan.items.size(); ++i)
        plan.items[i]->creationIndex = int32_t(i);
}

// Inner paths before the paths that hold them, for the items of last passes.
void addInnerOuterEdges(CutPlan &plan, PathTree &tree,
                        const QHash<Shape *, LayerPass *> &passOfShape, Progress *progress,
                        int base)
{
    QList<Shape *> last;
    for (Shape *s : std::as_const(plan.items)) {
        // Looked up by the item itself, before a group is opened, because the map holds the group
        // and not its children.
        const LayerPass *record = passOfShape.value(s);
        if (!record || !record->isLastPass)
            continue;
        if (s->type() == ShapeType::Group) {
            const auto *g = static_cast<GroupShape *>(s);
            for (Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c))
                last.append(c);
        } else {
            last.append(s);
        }
    }
    // The tree from the start of the section covered its items before the split. From here on it
    // holds only last-pass shapes, and the fine ordering is given this version.
    tree.clear();
    tree.build(last, plan.hasOption(CutPlanOption::OrderByLayer), true, false, progress,
               base + 500, base + 999);
    // The outer shape waits for the one inside it, so a hole is cut before the outline around it
    // comes loose. Outermost nodes have no parent and get no edge.
    for (const PathTreeNode *node : std::as_const(tree.nodes)) {
        if (node->parent && node->shape && node->parent->shape)
            plan.orderGraph.addEdge(node->parent->shape, CutOrderGraph::ItemNode, node->shape,
                                    CutOrderGraph::ItemNode);
    }
}

// Stage 4: which passes need the containment tree, and the repeat rule.
bool prepareLayerCopies(CutPlan &plan, const OptimizeSettings &settings, bool galvo)
{
    // Becomes true as soon as one output pass needs the tree; if it stays false, buildStages skips
    // both tree builds in each section.
    bool needInnerOuter = false;
    for (CutSetting *copy : std::as_const(plan.layers)) {
        // Only galvo devices repeat a layer themselves, and not images.
        if (!(galvo && !copy->isImage() && settings.byLayer != -1))
            copy->globalRepeat = 1;
        const int n = copy->subLayerCount();
        // A layer's only pass is output even when its own flag was off.
        if (n == 1)
            copy->subLayer(0).suboutput = true;
        copy->needsInnerOuter = false;
        for (int i = 0; i < n; ++i) {
            CutSubLayer &sub = copy->subLayer(i);
            if (!sub.suboutput)
                continue;
            // Only the last index can get the mark. With three passes a line at index 2 gets it,
            // while a line at index 1 does not, even when index 2 is not output.
            sub.lastCut = i == n - 1 && sub.type == CutType_Line;
            // An offset fill needs the tree in any case, and a fill unless it is no flood fill and
            // has scanOpt 2. A line needs it at any index when it has a kerf; otherwise only at
            // the last index and with the inner-to-outer option on. Other types do without.
            bool needs = false;
            if (sub.type == CutType_OffsetFill)
                needs = true;
            else if (sub.type == CutType_Fill)
                needs = sub.floodFill || sub.scanOpt != 2;
            else if (sub.type == CutType_Line)
                needs = sub.kerf != 0.0f
                        || (plan.hasOption(CutPlanOption::InnerToOuter) && i == n - 1);
            sub.needsInnerOuter = needs;
            if (needs) {
                copy->needsInnerOuter = true;
                needInnerOuter = true;
            }
        }
    }
    return needInnerOuter;
}

// Stage 10: passes a layer copy still runs once the raster stage has merged
// a rotation cycle of angle steps into each item.
void fillPassCounts(CutPlan &plan)
{
    for (CutSetting *copy : std::as_const(plan.layers)) {
        if (copy->subLayerCount() == 0)
            continue;
        // Only the first sub-layer matters, because buildStages cuts each copy down to it right
        // after this.
        CutSubLayer &sub = copy->subLayer(0);
        if (copy->isImage() && copy->ditherMode == kImageMode3dSlice) {
            sub.numPasses = 1;
        } else if (sub.type == CutType_Fill && sub.numPasses > 1 && sub.anglePerPass != 0.0f) {
            // If the cycle is 4, then 12 passes become 3, since each remaining run already holds 4
            // angle steps.
            const int cycle = passesPerRotationCycle(sub.numPasses, sub.anglePerPass);
            sub.numPasses = sub.numPasses / cycle;
        }
    }
}

void renumberPriorities(CutPlan &plan)
{
    // Replaces each priority by its rank among the distinct values: 10, 40, 10, 25 becomes 0, 2,
    // 0, 1. The old values are gathered first because the copies are overwritten while the ranks
    // are looked up. Equal priorities stay equal and the order is kept.
    QList<int32_t> old;
    for (const CutSetting *copy : std::as_const(plan.layers))
        old.append(copy->priority);
    std::sort(old.begin(), old.end());
    old.erase(std::unique(old.begin(), old.end()), old.end());
    for (CutSetting *copy : std::as_const(plan.layers))
        copy->priority = int32_t(std::lower_bound(old.begin(), old.end(), copy->priority) - old.begin());
}

} // namespace

Point2 CutBuilder::directionVector(int whichDirection)
{
    // Values other than 1 to 3, 0 included, fall to the default of {0, 1}.
    switch (whichDirection) {
    case 1:
        return {0.0f, -1.0f};
    case 2:
        return {-1.0f, 0.0f};
    case 3:
        return {1.0f, 0.0f};
    default:
        return {0.0f, 1.0f};
    }
}

void CutBuilder::configureCoarseOrdering(CutOptimizer &optimizer, const CutPlan &plan,
                                         const OptimizeSettings &settings, bool galvo,
                                         const Point2 &startPoint)
{
    optimizer.setItems(plan.items);
    optimizer.setAxisWeights(galvo);
    optimizer.position = startPoint;
    if (!plan.hasOption(CutPlanOption::OptimizeOrder))
        return;
    // Each setting holds the rank of its criterion, so going through the ranks adds the steps in
    // the chosen order. With byLayer 0, byPriority 1 and byGroup -1 the steps are layer, then
    // priority, and grouping adds none. On equal ranks group comes before layer, and layer before
    // priority.
    for (int p = 0; p < 3; ++p) {
        if (settings.byGroup == p)
            optimizer.addStep(StepGroup);
        if (settings.byLayer == p)
            optimizer.addStep(StepLayer);
        if (settings.byPriority == p)
            optimizer.addStep(StepPriority);
    }
    if (settings.byDirection) {
        optimizer.flags |= OptimizeFlags::ByDirection;
        optimizer.direction = directionVector(settings.whichDirection);
    }
    if (settings.reduceTravel)
        optimizer.flags |= OptimizeFlags::ReduceTravel;
    if (settings.hideBacklash)
        optimizer.flags |= OptimizeFlags::ReduceTravel | OptimizeFlags::HideBacklash;
}

void CutBuilder::configureFineOrdering(CutOptimizer &optimizer, const CutPlan &plan,
                                       const OptimizeSettings &settings, bool galvo)
{
    optimizer.setItems(plan.items);
    optimizer.addStep(StepScore);
    // Only the address is handed over, so the plan must outlive the optimizer. The cast is needed
    // because the plan is const here and the optimizer's pointer is not.
    optimizer.orderGraph = const_cast<CutOrderGraph *>(&plan.orderGraph);
    optimizer.setAxisWeights(galvo);
    // Starts where the section before ended rather than at the job's start point, so travel is
    // judged from the real position.
    optimizer.position = plan.position;
    optimizer.travelDir = plan.lastDirection;
    // The score step and the order graph are already set, so turning optimization off leaves out
    // the flags but not the graph.
    if (!plan.hasOption(CutPlanOption::OptimizeOrder))
        return;
    uint32_t f = 0;
    if (settings.innerToOuter)
        f |= OptimizeFlags::InnerToOuter;
    if (settings.byDirection) {
        f |= OptimizeFlags::ByDirection;
        optimizer.direction = directionVector(settings.whichDirection);
    }
    if (settings.reduceTravel)
        f |= OptimizeFlags::ReduceTravel;
    // Hiding backlash sets five flags at once. The settings below can only add flags, so with
    // allowReverse off AllowReverse still stays set.
    if (settings.hideBacklash)
        f |= OptimizeFlags::ReduceTravel | OptimizeFlags::HideBacklash
             | OptimizeFlags::OptimalEntryPoint | OptimizeFlags::ChooseCorners
             | OptimizeFlags::AllowReverse;
    if (settings.reduceDirChanges)
        f |= OptimizeFlags::ReduceDirChanges;
    if (settings.optimalEntryPoint)
        f |= OptimizeFlags::OptimalEntryPoint;
    if (settings.chooseCorners)
        f |= OptimizeFlags::ChooseCorners;
    if (settings.allowReverse)
        f |= OptimizeFlags::AllowReverse;
    optimizer.flags = f;
}

void CutBuilder::build(CutPlan &plan, QList<Shape *> shapes, const Point2 &startPoint,
                       JobDevice *protocol, const Matrix2 &outputTransform)
{
    plan.site = BuildSite{};
    // Only a failed allocation is handled here; other exceptions pass through to the caller.
    try {
        buildStages(plan, std::move(shapes), startPoint, protocol, outputTransform);
    } catch (const std::bad_alloc &) {
        // What the stage held went as the stack unwound; what the plan holds
        // goes now, before the box needs memory of its own. The design was
        // only read, so it is as it was, and no job reaches the machine.
        const BuildSite site = std::move(plan.site);
        plan.clear();
        plan.orderGraph.clear();
        plan.aborted = true;
        qWarning() << "CutBuilder: out of memory," << (site.activity ? site.activity : "no stage");
        jobCritical(QCoreApplication::translate("CutBuilder", "Out of memory error"), outOfMemoryText(site));
    }
    // Reached after a failure too, where the site has been moved from, so the plan ends with an
    // empty record either way.
    plan.site = BuildSite{};
}

void CutBuilder::buildStages(CutPlan &plan, QList<Shape *> shapes, const Point2 &startPoint,
                             JobDevice *protocol, const Matrix2 &outputTransform)
{
    // 1. Reset.
    plan.deleteItems();
    QElapsedTimer timer;
    timer.start();
    plan.aborted = false;
    plan.problemsSelected = false;
    plan.itemSource.clear();
    if (!protocol) {
        qWarning() << "CutBuilder: no active device, nothing built";
        plan.aborted = true;
        return;
    }
    const bool galvo = protocol->isGalvo();
    const OptimizeSettings settings = documentSettings();

    // 2. Flatten. Asking for the tabs brings the document shape's automatic
    // tabs up to date; the list itself is not needed here.
    setBuildStage(plan, BuildStage::Flatten);
    for (Shape *shape : std::as_const(shapes)) {
        if (!shape)
            continue;
        // Named so that it lives to the end of the loop body. An unnamed temporary would put the
        // old site back at once, and a failure in addShape would then name no layer or shape.
        const BuildSiteScope site(plan, nullptr, shape->layer, shape);
        shape->getTabs(false, false);
        addShape(plan, shape, outputTransform);
    }
    shapes.clear();

    // 3. Pre-check.
    setBuildStage(plan, BuildStage::Checks);
    if (!checkDuplicatesAndOpenShapes(plan)) {
        plan.aborted = true;
        return;
    }

    // 4, 5. Layer copies and the layer-order option.
    setBuildStage(plan, BuildStage::Layers);
    const bool needInnerOuter = prepareLayerCopies(plan, settings, galvo);
    // byLayer is a rank, so 0 counts as on and -1 as off. Set before the sections, whose tree
    // builds read the option.
    plan.setOption(CutPlanOption::OrderByLayer, settings.byLayer >= 0);

    // 6. Coarse ordering.
    setBuildStage(plan, BuildStage::Ordering);
    {
        CutOptimizer coarse;
        configureCoarseOrdering(coarse, plan, settings, galvo, startPoint);
        coarse.run();
        plan.orderedItems = coarse.items;
        plan.items.clear();
    }

    // 7. Sections: runs of equal sort key.
    QList<std::pair<qsizetype, qsizetype>> sections;
    // Each run is a half-open range of neighbours: keys 5, 5, 8, 5 give [0,2), [2,3) and [3,4).
    // Equal keys that are not adjacent stay in separate sections, which keeps the coarse order.
    for (qsizetype i = 0; i < plan.orderedItems.size();) {
        qsizetype j = i + 1;
        while (j < plan.orderedItems.size()
               && plan.orderedItems.at(j)->sortKey == plan.orderedItems.at(i)->sortKey)
            ++j;
        sections.append({i, j});
        i = j;
    }
    // At least 1, so that a job without items still goes through the loop once and its layers are
    // trimmed and adapted.
    const int sectionCount = std::max<int>(1, int(sections.size()));

    // 8. The dialog; a job without items has nothing to show.
    BuildProgress progress;
    if (!plan.orderedItems.isEmpty())
        progress.open(sectionCount * kSectionSpan);
    plan.position = startPoint;
    plan.lastDirection = Point2(0.0f, 0.0f);

    // The stops after the dialog opens go through here, so none leaves the plan unmarked or the
    // dialog on screen.
    auto stop = [&] {
        plan.aborted = true;
        progress.close();
    };

    QSet<const CutSetting *> adjustedLayers;

    // 9. Each section by itself.
    for (int s = 0; s < sectionCount; ++s) {
        // Progress base of the section. Offsets 1 to 499 belong to the first tree and the fill
        // grouping, 500 to 999 to the containment edges, 1000 onward to rasterising, and 4000 to
        // 5000 to the fine ordering.
        const int b = s * kSectionSpan;
        plan.items.clear();
        if (s < sections.size()) {
            for (qsizetype i = sections.at(s).first; i < sections.at(s).second; ++i) {
                plan.items.append(plan.orderedItems.at(i));
                // The slot is emptied as the shape moves to plan.items, so that no shape is in
                // both lists if the build stops midway.
                plan.orderedItems[i] = nullptr;
            }
        }

        progress.stage(kLabelInnerOuter, b + 1);
        setBuildStage(plan, BuildStage::InnerOuter);
        // Made anew for each section. The later stages take it by reference even when it was never
        // built, and then find it empty.
        PathTree tree;
        if (needInnerOuter)
            tree.build(plan.items, plan.hasOption(CutPlanOption::OrderByLayer), true, false,
                       progress.get(), b + 1, b + kFillGroupingStart);
        if (progress.cancelled())
            return stop();

        setBuildStage(plan, BuildStage::Layers);
        if (s == 0)
            trimImageLayers(plan, protocol);
        splitPasses(plan, tree);
        // Done again in each section because the split may have added copies. Being stable, it
        // keeps copies of equal priority in their sequence.
        std::stable_sort(plan.layers.begin(), plan.layers.end(),
                         [](const CutSetting *x, const CutSetting *y) { return x->priority < y->priority; });
        // The first section adjusts every copy; later ones the pass copies
        // their split has just made.
        adaptLayersToDevice(plan, protocol, adjustedLayers);

        QSet<Shape *> floodGroups;
        setBuildStage(plan, BuildStage::FillOutlines);
        const bool grouped = groupFills(plan, tree, floodGroups, progress.get(), b + kFillGroupingStart, b + 499);
        if (grouped)
            for (Shape *g : std::as_const(floodGroups))
                if (g && g->type() == ShapeType::Group)
                    static_cast<GroupShape *>(g)->orderChildrenByProximity(-1.0f, -1.0f);

        QHash<Shape *, LayerPass *> passOfShape;
        setBuildStage(plan, BuildStage::Ordering);
        // Must follow the split and the grouping, since it reads the pass records they leave and
        // refills plan.items from them.
        rebuildOrderGraph(plan, passOfShape);
        // Stopped here, the section's shapes are all in the records, as at
        // the stops below.
        if (!grouped)
            return stop();

        if (needInnerOuter) {
            progress.stage(kLabelInnerOuter, b + 500);
            setBuildStage(plan, BuildStage::InnerOuter);
            addInnerOuterEdges(plan, tree, passOfShape, progress.get(), b);
        }

        progress.stage(kLabelRaster, b + 1000);
        if (progress.cancelled())
            return stop();
        setBuildStage(plan, BuildStage::Raster);
        rasterizeLayers(plan, protocol, floodGroups, tree, progress.get(), b);
        // A cancelled slice dialog aborts the plan without the main dialog.
        if (progress.cancelled() || plan.aborted)
            return stop();

        // The raster stage can empty slots in the records and delete their shapes, so the list is
        // taken from the records again. It now follows record order, not creation order.
        plan.items.clear();
        for (const LayerPass *record : std::as_const(plan.passRecords))
            for (Shape *shape : record->shapes)
                if (shape)
                    plan.items.append(shape);

        progress.stage(kLabelOptimize, b + 4000);
        setBuildStage(plan, BuildStage::Optimize);
        // Comes after the last change to the graph: the raster stage removes nodes, and the fine
        // ordering must start from what is left.
        plan.orderGraph.computeReady();
        {
            CutOptimizer fine;
            configureFineOrdering(fine, plan, settings, galvo);
            fine.pathTree = &tree;
            fine.progress = progress.get();
            fine.progressBase = b + 4000;
            fine.progressSpan = 1000;
            fine.run();
            // The section's items now belong to sectionOutput alone.
            plan.sectionOutput.append(fine.items);
            plan.items.clear();
            // The next section's fine ordering begins from these two values.
            plan.position = fine.position;
            plan.lastDirection = fine.travelDir;
        }
        if (progress.cancelled())
            return stop();

        // The records' shapes are in sectionOutput by now, so only the records themselves are
        // deleted. The lookup by layer is emptied with them, so that no entry outlives its record.
        qDeleteAll(plan.passRecords);
        plan.passRecords.clear();
        plan.passRecordByLayer.clear();
    }

    // 10, 11. Pass counts, then each copy down to its own pass.
    fillPassCounts(plan);
    for (CutSetting *copy : std::as_const(plan.layers))
        if (copy->subLayers.size() > 1)
            copy->subLayers.resize(1);

    // 12. The output.
    plan.items = plan.sectionOutput;
    plan.sectionOutput.clear();

    // 13, 14. Checks and finishing.
    setBuildStage(plan, BuildStage::Layers);
    if (!checkLayers(plan, protocol, progress.get()))
        return stop();
    setBuildStage(plan, BuildStage::Finish);
    if (!finishOutputPaths(plan, protocol, progress.get(), sectionCount))
        return stop();

    // 15, 16.
    renumberPriorities(plan);
    progress.setValue(sectionCount * kSectionSpan);
    // The items are working material and end with a completed build. A stopped build returns
    // before this line, so its items stay until deleteItems runs again, as it does at the start of
    // the next build.
    plan.deleteItems();
    qDebug() << "CutBuilder took:" << timer.elapsed() << "ms";
    qDebug().noquote() << QString(30, QLatin1Char('-'));
    progress.close();
}
