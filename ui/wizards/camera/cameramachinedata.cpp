/*
 * Copies camera data between a device profile and a machine that keeps its own, through the given
 * protocol. A refused write sets a flag on the device and an accepted write removes it. The read
 * does nothing while that flag is set, so the two directions work together only through this
 * setting.
 */
#include "ui/wizards/camera/cameramachinedata.h"

#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "CoreGui/laser/protocol.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QString>

namespace {

// Kept with the device profile, so a restart does not read the machine's
// older copy over the device's either.
constexpr const char *kNewerThanMachine = "cameraDataNotOnMachine";

// Name and class must both match: a card protocol under another name gives null, and so does a
// listed name on another class. The protocol itself must not be null.
Protocol_FaeliteCard *cardMachine(Protocol *protocol)
{
    const QString type = protocol->name();
    if (type != QLatin1String("Faelite 2 / Core") && type != QLatin1String("Faelite Pro"))
        return nullptr;
    return qobject_cast<Protocol_FaeliteCard *>(protocol);
}

Protocol_GRBL_Orvix *orvixMachine(Protocol *protocol)
{
    if (protocol->name() != QLatin1String("Orvix"))
        return nullptr;
    return qobject_cast<Protocol_GRBL_Orvix *>(protocol);
}

} // namespace

bool writeCameraDataToMachine(Protocol *protocol, QWidget *parent)
{
    // No protocol counts as success, as does an unrelated one below: no machine refused anything,
    // so the flag is left alone.
    if (!protocol)
        return true;
    bool taken = false;
    if (Protocol_FaeliteCard *card = cardMachine(protocol))
        taken = card->writeCameraCalibration();
    else if (Protocol_GRBL_Orvix *orvix = orvixMachine(protocol))
        taken = orvix->writeCameraCalibration();
    else
        return true;
    LaserDevice *device = protocol->device;
    if (taken) {
        if (device)
            device->removeSetting(kNewerThanMachine);
        return true;
    }
    // Set before the alert opens, so a read that starts meanwhile is already held back.
    if (device)
        device->setSettingBool(kNewerThanMachine, true);
    qDebug() << "camera data not written to the machine";
    showAlertWarning(QCoreApplication::translate("CameraMachineData", "Camera data not stored on the machine"),
                     QCoreApplication::translate("CameraMachineData",
                                                 "The machine did not take the new camera data and still holds its "
                                                 "older data.\nThe new data stays with this device and is used in "
                                                 "place of the machine's until the machine takes it."),
                     false, false, parent);
    return false;
}

bool readCameraDataFromMachine(Protocol *protocol)
{
    // A protocol without a device gets past this test, because a null device counts as holding
    // nothing newer.
    if (!protocol || machineHoldsOlderCameraData(protocol->device))
        return false;
    if (Protocol_FaeliteCard *card = cardMachine(protocol))
        return card->readCameraCalibration();
    if (Protocol_GRBL_Orvix *orvix = orvixMachine(protocol))
        return orvix->readCameraCalibration();
    return false;
}

bool machineHoldsOlderCameraData(const LaserDevice *device)
{
    bool newer = false;
    return device && device->getSettingBool(kNewerThanMachine, newer) && newer;
}
