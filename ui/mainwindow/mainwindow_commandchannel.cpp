// The local command channel: a UDP socket on 127.0.0.1 that takes the hand-over
// of the program's own second start.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"
#include "app/core/instanceport.h"

namespace {

quint16 s_commandPort = kInstancePort;

} // namespace

quint16 MainWindow::commandPort()
{
    return s_commandPort;
}

void MainWindow::setCommandPort(quint16 port)
{
    s_commandPort = port;
}

bool MainWindow::bindCommandSocket()
{
    leastForm("bindCommandSocket");
    return false;
}

void MainWindow::readCommandData()
{
    leastForm("readCommandData");
}
