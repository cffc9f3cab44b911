#pragma once

// The parametric shapes' outlines as plain lists in their local frame, copied
// into their generated paths; kept apart so the math is tested without shapes.

#include "app/core/point2.h"

#include <cstdint>
#include <memory>
#include <vector>

class PathShape;
class Shape;

// Quarter-circle factor of a cubic, (sqrt 2 - 1) * 4/3 in single precision.
extern const float kCircleFactor;

// Corner and point counts above this are cut down: a project file can ask for
// any number, and a million-point star is no one's intent.
constexpr int kMaxOutlineCount = 10000;

struct OutlineVertex
{
    Point2 pos;
    // Outgoing and incoming control points; (1, 0) is the neutral value that
    // line-only vertices carry.
    Point2 c0{1.0f, 0.0f};
    Point2 c1{1.0f, 0.0f};
    uint8_t flag = 0;
};

struct OutlineSegment
{
    bool curve = false;
    int start = 0;
    int end = 0;
};

struct Outline
{
    std::vector<OutlineVertex> vertices;
    std::vector<OutlineSegment> segments;
};

// Clamps a sides or points count to kMaxOutlineCount with a warning naming
// the shape (none when what is null); counts below 0 become 0 (both give
// empty outlines).
int clampOutlineCount(int n, const char *what);

// w, h: half sizes; r: corner radius, negative for concave corners.
Outline rectOutline(float w, float h, float r);
Outline ellipseOutline(float rx, float ry);
Outline polygonOutline(float rx, float ry, int sides);
Outline starOutline(float rx, float ry, float ratio, float bulge, int points);
Outline dualStarOutline(float rx, float ry, float ratio, float ratio2, float bulge, int points);

// The corner points of polygonOutline, for bounds.
std::vector<Point2> polygonCorners(float rx, float ry, int sides);
// The 129 × 4 points on the ellipse that its bounds are taken from.
std::vector<Point2> ellipseBoundsSamples(float rx, float ry);

// The common frame of every generator: the path is made on first use with the
// owner's transform and layer, then refilled with the outline and given the
// owner's cut order and power scale; its path-stale bit is cleared.
PathShape *fillGeneratedPath(const Shape &owner, std::unique_ptr<PathShape> &path,
                             const Outline &outline);
// What setTransform and translate of a generating shape pass on: the
// generated path follows the owner's own transform.
void followOwnerTransform(const Shape &owner, PathShape *path);
