/*
 * Builds the settings dialog in code: a tab widget with five pages above an OK/Cancel button box.
 * Small helpers create and configure one widget at a time, and setupUi() calls them page by page
 * and keeps the pointers in the form's members. Tabs, rows and stacked controls are appended, so
 * the order of the calls is the order on screen. A group needs its layout before check() or
 * radio() can add to it, and slots are connected by object name once the widgets exist. Beyond a
 * few defaults no setting is loaded here.
 */
#include "ui/dialogs/settings/settingsdialogform.h"

#include "ui/formobject.h"
#include "ui/text/qvtfontcombobox.h"
#include "ui/widgets/qnumentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Ui {

namespace {

// The source text is the lookup key within the "SettingsDialog" context, and it comes back
// unchanged when no translation is found. Editing a text or the context therefore also breaks the
// match with existing translations. The lookup happens once, when the widget is built, so a later
// language change does not reach it.
QString tx(const char *text) { return QCoreApplication::translate("SettingsDialog", text); }

// W needs a setText(), which labels, check boxes, radio buttons, push buttons and tool buttons
// have. Group boxes carry a title instead and go through group().
template <class W> W *named(QWidget *parent, const char *name, const char *text)
{
    // The name is an identifier and stays untranslated, because slots are matched to it; the text
    // is for display and may change with the language.
    W *w = namedWidget<W>(parent, name);
    w->setText(tx(text));
    return w;
}

// The box comes back without a layout set here. The caller has to install one before passing the
// box to check() or radio(), which use layout() unchecked.
QGroupBox *group(QWidget *parent, const char *name, const char *title)
{
    auto *g = namedWidget<QGroupBox>(parent, name);
    g->setTitle(tx(title));
    return g;
}

// A check box added to the layout of its group.
QCheckBox *check(QGroupBox *parent, const char *name, const char *text)
{
    auto *box = named<QCheckBox>(parent, name, text);
    // Needs a layout on the group, since layout() is null without one. The groups passed in use a
    // QVBoxLayout, so the box lands below what was added before it.
    parent->layout()->addWidget(box);
    return box;
}

// Radio buttons under the same parent exclude one another by default in Qt, so the group passed
// here also decides which buttons form one choice. Two independent choices need two groups.
QRadioButton *radio(QGroupBox *parent, const char *name, const char *text)
{
    auto *button = named<QRadioButton>(parent, name, text);
    parent->layout()->addWidget(button);
    return button;
}

// Limits, step and value are in the unit the label names; the box itself does no conversion.
QDoubleSpinBox *doubleBox(QWidget *parent, const char *name, double min, double max, double step,
                          int decimals)
{
    auto *box = namedWidget<QDoubleSpinBox>(parent, name);
    box->setRange(min, max);
    box->setSingleStep(step);
    // QDoubleSpinBox rounds its limits and value to this precision, so the limits must be
    // expressible in it. A minimum of 0.005 needs three decimals, while a maximum of 99.99 shown
    // with one decimal becomes 100.0.
    box->setDecimals(decimals);
    return box;
}

QSlider *slider(QWidget *parent, const char *name, int min, int max)
{
    auto *s = namedWidget<QSlider>(parent, name);
    s->setOrientation(Qt::Horizontal);
    s->setRange(min, max);
    // Qt's default page step is 10, which would jump from end to end on a range such as 0 to 3.
    // With 1, a click in the groove or Page Up/Down moves one position.
    s->setPageStep(1);
    return s;
}

// One row of a grid: a label, the control and an optional value label.
void gridRow(QGridLayout *grid, QWidget *label, QWidget *control, QWidget *value = nullptr)
{
    // Read once, before anything is added, because adding the label raises rowCount() and the
    // control would then land one row lower. A new QGridLayout already reports one row, so the
    // first control goes into row 1, the next into row 2, and row 0 stays empty and takes no
    // height.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
    if (value)
        grid->addWidget(value, row, 2);
}

// Tabs are numbered in the order of these calls, from 0. Inserting a page before the Display page
// would change what the setCurrentIndex() call at the end of setupUi() selects.
QWidget *page(QTabWidget *tabs, const char *name, const char *text, const char *icon)
{
    auto *w = namedWidget<QWidget>(tabs, name);
    // The tab widget takes the page over as its child. The icon path is a resource path in Latin-1
    // and is not translated.
    tabs->addTab(w, QIcon(QString::fromLatin1(icon)), tx(text));
    return w;
}

} // namespace

// Expects a dialog that has no layout yet and is meant to run once per form object; the members
// are null until then. The layouts and the tab widget place the controls in the dialog's widget
// tree, so Qt deletes them with the dialog and nothing here needs freeing.
void SettingsDialog::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("SettingsDialog"));
    dialog->setWindowTitle(tx("Settings"));
    dialog->resize(793, 570);
    // Passing the dialog to the constructor installs the layout on it. The tab widget is added
    // first and the button box second, which puts the buttons below the pages.
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(2, 2, 2, 2);
    tabWidget = namedWidget<QTabWidget>(dialog, "tabWidget");
    tabWidget->setIconSize(QSize(24, 24));
    tabWidget->setDocumentMode(true);
    outer->addWidget(tabWidget);
    buttonBox = namedWidget<QDialogButtonBox>(dialog, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    outer->addWidget(buttonBox);

    // ---- Editor Settings ----
    tab1_EditorAndFonts = page(tabWidget, "tab1_EditorAndFonts", "Editor Settings",
                               ":/res/icons/settings-5-256.png");
    // Two groups side by side: text settings on the left, general editor settings on the right.
    auto *tab1 = new QHBoxLayout(tab1_EditorAndFonts);
    groupFont = group(tab1_EditorAndFonts, "groupFont", "Text Settings");
    auto *fontGrid = new QGridLayout(groupFont);
    lblDefaultFontHeight = named<QLabel>(groupFont, "lblDefaultFontHeight", "Default Height");
    sbDefaultFontHeight = namedWidget<QNumEntry>(groupFont, "sbDefaultFontHeight");
    gridRow(fontGrid, lblDefaultFontHeight, sbDefaultFontHeight);
    label_13 = named<QLabel>(groupFont, "label_13", "Default Font");
    fcFont = namedWidget<QVTFontComboBox>(groupFont, "fcFont");
    fcFont->setMinimumWidth(110);
    fcFont->setFontFilters(13);
    gridRow(fontGrid, label_13, fcFont);
    cbEnableRTL = named<QCheckBox>(groupFont, "cbEnableRTL", "Enable Right-To-Left Text Support");
    // Takes one row and both columns. The widget is placed by hand rather than with check(),
    // because that helper's plain addWidget() gives no row or span and would leave the cell to the
    // grid's automatic placement.
    fontGrid->addWidget(cbEnableRTL, fontGrid->rowCount(), 0, 1, 2);
    // Made without text, hence namedWidget() and not named(). Word wrap lets a long text grow
    // downwards instead of widening the column.
    lblSHXPath = namedWidget<QLabel>(groupFont, "lblSHXPath");
    lblSHXPath->setWordWrap(true);
    fontGrid->addWidget(lblSHXPath, fontGrid->rowCount(), 0, 1, 2);
    // Has no parent until addLayout() below hands it to the grid, which then owns it.
    auto *shxRow = new QHBoxLayout;
    pbSetSHXPath = named<QPushButton>(groupFont, "pbSetSHXPath", "Set SHX Font Path");
    // The two literals join into one string, and that whole string is the translation key. The
    // click handling the tip describes is not set up by this statement.
    pbSetSHXPath->setToolTip(tx("Click to set the SHX font directory path. Shift+Click to clear the "
                                "current directory."));
    // A tool button shows just its icon by default, so the dots appear only if the icon cannot be
    // loaded.
    pbClearSHXFonts = named<QToolButton>(groupFont, "pbClearSHXFonts", "...");
    pbClearSHXFonts->setIcon(QIcon(QStringLiteral(":/res/icons/ban-128.png")));
    shxRow->addWidget(pbSetSHXPath);
    shxRow->addWidget(pbClearSHXFonts);
    fontGrid->addLayout(shxRow, fontGrid->rowCount(), 0, 1, 2);
    cbAlwaysTextDlg = named<QCheckBox>(groupFont, "cbAlwaysTextDlg",
                                       "Selection Double-Click Shows Text Edit Dialog");
    fontGrid->addWidget(cbAlwaysTextDlg, fontGrid->rowCount(), 0, 1, 2);
    // The index is one past the last used row, so an empty row takes the spare height and the
    // controls stay together at the top.
    fontGrid->setRowStretch(fontGrid->rowCount(), 1);
    tab1->addWidget(groupFont);

    groupBox_2 = group(tab1_EditorAndFonts, "groupBox_2", "Editor Settings");
    // The constructor installs the layout on the group, which owns it, so the pointer can be
    // dropped. Without this line the check() calls below would dereference a null layout.
    new QVBoxLayout(groupBox_2);
    cbAutoCheckForUpdates = check(groupBox_2, "cbAutoCheckForUpdates", "Automatically check for updates");
    cbLoadDefaultLayers =
        check(groupBox_2, "cbLoadDefaultLayers", "Load Default Layer Settings on New or Restart");
    cbSaveDragHandleEnableState =
        check(groupBox_2, "cbSaveDragHandleEnableState", "Save State of Move / Rotate / Scale Switches");
    cbDefaultCutSelected = check(groupBox_2, "cbDefaultCutSelected", "Cut Selected Graphics by Default");
    cbUseSystemClipboard = check(groupBox_2, "cbUseSystemClipboard", "Use System Clipboard");
    cbInvertZoom = check(groupBox_2, "cbInvertZoom", "Invert Mouse Wheel Zoom Direction");
    cbAutoReuseVantor =
        check(groupBox_2, "cbAutoReuseVantor", "Auto-Launch Files in Running Copy of Vantor");
    cbDiscardOutOfBounds =
        check(groupBox_2, "cbDiscardOutOfBounds", "Ignore Out-of-Bounds Shapes if Possible");
    cbIgnoreStartIfMonitorOff = check(groupBox_2, "cbIgnoreStartIfMonitorOff",
                                      "Ignore 'Start' Button if Monitor is Off / Asleep");
    // These three share the group with many check boxes, but the exclusion covers just the radio
    // buttons; the check boxes stay independent.
    rbInternalDialogs = radio(groupBox_2, "rbInternalDialogs", "Use Internal Load / Save Dialogs");
    rbExternalDialogs = radio(groupBox_2, "rbExternalDialogs", "Use External Load / Save Dialogs");
    rbBypassSystemDialogs =
        radio(groupBox_2, "rbBypassSystemDialogs", "Bypass System Load / Save Dialogs");
    // Makes sure one of the three is on from the start. Checking another one later clears this
    // one.
    rbInternalDialogs->setChecked(true);
    cbSimpleMode = check(groupBox_2, "cbSimpleMode", "Beginner Mode (Simpler Interface)");
    cbDefaultCutSelectedOrigin =
        check(groupBox_2, "cbDefaultCutSelectedOrigin", "Use Selection Origin by Default");
    // A label and its spin box have to share a line, which the vertical layout of the group cannot
    // do by itself, so they get a row layout of their own.
    auto *autoSaveRow = new QHBoxLayout;
    label_6 = named<QLabel>(groupBox_2, "label_6", "Auto-save Interval (minutes):");
    sbAutoSaveMinutes = namedWidget<QSpinBox>(groupBox_2, "sbAutoSaveMinutes");
    // The spin box clamps what it is given: setValue(30) would leave 20.
    sbAutoSaveMinutes->setRange(0, 20);
    autoSaveRow->addWidget(label_6);
    autoSaveRow->addWidget(sbAutoSaveMinutes);
    // layout() returns a QLayout, which has no addLayout(). The cast holds because a QVBoxLayout
    // was installed on this group above; changing that layout's type means changing this line too.
    static_cast<QVBoxLayout *>(groupBox_2->layout())->addLayout(autoSaveRow);
    cbSaveJobOriginPrefsToProject =
        check(groupBox_2, "cbSaveJobOriginPrefsToProject", "Save Job Origin to Project");
    cbSaveSelectionPrefsToProject = check(groupBox_2, "cbSaveSelectionPrefsToProject",
                                          "Save Cut Selected / Selection Origin to Project");
    cbPlayFailedTransferSound =
        check(groupBox_2, "cbPlayFailedTransferSound", "Play Error Sound if File Send Fails");
    cbSaveJobLog = check(groupBox_2, "cbSaveJobLog", "Save Job Log");
    cbNoStartKBFocus =
        check(groupBox_2, "cbNoStartKBFocus", "Don't Let 'Start' Button Hold Keyboard Focus");
    cbRevertAfterShapeDraw =
        check(groupBox_2, "cbRevertAfterShapeDraw", "Switch to Select mode after drawing a shape");
    tab1->addWidget(groupBox_2);

    // ---- Units and Grids ----
    tab2_Units = page(tabWidget, "tab2_Units", "Units and Grids", ":/res/icons/grid-three-up-128.png");
    // The left column holds three groups in rows 0 to 2, and the grid settings stand beside them
    // in column 1.
    auto *tab2 = new QGridLayout(tab2_Units);
    grpUnitAndGrids = group(tab2_Units, "grpUnitAndGrids", "Design Units");
    new QVBoxLayout(grpUnitAndGrids);
    // Neither unit is checked here, so both buttons are off until the code using the form picks
    // one.
    rbUnitMM = radio(grpUnitAndGrids, "rbUnitMM", "Millimeters");
    rbUnitIN = radio(grpUnitAndGrids, "rbUnitIN", "Inches");
    tab2->addWidget(grpUnitAndGrids, 0, 0);
    groupBox_4 = group(tab2_Units, "groupBox_4", "Snapping");
    new QVBoxLayout(groupBox_4);
    cbObjectSnap = check(groupBox_4, "cbObjectSnap", "Snap to Objects");
    cbGridSnap = check(groupBox_4, "cbGridSnap", "Snap to Grid");
    tab2->addWidget(groupBox_4, 1, 0);
    gbMoveIncrements = group(tab2_Units, "gbMoveIncrements", "Shape Move Increments");
    auto *moveGrid = new QGridLayout(gbMoveIncrements);
    lblCtrl = named<QLabel>(gbMoveIncrements, "lblCtrl", "Ctrl-Arrow:");
    // The three increment boxes share one range and show four decimals, so values down to 0.0001
    // can be entered although the arrows step by 1.
    sbControlIncrement = doubleBox(gbMoveIncrements, "sbControlIncrement", 0, 100, 1, 4);
    gridRow(moveGrid, lblCtrl, sbControlIncrement);
    lblArrow = named<QLabel>(gbMoveIncrements, "lblArrow", "Arrow:");
    sbNormalIncrement = doubleBox(gbMoveIncrements, "sbNormalIncrement", 0, 100, 1, 4);
    gridRow(moveGrid, lblArrow, sbNormalIncrement);
    lblShift = named<QLabel>(gbMoveIncrements, "lblShift", "Shift-Arrow:");
    sbShiftIncrement = doubleBox(gbMoveIncrements, "sbShiftIncrement", 0, 100, 1, 4);
    gridRow(moveGrid, lblShift, sbShiftIncrement);
    tab2->addWidget(gbMoveIncrements, 2, 0);
    groupBox_11 = group(tab2_Units, "groupBox_11", "Grids");
    auto *gridGrid = new QGridLayout(groupBox_11);
    label_8 = named<QLabel>(groupBox_11, "label_8", "Grid Contrast");
    // A combo box, although the cb prefix mostly marks check boxes in this form. No items are
    // added here, so it has to be filled before an index can be selected.
    cbGridContrast = namedWidget<QComboBox>(groupBox_11, "cbGridContrast");
    gridRow(gridGrid, label_8, cbGridContrast);
    label_2 = named<QLabel>(groupBox_11, "label_2", "Visual Grid Spacing");
    sbGridSpacing = doubleBox(groupBox_11, "sbGridSpacing", 0, 100, 1, 2);
    gridRow(gridGrid, label_2, sbGridSpacing);
    label_5 = named<QLabel>(groupBox_11, "label_5", "Grid Snap Distance");
    // With one decimal the upper limit of 99.99 is rounded, so the box accepts values up to 100.0.
    sbGridSnap = doubleBox(groupBox_11, "sbGridSnap", 0, 99.99, 1, 1);
    gridRow(gridGrid, label_5, sbGridSnap);
    label_9 = named<QLabel>(groupBox_11, "label_9", "Click-Selection Tolerance (pixels)");
    // The lower limit keeps the tolerance above zero; the arrows move through 0.5, 1.0, 1.5 and so
    // on.
    sbClickSelTolerance = doubleBox(groupBox_11, "sbClickSelTolerance", 0.5, 20, 0.5, 1);
    gridRow(gridGrid, label_9, sbClickSelTolerance);
    label_4 = named<QLabel>(groupBox_11, "label_4", "Object Snap Distance (pixels)");
    sbObjectSnap = doubleBox(groupBox_11, "sbObjectSnap", 1, 99.99, 1, 1);
    gridRow(gridGrid, label_4, sbObjectSnap);
    // Row 0, column 1, three rows high and one column wide, so the group is as tall as the three
    // on its left together.
    tab2->addWidget(groupBox_11, 0, 1, 3, 1);
    // Row 3 is empty and takes the spare height, which keeps the groups from being stretched.
    tab2->setRowStretch(3, 1);

    // ---- Display ----
    tab3_Display = page(tabWidget, "tab3_Display", "Display", ":/res/icons/desktop-2-128.png");
    auto *tab3 = new QVBoxLayout(tab3_Display);
    groupBox = group(tab3_Display, "groupBox", "Display / Graphics");
    auto *display = new QGridLayout(groupBox);
    // Puts a widget across the three columns that gridRow() uses for label, control and value.
    // Both read rowCount() at the moment of the call, so wide() and gridRow() can be mixed freely
    // and rows follow the order of the calls. The layout pointer is captured by value.
    const auto wide = [display](QWidget *w) { display->addWidget(w, display->rowCount(), 0, 1, 3); };
    cbDarkBackground = named<QCheckBox>(groupBox, "cbDarkBackground", "Use Dark Background");
    wide(cbDarkBackground);
    cbHighDpiRounding = named<QCheckBox>(groupBox, "cbHighDpiRounding",
                                         "Round High DPI Scaling to Nearest Integer (Requires Restart)");
    wide(cbHighDpiRounding);
    cbAntialias = named<QCheckBox>(groupBox, "cbAntialias", "Enable Antialiasing (Slower, but Pretty)");
    wide(cbAntialias);
    cbShowPaletteLabels = named<QCheckBox>(groupBox, "cbShowPaletteLabels", "Show Palette Button Labels");
    wide(cbShowPaletteLabels);
    label_14 = named<QLabel>(groupBox, "label_14", "Cursors / Nodes");
    // Four positions, 0 to 3. The text of the label beside it is a starting text; nothing in this
    // function updates it when the slider moves, except a slot that gets connected by name.
    hsNodeSize = slider(groupBox, "hsNodeSize", 0, 3);
    lblNodeSize = named<QLabel>(groupBox, "lblNodeSize", "Normal");
    // The labels in this column change in width with their text. A minimum width stops the sliders
    // from shifting for short texts, and as the column is shared it serves the other slider rows
    // too.
    lblNodeSize->setMinimumWidth(80);
    gridRow(display, label_14, hsNodeSize, lblNodeSize);
    lblIconSizeName = named<QLabel>(groupBox, "lblIconSizeName", "Toolbar Icon Size");
    // Seven positions, 0 to 6, with the lowest as the starting value.
    hsIconSize = slider(groupBox, "hsIconSize", 0, 6);
    lblIconSize = named<QLabel>(groupBox, "lblIconSize", "Normal");
    gridRow(display, lblIconSizeName, hsIconSize, lblIconSize);
    cbFullScreenCursor = named<QCheckBox>(groupBox, "cbFullScreenCursor", "Show Full Screen Line Cursor");
    wide(cbFullScreenCursor);
    cbShowCenterCross = named<QCheckBox>(groupBox, "cbShowCenterCross", "Show Work Area Center Cross");
    wide(cbShowCenterCross);
    cbShowCCSettingOnMain = named<QCheckBox>(groupBox, "cbShowCCSettingOnMain",
                                             "Show Cylinder Correction Enable on Main Window");
    wide(cbShowCCSettingOnMain);
    cbHighDpiScaling =
        named<QCheckBox>(groupBox, "cbHighDpiScaling", "Enable High DPI Scaling (Requires Restart)");
    wide(cbHighDpiScaling);
    cbReduceMotion = named<QCheckBox>(groupBox, "cbReduceMotion", "Reduce Motion (Slower)");
    wide(cbReduceMotion);
    cbFilledRendering = named<QCheckBox>(groupBox, "cbFilledRendering", "Filled Rendering (Slower)");
    wide(cbFilledRendering);
    label = named<QLabel>(groupBox, "label", "Curve Quality");
    hsCurveQuality = slider(groupBox, "hsCurveQuality", 0, 3);
    lblCurveQuality = named<QLabel>(groupBox, "lblCurveQuality", "High");
    gridRow(display, label, hsCurveQuality, lblCurveQuality);
    lblFontSizeName = named<QLabel>(groupBox, "lblFontSizeName", "Font Size");
    // A new slider stands at 0, so setting the range lifts it to 7. The label still reads
    // "Default" until other code sets it.
    hsFontSize = slider(groupBox, "hsFontSize", 7, 24);
    lblFontSize = named<QLabel>(groupBox, "lblFontSize", "Default");
    gridRow(display, lblFontSizeName, hsFontSize, lblFontSize);
    cbShowRotarySettingOnMain = named<QCheckBox>(groupBox, "cbShowRotarySettingOnMain",
                                                 "Show Rotary Enable on Main Window");
    wide(cbShowRotarySettingOnMain);
    lblTheme = named<QLabel>(groupBox, "lblTheme", "Application Theme (requires restart)");
    // Gets no entries here; the themes must be added by the code that uses the form.
    cboTheme = namedWidget<QComboBox>(groupBox, "cboTheme");
    gridRow(display, lblTheme, cboTheme);
    tab3->addWidget(groupBox);
    // Takes up the height below the group so that its rows are not spread over the page.
    tab3->addStretch();

    // ---- Import / Export ----
    tab4_ImportExport =
        page(tabWidget, "tab4_ImportExport", "Import / Export", ":/res/icons/import-icon.png");
    // Column 0 holds four groups in rows 0 to 3; column 1 holds the output group in row 0 and the
    // DXF import group beside the other three.
    auto *tab4 = new QGridLayout(tab4_ImportExport);
    groupBox_9 = group(tab4_ImportExport, "groupBox_9", "DXF Export Settings");
    new QVBoxLayout(groupBox_9);
    rb_dxf_ExportArcs = radio(groupBox_9, "rb_dxf_ExportArcs", "Export Arcs");
    rb_dxf_ExportLines = radio(groupBox_9, "rb_dxf_ExportLines", "Convert Arcs to Lines");
    tab4->addWidget(groupBox_9, 0, 0);
    groupBox_10 = group(tab4_ImportExport, "groupBox_10", "SVG Import Settings");
    new QVBoxLayout(groupBox_10);
    rb_svg_96dpi = radio(groupBox_10, "rb_svg_96dpi", "96 DPI - InkScape (default)");
    rb_svg_72dpi = radio(groupBox_10, "rb_svg_72dpi", "72 DPI - Illustrator");
    // Sits in the same group as the two DPI buttons but is not part of their choice, so it can be
    // on together with either.
    cbSvgAutoDpi = check(groupBox_10, "cbSvgAutoDpi", "Auto-detect if possible");
    tab4->addWidget(groupBox_10, 1, 0);
    groupBox_6 = group(tab4_ImportExport, "groupBox_6", "HPGL / PLT Import precision");
    new QVBoxLayout(groupBox_6);
    rb_hpgl_1000 = radio(groupBox_6, "rb_hpgl_1000", "1000 units per inch");
    rb_hpgl_1016 = radio(groupBox_6, "rb_hpgl_1016", "1016 units per inch");
    tab4->addWidget(groupBox_6, 2, 0);
    groupBox_7 = group(tab4_ImportExport, "groupBox_7", "General Import Settings");
    new QVBoxLayout(groupBox_7);
    cbAutoSelectImportedFiles = check(groupBox_7, "cbAutoSelectImportedFiles", "Select Imported Shapes");
    cbAutoGroupImportedFiles = check(groupBox_7, "cbAutoGroupImportedFiles", "Group Imported Shapes");
    cbImportHiddenAIShapes =
        check(groupBox_7, "cbImportHiddenAIShapes", "Import Hidden Layers from AI Files");
    cbMatchToolLayerColors = check(groupBox_7, "cbMatchToolLayerColors", "Allow Importing to Tool Layers");
    cbAutoCenterImportedFiles =
        check(groupBox_7, "cbAutoCenterImportedFiles", "Center Imported Shapes in Edit Window");
    tab4->addWidget(groupBox_7, 3, 0);
    grpOutput = group(tab4_ImportExport, "grpOutput", "Output Settings");
    auto *output = new QGridLayout(grpOutput);
    lblOutCurveTol = named<QLabel>(grpOutput, "lblOutCurveTol", "Curve Tolerance (mm)");
    // Three decimals are needed for the 0.005 minimum. Stepping up from there gives 0.030, 0.055
    // and so on to 0.480, and the next step is cut off at 0.500.
    sbOutputCurveTol = doubleBox(grpOutput, "sbOutputCurveTol", 0.005, 0.5, 0.025, 3);
    gridRow(output, lblOutCurveTol, sbOutputCurveTol);
    tab4->addWidget(grpOutput, 0, 1);
    groupBox_3 = group(tab4_ImportExport, "groupBox_3", "DXF Import Settings");
    new QVBoxLayout(groupBox_3);
    // The seven buttons appear in the order of their codes, but the mapping itself is in
    // dxfUnitButton(), so moving a line here changes the screen and not the codes.
    rb_dxf_mm = radio(groupBox_3, "rb_dxf_mm", "Millimeters");
    rb_dxf_cm = radio(groupBox_3, "rb_dxf_cm", "Centimeters");
    rb_dxf_m = radio(groupBox_3, "rb_dxf_m", "Meters");
    rb_dxf_mics = radio(groupBox_3, "rb_dxf_mics", "Microns");
    rb_dxf_in = radio(groupBox_3, "rb_dxf_in", "Inches");
    rb_dxf_ft = radio(groupBox_3, "rb_dxf_ft", "Feet");
    rb_dxf_km = radio(groupBox_3, "rb_dxf_km", "Kilometers");
    // Millimeters is code 0 in dxfUnitButton().
    rb_dxf_mm->setChecked(true);
    cbDxfAutoDetectUnits = check(groupBox_3, "cbDxfAutoDetectUnits", "Auto-Detect Units if Possible");
    auto *closeRow = new QHBoxLayout;
    label_3 = named<QLabel>(groupBox_3, "label_3", "Auto-Close Tolerance (mm)");
    sbAutoClose = doubleBox(groupBox_3, "sbAutoClose", 0, 2, 0.01, 3);
    closeRow->addWidget(label_3);
    closeRow->addWidget(sbAutoClose);
    // Valid because this group was given a QVBoxLayout above; see the auto-save row.
    static_cast<QVBoxLayout *>(groupBox_3->layout())->addLayout(closeRow);
    cbDxfIgnoreText = check(groupBox_3, "cbDxfIgnoreText", "Ignore Text Objects");
    // Starts at row 1 and spans three rows, beside the SVG, HPGL and general import groups.
    tab4->addWidget(groupBox_3, 1, 1, 3, 1);
    tab4->setRowStretch(4, 1);

    // ---- Camera ----
    tab5_Camera = page(tabWidget, "tab5_Camera", "Camera", ":/res/icons/camera-4-128.png");
    auto *tab5 = new QVBoxLayout(tab5_Camera);
    gbCameraSettings = group(tab5_Camera, "gbCameraSettings", "Preview Settings");
    auto *camera = new QGridLayout(gbCameraSettings);
    label_7 = named<QLabel>(gbCameraSettings, "label_7", "Limit Preview Framerate:");
    sbCameraPreviewFps = doubleBox(gbCameraSettings, "sbCameraPreviewFps", 0, 60, 1, 1);
    // The suffix is display only: value() still returns the plain number.
    sbCameraPreviewFps->setSuffix(QStringLiteral("fps"));
    label_17 = named<QLabel>(gbCameraSettings, "label_17",
                             "Lower rates use less processor time while the preview is shown.");
    // Uses the third column for an explanation instead of a value label.
    gridRow(camera, label_7, sbCameraPreviewFps, label_17);
    label_16 = named<QLabel>(gbCameraSettings, "label_16", "Default Camera Mode:");
    sbCameraModeFps = doubleBox(gbCameraSettings, "sbCameraModeFps", 0, 240, 1, 1);
    sbCameraModeFps->setSuffix(QStringLiteral("fps"));
    label_18 = named<QLabel>(gbCameraSettings, "label_18",
                             "The frame rate asked of the camera when it starts.");
    gridRow(camera, label_16, sbCameraModeFps, label_18);
    tab5->addWidget(gbCameraSettings);
    gbCaptureSystem = group(tab5_Camera, "gbCaptureSystem", "Camera Capture System");
    new QVBoxLayout(gbCaptureSystem);
    rbUseCustomCapture = radio(gbCaptureSystem, "rbUseCustomCapture", "Recommended");
    rbUseDefaultCapture = radio(gbCaptureSystem, "rbUseDefaultCapture", "Fallback");
    tab5->addWidget(gbCaptureSystem);
    gbCaptureColor = group(tab5_Camera, "gbCaptureColor", "Default Overlay Image");
    new QVBoxLayout(gbCaptureColor);
    rbCamGray = radio(gbCaptureColor, "rbCamGray", "Black and White");
    rbCamColor = radio(gbCaptureColor, "rbCamColor", "Full Color");
    tab5->addWidget(gbCaptureColor);
    // Stands directly on the page and not in a group, so check() does not apply and the box is
    // added to the page's layout by hand.
    cbCameraRotate90 = named<QCheckBox>(tab5_Camera, "cbCameraRotate90",
                                        "Rotate captures 90 degrees (obsolete and broken. turn this "
                                        "option off, then recalibate and realign your camera)");
    tab5->addWidget(cbCameraRotate90);
    tab5->addStretch();

    // Index 2 is the third page, Display. It is set after the pages exist, since an index without
    // a page is ignored, and before the slots are connected by name, so such a slot does not see
    // this change.
    tabWidget->setCurrentIndex(2);

    // Qt calls slots in the order they were connected. Being connected before
    // connectSlotsByName(), accept() runs ahead of a by-name slot on the same signal, which then
    // finds the dialog's result already set. accept() and reject() are virtual, so an override in
    // the dialog is the one called.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Looks for slots of the dialog named on_<object name>_<signal> and matches them with its
    // children. It has to come after the widgets are created and named. A renamed widget still
    // compiles but loses its slot, with no more than a run-time warning.
    QMetaObject::connectSlotsByName(dialog);
}

// Maps a stored unit code to its button by position: 0 gives millimeters, 4 gives inches, 6 gives
// kilometers. Codes such as -1 or 7 give null, so callers must check the result. Before setupUi()
// valid codes give null as well.
QRadioButton *SettingsDialog::dxfUnitButton(int code) const
{
    // The position in this array is the stored code. Reordering it would change the meaning of
    // saved settings, so a new unit belongs at the end, with the bound below raised to match.
    QRadioButton *const buttons[] = {rb_dxf_mm, rb_dxf_cm, rb_dxf_m, rb_dxf_mics,
                                     rb_dxf_in, rb_dxf_ft, rb_dxf_km};
    // The range is tested before the array is indexed, so a code from outside 0 to 6 never reads
    // past it.
    return code >= 0 && code < 7 ? buttons[code] : nullptr;
}

} // namespace Ui
