// Cutting shapes by a closed cutter: the path rule with its containment
// tests and split, the bitmap rule with its crop masks, and the Clipper pass
// over closed shapes on fill layers.

#include "geometry/boolean/shapecut.h"

#include "app/core/debuglog.h"
#include "geometry/boolean/finitepath.h"
#include "geometry/boolean/shapeclipper.h"
#include "geometry/join/endpointcells.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

// A free end of a piece: its place in the list.
struct PieceEnd
{
    qsizetype place;
};

using JoinEnds = EndPointCells<PieceEnd>;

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
    // The pairs are taken in the order a scan of every pair (i before j,
    // starting over after each join) would take them, with the partners
    // found through the cells of the free ends instead of by trying every
    // pair. Below the place being searched no piece has a partner, save the
    // one joined last: so each search takes the lowest place among the
    // piece's partners, and a joined piece is searched from again at the
    // lower of the two places, which it keeps.
    const qsizetype n = pieces.size();
    if (n < 2)
        return;
    std::vector<PathShape *> slot(pieces.begin(), pieces.end());
    std::vector<std::array<Point2, 2>> ends(static_cast<size_t>(n));
    std::vector<char> open(size_t(n), 0);
    Rect2 extent;
    bool anyEnd = false;
    auto describe = [&](qsizetype k) {
        Point2 at[2];
        open[size_t(k)] = JoinEnds::filedEnds(slot[size_t(k)], slot[size_t(k)], at) && spatialgrid::isFinite(at[0])
                          && spatialgrid::isFinite(at[1]);
        ends[size_t(k)] = {at[0], at[1]};
        return bool(open[size_t(k)]);
    };
    for (qsizetype k = 0; k < n; ++k) {
        if (!describe(k))
            continue;
        for (const Point2 &p : ends[size_t(k)]) {
            if (anyEnd)
                extent.include(p);
            else
                extent = Rect2(p);
            anyEnd = true;
        }
    }
    if (!anyEnd)
        return;

    JoinEnds cells;
    cells.setExtent(extent, int(std::min<qsizetype>(n, std::numeric_limits<int>::max())));
    for (qsizetype k = 0; k < n; ++k)
        if (open[size_t(k)])
            for (const Point2 &p : ends[size_t(k)])
                cells.count(p);
    cells.startPlacing();
    for (qsizetype k = 0; k < n; ++k)
        if (open[size_t(k)])
            for (const Point2 &p : ends[size_t(k)])
                cells.place(PieceEnd{k}, p);

    // A little past the gap, so that no rounding of the cells loses a
    // partner the join would take.
    const float reach = kJoinGap * (1.0f + 1e-4f) + 1e-6f;
    std::vector<qsizetype> near;
    for (qsizetype at = 0; at < n;) {
        PathShape *piece = slot[size_t(at)];
        if (!piece || !open[size_t(at)]) {
            ++at;
            continue;
        }
        near.clear();
        for (const Point2 &p : ends[size_t(at)])
            cells.collect(p, reach, [&](const PieceEnd &f) {
                if (f.place != at && slot[size_t(f.place)] && open[size_t(f.place)])
                    near.push_back(f.place);
            });
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        bool joined = false;
        for (const qsizetype other : near) {
            const qsizetype first = std::min(at, other);
            const qsizetype second = std::max(at, other);
            PathShape *both = slot[size_t(first)]->joinWith(slot[size_t(second)], kJoinGap, kJoinClose);
            if (!both)
                continue;
            delete slot[size_t(first)];
            delete slot[size_t(second)];
            slot[size_t(first)] = both;
            slot[size_t(second)] = nullptr;
            if (describe(first))
                for (const Point2 &p : ends[size_t(first)])
                    cells.file(PieceEnd{first}, p);
            at = first;
            joined = true;
            break;
        }
        if (!joined)
            ++at;
    }
    pieces.clear();
    for (PathShape *p : slot)
        if (p)
            pieces.append(p);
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
