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

    // The camera chosen in the dock; the wizards need one.
    bool cameraSelected() const { return !m_selectedId.isEmpty(); }
    // Empty when none is chosen.
    QString selectedCameraId() const { return m_selectedId; }
    // Chooses the camera stored under that name (the device's "LastCamera");
    // an empty name chooses none.
    void selectCameraByName(const QString &name);
    // Opens the chosen camera again with the calibration a head-camera
    // alignment just stored.
    void reloadCamera();

signals:
    void cameraReloaded();

private:
    QString m_selectedId;
};
