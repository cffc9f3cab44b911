// The UDP transport: one datagram per package to and from the board's
// address. The socket is reachable by anyone on the network, so datagrams
// from elsewhere, empty or too large are dropped and the wait goes on.

#include "transfer/udptransfer.h"

#include <chrono>
#include <mutex>

#include "transfer/transferpackage.h"
#include "utils/log/logger.h"

namespace {

constexpr const char *kModule = "Transfer";

} // namespace

UdpTransfer::UdpTransfer(UdpControlParam *param) : m_param(*param)
{
    m_type = COMM_UDP;
}

UdpTransfer::~UdpTransfer() = default;

bool UdpTransfer::isOpen()
{
    std::lock_guard<utils::Mutex> lock(m_mutex);
    return m_virtual || m_socket.isOpen();
}

bool UdpTransfer::openDev()
{
    std::lock_guard<utils::Mutex> lock(m_mutex);
    m_hostAddr = SocketAddr(hostOrderIpText(m_param.hostIp).c_str(), m_param.hostPort);
    m_devAddr = SocketAddr(hostOrderIpText(m_param.devIp).c_str(), m_param.devPort);
    if (m_virtual) {
        Logger(LogLevel::Info, kModule, "UdpTransfer::OpenDev visual path=%s",
               m_devAddr.ip.c_str());
        return true;
    }
    if (m_socket.isOpen()) {
        Logger(LogLevel::Info, kModule, "UdpTransfer::OpenDev close prev path=%s",
               m_devPath.c_str());
        m_socket.close();
    }
    Logger(LogLevel::Info, kModule, "UdpTransfer::OpenDev dev ip=%s host ip=%s",
           m_devAddr.ip.c_str(), m_hostAddr.ip.c_str());
    SdkError rc = m_socket.open();
    if (rc != SdkError::Success) {
        Logger(LogLevel::Info, kModule, "UdpTransfer::OpenDev socket fail err=%x", unsigned(rc));
        return false;
    }
    m_socket.setNonBlock(true);
    rc = m_socket.bind(m_hostAddr);
    if (rc != SdkError::Success) {
        Logger(LogLevel::Error, kModule, "UdpTransfer::openDev bind port:%d fail wsa err=%x",
               int(m_hostAddr.port), unsigned(rc));
        m_socket.close();
        return false;
    }
    setDevPath(m_devAddr.ip);
    return true;
}

void UdpTransfer::closeDev()
{
    std::lock_guard<utils::Mutex> lock(m_mutex);
    Logger(LogLevel::Info, kModule, "UdpTransfer::CloseDev %s", getDevPath().c_str());
    if (isOpen())
        m_socket.close();
}

bool UdpTransfer::readPortCore(PortType port, TransferPackage *package)
{
    if (!package)
        return false;
    std::lock_guard<utils::Mutex> lock(m_mutex);
    if (!m_socket.isOpen())
        return false;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        int length = int(package->getCapacity());
        SocketAddr from;
        SdkError rc = m_socket.recvfromKeepOpen(package->getDataPtr(), length, from, int(left));
        if (rc == SdkError::OutOfRange) {
            Logger(LogLevel::Debug, kModule, "UdpTransfer::readPortCore drop bad datagram from %s",
                   from.ip.c_str());
            continue;
        }
        if (rc != SdkError::Success)
            break;
        if (from.ip != m_devAddr.ip) {
            Logger(LogLevel::Debug, kModule, "UdpTransfer::readPortCore drop datagram from %s",
                   from.ip.c_str());
            continue;
        }
        package->setPackageLenCore(uint16_t(length));
        return true;
    }
    logReadTimeOut("UdpTransfer", port, m_devAddr.ip);
    return false;
}

bool UdpTransfer::writePortCore(PortType port, TransferPackage *package)
{
    std::lock_guard<utils::Mutex> lock(m_mutex);
    if (!package || !m_socket.isOpen())
        return false;
    int length = package->getPackageLen();
    SdkError rc = m_socket.sendto(package->getDataPtr(), length, m_devAddr);
    if (rc == SdkError::Success)
        return true;
    logWriteFailure("UdpTransfer", port, unsigned(rc), m_devAddr.ip);
    return false;
}
