// Board search, bind and address set-up: single framed requests to UDP port
// 2000, by broadcast or to one address. Replies come from anyone on the
// network and are checked before a byte of them is used.

#include <atomic>
#include <chrono>
#include <cstring>

#include "transfer/transferpackage.h"
#include "transfer/udptransfer.h"
#include "utils/debug/errorhandle.h"
#include "utils/log/logger.h"
#include "utils/network/networkhelper.h"
#include "utils/string/stringutils.h"

namespace {

constexpr const char *kModule = "Transfer";

std::atomic<unsigned> g_searchTimeoutMs{UdpTransfer::kDefaultSearchTimeoutMs};

constexpr uint8_t kSearchCode[2] = {0xF0, 0x13};
constexpr uint8_t kBindCode[2] = {0xF0, 0xFA};
constexpr uint8_t kAddressCode[4] = {0xF0, 0x10, 0x01, 0x00};
constexpr uint8_t kRequestControl = 0x80; // command channel, retry 0, sequence 0

// Reply offsets of a search answer.
constexpr int kReplyIp = 10;
constexpr int kReplyMask = 14;
constexpr int kReplyGateway = 18;
constexpr int kReplyMac = 22;
constexpr int kReplyBindState = 29;
constexpr int kReplyBindHost = 30;

// Text that is no IPv4 address gives four zero bytes.
void putIp(uint8_t *out, const std::string &text)
{
    unsigned int networkOrder = 0;
    if (!utils::IPv4Helper::strIP2NetworkInt(text.c_str(), networkOrder))
        networkOrder = 0;
    std::memcpy(out, &networkOrder, 4);
}

// Groups that do not parse stay zero.
void putMac(uint8_t *out, const std::string &text)
{
    uint8_t mac[6] = {};
    utils::sscanf(text.c_str(), "%02hhx-%02hhx-%02hhx-%02hhx-%02hhx-%02hhx", &mac[0], &mac[1],
                  &mac[2], &mac[3], &mac[4], &mac[5]);
    std::memcpy(out, mac, 6);
}

std::string ipFrom(const uint8_t *p)
{
    return utils::format("%d.%d.%d.%d", p[0], p[1], p[2], p[3]);
}

std::string macFrom(const uint8_t *p)
{
    return utils::format("%02x-%02x-%02x-%02x-%02x-%02x", p[0], p[1], p[2], p[3], p[4], p[5]);
}

TransferPackage makeRequest(const uint8_t *payload, int n, bool broadcastFlag)
{
    TransferPackage package;
    package.init(payload, n, false);
    TransferPackage::UnionChar control{};
    control.value = kRequestControl;
    package.setSeqReCh(control);
    if (broadcastFlag)
        package.setBroadCast();
    return package;
}

TransferPackage searchRequest(bool broadcastFlag)
{
    uint8_t payload[12] = {};
    std::memcpy(payload, kSearchCode, 2);
    return makeRequest(payload, sizeof payload, broadcastFlag);
}

TransferPackage bindRequest(const DevPar &par, bool bind)
{
    uint8_t payload[18] = {};
    std::memcpy(payload, kBindCode, 2);
    payload[2] = bind ? 1 : 0;
    putMac(payload + 4, par.mac);
    putIp(payload + 10, par.hostIp);
    int n = 14;
    if (par.protocol != BOARD_PROTOCOL_V1) {
        putIp(payload + 14, par.ip);
        n = 18;
    }
    return makeRequest(payload, n, true);
}

TransferPackage addressRequest(const DevPar &par, const std::string &ip, const std::string &mask,
                               const std::string &gateway)
{
    uint8_t payload[22] = {};
    std::memcpy(payload, kAddressCode, 4);
    putMac(payload + 4, par.mac);
    putIp(payload + 10, ip);
    putIp(payload + 14, mask);
    putIp(payload + 18, gateway);
    return makeRequest(payload, sizeof payload, true);
}

SdkError sendPackage(UdpSocket &socket, TransferPackage &package, const std::string &ip)
{
    int length = package.getPackageLen();
    return socket.sendto(package.getDataPtr(), length,
                         SocketAddr(ip.c_str(), UdpTransfer::kBoardPort));
}

// A reply is held to what arrived: a short one would otherwise carry the
// previous reply's address fields out of the buffer.
bool validPackage(const uint8_t *bytes, int n)
{
    TransferPackage package;
    return n > 0 && package.setData(bytes, n) && package.isPackageOK();
}

// Checks one search reply and adds its board unless its ip is listed.
void takeSearchReply(const uint8_t *reply, int n, const std::string &hostIp, DevParMap &list)
{
    if (n < UdpTransfer::kMinSearchReply || reply[2] != 0) {
        Logger(LogLevel::Error, kModule, "UdpTransfer::getDeviceList szRetMsg fail");
        return;
    }
    if (!validPackage(reply, n)) {
        Logger(LogLevel::Error, kModule, "UdpTransfer::getDeviceList isPackageOK fail");
        return;
    }
    if (std::memcmp(reply + 6, kSearchCode, 2) != 0) {
        Logger(LogLevel::Error, kModule, "UdpTransfer::getDeviceList 13F0 fail");
        return;
    }
    DevPar par;
    par.commType = COMM_UDP;
    // The board's own word, not the sender's address: discovery exists to
    // find boards whose settings are wrong.
    par.ip = ipFrom(reply + kReplyIp);
    par.mask = ipFrom(reply + kReplyMask);
    par.gateway = ipFrom(reply + kReplyGateway);
    par.mac = macFrom(reply + kReplyMac);
    const uint8_t state = reply[kReplyBindState];
    par.bound = state == 1 || state == 3;
    par.protocol = state == 0 || state == 1 ? BOARD_PROTOCOL_V1 : BOARD_PROTOCOL_V0;
    par.bindHostIp = ipFrom(reply + kReplyBindHost);
    par.hostIp = hostIp;
    par.searchMark = 0;
    list.emplace(par.ip, par);
}

// One receive of the searches. A datagram that cannot be taken (empty or
// larger than the buffer) counts as a reply that failed its check.
enum class Got { Reply, Dropped, Nothing };

Got receiveOne(UdpSocket &socket, uint8_t *buffer, int &n, SocketAddr &from)
{
    n = UdpTransfer::kSearchBufferSize;
    const SdkError rc = socket.recvfromKeepOpen(buffer, n, from, int(g_searchTimeoutMs.load()));
    if (rc == SdkError::Success)
        return Got::Reply;
    if (rc == SdkError::OutOfRange)
        return Got::Dropped;
    return Got::Nothing;
}

void collectReplies(UdpSocket &socket, const std::string &hostIp, DevParMap &list)
{
    uint8_t buffer[UdpTransfer::kSearchBufferSize] = {};
    for (int i = 0; i < UdpTransfer::kSearchReplies; ++i) {
        int n = 0;
        SocketAddr from;
        const Got got = receiveOne(socket, buffer, n, from);
        if (got == Got::Nothing)
            break;
        if (got == Got::Dropped) {
            Logger(LogLevel::Error, kModule, "UdpTransfer::getDeviceList szRetMsg fail");
            continue;
        }
        Logger(LogLevel::Debug, kModule, "UdpTransfer::getDeviceList recvfrom ok");
        takeSearchReply(buffer, n, hostIp, list);
    }
}

bool openBound(UdpSocket &socket, const std::string &ip, uint16_t port, SdkError &rc)
{
    rc = socket.open();
    if (rc == SdkError::Success)
        rc = socket.bind(SocketAddr(ip.c_str(), port));
    return rc == SdkError::Success;
}

void logBindFail(UdpSocket &socket, const std::string &ip, SdkError rc)
{
    Logger(LogLevel::Error, kModule, "UdpTransfer::getDeviceList bind fail, ip=%s err=%x syserrs=%s",
           ip.c_str(), unsigned(rc), socket.getLastErr().c_str());
}

void logSendFail(const std::string &ip, SdkError rc)
{
    Logger(LogLevel::Error, kModule, "UdpTransfer::getDeviceList sendto fail, ip=%s err=%x syserr=%d",
           ip.c_str(), unsigned(rc), utils::getSystemLastError());
}

std::vector<utils::Interface> adapters()
{
    std::vector<utils::Interface> list;
    utils::getNetworkInterfaces(list, true);
    if (list.empty())
        Logger(LogLevel::Error, kModule, "UdpTransfer::getDeviceList getNetworkInterfaces fail");
    return list;
}

struct SetIPTexts {
    const char *bindFail;
    const char *sendFail;
};

// The four address forms differ in their texts and where the request goes.
bool sendAddress(const DevPar &par, const char *targetIp, const std::string &ip,
                 const std::string &mask, const std::string &gateway, uint16_t port,
                 const SetIPTexts &texts)
{
    if (!par.bound)
        return false;
    TransferPackage request = addressRequest(par, ip, mask, gateway);
    UdpSocket socket;
    SdkError rc;
    if (!openBound(socket, par.hostIp, port, rc)) {
        Logger(LogLevel::Error, kModule, texts.bindFail, par.hostIp.c_str(), unsigned(rc));
        return false;
    }
    const bool broadcast = targetIp == nullptr;
    rc = broadcast ? socket.setBroadcast(true) : SdkError::Success;
    if (rc == SdkError::Success)
        rc = sendPackage(socket, request, broadcast ? UdpTransfer::kLimitedBroadcast : targetIp);
    if (rc != SdkError::Success) {
        Logger(LogLevel::Error, kModule, texts.sendFail, par.hostIp.c_str(), unsigned(rc));
        return false;
    }
    return true;
}

} // namespace

void UdpTransfer::setSearchCardTimeout(unsigned ms) { g_searchTimeoutMs = ms; }

int UdpTransfer::getDeviceList(DevParMap &list, uint16_t port)
{
    TransferPackage request = searchRequest(true);
    const std::vector<utils::Interface> found = adapters();
    if (found.empty())
        return -1;
    for (const utils::Interface &adapter : found) {
        Logger(LogLevel::Debug, kModule, "UdpTransfer::getDeviceList getNetworkInterfaces ip=%s",
               adapter.ip.c_str());
        UdpSocket socket;
        SdkError rc;
        if (!openBound(socket, adapter.ip, port, rc)) {
            logBindFail(socket, adapter.ip, rc);
            continue;
        }
        rc = socket.setBroadcast(true);
        if (rc == SdkError::Success)
            rc = sendPackage(socket, request, kLimitedBroadcast);
        if (rc != SdkError::Success) {
            logSendFail(adapter.ip, rc);
            continue;
        }
        collectReplies(socket, adapter.ip, list);
    }
    return int(list.size());
}

int UdpTransfer::getDeviceList(std::string hostIp, std::string targetIp, DevParMap &list,
                               uint16_t port)
{
    TransferPackage request = searchRequest(true);
    Logger(LogLevel::Debug, kModule, "UdpTransfer::getDeviceList getNetworkInterfaces ip=%s",
           hostIp.c_str());
    UdpSocket socket;
    SdkError rc;
    if (!openBound(socket, hostIp, port, rc)) {
        logBindFail(socket, hostIp, rc);
        return 0;
    }
    rc = socket.setBroadcast(true);
    if (rc == SdkError::Success)
        rc = sendPackage(socket, request, targetIp);
    if (rc != SdkError::Success) {
        logSendFail(hostIp, rc);
        return 0;
    }
    collectReplies(socket, hostIp, list);
    return int(list.size());
}

int UdpTransfer::getDeviceListByIP(const std::vector<std::string> &ips, DevParMap &list,
                                   uint16_t port)
{
    TransferPackage request = searchRequest(false);
    const std::vector<utils::Interface> found = adapters();
    if (found.empty())
        return -1;
    using Clock = std::chrono::steady_clock;
    for (const utils::Interface &adapter : found) {
        Logger(LogLevel::Debug, kModule, "UdpTransfer::getDeviceList getNetworkInterfaces ip=%s",
               adapter.ip.c_str());
        UdpSocket socket;
        SdkError rc;
        if (!openBound(socket, adapter.ip, port, rc)) {
            logBindFail(socket, adapter.ip, rc);
            continue;
        }
        for (const std::string &ip : ips) {
            rc = sendPackage(socket, request, ip);
            if (rc != SdkError::Success) {
                logSendFail(adapter.ip, rc);
                continue;
            }
            uint8_t buffer[kSearchBufferSize] = {};
            // Datagrams that cannot be taken do not use up this address's
            // wait; the time-out still bounds it.
            const unsigned timeout = g_searchTimeoutMs.load();
            const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout);
            for (int i = 0; i < kSearchReplies; ++i) {
                int n = 0;
                SocketAddr from;
                const Got got = receiveOne(socket, buffer, n, from);
                if (got == Got::Nothing)
                    break;
                if (got == Got::Reply) {
                    Logger(LogLevel::Debug, kModule, "UdpTransfer::getDeviceList recvfrom ok");
                    takeSearchReply(buffer, n, adapter.ip, list);
                    break;
                }
                Logger(LogLevel::Error, kModule, "UdpTransfer::getDeviceList szRetMsg fail");
                if (timeout != 0 && Clock::now() >= deadline)
                    break;
            }
        }
    }
    return int(list.size());
}

int UdpTransfer::getDeviceCount(uint16_t port)
{
    DevParMap own;
    return getDeviceList(own, port);
}

bool UdpTransfer::setBind(DevPar &par, std::string targetIp, bool bind, uint16_t port)
{
    const bool mine = par.isBindByMe();
    if (mine && bind) {
        Logger(LogLevel::Error, kModule, "UdpTransfer::setBind repeat bind");
        return true;
    }
    if (!mine && !bind) {
        Logger(LogLevel::Error, kModule, "UdpTransfer::setBind unbind fail not BindByMe");
        return false;
    }
    TransferPackage request = bindRequest(par, bind);
    UdpSocket socket;
    SdkError rc;
    if (!openBound(socket, par.hostIp, port, rc)) {
        Logger(LogLevel::Error, kModule, "UdpTransfer::setBind socket bind fail, ip=%s code=%x",
               par.hostIp.c_str(), unsigned(rc));
        return false;
    }
    return sendPackage(socket, request, targetIp) == SdkError::Success;
}

bool UdpTransfer::setBindByBroadcast(DevPar &par, bool bind, uint16_t port)
{
    const bool mine = par.isBindByMe();
    if (mine && bind) {
        Logger(LogLevel::Error, kModule, "UdpTransfer::setBindByBroadcast repeat bind");
        return true;
    }
    if (!mine && !bind) {
        Logger(LogLevel::Error, kModule, "UdpTransfer::setBindByBroadcast unbind fail not BindByMe");
        return false;
    }
    TransferPackage request = bindRequest(par, bind);
    UdpSocket socket;
    SdkError rc;
    if (!openBound(socket, par.hostIp, port, rc)) {
        Logger(LogLevel::Error, kModule,
               "UdpTransfer::setBindByBroadcast socket bind fail, ip=%s code=%x",
               par.hostIp.c_str(), unsigned(rc));
        return false;
    }
    rc = socket.setBroadcast(true);
    if (rc == SdkError::Success)
        rc = sendPackage(socket, request, kLimitedBroadcast);
    if (rc != SdkError::Success)
        return false;
    for (int i = 0; i < kSearchReplies; ++i) {
        uint8_t buffer[kSearchBufferSize] = {};
        int n = 0;
        SocketAddr from;
        const Got got = receiveOne(socket, buffer, n, from);
        if (got == Got::Nothing)
            return false;
        if (got == Got::Dropped || from.ip != par.ip || !validPackage(buffer, n) ||
            std::memcmp(buffer + 6, kBindCode, 2) != 0 || buffer[8] != 0)
            continue;
        Logger(LogLevel::Info, kModule, "%s板卡:%s成功!", bind ? "bind" : "unbind", par.ip.c_str());
        par.bound = bind;
        par.bindHostIp = par.hostIp;
        return true;
    }
    return false;
}

bool UdpTransfer::setIPAddr(DevPar &par, std::string targetIp, std::string newIp, uint16_t port)
{
    return sendAddress(par, targetIp.c_str(), newIp, par.mask, par.gateway, port,
                       {"UdpTransfer::setIPAddr socket bind fail, ip=%s err=%x",
                        "UdpTransfer::setIPAddr sendto fail, ip=%s err=%x"});
}

bool UdpTransfer::setIPAddrByBroadcast(DevPar &par, std::string newIp, uint16_t port)
{
    return sendAddress(par, nullptr, newIp, par.mask, par.gateway, port,
                       {"UdpTransfer::setIPAddrByBroadcast socket bind fail, ip=%s err=%x",
                        "UdpTransfer::setIPAddrByBroadcast sendto fail, ip=%s err=%x"});
}

bool UdpTransfer::setIPAddrAll(DevPar &par, std::string targetIp, std::string newIp,
                               std::string newMask, std::string newGateway, uint16_t port)
{
    return sendAddress(par, targetIp.c_str(), newIp, newMask, newGateway, port,
                       {"UdpTransfer::setIPAddrAll socket bind fail, ip=%s err=%x",
                        "UdpTransfer::setIPAddrAll sendto fail, ip=%s err=%x"});
}

bool UdpTransfer::setIPAddrAllByBroadcast(DevPar &par, std::string newIp, std::string newMask,
                                          std::string newGateway, uint16_t port)
{
    return sendAddress(par, nullptr, newIp, newMask, newGateway, port,
                       {"UdpTransfer::setIPAddrAllByBroadcast socket bind fail, ip=%s err=%x",
                        "UdpTransfer::setIPAddrAllByBroadcast sendto fail, ip=%s err=%x"});
}
