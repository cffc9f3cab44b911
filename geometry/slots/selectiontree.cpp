// Finding slots, tabs and free rectangles of the old material thickness:
// rectangles by their sides, notches by the turn of their bottom edge against
// the outline's winding.

#include "geometry/slots/selectiontree.h"

#include "model/shapes/pathshape.h"
#include "model/shapes/rectshape.h"

#include <cmath>

namespace {

// World-space length below which a wall or bottom is too short to give a dependable direction, so
// the notch search passes it by.
constexpr float kShortestEdge = 0.0001f;
// Allowed distance of the walls' dot product from -1; 0.001 lets two walls be about 2.6 degrees
// off parallel.
constexpr float kAntiparallel = 0.001f;
// Largest cosine accepted at a rectangle's corner; 0.05 allows about 2.9 degrees either side of
// square.
constexpr float kRightAngle = 0.05f;
constexpr float kMostSkew = 0.01f;

float dot(const Point2 &u, const Point2 &v)
{
    return u.x * v.x + u.y * v.y;
}

// Shoelace sum: the size is the area, the sign is the direction of turn. (0,0), (1,0), (1,1),
// (0,1) gives +1, and the same corners in reverse give -1. The notch search needs only the sign.
float quadArea(const Point2 &a, const Point2 &b, const Point2 &c, const Point2 &d)
{
    const Point2 q[4] = {a, b, c, d};
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const Point2 &p = q[i];
        const Point2 &r = q[(i + 1) % 4];
        sum += p.x * r.y - r.x * p.y;
    }
    return sum * 0.5f;
}

bool primIndicesValid(const PathShape *path, const Prim &p)
{
    const qsizetype nv = path->verts.size();
    return p.start >= 0 && p.start < nv && p.end >= 0 && p.end < nv;
}

} // namespace

void SelectionTree::setShapes(const QList<Shape *> &list, Progress *progress, int progressMin, int progressMax)
{
    shapes.clear();
    paths.clear();
    tree.clear();
    for (Shape *s : list) {
        // A shape is skipped before either list grows, so shapes and paths stay the same length
        // and share their indices, which findSlots relies on.
        if (!s || (s->type() != ShapeType::Rect && s->type() != ShapeType::Path))
            continue;
        PathShape *p = s->toPath();
        if (!p)
            continue;
        shapes.append(s);
        paths.append(p);
    }
    // The tree is keyed by these path pointers, not by the selected shapes, so later lookups in
    // nodeByShape must use paths[i].
    const QList<Shape *> input(paths.cbegin(), paths.cend());
    tree.build(input, false, false, true, progress, progressMin, progressMax);
}

void SelectionTree::setMode(int32_t m)
{
    // Setting the current mode again returns without a search, so after a change of size or
    // tolerance alone findSlots has to be called directly.
    if (m < SlotWidth || m > TabHeight || m == mode)
        return;
    mode = m;
    findSlots();
}

void SelectionTree::setTolerance(float t, float second)
{
    tolerance = t;
    secondTolerance = second;
}

void SelectionTree::findSlots()
{
    matches.clear();
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        Shape *shape = shapes.at(i);
        PathShape *path = paths.at(i);
        const PathTreeNode *node = tree.nodeByShape.value(path);
        // Without a closed outline of non-zero area there is no winding, and so no way to tell a
        // slot from a tab.
        if (!node || !node->closed || node->area == 0.0f)
            continue;
        const bool reversed = node->area < 0.0f;
        // Sign that makes the turn test below pick the wanted side. With an outline of positive
        // area, a slot's corners give a negative area and pass with dir 1; TabHeight flips dir, so
        // corners turning with the outline pass instead.
        float dir = reversed ? -1.0f : 1.0f;
        if (mode == TabHeight)
            dir = -dir;
        // Rectangles are settled first so that their sides are not searched as notch walls as
        // well; the type test keeps anything but a Path out of the primitive search.
        if (matchRectangle(shape, reversed) || shape->type() != ShapeType::Path)
            continue;

        const qsizetype n = path->prims.size();
        const Matrix2 m = shape->globalTransform();
        // Each primitive is tried as the bottom with its neighbours as walls. The modulo wraps
        // round the list, so a notch lying across its start is found too: with 8 primitives, k = 0
        // takes 7 and 1 as walls.
        for (qsizetype k = 0; k < n; ++k) {
            const Prim &prev = path->prims.at((k + n - 1) % n);
            const Prim &bottom = path->prims.at(k);
            const Prim &next = path->prims.at((k + 1) % n);
            // The three must be chained end to start, and the walls must be straight. The bottom
            // may be a curve; its width is then the chord between its ends.
            if (prev.end != bottom.start || bottom.end != next.start || !prev.isLine() || !next.isLine())
                continue;
            if (!primIndicesValid(path, prev) || !primIndicesValid(path, bottom) || !primIndicesValid(path, next))
                continue;
            // Measured in world coordinates, because oldSize is compared with the size after the
            // shape's transform.
            const Point2 a = m.map(path->vertexPoint(prev.start));
            const Point2 b = m.map(path->vertexPoint(bottom.start));
            const Point2 c = m.map(path->vertexPoint(bottom.end));
            const Point2 d = m.map(path->vertexPoint(next.end));
            // The notch turns against the outline's own winding.
            if (!(quadArea(a, b, c, d) * dir < 0.0f))
                continue;
            const float side1 = (b - a).length();
            const float width = (c - b).length();
            const float side2 = (d - c).length();
            // Written as a negated comparison so that a NaN length is rejected too.
            if (!(side1 >= kShortestEdge && width >= kShortestEdge && side2 >= kShortestEdge))
                continue;
            // One wall runs to the bottom and the other away from it, so parallel walls have
            // opposite directions and a dot product near -1.
            if (!(std::fabs(dot((d - c).normalized(), (b - a).normalized()) + 1.0f) <= kAntiparallel))
                continue;
            SlotMatch match;
            match.shape = shape;
            match.index = int32_t(k);
            match.reversed = reversed;
            // Width mode measures the bottom. Depth and tab height both measure the walls, and
            // both walls must have the old size. The kind tells resizeSlots whether to move the
            // walls apart or change their length.
            if (mode == SlotWidth) {
                if (std::fabs(width - oldSize) <= tolerance) {
                    match.kind = 0;
                    matches.append(match);
                }
            } else if (std::fabs(side1 - oldSize) <= tolerance && std::fabs(side2 - oldSize) <= tolerance) {
                match.kind = 1;
                matches.append(match);
            }
        }
    }
}

bool SelectionTree::matchRectangle(Shape *shape, bool reversed)
{
    SlotMatch match;
    match.shape = shape;
    match.kind = 0;
    match.reversed = reversed;
    match.isRectangle = true;

    if (shape->type() == ShapeType::Rect) {
        // A Rect has no notches, so in the other two modes it is settled without a match.
        if (mode != SlotWidth)
            return true;
        float angle = 0.0f, skew = 0.0f;
        Point2 translation, scale;
        shape->globalTransform().decompose(angle, translation, scale, skew);
        // A sheared Rect has no square corners, and its half sizes times the scale would not be
        // its side lengths.
        if (!(std::fabs(skew) <= kMostSkew))
            return true;
        const auto *rect = static_cast<const RectShape *>(shape);
        const float w = 2.0f * rect->halfWidth * scale.x;
        const float h = 2.0f * rect->halfHeight * scale.y;
        if (w == 0.0f || h == 0.0f)
            return true;
        // Width is tried first, so a square matches as index 0. With halfWidth 1.5 and scale 2, w
        // is 6; for newSize 5 the factor is 5/6, and halfWidth becomes 1.25, which is 5 in the
        // world. The absolute values allow for a negative scale.
        if (std::fabs(std::fabs(w) - oldSize) <= tolerance) {
            match.index = 0;
            match.scale = std::fabs(newSize / w);
        } else if (std::fabs(std::fabs(h) - oldSize) <= tolerance) {
            match.index = 1;
            match.scale = std::fabs(newSize / h);
        } else {
            return true;
        }
        matches.append(match);
        return true;
    }
    if (shape->type() != ShapeType::Path)
        return false;

    auto *path = static_cast<PathShape *>(shape);
    if (path->verts.size() != 4 || path->prims.size() != 4 || !path->isClosed())
        return false;
    const Matrix2 m = path->globalTransform();
    Point2 corner[4];
    // Side i runs from vertex i to vertex i + 1, the same numbering resizeRectanglePath uses to
    // stretch a side pair.
    for (int i = 0; i < 4; ++i)
        corner[i] = m.map(path->vertexPoint(i));
    float side[4];
    for (int i = 0; i < 4; ++i) {
        const Point2 &here = corner[i];
        const Point2 toNext = (corner[(i + 1) % 4] - here).normalized();
        const Point2 toPrev = (corner[(i + 3) % 4] - here).normalized();
        if (!(std::fabs(dot(toNext, toPrev)) <= kRightAngle))
            return true;
        side[i] = (corner[(i + 1) % 4] - here).length();
    }
    // Opposite sides must agree within the tolerance, since one index and one average stand for
    // the pair.
    if (std::fabs(side[0] - side[2]) > tolerance || std::fabs(side[1] - side[3]) > tolerance)
        return true;
    const float first = (side[0] + side[2]) * 0.5f;
    const float second = (side[1] + side[3]) * 0.5f;
    if (std::fabs(first - oldSize) <= tolerance) {
        match.index = 0;
        match.scale = newSize / first;
    } else if (std::fabs(second - oldSize) <= tolerance) {
        match.index = 1;
        match.scale = newSize / second;
    } else {
        // Neither pair has the old size, so the path goes on to the notch search.
        return false;
    }
    // In the other modes the rectangle is still reported as settled. Otherwise its own sides,
    // which turn with the outline, would pass as a tab in TabHeight.
    if (mode == SlotWidth)
        matches.append(match);
    return true;
}
