// The device list, the port list and the Start-from modes, and the combo
// slots that switch them.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

void MainWindow::enumeratePorts()
{
    leastForm("enumeratePorts");
}

void MainWindow::disconnectProtocol()
{
    leastForm("disconnectProtocol");
}

void MainWindow::reloadDeviceList(const QString &preferredName)
{
    Q_UNUSED(preferredName)
    leastForm("reloadDeviceList");
}

// No valid item of the Start-from combo yet: absolute coordinates.
int MainWindow::startFromMode()
{
    return 2;
}

void MainWindow::setStartFromMode(int mode, bool warn)
{
    Q_UNUSED(mode)
    Q_UNUSED(warn)
    leastForm("setStartFromMode");
}

void MainWindow::fillStartFromCombo()
{
    leastForm("fillStartFromCombo");
}

void MainWindow::on_cbSerialPort_currentIndexChanged(int)
{
    leastForm("on_cbSerialPort_currentIndexChanged");
}

void MainWindow::on_cbDeviceList_currentIndexChanged(int)
{
    leastForm("on_cbDeviceList_currentIndexChanged");
}

void MainWindow::on_cbCutOrigin_currentIndexChanged(int)
{
    leastForm("on_cbCutOrigin_currentIndexChanged");
}
