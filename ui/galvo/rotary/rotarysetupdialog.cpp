// The rotary set-up of G-code and DSP machines.

#include "ui/galvo/rotary/rotarysetupdialog.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/statictables.h"
#include "app/core/point2.h"
#include "job/joboptions.h"
#include "model/document/laserdevice.h"
#include "ui/galvo/galvowindowhost.h"
#include "ui/galvo/rotary/rotarysetupdialog_shared.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

// Lets the user edit the rotary settings of G-code and DSP machines, and hands them over only when
// the dialog is accepted. The first show calls loadSettings(), which fills the members from the
// protocol and the device and then the form from the members. Edits flow back through
// recalculate(), which reads the boxes and runs the shared calculator. The updating flag turns
// recalculate() away while code is filling the form. On OK, done() collects the form and closes
// once the protocol has taken the values. The Test button borrows the controller for one frame and
// then puts the held values back.
RotarySetupDialog::RotarySetupDialog(QWidget *parent) : RotarySetupBase(parent)
{
    updating = true;
    setObjectName(QStringLiteral("RotarySetupDialog"));
    setWindowTitle(tr("Rotary Setup"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/rotate-rotary.png")));
    resize(464, 464);
    setStyleSheet(switchCheckBoxStyleSheet());

    buildTypeBox();
    cbMirrorOutput = named(new QCheckBox(tr("Mirror Output to Rotary"), this), "cbMirrorOutput");
    cbMirrorOutput->setToolTip(tr("When enabled, vertically flips all output to the rotary.\nReverses the output "
                                  "without re-wiring, or turning the machine."));
    buildTypeImage();

    gbRotaryAxis = named(new QGroupBox(tr("Rotary Axis"), this), "gbRotaryAxis");
    rb_AxisY = named(new QRadioButton(tr("Y Axis"), gbRotaryAxis), "rb_AxisY");
    rb_AxisZ = named(new QRadioButton(tr("Z Axis"), gbRotaryAxis), "rb_AxisZ");
    rb_AxisAU = named(new QRadioButton(tr("A Axis"), gbRotaryAxis), "rb_AxisAU");
    rb_AxisBV = named(new QRadioButton(tr("B Axis"), gbRotaryAxis), "rb_AxisBV");
    // Matches the default axis of 1, so selectedAxis() and the member agree before anything is
    // loaded.
    rb_AxisY->setChecked(true);
    lblCustomAxis = named(new QLabel(tr("<html><head/><body><p align=\"center\">Axis configured in<br/>Custom "
                                        "GCode</p></body></html>"),
                                     gbRotaryAxis),
                          "lblCustomAxis");
    lblCustomAxis->hide();
    auto *axisColumn = new QVBoxLayout(gbRotaryAxis);
    // The casts give the braced list a single element type, which the loop needs. The label shares
    // the radios' column, so loadSettings() can swap one for the other without a new layout.
    for (QWidget *w : {static_cast<QWidget *>(rb_AxisY), static_cast<QWidget *>(rb_AxisZ),
                       static_cast<QWidget *>(rb_AxisAU), static_cast<QWidget *>(rb_AxisBV),
                       static_cast<QWidget *>(lblCustomAxis)})
        axisColumn->addWidget(w);
    pbTest = named(new QPushButton(tr("Test"), this), "pbTest");

    buildCalculatorRows(tr("For a roller rotary the values below are not required.\nThis is just a useful "
                           "calculator."),
                        3150.0);

    lblStatus = named(new QLabel(tr("Status"), this), "lblStatus");
    lblStatus->setFrameShape(QFrame::Panel);
    lblStatus->setFrameShadow(QFrame::Sunken);
    pbReadSettings = named(new QPushButton(tr("Read Settings"), this), "pbReadSettings");
    buttonBox = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "buttonBox");

    auto *grid = new QGridLayout;
    addCalculatorRows(grid, 0);

    auto *left = new QVBoxLayout;
    left->addWidget(gbRotaryType);
    left->addWidget(cbEnableRotary);
    left->addWidget(cbMirrorOutput);
    left->addWidget(lblRotaryImage);
    auto *right = new QVBoxLayout;
    right->addWidget(gbRotaryAxis);
    right->addWidget(pbTest);
    right->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(lblStatus, 1);
    statusRow->addWidget(pbReadSettings);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(grid);
    outer->addLayout(statusRow);
    outer->addWidget(buttonBox);

    connectSharedRows();
    connect(pbTest, &QPushButton::clicked, this, &RotarySetupDialog::on_pbTest_clicked);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &RotarySetupDialog::on_buttonBox_accepted);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(rb_AxisY, &QRadioButton::clicked, this, &RotarySetupDialog::on_rb_AxisY_clicked);
    connect(rb_AxisZ, &QRadioButton::clicked, this, &RotarySetupDialog::on_rb_AxisZ_clicked);
    connect(rb_AxisAU, &QRadioButton::clicked, this, &RotarySetupDialog::on_rb_AxisAU_clicked);
    connect(rb_AxisBV, &QRadioButton::clicked, this, &RotarySetupDialog::on_rb_AxisBV_clicked);
    connect(sbStepsPerRotation, &QDoubleSpinBox::valueChanged, this,
            &RotarySetupDialog::on_sbStepsPerRotation_valueChanged);
    connect(pbReadSettings, &QPushButton::clicked, this, &RotarySetupDialog::on_pbReadSettings_clicked);
    updating = false;
}

// Later checks override earlier ones: with A checked the sum gives 1 and is then replaced by 3.
// With no radio checked the result is 1. Hidden radios still count, so under custom G-code the
// last checked one decides.
int RotarySetupDialog::selectedAxis() const
{
    int a = 1 + (rb_AxisZ->isChecked() ? 1 : 0);
    if (rb_AxisAU->isChecked())
        a = 3;
    if (rb_AxisBV->isChecked())
        a = 4;
    return a;
}

// Unit code 1 means one turn is 360 units, so callers pin stepsPerRotation to 360 whatever the box
// holds. Without a protocol the answer is false and the box's value stands.
bool RotarySetupDialog::degreesAxis(int a) const
{
    return protocol && protocol->rotaryAxisUnits(a) == 1;
}

// Starts from fixed defaults, so a load without a device or protocol shows 360 steps and 50 mm
// instead of values from an earlier load.
void RotarySetupDialog::loadSettings()
{
    rotaryEnabled = false;
    diameterEdited = true;
    axis = 1;
    stepsPerRotation = 360.0f;
    diameter = 50.0f;
    objectDiameter = 50.0f;
    bool ok = false;
    if (device && protocol) {
        int32_t readAxis = axis;
        if (protocol->supportsRotaryReadBack()) {
            ok = protocol->rotarySettings(rotaryEnabled, readAxis, stepsPerRotation, diameter);
            lblStatus->setText(ok ? tr("Settings read from controller successfully")
                                  : tr("Error: Settings could not be read from controller"));
        } else {
            // Without read-back the call's result is ignored and the load counts as good; the
            // status text is left alone.
            ok = true;
            protocol->rotarySettings(rotaryEnabled, readAxis, stepsPerRotation, diameter);
        }
        axis = readAxis;
        device->getSettingBool("mirrorRotaryOutput", mirrorOutput);
        device->getSettingBool("rotaryIsChuck", isChuck);
        device->getSettingFloat("rotaryObjDiameter", objectDiameter);
    }

    // Filling the widgets raises change signals. If recalculate() ran on them, it would copy boxes
    // not yet filled over the members just loaded.
    updating = true;
    (isChuck ? rbChuckRotary : rbRollerRotary)->setChecked(true);
    cbMirrorOutput->setChecked(mirrorOutput);
    cbEnableRotary->setChecked(rotaryEnabled);
    QRadioButton *const radios[] = {rb_AxisY, rb_AxisZ, rb_AxisAU, rb_AxisBV};
    // An axis outside 1 to 4 has no radio, so the earlier choice stays checked and the array is
    // not indexed out of range.
    if (axis >= 1 && axis <= 4)
        radios[axis - 1]->setChecked(true);
    // Undoes the hiding done by an earlier load, because the checks below hide widgets again but
    // do not show the radios.
    for (QRadioButton *r : radios)
        r->show();
    lblCustomAxis->hide();
    if (protocol) {
        for (int a = 1; a <= 4; ++a)
            radios[a - 1]->setEnabled(protocol->supportsRotaryAxis(a));
        if (!protocol->supportsRotaryAxis(4))
            rb_AxisBV->hide();
        if (protocol->isCustomGCode()) {
            lblCustomAxis->show();
            for (QRadioButton *r : radios)
                r->hide();
        }
    }
    const float f = appState().uiUnits.lengthFactor;
    // This can call on_sbStepsPerRotation_valueChanged(), which updating does not hold off and
    // which asks selectedAxis(). The axis radio therefore has to be set before this line.
    sbStepsPerRotation->setValue(double(stepsPerRotation));
    sbDiameter->setValue(double(diameter * f));
    // The object diameter is filled in for a roller only, in step with done(), which stores it
    // only for a roller.
    if (!isChuck)
        sbDiameter_2->setValue(double(objectDiameter * f));
    updating = false;
    finishLoad(axis, ok);
}

// Takes chuck or roller, the steps and the diameters from the form into the members;
// on_pbTest_clicked() and done() call it to get current values. The updating flag also stops
// re-entry when the calculator changes a box. The axis member is not touched.
void RotarySetupDialog::recalculate()
{
    if (updating)
        return;
    isChuck = rbChuckRotary->isChecked();
    const int a = selectedAxis();
    updating = true;
    stepsPerRotation = float(sbStepsPerRotation->value());
    if (degreesAxis(a))
        stepsPerRotation = 360.0f;
    runRotaryCalculator({sbDiameter, sbDiameter_2, sbCircumference}, isChuck, diameterEdited, diameter,
                        objectDiameter);
    updating = false;
}

void RotarySetupDialog::setAxis(int a)
{
    if (!protocol)
        return;
    showRotaryStepUnit(lblStepsPerRot, sbStepsPerRotation, protocol->rotaryAxisUnits(a));
}

// Writes the form's values to the controller, frames a rectangle one turn long and then writes
// back the values held at the click.
void RotarySetupDialog::on_pbTest_clicked()
{
    if (!device)
        return;
    // These copies must come before recalculate(), which overwrites isChuck, stepsPerRotation and
    // diameter.
    const bool keptChuck = isChuck;
    const bool keptEnabled = rotaryEnabled;
    const int keptAxis = axis;
    const float keptSteps = stepsPerRotation;
    const float keptDiameter = diameter;
    const int a = selectedAxis();
    recalculate();
    // Rotary output is switched on for the test even if its checkbox is off. A missing protocol
    // ends in the same message as a refused write.
    if (!protocol || !protocol->setRotarySettings(true, a, stepsPerRotation, diameter)) {
        lblStatus->setText(tr("Error: Settings could not be written to controller"));
        return;
    }
    // One side of the rectangle is the circumference, so a 50 mm diameter gives 20 by about 157.08
    // mm and the object turns once.
    const float c = diameter * kRotaryPi;
    const QList<Point2> path{Point2(0.0f, 0.0f), Point2(20.0f, 0.0f), Point2(20.0f, c), Point2(0.0f, c)};
    JobOptions options;
    options.originX = 0.0f;
    options.originY = 0.0f;
    options.startFromMode = StartFromMode::CurrentPosition;
    options.alignH = 0;
    options.alignV = 2;
    options.rotaryMode = 1;
    // Axis, steps and diameter repeat what was just written to the controller, so the frame is
    // built with the same values.
    options.rotaryAxis = a;
    options.rotarySteps = stepsPerRotation;
    options.rotaryDiameter = diameter;
    // The result is kept rather than reported here, because the settings must be put back whether
    // or not the frame ran.
    const bool framed = protocol->frame(path, frameOptionsFromJob(options), 30.0f, 0.0f, false, false);
    // Settings left on the controller outweigh a frame that did not run.
    if (!protocol->setRotarySettings(keptEnabled, keptAxis, keptSteps, keptDiameter))
        lblStatus->setText(tr("Error: Settings could not be restored to controller after test run"));
    else if (!framed)
        lblStatus->setText(tr("Error: The controller did not take the test frame"));
    isChuck = keptChuck;
}

// accept() goes through done(), which can leave the dialog open if the settings are refused.
void RotarySetupDialog::on_buttonBox_accepted()
{
    accept();
}

// The clicked signal comes from the user, not from setChecked(), so loadSettings() does not reach
// these four slots and passes its axis to finishLoad() instead.
void RotarySetupDialog::on_rb_AxisY_clicked()
{
    setAxis(1);
}

void RotarySetupDialog::on_rb_AxisZ_clicked()
{
    setAxis(2);
}

void RotarySetupDialog::on_rb_AxisAU_clicked()
{
    setAxis(3);
}

void RotarySetupDialog::on_rb_AxisBV_clicked()
{
    setAxis(4);
}

void RotarySetupDialog::on_sbStepsPerRotation_valueChanged(double value)
{
    stepsPerRotation = float(value);
    if (degreesAxis(selectedAxis()))
        stepsPerRotation = 360.0f;
}

// Once settingsRead is set, showing the dialog again, such as after minimising it, keeps the
// user's edits instead of loading over them.
void RotarySetupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (settingsRead)
        return;
    if (protocol && !protocol->supportsRotaryReadBack()) {
        lblStatus->hide();
        pbReadSettings->hide();
    }
    loadSettings();
}

// A cancelled dialog, or one whose settings were not read, closes without writing, so bare
// defaults cannot replace stored values.
void RotarySetupDialog::done(int result)
{
    if (result != QDialog::Accepted || !settingsRead) {
        QDialog::done(result);
        return;
    }
    rotaryEnabled = cbEnableRotary->isChecked();
    mirrorOutput = cbMirrorOutput->isChecked();
    const int a = selectedAxis();
    recalculate();
    if (device) {
        device->setSettingBool("mirrorRotaryOutput", mirrorOutput);
        device->setSettingBool("rotaryIsChuck", isChuck);
        // With a chuck the stored object diameter is left as it was, ready for a change back to a
        // roller.
        if (!isChuck)
            device->setSettingFloat("rotaryObjDiameter", objectDiameter);
    }
    if (protocol && protocol->setRotarySettings(rotaryEnabled, a, stepsPerRotation, diameter)) {
        // The output is mirrored only while the rotary is on too, and the host is told only after
        // the protocol has accepted the settings. There may be no host window.
        if (GalvoWindowHost *host = galvoWindowHost())
            host->setRotaryOutputMirror(rotaryEnabled && mirrorOutput);
        QDialog::done(result);
        return;
    }
    // Reached without calling QDialog::done(), so the dialog stays open and the user can try again
    // or cancel.
    lblStatus->setText(tr("Error: Settings could not be written to controller"));
}
