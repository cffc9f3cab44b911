// The bridge relay's worker: message framing both ways over one low-delay
// TCP stream, with "unreachable" raised when the bridge is plainly absent.

#include "CoreGui/laser/connection/connection_tcprelay.h"

#include "CoreGui/laser/connection/connection_tcp.h"
#include "CoreGui/laser/connection/hostlookup.h"
#include "CoreGui/laser/protocolsupport.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

// Carries whole messages between two queues and the bridge. On the wire a frame is a type byte, a
// two-byte length with the high byte first, and the payload. The worker sends at most one queued
// message per cycle and rebuilds incoming frames from whatever pieces arrive, queueing each
// finished payload for read. Messages are added and taken under the queue's mutex, while
// atomic-style flags in the worker tell the calling thread about the link, an absent bridge and a
// drained socket.
NetworkThread_R::NetworkThread_R(const QString &host, quint16 port, std::shared_ptr<RelayLinkState> link)
    : m_host(host), m_port(port), m_link(std::move(link)), m_received(&m_link->received),
      m_outgoing(&m_link->outgoing)
{
}

void NetworkThread_R::dropSocket()
{
    if (m_socket) {
        if (m_socket->isOpen())
            m_socket->close();
        delete m_socket;
        m_socket = nullptr;
    }
    // The exchange counts one loss per connection, even if the drop is repeated. A half-built
    // frame goes too, because a new connection starts with a header.
    if (connected.exchange(false))
        ++m_link->linkLosses;
    m_pending.clear();
    m_expectedLength = 0;
}

// True means "go on", not "connected": it is also returned once quit is set, so run has to test
// quit again after the call.
bool NetworkThread_R::connectBridge()
{
    if (quit || (m_socket && m_socket->state() == QAbstractSocket::ConnectedState))
        return true;
    connected = false;
    if (!m_socket)
        m_socket = new QTcpSocket;
    m_socket->abort();
    QString why;
    QAbstractSocket::SocketError e = QAbstractSocket::UnknownSocketError;
    const bool up = connectSocket(*m_socket, m_host, m_port, Connection_TCP::connectWaitMs, quit, m_lookup, &why, &e);
    if (quit)
        return true; // closing: the caller leaves
    if (!up) {
        qWarning().noquote() << "Bridge connection failed:" << why;
        // A look-up that is merely slow comes back as UnknownSocketError and is left out here, so
        // it does not mark the bridge as absent.
        if (e == QAbstractSocket::ConnectionRefusedError || e == QAbstractSocket::HostNotFoundError
            || e == QAbstractSocket::SocketTimeoutError || e == QAbstractSocket::NetworkError)
            unreachable = true;
        m_socket->abort();
        return false;
    }
    m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4096);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_pending.clear();
    m_expectedLength = 0;
    m_everConnected = true;
    connected = true;
    return true;
}

void NetworkThread_R::run()
{
    char frame[3 + Connection_TCP_Relay::kMaxPayload];
    QElapsedTimer idle;
    idle.start();
    while (!quit) {
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
            if (m_socket)
                dropSocket();
            if (!connectBridge()) {
                QThread::msleep(100);
                continue;
            }
            if (quit)
                break;
        }

        bool moved = false;
        RelayMessage msg;
        bool have = false;
        {
            QMutexLocker lock(&m_outgoing->mutex);
            if (!m_outgoing->messages.isEmpty()) {
                txDrained = false;
                msg = m_outgoing->messages.takeFirst();
                have = true;
            }
        }
        if (have) {
            const int len = int(std::min<qsizetype>(msg.payload.size(), Connection_TCP_Relay::kMaxPayload));
            frame[0] = char(msg.type);
            // A length of 300 goes out as the bytes 1 and 44; the receive below turns them back
            // with 1 * 256 + 44.
            frame[1] = char((len >> 8) & 0xFF);
            frame[2] = char(len & 0xFF);
            std::copy_n(msg.payload.constData(), len, frame + 3);
            const int total = 3 + len;
            int sent = 0;
            while (sent < total) {
                const qint64 w = m_socket->write(frame + sent, total - sent);
                if (w < 0)
                    break;
                sent += int(w);
                m_socket->waitForBytesWritten(1);
            }
            logTraffic("O:", frame, total);
            idle.restart();
            moved = true;
            if (m_socket->state() != QAbstractSocket::ConnectedState) {
                qWarning().noquote() << "Socket write error:" << m_socket->errorString();
                dropSocket();
                continue;
            }
        }
        if (!txDrained && m_socket->bytesToWrite() == 0)
            txDrained = true;

        if (m_socket->bytesAvailable() > 0 || m_socket->waitForReadyRead(0)) {
            char piece[1024];
            for (;;) {
                // Asks for just what the current header or payload lacks, so a read never runs
                // into the next frame. With 200 of 300 payload bytes in hand it asks for 100. It
                // stays above 0 because a completed part is cleared at once.
                const int want = m_expectedLength > 0 ? m_expectedLength - int(m_pending.size())
                                                      : 3 - int(m_pending.size());
                const qint64 r = m_socket->read(piece, std::min(1024, want));
                if (r <= 0)
                    break;
                logTraffic("  I:", piece, int(r));
                moved = true;
                m_pending.append(piece, r);
                if (m_expectedLength == 0 && m_pending.size() == 3) {
                    // A zero length delivers nothing: the next bytes are a header.
                    m_pendingType = quint8(m_pending[0]);
                    m_expectedLength = quint8(m_pending[1]) * 256 + quint8(m_pending[2]);
                    m_pending.clear();
                } else if (m_expectedLength > 0 && m_pending.size() == m_expectedLength) {
                    {
                        QMutexLocker lock(&m_received->mutex);
                        m_received->messages.append({m_pendingType, m_pending});
                    }
                    m_pending.clear();
                    m_expectedLength = 0;
                }
            }
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            dropSocket();
            continue;
        }
        if (moved) {
            // waitForReadyRead(0) does not block, so without this pause an idle loop would keep a
            // core busy. It polls for half a millisecond after the last traffic, for a quick
            // answer, before it sleeps.
            idle.restart();
        } else if (idle.nsecsElapsed() > 500000) {
            QThread::msleep(1);
            idle.restart();
        }
    }
    // Not done through dropSocket, which would count a deliberate close as a lost link.
    if (m_socket) {
        if (m_socket->isOpen())
            m_socket->close();
        delete m_socket;
        m_socket = nullptr;
    }
    connected = false;
}

Connection_TCP_Relay::Connection_TCP_Relay() : m_link(std::make_shared<RelayLinkState>()) {}

Connection_TCP_Relay::~Connection_TCP_Relay()
{
    close();
}

void Connection_TCP_Relay::setHost(const QString &address)
{
    close();
    m_host = address.trimmed();
    if (m_localPort == 0)
        qWarning() << "Connection failed - ports not set";
}

// Unlike Connection_TCP::close this empties both queues, even without a worker, so unread and
// unsent messages do not carry over to the next start.
void Connection_TCP_Relay::close()
{
    if (m_worker) {
        NetworkThread_R *worker = std::exchange(m_worker, nullptr);
        releaseWorker(worker, worker->quit);
    }
    m_link->received.clear();
    m_link->outgoing.clear();
}

bool Connection_TCP_Relay::isOpen()
{
    return m_worker && m_worker->connected;
}

bool Connection_TCP_Relay::open(int timeoutMs)
{
    // The condition turns true when there is no worker or connectBridge has marked the bridge
    // unreachable, cases in which waiting longer is pointless.
    return waitUntilOpen(timeoutMs, [this] { return !m_worker || m_worker->unreachable; });
}

void Connection_TCP_Relay::start()
{
    if (m_worker)
        return;
    m_worker = new NetworkThread_R(m_host, m_remotePort, m_link);
    m_worker->start();
    m_worker->setPriority(QThread::HighPriority);
}

void Connection_TCP_Relay::closeWhenFlushed()
{
    QElapsedTimer guard;
    guard.start();
    while (!m_link->outgoing.isEmpty() && m_worker && !m_worker->txDrained && guard.elapsed() < 10000)
        QThread::msleep(10);
    closeAndDiscard();
}

int Connection_TCP_Relay::write(const char *data, int len)
{
    if (!data || len < 0)
        return 0;
    // Refused whole, because run would cut a longer payload at kMaxPayload, the most its frame
    // buffer holds.
    if (len > kMaxPayload) {
        qWarning() << "Bridge message too long:" << len << "bytes";
        return 0;
    }
    // Holds the caller back while two or more messages wait, so it cannot run far ahead of the
    // link. Without a link there is no wait and the message is simply queued.
    while (isOpen() && m_link->outgoing.size() >= 2)
        QThread::msleep(10);
    QMutexLocker lock(&m_link->outgoing.mutex);
    m_link->outgoing.messages.append({quint8('L'), QByteArray(data, len)});
    return len;
}

void Connection_TCP_Relay::waitForBytesWritten(int timeoutMs)
{
    if (!isOpen())
        return;
    QElapsedTimer timer;
    timer.start();
    while (!m_link->outgoing.isEmpty() && m_worker && !m_worker->txDrained && timer.elapsed() < timeoutMs
           && isOpen())
        QThread::msleep(10);
}

// Hands out one message per call, appended to buf. The lock covers just the take, so the worker is
// not held up while the payload is copied.
bool Connection_TCP_Relay::read(QByteArray &buf)
{
    RelayMessage msg;
    {
        QMutexLocker lock(&m_link->received.mutex);
        if (m_link->received.messages.isEmpty())
            return false;
        msg = m_link->received.messages.takeFirst();
    }
    buf.append(msg.payload);
    return !msg.payload.isEmpty();
}

// False again after a close, since the flag lives in the worker.
bool Connection_TCP_Relay::isRelayUnreachable() const
{
    return m_worker && m_worker->unreachable;
}
