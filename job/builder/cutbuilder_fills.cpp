// Which outlines of a fill layer are filled as one region: holes merged into
// the path around them, and the paths of one group or of the whole layer
// merged into one path or, for flood fill, collected in one group.

#include "job/builder/cutbuilder.h"

#include "app/core/progress.h"
#include "job/builder/buildsite.h"
#include "job/plan/cutplan.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr int kScanOptByGroup = 1;
constexpr int kScanOptMergeAll = 2;

bool isFillEligible(const Shape *s)
{
    if (!s || s->type() != ShapeType::Path || !s->layer || s->layer->subLayerCount() == 0)
        return false;
    const int type = s->layer->subLayer(0).type;
    if (type == CutType_Fill || type == CutType_OffsetFill || type == CutType_Image)
        return true;
    return type == CutType_FillAndLine
           && (static_cast<const PathShape *>(s)->pathFlags & PathShape::RasterOutlineFlag);
}

bool hasPriority(const Shape *s, int32_t priority)
{
    return s && s->layer && s->layer->priority == priority;
}

Shape *topLevelGroup(const Shape *s)
{
    Shape *root = s->ownerGroup;
    while (root && root->parent)
        root = root->parent;
    return root;
}

// Moves the bar as the shapes are grouped and looks at Cancel after each
// one: a layer of many shapes takes long enough for the user to want out.
class FillProgress
{
public:
    FillProgress(Progress *progress, int from, int to, qint64 total)
        : m_progress(progress), m_from(from), m_span(std::max(0, to - from)), m_total(std::max<qint64>(1, total))
    {
    }
    // False once Cancel was pressed.
    bool next()
    {
        if (!m_progress || m_cancelled)
            return !m_cancelled;
        ++m_done;
        const int value = m_from + int(qint64(m_span) * std::min(m_done, m_total) / m_total);
        if (value != m_value) {
            m_value = value;
            m_progress->setValue(value);
        }
        m_cancelled = m_progress->wasCanceled();
        return !m_cancelled;
    }
    bool cancelled() const { return m_cancelled; }

private:
    Progress *m_progress;
    int m_from;
    int m_span;
    qint64 m_total;
    qint64 m_done = 0;
    int m_value = -1;
    bool m_cancelled = false;
};

// One fill layer's pass record, regrouped on a private copy of the tree.
class FillGrouping
{
public:
    FillGrouping(CutPlan &plan, LayerPass &record, const PathTree &tree, QSet<Shape *> &floodGroups,
                 QList<Shape *> &doomed, QSet<Shape *> &doomedSet, FillProgress &progress)
        : m_plan(plan), m_r(record), m_floodGroups(floodGroups), m_doomed(doomed), m_doomedSet(doomedSet),
          m_progress(progress)
    {
        m_t.copyFrom(tree);
    }

    void mergeHoles();
    void mergeHolesForFlood();
    void group(int scanOpt, bool floodGroup);

private:
    PathTreeNode *nodeOf(Shape *s) const { return m_t.nodeByShape.value(m_r.sourceOfCopy.value(s)); }
    // The record's live path standing for a tree node's item, or null.
    PathShape *pathOnRecord(const PathTreeNode *node) const
    {
        Shape *s = node ? m_r.copyOfSource.value(node->shape) : nullptr;
        if (!s || s->type() != ShapeType::Path || m_doomedSet.contains(s))
            return nullptr;
        return static_cast<PathShape *>(s);
    }
    // p goes into target's geometry and is deleted once every layer is done.
    void mergeInto(PathShape *target, Shape *p)
    {
        target->appendPath(*static_cast<PathShape *>(p));
        m_t.removeShape(m_r.sourceOfCopy.value(p));
        doom(p);
    }
    void doom(Shape *p)
    {
        m_doomed.append(p);
        m_doomedSet.insert(p);
        m_r.copyOfSource.remove(m_r.sourceOfCopy.value(p));
        m_r.sourceOfCopy.remove(p);
    }

    CutPlan &m_plan;
    LayerPass &m_r;
    QSet<Shape *> &m_floodGroups;
    QList<Shape *> &m_doomed;
    QSet<Shape *> &m_doomedSet;
    FillProgress &m_progress;
    PathTree m_t;
};

void FillGrouping::mergeHoles()
{
    const int32_t priority = m_r.layer->priority;
    for (bool merged = true; merged;) {
        if (!m_progress.next())
            return;
        merged = false;
        for (qsizetype i = 0; i < m_r.shapes.size(); ++i) {
            Shape *p = m_r.shapes.at(i);
            if (!isFillEligible(p) || !hasPriority(p, priority))
                continue;
            const PathTreeNode *node = nodeOf(p);
            if (!node || !node->parent)
                continue;
            bool innerOfOwnPriority = false;
            for (const PathTreeNode *child : node->children)
                innerOfOwnPriority = innerOfOwnPriority || hasPriority(child->shape, p->layer->priority);
            if (innerOfOwnPriority)
                continue;
            PathShape *outline = pathOnRecord(node->parent);
            if (!outline || outline == p || !hasPriority(outline, priority))
                continue;
            mergeInto(outline, p);
            m_r.shapes.removeAt(i);
            merged = true;
            break;
        }
    }
}

void FillGrouping::mergeHolesForFlood()
{
    const int32_t priority = m_r.layer->priority;
    const bool storedDepth = m_plan.hasOption(CutPlanOption::OrderByLayer);
    struct Hole
    {
        Shape *path;
        const PathTreeNode *outline;
        qsizetype slot;
    };
    QList<Hole> holes;
    for (qsizetype i = 0; i < m_r.shapes.size(); ++i) {
        Shape *p = m_r.shapes.at(i);
        if (!p || p->type() != ShapeType::Path || !hasPriority(p, priority))
            continue;
        const PathTreeNode *node = nodeOf(p);
        if (!node)
            continue;
        int depth = node->depth;
        if (!storedDepth) {
            depth = 0;
            for (const PathTreeNode *a = node->parent; a; a = a->parent)
                depth += hasPriority(a->shape, priority) ? 1 : 0;
        }
        if (depth % 2 == 0)
            continue;
        const PathTreeNode *a = node->parent;
        while (a && a->path && !hasPriority(a->shape, priority))
            a = a->parent;
        holes.append({p, a, i});
    }
    for (const Hole &h : std::as_const(holes)) {
        if (!m_progress.next())
            break;
        // An outline with no path on this pass has nothing to take the hole:
        // it stays a path of its own rather than being lost.
        PathShape *outline = pathOnRecord(h.outline);
        if (!outline || outline == h.path)
            continue;
        mergeInto(outline, h.path);
        m_r.shapes[h.slot] = nullptr;
    }
    m_r.shapes.removeAll(nullptr);
}

void FillGrouping::group(int scanOpt, bool floodGroup)
{
    CutSetting *layer = m_r.layer;
    QList<Shape *> &list = m_r.shapes;
    // One walk: the first shape of each top-level group (of the whole layer
    // when merging all) collects the later ones, in list order; those
    // leave the list, which is closed up once at the end.
    QHash<Shape *, Shape *> collectorOf;
    QSet<Shape *> collected;
    qsizetype kept = 0;
    qsizetype i = 0;
    for (; i < list.size(); ++i) {
        if (!m_progress.next())
            break;
        Shape *q = list.at(i);
        const bool eligible = isFillEligible(q) && q->layer == layer && !collected.contains(q)
                              && (scanOpt != kScanOptByGroup || q->ownerGroup);
        if (!eligible) {
            list[kept++] = q;
            continue;
        }
        Shape *root = scanOpt == kScanOptByGroup ? topLevelGroup(q) : nullptr;
        if (Shape *collector = collectorOf.value(root)) {
            if (floodGroup) {
                static_cast<GroupShape *>(collector)->addChild(q, false);
                m_t.removeShape(m_r.sourceOfCopy.value(q));
            } else {
                mergeInto(static_cast<PathShape *>(collector), q);
            }
            continue;
        }
        Shape *collector = q;
        if (floodGroup) {
            auto *g = new GroupShape;
            g->layer = q->layer;
            g->creationIndex = q->creationIndex;
            m_floodGroups.insert(g);
            g->addChild(q, false);
            m_t.removeShape(m_r.sourceOfCopy.value(q));
            collector = g;
        }
        collected.insert(collector);
        collectorOf.insert(root, collector);
        list[kept++] = collector;
    }
    // A cancelled walk keeps what it did not reach.
    for (; i < list.size(); ++i)
        list[kept++] = list.at(i);
    list.resize(kept);
}

bool isGroupedFill(const CutSetting *layer)
{
    if (!layer || layer->subLayerCount() == 0)
        return false;
    const CutSubLayer &s = layer->subLayer(0);
    return (s.type == CutType_Fill || s.type == CutType_OffsetFill || s.type == CutType_FillAndLine) && s.suboutput;
}

} // namespace

bool CutBuilder::groupFills(CutPlan &plan, PathTree &tree, QSet<Shape *> &floodGroups, Progress *progress,
                            int progressMin, int progressMax)
{
    qint64 total = 0;
    for (CutSetting *layer : std::as_const(plan.layers))
        if (const LayerPass *record = isGroupedFill(layer) ? plan.passRecordByLayer.value(layer) : nullptr)
            total += record->shapes.size();
    FillProgress ticks(progress, progressMin, progressMax, total);
    // Merged paths are deleted only at the end: the tree copies of the
    // layers still to come name them.
    QList<Shape *> doomed;
    QSet<Shape *> doomedSet;
    for (qsizetype li = plan.layers.size() - 1; li >= 0 && !ticks.cancelled(); --li) {
        CutSetting *layer = plan.layers.at(li);
        if (!isGroupedFill(layer))
            continue;
        const CutSubLayer &s = layer->subLayer(0);
        LayerPass *record = plan.passRecordByLayer.value(layer);
        if (!record)
            continue;
        const BuildSiteScope site(plan, nullptr, layer);
        FillGrouping grouping(plan, *record, tree, floodGroups, doomed, doomedSet, ticks);
        if (!s.floodFill && s.scanOpt != kScanOptMergeAll)
            grouping.mergeHoles();
        if (s.floodFill && !ticks.cancelled())
            grouping.mergeHolesForFlood();
        if ((s.scanOpt == kScanOptByGroup || s.scanOpt == kScanOptMergeAll) && !ticks.cancelled())
            grouping.group(s.scanOpt, s.floodFill && s.type == CutType_Fill);
    }
    if (!doomed.isEmpty()) {
        plan.items.removeIf([&doomedSet](Shape *s) { return doomedSet.contains(s); });
        for (Shape *s : std::as_const(doomed)) {
            plan.itemSource.remove(s);
            delete s;
        }
    }
    return !ticks.cancelled();
}
