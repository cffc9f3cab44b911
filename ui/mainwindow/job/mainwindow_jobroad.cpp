// The road from the design to the machine: Start, Send, Save and Preview
// build the same job from the same shapes with the same options.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/dsp/ruidamodel.h"
#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/atomicfile.h"
#include "app/core/debuglog.h"
#include "app/core/progress.h"
#include "app/core/rect2.h"
#include "geometry/hull/convexhull.h"
#include "job/builder/cutbuilder.h"
#include "job/joboptions.h"
#include "job/plan/cutplan.h"
#include "job/sim/jobsimulator.h"
#include "model/document/appprefs.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/document/laserdevice.h"
#include "model/document/layeruse.h"
#include "model/document/projectdocument.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"
#include "model/shapes/variabletext.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/preview/previewdialog.h"
#include "ui/galvo/rotary/rotaryrunner_galvo.h"
#include "ui/machine/heldmachine.h"
#include "ui/mainwindow/job/jobroadrules.h"

#include "ui_mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileInfo>

#include <memory>

namespace {

constexpr int kSerialConnection = 0;
// Start-from modes.
constexpr int kCurrentPosition = 0;
constexpr int kUserOrigin = 1;
constexpr int kAbsoluteCoords = 2;
constexpr float kUnbounded = 1e10f;

bool deviceBool(const LaserDevice *device, const char *key, bool fallback)
{
    bool value = fallback;
    if (device && !device->getSettingBool(key, value))
        value = fallback;
    return value;
}

float deviceFloat(const LaserDevice *device, const char *key, float fallback)
{
    float value = fallback;
    if (device && !device->getSettingFloat(key, value))
        value = fallback;
    return value;
}

int deviceInt(const LaserDevice *device, const char *key, int fallback)
{
    int32_t value = fallback;
    if (device && !device->getSettingInt(key, value))
        value = fallback;
    return value;
}

QString deviceString(const LaserDevice *device, const char *key)
{
    QString value;
    if (device && !device->getSettingString(key, value))
        value.clear();
    return value;
}

// The job check before a job is written: a cut at a speed of 0 and a rotary
// that never turns are refused, a speed the job's words cannot carry is
// told, each with a word. True when the job may be written.
bool jobSettingsRunnable(const CutPlan &plan, const JobOptions &options, const Protocol &protocol,
                         QWidget *parent)
{
    if (const CutSetting *layer = jobroad::zeroSpeedLayer(plan)) {
        showAlertWarning(MainWindow::tr("Speed of 0"),
                         MainWindow::tr("Layer '%1' cuts at a speed of 0: the head would stand still with the "
                                        "laser on.\nSet a speed above 0 for the layer.")
                             .arg(layer->name),
                         false, false, parent);
        return false;
    }
    if (jobroad::rotaryScaleIsZero(options)) {
        showAlertWarning(MainWindow::tr("Rotary steps of 0"),
                         MainWindow::tr("The rotary is on with 0 steps per rotation: it would never turn, and "
                                        "every line of the design would burn over the same one.\nSet the steps "
                                        "per rotation in Rotary Setup."),
                         false, false, parent);
        return false;
    }
    const QStringList capped = protocol.cappedSpeeds(plan);
    if (!capped.isEmpty()
        && !showAlertWarning(MainWindow::tr("Speed capped"),
                             capped.join(QLatin1Char('\n')) + QLatin1Char('\n') + MainWindow::tr("Continue anyway?"),
                             true, false, parent))
        return false;
    return true;
}

} // namespace

// The bed from (0, 0), with the rotary axis unbounded while a rotary runs.
Rect2 jobroad::workAreaFor(Protocol *protocol)
{
    const Point2 size = appState().workspace.activeSize;
    Rect2 area(0.0f, 0.0f, size.x, size.y);
    bool rotaryOn = false;
    if (!protocol || !protocol->rotaryEnabled(rotaryOn) || !rotaryOn)
        return area;
    if (!protocol->isGalvo()) {
        area.y = -kUnbounded;
        area.height = 2 * kUnbounded;
        return area;
    }
    GalvoRotaryConfig config;
    if (!protocol->galvoRotarySettings(config))
        return area;
    if (config.axis == 0) {
        area.x = -kUnbounded;
        area.width = 2 * kUnbounded;
    } else if (config.axis == 1) {
        area.y = -kUnbounded;
        area.height = 2 * kUnbounded;
    }
    return area;
}

namespace {

// Where the writers put the design's (0, 0): the bed's own origin for
// Absolute Coords, so the job lands where it was drawn; the job's anchor for
// the modes that start from the head or a user origin.
Point2 jobOrigin(const Point2 &anchor, int startFrom)
{
    return startFrom == kAbsoluteCoords ? Point2(0.0f, 0.0f) : anchor;
}

bool outsideArea(const Rect2 &r, const Rect2 &area)
{
    return r.x < area.x || r.right() > area.right() || r.y < area.y || r.top() > area.top();
}

// Whether a job or a frame is checked against the bed here: not where the
// controller checks it itself, nor where the device turned the check off.
bool boundsCheckedHere(const Protocol &protocol, const LaserDevice *device)
{
    return !protocol.supportsBoundsCheck() && deviceBool(device, "EnableBoundsCheck", true);
}

// Sets the window's generating count for one step of the road and takes it
// back on every way out.
class GeneratingScope
{
public:
    explicit GeneratingScope(int &count) : m_count(count) { ++m_count; }
    ~GeneratingScope() { --m_count; }
    GeneratingScope(const GeneratingScope &) = delete;
    GeneratingScope &operator=(const GeneratingScope &) = delete;

private:
    int &m_count;
};

} // namespace

jobroad::ChunkWriter MainWindow::s_machineFileWriter;

void MainWindow::showTransferFailed()
{
    showAlertCritical(tr("Transfer failed"),
                      tr("There was a problem sending data to the laser.\nThe machine may be busy or paused."), false,
                      false, this);
}

bool MainWindow::isGenerating() const
{
    return m_generating > 0;
}

void MainWindow::startJob()
{
    Protocol *protocol = appState().protocol;
    LaserDevice *device = appState().device;
    if (device && deviceBool(device, "Checklist", false) && !device->checklist.isEmpty()) {
        if (!showAlertInformation(tr("Confirm Start"), device->checklist, true, false, this))
            return;
    }
    if (protocol && !protocol->isReady()) {
        if (!protocol->isDevicePresent()) {
            showAlertCritical(tr("No device found"),
                              tr("The laser does not appear to be connected to your computer.\nMake sure it is "
                                 "plugged in, and any required drivers are installed."),
                              false, false, this);
            return;
        }
        if (device && device->connectionTypeId == kSerialConnection && !protocol->supportsAutoPort()
            && ui->cbSerialPort->currentData().toString() == QLatin1String("(Choose)")) {
            showAlertCritical(tr("No communication port chosen"),
                              tr("Please choose a communication port to connect to\nin the drop down that says "
                                 "'(Choose)' in the Laser window."),
                              false, false, this);
            return;
        }
    }
    if (!laserOffBeforeRun())
        return;
    if (!m_rotaryOutputApplied) {
        applyRotaryState(true);
        m_rotaryOutputApplied = true;
    }
    outputJob(JobStart, nullptr);
}

bool MainWindow::outputJob(int mode, CutPlan *plan)
{
    focusCanvasAndCommitEdits();
    Protocol *protocol = appState().protocol;
    if (!protocol) {
        showAlertWarning(tr("No device selected"),
                         tr("In order to perform this operation, you need to set up and select a device."), false,
                         false, this);
        return false;
    }
    QList<Shape *> shapes;
    if (!collectOutputShapes(shapes))
        return false;
    Rect2 validArea;
    const int cylinder = cylinderCorrectionCheck(shapes, validArea, true, false);
    if (cylinder == CylinderUnfitDeclined)
        return false;
    if (cylinder == CylinderUnfitShowArea) {
        showCorrectionArea(validArea);
        return false;
    }
    const bool autoSaveWasRunning = m_autoSaveTimerId != 0;
    stopAutoSaveTimer();
    ProjectDocument *document = appState().document;
    variableText().openCsvFile(false);
    variableTextEnabled = true;
    if (document)
        document->refreshVariableText();

    const int startFrom = startFromMode();
    const AppPrefs *prefs = appState().prefs;
    bool rotaryOn = false;
    if (protocol->isConnected() && !protocol->rotaryEnabled(rotaryOn))
        rotaryOn = false;
    const bool discard = startFrom == kAbsoluteCoords && prefs && prefs->discardOutOfBoundsShapes && !rotaryOn;
    Rect2 bounds;
    bool outOfArea = false;
    checkOutputBounds(bounds, true, discard, outOfArea);
    const bool done = sendJob(shapes, bounds, mode, startFrom, plan, nullptr);

    variableTextEnabled = false;
    if ((document = appState().document))
        document->refreshVariableText();
    if (autoSaveWasRunning)
        startAutoSaveTimer();
    return done;
}

void MainWindow::runJob(QList<Shape *> &shapes, const Rect2 &bounds, int mode, CutPlan *plan, QWidget *previewParent)
{
    sendJob(shapes, bounds, mode, startFromMode(), plan, previewParent);
}

bool MainWindow::dropShapesOutsideArea(QList<Shape *> &shapes)
{
    Rect2 area = jobroad::workAreaFor(appState().protocol);
    int crossing = 0;
    QList<Shape *> groups;
    for (qsizetype i = shapes.size() - 1; i >= 0; --i) {
        Shape *s = shapes.at(i);
        Rect2 b;
        bool valid = false;
        s->addToOutputBounds(m_outputTransform, b, valid, true, false);
        if (!valid) {
            shapes.removeAt(i);
            continue;
        }
        if (area.contains(b, jobroad::kInsideTolerance))
            continue;
        shapes.removeAt(i);
        if (s->type() == ShapeType::Group)
            groups.append(s);
        else if (area.intersects(b))
            ++crossing;
    }
    for (Shape *group : std::as_const(groups))
        collectShapesInRect(group, area, shapes, crossing);
    if (crossing > 0
        && !showAlertWarning(tr("Shapes crossing machine bounds"),
                             tr("One or more shapes are crossing the edge of the machine workspace\nand will not be "
                                "sent. Continue?"),
                             true, true, this))
        return false;
    if (shapes.isEmpty()) {
        showAlertWarning(tr("No shapes in bounds"),
                         tr("You have no shapes within the work area of your machine set to output."), false, false,
                         this);
        return false;
    }
    return true;
}

bool MainWindow::startingZ(int mode, int startFrom, float &zStart)
{
    Protocol *protocol = appState().protocol;
    LaserDevice *device = appState().device;
    zStart = 0.0f;
    if (mode == JobPreview)
        return true;
    const bool enableZ = deviceBool(device, "EnableZ", false);
    const bool relativeZOnly = deviceBool(device, "RelativeZOnly", protocol->supportsRelativeZ());
    const QString type = protocol->name();
    auto queryZ = [&](float &z) {
        float x = 0.0f, y = 0.0f;
        std::optional<float> qz, u;
        // An answer without Z counts as no answer.
        if (!protocol->position(x, y, qz, u) || !qz)
            return false;
        z = *qz;
        return true;
    };
    if (startFrom != kAbsoluteCoords && enableZ && protocol->supportsRelativeZ()
        && type.startsWith(QLatin1String("Faelite"))) {
        float z = 0.0f;
        if (queryZ(z)) {
            zStart = -z;
            if (debugLogFlag)
                qDebug() << "Relative moves supported - Queried Z:" << z << "(negated for ZStart)";
        }
    }
    if (enableZ && !protocol->supportsRelativeZ() && (relativeZOnly || startFrom != kAbsoluteCoords)) {
        float z = 0.0f;
        if (!queryZ(z)) {
            if (!showAlertWarning(tr("Could not connect to laser"),
                                  tr("I was unable to ask your laser its current Z height value, so\nthe starting Z "
                                     "height will be the Material Height setting in the main cut list.\nDo you wish "
                                     "to continue?"),
                                  true, true, this))
                return false;
            zStart = 0.0f;
        } else {
            zStart = z;
            if (debugLogFlag)
                qDebug() << "Relative moves not supported - Queried Z:" << z << "(used for ZStart)";
        }
    }
    const float factor = appState().uiUnits.lengthFactor > 0.0f ? appState().uiUnits.lengthFactor : 1.0f;
    if (!relativeZOnly) {
        if (protocol->supportsFocusHeight())
            zStart += float(ui->sbSupportHeight->value()) / factor;
        if (protocol->supportsMaterialHeight())
            zStart += float(ui->sbMaterialHeight->value()) / factor;
    }
    float offset = 0.0f;
    auto *card = dynamic_cast<Protocol_FaeliteCard *>(protocol);
    if (card && (type == QLatin1String("Faelite 2 / Core") || type == QLatin1String("Faelite Pro"))) {
        if (!card->readFocusZOffset(offset))
            offset = 0.0f;
    } else {
        offset = deviceFloat(device, "CalibrationZOffset", 0.0f);
    }
    zStart += offset;
    if (type == QLatin1String("Ruida") && protocol->controllerModelNumber() == RuidaModel::RDC6640_Y_Cloud
        && zStart < 0.1f
        && !showAlertWarning(tr("Material Thickness set near zero"),
                             tr("You are using a GWeike Cloud controller, and have your material thickness set very "
                                "close to zero.\nIf this is incorrect, it could cause your laser head to impact the "
                                "material. Do you want to continue?"),
                             true, true, this))
        return false;
    return true;
}

bool MainWindow::placementShift(int startFrom, const Point2 &anchor, Point2 &shift)
{
    shift = Point2(0.0f, 0.0f);
    if (startFrom == kAbsoluteCoords)
        return true;
    Protocol *protocol = appState().protocol;
    Point2 origin(0.0f, 0.0f);
    if (startFrom == kUserOrigin) {
        // The origin a G-code job is written from is the one the program
        // holds; a protocol that holds none answers false.
        if (!protocol->userOrigin(origin))
            return false;
    } else if (startFrom == kCurrentPosition) {
        float x = 0.0f, y = 0.0f;
        if (!protocol->positionXY(x, y))
            return false;
        origin = Point2(x, y);
    }
    shift = origin - anchor;
    return true;
}

bool MainWindow::goOnUnchecked()
{
    // A placement that cannot be learned is not a placement that fits.
    return showAlertWarning(tr("Bounds not checked"),
                            tr("The job's position on the machine could not be read, so its bounds could not be "
                               "checked.\nContinue anyway?"),
                            true, false, this);
}

bool MainWindow::builtJobInBounds(CutPlan &plan, const Point2 &anchor, int startFrom)
{
    Protocol *protocol = appState().protocol;
    const AppPrefs *prefs = appState().prefs;
    const bool discard = startFrom == kAbsoluteCoords && prefs && prefs->discardOutOfBoundsShapes;
    Rect2 a;
    bool outOfArea = false;
    checkOutputBounds(a, false, discard, outOfArea);
    Rect2 b = plan.bounds();
    Point2 shift;
    if (!placementShift(startFrom, jobAnchorPoint(*appState().prefs, a), shift))
        return goOnUnchecked();
    for (Rect2 *r : {&a, &b}) {
        r->x += shift.x;
        r->y += shift.y;
    }
    (void)anchor;
    // The process offset moves the whole job on the bed.
    if (const LaserDevice *device = appState().device; device && device->enableProcessOffset) {
        for (Rect2 *r : {&a, &b}) {
            r->x += device->processOffsetX;
            r->y += device->processOffsetY;
        }
    }
    const Rect2 area = jobroad::workAreaFor(protocol);
    if (outsideArea(a, area))
        return showAlertWarning(tr("Cut out of bounds"), tr("Cut might be out of bounds - Continue anyway?"), true,
                                false, this);
    if (outsideArea(b, area))
        return showAlertWarning(tr("Cut out of bounds"),
                                tr("Cut might be out of bounds due to overscan settings - Continue anyway?"), true,
                                false, this);
    return true;
}

bool MainWindow::frameInBounds(const QList<Point2> &outline, const JobOptions &options)
{
    Protocol *protocol = appState().protocol;
    if (outline.isEmpty() || !boundsCheckedHere(*protocol, appState().device))
        return true;
    Point2 low = outline.first(), high = outline.first();
    for (const Point2 &p : outline) {
        low = Point2(std::min(low.x, p.x), std::min(low.y, p.y));
        high = Point2(std::max(high.x, p.x), std::max(high.y, p.y));
    }
    // A frame is placed by the anchor its options carry, as its job is.
    Point2 shift;
    if (!placementShift(int(options.startFromMode), Point2(options.originX, options.originY), shift))
        return goOnUnchecked();
    const Rect2 traced(low.x + shift.x, low.y + shift.y, high.x - low.x, high.y - low.y);
    if (outsideArea(traced, jobroad::workAreaFor(protocol)))
        return showAlertWarning(tr("Cut out of bounds"), tr("Cut might be out of bounds - Continue anyway?"), true,
                                false, this);
    return true;
}

bool MainWindow::sendJob(QList<Shape *> &shapes, const Rect2 &bounds, int mode, int startFrom, CutPlan *plan,
                         QWidget *previewParent)
{
    Protocol *protocol = appState().protocol;
    LaserDevice *device = appState().device;
    AppPrefs *prefs = appState().prefs;
    ProjectDocument *document = appState().document;
    if (!protocol || !device || !prefs)
        return false;
    // Every road that runs or sends a job, the channel's and the test
    // patterns' too, asks the same questions here.
    if ((mode == JobStart || mode == JobSend) && refusesJobStart(mode == JobStart))
        return false;
    // The override belongs to this call and the re-run it asks for only.
    struct ClearOverride
    {
        bool &flag;
        bool outer;
        ~ClearOverride()
        {
            if (outer)
                flag = false;
        }
    } clearOverride{m_previewOverride, mode == JobPreview};

    const Point2 anchor = jobAnchorPoint(*prefs, bounds);
    if (debugLogFlag)
        qDebug() << "EnableZ:" << deviceBool(device, "EnableZ", false)
                 << "Relative:" << deviceBool(device, "RelativeZOnly", protocol->supportsRelativeZ());
    if (startFrom == kAbsoluteCoords && prefs->discardOutOfBoundsShapes && !dropShapesOutsideArea(shapes))
        return false;
    float zStart = 0.0f;
    if (!startingZ(mode, startFrom, zStart))
        return false;

    std::unique_ptr<CutPlan> localPlan;
    if (!plan) {
        localPlan = std::make_unique<CutPlan>();
        plan = localPlan.get();
    }
    if (prefs->optimizeCuts) {
        const OptimizeSettings &o = document ? document->optimizeSettings : prefs->optimize;
        plan->setOption(CutPlanOption::OptimizeOrder, true);
        plan->setOption(CutPlanOption::InnerToOuter, o.innerToOuter);
        plan->setOption(CutPlanOption::OrderByLayer, prefs->cutPriority);
        plan->setOption(CutPlanOption::ReduceTravel, o.reduceTravel);
        plan->setOption(CutPlanOption::OptimalEntryPoint, o.optimalEntryPoint);
        plan->setOption(CutPlanOption::ReduceDirChanges, o.reduceDirChanges);
        plan->setOption(CutPlanOption::AllowReverse, o.allowReverse);
        plan->setOption(CutPlanOption::RemoveOverlaps, o.removeOverlaps);
    } else {
        plan->setOption(CutPlanOption::OptimizeOrder, false);
    }
    if (mode == JobPreview)
        plan->setOption(CutPlanOption::ForPreview, true);
    if (!protocol->supportsFastPausing() && deviceBool(device, "FastPausing", true))
        plan->pauseSliceTime = 0.1f;
    {
        GeneratingScope generating(m_generating);
        CutBuilder::build(*plan, shapes, anchor, protocol, m_outputTransform);
    }
    if (plan->aborted)
        return false;
    // What this machine runs of a layer set for another (a fiber layer's DPI
    // under a CO2 laser), though the document keeps it.
    sayHeldValues(plan->heldValues);
    const bool boundsDue = mode == JobBuildOnly || mode == JobStart
                           || (mode == JobSave && (startFrom == kUserOrigin || startFrom == kAbsoluteCoords));
    if (boundsDue && boundsCheckedHere(*protocol, device) && !builtJobInBounds(*plan, anchor, startFrom)) {
        plan->aborted = true;
        return false;
    }
    JobOptions options = jobroad::freshJobOptions();
    jobOptionsFromDevice(options, jobOrigin(anchor, startFrom), zStart, bounds);
    if (m_previewOverride) {
        options.startFromHere = true;
        options.resumeItem = m_resumePoint[0];
        options.resumePass = m_resumePoint[1];
        options.resumePrimitive = m_resumePoint[2];
    }
    plan->anchor = anchor;
    plan->zStart = zStart;
    plan->jobBounds = bounds;

    if ((mode == JobStart || mode == JobSend || mode == JobSave)
        && !jobSettingsRunnable(*plan, options, *protocol, this)) {
        plan->aborted = true;
        return false;
    }

    bool success = true;
    QByteArray bytes;
    if (mode == JobStart || mode == JobSend || mode == JobSave) {
        GeneratingScope generating(m_generating);
        if (protocol->isGalvo() && options.rotaryMode) {
            m_modalJobDialog = true;
            runGalvoRotary(*plan, shapes);
            m_modalJobDialog = false;
            success = false;
        } else {
            QElapsedTimer timer;
            timer.start();
            const Protocol::JobWrite written = protocol->writeJob(*plan, options, bytes, mode == JobSave);
            qDebug() << "Protocol::GenerateCuts time:" << timer.elapsed();
            success = written == Protocol::JobWrite::Written;
            // A galvo board takes the job as it is encoded: a refusal there
            // is the machine's, not the encoder's. Memory that ran out has
            // had its box.
            if (written == Protocol::JobWrite::Refused && protocol->isGalvo() && mode != JobSave)
                showTransferFailed();
        }
    }
    switch (mode) {
    case JobSave:
        success = success && saveMachineFile(bytes);
        break;
    case JobStart: {
        if (!success)
            break;
        if (prefs->saveJobLog)
            appendJobLog(QString());
        if (protocol->isStreamed()) {
            JobSimulator simulator;
            simulator.loadDeviceSettings(device);
            for (Shape *item : std::as_const(plan->items))
                if (item->type() == ShapeType::Path)
                    simulator.items.append({static_cast<PathShape *>(item), item->layer});
            simulator.startPosition = anchor;
            protocol->setJobTimeEstimate(simulator.timeReport());
        }
        GeneratingScope generating(m_generating);
        const int result = protocol->sendJobData(bytes, false, false);
        if (result == 2)
            showTransferFailed();
        success = result == 0;
        break;
    }
    case JobSend: {
        if (!success)
            break;
        QByteArray &jobName = appState().lastControllerFileName;
        if (deviceBool(device, "AutoIncrementFilename", false))
            jobName = jobroad::incrementTrailingNumber(jobName);
        const bool upload = QApplication::keyboardModifiers() == Qt::ShiftModifier
                            || protocol->name() == QLatin1String("Faelite Pro");
        GeneratingScope generating(m_generating);
        const int result = protocol->uploadFile(bytes, false, upload);
        if (result == 2)
            showTransferFailed();
        success = result == 0;
        if (success && prefs->saveJobLog)
            appendJobLog(QString::fromLocal8Bit(appState().lastControllerFileName));
        break;
    }
    case JobPreview: {
        success = false;
        int fromHere = PreviewDialog::None;
        std::array<int32_t, 3> resume{};
        {
            GeneratingScope generating(m_generating);
            auto dialog = makeDialog<PreviewDialog>(previewParent ? previewParent : this, plan, anchor);
            if (execDialog(*dialog) == QDialog::Accepted) {
                fromHere = dialog->fromHere();
                resume = dialog->resumePoint();
            }
        }
        if (fromHere == PreviewDialog::Start || fromHere == PreviewDialog::Send || fromHere == PreviewDialog::Save) {
            m_resumePoint = resume;
            m_previewOverride = true;
            plan->clear();
            sendJob(shapes, bounds, fromHere, startFromMode(), nullptr, nullptr);
        }
        break;
    }
    default:
        break; // build only: the caller owns the plan and runs it
    }
    if (success && !m_previewOverride) {
        advanceVariableText();
        if (protocol->isGalvo())
            applyLayerRunIncrements();
    }
    if (mode != JobPreview)
        m_previewOverride = false;
    return success;
}

void MainWindow::jobOptionsFromDevice(JobOptions &options, const Point2 &origin, float zStart, const Rect2 &bounds)
{
    Protocol *protocol = appState().protocol;
    const LaserDevice *device = appState().device;
    const ProjectDocument *document = appState().document;
    bool rotary = false;
    int rotaryAxis = 1;
    float rotarySteps = 360.0f;
    float rotaryDiameter = 100.0f;
    if (protocol && protocol->supportsRotary() && device && device->getSettingBool("rotaryMode", rotary)) {
        rotaryAxis = deviceInt(device, "rotaryAxis", rotaryAxis);
        // Steps of 0 stay for the job check to refuse; a file's are held
        // when it loads.
        rotarySteps = deviceFloat(device, "rotarySteps", rotarySteps);
        device->getHeldSettingFloat("rotaryDiameter", rotaryDiameter);
    }
    if (protocol && protocol->supportsFeeder() && device) {
        options.feederEnabled = deviceBool(device, "Feeder_Enable", false);
        options.feedFirst = deviceBool(device, "Feeder_FeedFirst", false);
        options.feedPause = deviceBool(device, "Feeder_FeedPause", false);
        options.feedDelay = deviceFloat(device, "Feeder_FeedDelay", 0.0f);
        int distanceType = deviceInt(device, "Feeder_DistanceType", 0);
        float manual = deviceFloat(device, "Feeder_ManualDistance", 0.0f);
        const float adjust = deviceFloat(device, "Feeder_DistanceAdjust", 0.0f);
        options.feedRepeatCount = deviceInt(device, "Feeder_RepeatCount", 0);
        if (document && document->feederSettings != FeederSettings{}) {
            const FeederSettings &own = document->feederSettings;
            options.feederEnabled = own.enable;
            options.feedFirst = own.feedFirst;
            options.feedPause = own.feedPause;
            options.feedDelay = own.feedDelay ? 1.0f : 0.0f;
            distanceType = own.distanceType;
            manual = own.manualDistance;
            options.feedRepeatCount = own.repeatCount;
        }
        options.feedDistance =
            jobroad::feedDistance(distanceType, bounds.height, appState().workspace.activeSize.y, manual, adjust);
        if (options.feedDistance <= 0.0f) {
            options.feedDistance = 0.0f;
            options.feederEnabled = false;
            options.feedRepeatCount = 0;
        }
    }
    options.originX = origin.x;
    options.originY = origin.y;
    options.startFromMode = static_cast<StartFromMode>(startFromMode());
    if (document) {
        options.alignH = document->optimizeSettings.alignH;
        options.alignV = document->optimizeSettings.alignV;
    }
    if (const AppPrefs *prefs = appState().prefs) {
        options.mirrorX = prefs->mirrorX;
        options.mirrorY = prefs->mirrorY;
    }
    options.startZ = zStart;
    options.rotaryMode = rotary ? 1 : 0;
    options.rotaryAxis = rotaryAxis;
    options.rotarySteps = rotarySteps;
    options.rotaryDiameter = rotaryDiameter;
}

bool MainWindow::generateMachineJob(CutPlan &plan)
{
    Protocol *protocol = appState().protocol;
    if (!protocol || refusesJobStart(true))
        return false;
    GeneratingScope generating(m_generating);
    JobOptions options = jobroad::freshJobOptions();
    jobOptionsFromDevice(options, jobOrigin(plan.anchor, startFromMode()), plan.zStart, plan.jobBounds);
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    const Protocol::JobWrite written = protocol->writeJob(plan, options, bytes, false);
    qDebug() << "Protocol::GenerateCuts time:" << timer.elapsed();
    if (written == Protocol::JobWrite::Refused)
        showTransferFailed();
    return written == Protocol::JobWrite::Written;
}

// A galvo series marks the same design run after run: the one per-run
// increment a layer carries is its fill's auto-rotate step, so the next run
// fills at the turned angle.
bool MainWindow::applyLayerRunIncrements()
{
    return advanceAutoRotateLayers();
}

void MainWindow::runGalvoRotary(CutPlan &plan, const QList<Shape *> &shapes)
{
    auto runner = makeDialog<RotaryRunner_Galvo>(this);
    runner->protocol = appState().protocol;
    runner->device = appState().device;
    runner->plan = &plan;
    runner->shapes = shapes;
    runner->printCutTransform = m_outputTransform;
    execDialog(*runner);
}

bool MainWindow::saveMachineFile(const QByteArray &data)
{
    Protocol *protocol = appState().protocol;
    LaserDevice *device = appState().device;
    const QString type = protocol->machineFileType();
    const QString caption = tr("Save %1").arg(type);
    const QString folder = deviceString(device, "LastMachineFilePath");
    const QString extensionText = deviceString(device, "LastMachineFileExtension");
    const QString lastSuffix = deviceString(device, "LastExportExt");
    const jobroad::MachineFileFilter filter =
        jobroad::machineFileFilter(type, protocol->machineFileFilter(), lastSuffix);
    const ProjectDocument *document = appState().document;
    const QString name = jobroad::defaultMachineFileName(document ? document->filePath : QString());
    const HeldMachine held;
    const QStringList chosen = getFileNameExt(this, caption, filter.filter, folder, FileDialogSaveFile, name,
                                              filter.extensions.value(0));
    QString path = chosen.value(0);
    // The bytes were made for the machine the dialog was opened on.
    if (path.isEmpty() || !held.stillActiveOrSay(this))
        return false;
    path = jobroad::completeMachineFileName(path, filter.extensions);
    const QFileInfo info(path);
    device->setSettingString("LastMachineFilePath", info.absolutePath());
    device->setSettingString("LastMachineFileExtension", extensionText);
    device->setSettingString("LastExportExt", info.suffix());

    const qint64 size = data.size();
    ProgressDialogRequest request;
    request.context = "MainWindow";
    request.label = "Writing ...";
    request.minimum = 0;
    request.maximum = int(size / jobroad::kMachineFileChunk);
    request.minimumWidth = 300;
    request.minimumDurationMs = 200;
    request.cancelButton = false;
    std::unique_ptr<Progress> progress = openProgressDialog(request);
    if (progress)
        progress->setValue(0);
    GeneratingScope generating(m_generating);
    const jobroad::ChunkWriter writer = s_machineFileWriter ? s_machineFileWriter : jobroad::plainChunkWriter();
    QString reason;
    const bool written = jobroad::writeMachineFile(
        path, data, writer,
        [&](qint64 done) {
            if (!progress)
                return;
            progress->setValue(int(done / jobroad::kMachineFileChunk));
            progress->setLabelText(jobroad::writingLabel(done, size));
        },
        &reason);
    if (progress) {
        progress->setValue(int(size / jobroad::kMachineFileChunk));
        progress->close();
    }
    if (!written)
        showAlertCritical(tr("Save failed"),
                          withWriteReason(tr("%1 was unable to write to '%2'").arg(QStringLiteral("Vantor"), path),
                                          reason),
                          false, false, this);
    return written;
}

// ---- the job buttons ----

void MainWindow::on_actionSave_cut_file_triggered()
{
    outputJob(JobSave, nullptr);
}

void MainWindow::on_actionPreview_triggered()
{
    outputJob(JobPreview, nullptr);
}

