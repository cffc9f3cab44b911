// The G-code stream thread against the fake GRBL: wake-up, connect steps,
// homing, polling, single commands, abort, disconnection and ending.

#include "CoreGui/laser/connection/connection_tcp.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "fakes/fakegrbl.h"
#include "fakes/recordingconnection.h"
#include "fakes/tcppeer.h"
#include "model/document/laserdevice.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>

#include <memory>
#include <thread>

namespace {

bool waitFor(const std::function<bool()> &pred, int ms = kHangMs)
{
    return TcpPeer::waitFor(pred, ms);
}

struct Messages : ProtocolMsgCallback
{
    void postMessage(const QString &text, int) override
    {
        QMutexLocker lock(&mutex);
        texts.append(text);
    }
    bool has(const QString &text)
    {
        QMutexLocker lock(&mutex);
        return texts.contains(text);
    }
    QMutex mutex;
    QStringList texts;
};

// An owner that speaks the xTool handshake, until that protocol exists.
class XToolOwner : public Protocol_GCode
{
public:
    QString name() const override { return QStringLiteral("xTool"); }
    bool usesXToolDialect() const override { return true; }
    Protocol_GCode_Thread *createStreamThread() override
    {
        return new Protocol_GCode_Thread_XTool(this);
    }
};

// A protocol on a recording connection with the fake GRBL behind it.
template <typename P = Protocol_GRBL>
struct Rig
{
    explicit Rig(bool home = false, bool poll = false)
    {
        device.homeOnStartup = home;
        device.positionTimerEnable = poll;
        connection.onWrite = [this](const QByteArray &bytes) {
            connection.serve(grbl.feed(bytes));
        };
        protocol = std::make_unique<P>();
        protocol->msgCallback = &messages;
        protocol->setDevice(&device);
    }
    ~Rig() { protocol.reset(); }

    bool start()
    {
        protocol->setConnection(&connection);
        return protocol->init();
    }
    Protocol_GCode_Thread *thread() const { return protocol->streamThread; }
    bool settled()
    {
        Protocol_GCode_Thread *t = thread();
        return t && t->state == Protocol_GCode_Thread::Ready && t->initStep >= 4 && !t->busy;
    }
    int writesOf(const QByteArray &text) const
    {
        int n = 0;
        for (const auto &c : connection.calls())
            n += c.taken == text ? 1 : 0;
        return n;
    }
    QList<QByteArray> commandWrites() const
    {
        QList<QByteArray> list;
        for (const auto &c : connection.calls())
            if (!c.taken.isEmpty())
                list.append(c.taken);
        return list;
    }

    LaserDevice device;
    RecordingConnection connection;
    FakeGrbl grbl;
    Messages messages;
    std::unique_ptr<P> protocol;
};

TEST(GCodeThread, SilentControllerGetsTheWakeUpLineRepeatedly)
{
    Rig<> rig;
    rig.grbl.silent = true;
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.connection.starts.load(), 1);
    ASSERT_TRUE(waitFor([&] { return rig.writesOf("G0\n") >= 3; }, kHangMs));
    EXPECT_TRUE(rig.protocol->isConnected()); // before any answer
    EXPECT_EQ(rig.thread()->state.load(), uint32_t(Protocol_GCode_Thread::Connecting));
    QElapsedTimer t;
    t.start();
    const int before = rig.writesOf("G0\n");
    QThread::msleep(800);
    const int during = rig.writesOf("G0\n") - before;
    EXPECT_GE(during, 1);
    EXPECT_LE(during, 4); // one about every 250 ms
    EXPECT_TRUE(rig.messages.has(QStringLiteral("Waiting for connection...")));
}

TEST(GCodeThread, ConnectStepsPerOwner)
{
    {
        Rig<> rig;
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(waitFor([&] { return rig.settled(); }));
        EXPECT_EQ(rig.commandWrites(), (QList<QByteArray>{"G0\n", "$I\n", "$#\n"}));
        EXPECT_TRUE(rig.protocol->connectedReady);
    }
    {
        Rig<> rig;
        rig.device.settings[QStringLiteral("AllowSettingsFetch")] = true;
        rig.protocol->wakeWithNewline = true;
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(waitFor([&] { return rig.settled(); }));
        EXPECT_EQ(rig.commandWrites(), (QList<QByteArray>{"\n", "$I\n", "$$\n", "$#\n"}));
    }
    {
        Rig<Protocol_Marlin> rig;
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(waitFor([&] { return rig.settled(); }));
        EXPECT_EQ(rig.commandWrites(), (QList<QByteArray>{"G0\n"}));
    }
    {
        Rig<XToolOwner> rig;
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(waitFor([&] { return rig.settled(); }));
        EXPECT_EQ(rig.commandWrites(), (QList<QByteArray>{"M116\n", "M2002\nM100\n"}));
        EXPECT_TRUE(rig.thread()->m100Mode);
    }
}

TEST(GCodeThread, HomesAtConnectAndWaitsForTheReply)
{
    Rig<> rig(true);
    rig.grbl.holdHome = true;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(waitFor([&] { return rig.writesOf("$H\n") == 1; }));
    EXPECT_TRUE(rig.messages.has(QStringLiteral("Homing")));
    QThread::msleep(100);
    EXPECT_EQ(rig.thread()->state.load(), uint32_t(Protocol_GCode_Thread::AwaitingReply));
    EXPECT_TRUE(rig.protocol->isBusy());
    rig.connection.serve("ok\r\n");
    ASSERT_TRUE(waitFor([&] { return rig.settled(); }));

    // CanCam has no home command: it must not wait for a reply to nothing.
    Rig<Protocol_CanCam> cancam(true);
    ASSERT_TRUE(cancam.start());
    ASSERT_TRUE(waitFor([&] { return cancam.settled(); }));
    EXPECT_FALSE(cancam.messages.has(QStringLiteral("Homing")));
}

TEST(GCodeThread, PollsWhileIdle)
{
    Rig<> rig(false, true);
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(waitFor([&] { return rig.settled(); }));
    ASSERT_TRUE(waitFor([&] { return rig.writesOf("?\n") >= 2; }, kHangMs));
    EXPECT_GE(rig.grbl.statusQueries.load(), 2);

    Rig<> quiet;
    ASSERT_TRUE(quiet.start());
    ASSERT_TRUE(waitFor([&] { return quiet.settled(); }));
    QThread::msleep(700);
    EXPECT_EQ(quiet.writesOf("?\n"), 0);
}

TEST(GCodeThread, SingleCommandsWrites)
{
    Rig<> rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(waitFor([&] { return rig.settled(); }));

    struct Case
    {
        int size;
        int writes;
    };
    for (const Case c : {Case{1023, 1}, Case{1024, 4}, Case{1300, 6}}) {
        rig.connection.clearRecord();
        QByteArray command(c.size - 1, 'G');
        command += '\n';
        rig.protocol->handOverCommand(command, false);
        ASSERT_TRUE(waitFor([&] { return rig.connection.written() == command; })) << c.size;
        ASSERT_TRUE(waitFor([&] { return rig.settled(); }));
        EXPECT_EQ(rig.commandWrites().size(), c.writes) << c.size;
        for (const QByteArray &w : rig.commandWrites())
            EXPECT_LE(w.size(), c.size < 1024 ? c.size : 256);
    }

    // A short write is continued, never cut.
    rig.connection.clearRecord();
    rig.connection.acceptLimit = 7;
    rig.connection.zeroWritesLeft = 2;
    const QByteArray command = "G1 X10.5Y3.25S500F3000\n";
    rig.protocol->handOverCommand(command, false);
    ASSERT_TRUE(waitFor([&] { return rig.connection.written() == command; }));
    rig.connection.acceptLimit = -1;
    ASSERT_TRUE(waitFor([&] { return rig.settled(); }));

    // A soft reset awaits no reply.
    rig.grbl.silent = true;
    rig.protocol->handOverCommand(QByteArray(1, '\x18'), false);
    ASSERT_TRUE(waitFor([&] { return rig.grbl.resets.load() == 1; }));
    ASSERT_TRUE(waitFor([&] { return !rig.protocol->isBusy(); }));
    EXPECT_TRUE(rig.protocol->connectedReady);

    // A lone "?" without an answer is sent again after 200 ms.
    rig.connection.clearRecord();
    rig.protocol->handOverCommand("?", false);
    ASSERT_TRUE(waitFor([&] { return rig.writesOf("?") >= 2; }, kHangMs));
}

TEST(GCodeThread, StreamAbortWritesAbortThenToolOff)
{
    Rig<> rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(waitFor([&] { return rig.settled(); }));
    rig.connection.clearRecord();
    {
        QMutexLocker lock(&rig.protocol->jobLock);
        rig.protocol->jobSegments.append("G1 X1\n");
    }
    rig.thread()->abortRequested = true;
    rig.protocol->handOverCommand({}, true);
    ASSERT_TRUE(waitFor([&] { return rig.writesOf("M5\n") == 1; }));
    EXPECT_EQ(rig.commandWrites(), (QList<QByteArray>{QByteArray(1, '\x18'), "M5\n"}));
    EXPECT_TRUE(rig.messages.has(QStringLiteral("Starting stream")));
    EXPECT_FALSE(rig.thread()->abortRequested);
    QMutexLocker lock(&rig.protocol->jobLock);
    EXPECT_TRUE(rig.protocol->jobSegments.isEmpty());
}

TEST(GCodeThread, ClosedConnectionDropsToDisconnectedAndReconnects)
{
    Rig<> rig(true);
    rig.grbl.holdHome = true;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(waitFor([&] {
        return rig.thread()->state == Protocol_GCode_Thread::AwaitingReply && rig.writesOf("$H\n");
    }));
    rig.protocol->workOffsetKnown = true;
    rig.connection.setOpen(false);
    ASSERT_TRUE(waitFor([&] {
        return rig.thread()->state == Protocol_GCode_Thread::Disconnected &&
               !rig.protocol->hasWorkOffset();
    }));
    EXPECT_FALSE(rig.thread()->busy);
    EXPECT_FALSE(rig.protocol->isConnected());

    rig.grbl.holdHome = false;
    rig.connection.clearRecord();
    rig.connection.setOpen(true);
    ASSERT_TRUE(waitFor([&] { return rig.settled(); }));
    EXPECT_EQ(rig.commandWrites(), (QList<QByteArray>{"G0\n", "$I\n", "$#\n", "$H\n"}));
}

TEST(GCodeThread, DestroyingTheProtocolEndsTheThreadInEveryState)
{
    for (int kind = 0; kind < 5; ++kind) {
        Rig<> rig(kind == 2, kind == 3);
        // Kind 4 ends during the connect step that pauses longest.
        if (kind == 4)
            rig.device.settings[QStringLiteral("AllowSettingsFetch")] = true;
        rig.grbl.silent = kind == 0;
        rig.grbl.holdHome = kind == 2;
        if (kind == 1)
            rig.connection.openOnStart = false;
        ASSERT_TRUE(rig.start());
        QThread::msleep(kind == 0 ? 300 : kind == 4 ? 450 : 900);
        QPointer<QThread> thread(rig.thread());
        QElapsedTimer t;
        t.start();
        rig.protocol.reset();
        EXPECT_LT(t.elapsed(), kGCodeThreadStopWaitMs) << "kind " << kind;
        EXPECT_TRUE(thread.isNull());
    }
}

// A controller that never answers, on a link whose every write takes its
// time: the protocol goes while a write is in flight, past the wait after
// which the thread used to be killed. The write runs to its end, the
// thread leaves, and nothing aborts.
TEST(GCodeThread, DestroyingTheProtocolWaitsOutAWriteInFlight)
{
    const int saved = Protocol_GCode_Base::streamStopNoticeMs;
    Protocol_GCode_Base::streamStopNoticeMs = 5;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Rig<> rig;
        rig.grbl.silent = true;
        rig.connection.writeDelayMs = 60;
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(waitFor([&] { return rig.connection.writesBegun > rig.connection.writesEnded; }));
        QPointer<QThread> thread(rig.thread());
        QElapsedTimer t;
        t.start();
        rig.protocol.reset();
        // Bounded by the write in flight and one step after it.
        EXPECT_LT(t.elapsed(), kGCodeThreadStopWaitMs);
        EXPECT_TRUE(thread.isNull());
        EXPECT_EQ(rig.connection.writesBegun.load(), rig.connection.writesEnded.load());
    }
    Protocol_GCode_Base::streamStopNoticeMs = saved;
}

// The fake GRBL behind a loopback TCP listener, through the TCP connection.
class TcpGrbl
{
public:
    TcpGrbl() : m_peer(false)
    {
        m_pump = std::thread([this] {
            size_t seen = 0;
            while (!m_stop) {
                const std::string got = m_peer.received();
                if (got.size() > seen) {
                    const QByteArray reply =
                        grbl.feed(QByteArray(got.data() + seen, qsizetype(got.size() - seen)));
                    seen = got.size();
                    if (!reply.isEmpty())
                        m_peer.send(reply.toStdString());
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~TcpGrbl()
    {
        m_stop = true;
        m_pump.join();
    }
    TcpPeer &peer() { return m_peer; }
    FakeGrbl grbl;

private:
    TcpPeer m_peer;
    std::atomic<bool> m_stop{false};
    std::thread m_pump;
};

TEST(GCodeThread, ConnectsOverLoopbackTcpAndAgainAfterALoss)
{
    TcpGrbl fake;
    Connection_TCP connection;
    connection.setHost(QStringLiteral("127.0.0.1"));
    connection.setPorts(0, fake.peer().port());
    LaserDevice device;
    device.homeOnStartup = true;
    device.positionTimerEnable = true;
    auto protocol = std::make_unique<Protocol_GRBL>();
    protocol->setDevice(&device);
    protocol->setConnection(&connection);
    ASSERT_TRUE(protocol->init());
    auto lines = [&] { return fake.grbl.lines(); };
    ASSERT_TRUE(waitFor([&] { return lines().contains("$H") && fake.grbl.statusQueries > 0; }, kHangMs));
    EXPECT_EQ(lines().mid(0, 4), (QList<QByteArray>{"G0", "$I", "$#", "$H"}));
    EXPECT_TRUE(protocol->isConnected());

    fake.peer().dropClient();
    ASSERT_TRUE(waitFor([&] { return lines().count("$I") == 2; }, kHangMs));
    protocol.reset();
}

} // namespace
