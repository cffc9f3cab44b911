// The TCP transport: one send per package and one receive call per reply.
// The connection is always made without blocking, so an absent board costs
// the connect wait and not the system's two-minute default.

#include "transfer/tcptransfer.h"

#include <mutex>

#include "transfer/transferpackage.h"
#include "utils/log/logger.h"

namespace {

constexpr const char *kModule = "Transfer";

} // namespace

TcpTransfer::TcpTransfer(TcpControlParam *param) : m_param(*param) { m_type = COMM_TCP; }

TcpTransfer::~TcpTransfer() = default;

bool TcpTransfer::isOpen()
{
    std::lock_guard<utils::Mutex> lock(m_mutex);
    return m_virtual || m_client.isOpen();
}

bool TcpTransfer::openDev()
{
    std::lock_guard<utils::Mutex> lock(m_mutex);
    m_devAddr = SocketAddr(hostOrderIpText(m_param.devIp).c_str(), m_param.devPort);
    if (m_virtual) {
        Logger(LogLevel::Info, kModule, "TcpTransfer::OpenDev visual path=%s",
               m_devAddr.ip.c_str());
        return true;
    }
    if (m_client.isOpen()) {
        Logger(LogLevel::Info, kModule, "TcpTransfer::OpenDev close prev path=%s",
               m_devPath.c_str());
        m_client.close();
    }
    Logger(LogLevel::Info, kModule, "TcpTransfer::OpenDev dev ip=%s port=%d",
           m_devAddr.ip.c_str(), int(m_devAddr.port));
    SdkError rc = m_client.open();
    if (rc != SdkError::Success) {
        Logger(LogLevel::Info, kModule, "TcpTransfer::OpenDev socket fail err=%x", unsigned(rc));
        m_client.close();
        return false;
    }
    rc = m_client.connect(m_devAddr, kConnectTimeoutMs);
    if (rc == SdkError::Success && m_param.blocking)
        rc = m_client.setNonBlock(false);
    if (rc != SdkError::Success) {
        Logger(LogLevel::Info, kModule, "TcpTransfer::OpenDev connect fail err=%d", int(rc));
        m_client.close();
        return false;
    }
    setDevPath(m_devAddr.ip);
    return true;
}

void TcpTransfer::closeDev()
{
    std::lock_guard<utils::Mutex> lock(m_mutex);
    Logger(LogLevel::Info, kModule, "TcpTransfer::CloseDev %s", getDevPath().c_str());
    if (isOpen())
        m_client.close();
}

bool TcpTransfer::readPortCore(PortType port, TransferPackage *package)
{
    if (!package)
        return false;
    std::lock_guard<utils::Mutex> lock(m_mutex);
    if (!m_client.isOpen())
        return false;
    unsigned length = package->getCapacity();
    const SdkError rc = m_client.recv(package->getDataPtr(), length, kReadTimeoutMs);
    if (rc == SdkError::Success) {
        package->setPackageLenCore(uint16_t(length));
        return true;
    }
    logReadTimeOut("TcpTransfer", port, m_devAddr.ip);
    return false;
}

bool TcpTransfer::writePortCore(PortType port, TransferPackage *package)
{
    std::lock_guard<utils::Mutex> lock(m_mutex);
    if (!package || !m_client.isOpen())
        return false;
    unsigned length = package->getPackageLen();
    const SdkError rc = m_client.send(package->getDataPtr(), length, kWriteTimeoutMs);
    if (rc == SdkError::Success && length == package->getPackageLen())
        return true;
    logWriteFailure("TcpTransfer", port, unsigned(rc), m_devAddr.ip);
    return false;
}

// No search, bind or address set-up over TCP: fixed answers.
void TcpTransfer::setSearchCardTimeout(unsigned) {}
int TcpTransfer::getDeviceList(DevParMap &list, uint16_t) { return int(list.size()); }
int TcpTransfer::getDeviceList(std::string, std::string, DevParMap &list, uint16_t)
{
    return int(list.size());
}
int TcpTransfer::getDeviceListByIP(const std::vector<std::string> &, DevParMap &list, uint16_t)
{
    return int(list.size());
}
int TcpTransfer::getDeviceCount(uint16_t) { return 0; }
bool TcpTransfer::setBind(DevPar &, std::string, bool, uint16_t) { return true; }
bool TcpTransfer::setBindByBroadcast(DevPar &, bool, uint16_t) { return false; }
bool TcpTransfer::setIPAddr(DevPar &, std::string, std::string, uint16_t) { return true; }
bool TcpTransfer::setIPAddrByBroadcast(DevPar &, std::string, uint16_t) { return true; }
bool TcpTransfer::setIPAddrAll(DevPar &, std::string, std::string, std::string, std::string,
                               uint16_t)
{
    return true;
}
bool TcpTransfer::setIPAddrAllByBroadcast(DevPar &, std::string, std::string, std::string,
                                          uint16_t)
{
    return true;
}
