// The device's start and stop machine, its stream registry, and frame
// delivery with acceptance.

#include "vision/device/visiondevice.h"

#include "vision/device/modelist.h"
#include "vision/device/visionworker.h"

#include <QDateTime>
#include <QDebug>
#include <QThread>

#include <utility>

namespace {

void queueAccepted(VisionWorker *worker, void *handle)
{
    QMetaObject::invokeMethod(worker, "accepted", Qt::QueuedConnection, Q_ARG(void *, handle));
}

} // namespace

void VisionStreamer::stop()
{
    const std::function<void()> fn = std::exchange(stopFunction, nullptr);
    if (fn)
        fn();
}

VisionDevice::VisionDevice(VisionWorker *worker, QThread *thread)
    : m_thread(thread), m_worker(worker)
{
    registerVisionMetaTypes();
    if (m_thread)
        connect(m_thread, &QThread::finished, this, &VisionDevice::threadFinished);
}

void VisionDevice::threadFinished()
{
    qDebug() << "VISION: thread finished" << QThread::currentThreadId();
}

VisionDevice::~VisionDevice()
{
    // A registered streamer holds itself through its stopFunction; break
    // that ring for streams still registered when the device goes.
    for (StreamList *list : std::as_const(m_streams)) {
        for (const auto &streamer : std::as_const(*list))
            streamer->stopFunction = nullptr;
        delete list;
    }
}

void VisionDevice::queue(const char *slot)
{
    QMetaObject::invokeMethod(m_worker, slot, Qt::QueuedConnection);
}

void VisionDevice::queueFormat(const char *slot, int format)
{
    QMetaObject::invokeMethod(m_worker, slot, Qt::QueuedConnection, Q_ARG(int, format));
}

void VisionDevice::Start(std::function<void(ModeList *)> onStarted)
{
    switch (m_state) {
    case Idle:
        m_state = Starting;
        if (onStarted)
            m_startCallbacks.push_back(std::move(onStarted));
        if (m_thread && m_worker->thread() != m_thread)
            m_worker->moveToThread(m_thread);
        connect(m_worker, &VisionWorker::started, this, &VisionDevice::workerStarted,
                Qt::UniqueConnection);
        connect(m_worker, &VisionWorker::finished, this, &VisionDevice::workerFinished,
                Qt::UniqueConnection);
        connect(m_worker, &VisionWorker::frameReady, this, &VisionDevice::workerFrameReady,
                Qt::UniqueConnection);
        connect(m_worker, &VisionWorker::cameraSettings, this,
                &VisionDevice::workerCameraSettings, Qt::UniqueConnection);
        connect(m_worker, &VisionWorker::captureFailed, this, &VisionDevice::workerCaptureFailed,
                Qt::UniqueConnection);
        queue("start");
        break;
    case Stopping:
    case Starting:
        if (onStarted)
            m_startCallbacks.push_back(std::move(onStarted));
        break;
    case Running:
        if (onStarted)
            onStarted(m_modes);
        break;
    }
}

void VisionDevice::Stop(std::function<void()> onStopped)
{
    switch (m_state) {
    case Idle:
        if (onStopped)
            onStopped();
        break;
    case Stopping:
    case Starting:
        if (onStopped)
            m_stopCallbacks.push_back(std::move(onStopped));
        break;
    case Running: {
        qDebug() << "VISION: full stop";
        const QList<int> formats = m_streams.keys();
        for (int format : formats) {
            StreamList *list = m_streams.value(format);
            if (!list)
                continue;
            const StreamList copy = *list;
            for (const auto &streamer : copy)
                streamer->stop();
        }
        if (!m_streams.isEmpty())
            qDebug() << "VISION: streams are still active after Stop";
        m_state = Stopping;
        if (onStopped)
            m_stopCallbacks.push_back(std::move(onStopped));
        queue("stop");
        break;
    }
    }
}

std::shared_ptr<VisionStreamer> VisionDevice::Stream(int format, int skip, int count, float rate,
                                                     std::function<void(VisionFrame)> onFrame,
                                                     std::function<void()> onDone)
{
    auto streamer = std::make_shared<VisionStreamer>();
    streamer->frameCallback = std::move(onFrame);
    streamer->doneCallback = std::move(onDone);
    streamer->skip = skip;
    streamer->count = count;
    streamer->format = format;
    // Compared as float: a rate of 0.1 is no limit, and widened to double
    // the float 0.1 lies just above the double 0.1.
    if (rate > 0.1f) {
        streamer->intervalMs = int64_t(1000.0 / double(rate));
        streamer->nextDueMs = QDateTime::currentMSecsSinceEpoch();
    }
    if (m_state == Idle || m_state == Stopping) {
        if (streamer->doneCallback) {
            try {
                streamer->doneCallback();
            } catch (...) {
            }
        }
        return streamer;
    }
    if (StreamList *list = m_streams.value(format)) {
        list->append(streamer);
    } else {
        m_streams.insert(format, new StreamList{streamer});
        queueFormat("startMode", format);
        qDebug() << "VISION: stream start";
    }
    // The function holds the streamer, so a registered stream lives until it ends.
    streamer->stopFunction = [streamer, this, format] { endStream(streamer, format); };
    return streamer;
}

std::shared_ptr<VisionStreamer> VisionDevice::StreamMode(int modeIndex, float fps, int skip,
                                                         int count, float rate,
                                                         std::function<void(VisionFrame)> onFrame,
                                                         std::function<void()> onDone)
{
    if (modeIndex < 0 || !m_modes || modeIndex >= int(m_modes->modes.size()))
        return std::make_shared<VisionStreamer>();
    const int format = m_modes->modes[size_t(modeIndex)]->formatForFps(fps);
    return Stream(format, skip, count, rate, std::move(onFrame), std::move(onDone));
}

void VisionDevice::endStream(const std::shared_ptr<VisionStreamer> &streamer, int format)
{
    StreamList *list = m_streams.value(format);
    if (!list)
        return;
    std::function<void()> done;
    const qsizetype at = list->indexOf(streamer);
    if (at >= 0) {
        list->removeAt(at);
        done = streamer->doneCallback;
    }
    if (list->isEmpty()) {
        m_streams.remove(format);
        delete list;
        if (m_state == Starting || m_state == Running) {
            queueFormat("stopMode", format);
            qDebug() << "VISION: stream stop";
        } else {
            qDebug() << "VISION: stream unexpected state" << m_state;
        }
    }
    if (done) {
        try {
            done();
        } catch (...) {
            qDebug() << "VISION: exception in stream stop";
        }
    }
}

void VisionDevice::RequestSettings(std::function<void(VisionCameraSettings)> onSettings)
{
    if (m_state != Running)
        return;
    m_settingsCallbacks.push_back(std::move(onSettings));
    queue("requestSettings");
}

void VisionDevice::UpdateSettings(VisionCameraSettings settings, std::function<void()> onQueued)
{
    if (m_state != Running)
        return;
    QMetaObject::invokeMethod(m_worker, "updateSettings", Qt::QueuedConnection,
                              Q_ARG(VisionCameraSettings, settings));
    if (onQueued)
        onQueued();
}

int VisionDevice::streamCount(int format) const
{
    const StreamList *list = m_streams.value(format);
    return list ? int(list->size()) : 0;
}

void VisionDevice::diagnostics() const
{
    const uint32_t inFlight = m_worker->framesOut.load();
    if (m_streams.isEmpty() && inFlight == 0)
        return;
    QString line = QStringLiteral("  ") + m_name
                   + (m_worker->isAvailable() ? QStringLiteral(" on") : QStringLiteral(" off"))
                   + QStringLiteral(" cart:") + QString::number(inFlight);
    if (!m_startCallbacks.empty())
        line += QStringLiteral(" starts:") + QString::number(m_startCallbacks.size());
    if (!m_stopCallbacks.empty())
        line += QStringLiteral(" stops:") + QString::number(m_stopCallbacks.size());
    line += QStringLiteral(" listen:");
    for (auto it = m_streams.cbegin(); it != m_streams.cend(); ++it)
        line += QLatin1Char(' ') + QString::number(it.key()) + QLatin1Char('(')
                + QString::number(it.value()->size()) + QLatin1Char(')');
    qDebug().noquote() << line;
}

void VisionDevice::workerStarted(ModeList *modes)
{
    m_modes = modes;
    m_state = Running;
    const auto callbacks = std::exchange(m_startCallbacks, {});
    for (const auto &callback : callbacks)
        callback(m_modes);
    if (!m_stopCallbacks.empty())
        Stop(nullptr);
}

void VisionDevice::workerCameraSettings(VisionCameraSettings settings)
{
    const auto callbacks = std::exchange(m_settingsCallbacks, {});
    for (const auto &callback : callbacks)
        if (callback)
            callback(settings);
}

void VisionDevice::workerFrameReady(int format, VisionFrame frame)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    StreamList *list = m_streams.value(format);
    if (!list) {
        queueAccepted(m_worker, std::exchange(frame->handle, nullptr));
        return;
    }
    VisionWorker *worker = m_worker;
    frame->releaseFunction = [worker](VisionFrameData *data) {
        if (data->handle)
            queueAccepted(worker, std::exchange(data->handle, nullptr));
        else
            qDebug() << "  workerFrameReady accept_fn: already accepted";
    };
    // Every streamer attached now is visited once; one that ends during the
    // pass has an empty stopFunction and is passed over.
    const StreamList attached = *list;
    for (const auto &streamer : attached) {
        if (!streamer->stopFunction || streamer->skip > 0)
            continue;
        if (streamer->intervalMs > 0 && now <= streamer->nextDueMs)
            continue;
        if (streamer->frameCallback)
            streamer->frameCallback(frame);
        if (streamer->intervalMs > 0)
            streamer->nextDueMs = now + streamer->intervalMs;
    }
    for (const auto &streamer : attached) {
        if (!streamer->stopFunction)
            continue;
        // A negative skip counts as none, so such a stream still runs out.
        if (streamer->skip > 0)
            --streamer->skip;
        else if (streamer->count > 0 && --streamer->count == 0)
            streamer->stop();
    }
}

void VisionDevice::workerCaptureFailed(int format, QString message)
{
    StreamList *list = m_streams.value(format);
    qWarning().noquote() << "VISION: capture of" << m_name << "failed:" << message;
    if (!list)
        return;
    // Each stream ends now, its done handler told, so a still or a preview
    // waits for no frame of a capture that is over; the next stream of the
    // format starts the capture again.
    const StreamList attached = *list;
    for (const auto &streamer : attached)
        streamer->stop();
}

void VisionDevice::workerFinished()
{
    qDebug() << "VISION: worker finished" << m_state << QThread::currentThreadId();
    m_state = Idle;
    QObject::disconnect(m_worker, nullptr, nullptr, nullptr);
    const auto callbacks = std::exchange(m_stopCallbacks, {});
    for (const auto &callback : callbacks)
        callback();
    if (!m_startCallbacks.empty())
        Start(nullptr);
}
