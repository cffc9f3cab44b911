// The TCP transport's worker: connect with a 1500 ms wait, send at most 256
// bytes a cycle, receive what the ring has room for, sleep only when idle.

#include "CoreGui/laser/connection/connection_tcp.h"

#include "CoreGui/laser/connection/hostlookup.h"
#include "CoreGui/laser/protocolsupport.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <QHostAddress>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {

// Moves bytes between two rings and a TCP socket in a worker thread, so callers that read or write
// touch only the rings. One loop in the worker connects, sends, receives and reconnects until quit
// is set. The connect runs on a raw non-blocking descriptor under a single time limit, and the Qt
// socket takes it over once the link is up. Rings and loss counter sit in a link state that both
// sides share. Call setHost before start, since the worker copies host and port when it is made.
constexpr int kReceivedCapacity = 16384;
constexpr int kOutgoingCapacity = 32768;
constexpr int kSendBlock = 256;
constexpr int kReadPiece = 1024;
constexpr int kConnectSliceMs = 20;

void dropSocket(QTcpSocket *&socket)
{
    if (!socket)
        return;
    if (socket->isOpen())
        socket->close();
    delete socket;
    socket = nullptr;
}

} // namespace

// Appends to buf: with 10 bytes in buf and 5 in the ring, buf grows to 15 and the take writes from
// offset 10. The second resize trims the tail if fewer bytes came out than were counted.
bool readRing(RingBuffer &ring, QByteArray &buf)
{
    const int n = ring.count();
    if (n <= 0)
        return false;
    const qsizetype old = buf.size();
    buf.resize(old + n);
    const int got = ring.take(buf.data() + old, n);
    buf.resize(old + got);
    return got > 0;
}

// Unlike readRing this replaces what line held. The buffer is sized for the whole ring because the
// line's length is known only after takeLine has copied it.
bool readRingLine(RingBuffer &ring, QByteArray &line)
{
    line.clear();
    const int n = ring.count();
    if (n <= 0)
        return false;
    line.resize(n);
    line.resize(ring.takeLine(line.data(), n));
    return !line.isEmpty();
}

namespace {

// The connect runs outside QTcpSocket, so errno's codes are turned into Qt's here. The relay reads
// refused, timed out and network error as an absent bridge; a code moved to or from the default
// case changes that.
QAbstractSocket::SocketError socketErrorOf(int err)
{
    switch (err) {
    case ECONNREFUSED:
        return QAbstractSocket::ConnectionRefusedError;
    case ETIMEDOUT:
        return QAbstractSocket::SocketTimeoutError;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
        return QAbstractSocket::NetworkError;
    default:
        return QAbstractSocket::UnknownSocketError;
    }
}

// One non-blocking connect to one address, watched in short slices; the
// connected descriptor, or -1 with errno's code in err.
int connectAddress(const QHostAddress &address, quint16 port, const QElapsedTimer &timer, int ms,
                   const std::atomic<bool> &quit, int &err)
{
    sockaddr_storage ss{};
    socklen_t len = 0;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        // An IPv6 address comes as bytes already in network order and is copied as is; the IPv4
        // one below is a number in host order and needs htonl.
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&a->sin6_addr, &bytes, sizeof bytes);
        len = sizeof *a;
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&ss);
        a->sin_family = AF_INET;
        a->sin_port = htons(port);
        a->sin_addr.s_addr = htonl(address.toIPv4Address());
        len = sizeof *a;
    }
    const int fd = ::socket(ss.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    if (::connect(fd, reinterpret_cast<sockaddr *>(&ss), len) == 0)
        return fd;
    err = errno;
    if (err == EINPROGRESS) {
        // Stands unless poll or the socket reports something else, so running out of time comes
        // out as a time-out. A quit leaves it too, which is why the workers test quit before they
        // look at the result.
        err = ETIMEDOUT;
        pollfd p{fd, POLLOUT, 0};
        while (!quit && timer.elapsed() < ms) {
            p.revents = 0;
            const int left = int(ms - timer.elapsed());
            const int r = ::poll(&p, 1, std::min(left, kConnectSliceMs));
            if (r < 0 && errno != EINTR) {
                err = errno;
                break;
            }
            if (r > 0) {
                // poll also wakes for a failed connect, so its return alone proves nothing:
                // SO_ERROR is 0 for a standing connection and otherwise holds the reason.
                int soError = 0;
                socklen_t soLen = sizeof soError;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &soLen);
                if (soError == 0)
                    return fd;
                err = soError;
                break;
            }
        }
    }
    ::close(fd);
    return -1;
}

} // namespace

bool connectSocket(QTcpSocket &socket, const QString &host, quint16 port, int ms, const std::atomic<bool> &quit,
                   std::shared_ptr<HostLookup> &lookup, QString *errorText, QAbstractSocket::SocketError *error)
{
    // One clock covers the look-up and the addresses: of 1500 ms, a look-up of 400 leaves 1100,
    // and a first address that never answers can use up all of it.
    QElapsedTimer timer;
    timer.start();
    auto fail = [&](QAbstractSocket::SocketError code, const QString &text) {
        if (error)
            *error = code;
        if (errorText)
            *errorText = text;
        return false;
    };
    QList<QHostAddress> addresses;
    QHostAddress literal;
    if (literal.setAddress(host)) {
        addresses.append(literal);
    } else {
        if (!lookup || lookup->host() != host)
            lookup = HostLookup::start(host);
        // Not an unknown host yet: the next attempt waits for the same
        // look-up.
        if (!lookup->wait(int(ms - timer.elapsed()), quit))
            return fail(QAbstractSocket::UnknownSocketError, QStringLiteral("Host name look-up not answered yet"));
        // Emptying the caller's pointer makes the next attempt look the name up afresh, whether
        // this answer was good or not.
        const HostAddresses answer = std::exchange(lookup, nullptr)->result();
        if (answer.addresses.isEmpty())
            return fail(QAbstractSocket::HostNotFoundError, answer.errorText);
        addresses = answer.addresses;
    }
    // The descriptor is made and watched here, outside Qt's own wait, so a
    // close gives a pending connect up within one slice.
    int err = ETIMEDOUT;
    for (const QHostAddress &address : std::as_const(addresses)) {
        if (quit || timer.elapsed() >= ms)
            break;
        const int fd = connectAddress(address, port, timer, ms, quit, err);
        if (fd < 0)
            continue;
        // From here the socket owns the descriptor; if it refuses it, the descriptor must be
        // closed by hand.
        if (socket.setSocketDescriptor(fd, QAbstractSocket::ConnectedState, QIODevice::ReadWrite))
            return true;
        ::close(fd);
        return fail(socket.error(), socket.errorString());
    }
    // err belongs to the last address tried, or is still ETIMEDOUT when the time ran out before
    // the first.
    return fail(socketErrorOf(err), QString::fromLocal8Bit(std::strerror(err)));
}

NetworkThread::NetworkThread(const QString &host, quint16 port, std::shared_ptr<TcpLinkState> link)
    : m_host(host), m_port(port), m_link(std::move(link))
{
}

void NetworkThread::run()
{
    RingBuffer *received = &m_link->received;
    RingBuffer *outgoing = &m_link->outgoing;
    QTcpSocket *socket = nullptr;
    std::shared_ptr<HostLookup> lookup;
    bool everConnected = false;
    bool failing = false;
    while (!quit) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            connected = false;
            if (!socket)
                socket = new QTcpSocket;
            socket->abort();
            QString why;
            const bool up = connectSocket(*socket, m_host, m_port, Connection_TCP::connectWaitMs, quit, lookup, &why);
            if (quit)
                break;
            if (!up) {
                // One line for a run of failed attempts, not one every 100 ms.
                if (!failing)
                    qDebug().noquote() << "Connection failed:" << m_host << why;
                failing = true;
                socket->abort();
                QThread::msleep(100);
                continue;
            }
            failing = false;
            // The first connection keeps the ring, so bytes written before the link came up are
            // still sent.
            if (everConnected) {
                // What was queued before or during the loss must not reach a
                // controller that may have reset in between.
                outgoing->reset();
            }
            everConnected = true;
            connected = true;
        }

        bool moved = false;
        const int n = outgoing->count();
        if (n > 0) {
            char block[kSendBlock];
            // Small blocks give receiving its turn: 600 queued bytes leave as 256, 256 and 88 over
            // three cycles.
            const int m = outgoing->take(block, std::min(n, kSendBlock));
            int sent = 0;
            while (sent < m) {
                const qint64 w = socket->write(block + sent, m - sent);
                if (w < 0)
                    break;
                sent += int(w);
                // This thread runs no event loop, so the wait is what pushes the bytes out and
                // lets state() show a broken link.
                socket->waitForBytesWritten(1);
            }
            logTraffic("O:", block, m);
            moved = true;
            if (socket->state() != QAbstractSocket::ConnectedState) {
                qWarning().noquote() << "Socket write error:" << socket->errorString();
                dropSocket(socket);
                connected = false;
                ++m_link->linkLosses;
                continue;
            }
        }

        // bytesAvailable comes first because bytes left in the socket by a full ring do not make
        // waitForReadyRead return true again.
        if (socket->bytesAvailable() > 0 || socket->waitForReadyRead(1)) {
            // Never more than the ring can hold now: the rest waits in the
            // socket, where TCP's flow control holds the sender back.
            int room = received->freeSpace();
            char piece[kReadPiece];
            while (room > 0 && !quit) {
                const qint64 r = socket->read(piece, std::min(room, kReadPiece));
                if (r <= 0)
                    break;
                received->put(piece, int(r));
                logTraffic("  I:", piece, int(r));
                room -= int(r);
                moved = true;
            }
        }
        // Checked after the receive, so bytes that came in ahead of a disconnect are still taken
        // as far as the ring has room.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            dropSocket(socket);
            connected = false;
            ++m_link->linkLosses;
            continue;
        }
        if (!moved)
            QThread::msleep(2);
    }
    dropSocket(socket);
    connected = false;
}

Connection_TCP::Connection_TCP() : m_link(std::make_shared<TcpLinkState>(kReceivedCapacity, kOutgoingCapacity)) {}

Connection_TCP::~Connection_TCP()
{
    close();
}

void Connection_TCP::setHost(const QString &address)
{
    close();
    m_host = address.trimmed();
    if (m_localPort == 0)
        qWarning() << "Connection failed - ports not set";
}

// m_worker is null before the release begins, so isOpen is false from then on. Both rings keep
// their bytes; closeAndDiscard is the call that empties them.
void Connection_TCP::close()
{
    if (!m_worker)
        return;
    NetworkThread *worker = std::exchange(m_worker, nullptr);
    releaseWorker(worker, worker->quit);
}

bool Connection_TCP::isOpen()
{
    return m_worker && m_worker->connected;
}

bool Connection_TCP::open(int timeoutMs)
{
    return waitUntilOpen(timeoutMs);
}

void Connection_TCP::start()
{
    if (m_worker)
        return;
    m_worker = new NetworkThread(m_host, m_remotePort, m_link);
    m_worker->start();
    m_worker->setPriority(QThread::HighPriority);
}

// The close comes first, since a running worker could refill the received ring after its reset.
void Connection_TCP::closeAndDiscard()
{
    close();
    m_link->received.reset();
    m_link->outgoing.reset();
}

// Needs no open link: the bytes stay in the ring until the worker can send them.
int Connection_TCP::write(const char *data, int len)
{
    if (!data || len <= 0)
        return 0;
    return m_link->outgoing.put(data, len);
}

void Connection_TCP::waitForWriteSpace(int bytes)
{
    // Limited to the ring's capacity, as a larger demand could never be met and would cost the
    // full 2000 ms. Returning does not promise the space, because a lost link or the time limit
    // ends the wait too.
    const int need = std::min(std::max(bytes, 1), m_link->outgoing.capacity());
    QElapsedTimer timer;
    timer.start();
    while (m_link->outgoing.freeSpace() < need && isOpen() && timer.elapsed() < 2000)
        QThread::msleep(3);
}

bool Connection_TCP::read(QByteArray &buf)
{
    return readRing(m_link->received, buf);
}

bool Connection_TCP::readLine(QByteArray &line)
{
    return readRingLine(m_link->received, line);
}
