#pragma once

// What every G-code controller shares: the family's settings fields and their
// device keys, the number writer, the command texts' slots, and the fields the
// protocol hands over to its stream thread.

#include "CoreGui/laser/protocol.h"
#include "app/core/rect2.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <array>
#include <atomic>

class Protocol_GCode_Thread;
class CutSetting;
class Shape;

// The family's number writer: at most `decimals` digits, half away from
// zero, no trailing zeros; returns the value as written.
float gcodeFormatNumber(float value, int decimals, bool omitLeadingZero, QByteArray &out);

// How a job header names its start-from mode.
const char *gcodeOriginText(int startFromMode);

// The last position report: work offset, machine position and work position
// (X, Y, Z, fourth axis), then an extra offset of the fourth axis.
struct PositionReport
{
    std::array<std::array<float, 4>, 3> axes{};
    float extra = 0.0f;
};

// What a flavour puts on a serial connection before starting it.
struct GCodeSerialSetup
{
    int baudRate = 115200;
    bool enableDtr = false;
    bool hardwareFlow = false;
    bool textBased = true;
    QString allowedIds;     // "pid:vid,..." or empty
    bool idsOnlyWhenNone = false; // keep ids the connection already has
    bool keepPortLines = false; // leave baud, DTR and flow as the connection has them
};

// How long the owner waits for its thread before it logs that the thread is
// still in a step; it then waits on, the thread is never killed.
inline constexpr int kGCodeThreadStopWaitMs = 1000;

class Protocol_GCode_Base : public Protocol
{
    Q_OBJECT
public:
    Protocol_GCode_Base();
    // Ends the stream thread.
    ~Protocol_GCode_Base() override;

    // ---- Protocol operations answered by the family ----
    void setConnection(Connection *c) override;
    void stopThreads() override { stopStreamThread(); }
    void loadDeviceSettings() override;
    void setDevice(LaserDevice *d) override;
    bool isGCodeDialect() const override { return true; }
    // The travels of the last size check that found a mismatch.
    bool reportedMachineSize(float &width, float &height) const override
    {
        if (!machineSizeMismatch)
            return false;
        width = machineTravelX;
        height = machineTravelY;
        return true;
    }
    // negative flips both written X and Y.
    void setOutputAxes(int swap, bool negative) override;
    bool init() override;
    bool supportsAutoPort() const override { return false; }
    bool hasZAxis() const override { return true; }
    // What every G-code protocol offers; flavours take some back.
    bool supportsDTR() const override { return true; }
    bool supportsFastWhitespaceScan() const override { return true; }
    bool supportsOverscan() const override { return true; }
    bool supportsRapidOverscan() const override { return true; }
    bool supportsStartPause() const override { return true; }
    bool supportsUserFinish() const override { return true; }
    bool supportsGrblJog() const override { return offersJogCommandOption(); }
    // Every G-code protocol streams; the "TransferMode" setting only chooses
    // line-by-line streaming (transferModeSetting).
    int transferMode() const override { return 1; }
    bool supportsBaudRate() const override { return true; }
    // "BaudRate" when it is a number, stored; 0 for flavours without one.
    int baudRate() const override;
    virtual bool reportsBaudRate() const { return true; }
    void setBaudRate(int rate) override;
    // Also whether "S_Scale" is read; false unless a flavour says so.
    bool supportsSValueScale() const override { return false; }
    // "S_Scale" when it is a number, stored into sMax; 1 where the flavour
    // has no scale.
    float sValueScale() const override;
    void setSValueScale(float scale) override;
    bool setRotarySettings(bool enabled, int32_t axis, float steps, float diameter) override;
    bool setRotaryEnabled(bool on) override;
    bool rotarySettings(bool &enabled, int32_t &axis, float &steps, float &diameter) override;
    bool rotaryEnabled(bool &on) override;
    // Port 23 unless "NetworkPort" is a number of 1 to 65535.
    bool GetTCPPort(quint16 &port) const override;
    bool userOrigin(Point2 &p) override;
    void lastStatusReport(PositionReport &report) const override;
    bool hasWorkOffset() const override { return workOffsetKnown.load(); }
    bool isConnected() const override;
    bool hasAnswered() const override;
    bool isBusy() const override;
    bool isPaused() const override;
    bool isInAlarm() const override;
    bool reportsToolOn() const override;
    std::optional<bool> canHome() const override;
    bool refreshState() override;
    bool isStopping() const override;
    float jobProgress() const override;
    float elapsedJobTime() const override;
    float remainingJobTime() const override;
    void setJobTimeEstimate(float seconds) override { jobTimeEstimate = seconds; }

    // ---- positions, moves and jog (protocol_gcode_motion.cpp) ----
    // Continuous jog towards a far target; true when the controller took it.
    bool jog(char axis, float direction, float speed) override;
    // False when the cancel was refused; the next call sends it again.
    bool jogCancel() override;
    // kind 1 machine, 2 work coordinates.
    bool setUserOriginHere(int kind) override;
    bool clearUserOrigin() override;
    bool setUserFinishHere() override;
    // GRBL real-time override bytes for the step codes 2, 1, 0, -1, -2.
    bool setSpeedOverride(int step) override;
    bool setPowerOverride(int step) override;
    // Not busy and connected: what every machine command asks first.
    bool readyForCommand() const { return !isBusy() && isConnected(); }
    // Asked before a home command goes out. Where GRBL refused homing on
    // this connection (homing off, "$22=0") nothing is sent: false, and the
    // reason goes to the status line. Otherwise the command's answer is
    // watched for that refusal, which is told the same way.
    bool mayHome();
    static QString homingOffText();
    // Speed in mm/s to the F value of the display units.
    static float feedPerMinute(float mmPerSecond);
    // A firmware setting the stream thread read ($110 ...), when it has one.
    std::optional<float> firmwareSetting(int number) const;
    QString machineFileType() const override { return QStringLiteral("GCode"); }
    QStringList machineFileFilter() const override;

    // ---- job control: the GUI thread's side of the hand-over ----
    // Queues one command; with wait, answers its outcome, or false after ten
    // polls without progress or when the connection is lost.
    bool sendCommandWithTimeout(const QByteArray &text, bool wait);
    // Queues a multi-line text that streams line by line whatever
    // "TransferMode" says; true once the thread has taken it.
    bool sendCommandSequence(const QByteArray &text);
    // The console's raw command.
    bool sendCommand(const char *text, bool wait) override;
    // 0 queued, 2 refused; the middle flag is not used by G-code.
    int sendJobData(const QByteArray &data, bool flag, bool overridesOff) override;
    bool pause() override;
    bool resume() override;
    bool stop() override;
    bool supportsOverrides() const override { return isGrblController() && jobActive; }
    bool supportsUserOrigin() const override { return true; }
    // The editor is offered wherever the firmware has a settings table.
    bool supportsMachineSettings() const override;
    // Polls until the head is within tolerance of (x, y).
    bool waitUntilAt(float x, float y, float tolerance, int timeoutMs);
    // The stream thread's last network reply line ("NETSCAN:...", "NETJOIN:..."),
    // which only the Faelite Pro's thread keeps; empty without a thread.
    QByteArray networkReply() const;
    // Forgets that line, so only a reply after the next command counts.
    void clearNetworkReply();
    // A raw console command gets its line end here (Smoothieware).
    virtual bool rawCommandNeedsNewline() const { return false; }
    bool focusZ(float speed) override;

    // Stores the flag when a device is set.
    bool setAuxiliaryMode(bool on);
    // Compares the bed with the firmware's travel (whole millimetres) and
    // reports "Machine size mismatch" (code -3) when they differ.
    void checkMachineSize(float bedWidth, float bedHeight, float travelX, float travelY);

    // ---- the family's own operations ----
    virtual QByteArray homeCommand() const { return {}; }
    virtual QByteArray abortCommand() const { return {}; }
    virtual QByteArray toolCommand(bool on, bool dynamic) const;
    virtual QByteArray laserModeCommand() const { return QByteArrayLiteral("M4"); }
    virtual QByteArray airCommand(bool on) const;
    // The M codes that switch the air on (or off) in a job's lines: those of
    // airCommand; where that is a coolant word, both of them (mist M7 and
    // flood M8, which a file may use either of) and M9.
    QList<double> airCodes(bool on) const;
    virtual QByteArray focusCommand() const { return {}; }
    virtual QByteArray positionQueryCommand() const { return {}; }
    virtual QByteArray statusQueryCommand() const { return {}; }
    virtual QByteArray pauseCommand() const { return {}; }
    virtual QByteArray resumeCommand() const { return {}; }
    // The pause and resume are lines the controller answers, not real-time
    // bytes: a stream sends them counted between its lines.
    virtual bool pausesWithLines() const { return false; }
    // Return to the finish or start position at the end of a job.
    virtual QByteArray finishMoveCommand(int startFromMode);
    virtual bool offersJogCommandOption() const { return false; }
    bool jogsByJCommand() const override { return offersJogCommandOption(); }
    bool supportsConsole() const override { return true; }
    int consoleMode() const override { return 1; }
    bool setConsoleEcho(bool on) override
    {
        echoCommands = on;
        return true;
    }
    virtual bool isGrblFlavour() const { return false; }
    // The custom flavour's number (1 "grbl" ... 10 "masso"); 0 for the others.
    virtual int customFlavour() const { return 0; }
    virtual bool requestStatusReport() { return false; }
    // Asks the controller for its settings through the stream thread.
    virtual void fetchMachineSettings();
    virtual void sendConnectCommands() {}
    virtual bool reportsInches() const { return false; }
    // Whether the stream thread hands the connect-time "$$" report to
    // parseMachineConfiguration; only the GRBL kinds have one to read.
    virtual bool readsMachineConfiguration() const { return false; }
    virtual void parseMachineConfiguration() {}
    // Made at init; null for a flavour without one. The caller owns it.
    virtual Protocol_GCode_Thread *createStreamThread() { return nullptr; }

    // Appends value with |decimals| digits (no trailing zeros, "-0" for a
    // small negative) and returns the value as written.
    float formatNumber(float value, int decimals, QByteArray &out) const;
    static bool nearlyEqual(float a, float b);

    // Hands a command to the stream thread: the text first, the request flag
    // after it.
    void handOverCommand(const QByteArray &text, bool stream);
    QByteArray takePendingCommand() const;
    void setPendingCommand(const QByteArray &text);
    // Waits for the thread's idle flag, answerWaitMs in polls of 100 ms,
    // while connected.
    enum class IdleWait { Idle, TimedOut, Lost };
    IdleWait waitForIdle() const;

    // ---- settings fields ----
    QString controllerName; // guarded by nameLock; written by the thread
    mutable QMutex nameLock;
    float originShiftX = 0.0f;
    float originShiftY = 0.0f;
    Rect2 jobBounds;
    QByteArray axisLetters = QByteArrayLiteral("XYZAB");
    int32_t variablePowerMode = 1;
    bool constantPowerLayer = false;
    mutable float sMax = 1.0f; // also stored by sValueScale
    std::atomic<bool> homeOnConnect{true};
    bool enableUserFinish = true;
    bool omitLeadingZero = false;
    bool suppressRepeatedMotion = false;
    bool skipWhite = false;
    bool useG0ForOverscan = false;
    bool skipWhiteRapid = false;
    bool clustering = false;
    bool optimizeZ = false;
    bool enableGrblJog = false;
    bool snapmakerOutput = false;
    bool forceSValue = false;
    float skipWhiteSpeed = 0.0f;
    float userOriginX = 0.0f;
    float userOriginY = 0.0f;
    float userFinishX = 0.0f;
    float userFinishY = 0.0f;
    // "TransferMode": 1 streams line by line.
    int32_t transferModeSetting = 0;
    mutable int32_t baudRateSetting = 115200; // also stored by baudRate
    int32_t targetBufferSize = 128;
    bool relativeMode = false;
    bool relativeZ = true;
    float speed = 0.0f;
    float power = 0.0f;
    float outputOffsetX = 0.0f;
    float outputOffsetY = 0.0f;
    float outputOffsetZ = 0.0f;
    int32_t motionState = 0;
    int32_t clusterMax = 8;
    // Sets the cluster size, the rotary output and the origin shift of a job.
    void beginJob(const JobOptions &options, QByteArray &out);
    // The rotary output of a job or frame: the axis letter, and the scale
    // from the steps per turn and the diameter (1 for a zero diameter).
    void setRotaryOutput(bool on, int axis, float stepsPerTurn, float diameter);
    bool rotaryOutput = false; // the job's rotary output ("rotaryEnabled")
    char rotaryLetter = 'Y';
    float rotaryScale = 1.0f;
    float rotaryCircumference = 100.0f;
    // The feed of a cut that turns the rotary (A axis): the speed along the
    // surface, from the X step dx and the rotary step dy before scaling.
    float rotaryFeed(double dx, double dy) const;
    bool swapXY = false;
    bool negativeWorkspace = false;
    char xLetter = 'X';
    char yLetter = 'Y';
    float axisSign = 1.0f;
    Protocol_GCode_Thread *streamThread = nullptr; // owned
    int32_t coordDecimals = 3;
    int32_t sDecimals = 1;
    bool auxiliaryMode = false;
    // The layer being written, for command texts that read it.
    CutSetting *currentLayer = nullptr; // not owned
    // Where a job starts in Z (the job-start record does not carry it yet),
    // and where a resumed job picks up (taken from the job's options).
    float startZ = 0.0f;
    bool resumeFromHere = false;
    int32_t resumeEntry = 0;
    int32_t resumePass = 0;
    int32_t resumePrimitive = 0;
    bool machineSizeMismatch = false;
    float machineBedWidth = 0.0f;
    float machineTravelX = 0.0f;
    float machineTravelY = 0.0f;
    // "AllowSettingsFetch" of the GRBL kinds: "$$" at connect.
    bool allowSettingsFetch = false;

    // ---- shared with the stream thread ----
    QByteArray pendingCommand; // guarded by commandLock
    mutable QMutex commandLock;
    // A stream takes jobSegments, or the pending command when there are none
    // (a command sequence).
    std::atomic<bool> sendRequested{false};
    std::atomic<bool> sendIsStream{false};
    std::atomic<bool> connectedReady{true};
    std::atomic<bool> lastReplyOk{false};
    std::atomic<bool> jobActive{false};
    // The reason the firmware refused to home at connect was told (once
    // while this device is selected).
    std::atomic<bool> homingRefusalShown{false};
    QList<QByteArray> jobSegments; // guarded by jobLock
    QMutex jobLock;
    std::atomic<int32_t> jobBytesTotal{0};
    std::atomic<int32_t> jobBytesDone{0};
    std::atomic<float> jobTimeEstimate{-1.0f};
    std::atomic<bool> inchMode{true};
    std::atomic<bool> workOffsetKnown{false};
    std::atomic<bool> echoCommands{false};
    std::atomic<bool> pollStatus{false};
    std::atomic<bool> wakeWithNewline{false};
    PositionReport reportedPositions; // guarded by positionLock
    float toolLengthOffset = 0.0f;            // guarded by positionLock
    mutable QMutex positionLock;
    // Reported X and Y are multiplied by this before they are published.
    std::atomic<float> positionScale{1.0f};

    // kGCodeThreadStopWaitMs; tests shorten it.
    static inline int streamStopNoticeMs = kGCodeThreadStopWaitMs;
    // How long the GUI side waits, in 100 ms polls, for the controller's
    // answer to the line before, for the answer to a command sent waiting,
    // and for the thread to take a command sequence: kAnswerWaitMs for the
    // user. A loaded machine answers late: test programs wait until only a
    // hang ends it, and a test of the bound itself sets the user's.
    static constexpr int kAnswerWaitMs = 1000;
    static inline int answerWaitMs = kAnswerWaitMs;

protected:
    // Ends the thread; the most derived class with state calls it first so the
    // thread never sees a half-destroyed owner.
    void stopStreamThread();
    // Reads one setting of the expected JSON type; false leaves the field.
    bool readBool(const char *key, bool &field) const;
    bool readFloat(const char *key, float &field) const;
    bool readInt(const char *key, int32_t &field) const;
    // Stores the connection, sets a serial one up, and starts it.
    void startConnection(Connection *c, const GCodeSerialSetup &serial);
    // The family steps of loadDeviceSettings; the classes add theirs after.
    void loadBaseSettings();
    // Its origin, finish, scan and output keys, which the xTool reads too.
    void readOutputSettings();
};

