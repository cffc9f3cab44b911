// Polygon booleans over Clipper: conversion to oriented integer polygons,
// the library run and the way back to paths with merged points and arcs.

#include "geometry/boolean/shapeclipper.h"

#include "app/core/debuglog.h"
#include "app/core/progress.h"
#include "geometry/boolean/finitepath.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include <polyclipping/clipper.hpp>

#include <QDebug>

#include <cmath>
#include <exception>

namespace {

// The library refuses coordinates beyond its range; half of it, which a
// double holds exactly, is still far outside any bed.
constexpr double kLimit = double(ClipperLib::hiRange / 2);

// Halves go away from zero.
bool toLibrary(const Point2 &p, ClipperLib::IntPoint &out)
{
    // A finite float times 4096 cannot overflow a double, so the test below fails only for a
    // coordinate that was already infinite or NaN. 1.5 becomes 6144.
    const double x = double(p.x) * ShapeClipper::kScale;
    const double y = double(p.y) * ShapeClipper::kScale;
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    // Clamping comes before rounding because llround has no defined result for values outside the
    // range of long long.
    out.X = ClipperLib::cInt(std::llround(std::clamp(x, -kLimit, kLimit)));
    out.Y = ClipperLib::cInt(std::llround(std::clamp(y, -kLimit, kLimit)));
    return true;
}

Point2 fromLibrary(const ClipperLib::IntPoint &p)
{
    // The factor is 1 / kScale written out, so the two must change together. Being a power of two
    // it adds no rounding of its own: 6144 comes back as 1.5.
    return Point2(float(double(p.X) * 0.000244140625), float(double(p.Y) * 0.000244140625));
}

ClipperLib::ClipType clipType(int operation)
{
    switch (operation) {
    case ClipIntersection:
        return ClipperLib::ctIntersection;
    case ClipUnion:
        return ClipperLib::ctUnion;
    case ClipExclusiveOr:
        return ClipperLib::ctXor;
    default:
        return ClipperLib::ctDifference;
    }
}

// Outer contours counter-clockwise, holes clockwise, by containment depth.
void orientByDepth(const QList<Shape *> &paths, Progress *progress, int from, int to)
{
    PathTree tree;
    tree.build(paths, false, false, true, progress, from, to);
    for (PathTreeNode *node : std::as_const(tree.nodes)) {
        if (!node->path)
            continue;
        // Depth 0 is an outer contour, 1 a hole in it, 2 an island in that hole. A contour whose
        // area has the wrong sign for its depth is reversed in place.
        const bool outer = node->depth % 2 == 0;
        if (outer ? node->area < 0.0f : node->area >= 0.0f)
            node->path->reverse();
    }
}

// The shape's world paths, one per connected part. Neither the tree's grid
// nor the library can place a coordinate that is not finite: a path holding
// one is left out, before flattening could hide it.
void collectFinitePaths(Shape *shape, QList<Shape *> &out)
{
    if (!shape)
        return;
    if (shape->type() == ShapeType::Group) {
        const auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            collectFinitePaths(c, out);
        return;
    }
    PathShape *own = shape->toPath();
    if (own && !hasFiniteCoordinates(*own)) {
        if (debugLogFlag.load())
            qDebug().noquote() << QStringLiteral("ShapeClipper: contour with a coordinate that is not finite dropped");
        return;
    }
    Shape::collectWorldPaths(shape, out, ShapeClipper::kFlattenTolerance);
    // A second test after the first on the shape's own path: finite local coordinates can still
    // overflow under the world transform. It goes over the whole list gathered so far, not just
    // this shape's paths.
    dropNonFinitePaths(out, "ShapeClipper");
}

// One library polygon as a closed path of lines, or null when its points
// merge into fewer than two vertices.
PathShape *polygonToPath(const ClipperLib::Path &polygon, CutSetting *layer)
{
    QList<Vert> verts;
    QList<Prim> prims;
    Point2 last;
    for (const ClipperLib::IntPoint &ip : polygon) {
        const Point2 p = fromLibrary(ip);
        if (verts.isEmpty()) {
            verts.append(Vert(p.x, p.y));
            last = p;
            continue;
        }
        if (std::fabs(p.x - last.x) < ShapeClipper::kMergeDistance
            && std::fabs(p.y - last.y) < ShapeClipper::kMergeDistance) {
            // The merged vertex moves to the midpoint, and the next point is measured from there.
            // With x at 0, 0.01 and 0.02 and equal y, the first two become 0.005, and the third,
            // 0.015 away, starts a new vertex.
            last = (last + p) * 0.5f;
            verts.last() = Vert(last.x, last.y);
            continue;
        }
        verts.append(Vert(p.x, p.y));
        prims.append(Prim(Prim::Line, int(verts.size()) - 2, int(verts.size()) - 1));
        last = p;
    }
    // A polygon merged into its first vertex has no primitive to cut.
    if (prims.isEmpty())
        return nullptr;
    // The library does not repeat a polygon's first point at its end, so the closing line is added
    // here. Two remaining vertices give a line there and one back.
    prims.append(Prim(Prim::Line, int(verts.size()) - 1, 0));
    auto *path = new PathShape;
    path->layer = layer;
    path->verts = VertList(verts);
    path->prims = PrimList(prims);
    path->fitArcs(outputTolerance() / 4.0f);
    return path;
}

} // namespace

ShapeClipper::ShapeClipper() : clipper(std::make_unique<ClipperLib::Clipper>()) {}

ShapeClipper::~ShapeClipper()
{
    clearPaths();
}

void ShapeClipper::clearPaths()
{
    qDeleteAll(subjectPaths);
    qDeleteAll(clipPaths);
    subjectPaths.clear();
    clipPaths.clear();
}

// Groups are walked down to their paths. Each path is counted once for its layer, then its lines
// are split into connected runs, each handed over as one closed polygon.
void ShapeClipper::addShape(Shape *shape, bool asClip)
{
    if (shape->type() == ShapeType::Group) {
        const auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            addShape(c, asClip);
        return;
    }
    PathShape *path = shape->toPath();
    if (!path)
        return;
    if (shape->layer) {
        const int index = shape->layer->paletteIndex();
        // Paths without a layer or with an index outside 0 to 1023 are not counted, but their
        // lines still go to the library. The bound also limits how far the histogram can grow.
        if (index >= 0 && index < 1024) {
            if (layerHistogram.size() <= index)
                layerHistogram.resize(index + 1, 0);
            ++layerHistogram[index];
        }
    }

    const ClipperLib::PolyType role = asClip ? ClipperLib::ptClip : ClipperLib::ptSubject;
    ClipperLib::Path run;
    bool broken = false;
    // Ends the current run and resets its state. Runs of fewer than three points enclose no area
    // and are skipped, which also covers the call made before the first point.
    auto handOver = [&] {
        if (broken && debugLogFlag.load())
            qDebug().noquote() << QStringLiteral("ShapeClipper: contour with a coordinate that is not finite dropped");
        else if (!broken && run.size() >= 3)
            clipper->AddPath(run, role, true);
        run.clear();
        broken = false;
    };
    auto append = [&](int vertex) {
        ClipperLib::IntPoint ip;
        // One bad point condemns its whole run. The point is still pushed, with no meaningful
        // value, because handOver discards the run.
        if (!toLibrary(path->vertexPoint(vertex), ip))
            broken = true;
        run.push_back(ip);
    };
    const qsizetype n = path->verts.size();
    int previousEnd = -1;
    for (const Prim &p : path->prims) {
        if (!p.isLine())
            continue; // the inputs are flattened already
        if (p.start < 0 || p.start >= n || p.end < 0 || p.end >= n)
            continue;
        if (p.start != previousEnd || run.empty()) {
            handOver();
            append(p.start);
        }
        append(p.end);
        previousEnd = p.end;
    }
    handOver();
}

void ShapeClipper::prepare()
{
    // Paths and polygons of an earlier run go first, otherwise a second execute would combine them
    // with the new input.
    clearPaths();
    clipper->Clear();
    layerHistogram.clear();
    collectFinitePaths(subject, subjectPaths);
    collectFinitePaths(clip, clipPaths);

    const int subjects = int(subjectPaths.size());
    // One progress scale serves both sides: with 3 subject and 2 clip paths, the subjects cover 0
    // to 3 and the clips 3 to 5.
    const int maximum = subjects + int(clipPaths.size());
    ProgressDialogRequest request;
    request.context = "ShapeClipper";
    request.minimum = 0;
    request.maximum = maximum;
    request.minimumWidth = 300;
    request.minimumDurationMs = 300;
    std::unique_ptr<Progress> progress = openProgressDialog(request);
    if (progress)
        progress->setValue(0);

    // Orientation has to precede addShape, which copies the points to the library; reversing a
    // path later would not reach them.
    orientByDepth(subjectPaths, progress.get(), 0, subjects);
    if (progress)
        progress->setValue(subjects);
    for (Shape *s : std::as_const(subjectPaths))
        addShape(s, false);
    orientByDepth(clipPaths, progress.get(), subjects, maximum);
    if (progress)
        progress->setValue(maximum);
    for (Shape *s : std::as_const(clipPaths))
        addShape(s, true);
}

void ShapeClipper::execute(int operation)
{
    // The histogram counts only what this run hands over.
    ClipperLib::Paths solution;
    // The library reports errors by throwing, from adding a path as well as from Execute, so
    // prepare is inside the block too. After a failure the solution is emptied and result ends up
    // null.
    try {
        prepare();
        clipper->Execute(clipType(operation), solution, ClipperLib::pftEvenOdd,
                         ClipperLib::pftEvenOdd);
    } catch (const std::exception &e) {
        if (debugLogFlag.load())
            qDebug().noquote() << QStringLiteral("ShapeClipper: ") << e.what();
        solution.clear();
    }

    int best = 0;
    for (int i = 0; i < layerHistogram.size(); ++i) {
        // Only a strictly higher count wins, so a tie goes to the lowest index: counts 2, 5, 5
        // choose layer 1. With nothing counted, layer 0 is used.
        if (layerHistogram.at(i) > layerHistogram.value(best))
            best = i;
    }
    CutSetting *layer = defaultCutSettingForLayer(best, false);

    QList<PathShape *> paths;
    // The solution is a flat list in which holes are polygons of their own, so a ring comes back
    // as two paths in a group.
    for (const ClipperLib::Path &polygon : solution) {
        if (PathShape *p = polygonToPath(polygon, layer))
            paths.append(p);
    }
    // The previous result is overwritten without being deleted, so a caller running again must
    // have taken it before.
    result = nullptr;
    if (paths.size() == 1) {
        result = paths.first();
    } else if (paths.size() > 1) {
        auto *group = new GroupShape;
        for (PathShape *p : std::as_const(paths))
            group->addChild(p, false);
        group->invalidate();
        result = group;
    }
}
