// The JCZ field transform from millimetres about the field centre to board
// units, the board's speed factor, and the field moves onto the list.

#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"

#include <cmath>

void Protocol_JCZFiber::updateTransform()
{
    GalvoSettings &s = settings;
    const double k = unitsPerMm();
    // A valid correction file carries its own scale.
    if (corValid && !s.corScaleOverride)
        s.galvo1Scale = s.galvo2Scale = 1.0f;
    const double g1 = double(s.galvo1Sign) * s.galvo1Scale * k;
    const double g2 = double(s.galvo2Sign) * s.galvo2Scale * k;
    // The galvo map M: X = ma·x + mc·y, Y = mb·x + md·y.
    double ma = 0, mb = 0, mc = 0, md = 0;
    if (s.galvo1IsX) {
        ma = g1;
        md = g2;
    } else {
        mb = g2;
        mc = g1;
    }
    // The rotation comes first: (x cos θ + y sin θ, −x sin θ + y cos θ).
    const double theta = double(s.fieldAngle) * 0.017453292;
    const double cs = std::cos(theta), sn = std::sin(theta);
    galvoTransform.a = float(ma * cs - mc * sn);
    galvoTransform.c = float(ma * sn + mc * cs);
    galvoTransform.b = float(mb * cs - md * sn);
    galvoTransform.d = float(mb * sn + md * cs);
    // The offsets are neither rotated nor signed.
    const double c1k = double(s.galvo1Scale) * k, c2k = double(s.galvo2Scale) * k;
    if (s.galvo1IsX) {
        galvoTransform.e = float(s.fieldOffsetX * c1k);
        galvoTransform.f = float(s.fieldOffsetY * c2k);
    } else {
        galvoTransform.e = float(s.fieldOffsetY * c2k);
        galvoTransform.f = float(s.fieldOffsetX * c1k);
    }
}

double Protocol_JCZFiber::speedFactor() const
{
    const double c = settings.galvo1IsX ? m_configuredScale1 : m_configuredScale2;
    return unitsPerMm() * 1.278 * c / 1000.0;
}

void Protocol_JCZFiber::queueMoveTo(bool laserOn, const Point2 &mm)
{
    if (!thread)
        return;
    const Point2 p = galvoTransform.map(mm);
    if (laserOn)
        thread->queueMarkTo(p.x, p.y);
    else
        thread->queueJumpTo(p.x, p.y, true);
}
