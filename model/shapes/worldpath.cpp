// World paths: temporary line-only copies of shapes in world coordinates for
// tabs, docking and nesting, and the clean-up of tiny and collinear segments.

#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/shape.h"

#include "app/core/bezier.h"
#include "app/core/debuglog.h"
#include "app/core/linemath.h"

#include <QDebug>
#include <QVarLengthArray>

#include <cmath>
#include <vector>

namespace {

// Below this length a world segment is noise from flattening or import.
constexpr float kTinySegment = 0.0025f;
// A join this close to the line through its neighbours is no corner.
constexpr float kCollinear = 0.001f;

float vertDistance(const Vert &a, const Vert &b)
{
    // Measures the straight distance and ignores control points, so it is the true length for line
    // primitives alone; simplifyLines checks isLine first.
    return (Point2(b.x, b.y) - Point2(a.x, a.y)).length();
}

// An empty world path carrying what every world path takes from its source.
PathShape *newWorldPath(Shape *shape, PathShape *generated, const Matrix2 &world)
{
    auto *out = new PathShape;
    out->layer = shape->layer;
    out->cutOrder = shape->cutOrder;
    // Neutral, because makeWorldPath writes the source's power scale into each vertex.
    out->powerScale = 1.0f;
    out->sourceParent = shape->parent;
    out->setDerived(true);
    if (generated)
        out->direction = generated->direction;
    out->flags.setState(ShapeFlags::PrimaryTabsManual,
                        shape->flags.hasState(ShapeFlags::PrimaryTabsManual));
    out->primaryTabs.clear();
    // Tabs are mapped by the same matrix as the vertices, so they keep their places on the
    // outline.
    for (const Point2 &t : std::as_const(shape->primaryTabs))
        out->primaryTabs.append(world.map(t));
    return out;
}

GroupShape *newWorldGroup(Shape *source)
{
    // The group takes over no transform: the paths put into it are already in world coordinates,
    // and a transform here would move them a second time.
    auto *group = new GroupShape;
    group->sourceParent = source->parent;
    group->setDerived(true);
    return group;
}

} // namespace

PathShape *Shape::makeWorldPath(Shape *shape, float tolerance, const Matrix2 &extra)
{
    const Matrix2 world = shape->globalTransform() * extra;
    PathShape *src = shape->toPath();
    PathShape *out = newWorldPath(shape, src, world);
    // A shape that gives no path yields an empty world path, not null, so collectWorldPaths can
    // use the result unchecked.
    if (!src)
        return out;

    const QList<Vert> &sv = src->verts;
    const QList<Prim> &sp = src->prims;
    // Most paths are short: their working lists stay off the heap.
    QVarLengthArray<Point2, 32> worldPoints;
    worldPoints.reserve(sv.size());
    // Points are mapped before any curve is flattened, so tolerance is a world distance whatever
    // the shape's scale.
    for (const Vert &v : sv)
        worldPoints.append(world.map(Point2(v.x, v.y)));
    // Maps old vertex indices to new ones, -1 meaning not used yet. A vertex is added when a
    // primitive first names it, so unused ones are left out.
    QVarLengthArray<int, 32> newIndex(sv.size(), -1);

    // The power scale rides in the control points: lines need none of them.
    const float ps = shape->powerScale;
    QList<Vert> verts;
    QList<Prim> prims;
    verts.reserve(sv.size());
    prims.reserve(sp.size());
    auto appendVert = [&](const Point2 &p) {
        Vert v;
        v.x = p.x;
        v.y = p.y;
        v.c0x = v.c1x = ps;
        v.c0y = v.c1y = 0.0f;
        v.flag = 0;
        verts.append(v);
        return int(verts.size()) - 1;
    };
    // Primitives that shared a vertex still share it afterwards. simplifyLines finds joins by
    // equal indices, so adding a vertex per use would cut the path into loose segments. The start
    // vertex is carried over here too, under its new number.
    auto indexOf = [&](int old) {
        if (newIndex[old] < 0) {
            newIndex[old] = appendVert(worldPoints[old]);
            if (old == src->startVertex)
                out->startVertex = newIndex[old];
        }
        return newIndex[old];
    };

    QList<Point2> flat;
    for (const Prim &p : sp) {
        if (p.start < 0 || p.start >= sv.size() || p.end < 0 || p.end >= sv.size())
            continue; // a broken index from a damaged file names no point
        const int s = indexOf(p.start);
        if (p.isCubic()) {
            const Vert &a = sv.at(p.start);
            const Vert &b = sv.at(p.end);
            const Point2 c1 = world.map(Point2(a.c0x, a.c0y));
            const Point2 c2 = world.map(Point2(b.c1x, b.c1y));
            flat.clear();
            flattenBezier(worldPoints[p.start], c1, c2, worldPoints[p.end],
                          tolerance, flat);
            int prev = s;
            // The first and last flattened points are skipped, since the primitive's own vertices
            // stand for them and keep it joined to its neighbours. Five points give three new
            // vertices and four lines; two points give a single line.
            for (qsizetype k = 1; k + 1 < flat.size(); ++k) {
                const int v = appendVert(flat.at(k));
                prims.append(Prim(Prim::Line, prev, v));
                prev = v;
            }
            prims.append(Prim(Prim::Line, prev, indexOf(p.end)));
        } else {
            prims.append(Prim(Prim::Line, s, indexOf(p.end)));
        }
    }
    out->verts = VertList(verts);
    out->prims = PrimList(prims);
    // Works on the members, so it has to follow both assignments above.
    out->simplifyLines(kTinySegment);
    return out;
}

Shape *Shape::toWorldPath(Shape *shape, float tolerance, const Matrix2 &extra)
{
    if (shape->type() == ShapeType::Group) {
        GroupShape *group = newWorldGroup(shape);
        const auto *source = static_cast<GroupShape *>(shape);
        // The result keeps the nesting of the source. extra is handed down unchanged, because each
        // leaf applies it once to its own global transform.
        for (Shape *c = source->firstChild(); c; c = GroupShape::nextSibling(c))
            group->addChild(toWorldPath(c, tolerance, extra), true);
        return group;
    }
    if (shape->type() == ShapeType::VirtualArray) {
        GroupShape *group = newWorldGroup(shape);
        // The copies are ours once handed out; each goes as soon as it is converted.
        const QList<Shape *> copies = static_cast<ArrayShape *>(shape)->generatedShapes();
        for (Shape *copy : copies) {
            group->addChild(toWorldPath(copy, tolerance, extra), true);
            delete copy;
        }
        return group;
    }
    return makeWorldPath(shape, tolerance, extra);
}

void Shape::collectWorldPaths(Shape *shape, QList<Shape *> &list, float tolerance,
                              const Matrix2 &extra)
{
    switch (shape->type()) {
    case ShapeType::Group: {
        const auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            collectWorldPaths(c, list, tolerance, extra);
        return;
    }
    case ShapeType::Bitmap:
    // Bitmaps and arrays add nothing to this list, whereas toWorldPath does expand an array into
    // its copies.
    case ShapeType::VirtualArray:
        return;
    default:
        break;
    }
    PathShape *path = makeWorldPath(shape, tolerance, extra);
    // A path in one piece goes into the list itself, and the list's owner then has to delete it.
    if (path->prims.size() < 2 || !path->isMultiPart()) {
        list.append(path);
        return;
    }
    // The list may hold paths of shapes visited earlier; the loop below touches just the parts
    // appended from this index on.
    const qsizetype first = list.size();
    path->breakApart(list);
    // The parts are world paths as much as the whole was.
    for (qsizetype k = first; k < list.size(); ++k) {
        auto *part = static_cast<PathShape *>(list.at(k));
        part->setDerived(true);
        part->direction = path->direction;
    }
    // Last, because the loop still reads the direction from it. In this case the list holds the
    // parts and not the whole.
    delete path;
}

PathShape *Shape::makeDockingPath(Shape *shape, float tolerance)
{
    // A bar code docks by its bounding box, not by the outlines of its bars.
    if (shape->type() != ShapeType::BarCode)
        return makeWorldPath(shape, tolerance, Matrix2::identity);
    // boundsRect is read directly below, so stale bounds have to be brought up to date first.
    if (shape->flags.hasCache(ShapeFlags::BoundsStale | ShapeFlags::HullBoundsStale)) {
        shape->updateBounds();
        shape->flags.setCache(ShapeFlags::BoundsStale | ShapeFlags::HullBoundsStale, false);
    }
    const Rect2 box = shape->boundsRect;
    RectShape rect;
    rect.halfWidth = box.width / 2.0f;
    rect.halfHeight = box.height / 2.0f;
    // The rectangle is described by half sizes around its centre, the box by a corner: x 10 and
    // width 40 give a half width of 20 centred at 30.
    rect.setTransform(Matrix2::fromTranslation(
        Point2(box.x + box.width / 2.0f, box.y + box.height / 2.0f)));
    return makeWorldPath(&rect, tolerance, Matrix2::identity);
}

bool PathShape::simplifyLines(float tolerance)
{
    // The lists are only copied once something is to change in them.
    QList<Prim> list = prims;
    const QList<Vert> &v = verts;
    bool removedTiny = false;

    // Tiny segments, from the back so that "next" is always the surviving one.
    {
        std::vector<bool> gone;
        qsizetype next = -1;
        // Ends at 1, so the first primitive is never removed here, however short it is.
        for (qsizetype i = list.size() - 1; i >= 1; --i) {
            const Prim p = list.at(i);
            if (!p.isLine() || vertDistance(v.at(p.start), v.at(p.end)) > tolerance) {
                next = i;
                continue;
            }
            // The gap is closed by moving a neighbour's end: of 0-1, 1-2 and 2-3 with a tiny 1-2,
            // the first becomes 0-2. The changed neighbour is measured next with its new end, so a
            // chain of tiny steps stops collapsing once the joined length exceeds the tolerance.
            // If the previous primitive does not join, the next one is moved back instead.
            if (list.at(i - 1).end == p.start)
                list[i - 1].end = p.end;
            else if (next >= 0 && list.at(next).start == p.end)
                list[next].start = p.start;
            if (gone.empty())
                gone.assign(size_t(list.size()), false);
            gone[size_t(i)] = true;
            removedTiny = true;
        }
        if (removedTiny) {
            QList<Prim> kept;
            kept.reserve(list.size());
            for (qsizetype i = 0; i < list.size(); ++i)
                if (!gone[size_t(i)])
                    kept.append(list.at(i));
            list = kept;
        }
    }
    const qsizetype vertsBefore = verts.size();
    // Stored before compactVertices runs, so that it works from the primitives that are left.
    if (removedTiny)
        prims = PrimList(list);
    compactVertices();
    const bool countChanged = verts.size() != vertsBefore;

    // Collinear pairs: one pass merges every other join at most, so repeat.
    int merged = 0;
    if (prims.size() > 1) {
        // Read again, because compactVertices has run since the earlier copy was taken.
        list = prims;
        for (bool again = true; again;) {
            again = false;
            const QList<Vert> &w = verts;
            std::vector<bool> gone;
            for (qsizetype j = list.size() - 2; j >= 0; --j) {
                const Prim a = list.at(j);
                const Prim b = list.at(j + 1);
                // The start vertex is never merged away, even in the middle of a straight run,
                // since startVertex has to go on naming a point of the path.
                if (!a.isLine() || !b.isLine() || a.end != b.start || a.end == startVertex)
                    continue;
                const Point2 pa(w.at(a.start).x, w.at(a.start).y);
                const Point2 pb(w.at(a.end).x, w.at(a.end).y);
                const Point2 pc(w.at(b.end).x, w.at(b.end).y);
                if (pa == pc)
                    continue; // a spike back to its start has no line to lie on
                float t = 0.0f;
                const float d = distanceToLineParam(pb, pa, pc, t);
                // Written as a negated comparison so that a distance that is not a number also
                // keeps the join. A t outside 0 to 1 means the middle point lies beyond the ends,
                // where the path doubles back and one line would cut off part of it.
                if (!(d < kCollinear) || t < 0.0f || t > 1.0f)
                    continue;
                list[j].end = b.end;
                if (gone.empty())
                    gone.assign(size_t(list.size()), false);
                gone[size_t(j + 1)] = true;
                ++merged;
                again = true;
                // Four lines in a row, 0-1 to 3-4, become 0-2 and 2-4 in the first pass and 0-4 in
                // the second. The third finds nothing and ends the loop.
                --j; // the pair before waits for the next pass
            }
            if (again) {
                QList<Prim> kept;
                kept.reserve(list.size());
                for (qsizetype i = 0; i < list.size(); ++i)
                    if (!gone[size_t(i)])
                        kept.append(list.at(i));
                list = kept;
            }
        }
        if (merged > 0)
            prims = PrimList(list);
    }
    if (merged > 0 && debugLogFlag.load())
        qDebug() << "removed" << merged << "linear segs";
    // countChanged covers the case where vertices were dropped although no primitive was. An
    // untouched path keeps its cached state and returns false.
    if (removedTiny || merged > 0 || countChanged) {
        invalidate();
        return true;
    }
    return false;
}
