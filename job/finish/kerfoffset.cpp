// Kerf compensation of one output path, with the rule that keeps the user's
// chosen start on the compensated outline.

#include "job/finish/outputfinishing.h"

#include "geometry/offset/shapeoffsetter.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Start vertices are compared through this mapping, so the distances held against the reach are in
// world units even when the path carries a transform.
Point2 worldVertex(const PathShape &path, int index, const Matrix2 &world)
{
    return world.map(path.vertexPoint(index));
}

// The result's paths as one line path, each carrying the power scale in its
// vertices as world paths do.
void collectResult(Shape *shape, float powerScale, float tolerance, PathShape &into)
{
    if (!shape)
        return;
    if (shape->type() == ShapeType::Group) {
        const auto *g = static_cast<GroupShape *>(shape);
        for (Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c))
            collectResult(c, powerScale, tolerance, into);
        return;
    }
    if (shape->type() != ShapeType::Path)
        return;
    // Must come before makeWorldPath, which carries the scale into the vertices. The shape belongs
    // to the offset result, so the item itself is untouched here.
    shape->powerScale = powerScale;
    std::unique_ptr<PathShape> world(Shape::makeWorldPath(shape, tolerance, Matrix2::identity));
    into.appendPath(*world);
}

int primitiveStartingAt(const PathShape &path, int vertex)
{
    for (qsizetype i = 0; i < path.prims.size(); ++i)
        if (path.prims.at(i).start == vertex)
            return int(i);
    return -1;
}

// Makes the path begin at the point of its outline nearest to target, when
// one lies within reach; false when none does.
bool startNearestTo(PathShape &path, const Point2 &target, float reach)
{
    const Matrix2 world = path.globalTransform();
    int bestPrim = -1;
    float bestT = 0.0f;
    float bestDistance = 0.0f;
    for (qsizetype i = 0; i < path.prims.size(); ++i) {
        const Prim &p = path.prims.at(i);
        const Point2 a = worldVertex(path, p.start, world);
        const Point2 b = worldVertex(path, p.end, world);
        const Point2 ab = b - a;
        const float len2 = ab.x * ab.x + ab.y * ab.y;
        float t = 0.0f;
        // A zero-length segment keeps t at 0, which avoids a division by zero. From (0, 0) to (10,
        // 0) with the target at (4, 0.05), t is 40 / 100 = 0.4 and the distance 0.05.
        if (len2 > 0.0f)
            t = std::clamp(((target.x - a.x) * ab.x + (target.y - a.y) * ab.y) / len2, 0.0f, 1.0f);
        const float d = (Point2::lerp(a, b, t) - target).length();
        // The strict comparison lets the earlier primitive win a tie. At a shared corner that is
        // often the one ending there, with t = 1, hence the search below for the primitive that
        // starts at its end.
        if (d <= reach && (bestPrim < 0 || d < bestDistance)) {
            bestPrim = int(i);
            bestT = t;
            bestDistance = d;
        }
    }
    if (bestPrim < 0)
        return false;

    // A copy, because the split overwrites this entry before its end vertex is read again.
    const Prim hit = path.prims.at(bestPrim);
    // On an end vertex nothing needs splitting.
    int startPrim = -1;
    if (bestT <= 0.0f)
        startPrim = bestPrim;
    else if (bestT >= 1.0f)
        startPrim = primitiveStartingAt(path, hit.end);
    if (startPrim >= 0) {
        path.rotateStartTo(startPrim);
        path.startVertex = path.prims.at(0).start;
        return true;
    }

    const Point2 a = path.vertexPoint(hit.start);
    const Point2 b = path.vertexPoint(hit.end);
    Vert v = path.verts.at(hit.start);
    // t was found in world coordinates but holds here too, since an affine transform keeps ratios
    // along a line.
    const Point2 at = Point2::lerp(a, b, bestT);
    v.x = at.x;
    v.y = at.y;
    v.flag = 0;
    const int added = int(path.verts.size());
    path.verts.append(v);
    path.prims[bestPrim] = Prim(Prim::Line, hit.start, added);
    // Inserted directly behind its first half so the outline stays in order: 2 to 3 split at new
    // vertex 4 becomes 2 to 4, then 4 to 3, and the path starts at the second piece.
    path.prims.insert(bestPrim + 1, Prim(Prim::Line, added, hit.end));
    path.rotateStartTo(bestPrim + 1);
    path.startVertex = added;
    path.compactVertices();
    return true;
}

} // namespace

void dotPatternLengths(float spacing, float &on, float &off)
{
    // The two lengths always add up to the spacing: 0.2 gives 0.05 on and 0.15 off, while 0.04
    // gives 0.02 each. At exactly 0.05 the halves are used, as off would otherwise be 0.
    if (spacing > kDotOnLength) {
        on = kDotOnLength;
        off = spacing - kDotOnLength;
    } else {
        on = spacing / 2.0f;
        off = spacing / 2.0f;
    }
}

void offsetItemByKerf(PathShape &item, float distance, float powerScale, float tolerance)
{
    if (item.prims.isEmpty())
        return;
    const Matrix2 world = item.globalTransform();
    // Area, start vertex and start points are read now because the outline is replaced below.
    const float areaBefore = item.signedArea(nullptr);
    const int32_t oldStart = item.startVertex;
    const bool hadStart = oldStart >= 0 && oldStart < item.verts.size();
    const Point2 oldStartPoint = hadStart ? worldVertex(item, oldStart, world) : Point2();
    const Point2 firstStart = worldVertex(item, item.prims.at(0).start, world);

    std::unique_ptr<Shape> result;
    {
        ShapeOffsetter offsetter;
        offsetter.shapes.append(&item);
        offsetter.distance = distance;
        offsetter.cornerStyle = OffsetCorner_Round;
        offsetter.repeat = false;
        offsetter.skipInnerOuter = true;
        offsetter.compute(false, 1);
        result = std::move(offsetter.result);
    }

    PathShape outline;
    collectResult(result.get(), powerScale, tolerance, outline);
    item.verts = outline.verts;
    item.prims = outline.prims;
    // The old index named a vertex of the replaced outline. It stays -1 unless a start is found
    // again within reach.
    item.startVertex = -1;
    item.flags.setCache(ShapeFlags::StaleMask);
    if (item.prims.isEmpty())
        return;
    item.rotateStartTo(item.nearestStartPrimitive(firstStart));

    if (hadStart) {
        const float reach = kKerfStartReach * std::fabs(distance);
        // The old index is tried first and counts only if its vertex still lies near the old
        // point. A distance of 0.1 gives a reach of 0.11, just over the shift itself.
        if (oldStart < item.verts.size()
            && (worldVertex(item, oldStart, world) - oldStartPoint).length() <= reach)
            item.startVertex = oldStart;
        else
            startNearestTo(item, oldStartPoint, reach);
    }

    const float areaAfter = item.signedArea(nullptr);
    // Only a true change of sign reverses the path; a zero area on either side leaves it alone.
    if ((areaBefore < 0.0f && areaAfter > 0.0f) || (areaBefore > 0.0f && areaAfter < 0.0f))
        item.reverse();
    // Marked again, since moving the start or reversing may have changed the geometry after the
    // first marking.
    item.flags.setCache(ShapeFlags::StaleMask);
}
