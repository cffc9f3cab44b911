// The settings dialog's building from the preferences and its store on OK.

#include "ui/dialogs/settings/settingsdialog.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/startupsettings.h"
#include "model/document/appprefs.h"
#include "model/document/envsettings.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/settings/settingsdialogform.h"
#include "ui/text/qvtfontcombobox.h"
#include "ui/widgets/qnumentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// The curve-quality slider from "DisplayTolerance": each threshold the
// tolerance lies above takes one step off the best quality.
int curveQualityIndex(float tolerance)
{
    // Each threshold lies midway between two tolerances that OK stores (0.5, 1.0, 1.5 and 2.0 for
    // steps 3 down to 0), so a stored step comes back as itself however the float is rounded: 1.5
    // is above 1.25 but not above 1.75 and gives 1. Values off that grid take the nearest step.
    if (tolerance > 1.75f)
        return 0;
    if (tolerance > 1.25f)
        return 1;
    if (tolerance > 0.75f)
        return 2;
    return 3;
}

// One entry of the grid contrast list. The text is translated when the list is filled, not here.
struct GridShadeItem
{
    const char *text;
    // Travels as the entry's item data, so OK reads back this number and does not depend on the
    // translated text.
    int shade;
};
// The constructor picks the current entry by position, so this order and its index choice must
// change together: 255 is 0, 224 is 1, 208 is 2 and 192 is 3.
constexpr GridShadeItem kGridShades[] = {
    {"Off", 255}, {"Low Contrast", 224}, {"Medium Contrast", 208}, {"High Contrast", 192}};

} // namespace

// Loads the controls from the preferences, which must exist by now: the pointer is dereferenced
// unchecked. Several setValue calls here also run the live handlers, so loading can write to the
// preferences and reach the canvas, and the order of some steps matters.
SettingsDialog::SettingsDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::SettingsDialog>())
{
    AppState &state = appState();
    AppPrefs &prefs = *state.prefs;
    const Units &units = state.uiUnits;

    ui->setupUi(this);
    // The length boxes are set up for the current interface unit before they get their values
    // further down, which are scaled by the same unit's factor.
    units.setupLengthSpinBox(ui->sbGridSpacing, 0, 100, 1, 2);
    units.setupLengthSpinBox(ui->sbGridSnap, 0, 100, 1, 2);

    ui->cbSimpleMode->setChecked(prefs.simpleMode);
    const int quality = curveQualityIndex(prefs.curveTolerance);
    // Called directly because setValue emits nothing when the slider already stands at that value,
    // which would leave the label without its text.
    on_hsCurveQuality_valueChanged(quality);

    // Taken before the node slider is set, because that slider's handler writes nodeCursorSize.
    // The destructor needs the size from before the dialog touched it.
    savedNodeCursorSize = prefs.nodeCursorSize;
    ui->hsCurveQuality->setValue(quality);
    ui->hsNodeSize->setValue(prefs.nodeCursorSize);

    ui->cbAntialias->setChecked(prefs.antialiasing);
    ui->cbFilledRendering->setChecked(prefs.filledView);
    ui->cbReduceMotion->setChecked(prefs.reduceMotion);
    ui->cbDarkBackground->setChecked(prefs.darkBackground);
    ui->cbShowPaletteLabels->setChecked(prefs.showPaletteLabels);
    ui->cbUseSystemClipboard->setChecked(prefs.useSystemClipboard);
    // Three buttons stand for two flags. The bypass flag wins, and the external flag only decides
    // between the other two when bypass is off.
    if (prefs.bypassSystemDialogs) {
        ui->rbBypassSystemDialogs->setChecked(true);
    } else {
        ui->rbExternalDialogs->setChecked(prefs.useExternalFileDialog);
        ui->rbInternalDialogs->setChecked(!prefs.useExternalFileDialog);
    }

    {
        // The two scaling choices live in EnvSettings, apart from the preferences, and OK writes
        // them back the same way.
        const EnvSettings env;
        ui->cbHighDpiScaling->setChecked(env.highDpiScaling());
        ui->cbHighDpiRounding->setChecked(env.scaleFactorRounding());
    }

    // High-DPI screens have their own sizes and slider ranges. The range goes in before the value,
    // since a slider clamps a value to the range it has at that moment. The font number is cut to
    // a whole step.
    if (prefs.highDpi) {
        ui->hsIconSize->setRange(prefs.toolButtonStepMinHDPI, prefs.toolButtonStepMaxHDPI);
        ui->hsIconSize->setValue(prefs.toolButtonSizeHDPI);
        ui->hsFontSize->setRange(prefs.fontStepMinHDPI, prefs.fontStepMaxHDPI);
        ui->hsFontSize->setValue(int(prefs.displayFontOffsetHDPI));
    } else {
        ui->hsIconSize->setValue(prefs.toolButtonSize);
        ui->hsFontSize->setValue(int(prefs.displayFontHeight));
    }

    ui->cbInvertZoom->setChecked(prefs.invertMouseZoom);
    ui->cbFullScreenCursor->setChecked(prefs.showFullSpanCursor);
    ui->cbShowRotarySettingOnMain->setChecked(prefs.showRotaryOnMain);
    ui->cbDiscardOutOfBounds->setChecked(prefs.discardOutOfBoundsShapes);
    ui->cbPlayFailedTransferSound->setChecked(prefs.playFailedTransferSound);
    ui->cbLoadDefaultLayers->setChecked(prefs.loadDefaultCutLayers);
    ui->cbRevertAfterShapeDraw->setChecked(prefs.revertToSelectModeAfterShape);
    ui->cbShowCCSettingOnMain->setChecked(prefs.showCylinderCorrectionOnMain);

    // Modes 0 and 1 share the millimetre button and the others the inch button; OK stores 1 or 3.
    // setChecked does not emit clicked, so loading the default unit does not run UpdateUnits and
    // the interface unit stays as it is.
    const int unitMode = prefs.defaultUnits();
    (unitMode == 0 || unitMode == 1 ? ui->rbUnitMM : ui->rbUnitIN)->setChecked(true);

    // Emptied first so that the positions match kGridShades whatever entries the form brought
    // along.
    ui->cbGridContrast->clear();
    for (const GridShadeItem &item : kGridShades)
        ui->cbGridContrast->addItem(tr(item.text), item.shade);
    const int shade = prefs.gridShade();
    // A shade outside the table falls to the first entry, so 200 would show as "Off" and OK would
    // then store 255.
    ui->cbGridContrast->setCurrentIndex(shade == 192 ? 3 : shade == 208 ? 2 : shade == 224 ? 1 : 0);
    // Lengths are kept in millimetres and multiplied by the factor for display; OK divides by it
    // again. With a factor of 1/25.4, a stored 25.4 shows as 1. The click tolerance and the object
    // snap distance are not lengths of this kind and pass through unscaled.
    ui->sbGridSpacing->setValue(double(prefs.gridSpacing() * units.lengthFactor));
    ui->sbClickSelTolerance->setValue(double(prefs.clickSelTolerance()));
    ui->sbGridSnap->setValue(double(prefs.gridSnap() * units.lengthFactor));
    ui->cbGridSnap->setChecked(prefs.gridSnapEnabled());
    ui->sbObjectSnap->setValue(double(prefs.objSnap()));
    ui->cbObjectSnap->setChecked(prefs.objSnapEnabled());

    // The box holds whole minutes, so the seconds are cut down: 90 shows as 1, and OK then stores
    // 60.
    ui->sbAutoSaveMinutes->setValue(prefs.autoSaveSeconds / 60);
    ui->cbAutoCheckForUpdates->setChecked(prefs.autoCheckForUpdates);
    ui->cbSaveJobLog->setChecked(prefs.saveJobLog);
    ui->cbIgnoreStartIfMonitorOff->setChecked(prefs.ignoreStartIfMonitorOff);
    ui->cbNoStartKBFocus->setChecked(prefs.noStartKeyboardFocus);
    ui->cbSaveDragHandleEnableState->setChecked(prefs.saveDragHandleStates);
    ui->cbEnableRTL->setChecked(prefs.enableRTL);
    ui->cbAlwaysTextDlg->setChecked(prefs.alwaysTextDlg);

    // Connected while they load: the stored increments come back rounded
    // to their boxes' decimals.
    units.setupLengthSpinBox(ui->sbControlIncrement, 0, 100, 1, 2);
    units.setupLengthSpinBox(ui->sbNormalIncrement, 0, 100, 1, 2);
    units.setupLengthSpinBox(ui->sbShiftIncrement, 0, 100, 1, 2);
    // Each of these values reaches its valueChanged handler, which divides by the same factor and
    // writes the increment back. The factor must therefore not change between the setup of the
    // boxes and these lines.
    ui->sbControlIncrement->setValue(double(prefs.controlMoveIncrement * units.lengthFactor));
    ui->sbNormalIncrement->setValue(double(prefs.normalMoveIncrement * units.lengthFactor));
    ui->sbShiftIncrement->setValue(double(prefs.shiftMoveIncrement * units.lengthFactor));
    ui->cbShowCenterCross->setChecked(prefs.showCenterCross);

    // A code without a button leaves the form's own choice standing.
    if (QRadioButton *dxf = ui->dxfUnitButton(prefs.dxfUnits))
        dxf->setChecked(true);
    ui->cbDxfAutoDetectUnits->setChecked(prefs.dxfAutoDetectUnits);
    ui->sbAutoClose->setValue(double(prefs.dxfAutoClose));
    ui->cbDxfIgnoreText->setChecked(prefs.dxfIgnoreText);
    (prefs.dxfExportArcs ? ui->rb_dxf_ExportArcs : ui->rb_dxf_ExportLines)->setChecked(true);
    (prefs.svg96dpi ? ui->rb_svg_96dpi : ui->rb_svg_72dpi)->setChecked(true);
    ui->cbSvgAutoDpi->setChecked(prefs.svgAutoDpi);
    (prefs.hpgl1000 ? ui->rb_hpgl_1000 : ui->rb_hpgl_1016)->setChecked(true);

    // The font height box counts units as 0 for millimetres and 1 for inches, so interface modes
    // above 1 map to 1.
    ui->sbDefaultFontHeight->setUnitMode(units.mode > 1 ? 1 : 0);
    ui->fcFont->setCurrentFont(prefs.defaultFontName);
    // One range for each unit: 0.01 to 2000 in millimetres, 0.001 to 75 in inches. Both are in
    // place before the value, which is handed over in millimetres whichever unit is showing.
    ui->sbDefaultFontHeight->setRange(0.01f, 2000.0f, 2.5f, 2, 0);
    ui->sbDefaultFontHeight->setRange(0.001f, 75.0f, 0.0625f, 4, 1);
    ui->sbDefaultFontHeight->setValueInUnits(prefs.defaultFontHeight, 0);

    ui->cbAutoGroupImportedFiles->setChecked(prefs.groupImportedShapes);
    ui->cbAutoSelectImportedFiles->setChecked(prefs.selectImportedShapes);
    ui->cbAutoCenterImportedFiles->setChecked(prefs.centerImportedShapes);
    ui->cbImportHiddenAIShapes->setChecked(prefs.importHiddenAILayers);
    ui->cbMatchToolLayerColors->setChecked(prefs.matchToolLayerColors);
    ui->sbOutputCurveTol->setValue(double(prefs.outputTolerance));
    (prefs.useDefaultCameraCapture ? ui->rbUseDefaultCapture : ui->rbUseCustomCapture)->setChecked(true);
    (prefs.colorCameraView ? ui->rbCamColor : ui->rbCamGray)->setChecked(true);
    // The flag comes from the start-up record, not from the preferences. The existence test comes
    // first, so the record is read only when there is one; without it the box stays unchecked.
    ui->cbAutoReuseVantor->setChecked(startupSettingsExist(state.settingsFolder) &&
                                      readStartupSettings(state.settingsFolder).reuseSingleInstance);
    ui->cbCameraRotate90->setChecked(prefs.cameraRotate90);
    // Shown only while the setting is on. A hidden box still takes part in OK and stores its
    // unchecked state, so the setting cannot be turned on from here, only off.
    ui->cbCameraRotate90->setVisible(prefs.cameraRotate90);
    ui->sbCameraPreviewFps->setValue(double(prefs.cameraPreviewFps));
    ui->sbCameraModeFps->setValue(double(prefs.cameraModeFps));
    ui->cbDefaultCutSelected->setChecked(prefs.optimize.cutSelected);
    ui->cbDefaultCutSelectedOrigin->setChecked(prefs.optimize.useSelectedOrigin);
    ui->cbSaveSelectionPrefsToProject->setChecked(prefs.saveSelectionPrefsToProject);
    ui->cbSaveJobOriginPrefsToProject->setChecked(prefs.saveJobOriginPrefsToProject);

    showShxPath();

    ui->cboTheme->addItems(prefs.themeNames());
    // In a combo box that cannot be edited, a name missing from the list leaves the selection
    // where it was.
    ui->cboTheme->setCurrentText(prefs.currentThemeName());

    ui->tabWidget->setCurrentWidget(ui->tab1_EditorAndFonts);
    // Measured last, when the labels and lists have their texts, because the size hint depends on
    // them.
    setMinimumWidth(minimumSizeHint().width() + 30);
    adjustSize();
}

SettingsDialog::~SettingsDialog()
{
    // After Cancel this undoes the live node size preview. After OK the saved size is already the
    // new one, so the same value is written again. Nothing is done when the preferences are gone.
    if (AppPrefs *prefs = appState().prefs)
        prefs->nodeCursorSize = savedNodeCursorSize;
}

// Copies the controls back into the preferences. Failing to save the display scaling raises an
// alert but does not stop the rest from being stored.
void SettingsDialog::on_buttonBox_accepted()
{
    AppState &state = appState();
    AppPrefs &prefs = *state.prefs;
    // Read now and not kept from the constructor: UpdateUnits may have switched the unit and
    // rescaled the boxes, and a box must be divided by the factor it was shown with. A 1 shown at
    // a factor of 1/25.4 is stored as 25.4.
    const float factor = state.uiUnits.lengthFactor;

    prefs.simpleMode = ui->cbSimpleMode->isChecked();
    // The inverse of curveQualityIndex: step 3 gives 0.5, 2 gives 1.0, 1 gives 1.5 and 0 gives
    // 2.0. Changing this formula means moving the thresholds there as well.
    prefs.curveTolerance = 2.0f - 0.5f * float(ui->hsCurveQuality->value());
    prefs.nodeCursorSize = ui->hsNodeSize->value();
    // Without this the destructor would put the old size back over the one just accepted.
    savedNodeCursorSize = prefs.nodeCursorSize;

    // Must branch as the constructor did, since the sliders hold either the high-DPI numbers or
    // the ordinary ones. The other pair keeps its stored values.
    if (prefs.highDpi) {
        prefs.toolButtonSizeHDPI = ui->hsIconSize->value();
        prefs.displayFontOffsetHDPI = float(ui->hsFontSize->value());
    } else {
        prefs.toolButtonSize = ui->hsIconSize->value();
        prefs.displayFontHeight = float(ui->hsFontSize->value());
    }

    prefs.antialiasing = ui->cbAntialias->isChecked();
    prefs.filledView = ui->cbFilledRendering->isChecked();
    prefs.reduceMotion = ui->cbReduceMotion->isChecked();
    prefs.darkBackground = ui->cbDarkBackground->isChecked();
    prefs.showPaletteLabels = ui->cbShowPaletteLabels->isChecked();
    prefs.invertMouseZoom = ui->cbInvertZoom->isChecked();
    prefs.useSystemClipboard = ui->cbUseSystemClipboard->isChecked();
    prefs.bypassSystemDialogs = ui->rbBypassSystemDialogs->isChecked();
    // Forced to false under bypass, so the two flags are not stored as both set.
    prefs.useExternalFileDialog = !prefs.bypassSystemDialogs && ui->rbExternalDialogs->isChecked();

    {
        // Rewritten on every OK; the save replaces the file whole.
        EnvSettings env;
        // Asked before the save, so the messages below can still tell that the old file had been
        // unreadable.
        const bool unreadable = env.unreadable();
        env.setHighDpiScaling(ui->cbHighDpiScaling->isChecked());
        env.setScaleFactorRounding(ui->cbHighDpiRounding->isChecked());
        const bool saved = env.save();
        const QString path = QDir::toNativeSeparators(env.filePath());
        // The order matters. An unreadable file with no kept copy gets its own message before the
        // general save failure. The last branch is reached only after a successful save, when the
        // old file was set aside. A readable file that was saved raises no alert.
        if (unreadable && env.keptAs().isEmpty())
            showAlertCritical(tr("Display Settings Not Saved"),
                              tr("%1 could not be read and could not be moved aside, so nothing was written over "
                                 "it. The display scaling chosen here was not saved.")
                                  .arg(path),
                              false, false, this);
        else if (!saved)
            showAlertCritical(tr("Display Settings Not Saved"),
                              tr("The display scaling could not be written to %1.").arg(path), false, false, this);
        else if (unreadable)
            showAlertWarning(tr("Display Settings File Kept"),
                             tr("%1 could not be read, so the display settings it held were not in effect. It was "
                                "kept as %2, and the display scaling chosen here was saved in its place; it takes "
                                "effect at the next start.")
                                 .arg(path, QDir::toNativeSeparators(env.keptAs())),
                             false, false, this);
    }

    prefs.showFullSpanCursor = ui->cbFullScreenCursor->isChecked();
    prefs.showRotaryOnMain = ui->cbShowRotarySettingOnMain->isChecked();
    prefs.discardOutOfBoundsShapes = ui->cbDiscardOutOfBounds->isChecked();
    prefs.playFailedTransferSound = ui->cbPlayFailedTransferSound->isChecked();
    prefs.loadDefaultCutLayers = ui->cbLoadDefaultLayers->isChecked();
    prefs.revertToSelectModeAfterShape = ui->cbRevertAfterShapeDraw->isChecked();
    prefs.showCylinderCorrectionOnMain = ui->cbShowCCSettingOnMain->isChecked();

    // Sets the default unit only; the interface unit was already switched by the buttons' clicked
    // handlers. With neither button checked the default stays.
    if (ui->rbUnitMM->isChecked())
        prefs.setDefaultUnits(1);
    else if (ui->rbUnitIN->isChecked())
        prefs.setDefaultUnits(3);

    // The shade number attached to the entry, not its position in the list.
    prefs.setGridShade(ui->cbGridContrast->currentData().toInt());
    prefs.setGridSpacing(float(ui->sbGridSpacing->value()) / factor);
    prefs.setClickSelTolerance(float(ui->sbClickSelTolerance->value()));
    prefs.setGridSnap(float(ui->sbGridSnap->value()) / factor);
    prefs.setGridSnapEnabled(ui->cbGridSnap->isChecked());
    prefs.setObjSnap(float(ui->sbObjectSnap->value()));
    prefs.setObjSnapEnabled(ui->cbObjectSnap->isChecked());

    prefs.autoSaveSeconds = ui->sbAutoSaveMinutes->value() * 60;
    prefs.autoCheckForUpdates = ui->cbAutoCheckForUpdates->isChecked();
    prefs.saveJobLog = ui->cbSaveJobLog->isChecked();
    prefs.ignoreStartIfMonitorOff = ui->cbIgnoreStartIfMonitorOff->isChecked();
    prefs.noStartKeyboardFocus = ui->cbNoStartKBFocus->isChecked();
    prefs.saveDragHandleStates = ui->cbSaveDragHandleEnableState->isChecked();
    prefs.enableRTL = ui->cbEnableRTL->isChecked();
    prefs.alwaysTextDlg = ui->cbAlwaysTextDlg->isChecked();

    // Code 0 is the fallback when no button is checked. The loop does not test for null, so
    // dxfUnitButton must supply a button for each code from 0 to 6.
    prefs.dxfUnits = 0;
    for (int code = 0; code < 7; ++code)
        if (ui->dxfUnitButton(code)->isChecked())
            prefs.dxfUnits = code;
    prefs.dxfAutoDetectUnits = ui->cbDxfAutoDetectUnits->isChecked();
    prefs.dxfExportArcs = ui->rb_dxf_ExportArcs->isChecked();
    prefs.dxfAutoClose = float(ui->sbAutoClose->value());
    prefs.dxfIgnoreText = ui->cbDxfIgnoreText->isChecked();
    prefs.svg96dpi = ui->rb_svg_96dpi->isChecked();
    prefs.svgAutoDpi = ui->cbSvgAutoDpi->isChecked();
    prefs.hpgl1000 = ui->rb_hpgl_1000->isChecked();

    prefs.defaultFontName = ui->fcFont->currentFont.family;
    // Asked for in millimetres whatever unit the box shows, matching how the constructor set it.
    prefs.defaultFontHeight = ui->sbDefaultFontHeight->valueInUnits(0, false);

    prefs.groupImportedShapes = ui->cbAutoGroupImportedFiles->isChecked();
    prefs.selectImportedShapes = ui->cbAutoSelectImportedFiles->isChecked();
    prefs.centerImportedShapes = ui->cbAutoCenterImportedFiles->isChecked();
    prefs.importHiddenAILayers = ui->cbImportHiddenAIShapes->isChecked();
    prefs.matchToolLayerColors = ui->cbMatchToolLayerColors->isChecked();
    prefs.outputTolerance = float(ui->sbOutputCurveTol->value());
    prefs.useDefaultCameraCapture = ui->rbUseDefaultCapture->isChecked();
    prefs.colorCameraView = ui->rbCamColor->isChecked();
    prefs.cameraRotate90 = ui->cbCameraRotate90->isChecked();

    // Narrowed to float before the comparison. The stored rates are compared as floats, and a
    // double such as 7.1 does not equal 7.1f, which would report a change on every OK.
    const float previewFps = float(ui->sbCameraPreviewFps->value());
    const float modeFps = float(ui->sbCameraModeFps->value());
    // Compared before the new rates overwrite the old ones. The event goes out after both are
    // stored, so a receiver that reads the preferences finds the new rates.
    const bool ratesKept = prefs.cameraPreviewFps == previewFps && prefs.cameraModeFps == modeFps;
    prefs.cameraPreviewFps = previewFps;
    prefs.cameraModeFps = modeFps;
    if (!ratesKept)
        LaserEvent::send(CameraSettingsChanged);

    // Without the record the box means nothing: start-up made no record to
    // keep the flag in.
    if (startupSettingsExist(state.settingsFolder)) {
        // Sent only when the box differs from the record, which the dialog does not write itself.
        // The event carries the address of this local, so a receiver has to read it before the
        // block ends.
        bool reuse = ui->cbAutoReuseVantor->isChecked();
        if (readStartupSettings(state.settingsFolder).reuseSingleInstance != reuse)
            LaserEvent_Arg::send(SingleInstanceChanged, &reuse);
    }

    prefs.optimize.cutSelected = ui->cbDefaultCutSelected->isChecked();
    prefs.optimize.useSelectedOrigin = ui->cbDefaultCutSelectedOrigin->isChecked();
    prefs.saveSelectionPrefsToProject = ui->cbSaveSelectionPrefsToProject->isChecked();
    prefs.saveJobOriginPrefsToProject = ui->cbSaveJobOriginPrefsToProject->isChecked();
    prefs.showCenterCross = ui->cbShowCenterCross->isChecked();

    prefs.setTheme(ui->cboTheme->currentText());
}
