// The device settings dialog: construction, the key and show events, the
// acceptance check and the form's slots. Loading, saving and the unit
// switch live beside this file.

#include "ui/dialogs/devicesettings/devicesettingsdialog.h"

#include "ui_devicesettingsdialog.h"

#include "CoreGui/laser/devicesetup.h"
#include "CoreGui/laser/protocol.h"
#include "CoreGui/laser/protocolsupport.h"
#include "app/core/appstate.h"
#include "job/sim/simsettings.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/devices/smalldevicedialogs.h"
#include "ui/dialogs/devicesettings/portraittolandscapechooser.h"
#include "ui/wizards/network/bridgediscoverywizard.h"
#include "ui/help/core_docs.h"

#include <QKeyEvent>
#include <QSignalBlocker>

DeviceSettingsDialog::DeviceSettingsDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::DeviceSettingsDialog>())
{
    ui->setupUi(this);
    ui->tbIPAddress->setValidator(&isValidNetworkAddress);
    ui->addressStatWidget->setStatus(tr("Invalid IP Address/Hostname"), 2);
    ui->cbOverwriteFileByDefault->hide();
    // The ranges a device file's values are held to when it loads.
    const auto range = [](const char *key) { return *findDeviceValueRange(QLatin1StringView(key)); };
    const std::pair<QDoubleSpinBox *, const char *> plainBoxes[] = {
        {ui->sbProcessOffsetX, "ProcessOffsetX"}, {ui->sbProcessOffsetY, "ProcessOffsetY"},
        {ui->sbLaser2OffsetX, "Laser2OffsetX"},   {ui->sbLaser2OffsetY, "Laser2OffsetY"},
        {ui->sbFirePower, "LaserFire_Power"},
    };
    for (const auto &[box, key] : plainBoxes)
        box->setRange(double(range(key).low), double(range(key).high));
    ui->sbSValueMax->setRange(int(range("S_Scale").low), int(range("S_Scale").high));
    connect(ui->sbPageWidth, &QDoubleSpinBox::valueChanged, this, &DeviceSettingsDialog::updateFinishRanges);
    connect(ui->sbPageHeight, &QDoubleSpinBox::valueChanged, this, &DeviceSettingsDialog::updateFinishRanges);

    const AppPrefs *prefs = appState().prefs;
    const int mode = prefs ? prefs->units() : appState().uiUnits.mode;
    QRadioButton *const buttons[] = {ui->rbMmSec, ui->rbMmMin, ui->rbInSec,
                                     ui->rbInMin, ui->rbMixedUnitsSec, ui->rbMixedUnitsMin};
    if (mode >= 0 && mode < 6)
        buttons[mode]->setChecked(true);
    m_unitsAtShow = appState().uiUnits.mode;
}

DeviceSettingsDialog::~DeviceSettingsDialog()
{
    // Put the removed pages back so the tab widget destroys them with itself.
    for (QWidget *page : std::as_const(m_removedTabs))
        ui->twTabs->addTab(page, QString());
}

void DeviceSettingsDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        coreDocs()->openTopic(QStringLiteral("DeviceSettings"));
        return;
    }
    QDialog::keyPressEvent(event);
}

void DeviceSettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded && device && protocol) {
        m_loaded = true;
        loadSettings();
    }
}

bool DeviceSettingsDialog::networkConnection() const
{
    return device && isNetworkConnectionType(device->connectionTypeId);
}

void DeviceSettingsDialog::accept()
{
    if (device && protocol && networkConnection() && !protocol->isGCodeDialect()
        && !isValidNetworkAddress(ui->tbIPAddress->text())) {
        showAlertWarning(tr("Device Settings"), tr("Invalid IP Address/Hostname"), false, false, this);
        ui->twTabs->setCurrentIndex(1);
        return;
    }
    QDialog::accept();
}

void DeviceSettingsDialog::removeTab(QWidget *page)
{
    const int index = ui->twTabs->indexOf(page);
    if (index < 0)
        return;
    m_removedTabs.insert(page);
    ui->twTabs->removeTab(index);
}

int DeviceSettingsDialog::checkedUnitsMode() const
{
    const QRadioButton *const buttons[] = {ui->rbMmSec, ui->rbMmMin, ui->rbInSec,
                                           ui->rbInMin, ui->rbMixedUnitsSec, ui->rbMixedUnitsMin};
    for (int mode = 0; mode < 6; ++mode)
        if (buttons[mode]->isChecked())
            return mode;
    return appState().uiUnits.mode;
}

void DeviceSettingsDialog::on_rbMmSec_clicked() { UpdateUnits(0); }
void DeviceSettingsDialog::on_rbMmMin_clicked() { UpdateUnits(1); }
void DeviceSettingsDialog::on_rbInSec_clicked() { UpdateUnits(2); }
void DeviceSettingsDialog::on_rbInMin_clicked() { UpdateUnits(3); }
void DeviceSettingsDialog::on_rbMixedUnitsSec_clicked() { UpdateUnits(4); }
void DeviceSettingsDialog::on_rbMixedUnitsMin_clicked() { UpdateUnits(5); }

void DeviceSettingsDialog::on_DeviceSettingsDialog_accepted()
{
    saveSettings();
}

void DeviceSettingsDialog::on_DeviceSettingsDialog_finished(int result)
{
    if (result != QDialog::Accepted)
        appState().uiUnits.setMode(m_unitsAtShow);
}

void DeviceSettingsDialog::on_cbEnableProcessOffset_clicked(bool checked)
{
    ui->sbProcessOffsetX->setEnabled(checked);
    ui->sbProcessOffsetY->setEnabled(checked);
}

void DeviceSettingsDialog::on_cbEnableLaser2Offset_toggled(bool checked)
{
    ui->sbLaser2OffsetX->setEnabled(checked);
    ui->sbLaser2OffsetY->setEnabled(checked);
}

void DeviceSettingsDialog::on_cbEnableLaser2_stateChanged(int state)
{
    ui->cbOnlyOneLaserAtOnce->setEnabled(state == Qt::Checked);
}

void DeviceSettingsDialog::on_cbEnableLaserFire_stateChanged(int state)
{
    ui->cbLaserOnWhenFraming->setEnabled(state != Qt::Unchecked);
    ui->sbFirePower->setEnabled(state != Qt::Unchecked);
}

void DeviceSettingsDialog::on_cbAirAssistM7_clicked()
{
    if (!ui->cbAirAssistM7->isChecked())
        return;
    const bool yes = showAlertWarning(tr("Are you sure?"),
                                      tr("Support for the M7 command is not enabled in GRBL by default.\n"
                                         "This will result in errors unless your version of GRBL has\n"
                                         "support for this enabled.  Are you sure you want to do this?"),
                                      true, false, this);
    if (!yes)
        ui->cbAirAssistM8->setChecked(true);
}

void DeviceSettingsDialog::on_cbEnableGCodeClustering_clicked(bool checked)
{
    if (checked)
        showAlertBoxPlain(tr("Requires supported firmware"),
                          tr("Please note that the use of GCode clustering requires firmware that supports it."),
                          false, false, this);
}

void DeviceSettingsDialog::on_pbChecklist_clicked()
{
    if (!device)
        return;
    auto editor = makeDialog<ChecklistEditDialog>(this);
    editor->setDevice(device);
    if (execDialog(*editor) == QDialog::Accepted && editor->isChanged())
        device->checklist = editor->checklist;
}

void DeviceSettingsDialog::on_pbBridgeScan_clicked()
{
    auto wizard = makeDialog<BridgeDiscoveryWizard>(this);
    // The selection mode starts at the scanning page and hands back the
    // chosen bridge.
    wizard->setScanOnly(true);
    if (execDialog(*wizard) == QDialog::Accepted)
        ui->tbIPAddress->setTextChecked(wizard->address());
}

void DeviceSettingsDialog::on_tbIPAddress_lineEditChanged(bool valid, int)
{
    ui->addressStatWidget->setVisible(!valid);
}

void DeviceSettingsDialog::on_pbReadSimParams_clicked()
{
    if (!protocol)
        return;
    SimSettings sim;
    if (!protocol->readSimParams(sim))
        return;
    ui->sbMaxSpeedX->setValue(sim.maxSpeedX);
    ui->sbMaxSpeedY->setValue(sim.maxSpeedY);
    ui->sbAccelX->setValue(sim.maxAccelX);
    ui->sbAccelY->setValue(sim.maxAccelY);
    ui->sbScanAccelX->setValue(sim.scanAccelX);
    ui->sbScanAccelY->setValue(sim.scanAccelY);
    ui->sbRapidSpeed->setValue(sim.rapidSpeed);
    ui->sbCornerTolerance->setValue(sim.cornerTolerance);
    ui->sbCornerSpeed->setValue(sim.minCornerSpeed);
    ui->sbCutSpeedScale->setValue(sim.speedFactor * 100.0);
    ui->sbGlobalSpeedScale->setValue(sim.globalFactor * 100.0);
}

void DeviceSettingsDialog::on_cbSwapXYOutput_clicked(bool checked)
{
    if (!device)
        return;
    if (!applyPortraitSwap(this, *device, ui->cwOrigin, checked, [this] { swapXYFields(); }))
        ui->cbSwapXYOutput->setChecked(false);
}

void DeviceSettingsDialog::swapXYFields()
{
    {
        // The finish boxes follow the bed size; re-ranging them halfway
        // through, with width and height briefly equal, would clamp one.
        const QSignalBlocker blockWidth(ui->sbPageWidth);
        const QSignalBlocker blockHeight(ui->sbPageHeight);
        exchangeSpinBoxes(ui->sbPageWidth, ui->sbPageHeight);
    }
    exchangeSpinBoxes(ui->sbFinishPosX, ui->sbFinishPosY);
    updateFinishRanges();
    exchangeSpinBoxes(ui->sbProcessOffsetX, ui->sbProcessOffsetY);
    std::swap(m_userOriginX, m_userOriginY);
}
