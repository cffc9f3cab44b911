#pragma once

// A protocol with no machine behind it that logs every command it is given,
// with its arguments, as one line ("JogXY(5, 0, 25, 0, 0)"), and answers
// what the test sets: readiness, busy, capabilities, jog kind, command
// texts, the answers of the moves, jogs, sends and overrides, and the head
// position (which may follow the XY jogs), which a position read also
// publishes to the tool state, as a controller's reply parser does.

#include "CoreGui/laser/controllerfile.h"
#include "CoreGui/laser/controllersetting.h"
#include "CoreGui/laser/machinesettingvalues.h"
#include "CoreGui/laser/placeholderprotocol.h"
#include "app/core/appstate.h"
#include "job/joboptions.h"
#include "job/sim/simsettings.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <QTimer>

#include <new>
#include <optional>
#include <utility>

class RecordingProtocol : public PlaceholderProtocol
{
public:
    explicit RecordingProtocol(const QString &name = QStringLiteral("Recording"))
        : PlaceholderProtocol(name)
    {
    }

    // State and capabilities.
    bool ready = true, busy = false;
    bool continuousXY = false, continuousZ = false, continuousA = false;
    bool canJogX = true, canJogZ = true, canJogA = false, invertZ = false;
    int jogKind = 0;
    bool canFire = false, canFocus = true, overrides = false;
    bool userOriginAllowed = false, userOriginKnown = false, finishAllowed = false;
    bool machineCoordinates = false;
    // The job road's kind and the features the window's controls follow.
    bool streamed = false, galvo = false, feeder = false, rotary = true, cylinderCorrection = false;
    QString fileType;
    // Command texts.
    QByteArray fireOn = "FIRE ON", fireOff = "FIRE OFF", toolOn = "TOOL ON", toolOff = "TOOL OFF";
    QByteArray coolantOn, coolantOff, vacuumOn, vacuumOff;
    // Answers.
    bool jogAnswer = true, jogXYAnswer = true, jogZAnswer = true, jogAAnswer = true;
    bool sendAnswer = true, overrideAnswer = true, setOriginAnswer = true;
    // The machine position a read reports (none: the read fails).
    std::optional<ToolPosition> head;
    Point2 storedUserOrigin;

    // The galvo head's switches, the rotary and cylinder switches and the
    // controller's report (none: the switches' reads fail).
    bool focusMode = false;
    bool rotaryAnswer = true, cylinderAnswer = true;
    std::optional<bool> rotaryOn;
    bool controllerInfoOffered = false, controllerInfoAnswer = true;
    QString controllerInfoText;

    QStringList calls;

    bool isReady() const override { return ready; }
    bool isBusy() const override { return busy; }
    bool supportsDiagonalJog() const override { return continuousXY; }
    bool supportsJogStepA() const override { return continuousZ; }
    bool supportsJogStepB() const override { return continuousA; }
    bool supportsJogX() const override { return canJogX; }
    bool supportsJogZ() const override { return canJogZ; }
    bool supportsJogA() const override { return canJogA; }
    bool zJogInverted() const override { return invertZ; }
    int jogMode() const override { return jogKind; }
    bool supportsFire() const override { return canFire; }
    bool supportsFocusZ() const override { return canFocus; }
    bool supportsOverrides() const override { return overrides; }
    bool supportsUserOrigin() const override { return userOriginAllowed; }
    bool supportsUserOriginQuery() const override { return userOriginKnown; }
    bool supportsUserFinish() const override { return finishAllowed; }
    bool usesMachineCoordinates() const override { return machineCoordinates; }
    bool isStreamed() const override { return streamed; }
    bool isGalvo() const override { return galvo; }
    bool supportsFeeder() const override { return feeder; }
    bool supportsRotary() const override { return rotary; }
    bool supportsCylinderCorrection() const override { return cylinderCorrection; }
    QString machineFileType() const override { return fileType; }
    QByteArray fireOnCommand(float power) const override { return withPower(fireOn, power); }
    QByteArray fireOffCommand() const override { return fireOff; }
    QByteArray toolOnCommand(float power) const override { return withPower(toolOn, power); }
    QByteArray toolOffCommand() const override { return toolOff; }
    QByteArray coolantOnCommand() const override { return coolantOn; }
    QByteArray coolantOffCommand() const override { return coolantOff; }
    QByteArray vacuumOnCommand() const override { return vacuumOn; }
    QByteArray vacuumOffCommand() const override { return vacuumOff; }

    bool hasFocusMode() const override { return focusMode; }
    void setFocusMode(bool on) override { record("setFocusMode", {onOff(on)}); }
    void setRedLight(bool on) override { record("setRedLight", {onOff(on)}); }
    bool setRotaryEnabled(bool on) override
    {
        record("setRotaryEnabled", {onOff(on)});
        return rotaryAnswer;
    }
    bool rotaryEnabled(bool &on) override
    {
        record("rotaryEnabled", {});
        if (!rotaryOn)
            return false;
        on = *rotaryOn;
        return true;
    }
    bool setCylinderCorrectionEnabled(bool on) override
    {
        record("setCylinderCorrectionEnabled", {onOff(on)});
        return cylinderAnswer;
    }
    bool supportsControllerInfo() const override { return controllerInfoOffered; }
    bool controllerInfo(QString &text) override
    {
        record("controllerInfo", {});
        text = controllerInfoText;
        return controllerInfoAnswer;
    }

    bool position(float &x, float &y, std::optional<float> &z, std::optional<float> &u) override
    {
        record("position", {});
        if (!head)
            return false;
        ToolState &state = appState().toolModel.state();
        state.setPosition(*head, 1, this);
        state.setPosition(*head - state.workOffset(), 2, this);
        x = head->x();
        y = head->y();
        z = head->isValid(2) ? std::optional<float>(head->z()) : std::nullopt;
        u = head->isValid(3) ? std::optional<float>(head->u()) : std::nullopt;
        return true;
    }
    bool JogXY(float x, float y, float speed, float power, int kind) override
    {
        record("JogXY", {num(x), num(y), num(speed), num(power), num(kind)});
        if (followJogs && jogXYAnswer)
            travelTo(x, y);
        return jogXYAnswer;
    }
    // A head that follows the XY jogs it takes: there at once, or after
    // travelMs of the event loop (a later jog overtakes one still on its way).
    bool followJogs = false;
    int travelMs = 0;
    bool JogZ(float z, float speed, float power, int kind) override
    {
        record("JogZ", {num(z), num(speed), num(power), num(kind)});
        return jogZAnswer;
    }
    bool JogA(float a, float speed, float power, int kind) override
    {
        record("JogA", {num(a), num(speed), num(power), num(kind)});
        return jogAAnswer;
    }
    bool jog(char axis, float direction, float speed) override
    {
        record("jog", {QString(QLatin1Char(axis)), num(direction), num(speed)});
        return jogAnswer;
    }
    bool jogCancel() override
    {
        record("jogCancel", {});
        return true;
    }
    bool homeAxis(int axis, float speed) override
    {
        record("homeAxis", {num(axis), num(speed)});
        return true;
    }
    bool home(float speed) override
    {
        record("home", {num(speed)});
        return true;
    }
    bool zeroAxis(int axis) override
    {
        record("zeroAxis", {num(axis)});
        return true;
    }
    bool zeroAll() override
    {
        record("zeroAll", {});
        return true;
    }
    bool setUserOriginHere(int kind) override
    {
        record("setUserOriginHere", {num(kind)});
        return setOriginAnswer;
    }
    bool clearUserOrigin() override
    {
        record("clearUserOrigin", {});
        return true;
    }
    bool userOrigin(Point2 &p) override
    {
        record("userOrigin", {});
        if (!userOriginKnown)
            return false;
        p = storedUserOrigin;
        return true;
    }
    bool setUserFinishHere() override
    {
        record("setUserFinishHere", {});
        return true;
    }
    bool sendCommand(const char *text, bool wait) override
    {
        record("sendCommand", {QString::fromLatin1(text), wait ? "wait" : "no wait"});
        return sendAnswer;
    }
    bool focusZ(float speed) override
    {
        record("focusZ", {num(speed)});
        return true;
    }
    bool setSpeedOverride(int step) override
    {
        record("setSpeedOverride", {num(step)});
        return overrideAnswer;
    }
    bool setPowerOverride(int step) override
    {
        record("setPowerOverride", {num(step)});
        return overrideAnswer;
    }

    // Capabilities the window's device activation and Start-from combo read.
    bool startFromModes = true, controllerOrigin = false, autoPort = true;
    QList<quint32> usbIdList;
    bool machineSettingsPage = false, minPower = false, zAxis = false, materialHeight = false;
    bool focusHeight = false, qPulse = false, finePulse = false, powerField = true;
    bool pulseWidthSource = false; // the UV question
    bool console = false, jCommand = false, controllerFiles = false, machineFiles = true;
    bool rubberBand = false, hideRubberBand = false, communicates = true, initAnswer = false;
    int initCalls = 0, connectionsHanded = 0;
    int consoleKind = 0, lasers = 1, laserMask = 1;
    bool supportsStartFromModes() const override { return startFromModes; }
    bool supportsStartFromControllerSetting() const override { return controllerOrigin; }
    bool supportsAutoPort() const override { return autoPort; }
    bool usbIds(QList<quint32> &ids) const override
    {
        ids = usbIdList;
        return !ids.isEmpty();
    }
    bool supportsMachineSettings() const override { return machineSettingsPage; }
    // The controller-settings table, the values a read delivers (none: the
    // read fails; a good write stores what it wrote), the controller-settings
    // writes, each with its map, and the calibration kind of the controller
    // (true: it stores a distance per step) with the axes it calibrates.
    QList<ControllerSetting> settingsLayout;
    std::optional<MachineSettingValues> settingsRead;
    QList<MachineSettingValues> settingsWritten;
    bool writeSettingsAnswer = true, distancePerStep = false, axisCalibration = false;
    QMap<char, int> calibratedAxes;
    void machineSettingsLayout(QList<ControllerSetting> &defs) const override { defs += settingsLayout; }
    bool readMachineSettings(MachineSettingValues &values) override
    {
        record("readMachineSettings", {});
        if (!settingsRead)
            return false;
        values = *settingsRead;
        return true;
    }
    bool supportsAxisCalibration() const override { return axisCalibration; }
    QMap<char, int> axisSettingNumbers(const QMap<int, double> &settings) const override
    {
        QMap<char, int> present;
        for (auto it = calibratedAxes.cbegin(); it != calibratedAxes.cend(); ++it)
            if (settings.contains(it.value()))
                present.insert(it.key(), it.value());
        return present;
    }
    bool writeMachineSettings(MachineSettingValues &values) override
    {
        QStringList args;
        for (auto it = values.values.cbegin(); it != values.values.cend(); ++it)
            args << QStringLiteral("%1=%2").arg(it.key()).arg(it.value().toString());
        record("writeMachineSettings", args);
        settingsWritten << values;
        if (writeSettingsAnswer && settingsRead)
            for (auto it = values.values.cbegin(); it != values.values.cend(); ++it)
                settingsRead->values.insert(it.key(), it.value());
        return writeSettingsAnswer;
    }
    bool axisCalibrationDivides() const override { return distancePerStep; }
    bool supportsMinPower() const override { return minPower; }
    bool hasZAxis() const override { return zAxis; }
    bool supportsMaterialHeight() const override { return materialHeight; }
    bool supportsFocusHeight() const override { return focusHeight; }
    bool supportsQPulseWidth() const override { return qPulse; }
    bool usesPulseWidthSource() const override { return pulseWidthSource; }
    bool hasFinePulseWidth() const override { return finePulse; }
    bool supportsPowerField() const override { return powerField; }
    bool supportsConsole() const override { return console; }
    int consoleMode() const override { return consoleKind; }
    bool setConsoleEcho(bool on) override
    {
        record("setConsoleEcho", {onOff(on)});
        return console;
    }
    bool jogsByJCommand() const override { return jCommand; }
    bool supportsControllerFiles() const override { return controllerFiles; }
    bool supportsMachineFiles() const override { return machineFiles; }
    // The files kept in the controller's memory: the list a refresh gets
    // (listed false: the read fails), the addressing, and the deletion,
    // counted from 0, that the controller refuses (-1 none).
    QList<ControllerFile> files;
    bool listed = true, byIndex = true, timeEstimate = false, fileDownload = false;
    int refusedDeletion = -1, deletions = 0;
    bool runAnswer = true; // false: the controller refuses to start a file
    bool supportsFileTimeEstimate() const override { return timeEstimate; }
    bool supportsFileDownload() const override { return fileDownload; }
    bool filesAddressedByIndex() const override { return byIndex; }
    bool listControllerFiles(QList<ControllerFile> &list, bool withInfo) override
    {
        record("listControllerFiles", {onOff(withInfo)});
        if (listed)
            list = files;
        return listed;
    }
    bool runControllerFileByIndex(int index) override
    {
        record("runControllerFileByIndex", {num(index)});
        return runAnswer;
    }
    bool runControllerFileByName(const QByteArray &name) override
    {
        record("runControllerFileByName", {QString::fromLatin1(name.toHex())});
        return runAnswer;
    }
    bool estimateFileTimeByIndex(int index) override
    {
        record("estimateFileTimeByIndex", {num(index)});
        return true;
    }
    bool estimateFileTimeByName(const QByteArray &name) override
    {
        record("estimateFileTimeByName", {QString::fromLatin1(name.toHex())});
        return true;
    }
    bool deleteControllerFileByIndex(int index) override
    {
        record("deleteControllerFileByIndex", {num(index)});
        return deletions++ != refusedDeletion;
    }
    bool deleteControllerFileByName(const QByteArray &name) override
    {
        record("deleteControllerFileByName", {QString::fromLatin1(name.toHex())});
        return deletions++ != refusedDeletion;
    }
    bool deleteAllControllerFiles() override
    {
        record("deleteAllControllerFiles", {});
        return true;
    }
    bool supportsRubberBandFrame() const override { return rubberBand; }
    bool hidesRubberBandFrame() const override { return hideRubberBand; }
    bool allowsCommunication() const override { return communicates; }
    int laserCount() const override { return lasers; }
    int laserOutputMode() const override { return laserMask; }
    void setConnection(Connection *c) override
    {
        ++connectionsHanded;
        PlaceholderProtocol::setConnection(c);
    }
    bool init() override
    {
        ++initCalls;
        return initAnswer;
    }

    // The calls logged since the last take, and the log cleared.
    QStringList take()
    {
        QStringList out;
        out.swap(calls);
        return out;
    }

private:
    int m_journey = 0;
    void travelTo(float x, float y)
    {
        const int journey = ++m_journey;
        if (travelMs <= 0) {
            head = ToolPosition(x, y);
            return;
        }
        QTimer::singleShot(travelMs, this, [this, journey, x, y] {
            if (journey == m_journey)
                head = ToolPosition(x, y);
        });
    }
    static QString num(double v) { return QString::number(v); }
    static QString onOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }
    // "TEXT power", or nothing for an empty text.
    static QByteArray withPower(const QByteArray &text, float power)
    {
        return text.isEmpty() ? QByteArray() : text + ' ' + QByteArray::number(power);
    }
    void record(const char *name, const QStringList &args)
    {
        calls << QString::fromLatin1(name) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    // The job road: what the encoder and the hand-overs got, and their answers.
public:
    struct JobHandover
    {
        QByteArray data;
        bool flag = false; // from-file, or the family's own second flag
        bool last = false; // run afterwards (uploads), the last flag (runs)
    };
    bool controllerChecksBounds = false, relativeZ = false, pausesAtOnce = true;
    int modelNumber = 0;
    QStringList fileExtensions;
    QByteArray encoded = "G0 X0 Y0\n";
    bool encodeAnswer = true;
    int sendResult = 2, uploadResult = 2; // the placeholder's refusal until a test accepts
    QList<JobOptions> encodedOptions;
    QList<bool> encodedToFile;
    QList<JobHandover> sent, uploaded;
    QList<float> timeEstimates;

    bool supportsBoundsCheck() const override { return controllerChecksBounds; }
    bool supportsRelativeZ() const override { return relativeZ; }
    bool supportsFastPausing() const override { return pausesAtOnce; }
    int controllerModelNumber() const override { return modelNumber; }
    QStringList machineFileFilter() const override { return fileExtensions; }
    // The writer runs out of memory halfway, with part of the job written.
    bool encodeRunsOutOfMemory = false;
    bool GenerateCuts(CutPlan &, JobOptions &options, QByteArray &out, bool toFile) override
    {
        if (encodeRunsOutOfMemory) {
            out = encoded;
            throw std::bad_alloc();
        }
        encodedOptions.append(options);
        encodedToFile.append(toFile);
        out = encoded;
        return encodeAnswer;
    }
    int sendJobData(const QByteArray &data, bool flag, bool last) override
    {
        sent.append({data, flag, last});
        return sendResult;
    }
    int uploadFile(const QByteArray &data, bool flag, bool runAfter) override
    {
        uploaded.append({data, flag, runAfter});
        return uploadResult;
    }
    void setJobTimeEstimate(float seconds) override { timeEstimates.append(seconds); }

    // Framing: every frame asked for with what it got, the continuous-frame
    // offer, the GRBL family and the galvo rotary record (none: the read fails).
public:
    struct FrameCall
    {
        QList<Point2> points;
        FrameOptions options;
        float speed = 0.0f, power = 0.0f;
        bool laserOn = false, wait = false;
    };
    QList<FrameCall> frames;
    bool continuousFrame = false, grbl = false;
    bool frameAnswer = true; // false: every frame refused
    std::optional<GalvoRotaryConfig> galvoRotary;

    bool supportsContinuousFrame() const override { return continuousFrame; }
    bool isGrblController() const override { return grbl; }
    bool frame(const QList<Point2> &points, const FrameOptions &options, float speed, float power, bool laserOn,
               bool wait) override
    {
        frames.append({points, options, speed, power, laserOn, wait});
        return frameAnswer;
    }
    bool galvoRotarySettings(GalvoRotaryConfig &config) override
    {
        if (!galvoRotary)
            return false;
        config = *galvoRotary;
        return true;
    }
public:
    // Dialog launchers: the Z-offset question of the device settings (the Z
    // axis and material height are the capabilities' above) and the reload.
    // Unset: as the base, the Z axis's answer.
    std::optional<bool> zOffsets;
    bool supportsZOffsets() const override { return zOffsets.value_or(hasZAxis()); }
    void loadDeviceSettings() override { record("loadDeviceSettings", {}); }
    // Job control and output modes: the pause state and what the requests do
    // to it, the door, the controller's connection, the G-code dialect and
    // the cylinder-correction switch as the controller reports it.
public:
    bool paused = false;
    bool pauseTakes = true, resumeTakes = true; // false: the request is ignored
    bool stopTakes = true; // false: the controller does not confirm the stop
    bool alarm = false; // the controller reports itself locked in an alarm
    bool doorOpen = false;
    bool connected = true;
    bool gcodeDialect = false;
    bool cylinderOn = false;

    bool isPaused() const override { return paused; }
    bool isInAlarm() const override { return alarm; }
    bool pause() override
    {
        record("pause", {});
        paused = paused || pauseTakes;
        return true;
    }
    bool resume() override
    {
        record("resume", {});
        paused = paused && !resumeTakes;
        return true;
    }
    bool stop() override
    {
        record("stop", {});
        return stopTakes;
    }
    bool isDoorOpen() override { return doorOpen; }
    bool isConnected() const override { return connected; }
    bool isGCodeDialect() const override { return gcodeDialect; }
    bool cylinderCorrectionEnabled(bool &on) override
    {
        record("cylinderCorrectionEnabled", {});
        on = cylinderOn;
        return true;
    }

    // Help prompts: the bed size the controller reported (none: it matched).
    std::optional<std::pair<float, float>> reportedSize;
    bool reportedMachineSize(float &width, float &height) const override
    {
        if (!reportedSize)
            return false;
        width = reportedSize->first;
        height = reportedSize->second;
        return true;
    }

    // Status poll: the job's progress and times, the soft-limit replies
    // (those starting with the prefix; empty: none), a rotary kept on the
    // controller, and the external start and frame inputs, held (answered
    // on every read) or latched (answered once per press).
public:
    float progress = -1.0f, elapsed = -1.0f, remaining = -1.0f;
    QString softLimitPrefix;
    bool rotaryReadBack = false;
    bool startInput = false, frameInput = false, inputsLatch = false;
    int inputReads = 0;

    float jobProgress() const override { return progress; }
    float elapsedJobTime() const override { return elapsed; }
    float remainingJobTime() const override { return remaining; }
    bool isSoftLimitError(const QString &reply) const override
    {
        return !softLimitPrefix.isEmpty() && reply.startsWith(softLimitPrefix);
    }
    bool supportsRotaryReadBack() const override { return rotaryReadBack; }
    bool externalStartTriggered() override { return readInput(startInput); }
    bool externalFrameTriggered() override { return readInput(frameInput); }

private:
    bool readInput(bool &input)
    {
        ++inputReads;
        const bool active = input;
        if (inputsLatch)
            input = false;
        return active;
    }

    // Rotary set-up: the four rotary values the profile or controller holds
    // (none: the read fails), every write with the write's answer, the
    // axes offered, their step units (unset: the base's) and custom G-code.
public:
    struct RotaryValues
    {
        bool enabled = false;
        int32_t axis = 1;
        float steps = 360.0f, diameter = 50.0f;
        bool operator==(const RotaryValues &) const = default;
    };
    std::optional<RotaryValues> rotaryValues;
    QList<RotaryValues> rotaryWrites;
    bool rotaryWriteAnswer = true;
    QList<int> rotaryAxes{1, 2, 3};
    QHash<int, int> rotaryStepUnits;
    bool customGCode = false;

    bool rotarySettings(bool &enabled, int32_t &axis, float &steps, float &diameter) override
    {
        if (!rotaryValues)
            return false;
        enabled = rotaryValues->enabled;
        axis = rotaryValues->axis;
        steps = rotaryValues->steps;
        diameter = rotaryValues->diameter;
        return true;
    }
    bool setRotarySettings(bool enabled, int32_t axis, float steps, float diameter) override
    {
        rotaryWrites.append({enabled, axis, steps, diameter});
        if (rotaryWriteAnswer)
            rotaryValues = rotaryWrites.last();
        return rotaryWriteAnswer;
    }
    bool supportsRotaryAxis(int axis) const override { return rotaryAxes.contains(axis); }
    int rotaryAxisUnits(int axis) const override
    {
        return rotaryStepUnits.value(axis, PlaceholderProtocol::rotaryAxisUnits(axis));
    }
    bool isCustomGCode() const override { return customGCode; }

    // Device settings: the remaining answers the settings dialog asks, the
    // S-value maximum it writes and the simulation values a read delivers
    // (none: the read fails).
public:
    bool dtr = false, baud = false, clustering = false, whiteSkip = false, rapidOverscan = false;
    bool startDelay = false, endDelay = false, networkTimeout = false, sValue = false;
    bool toolIndex = false, m3Option = false, inlinePower = false, airAssistChoice = false;
    bool frameBoundsCheck = false, uAxis = false, negativeZ = true, zFocus = false, grblJog = false;
    bool defaultRelZ = false;
    int baudAnswer = 115200;
    float sValueMax = 1000.0f, zFocusDefault = 0.0f;
    QList<float> sValueWrites;
    std::optional<SimSettings> simValues;

    bool supportsDTR() const override { return dtr; }
    bool supportsBaudRate() const override { return baud; }
    int baudRate() const override { return baudAnswer; }
    bool supportsGCodeClustering() const override { return clustering; }
    bool supportsFastWhitespaceScan() const override { return whiteSkip; }
    bool supportsRapidOverscan() const override { return rapidOverscan; }
    bool supportsJobStartDelay() const override { return startDelay; }
    bool supportsJobEndDelay() const override { return endDelay; }
    bool supportsNetworkTimeout() const override { return networkTimeout; }
    bool supportsSValueScale() const override { return sValue; }
    float sValueScale() const override { return sValueMax; }
    void setSValueScale(float scale) override
    {
        sValueWrites.append(scale);
        sValueMax = scale;
    }
    bool supportsToolIndex() const override { return toolIndex; }
    bool supportsM3Option() const override { return m3Option; }
    bool supportsInlinePower() const override { return inlinePower; }
    bool supportsAirAssistChoice() const override { return airAssistChoice; }
    bool supportsFrameBoundsCheck() const override { return frameBoundsCheck; }
    bool supportsUAxis() const override { return uAxis; }
    bool supportsNegativeZ() const override { return negativeZ; }
    bool supportsZFocusOffset() const override { return zFocus; }
    float zFocusOffsetDefault() const override { return zFocusDefault; }
    bool supportsGrblJog() const override { return grblJog; }
    bool defaultRelativeZ() const override { return defaultRelZ; }
    bool supportsReadSimParams() const override { return simValues.has_value(); }
    bool readSimParams(SimSettings &settings) override
    {
        record("readSimParams", {});
        if (!simValues)
            return false;
        settings = *simValues;
        return true;
    }
    // The layer editor's questions: the layer fields a machine offers
    // (pierce pauses unset: as cut-through, as the base answers).
public:
    bool frequencyOverride = false, ppi = false, defaultSpeed = false, defaultPower = false;
    bool dotMode = false, constantPower = false, airAssistPower = false, autoAirAssist = false;
    bool cutThrough = false, floodFill = true, overscan = false, laser2Port = false, laser2Fitted = false;
    std::optional<bool> startPause;

    bool supportsFrequencyOverride() const override { return frequencyOverride; }
    bool supportsPPI() const override { return ppi; }
    bool supportsDefaultSpeed() const override { return defaultSpeed; }
    bool supportsDefaultPower() const override { return defaultPower; }
    bool supportsDotMode() const override { return dotMode; }
    bool supportsConstantPower() const override { return constantPower; }
    bool supportsAirAssistPower() const override { return airAssistPower; }
    bool supportsAutoAirAssist() const override { return autoAirAssist; }
    bool supportsCutThrough() const override { return cutThrough; }
    bool supportsStartPause() const override { return startPause.value_or(cutThrough); }
    bool supportsFloodFill() const override { return floodFill; }
    bool supportsOverscan() const override { return overscan; }
    bool supportsLaser2Port() const override { return laser2Port; }
    bool hasLaser2Port() const override { return laser2Fitted; }
};
