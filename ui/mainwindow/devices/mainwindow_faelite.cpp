// The Faelite card machines' commands: focus calibration and its offset on
// the card, test fire, firmware upload, the lens cleanings and the wireless
// set-up. The model commands go by the device type's exact name; another
// type does nothing, without a message.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/devices/editgenericnumberdialog.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/machine/heldmachine.h"
#include "ui/wizards/faelite/faelite2testfire.h"
#include "ui/wizards/faelite/faelitecalibratewizard.h"
#include "ui/wizards/faelite/faelitelenscleanwizard.h"
#include "ui/wizards/network/wirelessmachinewizard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr QLatin1StringView kFaelite2Name("Faelite 2 / Core");
constexpr QLatin1StringView kFaeliteProName("Faelite Pro");

Protocol_Faelite2 *faelite2(Protocol *protocol)
{
    return protocol && protocol->name() == kFaelite2Name ? qobject_cast<Protocol_Faelite2 *>(protocol) : nullptr;
}

Protocol_Faelite3 *faelitePro(Protocol *protocol)
{
    return protocol && protocol->name() == kFaeliteProName ? qobject_cast<Protocol_Faelite3 *>(protocol) : nullptr;
}

// Either card machine, or null.
Protocol_FaeliteCard *faeliteCard(Protocol *protocol)
{
    if (Protocol_Faelite2 *model2 = faelite2(protocol))
        return model2;
    return faelitePro(protocol);
}

// The card's offset, 0 when the card has none.
float cardOffset(Protocol_FaeliteCard &card)
{
    float offset = 0.0f;
    if (!card.readFocusZOffset(offset))
        offset = 0.0f;
    return offset;
}

template <class Wizard>
void calibrate(QWidget *parent, Protocol_FaeliteCard &card, LaserDevice *device)
{
    auto wizard = makeDialog<Wizard>(parent, device);
    // The card's value reaches the device settings, where the wizard's
    // value page reads it.
    float onCard = 0.0f;
    card.readFocusZOffset(onCard);
    // Written on Finish, so that a write the card refuses keeps the wizard
    // open with the failure shown.
    if (device)
        wizard->setOffsetWriter([&card](float offset) { return card.writeFocusZOffset(offset); });
    execDialog(*wizard);
}

// The file's bytes; false when it cannot be opened (a missing file, a
// folder).
bool readWholeFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

} // namespace

void MainWindow::on_actionCalibrate_Your_Faelite2_triggered()
{
    AppState &state = appState();
    Protocol *protocol = state.protocol;
    if (!protocol)
        return;
    if (Protocol_Faelite2 *model2 = faelite2(protocol))
        calibrate<Faelite2CalibrateWizard>(this, *model2, state.device);
    else if (Protocol_Faelite3 *pro = faelitePro(protocol))
        calibrate<Faelite3CalibrateWizard>(this, *pro, state.device);
    LaserEvent::send(ViewSettingsChanged);
}

void MainWindow::on_actionEdit_Calibration_Value_triggered()
{
    Protocol_FaeliteCard *card = faeliteCard(appState().protocol);
    if (!card)
        return;
    const float current = cardOffset(*card);
    auto dialog = makeDialog<EditGenericNumberDialog>(this);
    dialog->setTitle(tr("Faelite2 Calibration value", "dialog title for 'Faelite2 calibration offset' window"));
    dialog->setRange(kFaeliteOffsetMin, kFaeliteOffsetMax);
    dialog->setValue(current);
    dialog->setLabel(tr("Calibration Z Offset", "height offset value for focus calibration"));
    if (execDialog(*dialog) == QDialog::Accepted && !card->writeFocusZOffset(float(dialog->value())))
        showAlertCritical(tr("Calibration value not written"),
                          tr("The calibration value could not be written to the machine's card. Check that it is "
                             "connected and idle, then try again."),
                          false, false, this);
}

void MainWindow::on_actionTest_Fire_Faelite_triggered()
{
    Protocol *protocol = appState().protocol;
    if (!faeliteCard(protocol))
        return;
    auto dialog = makeDialog<Faelite2TestFire>(this, protocol, appState().device);
    execDialog(*dialog);
}

void MainWindow::on_actionUpload_new_Firmware_triggered()
{
    Protocol *protocol = appState().protocol;
    Protocol_Faelite2 *model2 = faelite2(protocol);
    Protocol_Faelite3 *pro = faelitePro(protocol);
    if (!model2 && !pro)
        return;
    const QString filter =
        model2 ? tr("Firmware files (*.bin)", "Filename filter for Faelite2 firmware files - (*.bin) portion cannot change")
               : tr("Firmware files (*.bin)", "Filename filter for Faelite3 firmware files - (*.bin) portion cannot change");
    const HeldMachine held;
    const QStringList chosen = getFileNameExt(this, tr("Select a firmware file"), filter, QString(),
                                              FileDialogOpenFile, QString(), QString());
    if (chosen.isEmpty() || chosen.first().isEmpty() || !held.stillActiveOrSay(this))
        return;
    const QString path = chosen.first();
    QByteArray firmware;
    if (!readWholeFile(path, firmware)) {
        showAlertCritical(tr("Open failed"), tr("There was an error opening '%1'").arg(path), false, false, this);
        return;
    }
    const QFileInfo info(path);
    if (model2) {
        // Beside the firmware, each optional; a missing one goes up empty,
        // which the protocol leaves off the card.
        const QDir folder = info.dir();
        QByteArray onBoot;
        QByteArray config;
        readWholeFile(folder.filePath(QStringLiteral("on_boot.gcode")), onBoot);
        readWholeFile(folder.filePath(QStringLiteral("config")), config);
        // The protocol reports the progress and the outcome itself.
        model2->updateFirmware(firmware, onBoot, config);
        return;
    }
    const QString name = QString::fromLocal8Bit(info.completeBaseName().toLocal8Bit());
    if (pro->updateFirmware(firmware, name))
        showAlertSuccess(tr("Restart Machine", "Firmware update process"),
                         tr("Restart your machine now. Firmware update may take 5-10sec", "Firmware update process"),
                         false, false, this);
}

void MainWindow::on_actionClean_Your_Faelite2_Lens_triggered()
{
    if (!appState().protocol)
        return;
    auto dialog = makeDialog<FaeliteLensCleanWizard>(this);
    execDialog(*dialog);
}

void MainWindow::on_actionClean_Your_Faelite2_Lens_2_triggered()
{
    if (!appState().protocol)
        return;
    auto dialog = makeDialog<FaeliteLensCleanWizard2>(this);
    execDialog(*dialog);
}

void MainWindow::on_actionScan_for_WIFI_Faelite_2_devices_triggered()
{
    auto dialog = makeDialog<FaeliteWirelessWizard>(this);
    execDialog(*dialog);
}

void MainWindow::on_actionFind_Wifi_Device_triggered()
{
    on_actionScan_for_WIFI_Faelite_2_devices_triggered();
}
