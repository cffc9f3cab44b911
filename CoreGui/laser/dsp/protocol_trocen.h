#pragma once

// The Trocen device type: its per-device state and defaults, device
// settings, connection set-up, ports and USB ids, and capability answers.
// Packets, start-up, machine control, job encoding and controller files are
// built on this class in files of their own.

#include "CoreGui/laser/protocol.h"

#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class DspProgress;
enum class StartFromMode : int32_t;

struct TrocenScrambleTable
{
    // The default first, then the value of LightObject X7 boards.
    static constexpr int kCandidates = 2;
    uint8_t defaultValue = 0;
    uint8_t lightObjectValue = 0;
    uint8_t candidate(int index) const { return index % kCandidates == 0 ? defaultValue : lightObjectValue; }
};
// Tests may change it.
TrocenScrambleTable &trocenScrambleTable();

class Protocol_Trocen : public Protocol
{
    Q_OBJECT
public:
    Protocol_Trocen();
    ~Protocol_Trocen() override;

    bool networkPorts(quint16 &localPort, quint16 &remotePort) const override;
    bool usbIds(QList<quint32> &ids) const override;
    void setConnection(Connection *c) override;
    void loadDeviceSettings() override;
    QString name() const override { return QStringLiteral("Trocen-AWC"); }

    int laserCount() const override { return 2; }
    int laserOutputMode() const override { return laser2Enabled ? 3 : 1; }
    int rotaryAxisUnits(int axis) const override { return axis == 1 ? 2 : 0; }
    bool supportsStartFromModes() const override { return newFirmware; }
    bool supportsStartFromControllerSetting() const override { return true; }

    bool isConnected() const override;
    bool isReady() const override { return controllerFound; }
    bool canSend() const override { return connection != nullptr; }
    float jobProgress() const override { return progress; }
    // From a job this program started until the status word reports it
    // over (read at most every busyPollMs) or a stop went out.
    bool isBusy() const override;
    // The pause is one toggle the status word does not report: paused from
    // a toggle this program sent to a running job until the next one, a
    // stop, the job's end or another job.
    bool isPaused() const override { return pauseToggled && jobStarted; }

    // Capability answers. Trocen jogs X and Y but not Z or A, and jogs X, Y
    // and Z continuously but not A.
    bool supportsRotary() const override { return false; }
    bool supportsMachineSettings() const override { return true; }
    void machineSettingsLayout(QList<ControllerSetting> &rows) const override;
    bool supportsJogY() const override { return true; }
    bool supportsJogZ() const override { return false; }
    bool supportsJogA() const override { return false; }
    bool supportsDiagonalJog() const override { return true; }
    bool supportsJogStepA() const override { return true; }
    bool supportsJogStepB() const override { return false; }
    bool supportsNetworkTimeout() const override { return true; }
    bool supportsCutThrough() const override { return true; }
    bool supportsStartPause() const override { return false; }
    bool supportsPPI() const override { return true; }
    bool supportsContinuousFrame() const override { return true; }
    bool supportsBoundsCheck() const override { return true; }
    bool supportsControllerFiles() const override { return true; }
    bool filesAddressedByIndex() const override { return true; }
    bool supportsFeeder() const override { return true; }
    bool supportsFeedDelay() const override { return true; }
    bool supportsMinPower() const override { return true; }
    bool supportsAxisCalibration() const override { return true; }
    bool axisCalibrationDivides() const override { return true; }
    bool supportsReadSimParams() const override { return true; }
    bool supportsRubberBandFrame() const override { return true; }

    // The controller has no Z move to make.
    bool JogZ(float, float, float, int) override { return true; }
    bool focusZ(float) override { return true; }

    // Start-up: settings, the scramble value by a position read, the
    // firmware generation, the found message.
    bool init() override;
    // The head position from the controller, stored as the machine position.
    bool position(float &x, float &y, std::optional<float> &z, std::optional<float> &u) override;
    bool positionXY(float &x, float &y) override;
    // True when the firmware answered; flag tells whether it is the newer one.
    bool readNewFirmwareFlag(bool &flag);
    // The bed size from the controller; true when the height came back.
    bool readBedSize();
    // Machine control. Moves go to absolute targets; a relative one reads
    // the position first. Pause and resume send the same toggle.
    bool JogXY(float x, float y, float speed, float power, int originType) override;
    bool jog(char axis, float direction, float speed) override;
    bool jogCancel() override;
    bool home(float speed) override;
    bool clearUserOrigin() override;
    bool pause() override;
    bool resume() override;
    bool stop() override;
    // The connection is open and the status word reads.
    bool isOpenAndAnswering();
    // The same, and the word says no job runs: moves wait for the job.
    bool isOpenAndIdle();
    // Status word bit 0: a job is running.
    static constexpr uint32_t kRunningBit = 0x1;
    // Controller settings: the registers behind the settings rows, read
    // and written; an edit that does not fit its register is refused before
    // anything is sent.
    bool readSettingRegisters(QList<QPair<uint16_t, int32_t>> &pairs);
    bool sendSettingRegisters(const QList<QPair<uint16_t, int32_t>> &pairs);
    bool readMachineSettings(MachineSettingValues &values) override;
    bool writeMachineSettings(MachineSettingValues &values) override;
    bool userOrigin(Point2 &p) override;
    bool readSimParams(SimSettings &settings) override;
    // The controller's own start-from mode. False for a mode it does not
    // name; true, with `mode` as the caller set it, when nothing came back.
    bool readOriginMode(StartFromMode &mode);
    // Traced corner by corner, each waited for until the controller is idle.
    bool frame(const QList<Point2> &points, const FrameOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;
    static constexpr int kFramePollMs = 200;
    static constexpr int kFrameCornerLimitMs = 10000;
    int framePollMs = kFramePollMs;
    int frameCornerLimitMs = kFrameCornerLimitMs;
    QString machineFileType() const override;
    QStringList machineFileFilter() const override;
    int sendJobData(const QByteArray &data, bool flagA, bool flagB) override;
    bool GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag) override;

    // Packet transport. The helpers expect the caller to hold the connection.
    void setScrambleValue(uint8_t value);
    void scramble(char *buffer, int length) const;
    void unscramble(QByteArray &bytes) const;
    // A reply whose length only its content tells (the file list's) ends
    // its wait once this finds the bytes so far, unscrambled, whole.
    using ReplyWhole = std::function<bool(const QByteArray &plain)>;
    bool sendPacket(char *buffer, int length, QByteArray &reply, int expectedReply,
                    const ReplyWhole &whole = {});
    bool readReply(QByteArray &reply, int expectedLength, int timeoutMs, const ReplyWhole &whole = {});
    // Header 0 0 and packet id 1, which every packet starts with.
    static QByteArray packetStart();
    bool sendCommand(uint16_t command);
    // Scrambles a framed packet and sends it.
    bool sendFramed(QByteArray packet, QByteArray &reply, int expectedReply, const ReplyWhole &whole = {});
    bool sendRawPacket(const QByteArray &packet);
    bool sendValuePair(int32_t value1, int32_t value2);
    bool readStatusWord(uint32_t &word);
    void showProgress(int maximum, const QString &label, bool cancellable = false);
    void closeProgress();
    std::unique_ptr<DspProgress> progressDialog;
    // Held while the progress window is open: its modal updates run the
    // window's events, so the machine counts as in use.
    std::optional<TransferWait> progressWait;

    // The acknowledge wait outside a transfer, and the reply wait after a
    // serial or USB write; tests shorten them.
    static constexpr int kAckWaitMs = 1000;
    int ackWaitMs = kAckWaitMs;
    static constexpr int kUsbReplyWaitMs = 500;
    int usbReplyWaitMs = kUsbReplyWaitMs;

    // Jobs kept in controller memory; see Protocol_Ruida for the flags.
    int uploadFile(const QByteArray &data, bool isScrambled, bool runAfter) override;
    bool listControllerFiles(QList<ControllerFile> &files, bool withTimes) override;
    bool controllerFileOpA(const QByteArray &name, bool flag) override;
    bool runControllerFileByIndex(int index) override;
    bool runControllerFileByName(const QByteArray &name) override;
    bool deleteControllerFileByIndex(int index) override;
    bool deleteControllerFileByName(const QByteArray &name) override;
    bool deleteAllControllerFiles() override;
    QMap<char, int> axisSettingNumbers(const QMap<int, double> &settings) const override;
    // A sent job always starts; a stored one only with runAfter.
    int transferJob(const QByteArray &job, bool isScrambled, bool upload, bool runAfter);

    static constexpr const char *kLibusbIds = "133:8137,131:8137";
    // Where data starts in a reply over UDP.
    static constexpr int kUdpReplyHeader = 4;

    quint16 localUdpPort = 2031;
    quint16 remoteUdpPort = 2027;
    float bedWidth = 0.0f, bedHeight = 0.0f; // mm, from the controller
    int progressMaximum = 0;
    bool detectionNeeded = true;
    bool controllerFound = false;
    bool inTransfer = false;
    uint8_t scrambleValue;
    uint16_t scrambleValue16; // the value in both halves, for packet ids
    int candidateIndex = 0;
    int replyHeaderLength = kUdpReplyHeader;
    int networkTimeoutMs = 6000; // "NetworkTimeout"
    float progress = -1.0f;
    bool newFirmware = false;
    // A job this program started that the controller has not yet reported
    // over, and when the status word was last asked about it.
    mutable bool jobStarted = false;
    bool pauseToggled = false;
    mutable QElapsedTimer busyChecked;
    static constexpr int kBusyPollMs = 1000;
    int busyPollMs = kBusyPollMs;
    void markJobStarted();
    bool togglePause(bool toPaused);

    // Device settings.
    bool laser2Enabled = false;
};

Protocol *createProtocol_Trocen();
