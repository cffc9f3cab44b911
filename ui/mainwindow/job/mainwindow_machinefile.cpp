// Running or storing a machine file the user picks: read whole, handed to
// the controller under its own name, the project's job name kept.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/statictables.h"
#include "model/document/laserdevice.h"
#include "platform/memorystatus.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/machine/heldmachine.h"
#include "ui/mainwindow/job/jobroadrules.h"
#include "ui/mainwindow/job/machinefilerun.h"

#include <QFileInfo>

uint64_t (*MainWindow::availableMemory)() = readAvailableMemory;

void MainWindow::sendMachineFile(bool upload)
{
    AppState &state = appState();
    Protocol *protocol = state.protocol;
    if (!protocol)
        return;
    if (!protocol->isReady() && !protocol->isDevicePresent()) {
        showAlertCritical(tr("No device found"), tr("The laser does not appear to be connected to your computer"),
                          false, false, this);
        return;
    }
    const QString type = protocol->machineFileType();
    const QString filter = jobroad::machineFileFilter(type, protocol->machineFileFilter(), QString()).filter;
    LaserDevice *device = state.device;
    QString folder;
    if (device)
        device->getSettingString("LastMachineFilePath", folder);
    const HeldMachine held;
    const QString path =
        getFileNameExt(this, tr("Open %1").arg(type), filter, folder, FileDialogOpenFile, QString(), QString())
            .value(0);
    if (path.isEmpty() || !held.stillActiveOrSay(this))
        return;
    if (device)
        device->setSettingString("LastMachineFilePath", QFileInfo(path).absolutePath());

    QByteArray data;
    if (readMachineFile(path, availableMemory(), data) == MachineFileRead::OpenFailed) {
        showAlertCritical(tr("Open failed"), tr("%1 was unable to open '%2'").arg(productName(), path), false, false,
                          this);
        return;
    }

    // The controller stores the job under the file's name; the project's
    // own name comes back whatever the transfer did.
    QByteArray &jobName = state.lastControllerFileName;
    const QByteArray kept = jobName;
    jobName = machineFileJobName(path);
    int result = 0;
    if (!data.isEmpty())
        result = upload ? protocol->uploadFile(data, true, true) : protocol->sendJobData(data, true, false);
    jobName = kept;
    // As the job road's Start and Send: a refusal before anything was sent
    // (1) is the protocol's to say.
    if (result == 2)
        showTransferFailed();
}

