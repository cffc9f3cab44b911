// A group's answers as the union of its children's (bounds, closedness, layer
// output, rectangle and outline tests), and its child list and ordering.

#include "model/shapes/groupshape.h"

#include <limits>
#include <vector>

namespace {

// Answers questions about a group by putting them to its children, which nested groups pass on in
// turn. The children form a linked list walked from firstChild through nextSibling, and each
// child's parent pointer names the group that holds it. Bounds and closedness are cached, so a
// change to the list has to be followed by invalidate; callers that add several children can pass
// update as false and invalidate once at the end.
void appendLeaves(const GroupShape &group, QList<Shape *> &out)
{
    for (Shape *c = group.firstChild(); c; c = GroupShape::nextSibling(c)) {
        if (c->type() == ShapeType::Group)
            appendLeaves(*static_cast<const GroupShape *>(c), out);
        else
            out.append(c);
    }
}

Point2 centreOf(const Rect2 &r)
{
    return Point2(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
}

} // namespace

GroupShape::GroupShape() = default;

GroupShape::~GroupShape() = default;

bool GroupShape::isClosed()
{
    if (!flags.hasCache(ShapeFlags::ClosedStale))
        return flags.hasCache(ShapeFlags::Closed);
    // An empty group counts as closed, and the loop stops at the first open child.
    bool closed = true;
    for (Shape *c = firstChild(); c && closed; c = nextSibling(c))
        closed = c->isClosed();
    flags.setCache(ShapeFlags::Closed, closed);
    flags.setCache(ShapeFlags::ClosedStale, false);
    return closed;
}

GroupShape *GroupShape::clone(ShapeCloneObserver *observer) const
{
    auto *copy = new GroupShape;
    copy->copyBaseFrom(*this);
    for (Shape *c = firstChild(); c; c = nextSibling(c))
        copy->addChild(c->clone(observer), false);
    // One invalidation after the last child leaves the state that one per
    // child would, without walking every child again for each one added.
    if (copy->firstChild())
        copy->invalidate();
    // The group is reported last, when its children have been cloned with the same observer and
    // attached.
    if (observer)
        observer->shapeCloned(copy, this);
    return copy;
}

void GroupShape::updateBounds()
{
    boundsRect = Rect2();
    Shape *first = firstChild();
    if (!first)
        return;
    // Children's rectangles are already in world coordinates.
    boundsRect = first->bounds();
    // For each child bounds() is called first, because hullBoundsRect is read as a plain field and
    // reading it refreshes nothing. Seeding from the first child keeps the default rectangle out
    // of the union.
    hullBoundsRect = first->hullBoundsRect;
    for (Shape *c = first; c; c = nextSibling(c)) {
        boundsRect.unite(c->bounds());
        hullBoundsRect.unite(c->hullBoundsRect);
    }
}

void GroupShape::addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                                   bool ignoreOutputSwitch, bool ignoreFrameSwitch)
{
    for (Shape *c = firstChild(); c; c = nextSibling(c))
        c->addToOutputBounds(extra, box, boxValid, ignoreOutputSwitch, ignoreFrameSwitch);
}

bool GroupShape::intersectsRect(const Rect2 &rect, bool includeHidden)
{
    // This is only a quick rejection. With children spanning x 0 to 10 and 90 to 100, a rectangle
    // from 40 to 50 can pass here and is then turned down by each child.
    if (!bounds().intersects(rect))
        return false;
    for (Shape *c = firstChild(); c; c = nextSibling(c)) {
        if (c->bounds().intersects(rect) && c->intersectsRect(rect, includeHidden))
            return true;
    }
    return false;
}

bool GroupShape::isNearOutline(const Point2 &point, float tolerance, Shape **hit,
                               bool includeHidden)
{
    if (!bounds().contains(point, tolerance))
        return false;
    // The first child in list order that is near enough wins, even if a later one is nearer;
    // filling hit is left to that child.
    for (Shape *c = firstChild(); c; c = nextSibling(c)) {
        if (c->bounds().contains(point, tolerance)
            && c->isNearOutline(point, tolerance, hit, includeHidden))
            return true;
    }
    return false;
}

// A group is hidden only if all its children are, while one output child is enough for
// isLayerOutput. An empty group is therefore hidden and has no output.
bool GroupShape::isLayerHidden() const
{
    for (Shape *c = firstChild(); c; c = nextSibling(c)) {
        if (!c->isLayerHidden())
            return false;
    }
    return true;
}

bool GroupShape::isLayerOutput() const
{
    for (Shape *c = firstChild(); c; c = nextSibling(c)) {
        if (c->isLayerOutput())
            return true;
    }
    return false;
}

void GroupShape::parentTransformChanged()
{
    for (Shape *c = firstChild(); c; c = nextSibling(c)) {
        // The caches are marked stale before notifyDependents, so that a dependent asking for this
        // child's geometry does not get the old result.
        c->invalidate();
        c->flags.setCache(ShapeFlags::ClosedStale | ShapeFlags::ContinuousStale
                          | ShapeFlags::PathStale);
        c->markChanged();
        c->notifyDependents();
    }
}

void GroupShape::changedWalk(CutSetting *outerLayer, bool mark)
{
    for (Shape *c = firstChild(); c; c = nextSibling(c)) {
        if (c->type() == ShapeType::Group) {
            // Nested groups are looked through; only the outer layer counts.
            static_cast<GroupShape *>(c)->changedWalk(outerLayer, mark);
        } else if (c->layer && c->layer == outerLayer) {
            if (mark)
                c->markChanged();
            else
                c->clearChanged();
        }
    }
}

// Marks just the leaves on the layer the group itself carries; leaves on other layers are left
// alone, and a group without a layer marks nothing.
void GroupShape::markChanged()
{
    if (layer)
        changedWalk(layer, true);
}

void GroupShape::clearChanged()
{
    if (layer)
        changedWalk(layer, false);
}

bool GroupShape::isFillable()
{
    for (Shape *c = firstChild(); c; c = nextSibling(c)) {
        if (!c->isFillable())
            return false;
    }
    return true;
}

void GroupShape::addChild(Shape *child, bool update)
{
    // In an empty list tail is null, which insertAfter must take as the first position;
    // orderChildrenByProximity relies on this too.
    insertChild(child, static_cast<Shape *>(children.tail), update);
}

// The child must already be out of any former group, as its parent pointer is overwritten here
// without unlinking it there.
void GroupShape::insertChild(Shape *child, Shape *after, bool update)
{
    children.insertAfter(after, child);
    child->parent = this;
    if (update)
        invalidate();
}

void GroupShape::removeChild(Shape *child, bool update)
{
    if (!child || child->parent != this)
        return;
    children.remove(child);
    // The parent is cleared before the child is invalidated, so the child no longer refers to this
    // group by then. The child is unlinked, not deleted.
    child->parent = nullptr;
    child->invalidate();
    if (update)
        invalidate();
}

QList<Shape *> GroupShape::leafShapes() const
{
    QList<Shape *> out;
    appendLeaves(*this, out);
    return out;
}

int GroupShape::totalChildCount() const
{
    // A nested group counts as one child plus its own total: a leaf beside a group of two leaves
    // gives 2 + 2 = 4, where leafShapes returns 3.
    int n = children.count;
    for (Shape *c = firstChild(); c; c = nextSibling(c)) {
        if (c->type() == ShapeType::Group)
            n += static_cast<const GroupShape *>(c)->totalChildCount();
    }
    return n;
}

bool GroupShape::containsDescendant(const Shape *shape) const
{
    for (Shape *c = firstChild(); c; c = nextSibling(c)) {
        if (c == shape)
            return true;
        if (c->type() == ShapeType::Group
            && static_cast<const GroupShape *>(c)->containsDescendant(shape))
            return true;
    }
    return false;
}

// Reorders greedily from the corner of the bounds that the direction signs pick, zero counting as
// negative. The child with the nearest centre comes next, and its centre becomes the new
// reference. With directionX negative and centres in a row at x = 50, 10 and 30, the order becomes
// 10, 30, 50. Each pick scans all the remaining children, so the work grows with the square of
// their number.
void GroupShape::orderChildrenByProximity(float directionX, float directionY)
{
    // The bounds have to be read before the list is emptied below.
    const Rect2 b = bounds();
    Point2 ref(directionX > 0 ? b.x + b.width : b.x, directionY > 0 ? b.y + b.height : b.y);

    std::vector<Shape *> rest;
    rest.reserve(size_t(children.count));
    while (children.head)
        rest.push_back(static_cast<Shape *>(children.remove(children.head)));

    while (!rest.empty()) {
        size_t best = 0;
        float bestDist = std::numeric_limits<float>::infinity();
        for (size_t i = 0; i < rest.size(); ++i) {
            const float d = (centreOf(rest[i]->bounds()) - ref).length();
            // Taking index 0 unconditionally ensures a valid pick even if no distance compares
            // below infinity; on a tie the earlier child stays.
            if (d < bestDist || i == 0) {
                best = i;
                bestDist = d;
            }
        }
        Shape *next = rest[best];
        rest.erase(rest.begin() + std::ptrdiff_t(best));
        children.insertAfter(children.tail, next);
        next->parent = this;
        ref = centreOf(next->bounds());
    }
}
