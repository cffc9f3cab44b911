#include "utils/network/udpsocket.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

#include <gtest/gtest.h>

#include "sdk/utils/network/sockettestutil.h"

namespace lasterr = utils::lasterr;
using namespace std::chrono;

namespace {

using Udp = Peek<UdpSocket>;

struct UdpPair : testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(a.open(), SdkError::Success);
        ASSERT_EQ(a.bind(SocketAddr("127.0.0.1", 0)), SdkError::Success);
        ASSERT_EQ(b.open(), SdkError::Success);
        ASSERT_EQ(b.bind(SocketAddr("127.0.0.1", 0)), SdkError::Success);
        aAddr = a.getLocalAddr();
        bAddr = b.getLocalAddr();
    }
    Udp a, b;
    SocketAddr aAddr, bAddr;
};

TEST_F(UdpPair, DatagramWithSenderAndCounters)
{
    int length = 5;
    ASSERT_EQ(a.sendto("hello", length, bAddr), SdkError::Success);
    EXPECT_EQ(length, 5);
    char buffer[64];
    int size = sizeof buffer;
    SocketAddr from;
    ASSERT_EQ(b.recvfrom(buffer, size, from, 1000), SdkError::Success);
    EXPECT_EQ(std::string(buffer, size), "hello");
    EXPECT_EQ(from.toString(), aAddr.toString());
    unsigned long long sent = 0, received = 0;
    a.getStatistics(sent, received);
    EXPECT_EQ(sent, 5u);
    b.getStatistics(sent, received);
    EXPECT_EQ(received, 5u);
    b.resetStatistics();
    b.getStatistics(sent, received);
    EXPECT_EQ(received, 0u);
}

TEST_F(UdpPair, ReceiveTimeoutKeepsSocketOpen)
{
    char buffer[16];
    int size = sizeof buffer;
    SocketAddr from("1.1.1.1", 1);
    const auto start = steady_clock::now();
    EXPECT_EQ(b.recvfrom(buffer, size, from, 200), SdkError::Timeout);
    const auto took = steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(190));
    EXPECT_LT(took, milliseconds(1000));
    EXPECT_TRUE(b.isOpen());
    EXPECT_EQ(b.code(), lasterr::Timeout);
    EXPECT_EQ(size, 16);
    EXPECT_EQ(from.ip, "1.1.1.1");
}

TEST_F(UdpPair, ZeroTimeoutWaitsForTheDatagram)
{
    std::thread sender([&] {
        std::this_thread::sleep_for(milliseconds(100));
        int length = 3;
        a.sendto("abc", length, bAddr);
    });
    char buffer[16];
    int size = sizeof buffer;
    SocketAddr from;
    EXPECT_EQ(b.recvfrom(buffer, size, from, 0), SdkError::Success);
    EXPECT_EQ(size, 3);
    sender.join();
}

// Both close the socket; the owner has to open and bind again.
TEST_F(UdpPair, OversizedOrEmptyDatagramClosesSocket)
{
    for (int payload : {64, 0}) {
        SCOPED_TRACE(payload);
        if (!b.isOpen()) {
            ASSERT_EQ(b.open(), SdkError::Success);
            ASSERT_EQ(b.bind(SocketAddr("127.0.0.1", 0)), SdkError::Success);
            bAddr = b.getLocalAddr();
        }
        std::string data(payload, 'x');
        int length = payload;
        ASSERT_EQ(a.sendto(data.data(), length, bAddr), SdkError::Success);
        if (payload == 0) {
            // sendto itself sends nothing for length 0; send the empty
            // datagram by hand.
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(bAddr.port);
            sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_EQ(::sendto(int(a.nativeSocket()), "", 0, 0,
                               reinterpret_cast<sockaddr *>(&sa), sizeof sa),
                      0);
        }
        char buffer[16];
        int size = sizeof buffer;
        SocketAddr from("9.9.9.9", 9);
        EXPECT_EQ(b.recvfrom(buffer, size, from, 1000), SdkError::Aborted);
        EXPECT_EQ(b.code(), lasterr::ConnectionAborted);
        EXPECT_FALSE(b.isOpen());
        EXPECT_EQ(size, 16);
        EXPECT_EQ(from.ip, "9.9.9.9");
        int one = 1;
        EXPECT_EQ(b.sendto("x", one, aAddr), SdkError::NotOpen);
        EXPECT_EQ(b.recvfrom(buffer, size, from, 10), SdkError::NotOpen);
    }
}

// A socket that anyone may reach drops bad datagrams and stays usable.
TEST_F(UdpPair, KeepOpenReceiveDropsEmptyAndOversizedDatagrams)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(bAddr.port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::sendto(int(a.nativeSocket()), "", 0, 0, reinterpret_cast<sockaddr *>(&sa),
                       sizeof sa),
              0);
    std::string big(40, 'x');
    int length = int(big.size());
    ASSERT_EQ(a.sendto(big.data(), length, bAddr), SdkError::Success);
    length = 3;
    ASSERT_EQ(a.sendto("abc", length, bAddr), SdkError::Success);

    char buffer[16];
    for (int bad = 0; bad < 2; ++bad) {
        int size = sizeof buffer;
        SocketAddr from;
        EXPECT_EQ(b.recvfromKeepOpen(buffer, size, from, 1000), SdkError::OutOfRange);
        EXPECT_EQ(size, 16);
        EXPECT_EQ(from.port, aAddr.port);
        EXPECT_TRUE(b.isOpen());
    }
    int size = sizeof buffer;
    SocketAddr from;
    ASSERT_EQ(b.recvfromKeepOpen(buffer, size, from, 1000), SdkError::Success);
    EXPECT_EQ(std::string(buffer, size_t(size)), "abc");
    size = sizeof buffer;
    EXPECT_EQ(b.recvfromKeepOpen(buffer, size, from, 20), SdkError::Timeout);
}

TEST_F(UdpPair, SendArgumentChecks)
{
    int length = 1;
    EXPECT_EQ(a.sendto("x", length, SocketAddr("127.0.0.1", 0)), SdkError::InvalidArgument);
    EXPECT_EQ(a.code(), lasterr::InvalidParameter);
    EXPECT_EQ(a.sendto("x", length, SocketAddr("localhost", 80)), SdkError::InvalidArgument);
    length = 0;
    EXPECT_EQ(a.sendto("x", length, bAddr), SdkError::Success);
    EXPECT_EQ(length, 0);
    char buffer[4];
    int size = sizeof buffer;
    SocketAddr from;
    EXPECT_EQ(b.recvfrom(buffer, size, from, 50), SdkError::Timeout); // nothing was sent
}

TEST(UdpSocket, OpenTwiceAndBroadcastOption)
{
    Udp s;
    bool on = true;
    EXPECT_EQ(s.getBroadcast(on), SdkError::NotOpen);
    EXPECT_EQ(s.setBroadcast(true), SdkError::NotOpen);
    ASSERT_EQ(s.open(), SdkError::Success);
    ASSERT_EQ(s.setBroadcast(true), SdkError::Success);
    // A second open gives a fresh socket (the option is gone with the old one).
    ASSERT_EQ(s.open(), SdkError::Success);
    EXPECT_EQ(s.getBroadcast(on), SdkError::Success);
    EXPECT_FALSE(on);
    EXPECT_EQ(s.setBroadcast(true), SdkError::Success);
    EXPECT_EQ(s.getBroadcast(on), SdkError::Success);
    EXPECT_TRUE(on);
}

} // namespace
