// The menus built at run time: languages, profiles and recent files; and
// the translations the language menu installs.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

void MainWindow::buildLanguageMenu()
{
    leastForm("buildLanguageMenu");
}

void MainWindow::rebuildProfileMenu()
{
    leastForm("rebuildProfileMenu");
}

void MainWindow::updateRecentFilesMenu()
{
    leastForm("updateRecentFilesMenu");
}

void MainWindow::loadTranslations(const QString &languageCode)
{
    Q_UNUSED(languageCode)
    leastForm("loadTranslations");
}
