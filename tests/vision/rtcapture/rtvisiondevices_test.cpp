/*
 * Drives the camera listing calls and the device source built on them against a fake capture
 * backend. The source's listings run on the shared programTaskQueue and their results return
 * through the event loop, so the tests change the fake, pump events until the queue has settled,
 * and then compare what was published. SourceRig bundles the source, its registry and the
 * published lists. Where a test uses a source, the fake is created first, so that it still exists
 * when the source is torn down.
 */
#include "vision/rtcapture/rtvisiondevices.h"

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "fakes/vision/fakecapturebackend.h"
#include "support/qtprinters.h"
#include "support/waitfor.h"
#include "vision/device/modelist.h"
#include "vision/device/visiondevice.h"
#include "vision/rtcapture/rtvisionworker.h"
#include "vision/sources/visionsourcelist.h"
#include "vision/tasks/programtaskqueue.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace RTVisionAPI;

namespace {

FakeCamera yuyvCamera(const std::string &id, const std::string &name)
{
    return FakeCaptureBackend::camera(id, name, {FakeCaptureBackend::format("YUYV", 8, 4)});
}

QList<QVariantMap> listNow()
{
    // An explicit flag marks the end of the listing, because an empty result is a valid answer and
    // could not be told from one still pending.
    QList<QVariantMap> got;
    bool done = false;
    RT_enumerateDevices([&](QList<QVariantMap> records) {
        got = records;
        done = true;
    });
    EXPECT_TRUE(processUntil([&] { return done; }, kHangMs));
    return got;
}

// A registry with one local capture source, and what it publishes.
struct SourceRig
{
    SourceRig()
    {
        source = new RTVisionDeviceSource;
        list.addSource(source);
        // No receiver object is passed, so Qt runs the lambda directly in whichever thread emits
        // the signal.
        QObject::connect(source, &VisionDeviceSource::deviceList,
                         [this](VisionDeviceSource *, QStringList names, int) { published << names; });
    }
    // Waits until the queue has run every listing asked for so far.
    void settle()
    {
        // An idle queue may still have results posted to the event loop. Delivering them can queue
        // another listing, hence the event pass and the second wait.
        processUntil([] { return programTaskQueue.isIdle(); }, kHangMs);
        QCoreApplication::processEvents();
        processUntil([] { return programTaskQueue.isIdle(); }, kHangMs);
    }
    VisionSourceList list;
    RTVisionDeviceSource *source = nullptr;
    QList<QStringList> published;
};

} // namespace

TEST(RTVisionDevices, OneCameraListedTwiceGivesOneRecord)
{
    FakeCaptureBackend fake;
    fake.addCamera(yuyvCamera("cam-a", "Cam A"));
    fake.addCamera(yuyvCamera("cam-b", "Cam B"));
    fake.listTwice("cam-a", true);
    const QList<QVariantMap> records = listNow();
    // The backend lists three entries, cam-a twice and cam-b once; the repeated id folds into one
    // record and leaves two.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0], (QVariantMap{{"id", "cam-a"}, {"name", "Cam A"}}));
    EXPECT_EQ(records[1].value("id"), QVariant("cam-b"));
    EXPECT_EQ(RT_findFrameSource("cam-b").name, QStringLiteral("Cam B"));
    // Ids match by exact case, and a miss yields an empty record.
    EXPECT_TRUE(RT_findFrameSource("CAM-B").isEmpty());
}

TEST(RTVisionDevices, ModesLeaveMjpgOutButCountIt)
{
    FakeCaptureBackend fake;
    fake.addCamera(FakeCaptureBackend::camera("mjpg", "Only MJPG", {FakeCaptureBackend::format("MJPG", 640, 480),
                                                                   FakeCaptureBackend::format("MJPG", 320, 240)}));
    fake.addCamera(FakeCaptureBackend::camera("mixed", "Mixed", {FakeCaptureBackend::format("MJPG", 640, 480),
                                                                FakeCaptureBackend::format("NV12", 640, 480, 15)}));
    // Starts with one empty map, so the first isEmpty() check passes only if the callback really
    // ran and replaced the list.
    QList<QVariantMap> modes{{}};
    QThread *ranOn = nullptr;
    RT_enumerateModes("mjpg", [&](QList<QVariantMap> m) { modes = m; });
    EXPECT_TRUE(modes.isEmpty());
    RT_enumerateModes("mixed", [&](QList<QVariantMap> m) {
        modes = m;
        ranOn = QThread::currentThread();
    });
    EXPECT_EQ(ranOn, QThread::currentThread()); // in place
    ASSERT_EQ(modes.size(), 1);
    // The index counts the camera's full format list: MJPG holds 0 although it is left out, so
    // NV12 keeps 1. A caller can therefore pass the index back without renumbering.
    EXPECT_EQ(modes[0], (QVariantMap{{"index", 1}, {"frameSize", QSize(640, 480)}, {"mediaType", "NV12"}, {"fps", 15.0f}}));
    // An unknown id still calls back, with an empty list; modes held one entry until here.
    RT_enumerateModes("none", [&](QList<QVariantMap> m) { modes = m; });
    EXPECT_TRUE(modes.isEmpty());
}

TEST(RTVisionDeviceSource, ReactsOnlyToLaterHotPlugAndReusesDevices)
{
    FakeCaptureBackend fake;
    fake.addCamera(yuyvCamera("cam-a", "Cam A"));
    // Created before the rig, so that anything the source logs while it starts is captured too.
    LogCapture log;
    SourceRig rig;
    EXPECT_EQ(rig.source->sourceName(), QStringLiteral("WinRT"));
    rig.settle();
    EXPECT_FALSE(log.has("VISION_WINRT: source group change")); // present at start: not reported

    rig.source->refresh();
    rig.settle();
    // Exactly one list: starting up published nothing, only the refresh did.
    EXPECT_EQ(rig.published, QList<QStringList>{{"Cam A"}});
    ASSERT_EQ(rig.source->devices.size(), 1);
    VisionDevice *a = rig.source->devices[0];
    EXPECT_EQ(a->id(), QStringLiteral("cam-a"));
    EXPECT_EQ(a->workerThread(), rig.source->thread);
    RTVisionWorker *workerA = rig.source->workers.value("cam-a");
    EXPECT_EQ(workerA->deviceName, QStringLiteral("Cam A"));

    fake.plug(yuyvCamera("cam-b", "Cam B"));
    // The change arrives asynchronously, so the queue may still be idle from before. Settling
    // without waiting for the log line could return before the new listing was even queued.
    ASSERT_TRUE(processUntil([&] { return log.has("VISION_WINRT: source group change cam-b true"); }, kHangMs));
    rig.settle();
    EXPECT_EQ(rig.published.last(), (QStringList{"Cam A", "Cam B"}));

    // Both counts are taken here to tell a listing that ran from a list that was published: the
    // update must raise the first by one and leave the second alone.
    const int listings = fake.listings();
    const qsizetype published = rig.published.size();
    fake.update("cam-b"); // a full listing that changes nothing publishes nothing
    ASSERT_TRUE(processUntil([&] { return log.has("VISION_WINRT: source group change cam-b true"); }, kHangMs));
    rig.settle();
    EXPECT_EQ(fake.listings(), listings + 1);
    EXPECT_EQ(rig.published.size(), published);

    fake.unplug("cam-a");
    ASSERT_TRUE(processUntil([&] { return log.has("VISION_WINRT: source group change cam-a false"); }, kHangMs));
    rig.settle();
    EXPECT_EQ(rig.published.last(), QStringList{"Cam B"});
    // Unplugging keeps the device and its worker and only marks the worker unavailable, so
    // pointers held elsewhere stay valid and the lookup by id still finds the same object.
    EXPECT_FALSE(workerA->isAvailable());
    EXPECT_EQ(rig.list.FindDeviceId("cam-a", true), a);

    fake.plug(yuyvCamera("cam-a", "Cam A"));
    processUntil([&] { return workerA->isAvailable(); }, kHangMs);
    rig.settle();
    EXPECT_TRUE(workerA->isAvailable());
    // Still two devices, not three: the returning camera is matched by id to its old entry, with
    // the same device and worker pointers in the same place.
    EXPECT_EQ(rig.source->devices.size(), 2);
    EXPECT_EQ(rig.source->devices[0], a);
    EXPECT_EQ(rig.source->workers.value("cam-a"), workerA);
    EXPECT_EQ(rig.published.last(), (QStringList{"Cam A", "Cam B"}));
}

TEST(RTVisionDeviceSource, AListingThatEndsAfterItsSourceWentDoesNothing)
{
    FakeCaptureBackend fake;
    fake.addCamera(yuyvCamera("cam-a", "Cam A"));
    // Not added to a VisionSourceList, as the test deletes the source itself.
    auto *source = new RTVisionDeviceSource;
    fake.holdListings(true);
    source->refresh();
    // Ensures the listing has begun and is blocked inside the backend; otherwise the delete below
    // could come before the case under test exists.
    ASSERT_TRUE(fake.waitForHeldListing(10000));
    delete source;
    fake.holdListings(false);
    ASSERT_TRUE(processUntil([] { return programTaskQueue.isIdle(); }, kHangMs));
    // Delivers whatever the finished listing posted; none of it may reach the deleted source.
    QCoreApplication::processEvents();

    LogCapture log;
    // The stop is called once more by hand because the logged double stop is the visible proof
    // that the source's destructor had already done it.
    RT_stopDeviceObservers(); // the source stopped them already
    EXPECT_TRUE(log.has("VISION_WINRT: double stop of device observers"));
}

TEST(RTVisionDeviceSource, ADeviceStreamsFramesFromItsThread)
{
    FakeCaptureBackend fake;
    fake.addCamera(FakeCaptureBackend::camera("cam", "Cam", {FakeCaptureBackend::format("MJPG", 16, 8),
                                                            FakeCaptureBackend::format("YUYV", 16, 8),
                                                            FakeCaptureBackend::format("NV12", 32, 16)}));
    SourceRig rig;
    rig.source->refresh();
    rig.settle();
    ASSERT_EQ(rig.source->devices.size(), 1);
    VisionDevice *device = rig.source->devices[0];
    ModeList *modes = nullptr;
    device->Start([&](ModeList *m) { modes = m; });
    ASSERT_TRUE(processUntil([&] { return modes; }, kHangMs));
    // Three formats go in and two modes come out, since MJPG is skipped.
    ASSERT_EQ(modes->modes.size(), 2u);
    EXPECT_EQ(modes->modes[0]->name, QStringLiteral("32x16 NV12")); // largest first
    EXPECT_EQ(modes->current, nullptr);

    QList<QImage> images;
    auto stream = device->StreamMode(1, 30, 0, 2, 0, [&](VisionFrame f) { images << f->image(); }, nullptr);
    EXPECT_EQ(stream->format, 1);
    // The stream is opened on the worker's thread, so it may not exist yet when StreamMode
    // returns.
    ASSERT_TRUE(processUntil([&] { return fake.stream("cam") && fake.stream("cam")->isRunning(); }, kHangMs));
    fake.stream("cam")->produce(5);
    // Five frames are produced but the wait needs exactly two images, the number passed to
    // StreamMode.
    ASSERT_TRUE(processUntil([&] { return images.size() == 2; }, kHangMs));
    EXPECT_EQ(images[0].size(), QSize(16, 8));
    // The gradient survives the trip within a few levels.
    const QImage expected = FakeCaptureStream::testImage(16, 8);
    EXPECT_LE(std::abs(qRed(images[0].pixel(15, 0)) - qRed(expected.pixel(15, 0))), 4);
    // Dropped before the stop so that no image kept by the test can hold on to frame memory when
    // the buffers are counted.
    images.clear();
    bool stopped = false;
    device->Stop([&] { stopped = true; });
    ASSERT_TRUE(processUntil([&] { return stopped; }, kHangMs));
    EXPECT_EQ(fake.counters()->outstanding.load(), 0);
}
