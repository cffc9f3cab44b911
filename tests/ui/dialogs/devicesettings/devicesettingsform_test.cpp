// The device settings form as generated: object names, kinds, ranges,
// texts and the initial states every device starts from before loading.

#include "ui_devicesettingsdialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>

#include <cmath>

namespace {

class DeviceSettingsFormTest : public ::testing::Test
{
protected:
    void SetUp() override { form.setupUi(&dialog); }

    template<typename T>
    T *child(const char *name)
    {
        return dialog.findChild<T *>(QLatin1String(name));
    }

    QDialog dialog;
    Ui::DeviceSettingsDialog form;
};

TEST_F(DeviceSettingsFormTest, TheWindowHoldsTheFiveTabsInOrderWithTheFirstCurrent)
{
    EXPECT_EQ(dialog.windowTitle(), "Device Settings");
    EXPECT_EQ(dialog.size(), QSize(703, 553));
    const QMargins margins = form.verticalLayout->contentsMargins();
    EXPECT_EQ(margins, QMargins(2, 3, 2, 3));
    EXPECT_TRUE(form.twTabs->documentMode());
    const struct
    {
        const char *page;
        const char *title;
    } tabs[] = {{"tpDimensions", "Dimensions / Units"},
                {"tpBasicSettings", "Basic Settings"},
                {"tpGCode", "GCode"},
                {"tpCustomGCode", "Custom GCode"},
                {"tpSimulation", "Additional Settings"}};
    ASSERT_EQ(form.twTabs->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(form.twTabs->widget(i)->objectName(), tabs[i].page);
        EXPECT_EQ(form.twTabs->tabText(i), tabs[i].title);
    }
    EXPECT_EQ(form.twTabs->currentIndex(), 0);
    EXPECT_EQ(form.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

// Number boxes: range, step, decimals, suffix and the value before loading.
TEST_F(DeviceSettingsFormTest, NumberBoxesHaveTheirRangesStepsAndDefaults)
{
    const struct
    {
        const char *name;
        double min, max, step;
        int decimals;
        double value;
        const char *suffix;
    } boxes[] = {
        {"sbPageWidth", 10, 15000, 10, 1, 300, ""},
        {"sbPageHeight", 10, 15000, 10, 1, 200, ""},
        {"sbProcessOffsetX", -1000, 1000, 1, 2, 0, "mm"},
        {"sbProcessOffsetY", -1000, 1000, 1, 2, 0, "mm"},
        {"sbZFocusOffset", -50, 50, 0.1, 2, 0, ""},
        {"sbTabPulseWidth", 0.05, 1, 0.025, 3, 0.05, ""},
        {"sbWhiteSkip", 0, 1500, 25, 1, 0, ""},
        {"sbFirePower", 0, 20, 0.5, 2, 0, "%"},
        {"sbFinishPosX", 0, 300, 1, 1, 0, ""},
        {"sbFinishPosY", 0, 200, 1, 1, 0, ""},
        {"sbStartDelay", 0, 60, 1, 1, 0, ""},
        {"sbEndDelay", 0, 60, 1, 1, 0, ""},
        {"sbLaser2OffsetX", -5000, 5000, 5, 2, 0, ""},
        {"sbLaser2OffsetY", -5000, 5000, 5, 2, 0, ""},
        {"sbMaxSpeedX", 5, 50000, 25, 1, 500, ""},
        {"sbMaxSpeedY", 5, 50000, 25, 1, 400, ""},
        {"sbAccelX", 5, 50000, 25, 1, 3000, ""},
        {"sbAccelY", 5, 50000, 25, 1, 3000, ""},
        {"sbScanAccelX", 5, 50000, 25, 1, 3000, ""},
        {"sbScanAccelY", 5, 50000, 25, 1, 3000, ""},
        {"sbRapidSpeed", 5, 50000, 25, 1, 400, ""},
        {"sbCornerTolerance", 0, 1, 0.01, 3, 0.01, ""},
        {"sbCornerSpeed", 0, 100, 1, 2, 1, ""},
        {"sbCutSpeedScale", 5, 500, 5, 1, 100, ""},
        {"sbGlobalSpeedScale", 5, 500, 5, 1, 100, ""},
    };
    for (const auto &c : boxes) {
        SCOPED_TRACE(c.name);
        auto *box = child<QDoubleSpinBox>(c.name);
        ASSERT_NE(box, nullptr);
        EXPECT_DOUBLE_EQ(box->minimum(), c.min);
        EXPECT_DOUBLE_EQ(box->maximum(), c.max);
        EXPECT_DOUBLE_EQ(box->singleStep(), c.step);
        EXPECT_EQ(box->decimals(), c.decimals);
        EXPECT_NEAR(box->value(), c.value, 1e-9);
        EXPECT_EQ(box->suffix(), c.suffix);
    }
    const struct
    {
        const char *name;
        int min, max, step, value;
        const char *suffix;
    } intBoxes[] = {
        {"sbSValueMax", 0, 100000, 10, 1000, ""},
        {"sbNetworkPort", 0, 65535, 1, 23, ""},
        {"sbToolIndex", 0, 6, 1, 0, ""},
        {"sbNetTimeout", 500, 19999, 250, 5000, "ms"},
    };
    for (const auto &c : intBoxes) {
        SCOPED_TRACE(c.name);
        auto *box = child<QSpinBox>(c.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->minimum(), c.min);
        EXPECT_EQ(box->maximum(), c.max);
        EXPECT_EQ(box->singleStep(), c.step);
        EXPECT_EQ(box->value(), c.value);
        EXPECT_EQ(box->suffix(), c.suffix);
    }
}

// Buttons and labels: text, and the initial check state of the buttons.
TEST_F(DeviceSettingsFormTest, ButtonsAndLabelsCarryTheirTextsAndInitialStates)
{
    const struct
    {
        const char *name;
        const char *text;
        bool checked;
    } buttons[] = {
        {"cbNegativeWorkspace", "CNC Machine", false},
        {"cbMachineCoordinates", "Machine Coordinates", false},
        {"cbEnableProcessOffset", "Enable pointer offset", false},
        {"cbEnableU", "Enable U Axis", false},
        {"rbMmSec", "mm / sec", true},
        {"rbMmMin", "mm / min", false},
        {"rbInSec", "Inches / sec", false},
        {"rbInMin", "Inches / min", false},
        {"rbMixedUnitsSec", "Inches / mm/sec", false},
        {"rbMixedUnitsMin", "Inches / mm/min", false},
        {"cbEnableZ", "Enable Z Axis", false},
        {"cbNegativeZ", "Reverse Z Direction", false},
        {"cbRelativeZOnly", "Relative Z Moves Only", true},
        {"cbVarnakPolar", "Varnak Polar", false},
        {"cbOptimizeZMoves", "Optimize Z Moves", false},
        {"cbChecklist", "Enable Job Checklist", false},
        {"pbChecklist", "Edit", false},
        {"cbContinuousFrame", "Frame Continuously", false},
        {"cbOverwriteFileByDefault", "Overwrite Files on Device by Default", false},
        {"cbSwapXYOutput", "Swap X/Y Output to Laser", false},
        {"cbSaveRotaryConfig", "Save/Load Rotary Settings with Project Files", false},
        {"cbAutoHome", "Auto-Home on Startup", false},
        {"cbWhiteSkip", "Fast Whitespace Scan", false},
        {"cbEnableNewGrblJog", "Enable $J Jogging", false},
        {"cbEnableDTR", "Enable DTR signal", false},
        {"cbEnableLaserFire", "Enable Laser Fire Button", false},
        {"cbLaserOnWhenFraming", "Laser On When Framing", true},
        {"cbEnableBoundsWarning", "Enable 'Out of Bounds' Warning", false},
        {"cbEnableGCodeClustering", "Enable GCode Clustering", false},
        {"cbFastPause", "Reduce Smoothieware Pause Delay", true},
        {"cbUseFinishPosition", "Return to Finish Position", false},
        {"rbM106M107", "M106 / M107", true},
        {"rbM3M5", "M03 / M05", false},
        {"rbInlinePower", "Inline", false},
        {"cbPositionQuery", "Query regularly for laser position", false},
        {"cbAirAssistM7", "M7", false},
        {"cbAirAssistM8", "M8", true},
        {"cbLaser1IsRF", "Laser 1 is RF tube", false},
        {"cbEnableLaser2", "Enable Laser 2 Controls", false},
        {"cbOnlyOneLaserAtOnce", "Only allow one laser at a time", false},
        {"cbLaser2IsRF", "Laser 2 is RF tube", false},
        {"cbEnableLaser2Offset", "Enable Laser 2 Offset", false},
        {"cbAutoIncrementUploads", "Increment filename on Send", false},
        {"cbDisableStart", "Disable Start button", false},
        {"cbFrameBoundsCheck", "Check bounds when framing", false},
        {"pbBridgeScan", "Scan", false},
        {"cbAlternateMachineID", "Use alternate machine ID", false},
        {"cbUseG0ForOverscan", "Use G0 Moves for Overscan", false},
        {"cbForceSParamOutput", "Emit S Value With Every G1 Command", false},
        {"cbFetchSettingsOnConnect", "Fetch Settings on Connect", false},
        {"pbReadSimParams", "Read From Controller", false},
    };
    for (const auto &c : buttons) {
        SCOPED_TRACE(c.name);
        auto *button = child<QAbstractButton>(c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), c.text);
        EXPECT_EQ(button->isChecked(), c.checked);
    }
    const struct
    {
        const char *name;
        const char *text;
    } labels[] = {
        {"lblWidth", "Width"},
        {"lblHeight", "Height"},
        {"label_33", "X"},
        {"label_34", "Y"},
        {"lblZFocus", "Z Focus Offset"},
        {"lblPerSecond", "Better for CO2/galvo"},
        {"lblPerMinute", "Better for diode"},
        {"lblTabPulseWidth", "Tab Pulse Width (mm)"},
        {"lblFinishPosX", "X:"},
        {"lblFinishPosY", "Y:"},
        {"lblSRange", "S-value Max"},
        {"lblBaudRate", "Baud Rate"},
        {"lblNetworkPort", "Network Port"},
        {"lblToolIndex", "Tool Index"},
        {"lblTransferMode", "Transfer mode"},
        {"lblStartDelay", "Start Delay:"},
        {"lblStartDelayUnits", "secs"},
        {"lblEndDelay", "End Delay:"},
        {"lblEndDelayUnits", "secs"},
        {"lblFinishPosX_2", "X:"},
        {"lblFinishPosY_2", "Y:"},
        {"lblNetTimeout", "Network Timeout"},
        {"lblIPAddress", "IP Address/Hostname:"},
        {"label_25", "Start GCode"},
        {"label_26", "End GCode"},
        {"lblSimulationInfoTop", "These settings are to adjust preview / simulation timing."},
        {"lblSimulationInfoBottom", "They do not affect your controller."},
    };
    for (const auto &c : labels) {
        SCOPED_TRACE(c.name);
        auto *label = child<QLabel>(c.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.text);
    }
    const struct
    {
        const char *name;
        const char *title;
    } groups[] = {
        {"grpLayout", "Working Size"},
        {"groupBox_2", "Laser Offset"},
        {"grpUnitAndGrids", "Machine Units"},
        {"grpZControl", "Z Control"},
        {"groupBox_5", "General Options"},
        {"grpScanCompensation", "Scanning Offset Adjust"},
        {"grpControllerStacks", "Other options"},
        {"grpMarlinLaserControl", "Laser Control Commands"},
        {"grpAirAssist", "Air Assist"},
        {"groupBox_4", "Start / End Scripts"},
        {"groupBox", "Additional GCode Settings"},
        {"groupBox_3", "Simulation Settings"},
    };
    for (const auto &c : groups) {
        SCOPED_TRACE(c.name);
        auto *group = child<QGroupBox>(c.name);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title(), c.title);
    }
}

TEST_F(DeviceSettingsFormTest, TheUnitButtonsAreOneExclusiveChoice)
{
    form.rbInMin->click();
    EXPECT_TRUE(form.rbInMin->isChecked());
    EXPECT_FALSE(form.rbMmSec->isChecked());
    form.rbMixedUnitsSec->click();
    EXPECT_FALSE(form.rbInMin->isChecked());
}

TEST_F(DeviceSettingsFormTest, CombosListTheirItemsWithTheDefaultSelected)
{
    const QStringList bauds = {"9,600",   "19,200",  "38,400",  "57,600",    "115,200",   "230,400",
                               "250,000", "460,800", "500,000", "921,600", "1,000,000", "2,000,000"};
    QStringList shown;
    for (int i = 0; i < form.cbBaudRate->count(); ++i)
        shown << form.cbBaudRate->itemText(i);
    EXPECT_EQ(shown, bauds);
    EXPECT_EQ(form.cbBaudRate->currentText(), "115,200");
    ASSERT_EQ(form.cbTransferMode->count(), 2);
    EXPECT_EQ(form.cbTransferMode->itemText(0), "Buffered");
    EXPECT_EQ(form.cbTransferMode->itemText(1), "Synchronous");
    EXPECT_EQ(form.cbTransferMode->currentIndex(), 0);
}

TEST_F(DeviceSettingsFormTest, TooltipsKeepTheirLineBreaks)
{
    EXPECT_EQ(form.cbMachineCoordinates->toolTip(), "Use when working with a CNC machine that is utilizing a G54 Offset.\n");
    EXPECT_EQ(form.cbFastPause->toolTip(), "Smoothieware does not support 'Instant Pause'\nBy breaking long moves into "
                                           "several smaller ones, pause delay is reduced.");
    EXPECT_EQ(form.sbSValueMax->toolTip(), "The maximum spindle speed value Vantor will output, corresponding to 100% "
                                           "power\nThis must match the $30 setting in GRBL.");
    EXPECT_EQ(form.cbEnableLaser2Offset->toolTip(),
              "Sets the offset to the 2nd laser tube output from the first, allowing\nthe controller to correct for the "
              "offset when using the 2nd tube.");
    EXPECT_TRUE(form.cbLaserOnWhenFraming->toolTip().contains("<p>If you enable this, be EXTREMELY careful"));
    EXPECT_EQ(form.tbIPAddress->toolTip(), "IP Address/Hostname to use for an ethernet device");
}

} // namespace

namespace {
TEST_F(DeviceSettingsFormTest, TheCustomGCodeTabHoldsTheCustomPage)
{
    auto *page = child<CustomGCodeConfig>("customCustomConfig");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parentWidget(), form.tpCustomGCode);
}
} // namespace
