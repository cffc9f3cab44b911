// One frame job with tag detection (the camera wizards' per-frame work) on a
// view of the whole 6 × 9 marker board at 1280 × 720 and 2592 × 1944,
// against the contrib detector alone on the same frame: the ratio is the
// share of the history, the averaging and the preview.

#include "vision/markers/frameprocessingjob.h"

#include "bench/support/tagframes.h"

#include <benchmark/benchmark.h>

#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <memory>

namespace {

// The board drawn to fill most of the frame's height, slightly turned,
// blurred and with a little noise.
cv::Mat boardView(int w, int h)
{
    const cv::Ptr<cv::aruco::Dictionary> dictionary =
        cv::aruco::getPredefinedDictionary(cv::aruco::DICT_APRILTAG_36h11);
    // Pixels per mm: the board with a margin of half a pitch fills 90 % of the height.
    const int px = std::max(1, int(double(h) * 0.9 / double((kMarkerBoardRows + 1) * 30)));
    const int tag = 20 * px;
    const int pitch = 30 * px;
    cv::Mat board(kMarkerBoardRows * pitch + pitch, kMarkerBoardColumns * pitch + pitch, CV_8UC1, cv::Scalar(255));
    for (int r = 0; r < kMarkerBoardRows; ++r)
        for (int c = 0; c < kMarkerBoardColumns; ++c) {
            cv::Mat marker;
            cv::aruco::drawMarker(dictionary, kMarkerBoardFirstId + r * kMarkerBoardColumns + c, tag, marker, 1);
            marker.copyTo(board(cv::Rect(pitch / 2 + c * pitch, pitch / 2 + r * pitch, tag, tag)));
        }
    const float bw = float(board.cols), bh = float(board.rows);
    const float x0 = (float(w) - bw) / 2, y0 = (float(h) - bh) / 2;
    const std::vector<cv::Point2f> from = {{0, 0}, {bw, 0}, {bw, bh}, {0, bh}};
    const std::vector<cv::Point2f> to = {{x0 + 0.05f * bw, y0},
                                         {x0 + bw, y0 + 0.03f * bh},
                                         {x0 + 0.97f * bw, y0 + bh},
                                         {x0, y0 + 0.98f * bh}};
    cv::Mat view;
    cv::warpPerspective(board, view, cv::getPerspectiveTransform(from, to), cv::Size(w, h), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(255));
    cv::GaussianBlur(view, view, cv::Size(3, 3), 0.6);
    cv::Mat noise(view.size(), CV_16S);
    cv::RNG rng(3);
    rng.fill(noise, cv::RNG::NORMAL, 0, 2);
    view.convertTo(view, CV_16S);
    view += noise;
    view.convertTo(view, CV_8U);
    return view;
}

void BM_FrameJobWithDetection(benchmark::State &state)
{
    const cv::Mat view = boardView(int(state.range(0)), int(state.range(1)));
    const VisionFrame frame = tagbench::frameOf(view);
    const auto markers = std::make_shared<VisionMarkers>();
    int matched = 0;
    for (auto _ : state) {
        FrameProcessingJob job;
        job.frame = frame;
        job.detectTags = true;
        job.markers = markers;
        job.work();
        matched = job.matchedTags;
        benchmark::DoNotOptimize(job.preview);
    }
    state.counters["matched"] = matched;
}

void BM_DetectMarkersAlone(benchmark::State &state)
{
    const cv::Mat view = boardView(int(state.range(0)), int(state.range(1)));
    size_t found = 0;
    for (auto _ : state)
        found = tagbench::detectAlone(view);
    state.counters["found"] = double(found);
}

} // namespace

BENCHMARK(BM_DetectMarkersAlone)->Args({1280, 720})->Args({2592, 1944})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameJobWithDetection)->Args({1280, 720})->Args({2592, 1944})->Unit(benchmark::kMillisecond);
