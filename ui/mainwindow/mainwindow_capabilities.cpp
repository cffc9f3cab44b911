// Device activation: the protocol and connection of the chosen device, the
// controls its controller's capabilities allow, and simple mode.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "ui/layerlistcommands.h"
#include "ui/mainwindow/leastform.h"
#include "ui/quicklayersettings.h"

void MainWindow::applyDeviceCapabilities(LaserDevice *device, const QString &port, bool connectNow)
{
    Q_UNUSED(device)
    Q_UNUSED(port)
    Q_UNUSED(connectNow)
    const Protocol *protocol = appState().protocol;
    const bool nonGalvo = !(protocol && protocol->isGalvo());
    m_layerCommands->nonGalvoDevice = nonGalvo;
    m_quickSettings->nonGalvoDevice = nonGalvo;
    // Also shows or hides the list's Air column.
    m_quickSettings->updateDeviceLayerControls();
}

void MainWindow::applySimpleMode(bool simple)
{
    Q_UNUSED(simple)
    leastForm("applySimpleMode");
}

void MainWindow::setCameraCaptureEnabled(bool enabled)
{
    Q_UNUSED(enabled)
    leastForm("setCameraCaptureEnabled");
}

void MainWindow::setRotaryOutputMirror(bool mirror)
{
    Q_UNUSED(mirror)
    leastForm("setRotaryOutputMirror");
}

void MainWindow::setConsoleFlag(bool on)
{
    Q_UNUSED(on)
    leastForm("setConsoleFlag");
}
