#pragma once

// Frame segments of a rotary job: the red light can trace only what lies
// under the field, so the design is cut along the wrapped axis into
// segments, each with the convex outline of the design inside it, placed so
// that the segment's middle lands at the output centre. Plain logic beside
// the slice planning, whose targets and wrap rules it shares.

#include "app/core/point2.h"
#include "ui/galvo/rotary/rotaryplan.h"

#include <QList>

#include <cstdint>

// A slice whose shape lists stay empty, with the outline the red light
// traces for it (mm, already shifted to the output centre).
struct RotaryFrameSegment : RotarySlice
{
    QList<Point2> outline;
};

// Curves of the frame paths are flattened within this (mm).
constexpr float kFramePathTolerance = 0.05f;
// Deepest a segment's chord may lie below the surface (mm).
constexpr float kFrameChordDepth = 1.5f;

// Equal arcs per rotation of an object of that diameter whose chords lie
// no deeper than kFrameChordDepth; at least 3.
int32_t rotaryFrameArcs(float diameter);

// Appends the world paths of the plan's source shapes (each once, those
// with an outline); the caller owns them.
void collectFramePaths(const CutPlan &plan, QList<Shape *> &out);

// The segments of the frame paths along the planner's axis, appended to
// out. Needs the planner's record, originSteps and halfField; sets its
// split, wrap and design extent. False, with nothing appended, when the
// paths have no extent.
bool planFrameSegments(RotaryPlanner &planner, const QList<Shape *> &framePaths,
                       QList<RotaryFrameSegment> &out);

// Removes segments without outline from the first on, keeping at least one.
void dropEmptySegments(QList<RotaryFrameSegment> &segments);
