// Framing: the job's rectangle or outline traced on the machine with the
// device's laser-fire rules, the laser-fire settings of the jog panel, and
// the galvo framing dialog over the shapes that lie in the work area.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/rect2.h"
#include "job/joboptions.h"
#include "model/document/appprefs.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/textshape.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/framing/frameadvanced.h"
#include "ui/dialogs/framing/framecontinuous.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/mainwindow/job/jobroadrules.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Every group of the walk is entered; groups themselves are no candidates.
void appendLeaves(Shape *shape, QList<Shape *> &out)
{
    if (shape->type() != ShapeType::Group) {
        out.append(shape);
        return;
    }
    for (Shape *child = static_cast<GroupShape *>(shape)->firstChild(); child; child = GroupShape::nextSibling(child))
        appendLeaves(child, out);
}

// The variable-text shapes show their output values while a frame or job
// is prepared.
void setOutputInProgress(bool on)
{
    variableTextEnabled = on;
    if (ProjectDocument *document = appState().document)
        document->refreshVariableText();
}

} // namespace

JobOptions MainWindow::frameOptionsFor(const Rect2 &jobBounds)
{
    // A frame is placed as the job would be, from the anchor of its bounds.
    const AppPrefs *prefs = appState().prefs;
    Point2 origin(0.0f, 0.0f);
    if (startFromMode() != int(StartFromMode::AbsoluteCoords) && prefs)
        origin = jobAnchorPoint(*prefs, jobBounds);
    JobOptions options = jobroad::freshJobOptions();
    jobOptionsFromDevice(options, origin, 0.0f, jobBounds);
    return options;
}

void MainWindow::frameRectangle(const Rect2 &jobBounds, const Rect2 &rect, float power, bool refire)
{
    const JobOptions options = frameOptionsFor(jobBounds);
    Point2 corners[4];
    rect.corners(corners);
    frameJob({corners[0], corners[1], corners[2], corners[3]}, options, power, refire);
}

void MainWindow::frameJob(QList<Point2> outline, const JobOptions &options, float power, bool refire)
{
    AppState &state = appState();
    Protocol *protocol = state.protocol;
    // The dialogs' frames ask what the window's Frame asks.
    if (!protocol || machineRefusesStart(false, true))
        return;
    // The head must not be sent past the bed: a frame asks what Start asks.
    if (!frameInBounds(outline, options))
        return;
    std::reverse(outline.begin(), outline.end());

    float speed = state.toolModel.settings().effectiveJogSpeed();
    if (speed <= 0.0f)
        speed = kFrameSpeedFallback;

    const LaserDevice *device = state.device;
    bool fireEnabled = false;
    float firePower = 0.0f;
    if (device) {
        device->getSettingBool("LaserFire_Enable", fireEnabled);
        device->getSettingFloat("LaserFire_Power", firePower);
        // The frame burns at no more than the fire power's fields allow,
        // whatever wrote the setting since the device was loaded.
        firePower = std::isfinite(firePower) ? std::clamp(firePower, 0.0f, LaserDevice::kMaxFirePower) : 0.0f;
    }
    bool laserWasOn = false;
    if (fireEnabled && power == 0.0f) {
        if (m_frameWithLaser || heldKeyboardModifiers().testFlag(Qt::ShiftModifier))
            power = firePower;
        laserWasOn = state.toolModel.state().isLaserOn();
    }

    bool continuous = false;
    if (protocol->supportsContinuousFrame() && device)
        device->getSettingBool("ContinuousFrame", continuous);
    if (continuous) {
        const FrameOptions frameOptions = frameOptionsFromJob(options);
        auto dialog = makeDialog<FrameContinuous>(this);
        dialog->protocol = protocol;
        dialog->options = &frameOptions;
        dialog->speed = speed;
        dialog->power = power;
        dialog->laserOn = laserWasOn;
        dialog->path = outline;
        execDialog(*dialog);
    } else {
        // With refire the frame must have ended before the test fire goes on again.
        if (!protocol->frame(outline, frameOptionsFromJob(options), speed, power, laserWasOn, refire))
            showAlertWarning(tr("Frame not run"),
                             tr("The laser did not take the frame. It may be busy, paused or not connected."),
                             false, false, this);
    }

    if (refire && laserWasOn) {
        const QByteArray fire = protocol->fireOnCommand(firePower);
        if (!fire.isEmpty())
            protocol->sendCommand(fire.constData(), false);
        ToolState &tool = state.toolModel.state();
        tool.setLaserOn(true, this);
        tool.setLaserPower(firePower, this);
    }
}

void MainWindow::applyLaserFireSettings(LaserDevice *device)
{
    m_frameWithLaser = false;
    const Protocol *protocol = appState().protocol;
    bool fireEnabled = false;
    float firePower = 0.0f;
    if (protocol && device && protocol->supportsFire()) {
        device->getSettingBool("LaserFire_Enable", fireEnabled);
        device->getSettingFloat("LaserFire_Power", firePower);
        device->getSettingBool("LaserFrame_Enable", m_frameWithLaser);
    }
    if (!m_moveDock)
        return;
    MoveLaserWidget *panel = m_moveDock->moveWidget();
    for (QWidget *control : {static_cast<QWidget *>(panel->lblPower), static_cast<QWidget *>(panel->sbFirePower),
                             static_cast<QWidget *>(panel->pbFire)})
        control->setVisible(fireEnabled);
    panel->setFirePower(firePower);
    bool continuousJog = protocol && protocol->supportsContinuousJog();
    if (continuousJog && protocol->isGrblController()) {
        bool jCommand = false;
        if (device)
            device->getSettingBool("EnableGrblJCommand", jCommand);
        continuousJog = jCommand;
    }
    panel->cbJogContinuous->setVisible(continuousJog);
    panel->cbJogContinuous->setChecked(device && device->jogContinuous);
}

void MainWindow::frameGalvo(bool allowMove, bool allowScaleRotate, bool applyToShapes, bool runInDialog, bool *completed)
{
    AppState &state = appState();
    ProjectDocument *document = state.document;
    Protocol *protocol = state.protocol;
    auto dialog = makeDialog<FrameAdvanced>(this);
    setOutputInProgress(true);

    const Rect2 area = jobroad::workAreaFor(protocol);

    QList<Shape *> candidates;
    const bool onlySelected = ui->cbCutSelected->isChecked();
    if (onlySelected) {
        for (Shape *s : std::as_const(m_selection.shapes))
            appendLeaves(s, candidates);
    } else if (document) {
        for (Shape *s = document->firstShape(); s; s = GroupShape::nextSibling(s))
            appendLeaves(s, candidates);
    }
    QList<Shape *> frameList;
    QSet<Shape *> arrayCopies;
    QList<Shape *> temporaries; // owned here
    bool outside = false;
    for (Shape *candidate : std::as_const(candidates))
        collectGalvoFrameShapes(candidate, area, frameList, arrayCopies, temporaries, outside);

    if (frameList.isEmpty()) {
        qDeleteAll(temporaries);
        setOutputInProgress(false);
        if (outside && !(onlySelected && m_selection.shapes.isEmpty()))
            showAlertWarning(tr("No shapes in bounds"),
                             tr("You have no shapes within the work area of your machine set to output."), false,
                             false, this);
        else
            reportNothingToOutput();
        return;
    }

    dialog->protocol = protocol;
    dialog->setShapes(frameList, arrayCopies);
    dialog->configure(allowMove, allowScaleRotate, allowScaleRotate, applyToShapes, runInDialog);
    dialog->beginFraming();
    {
        const QScopedValueRollback<bool> modal(m_modalJobDialog, true);
        execDialog(*dialog);
    }
    const bool startAfter = dialog->startViaMainWindow;
    const bool startRequested = dialog->startRequested;
    dialog.reset(); // before the array copies it was handed go
    qDeleteAll(temporaries);
    setOutputInProgress(false);

    // Started once this call has returned.
    if (startAfter)
        QTimer::singleShot(kStartAfterFrameMs, this, [this] {
            // This start has framed: Start must not frame (and ask) again.
            const QScopedValueRollback<bool> framed(m_startHasFramed, true);
            on_pbStart_clicked();
        });
    if (completed)
        *completed = startRequested;
}
