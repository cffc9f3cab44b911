// Adapter, ARP and broadcast tests. They only run inside the namespace that
// scripts/netns-run.sh makes (CTest's vt_sdk_utils_netns_tests); anywhere
// else they skip, so nothing is ever sent on a real network.
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/if_ether.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "fakes/netnamespace.h"
#include "sdk/utils/utils_test_access.h"
#include "utils/network/arpsocket.h"
#include "utils/network/networkhelper.h"
#include "utils/network/udpsocket.h"

namespace ip = utils::IPv4Helper;
using namespace std::chrono;

namespace {

constexpr const char *kHostIp = "10.231.0.1";
constexpr const char *kNeighbourIp = "10.231.0.2";
constexpr const char *kSilentIp = "10.231.0.77";
constexpr unsigned char kNeighbourMac[6] = {0x02, 0x00, 0x00, 0x00, 0xAB, 0x02};

// Only the launcher's namespace: another network stack than the one the
// launcher started in, holding exactly lo, va and vb.
bool inTestNamespace() { return fakes::inLauncherNamespace({"lo", "va", "vb"}); }

class NetNs : public testing::Test {
protected:
    void SetUp() override
    {
        if (!inTestNamespace())
            GTEST_SKIP() << "runs only in the namespace of scripts/netns-run.sh (needs root)";
    }
};

std::string run(const char *command)
{
    std::string out;
    FILE *p = ::popen(command, "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    ::pclose(p);
    return out;
}

// What the kernel says, in the record's shape.
std::vector<utils::Interface> kernelView(bool skipUnaddressed)
{
    std::vector<utils::Interface> out;
    const boost::json::value links = boost::json::parse(run("ip -j addr"));
    for (const auto &v : links.as_array()) {
        const auto &link = v.as_object();
        if (link.at("link_type").as_string() != "ether")
            continue;
        utils::Interface rec;
        rec.ip = "0.0.0.0";
        rec.mask = "0.0.0.0";
        for (const auto &a : link.at("addr_info").as_array()) {
            if (a.at("family").as_string() != "inet")
                continue;
            rec.ip = a.at("local").as_string().c_str();
            ip::hostIntIP2str(ip::CIDRToMask(unsigned(a.at("prefixlen").as_int64())), rec.mask);
            break;
        }
        if (skipUnaddressed && rec.ip == "0.0.0.0")
            continue;
        std::string mac = link.at("address").as_string().c_str();
        for (char &c : mac)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        rec.mac = mac;
        rec.description = link.at("ifname").as_string().c_str();
        rec.mtu = uint32_t(link.at("mtu").as_int64());
        rec.type = 1;
        ip::getBroadcastAddress(rec.ip.c_str(), rec.mask.c_str(), rec.broadcast);
        out.push_back(rec);
    }
    return out;
}

void expectSame(const std::vector<utils::Interface> &got,
                const std::vector<utils::Interface> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].description);
        EXPECT_EQ(got[i].description, want[i].description);
        EXPECT_EQ(got[i].ip, want[i].ip);
        EXPECT_EQ(got[i].mask, want[i].mask);
        EXPECT_EQ(got[i].mac, want[i].mac);
        EXPECT_EQ(got[i].broadcast, want[i].broadcast);
        EXPECT_EQ(got[i].mtu, want[i].mtu);
        EXPECT_EQ(got[i].type, want[i].type);
    }
}

TEST_F(NetNs, AdapterListEqualsTheKernelsView)
{
    std::vector<utils::Interface> all;
    EXPECT_EQ(utils::getNetworkInterfaces(all, false), 2u);
    expectSame(all, kernelView(false));

    std::vector<utils::Interface> addressed;
    EXPECT_EQ(utils::getNetworkInterfaces(addressed, true), 1u);
    expectSame(addressed, kernelView(true));
    ASSERT_EQ(addressed.size(), 1u);
    EXPECT_EQ(addressed[0].ip, kHostIp);
    EXPECT_EQ(addressed[0].mask, "255.255.255.0");
    EXPECT_EQ(addressed[0].broadcast, "10.231.0.255");
    EXPECT_STREQ(addressed[0].getTypeString(), "Ethernet");

    // Appends: a second call doubles the list.
    EXPECT_EQ(utils::getNetworkInterfaces(addressed, true), 2u);
    EXPECT_EQ(addressed[1].description, addressed[0].description);
}

// Answers ARP requests for kNeighbourIp that arrive on vb, as a board would.
class ArpResponder {
public:
    ArpResponder()
    {
        m_fd = ::socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ARP));
        sockaddr_ll ll{};
        ll.sll_family = AF_PACKET;
        ll.sll_protocol = htons(ETH_P_ARP);
        ll.sll_ifindex = int(::if_nametoindex("vb"));
        m_ifindex = ll.sll_ifindex;
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&ll), sizeof ll);
        m_thread = std::thread([this] { serve(); });
    }
    ~ArpResponder()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0 && m_ifindex > 0; }

private:
    struct Frame {
        ether_header eth;
        ether_arp arp;
    } __attribute__((packed));

    void serve()
    {
        in_addr neighbour{};
        ::inet_pton(AF_INET, kNeighbourIp, &neighbour);
        for (int i = 0; i < 1000 && !m_stop; ++i) { // at most 20 s
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            Frame f{};
            if (::recv(m_fd, &f, sizeof f, 0) < ssize_t(sizeof f))
                continue;
            if (ntohs(f.arp.ea_hdr.ar_op) != ARPOP_REQUEST ||
                std::memcmp(f.arp.arp_tpa, &neighbour, 4) != 0)
                continue;
            Frame r = f;
            std::memcpy(r.eth.ether_dhost, f.eth.ether_shost, 6);
            std::memcpy(r.eth.ether_shost, kNeighbourMac, 6);
            r.arp.ea_hdr.ar_op = htons(ARPOP_REPLY);
            std::memcpy(r.arp.arp_sha, kNeighbourMac, 6);
            std::memcpy(r.arp.arp_spa, &neighbour, 4);
            std::memcpy(r.arp.arp_tha, f.arp.arp_sha, 6);
            std::memcpy(r.arp.arp_tpa, f.arp.arp_spa, 4);
            sockaddr_ll to{};
            to.sll_family = AF_PACKET;
            to.sll_ifindex = m_ifindex;
            to.sll_halen = 6;
            std::memcpy(to.sll_addr, f.eth.ether_shost, 6);
            ::sendto(m_fd, &r, sizeof r, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        }
    }

    int m_fd = -1;
    int m_ifindex = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_F(NetNs, ArpFindsTheNeighbourAndNotASilentAddress)
{
    ArpResponder responder;
    ASSERT_TRUE(responder.ok());
    unsigned int dest = 0, src = 0, silent = 0;
    ASSERT_TRUE(ip::strIP2NetworkInt(kNeighbourIp, dest));
    ASSERT_TRUE(ip::strIP2NetworkInt(kHostIp, src));
    ASSERT_TRUE(ip::strIP2NetworkInt(kSilentIp, silent));
    EXPECT_TRUE(ip::isIPAddressExist(dest, src));

    ARPSocket arp;
    char mac[16] = {};
    unsigned long length = sizeof mac;
    EXPECT_EQ(arp.sendArpPacket(kNeighbourIp, kHostIp, mac, length), SdkError::Success);
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(std::memcmp(mac, kNeighbourMac, 6), 0);

    const auto start = steady_clock::now();
    EXPECT_FALSE(ip::isIPAddressExist(silent, src));
    EXPECT_LT(steady_clock::now() - start, seconds(3));
    length = sizeof mac;
    EXPECT_EQ(arp.sendArpPacket(kSilentIp, kHostIp, mac, length), SdkError::NotFound);
    // A source address that is not ours.
    EXPECT_EQ(arp.sendArpPacket(kSilentIp, "10.231.0.9", mac, length), SdkError::NotFound);
}

struct Receiver {
    Receiver()
    {
        EXPECT_EQ(socket.open(), SdkError::Success);
        EXPECT_EQ(socket.bind(SocketAddr("0.0.0.0", 0)), SdkError::Success);
        port = socket.getLocalAddr().port;
    }
    std::string next()
    {
        char buf[64];
        int size = sizeof buf;
        SocketAddr from;
        if (socket.recvfrom(buf, size, from, 1000) != SdkError::Success)
            return "<none>";
        return std::string(buf, size);
    }
    UdpSocket socket;
    unsigned short port = 0;
};

TEST_F(NetNs, BroadcastLimitedAndDirected)
{
    Receiver rx;
    UdpSocket tx;
    ASSERT_EQ(tx.open(), SdkError::Success);
    ASSERT_EQ(tx.bind(SocketAddr(kHostIp, 0)), SdkError::Success);
    int length = 7;
    EXPECT_EQ(UdpSocket::broadcast(tx, "limited", length, rx.port, true), SdkError::Success);
    EXPECT_EQ(rx.next(), "limited");
    length = 8;
    EXPECT_EQ(UdpSocket::broadcast(tx, "directed", length, rx.port, false), SdkError::Success);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(rx.next(), "directed");
}

// Every send fails: that is a failure, not success, and each one is logged.
TEST_F(NetNs, BroadcastWhereEverySendFailsReportsIt)
{
    LogCapture log;
    UdpSocket tx;
    ASSERT_EQ(tx.open(), SdkError::Success);
    // Bound to loopback, the socket cannot reach 10.231.0.255.
    ASSERT_EQ(tx.bind(SocketAddr("127.0.0.1", 0)), SdkError::Success);
    int length = 1;
    EXPECT_EQ(UdpSocket::broadcast(tx, "x", length, 9, false), SdkError::WriteFailed);
    EXPECT_NE(log.text().find("(network/udpSocket:35) "), std::string::npos) << log.text();
    bool on = false;
    EXPECT_EQ(tx.getBroadcast(on), SdkError::Success);
    EXPECT_TRUE(on);
}

// A machine without a usable adapter: a child in a fresh namespace of its
// own, which holds nothing but a loopback link.
TEST_F(NetNs, DirectedBroadcastWithoutAdaptersFails)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNET) != 0)
            ::_exit(2);
        LogCapture log;
        UdpSocket tx;
        int length = 1;
        bool on = false;
        const bool ok = tx.open() == SdkError::Success &&
                        UdpSocket::broadcast(tx, "x", length, 9, false) == SdkError::Failure &&
                        log.text().find("(network/udpSocket:26) no available network, please "
                                        "check your network connection.") != std::string::npos &&
                        tx.getBroadcast(on) == SdkError::Success && on;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
