// Tone, sharpening and content hull of one 6000 x 4000 photo.
#include "bench/support/benchapp.h"
#include "model/shapes/bitmapshape.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>

namespace {

// The seed is fixed, so every run gets the same picture. The smooth part spans 47 to 207 and the
// top five bits of the seed add -16 to 15, so values stay within about 31 to 222. The noise keeps
// neighbouring pixels from being equal over long runs.
QImage makePhoto()
{
    QImage img(6000, 4000, QImage::Format_Grayscale8);
    uint32_t seed = 7;
    for (int y = 0; y < img.height(); ++y) {
        uchar *row = img.scanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const float smooth = 127.0f + 80.0f * std::sin(x * 0.003f) * std::cos(y * 0.002f);
            row[x] = uchar(std::clamp(smooth + float(int(seed >> 27) - 16), 0.0f, 255.0f));
        }
    }
    return img;
}

const QImage &photo()
{
    static const QImage img = makePhoto();
    return img;
}

// Image shapes hold pixmaps, which want a GUI application.
void ensureApplication()
{
    benchApplication();
}

void setUpShape(BitmapShape &shape)
{
    // The copy is a separate QImage object that shares its pixels with the static photo until one
    // side writes, so the shape can delete it without touching the photo.
    shape.sourceImage = new QImage(photo()); // private: the shape deletes it
    shape.privateImage = 1;
    shape.brightness = 0.1f;
    shape.contrast = 0.2f;
    shape.gamma = 1.2f;
    shape.enhanceRadius = 3;
    shape.enhanceAmount = 1.0f;
    shape.enhanceDenoise = 2;
}

// Every step from the source: tone table, blur, unsharp mask.
void BM_BitmapProcessFull(benchmark::State &state)
{
    ensureApplication();
    BitmapShape shape;
    setUpShape(shape);
    for (auto _ : state) {
        // The settings stay the same between passes, so the remembered ones are set to values that
        // setUpShape never uses (1e26 against 0.1, 0.2 and 1.2, and -1 against 3) and both dirty
        // flags are raised.
        shape.appliedBrightness = shape.appliedContrast = shape.appliedGamma = 1e26f;
        shape.appliedRadius = -1;
        shape.toneDirty = shape.blurDirty = 1;
        benchmark::DoNotOptimize(shape.processedImage().constBits());
    }
    // 6000 x 4000 is 24 million pixels per pass, and kIsRate divides the total by the elapsed
    // time: 10 passes in 2 s show as 120.
    state.counters["Mpx/s"] = benchmark::Counter(24.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BitmapProcessFull)->Unit(benchmark::kMillisecond);

// Dragging the amount slider: the blur is reused.
void BM_BitmapProcessAmountOnly(benchmark::State &state)
{
    ensureApplication();
    BitmapShape shape;
    setUpShape(shape);
    // The first, full processing happens here, outside the timed loop.
    shape.processedImage();
    float amount = 1.0f;
    for (auto _ : state) {
        // Flips between 1.0 and 1.1, so each pass sees a changed amount. The exact comparison
        // holds because amount only takes these two literals.
        amount = amount == 1.0f ? 1.1f : 1.0f;
        shape.enhanceAmount = amount;
        shape.toneDirty = 1;
        benchmark::DoNotOptimize(shape.processedImage().constBits());
    }
}
BENCHMARK(BM_BitmapProcessAmountOnly)->Unit(benchmark::kMillisecond);

void BM_BitmapContentHull(benchmark::State &state)
{
    ensureApplication();
    BitmapShape shape;
    setUpShape(shape);
    QImage mask;
    for (auto _ : state) {
        shape.contentHullMask(mask, 224, false);
        benchmark::DoNotOptimize(mask.constBits());
    }
}
BENCHMARK(BM_BitmapContentHull)->Unit(benchmark::kMillisecond);

} // namespace
