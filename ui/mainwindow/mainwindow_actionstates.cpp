// Which editing and drawing actions can apply now.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

void MainWindow::updateActionStates()
{
    leastForm("updateActionStates");
}

void MainWindow::setDrawingActionsEnabled(bool enabled)
{
    (void)enabled;
    leastForm("setDrawingActionsEnabled");
}
