// Installs the geometry operations the shape model calls through its hooks.
#include "geometry/geometryservices.h"

#include "geometry/offset/shapeoffsetter.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"

namespace {

std::unique_ptr<Shape> weldTextOutline(PathShape *outline)
{
    ShapeOffsetter offsetter;
    offsetter.shapes.append(outline);
    offsetter.distance = 0.0f;
    offsetter.cornerStyle = OffsetCorner_Mitre;
    offsetter.compute(false, 1);
    return std::move(offsetter.result);
}

} // namespace

void installGeometryServices()
{
    setTextWelder(&weldTextOutline);
}
