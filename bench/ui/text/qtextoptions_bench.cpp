// Moving the highlight over the open font list with 50 selected texts of
// 200 characters: each step writes the font into every text and lays them
// out again with the quick layout (no welding). The baseline is one full
// layout of the same texts with welding, as after the list closes.

#include "bench/support/benchfont.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/textshape.h"
#include "ui/text/qtextoptions.h"
#include "ui/text/qvtfontcombobox.h"
#include "ui/text/qtextoptionsform.h"

#include <QMetaObject>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kTexts = 50;
constexpr int kChars = 200;

struct Texts
{
    Texts()
    {
        const QString family = benchFontFamily();
        QString line;
        for (int i = 0; i < kChars; ++i)
            line += QChar(u'a' + i % 26);
        for (int i = 0; i < kTexts; ++i) {
            auto text = std::make_unique<TextShape>();
            text->font = fontRegistry().systemFont(family);
            text->height = 5.0f;
            text->setText(line);
            text->toPath();
            shapes.append(text.get());
            owned.push_back(std::move(text));
        }
    }
    void layOut()
    {
        for (Shape *s : std::as_const(shapes))
            s->toPath();
    }
    std::vector<std::unique_ptr<TextShape>> owned;
    QList<Shape *> shapes;
};

void BM_HighlightPreviewStep(benchmark::State &state)
{
    Texts texts;
    QTextOptions bar;
    bar.setTextShapes(texts.shapes);
    QVTFontComboBox *chooser = bar.form()->fcFont;
    // Two rows of different fonts to move between.
    int rows[2] = {-1, -1};
    for (int row = 0, found = 0; row < chooser->count() && found < 2; ++row) {
        if (!chooser->rowFont(row).family.isEmpty())
            rows[found++] = row;
    }
    if (rows[1] < 0) {
        state.SkipWithError("fewer than two fonts installed");
        return;
    }
    // The open list: previews are written directly, quick layout on.
    QMetaObject::invokeMethod(&bar, "on_fcFont_popupStateChanged", Q_ARG(bool, true));
    int step = 0;
    for (auto _ : state) {
        emit chooser->highlighted(rows[++step % 2]);
        texts.layOut();
    }
    QMetaObject::invokeMethod(&bar, "on_fcFont_popupStateChanged", Q_ARG(bool, false));
}
BENCHMARK(BM_HighlightPreviewStep)->Unit(benchmark::kMillisecond);

void BM_WeldedLayoutBaseline(benchmark::State &state)
{
    Texts texts;
    textQuickPreview = false;
    for (auto _ : state) {
        for (Shape *s : std::as_const(texts.shapes)) {
            s->flags.setCache(ShapeFlags::PathStaleMask);
            s->markChanged();
        }
        texts.layOut();
    }
}
BENCHMARK(BM_WeldedLayoutBaseline)->Unit(benchmark::kMillisecond);

} // namespace
