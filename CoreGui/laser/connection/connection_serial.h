#pragma once

// Serial connections: the shared port settings and port selection, the
// direct class driven from its owner's thread, and the threaded class whose
// worker moves bytes between the port and two rings.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/portdiscovery.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QSerialPort;

// Passes when the packed id's product half (low 16 bits) is 0 or the port's
// product id, its vendor half is 0 or the port's vendor id, and the port is a
// serial device node ("/dev/tty*", "/dev/rfcomm*"; pseudo-terminals only from
// an injected list) or one the user entered.
bool serialPortInfoMatches(const SerialPortRecord &port, uint32_t packedId);

class Connection_Serial : public Connection
{
    Q_OBJECT
public:
    // The computer's serial ports without the excluded names (unless the
    // show-excluded switch is on), in the system's order; a port the user
    // entered as a device path comes last.
    static QList<SerialPortRecord> availablePorts(const QString &enteredName = QString());

    // "pid:vid,pid:vid" (decimal, or hexadecimal after "0x") becomes the
    // allowed ids; a text without ':' is the port name instead.
    void setAllowedDevices(const QString &text);

    int connectionType() const override { return 0; }
    // A serial device node is listed (no port is opened).
    bool isDevicePresent() override;

    QString lastPort() const;
    // The port that last failed to open because another program holds it
    // (its lock or exclusive mode); empty once a port opens.
    QString portInUse() const;

    // Set when the port named portName failed to open, cleared on an open.
    std::atomic<bool> portOpenFailed{false};
    bool hardwareFlow = false;
    bool enableDtr = false;
    bool textBased = false;
    int baudRate = 115200;
    int blockSize = 3968;
    QList<uint32_t> allowedIds;
    QString portName;
    // What a controller's greeting starts with ("Grbl " ...). A controller
    // that resets when the port opens greets while the port settles: from
    // the greeting on, those bytes are kept for the reader; only what came
    // before it is dropped as stale.
    QList<QByteArray> greetingStarts;
    // The bytes from the first greeting in stale on; empty without one.
    static QByteArray keptGreeting(const QByteArray &stale, const QList<QByteArray> &starts);

    // Real values the tests read.
    static constexpr int kDtrSettleMs = 1000;
    static constexpr int kResetPulseMs = 200;
    static constexpr int kSearchRetryMs = 250;
    static constexpr int kCloseWaitMs = 2000;

protected:
    // Steps 1-6 of the port opening: the first qualifying port in pass and
    // list order, opened 8N1 with the settings above, or null. stop() is
    // asked before each pass and port (the worker's quit and drain flags).
    std::unique_ptr<QSerialPort> openFirstPort(SerialPortRecord &opened, bool worker,
                                               const std::function<bool()> &stop);
    // After a port opened: DTR at once, or the settle wait (cut short by
    // stop), RTS unless hardware flow, then whatever the device sent is
    // dropped, but for a greeting, which goes to kept. False when stop()
    // became true.
    bool preparePort(QSerialPort &port, const std::function<bool()> &stop, QByteArray &kept);
    void logTrafficBytes(const char *prefix, const QByteArray &bytes) const;
    void logStartRules() const;

    mutable QMutex m_nameMutex;
    QString m_lastPortName; // guarded by m_nameMutex: the worker sets it
    QString m_portInUse;    // guarded by m_nameMutex
};

class Connection_Serial_Sync : public Connection_Serial
{
    Q_OBJECT
public:
    Connection_Serial_Sync();
    ~Connection_Serial_Sync() override;

    void start() override;
    bool open(int timeoutMs) override;
    bool isOpen() override { return m_isPortOpen; }
    void close() override;
    void closeAndDiscard() override { close(); }
    void closeWhenFlushed() override;
    void resetDevice() override;
    int write(const char *data, int len) override;
    void flush() override;
    void waitForBytesWritten(int timeoutMs) override;
    bool read(QByteArray &buf) override;
    bool readLine(QByteArray &line) override;
    bool readLine(QByteArray &line, int timeoutMs);

    // How long readLine without a time-out waits for the next byte of a line.
    static constexpr int kLineByteWaitMs = 1000;

private:
    bool readFailed(const char *when);
    // Moves kept greeting bytes into line, up to a line end; true when a
    // whole line came from them.
    bool takeKeptLine(QByteArray &line);

    std::unique_ptr<QSerialPort> m_port;
    std::unique_ptr<SerialPortRecord> m_portInfo;
    bool m_isPortOpen = false;
    QByteArray m_kept; // a greeting read while the port settled
};

class Connection_Serial_Async;

// Owns its QSerialPort, which it creates, uses and deletes in its own thread.
class SerialThread : public QThread
{
    Q_OBJECT
public:
    explicit SerialThread(Connection_Serial_Async *connection);
    ~SerialThread() override;

    void run() override;

    std::atomic<bool> quit{false};
    std::atomic<bool> finishWhenDrained{false};
    std::atomic<bool> drainRequest{false};
    std::atomic<bool> resetRequest{false};
    std::atomic<bool> flushRequest{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> openFailed{false};
    std::atomic<bool> hasPort{false};

private:
    bool openPort();
    // Drops the port; while the worker keeps running the outgoing bytes go
    // too, since a controller reset by the reopen must not get half a line.
    void releasePort(bool keepRunning);
    void writeStep(int pending, bool &wrote);
    void receiveStep();
    bool stopOpening() const { return quit || finishWhenDrained; }

    Connection_Serial_Async *const m_connection;
    RingBuffer *const m_received;
    RingBuffer *const m_outgoing;
    std::unique_ptr<QSerialPort> m_port;
    std::unique_ptr<SerialPortRecord> m_portInfo;
    int m_blockSize = 3968;
    std::atomic<bool> m_lostLink{false};
    std::vector<char> m_buffer;
};

class Connection_Serial_Async : public Connection_Serial
{
    Q_OBJECT
public:
    Connection_Serial_Async();
    ~Connection_Serial_Async() override;

    void start() override;
    bool open(int timeoutMs) override;
    bool isOpen() override;
    void close() override;
    void closeAndDiscard() override;
    void closeWhenFlushed() override;
    void resetDevice() override;
    int write(const char *data, int len) override;
    void waitForWriteSpace(int bytes) override;
    void flush() override;
    void waitForBytesWritten(int timeoutMs) override;
    bool read(QByteArray &buf) override;
    bool readLine(QByteArray &line) override;
    bool readLine(QByteArray &line, int timeoutMs);
    int linkLossCount() const override { return m_linkLosses; }

    static constexpr int kReceivedRing = 2048;
    static constexpr int kOutgoingRing = 8192;
    static constexpr int kWriteSpaceWaitMs = 1000;
    // How long close waits for the worker before it gives up a drain
    // (kCloseWaitMs); tests shorten it.
    static inline int closeWaitMs = kCloseWaitMs;

private:
    friend class SerialThread;
    void stopWorker(bool drained);

    RingBuffer m_received{kReceivedRing};
    RingBuffer m_outgoing{kOutgoingRing};
    std::unique_ptr<SerialThread> m_thread;
    std::atomic<int> m_linkLosses{0};
};
