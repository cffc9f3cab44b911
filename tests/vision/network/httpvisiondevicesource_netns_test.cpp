// Network camera announcements, only inside the namespace that
// scripts/netns-run.sh makes (va 10.231.0.1/24 and vb, one veth pair): the
// listener joins on vb, the test sends from va. Anywhere else these skip.

#include "vision/network/httpvisiondevicesource.h"

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "fakes/http/fakehttpcamera.h"
#include "fakes/netnamespace.h"
#include "support/qtprinters.h"
#include "support/waitfor.h"
#include "vision/device/visiondevice.h"
#include "vision/sources/visionsourcelist.h"

#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

bool ip(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    // A program that cannot be started also makes waitForFinished return false, so a missing ip
    // tool is reported like a failed command.
    return p.waitForFinished(kHangMs) && p.exitCode() == 0;
}

bool writeProc(const QString &path, const QByteArray &value)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(value) == value.size();
}

// Gives vb an address on va's subnet, a second sender address inside it and
// one outside it on va, and lets vb take datagrams whose source is one of
// this namespace's own addresses (the kernel drops them as martians).
bool prepareNamespace()
{
    // The static runs the setup once per process, and later tests reuse its result.
    static const bool ready = [] {
        // With replace instead of add, an address that is already there is no error, so the setup
        // can be repeated in the same namespace.
        ip({"addr", "replace", "10.231.0.2/24", "dev", "vb"});
        ip({"addr", "replace", "10.231.0.3/24", "dev", "va"});
        ip({"addr", "replace", "10.232.0.1/24", "dev", "va"});
        // Linux applies the larger of the "all" value and the interface's own for rp_filter, so
        // both have to be 0.
        return writeProc("/proc/sys/net/ipv4/conf/all/rp_filter", "0")
               && writeProc("/proc/sys/net/ipv4/conf/vb/rp_filter", "0")
               && writeProc("/proc/sys/net/ipv4/conf/vb/accept_local", "1");
    }();
    return ready;
}

// A macro because GTEST_SKIP and ASSERT_TRUE return from the function they stand in; inside a
// helper function they would leave only the helper and the test would run on.
#define REQUIRE_NAMESPACE()                                                                        \
    if (!fakes::inLauncherNamespace({"lo", "va", "vb"}))                                           \
        GTEST_SKIP() << "needs the network namespace of scripts/netns-run.sh";                     \
    ASSERT_TRUE(prepareNamespace())

// Sets the class-wide interface list for one scope. The destructor sets the empty list, which
// joins nowhere, rather than the earlier value. No list at all (nullopt) means something else:
// every wired interface that qualifies. The tests declare it before the source list, so it
// outlives the source.
struct InterfaceNames
{
    explicit InterfaceNames(std::optional<QStringList> names)
    {
        HTTPVisionDeviceSource::setListenInterfaceNames(std::move(names));
    }
    ~InterfaceNames() { HTTPVisionDeviceSource::setListenInterfaceNames(QStringList()); }
};

// Binding to the address makes it the datagram's source, and port 0 lets the system pick the port.
// The multicast interface is set by hand so that routing does not choose it. The ASSERTs end only
// this helper, not the calling test.
void announce(const QString &from, const QByteArray &payload, int times = 1)
{
    QUdpSocket s;
    ASSERT_TRUE(s.bind(QHostAddress(from), 0)) << from.toStdString();
    s.setMulticastInterface(QNetworkInterface::interfaceFromName("va"));
    for (int i = 0; i < times; ++i)
        ASSERT_EQ(s.writeDatagram(payload, QHostAddress(HTTPVisionDeviceSource::kAnnounceGroup),
                                  HTTPVisionDeviceSource::kAnnouncePort),
                  payload.size());
}

QStringList deviceIds(const HTTPVisionDeviceSource *source)
{
    QStringList ids;
    for (VisionDevice *d : source->devices)
        ids << d->id();
    return ids;
}

} // namespace

TEST(NetNs, TheListenerJoinsOnlyOnTheNamedInterfaces)
{
    REQUIRE_NAMESPACE();
    {
        InterfaceNames names(QStringList{"vb"});
        VisionSourceList list;
        auto *source = new HTTPVisionDeviceSource;
        list.addSource(source);
        LogCapture log;
        source->startListener();
        EXPECT_EQ(log.lines().filter("CamCap:"), QStringList{"CamCap: listener added to vb"});
        EXPECT_EQ(source->sockets.size(), 1);
    }
    {
        // A name that no interface here bears gives neither a socket nor a log line.
        InterfaceNames names(QStringList{"eth7"});
        VisionSourceList list;
        auto *source = new HTTPVisionDeviceSource;
        list.addSource(source);
        LogCapture log;
        source->startListener();
        EXPECT_TRUE(source->sockets.isEmpty());
        EXPECT_TRUE(log.lines().filter("CamCap:").isEmpty());
    }
    {
        InterfaceNames names(std::nullopt); // no list: every wired interface that qualifies
        VisionSourceList list;
        auto *source = new HTTPVisionDeviceSource;
        list.addSource(source);
        LogCapture log;
        source->startListener();
        QStringList added = log.lines().filter("CamCap: listener added to");
        // Sorted because the order in which interfaces are listed is not part of the check. The
        // loopback interface exists here too and must not appear.
        added.sort();
        EXPECT_EQ(added, (QStringList{"CamCap: listener added to va", "CamCap: listener added to vb"}));
    }
}

TEST(NetNs, AnnouncementsMakeOneCameraPerSenderOnTheListeningNetwork)
{
    REQUIRE_NAMESPACE();
    InterfaceNames names(QStringList{"vb"});
    VisionSourceList list;
    auto *source = new HTTPVisionDeviceSource;
    list.addSource(source);
    LogCapture log;
    source->startListener();
    ASSERT_EQ(source->sockets.size(), 1);

    // The two kinds that must make no camera go out ahead of the valid ones. The ten valid
    // datagrams share one sender and so must make a single device.
    announce("10.231.0.1", QByteArray()); // empty: no announcement
    announce("10.232.0.1", "x");          // outside vb's subnet
    announce("10.231.0.1", "x", 10);
    ASSERT_TRUE(processUntil([&] { return !source->devices.isEmpty(); }, kHangMs));
    ASSERT_TRUE(processUntil([&] { return log.has("CamCap: announcement ignored from outside"); }, kHangMs));
    processFor(600); // one more poll for anything still pending
    EXPECT_EQ(deviceIds(source), QStringList{"VTUDP:10.231.0.1"});
    EXPECT_EQ(source->devices[0]->name(), QStringLiteral("VT IP Camera @ 10.231.0.1"));
    EXPECT_EQ(log.lines().filter("10.232.0.1").size(), 1); // logged once

    // Streamed, it asks the sender for its configuration on port 8001.
    FakeHttpServer camera(QHostAddress("10.231.0.1"), 8001);
    // The server sits on the sender's own address, because the camera's host is taken from where
    // the announcement came from.
    ASSERT_TRUE(camera.isListening());
    camera.setHandler(fakeCameraHandler(R"({"Stream": {"0": {"resolution": {"value": "32x24@30"}}}})",
                                        QSize(32, 24)));
    bool started = false;
    source->devices[0]->Start([&](ModeList *) { started = true; });
    ASSERT_TRUE(processUntil([&] { return started; }, kHangMs));
    // Opening asks for the configuration alone; no picture is fetched, as nobody has called
    // Stream.
    EXPECT_EQ(camera.paths(), QList<QByteArray>{"config"});
    source->devices[0]->Stop(nullptr);
}

TEST(NetNs, AnnouncedCamerasStopAtTheCap)
{
    REQUIRE_NAMESPACE();
    InterfaceNames names(QStringList{"vb"});
    VisionSourceList list;
    auto *source = new HTTPVisionDeviceSource;
    list.addSource(source);
    // The default is checked first, then lowered to 1 before the listener starts, so that two
    // senders are enough to reach the limit.
    EXPECT_EQ(source->maxAnnouncedCameras, 32);
    source->maxAnnouncedCameras = 1;
    LogCapture log;
    source->startListener();
    announce("10.231.0.1", "x");
    // This second address is also inside vb's subnet, so only the limit can turn it away.
    announce("10.231.0.3", "x");
    // A refused announcement leaves no device to wait for, so the log line is the sign that it was
    // handled.
    ASSERT_TRUE(processUntil([&] { return log.has("CamCap: announcement ignored, camera limit reached"); }, kHangMs));
    EXPECT_EQ(source->devices.size(), 1);
}
