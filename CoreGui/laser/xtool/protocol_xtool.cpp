// The xTool protocol outside the job text: settings, connection set-up, the
// dialect's command texts, the motion-line writers, machine operations, the
// direct moves and the frame.

#include "CoreGui/laser/xtool/protocol_xtool.h"

#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/powerpercent.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "model/document/laserdevice.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <cmath>

namespace {

ToolState &toolState() { return appState().toolModel.state(); }

// Two decimals: 1.234 becomes 1.23. Z steps and the X position kept beside an A axis go through
// this.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Below this a relative step is no step at all.
constexpr double kMinStep = 0.005;

} // namespace

Protocol_XTool::Protocol_XTool()
{
    // -1 for motionState stands for neither cutting (1) nor rapid (0), so the first call of
    // writeLaserState() writes its line whichever way it is asked.
    baudRateSetting = 230400;
    targetBufferSize = 128;
    sMax = 1000.0f;
    coordDecimals = 3;
    sDecimals = 1;
    relativeZ = false;
    motionState = -1;
}

// Stopped here and not left to the base class: once this destructor ends, virtual calls no longer
// reach the overrides of this class.
Protocol_XTool::~Protocol_XTool() { stopStreamThread(); }

void Protocol_XTool::setConnection(Connection *c)
{
    // Without a connection the device settings are not read, but startConnection() still runs,
    // with the values held so far.
    if (c) {
        readInt("BaudRate", baudRateSetting);
        readBool("EnableDTR", enableDtr);
    }
    GCodeSerialSetup serial;
    serial.baudRate = baudRateSetting;
    serial.enableDtr = enableDtr;
    serial.hardwareFlow = false;
    serial.textBased = true;
    startConnection(c, serial);
}

void Protocol_XTool::loadDeviceSettings()
{
    // Its S scale stays fixed: supportsSValueScale() is false.
    readOutputSettings();
    if (device) {
        homeOnConnect = device->homeOnStartup;
        const QJsonValue v = device->settings.value(QStringLiteral("TransferMode"));
        // Any number but 0 selects mode 1. A missing or non-numeric entry leaves the present mode
        // alone.
        if (v.isDouble())
            transferModeSetting = v.toDouble() != 0.0 ? 1 : 0;
    }
}

Protocol_GCode_Thread *Protocol_XTool::createStreamThread()
{
    auto *thread = new Protocol_GCode_Thread_XTool(this);
    thread->m100Mode = true;
    return thread;
}

bool Protocol_XTool::firmwareEndsWithS1() const
{
    QMutexLocker lock(&nameLock);
    // The match is case sensitive, and an empty name does not match, so the M28 homing and the
    // family's rotary letter apply as long as no name is known.
    return controllerName.endsWith(QLatin1String("S1"), Qt::CaseSensitive);
}

bool Protocol_XTool::firmwareStartsWithD1() const
{
    QMutexLocker lock(&nameLock);
    return controllerName.startsWith(QLatin1String("xTool D1"), Qt::CaseSensitive);
}

// ---- command texts ----

QByteArray Protocol_XTool::homeCommand() const
{
    return firmwareEndsWithS1() ? QByteArrayLiteral("M111 S3\n") : QByteArrayLiteral("M28\n");
}

QByteArray Protocol_XTool::toolCommand(bool on, bool dynamic) const
{
    if (!on)
        return QByteArrayLiteral("M5\nM9 S0 N0\n");
    // M4 needs both a dynamic request and a layer without constant power; otherwise M3 is written.
    // Switching off ignores both.
    return dynamic && !constantPowerLayer ? QByteArrayLiteral("M4\n") : QByteArrayLiteral("M3\n");
}

QByteArray Protocol_XTool::airCommand(bool on) const
{
    bool m7 = false;
    if (device)
        device->getSettingBool("AirAssistM7", m7);
    if (!on)
        return QByteArrayLiteral("M15 S0\n");
    // With "AirAssistM7" set, switching on yields an empty line; the off text is the same with
    // either setting.
    return m7 ? QByteArrayLiteral("\n") : QByteArrayLiteral("M15 S4\n");
}

QByteArray Protocol_XTool::focusCommand() const
{
    // The offset is relative to wherever the head stands, so the head must already be over the
    // spot to focus on. G90 brings absolute mode back before M368 is sent.
    return QByteArrayLiteral("G91\nG21\nG0 X-21.5 Y12.5\nG90\nM368\n");
}

void Protocol_XTool::writeSValue(float percent, QByteArray &out) const
{
    // The percent becomes a share of sMax: a held 25 percent gives 25 / 100 * 1000 = S250.
    gcodeFormatNumber(heldPowerPercent(percent) / 100.0f * sMax, sDecimals, false, out);
}

QByteArray Protocol_XTool::fireOnCommand(float powerPercent) const
{
    // G1 has no axis word, so the line sets feed and power without asking for a move.
    QByteArray out = QByteArrayLiteral("M3\nG1 F100 S");
    writeSValue(powerPercent, out);
    out += '\n';
    return out;
}

QByteArray Protocol_XTool::fireOffCommand() const
{
    return QByteArrayLiteral("S0\nG0\nM5\nM9 S0 N0\n");
}

// ---- motion-line writers ----

void Protocol_XTool::writeLaserState(bool cutting, QByteArray &out, bool force)
{
    // Compares with motionState but does not change it; writeMove() does that once the G word is
    // out. A run of cuts thus gets one laser-on line, and a run of rapids one laser-off line.
    if (cutting) {
        if (motionState == 1 && !force)
            return;
        out += constantPowerLayer ? "M3\n" : "M4\n";
    } else {
        if (motionState == 0 && !force)
            return;
        out += "M5 S0\n";
        // M5 S0 has set the machine's S to 0. Recording that makes the next cut write its S word
        // again even if the power has not changed since the last cut.
        lastPower = 0.0f;
    }
}

void Protocol_XTool::writeMove(bool cutting, const Point2 &point, QByteArray &out, bool force)
{
    // Positions are kept relative to the job origin, so posX and posY compare directly with dx and
    // dy.
    double dx = double(point.x) - double(jobOriginX);
    double dy = double(point.y) - double(jobOriginY);
    if (nearlyEqual(float(dx), float(posX)) && nearlyEqual(float(dy), float(posY)) && !force)
        return;
    if (relativeMode) {
        dx -= posX;
        dy -= posY;
        // posX and posY stay put when a step is dropped. A step of 0.004 mm on both axes writes
        // nothing, but the next one is measured from the old place and includes it.
        if (std::fabs(dx) < kMinStep && std::fabs(dy) < kMinStep && !force)
            return;
    }
    // Must come before motionState changes below, since the laser line is written on the
    // difference between the old state and the new.
    writeLaserState(cutting, out, force);
    if (cutting) {
        out += "G1 ";
        motionState = 1;
    } else {
        out += "G0 ";
        motionState = 0;
    }
    out += 'X';
    // The position later advances by the value returned here, not by dx. If a step of 0.3334 comes
    // back as 0.333, the next relative step starts from 0.333 and picks up the missing 0.0004, so
    // rounding does not pile up along a path.
    const double xw = gcodeFormatNumber(float(dx), coordDecimals, false, out);
    out += rotaryLetter;
    const int yDecimals = rotaryLetter == 'A' ? 3 : coordDecimals;
    // The text carries the scaled value, while yw is divided back so that posY stays in drawing
    // units: 10 at a scale of 2 is written as 20 and tracked as 10. The scale must not be 0.
    const double yw =
        double(gcodeFormatNumber(float(dy * double(rotaryScale)), yDecimals, false, out)) /
        double(rotaryScale);
    const bool aAxis = rotaryOutput && rotaryLetter == 'A';
    if (cutting) {
        // S is modal, so it is repeated only when the power changed or the caller forces it.
        if (!nearlyEqual(power, lastPower) || force || forceSValue) {
            out += 'S';
            writeSValue(power, out);
            lastPower = power;
        }
        float feed = speed;
        if (aAxis) {
            // rotaryFeed() needs the length of this step. Relative numbers are steps already;
            // absolute ones need the last position subtracted, with X rounded to two decimals
            // because that is how posX is stored for an A axis.
            const double xStep = relativeMode ? xw : round2(xw) - posX;
            const double yStep = relativeMode ? yw : yw - posY;
            feed = rotaryFeed(xStep, yStep);
        }
        // Speed is held per second and written per minute: 20 mm/s gives F1200. Changes of up to
        // 0.01 mm/s are not worth a word.
        if (std::fabs(feed - lastFeed) > 0.01f || force) {
            out += 'F';
            gcodeFormatNumber(feed * 60.0f, coordDecimals - 1, false, out);
            lastFeed = feed;
        }
    }
    out += '\n';
    if (relativeMode) {
        posX += xw;
        posY += yw;
    } else {
        posX = aAxis ? round2(xw) : xw;
        posY = yw;
    }
}

void Protocol_XTool::writeZ(double z, QByteArray &out)
{
    // Z then names the rotary axis, and a height written here would turn the workpiece.
    if (rotaryLetter == 'Z')
        return;
    double step = 0.0;
    if (relativeZOnly) {
        // From posZ 100 to 98.5 the step is -1.5. A difference that rounds to 0 writes nothing and
        // leaves posZ alone, so it counts towards the next step.
        step = round2(z - posZ);
        if (step == 0.0)
            return;
    } else if (nearlyEqual(float(z), float(posZ))) {
        return;
    }
    // The switch to relative is needed only around this one line, and only if the text is not
    // relative already; the matching G90 below hangs on the same test.
    if (relativeZOnly && !relativeMode)
        out += "G91\n";
    out += "G0 Z";
    motionState = 0;
    gcodeFormatNumber(float(relativeZOnly ? step : z), coordDecimals, false, out);
    out += '\n';
    if (relativeZOnly) {
        // Advances by the rounded step that was written, not to z itself, so posZ follows the
        // machine.
        posZ += step;
        if (!relativeMode)
            out += "G90\n";
    } else {
        posZ = z;
    }
}

// ---- machine operations ----

bool Protocol_XTool::isBusy() const
{
    // Also while the firmware reports itself working ("WORKING_ONLINE").
    return Protocol_GCode_Base::isBusy() || (streamThread && streamThread->onlineState.load());
}

bool Protocol_XTool::pause()
{
    if (!streamThread)
        return true;
    // An idle machine has nothing to pause and gives false, while a missing stream thread gives
    // true. Otherwise only a request is left here, for the stream thread to act on.
    if (!streamThread->busy && !streamThread->onlineState)
        return false;
    streamThread->pauseRequested = true;
    return true;
}

bool Protocol_XTool::resume()
{
    if (streamThread)
        streamThread->pauseRequested = false;
    return true;
}

bool Protocol_XTool::stop()
{
    if (!streamThread)
        return true;
    // With nothing running the abort command is sent directly; during a run the stream thread is
    // asked to abort instead.
    if (!streamThread->busy && !streamThread->onlineState) {
        sendCommandWithTimeout(abortCommand(), true);
        return true;
    }
    streamThread->abortRequested = true;
    return true;
}

bool Protocol_XTool::home(float)
{
    if (!readyForCommand())
        return false;
    return sendCommandWithTimeout(homeCommand(), false);
}

bool Protocol_XTool::position(float &x, float &y, std::optional<float> &z, std::optional<float> &u)
{
    if (!readyForCommand())
        return false;
    // The reply is read back from the shared tool state, not returned by the call. On either early
    // return the arguments keep their values, which frame() relies on when it presets the head
    // position to 0.
    if (!sendCommandWithTimeout(positionQueryCommand(), true))
        return false;
    const ToolPosition p = toolState().position(Machine);
    // An axis missing from the report gives 0 for X and Y, but no value for Z and U.
    x = p.isValid(ToolPosition::X) ? p.x() : 0.0f;
    y = p.isValid(ToolPosition::Y) ? p.y() : 0.0f;
    z = p.isValid(ToolPosition::Z) ? std::optional<float>(p.z()) : std::nullopt;
    u = p.isValid(ToolPosition::U) ? std::optional<float>(p.u()) : std::nullopt;
    return true;
}

bool Protocol_XTool::setUserOriginHere(int)
{
    return Protocol_GCode_Base::setUserOriginHere(Machine);
}

// ---- direct moves ----

bool Protocol_XTool::queueMove(const QByteArray &text)
{
    if (debugLogFlag)
        qDebug().noquote() << QString::fromLatin1(text);
    // sendJobData() reports acceptance as 0, not as true.
    return sendJobData(text, false, true) == 0;
}

namespace {

// Mode 0 is relative; any other value is absolute.
const char *modeWord(int mode) { return mode == 0 ? "G91\n" : "G90\n"; }
// Speed 0 asks for a rapid. appendJogFeed() makes the same test, so a G0 line gets no feed or
// power.
const char *motionWord(float speed) { return speed != 0.0f ? "G1 " : "G0 "; }

} // namespace

void Protocol_XTool::appendJogFeed(QByteArray &out, const char *feedWord, float speed, float power) const
{
    if (speed == 0.0f)
        return;
    // The callers pass the F word with or without a leading space. A speed of 50 mm/s is written
    // as F3000.
    out += feedWord;
    gcodeFormatNumber(speed * 60.0f, coordDecimals - 1, false, out);
    out += " S";
    writeSValue(power, out);
}

bool Protocol_XTool::JogXY(float x, float y, float speed, float power, int mode)
{
    if (!readyForCommand())
        return false;
    // The decimals are shared with the job writers, so each direct move sets its own three instead
    // of inheriting theirs.
    coordDecimals = 3;
    QByteArray out = QByteArrayLiteral("M17 S1\nM106 S1\nG21\n");
    out += modeWord(mode);
    out += motionWord(speed);
    out += " X";
    gcodeFormatNumber(x, coordDecimals, false, out);
    out += " Y";
    gcodeFormatNumber(y, coordDecimals, false, out);
    appendJogFeed(out, " F", speed, power);
    out += "\nG90\nM18\n";
    return queueMove(out);
}

bool Protocol_XTool::JogZ(float z, float speed, float power, int mode)
{
    if (!readyForCommand())
        return false;
    // Read again for each jog, so a changed device setting takes effect at once. It flips the sign
    // of the written height only.
    readBool("NegativeZ", negativeZ);
    coordDecimals = 3;
    QByteArray out = QByteArrayLiteral("G21\nG54\n");
    out += modeWord(mode);
    out += motionWord(speed);
    out += "Z ";
    gcodeFormatNumber(negativeZ ? -z : z, coordDecimals, false, out);
    appendJogFeed(out, "F", speed, power);
    out += "\nG90\n";
    // The fire lines follow the move and the G90, so the beam comes on once the jog line has been
    // written, even for a rapid, which has no S word of its own.
    if (power != 0.0f)
        out += fireOnCommand(power);
    return queueMove(out);
}

bool Protocol_XTool::JogA(float a, float speed, float power, int mode)
{
    if (!readyForCommand())
        return false;
    coordDecimals = 3;
    QByteArray out = QByteArrayLiteral("G21\nG54\n");
    out += modeWord(mode);
    out += motionWord(speed);
    out += " A";
    gcodeFormatNumber(a, coordDecimals, false, out);
    appendJogFeed(out, "F", speed, power);
    out += "\nG90\n";
    if (power != 0.0f)
        out += fireOnCommand(power);
    return queueMove(out);
}

bool Protocol_XTool::JogXYZ(float x, float y, float z, float speedXY, float speedZ, float power,
                            int mode)
{
    if (!readyForCommand())
        return false;
    // XY and Z go out as two lines, so they are separate moves, XY first, each a rapid or a fed
    // move by its own speed. Power belongs to the XY line alone.
    coordDecimals = 3;
    QByteArray out = QByteArrayLiteral("M17 S1\nM106 S1\nG21\nG54\n");
    out += modeWord(mode);
    out += motionWord(speedXY);
    out += " X";
    gcodeFormatNumber(x, coordDecimals, false, out);
    out += " Y";
    gcodeFormatNumber(y, coordDecimals, false, out);
    appendJogFeed(out, " F", speedXY, power);
    out += '\n';
    out += motionWord(speedZ);
    out += " Z";
    gcodeFormatNumber(z, coordDecimals, false, out);
    if (speedZ != 0.0f) {
        out += " F";
        gcodeFormatNumber(speedZ * 60.0f, coordDecimals - 1, false, out);
    }
    out += "\nG90\nM2\n";
    return queueMove(out);
}

// ---- rotary and frame ----

void Protocol_XTool::setRotary(bool on, int axis, float steps, float diameter)
{
    // The family's set-up comes first and the U letter replaces its choice afterwards; in the
    // other order it could be overwritten.
    setRotaryOutput(on, axis, steps, diameter);
    if (on && axis >= 0 && axis < axisLetters.size() && firmwareEndsWithS1())
        rotaryLetter = 'U';
}

bool Protocol_XTool::frame(const QList<Point2> &points, const FrameOptions &options, float speedArg,
                           float powerArg, bool keepLaserOn, bool wait)
{
    if (!readyForCommand() || points.size() < 2)
        return false;
    const int mode = options.mode;
    float machineX = 0.0f, machineY = 0.0f;
    std::optional<float> z, u;
    // Mode 1 places the frame relative to the user origin and needs to know where the head is; if
    // the machine does not tell, 0, 0 is assumed.
    if (mode == 1 && !position(machineX, machineY, z, u))
        machineX = machineY = 0.0f;
    // Done before any move is written, because writeMove() takes its second axis letter and scale
    // from it.
    setRotary(options.rotaryOn, options.rotaryAxis, options.rotaryTravel, options.rotaryDiameter);

    QByteArray out = QByteArrayLiteral("M17 S1\nM106 S1\nG0\n");
    motionState = 0;
    out += "G21\n";
    coordDecimals = 3;
    out += "G54\n";
    relativeMode = mode != 2;
    out += relativeMode ? "G91\n" : "G90\n";

    jobOriginX = jobOriginY = 0.0f;
    posX = posY = 0.0;
    // No real feed or power equals -1, so the first cut cannot mistake its values for ones already
    // sent.
    lastFeed = lastPower = -1.0f;
    power = powerArg;
    speed = speedArg;

    float offsetX = 0.0f, offsetY = 0.0f;
    if (mode == 0) {
        offsetX = options.startX;
        offsetY = options.startY;
    } else if (mode == 1) {
        // Turns user-origin coordinates into steps from the head. With the head at 120, the user
        // origin at 100 and a start of 0, the offset is 20, and a point at 50 becomes 30: from 120
        // to 150, which is 50 from the origin.
        offsetX = machineX + options.startX - userOriginX;
        offsetY = machineY + options.startY - userOriginY;
    }

    float headX = 0.0f, headY = 0.0f;
    position(headX, headY, z, u);
    // Relative text moves from wherever the head stands, which is 0 in the
    // frame's own coordinates; only absolute text compares with the machine.
    if (relativeMode)
        headX = headY = 0.0f;

    bool forceNext = false;
    const Point2 first(points[0].x - offsetX, points[0].y - offsetY);
    if (std::fabs(first.x - headX) > kFrameNearMm || std::fabs(first.y - headY) > kFrameNearMm) {
        writeMove(false, first, out, true);
    } else {
        // No rapid was written, so the first cut is forced to state laser, power and feed. The
        // position is set as if the head stood on the first point; in relative text it stays 0,
        // and the small gap is covered by the first cut.
        forceNext = true;
        posX = first.x;
        posY = first.y;
        if (relativeMode)
            posX = posY = 0.0;
    }
    if (powerArg != 0.0f)
        out += toolCommand(true, true);
    for (qsizetype i = 1; i < points.size(); ++i) {
        writeMove(true, Point2(points[i].x - offsetX, points[i].y - offsetY), out, forceNext);
        forceNext = false;
    }
    // Closes the outline. If the last point given already equals the first, writeMove() drops this
    // as a move of no length.
    writeMove(true, first, out, forceNext);
    if (powerArg != 0.0f && !keepLaserOn)
        out += toolCommand(false, true);
    // In relative text 0, 0 is where the head stood at the start, so it goes back there. Absolute
    // frames end on their first point.
    if (mode != 2)
        writeMove(false, Point2(0.0f, 0.0f), out, false);
    if (powerArg != 0.0f && !keepLaserOn) {
        out += "G0\n";
        motionState = 0;
    }
    out += "G90\nM18\n";
    // Taken back once the text is complete, so later moves are not written for the rotary.
    setRotary(false, 0, 0.0f, 0.0f);

    const bool accepted = queueMove(out);
    if (accepted && wait) {
        // Gives the machine time to start reporting busy; checked at once, the loop could end
        // before the frame begins. The wait blocks the calling thread and ends on idle, a lost
        // connection or the limit, and none of these changes the result.
        QThread::msleep(kFrameSettleMs);
        QElapsedTimer timer;
        timer.start();
        while (isBusy() && isConnected() && timer.elapsed() < kFrameWaitLimitMs)
            QThread::msleep(kFramePollMs);
    }
    return accepted;
}
