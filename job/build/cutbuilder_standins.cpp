// Stages of the cut builder whose real forms come with later work: the
// raster stage. It keeps its final signature and does only what the frame
// needs.

#include "job/build/cutbuilder.h"

#include "app/core/progress.h"
#include "job/jobdevice.h"
#include "job/plan/cutplan.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include <QDebug>

namespace {

// Path marks of fill items and of offset-fill output.
constexpr uint8_t kFillItemMark = PathShape::RasterOutlineFlag;
constexpr uint8_t kOffsetFillMark = PathShape::OffsetFillFlag;

bool isRasterItem(Shape *s, const QSet<Shape *> &floodGroups)
{
    if (s->type() == ShapeType::Bitmap || floodGroups.contains(s))
        return true;
    if (s->type() == ShapeType::Path)
        return (static_cast<PathShape *>(s)->pathFlags & (kFillItemMark | kOffsetFillMark)) != 0;
    return false;
}

} // namespace

// STAND-IN for the raster stage, owned by the rasterising work:
// void CutBuilder::rasterizeLayers(CutPlan &plan, JobDevice *protocol,
// QSet<Shape *> &floodGroups, PathTree &tree, Progress *progress,
// int progressBase). Until then no fill layer may reach the machine as its
// outlines, so its items are taken out whole.
void CutBuilder::rasterizeLayers(CutPlan &plan, JobDevice *, QSet<Shape *> &floodGroups,
                                 PathTree &tree, Progress *, int)
{
    QSet<Shape *> gone;
    for (LayerPass *record : std::as_const(plan.passRecords)) {
        for (Shape *&slot : record->shapes) {
            Shape *s = slot;
            if (!s || !isRasterItem(s, floodGroups))
                continue;
            if (s->type() == ShapeType::Group) {
                const auto *g = static_cast<GroupShape *>(s);
                for (Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c)) {
                    plan.orderGraph.removeNode(c);
                    tree.removeShape(c);
                }
            }
            plan.orderGraph.removeNode(s);
            tree.removeShape(s);
            plan.itemSource.remove(s);
            record->copyOfSource.remove(record->sourceOfCopy.value(s));
            record->sourceOfCopy.remove(s);
            floodGroups.remove(s);
            gone.insert(s);
            slot = nullptr;
        }
    }
    if (gone.isEmpty())
        return;
    plan.items.removeIf([&gone](Shape *s) { return gone.contains(s); });
    qDeleteAll(gone);
    qDebug() << "CutBuilder: raster output is not built yet;" << gone.size()
             << "fill and image items left out";
}
