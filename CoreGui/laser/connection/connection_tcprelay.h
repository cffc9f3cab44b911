#pragma once

// DSP controllers behind the network bridge: one TCP stream of messages, each
// a type byte, a big-endian 16-bit length and the payload (port 5005).

#include "CoreGui/laser/connection/connection.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

struct RelayMessage
{
    quint8 type = 0; // 'L' for what the connection writes
    QByteArray payload;
};

// A message list under its own mutex.
struct RelayQueue
{
    QMutex mutex;
    QList<RelayMessage> messages;

    bool isEmpty()
    {
        QMutexLocker lock(&mutex);
        return messages.isEmpty();
    }
    qsizetype size()
    {
        QMutexLocker lock(&mutex);
        return messages.size();
    }
    void clear()
    {
        QMutexLocker lock(&mutex);
        messages.clear();
    }
};

class HostLookup;

// What a relay worker and its connection share; the worker holds its own
// share, as the TCP worker does.
struct RelayLinkState
{
    RelayQueue received;
    RelayQueue outgoing;
    std::atomic<int> linkLosses{0};
};

class NetworkThread_R : public QThread
{
    Q_OBJECT
public:
    NetworkThread_R(const QString &host, quint16 port, std::shared_ptr<RelayLinkState> link);

    std::atomic<bool> quit{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> txDrained{true};
    std::atomic<bool> unreachable{false};

protected:
    void run() override;

private:
    bool connectBridge();
    void dropSocket();

    const QString m_host;
    const quint16 m_port;
    const std::shared_ptr<RelayLinkState> m_link;
    RelayQueue *const m_received;
    RelayQueue *const m_outgoing;
    class QTcpSocket *m_socket = nullptr;
    std::shared_ptr<HostLookup> m_lookup;
    QByteArray m_pending;
    int m_expectedLength = 0;
    quint8 m_pendingType = 0;
    bool m_everConnected = false;
};

class Connection_TCP_Relay : public Connection
{
    Q_OBJECT
public:
    // The frame buffer holds 3 header bytes and this much payload.
    static constexpr int kMaxPayload = 2048;

    Connection_TCP_Relay();
    ~Connection_TCP_Relay() override;

    // Closes first; an address or a host name.
    void setHost(const QString &address);
    QString host() const { return m_host; }

    int connectionType() const override { return 4; }
    void close() override;
    bool isOpen() override;
    bool open(int timeoutMs) override;
    void start() override;
    void closeAndDiscard() override { close(); }
    void closeWhenFlushed() override;
    // Queues one message (len means queued, as a datagram handed to a socket
    // means sent: the DSP transport's acknowledgements find a loss). A message
    // longer than the frame buffer is refused with 0.
    int write(const char *data, int len) override;
    void waitForBytesWritten(int timeoutMs) override;
    bool read(QByteArray &buf) override;
    bool readLine(QByteArray &line) override { return read(line); }
    bool isRelayUnreachable() const override;
    int linkLossCount() const override { return m_link->linkLosses.load(); }

private:
    NetworkThread_R *m_worker = nullptr;
    QString m_host;
    std::shared_ptr<RelayLinkState> m_link;
};
