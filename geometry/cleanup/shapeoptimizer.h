#pragma once

// Smooth / Optimize: paths smoothed by a moving average along their length,
// then refitted with arcs and lines, replacing the originals as one undo group.

#include <QList>

class PathShape;

// The optimize dialog owns it and runs it again whenever a switch or slider
// changes; the smoothing result is kept per smoothing distance, since only it
// is costly.
class ShapeOptimizer
{
public:
    ShapeOptimizer() = default;
    ~ShapeOptimizer();
    ShapeOptimizer(const ShapeOptimizer &) = delete;
    ShapeOptimizer &operator=(const ShapeOptimizer &) = delete;

    // Millimetres. A smoothing distance of 0 smooths nothing; a negative
    // tolerance skips its fitting, 0 still fits. false (nothing pushed) when
    // there is nothing to optimize.
    bool run(float smoothing, float arcTolerance, float lineTolerance);

    QList<PathShape *> input;    // not owned
    QList<PathShape *> smoothed; // world-space, owned
    float smoothedDistance = 0.0f;
    // The new paths of the last run; owned by its undo group once pushed.
    QList<PathShape *> results;

private:
    void rebuildCache(const QList<PathShape *> &paths, float smoothing);
};
