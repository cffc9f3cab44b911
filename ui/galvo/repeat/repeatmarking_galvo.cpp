// The repeat-marking dialog of galvo machines.

#include "ui/galvo/repeat/repeatmarking_galvo.h"

#include "CoreGui/laser/galvo/galvoflags.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/galvo/galvowindowhost.h"
#include "ui/galvo/repeat/externalaxissetup_galvo.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <utility>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace {

// Repeats a job a set number of times and advances an external axis between runs. Start launches a
// zero-interval timer whose ticks call runStep, a state machine that moves the axis, lets it
// settle, starts the job, waits for it, counts it and finally returns the axis if the record asks
// for that. Pause and stop are mostly left as requests, which runStep takes up in the states that
// can handle them. m_originSteps and m_currentSteps count motor steps, while m_position holds
// rotations or mm for the display and the jogs. The motor choice below outlives the dialog and is
// saved with the device's settings.
int g_repeatMarkMotor = 0;

// showEvent reads and on_RepeatMarking_Galvo_finished writes under these names, so a changed key
// leaves the values already stored behind.
constexpr char kMotorKey[] = "RepeatMark_Motor";
constexpr char kCountKey[] = "RepeatMark_Count";
constexpr char kIncrementKey[] = "RepeatMark_Increment";
constexpr char kDelayKey[] = "RepeatMark_Delay";
constexpr char kReturnKey[] = "RepeatMark_Return";

// Distances in steps: nearest, halves away from zero.
int roundSteps(float steps)
{
    return int(std::round(steps));
}

// The run timer has no interval and fires whenever the event loop is free. This short sleep keeps
// the waiting states from taking a whole processor core.
void sleepTick()
{
    QThread::msleep(1);
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

int RepeatMarking_Galvo::resumeWaitMs = RepeatMarking_Galvo::kResumeWaitMs;

int repeatMarkMotor()
{
    return g_repeatMarkMotor;
}

// Anything but 1 selects motor 0, so a stored value out of range cannot reach the protocol as a
// motor number.
void setRepeatMarkMotor(int motor)
{
    g_repeatMarkMotor = motor == 1 ? 1 : 0;
}

// Drops whole turns from d and then picks the shorter way round to the same angle. With 5000 steps
// per rotation, -5400 becomes -400, and -3750 becomes 1250, since 3750 is more than the 1250 left
// in the turn. At exactly half a turn the direction flips: 2500 gives -2500.
int repeatShorterMove(int d, float stepsPerRotation)
{
    const int s = int(stepsPerRotation);
    // A fraction below one step truncates to 0, which the remainder below cannot divide by; the
    // move is then left as it is.
    if (s <= 0)
        return d;
    const int r = d % s; // truncating: the sign of d
    if (std::abs(r) < s - std::abs(r))
        return r;
    return r >= 0 ? r - s : r + s;
}

RepeatMarking_Galvo::RepeatMarking_Galvo(QWidget *parent, Protocol *protocol, LaserDevice *device)
    : QDialog(parent), protocol(protocol), device(device)
{
    setObjectName(QStringLiteral("RepeatMarking_Galvo"));
    setWindowTitle(tr("Repeat Marking"));
    resize(507, 334);
    // Gives m_axis usable values until showEvent loads the chosen motor's record.
    m_axis = ExternalAxisSetup_Galvo::defaultConfig();

    auto *outer = new QVBoxLayout(this);
    auto *groupBox = new QGroupBox(tr("Setup"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *setup = new QGridLayout(groupBox);

    auto *lblRepCount = new QLabel(tr("Count"), groupBox);
    lblRepCount->setObjectName(QStringLiteral("lblRepCount"));
    sbRepCount = new QSpinBox(groupBox);
    sbRepCount->setObjectName(QStringLiteral("sbRepCount"));
    // The minimum of 1 keeps the division in on_pbCalc_clicked away from zero.
    sbRepCount->setRange(1, 999999);
    setup->addWidget(lblRepCount, 0, 0);
    setup->addWidget(sbRepCount, 0, 1);

    auto *lblIncrement = new QLabel(tr("Increment"), groupBox);
    lblIncrement->setObjectName(QStringLiteral("lblIncrement"));
    sbIncrement = new QDoubleSpinBox(groupBox);
    sbIncrement->setObjectName(QStringLiteral("sbIncrement"));
    sbIncrement->setRange(0.0, 360.0);
    sbIncrement->setSingleStep(1.0);
    sbIncrement->setDecimals(2);
    sbIncrement->setValue(90.0);
    sbIncrement->setSuffix(tr("deg"));
    pbCalc = button(groupBox, "pbCalc", tr("Calculate"));
    pbCalc->setToolTip(tr("Calculate the increment needed for a complete rotation in 'rotate' mode"));
    setup->addWidget(lblIncrement, 1, 0);
    setup->addWidget(sbIncrement, 1, 1);
    setup->addWidget(pbCalc, 1, 2);

    auto *lblPause = new QLabel(tr("Pause after move"), groupBox);
    lblPause->setObjectName(QStringLiteral("lblPause"));
    sbPauseAfterMove = new QSpinBox(groupBox);
    sbPauseAfterMove->setObjectName(QStringLiteral("sbPauseAfterMove"));
    sbPauseAfterMove->setRange(0, 5000);
    sbPauseAfterMove->setSingleStep(10);
    sbPauseAfterMove->setSuffix(tr("ms"));
    setup->addWidget(lblPause, 2, 0);
    setup->addWidget(sbPauseAfterMove, 2, 1);

    const QString completedTip = tr("Number of completed runs - Automatically increments to track how many "
                                    "completed parts have been run.");
    label = new QLabel(tr("Completed:"), groupBox);
    label->setObjectName(QStringLiteral("label"));
    label->setToolTip(completedTip);
    sbCompleted = new QSpinBox(groupBox);
    sbCompleted->setObjectName(QStringLiteral("sbCompleted"));
    sbCompleted->setRange(0, 999999);
    sbCompleted->setToolTip(completedTip);
    pbClearCount = button(groupBox, "pbClearCount", tr("Clear"));
    pbClearCount->setToolTip(tr("Zero the 'Completed' parts value"));
    setup->addWidget(label, 3, 0);
    setup->addWidget(sbCompleted, 3, 1);
    setup->addWidget(pbClearCount, 3, 2);
    outer->addWidget(groupBox);

    auto *jogRow = new QHBoxLayout;
    lblPosition = new QLabel(tr("Pos:"), this);
    lblPosition->setObjectName(QStringLiteral("lblPosition"));
    sbJogDist = new QDoubleSpinBox(this);
    sbJogDist->setObjectName(QStringLiteral("sbJogDist"));
    sbJogDist->setRange(0.0, 5000.0);
    sbJogDist->setSingleStep(2.5);
    sbJogDist->setDecimals(2);
    sbJogDist->setValue(5.0);
    sbJogDist->setSuffix(tr("deg"));
    pbJogZero = button(this, "pbJogZero", tr("Go to Zero"));
    pbJogNeg = button(this, "pbJogNeg", tr("Jog <<"));
    pbJogPos = button(this, "pbJogPos", tr("Jog >>"));
    pbSetZero = button(this, "pbSetZero", tr("Set Zero"));
    jogRow->addWidget(lblPosition);
    jogRow->addWidget(sbJogDist);
    jogRow->addWidget(pbJogZero);
    jogRow->addWidget(pbJogNeg);
    jogRow->addWidget(pbJogPos);
    jogRow->addWidget(pbSetZero);
    outer->addLayout(jogRow);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    outer->addWidget(lblStatus);

    auto *runRow = new QHBoxLayout;
    pbStart = button(this, "pbStart", tr("Start"));
    pbStart->setShortcut(QKeySequence(QStringLiteral("F2")));
    pbStart->setIcon(QIcon(QStringLiteral(":/res/icons/play-128.png")));
    pbStart->setMinimumHeight(40);
    pbPause = button(this, "pbPause", tr("Pause"));
    pbPause->setIcon(QIcon(QStringLiteral(":/res/icons/pause-128.png")));
    pbStop = button(this, "pbStop", tr("Stop"));
    pbStop->setIcon(QIcon(QStringLiteral(":/res/icons/stop-128.png")));
    pbFrame = button(this, "pbFrame", tr("Frame"));
    pbFrame->setIcon(QIcon(QStringLiteral(":/res/icons/frame-all-128.png")));
    pbSetup = button(this, "pbSetup", tr("Setup"));
    for (QPushButton *b : {pbStart, pbPause, pbStop, pbFrame, pbSetup})
        runRow->addWidget(b);
    outer->addLayout(runRow);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttonBox);

    // Without focus the button cannot be pressed by accident with the space bar; its F2 shortcut
    // still works.
    if (const AppPrefs *prefs = appState().prefs; prefs && prefs->noStartKeyboardFocus)
        pbStart->setFocusPolicy(Qt::NoFocus);

    // Has to follow the creation and naming of all the widgets, because the on_ slots are found by
    // object name. The dialog's own name connects its finished signal in the same way.
    QMetaObject::connectSlotsByName(this);
}

// A run timer still set here means the series was cut short, so the series flag, which lives
// outside the dialog, has to be cleared as well.
RepeatMarking_Galvo::~RepeatMarking_Galvo()
{
    if (m_runTimer) {
        killTimer(m_runTimer);
        setJobSeriesActive(false);
    }
    if (m_inputTimer)
        killTimer(m_inputTimer);
}

void RepeatMarking_Galvo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loading once keeps a later show from overwriting values in use and from starting a second
    // input timer.
    if (m_shown)
        return;
    if (device) {
        int32_t motor = repeatMarkMotor();
        // The motor is taken over only when the device has one stored; otherwise the choice made
        // earlier in this program run stays.
        if (device->getSettingInt(kMotorKey, motor))
            setRepeatMarkMotor(motor);
        device->getSettingInt(kCountKey, m_repeatCount);
        device->getSettingFloat(kIncrementKey, m_increment);
        device->getSettingInt(kDelayKey, m_pauseAfterMove);
        device->getSettingBool(kReturnKey, m_returnSetting);
    }
    loadAxisSettings();
    m_shown = true;
    m_inputTimer = startTimer(kInputPollMs, Qt::CoarseTimer);
}

// Runs at the first show and again after the axis set-up is accepted, as units, step scale and
// position all depend on the motor chosen.
void RepeatMarking_Galvo::loadAxisSettings()
{
    // From the defaults: keys the chosen motor lacks must not keep the
    // other motor's values.
    m_axis = ExternalAxisSetup_Galvo::defaultConfig();
    if (protocol)
        protocol->externalAxisSettings(m_axis, repeatMarkMotor());
    sbRepCount->setValue(m_repeatCount);
    sbIncrement->setValue(double(m_increment));
    sbPauseAfterMove->setValue(m_pauseAfterMove);
    const QString unit = m_axis.IsRotary ? tr("deg") : tr("mm");
    sbJogDist->setSuffix(unit);
    sbIncrement->setSuffix(unit); // a linear motor advances in mm
    int steps = 0;
    // The axis position read here becomes the origin of the series, so the first run is marked
    // where the axis stands. If the read fails, counting starts from 0.
    if (protocol && protocol->galvoAxisValue(repeatMarkMotor(), kAxisReadTimeoutMs, steps))
        m_originSteps = m_currentSteps = steps;
    else
        m_originSteps = m_currentSteps = 0;
    // Converts steps to rotations or mm: 1250 steps at 5000 per rotation give 0.25. Zero steps per
    // unit would divide by zero, so the position is then 0.
    m_position = m_axis.Steps != 0.0f ? float(m_currentSteps) / m_axis.Steps : 0.0f;
    showPosition(m_position);
    // Sharing out a full turn has no meaning on a linear axis.
    pbCalc->setEnabled(m_axis.IsRotary);
}

// Copies the boxes to the members that runStep works with and that are saved when the dialog
// closes.
void RepeatMarking_Galvo::readValues()
{
    m_repeatCount = sbRepCount->value();
    m_increment = float(sbIncrement->value());
    m_pauseAfterMove = sbPauseAfterMove->value();
}

// position is in rotations for a rotary axis and shown in degrees, so 0.25 reads 90.0deg; a linear
// position is already in mm.
void RepeatMarking_Galvo::showPosition(float position)
{
    QString value, unit;
    if (m_axis.IsRotary) {
        value = QString::number(double(position * 360.0f), 'f', 1);
        //: degrees, abbreviation
        unit = tr("deg");
    } else {
        value = QString::number(double(position), 'f', 2);
        unit = tr("mm");
    }
    lblPosition->setText(QStringLiteral("Pos: %0%1").arg(value, unit));
}

// Returns false when there is no protocol or the move was not accepted. Jogs and the moves between
// runs change their recorded position only after true, which keeps the display in step with the
// motor.
bool RepeatMarking_Galvo::moveBy(int steps, int32_t maxSpeed)
{
    if (!protocol)
        return false;
    // Jogs and zeroing address the run's motor too, so the position shown
    // is always the motor that moves.
    GalvoAxisMove move{repeatMarkMotor(), m_axis.MinSpeed, maxSpeed, m_axis.AccelTime, steps, true};
    return protocol->moveGalvoAxis(move);
}

bool RepeatMarking_Galvo::axisMoving() const
{
    return protocol && protocol->galvoQuery();
}

// Changes the flag and the button text together, as on_pbPause_clicked decides by the flag whether
// a press pauses or resumes.
void RepeatMarking_Galvo::showPaused(bool paused)
{
    m_paused = paused;
    pbPause->setText(paused ? tr("Resume") : tr("Pause"));
}

// Only prepares the series; the work begins at the first timer tick. A set m_runTimer marks a
// series as running, so a second start is ignored.
void RepeatMarking_Galvo::on_pbStart_clicked()
{
    if (!protocol || !protocol->isConnected() || m_runTimer)
        return;
    // Each run asks again on the job road; the series does not begin
    // against a refusal.
    GalvoWindowHost *host = galvoWindowHost();
    // With no window host the machine itself is asked, so the check is made in both cases.
    if (host ? host->refusesJobStart(true, this) : machineRefusesJob(protocol, true, this))
        return;
    readValues();
    // Also holds off the machine's start input, as pollInputs looks at the button's state. setIdle
    // enables it again.
    pbStart->setEnabled(false);
    m_stopRequested = false;
    m_pauseRequested = false;
    // A zero interval runs a tick whenever the event loop has nothing else to do, so the buttons
    // still respond between steps.
    m_runTimer = startTimer(0, Qt::CoarseTimer);
    m_step = RepeatMarkStep::Begin;
    if (QPushButton *close = buttonBox->button(QDialogButtonBox::Close))
        close->setEnabled(false);
}

// While running, a press only leaves a request, which runStep carries out once the job is being
// started or is under way. While paused it resumes at once, unless the door is open or the
// protocol refuses; in both cases the series stays paused.
void RepeatMarking_Galvo::on_pbPause_clicked()
{
    if (m_step == RepeatMarkStep::Idle)
        return;
    if (!m_paused) {
        m_pauseRequested = true;
        return;
    }
    if (protocol) {
        if (protocol->isDoorOpen()) {
            showDoorOpenAlert(this);
            return;
        }
        if (protocol->isPaused()) {
            if (!protocol->resume())
                return;
            QElapsedTimer waited;
            waited.start();
            // Waits for the machine to leave its paused state before the flag is cleared.
            // Otherwise the next tick could still read it as paused, take that for a pause from
            // the machine's own input and set the flag again.
            while (protocol->isPaused() && waited.elapsed() < resumeWaitMs)
                QThread::msleep(kResumeCheckMs);
        }
    }
    showPaused(false);
}

// A running series gets a request that runStep takes up. A paused one is stopped directly, and if
// the protocol does not accept that, the request is left for later ticks to repeat.
void RepeatMarking_Galvo::on_pbStop_clicked()
{
    // Each press allows the alert about an unconfirmed stop to appear once more.
    m_stopNotConfirmedSaid = false;
    if (!m_paused) {
        m_stopRequested = true;
        return;
    }
    if (protocol && protocol->stop())
        m_step = RepeatMarkStep::Idle;
    else
        m_stopRequested = true;
    showPaused(false);
}

void RepeatMarking_Galvo::on_pbFrame_clicked()
{
    GalvoWindowHost *host = galvoWindowHost();
    if (!protocol || !protocol->isGalvo() || !host)
        return;
    bool startRequested = false;
    host->frameGalvo(true, true, true, false, &startRequested);
    // Started only after framing has returned, so the series does not begin while the framing
    // still runs.
    if (startRequested)
        on_pbStart_clicked();
}

void RepeatMarking_Galvo::on_pbSetup_clicked()
{
    std::unique_ptr<ExternalAxisSetup_Galvo> setup = makeDialog<ExternalAxisSetup_Galvo>(this);
    setup->protocol = protocol;
    setup->device = device;
    setup->motor = repeatMarkMotor();
    if (execDialog(*setup) != QDialog::Accepted)
        return;
    // The motor is set before the reload, because loadAxisSettings asks repeatMarkMotor() whose
    // record to read. On Cancel neither happens.
    setRepeatMarkMotor(setup->motor);
    loadAxisSettings();
}

// Splits one turn evenly over the count: 8 runs give 45 degrees each.
void RepeatMarking_Galvo::on_pbCalc_clicked()
{
    if (!m_axis.IsRotary)
        return;
    readValues();
    m_increment = 360.0f / float(m_repeatCount);
    sbIncrement->setValue(double(m_increment));
}

// Sends the shown position back as negative steps: 0.25 rotations at 5000 steps become -1250. The
// position turns 0 only if the move was accepted.
void RepeatMarking_Galvo::on_pbJogZero_clicked()
{
    if (moveBy(0 - roundSteps(m_position * m_axis.Steps), m_axis.MaxSpeed))
        m_position = 0.0f;
    showPosition(m_position);
}

void RepeatMarking_Galvo::on_pbJogPos_clicked()
{
    jogBy(float(sbJogDist->value()));
}

void RepeatMarking_Galvo::on_pbJogNeg_clicked()
{
    jogBy(-float(sbJogDist->value()));
}

void RepeatMarking_Galvo::jogBy(float distance)
{
    const float d = m_axis.IsRotary ? distance / 360.0f : distance;
    // Takes the difference of two rounded positions instead of rounding each jog, so rounding
    // errors do not add up. At 5000 steps per rotation a jog of 5 degrees is 69.44 steps; three in
    // a row send 69, 70 and 69, 208 in all, where rounding each one would give 207.
    const int steps = roundSteps((m_position + d) * m_axis.Steps) - roundSteps(m_position * m_axis.Steps);
    if (moveBy(steps, m_axis.MaxSpeed))
        m_position += d;
    showPosition(m_position);
}

void RepeatMarking_Galvo::on_pbSetZero_clicked()
{
    if (moveBy(0, m_axis.MaxSpeed)) {
        m_originSteps = m_currentSteps = 0;
        m_position = 0.0f;
    }
    showPosition(m_position);
}

void RepeatMarking_Galvo::on_pbClearCount_clicked()
{
    sbCompleted->clear();
}

// Accept, reject, the Escape key and the window's close button all end up here, so this one test
// keeps the dialog open during a series. The disabled Close button alone would not cover them.
void RepeatMarking_Galvo::done(int result)
{
    if (m_runTimer)
        return;
    QDialog::done(result);
}

// Runs however the dialog was closed, so the values in the boxes are kept without an OK button.
void RepeatMarking_Galvo::on_RepeatMarking_Galvo_finished(int)
{
    readValues();
    // No series outlives its dialog: later jobs must end like normal ones.
    setJobSeriesActive(false);
    if (!device)
        return;
    device->setSettingInt(kMotorKey, repeatMarkMotor());
    device->setSettingInt(kCountKey, m_repeatCount);
    device->setSettingFloat(kIncrementKey, m_increment);
    device->setSettingInt(kDelayKey, m_pauseAfterMove);
    device->setSettingBool(kReturnKey, m_returnSetting);
}

void RepeatMarking_Galvo::timerEvent(QTimerEvent *event)
{
    // Two timers share this handler and are told apart by id. An id of 0 means not running, hence
    // the second test.
    if (event->timerId() == m_runTimer && m_runTimer) {
        // A job start may run a nested event loop (a question box): its
        // ticks must not step the run behind the start's back.
        if (m_inStep)
            return;
        m_inStep = true;
        runStep();
        m_inStep = false;
    } else if (event->timerId() == m_inputTimer && m_inputTimer) {
        pollInputs();
    } else {
        QDialog::timerEvent(event);
    }
}

// Acts on at most one input per poll, and stop comes before frame and start. Each input counts
// only while its button is enabled. The handlers are queued instead of called, since they can open
// boxes and should not run inside the timer event.
void RepeatMarking_Galvo::pollInputs()
{
    Protocol *active = appState().protocol;
    // A dialog opened over this one (the framing) reads them meanwhile.
    if (!active || !m_inputs.current())
        return;
    if (active->externalStopTriggered()) {
        if (pbStop->isEnabled())
            QTimer::singleShot(0, this, &RepeatMarking_Galvo::on_pbStop_clicked);
    } else if (active->externalFrameTriggered()) {
        if (pbFrame->isEnabled())
            QTimer::singleShot(0, this, &RepeatMarking_Galvo::on_pbFrame_clicked);
    } else if (active->externalStartTriggered()) {
        if (pbStart->isEnabled())
            QTimer::singleShot(0, this, &RepeatMarking_Galvo::on_pbStart_clicked);
    }
}

// Undoes what on_pbStart_clicked set up, in whatever way the series ended. A leftover pause
// request is dropped here so that it cannot hold the next series.
void RepeatMarking_Galvo::setIdle()
{
    if (QPushButton *close = buttonBox->button(QDialogButtonBox::Close))
        close->setEnabled(true);
    if (m_runTimer)
        killTimer(std::exchange(m_runTimer, 0));
    m_pauseRequested = false;
    lblStatus->clear();
    pbStart->setEnabled(true);
    // A stopped series ends here too, not only at its return.
    setJobSeriesActive(false);
}

// Ends the series at once instead of on the next tick. The reason is written last, since setIdle
// clears the status label.
void RepeatMarking_Galvo::endSeries(const QString &why)
{
    m_step = RepeatMarkStep::Idle;
    setIdle();
    lblStatus->setText(why);
}

// Asks the machine to pause only if it is busy or already paused. Between jobs there is nothing to
// pause there, so only the series is held through m_paused. On failure the request stays set and
// later ticks try again.
bool RepeatMarking_Galvo::carryOutPause()
{
    if (protocol && (protocol->isPaused() || protocol->isBusy()) && !protocol->pause()) {
        qDebug() << "pause request failed";
        return false;
    }
    m_pauseRequested = false;
    showPaused(true);
    return true;
}

// Does one short piece of work per tick and returns, so that button presses and inputs are handled
// in between. A state that has to wait returns without changing m_step and is entered again on the
// next tick. A normal series goes Begin, then MoveToRun to WaitJob for each run, then Return,
// WaitReturn and Idle, where setIdle stops the timer.
void RepeatMarking_Galvo::runStep()
{
    if (!protocol) {
        m_step = RepeatMarkStep::Idle;
        setIdle();
        return;
    }
    const float stepsPerUnit = m_axis.Steps;
    switch (m_step) {
    case RepeatMarkStep::Idle:
        setIdle();
        return;
    case RepeatMarkStep::Begin:
        m_runIndex = 0;
        setJobSeriesActive(true);
        m_step = RepeatMarkStep::MoveToRun;
        return;
    case RepeatMarkStep::MoveToRun: {
        // The axis must not turn while the machine is still working, so the move waits.
        if (protocol->isBusy())
            return;
        if (m_stopRequested) {
            m_stopRequested = false;
            m_step = RepeatMarkStep::Idle;
            return;
        }
        // Each target is worked out from the origin and not from the last position, so rounding
        // does not build up over the runs. Run index 1 with 90 degrees and 5000 steps gives 90 * 1
        // * 5000 / 360 = 1250. With an origin of 200 the target is 1450, or -1050 when reversed.
        float along = m_increment * float(m_runIndex) * stepsPerUnit;
        if (m_axis.IsRotary)
            along /= 360.0f;
        int target = roundSteps(along);
        // The sign changes before the origin is added, so reversing mirrors the travel and not the
        // starting point.
        if (m_axis.Reverse)
            target = -target;
        target += m_originSteps;
        // This holds for run index 0, whose target is the origin, and for an increment of 0. No
        // move is needed then, and the settle time is skipped too.
        if (target == m_currentSteps) {
            m_step = RepeatMarkStep::StartJob;
            return;
        }
        if (!moveBy(target - m_currentSteps, m_axis.MaxSpeed))
            return; // tried again on the next tick
        m_step = RepeatMarkStep::WaitMove;
        // Updated only once the move has been accepted; a retry on the next tick then still
        // computes the full distance.
        m_currentSteps = target;
        m_position = stepsPerUnit != 0.0f ? float(target) / stepsPerUnit : 0.0f;
        showPosition(m_position);
        lblStatus->setText(tr("Processing run %0 of %1").arg(m_runIndex + 1).arg(m_repeatCount));
        return;
    }
    // Stop requests are not looked at here; Settle takes them up as soon as the axis has come to
    // rest.
    case RepeatMarkStep::WaitMove:
        if (axisMoving() || protocol->isBusy()) {
            sleepTick();
            return;
        }
        // The pause after the move counts from the moment the axis has stopped, not from when the
        // move was sent.
        m_settleTimer.start();
        m_step = RepeatMarkStep::Settle;
        return;
    case RepeatMarkStep::Settle:
        if (m_stopRequested) {
            m_stopRequested = false;
            m_step = RepeatMarkStep::Idle;
            return;
        }
        if (m_settleTimer.elapsed() > m_pauseAfterMove)
            m_step = RepeatMarkStep::StartJob;
        return;
    case RepeatMarkStep::StartJob: {
        if (protocol->isBusy()) {
            if (m_pauseRequested)
                carryOutPause();
            return;
        }
        if (m_pauseRequested && !carryOutPause())
            return;
        // Holds the series before the next job until on_pbPause_clicked or on_pbStop_clicked
        // clears the flag.
        if (m_paused)
            return;
        if (m_stopRequested) {
            m_stopRequested = false;
            m_step = RepeatMarkStep::Idle;
            return;
        }
        GalvoWindowHost *host = galvoWindowHost();
        if (!host) {
            // Without the window no job can run: counting one would lie.
            qDebug() << "Repeat marking: no window to start the job";
            m_step = RepeatMarkStep::Idle;
            return;
        }
        // With a count of 3 this is run index 2. The flag has to be off before the job goes out,
        // not after it.
        if (m_runIndex == m_repeatCount - 1)
            setJobSeriesActive(false); // the last job ends like a normal one
        // Set before the job is started, so that endSeries has the last word on a failure and its
        // Idle is not overwritten.
        m_step = RepeatMarkStep::WaitJob;
        if (!host->outputJob(1, nullptr)) {
            // The window said why. A run that did not run is not counted,
            // and the motor does not step past it.
            endSeries(tr("Run %0 of %1 did not start: the series has stopped.").arg(m_runIndex + 1).arg(m_repeatCount));
        }
        return;
    }
    case RepeatMarkStep::WaitJob:
        // A machine that is not busy has finished the job only if the series is not paused, so a
        // paused run is not counted until it is resumed.
        if (!protocol->isBusy() && !m_paused) {
            if (protocol->lastJobCutOff()) {
                // The series is ended before the alert opens, because the box runs its own event
                // loop and the run timer should be gone by then.
                endSeries(tr("Run %0 of %1 was cut off: the series has stopped.").arg(m_runIndex + 1).arg(m_repeatCount));
                showRunCutOffAlert(this);
                return;
            }
            sbCompleted->setValue(sbCompleted->value() + 1);
            ++m_runIndex;
            // With a count of 3, the indices 0, 1 and 2 are marked, and 3 leads on to Return.
            m_step = m_runIndex < m_repeatCount ? RepeatMarkStep::MoveToRun : RepeatMarkStep::Return;
            return;
        }
        if (m_pauseRequested) {
            if (protocol->pause()) {
                m_pauseRequested = false;
                showPaused(true);
            } else {
                qDebug() << "pause request failed";
            }
        } else if (m_stopRequested) {
            // The stop request is cleared only when the protocol accepts it; until then it stays
            // set for the coming ticks.
            if (protocol->stop()) {
                m_stopRequested = false;
                m_step = RepeatMarkStep::Idle;
            } else {
                // Asked again each tick; said once, the box holds the ticks.
                qDebug() << "stop request failed";
                if (!std::exchange(m_stopNotConfirmedSaid, true))
                    showStopNotConfirmedAlert(this);
            }
        } else if (!m_paused && protocol->isPaused()) {
            showPaused(true); // paused from the machine's own input
        } else {
            sleepTick();
        }
        return;
    case RepeatMarkStep::Return:
        if (protocol->isBusy() || m_paused) {
            sleepTick();
            return;
        }
        if (m_axis.ReturnToStart) {
            // With origin 0, 5000 steps per rotation and four runs of 90 degrees, the axis ends at
            // 3750, so d is -3750. A rotary axis then moves on by 1250 to complete the turn, while
            // a linear one has to travel all the way back.
            const int d = m_originSteps - m_currentSteps;
            moveBy(m_axis.IsRotary ? repeatShorterMove(d, stepsPerUnit) : d, m_axis.ReturnSpeed);
            // The shorter way may end a whole turn from the origin in steps, but at the same
            // angle, so the origin's count is recorded.
            m_currentSteps = m_originSteps;
            m_position = stepsPerUnit != 0.0f ? float(m_originSteps) / stepsPerUnit : 0.0f;
            showPosition(m_position);
        }
        setJobSeriesActive(false);
        m_step = RepeatMarkStep::WaitReturn;
        return;
    case RepeatMarkStep::WaitReturn:
        if (axisMoving() || protocol->isBusy())
            return;
        m_step = RepeatMarkStep::Idle;
        m_runIndex = 0;
        // The next series starts from where this one left the axis. After a return that is the old
        // origin; without one it is the position of the last run.
        m_originSteps = m_currentSteps;
        return;
    }
}
