// The unit labels and ranges, the selection fields and the settings the
// window stores.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

void MainWindow::applyUnitsToUi()
{
    leastForm("applyUnitsToUi");
}

void MainWindow::updateSelectionFields()
{
    leastForm("updateSelectionFields");
}

void MainWindow::syncHeightFields()
{
    leastForm("syncHeightFields");
}

void MainWindow::storeUiSettings()
{
    leastForm("storeUiSettings");
}

void MainWindow::showFilletRadius(bool show)
{
    (void)show;
    leastForm("showFilletRadius");
}
