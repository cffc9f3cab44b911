// Joining loose paths end to end: copies are joined in batches of their own
// first, then everything once more, each batch searching free ends through a
// grid of end points that follows the joins as they happen.

#include "geometry/join/shapejoiner.h"

#include "app/core/appstate.h"
#include "app/core/progress.h"
#include "geometry/join/duplicatefinder.h"
#include "geometry/join/undoclosegaps.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/spatialgrid.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// One free end in world coordinates: the end point and the point that gives
// the direction the path arrives from there.
struct FreeEnd
{
    Point2 point;
    Point2 toward;
};

bool validPrim(const PathShape *path, const Prim &p)
{
    const int n = int(path->verts.size());
    return p.start >= 0 && p.start < n && p.end >= 0 && p.end < n;
}

// The end of the path's first part ([0]) and its start ([1]). For a curve
// the direction comes from its second control point at either end.
bool freeEnds(const Shape *shape, const PathShape *path, FreeEnd out[2])
{
    int first = 0, previous = 0;
    if (!path->findPartBreak(first, previous))
        return false;
    const Prim &last = path->prims.at(previous);
    const Prim &start = path->prims.at(first);
    if (!validPrim(path, last) || !validPrim(path, start))
        return false;
    const Matrix2 m = shape->globalTransform();
    auto control = [&](const Prim &p) {
        const Vert &e = path->verts.at(p.end);
        return Point2(e.c1x, e.c1y);
    };
    out[0].point = m.map(path->vertexPoint(last.end));
    out[0].toward = m.map(last.isCubic() ? control(last) : path->vertexPoint(last.start));
    out[1].point = m.map(path->vertexPoint(start.start));
    out[1].toward = m.map(start.isCubic() ? control(start) : path->vertexPoint(start.end));
    return true;
}

// In double precision, as PathShape::joinWith measures: a float distance
// could come out just below the one the join then refuses as too far.
double distance(const Point2 &p, const Point2 &q)
{
    const double dx = double(p.x) - q.x;
    const double dy = double(p.y) - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The gap handed to the join: the next float above the distance, so that
// no rounding on either side makes the join refuse the pair it was given.
float gapFor(double d)
{
    return std::nextafter(float(d), std::numeric_limits<float>::max());
}

void appendPresent(QList<Shape *> &to, const QList<Shape *> &from)
{
    for (Shape *s : from)
        if (s)
            to.append(s);
}

} // namespace

ShapeJoiner::~ShapeJoiner()
{
    progressDialog.reset();
    qDeleteAll(newShapes);
}

bool ShapeJoiner::isJoinable(Shape *shape) const
{
    return shape && shape->type() == ShapeType::Path && !shape->parent
           && !(recordUndo && shape->isLocked());
}

void ShapeJoiner::discardJoined()
{
    qDeleteAll(newShapes);
    newShapes.clear();
    consumedShapes.clear();
}

bool ShapeJoiner::cancel()
{
    progressDialog.reset();
    discardJoined();
    return false;
}

bool ShapeJoiner::joinBatch(const QList<Shape *> &batch, int progressBase, QList<Shape *> &output)
{
    SpatialGrid grid;
    grid.buildQuiet(batch, EndPoints);
    output = batch;
    const int n = int(output.size());
    // What the end search asks of every candidate, worked out once per path:
    // free ends, layer, whether it can be joined at all, and its index.
    // Only live paths of this batch are listed: grid cells may still name a
    // merged path whose bounds did not quite cover the cell of an end, so
    // candidates are looked up here before they are touched.
    struct Entry
    {
        int position = -1;
        bool closed = false;
        bool open = false; // joinable, with primitives and free ends
        const LayerPaletteEntry *layer = nullptr;
        FreeEnd ends[2];
    };
    auto describe = [this](Shape *s, int position) {
        Entry e;
        e.position = position;
        e.closed = s->isClosed();
        e.layer = s->cutIndexPtr();
        e.open = isJoinable(s) && !s->toPath()->prims.isEmpty() && freeEnds(s, s->toPath(), e.ends);
        return e;
    };
    QHash<Shape *, Entry> live;
    live.reserve(n);
    for (int i = 0; i < n; ++i)
        if (Shape *s = output.at(i))
            live.insert(s, describe(s, i));

    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    QSet<Shape *> near;
    for (int i = 0; i < n;) {
        Shape *a = output.at(i);
        if (!a) {
            ++i;
            continue;
        }
        const Entry ea = live.value(a);
        if (ea.closed || !isJoinable(a) || a->toPath()->prims.isEmpty()) {
            ++i;
            continue;
        }
        if (progressDialog
            && (progressIntervalMs <= 0 || sinceUpdate.elapsed() > progressIntervalMs)) {
            progressDialog->setValue(progressBase + i);
            sinceUpdate.restart();
            if (progressDialog->wasCanceled())
                return false;
        }
        if (!ea.open) {
            ++i;
            continue;
        }

        double bestDistance = tolerance;
        float bestScore = 1e23f;
        Shape *winner = nullptr;
        for (const FreeEnd &end : ea.ends) {
            Point2 along = end.point - end.toward;
            along.normalize();
            grid.queryNear(end.point, tolerance, near);
            for (Shape *b : std::as_const(near)) {
                if (b == a)
                    continue;
                const auto found = live.constFind(b);
                if (found == live.constEnd())
                    continue;
                const Entry &eb = found.value();
                if (!eb.open || eb.layer != ea.layer)
                    continue;
                for (const FreeEnd &other : eb.ends) {
                    const double d = distance(end.point, other.point);
                    if (!(d <= bestDistance))
                        continue;
                    Point2 into = other.toward - other.point;
                    into.normalize();
                    const float score = 1.0f - (along.x * into.x + along.y * into.y);
                    if (d < bestDistance || score < bestScore) {
                        bestDistance = d;
                        bestScore = score;
                        winner = b;
                    }
                }
            }
        }
        if (!winner) {
            ++i;
            continue;
        }
        PathShape *joined = a->toPath()->joinWith(winner->toPath(), gapFor(bestDistance), kCloseTolerance);
        if (!joined) {
            ++i;
            continue;
        }
        grid.remove(winner);
        grid.remove(a);
        newShapes.insert(joined);
        output[i] = joined;
        output[live.value(winner).position] = nullptr;
        live.remove(a);
        live.remove(winner);
        for (Shape *merged : {a, winner}) {
            if (newShapes.remove(merged))
                delete merged;
            else
                consumedShapes.insert(merged);
        }
        live.insert(joined, describe(joined, i));
        grid.insert(joined);
        // The same index again: the joined path may reach further.
    }
    return true;
}

bool ShapeJoiner::joinShapes()
{
    // The tolerance may come from a preference; gap closing would bridge
    // every gap under one that is not a number.
    if (!(tolerance >= 0.0f) || !std::isfinite(tolerance)) {
        qWarning() << "Join shapes: unusable tolerance" << tolerance;
        return true;
    }
    // A shape listed twice would be merged twice.
    QList<Shape *> input;
    QSet<Shape *> seen;
    for (Shape *s : std::as_const(inputShapes)) {
        if (s && !seen.contains(s)) {
            seen.insert(s);
            input.append(s);
        }
    }
    QList<Shape *> leaves;
    QSet<Shape *> leafSet;
    for (Shape *s : std::as_const(input)) {
        const QList<Shape *> members = s->type() == ShapeType::Group
                                           ? static_cast<GroupShape *>(s)->leafShapes()
                                           : QList<Shape *>{s};
        for (Shape *m : members) {
            if (isJoinable(m) && !leafSet.contains(m)) {
                leafSet.insert(m);
                leaves.append(m);
            }
        }
    }
    DuplicateFinder finder;
    finder.inputShapes = leaves;
    QList<Shape *> matches;
    finder.find(kDuplicateTolerance, &matches);

    ArrayShape *array = nullptr;
    if (recordUndo) {
        for (Shape *s : std::as_const(input)) {
            if (!s->owningArray)
                continue;
            if (array && array != s->owningArray) {
                array = nullptr;
                break;
            }
            array = s->owningArray;
        }
    }

    if (showProgress) {
        ProgressDialogRequest request;
        request.context = "JoinShapes";
        request.label = "Join Lines";
        request.minimum = 0;
        request.maximum = int(input.size());
        request.minimumWidth = 300;
        request.minimumDurationMs = 100;
        request.cancelButton = true;
        progressDialog = openProgressDialog(request);
        if (progressDialog)
            progressDialog->setValue(0);
    }
    newShapes.clear();
    consumedShapes.clear();

    QList<Shape *> results;
    const QList<Shape *> &dups = finder.duplicates;
    if (!dups.isEmpty()) {
        // Each batch holds at most one copy of any shape, so no copy is
        // joined onto the shape it lies on.
        std::vector<char> taken(size_t(dups.size()), 0);
        QSet<Shape *> takenSet;
        int base = 0;
        for (;;) {
            QList<Shape *> batch;
            QSet<Shape *> usedMatches;
            for (qsizetype k = 0; k < dups.size(); ++k) {
                if (taken[size_t(k)] || usedMatches.contains(matches.at(k)))
                    continue;
                taken[size_t(k)] = 1;
                usedMatches.insert(matches.at(k));
                batch.append(dups.at(k));
                takenSet.insert(dups.at(k));
            }
            if (batch.isEmpty())
                break;
            QList<Shape *> out;
            if (!joinBatch(batch, base, out))
                return cancel();
            appendPresent(results, out);
            base += int(batch.size());
            if (base >= dups.size())
                break;
        }
        QList<Shape *> rest;
        for (Shape *s : std::as_const(leaves))
            if (!takenSet.contains(s))
                rest.append(s);
        QList<Shape *> out;
        if (!joinBatch(rest, base, out))
            return cancel();
        appendPresent(results, out);
        for (Shape *s : std::as_const(input))
            if (!leafSet.contains(s))
                results.append(s);
    } else {
        results = input;
    }

    QList<Shape *> finalOutput;
    if (!joinBatch(results, 0, finalOutput))
        return cancel();
    const bool changed = !consumedShapes.isEmpty() || !newShapes.isEmpty();

    QList<Shape *> selection;
    QList<UndoCloseGaps *> gapSteps;
    for (Shape *s : std::as_const(finalOutput)) {
        if (!s)
            continue;
        selection.append(s);
        if (!isJoinable(s))
            continue;
        if (!recordUndo || newShapes.contains(s)) {
            s->toPath()->closeGaps(tolerance, false);
            continue;
        }
        // A path that stays in the document: its closing is undone with
        // the join.
        auto *step = new UndoCloseGaps(s->toPath(), tolerance);
        if (step->changed)
            gapSteps.append(step);
        else
            delete step;
    }
    progressDialog.reset();

    if (!recordUndo) {
        resultList = selection;
        newShapes.clear();
        qDeleteAll(consumedShapes);
        consumedShapes.clear();
        return true;
    }
    if (!changed && gapSteps.isEmpty())
        return true;

    UndoManager &undo = *appState().undoManager;
    undo.beginGroup();
    // Inside a caller's group (Trim, Add line) that group keeps its own name.
    if (undo.openGroups.count == 1)
        undo.setGroupName(QStringLiteral("Join shapes"));
    for (UndoCloseGaps *step : std::as_const(gapSteps))
        undo.push(step);
    if (changed) {
        undo.push(new UndoChangeSelection(selection));
        QList<Shape *> added;
        for (Shape *s : std::as_const(selection))
            if (newShapes.remove(s))
                added.append(s);
        if (!added.isEmpty())
            undo.push(new UndoAddNewShapes(added, array, false));
        QList<Shape *> consumed;
        for (Shape *s : std::as_const(leaves))
            if (consumedShapes.contains(s))
                consumed.append(s);
        if (!consumed.isEmpty())
            undo.push(new UndoDeleteShapes(consumed, false, false));
        consumedShapes.clear();
    }
    undo.endGroup();
    return true;
}
