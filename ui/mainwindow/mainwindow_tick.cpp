// The 250 ms tick: the command socket, the tool time-out and the queued
// protocol messages.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

#include <QTimerEvent>

void MainWindow::timerEvent(QTimerEvent *event)
{
    QMainWindow::timerEvent(event);
}
