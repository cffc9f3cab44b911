// Unit switching of the device settings: the unit-dependent boxes keep
// their physical values while the program's display units change.

#include "ui/dialogs/devicesettings/devicesettingsdialog.h"

#include "ui_devicesettingsdialog.h"

#include "app/core/appstate.h"
#include "app/core/units.h"
#include "model/document/laserdevice.h"

void DeviceSettingsDialog::UpdateUnits(int mode)
{
    Units &units = appState().uiUnits;
    const double oldFactor = units.lengthFactor > 0.0f ? units.lengthFactor : 1.0f;
    const double width = ui->sbPageWidth->value() / oldFactor;
    const double height = ui->sbPageHeight->value() / oldFactor;
    const double zFocus = ui->sbZFocusOffset->value() / oldFactor;
    const double finishX = ui->sbFinishPosX->value() / oldFactor;
    const double finishY = ui->sbFinishPosY->value() / oldFactor;
    const double oldSpeedFactor = units.speedFactor > 0.0f ? units.speedFactor : 1.0f;
    const double whiteSkip = ui->sbWhiteSkip->value() / oldSpeedFactor;

    units.setMode(mode);
    const double factor = units.lengthFactor;
    const QSignalBlocker blockWidth(ui->sbPageWidth);
    const QSignalBlocker blockHeight(ui->sbPageHeight);
    const auto setUp = [&](QDoubleSpinBox *box, double min, double max, double step, int decimals, double value) {
        units.setupLengthSpinBox(box, min, max, step, decimals);
        box->setSuffix(units.lengthAbbrev);
        box->setValue(value * factor);
    };
    setUp(ui->sbPageWidth, LaserDevice::kMinBedSize, LaserDevice::kMaxBedSize, 10.0, 1, width);
    setUp(ui->sbPageHeight, LaserDevice::kMinBedSize, LaserDevice::kMaxBedSize, 10.0, 1, height);
    setUp(ui->sbZFocusOffset, -50.0, 50.0, 0.1, 2, zFocus);
    setUp(ui->sbFinishPosX, 0.0, width, 1.0, 1, finishX);
    setUp(ui->sbFinishPosY, 0.0, height, 1.0, 1, finishY);
    // The whitespace speed is shown in display speed units too; converting
    // it here keeps what it means, whatever the user previews.
    units.setupSpeedSpinBox(ui->sbWhiteSkip, 0.0, 1500.0, 25.0, 1);
    ui->sbWhiteSkip->setValue(whiteSkip * units.speedFactor);
    ui->lblSkipSpeed->setText(units.speedAbbrev);
}

void DeviceSettingsDialog::updateFinishRanges()
{
    // Both boxes are in the same display unit as the bed size.
    ui->sbFinishPosX->setMaximum(ui->sbPageWidth->value());
    ui->sbFinishPosY->setMaximum(ui->sbPageHeight->value());
}
