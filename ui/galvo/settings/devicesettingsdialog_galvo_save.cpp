// Saving the galvo device settings on OK, in a fixed order.

#include "ui/galvo/settings/devicesettingsdialog_galvo.h"

#include "ui_devicesettingsdialog_galvo.h"

#include "CoreGui/laser/protocol.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "app/core/appstate.h"
#include "app/core/units.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"

// Polling stops before the guard, so it ends even when nothing is saved. After that, bed size and
// process offset go to the device's own fields, the units to the preferences, and the remaining
// values to keyed settings through f, i and b. Steps 2 to 4 and 6 to 8 do not depend on the galvo
// test; only step 5 does.
void DeviceSettingsDialog_Galvo::saveSettings()
{
    // 1: an accepted dialog no longer polls the board.
    stopInputTimer();
    // The form's own values never overwrite a device it did not load.
    if (!m_loaded || !device || !protocol)
        return;
    // m_descriptor is not part of the guard above, so step 2 has to test it for null itself.
    LaserDevice &dev = *device;
    // All float settings are narrowed here from double, so digits beyond about the seventh are
    // lost. The key strings are the stored format: a changed key leaves the old value behind under
    // its former name.
    const auto f = [&](const char *key, double value) { dev.setSettingFloat(key, float(value)); };
    const auto i = [&](const char *key, int value) { dev.setSettingInt(key, value); };
    const auto b = [&](const char *key, bool value) { dev.setSettingBool(key, value); };

    // 2
    if (m_descriptor && !m_descriptor->fixedBedSize) {
        // The page size is shown in display units and stored divided by the factor: with a factor
        // of 0.5, a shown 100 is stored as 200. A factor of zero or less counts as 1, which also
        // keeps the division defined. The division comes before step 3 sets the units, so it uses
        // the factor in force until then.
        const float factor = appState().uiUnits.lengthFactor > 0.0f ? appState().uiUnits.lengthFactor : 1.0f;
        dev.width = float(ui->sbPageWidth->value() / factor);
        dev.height = float(ui->sbPageHeight->value() / factor);
    }
    // 3
    if (AppPrefs *prefs = appState().prefs)
        prefs->setUnits(checkedUnitsMode());
    // 4: a galvo device keeps no process offset.
    dev.enableProcessOffset = false;
    // Zeroed as well as switched off, so that no old offset comes back if the flag is set again.
    dev.processOffsetX = 0.0f;
    dev.processOffsetY = 0.0f;

    // 5
    if (protocol->isGalvo()) {
        f("FrameSpeed", ui->sbFrameSpeed->value());
        f("MaxSpeed", ui->sbMaxSpeed->value());
        b("Galvo_1_is_X", ui->cbGalvo1IsX->isChecked());
        i("Default_LaserOn_TC", ui->sbLaserOnTC->value());
        i("Default_LaserOff_TC", ui->sbLaserOffTC->value());
        i("Default_End_TC", ui->sbEndTC->value());
        i("Default_Polygon_TC", ui->sbPolygonTC->value());
        // No file is stored as a missing key, not as an empty string.
        if (ui->leCorFilePath->text().isEmpty())
            dev.removeSetting("CorrectionFile");
        else
            dev.setSettingString("CorrectionFile", ui->leCorFilePath->text());
        f("FieldOffsetX", ui->sbOffsetX->value());
        f("FieldOffsetY", ui->sbOffsetY->value());
        f("FieldAngle", ui->sbRotAngle->value());
        // The tick is stored as a multiplier, -1 when reversed and 1 otherwise.
        f("Galvo_1_Sign", ui->cbG1_Reverse->isChecked() ? -1.0 : 1.0);
        // Shown in percent, stored as a fraction: 98.5 becomes 0.985. Bulge, skew and trapezoid
        // are stored as shown.
        f("Galvo_1_Scale", ui->sbG1_Scale->value() / 100.0);
        f("Galvo_1_Bulge", ui->sbG1_Bulge->value());
        f("Galvo_1_Skew", ui->sbG1_Skew->value());
        f("Galvo_1_Trapezoid", ui->sbG1_Trapezoid->value());
        f("Galvo_2_Sign", ui->cbG2_Reverse->isChecked() ? -1.0 : 1.0);
        f("Galvo_2_Scale", ui->sbG2_Scale->value() / 100.0);
        f("Galvo_2_Bulge", ui->sbG2_Bulge->value());
        f("Galvo_2_Skew", ui->sbG2_Skew->value());
        f("Galvo_2_Trapezoid", ui->sbG2_Trapezoid->value());
        // Scales other than 100 % stay in force over a file that fixes the field.
        corScaleOverride = correctionFixesField
                           && (float(ui->sbG1_Scale->value() / 100.0) != 1.0f
                               || float(ui->sbG2_Scale->value() / 100.0) != 1.0f);
        // The comparison is made after narrowing to float, so 100 % is exactly 1 and a deviation
        // too small for a float does not count. With a file that fixes the field, 103 % and 100 %
        // give true; without one the flag is false whatever the scales.
        b("CorScaleOverride", corScaleOverride);
        f("Default_JumpSpeed", ui->sbJumpSpeed->value());
        i("Default_MinJumpDelay", ui->sbMinJumpDelay->value());
        i("Default_MaxJumpDelay", ui->sbMaxJumpDelay->value());
        f("Default_MaxJumpDistance", ui->sbJumpDistLimit->value());
        // The row number itself is stored, so the order of this box's rows is part of the saved
        // format. The fiber type below stores its row's data instead, and 0 when no row is chosen.
        i("Laser_Type", ui->cbLaserType->currentIndex());
        i("Laser_FiberType", ui->cbFiberType->currentIndex() >= 0 ? ui->cbFiberType->currentData().toInt() : 0);
        f("Laser_MinFreq", ui->sbMinFreq->value());
        f("Laser_MaxFreq", ui->sbMaxFreq->value());
        f("Laser_TicklePulse", ui->sbTicklePulse->value());
        f("Laser_TickleFreq", ui->sbTickleFreq->value());
        b("Laser_TickleEnable", ui->cbEnableTickle->isChecked());
        b("Laser_PWMEnabled", ui->cbEnablePWM->isChecked());
        b("Laser_AnalogEnabled", ui->cbEnableAnalogOut->isChecked());
        // A ticked box that is disabled saves false. The other boxes are saved by their tick
        // alone.
        b("Laser_QPulseWidthEnabled", ui->cbEnableQPulseWidth->isChecked() && ui->cbEnableQPulseWidth->isEnabled());
        b("Laser_OscillatorOnDemand", ui->cbEnableOnDemand->isChecked());
        f("Laser_UV_MinPulse", ui->sbUVMinPulse->value());
        f("Laser_UV_MaxPulse", ui->sbUVMaxPulse->value());
        f("Laser_SPI_Simmer", ui->sbSPISimmer->value());
        // Stored as a thousand times the shown value: 0.5 becomes 500.
        f("Laser_OpenMODelay", ui->sbOpenMODelay->value() * 1000.0);
        b("Laser_CO2FPKEnable", ui->cbEnableFPK->isChecked());
        f("Laser_CO2FPKStart", ui->sbFPKStart->value());
        f("Laser_CO2FPKIncrement", ui->sbFPKIncrement->value());

        const std::span<const GalvoIoPort> ports = galvoIoPorts();
        // The row at kChooseLaser2Port is left out here and saved at the end of this block, on its
        // own condition. Indexing a span is not range-checked, so the table must be longer than
        // that index.
        for (int n = 0; n < kChooseLaser2Port; ++n) {
            saveIoPort(ports[n]);
            // The extra setting is found by the row's key and not by its number, so rows may
            // change places within the loop's range.
            if (ports[n].portBitKey == QLatin1String("StartMarkPortBit"))
                b("StartMarkPulseMode", ui->cbStartMarkPulseMode->isChecked());
            else if (ports[n].portBitKey == QLatin1String("DoneMarkPortBit"))
                i("DoneMarkDuration", ui->sbDoneMarkDuration->value());
        }
        b("RedLightAlways", ui->cbRedLightAlways->isChecked());
        b("RedLightBlanking", ui->cbRedLightBlanking->isChecked());
        i("RedLightJumpDelay", ui->sbRedLightDelay->value());
        // The match is on the exact name, case included, so renaming that protocol needs the same
        // change here.
        if (protocol->name() == QLatin1String("TVKFiber"))
            saveIoPort(ports[kFocusLightPort]);
        f("RedDotOffsetX", ui->sbPointerOffsetX->value());
        f("RedDotOffsetY", ui->sbPointerOffsetY->value());
        f("RedDotScaleX", ui->sbPointerScaleX->value());
        f("RedDotScaleY", ui->sbPointerScaleY->value());
        f("RedDotRestX", ui->sbPointerRestX->value());
        f("RedDotRestY", ui->sbPointerRestY->value());
        b("PlayCompletionSound", ui->cbJobFinishedSound->isChecked());
        b("RequireFrameBeforeStart", ui->cbRequireFraming->isChecked());
        if (protocol->supportsLaser2Port())
            saveIoPort(ports[kChooseLaser2Port]);
    }

    // 6
    b("Checklist", ui->cbChecklist->isChecked());
    // 7: the fast white scan is the galvo default and not the user's to change.
    f("Sim_MaxSpeedX", ui->sbMaxSpeedX->value());
    f("Sim_MaxSpeedY", ui->sbMaxSpeedY->value());
    f("Sim_MaxAccelX", ui->sbAccelX->value());
    f("Sim_MaxAccelY", ui->sbAccelY->value());
    f("Sim_ScanAccelX", ui->sbScanAccelX->value());
    f("Sim_ScanAccelY", ui->sbScanAccelY->value());
    f("Sim_RapidSpeed", ui->sbRapidSpeed->value());
    f("Sim_CornerTolerance", ui->sbCornerTolerance->value());
    // Both speed scales turn from percent into factors, 80 into 0.8, while the speeds and
    // accelerations above are stored as shown.
    f("Sim_GlobalFactor", ui->sbGlobalSpeedScale->value() / 100.0);
    f("Sim_SpeedFactor", ui->sbCutSpeedScale->value() / 100.0);
    f("Sim_MinCornerSpeed", ui->sbCornerSpeed->value());
    // 8
    b("SaveRotaryConfig", ui->cbSaveRotaryConfig->isChecked());
}
