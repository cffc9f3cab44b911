#pragma once

// The program's one camera controller. It owns the camera source registry,
// remembers the current camera and its chosen capture mode, runs the live
// preview into page 1 of a stacked widget, takes still photos, passes camera
// settings between the user interface and the camera worker, fills the
// frame-rate combo boxes and lists the cameras present. Everything here runs
// on the GUI thread except the preview's scaling, which runs on the task
// queue.
//
// The program-wide instance (cameraCap()) is built before the entry runs and
// destroyed with the exit-time destructors; the main window fills the
// registry once it is built (CreateSources) and empties it when it goes
// (ClearSources), so nothing left at exit needs the event loop.

#include "vision/device/visionframe.h"
#include "vision/sources/visionsourcelist.h"
#include "vision/tasks/cancellable.h"
#include "vision/tasks/taskqueue.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class HTTPVisionDeviceSource;
class ModeList;
class QComboBox;
class QEvent;
class QLabel;
class QStackedWidget;
class VisionDevice;
struct VisionStreamer;

class CameraCap : public QObject
{
    Q_OBJECT
public:
    // The event type the camera workers post to wake the front end.
    static constexpr int WakeEventType = 1022; // QEvent::User + 22
    static constexpr int kInitialCaptureWidth = 400;
    static constexpr int kInitialCaptureHeight = 300;
    // The network camera source's presence check.
    static constexpr int kPresenceCheckMs = 1000;

    struct CameraEntry
    {
        QString name;
        QString id;
    };

    CameraCap();
    ~CameraCap() override;

    // Accepts the wake event without further action; every other event goes
    // to QObject.
    bool event(QEvent *event) override;

    // By id: exact first, then ignoring case; false (and the id remembered)
    // when the registry does not know it yet.
    bool SelectCamera(const QString &id);
    bool SelectCamera(VisionDevice *camera);
    // Forgets the camera without stopping it; always true.
    bool closeCamera();
    bool hasDevice() const { return device != nullptr; }
    QString CurrentCameraId() const;
    // The chosen mode's frame size; false (and 0 × 0) while none is known.
    bool CurrentResolution(int *width, int *height) const;
    int RefreshCameraList();

    // The preview of the current camera into page 1 of stack, scaled on
    // queue. The caller stops the returned stream.
    std::shared_ptr<VisionStreamer> Preview(QStackedWidget *stack, TaskQueue *queue, Cancellable token);
    // Once the camera runs: the preview handed to started (the caller's).
    void StartPreview(QStackedWidget *stack, TaskQueue *queue, Cancellable token,
                      std::function<void(std::shared_ptr<VisionStreamer>)> started);
    // Once the camera runs: the front end's own preview; false without a camera.
    bool StartPreview(QStackedWidget *stack, Cancellable &token);
    void StopPreview();
    // Page 1 of the stack, shown, and its first label.
    static QLabel *PreviewLabel(QStackedWidget *stack);

    // One still after skip frames, reported by processCapturedImage.
    bool TakePhoto(int skip);
    void StopCapture();
    // A raw frame stream of the chosen mode; null without a camera. The
    // caller stops it.
    std::shared_ptr<VisionStreamer> startStream(int skip, int count, float rate,
                                                std::function<void(VisionFrame)> onFrame,
                                                std::function<void()> onDone);
    // Stops the preview and the still, then the camera (done once it has
    // stopped; at once without one). The camera stays current.
    void Stop(std::function<void()> done);

    void RequestSettings();
    void UpdateSettings(const QString &id, const VisionCameraSettings &settings);

    void FillFpsCombo(QComboBox *combo);
    void FillModeFpsCombo(QComboBox *combo);

    void Diagnostics() const;
    void SetUseWinRT(bool on) { useWinRT = on; }
    // Empties the registry; the network camera operations do nothing until
    // the sources are made again.
    void ClearSources();
    // The local camera source (the capture backend, or Qt Multimedia), then
    // the network source with its presence check and listener.
    void CreateSources();

    // The network camera of a networked machine, for its device protocol.
    void startUdpCameraStream(const QString &address, const QString &namePrefix);
    void stopUdpCameraStream(const QString &address);

    bool useWinRT = true;
    int captureWidth = kInitialCaptureWidth;
    int captureHeight = kInitialCaptureHeight;
    int photoCounter = 1;
    QString cameraId;
    QList<CameraEntry> cameraList;
    VisionSourceList sourceList;
    VisionDevice *device = nullptr; // not owned
    std::shared_ptr<VisionStreamer> previewStreamer;
    std::shared_ptr<VisionStreamer> captureStreamer;
    int modeIndex = -1;
    float modeFps = 0;
    // Declared after the streamers and the registry, so it goes first.
    TaskQueue taskQueue;
    HTTPVisionDeviceSource *httpSource = nullptr; // owned by the registry

signals:
    void readyForCapture(bool ready);
    void processCapturedImage(int requestId, QImage img);
    // For the camera dock, which connects to them; never emitted here.
    void imageSaved(int id, QString filename);
    void displayCaptureError(QString errorString);
    void settingsUpdate(QString cameraId, VisionCameraSettings settings);

private:
    void ModesReady(VisionDevice *camera, ModeList *modes);

    bool m_hooksInstalled = false;
};

// The program-wide instance.
CameraCap &cameraCap();
