// The checks that run once the window has shown: the licence, a usable
// machine (or none), the restore offer of a project a crash left, and the
// daily update check; also the machine-control service the constructor
// makes.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocoldescriptor.h"
#include "app/core/appstate.h"
#include "app/core/statictables.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/devicesdialog.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/devices/smalldevicedialogs.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/help/eulaviewer.h"
#include "ui/machine/core_machinecontrol.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QTimer>

namespace {

// Leaves the event loop; the entry's teardown then ends the process with
// the code, so the instance lock and the log close as on any other exit.
void leaveEventLoop(int code)
{
    QCoreApplication::exit(code);
}

} // namespace

void (*MainWindow::exitProgram)(int code) = leaveEventLoop;
int (*MainWindow::dayOfYear)() = [] { return QDate::currentDate().dayOfYear(); };

void MainWindow::createMachineControl()
{
    auto *control = new Core_MachineControl(this);
    appState().machineControl = control;
    m_moveDock->moveWidget()->connectMachineControl();
}

int MainWindow::countUsableDevices()
{
    const AppPrefs *prefs = appState().prefs;
    if (!prefs)
        return 0;
    int count = 0;
    for (qsizetype i = 0; i < prefs->devices.size(); ++i) {
        if (ProtocolDescriptor::findByName(prefs->devices.at(i)->name))
            ++count;
    }
    return count;
}

void MainWindow::addNoMachineDevice()
{
    AppState &state = appState();
    AppPrefs *prefs = state.prefs;
    if (!prefs)
        return;
    auto *device = new LaserDevice(ProtocolDescriptor::firstDevice());
    device->displayName = QStringLiteral("No Machine");
    // Millimetres with speeds per minute, on the device and as the default.
    device->setSettingInt("Units", 1);
    prefs->devices.append(device);
    prefs->simpleMode = false;
    prefs->setUnits(1);
    prefs->setDefaultUnits(1);
    applySimpleMode(false);
    LaserEvent::send(DeviceChanged);
    LaserEvent::send(DeviceListChanged);
}

void MainWindow::runStartupChecks()
{
    // 1. The licence: a text not accepted yet is shown; declining ends here.
    auto viewer = makeDialog<EULAViewer>(this);
    if (!viewer->isAccepted()) {
        if (execDialog(*viewer) != QDialog::Accepted) {
            showAlertWarning(tr("%1 EULA").arg(productName()),
                             tr("In order to continue using %1, you must accept the End User License Agreement. "
                                "%1 will now close.")
                                 .arg(productName()),
                             false, false, this);
            exitProgram(0);
            return;
        }
    }
    viewer.reset();

    // 2. and 3. A machine, or the choice to work without one.
    if (countUsableDevices() == 0) {
        auto devices = makeDialog<DevicesDialog>(this, true);
        execDialog(*devices);
    }
    if (countUsableDevices() == 0) {
        auto initial = makeDialog<InitialDeviceDialog>(this);
        const int result = execDialog(*initial);
        if (result == InitialDeviceDialog::AskAgain) {
            QTimer::singleShot(0, this, &MainWindow::runStartupChecks);
            return;
        }
        if (result != InitialDeviceDialog::NoMachine) {
            exitProgram(0);
            return;
        }
        addNoMachineDevice();
    } else if (m_firstInstance) {
        // 4. A second instance would offer the first one's crash copy.
        offerRestore();
    }

    // 5.
    runUpdateCheck();
}

void MainWindow::runUpdateCheck()
{
    AppPrefs *prefs = appState().prefs;
    if (!prefs || !prefs->autoCheckForUpdates || notesPending || prefs->devices.size() == 0)
        return;
    // The day's number within its year only, as stored.
    const int today = dayOfYear();
    if (today == prefs->lastUpdateCheck)
        return;
    prefs->lastUpdateCheck = today;
    QTimer::singleShot(2000, this, &MainWindow::start_auto_update_check);
}

