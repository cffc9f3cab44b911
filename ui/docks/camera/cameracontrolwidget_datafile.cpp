// The camera data file (".vtcm"): the current device's camera keys written
// as one indented JSON object, and read back into the device.

#include "ui/docks/camera/cameracontrolwidget.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/filedialogs.h"
#include "vision/cameracap.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

enum class KeyKind { Boolean, Number, Integer, Numbers };

struct CameraKey
{
    const char *name;
    KeyKind kind;
    int minCount = 0; // arrays only
    int maxCount = 0;
};

// In the file's order.
const CameraKey kCameraKeys[] = {
    {"cameraIsFisheye", KeyKind::Boolean},   {"cameraMatrix", KeyKind::Numbers, 9, 9},
    {"distortionMatrix", KeyKind::Numbers, 4, 14}, {"inversePerspective", KeyKind::Numbers, 9, 9},
    {"mapScale", KeyKind::Number},           {"cameraSizeX", KeyKind::Integer},
    {"cameraSizeY", KeyKind::Integer},       {"isHeadCamera", KeyKind::Boolean},
    {"cameraScale", KeyKind::Number},        {"cameraOffsetX", KeyKind::Number},
    {"cameraOffsetY", KeyKind::Number},      {"cameraHeadZStart", KeyKind::Number},
    {"cameraResolutionX", KeyKind::Number},  {"cameraResolutionY", KeyKind::Number},
    {"backgroundAdjust", KeyKind::Numbers, 4, 4},
};

// Whether a file's value is one the device's readers can use; anything else
// would read as a missing key and throw away the working calibration.
bool usable(const CameraKey &key, const QJsonValue &value)
{
    switch (key.kind) {
    case KeyKind::Boolean:
        return value.isBool();
    case KeyKind::Number:
        return value.isDouble();
    case KeyKind::Integer:
        return value.isDouble() && value.toDouble() == double(qint64(value.toDouble()));
    case KeyKind::Numbers: {
        if (!value.isArray())
            return false;
        const QJsonArray numbers = value.toArray();
        if (numbers.size() < key.minCount || numbers.size() > key.maxCount)
            return false;
        for (const QJsonValue &n : numbers)
            if (!n.isDouble())
                return false;
        return true;
    }
    }
    return false;
}

} // namespace

QStringList CameraControlWidget::cameraDataKeys()
{
    QStringList keys;
    for (const CameraKey &key : kCameraKeys)
        keys << QString::fromLatin1(key.name);
    return keys;
}

void CameraControlWidget::on_actionExport_Camera_Settings_triggered()
{
    LaserDevice *device = appState().device;
    if (!device)
        return;
    QJsonObject data;
    int lensKeys = 0;
    for (int i = 0; i < int(std::size(kCameraKeys)); ++i) {
        const QString key = QString::fromLatin1(kCameraKeys[i].name);
        const auto found = device->settings.constFind(key);
        if (found == device->settings.constEnd())
            continue;
        data.insert(key, *found);
        if (i < 3)
            ++lensKeys;
    }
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
    if (prefs)
        prefs->lastExportPath = QFileInfo(path).absolutePath();

    // Written beside the target and renamed over it: a failed write keeps the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        showAlertCritical(tr("Error opening file"), tr("An error occurred opening the file to write"), false,
                          false, this);
    }
}

void CameraControlWidget::on_actionImport_Camera_Settings_triggered()
{
    LaserDevice *device = appState().device;
    if (!device)
        return;
    AppPrefs *prefs = appState().prefs;
    const QStringList chosen =
        getFileNameExt(this, tr("Import Camera Data"), tr("Camera Calibration Files (*.vtcm)"),
                       prefs ? prefs->lastImportPath : QString(), FileDialogOpenFile, QString(), QString());
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    QFile file(chosen.first());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showAlertCritical(tr("File open failed"), tr("An error occurred opening the camera data file"), false,
                          false, this);
        return;
    }
    const QByteArray text = file.readAll();
    file.close();
    const QJsonObject data = QJsonDocument::fromJson(text).object();

    QStringList refused;
    for (const CameraKey &key : kCameraKeys) {
        const QString name = QString::fromLatin1(key.name);
        const auto found = data.constFind(name);
        if (found == data.constEnd())
            continue;
        if (!usable(key, *found)) {
            refused << name;
            continue;
        }
        device->settings.insert(name, *found);
    }

    applyDeviceCameraDefaults();
    resetCameraCalibrationState(m_calibration);
    readyForCapture(cameraCap().hasDevice());
    if (!refused.isEmpty())
        showAlertWarning(tr("Camera data not imported"),
                         tr("These values of the camera data file were not usable and were not imported: %1")
                             .arg(refused.join(QStringLiteral(", "))),
                         false, false, this);
}
