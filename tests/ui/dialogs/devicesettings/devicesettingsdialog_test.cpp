// The device settings dialog on a recording protocol per machine kind,
// driven as a user drives it: what each kind shows, the unit preview, the
// address check, and the keys OK stores.

#include "ui/dialogs/devicesettings/devicesettingsdialog.h"
#include "ui/dialogs/devicesettings/portraittolandscapechooser.h"

#include "ui_devicesettingsdialog.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/fakes/recordingprotocol.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/wizards/network/bridgediscoverywizard.h"
#include "ui/help/core_docs.h"
#include "ui/help/desktopurl.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDialogButtonBox>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {

// These ids go straight into device.connectionTypeId through open(), so they must match the ids
// the dialog reads there. The page table relies on 3 bringing up the port or address fields and on
// 4 bringing up the bridge scan button.
constexpr int kSerial = 0;
constexpr int kTcp = 3;
constexpr int kBridge = 4;

// The kinds of machine the dialog serves, as their protocols answer.
enum class Kind { Grbl, Custom, Marlin, Ruida, TopWisdom, Trocen, Unknown };

// Flags are switched on here and never off, so the result is right only for a freshly built
// protocol. open() builds a new one per call and applies its tweak afterwards, which lets a test
// overrule any answer given here.
void setUp(RecordingProtocol &p, Kind kind)
{
    switch (kind) {
    case Kind::Grbl:
        p.gcodeDialect = p.grbl = p.baud = p.dtr = p.clustering = p.rapidOverscan = p.sValue = true;
        p.canFire = p.airAssistChoice = p.grblJog = p.finishAllowed = p.whiteSkip = true;
        break;
    case Kind::Custom:
        p.gcodeDialect = p.customGCode = p.baud = true;
        break;
    case Kind::Marlin:
        p.gcodeDialect = p.baud = p.m3Option = p.inlinePower = p.toolIndex = true;
        break;
    case Kind::Ruida:
        p.startDelay = p.endDelay = p.networkTimeout = p.frameBoundsCheck = p.controllerFiles = true;
        p.lasers = 2;
        break;
    // Both kinds give identical answers, so the type name is the one thing that tells their
    // protocols apart. The page table expects cbAlternateMachineID for TopWisdom and not for
    // Trocen, a difference that must therefore come from the name.
    case Kind::TopWisdom:
    case Kind::Trocen:
        p.networkTimeout = p.controllerFiles = true;
        break;
    // The Z axis is reported as present, so the unticked and disabled Z boxes that the
    // unknown-type test expects cannot be put down to a protocol without Z.
    case Kind::Unknown:
        p.gcodeDialect = true;
        p.zAxis = true;
        break;
    }
}

// The text becomes the protocol's name and, through open(), device.name as well. Spelling matters,
// because the dialog has to recognise the type by it; "FutureLaser" plays the type it does not
// know.
const char *typeName(Kind kind)
{
    switch (kind) {
    case Kind::Grbl:
        return "GRBL";
    case Kind::Custom:
        return "Custom GCode";
    case Kind::Marlin:
        return "Marlin";
    case Kind::Ruida:
        return "Ruida";
    case Kind::TopWisdom:
        return "TopWisdom";
    case Kind::Trocen:
        return "Trocen-AWC";
    case Kind::Unknown:
        return "FutureLaser";
    }
    // Reached only for a value outside the enumerators. Without a default label in the switch,
    // compilers can still warn when a new kind is added but not named here.
    return "";
}

// The fixture lends its own prefs and device to the global app state for the length of one test.
// Within a test the device persists across open() calls, so whatever one dialog stores is what the
// next one loads; a test that needs a clean start has to reset device.settings itself.
class DeviceSettingsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous pointers are kept because the app state outlives the fixture and would
        // otherwise be left pointing at destroyed members.
        before = appState().prefs;
        beforeDevice = appState().device;
        appState().prefs = &prefs;
        appState().device = &device;
        // The unit lives in two places: the saved preference and the mode on display. Both start
        // at 0, so a test can tell a mere preview, which moves the second alone, from a choice
        // confirmed with OK.
        prefs.setUnits(0);
        appState().uiUnits.setMode(0);
        device.width = 300;
        device.height = 200;
        device.displayName = "Shop laser";
        // Message boxes are answered at once instead of waiting for a user. Each is logged as
        // "title: text" in the order of appearance, and alertAnswer is returned as the index of
        // the pressed button, so a test sets it before the click that raises the question. The
        // handler captures this and must not outlast the fixture, hence its removal in TearDown().
        setAlertHandler([this](const AlertBoxRequest &box) {
            boxes << box.title + ": " + box.text;
            return alertAnswer;
        });
    }
    void TearDown() override
    {
        // The dialog goes first, while the app state still points at the prefs and device it was
        // opened with.
        dialog.reset();
        setAlertHandler({});
        appState().uiUnits.setMode(0);
        appState().prefs = before;
        appState().device = beforeDevice;
    }

    // The dialog for a machine of that kind, shown (which loads it).
    Ui::DeviceSettingsDialog &open(Kind kind, int connection = kSerial,
                                   const std::function<void(RecordingProtocol &)> &tweak = {})
    {
        // The old dialog holds a raw pointer to the old protocol, so it has to be gone before the
        // protocol is replaced on the next line. This also ends the life of any form reference
        // returned by an earlier open(); tests finish with one form before opening the next.
        dialog.reset();
        protocol = std::make_unique<RecordingProtocol>(QString::fromLatin1(typeName(kind)));
        setUp(*protocol, kind);
        if (tweak)
            tweak(*protocol);
        // The device takes its type from the protocol, so the two cannot disagree about which
        // machine is being set up.
        device.name = protocol->name();
        device.connectionTypeId = connection;
        dialog = std::make_unique<DeviceSettingsDialog>();
        // Device and protocol must be in place before show(), since showing the dialog is what
        // loads the form from them.
        dialog->device = &device;
        dialog->protocol = protocol.get();
        dialog->show();
        return *dialog->form();
    }
    // The tab a user brings forward before clicking on it.
    Ui::DeviceSettingsDialog &onBasicSettings()
    {
        dialog->form()->twTabs->setCurrentWidget(dialog->form()->tpBasicSettings);
        return *dialog->form();
    }
    // The click is delivered synchronously: when press() returns, the dialog has already saved,
    // refused or cancelled, and the next line can check the outcome.
    void press(QDialogButtonBox::StandardButton which)
    {
        QTest::mouseClick(dialog->form()->buttonBox->button(which), Qt::LeftButton);
    }
    // QTabWidget::count() includes tabs that are merely made invisible, so a comparison with this
    // list demands that unwanted tabs are really taken out, and that the rest keep their order.
    QStringList tabTitles() const
    {
        QStringList titles;
        for (int i = 0; i < dialog->form()->twTabs->count(); ++i)
            titles << dialog->form()->twTabs->tabText(i);
        return titles;
    }
    // A missing key gives an undefined value, which toInt() reads as 0 and toBool() as false. To
    // tell a stored 0 or false from a key that was never written, pass a contrasting default, as
    // toBool(true) or toInt(-1) do.
    QJsonValue stored(const char *key) const { return device.settings.value(QLatin1String(key)); }

    AppPrefs prefs;
    AppPrefs *before = nullptr;
    LaserDevice *beforeDevice = nullptr;
    LaserDevice device;
    // Declared after device, with dialog after it: members are destroyed in reverse order, so the
    // dialog goes before the two objects it points to.
    std::unique_ptr<RecordingProtocol> protocol;
    std::unique_ptr<DeviceSettingsDialog> dialog;
    QStringList boxes;
    int alertAnswer = 0;
};

TEST_F(DeviceSettingsDialogTest, EachMachineKindShowsItsPageTabsAndOptions)
{
    const QStringList gcodeTabs = {"Dimensions / Units", "Basic Settings", "GCode", "Additional Settings"};
    const QStringList customTabs = {"Dimensions / Units", "Basic Settings", "Custom GCode", "Additional Settings"};
    const QStringList dspTabs = {"Dimensions / Units", "Basic Settings", "Additional Settings"};
    // Rows name the widgets that set a kind or connection apart; a widget in neither list is not
    // checked. The GRBL and Ruida kinds appear with several connections because the network and
    // baud rate fields depend on both the type and the connection.
    const struct
    {
        Kind kind;
        int connection;
        const char *page;
        QStringList tabs;
        // Widgets that must be shown, and that must be hidden.
        QStringList shown, hidden;
    } cases[] = {
        {Kind::Grbl, kSerial, "pgGCode", gcodeTabs,
         {"cbBaudRate", "cbFetchSettingsOnConnect", "cbEnableDTR", "cbEnableNewGrblJog", "cbEnableLaserFire",
          "grpAirAssist", "cbUseFinishPosition", "cbWhiteSkip", "sbSValueMax", "cbEnableGCodeClustering",
          "cbPositionQuery", "cbNegativeWorkspace", "cbSwapXYOutput"},
         {"sbNetworkPort", "grpMarlinLaserControl", "sbToolIndex", "cbFastPause", "cbVarnakPolar", "grpZControl"}},
        {Kind::Grbl, kTcp, "pgGCode", gcodeTabs, {"sbNetworkPort"}, {"cbBaudRate", "lblBaudRate"}},
        {Kind::Custom, kSerial, "pgGCode", customTabs, {"sbSValueMax"}, {"cbFetchSettingsOnConnect"}},
        {Kind::Marlin, kSerial, "pgGCode", gcodeTabs,
         {"grpMarlinLaserControl", "rbInlinePower", "sbToolIndex"},
         {"cbFetchSettingsOnConnect", "sbSValueMax", "cbEnableLaserFire", "grpAirAssist"}},
        {Kind::Ruida, kTcp, "pgDSP", dspTabs,
         {"cbVarnakPolar", "tbIPAddress", "sbNetTimeout", "sbStartDelay", "cbFrameBoundsCheck",
          "cbOverwriteFileByDefault", "cbAutoIncrementUploads"},
         {"cbAlternateMachineID", "pbBridgeScan", "cbPositionQuery", "cbNegativeWorkspace", "cbSwapXYOutput"}},
        {Kind::Ruida, kSerial, "pgDSP", dspTabs, {}, {"tbIPAddress", "lblIPAddress", "addressStatWidget", "sbNetTimeout"}},
        {Kind::Ruida, kBridge, "pgDSP", dspTabs, {"pbBridgeScan"}, {}},
        {Kind::TopWisdom, kTcp, "pgDSP", dspTabs, {"cbAlternateMachineID"}, {"cbVarnakPolar", "sbStartDelay"}},
        {Kind::Trocen, kTcp, "pgDSP", dspTabs, {"tbIPAddress"}, {"cbAlternateMachineID", "cbVarnakPolar"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(typeName(c.kind)) + " on " + std::to_string(c.connection));
        Ui::DeviceSettingsDialog &form = open(c.kind, c.connection);
        EXPECT_EQ(form.swControllerStack->currentWidget()->objectName(), c.page);
        EXPECT_EQ(tabTitles(), c.tabs);
        EXPECT_EQ(form.twTabs->currentIndex(), 0);
        for (const QString &name : c.shown) {
            // Looked up by object name at run time, so renaming a widget in the .ui file breaks
            // the row rather than the build. The ASSERT below stops the whole test, later rows
            // included, before a null pointer is used.
            auto *w = dialog->findChild<QWidget *>(name);
            ASSERT_NE(w, nullptr) << name.toStdString();
            // isHidden() reads the widget's own flag. isVisible() would be false for everything on
            // a tab that is not in front, and these widgets are spread over several tabs while the
            // first one is showing.
            EXPECT_FALSE(w->isHidden()) << name.toStdString();
        }
        for (const QString &name : c.hidden) {
            auto *w = dialog->findChild<QWidget *>(name);
            ASSERT_NE(w, nullptr) << name.toStdString();
            EXPECT_TRUE(w->isHidden()) << name.toStdString();
        }
        // The title uses displayName from SetUp(), not the type name that open() writes into
        // device.name.
        EXPECT_EQ(dialog->windowTitle(), "Device settings for Shop laser");
    }
}

TEST_F(DeviceSettingsDialogTest, OverwriteByDefaultIsEditableOnlyOnRuidaTypes)
{
    Ui::DeviceSettingsDialog &ruida = open(Kind::Ruida, kTcp);
    EXPECT_TRUE(ruida.cbOverwriteFileByDefault->isEnabled());
    Ui::DeviceSettingsDialog &tw = open(Kind::TopWisdom, kTcp);
    EXPECT_FALSE(tw.cbOverwriteFileByDefault->isEnabled());
    EXPECT_EQ(tw.cbOverwriteFileByDefault->toolTip(),
              "Vantor can't check for existing files in your machine's memory.\nAs a result Vantor can't tell if "
              "it's overwriting a file.");
}

TEST_F(DeviceSettingsDialogTest, AnUnknownTypeKeepsBedOriginAndZFixed)
{
    // Set away from the default, so that an OK which wrote back an unmirrored origin would be
    // noticed at the end.
    device.mirrorX = true;
    Ui::DeviceSettingsDialog &form = open(Kind::Unknown);
    EXPECT_FALSE(form.sbPageWidth->isEnabled());
    EXPECT_FALSE(form.sbPageHeight->isEnabled());
    EXPECT_FALSE(form.cwOrigin->isEnabled());
    EXPECT_FALSE(form.cbEnableZ->isChecked());
    EXPECT_FALSE(form.cbEnableZ->isEnabled());
    EXPECT_FALSE(form.cbRelativeZOnly->isEnabled());
    // setValue() works on a disabled spin box too. The form therefore holds 500 when OK is
    // pressed, and the width must still come out as 300: saving has to skip these fields, not just
    // trust that they were left alone.
    form.sbPageWidth->setValue(500);
    press(QDialogButtonBox::Ok);
    EXPECT_FLOAT_EQ(device.width, 300.0f);
    EXPECT_TRUE(device.mirrorX);
}

TEST_F(DeviceSettingsDialogTest, UnitPreviewConvertsInPlaceAndOnlyOkKeepsIt)
{
    device.width = 100;
    device.setSettingFloat("UserFinishX", 50.0f);
    Ui::DeviceSettingsDialog &form = open(Kind::Grbl);
    EXPECT_DOUBLE_EQ(form.sbPageWidth->value(), 100.0);
    // Mode 2 shows inches with three decimals: 100 mm / 25.4 = 3.93701, shown as 3.937, and the
    // finish position 50 / 25.4 = 1.9685, shown as 1.969. The change reaches the global display
    // mode at once, before OK.
    QTest::mouseClick(form.rbInSec, Qt::LeftButton);
    EXPECT_EQ(appState().uiUnits.mode, 2);
    EXPECT_EQ(form.sbPageWidth->decimals(), 3);
    EXPECT_DOUBLE_EQ(form.sbPageWidth->value(), 3.937);
    EXPECT_NEAR(form.sbFinishPosX->value(), 1.969, 1e-9);
    // Cancel has to undo the global mode itself, because the preview already changed it; the
    // preference was never touched.
    press(QDialogButtonBox::Cancel);
    EXPECT_EQ(appState().uiUnits.mode, 0);
    EXPECT_EQ(prefs.units(), 0);

    open(Kind::Grbl);
    QTest::mouseClick(dialog->form()->rbMmMin, Qt::LeftButton);
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(prefs.units(), 1);
    EXPECT_EQ(stored("Units").toInt(), 1);
    // The bed, only rounded for display in between, keeps its size.
    EXPECT_FLOAT_EQ(device.width, 100.0f);
    EXPECT_EQ(stored("UserFinishX").toDouble(), 50.0);
}

TEST_F(DeviceSettingsDialogTest, AControllerAddressMustBeValidBeforeOk)
{
    // The first two rows consist of characters a host name may also contain. Four dotted numbers
    // must therefore be judged as an IP address and refused for the 300 or the leading zeros, not
    // let through as a name.
    const struct
    {
        const char *address;
        bool accepted;
    } cases[] = {
        {"192.168.1.300", false}, {"192.168.001.1", false},        {"", false},
        {"laser-1.shop.local", true}, {"2001:0db8:85a3:0000:0000:8a2e:0370:7334", true}, {"10.0.0.7", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        boxes.clear();
        device.info = c.address;
        Ui::DeviceSettingsDialog &form = open(Kind::Ruida, kTcp);
        EXPECT_EQ(form.addressStatWidget->isHidden(), c.accepted);
        // Moves to the last of the three tabs, so that the return to tab 1, where the address is
        // entered, can be seen after a refusal.
        form.twTabs->setCurrentIndex(2);
        press(QDialogButtonBox::Ok);
        // A refused OK leaves result() at its initial 0, which equals QDialog::Rejected, so one
        // comparison serves both outcomes.
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dialog->isVisible(), !c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(boxes, QStringList{"Device Settings: Invalid IP Address/Hostname"});
            EXPECT_EQ(form.twTabs->currentIndex(), 1);
        }
    }
    // Typing a valid address hides the warning line, and OK stores it.
    device.info = "192.168.1.300";
    Ui::DeviceSettingsDialog &form = open(Kind::Ruida, kTcp);
    // Selecting everything makes the first typed character replace the old address instead of
    // adding to it. The text passes through incomplete addresses on the way, so the warning has to
    // be worked out again as it changes.
    form.tbIPAddress->selectAll();
    QTest::keyClicks(form.tbIPAddress, "192.168.1.30");
    EXPECT_TRUE(form.addressStatWidget->isHidden());
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(device.info, "192.168.1.30");

    // A G-code machine over TCP is never refused for its address.
    device.info = "not an address!";
    open(Kind::Grbl, kTcp);
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(device.info, "not an address!");
}

TEST_F(DeviceSettingsDialogTest, OnlyTopWisdomStoresTheAlternateMachineId)
{
    // Any value but 0 should read as ticked, hence 7. Saving brings it down to 0 or 1: the first
    // click unticks the box and stores 0, the second dialog loads that 0, and its click stores 1.
    device.setSettingInt("MachineSignature", 7);
    Ui::DeviceSettingsDialog &form = open(Kind::TopWisdom, kSerial);
    EXPECT_TRUE(form.cbAlternateMachineID->isChecked());
    onBasicSettings().cbAlternateMachineID->click();
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(stored("MachineSignature").toInt(), 0);
    open(Kind::TopWisdom, kSerial);
    onBasicSettings().cbAlternateMachineID->click();
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(stored("MachineSignature").toInt(), 1);

    // Removed first, so that a Ruida OK writing the key, even as 0, would show up.
    device.settings.remove("MachineSignature");
    open(Kind::Ruida, kSerial);
    press(QDialogButtonBox::Ok);
    EXPECT_FALSE(device.settings.contains("MachineSignature"));
}

TEST_F(DeviceSettingsDialogTest, OldKeysAndOddValuesReadAsThePartSays)
{
    // Value 2 is shown as "Synchronous" and comes back from OK as 1, so loading and saving this
    // setting are not mirror images. The clustering flag is found under SmoothieClustering when
    // GCodeClustering is absent; OK writes the latter and leaves the former in place.
    device.setSettingInt("TransferMode", 2);
    device.setSettingBool("SmoothieClustering", true);
    Ui::DeviceSettingsDialog &form = open(Kind::Grbl);
    EXPECT_EQ(form.cbTransferMode->currentText(), "Synchronous");
    EXPECT_TRUE(form.cbEnableGCodeClustering->isChecked());
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(stored("TransferMode").toInt(), 1);
    EXPECT_EQ(stored("GCodeClustering").toBool(), true);
    EXPECT_EQ(stored("SmoothieClustering").toBool(), true);

    // A key of the wrong JSON type shows the form's default.
    device.settings = QJsonObject{{"EnableBoundsCheck", "yes"}, {"TabPulseWidth", "wide"}};
    Ui::DeviceSettingsDialog &odd = open(Kind::Grbl);
    EXPECT_TRUE(odd.cbEnableBoundsWarning->isChecked());
    EXPECT_DOUBLE_EQ(odd.sbTabPulseWidth->value(), 0.05);
}

TEST_F(DeviceSettingsDialogTest, AnEmptySettingsObjectShowsTheDefaults)
{
    device.settings = QJsonObject();
    Ui::DeviceSettingsDialog &form = open(Kind::Ruida, kTcp);
    EXPECT_EQ(form.sbNetTimeout->value(), 5000);
    device.settings = QJsonObject();
    open(Kind::Grbl);
    Ui::DeviceSettingsDialog &g = *dialog->form();
    EXPECT_TRUE(g.cbEnableBoundsWarning->isChecked());
    EXPECT_TRUE(g.cbUseFinishPosition->isChecked());
    EXPECT_DOUBLE_EQ(g.sbFinishPosX->value(), 0.0);
    EXPECT_DOUBLE_EQ(g.sbFinishPosY->value(), 0.0);
    EXPECT_DOUBLE_EQ(g.sbTabPulseWidth->value(), 0.05);
    // Expected start values of the simulation boxes. sbCutSpeedScale is a percentage, so 100 means
    // unscaled; the controller test below shows a factor of 0.9 as 90.
    const struct
    {
        QDoubleSpinBox *box;
        double value;
    } sim[] = {{g.sbMaxSpeedX, 500},  {g.sbMaxSpeedY, 400},      {g.sbAccelX, 3000},        {g.sbAccelY, 3000},
               {g.sbScanAccelX, 3000}, {g.sbScanAccelY, 3000},   {g.sbRapidSpeed, 400},     {g.sbCornerTolerance, 0.01},
               {g.sbCornerSpeed, 1},   {g.sbCutSpeedScale, 100}, {g.sbGlobalSpeedScale, 100}};
    for (const auto &s : sim)
        EXPECT_NEAR(s.box->value(), s.value, 1e-6) << s.box->objectName().toStdString();
    EXPECT_EQ(g.cbBaudRate->currentText(), "115,200");

    // A controller that does not pause at once: the pause reduction is shown and on.
    device.settings = QJsonObject();
    Ui::DeviceSettingsDialog &slow = open(Kind::Grbl, kSerial, [](RecordingProtocol &p) { p.pausesAtOnce = false; });
    EXPECT_FALSE(slow.cbFastPause->isHidden());
    EXPECT_TRUE(slow.cbFastPause->isChecked());
}

TEST_F(DeviceSettingsDialogTest, OkWithoutLaserFireStoresTheFormsInitialStates)
{
    // Marlin's protocol does not report canFire, yet OK still writes the laser fire keys from the
    // untouched form. The stored true and 5 are replaced by false and 0, unlike options such as
    // AirAssistM7, which are kept when the machine lacks them. The defaults passed below differ
    // from the expected values, so a missing key fails as well.
    device.setSettingBool("LaserFire_Enable", true);
    device.setSettingFloat("LaserFire_Power", 5.0f);
    open(Kind::Marlin);
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(stored("LaserFire_Enable").toBool(true), false);
    EXPECT_EQ(stored("LaserFrame_Enable").toBool(false), true);
    EXPECT_EQ(stored("LaserFire_Power").toDouble(-1), 0.0);
}

TEST_F(DeviceSettingsDialogTest, AnUnlistedBaudRateSurvivesOkUnlessAnotherIsPicked)
{
    // 31250 has no entry in the list, so the box falls back to 115,200. Saving the visible text
    // would silently change the machine's rate; OK must notice that nothing was picked and keep
    // 31250.
    device.setSettingInt("BaudRate", 31250);
    const auto rate = [](RecordingProtocol &p) { p.baudAnswer = 31250; };
    EXPECT_EQ(open(Kind::Grbl, kSerial, rate).cbBaudRate->currentText(), "115,200");
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(stored("BaudRate").toInt(), 31250);

    Ui::DeviceSettingsDialog &form = open(Kind::Grbl, kSerial, rate);
    // findText() needs the entry exactly as displayed, thousands separator included; otherwise it
    // returns -1, which would clear the selection.
    form.cbBaudRate->setCurrentIndex(form.cbBaudRate->findText("57,600"));
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(stored("BaudRate").toInt(), 57600);

    // A listed rate is selected and stored back as it is.
    const auto listed = [](RecordingProtocol &p) { p.baudAnswer = 250000; };
    // The device still stores 57600 from the step before, while the protocol answers 250000. That
    // the box shows 250,000 proves that the selection follows the protocol's answer and not the
    // stored key.
    EXPECT_EQ(open(Kind::Grbl, kSerial, listed).cbBaudRate->currentText(), "250,000");
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(stored("BaudRate").toInt(), 250000);
}

TEST_F(DeviceSettingsDialogTest, SavingStoresTheShownOptionsAndLeavesTheOthers)
{
    device.setSettingBool("MarlinUseM3", true);
    device.setSettingInt("MarlinToolIndex", 3);
    device.setSettingBool("AirAssistM7", true); // Marlin has no air-assist choice: kept
    Ui::DeviceSettingsDialog &form = open(Kind::Marlin);
    EXPECT_TRUE(form.rbM3M5->isChecked());
    EXPECT_EQ(form.sbToolIndex->value(), 3);
    // The radio buttons exclude one another, so picking inline power drops M3/M5. OK has to write
    // both keys, or the old MarlinUseM3 would remain true beside the new choice.
    onBasicSettings().rbInlinePower->click();
    form.sbToolIndex->setValue(5);
    form.txtPreGcode->setPlainText("M3 S0");
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(stored("MarlinUseM3").toBool(true), false);
    EXPECT_EQ(stored("MarlinUseInlinePower").toBool(), true);
    EXPECT_EQ(stored("MarlinToolIndex").toInt(), 5);
    EXPECT_EQ(stored("StartGCode").toString(), "M3 S0");
    EXPECT_EQ(stored("AirAssistM7").toBool(), true);
    // Options that Marlin does not offer must not leave keys behind, not even with default values.
    EXPECT_FALSE(device.settings.contains("EnableDTR"));
    EXPECT_FALSE(device.settings.contains("Laser2Enabled"));

    // The S-value maximum goes to the protocol; the position query to the device.
    Ui::DeviceSettingsDialog &grbl = open(Kind::Grbl);
    grbl.sbSValueMax->setValue(255);
    onBasicSettings().cbPositionQuery->click();
    press(QDialogButtonBox::Ok);
    // Compared as a whole list: the maximum must reach the protocol exactly once, not once per
    // change of the box.
    EXPECT_EQ(protocol->sValueWrites, QList<float>{255.0f});
    EXPECT_FALSE(device.positionTimerEnable);
}

// A 300 x 200 bed, origin lower left, turned clockwise through the chooser's
// own buttons: the origin goes upper left and every X/Y pair is exchanged,
// a finish X beyond the new width included; OK stores the turned machine.
TEST_F(DeviceSettingsDialogTest, TurningThePortraitBedExchangesEveryPairAndOkStoresIt)
{
    ScriptedDialogs dialogs;
    // A pointer to member names the chooser button to press; null stands for Cancel. The script
    // captures it by reference, so assigning choice later decides what the next chooser does.
    QPushButton *PortraitToLandscapeChooser::*choice = &PortraitToLandscapeChooser::pbCW;
    dialogs.answer("PortraitToLandscapeChooser", [&choice](QDialog &dd) {
        // The cast holds because this script is registered under the chooser's class name.
        auto &d = static_cast<PortraitToLandscapeChooser &>(dd);
        d.show();
        if (!choice) {
            QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            return d.result();
        }
        QTest::mouseClick(d.*choice, Qt::LeftButton);
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return d.result();
    });
    // Restores the whole starting state, since a turn or an OK changes it. The settings are
    // emptied before the values are set, which also drops keys from the run before. The two
    // numbers of each pair differ, so an exchange that is left out cannot go unnoticed.
    const auto prepare = [this](bool originSet) {
        device.settings = QJsonObject();
        device.mirrorX = device.mirrorY = false;
        device.width = 300;
        device.height = 200;
        device.processOffsetX = 10;
        device.processOffsetY = 5;
        device.setSettingFloat("UserFinishX", 250);
        device.setSettingFloat("UserFinishY", 50);
        device.setSettingFloat("UserOriginX", 20);
        device.setSettingFloat("UserOriginY", 30);
        device.userOriginSet = originSet;
    };
    const auto withOrigin = [](RecordingProtocol &p) { p.userOriginAllowed = true; };

    // Cancel, then "Original": the box unticks and nothing moves.
    for (auto refused : {static_cast<QPushButton *PortraitToLandscapeChooser::*>(nullptr),
                         &PortraitToLandscapeChooser::pbOrig}) {
        prepare(true);
        choice = refused;
        Ui::DeviceSettingsDialog &form = open(Kind::Grbl, kSerial, withOrigin);
        QTest::mouseClick(onBasicSettings().cbSwapXYOutput, Qt::LeftButton);
        EXPECT_FALSE(form.cbSwapXYOutput->isChecked());
        EXPECT_DOUBLE_EQ(form.sbPageWidth->value(), 300.0);
        EXPECT_DOUBLE_EQ(form.sbFinishPosX->value(), 250.0);
        EXPECT_FALSE(device.settings.contains("PortraitDeviceOrigin"));
    }

    prepare(true);
    choice = &PortraitToLandscapeChooser::pbCW;
    Ui::DeviceSettingsDialog &form = open(Kind::Grbl, kSerial, withOrigin);
    QTest::mouseClick(onBasicSettings().cbSwapXYOutput, Qt::LeftButton);
    ASSERT_TRUE(form.cbSwapXYOutput->isChecked());
    // Written by the turn itself, before OK is pressed; the refused runs above leave no such key.
    // The default of -1 tells the stored 0 from a missing key.
    EXPECT_EQ(stored("PortraitDeviceOrigin").toInt(-1), 0);
    int column = -1, row = -1;
    // Column 0, row 0 is the upper left corner. After OK the same corner reads as mirrorX false
    // and mirrorY true.
    form.cwOrigin->corner(column, row);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
    EXPECT_DOUBLE_EQ(form.sbPageWidth->value(), 200.0);
    EXPECT_DOUBLE_EQ(form.sbPageHeight->value(), 300.0);
    // The order of the exchange matters here. If the finish X of 250 were first limited to the new
    // width of 200, the finish Y would come out as 200 instead of 250.
    EXPECT_DOUBLE_EQ(form.sbFinishPosX->value(), 50.0);
    EXPECT_DOUBLE_EQ(form.sbFinishPosY->value(), 250.0);
    EXPECT_DOUBLE_EQ(form.sbProcessOffsetX->value(), 5.0);
    EXPECT_DOUBLE_EQ(form.sbProcessOffsetY->value(), 10.0);
    press(QDialogButtonBox::Ok);
    EXPECT_FLOAT_EQ(device.width, 200.0f);
    EXPECT_FLOAT_EQ(device.height, 300.0f);
    EXPECT_FALSE(device.mirrorX);
    EXPECT_TRUE(device.mirrorY);
    EXPECT_TRUE(stored("SwapXYOutput").toBool());
    EXPECT_DOUBLE_EQ(stored("UserFinishX").toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(stored("UserFinishY").toDouble(), 250.0);
    // The stored user origin is exchanged too, from 20/30 to 30/20, which depends on userOriginSet
    // having been true at the start.
    EXPECT_DOUBLE_EQ(stored("UserOriginX").toDouble(), 30.0);
    EXPECT_DOUBLE_EQ(stored("UserOriginY").toDouble(), 20.0);

    // Without a user origin set in this run the stored one stays as it was.
    prepare(false);
    open(Kind::Grbl, kSerial, withOrigin);
    QTest::mouseClick(onBasicSettings().cbSwapXYOutput, Qt::LeftButton);
    press(QDialogButtonBox::Ok);
    EXPECT_DOUBLE_EQ(stored("UserOriginX").toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(stored("UserOriginY").toDouble(), 30.0);
}

TEST_F(DeviceSettingsDialogTest, TheWarningsOfM7AndClusteringAskAndAnswer)
{
    open(Kind::Grbl);
    Ui::DeviceSettingsDialog &form = onBasicSettings();
    alertAnswer = 1; // No
    form.cbAirAssistM7->click();
    // Exactly one box: putting the choice back on M8 after "No" must not raise a second question.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Are you sure?: Support for the M7 command"));
    EXPECT_TRUE(form.cbAirAssistM8->isChecked());
    alertAnswer = 0;
    form.cbAirAssistM7->click();
    EXPECT_TRUE(form.cbAirAssistM7->isChecked());
    form.cbEnableGCodeClustering->click();
    // last() is used because the accepted M7 question has been logged in the meantime too.
    EXPECT_EQ(boxes.last(), "Requires supported firmware: Please note that the use of GCode clustering requires "
                            "firmware that supports it.");
    EXPECT_TRUE(form.cbEnableGCodeClustering->isChecked());
}

TEST_F(DeviceSettingsDialogTest, ReadFromControllerFillsTheSimulationBoxes)
{
    // By default the protocol offers no simulation values, and then the button stays hidden.
    EXPECT_TRUE(open(Kind::Grbl).pbReadSimParams->isHidden());
    SimSettings sim;
    sim.maxSpeedX = 800;
    sim.speedFactor = 0.9f;
    // Capturing sim by reference works because open() runs the tweak before it returns.
    Ui::DeviceSettingsDialog &form = open(Kind::Grbl, kSerial, [&sim](RecordingProtocol &p) { p.simValues = sim; });
    form.twTabs->setCurrentWidget(form.tpSimulation);
    EXPECT_FALSE(form.pbReadSimParams->isHidden());
    QTest::mouseClick(form.pbReadSimParams, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(form.sbMaxSpeedX->value(), 800.0);
    // The box shows the factor as a percentage, while OK stores it as a fraction again. 0.9f is
    // not exactly 0.9, so both checks allow a small tolerance.
    EXPECT_NEAR(form.sbCutSpeedScale->value(), 90.0, 1e-4);
    press(QDialogButtonBox::Ok);
    EXPECT_NEAR(stored("Sim_SpeedFactor").toDouble(), 0.9, 1e-6);
}

TEST_F(DeviceSettingsDialogTest, F1OpensTheHelpTopicAndTheDialogStaysOpen)
{
    QStringList opened;
    // Takes the place of the desktop's browser, so nothing is really opened. It refers to the
    // local list and therefore has to be removed before the test ends.
    setDesktopUrlOpener([&opened](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    Core_Docs *docs = coreDocs();
    ASSERT_NE(docs, nullptr);
    // The help table lives on after this test, so both its topics and its loaded flag are saved
    // here and put back at the end.
    const auto savedTopics = docs->topics;
    const bool savedLoaded = docs->loaded;
    docs->loaded = true;
    docs->topics.insert("DeviceSettings", "https://docs.test/device-settings");

    open(Kind::Grbl);
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    EXPECT_EQ(opened, QStringList{"https://docs.test/device-settings"});
    EXPECT_TRUE(dialog->isVisible());

    docs->topics = savedTopics;
    docs->loaded = savedLoaded;
    setDesktopUrlOpener({});
}

TEST_F(DeviceSettingsDialogTest, TheBridgeScanPutsTheChosenAddressIn)
{
    ScriptedDialogs dialogs;
    // Stands in for the network scan. The dialog must have switched the wizard to scan-only before
    // running it, which is checked inside the script because the wizard is within reach only
    // there.
    dialogs.answer("BridgeDiscoveryWizard", [](QDialog &d) {
        auto &wizard = static_cast<BridgeDiscoveryWizard &>(d);
        EXPECT_TRUE(wizard.scanOnly());
        wizard.setAddress("10.1.2.3");
        // Converted because the script's result is an int, as with QDialog::exec().
        return int(QDialog::Accepted);
    });
    open(Kind::Ruida, kBridge);
    Ui::DeviceSettingsDialog &form = onBasicSettings();
    // The device has no address yet, and an empty one counts as invalid, so the warning starts out
    // visible.
    EXPECT_FALSE(form.addressStatWidget->isHidden());
    QTest::mouseClick(form.pbBridgeScan, Qt::LeftButton);
    EXPECT_EQ(form.tbIPAddress->text(), "10.1.2.3");
    // The address was put in by code and not typed. The warning must follow such changes as well,
    // which QLineEdit reports through textChanged but not through textEdited.
    EXPECT_TRUE(form.addressStatWidget->isHidden());
}

} // namespace
