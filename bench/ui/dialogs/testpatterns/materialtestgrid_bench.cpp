// The material test at its largest, 40 x 40 cells with value labels, titles
// and border: the whole build, which runs at every change of a count, size
// or range. Baseline: 1600 copies of the material layer and 1600
// rectangles added to one group, without labels or sorting.

#include "bench/support/benchapp.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "ui/dialogs/testpatterns/materialtestgrid.h"

#include <QFont>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Templates
{
    Templates()
    {
        in.rows = in.columns = 40;
        in.paramY = MaterialTestSpeed;
        in.yMin = 10.0f;
        in.yMax = 300.0f;
        in.paramX = MaterialTestPower;
        in.xMin = 10.0f;
        in.xMax = 100.0f;
        in.title = QStringLiteral("Birch plywood 3 mm");
        in.materialCut = &material;
        in.textCut = &text;
        in.borderCut = &border;
        in.unitTexts = {QStringLiteral("mm/s"), QStringLiteral("mm"), QStringLiteral("KHz"), QStringLiteral("%"),
                        QStringLiteral("ns"), QString()};
        in.lengthAbbrev = QStringLiteral("mm");
        in.font = FontRegistry::systemFontEntry(QFont().family());
    }
    CutSetting material, text, border;
    MaterialTestGridInputs in;
};

void BM_MaterialTestBuild40x40(benchmark::State &state)
{
    benchApplication();
    Templates t;
    for (auto _ : state) {
        MaterialTestGrid grid = buildMaterialTestGrid(t.in);
        benchmark::DoNotOptimize(grid.group.get());
    }
}
BENCHMARK(BM_MaterialTestBuild40x40)->Unit(benchmark::kMillisecond);

void BM_MaterialTestBaselineCopiesAndRects(benchmark::State &state)
{
    benchApplication();
    Templates t;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CutSetting>> layers;
        auto group = std::make_unique<GroupShape>();
        for (int i = 0; i < 1600; ++i) {
            auto layer = std::make_unique<CutSetting>();
            layer->copyFrom(t.material, -1);
            auto *rect = new RectShape;
            rect->halfWidth = rect->halfHeight = 2.5f;
            rect->layer = layer.get();
            group->addChild(rect, true);
            layers.push_back(std::move(layer));
        }
        benchmark::DoNotOptimize(group.get());
        group.reset();
    }
}
BENCHMARK(BM_MaterialTestBaselineCopiesAndRects)->Unit(benchmark::kMillisecond);

} // namespace
