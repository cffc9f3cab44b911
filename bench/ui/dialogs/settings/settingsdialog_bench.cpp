// Opening the settings dialog (construction to its first show), whose font
// box lists every scalable system family, beside listing the families alone.

#include "bench/support/benchapp.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "ui/dialogs/settings/settingsdialog.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The dialog reads the environment file under the home folder and the
// start-up record in the settings folder: both go to folders of the run.
struct DialogScene
{
    DialogScene()
    {
        benchApplication();
        savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        savedFolder = appState().settingsFolder;
        appState().settingsFolder = folder.path();
        savedPrefs = appState().prefs;
        appState().prefs = &prefs;
    }
    ~DialogScene()
    {
        appState().prefs = savedPrefs;
        appState().settingsFolder = savedFolder;
        qputenv("HOME", savedHome);
    }
    QTemporaryDir home, folder;
    QByteArray savedHome;
    QString savedFolder;
    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
};

void BM_SettingsDialogOpen(benchmark::State &state)
{
    DialogScene scene;
    for (auto _ : state) {
        SettingsDialog dialog;
        dialog.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(&dialog);
    }
}
BENCHMARK(BM_SettingsDialogOpen)->Unit(benchmark::kMillisecond);

void BM_SettingsDialogBaselineFontFamilies(benchmark::State &state)
{
    DialogScene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(QFontDatabase::families());
}
BENCHMARK(BM_SettingsDialogBaselineFontFamilies)->Unit(benchmark::kMillisecond);

} // namespace
