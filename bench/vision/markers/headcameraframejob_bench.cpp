// One head-camera frame job with tag detection and both homographies (the
// head-camera wizard's per-frame work in its tag states) on a camera frame of
// the 7 x 5 tag field at 1280 x 720 and 2592 x 1944, against the contrib
// detector alone on the same frame in grey: the ratio is the share of the
// conversion, the two homographies, the cross and the preview. Also the
// wizard's workspace schematic redrawn from one such job.

#include "vision/markers/headcameraframeprocessingjob.h"

#include "app/core/appstate.h"
#include "bench/support/benchapp.h"
#include "bench/support/tagframes.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/wizards/camera/headcameraalignmentwizard.h"

#include <benchmark/benchmark.h>

#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr float kTag = 4.0f; // mm

// The field as the job reads it (mirrored in x, y down), its centre at the
// frame centre, 4 mm tags filling about 40 % of the frame's height, in the
// camera's four channels.
cv::Mat fieldView(int w, int h)
{
    const cv::Ptr<cv::aruco::Dictionary> dictionary =
        cv::aruco::getPredefinedDictionary(cv::aruco::DICT_APRILTAG_36h11);
    const float ppm = float(h) * 0.4f / 28.0f;
    const float pitch = kTag * 1.5f;
    const int side = int(std::lround(kTag * ppm));
    cv::Mat grey(h, w, CV_8UC1, cv::Scalar(255));
    for (int r = 0; r < HeadCameraFrameProcessingJob::kTagRows; ++r)
        for (int c = 0; c < HeadCameraFrameProcessingJob::kTagColumns; ++c) {
            cv::Mat marker;
            cv::aruco::drawMarker(dictionary, HeadCameraFrameProcessingJob::kFirstTagId + r * 7 + c, side, marker, 1);
            const float left = float(w) / 2.0f - (float(c) * pitch + kTag - 20.0f) * ppm;
            const float top = float(h) / 2.0f + (float(r) * pitch - 14.0f) * ppm;
            marker.copyTo(grey(cv::Rect(int(std::lround(left)), int(std::lround(top)), side, side)));
        }
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0.6);
    cv::Mat bgra;
    cv::cvtColor(grey, bgra, cv::COLOR_GRAY2BGRA);
    return bgra;
}

void BM_HeadCameraFrameJobWithTags(benchmark::State &state)
{
    const cv::Mat view = fieldView(int(state.range(0)), int(state.range(1)));
    const VisionFrame frame = tagbench::frameOf(view);
    const auto markers = std::make_shared<VisionMarkers>();
    size_t tags = 0;
    for (auto _ : state) {
        HeadCameraFrameProcessingJob job;
        job.frame = frame;
        job.detectTags = true;
        job.markers = markers;
        job.userPixelsPerMM = 50.0f;
        job.work();
        tags = job.tagIds.size();
        benchmark::DoNotOptimize(job.image);
    }
    state.counters["tags"] = double(tags);
}

void BM_HeadCameraDetectMarkersAlone(benchmark::State &state)
{
    const cv::Mat view = fieldView(int(state.range(0)), int(state.range(1)));
    cv::Mat grey;
    cv::cvtColor(view, grey, cv::COLOR_BGRA2GRAY);
    size_t found = 0;
    for (auto _ : state)
        found = tagbench::detectAlone(grey);
    state.counters["found"] = double(found);
}

void BM_HeadCameraWorkspaceSchematic(benchmark::State &state)
{
    benchApplication();
    LaserDevice device;
    device.width = 600;
    device.height = 400;
    AppPrefs prefs;
    AppState &s = appState();
    LaserDevice *oldDevice = std::exchange(s.device, &device);
    AppPrefs *oldPrefs = s.prefs ? s.prefs : nullptr;
    if (!s.prefs)
        s.prefs = &prefs;
    {
        HeadCameraAlignmentWizard wizard(nullptr, &device, QStringLiteral("head-cam"));
        const cv::Mat view = fieldView(int(state.range(0)), int(state.range(1)));
        auto job = std::make_shared<HeadCameraFrameProcessingJob>();
        job->frame = tagbench::frameOf(view);
        job->detectTags = true;
        job->markers = std::make_shared<VisionMarkers>();
        job->userPixelsPerMM = 50.0f;
        job->work();
        for (auto _ : state)
            wizard.updateWorkspaceSchematic(job);
        state.counters["tags"] = double(job->tagIds.size());
    }
    s.prefs = oldPrefs;
    s.device = oldDevice;
}

} // namespace

BENCHMARK(BM_HeadCameraWorkspaceSchematic)->Args({1280, 720})->Args({2592, 1944})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadCameraDetectMarkersAlone)->Args({1280, 720})->Args({2592, 1944})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadCameraFrameJobWithTags)->Args({1280, 720})->Args({2592, 1944})->Unit(benchmark::kMillisecond);
