// SocketBase over the system's socket calls: the descriptor's life, its
// options, and read and write waits over poll.

#include "utils/network/socketbase.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "utils/network/socketutil.h"
#include "utils/debug/errorhandle.h"
#include "utils/log/logger.h"

namespace utils {

namespace {
constexpr const char *kSource = "network/socketBase";
} // namespace

SocketBase::SocketBase(const uint64_t &socket) : IoBase<uint64_t>(socket) {}

SocketBase::SocketBase(SocketBase &&other) noexcept : IoBase<uint64_t>(std::move(other))
{
    other.setNativeSocket(invalidSocket);
}

SocketBase &SocketBase::operator=(SocketBase &&other) noexcept
{
    if (this != &other) {
        close();
        IoBase<uint64_t>::operator=(std::move(other));
        other.setNativeSocket(invalidSocket);
    }
    return *this;
}

SocketBase::~SocketBase() { closeSocket(); }

SdkError SocketBase::open(int family, int type, int protocol, bool nonBlock)
{
    close();
    int s = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (s < 0) {
        setLastErr(lasterr::InvalidHandle);
        return SdkError::NotOpen;
    }
    setNativeSocket(static_cast<uint64_t>(s));
    return setNonBlock(nonBlock);
}

bool SocketBase::isOpen() const { return nativeSocket() != invalidSocket; }

SdkError SocketBase::bind(const SocketAddr &addr)
{
    sockaddr_in sa{};
    if (!net::toSockaddr(addr.ip, addr.port, sa)) {
        setLastErr(lasterr::InvalidParameter);
        return SdkError::InvalidArgument;
    }
    if (!isOpen()) {
        setLastErr(lasterr::InvalidHandle);
        return SdkError::NotOpen;
    }
    int rc = ::bind(fd(), reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
    setLastErr(rc == 0 ? 0 : lasterr::fromErrno(errno));
    return rc == 0 ? SdkError::Success : SdkError::Failure;
}

void SocketBase::close() { closeSocket(); }

void SocketBase::closeSocket()
{
    if (nativeSocket() == invalidSocket)
        return;
    if (::close(fd()) != 0) {
        int err = errno;
        Logger(LogLevel::Warning, "Utils", "(%s:%d) ", kSource, 604)
            .write("socket close failed: ")
            .write(formatSystemError(err));
    }
    setNativeSocket(invalidSocket);
}

SdkError SocketBase::setNonBlock(bool on)
{
    if (!isOpen()) {
        setLastErr(lasterr::InvalidHandle);
        return SdkError::NotOpen;
    }
    int value = on ? 1 : 0;
    if (::ioctl(fd(), FIONBIO, &value) != 0) {
        setLastErrFromErrno();
        return SdkError::Failure;
    }
    setLastErr(0);
    return SdkError::Success;
}

SdkError SocketBase::setIntOption(int level, int option, int value)
{
    if (!isOpen()) {
        setLastErr(lasterr::InvalidHandle);
        return SdkError::NotOpen;
    }
    int rc = ::setsockopt(fd(), level, option, &value, sizeof value);
    setLastErr(rc);
    return rc == 0 ? SdkError::Success : SdkError::Failure;
}

SdkError SocketBase::getIntOption(int level, int option, int &value)
{
    if (!isOpen()) {
        setLastErr(lasterr::InvalidHandle);
        return SdkError::NotOpen;
    }
    int read = value;
    socklen_t len = sizeof read;
    int rc = ::getsockopt(fd(), level, option, &read, &len);
    setLastErr(rc);
    if (rc != 0)
        return SdkError::Failure;
    value = read;
    return SdkError::Success;
}

SdkError SocketBase::setBoolOption(int level, int option, bool on)
{
    return setIntOption(level, option, on ? 1 : 0);
}

SdkError SocketBase::getBoolOption(int level, int option, bool &on)
{
    int value = on ? 1 : 0;
    SdkError rc = getIntOption(level, option, value);
    if (rc == SdkError::Success)
        on = value > 0;
    return rc;
}

SdkError SocketBase::setReuseAddr(bool on) { return setBoolOption(SOL_SOCKET, SO_REUSEADDR, on); }
SdkError SocketBase::setRecvBufSize(int bytes) { return setIntOption(SOL_SOCKET, SO_RCVBUF, bytes); }
SdkError SocketBase::getRecvBufSize(int &bytes) { return getIntOption(SOL_SOCKET, SO_RCVBUF, bytes); }

SdkError SocketBase::waitForRead(unsigned ms) const { return wait(ms, false); }
SdkError SocketBase::waitForWrite(unsigned ms) const { return wait(ms, true); }

// poll in place of select: no FD_SETSIZE limit. What Windows reports in the
// exception set is urgent data here, and for a write wait also a pending
// socket error (a failed non-blocking connect, a reset connection).
SdkError SocketBase::wait(unsigned ms, bool forWrite) const
{
    if (nativeSocket() == invalidSocket) {
        setLastErr(lasterr::NotSocket);
        return SdkError::Failure;
    }
    pollfd p{};
    p.fd = fd();
    p.events = static_cast<short>((forWrite ? POLLOUT : POLLIN) | POLLPRI);
    const int timeout = ms == 0 ? -1 : (ms > unsigned(INT_MAX) ? INT_MAX : int(ms));
    int rc;
    do {
        rc = ::poll(&p, 1, timeout);
    } while (rc < 0 && errno == EINTR && timeout < 0);
    if (rc < 0) {
        setLastErrFromErrno();
        return SdkError::Failure;
    }
    if (rc == 0) {
        setLastErr(lasterr::Timeout);
        return SdkError::Timeout;
    }
    if (p.revents & POLLNVAL) {
        setLastErr(lasterr::NotSocket);
        return SdkError::Failure;
    }
    bool exceptional = (p.revents & POLLPRI) != 0;
    if (forWrite && !exceptional && (p.revents & (POLLERR | POLLHUP | POLLOUT))) {
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd(), SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err != 0)
            exceptional = true;
        else if (!(p.revents & POLLOUT))
            exceptional = true; // hung up without room to write
    }
    if (exceptional) {
        setLastErr(forWrite ? lasterr::ConnectionReset : lasterr::InvalidHandle);
        return SdkError::ConnectionBroken;
    }
    setLastErr(0);
    return SdkError::Success;
}

SocketAddr SocketBase::getLocalAddr() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (nativeSocket() == invalidSocket ||
        ::getsockname(fd(), reinterpret_cast<sockaddr *>(&sa), &len) != 0)
        sa = sockaddr_in{};
    return net::fromSockaddr(sa);
}

SocketAddr SocketBase::getRemoteAddr() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (nativeSocket() == invalidSocket ||
        ::getpeername(fd(), reinterpret_cast<sockaddr *>(&sa), &len) != 0)
        sa = sockaddr_in{};
    return net::fromSockaddr(sa);
}

int SocketBase::setSocketOpt(int level, int option, const char *value, int length) const
{
    int rc = ::setsockopt(fd(), level, option, value, static_cast<socklen_t>(length));
    setLastErr(rc);
    return rc;
}

int SocketBase::getSocketOpt(int level, int option, char *value, int *length) const
{
    socklen_t len = length ? static_cast<socklen_t>(*length) : 0;
    int rc = ::getsockopt(fd(), level, option, value, length ? &len : nullptr);
    if (rc == 0 && length)
        *length = static_cast<int>(len);
    setLastErr(rc);
    return rc;
}

int SocketBase::setSocketOpt(const SocketBase &socket, int level, int option, const char *value,
                             int length)
{
    return socket.setSocketOpt(level, option, value, length);
}

int SocketBase::getSocketOpt(const SocketBase &socket, int level, int option, char *value,
                             int *length)
{
    return socket.getSocketOpt(level, option, value, length);
}

void SocketBase::setLastErrFromErrno() const { setLastErr(lasterr::fromErrno(errno)); }

} // namespace utils
