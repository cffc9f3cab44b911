#pragma once

// The UDP transport to one network board, and the board search, bind and
// address set-up that run by broadcast or to one address on port 2000 before
// any transport exists.

#include <string>
#include <vector>

#include "transfer/transfer.h"
#include "utils/network/socketaddr.h"
#include "utils/network/udpsocket.h"

class TRANSFER_API UdpTransfer : public Transfer {
public:
    static constexpr unsigned kReadTimeoutMs = 200;
    static constexpr uint16_t kBoardPort = 2000;
    static constexpr const char *kLimitedBroadcast = "255.255.255.255";
    static constexpr unsigned kDefaultSearchTimeoutMs = 200;
    static constexpr int kSearchReplies = 24;
    static constexpr int kSearchBufferSize = 64;
    // A search reply is read up to its bound host address at offset 30.
    static constexpr int kMinSearchReply = 34;

    explicit UdpTransfer(UdpControlParam *param);
    ~UdpTransfer() override;

    bool isOpen() override;
    bool openDev() override;
    void closeDev() override;
    bool readPortCore(PortType port, TransferPackage *package) override;
    bool writePortCore(PortType port, TransferPackage *package) override;

    // The statics below: port is the local UDP port their sockets bind to, 0
    // for any; boards always listen on 2000. Found boards are added to list
    // unless their ip is there already. The sockets are bound to an adapter's
    // address, so on Linux they hear answers sent to them by unicast only,
    // not answers a board broadcasts.

    // Bounds every receive of the searches and of the bind by broadcast; 0
    // waits without limit.
    static void setSearchCardTimeout(unsigned ms);
    // Over every adapter; -1 when there is none.
    static int getDeviceList(DevParMap &list, uint16_t port);
    // Through the adapter hostIp towards targetIp (a broadcast address or one
    // board); 0 when the socket cannot be bound or the request not sent.
    static int getDeviceList(std::string hostIp, std::string targetIp, DevParMap &list,
                             uint16_t port);
    static int getDeviceListByIP(const std::vector<std::string> &ips, DevParMap &list,
                                 uint16_t port);
    static int getDeviceCount(uint16_t port);

    // setBind and the setIPAddr forms only send: a true result says the
    // request went out, not that the board took it, and par is left as it
    // was. The protocol has no answer for them, so the caller updates its
    // record and finds out at the next search.
    static bool setBind(DevPar &par, std::string targetIp, bool bind, uint16_t port);
    // Waits for the board's confirmation and then updates par.
    static bool setBindByBroadcast(DevPar &par, bool bind, uint16_t port);
    static bool setIPAddr(DevPar &par, std::string targetIp, std::string newIp, uint16_t port);
    static bool setIPAddrByBroadcast(DevPar &par, std::string newIp, uint16_t port);
    static bool setIPAddrAll(DevPar &par, std::string targetIp, std::string newIp,
                             std::string newMask, std::string newGateway, uint16_t port);
    static bool setIPAddrAllByBroadcast(DevPar &par, std::string newIp, std::string newMask,
                                        std::string newGateway, uint16_t port);

private:
    UdpControlParam m_param;
    UdpSocket m_socket;
    SocketAddr m_devAddr;
    SocketAddr m_hostAddr;
};
