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
#include "model/shapes/selection.h"
#include "model/shapes/shape.h"

#include <QDebug>
#include <QJsonObject>

#include <cmath>

// Builds G-code from named, editable command blocks, with the flavour number and the device's
// options deciding which blocks and rules apply. A profile is selected first, then the custom
// options are read, then the user's block texts are compiled over the flavour's defaults; later
// commands and jobs look their blocks up in the one settings object. Single commands render with
// commandVariables and a job with jobVariables, so neither disturbs the other's tracked values.
// generateJob reloads the options and then writes header, user start script, preamble, body, job
// end, user end script and closing block, in that order.
Protocol_GCode_Custom::Protocol_GCode_Custom()
    : settings(std::make_unique<GCodeSettings>()),
      jobVariables(std::make_unique<GCodeVariables>()),
      commandVariables(std::make_unique<GCodeVariables>()),
      actionVariables(std::make_unique<GCodeVariables>()),
      profiles(std::make_unique<GCodeProfileSet>(settings.get()))
{
    // Starting values for use without a device. selectFlavour can replace sMax, setConnection
    // reads over the baud rate and buffer size, and a device without "VariableLaserPower" turns
    // variablePowerMode to 0 in loadCustomSettings.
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

// The stream thread was created with a pointer to this object, so it has to stop while the members
// still exist. They are then destroyed in reverse order of declaration, which takes profiles
// before settings, whose raw pointer it was given.
Protocol_GCode_Custom::~Protocol_GCode_Custom() { stopStreamThread(); }

float Protocol_GCode_Custom::lengthFactor() const { return appState().uiUnits.lengthFactor; }

void Protocol_GCode_Custom::selectFlavour(const LaserDevice *d)
{
    QString key = QStringLiteral("grbl");
    if (d)
        d->getSettingString("GCodeFlavor", key);
    // A negative id from the lookup becomes flavour 0, which is outside the GRBL ranges and gets
    // no stream thread.
    const int id = std::max(gcodeFlavorIdForKey(key), 0);
    profiles->select(id);
    flavourConfig = profiles->config(id);
    // The profile's power scale until the device gives its own "S_Scale".
    if (flavourConfig.sScale > 0.0f)
        sMax = flavourConfig.sScale;
}

// The flavour comes from the argument, before the base class runs, so that values read from the
// device afterwards can replace the profile's. loadCustomSettings goes last because it reads the
// device member and starts from the selected profile.
void Protocol_GCode_Custom::setDevice(LaserDevice *d)
{
    selectFlavour(d);
    Protocol_GCode_Base::setDevice(d);
    loadCustomSettings();
}

// Runs on a device change, on a settings reload and at the start of each job, so it has to give
// the same result when repeated. Option values that live only in these members and not in the
// device are lost here.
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
    // One default for all three axes: on for flavours 1 and 3, off for the rest. On flavour 2, for
    // example, continuous jogging needs the device to ask for it.
    supportsContinuousJogXY = supportsContinuousJogZ = supportsContinuousJogA = f == 1 || f == 3;
    // Options with a value when absent are reset before they are read.
    // G4 P counts milliseconds on some firmwares and seconds on others: a
    // device without the key gets its profile's unit.
    dwellIsMilliseconds = flavourConfig.dwellIsMilliseconds;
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
    // An empty text falls back to a semicolon, since at(0) below needs at least one character. The
    // first character opens a comment and the second, if there is one, closes it: "()" gives "("
    // and ")", while ";" leaves commentEnd null.
    commentChars = chars.isEmpty() ? QStringLiteral(";") : chars;
    commentStart = commentChars.at(0);
    commentEnd = commentChars.size() > 1 ? commentChars.at(1) : QChar();
    settings->configure(commentStart, commentEnd, suppressComments);

    // The device stores a yes or no but the member is an integer mode, so the value passes through
    // a local; an absent key means mode 0.
    bool variablePower = false;
    readBool("VariableLaserPower", variablePower);
    variablePowerMode = variablePower ? 1 : 0;

    // Cleared first so that overrides of an earlier device cannot leak into this one. A value that
    // is not a JSON object counts as no overrides.
    profiles->userBlocks.clear();
    if (device) {
        const QJsonValue blocks = device->settings.value(QStringLiteral("GCodeBlocks"));
        if (blocks.isObject())
            profiles->userBlocks = blocks.toObject().toVariantMap();
    }

    // Accessories are taken as absent until the device names them, while tool changes and the
    // vacuum and coolant shutdown on abort are on unless switched off.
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

    // Once written, these keys are present on the next load, so the defaults above matter mainly
    // for a device loaded the first time. The three continuous jog flags are not written, so an
    // unset one keeps following the flavour.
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
        // Unlike its neighbours this echoes no member: it is set to true on every load, whatever
        // the device held.
        device->setSettingBool("Laser2_OnlyOneAtOnce", true);
    }

    // userBlocks has to be filled by now, because applyBlocks compiles the user's texts together
    // with the defaults read here.
    profiles->readBlockDefaults();
    profiles->applyBlocks(false);
    applyFlavourDecimals();
}

// With S running from 0 to 1, a power of 37.5 % is 0.375, which one decimal would turn into 0.4.
// The coordinate decimals are passed back unchanged.
void Protocol_GCode_Custom::applyFlavourDecimals()
{
    // Smoothie takes S as a fraction of 1: it needs three decimals.
    settings->setDecimals(settings->coordDecimals, profiles->selected() == 5 ? 3 : 1);
}

void Protocol_GCode_Custom::loadDeviceSettings()
{
    selectFlavour(device);
    loadBaseSettings();
    loadCustomSettings();
}

// Both sides must agree. A device without the key counts as willing, but it cannot override a
// profile that rules communication out.
bool Protocol_GCode_Custom::allowsCommunication() const
{
    bool allow = true;
    if (device)
        device->getSettingBool("AllowComms", allow);
    return flavourConfig.allowComms && allow;
}

void Protocol_GCode_Custom::setConnection(Connection *c)
{
    // Kept even when communication is not allowed; in that case only the start of the connection
    // is skipped.
    connection = c;
    if (!c || !allowsCommunication())
        return;
    // The flavour's profile gives the values the device does not set.
    GCodeSerialSetup serial;
    serial.enableDtr = flavourConfig.enableDTR;
    serial.textBased = flavourConfig.isTextBased;
    serial.hardwareFlow = flavourConfig.useHardwareFlow;
    // Without a "BaudRate" key the member keeps its present value, at first the constructor's
    // 115200. "TargetBufferSize" works the same way, starting from 128.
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

// Narrower than isGrblFlavour: flavour 4 gets the GRBL stream thread, status requests and G53, but
// is not a controller here and so is not offered the jog command option.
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

// GRBL picks "?" out of the incoming bytes as a realtime character, so it goes without a newline.
// False means nothing was sent: another flavour, no stream thread, or a busy one.
bool Protocol_GCode_Custom::requestStatusReport()
{
    if (!isGrblFlavour() || !streamThread || streamThread->busy)
        return false;
    handOverCommand(QByteArrayLiteral("?"), false);
    return true;
}

QByteArray Protocol_GCode_Custom::connectCommandText()
{
    commandVariables->clear();
    QByteArray text;
    if (!emitInto("on_connect", text, *commandVariables, false))
        return {};
    return text;
}

// The text is stored before the thread is told to send its buffer. A flavour without a connect
// block, or one without a thread, sends nothing.
void Protocol_GCode_Custom::sendConnectCommands()
{
    const QByteArray text = connectCommandText();
    if (text.isEmpty() || !streamThread)
        return;
    setPendingCommand(text);
    streamThread->sendCommandBuffer();
}

void Protocol_GCode_Custom::applyEditedBlocks(const QMap<QString, QString> &fields)
{
    // The profile's own texts, resolved for the selected flavour.
    profiles->readBlockDefaults();
    profiles->applyBlocks(false);
    const QMap<QString, QString> defaults = profiles->selectedDefaults();
    // Block keys that are accepted even when neither the block order nor the profile's defaults
    // contain them.
    static const QStringList unlisted = {
        QStringLiteral("tool_change"), QStringLiteral("on_connect"), QStringLiteral("op_end"),
        QStringLiteral("zero_all"),    QStringLiteral("zero_x"),     QStringLiteral("zero_y"),
        QStringLiteral("zero_z")};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const QString &key = it.key();
        // The form's fields can also hold options that are not blocks; those keys are skipped so
        // they never become overrides.
        if (!settings->blockOrder.contains(key) && !unlisted.contains(key) &&
            !defaults.contains(key))
            continue;
        // If the default for "pause" is "M0", an edited "M0" drops the override and "M1" is stored
        // as one. Clearing a text that has a default stores an empty override, while an empty text
        // for a key without a default removes the entry.
        if (it.value() == defaults.value(key))
            profiles->userBlocks.remove(key);
        else
            profiles->userBlocks.insert(key, it.value());
    }
    // loadCustomSettings refills userBlocks from this key before each job, so edits not stored
    // here would vanish at the next load.
    if (device)
        device->settings.insert(QStringLiteral("GCodeBlocks"),
                                QJsonObject::fromVariantMap(profiles->userBlocks));
    // The compile at the top still used the old overrides, so the blocks are compiled again with
    // the new ones.
    profiles->applyBlocks(false);
}

// Takes each text as an override without the key filter or the comparison with defaults that
// applyEditedBlocks makes, so a text equal to the default is kept too.
void Protocol_GCode_Custom::setCustomBlocks(const QMap<QString, QString> &blocks)
{
    profiles->userBlocks.clear();
    for (auto it = blocks.cbegin(); it != blocks.cend(); ++it)
        profiles->userBlocks.insert(it.key(), it.value());
    if (device)
        device->settings.insert(QStringLiteral("GCodeBlocks"),
                                QJsonObject::fromVariantMap(profiles->userBlocks));
    profiles->readBlockDefaults();
    profiles->applyBlocks(false);
}

// Returns a new object bound to this protocol, or null for flavours outside 1 to 6; code using
// streamThread therefore has to test it.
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
    // The job writer asks for a handful of keys thousands of times.
    if (m_blockCacheGeneration != settings->blocksGeneration) {
        // The cache holds plain pointers to compiled blocks, which a recompile can replace, so a
        // changed generation number empties it. The member starts at -1.
        m_blockCache.clear();
        m_blockCacheGeneration = settings->blocksGeneration;
    }
    // The hash compares addresses, not characters. A key built in a reused buffer could therefore
    // find another key's block.
    auto it = m_blockCache.find(key);
    // A missing block is cached as null, so its lookup also happens once per generation; the null
    // test below then makes the result false.
    if (it == m_blockCache.end())
        it = m_blockCache.insert(key, settings->resolveBlock(QString::fromLatin1(key)));
    return *it && settings->render(**it, out, vars, force);
}

// Although const, this clears the shared commandVariables, so values placed there earlier do not
// survive the call. It looks the key up by text instead of through emitInto, whose cache needs
// string literals.
QByteArray Protocol_GCode_Custom::blockCommand(const QString &key) const
{
    commandVariables->clear();
    QByteArray out;
    if (!settings->emitBlock(key, out, *commandVariables, false))
        return {};
    return out;
}

// The second argument has no effect, because the block texts alone decide the command. Both lasers
// share "tool_off"; only switching on depends on useAltToolOn.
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

// Writes the bare word with no space or newline, so the caller must continue the same line with
// the move. Flavours 0, 5 and 10 get nothing, and neither does a device with "SupportsG53" off;
// the result tells which case applied.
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
    loadCustomSettings();
    // One of the two move blocks is enough to go on, and an empty shape list passes without
    // either.
    if (!items.isEmpty() && !settings->hasBlock(QStringLiteral("move_cut")) &&
        !settings->hasBlock(QStringLiteral("move_rapid"))) {
        // A flavour without move blocks would give a job that never moves.
        const QString text = tr("The selected G-code flavour has no move commands; "
                                "the job was not written.");
        qWarning() << text;
        if (msgCallback)
            msgCallback->postMessage(text, -3);
        // Nothing has been appended to out at this point, so a refused job leaves the caller's
        // buffer as it was.
        return false;
    }
    // The same variables serve every job, so values tracked by the last one are dropped first.
    // Each job also starts on the first laser.
    jobVariables->clear();
    jobVariables->verbose = verboseOutput;
    useAltToolOn = false;
    beginJob(options, out);
    const int mode = int(options.startFromMode);
    Rect2 bounds = boundsOfShapes(items);
    // In mode 0 the bounds are moved by the origin shift, keeping their size: a left edge at 50
    // with a shift of 20 is reported as 30. Other modes use the shapes' bounds unchanged, and
    // jobBounds keeps whichever was chosen.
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
    out += settings->lineText(name() + QStringLiteral(" device profile, ") +
                              QLatin1String(gcodeOriginText(mode)));
    out += settings->lineText(QStringLiteral("Bounds: X") + number(bounds.x) + QStringLiteral(" Y") +
                              number(bounds.y) + QStringLiteral(" to X") +
                              number(bounds.x + bounds.width) + QStringLiteral(" Y") +
                              number(bounds.y + bounds.height));

    // Rendered into its own buffer so that the framing comments appear only when the script gives
    // some text.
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
    // Rendering appends to the buffer, so without this the start script would be repeated before
    // the end script.
    script.clear();
    if (emitInto("end_user", script, *jobVariables, false) && !script.isEmpty()) {
        out += '\n';
        out += settings->lineText(QStringLiteral("USER END SCRIPT"));
        out += script + '\n';
        out += settings->lineText(QStringLiteral("USER END SCRIPT"));
    }
    // The result is ignored because a flavour may have no closing block; the job still counts as
    // written.
    emitInto("end_cmd", out, *jobVariables, false);
    return true;
}

// The shapes play no part here; the closing text depends on the start mode alone.
void Protocol_GCode_Custom::writeJobEnd(const QList<Shape *> &, int startFromMode, QByteArray &out)
{
    out += finishMoveCommand(startFromMode);
}
