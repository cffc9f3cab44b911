// The cylinder correction record; see the header for what is still missing.

#include "geometry/deform/cylindercorrection.h"

#include <QDebug>

namespace {

constexpr float kTwoPi = 6.2831855f;

} // namespace

CylinderCorrection::CylinderCorrection(bool isGalvoDevice, int32_t wrapAxis, float diameter,
                                       bool onOutside, float focusDistance, float field)
    : isGalvo(isGalvoDevice),
      axis(wrapAxis),
      radius(diameter / 2.0f),
      focus(focusDistance),
      convex(onOutside),
      fieldSize(field)
{
    circumference = radius * kTwoPi;
    mirror = Point2(isGalvo ? fieldSize / 2.0f : 0.0f, radius + focus);
    topPoint = Point2(0.0f, radius);
}

CylinderCorrection::~CylinderCorrection() = default;

bool CylinderCorrection::rangeForShapes(const QList<Shape *> &, float &, float &)
{
    return true;
}

void CylinderCorrection::warpShapes(const QList<Shape *> &shapes)
{
    qDebug() << "CylinderCorrection: warp not applied to" << shapes.size()
             << "shapes (not available yet)";
}
