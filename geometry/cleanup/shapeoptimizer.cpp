// The moving-average smoothing over a ring of eight samples, the copy, bake
// and fit passes with their timings, and the undo group that swaps the paths.

#include "geometry/cleanup/shapeoptimizer.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/linemath.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathwalker.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <cmath>

namespace {

constexpr int kRing = 8;
// Paths no longer than this are left as they are.
constexpr float kShortest = 0.01f;
// A new point this close to the line through the last two replaces the last.
constexpr float kCollinear = 5e-5f;
// Past this many samples the walk would eat memory for nothing a laser could
// show; such a path is left unsmoothed.
constexpr double kMostSamples = double(1 << 24);

Point2 ringMean(const Point2 (&ring)[kRing])
{
    // Summed in double so eight equal samples give back exactly that point.
    double x = 0.0, y = 0.0;
    for (const Point2 &p : ring) {
        x += double(p.x);
        y += double(p.y);
    }
    return {float(x * 0.125), float(y * 0.125)};
}

// Replaces p's geometry by its moving average over a window of d.
void smoothPath(PathShape *p, float smoothing)
{
    if (p->prims.isEmpty())
        return;
    const float L = float(p->length(nullptr));
    float d = smoothing;
    if (3.0f * d > L)
        d = L / 3.0f;
    if (!(L > kShortest))
        return;
    const double count = double(L / d * 8.0f + 0.5f);
    if (!(d > 0.0f) || !std::isfinite(count) || count > kMostSamples) {
        if (debugLogFlag.load())
            qDebug() << "Smoothing skipped, length" << L << "step" << d;
        return;
    }
    const int n = int(count);
    const float s = d / 8.0f;

    const Vert &first = p->verts.at(p->prims.first().start);
    const Vert &last = p->verts.at(p->prims.last().end);
    const bool closed = last.x == first.x && last.y == first.y;
    const Point2 start(first.x, first.y);

    PathWalker walker;
    walker.wrap = closed;
    walker.setShape(p);
    Point2 ring[kRing];
    if (closed) {
        // Start the window behind the start, so the average is centred on it.
        walker.advanceByChord(float(n - kRing) * s, false);
        for (int k = 1; k < kRing; ++k) {
            ring[k] = walker.position();
            walker.advanceByChord(s, false);
        }
    } else {
        for (Point2 &r : ring)
            r = start;
    }

    QList<Point2> out;
    for (int i = 0; i < n; ++i) {
        ring[i % kRing] = walker.position();
        const Point2 q = ringMean(ring);
        if (i >= 2 && distanceToLine(q, out.at(out.size() - 2), out.last()) < kCollinear)
            out.removeLast();
        out.append(q);
        walker.advanceByChord(s, false);
    }
    if (!closed) {
        // Drain the window into the end point.
        for (int j = n; j < n + kRing; ++j) {
            ring[j % kRing] = walker.position();
            out.append(ringMean(ring));
        }
    }
    if (out.size() <= 2)
        return;

    QList<Vert> verts;
    QList<Prim> prims;
    verts.reserve(out.size());
    for (const Point2 &q : std::as_const(out)) {
        Vert v(q.x, q.y);
        v.c0x = v.c1x = 1.0f;
        v.c0y = v.c1y = 0.0f;
        verts.append(v);
    }
    const int m = int(out.size());
    for (int i = 0; i + 1 < m; ++i)
        prims.append(Prim(Prim::Line, i, i + 1));
    if (closed)
        prims.append(Prim(Prim::Line, m - 1, 0));
    p->verts = VertList(verts);
    p->prims = PrimList(prims);
    p->startVertex = -1;
    p->flags.setCache(ShapeFlags::StaleMask | ShapeFlags::ClosedStale | ShapeFlags::ContinuousStale);
}

qint64 micros(qint64 nanos)
{
    return nanos / 1000;
}

} // namespace

ShapeOptimizer::~ShapeOptimizer()
{
    qDeleteAll(smoothed);
}

void ShapeOptimizer::rebuildCache(const QList<PathShape *> &paths, float smoothing)
{
    qDeleteAll(smoothed);
    smoothed.clear();
    const float tolerance = outputTolerance() * 0.5f;
    for (PathShape *source : paths) {
        QList<Shape *> parts;
        Shape::collectWorldPaths(source, parts, tolerance);
        for (Shape *part : std::as_const(parts)) {
            auto *p = static_cast<PathShape *>(part);
            smoothPath(p, smoothing);
            // World paths carry the power scale in their control points; the
            // replacement keeps the user's setting in the shape itself.
            p->powerScale = source->powerScale;
            p->owningArray = source->owningArray;
            smoothed.append(p);
        }
    }
}

bool ShapeOptimizer::run(float smoothing, float arcTolerance, float lineTolerance)
{
    QElapsedTimer timer;
    timer.start();
    // What the list named belongs to the previous run's undo group.
    results.clear();

    // Only top-level paths can be taken out of the document and replaced, and
    // the deletion keeps locked ones, which would leave them doubled.
    QList<PathShape *> paths;
    for (PathShape *p : std::as_const(input))
        if (p && !p->parent && !p->isLocked())
            paths.append(p);
    if (paths.isEmpty())
        return false;

    QList<PathShape *> working;
    if (smoothing == 0.0f) {
        working = paths;
    } else {
        if (smoothing != smoothedDistance) {
            timer.restart();
            rebuildCache(paths, smoothing);
        }
        working = smoothed;
    }
    const qint64 smoothNs = timer.nsecsElapsed();
    smoothedDistance = smoothing;

    qint64 copyNs = 0, bakeNs = 0, arcNs = 0, lineNs = 0;
    QElapsedTimer step;
    for (PathShape *source : std::as_const(working)) {
        step.start();
        PathShape *copy = source->clone();
        // Smoothed sources are temporary world paths; the copy is a document shape.
        copy->setDerived(false);
        copyNs += step.nsecsElapsed();

        step.start();
        copy->bakeTransform(1);
        bakeNs += step.nsecsElapsed();

        if (arcTolerance >= 0.0f) {
            step.start();
            copy->fitArcs(arcTolerance);
            arcNs += step.nsecsElapsed();
        }
        if (lineTolerance >= 0.0f) {
            step.start();
            copy->fitLines(lineTolerance);
            lineNs += step.nsecsElapsed();
        }
        copy->owningArray = source->owningArray;
        results.append(copy);
    }

    if (debugLogFlag.load())
        qDebug() << "Smooth:" << micros(smoothNs) << "uS  Copy:" << micros(copyNs) << "uS  Bake:" << micros(bakeNs)
                 << "uS  Arc:" << micros(arcNs) << "uS  Line:" << micros(lineNs) << "uS";

    UndoManager &history = *appState().undoManager;
    history.beginGroup();
    history.setGroupName(QCoreApplication::translate("ShapeOptimizer", "Smooth / Optimize shapes"));
    QList<ArrayShape *> owners;
    for (const PathShape *r : std::as_const(results))
        if (!owners.contains(r->owningArray))
            owners.append(r->owningArray);
    for (ArrayShape *owner : std::as_const(owners)) {
        QList<Shape *> added;
        for (PathShape *r : std::as_const(results))
            if (r->owningArray == owner)
                added.append(r);
        history.push(new UndoAddNewShapes(added, owner, false));
    }
    const QList<Shape *> newSelection(results.cbegin(), results.cend());
    history.push(new UndoChangeSelection(newSelection));
    const QList<Shape *> doomed(paths.cbegin(), paths.cend());
    history.push(new UndoDeleteShapes(doomed, false, false));
    history.endGroup();
    return true;
}
