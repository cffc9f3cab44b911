// Loading on show: what the device type and the protocol decide is shown,
// and every value from the device, in a fixed order.

#include "ui/dialogs/devicesettings/devicesettingsdialog.h"

#include "ui_devicesettingsdialog.h"

#include "CoreGui/laser/devicesetup.h"
#include "CoreGui/laser/protocol.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "app/core/appstate.h"
#include "app/core/units.h"
#include "job/sim/simsettings.h"
#include "model/document/devicesettingread.h"
#include "model/document/laserdevice.h"
#include "ui/dialogs/devicesettings/scanoffsetgroup.h"
#include "ui/theme/stylesheets.h"

namespace {
void showAll(std::initializer_list<QWidget *> widgets, bool shown)
{
    for (QWidget *widget : widgets)
        widget->setVisible(shown);
}
} // namespace

void DeviceSettingsDialog::loadSettings()
{
    LaserDevice &dev = *device;
    Protocol &proto = *protocol;
    const Units &units = appState().uiUnits;
    const bool network = networkConnection();

    // 1, 2
    m_unitsAtShow = units.mode;
    UpdateUnits(m_unitsAtShow);
    setWindowTitle(tr("Device settings for %1").arg(dev.displayName));

    // 3: without a descriptor the bed and the origin count as fixed.
    m_descriptor = ProtocolDescriptor::findByName(proto.name());
    const bool bedFixed = !m_descriptor || m_descriptor->fixedBedSize;
    ui->sbPageWidth->setEnabled(!bedFixed);
    ui->sbPageHeight->setEnabled(!bedFixed);
    ui->sbPageWidth->setValue(dev.width * units.lengthFactor);
    ui->sbPageHeight->setValue(dev.height * units.lengthFactor);
    const bool originFixed = !m_descriptor || (m_descriptor->originPreset && !m_descriptor->originEditable);
    ui->cwOrigin->setEnabled(!originFixed);
    ui->cwOrigin->setTitle(tr("Origin"));
    ui->cwOrigin->setCorner(dev.mirrorX ? 2 : 0, dev.mirrorY ? 0 : 2);

    // 4
    ui->cbEnableProcessOffset->setChecked(dev.enableProcessOffset);
    on_cbEnableProcessOffset_clicked(dev.enableProcessOffset);
    ui->sbProcessOffsetX->setValue(dev.processOffsetX);
    ui->sbProcessOffsetY->setValue(dev.processOffsetY);

    // 5, 6
    const bool zFocus = proto.supportsZFocusOffset();
    showAll({ui->lblZFocus, ui->sbZFocusOffset}, zFocus);
    ui->sbZFocusOffset->setValue(settingFloat(dev, "ZFocusOffset", proto.zFocusOffsetDefault()) * units.lengthFactor);
    ui->sbTabPulseWidth->setValue(settingFloat(dev, "TabPulseWidth", 0.05f));

    // 7
    ui->grpZControl->setVisible(proto.hasZAxis());
    if (proto.hasZAxis()) {
        ui->cbEnableZ->setChecked(settingBool(dev, "EnableZ", false));
        ui->cbRelativeZOnly->setChecked(settingBool(dev, "RelativeZOnly", proto.defaultRelativeZ()));
        ui->cbNegativeZ->setVisible(proto.supportsNegativeZ());
        ui->cbNegativeZ->setChecked(settingBool(dev, "NegativeZ", false));
        ui->cbOptimizeZMoves->setChecked(settingBool(dev, "OptimizeZ", false));
        if (!m_descriptor || !m_descriptor->zConfigurable) {
            ui->cbEnableZ->setChecked(m_descriptor && m_descriptor->enableZDefault);
            ui->cbEnableZ->setEnabled(false);
            ui->cbRelativeZOnly->setEnabled(false);
            ui->cbNegativeZ->setEnabled(false);
        }
    }
    const bool ruida = proto.name() == QLatin1String("Ruida");
    ui->cbVarnakPolar->setVisible(ruida);
    if (ruida)
        ui->cbVarnakPolar->setChecked(settingBool(dev, "VarnakPolar", false));

    // 8
    ui->cbEnableU->setVisible(proto.supportsUAxis());
    ui->cbEnableU->setChecked(settingBool(dev, "EnableU", false));
    ui->cbContinuousFrame->setVisible(proto.supportsContinuousFrame());
    ui->cbContinuousFrame->setEnabled(proto.supportsContinuousFrame());
    ui->cbContinuousFrame->setChecked(settingBool(dev, "ContinuousFrame", false));
    ui->cbOverwriteFileByDefault->setVisible(proto.supportsControllerFiles());
    if (!dev.name.contains(QLatin1String("ruida"), Qt::CaseInsensitive)) {
        ui->cbOverwriteFileByDefault->setEnabled(false);
        ui->cbOverwriteFileByDefault->setToolTip(
            tr("Vantor can't check for existing files in your machine's memory.\n"
               "As a result Vantor can't tell if it's overwriting a file."));
    }
    ui->cbOverwriteFileByDefault->setChecked(settingBool(dev, "overwriteFileByDefault", false));
    ui->cbEnableDTR->setVisible(proto.supportsDTR());
    ui->cbEnableDTR->setChecked(settingBool(dev, "EnableDTR", false));
    ui->cbEnableNewGrblJog->setVisible(proto.isGCodeDialect() && proto.supportsGrblJog());
    ui->cbEnableNewGrblJog->setChecked(settingBool(dev, "EnableGrblJCommand", false));

    // 9
    if (proto.isGCodeDialect())
        loadGCodePage(network);
    else
        loadDspPage(network);

    // 10, 12: the scanning-offset group copies both tables and shows Read
    // and Write only where the controller exchanges them.
    loadCommonOptions(network);
    ui->grpScanCompensation->load(dev, &proto);

    // 11
    if (proto.isGCodeDialect() && !proto.isCustomGCode()) {
        QString text;
        dev.getSettingString("StartGCode", text);
        ui->txtPreGcode->setPlainText(text);
        text.clear();
        dev.getSettingString("EndGCode", text);
        ui->txtPostGCode->setPlainText(text);
        ui->cbTransferMode->setCurrentIndex(settingInt(dev, "TransferMode", 0) != 0 ? 1 : 0);
    } else {
        removeTab(ui->tpGCode);
    }

    // 13
    SimSettings sim;
    sim.readFromDevice(&dev);
    ui->pbReadSimParams->setVisible(proto.supportsReadSimParams());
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

    // 14, 15, 16
    ui->cbChecklist->setChecked(settingBool(dev, "Checklist", false));
    if (proto.isCustomGCode())
        ui->customCustomConfig->setDevice(&dev, &proto);
    else
        removeTab(ui->tpCustomGCode);
    ui->cbSaveRotaryConfig->setChecked(settingBool(dev, "SaveRotaryConfig", false));

    // 17
    UpdateUnits(units.mode);
    ui->twTabs->setCurrentIndex(0);
    const QString errorSheet = appState().styleSheets ? appState().styleSheets->get(QStringLiteral("LabelError"))
                                                      : QString();
    ui->lblSimulationInfoTop->setStyleSheet(errorSheet);
    ui->lblSimulationInfoBottom->setStyleSheet(errorSheet);
}

void DeviceSettingsDialog::loadGCodePage(bool network)
{
    LaserDevice &dev = *device;
    Protocol &proto = *protocol;
    ui->cbNegativeWorkspace->show();
    ui->cbNegativeWorkspace->setChecked(settingBool(dev, "NegativeWorkspace", false));
    ui->cbSwapXYOutput->show();
    ui->cbSwapXYOutput->setChecked(settingBool(dev, "SwapXYOutput", false));
    ui->swControllerStack->setCurrentWidget(ui->pgGCode);
    ui->cbPositionQuery->show();
    ui->cbPositionQuery->setChecked(dev.positionTimerEnable);
    m_userOriginX = settingFloat(dev, "UserOriginX", 0.0f);
    m_userOriginY = settingFloat(dev, "UserOriginY", 0.0f);
    if (network) {
        showAll({ui->lblBaudRate, ui->cbBaudRate}, false);
        ui->sbNetworkPort->setValue(settingInt(dev, "NetworkPort", 23));
    } else {
        showAll({ui->lblNetworkPort, ui->sbNetworkPort}, false);
    }
    ui->cbFetchSettingsOnConnect->setVisible(proto.isGrblController());
    if (proto.isGrblController())
        ui->cbFetchSettingsOnConnect->setChecked(settingBool(dev, "AllowSettingsFetch", false));
}

void DeviceSettingsDialog::loadDspPage(bool network)
{
    LaserDevice &dev = *device;
    Protocol &proto = *protocol;
    ui->cbNegativeWorkspace->hide();
    ui->cbNegativeWorkspace->setChecked(false);
    ui->cbSwapXYOutput->hide();
    ui->cbSwapXYOutput->setChecked(false);
    ui->swControllerStack->setCurrentWidget(ui->pgDSP);
    ui->cbPositionQuery->hide();

    showAll({ui->lblStartDelay, ui->sbStartDelay, ui->lblStartDelayUnits}, proto.supportsJobStartDelay());
    ui->sbStartDelay->setValue(settingFloat(dev, "JobStartDelay", 0.0f));
    showAll({ui->lblEndDelay, ui->sbEndDelay, ui->lblEndDelayUnits}, proto.supportsJobEndDelay());
    ui->sbEndDelay->setValue(settingFloat(dev, "JobEndDelay", 0.0f));
    ui->cbLaser1IsRF->setChecked(settingBool(dev, "Laser1IsRFTube", false));
    ui->cbLaser2IsRF->setChecked(settingBool(dev, "Laser2IsRFTube", false));

    const bool twoLasers = proto.laserCount() > 1;
    for (QWidget *w : {static_cast<QWidget *>(ui->cbEnableLaser2), static_cast<QWidget *>(ui->cbOnlyOneLaserAtOnce),
                       static_cast<QWidget *>(ui->cbLaser2IsRF), static_cast<QWidget *>(ui->cbEnableLaser2Offset)})
        w->setEnabled(twoLasers);
    ui->cbEnableLaser2->setChecked(settingBool(dev, "Laser2Enabled", false));
    ui->cbOnlyOneLaserAtOnce->setChecked(settingBool(dev, "Laser2_OnlyOneAtOnce", false));
    ui->cbEnableLaser2Offset->setChecked(settingBool(dev, "Laser2OffsetEnabled", false));
    ui->sbLaser2OffsetX->setValue(settingFloat(dev, "Laser2OffsetX", 0.0f));
    ui->sbLaser2OffsetY->setValue(settingFloat(dev, "Laser2OffsetY", 0.0f));
    if (twoLasers)
        ui->cbOnlyOneLaserAtOnce->setEnabled(ui->cbEnableLaser2->isChecked());
    const bool offsetOn = twoLasers && ui->cbEnableLaser2Offset->isChecked();
    ui->sbLaser2OffsetX->setEnabled(offsetOn);
    ui->sbLaser2OffsetY->setEnabled(offsetOn);

    const bool topWisdom = proto.name() == QLatin1String("TopWisdom");
    ui->cbAlternateMachineID->setVisible(topWisdom);
    ui->cbAlternateMachineID->setChecked(settingInt(dev, "MachineSignature", 0) != 0);
    ui->cbFrameBoundsCheck->setVisible(proto.supportsFrameBoundsCheck());
    ui->cbFrameBoundsCheck->setChecked(settingBool(dev, "FrameBoundsCheck", false));
    showAll({ui->lblNetTimeout, ui->sbNetTimeout}, proto.supportsNetworkTimeout() && network);
    ui->sbNetTimeout->setValue(settingInt(dev, "NetworkTimeout", 5000));

    if (network) {
        ui->tbIPAddress->setTextChecked(dev.info);
        ui->pbBridgeScan->setVisible(dev.connectionTypeId == 4);
    } else {
        showAll({ui->lblIPAddress, ui->tbIPAddress, ui->addressStatWidget, ui->pbBridgeScan, ui->lblNetTimeout,
                 ui->sbNetTimeout},
                false);
    }
}

void DeviceSettingsDialog::loadCommonOptions(bool network)
{
    LaserDevice &dev = *device;
    Protocol &proto = *protocol;
    const Units &units = appState().uiUnits;

    if (dev.homeOnStartup)
        ui->cbAutoHome->setChecked(true);
    ui->cbUseG0ForOverscan->setVisible(proto.supportsRapidOverscan());
    ui->cbUseG0ForOverscan->setChecked(settingBool(dev, "UseG0ForOverscan", false));
    ui->cbMachineCoordinates->setChecked(settingBool(dev, "UseMachineCoordinates", false));
    ui->cbForceSParamOutput->setChecked(settingBool(dev, "ForceSValueOutput", false));

    ui->cbEnableGCodeClustering->setVisible(proto.supportsGCodeClustering());
    if (proto.supportsGCodeClustering()) {
        const bool smoothie = settingBool(dev, "SmoothieClustering", false);
        ui->cbEnableGCodeClustering->setChecked(settingBool(dev, "GCodeClustering", smoothie));
    } else {
        ui->cbEnableGCodeClustering->setChecked(false);
    }
    // True means the controller pauses at once and the slicing is moot.
    ui->cbFastPause->setVisible(!proto.supportsFastPausing());
    ui->cbFastPause->setChecked(!proto.supportsFastPausing() && settingBool(dev, "FastPausing", true));
    ui->cbEnableBoundsWarning->setVisible(!proto.supportsBoundsCheck());
    ui->cbEnableBoundsWarning->setChecked(settingBool(dev, "EnableBoundsCheck", true));

    const bool sValue = proto.isCustomGCode() || proto.supportsSValueScale();
    showAll({ui->lblSRange, ui->sbSValueMax, ui->lnSeparator}, sValue);
    if (sValue)
        ui->sbSValueMax->setValue(int(proto.sValueScale()));

    showAll({ui->lblBaudRate, ui->cbBaudRate}, proto.supportsBaudRate() && !network);
    m_loadedBaudIndex = -1;
    if (proto.supportsBaudRate()) {
        for (int i = 0; i < ui->cbBaudRate->count(); ++i) {
            if (digitsToInt(ui->cbBaudRate->itemText(i)) == proto.baudRate()) {
                m_loadedBaudIndex = i;
                ui->cbBaudRate->setCurrentIndex(i);
                break;
            }
        }
    }
    m_shownBaudIndex = ui->cbBaudRate->currentIndex();

    ui->grpAirAssist->setVisible(proto.supportsAirAssistChoice());
    if (settingBool(dev, "AirAssistM7", false))
        ui->cbAirAssistM7->setChecked(true);
    else
        ui->cbAirAssistM8->setChecked(true);

    const bool finish = proto.supportsUserFinish();
    showAll({ui->cbUseFinishPosition, ui->lblFinishPosX, ui->sbFinishPosX, ui->lblFinishPosY, ui->sbFinishPosY},
            finish);
    ui->cbUseFinishPosition->setChecked(settingBool(dev, "EnableUserFinish", true));
    updateFinishRanges();
    ui->sbFinishPosX->setValue(settingFloat(dev, "UserFinishX", 0.0f) * units.lengthFactor);
    ui->sbFinishPosY->setValue(settingFloat(dev, "UserFinishY", 0.0f) * units.lengthFactor);

    const bool whiteSkip = proto.supportsFastWhitespaceScan();
    showAll({ui->cbWhiteSkip, ui->sbWhiteSkip, ui->lblSkipSpeed}, whiteSkip);
    ui->cbWhiteSkip->setChecked(settingBool(dev, "SkipWhiteFlag", false));
    ui->sbWhiteSkip->setValue(settingFloat(dev, "SkipWhiteSpeed", 0.0f) * units.speedFactor);

    const bool fire = proto.supportsFire();
    showAll({ui->cbEnableLaserFire, ui->cbLaserOnWhenFraming, ui->sbFirePower}, fire);
    if (fire) {
        ui->cbEnableLaserFire->setChecked(settingBool(dev, "LaserFire_Enable", false));
        ui->cbLaserOnWhenFraming->setChecked(settingBool(dev, "LaserFrame_Enable", false));
        ui->sbFirePower->setValue(settingFloat(dev, "LaserFire_Power", 0.0f));
    }
    on_cbEnableLaserFire_stateChanged(ui->cbEnableLaserFire->checkState());

    ui->grpMarlinLaserControl->setVisible(proto.supportsM3Option());
    ui->rbInlinePower->setVisible(proto.supportsInlinePower());
    if (settingBool(dev, "MarlinUseInlinePower", false))
        ui->rbInlinePower->setChecked(true);
    else if (settingBool(dev, "MarlinUseM3", false))
        ui->rbM3M5->setChecked(true);
    else
        ui->rbM106M107->setChecked(true);
    showAll({ui->lblToolIndex, ui->sbToolIndex}, proto.supportsToolIndex());
    ui->sbToolIndex->setValue(settingInt(dev, "MarlinToolIndex", 0));

    const bool files = proto.supportsControllerFiles();
    for (QWidget *w : {static_cast<QWidget *>(ui->cbAutoIncrementUploads), static_cast<QWidget *>(ui->cbDisableStart)}) {
        w->setVisible(files);
        w->setEnabled(files);
    }
    ui->cbAutoIncrementUploads->setChecked(settingBool(dev, "AutoIncrementFilename", false));
    ui->cbDisableStart->setChecked(settingBool(dev, "DisableStart", false));
}
