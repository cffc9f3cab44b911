// Installs the geometry operations the shape model calls through its hooks.
#include "geometry/geometryservices.h"

#include "geometry/offset/shapeoffsetter.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"

namespace {

std::unique_ptr<Shape> weldTextOutline(PathShape *outline)
{
    ShapeOffsetter offsetter;
    offsetter.setOffset(0.0f);
    offsetter.setCornerStyle(2);
    offsetter.addShape(outline);
    offsetter.compute(false, true);
    return std::unique_ptr<Shape>(offsetter.takeResult());
}

} // namespace

void installGeometryServices()
{
    setTextWelder(&weldTextOutline);
}
