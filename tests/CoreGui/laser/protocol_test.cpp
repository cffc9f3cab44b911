/*
 * Tests what the protocol base class does by itself and how it works with connections, device
 * settings, messages and type defaults. Small fakes derived from the placeholder protocol and the
 * empty connection return what a test sets in their public fields and count the calls they get, so
 * the order of moves or the number of opens can be read off afterwards. The later tests go through
 * createDeviceConnection and ProtocolDescriptor, whose results the caller owns.
 */
#include "CoreGui/laser/protocol.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/connection/connection_tcp.h"
#include "CoreGui/laser/connection/connection_tcprelay.h"
#include "CoreGui/laser/connection/connection_udp.h"
#include "CoreGui/laser/connection/connectionsetup.h"
#include "CoreGui/laser/protocol_stubs.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "CoreGui/laser/protocolmessages.h"
#include "model/document/laserdevice.h"
#include "platform/timerfunctions.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// A protocol whose moves and position answer what the test sets, counting calls.
class MoveProtocol : public PlaceholderProtocol
{
public:
    MoveProtocol() : PlaceholderProtocol(QStringLiteral("Move")) {}
    bool hasZAxis() const override { return z; }
    // The call is counted before the answer is given, so a refused Z move still shows in zMoves.
    bool JogZ(float, float, float, int) override { ++zMoves; return zOk; }
    bool JogXY(float, float, float, float, int) override { ++xyMoves; return true; }
    bool position(float &x, float &y, std::optional<float> &zOut, std::optional<float> &u) override
    {
        // A failure returns before the outputs are written, so a test can see whether the caller
        // keeps the values it had.
        if (!positionOk)
            return false;
        x = 1, y = 2, zOut = 3.0f, u.reset();
        return true;
    }
    bool z = false, zOk = true, positionOk = true;
    int zMoves = 0, xyMoves = 0;
};

// A connection that records the guard's calls.
class RecordingConnection : public Connection_None
{
public:
    bool isOpen() override { return opened; }
    bool open(int) override { ++opens; opened = openSucceeds; return opened; }
    void closeWhenFlushed() override { ++closes; opened = false; }
    void waitForBytesWritten(int timeoutMs) override { flushWaits << timeoutMs; }
    bool isDevicePresent() override { return present; }
    bool openSucceeds = true, opened = false, present = true;
    int opens = 0, closes = 0;
    QList<int> flushWaits;
};

} // namespace

TEST(ProtocolBase, NewProtocolAndItsBaseAnswers)
{
    Protocol_Dummy p;
    EXPECT_FALSE(p.jogActive);
    EXPECT_FALSE(p.cylinderCorrectionOn);
    EXPECT_EQ(p.device, nullptr);
    EXPECT_EQ(p.connection, nullptr);
    EXPECT_EQ(p.msgCallback, nullptr);
    EXPECT_EQ(p.name(), QStringLiteral("No Machine"));
    EXPECT_FALSE(p.allowsCommunication());
    EXPECT_EQ(p.jobProgress(), -1.0f);
    EXPECT_EQ(p.elapsedJobTime(), -1.0f);
    EXPECT_EQ(p.remainingJobTime(), -1.0f);
    EXPECT_FALSE(p.isStreamed());
    EXPECT_TRUE(p.supportsFastPausing());
    EXPECT_TRUE(p.supportsFloodFill());
    EXPECT_FALSE(p.supportsRubberBandFrame());
    EXPECT_EQ(p.uploadFile("x", false, false), 2);
    EXPECT_EQ(p.sendJobData("x", false, false), 2);
    EXPECT_TRUE(p.fireOnCommand(10).isEmpty());
    EXPECT_FALSE(p.isDevicePresent());
    // 0 and 4 lie just outside the accepted range of 1 to 3, so both ends are pinned.
    for (int axis : {0, 4})
        EXPECT_FALSE(p.supportsRotaryAxis(axis)) << axis;
    for (int axis : {1, 2, 3})
        EXPECT_TRUE(p.supportsRotaryAxis(axis)) << axis;
    EXPECT_EQ(p.rotaryAxisUnits(3), 1);
    EXPECT_EQ(p.rotaryAxisUnits(1), 0);
    EXPECT_TRUE(p.supportsJog());
    EXPECT_FALSE(p.supportsContinuousJog());

    RecordingConnection c;
    // The connection is a local, so the protocol borrows it and must not delete it. The answer is
    // asked afresh on each call: changing present flips it with no new setConnection.
    p.setConnection(&c);
    EXPECT_TRUE(p.isDevicePresent());
    c.present = false;
    EXPECT_FALSE(p.isDevicePresent());
}

TEST(ProtocolBase, DerivedAnswersFollowTheMostDerivedClass)
{
    MoveProtocol p;
    EXPECT_FALSE(p.supportsZMove());
    // supportsZMove goes by the overridden hasZAxis, so flipping z changes the answer on the same
    // object.
    p.z = true;
    EXPECT_TRUE(p.supportsZMove());
    EXPECT_TRUE(p.supportsZOffsets());
    EXPECT_TRUE(p.supportsFocusZ());

    // Z first; a failed Z move never moves X and Y.
    p.zOk = false;
    EXPECT_FALSE(p.JogXYZ(1, 2, 3, 10, 5, 0, 0));
    EXPECT_EQ(p.zMoves, 1);
    EXPECT_EQ(p.xyMoves, 0);
    p.zOk = true;
    EXPECT_TRUE(p.JogXYZ(1, 2, 3, 10, 5, 0, 0));
    EXPECT_EQ(p.xyMoves, 1);

    ProtocolPosition pos;
    ASSERT_TRUE(p.positionPoint(pos));
    EXPECT_EQ(*pos.x, 1.0f);
    EXPECT_EQ(*pos.z, 3.0f);
    EXPECT_FALSE(pos.u.has_value());
    p.positionOk = false;
    // x is set and y left empty, to show that a failed read neither clears an old value nor fills
    // in a missing one.
    ProtocolPosition untouched;
    untouched.x = 9.0f;
    EXPECT_FALSE(p.positionPoint(untouched));
    EXPECT_EQ(*untouched.x, 9.0f);
    EXPECT_FALSE(untouched.y.has_value());
    float x = 5, y = 6;
    EXPECT_FALSE(p.positionXY(x, y));
}

TEST(ProtocolBase, CylinderCorrectionLivesInTheDeviceSettings)
{
    Protocol_Dummy p;
    // The start values differ from the defaults expected once a device is set, for example axis 7
    // against 0 and diameter 1 against 50, so a later match proves that the output was written.
    // Without a device, axis and enabled must keep their start values.
    bool enabled = true, convex = false;
    int32_t axis = 7;
    float diameter = 1, focus = 2;
    EXPECT_FALSE(p.cylinderCorrection(enabled, axis, diameter, focus, convex));
    EXPECT_FALSE(p.setCylinderCorrection(true, 1, 2, 3, true));
    EXPECT_FALSE(p.cylinderCorrectionEnabled(enabled));
    EXPECT_FALSE(p.setCylinderCorrectionEnabled(true));
    EXPECT_EQ(axis, 7);
    EXPECT_TRUE(enabled);

    LaserDevice device;
    p.setDevice(&device);
    ASSERT_TRUE(p.cylinderCorrection(enabled, axis, diameter, focus, convex));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(axis, 0);
    EXPECT_EQ(diameter, 50.0f);
    EXPECT_EQ(focus, 100.0f);
    EXPECT_TRUE(convex);

    ASSERT_TRUE(p.setCylinderCorrectionEnabled(true));
    EXPECT_TRUE(device.settings.isEmpty()); // only the switch changed
    ASSERT_TRUE(p.setCylinderCorrection(true, 2, 80.0f, 120.0f, false));
    EXPECT_EQ(device.settings.value("ccAxis").toInt(), 2);
    // Switching off must not discard the geometry: axis 2, diameter 80, focus 120 and convex false
    // are read back while enabled is false.
    ASSERT_TRUE(p.setCylinderCorrectionEnabled(false));
    ASSERT_TRUE(p.cylinderCorrection(enabled, axis, diameter, focus, convex));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(axis, 2);
    EXPECT_EQ(diameter, 80.0f);
    EXPECT_EQ(focus, 120.0f);
    EXPECT_FALSE(convex);
}

TEST(ProtocolBase, ConnectionUseOpensOnceAndClosesOnce)
{
    RecordingConnection c;
    // Other requests may already be counted when the test starts, so the checks are relative to
    // this number.
    const int timerRequests = fineTimerResolutionRequests();
    {
        // The first use opens the connection and the last one to end closes it. useCount runs 0,
        // 1, 2, 1, 0, so two objects cause one open and one close, and closes is still 0 after the
        // inner block.
        ConnectionUse outer(&c, 500, 1);
        EXPECT_EQ(fineTimerResolutionRequests(), timerRequests + 1);
        {
            ConnectionUse inner(&c, 500, 1);
            EXPECT_EQ(c.useCount, 2);
        }
        EXPECT_EQ(c.closes, 0);
    }
    EXPECT_EQ(c.opens, 1);
    EXPECT_EQ(c.closes, 1);
    EXPECT_EQ(c.flushWaits, QList<int>{2000});
    EXPECT_EQ(c.useCount, 0);
    EXPECT_EQ(fineTimerResolutionRequests(), timerRequests);
    ConnectionUse none(nullptr, 500, 150); // nothing to do
}

TEST(ProtocolMessages, PostedFromAWorkerArriveTrimmedAndInOrder)
{
    ProtocolMessageQueue queue;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            queue.postMessage(QStringLiteral("line %1 \r\n\t").arg(i), i % 2);
    });
    // After the join the 50 posts are done, so takeAll can be checked for an exact count. It also
    // ends the worker before the queue, which it holds by reference, is destroyed.
    worker.join();
    const auto messages = queue.takeAll();
    ASSERT_EQ(messages.size(), 50);
    EXPECT_EQ(messages.first().first, QStringLiteral("line 0"));
    EXPECT_EQ(messages.at(49).first, QStringLiteral("line 49"));
    EXPECT_EQ(messages.at(49).second, 1);
    EXPECT_TRUE(queue.takeAll().isEmpty());
}

namespace {

class PortsProtocol : public PlaceholderProtocol
{
public:
    PortsProtocol() : PlaceholderProtocol(QStringLiteral("Ports")) {}
    bool networkPorts(quint16 &local, quint16 &remote) const override { local = 40200, remote = 50200; return true; }
    bool GetTCPPort(quint16 &port) const override { port = 23; return tcp; }
    int transferMode() const override { return 1; }
    bool tcp = true;
};

} // namespace

TEST(ConnectionSetup, EachTypeGetsItsPortsAndTheDeviceAddress)
{
    PortsProtocol p;
    LaserDevice d;
    d.info = QStringLiteral("192.168.001.050");
    d.connectionTypeId = 2;
    // The caller owns the returned connection. In the later reset calls the new one is built
    // before the old one is deleted, and pointers cast from the old one, such as udp, dangle from
    // then on.
    std::unique_ptr<Connection> c(createDeviceConnection(p, d));
    auto *udp = qobject_cast<Connection_UDP *>(c.get());
    ASSERT_TRUE(udp);
    EXPECT_EQ(udp->localPort(), 40200);
    EXPECT_EQ(udp->remotePort(), 50200);
    // The zero-padded parts must be read as decimal: 050 gives 50, where an octal reading would
    // give 40.
    EXPECT_EQ(udp->host(), QHostAddress(QStringLiteral("192.168.1.50")));

    d.connectionTypeId = 3;
    c.reset(createDeviceConnection(p, d));
    auto *tcp = qobject_cast<Connection_TCP *>(c.get());
    ASSERT_TRUE(tcp);
    // TCP takes the one number from GetTCPPort for both ends, not the pair from networkPorts.
    EXPECT_EQ(tcp->localPort(), 23);
    EXPECT_EQ(tcp->remotePort(), 23);

    d.connectionTypeId = 4;
    c.reset(createDeviceConnection(p, d));
    auto *relay = qobject_cast<Connection_TCP_Relay *>(c.get());
    ASSERT_TRUE(relay);
    // The relay's port comes from neither of the protocol's port methods, and its host stays the
    // device's text with the padding zeros.
    EXPECT_EQ(relay->localPort(), 5005);
    EXPECT_EQ(relay->host(), d.info);

    d.connectionTypeId = 0; // the protocol's streaming asks for the worker
    c.reset(createDeviceConnection(p, d));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->connectionType(), 0);
    // Pins agreement and not a fixed answer: the asynchronous serial class must be created exactly
    // when the protocol says it is streamed.
    EXPECT_EQ(p.isStreamed(), qobject_cast<Connection_Serial_Async *>(c.get()) != nullptr);
}

TEST(DeviceTypeDefaults, AppliedWhenADeviceIsAdded)
{
    LaserDevice faelite;
    faelite.name = QStringLiteral("Faelite 1 A3");
    ProtocolDescriptor::applyTypeDefaults(faelite);
    EXPECT_EQ(faelite.settings.value("UserFinishX").toDouble(), 410.0);
    EXPECT_EQ(faelite.settings.value("UserFinishY").toDouble(), 285.0);
    // The fallback of true makes a missing key fail too, so this shows that false was really
    // stored.
    EXPECT_EQ(faelite.settings.value("EnableZ").toBool(true), false);

    LaserDevice kept;
    kept.name = QStringLiteral("Faelite 1 A3");
    kept.setSettingFloat("UserFinishX", 5.0f);
    kept.setSettingFloat("UserFinishY", 6.0f);
    ProtocolDescriptor::applyTypeDefaults(kept);
    EXPECT_EQ(kept.settings.value("UserFinishX").toDouble(), 5.0);
    EXPECT_EQ(kept.settings.value("UserFinishY").toDouble(), 6.0);

    LaserDevice grbl;
    grbl.name = QStringLiteral("GRBL");
    grbl.homeOnStartup = false;
    ProtocolDescriptor::applyTypeDefaults(grbl);
    EXPECT_FALSE(grbl.homeOnStartup); // the user's choice stays
    EXPECT_FALSE(grbl.settings.contains("EnableZ"));

    LaserDevice marlin;
    marlin.name = QStringLiteral("Marlin");
    // A new device starts with homing on. This type's homing is not configurable, so its default
    // of false replaces that value, whereas the type tested before it is configurable and keeps
    // the device's own setting.
    ASSERT_TRUE(marlin.homeOnStartup);
    ProtocolDescriptor::applyTypeDefaults(marlin);
    EXPECT_FALSE(marlin.homeOnStartup);

    LaserDevice unknown;
    // Matching is case-sensitive, so this lower-case name is no known type and the device stays as
    // it was.
    unknown.name = QStringLiteral("grbl");
    ProtocolDescriptor::applyTypeDefaults(unknown);
    EXPECT_TRUE(unknown.settings.isEmpty());
    EXPECT_TRUE(unknown.homeOnStartup);

    const LaserDevice first = ProtocolDescriptor::firstDevice();
    EXPECT_EQ(first.name, QStringLiteral("No Machine"));
    EXPECT_EQ(first.connectionTypeId, 10);
    EXPECT_EQ(first.width, 300.0f);
    EXPECT_EQ(first.height, 200.0f);
    EXPECT_FALSE(first.homeOnStartup);
}

TEST(DeviceTypeDefaults, EveryTypeAnswersItsRowsName)
{
    // Follows the registry's own chain, so a new type is covered with no change here. Its protocol
    // must report the descriptor's name, and init must return false while no connection is set.
    for (ProtocolDescriptor *d = ProtocolDescriptor::first(); d; d = d->nextDescriptor()) {
        std::unique_ptr<Protocol> p(ProtocolDescriptor::createProtocol(d->name));
        ASSERT_TRUE(p) << d->name.toStdString();
        EXPECT_EQ(p->name(), d->name);
        EXPECT_FALSE(p->init());
    }
    std::unique_ptr<Protocol> none(ProtocolDescriptor::createProtocol(QStringLiteral("No Machine")));
    EXPECT_FALSE(none->allowsCommunication());
    EXPECT_EQ(none->laserCount(), 1);
    EXPECT_TRUE(none->supportsPowerField());
}

TEST(ProtocolOptions, DefaultsAndCopies)
{
    ProtocolOption o;
    EXPECT_EQ(o.category, 255);
    EXPECT_EQ(o.maxLength, 1024);
    EXPECT_EQ(o.minimum, 0.0f);
    EXPECT_EQ(o.maximum, 100.0f);
    EXPECT_EQ(o.step, 1.0f);
    EXPECT_EQ(o.decimals, 2);
    EXPECT_EQ(o.unitMode, 0);
    o.choices = {"a", "b"};
    ProtocolOption copy = o;
    // Qt lists share their data until one is written to. This write detaches the copy, so the
    // original keeps its first entry.
    copy.choices[0] = QStringLiteral("changed");
    EXPECT_EQ(o.choices.first(), QStringLiteral("a"));
    EXPECT_TRUE(Protocol_Dummy().protocolOptions().isEmpty());
}
