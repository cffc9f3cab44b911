#pragma once

// The lens calibration in nine guided captures of a printed pattern (the
// circle grid or the 6 × 9 AprilTag board), or from a preset: the wizard
// shows where to hold the pattern at each step, judges each capture's
// score, and on Finish (or Align Camera) stores the lens model in the
// device profile and, for the machines that keep one, on the machine.
// Detection, scoring and the solve are the calibration record's.

#include "vision/calibration/cameracalibration.h"
#include "vision/tasks/cancellable.h"
#include "vision/tasks/taskqueue.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

class LaserDevice;
class Protocol;
class QShowEvent;
struct VisionStreamer;

namespace Ui {
class LensCalibrationWizard;
}

// One row of the preset table. Rows 0 to 3 have width 0 and carry their
// code in height; the camera rows name a ".vtcm"-style file with
// "cameraIsFisheye", "cameraMatrix" and "distortionMatrix".
struct LensPreset
{
    QString label;
    int width = 0;
    int height = 0;
    QString file;
};

class LensCalibrationWizard : public QDialog
{
    Q_OBJECT
public:
    enum PresetCode { FullCalibration = 0, Precalibrated = 1, ResetResolution = 2, RotateBack = 3 };

    // A score above this is refused; below kGreatScore it is great.
    static constexpr float kTryAgainScore = 10.0f;
    static constexpr float kGreatScore = 0.5f;
    // From this step on a running error of at most kSkipError offers Skip.
    static constexpr int kSkipFromStep = 5;
    static constexpr float kSkipError = 0.3f;
    static constexpr int kLastStep = 8;
    static constexpr int kTargetPictureHeight = 120;
    // The camera rows of the preset table (label, width, height, file).
    static constexpr const char *kPresetListResource = ":/res/misc/lenspresets.json";

    LensCalibrationWizard(QWidget *parent, const QString &cameraId, LaserDevice *device, Protocol *protocol);
    ~LensCalibrationWizard() override;

    QString cameraId() const { return cameraName; }
    LaserDevice *device() const { return m_device; }
    Protocol *protocol() const { return m_protocol; }
    // Read by the opener after the wizard ran: Align Camera asks to go on to
    // the alignment of the same camera.
    bool continueToAlignment() const { return alignCameraNext; }
    QString alignmentCameraId() const { return cameraName; }

    Ui::LensCalibrationWizard *form() const { return ui.get(); }
    CameraCalibration &calibration() { return record; }

    // The program-wide preset table: the four codes, then the camera rows
    // of the preset list, read once.
    static const QList<LensPreset> &presets();
    // Replaces the camera rows (rows 4 on) of the table.
    static void setCameraPresets(const QList<LensPreset> &rows);
    // The camera rows of a preset list file; entries without a label or a
    // positive size are left out, and an unreadable list gives none.
    static QList<LensPreset> readPresetList(const QString &path);
    // What a found pattern's score earns: " - try again" above
    // kTryAgainScore, else " - Great! Click Next" below kGreatScore, else
    // " - Not bad! Click Next".
    static QString scoreRemark(float score);

public slots:
    void readyForCapture(bool ready);
    void processCapturedImage(int requestId, QImage image);
    void imageSaved(int requestId, QString filename);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pbNext_clicked();
    void on_pbBack_clicked();
    void on_pbCancel_clicked();
    void on_pbCapture_clicked();
    void on_pbAlignCamera_clicked();
    void on_LensCalibrationWizard_accepted();
    void on_cbHoneycombCheck_stateChanged(int arg1);

private:
    // Opens a link with the desktop. The form has no label_8, so nothing
    // connects it (a slot of that name would only draw a warning).
    void on_label_8_linkActivated(const QString &link);
    // The download link: the printable pattern, opened by the desktop.
    void openPatternDownload();
    void updatePage();
    void fillPresets();
    bool applyPreset();
    void StartPreview();
    bool rotate90() const;
    void showFinish();

    Protocol *m_protocol = nullptr;  // not owned
    LaserDevice *m_device = nullptr; // not owned
    QString cameraName;
    bool alignCameraNext = false;
    std::unique_ptr<Ui::LensCalibrationWizard> ui;
    CameraCalibration record;
    bool shownOnce = false;
    bool capturePending = false;
    bool isFaelite2 = false;
    std::shared_ptr<VisionStreamer> previewStream;
    TaskQueue tasks;
    // Set when the wizard goes: callbacks of the preview and the capture
    // that arrive later do nothing.
    Cancellable cancel;
};
