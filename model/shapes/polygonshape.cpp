// The polygon shape's generated outline and its bounds, taken from the
// corners alone since the sides run straight between them.

#include "model/shapes/polygonshape.h"

#include "model/shapes/parametricoutline.h"
#include "model/shapes/rectshape.h"

PolygonShape::PolygonShape() = default;

PolygonShape::~PolygonShape() = default;

// The shape owns the returned path through generated, so callers must not delete it.
PathShape *PolygonShape::toPath()
{
    refreshGeneratedPath([this] { generatePath(); });
    return generated.get();
}

void PolygonShape::generatePath()
{
    PathShape *path = fillGeneratedPath(*this, generated, polygonOutline(radiusX, radiusY, sides));
    // Has to follow the filling, since it replaces the new path's bounds with the polygon's own.
    shareExactBounds(*this, *path);
}

PolygonShape *PolygonShape::clone(ShapeCloneObserver *observer) const
{
    auto *copy = new PolygonShape;
    copy->copyBaseFrom(*this);
    copy->radiusX = radiusX;
    copy->radiusY = radiusY;
    copy->sides = sides;
    // The outline is copied deeply, so neither shape shares a path with the other; without one,
    // the copy starts with none as well.
    if (generated)
        copy->generated.reset(generated->clone());
    // The observer is told last, when the copy already has its radii, sides and outline.
    if (observer)
        observer->shapeCloned(copy, this);
    return copy;
}

void PolygonShape::updateBounds()
{
    const Matrix2 w = globalTransform();
    // The box starts at the mapped centre, which lies inside a polygon of three or more sides and
    // so does not widen it.
    Rect2 r(w.map(Point2(0, 0)));
    for (const Point2 &p : polygonCorners(radiusX, radiusY, sides))
        r.include(w.map(p));
    boundsRect = r;
    hullBoundsRect = r;
}

void PolygonShape::addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                                     bool ignoreOutputSwitch, bool ignoreFrameSwitch)
{
    if (!layerAllowsOutputBounds(*this, ignoreOutputSwitch, ignoreFrameSwitch))
        return;
    const Matrix2 m = globalTransform() * extra;
    // Only the first contributor starts the box; later ones widen what earlier shapes left in it.
    if (!boxValid) {
        box = Rect2(m.map(Point2(0, 0)));
        boxValid = true;
    }
    for (const Point2 &p : polygonCorners(radiusX, radiusY, sides))
        box.include(m.map(p));
}

void PolygonShape::notifyDependents()
{
    followOwnerTransform(*this, generated.get());
    Shape::notifyDependents();
}
