#pragma once

// The TCP transport to a board that takes a stream connection. Its search,
// bind and address functions exist for symmetry with UDP and do no network
// work.

#include <string>
#include <vector>

#include "transfer/transfer.h"
#include "utils/network/socketaddr.h"
#include "utils/network/tcpclient.h"

class TRANSFER_API TcpTransfer : public Transfer {
public:
    static constexpr unsigned kConnectTimeoutMs = 1000;
    static constexpr unsigned kReadTimeoutMs = 200;
    static constexpr unsigned kWriteTimeoutMs = 200;

    explicit TcpTransfer(TcpControlParam *param);
    ~TcpTransfer() override;

    bool isOpen() override;
    bool openDev() override;
    void closeDev() override;
    // One receive call is one package: split or joined packages are not
    // reassembled and fail the package check.
    bool readPortCore(PortType port, TransferPackage *package) override;
    bool writePortCore(PortType port, TransferPackage *package) override;

    static void setSearchCardTimeout(unsigned ms);
    static int getDeviceList(DevParMap &list, uint16_t port);
    static int getDeviceList(std::string hostIp, std::string targetIp, DevParMap &list,
                             uint16_t port);
    static int getDeviceListByIP(const std::vector<std::string> &ips, DevParMap &list,
                                 uint16_t port);
    static int getDeviceCount(uint16_t port);
    static bool setBind(DevPar &par, std::string targetIp, bool bind, uint16_t port);
    static bool setBindByBroadcast(DevPar &par, bool bind, uint16_t port);
    static bool setIPAddr(DevPar &par, std::string targetIp, std::string newIp, uint16_t port);
    static bool setIPAddrByBroadcast(DevPar &par, std::string newIp, uint16_t port);
    static bool setIPAddrAll(DevPar &par, std::string targetIp, std::string newIp,
                             std::string newMask, std::string newGateway, uint16_t port);
    static bool setIPAddrAllByBroadcast(DevPar &par, std::string newIp, std::string newMask,
                                        std::string newGateway, uint16_t port);

private:
    TcpControlParam m_param;
    TcpClient m_client;
    SocketAddr m_devAddr;
};
