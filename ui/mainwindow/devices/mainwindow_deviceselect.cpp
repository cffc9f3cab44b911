// Choosing the device and its port in the Laser dock: the device switch
// that tears the old protocol down before the next device is prepared, the
// port choice remembered per device, the port menu that hides and shows
// ports, the Devices button's reset and the Start-from mode.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/portdiscovery.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/devicelayers.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"
#include "ui/docks/laserfileswidget.h"
#include "ui/mainwindow/startup/windowgeometry.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPalette>

#include <algorithm>
#include <utility>
#include <memory>

namespace {

// Connection type ids of the ports this dock chooses.
constexpr int kSerialConnection = 0;
constexpr int kCdmConnection = 1;
constexpr int kLibUsbConnection = 5;

// The port combo's first item carries one of these as its data; its caption
// is translated.
const QLatin1String kAutoPort("(Auto)");
const QLatin1String kChoosePort("(Choose)");

constexpr int kAbsoluteCoordsMode = 2;
constexpr int kColourCueStep = 64;

} // namespace

LaserDevice *MainWindow::deviceOfCombo() const
{
    const AppPrefs *prefs = appState().prefs;
    const QVariant data = ui->cbDeviceList->currentData();
    if (!prefs || !data.isValid() || data.isNull())
        return nullptr;
    bool ok = false;
    const int index = data.toInt(&ok);
    if (!ok || index < 0 || index >= prefs->devices.size())
        return nullptr;
    return prefs->devices.at(index);
}

bool MainWindow::jobRunning() const
{
    const Protocol *protocol = appState().protocol;
    return protocol && (protocol->isBusy() || protocol->isPaused());
}

bool MainWindow::machineInUse() const
{
    const Protocol *protocol = appState().protocol;
    return jobRunning() || (protocol && protocol->isTransferring())
           || (m_laserFilesDock && m_laserFilesDock->isDeleting());
}

void MainWindow::showActiveDeviceInCombo()
{
    const AppPrefs *prefs = appState().prefs;
    const int index = prefs ? int(prefs->devices.items().indexOf(appState().device)) : -1;
    const bool held = std::exchange(m_deviceComboBusy, true);
    ui->cbDeviceList->setCurrentIndex(index < 0 ? -1 : ui->cbDeviceList->findData(index));
    m_deviceComboBusy = held;
}

void MainWindow::releaseActiveDevice()
{
    disconnectProtocol();
    storeLayersInDevice(false);
    storeDockVisibility();
    LaserEvent::send(DeviceChanged);
    appState().device = nullptr;
}

void MainWindow::on_cbDeviceList_currentIndexChanged(int)
{
    if (m_deviceComboBusy)
        return;
    // Each switch runs its events while the old pair goes: one that came
    // then would run to its end inside this one, which would then install
    // its stale device. It waits; this switch starts over with the list.
    if (m_deviceSwitching) {
        m_deviceSwitchAgain = true;
        return;
    }
    // A job is never cut off by a switch, nor the File List's deletion: the
    // combo keeps the device in force until it has ended or been stopped.
    if (machineInUse()) {
        showActiveDeviceInCombo();
        return;
    }
    toggleSidePanels(true);
    if (m_cutLibraryDock) {
        // A change noted before this switch began is not the new device's.
        if (!m_cutLibraryDock->deviceSwitching)
            m_cutLibraryDock->loadFailureShown = false;
        m_cutLibraryDock->deviceSwitching = true;
    }

    m_deviceSwitching = true;
    do {
        m_deviceSwitchAgain = false;
    } while (!switchToListedDevice());
    m_deviceSwitching = false;

    if (m_cutLibraryDock) {
        m_cutLibraryDock->deviceSwitching = false;
        m_cutLibraryDock->loadFailureShown = false;
    }
}

bool MainWindow::switchToListedDevice()
{
    // The old protocol and connection go before the next device is prepared.
    releaseActiveDevice();
    if (m_deviceSwitchAgain)
        return false;

    LaserDevice *device = deviceOfCombo();
    if (!device)
        return true;
    appState().device = device;
    applyDeviceCapabilities(device, QString(), false);
    if (m_deviceSwitchAgain)
        return false;
    updateWindowTitle(true);
    enumeratePorts();

    const int type = device->connectionTypeId;
    QString stored;
    device->getSettingString("CommPort", stored);
    if (type == kSerialConnection || type == kCdmConnection) {
        // The port name, exactly (case-sensitive); a port that is gone is
        // listed as missing under its name and stays the choice. With no
        // port remembered (a new device) the box stays on "(Choose)" or
        // "(Auto)": the first port listed may be anything wired to the
        // computer, and only the user knows which one is the machine.
        const int k = stored.isEmpty() ? 0 : std::max(ui->cbSerialPort->findData(stored), 0);
        {
            const bool held = std::exchange(m_deviceComboBusy, true);
            ui->cbSerialPort->setCurrentIndex(k);
            m_deviceComboBusy = held;
        }
        m_portInForce = ui->cbSerialPort->itemData(k).toString();
        if (type == kSerialConnection || k != 0)
            on_cbSerialPort_currentIndexChanged(k);
        if (m_deviceSwitchAgain)
            return false;
        ui->cbSerialPort->show();
    }
    if (!device->lastCamera.isEmpty() && m_cameraDock)
        m_cameraDock->selectCameraById(device->lastCamera);

    // A device with no remembered port connects on a second pass, unless
    // the port choice above has just connected it and stored its port.
    QString nowStored;
    device->getSettingString("CommPort", nowStored);
    const bool choosesPort = type == kSerialConnection || type == kCdmConnection;
    if (!choosesPort || (stored.isEmpty() && nowStored.isEmpty()))
        applyDeviceCapabilities(device, QString(), true);
    return !m_deviceSwitchAgain;
}

void MainWindow::storePortChoice(LaserDevice *device, const QString &chosen)
{
    if (!device)
        return;
    if (chosen.isEmpty())
        device->removeSetting("CommPort");
    else
        device->setSettingString("CommPort", chosen);
}

void MainWindow::on_cbSerialPort_currentIndexChanged(int)
{
    if (m_deviceComboBusy)
        return;
    AppState &state = appState();
    if (const Connection *connection = state.connection) {
        const int type = connection->connectionType();
        if (type != kSerialConnection && type != kCdmConnection && type != kLibUsbConnection)
            return;
    }
    // A port change mid-job would tear the connection down under the job:
    // the box shows the port in force again.
    if (machineInUse()) {
        const bool held = std::exchange(m_deviceComboBusy, true);
        ui->cbSerialPort->setCurrentIndex(std::max(ui->cbSerialPort->findData(m_portInForce), 0));
        m_deviceComboBusy = held;
        return;
    }
    const QString port = ui->cbSerialPort->currentData().toString();
    // The box lists the ports of the device in force; while the device list
    // already shows another, its switch is still to run and this choice is
    // for neither.
    LaserDevice *device = deviceOfCombo();
    if (!device || (m_deviceSwitchAgain && device != state.device))
        return;
    m_portInForce = port;
    // Its waits hold a device switch off as a switch's own do.
    const bool inSwitch = std::exchange(m_deviceSwitching, true);
    disconnectProtocol();
    const QString chosen = port == kAutoPort ? QString() : port;
    applyDeviceCapabilities(device, chosen, true);
    // Only a port that connected is remembered ("(Choose)" like a port), and
    // only while the device it was chosen for is still the one in force.
    if (state.protocol && state.device == device)
        storePortChoice(device, chosen);
    m_deviceSwitching = inSwitch;
    // A switch asked for meanwhile runs now; within a switch, that switch
    // starts over.
    if (!inSwitch && m_deviceSwitchAgain)
        on_cbDeviceList_currentIndexChanged(ui->cbDeviceList->currentIndex());
}

QMenu *MainWindow::buildSerialPortMenu()
{
    const AppState &state = appState();
    if (!state.device || state.device->connectionTypeId != kSerialConnection || !state.prefs)
        return nullptr;
    const QStringList &excludes = state.prefs->serialPortExcludes;
    const QString port = ui->cbSerialPort->currentData().toString();

    auto menu = std::make_unique<QMenu>(this);
    if (!port.isEmpty() && port != kChoosePort) {
        if (showExcludedPorts() && excludes.contains(port))
            menu->addAction(tr("Include %1").arg(port), this, &MainWindow::on_SerialIncludePort);
        else if (!excludes.contains(port))
            menu->addAction(tr("Exclude %1").arg(port), this, &MainWindow::on_SerialExcludePort);
    }
    if (!excludes.isEmpty()) {
        if (showExcludedPorts())
            menu->addAction(tr("Hide Excluded"), this, &MainWindow::on_SerialHideExcluded);
        else
            menu->addAction(tr("Show Excluded"), this, &MainWindow::on_SerialShowExcluded);
    }
    if (menu->isEmpty())
        return nullptr;
    return menu.release();
}

void MainWindow::on_cbSerialPort_customContextMenuRequested(const QPoint &pos)
{
    const std::unique_ptr<QMenu> menu(buildSerialPortMenu());
    if (menu)
        menu->exec(ui->cbSerialPort->mapToGlobal(pos));
}

void MainWindow::on_SerialExcludePort()
{
    AppPrefs *prefs = appState().prefs;
    const QString port = ui->cbSerialPort->currentData().toString();
    if (!prefs || prefs->serialPortExcludes.contains(port))
        return;
    prefs->serialPortExcludes.append(port);
    on_SerialHideExcluded();
}

void MainWindow::on_SerialIncludePort()
{
    AppPrefs *prefs = appState().prefs;
    const QString port = ui->cbSerialPort->currentData().toString();
    if (!prefs || !prefs->serialPortExcludes.contains(port))
        return;
    prefs->serialPortExcludes.removeAll(port);
    on_SerialHideExcluded();
}

void MainWindow::on_SerialShowExcluded()
{
    setShowExcludedPorts(true);
    forgetPortExcludeFileRead();
    on_cbDeviceList_currentIndexChanged(ui->cbDeviceList->currentIndex());
}

void MainWindow::on_SerialHideExcluded()
{
    setShowExcludedPorts(false);
    forgetPortExcludeFileRead();
    on_cbDeviceList_currentIndexChanged(ui->cbDeviceList->currentIndex());
}

void MainWindow::on_pbDevices_customContextMenuRequested(const QPoint &)
{
    // Switching to the same device again resets its connection.
    on_cbDeviceList_currentIndexChanged(ui->cbDeviceList->currentIndex());
}

void MainWindow::setStartFromColour(int mode)
{
    QColor colour = palette().color(QPalette::WindowText);
    if (mode != kAbsoluteCoordsMode)
        colour.setRed(std::min(255, colour.red() + kColourCueStep));
    else
        colour.setGreen(std::min(255, colour.green() + kColourCueStep));
    QPalette cue = ui->cbCutOrigin->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        cue.setBrush(group, QPalette::Text, QBrush(colour, Qt::SolidPattern));
    ui->cbCutOrigin->setPalette(cue);
}

void MainWindow::on_cbCutOrigin_currentIndexChanged(int index)
{
    const int mode = startFromMode();
    ProjectDocument *document = appState().document;
    if (document && index >= 0 && !m_startFromBusy) {
        // The next new document starts from the mode chosen last.
        ::setStartFromMode(document->optimizeSettings, mode, appState().prefs);
        if (const AppPrefs *prefs = appState().prefs; prefs && prefs->saveJobOriginPrefsToProject)
            document->modified = true;
        LaserEvent::send(RepaintCanvas);
        ui->owJobOrigin->setEnabled(document->optimizeSettings.cutOrigin != kAbsoluteCoordsMode);
    }
    setStartFromColour(mode);
    if (mode == kAbsoluteCoordsMode)
        ui->cbSelectionOrigin->setEnabled(false);
    else if (ui->cbCutSelected->isChecked())
        ui->cbSelectionOrigin->setEnabled(true);
}
