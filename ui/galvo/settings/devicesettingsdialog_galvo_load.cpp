// Loading the galvo device settings on show, in a fixed order. A missing
// key, or one of another JSON type, takes the value the board's protocol
// would use: the defaults come from a default record of the board kind.

#include "ui/galvo/settings/devicesettingsdialog_galvo.h"

#include "ui_devicesettingsdialog_galvo.h"

#include "CoreGui/laser/galvo/galvosettings.h"
#include "CoreGui/laser/galvo/protocol_galvo.h"
#include "CoreGui/laser/protocol.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "app/core/appstate.h"
#include "app/core/units.h"
#include "job/sim/simsettings.h"
#include "model/document/devicesettingread.h"
#include "model/document/laserdevice.h"

#include <cmath>

// Fills every group of the dialog from the device in one pass and then starts polling the inputs.
// Both device and protocol must be set, as they are used without a test. The order carries
// meaning: the field size is set up before the correction file, which may lock it again, and the
// correction file comes before the galvo rows, whose source its flags decide. The laser source,
// the IO ports and the simulation have their own functions, the first two sharing the record of
// defaults made here. The dialog is sized only after the rows a board lacks have been hidden.
void DeviceSettingsDialog_Galvo::loadSettings()
{
    const LaserDevice &dev = *device;
    // Any board other than the TVK gets the JCZ defaults.
    const GalvoSettings defaults(isBoard("TVKFiber") ? GalvoKind::TVK : GalvoKind::JCZ);
    const auto floatOf = [&](const char *key, float fallback) { return settingFloat(dev, key, fallback); };
    const auto intOf = [&](const char *key, int fallback) { return settingInt(dev, key, fallback); };
    const auto boolOf = [&](const char *key, bool fallback) { return settingBool(dev, key, fallback); };
    // Float keys shown in integer boxes are truncated toward zero.
    const auto truncated = [&](const char *key, float fallback) { return int(std::trunc(floatOf(key, fallback))); };

    // 1, 2
    savedUnitsMode = appState().uiUnits.mode;
    UpdateUnits(savedUnitsMode);
    setWindowTitle(tr("Device settings for %1").arg(dev.displayName));

    // 3, 4
    m_descriptor = ProtocolDescriptor::findByName(protocol->name());
    // An unknown protocol counts as having a fixed field; testing the pointer first also keeps a
    // null descriptor from being read.
    const bool sizeFixed = !m_descriptor || m_descriptor->fixedBedSize;
    ui->sbPageWidth->setEnabled(!sizeFixed);
    ui->sbPageHeight->setEnabled(!sizeFixed);
    // Turns the device's millimetres into the units on screen: with 1/25.4, a width of 127 is
    // shown as 5.
    const float factor = appState().uiUnits.lengthFactor;
    ui->sbPageWidth->setValue(dev.width * factor);
    ui->sbPageHeight->setValue(dev.height * factor);

    // 5
    ui->sbPointerOffsetX->setValue(floatOf("RedDotOffsetX", defaults.redDotOffsetX));
    ui->sbPointerOffsetY->setValue(floatOf("RedDotOffsetY", defaults.redDotOffsetY));
    ui->sbPointerScaleX->setValue(floatOf("RedDotScaleX", defaults.redDotScaleX));
    ui->sbPointerScaleY->setValue(floatOf("RedDotScaleY", defaults.redDotScaleY));
    ui->sbPointerRestX->setValue(floatOf("RedDotRestX", defaults.redDotRestX));
    ui->sbPointerRestY->setValue(floatOf("RedDotRestY", defaults.redDotRestY));

    // 6
    ui->sbFrameSpeed->setValue(truncated("FrameSpeed", defaults.frameSpeed));
    ui->sbMaxSpeed->setValue(truncated("MaxSpeed", defaults.maxSpeed));
    ui->sbLaserOnTC->setValue(intOf("Default_LaserOn_TC", defaults.laserOnTC));
    ui->sbLaserOffTC->setValue(intOf("Default_LaserOff_TC", defaults.laserOffTC));
    ui->sbEndTC->setValue(intOf("Default_End_TC", defaults.endTC));
    ui->sbPolygonTC->setValue(intOf("Default_Polygon_TC", defaults.polygonTC));

    // 7
    const bool galvo1IsX = boolOf("Galvo_1_is_X", defaults.galvo1IsX);
    ui->cbGalvo1IsX->setChecked(galvo1IsX);
    // One key decides both boxes, so the galvos cannot come up on the same axis.
    ui->cbGalvo2IsX->setChecked(!galvo1IsX);

    // 8
    QString corPath;
    dev.getSettingString("CorrectionFile", corPath);
    ui->leCorFilePath->setText(corPath);
    // Reset here because the check is skipped for an empty path, and a flag left from an earlier
    // file would then keep the stored values out of step 10.
    correctionFixesField = false;
    if (!corPath.isEmpty())
        checkCorrectionFile();

    // 9
    ui->sbOffsetX->setValue(floatOf("FieldOffsetX", defaults.fieldOffsetX));
    ui->sbOffsetY->setValue(floatOf("FieldOffsetY", defaults.fieldOffsetY));
    ui->sbRotAngle->setValue(floatOf("FieldAngle", defaults.fieldAngle));

    // 10
    const bool scalesFixed = correctionFixesField && !corScaleOverride;
    // Ties the keys, defaults and boxes of one galvo together, so a single loop treats both alike
    // and a new value needs a member here and an entry in each row.
    struct Galvo
    {
        const char *sign, *scale, *bulge, *skew, *trapezoid;
        float defSign, defScale, defBulge, defSkew, defTrapezoid;
        QCheckBox *reverse;
        QDoubleSpinBox *scaleBox, *bulgeBox, *skewBox, *trapezoidBox;
    };
    const Galvo galvos[] = {
        {"Galvo_1_Sign", "Galvo_1_Scale", "Galvo_1_Bulge", "Galvo_1_Skew", "Galvo_1_Trapezoid", defaults.galvo1Sign,
         defaults.galvo1Scale, defaults.galvo1Bulge, defaults.galvo1Skew, defaults.galvo1Trapezoid, ui->cbG1_Reverse,
         ui->sbG1_Scale, ui->sbG1_Bulge, ui->sbG1_Skew, ui->sbG1_Trapezoid},
        {"Galvo_2_Sign", "Galvo_2_Scale", "Galvo_2_Bulge", "Galvo_2_Skew", "Galvo_2_Trapezoid", defaults.galvo2Sign,
         defaults.galvo2Scale, defaults.galvo2Bulge, defaults.galvo2Skew, defaults.galvo2Trapezoid, ui->cbG2_Reverse,
         ui->sbG2_Scale, ui->sbG2_Bulge, ui->sbG2_Skew, ui->sbG2_Trapezoid},
    };
    for (const Galvo &g : galvos) {
        // The direction is stored as a signed number and shown as a tick: -1 ticks the box, 1 and
        // 0 do not.
        g.reverse->setChecked(floatOf(g.sign, g.defSign) < 0.0f);
        // Scales are stored as fractions and shown in percent, so 0.985 appears as 98.5. When the
        // file fixes the field and no override is stored, the stored scale is ignored and 100 is
        // shown.
        g.scaleBox->setValue((scalesFixed ? 1.0 : floatOf(g.scale, g.defScale)) * 100.0);
        // When the file fixes the field, the stored distortion values are not brought in, and the
        // boxes keep what they held.
        if (!correctionFixesField) {
            g.bulgeBox->setValue(floatOf(g.bulge, g.defBulge));
            g.skewBox->setValue(floatOf(g.skew, g.defSkew));
            g.trapezoidBox->setValue(floatOf(g.trapezoid, g.defTrapezoid));
        }
    }

    // 11
    ui->sbJumpSpeed->setValue(truncated("Default_JumpSpeed", defaults.jumpSpeed));
    // Setting a value does not emit editingFinished, so the slots of the two delay boxes stay
    // quiet while the pair is being loaded.
    ui->sbMinJumpDelay->setValue(intOf("Default_MinJumpDelay", defaults.minJumpDelay));
    ui->sbMaxJumpDelay->setValue(intOf("Default_MaxJumpDelay", defaults.maxJumpDelay));
    ui->sbJumpDistLimit->setValue(floatOf("Default_MaxJumpDistance", defaults.maxJumpDistance));

    // 12 to 17
    loadLaserSource(defaults);

    // 18
    loadIoPorts(defaults);

    // 19
    ui->cbJobFinishedSound->setChecked(boolOf("PlayCompletionSound", false));
    // Framing is required unless the device says otherwise; the other switches loaded directly in
    // this function with a literal fallback start off.
    ui->cbRequireFraming->setChecked(boolOf("RequireFrameBeforeStart", true));

    // 20
    const GalvoIoPort &laser2 = galvoIoPorts()[kChooseLaser2Port];
    QComboBox *laser2Box = ui.get()->*laser2.port;
    const bool laser2Shown = protocol->supportsLaser2Port();
    if (laser2Shown) {
        // The cast gives null for a protocol that is not a galvo one, and then there is no
        // automatic choice.
        const auto *galvo = qobject_cast<const Protocol_Galvo *>(protocol);
        // The TVK board has no automatic choice, whatever its protocol says.
        const bool automatic = galvo && galvo->SupportsAutoLaserSelect() && !isBoard("TVKFiber");
        // The entry must land at index 17, which it does when the box holds "no port" and sixteen
        // ports. Testing the count keeps a second loading from adding it twice, and the other
        // branch removes it when the board has no such choice.
        if (automatic && laser2Box->count() < kAutomaticPortIndex + 1)
            laser2Box->addItem(tr("Automatic"));
        else if (!automatic && laser2Box->count() > kAutomaticPortIndex)
            laser2Box->removeItem(kAutomaticPortIndex);
        // Read only after the entry was added or removed: a stored 16 becomes index 17, which fits
        // a box of 18 entries and falls back to no port in one of 17.
        const int index = intOf(laser2.portBitKey, defaults.*laser2.portBit) + 1;
        laser2Box->setCurrentIndex(index >= 0 && index < laser2Box->count() ? index : 0);
        setHiLoButton(ui.get()->*laser2.level, boolOf(laser2.bitHighKey, defaults.*laser2.bitHigh));
    }
    for (QWidget *w : {static_cast<QWidget *>(ui.get()->*laser2.label), static_cast<QWidget *>(laser2Box),
                       static_cast<QWidget *>(ui.get()->*laser2.level)})
        w->setVisible(laser2Shown);

    // 21
    loadSimulation();

    // 22
    ui->cbChecklist->setChecked(boolOf("Checklist", false));
    ui->cbSaveRotaryConfig->setChecked(boolOf("SaveRotaryConfig", false));

    // 23
    resize(sizeHint() + QSize(20, 20));
    UpdateUnits(appState().uiUnits.mode);
    // Loading again without this would overwrite the id of a running timer, and stopInputTimer
    // could no longer kill it.
    stopInputTimer();
    // At 20 ms the inputs are read up to fifty times a second. startTimer returns 0 when it fails,
    // which the rest of the dialog takes as not polling.
    ioTimerId = startTimer(kInputPollMs);
    // Set last, so that true means a complete load has taken place.
    m_loaded = true;
}

// Builds the record in two steps, galvo defaults first and the device's own values over them; in
// the other order the defaults would overwrite what the device supplied.
void DeviceSettingsDialog_Galvo::loadSimulation()
{
    SimSettings sim;
    SimSettings::setGalvoDefaults(sim);
    sim.readFromDevice(device);
    ui->pbReadSimParams->setVisible(protocol->supportsReadSimParams());
    showSimulation(sim);
}

// Works from a record and writes only to the boxes, so showing other timing values does not change
// the device.
void DeviceSettingsDialog_Galvo::showSimulation(const SimSettings &sim)
{
    ui->sbMaxSpeedX->setValue(sim.maxSpeedX);
    ui->sbMaxSpeedY->setValue(sim.maxSpeedY);
    ui->sbAccelX->setValue(sim.maxAccelX);
    ui->sbAccelY->setValue(sim.maxAccelY);
    ui->sbScanAccelX->setValue(sim.scanAccelX);
    ui->sbScanAccelY->setValue(sim.scanAccelY);
    ui->sbRapidSpeed->setValue(sim.rapidSpeed);
    ui->sbCornerTolerance->setValue(sim.cornerTolerance);
    ui->sbCornerSpeed->setValue(sim.minCornerSpeed);
    // Both factors are kept as fractions and shown in percent, so 1.05 appears as 105; reading the
    // boxes back has to divide by 100.
    ui->sbCutSpeedScale->setValue(sim.speedFactor * 100.0);
    ui->sbGlobalSpeedScale->setValue(sim.globalFactor * 100.0);
}
