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
