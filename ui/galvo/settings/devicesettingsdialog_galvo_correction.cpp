// The correction file and the calibrations of the galvo device settings: a
// lens-correction file either fixes the field (size and scale from the file)
// or supplies the distortion values; the three calibrations adjust the field
// size and the galvo scales.

#include "ui/galvo/settings/devicesettingsdialog_galvo.h"

#include "ui_devicesettingsdialog_galvo.h"

#include "CoreGui/laser/galvo/jcz/corfile.h"
#include "app/core/appstate.h"
#include "app/core/units.h"
#include "model/document/devicesettingread.h"
#include "model/document/laserdevice.h"
#include "ui/dialogs/devices/smalldevicedialogs.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/galvo/calibration/calibrategalvofielddialog.h"

#include <QFileInfo>

#include <cmath>

namespace {

// A field size read from outside: only a finite, positive one is usable.
bool usableFieldSize(double mm)
{
    // Both tests are needed, because infinity would pass the comparison alone, while zero and
    // negative sizes are finite.
    return std::isfinite(mm) && mm > 0.0;
}

} // namespace

// Switches the labels along with their boxes, so a locked value looks locked as a whole. It
// changes only the enabled state, so the numbers in the boxes stay as they are.
void DeviceSettingsDialog_Galvo::setDistortionEditable(bool editable)
{
    // The casts give the braced list one element type; labels and spin boxes mixed would leave
    // nothing to deduce.
    for (QWidget *w : {static_cast<QWidget *>(ui->lblG1_Bulge), static_cast<QWidget *>(ui->sbG1_Bulge),
                       static_cast<QWidget *>(ui->lblG1_Skew), static_cast<QWidget *>(ui->sbG1_Skew),
                       static_cast<QWidget *>(ui->lblG1_Trapezoid), static_cast<QWidget *>(ui->sbG1_Trapezoid),
                       static_cast<QWidget *>(ui->lblG2_Bulge), static_cast<QWidget *>(ui->sbG2_Bulge),
                       static_cast<QWidget *>(ui->lblG2_Skew), static_cast<QWidget *>(ui->sbG2_Skew),
                       static_cast<QWidget *>(ui->lblG2_Trapezoid), static_cast<QWidget *>(ui->sbG2_Trapezoid)})
        w->setEnabled(editable);
}

void DeviceSettingsDialog_Galvo::setFieldSizeEditable(bool editable)
{
    // The height follows the width and is never editable.
    ui->sbPageWidth->setEnabled(editable);
}

void DeviceSettingsDialog_Galvo::setScaleEditable(bool editable)
{
    // The calibrate buttons belong to this group because their result is written straight into the
    // scale boxes.
    for (QWidget *w : {static_cast<QWidget *>(ui->lblG1_Scale), static_cast<QWidget *>(ui->sbG1_Scale),
                       static_cast<QWidget *>(ui->pbCalibrateG1), static_cast<QWidget *>(ui->lblG2_Scale),
                       static_cast<QWidget *>(ui->sbG2_Scale), static_cast<QWidget *>(ui->pbCalibrateG2)})
        w->setEnabled(editable);
}

// Runs while loading, for a stored path that is not empty, and settles the two flags and the locks
// without filling in a value. loadSettings must call it before it fills the galvo rows, since
// correctionFixesField and corScaleOverride decide there where the scales and distortion values
// come from.
void DeviceSettingsDialog_Galvo::checkCorrectionFile()
{
    // Starting from false means that a file that is gone or damaged falls back to the values
    // stored in the device.
    correctionFixesField = false;
    if (isBoard("JCZFiber")) {
        CorFile file;
        file.setPath(ui->leCorFilePath->text());
        // All three must hold. A valid file without a table carries lens values only, so the flag
        // stays false and the galvo rows are filled from the device.
        correctionFixesField = file.isValid() && file.hasTable() && usableFieldSize(file.fieldSizeMm);
    } else if (isBoard("TVKFiber")) {
        // The TVK board reads the file itself; its field is the file's.
        correctionFixesField = true;
        // Only this board has its scales locked; a JCZ file with a table leaves them open to
        // editing.
        setScaleEditable(false);
    }
    // Any stored path locks the width and the distortion values.
    setFieldSizeEditable(false);
    // The override counts only together with a file that fixes the field: it lets the stored
    // scales stand in place of 100 percent. Without such a file loadSettings does not look at it.
    if (correctionFixesField)
        corScaleOverride = settingBool(*device, "CorScaleOverride", false);
    setDistortionEditable(false);
}

// Checks the chosen file completely before the first widget is touched, so a rejected file leaves
// path, flags and values as they were. Afterwards the flags and locks are set to suit the kind of
// file.
void DeviceSettingsDialog_Galvo::on_pbLoadCorFile_clicked()
{
    int filterIndex = 0;
    const QStringList paths = openExternalFileDialog(this, tr("Load Correction File"),
                                                     {tr("Correction File (*.cor)")}, filterIndex, QString(),
                                                     FileDialogOpenFile, QString(), QString());
    // Cancelling gives an empty list, which has to be tested before first() is called on it.
    if (paths.isEmpty() || !QFileInfo(paths.first()).isFile())
        return;
    const QString path = paths.first();

    if (isBoard("JCZFiber")) {
        CorFile file;
        file.setPath(path);
        if (!file.isValid())
            return;
        // A table decides between the two kinds of file: with one the field size comes from the
        // file, without one the lens values do.
        const bool fixesField = file.hasTable();
        // A field size that is not a length, or lens values that are not
        // numbers, make a damaged file: nothing changes.
        if (fixesField && !usableFieldSize(file.fieldSizeMm))
            return;
        // The lens values are checked only when they are going to be shown; a file with a table
        // never has them copied.
        if (!fixesField)
            for (double v : {file.galvo1Bulge, file.galvo2Bulge, file.galvo1Skew, file.galvo2Skew,
                             file.galvo1Trapezoid, file.galvo2Trapezoid})
                if (!std::isfinite(v))
                    return;
        // The first change to the dialog; everything that can refuse the file has to stay above
        // this line.
        ui->leCorFilePath->setText(path);
        if (fixesField) {
            correctionFixesField = true;
            corScaleOverride = false;
            // The file gives millimetres and the boxes show the current units. With a factor of
            // 1/25.4, a field of 254 mm is shown as 10.
            const double size = file.fieldSizeMm * appState().uiUnits.lengthFactor;
            ui->sbPageWidth->setValue(size);
            ui->sbPageHeight->setValue(size);
            // The file's field size goes with unscaled galvos, so both scales return to 100
            // percent and the override is dropped with them.
            ui->sbG1_Scale->setValue(100.0);
            ui->sbG2_Scale->setValue(100.0);
            // Resets all six values, so that none from an earlier lens file remains beside the
            // table.
            for (QDoubleSpinBox *box : {ui->sbG1_Bulge, ui->sbG2_Bulge, ui->sbG1_Skew, ui->sbG2_Skew,
                                        ui->sbG1_Trapezoid, ui->sbG2_Trapezoid})
                box->setValue(1.0);
            setFieldSizeEditable(false);
        } else {
            ui->sbG1_Bulge->setValue(file.galvo1Bulge);
            ui->sbG2_Bulge->setValue(file.galvo2Bulge);
            ui->sbG1_Skew->setValue(file.galvo1Skew);
            ui->sbG2_Skew->setValue(file.galvo2Skew);
            ui->sbG1_Trapezoid->setValue(file.galvo1Trapezoid);
            ui->sbG2_Trapezoid->setValue(file.galvo2Trapezoid);
            correctionFixesField = false;
            setFieldSizeEditable(true);
        }
        setDistortionEditable(false);
    } else if (isBoard("TVKFiber")) {
        // The contents are not read here, only the path is taken, so no size or scale can be
        // filled in from the file.
        ui->leCorFilePath->setText(path);
        correctionFixesField = true;
        corScaleOverride = false;
        setScaleEditable(false);
        setFieldSizeEditable(false);
        setDistortionEditable(false);
    }
}

void DeviceSettingsDialog_Galvo::on_pbClearCorFile_clicked()
{
    ui->leCorFilePath->clear();
    // The distortion boxes open with the values they hold at that moment, as a starting point for
    // editing by hand.
    setDistortionEditable(true);
}

// Takes 1 for the first galvo; any other number means the second. The result goes only into the
// scale box and reaches the device when the dialog is stored.
void DeviceSettingsDialog_Galvo::calibrateGalvoScale(int galvo)
{
    QCheckBox *isX = galvo == 1 ? ui->cbGalvo1IsX : ui->cbGalvo2IsX;
    QDoubleSpinBox *scale = galvo == 1 ? ui->sbG1_Scale : ui->sbG2_Scale;
    auto dialog = makeDialog<CalibrateSingleAxisDialog>(this);
    // The axis in the title follows the check box as it stands now, including a swap that has not
    // been saved.
    const QString axis = isX->isChecked() ? tr("X axis") : tr("Y axis");
    dialog->setTitle(galvo == 1 ? tr("Calibrate Galvo 1 (%1)").arg(axis) : tr("Calibrate Galvo 2 (%1)").arg(axis));
    dialog->setCurrent(scale->value());
    // A result of exactly zero is treated like a cancelled dialog, since a scale of zero would
    // flatten the axis.
    if (execDialog(*dialog) == QDialog::Accepted && dialog->adjusted() != 0.0)
        scale->setValue(dialog->adjusted());
}

void DeviceSettingsDialog_Galvo::on_pbCalibrateG1_clicked()
{
    calibrateGalvoScale(1);
}

void DeviceSettingsDialog_Galvo::on_pbCalibrateG2_clicked()
{
    calibrateGalvoScale(2);
}

// Starts from the values on screen, saved or not, and passes the units along because the width is
// given as displayed. When the calibration returns false, no box changes.
void DeviceSettingsDialog_Galvo::on_pbCalibrateField_clicked()
{
    GalvoFieldSize result;
    if (!calibrateGalvoField(this, float(ui->sbPageWidth->value()), float(ui->sbG1_Scale->value()),
                             float(ui->sbG2_Scale->value()), appState().uiUnits, result))
        return;
    // The width goes in before the height: the height follows the width, so writing it last lets
    // the calibrated height stand.
    ui->sbPageWidth->setValue(result.width);
    ui->sbPageHeight->setValue(result.height);
    ui->sbG1_Scale->setValue(result.galvo1ScalePercent);
    ui->sbG2_Scale->setValue(result.galvo2ScalePercent);
}
