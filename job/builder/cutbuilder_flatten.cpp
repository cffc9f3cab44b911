// Flattening document shapes into plan items on layer copies, and the split
// of every item into one item per usable pass.

#include "job/builder/cutbuilder.h"

#include "app/core/appstate.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include <QDebug>

namespace {

// "OutputTolerance": flattening of curves for the machine, mm.
float jobOutputTolerance()
{
    if (const AppPrefs *prefs = appState().prefs)
        return prefs->outputTolerance;
    return outputTolerance();
}

// A copy's own palette record: the document layer's values, counted once.
void givePrivateEntry(CutSetting *copy, const LayerPaletteEntry *from)
{
    if (!from) {
        copy->setPaletteEntry(nullptr);
        return;
    }
    auto *entry = new LayerPaletteEntry(*from);
    entry->owned = true;
    entry->useCount = 1;
    copy->setPaletteEntry(entry);
}

// The plan's copy of layer for pass number, made from base (the copy that
// holds every sub-layer) when the plan has none yet.
CutSetting *passCopy(CutPlan &plan, CutSetting *base, int number)
{
    if (CutSetting *found = plan.layerIndex.value(base->priority).value(number))
        return found;
    CutSetting *copy = base->clone(number);
    givePrivateEntry(copy, base->paletteEntry);
    copy->sourceLayer = base->sourceLayer;
    plan.layers.append(copy);
    plan.layerIndex[copy->priority].insert(number, copy);
    return copy;
}

bool isOutputItemType(const Shape *s)
{
    return s->type() == ShapeType::Path || s->type() == ShapeType::Bitmap;
}

void addShapeWithOwner(CutPlan &plan, Shape *shape, const Matrix2 &outputTransform, Shape *owner);

void addBitmap(CutPlan &plan, BitmapShape *bitmap, const Matrix2 &outputTransform)
{
    // Assigned, not set through setTransform: the clone is no document shape
    // and must not mark the document's layer changed.
    BitmapShape *clone = bitmap->clone();
    clone->ownerGroup = bitmap->parent;
    clone->transform = bitmap->globalTransform() * outputTransform;
    clone->flags.setCache(ShapeFlags::StaleMask);
    if (bitmap->maskShape && !outputTransform.isIdentity()) {
        Shape *mask = bitmap->maskShape->clone();
        mask->parent = nullptr;
        mask->transform = bitmap->maskShape->globalTransform() * outputTransform;
        mask->flags.setCache(ShapeFlags::StaleMask);
        plan.temporaries.append(mask);
        clone->maskShape = mask;
        mask->usedBy = clone;
    }
    CutBuilder::addItem(plan, clone, bitmap);
}

void addOutlinePath(CutPlan &plan, Shape *shape, const Matrix2 &outputTransform, Shape *owner)
{
    PathShape *path = Shape::makeWorldPath(shape, jobOutputTolerance(), outputTransform);
    if (path->prims.size() < 2 || !path->isMultiPart()) {
        path->closeGaps(CutBuilder::kGapTolerance, false);
        path->ownerGroup = owner;
        CutBuilder::addItem(plan, path, shape);
        return;
    }
    // Tabs belong to the whole outline; its parts get none.
    path->clearTabs();
    path->setTabsEnabled(false);
    QList<Shape *> parts;
    path->breakApart(parts);
    Shape *partOwner = owner;
    if (shape->type() == ShapeType::Text && shape->layer && shape->layer->subLayerCount() > 0) {
        const CutSubLayer &first = shape->layer->subLayer(0);
        if (first.type != CutType_Line && first.scanOpt == 1)
            partOwner = shape;
    }
    for (Shape *part : std::as_const(parts)) {
        auto *p = static_cast<PathShape *>(part);
        p->setDerived(true);
        p->closeGaps(CutBuilder::kGapTolerance, false);
        p->ownerGroup = partOwner;
        CutBuilder::addItem(plan, p, shape);
    }
    delete path;
}

// The owner-group link goes onto the items only; document shapes keep no
// pointer to a group that may be deleted after the job.
void addShapeWithOwner(CutPlan &plan, Shape *shape, const Matrix2 &outputTransform, Shape *owner)
{
    switch (shape->type()) {
    case ShapeType::Group: {
        const auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            addShapeWithOwner(plan, c, outputTransform, shape);
        return;
    }
    case ShapeType::VirtualArray: {
        const QList<Shape *> copies = static_cast<ArrayShape *>(shape)->generatedShapes();
        for (Shape *copy : copies) {
            // As for a freshly generated shape: caches rebuilt twice.
            for (int k = 0; k < 2; ++k) {
                copy->flags.setCache(ShapeFlags::StaleMask);
                copy->bounds();
            }
            addShapeWithOwner(plan, copy, outputTransform, owner);
            plan.temporaries.append(copy);
        }
        return;
    }
    case ShapeType::Bitmap:
        addBitmap(plan, static_cast<BitmapShape *>(shape), outputTransform);
        return;
    default:
        addOutlinePath(plan, shape, outputTransform, owner);
        return;
    }
}

} // namespace

void CutBuilder::addShape(CutPlan &plan, Shape *shape, const Matrix2 &outputTransform)
{
    if (shape)
        addShapeWithOwner(plan, shape, outputTransform, nullptr);
}

void CutBuilder::addItem(CutPlan &plan, Shape *item, Shape *source)
{
    if (!item)
        return;
    if (!isOutputItemType(item)) {
        qDebug() << "Can't add this shape type to flattened paths:" << shapeTypeName(item);
        delete item;
        return;
    }
    CutSetting *layer = item->layer;
    if (layer && (!layer->doOutput || layer->isTool() || item->totalPrimCount() == 0)) {
        delete item;
        return;
    }
    plan.itemSource.insert(item, source);
    item->creationIndex = int32_t(plan.items.size());
    plan.items.append(item);
    // A shape may have no layer: its item stays unbound, with no copy, for
    // the pre-check to remove.
    if (!layer)
        return;

    CutSetting *settings = layer->resolved();
    plan.usedLayers.insert(settings);
    if (CutSetting *found = plan.layerIndex.value(layer->priority).value(layer->sourceSubLayer)) {
        item->layer = found;
        return;
    }
    auto *copy = new CutSetting;
    copy->copyFrom(*settings, -1);
    copy->name = layer->name;
    copy->priority = layer->priority;
    copy->sourceSubLayer = layer->sourceSubLayer;
    givePrivateEntry(copy, layer->paletteEntry);
    copy->sourceLayer = settings;
    plan.layerIndex[copy->priority].insert(copy->sourceSubLayer, copy);
    plan.layers.append(copy);
    item->layer = copy;
}

void CutBuilder::splitPasses(CutPlan &plan, PathTree &tree)
{
    for (qsizetype idx = 0; idx < plan.items.size(); ++idx) {
        Shape *item = plan.items.at(idx);
        if (!item || !isOutputItemType(item) || !item->layer)
            continue;
        const bool closed = item->type() == ShapeType::Path
                                ? static_cast<PathShape *>(item)->isContinuous()
                                : item->isClosed();
        CutSetting *base = item->layer;
        const int n = base->subLayerCount();
        bool placedItem = false;
        for (int i = 0; i < n; ++i) {
            const CutSubLayer &sub = base->subLayer(i);
            const bool fillKind = sub.type == CutType_Fill || sub.type == CutType_OffsetFill;
            if (!sub.suboutput || sub.isCleanup || (!closed && fillKind))
                continue;
            // The first usable pass keeps the item; when that is not the
            // copy's own first sub-layer, the item moves to the copy of its
            // pass, so that its copy describes the pass it is cut in.
            Shape *placed = item;
            CutSetting *copy = (i == 0) ? base : passCopy(plan, base, i);
            if (placedItem) {
                placed = item->clone();
                placed->creationIndex = item->creationIndex;
            }
            placed->layer = copy;
            placedItem = true;

            if (placed->type() == ShapeType::Path) {
                auto *p = static_cast<PathShape *>(placed);
                const int firstType = copy->subLayerCount() > 0 ? copy->subLayer(0).type : CutType_Line;
                const bool fill = firstType == CutType_Fill || firstType == CutType_OffsetFill;
                p->pathFlags = fill ? uint8_t(p->pathFlags | PathShape::RasterOutlineFlag)
                                    : uint8_t(p->pathFlags & ~PathShape::RasterOutlineFlag);
            }
            LayerPass *&record = plan.passRecordByLayer[copy];
            if (!record) {
                record = new LayerPass;
                record->layer = copy;
                record->isLastPass = i == n - 1;
                plan.passRecords.append(record);
            }
            record->shapes.append(placed);
            record->copyOfSource.insert(item, placed);
            record->sourceOfCopy.insert(placed, item);
        }
        if (!placedItem) {
            tree.removeShape(item);
            plan.itemSource.remove(item);
            delete item;
            plan.items[idx] = nullptr;
        }
    }
}
