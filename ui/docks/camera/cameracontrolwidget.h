#pragma once

// The "Camera Control" dock: the camera and its frame rate, a live preview
// that runs only while someone can see it (or a head-camera capture needs
// it), one page per camera property with a slider and an "Auto" box, and the
// overlay controls over the current device's camera data. One instance; the
// main window makes it and keeps it for the whole run. It reaches the window
// only through the canvas's host (CanvasHost).
//
// The members are defined by concern: the dock itself in
// cameracontrolwidget.cpp, the property pages in cameracontrolwidget_properties.cpp,
// the overlay in cameracontrolwidget_overlay.cpp and the camera data file
// in cameracontrolwidget_datafile.cpp.

#include "app/core/matrix2.h"
#include "app/core/point2.h"
#include "app/core/progress.h"
#include "vision/calibration/cameracalibration.h"
#include "vision/device/visionframe.h"
#include "vision/tasks/cancellable.h"

#include <QDockWidget>
#include <QImage>
#include <QMap>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <opencv2/core/mat.hpp>

#include <memory>

class CanvasHost;
class EditWindow;
class Protocol;
class QCheckBox;
class QLabel;
class QSlider;

namespace Ui {
class CameraControlWidget;
}

// The data of each camera entry of the dock's camera list.
struct VTCamInfo
{
    QString name;
    QString id;
};
Q_DECLARE_METATYPE(VTCamInfo)

// One head position of a head camera's capture grid: the head in mm and the
// grid cell it covers (column before the serpentine reversal).
struct CapturePosition
{
    float x = 0.0f;
    float y = 0.0f;
    int column = 0;
    int row = 0;
};

// One camera property's page (owned by the dock, widgets by the page).
struct CameraPropertyControl
{
    QWidget *page = nullptr;
    QLabel *label = nullptr;
    QSlider *slider = nullptr;
    QCheckBox *autoBox = nullptr;
    double minimum = 0.0;
    double maximum = 1.0;
    bool hasValue = true;
    bool hasAuto = true;
};

class CameraControlWidget : public QDockWidget
{
    Q_OBJECT
public:
    // Who wants the live preview: it runs while the camera is ready and either
    // a grid capture runs or the dock is visible with the display awake.
    enum StreamRequester { CameraReadyRequest = 0, DockVisibleRequest = 1, DisplayAwakeRequest = 2,
                           GridCaptureRequest = 3 };
    static constexpr int kSettingsPollMs = 500;
    static constexpr int kDockHiddenGraceMs = 5000;
    // The property ids, in the order their pages are made.
    static const QStringList &propertyIds();

    explicit CameraControlWidget(QWidget *parent = nullptr);
    ~CameraControlWidget() override;

    Ui::CameraControlWidget *form() const { return m_ui.get(); }

    // ---- the dock ----
    void setStreamRequest(int requester, bool wanted);
    bool streaming() const { return m_streaming; }
    bool streamRequest(int requester) const { return m_streamRequests[requester]; }
    void stopPreview();
    void fillCameraList();
    void selectCameraById(const QString &id);
    bool selectCamera(const VTCamInfo &info);
    void closeCamera();
    void CameraPreferencesChanged();
    void applyDeviceCameraDefaults();
    void saveAdjustments();
    void updateCameraInfo();
    void setStatusText(const QString &text);
    void showOptionsTab(QWidget *page, bool visible, bool makeCurrent);
    void retranslate();
    // The id last asked for by selectCameraById.
    QString rememberedCameraId() const { return m_rememberedId; }
    const CameraCalibration &calibration() const { return m_calibration; }
    QTimer &settingsPollTimer() { return m_settingsPoll; }
    QTimer &dockHiddenTimer() { return m_dockHidden; }
    // How long a hidden dock keeps its preview (tests shorten it).
    int dockHiddenGraceMs = kDockHiddenGraceMs;

    // What the window asks of the dock.
    // Whether the camera front end holds a camera now.
    bool cameraAvailable() const;
    // The id of the camera entry chosen in the list; empty for "None".
    QString selectedCameraId() const;
    // The device's camera data again, and a fresh calibration work record.
    void resetForDevice();

    // ---- the property pages ----
    QMap<QString, QVariantMap> propertyDescriptions() const;
    void addPropertyControl(const QString &id);
    void applyPropertySettings(const VisionCameraSettings &settings, const QString &id);
    void setPropertyValue(const QString &id, int position);
    void setPropertyAuto(const QString &id, bool on);
    const QMap<QString, CameraPropertyControl *> &propertyControls() const { return m_propertyControls; }

    // ---- the overlay ----
    // Capture Camera Image: the Update Overlay button's work.
    void captureImage() { on_pbUpdateOverlay_clicked(); }
    void applyOverlayAdjustments();
    bool capturePending() const { return m_capturePending; }
    bool isHeadCamera() const { return m_headCamera; }
    void projectFrameToOverlay(QSize frameSize);
    void captureOverlayGrid();
    void moveHeadToCapturePosition(Protocol &protocol, const Point2 &p);
    void showOverlayImage(const QImage &image, const Point2 &centre, bool quick);
    // How long the grid waits for the head at its first position and at each
    // later one, and its sleep between looks (tests shorten the waits).
    static constexpr int kGridFirstArrivalMs = 15000;
    static constexpr int kGridArrivalMs = 5000;
    static constexpr int kGridPollMs = 30;
    static constexpr float kGridArrivalToleranceMm = 0.25f;
    int gridFirstArrivalMs = kGridFirstArrivalMs;
    int gridArrivalMs = kGridArrivalMs;
    bool gridCaptureRunning() const { return m_gridRunning; }

    // ---- the camera data file ----
    // The camera keys of a device's "Settings" that the file carries, in its order.
    static QStringList cameraDataKeys();

private slots:
    void dockVisibilityTimeout();
    void dockVisibilityChanged(bool visible);
    void on_cbCamera_currentIndexChanged(int index);
    void on_cbCameraFPS_currentIndexChanged(int index);
    void devicesChanged();
    void readyForCapture(bool ready);
    void processCapturedImage(int requestId, QImage img);
    void settingsUpdated(QString cameraId, VisionCameraSettings settings);
    void settingsReload();
    void settingsClear();
    void on_pbUpdateOverlay_clicked();
    void on_cbCamera_popupShown();
    void on_cbFade_stateChanged(int arg1);
    void on_pbTrace_clicked();
    void on_sbWidth_valueChanged(double);
    void on_sbHeight_valueChanged(double);
    void on_sbXShift_valueChanged(double);
    void on_sbYShift_valueChanged(double);
    void on_cbShowBackground_stateChanged(int checked);
    void on_pbSave_clicked();
    void DisplayCameraError();
    void DisplayCaptureError(QString errorString);
    void on_CameraControlWidget_customContextMenuRequested(QPoint pos);
    void on_actionExport_Camera_Settings_triggered();
    void on_actionImport_Camera_Settings_triggered();
    void on_twCameraOptions_currentChanged(int index);

private:
    CanvasHost *host() const;
    EditWindow *canvas() const;
    void connectCamera(bool on);
    void setOverlayOpacity(float opacity);

    std::unique_ptr<Ui::CameraControlWidget> m_ui;
    QString m_rememberedId;
    bool m_streaming = false;
    bool m_streamRequests[4] = {false, false, true, false};
    QTimer m_settingsPoll;
    QTimer m_dockHidden;
    Cancellable m_previewToken;
    Cancellable m_restartToken;

    // Property pages.
    QMap<QString, QVariantMap> m_propertyDescriptions;
    QMap<QString, CameraPropertyControl *> m_propertyControls; // owned
    bool m_userChangedProperty = false;

    // Camera data and the overlay.
    CameraCalibration m_calibration;
    QString m_machineNote; // the status page's standing text while the machine is behind
    cv::Mat m_workingFrame;
    QSize m_frameSize;
    int m_lastRequestId = 0;
    bool m_capturePending = false;
    bool m_traceRequested = false;
    bool m_headCamera = false;
    float m_cameraScale = 1.0f;
    float m_cameraOffsetX = 320.0f;
    float m_cameraOffsetY = 240.0f;
    float m_cameraResolutionX = 640.0f;
    float m_cameraResolutionY = 480.0f;
    Matrix2 m_baseTransform;
    // Stills stored as the working frame: the grid blends a tile only when
    // its own still arrived.
    int m_stillsReceived = 0;
    QImage m_lastTile;
    std::unique_ptr<Progress> m_gridProgress; // while a grid capture runs
    bool m_gridRunning = false;
    int m_gridProgressMaximum = 0;
    bool m_enableZ = false;
    bool m_relativeZOnly = false;
};
