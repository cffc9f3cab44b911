// The galvo device settings dialog on the recording galvo protocol, as a JCZ
// and as a TVK board, driven as a user drives it: what each board shows,
// the unit preview, the ports, the laser source, the input strip and the
// keys OK stores.

#include "ui/galvo/settings/devicesettingsdialog_galvo.h"

#include "ui_devicesettingsdialog_galvo.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/fakes/recordinggalvoprotocol.h"
#include "ui/dialogs/devices/smalldevicedialogs.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/help/core_docs.h"
#include "ui/help/desktopurl.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QImage>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <map>

namespace {

// Drives the galvo settings dialog with mouse and key events against a recording protocol, whose
// board name, connection, input bits and replies the test sets, and reads back the form, the
// device's settings and the global unit mode. SetUp points the app state at the fixture's own
// preferences and device, and TearDown puts back what was there. A test usually fills the
// settings, opens the dialog, acts on it, presses OK or Cancel and looks at the stored keys.
// Opening again destroys the previous dialog and builds a new one on the same device, so earlier
// form references end there. The input strip is polled by a timer, so its checks wait for reads or
// colours.
class GalvoSettingsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both pointers are kept, because the global state outlives the preferences and device of
        // this fixture.
        before = appState().prefs;
        beforeDevice = appState().device;
        appState().prefs = &prefs;
        appState().device = &device;
        prefs.setUnits(0);
        appState().uiUnits.setMode(0);
        device.width = device.height = 110;
        device.displayName = "Fiber marker";
        // The remembered tab is static, so without this a test would open on the tab another one
        // left.
        DeviceSettingsDialog_Galvo::lastGalvoSettingsTab = 0;
    }
    void TearDown() override
    {
        // The dialog is destroyed while the device, the protocol and the global state are still
        // valid.
        dialog.reset();
        appState().uiUnits.setMode(0);
        appState().prefs = before;
        appState().device = beforeDevice;
        // Done after the dialog is gone, so a tab it remembered does not reach the next test.
        DeviceSettingsDialog_Galvo::lastGalvoSettingsTab = 0;
    }

    // Gives the protocol and the device the same board name and sets both on the dialog before it
    // is shown. It then waits for the window to become active, because the typing helpers depend
    // on keyboard focus, which an inactive window does not have.
    Ui::DeviceSettingsDialog_Galvo &open(const char *board)
    {
        dialog.reset();
        protocol.typeName = QString::fromLatin1(board);
        device.name = protocol.typeName;
        dialog = std::make_unique<DeviceSettingsDialog_Galvo>();
        dialog->device = &device;
        dialog->protocol = &protocol;
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog->form();
    }
    // Clicks the real button, so the dialog's own accept or reject path runs. The dialog is closed
    // but not destroyed, so its state can still be read afterwards.
    void press(QDialogButtonBox::StandardButton which)
    {
        QTest::mouseClick(dialog->form()->buttonBox->button(which), Qt::LeftButton);
    }
    // A check box is hit on its indicator, not in the empty width it spans.
    static void tick(QAbstractButton *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    // Needed before typing or clicking on another page, since its widgets are hidden until the
    // page is current.
    void onTab(QWidget *page) { dialog->form()->twTabs->setCurrentWidget(page); }
    // Selecting everything makes the typed text replace the old value rather than join it. The
    // closing Tab moves the focus away, which makes the spin box take over the text and finish the
    // edit.
    void type(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // Undefined for a missing key, which then reads as 0 or false; where the difference matters,
    // the tests ask contains().
    QJsonValue stored(const char *key) const { return device.settings.value(QLatin1String(key)); }

    AppPrefs prefs;
    AppPrefs *before = nullptr;
    LaserDevice *beforeDevice = nullptr;
    LaserDevice device;
    RecordingGalvoProtocol protocol;
    std::unique_ptr<DeviceSettingsDialog_Galvo> dialog;
};

// What OK stores for a device without settings, by hand from the form's
// table: every key of the galvo save, "RedLightBlanking" as the board's
// protocol starts it, the focus light only on TVK.
TEST_F(GalvoSettingsDialog, AnEmptyDeviceShowsTheDefaultsAndOkStoresEveryKey)
{
    // Booleans stand here as 0 or 1, because the comparison below turns both kinds of JSON value
    // into a double.
    const std::map<QString, double> common = {
        {"FrameSpeed", 4000},
        {"MaxSpeed", 7000},
        {"Galvo_1_is_X", 1},
        {"Default_LaserOn_TC", 100},
        {"Default_LaserOff_TC", 100},
        {"Default_End_TC", 100},
        {"Default_Polygon_TC", 100},
        {"FieldOffsetX", 0},
        {"FieldOffsetY", 0},
        {"FieldAngle", 0},
        {"Galvo_1_Sign", 1},
        {"Galvo_1_Scale", 1},
        {"Galvo_1_Bulge", 1},
        {"Galvo_1_Skew", 1},
        {"Galvo_1_Trapezoid", 1},
        {"Galvo_2_Sign", 1},
        {"Galvo_2_Scale", 1},
        {"Galvo_2_Bulge", 1},
        {"Galvo_2_Skew", 1},
        {"Galvo_2_Trapezoid", 1},
        {"CorScaleOverride", 0},
        {"Default_JumpSpeed", 4000},
        {"Default_MinJumpDelay", 200},
        {"Default_MaxJumpDelay", 400},
        {"Default_MaxJumpDistance", 10},
        {"Laser_Type", 1},
        {"Laser_FiberType", 0},
        {"Laser_MinFreq", 20},
        {"Laser_MaxFreq", 80},
        {"Laser_TicklePulse", 1},
        {"Laser_TickleFreq", 5},
        {"Laser_TickleEnable", 1},
        {"Laser_PWMEnabled", 1},
        {"Laser_AnalogEnabled", 0},
        {"Laser_QPulseWidthEnabled", 0},
        {"Laser_OscillatorOnDemand", 0},
        {"Laser_UV_MinPulse", 1},
        {"Laser_UV_MaxPulse", 20},
        {"Laser_SPI_Simmer", 0},
        {"Laser_OpenMODelay", 8000},
        {"Laser_CO2FPKEnable", 0},
        {"Laser_CO2FPKStart", 10},
        {"Laser_CO2FPKIncrement", 10},
        {"StartMarkPulseMode", 1},
        {"DoneMarkDuration", 50},
        {"RedLightAlways", 0},
        {"RedLightJumpDelay", 100},
        {"RedDotOffsetX", 0},
        {"RedDotOffsetY", 0},
        {"RedDotScaleX", 1},
        {"RedDotScaleY", 1},
        {"RedDotRestX", 0},
        {"RedDotRestY", 0},
        {"PlayCompletionSound", 0},
        {"Units", 0},
        {"RequireFrameBeforeStart", 1},
        {"Checklist", 0},
        {"Sim_MaxSpeedX", 7000},
        {"Sim_MaxSpeedY", 7000},
        {"Sim_MaxAccelX", 1500000},
        {"Sim_MaxAccelY", 1500000},
        {"Sim_ScanAccelX", 1500000},
        {"Sim_ScanAccelY", 1500000},
        {"Sim_RapidSpeed", 7000},
        {"Sim_CornerTolerance", 0.01},
        {"Sim_GlobalFactor", 1},
        {"Sim_SpeedFactor", 1},
        {"Sim_MinCornerSpeed", 1},
        {"SaveRotaryConfig", 0},
    };
    // Each name gives two keys: "Ready" becomes ReadyPortBit and ReadyBitHigh.
    const char *const ports[] = {"Ready", "Busy", "RedLight", "StartFrame", "StartMark", "StopMark",
                                 "DoorProtect", "DoneMark", "ChooseLaser2", "FocusLight"};
    for (const char *board : {"JCZFiber", "TVKFiber"}) {
        SCOPED_TRACE(board);
        const bool tvk = QByteArray(board) == "TVKFiber";
        // Emptied for each board, or the second pass would load what the first one stored.
        device.settings = QJsonObject();
        Ui::DeviceSettingsDialog_Galvo &form = open(board);
        EXPECT_EQ(dialog->windowTitle(), "Device settings for Fiber marker");
        EXPECT_DOUBLE_EQ(form.sbPageWidth->value(), 110.0);
        EXPECT_EQ(form.cbRedLightBlanking->isChecked(), tvk);
        // isHidden() is true for a widget hidden on purpose, not for one whose tab is merely in
        // the background; isVisible() would be false for both.
        EXPECT_EQ(form.cbFocusLightPort->isHidden(), !tvk);
        EXPECT_EQ(form.cbEnableAnalogOut->isHidden(), !tvk);
        EXPECT_FALSE(form.cbChooseLaser2Port->isHidden());
        EXPECT_TRUE(dialog->inputTimerRunning());
        press(QDialogButtonBox::Ok);
        // The poll has to end with the dialog's closing, not with its destruction: the object
        // still exists here.
        EXPECT_FALSE(dialog->inputTimerRunning());

        std::map<QString, double> expected = common;
        // The one default in common to both boards' key sets that differs between them.
        expected["RedLightBlanking"] = tvk ? 1 : 0;
        for (const char *port : ports) {
            if (!tvk && QByteArray(port) == "FocusLight")
                continue;
            // A port left unassigned is stored as bit -1, with its level high.
            expected[QString::fromLatin1(port) + "PortBit"] = -1;
            expected[QString::fromLatin1(port) + "BitHigh"] = 1;
        }
        std::map<QString, double> got;
        for (auto it = device.settings.constBegin(); it != device.settings.constEnd(); ++it)
            got[it.key()] = it.value().isBool() ? double(it.value().toBool()) : it.value().toDouble();
        // Equal sizes, together with each expected key being found below, mean that OK stored no
        // key beyond the table.
        ASSERT_EQ(got.size(), expected.size());
        for (const auto &[key, value] : expected) {
            ASSERT_TRUE(got.count(key)) << key.toStdString();
            EXPECT_NEAR(got[key], value, 1e-6) << key.toStdString();
        }
        EXPECT_FALSE(device.settings.contains("CorrectionFile"));
        EXPECT_FALSE(device.settings.contains("Sim_FastWhiteScan"));
        EXPECT_EQ(device.width, 110.0f);
        EXPECT_FALSE(device.enableProcessOffset);
    }
}

// The process offset is cleared, the stored units follow the radio button,
// and a preview that is cancelled goes back and writes nothing.
TEST_F(GalvoSettingsDialog, UnitsPreviewOnTheFieldAndCancelUndoesIt)
{
    // Set before the show because the two buttons treat it differently: Cancel has to leave the
    // offset alone, and OK clears it.
    device.enableProcessOffset = true;
    device.processOffsetX = 5;
    Ui::DeviceSettingsDialog_Galvo &form = open("JCZFiber");
    QTest::mouseClick(form.rbInMin, Qt::LeftButton);
    // The click changes the global mode at once, before any OK, and the field follows: 110 / 25.4
    // is about 4.331.
    EXPECT_EQ(appState().uiUnits.mode, 3);
    EXPECT_NEAR(form.sbPageWidth->value(), 110.0 / 25.4, 1e-3);
    press(QDialogButtonBox::Cancel);
    EXPECT_EQ(appState().uiUnits.mode, 0);
    EXPECT_EQ(prefs.units(), 0);
    // Only the unit mode the preferences keep on the device, as it was.
    EXPECT_EQ(device.settings.keys(), QStringList{"Units"});
    EXPECT_EQ(stored("Units").toInt(), 0);
    EXPECT_TRUE(device.enableProcessOffset);

    // 254 mm in inches: 10 with the inch suffix and three decimals.
    device.width = device.height = 254;
    // The preferences and the live mode agree before the show, as they would after an earlier OK.
    prefs.setUnits(2);
    appState().uiUnits.setMode(2);
    Ui::DeviceSettingsDialog_Galvo &inches = open("JCZFiber");
    EXPECT_TRUE(inches.rbInSec->isChecked());
    EXPECT_NEAR(inches.sbPageWidth->value(), 10.0, 1e-9);
    EXPECT_EQ(inches.sbPageWidth->suffix(), "in");
    EXPECT_EQ(inches.sbPageWidth->decimals(), 3);
    // The unit changes between the show and OK, so the width has to be converted from the unit now
    // on the form. Reading the 10 inches as millimetres would give a wrong field; the device must
    // stay at 254 mm.
    QTest::mouseClick(inches.rbMmMin, Qt::LeftButton);
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(prefs.units(), 1);
    EXPECT_NEAR(device.width, 254.0f, 0.05f);
    EXPECT_FALSE(device.enableProcessOffset);
    EXPECT_EQ(device.processOffsetX, 0.0f);
}

TEST_F(GalvoSettingsDialog, TheFieldIsSquareAndTheGalvoRowsStoreWhatIsTyped)
{
    Ui::DeviceSettingsDialog_Galvo &form = open("JCZFiber");
    // Typing the width is enough: the height follows it, and both are stored.
    type(form.sbPageWidth, "150");
    EXPECT_DOUBLE_EQ(form.sbPageHeight->value(), 150.0);

    // One galvo drives X and the other Y, so clearing this box ticks the other one.
    tick(form.cbGalvo1IsX);
    EXPECT_TRUE(form.cbGalvo2IsX->isChecked());
    // A reversed galvo is stored as sign -1; the untouched one keeps 1.
    tick(form.cbG2_Reverse);
    // The form shows percent and the settings keep a fraction: 150 is stored as 1.5.
    type(form.sbG1_Scale, "150");
    type(form.sbOffsetX, "1.5");

    // Min above max lifts max; max below min then lowers min.
    type(form.sbMinJumpDelay, "500");
    // The maximum started at its default of 400, so a minimum of 500 pushes it up.
    EXPECT_EQ(form.sbMaxJumpDelay->value(), 500);
    // 300 lies below the minimum of 500 and pulls it down, so OK stores 300 for both.
    type(form.sbMaxJumpDelay, "300");
    EXPECT_EQ(form.sbMinJumpDelay->value(), 300);

    onTab(form.tpSimulation);
    type(form.sbCutSpeedScale, "150");
    press(QDialogButtonBox::Ok);
    EXPECT_FALSE(stored("Galvo_1_is_X").toBool());
    EXPECT_EQ(stored("Galvo_2_Sign").toDouble(), -1.0);
    EXPECT_EQ(stored("Galvo_1_Sign").toDouble(), 1.0);
    EXPECT_NEAR(stored("Galvo_1_Scale").toDouble(), 1.5, 1e-6);
    EXPECT_NEAR(stored("FieldOffsetX").toDouble(), 1.5, 1e-6);
    EXPECT_EQ(stored("Default_MinJumpDelay").toInt(), 300);
    EXPECT_EQ(stored("Default_MaxJumpDelay").toInt(), 300);
    EXPECT_NEAR(stored("Sim_SpeedFactor").toDouble(), 1.5, 1e-6);
    EXPECT_FLOAT_EQ(device.width, 150.0f);
    EXPECT_FLOAT_EQ(device.height, 150.0f);
}

// The stored values outside a box's range come back clamped; a source
// type the board does not offer saves the first offered one.
TEST_F(GalvoSettingsDialog, OutOfRangeValuesShowAndSaveClamped)
{
    // The delay is stored as 1000 times what its box shows: 25000 would be 25, is cut to 20 and
    // goes back as 20000. A scale of 2.5 would be 250 %, is cut to 199 and goes back as 1.99. The
    // jump speed is within range and only loses its fraction.
    device.settings = QJsonObject{{"Laser_FiberType", 5},   {"Laser_OpenMODelay", 25000},
                                  {"Galvo_1_Scale", 2.5},   {"FrameSpeed", 50},
                                  {"Default_JumpSpeed", 4321.9}};
    Ui::DeviceSettingsDialog_Galvo &form = open("JCZFiber");
    // The list has no source with key 5, so the first one stands, and OK then replaces the stored
    // 5 with its key, 0.
    EXPECT_EQ(form.cbFiberType->currentText(), "RAYCUS");
    EXPECT_DOUBLE_EQ(form.sbOpenMODelay->value(), 20.0);
    EXPECT_DOUBLE_EQ(form.sbG1_Scale->value(), 199.0);
    EXPECT_EQ(form.sbFrameSpeed->value(), 100);
    EXPECT_EQ(form.sbJumpSpeed->value(), 4321); // truncated toward zero
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(stored("Laser_FiberType").toInt(), 0);
    EXPECT_NEAR(stored("Laser_OpenMODelay").toDouble(), 20000.0, 1e-3);
    EXPECT_NEAR(stored("Galvo_1_Scale").toDouble(), 1.99, 1e-6);
    EXPECT_EQ(stored("FrameSpeed").toDouble(), 100.0);
}

// A port box shows bit + 1; "Automatic" is offered only by a JCZ board that
// chooses the second laser itself, and stores 16.
TEST_F(GalvoSettingsDialog, PortBoxesStoreTheirBitAndTheAutomaticSecondLaser)
{
    // The last member is the expected length of the second laser's list: one entry for no port and
    // sixteen for bits 0 to 15 make 17, and "Automatic" makes 18.
    struct Case
    {
        const char *board;
        bool autoSelect;
        int items;
    };
    // The third case sets the automatic choice on a TVK board, which must still not offer the
    // entry.
    for (const Case c : {Case{"JCZFiber", true, 18}, Case{"JCZFiber", false, 17}, Case{"TVKFiber", true, 17}}) {
        SCOPED_TRACE(std::string(c.board) + (c.autoSelect ? " auto" : ""));
        // Has to be set before open(), because the list is checked as that show filled it.
        protocol.autoLaserSelect = c.autoSelect;
        device.settings = QJsonObject{{"ReadyPortBit", 4}, {"BusyBitHigh", false}};
        Ui::DeviceSettingsDialog_Galvo &form = open(c.board);
        onTab(form.tbPortAndLaserSettings);
        // Entry 0 stands for no port, so bit 4 is entry 5; the text is the bit's own number.
        EXPECT_EQ(form.cbReadyPort->currentText(), "4");
        EXPECT_EQ(form.pbBusyHiLo->text(), "Low");
        EXPECT_FALSE(form.pbBusyHiLo->isChecked());
        ASSERT_EQ(form.cbChooseLaser2Port->count(), c.items);
        // Home selects entry 0, which is stored as -1. End selects the last entry: entry 16 of a
        // list of 17 is bit 15, and entry 17 of a list of 18 is the automatic choice, 16.
        QTest::keyClick(form.cbReadyPort, Qt::Key_Home);
        QTest::keyClick(form.cbBusyPort, Qt::Key_End);
        QTest::keyClick(form.cbChooseLaser2Port, Qt::Key_End);
        QTest::mouseClick(form.pbBusyHiLo, Qt::LeftButton);
        EXPECT_EQ(form.pbBusyHiLo->text(), "High");
        // This port has no stored level, so it starts at the default, high, and one click makes it
        // low. The busy level above goes the other way, from a stored false.
        QTest::mouseClick(form.pbStopMarkHiLo, Qt::LeftButton);
        EXPECT_EQ(form.pbStopMarkHiLo->text(), "Low");
        press(QDialogButtonBox::Ok);
        EXPECT_EQ(stored("ReadyPortBit").toInt(), -1);
        EXPECT_EQ(stored("BusyPortBit").toInt(), 15);
        EXPECT_TRUE(stored("BusyBitHigh").toBool());
        EXPECT_FALSE(stored("StopMarkBitHigh").toBool());
        EXPECT_EQ(stored("ChooseLaser2PortBit").toInt(), c.items == 18 ? 16 : 15);
    }
}

// The board decides the focus light and the analog output: on JCZ the
// focus keys are left as they were and the analog output is stored off.
TEST_F(GalvoSettingsDialog, TheFocusLightAndTheAnalogOutputBelongToTheTvkBoard)
{
    for (const char *board : {"JCZFiber", "TVKFiber"}) {
        SCOPED_TRACE(board);
        const bool tvk = QByteArray(board) == "TVKFiber";
        // Both boards start from the same keys, so any difference after OK comes from the board
        // alone.
        device.settings = QJsonObject{{"FocusLightPortBit", 3}, {"FocusLightBitHigh", true},
                                      {"Laser_AnalogEnabled", true}, {"Laser_Type", 0}};
        Ui::DeviceSettingsDialog_Galvo &form = open(board);
        onTab(form.tbPortAndLaserSettings);
        EXPECT_EQ(form.lblFocusLight->isHidden(), !tvk);
        // Stored as on, yet unticked on JCZ, where OK then overwrites the stored value with off.
        EXPECT_EQ(form.cbEnableAnalogOut->isChecked(), tvk);
        if (tvk) {
            EXPECT_EQ(form.cbFocusLightPort->currentText(), "3");
            // The focus-light level button toggles like the others.
            QTest::mouseClick(form.pbFocusLightHiLo, Qt::LeftButton);
            EXPECT_EQ(form.pbFocusLightHiLo->text(), "Low");
            QTest::mouseClick(form.pbFocusLightHiLo, Qt::LeftButton);
            EXPECT_EQ(form.pbFocusLightHiLo->text(), "High");
            // The third click leaves the level low, so TVK stores false where true was loaded.
            QTest::mouseClick(form.pbFocusLightHiLo, Qt::LeftButton);
            QTest::keyClick(form.cbFocusLightPort, Qt::Key_Home);
        }
        press(QDialogButtonBox::Ok);
        // TVK stores the -1 chosen with Home. On JCZ the save does not touch the key, so the
        // loaded 3 remains.
        EXPECT_EQ(stored("FocusLightPortBit").toInt(), tvk ? -1 : 3);
        EXPECT_EQ(stored("FocusLightBitHigh").toBool(), !tvk);
        EXPECT_EQ(stored("Laser_AnalogEnabled").toBool(), tvk);
    }
}

// The rows each kind of source uses, by hand from the enabling table.
TEST_F(GalvoSettingsDialog, TheLaserTypeEnablesTheRowsItsSourceUses)
{
    // Source 1 takes a pulse width, which the fiber row of the table counts on. The tickle is
    // switched off to show that its pulse box follows the laser type, not that switch.
    device.settings = QJsonObject{{"Laser_FiberType", 1}, {"Laser_TickleEnable", false}};
    Ui::DeviceSettingsDialog_Galvo &form = open("TVKFiber");
    onTab(form.tbPortAndLaserSettings);
    // One row for each entry of the laser type list, with the enabled state expected of each group
    // of boxes. The analog output has its own column because type 2 uses the PWM rows without it.
    struct Case
    {
        int type;
        bool fiber, qPulse, co2OrUv, analog, uv, spi;
    };
    const Case cases[] = {
        {0, false, false, true, true, false, false},
        {1, true, true, false, false, false, false},
        {2, false, false, true, false, true, false},
        {3, false, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        form.cbLaserType->setFocus();
        // Home first, so the number of Down presses leads to the right entry whatever the previous
        // case selected.
        QTest::keyClick(form.cbLaserType, Qt::Key_Home);
        for (int i = 0; i < c.type; ++i)
            QTest::keyClick(form.cbLaserType, Qt::Key_Down);
        ASSERT_EQ(form.cbLaserType->currentIndex(), c.type);
        EXPECT_EQ(form.cbFiberType->isEnabled(), c.fiber);
        EXPECT_EQ(form.cbEnableQPulseWidth->isEnabled(), c.qPulse);
        EXPECT_EQ(form.sbOpenMODelay->isEnabled(), c.fiber);
        EXPECT_EQ(form.cbEnableOnDemand->isEnabled(), c.fiber);
        for (QWidget *w : {static_cast<QWidget *>(form.cbEnablePWM), static_cast<QWidget *>(form.sbTicklePulse),
                           static_cast<QWidget *>(form.cbEnableFPK), static_cast<QWidget *>(form.sbFPKIncrement)})
            EXPECT_EQ(w->isEnabled(), c.co2OrUv) << w->objectName().toStdString();
        EXPECT_EQ(form.cbEnableAnalogOut->isEnabled(), c.analog);
        EXPECT_EQ(form.sbUVMaxPulse->isEnabled(), c.uv);
        EXPECT_EQ(form.sbSPISimmer->isEnabled(), c.spi);
    }
}

TEST_F(GalvoSettingsDialog, QPulseWidthNeedsAMopaSourceAndTheFrequencyRowsFollowPwm)
{
    // RAYCUS takes no pulse width: the box is disabled and stored off.
    device.settings = QJsonObject{{"Laser_FiberType", 0}, {"Laser_QPulseWidthEnabled", true}};
    Ui::DeviceSettingsDialog_Galvo &form = open("JCZFiber");
    // The stored tick is still shown while the box is disabled, so OK cannot simply save the tick:
    // it has to store false.
    EXPECT_TRUE(form.cbEnableQPulseWidth->isChecked());
    EXPECT_FALSE(form.cbEnableQPulseWidth->isEnabled());
    onTab(form.tbPortAndLaserSettings);
    QTest::keyClick(form.cbFiberType, Qt::Key_Down); // JPT
    EXPECT_TRUE(form.cbEnableQPulseWidth->isEnabled());
    // Back to the source without a pulse width before OK, so the switch to JPT in between must
    // leave nothing behind.
    QTest::keyClick(form.cbFiberType, Qt::Key_Up);
    press(QDialogButtonBox::Ok);
    EXPECT_FALSE(stored("Laser_QPulseWidthEnabled").toBool());

    // CO2 without PWM: the frequency rows stay off after a switch to fiber,
    // until the next show.
    device.settings = QJsonObject{{"Laser_Type", 0}, {"Laser_PWMEnabled", false}};
    Ui::DeviceSettingsDialog_Galvo &co2 = open("JCZFiber");
    onTab(co2.tbPortAndLaserSettings);
    // Already off after loading, because the stored type is CO2 and its PWM is off.
    EXPECT_FALSE(co2.sbMaxFreq->isEnabled());
    QTest::keyClick(co2.cbLaserType, Qt::Key_Down);
    ASSERT_EQ(co2.cbLaserType->currentText(), "Fiber");
    EXPECT_FALSE(co2.sbMinFreq->isEnabled());
    EXPECT_FALSE(co2.lblMaxFreq->isEnabled());
    press(QDialogButtonBox::Ok);
    // OK has stored the fiber type, so this show works out the rows afresh and they come on.
    Ui::DeviceSettingsDialog_Galvo &fiber = open("JCZFiber");
    EXPECT_TRUE(fiber.sbMaxFreq->isEnabled());

    // The fiber list holds the offered sources in key order, data the key.
    ASSERT_EQ(fiber.cbFiberType->count(), 4);
    const char *const names[] = {"RAYCUS", "JPT", "IPG_YLP", "IPG_YLPM"};
    // OK stores the item data, so key and position must agree for the stored source numbers to
    // keep their meaning.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fiber.cbFiberType->itemText(i), names[i]);
        EXPECT_EQ(fiber.cbFiberType->itemData(i).toInt(), i);
    }
}

// Square i of the strip is at x = 1 + 14 i: green when its input is set,
// red when clear; a steady input redraws nothing.
TEST_F(GalvoSettingsDialog, TheInputStripShowsTheBoardsInputsAndIdlesWhileTheyAreSteady)
{
    // Samples a point six pixels into the square, in the last of the strip's twelve rows; for
    // input 2 that is x = 1 + 28 + 6 = 35.
    const auto squareColour = [this](int i) {
        const QImage image = dialog->form()->lblPortsDebug->pixmap().toImage();
        return image.pixelColor(1 + 14 * i + 6, 11);
    };
    // Waits for a number of reads rather than a fixed time, so a slow machine takes longer but
    // does not fail. It returns false once kHangMs has passed.
    const auto waitForReads = [this](int reads) {
        return QTest::qWaitFor([&] { return protocol.inputReads >= reads; }, kHangMs);
    };
    const QColor green(0, 192, 0), red(192, 0, 0);

    // All inputs are set while the board is not connected, so green squares would show that it had
    // been asked all the same.
    protocol.connected = false;
    protocol.inputBits = 0xFFFF;
    Ui::DeviceSettingsDialog_Galvo &form = open("JCZFiber");
    // The strip is not expected to be drawn the moment the dialog appears, so wait for its first
    // pixmap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.lblPortsDebug->pixmap().isNull(); }, kHangMs));
    EXPECT_EQ(protocol.inputReads, 0); // not connected: not asked
    EXPECT_EQ(form.lblPortsDebug->pixmap().size(), QSize(224, 12));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(squareColour(i), red) << i;

    protocol.connected = true;
    protocol.inputBits = 0x8005; // inputs 0, 2 and 15
    ASSERT_TRUE(waitForReads(1));
    // The read count alone does not prove that the strip was redrawn, so the colour is awaited as
    // well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return squareColour(0) == green; }, kHangMs));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(squareColour(i), (i == 0 || i == 2 || i == 15) ? green : red) << i;
    // Outside the squares the strip stays transparent.
    EXPECT_EQ(form.lblPortsDebug->pixmap().toImage().pixelColor(0, 5).alpha(), 0);

    // A pixmap that is replaced or painted on gets another cache key, so an unchanged key after
    // three more reads shows that nothing was redrawn.
    const qint64 key = form.lblPortsDebug->pixmap().cacheKey();
    const int reads = protocol.inputReads;
    ASSERT_TRUE(waitForReads(reads + 3));
    EXPECT_EQ(form.lblPortsDebug->pixmap().cacheKey(), key);

    press(QDialogButtonBox::Ok);
    // Three poll intervals would bring further reads if the timer were still running after OK.
    const int afterSave = protocol.inputReads;
    QTest::qWait(3 * DeviceSettingsDialog_Galvo::kInputPollMs);
    EXPECT_EQ(protocol.inputReads, afterSave);
}

TEST_F(GalvoSettingsDialog, IoRowsCarryTheirTooltipsAndTheSecondLaserRowFollowsTheProtocol)
{
    Ui::DeviceSettingsDialog_Galvo &form = open("JCZFiber");
    EXPECT_EQ(form.cbReadyPort->toolTip(), "Control the ready light with this IO output (if supported by the machine)");
    EXPECT_EQ(form.lblReadyPort->toolTip(), form.cbReadyPort->toolTip());
    EXPECT_EQ(form.cbDoneMarkPort->toolTip(), "Pulse this output pin for 10ms when marking is completed (useful "
                                              "for external automations or alarms)");
    EXPECT_EQ(form.pbChooseLaser2HiLo->toolTip(), "When set to a valid port, enables the selection of a second "
                                                  "laser source (blue laser vs infrared)");
    // The blanking and duration rows need their port.
    EXPECT_FALSE(form.cbRedLightBlanking->isEnabled());
    EXPECT_FALSE(form.sbDoneMarkDuration->isEnabled());
    onTab(form.tbPortAndLaserSettings);
    // One step down from the entry for no port selects bit 0, which is enough to enable the rows
    // that depend on this port.
    QTest::keyClick(form.cbRedLightPort, Qt::Key_Down);
    QTest::keyClick(form.cbDoneMarkPort, Qt::Key_Down);
    EXPECT_TRUE(form.cbRedLightBlanking->isEnabled());
    EXPECT_TRUE(form.sbRedLightDelay->isEnabled());
    EXPECT_TRUE(form.lblDoneMarkDuration->isEnabled());
}

TEST_F(GalvoSettingsDialog, TheSimulationIsReadFromTheControllerOnlyWhenItAnswers)
{
    Ui::DeviceSettingsDialog_Galvo &form = open("JCZFiber");
    onTab(form.tpSimulation);
    EXPECT_FALSE(form.pbReadSimParams->isHidden());
    // The protocol refuses to answer, so the click has to leave the default of 7000 on the form.
    protocol.simAnswer = false;
    QTest::mouseClick(form.pbReadSimParams, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(form.sbMaxSpeedX->value(), 7000.0);
    protocol.simAnswer = true;
    SimSettings reply;
    reply.maxSpeedX = 6000;
    // A factor on the controller's side and percent on the form: 0.9 shows as 90. The check allows
    // a small difference because the factor is a float.
    reply.speedFactor = 0.9f;
    protocol.simReply = reply;
    QTest::mouseClick(form.pbReadSimParams, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(form.sbMaxSpeedX->value(), 6000.0);
    EXPECT_NEAR(form.sbCutSpeedScale->value(), 90.0, 1e-4);
    EXPECT_FALSE(device.settings.contains("Sim_MaxSpeedX")); // nothing before OK
}

// The checklist text is the one change that does not wait for OK.
TEST_F(GalvoSettingsDialog, TheChecklistEditIsKeptEvenWhenTheDialogIsCancelled)
{
    ScriptedDialogs dialogs;
    // The script types into the editor and clicks the editor's own OK, so its accept path runs and
    // the result handed back is the one it set.
    dialogs.answer("ChecklistEditDialog", [](QDialog &d) {
        auto &editor = static_cast<ChecklistEditDialog &>(d);
        editor.teChecklist->setPlainText("Door closed\nLens clean");
        editor.buttonBox->button(QDialogButtonBox::Ok)->click();
        return d.result();
    });
    Ui::DeviceSettingsDialog_Galvo &form = open("JCZFiber");
    QTest::mouseClick(form.pbEditChecklist, Qt::LeftButton);
    // Ticked so that Cancel has a change to drop: the tick is lost while the text stays.
    tick(form.cbChecklist);
    press(QDialogButtonBox::Cancel);
    EXPECT_EQ(device.checklist, "Door closed\nLens clean");
    EXPECT_FALSE(device.settings.contains("Checklist"));
}

TEST_F(GalvoSettingsDialog, TheLastTabIsRememberedAndF1OpensTheHelp)
{
    QStringList opened;
    // Records the address and reports it as opened, so no browser starts.
    setDesktopUrlOpener([&opened](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    Core_Docs *docs = coreDocs();
    // The help topics are shared by the whole program, so they are copied here and put back at the
    // end.
    const auto savedTopics = docs->topics;
    const bool savedLoaded = docs->loaded;
    docs->loaded = true;
    docs->topics.insert("ConfigureGalvoSettings", "https://docs.test/galvo-settings");

    Ui::DeviceSettingsDialog_Galvo &form = open("JCZFiber");
    // The key goes to the dialog itself, not to a box on it; opening the help must not close the
    // dialog.
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    EXPECT_EQ(opened, QStringList{"https://docs.test/galvo-settings"});
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseClick(form.twTabs->tabBar(), Qt::LeftButton, {},
                      form.twTabs->tabBar()->tabRect(1).center());
    ASSERT_EQ(form.twTabs->currentIndex(), 1);
    // Cancel on purpose of the check: the tab is remembered without an OK.
    press(QDialogButtonBox::Cancel);
    // Destroyed before the next dialog is made, so the tab can reach that one only through the
    // static member.
    dialog.reset();
    // Constructed but not shown: the tab has to be restored by the constructor already.
    DeviceSettingsDialog_Galvo next;
    EXPECT_EQ(next.form()->twTabs->currentWidget()->objectName(), "tbPortAndLaserSettings");

    docs->topics = savedTopics;
    docs->loaded = savedLoaded;
    // The opener captures the local list by reference and must be removed before the list goes out
    // of scope.
    setDesktopUrlOpener({});
}

// Without a device or a protocol the form keeps its built-in values, polls
// nothing and OK stores nothing.
TEST_F(GalvoSettingsDialog, WithoutADeviceNothingIsLoadedOrStored)
{
    // Built here rather than with open(), which sets a device each time.
    DeviceSettingsDialog_Galvo bare;
    // The protocol is present, so the missing device alone has to keep the poll from starting.
    bare.protocol = &protocol;
    bare.show();
    EXPECT_FALSE(bare.inputTimerRunning());
    // OK has to get through its save with no device to write to, and without asking the board for
    // its inputs.
    QTest::mouseClick(bare.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(protocol.inputReads, 0);
}

} // namespace
