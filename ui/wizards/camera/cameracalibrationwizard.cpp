/*
 * Guides the user through a camera's lens calibration: live frames are searched for tags, captured
 * tag sets become samples, three camera models are solved from them, and the chosen one is
 * previewed and saved. Next on the first page starts the stream; each accepted frame travels as a
 * job through the task queue and returns to onFrameProcessed(), which updates the picture and the
 * buttons. The page at the frame's arrival decides whether its job looks for tags or removes
 * distortion with the current model. Leaving the sample page forwards solves the models, so
 * samples must exist first. A cancel token shared by the stream and its jobs keeps late frames
 * away from a closed wizard.
 */
#include "ui/wizards/camera/cameracalibrationwizard.h"

#include "ui_cameracalibrationwizard.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/toolmodel.h"
#include "app/core/units.h"
#include "model/shapes/imagedecoder.h"
#include "ui/help/desktopurl.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/wizards/camera/cameramachinedata.h"
#include "ui/wizards/camera/printablepattern.h"
#include "ui/widgets/bitmapinteractionwidget.h"
#include "vision/cameracap.h"
#include "vision/device/visiondevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QPixmap>
#include <QShowEvent>
#include <QUrl>

CameraCalibrationWizard::CameraCalibrationWizard(QWidget *parent, LaserDevice *device, const QString &cameraId)
    : QDialog(parent), device(device), cameraName(cameraId), ui(std::make_unique<Ui::CameraCalibrationWizard>())
{
    qDebug() << "CAMERA_CALIBRATION: start";
    ui->setupUi(this);
    samples = std::make_shared<CameraCalibration>();
    markers = std::make_shared<VisionMarkersInteractionLayer>();
    // The view receives a bare pointer, while ownership stays with the wizard and with the frame
    // jobs that copy the shared pointer.
    ui->bmPreview->layers.append(markers.get());
    // Read here once, as the combo box's slot runs only when the choice changes.
    markers->setHistoryDepth(ui->cbSamples->currentText().toInt());

    const Units &units = appState().uiUnits;
    units.setupLengthSpinBox(ui->sbDistance, 0, 100, 1, 1);
    // The boxes hold display units: a base length of 10 is multiplied by lengthFactor here, and
    // the jog slots divide by the same factor before moving the machine.
    ui->sbDistance->setValue(10 * units.lengthFactor);
    units.setupLengthSpinBox(ui->sbZDistance, 0, 10, 1, 1);
    ui->sbZDistance->setValue(1 * units.lengthFactor);
    ui->lbDistUnits->setText(units.lengthAbbrev);
    ui->lbZDistUnits->setText(units.lengthAbbrev);

    const auto draw = [](QLabel *label, const QString &path) {
        label->setPixmap(QPixmap::fromImage(decodePictureFile(path).image)
                             .scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };
    draw(ui->lblLabsIcon, QStringLiteral(":/res/icons/labs_128.png"));
    draw(ui->lbStep1, QStringLiteral(":/res/graphics/camera-calibration-step1.png"));
    draw(ui->lbStep2, QStringLiteral(":/res/graphics/camera-calibration-step2.png"));
    draw(ui->lbStep3, QStringLiteral(":/res/graphics/camera-calibration-step3.png"));

    connect(ui->bmPreview, &BitmapInteractionWidget::imageDoubleClicked, this,
            &CameraCalibrationWizard::do_image_doubleClicked);
    connect(ui->label_12, &QLabel::linkActivated, this, [this] { openTargetPage(); });

    page = 0;
    ui->swTagProperties->setCurrentIndex(0);
    ui->swPages->setCurrentIndex(0);
    setPage();
}

CameraCalibrationWizard::~CameraCalibrationWizard()
{
    qDebug() << "CAMERA_CALIBRATION: end";
    // Cancels the token first of all, so frames and jobs finishing from here on no longer touch
    // the wizard.
    StopStream();
    // The layer goes before the view that lists it.
    ui->bmPreview->layers.removeAll(markers.get());
}

// ---- pages ----

void CameraCalibrationWizard::setPage()
{
    // Sets the widgets for the page that has just been entered; the work of leaving a page is done
    // beforehand in on_pbNext_clicked() and on_pbBack_clicked(). Pages 1 to 3 share one view and
    // differ in the properties panel, the buttons and the instructions.
    switch (page) {
    case 0:
        ui->pbBack->setEnabled(false);
        ui->pbNext->setEnabled(true);
        ui->pbCapture->setEnabled(false);
        ui->pbDiscard->setEnabled(false);
        ui->swPages->setCurrentIndex(0);
        ui->lbStatus->clear();
        break;
    case 1: {
        // The count of added samples, which discarding does not lower.
        const bool captured = samples->capturedImages >= 1;
        ui->pbBack->setEnabled(true);
        ui->pbNext->setEnabled(captured);
        ui->pbDiscard->setEnabled(captured);
        // Capture stays off until a processed frame shows enough tags; onFrameProcessed() switches
        // it on.
        ui->pbCapture->setEnabled(false);
        ui->swPages->setCurrentIndex(1);
        ui->swTagProperties->setCurrentIndex(1);
        break;
    }
    case 2:
        // buildModels() has disabled all four buttons, so Back and Next must be switched on again
        // here.
        ui->pbBack->setEnabled(true);
        ui->pbNext->setEnabled(true);
        // Coming back from page 3 the button still reads Save.
        ui->pbNext->setText(tr("Next"));
        ui->pbCapture->setEnabled(false);
        ui->pbDiscard->setEnabled(false);
        ui->swPages->setCurrentIndex(1);
        ui->swTagProperties->setCurrentIndex(2);
        break;
    case 3:
        // Saving needs a chosen model with a valid lens; a failed solve can be looked at but not
        // stored.
        ui->pbNext->setEnabled(currentModel && currentModel->lensValid);
        ui->pbNext->setText(tr("Save"));
        ui->swPages->setCurrentIndex(1);
        ui->swTagProperties->setCurrentIndex(0);
        break;
    default:
        break;
    }
    qDebug() << (ui->pbNext->isEnabled() ? "NEXT: Enabled" : "NEXT: Disabled");
    if (page >= 1 && page <= 3)
        updateInstructions();
}

void CameraCalibrationWizard::updateInstructions()
{
    QString text;
    switch (page) {
    case 1:
        // Goes by sampleCount, which falls when a sample is discarded, so the text can return to
        // the first hint.
        if (sampleCount == 0) {
            text = tr("Capture a series of samples. Try to keep the same tags in view but in a range of positions and "
                      "orientations.");
        } else {
            text = tr("%1 samples captured.").arg(sampleCount) + QLatin1Char(' ')
                   + (sampleCount >= kEnoughSamples
                          ? tr("You have enough, but can continue collecting more for increased accuracy.")
                          : tr("Try to capture more."))
                   + QLatin1Char(' ') + tr("Press Next when done.");
        }
        break;
    case 2:
        text = tr("Choose the camera model which seems least distorted, especially around the corners. If you are "
                  "unsure, the lower error is often correct.");
        break;
    case 3:
        text = tr("Calibration complete. Check the view and then Save if acceptable.");
        break;
    default:
        break;
    }
    ui->lblInstructions->setText(text);
}

void CameraCalibrationWizard::on_pbNext_clicked()
{
    // Each case does the work of leaving its page, before the page number goes up and setPage()
    // shows the next one. Page 2 needs none, since the combo box has already set the current
    // model.
    switch (page) {
    case 0:
        // The stream started here runs on through pages 1 to 3; Back from page 1 or the destructor
        // ends it.
        StartStream();
        break;
    case 1:
        // The latest job supplies the frame size for the solve, so at least one frame must have
        // been searched for tags as well as one sample taken.
        if (latestJob && sampleCount >= 1)
            buildModels();
        else
            ui->lbErrorValue->setText(QStringLiteral("-"));
        break;
    case 3: {
        if (currentModel && device) {
            currentModel->writeLensJson(device);
            writeCameraDataToMachine(appState().protocol, this);
        }
        LaserEvent::send(1003);
        LaserEvent::send(1034);
        // Returns straight after accepting, so the page number never goes past 3.
        accept();
        return;
    }
    default:
        break;
    }
    if (page < 3) {
        ++page;
        setPage();
    }
}

// Solves the same samples three times, each on its own copy of the calibration, then fills the
// combo box and selects the model with the lowest error. It runs on the window's thread and
// returns only when all three are done.
void CameraCalibrationWizard::buildModels()
{
    // The solves let the dialog's events run between them: a second Next
    // would build the models again and skip the model choice, Back or a
    // capture would change the pages and samples under the solve.
    solving = true;
    for (QPushButton *button : {ui->pbNext, ui->pbBack, ui->pbCapture, ui->pbDiscard})
        button->setEnabled(false);
    samples->setCameraSize(cv::Size(int(latestJob->width), int(latestJob->height)));
    ui->cbCameraModel->clear();

    struct Kind
    {
        const char *building;
        const char *logName;
        const char *item;
        const char *data;
        bool fisheye;
        std::shared_ptr<CameraCalibration> *model;
    };
    // The order fixes the combo box indices 0, 1 and 2, which preselectedModel() returns; a
    // reordering here must be matched there.
    const Kind kinds[] = {
        {QT_TR_NOOP("Building Standard camera model"), "standard", QT_TRANSLATE_NOOP("Lens Calibration Model Type", "Standard Camera"),
         "standard", false, &standardModel},
        {QT_TR_NOOP("Building Extended camera model"), "extended", QT_TRANSLATE_NOOP("Lens Calibration Model Type", "Extended Camera"),
         "extended", false, &extendedModel},
        {QT_TR_NOOP("Building Fisheye camera model"), "fisheye", QT_TRANSLATE_NOOP("Lens Calibration Model Type", "Fisheye Camera"),
         "fisheye", true, &fisheyeModel},
    };
    for (const Kind &kind : kinds) {
        ui->lblInstructions->setText(tr(kind.building));
        // Once, so the text shows before the solve holds the window.
        QCoreApplication::processEvents();
        auto model = std::make_shared<CameraCalibration>(*samples);
        // The fisheye switch and the solver flags have to be set before calibrate() runs, as it
        // takes no arguments.
        model->cameraIsFisheye = kind.fisheye;
        if (kind.model == &extendedModel)
            model->solverFlags = kExtendedFlags;
        QElapsedTimer timer;
        timer.start();
        model->calibrate();
        qDebug().noquote() << QStringLiteral("CAMERA_CALIBRATION: %1 calibration in").arg(QLatin1String(kind.logName))
                           << timer.elapsed() << "ms";
        *kind.model = model;
        // The model is stored in its member before its entry is added, because the first entry of
        // an empty combo box becomes current at once and its slot then reads standardModel.
        ui->cbCameraModel->addItem(QCoreApplication::translate("Lens Calibration Model Type", kind.item),
                                   QString::fromLatin1(kind.data));
    }
    const int bestIndex = preselectedModel(standardModel->avgReprojectionError, extendedModel->avgReprojectionError,
                                           fisheyeModel->avgReprojectionError);
    // Added last, so the three solved models keep the indices the preselection relies on.
    ui->cbCameraModel->addItem(QCoreApplication::translate("Lens Calibration Model Type", "Original Calibration"),
                               QStringLiteral("device"));
    ui->lblInstructions->setText(QStringLiteral("complete"));
    solving = false;
    // Qt sends no change signal when the index stays the same, as it does when the standard model
    // at index 0 wins; the slot is then called directly so that the model and its error are still
    // taken over.
    if (ui->cbCameraModel->currentIndex() == bestIndex)
        on_cbCameraModel_currentIndexChanged(bestIndex);
    else
        ui->cbCameraModel->setCurrentIndex(bestIndex);
}

// Returns the combo box index of the smallest error. Errors 0.8, 0.5 and 0.6 give 1: the extended
// model beats 0.8, and 0.6 is not below 0.5. On a tie the earlier model stays, and three zeros
// give 0.
int CameraCalibrationWizard::preselectedModel(float standardError, float extendedError, float fisheyeError)
{
    // An error of 0 is no result and never preselected.
    float bestError = kFirstBestError;
    int bestIndex = 0;
    if (standardError != 0)
        bestError = standardError;
    if (extendedError != 0 && extendedError < bestError) {
        bestError = extendedError;
        bestIndex = 1;
    }
    // The last comparison, so bestError need not be updated any more.
    if (fisheyeError != 0 && fisheyeError < bestError)
        bestIndex = 2;
    return bestIndex;
}

void CameraCalibrationWizard::on_pbBack_clicked()
{
    // Only leaving the sample page for the first one ends the stream. Going back from the model
    // choice keeps stream and samples, so more can be captured and the models solved again.
    if (page == 1)
        StopStream();
    if (page > 0) {
        --page;
        setPage();
    }
}

void CameraCalibrationWizard::on_pbCancel_clicked()
{
    reject();
}

void CameraCalibrationWizard::on_cbCameraModel_currentIndexChanged(int)
{
    // Clearing the combo box also lands here, with no data; no name matches and the current model
    // stays. Frames that arrive after a change take the new model with them.
    const QString kind = ui->cbCameraModel->currentData().toString();
    if (kind == QLatin1String("standard"))
        currentModel = standardModel;
    else if (kind == QLatin1String("extended"))
        currentModel = extendedModel;
    else if (kind == QLatin1String("fisheye"))
        currentModel = fisheyeModel;
    else if (kind == QLatin1String("device"))
        currentModel = deviceModel;
    if (currentModel) {
        const float error = currentModel->avgReprojectionError;
        // An error of 0 means there is no result and is shown as a dash.
        ui->lbErrorValue->setText(error == 0 ? QStringLiteral("-") : QString::number(double(error), 'g', 6));
    }
}

void CameraCalibrationWizard::on_cbSamples_currentIndexChanged(int)
{
    markers->setHistoryDepth(ui->cbSamples->currentText().toInt(nullptr, 10));
}

// ---- samples ----

void CameraCalibrationWizard::on_pbCapture_clicked()
{
    // Takes the tags the marker layer holds at the moment of the click, and the commit closes them
    // off as one sample that Discard can take back.
    samples->addMarkerSamples(markers->markers());
    samples->commitSamples();
    ++sampleCount;
    updateInstructions();
    ui->pbDiscard->setEnabled(sampleCount > 0);
    ui->pbNext->setEnabled(sampleCount > 0);
}

void CameraCalibrationWizard::on_pbDiscard_clicked()
{
    // Keeps the count from going negative and leaves the samples alone when there is none to take
    // back.
    if (sampleCount <= 0)
        return;
    samples->rollbackSamples(true);
    --sampleCount;
    updateInstructions();
    ui->pbDiscard->setEnabled(sampleCount > 0);
    ui->pbNext->setEnabled(sampleCount > 0);
}

void CameraCalibrationWizard::showEvent(QShowEvent *)
{
    // Loads the calibration stored with the device each time the dialog is shown; it is the model
    // behind the last combo box entry, offered for comparison with the new ones.
    deviceModel = std::make_shared<CameraCalibration>();
    deviceModel->fromJson(device);
    resetCameraCalibrationState(*deviceModel);
}

void CameraCalibrationWizard::do_image_doubleClicked(QPointF &) {}

// ---- jogging ----

void CameraCalibrationWizard::jogXY(float dx, float dy)
{
    Core_MachineControl *control = appState().machineControl;
    if (!control)
        return;
    ToolSettings &settings = appState().toolModel.settings();
    // The jog distance in the tool settings is noted before the move and put back after it, so the
    // wizard's own step does not stay behind as the user's setting. jogZ() does the same for the Z
    // distance.
    const float kept = settings.jogDistance();
    control->jogByDistance(dx, dy, 0);
    settings.setJogDistance(kept, this);
}

void CameraCalibrationWizard::jogZ(float dz)
{
    Core_MachineControl *control = appState().machineControl;
    if (!control)
        return;
    ToolSettings &settings = appState().toolModel.settings();
    const float kept = settings.jogZDistance();
    control->jogZByDistance(dz);
    settings.setJogZDistance(kept, this);
}

void CameraCalibrationWizard::on_pbYRear_clicked()
{
    // Divides out the factor the constructor multiplied in: with a factor of 2 a displayed 20
    // moves the machine by 10. Rear is positive Y and front negative.
    jogXY(0, float(ui->sbDistance->value()) / appState().uiUnits.lengthFactor);
}

void CameraCalibrationWizard::on_pbYFront_clicked()
{
    jogXY(0, -float(ui->sbDistance->value()) / appState().uiUnits.lengthFactor);
}

void CameraCalibrationWizard::on_pbRight_clicked()
{
    jogXY(float(ui->sbDistance->value()) / appState().uiUnits.lengthFactor, 0);
}

void CameraCalibrationWizard::on_pbLeft_clicked()
{
    jogXY(-float(ui->sbDistance->value()) / appState().uiUnits.lengthFactor, 0);
}

void CameraCalibrationWizard::on_pbJogZPos_clicked()
{
    jogZ(float(ui->sbZDistance->value()) / appState().uiUnits.lengthFactor);
}

void CameraCalibrationWizard::on_pbJogZNeg_clicked()
{
    jogZ(-float(ui->sbZDistance->value()) / appState().uiUnits.lengthFactor);
}

void CameraCalibrationWizard::on_pbHomeXY_clicked()
{
    if (Core_MachineControl *control = appState().machineControl)
        control->HomeXY_clicked();
}

// ---- the stream and its frames ----

void CameraCalibrationWizard::StartStream()
{
    // A fresh token for every start: StopStream() has cancelled the previous one, and frames of a
    // new stream would be turned away with it.
    cancel = Cancellable();
    if (stream)
        qDebug() << "CAMERA_CALIBRATION: warning: capture stream already existed";
    // The callback holds its own copy, so it can be asked even when the wizard and its member are
    // gone; it must be tested before anything is reached through this.
    const Cancellable token = cancel;
    stream = cameraCap().startStream(
        0, 0, 0.0f,
        [this, token](VisionFrame frame) {
            if (token.isCancelled()) {
                qDebug() << "CAMERA_CALIBRATION: container went away!";
                return;
            }
            processCapturedFrame(frame, token);
        },
        [] { qDebug() << "CAMERA_CALIBRATION: capture stream closed"; });
}

void CameraCalibrationWizard::StopStream()
{
    // Cancelled before the stream is stopped, so a frame delivered meanwhile is dropped. With no
    // stream running the rest is skipped, which lets the destructor call this again after Back.
    cancel.cancel();
    if (stream) {
        stream->stop();
        stream.reset();
        cameraCap().Diagnostics();
    }
}

void CameraCalibrationWizard::processCapturedFrame(VisionFrame frame, Cancellable token)
{
    // At most one frame in work; the ones arriving meanwhile are dropped.
    if (token.isCancelled() || !tasks.isIdle())
        return;
    // The job carries everything the work needs, by value or shared pointer, so changing page or
    // model while it runs does not alter it.
    auto job = std::make_shared<FrameProcessingJob>();
    job->frame = frame;
    job->cancel = token;
    job->markers = markers;
    job->model = currentModel;
    job->detectTags = page == 1;
    // Without a model there is nothing to correct with, and the frame is shown as it came.
    job->undistort = (page == 2 || page == 3) && currentModel;
    // The first function does the work and captures only the job, not the wizard; the second
    // reports back and may use the wizard only after checking the token.
    tasks.post(
        [job] { return job->work(); },
        [this, job](void *, bool, uint32_t elapsedMs) {
            // The queue completes its last job while the wizard is being
            // destroyed: then the cancelled token is all there is to read.
            if (job->cancel.isCancelled()) {
                qDebug() << "CAMERA_CALIBRATION: processCapturedFrame cancelled, !dialog_exists";
                return;
            }
            onFrameProcessed(job, elapsedMs);
        });
}

void CameraCalibrationWizard::processCapturedTags(FrameProcessingJob *job)
{
    ::processCapturedTags(*job);
}

void CameraCalibrationWizard::onFrameProcessed(const std::shared_ptr<FrameProcessingJob> &job, uint32_t elapsedMs)
{
    if (job->cancel.isCancelled()) {
        qDebug() << "CAMERA_CALIBRATION: processCapturedFrame cancelled, !dialog_exists";
        return;
    }
    // The camera's buffer goes back at once: latestJob would otherwise hold
    // one of the camera's few frames for as long as it stays the latest.
    job->frame = VisionFrame{};
    job->image.release(); // may point into that buffer
    frameWidth = job->width;
    frameHeight = job->height;
    updatePreviewBitmap(job->preview);
    markers->visible = true;
    // Frames outside the sample page drop the collected tag history and switch Capture off, so no
    // sample can be taken from them.
    if (!job->detectTags) {
        markers->clearHistory();
        ui->pbCapture->setEnabled(false);
        ui->lbStatus->clear();
        return;
    }
    ui->lbStatus->setText(QStringLiteral("found ") + QString::number(job->matchedTags) +
                          QStringLiteral(" calibration tags in ") + QString::number(elapsedMs) + QStringLiteral("ms"));
    // Kept for buildModels(), which reads the camera's frame size from it.
    latestJob = job;
    // Frames can still finish while buildModels() lets events run; without the solving test they
    // would switch Capture back on in the middle of a solve.
    ui->pbCapture->setEnabled(!solving && job->matchedTags >= kCaptureTags);
}

void CameraCalibrationWizard::updatePreviewBitmap(QImage image)
{
    // A job without a preview leaves the last picture standing.
    if (image.isNull())
        return;
    preview = image;
    // Only the first picture sets the marker, at its centre: 1920 x 1080 gives (960, -540), with Y
    // negative because content Y runs upwards. Later frames only replace the image.
    if (!ui->bmPreview->hasImage()) {
        ui->bmPreview->setImage(image);
        ui->bmPreview->markerPoints = {QPointF(image.width() / 2, -(image.height() / 2))};
    } else {
        ui->bmPreview->replaceImage(image);
    }
    ui->bmPreview->update();
}

// ---- the printable target ----

void CameraCalibrationWizard::openTargetPage()
{
    const QString path = printablePatternFile(QStringLiteral("calibration-pattern-apriltags.svg"));
    // An empty path means there is no file to show, and nothing is opened.
    if (!path.isEmpty())
        openDesktopUrl(QUrl::fromLocalFile(path));
}
