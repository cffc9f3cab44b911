// The laser source of the galvo device settings: the fiber sources offered,
// and which rows each kind of source uses.

#include "ui/galvo/settings/devicesettingsdialog_galvo.h"

#include "ui_devicesettingsdialog_galvo.h"

#include "CoreGui/laser/galvo/galvosettings.h"
#include "app/core/statictables.h"
#include "model/document/devicesettingread.h"
#include "model/document/laserdevice.h"

namespace {

// Fills the laser source rows from the device and enables those that the chosen kind of source
// uses. The numbers below are both the stored type and the index in the type box, so their order
// must match the box. Loading builds the list of fiber sources, picks the stored one, then the
// type, and then calls the slots itself to bring the dependent rows into line. Later changes by
// the user run through the same slots. A type outside these four matches no kind and leaves the
// type-dependent rows disabled.
enum LaserType { CO2 = 0, Fiber = 1, UV = 2, SPI = 3 };

// Labels and boxes can be mixed without casts here, because the parameter type already names
// QWidget pointers.
void enableAll(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *w : widgets)
        w->setEnabled(enabled);
}

// Only MOPA sources take a pulse width.
bool takesQPulseWidth(const QVariant &fiberType)
{
    // An empty box or an index of -1 yields an invalid variant, which becomes -1 and so matches no
    // source.
    const int key = fiberType.isValid() ? fiberType.toInt() : -1;
    return key == 1 || key == 3;
}

} // namespace

// Looks only at the fiber source, not at the laser type. Loading therefore calls the laser type
// slot afterwards, which takes both into account.
void DeviceSettingsDialog_Galvo::on_cbFiberType_currentIndexChanged(int index)
{
    ui->cbEnableQPulseWidth->setEnabled(takesQPulseWidth(ui->cbFiberType->itemData(index)));
}

// Sets each row both ways, on and off, so a change of type leaves nothing enabled from the
// previous one. The frequency rows are not handled here; they follow on_cbEnablePWM_stateChanged.
void DeviceSettingsDialog_Galvo::on_cbLaserType_currentIndexChanged(int type)
{
    const bool fiber = type == Fiber;
    const bool co2OrUv = type == CO2 || type == UV;
    ui->cbFiberType->setEnabled(fiber);
    // Two conditions meet here: the source must be a fiber laser and the chosen fiber type must
    // take a pulse width.
    ui->cbEnableQPulseWidth->setEnabled(fiber && takesQPulseWidth(ui->cbFiberType->currentData()));
    enableAll({ui->lblOpenMODelay, ui->sbOpenMODelay, ui->cbEnableOnDemand}, fiber);
    enableAll({ui->cbEnablePWM, ui->cbEnableTickle, ui->lblTicklePulse, ui->sbTicklePulse, ui->lblTickleFreq,
               ui->sbTickleFreq, ui->cbEnableFPK, ui->lblFPKStart, ui->sbFPKStart, ui->lblFPKIncrement,
               ui->sbFPKIncrement},
              co2OrUv);
    ui->cbEnableAnalogOut->setEnabled(type == CO2);
    enableAll({ui->lblUVMinPulse, ui->sbUVMinPulse, ui->lblUVMaxPulse, ui->sbUVMaxPulse}, type == UV);
    enableAll({ui->lblSPISimmer, ui->sbSPISimmer}, type == SPI);
}

void DeviceSettingsDialog_Galvo::on_cbEnablePWM_stateChanged(int state)
{
    // Any state but unchecked opens the frequency limits, so a caller may pass Qt::Checked without
    // the box being ticked, as loading does.
    enableAll({ui->lblMinFreq, ui->sbMinFreq, ui->lblMaxFreq, ui->sbMaxFreq}, state != 0);
}

// The order matters: the fiber list comes before the type, whose slot reads the current fiber
// entry, and the analog output is settled after the type slot, which would otherwise enable it for
// CO2.
void DeviceSettingsDialog_Galvo::loadLaserSource(const GalvoSettings &defaults)
{
    const LaserDevice &dev = *device;
    const auto floatOf = [&](const char *key, float fallback) { return settingFloat(dev, key, fallback); };
    const auto boolOf = [&](const char *key, bool fallback) { return settingBool(dev, key, fallback); };

    // 12
    {
        // Clearing and refilling would send an index change for entries that are only passing
        // through; the slot is called once the stored source is selected.
        const QSignalBlocker blocker(ui->cbFiberType);
        ui->cbFiberType->clear();
        const QMap<int, QString> &names = fiberSourceNames();
        const QMap<int, bool> &offered = fiberSourceSupported();
        // The map runs through its keys in ascending order, and sources not marked as supported
        // are left out, including those missing from the second map.
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            if (offered.value(it.key(), false))
                ui->cbFiberType->addItem(it.value(), it.key());
    }
    // Searched by key because skipped sources shift the index: with keys 0, 1 and 3 on offer, key
    // 3 sits at index 2. An unknown key gives -1 and the box keeps its first entry.
    const int fiberIndex = ui->cbFiberType->findData(settingInt(dev, "Laser_FiberType", defaults.fiberType));
    if (fiberIndex >= 0) {
        ui->cbFiberType->setCurrentIndex(fiberIndex);
        // Needed when the stored source is the first entry, as the box is already on it and sends
        // no signal.
        on_cbFiberType_currentIndexChanged(fiberIndex);
    }

    // 13
    const int type = settingInt(dev, "Laser_Type", defaults.laserType);
    ui->cbLaserType->setCurrentIndex(type);
    // Called by hand because an unchanged index emits nothing. It works from the stored number,
    // not from what the box made of it.
    on_cbLaserType_currentIndexChanged(type);

    // 14
    ui->sbMinFreq->setValue(floatOf("Laser_MinFreq", defaults.minFreq));
    ui->sbMaxFreq->setValue(floatOf("Laser_MaxFreq", defaults.maxFreq));
    ui->sbTicklePulse->setValue(floatOf("Laser_TicklePulse", defaults.ticklePulse));
    ui->sbTickleFreq->setValue(floatOf("Laser_TickleFreq", defaults.tickleFreq));
    ui->cbEnableTickle->setChecked(boolOf("Laser_TickleEnable", defaults.tickleEnable));
    const bool pwm = boolOf("Laser_PWMEnabled", defaults.pwmEnabled);
    // This can fire the PWM slot, which sees only the check box. The direct call of step 15 has to
    // follow, so that a fiber source stored with PWM off still gets its frequency rows.
    ui->cbEnablePWM->setChecked(pwm);
    ui->cbEnableOnDemand->setChecked(boolOf("Laser_OscillatorOnDemand", defaults.oscillatorOnDemand));
    ui->cbEnableQPulseWidth->setChecked(boolOf("Laser_QPulseWidthEnabled", defaults.qPulseWidthEnabled));
    ui->sbUVMinPulse->setValue(floatOf("Laser_UV_MinPulse", defaults.uvMinPulse));
    ui->sbUVMaxPulse->setValue(floatOf("Laser_UV_MaxPulse", defaults.uvMaxPulse));
    ui->sbSPISimmer->setValue(floatOf("Laser_SPI_Simmer", defaults.spiSimmer));
    // Only the TVK board has an analog output.
    if (isBoard("TVKFiber")) {
        ui->cbEnableAnalogOut->setChecked(boolOf("Laser_AnalogEnabled", defaults.analogEnabled));
        ui->cbEnableAnalogOut->show();
    } else {
        // Unticked as well as hidden, so a value stored in the device cannot linger in a box the
        // user does not see.
        ui->cbEnableAnalogOut->setChecked(false);
        ui->cbEnableAnalogOut->setEnabled(false);
        ui->cbEnableAnalogOut->hide();
    }

    // 15: fiber and SPI sources always modulate.
    on_cbEnablePWM_stateChanged(type == Fiber || type == SPI || pwm ? Qt::Checked : Qt::Unchecked);

    // 16, 17
    ui->sbOpenMODelay->setValue(floatOf("Laser_OpenMODelay", defaults.openMODelay) / 1000.0);
    ui->cbEnableFPK->setChecked(boolOf("Laser_CO2FPKEnable", defaults.co2FPKEnable));
    ui->sbFPKStart->setValue(floatOf("Laser_CO2FPKStart", defaults.co2FPKStart));
    ui->sbFPKIncrement->setValue(floatOf("Laser_CO2FPKIncrement", defaults.co2FPKIncrement));
}
