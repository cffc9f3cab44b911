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

class Connection_TCP_Relay;

class NetworkThread_R : public QThread
{
    Q_OBJECT
public:
    NetworkThread_R(Connection_TCP_Relay *owner, const QString &host, quint16 port,
                    RelayQueue *received, RelayQueue *outgoing);

    std::atomic<bool> quit{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> txDrained{true};
    std::atomic<bool> unreachable{false};

protected:
    void run() override;

private:
    bool connectBridge();
    void dropSocket();

    Connection_TCP_Relay *m_owner;
    const QString m_host;
    const quint16 m_port;
    RelayQueue *m_received;
    RelayQueue *m_outgoing;
    class QTcpSocket *m_socket = nullptr;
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
    int linkLossCount() const override { return m_linkLosses.load(); }

private:
    friend class NetworkThread_R;

    NetworkThread_R *m_worker = nullptr;
    QString m_host;
    std::unique_ptr<RelayQueue> m_receivedQueue;
    std::unique_ptr<RelayQueue> m_outgoingQueue;
    std::atomic<int> m_linkLosses{0};
};
