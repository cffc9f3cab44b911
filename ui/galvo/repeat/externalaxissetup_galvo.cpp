// The external-axis set-up of galvo machines.

#include "ui/galvo/repeat/externalaxissetup_galvo.h"

#include "CoreGui/laser/protocol.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

// Edits the axis records of two motors through one form. showEvent reads both records from the
// protocol once; m_edited holds the one on show, fillForm copies it to the widgets, and takeForm
// copies the widgets back to it and to its slot in m_motors. Switching motor takes the form first
// and then fills it from the other record, so edits outlast the switch. Accepting sends both
// records to the protocol, while the test move only uses the values on show. protocol, device and
// motor have to be set before the first show, since the constructor does not know them.
int ExternalAxisSetup_Galvo::testPauseMs = ExternalAxisSetup_Galvo::kTestPauseMs;
// INT_MAX leaves the calculated limit in force, because on_pbTest_clicked waits for the smaller of
// the two.
int ExternalAxisSetup_Galvo::testWaitCapMs = INT_MAX;

namespace {

// The name matters beyond styling: connectSlotsByName and lookups by object name depend on it.
QSpinBox *speedBox(QWidget *parent, const char *name, int minimum, int maximum, int value,
                   const QString &suffix)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // The range goes in before the value: a new QSpinBox ends at 99 and would clamp a start value
    // such as 3000.
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setSuffix(QLatin1Char(' ') + suffix);
    return box;
}

} // namespace

// Steps counts per rotation while IsRotary is true and per mm otherwise, so these defaults mean
// 5000 steps for one full turn. The repeat-marking dialog starts its own axis record from here as
// well.
ExternalAxisConfig ExternalAxisSetup_Galvo::defaultConfig()
{
    ExternalAxisConfig c;
    c.Axis = 0;
    c.Steps = 5000.0f;
    c.MinSpeed = 500;
    c.MaxSpeed = 3000;
    c.AccelTime = 100;
    c.ReturnSpeed = 3000;
    c.HomeSpeed = 500;
    c.HomeTimeout = 10;
    c.IsRotary = true;
    c.Reverse = false;
    c.ReturnToStart = true;
    c.DoHome = false;
    return c;
}

// Expects a positive distance in steps and a maxSpeed above zero, as it divides by it. With 5000
// steps at 3000 steps/sec and 100 ms ramps: 1666.7 + 200 = 1866.7, cut to 1866, plus 250 gives
// 2116 ms.
int ExternalAxisSetup_Galvo::testWaitLimitMs(float distance, int32_t maxSpeed, int32_t accelTimeMs)
{
    const float ms = distance / float(maxSpeed) * 1000.0f + 2.0f * float(accelTimeMs);
    return int(std::trunc(ms)) + 250;
}

ExternalAxisSetup_Galvo::ExternalAxisSetup_Galvo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExternalAxisSetup_Galvo"));
    setWindowTitle(tr("External Axis Setup"));
    resize(580, 348);
    // All three records are valid from here on, so edited() and motorRecord() can be called before
    // the dialog is shown or when there is no protocol.
    m_edited = m_motors[0] = m_motors[1] = defaultConfig();

    auto *outer = new QVBoxLayout(this);

    auto *motorRow = new QHBoxLayout;
    motorRow->addWidget(new QLabel(tr("Motor #"), this));
    rbMotor1 = new QRadioButton(tr("Motor 1"), this);
    rbMotor1->setObjectName(QStringLiteral("rbMotor1"));
    rbMotor1->setChecked(true);
    rbMotor2 = new QRadioButton(tr("Motor 2"), this);
    rbMotor2->setObjectName(QStringLiteral("rbMotor2"));
    auto *btnGrpMotors = new QButtonGroup(this);
    btnGrpMotors->setObjectName(QStringLiteral("btnGrpMotors"));
    btnGrpMotors->addButton(rbMotor1);
    btnGrpMotors->addButton(rbMotor2);
    motorRow->addWidget(rbMotor1);
    motorRow->addWidget(rbMotor2);
    motorRow->addSpacing(24);
    auto *typeRow = motorRow; // one row keeps the form at its size
    typeRow->addWidget(new QLabel(tr("Axis type:"), this));
    rbRotating = new QRadioButton(tr("Rotating"), this);
    rbRotating->setObjectName(QStringLiteral("rbRotating"));
    // Checked before the slots are connected at the end, so building the form does not run
    // on_rbRotating_toggled.
    rbRotating->setChecked(true);
    rbLinear = new QRadioButton(tr("Linear"), this);
    rbLinear->setObjectName(QStringLiteral("rbLinear"));
    auto *btnGrpAxisType = new QButtonGroup(this);
    btnGrpAxisType->setObjectName(QStringLiteral("btnGrpAxisType"));
    btnGrpAxisType->addButton(rbRotating);
    btnGrpAxisType->addButton(rbLinear);
    typeRow->addWidget(rbRotating);
    typeRow->addWidget(rbLinear);
    typeRow->addStretch();
    outer->addLayout(motorRow);

    auto *groups = new QHBoxLayout;
    auto *axisGroup = new QGroupBox(tr("Axis Settings"), this);
    auto *axisForm = new QFormLayout(axisGroup);
    cbReverseAxis = new QCheckBox(tr("Reverse direction"), axisGroup);
    cbReverseAxis->setObjectName(QStringLiteral("cbReverseAxis"));
    axisForm->addRow(cbReverseAxis);
    lblStepsPerUnit = new QLabel(tr("Steps per unit:"), axisGroup);
    lblStepsPerUnit->setObjectName(QStringLiteral("lblStepsPerUnit"));
    sbStepsPerUnit = new QDoubleSpinBox(axisGroup);
    sbStepsPerUnit->setObjectName(QStringLiteral("sbStepsPerUnit"));
    sbStepsPerUnit->setDecimals(1);
    sbStepsPerUnit->setRange(1.0, 256000.0);
    // This and the other start values last only until the first show, when fillForm replaces them
    // with the record's values.
    sbStepsPerUnit->setValue(6400.0);
    axisForm->addRow(lblStepsPerUnit, sbStepsPerUnit);
    const QString stepsPerSec = tr("Steps/sec");
    sbMinSpeed = speedBox(axisGroup, "sbMinSpeed", 1, 50000, 100, stepsPerSec);
    axisForm->addRow(tr("Min Speed:"), sbMinSpeed);
    // The minimum of 1 also keeps the division in testWaitLimitMs away from zero, since the test
    // takes its speed from this box.
    sbMaxSpeed = speedBox(axisGroup, "sbMaxSpeed", 1, 50000, 3000, stepsPerSec);
    axisForm->addRow(tr("Max Speed:"), sbMaxSpeed);
    sbAccelTime = speedBox(axisGroup, "sbAccelTime", 1, 3000, 1, tr("ms"));
    axisForm->addRow(tr("Acceleration time:"), sbAccelTime);
    cbReturnToStart = new QCheckBox(tr("Return to start position"), axisGroup);
    cbReturnToStart->setObjectName(QStringLiteral("cbReturnToStart"));
    axisForm->addRow(cbReturnToStart);
    sbReturnSpeed = speedBox(axisGroup, "sbReturnSpeed", 1, 50000, 3000, stepsPerSec);
    axisForm->addRow(tr("Return Speed:"), sbReturnSpeed);
    pbTest = new QPushButton(tr("Test"), axisGroup);
    pbTest->setObjectName(QStringLiteral("pbTest"));
    axisForm->addRow(pbTest);
    groups->addWidget(axisGroup);

    auto *homeGroup = new QGroupBox(tr("Homing"), this);
    auto *homeForm = new QFormLayout(homeGroup);
    cbHomeAxis = new QCheckBox(tr("Home on start"), homeGroup);
    cbHomeAxis->setObjectName(QStringLiteral("cbHomeAxis"));
    homeForm->addRow(cbHomeAxis);
    sbHomeSpeed = speedBox(homeGroup, "sbHomeSpeed", 1, 50000, 500, stepsPerSec);
    homeForm->addRow(tr("Speed:"), sbHomeSpeed);
    sbHomeTimeout = speedBox(homeGroup, "sbHomeTimeout", 1, 60, 1, tr("Seconds"));
    homeForm->addRow(tr("Timeout:"), sbHomeTimeout);
    groups->addWidget(homeGroup, 0, Qt::AlignTop);
    outer->addLayout(groups);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);

    // Connects the on_<object>_<signal> slots, the dialog's own accepted signal among them. It has
    // to come after every widget has been created and named; renaming an object without its slot
    // breaks the link while the code still compiles.
    QMetaObject::connectSlotsByName(this);
}

void ExternalAxisSetup_Galvo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again, and a second read would overwrite edits not yet accepted.
    if (m_loaded)
        return;
    if (protocol) {
        protocol->externalAxisSettings(m_motors[0], 0);
        protocol->externalAxisSettings(m_motors[1], 1);
    }
    // motor indexes m_motors, so a value from the opener other than 1 becomes 0.
    motor = motor == 1 ? 1 : 0;
    m_edited = m_motors[motor];
    fillForm();
    m_loaded = true;
}

// Linear needs no slot of its own: the button group is exclusive, so choosing it switches
// rbRotating off and arrives here with false. The refill changes the label between steps per
// rotation and steps per mm.
void ExternalAxisSetup_Galvo::on_rbRotating_toggled(bool checked)
{
    if (updating)
        return;
    m_edited.IsRotary = checked;
    fillForm();
}

void ExternalAxisSetup_Galvo::on_rbMotor1_clicked(bool)
{
    selectMotor(0);
}

void ExternalAxisSetup_Galvo::on_rbMotor2_clicked(bool)
{
    selectMotor(1);
}

// The order matters: takeForm stores under the old index, so motor may change only after it.
// Otherwise the values of the motor on show would land in the other motor's record.
void ExternalAxisSetup_Galvo::selectMotor(int index)
{
    if (updating)
        return;
    takeForm(); // stores the shown motor's edits
    motor = index;
    m_edited = m_motors[motor];
    fillForm();
}

void ExternalAxisSetup_Galvo::on_cbReturnToStart_stateChanged(int state)
{
    sbReturnSpeed->setEnabled(state != 0);
}

void ExternalAxisSetup_Galvo::on_cbHomeAxis_stateChanged(int state)
{
    // The homing boxes follow their switch at once, as the return speed does.
    sbHomeSpeed->setEnabled(state != 0);
    sbHomeTimeout->setEnabled(state != 0);
}

// Moves the axis out, waits for it to settle, pauses and sends the same number of steps with the
// opposite sign. It uses the values on show, accepted or not. All of it runs in the dialog's
// thread, so the dialog handles no input until the move back has been sent.
void ExternalAxisSetup_Galvo::on_pbTest_clicked()
{
    if (!protocol || !device)
        return;
    takeForm();
    // Steps is per rotation or per mm, so this is one turn or 50 mm. With 5000 it gives 5000 steps
    // for a rotary axis and 250000 for a linear one. It stays positive for the time limit; only
    // steps carries the direction.
    const float distance = (m_edited.IsRotary ? 1.0f : 50.0f) * m_edited.Steps;
    const int n = int(distance);
    const int steps = m_edited.Reverse ? -n : n;
    // The shown motor moves: the test of Motor 2 must not turn Motor 1.
    GalvoAxisMove move{motor, m_edited.MinSpeed, m_edited.MaxSpeed, m_edited.AccelTime, steps, true};
    if (!protocol->moveGalvoAxis(move))
        return;
    const int limit = testWaitLimitMs(distance, m_edited.MaxSpeed, m_edited.AccelTime);
    // Keeps the calculated limit, before testWaitCapMs shortens it.
    lastTestLimitMs = limit;
    const int bound = qMin(limit, testWaitCapMs);
    QElapsedTimer waited;
    waited.start();
    while ((protocol->galvoQuery() || protocol->isBusy()) && waited.elapsed() < bound)
        QThread::msleep(kTestPollMs);
    QThread::msleep(testPauseMs);
    GalvoAxisMove back{motor, m_edited.MinSpeed, m_edited.MaxSpeed, m_edited.AccelTime, -steps, true};
    protocol->moveGalvoAxis(back);
}

// The form is taken first because only a motor switch or a test has stored the shown motor's edits
// so far. The other motor's record was stored when it was left.
void ExternalAxisSetup_Galvo::on_ExternalAxisSetup_Galvo_accepted()
{
    takeForm();
    if (!protocol)
        return;
    protocol->setExternalAxisSettings(m_motors[0], 0);
    protocol->setExternalAxisSettings(m_motors[1], 1);
}

// Reads every widget into m_edited and then stores that under the current motor. Values come back
// as the boxes hold them, within their ranges and with steps at one decimal: 1066.6667 returns as
// 1066.7.
void ExternalAxisSetup_Galvo::takeForm()
{
    m_edited.IsRotary = rbRotating->isChecked();
    m_edited.Reverse = cbReverseAxis->isChecked();
    m_edited.Steps = float(sbStepsPerUnit->value());
    m_edited.MinSpeed = sbMinSpeed->value();
    m_edited.MaxSpeed = sbMaxSpeed->value();
    m_edited.AccelTime = sbAccelTime->value();
    m_edited.ReturnToStart = cbReturnToStart->isChecked();
    m_edited.ReturnSpeed = sbReturnSpeed->value();
    m_edited.DoHome = cbHomeAxis->isChecked();
    m_edited.HomeSpeed = sbHomeSpeed->value();
    m_edited.HomeTimeout = sbHomeTimeout->value();
    m_motors[motor] = m_edited;
}

// The updating flag keeps on_rbRotating_toggled from starting a second fill halfway through this
// one.
void ExternalAxisSetup_Galvo::fillForm()
{
    // The former value is restored at the end instead of false, so an inner call would not lift an
    // outer call's guard.
    const bool wasUpdating = std::exchange(updating, true);
    // In an exclusive group the checked button ignores setChecked(false); it goes off when the
    // other one is checked. Hence both buttons are set.
    rbMotor1->setChecked(motor == 0);
    rbMotor2->setChecked(motor == 1);
    rbRotating->setChecked(m_edited.IsRotary);
    rbLinear->setChecked(!m_edited.IsRotary);
    lblStepsPerUnit->setText(m_edited.IsRotary ? tr("Steps per rotation") : tr("Steps per mm"));
    cbReverseAxis->setChecked(m_edited.Reverse);
    sbStepsPerUnit->setValue(double(m_edited.Steps));
    sbMinSpeed->setValue(m_edited.MinSpeed);
    sbMaxSpeed->setValue(m_edited.MaxSpeed);
    sbAccelTime->setValue(m_edited.AccelTime);
    cbReturnToStart->setChecked(m_edited.ReturnToStart);
    sbReturnSpeed->setValue(m_edited.ReturnSpeed);
    sbReturnSpeed->setEnabled(m_edited.ReturnToStart);
    cbHomeAxis->setChecked(m_edited.DoHome);
    sbHomeSpeed->setValue(m_edited.HomeSpeed);
    sbHomeTimeout->setValue(m_edited.HomeTimeout);
    // Set here as well as in the slot, because stateChanged is sent only on a change. The box
    // starts unchecked, so a first record with DoHome false would send nothing and leave both
    // homing boxes enabled.
    sbHomeSpeed->setEnabled(m_edited.DoHome);
    sbHomeTimeout->setEnabled(m_edited.DoHome);
    updating = wasUpdating;
}
