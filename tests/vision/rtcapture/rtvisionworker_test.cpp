/*
 * Runs the capture worker through starting, streaming, failing and stopping over a fake camera,
 * and checks that every buffer goes back to it. WorkerRig keeps the worker on the test's thread,
 * so most steps complete inside the call, while frames travel through the event queue and need an
 * event pass. Received frames stay in the rig's list and count against the worker's budget until
 * accepted() is called with their handle. The fake's counters show the balance: outstanding for
 * buffers handed out, liveMemory for stream memory still held.
 */
#include "vision/rtcapture/rtvisionworker.h"

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "fakes/vision/fakecapturebackend.h"
#include "support/qtprinters.h"
#include "support/waitfor.h"
#include "vision/device/visiondevice.h"
#include "vision/rtcapture/rtvisiondevices.h"

#include <gtest/gtest.h>

#include <memory>

using namespace RTVisionAPI;

namespace {

// A worker on the test's thread over one fake camera.
struct WorkerRig
{
    explicit WorkerRig(std::vector<capture::CaptureFormat> formats)
    {
        fake.addCamera(FakeCaptureBackend::camera("cam", "Cam", std::move(formats)));
        worker = std::make_unique<RTVisionWorker>();
        // The id and the presence flag are set by hand, since no device source is there to fill
        // them in.
        worker->deviceId = "cam";
        worker->present = true;
        QObject::connect(worker.get(), &VisionWorker::started, [this] { ++started; });
        QObject::connect(worker.get(), &VisionWorker::finished, [this] { ++finished; });
        // Keeping each frame, rather than just counting it, holds its buffer out until a test
        // accepts it. That is how the budget gets used up.
        QObject::connect(worker.get(), &VisionWorker::frameReady,
                         [this](int format, VisionFrame f) { frames << qMakePair(format, f); });
    }
    ~WorkerRig()
    {
        // Both are released by hand because members are destroyed in reverse order: the list would
        // go before the worker, and a signal sent during the worker's teardown would then append
        // to a destroyed list.
        frames.clear();
        worker.reset();
    }
    // Can be null when the camera has no open stream, which is why push() tests it first.
    FakeCaptureStream *stream() { return fake.stream("cam"); }
    // Pushes a frame and lets it reach the worker.
    bool push()
    {
        // True means only that the stream took the frame. A frame the worker then drops for lack
        // of budget also returns true.
        const bool pushed = stream() && stream()->pushFrame();
        QCoreApplication::processEvents();
        return pushed;
    }

    // Declared first and so destroyed last: the worker closes its stream against this backend.
    FakeCaptureBackend fake;
    std::unique_ptr<RTVisionWorker> worker;
    QList<QPair<int, VisionFrame>> frames;
    int started = 0;
    int finished = 0;
};

} // namespace

TEST(RTVisionWorker, MovesThroughItsStatesWithItsTexts)
{
    WorkerRig rig({FakeCaptureBackend::format("YUYV", 8, 4), FakeCaptureBackend::format("L8", 8, 4)});
    LogCapture log;
    // Stopping an idle worker must still emit finished(), or a caller waiting for it would hang.
    rig.worker->stop(); // idle: finished at once
    EXPECT_EQ(rig.finished, 1);
    rig.worker->start();
    EXPECT_EQ(rig.started, 1);
    EXPECT_TRUE(log.has("VISION_WINRT: starting camera device"));
    ASSERT_EQ(rig.worker->modes.modes.size(), 2u);

    rig.worker->startMode(1);
    EXPECT_EQ(rig.worker->state, RTVisionWorker::Streaming);
    EXPECT_EQ(rig.worker->activeFormat, 1);
    EXPECT_TRUE(log.has("VISION_WINRT: starting camera stream 1"));
    EXPECT_TRUE(log.has("VISION_WINRT: selected frame source: cam"));
    EXPECT_TRUE(log.has("VISION_WINRT: selected format: 8 4 Video L8"));
    EXPECT_TRUE(log.has("VISION_WINRT: stream start took "));
    ASSERT_NE(RT_getStream("cam", 1), nullptr);

    // One stream at a time: a start while streaming is logged and ignored, even for another
    // format, so the count of opened streams stays at one.
    rig.worker->startMode(0);
    EXPECT_TRUE(log.has("VISION_WINRT: starting camera stream 0 - already started"));
    EXPECT_EQ(rig.fake.streamsOpened(), 1);
    rig.worker->stopMode(0); // not the running format
    EXPECT_EQ(rig.worker->state, RTVisionWorker::Streaming);

    rig.worker->stopMode(1);
    EXPECT_EQ(rig.worker->state, RTVisionWorker::Idle);
    EXPECT_TRUE(log.has("VISION_WINRT: stopped camera stream 1"));
    EXPECT_TRUE(log.has("VISION_WINRT: stream stop took "));
    // The entry under id and format must go with the stream, or a later start would find a stale
    // one.
    EXPECT_EQ(RT_getStream("cam", 1), nullptr);

    // This time the device is stopped without stopMode() first; stop() has to end the running
    // stream itself.
    rig.worker->startMode(0);
    rig.worker->stop();
    EXPECT_TRUE(log.has("VISION_WINRT: stopping camera device"));
    EXPECT_TRUE(log.has("VISION_WINRT: finished camera stream 0"));
    // One from the idle stop at the top, one from this stop.
    EXPECT_EQ(rig.finished, 2);
    EXPECT_EQ(rig.worker->state, RTVisionWorker::Idle);
}

// The budget is two frames in flight. A frame beyond that is returned to the capture at once
// instead of waiting in a queue.
TEST(RTVisionWorker, HandsFramesOnWithinTheBudgetAndReleasesEveryBuffer)
{
    WorkerRig rig({FakeCaptureBackend::format("YUYV", 8, 4), FakeCaptureBackend::format("NV12", 8, 4)});
    LogCapture log;
    rig.worker->start();
    rig.worker->startMode(0);
    ASSERT_TRUE(rig.push());
    ASSERT_TRUE(rig.push());
    ASSERT_TRUE(rig.push()); // a third while two are out: dropped and given back
    ASSERT_EQ(rig.frames.size(), 2);
    EXPECT_EQ(rig.worker->droppedFrames, 1);
    EXPECT_EQ(rig.fake.counters()->outstanding.load(), 2);
    const VisionFrame first = rig.frames[0].second;
    EXPECT_EQ(rig.frames[0].first, 0);
    ASSERT_EQ(first->planes.size(), 1u);
    EXPECT_EQ(first->planes[0].size, 8u * 4 * 2); // the buffer's bytes
    EXPECT_EQ(first->size, QSize(8, 4));
    // Three frames were pushed but the format and plane details are logged for the first one only,
    // which keeps a running stream from flooding the log.
    EXPECT_EQ(log.lines().filter("VISION_WINRT: frame: ").size(), 1);
    EXPECT_EQ(log.lines().filter("VISION_WINRT: frame: 8 4 YUYV").size(), 1);
    EXPECT_EQ(log.lines().filter("VISION_WINRT: plane: ").size(), 1);

    // Accepting one frame gives back its buffer, 2 to 1 outstanding, and opens a place in the
    // budget, so the next push is handed on instead of dropped.
    rig.worker->accepted(first->handle);
    EXPECT_EQ(rig.fake.counters()->outstanding.load(), 1);
    ASSERT_TRUE(rig.push());
    EXPECT_EQ(rig.frames.size(), 3);
    // The list still contains the first frame, already accepted above, so the loop repeats that
    // acceptance as well.
    for (const auto &f : rig.frames)
        rig.worker->accepted(f.second->handle);
    rig.worker->accepted(first->handle); // a second acceptance gives nothing back twice
    EXPECT_EQ(rig.fake.counters()->outstanding.load(), 0);
    rig.frames.clear();

    // NV12: stride times rows for each plane.
    rig.worker->stopMode(0);
    // Works only after the stopMode() before it, as a start during streaming is ignored.
    rig.worker->startMode(1);
    ASSERT_TRUE(rig.push());
    ASSERT_EQ(rig.frames.size(), 1);
    const VisionFrame nv12 = rig.frames[0].second;
    ASSERT_EQ(nv12->planes.size(), 2u);
    // Luma has 4 rows of 8 bytes, 32 in all. The interleaved chroma plane keeps the 8-byte stride
    // but has half the rows, 16 bytes.
    EXPECT_EQ(nv12->planes[0].size, 8u * 4);
    EXPECT_EQ(nv12->planes[1].size, 8u * 2);
    EXPECT_EQ(nv12->image().size(), QSize(8, 4));
    EXPECT_EQ(nv12->matrix().rows, 4);
    rig.worker->accepted(nv12->handle);
    rig.worker->stop();
}

TEST(RTVisionWorker, AFrameAndItsViewOutliveTheirStream)
{
    WorkerRig rig({FakeCaptureBackend::format("L8", 8, 4)});
    rig.worker->start();
    rig.worker->startMode(0);
    ASSERT_TRUE(rig.push());
    ASSERT_EQ(rig.frames.size(), 1);
    // Taken out of the rig's list so that this variable and the view are the only holders left.
    VisionFrame frame = rig.frames.takeFirst().second;
    QImage view = frame->image();
    rig.worker->stop();
    EXPECT_EQ(rig.fake.counters()->liveMemory.load(), 1); // held by the frame and the view
    const QImage expected = FakeCaptureStream::testImage(8, 4);
    // The last pixel of the 8x4 image, read after the stop, shows that the view still points at
    // intact memory.
    EXPECT_EQ(qGray(view.pixel(7, 3)), qGray(expected.pixel(7, 3)));
    // Leaves null in the frame, so that the handle given to accepted() cannot be passed on a
    // second time when the frame itself is released.
    rig.worker->accepted(std::exchange(frame->handle, nullptr));
    EXPECT_EQ(rig.fake.counters()->droppedAfterStop.load(), 1); // not given back for capture
    frame = VisionFrame{};
    EXPECT_EQ(rig.fake.counters()->liveMemory.load(), 1); // the view still holds it
    EXPECT_EQ(qGray(view.pixel(0, 0)), qGray(expected.pixel(0, 0)));
    // The last holder lets go, and only now is the stream's memory freed.
    view = QImage();
    EXPECT_EQ(rig.fake.counters()->liveMemory.load(), 0);
}

// A start that gives no stream is reported as the capture's failure and
// leaves the worker idle: nothing waits for frames that cannot come.
TEST(RTVisionWorker, AFailedStartIsReportedAndLeavesTheWorkerIdle)
{
    // Two ways to fail: a camera that refuses to open with a valid index, and a willing camera
    // asked for index 5 when it has just one format.
    const struct
    {
        const char *name;
        bool refuse;
        int format;
    } cases[] = {{"refused open", true, 0}, {"index past the end", false, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WorkerRig rig({FakeCaptureBackend::format("YUYV", 8, 4)});
        FakeCamera refused = FakeCaptureBackend::camera("cam", "Cam", {FakeCaptureBackend::format("YUYV", 8, 4)});
        refused.refuseOpen = c.refuse;
        // The rig's constructor has already added a working camera under this id, so it is swapped
        // for the one carrying the refuse flag.
        rig.fake.removeCamera("cam");
        rig.fake.addCamera(refused);
        QList<QPair<int, QString>> failures;
        QObject::connect(rig.worker.get(), &VisionWorker::captureFailed,
                         [&](int format, QString message) { failures << qMakePair(format, message); });
        LogCapture log;
        rig.worker->start();
        rig.worker->startMode(c.format);
        EXPECT_EQ(rig.worker->state, RTVisionWorker::Idle);
        EXPECT_EQ(rig.worker->activeFormat, -1);
        EXPECT_TRUE(log.has("VISION_WINRT: stream start failed:"));
        ASSERT_EQ(failures.size(), 1);
        // The failure names the format that was asked for, even one out of range, so that the
        // caller can match it to its request.
        EXPECT_EQ(failures[0].first, c.format);
        EXPECT_FALSE(failures[0].second.isEmpty());
        EXPECT_EQ(RT_getStream("cam", c.format), nullptr);
        rig.worker->stop();
        // Exactly one, from the stop: the failed start reports captureFailed and does not emit
        // finished() as well.
        EXPECT_EQ(rig.finished, 1);
        EXPECT_EQ(rig.worker->state, RTVisionWorker::Idle);
    }
}

// A camera unplugged mid-capture: the worker leaves streaming and closes the
// stream, the preview ends, a still taken then fails at once instead of
// waiting for a frame, and once the camera is back a new stream opens it
// again and frames arrive.
TEST(RTVisionWorker, AnUnpluggedCameraFailsItsStillAndStreamsAgainWhenBack)
{
    WorkerRig rig({FakeCaptureBackend::format("YUYV", 8, 4)});
    // With no thread given, the worker stays on the test's thread and processUntil() serves device
    // and worker alike. The device is declared after the rig and so goes first, while its worker
    // still exists.
    VisionDevice device(rig.worker.get(), nullptr);
    device.setName("Cam");
    device.Start(nullptr);
    ASSERT_TRUE(processUntil([&] { return device.state() == VisionDevice::Running; }, kHangMs));
    int previewFrames = 0, previewDone = 0;
    auto preview = device.Stream(0, 0, 0, 0, [&](VisionFrame) { ++previewFrames; }, [&] { ++previewDone; });
    ASSERT_TRUE(processUntil([&] { return rig.worker->state == RTVisionWorker::Streaming; }, kHangMs));
    ASSERT_TRUE(rig.push());
    EXPECT_EQ(previewFrames, 1);

    LogCapture log;
    const FakeCamera camera = FakeCaptureBackend::camera("cam", "Cam", {FakeCaptureBackend::format("YUYV", 8, 4)});
    // Two separate events: vanish() makes the open stream fail, unplug() takes the camera away so
    // that a new open cannot succeed.
    rig.stream()->vanish();
    rig.fake.unplug("cam");
    ASSERT_TRUE(processUntil([&] { return previewDone == 1; }, kHangMs));
    EXPECT_EQ(rig.worker->state, RTVisionWorker::Idle);
    EXPECT_EQ(RT_getStream("cam", 0), nullptr);
    EXPECT_TRUE(log.has("VISION: capture of Cam failed: VIDIOC_DQBUF: No such device"));

    int stills = 0, stillDone = 0;
    device.Stream(0, 0, 1, 0, [&](VisionFrame) { ++stills; }, [&] { ++stillDone; });
    // The done callback runs although no frame came; without it the caller of a still would wait
    // forever.
    EXPECT_TRUE(processUntil([&] { return stillDone == 1; }, kHangMs));
    EXPECT_EQ(stills, 0);
    EXPECT_EQ(rig.worker->state, RTVisionWorker::Idle);
    // The failed request must not stay registered, or it would also take frames from the next
    // stream.
    EXPECT_EQ(device.streamCount(0), 0);

    rig.fake.plug(camera);
    device.Stream(0, 0, 1, 0, [&](VisionFrame) { ++stills; }, [&] { ++stillDone; });
    // A frame can only be pushed once the stream is open, and the device starts it asynchronously.
    ASSERT_TRUE(processUntil([&] { return rig.worker->state == RTVisionWorker::Streaming; }, kHangMs));
    ASSERT_TRUE(rig.push());
    // The counters carry over from the failed still: two requests have ended, but only this one
    // delivered a frame.
    EXPECT_TRUE(processUntil([&] { return stillDone == 2; }, kHangMs));
    EXPECT_EQ(stills, 1);
    rig.frames.clear();
    device.Stop(nullptr);
    processUntil([&] { return device.state() == VisionDevice::Idle; }, kHangMs);
}

TEST(RTVisionWorker, AVanishedCameraStillStops)
{
    WorkerRig rig({FakeCaptureBackend::format("YUYV", 8, 4)});
    LogCapture log;
    rig.worker->start();
    rig.worker->startMode(0);
    rig.stream()->vanish();
    EXPECT_TRUE(log.has("VISION_WINRT: mediaCapture.Failed: VIDIOC_DQBUF: No such device"));
    EXPECT_FALSE(rig.push());
    // The capture has failed already, yet stop() must still complete and emit finished() once.
    rig.worker->stop();
    EXPECT_EQ(rig.finished, 1);
}

TEST(RTVisionWorker, AReplacedStreamEntryIsClosed)
{
    WorkerRig rig({FakeCaptureBackend::format("YUYV", 8, 4)});
    LogCapture log;
    rig.worker->start();
    rig.worker->startMode(0);
    // Kept only to compare addresses; it must not be dereferenced after the second registration,
    // which closes this stream.
    FakeCaptureStream *first = rig.stream();
    ASSERT_TRUE(first);
    // Goes past the worker, whose own check would refuse a second start, and registers another
    // stream under the same id and format.
    RT_startCapture("cam", 0, nullptr, nullptr, nullptr); // a second registration of the same stream
    EXPECT_TRUE(log.has("VISION: RT_setStream entry already existed STREAM LOST"));
    EXPECT_EQ(rig.fake.streamsOpened(), 2);
    EXPECT_NE(rig.stream(), first); // the first one is gone
    // Memory of one stream, not two: the replaced one was closed and not merely forgotten.
    EXPECT_EQ(rig.fake.counters()->liveMemory.load(), 1);
    // The worker finds its stream by id and format, so its stop also closes the replacement it did
    // not open.
    rig.worker->stop();
    EXPECT_EQ(RT_getStream("cam", 0), nullptr);
    EXPECT_EQ(rig.fake.counters()->liveMemory.load(), 0);
}

TEST(RTVisionWorker, FramesQueuedToAWorkerThatGoesAreGivenBack)
{
    auto rig = std::make_unique<WorkerRig>(std::vector<capture::CaptureFormat>{FakeCaptureBackend::format("YUYV", 8, 4)});
    rig->worker->start();
    rig->worker->startMode(0);
    // Calls the stream directly because the rig's push() would process events and deliver the
    // frame.
    ASSERT_TRUE(rig->stream()->pushFrame()); // queued, not yet delivered
    ASSERT_TRUE(rig->stream()->pushFrame());
    // A shared pointer of its own, so the counts can be read regardless of what the rig still
    // holds.
    std::shared_ptr<FakeCaptureCounters> counters = rig->fake.counters();
    EXPECT_EQ(counters->outstanding.load(), 2);
    // Qt discards events still queued for a deleted object. The two frames inside them never reach
    // accepted(), so destroying them has to return their buffers.
    rig->worker.reset(); // with its stream still open
    EXPECT_EQ(counters->outstanding.load(), 0);
    EXPECT_EQ(RT_getStream("cam", 0), nullptr);
    EXPECT_EQ(counters->liveMemory.load(), 0);
}
