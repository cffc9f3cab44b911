/*
 * Flattens design shapes into world-space paths and derives from them the outlines for framing:
 * bounds, hulls and contours. A compute first collects paths by recursion through groups, arrays
 * and images, then orders them, optionally clips and warps them for a cylinder, and sorts them
 * into a nesting tree whose depth decides which outlines a path joins. The collected paths are
 * owned here and replaced by the next compute with shapes, while the design's own shapes are only
 * referenced through topLevel. The moved offset is taken out last, after the geometry is finished.
 */
#include "ui/dialogs/framing/frameoutlines.h"

#include "app/core/progress.h"
#include "geometry/deform/cylindercorrection.h"
#include "geometry/hull/convexhull.h"
#include "geometry/trace/bitmaptracer.h"
#include "job/finish/bandclip.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"
#include "ui/commands/imagedialogcommands.h"

#include <QImage>

#include <memory>
#include <span>

namespace {

// Every world path here is flattened this finely.
constexpr float kWorldTolerance = 0.25f;
// Grey values from this up are an image's background.
constexpr int kSilhouetteThreshold = 224;
// Serves both as the dialog's maximum and as the end of the range given to the tree build, so the
// two stay in step.
constexpr int kTreeProgressMax = 1000;

// Encodes a jump in the same list as traced points by negating both coordinates: (30, 20) is
// stored as (-30, -20).
Point2 jumpTo(const Point2 &p)
{
    return Point2(-p.x, -p.y);
}

Point2 vertexAt(const PathShape &path, int index)
{
    return path.vertexPoint(index);
}

// Only the first sublayer decides; a shape with no layer, or a layer without sublayers, does not
// count.
bool onToolLayer(const Shape &shape)
{
    const CutSetting *layer = shape.layer;
    return layer && !layer->subLayers.isEmpty() && layer->subLayers.first().type == CutType_Tool;
}

// The outline P0 ... Pn-1 back to P0, entered with a jump to P0.
void appendClosed(FramePath &out, const PathShape &path, bool traceToStart)
{
    // The path must have at least one vertex, since vertex 0 is read unconditionally; compute
    // skips empty paths before calling.
    const int n = int(path.verts.size());
    out << jumpTo(vertexAt(path, 0));
    // With vertices A, B, C the list becomes jump A, B, C, A, or jump A, A, B, C, A when this is
    // set.
    if (traceToStart)
        out << vertexAt(path, 0);
    for (int k = 1; k < n; ++k)
        out << vertexAt(path, k);
    out << vertexAt(path, 0);
}

} // namespace

FrameOutlines::~FrameOutlines()
{
    clear();
}

void FrameOutlines::clear()
{
    // qDeleteAll frees the paths but leaves their pointers in the list, so the list is emptied
    // right after. jobBounds and topLevel are not touched here.
    qDeleteAll(paths);
    paths.clear();
    for (FramePath &p : framePaths)
        p.clear();
}

void FrameOutlines::compute(const QList<Shape *> &shapes, const QSet<Shape *> &skip, const Point2 &moved)
{
    // An empty selection returns before clear, so the earlier outlines stay in place.
    if (shapes.isEmpty())
        return;
    clear();

    // Each outermost shape once, in the order first met.
    QList<Shape *> roots;
    QSet<Shape *> seen;
    for (Shape *shape : shapes) {
        // Collected before the skip test: a skipped shape still contributes to the outlines and is
        // only kept out of topLevel.
        collectPaths(shape);
        if (skip.contains(shape))
            continue;
        Shape *root = shape;
        while (root->parent)
            root = root->parent;
        // Two selected children of one group climb to the same root, which must be listed once.
        if (!seen.contains(root)) {
            seen.insert(root);
            roots.append(root);
        }
    }
    orderPaths();

    if (cylinder) {
        QList<Shape *> asShapes(paths.cbegin(), paths.cend());
        float start = 0.0f, end = 0.0f;
        // A false result means the shapes must be cut to the band from start to end before
        // warping. The clipped shapes then take the place of the collected ones, which are freed.
        if (!cylinder->rangeForShapes(asShapes, start, end)) {
            QList<Shape *> clipped;
            clipShapesToBand(asShapes, start, end, cylinderAxis == 0, clipped);
            qDeleteAll(paths);
            paths.clear();
            for (Shape *s : std::as_const(clipped))
                paths.append(static_cast<PathShape *>(s));
            // asShapes still points at the freed paths and has to be refreshed before the warp
            // reads it.
            asShapes = clipped;
        }
        cylinder->warpShapes(asShapes);
    }
    topLevel = roots;

    ProgressDialogRequest request;
    request.context = "FrameAdvanced";
    request.label = QT_TRANSLATE_NOOP("FrameAdvanced", "Computing Inner/Outer shapes...");
    request.minimum = 0;
    request.maximum = kTreeProgressMax;
    request.minimumWidth = 300;
    request.minimumDurationMs = 100;
    request.cancelButton = false;
    std::unique_ptr<Progress> progress = openProgressDialog(request);

    // Built after clipping and warping, so nesting is judged on the geometry that will be traced.
    PathTree tree;
    tree.logTiming = true;
    tree.markShapes = true;
    tree.includeOpen = true;
    tree.build(QList<Shape *>(paths.cbegin(), paths.cend()), false, false, true, progress.get(), 0,
               kTreeProgressMax);

    bool haveBounds = false;
    ConvexHull jobHull;
    for (const PathTreeNode *node : std::as_const(tree.nodes)) {
        const PathShape *path = node->path;
        if (!path || path->verts.isEmpty())
            continue;
        PathShape *mutablePath = const_cast<PathShape *>(path);
        const Rect2 b = mutablePath->bounds();
        // The first path overwrites jobBounds instead of joining it, so a rectangle left by an
        // earlier compute cannot widen the new one.
        if (haveBounds)
            jobBounds.unite(b);
        else
            jobBounds = b;
        haveBounds = true;

        // Only outermost paths feed the bounds, hull and outer contour lists. For a ring of two
        // nested circles, BoundsEach gets one rectangle while ContourAll gets both circles.
        // Leaving inner paths out of the job hull does not change it, as they lie within the outer
        // ones.
        if (node->depth == 0) {
            Point2 c[4];
            b.corners(c);
            framePaths[BoundsEach] << jumpTo(c[0]) << c[1] << c[2] << c[3] << c[0];

            jobHull.addPoints(path->verts);
            ConvexHull own;
            own.addPoints(path->verts);
            own.compute();
            if (!own.hull.isEmpty()) {
                FramePath &each = framePaths[HullEach];
                each << jumpTo(own.hull.first()) << own.hull << own.hull.first();
            }
            appendClosed(framePaths[ContourOuter], *path, false);
        }
        appendClosed(framePaths[ContourAll], *path, false);
        if (onToolLayer(*path))
            appendClosed(framePaths[ContourTool], *path, true);
    }
    if (haveBounds) {
        Point2 c[4];
        jobBounds.corners(c);
        // Just the four corners, with no jump and no return to the first, unlike the five entries
        // per shape in BoundsEach. HullAll likewise holds the bare hull points.
        framePaths[BoundsAll] = {c[0], c[1], c[2], c[3]};
        jobHull.compute();
        framePaths[HullAll] = jobHull.hull;
    }

    // Traced points move by minus the offset, and so jumps, stored negated,
    // by plus it.
    for (FramePath &p : moved == Point2(0.0f, 0.0f) ? std::span<FramePath>() : std::span<FramePath>(framePaths)) {
        for (Point2 &pt : p) {
            if (pt.x < 0.0f)
                pt = Point2(pt.x + moved.x, pt.y + moved.y);
            else
                pt = Point2(pt.x - moved.x, pt.y - moved.y);
        }
    }
    // Keeps the rectangle aligned with the shifted outlines: with moved.x at 10, an x of 30
    // becomes 20.
    if (haveBounds) {
        jobBounds.x -= moved.x;
        jobBounds.y -= moved.y;
    }
    if (progress)
        progress->close();
}

// Appends newly made world paths for one shape and never stores the shape itself, so temporary
// shapes can be freed once this returns.
void FrameOutlines::collectPaths(Shape *shape)
{
    switch (shape->type()) {
    case ShapeType::Bitmap: {
        auto *image = static_cast<BitmapShape *>(shape);
        if (imageBounds) {
            QImage silhouette;
            const bool invert = image->layer && image->layer->negative;
            image->contentHullMask(silhouette, kSilhouetteThreshold, invert);
            BitmapTracer tracer;
            bool traced = false;
            if (!silhouette.isNull()) {
                tracer.setImage(silhouette);
                traced = tracer.trace() && !tracer.results.isEmpty();
            }
            // Traced results have no parent of their own, so the image's parent transform is
            // passed in explicitly. An image without a usable silhouette falls through to its
            // plain world path below.
            if (traced) {
                // Silhouette pixels placed on the image as it lies in the design.
                const Matrix2 placement = tracedPlacement(*image, silhouette.size());
                const Matrix2 parents = image->parent ? image->parent->globalTransform() : Matrix2::identity;
                for (Shape *s : std::as_const(tracer.results)) {
                    s->setTransform(s->transform * placement);
                    Shape *world = Shape::toWorldPath(s, kWorldTolerance, parents);
                    paths.append(static_cast<PathShape *>(world));
                }
                qDeleteAll(tracer.results);
                tracer.results.clear();
                return;
            }
            qDeleteAll(tracer.results);
            tracer.results.clear();
        }
        paths.append(static_cast<PathShape *>(Shape::toWorldPath(image, kWorldTolerance)));
        return;
    }
    case ShapeType::Group: {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            collectPaths(c);
        return;
    }
    case ShapeType::VirtualArray: {
        // The generated copies belong to this loop, which deletes each one once its paths are
        // collected.
        const QList<Shape *> copies = static_cast<ArrayShape *>(shape)->generatedShapes();
        for (Shape *copy : copies) {
            copy->invalidate();
            copy->markChanged();
            copy->notifyDependents();
            collectPaths(copy);
            delete copy;
        }
        return;
    }
    default:
        break;
    }
    auto *path = static_cast<PathShape *>(Shape::toWorldPath(shape, kWorldTolerance));
    // appendClosed joins vertices in index order as one outline, so a path of several parts is
    // split first: three parts give three entries, and the combined path is then freed.
    if (!path->isMultiPart()) {
        paths.append(path);
        return;
    }
    QList<Shape *> parts;
    path->breakApart(parts);
    for (Shape *part : std::as_const(parts))
        paths.append(static_cast<PathShape *>(part));
    delete path;
}
