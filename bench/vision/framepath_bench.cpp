// The camera frame path from the source to a displayed, undistorted image at
// 1920 × 1080: fake capture frames (YUYV, as fast as the frame budget lets
// them out) through the local capture worker and the device's stream, a
// task-queue job posted only while the queue is idle (as the preview does;
// other frames are dropped) that converts the frame and undistorts it with
// the calibration record, and a completion that shows the result in the
// label on page 1 of an offscreen stacked widget. The baseline is plain
// cv::undistort of the same four-channel frame with the same lens.

#include "bench/support/benchapp.h"
#include "fakes/vision/fakecapturebackend.h"
#include "vision/calibration/cameracalibration.h"
#include "vision/calibration/undistort.h"
#include "vision/device/modelist.h"
#include "vision/device/visiondevice.h"
#include "vision/rtcapture/rtvisiondevices.h"
#include "vision/rtcapture/rtvisionworker.h"
#include "vision/sources/visionsourcelist.h"
#include "vision/tasks/programtaskqueue.h"
#include "vision/tasks/taskqueue.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <opencv2/calib3d.hpp>

#include <atomic>

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr int kFramesPerRun = 30;

cv::Mat benchCameraMatrix()
{
    // Focal lengths in pixels on the diagonal and the optical centre at (965, 535), slightly off
    // the frame's own centre of (960, 540).
    return (cv::Mat_<double>(3, 3) << 1500, 0, 965, 0, 1505, 535, 0, 0, 1);
}

cv::Mat benchDistortion()
{
    return (cv::Mat_<double>(5, 1) << -0.18, 0.06, 0.001, -0.0005, 0);
}

// Runs the events until done or about ten seconds have gone.
bool processUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // running any events.
    while (!done()) {
        if (t.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void BM_FramePathDisplayedUndistorted(benchmark::State &state)
{
    benchApplication();
    // Declared ahead of the registry and the queue, so it is destroyed after them.
    FakeCaptureBackend fake;
    fake.addCamera(FakeCaptureBackend::camera("bench", "Bench", {FakeCaptureBackend::format("YUYV", kW, kH)}));
    VisionSourceList registry;
    auto *source = new RTVisionDeviceSource;
    registry.addSource(source);
    source->refresh();
    // The listing is awaited with events running, because first() below needs a non-empty list.
    if (!processUntil([&] { return !source->devices.isEmpty(); })) {
        state.SkipWithError("the fake camera was not listed");
        return;
    }
    VisionDevice *device = source->devices.first();
    device->Start(nullptr);
    if (!processUntil([&] { return device->state() == VisionDevice::Running; })) {
        state.SkipWithError("the camera did not start");
        return;
    }
    // The cast is unchecked and relies on the device coming from the RTVisionDeviceSource above.
    auto *worker = static_cast<RTVisionWorker *>(device->worker());

    // A normal lens whose maps are made before the run.
    CameraCalibration calibration;
    calibration.cameraMatrix = benchCameraMatrix();
    calibration.distortionMatrix = benchDistortion();
    calibration.lensValid = true;
    {
        // Same size and flags as the call in the job, so the one-off preparation stays out of
        // undistortNs.
        QImage warmUp(kW, kH, QImage::Format_ARGB32);
        warmUp.fill(Qt::gray);
        QImage out;
        calibration.UndistortImage(warmUp, &out, true, false);
    }

    QStackedWidget stack;
    stack.addWidget(new QWidget);
    auto *page = new QWidget;
    auto *label = new QLabel;
    (new QVBoxLayout(page))->addWidget(label);
    stack.addWidget(page);
    stack.setCurrentIndex(1);
    stack.resize(kW, kH);

    TaskQueue queue;
    int displayed = 0;
    int64_t busyDropped = 0;
    // Atomic because the job adds to them while this thread resets and reads them. The completion
    // handles a QPixmap and a QLabel, which belong to the GUI thread, so its own tallies are
    // plain.
    std::atomic<int64_t> convertNs{0}, undistortNs{0};
    int64_t pixmapNs = 0;
    std::shared_ptr<VisionStreamer> stream = device->StreamMode(
        0, 30, 0, 0, 0,
        [&](VisionFrame frame) {
            // Frames that arrive during a job are counted and dropped, so slow processing shows up
            // as drops and not as a growing backlog.
            if (!queue.isIdle()) {
                ++busyDropped;
                return;
            }
            queue.post(
                [frame, &calibration, &convertNs, &undistortNs]() mutable -> void * {
                    QElapsedTimer t;
                    t.start();
                    const QImage image = frame->image();
                    // Gives up the job's hold on the frame before the longer undistort step; the
                    // lambda is mutable for this.
                    frame = VisionFrame();
                    convertNs += t.nsecsElapsed();
                    t.restart();
                    // Passed on as a void pointer; the completion takes ownership and deletes it.
                    auto *out = new QImage;
                    calibration.UndistortImage(image, out, true, false);
                    undistortNs += t.nsecsElapsed();
                    return out;
                },
                [&](void *result, bool, uint32_t) {
                    auto *image = static_cast<QImage *>(result);
                    if (!image)
                        return;
                    QElapsedTimer t;
                    t.start();
                    // Covers the conversion and handing it to the label, not the painting, which
                    // setPixmap only schedules.
                    label->setPixmap(QPixmap::fromImage(*image));
                    pixmapNs += t.nsecsElapsed();
                    delete image;
                    ++displayed;
                });
        },
        nullptr);
    // stream() is tested for null first, since the stream may not exist until the capture has
    // opened.
    if (!processUntil([&] { return fake.stream("bench") && fake.stream("bench")->isRunning(); })) {
        state.SkipWithError("the capture stream did not open");
        return;
    }
    fake.stream("bench")->produce(0);
    // The result is ignored: if no frames come, the wait in the timed loop reports it.
    processUntil([&] { return displayed >= 3; }); // warm

    // A job may be running across this reset, so part of its time can fall on either side.
    displayed = 0;
    busyDropped = 0;
    convertNs = undistortNs = 0;
    pixmapNs = 0;
    // These two counts are not reset, so their values here are subtracted at the end.
    const int budgetDroppedBefore = worker->droppedFrames;
    const int pushedBefore = fake.stream("bench")->framesPushed();
    for (auto _ : state) {
        // One iteration is 30 shown frames, so at 25 frames per second it reads about 1200 ms. A
        // frame shown beyond the target also raises the next target.
        const int target = displayed + kFramesPerRun;
        if (!processUntil([&] { return displayed >= target; })) {
            state.SkipWithError("frames stopped coming");
            // Leaves the loop but still reaches the shutdown below.
            break;
        }
    }
    // At least 1, so the divisions hold when nothing was shown.
    const double shown = std::max(1, displayed);
    state.counters["fps"] = benchmark::Counter(double(displayed), benchmark::Counter::kIsRate);
    // Nanoseconds per shown frame in ms: 240,000,000 ns over 30 frames gives 8.
    state.counters["convert_ms"] = double(convertNs.load()) / shown / 1e6;
    state.counters["undistort_ms"] = double(undistortNs.load()) / shown / 1e6;
    state.counters["pixmap_ms"] = double(pixmapNs) / shown / 1e6;
    state.counters["captured_per_shown"] = double(fake.stream("bench")->framesPushed() - pushedBefore) / shown;
    state.counters["budget_dropped_per_shown"] = double(worker->droppedFrames - budgetDroppedBefore) / shown;
    state.counters["busy_dropped_per_shown"] = double(busyDropped) / shown;

    // The stream stops first so that no new frames reach the callback, which refers to locals of
    // this function. The waits then let the posted job and its completion finish before those
    // locals go.
    stream->stop();
    device->Stop(nullptr);
    processUntil([&] { return device->state() == VisionDevice::Idle && queue.isIdle(); });
    registry.clear();
    processUntil([] { return programTaskQueue.isIdle(); });
}
// Wall time, because the conversion and undistortion run outside this thread and its CPU time
// would miss them.
BENCHMARK(BM_FramePathDisplayedUndistorted)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UndistortBaseline(benchmark::State &state)
{
    cv::Mat frame(kH, kW, CV_8UC4, cv::Scalar(96, 128, 160, 255));
    // The upper bound is exclusive, so all four channels get values from 0 to 255 in place of the
    // fill above.
    cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(256));
    const cv::Mat k = benchCameraMatrix();
    const cv::Mat d = benchDistortion();
    cv::Mat out;
    for (auto _ : state) {
        // Works out its mapping anew on each call, unlike the record prepared before the run
        // above.
        cv::undistort(frame, out, k, d);
        benchmark::DoNotOptimize(out.data);
    }
    // One frame per iteration, so this compares directly with the fps of the full path.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UndistortBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
