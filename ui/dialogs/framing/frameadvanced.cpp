// The live-framing dialog: its form, the outline choice, the poll that keeps
// the machine tracing the current outline or watches the run, the keys that
// move, scale and rotate the design while it traces, and the runs started
// from it.

#include "ui/dialogs/framing/frameadvanced.h"

#include "CoreGui/laser/galvo/galvoflags.h"
#include "CoreGui/laser/galvo/protocol_galvo.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "app/core/rect2.h"
#include "geometry/deform/cylindercorrection.h"
#include "job/plan/cutplan.h"
#include "model/document/layeruse.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/shapes/shape.h"
#include "model/shapes/textshape.h"
#include "model/shapes/variabletext.h"
#include "model/undo/undomanager.h"
#include "model/undo/undotransformcommands.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/framing/arrowkeyhandler.h"
#include "ui/dialogs/jobroadhost.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/machine/pausepress.h"
#include "ui/theme/stylesheets.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QThread>
#include <QTimerEvent>
#include <QVBoxLayout>

// A zero-interval timer drives the dialog. While no job runs, a poll sends the chosen outline if
// it changed and keeps the frame loop going; once startJob has handed a plan to the machine, the
// same poll watches that run, counts it, and repeats it or goes back to framing. Setting
// m_lastSent to -1 is how a step asks for the outline to be sent again. Keys change the shapes
// through three undo commands rebuilt from cumulative values, and an applied change drops the cut
// plan. Outlines come from setShapes, polling begins with beginFraming, and the destructor saves
// the options and hands the live transform to the undo manager.
int FrameAdvanced::busyWaitLimitMs = FrameAdvanced::kBusyWaitLimitMs;
// A global, so the count outlives the dialog and goes on in the next one. Starting a job does not
// clear it; the Reset Count button does.
int frameRepeatCount = 0;

namespace {

// Scale and rotation steps of the keys, by the modifiers held.
struct KeySteps
{
    // Distance added to the live offset by one arrow press.
    float move;
    // Added to the live scale, not multiplied: 1.0 with a step of 0.05 becomes 1.05, then 1.10.
    float scale;
    float rotation; // radians
};

// Reads the modifiers held at the moment of the call rather than those stored in a key event. Ctrl
// with Shift has to be tested first, since either single test would also match it. The rotation
// steps are 1 degree for both keys, 5 for Ctrl, 45 for Shift and 15 for none; with the fallback
// increments the moves are 0.1, 1, 20 and 5.
KeySteps keySteps(const AppPrefs *prefs)
{
    const float normal = prefs ? prefs->normalMoveIncrement : 5.0f;
    const float control = prefs ? prefs->controlMoveIncrement : 1.0f;
    const float shift = prefs ? prefs->shiftMoveIncrement : 20.0f;
    const Qt::KeyboardModifiers held = heldKeyboardModifiers();
    const bool ctrl = held.testFlag(Qt::ControlModifier);
    const bool shiftHeld = held.testFlag(Qt::ShiftModifier);
    if (ctrl && shiftHeld)
        return {control / 10.0f, 0.01f, 0.017453292f};
    if (ctrl)
        return {control, 0.025f, 0.08726646f};
    if (shiftHeld)
        return {shift, 0.1f, 0.7853982f};
    return {normal, 0.05f, 0.2617994f};
}

// Below this a live scale would turn the design inside out.
constexpr float kLeastLiveScale = 0.1f;

// The object name is more than a label: connectSlotsByName pairs it with the on_<name>_<signal>
// slots at run time. A name changed here without its slot still compiles, but the button then does
// nothing.
QPushButton *pushButton(const char *name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QCheckBox *checkBox(const char *name, QWidget *parent)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

} // namespace

// The form has to exist before connectSlotsByName, which looks the widgets up by name. From then
// on the setChecked calls below already run the stateChanged slots; with no shapes set yet,
// computeOutlines returns at once, and setFrameMode afterwards settles the chosen outline.
FrameAdvanced::FrameAdvanced(QWidget *parent) : QDialog(parent)
{
    buildForm();
    QMetaObject::connectSlotsByName(this);

    const AppPrefs *prefs = appState().prefs;
    // Without focus the button cannot be reached with Tab or pressed with Space, so a stray key
    // does not start the laser. Its F2 shortcut works all the same. Missing preferences count as
    // the cautious choice.
    if (!prefs || prefs->noStartKeyboardFocus)
        pbStart->setFocusPolicy(Qt::NoFocus);
    if (prefs) {
        cbIndividually->setChecked(prefs->frameIndividually);
        cbOutsideOnly->setChecked(prefs->frameOutsideOnly);
        cbImageBounds->setChecked(prefs->frameImageBounds);
        cbToolLayersOnly->setChecked(prefs->frameToolsOnly);
    } else {
        cbIndividually->setChecked(true);
        cbOutsideOnly->setChecked(true);
    }
    // Comes after the check boxes are filled, because the mode and the boxes together decide which
    // outline is traced.
    setFrameMode(prefs ? prefs->frameMode : 1);

    sbRepeatCount->setEnabled(false);
    sbStopAt->setEnabled(false);
    pbPause->setEnabled(false);
    pbStop->setEnabled(false);
    updateRepeatCount();

    m_arrowKeys = new ArrowKeyHandler(this);
    m_arrowKeys->target = this;
    // The listed controls give their arrow keys to this dialog's keyPressEvent, so the design
    // moves whichever of them has the focus. The two spin boxes are not listed and keep the arrows
    // for changing their values.
    for (QWidget *w : std::initializer_list<QWidget *>{
             pbCFrame, pbFrame, pbOFrame, pbPause, pbStart, pbStop, cbIndividually, cbOutsideOnly, cbImageBounds,
             cbContinuous, cbRepeat, cbStopAt, pbResetCounter, buttonBox->button(QDialogButtonBox::Close)})
        w->installEventFilter(m_arrowKeys);

    // The flag follows the life of the object, not its visibility: only the destructor takes it
    // back, so a closed dialog that still exists counts as open.
    setAdvancedFrameOpen(true);
}

void FrameAdvanced::buildForm()
{
    // This name lets connectSlotsByName connect the dialog's own finished signal to
    // on_FrameAdvanced_finished.
    setObjectName(QStringLiteral("FrameAdvanced"));
    setWindowTitle(tr("Live Framing"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(516, 362);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *modes = new QVBoxLayout;
    modes->setObjectName(QStringLiteral("verticalLayout"));
    pbFrame = pushButton("pbFrame", this);
    pbOFrame = pushButton("pbOFrame", this);
    pbCFrame = pushButton("pbCFrame", this);
    const QIcon bounds(QStringLiteral(":/res/icons/frame-all-128.png"));
    const QIcon dashed(QStringLiteral(":/res/icons/circle-dashed-6-256.png"));
    const struct
    {
        QPushButton *button;
        QString text, tip;
        const QIcon &icon;
        const char *shortcut;
    } modeButtons[] = {
        {pbFrame, tr("Bounds"), tr("Trace a rectangle that surrounds the job"), bounds, "Alt+R"},
        {pbOFrame, tr("Hull"), tr("Trace a rubber-band boundary that surrounds the job"), dashed, "Alt+Shift+R"},
        {pbCFrame, tr("Contour"), tr("Trace the actual shapes in the job"), dashed, "Alt+Shift+R"},
    };
    for (const auto &m : modeButtons) {
        // The text goes in before the shortcut, because QAbstractButton::setText replaces the
        // shortcut with the mnemonic of the new text.
        m.button->setText(m.text);
        m.button->setToolTip(m.tip);
        m.button->setShortcut(QKeySequence(QString::fromLatin1(m.shortcut)));
        // The three buttons are checkable but in no exclusive group, so Qt would let several be
        // down, or none. setFrameMode keeps exactly the current mode's button checked.
        m.button->setCheckable(true);
        m.button->setIcon(m.icon);
        m.button->setMinimumWidth(50);
        m.button->setMaximumHeight(60);
        modes->addWidget(m.button);
    }

    auto *options = new QGridLayout;
    options->setObjectName(QStringLiteral("gridLayout_2"));
    cbIndividually = checkBox("cbIndividually", this);
    cbIndividually->setText(tr("Frame Individually"));
    cbIndividually->setToolTip(tr("Frame individual shapes, instead of the job as a whole"));
    cbImageBounds = checkBox("cbImageBounds", this);
    cbImageBounds->setText(tr("Image Bounds"));
    cbImageBounds->setToolTip(tr("Frame bounds of image based on whitespace and transparency"));
    cbOutsideOnly = checkBox("cbOutsideOnly", this);
    cbOutsideOnly->setText(tr("Outside Shapes Only"));
    cbOutsideOnly->setToolTip(tr("When using Contour, only trace the outermost shapes"));
    cbToolLayersOnly = checkBox("cbToolLayersOnly", this);
    cbToolLayersOnly->setText(tr("Tool Layers Only"));
    cbToolLayersOnly->setToolTip(tr("Only frame tool layers"));
    options->addWidget(cbIndividually, 0, 0);
    options->addWidget(cbImageBounds, 0, 1);
    options->addWidget(cbOutsideOnly, 2, 0);
    options->addWidget(cbToolLayersOnly, 2, 1);
    options->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 1);

    pbStart = pushButton("pbStart", this);
    pbStart->setText(tr("Start"));
    pbStart->setToolTip(tr("Start the job currently being framed"));
    pbStart->setShortcut(QKeySequence(QStringLiteral("F2")));
    pbStart->setIcon(QIcon(QStringLiteral(":/res/icons/play-128.png")));
    pbStop = pushButton("pbStop", this);
    pbStop->setText(tr("Stop"));
    pbStop->setToolTip(tr("Cancel execution of the job"));
    pbStop->setShortcut(QKeySequence(QStringLiteral("Alt+Shift+R")));
    pbStop->setIcon(QIcon(QStringLiteral(":/res/icons/stop-128.png")));
    pbPause = pushButton("pbPause", this);
    pbPause->setText(tr("Pause"));
    pbPause->setToolTip(tr("Pause / Resume the running job"));
    pbPause->setShortcut(QKeySequence(QStringLiteral("Alt+Shift+R")));
    pbPause->setIcon(QIcon(QStringLiteral(":/res/icons/pause-128.png")));
    for (QPushButton *b : {pbStart, pbStop, pbPause}) {
        b->setMinimumSize(50, 40);
        b->setMaximumHeight(60);
    }
    options->addWidget(pbStart, 5, 0, 1, 2);
    options->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0, 1, 2);
    options->addWidget(pbStop, 7, 0);
    options->addWidget(pbPause, 7, 1);

    pbResetCounter = pushButton("pbResetCounter", this);
    pbResetCounter->setText(tr("Reset Count"));
    pbResetCounter->setToolTip(tr("Reset repeat count"));
    pbResetCounter->setMinimumSize(50, 40);
    options->addWidget(pbResetCounter, 8, 1);
    cbContinuous = checkBox("cbContinuous", this);
    cbContinuous->setText(tr("Run Continuously"));
    cbContinuous->setToolTip(tr("Run until stop or pause is pressed"));
    options->addWidget(cbContinuous, 9, 0);
    lbCounter = new QLabel(tr("Count:"), this);
    lbCounter->setObjectName(QStringLiteral("lbCounter"));
    lbCounter->setToolTip(tr("Current full job cycles that have occurred "));
    options->addWidget(lbCounter, 9, 1);
    cbRepeat = checkBox("cbRepeat", this);
    cbRepeat->setText(tr("Repeat"));
    cbRepeat->setToolTip(tr("Repeat job the specified number of times"));
    options->addWidget(cbRepeat, 10, 0);
    sbRepeatCount = new QSpinBox(this);
    sbRepeatCount->setObjectName(QStringLiteral("sbRepeatCount"));
    sbRepeatCount->setToolTip(tr("Job repeat count"));
    sbRepeatCount->setRange(1, 1000);
    options->addWidget(sbRepeatCount, 10, 1);
    cbStopAt = checkBox("cbStopAt", this);
    cbStopAt->setText(tr("Stop At"));
    const QString stopAtTip =
        tr("When the count gets to this number, halt operation - Useful for externally triggered jobs");
    cbStopAt->setToolTip(stopAtTip);
    options->addWidget(cbStopAt, 11, 0);
    sbStopAt = new QSpinBox(this);
    sbStopAt->setObjectName(QStringLiteral("sbStopAt"));
    sbStopAt->setToolTip(stopAtTip);
    sbStopAt->setRange(1, 1000);
    options->addWidget(sbStopAt, 11, 1);

    grid->addLayout(modes, 0, 0);
    grid->addLayout(options, 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    lblModeStatus = new QLabel(tr("Mode Status Here"), this);
    lblModeStatus->setObjectName(QStringLiteral("lblModeStatus"));
    QFont bold = lblModeStatus->font();
    bold.setWeight(QFont::Bold);
    lblModeStatus->setFont(bold);
    lblModeStatus->setAlignment(Qt::AlignCenter);
    grid->addWidget(lblModeStatus, 1, 0, 1, 2);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttonBox, 2, 0, 1, 2);

    setTabOrder(pbFrame, pbOFrame);
    setTabOrder(pbOFrame, pbCFrame);
    setTabOrder(pbCFrame, cbIndividually);
    setTabOrder(cbIndividually, cbOutsideOnly);
    setTabOrder(cbOutsideOnly, cbImageBounds);
    setTabOrder(cbImageBounds, cbToolLayersOnly);
    setTabOrder(cbToolLayersOnly, pbStart);
    setTabOrder(pbStart, pbStop);
    setTabOrder(pbStop, pbPause);
    setTabOrder(pbPause, pbResetCounter);
    setTabOrder(pbResetCounter, cbContinuous);
    setTabOrder(cbContinuous, cbRepeat);
    setTabOrder(cbRepeat, sbRepeatCount);
}

// The check boxes can still be read here, as Qt deletes child widgets only after this body has
// run. The options are saved however the dialog was closed.
FrameAdvanced::~FrameAdvanced()
{
    if (m_timerId)
        killTimer(std::exchange(m_timerId, 0));
    if (AppPrefs *prefs = appState().prefs) {
        prefs->frameIndividually = cbIndividually->isChecked();
        prefs->frameOutsideOnly = cbOutsideOnly->isChecked();
        prefs->frameImageBounds = cbImageBounds->isChecked();
        prefs->frameToolsOnly = cbToolLayersOnly->isChecked();
        prefs->frameMode = m_mode;
    }
    // The whole live adjustment is one undo step, already performed.
    if (m_liveRotate || m_liveScaleCommand || m_liveMove) {
        if (UndoManager *undo = appState().undoManager) {
            // The group makes one Undo take back the whole adjustment. The commands go in the
            // order they were applied, rotation, scale, move, so that undoing runs them backwards.
            // release gives up the dialog's ownership of them.
            undo->beginGroup();
            undo->push(m_liveRotate.release());
            undo->push(m_liveScaleCommand.release());
            undo->push(m_liveMove.release());
            undo->endGroup();
        }
    }
    m_plan.reset();
    // m_outlines holds a plain pointer to the cylinder correction, so it is emptied while the
    // correction still exists.
    clearOutlines();
    m_cylinder.reset();
    // Switches variable text off only if computeOutlines of this dialog switched it on; when it
    // was on before, it stays on.
    if (m_clearVariableText && variableTextEnabled) {
        variableTextEnabled = false;
        if (ProjectDocument *document = appState().document)
            document->refreshVariableText();
    }
    setAdvancedFrameOpen(false);
}

// Takes the shapes to frame and reads the machine's cylinder setup anew, then computes the
// outlines, which need both. The shapes are kept as plain pointers and not owned, so they have to
// stay alive as long as the dialog uses them.
void FrameAdvanced::setShapes(const QList<Shape *> &shapes, const QSet<Shape *> &skip)
{
    m_shapes = shapes;
    m_skip = skip;
    m_cylinder.reset();
    m_cylinderEnabled = false;
    m_cylinderAxis = 0;
    if (protocol) {
        int32_t axis = 0;
        float diameter = 50.0f, mirrorDistance = 100.0f;
        bool convex = true;
        protocol->cylinderCorrection(m_cylinderEnabled, axis, diameter, mirrorDistance, convex);
        m_cylinderAxis = axis;
        if (m_cylinderEnabled) {
            // Only a galvo gets a field size, the longer side of the device: 110 by 150 gives 150.
            // Other machines, or a galvo without a device, pass 0.
            float field = 0.0f;
            if (protocol->isGalvo())
                if (const LaserDevice *device = appState().device)
                    field = std::max(device->width, device->height);
            m_cylinder = std::make_unique<CylinderCorrection>(protocol->isGalvo(), axis, diameter, convex,
                                                              mirrorDistance, field);
        }
    }
    computeOutlines();
}

// Sets what the live keys may do and who runs the job. With runInDialog false, startJob only sets
// startRequested and closes the dialog. The controls of a repeated run are then hidden and also
// disabled, and startJob relies on the disabled state to ignore a stop count. A later call with
// true does not bring them back.
void FrameAdvanced::configure(bool moveAllowed, bool scaleAllowed, bool rotateAllowed, bool applyToShapes,
                              bool runInDialog)
{
    m_moveAllowed = moveAllowed;
    m_scaleAllowed = scaleAllowed;
    m_rotateAllowed = rotateAllowed;
    m_applyToShapes = applyToShapes;
    m_runInDialog = runInDialog;
    if (!runInDialog) {
        for (QWidget *w : std::initializer_list<QWidget *>{cbContinuous, cbRepeat, lbCounter, sbRepeatCount,
                                                          pbResetCounter, cbStopAt, sbStopAt}) {
            w->setEnabled(false);
            w->hide();
        }
    }
}

// Starts or resumes polling. startJob calls it again after each start that came to nothing, hence
// the check for a timer already there. It does not ask for the outline to be sent again; callers
// that need that set m_lastSent to -1 first.
void FrameAdvanced::beginFraming()
{
    if (!m_timerId)
        m_timerId = startTimer(0, Qt::CoarseTimer);
    if (protocol)
        protocol->galvoPrepare();
    // Besides the label this works out m_rotaryOffset, which every sent path includes. The timer
    // cannot fire before control returns to the event loop, so the first poll already finds the
    // offset.
    updateModeStatus();
}

// Modes are 1 bounds, 2 hull, 3 contour; 0 is accepted and traces nothing unless only tool layers
// are framed. Anything outside 0 to 3, such as a damaged preference, becomes 1. Calling it for the
// mode already set is useful: a click on a checked button unchecks it, and this checks it again.
void FrameAdvanced::setFrameMode(int mode)
{
    if (mode < 0 || mode > 3)
        mode = 1;
    m_mode = mode;
    pbFrame->setChecked(mode == 1);
    pbOFrame->setChecked(mode == 2);
    pbCFrame->setChecked(mode == 3);
    cbIndividually->setEnabled(mode != 3);
    cbOutsideOnly->setEnabled(mode == 3);
    selectFrameList();
}

// Turns the options into an index into the outline lists, or -1 for none. Tool layers win over the
// mode. Nothing is sent from here: the next framing poll sees that m_current differs from
// m_lastSent and sends the new path.
void FrameAdvanced::selectFrameList()
{
    const bool each = cbIndividually->isChecked();
    if (cbToolLayersOnly->isChecked())
        m_current = FrameOutlines::ContourTool;
    else if (m_mode == 1)
        m_current = each ? FrameOutlines::BoundsEach : FrameOutlines::BoundsAll;
    else if (m_mode == 2)
        m_current = each ? FrameOutlines::HullEach : FrameOutlines::HullAll;
    else if (m_mode == 3)
        m_current = cbOutsideOnly->isChecked() ? FrameOutlines::ContourOuter : FrameOutlines::ContourAll;
    else
        m_current = -1;
}

FramePath FrameAdvanced::currentFramePath() const
{
    return m_current < 0 ? FramePath() : m_outlines.framePaths[m_current];
}

// With no shapes it returns before touching anything, so variable text is not switched on either.
// The scale and rotation noted at the end tell applyLiveTransform whether the outlines still fit
// the design.
void FrameAdvanced::computeOutlines()
{
    if (m_shapes.isEmpty())
        return;
    // Variable text is framed with the values it will burn.
    if (!variableTextEnabled)
        m_clearVariableText = true;
    variableTextEnabled = true;
    if (ProjectDocument *document = appState().document)
        document->refreshVariableText();

    m_outlines.imageBounds = cbImageBounds->isChecked();
    m_outlines.cylinder = m_cylinderEnabled ? m_cylinder.get() : nullptr;
    m_outlines.cylinderAxis = m_cylinderAxis;
    // The paths are kept as at the dialog's opening: the offset is added
    // when they are sent. Only shapes the live transform moved stand off
    // by it.
    const Point2 moved = m_applyToShapes && m_liveMove ? liveOffset : Point2(0.0f, 0.0f);
    m_outlines.compute(m_shapes, m_skip, moved);
    m_computedScale = m_liveScale;
    m_computedRotation = m_liveRotation;
}

void FrameAdvanced::clearOutlines()
{
    m_outlines.clear();
}

// Shows the cylinder or rotary setup and, as a side effect, sets the offset that centres frames on
// a rotary. Cylinder correction takes precedence: when it is on, the rotary is not asked about and
// the offset stays zero.
void FrameAdvanced::updateModeStatus()
{
    lblModeStatus->clear();
    StyleSheets *sheets = appState().styleSheets;
    if (sheets)
        lblModeStatus->setStyleSheet(sheets->get(QStringLiteral("LabelStatusNormal")));
    if (!protocol)
        return;
    bool cylinder = false, convex = true;
    int32_t axis = 0;
    float diameter = 50.0f, mirrorDistance = 100.0f;
    protocol->cylinderCorrection(cylinder, axis, diameter, mirrorDistance, convex);
    m_rotaryOffset = Point2(0.0f, 0.0f);
    // Lengths from the protocol are in millimetres and are shown in the user's unit with up to six
    // significant digits.
    const Units &units = appState().uiUnits;
    auto length = [&](float mm) { return QString::number(double(mm * units.lengthFactor), 'g', 6) + units.lengthAbbrev; };
    if (cylinder) {
        lblModeStatus->setText(tr("Cylinder Correction Enabled: Ø %1, Mirror Dist: %2, %3, %4",
                                  "Mirror Dist is short for Mirror Distance")
                                   .arg(length(diameter), length(mirrorDistance),
                                        axis == 0 ? tr("X axis") : tr("Y axis"), convex ? tr("Convex") : tr("Concave")));
        if (sheets)
            lblModeStatus->setStyleSheet(sheets->get(QStringLiteral("LabelStatusSuccess")));
        return;
    }
    bool rotary = false;
    int32_t rotaryAxis = 1;
    float steps = 360.0f, rotaryDiameter = 50.0f;
    protocol->rotarySettings(rotary, rotaryAxis, steps, rotaryDiameter);
    if (!rotary)
        return;
    lblModeStatus->setText(tr("Rotary Enabled: Ø %1, %2 steps/rotation")
                               .arg(length(rotaryDiameter), QString::number(double(steps), 'g', 6)));
    if (sheets)
        lblModeStatus->setStyleSheet(sheets->get(QStringLiteral("LabelStatusSuccess")));
    GalvoRotaryConfig config;
    if (protocol->isGalvo() && protocol->galvoRotarySettings(config)) {
        const LaserDevice *device = appState().device;
        const float half[2] = {device ? device->width / 2.0f : 0.0f, device ? device->height / 2.0f : 0.0f};
        const int a = config.axis == 0 ? 0 : 1;
        // An output centre of -1 stands for the middle of the field and gives an offset of zero.
        // Otherwise the offset is the distance from the middle: with a width of 200 and a centre
        // of 120 on axis 0, x becomes 120 - 100 = 20.
        const float centre = config.outputCenter == -1.0f ? half[a] : config.outputCenter;
        if (a == 0)
            m_rotaryOffset.x = centre - half[0];
        else
            m_rotaryOffset.y = centre - half[1];
    }
}

// Start is disabled once the stop count is reached: with Stop At 5, a count of 4 still allows a
// run and 5 does not. Has to be called after each change of the count or of the Stop At box.
void FrameAdvanced::updateRepeatCount()
{
    lbCounter->setText(tr("Count: %0", "job repeat count").arg(frameRepeatCount));
    pbStart->setEnabled(!(cbStopAt->isChecked() && frameRepeatCount >= sbStopAt->value()));
}

// The one place where the live and rotary offsets join a path; the stored outlines stay without
// them. That lets a plain move be shown by sending the same path again. Callers make sure protocol
// is not null.
void FrameAdvanced::sendFramePath(const FramePath &path)
{
    protocol->galvoSetParams(path, liveOffset + m_rotaryOffset);
}

void FrameAdvanced::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    poll();
}

// One turn of the timer. A running job takes precedence, so no frame is sent or started over it,
// and without a connection nothing happens at all.
void FrameAdvanced::poll()
{
    if (!protocol || !protocol->isConnected())
        return;
    const bool paused = protocol->isPaused();
    if (paused != m_lastPaused) {
        pbPause->setText(paused ? tr("Resume") : tr("Pause"));
        m_lastPaused = paused;
    }
    if (m_running) {
        pollRun();
        return;
    }
    // A dialog opened over this one reads the inputs meanwhile.
    if (m_inputs.current()) {
        if (protocol->externalStartTriggered()) {
            if (debugLogFlag)
                qDebug() << "External start triggered (framing)";
            startJob();
            // Has to leave here: going on would start the frame loop again over the job just
            // started.
            return;
        }
        if (protocol->externalStopTriggered()) {
            if (debugLogFlag)
                qDebug() << "External stop triggered (framing)";
            close();
            return;
        }
    }
    // Sends a path only when the choice changed or m_lastSent was set to -1, while the frame loop
    // is asked for on each framing poll.
    if (m_current >= 0 && m_current != m_lastSent) {
        sendFramePath(m_outlines.framePaths[m_current]);
        m_lastSent = m_current;
    }
    protocol->galvoStartFrameLoop();
}

// A machine that is no longer busy is taken as the end of the run. A complete run is counted and
// perhaps repeated; a stopped or cut-off one is neither. Whatever does not start another run or
// close the dialog falls through to the return to framing.
void FrameAdvanced::pollRun()
{
    if (protocol->isBusy()) {
        if (m_inputs.current() && protocol->externalStopTriggered()) {
            // Set before the stop is sent, so the run is not repeated even if the machine does not
            // confirm it.
            m_stopRequested = true;
            if (debugLogFlag)
                qDebug() << "External stop triggered (framing)";
            if (!protocol->stop())
                showStopNotConfirmedAlert(this);
        }
        // The timer has no interval of its own, so this short sleep keeps the poll from using a
        // whole processor core during a run.
        QThread::msleep(kBusyPollMs);
        return;
    }
    // A run the link or the card cut off did not finish: it is not counted,
    // and nothing runs again until the user presses Start.
    const bool cutOff = !m_stopRequested && protocol->lastJobCutOff();
    if (!m_stopRequested && !cutOff) {
        if (auto *galvo = qobject_cast<Protocol_Galvo *>(protocol))
            galvo->RestoreStatusOutputs();
        ++frameRepeatCount;
        updateRepeatCount();
        LaserEvent::post(JobFinished);
        // The count was raised just above and includes this run. From 0 with Repeat 3, the runs
        // end at 1, 2 and 3, and the third starts no more. The count is not cleared at Start, so
        // beginning at 2 gives a single run.
        const bool repeat = (cbRepeat->isChecked() && frameRepeatCount < sbRepeatCount->value())
                            || cbContinuous->isChecked();
        if (repeat && protocol->isDoorOpen()) {
            // A repeat lights the laser again: never with the door open.
            showAlertWarning(tr("Cannot start with door open"),
                             tr("Please close door / check the door switch and try again"), false, false, this);
        } else if (repeat) {
            // Each part of the series gets its own fill angle and its own
            // serial number: the plan of such a design is built again.
            const bool turned = advanceAutoRotateLayers();
            if (turned || designAdvancesPerRun()) {
                deletePlan();
                if (!buildPlan()) {
                    accept();
                    return;
                }
            }
            JobRoadHost *host = jobRoadHost();
            // buildPlan can succeed and still leave no plan, hence the test. If the machine takes
            // the job, m_running stays true and the next polls watch the new run; if not, framing
            // resumes below.
            if (m_plan && host && host->generateMachineJob(*m_plan))
                return;
        }
    }
    // Back to framing; a job whose text or fills change per run is built again.
    if (m_plan && (designAdvancesPerRun() || anyOutputLayerRotatesFill())) {
        deletePlan();
        computeOutlines();
    }
    qDebug() << "Restarting frame";
    pbPause->setEnabled(false);
    pbStop->setEnabled(false);
    m_running = false;
    if (m_inputs.current())
        protocol->externalStartTriggered(); // a press during the run starts nothing
    QThread::msleep(kStartSettleMs);
    protocol->galvoPrepare();
    QThread::msleep(kStartSettleMs);
    // The run replaced what the machine was tracing, so the outline must be sent again even though
    // the choice did not change.
    m_lastSent = -1;
    // Comes last, when the dialog is back in its framing state, so that a poll handled while the
    // alert is up finds everything consistent.
    if (cutOff)
        showRunCutOffAlert(this);
}

bool FrameAdvanced::designAdvancesPerRun() const
{
    const ProjectDocument *document = appState().document;
    return variableText().autoAdvance && document && document->hasVariableTextShapes();
}

// Arrow keys arrive here through the arrow key handler even when a button has the focus. Each case
// passes the full new scale and rotation but only the step of the move, which is how
// applyLiveTransform expects them. Keys whose action is not allowed are swallowed.
void FrameAdvanced::keyPressEvent(QKeyEvent *event)
{
    const KeySteps step = keySteps(appState().prefs);
    const AppPrefs *prefs = appState().prefs;
    // On a mirrored axis the sign is turned round, so the design moves on the screen the way the
    // arrow points.
    const bool mirrorX = prefs && prefs->mirrorX;
    const bool mirrorY = prefs && prefs->mirrorY;
    const Point2 none(0.0f, 0.0f);
    switch (event->key()) {
    case Qt::Key_Left:
        applyLiveTransform(Point2(mirrorX ? step.move : -step.move, 0.0f), m_liveScale, m_liveRotation);
        return;
    case Qt::Key_Right:
        applyLiveTransform(Point2(mirrorX ? -step.move : step.move, 0.0f), m_liveScale, m_liveRotation);
        return;
    case Qt::Key_Up:
        applyLiveTransform(Point2(0.0f, mirrorY ? -step.move : step.move), m_liveScale, m_liveRotation);
        return;
    case Qt::Key_Down:
        applyLiveTransform(Point2(0.0f, mirrorY ? step.move : -step.move), m_liveScale, m_liveRotation);
        return;
    case Qt::Key_PageUp:
        if (m_scaleAllowed)
            applyLiveTransform(none, m_liveScale + step.scale, m_liveRotation);
        return;
    case Qt::Key_PageDown:
        if (m_scaleAllowed)
            applyLiveTransform(none, m_liveScale - step.scale, m_liveRotation);
        return;
    case Qt::Key_Period:
    // Shift selects the large step but also turns the period into a greater-than sign on many
    // keyboards, so both key codes count. The comma and less-than pair below works the same way.
    case Qt::Key_Greater:
        if (m_rotateAllowed)
            applyLiveTransform(none, m_liveScale, m_liveRotation + step.rotation);
        return;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        if (m_rotateAllowed)
            applyLiveTransform(none, m_liveScale, m_liveRotation - step.rotation);
        return;
    case Qt::Key_F1:
        setFrameMode(m_mode >= 1 && m_mode < 3 ? m_mode + 1 : 1);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// delta is added to the live offset, while scale and rotation replace the live values. Nothing
// accumulates in the shapes: the earlier commands are undone and new ones made from the totals, so
// many small steps add no rounding error to the design.
void FrameAdvanced::applyLiveTransform(const Point2 &delta, float scale, float rotation)
{
    // Scaling and rotating depend on this too: a dialog that may not move the design takes none of
    // the live keys.
    if (!m_moveAllowed)
        return;
    const Rect2 &job = m_outlines.jobBounds;
    const Point2 area = appState().workspace.activeSize;
    const float x = liveOffset.x + delta.x + job.x;
    const float y = liveOffset.y + delta.y + job.y;
    // Refuses the whole step before anything has changed if the job would leave the work area.
    // With a job 50 wide at x 10 in an area of 100, an offset of 40 ends exactly at 100 and is
    // allowed; 45 is not.
    if (x < 0.0f || x + job.width > area.x || y < 0.0f || y + job.height > area.y)
        return;

    m_lastSent = -1;
    liveOffset = liveOffset + delta;
    // A scale that falls too low goes back to full size instead of staying at the limit: 0.12 less
    // a step of 0.05 would be 0.07 and becomes 1.0.
    if (m_scaleAllowed)
        m_liveScale = scale < kLeastLiveScale ? 1.0f : scale;
    if (m_rotateAllowed)
        m_liveRotation = rotation;

    // Back to the design as it opened, then rotated, scaled and moved by the
    // cumulative values: only these three commands ever exist.
    if (m_liveMove)
        std::exchange(m_liveMove, nullptr)->undo();
    if (m_liveScaleCommand)
        std::exchange(m_liveScaleCommand, nullptr)->undo();
    if (m_liveRotate)
        std::exchange(m_liveRotate, nullptr)->undo();
    // Without changes to the shapes, only the offset moves the traced frame, and the cut plan
    // stays valid.
    if (!m_applyToShapes)
        return;

    const QList<Shape *> &tops = m_outlines.topLevel;
    Rect2 united;
    for (qsizetype i = 0; i < tops.size(); ++i) {
        const Rect2 b = tops.at(i)->bounds();
        if (i == 0)
            united = b;
        else
            united.unite(b);
    }
    // Taken after the undos, so it is the centre of the design as it opened and does not wander
    // from one key press to the next.
    const Point2 pivot(united.x + united.width / 2.0f, united.y + united.height / 2.0f);
    if (m_liveRotation != 0.0f)
        m_liveRotate = std::make_unique<UndoRotateShapes>(tops, m_liveRotation, pivot);
    if (m_liveScale != 1.0f)
        m_liveScaleCommand = std::make_unique<UndoScaleShapes>(tops, Point2(m_liveScale, m_liveScale), pivot);
    if (liveOffset != Point2(0.0f, 0.0f))
        m_liveMove = std::make_unique<UndoMoveShapes>(tops, liveOffset);
    deletePlan(); // the job must be built again
    // A plain move needs no new outlines, because the offset is added on sending. With cylinder
    // correction they are computed again at each step.
    if (!m_cylinderEnabled && m_liveScale == m_computedScale && m_liveRotation == m_computedRotation)
        return;
    computeOutlines();
}

// The timer is kept during a run, since it is what notices the end of the job.
void FrameAdvanced::on_FrameAdvanced_finished(int)
{
    // A closed dialog traces nothing more; a run in progress goes on.
    if (m_timerId && !m_running)
        killTimer(std::exchange(m_timerId, 0));
    if (protocol && !m_running)
        protocol->galvoStopFrameLoop();
}

void FrameAdvanced::on_pbFrame_clicked()
{
    setFrameMode(1);
}

void FrameAdvanced::on_pbOFrame_clicked()
{
    setFrameMode(2);
}

void FrameAdvanced::on_pbCFrame_clicked()
{
    setFrameMode(3);
}

void FrameAdvanced::on_cbIndividually_stateChanged(int)
{
    selectFrameList();
}

void FrameAdvanced::on_cbOutsideOnly_stateChanged(int)
{
    selectFrameList();
}

void FrameAdvanced::on_cbToolLayersOnly_stateChanged(int)
{
    selectFrameList();
}

void FrameAdvanced::on_cbImageBounds_stateChanged(int)
{
    if (!protocol)
        return;
    // A one-point frame holds the beam still while the images are traced.
    sendFramePath(FramePath{Point2(0.0f, 0.0f)});
    m_lastSent = -1;
    // This can take a while with large images. The next framing poll then sends the new outline,
    // as m_lastSent was cleared above.
    computeOutlines();
}

void FrameAdvanced::on_cbRepeat_stateChanged(int state)
{
    // Repeat and Stop At exclude each other. Unchecking the other box runs its slot with state 0,
    // which disables its spin box and goes no further, so the two do not call each other
    // endlessly.
    if (state && cbStopAt->isChecked())
        cbStopAt->setChecked(false);
    sbRepeatCount->setEnabled(cbRepeat->isChecked());
    updateRepeatCount();
}

void FrameAdvanced::on_cbStopAt_stateChanged(int state)
{
    if (state && cbRepeat->isChecked())
        cbRepeat->setChecked(false);
    sbStopAt->setEnabled(cbStopAt->isChecked());
    updateRepeatCount();
}

void FrameAdvanced::on_pbResetCounter_clicked()
{
    frameRepeatCount = 0;
    updateRepeatCount();
}

// Asks the machine and changes nothing in the dialog. Resuming lights the laser again, so it is
// refused with the door open, whereas pausing is always allowed.
void FrameAdvanced::on_pbPause_clicked()
{
    if (!m_running || !protocol)
        return;
    // The poll shows the caption as the machine reads; a request it did
    // not take is said.
    if (!protocol->isPaused()) {
        if (!protocol->pause())
            sayPauseNotTaken(false, this);
    } else if (protocol->isDoorOpen()) {
        showAlertWarning(tr("Cannot resume with door open"),
                         tr("Please close door / check the door switch and try again"), false, false, this);
    } else if (!protocol->resume()) {
        sayPauseNotTaken(true, this);
    }
}

// m_running stays true: pollRun sees the machine fall idle and brings the dialog back to framing.
void FrameAdvanced::on_pbStop_clicked()
{
    if (!m_running || !protocol)
        return;
    // Not repeated even when the machine did not take the stop.
    m_stopRequested = true;
    if (!protocol->stop())
        showStopNotConfirmedAlert(this);
}

void FrameAdvanced::on_pbStart_clicked()
{
    startJob();
}

void FrameAdvanced::deletePlan()
{
    m_plan.reset();
}

// Has three outcomes. True with m_plan set means the job is ready; true with m_plan empty means it
// was given up and framing may go on; false means the planner selected problem shapes, and callers
// close the dialog so that they can be seen. Test both the result and m_plan.
bool FrameAdvanced::buildPlan()
{
    m_plan = std::make_unique<CutPlan>();
    if (JobRoadHost *host = jobRoadHost())
        host->outputJob(0, m_plan.get());
    else
        m_plan->aborted = true; // no window: no job
    if (m_plan->aborted) {
        const bool show = m_plan->problemsSelected;
        m_plan.reset();
        return !show;
    }
    return true;
}

// Reached from the button and from the external start input, so it makes all its checks itself.
// After the frame loop is stopped, each way out has to begin framing again, close the dialog or
// leave a job running; otherwise the dialog would stay open without a timer.
void FrameAdvanced::startJob()
{
    if (!protocol || !protocol->isConnected())
        return;
    if (protocol->isDoorOpen()) {
        showAlertWarning(tr("Cannot start with door open"),
                         tr("Please close door / check the door switch and try again"), false, false, this);
        return;
    }
    if (m_running)
        return;
    if (cbStopAt->isEnabled() && cbStopAt->isChecked() && frameRepeatCount >= sbStopAt->value()) {
        if (debugLogFlag)
            qDebug() << "  Job start ignored because reached StopAt count";
        return;
    }
    protocol->galvoStopFrameLoop();
    // Without the timer no poll can start the frame loop again while this waits for the machine or
    // asks the user.
    if (m_timerId)
        killTimer(std::exchange(m_timerId, 0));
    QElapsedTimer waited;
    waited.start();
    // Blocks the window until the machine is idle, but never without end: a lost connection ends
    // the wait, and so does the time limit.
    while (protocol->isConnected() && protocol->isBusy()) {
        if (waited.elapsed() >= busyWaitLimitMs) {
            // Nothing may start over a job the machine is still running.
            qDebug() << "Live framing: the machine stayed busy, nothing started";
            m_lastSent = -1;
            beginFraming();
            return;
        }
        QThread::msleep(kBusyStepMs);
    }
    if (!m_runInDialog) {
        startRequested = true;
        accept();
        return;
    }
    bool rotary = false;
    // The return value says whether the setting could be read, the argument whether the rotary is
    // on. Rotary jobs are left to the main window, and the flag tells the caller to start one.
    if (protocol->rotaryEnabled(rotary) && rotary) {
        startViaMainWindow = true;
        accept();
        return;
    }
    if (const LaserDevice *device = appState().device) {
        bool checklist = false;
        if (device->getSettingBool("Checklist", checklist) && checklist && !device->checklist.isEmpty()
            && !showAlertInformation(tr("Confirm Start"), device->checklist, true, false, this)) {
            // Declined: the machine frames again.
            m_lastSent = -1;
            beginFraming();
            return;
        }
    }
    // A plan left from an earlier run is used again. This is sound because deletePlan is called
    // when a live change alters the shapes and after runs whose text or fill angles change.
    if (!m_plan && !buildPlan()) {
        accept();
        return;
    }
    if (!m_plan) {
        m_lastSent = -1;
        beginFraming();
        QThread::msleep(kStartSettleMs);
        return;
    }
    qDebug() << "Starting job";
    // Cleared for each new run, or a stop of the previous one would keep this run from being
    // counted and repeated.
    m_stopRequested = false;
    JobRoadHost *host = jobRoadHost();
    if (!host || !host->generateMachineJob(*m_plan)) {
        // The machine took no job (the window said why): framing goes on.
        m_lastSent = -1;
        beginFraming();
        QThread::msleep(kStartSettleMs);
        return;
    }
    // Set only once the machine has taken the job; from here on the polls go to pollRun instead of
    // framing.
    m_running = true;
    pbPause->setEnabled(true);
    pbStop->setEnabled(true);
    qDebug() << "Job start ended";
    if (!m_timerId)
        m_timerId = startTimer(0, Qt::CoarseTimer);
    // pollRun takes a machine that is not busy for a finished run, so this gives the job time to
    // get going before the first poll.
    QThread::msleep(kStartSettleMs);
}
