// The galvo field size dialog and its opener.

#include "ui/galvo/calibration/calibrategalvofielddialog.h"

#include "app/core/units.h"
#include "ui/galvo/calibration/calibrationboxes.h"
#include "ui/dialogs/dialogfactory.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Scales both galvo factors in step with an edited field size and shows them as they change.
// calibrateGalvoField fills the dialog's fractions from the caller's percentages, derives the
// largest field, runs the dialog and copies the results back on OK. In between, an edit of
// sbNewField goes through on_sbNewField_valueChanged, which limits the value, recomputes both
// scales from the starting ones and calls updateDisplay. The starting values have to be set before
// the first edit, since each recompute divides by currentField.
QDoubleSpinBox *box(const char *name, int decimals, double min, double max, double value, const QString &suffix,
                    bool readOnly, QWidget *parent)
{
    QDoubleSpinBox *b = calibrationBox(name, decimals, min, max, 1.0, value, suffix, parent);
    if (readOnly) {
        b->setEnabled(false);
        b->setReadOnly(true);
        b->setButtonSymbols(QAbstractSpinBox::NoButtons);
    }
    return b;
}

} // namespace

CalibrateGalvoFieldDialog::CalibrateGalvoFieldDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CalibrateGalvoFieldDialog"));
    setWindowTitle(tr("Adjust Galvo Field Size"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(364, 238);

    auto *form = new QFormLayout(this);
    sbCurrentField = box("sbCurrentField", 3, 10, 1000, 10, tr("mm"), true, this);
    sbMaximumField = box("sbMaximumField", 3, 10, 1000, 10, tr("mm"), true, this);
    sbNewField = box("sbNewField", 3, 10, 1000, 10, tr("mm"), false, this);
    sbG1Scale = box("sbG1Scale", 4, 0, 500, 100, tr("%"), true, this);
    sbG2Scale = box("sbG2Scale", 4, 0, 500, 100, tr("%"), true, this);
    const QString maximumTip = tr("The maximum usable field size, based on your current field and scale factors");
    const QString newTip = tr("Enter the size you would like to use, up to the maximum field size shown below");
    sbMaximumField->setToolTip(maximumTip);
    sbNewField->setToolTip(newTip);
    auto *maximumLabel = new QLabel(tr("Maximum Field Size:"), this);
    maximumLabel->setToolTip(maximumTip);
    auto *newLabel = new QLabel(tr("New Field Size:"), this);
    newLabel->setToolTip(newTip);
    form->addRow(tr("Current Field Size:"), sbCurrentField);
    form->addRow(maximumLabel, sbMaximumField);
    form->addRow(newLabel, sbNewField);
    form->addRow(tr("Adjusted Galvo 1 Scale:"), sbG1Scale);
    form->addRow(tr("Adjusted Galvo 2 Scale:"), sbG2Scale);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // Connects on_sbNewField_valueChanged by the object name that calibrationBox gave the box, so
    // this comes after the boxes exist; renaming the box or the slot alone breaks the link.
    QMetaObject::connectSlotsByName(this);
}

void CalibrateGalvoFieldDialog::updateDisplay()
{
    {
        // updateDisplay is itself called from the box's slot; without the blocker a limited value
        // written back here would enter that slot again.
        const QSignalBlocker blocker(sbNewField);
        sbNewField->setValue(newField);
    }
    sbCurrentField->setValue(currentField);
    sbG1Scale->setValue(newGalvo1Scale * 100.0f);
    sbG2Scale->setValue(newGalvo2Scale * 100.0f);
}

void CalibrateGalvoFieldDialog::on_sbNewField_valueChanged(double)
{
    newField = float(sbNewField->value());
    if (newField > maximumField)
        newField = maximumField;
    // The floor is applied last, so it wins over a maximumField below 1 and the ratio stays above
    // zero.
    if (newField < 1.0f)
        newField = 1.0f;
    // The ratio is taken from the starting field and scales, not from the last result, so repeated
    // edits don't add up: going from 100 to 110 and back gives the first scales again.
    const float r = newField / currentField;
    newGalvo1Scale = r * galvo1Scale;
    newGalvo2Scale = r * galvo2Scale;
    updateDisplay();
}

bool calibrateGalvoField(QWidget *parent, float fieldWidth, float galvo1ScalePercent, float galvo2ScalePercent,
                         const Units &units, GalvoFieldSize &out)
{
    std::unique_ptr<CalibrateGalvoFieldDialog> dialog = makeDialog<CalibrateGalvoFieldDialog>(parent);
    dialog->currentField = dialog->newField = fieldWidth;
    dialog->galvo1Scale = dialog->newGalvo1Scale = galvo1ScalePercent / 100.0f;
    dialog->galvo2Scale = dialog->newGalvo2Scale = galvo2ScalePercent / 100.0f;
    for (QDoubleSpinBox *b : {dialog->sbCurrentField, dialog->sbNewField}) {
        units.setupLengthSpinBox(b, 10, 15000, 10, 2);
        b->setSuffix(units.lengthAbbrev);
    }
    // The galvo with the larger scale reaches 100 % first and sets the limit. With a field of 100
    // and scales of 80 % and 50 %, the maximum is 1 / 0.8 * 100 = 125, where the scales become 100
    // % and 62.5 %.
    dialog->maximumField =
        (1.0f / std::max(dialog->galvo1Scale, dialog->galvo2Scale)) * dialog->currentField;
    dialog->sbMaximumField->setValue(dialog->maximumField);
    {
        // Lowering the maximum can clip the box's value, and the slot would then overwrite
        // newField; updateDisplay puts the real starting value in afterwards.
        const QSignalBlocker blocker(dialog->sbNewField);
        dialog->sbNewField->setMaximum(dialog->maximumField);
    }
    dialog->updateDisplay();
    if (execDialog(*dialog) != QDialog::Accepted)
        return false;
    out.width = out.height = dialog->newField;
    out.galvo1ScalePercent = dialog->newGalvo1Scale * 100.0f;
    out.galvo2ScalePercent = dialog->newGalvo2Scale * 100.0f;
    return true;
}
