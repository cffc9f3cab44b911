// Board search through one adapter, bind and address set-up on loopback: each
// test's fake board has a 127.0.N.1 address of its own on port 2000, and the
// host side binds 127.0.N.2 and further.

#include <thread>

#include "fakes/fakeboard.h"
#include "sdk/transfer/transfertestutil.h"
#include "transfer/udptransfer.h"

using fakes::Action;
using fakes::Fault;
using fakes::FakeBoard;

namespace {

struct Search : testing::Test {
    void SetUp() override { UdpTransfer::setSearchCardTimeout(60); }
    void TearDown() override { UdpTransfer::setSearchCardTimeout(200); }

    static std::unique_ptr<FakeBoard> boardAt(const std::string &ip)
    {
        FakeBoard::Options o;
        o.ip = ip;
        o.udpPort = UdpTransfer::kBoardPort;
        auto board = std::make_unique<FakeBoard>(o);
        fakes::BoardIdentity id = board->logic().identity();
        id.mac = {0x0A, 0xBC, 0x01, 0xFF, 0x20, 0x9E};
        id.mask = {255, 255, 0, 0};
        id.gateway = {127, 0, 0, 254};
        board->logic().setIdentity(id);
        return board;
    }

    static fakes::BoardFrame request(FakeBoard &board, size_t i)
    {
        fakes::BoardFrame frame;
        const Bytes bytes = board.logic().received().at(i).bytes;
        EXPECT_TRUE(fakes::parseFrame(bytes.data(), bytes.size(), frame));
        return frame;
    }

    LogCapture log;
};

TEST_F(Search, RequestAndParsedReply)
{
    auto board = boardAt("127.0.4.1");
    ASSERT_TRUE(board->start());
    const struct {
        uint8_t state;
        bool bound;
        int protocol;
    } states[] = {{3, true, 0}, {1, true, 1}, {0, false, 1}, {2, false, 0}};
    for (const auto &s : states) {
        SCOPED_TRACE(int(s.state));
        fakes::BoardIdentity id = board->logic().identity();
        id.bindState = s.state;
        id.bindHost = {127, 0, 4, 9};
        board->logic().setIdentity(id);
        DevParMap list;
        ASSERT_EQ(UdpTransfer::getDeviceList("127.0.4.2", "127.0.4.1", list, 0), 1);
        const DevPar &par = list.at("127.0.4.1");
        EXPECT_EQ(par.commType, COMM_UDP);
        EXPECT_EQ(par.ip, "127.0.4.1");
        EXPECT_EQ(par.mask, "255.255.0.0");
        EXPECT_EQ(par.gateway, "127.0.0.254");
        EXPECT_EQ(par.mac, "0a-bc-01-ff-20-9e");
        EXPECT_EQ(par.bound, s.bound);
        EXPECT_EQ(par.protocol, s.protocol);
        EXPECT_EQ(par.bindHostIp, "127.0.4.9");
        EXPECT_EQ(par.hostIp, "127.0.4.2");
        EXPECT_EQ(par.searchMark, 0);
        EXPECT_EQ(par.port, 2000);
    }
    const Bytes want = {0xFE, 0xFF, 0x00, 0x14, 0x80, 0x10, 0xF0, 0x13, 0, 0,
                        0,    0,    0,    0,    0,    0,    0,    0,    0x00, 0x03};
    EXPECT_EQ(board->logic().received().at(0).bytes, want);
    EXPECT_EQ(board->logic().received().at(0).fromIp, "127.0.4.2");
}

TEST_F(Search, FirstAnswerWinsAndListsKeepTheirEntries)
{
    auto board = boardAt("127.0.4.11");
    ASSERT_TRUE(board->start());
    DevParMap list;
    list["127.0.0.77"] = DevPar();
    board->logic().script({{Fault::Twice}});
    EXPECT_EQ(UdpTransfer::getDeviceList("127.0.4.12", "127.0.4.11", list, 0), 2);
    EXPECT_EQ(UdpTransfer::getDeviceList("127.0.4.13", "127.0.4.11", list, 0), 2);
    EXPECT_EQ(list.at("127.0.4.11").hostIp, "127.0.4.12") << "the first answer stays";
}

// Replies that fail a check are logged and skipped, and the search goes on
// to the board's next answer.
TEST_F(Search, BadRepliesAreSkipped)
{
    auto board = boardAt("127.0.4.21");
    ASSERT_TRUE(board->start());
    const struct {
        Action bad;
        const char *logged;
    } cases[] = {
        {{Fault::LengthHigh}, "UdpTransfer::getDeviceList szRetMsg fail"},
        {{Fault::ShortSearch, 0, 0, 20}, "UdpTransfer::getDeviceList szRetMsg fail"},
        {{Fault::ShortSearch, 0, 0, 33}, "UdpTransfer::getDeviceList szRetMsg fail"},
        {{Fault::Garble}, "UdpTransfer::getDeviceList isPackageOK fail"},
        {{Fault::WrongEcho}, "UdpTransfer::getDeviceList 13F0 fail"},
        {{Fault::StrayEmpty}, "UdpTransfer::getDeviceList szRetMsg fail"},
        {{Fault::StrayOversized}, "UdpTransfer::getDeviceList szRetMsg fail"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logged);
        LogCapture caseLog;
        const bool stray = c.bad.fault == Fault::StrayEmpty || c.bad.fault == Fault::StrayOversized;
        DevParMap list;
        board->logic().script({c.bad});
        EXPECT_EQ(UdpTransfer::getDeviceList("127.0.4.22", "127.0.4.21", list, 0), stray ? 1 : 0);
        EXPECT_NE(caseLog.text().find(c.logged), std::string::npos) << caseLog.text();
        if (c.bad.fault == Fault::LengthHigh) {
            EXPECT_EQ(caseLog.text().find("isPackageOK fail"), std::string::npos);
        }
        // The board's next answer is taken again.
        EXPECT_EQ(UdpTransfer::getDeviceList("127.0.4.22", "127.0.4.21", list, 0), 1);
    }
}

TEST_F(Search, BindFailureAndSilentTarget)
{
    DevParMap list;
    EXPECT_EQ(UdpTransfer::getDeviceList("10.255.255.1", "127.0.4.31", list, 0), 0);
    EXPECT_NE(log.text().find("UdpTransfer::getDeviceList bind fail, ip=10.255.255.1 err=1 "
                              "syserrs="),
              std::string::npos);
    EXPECT_EQ(UdpTransfer::getDeviceList("127.0.4.32", "127.0.4.31", list, 0), 0);
    EXPECT_EQ(UdpTransfer::getDeviceList("127.0.4.32", "not an address", list, 0), 0);
    EXPECT_NE(log.text().find("UdpTransfer::getDeviceList sendto fail, ip=127.0.4.32 err=210001"),
              std::string::npos);
}

DevPar parFor(const FakeBoard &board, const char *hostIp)
{
    DevPar par;
    par.ip = board.ip();
    par.hostIp = hostIp;
    par.mac = "0a-bc-01-ff-20-9e";
    par.mask = "255.255.0.0";
    par.gateway = "127.0.0.254";
    return par;
}

TEST_F(Search, BindRequestsByProtocol)
{
    auto board = boardAt("127.0.4.41");
    ASSERT_TRUE(board->start());
    for (int protocol : {1, 0}) {
        SCOPED_TRACE(protocol);
        DevPar par = parFor(*board, "127.0.4.42");
        par.protocol = protocol;
        const size_t before = board->logic().receivedCount();
        ASSERT_TRUE(UdpTransfer::setBind(par, "127.0.4.41", true, 0));
        ASSERT_TRUE(board->waitReceived(before + 1, 1000));
        EXPECT_FALSE(par.bound) << "only sends";
        const Bytes bytes = board->logic().received().back().bytes;
        EXPECT_EQ(bytes.size(), protocol == 1 ? 22u : 26u);
        const fakes::BoardFrame f = request(*board, before);
        EXPECT_EQ(f.control, 0x80);
        EXPECT_EQ(f.flags, 0x10);
        Bytes want = {0xF0, 0xFA, 1, 0, 0x0A, 0xBC, 0x01, 0xFF, 0x20, 0x9E, 127, 0, 4, 42};
        if (protocol != 1)
            want.insert(want.end(), {127, 0, 4, 41});
        EXPECT_EQ(f.payload, want);
    }
    // Texts that do not parse give zero bytes.
    DevPar odd = parFor(*board, "127.0.4.42");
    odd.mac = "0a-bc-zz";
    odd.ip = "no address";
    odd.protocol = 0;
    ASSERT_TRUE(UdpTransfer::setBind(odd, "127.0.4.41", true, 0));
    ASSERT_TRUE(board->waitReceived(3, 1000));
    const Bytes p = request(*board, 2).payload;
    EXPECT_EQ(Bytes(p.begin() + 4, p.end()),
              (Bytes{0x0A, 0xBC, 0, 0, 0, 0, 127, 0, 4, 42, 0, 0, 0, 0}));
}

TEST_F(Search, RepeatBindAndForeignUnbindSendNothing)
{
    auto board = boardAt("127.0.4.51");
    ASSERT_TRUE(board->start());
    DevPar mine = parFor(*board, "127.0.4.52");
    mine.bound = true;
    mine.bindHostIp = "127.0.4.52";
    DevPar foreign = mine;
    foreign.bindHostIp = "127.0.4.99";
    DevPar none = parFor(*board, "127.0.4.52");
    EXPECT_TRUE(UdpTransfer::setBind(mine, "127.0.4.51", true, 0));
    EXPECT_FALSE(UdpTransfer::setBind(foreign, "127.0.4.51", false, 0));
    EXPECT_FALSE(UdpTransfer::setBind(none, "127.0.4.51", false, 0));
    // The broadcast forms get a host address that cannot be bound: should
    // they ever send, nothing leaves the machine and the bind failure shows.
    for (DevPar *par : {&mine, &foreign, &none})
        par->hostIp = "10.255.255.1";
    mine.bindHostIp = "10.255.255.1";
    EXPECT_TRUE(UdpTransfer::setBindByBroadcast(mine, true, 0));
    EXPECT_FALSE(UdpTransfer::setBindByBroadcast(foreign, false, 0));
    EXPECT_FALSE(UdpTransfer::setBindByBroadcast(none, false, 0));
    EXPECT_EQ(log.text().find("socket bind fail"), std::string::npos);
    for (DevPar *par : {&mine, &foreign, &none})
        par->hostIp = "127.0.4.52";
    mine.bindHostIp = "127.0.4.52";
    EXPECT_NE(log.text().find("UdpTransfer::setBind repeat bind"), std::string::npos);
    EXPECT_NE(log.text().find("UdpTransfer::setBindByBroadcast repeat bind"), std::string::npos);
    EXPECT_NE(log.text().find("UdpTransfer::setBind unbind fail not BindByMe"), std::string::npos);
    EXPECT_NE(log.text().find("UdpTransfer::setBindByBroadcast unbind fail not BindByMe"),
              std::string::npos);

    // setIPAddr needs a bound record.
    EXPECT_FALSE(UdpTransfer::setIPAddr(none, "127.0.4.51", "127.0.4.60", 0));
    EXPECT_FALSE(UdpTransfer::setIPAddrAll(none, "127.0.4.51", "127.0.4.60", "255.0.0.0",
                                           "127.0.0.1", 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(board->logic().receivedCount(), 0u);

    // Release by a host that holds the binding: sent.
    EXPECT_TRUE(UdpTransfer::setBind(mine, "127.0.4.51", false, 0));
    ASSERT_TRUE(board->waitReceived(1, 1000));
    EXPECT_EQ(request(*board, 0).payload[2], 0);
    EXPECT_FALSE(UdpTransfer::setBind(mine = parFor(*board, "10.255.255.1"), "127.0.4.51", true,
                                      0));
    EXPECT_NE(log.text().find("UdpTransfer::setBind socket bind fail, ip=10.255.255.1 code=1"),
              std::string::npos);
}

TEST_F(Search, AddressRequests)
{
    auto board = boardAt("127.0.4.61");
    ASSERT_TRUE(board->start());
    DevPar par = parFor(*board, "127.0.4.62");
    par.bound = true;
    ASSERT_TRUE(UdpTransfer::setIPAddrAll(par, "127.0.4.61", "192.168.7.9", "255.255.255.128",
                                          "192.168.7.1", 0));
    ASSERT_TRUE(board->waitReceived(1, 1000));
    EXPECT_EQ(board->logic().received()[0].bytes.size(), 30u);
    fakes::BoardFrame f = request(*board, 0);
    EXPECT_EQ(f.control, 0x80);
    EXPECT_EQ(f.flags, 0x10);
    EXPECT_EQ(f.payload, (Bytes{0xF0, 0x10, 0x01, 0x00, 0x0A, 0xBC, 0x01, 0xFF, 0x20, 0x9E, 192,
                                168, 7, 9, 255, 255, 255, 128, 192, 168, 7, 1}));
    EXPECT_EQ(par.ip, "127.0.4.61") << "the caller updates its record";

    ASSERT_TRUE(UdpTransfer::setIPAddr(par, "127.0.4.61", "127.0.4.63", 0));
    ASSERT_TRUE(board->waitReceived(2, 1000));
    f = request(*board, 1);
    EXPECT_EQ(Bytes(f.payload.begin() + 10, f.payload.end()),
              (Bytes{127, 0, 4, 63, 255, 255, 0, 0, 127, 0, 0, 254}))
        << "mask and gateway from the record";
    EXPECT_EQ(board->logic().identity().ip, (std::array<uint8_t, 4>{127, 0, 4, 63}));

    par.hostIp = "10.255.255.1";
    EXPECT_FALSE(UdpTransfer::setIPAddr(par, "127.0.4.61", "127.0.4.63", 0));
    EXPECT_NE(log.text().find("UdpTransfer::setIPAddr socket bind fail, ip=10.255.255.1 err=1"),
              std::string::npos);
    par.hostIp = "127.0.4.62";
    EXPECT_FALSE(UdpTransfer::setIPAddrAll(par, "bad", "1.1.1.1", "255.0.0.0", "1.1.1.1", 0));
    EXPECT_NE(log.text().find("UdpTransfer::setIPAddrAll sendto fail, ip=127.0.4.62 err=210001"),
              std::string::npos);
}

} // namespace
