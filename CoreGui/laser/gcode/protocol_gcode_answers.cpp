// The G-code family's answers to the main window, the settings dialogs and
// the rotary set-up: ports and rates, scales, rotary settings, units, the
// controller settings and simulation figures, machine files, focus, the
// custom flavour's connect and job end, and the GRBL kinds' machine
// configuration.

#include "CoreGui/laser/gcode/gcodefirmwaresettings.h"
#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/machinesettingvalues.h"
#include "CoreGui/laser/rotarykeys.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "job/sim/simsettings.h"
#include "model/document/laserdevice.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

// The port GetTCPPort falls back to when the device gives no usable one.
constexpr quint16 kDefaultTcpPort = 23;
const char *const kFileExtensions[] = {"gc", "g", "gcode", "txt", "nc", "ngc"};

} // namespace

// ---- the whole family ----

bool Protocol_GCode_Base::GetTCPPort(quint16 &port) const
{
    // Set before any check, so each early return leaves a usable port behind. The result is true
    // on every path, so a caller cannot tell a configured port from the default.
    port = kDefaultTcpPort;
    if (!device)
        return true;
    // Only a JSON number counts: a port stored as the string "8080" leaves the default in place.
    // Fractions are cut, so 8080.7 gives 8080 and 0.5 becomes 0, which the range test turns down.
    const QJsonValue v = device->settings.value(QStringLiteral("NetworkPort"));
    if (!v.isDouble())
        return true;
    // A number outside the port range would wrap to some other peer's port.
    const double n = std::trunc(v.toDouble());
    if (n >= 1.0 && n <= 65535.0)
        port = quint16(n);
    return true;
}

int Protocol_GCode_Base::baudRate() const
{
    if (!reportsBaudRate())
        return 0;
    // The device's value wins over the remembered one and is copied into baudRateSetting, although
    // the method is const. Without a stored rate the last known one is returned. Flavours that
    // report no rate answer 0 above.
    int32_t rate = baudRateSetting;
    if (device && device->getSettingInt("BaudRate", rate))
        baudRateSetting = rate;
    return baudRateSetting;
}

float Protocol_GCode_Base::sValueScale() const
{
    if (!supportsSValueScale())
        return 1.0f;
    // Refreshes sMax from the device on the way, so asking for the scale can change the S values
    // written afterwards. Flavours without the scale answer 1 and leave sMax alone.
    float scale = sMax;
    if (device && device->getHeldSettingFloat("S_Scale", scale))
        sMax = scale;
    return sMax;
}

bool Protocol_GCode_Base::userOrigin(Point2 &p)
{
    p = Point2(userOriginX, userOriginY);
    return true;
}

bool Protocol_GCode_Base::rotarySettings(bool &enabled, int32_t &axis, float &steps,
                                         float &diameter)
{
    return readRotaryKeys(device, enabled, axis, steps, diameter);
}

bool Protocol_GCode_Base::rotaryEnabled(bool &on)
{
    return readRotaryMode(device, on);
}

void Protocol_GCode_Base::lastStatusReport(PositionReport &report) const
{
    // The whole report is copied while positionLock is held, so a writer using the same lock
    // cannot change it halfway through.
    QMutexLocker lock(&positionLock);
    report = reportedPositions;
}

QStringList Protocol_GCode_Base::machineFileFilter() const
{
    QStringList out;
    for (const char *ext : kFileExtensions)
        out << QString::fromLatin1(ext);
    return out;
}

bool Protocol_GCode_Base::focusZ(float)
{
    // Nothing is sent while a command, job or stop is under way, because isBusy covers all three.
    // The speed argument is ignored here; the custom flavour's override uses it.
    if (isBusy() || !isConnected())
        return false;
    refreshZFocusOffset();
    // Tested after the refresh, so for this flavour the focus offset is still brought up to date
    // although no move is sent.
    if (name() == QLatin1String("Faelite Pro"))
        return false;
    const QByteArray command = focusCommand();
    if (command.isEmpty())
        return false;
    return sendCommandWithTimeout(command, false);
}

// ---- GRBL family ----

bool Protocol_GRBL::reportsInches() const
{
    if (!streamThread)
        return false;
    // Setting 13 is GRBL's switch for reporting in inches. Until the controller has reported it
    // the optional is empty and the answer is millimetres.
    const std::optional<float> v = streamThread->firmwareSetting(13);
    return v && *v > 0.0f;
}

bool Protocol_GCode_Base::supportsMachineSettings() const
{
    // Support follows from the virtual layout: a flavour that fills in rows is supported without
    // overriding this method, and one that adds none is not.
    QList<ControllerSetting> rows;
    machineSettingsLayout(rows);
    return !rows.isEmpty();
}

void Protocol_GRBL::machineSettingsLayout(QList<ControllerSetting> &defs) const
{
    grblSettingsLayout(defs);
}

bool Protocol_GRBL::readMachineSettings(MachineSettingValues &values)
{
    return grblReadSettings(this, streamThread, values);
}

bool Protocol_GRBL::writeMachineSettings(MachineSettingValues &values)
{
    return grblWriteSettings(this, values);
}

bool Protocol_GRBL::readSimParams(SimSettings &s)
{
    // Reset first, so a failed read leaves the defaults and not figures from an earlier
    // controller.
    s = SimSettings();
    MachineSettingValues read;
    if (!grblReadSettings(this, streamThread, read))
        return false;
    const QMap<int32_t, float> reported = streamThread->firmwareSettingsCopy();
    // Both axis rates are required, since the rapid speed and the Z fallback are worked out from
    // them. Z's own rate is optional.
    if (!reported.contains(110) || !reported.contains(111))
        return false;
    // The controller's rates are mm/min.
    s.maxSpeedX = reported.value(110) / 60.0f;
    s.maxSpeedY = reported.value(111) / 60.0f;
    // The mean of the two axes stands for rapid moves. With $110=6000 and $111=3000 the axes get
    // 100 and 50 mm/s, the rapid speed 75, and Z 50 if $112 is absent.
    s.rapidSpeed = (s.maxSpeedX + s.maxSpeedY) / 2.0f;
    s.maxSpeedZ = reported.contains(112) ? reported.value(112) / 60.0f : s.maxSpeedY;
    // Accelerations are already per second squared and are not divided by 60. X and Y are taken
    // together or not at all, and Z only along with them.
    if (reported.contains(120) && reported.contains(121)) {
        s.maxAccelX = s.scanAccelX = reported.value(120);
        s.maxAccelY = s.scanAccelY = reported.value(121);
        if (reported.contains(122))
            s.maxAccelZ = reported.value(122);
    }
    s.fastWhiteScan = skipWhite;
    // White gaps cannot be crossed faster than the X axis allows: a setting of 200 with a maximum
    // of 100 gives 100.
    s.fastWhiteScanSpeed = std::min(s.maxSpeedX, skipWhiteSpeed);
    return true;
}

// ---- Marlin family ----

bool Protocol_Marlin::reportsInches() const
{
    if (!streamThread)
        return true;
    const QMap<int32_t, float> reported = streamThread->firmwareSettingsCopy();
    if (reported.isEmpty() || !reported.contains(1))
        return true;
    return int(reported.value(1)) != 0;
}

void Protocol_Marlin::machineSettingsLayout(QList<ControllerSetting> &defs) const
{
    marlinSettingsLayout(defs);
}

bool Protocol_Marlin::readMachineSettings(MachineSettingValues &values)
{
    return marlinReadSettings(this, streamThread, values);
}

bool Protocol_Marlin::writeMachineSettings(MachineSettingValues &values)
{
    return marlinWriteSettings(this, values);
}

// ---- custom flavour ----

bool Protocol_GCode_Custom::init()
{
    loadDeviceSettings();
    if (!connection)
        return false;
    // A repeated call reloads the settings but keeps the running thread. Unlike the base init,
    // this one also succeeds when createStreamThread gives nothing, so streamThread may be null
    // after a true result.
    if (!streamThread) {
        streamThread = createStreamThread();
        if (streamThread)
            streamThread->start(QThread::HighPriority);
    }
    return true;
}

bool Protocol_GCode_Custom::supportsFire() const
{
    // Both blocks are needed: with only the first, a test fire could be started with no text to
    // end it.
    return !blockCommand(QStringLiteral("fire_on")).isEmpty() &&
           !blockCommand(QStringLiteral("fire_off")).isEmpty();
}

bool Protocol_GCode_Custom::reportsInches() const
{
    if (!streamThread)
        return false;
    const std::optional<float> v = streamThread->firmwareSetting(13);
    return v && *v > 0.0f;
}

void Protocol_GCode_Custom::machineSettingsLayout(QList<ControllerSetting> &defs) const
{
    // A flavour that is neither GRBL nor number 6 adds no rows, which makes
    // supportsMachineSettings answer false. The read and write methods below choose by the same
    // tests, so change all three together.
    if (isGrblController())
        grblSettingsLayout(defs);
    else if (customFlavour() == 6)
        marlinSettingsLayout(defs);
}

bool Protocol_GCode_Custom::readMachineSettings(MachineSettingValues &values)
{
    if (!streamThread)
        return false;
    if (isGrblController())
        return grblReadSettings(this, streamThread, values);
    if (customFlavour() == 6)
        return marlinReadSettings(this, streamThread, values);
    return false;
}

bool Protocol_GCode_Custom::writeMachineSettings(MachineSettingValues &values)
{
    if (isGrblController())
        return grblWriteSettings(this, values);
    if (customFlavour() == 6)
        return marlinWriteSettings(this, values);
    return false;
}

QStringList Protocol_GCode_Custom::machineFileFilter() const
{
    QString custom;
    if (device)
        device->getSettingString("SaveFileExtension", custom);
    QStringList out;
    // The device's own extension goes first and is left out of the fixed list below: "nc" gives
    // nc, gc, g, gcode, txt, ngc. Asking for the list also stores the extension as LastExportExt,
    // on the application's current device.
    if (!custom.isEmpty()) {
        out << custom;
        if (LaserDevice *current = appState().device)
            current->setSettingString("LastExportExt", custom);
    }
    for (const char *ext : kFileExtensions)
        if (QString::fromLatin1(ext) != custom)
            out << QString::fromLatin1(ext);
    return out;
}

bool Protocol_GCode_Custom::focusZ(float speed)
{
    if (isBusy() || !isConnected())
        return false;
    refreshZFocusOffset();
    // The speed must be set before emitBlock fills in the focus_z text from these variables. A
    // block that is missing or comes out empty means no focus move.
    actionVariables->setSpeed(speed);
    QByteArray text;
    if (!settings->emitBlock(QStringLiteral("focus_z"), text, *actionVariables, true) ||
        text.isEmpty())
        return false;
    return sendCommandWithTimeout(text, false);
}

QByteArray Protocol_GCode_Custom::finishMoveCommand(int startFromMode)
{
    QByteArray out;
    if (variablePowerMode == 1)
        out += toolCommand(false, true);
    bool zEnabled = false;
    // Z goes to 0 before any XY travel is written. It needs a Z axis and EnableZ both present and
    // true, and is left out for mode 2, absolute coordinates.
    if (device && hasZAxis() && device->getSettingBool("EnableZ", zEnabled) && zEnabled &&
        startFromMode != 2)
        moveZ(0.0f, out);
    GCodeVariables &v = *jobVariables;
    if (startFromMode == 0) {
        out += settings->lineText(QStringLiteral("return to starting pos"));
        // Both values are read before setValue overwrites them in the same job variables. The way
        // back is their negative; Y is also multiplied by rotaryScale, which is 1 with no rotary.
        const float x = gcodeParamValue(v, GCodeVariables::X, relativeMode);
        const float y = gcodeParamValue(v, GCodeVariables::Y, relativeMode);
        v.setValue(GCodeVariables::X, -x, relativeMode);
        v.setValue(GCodeVariables::Y, -y * rotaryScale, relativeMode);
        settings->emitBlock(QStringLiteral("move_rapid"), out, v, false);
    } else if (startFromMode == 1 || startFromMode == 2) {
        // The mode line is written even when no finish point is enabled. The finish point is then
        // set as non-relative, whatever relativeMode the job used.
        settings->emitModeLine(1, out, v);
        if (enableUserFinish) {
            out += settings->lineText(QStringLiteral("return to user-defined finish pos"));
            v.setValue(GCodeVariables::X, userFinishX, false);
            v.setValue(GCodeVariables::Y, userFinishY, false);
            settings->emitBlock(QStringLiteral("move_rapid"), out, v, false);
        }
    }
    return out;
}

// ---- machine configuration ----

void Protocol_GRBL::parseMachineConfiguration()
{
    applyMachineConfiguration(this);
}

// Works on the base class so that the custom flavour can share it. It compares the bed with the
// reported travel and stores depth and homing on the device.
void Protocol_GRBL::applyMachineConfiguration(Protocol_GCode_Base *p)
{
    if (!p || !p->streamThread) {
        if (debugLogFlag)
            qDebug() << "Can't Parse Machine Configuration: No Protocol";
        return;
    }
    LaserDevice *const d = p->device;
    if (!d)
        return; // no bed to compare with and nowhere to keep the values
    const QMap<int32_t, float> reported = p->streamThread->firmwareSettingsCopy();
    // All three travels or none: a controller without $132 has no Z to
    // tell, and its X and Y alone are not checked.
    if (reported.contains(130) && reported.contains(131) && reported.contains(132)) {
        p->checkMachineSize(d->width, d->height, reported.value(130), reported.value(131));
        d->depth = reported.value(132);
    }
    // Checked apart from the travels, so homing is learned even when the size test was skipped. If
    // $22 was not reported, the device keeps its earlier value.
    if (reported.contains(22))
        d->controllerHomingEnabled = reported.value(22) > 0.0f;
}

void Protocol_GCode_Custom::parseMachineConfiguration()
{
    // Cleared first, because flavours outside 1 to 4 make no size check and would otherwise keep a
    // mismatch found under an earlier flavour.
    machineSizeMismatch = false;
    const int f = customFlavour();
    if (f >= 1 && f <= 4)
        Protocol_GRBL::applyMachineConfiguration(this);
}
