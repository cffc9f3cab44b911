// TcpClient and TcpServer on non-blocking sockets, smoothing over where Linux
// answers connect, accept and linger unlike the Windows calls callers expect.

#include "utils/network/tcpclient.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "utils/network/socketutil.h"

namespace lasterr = utils::lasterr;

namespace {
constexpr unsigned kDrainWaitMs = 1;
constexpr size_t kDrainChunk = 1024;
} // namespace

TcpClient::TcpClient() : utils::SocketBase(invalidSocket) {}
TcpClient::TcpClient(uint64_t socket) : utils::SocketBase(socket) {}
TcpClient::TcpClient(TcpClient &&other) noexcept : utils::SocketBase(std::move(other)) {}
TcpClient &TcpClient::operator=(TcpClient &&other) noexcept
{
    utils::SocketBase::operator=(std::move(other));
    return *this;
}
TcpClient::~TcpClient() { TcpClient::close(); }

SdkError TcpClient::open()
{
    if (isOpen())
        close();
    SdkError rc = SocketBase::open(AF_INET, SOCK_STREAM, IPPROTO_TCP, true);
    if (rc != SdkError::Success)
        return rc;
    return setLinger(1, 0);
}

SdkError TcpClient::connect(const SocketAddr &to, unsigned timeoutMs)
{
    sockaddr_in sa{};
    if (to.port == 0 || !utils::net::toSockaddr(to.ip, to.port, sa)) {
        setLastErr(lasterr::InvalidParameter);
        return SdkError::InvalidArgument;
    }
    if (!isOpen()) {
        setLastErr(lasterr::InvalidHandle);
        return SdkError::NotOpen;
    }
    int rc = ::connect(fd(), reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
    // After a failed attempt Linux first answers ECONNABORTED and only then
    // lets the socket connect again; Windows allows the retry at once.
    if (rc != 0 && errno == ECONNABORTED)
        rc = ::connect(fd(), reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
    const int32_t code = rc == 0 ? 0 : lasterr::fromErrno(errno);
    if (code == 0)
        return SdkError::Success;
    if (code == lasterr::WouldBlock || code == lasterr::AlreadyInProgress ||
        code == lasterr::AlreadyConnected)
        return waitForWrite(timeoutMs);
    // Linux may refuse a loopback connection at once, where Windows always
    // reports it after would-block: same answer either way.
    if (code == lasterr::ConnectionRefused) {
        setLastErr(lasterr::ConnectionReset);
        return SdkError::ConnectionBroken;
    }
    setLastErr(code);
    return SdkError::Failure;
}

SdkError TcpClient::send(const void *data, unsigned &length, unsigned timeoutMs)
{
    if (!data || length == 0) {
        setLastErr(lasterr::InvalidParameter);
        return SdkError::InvalidArgument;
    }
    if (!isOpen()) {
        setLastErr(lasterr::InvalidHandle);
        return SdkError::NotOpen;
    }
    const char *bytes = static_cast<const char *>(data);
    unsigned sent = 0;
    while (sent < length) {
        SdkError rc = waitForWrite(timeoutMs);
        if (rc != SdkError::Success) {
            if (sent > 0) {
                statistics().addSendBytesCount(sent);
                length = sent;
            }
            return rc;
        }
        ssize_t n = ::send(fd(), bytes + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue; // room vanished between the wait and the call
            const int32_t code = lasterr::fromErrno(errno);
            close();
            setLastErr(code);
            return SdkError::WriteFailed;
        }
        sent += unsigned(n);
    }
    length = sent;
    statistics().addSendBytesCount(sent);
    setLastErr(0);
    return SdkError::Success;
}

SdkError TcpClient::recv(void *buffer, unsigned &length, unsigned timeoutMs)
{
    if (!buffer || length == 0) {
        setLastErr(lasterr::InvalidParameter);
        return SdkError::InvalidArgument;
    }
    if (!isOpen()) {
        setLastErr(lasterr::InvalidHandle);
        return SdkError::NotOpen;
    }
    SdkError rc = waitForRead(timeoutMs);
    if (rc != SdkError::Success)
        return rc;
    ssize_t n = ::recv(fd(), buffer, length, 0);
    if (n > 0) {
        length = unsigned(n);
        statistics().addRecvBytesCount(uint64_t(n));
        setLastErr(0);
        return SdkError::Success;
    }
    close();
    if (n == 0) {
        setLastErr(lasterr::ConnectionReset);
        return SdkError::ConnectionBroken;
    }
    setLastErr(lasterr::ConnectionAborted);
    return SdkError::Aborted;
}

void TcpClient::close()
{
    if (isOpen()) {
        linger l{};
        socklen_t len = sizeof l;
        const int rc = ::getsockopt(fd(), SOL_SOCKET, SO_LINGER, &l, &len);
        setLastErr(rc);
        if (rc == 0 && l.l_onoff && l.l_linger == 0)
            ::shutdown(fd(), SHUT_RDWR);
    } else {
        setLastErr(lasterr::InvalidHandle);
    }
    closeSocket();
}

void TcpClient::clearRecvBuffer()
{
    char scratch[kDrainChunk];
    while (waitForRead(kDrainWaitMs) == SdkError::Success) {
        if (!isOpen()) {
            setLastErr(lasterr::InvalidHandle);
            continue;
        }
        if (waitForRead(kDrainWaitMs) != SdkError::Success)
            continue;
        ssize_t n = ::recv(fd(), scratch, sizeof scratch, 0);
        if (n > 0) {
            statistics().addRecvBytesCount(uint64_t(n));
            setLastErr(0);
        } else if (n == 0) {
            close();
            setLastErr(lasterr::ConnectionReset);
        } else {
            close();
            setLastErr(lasterr::ConnectionAborted);
        }
    }
}

SdkError TcpClient::setNoDelay(bool on) { return setBoolOption(IPPROTO_TCP, TCP_NODELAY, on); }
SdkError TcpClient::getNoDelay(bool &on) { return getBoolOption(IPPROTO_TCP, TCP_NODELAY, on); }
SdkError TcpClient::setKeepalive(bool on) { return setBoolOption(SOL_SOCKET, SO_KEEPALIVE, on); }
SdkError TcpClient::getKeepalive(bool &on) { return getBoolOption(SOL_SOCKET, SO_KEEPALIVE, on); }
SdkError TcpClient::setSendBufSize(int bytes) { return setIntOption(SOL_SOCKET, SO_SNDBUF, bytes); }
SdkError TcpClient::getSendBufSize(int &bytes) { return getIntOption(SOL_SOCKET, SO_SNDBUF, bytes); }

// Windows' linger record is two 16-bit values; Linux's two ints.
SdkError TcpClient::setLinger(unsigned short onOff, unsigned short seconds)
{
    if (!isOpen()) {
        setLastErr(lasterr::InvalidHandle);
        return SdkError::NotOpen;
    }
    linger l{onOff, seconds};
    const int rc = ::setsockopt(fd(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    setLastErr(rc);
    return rc == 0 ? SdkError::Success : SdkError::Failure;
}

SdkError TcpClient::getLinger(unsigned short &onOff, unsigned short &seconds)
{
    if (!isOpen()) {
        setLastErr(lasterr::InvalidHandle);
        return SdkError::NotOpen;
    }
    linger l{};
    socklen_t len = sizeof l;
    const int rc = ::getsockopt(fd(), SOL_SOCKET, SO_LINGER, &l, &len);
    setLastErr(rc);
    if (rc != 0)
        return SdkError::Failure;
    onOff = static_cast<unsigned short>(l.l_onoff);
    seconds = static_cast<unsigned short>(l.l_linger);
    return SdkError::Success;
}

TcpServer::TcpServer() = default;
TcpServer::TcpServer(uint64_t socket) : TcpClient(socket) {}
TcpServer::TcpServer(TcpServer &&other) noexcept : TcpClient(std::move(other)) {}
TcpServer &TcpServer::operator=(TcpServer &&other) noexcept
{
    TcpClient::operator=(std::move(other));
    return *this;
}
TcpServer::~TcpServer() = default;

SdkError TcpServer::listen(const SocketAddr &addr, int backlog)
{
    SdkError rc = bind(addr);
    if (rc != SdkError::Success)
        return rc;
    const int r = ::listen(fd(), backlog);
    setLastErr(r == 0 ? 0 : lasterr::fromErrno(errno));
    return r == 0 ? SdkError::Success : SdkError::Failure;
}

SdkError TcpServer::accept(TcpClient &client, unsigned timeoutMs)
{
    if (!isOpen()) {
        setLastErr(lasterr::InvalidHandle);
        return SdkError::NotOpen;
    }
    SdkError rc = waitForRead(timeoutMs);
    if (rc != SdkError::Success)
        return rc;
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    // Windows hands out accepted sockets in the listener's blocking mode;
    // Linux does not, so say it.
    int flags = SOCK_CLOEXEC;
    const int fl = ::fcntl(fd(), F_GETFL);
    if (fl >= 0 && (fl & O_NONBLOCK))
        flags |= SOCK_NONBLOCK;
    const int s = ::accept4(fd(), reinterpret_cast<sockaddr *>(&peer), &len, flags);
    if (s < 0) {
        setLastErrFromErrno();
        return SdkError::Failure;
    }
    if (client.isOpen())
        client.close();
    client.setNativeSocket(static_cast<uint64_t>(s));
    setLastErr(0);
    return SdkError::Success;
}
