// The settings dialog's controls that act while it is open: the unit
// buttons, the slider labels and previews, the move increments and the SHX
// folder buttons.

#include "ui/dialogs/settings/settingsdialog.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/settings/settingsdialogform.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/widgets/qnumentry.h"

#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

namespace {

// Null while the program has no canvas, so callers test it before applying a size or reloading
// fonts.
CanvasHost *windowHost()
{
    EditWindow *canvas = programCanvas();
    return canvas ? canvas->host() : nullptr;
}

// Dereferences without a test, so the handlers below need the preferences to exist while the
// dialog is open.
AppPrefs &prefs() { return *appState().prefs; }

// A value label's text with its disambiguation.
struct LabelText
{
    const char *source;
    // Part of the translation lookup: tr must be given the same comment as the QT_TRANSLATE_NOOP3
    // entry, or it finds no translation and shows the source text.
    const char *comment;
};

} // namespace

void SettingsDialog::on_hsCurveQuality_valueChanged(int value)
{
    // Indexed by the slider's step, worst first, in line with curveQualityIndex: step 3 reads
    // "Perfect" and is stored as a tolerance of 0.5.
    static const LabelText names[] = {QT_TRANSLATE_NOOP3("SettingsDialog", "Low", "curve quality"),
                                        QT_TRANSLATE_NOOP3("SettingsDialog", "Medium", "curve quality"),
                                        QT_TRANSLATE_NOOP3("SettingsDialog", "High", "curve quality"),
                                        QT_TRANSLATE_NOOP3("SettingsDialog", "Perfect", "curve quality")};
    // A step outside the table clears the label and does not read past the array.
    ui->lblCurveQuality->setText(value >= 0 && value < 4 ? tr(names[value].source, names[value].comment) : QString());
}

// The modes 1 and 3 are the same ones OK stores as the default unit.
void SettingsDialog::on_rbUnitMM_clicked() { UpdateUnits(1); }

void SettingsDialog::on_rbUnitIN_clicked() { UpdateUnits(3); }

// Switches the whole program's interface unit at once and shows the same lengths in the new one.
// The grid boxes are not stored until OK, so their millimetres are taken from the boxes and not
// from the preferences.
void SettingsDialog::UpdateUnits(int mode)
{
    Units &units = appState().uiUnits;
    // Both boxes must be read before setMode, while lengthFactor still belongs to the numbers on
    // show. Since units is a reference, the same member gives the new factor afterwards: 25.4 at a
    // factor of 1 becomes 1 at 1/25.4.
    const float gridSpacingMm = float(ui->sbGridSpacing->value()) / units.lengthFactor;
    const float gridSnapMm = float(ui->sbGridSnap->value()) / units.lengthFactor;

    units.setMode(mode);

    units.setupLengthSpinBox(ui->sbGridSpacing, 0, 100, 1, 2);
    units.setupLengthSpinBox(ui->sbGridSnap, 0, 100, 1, 2);
    ui->sbGridSpacing->setValue(double(gridSpacingMm * units.lengthFactor));
    ui->sbGridSnap->setValue(double(gridSnapMm * units.lengthFactor));

    ui->sbDefaultFontHeight->setUnitMode(mode > 1 ? 1 : 0);
    ui->sbDefaultFontHeight->setValueInUnits(prefs().defaultFontHeight, 0);

    // The increments follow the new unit too: left showing the old unit's
    // numbers, the next edit would be stored up to 25.4 times off.
    showMoveIncrements();
}

// Shows the stored increments again without going through their handlers, unlike the first load in
// the constructor.
void SettingsDialog::showMoveIncrements()
{
    const Units &units = appState().uiUnits;
    const AppPrefs &p = prefs();
    const std::pair<QDoubleSpinBox *, float> boxes[] = {
        {ui->sbControlIncrement, p.controlMoveIncrement},
        {ui->sbNormalIncrement, p.normalMoveIncrement},
        {ui->sbShiftIncrement, p.shiftMoveIncrement},
    };
    for (const auto &[box, mm] : boxes) {
        // Covers the setup as well as the value, since either can make the box emit valueChanged.
        // The handler would then overwrite the stored millimetres with a number rounded for
        // display, and repeated unit switches would let it drift.
        const QSignalBlocker blocker(box);
        units.setupLengthSpinBox(box, 0, 100, 1, 2);
        box->setValue(double(mm * units.lengthFactor));
    }
}

// Stored as soon as it is edited, back in millimetres: 0.5 at a factor of 1/25.4 becomes 12.7. The
// other two increments work the same way.
void SettingsDialog::on_sbControlIncrement_valueChanged(double value)
{
    prefs().controlMoveIncrement = float(value) / appState().uiUnits.lengthFactor;
}

void SettingsDialog::on_sbNormalIncrement_valueChanged(double value)
{
    prefs().normalMoveIncrement = float(value) / appState().uiUnits.lengthFactor;
}

void SettingsDialog::on_sbShiftIncrement_valueChanged(double value)
{
    prefs().shiftMoveIncrement = float(value) / appState().uiUnits.lengthFactor;
}

void SettingsDialog::on_hsNodeSize_valueChanged(int value)
{
    static const LabelText names[] = {
        QT_TRANSLATE_NOOP3("SettingsDialog", "Normal", "node size display"),
        QT_TRANSLATE_NOOP3("SettingsDialog", "Medium", "node size display"),
        QT_TRANSLATE_NOOP3("SettingsDialog", "Large", "node size display"),
        QT_TRANSLATE_NOOP3("SettingsDialog", "Largest", "node size display")};
    ui->lblNodeSize->setText(value >= 0 && value < 4 ? tr(names[value].source, names[value].comment) : QString());
    // Written before the repaint is sent, so the canvas can draw with the new size. This is only a
    // preview until OK: the destructor restores the saved size.
    prefs().nodeCursorSize = value;
    LaserEvent::send(RepaintCanvas);
}

void SettingsDialog::on_hsIconSize_valueChanged(int value)
{
    static const LabelText names[] = {
        QT_TRANSLATE_NOOP3("SettingsDialog", "Smallest", "tool icon size"),
        QT_TRANSLATE_NOOP3("SettingsDialog", "Smaller", "tool icon size"),
        QT_TRANSLATE_NOOP3("SettingsDialog", "Normal", "tool icon size"),
        QT_TRANSLATE_NOOP3("SettingsDialog", "Larger", "tool icon size"),
        QT_TRANSLATE_NOOP3("SettingsDialog", "Large", "tool icon size"),
        QT_TRANSLATE_NOOP3("SettingsDialog", "Very Large", "tool icon size"),
        QT_TRANSLATE_NOOP3("SettingsDialog", "Largest", "tool icon size")};
    // High-DPI sizes come from a range set by the preferences, so the bare number is shown. The
    // names fit only the ordinary steps 0 to 6.
    if (prefs().highDpi)
        ui->lblIconSize->setText(tr("%1", "tool icon size").arg(value));
    else
        ui->lblIconSize->setText(value >= 0 && value < 7 ? tr(names[value].source, names[value].comment) : QString());
    // Resizes the window's buttons at once, while the preference itself is stored on OK.
    if (CanvasHost *host = windowHost())
        host->setToolButtonSize(value);
}

void SettingsDialog::on_hsFontSize_valueChanged(int value)
{
    // Ordinary sizes up to 7 all read "Default", and 8 shows as "8". In high DPI the value is an
    // offset, so small numbers are meaningful and are shown as they are.
    if (value <= 7 && !prefs().highDpi)
        ui->lblFontSize->setText(tr("Default"));
    else
        ui->lblFontSize->setText(tr("%1").arg(value));
}

// The font is applied only when the slider is let go; while it is dragged just the label follows.
void SettingsDialog::on_hsFontSize_sliderReleased()
{
    const int value = ui->hsFontSize->value();
    on_hsFontSize_valueChanged(value);
    if (CanvasHost *host = windowHost())
        host->applyFontSize(float(value));
}

// An empty folder means none is configured, and there is then nothing for the Clear button to do.
void SettingsDialog::showShxPath()
{
    const QString &path = prefs().shxFontFolder;
    ui->lblSHXPath->setText(path.isEmpty() ? tr("No SHX Font Path Configured") : path);
    ui->pbClearSHXFonts->setEnabled(!path.isEmpty());
}

void SettingsDialog::on_pbSetSHXPath_clicked()
{
    AppPrefs &p = prefs();
    // Holding Shift turns the button into Clear, but only when a folder is set; otherwise the
    // chooser opens as usual.
    if (!p.shxFontFolder.isEmpty() && (heldKeyboardModifiers() & Qt::ShiftModifier)) {
        on_pbClearSHXFonts_clicked();
        ui->pbClearSHXFonts->setEnabled(!p.shxFontFolder.isEmpty());
        return;
    }

    // Starts in the current folder, or in the last import folder when none is set.
    QFileDialog dialog(this, tr("Select SHX Font Directory"),
                       p.shxFontFolder.isEmpty() ? p.lastImportPath : p.shxFontFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, false);
    // setOptions replaces the whole set of options, so ShowDirsOnly stays off here too.
    if (p.bypassSystemDialogs)
        dialog.setOptions(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted) {
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.size() == 1) {
            p.shxFontFolder = chosen.first();
            ui->lblSHXPath->setText(p.shxFontFolder);
        }
        // The reload comes after the new folder is stored, and runs on every accepted choice, even
        // when the same folder is picked again.
        if (CanvasHost *host = windowHost())
            host->loadShxFonts();
    }
    ui->pbClearSHXFonts->setEnabled(!p.shxFontFolder.isEmpty());
}

void SettingsDialog::on_pbClearSHXFonts_clicked()
{
    AppPrefs &p = prefs();
    if (p.shxFontFolder.isEmpty())
        return;
    // The folder is cleared only on a true answer; otherwise the folder and the loaded fonts stay
    // as they are.
    if (showAlertWarning(tr("Confirm Clear SHX Fonts"),
                         tr("Are you sure you want to clear the SHX font directory?"), true, false, this)) {
        p.shxFontFolder.clear();
        ui->lblSHXPath->setText(tr("No SHX Font Path Configured"));
        if (CanvasHost *host = windowHost())
            host->loadShxFonts();
    }
    ui->pbClearSHXFonts->setEnabled(!p.shxFontFolder.isEmpty());
}
