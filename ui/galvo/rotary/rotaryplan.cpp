// Rotary slice planning: bands or whole shapes along the wrapped axis, the
// rotary target of each, and the merging that keeps the rotary from turning
// where it would not move.

#include "ui/galvo/rotary/rotaryplan.h"

#include "app/core/rect2.h"
#include "job/finish/bandclip.h"
#include "job/order/cutoptimizer.h"
#include "job/plan/cutplan.h"
#include "model/shapes/shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Full rotations fold back after about this many steps.
constexpr float kWrapRange = 131072.0f;
// More slices than this cannot come from a real design and split; such a
// count (from a broken record) plans nothing.
constexpr float kMostPieces = 1.0e7f;

bool nested(const RotarySlice &a, const RotarySlice &b)
{
    return (b.start >= a.start && a.end >= b.end) || (a.start >= b.start && b.end >= a.end);
}

void mergeInto(RotarySlice &into, const RotarySlice &from)
{
    into.shapes += from.shapes;
    into.ownedShapes += from.ownedShapes;
}

} // namespace

void releaseSlice(RotarySlice &slice)
{
    qDeleteAll(slice.ownedShapes);
    slice.ownedShapes.clear();
    slice.shapes.clear();
}

int32_t rotaryWrapSteps(float stepsPerUnit)
{
    // A record below one step per rotation would divide by zero: one step.
    int64_t s = 1;
    if (std::isfinite(stepsPerUnit) && stepsPerUnit >= 1.0f)
        s = std::min<int64_t>(int64_t(stepsPerUnit), std::numeric_limits<int32_t>::max());
    int64_t n = int64_t(std::roundf(kWrapRange / float(s)));
    if (n == 0)
        n = 1;
    return int32_t(std::min<int64_t>(n * s, std::numeric_limits<int32_t>::max()));
}

int32_t rotaryPieceCount(float length, float piece)
{
    if (!(piece > 0.0f) || !std::isfinite(piece))
        return 0;
    const float count = std::ceil(length / piece);
    if (!(count >= 1.0f) || count > kMostPieces)
        return 0;
    return int32_t(count);
}

RotaryPlanner::~RotaryPlanner()
{
    discardSlices();
}

void RotaryPlanner::updateSplit()
{
    circumference = config.diameter * kRotaryPi;
    effectiveSplit = std::max(circumference / config.stepsPerUnit, config.splitSize);
    wrapSteps = rotaryWrapSteps(config.stepsPerUnit);
}

bool RotaryPlanner::measureDesign(const QList<Shape *> &items)
{
    bool found = false;
    Rect2 box;
    for (Shape *shape : items) {
        if (!shape || shape->type() != ShapeType::Path)
            continue;
        const Rect2 b = shape->bounds();
        if (found)
            box.unite(b);
        else
            box = b;
        found = true;
    }
    if (!found)
        return false;
    designStart = (alongX() ? box.x : box.y) - kDesignMargin;
    designLength = (alongX() ? box.width : box.height) + 2.0f * kDesignMargin;
    designCenter = designStart + designLength * 0.5f;
    return true;
}

void RotaryPlanner::setSliceTarget(RotarySlice &slice) const
{
    slice.center = (slice.start + slice.end) * 0.5f;
    const float turns = slice.center / circumference * config.stepsPerUnit;
    // A record without a circumference turns nowhere rather than overflow.
    int64_t steps = 0;
    if (std::isfinite(turns) && std::fabs(turns) < float(std::numeric_limits<int32_t>::max()))
        steps = int64_t(turns);
    slice.position = config.stepsPerUnit != 0.0f
                         ? float(steps) * circumference / config.stepsPerUnit
                         : 0.0f;
    slice.error = slice.position - slice.center;
    if (config.reverseDirection)
        steps = -steps;
    steps += originSteps;
    // Moving toward zero by whole wraps while at least one wrap away is the
    // remainder that keeps the sign.
    if (std::llabs(steps) >= wrapSteps)
        steps %= wrapSteps;
    slice.targetSteps = int32_t(steps);
}


void RotaryPlanner::planBands(const QList<Shape *> &group, QList<RotarySlice> &out) const
{
    const int32_t count = pieceCount(designLength);
    float lastTo = designStart;
    for (int32_t k = 0; k < count; ++k) {
        RotarySlice slice;
        slice.start = designStart - halfField + float(k) * effectiveSplit;
        slice.end = slice.start + effectiveSplit + config.splitOverlap;
        setSliceTarget(slice);
        // The band follows where the whole-step rotation actually lands.
        float from = slice.start + halfField + slice.error;
        float to = slice.end + halfField + slice.error;
        // That shift can reach a whole motor step, more than the design's
        // margin or the overlap: each band still begins where the one before
        // ended (the first at the design's start) and the last takes the
        // design's end, or an edge lying in between would never be marked.
        from = std::min(from, lastTo);
        if (k == count - 1)
            to = std::max(to, designStart + designLength);
        lastTo = to;
        clipShapesToBand(group, from, to, alongX(), slice.shapes);
        if (slice.shapes.isEmpty())
            continue;
        slice.ownedShapes = slice.shapes;
        out.append(slice);
    }
}

void RotaryPlanner::planWholeShapes(const QList<Shape *> &group, QList<RotarySlice> &out) const
{
    const qsizetype first = out.size();
    for (Shape *shape : group) {
        if (!shape)
            continue;
        const Rect2 b = shape->bounds();
        const float boundsStart = alongX() ? b.x : b.y;
        const float boundsSize = alongX() ? b.width : b.height;
        RotarySlice slice;
        slice.start = boundsStart - halfField;
        slice.end = boundsStart + boundsSize - halfField;
        slice.shapes.append(shape);
        setSliceTarget(slice);
        out.append(slice);
    }

    // Shapes too long to run whole are cut into equal pieces in their place,
    // last piece first.
    const float halfOverlap = config.splitOverlap * 0.5f;
    for (qsizetype i = out.size() - 1; i >= first; --i) {
        const float length = out.at(i).end - out.at(i).start;
        if (!(length > config.maxShapeSize))
            continue;
        const int32_t n = pieceCount(length);
        if (n < 1)
            continue;
        const RotarySlice whole = out.takeAt(i); // holds no copies yet
        const float p = length / float(n);
        // Without overlap the outer pieces end on the shape's own edges: a
        // band open at its end (or a rounding above the start) would leave
        // such an edge out.
        const Rect2 b = whole.shapes.first()->bounds();
        const float shapeStart = alongX() ? b.x : b.y;
        const float shapeEnd = alongX() ? b.right() : b.top();
        for (int32_t k = 0; k < n; ++k) {
            RotarySlice piece;
            piece.start = whole.start + float(k) * p - halfOverlap;
            piece.end = whole.start + float(k + 1) * p + halfOverlap;
            float from = piece.start + halfField;
            float to = piece.end + halfField;
            if (k == 0)
                from = std::min(from, shapeStart);
            if (k == n - 1)
                to = std::max(to, shapeEnd + kSamePosition);
            clipShapesToBand(whole.shapes, from, to, alongX(), piece.shapes);
            piece.ownedShapes = piece.shapes;
            setSliceTarget(piece);
            out.insert(i, piece);
        }
    }

    // A slice inside another (two passes of one shape, a small shape within
    // a piece) runs with it; the outer one keeps its range and target.
    for (qsizetype i = first; i < out.size(); ++i) {
        for (qsizetype j = i + 1; j < out.size();) {
            if (nested(out.at(i), out.at(j))) {
                mergeInto(out[i], out.at(j));
                out.removeAt(j);
            } else {
                ++j;
            }
        }
    }

    if (!config.runWholeSlice)
        std::stable_sort(out.begin() + first, out.end(),
                         [](const RotarySlice &a, const RotarySlice &b) {
                             return a.center < b.center;
                         });
}

void RotaryPlanner::mergeEqualPositions()
{
    for (qsizetype i = slices.size() - 2; i >= 0; --i) {
        const RotarySlice &next = slices.at(i + 1);
        RotarySlice &slice = slices[i];
        if (std::fabs((slice.center + slice.error) - (next.center + next.error)) < kSamePosition) {
            mergeInto(slice, next);
            slices.removeAt(i + 1);
        }
    }
}

void RotaryPlanner::planSlices(const CutPlan &plan)
{
    discardSlices();
    updateSplit();
    if (!measureDesign(plan.items))
        return;

    auto planGroup = [this](const QList<Shape *> &group) {
        if (config.splitByShape)
            planWholeShapes(group, slices);
        else
            planBands(group, slices);
    };
    if (config.runWholeSlice) {
        planGroup(plan.items);
    } else {
        // With shapes in shape order the slices are run once per design
        // group, the rotary turning back between groups.
        const qsizetype n = plan.items.size();
        for (qsizetype i = 0; i < n;) {
            const Shape *root = CutOptimizer::outermostGroup(plan.items.at(i));
            qsizetype j = i + 1;
            while (j < n && CutOptimizer::outermostGroup(plan.items.at(j)) == root)
                ++j;
            planGroup(plan.items.mid(i, j - i));
            i = j;
        }
    }
    mergeEqualPositions();
}

void RotaryPlanner::discardSlices()
{
    for (RotarySlice &slice : slices)
        releaseSlice(slice);
    slices.clear();
}
