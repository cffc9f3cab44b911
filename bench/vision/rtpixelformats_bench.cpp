// Full-HD YUYV and NV12 frames to ARGB32 with the local capture converters,
// and the same bytes through OpenCV's cvtColor as the baseline.

#include "vision/rtcapture/rtpixelformats.h"

#include <benchmark/benchmark.h>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <random>
#include <vector>

namespace {

// Times four conversions of a synthetic full-HD frame, two through the local converters and two
// through OpenCV, and repeats the OpenCV ones on a single thread. Input and destination are set up
// before each timing loop, so only the conversion is measured. The fixed seed in frameBytes gives
// every run the same byte sequence, the shorter NV12 buffer being a prefix of the YUYV one.
constexpr int kW = 1920;
constexpr int kH = 1080;

std::vector<uint8_t> frameBytes(size_t n)
{
    std::mt19937 gen(42);
    // Both bounds are included, so no byte falls below 16 or above 235.
    std::uniform_int_distribution<int> d(16, 235);
    std::vector<uint8_t> out(n);
    for (auto &b : out)
        b = uint8_t(d(gen));
    return out;
}

void BM_YuyvToArgb(benchmark::State &state)
{
    std::vector<uint8_t> bytes = frameBytes(size_t(2 * kW * kH));
    // A YUYV row takes two bytes a pixel, 3840 for 1920 pixels, and the frame 4147200 bytes.
    const VisionPlaneList planes{{kW, kH, bytes.data(), 2 * kW, uint32_t(bytes.size())}};
    std::vector<uint32_t> dest(size_t(kW) * kH);
    for (auto _ : state) {
        convertYUYVToARGB(QSize(kW, kH), planes, dest.data());
        benchmark::DoNotOptimize(dest.data());
    }
}
BENCHMARK(BM_YuyvToArgb)->Unit(benchmark::kMillisecond);

void BM_YuyvToBgraOpenCv(benchmark::State &state)
{
    std::vector<uint8_t> bytes = frameBytes(size_t(2 * kW * kH));
    // The Mat only wraps the vector's memory, so bytes must outlive src.
    const cv::Mat src(kH, kW, CV_8UC2, bytes.data());
    cv::Mat dest(kH, kW, CV_8UC4);
    for (auto _ : state) {
        cv::cvtColor(src, dest, cv::COLOR_YUV2BGRA_YUY2);
        benchmark::DoNotOptimize(dest.data);
    }
}
BENCHMARK(BM_YuyvToBgraOpenCv)->Unit(benchmark::kMillisecond);

// OpenCV spreads a conversion over every core; on one thread it compares
// with the converters above, which run on the consumer's thread.
void BM_YuyvToBgraOpenCvOneThread(benchmark::State &state)
{
    // The count is process-wide, so it is put back afterwards for the benchmarks that follow.
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    BM_YuyvToBgraOpenCv(state);
    cv::setNumThreads(threads);
}
BENCHMARK(BM_YuyvToBgraOpenCvOneThread)->Unit(benchmark::kMillisecond);

void BM_Nv12ToArgb(benchmark::State &state)
{
    std::vector<uint8_t> bytes = frameBytes(size_t(kW * kH * 3 / 2));
    std::vector<uint32_t> dest(size_t(kW) * kH);
    // Chroma starts after the 2073600 luma bytes. U and V alternate there, so V begins one byte
    // after U and both advance by 2.
    const uint8_t *chroma = bytes.data() + kW * kH;
    for (auto _ : state) {
        convertYUV420ToARGB(bytes.data(), kW, chroma, kW, chroma + 1, kW, 2, dest.data(), kW, kH);
        benchmark::DoNotOptimize(dest.data());
    }
}
BENCHMARK(BM_Nv12ToArgb)->Unit(benchmark::kMillisecond);

void BM_Nv12ToBgraOpenCv(benchmark::State &state)
{
    std::vector<uint8_t> bytes = frameBytes(size_t(kW * kH * 3 / 2));
    // One channel of 1620 rows: 1080 of luma, then 540 of interleaved chroma.
    const cv::Mat src(kH * 3 / 2, kW, CV_8UC1, bytes.data());
    cv::Mat dest(kH, kW, CV_8UC4);
    for (auto _ : state) {
        cv::cvtColor(src, dest, cv::COLOR_YUV2BGRA_NV12);
        benchmark::DoNotOptimize(dest.data);
    }
}
BENCHMARK(BM_Nv12ToBgraOpenCv)->Unit(benchmark::kMillisecond);

void BM_Nv12ToBgraOpenCvOneThread(benchmark::State &state)
{
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    BM_Nv12ToBgraOpenCv(state);
    cv::setNumThreads(threads);
}
BENCHMARK(BM_Nv12ToBgraOpenCvOneThread)->Unit(benchmark::kMillisecond);

} // namespace
