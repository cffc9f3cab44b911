#pragma once

// The overhead camera's alignment with the bed: the machine cuts a target of
// four numbered corner marks through the window's own job buttons, the
// camera takes one lens-corrected picture of it, the user double-clicks the
// four marks in their numbered order, and Finish stores the perspective that
// maps the picture onto the bed with its map scale. Without a lens
// calibration the wizard only asks for one.
//
// The wizard proper (pages, target job, head moves, capture) is in
// cameraalignmentwizard.cpp; the marks and the result in
// cameraalignmentwizard_marks.cpp.

#include "vision/calibration/cameracalibration.h"
#include "vision/tasks/cancellable.h"
#include "vision/tasks/taskqueue.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class BitmapInteractionWidget;
class CanvasHost;
class LaserDevice;
class Protocol;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QWidget;
struct VisionStreamer;

// What Finish computes from the four marks: the marks' scale, the field the
// picture covers, the bed fit, the perspective onto an axis-aligned target
// and the map scale. valid: the perspective is finite and not singular.
struct CameraAlignmentResult
{
    float mmPerPixel = 0.0f;
    float fieldWidth = 0.0f;
    float fieldHeight = 0.0f;
    float xs = 0.0f;
    float ys = 0.0f;
    float pixelsPerMm = 0.0f;
    float dpm = 0.0f;
    float mapScale = 0.0f;
    cv::Mat perspective; // 3 x 3 doubles
    bool valid = false;
};

// The widgets of the wizard, by their object names.
struct CameraAlignmentWizardForm
{
    QWidget *wPreviewColumn = nullptr;
    QLabel *lbPreview = nullptr;
    QStackedWidget *swPreview = nullptr;
    QLabel *label_9 = nullptr;
    QPushButton *pbBL = nullptr, *pbBM = nullptr, *pbBR = nullptr, *pbML = nullptr, *pbMR = nullptr,
                *pbFL = nullptr, *pbFM = nullptr, *pbFR = nullptr;
    QPushButton *pb_YPos = nullptr, *pb_XNeg = nullptr, *pb_YNeg = nullptr, *pb_XPos = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    // page 0
    QLabel *label_8 = nullptr;
    // page 1
    QLabel *label = nullptr;
    QListWidget *lvCameras = nullptr;
    // page 2
    QLabel *label_2 = nullptr;
    QPushButton *pbScaleFill = nullptr, *pbScale100 = nullptr;
    QLabel *label_16 = nullptr;
    QSpinBox *sbScale = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_15 = nullptr, *label_6 = nullptr, *label_14 = nullptr, *label_7 = nullptr;
    QDoubleSpinBox *sbLineSpeed = nullptr, *sbLinePower = nullptr, *sbFillSpeed = nullptr, *sbFillPower = nullptr;
    QCheckBox *cbAirAssist = nullptr;
    QLabel *lblSupportHeight = nullptr;
    QDoubleSpinBox *sbSupportHeight = nullptr;
    QLabel *lblMatThickness = nullptr;
    QDoubleSpinBox *sbMatThickness = nullptr;
    QPushButton *pbFrame = nullptr, *pbStart = nullptr, *pbStop = nullptr;
    // page 3
    QLabel *label_10 = nullptr;
    QPushButton *pbCapture = nullptr;
    QLabel *lblUndistortInstruction = nullptr;
    QLabel *lblCapView = nullptr;
    // page 4
    QLabel *label_13 = nullptr;
    // page 5
    QLabel *label_11 = nullptr;
    QPushButton *pbUndoLast = nullptr;
    BitmapInteractionWidget *bmPreview = nullptr;
    // page 6
    QLabel *label_12 = nullptr;
    // below the pages
    QLabel *lblPleaseClick = nullptr, *lblNextMarker = nullptr;
    QPushButton *pbZoomIn = nullptr, *pbZoomOut = nullptr, *pbCancel = nullptr, *pbBack = nullptr,
                *pbNext = nullptr;
};

class CameraAlignmentWizard : public QDialog
{
    Q_OBJECT
public:
    CameraAlignmentWizard(QWidget *parent, LaserDevice *device, Protocol *protocol, const QString &cameraId);
    ~CameraAlignmentWizard() override;

    LaserDevice *device() const { return m_device; }
    Protocol *protocol() const { return m_protocol; }
    QString cameraId() const { return m_cameraId; }
    CameraAlignmentWizardForm *form() { return &m_form; }

    // The target's marks lie on a square of this side at 100 % scale (mm).
    static constexpr float kTargetSide = 180.0f;
    // The fitted scale puts the target inside the bed's narrower side with room.
    static constexpr float kFitDivisor = 220.0f;
    static constexpr const char *kTargetResource = ":/res/misc/alignmenttargets.vtrn";
    // The card machine parks its head here, out of the camera's view.
    static constexpr const char *kParkCommand = "G21\nG0 X500 Y100 Z50 F3000";
    static constexpr float kParkX = 500.0f;
    static constexpr float kParkY = 100.0f;
    // The automatic capture's waits on the parking head. Tests shorten them.
    static constexpr int kParkSettleMs = 250;
    static constexpr int kParkPollMs = 500;
    static constexpr int kParkTimeoutMs = 15000;
    static constexpr int kParkAttempts = 5;
    static inline int parkSettleMs = kParkSettleMs;
    static inline int parkPollMs = kParkPollMs;
    static inline int parkTimeoutMs = kParkTimeoutMs;
    // Page 4 starts the automatic capture after this.
    static constexpr int kAutoCaptureDelayMs = 50;
    static inline int autoCaptureDelayMs = kAutoCaptureDelayMs;

    // The target's scale (1.0 is 100 %) outlives the dialog for the run.
    static inline float targetScale = 1.0f;
    static inline bool targetScaleInitialised = false;

    // The form's state, read by the opener's tests.
    bool shownOnce = false;
    bool targetLoaded = false;
    bool autoCaptureDevice = false;
    bool capturePending = false;
    bool headParked = false;
    bool previewReady = false;
    bool capturing = false;
    QImage capturedImage;
    CameraCalibration calibration;
    // Where the target project is read from; tests point it elsewhere.
    QString targetPath = QLatin1String(kTargetResource);

    // The result of four marks (content coordinates) on a picture of that
    // size, for a bed of that size and the target at scale.
    static CameraAlignmentResult computeAlignment(const QList<QPointF> &marks, QSize picture, float bedWidth,
                                                  float bedHeight, float scale, bool autoCapture);
    // The last Finish's result.
    CameraAlignmentResult lastResult;

    // The page shown, and the marks' prompt (also run by SetupPage).
    void SetupPage();
    void updateMarkerPrompt();
    // Both routes into the machine's job buttons.
    bool loadAlignmentTarget();
    void applyTargetCutSettings();
    void moveHeadToBedPosition(int x, int y);
    void StartPreview();

public slots:
    void on_lvCameras_itemSelectionChanged();
    void on_pbNext_clicked();
    void on_pbBack_clicked();
    void on_pbCancel_clicked();
    void readyForCapture(bool ready);
    void on_sbScale_valueChanged(int arg1);
    void on_pbFrame_clicked();
    void on_pbStart_clicked();
    void on_pbStop_clicked();
    void on_pbBL_clicked();
    void on_pbBM_clicked();
    void on_pbBR_clicked();
    void on_pbML_clicked();
    void on_pbMR_clicked();
    void on_pbFL_clicked();
    void on_pbFM_clicked();
    void on_pbFR_clicked();
    void on_pbCapture_clicked();
    void on_image_doubleClicked(QPointF &pt);
    void on_pbZoomIn_clicked();
    void on_pbZoomOut_clicked();
    void on_pbUndoLast_clicked();
    void AutoFaeliteCapture();
    void imageSaved(int id, QString filename);
    void processCapturedImage(int requestId, QImage img);
    void on_CameraAlignmentWizard_accepted();
    void on_pb_YPos_clicked();
    void on_pb_XNeg_clicked();
    void on_pb_YNeg_clicked();
    void on_pb_XPos_clicked();
    void on_pbScale100_clicked();
    void on_pbScaleFill_clicked();

protected:
    void showEvent(QShowEvent *ev) override;

private:
    void buildForm();
    CanvasHost *host() const;
    int page() const;
    void showPage(int index);
    void setNextEnabled(bool on, const char *reason = nullptr);
    // The stored result's machine copy, by the protocol's family.
    void writeCalibrationToMachine();
    CameraAlignmentResult currentResult() const;
    // Finish goes on only with a usable result; otherwise the user is told
    // and marks again.
    bool finishAllowed();
    static bool marksInOrder(const QList<QPointF> &marks);
    static bool usablePerspective(const cv::Mat &m, const std::vector<cv::Point2f> &src);

    LaserDevice *m_device = nullptr; // not owned
    Protocol *m_protocol = nullptr;  // not owned
    QString m_cameraId;
    CameraAlignmentWizardForm m_form;
    bool m_doubleClickConnected = false;
    std::shared_ptr<VisionStreamer> m_streamer;
    // The one-frame capture stream; dropping the last handle would end it.
    std::shared_ptr<VisionStreamer> m_captureStreamer;
    TaskQueue m_taskQueue;
    Cancellable m_previewCancel;
};
