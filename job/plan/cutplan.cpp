// The cut plan's ownership: what it frees, in which order, and what it
// unlinks first so that nothing left behind points at a freed shape.

#include "job/plan/cutplan.h"

#include "job/finish/bandclip.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shape.h"

namespace {

// Nested members go into the set as well, at any depth, so a link to a shape deep inside a
// temporary group is recognised too. Null is never inserted, which lets unlinkFrom test empty
// links without a check of its own.
void collectTree(Shape *shape, QSet<const Shape *> &out)
{
    if (!shape)
        return;
    out.insert(shape);
    if (shape->type() == ShapeType::Group) {
        const auto *g = static_cast<GroupShape *>(shape);
        for (Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c))
            collectTree(c, out);
    }
}

// An item keeps living after the temporaries go: it must not keep a link
// into them (a mask clone, an array copy as owner group).
void unlinkFrom(Shape *shape, const QSet<const Shape *> &gone)
{
    if (!shape)
        return;
    if (gone.contains(shape->ownerGroup))
        shape->ownerGroup = nullptr;
    if (shape->type() == ShapeType::Bitmap) {
        auto *b = static_cast<BitmapShape *>(shape);
        if (gone.contains(b->maskShape))
            b->maskShape = nullptr;
    }
    if (shape->type() == ShapeType::Group) {
        const auto *g = static_cast<GroupShape *>(shape);
        for (Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c))
            unlinkFrom(c, gone);
    }
}

// Emptying the list afterwards means a repeated call finds nothing to delete a second time.
void deleteList(QList<Shape *> &list)
{
    for (Shape *s : std::as_const(list))
        delete s;
    list.clear();
}

} // namespace

CutPlan::~CutPlan()
{
    clear();
}

void CutPlan::deleteItems()
{
    // Without temporaries nothing is about to go, so no link needs cutting.
    if (temporaries.isEmpty())
        return;
    QSet<const Shape *> gone;
    for (Shape *t : std::as_const(temporaries))
        collectTree(t, gone);
    for (QList<Shape *> *list : {&items, &sectionOutput, &orderedItems})
        for (Shape *s : std::as_const(*list))
            unlinkFrom(s, gone);
    for (const RepeatVariants *r : std::as_const(repeatVariants))
        for (Shape *v : r->variants)
            unlinkFrom(v, gone);
    for (const LayerPass *pass : std::as_const(passRecords))
        for (Shape *s : pass->shapes)
            unlinkFrom(s, gone);
    // erase returns the next entry, so the iterator is advanced by hand only when the entry is
    // kept.
    for (auto it = itemSource.begin(); it != itemSource.end();) {
        if (gone.contains(it.value()))
            it = itemSource.erase(it);
        else
            ++it;
    }
    // A mask clone points back at the bitmap clone that uses it.
    for (Shape *t : std::as_const(temporaries))
        t->usedBy = nullptr;
    // Comes last because the steps above still read and write the temporaries.
    deleteList(temporaries);
}

QList<Shape *> CutPlan::takeItems()
{
    const QList<Shape *> taken = items;
    const QSet<Shape *> set(taken.begin(), taken.end());
    auto drop = [&set](QList<Shape *> &list) { list.removeIf([&set](Shape *s) { return set.contains(s); }); };
    // Must precede deleteItems, which frees whatever is in temporaries. With items {A, B} and
    // temporaries {B, M}, B is dropped here, so only M is freed.
    drop(temporaries);
    deleteItems();
    // The output lists are pruned only now because deleteItems walks them to cut links into the
    // temporaries.
    drop(items);
    drop(sectionOutput);
    drop(orderedItems);
    for (RepeatVariants *r : std::as_const(repeatVariants))
        drop(r->variants);
    for (LayerPass *pass : std::as_const(passRecords))
        drop(pass->shapes);
    for (Shape *s : taken)
        itemSource.remove(s);
    return taken;
}

void CutPlan::clear()
{
    deleteItems();
    // Each of these lists deletes what it holds, so a shape may be in only one of them by this
    // point.
    deleteList(items);
    deleteList(sectionOutput);
    deleteList(orderedItems);
    for (RepeatVariants *r : std::as_const(repeatVariants)) {
        qDeleteAll(r->variants);
        delete r;
    }
    repeatVariants.clear();
    qDeleteAll(layers);
    layers.clear();
    usedLayers.clear();
    messages.clear();
    itemSource.clear();
    layerHasTabs.clear();
    layerIndex.clear();
    // Only the records are deleted: the shapes and layers they refer to are borrowed.
    qDeleteAll(passRecords);
    passRecords.clear();
    passRecordByLayer.clear();
}

void CutPlan::setOption(uint32_t bits, bool on)
{
    // Several bits can be changed at once and the others are kept: from 5, switching 8 on gives
    // 13, and switching 4 off gives 1.
    options = on ? (options | bits) : (options & ~bits);
}

void CutPlan::addRepeatVariant(Shape *item, CutSetting *layer, Shape *variant)
{
    // A reference to the map's slot, which is null for a new item, so the assignment below also
    // stores the record. Later calls for the same item ignore layer.
    RepeatVariants *&r = repeatVariants[item];
    if (!r) {
        r = new RepeatVariants;
        r->item = item;
        r->layer = layer;
    }
    r->variants.append(variant);
}

Rect2 CutPlan::bounds() const
{
    Rect2 box;
    bool any = false;
    for (Shape *s : items) {
        if (!s)
            continue;
        const Rect2 b = s->bounds();
        if (any) {
            box.unite(b);
        } else {
            // The first box is copied, not united with the default one, which would draw the zero
            // box into the result.
            box = b;
            any = true;
        }
    }
    return box;
}

void CutPlan::clipItemsToBand(float min, float max, bool alongX, QList<Shape *> &out) const
{
    clipShapesToBand(items, min, max, alongX, out);
}
