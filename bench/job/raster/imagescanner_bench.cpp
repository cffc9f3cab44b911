// One 300 x 200 mm photo at 254 dpi in Stucki mode: the merged image
// engraver against the per-image scan rows of the same picture at angle 0,
// with the time ratio and the peak resident memory against the canvas.

#include "bench/support/benchfont.h"
#include "bench/support/peakmemory.h"
#include "geometry/raster/rasterscanner.h"
#include "job/raster/imagescanner.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"
#include "platform/memorystatus.h"

#include <QElapsedTimer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr int kWidth = 3000; // 300 mm at 254 dpi
constexpr int kHeight = 2000;
constexpr float kPitch = 25.4f / 254.0f;
constexpr float kOverscan = 2.5f;
constexpr double kCanvasBytes = double(kWidth) * kHeight * 4.0; // the 32-bit canvas

QImage makePhoto()
{
    QImage img(kWidth, kHeight, QImage::Format_Grayscale8);
    uint32_t seed = 7;
    for (int y = 0; y < kHeight; ++y) {
        uchar *row = img.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const float smooth = 127.0f + 100.0f * std::sin(x * 0.004f) * std::cos(y * 0.003f);
            row[x] = uchar(std::clamp(smooth + float(int(seed >> 27) - 16), 0.0f, 255.0f));
        }
    }
    return img;
}

struct Photo
{
    CutSetting layer;
    std::unique_ptr<BitmapShape> shape;

    Photo()
    {
        benchFontFamily(); // image shapes hold pixmaps: the shared GUI application
        layer.subLayer(0).type = CutType_Image;
        layer.subLayer(0).scanOpt = 2; // "mergeAll"
        layer.ditherMode = 4;          // Stucki
        layer.dpi = 254.0f;
        shape = std::make_unique<BitmapShape>();
        shape->sourceImage = new QImage(makePhoto()); // private: the shape deletes it
        shape->privateImage = 1;
        shape->halfWidth = 150.0f;
        shape->halfHeight = 100.0f;
        shape->layer = &layer;
        shape->transform.translate(Point2(200.0f, 150.0f));
        shape->invalidate();
        shape->processedImage(); // the tone pass is the same for both scanners
    }
};

Photo &photo()
{
    static Photo p;
    return p;
}

double g_perImageMs = 0.0;

void reportOutput(benchmark::State &state, const PathShape *out, double ms, uint64_t before)
{
    // What the process held before the scans: the photo, its tone copy, Qt.
    state.counters["before_MB"] = double(before) / (1024.0 * 1024.0);
    state.counters["segments"] = out ? double(out->prims.size()) : 0.0;
    state.counters["peak_MB"] = double(peakResidentBytes()) / (1024.0 * 1024.0);
    state.counters["canvas_MB"] = kCanvasBytes / (1024.0 * 1024.0);
    state.counters["ms_per_scan"] = ms;
}

// Times scan(), which returns the output it made, and reports the last one.
template<typename ScanFn>
double timeScans(benchmark::State &state, ScanFn scan)
{
    double total = 0.0;
    int n = 0;
    std::unique_ptr<PathShape> out;
    const uint64_t before = readMemoryStatus().residentSize;
    resetPeakMemory();
    for (auto _ : state) {
        out.reset(); // one output alive at a time, as in a build
        QElapsedTimer t;
        t.start();
        out.reset(scan());
        total += double(t.nsecsElapsed()) / 1e6;
        ++n;
    }
    const double ms = n ? total / n : 0.0;
    reportOutput(state, out.get(), ms, before);
    return ms;
}

void BM_PerImageScanRows(benchmark::State &state)
{
    const QList<Shape *> shapes = {photo().shape.get()};
    g_perImageMs = timeScans(state, [&shapes] {
        RasterScanner scanner;
        scanner.scanShapes(shapes, 0.0f, kPitch, kOverscan, true, false, 0.0f);
        return std::exchange(scanner.output, nullptr);
    });
}

void BM_MergedImageScan(benchmark::State &state)
{
    const QList<Shape *> shapes = {photo().shape.get()};
    const double ms = timeScans(state, [&shapes] {
        ImageScanner scanner;
        scanner.Scan(shapes, 0.0f, false, kPitch, kOverscan, true);
        return std::exchange(scanner.output, nullptr);
    });
    // Goal: within 1.5 of the per-image path (run that one first).
    if (g_perImageMs > 0.0)
        state.counters["ratio_to_per_image"] = ms / g_perImageMs;
}

} // namespace

BENCHMARK(BM_PerImageScanRows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MergedImageScan)->Unit(benchmark::kMillisecond)->Iterations(5);
