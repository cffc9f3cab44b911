// The custom G-code flavour: flavour selection, connection rules, the job
// entry with framed comments, and the output primitives through the blocks.

#include "CoreGui/laser/gcode/protocol_gcode_custom.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "app/core/units.h"
#include "job/plan/cutplan.h"
#include "model/document/laserdevice.h"
#include "model/shapes/shape.h"

#include <cmath>

namespace {

constexpr float kTol = 0.0025f;

QString originText(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("current position");
    case 1:
        return QStringLiteral("user origin");
    case 2:
        return QStringLiteral("absolute coords");
    default:
        return QStringLiteral("origin type unset (error)");
    }
}

} // namespace

Protocol_GCode_Custom::Protocol_GCode_Custom()
    : settings(std::make_unique<GCodeSettings>()),
      jobVariables(std::make_unique<GCodeVariables>()),
      commandVariables(std::make_unique<GCodeVariables>()),
      actionVariables(std::make_unique<GCodeVariables>()),
      profiles(std::make_unique<GCodeProfileSet>(settings.get()))
{
    sMax = 1000.0f;
    targetBufferSize = 128;
    baudRateSetting = 115200;
    variablePowerMode = 1;
    profiles->select(1);
    flavourConfig = profiles->config(1);
    settings->configure(commentStart, commentEnd, suppressComments);
    // Usable before a device is set: the selected flavour's own texts.
    profiles->readBlockDefaults();
    profiles->applyBlocks(true);
}

Protocol_GCode_Custom::~Protocol_GCode_Custom() { stopStreamThread(); }

float Protocol_GCode_Custom::lengthFactor() const { return appState().uiUnits.lengthFactor; }

void Protocol_GCode_Custom::selectFlavour(const LaserDevice *d)
{
    QString key = QStringLiteral("grbl");
    if (d)
        d->getSettingString("GCodeFlavor", key);
    const int id = std::max(gcodeFlavorIdForKey(key), 0);
    profiles->select(id);
    flavourConfig = profiles->config(id);
}

void Protocol_GCode_Custom::setDevice(LaserDevice *d)
{
    selectFlavour(d);
    Protocol_GCode_Base::setDevice(d);
    loadCustomSettings();
}

void Protocol_GCode_Custom::loadCustomSettings()
{
    if (!device) {
        // Nothing to read: the options keep their values, the blocks are
        // the flavour's own.
        settings->configure(commentStart, commentEnd, suppressComments);
        profiles->userBlocks.clear();
        profiles->readBlockDefaults();
        profiles->applyBlocks(true);
        applyFlavourDecimals();
        return;
    }
    const int f = profiles->selected();
    supportsContinuousJogXY = supportsContinuousJogZ = supportsContinuousJogA = f == 1 || f == 3;
    // Options with a value when absent are reset before they are read.
    dwellIsMilliseconds = false;
    supportsG53 = true;
    toolStateIsAutomatic = false;
    suppressComments = false;
    verboseOutput = true;
    saveSingleFile = false;
    QString chars = QStringLiteral(";");
    readBool("SupportsContinuousJogXY", supportsContinuousJogXY);
    readBool("SupportsContinuousJogZ", supportsContinuousJogZ);
    readBool("SupportsContinuousJogA", supportsContinuousJogA);
    readBool("DwellIsMilliseconds", dwellIsMilliseconds);
    readBool("SupportsG53", supportsG53);
    readBool("AllowSettingsFetch", allowSettingsFetch);
    readBool("ToolStateIsAutomatic", toolStateIsAutomatic);
    if (device)
        device->getSettingString("CommentChars", chars);
    readBool("SuppressComments", suppressComments);
    readBool("VerboseOutput", verboseOutput);
    readBool("SaveSingleFile", saveSingleFile);
    commentChars = chars.isEmpty() ? QStringLiteral(";") : chars;
    commentStart = commentChars.at(0);
    commentEnd = commentChars.size() > 1 ? commentChars.at(1) : QChar();
    settings->configure(commentStart, commentEnd, suppressComments);

    bool variablePower = false;
    readBool("VariableLaserPower", variablePower);
    variablePowerMode = variablePower ? 1 : 0;

    profiles->userBlocks.clear();
    if (device) {
        const QJsonValue blocks = device->settings.value(QStringLiteral("GCodeBlocks"));
        if (blocks.isObject())
            profiles->userBlocks = blocks.toObject().toVariantMap();
    }

    outputToolChange = true;
    hasToolLengthProbe = hasATC = hasCoolant = hasAir = hasVacuum = false;
    spindleManualCtrl = false;
    abortVacOff = abortCoolantOff = true;
    enableQPulse = false;
    saveFileExtension.clear();
    readBool("OutputToolChange", outputToolChange);
    readBool("HasToolLengthProbe", hasToolLengthProbe);
    readBool("HasATC", hasATC);
    readBool("HasCoolant", hasCoolant);
    readBool("HasAir", hasAir);
    readBool("HasVacuum", hasVacuum);
    readBool("SpindleManualCtrl", spindleManualCtrl);
    readBool("AbortVacOff", abortVacOff);
    readBool("AbortCoolantOff", abortCoolantOff);
    readBool("EnableQPulse", enableQPulse);
    if (device)
        device->getSettingString("SaveFileExtension", saveFileExtension);

    if (device) {
        // Written back so the options form shows the values in force.
        device->setSettingBool("DwellIsMilliseconds", dwellIsMilliseconds);
        device->setSettingBool("ToolStateIsAutomatic", toolStateIsAutomatic);
        device->setSettingString("CommentChars", commentChars);
        device->setSettingBool("SuppressComments", suppressComments);
        device->setSettingBool("SaveSingleFile", saveSingleFile);
        device->setSettingBool("VerboseOutput", verboseOutput);
        device->setSettingBool("VariableLaserPower", variablePowerMode != 0);
        device->setSettingBool("EnableQPulse", enableQPulse);
        device->setSettingBool("OutputToolChange", outputToolChange);
        device->setSettingBool("HasATC", hasATC);
        device->setSettingBool("HasCoolant", hasCoolant);
        device->setSettingBool("HasAir", hasAir);
        device->setSettingBool("HasVacuum", hasVacuum);
        device->setSettingBool("SpindleManualCtrl", spindleManualCtrl);
        device->setSettingBool("AbortVacOff", abortVacOff);
        device->setSettingBool("AbortCoolantOff", abortCoolantOff);
        device->setSettingBool("HasToolLengthProbe", hasToolLengthProbe);
        device->setSettingString("SaveFileExtension", saveFileExtension);
        device->setSettingBool("SupportsG53", supportsG53);
        device->setSettingBool("AllowSettingsFetch", allowSettingsFetch);
        device->setSettingBool("Laser2_OnlyOneAtOnce", true);
    }

    profiles->readBlockDefaults();
    profiles->applyBlocks(false);
    applyFlavourDecimals();
}

void Protocol_GCode_Custom::applyFlavourDecimals()
{
    // Smoothie takes S as a fraction of 1: it needs three decimals.
    settings->setDecimals(settings->coordDecimals, profiles->selected() == 5 ? 3 : 1);
}

void Protocol_GCode_Custom::loadDeviceSettings()
{
    loadBaseSettings();
    selectFlavour(device);
    loadCustomSettings();
}

bool Protocol_GCode_Custom::allowsCommunication() const
{
    bool allow = true;
    if (device)
        device->getSettingBool("AllowComms", allow);
    return flavourConfig.allowComms && allow;
}

void Protocol_GCode_Custom::setConnection(Connection *c)
{
    connection = c;
    if (!c || !allowsCommunication())
        return;
    // The flavour's profile gives the values the device does not set.
    GCodeSerialSetup serial;
    serial.enableDtr = flavourConfig.enableDTR;
    serial.textBased = flavourConfig.isTextBased;
    serial.hardwareFlow = flavourConfig.useHardwareFlow;
    readInt("BaudRate", baudRateSetting);
    readBool("EnableDTR", serial.enableDtr);
    readBool("IsTextBased", serial.textBased);
    readBool("UseHardwareFlow", serial.hardwareFlow);
    readInt("TargetBufferSize", targetBufferSize);
    QString targetPort;
    if (device)
        device->getSettingString("TargetPort", targetPort);
    serial.baudRate = baudRateSetting;
    serial.allowedIds = targetPort;
    startConnection(c, serial);
}

bool Protocol_GCode_Custom::isGrblController() const
{
    const int f = profiles->selected();
    return f >= 1 && f <= 3;
}

bool Protocol_GCode_Custom::isGrblFlavour() const
{
    const int f = profiles->selected();
    return f >= 1 && f <= 4;
}

bool Protocol_GCode_Custom::isSoftLimitError(const QString &reply) const
{
    return reply.startsWith(QLatin1String("error:15"));
}

bool Protocol_GCode_Custom::requestStatusReport()
{
    if (!isGrblFlavour() || !streamThread || streamThread->busy)
        return false;
    handOverCommand(QByteArrayLiteral("?"), false);
    return true;
}

void Protocol_GCode_Custom::sendConnectCommands()
{
    QByteArray text;
    if (!emitInto("on_connect", text, *commandVariables, false) || text.isEmpty() || !streamThread)
        return;
    setPendingCommand(text);
    streamThread->sendCommandBuffer();
}

Protocol_GCode_Thread *Protocol_GCode_Custom::createStreamThread()
{
    const int f = profiles->selected();
    if (f >= 1 && f <= 4)
        return new Protocol_GCode_Thread_Grbl(this);
    if (f == 5)
        return new Protocol_GCode_Thread_Smoothie(this);
    if (f == 6)
        return new Protocol_GCode_Thread_Marlin(this);
    return nullptr;
}

bool Protocol_GCode_Custom::emitInto(const char *key, QByteArray &out, GCodeVariables &vars,
                                     bool force)
{
    return settings->emitBlock(QString::fromLatin1(key), out, vars, force);
}

QByteArray Protocol_GCode_Custom::blockCommand(const QString &key) const
{
    commandVariables->clear();
    QByteArray out;
    if (!settings->emitBlock(key, out, *commandVariables, false))
        return {};
    return out;
}

QByteArray Protocol_GCode_Custom::toolCommand(bool on, bool) const
{
    if (!on)
        return blockCommand(QStringLiteral("tool_off"));
    return blockCommand(useAltToolOn ? QStringLiteral("alt_tool_on") : QStringLiteral("tool_on"));
}

QByteArray Protocol_GCode_Custom::airCommand(bool on) const
{
    return blockCommand(on ? QStringLiteral("air_on") : QStringLiteral("air_off"));
}

QByteArray Protocol_GCode_Custom::positionQueryCommand() const
{
    return blockCommand(QStringLiteral("get_pos"));
}

QByteArray Protocol_GCode_Custom::statusQueryCommand() const
{
    return blockCommand(QStringLiteral("get_status"));
}

bool Protocol_GCode_Custom::appendG53Prefix(QByteArray &out) const
{
    const int f = profiles->selected();
    if (!usesMachineCoordinates() || !((f >= 1 && f <= 4) || (f >= 6 && f <= 9)))
        return false;
    out += "G53";
    return true;
}

float Protocol_GCode_Custom::formatCustomNumber(float value, int decimals, QByteArray &out) const
{
    return formatNumber(value, decimals, out);
}

bool Protocol_GCode_Custom::GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out,
                                         bool)
{
    return generateJob(plan.items, options, out);
}

bool Protocol_GCode_Custom::generateJob(const QList<Shape *> &items, JobOptions &options,
                                        QByteArray &out)
{
    beginJob(options, out);
    const int mode = int(options.startFromMode);
    Rect2 bounds;
    bool first = true;
    for (Shape *s : items) {
        if (!s)
            continue;
        if (first)
            bounds = s->bounds();
        else
            bounds.unite(s->bounds());
        first = false;
    }
    if (mode == 0) {
        bounds.x -= originShiftX;
        bounds.y -= originShiftY;
    }
    jobBounds = bounds;

    settings->configure(commentStart, commentEnd, suppressComments);
    const float lf = lengthFactor();
    const int decimals = appState().uiUnits.mode >= 2 ? 4 : 3;
    auto number = [&](float v) {
        QByteArray t;
        formatCustomNumber(v * lf, decimals, t);
        return QString::fromLatin1(t);
    };
    out += settings->lineText(programTitle());
    out += settings->lineText(name() + QStringLiteral(" device profile, ") + originText(mode));
    out += settings->lineText(QStringLiteral("Bounds: X") + number(bounds.x) + QStringLiteral(" Y") +
                              number(bounds.y) + QStringLiteral(" to X") +
                              number(bounds.x + bounds.width) + QStringLiteral(" Y") +
                              number(bounds.y + bounds.height));

    QByteArray script;
    if (emitInto("start_user", script, *jobVariables, false) && !script.isEmpty()) {
        out += '\n';
        out += settings->lineText(QStringLiteral("USER START SCRIPT"));
        out += script + '\n';
        out += settings->lineText(QStringLiteral("USER START SCRIPT"));
    }
    writePreamble(items, mode, out);
    writeJobBody(items, out);
    writeJobEnd(items, mode, out);
    script.clear();
    if (emitInto("end_user", script, *jobVariables, false) && !script.isEmpty()) {
        out += '\n';
        out += settings->lineText(QStringLiteral("USER END SCRIPT"));
        out += script + '\n';
        out += settings->lineText(QStringLiteral("USER END SCRIPT"));
    }
    emitInto("end_cmd", out, *jobVariables, false);
    return true;
}

void Protocol_GCode_Custom::writePreamble(const QList<Shape *> &, int, QByteArray &) {}
void Protocol_GCode_Custom::writeJobBody(const QList<Shape *> &, QByteArray &) {}

void Protocol_GCode_Custom::writeJobEnd(const QList<Shape *> &, int startFromMode, QByteArray &out)
{
    out += finishMoveCommand(startFromMode);
}

void Protocol_GCode_Custom::writeMove(int motion, float x, float y, QByteArray &out, float z,
                                      bool force)
{
    GCodeVariables &v = *jobVariables;
    const bool hasX = x != kGCodeAxisNotGiven;
    const bool hasY = y != kGCodeAxisNotGiven;
    const bool hasZ = z != kGCodeAxisNotGiven;
    const int yIndex = rotaryLetter == 'A' ? GCodeVariables::A : GCodeVariables::Y;
    const float yValue = rotaryLetter == 'A' ? y * rotaryScale : y;
    if (!force && (!hasX || v.isSame(GCodeVariables::X, x)) &&
        (!hasY || v.isSame(yIndex, yValue)) && (!hasZ || v.isSame(GCodeVariables::Z, z)) &&
        motionState == 0 && motion == 0)
        return;
    if (motion != 0) {
        const float s = power / 100.0f * sMax;
        if (force || forceSValue || !v.isSame(GCodeVariables::Power, power))
            v.setPower(s);
        if (force || std::fabs(v.feedValue() - speed) > 0.01f)
            v.setSpeed(speed);
    }
    auto axis = [&](int index, bool given, float value) {
        if (!given) {
            v.clearOutputMark(index);
            return;
        }
        if (force || !v.isSame(index, value))
            v.setValue(index, settings->roundValue(value, 0), false);
    };
    axis(GCodeVariables::X, hasX, x);
    axis(yIndex, hasY, yValue);
    axis(GCodeVariables::Z, hasZ, z);
    if (motion == 0) {
        if (!toolStateIsAutomatic && (motionState != 0 || force))
            emitInto("tool_off", out, v, force);
        emitInto("move_rapid", out, v, force);
        motionState = 0;
    } else {
        if (!toolStateIsAutomatic && (motionState != 1 || force))
            emitInto(useAltToolOn ? "alt_tool_on" : "tool_on", out, v, force);
        emitInto("move_cut", out, v, force);
        motionState = 1;
    }
}

void Protocol_GCode_Custom::moveZ(float z, QByteArray &out)
{
    if (rotaryLetter == 'Z')
        return;
    GCodeVariables &v = *jobVariables;
    if (relativeZ) {
        const float dz = std::round(float(z - lastZ) * 100.0f) / 100.0f;
        if (dz == 0.0f)
            return;
        v.setValue(GCodeVariables::Z, dz, false);
        lastZ += dz;
    } else {
        if (v.isSame(GCodeVariables::Z, z))
            return;
        v.setValue(GCodeVariables::Z, z, false);
        lastZ = z;
    }
    const bool wrap = relativeZ && !relativeMode;
    if (wrap)
        settings->emitModeLine(2, out, v);
    if (variablePowerMode == 0 && motionState != 0)
        out += toolCommand(false, true);
    emitInto("move_rapid", out, v, false);
    motionState = 0;
    if (wrap)
        settings->emitModeLine(1, out, v);
}

void Protocol_GCode_Custom::writeRasterSegment(int on, const Point2 &target, QByteArray &out,
                                               bool rapidForBlank, bool raster)
{
    GCodeVariables &v = *jobVariables;
    const float dx = target.x - outputOffsetX;
    const float dy = target.y - outputOffsetY;
    const int yIndex = rotaryLetter == 'A' ? GCodeVariables::A : GCodeVariables::Y;
    if (std::fabs(dx) >= kTol)
        v.setValue(GCodeVariables::X, dx, true);
    else
        v.clearOutputMark(GCodeVariables::X);
    if (std::fabs(dy) >= kTol)
        v.setValue(yIndex, rotaryLetter == 'A' ? dy * rotaryScale : dy, true);
    else
        v.clearOutputMark(yIndex);
    const bool cut = on == 1 || !rapidForBlank;
    if (cut) {
        const bool fastSkip = on == 0 && skipWhite && v.feedValue() < skipWhiteSpeed &&
                              (std::fabs(dx) > 1.0f || std::fabs(dy) > 1.0f);
        const float feed = fastSkip ? skipWhiteSpeed : speed;
        if (std::fabs(v.feedValue() - feed) > 0.01f)
            v.setSpeed(feed);
        if (on == 1) {
            if (!v.isSame(GCodeVariables::Power, power))
                v.setPower(power / 100.0f * sMax);
        } else {
            v.setPower(0.0f);
        }
    }
    const int newState = cut ? 1 : 0;
    if (variablePowerMode == 0 && motionState != newState)
        out += toolCommand(cut, true);
    motionState = newState;
    if (!cut)
        emitInto("move_rapid", out, v, false);
    else
        emitInto(raster ? "raster" : "move_cut", out, v, false);
}

void Protocol_GCode_Custom::firePulse(float powerPercent, float milliseconds, QByteArray &out)
{
    GCodeVariables &v = *actionVariables;
    v.clear();
    v.setPower(powerPercent / 100.0f * sMax);
    v.setDwell(dwellIsMilliseconds ? milliseconds : milliseconds / 1000.0f);
    emitInto("fire_on", out, v, false);
}
