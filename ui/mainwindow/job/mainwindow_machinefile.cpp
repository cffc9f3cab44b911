// Running or storing a machine file the user picks.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

void MainWindow::sendMachineFile(bool upload)
{
    (void)upload;
    leastForm("sendMachineFile");
}
