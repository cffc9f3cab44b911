#include "utils/network/socketbase.h"

#include <chrono>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "sdk/utils/network/sockettestutil.h"
#include "utils/debug/errorhandle.h"
#include "utils/network/udpsocket.h"

namespace lasterr = utils::lasterr;

namespace {

using Socket = Peek<utils::SocketBase>;

TEST(SocketAddr, FromStringAndToString)
{
    struct Case {
        const char *text;
        const char *ip;
        unsigned short port;
    } cases[] = {
        {"192.168.1.10:8080", "192.168.1.10", 8080},
        {"192.168.1.10", "0.0.0.0", 0},
        {"", "0.0.0.0", 0},
        {":80", "", 80},
        {"1.2.3.4:70000", "1.2.3.4", 4464},
        {"1.2.3.4: 12ab", "1.2.3.4", 12},
        {"1.2.3.4:x", "1.2.3.4", 0},
        {"host:1:2", "host", 1},
    };
    for (const Case &c : cases) {
        SocketAddr a = SocketAddr::fromString(c.text);
        EXPECT_EQ(a.ip, c.ip) << c.text;
        EXPECT_EQ(a.port, c.port) << c.text;
    }
    EXPECT_EQ(SocketAddr().toString(), "0.0.0.0:0");
    EXPECT_EQ(SocketAddr("10.0.0.1", 65535).toString(), "10.0.0.1:65535");
    // At most 31 characters: a longer text gives nothing, never a cut one.
    EXPECT_EQ(SocketAddr(std::string(40, 'a'), 1).toString(), "");
}

TEST(SocketBase, BindChecksAddressBeforeOpenState)
{
    Socket s(utils::SocketBase::invalidSocket);
    EXPECT_EQ(s.bind(SocketAddr("300.1.1.1", 5000)), SdkError::InvalidArgument);
    EXPECT_EQ(s.code(), lasterr::InvalidParameter);
    EXPECT_EQ(s.bind(SocketAddr("127.0.0.1", 0)), SdkError::NotOpen);
    EXPECT_EQ(s.code(), lasterr::InvalidHandle);

    ASSERT_EQ(s.open(AF_INET, SOCK_DGRAM, 0, true), SdkError::Success);
    EXPECT_EQ(s.bind(SocketAddr("300.1.1.1", 5000)), SdkError::InvalidArgument);
    EXPECT_EQ(s.bind(SocketAddr("127.0.0.1", 0)), SdkError::Success);
    EXPECT_EQ(s.code(), 0);
    SocketAddr local = s.getLocalAddr();
    EXPECT_EQ(local.ip, "127.0.0.1");
    EXPECT_NE(local.port, 0);

    // A second socket on the same port: the system refuses, code kept.
    Socket t(utils::SocketBase::invalidSocket);
    ASSERT_EQ(t.open(AF_INET, SOCK_DGRAM, 0, true), SdkError::Success);
    EXPECT_EQ(t.bind(local), SdkError::Failure);
    EXPECT_EQ(t.code(), lasterr::AddressInUse);
}

TEST(SocketBase, LocalAddressOfAnyAndOfClosed)
{
    Socket s(utils::SocketBase::invalidSocket);
    EXPECT_EQ(s.getLocalAddr().toString(), "0.0.0.0:0");
    EXPECT_EQ(s.getRemoteAddr().toString(), "0.0.0.0:0");
    ASSERT_EQ(s.open(AF_INET, SOCK_DGRAM, 0, true), SdkError::Success);
    ASSERT_EQ(s.bind(SocketAddr("0.0.0.0", 0)), SdkError::Success);
    EXPECT_EQ(s.getLocalAddr().ip, "0.0.0.0");
    EXPECT_NE(s.getLocalAddr().port, 0);
    EXPECT_EQ(s.getRemoteAddr().toString(), "0.0.0.0:0"); // not connected
}

TEST(SocketBase, ClosedSocketOptionsAndWaits)
{
    Socket s(utils::SocketBase::invalidSocket);
    EXPECT_EQ(s.setNonBlock(true), SdkError::NotOpen);
    EXPECT_EQ(s.code(), lasterr::InvalidHandle);
    int size = 0;
    EXPECT_EQ(s.setReuseAddr(true), SdkError::NotOpen);
    EXPECT_EQ(s.getRecvBufSize(size), SdkError::NotOpen);
    EXPECT_EQ(s.code(), lasterr::InvalidHandle);
    // A wait on a closed socket is a failed system call.
    EXPECT_EQ(s.waitForRead(10), SdkError::Failure);
    EXPECT_EQ(s.waitForWrite(10), SdkError::Failure);
}

TEST(SocketBase, OptionPatternOnOpenSocket)
{
    Socket s(utils::SocketBase::invalidSocket);
    ASSERT_EQ(s.open(AF_INET, SOCK_DGRAM, 0, false), SdkError::Success);
    EXPECT_EQ(s.setRecvBufSize(65536), SdkError::Success);
    int size = 0;
    EXPECT_EQ(s.getRecvBufSize(size), SdkError::Success);
    EXPECT_GE(size, 65536);
    EXPECT_EQ(s.setReuseAddr(true), SdkError::Success);
    EXPECT_EQ(s.code(), 0);

    // The raw pass-through hands back the call's own result.
    int value = 1;
    EXPECT_EQ(s.setSocketOpt(SOL_SOCKET, 0x7fff, reinterpret_cast<char *>(&value), 4), -1);
    EXPECT_EQ(s.code(), -1);
    int length = 4;
    EXPECT_EQ(utils::SocketBase::getSocketOpt(s, SOL_SOCKET, SO_REUSEADDR,
                                              reinterpret_cast<char *>(&value), &length),
              0);
    EXPECT_EQ(value, 1);
}

TEST(SocketBase, TimeoutSetsCodeAndTextIsReadOnce)
{
    Socket s(utils::SocketBase::invalidSocket);
    ASSERT_EQ(s.open(AF_INET, SOCK_DGRAM, 0, true), SdkError::Success);
    ASSERT_EQ(s.bind(SocketAddr("127.0.0.1", 0)), SdkError::Success);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.waitForRead(50), SdkError::Timeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    EXPECT_EQ(s.code(), lasterr::Timeout);
    EXPECT_EQ(s.getLastErr(), lasterr::text(lasterr::Timeout));
    EXPECT_EQ(s.getLastErr(), lasterr::text(0));
    EXPECT_EQ(s.waitForWrite(50), SdkError::Success); // a datagram socket has room
}

TEST(SocketBase, MoveLeavesSourceClosedWithoutStatistics)
{
    UdpSocket a;
    ASSERT_EQ(a.open(), SdkError::Success);
    const uint64_t handle = a.nativeSocket();
    UdpSocket b(std::move(a));
    EXPECT_FALSE(a.isOpen());
    EXPECT_TRUE(b.isOpen());
    EXPECT_EQ(b.nativeSocket(), handle);

    UdpSocket c;
    ASSERT_EQ(c.open(), SdkError::Success);
    c = std::move(b); // c's own socket is closed first
    EXPECT_FALSE(b.isOpen());
    EXPECT_EQ(c.nativeSocket(), handle);
    unsigned long long sent = 1, received = 1;
    c.getStatistics(sent, received);
    EXPECT_EQ(sent + received, 0u);
}

TEST(LastError, ErrnoRoundTripKeepsWindowsNumbers)
{
    EXPECT_EQ(lasterr::fromErrno(ECONNRESET), lasterr::ConnectionReset);
    EXPECT_EQ(lasterr::fromErrno(EINPROGRESS), lasterr::WouldBlock);
    EXPECT_EQ(lasterr::fromErrno(EBADF), lasterr::BadDescriptor);
    EXPECT_EQ(lasterr::text(lasterr::ConnectionReset), utils::formatSystemError(ECONNRESET));
    EXPECT_EQ(lasterr::text(lasterr::InvalidHandle), utils::formatSystemError(EBADF));
    EXPECT_EQ(lasterr::text(lasterr::InvalidParameter), utils::formatSystemError(EINVAL));
}

} // namespace
