// Both board generations over a real UDP transport to the fake board on
// loopback: init, state, run control and a buffered list in blocks whose
// decoded commands equal what was queued. Run in the namespace of
// scripts/netns-run.sh, so a failed exchange's broadcast search stays there.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "executortest.h"
#include "fakes/fakeboard.h"
#include "transfer/udptransfer.h"

namespace {

// True only when the flag is 1, the outer namespace is named and the link of this process differs
// from it. The flag alone would not do, as it could be set outside the namespace. Any missing
// piece gives false, and the tests are skipped.
bool inNamespace()
{
    const char *flag = std::getenv("VT_NETNS");
    const char *outer = std::getenv("VT_NETNS_OUTER");
    // readlink writes no terminator. The zeroed buffer and the length one short of its size keep
    // one for strcmp.
    char self[64] = {};
    return flag && std::strcmp(flag, "1") == 0 && outer && *outer &&
           ::readlink("/proc/self/ns/net", self, sizeof self - 1) > 0 && std::strcmp(self, outer) != 0;
}

uint32_t hostOrder(const char *ip)
{
    in_addr a{};
    ::inet_pton(AF_INET, ip, &a);
    return ntohl(a.s_addr);
}

// Joins the network side of the fake board to the model that answers. The handlers capture this,
// so a Board has to stay where it was constructed.
struct Board {
    explicit Board(int protocol) : model(protocol), board(options(protocol))
    {
        board.logic().setCommandHandler([this](const Bytes &cmd, Bytes &reply) {
            const auto r = model.command(cmd);
            if (!r)
                return false;
            reply = *r;
            return true;
        });
        board.logic().setDataHandler([this](const Bytes &block) { model.data(block); });
    }
    // Static because the constructor calls it while board is still being built. Both generations
    // are framed over UDP; only protocol 7 is enlarged.
    static fakes::FakeBoard::Options options(int protocol)
    {
        fakes::FakeBoard::Options o;
        o.ip = "127.0.0.1";
        o.framed = true;
        o.enlarge = protocol == 7;
        return o;
    }
    // The model is declared first and so destroyed last, after the board whose handlers use it.
    fakes::BoardModel model;
    fakes::FakeBoard board;
};

// Runs one full session for either generation. The transport is declared before the executor,
// which gets only a raw pointer to it, so it outlives the executor.
template <class E>
void runList(int protocol)
{
    Board b(protocol);
    ASSERT_TRUE(b.board.start());
    UdpControlParam p;
    p.hostIp = hostOrder("127.0.0.1");
    p.devIp = hostOrder("127.0.0.1");
    p.devPort = b.board.udpPort();
    std::unique_ptr<Transfer> t(
        Transfer::create(COMM_UDP, &p, protocol == 7 ? BOARD_PROTOCOL_V1 : BOARD_PROTOCOL_V0));
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->openDev());
    E e;
    e.setTransfer(t.get());
    DevPar dev;
    dev.ip = "127.0.0.1";
    dev.hostIp = "127.0.0.1";
    dev.mac = "02-11-22-33-44-55";
    ASSERT_EQ(e.init(dev, false, false), SdkError::Success);
    // Binding matters here: without it setStartMark and the flush would be refused over UDP.
    EXPECT_TRUE(e.isBindByMe());
    EXPECT_EQ(e.m_blockSize, 1464u);
    DevBaseState state;
    ASSERT_TRUE(e.getDevState(state, true));
    EXPECT_EQ(state.bConnected, 1);

    ASSERT_TRUE(e.setStartMark());
    // Clearing after init and the start mark leaves only the list in the record.
    b.model.clearRecord();
    const int n = 300;
    for (int i = 0; i < n; ++i)
        e.sendLineToAbs({i, 2 * i}, 1, 0);
    ASSERT_TRUE(e.exeCurCmd(true));
    // The loop ignores the results of the single calls, so a command lost on the way would show up
    // here.
    EXPECT_FALSE(e.takeSendFailure());
    const auto got = b.model.queued();
    ASSERT_EQ(got.size(), size_t(n));
    for (int i = 0; i < n; ++i) {
        const Bytes &c = got[size_t(i)];
        // Protocol 7 sends 18 bytes with 24-bit coordinates at 8 and 11, protocol 5 sends 12 bytes
        // with 16-bit ones at 4 and 6.
        if (protocol == 7) {
            ASSERT_EQ(c.size(), 18u);
            EXPECT_EQ(c[1], 0x45);
            EXPECT_EQ(c[8] << 16 | c[9] << 8 | c[10], i);
            EXPECT_EQ(c[11] << 16 | c[12] << 8 | c[13], 2 * i);
        } else {
            ASSERT_EQ(c.size(), 12u);
            EXPECT_EQ(c[1], 0x43);
            EXPECT_EQ(c[4] << 8 | c[5], i);
            EXPECT_EQ(c[6] << 8 | c[7], 2 * i);
        }
    }
    // 1464 / 18 gives 81 and 1464 / 12 gives 122. Rounded up, 300 commands take four blocks or
    // three.
    const size_t perBlock = protocol == 7 ? 81 : 122;
    EXPECT_EQ(b.model.blocks(), (n + perBlock - 1) / perBlock);
    ASSERT_TRUE(e.setStopMark());
    EXPECT_TRUE(e.isStopRun());
    EXPECT_TRUE(e.unInit());
    // The board stops last, so the stop mark and unInit still have a partner to answer them.
    b.board.stop();
}

} // namespace

class ExecNetNs : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running.
        if (!inNamespace())
            GTEST_SKIP() << "runs only in the namespace of scripts/netns-run.sh (needs root)";
    }
};

TEST_F(ExecNetNs, Protocol7ListOverUdp) { runList<Exec7>(7); }
TEST_F(ExecNetNs, Protocol5ListOverUdp) { runList<Exec5>(5); }

// The address change probes the new address by ARP first, so it runs where
// that probe cannot leave the namespace.
TEST_F(ExecNetNs, SetIpAddressRequest)
{
    fakes::BoardModel model(7);
    fakes::RecordingTransfer t(model, COMM_TCP);
    Exec7 e;
    e.setTransfer(&t);
    e.m_devInfo.mac = "02-11-22-33-44-55";
    e.m_devInfo.mask = "255.255.255.0";
    e.m_devInfo.gateway = "10.231.0.1";
    ASSERT_TRUE(e.setIPAddr("10.231.0.77"));
    ASSERT_EQ(t.sentCommands.size(), 1u);
    // After the code come the MAC, the new address (4D = 77), the mask and the gateway.
    EXPECT_EQ(hex(t.sentCommands[0]),
              "F0 10 00 00 02 11 22 33 44 55 0A E7 00 4D FF FF FF 00 0A E7 00 01");
    EXPECT_TRUE(t.echoChecks[0]);
    EXPECT_EQ(e.m_devInfo.ip, "10.231.0.77");
    EXPECT_FALSE(e.setIPAddr("not an address"));
}
