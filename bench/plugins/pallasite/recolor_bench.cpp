/*
 * Times an icon engine producing the Disabled pixmap of 300 icons, next to a baseline that only
 * converts the same pixmaps to images and back, so the difference approximates the cost of
 * recolouring. Both benchmarks draw their pixmaps before the timed loop. QPixmap needs a running
 * QGuiApplication, so main creates one before it runs the benchmarks.
 */
#include "plugins/pallasite/icontheme.h"
#include "plugins/pallasite/pallasite.h"

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 300 icons of 256 x 256 drawn in marker colours on a transparent ground,
// as the program's icons are.
std::vector<QPixmap> icons()
{
    std::vector<QPixmap> result;
    const QColor markers[] = {Qt::black, Qt::white, QColor(0, 225, 255), QColor(0, 255, 0),
                              QColor(219, 155, 17), QColor(255, 0, 0), QColor(0, 182, 29)};
    for (int i = 0; i < 300; ++i) {
        QImage image(256, 256, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(markers[i % 7]);
        // The offset of 3 keeps outline and fill different: icon 5 is filled with marker 5 and
        // outlined with marker 1.
        painter.setPen(QPen(markers[(i + 3) % 7], 12));
        painter.drawEllipse(24, 24, 208, 208);
        painter.end();
        result.push_back(QPixmap::fromImage(image));
    }
    return result;
}

// The start-up cost: every icon asked for once in the Disabled mode.
void BM_RecolorDisabledAtStartUp(benchmark::State &state)
{
    setCurrentIconTheme(IconTheme());
    const std::vector<QPixmap> pixmaps = icons();
    for (auto _ : state) {
        for (const QPixmap &pixmap : pixmaps) {
            // A new engine for each icon means no result held by an earlier engine can be reused;
            // its construction and addPixmap count in the time.
            Pallasite engine;
            engine.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
            benchmark::DoNotOptimize(engine.pixmap(QSize(256, 256), QIcon::Disabled, QIcon::Off));
        }
    }
}
BENCHMARK(BM_RecolorDisabledAtStartUp)->Unit(benchmark::kMillisecond);

// Baseline: the same pixmaps to images and back, without the pixel pass.
void BM_ConvertOnlyBaseline(benchmark::State &state)
{
    const std::vector<QPixmap> pixmaps = icons();
    for (auto _ : state) {
        for (const QPixmap &pixmap : pixmaps) {
            const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            benchmark::DoNotOptimize(QPixmap::fromImage(image));
        }
    }
}
BENCHMARK(BM_ConvertOnlyBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the application is constructed, which is when Qt picks its platform
    // plugin; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
