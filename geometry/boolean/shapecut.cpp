// Cutting shapes by a closed cutter: the path rule with its containment
// tests and split, the bitmap rule with its crop masks, and the Clipper pass
// over closed shapes on fill layers.

#include "geometry/boolean/shapecut.h"

#include "app/core/debuglog.h"
#include "geometry/boolean/finitepath.h"
#include "geometry/boolean/shapeclipper.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QElapsedTimer>

namespace {

void setLayerRecursive(Shape *shape, CutSetting *layer)
{
    if (shape->type() != ShapeType::Group) {
        shape->layer = layer;
        return;
    }
    for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = GroupShape::nextSibling(c))
        setLayerRecursive(c, layer);
}

// Whether cutting the shape leaves a replacement for every part of it: a
// masked bitmap is not cut, and a shape without an outline gives nothing.
bool canBeCut(Shape *shape)
{
    switch (shape->type()) {
    case ShapeType::Group: {
        const auto *group = static_cast<GroupShape *>(shape);
        if (!group->firstChild())
            return false;
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c)) {
            if (!canBeCut(c))
                return false;
        }
        return true;
    }
    case ShapeType::Bitmap:
        return !static_cast<BitmapShape *>(shape)->maskShape;
    default:
        return shape->toPath() != nullptr;
    }
}

// A new design shape from the cutter on the mask layer.
PathShape *maskFromCutter(const PathShape &cutter, CutSetting *maskLayer)
{
    PathShape *mask = cutter.clone();
    mask->setDerived(false); // the cutter is a temporary world path; the mask is not
    mask->sourceParent = nullptr;
    mask->layer = maskLayer;
    return mask;
}

} // namespace

ShapeCut::ShapeCut() = default;

ShapeCut::~ShapeCut() = default;

void ShapeCut::setShapes(const QList<Shape *> &shapes)
{
    inputShapes = shapes;
    cutter.reset();
    cutterIsConvex = false;
    if (inputShapes.isEmpty())
        return;
    Shape *last = inputShapes.takeLast();
    if (!last || !last->toPath())
        return;
    Shape *world = Shape::toWorldPath(last, outputTolerance());
    if (world->type() != ShapeType::Path) {
        delete world;
        return;
    }
    cutter.reset(static_cast<PathShape *>(world));
    if (!hasFiniteCoordinates(*cutter)) {
        if (debugLogFlag.load())
            qDebug().noquote() << QStringLiteral("ShapeCut: cutter with a coordinate that is not finite ignored");
        cutter.reset();
        return;
    }
    cutterIsConvex = cutter->isConvex();
}

void ShapeCut::run()
{
    QElapsedTimer timer;
    timer.start();
    if (!cutter)
        return;
    for (Shape *shape : std::as_const(inputShapes)) {
        if (!shape)
            continue;
        if (canBeCut(shape))
            process(shape);
        else
            keptShapes.append(shape);
    }
    clipFillShapes();
    if (debugLogFlag.load())
        qDebug().noquote() << QStringLiteral("ShapeCut:") << timer.elapsed() << QStringLiteral("ms");
}

void ShapeCut::process(Shape *shape)
{
    if (shape->type() == ShapeType::Group) {
        const auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            process(c);
    } else if (shape->type() == ShapeType::Bitmap) {
        cutBitmap(static_cast<BitmapShape *>(shape));
    } else {
        cutShape(shape);
    }
}

bool ShapeCut::liesInside(PathShape *path)
{
    if (cutterIsConvex && cutter->containsPathConvex(path, true))
        return true;
    return cutter->containsPath(path);
}

void ShapeCut::cutShape(Shape *shape)
{
    // The copy stands alone at the shape's world place.
    Shape *copy = shape->clone();
    copy->setTransform(shape->globalTransform());
    PathShape *path = copy->toPath();
    if (!path) {
        delete copy;
        return;
    }
    if (path != copy)
        path->setTransform(copy->globalTransform());

    // Nothing can be decided about a shape that has no finite place.
    if (!hasFiniteCoordinates(*path) || !cutter->bounds().intersects(path->bounds())) {
        outsideShapes.append(copy);
        return;
    }
    if (liesInside(path)) {
        insideShapes.append(copy);
        return;
    }
    if (copy->isClosed() && copy->layer && copy->layer->hasFillOrOffset()) {
        fillShapes.append(copy);
        return;
    }

    // Split a world copy: its pieces then hold world coordinates under an
    // identity transform, the same place the copy's transform gives.
    std::unique_ptr<PathShape> work(path->clone());
    work->setTransform(copy->globalTransform());
    work->bakeTransform(0);
    PathShape *in = nullptr;
    PathShape *out = nullptr;
    if (!work->splitByShape(cutter.get(), &in, &out)) {
        if (in == work.get())
            insideShapes.append(copy);
        else
            outsideShapes.append(copy);
        return;
    }

    auto place = [copy](PathShape *side, QList<Shape *> &target) {
        side->layer = copy->layer;
        side->cutOrder = copy->cutOrder;
        side->powerScale = copy->powerScale;
        if (!side->isMultiPart()) {
            target.append(side);
            return;
        }
        QList<Shape *> parts;
        side->breakApart(parts);
        delete side;
        QList<PathShape *> runs;
        for (Shape *p : std::as_const(parts))
            runs.append(static_cast<PathShape *>(p));
        joinPieces(runs);
        for (PathShape *r : std::as_const(runs))
            target.append(r);
    };
    place(in, insidePieces);
    place(out, outsidePieces);
    delete copy;
}

void ShapeCut::joinPieces(QList<PathShape *> &pieces)
{
    // Each join leaves one piece fewer, so the scan ends.
    bool joined = true;
    while (joined) {
        joined = false;
        for (qsizetype i = 0; i < pieces.size() && !joined; ++i) {
            for (qsizetype j = i + 1; j < pieces.size() && !joined; ++j) {
                PathShape *both = pieces.at(i)->joinWith(pieces.at(j), kJoinGap, kJoinClose);
                if (!both)
                    continue;
                delete pieces.at(i);
                delete pieces.at(j);
                pieces[i] = both;
                pieces.removeAt(j);
                joined = true;
            }
        }
    }
}

void ShapeCut::cutBitmap(BitmapShape *bitmap)
{
    if (bitmap->maskShape)
        return;
    BitmapShape *copy = bitmap->clone();
    copy->setTransform(bitmap->globalTransform());
    PathShape *outline = copy->toPath();
    outline->setTransform(copy->globalTransform());
    if (!cutter->bounds().intersects(outline->bounds())) {
        outsideShapes.append(copy);
        return;
    }
    if (liesInside(outline)) {
        insideShapes.append(copy);
        return;
    }

    CutSetting *maskLayer = defaultCutSettingForLayer(kMaskLayer, false);
    PathShape *insideMask = maskFromCutter(*cutter, maskLayer);
    // With the even-odd rule the pair is the bitmap's rectangle minus the cutter.
    auto *outsideMask = new GroupShape;
    outsideMask->addChild(maskFromCutter(*cutter, maskLayer), false);
    PathShape *rectangle = outline->clone();
    rectangle->setTransform(copy->transform);
    rectangle->layer = maskLayer;
    outsideMask->addChild(rectangle, true);
    BitmapShape *second = copy->clone();
    insideBitmaps.append({copy, insideMask});
    outsideBitmaps.append({second, outsideMask});
}

void ShapeCut::clipFillShapes()
{
    while (!fillShapes.isEmpty()) {
        CutSetting *layer = fillShapes.first()->layer;
        // One library run per layer, not per shape.
        GroupShape group;
        for (qsizetype k = fillShapes.size() - 1; k >= 0; --k) {
            if (fillShapes.at(k)->layer == layer)
                group.addChild(fillShapes.takeAt(k), false);
        }
        group.invalidate();

        ShapeClipper inside;
        inside.subject = cutter.get();
        inside.clip = &group;
        inside.execute(ClipIntersection);
        ShapeClipper outside;
        outside.subject = &group;
        outside.clip = cutter.get();
        outside.execute(ClipDifference);
        for (auto [clipper, target] : {std::pair{&inside, &insidePieces}, std::pair{&outside, &outsidePieces}}) {
            if (!clipper->result)
                continue;
            setLayerRecursive(clipper->result, layer);
            target->append(clipper->result);
            clipper->result = nullptr;
        }
    }
}
