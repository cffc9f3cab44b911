// The document's work on its drawing (shape list, linked pairs, list pools,
// mirroring, thumbnail); reading and writing files is done elsewhere.

#include "model/document/projectdocument.h"

#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "model/document/appprefs.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shapeiterator.h"
#include "model/shapes/shapelinks.h"

#include <QBuffer>
#include <QSet>

// Keeps the list of top-level shapes and answers questions about it: what lies on a layer, inside
// a rectangle or under a point. Members of groups are reached either by ShapeIterator, which can
// descend, or by stepping through siblings and opening each group. Additions and removals go
// through insertShapeAfter and removeShape, which keep the layer use counts, the modified flag and
// the layer's changed flag in step. The pair table holds plain pointers and has to stay symmetric,
// so entries are added and dropped two at a time. The list pools are filled here just while
// listSharing is on.
ProjectDocument::ThumbnailRenderer ProjectDocument::thumbnailRenderer;

namespace {

// The cast is unchecked and relies on the nodes in the list being Shape objects; insertShapeAfter
// does its part by accepting nothing else.
Shape *asShape(MinNode *node)
{
    return static_cast<Shape *>(node);
}

void markLayerChanged(Shape *shape)
{
    // A shape can be without a layer, and then there is nothing to mark.
    if (shape->layer)
        shape->layer->changed = true;
}

Point2 centreOf(const Rect2 &r)
{
    // With x 10 and width 40 the middle is 10 + 20 = 30; y works the same way.
    return Point2(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
}

} // namespace

ProjectDocument::ProjectDocument()
    : appVersion(appVersionText())
{
    // A new drawing starts from the user's optimisation settings and current
    // job origin.
    if (const AppPrefs *prefs = appState().prefs) {
        optimizeSettings = prefs->optimize;
        // Has to follow the copy of the whole struct, which would overwrite an origin set earlier.
        optimizeSettings.cutOrigin = prefs->cutOrigin();
        takeDefaultAnchors(optimizeSettings, *prefs);
    }
}

ProjectDocument::~ProjectDocument()
{
    // An array's sources may come first in the list; the array must not
    // reach them once they are gone.
    for (MinNode *n = shapes.head; n; n = n->next) {
        if (asShape(n)->type() == ShapeType::VirtualArray)
            static_cast<ArrayShape *>(asShape(n))->sources.clear();
    }
    // Unlinking comes before deleting, so head never points at a freed shape.
    while (shapes.head)
        delete asShape(shapes.remove(shapes.head));
    primPool.clear();
    vertPool.clear();
}

// ---- shape list ----

void ProjectDocument::addShape(Shape *shape, bool countLayerUse)
{
    // The tail as predecessor puts the shape at the end of the drawing order. In an empty drawing
    // lastShape is null, which insertShapeAfter takes as "first".
    insertShapeAfter(shape, countLayerUse, lastShape());
}

void ProjectDocument::insertShapeAfter(Shape *shape, bool countLayerUse, Shape *after)
{
    if (!shape)
        return;
    shapes.insertAfter(after, shape);
    // The count must match the one later given back by removeShape. A caller moving a shape within
    // the list passes false to both calls, and the layer's count stays as it was.
    if (countLayerUse)
        shape->addLayerRefCount(1);
    modified = true;
    markLayerChanged(shape);
}

void ProjectDocument::removeShape(Shape *shape, bool releaseLayerUse)
{
    if (!shape)
        return;
    // Touches neither the pair table nor the shape's memory. A caller about to delete the shape
    // clears its pairs with removeShapeLinksRecursive, or linkPairs would keep a dangling pointer.
    shapes.remove(shape);
    if (releaseLayerUse)
        shape->addLayerRefCount(-1);
    modified = true;
    markLayerChanged(shape);
}

bool ProjectDocument::containsShape(const Shape *shape) const
{
    // Looks at the top level alone; a member of a group gives false here and true in holdsShape.
    return shape && shapes.contains(shape);
}

namespace {

// Climbs the parent pointers to the shape that has none. A null shape comes back as null.
const Shape *outermost(const Shape *shape)
{
    while (shape && shape->parent)
        shape = shape->parent;
    return shape;
}

} // namespace

bool ProjectDocument::holdsShape(const Shape *shape) const
{
    return containsShape(outermost(shape));
}

QList<Shape *> ProjectDocument::shapesHeld(const QList<Shape *> &shapes) const
{
    // Collecting the top-level nodes once makes each later test a hash look-up instead of another
    // walk of the list. The parameter hides the member of the same name, hence this->shapes.
    QSet<const MinNode *> top;
    if (!shapes.isEmpty()) {
        for (const MinNode *n = this->shapes.head; n; n = n->next)
            top.insert(n);
    }
    QList<Shape *> held;
    for (Shape *s : shapes) {
        // Null entries and shapes from elsewhere drop out; a shape given twice is returned twice.
        if (const Shape *o = outermost(s); o && top.contains(o))
            held.append(s);
    }
    return held;
}

Shape *ProjectDocument::firstShape() const
{
    return asShape(shapes.head);
}

Shape *ProjectDocument::lastShape() const
{
    return asShape(shapes.tail);
}

int ProjectDocument::shapeCount() const
{
    // Starts from the top-level count and adds what each group holds. A path beside a group with a
    // total child count of 3 gives 2 + 3 = 5.
    int n = shapes.count;
    for (Shape *s = firstShape(); s; s = GroupShape::nextSibling(s)) {
        if (s->type() == ShapeType::Group)
            n += static_cast<GroupShape *>(s)->totalChildCount();
    }
    return n;
}

bool ProjectDocument::isEmpty() const
{
    // A drawing whose last shape was removed is still not empty, because removeShape sets
    // modified.
    return shapeCount() == 0 && !modified && filePath.isEmpty();
}

QList<Shape *> ProjectDocument::allShapes(bool includeGroups) const
{
    QList<Shape *> out;
    ShapeIterator it(firstShape());
    while (Shape *s = it.current()) {
        if (includeGroups || s->type() != ShapeType::Group)
            out.append(s);
        // Passing true descends into groups, so members are listed even when the group itself was
        // left out.
        it.next(true);
    }
    return out;
}

QList<Shape *> ProjectDocument::topLevelShapes() const
{
    QList<Shape *> out;
    for (Shape *s = firstShape(); s; s = GroupShape::nextSibling(s))
        out.append(s);
    return out;
}

QList<Shape *> ProjectDocument::shapesOnLayer(const LayerPaletteEntry *layer) const
{
    QList<Shape *> out;
    if (!layer)
        return out;
    // Shapes that yield no path are left out. The palette entry is compared, so this matches
    // vector and image layers of one colour alike.
    auto onLayer = [layer](Shape *s) { return s->toPath() && s->cutIndexPtr() == layer; };
    for (Shape *s = firstShape(); s; s = GroupShape::nextSibling(s)) {
        if (onLayer(s)) {
            out.append(s);
        } else if (s->type() == ShapeType::Group) {
            // Leaves are tested one by one, so a group with members on several layers contributes
            // just the matching ones.
            for (Shape *leaf : static_cast<GroupShape *>(s)->leafShapes()) {
                if (onLayer(leaf))
                    out.append(leaf);
            }
        }
    }
    return out;
}

void ProjectDocument::markLayerShapesChanged(const LayerPaletteEntry *layer)
{
    for (Shape *s : shapesOnLayer(layer))
        s->markChanged();
}

bool ProjectDocument::shapesInsideRect(const Rect2 &rect, QList<Shape *> &out,
                                       bool includeHidden) const
{
    // Found shapes are appended to whatever out already holds, and the return value speaks of out
    // as a whole. A caller who wants to know about this search alone passes an empty list.
    for (Shape *s = firstShape(); s; s = GroupShape::nextSibling(s)) {
        if (!includeHidden && s->isLayerHidden())
            continue;
        if (rect.contains(s->bounds()))
            out.append(s);
    }
    return !out.isEmpty();
}

bool ProjectDocument::shapesTouchingRect(const Rect2 &rect, QList<Shape *> &out,
                                         bool includeHidden) const
{
    for (Shape *s = firstShape(); s; s = GroupShape::nextSibling(s)) {
        if (!includeHidden && s->isLayerHidden())
            continue;
        const Rect2 box = s->bounds();
        // A box wholly inside settles it cheaply. A box that merely overlaps needs the exact test:
        // a diagonal line's box can cover a corner of the rectangle that the line itself misses.
        if (rect.contains(box)
            || (box.intersects(rect) && s->intersectsRect(rect, includeHidden)))
            out.append(s);
    }
    return !out.isEmpty();
}

bool ProjectDocument::shapesAtPoint(const Point2 &point, float tolerance, QList<Shape *> &out,
                                    bool includeHidden, bool firstOnly) const
{
    // Last to first: what is drawn on top is found first.
    for (Shape *s = lastShape(); s; s = static_cast<Shape *>(s->prev)) {
        if (!includeHidden && s->isLayerHidden())
            continue;
        if (s->isNearOutline(point, tolerance, nullptr, includeHidden)) {
            out.append(s);
            if (firstOnly)
                return true;
        }
    }
    return !out.isEmpty();
}

// ordinal works both ways: it comes in as a lower limit and rises with each hit, so the highest
// ordinal wins. From 0, shapes with ordinals 2, 5 and 3 give the second one and leave 5. Of two
// equal ordinals the first in the list stays, since a hit must be strictly greater.
Shape *ProjectDocument::fillShapeAt(const Point2 &p, int32_t &ordinal, bool includeHidden) const
{
    auto visibleAt = [&](Shape *s) {
        if (!includeHidden && s->isLayerHidden())
            return false;
        return s->bounds().contains(p, 0.0f);
    };
    auto fillsAt = [&](Shape *s) {
        if (!visibleAt(s) || !s->layer || !s->layer->hasFillOrOffset())
            return false;
        // These cheap tests come before the path is asked for and searched for the point.
        if (s->layerOrdinal() <= ordinal || !s->isClosed())
            return false;
        PathShape *path = s->toPath();
        return path && path->containsPoint(p, nullptr);
    };

    Shape *result = nullptr;
    for (Shape *s = firstShape(); s; s = GroupShape::nextSibling(s)) {
        // For a group this tests its overall bounds and its own layer's visibility, so a miss
        // spares the walk through its members.
        if (s->type() == ShapeType::VirtualArray || !visibleAt(s))
            continue;
        if (s->type() == ShapeType::Group) {
            bool hit = false;
            ShapeIterator it(static_cast<GroupShape *>(s)->firstChild());
            while (Shape *m = it.current()) {
                if (m->type() != ShapeType::Group && fillsAt(m)) {
                    // A hit inside a group reports the whole top-level group, but the ordinal is
                    // the member's, so the shapes that follow have to beat that member.
                    ordinal = m->layerOrdinal();
                    hit = true;
                }
                it.next(true);
            }
            if (hit)
                result = s;
        } else if (fillsAt(s)) {
            result = s;
            ordinal = s->layerOrdinal();
        }
    }
    return result;
}

namespace {
// NoLayer is kept apart from Off so that a member without a layer neither blocks its group nor
// makes it match.
enum class LayerMatch { NoLayer, On, Off };

// Whether a shape goes with the layer as a whole. A group goes when its
// layered members, at any depth, are all on the layer: a nested group on
// another layer must not go with it. A group holding no layered member
// counts by its own layer.
template <class OnLayer>
LayerMatch layerMatch(const Shape *s, const OnLayer &onLayer)
{
    if (s->type() != ShapeType::Group)
        return !s->layer ? LayerMatch::NoLayer : onLayer(s) ? LayerMatch::On : LayerMatch::Off;
    LayerMatch result = LayerMatch::NoLayer;
    const auto *g = static_cast<const GroupShape *>(s);
    for (Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c)) {
        // One Off settles the group at once, however many members match. Members On and NoLayer
        // give On; On and Off give Off.
        const LayerMatch m = layerMatch(c, onLayer);
        if (m == LayerMatch::Off)
            return m;
        if (m == LayerMatch::On)
            result = m;
    }
    // Reached with NoLayer when no member had a say, as in an empty group.
    if (result == LayerMatch::NoLayer && s->layer)
        return onLayer(s) ? LayerMatch::On : LayerMatch::Off;
    return result;
}

// The walk both layer queries share.
template <class OnLayer>
void collectTopShapes(Shape *first, const OnLayer &onLayer, QList<Shape *> &out, QList<Shape *> *extra)
{
    ShapeIterator it(first);
    while (Shape *s = it.current()) {
        if (layerMatch(s, onLayer) == LayerMatch::On) {
            out.append(s);
            if (extra && s->parent)
                extra->append(s);
            // The group was taken whole, so its members are stepped over; descending would list
            // them a second time. In the other branch the walk goes in, as single members may
            // still match.
            it.next(false);
        } else {
            it.next(true);
        }
    }
}
} // namespace

QList<Shape *> &ProjectDocument::topShapesOnLayerIndex(const LayerPaletteEntry *layer, QList<Shape *> &out,
                                                       QList<Shape *> *extra) const
{
    // Only out is cleared; extra keeps what the caller had in it.
    out.clear();
    if (!layer)
        return out;
    collectTopShapes(firstShape(), [layer](const Shape *s) { return s->cutIndexPtr() == layer; }, out, extra);
    return out;
}

QList<Shape *> &ProjectDocument::topShapesOnLayer(const CutSetting *layer, QList<Shape *> &out,
                                                  QList<Shape *> *extra) const
{
    out.clear();
    if (!layer)
        return out;
    collectTopShapes(firstShape(), [layer](const Shape *s) { return s->layer == layer; }, out, extra);
    return out;
}

// ---- linked pairs ----

void ProjectDocument::linkShapes(Shape *a, Shape *b)
{
    // A shape has one partner: a partner it drops must not keep pointing
    // back, or the table stops being symmetric.
    for (Shape *s : {a, b}) {
        // With pairs A-B and C-D, linking B to C drops the entries of A and D here; the inserts
        // below then overwrite those of B and C. Linking an existing pair again removes nothing,
        // as the old partner is a or b itself.
        Shape *old = linkPairs.value(s);
        if (old && old != a && old != b && linkPairs.value(old) == s)
            linkPairs.remove(old);
    }
    linkPairs.insert(a, b);
    linkPairs.insert(b, a);
}

void ProjectDocument::removeShapeLink(Shape *shape)
{
    // The partner must be looked up before its entry goes, since this is the way to find the
    // second half of the pair.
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
    // Shapes without this flag skip the table look-up, but the members of a group are visited
    // whether or not the group carries it.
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

// ---- list pools ----

void ProjectDocument::sharePathLists(PathShape *path)
{
    if (!listSharing || !path)
        return;
    sharePrimList(primPool, path->prims, -1);
    shareVertList(vertPool, path->verts, -1);
}

void ProjectDocument::setListSharing(bool on)
{
    // Set before the loop below, because sharePathLists does nothing while the flag is off.
    listSharing = on;
    if (!on) {
        primPool.clear();
        vertPool.clear();
        return;
    }
    for (Shape *s : allShapes(false)) {
        if (s->type() == ShapeType::Path)
            sharePathLists(static_cast<PathShape *>(s));
    }
}

// ---- other ----

void ProjectDocument::applyDeviceMirroring()
{
    if (!mirrorStateKnown)
        return;
    const LaserDevice *device = appState().device;
    // Without a device the target state counts as unmirrored on both axes.
    const bool deviceX = device && device->mirrorX;
    const bool deviceY = device && device->mirrorY;
    const bool flipX = mirrorX != deviceX;
    const bool flipY = mirrorY != deviceY;
    if (!flipX && !flipY)
        return;

    if (Shape *first = firstShape()) {
        // Starting from the first shape's bounds keeps a default rectangle out of the union.
        Rect2 all = first->bounds();
        for (Shape *s = GroupShape::nextSibling(first); s; s = GroupShape::nextSibling(s))
            all.unite(s->bounds());
        const Point2 c = centreOf(all);

        QList<ArrayShape *> arrays;
        for (Shape *s = first; s; s = GroupShape::nextSibling(s)) {
            // A text on a path follows its path.
            if (s->type() == ShapeType::Text && s->flags.hasState(ShapeFlags::UsesOther))
                continue;
            // Each array is noted once however many of its shapes are met; reversing its settings
            // twice would cancel out.
            if (s->owningArray && !arrays.contains(s->owningArray))
                arrays.append(s->owningArray);
            Matrix2 m = s->transform;
            // Moving the centre to the origin, flipping and moving back keeps the drawing in its
            // place. With the centre at x 50, a point at 30 goes to -20, then 20, then 70.
            m.translate(Point2(-c.x, -c.y));
            m.scale(flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f);
            m.translate(c);
            s->setTransform(m);
        }
        for (ArrayShape *array : std::as_const(arrays)) {
            GridArraySettings &g = array->settings;
            // The array's layout is mirrored along with its shapes: a flip in x turns the column
            // direction and the sideways shift of the rows, a flip in y the other two.
            if (flipX) {
                g.colReverseDir = !g.colReverseDir;
                g.rowShift = -g.rowShift;
            }
            if (flipY) {
                g.rowReverseDir = !g.rowReverseDir;
                g.colShift = -g.colShift;
            }
        }
    }
    // Recorded even when there were no shapes, so a second call finds both axes equal and returns
    // early.
    mirrorX = deviceX;
    mirrorY = deviceY;
    modified = true;
}

bool ProjectDocument::hasVariableTextShapes() const
{
    ShapeIterator it(firstShape());
    while (Shape *s = it.current()) {
        const bool serialType = s->type() == ShapeType::Text || s->type() == ShapeType::BarCode;
        // Text on a layer with output off does not count here, while refreshVariableText updates
        // it all the same.
        if (serialType && variableTextMode(s) != 0 && s->layer && s->layer->doOutput)
            return true;
        it.next(true);
    }
    return false;
}

void ProjectDocument::refreshVariableText()
{
    ShapeIterator it(firstShape());
    while (Shape *s = it.current()) {
        const bool serialType = s->type() == ShapeType::Text || s->type() == ShapeType::BarCode;
        if (serialType && variableTextMode(s) != 0) {
            s->invalidate();
            s->flags.setCache(ShapeFlags::PathStaleMask);
            s->markChanged();
            s->notifyDependents();
            // The returned path is not used. The call comes last, once the cached path is marked
            // stale, so that the path is brought up to date here.
            s->toPath();
        }
        it.next(true);
    }
}

void ProjectDocument::updateThumbnail()
{
    // Cleared first, so each early return leaves no old picture behind, and writeProject then
    // writes no Thumbnail element.
    thumbnailPng.clear();
    if (!thumbnailRenderer)
        return;
    QList<Shape *> top;
    for (Shape *s = firstShape(); s; s = GroupShape::nextSibling(s))
        top.append(s);
    const QImage image = thumbnailRenderer(top, ThumbnailSize, ThumbnailSize);
    if (image.isNull())
        return;
    QBuffer buffer(&thumbnailPng);
    buffer.open(QIODevice::WriteOnly);
    // A failed encode may have left some bytes in the buffer's array; these are dropped.
    if (!image.save(&buffer, "PNG"))
        thumbnailPng.clear();
}
