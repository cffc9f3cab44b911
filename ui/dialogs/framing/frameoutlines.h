#pragma once

// The seven outlines the live-framing dialog can trace, computed at once
// from the shapes it frames: the bounds and the convex hull of the whole job
// and of each outermost shape, the contours of the outermost shapes, of all
// shapes and of the shapes on tool layers. Needs no widget except the
// progress dialog of the containment tree, which comes through the
// program's progress factory.

#include "CoreGui/laser/framepath.h"
#include "app/core/rect2.h"

#include <QList>
#include <QSet>

class CylinderCorrection;
class PathShape;
class Shape;

class FrameOutlines
{
public:
    enum PathId { BoundsAll, BoundsEach, HullAll, HullEach, ContourOuter, ContourAll, ContourTool, PathCount };

    FrameOutlines() = default;
    ~FrameOutlines();
    FrameOutlines(const FrameOutlines &) = delete;
    FrameOutlines &operator=(const FrameOutlines &) = delete;

    // Recomputes everything from shapes; an empty list leaves it all as it
    // was. The shapes in skip are framed but move no top-level shape.
    // moved: how far the shapes stand moved from where the outline is to be
    // kept (the paths and the job bounds are stored minus it).
    void compute(const QList<Shape *> &shapes, const QSet<Shape *> &skip, const Point2 &moved);
    // Appends the shape's world-space paths, one per connected part.
    void collectPaths(Shape *shape);
    // Greedy nearest neighbour from (0, 0): the path whose first point is
    // nearest (squared, in float) to where the last one ended comes next;
    // of equals, the one standing earliest after the swaps so far.
    void orderPaths();
    // Deletes the collected paths and empties the seven outlines.
    void clear();

    const FramePath &path(PathId id) const { return framePaths[id]; }

    bool imageBounds = false;                // images framed by their content
    CylinderCorrection *cylinder = nullptr;  // not owned; null: no correction
    int cylinderAxis = 0;                    // 0 wraps along X, else along Y

    QList<PathShape *> paths; // owned, world coordinates
    FramePath framePaths[PathCount];
    QList<Shape *> topLevel; // not owned: what the live transform moves
    Rect2 jobBounds;         // zero until a computation found a vertex
};
