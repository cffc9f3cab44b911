// The ellipse shape's generated path and bounds, the bounds sampled on the
// curve itself so that a turned ellipse is bounded tightly.

#include "model/shapes/ellipseshape.h"

#include "model/shapes/parametricoutline.h"
#include "model/shapes/rectshape.h"

// Builds an ellipse's path on demand from its two radii and answers bounds questions in world
// space. The tight bounds and the output bounds come from points sampled off the radii, while the
// hull bounds go through toPath, so refreshing them may generate the path. The two cached
// rectangles have separate stale flags and are refreshed independently.
EllipseShape::EllipseShape() = default;

EllipseShape::~EllipseShape() = default;

PathShape *EllipseShape::toPath()
{
    refreshGeneratedPath([this] { generatePath(); });
    return generated.get();
}

void EllipseShape::generatePath()
{
    fillGeneratedPath(*this, generated, ellipseOutline(radiusX, radiusY));
}

EllipseShape *EllipseShape::clone(ShapeCloneObserver *observer) const
{
    auto *copy = new EllipseShape;
    copy->copyBaseFrom(*this);
    copy->radiusX = radiusX;
    copy->radiusY = radiusY;
    // The path is cloned too, so that each shape owns its own; if none exists yet, the copy builds
    // one when asked.
    if (generated)
        copy->generated.reset(generated->clone());
    if (observer)
        observer->shapeCloned(copy, this);
    return copy;
}

void EllipseShape::updateBounds()
{
    const Matrix2 w = globalTransform();
    // Sampled on the curve itself, so a turned ellipse gets tight bounds.
    if (flags.hasCache(ShapeFlags::BoundsStale)) {
        // The seed is the mapped centre, which lies inside the ellipse and so cannot enlarge the
        // result.
        Rect2 r(w.map(Point2(0, 0)));
        for (const Point2 &p : ellipseBoundsSamples(radiusX, radiusY))
            r.include(w.map(p));
        boundsRect = r;
    }
    if (flags.hasCache(ShapeFlags::HullBoundsStale)) {
        Rect2 r(w.map(Point2(0, 0)));
        if (PathShape *path = toPath()) {
            for (const Vert &v : path->verts.data()) {
                r.include(w.map(Point2(v.x, v.y)));
                r.include(w.map(Point2(v.c0x, v.c0y)));
                r.include(w.map(Point2(v.c1x, v.c1y)));
            }
        }
        hullBoundsRect = r;
    }
}

void EllipseShape::addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                                     bool ignoreOutputSwitch, bool ignoreFrameSwitch)
{
    // A layer that is kept out leaves both box and boxValid untouched.
    if (!layerAllowsOutputBounds(*this, ignoreOutputSwitch, ignoreFrameSwitch))
        return;
    const Matrix2 m = globalTransform() * extra;
    // The first contributor replaces whatever box held and later ones only widen it, so one box
    // can be passed through a whole group.
    if (!boxValid) {
        box = Rect2(m.map(Point2(0, 0)));
        boxValid = true;
    }
    for (const Point2 &p : ellipseBoundsSamples(radiusX, radiusY))
        box.include(m.map(p));
}

void EllipseShape::notifyDependents()
{
    followOwnerTransform(*this, generated.get());
    Shape::notifyDependents();
}
