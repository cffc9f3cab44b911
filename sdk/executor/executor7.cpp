// Protocol-7 boards: the laser, field, delay, fly, bitmap and vector
// commands, all buffered in the header form.

#include "executor/executor7.h"

#include <algorithm>
#include <cmath>

#include "calib/tvkcal.h"
#include "utils/log/logger.h"

namespace {

bool goodFrequency(double f) { return std::isfinite(f) && f > 0; }

// Caller checked the value with fitsInteger.
uint32_t low32(double v) { return uint32_t(int64_t(v)); }

} // namespace

Executor7::Executor7() { m_protVer = 7; }
Executor7::~Executor7() = default;

KmxCmd *Executor7::buffered(uint16_t code, uint16_t total)
{
    return new KmxCmd(code, uint16_t(total > 4 ? total - 4 : 0));
}

bool Executor7::immediate(KmxCmd &cmd, uint8_t *reply, int &replyLen)
{
    return exchange(cmd, reply, replyLen, true) && replyLen >= 3 && reply[2] == 0;
}

bool Executor7::immediate(KmxCmd &cmd)
{
    uint8_t reply[kReplySize];
    int replyLen = 0;
    return immediate(cmd, reply, replyLen);
}

void Executor7::sendRedSignal(bool on)
{
    KmxCmd *c = buffered(0x0212, 6);
    c->setByteAt(4, on ? 1 : 0);
    queue(c);
}

bool Executor7::setRedSignal(bool on)
{
    KmxCmd c(0xAA2E, true);
    c.setByteAt(2, on ? 1 : 0);
    return immediate(c);
}

void Executor7::sendLenPara(const LmcParam &lmc, bool, MarkType markType)
{
    const GalvoParam &g = lmc.galvoParam;
    int64_t a = g.nResolution;
    int64_t b = g.nResolution;
    if (g.galvoSize > 0) {
        m_unitsPerMm = g.nResolution / g.galvoSize;
        if (markType >= 100 && markType <= 199) {
            const double ca = std::ceil(g.workSize.x / g.galvoSize * g.nResolution);
            const double cb = std::ceil(g.workSize.y / g.galvoSize * g.nResolution);
            if (!fitsInteger(ca) || !fitsInteger(cb)) {
                refuseValue("Executor7::sendLenPara");
                return;
            }
            a = std::min<int64_t>(g.nResolution, int64_t(ca));
            b = std::min<int64_t>(g.nResolution, int64_t(cb));
        }
    }
    const bool swap = g.bUseCorFile ? g.galvoCalPar.calXYFlip != 0 : g.bXYFlip;
    KmxCmd *c = buffered(0x0221, 12);
    c->setWordAt(4, uint16_t(a));
    c->setWordAt(6, uint16_t(b));
    c->setByteAt(8, swap ? 1 : 0);
    c->setByteAt(10, uint8_t(uint64_t(a) >> 16));
    c->setByteAt(11, uint8_t(uint64_t(b) >> 16));
    queue(c);
}

void Executor7::sendPreionFPS(const LaserParam &laser)
{
    KmxCmd *c = buffered(0x021B, 12);
    if (laser.laserType == CO2 && laser.co2Par.preionEnable) {
        const float f = laser.co2Par.preionFreq;
        const double w = tvkcal::round(laser.co2Par.preionPw * 48.0);
        if (!goodFrequency(f) || !fitsInteger(w)) {
            delete c;
            refuseValue("Executor7::sendPreionFPS");
            return;
        }
        c->setBitAt(4, 0, true);
        c->setWordAt(6, uint16_t(low32(tvkcal::round(48000.0 / f))));
        c->setWordAt(8, uint16_t(low32(w)));
    } else if (laser.laserType == YAG || laser.laserType == UV) {
        const bool yag = laser.laserType == YAG;
        const bool fps = yag ? laser.yagPar.fpsEnable : laser.uvPar.fpsEnable;
        if (fps) {
            c->setBitAt(4, 1, true);
            c->setBitAt(4, 2, yag ? laser.yagPar.fpsEndOpenPwm : laser.uvPar.fpsEndOpenPwm);
            c->setWordAt(10, uint16_t(yag ? laser.yagPar.fpsTime : laser.uvPar.fpsTime));
        }
    }
    queue(c);
}

void Executor7::sendLightOnDelay(const PenParam &pen)
{
    KmxCmd *c = buffered(0x0208, 8);
    c->setWordAt(4, uint16_t(pen.openBehind));
    c->setWordAt(6, uint16_t(pen.openDelay));
    queue(c);
}

void Executor7::sendMOSignal(bool on, unsigned short value)
{
    KmxCmd *c = buffered(0x0210, 8);
    c->setByteAt(4, on ? 1 : 0);
    c->setWordAt(6, value);
    queue(c);
}

void Executor7::sendAPSignal(bool on)
{
    KmxCmd *c = buffered(0x0211, 6);
    c->setByteAt(4, on ? 1 : 0);
    queue(c);
}

void Executor7::sendPRRSignal(LaserType type, float frequencyKHz, double factor)
{
    if (type != Fiber && type != Mopa)
        return;
    const double p = goodFrequency(frequencyKHz) ? tvkcal::round(48000.0 / frequencyKHz * factor)
                                                 : NAN;
    if (!std::isfinite(p)) {
        refuseValue("Executor7::sendPRRSignal");
        return;
    }
    // Clamped before any conversion, so a huge period still fits.
    const double p16 = std::min(p, 65535.0);
    const double p24 = std::min(p, 16777215.0);
    if (!fitsInteger(p16) || !fitsInteger(p24)) {
        refuseValue("Executor7::sendPRRSignal");
        return;
    }
    KmxCmd *c = buffered(0x0213, 12);
    c->setWordAt(4, uint16_t(low32(p16)));
    c->setU24At(6, low32(p24));
    queue(c);
}

void Executor7::sendFiberPower(LaserType type, double, double, unsigned short power,
                               unsigned short waitTime)
{
    if (type != Fiber && type != Mopa)
        return;
    KmxCmd *c = buffered(0x0214, 10);
    c->setWordAt(4, uint16_t(uint32_t(power) * 65535u / 100u));
    c->setByteAt(6, 1);
    c->setWordAt(8, waitTime);
    queue(c);
}

void Executor7::sendMOPALaser(LaserType type, unsigned short pulse)
{
    if (type != Mopa || pulse == m_lastMopaPulse)
        return;
    m_lastMopaPulse = pulse;
    KmxCmd *c = buffered(0x0216, 8);
    c->setByteAt(4, 0xA5);
    c->setByteAt(5, 0x01);
    c->setWordAt(6, pulse);
    queue(c);
}

void Executor7::sendPWMSignal(const LaserParam &laser, double f, double w, bool fourth, bool fifth)
{
    bool on = false;
    switch (laser.laserType) {
    case CO2: on = laser.co2Par.pwmEnable; break;
    case YAG: on = laser.yagPar.pwmEnable; break;
    case UV: on = laser.uvPar.pwmEnable; break;
    case QCW: on = laser.qcwPar.pwmEnable; break;
    default: break;
    }
    KmxCmd *c = buffered(0x0218, 30);
    c->setBitAt(4, 3, fifth);
    if (on) {
        if (!goodFrequency(f) || !std::isfinite(w)) {
            delete c;
            refuseValue("Executor7::sendPWMSignal");
            return;
        }
        const double period = tvkcal::round(48000.0 / f);
        double width = tvkcal::round(w * 48);
        double start = 0;
        double step = 0;
        bool firstPulse = false;
        const bool inverse = (laser.laserType == UV && laser.uvPar.pwmPulseInverse) ||
                             (laser.laserType == YAG && laser.yagPar.pwmPulseInverse);
        if (inverse) {
            const double P = 1000.0 / f;
            double C = P - w;
            if (C >= P)
                C = P - 1;
            else if (C <= 0)
                C = 1;
            width = tvkcal::round(C * 48);
        } else if (laser.laserType == CO2 && laser.co2Par.fpsEnable) {
            start = std::trunc(float(period) * laser.co2Par.fpsStartPower / 100);
            if (start > width)
                start = width;
            step = std::trunc(period * laser.co2Par.fpsPowerStep / 100);
            firstPulse = fourth;
        }
        if (!fitsInteger(period) || !fitsInteger(width) || !fitsInteger(start) ||
            !fitsInteger(step)) {
            delete c;
            refuseValue("Executor7::sendPWMSignal");
            return;
        }
        c->setBitAt(4, 0, true);
        c->setBitAt(4, 2, firstPulse);
        c->setU32At(6, low32(period));
        c->setU32At(10, low32(start));
        c->setU32At(14, low32(width));
        c->setU32At(22, low32(step));
    }
    queue(c);
}

void Executor7::sendPWM2Signal(const LaserParam &laser, double f, double w, bool, bool fifth)
{
    const bool on = laser.laserType == QCW && laser.qcwPar.pwm2Enable;
    KmxCmd *c = buffered(0x0217, 30);
    c->setBitAt(4, 3, fifth);
    if (on) {
        const double period = goodFrequency(f) ? tvkcal::round(48000.0 / f) : NAN;
        const double width = tvkcal::round(w * 48);
        if (!fitsInteger(period) || !fitsInteger(width)) {
            delete c;
            refuseValue("Executor7::sendPWM2Signal");
            return;
        }
        c->setBitAt(4, 0, true);
        c->setU32At(6, low32(period));
        c->setU32At(14, low32(width));
    }
    queue(c);
}

namespace {

void fillDA(KmxCmd *c, unsigned short percent, bool a, bool b)
{
    c->setWordAt(6, uint16_t(low32(tvkcal::round(percent * 40.95))));
    c->setBitAt(10, 0, percent != 0);
    c->setBitAt(10, 1, a);
    c->setBitAt(10, 2, b);
}

} // namespace

void Executor7::sendDASignal(unsigned short percent, bool a, bool b)
{
    KmxCmd *c = buffered(0x021A, 20);
    fillDA(c, percent, a, b);
    queue(c);
}

void Executor7::sendDA2Signal(unsigned short percent, bool a, bool b)
{
    KmxCmd *c = buffered(0x0219, 20);
    fillDA(c, percent, a, b);
    queue(c);
}

void Executor7::sendLaserEffectTime(unsigned short time)
{
    KmxCmd *c = buffered(0x0220, 6);
    c->setWordAt(4, time);
    queue(c);
}

namespace {

KmxCmd *sisd16(uint16_t code, uint16_t v1, uint16_t v2, uint16_t v3, bool flag)
{
    KmxCmd *c = new KmxCmd(code, false);
    c->resize(8, true);
    c->setWordAt(4, v1);
    c->setWordAt(6, v2);
    c->setWordAt(8, v3);
    c->setBitAt(10, 0, flag);
    return c;
}

KmxCmd *sisd32(uint16_t code, const PWMSISDPara &p)
{
    KmxCmd *c = new KmxCmd(code, false);
    c->resize(14, true);
    c->setU32At(4, p.value1);
    c->setU32At(8, p.value2);
    c->setU32At(12, p.value3);
    c->setBitAt(16, 0, p.flag);
    return c;
}

} // namespace

void Executor7::sendDA1SISD(DASISDPara p) { queue(sisd16(0x0250, p.value1, p.value2, p.value3, p.flag)); }
void Executor7::sendDA2SISD(DASISDPara p) { queue(sisd16(0x0251, p.value1, p.value2, p.value3, p.flag)); }
void Executor7::sendPWM1SISD(PWMSISDPara p) { queue(sisd32(0x0252, p)); }
void Executor7::sendPWM2SISD(PWMSISDPara p) { queue(sisd32(0x0253, p)); }
void Executor7::sendPowerSISD(PowerSISDPara p) { queue(sisd16(0x0254, p.value1, p.value2, p.value3, p.flag)); }

void Executor7::sendStartFlyMark(bool on)
{
    KmxCmd *c = buffered(0x0203, 6);
    c->setByteAt(4, on ? 1 : 0);
    queue(c);
}

void Executor7::sendBoundaryLength(unsigned length)
{
    KmxCmd *c = buffered(0x0206, 8);
    c->setU24At(4, length);
    queue(c);
}

void Executor7::sendEncoderParam(const FlyParam &fly)
{
    const int e = fly.flyEncoderID == 0 || fly.flyEncoderID == 1 ? fly.flyEncoderID : 0;
    const double pulse = tvkcal::round(fly.encodePusleLen[e] / 1000.0 * m_unitsPerMm * 65536);
    const double speed =
        tvkcal::round(fly.flowFixSpeed * m_unitsPerMm * 32768 * 1000 / 120000000);
    if (!fitsInteger(pulse) || !fitsInteger(speed)) {
        refuseValue("Executor7::sendEncoderParam");
        return;
    }
    KmxCmd *c = buffered(0x0222, 16);
    c->setU32At(4, low32(pulse));
    c->setByteAt(8, uint8_t(e + 1));
    c->setBitAt(10, 0, fly.flowLineType != 0);
    c->setBitAt(10, 1, fly.encodeRevert[e]);
    c->setBitAt(10, 2, fly.encodeNoDirection[e]);
    c->setU32At(11, low32(speed));
    queue(c);
}

void Executor7::sendTriggerParam(const FlyParam &fly)
{
    auto modeValue = [&](int mode, float time, float distance) -> double {
        if (mode == 0)
            return 0;
        if (mode == 2)
            return std::roundf(time * 1000);
        return tvkcal::round(distance * m_unitsPerMm);
    };
    const double interval =
        modeValue(fly.triggerIntervalMode, fly.triggerIntervalTime, fly.triggerIntervalDistance);
    const double delay =
        modeValue(fly.triggerDelayMode, fly.triggerDelayTime, fly.triggerDelayDistance);
    const double continuous = tvkcal::round(fly.continuousDelayDistance * m_unitsPerMm);
    if (!fitsInteger(interval) || !fitsInteger(delay) || !fitsInteger(continuous)) {
        refuseValue("Executor7::sendTriggerParam");
        return;
    }
    KmxCmd *c = buffered(0x0223, 16);
    c->setBitAt(4, 0, fly.triggerIntervalMode != 0);
    c->setBitAt(4, 1, fly.triggerIntervalMode == 2);
    c->setBitAt(4, 2, fly.triggerDelayMode != 0);
    c->setBitAt(4, 3, fly.triggerDelayMode == 2);
    c->setBitAt(4, 4, fly.continuousSignal);
    c->setU24At(5, low32(interval));
    c->setU32At(8, low32(delay));
    c->setU32At(12, low32(continuous));
    queue(c);
}

void Executor7::sendDelayTime(unsigned microseconds)
{
    if (microseconds == 0)
        return;
    KmxCmd *c = buffered(0x0A00, 8);
    c->setU32At(4, microseconds * 2u);
    queue(c);
}

void Executor7::sendDelayDistanceClear() { queue(buffered(0x022A, 6)); }

void Executor7::sendDelayDistanceWait(float a, float b)
{
    const double da = tvkcal::round(a * m_unitsPerMm);
    const double db = tvkcal::round(b * m_unitsPerMm);
    if (!fitsInteger(da) || !fitsInteger(db)) {
        refuseValue("Executor7::sendDelayDistanceWait");
        return;
    }
    KmxCmd *c = buffered(0x022B, 12);
    c->setU32At(4, low32(da));
    c->setU32At(8, low32(db));
    queue(c);
}

void Executor7::sendDelayTimeClear() { queue(buffered(0x022C, 6)); }

void Executor7::sendDelayTimeWait(unsigned time)
{
    KmxCmd *c = buffered(0x022D, 8);
    c->setU32At(4, time * 1000u);
    queue(c);
}

void Executor7::sendBitmapMode(bool on)
{
    KmxCmd *c = buffered(0x022E, 6);
    c->setByteAt(4, on ? 1 : 0);
    queue(c);
}

void Executor7::sendBitmapLight(const unsigned char *dots, unsigned char count)
{
    if (count > 80 || (!dots && count > 0))
        return;
    KmxCmd *c = buffered(0x022F, 14);
    for (unsigned i = 0; i < count; ++i)
        if (dots[i])
            c->setBitAt(4 + i / 8, i % 8, true);
    queue(c);
}

unsigned Executor7::vector(uint16_t code, Point2dConcept<int> p, unsigned short moveTime,
                           unsigned short delay, bool relative)
{
    unsigned short t = moveTime;
    if (t == 0 && (!relative || p.x != 0 || p.y != 0))
        t = 1;
    KmxCmd *c = buffered(code, 18);
    c->setWordAt(4, t);
    c->setWordAt(6, delay);
    c->setU24At(8, uint32_t(p.x));
    c->setU24At(11, uint32_t(p.y));
    queue(c);
    return unsigned(t) + delay;
}

unsigned Executor7::sendMoveToAbs(Point2dConcept<int> p, unsigned short t, unsigned short d)
{
    return vector(0x0241, p, t, d, false);
}

unsigned Executor7::sendMoveToRel(Point2dConcept<int> p, unsigned short t, unsigned short d)
{
    return vector(0x0242, p, t, d, true);
}

unsigned Executor7::sendLineToAbs(Point2dConcept<int> p, unsigned short t, unsigned short d)
{
    return vector(0x0245, p, t, d, false);
}

unsigned Executor7::sendLineToRel(Point2dConcept<int> p, unsigned short t, unsigned short d)
{
    return vector(0x0246, p, t, d, true);
}
