// Protocol-5 boards: laser, list and axis commands, board control and state
// decoding, the EEPROM and the offline pages.

#include "executor/executor5.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "calib/tvkcal.h"
#include "utils/log/logger.h"
#include "utils/string/stringutils.h"
#include "utils/thread/thread.h"

namespace {

constexpr const char *kModule = "Executor";

// Reply words arrive high byte first, so 0x12 0x34 reads as 0x1234. Neither reader checks a
// length: the caller must first compare the received count with the last index it will read.
uint16_t be16(const uint8_t *r, int at) { return uint16_t(r[at] << 8 | r[at + 1]); }
uint32_t be32(const uint8_t *r, int at)
{
    return uint32_t(r[at]) << 24 | uint32_t(r[at + 1]) << 16 | uint32_t(r[at + 2]) << 8 | r[at + 3];
}
// The gate in front of low32. NaN and infinity fail it, and so does a magnitude of 2^32 or more.
// Negative values pass, because signed fields travel as two's complement.
bool fits(double v) { return std::isfinite(v) && std::fabs(v) < 4294967296.0; }
// The detour through int64_t matters: converting a negative double straight to uint32_t is
// undefined, while this way -1.0 becomes 0xFFFFFFFF. Where the result is then narrowed to
// uint16_t, only the low 16 bits survive.
uint32_t low32(double v) { return uint32_t(int64_t(v)); }
// Guards the divisions by a frequency. Callers put NAN in place of the quotient when this is
// false, so a zero, negative or non-finite frequency is caught by the same fits check as the other
// values.
bool goodFrequency(double f) { return std::isfinite(f) && f > 0; }

} // namespace

Executor5::Executor5() { m_protVer = 5; }
Executor5::~Executor5() = default;

// One immediate command whose answer matters only as "the exchange worked". The reply bytes are
// dropped here, so a command whose reply carries a status, such as setSoftTiggerMark's, has to run
// its own exchange.
bool Executor5::simple(uint16_t code, uint8_t b2, uint8_t b3)
{
    KmxCmd c(code, true);
    c.setByteAt(2, b2);
    c.setByteAt(3, b3);
    uint8_t r[kReplySize];
    int n = 0;
    return exchange(c, r, n);
}

// These two send nothing to the board. The red light is announced in byte 3 of the 0x0211 command
// that sendLenPara queues, and setRedSignal answers true so that callers do not take the missing
// command for a failure.
void Executor5::sendRedSignal(bool) {}
bool Executor5::setRedSignal(bool) { return true; }

// Queues the laser source, mark mode, signal options and MO time in 0x0211, then the galvo
// resolution in 0x0212. A laser type not listed in the first switch, Fiber for example, goes out
// with source byte 0.
void Executor5::sendLenPara(const LmcParam &lmc, bool redLight, MarkType markType)
{
    const LaserParam &l = lmc.laserParam;
    const GalvoParam &g = lmc.galvoParam;
    uint8_t source = 0;
    switch (l.laserType) {
    case CO2:
    case QCW: source = 0x22; break;
    case YAG: source = 0x33; break;
    case Mopa: source = 0x11; break;
    case UV: source = 0x44; break;
    case SPI: source = 0x55; break;
    default: break;
    }
    // Pulse inversion is read only from the parameter block of the selected laser type, so a flag
    // left set in the block of another type has no effect.
    const bool inverse = (l.laserType == YAG && l.yagPar.pwmPulseInverse) ||
                         (l.laserType == UV && l.uvPar.pwmPulseInverse);
    // With a correction file in use, the axis flip comes from the calibration parameters and the
    // plain bXYFlip setting is ignored.
    const bool flip = g.bUseCorFile ? g.galvoCalPar.calXYFlip != 0 : g.bXYFlip;
    int32_t moOn = 0;
    switch (l.laserType) {
    case YAG: moOn = l.yagPar.moOnTime; break;
    case UV: moOn = l.uvPar.moOnTime; break;
    case Fiber: moOn = l.fiberPar.moOnTime; break;
    case Mopa: moOn = l.mopaPar.moOnTime; break;
    default: break;
    }
    KmxCmd *a = fixed(0x0211);
    a->setByteAt(2, source);
    // Red light wins over the mark type: with redLight set, type 100 still gives 0x22.
    a->setByteAt(3, redLight ? 0x22 : markType == 100 ? 0x11 : 0);
    // Four outcomes are possible: 0x41 plain, 0x43 inverted, 0x49 flipped, and 0x4B for both. The
    // flip adds 8, a bit that neither base value uses, so the two options do not disturb each
    // other.
    a->setByteAt(4, uint8_t((inverse ? 0x43 : 0x41) + (flip ? 8 : 0)));
    a->setWord6(uint16_t(moOn));
    queue(a);
    KmxCmd *b = fixed(0x0212);
    b->setWord6(uint16_t(g.nResolution));
    b->setWord8(uint16_t(g.nResolution));
    queue(b);
}

void Executor5::sendPortPara(const IOParam &io)
{
    KmxCmd *c = fixed(0x0213);
    c->setByteAt(7, uint8_t(io.triggerMarkGpi.index));
    queue(c);
}

// Times become counts of 48 per microsecond. At f = 20 kHz the period is 48000 / 20 = 2400, and an
// fpsStartPower of 50 percent gives a start count of 1200. For lasers other than CO2 the command
// is still queued, but without any of these fields.
void Executor5::sendCO2PreionFPS(const LaserParam &laser, float f)
{
    KmxCmd *c = fixed(0x0217);
    if (laser.laserType == CO2) {
        const LaserParamCO2 &p = laser.co2Par;
        const double preion = goodFrequency(p.preionFreq) ? tvkcal::round(48000.0 / p.preionFreq) : NAN;
        const double period = goodFrequency(f) ? tvkcal::round(48000.0 / f) : NAN;
        const double width = tvkcal::round(p.preionPw * 48.0);
        const double start = std::trunc(period * p.fpsStartPower / 100);
        const double step = std::trunc(period * p.fpsPowerStep / 100);
        // All four values are checked before any field is written, whether or not the enable flags
        // are set. A refused command was never queued, so it is still owned here and has to be
        // deleted.
        if (!fits(preion) || !fits(width) || !fits(start) || !fits(step)) {
            delete c;
            refuseValue("Executor5::sendCO2PreionFPS");
            return;
        }
        c->setBitAt(2, 0, p.preionEnable);
        c->setBitAt(2, 1, p.fpsEnable);
        c->setWord4(uint16_t(low32(preion)));
        c->setWord6(uint16_t(low32(width)));
        c->setWord8(uint16_t(low32(start)));
        c->setWord10(uint16_t(low32(step)));
    }
    queue(c);
}

// Queues nothing unless the laser is YAG or UV and its own fpsEnable is set. The setting
// fpsEndOpenPwm selects between the two values of byte 2.
void Executor5::sendPreionFPS(const LaserParam &laser)
{
    const bool yag = laser.laserType == YAG;
    if (!yag && laser.laserType != UV)
        return;
    if (!(yag ? laser.yagPar.fpsEnable : laser.uvPar.fpsEnable))
        return;
    KmxCmd *c = fixed(0x0218);
    c->setByteAt(2, (yag ? laser.yagPar.fpsEndOpenPwm : laser.uvPar.fpsEndOpenPwm) ? 3 : 7);
    c->setWordAt(3, uint16_t(yag ? laser.yagPar.fpsTime : laser.uvPar.fpsTime));
    queue(c);
}

void Executor5::sendLightOnDelay(const PenParam &pen)
{
    KmxCmd *c = fixed(0x0208);
    c->setWord2(uint16_t(pen.openBehind));
    c->setWord4(uint16_t(pen.openDelay));
    queue(c);
}

// The state is carried by the command code itself; the value argument is not used on this board.
void Executor5::sendMOSignal(bool on, unsigned short) { queue(fixed(on ? 0x0281 : 0x0280)); }

// The factor 40.95 maps percent to a 12-bit level: 100 gives 4095 and 20 gives 819. There is no
// clamp, so callers keep a and b within 0 to 100. No fits check is needed, because even the
// largest unsigned short stays far below 2^32.
void Executor5::sendSpiPower(unsigned short a, unsigned short b, unsigned char c8,
                             unsigned char d, bool e)
{
    KmxCmd *c = fixed(0x02A0);
    c->setWord2(uint16_t(low32(tvkcal::round(a * 40.95))));
    c->setWord4(uint16_t(low32(tvkcal::round(b * 40.95))));
    c->setByteAt(6, c8);
    c->setByteAt(7, d);
    c->setByteAt(9, e ? 1 : 0);
    queue(c);
}

// QCW counts 50 per microsecond and sends the period less one; the other types count 48. At 50 kHz
// and 2 µs, QCW sends 50000 / 50 - 1 = 999 and 100, the others 960 and 96. The values are checked
// before the command is created, so a refusal has nothing to free.
void Executor5::sendFiberPower(LaserType type, double f, double w, unsigned short power,
                               unsigned short waitTime)
{
    const bool qcw = type == QCW;
    const double period = goodFrequency(f)
                              ? (qcw ? tvkcal::round(50000.0 / f - 1) : tvkcal::round(48000.0 / f))
                              : NAN;
    const double width = qcw ? tvkcal::round(w * 50 + 0.01) : tvkcal::round(w * 48);
    if (!fits(period) || !fits(width)) {
        refuseValue("Executor5::sendFiberPower");
        return;
    }
    KmxCmd *c = fixed(0x0210);
    c->setWordAt(5, uint16_t(low32(period)));
    c->setWordAt(7, uint16_t(low32(width)));
    // Percent to a byte in integer arithmetic: 100 gives 255 and 50 gives 127. The power must not
    // exceed 100, as 101 would give 257 and wrap to 1.
    c->setByteAt(9, uint8_t(uint32_t(power) * 255u / 100u));
    c->setWord10(waitTime);
    queue(c);
}

void Executor5::sendDASignal(unsigned short value, bool, bool)
{
    KmxCmd *c = fixed(0x0207);
    c->setWord2(uint16_t(low32(tvkcal::round(value * 40.95))));
    queue(c);
}

// A repeated pulse value is not queued again; m_lastMopaPulse remembers the last one. It starts at
// 0, so a first request for 0 queues nothing.
void Executor5::sendMOPALaser(LaserType type, unsigned short pulse)
{
    if (type != Mopa || pulse == m_lastMopaPulse)
        return;
    m_lastMopaPulse = pulse;
    KmxCmd *c = fixed(0x0206);
    c->setByteAt(2, 0xA5);
    c->setByteAt(3, 0x01);
    c->setWord4(pulse);
    queue(c);
}

// Sends a short text line between framing commands, with pauses for the laser. On other board
// models it does nothing and reports success. The mode is turned into one character by adding it
// to '0', so it must be a single digit.
bool Executor5::setSPIMode(unsigned char mode)
{
    if (m_devInfo.subType != BOARD_TYPE_SUB_SPI)
        return true;
    bool ok = simple(0x01A2, 0x80, 0x80);
    utils::Thread::sleep(m_spiSleepMs);
    KmxCmd line(0x01A0, true);
    // The leading 6 is the number of characters after the zero byte: S, M, a space, the digit, CR
    // and LF. Change it together with the text.
    const uint8_t text[8] = {6, 0, 'S', 'M', ' ', uint8_t('0' + mode), '\r', '\n'};
    line.setBlockAt(2, text, 8);
    uint8_t r[kReplySize];
    int n = 0;
    // The call stands left of "&& ok" on purpose: the other way round, an earlier failure would
    // skip this step and leave the sequence half sent. The two steps below follow the same
    // pattern.
    ok = exchange(line, r, n) && ok;
    ok = simple(0x01A1) && ok;
    utils::Thread::sleep(m_spiSleepMs);
    ok = simple(0x01A2) && ok;
    return ok;
}

// A delay is a relative move (0x0242) with no displacement. It lasts its move time of 1 plus the
// delay in word 10, so a full command covers 1 + 65534 = 65535. For 70000, one full command is
// followed by one with 1 + 4464. A delay of 0 queues nothing.
void Executor5::sendDelayTime(unsigned t)
{
    for (unsigned i = 0; i < t / 65535; ++i) {
        KmxCmd *c = fixed(0x0242);
        c->setWord2(1);
        c->setWord10(65534);
        queue(c);
    }
    if (t % 65535) {
        KmxCmd *c = fixed(0x0242);
        c->setWord2(1);
        c->setWord10(uint16_t(t % 65535 - 1));
        queue(c);
    }
}

// Shared encoder of the four jump and line commands. It returns the time the command takes, move
// time plus delay, so callers can add up durations; the lifted time of 1 is included in that sum.
unsigned Executor5::vector(uint16_t code, Point2dConcept<int> p, unsigned short moveTime,
                           unsigned short delay, bool relative)
{
    unsigned short t = moveTime;
    // A move time of 0 becomes 1, except for a relative move that goes nowhere. An absolute move
    // is lifted regardless, because its distance from the current position is not known here.
    if (t == 0 && (!relative || p.x != 0 || p.y != 0))
        t = 1;
    KmxCmd *c = fixed(code);
    c->setWord2(t);
    // Only the low 16 bits are sent. Relative steps rely on this for their sign: -1 goes out as
    // 0xFFFF.
    c->setWord4(uint16_t(p.x));
    c->setWord6(uint16_t(p.y));
    c->setWord10(delay);
    queue(c);
    return unsigned(t) + delay;
}

unsigned Executor5::sendMoveToAbs(Point2dConcept<int> p, unsigned short t, unsigned short d)
{
    return vector(0x0241, p, t, d, false);
}

unsigned Executor5::sendMoveToRel(Point2dConcept<int> p, unsigned short t, unsigned short d)
{
    return vector(0x0242, p, t, d, true);
}

unsigned Executor5::sendLineToAbs(Point2dConcept<int> p, unsigned short t, unsigned short d)
{
    return vector(0x0243, p, t, d, false);
}

unsigned Executor5::sendLineToRel(Point2dConcept<int> p, unsigned short t, unsigned short d)
{
    return vector(0x0244, p, t, d, true);
}

// Loads one axis move directly from pulse values, without the unit conversion of the ExtAxisPar
// path. Three commands carry the target, the speeds and the ramp distance. Each has a place for
// both axes, and only the one chosen by axis is filled in.
void Executor5::sendMovePulse(AxisID axis, bool home, bool signalHigh, unsigned pulses,
                              bool reverse, float start, float run, unsigned short accMs)
{
    KmxCmd *t = fixed(0x0230);
    KmxCmd *s = fixed(0x0231);
    KmxCmd *a = fixed(0x0232);
    if (axis == AXIS_ID_0 || axis == AXIS_ID_1) {
        const double startT = std::trunc(start);
        const double runT = std::trunc(run);
        // Ramp distance is time multiplied by mean speed. With 100 ms from 1000 to 3000 pulses per
        // second: 0.1 × 4000 × 0.5 = 200 pulses.
        const double dist = std::trunc(accMs / 1000.0 * (start + run) * 0.5);
        if (!fits(startT) || !fits(runT) || !fits(dist)) {
            delete t;
            delete s;
            delete a;
            refuseValue("Executor5::sendMovePulse");
            return;
        }
        // The slot number shifts the offsets: axis 1 has its pulses at byte 6 instead of 2, its
        // speed group at 7 instead of 2, and its ramp distance at 4 instead of 2.
        const unsigned i = axis == AXIS_ID_0 ? 0 : 1;
        t->setU32At(2 + 4 * i, pulses);
        t->setBitAt(10, i, reverse);
        t->setBitAt(11, i, home);
        t->setBitAt(11, 2 + i, home && signalHigh);
        s->setWordAt(2 + 5 * i, uint16_t(low32(startT)));
        s->setWordAt(4 + 5 * i, uint16_t(low32(runT)));
        s->setByteAt(6 + 5 * i, uint8_t(std::min<unsigned>(accMs, 255)));
        a->setWordAt(2 + 2 * i, uint16_t(low32(dist)));
    }
    queue(t);
    queue(s);
    queue(a);
    // This is the command sendAxisGo queues. It goes last, after the three that carry the values
    // of the move.
    queue(fixed(0x0233));
}

// Encodes the targets of two axes in one command, for either pair depending on the code. When
// homing there is no target, so the travel limit is computed from the timeout, and an axis whose
// moveKind is not 1 is left out. Otherwise the given pulse targets are rounded and sent.
void Executor5::axisTargets(uint16_t code, const ExtAxisPar *pair, const double *targets,
                            const bool *reverse, bool home)
{
    KmxCmd *c = fixed(code);
    for (unsigned i = 0; i < 2; ++i) {
        const AxisSetting &s = pair[i].setting;
        double v;
        if (home) {
            if (pair[i].moveKind != 1)
                continue;
            // The farthest the axis may travel while looking for its zero signal: timeout × speed
            // gives a distance, and pitchPulse / screwPitch turns it into pulses. For example 10 ×
            // 5 × 1000 / 10 = 5000. A screwPitch of 0 gives no finite value and is refused below.
            v = std::trunc(double(s.zeroTimeout) * s.zeroRunSpeed * s.pitchPulse / s.screwPitch);
            // Two reversals cancel each other: the bit is set only when exactly one of bRevRot and
            // zeroRevert is set. The ordinary move below combines its flags in the same way.
            c->setBitAt(10, i, s.bRevRot != s.zeroRevert);
            c->setBitAt(11, i, true);
            c->setBitAt(11, 2 + i, s.signalValidType == 1);
        } else {
            v = tvkcal::round(targets[i]);
            c->setBitAt(10, i, reverse[i] != s.bRevRot);
        }
        if (!fits(v)) {
            delete c;
            refuseValue("Executor5::sendAxisTargets");
            return;
        }
        c->setU32At(2 + 4 * i, low32(v));
    }
    queue(c);
}

// Converts the speeds of both axes to pulse rates and the acceleration to a ramp time in ms. With
// pitchPulse 1000 and screwPitch 10, k is 100; start 5, run 50 and acc 360 give rates of 500 and
// 5000 and (50 - 5) / 360 = 0.125 s, sent as 125. The unused slot of a pair is converted too, so
// its default values must be encodable.
void Executor5::axisSpeeds(uint16_t code, const ExtAxisPar *pair, bool home)
{
    KmxCmd *c = fixed(code);
    for (unsigned i = 0; i < 2; ++i) {
        const AxisSetting &s = pair[i].setting;
        const AxisRunData &r = pair[i].runData;
        const double start = home ? s.zeroStartSpeed : r.startSpeed;
        const double run = home ? s.zeroRunSpeed : r.runSpeed;
        const double acc = home ? s.zeroAcc : r.accSpeed;
        const double k = double(s.pitchPulse) / s.screwPitch;
        // The run speed is first raised to at least the start speed and then limited to
        // maxRunSpeed, so the maximum has the last word.
        const double v = std::min(std::max(start, run), double(s.maxRunSpeed));
        const double startRate = std::trunc(std::min(65535.0, k * start));
        const double runRate = std::trunc(std::min(65535.0, k * v));
        const double seconds = (v - start) / acc;
        const double ms = std::trunc(seconds * 1000);
        // A ramp longer than 0.255 s is acceptable as it is sent as 255, even when it is infinite
        // because acc is 0. A NaN, from 0 / 0 when start and run are equal and acc is 0, fails
        // both tests and refuses the command.
        if (!fits(startRate) || !fits(runRate) || !(seconds > 0.255 || fits(ms))) {
            delete c;
            refuseValue("Executor5::sendAxisSpeeds");
            return;
        }
        c->setWordAt(2 + 5 * i, uint16_t(low32(startRate)));
        c->setWordAt(4 + 5 * i, uint16_t(low32(runRate)));
        c->setByteAt(6 + 5 * i, seconds > 0.255 ? 255 : uint8_t(low32(ms)));
    }
    queue(c);
}

void Executor5::sendAxisTargets(const ExtAxisPar *pair, const double *targets, const bool *reverse,
                                bool home)
{
    axisTargets(0x0230, pair, targets, reverse, home);
}

void Executor5::sendAxisSpeeds(const ExtAxisPar *pair, bool home) { axisSpeeds(0x0231, pair, home); }

// Ramp distance in pulses: mean speed × ramp time × pulses per unit. Start 5, run 50, acc 360 and
// k = 100 give 100 × 55 × 0.125 × 0.5 = 343.75, sent as 343. When homing, the command is queued
// without distances. pairMove uses this same command for both axis pairs.
void Executor5::sendAxisAccPulses(const ExtAxisPar *pair, bool home)
{
    KmxCmd *c = fixed(0x0232);
    if (!home) {
        for (unsigned i = 0; i < 2; ++i) {
            const AxisSetting &s = pair[i].setting;
            const AxisRunData &r = pair[i].runData;
            const double k = double(s.pitchPulse) / s.screwPitch;
            const double d = std::trunc(k * (r.startSpeed + r.runSpeed) *
                                        ((r.runSpeed - r.startSpeed) / r.accSpeed) * 0.5);
            if (!fits(d)) {
                delete c;
                refuseValue("Executor5::sendAxisAccPulses");
                return;
            }
            c->setWordAt(2 + 2 * i, uint16_t(low32(d)));
        }
    }
    queue(c);
}

void Executor5::sendAxisGo() { queue(fixed(0x0233)); }

// The counterpart of sendAxisTargets for axes 2 and 3, which sit in slots 0 and 1 of the pair. The
// layout is the same and only the code differs.
void Executor5::sendAxisTargets23(const ExtAxisPar *pair, const double *targets,
                                  const bool *reverse, bool home)
{
    axisTargets(0x0234, pair, targets, reverse, home);
}

void Executor5::sendAxisSpeeds23(const ExtAxisPar *pair, bool home) { axisSpeeds(0x0235, pair, home); }

void Executor5::sendAxisBank(bool second)
{
    KmxCmd *c = fixed(0x0236);
    c->setByteAt(2, second ? 1 : 0);
    queue(c);
}

// Queues one complete move of an axis pair: targets, ramp distances, speeds, then go. Precise
// homing adds three more passes, which edit the settings in place, so pair must be a working copy
// of the caller. With zeroRunSpeed 20 and zeroPreciseRunSpeed 4, the four passes run at 20, 4, 4
// and 2.
void Executor5::pairMove(bool second, ExtAxisPar (&pair)[2], const double *targets,
                         const bool *reverse, bool home, bool precise)
{
    // Both helpers pass home = true because they serve only the extra passes, which run for homing
    // alone.
    auto targetsOf = [&] {
        second ? sendAxisTargets23(pair, targets, reverse, true)
               : sendAxisTargets(pair, targets, reverse, true);
    };
    auto speedsOf = [&] { second ? sendAxisSpeeds23(pair, true) : sendAxisSpeeds(pair, true); };
    if (second) {
        // For axes 2 and 3 the bank command goes ahead of the values.
        sendAxisBank(true);
        sendAxisTargets23(pair, targets, reverse, home);
        sendAxisAccPulses(pair, home);
        sendAxisSpeeds23(pair, home);
    } else {
        sendAxisTargets(pair, targets, reverse, home);
        sendAxisAccPulses(pair, home);
        sendAxisSpeeds(pair, home);
    }
    sendAxisGo();
    if (!(home && precise))
        return;
    // The passes below change the direction and the signal level. The originals are kept because
    // the last pass has to approach with the same direction and level as the first.
    const ExtAxisPar saved[2] = {pair[0], pair[1]};
    for (ExtAxisPar &p : pair) {
        p.setting.zeroRunSpeed = p.setting.zeroPreciseRunSpeed;
        // The second pass runs opposite to the first, at the precise speed.
        p.setting.zeroRevert = !p.setting.zeroRevert;
    }
    targetsOf();
    sendAxisAccPulses(pair, true);
    speedsOf();
    sendAxisGo();
    for (ExtAxisPar &p : pair)
        p.setting.revertZeroLevel();
    targetsOf();
    sendAxisAccPulses(pair, true);
    speedsOf();
    sendAxisGo();
    // The last pass gets the original level and direction back, at half the precise speed. Its
    // speed comes from zeroPreciseRunSpeed, since zeroRunSpeed was overwritten above.
    for (int i = 0; i < 2; ++i) {
        pair[i].setting.signalValidType = saved[i].setting.signalValidType;
        pair[i].setting.zeroRevert = saved[i].setting.zeroRevert;
        pair[i].setting.zeroRunSpeed = pair[i].setting.zeroPreciseRunSpeed / 2;
    }
    targetsOf();
    speedsOf();
    sendAxisGo();
}

// Moves a single axis by filling one slot of a pair and leaving the other at its defaults; axis 3
// becomes slot 1 of the second pair. True means that the request was valid, not that the axis has
// moved: the commands are only queued, and an encoder's refusal goes through refuseValue instead.
bool Executor5::sendAxisMovePulse(const ExtAxisPar &par, int pulses, bool reverse)
{
    double n = pulses;
    if (par.setting.bRotAxis && par.setting.gearRatio > 0)
        n *= par.setting.gearRatio;
    const bool home = par.moveKind == 1;
    if (home && !par.setting.zeroEnable) {
        Logger(LogLevel::Error, kModule, "no zeroEnable, unable to zero");
        return false;
    }
    const int id = par.setting.axisId;
    if (id < 0 || id > 3) {
        Logger(LogLevel::Error, kModule, "axisId must < 4");
        return false;
    }
    ExtAxisPar pair[2];
    double targets[2] = {0, 0};
    bool reverses[2] = {false, false};
    const int slot = id < 2 ? id : id - 2;
    pair[slot] = par;
    // The direction comes from reverse, not from the sign of the count: zero and negative counts
    // are raised to 1 pulse.
    targets[slot] = std::max(1.0, n);
    reverses[slot] = reverse;
    pairMove(id >= 2, pair, targets, reverses, home, par.runData.bPreciseZero);
    return true;
}

// Sorts up to four axes into the pairs 0/1 and 2/3, so that two axes of one pair share one command
// sequence. The three lists run in parallel and must have equal length. Commands are queued only
// after the loop, so returning false leaves nothing half queued. If an axis is listed twice, the
// later entry replaces the earlier one.
bool Executor5::sendAxisMovePulse(const ExtAxisParArray &pars, std::vector<int> pulses,
                                  std::vector<bool> reverse)
{
    if (pulses.size() != pars.size() || reverse.size() != pars.size() || pars.size() > 4)
        return false;
    ExtAxisPar pair[2][2];
    double targets[2][2] = {};
    bool reverses[2][2] = {};
    bool used[2] = {false, false};
    bool home[2] = {false, false};
    bool precise[2] = {false, false};
    for (size_t i = 0; i < pars.size(); ++i) {
        const ExtAxisPar &par = pars[i];
        const int id = par.setting.axisId;
        if (id < 0 || id > 3) {
            Logger(LogLevel::Error, kModule, "axisId must < 4");
            // An unknown axis is logged and skipped while the others still move; homing an axis
            // without zeroEnable ends the whole call.
            continue;
        }
        const bool homing = par.moveKind == 1;
        if (homing && !par.setting.zeroEnable) {
            Logger(LogLevel::Error, kModule, "no zeroEnable, unable to zero");
            return false;
        }
        double n = pulses[i];
        if (par.setting.bRotAxis && par.setting.gearRatio > 0)
            n *= par.setting.gearRatio;
        const int p = id < 2 ? 0 : 1;
        const int slot = id - 2 * p;
        used[p] = true;
        // There is one flag per pair, and the entry listed last decides it. Axes of the same pair
        // must therefore ask for the same kind of move, homing or ordinary.
        home[p] = homing;
        if (homing)
            precise[p] = par.runData.bPreciseZero;
        pair[p][slot] = par;
        targets[p][slot] = std::max(1.0, n);
        reverses[p][slot] = reverse[i];
    }
    for (int p = 0; p < 2; ++p)
        if (used[p])
            pairMove(p == 1, pair[p], targets[p], reverses[p], home[p], precise[p]);
    return true;
}

bool Executor5::getDevType(BOARD_TYPE &type, BOARD_TYPE_SUB &subType, DevSysInfo &info)
{
    KmxCmd c(0x0110, true);
    uint8_t r[kReplySize];
    int n = 0;
    if (!exchange(c, r, n) || n < 6)
        return false;
    info.idHigh = info.idLow = 0;
    for (int i = 0; i < 4; ++i)
        info.fpgaVersion[i] = r[2 + i];
    Logger(LogLevel::Info, kModule, "GetSSVersion FPGA:%d.%d.%d.%d", r[2], r[3], r[4], r[5]);
    type = BOARD_TYPE_2000;
    const int F = r[2], M = r[3], V = r[4], X = r[5];
    auto sub = [&](int v) { subType = BOARD_TYPE_SUB(v); };
    if (F == 7) {
        if (M == 5 && V <= 9)
            sub(11);
    } else if (F == 8) {
        sub(18);
    } else if (F == 5) {
        switch (M) {
        case 0: sub(V >= 20 ? 1 : 0); break;
        case 2: sub(1); break;
        case 1: case 3: case 4: case 12: case 13: case 14: case 15: sub(0); break;
        case 5:
            sub(2);
            if (X == 1 && V >= 90 && V <= 100) {
                sub(13);
                info.reMarkCapable = 1;
            } else if (X == 12) {
                if (V >= 70) {
                    sub(3);
                    if (V >= 73)
                        info.offlineCapable = 1;
                } else {
                    sub(4);
                    if (V >= 33)
                        info.offlineCapable = 1;
                }
            } else if (X == 13) {
                info.wideOfflineCmd = 1;
                if (V >= 119) {
                    sub(5);
                } else {
                    sub(4);
                    info.offlineCapable = 1;
                }
            }
            break;
        case 6:
            sub(6);
            if (X == 14)
                info.offlineCapable = info.wideOfflineCmd = 1;
            break;
        case 7:
            if (V >= 1 && V <= 99) {
                sub(14);
                info.reMarkCapable = 1;
            }
            break;
        case 8:
            if (X == 16) {
                sub(7);
                info.offlineCapable = 1;
            } else if (X == 17) {
                sub(8);
                info.offlineCapable = info.wideOfflineCmd = 1;
            }
            break;
        case 9:
            if (X == 19) {
                sub(16);
            } else {
                sub(12);
                info.reMarkCapable = 1;
            }
            break;
        case 10:
            if (X == 1)
                sub(17);
            break;
        case 11:
            if (X == 1) {
                sub(9);
                info.offlineCapable = info.wideOfflineCmd = 1;
            }
            break;
        case 16:
            sub(12);
            info.reMarkCapable = info.wideOfflineCmd = 1;
            break;
        case 17: sub(10); break;
        case 18:
            sub(13);
            info.reMarkCapable = info.wideOfflineCmd = 1;
            break;
        default: break;
        }
    }
    return true;
}

// Reads one identity byte, retrying with a pause of 1 ms. Since 0 is also a possible byte value,
// the caller has to look at answered to tell it from a board that stayed silent.
unsigned char Executor5::getIdByte(uint16_t command, unsigned char index, bool *answered)
{
    for (int i = 0; i < kIdTries; ++i) {
        KmxCmd c(command, true);
        c.setWord2(index);
        uint8_t r[kReplySize];
        int n = 0;
        if (exchange(c, r, n) && n >= 5) {
            if (answered)
                *answered = true;
            return r[4];
        }
        utils::Thread::sleep(1);
    }
    if (answered)
        *answered = false;
    return 0;
}

// Reads the identity in one reply, or byte by byte when that reply starts with FF FF, and formats
// it as a decimal string. Bytes 1, 2, 0x03E8, 3, 4, 5, 0x0010 give "102100003040500016". The zero
// padding keeps the fields after the first at a fixed minimum width.
bool Executor5::getDevHardID(DevSysInfo &info)
{
    uint8_t r[kReplySize] = {};
    bool answered = false;
    for (int i = 0; i < kIdTries && !answered; ++i) {
        KmxCmd c(0x1566, true);
        int n = 0;
        answered = exchange(c, r, n) && n >= 11;
        if (!answered)
            utils::Thread::sleep(1);
    }
    if (!answered)
        return false;
    if (r[2] == 0xFF && r[3] == 0xFF) {
        // The index sent is one higher than the place in the reply: 3 to 11 fill r[2] to r[10],
        // just where the single reply would have put them. One missing byte fails the whole read,
        // so no partial identity is returned.
        for (unsigned idx = 3; idx <= 11; ++idx) {
            bool ok = false;
            r[idx - 1] = getIdByte(0x1565, uint8_t(idx), &ok);
            if (!ok)
                return false;
        }
    }
    info.devId = utils::format("%d%02d%04d%02d%02d%02d%05d", r[2], r[3], be16(r, 4), r[6], r[7],
                               r[8], be16(r, 9));
    return true;
}

// Two marker words name the mode outright. With any other word, bit 0 of byte 2 decides. Only a
// failed or short reply gives BOARD_MODE_NONE, and a virtual board always counts as running its
// application.
BoardMode Executor5::getBoardMode()
{
    if (isVirtual())
        return BOARD_MODE_APP;
    KmxCmd c(0x0140, true);
    c.setWord10(1);
    uint8_t r[kReplySize];
    int n = 0;
    if (!exchange(c, r, n) || n < 12)
        return BOARD_MODE_NONE;
    const uint16_t word = be16(r, 10);
    if (word == 0x55AA)
        return BOARD_MODE_BOOT;
    if (word == 0xAA55)
        return BOARD_MODE_APP;
    return (r[2] & 1) ? BOARD_MODE_APP : BOARD_MODE_BOOT;
}

bool Executor5::setBootMode() { return simple(0x0141, kBootModeSelector[0], kBootModeSelector[1]); }
bool Executor5::setAppMode() { return simple(0x0141, kAppModeSelector[0], kAppModeSelector[1]); }

// Refreshes the whole cached state and reports its connection flag. The counter argument is not
// written, so callers cannot read a value from it.
bool Executor5::getDevHeartState(unsigned short &, bool &connected)
{
    const bool ok = getDevState(m_devState, true);
    connected = m_devState.bConnected;
    return ok;
}

// Without query, or on a virtual board, the cached state is returned and no command is sent. When
// a query fails, only bConnected is cleared; the other fields keep their last known values, and
// state still receives them.
bool Executor5::getDevState(DevBaseState &state, bool query)
{
    if (isVirtual()) {
        m_devState.bConnected = 1;
        state = m_devState;
        return true;
    }
    if (!query) {
        state = m_devState;
        return true;
    }
    KmxCmd c(0x0101, true);
    uint8_t r[kReplySize];
    int n = 0;
    if (!exchange(c, r, n) || n < 11) {
        m_devState.bConnected = 0;
        state = m_devState;
        return false;
    }
    DevBaseState &d = m_devState;
    const uint8_t s = r[2];
    d.bConnected = 1;
    d.statusBit1 = (s >> 1) & 1;
    d.listDone = (s >> 5) & 1;
    d.flashBusy = (s >> 6) & 1;
    d.offline = (s >> 7) & 1;
    // Bits 3 and 4 both clear give 0. Otherwise bit 5, also stored as listDone, separates 1 from
    // 3: 0x38 gives 1 and 0x08 gives 3. Only the 3 counts as executing a list.
    d.nBoardStat = !(s & 0x18) ? 0 : (s & 0x20) ? 1 : 3;
    d.inPort = r[5];
    // The board reports free cache in steps of 4 KB, so this can show at most 255 × 4 = 1020.
    d.freeCacheKB = int32_t(r[6]) * 4;
    d.stateWord = r[7];
    // The axis bits arrive with the base state but are stored in the extended one. They are
    // regrouped so that bit 0 is the busy bit: it comes from bit 1 for axis 0 and from bit 0 for
    // axis 1.
    m_devExtState.axisBusy[0] = (r[8] >> 1) & 3;
    m_devExtState.axisBusy[1] = uint8_t((r[8] & 1) + 2 * ((r[8] >> 3) & 1));
    const uint32_t counter = uint32_t(r[9]) * 256 + r[10];
    // The board's counter has 16 bits, while markCount goes on beyond that by adding differences.
    // After a wrap from 65530 to 4 the step is 4 + 65536 - 65530 = 10. This holds as long as fewer
    // than 65536 marks pass between two queries.
    if (counter != m_lastMarkCounter) {
        d.markCount += counter > m_lastMarkCounter ? counter - m_lastMarkCounter
                                                   : counter + 65536 - m_lastMarkCounter;
        m_lastMarkCounter = counter;
    }
    state = m_devState;
    return true;
}

// Asks the board only when query is set and the executor is enabled; otherwise it returns the
// cached values and true. The axisBusy entries are not refreshed here, as they come from
// getDevState.
bool Executor5::getDevExtState(DevExtState &state, bool query)
{
    bool result = true;
    if (query && isEnable()) {
        KmxCmd c(0x0103, true);
        uint8_t r[kReplySize];
        int n = 0;
        if (!exchange(c, r, n) || n < 12) {
            result = false;
        } else {
            m_devExtState.laserState = r[2] & 0x0F;
            m_devExtState.extWord7 = be32(r, 4);
            m_devExtState.extWord9 = be32(r, 8);
        }
    }
    state = m_devExtState;
    return result;
}

// One command per axis pair, limited by the board's axisCount. A pair that fails to answer is left
// out and the result is true if at least one answered, so find an axis by its axisId and not by
// its index in states.
bool Executor5::getAxisStates(const std::vector<AxisSetting> &settings,
                              std::vector<AxisState> &states, bool withPosition)
{
    m_axisStates.clear();
    bool any = false;
    const unsigned count = m_devInfo.sysInfo.axisCount;
    for (int q = 0; q < 2; ++q) {
        const int first = 2 * q;
        if (unsigned(first) >= count)
            break;
        KmxCmd c(q == 0 ? 0x1667 : 0x1668, true);
        uint8_t r[kReplySize];
        int n = 0;
        if (!exchange(c, r, n) || n < 12 || r[2] != 0)
            continue;
        any = true;
        const uint8_t f = r[3];
        for (int k = 0; k < 2; ++k) {
            const int id = first + k;
            if (unsigned(id) >= count)
                break;
            const bool rev = size_t(id) < settings.size() && settings[size_t(id)].bRevRot;
            AxisState a;
            a.axisId = id;
            a.valid = 1;
            const int b0 = k == 0 ? 0 : 1, b2 = k == 0 ? 2 : 3;
            // For a reversed axis the roles of these two bits are swapped, so flag3 and flag4 keep
            // their meaning relative to the configured direction. All four flags are active low
            // and are inverted when read.
            const int hi = k == 0 ? 5 : 7, lo = k == 0 ? 4 : 6;
            a.flag1 = !((f >> b0) & 1);
            a.flag2 = !((f >> b2) & 1);
            a.flag3 = !((f >> (rev ? hi : lo)) & 1);
            a.flag4 = !((f >> (rev ? lo : hi)) & 1);
            if (withPosition) {
                const uint32_t raw = be32(r, k == 0 ? 4 : 8);
                a.rawPosition = int32_t(raw);
                // Counts run from the origin 0x40000000, and bRevRot decides the sign: a raw
                // 0x40000064 is 100 on a reversed axis and -100 otherwise. Subtracting as unsigned
                // avoids signed overflow before the conversion.
                a.position = rev ? int32_t(raw - 0x40000000u) : int32_t(0x40000000u - raw);
            }
            m_axisStates.push_back(a);
        }
    }
    states = m_axisStates;
    return any;
}

void Executor5::setResetCount()
{
    KmxCmd c(0x010D, true);
    uint8_t r[kReplySize];
    int n = 0;
    const bool ok = exchange(c, r, n);
    // After a successful reset, counting restarts from a baseline of 0. The baseline must be set
    // before the next line, because the other branch still reads markCount. FF FF in the reply is
    // treated like no answer.
    m_lastMarkCounter = !ok || (r[2] == 0xFF && r[3] == 0xFF) ? m_devState.markCount : 0;
    m_devState.markCount = 0;
}

void Executor5::sendCountOnce() { queue(fixed(0x0205)); }

// In offline mode, and between sendReMarkStart and sendReMarkEnd, the cache is left alone. The
// call still reports success, so callers need not know about these modes.
bool Executor5::setClearCache()
{
    if (m_offlineMode || m_reMark)
        return true;
    return simple(0x0106);
}

// m_stopRun changes only after the board has answered, here as in setReady and setRun. If the
// exchange fails, the flag keeps describing the previous state.
bool Executor5::setReset()
{
    if (!simple(0x0105))
        return false;
    m_stopRun = true;
    return true;
}

bool Executor5::setReady()
{
    if (!simple(0x0107))
        return false;
    m_stopRun = false;
    return true;
}

bool Executor5::setRun()
{
    if (!simple(0x0104))
        return false;
    m_stopRun = false;
    return true;
}

bool Executor5::setPauseMark() { return simple(0x0125, 0x55, 0x00); }
bool Executor5::setResumeMark() { return simple(0x0125, 0, 0); }
bool Executor5::setDevOffline() { return simple(0x0118, 1); }
bool Executor5::setDevOnline() { return simple(0x0118, 0); }

// Queues the start command, runs the list up to it, and then sets m_reMark, which keeps
// setClearCache from touching the cache until sendReMarkEnd. Boards without the ability return
// true and change nothing.
bool Executor5::sendReMarkStart()
{
    if (!m_devInfo.sysInfo.reMarkCapable)
        return true;
    queue(fixed(0x2F90));
    exeCurCmd(true);
    m_reMark = true;
    return true;
}

bool Executor5::sendReMarkEnd()
{
    if (!m_devInfo.sysInfo.reMarkCapable)
        return true;
    queue(fixed(0x2F92));
    exeCurCmd(true);
    m_reMark = false;
    return true;
}

void Executor5::sendMarkInport(unsigned a, unsigned b, unsigned short c16, bool enable)
{
    KmxCmd *c = fixed(0x2F90);
    c->setWord2(uint16_t(a));
    c->setWord4(uint16_t(b));
    c->setWord6(c16);
    if (enable)
        c->setByteAt(8, 1);
    queue(c);
}

bool Executor5::getOutPortState(unsigned &bits, bool query)
{
    if (query) {
        KmxCmd c(0x0112, true);
        uint8_t r[kReplySize];
        int n = 0;
        if (!exchange(c, r, n) || n < 4)
            return false;
        const uint16_t v = be16(r, 2);
        // All bits set is taken as an invalid reading: the call fails and the cached outPort keeps
        // its earlier value.
        if (v == 0xFFFF)
            return false;
        m_devState.outPort = v;
    }
    bits = m_devState.outPort;
    return true;
}

// Sets only the outputs named in mask, with one exchange for each. Mask 0x05 with bits 0x04 turns
// output 0 off and output 2 on and leaves the others as they are. Only the lowest eight bits are
// used.
bool Executor5::setOutPortStateAll(unsigned mask, unsigned bits)
{
    for (unsigned i = 0; i < 8; ++i)
        if (mask & (1u << i))
            setOutPortState(i, (bits >> i) & 1, 0);
    return true;
}

void Executor5::sendOutPortStateAll(unsigned mask, unsigned bits)
{
    for (unsigned i = 0; i < 8; ++i)
        if (mask & (1u << i))
            sendOutPortState(i, (bits >> i) & 1, 0);
}

bool Executor5::setOutPortState(unsigned index, bool level, unsigned pulseMs)
{
    // The immediate command has no field for a duration, so a pulse is refused before anything is
    // sent. Pulses go through the list with sendOutPortState.
    if (pulseMs != 0)
        return false;
    KmxCmd c(0x0111, true);
    c.setByteAt(2, uint8_t(index));
    c.setByteAt(5, level ? 1 : 0);
    uint8_t r[kReplySize];
    int n = 0;
    return exchange(c, r, n);
}

void Executor5::sendOutPortState(unsigned index, bool level, unsigned pulseMs)
{
    KmxCmd *c = fixed(0x2F82);
    c->setByteAt(2, uint8_t(index));
    c->setByteAt(3, pulseMs ? 1 : 0);
    c->setBitAt(4, 0, level);
    // The duration is sent in half microseconds: 10 ms gives 20000. The product has 32 bits, so
    // pulseMs must stay at or below 2147483.
    c->setU32At(5, pulseMs * 2000u);
    queue(c);
    if (pulseMs)
        queue(fixed(0x2F83));
}

void Executor5::sendHardwareBlock(unsigned, bool) { queue(fixed(0x0202)); }

bool Executor5::setSoftTiggerMark()
{
    KmxCmd c(0x0120, true);
    uint8_t r[kReplySize];
    int n = 0;
    // The reply buffer starts zeroed, so without the length check a reply too short to hold the
    // status byte would look like acceptance.
    return exchange(c, r, n) && n >= 3 && r[2] == 0;
}

bool Executor5::getUserRamInfo(unsigned &base, unsigned &size) { return getUserRamInfoCommon(base, size); }
bool Executor5::writeUserData(const unsigned char *data, unsigned length)
{
    return writeUserDataCommon(data, length);
}
bool Executor5::getUserDataSize(unsigned &length) { return getUserDataSizeCommon(length); }
bool Executor5::readUserData(unsigned char *data, unsigned length)
{
    return readUserDataCommon(data, length, false);
}
bool Executor5::setEepromDataSize(unsigned length, unsigned crc)
{
    return setEepromDataSizeCommon(length, crc);
}

// Writes in blocks of up to 32 bytes, so 70 bytes go out as 32, 32 and 6. While the board reports
// busy, done does not advance and the same block is sent again. A transfer error ends the write at
// once, and blocks already accepted stay written.
bool Executor5::setEepromData(unsigned short address, const unsigned char *data,
                              unsigned short length)
{
    if (uint32_t(address) + length > m_eepromSize || (!data && length)) {
        Logger(LogLevel::Error, kModule, "EEPROM write range too big");
        return false;
    }
    int busy = 0;
    bool ok = true;
    for (unsigned done = 0; done < length && ok;) {
        const unsigned n = std::min(32u, length - done);
        KmxCmd c(0x0183, true);
        c.resize(34, false);
        c.setWord2(uint16_t(address + done));
        c.setByteAt(4, uint8_t(n - 1));
        c.setBlockAt(6, data + done, n);
        uint8_t r[kReplySize];
        int replyLen = 0;
        if (!exchange(c, r, replyLen) || replyLen < 3) {
            Logger(LogLevel::Error, kModule, "EEPROM write transfer fail");
            ok = false;
        } else if (r[2] & 1) {
            // The count covers the whole write and not one block: 101 busy replies are tolerated
            // and the next one ends the write.
            if (busy > 100) {
                Logger(LogLevel::Error, kModule, "EEPROM write fail too many count");
                ok = false;
            } else {
                ++busy;
                utils::Thread::sleep(m_eepromWriteSleepMs);
            }
        } else {
            done += n;
            utils::Thread::sleep(m_eepromWriteSleepMs);
        }
    }
    Logger(LogLevel::Info, kModule, "EEPROM write fail count:%d", busy);
    return ok;
}

// Reading takes two stages. 0x0181 announces address and length and is repeated up to three times
// until the busy bit clears; then 0x0182 fetches the data piece by piece. Those requests carry no
// offset, so pieces are appended in the order they arrive. On failure, data may already be partly
// filled.
bool Executor5::getEepromData(unsigned short address, unsigned char *data, unsigned short length)
{
    if (uint32_t(address) + length > m_eepromSize || (!data && length)) {
        Logger(LogLevel::Error, kModule, "EEPROM read range too max");
        return false;
    }
    // Has to return before the announcement, which sends length - 1 and would turn 0 into 65535.
    if (length == 0)
        return true;
    bool ready = false;
    for (int i = 0; i < 3 && !ready; ++i) {
        KmxCmd c(0x0181, true);
        c.setWord2(address);
        c.setWord4(uint16_t(length - 1));
        uint8_t r[kReplySize];
        int replyLen = 0;
        if (!exchange(c, r, replyLen)) {
            Logger(LogLevel::Error, kModule, "EEPROM pre read transfer fail");
            return false;
        }
        ready = replyLen >= 3 && !(r[2] & 1);
        if (!ready && i < 2)
            utils::Thread::sleep(m_eepromPollSleepMs);
    }
    if (!ready) {
        Logger(LogLevel::Error, kModule, "EEPROM pre read fail");
        return false;
    }
    utils::Thread::sleep(m_eepromWriteSleepMs);
    unsigned got = 0;
    int zeros = 0;
    int fails = 0;
    while (got < length) {
        KmxCmd c(0x0182, true);
        uint8_t r[kReplySize];
        int replyLen = 0;
        if (!exchange(c, r, replyLen) || replyLen < 3) {
            // Failed transfers and empty replies are counted separately over the whole read: four
            // failures and 101 empty replies are tolerated.
            if (fails >= 4) {
                Logger(LogLevel::Error, kModule, "EEPROM read transfer err too many");
                return false;
            }
            ++fails;
            utils::Thread::sleep(m_eepromWriteSleepMs);
            continue;
        }
        const unsigned k = r[2];
        if (k == 0) {
            if (zeros >= 101) {
                Logger(LogLevel::Error, kModule, "EEPROM read fail too many");
                return false;
            }
            ++zeros;
            utils::Thread::sleep(m_eepromPollSleepMs);
            continue;
        }
        // Byte 2 holds the number of data bytes, which start at byte 4, so a piece of 32 needs a
        // reply of at least 36. Otherwise the copy would take bytes that were never received.
        if (replyLen < int(k) + 4) {
            Logger(LogLevel::Error, kModule, "EEPROM return data size too max");
            return false;
        }
        // The board may send more than is still wanted; the surplus is dropped so that the
        // caller's buffer is not overrun.
        const unsigned take = std::min<unsigned>(k, length - got);
        std::memcpy(data + got, r + 4, take);
        got += take;
        utils::Thread::sleep(m_eepromWriteSleepMs);
    }
    return true;
}

bool Executor5::getOfflineRamSize(unsigned &size)
{
    size = 0x100000;
    return true;
}

// Packs the document table into four commands with two entries each. Missing entries are sent as
// zeros and those after the eighth are ignored. Addresses are sent halved in 24 bits, so they
// should be even.
void Executor5::sendOfflineParam(std::vector<OfflineParam> entries)
{
    OfflineParam table[8];
    std::copy_n(entries.begin(), std::min<size_t>(entries.size(), 8), table);
    for (unsigned k = 0; k < 4; ++k) {
        const OfflineParam &e = table[2 * k];
        const OfflineParam &f = table[2 * k + 1];
        KmxCmd *c = fixed(uint16_t(0x0260 + k));
        c->setByteAt(2, uint8_t(e.value));
        c->setU24At(3, e.address / 2);
        c->setByteAt(6, uint8_t(f.value));
        c->setU24At(7, f.address / 2);
        queue(c);
    }
    // Records the list size at this point; sendSramBack sends it later, so it relies on this call
    // having come first.
    getOfflineCmdSize(m_offlineCmdSize);
}

// Rewrites the addresses in a table command that sendOfflineParam has already built, leaving its
// value bytes alone. Code 0x0262 gives k = 2 and takes addresses 4 and 5. Other commands, or a
// list that does not have exactly eight addresses, are passed over silently.
void Executor5::modifyOfflineAddr(KmxCmd *command, std::vector<unsigned> addresses)
{
    if (!command || addresses.size() != 8)
        return;
    const unsigned code = command->code();
    if (code < 0x0260 || code > 0x0263)
        return;
    const unsigned k = code - 0x0260;
    command->setU24At(3, addresses[2 * k] / 2);
    command->setU24At(7, addresses[2 * k + 1] / 2);
}

void Executor5::sendOfflineBlock(unsigned short a, unsigned b, bool flag)
{
    KmxCmd *c = fixed(0x2F91);
    c->setWord2(a);
    c->setByteAt(4, uint8_t(b));
    c->setBitAt(5, 0, flag);
    queue(c);
}

void Executor5::sendSramBack()
{
    KmxCmd *c = fixed(0x2F92);
    c->setU24At(3, m_offlineCmdSize / 2);
    queue(c);
}

bool Executor5::setOfflineClearFile(unsigned address)
{
    // Clearing works on blocks of 4096 bytes, so the address must be the start of one. 0x7FF000 is
    // the last block below 0x800000.
    if (address % 4096 != 0 || address > 0x7FF000)
        return false;
    KmxCmd c(0x0115, true);
    c.setByteAt(2, 0x20);
    c.setU24At(3, address);
    uint8_t r[kReplySize];
    int n = 0;
    return exchange(c, r, n);
}

bool Executor5::setOfflineWriteOnePage(unsigned short, unsigned short, unsigned address,
                                       unsigned char *page, unsigned short length)
{
    // Address and length must be multiples of 256, which also keeps the resize below in range: the
    // largest such length is 65280, and 65280 + 8 still fits in 16 bits.
    if (address % 256 != 0 || address > 0x7FFF00 || length % 256 != 0 || (!page && length))
        return false;
    KmxCmd c(0x0113, true);
    c.resize(uint16_t(length + 8), false);
    c.setByteAt(2, 0x02);
    c.setU24At(3, address);
    c.setBlockAt(12, page, length);
    // Asks for 64 KB of free cache before the page is sent, so this call can block for a while.
    waitForEnoughCache(0x10000);
    uint8_t r[kReplySize];
    int n = 0;
    return exchange(c, r, n, false);
}

bool Executor5::getOfflineCmdSize(unsigned &size)
{
    // A hundred commands take 1600 bytes with the wide format and 1200 without it, so getDevType
    // must have set wideOfflineCmd before this result is used.
    size = unsigned(m_offlineCmdList.count()) * (m_devInfo.sysInfo.wideOfflineCmd ? 16 : 12);
    return true;
}

// Axis moves are queued as list commands here, so the axis number is ignored and the wait covers
// the whole list.
bool Executor5::waitForMoveFinish(unsigned char) { return waitForFinish(); }
