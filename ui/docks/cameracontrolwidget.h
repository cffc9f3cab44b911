#pragma once

// The Camera Control dock in its least form: the calls the main window
// makes on device, camera and preference changes. Stand-in: the camera
// choice, the live preview, the camera settings and the overlay controls
// come with the camera dock's own work, under these names.

#include <QDockWidget>

class CameraControlWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit CameraControlWidget(QWidget *parent = nullptr);
    ~CameraControlWidget() override;

    // The machine type's camera defaults (LaserEvent 1034).
    void applyDeviceCameraDefaults();
    // Restarts the camera when one is open (LaserEvent 1035).
    void CameraPreferencesChanged();
    // One still from the open camera.
    void captureImage();
    // Fills the camera list from the camera library.
    void fillCameraList();
    // The device's camera: chosen by its id when the device changes.
    void selectCameraById(const QString &id);
    void closeCamera();
    void retranslate();
};
