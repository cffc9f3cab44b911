// A favourite added with 2 000 font families installed: the preference
// change makes every open font chooser list again. Two choosers are open,
// as with the text bar and the text editor. The baseline is the font
// database's family list alone, which each rebuild reads once.

#include "bench/support/benchapp.h"
#include "bench/support/tinyfont.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/shapes/fontregistry.h"
#include "ui/text/qvtfontcombobox.h"

#include <QFontDatabase>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kFamilies = 2000;

// Installs the families once for the whole run; the count is what the
// database then lists.
int installFamilies()
{
    static const int listed = [] {
        benchApplication();
        for (int i = 0; i < kFamilies; ++i)
            QFontDatabase::addApplicationFontFromData(
                tinyTrueTypeFont(QStringLiteral("Bench Family %1").arg(i, 4, 10, QLatin1Char('0'))));
        return int(QFontDatabase::families().size());
    }();
    return listed;
}

AppPrefs &benchPrefs()
{
    static AppPrefs prefs;
    if (!appState().prefs)
        appState().prefs = &prefs;
    return *appState().prefs;
}

void BM_FavouriteAddedRebuildsOpenChoosers(benchmark::State &state)
{
    const int listed = installFamilies();
    if (listed < kFamilies) {
        state.SkipWithError("the tiny fonts were not installed");
        return;
    }
    AppPrefs &prefs = benchPrefs();
    auto textBar = std::make_unique<QVTFontComboBox>();
    auto editor = std::make_unique<QVTFontComboBox>();
    const FontEntry font = fontRegistry().systemFont(QStringLiteral("Bench Family 1000"));
    for (auto _ : state) {
        prefs.addFavoriteFont(font);
        state.PauseTiming();
        prefs.removeFavoriteFont(font);
        state.ResumeTiming();
    }
    state.counters["families"] = listed;
    state.counters["rows"] = textBar->count();
}
BENCHMARK(BM_FavouriteAddedRebuildsOpenChoosers)->Unit(benchmark::kMillisecond);

void BM_FontFamiliesBaseline(benchmark::State &state)
{
    const int listed = installFamilies();
    for (auto _ : state)
        benchmark::DoNotOptimize(QFontDatabase::families());
    state.counters["families"] = listed;
}
BENCHMARK(BM_FontFamiliesBaseline)->Unit(benchmark::kMillisecond);

} // namespace
