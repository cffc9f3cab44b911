// The Laser dock's job buttons and the laser menu's Pause and Stop: each
// checks the machine through the active protocol, then hands the work to
// the job road or the frame operations.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "geometry/hull/convexhull.h"
#include "job/joboptions.h"
#include "model/document/appprefs.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shapeiterator.h"
#include "model/shapes/textshape.h"
#include "model/shapes/variabletext.h"
#include "ui/alerts/alertbox.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/machine/pausepress.h"
#include "ui/mainwindow/job/jobroadrules.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <algorithm>

namespace {

// The hull's sampling step without Cut Selected Graphics, mm.
constexpr float kRubberBandTolerance = 0.5f;
constexpr int kAbsoluteCoordsMode = 2;
// How often a stopped job is asked whether it has taken the stop, ms.
constexpr int kJobStopPollMs = 10;

// Framing asks nothing of a layer's output switch for tool layers: their
// own frame switch decides. A shape without a layer always takes part.
bool takesPartInRubberBand(const Shape *shape)
{
    const CutSetting *layer = shape->layer;
    if (!layer)
        return true;
    if (layer->isTool())
        return layer->frame;
    return layer->doOutput && layer->frame;
}

// The record framing starts from; jobOptionsFromDevice fills the rest.
JobOptions rubberBandJobOptions()
{
    JobOptions options = jobroad::freshJobOptions();
    options.rotaryDiameter = 50.0f;
    return options;
}

// Walks shape and, for a group, its members; every leaf that takes part
// (and, with clip, lies wholly on the bed) goes into the hull.
void addTakingPart(ConvexHull &hull, Shape *shape, const Rect2 *bed, int &added)
{
    ShapeIterator it(shape);
    Shape *const stop = GroupShape::nextSibling(shape);
    for (Shape *s = it.current(); s && s != stop; s = it.next(true) ? it.current() : nullptr) {
        if (s->type() == ShapeType::Group)
            continue;
        if (!takesPartInRubberBand(s))
            continue;
        if (bed && !bed->contains(s->bounds()))
            continue;
        hull.addShape(s, kRubberBandTolerance);
        ++added;
    }
}

} // namespace

// ---- shared checks ----

bool MainWindow::monitorAllowsStart()
{
    const AppPrefs *prefs = appState().prefs;
    if (monitorOff && prefs && prefs->ignoreStartIfMonitorOff) {
        qDebug() << "Ignoring start button - monitor is off";
        return false;
    }
    return true;
}

bool MainWindow::deviceAnswers(bool criticalBox)
{
    const Protocol *protocol = appState().protocol;
    if (protocol->isReady() || protocol->isDevicePresent())
        return true;
    const QString title = tr("No device found");
    const QString text = tr("The laser does not appear to be connected to your computer");
    if (criticalBox)
        showAlertCritical(title, text, false, false, this);
    else
        showAlertWarning(title, text, false, false, this);
    return false;
}

bool MainWindow::refuseUnansweredMachine(bool criticalBox)
{
    const AppState &state = appState();
    const Protocol *protocol = state.protocol;
    if (!protocol || protocol->hasAnswered())
        return false;
    // Only where the port is known; elsewhere the presence check speaks.
    const auto *serial = qobject_cast<const Connection_Serial *>(state.connection);
    const QString port = !serial ? QString() : serial->portName.isEmpty() ? serial->lastPort() : serial->portName;
    if (port.isEmpty())
        return false;
    const QList<SerialPortRecord> ports = Connection_Serial::availablePorts();
    const bool listed = std::any_of(ports.cbegin(), ports.cend(), [&](const SerialPortRecord &p) { return p.name == port; });
    const QString title = tr("Not connected");
    const QString text =
        listed
            ? tr("The laser on %1 has not answered.\nCheck that it is switched on, or choose its port in the "
                 "Laser window.")
                  .arg(port)
            : tr("The laser's port %1 is missing.\nPlug the laser in, or choose its port in the Laser window.")
                  .arg(port);
    if (criticalBox)
        showAlertCritical(title, text, false, false, this);
    else
        showAlertWarning(title, text, false, false, this);
    return true;
}

bool MainWindow::machineRefusesStart(bool criticalBox, bool sayBusy)
{
    const Protocol *protocol = appState().protocol;
    if (!protocol)
        return false;
    if (protocol->isBusy() || protocol->isTransferring()) {
        if (sayBusy)
            showAlertWarning(tr("Machine busy"),
                             protocol->isBusy()
                                 ? tr("The machine is still running a job.\nWait for it to finish, or stop it, first.")
                                 : tr("The machine is taking a file.\nWait for it to finish first."),
                             false, false, this);
        return true;
    }
    return refuseUnansweredMachine(criticalBox);
}

bool MainWindow::refusesStart(bool criticalBox)
{
    return JobRoadHost::refusesStart(criticalBox) || machineRefusesStart(criticalBox, false);
}

bool MainWindow::refusesJobStart(bool run, QWidget *parent)
{
    Protocol *protocol = appState().protocol;
    if (!protocol)
        return true;
    return refuseUnansweredMachine(true) || machineRefusesJob(protocol, run, parent ? parent : this)
           || !laserOffBeforeRun();
}

void MainWindow::syncRotaryState()
{
    if (m_rotaryOutputApplied)
        return;
    applyRotaryState(true);
    m_rotaryOutputApplied = true;
}

void MainWindow::setPauseCaption(bool showsPause)
{
    ui->pbPause->setText(showsPause ? tr("Pause") : tr("Resume"));
    m_pauseShowsPause = showsPause;
}

bool MainWindow::beginFraming(bool criticalBox)
{
    Protocol *protocol = appState().protocol;
    if (!protocol || machineRefusesStart(criticalBox, false) || !deviceAnswers(criticalBox))
        return false;
    variableText().openCsvFile(false);
    if (protocol->isGalvo()) {
        frameGalvo();
        return false;
    }
    variableTextEnabled = true;
    if (ProjectDocument *document = appState().document)
        document->refreshVariableText();
    syncRotaryState();
    return true;
}

bool MainWindow::clipsToBed()
{
    const AppPrefs *prefs = appState().prefs;
    return startFromMode() == kAbsoluteCoordsMode && prefs && prefs->discardOutOfBoundsShapes;
}

void MainWindow::endOutputPass()
{
    variableTextEnabled = false;
    if (ProjectDocument *document = appState().document)
        document->refreshVariableText();
}

// ---- the buttons ----

void MainWindow::on_pbStart_clicked()
{
    if (!monitorAllowsStart())
        return;
    AppState &state = appState();
    Protocol *protocol = state.protocol;
    if (!protocol) {
        // The marker, not the caption: it holds in every language.
        if (state.device && state.device->connectionTypeId == 0
            && ui->cbSerialPort->currentData().toString() == QLatin1String("(Choose)"))
            showAlertWarning(tr("No communication port chosen"),
                             tr("Please choose a communication port to connect to\nin the drop down that says "
                                "'(Choose)' in the Laser window."),
                             false, false, this);
        return;
    }
    if (refusesStart(true))
        return;

    bool requireFrame = protocol->isGalvo();
    if (state.device)
        state.device->getSettingBool("RequireFrameBeforeStart", requireFrame);
    bool rotary = false;
    if (protocol->isGalvo())
        protocol->rotaryEnabled(rotary);
    if (requireFrame && !rotary && !m_startHasFramed) {
        // A galvo device frames first; its framing dialog starts the job.
        on_pbFrame_clicked();
        return;
    }
    if (protocol->isDoorOpen()) {
        showDoorOpenAlert(this);
        return;
    }
    startJob();
}

void MainWindow::on_pbFrame_clicked()
{
    focusCanvasAndCommitEdits();
    if (!beginFraming(true))
        return;
    const bool clip = clipsToBed();
    bool outOfBounds = false;
    Rect2 all;
    Rect2 job;
    const bool haveAll = checkOutputBounds(all, true, clip, outOfBounds);
    bool haveJob = false;
    if (haveAll) {
        outOfBounds = false;
        haveJob = checkOutputBounds(job, false, clip, outOfBounds);
    }
    endOutputPass();

    if (haveAll && haveJob) {
        frameRectangle(all, job, 0.0f, false);
        return;
    }
    const ProjectDocument *document = appState().document;
    if (!haveAll && (!document || !document->firstShape()))
        return;
    if (ui->cbCutSelected->isChecked()) {
        if (outOfBounds)
            showAlertWarning(tr("Nothing Selected within bounds"),
                             tr("You have 'Cut Selected Graphics' enabled, but nothing in your\nselection is within "
                                "the working area of the machine."),
                             false, false, this);
        else
            showAlertWarning(tr("Nothing Selected"),
                             tr("You have 'Cut Selected Graphics' enabled, but have not selected anything."), false,
                             false, this);
    } else if (outOfBounds) {
        showAlertWarning(tr("No Layers set to Output within bounds"),
                         tr("None of the shapes in the enabled layers\nare within the working area of the machine."),
                         false, false, this);
    } else {
        showAlertWarning(tr("No Layers set to Output"), tr("You have no layers in your project set to output."), false,
                         false, this);
    }
}

bool MainWindow::collectRubberBandHull(ConvexHull &hull, bool clip, QList<Shape *> &temporaries)
{
    AppState &state = appState();
    ProjectDocument *document = state.document;
    if (!document)
        return false;

    if (!ui->cbCutSelected->isChecked()) {
        const Rect2 bed(0.0f, 0.0f, state.workspace.bedSize.x, state.workspace.bedSize.y);
        int added = 0;
        ShapeIterator it(document->firstShape());
        for (Shape *s = it.current(); s; s = it.next(true) ? it.current() : nullptr) {
            if (s->type() == ShapeType::Group)
                continue; // its members follow
            if (s->type() != ShapeType::VirtualArray) {
                addTakingPart(hull, s, clip ? &bed : nullptr, added);
                continue;
            }
            const QList<Shape *> copies = static_cast<ArrayShape *>(s)->generatedShapes();
            temporaries.append(copies);
            for (Shape *copy : copies)
                addTakingPart(hull, copy, clip ? &bed : nullptr, added);
        }
        if (added == 0) {
            showAlertWarning(tr("No Layers set to Output"),
                             clip ? tr("You have no layers in your project set to output\nor all shapes are crossing "
                                       "or outside the workspace boundary.")
                                  : tr("You have no layers in your project set to output."),
                             false, false, this);
            return false;
        }
        return true;
    }

    if (m_selection.shapes.isEmpty()) {
        showAlertWarning(tr("Nothing Selected"),
                         tr("You have 'Cut Selected Graphics' enabled, but have not selected anything."), false, false,
                         this);
        return false;
    }
    // The builder's flattening is coarser than the display's, more so for
    // controllers that are not fed G-code.
    const bool gcode = state.protocol && state.protocol->isGCodeDialect();
    const float tolerance = (gcode ? 1.0f : 4.0f) * (state.prefs ? state.prefs->outputTolerance : 1.0f);
    QList<ArrayShape *> arrays; // each once, however many of its sources are selected
    for (Shape *s : std::as_const(m_selection.shapes)) {
        hull.addShape(s, tolerance);
        if (s->owningArray && !arrays.contains(s->owningArray))
            arrays.append(s->owningArray);
    }
    for (ArrayShape *array : std::as_const(arrays)) {
        const QList<Shape *> copies = array->generatedShapes();
        temporaries.append(copies);
        for (Shape *copy : copies)
            hull.addShape(copy, tolerance);
    }
    return true;
}

void MainWindow::on_pbOFrame_clicked()
{
    focusCanvasAndCommitEdits();
    AppState &state = appState();
    const ProjectDocument *document = state.document;
    if (!document || !document->firstShape())
        return;
    if (!beginFraming(false))
        return;
    JobOptions options = rubberBandJobOptions();
    ConvexHull hull;
    const bool clip = clipsToBed();
    Rect2 bounds;
    bool outOfBounds = false;
    QList<Shape *> temporaries;
    if (checkOutputBounds(bounds, true, clip, outOfBounds)) {
        const Point2 anchor = startFromMode() == kAbsoluteCoordsMode || !state.prefs ? Point2(0.0f, 0.0f) : jobAnchorPoint(*state.prefs, bounds);
        jobOptionsFromDevice(options, anchor, 0.0f, bounds);
        if (collectRubberBandHull(hull, clip, temporaries)) {
            hull.transform = m_outputTransform;
            hull.compute();
            frameJob(hull.hull, options, 0.0f, false);
        }
    }
    qDeleteAll(temporaries);
    endOutputPass();
}

void MainWindow::on_pbPause_clicked()
{
    if (debugLogFlag)
        qDebug() << "Pause clicked";
    if (!monitorAllowsStart())
        return;
    Protocol *protocol = appState().protocol;
    if (!protocol || !protocol->isReady())
        return;
    if (protocol->isPaused()) {
        if (protocol->isGalvo() && protocol->isDoorOpen()) {
            showAlertCritical(tr("Cannot resume with door open"),
                              tr("Please close door / check the door switch and try again"), false, false, this);
            return;
        }
        m_statusLabel2->clear();
    }
    // A request the protocol could not hand on is said; the caption
    // changes once the machine shows the change.
    bool pausedNow = false;
    if (pressPauseButton(*protocol, pausedNow, this))
        setPauseCaption(!pausedNow);
}

void MainWindow::on_pbStop_clicked()
{
    if (debugLogFlag)
        qDebug() << "Stop clicked";
    if (!monitorAllowsStart())
        return;
    Protocol *protocol = appState().protocol;
    // Sent whatever the last poll said: a machine that dropped out of one
    // poll may still be cutting.
    if (!protocol)
        return;
    // A stop the machine did not take leaves the job as it was, paused or
    // running, and says so at once.
    if (!protocol->stop()) {
        showStopNotConfirmedAlert(this);
        return;
    }
    if (!m_pauseShowsPause)
        setPauseCaption(true);
}

bool MainWindow::laserOffBeforeRun()
{
    Core_MachineControl *control = appState().machineControl;
    if (!control)
        return true;
    const bool off = control->switchTestFireOff();
    control->turnToolOff();
    return off;
}

void MainWindow::stopMachineBeforeTeardown()
{
    Protocol *protocol = appState().protocol;
    // The window's close refuses a transfer; a forced one stops it, as a
    // card upload would start its job at its end.
    if (jobRunning() || (protocol && protocol->isTransferring())) {
        if (debugLogFlag)
            qDebug() << "Stopping the running job before the connection closes";
        if (!protocol->stop())
            showStopNotConfirmedAlert(this);
        else if (!m_pauseShowsPause)
            setPauseCaption(true);
        // The stop is taken once the controller is idle again, its tool-off
        // answered; a controller that never answers has the stop wait.
        QElapsedTimer waited;
        waited.start();
        while ((jobRunning() || protocol->isStopping()) && protocol->isConnected()
               && waited.elapsed() < s_jobStopWaitMs)
            QThread::msleep(kJobStopPollMs);
    }
    if (protocol)
        laserOffBeforeRun();
}

void MainWindow::on_actionPause_Laser_triggered()
{
    on_pbPause_clicked();
}

void MainWindow::on_actionStop_Laser_triggered()
{
    on_pbStop_clicked();
}

void MainWindow::on_pbSendFile_clicked()
{
    AppState &state = appState();
    if (const LaserDevice *device = state.device) {
        bool ask = false;
        if (device->getSettingBool("Checklist", ask) && ask && !device->checklist.isEmpty()
            && !showAlertInformation(tr("Confirm Start"), device->checklist, true, false, this))
            return;
    }
    if (!state.protocol)
        return;
    if (!deviceAnswers(true))
        return;
    syncRotaryState();
    outputJob(JobSend, nullptr);
}

void MainWindow::on_pbSaveToUFile_clicked()
{
    outputJob(JobSave, nullptr);
}

void MainWindow::on_pbRunFile_clicked()
{
    const Protocol *protocol = appState().protocol;
    // The Pro keeps job files in its card storage, not its job memory.
    runMachineFile(protocol && protocol->name() == QLatin1String("Faelite Pro"));
}

void MainWindow::runMachineFile(bool upload)
{
    // Stored or run, the file starts on the machine: the start questions
    // first (a busy machine refused quietly, as by Start), the test fire's
    // off with them.
    if (refusesStart(true) || refusesJobStart(true))
        return;
    sendMachineFile(upload);
}
