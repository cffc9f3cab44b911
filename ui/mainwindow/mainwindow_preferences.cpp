// Applying the preferences, the SHX fonts, preference imports and the
// default layout.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/shapes/shxfontfolder.h"
#include "ui/mainwindow/leastform.h"

#include <QScreen>
#include <QWindow>

// Reloads the SHX fonts from the folder named in the preferences, compares the window's minimum
// height with its screen, and sends the layout reset action on to restoreDefaultLayout. The font
// reload reads appState().prefs directly, so the preferences must exist before it runs.
void MainWindow::applyPreferences(bool force)
{
    Q_UNUSED(force)
    leastForm("applyPreferences");
}

void MainWindow::finishPreferencesSetup()
{
    leastForm("finishPreferencesSetup");
}

void MainWindow::loadShxFonts()
{
    // Assigned on every load: a result other than Missing clears the flag left by an earlier one.
    m_shxFolderMissing =
        reloadShxFontFolder(appState().prefs->shxFontFolder) == ShxFolderResult::Missing;
}

bool MainWindow::importPrefsFile(const QString &path)
{
    Q_UNUSED(path)
    leastForm("importPrefsFile");
    return false;
}

void MainWindow::importPrefsFromDialog(bool flag)
{
    Q_UNUSED(flag)
    leastForm("importPrefsFromDialog");
}

void MainWindow::checkLanguageAction(const QString &languageCode)
{
    Q_UNUSED(languageCode)
    leastForm("checkLanguageAction");
}

void MainWindow::restoreDefaultLayout()
{
    leastForm("restoreDefaultLayout");
}

void MainWindow::arrangeDefaultDocks(bool tall)
{
    Q_UNUSED(tall)
    leastForm("arrangeDefaultDocks");
}

bool MainWindow::isWindowTooTall() const
{
    const QWindow *window = windowHandle();
    // windowHandle() is null until the native window exists; the answer is then false.
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        return false;
    // The larger of the set minimum and the layout's hint counts: with 700 and 900 on a screen
    // 1080 high, the result is true once 900 exceeds 1080 less kTallWindowMargin. An exact fit
    // gives false.
    return qMax(minimumHeight(), minimumSizeHint().height()) > screen->geometry().height() - kTallWindowMargin;
}

void MainWindow::ProfileSelect_Triggered()
{
    leastForm("ProfileSelect_Triggered");
}

void MainWindow::on_actionReset_to_Default_Layout_triggered()
{
    restoreDefaultLayout();
}
