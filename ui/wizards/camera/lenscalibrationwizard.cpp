// The lens calibration wizard: its preset table, the three pages, the
// guided captures and the storing of the result.

#include "ui/wizards/camera/lenscalibrationwizard.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/shapes/imagedecoder.h"
#include "ui/help/desktopurl.h"
#include "ui/wizards/camera/cameramachinedata.h"
#include "ui/wizards/camera/printablepattern.h"
#include "vision/calibration/undistort.h"
#include "vision/cameracap.h"
#include "vision/device/visiondevice.h"

#include "ui_lenscalibrationwizard.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QShowEvent>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The page numbers have to match the order of the pages in the form's stacked widget.
constexpr int kOptionsPage = 0;
constexpr int kCapturePage = 1;
constexpr int kFinishPage = 2;
constexpr int kCodeRows = 4;

// A width of 0 marks a row as a code, and its height then holds the code instead of a size. The
// full calibration must stay in row 0, because applyPreset treats index 0 as no preset chosen.
QList<LensPreset> codeRows()
{
    return {
        {LensCalibrationWizard::tr("(None - do full calibration)"), 0, LensCalibrationWizard::FullCalibration, {}},
        {LensCalibrationWizard::tr("(None - precalibrated camera)"), 0, LensCalibrationWizard::Precalibrated, {}},
        {LensCalibrationWizard::tr("(Current calibration - reset resolution)"), 0,
         LensCalibrationWizard::ResetResolution, {}},
        {LensCalibrationWizard::tr("(Current calibration - rotate back 90 degrees)"), 0,
         LensCalibrationWizard::RotateBack, {}},
    };
}

// A function-local static is built on first use, so the table does not depend on the order in
// which global objects are initialised.
QList<LensPreset> &presetTable()
{
    static QList<LensPreset> table;
    return table;
}

bool &presetTableBuilt()
{
    static bool built = false;
    return built;
}

} // namespace

// ---- the preset table ----

const QList<LensPreset> &LensCalibrationWizard::presets()
{
    // The resource is read once. If it is missing or empty the table still holds the code rows, so
    // the wizard can always offer a full calibration.
    if (!presetTableBuilt()) {
        presetTable() = codeRows() + readPresetList(QString::fromLatin1(kPresetListResource));
        presetTableBuilt() = true;
    }
    return presetTable();
}

// Replaces the camera rows and marks the table as built, so a later presets() does not read the
// resource over them. Combo box entries store table indices, so a list filled earlier has to be
// filled again.
void LensCalibrationWizard::setCameraPresets(const QList<LensPreset> &rows)
{
    presetTable() = codeRows() + rows;
    presetTableBuilt() = true;
}

QList<LensPreset> LensCalibrationWizard::readPresetList(const QString &path)
{
    QList<LensPreset> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "LENS: no preset list" << path;
        return rows;
    }
    // Text that is not valid JSON, or whose root is not an array, gives an empty array and so an
    // empty list rather than an error.
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &entry : list) {
        const QJsonObject o = entry.toObject();
        LensPreset row;
        row.label = o.value(QLatin1String("label")).toString();
        row.width = o.value(QLatin1String("width")).toInt();
        row.height = o.value(QLatin1String("height")).toInt();
        row.file = o.value(QLatin1String("file")).toString();
        // A camera row without a size would pass for one of the codes.
        if (row.label.isEmpty() || row.width <= 0 || row.height <= 0) {
            qDebug() << "LENS: preset entry skipped" << row.label;
            continue;
        }
        rows.append(row);
    }
    return rows;
}

// A lower score is better. The limits themselves fall into the middle remark: a score equal to
// kTryAgainScore is still accepted. processCapturedImage uses the same comparison to refuse a
// view, so the two must change together.
QString LensCalibrationWizard::scoreRemark(float score)
{
    if (score > kTryAgainScore)
        return QStringLiteral(" - try again");
    return score < kGreatScore ? QStringLiteral(" - Great! Click Next") : QStringLiteral(" - Not bad! Click Next");
}

// ---- construction and showing ----

LensCalibrationWizard::LensCalibrationWizard(QWidget *parent, const QString &cameraId, LaserDevice *device,
                                             Protocol *protocol)
    : QDialog(parent), m_protocol(protocol), m_device(device), cameraName(cameraId),
      ui(std::make_unique<Ui::LensCalibrationWizard>())
{
    // setupUi also connects the slots named after an object and its signal, such as
    // on_pbNext_clicked. Renaming a widget or such a slot breaks that link without a compile
    // error.
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->stackedWidget->setCurrentIndex(kOptionsPage);
    CameraCap &cap = cameraCap();
    connect(&cap, &CameraCap::readyForCapture, this, &LensCalibrationWizard::readyForCapture);
    connect(&cap, &CameraCap::processCapturedImage, this, &LensCalibrationWizard::processCapturedImage);
    connect(&cap, &CameraCap::imageSaved, this, &LensCalibrationWizard::imageSaved);
    connect(ui->label_10, &QLabel::linkActivated, this, [this](const QString &) { openPatternDownload(); });
    // Called for its side effect: the table is built now, before the combo box is filled.
    presets();
}

LensCalibrationWizard::~LensCalibrationWizard()
{
    // The member is emptied before the stream is stopped, so nothing that runs during the stop
    // finds a half-stopped stream in it.
    if (std::shared_ptr<VisionStreamer> stream = std::exchange(previewStream, nullptr))
        stream->stop();
    // The preview and capture callbacks hold copies of this token and test it before they touch
    // the dialog.
    cancel.cancel();
}

void LensCalibrationWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the dialog again must not start a second preview or reset the page.
    if (shownOnce)
        return;
    // Must be known before updatePage, which picks the set of target pictures by it.
    isFaelite2 = m_protocol && m_protocol->name() == QLatin1String("Faelite 2 / Core");
    shownOnce = true;
    updatePage();
    StartPreview();
}

void LensCalibrationWizard::StartPreview()
{
    const Cancellable token = cancel;
    // The token is captured by value, so it can be tested even when the dialog is gone; the test
    // has to precede the first access to a member.
    cameraCap().StartPreview(ui->swPreview, &tasks, token, [this, token](std::shared_ptr<VisionStreamer> stream) {
        if (token.isCancelled())
            return;
        previewStream = std::move(stream);
        // The camera's resolution may be known only now, so this call fills the preset list again
        // with the rows that fit it.
        readyForCapture(true);
    });
}

bool LensCalibrationWizard::rotate90() const
{
    const AppPrefs *prefs = appState().prefs;
    return prefs && prefs->cameraRotate90;
}

// What ready means depends on the page: Next on the options page, the capture button on the
// capture page. The finish page needs no camera and ignores it.
void LensCalibrationWizard::readyForCapture(bool ready)
{
    const int page = ui->stackedWidget->currentIndex();
    if (page == kOptionsPage) {
        ui->pbNext->setEnabled(ready);
        fillPresets();
    } else if (page == kCapturePage) {
        ui->pbCapture->setEnabled(ready);
    }
}

// ---- presets ----

void LensCalibrationWizard::fillPresets()
{
    ui->cbCameraPreset->clear();
    int w = 0;
    int h = 0;
    const bool camera = cameraCap().hasDevice();
    if (camera && cameraCap().CurrentResolution(&w, &h))
        record.setCameraSize(rotate90() ? cv::Size(h, w) : cv::Size(w, h));

    // Presets are offered just for an unrotated camera. Hiding the combo box also tells
    // on_pbNext_clicked to skip applyPreset.
    if (!camera || rotate90()) {
        ui->lblUsePreset->hide();
        ui->cbCameraPreset->hide();
        ui->lblUsePresetDesc->hide();
        return;
    }
    ui->lblUsePreset->show();
    ui->cbCameraPreset->show();
    ui->lblUsePresetDesc->show();

    CameraCalibration stored;
    stored.fromJson(m_device);
    const bool storedValid = m_device && stored.lensValid;
    const QList<LensPreset> &table = presets();
    for (int i = 0; i < table.size(); ++i) {
        const LensPreset &row = table[i];
        if (row.width != 0) {
            // Camera rows must match the current resolution exactly. If the resolution could not
            // be read, w is 0 and every camera row is offered.
            if (w != 0 && (row.width != w || row.height != h))
                continue;
        } else if (row.height == ResetResolution) {
            // Resetting the resolution makes sense just when the stored lens was measured at
            // another size than the current one.
            if (!storedValid || (stored.cameraSizeX == w && stored.cameraSizeY == h))
                continue;
        } else if (row.height == RotateBack) {
            // Offered when the stored size is the current one with its sides swapped, for example
            // 1080 x 1920 stored and 1920 x 1080 now.
            if (!storedValid || stored.cameraSizeX != h || stored.cameraSizeY != w)
                continue;
        }
        // The table index travels as item data, because skipped rows make the position in the
        // combo box differ from the position in the table.
        ui->cbCameraPreset->addItem(row.label, i);
    }
}

// Returns true when the wizard can go straight to the finish page and false when the full
// calibration has to run. An empty combo box yields index 0 and so false.
bool LensCalibrationWizard::applyPreset()
{
    const int row = ui->cbCameraPreset->currentData().toInt();
    const QList<LensPreset> &table = presets();
    if (row < 1 || row >= table.size())
        return false;
    const LensPreset &preset = table[row];

    if (preset.width != 0) {
        if (preset.file.isEmpty())
            return true;
        QFile file(preset.file);
        if (!file.open(QIODevice::ReadOnly)) {
            qDebug() << "LENS: preset file not readable" << preset.file;
            return false;
        }
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonArray matrix = o.value(QLatin1String("cameraMatrix")).toArray();
        const QJsonArray distortion = o.value(QLatin1String("distortionMatrix")).toArray();
        const QJsonValue fisheye = o.value(QLatin1String("cameraIsFisheye"));
        // A file without the flag keeps the lens kind already in the record.
        const bool isFisheye = fisheye.isBool() ? fisheye.toBool() : record.cameraIsFisheye;
        // The fisheye model takes exactly 4 coefficients, the standard one up to 5: a list of 8 is
        // cut to 5 and a list of 3 is used as it is. A fisheye file with 3 values fails the check
        // below.
        const int k = isFisheye ? 4 : int(std::min<qsizetype>(distortion.size(), 5));
        // A damaged file would store a lens nobody measured: full calibration instead.
        if (matrix.size() != 9 || distortion.size() < k || k == 0) {
            qDebug() << "LENS: preset file damaged" << preset.file;
            return false;
        }
        // The record is first written here, after the checks, so a refused file leaves it as it
        // was.
        record.cameraIsFisheye = isFisheye;
        record.cameraMatrix = cv::Mat::zeros(3, 3, CV_64F);
        // The file lists the matrix column by column: value 6 goes to row 0, column 2, the optical
        // centre's x. Reading it row by row would put the centre into the bottom row.
        for (int i = 0; i < 9; ++i)
            record.cameraMatrix.at<double>(i % 3, i / 3) = matrix[i].toDouble();
        record.distortionMatrix = cv::Mat::zeros(k, 1, CV_64F);
        for (int i = 0; i < k; ++i)
            record.distortionMatrix.at<double>(i) = distortion[i].toDouble();
        record.lensValid = true;
        record.mapsDirty = true;
        return true;
    }

    switch (preset.height) {
    case Precalibrated:
        // An identity matrix with zero distortion maps each point onto itself, so pictures from a
        // camera that corrects itself pass through unchanged.
        record.cameraMatrix = cv::Mat::eye(3, 3, CV_64F);
        record.distortionMatrix = cv::Mat::zeros(5, 1, CV_64F);
        record.cameraIsFisheye = false;
        record.lensValid = true;
        record.mapsDirty = true;
        return true;
    case ResetResolution:
    case RotateBack: {
        if (!m_device)
            return true;
        CameraCalibration stored;
        stored.fromJson(m_device);
        if (!stored.lensValid || !isMatrix3x3OfDoubles(stored.cameraMatrix))
            return true;
        cv::Mat m = stored.cameraMatrix.clone();
        if (preset.height == RotateBack) {
            // The four values are read first, since the assignments below overwrite the places
            // they come from.
            const double fx = m.at<double>(0, 0);
            const double fy = m.at<double>(1, 1);
            const double cx = m.at<double>(0, 2);
            const double cy = m.at<double>(1, 2);
            m.at<double>(0, 0) = fy;
            m.at<double>(1, 1) = fx;
            m.at<double>(0, 2) = cy;
            // For a quarter turn the focal lengths and centres change places, and one centre is
            // counted from the opposite edge. A stored 1080 x 1920 lens with centre (530, 960)
            // becomes (960, 550) at 1920 x 1080, as 1080 - 530 = 550.
            m.at<double>(1, 2) = double(record.cameraSizeY) - cx;
        }
        record.cameraMatrix = m;
        record.distortionMatrix = stored.distortionMatrix.clone();
        record.cameraIsFisheye = stored.cameraIsFisheye;
        record.lensValid = stored.lensValid;
        // Set with every lens that is put into the record here, because correction maps made for
        // the previous lens no longer fit.
        record.mapsDirty = true;
        return true;
    }
    default:
        return false;
    }
}

// ---- pages ----

void LensCalibrationWizard::updatePage()
{
    // Brings the widgets in line with the current page. It switches Next on for the options and
    // finish pages but leaves it alone on the capture page, where the step and the last score
    // decide.
    switch (ui->stackedWidget->currentIndex()) {
    case kOptionsPage:
        fillPresets();
        ui->pbNext->setEnabled(true);
        ui->pbBack->setEnabled(false);
        ui->lblTicTac->clear();
        ui->lblCaptureAngle->hide();
        break;
    case kCapturePage: {
        // The counter starts at 0 and the pictures at 1, so the first step loads tictac_1.jpg.
        const QString path = (isFaelite2 ? QStringLiteral(":/res/faelite/f2_tictac_%1.jpg")
                                         : QStringLiteral(":/res/graphics/tictac_%1.jpg"))
                                 .arg(record.wizardCounter + 1);
        const QPixmap target = QPixmap::fromImage(decodePictureFile(path).image);
        if (!target.isNull() && target.height() > 0) {
            // Computed in floating point to keep the aspect ratio: for a height of 300, an 800 x
            // 600 picture becomes 400 wide.
            const int width = int(std::floor(double(kTargetPictureHeight) * target.width() / target.height()));
            ui->lblTicTac->setPixmap(target.scaled(width, kTargetPictureHeight));
        } else {
            qDebug().noquote() << path + QStringLiteral(" not found");
        }
        ui->lblCapResult->clear();
        if (!isFaelite2) {
            QString angle;
            // The first view is taken from straight overhead for either lens kind; the later ones
            // show a different camera angle for fisheye and flat lenses.
            if (record.wizardCounter == 0)
                angle = QStringLiteral(":/res/graphics/capture_angle_overhead.png");
            else if (record.cameraIsFisheye)
                angle = QStringLiteral(":/res/graphics/capture_angle_overhead_facing.png");
            else
                angle = QStringLiteral(":/res/graphics/capture_angle_overhead_flat.png");
            ui->lblCaptureAngle->setPixmap(QPixmap::fromImage(decodePictureFile(angle).image));
        }
        ui->lblCaptureAngle->show();
        ui->lblCaptureStatus->clear();
        ui->pbBack->setEnabled(true);
        break;
    }
    case kFinishPage:
        ui->lblTicTac->clear();
        ui->lblCaptureAngle->hide();
        ui->pbNext->setEnabled(true);
        break;
    default:
        break;
    }
}

// Leaves the step counter as it is, so Back can return to the last capture step.
void LensCalibrationWizard::showFinish()
{
    ui->stackedWidget->setCurrentIndex(kFinishPage);
    ui->pbNext->setText(tr("Finish", "Finish the calibration / close the window"));
}

// Moves the wizard on: from the options to a preset's result or to the captures, then step by step
// to the finish page, where it accepts the dialog. Whether Next stays usable is settled at the
// end.
void LensCalibrationWizard::on_pbNext_clicked()
{
    const int page = ui->stackedWidget->currentIndex();
    if (page == kOptionsPage) {
        // A preset that cannot be applied falls through to the full calibration instead of
        // stopping the wizard.
        if (!ui->cbCameraPreset->isHidden() && ui->cbCameraPreset->currentIndex() > 0 && applyPreset()) {
            showFinish();
        } else {
            // The combo box index is stored directly, so its entries must keep the order of the
            // record's target types.
            record.targetType = ui->cbCalibrationPattern->currentIndex();
            ui->cbHoneycombCheck->setVisible(record.targetType == CameraCalibration::CircleGrid);
            record.cameraIsFisheye = ui->rbFisheyeLens->isChecked();
            ui->stackedWidget->setCurrentIndex(kCapturePage);
        }
    } else if (page == kCapturePage) {
        // Commits the step's samples before the counter moves on, so that they belong to the step
        // just finished.
        record.commitSamples();
        if (record.wizardCounter >= kLastStep)
            showFinish();
        else
            ++record.wizardCounter;
        qDebug() << "Next:" << record.wizardCounter;
    } else if (page == kFinishPage) {
        accept();
    }

    // From kSkipFromStep on, a step may be passed without a capture as long as the average error
    // is not above the limit. The negated comparison also lets a NaN error through. Otherwise Next
    // waits for an accepted view.
    if (ui->stackedWidget->currentIndex() == kCapturePage && record.wizardCounter >= kSkipFromStep
        && !(record.avgReprojectionError > kSkipError)) {
        ui->pbNext->setText(tr("Skip", "Skip this calibration step"));
        ui->pbNext->setEnabled(true);
    } else {
        ui->pbNext->setEnabled(false);
    }
    // Runs last because it turns Next on again for the finish page, which the branch above has
    // just switched off.
    updatePage();
}

void LensCalibrationWizard::on_pbBack_clicked()
{
    const int page = ui->stackedWidget->currentIndex();
    if (page == kCapturePage) {
        // Rolls back while the counter still names the current step; only then does the counter go
        // down, or the options page return at step 0.
        record.rollbackSamples(true);
        if (record.wizardCounter == 0)
            ui->stackedWidget->setCurrentIndex(kOptionsPage);
        else
            --record.wizardCounter;
    } else if (page == kFinishPage) {
        record.rollbackSamples(false);
        ui->stackedWidget->setCurrentIndex(kCapturePage);
        ui->pbNext->setText(tr("Next", "advance to the next capture"));
    }
    // After going back to a capture step Next stays off until a new view is accepted. For the
    // options page, updatePage switches it on again.
    ui->pbNext->setEnabled(false);
    updatePage();
}

void LensCalibrationWizard::on_pbCancel_clicked()
{
    // Closing a dialog rejects it, so the accepted handler does not run and no lens is stored.
    close();
}

void LensCalibrationWizard::on_pbAlignCamera_clicked()
{
    // Set before accept(), so it already holds when the accepted handler runs and when the
    // dialog's caller gets control back.
    alignCameraNext = true;
    accept();
}

// ---- capturing ----

void LensCalibrationWizard::on_pbCapture_clicked()
{
    // Drops the uncommitted samples of this step, so capturing again replaces the earlier view
    // instead of adding a second one.
    record.revertSamples();
    capturePending = true;
    ui->pbCapture->setText(tr("Capturing image..."));
    ui->pbCapture->setEnabled(false);
    const Cancellable token = cancel;
    const std::shared_ptr<VisionStreamer> stream = cameraCap().startStream(
        0, 1, 0.0f,
        [this, token](VisionFrame frame) {
            if (token.isCancelled())
                return;
            // The deep copy keeps the picture independent of the frame's own buffer. A missing
            // frame is passed on as a null image.
            processCapturedImage(0, frame ? frame->image().copy() : QImage());
        },
        [this, token] {
            if (token.isCancelled())
                return;
            ui->pbCapture->setEnabled(true);
        });
    // Without a camera (or a usable mode) no callback ever comes.
    if (!stream || !stream->stopFunction) {
        ui->pbCapture->setText(tr("Capture", "Capture calibration image button"));
        ui->pbCapture->setEnabled(true);
    }
}

// Evaluates one calibration picture, updates the record and tells the user whether to go on. It is
// reached from the capture callback and from the camera's signal.
void LensCalibrationWizard::processCapturedImage(int requestId, QImage image)
{
    Q_UNUSED(requestId);
    ui->pbCapture->setText(tr("Processing image..."));
    // processFrame below runs on this thread and blocks it, so the new caption needs an immediate
    // repaint; an ordinary update would be painted after the work was over.
    ui->pbCapture->repaint();

    const bool rotate = rotate90();
    int w = image.width();
    int h = image.height();
    if (rotate)
        std::swap(w, h);
    // A capture in the first step starts the calibration afresh, so samples from an earlier
    // attempt do not enter the solve. It has to precede processFrame, which adds the new view.
    if (record.wizardCounter == 0)
        resetCameraCalibrationState(record);

    QImage annotated;
    bool found = false;
    int markers = 0;
    const float score = record.processFrame(image, &annotated, &found, &markers, rotate, record.wizardFlag);

    QString status;
    if (record.targetType == CameraCalibration::CircleGrid) {
        status = found ? tr("Pattern found", "circle pattern detected")
                       : tr("Pattern NOT found", "circle pattern not detected");
        // The noisy score replaces the text chosen by found, since it gives the user a more useful
        // reason. It is checked for the circle pattern alone.
        if (score == CameraCalibration::kNoisyFrame)
            status = tr("Noisy image (honeycomb visible?)");
    } else {
        status = found ? tr("%1 Markers found", "calibration pattern detected").arg(markers)
                       : tr("Pattern NOT found", "calibration pattern not detected");
    }
    QString text = tr("Image %1 (%2 x %3) %4",
                      "Calibration feedback - capture index, width x height, pattern status)")
                       .arg(record.capturedImages)
                       .arg(w)
                       .arg(h)
                       .arg(status);
    if (found) {
        text += QStringLiteral(" - Score: ") + QString::number(double(score), 'f', 2);
        text += scoreRemark(score);
        if (score > kTryAgainScore) {
            // The refused view's sets are already in the record and its
            // solve: drop them now, so neither Next nor the stored lens
            // uses a view the wizard itself turned down.
            record.revertSamples();
            // The remaining views are solved again without the refused one. If none are left there
            // is nothing to solve, and the invalid lens also keeps the annotated picture below
            // from being shown.
            if (!record.imagePoints.empty())
                record.calibrate();
            else
                record.lensValid = false;
        } else {
            ui->pbNext->setText(tr("Next", "advance to the next capture"));
            ui->pbNext->setEnabled(true);
        }
    } else {
        text += QStringLiteral(" - try again");
        // In the later steps a failed capture leaves Next as it was, so a step that may be skipped
        // can still be skipped.
        if (record.wizardCounter < kSkipFromStep)
            ui->pbNext->setEnabled(false);
    }
    ui->lblCaptureStatus->setText(text);
    qDebug().noquote() << text;
    if (record.lensValid && !annotated.isNull()) {
        const QSize box = rotate ? QSize(300, 400) : QSize(400, 300);
        ui->lblCapResult->setPixmap(QPixmap::fromImage(annotated).scaled(box, Qt::KeepAspectRatio));
    }
    ui->pbCapture->setText(tr("Capture", "Capture calibration image button"));
    ui->pbCapture->setEnabled(true);
}

void LensCalibrationWizard::imageSaved(int requestId, QString filename)
{
    Q_UNUSED(requestId);
    // The saved picture is a temporary file here: it is removed as soon as it is reported. An
    // empty name or a directory is left alone.
    if (!filename.isEmpty() && QFileInfo(filename).isFile())
        QFile::remove(filename);
    capturePending = false;
}

void LensCalibrationWizard::on_cbHoneycombCheck_stateChanged(int arg1)
{
    // Stored for the next processFrame call; a result already on screen is not evaluated again.
    record.wizardFlag = arg1 != 0;
}

// ---- the result ----

void LensCalibrationWizard::on_LensCalibrationWizard_accepted()
{
    // Runs for Finish and for Align Camera, as both accept the dialog. The lens goes into the
    // device first and the machine is written afterwards, so that the machine gets the new values.
    // Without a device neither is done.
    if (m_device) {
        record.writeLensJson(m_device);
        writeCameraDataToMachine(m_protocol, this);
    }
    // Sent after the storing, so that receivers who read the device find the new lens.
    LaserEvent::send(1003);
    LaserEvent::send(1034);
}

void LensCalibrationWizard::on_label_8_linkActivated(const QString &link)
{
    openDesktopUrl(QUrl(link));
}

void LensCalibrationWizard::openPatternDownload()
{
    // Uses the combo box and not the record, because the record takes over the choice only when
    // Next is clicked.
    const bool circles = ui->cbCalibrationPattern->currentIndex() == CameraCalibration::CircleGrid;
    const QString path = printablePatternFile(circles ? QStringLiteral("calibration-pattern-circles.svg")
                                                      : QStringLiteral("calibration-pattern-apriltags.svg"));
    if (path.isEmpty())
        return;
    // Converting through a file URL escapes characters such as spaces, so the path survives being
    // passed on as link text.
    on_label_8_linkActivated(QUrl::fromLocalFile(path).toString());
}
