// Applying the new thickness to the matches on copies: rectangles stretched
// about their side midpoints, notch walls moved apart or lengthened, all
// measured in world coordinates and written back in the shape's own.

#include "geometry/slots/selectiontree.h"

#include "app/core/linemath.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/rectshape.h"

#include <QMap>

namespace {

// Moves a vertex to p (own coordinates); its control points go along, so a
// cubic next to it keeps its shape relative to the vertex.
void moveVertex(PathShape *path, int index, const Point2 &p)
{
    Vert &v = path->verts[index];
    const float dx = p.x - v.x;
    const float dy = p.y - v.y;
    v.x = p.x;
    v.y = p.y;
    v.c0x += dx;
    v.c0y += dy;
    v.c1x += dx;
    v.c1y += dy;
}

// Side (a, b) grows or shrinks to length about its midpoint.
void stretchSide(Point2 &a, Point2 &b, float length)
{
    // The direction and half the change in length are taken before either end moves. For a =
    // (0,0), b = (6,0) and length 5, u is (-1,0) and h is -0.5, giving (0.5,0) and (5.5,0).
    const Point2 u = (a - b).normalized();
    const float h = (length - (b - a).length()) * 0.5f;
    a += u * h;
    b -= u * h;
}

void resizeRectanglePath(PathShape *copy, const Matrix2 &m, const Matrix2 &inverse, int index, float newSize)
{
    if (copy->verts.size() < 4)
        return;
    // All four corners are mapped to the world before any is written back, so the lengths are
    // world lengths even under an uneven scale.
    Point2 p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = m.map(copy->vertexPoint(i));
    // The index picks the side pair as matchRectangle numbered it: 0 for sides 0 and 2, 1 for
    // sides 1 and 3. Each side is set to newSize itself, so match.scale is not used for paths.
    if (index == 0) {
        stretchSide(p[0], p[1], newSize);
        stretchSide(p[2], p[3], newSize);
    } else {
        stretchSide(p[1], p[2], newSize);
        stretchSide(p[3], p[0], newSize);
    }
    for (int i = 0; i < 4; ++i)
        moveVertex(copy, i, inverse.map(p[i]));
}

Shape *markedCopy(Shape *shape)
{
    Shape *copy = shape->clone();
    copy->invalidate();
    return copy;
}

} // namespace

bool SelectionTree::resizeSlots(QList<Shape *> &out)
{
    out.clear();
    // Maps an original to its copy, so several matches on one shape edit a single copy.
    QMap<Shape *, Shape *> copies;
    bool changed = false;

    Shape *lastShape = nullptr;
    Matrix2 m, inverse;
    qsizetype n = 0;
    for (const SlotMatch &match : std::as_const(matches)) {
        Shape *shape = match.shape;
        if (!shape)
            continue;
        if (match.isRectangle) {
            // One resize settles a rectangle; multiplying by the scale a second time would change
            // its size again.
            if (copies.contains(shape))
                continue;
            Shape *copy = shape->clone();
            copies.insert(shape, copy);
            changed = true;
            if (copy->type() == ShapeType::Rect) {
                auto *rect = static_cast<RectShape *>(copy);
                if (match.index == 0)
                    rect->halfWidth *= match.scale;
                else
                    rect->halfHeight *= match.scale;
                // The outline is generated from the half sizes.
                rect->flags.setCache(ShapeFlags::PathStaleMask);
            } else if (copy->type() == ShapeType::Path) {
                // The original's transform supplies both directions, so the corners return to the
                // coordinates they came from.
                const Matrix2 world = shape->globalTransform();
                resizeRectanglePath(static_cast<PathShape *>(copy), world, world.inverted(), match.index, newSize);
            }
            copy->invalidate();
            continue;
        }

        // The copy is filed under this path pointer but looked up under the shape at the end, so a
        // notch's shape and its path must be the same object.
        PathShape *path = shape->toPath();
        if (!path)
            continue;
        // findSlots appends a shape's matches one after another, so the matrices are worked out
        // once per run of them.
        if (shape != lastShape) {
            lastShape = shape;
            m = shape->globalTransform();
            inverse = m.inverted();
            n = path->prims.size();
        }
        // value gives null for a shape not copied yet. Later notches read the copy as earlier ones
        // left it, so their edits add up.
        auto *copy = static_cast<PathShape *>(copies.value(path));
        if (!copy) {
            copy = static_cast<PathShape *>(markedCopy(path));
            copies.insert(path, copy);
            changed = true;
        }
        // A match from before the path was edited may point past its lists.
        const qsizetype k = match.index;
        // The copy is already filed by now, so a match skipped here still puts a copy in out and
        // makes the result true.
        if (n <= 0 || k < 0 || k >= n || copy->prims.size() != n)
            continue;
        const Prim prev = copy->prims.at((k - 1 + n) % n);
        const Prim bottom = copy->prims.at(k);
        const Prim next = copy->prims.at((k + 1) % n);
        const qsizetype nv = copy->verts.size();
        const auto valid = [nv](int v) { return v >= 0 && v < nv; };
        if (!valid(prev.start) || !valid(bottom.start) || !valid(bottom.end) || !valid(next.end))
            continue;
        Point2 a = m.map(copy->vertexPoint(prev.start));
        Point2 b = m.map(copy->vertexPoint(bottom.start));
        Point2 c = m.map(copy->vertexPoint(bottom.end));
        Point2 d = m.map(copy->vertexPoint(next.end));
        if (match.kind == 0) {
            // Positive when the slot must narrow. Each wall then takes half the change, so the
            // slot's centre line stays put. From 6 to 5, each wall moves 0.5.
            float shift = distanceToLine(b, c, d) - newSize;
            // The offsets below point to the right of travel, which is inside the slot only when
            // the outline's area is positive; a reversed outline needs the opposite sign.
            if (match.reversed)
                shift = -shift;
            shift *= 0.5f;
            const Point2 u1 = (b - a).normalized();
            const Point2 u2 = (d - c).normalized();
            const Point2 o1 = Point2(u1.y, -u1.x) * shift;
            const Point2 o2 = Point2(u2.y, -u2.x) * shift;
            // Both ends of a wall move by the same offset, so it slides without turning. For walls
            // at x = 6 going down and x = 0 going up, a shift of 0.5 puts them at 5.5 and 0.5.
            a += o1;
            b += o1;
            c += o2;
            d += o2;
            moveVertex(copy, prev.start, inverse.map(a));
            moveVertex(copy, next.end, inverse.map(d));
        } else {
            // The outer ends a and d stay fixed and the bottom moves along the walls. With a =
            // (6,10), b = (6,0) and newSize 8, b becomes (6,2).
            b = a + (b - a).normalized() * newSize;
            c = d + (c - d).normalized() * newSize;
        }
        moveVertex(copy, bottom.start, inverse.map(b));
        moveVertex(copy, bottom.end, inverse.map(c));
        copy->invalidate();
    }

    // Keeps the order of the selection; a shape without a copy passes through as the original
    // pointer, so only the copies are new objects.
    for (Shape *s : std::as_const(shapes))
        out.append(copies.value(s, s));
    return changed;
}
