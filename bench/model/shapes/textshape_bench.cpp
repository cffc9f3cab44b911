#include "app/program/startup.h"
#include "model/shapes/textshape.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <benchmark/benchmark.h>


namespace {

// Fonts need a GUI application, and welding the geometry layer's welder;
// the benchmark main makes neither.
QString benchFontFamily()
{
    // Never destroyed: at exit its destructor would run after the statics of
    // Qt's font database it tears down, and crash.
    static QGuiApplication *app = nullptr;
    static QString family;
    static const bool servicesInstalled = (installLayerServices(), true);
    (void)servicesInstalled;
    if (!app && !QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "vt_bench";
        static char *argv[] = {name, nullptr};
        app = new QGuiApplication(argc, argv);
    }
    if (family.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        family = QFontDatabase::applicationFontFamilies(id).value(0, QStringLiteral("DejaVu Sans"));
    }
    return family;
}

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
