// The job log: one row per started job and per successful send.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

void MainWindow::appendJobLog(const QString &sentFile)
{
    (void)sentFile;
    leastForm("appendJobLog");
}
