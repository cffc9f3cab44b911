// The Material Library dock: refilling the library choice from 20 listed
// libraries of 2000 entries each (every device switch and rename does it),
// against reading the same files' bytes; rebuilding the tree and applying
// the units on a library of 10 000 entries, against loading that library.

#include "bench/support/benchapp.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/layers/cutlibrary.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times two jobs of the material library panel, each beside a plain file operation on the same
// data: refilling the library choice beside reading the listed files, and rebuilding the tree with
// its units beside loading the large library. The first call of files() writes all the libraries
// to a temporary folder, and later calls reuse them. The panel benchmarks also swap the
// program-wide preferences for their own, and the tree benchmark fills the shared current library
// and empties it afterwards.
constexpr int kListed = 20;
constexpr int kListedEntries = 2000;
constexpr int kLargeEntries = 10000;

void fill(CutLibrary &library, int entries)
{
    CutSetting settings;
    // Material and thickness repeat together every 200 entries, the least common multiple of 40
    // and 25. Thickness runs from 0.5 to 12.5, so 2000 entries put 10 cuts under each pair and 10
    // 000 put 50.
    for (int i = 0; i < entries; ++i)
        library.addEntry(QStringLiteral("Material %1").arg(i % 40), float(1 + i % 25) * 0.5f,
                         QStringLiteral("Cut %1").arg(i), QString(), settings, false);
}

struct Files
{
    Files()
    {
        for (int n = 0; n < kListed; ++n) {
            CutLibrary library;
            library.displayName = QStringLiteral("Library %1").arg(n);
            fill(library, kListedEntries);
            listed << dir.filePath(QStringLiteral("lib%1.clb").arg(n));
            library.save(listed.last());
        }
        CutLibrary library;
        fill(library, kLargeEntries);
        large = dir.filePath(QStringLiteral("large.clb"));
        library.save(large);
    }
    QTemporaryDir dir;
    QStringList listed;
    QString large;
};

Files &files()
{
    static Files f;
    return f;
}

// The program-wide preferences for one benchmark.
struct ScopedPrefs
{
    // The old pointer is saved before the body replaces it. Declare this ahead of the panel:
    // locals are destroyed in reverse order, so the panel goes while these preferences still
    // exist.
    ScopedPrefs() : saved(appState().prefs) { appState().prefs = &prefs; }
    ~ScopedPrefs() { appState().prefs = saved; }
    AppPrefs prefs;
    AppPrefs *saved;
};

void BM_CutLibraryRefillChoice(benchmark::State &state)
{
    benchApplication();
    Files &f = files();
    ScopedPrefs scoped;
    scoped.prefs.materialLibraries = f.listed;
    CutLibraryWidget panel;
    for (auto _ : state) {
        panel.populateLibraryChoice();
        benchmark::DoNotOptimize(panel.findChild<QComboBox *>()->count());
    }
}
BENCHMARK(BM_CutLibraryRefillChoice)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CutLibraryBaselineReadListedBytes(benchmark::State &state)
{
    Files &f = files();
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString &path : f.listed) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_CutLibraryBaselineReadListedBytes)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CutLibraryRebuildTreeAndUnits(benchmark::State &state)
{
    benchApplication();
    Files &f = files();
    ScopedPrefs scoped;
    CutLibrary loaded;
    loaded.load(f.large);
    CutLibrary &current = *appState().cutLibrary;
    current.assign(loaded);
    CutLibraryWidget panel;
    for (auto _ : state) {
        panel.rebuildTree(false);
        panel.applyUnits();
    }
    // The current library belongs to the program state and outlives this benchmark, so its 10 000
    // entries are replaced with none.
    const CutLibrary empty;
    current.assign(empty);
}
BENCHMARK(BM_CutLibraryRebuildTreeAndUnits)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CutLibraryBaselineLoad(benchmark::State &state)
{
    Files &f = files();
    for (auto _ : state) {
        // A new object per pass means each load starts from an empty library.
        CutLibrary library;
        benchmark::DoNotOptimize(library.load(f.large));
    }
}
BENCHMARK(BM_CutLibraryBaselineLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
