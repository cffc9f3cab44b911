// The window title, the undo texts, the font and tool-button sizes, and the
// dock options.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

// Passes each request about titles, actions, button sizes and dock options to leastForm under the
// method's own name. The methods share no state here and do not call one another, and the casts to
// void only keep the compiler from warning about unused parameters.
void MainWindow::updateWindowTitle(bool force)
{
    (void)force;
    leastForm("updateWindowTitle");
}

void MainWindow::syncToolActions()
{
    leastForm("syncToolActions");
}

void MainWindow::updateUndoRedoActions()
{
    leastForm("updateUndoRedoActions");
}

void MainWindow::applyFontSize(float size)
{
    (void)size;
    leastForm("applyFontSize");
}

void MainWindow::setToolButtonSize(int step)
{
    (void)step;
    leastForm("setToolButtonSize");
}

void MainWindow::setToolBarButtonSize(QToolBar *bar, int iconSize)
{
    (void)bar;
    (void)iconSize;
    leastForm("setToolBarButtonSize");
}

// The bar is not dereferenced here, and its size stays as the caller left it.
void MainWindow::fixToolButtonSizes(QToolBar *bar, int iconSize)
{
    (void)bar;
    (void)iconSize;
    leastForm("fixToolButtonSizes");
}

void MainWindow::buildDockOptions()
{
    leastForm("buildDockOptions");
}

void MainWindow::retranslateDockOptions()
{
    leastForm("retranslateDockOptions");
}

void MainWindow::markLabsAction(QAction *action)
{
    (void)action;
    leastForm("markLabsAction");
}
