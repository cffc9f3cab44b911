#pragma once

// A plain TCP client for controllers on Ethernet or Wi-Fi; a worker thread
// connects, reconnects and moves bytes, so callers never block on the network.

#include "CoreGui/laser/connection/connection.h"

#include <QAbstractSocket>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class HostLookup;

// What a worker and its connection share. The worker holds its own share,
// so a worker left behind by a close it did not answer in time keeps what
// it still writes to.
struct TcpLinkState
{
    explicit TcpLinkState(int receivedCapacity, int outgoingCapacity)
        : received(receivedCapacity), outgoing(outgoingCapacity)
    {
    }
    RingBuffer received;
    RingBuffer outgoing;
    std::atomic<int> linkLosses{0};
};

class NetworkThread : public QThread
{
    Q_OBJECT
public:
    NetworkThread(const QString &host, quint16 port, std::shared_ptr<TcpLinkState> link);

    std::atomic<bool> quit{false};
    std::atomic<bool> connected{false};

protected:
    void run() override;

private:
    const QString m_host;
    const quint16 m_port;
    const std::shared_ptr<TcpLinkState> m_link;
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
    int linkLossCount() const override { return m_link->linkLosses.load(); }

    // How long one connect attempt may take, a host name's look-up
    // included; tests lengthen it to show that a close gives the attempt up.
    static inline int connectWaitMs = 1500;

private:
    NetworkThread *m_worker = nullptr;
    QString m_host;
    std::shared_ptr<TcpLinkState> m_link;
};

// read and readLine over a received ring, shared by the ring-based transports.
bool readRing(RingBuffer &ring, QByteArray &buf);
bool readRingLine(RingBuffer &ring, QByteArray &line);

class QTcpSocket;
// The workers' connect: a host name's look-up, then each address in turn,
// up to ms in all, given up within a few milliseconds once quit is set. A
// look-up that outlasts the attempt is kept in lookup and waited for again
// by the next one, so a slow name service is asked once. True with socket
// connected; false with why in the two outputs.
bool connectSocket(QTcpSocket &socket, const QString &host, quint16 port, int ms, const std::atomic<bool> &quit,
                   std::shared_ptr<HostLookup> &lookup, QString *errorText = nullptr,
                   QAbstractSocket::SocketError *error = nullptr);
