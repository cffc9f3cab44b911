// What a lived-in settings folder adds to start-up, offscreen: the theme
// from the folder, the main window's construction and its first show, with
// a real prefs.ini, 250 preference backups, hotkeys.json, docs.json and a
// user theme, against the same start on an empty folder in the same run.
// The application object is made once per process (Qt allows one), so each
// run starts right after it.

#include "bench/support/benchapp.h"

#include "app/core/appstate.h"
#include "app/core/instanceport.h"
#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/support/settingsfolderguard.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/theme/core_theme.h"
#include "ui/theme/stylesheets.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The preferences of someone who has used the program for a while: a few
// machines, recent files and fonts.
QByteArray livedInPrefs()
{
    AppPrefs prefs;
    for (int i = 0; i < 6; ++i) {
        auto *device = new LaserDevice;
        device->name = i == 0 ? QStringLiteral("No Machine") : QStringLiteral("GRBL");
        device->displayName = QStringLiteral("Machine %1").arg(i);
        device->connectionTypeId = i == 0 ? 10 : 0;
        device->width = 400.0f + float(i) * 100.0f;
        device->height = 300.0f + float(i) * 50.0f;
        device->lastDevLibraryPath = QStringLiteral("/home/maker/libraries/machine%1.clb").arg(i);
        prefs.devices.append(device);
    }
    prefs.defaultDevice = 0;
    for (int i = 0; i < AppPrefs::MaxRecentFiles; ++i)
        prefs.addRecentFile(QStringLiteral("/home/maker/projects/job%1.vtrn2").arg(i));
    prefs.lastLibraryPath = QStringLiteral("/home/maker/libraries/plywood.clb");
    prefs.lastAcceptedEULA = QStringLiteral("0123456789abcdef");
    return QJsonDocument(prefs.storedJson()).toJson();
}

void fillSettingsFolder(const QString &root)
{
    const QByteArray prefs = livedInPrefs();
    writeFile(root + QStringLiteral("/prefs.ini"), prefs);
    const QString backups = root + QStringLiteral("/backup/prefs");
    QDir().mkpath(backups);
    const QDateTime first(QDate(2026, 1, 1), QTime(9, 0));
    for (int i = 0; i < 250; ++i)
        writeFile(backups + QLatin1Char('/') + first.addSecs(qint64(i) * 3671).toString(QStringLiteral("yyyyMMdd_hhmmss")) +
                      QStringLiteral(".vtprefs"),
                  prefs);
    writeFile(root + QStringLiteral("/hotkeys.json"),
              R"({"actionSelect": "Ctrl+Alt+F9", "actionStartLaser": "Alt+S", "actionFrame_Selection": "Alt+F"})");
    QJsonObject docs;
    for (int i = 0; i < 120; ++i)
        docs.insert(QStringLiteral("Topic%1").arg(i), QStringLiteral("https://docs.example/topic/%1").arg(i));
    writeFile(root + QStringLiteral("/docs.json"), QJsonDocument(docs).toJson());

    QDir().mkpath(root + QStringLiteral("/themes"));
    QFile light(Core_Theme::lightResource());
    QJsonObject theme;
    if (light.open(QIODevice::ReadOnly))
        theme = QJsonDocument::fromJson(light.readAll()).object();
    theme.insert(QStringLiteral("Name"), QStringLiteral("Workshop"));
    const QString themePath = root + QStringLiteral("/themes/Workshop.json");
    writeFile(themePath, QJsonDocument(theme).toJson());
    writeFile(root + QStringLiteral("/themes/theme.ini"), themePath.toUtf8());
}

void startUp(benchmark::State &state, bool livedIn)
{
    benchApplication();
    QTemporaryDir folder;
    if (livedIn)
        fillSettingsFolder(folder.path());
    ScopedSettingsFolder scope(folder.path());
    // A free loopback port: the bench never takes the program's own.
    MainWindow::setCommandPort(0);
    AppState &app = appState();
    for (auto _ : state) {
        Core_Theme theme;
        StyleSheets sheets;
        app.theme = &theme;
        app.styleSheets = &sheets;
        applyStartupTheme(theme, sheets, false);
        auto *window = new MainWindow;
        QMetaObject::invokeMethod(window, "main_first_shown", Qt::DirectConnection);
        benchmark::DoNotOptimize(window);
        state.PauseTiming();
        delete window;
        app.theme = nullptr;
        app.styleSheets = nullptr;
        state.ResumeTiming();
    }
    MainWindow::setCommandPort(kInstancePort);
}

void BM_StartUpEmptySettingsFolder(benchmark::State &state)
{
    startUp(state, false);
}
BENCHMARK(BM_StartUpEmptySettingsFolder)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartUpLivedInSettingsFolder(benchmark::State &state)
{
    startUp(state, true);
}
BENCHMARK(BM_StartUpLivedInSettingsFolder)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
