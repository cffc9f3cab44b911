// Frame segments: the length rule from the chord depth, bands without
// overlap, the outline of each band's geometry and its shift.

#include "ui/galvo/rotary/rotaryframeplan.h"

#include "geometry/hull/convexhull.h"
#include "job/finish/bandclip.h"
#include "job/plan/cutplan.h"
#include "model/shapes/shape.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Turns source outlines into convex frame outlines, one per segment along the wrapped axis. Paths
// gathered by collectFramePaths go to planFrameSegments, which has the planner measure them and
// set its split, then clips and hulls them band by band. rotaryFrameArcs supplies the arc length
// that a larger split size overrides, and dropEmptySegments thins the resulting list.
constexpr float kTwoPi = 6.2831854f;
constexpr int32_t kFewestArcs = 3;
constexpr float kMostArcs = 1.0e7f;

} // namespace

int32_t rotaryFrameArcs(float diameter)
{
    const float r = diameter / 2.0f;
    if (!(r > kFrameChordDepth))
        return kFewestArcs;
    // Half the angle of a chord at the depth limit. Diameter 100: acos(48.5 / 50) is about 0.2456,
    // and 6.2832 / 0.4912 gives 12.8, so 13 arcs.
    const float a = std::acos((r - kFrameChordDepth) / r);
    const float n = std::ceil(kTwoPi / (2.0f * a));
    // So large an object that the angle is lost in rounding: the arcs are
    // then so short that the split decides the length.
    if (!std::isfinite(n) || n > kMostArcs)
        return int32_t(kMostArcs);
    return std::max(int32_t(n), kFewestArcs);
}

void collectFramePaths(const CutPlan &plan, QList<Shape *> &out)
{
    QSet<Shape *> taken;
    for (auto it = plan.itemSource.cbegin(); it != plan.itemSource.cend(); ++it) {
        Shape *source = it.value();
        if (!source || taken.contains(source))
            continue;
        taken.insert(source);
        if (source->toPath())
            Shape::collectWorldPaths(source, out, kFramePathTolerance);
    }
}

bool planFrameSegments(RotaryPlanner &planner, const QList<Shape *> &framePaths,
                       QList<RotaryFrameSegment> &out)
{
    if (!planner.measureDesign(framePaths))
        return false;
    // Must precede the length below and setSliceTarget, which read circumference and wrapSteps.
    planner.updateSplit();
    const GalvoRotaryConfig &config = planner.config;
    const bool alongX = config.axis == 0;
    const float halfField = planner.halfField;
    const float s = std::max(config.splitSize,
                             planner.circumference / float(rotaryFrameArcs(config.diameter)));
    const int32_t count = rotaryPieceCount(planner.designLength, s);
    for (int32_t k = 0; k < count; ++k) {
        RotaryFrameSegment segment;
        segment.start = planner.designStart - halfField + float(k) * s;
        segment.end = segment.start + s;
        planner.setSliceTarget(segment);

        QList<Shape *> clipped;
        // Adding halfField returns to design coordinates; adding error follows the rotation as
        // rounded to whole motor steps.
        clipShapesToBand(framePaths, segment.start + halfField + segment.error,
                         segment.end + halfField + segment.error, alongX, clipped);
        ConvexHull hull;
        for (Shape *piece : std::as_const(clipped))
            hull.addPath(piece);
        qDeleteAll(clipped);
        hull.compute();

        // The rotated position goes to the output centre.
        Point2 p(0.0f, 0.0f);
        (alongX ? p.x : p.y) = (segment.center + segment.error) - (config.outputCenter - halfField);
        segment.outline.reserve(hull.hull.size());
        // With halfField 50, outputCenter 50 and a landed centre of 20, p is 20 along the axis, so
        // design position 70 moves to 50.
        for (const Point2 &q : std::as_const(hull.hull))
            segment.outline.append(q - p);
        out.append(segment);
    }
    return true;
}

void dropEmptySegments(QList<RotaryFrameSegment> &segments)
{
    // After a removal the next segment slides into index i, so i stays. Three empty segments leave
    // the last one, still without outline.
    for (qsizetype i = 0; i < segments.size() && segments.size() > 1;) {
        if (segments.at(i).outline.isEmpty())
            segments.removeAt(i);
        else
            ++i;
    }
}
