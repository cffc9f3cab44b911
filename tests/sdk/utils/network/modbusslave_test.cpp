#include "utils/network/modbusslave.h"

#include "../utils_test_access.h"

#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using utils::ModbusMapping;
using utils::ModbusParam;
using utils::ModbusReuqest;
using utils::ModbusSlave;

namespace {

// A loopback port nobody listens on right now.
unsigned short freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

ModbusParam tables(ModbusParam p)
{
    p.coilCount = 16;
    p.coilStart = 0;
    p.discreteInputCount = 8;
    p.inputRegisterCount = 4;
    p.holdingRegisterCount = 10;
    p.holdingRegisterStart = 100;
    p.indicationTimeout = 200;
    // libmodbus waits this long before it refuses an unknown function.
    p.responseTimeout = 50;
    return p;
}

// What came back for one raw request: -1 nothing, 0 a normal reply, else the
// exception code.
struct Reply {
    int exception = -1;
    std::vector<uint8_t> bytes; // the reply after the header
};

// A libmodbus client over TCP, or over the master side of a pty for RTU.
class Client {
public:
    explicit Client(modbus_t *ctx) : m_ctx(ctx) { modbus_set_response_timeout(m_ctx, 0, 300000); }
    ~Client()
    {
        if (m_ctx) {
            if (m_ownsSocket)
                modbus_close(m_ctx);
            modbus_free(m_ctx);
        }
    }
    static std::unique_ptr<Client> tcp(unsigned short port)
    {
        auto c = std::make_unique<Client>(modbus_new_tcp("127.0.0.1", port));
        c->m_ownsSocket = true;
        for (int i = 0; i < 100; ++i) { // the slave starts listening on its first step
            if (modbus_connect(c->m_ctx) == 0)
                return c;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return nullptr;
    }
    static std::unique_ptr<Client> rtuOn(int masterFd)
    {
        auto c = std::make_unique<Client>(modbus_new_rtu("/dev/null", 115200, 'N', 8, 1));
        modbus_set_socket(c->m_ctx, masterFd);
        return c;
    }

    Reply send(std::vector<uint8_t> raw)
    {
        Reply r;
        modbus_set_slave(m_ctx, raw[0]);
        const int sent = modbus_send_raw_request(m_ctx, raw.data(), static_cast<int>(raw.size()));
        if (sent < 0)
            return r;
        if (raw[0] == 0) {
            // Broadcasts: nothing may come back.
            pollfd p{modbus_get_socket(m_ctx), POLLIN, 0};
            if (::poll(&p, 1, 300) > 0)
                r.exception = 99;
            modbus_set_slave(m_ctx, 1);
            return r;
        }
        uint8_t rsp[MODBUS_TCP_MAX_ADU_LENGTH];
        const int n = modbus_receive_confirmation(m_ctx, rsp);
        modbus_set_slave(m_ctx, 1); // the library's own requests go to the slave again
        if (n <= 0)
            return r;
        const int h = modbus_get_header_length(m_ctx);
        r.exception = (rsp[h] & 0x80) ? rsp[h + 1] : 0;
        r.bytes.assign(rsp + h, rsp + n);
        return r;
    }
    modbus_t *ctx() { return m_ctx; }

private:
    modbus_t *m_ctx;
    bool m_ownsSocket = false;
};

struct Case {
    const char *what;
    std::vector<uint8_t> raw; // unit id, function, data
    int exception;            // 0 normal reply, -1 no reply
};

const Case kCommonCases[] = {
    {"read 2 registers at 108", {1, 3, 0, 108, 0, 2}, 0},
    {"read 2 registers at 109", {1, 3, 0, 109, 0, 2}, 2},
    {"read below the table", {1, 3, 0, 99, 0, 1}, 2},
    {"read 126 registers", {1, 3, 0, 100, 0, 126}, 3},
    {"read 2001 coils", {1, 1, 0, 0, 0x07, 0xD1}, 3},
    {"read 8 discrete inputs", {1, 2, 0, 0, 0, 8}, 0},
    {"read input register past the table", {1, 4, 0, 4, 0, 1}, 2},
    {"write coil value 0x1200", {1, 5, 0, 0, 0x12, 0x00}, 3},
    {"write coil past the table", {1, 5, 0, 20, 0xFF, 0x00}, 2},
    {"write register past the table", {1, 6, 0, 110, 0, 1}, 2},
    {"write 1969 coils", {1, 15, 0, 0, 0x07, 0xB1, 1, 0xFF}, 3},
    {"write 124 registers", {1, 16, 0, 100, 0, 124, 2, 0, 1}, 3},
    {"write registers across the end", {1, 16, 0, 108, 0, 3, 6, 0, 1, 0, 2, 0, 3}, 2},
    {"read exception status", {1, 7}, 1},
    {"diagnostics", {1, 8}, 1}, // libmodbus frames it without data
    {"comm event counter", {1, 11}, 1},
    {"comm event log", {1, 12}, 1},
    {"unknown function passes to the library", {1, 0x41}, 1},
};

class ModbusTcpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = freePort();
        ASSERT_EQ(slave.open(tables(ModbusParam("127.0.0.1", port, 1, 1000, utils::ModbusRecoveryNone))),
                  SdkError::Success);
    }
    void TearDown() override { slave.close(); }
    unsigned short port = 0;
    ModbusSlave slave;
};

TEST_F(ModbusTcpTest, CheckTableAnswers)
{
    slave.setOnReceiveRequest([](const ModbusReuqest &, ModbusMapping &) -> uint8_t { return 0; });
    ASSERT_EQ(slave.startReceiveThread(), SdkError::Success);
    auto client = Client::tcp(port);
    ASSERT_TRUE(client);
    for (const Case &c : kCommonCases)
        EXPECT_EQ(client->send(c.raw).exception, c.exception) << c.what;
    // TCP only: foreign unit ids and report-slave-id.
    EXPECT_EQ(client->send({7, 3, 0, 100, 0, 1}).exception, 4);
    EXPECT_EQ(client->send({255, 1, 0, 0, 0, 1}).exception, 4);
    EXPECT_EQ(client->send({1, 17}).exception, 1);
}

TEST_F(ModbusTcpTest, DefaultsAndDefaultHandler)
{
    const ModbusParam p;
    EXPECT_EQ(p.mode, ModbusParam::ModeTCP);
    EXPECT_EQ(p.tcpAddr.ip, "127.0.0.1");
    EXPECT_EQ(p.tcpAddr.port, 502);
    EXPECT_EQ(p.slaveId, 1);
    EXPECT_EQ(p.indicationTimeout, 1000u);
    EXPECT_EQ(p.serialAddr.portName, "COM1");

    // No handler installed: every request that passes the checks gets 4.
    ASSERT_EQ(slave.startReceiveThread(), SdkError::Success);
    auto client = Client::tcp(port);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->send({1, 3, 0, 100, 0, 1}).exception, 4);
}

TEST_F(ModbusTcpTest, HandlerSeesWritesAndTablesKeepThem)
{
    std::mutex m;
    std::vector<ModbusReuqest> seen;
    slave.setOnReceiveRequest([&](const ModbusReuqest &r, ModbusMapping &map) -> uint8_t {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(r);
        EXPECT_NE(map.param, nullptr);
        if (r.function == 4)
            map.inputRegisters[0] = 0x1234; // the reply reads it right after
        if (r.function == 6 && r.address == 101)
            return 3;
        return 0;
    });
    ASSERT_EQ(slave.startReceiveThread(), SdkError::Success);
    auto client = Client::tcp(port);
    ASSERT_TRUE(client);

    EXPECT_EQ(client->send({1, 15, 0, 0, 0, 8, 1, 0xA5}).exception, 0);
    uint8_t coils[8] = {};
    ASSERT_EQ(modbus_read_bits(client->ctx(), 0, 8, coils), 8);
    const uint8_t a5[8] = {1, 0, 1, 0, 0, 1, 0, 1};
    EXPECT_EQ(std::memcmp(coils, a5, 8), 0);

    uint16_t in = 0;
    ASSERT_EQ(modbus_read_input_registers(client->ctx(), 0, 1, &in), 1);
    EXPECT_EQ(in, 0x1234);

    EXPECT_EQ(client->send({1, 6, 0, 101, 0, 9}).exception, 3);

    slave.stopReceiveThread();

    std::lock_guard<std::mutex> lock(m);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].function, 15);
    EXPECT_EQ(seen[0].address, 0);
    EXPECT_EQ(seen[0].quantity, 8);
    EXPECT_EQ(seen[0].value.bytes[0], 0xA5);
    EXPECT_FALSE(seen[0].isBroadcastRequest());
}

TEST(ModbusSlaveWrites, LargestWriteArrivesAsSent)
{
    const unsigned short port = freePort();
    ModbusParam p("127.0.0.1", port, 1, 200, utils::ModbusRecoveryNone);
    p.holdingRegisterCount = 200;
    ModbusSlave slave;
    ASSERT_EQ(slave.open(p), SdkError::Success);
    std::atomic<int> last{-1};
    std::atomic<int> firstHigh{-1};
    slave.setOnReceiveRequest([&](const ModbusReuqest &r, ModbusMapping &) -> uint8_t {
        if (r.function == 16) {
            firstHigh = r.value.bytes[0];
            last = r.value.bytes[245];
        }
        return 0;
    });
    ASSERT_EQ(slave.startReceiveThread(), SdkError::Success);
    auto client = Client::tcp(port);
    ASSERT_TRUE(client);
    std::vector<uint8_t> big = {1, 16, 0, 0, 0, 123, 246};
    for (int i = 0; i < 123; ++i) {
        big.push_back(static_cast<uint8_t>(i));
        big.push_back(0xEE);
    }
    EXPECT_EQ(client->send(big).exception, 0);
    EXPECT_EQ(firstHigh.load(), 0);
    EXPECT_EQ(last.load(), 0xEE);
    uint16_t reg = 0;
    ASSERT_EQ(modbus_read_registers(client->ctx(), 122, 1, &reg), 1);
    EXPECT_EQ(reg, 0x7AEE); // big-endian pair 122, 0xEE
}

TEST_F(ModbusTcpTest, BroadcastsReachTheHandlerUnanswered)
{
    std::atomic<int> broadcasts{0};
    slave.setOnReceiveRequest([&](const ModbusReuqest &r, ModbusMapping &) -> uint8_t {
        if (r.isBroadcastRequest())
            ++broadcasts;
        return 0;
    });
    ASSERT_EQ(slave.startReceiveThread(), SdkError::Success);
    auto client = Client::tcp(port);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->send({0, 6, 0, 100, 0, 7}).exception, -1);
    EXPECT_EQ(client->send({0, 3, 0, 100, 0, 1}).exception, -1); // a read: exception 1, unsent
    uint16_t reg = 1;
    ASSERT_EQ(modbus_read_registers(client->ctx(), 100, 1, &reg), 1);
    EXPECT_EQ(reg, 0); // the library stored nothing for the broadcast
    EXPECT_EQ(broadcasts.load(), 1);
}

TEST_F(ModbusTcpTest, ForcedException)
{
    slave.setOnReceiveRequest([](const ModbusReuqest &, ModbusMapping &) -> uint8_t { return 0; });
    slave.setException(6);
    ASSERT_EQ(slave.startReceiveThread(), SdkError::Success);
    auto client = Client::tcp(port);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->send({1, 3, 0, 100, 0, 1}).exception, 6);
    EXPECT_EQ(client->send({1, 3, 0, 0, 0, 1}).exception, 6);
    slave.setException(0);
    EXPECT_EQ(client->send({1, 3, 0, 100, 0, 1}).exception, 0);
}

TEST_F(ModbusTcpTest, ReceiveOnceCodes)
{
    ModbusSlave closed;
    auto handler = [](const ModbusReuqest &, ModbusMapping &) -> uint8_t { return 0; };
    EXPECT_EQ(closed.receiveOnce(handler), SdkError::NotOpen);
    EXPECT_EQ(closed.startReceiveThread(), SdkError::NotOpen);
    closed.setException(3); // ignored while closed

    ASSERT_EQ(slave.startReceiveThread(), SdkError::Success);
    EXPECT_EQ(slave.receiveOnce(handler), SdkError::StateConflict);
    slave.stopReceiveThread();

    ModbusParam bad;
    bad.mode = 3;
    EXPECT_EQ(slave.open(bad), SdkError::InvalidArgument);
    EXPECT_TRUE(slave.isOpen());

    // One step accepts, the next answers, an idle one times out with 1.
    LogCapture log;
    std::unique_ptr<Client> client;
    std::thread connector([&] { client = Client::tcp(port); });
    EXPECT_EQ(slave.receiveOnce(handler), SdkError::Success);
    connector.join();
    ASSERT_TRUE(client);
    std::thread asker([&] { EXPECT_EQ(client->send({1, 3, 0, 100, 0, 1}).exception, 0); });
    EXPECT_EQ(slave.receiveOnce(handler), SdkError::Success);
    asker.join();
    EXPECT_EQ(slave.receiveOnce(handler), SdkError::Failure);
    EXPECT_NE(log.text().find("(network/modbus:372) modbus connection lost."), std::string::npos);
}

TEST_F(ModbusTcpTest, NextClientIsServedWithoutSpinning)
{
    slave.setOnReceiveRequest([](const ModbusReuqest &, ModbusMapping &) -> uint8_t { return 0; });
    LogCapture log;
    ASSERT_EQ(slave.startReceiveThread(), SdkError::Success);
    {
        auto first = Client::tcp(port);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->send({1, 3, 0, 100, 0, 1}).exception, 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto second = Client::tcp(port);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->send({1, 3, 0, 100, 0, 1}).exception, 0);
    slave.stopReceiveThread();
    // A spinning thread would have logged thousands of records by now.
    size_t lost = 0;
    for (size_t at = 0; (at = log.text().find("modbus connection lost.", at)) != std::string::npos; ++at)
        ++lost;
    EXPECT_LT(lost, 10u);
}

TEST(ModbusSlaveListen, ListenFailureIsLogged)
{
    // Somebody else holds the port without address reuse.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ::listen(holder, 1);
    socklen_t len = sizeof a;
    ::getsockname(holder, reinterpret_cast<sockaddr *>(&a), &len);

    LogCapture log;
    ModbusSlave slave;
    ASSERT_EQ(slave.open(ModbusParam("127.0.0.1", ntohs(a.sin_port), 1, 200, utils::ModbusRecoveryNone)),
              SdkError::Success);
    EXPECT_EQ(slave.receiveOnce(nullptr), SdkError::SystemError);
    EXPECT_NE(log.text().find("(network/modbus:592) modbusSlave listen error: "), std::string::npos);
    ::close(holder);
}

class ModbusRtuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[128] = {};
        ASSERT_EQ(::openpty(&master, &slaveFd, name, nullptr, nullptr), 0);
        ModbusParam p(name, Baud115200, DataBit8, ParityNone, StopBitOne, 1, 200,
                      utils::ModbusRecoveryNone);
        ASSERT_EQ(p.mode, ModbusParam::ModeRTU);
        ASSERT_EQ(p.tcpAddr.ip, "0.0.0.0");
        ASSERT_EQ(slave.open(tables(p)), SdkError::Success);
    }
    void TearDown() override
    {
        slave.close();
        ::close(master);
        ::close(slaveFd);
    }
    int master = -1, slaveFd = -1;
    ModbusSlave slave;
};

TEST_F(ModbusRtuTest, CheckTableAnswers)
{
    slave.setOnReceiveRequest([](const ModbusReuqest &, ModbusMapping &) -> uint8_t { return 0; });
    ASSERT_EQ(slave.startReceiveThread(), SdkError::Success);
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the first step opens the line
    auto client = Client::rtuOn(master);
    for (const Case &c : kCommonCases)
        EXPECT_EQ(client->send(c.raw).exception, c.exception) << c.what;
    // RTU: report-slave-id is answered; unit id 0 gets no answer.
    EXPECT_EQ(client->send({1, 17}).exception, 0);
    EXPECT_EQ(client->send({0, 6, 0, 100, 0, 5}).exception, -1);
    // A frame for another unit is not ours to answer on a shared line.
    EXPECT_EQ(client->send({7, 3, 0, 100, 0, 1}).exception, -1);
    uint16_t reg = 0;
    ASSERT_EQ(modbus_read_registers(client->ctx(), 100, 1, &reg), 1);
    EXPECT_EQ(reg, 0);
}

TEST(ModbusRtuOpen, RateWithoutTermiosConstantIsKept)
{
    int master = -1, other = -1;
    char name[128] = {};
    ASSERT_EQ(::openpty(&master, &other, name, nullptr, nullptr), 0);
    ModbusSlave slave;
    ASSERT_EQ(slave.open(ModbusParam(name, Baud14400, DataBit8, ParityNone, StopBitOne, 1, 200,
                                     utils::ModbusRecoveryNone)),
              SdkError::Success);
    EXPECT_EQ(slave.receiveOnce(nullptr), SdkError::Success); // opens the line
    termios t{};
    ASSERT_EQ(::tcgetattr(other, &t), 0);
    EXPECT_NE(cfgetospeed(&t), speed_t(B9600)); // libmodbus alone would leave 9600
    slave.close();
    ::close(master);
    ::close(other);
}

TEST(ModbusRtuOpen, MissingLineIsLogged)
{
    LogCapture log;
    ModbusSlave slave;
    ASSERT_EQ(slave.open(ModbusParam("ttyVantorMissing0", Baud9600, DataBit8, ParityEven,
                                     StopBitOne, 1, 200, utils::ModbusRecoveryNone)),
              SdkError::Success);
    EXPECT_EQ(slave.receiveOnce(nullptr), SdkError::SystemError);
    EXPECT_NE(log.text().find("(network/modbus:668) modbusSlave connect error: "), std::string::npos);
}

} // namespace
