// The camera front end: selection and modes, the preview, stills and raw
// streams, camera settings, the frame-rate boxes, the camera list and the
// registry with its network camera hooks.

#include "vision/cameracap.h"

#include "CoreGui/laser/udpcamerastream.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "vision/device/modelist.h"
#include "vision/device/visiondevice.h"
#include "vision/device/visionworker.h"
#include "vision/network/httpvisiondevicesource.h"
#include "vision/qtcapture/qt6visiondevicesource.h"
#include "vision/rtcapture/rtvisiondevices.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QMetaType>
#include <QPixmap>
#include <QPointer>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>
#include <cstring>


namespace {

constexpr int kPreviewPage = 1;
// Rates closer than this to the saved preference count as the same.
constexpr float kFpsTolerance = 0.1f;

const AppPrefs &prefs()
{
    static const AppPrefs defaults;
    return appState().prefs ? *appState().prefs : defaults;
}

// The device profile's wanted camera rate, when it holds a number.
bool preferredCameraFps(float &fps)
{
    return appState().device && appState().device->getSettingFloat("preferredCameraFPS", fps);
}

QString fpsItemText(float fps)
{
    return QString::number(double(fps), 'g', 2) + QStringLiteral(" fps");
}

// A blocking state restored on every way out.
class SignalBlock
{
public:
    explicit SignalBlock(QObject *object) : m_object(object), m_was(object->blockSignals(true)) {}
    ~SignalBlock() { m_object->blockSignals(m_was); }

private:
    QObject *m_object;
    bool m_was;
};

// Its own pixel buffer, with the frame's width, height, bytes per line and
// format, so nothing of the camera's buffer is shared.
QImage deepCopy(const QImage &source)
{
    if (source.isNull())
        return QImage();
    const qsizetype bytes = source.sizeInBytes();
    auto *buffer = new uchar[size_t(bytes)];
    std::memcpy(buffer, source.constBits(), size_t(bytes));
    QImage copy(buffer, source.width(), source.height(), source.bytesPerLine(), source.format(),
                [](void *p) { delete[] static_cast<uchar *>(p); }, buffer);
    copy.setColorTable(source.colorTable());
    copy.setDotsPerMeterX(source.dotsPerMeterX());
    copy.setDotsPerMeterY(source.dotsPerMeterY());
    return copy;
}

} // namespace

CameraCap &cameraCap()
{
    static CameraCap instance;
    return instance;
}

namespace {
// The first call, made before the entry runs: the instance exists before any
// window is built and is destroyed with the exit-time destructors.
[[maybe_unused]] CameraCap &s_programCameraCap = cameraCap();
} // namespace

CameraCap::CameraCap()
{
    registerVisionMetaTypes();
    qRegisterMetaType<QList<QString>>("QList<QString>");
    qRegisterMetaType<cv::Mat>("cv::Mat");
}

CameraCap::~CameraCap() = default;

bool CameraCap::event(QEvent *event)
{
    if (int(event->type()) == WakeEventType)
        return true;
    return QObject::event(event);
}

bool CameraCap::SelectCamera(const QString &id)
{
    VisionDevice *found = sourceList.FindDeviceId(id, true);
    if (!found)
        found = sourceList.FindDeviceId(id, false);
    if (!found) {
        qDebug().noquote() << "camera" << id << "not available yet";
        cameraId = id;
        return false;
    }
    qDebug().noquote() << "camera" << id << "found";
    return SelectCamera(found);
}

bool CameraCap::SelectCamera(VisionDevice *camera)
{
    if (!camera)
        return false;
    captureWidth = 0;
    captureHeight = 0;
    cameraId = camera->id();
    device = camera;
    qDebug().noquote() << "CAMERA: stream" << camera->name();
    camera->Start([this, camera](ModeList *modes) { ModesReady(camera, modes); });
    return true;
}

void CameraCap::ModesReady(VisionDevice *camera, ModeList *modes)
{
    // A camera replaced before its modes came: the current one reports its own.
    if (camera != device)
        return;
    QStringList names;
    if (modes)
        for (const auto &mode : modes->modes)
            names << mode->name;
    qDebug().noquote() << QStringLiteral("CAMERA: modes ") + names.join(QStringLiteral(", "));

    modeFps = 0;
    float wanted = 0;
    if (preferredCameraFps(wanted))
        modeFps = wanted;
    if (modeFps == 0)
        modeFps = prefs().cameraModeFps;
    if (modeFps == 0)
        modeFps = 1.0f;

    modeIndex = modes ? modes->bestModeForFps(modeFps) : -1;
    if (modeIndex >= 0) {
        const Mode &mode = *modes->modes[size_t(modeIndex)];
        qDebug().noquote() << QStringLiteral("CAMERA: capture mode ") + mode.name + QLatin1Char(' ')
                                  + QString::number(double(mode.maxFps), 'g', 6) + QStringLiteral("fps");
        captureWidth = mode.size.width();
        captureHeight = mode.size.height();
    } else {
        captureWidth = 0;
        captureHeight = 0;
        qDebug() << "CAMERA: no available capture mode";
    }
    emit readyForCapture(true);
}

bool CameraCap::closeCamera()
{
    emit readyForCapture(false);
    StopPreview();
    StopCapture();
    device = nullptr;
    cameraId.clear();
    return true;
}

QString CameraCap::CurrentCameraId() const
{
    return device ? device->id() : cameraId;
}

bool CameraCap::CurrentResolution(int *width, int *height) const
{
    const bool known = captureWidth >= 1 && captureHeight >= 1;
    if (width)
        *width = known ? captureWidth : 0;
    if (height)
        *height = known ? captureHeight : 0;
    return known;
}

int CameraCap::RefreshCameraList()
{
    cameraList.clear();
    for (VisionDeviceSource *source : std::as_const(sourceList.sources))
        for (VisionDevice *camera : std::as_const(source->devices))
            if (camera->worker()->isAvailable())
                cameraList.append({camera->name(), camera->id()});
    return int(cameraList.size());
}

QLabel *CameraCap::PreviewLabel(QStackedWidget *stack)
{
    if (!stack)
        return nullptr;
    stack->setCurrentIndex(kPreviewPage);
    QWidget *page = stack->widget(kPreviewPage);
    return page ? page->findChild<QLabel *>() : nullptr;
}

std::shared_ptr<VisionStreamer> CameraCap::Preview(QStackedWidget *stack, TaskQueue *queue, Cancellable token)
{
    qDebug() << "CAMERA: preview stream started";
    if (stack) {
        QString tip = QStringLiteral("Invalid Mode");
        ModeList *modes = device ? device->modes() : nullptr;
        if (modes && modeIndex >= 0 && modeIndex < int(modes->modes.size())) {
            const Mode &mode = *modes->modes[size_t(modeIndex)];
            float fps = 0;
            mode.formatForFps(modeFps, nullptr, &fps);
            tip = mode.name + QLatin1Char(' ') + QString::number(double(fps), 'g', 6) + QStringLiteral("fps");
        }
        stack->setToolTip(tip);
    }
    if (!device)
        return std::make_shared<VisionStreamer>();

    // The dock or wizard may go while its stream still runs.
    const QPointer<QStackedWidget> page(stack);
    const QPointer<TaskQueue> jobs(queue);
    auto onFrame = [page, jobs, token](VisionFrame frame) {
        if (token.isCancelled() || !jobs || !jobs->isIdle() || !page)
            return; // dropped: a conversion is pending
        QLabel *label = PreviewLabel(page);
        if (!label)
            return;
        const QSize target = label->size();
        jobs->post(
            [frame, target]() mutable -> void * {
                const QImage image = frame ? frame->image() : QImage();
                frame = VisionFrame(); // the camera's buffer goes back now
                return new QImage(image.scaled(target, Qt::KeepAspectRatio, Qt::FastTransformation));
            },
            [page, token](void *result, bool, uint32_t) {
                auto *image = static_cast<QImage *>(result);
                if (!image)
                    return;
                if (!token.isCancelled() && page) {
                    if (QLabel *shown = PreviewLabel(page)) {
                        shown->setScaledContents(false);
                        shown->setPixmap(QPixmap::fromImage(*image));
                        shown->setMinimumSize(1, 1);
                    }
                }
                delete image;
            });
    };
    auto onDone = [page, token] {
        if (token.isCancelled() || !page)
            return;
        page->setToolTip(QString());
        if (QLabel *label = PreviewLabel(page))
            label->setPixmap(QPixmap());
    };
    return device->StreamMode(modeIndex, modeFps, 0, 0, prefs().cameraPreviewFps, onFrame, onDone);
}

void CameraCap::StartPreview(QStackedWidget *stack, TaskQueue *queue, Cancellable token,
                             std::function<void(std::shared_ptr<VisionStreamer>)> started)
{
    if (!device)
        return;
    const QPointer<QStackedWidget> page(stack);
    device->Start([this, page, queue, token, started](ModeList *) {
        if (token.isCancelled())
            return;
        std::shared_ptr<VisionStreamer> streamer = Preview(page, queue, token);
        if (started)
            started(streamer);
    });
}

bool CameraCap::StartPreview(QStackedWidget *stack, Cancellable &token)
{
    if (!device)
        return false;
    const QPointer<QStackedWidget> page(stack);
    const Cancellable copy = token;
    device->Start([this, page, copy](ModeList *) {
        if (copy.isCancelled()) {
            qDebug() << "CAMERA: preview stream took too long, camera changed.";
            return;
        }
        // The earlier preview is released, not stopped.
        previewStreamer = Preview(page, &taskQueue, copy);
    });
    return true;
}

void CameraCap::StopPreview()
{
    if (std::shared_ptr<VisionStreamer> streamer = std::exchange(previewStreamer, nullptr))
        streamer->stop();
}

bool CameraCap::TakePhoto(int skip)
{
    if (!device)
        return false;
    ++photoCounter;
    captureStreamer = device->StreamMode(
        modeIndex, modeFps, skip, 1, 0,
        [this](VisionFrame frame) {
            const QImage still = deepCopy(frame ? frame->image() : QImage());
            emit processCapturedImage(photoCounter, still);
        },
        [this] { captureStreamer.reset(); });
    return true;
}

void CameraCap::StopCapture()
{
    if (std::shared_ptr<VisionStreamer> streamer = std::exchange(captureStreamer, nullptr))
        streamer->stop();
}

std::shared_ptr<VisionStreamer> CameraCap::startStream(int skip, int count, float rate,
                                                       std::function<void(VisionFrame)> onFrame,
                                                       std::function<void()> onDone)
{
    if (!device)
        return nullptr;
    return device->StreamMode(modeIndex, modeFps, skip, count, rate, std::move(onFrame), std::move(onDone));
}

void CameraCap::Stop(std::function<void()> done)
{
    StopPreview();
    StopCapture();
    if (device)
        device->Stop(std::move(done));
    else if (done)
        done();
}

void CameraCap::RequestSettings()
{
    if (!device)
        return;
    device->RequestSettings([this](VisionCameraSettings settings) {
        if (device)
            emit settingsUpdate(device->id(), settings);
    });
}

void CameraCap::UpdateSettings(const QString &id, const VisionCameraSettings &settings)
{
    if (device && device->id() == id)
        device->UpdateSettings(settings, nullptr);
}

void CameraCap::FillFpsCombo(QComboBox *combo)
{
    if (!combo)
        return;
    const SignalBlock block(combo);
    combo->clear();
    combo->addItem(QStringLiteral("-"));
    float wanted = 0;
    if (preferredCameraFps(wanted) && wanted != 0) {
        combo->addItem(fpsItemText(wanted), QVariant::fromValue(wanted));
        combo->setCurrentIndex(1);
    } else {
        combo->setCurrentIndex(0);
    }
}

void CameraCap::FillModeFpsCombo(QComboBox *combo)
{
    if (!combo)
        return;
    const SignalBlock block(combo);
    combo->clear();
    combo->addItem(QStringLiteral("-"));
    combo->setCurrentIndex(0);
    ModeList *modes = device ? device->modes() : nullptr;
    if (!appState().device || !modes || modeIndex < 0 || modeIndex >= int(modes->modes.size()))
        return;
    QList<float> rates = modes->fpsForSize(modes->modes[size_t(modeIndex)]->size);
    float wanted = 0;
    const bool havePreference = preferredCameraFps(wanted);
    const auto near = [&](float rate) { return std::fabs(rate - wanted) <= kFpsTolerance; };
    if (havePreference && std::fabs(wanted) > kFpsTolerance && std::none_of(rates.begin(), rates.end(), near))
        rates.append(wanted);
    std::sort(rates.begin(), rates.end());
    int selected = 0;
    for (int i = 0; i < int(rates.size()); ++i) {
        combo->addItem(fpsItemText(rates[i]), QVariant::fromValue(rates[i]));
        if (havePreference && near(rates[i]))
            selected = i + 1;
    }
    combo->setCurrentIndex(selected);
}

void CameraCap::Diagnostics() const
{
    sourceList.diagnostics();
}

void CameraCap::ClearSources()
{
    if (m_hooksInstalled) {
        setUdpCameraStreamHooks({});
        m_hooksInstalled = false;
    }
    // Owned by the registry, which is about to delete it.
    httpSource = nullptr;
    sourceList.clear();
}

void CameraCap::CreateSources()
{
    if (useWinRT)
        sourceList.addSource(new RTVisionDeviceSource);
    else
        sourceList.addSource(new Qt6VisionDeviceSource);

    httpSource = new HTTPVisionDeviceSource;
    connect(&httpSource->presenceTimer, &QTimer::timeout, httpSource, &HTTPVisionDeviceSource::checkSnapshotCamera);
    httpSource->presenceTimer.setTimerType(Qt::CoarseTimer);
    httpSource->presenceTimer.start(kPresenceCheckMs);
    httpSource->startListener();
    sourceList.addSource(httpSource);

    for (VisionDeviceSource *source : std::as_const(sourceList.sources))
        source->refresh();

    // The machine protocols reach the network source only while it exists.
    const QPointer<CameraCap> self(this);
    setUdpCameraStreamHooks({[self](const QString &address, const QString &namePrefix) {
                                 if (self)
                                     self->startUdpCameraStream(address, namePrefix);
                             },
                             [self](const QString &address) {
                                 if (self)
                                     self->stopUdpCameraStream(address);
                             }});
    m_hooksInstalled = true;
}

void CameraCap::startUdpCameraStream(const QString &address, const QString &namePrefix)
{
    if (!httpSource)
        return;
    httpSource->CreateHTTPCamera(QStringLiteral("VTUDP:") + address, namePrefix + QStringLiteral(" @ ") + address,
                                 QStringLiteral("http://") + address + QStringLiteral(":8001/streamJpg/2"),
                                 QStringLiteral("JPG"), 2.0f);
}

void CameraCap::stopUdpCameraStream(const QString &address)
{
    if (!httpSource)
        return;
    VisionDevice *camera = httpSource->deviceById(QStringLiteral("VTUDP:") + address);
    if (!camera || !camera->worker()->isAvailable())
        return;
    camera->Stop(nullptr);
    static_cast<HTTPVisionWorker *>(camera->worker())->available = false;
    httpSource->refresh();
}
