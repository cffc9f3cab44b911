// The rotary set-up dialogs' shared rows and calculator.

#include "ui/galvo/rotary/rotarysetupdialog_shared.h"

#include "app/core/appstate.h"
#include "model/document/laserdevice.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

namespace {
// Builds the chuck and roller rows that the rotary dialogs share, and keeps diameter and
// circumference in step. The builders must run first, then connectSharedRows; a load ends in
// finishLoad, which brings up the rows for the rotary type. After that an edit in a calculator box
// reaches its handler, which records in diameterEdited which side was edited and calls the
// dialog's own recalculate. Lengths are held in mm and multiplied by the interface's length factor
// on their way into a box. While the updating flag is set, box changes do not count as edits.
QString trRotary(const char *text)
{
    return QCoreApplication::translate("RotarySetupDialog", text);
}
} // namespace

// The partner suffix goes in before the extension, so both types need a second picture under that
// exact name in the resources. A name that is not there gives a null pixmap and leaves the label
// empty.
QString rotaryTypePicture(bool chuck)
{
    const bool partner = appState().vendorKeys.contains(QStringLiteral("Marrowind"));
    QString path = chuck ? QStringLiteral(":/res/graphics/ChuckRotary") : QStringLiteral(":/res/graphics/RollerRotary");
    if (partner)
        path += QStringLiteral("-Marrowind");
    return path + QStringLiteral(".png");
}

void showRotaryType(const RotaryTypeRows &rows, bool chuck, float objectDiameter, QWidget *dialog)
{
    const float f = appState().uiUnits.lengthFactor;
    if (chuck) {
        rows.lblDiameter->setText(trRotary("Object Diameter"));
        rows.lblRollerDisclaimer->hide();
        rows.lblDiameter_2->setText(trRotary("-- unused --"));
        rows.lblDiameter_2->hide();
        rows.sbDiameter_2->hide();
        // The hidden box still emits valueChanged when its value changes, so this write reaches
        // the diameter handler and counts as a diameter edit unless updating is set.
        rows.sbDiameter_2->setValue(double(objectDiameter * f));
    } else {
        rows.lblDiameter->setText(trRotary("Roller Diameter"));
        rows.lblRollerDisclaimer->show();
        rows.lblDiameter_2->setText(trRotary("Object Diameter"));
        rows.lblDiameter_2->show();
        rows.sbDiameter_2->show();
    }
    rows.lblRotaryImage->setPixmap(QPixmap(rotaryTypePicture(chuck)));
    dialog->update();
}

// Results leave in mm through the two references, while the boxes hold display units. With a
// chuck, objectDiameter is left as it was, because the one diameter is already the object's.
void runRotaryCalculator(const RotaryCalculatorBoxes &boxes, bool chuck, bool diameterEdited, float &diameter,
                         float &objectDiameter)
{
    const float f = appState().uiUnits.lengthFactor;
    // For a 50 mm chuck shown in mm, the circumference box gets about 157.08. For a roller the
    // same sum uses the second box, so the roller's own diameter has no effect on the
    // circumference.
    if (diameterEdited) {
        diameter = float(boxes.sbDiameter->value()) / f;
        if (chuck) {
            boxes.sbCircumference->setValue(double(diameter * kRotaryPi * f));
        } else {
            objectDiameter = float(boxes.sbDiameter_2->value()) / f;
            boxes.sbCircumference->setValue(double(objectDiameter * kRotaryPi * f));
        }
        return;
    }
    // The display factor comes off first, then pi: 157.08 mm gives a diameter of about 50 mm. The
    // references keep this unrounded quotient, while the box rounds it to its decimals and holds
    // it to its range.
    const float c = float(boxes.sbCircumference->value()) / f / kRotaryPi;
    if (chuck) {
        diameter = c;
        boxes.sbDiameter->setValue(double(c * f));
    } else {
        diameter = float(boxes.sbDiameter->value()) / f;
        boxes.sbDiameter_2->setValue(double(c * f));
        objectDiameter = c;
    }
}

void showRotaryStepUnit(QLabel *label, QDoubleSpinBox *steps, int unit)
{
    // Degrees are the one unit with a fixed turn, so the box is locked there. Changing back to
    // another unit unlocks it but leaves 360 in it until something else is written.
    steps->setEnabled(unit != 1);
    switch (unit) {
    case 0:
        label->setText(trRotary("mm per rotation"));
        break;
    case 1:
        label->setText(trRotary("degrees per rotation"));
        steps->setValue(360.0);
        break;
    case 2:
        label->setText(trRotary("steps per rotation"));
        break;
    default:
        break;
    }
}

void setupRotaryLengthBox(QDoubleSpinBox *box, double maxMm, double stepMm, double minMm)
{
    const Units &units = appState().uiUnits;
    units.setupLengthSpinBox(box, minMm, maxMm, stepMm, 3);
    box->setSuffix(units.lengthAbbrev);
}

// The range is set before the value because a spin box clamps what it is given: under Qt's default
// maximum of 99.99, a start value of 100 would be cut. The decimals also come first, since
// setValue rounds to them.
QDoubleSpinBox *plainRotaryBox(QWidget *parent, const char *name, double max, double step, int decimals,
                               double value)
{
    auto *box = named(new QDoubleSpinBox(parent), name);
    box->setRange(0.0, max);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    box->setValue(value);
    return box;
}

// The class name comes from the virtual metaObject, so it is the derived dialog's only once that
// dialog's constructor is running. Called from a base constructor, it would look the texts up in
// the wrong context.
QString RotarySetupBase::ownTr(const char *text) const
{
    return QCoreApplication::translate(metaObject()->className(), text);
}

void RotarySetupBase::buildTypeBox()
{
    gbRotaryType = named(new QGroupBox(ownTr("Rotary Type"), this), "gbRotaryType");
    rbChuckRotary = named(new QRadioButton(ownTr("Chuck"), gbRotaryType), "rbChuckRotary");
    rbRollerRotary = named(new QRadioButton(ownTr("Roller"), gbRotaryType), "rbRollerRotary");
    rbChuckRotary->setChecked(true);
    auto *typeRow = new QHBoxLayout(gbRotaryType);
    typeRow->addWidget(rbChuckRotary);
    typeRow->addWidget(rbRollerRotary);
    cbEnableRotary = named(new QCheckBox(ownTr("Enable Rotary"), this), "cbEnableRotary");
}

void RotarySetupBase::buildTypeImage()
{
    lblRotaryImage = named(new QLabel(this), "lblRotaryImage");
    lblRotaryImage->setAlignment(Qt::AlignCenter);
    lblRotaryImage->setMaximumHeight(192);
    lblRotaryImage->setPixmap(QPixmap(QStringLiteral(":/res/graphics/ChuckRotary.png")));
}

void RotarySetupBase::buildCalculatorRows(const QString &rollerDisclaimer, double circumferenceMaxMm)
{
    lblStepsPerRot = named(new QLabel(ownTr("Steps per Rotation"), this), "lblStepsPerRot");
    // The ranges a device file's rotary values are held to as well. At 0
    // steps the rotary never turns and every line of the design burns over
    // the same one; a diameter of 0 turns the scaling off.
    const DeviceValueRange &steps = *findDeviceValueRange(u"rotarySteps");
    const DeviceValueRange &across = *findDeviceValueRange(u"rotaryDiameter");
    sbStepsPerRotation = plainRotaryBox(this, "sbStepsPerRotation", double(steps.high), 20.0, 2, 100.0);
    sbStepsPerRotation->setMinimum(double(steps.low));
    lblDiameter = named(new QLabel(ownTr("Roller or Object Diameter"), this), "lblDiameter");
    sbDiameter = plainRotaryBox(this, "sbDiameter", 1000.0, 5.0, 3, 50.0);
    lblRollerDisclaimer = named(new QLabel(rollerDisclaimer, this), "lblRollerDisclaimer");
    lblDiameter_2 = named(new QLabel(ownTr("Object Diameter"), this), "lblDiameter_2");
    sbDiameter_2 = plainRotaryBox(this, "sbDiameter_2", 1000.0, 5.0, 3, 50.0);
    lblCircumference = named(new QLabel(ownTr("Circumference"), this), "lblCircumference");
    sbCircumference = plainRotaryBox(this, "sbCircumference", circumferenceMaxMm, 5.0, 3, 0.0);
    // The length boxes were made with plain numbers; this second pass replaces their ranges and
    // steps with ones converted from mm to the interface unit, and adds the suffix.
    setupRotaryLengthBox(sbDiameter, double(across.high), 5.0, double(across.low));
    setupRotaryLengthBox(sbDiameter_2, double(across.high), 5.0, double(across.low));
    setupRotaryLengthBox(sbCircumference, circumferenceMaxMm, 5.0);
}

// The row advances after the second widget of a pair, so box and label share a line; the
// disclaimer spans both columns. Five rows are used: starting at 3, the caller gets 8 back.
int RotarySetupBase::addCalculatorRows(QGridLayout *grid, int row) const
{
    grid->addWidget(sbStepsPerRotation, row, 0);
    grid->addWidget(lblStepsPerRot, row++, 1);
    grid->addWidget(sbDiameter, row, 0);
    grid->addWidget(lblDiameter, row++, 1);
    grid->addWidget(lblRollerDisclaimer, row++, 0, 1, 2);
    grid->addWidget(sbDiameter_2, row, 0);
    grid->addWidget(lblDiameter_2, row++, 1);
    grid->addWidget(sbCircumference, row, 0);
    grid->addWidget(lblCircumference, row++, 1);
    return row;
}

// Call this after the builders, which create the senders. Connecting last also keeps the start
// values set there from running the handlers. The radios use clicked, which setChecked does not
// emit, so a type chosen by the program needs its handler called directly.
void RotarySetupBase::connectSharedRows()
{
    connect(rbChuckRotary, &QRadioButton::clicked, this, &RotarySetupBase::on_rbChuckRotary_clicked);
    connect(rbRollerRotary, &QRadioButton::clicked, this, &RotarySetupBase::on_rbRollerRotary_clicked);
    connect(sbDiameter, &QDoubleSpinBox::valueChanged, this, &RotarySetupBase::on_sbDiameter_valueChanged);
    connect(sbDiameter_2, &QDoubleSpinBox::valueChanged, this, &RotarySetupBase::on_sbDiameter_2_valueChanged);
    connect(sbCircumference, &QDoubleSpinBox::valueChanged, this, &RotarySetupBase::on_sbCircumference_valueChanged);
}

// The axis and settingsRead are set before recalculate so that it works with the new state. The
// row display waits for the event loop, and because the timer is tied to the dialog, it is dropped
// if the dialog is destroyed first.
void RotarySetupBase::finishLoad(int axis, bool read)
{
    setAxis(axis);
    settingsRead = read;
    recalculate();
    if (isChuck)
        QTimer::singleShot(0, this, &RotarySetupBase::on_rbChuckRotary_clicked);
    else
        QTimer::singleShot(0, this, &RotarySetupBase::on_rbRollerRotary_clicked);
}

void RotarySetupBase::on_rbChuckRotary_clicked()
{
    showRotaryType({lblDiameter, lblRollerDisclaimer, lblDiameter_2, sbDiameter_2, lblRotaryImage}, true,
                   objectDiameterMm(), this);
}

void RotarySetupBase::on_rbRollerRotary_clicked()
{
    showRotaryType({lblDiameter, lblRollerDisclaimer, lblDiameter_2, sbDiameter_2, lblRotaryImage}, false,
                   objectDiameterMm(), this);
}

void RotarySetupBase::on_sbDiameter_valueChanged(double)
{
    // Without this test, a circumference edit that writes the diameter box would come back here,
    // turn diameterEdited round and start another calculation from the rounded value.
    if (updating)
        return;
    diameterEdited = true;
    recalculate();
}

// Either diameter box counts as the diameter side; the calculator picks the one that matters from
// the rotary type. The value passed on is not used, since the boxes are read again.
void RotarySetupBase::on_sbDiameter_2_valueChanged(double value)
{
    on_sbDiameter_valueChanged(value);
}

void RotarySetupBase::on_sbCircumference_valueChanged(double)
{
    if (updating)
        return;
    diameterEdited = false;
    recalculate();
}

void RotarySetupBase::on_pbReadSettings_clicked()
{
    loadSettings();
}
