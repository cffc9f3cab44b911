// The program and file commands: exit, a new instance, the profile
// manager, the settings folder, importing preferences and their backups,
// the debug log, the language menu, the partner pages, the window-size
// check and the commands that do nothing.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "app/core/onlineaddresses.h"
#include "model/document/backuphandler.h"
#include "model/document/projectdocument.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/backups/backupbrowser.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/help/desktopurl.h"
#include "ui/prefs/preferencefiles.h"
#include "ui/profiles/profiles.h"

#include "ui_mainwindow.h"

#include <QScreen>
#include <QUrl>
#include <QWindow>

#include <memory>

void MainWindow::on_actionExit_triggered()
{
    // Goes through the window's close event, just as its close button does, so a close that is
    // refused there also stops Exit.
    close();
}

void MainWindow::on_actionNew_Window_triggered()
{
    launchNewInstance(appState().settingsFolder, false, QString());
}

void MainWindow::on_actionProfile_Manager_triggered()
{
    execProfileManager(false);
    // The menu is rebuilt whatever the manager's outcome, since profiles may have changed before
    // it was closed.
    rebuildProfileMenu();
}

void MainWindow::on_actionOpen_prefs_folder_triggered()
{
    // fromLocalFile() turns the path into a proper file URL, which also copes with spaces and
    // drive letters.
    openDesktopUrl(QUrl::fromLocalFile(appState().settingsFolder));
}

void MainWindow::on_actionImport_Prefs_triggered()
{
    const QString path = choosePrefsImportFile(true);
    if (!path.isEmpty())
        importPrefsFile(path);
}

void MainWindow::on_actionLoad_Prefs_Backup_triggered()
{
    const ProjectDocument *doc = appState().document;
    // The check comes before the browser opens. No document at all counts the same as an empty
    // one, and only a project with content stops the import.
    if (doc && !doc->isEmpty()) {
        showAlertWarning(tr("Load Preferences Backup"),
                         tr("You may not import preferences with an active project. Please select "
                            "File > New from the menu and try again."),
                         false, false, this);
        return;
    }
    // Declared before the browser, which is given its address: locals are destroyed in reverse
    // order, so the handler outlives the dialog.
    const PrefsBackupHandler handler;
    std::unique_ptr<BackupBrowser> browser = makeDialog<BackupBrowser>(this, &handler);
    // Accepting the dialog is not enough, as it can be accepted with no backup selected.
    if (execDialog(*browser) == QDialog::Accepted && !browser->selectedPath().isEmpty())
        importPrefsFile(browser->selectedPath());
}

void MainWindow::on_actionEnable_Debug_Log_toggled(bool arg1)
{
    enableDebugLog(arg1);
}

void MainWindow::slotLanguageChanged(QAction *action)
{
    if (!action)
        return;
    // The translations are loaded before the event goes out, so that whoever reacts to it already
    // finds the new texts. The action's data carries the language to load.
    loadTranslations(action->data().toString());
    LaserEvent::send(DeviceChanged);
}

void MainWindow::on_actionOmbrel_Labs_triggered()
{
    openDesktopUrl(QUrl(onlineAddresses().partnerHome));
}

void MainWindow::on_actionMaintenance_Guides_triggered()
{
    openDesktopUrl(QUrl(onlineAddresses().partnerMaintenanceGuides));
}

void MainWindow::on_doWindowSizeCheck()
{
    // tabifiedDockWidgets() lists the other docks in the same tab group. If the cuts and laser
    // docks share a group of three, each reports 2, the sizes match and the layout is left alone.
    // Only unequal groups in a window that is too tall bring back the default docks.
    if (tabifiedDockWidgets(ui->dwCuts).size() == tabifiedDockWidgets(ui->dwLaser).size())
        return;
    if (isWindowTooTall())
        arrangeDefaultDocks(true);
}

// A debugging aid; its action stays hidden and disabled.
void MainWindow::on_actionInspect_Project_Shapes_triggered() {}

void MainWindow::CheckLinuxArch() {}

void MainWindow::action_measureToolClosed(int result)
{
    Q_UNUSED(result)
}

void MainWindow::ShowMachineStatusMsg() {}

