// The JCZ protocol object: board type, the field move onto the list and the
// field correction tables.

#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {
std::atomic<bool> g_advancedFrameOpen{false};
}

bool advancedFrameOpen() { return g_advancedFrameOpen; }
void setAdvancedFrameOpen(bool open) { g_advancedFrameOpen = open; }

Protocol_JCZFiber::Protocol_JCZFiber() : PlaceholderProtocol(QStringLiteral("JCZFiber")) {}
Protocol_JCZFiber::~Protocol_JCZFiber() = default;

Protocol *createProtocol_JCZFiber()
{
    return new Protocol_JCZFiber();
}

int Protocol_JCZFiber::boardType() const
{
    if (!connection || !thread)
        return 0;
    return thread->boardKind;
}

QString Protocol_JCZFiber::boardName(int type)
{
    switch (type) {
    case 1: return QStringLiteral("LMC2-Lite");
    case 2: return QStringLiteral("LMC2-Lite-Digital");
    case 3: return QStringLiteral("USB-Lite");
    case 4: return QStringLiteral("LMC4");
    case 5: return QStringLiteral("LMC4-Digital");
    case 6: return QStringLiteral("LMC-Dynamic");
    case 7: return QStringLiteral("USB-Lite (dual source)");
    default: return QString();
    }
}

void Protocol_JCZFiber::queueMoveTo(bool laserOn, const Point2 &mm)
{
    if (!thread)
        return;
    const Point2 p = fieldMatrix.map(mm);
    if (laserOn)
        thread->queueMarkTo(p.x, p.y);
    else
        thread->queueJumpTo(p.x, p.y, true);
}

void Protocol_JCZFiber::buildCorrectionTables()
{
    if (loadCorrectionFile()) {
        correctionFileLoaded = true;
    } else if (Galvo_1_Bulge == 1.0f && Galvo_2_Bulge == 1.0f && Galvo_1_Skew == 1.0f &&
               Galvo_2_Skew == 1.0f && Galvo_1_Trapezoid == 1.0f && Galvo_2_Trapezoid == 1.0f) {
        correction1.clear();
        correction2.clear();
    } else {
        const double c0 = std::cos(kCorrectionAngle);
        const double k = 4096.0 / (1.0 - c0);
        correction1.assign(kCorrectionWords, 0);
        correction2.assign(kCorrectionWords, 0);
        auto word = [&](double bulge, double skew, double trapezoid, double u, double y) {
            const double w = std::round(
                u * ((std::cos(std::abs(y) * kCorrectionAngle) - c0) * k * (bulge - 1.0) * 8.0 +
                     (trapezoid - 1.0) * 4.0 * 8191.0 * y) +
                (skew - 1.0) * 4.0 * 4095.0 * y);
            const double magnitude = std::min(std::abs(w), 4095.0);
            return uint16_t(uint16_t(magnitude) | (w < 0 ? 0x8000 : 0));
        };
        for (int i = -32; i <= 32; ++i) {
            for (int j = -32; j <= 32; ++j) {
                const double u = i / 32.0, y = j / 32.0;
                correction1[size_t((j + 32) * kCorrectionSide + (i + 32))] =
                    word(Galvo_1_Bulge, Galvo_1_Skew, Galvo_1_Trapezoid, u, y);
                correction2[size_t((i + 32) * kCorrectionSide + (j + 32))] =
                    word(Galvo_2_Bulge, Galvo_2_Skew, Galvo_2_Trapezoid, u, y);
            }
        }
    }
    correctionChanged = true;
    correctionResendNeeded = true;
}
