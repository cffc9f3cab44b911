// Cloning a shape list with the partners its texts and images use, then
// pointing the clones at each other and entering the pairs in the link table.

#include "model/shapes/shapecloneset.h"

#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shapehost.h"
#include "model/shapes/shapelinks.h"

namespace {

bool isGroup(const Shape *s)
{
    return s->type() == ShapeType::Group;
}

template <typename F>
void forEachMemberPostOrder(Shape *s, F &&f)
{
    if (isGroup(s)) {
        auto *g = static_cast<GroupShape *>(s);
        for (Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c))
            forEachMemberPostOrder(c, f);
    }
    f(s);
}

bool listHolds(const QList<Shape *> &list, const Shape *shape)
{
    for (Shape *s : list) {
        if (s == shape)
            return true;
        if (isGroup(s) && static_cast<GroupShape *>(s)->containsDescendant(shape))
            return true;
    }
    return false;
}

bool usesPartner(const Shape *s)
{
    return !isGroup(s) && s->flags.hasState(ShapeFlags::UsesOther);
}

} // namespace

ShapeCloneSet::ShapeCloneSet() = default;

ShapeCloneSet::~ShapeCloneSet() = default;

void ShapeCloneSet::cloneShapes(QList<Shape *> sources, int32_t variableTextStep)
{
    // A text copied without its path (or an image without its mask) takes
    // the partner along, so the copy has something of its own to point at.
    const qsizetype entries = sources.size();
    for (qsizetype i = 0; i < entries; ++i) {
        forEachMemberPostOrder(sources[i], [&sources](Shape *s) {
            if (!usesPartner(s))
                return;
            Shape *partner = linkedShape(s);
            if (partner && !listHolds(sources, partner))
                sources.append(partner);
        });
    }

    clones.clear();
    sourceIndex.clear();
    allClones.clear();
    // Pairs of an earlier call belong to clones already handed on.
    linkedClones.clear();
    linkTargets.clear();

    int32_t next = 0;
    for (Shape *s : std::as_const(sources))
        forEachMemberPostOrder(s, [this, &next](Shape *m) { sourceIndex.insert(m, next++); });

    for (Shape *s : std::as_const(sources)) {
        Shape *copy = s->clone(cloneObserver);
        clones.append(copy);
        forEachMemberPostOrder(copy, [this](Shape *m) { allClones.append(m); });
        if (variableTextStep != 0)
            advanceVariableTextOffset(copy, variableTextStep);
        if (copy->type() == ShapeType::Path) {
            static_cast<PathShape *>(s)->attachToDocumentPools();
            static_cast<PathShape *>(copy)->attachToDocumentPools();
        }
    }

    for (Shape *s : std::as_const(sources)) {
        forEachMemberPostOrder(s, [this](Shape *m) {
            if (!usesPartner(m))
                return;
            Shape *partner = linkedShape(m);
            // A partner that came in through the closure is not searched, so
            // its own partner may be missing from the set.
            if (!partner || !sourceIndex.contains(partner))
                return;
            linkedClones.append(allClones[sourceIndex.value(m)]);
            linkTargets.append(allClones[sourceIndex.value(partner)]);
        });
    }
}

void ShapeCloneSet::relinkClones()
{
    for (qsizetype i = 0; i < linkedClones.size(); ++i) {
        Shape *c = linkedClones[i];
        Shape *t = linkTargets[i];
        if (c->type() != ShapeType::Text && c->type() != ShapeType::Bitmap)
            continue;
        c->flags.setState(ShapeFlags::UsesOther);
        setLinkedShape(c, t);
        t->flags.setState(ShapeFlags::UsedByOther);
        t->usedBy = c;
        t->invalidate();
        c->flags.setCache(ShapeFlags::PathStaleMask);
        c->markChanged();
        c->notifyDependents();
    }
}

void ShapeCloneSet::cloneShape(Shape *shape, int32_t variableTextStep)
{
    cloneShapes(QList<Shape *>{shape}, variableTextStep);
}

void ShapeCloneSet::restoreLinkIds()
{
    if (!document)
        return;
    for (qsizetype i = 0; i < linkedClones.size(); ++i) {
        Shape *c = linkedClones[i];
        if (c->type() == ShapeType::Text || c->type() == ShapeType::Bitmap)
            document->linkShapes(c, linkTargets[i]);
    }
}

void ShapeCloneSet::unregisterLinks()
{
    if (!document)
        return;
    for (Shape *c : std::as_const(linkedClones))
        document->removeShapeLink(c);
}

void ShapeCloneSet::deleteClones(bool removeFromDocument)
{
    unregisterLinks();
    linkedClones.clear();
    linkTargets.clear();
    for (Shape *c : std::as_const(clones)) {
        if (removeFromDocument && document)
            document->removeShape(c, true);
        delete c;
    }
    clones.clear();
    allClones.clear();
    sourceIndex.clear();
}
