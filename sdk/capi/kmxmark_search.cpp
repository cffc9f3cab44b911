// The card manager's board discovery (USB enumeration, network search to
// one address or over an address range) and the network address set-up.

#include "capi/kmxmark.h"

#include <arpa/inet.h>

#include "transfer/transfer.h"
#include "transfer/udptransfer.h"
#include "utils/log/logger.h"
#include "utils/network/networkhelper.h"

namespace {

std::string dotted(uint32_t networkOrder)
{
    std::string text;
    if (!utils::IPv4Helper::networkIntIP2str(networkOrder, text))
        text = "0.0.0.0";
    return text;
}

uint32_t networkOrder(const std::string &ip)
{
    unsigned value = 0;
    if (!utils::IPv4Helper::strIP2NetworkInt(ip.c_str(), value))
        return 0;
    return value;
}

} // namespace

int KmxMark::searchUsb()
{
    m_usbFound.clear();
    Transfer::getDeviceList(COMM_USB, m_usbFound, true, 0);
    return int(m_usbFound.size());
}

int KmxMark::searchNet(uint32_t localIp, uint32_t targetIp)
{
    const std::string local = dotted(localIp);
    const std::string target = dotted(targetIp);
    m_netFound.clear();
    UdpTransfer::getDeviceList(local, target, m_netFound, 0);
    return int(m_netFound.size());
}

int KmxMark::searchNetRange(uint32_t first, uint32_t end)
{
    // Counted in host order, so that a range inside one subnet stays in it;
    // counting the network-order values would step the first octet and walk
    // the whole address space.
    const uint32_t from = ntohl(first);
    const uint32_t to = ntohl(end);
    m_netFound.clear();
    if (to <= from)
        return 0;
    if (to - from > kMaxRangeAddresses) {
        Logger(LogLevel::Debug, kLogModule)
            .write("searchCardsRange refused, too many addresses: ")
            .write(to - from);
        return 0;
    }
    std::vector<std::string> ips;
    ips.reserve(to - from);
    for (uint32_t v = from; v < to; ++v)
        ips.push_back(dotted(htonl(v)));
    UdpTransfer::getDeviceListByIP(ips, m_netFound, 0);
    return int(m_netFound.size());
}

uint32_t KmxMark::foundNetIp(uint32_t index) const
{
    if (index >= m_netFound.size())
        return 0;
    auto it = m_netFound.begin();
    std::advance(it, index);
    return networkOrder(it->second.ip);
}

uint32_t KmxMark::cardIp(uint32_t card) const
{
    auto it = m_cards.find(card);
    return it == m_cards.end() ? 0 : networkOrder(it->second.ip);
}

SdkError KmxMark::setStaticIp(uint32_t card, uint32_t ip, uint32_t mask, uint32_t gateway)
{
    auto it = m_cards.find(card);
    if (it == m_cards.end())
        return SdkError::OutOfRange;
    const std::string ipText = dotted(ip);
    const std::string maskText = dotted(mask);
    const std::string gatewayText = dotted(gateway);
    if (!UdpTransfer::setIPAddrAllByBroadcast(it->second, ipText, maskText, gatewayText, 0))
        return SdkError::Failure;
    it->second.ip = ipText;
    it->second.mask = maskText;
    it->second.gateway = gatewayText;
    return SdkError::Success;
}

SdkError KmxMark::getStaticIp(uint32_t card, uint32_t *ip, uint32_t *mask,
                              uint32_t *gateway) const
{
    auto it = m_cards.find(card);
    if (it == m_cards.end())
        return SdkError::OutOfRange;
    if (ip)
        *ip = networkOrder(it->second.ip);
    if (mask)
        *mask = networkOrder(it->second.mask);
    if (gateway)
        *gateway = networkOrder(it->second.gateway);
    return SdkError::Success;
}
