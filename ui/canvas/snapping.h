#pragma once

// The one snapping routine every tool passes its points through (grid
// points, characteristic points of nearby shapes, crossings of outlines),
// and the small pickers tools share: the segment nearest to a point, the
// segment beside a vertex, and the Shift constraint of a drag. Distances are
// in design units; pixel thresholds are turned into design units with the
// view's design units per pixel, so snapping feels the same at every zoom.

#include "app/core/point2.h"

class Shape;

// What a snap found. A reset result has no shape, indices -1, kind 0 and
// distance 1e26; its point is left as it was.
struct SnapResult
{
    Shape *shape = nullptr; // the top-level shape; none for grid snaps
    int index = -1;         // vertex or segment index of the hit
    Point2 point;
    int kind = 0;           // SnapKind, 0 nothing
    int index2 = -1;
    Shape *subShape = nullptr; // the path shape inside shape that carries the hit
    float distance = 1e26f;    // from the input point, penalties included

    void reset();
};

enum SnapKind : int {
    SnapCentre = 1,
    SnapVertex = 2,
    SnapControl1 = 4,
    SnapControl2 = 5,
    SnapOutline = 6,
    SnapMidpoint = 7,
    SnapCrossing = 8,
    SnapGrid = 9,
};

// Flags of snapPoint; the hit-test bits (HitFlags) go on to Shape::hitTest.
enum SnapFlags : int {
    SnapSkipControl1AtNode = 0x10,
    SnapSkipControl2AtNode = 0x20,
    SnapNoGrid = 0x200,
    SnapSkipLocked = 0x4000,
    SnapSkipOutlineAtNode = 0x8000,
    SnapNoAltReach = 0x40000000,
};

// Pixel distances of the routine.
constexpr float kGridSnapPixels = 12.0f;
constexpr float kGridPenaltyPixels = 4.0f;
constexpr float kGridPenaltyAltPixels = 16.0f;
constexpr float kOutlinePenaltyPixels = 2.0f;
constexpr float kCrossingPixels = 8.0f;
constexpr float kAltReach = 3.0f;
constexpr int kMaxCrossingCandidates = 29;

// Moves p to the best target in range and fills out (when given) for the
// target that won; p stays as it is when nothing is in range. edited is the
// shape being edited (or none) with the vertex or segment indices being
// moved (-1 none); skipSelected keeps a dragged selection from attracting.
void snapPoint(Point2 &p, bool objectSnap, bool gridSnap, Shape *edited, int node, int otherNode,
               SnapResult *out, int flags, bool skipSelected);
// snapPoint with object and grid snapping as the preferences (the current
// device first) have them.
void snapPointDefault(Point2 &p, Shape *edited, int node, int otherNode, SnapResult *out,
                      int flags, bool skipSelected);

struct SegmentHit
{
    int segment = -1;
    float t = 0.0f; // parameter along the segment, 0 to 1
    Shape *shape = nullptr;
};

// The segment of shape nearest to p; tolerance is the search radius on
// entry and the distance found on exit.
bool nearestSegment(const Point2 &p, Shape *shape, SegmentHit &hit, float &tolerance);
// The segment nearest to p over the whole open document: groups are walked
// member by member, group shapes themselves, shapes on hidden layers and
// locked shapes are left out. tolerance is the search radius on entry and
// the distance found on exit (1e26 when nothing lay within it).
bool nearestSegmentInDocument(const Point2 &p, SegmentHit &hit, float &tolerance);
// Among the segments that start or end at vertex, the one nearest to p
// within tolerance.
bool segmentAtVertex(Shape *shape, int vertex, const Point2 &p, float tolerance, int &segment);
// The drag vector turned to the nearest of horizontal, vertical or 45
// degrees; a zero coordinate counts as positive.
Point2 constrainAngle(const Point2 &v);
// The same, the diagonal keeping the larger coordinate instead of the
// length (the measure tool's reading).
Point2 constrainAngleKeepingExtent(const Point2 &v);
