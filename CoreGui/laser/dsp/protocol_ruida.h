#pragma once

// The Ruida device type: its per-device state and defaults, device settings,
// connection set-up, ports and USB ids, model table and capability answers.
// Packets, start-up, machine control, job encoding and controller files are
// built on this class in files of their own.

#include "CoreGui/laser/dsp/ruidamodel.h"
#include "CoreGui/laser/protocol.h"

#include <memory>
#include <optional>

class DspProgress;

class Protocol_Ruida : public Protocol
{
    Q_OBJECT
public:
    Protocol_Ruida();
    ~Protocol_Ruida() override;

    bool networkPorts(quint16 &localPort, quint16 &remotePort) const override;
    bool GetTCPPort(quint16 &port) const override;
    bool usbIds(QList<quint32> &ids) const override;
    void setConnection(Connection *c) override;
    void loadDeviceSettings() override;
    QStringList controllerModels() const override;
    QString name() const override { return QStringLiteral("Ruida"); }

    int laserCount() const override;
    int laserOutputMode() const override;
    int controllerModelNumber() const override { return model; }
    bool supportsRotaryAxis(int axis) const override;
    int rotaryAxisUnits(int axis) const override;

    bool isConnected() const override;
    bool isReady() const override { return controllerFound; }
    bool canSend() const override { return connection != nullptr; }
    float jobProgress() const override { return progress; }

    // Capability answers.
    bool capabilityFlagA() const override { return true; }
    bool capabilityFlagJ() const override { return false; }
    bool supportsUAxis() const override { return model != RDLC320 && model != KT332N; }
    bool supportsUAxisControls() const override { return supportsUAxis(); }
    bool supportsRotary() const override { return model != RDLC320; }
    bool supportsRotaryReadBack() const override { return true; }
    bool supportsMachineSettings() const override { return true; }
    void machineSettingsLayout(QList<ControllerSetting> &rows) const override;
    bool supportsControllerInfo() const override { return true; }
    int jogMode() const override { return 2; }
    bool supportsJogZ() const override { return true; }
    bool supportsJogA() const override { return true; }
    bool supportsDiagonalJog() const override { return true; }
    bool supportsJogStepA() const override { return true; }
    bool supportsJogStepB() const override { return true; }
    bool zJogInverted() const override { return true; }
    bool hasZAxis() const override { return true; }
    bool supportsNegativeZ() const override { return false; }
    bool supportsJobStartDelay() const override { return true; }
    bool supportsCutThrough() const override { return true; }
    bool supportsFrequencyOverride() const override { return true; }
    bool supportsDefaultSpeed() const override { return true; }
    bool supportsDefaultPower() const override { return true; }
    bool supportsDotMode() const override { return true; }
    bool supportsJobEndDelay() const override { return true; }
    bool supportsFrameBoundsCheck() const override { return true; }
    bool supportsNetworkTimeout() const override { return true; }
    bool supportsContinuousFrame() const override { return true; }
    bool supportsBoundsCheck() const override { return true; }
    bool supportsControllerFiles() const override { return true; }
    bool filesAddressedByIndex() const override { return true; }
    bool supportsFileTimeEstimate() const override { return true; }
    bool supportsFeeder() const override { return true; }
    bool supportsFeedFirst() const override { return true; }
    bool supportsFeedPause() const override { return true; }
    bool supportsMinPower() const override { return true; }
    bool supportsAxisCalibration() const override { return true; }
    bool axisCalibrationDivides() const override { return true; }
    bool supportsReadSimParams() const override { return true; }
    bool supportsRubberBandFrame() const override { return true; }

    // Start-up: settings, detection, the found message and the bed size.
    bool init() override;
    // Machine control. Moves, jogs, home and focus are refused while the
    // controller runs a job.
    bool position(float &x, float &y, std::optional<float> &z, std::optional<float> &u) override;
    bool positionXY(float &x, float &y) override;
    bool JogXY(float x, float y, float speed, float power, int originType) override;
    bool JogZ(float z, float speed, float power, int originType) override;
    bool JogA(float a, float speed, float power, int originType) override;
    bool JogXYZ(float x, float y, float z, float speedXY, float speedZ, float power, int originType) override;
    bool jog(char axis, float direction, float speed) override;
    bool jogCancel() override;
    bool home(float speed) override;
    bool focusZ(float speed) override;
    bool setUserOriginHere(int kind) override;
    bool clearUserOrigin() override;
    bool isPaused() const override;
    bool pause() override;
    bool resume() override;
    bool stop() override;
    // The start key of a continuous jog; the stop key is 0x10 above it.
    bool jogKeyFor(char axis, float direction, uint8_t &key) const;
    // One axis by its D9 sub-code (axis and mode), after speed and power.
    bool moveAxis(uint16_t subCode, float value, float speed, float power);
    bool sendSpeedAndPower(float speed, float power);
    bool readPositionAxes(float &x, float &y, std::optional<float> *z, std::optional<float> *u);
    bool readRunState(uint32_t &word);
    // Controller settings: the registers behind the settings rows, read
    // and written; an edit that does not fit its register is refused before
    // anything is sent.
    bool readSettingRegisters(QList<QPair<uint16_t, int32_t>> &pairs);
    bool sendSettingRegisters(const QList<QPair<uint16_t, int32_t>> &pairs);
    bool readMachineSettings(MachineSettingValues &values) override;
    bool writeMachineSettings(MachineSettingValues &values) override;
    bool userOrigin(Point2 &p) override;
    bool readSimParams(SimSettings &settings) override;
    bool writeScanOffsets(const QList<ScanOffset> &offsets) override;
    // Registers 519 and 523 take 0 after every settings or table write.
    bool writeClosingRegisters();
    // Framing, the rotary registers, the scanning-offset table and the
    // counters.
    bool frame(const QList<Point2> &points, const FrameOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;
    struct FrameTarget
    {
        int32_t x = 0, y = 0;
        bool known = false;
    };
    // Skips what would not move the head.
    bool frameMoveTo(int32_t x, int32_t y, FrameTarget &last);
    bool rotaryEnabled(bool &on) override;
    bool rotarySettings(bool &enabled, int32_t &axis, float &steps, float &diameter) override;
    bool setRotaryEnabled(bool on) override;
    bool setRotarySettings(bool enabled, int32_t axis, float steps, float diameter) override;
    // The switch, with steps and diameter (× 1000) when given.
    bool writeRotary(bool on, const int32_t *steps, const int32_t *diameter);
    bool canReadScanOffsets() const override;
    ScanOffsetCapacity scanOffsetCapacity() const override;
    bool readScanOffsets(QList<ScanOffset> &offsets) override;
    bool scanTableCount(int &count);
    bool controllerInfo(QString &text) override;
    // The frame's wait for the controller to finish; tests shorten them.
    static constexpr int kFrameSettleMs = 500;
    static constexpr int kFramePollMs = 200;
    static constexpr int kFrameWaitLimitMs = 60000;
    int frameSettleMs = kFrameSettleMs;
    int framePollMs = kFramePollMs;
    int frameWaitLimitMs = kFrameWaitLimitMs;
    QString machineFileType() const override;
    QStringList machineFileFilter() const override;
    int sendJobData(const QByteArray &data, bool flagA, bool flagB) override;
    bool GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag) override;

    // Packet transport. The helpers expect the caller to hold the connection.
    static uint8_t unscrambleByte(uint8_t value, uint8_t b);
    static void findScrambleValue(uint8_t &out, uint8_t scrambled, uint8_t plain);
    static void defaultScramblePair(uint8_t pair[2]);
    void setScrambleValue(uint8_t value);
    void scramble(char *buffer, int length) const;
    void unscramble(QByteArray &bytes) const;
    // UDP and the TCP bridge: the links that wait and retry as a network does.
    static bool isNetwork(const Connection *c);
    bool sendPacket(char *buffer, int length);
    bool sendPacketGetAck(char *buffer, int length, uint8_t &received);
    bool readReply(QByteArray &reply, int expectedLength);
    bool readTextReply(QByteArray &reply);
    bool requestSetting(uint16_t address);
    bool readSetting(uint16_t address, QByteArray &reply, int expectedLength, uint8_t &received);
    bool sendCommand(uint16_t command);
    bool sendCommand14(uint16_t command, int32_t value);
    bool sendCommand35(uint16_t command, int32_t value);
    bool writeSetting(uint16_t address, int32_t value);
    bool sendAxisCommand(uint16_t subCode, int32_t value);
    bool sendAxisCommand2(uint16_t subCode, int32_t value1, int32_t value2);
    // One register by the plain request; false unless a whole reply names
    // that register.
    bool readRegister(uint16_t address, int32_t &value);
    // The mainboard firmware text, without the request's four bytes the
    // reply repeats and its closing zero; false unless a whole reply came.
    bool readFirmwareText(QByteArray &text);
    bool readStatusWord(uint32_t &word);
    bool readStatusAndExtents(uint32_t &word);
    bool ensureIdle();
    void showProgress(int maximum, const QString &label, bool cancellable);
    void closeProgress();
    // Makes sure the scramble value is right and the model known; almost
    // every operation runs it first.
    virtual bool detectController();
    // Two reserved bytes, then `command`, scrambled and sent.
    bool sendBytes(const QByteArray &command);

    // Jobs kept in controller memory. The index operations take 0-based
    // indexes. uploadFile's and sendJobData's first flag says the job is in
    // its scrambled file form.
    int uploadFile(const QByteArray &data, bool isScrambled, bool runAfter) override;
    bool listControllerFiles(QList<ControllerFile> &files, bool withTimes) override;
    bool controllerFileOpA(const QByteArray &name, bool flag) override;
    bool runControllerFileByIndex(int index) override;
    bool runControllerFileByName(const QByteArray &name) override;
    bool estimateFileTimeByIndex(int index) override;
    bool estimateFileTimeByName(const QByteArray &name) override;
    bool deleteControllerFileByIndex(int index) override;
    bool deleteControllerFileByName(const QByteArray &name) override;
    bool deleteAllControllerFiles() override;
    QMap<char, int> axisSettingNumbers(const QMap<int, double> &settings) const override;
    // The one routine behind sending to run and storing under a name.
    int transferJob(const QByteArray &job, bool isScrambled, bool toMemory, bool runAfter);
    // `index` is the 0-based index, -1 when no file has the name; false when
    // the controller could not be asked.
    bool findControllerFile(const QByteArray &name, int &index);
    // How many files the controller's memory holds at most: a listing or a
    // search reads no further, whatever the count register says.
    int storableFileCount() const;
    // Bytes per transfer packet on this link, the two reserved bytes included.
    int transferPacketSize(bool toMemory);

    // How long a deletion may keep the controller busy; tests shorten it.
    static constexpr int kDeletionWaitLimitMs = 60000;
    int deletionWaitLimitMs = kDeletionWaitLimitMs;

    static constexpr uint32_t kStatusRunning = 0x1;
    static constexpr uint32_t kStatusPaused = 0x2;
    static constexpr uint32_t kStatusFraming = 0x20000;
    std::unique_ptr<DspProgress> progressDialog;
    // Held while the progress window is open: its modal updates run the
    // window's events, so the machine counts as in use.
    std::optional<TransferWait> progressWait;

    // The acknowledge wait outside a transfer; tests shorten it.
    static constexpr int kAckWaitMs = 1000;
    int ackWaitMs = kAckWaitMs;

    // Allowed list of the serial and FTDI links when they have none.
    static constexpr const char *kAllowedIds = "24577:1027,42151:1317";
    static constexpr int kSerialBaud = 115200;

    quint16 localUdpPort = 40200;
    quint16 remoteUdpPort = 50200;
    float bedWidth = 0.0f, bedHeight = 0.0f; // mm, from the controller
    int progressMaximum = 0;
    bool detectionNeeded = true;
    bool controllerFound = false;
    bool inTransfer = false;
    uint8_t scrambleValue;
    uint8_t ackByte;
    int candidateIndex = 0;
    int networkTimeoutMs = 5000; // "NetworkTimeout"
    float progress = -1.0f;
    int model = RDC644XG;
    QString modelTag;
    uint8_t laserMask = 1; // bit 0 laser 1, bit 1 laser 2
    bool combinedXYMove = true;
    float jobStartDelay = 0.0f, jobEndDelay = 0.0f;

    // Device settings.
    bool enableZ = false;
    bool relativeZOnly = true;
    bool optimizeZ = false;
    bool enableU = false;
    bool varnakPolar = false;
    bool frameBoundsCheck = true;
    bool laser2Enabled = false;

    // The U position the last job left the head at (µm); kept between jobs.
    int32_t lastU = 0;
    // The running continuous jog, for its stop key (0: none).
    char jogAxis = 0;
    float jogDirection = 0.0f;
};

Protocol *createProtocol_Ruida();
