#pragma once

// The JCZ galvo protocol (LMC boards over raw USB) and its board thread:
// board commands, list batching into packets, list execution, status and
// input reads, USB-Lite start-up, the external axis and the two field
// correction tables. The galvo job output, the thread loop and the board's
// other services are built on these classes; until then their hooks do
// nothing or answer false.

#include "CoreGui/laser/galvo/inputlatch.h"
#include "CoreGui/laser/placeholderprotocol.h"
#include "app/core/matrix2.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class Connection;

// Whether an advanced framing dialog exists; set by that dialog.
bool advancedFrameOpen();
void setAdvancedFrameOpen(bool open);

class Protocol_JCZFiber_Thread : public QThread
{
    Q_OBJECT
public:
    explicit Protocol_JCZFiber_Thread(Connection *c = nullptr) : connection(c) {}
    ~Protocol_JCZFiber_Thread() override = default;

    // Board commands: opcode, then five 16-bit words, little-endian.
    static constexpr int kCommandBytes = 12;
    static constexpr int kReplyBytes = 8;
    static constexpr int kPacketBytes = 3072; // 256 list commands
    static QByteArray packCommand(uint16_t opcode, uint16_t p1 = 0, uint16_t p2 = 0, uint16_t p3 = 0,
                                  uint16_t p4 = 0, uint16_t p5 = 0);
    // A field position in galvo units as the board's word.
    static uint16_t positionWord(int32_t p) { return uint16_t((p + 32768) & 0xFFFF); }

    // An immediate command: the board answers each with 8 bytes, which are
    // read back and whose status byte is decoded. False when disconnected,
    // when the write failed twice, or without a reply of more than 6 bytes.
    bool sendImmediate(uint16_t opcode, uint16_t p1 = 0, uint16_t p2 = 0, uint16_t p3 = 0,
                       uint16_t p4 = 0, uint16_t p5 = 0);
    QByteArray lastReply;
    void decodeStatus(uint8_t status);
    bool readStatus();
    bool readInputs();       // 0x25 into inputWord
    bool readHeadPosition(); // 0x0C into headX, headY (32768 without a reply)

    // List commands, collected into packets under the batch mutex.
    void queueListCommand(uint16_t opcode, uint16_t p1 = 0, uint16_t p2 = 0, uint16_t p3 = 0,
                          uint16_t p4 = 0, uint16_t p5 = 0);
    void flushListBuffer(bool final);
    void queueLongDelay(int64_t microseconds);
    void queueJumpSpeed(double mmPerSecond);
    void queueMarkSpeed(double mmPerSecond);
    void queueJumpTo(double x, double y, bool applyDelay);
    void queueMarkTo(double x, double y);
    void queueLaserPower(double power, bool force);
    int32_t jumpDelayFor(double distance) const;

    // List execution and board control, run by the thread loop.
    void startJobExecution();
    void sendNextPacket();
    void pauseList();
    void resumeList();
    void endJob();
    void runAxisMove();
    bool startupSequenceUsbLite();

    // Services of the galvo devices that are not built yet: they do nothing
    // or answer false.
    virtual void sendBoardStartupParameters() {}
    virtual void prepareAxis() {}
    virtual void applyOutputModes() {}
    virtual void restoreOutputMode() {}
    virtual void finishOutputSequence() {}
    virtual void raiseJobDoneOutput() {}
    virtual void sendEndOfJobLaserParameters() {}
    virtual void resetListState() {}
    virtual void checkExternalInputs() {}
    virtual void runStopRoutine() {}
    virtual bool skipLaserEnableAtStart() const { return false; }
    // Called when the axis-busy flag falls and when a job or move changes state.
    virtual void raiseStateChanged() { ++stateChangedCount; }

    Connection *connection = nullptr; // not owned

    struct ListPacket
    {
        QByteArray bytes;
        bool final = false;
    };
    QByteArray listBuffer;              // guarded by batchMutex
    std::deque<ListPacket> packetQueue; // guarded by batchMutex
    QMutex batchMutex;
    int queuedPackets = 0;              // guarded by batchMutex
    int packetsSent = 0;                // handed to the board in this job

    // Requested operation: 2 start, 3 pause, 4 resume, 5 stop, 6 end,
    // 7 axis move, 8 position read, 9 job-done output; 0 none.
    std::atomic<int> commandState{0};
    std::atomic<int> threadMode{kModeIdle};
    static constexpr int kModeIdle = 3;
    static constexpr int kModeRunning = 4;
    std::atomic<bool> disconnected{false};
    std::atomic<bool> ready{false}, busy{false}, paused{false}, axisBusy{false};
    std::atomic<int> stateChangedCount{0};
    bool jobStarted = false;
    bool laserEnableSent = false; // 0x33 with 1 went out at the start
    QElapsedTimer jobTimer;

    // Last values sent; -1 is "nothing sent yet".
    int32_t lastJumpSpeed = -1, lastMarkSpeed = -1, lastJumpDelay = -1;
    int32_t lastPower = -1;       // laser types 0 and 2
    int32_t lastAnalogPower = -1; // laser types 1 and 3
    int32_t lastX = 0, lastY = 0;        // galvo units
    int32_t lastWordX = -1, lastWordY = -1;
    double lastAngle = 0.0;
    bool hasLastAngle = false;

    double speedScale = 1.0; // galvo units per mm
    int32_t minJumpDelay = 0, maxJumpDelay = 0, maxJumpDistance = 0, jumpDelayRange = 0; // µs, units
    int laserType = 0, fiberType = 0;
    double pulsePeriodNs = 0.0, uvMinPulse = 0.0, uvMaxPulse = 0.0;
    uint16_t outputPort = 0;
    int jobRunningBit = -1, jobDoneBit = -1; // -1: not configured
    bool jobRunningInverted = false, jobDoneInverted = false;
    bool jobOutputMode = false, frameOutputMode = false; // the device's two output modes
    int boardKind = 0;

    // The external axis move.
    bool axisMovePending = false;
    uint16_t axisSpeedWord1 = 0, axisSpeedWord2 = 0, axisAccelWord = 0;
    int32_t axisDistance = 0;

    uint16_t inputWord = 0;
    uint16_t headX = 32768, headY = 32768;

    InputLatch frameLatch{QStringLiteral("Frame"), false, true};
    InputLatch markLatch{QStringLiteral("Mark"), true, true};
    InputLatch stopLatch{QStringLiteral("Stop"), false, false};
    InputLatch doorLatch{QStringLiteral("Door"), false, false};

    // Tests leave out the real 1 ms waits.
    bool sleepBetweenPolls = true;
    static constexpr int kMaxWaitPolls = 100000;
    int maxWaitPolls = kMaxWaitPolls;

protected:
    void run() override {}

private:
    // A speed word, queued only when it differs from the last one sent.
    void queueSpeed(uint16_t opcode, double mmPerSecond, int32_t &last);
    bool writeCommand(const QByteArray &command);
    void nap();
};

// The machine operations belong to the galvo job output; until it is built
// they answer as a board not reached.
class Protocol_JCZFiber : public PlaceholderProtocol
{
    Q_OBJECT
public:
    Protocol_JCZFiber();
    ~Protocol_JCZFiber() override;

    // The external inputs, through the thread's latches; false without a
    // thread, the door also while its input is not wired.
    bool externalFrameTriggered() override { return thread && thread->frameLatch.consume(); }
    bool externalStartTriggered() override { return thread && thread->markLatch.consume(); }
    bool externalStopTriggered() override { return thread && thread->stopLatch.consume(); }
    bool isDoorOpen() override { return thread && doorProtectPortBit != -1 && thread->doorLatch.consume(); }
    int doorProtectPortBit = -1; // "DoorProtectPortBit"

    // The board type the thread's detection recorded; 0 without a
    // connection or a thread.
    int boardType() const;
    static QString boardName(int type);

    void queueMoveTo(bool laserOn, const Point2 &mm);
    void buildCorrectionTables();
    // Loads the correction file named in the device settings; not built yet.
    virtual bool loadCorrectionFile() { return false; }

    static constexpr double kCorrectionAngle = 0.05235987715423107; // 3°
    static constexpr int kCorrectionSide = 65;
    static constexpr int kCorrectionWords = kCorrectionSide * kCorrectionSide;

    std::unique_ptr<Protocol_JCZFiber_Thread> thread;
    Matrix2 fieldMatrix;
    float Galvo_1_Bulge = 1.0f, Galvo_2_Bulge = 1.0f;
    float Galvo_1_Skew = 1.0f, Galvo_2_Skew = 1.0f;
    float Galvo_1_Trapezoid = 1.0f, Galvo_2_Trapezoid = 1.0f;
    std::vector<uint16_t> correction1, correction2; // empty: no correction
    bool correctionFileLoaded = false;
    bool correctionChanged = false;
    std::atomic<bool> correctionResendNeeded{false};
};

Protocol *createProtocol_JCZFiber();
