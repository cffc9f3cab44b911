// The layer editor's image page: one step of the halftone cells in halftone
// mode and one change of image mode, each redrawing the 384 x 138 dither
// sample, beside the halftone screen and the mode's dithering alone on the
// same sample: the ratio is the editor's own overhead.

#include "bench/support/benchapp.h"
#include "geometry/raster/dithertables.h"
#include "geometry/raster/halftone.h"
#include "geometry/raster/imagemodes.h"
#include "model/layers/cutsetting.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The two modes the change alternates between: Stucki and Jarvis.
constexpr int kModeA = 4;
constexpr int kModeB = 5;

QImage sample()
{
    return QImage(QStringLiteral(":/res/icons/DitherPreview.png"))
        .scaled(384, 138, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

struct ImageEditor
{
    explicit ImageEditor(int mode)
    {
        benchApplication();
        layer.subLayer(0).type = CutType_Image;
        layer.ditherMode = mode;
        editor = std::make_unique<CutSettingEdit>();
        editor->SetCutSetting(&layer, nullptr);
    }
    CutSetting layer;
    std::unique_ptr<CutSettingEdit> editor;
};

void BM_EditorHalftoneCellsStep(benchmark::State &state)
{
    ImageEditor scene(7);
    auto *cells = scene.editor->findChild<QDoubleSpinBox *>(QStringLiteral("sbHalftoneCells"));
    bool up = true;
    for (auto _ : state) {
        if (up)
            cells->stepUp();
        else
            cells->stepDown();
        up = !up;
    }
}
BENCHMARK(BM_EditorHalftoneCellsStep)->Unit(benchmark::kMillisecond);

void BM_HalftoneImageAlone(benchmark::State &state)
{
    benchApplication();
    const QImage source = sample();
    bool up = true;
    for (auto _ : state) {
        // 50 and 55 cells, as the editor's steps alternate.
        benchmark::DoNotOptimize(halftoneImage(source, 200.0f / (up ? 55.0f : 50.0f), 22.5f));
        up = !up;
    }
}
BENCHMARK(BM_HalftoneImageAlone)->Unit(benchmark::kMillisecond);

void BM_EditorImageModeChange(benchmark::State &state)
{
    ImageEditor scene(kModeA);
    auto *modes = scene.editor->findChild<QComboBox *>(QStringLiteral("cbImgMode"));
    bool toB = true;
    for (auto _ : state) {
        modes->setCurrentIndex(toB ? kModeB : kModeA);
        toB = !toB;
    }
}
BENCHMARK(BM_EditorImageModeChange)->Unit(benchmark::kMillisecond);

void BM_ProcessImageForModeAlone(benchmark::State &state)
{
    benchApplication();
    const QImage source = sample();
    DitherTables tables;
    buildDitherTables(tables, 1.0f);
    bool toB = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(processImageForMode(tables, source, toB ? kModeB : kModeA, 128));
        toB = !toB;
    }
}
BENCHMARK(BM_ProcessImageForModeAlone)->Unit(benchmark::kMillisecond);

} // namespace
