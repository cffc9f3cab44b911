// Positions, moves, jogs and homing of the G-code flavours outside a job:
// the move texts per flavour, the GRBL "$J=" jog lines, continuous jog, user
// origin and finish position at the head, work zero, and the live overrides.

#include "CoreGui/laser/gcode/protocol_gcode.h"
#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/protocolsupport.h"
#include "CoreGui/laser/powerpercent.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/units.h"
#include "model/document/laserdevice.h"

#include <QDebug>
#include <QLocale>
#include <QMutexLocker>

#include <algorithm>

namespace {

const Units &uiUnits() { return appState().uiUnits; }
float uiLengthFactor() { return uiUnits().lengthFactor; }
bool imperialUnits() { return uiUnits().mode >= 2; }
ToolState &toolState() { return appState().toolModel.state(); }

void logMove(const QByteArray &text)
{
    if (debugLogFlag)
        qDebug().noquote() << QString::fromLatin1(text);
}

QString shortest(float v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

} // namespace

// ---- shared by every flavour ----

float Protocol_GCode_Base::feedPerMinute(float mmPerSecond)
{
    const int mode = uiUnits().mode;
    if (mode == 4 || mode == 5)
        return mmPerSecond * 60.0f / 25.4f;
    return mmPerSecond * 60.0f * uiLengthFactor();
}

std::optional<float> Protocol_GCode_Base::firmwareSetting(int number) const
{
    if (!streamThread)
        return std::nullopt;
    return streamThread->firmwareSetting(number);
}

bool Protocol_GCode_Base::jog(char axis, float direction, float speed)
{
    const bool inch = imperialUnits();
    const int decimals = inch ? 4 : 2;
    const int feedDecimals = inch ? 3 : 1;
    QByteArray text = "$J=";
    text += inch ? "G20 " : "G21 ";
    text += "G53G90 ";
    float target = direction * 10000.0f;
    const float width = device ? device->width : 0.0f;
    const float height = device ? device->height : 0.0f;
    // A negative workspace runs from minus the bed size to 0.
    auto clampToBed = [&](float size) {
        target *= axisSign;
        target = axisSign < 0.0f ? std::clamp(target, -size, 0.0f) : std::clamp(target, 0.0f, size);
    };
    // $110..$112 are mm/min; the feed written is then the rate itself.
    auto defaultSpeed = [&](int setting) {
        if (speed == 0.0f)
            speed = firmwareSetting(setting).value_or(0.0f) / 60.0f;
    };
    switch (axis) {
    case 'X':
        text += xLetter;
        defaultSpeed(110);
        clampToBed(width);
        break;
    case 'Y':
        text += yLetter;
        defaultSpeed(111);
        clampToBed(height);
        break;
    case 'Z':
        // Z takes no axis sign: up stays up on a negative workspace.
        text += 'Z';
        defaultSpeed(112);
        break;
    default:
        text += axis;
        target *= axisSign;
        break;
    }
    if (inch)
        target /= 25.4f;
    formatNumber(target, decimals, text);
    text += " F";
    formatNumber(feedPerMinute(speed), feedDecimals, text);
    text += '\n';
    // Set first: a jog whose acknowledgement was lost may still be running.
    jogActive = true;
    return sendCommandWithTimeout(text, true);
}

bool Protocol_GCode_Base::jogCancel()
{
    if (!jogActive)
        return true;
    QByteArray bytes;
    bytes += char(0x85);
    bytes += '\n';
    if (!sendCommandWithTimeout(bytes, true))
        return false; // still running: the next cancel sends again
    jogActive = false;
    return true;
}

bool Protocol_GCode_Base::setUserOriginHere(int kind)
{
    if (!readyForCommand())
        return false;
    if (!sendCommandWithTimeout(positionQueryCommand() + '\n', true))
        return false;
    if (isCustomGCode() && kind != Machine && kind != Work)
        return false;
    const ToolPosition p = toolState().position(kind);
    // An unknown head is not at machine zero.
    if (!p.isValid(ToolPosition::X) || !p.isValid(ToolPosition::Y))
        return false;
    userOriginX = p.x();
    userOriginY = p.y();
    saveUserOrigin(userOriginX, userOriginY);
    return true;
}

bool Protocol_GCode_Base::clearUserOrigin()
{
    userOriginX = 0.0f;
    userOriginY = 0.0f;
    saveUserOrigin(0.0f, 0.0f);
    return true;
}

bool Protocol_GCode_Base::setUserFinishHere()
{
    if (!readyForCommand())
        return false;
    if (!sendCommandWithTimeout(positionQueryCommand() + '\n', true))
        return false;
    const ToolPosition p = toolState().position(Machine);
    if (!p.isValid(ToolPosition::X) || !p.isValid(ToolPosition::Y))
        return false;
    const float x = p.x();
    const float y = p.y();
    const float width = device ? device->width : 0.0f;
    const float height = device ? device->height : 0.0f;
    if (x < 0.0f || x > width || y < 0.0f || y > height) {
        const QString text =
            tr("The current position (%1 x, %2 y) is outside the workspace.  Are you sure?")
                .arg(shortest(x), shortest(y));
        if (!askProtocolQuestion(tr("Coordinate out of bounds"), text))
            return false;
    }
    userFinishX = x;
    userFinishY = y;
    enableUserFinish = true;
    saveUserFinish(x, y);
    return true;
}

namespace {

bool queueOverride(Protocol_GCode_Base &p, int step, const char bytes[5])
{
    if (!p.isGrblController() || !p.streamThread)
        return false;
    int index;
    switch (step) {
    case 0: index = 0; break;
    case 1: index = 1; break;
    case 2: index = 2; break;
    case -1: index = 3; break;
    case -2: index = 4; break;
    default: return false;
    }
    return p.streamThread->queueRealtime(bytes[index]);
}

} // namespace

bool Protocol_GCode_Base::setSpeedOverride(int step)
{
    static const char bytes[5] = {char(0x90), char(0x93), char(0x91), char(0x94), char(0x92)};
    return queueOverride(*this, step, bytes);
}

bool Protocol_GCode_Base::setPowerOverride(int step)
{
    static const char bytes[5] = {char(0x99), char(0x9C), char(0x9A), char(0x9D), char(0x9B)};
    return queueOverride(*this, step, bytes);
}

// ---- the fixed flavours' texts ----

bool Protocol_GCode::deviceSupportsG53() const
{
    bool on = true;
    if (device)
        device->getSettingBool("SupportsG53", on);
    return on;
}

bool Protocol_GCode::queueMove(const QByteArray &text)
{
    logMove(text);
    return sendJobData(text, false, true) == 0;
}

void Protocol_GCode::appendJogXY(float x, float y, float lengthFactor, QByteArray &out)
{
    out += ' ';
    out += xLetter;
    formatNumber(x * lengthFactor * axisSign, coordDecimals, out);
    out += ' ';
    out += yLetter;
    formatNumber(y * lengthFactor * axisSign, coordDecimals, out);
}

bool Protocol_GCode::queueJog(QByteArray &out, float power)
{
    if (endsWithM2())
        out += "M2\n";
    if (power != 0.0f)
        out += fireOnCommand(power);
    return queueMove(out);
}

bool Protocol_GCode::position(float &x, float &y, std::optional<float> &z, std::optional<float> &u)
{
    if (!readyForCommand())
        return false;
    if (!sendCommandWithTimeout(positionQueryCommand(), true))
        return false;
    const ToolPosition p = toolState().position(Machine);
    if (!p.isValid(ToolPosition::X) || !p.isValid(ToolPosition::Y))
        return false;
    x = p.x();
    y = p.y();
    z = p.isValid(ToolPosition::Z) ? std::optional<float>(p.z()) : std::nullopt;
    u = p.isValid(ToolPosition::U) ? std::optional<float>(p.u()) : std::nullopt;
    return true;
}

bool Protocol_GCode::JogXY(float x, float y, float speed, float power, int originType)
{
    if (!readyForCommand())
        return false;
    const bool inch = imperialUnits();
    const float lf = uiLengthFactor();
    QByteArray out = inch ? "G20 \n" : "G21 \n";
    coordDecimals = inch ? 4 : 3;
    switch (originType) {
    case 2: out += "G54\nG90\n"; break;
    case 1: out += "G90\n"; break;
    case 0: out += "G91\n"; break;
    default: out += '\n'; break;
    }
    if (originType == 1 && deviceSupportsG53())
        out += "G53";
    out += speed == 0.0f ? "G0 " : "G1 ";
    appendJogXY(x, y, lf, out);
    if (speed != 0.0f) {
        out += " F";
        formatNumber(feedPerMinute(speed), coordDecimals - 1, out);
        out += " S";
        formatNumber(heldPowerPercent(power) / 100.0f * sMax, sDecimals, out);
    }
    out += '\n';
    if (originType == 1)
        out += "G90\n";
    return queueJog(out, power);
}

bool Protocol_GCode::JogA(float a, float speed, float power, int originType)
{
    if (!readyForCommand())
        return false;
    QByteArray out = "G21 ";
    coordDecimals = 3;
    switch (originType) {
    case 2: out += "G54\nG90 "; break;
    case 1:
        if (deviceSupportsG53())
            out += "G53";
        out += "G90 ";
        break;
    case 0: out += "G91 "; break;
    default: break;
    }
    out += speed == 0.0f ? "G0 " : "G1 ";
    // After "G21" the target and the feed are millimetres whatever units
    // the window shows.
    out += " A";
    formatNumber(a, 3, out);
    if (speed != 0.0f) {
        out += 'F';
        formatNumber(speed * 60.0f, 2, out);
        out += " S";
        formatNumber(heldPowerPercent(power) / 100.0f * sMax, sDecimals, out);
    }
    out += "\nG90\n";
    return queueJog(out, power);
}

bool Protocol_GCode::JogZ(float z, float speed, float power, int originType)
{
    if (!readyForCommand())
        return false;
    readBool("NegativeZ", negativeZ);
    const bool inch = imperialUnits();
    QByteArray out = inch ? "G20 \n" : "G21 \n";
    coordDecimals = inch ? 4 : 3;
    if (originType == 1 || originType == 2) {
        out += "G90\n";
        if (originType == 2)
            out += "G54";
        else if (deviceSupportsG53())
            out += "G53";
    } else {
        out += "G91\n";
    }
    out += speed == 0.0f ? "G0 " : "G1 ";
    out += "Z ";
    formatNumber(z * lengthFactor() * (negativeZ ? -1.0f : 1.0f), coordDecimals, out);
    if (speed != 0.0f) {
        out += 'F';
        formatNumber(feedPerMinute(speed), coordDecimals - 1, out);
        out += " S";
        formatNumber(heldPowerPercent(power) / 100.0f * sMax, sDecimals, out);
    }
    out += "\nG90\n";
    return queueJog(out, power);
}

bool Protocol_GCode::JogXYZ(float x, float y, float z, float speedXY, float speedZ, float power,
                            int originType)
{
    if (!readyForCommand())
        return false;
    const bool inch = imperialUnits();
    const float lf = uiLengthFactor();
    QByteArray out = inch ? "G20 " : "G21 ";
    coordDecimals = inch ? 4 : 3;
    const bool g53 = originType == 1 && deviceSupportsG53();
    if (originType == 2)
        out += "G54\n";
    if (originType == 1 || originType == 2) {
        out += "G90\n";
        if (g53)
            out += "G53";
    } else {
        out += "G91\n";
    }
    out += speedXY == 0.0f ? "G0 " : "G1 ";
    appendJogXY(x, y, lf, out);
    if (speedXY != 0.0f) {
        out += " F";
        formatNumber(feedPerMinute(speedXY), coordDecimals - 1, out);
    }
    if (power != 0.0f) {
        out += " S";
        formatNumber(heldPowerPercent(power) / 100.0f * sMax, sDecimals, out);
    }
    out += '\n';
    if (g53)
        out += "G53";
    out += speedZ == 0.0f ? "G0 " : "G1 ";
    out += " Z";
    formatNumber(z * lf, coordDecimals, out);
    if (speedZ != 0.0f) {
        out += " F";
        formatNumber(feedPerMinute(speedZ), coordDecimals - 1, out);
    }
    out += "\nG90\n";
    return queueJog(out, power);
}

bool Protocol_GCode::home(float)
{
    if (!readyForCommand() || !mayHome())
        return false;
    return sendCommandWithTimeout(homeCommand(), false);
}

// ---- GRBL jog lines ----

QByteArray Protocol_GRBL::jogLineXY(const Protocol_GCode_Base &p, float x, float y, float speed,
                                    int mode)
{
    const bool inch = imperialUnits();
    const int decimals = inch ? 4 : 3;
    const float lf = uiLengthFactor();
    QByteArray out = "$J=";
    switch (mode) {
    case 0: out += "G91"; break;
    case 1: out += "G53G90"; break;
    case 2: out += "G90"; break;
    default: break;
    }
    out += inch ? "G20  " : "G21  ";
    out += p.xLetter;
    p.formatNumber(x * lf * p.axisSign, decimals, out);
    out += ' ';
    out += p.yLetter;
    p.formatNumber(y * lf * p.axisSign, decimals, out);
    if (speed == 0.0f)
        speed = p.firmwareSetting(110).value_or(0.0f) / 60.0f;
    out += " F";
    p.formatNumber(feedPerMinute(speed), decimals - 1, out);
    out += '\n';
    return out;
}

QByteArray Protocol_GRBL::jogLineZ(const Protocol_GCode_Base &p, float z, float a, float speed,
                                   int mode)
{
    const bool inch = imperialUnits();
    const int decimals = inch ? 4 : 3;
    const float lf = uiLengthFactor();
    QByteArray out = "$J=";
    out += mode != 0 ? "G53G90" : "G91";
    out += inch ? "G20 " : "G21 ";
    out += " Z";
    p.formatNumber(z * lf, decimals, out);
    if (a != 0.0f) {
        out += " A";
        p.formatNumber(a * lf, decimals, out);
    }
    if (speed == 0.0f)
        speed = p.firmwareSetting(112).value_or(0.0f) / 60.0f;
    out += " F";
    p.formatNumber(feedPerMinute(speed), decimals - 1, out);
    out += '\n';
    return out;
}

bool Protocol_GRBL::JogXY(float x, float y, float speed, float power, int originType)
{
    if (!offersJogCommandOption() || !enableGrblJog)
        return Protocol_GCode::JogXY(x, y, speed, power, originType);
    if (!readyForCommand())
        return false;
    return queueMove(jogLineXY(*this, x, y, speed, originType));
}

bool Protocol_GRBL::JogZ(float z, float speed, float power, int originType)
{
    if (!offersJogCommandOption() || !enableGrblJog)
        return Protocol_GCode::JogZ(z, speed, power, originType);
    if (!readyForCommand())
        return false;
    // The same side as the plain form on a machine with a negative Z.
    readBool("NegativeZ", negativeZ);
    return queueMove(jogLineZ(*this, negativeZ ? -z : z, 0.0f, speed, originType));
}

bool Protocol_GRBL::JogA(float a, float speed, float power, int originType)
{
    if (!offersJogCommandOption() || !enableGrblJog)
        return Protocol_GCode::JogA(a, speed, power, originType);
    if (!readyForCommand())
        return false;
    return queueMove(jogLineZ(*this, 0.0f, a, speed, originType));
}

bool Protocol_GRBL::zeroAxis(int axis)
{
    if (!readyForCommand() || axis < 0 || axis > 2)
        return false;
    if (swapXY && axis < 2)
        axis = 1 - axis;
    QByteArray text = "G10 L20 P1 ";
    text += char('X' + axis);
    text += "0\n";
    return sendJobData(text, false, true) == 0;
}

// ---- custom flavour: the same moves through the blocks ----

bool Protocol_GCode_Custom::sendBlock(const char *key, bool wait)
{
    QByteArray text;
    if (!settings->emitBlock(QString::fromLatin1(key), text, *actionVariables, true) ||
        text.isEmpty())
        return false;
    return sendCommandWithTimeout(text, wait);
}

bool Protocol_GCode_Custom::position(float &x, float &y, std::optional<float> &z,
                                     std::optional<float> &u)
{
    if (!readyForCommand())
        return false;
    actionVariables->clear();
    if (!sendBlock("get_pos", true))
        return false;
    const ToolPosition p = toolState().position(Machine);
    if (!p.isValid(ToolPosition::X) || !p.isValid(ToolPosition::Y))
        return false;
    const float scale = reportsInches() ? 25.4f : 1.0f;
    x = p.x() * scale;
    y = p.y() * scale;
    z = p.isValid(ToolPosition::Z) ? std::optional<float>(p.z() * scale) : std::nullopt;
    u = p.isValid(ToolPosition::U) ? std::optional<float>(p.u() * scale) : std::nullopt;
    return true;
}

bool Protocol_GCode_Custom::customMove(float x, float y, float z, float a, float speed,
                                       float power, int originType, bool imperial)
{
    GCodeVariables &vars = *actionVariables;
    vars.clear();
    QByteArray out;
    settings->emitModeLine(imperial ? 4 : 3, out, vars);
    out += '\n';
    switch (originType) {
    case 2:
        settings->emitBlock(QStringLiteral("select_wco"), out, vars, false);
        out += '\n';
        settings->emitModeLine(1, out, vars);
        out += '\n';
        break;
    case 1:
        settings->emitModeLine(1, out, vars);
        out += '\n';
        break;
    case 0:
        settings->emitModeLine(2, out, vars);
        out += '\n';
        break;
    default: out += '\n'; break;
    }
    const QString move = speed != 0.0f ? QStringLiteral("move_cut") : QStringLiteral("move_rapid");
    if (speed != 0.0f) {
        vars.setSpeed(speed);
        vars.setPower(heldPowerPercent(power) / 100.0f * sMax);
    }
    if (originType == 1 && !usesMachineCoordinates() && x != kGCodeAxisNotGiven) {
        // Without G53 the controller reads work coordinates; without a known
        // work offset the target cannot be converted, and is not sent.
        if (!hasWorkOffset())
            return false;
        const ToolPosition w = toolState().convertPosition(ToolPosition(x, y), Machine, Work);
        if (!w.isValid(ToolPosition::X) || !w.isValid(ToolPosition::Y))
            return false;
        x = w.x();
        y = w.y();
    }
    if (x != kGCodeAxisNotGiven) {
        vars.setValue(GCodeVariables::X, x, false);
        vars.setValue(GCodeVariables::Y, y, false);
    }
    if (z != kGCodeAxisNotGiven)
        vars.setValue(GCodeVariables::Z, z, false);
    if (a != kGCodeAxisNotGiven)
        vars.setValue(GCodeVariables::A, a, false);
    if (originType == 1)
        appendG53Prefix(out);
    settings->emitBlock(move, out, vars, false);
    settings->emitModeLine(1, out, vars);
    settings->emitBlock(QStringLiteral("end_cmd"), out, vars, false);
    if (power != 0.0f)
        settings->emitBlock(QStringLiteral("fire_on"), out, vars, false);
    logMove(out);
    return sendJobData(out, false, true) == 0;
}

bool Protocol_GCode_Custom::JogXY(float x, float y, float speed, float power, int originType)
{
    if (offersJogCommandOption() && enableGrblJog) {
        if (!readyForCommand())
            return false;
        const QByteArray text = Protocol_GRBL::jogLineXY(*this, x, y, speed, originType);
        logMove(text);
        return sendJobData(text, false, true) == 0;
    }
    if (!readyForCommand())
        return false;
    return customMove(x, y, kGCodeAxisNotGiven, kGCodeAxisNotGiven, speed, power, originType,
                      imperialUnits());
}

bool Protocol_GCode_Custom::JogZ(float z, float speed, float power, int originType)
{
    if (offersJogCommandOption() && enableGrblJog) {
        if (!readyForCommand())
            return false;
        const QByteArray text = Protocol_GRBL::jogLineZ(*this, z, 0.0f, speed, originType);
        logMove(text);
        return sendJobData(text, false, true) == 0;
    }
    if (!readyForCommand())
        return false;
    return customMove(kGCodeAxisNotGiven, kGCodeAxisNotGiven, z, kGCodeAxisNotGiven, speed, power,
                      originType, imperialUnits());
}

bool Protocol_GCode_Custom::JogA(float a, float speed, float power, int originType)
{
    if (offersJogCommandOption() && enableGrblJog) {
        if (!readyForCommand())
            return false;
        const QByteArray text = Protocol_GRBL::jogLineZ(*this, 0.0f, a, speed, originType);
        logMove(text);
        return sendJobData(text, false, true) == 0;
    }
    if (!readyForCommand())
        return false;
    return customMove(kGCodeAxisNotGiven, kGCodeAxisNotGiven, kGCodeAxisNotGiven, a, speed, power,
                      originType, false);
}

bool Protocol_GCode_Custom::JogXYZ(float x, float y, float z, float speedXY, float speedZ,
                                   float power, int originType)
{
    if (originType != 1 && originType != 2) {
        if (debugLogFlag)
            qDebug() << "JogXYZ canceled: only available for OT_MACHINE and OT_WORKPIECE";
        return false;
    }
    if (!readyForCommand()) {
        if (debugLogFlag)
            qDebug() << "JogXYZ canceled: resource unavailable.";
        return false;
    }
    GCodeVariables &vars = *actionVariables;
    vars.clear();
    QByteArray out;
    settings->emitModeLine(imperialUnits() ? 4 : 3, out, vars);
    out += '\n';
    if (originType == 2)
        out += "G54\n";
    settings->emitModeLine(1, out, vars);
    out += '\n';
    auto move = [&](float speed) {
        if (speed == 0.0f) {
            if (originType == 1)
                appendG53Prefix(out);
            settings->emitBlock(QStringLiteral("move_rapid"), out, vars, false);
            return;
        }
        vars.setSpeed(speed);
        vars.setPower(heldPowerPercent(power) / 100.0f * sMax);
        if (originType == 1)
            appendG53Prefix(out);
        settings->emitBlock(QStringLiteral("move_cut"), out, vars, false);
    };
    vars.setValue(GCodeVariables::X, x, false);
    vars.setValue(GCodeVariables::Y, y, false);
    move(speedXY);
    vars.clear();
    vars.setValue(GCodeVariables::Z, z, false);
    move(speedZ);
    settings->emitModeLine(1, out, vars);
    settings->emitBlock(QStringLiteral("end_cmd"), out, vars, false);
    if (power != 0.0f)
        settings->emitBlock(QStringLiteral("fire_on"), out, vars, false);
    logMove(out);
    return sendJobData(out, false, true) == 0;
}

bool Protocol_GCode_Custom::home(float speed)
{
    if (!readyForCommand() || !mayHome())
        return false;
    actionVariables->setSpeed(speed);
    return sendBlock("home", true);
}

bool Protocol_GCode_Custom::homeAxis(int axis, float speed)
{
    static const char *const keys[] = {"home_x", "home_y", "home_z"};
    if (!readyForCommand() || axis < 0 || axis > 2 || !mayHome())
        return false;
    actionVariables->setSpeed(speed);
    return sendBlock(keys[axis], false);
}

bool Protocol_GCode_Custom::zeroAxis(int axis)
{
    static const char *const keys[] = {"zero_all", "zero_x", "zero_y", "zero_z"};
    if (!readyForCommand() || axis < -1 || axis > 2)
        return false;
    if (debugLogFlag)
        qDebug() << "zero" << axis;
    commandVariables->clear();
    QByteArray text;
    // A block that writes nothing sends nothing: no zeroing happened.
    if (!settings->emitBlock(QString::fromLatin1(keys[axis + 1]), text, *commandVariables, false) ||
        text.isEmpty())
        return false;
    return sendJobData(text, false, true) == 0;
}

bool Protocol_GCode_Custom::zeroAll()
{
    if (debugLogFlag)
        qDebug() << "zero all";
    return zeroAxis(-1);
}
