/*
 * Runs the UDP connection against real loopback sockets, and checks address normalising and the
 * packet size limit taken from the network adapters. FakeController plays the far end: it receives
 * what the connection writes and answers to the sender port found in a datagram. The packet size
 * test swaps in its own adapter lists, while the last test reads the real adapters and skips
 * itself unless its environment variable is set.
 */
#include "CoreGui/laser/connection/connection_udp.h"
#include "support/waitfor.h"

#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

TEST(ConnectionUdp, AddressNormalisation)
{
    // Leading zeros go, and a dot follows each of the first three parts even when no part comes
    // after it. So 10.0.1 ends in a dot and does not parse, while in 1.2.3.4.5 the fifth part
    // joins the fourth as 45.
    const struct { const char *in; const char *out; bool valid; } cases[] = {
        {"010.000.001.002", "10.0.1.2", true},
        {"192.168.001.010", "192.168.1.10", true},
        {"0.0.0.0", "0.0.0.0", true},
        {"10.0.1", "10.0.1.", false},
        {"1.2.3.4.5", "1.2.3.45", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(normalizeDottedAddress(c.in), QString(c.out)) << c.in;
        EXPECT_EQ(!QHostAddress(normalizeDottedAddress(c.in)).isNull(), c.valid) << c.in;
    }
    EXPECT_EQ(normalizeDottedAddress("0"), QStringLiteral("0."));
}

TEST(ConnectionUdp, MaxPacketSizeFromTheQualifyingInterfaces)
{
    // Only entries with all three flags set count, and the smallest decides: 1400 less 12 is 1388.
    // The 576 entry lacks a flag and must not win.
    setNetInterfaceLister([] {
        return QList<NetInterfaceInfo>{{true, true, true, 1500}, {true, true, true, 1400},
                                       {true, true, false, 576}, {false, true, true, 65536}};
    });
    Connection_UDP c;
    EXPECT_EQ(c.maxPacketSize(), 1388);
    // Here 8 less 12 would be negative; the result stops at 0.
    setNetInterfaceLister([] { return QList<NetInterfaceInfo>{{true, true, true, 8}}; });
    EXPECT_EQ(c.maxPacketSize(), 0);
    setNetInterfaceLister([] { return QList<NetInterfaceInfo>{}; });
    EXPECT_EQ(c.maxPacketSize(), 0);
    // The replacement would otherwise stay in force for later tests, one of which needs the real
    // adapters.
    setNetInterfaceLister({});
}

namespace {

// A controller on loopback: its own socket at addr, answering from its port.
struct FakeController
{
    QUdpSocket socket;
    // Port 0 lets the system pick a free port, which port() then reports.
    explicit FakeController(const char *addr) { socket.bind(QHostAddress(QString(addr)), 0); }
    quint16 port() const { return socket.localPort(); }
    QByteArray receive()
    {
        if (!socket.waitForReadyRead(2000))
            return {};
        return socket.receiveDatagram().data();
    }
};

// Polls in 5 ms steps, so 500 ms gives 100 tries. A check that nothing arrives costs the whole
// wait.
bool readWithin(Connection_UDP &c, QByteArray &buf, int ms = 500)
{
    for (int i = 0; i < ms / 5; ++i) {
        if (c.read(buf))
            return true;
        QThread::msleep(5);
    }
    return false;
}

} // namespace

TEST(ConnectionUdp, OnlyTheControllerCanAnswer)
{
    FakeController controller("127.0.0.1");
    FakeController stranger("127.0.0.2");
    ASSERT_TRUE(controller.socket.state() == QAbstractSocket::BoundState);

    Connection_UDP c;
    EXPECT_FALSE(c.open(0)); // no attempt without time
    c.setPorts(0, controller.port());
    c.setHost(QStringLiteral("127.000.000.001"));
    ASSERT_TRUE(c.open(1000));
    EXPECT_EQ(c.connectionType(), 2);
    EXPECT_EQ(c.write("\xA5\x01", 2), 2);
    EXPECT_EQ(controller.receive(), QByteArray("\xA5\x01"));

    // The local port is only known once bound; learn it from what arrived.
    c.write("x", 1);
    QNetworkDatagram probe;
    ASSERT_TRUE(controller.socket.waitForReadyRead(kHangMs));
    probe = controller.socket.receiveDatagram();
    const quint16 localPort = quint16(probe.senderPort());

    // Both unwanted datagrams, one from another address and one from another port, go out before
    // the reply, so one let through would be read first.
    stranger.socket.writeDatagram("evil", QHostAddress::LocalHost, localPort);
    FakeController samehostOtherPort("127.0.0.1");
    samehostOtherPort.socket.writeDatagram("alsoevil", QHostAddress::LocalHost, localPort);
    controller.socket.writeDatagram("reply", QHostAddress::LocalHost, localPort);
    QByteArray buf;
    ASSERT_TRUE(readWithin(c, buf));
    EXPECT_EQ(buf, QByteArray("reply"));
    QByteArray more;
    // Nothing may follow the reply either: the others were dropped, not held back.
    EXPECT_FALSE(readWithin(c, more, 100));
    QByteArray line;
    EXPECT_FALSE(c.readLine(line));
    c.close();
    EXPECT_FALSE(c.isOpen());
    EXPECT_FALSE(c.read(buf));
}

TEST(ConnectionUdp, AnInvalidAddressSendsNothing)
{
    Connection_UDP c;
    c.setPorts(0, 9);
    c.setHost(QStringLiteral("controller.local"));
    // Opening succeeds even with a host that is no dotted address; only the write, taking 0 bytes,
    // shows it.
    ASSERT_TRUE(c.open(1000));
    EXPECT_EQ(c.write("abc", 3), 0);
}

// Reads the host's real adapters: only inside the test namespace, where the
// two veth ends are the only Ethernet adapters.
TEST(NetNs, UdpMaxPacketSizeFromRealAdapters)
{
    const char *inside = std::getenv("VT_NETNS");
    if (!inside || std::string(inside) != "1")
        GTEST_SKIP() << "runs only in the namespace of scripts/netns-run.sh (needs root)";
    ASSERT_EQ(std::system("ip link set vb mtu 1400"), 0);
    Connection_UDP c;
    EXPECT_EQ(c.maxPacketSize(), 1388);
}
