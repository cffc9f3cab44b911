/*
 * Exercises the camera front end from selection and mode choice to previews, stills, settings and
 * shutdown, without real cameras. Most tests put a hand-made source behind it and play the camera
 * themselves: they select a device, let the fake worker emit its start, frames or settings, and
 * pump the event loop before looking at the outcome. Results are read from the front end's
 * members, its signals, the worker's list of calls and the captured log. The last tests use the
 * real local and network sources over a fake capture backend, one of them with a loopback HTTP
 * camera. The device profile and preferences are program-wide state, so the rig swaps them in and
 * puts them back.
 */
#include "vision/cameracap.h"

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "CoreGui/laser/udpcamerastream.h"
#include "app/core/appstate.h"
#include "fakes/http/fakehttpcamera.h"
#include "fakes/recordingconnection.h"
#include "fakes/vision/fakecapturebackend.h"
#include "fakes/vision/fakevisionworker.h"
#include "fakes/vision/handcamerasource.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "support/qtprinters.h"
#include "support/waitfor.h"
#include "vision/device/modelist.h"
#include "vision/device/visiondevice.h"
#include "vision/network/httpvisiondevicesource.h"
#include "vision/sources/visiondevicesource.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Raises the caller's counter when built and lowers it when destroyed, so a count of 0 proves that
// the sources were deleted. The counter must outlive them, as it is held by reference.
struct CountedSource : VisionDeviceSource
{
    explicit CountedSource(int &alive) : alive(alive) { ++alive; }
    ~CountedSource() override { --alive; }
    QString sourceName() override { return QStringLiteral("Counted"); }
    void refresh() override {}
    int &alive;
};

// The current device profile and the preferences, set for one test.
class ProfileScope
{
public:
    // The old pointers are read in the initialiser list, before the body replaces them.
    ProfileScope() : m_device(appState().device), m_prefs(appState().prefs)
    {
        appState().device = &device;
        appState().prefs = &prefs;
        prefs.cameraPreviewFps = 0; // no rate limit: frames are the test's to time
    }
    ~ProfileScope()
    {
        // Without this, later tests would reach a profile and preferences that no longer exist. It
        // also undoes a test that sets the device to null.
        appState().device = m_device;
        appState().prefs = m_prefs;
    }
    // Replaces an earlier value, so a test may call it several times.
    void preferFps(double fps) { device.settings.insert("preferredCameraFPS", fps); }

    LaserDevice device;
    AppPrefs prefs;

private:
    LaserDevice *m_device;
    AppPrefs *m_prefs;
};

// A front end over a hand-made source.
struct CapRig
{
    CapRig()
    {
        source = new HandSource;
        // The registry owns the source from here on and deletes it; `source` is just a way to
        // reach it.
        cap.sourceList.addSource(source);
    }
    FakeVisionWorker *camera(const QString &id, const QString &name = QStringLiteral("Cam"))
    {
        return source->add(id, name);
    }
    VisionDevice *device(int i) const { return source->devices[i]; }
    static void settle()
    {
        // Handling one queued event may post another, so a single pass is not enough. The number
        // of passes is fixed and nothing is waited for, so work on another thread needs
        // processUntil instead.
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }
    // Selected and running with its modes known.
    void selectRunning(VisionDevice *d)
    {
        // A failed ASSERT returns from this helper alone; the calling test runs on.
        ASSERT_TRUE(cap.SelectCamera(d));
        settle();
        ASSERT_EQ(d->state(), VisionDevice::Running);
    }

    // Declared before `cap`, so the profile is in place when the front end is built and is
    // restored after the front end has gone.
    ProfileScope profile;
    CameraCap cap;
    HandSource *source = nullptr;
};

// The camera dock's preview page: page 1 holds a label in a layout.
struct PreviewPage
{
    PreviewPage()
    {
        // An empty page 0 puts the page with the label at index 1. The stack owns both pages.
        stack.addWidget(new QWidget);
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        label = new QLabel;
        layout->addWidget(label);
        stack.addWidget(page);
    }
    QStackedWidget stack;
    QLabel *label = nullptr;
};

QImage picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    return img;
}

} // namespace

TEST(CameraCap, StartsWithItsDocumentedState)
{
    CameraCap cap;
    EXPECT_TRUE(cap.useWinRT);
    int w = 0, h = 0;
    // A fresh front end reports a resolution of 400 x 300 although it has no camera.
    EXPECT_TRUE(cap.CurrentResolution(&w, &h));
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(cap.photoCounter, 1);
    EXPECT_EQ(cap.modeIndex, -1);
    EXPECT_EQ(cap.modeFps, 0.0f);
    EXPECT_FALSE(cap.hasDevice());
    EXPECT_EQ(cap.httpSource, nullptr);
    EXPECT_TRUE(cap.sourceList.isEmpty());
    EXPECT_EQ(cap.parent(), nullptr);
    // These types must be registered by name for signals that carry them to be delivered through
    // the event queue.
    EXPECT_TRUE(QMetaType::fromName("cv::Mat").isValid());
    EXPECT_TRUE(QMetaType::fromName("QList<QString>").isValid());
    EXPECT_TRUE(QMetaType::fromName("VisionCameraSettings").isValid());
    EXPECT_TRUE(QMetaType::fromName("VisionFrame").isValid());
    EXPECT_TRUE(QMetaType::fromName("ModeList*").isValid());
}

TEST(CameraCap, TheProgramWideInstanceIsOneObjectOnTheGuiThread)
{
    CameraCap &cap = cameraCap();
    EXPECT_EQ(&cap, &cameraCap());
    EXPECT_EQ(cap.thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(cap.parent(), nullptr);
    EXPECT_TRUE(cap.sourceList.isEmpty()); // filled only by the main window
}

// Counts the user events QObject::event hands on.
struct WatchedCap : CameraCap
{
    void customEvent(QEvent *) override { ++custom; }
    int custom = 0;
};

TEST(CameraCap, AcceptsTheWakeEventAndPassesOthersOn)
{
    WatchedCap cap;
    QEvent wake(QEvent::Type(QEvent::User + 22));
    // QEvent::User is 1000, so this is the number 1022.
    EXPECT_EQ(int(wake.type()), 1022);
    EXPECT_TRUE(cap.event(&wake));
    // Still 0, so the event was consumed before it reached QObject's own handling.
    EXPECT_EQ(cap.custom, 0);
    QEvent other(QEvent::Type(QEvent::User + 23));
    cap.event(&other);
    EXPECT_EQ(cap.custom, 1);
    QEvent unknown(QEvent::UpdateRequest);
    EXPECT_FALSE(cap.event(&unknown)); // QObject has no use for it
}

TEST(CameraCap, ClearSourcesDeletesEverySource)
{
    CameraCap cap;
    // Clearing an empty list must be harmless, both here and after a first clear.
    cap.ClearSources();
    EXPECT_TRUE(cap.sourceList.isEmpty());

    int alive = 0;
    cap.sourceList.addSource(new CountedSource(alive));
    cap.sourceList.addSource(new CountedSource(alive));
    ASSERT_EQ(alive, 2);
    cap.ClearSources();
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(cap.sourceList.isEmpty());
    cap.ClearSources();
    EXPECT_TRUE(cap.sourceList.isEmpty());

    {
        CameraCap owner;
        owner.sourceList.addSource(new CountedSource(alive));
    }
    EXPECT_EQ(alive, 0); // the registry deletes what it still holds
}

TEST(CameraCap, SelectsByIdExactlyThenIgnoringCase)
{
    CapRig rig;
    rig.camera("usb-Cam-A", "Cam A");
    rig.camera("usb-cam-b", "Cam B");
    LogCapture log;
    // The id differs from the registered one in case alone. The front end then takes over the
    // registry's spelling.
    EXPECT_TRUE(rig.cap.SelectCamera(QStringLiteral("USB-CAM-A")));
    EXPECT_EQ(rig.cap.device, rig.device(0));
    EXPECT_EQ(rig.cap.cameraId, QStringLiteral("usb-Cam-A"));
    EXPECT_TRUE(log.has("camera USB-CAM-A found"));
    EXPECT_TRUE(log.has("CAMERA: stream Cam A"));

    // An id the registry does not know leaves the current camera current.
    EXPECT_FALSE(rig.cap.SelectCamera(QStringLiteral("later")));
    EXPECT_TRUE(log.has("camera later not available yet"));
    EXPECT_EQ(rig.cap.device, rig.device(0));
    // While a camera is current its own id is reported, even though cameraId already holds the
    // wanted one. Once the camera is closed the wanted id is what remains to report.
    EXPECT_EQ(rig.cap.CurrentCameraId(), QStringLiteral("usb-Cam-A"));
    EXPECT_EQ(rig.cap.cameraId, QStringLiteral("later"));
    rig.cap.closeCamera();
    EXPECT_FALSE(rig.cap.SelectCamera(QStringLiteral("later")));
    EXPECT_EQ(rig.cap.CurrentCameraId(), QStringLiteral("later"));
}

TEST(CameraCap, ChoosesTheLargestModeAtTheWantedRate)
{
    struct ModeRow
    {
        int w, h;
        const char *format;
        float fps;
    };
    const struct
    {
        const char *name;
        std::vector<ModeRow> modes;
        // Size decides first, then nearness to the wanted rate: for 25 fps, 30 is 5 away and 15 is
        // 10 away, so YUY2 wins. modeFps holds the wanted rate, 25, not the chosen mode's 30. With
        // no preference and a mode rate of 1, 0.5 fps beats 2 fps, being 0.5 away against 1. With
        // a mode rate of 0, 12.5 fps is taken over 5 and modeFps still reads 1.
        double preferred; // < 0: no "preferredCameraFPS"
        float modeFpsPreference;
        QSize size;
        float modeFps;
        const char *logged;
    } cases[] = {
        {"largest wins", {{640, 480, "NV12", 30}, {1920, 1080, "NV12", 5}, {1920, 1080, "NV12", 30}}, 30, 1, {1920, 1080},
         30, "CAMERA: capture mode 1920x1080 NV12 30fps"},
        {"nearer rate breaks the tie", {{1920, 1080, "NV12", 15}, {1920, 1080, "YUY2", 30}}, 25, 1, {1920, 1080}, 25,
         "CAMERA: capture mode 1920x1080 YUY2 30fps"},
        {"no preference, mode rate 0", {{640, 480, "NV12", 5}, {640, 480, "NV12", 12.5f}}, -1, 0, {640, 480}, 1,
         "CAMERA: capture mode 640x480 NV12 12.5fps"},
        {"no preference, default mode rate", {{1280, 720, "NV12", 2}, {1280, 720, "MJPG", 0.5f}}, -1, 1, {1280, 720},
         1, "CAMERA: capture mode 1280x720 MJPG 0.5fps"},
        {"no modes", {}, 30, 1, {0, 0}, 30, "CAMERA: no available capture mode"},
    };
    for (const auto &k : cases) {
        CapRig rig;
        rig.profile.prefs.cameraModeFps = k.modeFpsPreference;
        if (k.preferred >= 0)
            rig.profile.preferFps(k.preferred);
        FakeVisionWorker *worker = rig.camera("cam");
        for (size_t i = 0; i < k.modes.size(); ++i)
            worker->modes.add(int(i), QSize(k.modes[i].w, k.modes[i].h), k.modes[i].format, k.modes[i].fps, false);
        QSignalSpy ready(&rig.cap, &CameraCap::readyForCapture);
        // The spy and the log capture must exist before the camera is selected, because the mode
        // is chosen and logged while selectRunning pumps events.
        LogCapture log;
        rig.selectRunning(rig.device(0));
        // Starting from -1 shows that the call writes both values, zeros included, even when it
        // returns false.
        int w = -1, h = -1;
        EXPECT_EQ(rig.cap.CurrentResolution(&w, &h), !k.size.isEmpty()) << k.name;
        EXPECT_EQ(QSize(w, h), k.size) << k.name;
        EXPECT_EQ(rig.cap.modeFps, k.modeFps) << k.name;
        EXPECT_TRUE(log.has(k.logged)) << k.name;
        // Ready is reported once, with true, even for the camera that offers no modes.
        ASSERT_EQ(ready.size(), 1) << k.name;
        EXPECT_TRUE(ready[0][0].toBool());
    }
}

TEST(CameraCap, ResolutionIsUnknownWhileModesArePending)
{
    CapRig rig;
    FakeVisionWorker *a = rig.camera("a");
    FakeVisionWorker *b = rig.camera("b");
    a->modes.add(0, QSize(640, 480), "NV12", 30, false);
    b->modes.add(0, QSize(320, 240), "NV12", 30, false);
    // Holding back the answer to the start leaves the modes pending until the test calls
    // emitStarted.
    a->answerStart = false;
    b->answerStart = false;
    QSignalSpy ready(&rig.cap, &CameraCap::readyForCapture);
    rig.cap.SelectCamera(rig.device(0));
    int w = -1, h = -1;
    EXPECT_FALSE(rig.cap.CurrentResolution(&w, &h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // A camera replaced before its modes came is not reported ready.
    rig.cap.SelectCamera(rig.device(1));
    a->emitStarted();
    rig.settle();
    EXPECT_FALSE(rig.cap.CurrentResolution(&w, &h));
    // The late start of the first camera must not count as the second one being ready.
    EXPECT_EQ(ready.size(), 0);
    b->emitStarted();
    rig.settle();
    EXPECT_TRUE(rig.cap.CurrentResolution(&w, &h));
    EXPECT_EQ(QSize(w, h), QSize(320, 240));
    EXPECT_EQ(ready.size(), 1);
}

TEST(CameraCap, PreviewShowsScaledFramesInPageOnesLabel)
{
    CapRig rig;
    PreviewPage page;
    FakeVisionWorker *worker = rig.camera("cam");
    // Mode id 3 differs from its position 0 in the list, so the startMode(3) below proves that the
    // id is what gets sent.
    worker->modes.add(3, QSize(640, 480), "NV12", 30, false);
    rig.selectRunning(rig.device(0));
    TaskQueue queue;
    Cancellable token;
    LogCapture log;
    std::shared_ptr<VisionStreamer> stream = rig.cap.Preview(&page.stack, &queue, token);
    EXPECT_TRUE(log.has("CAMERA: preview stream started"));
    EXPECT_EQ(page.stack.toolTip(), QStringLiteral("640x480 NV12 30fps"));
    EXPECT_EQ(stream->intervalMs, 0); // "CameraPreviewFps" 0 in this test
    rig.settle();
    EXPECT_EQ(worker->callNames(), QStringList({"start", "startMode(3)"}));

    // Switched on beforehand so that the check below can see the preview switch it off.
    page.label->setScaledContents(true);
    emitImage(worker, 3, picture(40, 30));
    // The picture is converted on the task queue, so its arrival has to be waited for; settling
    // the event loop might be too short.
    ASSERT_TRUE(processUntil([&] { return !page.label->pixmap().isNull(); }, kHangMs));
    EXPECT_EQ(page.stack.currentIndex(), 1);
    // The aspect kept within the label as it is laid out.
    EXPECT_EQ(page.label->pixmap().size(), QSize(40, 30).scaled(page.label->size(), Qt::KeepAspectRatio));
    // The 40 x 30 picture is enlarged to the label, not merely shrunk when too big.
    EXPECT_GT(page.label->pixmap().width(), 40);
    EXPECT_FALSE(page.label->hasScaledContents());
    // A label showing a pixmap otherwise asks for at least the pixmap's size, which would keep the
    // dock from being made smaller again.
    EXPECT_EQ(page.label->minimumSize(), QSize(1, 1));
    EXPECT_TRUE(processUntil([&] { return worker->acceptedCount == 1; }, kHangMs)); // the frame went back

    // The stream's end clears the picture and the tool tip.
    stream->stop();
    EXPECT_TRUE(page.label->pixmap().isNull());
    EXPECT_TRUE(page.stack.toolTip().isEmpty());
}

TEST(CameraCap, PreviewDropsFramesWhileAConversionIsPendingAndIgnoresThemOnceCancelled)
{
    CapRig rig;
    PreviewPage page;
    FakeVisionWorker *worker = rig.camera("cam");
    worker->maxFramesOut = 8;
    worker->modes.add(0, QSize(640, 480), "NV12", 30, false);
    rig.selectRunning(rig.device(0));
    TaskQueue queue;
    Cancellable token;
    std::shared_ptr<VisionStreamer> stream = rig.cap.Preview(&page.stack, &queue, token);
    rig.settle();

    // The queue is busy with another job: the frame is dropped (and given back).
    std::atomic<bool> release{false};
    // Occupies the queue until `release` is set. The job runs off the GUI thread, hence the atomic
    // flag, and it refers to locals, so the queue must be idle before the test ends.
    queue.post(
        [&]() -> void * {
            pollUntil([&] { return release.load(); }, kHangMs);
            return nullptr;
        },
        [](void *, bool, uint32_t) {});
    emitImage(worker, 0, picture(40, 30));
    rig.settle();
    // The count shows that the camera got its frame back although nothing was shown.
    EXPECT_EQ(worker->acceptedCount, 1);
    release = true;
    // Checking the label after the queue has run dry proves that the frame was dropped, not just
    // delayed.
    ASSERT_TRUE(processUntil([&] { return queue.isIdle(); }, kHangMs));
    EXPECT_TRUE(page.label->pixmap().isNull());

    // Cancelled while its conversion runs: the result is not shown.
    release = false;
    queue.post(
        [&]() -> void * {
            pollUntil([&] { return release.load(); }, kHangMs);
            return nullptr;
        },
        [](void *, bool, uint32_t) {});
    // The token is cancelled before the frame is emitted, with the queue still blocked.
    token.cancel();
    emitImage(worker, 0, picture(40, 30));
    release = true;
    ASSERT_TRUE(processUntil([&] { return queue.isIdle(); }, kHangMs));
    rig.settle();
    EXPECT_TRUE(page.label->pixmap().isNull());
    // A cancelled preview must still give its frame back, or the camera would run short of
    // buffers.
    EXPECT_EQ(worker->acceptedCount, 2);
    // A marker text: the end handler would have emptied it, as it does for a preview that is not
    // cancelled.
    page.stack.setToolTip(QStringLiteral("kept"));
    stream->stop();
    EXPECT_EQ(page.stack.toolTip(), QStringLiteral("kept")); // the end handler is cancelled too
}

TEST(CameraCap, PreviewToolTipAndRateFollowTheMode)
{
    CapRig rig;
    PreviewPage page;
    TaskQueue queue;
    // 2.5 frames a second means 1000 / 2.5 = 400 ms between frames, the interval checked further
    // down.
    rig.profile.prefs.cameraPreviewFps = 2.5f;
    // No camera: an unregistered stream, and "Invalid Mode".
    std::shared_ptr<VisionStreamer> none = rig.cap.Preview(&page.stack, &queue, Cancellable());
    // A stream object is returned even without a camera; its empty stopFunction is the sign that
    // no device knows it.
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->stopFunction);
    EXPECT_EQ(page.stack.toolTip(), QStringLiteral("Invalid Mode"));

    FakeVisionWorker *worker = rig.camera("cam");
    worker->modes.add(0, QSize(1920, 1080), "NV12", 15, false);
    worker->modes.add(1, QSize(1920, 1080), "NV12", 30, false);
    // Both modes have the same size, so the rate decides: 15 is 5 away from 20, while 30 is 10
    // away.
    rig.profile.preferFps(20);
    rig.selectRunning(rig.device(0));
    std::shared_ptr<VisionStreamer> stream = rig.cap.Preview(&page.stack, &queue, Cancellable());
    EXPECT_EQ(page.stack.toolTip(), QStringLiteral("1920x1080 NV12 15fps"));
    EXPECT_EQ(stream->intervalMs, 400); // "CameraPreviewFps" 2.5
    EXPECT_EQ(stream->count, 0);
    EXPECT_EQ(stream->skip, 0);
    stream->stop();

    // The camera has modes 0 and 1, so index 5 is out of range and must give the text, not a read
    // past the list.
    rig.cap.modeIndex = 5;
    rig.cap.Preview(&page.stack, &queue, Cancellable());
    EXPECT_EQ(page.stack.toolTip(), QStringLiteral("Invalid Mode"));
}

TEST(CameraCap, PreviewLabelIsTheFirstLabelOfPageOne)
{
    EXPECT_EQ(CameraCap::PreviewLabel(nullptr), nullptr);
    PreviewPage page;
    // Starting on page 0 shows that looking up the label also brings page 1 to the front.
    page.stack.setCurrentIndex(0);
    EXPECT_EQ(CameraCap::PreviewLabel(&page.stack), page.label);
    EXPECT_EQ(page.stack.currentIndex(), 1);

    QStackedWidget bare;
    auto *first = new QWidget;
    first->setLayout(new QVBoxLayout);
    // Page 0 has a label of its own, which must not be taken in place of the missing one on page
    // 1.
    first->layout()->addWidget(new QLabel);
    bare.addWidget(first);
    EXPECT_EQ(CameraCap::PreviewLabel(&bare), nullptr); // no page 1
    bare.addWidget(new QWidget);
    EXPECT_EQ(CameraCap::PreviewLabel(&bare), nullptr); // page 1 without a label
}

TEST(CameraCap, StartPreviewWaitsForTheCameraAndHonoursTheToken)
{
    CapRig rig;
    PreviewPage page;
    Cancellable token;
    // With no camera the request is refused at once. The callback form returns nothing, and its
    // callback must not run later either, as the final count of `started` shows.
    EXPECT_FALSE(rig.cap.StartPreview(&page.stack, token));
    int started = 0;
    TaskQueue queue;
    rig.cap.StartPreview(&page.stack, &queue, token, [&](std::shared_ptr<VisionStreamer>) { ++started; });

    FakeVisionWorker *worker = rig.camera("cam");
    worker->modes.add(0, QSize(640, 480), "NV12", 30, false);
    // The camera is selected but does not answer, so the requests below have to wait for it to
    // run.
    worker->answerStart = false;
    rig.cap.SelectCamera(rig.device(0));

    LogCapture log;
    Cancellable stale;
    EXPECT_TRUE(rig.cap.StartPreview(&page.stack, stale));
    // Cancelled after the request was accepted: the token is looked at again when the waiting
    // request finally runs, and that is when the log line appears.
    stale.cancel(); // the camera changed before it ran
    Cancellable live;
    EXPECT_TRUE(rig.cap.StartPreview(&page.stack, live));
    std::shared_ptr<VisionStreamer> handed;
    rig.cap.StartPreview(&page.stack, &queue, live, [&](std::shared_ptr<VisionStreamer> s) {
        handed = s;
        ++started;
    });
    Cancellable dropped;
    dropped.cancel();
    rig.cap.StartPreview(&page.stack, &queue, dropped, [&](std::shared_ptr<VisionStreamer>) { ++started; });
    // No stream exists until the camera has started.
    EXPECT_FALSE(rig.cap.previewStreamer);
    worker->emitStarted();
    rig.settle();
    EXPECT_TRUE(log.has("CAMERA: preview stream took too long, camera changed."));
    ASSERT_TRUE(rig.cap.previewStreamer);
    EXPECT_TRUE(rig.cap.previewStreamer->stopFunction); // registered with the device
    // Just the live request counts; the one without a camera and the one with a cancelled token
    // never called back.
    EXPECT_EQ(started, 1);
    ASSERT_TRUE(handed);
    // The callback form gives its stream to the caller and leaves previewStreamer alone, so the
    // two must be stopped separately before the device has no streams left.
    EXPECT_NE(handed, rig.cap.previewStreamer);
    handed->stop();
    rig.cap.StopPreview();
    EXPECT_FALSE(rig.cap.previewStreamer);
    EXPECT_EQ(rig.device(0)->streamCount(0), 0);
}

TEST(CameraCap, StillsAreDeepCopiesCarryingTheLatestCounter)
{
    CapRig rig;
    // A refused photo does not advance the counter.
    EXPECT_FALSE(rig.cap.TakePhoto(0));
    EXPECT_EQ(rig.cap.photoCounter, 1);
    FakeVisionWorker *worker = rig.camera("cam");
    worker->modes.add(2, QSize(640, 480), "NV12", 30, false);
    rig.selectRunning(rig.device(0));

    QSignalSpy stills(&rig.cap, &CameraCap::processCapturedImage);
    // Two requests before any frame arrives move the counter from 1 to 3. Both stills then carry
    // 3, because the number is read when the picture is delivered, not when it is asked for.
    EXPECT_TRUE(rig.cap.TakePhoto(0));
    EXPECT_TRUE(rig.cap.TakePhoto(0));
    EXPECT_EQ(rig.cap.photoCounter, 3);
    // A count of 1 makes the stream end by itself after one frame.
    EXPECT_EQ(rig.cap.captureStreamer->count, 1);
    EXPECT_EQ(rig.cap.captureStreamer->intervalMs, 0);
    rig.settle();
    // Bytes per line wider than the pixels, as a camera buffer may have.
    std::vector<uchar> buffer(size_t(64) * 3, 0x5a);
    // This QImage refers to the buffer without copying it, so the buffer must outlive it. A line
    // uses 8 x 4 = 32 bytes of its 64.
    const QImage frame(buffer.data(), 8, 3, 64, QImage::Format_RGB32);
    emitImage(worker, 2, frame);
    rig.settle();
    ASSERT_EQ(stills.size(), 2);
    // as_const keeps the range loop from detaching the spy's list.
    for (const QList<QVariant> &still : std::as_const(stills)) {
        EXPECT_EQ(still[0].toInt(), 3);
        const QImage copy = still[1].value<QImage>();
        EXPECT_EQ(copy.size(), frame.size());
        EXPECT_EQ(copy.bytesPerLine(), 64);
        EXPECT_EQ(copy.format(), frame.format());
        EXPECT_NE(copy.constBits(), frame.constBits());
        // Compares all 192 bytes, the padding at the end of the lines included.
        EXPECT_EQ(std::memcmp(copy.constBits(), frame.constBits(), 64 * 3), 0);
    }
    // The two stills do not share pixels with each other either.
    EXPECT_NE(stills[0][1].value<QImage>().constBits(), stills[1][1].value<QImage>().constBits());
    EXPECT_EQ(rig.device(0)->streamCount(2), 0); // one frame each, then done
    EXPECT_FALSE(rig.cap.captureStreamer);

    // An unusable mode: true, and nothing comes.
    rig.cap.modeIndex = -1;
    EXPECT_TRUE(rig.cap.TakePhoto(2));
    // The streamer exists but was never registered with the device, so the frame emitted next
    // reaches nobody.
    EXPECT_FALSE(rig.cap.captureStreamer->stopFunction);
    emitImage(worker, 2, frame);
    rig.settle();
    EXPECT_EQ(stills.size(), 2);
}

TEST(CameraCap, RawStreamsNeedACamera)
{
    CapRig rig;
    bool frames = false, done = false;
    // Without a camera the result is null and neither callback runs, not even the one for the end.
    EXPECT_FALSE(rig.cap.startStream(0, 5, 0, [&](VisionFrame) { frames = true; }, [&] { done = true; }));
    EXPECT_FALSE(frames);
    EXPECT_FALSE(done);
    FakeVisionWorker *worker = rig.camera("cam");
    worker->modes.add(4, QSize(640, 480), "NV12", 30, false);
    rig.selectRunning(rig.device(0));
    int got = 0;
    // Skip 1 and count 2: of the three frames below the first is passed over, the next two are
    // delivered, and then the end callback runs.
    std::shared_ptr<VisionStreamer> stream = rig.cap.startStream(1, 2, 0, [&](VisionFrame) { ++got; }, [&] { done = true; });
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->skip, 1);
    EXPECT_EQ(stream->count, 2);
    for (int i = 0; i < 3; ++i) {
        emitImage(worker, 4, picture(4, 3));
        rig.settle(); // each frame goes back before the next
    }
    EXPECT_EQ(got, 2);
    EXPECT_TRUE(done);
    EXPECT_FALSE(rig.cap.previewStreamer); // the caller's, not the front end's
}

TEST(CameraCap, FrameRateBoxesListTheModesRatesAndThePreference)
{
    CapRig rig;
    FakeVisionWorker *worker = rig.camera("cam");
    worker->modes.add(0, QSize(1920, 1080), "NV12", 30, false);
    worker->modes.add(1, QSize(1920, 1080), "NV12", 15, false);
    // So close to 30 that the list must show a single "30 fps" entry for both modes.
    worker->modes.add(2, QSize(1920, 1080), "NV12", 30.0004f, false);
    // Its 60 fps must not be listed, since the chosen mode is 1920 x 1080 and this one has another
    // size.
    worker->modes.add(3, QSize(640, 480), "NV12", 60, false);
    // No mode runs at 20 fps, so the preference gets an entry of its own, placed in order between
    // 15 and 30.
    rig.profile.preferFps(20);
    rig.selectRunning(rig.device(0));
    QComboBox combo;
    const auto texts = [&] {
        QStringList out;
        for (int i = 0; i < combo.count(); ++i)
            out << combo.itemText(i);
        return out;
    };
    QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
    for (const bool blocked : {false, true}) {
        // Filling must restore the blocking state it found, whichever it was, and not simply
        // unblock the box.
        combo.blockSignals(blocked);
        rig.cap.FillModeFpsCombo(&combo);
        EXPECT_EQ(combo.signalsBlocked(), blocked);
    }
    combo.blockSignals(false);
    // The first fill ran with signals unblocked by the test, so the silence comes from the fill
    // itself. A signal here could be taken for a choice by the user.
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(texts(), QStringList({"-", "15 fps", "20 fps", "30 fps"}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("20 fps"));
    // The "-" entry carries no data, which tells it apart from a rate; the others hold a float.
    EXPECT_FALSE(combo.itemData(0).isValid());
    EXPECT_EQ(combo.itemData(3).typeId(), QMetaType::Float);
    EXPECT_EQ(combo.itemData(3).toFloat(), 30.0f);

    // 15.05 is near enough to 15 to select that entry instead of adding another.
    rig.profile.preferFps(15.05);
    rig.cap.FillModeFpsCombo(&combo);
    EXPECT_EQ(texts(), QStringList({"-", "15 fps", "30 fps"}));
    EXPECT_EQ(combo.currentIndex(), 1);
    // With the setting gone, the selection falls back to "-".
    rig.profile.device.settings.remove("preferredCameraFPS");
    rig.cap.FillModeFpsCombo(&combo);
    EXPECT_EQ(combo.currentIndex(), 0);

    // The short form: the preference alone.
    rig.profile.preferFps(120);
    rig.cap.FillFpsCombo(&combo);
    // Rates are printed with two significant digits, so 120 comes out in exponent form.
    EXPECT_EQ(texts(), QStringList({"-", "1.2e+02 fps"}));
    EXPECT_EQ(combo.currentIndex(), 1);
    // A preference of 0 is treated like none.
    rig.profile.preferFps(0);
    rig.cap.FillFpsCombo(&combo);
    EXPECT_EQ(texts(), QStringList{"-"});
    EXPECT_EQ(combo.currentIndex(), 0);

    // Without a device profile only "-".
    appState().device = nullptr;
    // Both forms must cope with a null profile; ProfileScope puts the earlier pointer back
    // afterwards.
    rig.cap.FillModeFpsCombo(&combo);
    EXPECT_EQ(texts(), QStringList{"-"});
    rig.cap.FillFpsCombo(&combo);
    EXPECT_EQ(texts(), QStringList{"-"});
}

TEST(CameraCap, CameraListHoldsThePresentCameras)
{
    CapRig rig;
    rig.camera("a", "Cam A");
    // Registered but not present, so it is left out: three cameras give a list of two.
    rig.camera("b", "Cam B")->present = false;
    auto *second = new HandSource;
    rig.cap.sourceList.addSource(second);
    // Cameras are listed source by source, so this one follows "Cam A".
    second->add("c", "Cam C");
    EXPECT_EQ(rig.cap.RefreshCameraList(), 2);
    ASSERT_EQ(rig.cap.cameraList.size(), 2);
    EXPECT_EQ(rig.cap.cameraList[0].name, QStringLiteral("Cam A"));
    EXPECT_EQ(rig.cap.cameraList[1].id, QStringLiteral("c"));
    LogCapture log;
    rig.cap.Diagnostics();
    EXPECT_TRUE(log.has("Camera Diagnostics:"));
}

TEST(CameraCap, SettingsRepliesGoToTheCameraCurrentWhenTheyArrive)
{
    CapRig rig;
    FakeVisionWorker *a = rig.camera("a");
    rig.camera("b");
    QSignalSpy updates(&rig.cap, &CameraCap::settingsUpdate);
    rig.cap.RequestSettings(); // no camera: nothing
    rig.selectRunning(rig.device(0));
    // Asked twice on purpose: the single reply emitted below answers both requests, giving two
    // updates.
    rig.cap.RequestSettings();
    rig.cap.RequestSettings();
    rig.settle();
    EXPECT_EQ(a->callNames(), QStringList({"start", "requestSettings", "requestSettings"}));
    // The camera changes between request and reply. The updates therefore name "b", although the
    // values came from "a".
    rig.cap.SelectCamera(rig.device(1));
    VisionCameraSettings settings;
    settings["exposure"]["value"] = 120;
    a->emitSettings(settings);
    rig.settle();
    ASSERT_EQ(updates.size(), 2);
    for (const QList<QVariant> &u : std::as_const(updates)) {
        EXPECT_EQ(u[0].toString(), QStringLiteral("b"));
        EXPECT_EQ(u[1].value<VisionCameraSettings>(), settings);
    }
    // None when no camera is current as the reply comes.
    rig.cap.SelectCamera(rig.device(0));
    rig.cap.RequestSettings();
    // Closed after the request, so the reply finds no current camera and the count stays at 2.
    rig.cap.closeCamera();
    a->emitSettings(settings);
    rig.settle();
    EXPECT_EQ(updates.size(), 2);

    rig.selectRunning(rig.device(0));
    a->clearCalls();
    // Ids are compared with case here, unlike in SelectCamera, so "A" does not address camera "a".
    rig.cap.UpdateSettings(QStringLiteral("A"), settings); // another id
    rig.settle();
    EXPECT_TRUE(a->callNames().isEmpty());
    rig.cap.UpdateSettings(QStringLiteral("a"), settings);
    rig.settle();
    EXPECT_EQ(a->callNames(), QStringList{"updateSettings"});
}

TEST(CameraCap, StopAndCloseEndTheStreams)
{
    CapRig rig;
    int done = 0;
    // With no camera there is nothing to wait for, and the callback runs before Stop returns.
    rig.cap.Stop([&] { ++done; });
    EXPECT_EQ(done, 1);

    PreviewPage page;
    FakeVisionWorker *worker = rig.camera("cam");
    worker->modes.add(0, QSize(640, 480), "NV12", 30, false);
    rig.selectRunning(rig.device(0));
    Cancellable token;
    rig.cap.StartPreview(&page.stack, token);
    rig.cap.TakePhoto(0);
    rig.settle();
    // One stream is the preview's and the other the still's, which has had no frame yet and so has
    // not ended.
    ASSERT_EQ(rig.device(0)->streamCount(0), 2);
    // Holding back the answer separates the two halves of Stop: the streams go at once, the
    // callback waits for the camera.
    worker->answerStop = false;
    rig.cap.Stop([&] { ++done; });
    EXPECT_FALSE(rig.cap.previewStreamer);
    EXPECT_FALSE(rig.cap.captureStreamer);
    EXPECT_EQ(rig.device(0)->streamCount(0), 0);
    rig.settle();
    EXPECT_EQ(done, 1); // not before the camera has stopped
    worker->emitFinished();
    rig.settle();
    EXPECT_EQ(done, 2);
    // Stop keeps the camera selected, unlike closeCamera.
    EXPECT_EQ(rig.cap.device, rig.device(0));

    // Close: not ready, streams ended, the camera forgotten but not stopped.
    worker->answerStop = true;
    rig.selectRunning(rig.device(0));
    rig.cap.StartPreview(&page.stack, token);
    rig.cap.TakePhoto(0);
    rig.settle();
    // Earlier calls are cleared so that the list below shows what closing alone caused.
    worker->clearCalls();
    QSignalSpy ready(&rig.cap, &CameraCap::readyForCapture);
    EXPECT_TRUE(rig.cap.closeCamera());
    rig.settle();
    ASSERT_EQ(ready.size(), 1);
    EXPECT_FALSE(ready[0][0].toBool());
    EXPECT_FALSE(rig.cap.hasDevice());
    EXPECT_TRUE(rig.cap.cameraId.isEmpty());
    EXPECT_EQ(rig.device(0)->streamCount(0), 0);
    // Ending the last stream stops the mode, but no stop of the camera itself follows.
    EXPECT_EQ(worker->callNames(), QStringList{"stopMode(0)"});
    EXPECT_EQ(rig.device(0)->state(), VisionDevice::Running);
}

namespace {

// The front end's real sources over the fake capture backend (no host
// cameras) and the test main's empty listener list.
struct SourcesRig
{
    SourcesRig()
    {
        fake.addCamera(FakeCaptureBackend::camera("cam-1", "Bench Camera", {FakeCaptureBackend::format("YUYV", 8, 4)}));
    }
    // The sources are deleted while the fake backend they work on still exists.
    ~SourcesRig() { cap.ClearSources(); }
    // Declared before `cap`, so it is built first and destroyed last.
    FakeCaptureBackend fake;
    CameraCap cap;
};

} // namespace

TEST(CameraCap, CreateSourcesMakesTheLocalSourceThenTheNetworkOne)
{
    SourcesRig rig;
    // Connected before the sources are made, so that no change is missed.
    QSignalSpy changes(&rig.cap.sourceList, &VisionSourceList::deviceChange);
    rig.cap.CreateSources();
    ASSERT_EQ(rig.cap.sourceList.sources.size(), 2);
    EXPECT_EQ(rig.cap.sourceList.sources[0]->sourceName(), QStringLiteral("WinRT"));
    EXPECT_EQ(rig.cap.sourceList.sources[1], rig.cap.httpSource);
    HTTPVisionDeviceSource *http = rig.cap.httpSource;
    EXPECT_TRUE(http->presenceTimer.isActive());
    EXPECT_EQ(http->presenceTimer.interval(), 1000);
    EXPECT_EQ(http->presenceTimer.timerType(), Qt::CoarseTimer);
    EXPECT_TRUE(http->pollTimer.isActive()); // the listener runs
    EXPECT_EQ(http->pollTimer.interval(), 500);
    EXPECT_TRUE(http->sockets.isEmpty()); // the test main names no interface
    EXPECT_TRUE(rig.cap.sourceList.changeTimer.isActive());
    EXPECT_EQ(rig.cap.sourceList.changeTimer.interval(), 100);
    // Adding two sources and finding a camera must end up as one signal: the 100 ms timer gathers
    // the changes.
    ASSERT_TRUE(processUntil([&] { return changes.size() == 1; }, kHangMs));
    // The camera may be found later than the signal, so the list is refreshed until it appears.
    processUntil([&] { return rig.cap.RefreshCameraList() == 1; }, kHangMs);
    ASSERT_EQ(rig.cap.cameraList.size(), 1);
    EXPECT_EQ(rig.cap.cameraList[0].name, QStringLiteral("Bench Camera"));
    EXPECT_EQ(changes.size(), 1);

    rig.cap.ClearSources();
    EXPECT_TRUE(rig.cap.sourceList.isEmpty());
    // The shortcut pointer must be cleared with the list, since the registry has just deleted the
    // object behind it.
    EXPECT_EQ(rig.cap.httpSource, nullptr);
    // Takes effect at the next CreateSources and changes the local source; the network source
    // comes second either way.
    rig.cap.SetUseWinRT(false);
    rig.cap.CreateSources();
    ASSERT_EQ(rig.cap.sourceList.sources.size(), 2);
    EXPECT_EQ(rig.cap.sourceList.sources[0]->sourceName(), QStringLiteral("Qt6"));
    EXPECT_EQ(rig.cap.sourceList.sources[1]->sourceName(), QStringLiteral("HTTP"));
}

TEST(CameraCap, MachineCamerasAreShownAndHiddenThroughTheNetworkSource)
{
    auto server = startLoopbackCamera(8001);
    ASSERT_TRUE(server) << "no loopback address free for port 8001";
    // The pictures served are 64 x 48, which is where the captureWidth of 64 below comes from.
    server->setHandler(fakeCameraHandler(QByteArray(), QSize(64, 48)));
    const QString address = server->address().toString();
    const QString id = QStringLiteral("VTUDP:") + address;
    SourcesRig rig;
    rig.cap.CreateSources();
    rig.cap.startUdpCameraStream(address, QStringLiteral("Faelite Camera"));
    // Announcing the same address twice must not create a second device.
    rig.cap.startUdpCameraStream(address, QStringLiteral("Faelite Camera"));
    HTTPVisionDeviceSource *http = rig.cap.httpSource;
    ASSERT_EQ(http->devices.size(), 1);
    VisionDevice *camera = http->deviceById(id);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->name(), QStringLiteral("Faelite Camera @ ") + address);

    // Streamed, then hidden: the stream stops.
    ASSERT_TRUE(rig.cap.SelectCamera(id));
    ASSERT_TRUE(processUntil([&] { return camera->state() == VisionDevice::Running; }, kHangMs));
    EXPECT_EQ(server->paths().value(0), QByteArray("streamJpg/2"));
    EXPECT_EQ(rig.cap.captureWidth, 64);
    rig.cap.stopUdpCameraStream(address);
    // The camera leaves the running state at once but reaches Idle later, after events have been
    // processed.
    EXPECT_NE(camera->state(), VisionDevice::Running);
    EXPECT_FALSE(camera->worker()->isAvailable());
    EXPECT_TRUE(processUntil([&] { return camera->state() == VisionDevice::Idle; }, kHangMs));
    // RefreshCameraList is called here to refill cameraList; its count is never negative, so the
    // wait really ends when the change timer has gone quiet.
    processUntil([&] { return rig.cap.RefreshCameraList() >= 0 && !rig.cap.sourceList.changeTimer.isActive(); }, kHangMs);
    for (const auto &entry : std::as_const(rig.cap.cameraList))
        EXPECT_NE(entry.id, id);
    rig.cap.stopUdpCameraStream(address); // already hidden: nothing

    rig.cap.startUdpCameraStream(address, QStringLiteral("Faelite Camera"));
    EXPECT_EQ(http->devices.size(), 1);
    // Hiding marks the device unavailable and does not delete it, so showing it again yields the
    // same object and pointers to it stay valid.
    EXPECT_EQ(http->deviceById(id), camera);
    EXPECT_TRUE(camera->worker()->isAvailable());
    rig.cap.closeCamera();
}

TEST(CameraCap, TheFaeliteProReachesTheFrontEndThroughItsHooks)
{
    SourcesRig rig;
    rig.cap.CreateSources();
    LaserDevice device;
    // The address in the device's info is what the camera's id is made from.
    device.info = QStringLiteral("10.0.0.7");
    const QString id = QStringLiteral("VTUDP:10.0.0.7");
    {
        // The inner scope ends the protocol's life before the check that follows it.
        Protocol_Faelite3 pro;
        pro.setDevice(&device);
        RecordingConnection tcp;
        pro.setConnection(&tcp);
        VisionDevice *camera = rig.cap.httpSource->deviceById(id);
        ASSERT_TRUE(camera);
        EXPECT_EQ(camera->name(), QStringLiteral("Faelite Camera @ 10.0.0.7"));
        EXPECT_TRUE(camera->worker()->isAvailable());
        // `tcp` was declared after `pro` and is destroyed first, so the pointer is cleared before
        // the protocol's destructor can use it.
        pro.connection = nullptr;
    }
    // The protocol's destructor hid it again.
    EXPECT_FALSE(rig.cap.httpSource->deviceById(id)->worker()->isAvailable());

    // After ClearSources neither the hooks nor the operations reach a source.
    rig.cap.ClearSources();
    EXPECT_TRUE(rig.cap.sourceList.isEmpty());
    EXPECT_EQ(rig.cap.httpSource, nullptr);
    // These free functions go through the installed hooks, while the two member calls after them
    // go to the front end directly. Both routes must do nothing now.
    startUdpCameraStream(QStringLiteral("10.0.0.8"), QStringLiteral("Faelite Camera"));
    stopUdpCameraStream(QStringLiteral("10.0.0.7"));
    rig.cap.startUdpCameraStream(QStringLiteral("10.0.0.8"), QStringLiteral("x"));
    rig.cap.stopUdpCameraStream(QStringLiteral("10.0.0.7"));
    EXPECT_EQ(rig.cap.httpSource, nullptr);

    // A front end gone without ClearSources is not reached either.
    {
        FakeCaptureBackend fake;
        // Destroyed at the end of this block with its sources still in place, so the calls below
        // must not reach a dead object.
        CameraCap lone;
        lone.CreateSources();
    }
    startUdpCameraStream(QStringLiteral("10.0.0.9"), QStringLiteral("x"));
    stopUdpCameraStream(QStringLiteral("10.0.0.9"));
    // Leaves empty hooks behind for the tests that run next.
    setUdpCameraStreamHooks({});
}
