/*
 * Hands path lists to the shared pools, finds the shapes that use a layer entry, and keeps the
 * table of linked pairs. Pooling acts only while listSharing is on, so the switch must be set
 * before a path is handed over. A pair is two mirrored entries of bare pointers, and both removal
 * methods take out both, so neither side can still be looked up.
 */
#include "model/projectdocument.h"

#include "model/groupshape.h"
#include "model/pathshape.h"

void ProjectDocument::sharePathLists(PathShape *path)
{
    if (!listSharing || !path)
        return;
    sharePrimList(primPool, path->prims, -1);
    shareVertList(vertPool, path->verts, -1);
}

void ProjectDocument::setListSharing(bool on)
{
    listSharing = on;
    if (!on) {
        primPool.clear();
        vertPool.clear();
    }
}

QList<Shape *> ProjectDocument::shapesOnLayer(const LayerPaletteEntry *entry) const
{
    QList<Shape *> out;
    if (!entry)
        return out;
    // Entries match by address, so two layers with equal settings stay apart.
    auto uses = [entry](Shape *s) { return s->toPath() && s->cutIndexPtr() == entry; };
    for (MinNode *n = shapes.head; n; n = n->next) {
        auto *s = static_cast<Shape *>(n);
        if (uses(s)) {
            out.append(s);
        } else if (s->type() == ShapeType::Group) {
            for (Shape *leaf : static_cast<GroupShape *>(s)->leafShapes())
                if (uses(leaf))
                    out.append(leaf);
        }
    }
    return out;
}

void ProjectDocument::linkShapes(Shape *a, Shape *b)
{
    linkPairs.insert(a, b);
    linkPairs.insert(b, a);
}

void ProjectDocument::removeShapeLink(Shape *shape)
{
    Shape *partner = linkPairs.value(shape);
    if (!partner)
        return;
    linkPairs.remove(partner);
    linkPairs.remove(shape);
}

void ProjectDocument::removeShapeLinksRecursive(Shape *shape)
{
    if (!shape)
        return;
    // Only a shape marked as used is looked up; the members of a group are still visited when the
    // group itself is unmarked.
    if (shape->flags.hasState(ShapeFlags::UsedByOther)) {
        if (Shape *partner = linkPairs.value(shape)) {
            linkPairs.remove(shape);
            linkPairs.remove(partner);
        }
    }
    if (shape->type() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            removeShapeLinksRecursive(c);
    }
}
