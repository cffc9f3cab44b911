#pragma once

// The lens calibration from live views of the printed tag board: the user
// captures views while the wizard tracks the board's tags, compares three
// lens models (and the device's own) on the live, undistorted picture, and
// saves the chosen one into the device profile and, on the machines that
// keep one, onto the machine.
//
// Frames come from the camera front end's raw stream; each is detected or
// undistorted as a frame job on the wizard's own task queue, one frame at a
// time (frames arriving meanwhile are dropped). The stream's token is
// cancelled when the stream stops or the wizard goes, so late frames and
// completions do nothing.

#include "vision/calibration/cameracalibration.h"
#include "vision/device/visionframe.h"
#include "vision/markers/frameprocessingjob.h"
#include "vision/tasks/cancellable.h"
#include "vision/tasks/taskqueue.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class LaserDevice;
class QPointF;
class QShowEvent;
class VisionMarkersInteractionLayer;
struct VisionStreamer;

namespace Ui {
class CameraCalibrationWizard;
}

class CameraCalibrationWizard : public QDialog
{
    Q_OBJECT
public:
    // Capture needs this many board tags with complete averaged corners.
    static constexpr int kCaptureTags = 13;
    static constexpr int kEnoughSamples = 9;
    // The error any computed model beats.
    static constexpr float kFirstBestError = 1000.0f;
    // CALIB_RATIONAL_MODEL | CALIB_THIN_PRISM_MODEL | CALIB_TILTED_MODEL | CALIB_USE_LU.
    static constexpr int kExtendedFlags = 0x6C000;

    CameraCalibrationWizard(QWidget *parent, LaserDevice *device, const QString &cameraId);
    ~CameraCalibrationWizard() override;

    // The item of the lowest non-zero error of the three models in their
    // order (0 standard, 1 extended, 2 fisheye); 0 when none has one.
    static int preselectedModel(float standardError, float extendedError, float fisheyeError);

    Ui::CameraCalibrationWizard *form() const { return ui.get(); }
    QString cameraId() const { return cameraName; }

    LaserDevice *device = nullptr; // not owned
    QString cameraName;            // kept for the opener; the stream is the front end's camera
    TaskQueue tasks;
    Cancellable cancel;
    int sampleCount = 0;
    std::unique_ptr<Ui::CameraCalibrationWizard> ui;
    std::shared_ptr<CameraCalibration> samples;
    std::shared_ptr<CameraCalibration> currentModel;
    std::shared_ptr<CameraCalibration> standardModel;
    std::shared_ptr<CameraCalibration> extendedModel;
    std::shared_ptr<CameraCalibration> fisheyeModel;
    std::shared_ptr<CameraCalibration> deviceModel;
    int page = 0;
    // The models are being solved: the page's buttons stay off until the
    // next page sets them.
    bool solving = false;
    float frameWidth = 0;
    float frameHeight = 0;
    QImage preview;
    std::shared_ptr<VisionStreamer> stream;
    // Shared with the frame jobs, which add to its history.
    std::shared_ptr<VisionMarkersInteractionLayer> markers;
    std::shared_ptr<FrameProcessingJob> latestJob;

public slots:
    void processCapturedFrame(VisionFrame frame, Cancellable token);
    // On the task thread; touches only the job and its history.
    void processCapturedTags(FrameProcessingJob *job);
    void updatePreviewBitmap(QImage image);
    void do_image_doubleClicked(QPointF &pt);
    void on_pbDiscard_clicked();
    void on_pbCapture_clicked();
    void on_pbCancel_clicked();
    void on_pbBack_clicked();
    void on_pbNext_clicked();
    void on_pbYRear_clicked();
    void on_pbYFront_clicked();
    void on_pbRight_clicked();
    void on_pbLeft_clicked();
    void on_pbJogZNeg_clicked();
    void on_pbJogZPos_clicked();
    void on_pbHomeXY_clicked();
    void on_cbSamples_currentIndexChanged(int index);
    void on_cbCameraModel_currentIndexChanged(int index);

protected:
    // A fresh copy of the device's lens at every show.
    void showEvent(QShowEvent *event) override;

private:
    void StartStream();
    void StopStream();
    void setPage();
    void updateInstructions();
    void onFrameProcessed(const std::shared_ptr<FrameProcessingJob> &job, uint32_t elapsedMs);
    void buildModels();
    // XY by (dx, dy) or Z by dz millimetres, the tool settings' jog
    // distances left as they were.
    void jogXY(float dx, float dy);
    void jogZ(float dz);
    void openTargetPage();
};
