// The result view's refresh after a slider move, on a 20-megapixel image
// 100 mm wide at 0.05 and 0.02 mm in Stucki and Halftone, beside the
// scanner's GenerateTargetImage alone after the same tone change: the ratio
// is the dialog's own overhead.

#include "bench/support/benchapp.h"
#include "job/raster/imagescanner.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "ui/dialogs/image/adjustimagedialog.h"

#include <QSlider>

#include <benchmark/benchmark.h>

namespace {

// 5472 x 3648 pixels (20 MP), 100 mm wide.
QImage twentyMegapixels()
{
    QImage img(5472, 3648, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 255, (x ^ y) & 255, (y * 3) & 255);
    }
    img.setDotsPerMeterX(54720);
    img.setDotsPerMeterY(54720);
    return img;
}

// The application before the shape, whose pixmaps need it.
struct AppFirst
{
    AppFirst() { benchApplication(); }
};

struct Scene : AppFirst
{
    explicit Scene(const benchmark::State &state)
    {
        layer.ditherMode = int(state.range(0));
        layer.subLayer(0).interval = float(state.range(1)) / 100.0f;
        layer.dpi = 25.4f / layer.subLayer(0).interval;
        static const QImage picture = twentyMegapixels();
        bitmap.setImage(picture, true, false, false);
        bitmap.layer = &layer;
    }
    CutSetting layer;
    BitmapShape bitmap;
};

void BM_AdjustImageSliderRefresh(benchmark::State &state)
{
    Scene scene(state);
    AdjustImageDialog dialog(nullptr, nullptr, &scene.bitmap);
    int contrast = 10;
    for (auto _ : state) {
        contrast = contrast == 10 ? 11 : 10;
        dialog.hsContrast->setValue(contrast);
    }
}

void BM_GenerateTargetImageAlone(benchmark::State &state)
{
    Scene scene(state);
    int contrast = 10;
    for (auto _ : state) {
        contrast = contrast == 10 ? 11 : 10;
        scene.bitmap.setFloatProperty(4, float(contrast));
        ImageScanner scanner;
        scanner.GenerateTargetImage(&scene.bitmap, scene.layer.subLayer(0).interval);
        benchmark::DoNotOptimize(scanner.targets.size());
    }
}

// Mode (4 Stucki, 7 Halftone), interval in hundredths of a millimetre.
void Cases(benchmark::internal::Benchmark *b)
{
    for (int mode : {4, 7})
        for (int interval : {5, 2})
            b->Args({mode, interval});
    b->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

} // namespace

BENCHMARK(BM_AdjustImageSliderRefresh)->Apply(Cases);
BENCHMARK(BM_GenerateTargetImageAlone)->Apply(Cases);
