// The rectangle shape, with the box bounds and the layer's output-bounds test
// that barcodes, images, ellipses, polygons and texts reuse.

#include "model/shapes/rectshape.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/parametricoutline.h"

RectShape::RectShape() = default;

RectShape::~RectShape() = default;

PathShape *RectShape::toPath()
{
    refreshGeneratedPath([this] { generatePath(); });
    return generated.get();
}

// The bounds are handed over after the outline is filled in, because they are written into that
// same path.
void RectShape::generatePath()
{
    PathShape *path = fillGeneratedPath(*this, generated, rectOutline(halfWidth, halfHeight, cornerRadius));
    shareExactBounds(*this, *path);
}

RectShape *RectShape::clone(ShapeCloneObserver *observer) const
{
    auto *copy = new RectShape;
    copy->copyBaseFrom(*this);
    copy->halfWidth = halfWidth;
    copy->halfHeight = halfHeight;
    copy->cornerRadius = cornerRadius;
    // The copy receives an outline of its own, as both shapes hold theirs in a unique_ptr; a
    // rectangle that has none yet passes none on.
    if (generated)
        copy->generated.reset(generated->clone());
    if (observer)
        observer->shapeCloned(copy, this);
    return copy;
}

void RectShape::updateBounds()
{
    updateBoxBounds(*this, halfWidth, halfHeight);
}

void RectShape::addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                                  bool ignoreOutputSwitch, bool ignoreFrameSwitch)
{
    addBoxToOutputBounds(*this, halfWidth, halfHeight, extra, box, boxValid, ignoreOutputSwitch,
                         ignoreFrameSwitch);
}

void RectShape::notifyDependents()
{
    followOwnerTransform(*this, generated.get());
    Shape::notifyDependents();
}

// All four corners are mapped because a rotation can make any of them the outermost. Half sizes of
// 20 and 10 turned by 90 degrees reach 10 across and 20 up. Rounded corners are not considered, so
// the box is that of the sharp-cornered rectangle.
void RectShape::updateBoxBounds(Shape &shape, float halfWidth, float halfHeight)
{
    const Matrix2 w = shape.globalTransform();
    Rect2 r(w.map(Point2(-halfWidth, -halfHeight)));
    r.include(w.map(Point2(halfWidth, -halfHeight)));
    r.include(w.map(Point2(-halfWidth, halfHeight)));
    r.include(w.map(Point2(halfWidth, halfHeight)));
    shape.boundsRect = r;
    shape.hullBoundsRect = r;
}

void RectShape::addBoxToOutputBounds(const Shape &shape, float halfWidth, float halfHeight,
                                     const Matrix2 &extra, Rect2 &box, bool &boxValid,
                                     bool ignoreOutputSwitch, bool ignoreFrameSwitch)
{
    // A layer that is switched off leaves both box and boxValid as they were, so the caller can go
    // on collecting from other shapes.
    if (!layerAllowsOutputBounds(shape, ignoreOutputSwitch, ignoreFrameSwitch))
        return;
    const Matrix2 m = shape.globalTransform() * extra;
    const Point2 corners[4] = {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight},
                               {-halfWidth, halfHeight}, {halfWidth, halfHeight}};
    for (const Point2 &c : corners) {
        const Point2 p = m.map(c);
        // An invalid box is replaced by the first corner rather than widened, which keeps its
        // previous contents out of the result. Including that same corner again below changes
        // nothing.
        if (!boxValid) {
            box = Rect2(p);
            boxValid = true;
        }
        box.include(p);
    }
}

// Clearing BoundsStale marks the copied rectangle as current. The call belongs after the path's
// contents are set, and it relies on the owner's bounds being obtainable without going through
// this path.
void shareExactBounds(Shape &owner, PathShape &path)
{
    path.boundsRect = owner.bounds();
    path.flags.setCache(ShapeFlags::BoundsStale, false);
}

bool layerAllowsOutputBounds(const Shape &shape, bool ignoreOutputSwitch, bool ignoreFrameSwitch)
{
    const CutSetting *l = shape.layer;
    // A shape without a layer is refused even when both switches are ignored.
    if (!l)
        return false;
    // Each ignore flag lifts only its own switch: with doOutput off and frame on,
    // ignoreOutputSwitch lets the shape through, while ignoreFrameSwitch alone does not.
    return (l->doOutput || ignoreOutputSwitch) && (l->frame || ignoreFrameSwitch);
}
