// Laying out a 2 000-character paragraph, without and with welding its glyphs.

#include "bench/support/benchfont.h"
#include "model/shapes/textshape.h"

#include <benchmark/benchmark.h>

namespace {

// 2 000 characters in 25 lines of 80.
QString paragraph()
{
    const QString words = QStringLiteral(
        "Laser marking of serial plates needs clean single outlines around every glyph. ");
    QString out;
    for (int line = 0; line < 25; ++line) {
        if (line)
            out += QLatin1Char('\n');
        out += words.left(words.size() - 1).leftJustified(79, QLatin1Char('.'), true);
    }
    return out;
}

void BM_TextLayoutAndWeld(benchmark::State &state)
{
    const QString family = benchFontFamily();
    const QString text = paragraph();
    TextShape t;
    t.font.family = family;
    t.font.font = QFont(family);
    t.height = 5.0f;
    t.weld = uint8_t(state.range(0));
    t.letterSpacing = -5.0f; // neighbours touch, so the weld has work to do
    t.setText(text);
    for (auto _ : state) {
        t.flags.setCache(ShapeFlags::PathStale);
        t.fitScaleStale = 1;
        PathShape *o = t.toPath();
        benchmark::DoNotOptimize(o->prims.size());
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK(BM_TextLayoutAndWeld)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
