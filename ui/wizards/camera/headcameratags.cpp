// The head-camera wizard's frames and its automated procedure: every frame
// becomes a job on the wizard's task queue (at most one at a time), the
// completion shows the picture, the tags and the measured offset, and
// states 8 to 10 turn the last evaluated frame into the result.

#include "ui/wizards/camera/headcameraalignmentwizard.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "ui/machine/core_machinecontrol.h"
#include "vision/calibration/undistort.h"
#include "ui/wizards/camera/headcameraalignmentform.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStackedWidget>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// Applies the preferences' device mapping to a point. Both the stored camera offset and the Auto
// Center jog go through here, so the two agree on the axis directions. Without preferences the
// point comes back unchanged.
Point2 mirroredByOrigin(Point2 p)
{
    if (const AppPrefs *prefs = appState().prefs)
        return prefs->toDeviceCoords(p);
    return p;
}

// An empty matrix counts as not finite, so one test covers both a missing correction and one with
// NaN or infinite entries.
bool finiteMatrix(const cv::Mat &m)
{
    return !m.empty() && cv::checkRange(m);
}

} // namespace

// Turns one camera frame into a job whose options depend on m_state. The work runs on the task
// queue, and frameJobDone puts the outcome into the widgets.
void HeadCameraAlignmentWizard::processCapturedFrame(VisionFrame frame, Cancellable cancel)
{
    // A frame that arrives while a job is running is dropped, not queued, so a slow detection
    // lowers the preview rate instead of building up a backlog of old pictures.
    if (cancel.isCancelled() || !m_taskQueue.isIdle())
        return;
    auto job = std::make_shared<HeadCameraFrameProcessingJob>();
    job->frame = frame;
    job->cancel = cancel;
    job->markers = m_markersLayer;
    // Spin box lengths are in the user's units and are divided by this factor. With a factor of
    // 0.5, an entry of 10 becomes 20. A factor of zero or less is replaced by 1, which keeps the
    // division valid.
    const float f = appState().uiUnits.lengthFactor > 0.0f ? appState().uiUnits.lengthFactor : 1.0f;
    job->tagSize = float(ui->sbTagSize->value()) / f;
    // Must match buildTagTarget, which steps the tags by 1.5 tag sizes: a tag of 20 leaves a gap
    // of 10.
    job->tagGap = job->tagSize / 2.0f;
    switch (m_state) {
    case 8:
        job->detectTags = true;
        break;
    case 9:
        job->detectTags = true;
        job->scaleMode = true;
        job->userPixelsPerMM = float(ui->sbPixelsPerMM->value());
        job->warpPreview = bool(m_lastResult);
        // A cv::Mat assignment shares its pixels, so the clone gives the job a matrix that no
        // later change to the last result can reach.
        if (m_lastResult)
            job->correction = m_lastResult->correction.clone();
        break;
    // No tag detection here, so frameJobDone leaves m_lastResult alone and the final view keeps
    // showing the correction that was accepted.
    case 10:
        if (m_lastResult) {
            job->warpPreview = true;
            job->correction = m_lastResult->correction.clone();
        }
        break;
    default:
        job->warpPreview = m_perspectiveValid;
        job->correction = m_perspective.clone();
        break;
    }
    // The job's own copy: the GUI thread reloads the record at a page change
    // while a job may still be running.
    job->calibration = std::make_shared<CameraCalibration>(m_calibration);
    // The busy state is sampled when the frame arrives, not when the job ends. A picture taken
    // during a move therefore stays unusable even if the machine has stopped by the time it is
    // evaluated. No protocol counts as not busy.
    Protocol *protocol = appState().protocol;
    job->notBusy = !(protocol && protocol->isBusy());
    const bool notBusy = job->notBusy;
    // Both lambdas share ownership of the job, so it lives until the completion has run.
    m_taskQueue.post(
        [job]() -> void * { return job->work(); },
        [this, job, notBusy](void *, bool, uint32_t elapsedMs) { frameJobDone(job, notBusy, elapsedMs); });
}

void HeadCameraAlignmentWizard::processCapturedTags(std::shared_ptr<HeadCameraFrameProcessingJob> job)
{
    // The leading colons are needed: without them the name would resolve to this member and not to
    // the free function that takes a job reference.
    if (job)
        ::processCapturedTags(*job);
}

void HeadCameraAlignmentWizard::frameJobDone(const std::shared_ptr<HeadCameraFrameProcessingJob> &job, bool notBusy,
                                             uint32_t elapsedMs)
{
    // Has to come before the first use of a member or widget, because a cancelled job may finish
    // after the dialog has gone.
    if (job->cancel.isCancelled()) {
        qDebug() << "processCapturedFrame cancelled, !dialog_exists";
        return;
    }
    m_resolutionX = job->frameWidth;
    m_resolutionY = job->frameHeight;
    updatePreviewBitmap(job->image);
    // In scale mode the user sets the pixels per millimetre by hand, so the overlays are hidden
    // and the measured scale is not written back into the spin box.
    if (job->scaleMode) {
        m_markersLayer->visible = false;
        m_gridcrossLayer.visible = false;
    } else {
        m_markersLayer->visible = true;
        m_gridcrossLayer.visible = true;
        // A frame without the target keeps the user's scale.
        if (job->detectTags && !job->targetToImage.empty())
            ui->sbPixelsPerMM->setValue(double(job->measuredPixelsPerMM));
    }
    // Just a detection frame taken while the machine stood still becomes the last result. Other
    // frames still refresh the picture, but take the else branch and leave the earlier
    // m_lastResult in place for states 9 and 10.
    if (notBusy && job->detectTags) {
        ui->lbStatus->setText(QStringLiteral("found ") + QString::number(job->tagIds.size()) + QStringLiteral(" tags in ")
                              + QString::number(elapsedMs) + QStringLiteral("ms"));
        // Two significant digits, for display: 0.1234 shows as 0.12 and 123.4 as 1.2e+02. The job
        // keeps the full value for the jog and the stored offset.
        ui->lbPosX->setText(QStringLiteral("%1").arg(double(job->centerOffset.x), 0, 'g', 2));
        ui->lbPosY->setText(QStringLiteral("%1").arg(double(job->centerOffset.y), 0, 'g', 2));
        m_gridcrossLayer.points.clear();
        for (const cv::Point2f &p : job->crossImage)
            m_gridcrossLayer.points.push_back(Point2(p.x, p.y));
        updateWorkspaceSchematic(job);
        m_lastResult = job;
        // An offset of exactly (0, 0) would ask for a jog of no length, so the button stays off.
        ui->pbAutoCenter->setEnabled(job->centerOffset.x != 0.0f || job->centerOffset.y != 0.0f);
    } else {
        if (job->markers)
            job->markers->clearHistory();
        m_gridcrossLayer.visible = false;
        ui->pbAutoCenter->setEnabled(false);
    }
    ui->bmPreview->update();
}

// Sets the widgets for the state just entered and, in states 9 and 10, copies the last result into
// the wizard's scale, perspective and offset. States without a case here are left untouched.
bool HeadCameraAlignmentWizard::enterTagState()
{
    const Point2 bed = appState().workspace.activeSize;
    switch (m_state) {
    case 8:
        ui->swPreviewStack->setCurrentIndex(1);
        ui->swTagProperties->setCurrentIndex(1);
        ui->pbNext->setEnabled(true);
        // Starts the jogging from the middle of the workspace; a 400 x 300 bed gives (200, 150).
        if (Core_MachineControl *control = appState().machineControl)
            control->SetLaserPosition(Point2(bed.x / 2.0f, bed.y / 2.0f));
        ui->lblInstructions->setText(tr("Use the arrow buttons to jog until the target pattern is roughly in the "
                                        "middle of the preview.  Click Next when ready."));
        return true;
    case 9:
        ui->pbNext->setText(tr("Next"));
        ui->pbNext->setEnabled(true);
        ui->swPreviewStack->setCurrentIndex(1);
        ui->swTagProperties->setCurrentIndex(2);
        if (const std::shared_ptr<HeadCameraFrameProcessingJob> r = m_lastResult) {
            m_scaleX = m_scaleY = r->userPixelsPerMM;
            m_resolutionX = r->frameWidth;
            m_resolutionY = r->frameHeight;
            m_perspective = r->correction.clone();
            m_perspectiveValid = finiteMatrix(m_perspective);
            // The head's distance from the bed centre when this state is entered. It stays (0, 0)
            // if there is no protocol or no position can be read, which treats the head as
            // standing at the centre.
            Point2 o(0.0f, 0.0f);
            float px = 0.0f, py = 0.0f;
            if (Protocol *protocol = appState().protocol; protocol && protocol->positionXY(px, py))
                o = Point2(px - bed.x / 2.0f, py - bed.y / 2.0f);
            const Point2 measured = mirroredByOrigin(Point2(r->centerOffset.x, r->centerOffset.y));
            // The camera offset is the head's distance from the centre minus what the camera
            // measured. On a 400 x 300 bed with the head at (210, 150), o is (10, 0); a mapped
            // measurement of (3, 0) gives an offset of (7, 0).
            m_cameraOffsetX = o.x - measured.x;
            m_cameraOffsetY = o.y - measured.y;
        }
        ui->lblInstructions->setText(
            tr("Set the scale so the entire image is filled with 'good' pixels.  Click Next when ready."));
        return true;
    case 10:
        ui->swPreviewStack->setCurrentIndex(0);
        ui->swTagProperties->setCurrentIndex(0);
        ui->pbNext->setText(tr("Finish"));
        // Taken again because frames evaluated during state 9 have replaced the last result since
        // the previous copy.
        m_perspective = m_lastResult ? m_lastResult->correction.clone() : cv::Mat();
        // The finite test must come first, since the determinant of an empty matrix throws. A
        // determinant close to zero means the mapping cannot be inverted, and Finish then stays
        // off.
        m_perspectiveValid = finiteMatrix(m_perspective) && std::fabs(cv::determinant(m_perspective)) > 1e-12;
        ui->pbNext->setEnabled(m_perspectiveValid);
        m_scaleX = m_scaleY = float(ui->sbPixelsPerMM->value());
        ui->lblInstructions->setText(
            m_perspectiveValid
                ? tr("Alignment complete. Double-click a point in the view to jog there and verify the accuracy.")
                : tr("Bad Alignment. Please go back and try again."));
        return true;
    default:
        return true;
    }
}

void HeadCameraAlignmentWizard::on_pbAutoCenter_clicked()
{
    // The local pointer keeps the result alive even if m_lastResult is cleared or replaced before
    // the jog is sent.
    const std::shared_ptr<HeadCameraFrameProcessingJob> r = m_lastResult;
    if (!r)
        return;
    // The head has to move against the measured offset, so (3, -2) becomes (-3, 2) before the axis
    // mapping.
    const Point2 v = mirroredByOrigin(Point2(-r->centerOffset.x, -r->centerOffset.y));
    qDebug() << "jogging by: " << v.x << v.y;
    clearMeasurement();
    Protocol *protocol = appState().protocol;
    // The test-fire check is made just when there is a machine to move, and its refusal cancels
    // the jog. The jog is relative, so v is a distance and not a position.
    if (protocol && Core_MachineControl::testFireOffBeforeMove("Auto Center canceled: the test fire did not go off."))
        protocol->JogXY(v.x, v.y, 0.0f, 0.0f, Relative);
}

void HeadCameraAlignmentWizard::updatePreviewBitmap(QImage img)
{
    m_previewImage = img;
    BitmapInteractionWidget *view = ui->bmPreview;
    if (!view->hasImage()) {
        view->setImage(img);
        // The marker sits at the picture's centre, with y negated for the view: 1280 x 720 gives
        // (640, -360). It is placed with the first picture, and later ones merely replace the
        // pixels.
        view->markerPoints = {QPointF(img.width() / 2, -(img.height() / 2))};
    } else {
        view->replaceImage(img);
    }
    view->update();
}

// Draws the target as a rectangle and, when the frame could be mapped onto it, the camera picture
// and its outlines in the same scaled coordinates.
void HeadCameraAlignmentWizard::updateWorkspaceSchematic(std::shared_ptr<HeadCameraFrameProcessingJob> job)
{
    if (!job)
        return;
    const float p = job->pitch();
    // Seven columns and five rows of tags, less the gap after the last one. With a pitch of 30 and
    // a gap of 10 the target measures 200 x 140.
    const float W = 7.0f * p - job->tagGap, H = 5.0f * p - job->tagGap;
    // Scales the drawing so that three target heights fill the view: a view 420 high and a target
    // 140 high give a scale of 1.
    const float s = float(ui->gvWorkspace->height()) / (3.0f * H);
    m_schematicScene.clear();
    m_schematicScene.addRect(QRectF(0.0, 0.0, double(W * s), double(H * s)),
                             QPen(QPalette().color(QPalette::Current, QPalette::Text)));
    const cv::Mat &M = job->imageToTarget;
    if (!M.empty()) {
        // Moves the outlines by one target height. The shift matrix below does the same for the
        // picture, and the two must stay equal or the outlines leave the image.
        const QPointF offset(0.0, double(H * s));
        QColor red(Qt::red), blue(Qt::blue);
        red.setAlpha(128);
        blue.setAlpha(128);
        try {
            m_schematicScene.addPolygon(
                mapPolygon(M, rectCorners(0.0f, 0.0f, job->frameWidth, job->frameHeight), s, offset), QPen(red));

            // Stays empty when there is no usable lens, and the size test further down then falls
            // back to the whole frame.
            cv::Rect valid;
            const cv::Size size(int(job->frameWidth), int(job->frameHeight));
            if (m_calibration.lensValid && isMatrix3x3OfDoubles(m_calibration.cameraMatrix)) {
                const cv::Mat k = m_calibration.scaledCameraMatrix(size);
                if (m_calibration.cameraIsFisheye) {
                    cv::Mat P;
                    cv::fisheye::estimateNewCameraMatrixForUndistortRectify(
                        k, m_calibration.distortionMatrix, size, cv::Mat::eye(3, 3, CV_64F), P, 0.0, size, 1.0);
                    // The fisheye call returns no valid rectangle, so the margin is taken from the
                    // shift of the optical centre and removed on both sides: 40 in a width of 1280
                    // leaves 1200.
                    const int x0 = int(std::lround(P.at<double>(0, 2) - k.at<double>(0, 2)));
                    const int y0 = int(std::lround(P.at<double>(1, 2) - k.at<double>(1, 2)));
                    valid = cv::Rect(x0, y0, size.width - 2 * x0, size.height - 2 * y0);
                } else {
                    cv::getOptimalNewCameraMatrix(k, m_calibration.distortionMatrix, size, 0.0, size, &valid);
                }
            }
            if (valid.width < 1 || valid.height < 1)
                valid = cv::Rect(0, 0, size.width, size.height);

            // The frame picture in target millimetres, one pixel per millimetre.
            cv::Mat shift = cv::Mat::eye(3, 3, CV_64F);
            shift.at<double>(1, 2) = double(H);
            cv::Mat warped;
            // The right-hand matrix acts first: M maps into target millimetres, then the shift
            // moves y from -H..0 to 0..H. Without it that range would fall above the first row of
            // the output.
            cv::warpPerspective(job->undistorted, warped, shift * M, cv::Size(int(W), int(H)), cv::INTER_LINEAR);
            QImage picture;
            if (!warped.empty())
                matToQImage(warped, &picture, warped.channels() != 1);
            if (!picture.isNull()) {
                QGraphicsPixmapItem *item = m_schematicScene.addPixmap(QPixmap::fromImage(picture));
                item->setScale(double(s));
            }
            // Items added later are drawn on top, so the blue and green outlines have to follow
            // the pixmap to remain visible.
            m_schematicScene.addPolygon(mapPolygon(M,
                                                   rectCorners(float(valid.x), float(valid.y), float(valid.width),
                                                               float(valid.height)),
                                                   s, offset),
                                        QPen(blue));
            m_schematicScene.addPolygon(
                mapPolygon(M, undistortedBorderPoints(int(job->frameWidth), int(job->frameHeight), &m_calibration, 32),
                           s, offset),
                QPen(Qt::green));
        } catch (const cv::Exception &e) {
            // A failed OpenCV call costs just the rest of the drawing; what was added before it
            // stays in the scene.
            qDebug().noquote() << "exception in warpPerspective" << e.what();
        }
    }
    ui->gvWorkspace->setScene(&m_schematicScene);
    // Three target sizes each way with the target in the middle, so one whole target size of
    // margin shows on every side.
    ui->gvWorkspace->setSceneRect(QRectF(double(-W * s), double(-H * s), double(3 * W * s), double(3 * H * s)));
}
