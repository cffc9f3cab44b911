// The program's entry: wires up the layers and the crash handler, hands a
// file to a running instance or else runs the splash, main window and loop.

#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "app/core/mainwindowobject.h"
#include "app/core/settingsfolders.h"
#include "app/core/statictables.h"
#include "app/program/crashreport.h"
#include "app/program/splashpicture.h"
#include "app/program/startup.h"
#include "app/program/supportdata.h"
#include "app/program/vtapplication.h"
#include "geometry/printcut/printcutregistration.h"
#include "model/document/appprefs.h"
#include "model/document/envsettings.h"
#include "model/document/projectfile_shapes_read.h"
#include "model/document/shapefilewriter.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/imagecache.h"
#include "model/shapes/shape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undomanager.h"
#include "platform/fileassociations.h"
#include "platform/timerfunctions.h"
#include "platform/vantormutex.h"
#include "ui/alerts/alerthooks.h"
#include "ui/alerts/plainmessage.h"
#include "ui/dialogs/devices/gettargetfilenamedialog.h"
#include "ui/docks/artlibraryui.h"
#include "ui/help/supportdataprovider.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/nestwindowservices.h"
#include "ui/prefs/preferencefiles.h"
#include "ui/profiles/profiles.h"
#include "ui/progressdialogs.h"
#include "ui/theme/core_theme.h"
#include "ui/theme/stylesheets.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QPalette>
#include <QSplashScreen>
#include <QStyleHints>
#include <QThread>

#include <clocale>
#include <memory>

namespace {

// Progress messages go out only while the debug log is on.
void progress(const char *text)
{
    if (debugLogFlag.load())
        qDebug().noquote() << text;
}

void collectUndoNames(QStringList &undoNames, QStringList &redoNames)
{
    const UndoManager &undo = *appState().undoManager;
    for (MinNode *n = undo.undoList.head; n; n = n->next)
        undoNames << static_cast<UndoNode *>(n)->name();
    for (MinNode *n = undo.redoList.head; n; n = n->next)
        redoNames << static_cast<UndoNode *>(n)->name();
}

void showCrashMessage(const QString &title, const QString &text)
{
    showPlainMessage(title.toLocal8Bit().constData(), "%s", text.toLocal8Bit().constData());
}

void openFileInMainWindow(const QString &path)
{
    if (auto *window = qobject_cast<MainWindow *>(mainWindowObject()))
        window->loadProjectFile(path, true, true, false);
}

enum class SystemScheme { Light, Dark, Unknown };

SystemScheme systemColorScheme()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Light:
        return SystemScheme::Light;
    case Qt::ColorScheme::Dark:
        return SystemScheme::Dark;
    default:
        return SystemScheme::Unknown;
    }
#else
    // Qt 6.4 does not report the scheme; the platform palette tells it.
    const QPalette pal = QGuiApplication::palette();
    return pal.color(QPalette::Window).lightness() > pal.color(QPalette::WindowText).lightness()
        ? SystemScheme::Light
        : SystemScheme::Dark;
#endif
}

} // namespace

int main(int argc, char **argv)
{
    installLayerServices();
    installProgressDialogs();
    installAlertBoxes();
    installProtocolDialogs();
    installArtLibraryUi();
    installNestWindowServices();
    // Fatal signals write the crash log and end the process with 1.
    setUndoNamesProvider(collectUndoNames);
    setCrashMessageSink(showCrashMessage);
    installCrashHandler();

    setPreviousMessageHandler(qInstallMessageHandler(debugMessageHandler));
    // Named here so the linker keeps the shape file code: without it projects
    // would load and save without their shapes.
    installShapeReadHooks();
    installShapeFileWriter();
    appState().toolModel.connectParts();
    // Text layouts mirror glyphs by the current device's origin flags.
    setTextMirrorReader([] {
        const AppPrefs *prefs = appState().prefs;
        return prefs ? TextMirrorFlags{prefs->mirrorX, prefs->mirrorY} : TextMirrorFlags();
    });
    // Every curve flattening of the shapes follows "OutputTolerance".
    setOutputToleranceReader([] {
        const AppPrefs *prefs = appState().prefs;
        return prefs ? prefs->outputTolerance : 0.05f;
    });
    installThemeListReaders();
    const StartOptions options = parseStartArguments(argc, argv);
    if (options.debugLog)
        enableDebugLog(true);

    // Before the application object, so the variables take effect.
    EnvSettings env;
    env.apply();

    QCoreApplication::setApplicationName(productName());
    auto app = std::make_unique<VTApplication>(argc, argv);
    // Qt took the C library's locale from the environment; numbers in files
    // must not follow it.
    std::setlocale(LC_NUMERIC, "C");
    VTApplication::setFileOpenHandler(openFileInMainWindow);
    QApplication::setStyle(QStringLiteral("fusion"));

    // The built-in themes are resources: registered before the theme is built.
    Q_INIT_RESOURCE(vt_res);
    const SystemScheme scheme = systemColorScheme();
    const bool systemDark = scheme != SystemScheme::Light;

    AppState &state = appState();
    settingsFolder();

    auto theme = std::make_unique<Core_Theme>();
    auto styleSheets = std::make_unique<StyleSheets>();
    state.theme = theme.get();
    state.styleSheets = styleSheets.get();
    applyStartupTheme(*theme, *styleSheets, systemDark);

    QGuiApplication::setApplicationDisplayName(programTitle());

    // The record is made with the flag on, so the settings dialog can offer it.
    if (!startupSettingsExist(state.settingsFolder))
        writeReuseSingleInstance(state.settingsFolder, true);
    const StartupSettings settings = readStartupSettings(state.settingsFolder);
    if (!settings.vendorKey.isEmpty())
        state.vendorKeys = QStringList{settings.vendorKey};
    VantorMutex mutex(instanceMutexName());
    if (!options.forceNew) {
        setFirstInstance(!mutex.exists());
        if (settings.reuseSingleInstance && sendToRunningInstance(argc, argv, mutex)) {
            progress("2nd instance detected");
            app.reset();
            return 0;
        }
    }

    progress("No 2nd instance detected");
    // A further instance started with "--forcenew" finds the lock taken and
    // runs without holding it.
    mutex.create();
    progress("Mutex created");

    loadTimerLibrary();
    progress("Timer functions linked");

    const bool splashDark = theme->isApplied() ? theme->colorScheme() == 1 : scheme == SystemScheme::Dark;
    const QImage splashImage = buildSplashPicture(splashDark, settings.vendorKey);
    progress("Splash image created");
    const QPixmap splashShown = splashPixmap(splashImage);

    QCoreApplication::processEvents();
    progress("Events processed");

    registerFileAssociations();
    progress("File associations set");

    const bool stopAfterStart = resolveStartupProfile();
    offerPreferencesTransfer();

    auto splash = std::make_unique<QSplashScreen>(splashShown);
    QElapsedTimer splashClock;
    if (!stopAfterStart) {
        splashClock.start();
        splash->show();
    }

    // Print-and-cut targets are kept for the whole run.
    auto printCut = std::make_unique<PrintCutRegistration>();
    setPrintCutRegistration(printCut.get());

    auto window = std::make_unique<MainWindow>();
    window->setFirstInstance(isFirstInstance());
    progress("Main window created");

    int exitCode = 0;
    if (stopAfterStart) {
        splash->close();
    } else {
        while (splashClock.nsecsElapsed() < 1'250'000'000)
            QThread::msleep(100);

        const QJsonObject prefs = state.prefs ? state.prefs->toJson() : QJsonObject();
        setSupportDataText(buildSupportData(appVersionText(), prefs));
        // The Help menu builds a fresh report from the preferences as they are then.
        setSupportDataProvider([] {
            const AppPrefs *now = appState().prefs;
            return buildSupportData(appVersionText(), now ? now->toJson() : QJsonObject());
        });

        window->show();
        progress("Main window shown");
        splash->close();
        exitCode = app->exec();
    }

    setMainWindowObject(nullptr);
    LaserEvent::setReceiver(nullptr);
    mutex.release();
    unloadTimerLibrary();
    window.reset();
    setPrintCutRegistration(nullptr);
    printCut.reset();
    splash.reset();
    state.styleSheets = nullptr;
    state.theme = nullptr;
    styleSheets.reset();
    theme.reset();
    app.reset();
    return exitCode;
}
