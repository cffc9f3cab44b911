// Construction values, command texts and the flavour-specific primitives of
// the fixed G-code flavours.

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"

#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/powerpercent.h"
#include "app/core/units.h"
#include "model/document/laserdevice.h"

#include <cmath>

namespace {

// Smallest change in millimetres that counts as a move in absolute output, and the smallest power
// change in Marlin's raster. Relative output uses the larger one below. An axis under the limit
// keeps its old last position, so the difference is carried into a later move.
constexpr double kTol = 0.0025;
constexpr double kRelativeTol = 0.005;

// True only if there is a device, the setting could be read and it is on; otherwise air assist
// uses M8.
bool airM7(const LaserDevice *device)
{
    bool m7 = false;
    return device && device->getSettingBool("AirAssistM7", m7) && m7;
}

// M9 ends both M7 and M8, so switching off does not depend on the setting.
QByteArray grblAir(const LaserDevice *device, bool on)
{
    if (!on)
        return QByteArrayLiteral("M9\n");
    return airM7(device) ? QByteArrayLiteral("M7\n") : QByteArrayLiteral("M8\n");
}

} // namespace

// ---- GRBL family ----

Protocol_GRBL::Protocol_GRBL()
{
    sMax = 1000.0f;
    targetBufferSize = 127;
}

Protocol_GRBL::~Protocol_GRBL() = default;

// All settings have to be in the setup before startConnection receives it, which is why the reads
// come first.
void Protocol_GRBL::setConnection(Connection *c)
{
    GCodeSerialSetup serial;
    readInt("BaudRate", baudRateSetting);
    readBool("EnableDTR", serial.enableDtr);
    readBool("AllowSettingsFetch", allowSettingsFetch);
    serial.baudRate = baudRateSetting;
    startConnection(c, serial);
}

// GRBL 1.1 answers a jog beyond the machine's travel with error 15. Testing the beginning of the
// reply allows for text after the code.
bool Protocol_GRBL::isSoftLimitError(const QString &reply) const
{
    return reply.startsWith(QLatin1String("error:15"));
}

// GRBL keeps the steps per millimetre of X, Y and Z in $100 to $102, with $103 for a fourth axis.
// Only numbers the controller reported enter the map, so a missing letter means the machine did
// not list that axis.
QMap<char, int> Protocol_GRBL::axisSettingNumbers(const QMap<int, double> &settings) const
{
    QMap<char, int> out;
    const std::pair<char, int> axes[] = {{'X', 100}, {'Y', 101}, {'Z', 102}, {'A', 103}};
    for (const auto &[letter, number] : axes)
        if (settings.contains(number))
            out.insert(letter, number);
    return out;
}

Protocol_GCode_Thread *Protocol_GRBL::createStreamThread()
{
    return new Protocol_GCode_Thread_Grbl(this);
}

// M4 lets GRBL scale the beam with the actual speed, M3 holds it constant. M4 is written only when
// the caller asks for dynamic power, variablePowerMode is 1 and the layer is not a constant-power
// one; otherwise switching on gives M3.
QByteArray Protocol_GRBL::toolCommand(bool on, bool dynamic) const
{
    if (!on)
        return QByteArrayLiteral("M5\n");
    return dynamic && variablePowerMode == 1 && !constantPowerLayer ? QByteArrayLiteral("M4\n")
                                                                      : QByteArrayLiteral("M3\n");
}

// Bare word without a line end, to be placed inside a longer line. Unlike toolCommand it looks at
// the layer alone and not at variablePowerMode.
QByteArray Protocol_GRBL::laserModeCommand() const
{
    return constantPowerLayer ? QByteArrayLiteral("M3") : QByteArrayLiteral("M4");
}

QByteArray Protocol_GRBL::airCommand(bool on) const { return grblAir(device, on); }

// GRBL acts on ! (feed hold) and ~ (cycle start) as soon as they arrive, so neither has a line
// end. Outside variable power mode both commands are empty, and a caller has to expect that.
QByteArray Protocol_GRBL::pauseCommand() const
{
    return variablePowerMode == 1 ? QByteArrayLiteral("!") : QByteArray();
}

QByteArray Protocol_GRBL::resumeCommand() const
{
    return variablePowerMode == 1 ? QByteArrayLiteral("~") : QByteArray();
}

// Runs after the GRBL constructor and replaces its S range of 1000. With variablePowerMode at 0
// the inherited toolCommand can only give M3 or M5, and the pause and resume commands become
// empty.
Protocol_GRBL_M3::Protocol_GRBL_M3()
{
    sMax = 255.0f;
    variablePowerMode = 0;
    skipWhite = false;
    skipWhiteSpeed = 0.0f;
}

Protocol_GRBL_M3::~Protocol_GRBL_M3() = default;

Protocol_GRBL_LPC::Protocol_GRBL_LPC()
{
    targetBufferSize = 512;
    omitLeadingZero = true;
    suppressRepeatedMotion = true;
}

Protocol_GRBL_LPC::~Protocol_GRBL_LPC() = default;

Protocol_Gerbil_STM::Protocol_Gerbil_STM() { targetBufferSize = 250; }

Protocol_Gerbil_STM::~Protocol_Gerbil_STM() = default;

// Fills the setup entirely from constants, so baudRateSetting has no influence on this board.
void Protocol_Gerbil_STM::setConnection(Connection *c)
{
    // The board's USB port runs at one rate: no connection key is read.
    GCodeSerialSetup serial;
    serial.baudRate = 230400;
    serial.enableDtr = true;
    serial.hardwareFlow = true;
    serial.allowedIds = QStringLiteral("22336:1155");
    serial.idsOnlyWhenNone = true;
    startConnection(c, serial);
}

// ---- Marlin family ----

Protocol_Marlin::Protocol_Marlin()
{
    // Starting value for the BaudRate key that setConnection reads into the same member.
    baudRateSetting = 250000;
    sMax = 255.0f;
    targetBufferSize = 127;
    skipWhiteSpeed = 100.0f;
    homeOnConnect = false;
}

Protocol_Marlin::~Protocol_Marlin() = default;

void Protocol_Marlin::setConnection(Connection *c)
{
    GCodeSerialSetup serial;
    readInt("BaudRate", baudRateSetting);
    readBool("EnableDTR", serial.enableDtr);
    serial.baudRate = baudRateSetting;
    startConnection(c, serial);
}

// The three Marlin options are reset before they are read, so a value from an earlier device
// cannot stay behind when a key is absent. homeOnConnect is cleared last, after loadBaseSettings,
// so nothing loaded there can turn it on.
void Protocol_Marlin::loadDeviceSettings()
{
    loadBaseSettings();
    marlinToolIndex = 0;
    marlinUseM3 = false;
    marlinInlinePower = false;
    readInt("MarlinToolIndex", marlinToolIndex);
    readBool("MarlinUseM3", marlinUseM3);
    readBool("MarlinUseInlinePower", marlinInlinePower);
    homeOnConnect = false;
}

Protocol_GCode_Thread *Protocol_Marlin::createStreamThread()
{
    return new Protocol_GCode_Thread_Marlin(this);
}

// Switching on gives no text because power and beam belong together here: setLaserState or the
// inline S word does it. Switching off gives, for tool index 1 without M3 or inline power, "M106
// S0 P1". The index is written as one character, so it has to be 0 to 9.
QByteArray Protocol_Marlin::toolCommand(bool on, bool) const
{
    if (on)
        return {};
    QByteArray text = marlinUseM3 || marlinInlinePower ? QByteArrayLiteral("M05")
                                                       : QByteArrayLiteral("M106 S0");
    if (marlinToolIndex != 0) {
        text += " P";
        text += char('0' + marlinToolIndex);
    }
    return text + '\n';
}

QByteArray Protocol_Marlin::airCommand(bool on) const { return grblAir(device, on); }

// Writes complete lines that switch the beam, and skips them when lastPower shows that nothing
// changes, unless forced. At 40 percent held power and an sMax of 255 the S value is 102.
void Protocol_Marlin::setLaserState(int state, QByteArray &out, bool force)
{
    const char tool = char('0' + marlinToolIndex);
    if (state == 1) {
        // With inline power the level travels on the G1 line. lastPower is deliberately left
        // unchanged here, so writeMove still sees the difference and adds its I S words.
        if (marlinInlinePower || (lastPower == power && !force))
            return;
        if (snapmakerOutput) {
            out += "M03 P";
            formatNumber(power, 1, out);
            out += ' ';
        } else {
            out += marlinUseM3 ? "M03 " : "M106 ";
            if (marlinToolIndex != 0) {
                out += 'P';
                out += tool;
                out += ' ';
            }
        }
        out += 'S';
        formatNumber(heldPowerPercent(power) / 100.0f * sMax, 3, out);
        out += '\n';
        lastPower = power;
        return;
    }
    if (lastPower == 0.0f && !force)
        return;
    if (snapmakerOutput || marlinInlinePower) {
        out += "M05";
    } else {
        out += marlinUseM3 ? "M05 " : "M106 S0 ";
        if (marlinToolIndex != 0) {
            out += 'P';
            out += tool;
        }
    }
    out += '\n';
    lastPower = 0.0f;
}

// Writes only the requested axis words and keeps no state; the caller updates lastX and lastY. In
// the Snapmaker rotary case X turns the workpiece and is scaled. In the other case Y goes out
// under rotaryLetter, scaled by rotaryScale.
void Protocol_Marlin::writeMarlinXY(double x, double y, bool writeX, bool writeY, QByteArray &out)
{
    const float lf = lengthFactor();
    if (snapmakerOutput && rotaryOutput) {
        if (writeX) {
            out += rotaryLetter;
            formatNumber(float(x) * rotaryScale * lf, coordDecimals, out);
        }
        if (writeY) {
            out += " Y";
            formatNumber(float(y) * lf, coordDecimals, out);
        }
        return;
    }
    if (writeX) {
        out += 'X';
        formatNumber(float(x) * lf, coordDecimals, out);
    }
    if (writeY) {
        out += ' ';
        out += rotaryLetter;
        // An A value does not depend on inches or millimetres, so it skips the length factor and
        // has a fixed 3 decimals.
        if (rotaryLetter == 'A')
            formatNumber(float(y) * rotaryScale, 3, out);
        else
            formatNumber(float(y) * rotaryScale * lf, coordDecimals, out);
    }
}

// Writes one G0 or G1 line and brings lastX, lastY, lastFeed and lastPower up to date. Without
// force, a move below the tolerance on both axes writes nothing, even if the power changed; the
// new power then goes out with the next real move.
void Protocol_Marlin::writeMove(int motion, const Point2 &target, QByteArray &out, bool, float,
                                bool force)
{
    const double x = double(target.x) - outputOffsetX;
    const double y = double(target.y) - outputOffsetY;
    const double tol = relativeMode ? kRelativeTol : kTol;
    const bool moveX = std::fabs(x - lastX) >= tol;
    const bool moveY = std::fabs(y - lastY) >= tol;
    if (!force && !moveX && !moveY)
        return;
    // Has to come before the G word: it adds whole lines, which would otherwise land in the middle
    // of the move.
    setLaserState(motion, out, force);
    const int newState = motion == 0 ? 0 : 1;
    if (!suppressRepeatedMotion || motionState != newState)
        out += newState ? "G1 " : "G0 ";
    motionState = newState;
    // An axis that did not move gets 0 in relative mode or its old position in absolute mode, so
    // the update at the end leaves it where it was. In relative mode with lastX 10, a target of
    // 12.5 gives 2.5, while 10.003 is below 0.005 and gives 0.
    const double dx = moveX || force ? (relativeMode ? x - lastX : x) : (relativeMode ? 0.0 : lastX);
    const double dy = moveY || force ? (relativeMode ? y - lastY : y) : (relativeMode ? 0.0 : lastY);
    writeMarlinXY(dx, dy, moveX || force, moveY || force, out);
    if (motion != 0) {
        float feed = speed;
        const bool rotaryB = snapmakerOutput && rotaryLetter == 'B';
        if (rotaryOutput && (rotaryLetter == 'A' || rotaryB)) {
            // Needs lastX and lastY from before this move. For the B rotary the arguments are
            // swapped, because there X is the turning axis.
            const double rx = relativeMode ? dx : dx - lastX;
            const double ry = relativeMode ? dy : dy - lastY;
            feed = rotaryB ? rotaryFeed(ry, rx) : rotaryFeed(rx, ry);
        }
        if (std::fabs(lastFeed - feed) > 0.01f || force) {
            out += 'F';
            writeFeed(feed, out);
            lastFeed = feed;
        }
        if (marlinInlinePower && (lastPower != power || force || forceSValue)) {
            out += " I S";
            formatNumber(heldPowerPercent(power) / 100.0f * sMax, 1, out);
            lastPower = power;
        }
    } else if (skipWhiteSpeed != 0.0f && (skipWhiteSpeed != lastFeed || force)) {
        // A zero travel feed is never written: it would stall the rapid.
        out += " F";
        writeFeed(skipWhiteSpeed, out);
        lastFeed = skipWhiteSpeed;
    }
    out += '\n';
    if (relativeMode) {
        lastX += dx;
        lastY += dy;
    } else {
        lastX = dx;
        lastY = dy;
    }
}

// Switches the beam off and then moves Z, as a step rounded to hundredths or as an absolute
// height. The length factor is applied only to the written number; lastZ stays in millimetres. In
// an absolute job, G91 and G90 enclose the step.
void Protocol_Marlin::moveZ(float z, QByteArray &out)
{
    if (rotaryLetter == 'Z')
        return;
    float dz = 0.0f;
    if (relativeZ) {
        dz = std::round(float(z - lastZ) * 100.0f) / 100.0f;
        if (dz == 0.0f)
            return;
        if (!relativeMode)
            out += "G91\n";
    } else if (double(z) == lastZ) {
        return;
    }
    setLaserState(0, out, false);
    out += "G0 Z";
    formatNumber((relativeZ ? dz : z) * lengthFactor(), coordDecimals, out);
    out += '\n';
    motionState = 0;
    if (relativeZ) {
        lastZ += dz;
        if (!relativeMode)
            out += "G90\n";
    } else {
        lastZ = z;
    }
}

// Writes differences whatever relativeMode says, so the machine must already be in G91. Gaps are
// G1 lines as well, with the beam switched off by a line before the move or by I S0 within it.
void Protocol_Marlin::writeRasterSegment(int on, const Point2 &target, QByteArray &out, bool)
{
    const double dx = double(target.x) - outputOffsetX - lastX;
    const double dy = double(target.y) - outputOffsetY - lastY;
    const bool moveX = std::fabs(dx) >= kRelativeTol;
    const bool moveY = std::fabs(dy) >= kRelativeTol;
    if (!moveX && !moveY)
        return;
    if (!marlinInlinePower) {
        if (on == 0)
            setLaserState(0, out, false);
        else if (std::fabs(lastPower - power) >= kTol)
            setLaserState(1, out, false);
    }
    if (!suppressRepeatedMotion || motionState != 1)
        out += "G1 ";
    motionState = 1;
    writeMarlinXY(moveX ? dx : 0.0, moveY ? dy : 0.0, moveX, moveY, out);
    // Gaps longer than 1 mm on an axis run at skipWhiteSpeed if that is faster than the last feed.
    // At speed 50 and skipWhiteSpeed 100, a 5 mm gap sets 100 and the following burn goes back to
    // 50.
    const bool fastSkip = on == 0 && (std::fabs(dx) > 1.0 || std::fabs(dy) > 1.0) && skipWhite &&
                          skipWhiteSpeed > lastFeed;
    if (!fastSkip && std::fabs(speed - lastFeed) >= kTol) {
        out += " F";
        writeFeed(speed, out);
        lastFeed = speed;
    }
    if (marlinInlinePower) {
        if (on == 1) {
            if (std::fabs(lastPower - power) >= kTol) {
                out += " I S";
                formatNumber(heldPowerPercent(power) / 100.0f * sMax, 1, out);
                lastPower = power;
            }
        } else {
            out += " I S0";
            lastPower = 0.0f;
        }
    }
    if (fastSkip) {
        out += " F";
        writeFeed(skipWhiteSpeed, out);
        lastFeed = skipWhiteSpeed;
    }
    out += '\n';
    lastX += moveX ? dx : 0.0;
    lastY += moveY ? dy : 0.0;
}

void Protocol_Marlin::writePreamble(const QList<Shape *> &, int startFromMode, QByteArray &out)
{
    if (units().mode > 1) {
        out += "G20\n";
        coordDecimals = 4;
    } else {
        out += "G21\n";
        coordDecimals = 3;
    }
    motionState = 0;
    if (startFromMode == 1) {
        const float lf = lengthFactor();
        out += "G90\nG0 X";
        formatNumber(userOriginX * lf, coordDecimals, out);
        out += " Y";
        formatNumber(userOriginY * lf, coordDecimals, out);
        out += " F";
        writeFeed(skipWhiteSpeed, out);
        out += '\n';
        lastFeed = skipWhiteSpeed;
    }
    // The origin move in mode 1 needs absolute coordinates, so the switch to relative can only
    // follow it.
    if (startFromMode == 0 || startFromMode == 1) {
        out += "G91\n";
        relativeMode = true;
    } else {
        out += "G90\n";
        relativeMode = false;
    }
}

// Switches the beam off first, then writes the return move that fits the start mode. Any other
// mode value gets the beam-off text alone.
QByteArray Protocol_Marlin::finishMoveCommand(int startFromMode)
{
    QByteArray out = toolCommand(false, true);
    const float lf = lengthFactor();
    bool moved = false;
    if (startFromMode == 0) {
        out += "; return to starting pos\nG0 X";
        // In a relative job lastX and lastY are the sum of all steps, so their negatives lead
        // back: after 30 and -5 the move is X-30 Y5.
        formatNumber(float(-lastX) * lf, coordDecimals, out);
        out += " Y";
        formatNumber(float(-lastY) * lf, coordDecimals, out);
        moved = true;
    } else if (startFromMode == 1 || startFromMode == 2) {
        // The finish position is given in machine coordinates while a mode 1 job runs relative, so
        // absolute mode has to come first.
        out += "G90\n";
        if (enableUserFinish) {
            out += "; return to user-defined finish pos\nG0 X";
            formatNumber(userFinishX * lf, coordDecimals, out);
            out += " Y";
            formatNumber(userFinishY * lf, coordDecimals, out);
            moved = true;
        }
    }
    // The feed belongs to the return move; without one it would stand alone.
    // As on every rapid, no F0: a feed of nothing would stall the move.
    if (moved) {
        if (skipWhiteSpeed != 0.0f) {
            out += " F";
            writeFeed(skipWhiteSpeed, out);
            lastFeed = skipWhiteSpeed;
        }
        out += '\n';
    }
    return out;
}

Protocol_LinuxCNC::Protocol_LinuxCNC() { sMax = 1.0f; }

Protocol_LinuxCNC::~Protocol_LinuxCNC() = default;

// Nothing is written for switching on, because setLaserState sends the level itself.
QByteArray Protocol_LinuxCNC::toolCommand(bool on, bool) const
{
    return on ? QByteArray() : QByteArrayLiteral("M67 E0 Q0\n");
}

// LinuxCNC's M67 sets an analog output in step with the motion that follows, so the level is
// written ahead of its move. With sMax at 1, a held power of 50 percent becomes Q0.5. Repeated
// levels are skipped unless forced.
void Protocol_LinuxCNC::setLaserState(int state, QByteArray &out, bool force)
{
    if (state == 1) {
        if (lastPower == power && !force)
            return;
        out += "M67 E0 Q";
        formatNumber(heldPowerPercent(power) / 100.0f * sMax, 1, out);
        out += '\n';
        lastPower = power;
        return;
    }
    if (lastPower == 0.0f && !force)
        return;
    out += "M67 E0 Q0\n";
    lastPower = 0.0f;
}

Protocol_SnapMaker::Protocol_SnapMaker()
{
    marlinUseM3 = true;
    snapmakerOutput = true;
}

Protocol_SnapMaker::~Protocol_SnapMaker() = default;

QByteArray Protocol_SnapMaker::toolCommand(bool on, bool) const
{
    return on ? QByteArray() : QByteArrayLiteral("M05\n");
}

QByteArray Protocol_SnapMaker::airCommand(bool on) const
{
    return on ? QByteArrayLiteral("M106 P0 S255\n") : QByteArrayLiteral("M107\n");
}

// ---- Smoothieware ----

Protocol_Smoothie::Protocol_Smoothie()
{
    sMax = 1.0f;
    targetBufferSize = 248;
    sDecimals = 3;
}

Protocol_Smoothie::~Protocol_Smoothie() = default;

void Protocol_Smoothie::setConnection(Connection *c)
{
    GCodeSerialSetup serial;
    serial.baudRate = baudRateSetting;
    serial.enableDtr = true;
    serial.hardwareFlow = true;
    serial.allowedIds = QStringLiteral("24597:7504");
    startConnection(c, serial);
}

// sMax is set again after loadBaseSettings so that the S range stays 0 to 1 whatever was loaded.
void Protocol_Smoothie::loadDeviceSettings()
{
    loadBaseSettings();
    sMax = 1.0f;
}

Protocol_GCode_Thread *Protocol_Smoothie::createStreamThread()
{
    return new Protocol_GCode_Thread_Smoothie(this);
}

QByteArray Protocol_Smoothie::toolCommand(bool on, bool) const
{
    return on ? QByteArrayLiteral("M3\n") : QByteArrayLiteral("M5\n");
}

QByteArray Protocol_Smoothie::airCommand(bool on) const
{
    return on ? QByteArrayLiteral("M106\n") : QByteArrayLiteral("M107\n");
}

// Smoothieware fires the laser only during a cutting move, so the pulse is a short Z stroke away
// and back, each taking half the time. With a fireStroke of 0.1 and 100 ms, the speed is 0.1 /
// 0.05 = 2 mm/s. The lower limit on the time prevents a division by zero.
void Protocol_Smoothie::firePulse(float powerPercent, float milliseconds, QByteArray &out)
{
    const float seconds = std::max(milliseconds / 1000.0f, 1e-6f);
    const float v = fireStroke / (seconds * 0.5f);
    QByteArray stroke;
    formatNumber(fireStroke, 2, stroke);
    QByteArray tail = " F";
    formatNumber(feedValue(v), 2, tail);
    tail += " S";
    writePowerValue(powerPercent, tail);
    out += "G91\nG1 Z" + stroke + tail + "\nG1 Z-" + stroke + tail + "\nG1 S0\nG0\n";
    // The pulse changed feed, motion and power behind the job's back. A feed of -1 matches no real
    // one, so the next cut writes its F word again.
    lastFeed = -1.0f;
    motionState = 0;
    lastPower = 0.0f;
    if (!relativeMode)
        out += "G90\n";
    if (units().mode >= 2)
        out += "G20 \n";
}

// ---- CanCam ----

Protocol_CanCam::Protocol_CanCam()
{
    sMax = 1.0f;
    targetBufferSize = 127;
    variablePowerMode = 0;
}

Protocol_CanCam::~Protocol_CanCam() = default;

void Protocol_CanCam::setConnection(Connection *c)
{
    GCodeSerialSetup serial;
    readInt("BaudRate", baudRateSetting);
    serial.baudRate = baudRateSetting;
    startConnection(c, serial);
}

Protocol_GCode_Thread *Protocol_CanCam::createStreamThread()
{
    return new Protocol_GCode_Thread_Grbl(this);
}

QByteArray Protocol_CanCam::toolCommand(bool on, bool) const
{
    return on ? QByteArrayLiteral("M03\n") : QByteArrayLiteral("M05\n");
}

// This flavour writes no S word: power is tracked in lastPower, and the beam is switched by M03
// and M05 when the motion state changes or force is set. These lines have to precede the G word.
void Protocol_CanCam::writeMove(int motion, const Point2 &target, QByteArray &out, bool, float,
                                bool force)
{
    const double tol = relativeMode ? kRelativeTol : 0.01;
    const double x = double(target.x) - outputOffsetX;
    const double y = double(target.y) - outputOffsetY;
    const bool moveX = std::fabs(x - lastX) >= tol;
    const bool moveY = std::fabs(y - lastY) >= tol;
    if (!force && !moveX && !moveY) {
        if (motion == 0 && motionState == 0)
            return;
        // A cut on the spot is dropped only if the power is unchanged as well.
        if (motion == 1 && motionState == 1 && std::fabs(lastPower - power) < 0.01f)
            return;
    }
    const int newState = motion == 0 ? 0 : 1;
    if (motionState != newState || force)
        out += toolCommand(newState == 1, true);
    if (!suppressRepeatedMotion || motionState != newState)
        out += newState ? "G1" : "G0";
    motionState = newState;
    // Position bookkeeping uses what writeXWord and writeYWord return, not the requested values.
    // An axis that is not written contributes 0 in relative mode or its old position in absolute
    // mode.
    double keptX = relativeMode ? 0.0 : lastX;
    double keptY = relativeMode ? 0.0 : lastY;
    if (moveX || force)
        keptX = writeXWord(relativeMode ? x - lastX : x, out);
    if (moveY || force)
        keptY = writeYWord(relativeMode ? y - lastY : y, out);
    if (motion == 1) {
        if (std::fabs(lastPower - power) >= 0.01f)
            lastPower = power;
        if (std::fabs(lastFeed - speed) > 0.01f || force) {
            out += 'F';
            writeFeed(speed, out);
            lastFeed = speed;
        }
    }
    out += '\n';
    if (relativeMode) {
        lastX += keptX;
        lastY += keptY;
    } else {
        lastX = keptX;
        lastY = keptY;
    }
}

// Writes a burn or gap as a relative step, so G91 has to be active. A segment below the tolerance
// on both axes is dropped before any tool command is written.
void Protocol_CanCam::writeRasterSegment(int on, const Point2 &target, QByteArray &out,
                                         bool rapidForBlank)
{
    const double dx = double(target.x) - outputOffsetX - lastX;
    const double dy = double(target.y) - outputOffsetY - lastY;
    const bool moveX = std::fabs(dx) >= kRelativeTol;
    const bool moveY = std::fabs(dy) >= kRelativeTol;
    if (!moveX && !moveY)
        return;
    const bool cut = on == 1 || !rapidForBlank;
    const int newState = cut ? 1 : 0;
    // A gap leaves lastPower at 0, so the next burn differs and turns the tool on again: after a
    // burn at 40 and a gap with M05, another burn at 40 writes M03. A burn power below 0.01 gives
    // M05 instead.
    if (on == 1 && std::fabs(lastPower - power) >= 0.01f) {
        out += toolCommand(power >= 0.01f, true);
        lastPower = power;
    } else if (on == 0) {
        // No S word carries the gap's zero power: a travel written as a cut
        // would burn it at the last burn's power unless the tool goes off.
        if (motionState != newState || lastPower != 0.0f)
            out += toolCommand(false, true);
        lastPower = 0.0f;
    }
    out += cut ? "G1" : "G0";
    motionState = newState;
    double keptX = 0.0, keptY = 0.0;
    if (moveX)
        keptX = writeXWord(dx, out);
    if (moveY)
        keptY = writeYWord(dy, out);
    // Only cuts carry a feed; a rapid gap leaves lastFeed alone, so the next burn at the same
    // speed needs no F word.
    if (cut && std::fabs(speed - lastFeed) >= 0.01f) {
        out += 'F';
        writeFeed(speed, out);
        lastFeed = speed;
    }
    out += '\n';
    lastX += keptX;
    lastY += keptY;
}
