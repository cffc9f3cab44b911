// The local capture worker and its streams.

#include "vision/rtcapture/rtvisionworker.h"

#include "platform/capture/capturebackend.h"
#include "vision/rtcapture/rtcamerasettings.h"
#include "vision/rtcapture/rtpixelformats.h"
#include "vision/rtcapture/rtvisiondevices.h"
#include "vision/tasks/programtaskqueue.h"

#include <QDebug>

#include <map>

// Runs a camera stream for a worker and carries its frames from the capture thread to the worker's
// thread. startMode() opens a stream through RT_startCapture(), which files it in a process-wide
// table under device id and format; frameArrived() wraps each buffer in a handle, and a queued
// frameChanged() builds the VisionFrame from it. A handle is tracked by its worker until it is
// released, at the latest in the destructor. The state field decides which requests take effect,
// and a stream entry is freed only after its stream has been stopped.
void RTFrameBuffer::release(void *handle)
{
    delete static_cast<RTFrameBuffer *>(handle);
}

namespace {

QMutex &streamTableLock()
{
    static QMutex lock;
    return lock;
}

// Device id, then format, to the entry of the open stream. Access it with streamTableLock() held.
// The table does not free the entries it drops; whoever takes one out does that.
QMap<QString, std::map<int, RTStreamEntry *>> &streamTable()
{
    static QMap<QString, std::map<int, RTStreamEntry *>> table;
    return table;
}

// A frame from the capture thread: planes as the consumers see them, and
// the buffer as the frame's handle.
void frameArrived(RTStreamEntry *entry, capture::CaptureFrame frame)
{
    const QString subtype = QString::fromStdString(frame.subtype);
    // Limits the frame and plane logging to the first frame of a stream.
    const bool first = entry->frameCount == 0;
    if (first)
        qDebug().noquote() << "VISION_WINRT: frame:" << frame.width << frame.height << subtype;
    VisionPlaneList planes;
    for (size_t i = 0; i < frame.planes.size(); ++i) {
        const capture::FramePlane &p = frame.planes[i];
        // One plane: the bytes the buffer holds; more: stride times rows.
        const uint32_t size = frame.planes.size() == 1 ? p.size : p.bytesPerLine * p.height;
        if (first)
            qDebug().noquote() << "VISION_WINRT: plane:" << i << p.width << p.height << p.bytesPerLine << size;
        planes.push_back({p.width, p.height, p.data, p.bytesPerLine, size});
    }
    // Moves just the buffer out, so the frame's width and height can still be read below. From
    // here the handle owns the buffer: the callback takes it over, and without a callback it is
    // released at once.
    auto *handle = new RTFrameBuffer{std::move(frame.buffer)};
    if (entry->frameCallback)
        entry->frameCallback(entry->frameCount, subtype, QSize(int(frame.width), int(frame.height)), planes, handle);
    else
        RTFrameBuffer::release(handle);
    // Counted after the callback, so frame numbers start at 0.
    ++entry->frameCount;
}

} // namespace

namespace RTVisionAPI {

// Returns null when the device or the format has no stream. constFind() matters here: operator[]
// would leave an empty inner map behind for an unknown id.
RTStreamEntry *RT_getStream(const QString &id, int format)
{
    QMutexLocker lock(&streamTableLock());
    const auto it = streamTable().constFind(id);
    if (it == streamTable().constEnd())
        return nullptr;
    const auto entry = it->find(format);
    return entry == it->end() ? nullptr : entry->second;
}

// Stores an entry, or with a null entry removes the one stored. Removal frees nothing, as the
// caller still holds the pointer and stops and deletes it; an entry pushed out by a new one is
// stopped and deleted here.
void RT_setStream(const QString &id, int format, RTStreamEntry *entry)
{
    RTStreamEntry *replaced = nullptr;
    {
        QMutexLocker lock(&streamTableLock());
        auto &table = streamTable();
        if (entry) {
            auto &inner = table[id];
            const auto it = inner.find(format);
            if (it != inner.end()) {
                qDebug() << "VISION: RT_setStream entry already existed STREAM LOST";
                replaced = it->second;
            }
            inner[format] = entry;
        } else {
            const auto it = table.find(id);
            if (it != table.end()) {
                it->erase(format);
                // Drops the device's inner map with its last format, so the table holds no empty
                // devices.
                if (it->empty())
                    table.erase(it);
            }
        }
    }
    // Done after the lock is released, so other users of the table do not wait for a stream to
    // stop. Storing the same entry again must not free it.
    if (replaced && replaced != entry) {
        replaced->stream->stop();
        delete replaced;
    }
}

void RT_startCapture(const QString &id, int format, RTFrameCallback frameCallback,
                     std::function<void(QString why)> onFailure,
                     std::function<void(bool running, QString why)> started)
{
    // Shared by the job and its completion, to carry the reason for a failure across; it stays
    // empty when the start went well.
    auto why = std::make_shared<QString>();
    programTaskQueue.runNow(
        [id, format, frameCallback, onFailure, why]() -> void * {
            if (RT_findFrameSource(id).isEmpty()) {
                *why = QStringLiteral("camera not found: ") + id;
                return nullptr;
            }
            std::unique_ptr<capture::CaptureStream> stream;
            const capture::Status s = capture::captureBackend().openStream(id.toStdString(), format, stream);
            if (!s.ok()) {
                qDebug().noquote() << "VISION_WINRT: stream start failed:" << QString::fromStdString(s.text);
                *why = QString::fromStdString(s.text);
                // The reason is stored before the throw, because the completion is handed no error
                // text.
                throw RTPlatformError(s);
            }
            qDebug().noquote() << "VISION_WINRT: selected frame source:" << id;
            const capture::CaptureFormat f = stream->format();
            qDebug().noquote() << "VISION_WINRT: selected format:" << f.width << f.height << "Video"
                               << QString::fromStdString(f.subtype);
            // The entry is complete and in the table before the stream starts, since the first
            // frame may arrive on the capture thread right away. The frame callback keeps the bare
            // entry pointer, so the entry has to outlive the running stream.
            auto *entry = new RTStreamEntry{std::move(stream), frameCallback, 0};
            RT_setStream(id, format, entry);
            // The start's status is not examined: a stream that does not run
            // delivers nothing and is still stopped and freed.
            entry->stream->start([entry](capture::CaptureFrame frame) { frameArrived(entry, std::move(frame)); },
                                 [onFailure](const capture::Status &failure) {
                                     const QString text = QString::fromStdString(failure.text);
                                     qDebug().noquote() << "VISION_WINRT: mediaCapture.Failed:" << text;
                                     if (onFailure)
                                         onFailure(text);
                                 });
            return nullptr;
        },
        [started, id, format, why](void *, bool, uint32_t elapsedMs) {
            qDebug().noquote() << QStringLiteral("VISION_WINRT: stream start took %1ms").arg(elapsedMs);
            // Success is judged by the entry in the table: a missing camera or a failed open
            // leaves before RT_setStream() is reached.
            if (started)
                started(RT_getStream(id, format) != nullptr, *why);
        });
}

void RT_stopCapture(const QString &id, int format, std::function<void()> done)
{
    // A stream that is not in the table counts as stopped, so done still runs and the caller's
    // state can move on.
    RTStreamEntry *entry = RT_getStream(id, format);
    if (!entry) {
        qDebug().noquote() << "VISION_WINRT: could not find stop stream " + id << format;
        if (done)
            done();
        return;
    }
    programTaskQueue.runNow(
        [entry]() -> void * {
            entry->stream->stop();
            return nullptr;
        },
        [id, format, entry, done](void *, bool, uint32_t elapsedMs) {
            // Comes after the stream has stopped: until then the capture thread may still use the
            // entry. It leaves the table before it is deleted, so no lookup can return a freed
            // pointer.
            RT_setStream(id, format, nullptr);
            delete entry;
            qDebug().noquote() << QStringLiteral("VISION_WINRT: stream stop took %1ms").arg(elapsedMs);
            if (done)
                done();
        });
}

} // namespace RTVisionAPI

using namespace RTVisionAPI;

RTVisionWorker::RTVisionWorker() = default;

// The stream has to stop before the handles are released, because its callback points to this
// worker and adds to m_handles through track().
RTVisionWorker::~RTVisionWorker()
{
    if (activeFormat != -1) {
        if (RTStreamEntry *entry = RT_getStream(deviceId, activeFormat)) {
            RT_setStream(deviceId, activeFormat, nullptr);
            entry->stream->stop();
            delete entry;
        }
    }
    QMutexLocker lock(&m_handlesLock);
    for (void *handle : std::as_const(m_handles))
        RTFrameBuffer::release(handle);
}

// Called on the capture thread, before the frame is queued, so a frame whose queued call never
// runs is still released by the destructor.
void RTVisionWorker::track(void *handle)
{
    QMutexLocker lock(&m_handlesLock);
    m_handles.insert(handle);
}

void RTVisionWorker::releaseHandle(void *handle)
{
    if (!handle)
        return;
    {
        QMutexLocker lock(&m_handlesLock);
        // Taking the handle out of the set decides who frees it: a second release of the same
        // handle finds nothing and returns, so it is not deleted twice.
        if (!m_handles.remove(handle))
            return; // not one of this worker's
    }
    RTFrameBuffer::release(handle);
}

void RTVisionWorker::start()
{
    qDebug() << "VISION_WINRT: starting camera device";
    RT_initThreadApartment();
    RT_enumerateModes(deviceId, [this](QList<QVariantMap> records) {
        // Emptied first, so that starting again does not list each mode twice. The signal hands
        // out a pointer to this member, whose content the next start() replaces.
        modes.clear();
        for (const QVariantMap &r : records)
            modes.add(r.value(QStringLiteral("index")).toInt(), r.value(QStringLiteral("frameSize")).toSize(),
                      r.value(QStringLiteral("mediaType")).toString(), r.value(QStringLiteral("fps")).toFloat(),
                      false);
        // Sorting changes the order in the list, not the index stored with each mode.
        modes.sortByArea();
        emit started(&modes);
    });
}

// Takes effect in Idle alone; in the other states the request is logged and dropped, not kept for
// later. Success leads through Starting to Streaming, failure back to Idle with captureFailed.
void RTVisionWorker::startMode(int format)
{
    const QString line = QStringLiteral("VISION_WINRT: starting camera stream %1").arg(format);
    switch (state) {
    case Idle:
        qDebug().noquote() << line;
        state = Starting;
        // Set before the start, since the destructor finds a running stream by this number.
        activeFormat = format;
        RT_startCapture(
            deviceId, format,
            // On the capture thread: only hands the frame over to this thread.
            [this, format](uint number, QString subtype, QSize size, VisionPlaneList planes, void *handle) {
                // Tracked before the queued call is posted, so that the handle is already known
                // when frameChanged() releases it.
                track(handle);
                QMetaObject::invokeMethod(this, "frameChanged", Qt::QueuedConnection, Q_ARG(int, format),
                                          Q_ARG(uint, number), Q_ARG(QString, subtype), Q_ARG(QSize, size),
                                          Q_ARG(VisionPlaneList, planes), Q_ARG(void *, handle));
            },
            [this, format](QString why) {
                QMetaObject::invokeMethod(this, "captureEnded", Qt::QueuedConnection, Q_ARG(int, format),
                                          Q_ARG(QString, why));
            },
            [this, format](bool running, QString why) {
                if (running) {
                    state = Streaming;
                    return;
                }
                // Nothing to wait for: a still or a preview on this format
                // must fail now, not wait for frames that never come.
                state = Idle;
                activeFormat = -1;
                emit captureFailed(format, why);
            });
        break;
    case Stopping:
        qDebug().noquote() << line + QStringLiteral(" - already stopping");
        break;
    case Starting:
    case Streaming:
        qDebug().noquote() << line + QStringLiteral(" - already started");
        break;
    case Finishing:
        qDebug().noquote() << line + QStringLiteral(" - already finishing");
        break;
    }
}

// Closes the running stream; with finish set, the end is also announced by finished(). A worker
// that is idle announces it at once, one that is already finishing has its announcement pending.
void RTVisionWorker::stopStream(bool finish)
{
    switch (state) {
    case Idle:
        if (finish)
            emit finished();
        break;
    case Stopping:
        // The stream is already being closed; the change of state makes the pending callback emit
        // finished() as well.
        if (finish)
            state = Finishing;
        break;
    case Starting:
    case Streaming: {
        // Cleared at once, so late failure reports for this format and settings requests are
        // ignored while the stream closes.
        const int format = std::exchange(activeFormat, -1);
        state = finish ? Finishing : Stopping;
        RT_stopCapture(deviceId, format, [this, format] {
            // Reads the state at the time the stream has stopped, not at the request, so that a
            // stop() that came in between is honoured.
            if (state != Finishing) {
                qDebug() << "VISION_WINRT: stopped camera stream" << format;
                state = Idle;
            } else {
                qDebug() << "VISION_WINRT: finished camera stream" << format;
                emit finished();
                state = Idle;
            }
        });
        break;
    }
    case Finishing:
        break;
    }
}

void RTVisionWorker::stop()
{
    qDebug() << "VISION_WINRT: stopping camera device";
    stopStream(true);
}

void RTVisionWorker::stopMode(int format)
{
    // A request for a format other than the active one is ignored: with format 4 running,
    // stopMode(2) leaves it alone.
    if (activeFormat == format && (state == Starting || state == Streaming))
        stopStream(false);
}

void RTVisionWorker::captureEnded(int format, QString why)
{
    // The report was queued and may be late. If the stream was stopped meanwhile, activeFormat is
    // -1 or another format and there is nothing left to close.
    if (activeFormat != format || (state != Starting && state != Streaming))
        return;
    qDebug().noquote() << "VISION_WINRT: camera stream ended:" << format << why;
    // The stream is closed, so the camera can be opened again when it
    // comes back.
    activeFormat = -1;
    state = Stopping;
    RT_stopCapture(deviceId, format, [this, format, why] {
        // Remembered before the state is reset: a stop() during the closing has set Finishing and
        // is owed a finished() after captureFailed.
        const bool finishing = state == Finishing;
        state = Idle;
        emit captureFailed(format, why);
        if (finishing)
            emit finished();
    });
}

// The base class goes first, while the handle still exists; after releaseHandle() it may be
// deleted.
void RTVisionWorker::accepted(void *handle)
{
    VisionWorker::accepted(handle);
    releaseHandle(handle);
}

void RTVisionWorker::frameChanged(int format, uint, QString subtype, QSize size, VisionPlaneList planes, void *handle)
{
    // Frames queued before a stop can arrive after it; their buffers are released without being
    // shown to anyone.
    if (state != Starting && state != Streaming) {
        releaseHandle(handle);
        return;
    }
    // With no room for another frame, this one is counted as dropped and its buffer is released at
    // once, instead of piling up behind slow consumers.
    if (!reserveFrame()) {
        ++droppedFrames;
        releaseHandle(handle);
        return;
    }
    auto data = std::make_shared<VisionFrameData>();
    data->size = size;
    data->planes = planes;
    data->handle = handle;
    RTConverterInput input;
    input.code = RT_formatCodeForSubtype(subtype);
    input.planes = planes;
    input.size = size;
    // Lets the converters hold the plane memory themselves, as they are copied with the frame data
    // and may be used after the handle has been released.
    if (auto *buffer = static_cast<RTFrameBuffer *>(handle); buffer && buffer->buffer)
        input.keepAlive = buffer->buffer->keepAlive();
    // The input is captured by value, so the converters do not depend on this worker or on the
    // local variables here.
    data->imageConverter = [input](VisionFrameData *) { return RT_frameToImage(input); };
    data->matrixConverter = [input](VisionFrameData *) { return RT_frameToMat(input); };
    emit frameReady(format, VisionFrame{data});
}

void RTVisionWorker::requestSettings()
{
    // Without an active format there is no stream to ask, and no cameraSettings signal follows.
    if (activeFormat == -1)
        return;
    RT_getCameraSettings(deviceId, activeFormat, [this](VisionCameraSettings settings) {
        emit cameraSettings(settings);
    });
}

void RTVisionWorker::updateSettings(const VisionCameraSettings &settings)
{
    // Settings given while no format is active are dropped, not kept for the next start.
    if (activeFormat == -1)
        return;
    RT_setCameraSettings(deviceId, activeFormat, settings, [] {});
}
