// The UDP and TCP transports against the fake board on loopback: exchanges,
// stray datagrams, reopening, and connects that get no answer. Only
// exchanges that succeed run here: a failed UDP exchange searches by
// broadcast and runs in the namespace tests.

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fakes/fakeboard.h"
#include "sdk/transfer/loopbackudp.h"
#include "sdk/transfer/transfertestutil.h"
#include "transfer/tcptransfer.h"
#include "transfer/udptransfer.h"
#include "utils/string/stringutils.h"

using fakes::Action;
using fakes::Fault;
using fakes::FakeBoard;

namespace {

uint32_t hostOrder(const char *ip)
{
    in_addr a{};
    ::inet_pton(AF_INET, ip, &a);
    return ntohl(a.s_addr);
}

// Call this after board.start(), since the board's UDP port is read here once. The parameter
// record is a local that ends with this function, so the transport has to take what it needs from
// it while being constructed. Framing is set to framed and enlarged; a test of another mode must
// call setHeadTail again.
std::unique_ptr<UdpTransfer> udpTo(const FakeBoard &board, uint32_t hostIp = 0,
                                   uint16_t hostPort = 0)
{
    UdpControlParam p;
    p.hostIp = hostIp;
    p.hostPort = hostPort;
    p.devIp = hostOrder(board.ip().c_str());
    p.devPort = board.udpPort();
    auto t = std::make_unique<LoopbackUdp>(&p);
    t->setHeadTail(true, true); // as create makes it for a protocol 1 board
    return t;
}

// Each test passes a loopback address of its own, so boards do not share an endpoint. TCP is
// switched on for every board, including those used only over UDP. The framed and enlarge values
// must agree with the transport's setHeadTail, or the two ends would frame differently.
FakeBoard::Options boardAt(const char *ip, bool framed = true, bool enlarge = true)
{
    FakeBoard::Options o;
    o.ip = ip;
    o.framed = framed;
    o.enlarge = enlarge;
    o.tcp = true;
    return o;
}

// The length goes in as the room in the buffer and comes back as the size of the reply. On failure
// *reply keeps its old content, so callers assert the result before they look at it. The last
// argument asks for the check that the reply echoes the command.
bool command(Transfer &t, Bytes cmd, Bytes *reply = nullptr)
{
    uint8_t buffer[64] = {};
    int length = sizeof buffer;
    const bool ok = t.writeAndReadCmd(cmd.data(), int(cmd.size()), buffer, length, true);
    if (ok && reply)
        reply->assign(buffer, buffer + length);
    return ok;
}

// The reply is thrown away; tests judge a data exchange by its result and by what the board
// recorded.
bool data(Transfer &t, Bytes block)
{
    uint8_t buffer[64] = {};
    int length = sizeof buffer;
    return t.writeAndReadData(block.data(), int(block.size()), buffer, length, false);
}

TEST(UdpTransfer, ExchangesWithTheBoard)
{
    for (bool enlarge : {true, false}) {
        SCOPED_TRACE(enlarge ? "enlarge" : "normal");
        FakeBoard board(boardAt("127.0.3.1", true, enlarge));
        ASSERT_TRUE(board.start());
        // Any local address and an ephemeral port.
        auto t = udpTo(board);
        // Replaces the enlarged framing that udpTo set, so that the second pass matches a board
        // without enlarge. This has to come before the first exchange.
        t->setHeadTail(true, enlarge);
        ASSERT_TRUE(t->openDev());
        EXPECT_TRUE(t->isOpen());
        EXPECT_EQ(t->getDevPath(), "127.0.3.1");
        Bytes reply;
        ASSERT_TRUE(command(*t, {0x00, 0x31, 0x44}, &reply));
        // Only three bytes are compared because an enlarged reply carries padding behind them: the
        // payload region is at least 12 bytes, while the normal frame holds just the 3 that were
        // sent.
        EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 3), (Bytes{0x00, 0x31, 0x44}));
        EXPECT_EQ(reply.size(), enlarge ? 12u : 3u);
        ASSERT_TRUE(data(*t, Bytes(40, 0x11)));
        // The command is entry 0 and the data block entry 1. Stopping here on any other count
        // keeps the index below within range, and a count above 2 would mean something was resent.
        ASSERT_EQ(board.logic().receivedCount(), 2u);
        const Bytes sent = board.logic().received()[1].bytes;
        fakes::BoardFrame frame;
        ASSERT_TRUE(fakes::parseFrame(sent.data(), sent.size(), frame));
        // Control byte 0x01 means bit 7 clear for the data channel, retry 0 in bits 4 to 6 and
        // sequence 1 in the low four bits. The command before it did not use up a data sequence
        // number.
        EXPECT_EQ(frame.control, 0x01);
        // Holds in both modes, as 40 bytes are even and more than 12, so enlarging adds no
        // padding.
        EXPECT_EQ(frame.payload, Bytes(40, 0x11));
        t->closeDev();
        EXPECT_FALSE(t->isOpen());
        EXPECT_EQ(t->getDevPath(), "127.0.3.1") << "the path stays";
    }
}

// Anyone can reach the socket: datagrams from elsewhere, empty or too large
// are dropped, the link stays open and the board's reply is taken.
TEST(UdpTransfer, StrayDatagramsAreDroppedAndTheLinkStays)
{
    FakeBoard board(boardAt("127.0.3.2"));
    ASSERT_TRUE(board.start());
    auto t = udpTo(board, hostOrder("127.0.0.1"));
    ASSERT_TRUE(t->openDev());
    // One write and one read are made by hand instead of through command(), whose resend could
    // hide a reply lost to the stray datagram.
    for (Fault stray : {Fault::StrayOther, Fault::StrayEmpty, Fault::StrayOversized}) {
        SCOPED_TRACE(int(stray));
        board.logic().script({{stray}});
        const uint8_t cmd[2] = {0x00, 0x42};
        ASSERT_TRUE(t->writeCmd(cmd, 2, 0));
        uint8_t out[16] = {};
        int len = 0;
        uint8_t seq = 0;
        bool replyOk = false;
        // The return value and replyOk are separate answers: readPort also returns true for a
        // package that fails its check, and then sets replyOk to false.
        ASSERT_TRUE(t->readPort(Transfer::PORT_CMD, out, sizeof out, len, seq, replyOk, true));
        EXPECT_TRUE(replyOk);
        EXPECT_EQ(out[0], 0x00);
        EXPECT_EQ(out[1], 0x42) << "the board's echo, not the stray";
        EXPECT_TRUE(t->isOpen());
    }
    // A stray before a slow reply: the reply within the read time-out counts.
    board.logic().script({{Fault::StrayOther}, {Fault::Delay, 80}});
    // The script is used up one action per message, so this command meets the stray datagram and
    // the next one the slow reply.
    EXPECT_TRUE(command(*t, {0x00, 0x43}));
    EXPECT_TRUE(command(*t, {0x00, 0x44}));
    // Three commands from the loop and two from here make 5; a single resend would make it 6.
    EXPECT_EQ(board.logic().receivedCount(), 5u) << "no resend";
}

TEST(UdpTransfer, OpenTwiceCloseUnopenedAndBindFailure)
{
    LogCapture log;
    FakeBoard board(boardAt("127.0.3.3"));
    ASSERT_TRUE(board.start());
    auto t = udpTo(board, hostOrder("127.0.0.1"));
    t->closeDev();
    // The log line ends right after the space because the path is still empty before the first
    // open.
    EXPECT_NE(log.text().find("UdpTransfer::CloseDev \n"), std::string::npos) << log.text();
    ASSERT_TRUE(t->openDev());
    // Opening an open transport closes the old link and makes a new one. The exchange further down
    // shows that the replacement works.
    ASSERT_TRUE(t->openDev());
    EXPECT_NE(log.text().find("UdpTransfer::OpenDev close prev path=127.0.3.3"), std::string::npos);
    EXPECT_NE(log.text().find("UdpTransfer::OpenDev dev ip=127.0.3.3 host ip=127.0.0.1"),
              std::string::npos);
    EXPECT_TRUE(command(*t, {0x00, 0x10})) << log.text();

    // Binding to port 0 lets the kernel pick a free port, and getsockname reads back which one.
    // The socket has to stay open until the transport below has tried the same address and port,
    // since that is what makes its bind fail.
    int taken = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
    ::getsockname(taken, reinterpret_cast<sockaddr *>(&sa), &len);
    auto busy = udpTo(board, hostOrder("127.0.0.1"), ntohs(sa.sin_port));
    EXPECT_FALSE(busy->openDev());
    EXPECT_FALSE(busy->isOpen());
    EXPECT_NE(log.text().find(utils::format("UdpTransfer::openDev bind port:%d fail wsa err=1",
                                            ntohs(sa.sin_port))),
              std::string::npos);
    ::close(taken);

    // A virtual transport counts as open and still takes its path from the board address. The
    // search text says "visual" because that is the word the log line holds.
    auto v = udpTo(board);
    v->setVirtual(true);
    EXPECT_TRUE(v->openDev());
    EXPECT_TRUE(v->isOpen());
    EXPECT_NE(log.text().find("UdpTransfer::OpenDev visual path=127.0.3.3"), std::string::npos);
}

TEST(UdpTransfer, ReadTimesOutAfterItsWait)
{
    LogCapture log;
    FakeBoard board(boardAt("127.0.3.4"));
    ASSERT_TRUE(board.start());
    auto t = udpTo(board);
    ASSERT_TRUE(t->openDev());
    // Nothing has been sent, so the board has nothing to answer and the read must run into its
    // time-out.
    TransferPackage p;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(t->readPortCore(Transfer::PORT_DATA, &p));
    const auto took = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the read really waited; the upper one leaves room for a busy
    // machine.
    EXPECT_GE(took, std::chrono::milliseconds(190));
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    EXPECT_NE(log.text().find("UdpTransfer::readPortCore data time out, seq=0 ip=127.0.3.4"),
              std::string::npos);
    // The null package is tried while the link is still open. After closeDev the closed state
    // alone would explain the refusal.
    EXPECT_FALSE(t->readPortCore(Transfer::PORT_CMD, nullptr));
    t->closeDev();
    EXPECT_FALSE(t->readPortCore(Transfer::PORT_CMD, &p));
    EXPECT_FALSE(t->writePortCore(Transfer::PORT_CMD, &p));
}

// Constructs the transport directly rather than through create, so no framing is chosen for it
// here. Tests that exchange framed packages call setHeadTail themselves before opening.
std::unique_ptr<TcpTransfer> tcpTo(const std::string &ip, uint16_t port, bool blocking)
{
    TcpControlParam p;
    p.blocking = blocking;
    p.devIp = hostOrder(ip.c_str());
    p.devPort = port;
    return std::make_unique<TcpTransfer>(&p);
}

TEST(TcpTransfer, ExchangesFramedAndRaw)
{
    for (bool blocking : {true, false}) {
        SCOPED_TRACE(blocking ? "blocking" : "non-blocking");
        FakeBoard board(boardAt("127.0.3.5"));
        ASSERT_TRUE(board.start());
        std::unique_ptr<Transfer> t(tcpTo("127.0.3.5", board.tcpPort(), blocking));
        t->setHeadTail(true, true);
        ASSERT_TRUE(t->openDev());
        EXPECT_EQ(t->getDevPath(), "127.0.3.5");
        Bytes reply;
        ASSERT_TRUE(command(*t, {0x00, 0x51}, &reply));
        EXPECT_EQ(reply[1], 0x51);
        ASSERT_TRUE(data(*t, Bytes(100, 0x22)));
        t->closeDev();
        EXPECT_FALSE(t->isOpen());
    }
    // Protocol 0 over TCP: raw bytes both ways.
    FakeBoard raw(boardAt("127.0.3.6", false, false));
    ASSERT_TRUE(raw.start());
    TcpControlParam p;
    p.devIp = hostOrder("127.0.3.6");
    p.devPort = raw.tcpPort();
    // Over TCP, create turns protocol 0 into neither head and tail nor enlarge, so no setHeadTail
    // call is needed. Over UDP the same protocol would still be framed.
    std::unique_ptr<Transfer> t(Transfer::create(COMM_TCP, &p, BOARD_PROTOCOL_V0));
    ASSERT_TRUE(t->openDev());
    Bytes reply;
    ASSERT_TRUE(command(*t, {0x01, 0x23}, &reply));
    // The whole reply can be compared, since raw mode adds no padding.
    EXPECT_EQ(reply, (Bytes{0x01, 0x23}));
    ASSERT_TRUE(raw.waitReceived(1, 1000));
    EXPECT_EQ(raw.logic().received()[0].bytes, (Bytes{0x01, 0x23}));
}

// A listener whose accept queue is full answers no SYN: the connect waits
// its 1000 ms and fails, on the blocking road too.
TEST(TcpTransfer, UnansweredConnectFailsAfterItsWait)
{
    LogCapture log;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.3.7", &sa.sin_addr);
    socklen_t len = sizeof sa;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
    // With a backlog of 0 Linux still holds one finished connection, so the queue is not full yet.
    // The first filler takes that place and the second is left unanswered, like the connects under
    // test.
    ASSERT_EQ(::listen(listener, 0), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&sa), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 2; ++i) {
        // Non-blocking, as the second filler would otherwise hang the test in connect.
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
        fillers.push_back(c);
    }
    ::usleep(50 * 1000);
    for (bool blocking : {false, true}) {
        SCOPED_TRACE(blocking ? "blocking" : "non-blocking");
        auto t = tcpTo("127.0.3.7", ntohs(sa.sin_port), blocking);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(t->openDev());
        const auto took = std::chrono::steady_clock::now() - start;
        // The upper bound matters most for the blocking pass: a plain blocking connect on Linux
        // goes on repeating its SYN for far longer than 2500 ms, so the transport has to end the
        // wait itself.
        EXPECT_GE(took, std::chrono::milliseconds(900));
        EXPECT_LT(took, std::chrono::milliseconds(2500));
        EXPECT_FALSE(t->isOpen());
    }
    // One failure per pass. The count is taken before the refused connect further down, which
    // could add a line of its own.
    EXPECT_EQ(countOf(log.text(), "TcpTransfer::OpenDev connect fail err="), 2u);
    for (int c : fillers)
        ::close(c);
    ::close(listener);

    // Nobody listening: refused at once.
    auto refused = tcpTo("127.0.3.7", ntohs(sa.sin_port), true);
    const auto start = std::chrono::steady_clock::now();
    // The listener was closed just above, so its port now answers with a reset instead of silence,
    // and the failure comes well before the 1000 ms wait is over.
    EXPECT_FALSE(refused->openDev());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(TcpTransfer, BoardThatHangsUpClosesTheLink)
{
    auto board = std::make_unique<FakeBoard>(boardAt("127.0.3.8"));
    ASSERT_TRUE(board->start());
    auto t = tcpTo("127.0.3.8", board->tcpPort(), true);
    t->setHeadTail(true, true);
    ASSERT_TRUE(t->openDev());
    // Destroying the board drops its end of the connection while the transport still holds its
    // own. That is why the board lives in a unique_ptr.
    board.reset();
    TransferPackage p;
    // The read meets the end of the stream, fails and closes the link, which the isOpen check
    // after it confirms.
    EXPECT_FALSE(t->readPortCore(Transfer::PORT_CMD, &p));
    EXPECT_FALSE(t->isOpen());
}

TEST(TcpTransfer, NetworkSetUpFunctionsGiveFixedAnswers)
{
    // The one entry is there so that the size check at the end can show that no call added to the
    // list or emptied it.
    DevParMap list{{"x", DevPar()}};
    DevPar par;
    TcpTransfer::setSearchCardTimeout(5);
    // The 1 is a fixed answer, not a count of what was found: the list stays as it was, and
    // getDeviceCount answers 0.
    EXPECT_EQ(TcpTransfer::getDeviceList(list, 0), 1);
    EXPECT_EQ(TcpTransfer::getDeviceList("127.0.0.1", "127.0.0.2", list, 0), 1);
    EXPECT_EQ(TcpTransfer::getDeviceListByIP({"127.0.0.2"}, list, 0), 1);
    EXPECT_EQ(TcpTransfer::getDeviceCount(0), 0);
    EXPECT_TRUE(TcpTransfer::setBind(par, "127.0.0.2", true, 0));
    // The only one of these setters that answers false.
    EXPECT_FALSE(TcpTransfer::setBindByBroadcast(par, true, 0));
    EXPECT_TRUE(TcpTransfer::setIPAddr(par, "127.0.0.2", "1.2.3.4", 0));
    EXPECT_TRUE(TcpTransfer::setIPAddrByBroadcast(par, "1.2.3.4", 0));
    EXPECT_TRUE(TcpTransfer::setIPAddrAll(par, "127.0.0.2", "1.2.3.4", "255.0.0.0", "1.1.1.1", 0));
    EXPECT_TRUE(TcpTransfer::setIPAddrAllByBroadcast(par, "1.2.3.4", "255.0.0.0", "1.1.1.1", 0));
    EXPECT_EQ(list.size(), 1u);
}

} // namespace
