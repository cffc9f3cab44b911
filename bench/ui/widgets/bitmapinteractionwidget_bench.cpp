// One paint of the picture view showing a 3840 × 2160 frame in a 1920 × 1080
// view: at half size with the pixel snap (the half-size copy is drawn), at
// the snapped one-to-one, and at half size without the snap (the whole
// frame resampled), against drawing the same pixmap at one-to-one into an
// image of the view's size with a plain painter.

#include "bench/support/benchapp.h"
#include "ui/widgets/bitmapinteractionwidget.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFrameW = 3840;
constexpr int kFrameH = 2160;
constexpr int kViewW = 1920;
constexpr int kViewH = 1080;

QImage frame()
{
    QImage image(kFrameW, kFrameH, QImage::Format_RGB32);
    for (int y = 0; y < kFrameH; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kFrameW; ++x)
            line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    return image;
}

// range(0): 1 with the snap; range(1): widget pixels per image pixel × 100.
void BM_PictureViewPaint(benchmark::State &state)
{
    benchApplication();
    BitmapInteractionWidget view;
    view.resize(kViewW, kViewH);
    view.pixelSnap = state.range(0) != 0;
    view.setImage(frame());
    // The fit is 0.5 px per image pixel at zoom 1.
    view.zoom = float(state.range(1)) / 50.0f;
    view.updateViewTransform();
    QImage target(kViewW, kViewH, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["scale"] = view.scale;
}

void BM_DrawPixmapOneToOne(benchmark::State &state)
{
    benchApplication();
    const QPixmap pixmap = QPixmap::fromImage(frame());
    QImage target(kViewW, kViewH, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawPixmap(-(kFrameW - kViewW) / 2, -(kFrameH - kViewH) / 2, pixmap);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

} // namespace

BENCHMARK(BM_DrawPixmapOneToOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureViewPaint)->Args({1, 50})->Args({1, 100})->Args({0, 50})->Unit(benchmark::kMillisecond);
