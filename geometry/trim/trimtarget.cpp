// Finding the stretch to trim: the run of connected primitives through the
// picked one, every place it is cut, and the two cuts nearest the pick.

#include "geometry/trim/trimtarget.h"

#include "app/core/appstate.h"
#include "app/core/bezier.h"
#include "app/core/debuglog.h"
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace {

bool sameSpot(const Vert &a, const Vert &b)
{
    // An exact comparison of positions, not of vertex indices: separate vertices at the same
    // coordinates connect, while even the smallest gap ends the run.
    return a.x == b.x && a.y == b.y;
}

bool validPrim(const PathShape *path, int i)
{
    const Prim &p = path->prims.at(i);
    const int n = int(path->verts.size());
    return p.start >= 0 && p.start < n && p.end >= 0 && p.end < n;
}

} // namespace

void TrimTarget::clear()
{
    // The cut indices, the cut points and the collection are left alone. pick relies on this,
    // since it clears first and then reads the collection.
    target = nullptr;
    path = nullptr;
    run.clear();
    crossingShapes.clear();
}

bool TrimTarget::prepare(Shape *shape, int primitive, float t)
{
    clear();
    // An early return below thus leaves an invalid collection, and canRepick refuses until a later
    // prepare succeeds in collecting.
    collected = TrimCollection();
    pickedPosition = -1;
    cutIndex1 = -1;
    cutIndex2 = -1;
    // The pieces replace a top-level shape: a group member could not be
    // replaced in its group, and a locked shape would not be deleted.
    if (!shape || !shape->isPathType() || shape->parent || shape->isLocked() || !std::isfinite(t))
        return false;
    // The trim exchanges the shape for its pieces in the open document.
    ProjectDocument *doc = appState().document;
    if (!doc || !doc->containsShape(shape))
        return false;
    PathShape *outline = shape->toPath();
    if (!outline || primitive < 0 || primitive >= outline->prims.size())
        return false;
    const int n = int(outline->prims.size());
    // The whole outline is checked before anything is stored, so the vertex lookups further down
    // need no checks of their own.
    for (int i = 0; i < n; ++i)
        if (!validPrim(outline, i))
            return false;
    target = shape;
    path = outline;
    const Matrix2 world = shape->globalTransform();

    Rect2 area = shape->bounds();
    // Shapes that end just outside the bounds can still cut by a loose end, so the search reaches
    // out by the margin.
    if (area.width > 0.0f || area.height > 0.0f)
        area.grow(margin);
    QList<Shape *> candidates;
    doc->shapesTouchingRect(area, candidates, false);
    // The shape has to be tested against itself as well, because its own other primitives can cut
    // the run.
    if (!candidates.contains(shape))
        candidates.prepend(shape);

    // The run: neighbours that start exactly where the one before ends.
    auto zeroLength = [&](int i) {
        const Prim &p = outline->prims.at(i);
        return Point2::fuzzyEqual(outline->vertexPoint(p.start), outline->vertexPoint(p.end), kZeroLength);
    };
    auto follows = [&](int i, int next) {
        return sameSpot(outline->verts.at(outline->prims.at(i).end),
                        outline->verts.at(outline->prims.at(next).start));
    };
    run.append(primitive);
    // A zero-length neighbour is stepped over but not stored, so the run can skip numbers: with
    // primitives 0 to 4, 2 of no length and 1 picked, it is 0, 1, 3, 4. Positions in the run and
    // primitive indices are therefore different things.
    for (int i = primitive; i + 1 < n && follows(i, i + 1); ++i)
        if (!zeroLength(i + 1))
            run.append(i + 1);
    // Prepending keeps the run in ascending order, which the cut keys depend on.
    for (int i = primitive; i > 0 && follows(i - 1, i); --i)
        if (!zeroLength(i - 1))
            run.prepend(i - 1);
    closedRun = sameSpot(outline->verts.at(outline->prims.at(run.first()).start),
                         outline->verts.at(outline->prims.at(run.last()).end));

    TrimCrossingMap crossings;
    const float selfTolerance = curveTolerance();
    for (int p : std::as_const(run)) {
        // A curve that loops over itself is found here, as collectCrossings skips a primitive
        // against itself. The points are mapped first, because cuts are kept in world coordinates.
        if (outline->prims.at(p).isCubic()) {
            Point2 curve[4];
            outline->getBezierPoints(p, curve);
            for (Point2 &c : curve)
                c = world.map(c);
            QList<Point2> points;
            QList<float> params;
            bezierSelfIntersections(curve, selfTolerance, points, params);
            for (qsizetype k = 0; k < points.size(); ++k)
                crossings[p].append(TrimCrossing{p, params.at(k), points.at(k), shape});
        }
        Rect2 box;
        if (!primitiveWorldBounds(outline, p, box, &world))
            continue;
        for (Shape *c : std::as_const(candidates))
            collectCrossings(c, c, outline, p, box, crossings);
    }

    QMap<double, Point2> cuts;
    QSet<Shape *> cutters;
    for (auto it = crossings.constBegin(); it != crossings.constEnd(); ++it) {
        const int type = outline->prims.at(it.key()).type;
        if (type != Prim::Line && type != Prim::Cubic)
            continue;
        for (const TrimCrossing &c : it.value()) {
            if (!std::isfinite(c.t) || !std::isfinite(c.point.x) || !std::isfinite(c.point.y))
                continue;
            // A cut at the very end stays on its primitive, just before the
            // end; rounding below 0 must not move it to the one before.
            const double along = std::clamp(c.t, 0.0, 0.999999);
            // The key puts all cuts in order along the run: primitive 2 at 0.25 becomes 2.25.
            // Equal keys collapse to the last point inserted, but each shape that cuts there is
            // still recorded as a cutter.
            cuts.insert(double(c.primitive) + along, c.point);
            cutters.insert(c.shape);
        }
    }
    // Stored before the stretch is chosen, so that the collection can be used again even when this
    // pick fails.
    collected.shape = shape;
    collected.path = outline;
    collected.run = run;
    collected.closedRun = closedRun;
    collected.cuts = cuts;
    collected.crossingShapes = cutters;
    collected.from = primitive;
    collected.fromZeroLength = zeroLength(primitive);
    collected.valid = true;
    return pick(primitive, t);
}

bool TrimTarget::canRepick(const Shape *shape, int primitive) const
{
    // A zero-length primitive is on the run only as the one picked.
    return collected.valid && shape && shape == collected.shape && collected.run.contains(primitive)
           && (!collected.fromZeroLength || primitive == collected.from);
}

bool TrimTarget::repick(int primitive, float t)
{
    // The shape and the zero-length rule are checked in canRepick alone, so a caller must ask that
    // first.
    if (!collected.valid || !collected.run.contains(primitive))
        return false;
    return pick(primitive, t);
}

bool TrimTarget::pick(int primitive, float t)
{
    clear();
    pickedPosition = cutIndex1 = cutIndex2 = -1;
    auto fail = [this] {
        clear();
        pickedPosition = cutIndex1 = cutIndex2 = -1;
        return false;
    };
    const TrimCollection &c = collected;
    // A run without cuts has no stretch; it is not removed whole.
    if (c.cuts.isEmpty() || !std::isfinite(t))
        return fail();
    target = c.shape;
    path = c.path;
    run = c.run;
    closedRun = c.closedRun;
    crossingShapes = c.crossingShapes;
    const PathShape *outline = c.path;
    const QMap<double, Point2> &cuts = c.cuts;
    const Matrix2 world = target->globalTransform();
    // The pick is expressed on the same scale as the cut keys. With cuts at 0.4, 2.25 and 3.5, a
    // pick on primitive 2 at 0.6 is 2.6, and the stretch is 2.25 to 3.5.
    const double s0 = double(primitive) + double(t);
    double lo = s0, hi = s0;
    const QMap<double, Point2> &sorted = cuts;
    // lowerBound and upperBound together leave out a cut exactly at the pick, so the neighbours
    // lie strictly on either side of it.
    const auto atOrAbove = sorted.lowerBound(s0);
    const bool hasLower = atOrAbove != sorted.cbegin();
    const auto lower = hasLower ? std::prev(atOrAbove) : sorted.cend();
    const auto firstHigher = sorted.upperBound(s0);
    const bool hasHigher = firstHigher != sorted.cend();
    pickedPosition = int(run.indexOf(primitive));
    // Turns a cut key into a run position: in the run 0, 1, 3, 4 the key 3.25 belongs to primitive
    // 3, which is at position 2.
    auto position = [this](double s) { return int(run.indexOf(int(std::floor(s)))); };

    if (hasLower) {
        lo = lower.key();
        cutPoint1 = lower.value();
        cutIndex1 = position(lo);
    } else if (!closedRun) {
        // An open run without a cut on this side is trimmed up to its own end.
        cutPoint1 = world.map(outline->vertexPoint(outline->prims.at(run.first()).start));
        cutIndex1 = 0;
    } else {
        // A closed run goes on past its seam instead. With cuts at 0.4 and 2.25 and a pick at 0.1,
        // the stretch starts at 2.25 and runs round to 0.4.
        lo = cuts.lastKey();
        cutPoint1 = cuts.last();
        cutIndex1 = position(lo);
    }
    if (hasHigher) {
        hi = firstHigher.key();
        cutPoint2 = firstHigher.value();
        cutIndex2 = position(hi);
    } else if (!closedRun) {
        cutPoint2 = world.map(outline->vertexPoint(outline->prims.at(run.last()).end));
        cutIndex2 = int(run.size()) - 1;
    } else {
        hi = cuts.firstKey();
        cutPoint2 = cuts.first();
        cutIndex2 = position(hi);
    }

    // A closed run with a single cut comes to this: a cut at 1.5 and a pick at 0.2 give 1.5 for
    // both sides, which bounds no stretch.
    if (lo == hi) {
        if (debugLogFlag)
            qDebug() << "Two identical offsets invalid";
        return fail();
    }
    // The fraction is the parameter on the cut primitive, 0.25 for 2.25. It stays on that
    // primitive because prepare keeps each stored fraction below 1.
    t1 = float(lo - std::floor(lo));
    t2 = float(hi - std::floor(hi));
    return true;
}

void TrimTarget::apply(bool join)
{
    // Does nothing after a failed prepare. The record is not reset here, though trimPath takes its
    // target out of the document, so the caller must clear it before further use.
    if (target)
        trimPath(*this, join);
}

bool runScriptedTrim(Shape *shape, int primitive, float t)
{
    QElapsedTimer timer;
    timer.start();
    // A record of its own, prepared and applied within this call, so no edit can come between the
    // two and no stretch held elsewhere is disturbed.
    TrimTarget record;
    record.margin = TrimTarget::kMargin;
    if (!record.prepare(shape, primitive, t))
        return false;
    record.apply(true);
    if (debugLogFlag)
        qDebug().noquote() << QStringLiteral("Trim: ") + QString::number(timer.elapsed()) + QStringLiteral(" ms");
    return true;
}
