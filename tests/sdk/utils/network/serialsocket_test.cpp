#include "utils/network/serialsocket.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point t)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// A pseudo-terminal pair: the port under test opens the slave side by its
// path, the test plays the device on the master side.
class PtyPair {
public:
    PtyPair()
    {
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = name;
    }
    ~PtyPair()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    void send(const std::string &bytes) const
    {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    termios slaveSettings() const
    {
        termios t{};
        ::tcgetattr(slave, &t);
        return t;
    }
    int master = -1;
    int slave = -1; // kept open so the line stays up while the port reopens it
    std::string path;
};

class SerialTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(pty.path.empty()); }
    SerialAddr addr(SerialBaudRate baud = Baud115200) const
    {
        return SerialAddr(pty.path.c_str(), baud);
    }
    PtyPair pty;
    SerialSocket port;
};

TEST_F(SerialTest, ReadEndsAfterByteTimeoutFollowingLastByte)
{
    ASSERT_EQ(port.open(addr()), SdkError::Success);
    std::thread device([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pty.send("\x01\x02\x03\x04");
    });
    unsigned char buf[10] = {};
    unsigned length = sizeof buf;
    const auto start = Clock::now();
    const SdkError err = port.read(buf, length, 1000, 20);
    const long spent = msSince(start);
    device.join();
    EXPECT_EQ(err, SdkError::Success);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(buf[3], 0x04);
    EXPECT_GE(spent, 65);  // 50 ms silence, then 20 ms quiet line
    EXPECT_LT(spent, 600); // well before the total time-out
}

TEST_F(SerialTest, ReadStopsWhenBufferIsFull)
{
    ASSERT_EQ(port.open(addr()), SdkError::Success);
    pty.send("abcdef");
    char buf[3] = {};
    unsigned length = sizeof buf;
    EXPECT_EQ(port.read(buf, length, 1000, 20), SdkError::Success);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(std::string(buf, 3), "abc");
}

TEST_F(SerialTest, TotalTimeoutWithoutData)
{
    ASSERT_EQ(port.open(addr()), SdkError::Success);
    char buf[4];
    unsigned length = sizeof buf;
    const auto start = Clock::now();
    EXPECT_EQ(port.read(buf, length, 300, 20), SdkError::Timeout);
    EXPECT_GE(msSince(start), 290);
    EXPECT_NE(port.getLastErr(), port.getLastErr()); // the slot held 258, then 0

    const auto at = Clock::now();
    EXPECT_EQ(port.waitForRead(0), SdkError::Timeout);
    EXPECT_LT(msSince(at), 50);
}

TEST_F(SerialTest, BothTimeoutsZeroReturnsWhatIsQueued)
{
    ASSERT_EQ(port.open(addr()), SdkError::Success);
    char buf[8] = {};
    unsigned length = sizeof buf;
    const auto start = Clock::now();
    EXPECT_EQ(port.read(buf, length, 0, 0), SdkError::Success);
    EXPECT_EQ(length, 0u);
    pty.send("xy");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    length = sizeof buf;
    EXPECT_EQ(port.read(buf, length, 0, 0), SdkError::Success);
    EXPECT_EQ(length, 2u);
    EXPECT_LT(msSince(start), 500);
}

TEST_F(SerialTest, WriteReachesTheDevice)
{
    unsigned length = 3;
    EXPECT_EQ(port.write("abc", length), SdkError::NotOpen);
    char buf[4];
    EXPECT_EQ(port.read(buf, length, 10, 1), SdkError::NotOpen);
    ASSERT_EQ(port.open(addr()), SdkError::Success);
    length = 3;
    EXPECT_EQ(port.write("abc", length), SdkError::Success);
    EXPECT_EQ(length, 3u);
    char got[3] = {};
    EXPECT_EQ(::read(pty.master, got, 3), 3);
    EXPECT_EQ(std::string(got, 3), "abc");
}

TEST_F(SerialTest, AcceptedLineSettings)
{
    for (uint32_t baud : {110u, 300u, 600u, 1200u, 2400u, 4800u, 9600u, 14400u, 19200u, 38400u,
                          57600u, 115200u, 128000u, 256000u})
        EXPECT_EQ(port.open(addr(static_cast<SerialBaudRate>(baud))), SdkError::Success) << baud;

    struct Bad {
        const char *what;
        SerialAddr a;
    } bad[] = {
        {"baud 250000", SerialAddr("", static_cast<SerialBaudRate>(250000))},
        {"4 data bits", SerialAddr("", Baud9600, static_cast<SerialDataBit>(4))},
        {"9 data bits", SerialAddr("", Baud9600, static_cast<SerialDataBit>(9))},
        {"parity 5", SerialAddr("", Baud9600, DataBit8, static_cast<SerialParity>(5))},
        {"stop 0", SerialAddr("", Baud9600, DataBit8, ParityNone, static_cast<SerialStopBit>(0))},
        {"stop 4", SerialAddr("", Baud9600, DataBit8, ParityNone, static_cast<SerialStopBit>(4))},
    };
    for (Bad &b : bad) {
        ASSERT_EQ(port.open(addr()), SdkError::Success);
        b.a.portName = pty.path;
        EXPECT_EQ(port.open(b.a), SdkError::InvalidArgument) << b.what;
        EXPECT_FALSE(port.isOpen()) << b.what;
    }

    // What reaches the line.
    ASSERT_EQ(port.open(SerialAddr(pty.path.c_str(), Baud9600, DataBit7, ParityMark,
                                   StopBitOneAndHalf, FlowHardware)),
              SdkError::Success);
    // A pty keeps 8 data bits and no parity whatever it is told; the stop
    // bits, flow control and rate stay as set.
    termios t = pty.slaveSettings();
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));

    ASSERT_EQ(port.open(SerialAddr(pty.path.c_str(), Baud9600, DataBit8, ParityEven, StopBitOne,
                                   FlowSoftware)),
              SdkError::Success);
    t = pty.slaveSettings();
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_TRUE(t.c_iflag & IXON);
    EXPECT_TRUE(t.c_iflag & IXOFF);
}

TEST_F(SerialTest, OpenFailuresAndMoves)
{
    EXPECT_EQ(port.open(SerialAddr("ttyVantorMissing0")), SdkError::SystemError);
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.getLastErr().empty());

    // A bare name is looked up in /dev, like the platform's port names.
    ASSERT_EQ(pty.path.rfind("/dev/", 0), 0u);
    EXPECT_EQ(port.open(SerialAddr(pty.path.substr(5).c_str())), SdkError::Success);
    // Not shared: a second port on the same line is refused.
    SerialSocket second;
    EXPECT_EQ(second.open(addr()), SdkError::SystemError);

    ASSERT_EQ(port.open(addr()), SdkError::Success);
    SerialSocket other(std::move(port));
    EXPECT_TRUE(other.isOpen());
    EXPECT_FALSE(port.isOpen());
    SerialSocket third;
    third = std::move(other);
    EXPECT_TRUE(third.isOpen());
    EXPECT_EQ(third.close(), SdkError::Success);
    EXPECT_FALSE(third.isOpen());
}

TEST(SerialDevices, ListingIsConsistent)
{
    std::vector<SerialDevice> list(3);
    const uint64_t n = SerialSocket::getAllSerialDevice(list);
    EXPECT_EQ(n, list.size());
    for (const SerialDevice &d : list) {
        EXPECT_TRUE(SerialSocket::isSerialPortExist(d.portName.c_str()));
        EXPECT_FALSE(d.friendlyName.empty());
    }
    EXPECT_FALSE(SerialSocket::isSerialPortExist("ttyVantorMissing0"));
}

} // namespace
