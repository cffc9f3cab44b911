// Saving on OK: the form into the device, the preferences and the protocol,
// in a fixed order; a value written only under a condition keeps its stored
// value otherwise.

#include "ui/dialogs/devicesettings/devicesettingsdialog.h"

#include "ui_devicesettingsdialog.h"

#include "CoreGui/laser/devicesetup.h"
#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "CoreGui/laser/protocol.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "app/core/appstate.h"
#include "app/core/units.h"
#include "job/sim/simsettings.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/dialogs/devicesettings/scanoffsetgroup.h"

#include <cmath>

namespace {
// Whether a shown length differs from the stored one by more than the box
// can show, so a value only rounded for display is not rewritten.
bool lengthDiffers(const QDoubleSpinBox *box, float stored, double factor)
{
    const double shownMm = box->value() / factor;
    // Half a step of the last shown digit. With one decimal and factor 1 this is 0.05: a stored
    // 12.34 shown as 12.3 is 0.04 away and counts as unchanged, while a typed 12.5 is 0.16 away
    // and counts as a change.
    const double resolutionMm = 0.5 * std::pow(10.0, -box->decimals()) / factor;
    return std::fabs(shownMm - double(stored)) > resolutionMm;
}
} // namespace

// Boxes are written straight into the device, preferences and protocol, with nothing held back to
// undo a partly finished save. UpdateUnits converts the boxes when it switches appState().uiUnits,
// so the factors read here match what the boxes show. A new length box must therefore be handled
// in both methods.
void DeviceSettingsDialog::saveSettings()
{
    // An unloaded form would overwrite the device with its initial states.
    if (!device || !protocol || !m_loaded)
        return;
    LaserDevice &dev = *device;
    Protocol &proto = *protocol;
    const Units &units = appState().uiUnits;
    // Stored lengths are box values divided by this factor: at 0.1, a box showing 30 stores 300. A
    // factor of zero or less is replaced by 1, as UpdateUnits does for the factor it converts
    // from, so no division by zero occurs. Both factors are copies, so the whole save converts
    // with the same numbers even if the units change on the way.
    const double lengthFactor = units.lengthFactor > 0.0f ? units.lengthFactor : 1.0f;
    const double speedFactor = units.speedFactor > 0.0f ? units.speedFactor : 1.0f;
    const bool network = networkConnection();

    // 1
    if (m_descriptor && !m_descriptor->fixedBedSize) {
        dev.width = float(ui->sbPageWidth->value() / lengthFactor);
        dev.height = float(ui->sbPageHeight->value() / lengthFactor);
    }
    // 2
    if (AppPrefs *prefs = appState().prefs)
        prefs->setUnits(checkedUnitsMode());
    // 3
    if (m_descriptor && (!m_descriptor->originPreset || m_descriptor->originEditable)) {
        // Column 0 and row 2 stand for no mirroring, so these starting values give the unmirrored
        // corner.
        int column = 0;
        int row = 2;
        ui->cwOrigin->corner(column, row);
        // This is the reverse of the mapping showCorner uses for the swap: column 2 means mirrorX,
        // row 0 means mirrorY. The upper right corner, column 2 and row 0, sets both flags; a
        // middle column or row sets neither.
        dev.mirrorX = column == 2;
        dev.mirrorY = row == 0;
    }
    // 4: the protocol reads the new offset before its next use.
    if (proto.supportsZFocusOffset()) {
        dev.setSettingFloat("ZFocusOffset", float(ui->sbZFocusOffset->value() / lengthFactor));
        // The setting is stored before the protocol's own value goes back to its default. The
        // changed flag is raised on each save that reaches this step, even if the box was not
        // touched.
        proto.zFocusOffset = proto.zFocusOffsetDefault();
        proto.zFocusOffsetChanged = true;
    }
    // 5
    dev.setSettingFloat("TabPulseWidth", float(ui->sbTabPulseWidth->value()));
    // The process offsets are plain device fields rather than keyed settings. They are stored as
    // shown, without lengthFactor, and UpdateUnits leaves their boxes alone as well; converting in
    // one place only would change the offset at a unit switch.
    dev.enableProcessOffset = ui->cbEnableProcessOffset->isChecked();
    dev.processOffsetX = float(ui->sbProcessOffsetX->value());
    dev.processOffsetY = float(ui->sbProcessOffsetY->value());
    // 6
    dev.setSettingBool("EnableZ", ui->cbEnableZ->isChecked());
    dev.setSettingBool("RelativeZOnly", ui->cbRelativeZOnly->isChecked());
    dev.setSettingBool("NegativeZ", ui->cbNegativeZ->isChecked());
    dev.setSettingBool("OptimizeZ", ui->cbOptimizeZMoves->isChecked());
    dev.setSettingBool("VarnakPolar", ui->cbVarnakPolar->isChecked());
    dev.setSettingBool("EnableU", ui->cbEnableU->isChecked());
    dev.setSettingBool("ContinuousFrame", ui->cbContinuousFrame->isChecked());
    dev.setSettingBool("overwriteFileByDefault", ui->cbOverwriteFileByDefault->isChecked());
    dev.setSettingBool("Checklist", ui->cbChecklist->isChecked());
    // 7
    if (proto.supportsSValueScale())
        proto.setSValueScale(float(ui->sbSValueMax->value()));
    // 8, 9
    dev.homeOnStartup = ui->cbAutoHome->isChecked();
    // The condition is negated: the box is saved for protocols that do not report a bounds check,
    // and for the others the stored value stays. FastPausing below follows the same pattern.
    if (!proto.supportsBoundsCheck())
        dev.setSettingBool("EnableBoundsCheck", ui->cbEnableBoundsWarning->isChecked());
    if (proto.supportsDTR())
        dev.setSettingBool("EnableDTR", ui->cbEnableDTR->isChecked());
    // 10
    if (proto.isGrblController()) {
        dev.setSettingBool("AllowSettingsFetch", ui->cbFetchSettingsOnConnect->isChecked());
        // The jog choice needs both conditions: a Grbl controller, and either custom G-code or jog
        // support. Otherwise its key is left as it was.
        if (proto.isCustomGCode() || proto.supportsGrblJog())
            dev.setSettingBool("EnableGrblJCommand", ui->cbEnableNewGrblJog->isChecked());
    }
    // 11
    if (proto.supportsRapidOverscan())
        dev.setSettingBool("UseG0ForOverscan", ui->cbUseG0ForOverscan->isChecked());
    dev.setSettingBool("UseMachineCoordinates", ui->cbMachineCoordinates->isChecked());
    dev.setSettingBool("ForceSValueOutput", ui->cbForceSParamOutput->isChecked());
    if (proto.supportsGCodeClustering())
        dev.setSettingBool("GCodeClustering", ui->cbEnableGCodeClustering->isChecked());
    if (!proto.supportsFastPausing())
        dev.setSettingBool("FastPausing", ui->cbFastPause->isChecked());
    // 12: a rate the list does not show stays unless the user picked an item.
    if (proto.supportsBaudRate()) {
        // A negative loaded index means the list had no entry for the stored rate. If the box
        // still stands at the index shown on loading, say 3, nothing is written; at 4 the rate of
        // that item is stored. With a loaded index of 0 or more the shown rate is written on each
        // save.
        const bool untouchedUnlisted = m_loadedBaudIndex < 0 && ui->cbBaudRate->currentIndex() == m_shownBaudIndex;
        if (!untouchedUnlisted)
            dev.setSettingInt("BaudRate", digitsToInt(ui->cbBaudRate->currentText()));
    }
    // 13
    ui->grpScanCompensation->save(dev);
    // 14
    if (proto.supportsFastWhitespaceScan()) {
        // One check box and one speed box feed two pairs of keys. Step 25 reads the same widgets
        // with the same speedFactor, so a change to the conversion has to be made in both places.
        const bool skip = ui->cbWhiteSkip->isChecked();
        const float speed = float(ui->sbWhiteSkip->value() / speedFactor);
        dev.setSettingBool("SkipWhiteFlag", skip);
        dev.setSettingBool("Sim_FastWhiteScan", skip);
        dev.setSettingFloat("SkipWhiteSpeed", speed);
        dev.setSettingFloat("Sim_FastWhiteScanSpeed", speed);
    }
    // 15
    if (proto.supportsUserFinish()) {
        // These are the values compared against when a getter sets nothing: enabled, at 0, 0. A
        // form that still shows them then adds no keys to the device.
        bool storedEnable = true;
        float storedX = 0.0f;
        float storedY = 0.0f;
        dev.getSettingBool("EnableUserFinish", storedEnable);
        dev.getSettingFloat("UserFinishX", storedX);
        dev.getSettingFloat("UserFinishY", storedY);
        if (ui->cbUseFinishPosition->isChecked() != storedEnable)
            dev.setSettingBool("EnableUserFinish", ui->cbUseFinishPosition->isChecked());
        // A change on either axis writes both, so the stored pair is always the point on screen.
        // With one decimal and a stored X of 12.34, changing only Y also stores X as 12.3.
        if (lengthDiffers(ui->sbFinishPosX, storedX, lengthFactor)
            || lengthDiffers(ui->sbFinishPosY, storedY, lengthFactor)) {
            dev.setSettingFloat("UserFinishX", float(ui->sbFinishPosX->value() / lengthFactor));
            dev.setSettingFloat("UserFinishY", float(ui->sbFinishPosY->value() / lengthFactor));
        }
    }
    // 16: the pair is only what was loaded, exchanged by a swap, so it goes
    // back only where an origin already stands.
    if (dev.userOriginSet && proto.supportsUserOrigin()
        && (dev.settings.contains(QLatin1String("UserOriginX"))
            || dev.settings.contains(QLatin1String("UserOriginY")))) {
        // The pair comes from members, not from boxes, so no unit factor is applied.
        dev.setSettingFloat("UserOriginX", m_userOriginX);
        dev.setSettingFloat("UserOriginY", m_userOriginY);
    }
    // 17, 18
    if (proto.supportsAirAssistChoice())
        dev.setSettingBool("AirAssistM7", ui->cbAirAssistM7->isChecked());
    dev.setSettingBool("LaserFire_Enable", ui->cbEnableLaserFire->isChecked());
    dev.setSettingBool("LaserFrame_Enable", ui->cbLaserOnWhenFraming->isChecked());
    dev.setSettingFloat("LaserFire_Power", float(ui->sbFirePower->value()));
    // 19
    if (proto.supportsToolIndex())
        dev.setSettingInt("MarlinToolIndex", ui->sbToolIndex->value());
    if (proto.supportsM3Option())
        dev.setSettingBool("MarlinUseM3", ui->rbM3M5->isChecked());
    if (proto.supportsInlinePower())
        dev.setSettingBool("MarlinUseInlinePower", ui->rbInlinePower->isChecked());
    // 20
    if (proto.supportsJobStartDelay())
        dev.setSettingFloat("JobStartDelay", float(ui->sbStartDelay->value()));
    if (proto.supportsJobEndDelay())
        dev.setSettingFloat("JobEndDelay", float(ui->sbEndDelay->value()));
    // 21
    if (proto.laserCount() > 1) {
        // With a single laser the keys of the second one keep their stored values. The two offsets
        // are stored as shown, without lengthFactor.
        dev.setSettingBool("Laser2Enabled", ui->cbEnableLaser2->isChecked());
        dev.setSettingBool("Laser2_OnlyOneAtOnce", ui->cbOnlyOneLaserAtOnce->isChecked());
        dev.setSettingBool("Laser2OffsetEnabled", ui->cbEnableLaser2Offset->isChecked());
        dev.setSettingFloat("Laser2OffsetX", float(ui->sbLaser2OffsetX->value()));
        dev.setSettingFloat("Laser2OffsetY", float(ui->sbLaser2OffsetY->value()));
    }
    // 22, 23
    if (proto.supportsControllerFiles()) {
        dev.setSettingBool("AutoIncrementFilename", ui->cbAutoIncrementUploads->isChecked());
        dev.setSettingBool("DisableStart", ui->cbDisableStart->isChecked());
    }
    if (proto.supportsFrameBoundsCheck())
        dev.setSettingBool("FrameBoundsCheck", ui->cbFrameBoundsCheck->isChecked());
    if (proto.supportsNetworkTimeout())
        dev.setSettingInt("NetworkTimeout", ui->sbNetTimeout->value());
    // 24
    if (proto.isGCodeDialect()) {
        // The two branches write different keys, so saving under one kind of protocol leaves the
        // settings of the other kind in place.
        dev.setSettingBool("NegativeWorkspace", ui->cbNegativeWorkspace->isChecked());
        dev.setSettingBool("SwapXYOutput", ui->cbSwapXYOutput->isChecked());
        dev.setSettingString("StartGCode", ui->txtPreGcode->toPlainText());
        dev.setSettingString("EndGCode", ui->txtPostGCode->toPlainText());
        // The list position itself is stored, so reordering the items of this combo box would
        // change the meaning of saved devices.
        dev.setSettingInt("TransferMode", ui->cbTransferMode->currentIndex());
        if (network)
            dev.setSettingInt("NetworkPort", ui->sbNetworkPort->value());
        // The polling choice goes into the device and also into the protocol object in use, so the
        // two agree after the save. The cast yields null for a protocol not derived from that
        // base, and then only the device is changed.
        dev.positionTimerEnable = ui->cbPositionQuery->isChecked();
        if (auto *gcode = dynamic_cast<Protocol_GCode_Base *>(&proto))
            gcode->pollStatus = dev.positionTimerEnable;
    } else {
        dev.setSettingBool("Laser1IsRFTube", ui->cbLaser1IsRF->isChecked());
        dev.setSettingBool("Laser2IsRFTube", ui->cbLaser2IsRF->isChecked());
        // Without a network connection the address box is ignored and info keeps its text.
        if (network)
            dev.info = ui->tbIPAddress->text();
        if (proto.name() == QLatin1String("TopWisdom"))
            dev.setSettingInt("MachineSignature", ui->cbAlternateMachineID->isChecked() ? 1 : 0);
    }
    // 25
    SimSettings sim;
    // The simulation settings are built afresh from the form, not read from the device first. A
    // member not assigned below goes to writeToDevice with the value SimSettings starts with.
    // These limits are taken as shown, without a unit factor.
    sim.maxSpeedX = float(ui->sbMaxSpeedX->value());
    sim.maxSpeedY = float(ui->sbMaxSpeedY->value());
    sim.maxAccelX = float(ui->sbAccelX->value());
    sim.maxAccelY = float(ui->sbAccelY->value());
    sim.scanAccelX = float(ui->sbScanAccelX->value());
    sim.scanAccelY = float(ui->sbScanAccelY->value());
    sim.rapidSpeed = float(ui->sbRapidSpeed->value());
    sim.cornerTolerance = float(ui->sbCornerTolerance->value());
    sim.minCornerSpeed = float(ui->sbCornerSpeed->value());
    // The boxes show percentages and the settings hold plain factors: 150 becomes 1.5.
    sim.speedFactor = float(ui->sbCutSpeedScale->value() / 100.0);
    sim.globalFactor = float(ui->sbGlobalSpeedScale->value() / 100.0);
    if (proto.supportsFastWhitespaceScan()) {
        sim.fastWhiteScan = ui->cbWhiteSkip->isChecked();
        sim.fastWhiteScanSpeed = float(ui->sbWhiteSkip->value() / speedFactor);
    }
    // Must stay after the last assignment to sim, since later changes to this local object would
    // not reach the device.
    sim.writeToDevice(&dev);
    // 26, 27
    if (proto.isCustomGCode())
        ui->customCustomConfig->saveToDevice();
    dev.setSettingBool("SaveRotaryConfig", ui->cbSaveRotaryConfig->isChecked());
}
