// Print-and-cut alignment and the rotary state read back from the machine.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

void MainWindow::updatePrintAndCutAlignment()
{
    leastForm("updatePrintAndCutAlignment");
}

void MainWindow::applyRotaryState(bool applyMirror)
{
    (void)applyMirror;
    leastForm("applyRotaryState");
}
