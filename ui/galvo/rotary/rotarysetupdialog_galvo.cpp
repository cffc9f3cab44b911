// The rotary set-up of galvo markers.

#include "ui/galvo/rotary/rotarysetupdialog_galvo.h"

#include "CoreGui/laser/galvo/galvosettings.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/statictables.h"
#include "ui/galvo/rotary/rotarysetupdialog_shared.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

// Edits the galvo rotary record: split sizes, wrapped axis, steps, diameters and motor speeds.
// loadSettings() copies the stored record into config and then into the form, recalculate() brings
// steps and diameters back from the boxes, and done() collects the rest and merges config into a
// freshly read record. While updating is set, recalculate() does nothing, so code can fill boxes
// without triggering it. The Test button works straight from the boxes and stores nothing; it
// turns the motor one revolution and back, blocking the GUI thread while it waits.
RotarySetupDialog_Galvo::RotarySetupDialog_Galvo(QWidget *parent) : RotarySetupBase(parent)
{
    updating = true;
    setObjectName(QStringLiteral("RotarySetupDialog_Galvo"));
    setWindowTitle(tr("Rotary Setup"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/rotate-rotary.png")));
    resize(550, 569);
    setStyleSheet(switchCheckBoxStyleSheet());

    // One monotonic clock serves every instance of the dialog. Only differences between readings
    // are used, so it does not matter when it was started.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // The motor test takes its time and its sleeps through these two functions, so replacing them
    // changes its waiting without touching the loop.
    timing.nowMs = [] { return clock.elapsed(); };
    timing.sleepMs = [](int ms) { QThread::msleep(ulong(ms)); };

    buildTypeBox();
    cbReverseDirection = named(new QCheckBox(tr("Reverse Rotary Direction"), this), "cbReverseDirection");
    cbReverseDirection->setToolTip(tr("When enabled, vertically flips all output to the rotary.\nReverses the "
                                      "output without re-wiring, or turning the machine."));
    cbReturnToStart = named(new QCheckBox(tr("Return to starting point"), this), "cbReturnToStart");
    cbReturnToStart->setToolTip(tr("When rotary marking is complete, reset the rotary to the starting position"));
    cbReturnToStart->setChecked(true);
    buildTypeImage();

    groupBox = named(new QGroupBox(tr("Split Setup"), this), "groupBox");
    lblSplitSize = named(new QLabel(tr("Split size (mm)"), groupBox), "lblSplitSize");
    sbSplitSize = plainRotaryBox(groupBox, "sbSplitSize", 100.0, 2.5, 3, 5.0);
    lblOverlap = named(new QLabel(tr("Overlap (mm)"), groupBox), "lblOverlap");
    sbOverlap = plainRotaryBox(groupBox, "sbOverlap", 5.0, 0.1, 3, 0.1);
    auto *splitGrid = new QGridLayout(groupBox);
    splitGrid->addWidget(sbSplitSize, 0, 0);
    splitGrid->addWidget(lblSplitSize, 0, 1);
    splitGrid->addWidget(sbOverlap, 1, 0);
    splitGrid->addWidget(lblOverlap, 1, 1);

    gbRotaryAxis = named(new QGroupBox(tr("Rotary Axis"), this), "gbRotaryAxis");
    rb_AxisX = named(new QRadioButton(tr("X Axis"), gbRotaryAxis), "rb_AxisX");
    rb_AxisX->setToolTip(tr("X Axis is wrapped around the object"));
    rb_AxisY = named(new QRadioButton(tr("Y Axis"), gbRotaryAxis), "rb_AxisY");
    rb_AxisY->setToolTip(tr("Y Axis is wrapped around the object"));
    // Holds until loadSettings() checks the radio that matches config.axis.
    rb_AxisY->setChecked(true);
    lblAxisIcon = named(new QLabel(gbRotaryAxis), "lblAxisIcon");
    auto *axisGrid = new QGridLayout(gbRotaryAxis);
    axisGrid->addWidget(rb_AxisX, 0, 0);
    axisGrid->addWidget(rb_AxisY, 1, 0);
    axisGrid->addWidget(lblAxisIcon, 0, 1, 2, 1);
    pbTest = named(new QPushButton(tr("Test"), this), "pbTest");

    label_2 = named(new QLabel(tr("Rotary settings:"), this), "label_2");
    buildCalculatorRows(tr("With a roller rotary, the next two values are not used.\nThis is provided as a "
                           "helpful calculator."),
                        3142.0);
    label = named(new QLabel(tr("Motor speed settings:"), this), "label");
    lblStepsPerRot_2 = named(new QLabel(tr("Min Speed (pulses/sec)"), this), "lblStepsPerRot_2");
    sbMinSpeed = plainRotaryBox(this, "sbMinSpeed", 100000.0, 20.0, 0, 100.0);
    lblStepsPerRot_3 = named(new QLabel(tr("Max Speed (pulses/sec)"), this), "lblStepsPerRot_3");
    sbMaxSpeed = plainRotaryBox(this, "sbMaxSpeed", 100000.0, 20.0, 0, 3000.0);
    lblStepsPerRot_4 = named(new QLabel(tr("Acceleration Time (ms)"), this), "lblStepsPerRot_4");
    sbAccelTime = plainRotaryBox(this, "sbAccelTime", 100000.0, 20.0, 0, 100.0);
    lblStepsPerRot_5 = named(new QLabel(tr("Return Speed (pulses/sec)"), this), "lblStepsPerRot_5");
    sbReturnSpeed = plainRotaryBox(this, "sbReturnSpeed", 100000.0, 20.0, 0, 100.0);
    buttonBox = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "buttonBox");

    auto *grid = new QGridLayout;
    int row = 0;
    grid->addWidget(label_2, row++, 0, 1, 2);
    row = addCalculatorRows(grid, row);
    // An entry without a box is a heading and spans both columns; the others put the box left and
    // its label right. Numbering goes on from the row that addCalculatorRows() returned.
    const std::pair<QDoubleSpinBox *, QLabel *> rows[] = {{nullptr, label},
                                                          {sbMinSpeed, lblStepsPerRot_2},
                                                          {sbMaxSpeed, lblStepsPerRot_3},
                                                          {sbAccelTime, lblStepsPerRot_4},
                                                          {sbReturnSpeed, lblStepsPerRot_5}};
    for (const auto &[box, text] : rows) {
        if (box) {
            grid->addWidget(box, row, 0);
            grid->addWidget(text, row, 1);
        } else {
            grid->addWidget(text, row, 0, 1, 2);
        }
        ++row;
    }
    auto *left = new QVBoxLayout;
    left->addWidget(gbRotaryType);
    left->addWidget(cbEnableRotary);
    left->addWidget(cbReverseDirection);
    left->addWidget(cbReturnToStart);
    left->addWidget(lblRotaryImage);
    auto *right = new QVBoxLayout;
    right->addWidget(groupBox);
    right->addWidget(gbRotaryAxis);
    right->addWidget(pbTest);
    right->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(grid);
    outer->addWidget(buttonBox);

    connectSharedRows();
    connect(pbTest, &QPushButton::clicked, this, &RotarySetupDialog_Galvo::on_pbTest_clicked);
    connect(rb_AxisX, &QRadioButton::clicked, this, &RotarySetupDialog_Galvo::on_rb_AxisX_clicked);
    connect(rb_AxisY, &QRadioButton::clicked, this, &RotarySetupDialog_Galvo::on_rb_AxisY_clicked);
    connect(sbStepsPerRotation, &QDoubleSpinBox::valueChanged, this,
            &RotarySetupDialog_Galvo::on_sbStepsPerRotation_valueChanged);
    // The speed limits are compared when editing ends, not at each change. While 3000 is being
    // typed into the maximum, the passing value 3 would otherwise pull the minimum down with it.
    connect(sbMinSpeed, &QDoubleSpinBox::editingFinished, this,
            &RotarySetupDialog_Galvo::on_sbMinSpeed_editingFinished);
    connect(sbMaxSpeed, &QDoubleSpinBox::editingFinished, this,
            &RotarySetupDialog_Galvo::on_sbMaxSpeed_editingFinished);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updating = false;
}

// Gives the field axis that is wrapped around the object, 0 for X and 1 for Y, and not the motor's
// axis number. Anything other than a checked Y counts as X.
int RotarySetupDialog_Galvo::selectedAxis() const
{
    return rb_AxisY->isChecked() ? 1 : 0;
}

// These values remain if there is no device or protocol. With both present, loadSettings()
// replaces the whole of config set here and asks the protocol for rotaryEnabled. The chuck choice
// is not reset.
void RotarySetupDialog_Galvo::setOwnDefaults()
{
    rotaryEnabled = false;
    diameterEdited = true;
    config.axis = 0;
    config.stepsPerUnit = 5000.0f;
    config.diameter = 50.0f;
    config.objDiameter = 50.0f;
    config.minSpeed = 200;
    config.maxSpeed = 3000;
    config.accelTimeMs = 100;
    config.returnSpeed = 3000;
    config.doReturn = true;
    config.reverseDirection = false;
    config.splitSize = 5.0f;
    config.splitOverlap = 0.1f;
    config.outputCenter = 0.0f;
}

void RotarySetupDialog_Galvo::loadSettings()
{
    setOwnDefaults();
    // The hidden checkbox is still loaded and read back, so done() writes the enabled state
    // unchanged when the user has no switch for it.
    if (hideEnableSwitch)
        cbEnableRotary->hide();
    bool read = false;
    if (device && protocol) {
        GalvoRotaryConfig stored;
        protocol->galvoRotarySettings(stored); // a failed read leaves the record's defaults
        protocol->rotaryEnabled(rotaryEnabled);
        // The choice is kept twice: the form and calculator work with isChuck, while
        // config.isChuck goes into the record. done() brings the two together again.
        isChuck = stored.isChuck;
        config.isChuck = stored.isChuck;
        config.axis = stored.axis;
        config.minSpeed = stored.minSpeed;
        config.maxSpeed = stored.maxSpeed;
        config.accelTimeMs = stored.accelTimeMs;
        config.returnSpeed = stored.returnSpeed;
        config.reverseDirection = stored.reverseDirection;
        config.doReturn = stored.doReturn;
        config.diameter = stored.diameter;
        config.stepsPerUnit = stored.stepsPerUnit;
        config.objDiameter = stored.objDiameter;
        config.splitSize = stored.splitSize;
        config.splitOverlap = stored.splitOverlap;
        config.outputCenter = stored.outputCenter;
        // Set whatever the two calls returned, since the record's defaults are usable values for
        // the form.
        read = true;
    }

    const float f = appState().uiUnits.lengthFactor;
    // Keeps recalculate() from reading half-filled boxes back into config while the widgets are
    // set one after another.
    updating = true;
    (isChuck ? rbChuckRotary : rbRollerRotary)->setChecked(true);
    cbEnableRotary->setChecked(rotaryEnabled);
    cbReverseDirection->setChecked(config.reverseDirection);
    cbReturnToStart->setChecked(config.doReturn);
    // Any other axis number leaves the radios as they are, and selectedAxis() then reports that
    // earlier choice.
    if (config.axis == 0)
        rb_AxisX->setChecked(true);
    else if (config.axis == 1)
        rb_AxisY->setChecked(true);
    sbStepsPerRotation->setValue(double(config.stepsPerUnit));
    // Diameters are held in mm and shown in the user's unit: with a factor of 1/25.4, 50 mm
    // appears as about 1.969.
    sbDiameter->setValue(double(config.diameter * f));
    if (!isChuck)
        sbDiameter_2->setValue(double(config.objDiameter * f));
    // Split size and overlap are labelled in mm, so they skip the unit factor here, and done()
    // reads them back unscaled.
    sbSplitSize->setValue(double(config.splitSize));
    sbOverlap->setValue(double(config.splitOverlap));
    // setValue() does not raise editingFinished, so the slots that keep minimum and maximum in
    // order do not interfere while stored speeds are loaded.
    sbMinSpeed->setValue(config.minSpeed);
    sbMaxSpeed->setValue(config.maxSpeed);
    sbAccelTime->setValue(config.accelTimeMs);
    sbReturnSpeed->setValue(config.returnSpeed);
    updating = false;
    finishLoad(config.axis, read);
}

// Updates isChuck, the steps and the diameters from the form, and leaves speeds, split values and
// config.axis to done(). It sets updating around the calculator so that a box changed there does
// not lead back in here.
void RotarySetupDialog_Galvo::recalculate()
{
    if (updating)
        return;
    isChuck = rbChuckRotary->isChecked();
    const int a = selectedAxis();
    updating = true;
    config.stepsPerUnit = float(sbStepsPerRotation->value());
    // On an axis with unit code 1 a turn is 360 units, whatever the box says. The slot for the
    // steps box does not apply this rule, so the value is settled here.
    if (protocol && protocol->rotaryAxisUnits(a) == 1)
        config.stepsPerUnit = 360.0f;
    runRotaryCalculator({sbDiameter, sbDiameter_2, sbCircumference}, isChuck, diameterEdited, config.diameter,
                        config.objDiameter);
    updating = false;
}

void RotarySetupDialog_Galvo::setAxis(int a)
{
    if (!protocol)
        return;
    // Stays empty for an axis other than 0 or 1, which clears the icon instead of leaving the
    // previous picture.
    QPixmap picture;
    if (a == 0 || a == 1) {
        picture = QPixmap(a == 0 ? QStringLiteral(":/res/graphics/RotaryAxisX.png")
                                 : QStringLiteral(":/res/graphics/RotaryAxisY.png"))
                      .scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    lblAxisIcon->setPixmap(picture);
    showRotaryStepUnit(lblStepsPerRot, sbStepsPerRotation, protocol->rotaryAxisUnits(a));
}

// Estimates the time for one turn as the steps at full speed plus two acceleration times, then
// adds 250 ms of slack. For 5000 steps, 3000 pulses/s and 100 ms this is 1666.7 + 200, cut to
// 1866, so 2116 ms. A maximum speed of 0 is taken as 1 to avoid dividing by zero.
int RotarySetupDialog_Galvo::motorTestLimitMs(float steps, int maxSpeed, int accelTimeMs)
{
    const float perTurn = steps / float(std::max(maxSpeed, 1)) * 1000.0f + 2.0f * float(accelTimeMs);
    const double limit = std::trunc(double(perTurn));
    // The upper bound leaves room for the 250 added afterwards, so the sum cannot overflow an int.
    // A negative estimate becomes 0, which makes 250 ms the shortest limit.
    return int(std::clamp(limit, 0.0, double(std::numeric_limits<int>::max() - 250))) + 250;
}

void RotarySetupDialog_Galvo::on_pbTest_clicked()
{
    if (!device || !protocol)
        return;
    const float steps = float(sbStepsPerRotation->value());
    const int minSpeed = int(sbMinSpeed->value());
    const int maxSpeed = int(sbMaxSpeed->value());
    const int accel = int(sbAccelTime->value());
    const bool reverse = cbReverseDirection->isChecked();
    // The motor takes whole steps: 5000.7 becomes 5000, or -5000 when reversed. The time limit is
    // worked out from the unsigned value, so direction does not affect it.
    int n = int(std::trunc(steps));
    if (reverse)
        n = -n;
    const int limit = motorTestLimitMs(steps, maxSpeed, accel);

    GalvoAxisMove move;
    // The test drives motor axis 0 whichever of the X and Y radios is checked.
    move.axis = 0;
    move.minSpeed = minSpeed;
    move.maxSpeed = maxSpeed;
    move.accelTimeMs = accel;
    move.target = n;
    // The target counts from where the motor stands, so the same number of steps with the opposite
    // sign undoes the move.
    move.relative = true;
    // If the first move is refused there is nothing to wait for, and sending the return would turn
    // the object away from its start.
    if (!protocol->moveGalvoAxis(move))
        return;
    const qint64 start = timing.nowMs();
    for (;;) {
        // Waiting goes on while either call returns true; isBusy() is asked only once galvoQuery()
        // has returned false.
        if (!protocol->galvoQuery() && !protocol->isBusy())
            break;
        const qint64 left = limit - (timing.nowMs() - start);
        if (left <= 0)
            break;
        // The last sleep is cut to the time left: at 2110 of 2116 ms it lasts at most 6 ms, so
        // polling does not overrun the limit.
        timing.sleepMs(int(std::min<qint64>(timing.pollMs, left)));
    }
    timing.sleepMs(timing.pauseMs);
    // The copy keeps the speeds, acceleration and relative mode, so the way back differs only in
    // its sign.
    GalvoAxisMove back = move;
    back.target = -n;
    protocol->moveGalvoAxis(back);
}

void RotarySetupDialog_Galvo::on_rb_AxisX_clicked()
{
    setAxis(0);
}

void RotarySetupDialog_Galvo::on_rb_AxisY_clicked()
{
    setAxis(1);
}

void RotarySetupDialog_Galvo::on_sbStepsPerRotation_valueChanged(double value)
{
    config.stepsPerUnit = float(value);
}

// The box edited last wins and takes the other along: a minimum of 4000 against a maximum of 3000
// raises the maximum to 4000. The slot for the maximum does the reverse, so a maximum of 100
// lowers a minimum of 200 to 100.
void RotarySetupDialog_Galvo::on_sbMinSpeed_editingFinished()
{
    if (sbMinSpeed->value() > sbMaxSpeed->value())
        sbMaxSpeed->setValue(sbMinSpeed->value());
}

void RotarySetupDialog_Galvo::on_sbMaxSpeed_editingFinished()
{
    if (sbMinSpeed->value() > sbMaxSpeed->value())
        sbMinSpeed->setValue(sbMaxSpeed->value());
}

void RotarySetupDialog_Galvo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!settingsRead)
        loadSettings();
}

// Cancel closes without writing. When accepted, the dialog closes only if both protocol writes
// succeed; otherwise it stays open with the entries intact.
void RotarySetupDialog_Galvo::done(int result)
{
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    rotaryEnabled = cbEnableRotary->isChecked();
    isChuck = rbChuckRotary->isChecked();
    config.isChuck = isChuck;
    config.reverseDirection = cbReverseDirection->isChecked();
    config.axis = selectedAxis();
    // Brings steps and diameters from the boxes into config, so it has to run before they are
    // copied into the record below.
    recalculate();
    config.minSpeed = int(sbMinSpeed->value());
    config.maxSpeed = int(sbMaxSpeed->value());
    config.accelTimeMs = int(sbAccelTime->value());
    config.returnSpeed = int(sbReturnSpeed->value());
    config.doReturn = cbReturnToStart->isChecked();
    config.splitSize = float(sbSplitSize->value());
    config.splitOverlap = float(sbOverlap->value());
    if (!protocol)
        return;
    // The fields not shown keep what is stored.
    GalvoRotaryConfig record;
    // Read again at this point so that fields this dialog does not handle come from the current
    // record and not from defaults.
    protocol->galvoRotarySettings(record);
    record.axis = config.axis;
    record.stepsPerUnit = config.stepsPerUnit;
    record.minSpeed = config.minSpeed;
    record.maxSpeed = config.maxSpeed;
    record.accelTimeMs = config.accelTimeMs;
    record.returnSpeed = config.returnSpeed;
    record.reverseDirection = config.reverseDirection;
    record.doReturn = config.doReturn;
    record.diameter = config.diameter;
    record.objDiameter = config.objDiameter;
    record.isChuck = config.isChuck;
    record.splitSize = config.splitSize;
    record.splitOverlap = config.splitOverlap;
    // There is no box for this value here, so what goes back is what loadSettings() put into
    // config.
    record.outputCenter = config.outputCenter;
    // The enabled flag is written only after the record has been accepted. If the flag is then
    // refused, the record is already stored, and pressing OK again writes both.
    if (protocol->setGalvoRotarySettings(record) && protocol->setRotaryEnabled(rotaryEnabled))
        QDialog::done(result);
}
