// New, Open, Save and Save As of projects, the dispatch of dropped and
// handed-over files by suffix, and the design import.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

#include <QMimeData>

// Takes the project requests of the window: loadProjectFile records the requested path in
// m_lastRequested, closeProject answers true, and isProjectSuffix tells project files from others
// by suffix. The menu slots each pass their own name to leastForm.
void MainWindow::newProject()
{
    leastForm("newProject");
}

bool MainWindow::closeProject()
{
    return true;
}

// The latest call wins, since each one overwrites m_lastRequested; the three flags do not change
// what is recorded. offerRestore() passes the path of the auto-save copy here and afterwards puts
// the project's own name into the document.
void MainWindow::loadProjectFile(const QString &path, bool remember, bool showNotes, bool noSwitchPrompt)
{
    Q_UNUSED(remember)
    Q_UNUSED(showNotes)
    Q_UNUSED(noSwitchPrompt)
    m_lastRequested = path;
}

bool MainWindow::saveProject(bool askForName)
{
    Q_UNUSED(askForName)
    leastForm("saveProject");
    return false;
}

void MainWindow::openFileBySuffix(const QMimeData *data, const Point2 &dropPoint)
{
    Q_UNUSED(data)
    Q_UNUSED(dropPoint)
    leastForm("openFileBySuffix");
}

void MainWindow::clearPrintAndCutState()
{
    leastForm("clearPrintAndCutState");
}

bool MainWindow::importFile(const QString &path, const Point2 &position, bool withUndo, bool quiet)
{
    Q_UNUSED(path)
    Q_UNUSED(position)
    Q_UNUSED(withUndo)
    Q_UNUSED(quiet)
    leastForm("importFile");
    return false;
}

bool MainWindow::isProjectSuffix(const QString &suffix)
{
    // The whole suffix is compared, without a dot and in either letter case: "VTRN2" matches,
    // while ".vtrn", "vtrn3" and an empty suffix do not.
    return suffix.compare(QLatin1String("vtrn"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("vtrn2"), Qt::CaseInsensitive) == 0;
}

void MainWindow::on_action_New_triggered()
{
    leastForm("on_action_New_triggered");
}

void MainWindow::on_action_Open_triggered()
{
    leastForm("on_action_Open_triggered");
}

void MainWindow::on_action_Save_triggered()
{
    leastForm("on_action_Save_triggered");
}

void MainWindow::on_actionSave_As_triggered()
{
    leastForm("on_actionSave_As_triggered");
}

void MainWindow::OpenRecentProject()
{
    leastForm("OpenRecentProject");
}
