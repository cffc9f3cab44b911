// How the window takes over the preferences (at construction, when they
// change, after an import), the SHX fonts, the default dock and tool-bar
// layout, and starting another instance on a settings profile.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/statictables.h"
#include "model/document/appprefs.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/shxfontfolder.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/bundles/bundleimportdialog.h"
#include "ui/docks/artbrowser.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/docks/consolewidget.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"
#include "ui/docks/laserfileswidget.h"
#include "ui/docks/macrodock.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/docks/shapepropertieswidget.h"
#include "ui/docks/variabletextwidget.h"
#include "ui/prefs/preferencefiles.h"
#include "ui/profiles/profiles.h"
#include "ui/text/qtextoptions.h"
#include "ui/widgets/qnumentry.h"
#include "ui/widgets/qxycontrol.h"
#include "vision/cameracap.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <optional>
#include <utility>

namespace {

// A dock taken out of the layout comes back at (10, 10) at its smallest.
void placeAtMinimum(QWidget *widget)
{
    widget->setGeometry(10, 10, widget->minimumWidth(), widget->minimumHeight());
}

} // namespace

// Carries the preferences into the window's controls. With force set, nothing is read and the
// settings in memory are applied as they stand; otherwise the file, or the newest backup, is
// loaded first. It covers only what needs no fonts, cameras or device list: finishPreferencesSetup
// does those, and importPrefsFile runs it after this method.
void MainWindow::applyPreferences(bool force)
{
    AppState &state = appState();
    // 1. A file that does not load leaves the settings in force.
    PrefsRestore restore;
    const bool loaded = force || loadPreferencesOrNewestBackup(&restore);
    // A later reload that reads cleanly must not take back a note not yet said.
    if (const QString note = prefsRestoreNote(restore); !note.isEmpty())
        m_prefsRestoreNote = note;
    // While the window is still hidden the note is only kept; main_first_shown says it once the
    // window is up.
    if (isVisible())
        sayPrefsRestore();
    if (!loaded) {
        m_prefsLoadFailed = true;
        return;
    }
    AppPrefs *prefs = state.prefs;
    if (!prefs)
        return;
    // The kept layers' held values went to the log as they were read; the
    // status line says so once.
    if (m_statusLabel2)
        sayHeldValues(std::exchange(prefs->heldLayers, {}));

    // 2.
    on_actionZoom_to_Page_triggered();
    if (m_canvas)
        m_canvas->setShowLaserPosition(prefs->showLaserPosition);
    ui->pbShowLaserPos->setChecked(prefs->showLaserPosition);

    // 3.
    syncHeightFields();

    // 4.
    setStartFromMode(prefs->cutOrigin(), false);

    // 5.
    if (prefs->highDpi) {
        // Size and font value come from the same pair of settings in either branch.
        // main_first_shown makes the same choice for the font, so the two places have to agree.
        setToolButtonSize(prefs->toolButtonSizeHDPI);
        applyFontSize(prefs->displayFontOffsetHDPI);
    } else {
        setToolButtonSize(prefs->toolButtonSize);
        applyFontSize(prefs->displayFontHeight);
    }

    // 6.
    const bool inch = state.deviceUnits.mode > 1;
    // The device's unit modes are reduced to the two these controls know: 0 and 1 give 0, 2 and
    // above give 1. finishPreferencesSetup splits them the same way for the dock padding.
    if (m_positionControl)
        m_positionControl->setUnitMode(inch ? 1 : 0);
    if (m_sizeControl)
        m_sizeControl->setUnitMode(inch ? 1 : 0);
    ui->actionLock_Aspect->setChecked(prefs->lockAspect);
    if (m_editOrigin)
        m_editOrigin->setOrigin(prefs->anchorH, prefs->anchorV);

    // 7.
    const QString language =
        prefs->language.isEmpty() ? languageCodeOfLocale(systemLocaleName()) : prefs->language;
    // Returns at once when the language is already the current one. Otherwise it may write the
    // code back to the preferences, so an empty setting can turn into the system's language here;
    // "language" is a copy and is not affected.
    loadTranslations(language);
    checkLanguageAction(language);

    // 8.
    if (prefs->saveDragHandleStates) {
        // With saveDragHandleStates off, the four handle switches are left as they are and not
        // reset.
        m_showMove->setChecked(prefs->showMoveHandles);
        m_showScale->setChecked(prefs->showScaleHandles);
        m_showRotate->setChecked(prefs->showRotateHandles);
        m_showShear->setChecked(prefs->showShearHandles);
    }

    // 9.
    if (m_macroDock)
        m_macroDock->refresh();
    if (m_artBrowser)
        m_artBrowser->reloadLibraries();
    if (debugLogFlag)
        qDebug("Preferences loaded");
}

// Gives the word after "--devname", or an empty string when the switch is absent or comes last.
// For "app --devname Shop" the switch is at 1, 2 is below the size of 3, and the result is "Shop".
// commandLineFile skips the same pair, so the device name is not taken for a project file.
QString MainWindow::deviceNameArgument(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--devname"));
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

// Does the part of the set-up that loads fonts, cameras and the device list. It reads no
// preferences file itself but works from those in memory, so they have to be loaded before it is
// called; without any it does nothing.
void MainWindow::finishPreferencesSetup()
{
    AppPrefs *prefs = appState().prefs;
    if (!prefs)
        return;

    // 1.
    loadShxFonts();
    // The font combo box reloads these whenever it lists them; until it has,
    // a project's texts are looked up among the fonts loaded here.
    fontRegistry().loadSystemFonts();
    // Favourites are looked up among the loaded fonts, so this has to follow loadSystemFonts. The
    // SHX favourites were already added inside loadShxFonts.
    applyFontFavourites(false);
    if (debugLogFlag)
        qDebug("SHX fonts loaded");

    // 2.
    CameraCap &camera = cameraCap();
    // The preference is the reverse of the switch: default capture on means WinRT off. The choice
    // is made before the sources are cleared and created again, and the camera list is filled
    // last, from the new sources.
    camera.SetUseWinRT(!prefs->useDefaultCameraCapture);
    camera.ClearSources();
    camera.CreateSources();
    if (m_cameraDock)
        m_cameraDock->fillCameraList();
    if (debugLogFlag)
        qDebug("Camera library initialized");

    // 3.
    updateWindowTitle(true);
    applyTextDefaults(true, true);
    {
        // The guard is put back to its former value and not simply to false, so a caller that
        // already holds it still does afterwards.
        const bool guard = std::exchange(m_updateGuard, true);
        if (m_dockMoveAsGroup)
            m_dockMoveAsGroup->setChecked(prefs->dockMoveAsGroup);
        if (m_dockLockInner)
            m_dockLockInner->setChecked(prefs->dockLockInner);
        if (m_dockPadding) {
            m_dockPadding->setUnitMode(appState().deviceUnits.mode > 1 ? 1 : 0);
            m_dockPadding->setValueInUnits(prefs->dockPadding, 0);
        }
        m_updateGuard = guard;
    }
    applyUnitsToUi();
    updateRecentFilesMenu();

    // 4.
    reloadDeviceList(deviceNameArgument(QCoreApplication::arguments()));

    // 5.
    fillStartFromCombo();
    rebuildLayerTree();
    applySimpleMode(prefs->simpleMode);
    if (m_moveDock)
        m_moveDock->moveWidget()->updateUnits();

    // 6.
    ui->pbStart->setFocusPolicy(prefs->noStartKeyboardFocus ? Qt::NoFocus : Qt::StrongFocus);
}

void MainWindow::applyTextDefaults(bool font, bool height)
{
    const AppPrefs *prefs = appState().prefs;
    if (!m_textOptions || !prefs)
        return;
    // std::nullopt marks a default that was not asked for, which keeps it apart from an empty font
    // name or a height of 0.
    m_textOptions->setNewTextDefaults(font ? std::optional(prefs->defaultFontName) : std::nullopt,
                                      height ? std::optional(prefs->defaultFontHeight) : std::nullopt);
    m_textOptions->updateControls();
}

void MainWindow::applyFontFavourites(bool shx)
{
    const AppPrefs *prefs = appState().prefs;
    if (!prefs)
        return;
    FontRegistry &registry = fontRegistry();
    // Each call handles one kind, so the system and SHX favourites can be added separately, right
    // after their own fonts are loaded.
    const QMap<QString, FontEntry> &loaded = shx ? registry.shxFonts : registry.systemFonts;
    // The preferences name a favourite by its exact family and kind.
    for (const FontEntry &favourite : prefs->fontFavorites) {
        if (favourite.isShx() != shx)
            continue;
        // The registry's maps are keyed by the family in lower case, so the lookup ignores case
        // and the comparison after it does not. A favourite "arial" finds the entry of "Arial" but
        // is not added, because the family differs.
        const auto it = loaded.constFind(favourite.family.toLower());
        if (it != loaded.cend() && it->family == favourite.family)
            registry.addFavorite(favourite.family, shx);
    }
}

void MainWindow::loadShxFonts()
{
    const AppPrefs *prefs = appState().prefs;
    const ShxFolderResult result = reloadShxFontFolder(prefs ? prefs->shxFontFolder : QString());
    // Only remembered here; main_first_shown reports a missing folder and clears the flag. Each
    // load sets it anew, so a later load that finds its folder also takes the report back.
    m_shxFolderMissing = result == ShxFolderResult::Missing;
    if (result == ShxFolderResult::Loaded)
        applyFontFavourites(true);
    // Sent whatever the result was, so that listeners to font changes refresh. qGuiApp is null
    // when no GUI application exists.
    if (qGuiApp)
        emit qGuiApp->fontDatabaseChanged();
}

// Takes over a preferences file or hands a bundle to its own dialog. The order matters for a plain
// file: the device is released, then the file is replaced, then the settings are applied and the
// set-up finished.
bool MainWindow::importPrefsFile(const QString &path)
{
    // Bundles are told by their ending, in lower case only, and before the path is checked for
    // existence. The result is true once the dialog has been opened, whatever the user did in it.
    if (path.endsWith(QLatin1String("vtzip")) || path.endsWith(QLatin1String("vtvendor"))) {
        openBundleImportDialog(path, this, false);
        return true;
    }
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    storeUiSettings();
    // A refusal has already shown its own warning, so false is returned without another message.
    if (!releaseDeviceForPreferences())
        return false;
    // The old file stays whole when the copy fails, and the settings in
    // force stay with it, their device connected again.
    if (!replacePrefsFile(path)) {
        showAlertCritical(tr("Import Preferences"),
                          tr("The preferences could not be read from:\n%1").arg(path), false, false, this);
        // The slot is called directly because the combo box still has the same index, and setting
        // it again would emit no change.
        on_cbDeviceList_currentIndexChanged(ui->cbDeviceList->currentIndex());
        return false;
    }
    // force is false so that the file just copied into place is actually read.
    applyPreferences(false);
    finishPreferencesSetup();
    return true;
}

void MainWindow::sayPrefsRestore()
{
    if (m_prefsRestoreNote.isEmpty())
        return;
    // The note is taken out before the alert opens, so it is said once, even if this method is
    // called again while the alert is showing.
    const QString note = std::exchange(m_prefsRestoreNote, QString());
    showAlertWarning(tr("Preferences Not Read"), note, false, false, this);
}

// True means that the action must not go on and that the user has been told why. "what" is the
// start of the sentence: "The device list cannot be changed" continues with " while a job is
// running."
bool MainWindow::refusedWhileInUse(const QString &title, const QString &what)
{
    if (!machineInUse())
        return false;
    // machineInUse() covers more than jobs, so when no job is running the text names the file
    // transfer or deletion instead.
    const QString text =
        jobRunning()
            ? tr("%1 while a job is running.\nStop the job or wait until it has finished, then try again.").arg(what)
            : tr("%1 while the machine takes a file or deletes its files.\nWait until it has finished, then try "
                 "again.")
                  .arg(what);
    showAlertWarning(title, text, false, false, this);
    return true;
}

bool MainWindow::releaseDeviceForPreferences()
{
    // Loading replaces the device records the active protocol works on:
    // never under a running job, and the protocol goes first, as on a
    // device switch.
    if (refusedWhileInUse(tr("Import Preferences"), tr("Preferences cannot be imported")))
        return false;
    releaseActiveDevice();
    return true;
}

bool MainWindow::deviceListHeldByJob()
{
    // Despite the name, this is also true while the machine takes or deletes files. It shows the
    // warning itself.
    return refusedWhileInUse(tr("Devices"), tr("The device list cannot be changed"));
}

bool MainWindow::releaseDeviceForDeviceList()
{
    // The commit deletes every device record, the active protocol's too.
    if (deviceListHeldByJob())
        return false;
    // From here on there is no active device, so a caller that gets true can replace the records;
    // on false it must leave them alone.
    releaseActiveDevice();
    return true;
}

void MainWindow::importPrefsFromDialog(bool flag)
{
    const QString path = choosePrefsImportFile(flag);
    if (!path.isEmpty())
        importPrefsFile(path);
}

void MainWindow::checkLanguageAction(const QString &languageCode)
{
    // value() gives null for a language without a file in the folder, and the mark then stays
    // where it was. setChecked() emits no triggered(), so slotLanguageChanged is not set off from
    // here.
    if (QAction *action = m_languageActions.value(languageCode))
        action->setChecked(true);
}

void MainWindow::on_actionReset_to_Default_Layout_triggered()
{
    restoreDefaultLayout();
}

void MainWindow::restoreDefaultLayout()
{
    // 1.
    const std::initializer_list<QToolBar *> bars = {ui->tbMain,      ui->tbTools,     ui->tbBoolTools,
                                                    ui->tbArrangement, ui->tbArrangeLong, ui->tbNumericEdits,
                                                    ui->tbText,      ui->tbCutPalette, ui->tbModes,
                                                    ui->tbDocking};
    // All bars leave the layout before the first is added, because each one added goes behind
    // those already in its area; a bar still in its old place would upset the order. Removing a
    // bar also hides it, which is why step 4 shows them again.
    for (QToolBar *bar : bars)
        removeToolBar(bar);
    removeDockWidget(m_artBrowser);

    // 2.
    addToolBar(Qt::TopToolBarArea, ui->tbMain);
    addToolBar(Qt::TopToolBarArea, ui->tbArrangement);
    addToolBar(Qt::TopToolBarArea, ui->tbArrangeLong);
    // Starts the second row at the top. The bars added to that area afterwards land there, the
    // last two included, while the first three stay in the upper row.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, ui->tbNumericEdits);
    addToolBar(Qt::TopToolBarArea, ui->tbText);
    addToolBar(Qt::BottomToolBarArea, ui->tbCutPalette);
    addToolBar(Qt::LeftToolBarArea, ui->tbTools);
    addToolBar(Qt::LeftToolBarArea, ui->tbBoolTools);
    addToolBar(Qt::TopToolBarArea, ui->tbModes);
    addToolBar(Qt::TopToolBarArea, ui->tbDocking);

    // 3.
    m_artBrowser->hide();
    placeAtMinimum(m_artBrowser);
    arrangeDefaultDocks(isWindowTooTall());
    // The art browser gets its place in the left area but is closed again, so it appears there
    // when the user opens it.
    addDockWidget(Qt::LeftDockWidgetArea, m_artBrowser);
    m_artBrowser->setFloating(false);
    m_artBrowser->hide();

    // 4.
    for (QToolBar *bar : bars)
        bar->setVisible(bar != ui->tbArrangeLong);

    // 5.
    const Protocol *protocol = appState().protocol;
    // Without a protocol this and the two flags below are false, and the docks that depend on them
    // are disabled and hidden. This has to come after arrangeDefaultDocks, which makes these docks
    // visible.
    const bool console = protocol && protocol->supportsConsole();
    m_consoleDock->setEnabled(console);
    m_consoleDock->setVisible(console);
    m_macroDock->setEnabled(false);
    m_macroDock->setVisible(console);
    const bool files = protocol && protocol->supportsControllerFiles();
    m_laserFilesDock->setEnabled(files);
    m_laserFilesDock->setVisible(files);
    m_laserFilesDock->setAvailable(files);
    const bool jog = protocol && !protocol->isGalvo();
    m_moveDock->setEnabled(jog);
    m_moveDock->setVisible(jog);
}

void MainWindow::arrangeDefaultDocks(bool tall)
{
    // 1. and 2.
    const std::initializer_list<QDockWidget *> docks = {
        ui->dwCuts,         ui->dwLaser,           m_moveDock,          m_consoleDock,   m_macroDock,
        m_laserFilesDock,   m_variableTextDock,    m_shapePropertiesDock, m_cutLibraryDock};
    // Every dock is taken out before the first is put back, so no tab group or split of the old
    // layout survives.
    for (QDockWidget *dock : docks) {
        removeDockWidget(dock);
        placeAtMinimum(dock);
    }

    // 3.
    addDockWidget(Qt::RightDockWidgetArea, ui->dwCuts);
    // tabifyDockWidget needs a dock that already has its place, so dwCuts was added first and the
    // others join its stack.
    for (QDockWidget *dock : std::initializer_list<QDockWidget *>{m_moveDock, m_consoleDock, m_macroDock,
                                                                  m_laserFilesDock, m_variableTextDock,
                                                                  m_shapePropertiesDock})
        tabifyDockWidget(ui->dwCuts, dock);

    // 4.
    if (tall) {
        tabifyDockWidget(ui->dwCuts, ui->dwLaser);
        tabifyDockWidget(ui->dwCuts, m_cutLibraryDock);
    } else {
        // The laser dock goes below the cuts and starts a second stack with the library. In the
        // tall case everything shares one stack, which needs less height.
        addDockWidget(Qt::RightDockWidgetArea, ui->dwLaser, Qt::Vertical);
        tabifyDockWidget(ui->dwLaser, m_cutLibraryDock);
    }
    for (QDockWidget *dock : docks) {
        // Removing a dock hid it, so each is shown again, except the variable text dock, which
        // keeps its tab place but starts closed.
        dock->setFloating(false);
        dock->setVisible(dock != m_variableTextDock);
    }
    m_cameraDock->hide();
    // Tabs added later would otherwise lie in front. dwLaser is raised only when it has a stack of
    // its own; in the shared one it would cover the cuts.
    ui->dwCuts->raise();
    if (!tall)
        ui->dwLaser->raise();
}

bool MainWindow::isWindowTooTall() const
{
    const QWindow *window = windowHandle();
    const QScreen *screen = window ? window->screen() : nullptr;
    // Before the window has a native handle there is no screen to measure, and the layout with two
    // stacks is used.
    if (!screen)
        return false;
    // The larger of the set minimum and the layout's own hint decides. With 700 and 900 on a
    // screen 1080 high, 900 is compared, and the window is too tall once the margin exceeds 180.
    return qMax(minimumHeight(), minimumSizeHint().height()) > screen->geometry().height() - kTallWindowMargin;
}

void MainWindow::ProfileSelect_Triggered()
{
    // sender() is the menu entry that was chosen; called directly and not through a signal, there
    // is none and nothing is started.
    const auto *action = qobject_cast<const QAction *>(sender());
    if (!action)
        return;
    // The key rebuildProfileMenu stored in the action.
    QString key = action->data().toString();
    // The default profile's entry stands for the configuration folder.
    if (key == defaultProfileKey() || key == activeProfile().key)
        key.clear();
    launchProfileInstance(key, false);
}
