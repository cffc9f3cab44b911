// The test-driven capture worker.

#include "fakes/vision/fakevisionworker.h"

#include <QThread>

#include <memory>

// Lets a test play the capture worker: each slot records its call, and start() and stop() answer
// with their signal at once if answerStart and answerStop are set. The emit methods send signals
// on demand, through onWorker() so that they leave from the worker's own thread. m_lock guards the
// call list, which the test and the worker may use from different threads.
FakeVisionWorker::FakeVisionWorker() = default;

void FakeVisionWorker::record(const QString &slot, const QVariantList &args)
{
    QMutexLocker lock(&m_lock);
    m_calls.append({slot, args});
}

QList<FakeVisionWorker::Call> FakeVisionWorker::calls() const
{
    QMutexLocker lock(&m_lock);
    return m_calls;
}

QStringList FakeVisionWorker::callNames() const
{
    QStringList out;
    for (const Call &c : calls()) {
        // Handles are addresses: only their count matters to a test.
        const bool plain = c.args.isEmpty() || c.slot == QLatin1String("accepted")
                           || c.slot == QLatin1String("updateSettings");
        // A call of startMode with format 2 reads "startMode(2)"; only the first argument is
        // shown.
        out << (plain ? c.slot : c.slot + QLatin1Char('(') + c.args.value(0).toString() + QLatin1Char(')'));
    }
    return out;
}

void FakeVisionWorker::clearCalls()
{
    QMutexLocker lock(&m_lock);
    m_calls.clear();
}

void FakeVisionWorker::onWorker(const std::function<void()> &fn)
{
    // A blocking queued call to the current thread would deadlock, hence the direct call. From
    // another thread this returns only after fn has run, which needs the worker thread's event
    // loop to be running.
    if (QThread::currentThread() == thread())
        fn();
    else
        QMetaObject::invokeMethod(this, fn, Qt::BlockingQueuedConnection);
}

void FakeVisionWorker::emitStarted()
{
    onWorker([this] { emit started(&modes); });
}

void FakeVisionWorker::emitFinished()
{
    onWorker([this] { emit finished(); });
}

void FakeVisionWorker::emitSettings(const VisionCameraSettings &settings)
{
    onWorker([this, settings] { emit cameraSettings(settings); });
}

bool FakeVisionWorker::emitFrame(int format)
{
    bool sent = false;
    // Capturing sent by reference works because onWorker() waits for the lambda. A refused
    // reservation is counted in droppedFrames and leaves it false.
    onWorker([this, format, &sent] {
        if (!reserveFrame()) {
            ++droppedFrames;
            return;
        }
        auto data = std::make_shared<VisionFrameData>();
        data->size = QSize(4, 3);
        data->handle = data.get();
        data->cachedImage = QImage(4, 3, QImage::Format_ARGB32);
        emit frameReady(format, VisionFrame{data});
        sent = true;
    });
    return sent;
}

void FakeVisionWorker::start()
{
    record(QStringLiteral("start"));
    if (answerStart)
        emit started(&modes);
}

void FakeVisionWorker::stop()
{
    record(QStringLiteral("stop"));
    if (answerStop)
        emit finished();
}

void FakeVisionWorker::startMode(int format)
{
    record(QStringLiteral("startMode"), {format});
}

void FakeVisionWorker::stopMode(int format)
{
    record(QStringLiteral("stopMode"), {format});
}

void FakeVisionWorker::accepted(void *handle)
{
    record(QStringLiteral("accepted"), {QVariant::fromValue(quintptr(handle))});
    ++acceptedCount;
    // Unlike the other slots here, this one also passes the call on to the base class.
    VisionWorker::accepted(handle);
}

void FakeVisionWorker::requestSettings()
{
    record(QStringLiteral("requestSettings"));
}

void FakeVisionWorker::updateSettings(const VisionCameraSettings &settings)
{
    record(QStringLiteral("updateSettings"), {QVariant::fromValue(settings)});
}
