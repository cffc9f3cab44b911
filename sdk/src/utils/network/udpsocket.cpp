// UdpSocket's sends and receives, and the broadcast that goes out on every
// addressed adapter and fails only when none took the datagram.

#include "utils/network/udpsocket.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>

#include "utils/log/logger.h"
#include "utils/network/networkhelper.h"
#include "utils/network/socketutil.h"

namespace {
constexpr const char *kSource = "network/udpSocket";
}

UdpSocket::UdpSocket() : utils::SocketBase(invalidSocket) {}
UdpSocket::UdpSocket(uint64_t socket) : utils::SocketBase(socket) {}
UdpSocket::UdpSocket(UdpSocket &&other) noexcept : utils::SocketBase(std::move(other)) {}
UdpSocket &UdpSocket::operator=(UdpSocket &&other) noexcept
{
    utils::SocketBase::operator=(std::move(other));
    return *this;
}
UdpSocket::~UdpSocket() = default;

SdkError UdpSocket::open()
{
    close();
    SdkError rc = SocketBase::open(AF_INET, SOCK_DGRAM, 0, true);
    if (rc != SdkError::Success) {
        Logger(LogLevel::Error, "Utils", "(%s:%d) udp socket open failed: %08x", kSource, 64,
               static_cast<unsigned>(rc));
        return rc;
    }
    // Windows needs "connection reset" reporting switched off here; Linux
    // reports ICMP errors only to connected datagram sockets, so there is
    // nothing to switch.
    return SdkError::Success;
}

SdkError UdpSocket::setBroadcast(bool on) { return setBoolOption(SOL_SOCKET, SO_BROADCAST, on); }
SdkError UdpSocket::getBroadcast(bool &on) { return getBoolOption(SOL_SOCKET, SO_BROADCAST, on); }

SdkError UdpSocket::sendto(const void *data, int &length, const SocketAddr &to)
{
    if (!isOpen()) {
        setLastErr(utils::lasterr::InvalidHandle);
        return SdkError::NotOpen;
    }
    sockaddr_in sa{};
    if (to.port == 0 || !utils::net::toSockaddr(to.ip, to.port, sa)) {
        setLastErr(utils::lasterr::InvalidParameter);
        return SdkError::InvalidArgument;
    }
    int sent = 0;
    const char *bytes = static_cast<const char *>(data);
    while (sent < length) {
        ssize_t n = ::sendto(fd(), bytes + sent, size_t(length - sent), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
        if (n < 0) {
            setLastErrFromErrno();
            return SdkError::WriteFailed;
        }
        sent += int(n);
    }
    length = sent;
    statistics().addSendBytesCount(uint64_t(sent));
    setLastErr(0);
    return SdkError::Success;
}

SdkError UdpSocket::receiveOne(void *buffer, int length, sockaddr_in &sa, long &n, int timeoutMs)
{
    if (!isOpen()) {
        setLastErr(utils::lasterr::InvalidHandle);
        return SdkError::NotOpen;
    }
    SdkError rc = waitForRead(static_cast<unsigned>(timeoutMs));
    if (rc != SdkError::Success)
        return rc;
    socklen_t saLen = sizeof sa;
    // MSG_TRUNC reports the datagram's real size, so one longer than the
    // buffer fails as it does on Windows instead of arriving cut short.
    n = long(::recvfrom(fd(), buffer, length > 0 ? size_t(length) : 0, MSG_TRUNC,
                        reinterpret_cast<sockaddr *>(&sa), &saLen));
    return SdkError::Success;
}

SdkError UdpSocket::recvfrom(void *buffer, int &length, SocketAddr &from, int timeoutMs)
{
    sockaddr_in sa{};
    long n = -1;
    SdkError rc = receiveOne(buffer, length, sa, n, timeoutMs);
    if (rc != SdkError::Success)
        return rc;
    if (n > 0 && n <= length) {
        from = utils::net::fromSockaddr(sa);
        length = int(n);
        statistics().addRecvBytesCount(uint64_t(n));
        setLastErr(0);
        return SdkError::Success;
    }
    close();
    setLastErr(utils::lasterr::ConnectionAborted);
    return SdkError::Aborted;
}

SdkError UdpSocket::recvfromKeepOpen(void *buffer, int &length, SocketAddr &from, int timeoutMs)
{
    sockaddr_in sa{};
    long n = -1;
    SdkError rc = receiveOne(buffer, length, sa, n, timeoutMs);
    if (rc != SdkError::Success)
        return rc;
    if (n < 0) {
        setLastErrFromErrno();
        return SdkError::Aborted;
    }
    from = utils::net::fromSockaddr(sa);
    statistics().addRecvBytesCount(uint64_t(n));
    if (n == 0 || n > length) {
        setLastErr(utils::lasterr::MessageTooLong);
        return SdkError::OutOfRange;
    }
    length = int(n);
    setLastErr(0);
    return SdkError::Success;
}

SdkError UdpSocket::broadcast(UdpSocket &socket, const void *data, int &length,
                              unsigned short port, bool limited)
{
    SdkError rc = socket.setBroadcast(true);
    if (rc != SdkError::Success)
        return rc;
    if (limited)
        return socket.sendto(data, length, SocketAddr("255.255.255.255", port));

    std::vector<utils::Interface> adapters;
    if (utils::getNetworkInterfaces(adapters, true) == 0) {
        Logger(LogLevel::Error, "Utils",
               "(%s:%d) no available network, please check your network connection.", kSource,
               26);
        return SdkError::Failure;
    }
    // A caller must learn that nothing went out; the last failure says why.
    SdkError result = SdkError::WriteFailed;
    int sentLength = length;
    for (const utils::Interface &adapter : adapters) {
        int n = length;
        SdkError one = socket.sendto(data, n, SocketAddr(adapter.broadcast.c_str(), port));
        if (one == SdkError::Success) {
            result = SdkError::Success;
            sentLength = n;
        } else {
            if (result != SdkError::Success)
                result = one;
            Logger(LogLevel::Warning, "Utils", "(%s:%d) ", kSource, 35)
                .write(socket.getLastErr());
        }
    }
    if (result == SdkError::Success)
        length = sentLength;
    return result;
}
