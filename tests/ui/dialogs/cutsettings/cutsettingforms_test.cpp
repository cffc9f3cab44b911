// The two layer editor forms as the form files build them, widget by widget.

#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One flat row type serves every kind of widget. Fields that don't apply to a kind hold 0, "" or
// -1, and checkForm decides by the widget's real class which of them it compares. The rows are
// filled by position, so a field added or moved here must be added or moved in every row of both
// tables.
struct FormCase
{
    // The object name from the form file. It is the search key, so renaming a widget in the form
    // means renaming its row.
    const char *name;
    // The exact class name, not a base class: a QLabel is also a QFrame, but a row that says
    // "QFrame" would fail for it.
    const char *kind;
    // Used for both kinds of spin box. The whole-number ranges, such as 1 to 254000 for the galvo
    // form's sbImgDPI, are held exactly by a double and turned back into int for a QSpinBox.
    double min, max, step;
    // Compared for QDoubleSpinBox only; the other rows carry 0.
    int decimals;
    // The value right after the form is built, before a layer is loaded: 7.5 for sbLeadLength, for
    // example.
    double value;
    // For a label or button this is its text and for a group box its title. Line edits, combo
    // boxes, frames and containers have "" here, and it is not compared for them.
    const char *text; // the suffix where suffix is set
    // Says how to read text in a QDoubleSpinBox row: {"%", true} expects the suffix "%", while
    // false expects no suffix at all.
    bool suffix;
    // Compared for every row, so "" states that the widget has no tool tip.
    const char *toolTip;
    // Group boxes use it too: grp_Tabs has 0, for a title check box that is not ticked. A group
    // box that can't be checked reports unchecked as well.
    int checked; // -1: not a check box or radio button
    // False for just a few rows, for example sbOverscan, which starts disabled while cbOverscan is
    // unticked.
    bool enabled;
    // True for check boxes and radio buttons whose box sits to the right of their text, which Qt
    // does when the widget's layout runs right to left.
    bool rightToLeft;
    // Qt alignment flags, compared for labels only and only when not 0.
    int alignment; // 0: the default
};

// One row per widget of each form: kind, range, step, decimals, value, text,
// tool tip, check state, enabled state, direction and alignment.
const FormCase kLaserForm[] = {
    {"lblLinkPath", "QLabel", 0, 0, 0, 0, 0, "Library Link Path", false, "", -1, true, false, 0},
    {"pbUnlink", "QPushButton", 0, 0, 0, 0, 0, "Unlink", false, "", -1, true, false, 0},
    {"frColor", "QFrame", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"lblColorName", "QLabel", 0, 0, 0, 0, 0, "Name", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"leLayerName", "QLineEdit", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"cbOutput", "QCheckBox", 0, 0, 0, 0, 0, "Output", false, "<html><head/><body><p>Un-check this to disable cutting anything on this layer</p></body></html>", 1, true, false, 0},
    {"tabCuts", "QTabBar", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"btnAddSubLayer", "QToolButton", 0, 0, 0, 0, 0, "...", false, "Add new sub-layer", -1, true, false, 0},
    {"btnCloneSubLayer", "QToolButton", 0, 0, 0, 0, 0, "...", false, "Clone current sub-layer", -1, true, false, 0},
    {"btnRemoveSubLayer", "QToolButton", 0, 0, 0, 0, 0, "...", false, "Remove current sub-layer", -1, true, false, 0},
    {"lblSubLayerName", "QLabel", 0, 0, 0, 0, 0, "Sub-Layer Name", false, "", -1, true, false, 0},
    {"txtSubLayerName", "QLineEdit", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"cbSubOutput", "QCheckBox", 0, 0, 0, 0, 0, "Output Sub-Layer", false, "Enable or disable this sublayer", 1, true, false, 0},
    {"rbLaser1", "QCheckBox", 0, 0, 0, 0, 0, "Laser 1", false, "", 1, true, false, 0},
    {"rbLaser2", "QCheckBox", 0, 0, 0, 0, 0, "Laser 2", false, "", 0, true, false, 0},
    {"lblSpeed", "QLabel", 0, 0, 0, 0, 0, "Speed (mm/sec)", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbSpeed", "QDoubleSpinBox", 0, 2000, 5, 1, 0, "", false, "Maximum travel speed for the laser during this cut", -1, true, false, 0},
    {"cbDefaultSpeed", "QCheckBox", 0, 0, 0, 0, 0, "Default", false, "Use the default speed, set on the control panel", 1, true, false, 0},
    {"label_3", "QLabel", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"cbHighPower", "QCheckBox", 0, 0, 0, 0, 0, "High Power Mode", false, "Enabled = 40w/60w output, disabled = 20w output", 0, true, false, 0},
    {"lblMaxPower", "QLabel", 0, 0, 0, 0, 0, "Max Power (%)", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbMaxPower", "QDoubleSpinBox", 0, 100, 2.5, 2, 0, "", false, "Power to use when the laser is traveling at the desired speed", -1, true, false, 0},
    {"sbMaxPower_L2", "QDoubleSpinBox", 0, 100, 2.5, 2, 0, "", false, "Power to use when the laser is traveling at the desired speed", -1, true, false, 0},
    {"cbAirAssist", "QCheckBox", 0, 0, 0, 0, 0, "Air Assist", false, "Enable the air assist, if supported", 1, true, false, 0},
    {"cbAutoAirAssist", "QCheckBox", 0, 0, 0, 0, 0, "Auto", false, "Enable the air assist only when cutting", 0, true, false, 0},
    {"lblDCCValue", "QLabel", 0, 0, 0, 0, 0, "DCC", false, "Dynamic Contrast Control - Refine laser power to improve engraving contrast", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbDCCValue", "QDoubleSpinBox", 0, 100, 5, 0, 0, "%", true, "Dynamic Contrast Control - Refine laser power to improve engraving contrast", -1, true, false, 0},
    {"lblMinPower", "QLabel", 0, 0, 0, 0, 0, "Min Power (%)", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbMinPower", "QDoubleSpinBox", 0, 100, 2.5, 2, 0, "", false, "Lowest power the laser will use when slowing for corners", -1, true, false, 0},
    {"sbMinPower_L2", "QDoubleSpinBox", 0, 100, 2.5, 2, 0, "", false, "Lowest power the laser will use when slowing for corners", -1, true, false, 0},
    {"cbAirAssistPowerOverride", "QCheckBox", 0, 0, 0, 0, 0, "Air Assist Speed", false, "Override the air assist speed setting for this layer", 0, true, false, 0},
    {"lblPulseFrequency", "QLabel", 0, 0, 0, 0, 0, "Pulse Frequency", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbPulseFrequency", "QDoubleSpinBox", 0.1, 4000, 1, 2, 20, "", false, "Power to use when the laser is traveling at the desired speed", -1, true, false, 0},
    {"lblPulseFrequency_Unit", "QLabel", 0, 0, 0, 0, 0, "kHz", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblQPulseWidth", "QLabel", 0, 0, 0, 0, 0, "Q-Pulse Width", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbQPulseWidth", "QDoubleSpinBox", 1, 10000, 1, 1, 200, "", false, "Power to use when the laser is traveling at the desired speed", -1, true, false, 0},
    {"lblQPulseUnit", "QLabel", 0, 0, 0, 0, 0, "ns", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"swPowerMode", "QStackedWidget", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"label_5", "QLabel", 0, 0, 0, 0, 0, "Mode", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"cbCutMode", "QComboBox", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"lblAirAssistPower", "QLabel", 0, 0, 0, 0, 0, "Speed %", false, "Override the air assist power setting for this layer", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbAirAssistPower", "QDoubleSpinBox", 0, 100, 1, 1, 100, "", false, "Override the air assist power setting for this layer", -1, true, false, 0},
    {"cbConstantPower", "QCheckBox", 0, 0, 0, 0, 0, "Constant Power Mode", false, "Force the laser power to be constant regardless of current movement speed", 0, true, false, 0},
    {"cbDefaultPower", "QCheckBox", 0, 0, 0, 0, 0, "Default", false, "Use the default power, set on the control panel", 1, true, false, 0},
    {"cbDefaultPower_L2", "QCheckBox", 0, 0, 0, 0, 0, "Default", false, "Use the default power, set on the control panel", 1, true, false, 0},
    {"label_23", "QLabel", 0, 0, 0, 0, 0, "Number of Passes", false, "Number of times to repeat this cut", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbNumPasses", "QSpinBox", 1, 500, 1, 0, 1, "", false, "Number of times to repeat this cut", -1, true, false, 0},
    {"lblZOffset", "QLabel", 0, 0, 0, 0, 0, "Z Offset (mm)", false, "Amount to offset the Z into the material (or out of it) at the start of cutting - useful for deep cutting, or defocusing", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbZOffset", "QDoubleSpinBox", -100, 100, 1, 2, 0, "", false, "Amount to offset the Z into the material (or out of it) at the start of cutting.\nUseful for deep cutting, or defocusing", -1, true, false, 0},
    {"lblZOffsetDir", "QLabel", 0, 0, 0, 0, 0, "(none)", false, "", -1, true, false, Qt::AlignCenter},
    {"lblZPassStep", "QLabel", 0, 0, 0, 0, 0, "Z Step per Pass", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbZPassStep", "QDoubleSpinBox", -10, 10, 0.5, 2, 0, "", false, "", -1, true, false, 0},
    {"lblZStepDir", "QLabel", 0, 0, 0, 0, 0, "(none)", false, "", -1, true, false, Qt::AlignCenter},
    {"lblKerf", "QLabel", 0, 0, 0, 0, 0, "Kerf Offset (mm)", false, "Amount to offset cutting of closed shapes to account for beam thickness", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbKerf", "QDoubleSpinBox", -5, 5, 0.025, 3, 0, "", false, "Amount to offset cutting of closed shapes to account for beam thickness", -1, true, false, 0},
    {"lblKerfDir", "QLabel", 0, 0, 0, 0, 0, "(off)", false, "", -1, true, false, Qt::AlignCenter},
    {"line_Perf", "QFrame", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"cbPerforationMode", "QCheckBox", 0, 0, 0, 0, 0, "Perforation Mode", false, "When enabled, creates a dashed cut line", 0, true, true, 0},
    {"lblPerfCut", "QLabel", 0, 0, 0, 0, 0, "Cut", false, "When Perforation Mode is enabled, the laser will alternate between cutting and not cutting\nfor the lengths specified by Cut and Skip, creating a dashed line", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbPerfCut", "QDoubleSpinBox", 0.01, 1000, 0.1, 2, 1, "", false, "When Perforation Mode is enabled, the laser will alternate between cutting and not cutting\nfor the lengths specified by Cut and Skip, creating a dashed line", -1, true, false, 0},
    {"lblPerfSkip", "QLabel", 0, 0, 0, 0, 0, "Skip", false, "When Perforation Mode is enabled, the laser will alternate between cutting and not cutting\nfor the lengths specified by Cut and Skip, creating a dashed line", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbPerfSkip", "QDoubleSpinBox", 0.01, 1000, 0.1, 2, 1, "", false, "When Perforation Mode is enabled, the laser will alternate between cutting and not cutting\nfor the lengths specified by Cut and Skip, creating a dashed line", -1, true, false, 0},
    {"label_4", "QLabel", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"grp_Tabs", "QGroupBox", 0, 0, 0, 0, 0, "Tabs / Bridges", false, "", 0, true, false, 0},
    {"lblTabWarning", "QLabel", 0, 0, 0, 0, 0, "Note: Parameters below are shared with all Cut Sub-Layers.", false, "", -1, true, false, Qt::AlignCenter},
    {"lblTabGen", "QLabel", 0, 0, 0, 0, 0, "Tab Generation", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"rbTabsAuto", "QRadioButton", 0, 0, 0, 0, 0, "Automatic", false, "", 0, true, false, 0},
    {"rbTabsManual", "QRadioButton", 0, 0, 0, 0, 0, "Manual", false, "", 0, true, false, 0},
    {"lblTabSize", "QLabel", 0, 0, 0, 0, 0, "Tab Size", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbTabSize", "QDoubleSpinBox", 0.1, 100, 0.1, 2, 0.2, "", false, "", -1, true, false, 0},
    {"rbTabUseSpacing", "QRadioButton", 0, 0, 0, 0, 0, "Even Spacing", false, "", 0, true, true, 0},
    {"sbTabSpacing", "QDoubleSpinBox", 0.1, 10000, 1, 2, 100, "", false, "", -1, true, false, 0},
    {"lblTabSpacing", "QLabel", 0, 0, 0, 0, 0, "Spacing", false, "", -1, true, false, 0},
    {"rbTabUseCount", "QRadioButton", 0, 0, 0, 0, 0, "Tabs Per Shape", false, "", 1, true, true, 0},
    {"sbTabCount", "QSpinBox", 1, 50000, 1, 0, 1, "", false, "", -1, true, false, 0},
    {"lblMinTabs", "QLabel", 0, 0, 0, 0, 0, "Min Tabs", false, "", -1, true, false, 0},
    {"cbTabsLimitMax", "QCheckBox", 0, 0, 0, 0, 0, "Limit Max Tabs", false, "Do no exceed given number of tabs per shape when using the Even Spacing option", 0, true, false, 0},
    {"sbTabCountMax", "QSpinBox", 1, 50000, 1, 0, 1, "", false, "", -1, true, false, 0},
    {"lblMaxTabs", "QLabel", 0, 0, 0, 0, 0, "Max Tabs", false, "", -1, true, false, 0},
    {"lblTabCutPower", "QLabel", 0, 0, 0, 0, 0, "Tab Cut Power", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbTabCutPower", "QSpinBox", 0, 90, 1, 0, 0, "", false, "This will approximate a lower cut power on tabs by pulsing over the length of the tab instead of just skipping it.", -1, true, false, 0},
    {"lblTabCutPowerDesc", "QLabel", 0, 0, 0, 0, 0, "% of max power", false, "", -1, true, false, 0},
    {"pbClearAllTabs", "QPushButton", 0, 0, 0, 0, 0, "Clear Tabs", false, "Clear all tabs in the current layer", -1, true, false, 0},
    {"cbSkipInner", "QCheckBox", 0, 0, 0, 0, 0, "Skip Inner Shapes", false, "Do not generate automatic tabs for inner shapes", 0, true, false, 0},
    {"label_startPause", "QLabel", 0, 0, 0, 0, 0, "Start Pause Time (ms)", false, "Dwell time at the start of a cut", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbStartPause", "QDoubleSpinBox", 0, 10000, 50, 2, 0, "", false, "Dwell time at the start of a cut", -1, true, false, 0},
    {"cbCutThroughStart", "QCheckBox", 0, 0, 0, 0, 0, "Cut Through", false, "Enable 'Cut Through' mode for start pause - pause at a set power when starting/ending a cut to help cut thicker materials", 0, true, false, 0},
    {"label_endPause", "QLabel", 0, 0, 0, 0, 0, "End Pause Time (ms)", false, "Dwell time at the end of a cut", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbEndPause", "QDoubleSpinBox", 0, 10000, 50, 2, 0, "", false, "Dwell time at the end of a cut", -1, true, false, 0},
    {"cbCutThroughEnd", "QCheckBox", 0, 0, 0, 0, 0, "Cut Through", false, "Enable 'Cut Through' mode for end pause - pause at a set power when starting/ending a cut to help cut thicker materials", 0, true, false, 0},
    {"label_throughPower", "QLabel", 0, 0, 0, 0, 0, "Power (%)", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbThroughPower", "QDoubleSpinBox", 0, 100, 2.5, 2, 0, "", false, "Power to apply for dwell times in Cut Through mode", -1, true, false, 0},
    {"line_Freq", "QFrame", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"lblOvercut", "QLabel", 0, 0, 0, 0, 0, "Overcut (mm)", false, "When cutting closed shapes, continue cutting past the end by this amount on the final pass", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbOvercut", "QDoubleSpinBox", 0, 50, 0.5, 2, 0, "", false, "When cutting closed shapes, continue cutting past the end by this amount on the final pass", -1, true, false, 0},
    {"cbOverrideFrequency", "QCheckBox", 0, 0, 0, 0, 0, "Override PWM Frequency", false, "", 0, true, true, 0},
    {"sbFrequency", "QDoubleSpinBox", 0.1, 200, 1, 3, 20, "", false, "", -1, true, false, 0},
    {"lblFrequency", "QLabel", 0, 0, 0, 0, 0, "kHz", false, "", -1, true, false, 0},
    {"cbEnablePPI", "QCheckBox", 0, 0, 0, 0, 0, "Enable PPI", false, "", 0, true, true, 0},
    {"sbPPI", "QSpinBox", 0, 50000, 10, 0, 200, "", false, "", -1, true, false, 0},
    {"lblPPI", "QLabel", 0, 0, 0, 0, 0, "PPI", false, "", -1, true, false, 0},
    {"line_Leads", "QFrame", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"cbLeadIn", "QCheckBox", 0, 0, 0, 0, 0, "Add Lead-In", false, "Enable an entry line / arc at the beginning of a cut", 0, true, true, 0},
    {"sbLeadAngle", "QDoubleSpinBox", -90, 90, 5, 2, 30, "", false, "The angle for the entry / exit line, or arc, relative to the cut.\nPositive numbers are outside the shape, negative numbers are inside.", -1, true, false, 0},
    {"lblLeadAngle", "QLabel", 0, 0, 0, 0, 0, "Angle", false, "", -1, true, false, 0},
    {"cbLeadOut", "QCheckBox", 0, 0, 0, 0, 0, "Add Lead-Out", false, "Enable an exit line / arc at the end of a cut", 0, true, true, 0},
    {"sbLeadLength", "QDoubleSpinBox", 0, 50, 0.5, 2, 7.5, "", false, "The length of the entry or exit lines.", -1, true, false, 0},
    {"lblLeadLength", "QLabel", 0, 0, 0, 0, 0, "Length", false, "", -1, true, false, 0},
    {"lblLeadStyle", "QLabel", 0, 0, 0, 0, 0, "Lead In/Out style", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"rbLeadLine", "QRadioButton", 0, 0, 0, 0, 0, "Line", false, "Create a simple line to use as the entry / exit line", 0, true, false, 0},
    {"rbLeadArc", "QRadioButton", 0, 0, 0, 0, 0, "Arc", false, "Use an arc as the entry / exit line, which produces a smoother path.", 0, true, false, 0},
    {"line_Dot", "QFrame", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"cbDotMode", "QCheckBox", 0, 0, 0, 0, 0, "Dot Mode", false, "", 0, true, true, 0},
    {"sbDotTime", "QDoubleSpinBox", 1, 5000, 1, 1, 1, "", false, "", -1, true, false, 0},
    {"lblDotTime", "QLabel", 0, 0, 0, 0, 0, "Time (ms)", false, "", -1, true, false, 0},
    {"sbDotSpacing", "QDoubleSpinBox", 0.01, 1000, 0.05, 2, 0.1, "", false, "", -1, true, false, 0},
    {"lblDotSpacing", "QLabel", 0, 0, 0, 0, 0, "Spacing", false, "", -1, true, false, 0},
    {"lblUOffset", "QLabel", 0, 0, 0, 0, 0, "U Offset", false, "Amount to offset the U axis for this layer", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbUOffset", "QDoubleSpinBox", -500, 500, 1, 2, 0, "", false, "Amount to offset the U axis for this layer", -1, true, false, 0},
    {"lblScanVecPattern", "QLabel", 0, 0, 0, 0, 0, "", false, "", -1, true, false, Qt::AlignCenter},
    {"cbBiDirectional", "QCheckBox", 0, 0, 0, 0, 0, "Bi-directional fill", false, "Scan in both directions", 1, true, true, 0},
    {"cbCrossHatch", "QCheckBox", 0, 0, 0, 0, 0, "Cross-Hatch", false, "Scan a cross-hatch pattern (horizontal then vertical) - best with a large interval value", 0, true, true, 0},
    {"cbOverscan", "QCheckBox", 0, 0, 0, 0, 0, "Overscanning", false, "Inserts extra moves past the end of scanned vectors to prevent edge burning on GCode based motion controllers", 0, true, true, 0},
    {"sbOverscan", "QDoubleSpinBox", 0, 50, 0.5, 1, 2.5, "%", true, "Distance to overscan, as a percentage of speed", -1, false, false, 0},
    {"lblOverscanSuffix", "QLabel", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"lblLineInterval", "QLabel", 0, 0, 0, 0, 0, "Line Interval (mm)", false, "Spacing between sucessive lines emitted by the laser", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbInterval", "QDoubleSpinBox", 0.01, 100, 0.01, 3, 0.1, "", false, "Spacing between sucessive lines emitted by the laser", -1, true, false, 0},
    {"label_9", "QLabel", 0, 0, 0, 0, 0, "Lines per Inch", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbLinesPerInch", "QDoubleSpinBox", 1, 2540, 1, 2, 1, "", false, "", -1, true, false, 0},
    {"lblScanAngle", "QLabel", 0, 0, 0, 0, 0, "<html><head/><body><p>Scan Angle (deg)</p></body></html>", false, "Angle to scan (0 = horizontal, 90 = vertical)", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbAngle", "QSpinBox", -180, 180, 5, 0, 0, "", false, "Angle to scan (0 = horizontal, 90 = vertical)", -1, true, false, 0},
    {"label", "QLabel", 0, 0, 0, 0, 0, "Number of Passes", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbNumPasses_Scan", "QSpinBox", 1, 50, 1, 0, 1, "", false, "", -1, true, false, 0},
    {"lblZOffset_Scan", "QLabel", 0, 0, 0, 0, 0, "ZOffset (mm)", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbZOffset_Scan", "QDoubleSpinBox", -100, 100, 1, 2, 0, "", false, "", -1, true, false, 0},
    {"lblScanZOffsetDir", "QLabel", 0, 0, 0, 0, 0, "(none)", false, "", -1, true, false, Qt::AlignCenter},
    {"lblZPassStep_Scan", "QLabel", 0, 0, 0, 0, 0, "Z-Step per Pass", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbZPassStep_Scan", "QDoubleSpinBox", -10, 10, 0.5, 2, 0, "", false, "", -1, true, false, 0},
    {"lblScanZStepDir", "QLabel", 0, 0, 0, 0, 0, "(none)", false, "", -1, true, false, Qt::AlignCenter},
    {"line", "QFrame", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"rbMergeAll", "QRadioButton", 0, 0, 0, 0, 0, "Fill All Shapes at Once", false, "The best choice when scanning shapes at higher speeds, unless they are very far apart", 1, true, true, 0},
    {"rbMergeGroups", "QRadioButton", 0, 0, 0, 0, 0, "Fill Groups Together", false, "Fill all shapes in root-level groups at once, independent of other groups", 0, true, true, 0},
    {"rbIndependent", "QRadioButton", 0, 0, 0, 0, 0, "Fill Shapes Individually", false, "Good for scanning shapes that are spread out from each other, or running at lower speeds", 0, true, true, 0},
    {"lblRampLength", "QLabel", 0, 0, 0, 0, 0, "Ramp Length", false, "Ramp Length for ramped sides, used for stamps", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbRampLength", "QDoubleSpinBox", 0, 10, 0.25, 2, 0, "", false, "Ramp Length for ramped sides, used for stamps", -1, true, false, 0},
    {"cbRampOuter", "QCheckBox", 0, 0, 0, 0, 0, "Ramp Outer Edge", false, "Also ramp the outer line (Disable this for stamp making)", 0, true, true, 0},
    {"line_18", "QFrame", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"cbEnablePPI_Scan", "QCheckBox", 0, 0, 0, 0, 0, "Enable PPI", false, "", 0, true, true, 0},
    {"sbPPI_Scan", "QSpinBox", 0, 50000, 10, 0, 200, "", false, "", -1, true, false, 0},
    {"lblPPI_Scan", "QLabel", 0, 0, 0, 0, 0, "PPI", false, "", -1, true, false, 0},
    {"cbOverrideFrequency_Scan", "QCheckBox", 0, 0, 0, 0, 0, "Override PWM Frequency", false, "", 0, true, true, 0},
    {"sbFrequency_Scan", "QDoubleSpinBox", 0.1, 200, 1, 3, 20, "", false, "", -1, true, false, 0},
    {"lblFrequency_Scan", "QLabel", 0, 0, 0, 0, 0, "kHz", false, "", -1, true, false, 0},
    {"lblUOffset_Scan", "QLabel", 0, 0, 0, 0, 0, "U Offset", false, "Amount to offset the U axis for this layer", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbUOffset_Scan", "QDoubleSpinBox", -500, 500, 1, 2, 0, "", false, "Amount to offset the U axis for this layer", -1, true, false, 0},
    {"cbFloodFill", "QCheckBox", 0, 0, 0, 0, 0, "Flood Fill", false, "Useful when scanning at lower speeds - avoids long traversals over empty space", 0, true, true, 0},
    {"lblScanImgPattern", "QLabel", 0, 0, 0, 0, 0, "", false, "", -1, true, false, Qt::AlignCenter},
    {"cbImgBiDir", "QCheckBox", 0, 0, 0, 0, 0, "Bi-Directional Scanning", false, "Scan in both directions", 1, true, true, 0},
    {"cbNegative", "QCheckBox", 0, 0, 0, 0, 0, "Negative Image", false, "Invert or negate the image. Useful for engraving acrylic, mirrors, or dark surfaces", 0, true, true, 0},
    {"cbOverscan_Image", "QCheckBox", 0, 0, 0, 0, 0, "Overscanning", false, "Inserts extra moves past the end of scanned vectors to prevent edge burning on GCode based motion controllers", 0, true, true, 0},
    {"sbOverscan_Image", "QDoubleSpinBox", 0, 50, 0.5, 1, 2.5, "%", true, "Distance to overscan, as a percentage of speed", -1, false, false, 0},
    {"lblOverscanSuffix_Image", "QLabel", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"lblImgInterval", "QLabel", 0, 0, 0, 0, 0, "Line Interval (mm)", false, "Spacing between sucessive lines emitted by the laser", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbImgInterval", "QDoubleSpinBox", 0.01, 10, 0.025, 3, 0.1, "", false, "Spacing between sucessive lines emitted by the laser", -1, true, false, 0},
    {"sbImgDPI", "QSpinBox", 1, 2540, 25, 0, 254, "", false, "How many horizontal dots to cut per inch", -1, true, false, 0},
    {"label_21", "QLabel", 0, 0, 0, 0, 0, "DPI", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblScanAngle_Img", "QLabel", 0, 0, 0, 0, 0, "<html><head/><body><p>Scan Angle (deg)</p></body></html>", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbImgAngle", "QSpinBox", -180, 180, 5, 0, 0, "", false, "Angle to scan (0 = horizontal, 90 = vertical)", -1, true, false, 0},
    {"lblZOffset_Img", "QLabel", 0, 0, 0, 0, 0, "ZOffset (mm)", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbZOffset_Img", "QDoubleSpinBox", 0.01, 10, 0.025, 3, 0.1, "", false, "Spacing between scanning rows", -1, true, false, 0},
    {"lblImgZOffsetDir", "QLabel", 0, 0, 0, 0, 0, "(none)", false, "", -1, true, false, Qt::AlignCenter},
    {"cbDotSizeCorrection_Img", "QCheckBox", 0, 0, 0, 0, 0, "Dot Width Correction", false, "Enable dot size adjustment when scanning images", 0, true, true, 0},
    {"sbDotSize_Img", "QDoubleSpinBox", 0, 0.2, 0.01, 3, 0, "", false, "Estimated size of your laser spot (do not go larger than your interval value)", -1, false, false, 0},
    {"cbOverrideFrequency_Img", "QCheckBox", 0, 0, 0, 0, 0, "Override PWM Frequency", false, "", 0, true, true, 0},
    {"sbFrequency_Img", "QDoubleSpinBox", 0.1, 200, 1, 3, 20, "", false, "", -1, true, false, 0},
    {"lblFrequency_Img", "QLabel", 0, 0, 0, 0, 0, "kHz", false, "", -1, true, false, 0},
    {"lblUOffset_Img", "QLabel", 0, 0, 0, 0, 0, "U Offset", false, "Amount to offset the U axis for this layer", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbUOffset_Img", "QDoubleSpinBox", -500, 500, 1, 2, 0, "", false, "Amount to offset the U axis for this layer", -1, true, false, 0},
    {"label_22", "QLabel", 0, 0, 0, 0, 0, "Image Mode", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"cbImgMode", "QComboBox", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"cbPassThrough", "QCheckBox", 0, 0, 0, 0, 0, "Pass-Through", false, "Do not resample the image internally - DPI / interval will be directly tied to the size of the image", 0, true, true, 0},
    {"lblHalftoneCells", "QLabel", 0, 0, 0, 0, 0, "Cells per Inch", false, "Number of halftone shading dots to compute per inch", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbHalftoneCells", "QDoubleSpinBox", 10, 200, 5, 1, 50, "", false, "Number of halftone shading dots to compute per inch", -1, true, false, 0},
    {"rbMergeAll_Image", "QRadioButton", 0, 0, 0, 0, 0, "Fill all Shapes at Once", false, "The best choice when scanning shapes at higher speeds, unless they are very far apart", 1, true, true, 0},
    {"lblHalftoneAngle", "QLabel", 0, 0, 0, 0, 0, "Halftone Angle", false, "Angle of halftone shading pattern", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbHalftoneAngle", "QDoubleSpinBox", -90, 90, 5, 1, 0, "", false, "Angle of halftone shading pattern", -1, true, false, 0},
    {"rbMergeGroups_Image", "QRadioButton", 0, 0, 0, 0, 0, "Fill Groups Together", false, "Fill all shapes in root-level groups at once, independent of other groups", 0, true, true, 0},
    {"label_8", "QLabel", 0, 0, 0, 0, 0, "Number of Passes", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbNumPasses_Image", "QSpinBox", 1, 50, 1, 0, 1, "", false, "", -1, true, false, 0},
    {"rbIndependent_Image", "QRadioButton", 0, 0, 0, 0, 0, "Fill Shapes Individually", false, "Good for scanning shapes that are spread out from each other, or running at lower speeds", 0, true, true, 0},
    {"lblRampLength_Image", "QLabel", 0, 0, 0, 0, 0, "Ramp Length", false, "Ramp Length for ramped sides, used for stamps", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbRampLength_Image", "QDoubleSpinBox", 0, 10, 0.25, 2, 0, "", false, "Ramp Length for ramped sides, used for stamps", -1, true, false, 0},
    {"groupBox_2", "QGroupBox", 0, 0, 0, 0, 0, "Image Settings", false, "", 0, true, false, 0},
    {"label_2", "QLabel", 0, 0, 0, 0, 0, "Dither Sample", false, "", -1, true, false, Qt::AlignCenter},
    {"lblDitherPreview", "QLabel", 0, 0, 0, 0, 0, "", false, "", -1, true, false, Qt::AlignCenter},
    {"lblDitherDesc", "QLabel", 0, 0, 0, 0, 0, "", false, "", -1, true, false, Qt::AlignCenter},
    {"pbResetToDefault", "QPushButton", 0, 0, 0, 0, 0, "Reset to Default", false, "Reset this layer to your stored default settings.\nIf you hold (Shift) and click this, it will reset to Vantor's internal default settings.", -1, true, false, 0},
    {"pbMakeDefault", "QPushButton", 0, 0, 0, 0, 0, "Make Default", false, "Make the current settings the default for this layer color on the current device. (Image and Non-Image settings have independent defaults.)", -1, true, false, 0},
    {"pbMakeDefaultForAll", "QPushButton", 0, 0, 0, 0, 0, "Make Default for All", false, "Make the current settings the default for ALL layers on the current device. (Image and Non-Image settings have independent defaults.)", -1, true, false, 0},
    {"buttonBox", "QDialogButtonBox", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
};
// Many names are the same as in the laser table but the rows differ, so they can't be shared or
// copied across: sbNumPasses goes to 5000 here and to 500 there, sbFrequency to 60 and 200 kHz,
// sbImgDPI to 254000 and 2540.
const FormCase kGalvoForm[] = {
    {"lblLinkPath", "QLabel", 0, 0, 0, 0, 0, "Library Link Path", false, "", -1, true, false, 0},
    {"pbUnlink", "QPushButton", 0, 0, 0, 0, 0, "Unlink", false, "", -1, true, false, 0},
    {"frColor", "QFrame", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"lblColorName", "QLabel", 0, 0, 0, 0, 0, "Name", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"leLayerName", "QLineEdit", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"cbOutput", "QCheckBox", 0, 0, 0, 0, 0, "Output", false, "<html><head/><body><p>Un-check this to disable cutting anything on this layer</p></body></html>", 1, true, false, 0},
    {"tabCuts", "QTabBar", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"btnAddSubLayer", "QToolButton", 0, 0, 0, 0, 0, "...", false, "Add new sub-layer", -1, true, false, 0},
    {"btnCloneSubLayer", "QToolButton", 0, 0, 0, 0, 0, "...", false, "Clone current sub-layer", -1, true, false, 0},
    {"btnRemoveSubLayer", "QToolButton", 0, 0, 0, 0, 0, "...", false, "Remove current sub-layer", -1, true, false, 0},
    {"lblSubLayerName", "QLabel", 0, 0, 0, 0, 0, "Sub-Layer Name", false, "", -1, true, false, 0},
    {"txtSubLayerName", "QLineEdit", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"cbSubOutput", "QCheckBox", 0, 0, 0, 0, 0, "Output Sub-Layer", false, "Enable or disable this sublayer", 1, true, false, 0},
    {"lblSpeed", "QLabel", 0, 0, 0, 0, 0, "Speed", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbSpeed", "QDoubleSpinBox", 0, 2000, 5, 1, 0, "", false, "Maximum travel speed for the laser during this cut", -1, true, false, 0},
    {"lblSpeed_Unit", "QLabel", 0, 0, 0, 0, 0, "mm/s", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblMaxPower", "QLabel", 0, 0, 0, 0, 0, "Max Power", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbMaxPower", "QDoubleSpinBox", 0, 100, 2.5, 2, 0, "", false, "Power to use when the laser is traveling at the desired speed", -1, true, false, 0},
    {"lblMaxPower_Unit", "QLabel", 0, 0, 0, 0, 0, "%", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblMinPower", "QLabel", 0, 0, 0, 0, 0, "Min Power", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbMinPower", "QDoubleSpinBox", 0, 100, 2.5, 2, 0, "", false, "Lowest power the laser will use when slowing for corners", -1, true, false, 0},
    {"lblMinPower_Unit", "QLabel", 0, 0, 0, 0, 0, "%", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblCutMode", "QLabel", 0, 0, 0, 0, 0, "Mode", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"cbCutMode", "QComboBox", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"lblFrequency", "QLabel", 0, 0, 0, 0, 0, "Frequency", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbFrequency", "QDoubleSpinBox", 0.1, 60, 1, 2, 20, "", false, "Pulse frequency of the laser source", -1, true, false, 0},
    {"lblFrequency_Unit", "QLabel", 0, 0, 0, 0, 0, "kHz", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblQPulseWidth", "QLabel", 0, 0, 0, 0, 0, "Q-Pulse Width", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbQPulseWidth", "QDoubleSpinBox", 1, 100000, 1, 1, 200, "", false, "Length of time each pulse is on for", -1, true, false, 0},
    {"lblQPulseUnit", "QLabel", 0, 0, 0, 0, 0, "ns", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblNumPasses_global", "QLabel", 0, 0, 0, 0, 0, "Global Passes", false, "Number of times to run all sub-layers, in order\n(requires 'Order by Layer' to be set in optimization settings)", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbNumPasses_global", "QSpinBox", 1, 5000, 1, 0, 1, "", false, "Number of times to run all sub-layers, in order\n(requires 'Order by Layer' to be set in optimization settings)", -1, true, false, 0},
    {"cbUseLaser2", "QCheckBox", 0, 0, 0, 0, 0, "Use Laser 2", false, "", 0, true, false, 0},
    {"pbEditTiming", "QPushButton", 0, 0, 0, 0, 0, "Show Timings", false, "Show/Hide the galvonometer timing values", -1, true, false, 0},
    {"lblNumPasses", "QLabel", 0, 0, 0, 0, 0, "Number of Passes", false, "Number of times to repeat this cut", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbNumPasses", "QSpinBox", 1, 5000, 1, 0, 1, "", false, "Number of times to repeat this cut", -1, true, false, 0},
    {"cbPerforationMode", "QCheckBox", 0, 0, 0, 0, 0, "Perforation Mode", false, "When enabled, creates a dashed cut line", 0, true, true, 0},
    {"sbPerfCut", "QDoubleSpinBox", 0.01, 1000, 0.1, 2, 1, "", false, "When Perforation Mode is enabled, the laser will alternate between cutting and not cutting\nfor the lengths specified by Cut and Skip, creating a dashed line", -1, true, false, 0},
    {"lblPerfCut", "QLabel", 0, 0, 0, 0, 0, "Cut", false, "When Perforation Mode is enabled, the laser will alternate between cutting and not cutting\nfor the lengths specified by Cut and Skip, creating a dashed line", -1, true, false, 0},
    {"sbPerfSkip", "QDoubleSpinBox", 0.01, 1000, 0.1, 2, 1, "", false, "When Perforation Mode is enabled, the laser will alternate between cutting and not cutting\nfor the lengths specified by Cut and Skip, creating a dashed line", -1, true, false, 0},
    {"lblPerfSkip", "QLabel", 0, 0, 0, 0, 0, "Skip", false, "When Perforation Mode is enabled, the laser will alternate between cutting and not cutting\nfor the lengths specified by Cut and Skip, creating a dashed line", -1, true, false, 0},
    {"cbWobble", "QCheckBox", 0, 0, 0, 0, 0, "Wobble", false, "Enable wobble for this cut", 0, true, true, 0},
    {"sbWobbleStep", "QDoubleSpinBox", 0.002, 10, 0.001, 4, 0.05, "", false, "", -1, true, false, 0},
    {"lblWobbleStep", "QLabel", 0, 0, 0, 0, 0, "Step", false, "", -1, true, false, 0},
    {"sbWobbleSize", "QDoubleSpinBox", 0.01, 10, 0.01, 4, 0.1, "", false, "", -1, true, false, 0},
    {"lblWobbleSize", "QLabel", 0, 0, 0, 0, 0, "Size", false, "", -1, true, false, 0},
    {"lblKerf", "QLabel", 0, 0, 0, 0, 0, "Kerf offset (mm)", false, "Amount to offset cutting of closed shapes to account for beam thickness", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbKerf", "QDoubleSpinBox", -5, 5, 0.025, 3, 0, "", false, "Amount to offset cutting of closed shapes to account for beam thickness", -1, true, false, 0},
    {"lblKerfDir", "QLabel", 0, 0, 0, 0, 0, "(off)", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"grp_Tabs", "QGroupBox", 0, 0, 0, 0, 0, "Tabs / Bridges", false, "", 0, true, false, 0},
    {"lblTabWarning", "QLabel", 0, 0, 0, 0, 0, "Note: Parameters below are shared with all Cut Sub-Layers.", false, "", -1, true, false, Qt::AlignCenter},
    {"lblTabGen", "QLabel", 0, 0, 0, 0, 0, "Tab Generation", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"rbTabsAuto", "QRadioButton", 0, 0, 0, 0, 0, "Automatic", false, "", 0, true, false, 0},
    {"rbTabsManual", "QRadioButton", 0, 0, 0, 0, 0, "Manual", false, "", 0, true, false, 0},
    {"lblTabSize", "QLabel", 0, 0, 0, 0, 0, "Tab Size", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbTabSize", "QDoubleSpinBox", 0.1, 100, 0.1, 2, 0.2, "", false, "", -1, true, false, 0},
    {"rbTabUseSpacing", "QRadioButton", 0, 0, 0, 0, 0, "Even Spacing", false, "", 0, true, true, 0},
    {"sbTabSpacing", "QDoubleSpinBox", 0.1, 10000, 1, 2, 100, "", false, "", -1, true, false, 0},
    {"lblTabSpacing", "QLabel", 0, 0, 0, 0, 0, "Spacing", false, "", -1, true, false, 0},
    {"rbTabUseCount", "QRadioButton", 0, 0, 0, 0, 0, "Tabs Per Shape", false, "", 1, true, true, 0},
    {"sbTabCount", "QSpinBox", 1, 50000, 1, 0, 1, "", false, "", -1, true, false, 0},
    {"lblMinTabs", "QLabel", 0, 0, 0, 0, 0, "Min Tabs", false, "", -1, true, false, 0},
    {"cbTabsLimitMax", "QCheckBox", 0, 0, 0, 0, 0, "Limit Max Tabs", false, "Do no exceed given number of tabs per shape when using the Even Spacing option", 0, true, false, 0},
    {"sbTabCountMax", "QSpinBox", 1, 50000, 1, 0, 1, "", false, "", -1, true, false, 0},
    {"lblMaxTabs", "QLabel", 0, 0, 0, 0, 0, "Max Tabs", false, "", -1, true, false, 0},
    {"lblTabCutPower", "QLabel", 0, 0, 0, 0, 0, "Tab Cut Power", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbTabCutPower", "QSpinBox", 0, 90, 1, 0, 0, "", false, "This will approximate a lower cut power on tabs by pulsing over the length of the tab instead of just skipping it.", -1, true, false, 0},
    {"lblTabCutPowerDesc", "QLabel", 0, 0, 0, 0, 0, "% of max power", false, "", -1, true, false, 0},
    {"pbClearAllTabs", "QPushButton", 0, 0, 0, 0, 0, "Clear Tabs", false, "Clear all tabs in the current layer", -1, true, false, 0},
    {"cbSkipInner", "QCheckBox", 0, 0, 0, 0, 0, "Skip Inner Shapes", false, "Do not generate automatic tabs for inner shapes", 0, true, false, 0},
    {"lblScanVecPattern", "QLabel", 0, 0, 0, 0, 0, "", false, "", -1, true, false, Qt::AlignCenter},
    {"cbBiDirectional", "QCheckBox", 0, 0, 0, 0, 0, "Bi-directional fill", false, "Scan in both directions", 1, true, true, 0},
    {"cbCrossHatch", "QCheckBox", 0, 0, 0, 0, 0, "Cross-Hatch", false, "Scan a cross-hatch pattern (horizontal then vertical) - best with a large interval value", 0, true, true, 0},
    {"lblLineInterval", "QLabel", 0, 0, 0, 0, 0, "Line Interval (mm)", false, "Spacing between sucessive lines emitted by the laser", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbInterval", "QDoubleSpinBox", 0, 100, 0.01, 4, 0.1, "", false, "Spacing between sucessive lines emitted by the laser", -1, true, false, 0},
    {"label_9", "QLabel", 0, 0, 0, 0, 0, "Lines per Inch", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbLinesPerInch", "QDoubleSpinBox", 1, 2540, 1, 3, 1, "", false, "", -1, true, false, 0},
    {"lblScanAngle", "QLabel", 0, 0, 0, 0, 0, "<html><head/><body><p>Scan Angle (deg)</p></body></html>", false, "Angle to scan (0 = horizontal, 90 = vertical)", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbAngle", "QSpinBox", -180, 180, 5, 0, 0, "", false, "Angle to scan (0 = horizontal, 90 = vertical)", -1, true, false, 0},
    {"lblNumPasses_Scan", "QLabel", 0, 0, 0, 0, 0, "Number of Passes", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbNumPasses_Scan", "QSpinBox", 1, 5000, 1, 0, 1, "", false, "", -1, true, false, 0},
    {"lblAnglePerPass", "QLabel", 0, 0, 0, 0, 0, "<html><head/><body><p>Angle Increment</p></body></html>", false, "Amount to change the scan angle with each pass", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbAnglePerPass", "QDoubleSpinBox", -180, 180, 5, 1, 0, "", false, "Amount to change the scan angle with each pass", -1, true, false, 0},
    {"line", "QFrame", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"cbAutoRotate", "QCheckBox", 0, 0, 0, 0, 0, "Auto-Rotate", false, "Apply the 'Angle Increment' value to the cut setting, so additional runs will be offset.\nUseful when doing continuous runs for deep engraving.", 0, true, true, 0},
    {"cbFloodFill", "QCheckBox", 0, 0, 0, 0, 0, "Flood Fill", false, "Useful when scanning at lower speeds - avoids long traversals over empty space", 0, true, true, 0},
    {"label_3", "QLabel", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"cbWobble_Scan", "QCheckBox", 0, 0, 0, 0, 0, "Wobble", false, "Useful when scanning at lower speeds - avoids long traversals over empty space", 0, true, true, 0},
    {"rbMergeAll", "QRadioButton", 0, 0, 0, 0, 0, "Fill all shapes at once", false, "The best choice when scanning shapes at higher speeds, unless they are very far apart", 1, true, true, 0},
    {"sbWobbleStep_Scan", "QDoubleSpinBox", 0.002, 10, 0.001, 4, 0.05, "", false, "Spacing between sucessive lines emitted by the laser", -1, true, false, 0},
    {"lblWobbleStep_Scan", "QLabel", 0, 0, 0, 0, 0, "Step", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"rbMergeGroups", "QRadioButton", 0, 0, 0, 0, 0, "Fill groups together", false, "Fill all shapes in root-level groups at once, independent of other groups", 0, true, true, 0},
    {"sbWobbleSize_Scan", "QDoubleSpinBox", 0, 100, 0.01, 4, 0.1, "", false, "Spacing between sucessive lines emitted by the laser", -1, true, false, 0},
    {"lblWobbleSize_Scan", "QLabel", 0, 0, 0, 0, 0, "Size", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"rbIndependent", "QRadioButton", 0, 0, 0, 0, 0, "Fill shapes individually", false, "Good for scanning shapes that are spread out from each other, or running at lower speeds", 0, true, true, 0},
    {"lineRamp", "QFrame", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"cbEnableDotWidthAdjust_Scan", "QCheckBox", 0, 0, 0, 0, 0, "Enable dot-width adjust", false, "Enable this, and enter an amount to reduce the emitted width of lasered dots, to compensate for beam size.\nUse a value lower than the interval.", 0, true, true, 0},
    {"lblRampLength", "QLabel", 0, 0, 0, 0, 0, "Ramp Length", false, "Ramp Length for ramped sides, used for stamps", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbRampLength", "QDoubleSpinBox", 0, 10, 0.25, 2, 0, "", false, "Ramp Length for ramped sides, used for stamps", -1, true, false, 0},
    {"lblDotWidth_Scan", "QLabel", 0, 0, 0, 0, 0, "Dot Width:", false, "How much to reduce the length of emitted dots.\nUse a value lower than the interval.", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbDotWidth_Scan", "QDoubleSpinBox", 0, 1, 0.0015, 3, 0.05, "", false, "How much to reduce the length of emitted dots.\nUse a value lower than the interval.", -1, true, false, 0},
    {"cbRampOuter", "QCheckBox", 0, 0, 0, 0, 0, "Ramp Outer Edge", false, "Also ramp the outer line (Disable this for stamp making)", 0, true, true, 0},
    {"lineCutAfter", "QFrame", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"lblScanImgPattern", "QLabel", 0, 0, 0, 0, 0, "", false, "", -1, true, false, Qt::AlignCenter},
    {"cbImgBiDir", "QCheckBox", 0, 0, 0, 0, 0, "Bi-directional scanning", false, "Scan in both directions", 1, true, true, 0},
    {"cbNegative", "QCheckBox", 0, 0, 0, 0, 0, "Negative Image", false, "Invert or negate the image. Useful for engraving acrylic, mirrors, or dark surfaces", 0, true, true, 0},
    {"lblImgInterval", "QLabel", 0, 0, 0, 0, 0, "Line Interval (mm)", false, "Spacing between sucessive lines emitted by the laser", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbImgInterval", "QDoubleSpinBox", 0, 10, 0.01, 3, 0.1, "", false, "Spacing between sucessive lines emitted by the laser", -1, true, false, 0},
    {"sbImgDPI", "QSpinBox", 1, 254000, 25, 0, 254, "", false, "How many horizontal dots to cut per inch", -1, true, false, 0},
    {"label_21", "QLabel", 0, 0, 0, 0, 0, "DPI", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblScanAngle_Img", "QLabel", 0, 0, 0, 0, 0, "<html><head/><body><p>Scan Angle (deg)</p></body></html>", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbImgAngle", "QSpinBox", -180, 180, 5, 0, 0, "", false, "Angle to scan (0 = horizontal, 90 = vertical)", -1, true, false, 0},
    {"label_22", "QLabel", 0, 0, 0, 0, 0, "Image Mode", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"cbImgMode", "QComboBox", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"cbPassThrough", "QCheckBox", 0, 0, 0, 0, 0, "Pass-Through", false, "Do not resample the image internally - DPI / interval will be directly tied to the size of the image", 0, true, true, 0},
    {"cbEnableCleanUpPass", "QCheckBox", 0, 0, 0, 0, 0, "Enable cleanup pass", false, "Enable this to add cleaning passes with different options when using 3D slice", 0, true, true, 0},
    {"swHalftoneOrDot", "QStackedWidget", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"rbMergeAll_Image", "QRadioButton", 0, 0, 0, 0, 0, "Fill all shapes at once", false, "The best choice when scanning shapes at higher speeds, unless they are very far apart", 1, true, true, 0},
    {"rbMergeGroups_Image", "QRadioButton", 0, 0, 0, 0, 0, "Fill groups together", false, "Fill all shapes in root-level groups at once, independent of other groups", 0, true, true, 0},
    {"label_8", "QLabel", 0, 0, 0, 0, 0, "Number of Passes", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbNumPasses_Image", "QSpinBox", 1, 5000, 1, 0, 1, "", false, "", -1, true, false, 0},
    {"rbIndependent_Image", "QRadioButton", 0, 0, 0, 0, 0, "Fill shapes individually", false, "Good for scanning shapes that are spread out from each other, or running at lower speeds", 0, true, true, 0},
    {"lblRampLength_Image", "QLabel", 0, 0, 0, 0, 0, "Ramp Length", false, "Ramp Length for ramped sides, used for stamps", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbRampLength_Image", "QDoubleSpinBox", 0, 10, 0.25, 2, 0, "", false, "Ramp Length for ramped sides, used for stamps", -1, true, false, 0},
    {"cbEnableDotWidthAdjust_Image", "QCheckBox", 0, 0, 0, 0, 0, "Enable dot-width adjust", false, "Enable this, and enter an amount to reduce the emitted width of lasered dots, to compensate for beam size.\nUse a value lower than the interval.", 0, true, true, 0},
    {"lblDotWidth_Image", "QLabel", 0, 0, 0, 0, 0, "Dot Width", false, "How much to reduce the length of emitted dots.\nUse a value lower than the interval.", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbDotWidth_Image", "QDoubleSpinBox", 0, 1, 0.005, 3, 0.05, "", false, "How much to reduce the length of emitted dots.\nUse a value lower than the interval.", -1, true, false, 0},
    {"label_2", "QLabel", 0, 0, 0, 0, 0, "Dither Sample", false, "", -1, true, false, Qt::AlignCenter},
    {"lblDitherPreview", "QLabel", 0, 0, 0, 0, 0, "", false, "", -1, true, false, Qt::AlignCenter},
    {"lblDitherDesc", "QLabel", 0, 0, 0, 0, 0, "", false, "", -1, true, false, Qt::AlignCenter},
    {"lblHalftoneCells", "QLabel", 0, 0, 0, 0, 0, "Cells per inch", false, "Number of halftone shading dots to compute per inch", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbHalftoneCells", "QDoubleSpinBox", 10, 500, 5, 1, 50, "", false, "Number of halftone shading dots to compute per inch", -1, true, false, 0},
    {"lblHalftoneAngle", "QLabel", 0, 0, 0, 0, 0, "Halftone angle", false, "Angle of halftone shading pattern", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbHalftoneAngle", "QDoubleSpinBox", -90, 90, 5, 1, 0, "", false, "Angle of halftone shading pattern", -1, true, false, 0},
    {"lblMinDotDelay", "QLabel", 0, 0, 0, 0, 0, "Min Delay", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbMinDotDelay", "QDoubleSpinBox", 0, 200, 0.5, 1, 0, "ms", true, "", -1, true, false, 0},
    {"lblMaxDotDelay", "QLabel", 0, 0, 0, 0, 0, "Max Delay", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbMaxDotDelay", "QDoubleSpinBox", 0, 200, 0.5, 1, 0, "ms", true, "", -1, true, false, 0},
    {"lblAnglePerPass_Img", "QLabel", 0, 0, 0, 0, 0, "<html><head/><body><p>Angle Increment</p></body></html>", false, "Amount to change the scan angle with each pass", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbAnglePerPass_Img", "QDoubleSpinBox", -180, 180, 5, 1, 0, "", false, "Amount to change the scan angle with each pass", -1, true, false, 0},
    {"cbOverrideTiming", "QCheckBox", 0, 0, 0, 0, 0, "Override Default Timings", false, "If unchecked the timing values in Device Settings will be used.", 0, true, true, 0},
    {"lblJumpSpeed", "QLabel", 0, 0, 0, 0, 0, "Jump Speed", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbJumpSpeed", "QSpinBox", 10, 20000, 100, 0, 10, "", false, "Travel speed when jumping between marking points", -1, true, false, 0},
    {"lblJumpSpeed_Unit", "QLabel", 0, 0, 0, 0, 0, "mm/s", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblMinJumpDelay", "QLabel", 0, 0, 0, 0, 0, "Min Jump Delay", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbMinJumpDelay", "QSpinBox", 0, 10000, 10, 0, 0, "", false, "Minimum time to let the mirror settle before marking", -1, true, false, 0},
    {"lblMinJumpDelay_Unit", "QLabel", 0, 0, 0, 0, 0, "us", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblMaxJumpDelay", "QLabel", 0, 0, 0, 0, 0, "Max Jump Delay", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbMaxJumpDelay", "QSpinBox", 0, 200000, 10, 0, 0, "", false, "Maximum time to let the mirror settle before marking", -1, true, false, 0},
    {"lblMaxJumpDelay_Unit", "QLabel", 0, 0, 0, 0, 0, "us", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblJumpDistLimit", "QLabel", 0, 0, 0, 0, 0, "Jump Distance Limit", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbJumpDistLimit", "QDoubleSpinBox", 0, 1000, 5, 2, 200, "", false, "For jumps longer than this limit, always use the max jump delay", -1, true, false, 0},
    {"lblJumpDistLimit_Unit", "QLabel", 0, 0, 0, 0, 0, "mm", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"line_3", "QFrame", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
    {"lblStartDelay", "QLabel", 0, 0, 0, 0, 0, "Pause before", false, "Delay time before running a shape on this layer", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbStartDelay", "QSpinBox", 0, 20000, 10, 0, 0, "", false, "Delay time before running a shape on this layer", -1, true, false, 0},
    {"lblStartDelay_Unit", "QLabel", 0, 0, 0, 0, 0, "ms", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblEndDelay", "QLabel", 0, 0, 0, 0, 0, "Pause after", false, "Delay time after running a shape on this layer", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbEndDelay", "QSpinBox", 0, 20000, 10, 0, 0, "", false, "Delay time after running a shape on this layer", -1, true, false, 0},
    {"lblEndDelay_Unit", "QLabel", 0, 0, 0, 0, 0, "ms", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblLaserOnTC", "QLabel", 0, 0, 0, 0, 0, "Laser On TC", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbLaserOnTC", "QSpinBox", -20000, 20000, 1, 0, 0, "", false, "Delay before turing on the laser once a mark move has started. Value can also be negative.", -1, true, false, 0},
    {"lblLaserOnTC_Unit", "QLabel", 0, 0, 0, 0, 0, "us", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblLaserOffTC", "QLabel", 0, 0, 0, 0, 0, "Laser Off TC", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbLaserOffTC", "QSpinBox", 0, 30000, 1, 0, 0, "", false, "Delay before turning off the laser after a mark move. Cannot be negative.", -1, true, false, 0},
    {"lblLaserOffTC_Unit", "QLabel", 0, 0, 0, 0, 0, "us", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblEndTC", "QLabel", 0, 0, 0, 0, 0, "End TC", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbEndTC", "QSpinBox", 0, 30000, 1, 0, 0, "", false, "Delay at the end of a series of marking moves", -1, true, false, 0},
    {"lblEndTC_Unit", "QLabel", 0, 0, 0, 0, 0, "us", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"lblPolyTC", "QLabel", 0, 0, 0, 0, 0, "Polygon TC", false, "", -1, true, false, Qt::AlignRight | Qt::AlignVCenter},
    {"sbPolyTC", "QSpinBox", 0, 30000, 1, 0, 0, "", false, "Delay between each line marking move ", -1, true, false, 0},
    {"lblPolyTC_Unit", "QLabel", 0, 0, 0, 0, 0, "us", false, "", -1, true, false, Qt::AlignLeft | Qt::AlignVCenter},
    {"pbResetToDefault", "QPushButton", 0, 0, 0, 0, 0, "Reset to Default", false, "Reset this layer to your stored default settings.\nIf you hold (Shift) and click this, it will reset to Vantor's internal default settings.", -1, true, false, 0},
    {"pbMakeDefault", "QPushButton", 0, 0, 0, 0, 0, "Make Default", false, "Make the current settings the default for this layer color on the current device. (Image and Non-Image settings have independent defaults.)", -1, true, false, 0},
    {"pbMakeDefaultForAll", "QPushButton", 0, 0, 0, 0, 0, "Make Default for All", false, "Make the current settings the default for ALL layers on the current device. (Image and Non-Image settings have independent defaults.)", -1, true, false, 0},
    {"buttonBox", "QDialogButtonBox", 0, 0, 0, 0, 0, "", false, "", -1, true, false, 0},
};

// Walks the table and compares each row with the widget of that name. Text, ranges and alignment
// depend on the widget's class, while class, tool tip, enabled state and direction are compared
// for all. The function returns void because ASSERT needs that; a missing widget ends the walk at
// its row and the calling test goes on.
void checkForm(QDialog &dialog, const FormCase *cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const FormCase &c = cases[i];
        // Adds the widget's name to each failure message; without it a failed comparison would not
        // say which row it came from.
        SCOPED_TRACE(c.name);
        // Searches the whole tree below the dialog, not just direct children, so rows need not
        // follow the nesting. It returns one match, which is why the names have to be unique
        // within a form.
        QWidget *w = dialog.findChild<QWidget *>(QString::fromLatin1(c.name));
        // Everything below dereferences the pointer, so a missing widget can't be just noted and
        // passed over.
        ASSERT_NE(w, nullptr);
        // Asks the object itself for its class, so a widget swapped for a derived or related class
        // is noticed even if it would behave alike.
        EXPECT_STREQ(w->metaObject()->className(), c.kind);
        // Compared letter by letter, with line breaks, markup and blanks at the end. The text has
        // to be copied from the form as it stands, spelling included.
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.toolTip));
        // Counts a disabled parent inside the dialog as well, but not the dialog's own state.
        // isEnabled would mix in the dialog, and the dialog is never shown here.
        EXPECT_EQ(w->isEnabledTo(&dialog), c.enabled);
        // This is the direction in effect: a widget without one of its own takes its parent's, so
        // setting it on a container would change the result for the widgets inside.
        EXPECT_EQ(w->layoutDirection() == Qt::RightToLeft, c.rightToLeft);
        const QString text = QString::fromUtf8(c.text);
        // The two spin box classes are siblings, neither derived from the other, so each widget
        // matches one of these branches at most and their order does not matter.
        if (auto *sb = qobject_cast<QDoubleSpinBox *>(w)) {
            // Allows for the last bits of a double only. An exact decimal such as 0.025 can be
            // written in the table as it stands in the form.
            EXPECT_DOUBLE_EQ(sb->minimum(), c.min);
            EXPECT_DOUBLE_EQ(sb->maximum(), c.max);
            // The step is kept as set, even if finer than the decimals: sbDotWidth_Scan in the
            // galvo form has 0.0015 at three decimals.
            EXPECT_DOUBLE_EQ(sb->singleStep(), c.step);
            // The decimals also round the range and the value. sbWobbleStep begins at 0.002 and
            // needs its four decimals; at Qt's default of two that minimum would become 0.
            EXPECT_EQ(sb->decimals(), c.decimals);
            EXPECT_DOUBLE_EQ(sb->value(), c.value);
            // A row without a suffix expects an empty one, so a unit added to the form by accident
            // fails too.
            EXPECT_EQ(sb->suffix(), c.suffix ? text : QString());
        } else if (auto *ib = qobject_cast<QSpinBox *>(w)) {
            // The table's doubles are whole numbers in these rows, so the casts lose nothing.
            // Decimals and suffix are left out for this class.
            EXPECT_EQ(ib->minimum(), int(c.min));
            EXPECT_EQ(ib->maximum(), int(c.max));
            EXPECT_EQ(ib->singleStep(), int(c.step));
            // A spin box never reads below its minimum, so a row's value can't be less than its
            // min: sbJumpSpeed, whose range begins at 10, reads 10.
            EXPECT_EQ(ib->value(), int(c.value));
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            // The raw text, not what is seen on screen: the scan angle labels hold markup, and the
            // table has it too.
            EXPECT_EQ(label->text(), text);
            // With 0 in the row nothing is compared, so labels that leave their alignment alone
            // need no flags in the table.
            if (c.alignment) {
                // Both directions must match: AlignRight | AlignVCenter differs from AlignRight
                // alone.
                EXPECT_EQ(int(label->alignment()), c.alignment);
            }
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            // The base class covers push buttons, tool buttons, check boxes and radio buttons in
            // one branch. The tool buttons for sub-layers carry "..." as text besides their icon.
            EXPECT_EQ(button->text(), text);
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            EXPECT_EQ(group->title(), text);
        }
        // Stands apart from the chain above because it applies to two classes that are handled in
        // different branches there. Rows with -1, push buttons among them, skip it.
        if (c.checked >= 0) {
            if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                // Compared with 1, so 0 expects unticked. For radio buttons this also fixes which
                // of a set is chosen at the start: rbMergeAll has 1 and its two neighbours 0.
                EXPECT_EQ(button->isChecked(), c.checked == 1);
            } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
                // Only group boxes get here, as they are not buttons in Qt although they can have
                // a check box.
                EXPECT_EQ(group->isChecked(), c.checked == 1);
            }
        }
    }
}

// Collects the texts in list order, so one comparison covers the number of entries, their wording
// and their order. An empty box gives an empty list.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// Builds the form on a plain dialog, so it sees what the form file alone sets, before the editor
// class changes anything. The table covers the single widgets; the checks after it cover what has
// no column there, such as pages, tabs, fonts, button groups and icons.
TEST(CutSettingForms, LaserFormHoldsEveryWidgetAsTheTableSays)
{
    QDialog dialog;
    // Holds only pointers. The widgets are children of the dialog and are deleted with it.
    Ui::CutSettingEdit form;
    form.setupUi(&dialog);
    // The count comes from the array, so rows can be added without touching this call.
    checkForm(dialog, kLaserForm, std::size(kLaserForm));

    // setupUi names the dialog only if it has no name yet, which is the case for this new one.
    EXPECT_EQ(dialog.objectName(), "CutSettingEdit");
    // The size given in the form file. Its 807 pixels are more than an 800 pixel screen offers, so
    // the editor has to come out smaller when shown there, as LayerEditorScreenFit checks.
    EXPECT_EQ(dialog.size(), QSize(692, 807));
    EXPECT_EQ(dialog.windowTitle(), "Cut Settings Editor");
    // Equal minimum and maximum fix the width at 60. This is the form's own value; the editor's
    // set-up brings the maximum down to 44.
    EXPECT_EQ(form.lwPalette->minimumWidth(), 60);
    EXPECT_EQ(form.lwPalette->maximumWidth(), 60);
    // Sized for the palette's colour swatches, wider than high.
    EXPECT_EQ(form.lwPalette->iconSize(), QSize(32, 24));
    // Always shown, so the room left for the icons is the same whether the layers fit or not;
    // sideways scrolling is off.
    EXPECT_EQ(form.lwPalette->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form.lwPalette->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The order of the pages is fixed below, because code picks them by number: 0 cut, 1 scan, 2
    // image.
    EXPECT_EQ(form.swTypePane->count(), 3);
    // The image page is in front when the form has just been built.
    EXPECT_EQ(form.swTypePane->currentIndex(), 2);
    EXPECT_EQ(form.swTypePane->widget(0), form.pgCutSettings);
    EXPECT_EQ(form.swTypePane->widget(1), form.pgScanSettings);
    EXPECT_EQ(form.swTypePane->widget(2), form.pgScanImg);
    // Two pages that share one place in the form; the first is in front at the start.
    EXPECT_EQ(form.swPowerMode->count(), 2);
    EXPECT_EQ(form.swPowerMode->currentIndex(), 0);
    // The pages have no telling names, so each is identified by a widget it must contain:
    // cbConstantPower on the first, cbDefaultPower_L2 on the second.
    EXPECT_EQ(form.cbConstantPower->parentWidget(), form.page);
    EXPECT_EQ(form.cbDefaultPower_L2->parentWidget(), form.page_2);
    // The line settings are split into two tabs, with the common ones in front. The fill page has
    // the same pair.
    EXPECT_EQ(form.twLine->count(), 2);
    EXPECT_EQ(form.twLine->tabText(0), "Common");
    EXPECT_EQ(form.twLine->tabText(1), "Advanced");
    EXPECT_EQ(form.twLine->currentIndex(), 0);
    EXPECT_EQ(form.twFill->tabText(0), "Common");
    EXPECT_EQ(form.twFill->tabText(1), "Advanced");
    // Makes the tab page paint its own background and not let the one behind show through. One
    // page of each tab widget is checked.
    EXPECT_TRUE(form.tab_LineCommon->autoFillBackground());
    EXPECT_TRUE(form.tab_FillAdvanced->autoFillBackground());
    // The warning that tab settings are shared by all sub-layers has to stand out, so its font is
    // part of the check.
    EXPECT_TRUE(form.lblTabWarning->font().bold());
    EXPECT_EQ(form.lblTabWarning->font().pointSize(), 10);
    // The rows can only say that the box is unticked, which would also hold for a group box that
    // can't be ticked at all.
    EXPECT_TRUE(form.grp_Tabs->isCheckable());
    // The form leaves this box empty, so its entries can't be checked against the form.
    EXPECT_EQ(form.cbCutMode->count(), 0);
    // The position in this list is the mode's number: the editor test sets the mode by index and
    // matches each entry with imageModeTooltip of the same index. Putting an entry in the middle
    // would shift all those after it, for example Halftone from 7 to 8.
    EXPECT_EQ(items(form.cbImgMode), QStringList({"Threshold", "Ordered", "Atkinson", "Dither", "Stucki", "Jarvis",
                                                   "Newsprint", "Halftone", "Sketch", "Grayscale"}));
    // Button groups are not widgets, so the table can't list them. They make the choice exclusive
    // for buttons that don't have the same parent or that share it with another set.
    EXPECT_EQ(form.btnGroupTabGen->buttons().size(), 2);
    // id gives -1 for a button that is not in the group, while the numbers Qt hands out by itself
    // start at -2. Both being different from -1, with a size of 2 above, means that the group
    // holds exactly these two.
    EXPECT_EQ(form.btnGroupTabGen->id(form.rbTabsManual) != -1 && form.btnGroupTabGen->id(form.rbTabsAuto) != -1, true);
    // The second pair, separate from the one above, so that choosing between spacing and count
    // does not undo the choice between automatic and manual.
    EXPECT_EQ(form.btnGroupAutoTabType->buttons().size(), 2);
    // Membership of one button shows that the lead style has a group of its own; the size is not
    // checked here.
    EXPECT_TRUE(form.btnGroupLeadIn->buttons().contains(form.rbLeadArc));
    // These buttons take the focus by mouse only, so the Tab key passes over them on its way
    // through the fields.
    EXPECT_EQ(form.pbResetToDefault->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(form.pbMakeDefaultForAll->focusPolicy(), Qt::ClickFocus);
    // Compares the whole set, so an additional Apply or Reset button would fail too.
    EXPECT_EQ(form.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // A picture missing from the resources does not stop the form from building; it just leaves an
    // empty pixmap. These checks make that visible.
    EXPECT_FALSE(form.lblDitherPreview->pixmap().isNull());
    // Icons are tested for presence only, not for what they show.
    EXPECT_FALSE(form.btnAddSubLayer->icon().isNull());
    EXPECT_FALSE(form.btnRemoveSubLayer->icon().isNull());
    EXPECT_FALSE(form.pbUnlink->icon().isNull());
}

// The counterpart for the galvo form: the same steps with its own table, then its additional pages
// and modes, and at the end a list of names it must not contain.
TEST(CutSettingForms, GalvoFormHoldsEveryWidgetAsTheTableSays)
{
    QDialog dialog;
    Ui::CutSettingEditGalvo form;
    form.setupUi(&dialog);
    checkForm(dialog, kGalvoForm, std::size(kGalvoForm));

    EXPECT_EQ(dialog.objectName(), "CutSettingEditGalvo");
    // Smaller in both directions than the laser form's 692 x 807, and already below 800 in height.
    EXPECT_EQ(dialog.size(), QSize(578, 715));
    EXPECT_EQ(dialog.windowTitle(), "Cut Settings Editor");
    EXPECT_EQ(form.lwPalette->iconSize(), QSize(32, 24));
    // The first three pages are shared in kind with the laser form; the timing page comes after
    // them, so their numbers stay the same.
    EXPECT_EQ(form.swTypePane->count(), 4);
    EXPECT_EQ(form.swTypePane->widget(3), form.pgTiming);
    // Page 2 again, as in the laser form. The editor's constructor then turns to page 0.
    EXPECT_EQ(form.swTypePane->currentIndex(), 2);
    // Three sets of options take turns in the same place. Pages 1 and 2 are checked by identity,
    // so swapping them would fail even though the count stays the same.
    EXPECT_EQ(form.swHalftoneOrDot->count(), 3);
    EXPECT_EQ(form.swHalftoneOrDot->widget(1), form.pg2DotMode);
    EXPECT_EQ(form.swHalftoneOrDot->widget(2), form.pg3Sliced);
    // As in the laser form, needed besides the row because unticked and not checkable look the
    // same there.
    EXPECT_TRUE(form.grp_Tabs->isCheckable());
    EXPECT_TRUE(form.lblTabWarning->font().bold());
    // The first ten are the laser form's modes in the same order, so a mode number means the same
    // in both; the two additional ones come at the end. The editor's constructor later brings this
    // list down to eleven.
    EXPECT_EQ(items(form.cbImgMode),
              QStringList({"Threshold", "Ordered", "Atkinson", "Dither", "Stucki", "Jarvis", "Newsprint", "Halftone",
                           "Sketch", "Grayscale", "3D Sliced", "Dot Mode"}));
    // The two pairs for the tab settings exist here as well. The lead style group does not, and
    // the search below looks for it as a plain QObject because a button group is no widget.
    EXPECT_EQ(form.btnGroupTabGen->buttons().size(), 2);
    EXPECT_EQ(form.btnGroupAutoTabType->buttons().size(), 2);
    // What only the laser form has.
    for (const char *name : {"rbLaser1", "cbDefaultSpeed", "swPowerMode", "twLine", "twFill", "sbZOffset",
                             "cbLeadIn", "cbDotMode", "sbPPI", "cbOverscan", "sbUOffset_Img", "groupBox_2",
                             "cbAirAssist", "sbDCCValue", "btnGroupLeadIn"})
        EXPECT_EQ(dialog.findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;
}

// Catches details a table row can't or might not show: a length limit that only appears when
// typing, and texts that must be truly empty or keep an unusual first or last character.
TEST(CutSettingForms, SubLayerNameTakesSixteenCharactersAndEmptyTextsShowEmpty)
{
    // Both forms are built side by side, each on its own dialog, as setupUi fills one dialog with
    // one form's widgets.
    QDialog laser;
    Ui::CutSettingEdit laserForm;
    laserForm.setupUi(&laser);
    QDialog galvo;
    Ui::CutSettingEditGalvo galvoForm;
    galvoForm.setupUi(&galvo);
    // The limit is set in each form file separately, so both fields are tried.
    for (QLineEdit *edit : {laserForm.txtSubLayerName, galvoForm.txtSubLayerName}) {
        // Types 17 letters as key presses, one more than the limit. The events go straight to the
        // field, so nothing needs to be shown.
        QTest::keyClicks(edit, QStringLiteral("abcdefghijklmnopq"));
        // The first 16 letters stay and the last one, "q", is dropped; the field does not push out
        // earlier letters to make room.
        EXPECT_EQ(edit->text(), "abcdefghijklmnop");
    }
    // These labels have no text in the form and must not show their object name or any filler.
    EXPECT_TRUE(laserForm.label_3->text().isEmpty());
    EXPECT_TRUE(laserForm.label_4->text().isEmpty());
    // Read directly, as the spacing's unit is not part of the form.
    EXPECT_TRUE(laserForm.sbDotSpacing->suffix().isEmpty());
    EXPECT_TRUE(galvoForm.label_3->text().isEmpty());
    // The percent sign at the start must come through as a plain character.
    EXPECT_EQ(laserForm.lblTabCutPowerDesc->text(), "% of max power");
    // The blank at the end belongs to the text in the form and in the table's row; trimming one of
    // them would make the two differ.
    EXPECT_EQ(galvoForm.sbPolyTC->toolTip(), "Delay between each line marking move ");
}
