/*
 * Runs HTTPVisionWorker against a fake HTTP server and checks its chain of requests. A start
 * request fills in the modes and generators; starting a mode then polls with the request its
 * generator returns, each one sent after the one before has ended. ChainRig gives a start request
 * without a url, so mode 0 is ready as soon as start returns. A get that fails still calls the
 * handler, which keeps the chain going, while stopping the mode ends it. The limits on time, body
 * size and frames in flight are fields that the tests check at their defaults or lower.
 */
#include "vision/network/httpvisionworker.h"

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "fakes/http/fakehttpcamera.h"
#include "support/qtprinters.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Request = HTTPVisionWorker::HTTPRequest;

// A worker whose start publishes one mode (0) that polls url with delay.
struct ChainRig
{
    ChainRig(const QString &url, int delay)
    {
        // The callables keep the address of this rig, so it must not be moved while the worker
        // lives.
        worker = std::make_unique<HTTPVisionWorker>("id", "cam", [this, url, delay](HTTPVisionWorker *w) {
            Request r; // no network: the handler runs at once
            r.onReply = [this, url, delay, w](QByteArray) {
                w->generators[0] = [this, url, delay](HTTPVisionWorker *) {
                    Request next;
                    next.delayMs = delay;
                    next.url = url;
                    next.generatorId = 0;
                    next.onReply = [this](QByteArray body) { bodies << body; };
                    return next;
                };
                w->modes.add(0, QSize(8, 8), "JPG", 2, true);
                // Sent after the generator and the mode are in place, so whoever receives it can
                // start mode 0 at once.
                emit w->started(&w->modes);
            };
            return r;
        });
        QObject::connect(worker.get(), &VisionWorker::started, [this] { ++started; });
        QObject::connect(worker.get(), &VisionWorker::frameReady,
                         [this](int mode, VisionFrame f) { frames << qMakePair(mode, f); });
    }

    std::unique_ptr<HTTPVisionWorker> worker;
    QList<QByteArray> bodies;
    QList<QPair<int, VisionFrame>> frames;
    int started = 0;
};

FakeHttpResponse jpegAnswer()
{
    FakeHttpResponse a;
    a.contentType = "image/jpeg";
    a.body = fakeCameraJpeg(QSize(8, 8));
    return a;
}

} // namespace

TEST(HTTPVisionWorker, AnEmptyUrlCallsTheHandlerAtOnce)
{
    int calls = 0;
    // Starts non-empty, so the check below proves that the handler was given an empty body and not
    // merely that nothing was written.
    QByteArray seen = "x";
    HTTPVisionWorker worker("id", "cam", [&](HTTPVisionWorker *) {
        Request r;
        r.onReply = [&](QByteArray body) {
            ++calls;
            seen = body;
        };
        return r;
    });
    EXPECT_EQ(worker.maxFramesOut, 2u);
    EXPECT_TRUE(worker.isAvailable());
    worker.start();
    // No events are processed between start and this check, so the handler must have run inside
    // the call.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_FALSE(worker.isBusy());

    // Filled beforehand for the same reason: only a signal carrying empty settings can clear it.
    VisionCameraSettings reply{{"x", {}}};
    QObject::connect(&worker, &VisionWorker::cameraSettings, [&](VisionCameraSettings s) { reply = s; });
    worker.requestSettings();
    EXPECT_TRUE(reply.isEmpty());
}

TEST(HTTPVisionWorker, AModePollsWithItsDelayAfterEachCompletion)
{
    FakeHttpServer server;
    server.setHandler([](const FakeHttpRequest &) { return jpegAnswer(); });
    ChainRig rig("http://" + server.hostText() + "/streamJpg/0", 500);
    rig.worker->start();
    ASSERT_EQ(rig.started, 1);
    // Taken before the mode starts, because the delay applies ahead of the first request too.
    const qint64 t0 = FakeHttpServer::nowMs();
    rig.worker->startMode(0);
    ASSERT_TRUE(processUntil([&] { return rig.bodies.size() >= 2; }, kHangMs));
    const QList<FakeHttpRequest> seen = server.requests();
    ASSERT_GE(seen.size(), 2);
    // Coarse timers may fire up to 5 % early.
    EXPECT_GE(seen[0].atMs - t0, 475);
    EXPECT_GE(seen[1].atMs - seen[0].atMs, 475);
    EXPECT_EQ(rig.bodies[0], fakeCameraJpeg(QSize(8, 8)));

    // Other modes change nothing while mode 0 runs.
    rig.worker->startMode(1);
    rig.worker->stopMode(1);
    EXPECT_EQ(rig.worker->mode, 0);
    EXPECT_TRUE(rig.worker->isBusy());
    // The mode returns to -1, which stands for none, and the worker is idle at once, before any
    // event is processed.
    rig.worker->stopMode(0);
    EXPECT_EQ(rig.worker->mode, -1);
    EXPECT_FALSE(rig.worker->isBusy());
}

TEST(HTTPVisionWorker, StoppingAModeAbortsTheGetInFlight)
{
    FakeHttpServer server;
    // The server takes the request and never answers, so the get stays in flight until the mode is
    // stopped.
    server.setSilent(true);
    LogCapture log;
    ChainRig rig("http://" + server.hostText() + "/streamJpg/0", 0);
    rig.worker->start();
    rig.worker->startMode(0);
    ASSERT_TRUE(processUntil([&] { return server.requests().size() == 1; }, kHangMs));
    processFor(20);
    rig.worker->stopMode(0);
    // With a delay of 0, a chain that had gone on would have sent its second request well within
    // this time.
    processFor(200);
    EXPECT_TRUE(rig.bodies.isEmpty());
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(rig.worker->isBusy());
    EXPECT_FALSE(log.has("VISION: HTTP Camera error: ")); // a cancel is no camera error
}

TEST(HTTPVisionWorker, AModeWithoutGeneratorFetchesNothingAndHoldsTheWorker)
{
    FakeHttpServer server;
    ChainRig rig("http://" + server.hostText() + "/streamJpg/0", 0);
    rig.worker->start();
    rig.worker->startMode(3);
    EXPECT_EQ(rig.worker->mode, 3);
    rig.worker->startMode(0); // ignored until mode 3 stops
    // The delay is 0, so mode 0 would have reached the server by now had its start been accepted.
    processFor(50);
    EXPECT_TRUE(server.requests().isEmpty());
    rig.worker->stopMode(3);
    rig.worker->startMode(0);
    EXPECT_TRUE(processUntil([&] { return !server.requests().isEmpty(); }, kHangMs));
    rig.worker->stopMode(0);
}

TEST(HTTPVisionWorker, TheBudgetDropsImagesBeyondTwoInFlight)
{
    // Needs no start request, since the worker is never started and the images are handed to
    // frameChanged directly.
    HTTPVisionWorker worker("id", "cam", nullptr);
    QList<VisionFrame> frames;
    QObject::connect(&worker, &VisionWorker::frameReady, [&](int, VisionFrame f) { frames << f; });
    QImage image(5, 4, QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i)
        worker.frameChanged(image);
    ASSERT_EQ(frames.size(), 2);
    // The third image is dropped and counted, not queued for later.
    EXPECT_EQ(worker.droppedFrames, 1);
    EXPECT_EQ(frames[0]->size, QSize(5, 4));
    EXPECT_EQ(frames[0]->handle, frames[0].data.get());
    EXPECT_EQ(frames[0]->image().size(), QSize(5, 4));
    // The handle names the frame being given back. The list still holds that frame, so the budget
    // counts frames not yet accepted rather than those still in memory.
    worker.accepted(frames[0]->handle);
    worker.frameChanged(image);
    EXPECT_EQ(frames.size(), 3);
}

TEST(HTTPVisionWorker, ACameraThatFailsIsPolledAgainAndComesBack)
{
    FakeHttpServer server;
    std::atomic<bool> back{false};
    server.setHandler([&](const FakeHttpRequest &) {
        FakeHttpResponse a = jpegAnswer();
        a.closeWithoutAnswer = !back;
        return a;
    });
    LogCapture log;
    ChainRig rig("http://" + server.hostText() + "/streamJpg/0", 20);
    rig.worker->start();
    rig.worker->startMode(0);
    ASSERT_TRUE(processUntil([&] { return server.requests().size() >= 3; }, kHangMs));
    processFor(50);
    const int errors = int(log.withPrefix("VISION: HTTP Camera error: ").size());
    // Each request follows the end of the one before, so three requests mean at least two
    // failures. The upper bound checks that no failure is logged twice.
    EXPECT_GE(errors, 2);
    EXPECT_LE(errors, int(server.requests().size()));
    for (const QByteArray &body : rig.bodies)
        EXPECT_TRUE(body.isEmpty());
    back = true;
    // Failed polls keep adding empty bodies, so the wait is for the last body to be filled, not
    // for the list to grow.
    ASSERT_TRUE(processUntil([&] { return !rig.bodies.isEmpty() && !rig.bodies.last().isEmpty(); }, kHangMs));
    rig.worker->stopMode(0);
}

TEST(HTTPVisionWorker, ASilentGetEndsByItsTimeOutAndTheChainGoesOn)
{
    FakeHttpServer server;
    server.setSilent(true);
    LogCapture log;
    ChainRig rig("http://" + server.hostText() + "/streamJpg/0", 0);
    EXPECT_EQ(rig.worker->transferTimeoutMs, 10000);
    // Shortened after the default is checked, and before the start so that it holds for the first
    // get.
    rig.worker->transferTimeoutMs = 150;
    rig.worker->start();
    rig.worker->startMode(0);
    // The server never answers, so a second request can only follow if the first was ended by its
    // time-out.
    ASSERT_TRUE(processUntil([&] { return server.requests().size() >= 2; }, kHangMs));
    EXPECT_TRUE(log.has("VISION: HTTP Camera error: "));
    EXPECT_GE(rig.bodies.size(), 1);
    rig.worker->stopMode(0);
}

TEST(HTTPVisionWorker, AnEndlessBodyIsRefusedAtTheCap)
{
    FakeHttpServer server;
    server.setHandler([](const FakeHttpRequest &) {
        FakeHttpResponse a;
        a.contentType = "image/jpeg";
        a.endless = true;
        a.trickleBytes = 16 * 1024;
        a.trickleIntervalMs = 1;
        return a;
    });
    LogCapture log;
    ChainRig rig("http://" + server.hostText() + "/streamJpg/0", 0);
    EXPECT_EQ(rig.worker->maxBodyBytes, 64 * 1024 * 1024);
    // The server sends 16 KiB at a time, so a cap of 64 KiB is passed after a few pieces; the log
    // names it as 64 × 1024 = 65536.
    rig.worker->maxBodyBytes = 64 * 1024;
    rig.worker->start();
    rig.worker->startMode(0);
    ASSERT_TRUE(processUntil([&] { return server.requests().size() >= 2; }, kHangMs));
    EXPECT_TRUE(log.has("VISION: HTTP Camera error: reply larger than 65536 bytes"));
    ASSERT_GE(rig.bodies.size(), 1);
    EXPECT_TRUE(rig.bodies[0].isEmpty()); // the handler never sees the refused bytes
    rig.worker->stopMode(0);
}

TEST(HTTPVisionWorker, StopThenStartSendsTheFirstRequestAgain)
{
    FakeHttpServer server;
    server.setHandler([](const FakeHttpRequest &) { return jpegAnswer(); });
    int firsts = 0;
    HTTPVisionWorker worker("id", "cam", [&](HTTPVisionWorker *w) {
        Request r;
        r.url = "http://" + server.hostText() + "/config";
        r.onReply = [&, w](QByteArray) {
            ++firsts;
            // No mode is started here. The generator exists only to show that stop removes it and
            // the second answer puts it back.
            w->generators[0] = [](HTTPVisionWorker *) { return Request(); };
            w->modes.add(0, QSize(8, 8), "JPG", 2, true);
        };
        return r;
    });
    int finished = 0;
    QObject::connect(&worker, &VisionWorker::finished, [&] { ++finished; });
    worker.start();
    ASSERT_TRUE(processUntil([&] { return firsts == 1; }, kHangMs));
    EXPECT_EQ(worker.modes.modes.size(), 1u);
    worker.stop();
    // Checked without processing events, so finished has to be sent within the stop call.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(worker.generators.isEmpty());
    worker.start();
    EXPECT_TRUE(worker.modes.modes.empty()); // cleared until the answer comes
    ASSERT_TRUE(processUntil([&] { return firsts == 2; }, kHangMs));
    EXPECT_EQ(server.paths(), (QList<QByteArray>{"config", "config"}));
    // Still one mode: had start not cleared the list, the second answer would have made it two.
    EXPECT_EQ(worker.modes.modes.size(), 1u);
    EXPECT_EQ(worker.generators.size(), 1);
}

// A camera's redirect is followed on its own host only: one to another host
// (127.0.0.78 on loopback) is refused and logged, the other host is never
// asked, and the chain goes on as after a failed request.
TEST(HTTPVisionWorker, ARedirectToAnotherHostIsRefused)
{
    FakeHttpServer elsewhere(QHostAddress(QStringLiteral("127.0.0.78")), 0);
    // Not every system lets a program bind loopback addresses other than the usual one, so the
    // test is skipped there instead of failing.
    if (!elsewhere.isListening())
        GTEST_SKIP() << "127.0.0.78 cannot be bound here";
    elsewhere.setHandler([](const FakeHttpRequest &) { return jpegAnswer(); });
    FakeHttpServer camera;
    camera.setHandler([&](const FakeHttpRequest &r) {
        if (r.path == "still")
            return jpegAnswer();
        FakeHttpResponse a;
        a.status = 302;
        a.contentType = "text/plain";
        // The path "here" gets a relative location, which resolves to the camera's own host; any
        // other path is sent to the second server by a full url.
        a.location = r.path == "here" ? QByteArray("/still")
                                      : "http://" + elsewhere.hostText().toLatin1() + "/still";
        return a;
    });

    LogCapture log;
    ChainRig away("http://" + camera.hostText() + "/away", 20);
    away.worker->start();
    away.worker->startMode(0);
    // Two bodies show that the chain passed a refusal and asked again.
    ASSERT_TRUE(processUntil([&] { return away.bodies.size() >= 2; }, kHangMs));
    away.worker->stopMode(0);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    for (const QByteArray &body : away.bodies)
        EXPECT_TRUE(body.isEmpty());
    EXPECT_TRUE(log.has("VISION: HTTP Camera redirect to another host refused: 127.0.0.78"));

    // On the camera's own host the redirect is taken.
    ChainRig here("http://" + camera.hostText() + "/here", 0);
    here.worker->start();
    here.worker->startMode(0);
    ASSERT_TRUE(processUntil([&] { return !here.bodies.isEmpty(); }, kHangMs));
    here.worker->stopMode(0);
    // The handler sees only the answer at the end of the redirect, and the 302 itself adds no
    // body.
    EXPECT_EQ(here.bodies.first(), fakeCameraJpeg(QSize(8, 8)));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}
