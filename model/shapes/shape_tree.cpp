// The parts of the shape base that walk the group tree and the array links.
#include "model/shapes/shape.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QDebug>

namespace {

// Follows the links between shapes: up the parents for the global transform, down the groups for
// counts, layer use and property comparison, and across to arrays and dependent shapes to mark
// them stale. The downward walks recurse through this one iterator. Its callback must not unlink
// or delete the child it is given, since next is read from that child afterwards.
template <typename F>
void forEachChild(const GroupShape *g, F &&f)
{
    for (MinNode *n = g->children.head; n; n = n->next)
        f(static_cast<Shape *>(n));
}

} // namespace

Matrix2 Shape::globalTransform() const
{
    Matrix2 m = transform;
    // Built from the inside out, with each parent's matrix on the right. Matrix products do not
    // commute, so this order has to stay.
    for (const Shape *p = parent; p; p = p->parent)
        m = m * p->transform;
    return m;
}

void Shape::notifyDependents()
{
    if (owningArray) {
        Shape *array = owningArray;
        array->flags.setCache(ShapeFlags::StaleMask);
        array->markChanged();
        array->parentTransformChanged();
        array->notifyDependents();
    }
    // The path-stale test ends the walk between two shapes that depend on
    // each other.
    if (flags.hasState(ShapeFlags::UsedByOther) && usedBy
        && !usedBy->flags.hasCache(ShapeFlags::PathStale)) {
        // The mark must be set before the recursion: if A and B use each other, A marks B, B marks
        // A, and A then finds B path-stale and stops.
        Shape *dep = usedBy;
        dep->flags.setCache(ShapeFlags::PathStaleMask);
        dep->markChanged();
        dep->notifyDependents();
        dep->flags.setCache(ShapeFlags::StaleMask);
        dep->markChanged();
        dep->parentTransformChanged();
        dep->notifyDependents();
    }
}

int Shape::totalPrimCount()
{
    if (type() == ShapeType::Group) {
        int n = 0;
        forEachChild(static_cast<GroupShape *>(this), [&n](Shape *c) { n += c->totalPrimCount(); });
        return n;
    }
    PathShape *path = toPath();
    return path ? int(path->prims.size()) : 0;
}

void Shape::addLayerRefCount(int delta)
{
    if (type() == ShapeType::Group) {
        forEachChild(static_cast<GroupShape *>(this),
                     [delta](Shape *c) { c->addLayerRefCount(delta); });
        return;
    }
    if (!layer)
        return;
    layer->useCount += delta;
    if (layer->useCount < 0)
        qDebug() << "Cut RefCount < 0";
    // Holds only on a drop to exactly zero: from a count of 2, a delta of -2 empties the layer and
    // -1 does not.
    if (delta < 0 && layer->useCount == 0) {
        ++layer->emptiedCount;
        layer->ordinal = -1;
        // Unused: the layer list gives it a place again when it is next used.
        layer->priority = -1;
    }
    if (LayerPaletteEntry *entry = layer->paletteEntry) {
        entry->useCount += delta;
        if (entry->useCount < 0)
            qDebug() << "Layer RefCount < 0";
    }
}

namespace {

bool holdsProperty(Shape *s, int index, const PropertyValue &value)
{
    switch (index) {
    case 0:
        // The cut order is an integer and is compared as one, groups included.
        return s->cutOrder == value.intValue;
    case 1:
        // The value is a percentage, so 50 matches a powerScale of 0.5.
        return s->powerScale == value.floatValue / 100.0f;
    case 2:
        return s->isLocked() == (value.intValue != 0);
    default:
        break;
    }
    // Past the first three indices a group answers false, so a list with a group in it never
    // shares such a property, whatever the members hold.
    if (s->type() == ShapeType::Group || index >= s->propertyCount())
        return false;
    PropertyInfo info;
    if (!s->propertyNames(index, info) || info.type != value.kind)
        return false;
    if (info.type == PropertyBool || info.type == PropertyInt) {
        int v = 0;
        return s->getIntProperty(index, v) && v == value.intValue;
    }
    float v = 0.0f;
    return s->getFloatProperty(index, v) && v == value.floatValue;
}

bool treeHoldsProperty(Shape *s, int index, const PropertyValue &value)
{
    if (!holdsProperty(s, index, value))
        return false;
    if (s->type() != ShapeType::Group)
        return true;
    bool all = true;
    forEachChild(static_cast<GroupShape *>(s), [&](Shape *c) {
        // The iterator cannot break off, so once all is false the remaining children are passed
        // over untested.
        if (all && !treeHoldsProperty(c, index, value))
            all = false;
    });
    return all;
}

} // namespace

bool Shape::allShareProperty(int index, const PropertyValue &value, const QList<Shape *> &shapes)
{
    // An empty list answers true, a null entry false.
    for (Shape *s : shapes) {
        if (!s || !treeHoldsProperty(s, index, value))
            return false;
    }
    return true;
}
