// The Shape Properties dock's refresh on a shapes-edited notice with 10 000
// selected shapes (9 500 rectangles and 500 groups of four), every value
// shared so that each row compares the whole selection, beside reading the
// same three properties of every shape and group member in a plain loop.

#include "app/core/laserevent.h"
#include "bench/support/bedscene.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "ui/docks/shapepropertieswidget.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRects = 9500;
constexpr int kGroups = 500;
constexpr int kMembers = 4;

RectShape *rect(CutSetting *layer, int i)
{
    auto *r = new RectShape;
    r->halfWidth = 2.0f;
    r->halfHeight = 1.0f;
    r->transform.e = float(i % 100) * 4.0f;
    r->transform.f = float(i / 100) * 3.0f;
    r->layer = layer;
    return r;
}

// The document owns the shapes; the scene's selection lists them.
void fillSelection(BedScene &scene)
{
    QList<Shape *> selected;
    for (int i = 0; i < kRects; ++i) {
        Shape *r = rect(&scene.layer, i);
        scene.document.addShape(r, false);
        selected.append(r);
    }
    for (int g = 0; g < kGroups; ++g) {
        auto *group = new GroupShape;
        for (int m = 0; m < kMembers; ++m)
            group->addChild(rect(&scene.layer, g * kMembers + m), false);
        scene.document.addShape(group, false);
        selected.append(group);
    }
    scene.selection.setShapes(selected);
}

void BM_ShapePropertiesRefresh(benchmark::State &state)
{
    BedScene scene;
    fillSelection(scene);
    ShapePropertiesWidget panel;
    LaserEvent selectionChanged(TextOrLayerEdited);
    panel.event(&selectionChanged);
    LaserEvent edited(ShapePropertiesChanged);
    for (auto _ : state)
        panel.event(&edited);
    state.counters["rows"] = double(panel.rows().size());
    state.counters["shapes"] = double(panel.shapes().size());
    scene.selection.clear();
}
BENCHMARK(BM_ShapePropertiesRefresh)->Unit(benchmark::kMillisecond);

void BM_ReadSelectionPropertiesAlone(benchmark::State &state)
{
    BedScene scene;
    fillSelection(scene);
    const QList<Shape *> shapes = scene.selection.shapes;
    auto read = [](const Shape *s, long long &sum) {
        int order = 0, locked = 0;
        float power = 0.0f;
        s->getIntProperty(0, order);
        s->getFloatProperty(1, power);
        s->getIntProperty(2, locked);
        sum += order + locked + int(power);
    };
    for (auto _ : state) {
        long long sum = 0;
        for (const Shape *s : shapes) {
            read(s, sum);
            if (s->type() == ShapeType::Group) {
                for (Shape *c = static_cast<const GroupShape *>(s)->firstChild(); c; c = GroupShape::nextSibling(c))
                    read(c, sum);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    scene.selection.clear();
}
BENCHMARK(BM_ReadSelectionPropertiesAlone)->Unit(benchmark::kMillisecond);

} // namespace
