#pragma once

// What every transport between a controller protocol and its machine offers,
// and the ring buffer the threaded transports queue bytes in.

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// A fixed ring of bytes shared by a caller and a worker thread; every
// operation runs under the ring's own mutex and never allocates.
class RingBuffer
{
public:
    explicit RingBuffer(int capacity);

    void reset();
    // Stores as much as fits (a full ring takes 0 bytes); returns the count.
    int put(const char *src, int n);
    int take(char *dst, int n);
    // Takes one line with the whole run of CR/LF bytes ending it, or nothing
    // when no line end lies within the first max bytes.
    int takeLine(char *dst, int max);

    int count() const;
    int capacity() const { return m_capacity; }
    int freeSpace() const;
    uint32_t writeIndex() const;
    uint32_t readIndex() const;

private:
    int takeLocked(char *dst, int n);

    mutable QMutex m_mutex;
    std::vector<char> m_data;
    uint32_t m_writeIndex = 0;
    uint32_t m_readIndex = 0;
    int32_t m_count = 0;
    const int32_t m_capacity;
};

class Connection : public QObject
{
    Q_OBJECT
public:
    Connection() = default;
    ~Connection() override = default;

    virtual int connectionType() const = 0;
    virtual void close() {}
    // Largest payload one write should carry; 0 when the transport sets none.
    virtual int maxPacketSize() { return 0; }
    virtual bool isDevicePresent() { return true; }
    virtual bool isOpen() = 0;
    virtual bool open(int timeoutMs) = 0;
    virtual void start() = 0;
    virtual void closeAndDiscard() = 0;
    virtual void closeWhenFlushed() { closeAndDiscard(); }
    virtual QString statusText() { return QString(); }
    virtual void resetDevice() {}
    // How many bytes were accepted (fewer than len when the queue is full).
    virtual int write(const char *data, int len) = 0;
    virtual void waitForWriteSpace(int bytes) { Q_UNUSED(bytes) }
    virtual void flush() {}
    virtual void waitForBytesWritten(int timeoutMs) { Q_UNUSED(timeoutMs) }
    // Appends every received byte; true when at least one was appended.
    virtual bool read(QByteArray &buf) = 0;
    // Replaces line with one received line, line-end bytes included.
    virtual bool readLine(QByteArray &line) = 0;

    // The bridge worker's report that the bridge was not found.
    virtual bool isRelayUnreachable() const { return false; }
    // Links lost after they were up: a job stream that sees this grow stops
    // instead of sending the rest of a job into a controller that may have reset.
    virtual int linkLossCount() const { return 0; }

    void setPorts(quint16 localPort, quint16 remotePort);
    quint16 localPort() const { return m_localPort; }
    quint16 remotePort() const { return m_remotePort; }

    // Only the protocols' use guard reads and changes it.
    int32_t useCount = 0;

protected:
    // start, then wait in 15 ms steps until open, the time-out, or stop().
    bool waitUntilOpen(int timeoutMs, const std::function<bool()> &stop = {});

    quint16 m_localPort = 0;
    quint16 m_remotePort = 0;
};

// The connection of devices that are not connected: nothing ever flows.
class Connection_None : public Connection
{
    Q_OBJECT
public:
    int connectionType() const override { return 10; }
    bool isOpen() override { return false; }
    bool open(int) override { return false; }
    void start() override {}
    void closeAndDiscard() override {}
    int write(const char *, int) override { return 0; }
    bool read(QByteArray &) override { return false; }
    bool readLine(QByteArray &) override { return false; }
};

// The traffic log: bytes in hexadecimal after their prefix ("O:", "I:",
// "  I:", " II:"), written only while the debug log is on.
void logTraffic(const char *prefix, const char *data, int len);

// A new connection for a connection-type id (the caller owns it), or null for
// an unknown id or a type whose transport is not built.
Connection *createConnection(int id, bool threadedSerial);
