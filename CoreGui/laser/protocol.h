#pragma once

// The one interface through which the rest of the system drives a machine,
// whatever its controller: capability questions, command texts, positions,
// progress, connecting, framing, jogging, homing and job output. Every
// operation has a neutral base answer; the controller families override them.
//
// How the folder is laid out:
// CoreGui/laser/connection/ holds the transports between a protocol and its
// machine (the connection base and ring buffer, TCP, the bridge relay, UDP,
// raw USB and FTDI packet USB, the connection-type registry) and port
// discovery; the protocol base and the device-type table sit beside it in
// CoreGui/laser/. So does ControllerSetting (controllersetting.h), the
// machine-settings row with its builders: every family's settings table fills
// it, so it depends on no protocol. CoreGui/laser/dsp/ holds the DSP protocol
// family (Ruida, TopWisdom, Trocen): the device types with their state,
// settings, connection set-up and capability answers, the Ruida model table,
// each family's scramble table, and the machine-settings rows of the three
// families (dspsettings_table.cpp). CoreGui/laser/gcode/ holds the G-code
// protocol family: the shared base with its settings and number writer, the
// fixed flavours and the custom flavour, the stream thread, the output
// primitives, cluster batching and the job text, the custom flavour's
// variables and block engine, and the GRBL and Marlin firmware settings with
// their rows (gcodefirmwaresettings_table.cpp). The position queries and the
// user origin at the head, which act on whatever protocol is active, are plain
// functions in CoreGui/laser/protocolpositions.h; the rotary keys of the
// device profile that the G-code and galvo families share are plain functions
// in CoreGui/laser/rotarykeys.h. CoreGui/laser/galvo/ holds what both galvo
// protocols share: the galvo protocol base, the galvo device settings with
// their key table, the external axis and axis-move records, the input latches
// of the board's external inputs and the program-wide flags of framing dialogs
// and job series. Each family has a sub-folder: galvo/jcz/ the JCZ protocol
// and its board thread, one file per concern (the protocol object, the field
// transform, the frames, the job output, the opcode table and reply decoders,
// the link and main loop, list batching, start-up, execution end and stop,
// card-driver loading, correction files and their upload); galvo/tvk/ the TVK
// protocol over the controller SDK, which it loads at run time by absolute
// path from the program folder (libkmx2dllx64.so): the table of bound entry
// points with their types (kmxbinding.h; no SDK header is included), the card
// stages and board set-up, the job output, the job thread and the machine
// control. CoreGui/laser/identify/ holds the device-discovery probes: the
// found record (DiscoveredDevice), the G-code port probe with its banner and
// reply identification, the Smoothieware probe, and the DSP and galvo probes,
// which make their protocols through a replaceable factory
// (ProbeProtocolFactory); the discovery wizard in ui/ owns the found list and
// calls them. CoreGui/laser/faelite/ holds the Faelite machines: the Faelite 1
// on GRBL, and the Faelite 2 / Core and Faelite Pro with their card console
// (job files, pause and resume of the Pro); the FabKit and Orvix variants sit
// in CoreGui/laser/gcode/ beside the flavours they extend. The Pro's network
// camera is started and stopped through startUdpCameraStream and
// stopUdpCameraStream (CoreGui/laser/udpcamerastream.h, hooks listed under
// Reaching up). CoreGui/laser/tessaly/ holds the Tessaly head: its protocol,
// which uploads the family's G-code text over the HTTP connection, and the
// HTTP worker that polls the head on a thread of its own. CoreGui/laser/xtool/
// holds the xTool engravers: a member of the G-code family with its own
// dialect, line writers, direct moves, frame and job text, on the family's
// stream thread.

#include "CoreGui/laser/protocoloption.h"
#include "app/core/point2.h"
#include "job/jobdevice.h"
#include "job/joboptions.h"
#include "model/document/projectsettings.h"
#include "model/document/scanoffset.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class Connection;
class LaserDevice;
struct CutPlan;
struct SimSettings;
// Records their controller families define.
struct ControllerSetting;
struct MachineSettingValues;
struct GalvoAxisMove;
struct ExternalAxisConfig;
struct ControllerFile;
struct PositionReport;

// Where protocols send user-visible messages; callable from any thread.
class ProtocolMsgCallback
{
public:
    virtual ~ProtocolMsgCallback() = default;
    // kind 0 is plain information.
    virtual void postMessage(const QString &text, int kind) = 0;
};

// How the framing dialogs ask for a job's outline to be traced.
struct FrameOptions
{
    float startX = 0.0f, startY = 0.0f; // mm: the job's origin
    // The Start-from mode of the job (StartFromMode): 0 the outline is
    // placed relative to the head's present position, 1 relative to the
    // user origin, 2 in absolute coordinates, 3 by the controller's setting.
    int32_t mode = 0;
    bool rotaryOn = false;
    int32_t rotaryAxis = 1; // index into the axis letters "XYZAB"
    float rotaryTravel = 360.0f; // per turn
    float rotaryDiameter = 50.0f;
};

// The frame's form of a job's options: its origin, Start-from mode and
// rotary set-up. Every caller that frames a job converts through this.
FrameOptions frameOptionsFromJob(const JobOptions &job);

// A position with each axis present or not.
struct ProtocolPosition
{
    std::optional<float> x, y, z, u;
};

class Protocol : public QObject, public JobDevice
{
    Q_OBJECT
public:
    Protocol() = default;
    // Never deletes the device or the connection: the owner does.
    ~Protocol() override = default;

    // Network and USB set-up.
    virtual bool networkPorts(quint16 &localPort, quint16 &remotePort) const;
    virtual bool GetTCPPort(quint16 &port) const;
    virtual bool usbIds(QList<quint32> &ids) const;
    virtual void setConnection(Connection *c) = 0;
    virtual void loadDeviceSettings() {}
    virtual void setDevice(LaserDevice *d) { device = d; }

    virtual bool isGCodeDialect() const { return false; }
    virtual void setOutputAxes(int secondAxisFirst, bool negateSecond);
    virtual bool allowsCommunication() const { return true; }
    virtual bool capabilityFlagA() const { return false; }
    virtual QStringList controllerModels() const { return {}; }
    virtual QString extraText() const { return {}; }
    virtual bool capabilityFlagB() const { return false; }
    virtual bool init() = 0;
    // The device type's name, the same text as its registry entry.
    virtual QString name() const = 0;
    virtual bool isGrblController() const { return false; }
    virtual bool isCustomGCode() const { return false; }
    bool usesXToolDialect() const override { return false; }
    virtual int laserCount() const { return 1; }
    virtual int laserOutputMode() const { return 1; }
    virtual bool supportsMachineSettings() const { return false; }
    virtual void machineSettingsLayout(QList<ControllerSetting> &defs) const;
    virtual bool readMachineSettings(MachineSettingValues &values);
    virtual bool writeMachineSettings(MachineSettingValues &values);
    virtual bool supportsReadSimParams() const { return false; }
    virtual bool readSimParams(SimSettings &settings);
    virtual bool supportsDTR() const { return false; }
    virtual bool supportsControllerInfo() const { return false; }
    virtual bool controllerInfo(QString &text);
    virtual bool supportsBaudRate() const { return false; }
    virtual int baudRate() const { return 0; }
    virtual void setBaudRate(int rate);
    virtual bool supportsAutoPort() const { return true; }
    virtual bool supportsGCodeClustering() const { return false; }
    virtual bool supportsStartFromModes() const { return true; }
    virtual bool supportsStartFromControllerSetting() const { return false; }
    virtual bool supportsUserOrigin() const { return false; }
    // kind 1 machine, 2 work coordinates.
    virtual bool setUserOriginHere(int kind)
    {
        Q_UNUSED(kind)
        return false;
    }
    virtual bool clearUserOrigin() { return false; }
    virtual bool supportsUserOriginQuery() const { return false; }
    // Moving the head back to the user origin (the galvo protocols).
    virtual bool supportsGoToUserOrigin() const { return false; }
    virtual bool userOrigin(Point2 &p);
    virtual bool supportsUserFinish() const { return false; }
    virtual bool setUserFinishHere() { return false; }
    virtual bool supportsBoundsCheck() const { return false; }
    virtual bool supportsFrameBoundsCheck() const { return false; }
    virtual bool hasZAxis() const { return false; }
    virtual bool supportsZMove() const { return hasZAxis(); }
    virtual bool supportsZOffsets() const { return hasZAxis(); }
    virtual bool supportsNegativeZ() const { return true; }
    virtual bool supportsFocusZ() const { return hasZAxis(); }
    virtual bool supportsZJog() const { return false; }
    // The default of "RelativeZOnly" in the device settings.
    virtual bool defaultRelativeZ() const { return hasZAxis(); }
    // "EnableGrblJCommand" (the $J jog) may be switched on.
    virtual bool supportsGrblJog() const { return false; }
    // The Z axis moves relative to where the head stands, so a job's starting
    // height is read back from the machine ("RelativeZOnly" defaults to it).
    virtual bool supportsRelativeZ() const { return false; }
    virtual bool supportsUAxis() const { return false; }
    // The U-axis controls of the jog panels.
    virtual bool supportsUAxisControls() const { return false; }
    virtual bool supportsMaterialHeight() const { return false; }
    virtual bool supportsFocusHeight() const { return false; }
    virtual bool supportsFastWhitespaceScan() const { return false; }
    // 1 for streamed G-code transfer.
    virtual int transferMode() const { return 0; }
    // A raw command; with wait the reply is waited for (with a time-out).
    virtual bool sendCommand(const char *text, bool wait);
    bool isStreamed() const override { return transferMode() == 1; }
    bool isGalvo() const override { return false; }
    virtual bool usesPulseWidthSource() const { return false; }
    virtual bool externalStopTriggered() { return false; }
    virtual bool externalFrameTriggered() { return false; }
    virtual bool externalStartTriggered() { return false; }
    virtual bool supportsConstantPower() const { return false; }
    virtual bool supportsCutThrough() const { return false; }
    virtual bool supportsStartPause() const { return supportsCutThrough(); }
    virtual bool supportsDotMode() const { return false; }
    bool supportsOverscan() const override { return false; }
    virtual bool supportsRapidOverscan() const { return false; }
    virtual bool usesMachineCoordinates() const { return false; }
    virtual bool supportsRubberBandFrame() const { return false; }
    bool supportsMinPower() const override { return false; }
    virtual bool supportsFrequencyOverride() const { return false; }
    virtual bool supportsQPulseWidth() const { return false; }
    virtual bool supportsPowerField() const { return true; }
    virtual bool supportsPPI() const { return false; }
    virtual bool supportsAirAssistPower() const { return false; }
    virtual bool supportsAutoAirAssist() const { return false; }
    bool supportsFastPausing() const override { return true; }
    virtual bool supportsDefaultSpeed() const { return false; }
    virtual bool supportsDefaultPower() const { return false; }
    virtual bool supportsJobStartDelay() const { return false; }
    virtual bool supportsJobEndDelay() const { return false; }
    virtual bool supportsNetworkTimeout() const { return false; }
    bool supportsFloodFill() const override { return true; }
    virtual bool supportsLaser2Port() const { return false; }
    virtual bool hasLaser2Port() const { return false; }
    virtual bool supportsSValueScale() const { return false; }
    virtual float sValueScale() const { return 1.0f; }
    virtual void setSValueScale(float scale);
    virtual bool supportsToolIndex() const { return false; }
    virtual bool supportsM3Option() const { return false; }
    virtual bool supportsInlinePower() const { return false; }
    virtual bool supportsFire() const { return false; }
    virtual bool supportsAirAssistChoice() const { return false; }
    // Command texts; empty means nothing to send.
    virtual QByteArray fireOnCommand(float powerPercent) const;
    virtual QByteArray fireOffCommand() const { return {}; }
    virtual QByteArray toolOnCommand(float powerPercent) const;
    virtual QByteArray toolOffCommand() const { return {}; }
    virtual QByteArray airOffCommand() const { return {}; }
    virtual QByteArray airOnCommand() const { return {}; }
    virtual QByteArray coolantOffCommand() const { return {}; }
    virtual QByteArray coolantOnCommand() const { return {}; }
    virtual QByteArray vacuumOffCommand() const { return {}; }
    virtual QByteArray vacuumOnCommand() const { return {}; }
    // 1 Y, 2 Z, 3 A, 4 B.
    virtual bool supportsRotaryAxis(int axis) const { return axis >= 1 && axis <= 3; }
    // 0 mm per rotation, 1 degrees per rotation, 2 steps per rotation.
    virtual int rotaryAxisUnits(int axis) const { return axis == 3 ? 1 : 0; }
    virtual bool supportsFeeder() const { return false; }
    virtual bool supportsFeedFirst() const { return false; }
    virtual bool supportsFeedPause() const { return false; }
    virtual bool supportsFeedDelay() const { return false; }
    virtual bool supportsRotary() const { return true; }
    virtual bool supportsRotaryReadBack() const { return false; }
    virtual bool rotarySettings(bool &enabled, int32_t &axis, float &steps, float &diameter);
    virtual bool setRotarySettings(bool enabled, int32_t axis, float steps, float diameter);
    virtual bool rotaryEnabled(bool &on);
    virtual bool setRotaryEnabled(bool on);
    virtual bool galvoRotarySettings(GalvoRotaryConfig &config);
    virtual bool setGalvoRotarySettings(const GalvoRotaryConfig &config);
    virtual bool moveGalvoAxis(GalvoAxisMove &move);
    // The motor's position in steps, waiting at most timeoutMs for it.
    virtual bool galvoAxisValue(int axis, int timeoutMs, int &out);
    virtual bool galvoQuery() { return false; }
    virtual bool externalAxisSettings(ExternalAxisConfig &config, int axis);
    virtual bool setExternalAxisSettings(const ExternalAxisConfig &config, int axis);
    virtual bool supportsExternalAxis() const { return false; }
    // Kept in the device's settings ("ccAxis", "ccDiameter", "ccFocus",
    // "ccConvex"); the switch itself lives only in the protocol.
    bool cylinderCorrection(bool &enabled, int32_t &axis, float &diameter, float &focus,
                            bool &convex) override;
    virtual bool setCylinderCorrection(bool enabled, int32_t axis, float diameter, float focus,
                                       bool convex);
    virtual bool cylinderCorrectionEnabled(bool &on);
    virtual bool setCylinderCorrectionEnabled(bool on);
    // Not one of the base operations: only the galvo controllers correct for
    // cylinders, and the project file asks whether to store the settings.
    virtual bool supportsCylinderCorrection() const { return isGalvo(); }
    // The layer editor's question whether the source's pulse width is set in
    // fractions (the galvo sources); whether its power is adjustable is
    // supportsPowerField.
    virtual bool hasFinePulseWidth() const { return false; }
    // The focusing light of a galvo head, behind the main window's Focus button.
    virtual bool hasFocusMode() const { return false; }
    virtual void setFocusMode(bool on) { Q_UNUSED(on) }
    // The detected DSP controller model (Ruida 6 and 7 have high/low air
    // assist); 0 when unknown or not a DSP controller.
    virtual int controllerModelNumber() const { return 0; }
    virtual bool zJogInverted() const { return false; }

    // State.
    virtual bool isConnected() const { return true; }
    virtual bool isReady() const { return isConnected(); }
    // The controller has replied on the open link: a port that opened on a
    // silent device is connected but has not answered.
    virtual bool hasAnswered() const { return isReady(); }
    virtual bool isBusy() const { return false; }
    virtual bool canSend() const { return isConnected(); }
    // −1 when the protocol cannot tell.
    virtual float jobProgress() const { return -1.0f; }
    virtual float elapsedJobTime() const { return -1.0f; }
    virtual float remainingJobTime() const { return -1.0f; }
    virtual bool isPaused() const { return false; }
    // The controller's last status report said it is in alarm (locked: it
    // refuses moves and jobs until it is homed or unlocked).
    virtual bool isInAlarm() const { return false; }
    // The controller's last status report said the laser (its spindle
    // output) runs or is switched on; false where it reports no such thing.
    virtual bool reportsToolOn() const { return false; }
    // Whether the machine can home, as its controller told; unknown where
    // it did not. A machine that cannot is freed from an alarm by the
    // unlock, and its origin is set again.
    virtual std::optional<bool> canHome() const { return std::nullopt; }
    // Asks the controller for one status report and waits for it (a
    // bounded wait that runs no events); false when it asked nothing (the
    // state is polled, or no report can be asked) or got no answer.
    virtual bool refreshState() { return false; }
    virtual bool pause() { return false; }
    virtual bool resume() { return false; }
    virtual bool stop() { return false; }
    // The last job ended without the controller reporting its end (the link
    // or the card was lost under it): it did not finish. Cleared when the
    // next job is handed over.
    virtual bool lastJobCutOff() const { return false; }
    // Ends the threads that read the connection; the owner calls it before it
    // closes or deletes the connection, which may go before the protocol.
    virtual void stopThreads() {}
    // A stop was asked for and the controller has not yet been sent all of
    // it (the worker sends the abort and tool-off after the stream ends).
    virtual bool isStopping() const { return false; }
    virtual bool frame(const QList<Point2> &points, const FrameOptions &options, float speed,
                       float power, bool keepLaserOn, bool wait);
    virtual bool supportsContinuousFrame() const { return false; }
    virtual bool hidesRubberBandFrame() const { return false; }
    virtual void galvoPrepare() {}
    // The repeating frame's path and its offset, in mm.
    virtual void galvoSetParams(const QList<Point2> &path, const Point2 &offset);
    virtual void galvoStartFrameLoop() {}
    virtual void galvoStopFrameLoop() {}
    virtual void setRedLight(bool on);

    // Positions and moves.
    virtual bool position(float &x, float &y, std::optional<float> &z, std::optional<float> &u) = 0;
    virtual bool positionXY(float &x, float &y);
    // Leaves p alone when the position cannot be read.
    virtual bool positionPoint(ProtocolPosition &p);
    virtual bool JogXY(float x, float y, float speed, float power, int originType) = 0;
    virtual bool JogZ(float z, float speed, float power, int originType) = 0;
    virtual bool JogA(float a, float speed, float power, int originType);
    // Z first; X and Y only when the Z move succeeded.
    virtual bool JogXYZ(float x, float y, float z, float speedXY, float speedZ, float power,
                        int originType);
    virtual bool capabilityFlagF() const { return false; }
    virtual bool supportsJogX() const { return true; }
    virtual bool capabilityFlagG() const { return true; }
    virtual bool supportsJogY() const { return true; }
    virtual bool supportsJogZ() const { return true; }
    // Jogs of the rotary A axis.
    virtual bool supportsJogA() const { return false; }
    virtual bool supportsJog() const { return supportsJogX() || supportsJogY() || supportsJogZ(); }
    virtual int jogMode() const { return 0; }
    virtual bool supportsDiagonalJog() const { return false; }
    virtual bool supportsJogStepA() const { return false; }
    virtual bool supportsJogStepB() const { return false; }
    virtual bool supportsContinuousJog() const
    {
        return supportsDiagonalJog() || supportsJogStepA() || supportsJogStepB();
    }
    // Continuous jogs by GRBL's "$J=" jog command (the device's
    // "EnableGrblJCommand" decides whether they are used).
    virtual bool jogsByJCommand() const { return false; }
    // The machine console: whether there is one, its kind (1 the G-code line
    // console, whose connection the stream thread drives) and its echo
    // switch, which answers false when the protocol does not take it.
    virtual bool supportsConsole() const { return false; }
    virtual int consoleMode() const { return 0; }
    virtual bool setConsoleEcho(bool on)
    {
        Q_UNUSED(on)
        return false;
    }
    // Jogs one axis ('X', 'Y' or 'Z') until jogCancel.
    virtual bool jog(char axis, float direction, float speed);
    virtual bool jogCancel() { return false; }
    virtual bool acceptsAxis(int axis) const;
    virtual bool zeroAxis(int axis);
    virtual bool zeroAll() { return false; }
    virtual bool supportsOverrides() const { return false; }
    // A step code: 2 +10 %, 1 +1 %, 0 back to 100 %, −1 −1 %, −2 −10 %.
    virtual bool setSpeedOverride(int step);
    virtual bool setPowerOverride(int step);
    virtual bool supportsMachineFiles() const { return true; }
    virtual QString machineFileType() const = 0;
    virtual QStringList machineFileFilter() const = 0;
    virtual bool homeAxis(int axis, float speed);
    virtual bool home(float speed) = 0;
    virtual bool focusZ(float speed);
    virtual void setJobTimeEstimate(float seconds);

    // Job output. sendJobData answers 0 when the machine accepted the data.
    virtual int sendJobData(const QByteArray &data, bool flagA, bool flagB) = 0;
    // The galvo controllers encode the job here, with the plan shifted by
    // -offset (mm); true when the job was handed to the board.
    virtual bool runGalvoJob(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag,
                             const Point2 &offset)
    {
        Q_UNUSED(offset)
        return GenerateCuts(plan, options, out, flag);
    }
    virtual bool GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag) = 0;
    // The door every road writes a job through (Start, Send, Save, the
    // tests and framings that encode their own plan, the galvo rotary
    // runs): the job writer, and memory running out in it ends here with
    // the builder's box, the bytes let go, the plan marked aborted and, on
    // a board that runs the job as it is written, the job stopped.
    enum class JobWrite { Written, Refused, OutOfMemory };
    JobWrite writeJob(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag);
    // The same through runGalvoJob with its offset.
    JobWrite writeGalvoJob(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag, const Point2 &offset);
    // For the job check before a job is written: a line for each layer of
    // the plan whose speed its job words cannot carry, so it goes out at the
    // fastest they hold; none where every speed fits.
    virtual QStringList cappedSpeeds(const CutPlan &plan) const
    {
        Q_UNUSED(plan)
        return {};
    }

    // Scan offsets and controller files.
    virtual bool canReadScanOffsets() const { return false; }
    // What the controller's own table holds; none without such a table.
    virtual ScanOffsetCapacity scanOffsetCapacity() const { return {}; }
    virtual bool readScanOffsets(QList<ScanOffset> &offsets);
    virtual bool writeScanOffsets(const QList<ScanOffset> &offsets);
    virtual bool supportsControllerFiles() const { return false; }
    virtual bool supportsFileDownload() const { return false; }
    virtual bool supportsFileTimeEstimate() const { return false; }
    virtual bool listControllerFiles(QList<ControllerFile> &files, bool flag);
    // Stores a job in controller memory. Every family takes the flags in
    // this order: the second as the family defines it (the DSP controllers:
    // the data is in its scrambled file form; Tessaly: a flag it only logs;
    // the Faelite Pro: none), then runAfter, which starts the stored job.
    // 0 stored (and started), 1 cancelled or refused, 2 failed.
    virtual int uploadFile(const QByteArray &data, bool flag, bool runAfter);
    virtual bool filesAddressedByIndex() const { return false; }
    virtual bool controllerFileOpB(int index, bool flag);
    virtual bool controllerFileOpA(const QByteArray &name, bool flag);
    virtual bool runControllerFileByIndex(int index);
    virtual bool runControllerFileByName(const QByteArray &name);
    virtual bool estimateFileTimeByIndex(int index);
    virtual bool estimateFileTimeByName(const QByteArray &name);
    virtual bool deleteControllerFileByIndex(int index);
    virtual bool deleteControllerFileByName(const QByteArray &name);
    virtual bool deleteAllControllerFiles() { return false; }
    virtual bool isSoftLimitError(const QString &reply) const;

    // Axis calibration, focus offset, inputs and reports.
    virtual bool supportsAxisCalibration() const { return false; }
    // Axis letter to the controller setting holding its steps value, among
    // the settings the controller reported.
    virtual QMap<char, int> axisSettingNumbers(const QMap<int, double> &settings) const;
    virtual bool axisCalibrationDivides() const { return false; }
    virtual bool capabilityFlagJ() const { return true; }
    virtual bool supportsZFocusOffset() const { return false; }
    virtual float zFocusOffsetDefault() const { return 0.0f; }
    virtual void refreshZFocusOffset() {}
    // Galvo: the board's 16 input bits.
    virtual int readInputPorts() { return 0; }
    virtual bool isDoorOpen() { return false; }
    // The bed size the controller reported where it differs from the
    // device's (mm, in the device's output axes); false when none was
    // reported or it matches.
    virtual bool reportedMachineSize(float &width, float &height) const
    {
        Q_UNUSED(width)
        Q_UNUSED(height)
        return false;
    }
    virtual bool hasWorkOffset() const { return false; }
    // Leaves report zeroed in the base.
    virtual void lastStatusReport(PositionReport &report) const;
    virtual QList<ProtocolOption> protocolOptions() const { return {}; }

    // False without a connection, else the connection's own check.
    bool isDevicePresent() const;
    // A transfer that waits with the window's events running (a card upload
    // or firmware write, a controller exchange behind its progress window)
    // is under way: the machine is in use, though the protocol may read
    // idle between the transfer's steps. Counted by TransferWait.
    bool isTransferring() const { return m_transferWaits > 0; }
    // Writes the user origin, or the user finish (switched on), to the device's settings.
    void saveUserOrigin(float x, float y);
    void saveUserFinish(float x, float y);

    bool jogActive = false;
    LaserDevice *device = nullptr;           // not owned
    ProtocolMsgCallback *msgCallback = nullptr; // not owned; may stay null
    Connection *connection = nullptr;       // not owned
    bool cylinderCorrectionOn = false;     // the switch behind cylinderCorrectionEnabled
    float zFocusOffset = 0.0f;            // "ZFocusOffset" of the types that have one
    bool zFocusOffsetChanged = false;

private:
    friend class TransferWait;
    int m_transferWaits = 0; // GUI thread only
};

// Held for a transfer that runs the window's events while it waits, so
// nothing frees or drives the protocol meanwhile (see isTransferring).
class TransferWait
{
public:
    explicit TransferWait(Protocol &protocol) : m_protocol(protocol) { ++m_protocol.m_transferWaits; }
    ~TransferWait() { --m_protocol.m_transferWaits; }
    TransferWait(const TransferWait &) = delete;
    TransferWait &operator=(const TransferWait &) = delete;

private:
    Protocol &m_protocol;
};

// Around every exchange with a controller: the first use opens the
// connection (with the fine timer resolution, and a settle pause when the
// open succeeded), the last use flushes and closes it.
class ConnectionUse
{
public:
    ConnectionUse(Connection *connection, int openTimeoutMs, int settleMs);
    ~ConnectionUse();
    ConnectionUse(const ConnectionUse &) = delete;
    ConnectionUse &operator=(const ConnectionUse &) = delete;

private:
    Connection *m_connection;
};
