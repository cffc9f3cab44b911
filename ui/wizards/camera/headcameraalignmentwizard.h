#pragma once

// The alignment of a camera on the laser head: the machine engraves a small
// target at the bed centre, then the live frames show it and the user either
// marks grid crossings by double-clicks (manual) or lets the wizard read the
// target's AprilTags (automated). The result (pixels per millimetre, the
// camera centre's offset from the laser, the frame size and a perspective
// correction) goes into the device's settings, where the head camera's
// overlay reads it.
//
// The bodies are split by concern: the dialog, its pages and the machine
// controls here (headcameraalignmentwizard.cpp), the two target projects
// (headcameratargets.cpp), the frame processing and the tag states
// (headcameratags.cpp) and the manual states (headcameramanual.cpp).

#include "app/core/rect2.h"
#include "ui/widgets/bitmapinteractionwidget.h"
#include "vision/calibration/cameracalibration.h"
#include "vision/device/visionframe.h"
#include "vision/markers/headcameraframeprocessingjob.h"
#include "vision/tasks/cancellable.h"
#include "vision/tasks/taskqueue.h"

#include <QDialog>
#include <QGraphicsScene>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

#include <opencv2/core/mat.hpp>

#include <memory>

class CutSetting;
class GraphicsViewZoom;
class LaserDevice;
class Shape;
struct HeadCameraAlignmentForm;
struct VisionStreamer;

class HeadCameraAlignmentWizard : public QDialog
{
    Q_OBJECT
public:
    // The target's grid pitch and the crossing measured, two pitches out.
    static constexpr float kGridPitch = 3.125f;
    static constexpr float kMeasuredDistance = 6.25f;

    HeadCameraAlignmentWizard(QWidget *parent, LaserDevice *device, const QString &cameraId);
    ~HeadCameraAlignmentWizard() override;

    LaserDevice *device() const { return m_device; }
    QString cameraId() const { return m_cameraId; }
    HeadCameraAlignmentForm *form() const { return ui; }

    // Forgets the measured tags before the head moves: their corner samples,
    // the offset on show and the Auto Center button that acts on it.
    void clearMeasurement();

    // The target projects, rebuilt from the form at every job or frame.
    void buildTarget();
    void buildGridTarget();
    void buildTagTarget(float tagSize, float textSize);
    void clearTarget();
    // 1 start, 2 send, 3 save, 4 preview.
    void runTargetJob(int action);

    // Sets up the procedure's state; false when it cannot be shown (Next and
    // Back pass it over).
    bool enterState();
    void setPage(int page);
    void StartStream();
    void StopStream();
    void updateHeightControls();

    // What the procedures read and the tests look at.
    const QList<Shape *> &targetShapes() const { return m_targetShapes; }
    const QList<CutSetting *> &targetLayers() const { return m_targetLayers; }
    Rect2 targetBounds() const { return m_targetBounds; }
    CutSetting *lineSetting() const { return m_lineSetting; }
    CutSetting *fillSetting() const { return m_fillSetting; }
    int mode() const { return m_mode; }
    int page() const { return m_page; }
    int state() const { return m_state; }
    bool streaming() const { return bool(m_stream); }
    const cv::Mat &perspective() const { return m_perspective; }
    bool perspectiveValid() const { return m_perspectiveValid; }
    std::shared_ptr<VisionMarkersInteractionLayer> markersLayer() const { return m_markersLayer; }
    GridcrossInteractionLayer &gridcrossLayer() { return m_gridcrossLayer; }
    std::shared_ptr<HeadCameraFrameProcessingJob> lastResult() const { return m_lastResult; }
    TaskQueue &taskQueue() { return m_taskQueue; }
    const QImage &previewImage() const { return m_previewImage; }
    QGraphicsScene &schematicScene() { return m_schematicScene; }
    CameraCalibration &calibration() { return m_calibration; }
    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }
    float cameraOffsetX() const { return m_cameraOffsetX; }
    float cameraOffsetY() const { return m_cameraOffsetY; }
    float cameraRotation() const { return m_cameraRotation; }
    QPointF centerPoint() const { return m_centerPoint; }
    QPointF crossing1Corrected() const { return m_crossing1Corrected; }
    QPointF crossing2Corrected() const { return m_crossing2Corrected; }
    QPointF gridHalfSize() const { return m_gridHalfSize; }

protected:
    void showEvent(QShowEvent *event) override;

public slots:
    void readyForCapture(bool ready);
    void imageSaved(int id, QString path);
    void processCapturedFrame(VisionFrame frame, Cancellable cancel);
    void processCapturedTags(std::shared_ptr<HeadCameraFrameProcessingJob> job);
    void updateWorkspaceSchematic(std::shared_ptr<HeadCameraFrameProcessingJob> job);
    void updatePreviewBitmap(QImage img);
    void do_image_doubleClicked(QPointF &pt);
    void on_pbNext_clicked();
    void on_pbBack_clicked();
    void on_pbPreview_clicked();
    void on_pbFrame_clicked();
    void on_pbSave_clicked();
    void on_pbSend_clicked();
    void on_pbStart_clicked();
    void on_pbStop_clicked();
    void on_pbPause_clicked();
    void on_pbYRear_clicked();
    void on_pbYFront_clicked();
    void on_pbRight_clicked();
    void on_pbLeft_clicked();
    void on_pbJogZNeg_clicked();
    void on_pbJogZPos_clicked();
    void on_pbHomeXY_clicked();
    void on_cbEnableText_stateChanged(int state);
    void on_cbMode_currentIndexChanged(int index);
    void on_pbEditLineMat_clicked();
    void on_pbEditFillMat_clicked();
    void on_sbLinePower_valueChanged(double v);
    void on_sbLineSpeed_valueChanged(double v);
    void on_sbFillPower_valueChanged(double v);
    void on_sbFillSpeed_valueChanged(double v);
    void on_cbSamples_currentIndexChanged(int index);
    void on_sbSupportHeight_valueChanged(double v);
    void on_sbMaterialHeight_valueChanged(double v);
    void on_pbAutoCenter_clicked();

private:
    // Completion of a frame job on the GUI thread.
    void frameJobDone(const std::shared_ptr<HeadCameraFrameProcessingJob> &job, bool notBusy, uint32_t elapsedMs);
    bool enterManualState();
    bool enterTagState();
    void manualDoubleClick(const QPointF &p);
    // States 7 and 10: the head moves so that the clicked point comes under
    // the frame centre.
    void jogToPreviewPoint(const QPointF &p);
    // The preview's markers become p alone.
    void setOnlyMarker(const QPointF &p);
    // The first preview marker, or the frame centre without one.
    QPointF currentMarker() const;
    void storeResults();
    void jogXY(float dx, float dy);
    void jogZ(float dz);
    void afterLayerEdit(CutSetting *layer, bool line);
    // A scale the head's moves can divide by.
    bool usableScale() const;

    LaserDevice *m_device = nullptr; // not owned
    QString m_cameraId;
    CutSetting *m_lineSetting = nullptr; // owned
    CutSetting *m_fillSetting = nullptr; // owned
    TaskQueue m_taskQueue;
    Cancellable m_streamCancel;
    HeadCameraAlignmentForm *ui = nullptr; // owned
    int m_mode = 1;
    bool m_enableZ = false;
    bool m_relativeZOnly = false;
    CameraCalibration m_calibration;
    int m_page = 0;
    QList<Shape *> m_targetShapes; // owned
    QList<CutSetting *> m_targetLayers; // the two settings above
    Rect2 m_targetBounds;
    int m_state = 0;
    QPointF m_centerPoint, m_crossing1Point, m_crossing2Point, m_crossing1Corrected, m_crossing2Corrected;
    QPointF m_gridHalfSize;
    cv::Mat m_perspective; // 3 × 3 doubles
    bool m_perspectiveValid = false;
    float m_cameraOffsetX = 0.0f;
    float m_cameraOffsetY = 0.0f;
    float m_scaleX = 0.0f;
    float m_scaleY = 0.0f;
    float m_resolutionX = 0.0f;
    float m_resolutionY = 0.0f;
    float m_cameraRotation = 0.0f;
    bool m_readyFlag = false;
    QImage m_previewImage;
    std::shared_ptr<VisionStreamer> m_stream;
    QGraphicsScene m_schematicScene;
    GraphicsViewZoom *m_viewZoom = nullptr; // owned
    std::shared_ptr<VisionMarkersInteractionLayer> m_markersLayer;
    GridcrossInteractionLayer m_gridcrossLayer;
    std::shared_ptr<HeadCameraFrameProcessingJob> m_lastResult;
};
