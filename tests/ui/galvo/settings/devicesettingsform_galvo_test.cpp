// The galvo device settings form as generated: tabs, object names, kinds,
// ranges, texts and the values before loading; and the IO family's table.

#include "ui/galvo/settings/devicesettingsdialog_galvo.h"

#include "ui_devicesettingsdialog_galvo.h"

#include "CoreGui/laser/galvo/galvosettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Checks the bare generated form: the generated setup code runs on a plain QDialog, so none of the
// settings dialog's own code has touched the values. googletest builds a new fixture object for
// each TEST_F, so a widget changed in one test can't affect the next. QDialog is a member, so a
// QApplication must exist before a fixture is constructed.
class GalvoSettingsForm : public ::testing::Test
{
protected:
    // Creates the widgets as descendants of the dialog and fills in the form's pointers. Until
    // this has run, child() finds nothing and the form's members must not be used.
    void SetUp() override { form.setupUi(&dialog); }

    // Looks a widget up by object name and class together, so a test that asks for a QSpinBox also
    // proves the kind of the widget. The search goes through all nesting levels, which means it
    // says nothing about which tab or group holds the widget. The result is null when either the
    // name or the class doesn't match, hence the null check after each call.
    template<typename T>
    T *child(const char *name)
    {
        return dialog.findChild<T *>(QLatin1String(name));
    }

    // Owns the widgets through Qt's parent-child tree, while the form below holds plain pointers
    // into it. The pointers are valid only as long as this dialog lives.
    QDialog dialog;
    Ui::DeviceSettingsDialog_Galvo form;
};

TEST_F(GalvoSettingsForm, TheWindowHoldsTheThreeTabsInOrder)
{
    EXPECT_EQ(dialog.windowTitle(), "Device Settings");
    // The dialog is never shown, so this is the size set by the form itself, before a window
    // system or a layout pass could alter it.
    EXPECT_EQ(dialog.size(), QSize(868, 712));
    // QMargins takes left, top, right, bottom: 2 at the sides, 3 above and below.
    EXPECT_EQ(form.verticalLayout->contentsMargins(), QMargins(2, 3, 2, 3));
    EXPECT_TRUE(form.twTabs->documentMode());
    const struct
    {
        const char *page, *title;
    } tabs[] = {{"tpBasicSettings", "Galvo and Basic Settings"},
                {"tbPortAndLaserSettings", "Ports and Laser Settings"},
                {"tpSimulation", "Additional Settings"}};
    // An assertion rather than an expectation, because widget(i) returns null for an index past
    // the last tab and the loop dereferences it.
    ASSERT_EQ(form.twTabs->count(), 3);
    for (int i = 0; i < 3; ++i) {
        // The page's object name and the tab's title are checked at the same index, so swapping
        // two pages fails even if the titles stay in place.
        EXPECT_EQ(form.twTabs->widget(i)->objectName(), tabs[i].page);
        EXPECT_EQ(form.twTabs->tabText(i), tabs[i].title);
    }
    // Compares the whole set of flags, so an additional standard button fails as well as a missing
    // one.
    EXPECT_EQ(form.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Several object names differ only by a digit or an underscore, such as groupBox2 and
    // groupBox_5. The title is what ties each name to its purpose, so both have to be kept
    // together when a group is added or renamed.
    const struct
    {
        const char *name, *title;
    } groups[] = {{"grpLayout", "Field"},
                  {"grpUnitAndGrids", "Machine Units"},
                  {"groupBox", "Red Dot"},
                  {"grpControllerStacks", "Galvo Configuration"},
                  {"gbGalvo1", "Galvo 1"},
                  {"gbGalvo2", "Galvo 2"},
                  {"groupBox_5", "Jump Setting Defaults"},
                  {"groupBox2", "Delay Defaults"},
                  {"groupBox_7", "Other Options"},
                  {"groupBox_6", "IO Ports"},
                  {"groupBox_4", "Laser Source Configuration"},
                  {"groupBox_3", "Simulation Settings"}};
    for (const auto &g : groups) {
        auto *box = child<QGroupBox>(g.name);
        // Stops the test at the first missing group, since the next line dereferences the box. The
        // streamed name tells which row it was.
        ASSERT_NE(box, nullptr) << g.name;
        EXPECT_EQ(box->title(), g.title);
    }
    EXPECT_EQ(form.grpControllerStacks->minimumWidth(), 154);
}

TEST_F(GalvoSettingsForm, NumberBoxesHaveTheirRangesStepsDecimalsSuffixesAndFormValues)
{
    // A QDoubleSpinBox rounds its limits and value to its number of decimals and clamps the value
    // to its range, so the columns depend on each other. With 2 decimals a minimum of 0.875 could
    // not be held and would be rounded, so the bulge, skew and trapezoid rows need more. Likewise
    // a value of 100 needs a maximum above Qt's default of 99.99.
    const struct
    {
        const char *name;
        double min, max, step;
        int decimals;
        double value;
        const char *suffix;
    } boxes[] = {
        {"sbPageWidth", 10, 15000, 10, 1, 100, ""},
        {"sbPageHeight", 10, 15000, 10, 1, 100, ""},
        {"sbOffsetX", -40, 40, 0.5, 2, 0, "mm"},
        {"sbOffsetY", -40, 40, 0.5, 2, 0, "mm"},
        {"sbRotAngle", -360, 360, 0.25, 3, 0, "°"},
        {"sbPointerOffsetX", -40, 40, 0.5, 2, 0, "mm"},
        {"sbPointerOffsetY", -40, 40, 0.5, 2, 0, "mm"},
        {"sbPointerScaleX", 0.5, 1.5, 0.01, 3, 1, ""},
        {"sbPointerScaleY", 0.5, 1.5, 0.01, 3, 1, ""},
        {"sbPointerRestX", -500, 500, 1, 2, 0, "mm"},
        {"sbPointerRestY", -500, 500, 1, 2, 0, "mm"},
        {"sbG1_Scale", 1, 199, 1, 4, 100, "%"},
        {"sbG2_Scale", 1, 199, 1, 4, 100, "%"},
        {"sbG1_Bulge", 0.875, 1.125, 0.1, 4, 1, ""},
        {"sbG2_Bulge", 0.875, 1.125, 0.1, 4, 1, ""},
        {"sbG1_Skew", 0.875, 1.125, 0.1, 4, 1, ""},
        {"sbG2_Skew", 0.875, 1.125, 0.1, 4, 1, ""},
        {"sbG1_Trapezoid", 0.875, 1.125, 0.1, 4, 1, ""},
        {"sbG2_Trapezoid", 0.875, 1.125, 0.1, 4, 1, ""},
        {"sbJumpDistLimit", 0, 1000, 5, 2, 10, ""},
        {"sbOpenMODelay", 0, 20, 1, 3, 8, ""},
        {"sbMaxFreq", 1, 5000, 1, 3, 80, ""},
        {"sbMinFreq", 0.01, 5000, 1, 3, 20, ""},
        {"sbTicklePulse", 1, 1000, 1, 2, 1, ""},
        {"sbTickleFreq", 1, 10000, 1, 3, 5, ""},
        {"sbFPKStart", 1, 1000, 1, 2, 1, ""},
        {"sbFPKIncrement", 1, 10000, 1, 3, 5, ""},
        {"sbUVMinPulse", 0.05, 10000, 1, 2, 0.05, ""},
        {"sbUVMaxPulse", 1, 100000, 1, 2, 20, ""},
        {"sbSPISimmer", 0, 100, 1, 1, 1, ""},
        {"sbMaxSpeedX", 5, 50000, 25, 1, 7000, ""},
        {"sbMaxSpeedY", 5, 50000, 25, 1, 7000, ""},
        {"sbAccelX", 5, 2500000, 1000, 1, 80000, ""},
        {"sbAccelY", 5, 2500000, 1000, 1, 80000, ""},
        {"sbScanAccelX", 5, 2500000, 1000, 1, 80000, ""},
        {"sbScanAccelY", 5, 2500000, 1000, 1, 80000, ""},
        {"sbRapidSpeed", 5, 50000, 25, 1, 4000, ""},
        {"sbCornerTolerance", 0, 1, 0.01, 3, 0.01, ""},
        {"sbCornerSpeed", 0, 100, 1, 2, 1, ""},
        {"sbCutSpeedScale", 5, 500, 5, 1, 100, ""},
        {"sbGlobalSpeedScale", 5, 500, 5, 1, 100, ""},
    };
    for (const auto &c : boxes) {
        // Adds the widget's name to every failure reported in this pass of the loop. Without it, a
        // wrong number would not tell which row it belongs to.
        SCOPED_TRACE(c.name);
        auto *box = child<QDoubleSpinBox>(c.name);
        ASSERT_NE(box, nullptr);
        EXPECT_DOUBLE_EQ(box->minimum(), c.min);
        EXPECT_DOUBLE_EQ(box->maximum(), c.max);
        EXPECT_DOUBLE_EQ(box->singleStep(), c.step);
        EXPECT_EQ(box->decimals(), c.decimals);
        // The tolerance is far below the last digit a box can show, which is 0.0001 at 4 decimals,
        // so it absorbs floating-point noise but no visible difference.
        EXPECT_NEAR(box->value(), c.value, 1e-9);
        EXPECT_EQ(box->suffix(), c.suffix);
    }
    // Whole-number boxes have their own table because QSpinBox and QDoubleSpinBox are sibling
    // classes: a lookup for one never finds the other. Changing a box from one kind to the other
    // means moving its row. sbLaserOnTC is the one row here with a negative minimum, in line with
    // its label's tooltip, which allows negative values.
    const struct
    {
        const char *name;
        int min, max, step, value;
    } intBoxes[] = {
        {"sbFrameSpeed", 100, 20000, 100, 4000},   {"sbMaxSpeed", 100, 20000, 100, 7000},
        {"sbJumpSpeed", 10, 20000, 100, 4000},     {"sbMinJumpDelay", 0, 10000, 1, 200},
        {"sbMaxJumpDelay", 0, 200000, 1, 400},     {"sbLaserOnTC", -20000, 20000, 1, 100},
        {"sbLaserOffTC", 0, 30000, 1, 100},        {"sbEndTC", 0, 30000, 1, 100},
        {"sbPolygonTC", 0, 30000, 1, 100},         {"sbRedLightDelay", 0, 10000, 1, 100},
        {"sbDoneMarkDuration", 0, 10000, 10, 50},
    };
    for (const auto &c : intBoxes) {
        SCOPED_TRACE(c.name);
        auto *box = child<QSpinBox>(c.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->minimum(), c.min);
        EXPECT_EQ(box->maximum(), c.max);
        EXPECT_EQ(box->singleStep(), c.step);
        EXPECT_EQ(box->value(), c.value);
    }
    // The height follows the width and is never typed in.
    EXPECT_FALSE(form.sbPageHeight->isEnabled());
    // Disabled and read-only are separate properties in Qt, so both are checked. Neither prevents
    // code from calling setValue().
    EXPECT_TRUE(form.sbPageHeight->isReadOnly());
    // Read-only blocks typing, while setText() from code still works.
    EXPECT_TRUE(form.leCorFilePath->isReadOnly());
    // Alignment is checked on two boxes as a sample, not on the whole table.
    for (QDoubleSpinBox *box : {form.sbMaxSpeedX, form.sbCutSpeedScale})
        EXPECT_EQ(box->alignment(), Qt::AlignCenter);
}

// Texts and tooltips, the Part's typos ("turing on", "red do") kept.
TEST_F(GalvoSettingsForm, WidgetsCarryTheirTextsAndTooltips)
{
    // Texts and tooltips are compared in full, so spaces count: the cbEnableQPulseWidth tooltip
    // ends in one. An empty tip is a check too: it demands that the widget has no tooltip. The
    // literals hold non-ASCII characters such as μ, so the source must stay UTF-8.
    const struct
    {
        const char *name, *text, *tip;
    } widgets[] = {
        {"lblOffsetX", "Offset X:", "Fine adjustment for field X home position"},
        {"lblAngle", "Angle", "Rotate entire field by this angle to correct angular offset from work area"},
        {"pbCalibrateField", "...", "Calibrate Galvo Scale"},
        {"pbCalibrateG1", "...", "Calibrate Galvo Scale"},
        {"pbCalibrateG2", "...", "Calibrate Galvo Scale"},
        {"rbMmSec", "mm / sec", "mm distances, mm/second speeds"},
        {"rbMmMin", "mm / min", "mm distances, mm/minute speeds"},
        {"rbInSec", "Inches / sec", "Inch distances, inches/second speeds"},
        {"rbInMin", "Inches / min", "Inch distances, inches/minute speeds"},
        {"rbMixedUnitsSec", "Inches / mm/sec", "Use Inch distances, with mm/second speeds"},
        {"rbMixedUnitsMin", "Inches / mm/min", "Use Inch distances, with mm/minute speeds"},
        {"lblPointerOffsetX", "X", "Offset amount from your laser to your red dot pointer"},
        {"pbLoadCorFile", "Load COR file", "Load EZCAD generated COR lens correction file"},
        {"pbClearCorFile", "Clear", "Clear the currently selected COR file"},
        {"cbGalvo1IsX", "Galvo 1 is X Axis", "Check if this galvo represents the X axis"},
        {"cbGalvo2IsX", "Galvo 2 is X Axis", "Check if this galvo represents the X axis"},
        {"cbG2_Reverse", "Reverse Direction (Negate)", "Flip output along this axis"},
        {"lblG1_Bulge", "Bulge (  )", ""},
        {"lblG2_Skew", "Skew  / /", ""},
        {"lblG1_Trapezoid", "Trapezoid  / \\", ""},
        {"lblFrameSpeed", "Frame Speed (mm/sec)", "Movement speed while framing"},
        {"lblGalvoMaxSpeed", "Max Speed (mm/sec)", ""},
        {"lblMinJumpDelay", "Min Jump Delay (μs)", "Minimum time to let the mirror settle before marking"},
        {"lblLaserOnTC", "Laser On TC (μs)",
         "Delay before turing on the laser once a mark move has started. Value can also be negative."},
        {"lblLaserOffTC", "Laser Off TC (μs)",
         "Delay before turning off the laser after a mark move. Cannot be negative."},
        {"cbRequireFraming", "Require Framing Before Start",
         "The framing dialog will automatically be displayed when clicking the Start button."},
        {"cbChecklist", "Enable Job Checklist", ""},
        {"pbEditChecklist", "Edit", ""},
        {"cbRedLightAlways", "Red Dot Always On", "Keep the red dot always on (if supported by the machine)"},
        {"cbRedLightBlanking", "Enable Blanking", "When supported, turn the red light off between shapes"},
        {"lblRedLightBlanking", "Blanking Delay (μs)", "Delay time to use when turning off the red-light between shapes"},
        {"cbStartMarkPulseMode", "Require 'Full Pulse' to Start", "Requires both a press and release to trigger marking"},
        {"lblDoneMarkDuration", "Duration (ms)", "How long to hold the 'Done Marking' output signal."},
        {"cbEnableQPulseWidth", "Enable Q-Pulse Width Setting", "Show the Q-Pulse Width option in cut settings. "},
        {"cbEnableOnDemand", "MO enabled ONLY when running",
         "Similar to Laser Leak Handle in EZCad, only enable\nthe oscillator when a job is executing, not on connection"},
        {"lblOpenMODelay", "Open MO Delay (ms)", ""},
        {"cbEnableAnalogOut", "Enable Analog Output", "Enable analog output signal. Required by some CO2 lasers"},
        {"lblTicklePulse", "Tickle Pulse (μs)", "Pulse width of tickle signal"},
        {"lblTickleFreq", "Tickle Frequency (KHz)", "Frequency of tickle signal"},
        {"cbEnableFPK", "Enable First Pulse Killer (FPK)", ""},
        {"lblSPISimmer", "SPI simmer current", ""},
        {"lblSimulationInfoTop", "These settings are to adjust preview / simulation timing.", ""},
        {"lblCutSpeedScale", "Cut Speed Scale:", "Used to fine tune the simulation"},
        {"pbReadSimParams", "Read From Controller", ""},
    };
    for (const auto &w : widgets) {
        SCOPED_TRACE(w.name);
        // Asks for the base class because the table mixes labels, push buttons, radio buttons and
        // check boxes. The kind of widget is therefore not checked here.
        QWidget *widget = child<QWidget>(w.name);
        ASSERT_NE(widget, nullptr);
        // QWidget has no text() of its own, so the text is read through the property system. A
        // widget without that property gives an invalid variant, which converts to an empty string
        // and fails, since no row expects an empty text.
        const QVariant text = widget->property("text");
        EXPECT_EQ(text.toString(), QString::fromUtf8(w.text));
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(w.tip));
    }
    // Checked apart from the table because the text of a spin box is its displayed number, not a
    // caption.
    EXPECT_EQ(form.sbCutSpeedScale->toolTip(),
              "Used to fine tune the simulation - scales the cut speed by this percentage in the simulation");
    // Defaults of the form: millimetres, galvo 1 on X, fiber.
    EXPECT_TRUE(form.rbMmSec->isChecked());
    EXPECT_TRUE(form.cbGalvo1IsX->isChecked());
    EXPECT_FALSE(form.cbGalvo2IsX->isChecked());
    EXPECT_TRUE(form.cbStartMarkPulseMode->isChecked());
    EXPECT_TRUE(form.cbEnablePWM->isChecked());
    EXPECT_TRUE(form.cbEnableTickle->isChecked());
    EXPECT_EQ(form.cbLaserType->count(), 4);
    // A combo box starts on its first item unless told otherwise, and that is CO2 here. This shows
    // that the form selects Fiber explicitly.
    EXPECT_EQ(form.cbLaserType->currentText(), "Fiber");
    EXPECT_EQ(form.cbLaserType->itemText(0), "CO2");
    EXPECT_EQ(form.cbLaserType->itemText(3), "SPI");
    // Right-to-left layout puts the check mark to the right of its text.
    EXPECT_EQ(form.cbEnablePWM->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(form.pbCalibrateField->maximumHeight(), 30);
    // Looks for the colour alone, so other rules in the style sheet may change freely.
    EXPECT_TRUE(form.lblSimulationInfoBottom->styleSheet().contains("rgb(140, 0, 0)"));
}

// The IO family: ten rows, each a label, a 17-item port box and a checked
// level button, with the keys of its signal and the protocols' defaults.
TEST_F(GalvoSettingsForm, TheIoTableHoldsTenMembersWithTheirRowsAndKeys)
{
    // The order is part of the check: row i is compared with entry i of the production table. A
    // new port has to be added at the same position in both.
    const struct
    {
        const char *label, *text, *port, *level, *portKey, *highKey;
    } rows[] = {
        {"lblReadyPort", "Ready Light", "cbReadyPort", "pbReadyHiLo", "ReadyPortBit", "ReadyBitHigh"},
        {"lblBusyPort", "Busy Light", "cbBusyPort", "pbBusyHiLo", "BusyPortBit", "BusyBitHigh"},
        {"lblRedLightPort", "Red Dot", "cbRedLightPort", "pbRedLightHiLo", "RedLightPortBit", "RedLightBitHigh"},
        {"lblStartFramePort", "Start Framing", "cbStartFramePort", "pbStartFrameHiLo", "StartFramePortBit",
         "StartFrameBitHigh"},
        {"lblStartMarkPort", "Start Marking", "cbStartMarkPort", "pbStartMarkHiLo", "StartMarkPortBit",
         "StartMarkBitHigh"},
        {"lblStopMarkPort", "Stop Marking", "cbStopMarkPort", "pbStopMarkHiLo", "StopMarkPortBit", "StopMarkBitHigh"},
        {"lblDoorProtectPort", "Door Protect", "cbDoorProtectPort", "pbDoorProtectHiLo", "DoorProtectPortBit",
         "DoorProtectBitHigh"},
        {"lblDoneMarkPort", "Done Marking ", "cbDoneMarkPort", "pbDoneMarkHiLo", "DoneMarkPortBit", "DoneMarkBitHigh"},
        {"lblChooseLaser2", "Select 2nd Laser Source", "cbChooseLaser2Port", "pbChooseLaser2HiLo",
         "ChooseLaser2PortBit", "ChooseLaser2BitHigh"},
        {"lblFocusLight", "Focus Light", "cbFocusLightPort", "pbFocusLightHiLo", "FocusLightPortBit",
         "FocusLightBitHigh"},
    };
    const std::span<const GalvoIoPort> table = galvoIoPorts();
    // Must hold before the loop, which uses one index for both tables and would otherwise read
    // past the end of the shorter one.
    ASSERT_EQ(table.size(), std::size(rows));
    // Newly constructed and never loaded, so its members show the defaults for this kind. Other
    // kinds are not checked here.
    const GalvoSettings jcz(GalvoKind::JCZ);
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(rows[i].portKey);
        // The entry holds pointers to members, not widgets: label, port and level are applied to
        // the form, portBit and bitHigh to a settings object. One table can thus serve any
        // instance of either class. The parentheses in (form.*m.label)-> are required, because ->
        // binds tighter than .*.
        const GalvoIoPort &m = table[i];
        EXPECT_EQ((form.*m.label)->objectName(), rows[i].label);
        EXPECT_EQ((form.*m.label)->text(), rows[i].text);
        QComboBox *port = form.*m.port;
        EXPECT_EQ(port->objectName(), rows[i].port);
        ASSERT_EQ(port->count(), 17);
        EXPECT_EQ(port->itemText(0), "None");
        // Item 0 is None, so bit n sits at index n + 1: bit 0 is item 1 and bit 15 is item 16,
        // which makes the 17 items. Code that converts between index and bit has to keep this
        // shift of one.
        for (int bit = 0; bit < 16; ++bit)
            EXPECT_EQ(port->itemText(bit + 1), QString::number(bit));
        QPushButton *level = form.*m.level;
        EXPECT_EQ(level->objectName(), rows[i].level);
        EXPECT_TRUE(level->isCheckable());
        EXPECT_TRUE(level->isChecked());
        EXPECT_EQ(level->text(), "High");
        // Compares the characters of the keys; EXPECT_EQ on two C strings would compare their
        // addresses.
        EXPECT_STREQ(m.portBitKey, rows[i].portKey);
        EXPECT_STREQ(m.bitHighKey, rows[i].highKey);
        // -1 lies outside the bits 0 to 15, and the same shift of one takes it to index 0, None. A
        // new settings object thus has no port assigned, with the level already set to high.
        EXPECT_EQ(jcz.*m.portBit, -1);
        EXPECT_TRUE(jcz.*m.bitHigh);
    }
    // Ties the named indices to their entries. By the rows above they must be 8 and 9, so
    // inserting a port before them means changing these constants as well.
    EXPECT_STREQ(table[kChooseLaser2Port].portBitKey, "ChooseLaser2PortBit");
    EXPECT_STREQ(table[kFocusLightPort].portBitKey, "FocusLightPortBit");
}

} // namespace
