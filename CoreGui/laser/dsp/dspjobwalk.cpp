// The DSP encoders' shared walk over the plan: resume rules and item facts.

#include "CoreGui/laser/dsp/dspjobwalk.h"

#include "app/core/debuglog.h"
#include "model/document/laserdevice.h"

#include <QDebug>

#include <algorithm>
#include <utility>

void logNonPathItem()
{
    if (debugLogFlag)
        qDebug() << "hit a non-path shape during output";
}

int dspPassStart(const JobOptions &options, int index, int pass)
{
    if (!options.startFromHere || index != options.resumeItem)
        return 0;
    if (pass < options.resumePass)
        return -1;
    return pass == options.resumePass ? std::max(options.resumePrimitive, 0) : 0;
}

bool dspHasVertexPower(const PathShape &path)
{
    for (const Vert &v : path.verts)
        if (!(v.c0x == 1.0f))
            return true;
    return false;
}

double dspNormalisedAngle(double a)
{
    // Bounded: a non-finite angle is left as it is and matches no axis.
    if (!std::isfinite(a))
        return a;
    a = std::fmod(a, 360.0);
    if (a > 180.0)
        a -= 360.0;
    else if (a <= -180.0)
        a += 360.0;
    return a;
}

int dspFillDirection(const CutSetting &layer, const CutSubLayer &sub, float fillAngle)
{
    if (layer.hasLine() || sub.type == CutType_OffsetFill)
        return 0;
    constexpr double tolerance = 0.00001;
    const double a = dspNormalisedAngle(fillAngle);
    if (std::fabs(a) < tolerance || std::fabs(a - 180.0) < tolerance)
        return sub.bidir ? 1 : 2;
    if (std::fabs(a - 90.0) < tolerance || std::fabs(a + 90.0) < tolerance)
        return sub.bidir ? 3 : 4;
    return 0;
}

void dspOffsetOrigin(const JobOptions &options, const LaserDevice *device, double &x, double &y)
{
    x = options.originX;
    y = options.originY;
    if (device && device->enableProcessOffset) {
        x -= device->processOffsetX;
        y -= device->processOffsetY;
    }
}

Rect2 dspJobBounds(const CutPlan &plan, double originX, double originY)
{
    Rect2 b;
    if (!plan.items.isEmpty()) {
        b = plan.bounds();
        b.x -= float(originX);
        b.y -= float(originY);
    }
    return b;
}

QList<Shape *> dspPreviewShapes(const CutPlan &plan)
{
    QList<Shape *> shapes;
    for (Shape *s : std::as_const(plan.items))
        if (s)
            shapes.append(s);
    return shapes;
}

int dspLayerPosition(const CutPlan &plan, const CutSetting *layer)
{
    return int(plan.layers.indexOf(const_cast<CutSetting *>(layer)));
}
