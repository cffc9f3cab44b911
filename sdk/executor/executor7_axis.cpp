// Protocol-7 boards: the motion-axis commands, four-axis linkage and the
// external-axis pulse moves with their precise homing passes.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "calib/tvkcal.h"
#include "executor/executor7.h"
#include "utils/log/logger.h"

namespace {

constexpr const char *kModule = "Executor";

// 1 << (axisId + 2) in eight bits; ids outside that give 0.
uint8_t axisBit(int32_t axisId)
{
    const int shift = axisId + 2;
    return shift >= 0 && shift < 8 ? uint8_t(1u << shift) : 0;
}

bool fits(double v) { return std::isfinite(v) && std::fabs(v) < 4294967296.0; }
uint32_t low32(double v) { return uint32_t(int64_t(v)); }

} // namespace

void Executor7::sendMotionAxisSetPar(AxisSetting s)
{
    const float h = float(s.pitchPulse) / s.screwPitch;
    const double start = std::trunc(s.maxStartSpeed * h);
    const double run = std::trunc(s.maxRunSpeed * h);
    const double acc = std::trunc(s.maxAccSpeed * h);
    if (!fits(start) || !fits(run) || !fits(acc)) {
        refuseValue("Executor7::sendMotionAxisSetPar");
        return;
    }
    KmxCmd *c = buffered(0x0300, 20);
    c->setByteAt(4, axisBit(s.axisId));
    c->setByteAt(5, s.signalValidType == 1 ? 1 : 0);
    c->setU24At(10, low32(start));
    c->setU24At(13, low32(run));
    c->setU24At(16, low32(acc));
    queue(c);
}

void Executor7::motionMove(uint16_t code, const AxisSetting &s, int pulses, unsigned a, unsigned b,
                           unsigned c, unsigned d, bool reverse)
{
    int64_t x = pulses;
    if (reverse)
        x = -x;
    if (s.bRevRot)
        x = -x;
    KmxCmd *cmd = buffered(code, 20);
    cmd->setByteAt(4, uint8_t(axisBit(s.axisId) | (x < 0 ? 0x80 : 0)));
    cmd->setU24At(5, uint32_t(std::llabs(x)));
    cmd->setU24At(8, a);
    cmd->setU24At(11, b);
    cmd->setU24At(14, d);
    cmd->setU24At(17, c);
    queue(cmd);
}

void Executor7::sendMotionAxisJoinMove(AxisSetting s, int pulses, unsigned a, unsigned b,
                                       unsigned c, unsigned d, bool reverse)
{
    motionMove(0x0301, s, pulses, a, b, c, d, reverse);
}

void Executor7::sendMotionAxisAloneMove(AxisSetting s, int pulses, unsigned a, unsigned b,
                                        unsigned c, unsigned d, bool reverse)
{
    motionMove(0x0302, s, pulses, a, b, c, d, reverse);
}

void Executor7::sendMotionAxisRcvFlag(bool flag)
{
    KmxCmd *c = buffered(0x0310, 6);
    c->setBitAt(4, 0, flag);
    queue(c);
}

void Executor7::sendMotionAxisJoinEnergy(unsigned a, unsigned b, unsigned c, unsigned char d,
                                         unsigned e)
{
    KmxCmd *cmd = buffered(0x0313, 18);
    cmd->setU24At(4, a);
    cmd->setU24At(7, b);
    cmd->setU24At(10, c);
    cmd->setByteAt(13, d);
    cmd->setU24At(14, e);
    queue(cmd);
}

void Executor7::sendMotionAxisRunFlag(bool f1, bool f2, unsigned char n)
{
    KmxCmd *c = buffered(0x0340, 6);
    c->setByteAt(4, uint8_t((f1 ? 1 : 0) | (f2 ? 2 : 0) | ((n & 0x1F) << 2)));
    queue(c);
}

void Executor7::linkage(uint16_t code, const AxisMoveParam (&p)[4])
{
    KmxCmd *c = buffered(code, 22);
    for (unsigned i = 0; i < 4; ++i) {
        c->setU32At(4 + 4 * i, uint32_t(p[i].value));
        c->setBitAt(20, i, p[i].flag);
    }
    queue(c);
}

void Executor7::linkageZero(uint16_t code, const AxisMoveZeroParam (&p)[4])
{
    KmxCmd *c = buffered(code, 22);
    for (unsigned i = 0; i < 4; ++i) {
        c->setU32At(4 + 4 * i, uint32_t(p[i].value));
        c->setBitAt(20, i, p[i].flag);
        c->setBitAt(21, i, p[i].mode == 1);
    }
    queue(c);
}

void Executor7::sendAxisLinkageXYZR(AxisMoveParam p1, AxisMoveParam p2, AxisMoveParam p3,
                                    AxisMoveParam p4)
{
    linkage(0x0401, {p1, p2, p3, p4});
}

void Executor7::sendAxisLinkageABCD(AxisMoveParam p1, AxisMoveParam p2, AxisMoveParam p3,
                                    AxisMoveParam p4)
{
    linkage(0x0402, {p1, p2, p3, p4});
}

void Executor7::sendAxisLinkageParam(AxisLinkageParam par)
{
    const double ticks = std::trunc(par.time / 20.8333);
    if (!fits(ticks)) {
        refuseValue("Executor7::sendAxisLinkageParam");
        return;
    }
    KmxCmd *c = buffered(0x0403, 14);
    c->setU32At(4, low32(ticks));
    c->setBitAt(8, 0, par.flag1);
    c->setBitAt(8, 1, par.flag2);
    c->setBitAt(8, 2, par.flag3);
    c->setWordAt(10, par.value1);
    c->setWordAt(12, par.value2);
    queue(c);
}

void Executor7::sendEnableAxis(AxisEnableParam par)
{
    KmxCmd *c = buffered(0x0404, 8);
    for (unsigned i = 0; i < 8; ++i) {
        c->setBitAt(4, i, par.flags1[i]);
        c->setBitAt(6, i, par.flags2[i]);
    }
    queue(c);
}

void Executor7::sendAxisLinkageXYZRToZero(AxisMoveZeroParam p1, AxisMoveZeroParam p2,
                                          AxisMoveZeroParam p3, AxisMoveZeroParam p4)
{
    linkageZero(0x040A, {p1, p2, p3, p4});
}

void Executor7::sendAxisLinkageABCDToZero(AxisMoveZeroParam p1, AxisMoveZeroParam p2,
                                          AxisMoveZeroParam p3, AxisMoveZeroParam p4)
{
    linkageZero(0x040B, {p1, p2, p3, p4});
}

void Executor7::sendAxisLinkageToZeroTime(unsigned ns)
{
    KmxCmd *c = buffered(0x040C, 8);
    c->setU32At(4, low32(std::trunc(ns / 20.8333)));
    queue(c);
}

bool Executor7::getAxisStatesEx(const std::vector<AxisSetting> &settings,
                                std::vector<AxisState> &states, bool withPosition)
{
    if (!isEnable())
        return false;
    KmxCmd c(0xAA08, true);
    uint8_t r[kReplySize];
    int n = 0;
    if (!immediate(c, r, n))
        return false;
    states.clear();
    for (const AxisSetting &s : settings) {
        if (s.axisId < 0 || s.axisId >= 8)
            continue;
        const int at = 4 + 5 * s.axisId;
        if (n < at + 5)
            continue; // that axis's bytes never arrived
        const uint8_t f = r[at];
        AxisState a;
        a.axisId = s.axisId;
        a.flag1 = !(f & 1);
        a.flag2 = !(f & 2);
        a.flag3 = !(f & 4);
        a.flag4 = !(f & 8);
        a.valid = !(f & 0x10);
        a.statusBit7 = (f >> 7) & 1;
        if (withPosition) {
            const uint32_t raw = uint32_t(r[at + 1]) << 24 | uint32_t(r[at + 2]) << 16 |
                                 uint32_t(r[at + 3]) << 8 | r[at + 4];
            a.rawPosition = int32_t(raw);
            a.position = s.bRevRot ? int32_t(raw - 0x40000000u) : int32_t(0x40000000u - raw);
        }
        states.push_back(a);
    }
    return true;
}

bool Executor7::setClearAxisPulse(AxisClearParam par)
{
    KmxCmd c(0xAA46, true);
    for (unsigned i = 0; i < 8; ++i)
        c.setBitAt(4, i, par.clear[i]);
    return immediate(c);
}

bool Executor7::setAxisLinkageStopParam(AxisStopParam par)
{
    KmxCmd c(0xAA47, true);
    c.resize(18, false);
    for (unsigned i = 0; i < 8; ++i)
        c.setWordAt(6 + 2 * i, par.values[i]);
    return immediate(c);
}

bool Executor7::setAxisLinkageStop()
{
    KmxCmd c(0xAA48, true);
    return immediate(c);
}

bool Executor7::setAxisConfig(AxisConfigParam par)
{
    KmxCmd c(0xAA49, true);
    for (unsigned i = 0; i < 8; ++i) {
        c.setBitAt(4, i, par.flags1[i]);
        c.setBitAt(5, i, par.flags2[i]);
        c.setBitAt(6, i, par.flags3[i]);
        c.setBitAt(7, i, par.flags4[i]);
    }
    return immediate(c);
}

bool Executor7::setEnableAxis(AxisEnableParam par)
{
    KmxCmd c(0xAA4A, true);
    for (unsigned i = 0; i < 8; ++i) {
        c.setBitAt(4, i, par.flags1[i]);
        c.setBitAt(6, i, par.flags2[i]);
    }
    return immediate(c);
}

bool Executor7::setHandwheelParam(bool enable, unsigned value)
{
    KmxCmd c(0xAA50, true);
    c.setBitAt(4, 0, enable);
    c.setU32At(5, value);
    return immediate(c);
}

bool Executor7::sendAxis_03A0(const ExtAxisPar *pars, double *pulses, bool *reverse)
{
    struct Slot {
        bool home, direction, signal;
        uint32_t count, start, run, accDist;
        uint8_t accTime;
    } slot[2];
    for (int i = 0; i < 2; ++i) {
        const AxisSetting &s = pars[i].setting;
        const AxisRunData &r = pars[i].runData;
        Slot &o = slot[i];
        o.home = pars[i].moveKind == 1;
        if (o.home && !s.zeroEnable) {
            Logger(LogLevel::Error, kModule).write(i).write(L"no zeroEnable, unable to zero");
            return false;
        }
        o.direction = o.home ? (s.bRevRot != s.zeroRevert) : (s.bRevRot != reverse[i]);
        o.signal = s.signalValidType == 1;
        const float ppm = float(s.pitchPulse) / s.screwPitch;
        const double count = o.home ? std::trunc(float(s.zeroTimeout) * s.zeroRunSpeed * ppm)
                                    : tvkcal::round(pulses[i]);
        float start = o.home ? s.zeroStartSpeed : r.startSpeed;
        float run = o.home ? s.zeroRunSpeed : r.runSpeed;
        const float acc = o.home ? s.zeroAcc : r.accSpeed;
        const float sum = start + run;
        if (start >= run)
            run = start;
        if (run > s.maxRunSpeed)
            run = s.maxRunSpeed;
        const double t = 2.0 / acc;
        const double accMs = std::trunc(t * 1000);
        const double dist = std::trunc(std::min(65535.0, double(sum) * t * 0.5 * ppm));
        const double startRate = std::trunc(std::min(65535.0, double(start * ppm)));
        const double runRate = std::trunc(std::min(65535.0, double(run * ppm)));
        if (!std::isfinite(ppm) || !fits(count) || !(t > 0.255 || fits(accMs)) || !fits(dist) ||
            !fits(startRate) || !fits(runRate)) {
            refuseValue("Executor7::sendAxis_03A0");
            return false;
        }
        o.count = low32(count);
        o.accTime = t > 0.255 ? 255 : uint8_t(low32(accMs));
        o.accDist = low32(dist);
        o.start = low32(startRate);
        o.run = low32(runRate);
    }
    KmxCmd *c = buffered(0x03A0, 28);
    for (unsigned i = 0; i < 2; ++i) {
        c->setBitAt(4, i, slot[i].direction);
        c->setBitAt(4, 2 + i, slot[i].home);
        c->setBitAt(5, i, slot[i].signal);
        c->setU32At(6 + 4 * i, slot[i].count);
        c->setWordAt(14 + 5 * i, uint16_t(slot[i].start));
        c->setWordAt(16 + 5 * i, uint16_t(slot[i].run));
        c->setByteAt(18 + 5 * i, slot[i].accTime);
        c->setWordAt(24 + 2 * i, uint16_t(slot[i].accDist));
    }
    queue(c);
    return true;
}

void Executor7::sendMovePulse(AxisID axis, bool home, bool signalHigh, unsigned pulses,
                              bool reverse, float startSpeed, float runSpeed,
                              unsigned short accTimeMs)
{
    KmxCmd *c = buffered(0x03A0, 28);
    if (axis == AXIS_ID_0 || axis == AXIS_ID_1) {
        const double dist = std::trunc((startSpeed + runSpeed) * (accTimeMs / 1000.0) * 0.5);
        const double start = std::trunc(startSpeed);
        const double run = std::trunc(runSpeed);
        if (!fits(dist) || !fits(start) || !fits(run)) {
            delete c;
            refuseValue("Executor7::sendMovePulse");
            return;
        }
        const unsigned i = axis == AXIS_ID_0 ? 0 : 1;
        c->setBitAt(4, i, reverse);
        c->setBitAt(4, 2 + i, home);
        c->setBitAt(5, i, signalHigh);
        c->setU32At(6 + 4 * i, pulses);
        c->setWordAt(14 + 5 * i, uint16_t(low32(start)));
        c->setWordAt(16 + 5 * i, uint16_t(low32(run)));
        c->setByteAt(18 + 5 * i, uint8_t(std::min<unsigned>(accTimeMs, 255)));
        c->setWordAt(24 + 2 * i, uint16_t(low32(dist)));
    }
    queue(c);
}

namespace {

// The three slow passes after a homing run: back off at the precise speed,
// then with the zero signal's level flipped, then approach at half of it.
// only: the one slot that changes, or -1 for both.
template <class Send>
bool preciseHoming(ExtAxisPar (&slots)[2], int only, Send send)
{
    const ExtAxisPar saved[2] = {slots[0], slots[1]};
    auto touched = [&](int i) { return only < 0 || only == i; };
    for (int i = 0; i < 2; ++i) {
        if (!touched(i))
            continue;
        slots[i].setting.zeroRunSpeed = slots[i].setting.zeroPreciseRunSpeed;
        slots[i].setting.zeroRevert = !slots[i].setting.zeroRevert;
    }
    if (!send())
        return false;
    for (int i = 0; i < 2; ++i)
        if (touched(i))
            slots[i].setting.revertZeroLevel();
    if (!send())
        return false;
    for (int i = 0; i < 2; ++i) {
        if (!touched(i))
            continue;
        slots[i].setting.signalValidType = saved[i].setting.signalValidType;
        slots[i].setting.zeroRevert = saved[i].setting.zeroRevert;
        slots[i].setting.zeroRunSpeed = slots[i].setting.zeroPreciseRunSpeed / 2;
    }
    return send();
}

double movePulses(const ExtAxisPar &par, int pulses)
{
    double n = pulses;
    if (par.setting.bRotAxis && par.setting.gearRatio > 0)
        n *= par.setting.gearRatio;
    return std::max(1.0, n);
}

} // namespace

bool Executor7::sendAxisMovePulse(const ExtAxisPar &par, int pulses, bool reverse)
{
    ExtAxisPar slots[2];
    double counts[2] = {0, 0};
    bool reverses[2] = {false, false};
    const double n = movePulses(par, pulses);
    const int id = par.setting.axisId;
    if (id < 0 || id > 1) {
        Logger(LogLevel::Error, kModule, "axisId must < 2");
        return false;
    }
    slots[id] = par;
    counts[id] = n;
    reverses[id] = reverse;
    if (!sendAxis_03A0(slots, counts, reverses))
        return false;
    if (par.moveKind == 1 && par.runData.bPreciseZero)
        return preciseHoming(slots, id, [&] { return sendAxis_03A0(slots, counts, reverses); });
    return true;
}

bool Executor7::sendAxisMovePulse(const ExtAxisParArray &pars, std::vector<int> pulses,
                                  std::vector<bool> reverse)
{
    if (pulses.size() != pars.size() || reverse.size() != pars.size() || pars.size() > 2)
        return false;
    ExtAxisPar slots[2];
    double counts[2] = {0, 0};
    bool reverses[2] = {false, false};
    bool needed = false;
    bool precise = false;
    for (size_t i = 0; i < pars.size(); ++i) {
        const ExtAxisPar &par = pars[i];
        const int id = par.setting.axisId;
        if (id < 0 || id > 1) {
            Logger(LogLevel::Error, kModule, "axisId must < 2");
            continue;
        }
        const bool home = par.moveKind == 1;
        if (home && !par.setting.zeroEnable) {
            Logger(LogLevel::Error, kModule, "no zeroEnable, unable to zero");
            return false;
        }
        needed = true;
        if (home)
            precise = par.runData.bPreciseZero;
        slots[id] = par;
        counts[id] = movePulses(par, pulses[i]);
        reverses[id] = reverse[i];
    }
    if (!needed)
        return true;
    if (!sendAxis_03A0(slots, counts, reverses))
        return false;
    if (precise)
        return preciseHoming(slots, -1, [&] { return sendAxis_03A0(slots, counts, reverses); });
    return true;
}

void Executor7::sendAxis_03B1(int axis, unsigned b, bool f1, bool useX, bool f3,
                              Point2dConcept<int> p, unsigned d)
{
    KmxCmd *c = buffered(0x03B1, 18);
    c->setU24At(4, d);
    c->setU24At(9, uint32_t(useX ? p.x : p.y));
    c->setBitAt(12, 0, !useX);
    c->setBitAt(12, 2, true);
    c->setBitAt(12, 7, f3);
    c->setByteAt(13, uint8_t((unsigned(axis) << 4) | (f1 ? 1 : 0)));
    c->setU32At(14, b);
    queue(c);
}
