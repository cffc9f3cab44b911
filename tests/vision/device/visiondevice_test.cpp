/*
 * Drives VisionDevice against a fake worker on a second thread and compares the calls that reach
 * the worker, in order, with the callbacks that come back. Requests travel to the worker as queued
 * calls, and its started, finished, frame and settings signals return the same way, so a test
 * settles the rig before it reads such results. A frame stays out until its last copy is dropped,
 * which sends one acceptance to the worker. The device's state decides whether a request is served
 * at once, held until a start or stop has ended, or turned away.
 */
#include "vision/device/visiondevice.h"

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "fakes/vision/fakevisionworker.h"
#include "support/qtprinters.h"
#include "support/waitfor.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

using Calls = QStringList;

// A device over the fake worker on a thread of its own.
struct DeviceRig
{
    DeviceRig()
    {
        thread.start();
        worker = new FakeVisionWorker;
        device = std::make_unique<VisionDevice>(worker, &thread);
    }
    // The order matters: the device goes while the thread still runs, and the worker is deleted by
    // the rig after wait() returns, when no event of that thread can reach it any more.
    ~DeviceRig()
    {
        settle();
        device.reset();
        thread.quit();
        thread.wait();
        delete worker;
    }
    // Lets queued calls travel both ways until nothing is left in flight.
    void settle()
    {
        // One round is not enough, because an answer can cause a new call: a frame comes to the
        // device, its acceptance goes back to the worker, and a stop may follow. Each round syncs
        // the worker first, then runs the events queued for the test's thread.
        for (int i = 0; i < 4; ++i) {
            if (worker->thread() == &thread)
                worker->sync();
            QCoreApplication::processEvents();
        }
    }
    void startRunning()
    {
        device->Start(nullptr);
        settle();
        // A failed ASSERT leaves this function but not the calling test, which would go on with a
        // device that is not running.
        ASSERT_EQ(device->state(), VisionDevice::Running);
        // Drops the "start" entry, so a test's expected list begins with its own calls.
        worker->clearCalls();
    }
    Calls calls() const { return worker->callNames(); }

    QThread thread;
    FakeVisionWorker *worker = nullptr;
    std::unique_ptr<VisionDevice> device;
};

} // namespace

TEST(VisionDevice, StreamsOfOneFormatShareOneWorkerStream)
{
    DeviceRig rig;
    LogCapture log;
    rig.startRunning();
    int a = 0, b = 0;
    // After the format come skip, count and rate. Zero for all three means that no frame is passed
    // over, the stream has no end of its own and the rate is not limited.
    auto first = rig.device->Stream(3, 0, 0, 0, [&](VisionFrame) { ++a; }, nullptr);
    auto second = rig.device->Stream(3, 0, 0, 0, [&](VisionFrame) { ++b; }, nullptr);
    rig.settle();
    EXPECT_EQ(rig.calls(), Calls{"startMode(3)"});
    EXPECT_EQ(rig.device->streamCount(3), 2);

    ASSERT_TRUE(rig.worker->emitFrame(3));
    rig.settle();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // Two deliveries but one "accepted": the streams share the frame, and it goes back once.
    EXPECT_EQ(rig.calls(), (Calls{"startMode(3)", "accepted"}));

    first->stop();
    rig.settle();
    // The second stream still listens to format 3, so the worker must not hear of the first stop.
    // stopMode follows when the count of streams falls to zero.
    EXPECT_EQ(rig.calls(), (Calls{"startMode(3)", "accepted"}));
    EXPECT_FALSE(log.has("VISION: stream stop"));
    second->stop();
    rig.settle();
    EXPECT_EQ(rig.calls(), (Calls{"startMode(3)", "accepted", "stopMode(3)"}));
    EXPECT_TRUE(log.has("VISION: stream stop"));
    EXPECT_EQ(rig.device->streamCount(3), 0);
}

TEST(VisionDevice, SkipPassesFramesOverAndCountEndsTheStream)
{
    DeviceRig rig;
    rig.startRunning();
    int delivered = 0, done = 0;
    // Skip 2 and count 1: frames one and two are passed over, and the third is delivered and ends
    // the stream.
    auto photo = rig.device->Stream(0, 2, 1, 0, [&](VisionFrame) { ++delivered; }, [&] { ++done; });
    for (int frame = 1; frame <= 2; ++frame) {
        ASSERT_TRUE(rig.worker->emitFrame(0));
        rig.settle();
        EXPECT_EQ(delivered, 0) << "frame " << frame;
    }
    ASSERT_TRUE(rig.worker->emitFrame(0));
    rig.settle();
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(done, 1);
    // The count ends the stream inside the delivery; the third frame goes
    // back when the device lets it go, just after.
    EXPECT_EQ(rig.calls(), (Calls{"startMode(0)", "accepted", "accepted", "stopMode(0)", "accepted"}));
    photo->stop(); // a second end does nothing
    EXPECT_EQ(done, 1);

    // A negative skip counts as none: the stream still runs out.
    int late = 0;
    rig.device->Stream(1, -1, 1, 0, nullptr, [&] { ++late; });
    ASSERT_TRUE(rig.worker->emitFrame(1));
    rig.settle();
    EXPECT_EQ(late, 1);
    EXPECT_EQ(rig.device->streamCount(1), 0);
}

TEST(VisionDevice, RateGivesTheMinimumIntervalAboveOneTenth)
{
    DeviceRig rig;
    rig.startRunning();
    const struct
    {
        float rate;
        int64_t intervalMs;
    } cases[] = {{5, 200}, {3, 333}, {0.1f, 0}, {0, 0}, {0.11f, 9090}};
    for (const auto &c : cases) {
        auto s = rig.device->Stream(2, 0, 0, c.rate, nullptr, nullptr);
        EXPECT_EQ(s->intervalMs, c.intervalMs) << "rate " << c.rate;
        // A due time is set exactly when there is an interval to keep.
        EXPECT_EQ(s->nextDueMs != 0, c.intervalMs != 0) << "rate " << c.rate;
        s->stop();
    }

    // Frames the rate holds back still count: ten past the skip end it.
    int delivered = 0, done = 0;
    // The interval is 2000 ms, so most of these frames are held back. One skipped frame plus a
    // count of ten makes eleven: the loop sends ten, and the stream ends with the one after it.
    rig.device->Stream(2, 1, 10, 0.5f, [&](VisionFrame) { ++delivered; }, [&] { ++done; });
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(rig.worker->emitFrame(2));
        rig.settle();
    }
    EXPECT_EQ(done, 0);
    ASSERT_TRUE(rig.worker->emitFrame(2));
    rig.settle();
    EXPECT_EQ(done, 1);
    EXPECT_LE(delivered, 1); // one every two seconds at most
}

TEST(VisionDevice, RequestsWhileMovingAreServedInOrder)
{
    DeviceRig rig;
    QStringList events;

    // Stop on idle answers at once.
    rig.device->Stop([&] { events << "stopped on idle"; });
    // Read without settling, since the callback has to run inside Stop itself.
    EXPECT_EQ(events, QStringList{"stopped on idle"});
    events.clear();

    // Stop while starting waits for started, then runs the full stop.
    rig.worker->answerStart = false;
    rig.device->Start([&](ModeList *m) { events << (m == &rig.worker->modes ? "started" : "?"); });
    int ended = 0;
    rig.device->Stream(5, 0, 0, 0, nullptr, [&] { ++ended; }); // served while starting
    rig.device->Stop([&] { events << "stopped"; });
    rig.settle();
    // The stream's startMode goes out before the worker has started, but the stop is held back.
    EXPECT_EQ(rig.calls(), (Calls{"start", "startMode(5)"}));
    EXPECT_TRUE(events.isEmpty());
    rig.worker->emitStarted();
    rig.settle();
    // One started signal releases both requests: the start callback runs first, then the waiting
    // stop ends the stream and sends "stop" after its "stopMode(5)".
    EXPECT_EQ(events, (QStringList{"started", "stopped"}));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(rig.calls(), (Calls{"start", "startMode(5)", "stopMode(5)", "stop"}));
    EXPECT_EQ(rig.device->state(), VisionDevice::Idle);

    // Start while stopping waits for finished, then opens again.
    rig.worker->answerStart = true;
    rig.device->Start(nullptr);
    rig.settle();
    rig.worker->clearCalls();
    events.clear();
    // The same hold on the way down: the device stays in its stopping state until emitFinished().
    rig.worker->answerStop = false;
    rig.device->Stop([&] { events << "stopped"; });
    rig.device->Start([&](ModeList *) { events << "started"; });
    rig.settle();
    EXPECT_EQ(rig.calls(), Calls{"stop"});
    rig.worker->emitFinished();
    rig.settle();
    EXPECT_EQ(events, (QStringList{"stopped", "started"}));
    // The second "start" is sent only after finished has arrived; before that the list held "stop"
    // alone.
    EXPECT_EQ(rig.calls(), (Calls{"stop", "start"}));
    EXPECT_EQ(rig.device->state(), VisionDevice::Running);

    // Start on a running device answers at once with its modes.
    ModeList *seen = nullptr;
    rig.device->Start([&](ModeList *m) { seen = m; });
    // The callback receives the address of the worker's own list, not of a copy, and gets it
    // before Start returns.
    EXPECT_EQ(seen, &rig.worker->modes);
}

TEST(VisionDevice, FullStopEndsEveryStreamInFormatOrderBeforeStop)
{
    DeviceRig rig;
    LogCapture log;
    rig.startRunning();
    QStringList ended;
    // Format 4 is opened before format 0 on purpose: the streams end by ascending format, and
    // within one format in the order they were opened.
    rig.device->Stream(4, 0, 0, 0, nullptr, [&] { ended << "4"; });
    rig.device->Stream(0, 0, 0, 0, nullptr, [&] { ended << "0 first"; });
    rig.device->Stream(0, 0, 0, 0, nullptr, [&] { ended << "0 second"; });
    int stopped = 0;
    rig.device->Stop([&] { ++stopped; });
    rig.settle();
    EXPECT_EQ(ended, (QStringList{"0 first", "0 second", "4"}));
    // startMode follows the order of the requests, stopMode the order of the formats. Format 0 had
    // two streams yet gets one stopMode, and "stop" comes last.
    EXPECT_EQ(rig.calls(), (Calls{"startMode(4)", "startMode(0)", "stopMode(0)", "stopMode(4)", "stop"}));
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(log.has("VISION: full stop"));
    EXPECT_FALSE(log.has("VISION: streams are still active after Stop"));
    EXPECT_TRUE(log.has("VISION: worker finished 1 "));
    EXPECT_EQ(rig.device->state(), VisionDevice::Idle);

    // An idle device takes no stream: the done callback runs at once.
    int done = 0;
    auto s = rig.device->Stream(0, 0, 0, 0, nullptr, [&] {
        ++done;
        throw 1; // ignored
    });
    // The exception from the callback does not leave Stream, and the caller still gets an object,
    // one without a stop function.
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(s->stopFunction);
}

TEST(VisionDevice, StreamModeNeedsAModeFromTheLastStart)
{
    DeviceRig rig;
    // Both rates fold into a single mode, so index 0 is the only valid one and index 1 below is
    // out of range.
    rig.worker->modes.add(6, QSize(640, 480), QStringLiteral("YUYV"), 30, false);
    rig.worker->modes.add(9, QSize(640, 480), QStringLiteral("YUYV"), 15, false);
    int called = 0;
    auto early = rig.device->StreamMode(0, 15, 0, 0, 0, [&](VisionFrame) { ++called; }, [&] { ++called; });
    EXPECT_EQ(early->format, -1);
    rig.startRunning();
    auto outOfRange = rig.device->StreamMode(1, 15, 0, 0, 0, nullptr, [&] { ++called; });
    EXPECT_EQ(outOfRange->format, -1);
    // A refused StreamMode runs neither callback, unlike Stream on an idle device, which runs
    // done. The caller has to look at format, which is -1.
    EXPECT_EQ(called, 0);
    auto s = rig.device->StreamMode(0, 16, 0, 0, 0, nullptr, nullptr);
    // 16 is nearer to 15 than to 30, so the format stored for 15 is taken.
    EXPECT_EQ(s->format, 9);
    rig.settle();
    EXPECT_EQ(rig.calls(), Calls{"startMode(9)"});
}

TEST(VisionDevice, FramesWithoutStreamsGoBackAtOnce)
{
    DeviceRig rig;
    rig.startRunning();
    int delivered = 0;
    rig.device->Stream(1, 0, 0, 0, [&](VisionFrame) { ++delivered; }, nullptr);
    ASSERT_TRUE(rig.worker->emitFrame(7));
    rig.settle();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(rig.calls(), (Calls{"startMode(1)", "accepted"}));
    // Nobody listens to format 7, so the frame must not stay in the budget; otherwise two such
    // frames would block the worker.
    EXPECT_EQ(rig.worker->framesOut.load(), 0u);
}

TEST(VisionDevice, TheBudgetHoldsTwoFramesUntilOneIsAccepted)
{
    DeviceRig rig;
    LogCapture log;
    rig.startRunning();
    // Copies held here keep their frames from being accepted, which fills the budget.
    QList<VisionFrame> kept;
    rig.device->Stream(0, 0, 0, 0, [&](VisionFrame f) { kept << f; }, nullptr);
    ASSERT_TRUE(rig.worker->emitFrame(0));
    ASSERT_TRUE(rig.worker->emitFrame(0));
    rig.settle();
    EXPECT_FALSE(rig.worker->emitFrame(0));
    EXPECT_FALSE(rig.worker->emitFrame(0));
    EXPECT_EQ(rig.worker->droppedFrames.load(), 2);
    ASSERT_EQ(kept.size(), 2);

    // A copy kept on another thread and dropped there gives one acceptance.
    VisionFrame handedOver = kept.takeFirst();
    // The frame is moved along, so the thread holds the last copy, and assigning an empty frame
    // releases it there. The lambda is mutable to allow that assignment.
    std::thread consumer([frame = std::move(handedOver)]() mutable {
        QThread::msleep(20);
        frame = VisionFrame{};
    });
    consumer.join();
    ASSERT_TRUE(processUntil([&] { return rig.worker->acceptedCount.load() == 1; }, kHangMs));
    // Settling once more gives a second acceptance of the same frame time to show up before the
    // count is checked again.
    rig.settle();
    EXPECT_EQ(rig.worker->acceptedCount.load(), 1);
    // One frame came back and one is still kept, so there is room for exactly one more.
    EXPECT_TRUE(rig.worker->emitFrame(0));
    EXPECT_FALSE(rig.worker->emitFrame(0));
    rig.settle();
    kept.clear();
    rig.settle();
    // One acceptance from the thread plus two from the cleared list.
    EXPECT_EQ(rig.worker->acceptedCount.load(), 3);
    EXPECT_FALSE(log.has("  workerFrameReady accept_fn: already accepted"));
}

TEST(VisionDevice, SettingsReachTheWorkerOnlyWhileRunning)
{
    DeviceRig rig;
    int replies = 0;
    // On an idle device this request is dropped, not saved for later: its callback would otherwise
    // raise the count of replies at the end to three.
    rig.device->RequestSettings([&](VisionCameraSettings) { ++replies; });
    bool queued = false;
    rig.device->UpdateSettings({}, [&] { queued = true; });
    EXPECT_FALSE(queued);
    rig.startRunning();

    VisionCameraSettings got;
    rig.device->RequestSettings([&](VisionCameraSettings s) { got = s; ++replies; });
    rig.device->RequestSettings([&](VisionCameraSettings) { ++replies; });
    VisionCameraSettings change;
    change[QStringLiteral("focus")][QStringLiteral("auto")] = false;
    rig.device->UpdateSettings(change, [&] { queued = true; });
    // The callback tells that the change was handed over, not that the worker applied it, so it
    // has run before the rig settles.
    EXPECT_TRUE(queued);
    rig.settle();
    EXPECT_EQ(rig.calls(), (Calls{"requestSettings", "requestSettings", "updateSettings"}));
    EXPECT_EQ(rig.worker->calls().value(2).args.value(0).value<VisionCameraSettings>(), change);

    VisionCameraSettings reply;
    reply[QStringLiteral("zoom")][QStringLiteral("value")] = 2.0;
    rig.worker->emitSettings(reply);
    rig.settle();
    EXPECT_EQ(replies, 2); // one reply answers both waiting requests
    EXPECT_EQ(got, reply);
}

TEST(VisionDevice, DiagnosticsLineShowsStreamsAndFramesInFlight)
{
    DeviceRig rig;
    rig.device->setName(QStringLiteral("Cam A"));
    LogCapture log;
    rig.device->diagnostics();
    // A device that was never started writes no line.
    EXPECT_TRUE(log.lines().isEmpty());

    rig.startRunning();
    QList<VisionFrame> kept;
    rig.device->Stream(3, 0, 0, 0, [&](VisionFrame f) { kept << f; }, nullptr);
    rig.device->Stream(1, 0, 0, 0, nullptr, nullptr);
    rig.device->Stream(3, 0, 0, 0, nullptr, nullptr);
    ASSERT_TRUE(rig.worker->emitFrame(3));
    rig.settle();
    rig.worker->present = false;
    rig.device->diagnostics();
    // The one kept frame gives cart:1. The streams are listed by ascending format with their
    // number in brackets: one on format 1, two on format 3.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Cam A")), QStringList{"  Cam A off cart:1 listen: 1(1) 3(2)"});
}
