/*
 * Declares the settings form as a plain class of public widget pointers that setupUi() fills in.
 * Code using the form calls setupUi() once with its dialog and then reads and writes the controls
 * through the members; dxfUnitButton() turns a stored unit code into one of them.
 */
#pragma once

// The settings dialog's form, built in code: five pages of controls under
// the object names the dialog's slots are connected by.

#include <QtGlobal>

// Forward declarations suffice because the class holds just pointers; code that calls a widget's
// methods includes that widget's header itself. They stand outside the namespace, as inside it
// they would declare new, unrelated types in Ui.
class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QNumEntry;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QVTFontComboBox;
class QWidget;

namespace Ui {

// Not a widget itself and not the owner of any. The pointers are null until setupUi() has run and
// dangle once the dialog is destroyed, so the form must not be used beyond the dialog's life.
// Member names match the object names given in setupUi(); renaming one means renaming both.
class SettingsDialog
{
public:
    // Builds every widget into the dialog and connects the slots by name,
    // the button box's accepted before the dialog's own slot.
    void setupUi(QDialog *dialog);

    // Pages are indexed from 0 in the order of the sections below; setupUi() leaves Display, index
    // 2, in front.
    QTabWidget *tabWidget = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // Editor Settings
    QWidget *tab1_EditorAndFonts = nullptr;
    QGroupBox *groupFont = nullptr;
    QLabel *lblDefaultFontHeight = nullptr;
    QNumEntry *sbDefaultFontHeight = nullptr;
    QLabel *label_13 = nullptr;
    QVTFontComboBox *fcFont = nullptr;
    QCheckBox *cbEnableRTL = nullptr;
    // Empty after setupUi(); it wraps, so a long path is shown on several lines.
    QLabel *lblSHXPath = nullptr;
    QPushButton *pbSetSHXPath = nullptr;
    QToolButton *pbClearSHXFonts = nullptr;
    QCheckBox *cbAlwaysTextDlg = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QCheckBox *cbAutoCheckForUpdates = nullptr;
    QCheckBox *cbLoadDefaultLayers = nullptr;
    QCheckBox *cbSaveDragHandleEnableState = nullptr;
    QCheckBox *cbDefaultCutSelected = nullptr;
    QCheckBox *cbUseSystemClipboard = nullptr;
    QCheckBox *cbInvertZoom = nullptr;
    QCheckBox *cbAutoReuseVantor = nullptr;
    QCheckBox *cbDiscardOutOfBounds = nullptr;
    QCheckBox *cbIgnoreStartIfMonitorOff = nullptr;
    // One exclusive choice of three, with this button on after setupUi().
    QRadioButton *rbInternalDialogs = nullptr;
    QRadioButton *rbExternalDialogs = nullptr;
    QRadioButton *rbBypassSystemDialogs = nullptr;
    QCheckBox *cbSimpleMode = nullptr;
    QCheckBox *cbDefaultCutSelectedOrigin = nullptr;
    QLabel *label_6 = nullptr;
    // Whole minutes from 0 to 20.
    QSpinBox *sbAutoSaveMinutes = nullptr;
    QCheckBox *cbSaveJobOriginPrefsToProject = nullptr;
    QCheckBox *cbSaveSelectionPrefsToProject = nullptr;
    QCheckBox *cbPlayFailedTransferSound = nullptr;
    QCheckBox *cbSaveJobLog = nullptr;
    QCheckBox *cbNoStartKBFocus = nullptr;
    QCheckBox *cbRevertAfterShapeDraw = nullptr;

    // Units and Grids
    QWidget *tab2_Units = nullptr;
    QGroupBox *grpUnitAndGrids = nullptr;
    // Neither unit button is on after setupUi(), so the user of the form must check one.
    QRadioButton *rbUnitMM = nullptr;
    QRadioButton *rbUnitIN = nullptr;
    QGroupBox *groupBox_4 = nullptr;
    QCheckBox *cbObjectSnap = nullptr;
    QCheckBox *cbGridSnap = nullptr;
    QGroupBox *gbMoveIncrements = nullptr;
    QLabel *lblCtrl = nullptr;
    // The three increments run from 0 to 100 with four decimals. The boxes show no unit.
    QDoubleSpinBox *sbControlIncrement = nullptr;
    QLabel *lblArrow = nullptr;
    QDoubleSpinBox *sbNormalIncrement = nullptr;
    QLabel *lblShift = nullptr;
    QDoubleSpinBox *sbShiftIncrement = nullptr;
    QGroupBox *groupBox_11 = nullptr;
    QLabel *label_8 = nullptr;
    // A combo box despite its prefix, and without items until the user of the form adds them.
    QComboBox *cbGridContrast = nullptr;
    QLabel *label_2 = nullptr;
    QDoubleSpinBox *sbGridSpacing = nullptr;
    QLabel *label_5 = nullptr;
    QDoubleSpinBox *sbGridSnap = nullptr;
    QLabel *label_9 = nullptr;
    // In screen pixels, from 0.5 to 20 in half-pixel steps.
    QDoubleSpinBox *sbClickSelTolerance = nullptr;
    QLabel *label_4 = nullptr;
    QDoubleSpinBox *sbObjectSnap = nullptr;

    // Display
    QWidget *tab3_Display = nullptr;
    QGroupBox *groupBox = nullptr;
    QCheckBox *cbDarkBackground = nullptr;
    QCheckBox *cbHighDpiRounding = nullptr;
    QCheckBox *cbAntialias = nullptr;
    QCheckBox *cbShowPaletteLabels = nullptr;
    QLabel *label_14 = nullptr;
    // Positions 0 to 3. The label that follows holds the text for the position and must be updated
    // whenever the slider is set.
    QSlider *hsNodeSize = nullptr;
    QLabel *lblNodeSize = nullptr;
    QLabel *lblIconSizeName = nullptr;
    QSlider *hsIconSize = nullptr;
    QLabel *lblIconSize = nullptr;
    QCheckBox *cbFullScreenCursor = nullptr;
    QCheckBox *cbShowCenterCross = nullptr;
    QCheckBox *cbShowCCSettingOnMain = nullptr;
    QCheckBox *cbHighDpiScaling = nullptr;
    QCheckBox *cbReduceMotion = nullptr;
    QCheckBox *cbFilledRendering = nullptr;
    QLabel *label = nullptr;
    QSlider *hsCurveQuality = nullptr;
    QLabel *lblCurveQuality = nullptr;
    QLabel *lblFontSizeName = nullptr;
    // From 7 to 24, unlike the other sliders, whose ranges start at 0.
    QSlider *hsFontSize = nullptr;
    QLabel *lblFontSize = nullptr;
    QCheckBox *cbShowRotarySettingOnMain = nullptr;
    QLabel *lblTheme = nullptr;
    // Without entries after setupUi().
    QComboBox *cboTheme = nullptr;

    // Import / Export
    QWidget *tab4_ImportExport = nullptr;
    QGroupBox *groupBox_9 = nullptr;
    // Neither export button is on after setupUi(); the same goes for the SVG and HPGL pairs below.
    QRadioButton *rb_dxf_ExportArcs = nullptr;
    QRadioButton *rb_dxf_ExportLines = nullptr;
    QGroupBox *groupBox_10 = nullptr;
    QRadioButton *rb_svg_96dpi = nullptr;
    QRadioButton *rb_svg_72dpi = nullptr;
    QCheckBox *cbSvgAutoDpi = nullptr;
    QGroupBox *groupBox_6 = nullptr;
    QRadioButton *rb_hpgl_1000 = nullptr;
    QRadioButton *rb_hpgl_1016 = nullptr;
    QGroupBox *groupBox_7 = nullptr;
    QCheckBox *cbAutoSelectImportedFiles = nullptr;
    QCheckBox *cbAutoGroupImportedFiles = nullptr;
    QCheckBox *cbImportHiddenAIShapes = nullptr;
    QCheckBox *cbMatchToolLayerColors = nullptr;
    QCheckBox *cbAutoCenterImportedFiles = nullptr;
    QGroupBox *grpOutput = nullptr;
    QLabel *lblOutCurveTol = nullptr;
    // In millimeters, from 0.005 to 0.5 with three decimals.
    QDoubleSpinBox *sbOutputCurveTol = nullptr;
    QGroupBox *groupBox_3 = nullptr;
    // In the order of the stored codes 0 to 6.
    QRadioButton *rb_dxf_mm = nullptr;
    QRadioButton *rb_dxf_cm = nullptr;
    QRadioButton *rb_dxf_m = nullptr;
    QRadioButton *rb_dxf_mics = nullptr;
    QRadioButton *rb_dxf_in = nullptr;
    QRadioButton *rb_dxf_ft = nullptr;
    QRadioButton *rb_dxf_km = nullptr;
    // Independent of the unit buttons, so a unit stays selected while this is on.
    QCheckBox *cbDxfAutoDetectUnits = nullptr;
    QLabel *label_3 = nullptr;
    QDoubleSpinBox *sbAutoClose = nullptr;
    QCheckBox *cbDxfIgnoreText = nullptr;

    // Camera
    QWidget *tab5_Camera = nullptr;
    QGroupBox *gbCameraSettings = nullptr;
    QLabel *label_7 = nullptr;
    // Frames per second, up to 60; the mode rate below goes up to 240.
    QDoubleSpinBox *sbCameraPreviewFps = nullptr;
    QLabel *label_17 = nullptr;
    QLabel *label_16 = nullptr;
    QDoubleSpinBox *sbCameraModeFps = nullptr;
    QLabel *label_18 = nullptr;
    QGroupBox *gbCaptureSystem = nullptr;
    // Capture system and overlay colour are separate pairs because their buttons sit in different
    // groups.
    QRadioButton *rbUseCustomCapture = nullptr;
    QRadioButton *rbUseDefaultCapture = nullptr;
    QGroupBox *gbCaptureColor = nullptr;
    QRadioButton *rbCamGray = nullptr;
    QRadioButton *rbCamColor = nullptr;
    QCheckBox *cbCameraRotate90 = nullptr;

    // Null for a code outside 0 to 6, so test the result before checking the button.
    QRadioButton *dxfUnitButton(int code) const;
};

} // namespace Ui
