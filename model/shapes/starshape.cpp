// The two star shapes, which take their bounds from the generated path
// because bulged edges are curves the corner points do not bound.

#include "model/shapes/starshape.h"

#include "model/shapes/parametricoutline.h"

#include <type_traits>

namespace {

// Star bounds come from the generated path: the bulged edges are curves, and
// the path's own bounds flatten them. The path keeps the world transform
// until the next generation or notifyDependents.
void starBounds(Shape &star, PathShape *path)
{
    // Without a path both rectangles are reset, so bounds from an earlier outline cannot linger.
    if (!path) {
        star.boundsRect = star.hullBoundsRect = Rect2();
        return;
    }
    // The world transform goes on before measuring, so the star's rectangles come out in world
    // coordinates. It is a plain field write, which marks nothing by itself, hence the stale flags
    // set by hand next.
    path->transform = star.globalTransform();
    path->flags.setCache(ShapeFlags::StaleMask);
    path->updateBounds();
    star.boundsRect = path->boundsRect;
    star.hullBoundsRect = path->hullBoundsRect;
}

void starOutputBounds(Shape &star, PathShape *path, const Matrix2 &extra, Rect2 &box,
                      bool &boxValid, bool ignoreOutputSwitch, bool ignoreFrameSwitch)
{
    // With no path, box and boxValid stay as the caller passed them, so the star adds nothing to
    // the union.
    if (!path)
        return;
    path->transform = star.globalTransform();
    path->flags.setCache(ShapeFlags::StaleMask);
    path->addToOutputBounds(extra, box, boxValid, ignoreOutputSwitch, ignoreFrameSwitch);
}

// Finishing step: back to the star's own transform, bounds recomputed.
void finishStarPath(const Shape &star, PathShape *path)
{
    // path is dereferenced unchecked, so fillGeneratedPath has to hand one back.
    path->transform = star.transform;
    path->flags.setCache(ShapeFlags::StaleMask);
    path->updateBounds();
}

// Both clone methods come here. The caller owns the returned raw pointer, and a parameter added to
// the star classes has to be copied here as well or clones fall back to its default.
template<typename S>
S *cloneStar(const S &source, ShapeCloneObserver *observer)
{
    auto *copy = new S;
    copy->copyBaseFrom(source);
    copy->radiusX = source.radiusX;
    copy->radiusY = source.radiusY;
    copy->ratio = source.ratio;
    copy->bulge = source.bulge;
    copy->points = source.points;
    // Only DualStarShape has ratio2. The compile-time test drops the line for StarShape, where an
    // ordinary if would not compile.
    if constexpr (std::is_same_v<S, DualStarShape>)
        copy->ratio2 = source.ratio2;
    // The path is cloned because each star owns its own; a star that has not generated one yet
    // leaves the copy's pointer null.
    if (source.generated)
        copy->generated.reset(source.generated->clone());
    // Told last, so the observer sees a copy with its parameters and path already in place.
    if (observer)
        observer->shapeCloned(copy, &source);
    return copy;
}

} // namespace

StarShape::StarShape() = default;

StarShape::~StarShape() = default;

PathShape *StarShape::toPath()
{
    // The generator is handed over as a callback, to be run by refreshGeneratedPath. The returned
    // pointer stays owned by generated and must not be deleted by the caller.
    refreshGeneratedPath([this] { generatePath(); });
    return generated.get();
}

void StarShape::generatePath()
{
    // Works from the inside out: parameters to outline, outline into generated, then the star's
    // transform and fresh bounds.
    finishStarPath(*this, fillGeneratedPath(*this, generated,
                                            starOutline(radiusX, radiusY, ratio, bulge, points)));
}

StarShape *StarShape::clone(ShapeCloneObserver *observer) const
{
    return cloneStar(*this, observer);
}

void StarShape::updateBounds()
{
    // toPath runs first, as the argument, so the bounds are taken from a refreshed path.
    starBounds(*this, toPath());
}

void StarShape::addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                                  bool ignoreOutputSwitch, bool ignoreFrameSwitch)
{
    starOutputBounds(*this, toPath(), extra, box, boxValid, ignoreOutputSwitch, ignoreFrameSwitch);
}

void StarShape::notifyDependents()
{
    // The path is dealt with before the base class passes the notice on, and no regeneration is
    // asked for here.
    followOwnerTransform(*this, generated.get());
    Shape::notifyDependents();
}

DualStarShape::DualStarShape() = default;

DualStarShape::~DualStarShape() = default;

PathShape *DualStarShape::toPath()
{
    refreshGeneratedPath([this] { generatePath(); });
    return generated.get();
}

void DualStarShape::generatePath()
{
    // Same chain as the plain star, with ratio2 as the extra parameter for the second ring.
    finishStarPath(*this, fillGeneratedPath(*this, generated,
                                            dualStarOutline(radiusX, radiusY, ratio, ratio2,
                                                            bulge, points)));
}

DualStarShape *DualStarShape::clone(ShapeCloneObserver *observer) const
{
    return cloneStar(*this, observer);
}

void DualStarShape::updateBounds()
{
    starBounds(*this, toPath());
}

void DualStarShape::addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                                      bool ignoreOutputSwitch, bool ignoreFrameSwitch)
{
    starOutputBounds(*this, toPath(), extra, box, boxValid, ignoreOutputSwitch, ignoreFrameSwitch);
}

void DualStarShape::notifyDependents()
{
    followOwnerTransform(*this, generated.get());
    Shape::notifyDependents();
}
