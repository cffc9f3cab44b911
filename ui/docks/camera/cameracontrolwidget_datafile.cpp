// The camera data file (".vtcm"): the current device's camera keys written
// as one indented JSON object, and read back into the device.

#include "ui/docks/camera/cameracontrolwidget.h"

#include "app/core/appstate.h"
#include "app/core/atomicfile.h"
#include "model/document/appprefs.h"
#include "model/document/cameradatakeys.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/machine/heldmachine.h"
#include "ui/wizards/camera/cameramachinedata.h"
#include "vision/cameracap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

// Moves a device's camera settings to and from a JSON file, working on the single key list held by
// cameradata. Export copies the listed keys that the device has into an object and writes it in
// one step; import looks up the same keys, checks each value and stores the accepted ones. Entries
// outside the list are neither written nor read. Import then hands accepted values to the machine
// before the dock is refreshed, and reports problems last.
QStringList CameraControlWidget::cameraDataKeys()
{
    return cameradata::keys();
}

void CameraControlWidget::on_actionExport_Camera_Settings_triggered()
{
    LaserDevice *device = appState().device;
    if (!device)
        return;
    QJsonObject data;
    // Counts how many of the first three listed keys the device has. The check below relies on
    // those three standing at the front of the list, so reordering it changes what counts as
    // complete.
    int lensKeys = 0;
    const QStringList &keys = cameradata::keys();
    for (int i = 0; i < int(keys.size()); ++i) {
        const QString &key = keys[i];
        const auto found = device->settings.constFind(key);
        // A key the device lacks is left out of the file, not written as null, so an import of
        // that file leaves the receiving device's own value alone.
        if (found == device->settings.constEnd())
            continue;
        data.insert(key, *found);
        if (i < 3)
            ++lensKeys;
    }
    // With two of the three leading keys present the count is 2 and nothing is saved, however many
    // later keys were found.
    if (lensKeys < 3) {
        showAlertCritical(tr("Camera data is incomplete"),
                          tr("You likely haven't finished the camera calibration process - there is not "
                             "enough data to save"),
                          false, false, this);
        return;
    }
    const QByteArray bytes = QJsonDocument(data).toJson(QJsonDocument::Indented);

    AppPrefs *prefs = appState().prefs;
    const QStringList chosen =
        getFileNameExt(this, tr("Export Camera Data"), tr("Camera Calibration Files (*.vtcm)"),
                       prefs ? prefs->lastExportPath : QString(), FileDialogSaveFile, QString(),
                       QStringLiteral("vtcm"));
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    const QString path = chosen.first();
    // The folder is remembered before the write, so it is kept even if the write then fails.
    if (prefs)
        prefs->lastExportPath = QFileInfo(path).absolutePath();

    // Written beside the target and renamed over it: a failed write keeps the old file.
    QString reason;
    if (!writeFileAtomically(path, bytes, &reason))
        showAlertCritical(tr("Error opening file"),
                          withWriteReason(tr("An error occurred opening the file to write"), reason), false, false,
                          this);
}

void CameraControlWidget::on_actionImport_Camera_Settings_triggered()
{
    LaserDevice *device = appState().device;
    if (!device)
        return;
    AppPrefs *prefs = appState().prefs;
    // Taken before the dialog opens, because the dialog runs events and the active machine can
    // change while it is up. The check after it stops the values from going into a device that is
    // no longer the chosen one.
    const HeldMachine held;
    const QStringList chosen =
        getFileNameExt(this, tr("Import Camera Data"), tr("Camera Calibration Files (*.vtcm)"),
                       prefs ? prefs->lastImportPath : QString(), FileDialogOpenFile, QString(), QString());
    // The order of the tests matters: a cancelled dialog returns before the machine check gets a
    // chance to show its message.
    if (chosen.isEmpty() || chosen.first().isEmpty() || !held.stillActiveOrSay(this))
        return;
    QFile file(chosen.first());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showAlertCritical(tr("File open failed"), tr("An error occurred opening the camera data file"), false,
                          false, this);
        return;
    }
    const QByteArray text = file.readAll();
    file.close();
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parsed);
    // Text that does not parse gives an empty object, so the loop below finds no key and the parse
    // error is reported at the end.
    const QJsonObject data = document.object();

    QStringList refused;
    bool imported = false;
    bool anyKey = false;
    for (const QString &name : cameradata::keys()) {
        const auto found = data.constFind(name);
        if (found == data.constEnd())
            continue;
        anyKey = true;
        // Values are judged one by one. With five known keys and one refused, four are stored and
        // the warning names the fifth.
        const QString why = cameradata::refusal(name, *found);
        if (!why.isEmpty()) {
            refused << QStringLiteral("%1 (%2)").arg(name, why);
            continue;
        }
        device->settings.insert(name, *found);
        imported = true;
    }

    // The reload reads the camera data of a machine that keeps its own; it
    // must find the imported values there, not the machine's older ones.
    if (imported)
        writeCameraDataToMachine(appState().protocol, this);
    // The refresh runs on every path that gets this far, also when nothing was imported, and
    // before the warnings, which would otherwise hold it up until they are closed.
    applyDeviceCameraDefaults();
    resetCameraCalibrationState(m_calibration);
    readyForCapture(cameraCap().hasDevice());
    const QString shown = QDir::toNativeSeparators(chosen.first());
    if (parsed.error != QJsonParseError::NoError)
        showAlertWarning(tr("Camera data not imported"),
                         tr("%1 is not a camera data file (%2 at character %3). Nothing was imported.")
                             .arg(shown, parsed.errorString())
                             .arg(parsed.offset),
                         false, false, this);
    else if (!anyKey)
        showAlertWarning(tr("Camera data not imported"),
                         tr("%1 holds no camera data. Nothing was imported.").arg(shown), false, false, this);
    else if (!refused.isEmpty())
        showAlertWarning(tr("Camera data not imported"),
                         tr("These values of the camera data file were not usable and were not imported: %1")
                             .arg(refused.join(QStringLiteral(", "))),
                         false, false, this);
}
