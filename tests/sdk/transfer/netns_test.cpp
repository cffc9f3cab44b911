// Searches over the host's adapters, broadcasts and failed UDP exchanges
// (whose failure path searches by broadcast). They run only inside the
// namespace scripts/netns-run.sh makes; anywhere else they skip, so nothing
// is sent on a real network.

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <set>
#include <unistd.h>

#include "fakes/fakeboard.h"
#include "fakes/netnamespace.h"
#include "sdk/transfer/transfertestutil.h"
#include "transfer/udptransfer.h"

using fakes::Action;
using fakes::Fault;
using fakes::FakeBoard;

namespace {

// The searches must report this address as the host side of each board they find.
constexpr const char *kHostIp = "10.231.0.1";

class NetNs : public testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so nothing is sent
    // outside the namespace.
    void SetUp() override
    {
        if (!fakes::inLauncherNamespace({"lo", "va", "vb"}))
            GTEST_SKIP() << "runs only in the namespace of scripts/netns-run.sh (needs root)";
        UdpTransfer::setSearchCardTimeout(100);
    }
    // The timeout is static and shared by every test in the process, so it must be put back.
    // TearDown runs even after a skip or a change made inside a test.
    void TearDown() override { UdpTransfer::setSearchCardTimeout(200); }

    // A board that hears broadcasts: bound to the wildcard address.
    static std::unique_ptr<FakeBoard> broadcastBoard(const std::string &identityIp)
    {
        // On Linux a socket bound to one unicast address does not receive broadcasts, hence the
        // wildcard. The address the board reports is therefore separate from the one it is bound
        // to and is set in its identity. The board is returned unstarted, so the identity is in
        // place before any request arrives.
        FakeBoard::Options o;
        o.ip = "0.0.0.0";
        o.udpPort = UdpTransfer::kBoardPort;
        auto board = std::make_unique<FakeBoard>(o);
        fakes::BoardIdentity id = board->logic().identity();
        id.ip = FakeBoard::ipBytes(identityIp);
        board->logic().setIdentity(id);
        return board;
    }

    static std::unique_ptr<FakeBoard> boardAt(const std::string &ip)
    {
        FakeBoard::Options o;
        o.ip = ip;
        o.udpPort = UdpTransfer::kBoardPort;
        return std::make_unique<FakeBoard>(o);
    }

    static DevPar parOf(const FakeBoard &board, const std::string &ip)
    {
        DevPar par;
        par.ip = ip;
        par.hostIp = kHostIp;
        par.mac = "02-11-22-33-44-55";
        (void)board;
        return par;
    }

    LogCapture log;
};

TEST_F(NetNs, AllAdapterSearchFindsTheBoard)
{
    auto board = broadcastBoard("10.231.0.7");
    ASSERT_TRUE(board->start());
    DevParMap list;
    EXPECT_EQ(UdpTransfer::getDeviceList(list, 0), 1);
    // The list is keyed by the address the board reports about itself, not by the wildcard it is
    // bound to.
    ASSERT_EQ(list.count("10.231.0.7"), 1u);
    EXPECT_EQ(list.at("10.231.0.7").hostIp, kHostIp);
    const fakes::Received r = board->logic().received().at(0);
    // Byte 5 carries the broadcast flag; a request sent to a single address has 0x00 there.
    EXPECT_EQ(r.bytes[5], 0x10);
    EXPECT_EQ(r.fromIp, kHostIp);

    DevParMap viaBase;
    EXPECT_EQ(Transfer::getDeviceList(COMM_UDP, viaBase, true, 0), 1);
    EXPECT_EQ(Transfer::getDeviceCount(COMM_UDP, 0), 1);
    EXPECT_EQ(UdpTransfer::getDeviceCount(0), 1);
}

TEST_F(NetNs, SearchByAddressList)
{
    auto a = boardAt("127.0.9.1");
    auto b = boardAt("127.0.9.2");
    ASSERT_TRUE(a->start());
    ASSERT_TRUE(b->start());
    // The second board sends an oversized stray first, which the search has to discard and keep
    // listening for the real answer.
    b->logic().script({{Fault::StrayOversized}});
    DevParMap list;
    const auto start = std::chrono::steady_clock::now();
    // No board listens on the middle address. The search must go on past it and return 2, the
    // number found and not the number asked.
    EXPECT_EQ(UdpTransfer::getDeviceListByIP({"127.0.9.1", "127.0.9.3", "127.0.9.2"}, list, 0), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    ASSERT_EQ(list.count("127.0.9.1"), 1u);
    ASSERT_EQ(list.count("127.0.9.2"), 1u);
    EXPECT_EQ(list.at("127.0.9.2").hostIp, kHostIp);
    const Bytes request = a->logic().received().at(0).bytes;
    EXPECT_EQ(request[4], 0x80);
    EXPECT_EQ(request[5], 0x00) << "no broadcast flag when asking one address";
    EXPECT_EQ(request.back(), 0x03);
}

TEST_F(NetNs, BindByBroadcastWaitsForTheConfirmation)
{
    // The board answers from the namespace's one address, so the record
    // names that address as the board's.
    auto board = broadcastBoard(kHostIp);
    ASSERT_TRUE(board->start());
    DevPar par = parOf(*board, kHostIp);
    // An unrelated reply arrives ahead of the confirmation. Taking it for the answer would end the
    // call too early.
    board->logic().script({{Fault::StrayOther}});
    ASSERT_TRUE(UdpTransfer::setBindByBroadcast(par, true, 0));
    EXPECT_TRUE(par.bound);
    EXPECT_EQ(par.bindHostIp, kHostIp);
    // This has to be checked before the unbind below: the unbind message contains the same text
    // after its "un", so a later search would succeed even without a bind message.
    EXPECT_NE(log.text().find("bind板卡:10.231.0.1成功!"), std::string::npos) << log.text();
    EXPECT_EQ(board->logic().identity().bindState, 1);
    const Bytes request = board->logic().received().at(0).bytes;
    EXPECT_EQ(request.size(), 22u);
    EXPECT_EQ(request[5], 0x10);

    ASSERT_TRUE(UdpTransfer::setBindByBroadcast(par, false, 0));
    EXPECT_FALSE(par.bound);
    EXPECT_NE(log.text().find("unbind板卡:10.231.0.1成功!"), std::string::npos);
    EXPECT_EQ(board->logic().identity().bindState, 0);
}

TEST_F(NetNs, BindByBroadcastGivesUpAfterItsReplies)
{
    auto board = broadcastBoard(kHostIp);
    ASSERT_TRUE(board->start());
    DevPar par = parOf(*board, kHostIp);
    // Thirty answers of the wrong kind: the wait ends after 24 of them, long
    // before the search time-out.
    UdpTransfer::setSearchCardTimeout(3000);
    board->logic().script({{Fault::WrongEcho, 0, 0, 20, 30}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(UdpTransfer::setBindByBroadcast(par, true, 0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_FALSE(par.bound);

    // Silence: the first receive that times out ends it.
    UdpTransfer::setSearchCardTimeout(100);
    board->logic().script({{Fault::Drop}});
    EXPECT_FALSE(UdpTransfer::setBindByBroadcast(par, true, 0));
}

TEST_F(NetNs, AddressSetUpByBroadcast)
{
    auto board = broadcastBoard("10.231.0.7");
    ASSERT_TRUE(board->start());
    DevPar par = parOf(*board, "10.231.0.7");
    par.bound = true;
    par.mask = "255.255.0.0";
    par.gateway = "10.231.0.254";
    // Only the new address is passed, so mask and gateway come from par; the board ends up with
    // the mask set above.
    ASSERT_TRUE(UdpTransfer::setIPAddrByBroadcast(par, "10.231.0.8", 0));
    // A successful return does not show that the board has handled the request, so the test waits
    // for it before looking at the identity.
    ASSERT_TRUE(board->waitReceived(1, 1000));
    EXPECT_EQ(board->logic().identity().ip, (std::array<uint8_t, 4>{10, 231, 0, 8}));
    EXPECT_EQ(board->logic().identity().mask, (std::array<uint8_t, 4>{255, 255, 0, 0}));
    // par still holds the board's first address here although the board has already moved to the
    // second, and the request must take effect all the same.
    ASSERT_TRUE(UdpTransfer::setIPAddrAllByBroadcast(par, "10.231.0.9", "255.255.255.0",
                                                     "10.231.0.1", 0));
    ASSERT_TRUE(board->waitReceived(2, 1000));
    EXPECT_EQ(board->logic().identity().ip, (std::array<uint8_t, 4>{10, 231, 0, 9}));
    EXPECT_EQ(board->logic().identity().gateway, (std::array<uint8_t, 4>{10, 231, 0, 1}));
    EXPECT_EQ(board->logic().received()[1].bytes.size(), 30u);
    EXPECT_EQ(par.ip, "10.231.0.7") << "the caller updates its record";
}

TEST_F(NetNs, FailedUdpExchangeCountsTheBoards)
{
    auto board = boardAt("127.0.9.11");
    ASSERT_TRUE(board->start());
    board->logic().script({{Fault::Drop}, {Fault::Drop}});
    // p is declared before t and so outlives the transfer that was given its address.
    UdpControlParam p;
    // The address is packed with its first octet in the highest byte: 0x09 is 9 and 0x0B is 11.
    p.devIp = 0x7F00090B; // 127.0.9.11
    p.devPort = UdpTransfer::kBoardPort;
    std::unique_ptr<Transfer> t(Transfer::create(COMM_UDP, &p, BOARD_PROTOCOL_V1));
    ASSERT_TRUE(t->openDev());
    uint8_t cmd[2] = {0x00, 0x10};
    uint8_t reply[16];
    int length = sizeof reply;
    EXPECT_FALSE(t->writeAndReadCmd(cmd, 2, reply, length, true));
    // devCount is 0 although the board is running: it is bound to a single loopback address, so
    // the broadcast search of the failure path does not reach it.
    EXPECT_NE(log.text().find("Transfer WriteAndReadCmd error 0010: send seq=1 devCount=0 "
                              "errCount=0"),
              std::string::npos)
        << log.text();
    // A failed exchange must leave the device open, so the next command works without another
    // openDev.
    EXPECT_TRUE(t->isOpen());
    EXPECT_TRUE(t->writeAndReadCmd(cmd, 2, reply, length, true)) << "the board answers again";
}

// A separate fixture, because this test needs a namespace without the adapters that NetNs
// requires.
class NetNsLoopback : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fakes::inLauncherNamespace({"lo"}))
            GTEST_SKIP() << "runs only in the loopback-only namespace of scripts/netns-run.sh";
    }
    LogCapture log;
};

TEST_F(NetNsLoopback, NoAdapterMeansNoList)
{
    DevParMap list;
    // -1 means that no search could be made, as opposed to 0 for a search that found no board.
    EXPECT_EQ(UdpTransfer::getDeviceList(list, 0), -1);
    EXPECT_EQ(UdpTransfer::getDeviceCount(0), -1);
    EXPECT_EQ(Transfer::getDeviceCount(COMM_UDP, 0), -1);
    // Even a request to a loopback address fails without an adapter, since the list of adapters is
    // needed before anything is asked.
    EXPECT_EQ(UdpTransfer::getDeviceListByIP({"127.0.0.1"}, list, 0), -1);
    EXPECT_NE(log.text().find("UdpTransfer::getDeviceList getNetworkInterfaces fail"),
              std::string::npos);
}

} // namespace
