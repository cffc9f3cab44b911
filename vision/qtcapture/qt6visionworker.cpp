// The Qt Multimedia worker: modes, one stream at a time, settings groups.

#include "vision/qtcapture/qt6visionworker.h"

#include <QDebug>
#include <QMediaCaptureSession>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

// Drives one Qt camera from its creation in start to its release in stop. The formats read by
// start become the mode list, and a format's index in that list is the number that startMode,
// stopMode and frameReady use. Streaming sends frames from the video sink through frameChanged,
// which wraps them for later conversion or drops them. Settings travel separately: capabilities
// are copied into a plain record and turned into a map for reading, while updates go straight to
// the camera. Several methods test the camera pointer, which is null before start and after stop.
QString qt6PixelFormatText(QVideoFrameFormat::PixelFormat format)
{
    // There is no default case, so a compiler can warn when the enum gains a value; a number
    // outside the enum falls through to the text below.
    switch (format) {
    case QVideoFrameFormat::Format_Invalid: return QStringLiteral("Invalid");
    case QVideoFrameFormat::Format_ARGB8888: return QStringLiteral("ARGB8888");
    case QVideoFrameFormat::Format_ARGB8888_Premultiplied: return QStringLiteral("ARGB8888_Premultiplied");
    case QVideoFrameFormat::Format_XRGB8888: return QStringLiteral("XRGB8888");
    case QVideoFrameFormat::Format_BGRA8888: return QStringLiteral("BGRA8888");
    case QVideoFrameFormat::Format_BGRA8888_Premultiplied: return QStringLiteral("BGRA8888_Premultiplied");
    case QVideoFrameFormat::Format_BGRX8888: return QStringLiteral("BGRX8888");
    case QVideoFrameFormat::Format_ABGR8888: return QStringLiteral("ABGR8888");
    case QVideoFrameFormat::Format_XBGR8888: return QStringLiteral("XBGR8888");
    case QVideoFrameFormat::Format_RGBA8888: return QStringLiteral("RGBA8888");
    case QVideoFrameFormat::Format_RGBX8888: return QStringLiteral("RGBX8888");
    case QVideoFrameFormat::Format_AYUV: return QStringLiteral("AYUV");
    case QVideoFrameFormat::Format_AYUV_Premultiplied: return QStringLiteral("AYUV_Premultiplied");
    case QVideoFrameFormat::Format_YUV420P: return QStringLiteral("YUV420P");
    case QVideoFrameFormat::Format_YUV422P: return QStringLiteral("YUV422P");
    case QVideoFrameFormat::Format_YV12: return QStringLiteral("YV12");
    case QVideoFrameFormat::Format_UYVY: return QStringLiteral("UYVY");
    case QVideoFrameFormat::Format_YUYV: return QStringLiteral("YUYV");
    case QVideoFrameFormat::Format_NV12: return QStringLiteral("NV12");
    case QVideoFrameFormat::Format_NV21: return QStringLiteral("NV21");
    case QVideoFrameFormat::Format_IMC1: return QStringLiteral("IMC1");
    case QVideoFrameFormat::Format_IMC2: return QStringLiteral("IMC2");
    case QVideoFrameFormat::Format_IMC3: return QStringLiteral("IMC3");
    case QVideoFrameFormat::Format_IMC4: return QStringLiteral("IMC4");
    case QVideoFrameFormat::Format_Y8: return QStringLiteral("Y8");
    case QVideoFrameFormat::Format_Y16: return QStringLiteral("Y16");
    case QVideoFrameFormat::Format_P010: return QStringLiteral("P010");
    case QVideoFrameFormat::Format_P016: return QStringLiteral("P016");
    case QVideoFrameFormat::Format_SamplerExternalOES: return QStringLiteral("SamplerExternalOES");
    case QVideoFrameFormat::Format_Jpeg: return QStringLiteral("JPEG");
    case QVideoFrameFormat::Format_SamplerRect: return QStringLiteral("SamplerRect");
    case QVideoFrameFormat::Format_YUV420P10: return QStringLiteral("YUV420P10");
    }
    return QStringLiteral("none");
}

// Each mode is added with its index in the unsorted list, because startMode uses that index to
// find the format again. With 640x480 at 0 and 1920x1080 at 1, the larger one is sorted to the
// front but was still added as 1.
void qt6BuildModes(ModeList &modes, const QList<Qt6CameraFormat> &formats)
{
    // A second start fills the same list again, so without this the modes would pile up.
    modes.clear();
    for (int i = 0; i < formats.size(); ++i) {
        const Qt6CameraFormat &f = formats[i];
        modes.add(i, f.resolution, qt6PixelFormatText(f.pixelFormat), f.maxFrameRate, f.isCurrent);
    }
    modes.sortByArea();
}

// A feature the camera lacks leaves its key out of the map altogether, so a reader has to test for
// the key before using a group. Within a group, has_value and has_auto tell which kinds of control
// are offered.
VisionCameraSettings qt6CameraSettings(const Qt6CameraCapabilities &caps)
{
    using Group = QMap<QString, QVariant>;
    VisionCameraSettings settings;
    // The exposure time in seconds: the manual one unless the camera sets it.
    const float exposureValue = caps.exposureAuto ? caps.exposureTime : caps.manualExposureTime;
    if (caps.features.testFlag(QCamera::Feature::ColorTemperature)) {
        // The temperature is reported only in manual mode: manual at 5000 gives value 5000 and
        // auto false, while automatic mode gives value 0 and auto true, whatever temperature the
        // camera reports.
        settings[QStringLiteral("whitebalance")] = Group{
            {QStringLiteral("name"), QStringLiteral("whitebalance")},
            {QStringLiteral("has_value"), caps.whiteBalanceManualSupported},
            {QStringLiteral("has_auto"), caps.whiteBalanceAutoSupported},
            {QStringLiteral("default"), 0},
            {QStringLiteral("min"), 0},
            {QStringLiteral("max"), 10000},
            {QStringLiteral("step"), 100},
            {QStringLiteral("value"), caps.whiteBalanceManual ? caps.colorTemperature : 0},
            {QStringLiteral("auto"), !caps.whiteBalanceManual}};
    }
    if (caps.features.testFlag(QCamera::Feature::ExposureCompensation)) {
        settings[QStringLiteral("exposure compensation")] = Group{
            {QStringLiteral("name"), QStringLiteral("exposure compensation")},
            {QStringLiteral("has_value"), caps.exposureManualSupported},
            {QStringLiteral("has_auto"), caps.exposureAutoSupported},
            {QStringLiteral("default"), 0},
            {QStringLiteral("min"), -20},
            {QStringLiteral("max"), 20},
            {QStringLiteral("step"), 1},
            {QStringLiteral("value"), exposureValue},
            {QStringLiteral("auto"), caps.exposureAuto}};
    }
    // The ISO limits come from the camera, unlike the fixed ranges of white balance and focus.
    if (caps.features.testFlag(QCamera::Feature::IsoSensitivity)) {
        settings[QStringLiteral("iso")] = Group{
            {QStringLiteral("name"), QStringLiteral("iso")},
            {QStringLiteral("has_value"), caps.exposureManualSupported},
            {QStringLiteral("has_auto"), caps.exposureAutoSupported},
            {QStringLiteral("default"), 1000},
            {QStringLiteral("min"), caps.minimumIso},
            {QStringLiteral("max"), caps.maximumIso},
            {QStringLiteral("step"), 1},
            {QStringLiteral("value"), double(caps.iso)}};
    }
    if (caps.features.testFlag(QCamera::Feature::ManualExposureTime)) {
        settings[QStringLiteral("exposure")] = Group{
            {QStringLiteral("name"), QStringLiteral("exposure")},
            {QStringLiteral("has_value"), caps.exposureManualSupported},
            {QStringLiteral("has_auto"), caps.exposureAutoSupported},
            {QStringLiteral("default"), 0},
            {QStringLiteral("min"), caps.minimumExposureTime},
            {QStringLiteral("max"), caps.maximumExposureTime},
            {QStringLiteral("step"), 0.1},
            {QStringLiteral("value"), exposureValue},
            {QStringLiteral("auto"), caps.exposureAuto}};
    }
    // Focus has a fixed range from 0 to 1, matching the scale of Qt's focus distance, and
    // has_value is set without asking the camera about manual mode.
    if (caps.features.testFlag(QCamera::Feature::FocusDistance)) {
        settings[QStringLiteral("focus")] = Group{
            {QStringLiteral("name"), QStringLiteral("focus")},
            {QStringLiteral("has_value"), true},
            {QStringLiteral("has_auto"), caps.focusAutoSupported},
            {QStringLiteral("default"), 0.5},
            {QStringLiteral("min"), 0.0},
            {QStringLiteral("max"), 1.0},
            {QStringLiteral("step"), 0.001},
            {QStringLiteral("value"), double(caps.focusDistance)},
            {QStringLiteral("auto"), caps.focusAuto}};
    }
    return settings;
}

Qt6VisionWorker::Qt6VisionWorker(const QCameraDevice &device) : cameraDevice(device) {}

Qt6VisionWorker::~Qt6VisionWorker()
{
    // After stop these pointers are null and the deletes do nothing. The sink and the session go
    // before the camera, so the session never outlives the camera it was given.
    delete sink;
    delete captureSession;
    delete camera;
}

QList<Qt6CameraFormat> Qt6VisionWorker::readFormats()
{
    QList<Qt6CameraFormat> out;
    // Without a camera the comparison is made against a default format, which matches no real one,
    // so no entry is marked current.
    const QCameraFormat current = camera ? camera->cameraFormat() : QCameraFormat();
    for (const QCameraFormat &f : cameraDevice.videoFormats())
        out.append({f.resolution(), f.pixelFormat(), f.maxFrameRate(), f == current});
    return out;
}

// Copies the camera's state into a plain record, so that qt6CameraSettings needs no camera. The
// pointer is used unchecked: the caller must make sure that the camera exists, as requestSettings
// does.
Qt6CameraCapabilities Qt6VisionWorker::readCapabilities()
{
    Qt6CameraCapabilities c;
    c.features = camera->supportedFeatures();
    c.whiteBalanceManualSupported = camera->isWhiteBalanceModeSupported(QCamera::WhiteBalanceManual);
    c.whiteBalanceAutoSupported = camera->isWhiteBalanceModeSupported(QCamera::WhiteBalanceAuto);
    c.whiteBalanceManual = camera->whiteBalanceMode() == QCamera::WhiteBalanceManual;
    c.colorTemperature = camera->colorTemperature();
    c.exposureManualSupported = camera->isExposureModeSupported(QCamera::ExposureManual);
    c.exposureAutoSupported = camera->isExposureModeSupported(QCamera::ExposureAuto);
    c.exposureAuto = camera->exposureMode() == QCamera::ExposureAuto;
    c.minimumIso = camera->minimumIsoSensitivity();
    c.maximumIso = camera->maximumIsoSensitivity();
    c.iso = camera->isoSensitivity();
    c.minimumExposureTime = camera->minimumExposureTime();
    c.maximumExposureTime = camera->maximumExposureTime();
    c.manualExposureTime = camera->manualExposureTime();
    c.exposureTime = camera->exposureTime();
    c.focusAutoSupported = camera->isFocusModeSupported(QCamera::FocusModeAuto);
    c.focusAuto = camera->focusMode() == QCamera::FocusModeAuto;
    c.focusDistance = camera->focusDistance();
    return c;
}

void Qt6VisionWorker::start()
{
    qDebug() << "starting camera device";
    // Created before the formats are read, because readFormats asks this object which format is
    // current.
    camera = new QCamera(cameraDevice);
    m_formats = readFormats();
    qt6BuildModes(modes, m_formats);
    // The receiver gets a pointer to the worker's own list, not a copy; the next start clears and
    // refills that list.
    emit started(&modes);
}

// Only one format streams at a time. A request made while another is active is ignored rather than
// queued, so changing modes takes a stopMode for the old index first.
void Qt6VisionWorker::startMode(int format)
{
    if (activeFormat != -1)
        return;
    // Before the first start the format list is empty, so each index is turned away here and the
    // camera pointer below is not touched.
    if (format < 0 || format >= m_formats.size()) {
        qDebug() << "VISION Qt6: no camera format" << format;
        return;
    }
    const Qt6CameraFormat &f = m_formats[format];
    qDebug().noquote() << "VISION Qt6: mode change" << f.resolution << qt6PixelFormatText(f.pixelFormat)
             << f.maxFrameRate;
    // The index is applied to a fresh listing from the device, so it relies on that listing having
    // the same order as the one read by start. The format is set while the stream is still
    // inactive.
    camera->setCameraFormat(cameraDevice.videoFormats().value(format));
    // The session and the sink are made on the first mode and kept through later mode changes;
    // only stop or the destructor frees them. The signal is therefore connected once per sink, and
    // a frame is not delivered twice.
    if (!captureSession) {
        captureSession = new QMediaCaptureSession;
        captureSession->setCamera(camera);
    }
    if (!sink) {
        sink = new QVideoSink;
        captureSession->setVideoSink(sink);
        connect(sink, &QVideoSink::videoFrameChanged, this, &Qt6VisionWorker::frameChanged);
    }
    // Set before the camera is activated, because frameChanged labels each frame with this number.
    activeFormat = format;
    camera->setActive(true);
}

void Qt6VisionWorker::stopMode(int format)
{
    // A stop for a format that is not the active one has no effect: with 2 streaming, a late
    // stopMode(1) leaves the stream running.
    if (activeFormat == -1 || activeFormat != format)
        return;
    if (camera)
        camera->setActive(false);
    activeFormat = -1;
}

void Qt6VisionWorker::stop()
{
    qDebug() << "stopping camera device";
    // With no mode active this passes -1 and returns at once. Otherwise the camera is made
    // inactive before its sink and session are deleted.
    stopMode(activeFormat);
    delete sink;
    sink = nullptr;
    delete captureSession;
    captureSession = nullptr;
    delete camera;
    camera = nullptr;
    emit finished();
}

void Qt6VisionWorker::frameChanged(const QVideoFrame &frame)
{
    // The reservation comes first, so a refused frame costs no allocation and is merely counted.
    if (!reserveFrame()) {
        ++droppedFrames;
        return;
    }
    auto data = std::make_shared<VisionFrameData>();
    data->size = frame.size();
    // The handle is a raw pointer to the record itself; a shared pointer here would make the
    // record keep itself alive for ever.
    data->handle = data.get();
    // A shared copy of the video frame: the pixels are converted only when,
    // and where, a consumer first asks.
    data->imageConverter = [frame](VisionFrameData *) { return frame.toImage(); };
    emit frameReady(activeFormat, VisionFrame{data});
}

void Qt6VisionWorker::requestSettings()
{
    // Without a camera no cameraSettings signal follows, so a requester must not wait for an
    // answer.
    if (!camera)
        return;
    emit cameraSettings(qt6CameraSettings(readCapabilities()));
}

void Qt6VisionWorker::updateSettings(const VisionCameraSettings &settings)
{
    if (!camera)
        return;
    const QString autoKey = QStringLiteral("auto");
    const QString valueKey = QStringLiteral("value");
    if (settings.contains(QStringLiteral("whitebalance"))) {
        const auto group = settings.value(QStringLiteral("whitebalance"));
        if (group.contains(autoKey))
            camera->setWhiteBalanceMode(group.value(autoKey).toBool() ? QCamera::WhiteBalanceAuto
                                                                      : QCamera::WhiteBalanceManual);
        // Qt ties the mode to the temperature: above 0 it selects manual white balance, and 0
        // returns to automatic. The value is written last and so can override the mode just set.
        // Fractions are cut off, so 5600.9 becomes 5600.
        if (group.contains(valueKey))
            camera->setColorTemperature(int(group.value(valueKey).toDouble()));
    }
    if (settings.contains(QStringLiteral("exposure"))) {
        const auto group = settings.value(QStringLiteral("exposure"));
        if (group.contains(autoKey))
            camera->setExposureMode(group.value(autoKey).toBool() ? QCamera::ExposureAuto
                                                                  : QCamera::ExposureManual);
        if (group.contains(valueKey))
            camera->setManualExposureTime(float(group.value(valueKey).toDouble()));
    }
    if (settings.contains(QStringLiteral("focus"))) {
        const auto group = settings.value(QStringLiteral("focus"));
        if (group.contains(autoKey))
            camera->setFocusMode(group.value(autoKey).toBool() ? QCamera::FocusModeAuto
                                                               : QCamera::FocusModeManual);
        // Qt ignores a focus distance unless the focus mode is manual, so the mode has to be
        // written before it.
        if (group.contains(valueKey))
            camera->setFocusDistance(float(group.value(valueKey).toDouble()));
    }
}
