#include "model/projectdocument.h"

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
