// Exporting a settings bundle that carries a 200 MB art library and ten
// material libraries, and importing it into an empty documents folder and
// again over the files already there, against copying the same files with
// QFile::copy: export and import read every file once and deflate or
// inflate it, so the copy is their floor.

#include "ui/dialogs/bundles/bundleexportdialog.h"

#include "app/core/appstate.h"
#include "bench/support/artlibraryfile.h"
#include "bench/support/benchapp.h"
#include "model/document/appprefs.h"
#include "model/document/artlibrary.h"
#include "model/layers/cutlibrary.h"
#include "tests/support/envguard.h"
#include "tests/support/settingsfolderguard.h"
#include "ui/dialogs/bundles/bundleimportdialog.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


namespace {

// Times a bundle export, a plain copy of the same files, and two kinds of import. The source files
// and the finished bundle are function-local statics, so each is made once, on first use and ahead
// of the timed loops, and stays on disk until the program ends. The export and import code points
// appState().prefs at a local AppPrefs while it works and then puts the old pointer back. Both
// import benchmarks run through runImport, which gives every iteration its own home directory.
constexpr int kGraphics = 2000;
constexpr int kBodyBytes = 100 * 1024; // preview and data together: 200 MB in all
constexpr int kLibraries = 10;
constexpr int kEntriesPerLibrary = 500;

// The files once per run: an art library whose graphics are noise (stored
// pictures barely compress), and ten cut libraries.
struct BundleFiles
{
    BundleFiles()
    {
        artPath = dir.filePath(QStringLiteral("Big.vtart"));
        // The fixed seed gives the same noise, and so the same compression work, in every run.
        QRandomGenerator noise(1234);
        const int half = kBodyBytes / 2;
        // fillRange counts 32-bit words, not bytes: half is 51200, so 12800 words fill each array.
        // half must stay a multiple of 4, or the last bytes would be left unfilled. If the write
        // fails, the constructor returns with libraries still empty although artPath is set.
        if (!writeArtLibraryFile(artPath, kGraphics, half, half, [&](int, QByteArray &preview, QByteArray &data) {
                noise.fillRange(reinterpret_cast<quint32 *>(preview.data()), half / 4);
                noise.fillRange(reinterpret_cast<quint32 *>(data.data()), half / 4);
            }))
            return;
        for (int l = 0; l < kLibraries; ++l) {
            CutLibrary library;
            // Material and thickness repeat together every 100 entries, the least common multiple
            // of 25 and 20. Entries 0 and 100 both get "Material 0" and 1.0, and only the text
            // "Entry 0" or "Entry 100" tells them apart.
            for (int e = 0; e < kEntriesPerLibrary; ++e)
                library.addEntry(QStringLiteral("Material %1").arg(e % 25), 1.0f + float(e % 20),
                                 QStringLiteral("Entry %1").arg(e), QString(), CutSetting(), false);
            const QString path = dir.filePath(QStringLiteral("Library%1.clb").arg(l));
            library.save(path);
            libraries << path;
        }
    }
    QTemporaryDir dir;
    QString artPath;
    QStringList libraries;
};

BundleFiles &files()
{
    // Built by the first caller, which then waits for some 200 MB to be written. Callers therefore
    // fetch it before their timed loop.
    static BundleFiles made;
    return made;
}

void BM_BundleExportArtAndLibraries(benchmark::State &state)
{
    benchApplication(); // before the dialog
    BundleFiles &source = files();
    QTemporaryDir settings;
    ScopedSettingsFolder folder(settings.path());
    AppPrefs prefs;
    prefs.materialLibraries = source.libraries;
    // prefs lives on this stack frame, so the old pointer has to be back in place on each way out,
    // the early return included. Otherwise appState() would keep a dangling pointer.
    AppPrefs *before = appState().prefs;
    appState().prefs = &prefs;
    if (!ArtLibrary::registerLibrary(source.artPath)) {
        state.SkipWithError("the art library did not load");
        appState().prefs = before;
        return;
    }
    // Made only after the library is registered and the preferences name the cut libraries, so
    // that refreshEntries can find both.
    BundleExportDialog dialog(nullptr, false);
    dialog.refreshEntries();
    const QString target = settings.filePath(QStringLiteral("out.vtzip"));
    for (auto _ : state) {
        if (!dialog.ExportBundle(target)) {
            state.SkipWithError("the export failed");
            break;
        }
        // Deleting the bundle stays outside the measured time, and each export starts without a
        // target file.
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
    // The registration outlives this function unless undone, and later benchmarks register or
    // import the same library.
    ArtLibrary::unloadLibrary(source.artPath);
    appState().prefs = before;
}
BENCHMARK(BM_BundleExportArtAndLibraries)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BundleExportFileCopyBaseline(benchmark::State &state)
{
    BundleFiles &source = files();
    QTemporaryDir target;
    QStringList all = source.libraries;
    all << source.artPath;
    for (auto _ : state) {
        for (const QString &path : all) {
            if (!QFile::copy(path, target.filePath(QFileInfo(path).fileName()))) {
                state.SkipWithError("the copy failed");
                return;
            }
        }
        // QFile::copy refuses to overwrite, so without this removal the second iteration would
        // fail on its first file.
        state.PauseTiming();
        for (const QString &path : all)
            QFile::remove(target.filePath(QFileInfo(path).fileName()));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BundleExportFileCopyBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bundle itself, written once by the export.
struct ExportedBundle
{
    // Runs one export under its own settings folder and preferences. path stays empty when the
    // library does not register or the export fails, and runImport reads that as the sign to skip.
    ExportedBundle()
    {
        benchApplication();
        BundleFiles &source = files();
        ScopedSettingsFolder folder(dir.path());
        AppPrefs prefs;
        prefs.materialLibraries = source.libraries;
        AppPrefs *before = appState().prefs;
        appState().prefs = &prefs;
        if (ArtLibrary::registerLibrary(source.artPath)) {
            BundleExportDialog dialog(nullptr, false);
            dialog.refreshEntries();
            path = dir.filePath(QStringLiteral("in.vtzip"));
            if (!dialog.ExportBundle(path))
                path.clear();
            ArtLibrary::unloadLibrary(source.artPath);
        }
        appState().prefs = before;
    }
    QTemporaryDir dir;
    QString path;
};

ExportedBundle &exported()
{
    static ExportedBundle made;
    return made;
}

// Opening checks every entry; Import extracts what is new. With the
// files in place the checks compare each one with its member instead.
void runImport(benchmark::State &state, bool filesInPlace)
{
    // Fetched before the folder and preferences below are replaced, so a first call that still has
    // to export does so in its own surroundings and outside the timing.
    const QString bundle = exported().path;
    if (bundle.isEmpty()) {
        state.SkipWithError("the export failed");
        return;
    }
    QTemporaryDir settings;
    ScopedSettingsFolder folder(settings.path());
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        // On Linux, QStandardPaths derives the user's folders from these two variables, so each
        // iteration starts with an empty documents folder. The guards are declared after home and
        // so end before it is deleted.
        EnvGuard homeGuard("HOME", home.path().toUtf8());
        EnvGuard xdgGuard("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
        AppPrefs prefs;
        AppPrefs *before = appState().prefs;
        appState().prefs = &prefs;
        // An untimed first import puts the files in place. Unloading afterwards lets the timed
        // dialog start with no art library loaded, as it does in the empty case.
        if (filesInPlace) {
            BundleImportDialog first(nullptr, bundle, false);
            first.findChild<QPushButton *>(QStringLiteral("pbImport"))->click();
            ArtLibrary::unloadAll();
        }
        state.ResumeTiming();
        {
            // The inner block ends the dialog before the libraries are unloaded, and counts its
            // construction and destruction in the measured time.
            BundleImportDialog dialog(nullptr, bundle, false);
            dialog.findChild<QPushButton *>(QStringLiteral("pbImport"))->click();
            if (!dialog.failures().isEmpty())
                state.SkipWithError("an entry failed");
        }
        state.PauseTiming();
        ArtLibrary::unloadAll();
        appState().prefs = before;
        state.ResumeTiming();
    }
}

void BM_BundleImportIntoEmptyDocuments(benchmark::State &state)
{
    runImport(state, false);
}
BENCHMARK(BM_BundleImportIntoEmptyDocuments)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BundleImportOverFilesInPlace(benchmark::State &state)
{
    runImport(state, true);
}
BENCHMARK(BM_BundleImportOverFilesInPlace)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
