// One walk over the selection sets every per-shape field; the last shape
// and the two-shape pairs are looked at afterwards.

#include "model/shapes/selectionstate.h"

#include "app/core/appstate.h"
#include "app/core/bezier.h"
#include "app/core/linemath.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"

#include <QSet>

namespace {

// Gathers facts about the selected shapes into a local SelectionState and stores it in appState()
// in one assignment. One loop collects what depends on each shape alone, then blocks for
// particular selection sizes look at the first and last shapes. The helpers answer the geometric
// questions: whether a shape is closed, whether a text and a carrier fit together, and how
// straight a two-vertex path is. Fields no branch touches keep the defaults of SelectionState.
constexpr float kStraightTolerance = 0.25f; // mm from the chord

bool isType(const Shape *s, ShapeType t)
{
    return s->type() == t;
}

bool isTextOnPath(const Shape *s)
{
    return isType(s, ShapeType::Text) && s->flags.hasState(ShapeFlags::UsesOther);
}

float distanceFromChord(const Point2 &p, const Point2 &a, const Point2 &b)
{
    // Coinciding ends give no line direction, so the distance to that single point is used
    // instead.
    if (a == b)
        return (p - a).length();
    return distanceToLine(p, a, b);
}

void straightness(Shape *last, SelectionState &st)
{
    Point2 start, end;
    const PathStraightness kind = straightPathChord(last, start, end);
    st.lastIsStraightLine = kind == PathStraightness::Line;
    st.lastIsStraightCurve = kind == PathStraightness::Curve;
}

bool textCarriedBy(const Shape *text, Shape *carrier)
{
    if (!isType(text, ShapeType::Text))
        return false;
    if (isType(carrier, ShapeType::Group) || isType(carrier, ShapeType::Bitmap)
        || isType(carrier, ShapeType::Text))
        return false;
    // A carrier that another shape already uses is refused.
    if (carrier->flags.hasState(ShapeFlags::UsedByOther))
        return false;
    return carrier->toPath() != nullptr;
}

} // namespace

bool isClosedShape(Shape *shape)
{
    if (!shape)
        return false;
    if (isType(shape, ShapeType::Group)) {
        auto *group = static_cast<GroupShape *>(shape);
        // Nested groups are handled by recursion, and the first open descendant ends the walk.
        for (Shape *c = group->firstChild(); c; c = static_cast<Shape *>(c->next)) {
            if (!isClosedShape(c))
                return false;
        }
        return true;
    }
    PathShape *path = shape->toPath();
    return path && path->isClosed();
}

void computeSelectionState(const QList<Shape *> &selection)
{
    SelectionState st;
    const qsizetype n = selection.size();
    st.hasSelection = n > 0;
    st.hasSeveral = n > 1;
    st.hasExactlyTwo = n == 2;
    st.hasMoreThanTwo = n > 2;

    QSet<const Shape *> arrays;
    int openPaths = 0;
    bool allBitmaps = true;
    bool anyGroupOrBitmap = false;
    for (Shape *s : selection) {
        const Shape *array = s->owningArray;
        // The test must come before the insert below, or the set would already contain the array.
        // Shapes from arrays A, A leave the flag alone; a following shape from B, or from no
        // array, clears it.
        if (!array || (!arrays.isEmpty() && !arrays.contains(array)))
            st.allInOneArray = false;
        if (array)
            arrays.insert(array);

        const bool locked = s->isLocked();
        // A text that uses another shape counts as immovable even when unlocked.
        const bool movable = !locked && !isTextOnPath(s);
        if (movable) {
            st.allImmovable = false;
            ++st.movableCount;
        }
        st.anyLocked = st.anyLocked || locked;
        st.anyUnlocked = st.anyUnlocked || !locked;

        const ShapeType type = s->type();
        const bool bitmap = type == ShapeType::Bitmap;
        const bool group = type == ShapeType::Group;
        st.anyBitmap = st.anyBitmap || bitmap;
        st.anyNonBitmap = st.anyNonBitmap || !bitmap;
        allBitmaps = allBitmaps && bitmap;
        st.anyMovableGroup = st.anyMovableGroup || (group && !locked);
        st.anyConvertibleToPath = st.anyConvertibleToPath
            || (!locked && type != ShapeType::Path && !group && !bitmap);
        anyGroupOrBitmap = anyGroupOrBitmap || group || bitmap;

        // Only "at least one" and "at least two" are asked later, so counting stops at two and
        // isClosed is not called for the rest.
        if (openPaths < 2 && type == ShapeType::Path && !locked && !s->isClosed())
            ++openPaths;
        if (st.allFillable && !s->isFillable())
            st.allFillable = false;
    }
    st.arrayCount = qint32(arrays.size());
    st.anyOpenPath = openPaths >= 1;
    st.severalOpenPaths = openPaths >= 2;

    // An empty selection leaves the loop with allBitmaps still true, so these results are copied
    // only when there was a shape to look at.
    if (n > 0) {
        st.noGroupOrBitmap = !anyGroupOrBitmap;
        st.allBitmaps = allBitmaps;
        st.refreshImageAllowed = allBitmaps;
        st.replaceImageAllowed = allBitmaps;
        st.replaceImageToFitAllowed = allBitmaps;
        straightness(selection.last(), st);
    }

    if (n == 2) {
        Shape *first = selection.first();
        Shape *last = selection.last();
        const bool lastIsFreeText = isType(last, ShapeType::Text) && !last->isLocked()
            && !static_cast<const TextShape *>(last)->path;
        // Either selection order works: a free text selected last takes the first shape as
        // carrier, otherwise the first shape must be the text and the last its carrier. A last
        // text that is locked or already has a path gives false, because a text cannot be a
        // carrier.
        st.textAndPathPair = lastIsFreeText ? textCarriedBy(last, first) : textCarriedBy(first, last);
        st.twoWithPathLast = last->toPath() != nullptr;
        st.twoClosedNonBitmaps = !isType(first, ShapeType::Bitmap) && !isType(last, ShapeType::Bitmap)
            && isClosedShape(first) && isClosedShape(last);
    }
    if (n > 1) {
        Shape *last = selection.last();
        // The toPath test keeps groups out, which isClosedShape alone would accept.
        st.closedLastOfSeveral = last->toPath() != nullptr && isClosedShape(last);
    }
    if (n == 1) {
        Shape *only = selection.first();
        st.singleClosedShape = !isType(only, ShapeType::Group) && !isType(only, ShapeType::Bitmap)
            && isClosedShape(only);
    }
    appState().selectionState = st;
}

PathStraightness straightPathChord(Shape *shape, Point2 &start, Point2 &end)
{
    if (!isType(shape, ShapeType::Path))
        return PathStraightness::None;
    auto *path = static_cast<PathShape *>(shape);
    if (path->verts.size() != 2 || path->prims.size() != 1)
        return PathStraightness::None;
    const Prim &prim = path->prims.at(0);
    // The indices are checked before they reach verts.at; with two vertices only 0 and 1 are
    // valid.
    if ((!prim.isLine() && !prim.isCubic()) || prim.start < 0 || prim.start > 1 || prim.end < 0 || prim.end > 1)
        return PathStraightness::None;
    const Vert &s = path->verts.at(prim.start);
    const Vert &e = path->verts.at(prim.end);
    // Points are mapped to world coordinates before measuring, so the tolerance applies to the
    // placed size: a local bow of 0.1 scaled by 4 becomes 0.4 and is too much.
    const Matrix2 m = path->globalTransform();
    const Point2 p0 = m.map(Point2(s.x, s.y));
    const Point2 p3 = m.map(Point2(e.x, e.y));
    if (prim.isCubic()) {
        const Point2 c1 = m.map(Point2(s.c0x, s.c0y));
        const Point2 c2 = m.map(Point2(e.c1x, e.c1y));
        // With ends (0,0) and (10,0) and both control points at height 0.3, the curve is 0.225
        // high at t = 0.5 and passes; at height 0.4 it reaches 0.3 and gives None.
        for (const float t : {0.25f, 0.5f, 0.75f}) {
            if (distanceFromChord(bezierPoint(p0, c1, c2, p3, t), p0, p3) > kStraightTolerance)
                return PathStraightness::None;
        }
    }
    // The outputs are written only once every test has passed, so on None the caller's points stay
    // as they were.
    start = p0;
    end = p3;
    return prim.isLine() ? PathStraightness::Line : PathStraightness::Curve;
}
