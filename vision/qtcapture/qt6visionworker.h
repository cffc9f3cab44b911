#pragma once

// The capture worker of a local camera reached through Qt Multimedia: it
// publishes the camera's formats as modes, streams one format at a time
// through a capture session and a video sink, wraps each video frame without
// converting it, and reads and writes white balance, exposure and focus.
//
// The camera is read through two seams (readFormats, readCapabilities) that
// give plain records, so the worker's logic also runs without a camera.

#include "vision/device/modelist.h"
#include "vision/device/visionworker.h"

#include <QCamera>
#include <QCameraDevice>
#include <QList>
#include <QSize>
#include <QVideoFrameFormat>

#include <atomic>

class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

// One entry of the camera's format list.
struct Qt6CameraFormat
{
    QSize resolution;
    QVideoFrameFormat::PixelFormat pixelFormat = QVideoFrameFormat::Format_Invalid;
    float maxFrameRate = 0;
    bool isCurrent = false;
};

// What the settings map is made of.
struct Qt6CameraCapabilities
{
    QCamera::Features features;
    bool whiteBalanceManualSupported = false;
    bool whiteBalanceAutoSupported = false;
    bool whiteBalanceManual = false; // the mode is manual
    int colorTemperature = 0;
    bool exposureManualSupported = false;
    bool exposureAutoSupported = false;
    bool exposureAuto = false;
    int minimumIso = 0;
    int maximumIso = 0;
    int iso = 0;
    float minimumExposureTime = 0; // seconds
    float maximumExposureTime = 0;
    float manualExposureTime = 0;
    float exposureTime = 0;
    bool focusAutoSupported = false;
    bool focusAuto = false;
    float focusDistance = 0; // 0 near, 1 far
};

// The mode-name text of a pixel format ("none" for an unknown value).
QString qt6PixelFormatText(QVideoFrameFormat::PixelFormat format);
// clear, one add per format in list order, then largest area first.
void qt6BuildModes(ModeList &modes, const QList<Qt6CameraFormat> &formats);
// One group per supported feature.
VisionCameraSettings qt6CameraSettings(const Qt6CameraCapabilities &caps);

class Qt6VisionWorker : public VisionWorker
{
    Q_OBJECT
public:
    explicit Qt6VisionWorker(const QCameraDevice &device);
    // Camera objects are gone after stop; any left (a worker never stopped)
    // go here.
    ~Qt6VisionWorker() override;

    bool isAvailable() override { return present; }

    QCameraDevice cameraDevice;
    QCamera *camera = nullptr;                     // owned
    QMediaCaptureSession *captureSession = nullptr; // owned
    QVideoSink *sink = nullptr;                    // owned
    int droppedFrames = 0;
    ModeList modes;
    int activeFormat = -1;
    // Set and cleared by the source on the GUI thread.
    std::atomic<bool> present{true};

public slots:
    void startMode(int format) override;
    void stopMode(int format) override;
    void requestSettings() override;
    void updateSettings(const VisionCameraSettings &settings) override;
    void start() override;
    void stop() override;

protected:
    // The camera's formats in the camera's order; an index is a format index.
    virtual QList<Qt6CameraFormat> readFormats();
    virtual Qt6CameraCapabilities readCapabilities();

private slots:
    void frameChanged(const QVideoFrame &frame);

private:
    QList<Qt6CameraFormat> m_formats; // as read by the last start
};
