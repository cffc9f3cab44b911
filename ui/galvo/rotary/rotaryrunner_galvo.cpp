// The rotary runner's form, settings, jogs and the run's state machine.

#include "ui/galvo/rotary/rotaryrunner_galvo.h"

#include "CoreGui/laser/galvo/galvoflags.h"
#include "CoreGui/laser/galvo/galvosettings.h"
#include "CoreGui/laser/galvo/protocol_galvo.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/units.h"
#include "job/builder/cutbuilder.h"
#include "job/joboptions.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/layeruse.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/textshape.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/galvo/galvodialogs.h"
#include "ui/galvo/galvowindowhost.h"
#include "ui/galvo/rotary/rotaryrunner_frame.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The object name is what connectSlotsByName matches the on_name_signal slots against, so renaming
// a widget here leaves its slot unconnected. Range, value and suffix come later, from the table in
// buildForm.
QDoubleSpinBox *lengthBox(QWidget *parent, const char *name)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text,
                    const char *icon = nullptr)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (icon)
        b->setIcon(QIcon(QString::fromLatin1(icon)));
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Bed mm to the program's display unit and back.
const Units &displayUnits()
{
    // Looked up on each call, so nothing here holds on to an old unit choice. Lengths are kept in
    // mm and meet the display unit only at the widgets: multiply by lengthFactor to show, divide
    // to read.
    return appState().uiUnits;
}

} // namespace

RotaryRunner_Galvo::RotaryRunner_Galvo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RotaryRunner_Galvo"));
    // The form has to exist, with its object names set, before the slots are connected by name. It
    // also means that the default values set while building fire no slot. Protocol, device and
    // plan are not known yet, so loading waits for the first show.
    buildForm();
    QMetaObject::connectSlotsByName(this);
}

RotaryRunner_Galvo::~RotaryRunner_Galvo()
{
    // A nonzero runTimer is the mark of a run in progress, here as in reject and closeEvent.
    if (runTimer) {
        killTimer(runTimer);
        // A run cut short by the owner's end: the next jobs end normally.
        setJobSeriesActive(false);
    }
    if (inputTimer)
        killTimer(inputTimer);
}

void RotaryRunner_Galvo::buildForm()
{
    setWindowTitle(tr("Rotary Marking"));
    resize(392, 428);

    auto *setup = new QGroupBox(tr("Setup"), this);
    setup->setObjectName(QStringLiteral("groupBox"));
    auto *grid = new QGridLayout(setup);
    sbSplitSize = lengthBox(setup, "sbSplitSize");
    sbOverlap = lengthBox(setup, "sbOverlap");
    sbObjDiameter = lengthBox(setup, "sbObjDiameter");
    sbMaxShapeSize = lengthBox(setup, "sbMaxShapeSize");
    sbOutputCenter = lengthBox(setup, "sbOutputCenter");
    lblSplitSize = label(setup, "lblSplitSize", tr("Split size"));
    lblOverlap = label(setup, "lblOverlap", tr("Overlap"));
    lblObjDiameter = label(setup, "lblObjDiameter", tr("Object Diameter"));
    lblMaxShapeSize = label(setup, "lblMaxShapeSize", tr("Max shape size"));
    lblMaxShapeSize_2 = label(setup, "lblMaxShapeSize_2", tr("Output center"));
    cbRunWholeShapes = new QCheckBox(tr("Run Whole Shapes, if Possible"), setup);
    cbRunWholeShapes->setObjectName(QStringLiteral("cbRunWholeShapes"));
    cbRunWholeShapes->setToolTip(
        tr("Run entire shapes - requires using Fill shapes individually or by group"));
    const QString maxTip =
        tr("Maximum size of a single shape - anything larger will be split according to your Split size");
    sbMaxShapeSize->setToolTip(maxTip);
    lblMaxShapeSize->setToolTip(maxTip);
    const QString centerTip = tr("Where the output for each slice will be centered.\nDefaults to "
                                 "center of the work area, but can\nbe adjusted if your rotary is not "
                                 "centered.");
    sbOutputCenter->setToolTip(centerTip);
    lblMaxShapeSize_2->setToolTip(centerTip);
    pbShowCenter = button(setup, "pbShowCenter", tr("Show"));
    rbRunByShapes = new QRadioButton(tr("Run Shapes in Shape Order"), setup);
    rbRunByShapes->setObjectName(QStringLiteral("rbRunByShapes"));
    rbRunByShapes->setToolTip(tr("Run all shapes in their planned order, allowing the rotary to "
                                 "rewind\n(best option for multi-pass jobs and chuck rotaries)"));
    rbRunBySlices = new QRadioButton(tr("Run All Shapes in Each Slice"), setup);
    rbRunBySlices->setObjectName(QStringLiteral("rbRunBySlices"));
    rbRunBySlices->setToolTip(tr("Run all passes in each slice before moving onto the next "
                                 "one\n(Best option for roller rotaries, prevents rewinding)"));
    grid->addWidget(lblSplitSize, 0, 0);
    grid->addWidget(sbSplitSize, 0, 1);
    grid->addWidget(lblOverlap, 1, 0);
    grid->addWidget(sbOverlap, 1, 1);
    grid->addWidget(lblObjDiameter, 2, 0);
    grid->addWidget(sbObjDiameter, 2, 1);
    grid->addWidget(cbRunWholeShapes, 3, 0, 1, 3);
    grid->addWidget(lblMaxShapeSize, 4, 0);
    grid->addWidget(sbMaxShapeSize, 4, 1);
    grid->addWidget(lblMaxShapeSize_2, 5, 0);
    grid->addWidget(sbOutputCenter, 5, 1);
    grid->addWidget(pbShowCenter, 5, 2);
    grid->addWidget(rbRunByShapes, 6, 0, 1, 3);
    grid->addWidget(rbRunBySlices, 7, 0, 1, 3);

    auto *jogBox = new QVBoxLayout;
    lblPosition = label(this, "lblPosition", tr("Pos:"));
    sbJogDist = lengthBox(this, "sbJogDist");
    pbJogZero = button(this, "pbJogZero", tr("Go to Zero"));
    pbJogNeg = button(this, "pbJogNeg", tr("Jog <<"));
    pbJogPos = button(this, "pbJogPos", tr("Jog >>"));
    pbSetZero = button(this, "pbSetZero", tr("Set Zero"));
    pbSetZero->setToolTip(tr("Set the current position to be zero"));
    jogBox->addWidget(lblPosition);
    jogBox->addWidget(sbJogDist);
    auto *jogRow = new QHBoxLayout;
    jogRow->addWidget(pbJogNeg);
    jogRow->addWidget(pbJogPos);
    jogBox->addLayout(jogRow);
    jogBox->addWidget(pbJogZero);
    jogBox->addWidget(pbSetZero);
    jogBox->addStretch();

    lblStatus = label(this, "lblStatus", QString());
    lblTime = label(this, "lblTime", QString());
    pbStart = button(this, "pbStart", tr("Start"), ":/res/icons/play-128.png");
    pbStart->setShortcut(QKeySequence(QStringLiteral("F2")));
    pbPause = button(this, "pbPause", tr("Pause"), ":/res/icons/pause-128.png");
    pbStop = button(this, "pbStop", tr("Stop"), ":/res/icons/stop-128.png");
    pbFrame = button(this, "pbFrame", tr("Frame"), ":/res/icons/square-dashed-rounded-128.png");
    pbSetup = button(this, "pbSetup", tr("Setup"));
    pbSanityCheck = button(this, "pbSanityCheck", tr("Sanity Check"));
    pbSanityCheck->setToolTip(tr("Check your cut settings for things that might be problems with "
                                 "the current rotary configuration."));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    // Close goes through reject, which refuses while a run is on. The other buttons have no
    // connection here because their slots are found by name.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &RotaryRunner_Galvo::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(setup);
    top->addLayout(jogBox);
    auto *runRow = new QHBoxLayout;
    for (QPushButton *b : {pbStart, pbPause, pbStop, pbFrame})
        runRow->addWidget(b);
    auto *toolRow = new QHBoxLayout;
    toolRow->addWidget(pbSetup);
    toolRow->addWidget(pbSanityCheck);
    toolRow->addStretch();
    toolRow->addWidget(buttonBox);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblStatus);
    layout->addWidget(lblTime);
    layout->addLayout(runRow);
    layout->addLayout(toolRow);

    const Units &units = displayUnits();
    const QString suffix = QStringLiteral(" ") + units.lengthAbbrev;
    struct BoxSetup
    {
        QDoubleSpinBox *box;
        double min, max, step, value;
    };
    const BoxSetup boxes[] = {
        {sbSplitSize, 0.01, 100.0, 1.0, 5.0},   {sbOverlap, 0.0, 5.0, 0.1, 0.1},
        {sbObjDiameter, 0.0, 1000.0, 5.0, 50.0}, {sbMaxShapeSize, 0.01, 100.0, 1.0, 5.0},
        {sbOutputCenter, 0.0, 600.0, 1.0, 0.0},  {sbJogDist, 0.0, 1000.0, 2.5, 5.0},
    };
    for (const BoxSetup &b : boxes) {
        b.box->setRange(b.min, b.max); // the mm value first, then the unit's
        b.box->setValue(b.value);
        units.setupLengthSpinBox(b.box, b.min, b.max, b.step, 3);
        b.box->setSuffix(suffix);
    }
    // Replaces the table's start value by the default increment, already in display units. The
    // first show overrides it again when the device has a stored increment.
    sbJogDist->setValue(kDefaultJogIncrement * units.lengthFactor);
    // Matches the unchecked whole-shapes box. From here on on_cbRunWholeShapes_stateChanged and
    // loadSettings keep the two in step.
    sbMaxShapeSize->setEnabled(false);
    rbRunByShapes->setChecked(true);

    // Without a focus policy Start cannot be pressed by a key that goes to the focused widget. Its
    // F2 shortcut does not depend on focus and still works.
    if (const AppPrefs *prefs = appState().prefs; prefs && prefs->noStartKeyboardFocus)
        pbStart->setFocusPolicy(Qt::NoFocus);

    QWidget *order[] = {pbStart,         pbPause,        pbStop,        pbFrame,       pbSetup,
                        pbSanityCheck,   sbSplitSize,    sbOverlap,     sbObjDiameter, cbRunWholeShapes,
                        sbMaxShapeSize,  sbOutputCenter, pbShowCenter,  rbRunByShapes, rbRunBySlices,
                        sbJogDist,       pbJogZero};
    // setTabOrder links two widgets at a time, so the chain is built from overlapping pairs and
    // the loop stops one short of the end.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

float RotaryRunner_Galvo::lengthFactor() const
{
    return displayUnits().lengthFactor;
}

int RotaryRunner_Galvo::lengthDecimals() const
{
    // Only the position and the smallest-split message use this; the spin boxes get their 3 from
    // buildForm.
    return displayUnits().mode >= 2 ? 5 : 3;
}

// Size in mm of the field along a design axis, 0 for the width and anything else for the height.
// It reads the protocol's device, not the dialog's own pointer, and gives 0 when either is
// missing, which makes the half field and the default output centre 0 too.
float RotaryRunner_Galvo::fieldSize(int axis) const
{
    const LaserDevice *d = protocol ? protocol->device : nullptr;
    if (!d)
        return 0.0f;
    return axis == 0 ? d->width : d->height;
}

// The run timer has a zero interval, so a waiting state would otherwise keep a core busy asking
// the board. The sleep blocks the GUI thread and so has to stay short; an idleSleepMs of 0 turns
// it off.
void RotaryRunner_Galvo::sleepIdle() const
{
    if (idleSleepMs > 0)
        QThread::msleep(idleSleepMs);
}

// All turns of the rotary go through here, whether from jogs, slices or the return. False means
// there is no protocol or the board refused, and callers then leave position, originSteps and
// lastSteps as they were, since those must describe where the motor really stands.
bool RotaryRunner_Galvo::moveRotary(int32_t minSpeed, int32_t maxSpeed, int32_t target, bool relative)
{
    if (!protocol)
        return false;
    // The rotary motor is axis 0 whichever design axis is wrapped.
    GalvoAxisMove move;
    move.axis = 0;
    move.minSpeed = minSpeed;
    move.maxSpeed = maxSpeed;
    move.accelTimeMs = config.accelTimeMs;
    move.target = target;
    move.relative = relative;
    return protocol->moveGalvoAxis(move);
}

// Settings and the form

void RotaryRunner_Galvo::showEvent(QShowEvent *event)
{
    // The loading happens once, at the first show, because the constructor receives only the
    // parent. A later show keeps what the user has typed.
    QDialog::showEvent(event);
    if (!firstShow)
        return;
    firstShow = false;
    if (device) {
        // The fallback is assigned again when the device has no such setting, so the box gets the
        // default whatever the failed read left in the variable.
        float jog = kDefaultJogIncrement;
        if (!device->getSettingFloat("rotaryJogIncrement", jog))
            jog = kDefaultJogIncrement;
        sbJogDist->setValue(jog * lengthFactor());
    }
    loadSettings();
    // The check reads the form, so it has to follow loadSettings. Polling of the board's inputs
    // starts last, when the form is filled.
    on_pbSanityCheck_clicked();
    inputTimer = startTimer(kInputPollMs, Qt::CoarseTimer);
}

// Fills config, the form and the planner's origin from the board's record. It runs at the first
// show and again after the set-up dialog, so it must be able to replace everything it set before.
void RotaryRunner_Galvo::loadSettings()
{
    // The result is kept because saveSettings writes the record back only after a successful read.
    // Otherwise the form's defaults would overwrite settings that merely could not be fetched.
    configLoaded = protocol && protocol->galvoRotarySettings(config);
    if (!configLoaded && debugLogFlag)
        qDebug() << "Failed to retrieve rotary settings";
    const float f = lengthFactor();
    // While this is set, the valueChanged slots return at once. Without it each setValue would
    // write the box's rounded number back into config, and the split message would be worked out
    // from a half-filled form.
    updating = true;
    sbSplitSize->setValue(config.splitSize * f);
    sbOverlap->setValue(config.splitOverlap * f);
    // The diameter can be edited only for a chuck. For other rotaries the box is hidden and
    // config.diameter stays as the record gave it, yet it still sets the circumference below.
    sbObjDiameter->setVisible(config.isChuck);
    lblObjDiameter->setVisible(config.isChuck);
    if (config.isChuck)
        sbObjDiameter->setValue(config.diameter * f);
    sbMaxShapeSize->setValue(config.maxShapeSize * f);
    // An output centre of -1 stands for not chosen and becomes the middle of the field along the
    // wrapped axis, so a field 110 mm wide gives 55. The result goes into config, so the next save
    // stores the real number.
    if (config.outputCenter == -1.0f)
        config.outputCenter = fieldSize(config.axis) * 0.5f;
    sbOutputCenter->setValue(config.outputCenter * f);

    // The origin is where the motor stands now. Slice planning starts from it and a finished run
    // returns to it; without a protocol it is zero.
    planner.originSteps = 0;
    if (protocol)
        protocol->galvoAxisValue(0, kAxisReadTimeoutMs, planner.originSteps);
    planner.circumference = config.diameter * kRotaryPi;
    // stepsPerUnit counts the steps of one full turn. With 12800 steps and a 50 mm diameter the
    // circumference is about 157.08 mm, so 1600 steps are an eighth of a turn, or about 19.63 mm
    // of surface.
    position = float(planner.originSteps) / config.stepsPerUnit * planner.circumference;
    showPosition();

    cbRunWholeShapes->setChecked(config.splitByShape);
    sbMaxShapeSize->setEnabled(config.splitByShape);
    // Both calls are needed. Qt ignores setChecked(false) on the checked button of an exclusive
    // pair, so the switch is made by whichever button receives true.
    rbRunByShapes->setChecked(!config.runWholeSlice);
    rbRunBySlices->setChecked(config.runWholeSlice);
    updating = false;
    // Called by hand because the slots that normally do it were held off by the updating flag.
    updateSplitInfo();
}

// Takes over only the fields the caller is about to use. Split size, overlap and a chuck's
// diameter are read on each call, the output centre for a start or a frame, the run order and
// largest shape for a start only, and the whole-shapes choice for anything but a frame. A field
// that is not read keeps its value in config.
void RotaryRunner_Galvo::readForm(bool forStart, bool forFrame)
{
    const float f = lengthFactor();
    config.splitSize = float(sbSplitSize->value()) / f;
    config.splitOverlap = float(sbOverlap->value()) / f;
    if (config.isChuck)
        config.diameter = float(sbObjDiameter->value()) / f;
    // The circumference follows from the diameter and is worked out again wherever the diameter
    // may have changed, because steps and surface mm are converted through it.
    planner.circumference = config.diameter * kRotaryPi;
    if (forStart || forFrame)
        config.outputCenter = float(sbOutputCenter->value()) / f;
    if (forStart) {
        config.runWholeSlice = rbRunBySlices->isChecked();
        config.maxShapeSize = float(sbMaxShapeSize->value()) / f;
    }
    if (!forFrame)
        config.splitByShape = cbRunWholeShapes->isChecked();
}

// Runs when the dialog finishes and before the set-up dialog opens. The rotary record goes to the
// protocol, while the jog distance goes to the device and is stored even if the record was never
// read.
void RotaryRunner_Galvo::saveSettings()
{
    if (configLoaded) {
        // The same fields as Start takes.
        readForm(true, false);
        if (protocol)
            protocol->setGalvoRotarySettings(config);
    }
    if (device)
        device->setSettingFloat("rotaryJogIncrement", float(sbJogDist->value()) / lengthFactor());
}

void RotaryRunner_Galvo::updateSplitInfo()
{
    planner.circumference = config.diameter * kRotaryPi;
    // The surface length of one motor step, below which a split cannot be turned exactly. At 12800
    // steps per turn and 157.08 mm around, that is about 0.012 mm. The message only informs;
    // nothing here changes the split or prevents a start.
    const float smallest = planner.circumference / config.stepsPerUnit;
    if (config.splitSize >= smallest) {
        lblStatus->clear();
        return;
    }
    lblStatus->setText(tr("Smallest possible split size is %1 %2")
                           .arg(double(smallest * lengthFactor()), 0, 'f', lengthDecimals())
                           .arg(displayUnits().lengthAbbrev));
}

void RotaryRunner_Galvo::showPosition()
{
    lblPosition->setText(QStringLiteral("Pos: %0%1")
                             .arg(double(position * lengthFactor()), 0, 'f', lengthDecimals())
                             .arg(displayUnits().lengthAbbrev));
}

void RotaryRunner_Galvo::on_sbSplitSize_valueChanged(double value)
{
    if (updating)
        return;
    config.splitSize = float(value) / lengthFactor();
    updateSplitInfo();
}

void RotaryRunner_Galvo::on_sbObjDiameter_valueChanged(double value)
{
    if (updating)
        return;
    // Only a chuck's diameter feeds the circumference. For other rotaries the value goes to
    // objDiameter, which does not enter the smallest-split calculation.
    if (config.isChuck)
        config.diameter = float(value) / lengthFactor();
    else
        config.objDiameter = float(value) / lengthFactor();
    updateSplitInfo();
}

void RotaryRunner_Galvo::on_cbRunWholeShapes_stateChanged(int state)
{
    sbMaxShapeSize->setEnabled(state == Qt::Checked);
}

// Connected by name to the dialog's own finished signal, so it runs however the dialog was closed,
// and it depends on the object name set in the constructor.
void RotaryRunner_Galvo::on_RotaryRunner_Galvo_finished(int result)
{
    Q_UNUSED(result)
    saveSettings();
    setJobSeriesActive(false);
}

void RotaryRunner_Galvo::reject()
{
    // Escape and the Close button end up here. Closing in mid-run would remove the state machine
    // while the board is still marking, so the request is dropped until finishRun has cleared
    // runTimer.
    if (runTimer)
        return;
    QDialog::reject();
}

void RotaryRunner_Galvo::closeEvent(QCloseEvent *event)
{
    // The window's own close button arrives as a close event and needs the same refusal as reject.
    if (runTimer) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void RotaryRunner_Galvo::on_pbSetup_clicked()
{
    // Saved first so that edits made in this form are in the record the set-up works on, and are
    // not lost when loadSettings fills the form again afterwards.
    saveSettings();
    auto dialog = makeDialog<RotarySetupDialog_Galvo>(this);
    dialog->protocol = protocol;
    dialog->device = device;
    // The rotary flag is the runner's opener's business, not the set-up's.
    dialog->hideEnableSwitch = true;
    execDialog(*dialog);
    dialog.reset();
    // Besides the settings this reads the motor's position again, so a turn made during the set-up
    // moves the origin with it.
    loadSettings();
}

// Jogs: absolute targets from the position, without reversal or wrapping.

void RotaryRunner_Galvo::jog(float distance)
{
    // Steps are worked out from the absolute target each time, so rounding does not add up over
    // many jogs. A 10 mm target on a 50 mm diameter with 12800 steps per turn is 814.87 steps and
    // goes out as 815, while position keeps the exact 10 mm.
    const float target = position + distance;
    planner.circumference = config.diameter * kRotaryPi;
    const auto steps = int32_t(std::roundf(target / planner.circumference * config.stepsPerUnit));
    // A move the board refused leaves the rotary where it was: the next run
    // starts from the position shown.
    if (!moveRotary(config.minSpeed, config.maxSpeed, steps, false)) {
        sayMoveRefused();
        return;
    }
    position = target;
    // The origin follows the jog, so the next run starts from, and returns to, the place the user
    // turned to.
    planner.originSteps = steps;
    showPosition();
}

void RotaryRunner_Galvo::sayMoveRefused()
{
    showAlertWarning(tr("Rotary marking"),
                     tr("The rotary did not take the move; its position is unchanged."), false, false, this);
}

void RotaryRunner_Galvo::on_pbJogPos_clicked()
{
    jog(float(sbJogDist->value()) / lengthFactor());
}

void RotaryRunner_Galvo::on_pbJogNeg_clicked()
{
    jog(-float(sbJogDist->value()) / lengthFactor());
}

void RotaryRunner_Galvo::on_pbJogZero_clicked()
{
    // Zero is an absolute target here, so the motor turns back to it. Set Zero also passes 0, but
    // as a relative move.
    if (!moveRotary(config.minSpeed, config.maxSpeed, 0, false)) {
        sayMoveRefused();
        return;
    }
    position = 0.0f;
    planner.originSteps = 0;
    showPosition();
}

void RotaryRunner_Galvo::on_pbSetZero_clicked()
{
    // A relative move by nothing makes the motor's present place zero.
    if (!moveRotary(config.minSpeed, config.maxSpeed, 0, true)) {
        sayMoveRefused();
        return;
    }
    position = 0.0f;
    planner.originSteps = 0;
    showPosition();
}

// Framing: segments of the design, or the output centre line, traced by
// the frame runner.

void RotaryRunner_Galvo::runFrameDialog(RotaryRunner_Frame &dialog)
{
    // The previous states are put back rather than both buttons enabled. They have to be off
    // meanwhile because the modal dialog runs its own event loop, in which the input timer keeps
    // ticking, and pollInputs goes by whether a button is enabled.
    const bool startOn = pbStart->isEnabled();
    const bool frameOn = pbFrame->isEnabled();
    pbStart->setEnabled(false);
    pbFrame->setEnabled(false);
    execDialog(dialog);
    pbStart->setEnabled(startOn);
    pbFrame->setEnabled(frameOn);
}

void RotaryRunner_Galvo::on_pbFrame_clicked()
{
    // The red light must not run under a slice job.
    if (!plan || runTimer)
        return;
    // The plan is shared with Start: one built for framing is used again by the run, and the other
    // way round, until finishRun marks it stale. An aborted build leaves planReady false, so the
    // next try builds again.
    if (!planReady) {
        if (!rebuildPlan()) {
            pbStart->setEnabled(true);
            return;
        }
        planReady = true;
    }
    QList<Shape *> framePaths; // owned here
    // Frees the paths on each way out, the early returns included. The dialog is destroyed
    // explicitly before the guard runs.
    const auto freePaths = qScopeGuard([&framePaths] { qDeleteAll(framePaths); });
    collectFramePaths(*plan, framePaths);
    // Without geometry there is no extent to frame.
    if (framePaths.isEmpty())
        return;
    // Has to come before the planning and before the dialog copies config, since both need the
    // size, overlap and centre now in the form.
    readForm(false, true);
    if (protocol)
        protocol->setGalvoRotarySettings(config);
    // Set before planFrameSegments, which is handed this planner. It depends on the wrapped axis,
    // so it is refreshed for each frame and each run.
    planner.halfField = fieldSize(config.axis) * 0.5f;
    frameSegments.clear();
    if (!planFrameSegments(planner, framePaths, frameSegments))
        return;

    auto dialog = makeDialog<RotaryRunner_Frame>(this);
    dialog->protocol = protocol;
    dialog->config = config;
    dialog->segments = frameSegments;
    // Works on the dialog's own list and leaves the runner's as planned.
    dropEmptySegments(dialog->segments);
    // Counted after the empty ones went, so every index shows a segment.
    dialog->segmentCount = int(dialog->segments.size());
    runFrameDialog(*dialog);
    frameSegments.clear();
    dialog.reset(); // stops the red light
}

void RotaryRunner_Galvo::on_pbShowCenter_clicked()
{
    if (runTimer)
        return;
    const float f = lengthFactor();
    // Taken from the box at once, so the dialog's copy of config and its centerBase start from the
    // same value.
    config.outputCenter = float(sbOutputCenter->value()) / f;
    const float c = config.outputCenter;
    const float w = appState().workspace.bedSize.x;
    // Across the field and back, so the traced line has no jump.
    RotaryFrameSegment line;
    if (config.axis == 0)
        line.outline = {Point2(c, 10.0f), Point2(c, w - 10.0f), Point2(c, 10.0f)};
    else
        line.outline = {Point2(10.0f, c), Point2(w - 10.0f, c), Point2(10.0f, c)};

    auto dialog = makeDialog<RotaryRunner_Frame>(this);
    dialog->protocol = protocol;
    dialog->config = config;
    // A single segment, because in this mode the two buttons shift the line instead of stepping
    // through segments. That is also why their texts and tips are replaced below.
    dialog->segments = {line};
    dialog->segmentCount = 1;
    dialog->centerBase = c;
    dialog->centerOffset = 0.0f;
    dialog->centerAxis = config.axis;
    dialog->centerMode = true;
    dialog->pbPrevSlice->setText(QStringLiteral("<<"));
    dialog->pbPrevSlice->setToolTip(tr("Click to decrease  (hold Shift or Ctrl to adjust amount)"));
    dialog->pbNextSlice->setText(QStringLiteral(">>"));
    dialog->pbNextSlice->setToolTip(tr("Click to increase  (hold Shift or Ctrl to adjust amount)"));
    runFrameDialog(*dialog);
    // However it was closed, the shifted line is the new centre.
    sbOutputCenter->setValue(double((dialog->centerBase + dialog->centerOffset) * f));
}

// The sanity check

void RotaryRunner_Galvo::on_pbSanityCheck_clicked()
{
    if (!plan)
        return;
    // Neither flag is set, so the output centre, the run order and the largest shape stay as they
    // are in config; the check does not need them.
    readForm(false, false);
    planner.updateSplit();
    // Read only after updateSplit, which follows the form's values. The angle warnings below apply
    // to narrow slices alone, where scan lines along the rotation would be cut into short pieces.
    const bool narrow = planner.effectiveSplit <= kNarrowSplit;
    // The plan's layers are its copies, one per layer and sub-layer.
    QHash<const CutSetting *, int> subNumber;
    // Turns the index round: it maps a sub-layer number to a layer copy, while the messages need
    // the number for a given copy.
    for (const auto &bySub : std::as_const(plan->layerIndex))
        for (auto it = bySub.cbegin(); it != bySub.cend(); ++it)
            subNumber.insert(it.value(), it.key());
    QString text;
    for (const CutSetting *layer : std::as_const(plan->layers)) {
        if (!layer || layer->subLayerCount() < 1)
            continue;
        // Sub-layer 0 is enough because each sub-layer has its own copy in the plan. Only fills
        // and images are looked at, since the warnings concern scanning.
        const CutSubLayer &sub = layer->subLayer(0);
        if (sub.type != CutType_Fill && sub.type != CutType_Image)
            continue;
        const int number = subNumber.value(layer, 0);
        if (config.splitByShape && sub.scanOpt != 0)
            text += tr("Layer %0 sub %1 is not set to fill shapes individually,\n    but your rotary is "
                       "set to run whole shapes.\n\n")
                        .arg(layer->name)
                        .arg(number);
        // 0 and 180 are the same scan line run in opposite directions, so both are reported, just
        // as 90 and 270 are for the other axis. The comparison is exact: an angle of 1 degree
        // gives no warning.
        if (narrow && config.axis == 0 && (sub.angle == 0.0f || sub.angle == 180.0f))
            text += tr("Layer %0 sub %1 is scanning horizontally, along the direction\n   of rotation - "
                       "it would work better to use a scan angle of 90 or 270\n\n")
                        .arg(layer->name)
                        .arg(number);
        if (narrow && config.axis == 1 && (sub.angle == 90.0f || sub.angle == 270.0f))
            text += tr("Layer %0 sub %1 is scanning vertically, along the direction\n   of rotation - "
                       "it would work better to use a scan angle of 0 or 180\n\n")
                        .arg(layer->name)
                        .arg(number);
    }
    // The findings of all layers go into one alert, and nothing is shown when there are none. The
    // check changes no layer and does not hold back a start.
    if (!text.isEmpty())
        showAlertWarning(tr("Possible issues found"), text, false, false, this);
}

// Start and the run

bool RotaryRunner_Galvo::rebuildPlan()
{
    // The texts are refreshed before the build because the plan is made from the shapes as they
    // stand at that moment. Callers have already made sure that plan is not null.
    variableTextEnabled = true;
    if (ProjectDocument *document = appState().document)
        document->refreshVariableText();
    plan->clear();
    // The plan keeps where the job road placed it: its anchor is the start
    // point the road built it from.
    CutBuilder::build(*plan, shapes, plan->anchor, protocol, printCutTransform);
    // An aborted build leaves an unusable plan behind, so callers must not set planReady on false.
    return !plan->aborted;
}

void RotaryRunner_Galvo::planSlices()
{
    planner.halfField = fieldSize(config.axis) * 0.5f;
    planner.planSlices(*plan);
}

void RotaryRunner_Galvo::on_pbStart_clicked()
{
    if (!protocol || !plan)
        return;
    // The slices go to the board directly: the start questions are asked here.
    GalvoWindowHost *host = galvoWindowHost();
    // Asked before anything is changed, so a refusal leaves the buttons, the plan and the series
    // flag untouched. The window's host decides when there is one, otherwise the general machine
    // check does.
    if (host ? host->refusesJobStart(true, this) : machineRefusesJob(protocol, true, this))
        return;
    pbStart->setEnabled(false);
    if (!planReady) {
        if (!rebuildPlan()) {
            pbStart->setEnabled(true);
            return;
        }
        planReady = true;
    }
    // Raised only after the plan is ready, so an aborted build does not leave the series open. It
    // makes the slices count as one job until sendSlice lowers it for the last one.
    setJobSeriesActive(true);
    readForm(true, false);
    // The order matters here: the form goes into config, config to the protocol, and only then are
    // the slices planned from it.
    protocol->setGalvoRotarySettings(config);
    planSlices();

    sliceCount = int(planner.slices.size());
    sliceIndex = 0;
    // The rotary stands at the origin, so a first slice with that same target is sent without a
    // turn.
    lastSteps = planner.originSteps;
    // Clears what an earlier run or a press of Stop between runs left behind. A stale stopPressed
    // would make finishRun treat a completed run as a stopped one.
    stopPressed = stopRequested = pauseRequested = false;
    m_sliceRun = false;
    m_endProblems.clear();
    // A zero interval fires whenever the event loop is free, and each tick takes one step of the
    // state machine, so the window stays usable. The first tick cannot come before this method has
    // returned, so step is set in time.
    runTimer = startTimer(0, Qt::CoarseTimer);
    step = Begin;
    pbFrame->setEnabled(false);
    if (QPushButton *close = buttonBox->button(QDialogButtonBox::Close))
        close->setEnabled(false);
}

void RotaryRunner_Galvo::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == runTimer && runTimer)
        runStep();
    else if (event->timerId() == inputTimer && inputTimer)
        pollInputs();
    else
        QDialog::timerEvent(event);
}

void RotaryRunner_Galvo::updateElapsedTime()
{
    // The clock stands still during a pause. elapsedBase holds the seconds up to the last pause
    // and m_elapsed those since the resume, so 40 s before a pause and 5 s after it show as 45.
    if (paused)
        return;
    elapsedSeconds = float(m_elapsed.elapsed()) / 1000.0f + elapsedBase;
    const int s = int(elapsedSeconds);
    // Ticks come far more often than once a second, so the label is only touched when the whole
    // second changes. Begin sets the shown value to -1 to make 0:00 appear.
    if (s == m_shownSeconds)
        return;
    m_shownSeconds = s;
    // For 3725 s this gives m = 62 and h = 1. The minutes shown are 62 - 60 = 2 and the seconds
    // 3725 - 3720 = 5, so the label reads 1:02:05.
    const int m = s / 60;
    const int h = m / 60;
    if (h != 0)
        lblTime->setText(tr("Elapsed time: %1:%2:%3")
                             .arg(h)
                             .arg(m - 60 * h, 2, 10, QLatin1Char('0'))
                             .arg(s - 60 * m, 2, 10, QLatin1Char('0')));
    else
        lblTime->setText(tr("Elapsed time: %1:%2").arg(m).arg(s - 60 * m, 2, 10, QLatin1Char('0')));
}

void RotaryRunner_Galvo::runStep()
{
    if (!protocol) {
        finishRun();
        return;
    }
    // One state per tick. Each slice goes through MoveToSlice, WaitMove, SendSlice and WaitSlice;
    // after the last come Return, WaitReturn and Idle. A state that has to wait returns without
    // changing step and is entered again on the next tick. Ending early is done by setting Idle,
    // which calls finishRun.
    switch (step) {
    case Idle:
        finishRun();
        // With the run's timer gone, so the box's own events cannot step it.
        if (!m_endProblems.isEmpty())
            showAlertCritical(tr("Rotary marking"), std::exchange(m_endProblems, {}).join(QStringLiteral("\n\n")),
                              false, false, this);
        return;
    case Begin:
        sliceIndex = 0;
        m_elapsed.start();
        elapsedSeconds = elapsedBase = 0.0f;
        m_shownSeconds = -1;
        // Nothing planned: the run ends without a slice, a closing job or
        // a return.
        step = sliceCount > 0 ? MoveToSlice : Idle;
        return;
    case MoveToSlice: {
        if (waitOrStop())
            return;
        const RotarySlice &slice = planner.slices.at(sliceIndex);
        // Slices that share an angle follow each other without a move, so the board is not asked
        // to turn to where it already stands.
        if (lastSteps == slice.targetSteps) {
            step = SendSlice;
            return;
        }
        // waitOrStop has run before each new try, so Stop still ends a run whose move keeps being
        // refused. lastSteps changes only once the move was taken.
        if (!moveRotary(config.minSpeed, config.maxSpeed, slice.targetSteps, false))
            return; // tried again on the next tick
        step = WaitMove;
        lastSteps = slice.targetSteps;
        lblStatus->setText(tr("Processing slice %0 of %1").arg(sliceIndex + 1).arg(sliceCount));
        return;
    }
    case WaitMove:
        updateElapsedTime();
        // Both are asked, since the slice must not be marked while the axis is still turning. A
        // Stop pressed meanwhile is picked up by waitOrStop in SendSlice, before the laser fires.
        if (protocol->galvoQuery() || protocol->isBusy()) {
            sleepIdle();
            return;
        }
        step = SendSlice;
        return;
    case SendSlice: {
        if (waitOrStop())
            return;
        RotarySlice &slice = planner.slices[sliceIndex];
        // An empty slice counts as sent without writing a job. The slice is released right after
        // this whether or not the send succeeded, so a failed one cannot be sent again.
        const bool sent = slice.shapes.isEmpty() || sendSlice(slice);
        releaseSlice(slice);
        if (!sent) {
            // The laser took no job (a lost link, a refused list): the run
            // ends here as a stop does, rather than turn on and finish as
            // if the slice had been marked.
            const int failed = sliceIndex + 1;
            // Set before finishRun, which would otherwise take the run as complete and advance the
            // serial number.
            stopPressed = true;
            finishRun();
            showAlertCritical(tr("Rotary marking stopped"),
                              tr("Slice %0 of %1 could not be sent to the laser.").arg(failed).arg(sliceCount),
                              false, false, this);
            return;
        }
        step = WaitSlice;
        // The position shown comes from the steps actually commanded, so it includes the rounding
        // to whole steps.
        position = float(lastSteps) / config.stepsPerUnit * planner.circumference;
        showPosition();
        return;
    }
    case WaitSlice:
        updateElapsedTime();
        // A paused board need not report busy, so the paused flag alone also keeps the run from
        // moving on to the next slice.
        if (protocol->isBusy() || paused) {
            handleSliceWait();
            return;
        }
        if (protocol->lastJobCutOff()) {
            // The slice did not finish: the run ends as a stop does.
            stopPressed = true;
            finishRun();
            showRunCutOffAlert(this);
            return;
        }
        if (++sliceIndex < sliceCount) {
            step = MoveToSlice;
            return;
        }
        // A refused closing job does not end the run, because the rotary still has to turn back.
        // The message is kept and shown from Idle together with a failed return.
        if (!sendClosingJob())
            m_endProblems << tr("The laser did not take the closing job of the run.");
        step = Return;
        return;
    case Return:
        if (protocol->isBusy() || paused) {
            sleepIdle();
            return;
        }
        // Without doReturn the rotary stays at the last slice, but WaitReturn still follows, so
        // the run does not end before the closing job has.
        if (config.doReturn) {
            // The next run starts from the start position: a rotary left
            // at the last slice would put it at the wrong angle.
            if (!moveRotary(config.minSpeed, config.returnSpeed, planner.originSteps, false)) {
                m_endProblems << tr("The rotary could not be turned back to its start position and stands at "
                                    "the last slice. Turn it back before the next run, which starts from the "
                                    "start position.");
                step = Idle;
                return;
            }
            position = float(planner.originSteps) / config.stepsPerUnit * planner.circumference;
            showPosition();
        }
        step = WaitReturn;
        return;
    case WaitReturn:
        if (protocol->galvoQuery() || protocol->isBusy())
            return;
        step = Idle;
        return;
    }
}

// True tells the caller to leave this tick alone, either because the board is busy or because a
// stop has just sent the run to Idle. Busy is tested first, so a stop here waits for the board to
// come to rest; stopping a slice that is being marked is handleSliceWait's task.
bool RotaryRunner_Galvo::waitOrStop()
{
    updateElapsedTime();
    if (protocol->isBusy())
        return true;
    if (stopRequested) {
        stopRequested = false;
        step = Idle;
        return true;
    }
    return false;
}

void RotaryRunner_Galvo::handleSliceWait()
{
    // The order of the branches matters. A pending pause is settled before a stop, and a pending
    // stop before the check for a pause the machine made itself, so a stop is not mistaken for one
    // while the board still reports paused.
    if (pauseRequested) {
        // Resume is offered once the board has paused; one that has not
        // begun the slice yet takes no pause and is asked again.
        if (protocol->isPaused()) {
            pauseRequested = false;
            paused = true;
            pbPause->setText(tr("Resume"));
            // Keeps the time reached so far. on_pbPause_clicked restarts the stopwatch on resume,
            // and the two are added from then on.
            elapsedBase = elapsedSeconds;
        } else if (!protocol->pause() && debugLogFlag) {
            qDebug() << "pause request failed";
        }
    } else if (stopRequested) {
        // Idle is entered only once the board has confirmed. Until then stopRequested stays set
        // and the next tick asks again.
        if (protocol->stop()) {
            stopRequested = false;
            step = Idle;
        } else {
            // Asked again each tick, said once per press.
            if (debugLogFlag)
                qDebug() << "stop request failed";
            if (!std::exchange(stopNotConfirmedSaid, true))
                showStopNotConfirmedAlert(this);
        }
    } else if (!paused && protocol->isPaused()) {
        // The machine paused by itself (its pause input).
        elapsedBase = elapsedSeconds;
        paused = true;
        pbPause->setText(tr("Resume"));
    } else {
        sleepIdle();
    }
}

namespace {

// A slice's options: absolute coordinates anchored left and bottom, with
// the rotary on at neutral values, everything else off.
JobOptions sliceOptions()
{
    // Shared by the slices and the closing job, so both place their output in the same way. The
    // closing job changes only rotaryMode.
    JobOptions o;
    o.originX = 0.0f;
    o.originY = 0.0f;
    o.startFromMode = StartFromMode::AbsoluteCoords;
    o.alignH = 0;
    o.alignV = 2;
    o.mirrorX = false;
    o.mirrorY = false;
    o.startZ = 0.0f;
    o.rotaryMode = 1;
    o.rotaryAxis = 1;
    o.rotarySteps = 360.0f;
    o.rotaryDiameter = 50.0f;
    return o;
}

} // namespace

bool RotaryRunner_Galvo::sendSlice(RotarySlice &slice)
{
    // Borrowed lists: emptied before the plan goes, which would free them.
    CutPlan slicePlan;
    // A slice is a plan of its own made of the slice's shapes and all of the plan's layers. It
    // holds the same pointers, not copies.
    slicePlan.items = slice.shapes;
    slicePlan.layers = plan->layers;
    JobOptions options = sliceOptions();
    Point2 offset(device ? device->width * 0.5f : 0.0f, device ? device->height * 0.5f : 0.0f);
    // The slice's rotated position goes to the output centre.
    float &along = config.axis == 0 ? offset.x : offset.y;
    // With a 100 mm device, a half field of 50, a slice centre of 20, no rounding error and an
    // output centre of 60, this is 20 + 50 + 0 - (60 - 50) = 60. An output centre in the middle of
    // the field makes the last bracket zero.
    along = (slice.center + planner.halfField + slice.error) - (config.outputCenter - along);
    // The last slice's job end completes the series in the main window.
    if (sliceIndex == sliceCount - 1)
        setJobSeriesActive(false);
    QByteArray bytes;
    const bool sent =
        protocol->writeGalvoJob(slicePlan, options, bytes, false, offset) == Protocol::JobWrite::Written;
    // Tells finishRun that a slice was handed over. A refused one sets it too, but runStep then
    // sets stopPressed, so such a run does not count as complete.
    m_sliceRun = true;
    slicePlan.items.clear();
    slicePlan.layers.clear();
    return sent;
}

bool RotaryRunner_Galvo::sendClosingJob()
{
    // A job without shapes and with the rotary mode off, sent once after the last slice. Here the
    // offset is simply the middle of the device.
    CutPlan empty;
    JobOptions options = sliceOptions();
    options.rotaryMode = 0;
    const Point2 offset(device ? device->width * 0.5f : 0.0f, device ? device->height * 0.5f : 0.0f);
    QByteArray bytes;
    return protocol->writeGalvoJob(empty, options, bytes, false, offset) == Protocol::JobWrite::Written;
}

// The one place a started run ends, whether complete, stopped, failed or empty. It frees slices
// that were not sent, gives the buttons back and takes the state machine to Idle, so alerts about
// the run are shown after it.
void RotaryRunner_Galvo::finishRun()
{
    planner.discardSlices();
    // A run that marked something may have used the serial number or a
    // turning scan angle: the next one rebuilds. A stopped or empty run
    // changes neither.
    if (!stopPressed && m_sliceRun) {
        bool rebuild = false;
        if (GalvoWindowHost *host = galvoWindowHost())
            rebuild = host->advanceVariableText();
        // The fill check stands first so that it is made whatever the host answered. Either reason
        // is enough to make the plan stale, and the next Start or Frame then rebuilds it.
        rebuild = anyOutputLayerRotatesFill() || rebuild;
        planReady = !rebuild;
    }
    if (QPushButton *close = buttonBox->button(QDialogButtonBox::Close))
        close->setEnabled(true);
    if (runTimer)
        killTimer(runTimer);
    // Zero is what lets reject, closeEvent and the framing buttons work again.
    runTimer = 0;
    step = Idle;
    pauseRequested = false;
    lblStatus->clear();
    pbStart->setEnabled(true);
    pbFrame->setEnabled(true);
    if (protocol && protocol->isGalvo())
        if (auto *galvo = qobject_cast<Protocol_Galvo *>(protocol))
            galvo->RestoreStatusOutputs();
    setJobSeriesActive(false);
}

void RotaryRunner_Galvo::on_pbPause_clicked()
{
    if (step == Idle || !protocol)
        return;
    // Only a request: handleSliceWait passes it to the board. Pressed during a turn, it stays
    // pending until the next slice is being marked, and finishRun drops one that was never used.
    if (!paused) {
        pauseRequested = true;
        return;
    }
    if (protocol->isDoorOpen()) {
        showDoorOpenAlert(this);
        return;
    }
    if (protocol->isPaused()) {
        // If the board does not resume, the run stays paused and the button keeps its text, so the
        // user can press again.
        if (!protocol->resume())
            return;
        m_elapsed.restart();
        // The board may go on reporting a pause for a moment after it accepted the resume. If
        // paused were cleared too early, handleSliceWait would take that for a new pause by the
        // machine. The wait blocks the GUI thread, so resumeWaitMs bounds it.
        for (int waited = 0; waited < resumeWaitMs && protocol->isPaused(); waited += resumePollMs)
            QThread::msleep(resumePollMs);
    } else {
        // The board is no longer paused, so only the dialog has to catch up, and the clock goes on
        // from elapsedBase.
        m_elapsed.restart();
    }
    paused = false;
    pbPause->setText(tr("Pause"));
}

void RotaryRunner_Galvo::on_pbStop_clicked()
{
    // Set at once, even before the board has stopped, because finishRun uses it to tell a stopped
    // run from a complete one.
    stopPressed = true;
    stopNotConfirmedSaid = false;
    if (!paused) {
        // Left to the next tick, where waitOrStop or handleSliceWait acts on it according to the
        // state the run is in.
        stopRequested = true;
        return;
    }
    // In a pause the board is asked directly. If it does not confirm, the request is left for
    // handleSliceWait to repeat, and the pause is lifted on the dialog's side in either case.
    if (protocol && protocol->stop())
        step = Idle;
    else
        stopRequested = true;
    paused = false;
    pbPause->setText(tr("Pause"));
}

void RotaryRunner_Galvo::pollInputs()
{
    // This is the application's current protocol, not the dialog's own pointer.
    Protocol *active = appState().protocol;
    // The frame dialog opened over this one reads them meanwhile.
    if (!active || !m_inputs.current())
        return;
    // One input per tick, stop first; a disabled button ends the tick.
    if (active->externalStopTriggered()) {
        // Queued rather than called, so the slot runs after this timer event has returned.
        // Framing, for one, opens a modal dialog and would otherwise keep the handler on the stack
        // until it closed.
        if (pbStop->isEnabled())
            QTimer::singleShot(0, this, &RotaryRunner_Galvo::on_pbStop_clicked);
    } else if (active->externalFrameTriggered()) {
        if (pbFrame->isEnabled())
            QTimer::singleShot(0, this, &RotaryRunner_Galvo::on_pbFrame_clicked);
    } else if (active->externalStartTriggered()) {
        if (pbStart->isEnabled())
            QTimer::singleShot(0, this, &RotaryRunner_Galvo::on_pbStart_clicked);
    }
}
