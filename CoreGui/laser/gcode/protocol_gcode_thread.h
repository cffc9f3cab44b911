#pragma once

// The worker that owns all traffic with one G-code controller: it wakes the
// controller, runs the connect steps, homes, polls while idle, sends the
// commands and jobs the GUI thread hands over, and publishes its state.

#include "app/core/toolmodel.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <cstdint>

class Connection;
class Protocol_GCode_Base;

class Protocol_GCode_Thread : public QThread
{
    Q_OBJECT
public:
    // 0 disconnected, 1 connecting, 4 ready, 5 awaiting reply, 6 streaming.
    enum State : uint32_t { Disconnected = 0, Connecting = 1, Ready = 4, AwaitingReply = 5, Streaming = 6 };

    explicit Protocol_GCode_Thread(Protocol_GCode_Base *owner);
    ~Protocol_GCode_Thread() override;

    void run() override;
    virtual void parseStatusReport(const QByteArray &line) { Q_UNUSED(line) }
    virtual void parseProbeReply(const QByteArray &line) { Q_UNUSED(line) }
    virtual void parseToolOffsetReply(const QByteArray &line) { Q_UNUSED(line) }
    virtual bool isProbeReply(const QByteArray &) const { return false; }
    virtual bool isToolOffsetReply(const QByteArray &) const { return false; }
    // Stand-in (G-code II): the error and alarm texts.
    virtual void reportFirmwareError(const QByteArray &line) { Q_UNUSED(line) }
    // A custom owner of flavour 5.
    virtual bool isSmoothieDialect() const;
    // A custom owner of a GRBL kind.
    virtual bool isGrblDialect() const;

    // Writes the owner's pending command (chunked from 1024 bytes on).
    void sendCommandBuffer();
    // Stand-in (G-code II): one reply line; true when it answers a sent line.
    bool classifyReply(const QByteArray &line, bool echo, bool count);
    // Reads every available line: answers, banners, and the resend of a lone
    // "?" that got no answer. Identification comes with G-code II.
    void handleGreeting();
    // Writes the position query and waits up to 200 ms for its "ok".
    void requestPosition();
    // Stand-in (G-code II): drops the queued job.
    virtual void streamJob();
    void logState(const char *text) const;

    std::atomic<uint32_t> syncMode{0};
    std::atomic<bool> quitRequested{false};
    Protocol_GCode_Base *const owner; // not owned: the owner owns the thread
    Connection *connection = nullptr; // not owned
    std::atomic<bool> collectReplies{false};
    QByteArray collectedText;
    QByteArray realtimeQueue; // guarded by realtimeMutex
    QMutex realtimeMutex;
    std::atomic<uint32_t> state{Disconnected};
    std::atomic<uint32_t> targetBufferSize{0};
    std::atomic<uint32_t> clusterSize{8};
    std::atomic<bool> bannerSeen{false};
    std::atomic<bool> replySeen{false};
    std::atomic<bool> echoToConsole{false};
    std::atomic<bool> portFailureReported{false};
    QMap<int32_t, float> firmwareSettings;
    uint32_t initStep = 0;
    std::atomic<bool> statusQueryPending{false};
    QElapsedTimer statusQueryTimer;
    std::atomic<bool> m100Mode{false};
    QElapsedTimer statusPollTimer;
    std::atomic<bool> busy{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> abortRequested{false};
    std::atomic<bool> errorSeen{false};
    std::atomic<bool> resetRequired{false};
    std::atomic<bool> pauseRequested{false};
    std::atomic<bool> onlineState{false};
    std::atomic<bool> statusPollSuppressed{false};
    std::atomic<float> progress{1.0f};
    std::atomic<float> segmentBaseSeconds{0.0f};
    std::atomic<float> elapsedSeconds{-1.0f};
    std::atomic<float> remainingSeconds{-1.0f};
    std::atomic<float> estimatedSeconds{0.0f};
    std::atomic<uint32_t> machineState{0};
    QList<ToolPosition> probeResults;

protected:
    void post(const QString &text, int level) const;
    // Sleeps ms, or less when the thread must quit.
    void pause(int ms) const;
    // Writes all of data unless the connection closes or the thread must
    // quit; a short write is continued, never dropped.
    bool writeAll(const char *data, int len);
    void echo(const QByteArray &bytes) const;
    void scanUnitsMode(const QByteArray &command);

private:
    void runConnectStep();
    void runStream();
    void dropConnection();

    QByteArray m_wakeUp;
};

class Protocol_GCode_Thread_Grbl : public Protocol_GCode_Thread
{
    Q_OBJECT
public:
    explicit Protocol_GCode_Thread_Grbl(Protocol_GCode_Base *owner);
    bool isProbeReply(const QByteArray &line) const override { return line.startsWith("[PRB:"); }
    bool isToolOffsetReply(const QByteArray &line) const override
    {
        return line.startsWith("[TLO:");
    }
    bool isGrblDialect() const override { return true; }

    // The state word of a status report to its number ("Idle" 1 ... "Sleep" 8).
    static const QMap<QByteArray, int> &stateNames();
};

class Protocol_GCode_Thread_Marlin : public Protocol_GCode_Thread
{
    Q_OBJECT
public:
    using Protocol_GCode_Thread::Protocol_GCode_Thread;
};

class Protocol_GCode_Thread_Smoothie : public Protocol_GCode_Thread
{
    Q_OBJECT
public:
    using Protocol_GCode_Thread::Protocol_GCode_Thread;
    bool isSmoothieDialect() const override { return true; }
};

// The Faelite Pro's thread, with the values of its status fields.
class Protocol_GCode_Thread_Faelite3 : public Protocol_GCode_Thread
{
    Q_OBJECT
public:
    using Protocol_GCode_Thread::Protocol_GCode_Thread;
    bool isSmoothieDialect() const override { return true; }

    QByteArray machineType;  // "MTYP"
    QByteArray machineStatus; // "MSTA"
    float laserTemperature = 20.0f; // "LTMP"
    float nozzleValue = 30.0f;      // "LNOZ"
    int32_t ssdfValue = 0;          // "SSDF"
    int32_t lidValue = 1;           // "MLID"
    QByteArray lastNetworkReply;
};

// The xTool thread speaks the M100 handshake from the start.
class Protocol_GCode_Thread_XTool : public Protocol_GCode_Thread
{
    Q_OBJECT
public:
    explicit Protocol_GCode_Thread_XTool(Protocol_GCode_Base *owner);
};
