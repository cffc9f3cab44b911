#include "utils/network/tcpclient.h"

#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sdk/utils/network/sockettestutil.h"

namespace lasterr = utils::lasterr;
using namespace std::chrono;

namespace {

using Client = Peek<TcpClient>;
using Server = Peek<TcpServer>;

struct TcpLink : testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(server.open(), SdkError::Success);
        ASSERT_EQ(server.listen(SocketAddr("127.0.0.1", 0), 4), SdkError::Success);
        addr = server.getLocalAddr();
    }
    void connectPair()
    {
        ASSERT_EQ(client.open(), SdkError::Success);
        ASSERT_EQ(client.connect(addr, 1000), SdkError::Success);
        ASSERT_EQ(server.accept(peer, 1000), SdkError::Success);
    }
    static int tcpState(const TcpClient &s)
    {
        tcp_info info{};
        socklen_t len = sizeof info;
        getsockopt(int(s.nativeSocket()), IPPROTO_TCP, TCP_INFO, &info, &len);
        return info.tcpi_state;
    }
    Server server;
    Client client, peer;
    SocketAddr addr;
};

TEST_F(TcpLink, SendAndReceiveCountBytes)
{
    connectPair();
    EXPECT_EQ(client.getRemoteAddr().toString(), addr.toString());
    EXPECT_EQ(peer.getRemoteAddr().toString(), client.getLocalAddr().toString());
    const std::string data(30, 'd');
    unsigned length = unsigned(data.size());
    ASSERT_EQ(client.send(data.data(), length, 200), SdkError::Success);
    EXPECT_EQ(length, 30u);
    char buffer[100];
    unsigned size = sizeof buffer;
    std::this_thread::sleep_for(milliseconds(20));
    ASSERT_EQ(peer.recv(buffer, size, 200), SdkError::Success);
    EXPECT_EQ(size, 30u);
    unsigned long long sent = 0, received = 0;
    client.getStatistics(sent, received);
    EXPECT_EQ(sent, 30u);
    peer.getStatistics(sent, received);
    EXPECT_EQ(received, 30u);

    size = sizeof buffer;
    EXPECT_EQ(peer.recv(buffer, size, 200), SdkError::Timeout);
    EXPECT_TRUE(peer.isOpen());
}

TEST_F(TcpLink, ArgumentAndStateChecks)
{
    unsigned zero = 0, one = 1;
    char byte = 0;
    EXPECT_EQ(client.connect(SocketAddr("127.0.0.1", 0), 100), SdkError::InvalidArgument);
    EXPECT_EQ(client.connect(SocketAddr("no.such", 80), 100), SdkError::InvalidArgument);
    EXPECT_EQ(client.code(), lasterr::InvalidParameter);
    EXPECT_EQ(client.connect(addr, 100), SdkError::NotOpen);
    EXPECT_EQ(client.send(&byte, zero, 100), SdkError::InvalidArgument);
    EXPECT_EQ(client.send(nullptr, one, 100), SdkError::InvalidArgument);
    EXPECT_EQ(client.send(&byte, one, 100), SdkError::NotOpen);
    EXPECT_EQ(client.recv(&byte, one, 100), SdkError::NotOpen);
    EXPECT_EQ(client.code(), lasterr::InvalidHandle);
    TcpClient none;
    EXPECT_EQ(server.accept(none, 10), SdkError::Timeout);
    TcpServer closed;
    EXPECT_EQ(closed.accept(none, 10), SdkError::NotOpen);
    EXPECT_EQ(closed.listen(SocketAddr("bad", 1), 1), SdkError::InvalidArgument);
}

TEST_F(TcpLink, RefusedConnectKeepsSocketForAnotherTry)
{
    // A port that nothing listens on: take one and give it back.
    TcpServer gone;
    ASSERT_EQ(gone.open(), SdkError::Success);
    ASSERT_EQ(gone.bind(SocketAddr("127.0.0.1", 0)), SdkError::Success);
    const SocketAddr dead = gone.getLocalAddr();
    gone.close();

    ASSERT_EQ(client.open(), SdkError::Success);
    EXPECT_EQ(client.connect(dead, 1000), SdkError::ConnectionBroken);
    EXPECT_EQ(client.code(), lasterr::ConnectionReset);
    EXPECT_TRUE(client.isOpen());
    EXPECT_EQ(client.connect(addr, 1000), SdkError::Success) << client.code();
    EXPECT_EQ(server.accept(peer, 1000), SdkError::Success);
}

TEST_F(TcpLink, PeerCloseThenNotOpen)
{
    connectPair();
    peer.close();
    char buffer[8];
    unsigned size = sizeof buffer;
    EXPECT_EQ(client.recv(buffer, size, 1000), SdkError::ConnectionBroken);
    EXPECT_EQ(client.code(), lasterr::ConnectionReset);
    EXPECT_FALSE(client.isOpen());
    unsigned length = 1;
    EXPECT_EQ(client.send("x", length, 100), SdkError::NotOpen);
}

TEST_F(TcpLink, GracefulPeerCloseReadsAsBrokenToo)
{
    connectPair();
    ::shutdown(int(peer.nativeSocket()), SHUT_WR); // FIN, no reset
    char buffer[8];
    unsigned size = sizeof buffer;
    EXPECT_EQ(client.recv(buffer, size, 1000), SdkError::ConnectionBroken);
    EXPECT_FALSE(client.isOpen());
}

// Linger 0: closing resets the connection, so the peer is not left waiting in
// CLOSE_WAIT as after a graceful close.
TEST_F(TcpLink, DestroyedClientResetsPeer)
{
    {
        Client c;
        ASSERT_EQ(c.open(), SdkError::Success);
        unsigned short on = 0, seconds = 9;
        ASSERT_EQ(c.getLinger(on, seconds), SdkError::Success);
        EXPECT_EQ(on, 1);
        EXPECT_EQ(seconds, 0);
        ASSERT_EQ(c.connect(addr, 1000), SdkError::Success);
        ASSERT_EQ(server.accept(peer, 1000), SdkError::Success);
    }
    int state = 0;
    for (int i = 0; i < 100 && (state = tcpState(peer)) != TCP_CLOSE; ++i)
        std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(state, TCP_CLOSE);
}

TEST_F(TcpLink, ClearRecvBufferDrainsAndStaysOpen)
{
    connectPair();
    const std::vector<char> data(3000, 'z');
    unsigned length = unsigned(data.size());
    ASSERT_EQ(peer.send(data.data(), length, 500), SdkError::Success);
    std::this_thread::sleep_for(milliseconds(50));
    client.clearRecvBuffer();
    EXPECT_TRUE(client.isOpen());
    unsigned long long sent = 0, received = 0;
    client.getStatistics(sent, received);
    EXPECT_EQ(received, 3000u);
    char byte;
    unsigned one = 1;
    EXPECT_EQ(client.recv(&byte, one, 20), SdkError::Timeout);
}

TEST_F(TcpLink, AcceptTimesOutAndClosesTheClientsOldSocket)
{
    TcpClient target;
    auto start = steady_clock::now();
    EXPECT_EQ(server.accept(target, 500), SdkError::Timeout);
    EXPECT_GE(steady_clock::now() - start, milliseconds(490));

    ASSERT_EQ(target.open(), SdkError::Success);
    const int old = int(target.nativeSocket());
    ASSERT_EQ(client.open(), SdkError::Success);
    ASSERT_EQ(client.connect(addr, 1000), SdkError::Success);
    ASSERT_EQ(server.accept(target, 1000), SdkError::Success);
    EXPECT_NE(int(target.nativeSocket()), old);
    EXPECT_EQ(::fcntl(old, F_GETFD), -1); // not leaked
}

// A peer that reads nothing: the send runs out of room and reports how much
// went out, which is also what the counter says.
TEST_F(TcpLink, SendTimeoutReportsBytesAlreadySent)
{
    connectPair();
    ASSERT_EQ(client.setSendBufSize(4096), SdkError::Success);
    const std::vector<char> big(8 << 20, 'b');
    unsigned length = unsigned(big.size());
    EXPECT_EQ(client.send(big.data(), length, 200), SdkError::Timeout);
    EXPECT_GT(length, 0u);
    EXPECT_LT(length, big.size());
    unsigned long long sent = 0, received = 0;
    client.getStatistics(sent, received);
    EXPECT_EQ(sent, length);
    EXPECT_TRUE(client.isOpen());
}

TEST_F(TcpLink, Options)
{
    bool on = false;
    int size = 0;
    EXPECT_EQ(client.setKeepalive(true), SdkError::NotOpen);
    EXPECT_EQ(client.getNoDelay(on), SdkError::NotOpen);
    EXPECT_EQ(client.code(), lasterr::InvalidHandle);
    ASSERT_EQ(client.open(), SdkError::Success);
    EXPECT_EQ(client.setKeepalive(true), SdkError::Success);
    EXPECT_EQ(client.getKeepalive(on), SdkError::Success);
    EXPECT_TRUE(on);
    EXPECT_EQ(client.setNoDelay(true), SdkError::Success);
    EXPECT_EQ(client.getNoDelay(on), SdkError::Success);
    EXPECT_TRUE(on);
    EXPECT_EQ(client.setSendBufSize(16384), SdkError::Success);
    EXPECT_EQ(client.getSendBufSize(size), SdkError::Success);
    EXPECT_GE(size, 16384);
    EXPECT_EQ(client.setLinger(1, 5), SdkError::Success);
    unsigned short onOff = 0, seconds = 0;
    EXPECT_EQ(client.getLinger(onOff, seconds), SdkError::Success);
    EXPECT_EQ(onOff, 1);
    EXPECT_EQ(seconds, 5);
}

} // namespace
