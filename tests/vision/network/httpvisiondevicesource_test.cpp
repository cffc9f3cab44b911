/*
 * Checks how the HTTP source turns addresses into camera devices and a camera's answers into
 * modes, with a fake server on a loopback address in the camera's place. SourceRig puts a source
 * into a registry, records the name lists it publishes and opens devices. The usual path is to set
 * the server's answer, create a camera, open it, then compare its modes with the paths the server
 * was asked for. A device whose camera goes away is kept, and comes back with the same worker. The
 * interface names and snapshot addresses are class-wide settings, so they outlast a single source.
 */
#include "vision/network/httpvisiondevicesource.h"

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "fakes/http/fakehttpcamera.h"
#include "support/qtprinters.h"
#include "support/waitfor.h"
#include "vision/device/visiondevice.h"
#include "vision/sources/visionsourcelist.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The cast is unchecked. It holds because the devices passed in were made by the HTTP source,
// whose workers are of this type.
HTTPVisionWorker *workerOf(VisionDevice *device)
{
    return static_cast<HTTPVisionWorker *>(device->worker());
}

// The registry owns the source and, after it, its devices.
struct SourceRig
{
    SourceRig()
    {
        source = new HTTPVisionDeviceSource;
        list.addSource(source);
        // Connected after the source is built and added, so lists published before this point are
        // not recorded.
        QObject::connect(source, &VisionDeviceSource::deviceList,
                         [this](VisionDeviceSource *, QStringList names, int) { published << names; });
    }
    // Opens the camera; true when it reported its modes in time.
    bool open(VisionDevice *device, int waitMs = kHangMs)
    {
        bool started = false;
        device->Start([&](ModeList *) { started = true; });
        return processUntil([&] { return started; }, waitMs);
    }

    VisionSourceList list;
    HTTPVisionDeviceSource *source = nullptr;
    QList<QStringList> published;
};

QByteArray config(const QByteArray &streams)
{
    return R"({"Version": 3, "Stream": {)" + streams + "}}";
}

} // namespace

TEST(HTTPVisionDeviceSource, ConfigurationEntriesBecomeModes)
{
    // The port is fixed because CreateVTIPCamera is given a host and no port. The helper therefore
    // looks for a loopback address where 8001 is free.
    auto server = startLoopbackCamera(8001);
    ASSERT_TRUE(server) << "no loopback address free for port 8001";
    const QString host = server->address().toString();
    SourceRig rig;
    EXPECT_EQ(rig.source->sourceName(), QStringLiteral("HTTP"));
    EXPECT_EQ(rig.published, QList<QStringList>{}); // the constructor's was before the connect

    // An entry counts when its value is a string with a size before an @ and that size has two
    // parts. So "320x240" is skipped for want of an @ and "1920x1080x3@30" for its third part,
    // while "x@30" passes with both parts read as 0. An answer with a Stream object starts the
    // camera even if no entry is usable; one without it, or one that is not JSON, does not.
    const struct
    {
        const char *name;
        QByteArray body;
        bool started;
        QList<QSize> sizes;
        QByteArray firstPath;
    } cases[] = {
        {"keys in order, unusable ones skipped",
         config(R"("b": {"resolution": {"value": "640x480@25"}}, "a": {"resolution": {"value": "320x240"}},
                   "c": {"other": 1})"),
         true, {QSize(640, 480)}, "streamJpg/b"},
        {"sizes", config(R"("0": {"resolution": {"value": "1920x1080@30"}}, "1": {"resolution": {"value": "1920x1080x3@30"}},
                            "2": {"resolution": {"value": "x@30"}}, "3": {"resolution": {"value": 5}},
                            "4": {"resolution": {}}, "5": 7)"),
         true, {QSize(1920, 1080), QSize(0, 0)}, "streamJpg/0"},
        {"no usable entry", config(R"("a": {"resolution": {"value": "nothing"}})"), true, {}, ""},
        {"no Stream", R"({"Version": 3})", false, {}, ""},
        {"not JSON", "<html>camera</html>", false, {}, ""},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server->setHandler(fakeCameraHandler(c.body, QSize(16, 12)));
        server->clearRequests();
        // Each case needs an id of its own, since a known id would bring back the earlier device
        // with its old host and modes.
        const QString id = QStringLiteral("VTUDP:case%1").arg(++n);
        rig.source->CreateVTIPCamera(id, "Case", host, 2.0f);
        VisionDevice *device = rig.source->deviceById(id);
        ASSERT_TRUE(device);
        // A refused configuration shows only as a callback that never comes, so those cases use up
        // their whole wait and get a short one.
        const bool started = rig.open(device, c.started ? 5000 : 300);
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(server->paths().value(0), QByteArray("config"));
        // A camera that reported no modes was still started and has to be stopped before the next
        // case.
        if (!started) {
            device->Stop(nullptr);
            continue;
        }
        ModeList *modes = device->modes();
        QList<QSize> sizes;
        for (const auto &m : modes->modes) {
            sizes << m->size;
            EXPECT_EQ(m->format, QStringLiteral("JPG"));
            // The rate is the 2.0f passed to CreateVTIPCamera, not the 30 or 25 after the @.
            EXPECT_EQ(m->fps, QList<float>{2});
        }
        EXPECT_EQ(sizes, c.sizes);
        if (!c.sizes.isEmpty()) {
            EXPECT_EQ(modes->current, modes->modes.back().get()); // the last accepted entry
            EXPECT_EQ(modes->modes[0]->formatIndex.value(2), 0);
            QList<VisionFrame> frames;
            auto stream = device->Stream(0, 0, 1, 0, [&](VisionFrame f) { frames << f; }, nullptr);
            ASSERT_TRUE(processUntil([&] { return !frames.isEmpty(); }, kHangMs));
            EXPECT_EQ(server->paths().value(1), c.firstPath);
            // The frame has the size of the picture that arrived, 16 × 12, whatever size the mode
            // announced.
            EXPECT_EQ(frames[0]->image().size(), QSize(16, 12));
            frames.clear();
        }
        device->Stop(nullptr);
    }
}

TEST(HTTPVisionDeviceSource, SnapshotCamerasTakeTheirModeFromTheFirstImage)
{
    auto server = startLoopbackCamera(8080);
    ASSERT_TRUE(server);
    const QString url = "http://" + server->hostText() + "/camera/take_photo";
    server->setHandler(fakeCameraHandler("{}", QSize(20, 10)));
    SourceRig rig;
    rig.source->CreateHTTPCamera("VTHTTP:snap", "Snap", url, "PNG", 0.5f);
    VisionDevice *device = rig.source->deviceById("VTHTTP:snap");
    ASSERT_TRUE(device);
    int frames = 0;
    // Connected before the camera is opened, so a first image wrongly passed on as a frame would
    // be counted.
    QObject::connect(device->worker(), &VisionWorker::frameReady, [&] { ++frames; });
    ASSERT_TRUE(rig.open(device));
    ASSERT_EQ(device->modes()->modes.size(), 1u);
    // The size is read from the picture, while the format and the rate are those given to
    // CreateHTTPCamera.
    EXPECT_EQ(device->modes()->modes[0]->name, QStringLiteral("20x10 PNG"));
    EXPECT_EQ(device->modes()->modes[0]->fps, QList<float>{0.5f});
    processFor(30);
    EXPECT_EQ(frames, 0); // the first image is not a frame
    // CreateFrameGenerator returns a function that builds the request for a worker. Calling it
    // directly shows the request without fetching; 2000 ms is the interval that fits 0.5 frames a
    // second.
    auto generator = rig.source->CreateFrameGenerator(2000, url, 0)(workerOf(device));
    EXPECT_EQ(generator.delayMs, 2000);
    EXPECT_EQ(generator.url, url);
    EXPECT_EQ(generator.generatorId, 0);
    device->Stop(nullptr);

    // Not a picture: no mode.
    server->setHandler([](const FakeHttpRequest &) {
        FakeHttpResponse a;
        a.contentType = "text/plain";
        a.body = "busy";
        return a;
    });
    rig.source->CreateHTTPCamera("VTHTTP:text", "Text", url, "PNG", 0.5f);
    VisionDevice *text = rig.source->deviceById("VTHTTP:text");
    server->clearRequests();
    EXPECT_FALSE(rig.open(text, 300));
    // One request in the whole wait: an answer that is no picture is not asked for again at once.
    EXPECT_EQ(server->requests().size(), 1);
    text->Stop(nullptr);
}

TEST(HTTPVisionDeviceSource, ACameraIsMadeOnceAndShownAgainWithItsWorker)
{
    SourceRig rig;
    rig.source->CreateHTTPCamera("VTUDP:10.0.0.9", "Faelite Camera @ 10.0.0.9",
                                 "http://10.0.0.9:8001/streamJpg/2", "JPG", 2.0f);
    rig.source->CreateHTTPCamera("VTUDP:10.0.0.9", "Other", "http://10.0.0.9:8001/x", "JPG", 2.0f);
    ASSERT_EQ(rig.source->devices.size(), 1);
    // The second call with the same id changes nothing: the first name stays and no further list
    // is published.
    EXPECT_EQ(rig.published, (QList<QStringList>{{"Faelite Camera @ 10.0.0.9"}}));
    VisionDevice *device = rig.source->deviceById("VTUDP:10.0.0.9");
    // Ids are compared with case.
    EXPECT_EQ(rig.source->deviceById("vtudp:10.0.0.9"), nullptr);
    HTTPVisionWorker *worker = workerOf(device);
    // The device has no thread of its own at this point, so the test may read and set the worker's
    // fields directly.
    EXPECT_EQ(device->workerThread(), nullptr);

    // Stands for a camera that has gone away. Adding its id again then makes the existing worker
    // available and publishes once more, without a second device.
    worker->available = false;
    rig.source->addCamera("VTUDP:10.0.0.9", "Again", nullptr);
    EXPECT_EQ(rig.source->devices.size(), 1);
    EXPECT_EQ(workerOf(rig.source->deviceById("VTUDP:10.0.0.9")), worker);
    EXPECT_TRUE(worker->available);
    EXPECT_EQ(rig.published.size(), 2);
    rig.source->addCamera("VTUDP:10.0.0.9", "Again", nullptr); // already shown: no refresh
    EXPECT_EQ(rig.published.size(), 2);
}

TEST(HTTPVisionDeviceSource, TheSnapshotCameraFollowsTheHostAddress)
{
    auto server = startLoopbackCamera(8080);
    ASSERT_TRUE(server);
    server->setHandler(fakeCameraHandler("{}", QSize(8, 8)));
    // The addresses are class-wide, so they are cleared in a destructor, which also runs when an
    // ASSERT leaves the test early. It is declared before the rig and so runs after the rig is
    // gone.
    struct Restore
    {
        ~Restore() { HTTPVisionDeviceSource::setSnapshotCameraAddresses({}, {}); }
    } restore;
    SourceRig rig;
    EXPECT_EQ(rig.source->presenceTimer.interval(), 1000);
    EXPECT_EQ(rig.source->presenceTimer.timerType(), Qt::CoarseTimer);
    // The timer is idle, so each change below comes from a direct call to checkSnapshotCamera and
    // does not depend on timing.
    EXPECT_FALSE(rig.source->presenceTimer.isActive());

    rig.source->checkSnapshotCamera(); // no address set: never shown
    EXPECT_TRUE(rig.source->devices.isEmpty());

    // The first address decides whether the camera is shown, by whether this host has it; the
    // second is where the pictures are fetched.
    HTTPVisionDeviceSource::setSnapshotCameraAddresses("127.0.0.1", server->address().toString());
    rig.source->checkSnapshotCamera();
    VisionDevice *device = rig.source->deviceById("VTHTTP:wecreat");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->name(), QStringLiteral("WeCreat Camera"));
    EXPECT_EQ(rig.published.last(), QStringList{"WeCreat Camera"});
    ASSERT_TRUE(rig.open(device));
    EXPECT_EQ(server->paths(), QList<QByteArray>{"camera/take_photo"});
    EXPECT_EQ(device->modes()->modes[0]->format, QStringLiteral("PNG"));

    // An address from a block reserved for documentation, which this host should not have. The
    // camera is hidden and stopped, but its device stays in the list.
    HTTPVisionDeviceSource::setSnapshotCameraAddresses("192.0.2.77", server->address().toString());
    rig.source->checkSnapshotCamera();
    EXPECT_FALSE(workerOf(device)->isAvailable());
    EXPECT_TRUE(processUntil([&] { return device->state() == VisionDevice::Idle; }, kHangMs)); // stopped
    const qsizetype published = rig.published.size();
    // A repeated check with nothing changed must not publish again.
    rig.source->checkSnapshotCamera();
    EXPECT_EQ(rig.published.size(), published);

    // The IPv4 address written in its IPv6-mapped form must match as well, and the same device
    // comes back.
    HTTPVisionDeviceSource::setSnapshotCameraAddresses("::ffff:127.0.0.1", server->address().toString());
    rig.source->checkSnapshotCamera();
    EXPECT_EQ(rig.source->devices, QList<VisionDevice *>{device});
    EXPECT_TRUE(workerOf(device)->isAvailable());
}

TEST(HTTPVisionDeviceSource, AConfigurationAfterItsSourceWentDoesNothing)
{
    auto server = startLoopbackCamera(8001);
    ASSERT_TRUE(server);
    server->setHandler([](const FakeHttpRequest &) {
        FakeHttpResponse a; // a slow answer
        a.body = R"({"Stream": {"0": {"resolution": {"value": "8x8@30"}}}})";
        // The 54-byte answer goes out in seven pieces 20 ms apart, which leaves time to delete the
        // source while the reply is still arriving.
        a.trickleBytes = 8;
        a.trickleIntervalMs = 20;
        return a;
    });
    // Made without a registry, so the test can delete the source alone and keep its devices.
    auto *source = new HTTPVisionDeviceSource;
    source->CreateVTIPCamera("VTUDP:x", "X", server->address().toString(), 2.0f);
    // A copy, because the source's own list goes with the source.
    const QList<VisionDevice *> devices = source->devices;
    VisionDevice *device = devices.value(0);
    ASSERT_TRUE(device);
    int started = 0;
    QObject::connect(device->worker(), &VisionWorker::started, [&] { ++started; });
    device->Start(nullptr);
    ASSERT_TRUE(processUntil([&] { return server->requests().size() == 1; }, kHangMs));
    delete source;
    // The worker is no longer busy once the reply has ended, so only from here do the zero checks
    // mean that the handler ran out its chance and did nothing.
    ASSERT_TRUE(processUntil([&] { return !workerOf(device)->isBusy(); }, kHangMs));
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(workerOf(device)->generators.isEmpty());
    device->Stop(nullptr);
    // Deleting the source left the devices alive, so the test has to free them.
    VisionSourceList::freeDevices(devices);
}

TEST(HTTPVisionDeviceSource, NoListenerWithoutANamedInterface)
{
    // The test main names no interface: nothing joins on this host.
    ASSERT_EQ(HTTPVisionDeviceSource::listenInterfaceNames(), std::optional<QStringList>(QStringList()));
    SourceRig rig;
    LogCapture log;
    rig.source->startListener();
    EXPECT_TRUE(rig.source->sockets.isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
    // Polling starts even though no socket was opened.
    EXPECT_TRUE(rig.source->pollTimer.isActive());
    EXPECT_EQ(rig.source->pollTimer.interval(), 500);
    EXPECT_EQ(rig.source->pollTimer.timerType(), Qt::CoarseTimer);
    EXPECT_FALSE(rig.source->pollTimer.isSingleShot());
}
