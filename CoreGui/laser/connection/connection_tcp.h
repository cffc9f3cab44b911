#pragma once

// A plain TCP client for controllers on Ethernet or Wi-Fi; a worker thread
// connects, reconnects and moves bytes, so callers never block on the network.

#include "CoreGui/laser/connection/connection.h"

#include <QAbstractSocket>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class Connection_TCP;

class NetworkThread : public QThread
{
    Q_OBJECT
public:
    NetworkThread(Connection_TCP *owner, const QString &host, quint16 port, RingBuffer *received,
                  RingBuffer *outgoing);

    std::atomic<bool> quit{false};
    std::atomic<bool> connected{false};

protected:
    void run() override;

private:
    Connection_TCP *m_owner;
    const QString m_host;
    const quint16 m_port;
    RingBuffer *m_received;
    RingBuffer *m_outgoing;
};

class Connection_TCP : public Connection
{
    Q_OBJECT
public:
    Connection_TCP();
    ~Connection_TCP() override;

    // Closes first. The text may be an address or a host name: the worker
    // resolves it while it connects.
    void setHost(const QString &address);
    QString host() const { return m_host; }

    int connectionType() const override { return 3; }
    void close() override;
    bool isOpen() override;
    bool open(int timeoutMs) override;
    void start() override;
    void closeAndDiscard() override;
    int write(const char *data, int len) override;
    void waitForWriteSpace(int bytes) override;
    bool read(QByteArray &buf) override;
    bool readLine(QByteArray &line) override;
    int linkLossCount() const override { return m_linkLosses.load(); }

    // How long one connect attempt may take; tests lengthen it to show that
    // a close gives the attempt up.
    static inline int connectWaitMs = 1500;

private:
    friend class NetworkThread;

    NetworkThread *m_worker = nullptr;
    QString m_host;
    std::unique_ptr<RingBuffer> m_received;
    std::unique_ptr<RingBuffer> m_outgoing;
    std::atomic<int> m_linkLosses{0};
};

// read and readLine over a received ring, shared by the ring-based transports.
bool readRing(RingBuffer &ring, QByteArray &buf);
bool readRingLine(RingBuffer &ring, QByteArray &line);

class QTcpSocket;
// The workers' connect: each address of host in turn, up to ms in all, given
// up within a few milliseconds once quit is set (a host name's look-up
// itself is not). True with socket connected; false with why in the two
// outputs.
bool connectSocket(QTcpSocket &socket, const QString &host, quint16 port, int ms, const std::atomic<bool> &quit,
                   QString *errorText = nullptr, QAbstractSocket::SocketError *error = nullptr);
