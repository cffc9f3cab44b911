// Ruida framing, the rotary registers and the controller counters shown as
// machine statistics.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/dsp/dspframe.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/powerpercent.h"
#include "CoreGui/laser/protocolsupport.h"
#include "app/core/debuglog.h"
#include "model/document/laserdevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>

namespace {
constexpr int kSettleMs = 150;
constexpr uint16_t kSpeed = 0xC902;
constexpr uint16_t kPowers[4] = {0xC601, 0xC602, 0xC621, 0xC622};
constexpr uint16_t kHeadX = 0x0421, kHeadY = 0x0431;
constexpr uint16_t kUserOriginX = 0x0424, kUserOriginY = 0x0434;
constexpr uint16_t kRotarySwitch = 0x0226;
constexpr uint16_t kRotarySteps = 0x021F;
constexpr uint16_t kRotaryDiameter = 0x0221;
constexpr uint16_t kRotaryClear[2] = {0x0207, 0x020B};

QString translated(const char *text) { return QCoreApplication::translate("RuidaProtocol", text); }

bool isLy(int model) { return model == RDC644XG_LY || model == RDC644XG_LY_1Gb; }

// A value × 1000 that fits a register, truncated toward zero.
bool thousandths(float value, int32_t &out)
{
    const double t = std::trunc(double(value) * 1000.0);
    if (!std::isfinite(t) || t < -2147483648.0 || t > 2147483647.0)
        return false;
    out = int32_t(t);
    return true;
}
} // namespace

bool Protocol_Ruida::frameMoveTo(int32_t x, int32_t y, FrameTarget &last)
{
    if (combinedXYMove) {
        if (last.known && x == last.x && y == last.y)
            return true;
        if (!sendAxisCommand2(0x1000, x, y))
            return false;
    } else {
        if ((!last.known || x != last.x) && !sendAxisCommand(0x0000, x))
            return false;
        if ((!last.known || y != last.y) && !sendAxisCommand(0x0100, y))
            return false;
    }
    last = {x, y, true};
    return true;
}

bool Protocol_Ruida::frame(const QList<Point2> &points, const FrameOptions &options, float speed, float power,
                           bool, bool wait)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (points.isEmpty() || !detectController())
        return false;
    uint32_t word = 0;
    if (!readStatusAndExtents(word))
        return false;
    if (debugLogFlag)
        qDebug().noquote() << "Pre-frame state:" << QString::number(word, 16);
    if (word & kStatusRunning)
        return false;
    int32_t ignored = 0;
    if (isLy(model) && !readRegister(kRotarySwitch, ignored))
        return false;

    int32_t headX = 0, headY = 0;
    if (!readRegister(kHeadX, headX) || !readRegister(kHeadY, headY))
        return false;
    const Point2 head(float(headX) / 1000.0f, float(headY) / 1000.0f);
    Point2 offset(0.0f, 0.0f);
    if (options.mode == 0) {
        offset = Point2(head.x - options.startX, head.y - options.startY);
    } else if (options.mode == 1) {
        int32_t ux = 0, uy = 0;
        if (!readRegister(kUserOriginX, ux) || !readRegister(kUserOriginY, uy))
            return false;
        offset = Point2(float(ux) / 1000.0f - options.startX, float(uy) / 1000.0f - options.startY);
    }
    const QList<Point2> trace = frameTrace(points, head, offset);

    if (frameBoundsCheck && device) {
        bool outside = false;
        for (const Point2 &p : trace)
            outside = outside || p.x < 0.0f || p.y < 0.0f || p.x > device->width || p.y > device->height;
        if (outside
            && !askProtocolQuestion(translated("Out of bounds"),
                                    translated("Running this frame might exceed the bounds of your machine - are "
                                               "you sure?")))
            return true;
    }

    if (!sendCommand35(kSpeed, 0))
        return false;
    // Held as the job's powers are: the 14-bit word wraps (-1 % would
    // frame at 99 %, 120 % at 20 %).
    const int32_t p = dsp::ruidaPower(heldPowerPercent(power));
    for (uint16_t command : kPowers)
        if (!sendCommand14(command, p))
            return false;
    FrameTarget last;
    for (int i = 0; i < trace.size(); ++i) {
        if (!frameMoveTo(dsp::micrometres(trace[i].x), dsp::micrometres(trace[i].y), last))
            return false;
        if (i == 0 && !sendCommand35(kSpeed, dsp::micrometres(speed)))
            return false;
    }
    if (!sendCommand35(kSpeed, 0) || !frameMoveTo(headX, headY, last))
        return false;
    if (!wait)
        return true;

    QThread::msleep(uint32_t(frameSettleMs));
    if (!readStatusWord(word))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (isConnected() && (word & (kStatusRunning | kStatusFraming)) && timer.elapsed() < frameWaitLimitMs) {
        QThread::msleep(uint32_t(framePollMs));
        if (!readStatusWord(word))
            return false;
    }
    return true;
}

bool Protocol_Ruida::rotaryEnabled(bool &on)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!detectController())
        return false;
    if (model == RDLC320) {
        on = false;
        return true;
    }
    int32_t value = 0;
    if (!readRegister(kRotarySwitch, value))
        return false;
    on = value & 1;
    return true;
}

bool Protocol_Ruida::rotarySettings(bool &enabled, int32_t &axis, float &steps, float &diameter)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (model == RDLC320) {
        enabled = false;
        axis = 1;
        return true;
    }
    if (!detectController())
        return false;
    axis = isLy(model) ? 3 : 1;
    int32_t on = 0, s = 0, d = 0;
    if (!readRegister(kRotarySwitch, on) || !readRegister(kRotarySteps, s) || !readRegister(kRotaryDiameter, d))
        return false;
    enabled = on & 1;
    steps = float(s) / 1000.0f;
    diameter = float(d) / 1000.0f;
    return true;
}

bool Protocol_Ruida::writeRotary(bool on, const int32_t *steps, const int32_t *diameter)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!ensureIdle() || !detectController())
        return false;
    int32_t value = 0;
    if (!readRegister(kRotarySwitch, value) || !writeSetting(kRotarySwitch, on ? (value | 1) : (value & ~1)))
        return false;
    if (steps && (!writeSetting(kRotarySteps, *steps) || !writeSetting(kRotaryDiameter, *diameter)))
        return false;
    if (isLy(model)) {
        for (uint16_t r : kRotaryClear)
            if (!readRegister(r, value))
                return false;
        for (uint16_t r : kRotaryClear)
            if (!writeSetting(r, 0))
                return false;
    }
    return true;
}

bool Protocol_Ruida::setRotaryEnabled(bool on) { return writeRotary(on, nullptr, nullptr); }

bool Protocol_Ruida::setRotarySettings(bool enabled, int32_t axis, float steps, float diameter)
{
    if (axis != (isLy(model) ? 3 : 1))
        return false;
    int32_t s = 0, d = 0;
    // A figure past its register would be stored as some other number.
    if (!thousandths(steps, s) || !thousandths(diameter, d))
        return false;
    return writeRotary(enabled, &s, &d);
}

bool Protocol_Ruida::controllerInfo(QString &text)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!init())
        return false;
    int32_t onTime = 0, jobTime = 0, travelX = 0, travelY = 0, jobs = 0, laserTime = 0, lastJobMs = 0;
    const std::pair<uint16_t, int32_t *> counters[] = {{0x0401, &onTime}, {0x0402, &jobTime}, {0x0423, &travelX},
                                                       {0x0433, &travelY}, {0x0403, &jobs},   {0x0411, &laserTime},
                                                       {0x0408, &lastJobMs}};
    for (const auto &[reg, out] : counters)
        if (!readRegister(reg, *out))
            return false;
    QByteArray firmware;
    if (!readFirmwareText(firmware))
        return false;
    const int ms = lastJobMs;
    const int s = ms / 1000;
    const QString lastJob =
        QString::asprintf("%d:%02d:%02d.%3d", s / 3600, (s % 3600) / 60, s % 60, ms % 1000);
    text += translated("Total 'on' time (HH:MM:SS): ") + formatDuration(onTime) + QLatin1Char('\n');
    text += translated("Total job processing time (HH:MM:SS): ") + formatDuration(jobTime) + QLatin1Char('\n');
    text += translated("Previous job processing time (HH:MM:SS.msec): ") + lastJob + QLatin1Char('\n');
    text += translated("Total job 'laser on' time (HH:MM:SS): ") + formatDuration(laserTime) + QLatin1Char('\n');
    text += translated("Total job count: ") + QString::number(jobs) + QLatin1Char('\n');
    text += translated("X Total travel (M): ") + QString::number(travelX) + QLatin1Char('\n');
    text += translated("Y Total travel (M): ") + QString::number(travelY) + QLatin1Char('\n');
    text += translated("Mainboard firmware version: ") + QString::fromLatin1(firmware);
    return true;
}
