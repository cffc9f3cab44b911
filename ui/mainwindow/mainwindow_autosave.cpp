// Auto-save: the timer's check, the copy and the restore marker, their
// removal, and the start-up offer of a copy left by a crash.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

void MainWindow::autoSaveTick()
{
    autoSave();
}

void MainWindow::autoSave()
{
    leastForm("autoSave");
}

void MainWindow::removeRestoreFiles()
{
    leastForm("removeRestoreFiles");
}

void MainWindow::removeRestoreMarker()
{
    leastForm("removeRestoreMarker");
}

void MainWindow::offerRestore()
{
    leastForm("offerRestore");
}

QString MainWindow::restoreMarkerPath()
{
    return QString();
}

QString MainWindow::untitledAutoSavePath()
{
    return QString();
}

QString MainWindow::namedAutoSavePath(const QString &projectPath)
{
    Q_UNUSED(projectPath)
    return QString();
}

void MainWindow::runStartupChecks()
{
    leastForm("runStartupChecks");
}
