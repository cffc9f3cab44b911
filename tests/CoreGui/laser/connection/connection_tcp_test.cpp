#include "CoreGui/laser/connection/connection_tcp.h"
#include "CoreGui/laser/connection/connection_tcprelay.h"
#include "CoreGui/laser/connection/hostlookup.h"

#include "fakes/tcppeer.h"
#include "support/waitfor.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

std::unique_ptr<Connection_TCP> tcpTo(unsigned short port, const QString &host = "127.0.0.1")
{
    auto c = std::make_unique<Connection_TCP>();
    c->setPorts(port, port);
    c->setHost(host);
    return c;
}

QByteArray readAll(Connection &c, int want, int ms = kHangMs)
{
    QByteArray got;
    TcpPeer::waitFor([&] {
        c.read(got);
        return got.size() >= want;
    }, ms);
    return got;
}

} // namespace

TEST(ConnectionTcp, OpensEchoesLinesAndCloses)
{
    TcpPeer peer;
    auto c = tcpTo(peer.port());
    EXPECT_EQ(c->connectionType(), 3);
    ASSERT_TRUE(c->open(3000));
    EXPECT_EQ(c->write("G0 X1\r\nok", 9), 9);
    QByteArray line;
    ASSERT_TRUE(TcpPeer::waitFor([&] { return c->readLine(line); }));
    EXPECT_EQ(line, QByteArray("G0 X1\r\n"));
    EXPECT_EQ(readAll(*c, 2), QByteArray("ok"));
    c->close();
    EXPECT_FALSE(c->isOpen());
    c->close(); // twice is fine
    EXPECT_FALSE(c->readLine(line));
}

TEST(ConnectionTcp, AbsentPeerTimesOutAndAHostNameConnects)
{
    RefusingPort refused;
    auto c = tcpTo(refused.port());
    EXPECT_FALSE(c->open(300));
    EXPECT_FALSE(c->isOpen());
    // open(0) still starts the worker once and answers at once.
    c->close();
    EXPECT_FALSE(c->open(0));

    TcpPeer peer;
    auto named = tcpTo(peer.port(), QStringLiteral("localhost"));
    EXPECT_TRUE(named->open(3000));
}

// After a lost link nothing queued before or during the loss reaches the
// new link, and the loss is counted.
TEST(ConnectionTcp, ReconnectDropsWhatWasQueuedBeforeTheLoss)
{
    TcpPeer peer(false);
    auto c = tcpTo(peer.port());
    ASSERT_TRUE(c->open(3000));
    c->write("first\n", 6);
    ASSERT_TRUE(TcpPeer::waitFor([&] { return peer.received() == "first\n"; }));
    peer.stopListening();
    peer.dropClient();
    ASSERT_TRUE(TcpPeer::waitFor([&] { return c->linkLossCount() == 1; }));
    // Queued while the link is down: must not be sent after the reconnect.
    c->write("stale\n", 6);
    QThread::msleep(150);
    EXPECT_FALSE(c->isOpen());
    peer.resumeListening();
    ASSERT_TRUE(TcpPeer::waitFor([&] { return peer.accepted() == 2 && c->isOpen(); }));
    c->write("fresh\n", 6);
    ASSERT_TRUE(TcpPeer::waitFor([&] { return peer.received().size() >= 12; }));
    EXPECT_EQ(peer.received(), "first\nfresh\n");
}

// A controller that keeps sending while nobody reads: the ring fills, the
// rest waits in the socket, and every byte still arrives in order.
TEST(ConnectionTcp, ReceiveNeverOverrunsTheRing)
{
    TcpPeer peer(false);
    auto c = tcpTo(peer.port());
    ASSERT_TRUE(c->open(3000));
    std::string data;
    for (int i = 0; i < 60000; ++i)
        data += char('a' + i % 26);
    peer.send(data);
    QThread::msleep(200);
    QByteArray got = readAll(*c, int(data.size()), 5000);
    EXPECT_EQ(got.size(), qsizetype(data.size()));
    EXPECT_TRUE(got == QByteArray::fromStdString(data));
    c->close();
    EXPECT_FALSE(c->isOpen());
}

namespace {

std::string frame(char type, const std::string &payload)
{
    std::string f;
    f += type;
    f += char((payload.size() >> 8) & 0xFF);
    f += char(payload.size() & 0xFF);
    return f + payload;
}

std::unique_ptr<Connection_TCP_Relay> relayTo(unsigned short port)
{
    auto c = std::make_unique<Connection_TCP_Relay>();
    c->setPorts(port, port);
    c->setHost(QStringLiteral("127.0.0.1"));
    return c;
}

} // namespace

TEST(ConnectionRelay, FramesBothWaysAndSplitMessages)
{
    TcpPeer bridge(false);
    auto c = relayTo(bridge.port());
    EXPECT_EQ(c->connectionType(), 4);
    ASSERT_TRUE(c->open(3000));
    EXPECT_EQ(c->write("\xD4\x89", 2), 2);
    ASSERT_TRUE(TcpPeer::waitFor([&] { return bridge.received().size() == 5; }));
    EXPECT_EQ(bridge.received(), frame('L', "\xD4\x89"));

    // A zero-length message delivers nothing; a message in pieces arrives once.
    const std::string big(300, 'z');
    const std::string stream = frame('L', "") + frame('A', "ok") + frame('L', big);
    bridge.send(stream.substr(0, 4));
    QThread::msleep(30);
    bridge.send(stream.substr(4, 6));
    QThread::msleep(30);
    bridge.send(stream.substr(10));
    QByteArray first, second;
    ASSERT_TRUE(TcpPeer::waitFor([&] { return c->read(first); }));
    EXPECT_EQ(first, QByteArray("ok"));
    ASSERT_TRUE(TcpPeer::waitFor([&] { return c->read(second); }));
    EXPECT_EQ(second, QByteArray::fromStdString(big));
    QByteArray none;
    EXPECT_FALSE(c->read(none));
}

TEST(ConnectionRelay, QueuesWhileClosedRefusesOversizeAndReportsAMissingBridge)
{
    Connection_TCP_Relay closed;
    EXPECT_EQ(closed.write("abc", 3), 3); // queued, no wait
    const std::string tooLong(Connection_TCP_Relay::kMaxPayload + 1, 'x');
    EXPECT_EQ(closed.write(tooLong.data(), int(tooLong.size())), 0);
    EXPECT_FALSE(closed.isRelayUnreachable());

    RefusingPort refused;
    auto c = relayTo(refused.port());
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(c->open(20000));
    EXPECT_TRUE(c->isRelayUnreachable());
    EXPECT_LT(t.elapsed(), 15000); // ended by the failed attempt, not the time-out
    c->close();
    EXPECT_FALSE(c->isRelayUnreachable());
}

TEST(ConnectionRelay, LostLinkIsCounted)
{
    TcpPeer bridge(false);
    auto c = relayTo(bridge.port());
    ASSERT_TRUE(c->open(3000));
    bridge.dropClient();
    // Generous: loss detection and the reconnect run on timers.
    ASSERT_TRUE(TcpPeer::waitFor([&] { return c->linkLossCount() == 1; }, kHangMs));
    EXPECT_TRUE(TcpPeer::waitFor([&] { return c->isOpen(); }, kHangMs));
}

namespace {

// A loopback peer that never reads: it takes each connection and leaves its
// bytes unread. Silent: its accept queue is held full by a client of its
// own, so connects get no answer at all.
class DeafPeer
{
public:
    explicit DeafPeer(bool silent)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, silent ? 0 : 8);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        if (silent) {
            m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::connect(m_filler, reinterpret_cast<sockaddr *>(&a), sizeof a);
            return;
        }
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd p{m_listen, POLLIN, 0};
                if (::poll(&p, 1, 10) > 0) {
                    const int fd = ::accept(m_listen, nullptr, nullptr);
                    if (fd >= 0)
                        m_taken.push_back(fd);
                }
            }
        });
    }
    ~DeafPeer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : m_taken)
            ::close(fd);
        if (m_filler >= 0)
            ::close(m_filler);
        ::close(m_listen);
    }
    unsigned short port() const { return m_port; }

private:
    int m_listen = -1;
    int m_filler = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    std::vector<int> m_taken; // the accepting thread's own
    std::thread m_thread;
};

} // namespace

// Closing never waits out a peer: not one that takes the bytes into its
// queue and never reads them, nor one that never answers the connect
// (whose wait is made far longer than the bound here). The worker is not
// killed: it gives its step up and leaves.
TEST(ConnectionTcp, CloseGivesUpOnAPeerThatNeverReadsOrAnswers)
{
    const int savedWait = Connection_TCP::connectWaitMs;
    Connection_TCP::connectWaitMs = 60000;
    for (const bool relay : {false, true}) {
        for (const bool silent : {false, true}) {
            SCOPED_TRACE(std::string(relay ? "relay" : "tcp") + (silent ? ", unanswered" : ", unread"));
            DeafPeer peer(silent);
            for (int round = 0; round < 20; ++round) {
                std::unique_ptr<Connection> c;
                if (relay)
                    c = relayTo(peer.port());
                else
                    c = tcpTo(peer.port());
                c->start();
                if (!silent) {
                    ASSERT_TRUE(TcpPeer::waitFor([&] { return c->isOpen(); }));
                    // Bytes the peer leaves in its queue, and more behind them.
                    const std::string block(2000, 'x');
                    for (int i = 0; i < 150; ++i)
                        c->write(block.data(), int(block.size()));
                } else {
                    QThread::msleep(30);
                    EXPECT_FALSE(c->isOpen());
                }
                QElapsedTimer t;
                t.start();
                c->close();
                EXPECT_LT(t.elapsed(), 2000);
                EXPECT_FALSE(c->isOpen());
            }
        }
    }
    Connection_TCP::connectWaitMs = savedWait;
}

namespace {

// A name service that answers only when the test lets it: every look-up
// blocks until then, and is counted.
class HeldResolver
{
public:
    HeldResolver()
    {
        // Look-ups of earlier tests are over, so the counts are this test's.
        TcpPeer::waitFor([] { return HostLookup::running() == 0; }, kHangMs);
        setHostResolver([state = m_state](const QByteArray &name) {
            std::unique_lock lock(state->mutex);
            state->names.push_back(name);
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
            return state->answer;
        });
    }
    ~HeldResolver()
    {
        answer({});
        setHostResolver({});
        // No look-up thread outlives the test.
        TcpPeer::waitFor([] { return HostLookup::running() == 0; }, kHangMs);
    }
    int asked()
    {
        std::lock_guard lock(m_state->mutex);
        return int(m_state->names.size());
    }
    QByteArray lastName()
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->names.empty() ? QByteArray() : m_state->names.back();
    }
    void answer(const HostAddresses &addresses)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->answer = addresses;
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<QByteArray> names;
        bool released = false;
        HostAddresses answer;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

// A host name whose look-up is never answered: closing gives the look-up up
// at once, however long the connect wait, on both transports that take a
// name. Attempts meanwhile ask the name service once, not once each.
TEST(ConnectionTcp, CloseGivesUpAHostLookupThatIsNeverAnswered)
{
    const int savedWait = Connection_TCP::connectWaitMs;
    for (const bool relay : {false, true}) {
        SCOPED_TRACE(relay ? "relay" : "tcp");
        HeldResolver resolver;
        Connection_TCP::connectWaitMs = 60000;
        std::unique_ptr<Connection> c;
        if (relay) {
            auto r = std::make_unique<Connection_TCP_Relay>();
            r->setPorts(5005, 5005);
            r->setHost(QStringLiteral("bridge.unanswered.test"));
            c = std::move(r);
        } else {
            c = tcpTo(23, QStringLiteral("laser.unanswered.test"));
        }
        c->start();
        ASSERT_TRUE(TcpPeer::waitFor([&] { return resolver.asked() == 1; }));
        EXPECT_EQ(resolver.lastName(), relay ? QByteArray("bridge.unanswered.test") : QByteArray("laser.unanswered.test"));
        QElapsedTimer t;
        t.start();
        c->close();
        EXPECT_LT(t.elapsed(), 500); // a slice of the look-up's wait, far inside the close's bound
        EXPECT_FALSE(c->isOpen());
        EXPECT_EQ(HostLookup::running(), 1); // left to end on its own

        // Short attempts while the name service stays silent: still one look-up.
        Connection_TCP::connectWaitMs = 40;
        c->start();
        ASSERT_TRUE(TcpPeer::waitFor([&] { return resolver.asked() == 2; }));
        QThread::msleep(400);
        EXPECT_EQ(resolver.asked(), 2);
        c->close();
    }
    Connection_TCP::connectWaitMs = savedWait;
}

// A look-up that outlasts the connect wait is not a missing host: the next
// attempt takes its answer when it comes, and connects.
TEST(ConnectionTcp, ALateLookupAnswerStillConnects)
{
    TcpPeer peer;
    const int savedWait = Connection_TCP::connectWaitMs;
    Connection_TCP::connectWaitMs = 40;
    {
        HeldResolver resolver;
        auto c = tcpTo(peer.port(), QStringLiteral("slow.name.test"));
        c->start();
        ASSERT_TRUE(TcpPeer::waitFor([&] { return resolver.asked() == 1; }));
        QThread::msleep(300); // several attempts past their wait
        EXPECT_FALSE(c->isOpen());
        resolver.answer({{QHostAddress(QHostAddress::LocalHost)}, {}});
        EXPECT_TRUE(TcpPeer::waitFor([&] { return c->isOpen(); }));
        EXPECT_EQ(resolver.asked(), 1);
        c->close();
    }
    Connection_TCP::connectWaitMs = savedWait;
}
