#pragma once

// The TopWisdom device type: its per-device state and defaults, device
// settings, connection set-up, USB ids and capability answers. Packets,
// start-up, machine control, job encoding and controller files are built on
// this class in files of their own.

#include "CoreGui/laser/protocol.h"

#include <cstdint>
#include <memory>
#include <optional>

class DspProgress;

struct TopwisdomScrambleTable
{
    // The default is the family's one candidate.
    static constexpr int kCandidates = 1;
    uint8_t defaultValue = 0;
    uint8_t candidate(int) const { return defaultValue; }
};
// Tests may change it.
TopwisdomScrambleTable &topwisdomScrambleTable();

class Protocol_Topwisdom : public Protocol
{
    Q_OBJECT
public:
    Protocol_Topwisdom();
    ~Protocol_Topwisdom() override;

    bool GetTCPPort(quint16 &port) const override;
    bool usbIds(QList<quint32> &ids) const override;
    void setConnection(Connection *c) override;
    void loadDeviceSettings() override;
    QString name() const override { return QStringLiteral("TopWisdom"); }

    int laserCount() const override { return 1; }
    int laserOutputMode() const override { return 1; }
    int rotaryAxisUnits(int axis) const override { return axis == 1 ? 2 : 0; }

    bool isConnected() const override;
    bool isReady() const override { return controllerFound; }
    bool canSend() const override { return connection != nullptr; }
    float jobProgress() const override { return progress; }
    // The controller reports neither a running job nor its end: busy from a
    // job this program started until a stop went out (or it connects again).
    bool isBusy() const override { return jobStarted; }
    // The pause is one toggle and the controller reports no pause: paused
    // from a toggle this program sent until the next one, a stop or a job.
    bool isPaused() const override { return pauseToggled; }

    // Capability answers.
    bool supportsRotary() const override { return false; }
    bool supportsMachineSettings() const override { return true; }
    void machineSettingsLayout(QList<ControllerSetting> &rows) const override;
    bool supportsJogZ() const override { return true; }
    bool supportsJogA() const override { return true; }
    bool supportsDiagonalJog() const override { return true; }
    bool supportsJogStepA() const override { return true; }
    bool supportsJogStepB() const override { return true; }
    bool supportsContinuousFrame() const override { return true; }
    bool supportsAutoAirAssist() const override { return true; }
    bool supportsBoundsCheck() const override { return true; }
    bool supportsControllerFiles() const override { return true; }
    bool filesAddressedByIndex() const override { return true; }
    bool supportsMinPower() const override { return true; }
    bool supportsAxisCalibration() const override { return true; }
    bool axisCalibrationDivides() const override { return true; }
    bool supportsReadSimParams() const override { return true; }
    bool supportsRubberBandFrame() const override { return true; }

    // The controller has no Z move to make.
    bool JogZ(float, float, float, int) override { return true; }
    bool focusZ(float) override { return true; }

    // Start-up: settings, the scramble value by the bed-size query, the
    // found message.
    bool init() override;
    // The bed size from the controller; false unless the reply holds it.
    bool readBedSize();
    // Machine control. Moves go to absolute targets; a relative one reads
    // the position first. Pause and resume send the same toggle.
    bool position(float &x, float &y, std::optional<float> &z, std::optional<float> &u) override;
    bool positionXY(float &x, float &y) override;
    bool JogXY(float x, float y, float speed, float power, int originType) override;
    bool jog(char axis, float direction, float speed) override;
    bool jogCancel() override;
    bool home(float speed) override;
    bool clearUserOrigin() override;
    bool pause() override;
    bool resume() override;
    bool stop() override;
    bool readPositionAxes(float &x, float &y, std::optional<float> *z, std::optional<float> *u);
    bool sendJogKey(QByteArray keyBytes);
    // Controller settings: the registers behind the settings rows, read
    // and written; an edit that does not fit its register is refused before
    // anything is sent.
    bool readSettingRegisters(QList<QPair<uint16_t, int32_t>> &pairs);
    bool sendSettingRegisters(const QList<QPair<uint16_t, int32_t>> &pairs);
    bool readMachineSettings(MachineSettingValues &values) override;
    bool writeMachineSettings(MachineSettingValues &values) override;
    bool userOrigin(Point2 &p) override;
    bool frame(const QList<Point2> &points, const FrameOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;
    QString machineFileType() const override;
    QStringList machineFileFilter() const override;
    int sendJobData(const QByteArray &data, bool flagA, bool flagB) override;
    bool GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag) override;

    // Packet transport. The helpers expect the caller to hold the connection.
    void setScrambleValue(uint8_t value);
    void scramble(char *buffer, int length) const;
    bool sendPacket(char *buffer, int length, QByteArray &reply, int expectedReply);
    bool readReply(QByteArray &reply, int expectedLength, int timeoutMs);
    bool sendByte(uint8_t b);
    bool sendCommand(uint16_t command);
    bool sendMove(int32_t value1, int32_t value2);
    // Header 0 0, the speed (mm/s) and the four laser powers at none: how a
    // move and a frame begin.
    static QByteArray speedPacket(float speed);
    void showProgress(int maximum, const QString &label, bool cancellable = false);
    void closeProgress();
    // Scrambles a framed packet and sends it.
    bool sendFramed(QByteArray packet, QByteArray &reply, int expectedReply);
    std::unique_ptr<DspProgress> progressDialog;
    // Held while the progress window is open: its modal updates run the
    // window's events, so the machine counts as in use.
    std::optional<TransferWait> progressWait;

    // The acknowledge and reply wait outside a transfer; tests shorten it.
    static constexpr int kAckWaitMs = 1000;
    int ackWaitMs = kAckWaitMs;

    // Jobs kept in controller memory; see Protocol_Ruida for the flags.
    int uploadFile(const QByteArray &data, bool isScrambled, bool runAfter) override;
    bool listControllerFiles(QList<ControllerFile> &files, bool withTimes) override;
    bool runControllerFileByIndex(int index) override;
    bool runControllerFileByName(const QByteArray &name) override;
    bool deleteControllerFileByIndex(int index) override;
    bool deleteControllerFileByName(const QByteArray &name) override;
    bool deleteAllControllerFiles() override;
    QMap<char, int> axisSettingNumbers(const QMap<int, double> &settings) const override;
    // A sent job always starts; a stored one only with runAfter.
    int transferJob(const QByteArray &job, bool isScrambled, bool upload, bool runAfter);
    bool findControllerFile(const QByteArray &name, int &index);

    static constexpr const char *kLibusbIds = "8222:8137";
    static constexpr uint8_t kOutEndpoint = 0x02;
    static constexpr uint8_t kInEndpoint = 0x82;
    static constexpr int kSerialBaud = 19200;

    float bedWidth = 0.0f, bedHeight = 0.0f; // mm, from the controller
    int progressMaximum = 0;
    bool detectionNeeded = true;
    bool controllerFound = false;
    bool inTransfer = false;
    uint8_t scrambleValue;
    uint16_t scrambleValue16; // the value in both halves, for packet ids
    int candidateIndex = 0;
    int replyHeaderLength = 0;
    int fixedTimeoutMs = 5000;
    float progress = -1.0f;

    // Device settings.
    bool enableZ = false;
    bool relativeZOnly = true;
    bool optimizeZ = false;
    uint16_t machineSignature = 0; // "MachineSignature"

    // The axis of the running continuous jog, for its stop key (0: none).
    char jogAxis = 0;
    // A job this program started and no stop has ended.
    bool jobStarted = false;
    bool pauseToggled = false;
    bool togglePause(bool toPaused);
};

Protocol *createProtocol_Topwisdom();
