// The layer editor on a real design: opening it over 32 layers of 11
// sub-layers on 50 000 shapes beside one plain pass over the shapes' layers;
// the steps a user repeats: a palette row change and a sub-layer tab change (store, load, tab preview) beside a
// plain load of the form, and one step of the tab size on a layer of
// 10 000 shapes up to the repaint request beside marking that layer's
// shapes changed.

#include "bench/support/benchapp.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include <QDoubleSpinBox>
#include <QListWidget>
#include <QTabBar>

#include <benchmark/benchmark.h>

#include <array>

namespace {

constexpr int kLayers = 32;
constexpr int kSubLayers = 11;
constexpr int kShapes = 10000;
constexpr int kDesignShapes = 50000;

// Swallows the repaint requests.
class Sink : public QObject
{
public:
    bool event(QEvent *) override { return true; }
};

struct EditorScene
{
    EditorScene()
    {
        benchApplication();
        AppState &state = appState();
        state.prefs = &prefs;
        state.document = &document;
        state.uiUnits.setMode(0);
        LaserEvent::setReceiver(&sink);
        for (int i = 0; i < kLayers; ++i) {
            entries[i].index = i;
            layers[i].setPaletteEntry(&entries[i]);
            layers[i].subLayers.clear();
            for (int k = 0; k < kSubLayers; ++k) {
                CutSubLayer sub;
                sub.type = k % 3;
                sub.speed = float(10 + k);
                sub.tabsEnabled = true;
                layers[i].subLayers.append(sub);
            }
            pointers.append(&layers[i]);
        }
    }
    ~EditorScene()
    {
        LaserEvent::setReceiver(nullptr);
        appState().document = nullptr;
        appState().prefs = nullptr;
        for (CutSetting &l : layers)
            l.setPaletteEntry(nullptr);
    }
    EditorScene(const EditorScene &) = delete;
    EditorScene &operator=(const EditorScene &) = delete;

    void fillLayer(int index)
    {
        for (int i = 0; i < kShapes; ++i) {
            auto *r = new RectShape;
            r->layer = &layers[index];
            document.addShape(r, false);
        }
    }

    // The design: shapes spread evenly over the layers.
    void fillDesign()
    {
        for (int i = 0; i < kDesignShapes; ++i) {
            auto *r = new RectShape;
            r->layer = &layers[i % kLayers];
            document.addShape(r, false);
        }
    }

    AppPrefs prefs;
    Sink sink;
    std::array<LayerPaletteEntry, kLayers> entries;
    std::array<CutSetting, kLayers> layers;
    QList<CutSetting *> pointers;
    ProjectDocument document; // after the layers: its shapes go first
};

void BM_OpenEditor(benchmark::State &state)
{
    EditorScene scene;
    scene.fillDesign();
    for (auto _ : state) {
        CutSettingEdit editor;
        editor.SetCutSettingList(scene.pointers, 0, nullptr);
        benchmark::DoNotOptimize(&editor);
    }
}
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);

// Its baseline: one pass over the design reading each shape's layer.
void BM_PassOverShapeLayers(benchmark::State &state)
{
    EditorScene scene;
    scene.fillDesign();
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (Shape *shape = scene.document.firstShape(); shape; shape = GroupShape::nextSibling(shape))
            sum += reinterpret_cast<uintptr_t>(shape->layer);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PassOverShapeLayers)->Unit(benchmark::kMillisecond);

void BM_PaletteRowChange(benchmark::State &state)
{
    EditorScene scene;
    CutSettingEdit editor;
    editor.SetCutSettingList(scene.pointers, 0, nullptr);
    auto *palette = editor.findChild<QListWidget *>("lwPalette");
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % kLayers;
        palette->setCurrentRow(row);
    }
}
BENCHMARK(BM_PaletteRowChange)->Unit(benchmark::kMicrosecond);

void BM_SubLayerTabChange(benchmark::State &state)
{
    EditorScene scene;
    CutSettingEdit editor;
    editor.SetCutSettingList(scene.pointers, 0, nullptr);
    auto *tabs = editor.findChild<QTabBar *>("tabCuts");
    int tab = 0;
    for (auto _ : state) {
        tab = (tab + 1) % kSubLayers;
        tabs->setCurrentIndex(tab);
    }
}
BENCHMARK(BM_SubLayerTabChange)->Unit(benchmark::kMicrosecond);

// Baseline of both: the form loaded from the working copy alone.
void BM_LoadSettingsAlone(benchmark::State &state)
{
    EditorScene scene;
    CutSettingEdit editor;
    editor.SetCutSettingList(scene.pointers, 0, nullptr);
    for (auto _ : state)
        editor.LoadSettings();
}
BENCHMARK(BM_LoadSettingsAlone)->Unit(benchmark::kMicrosecond);

void BM_TabSizeStep(benchmark::State &state)
{
    EditorScene scene;
    scene.fillLayer(0);
    CutSettingEdit editor;
    editor.SetCutSettingList(scene.pointers, 0, nullptr);
    auto *size = editor.findChild<QDoubleSpinBox *>("sbTabSize");
    bool up = true;
    for (auto _ : state) {
        size->stepBy(up ? 1 : -1);
        up = !up;
    }
}
BENCHMARK(BM_TabSizeStep)->Unit(benchmark::kMicrosecond);

void BM_MarkLayerShapesChanged(benchmark::State &state)
{
    EditorScene scene;
    scene.fillLayer(0);
    for (auto _ : state)
        scene.document.markLayerShapesChanged(scene.layers[0].paletteEntry);
}
BENCHMARK(BM_MarkLayerShapesChanged)->Unit(benchmark::kMicrosecond);

} // namespace
