// The request engine of network cameras.

#include "vision/network/httpvisionworker.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QUrl>

#include <memory>

HTTPVisionWorker::HTTPVisionWorker(const QString &id, const QString &name, Generator startGenerator)
    : name(name), id(id), startGenerator(std::move(startGenerator)),
      m_network(new QNetworkAccessManager(this))
{
    maxFramesOut = 2;
    m_delayTimer.setSingleShot(true);
    connect(&m_delayTimer, &QTimer::timeout, this, &HTTPVisionWorker::wait_timeout);
}

HTTPVisionWorker::~HTTPVisionWorker()
{
    if (m_reply) {
        // abort() emits finished at once, so the reply is forgotten and disconnected first;
        // otherwise a handler would run on a half-destroyed worker.
        QNetworkReply *reply = std::exchange(m_reply, nullptr);
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
}

void HTTPVisionWorker::enqueueRequest(const HTTPRequest &r)
{
    const bool wasEmpty = m_queue.isEmpty();
    m_queue.append(r);
    // With other requests already waiting, the timer or the finishing reply leads to this one, so
    // only the first entry has to start the queue.
    if (wasEmpty)
        scheduleNext();
}

// The delay starts when a request is next in line, not on a fixed beat: with a 500 ms delay and
// 200 ms of transfer, images come about every 700 ms.
void HTTPVisionWorker::scheduleNext()
{
    if (m_queue.isEmpty())
        return;
    const int64_t delay = m_queue.first().delayMs;
    if (delay != 0)
        m_delayTimer.start(int(delay));
    else
        wait_timeout();
}

void HTTPVisionWorker::wait_timeout()
{
    if (!m_queue.isEmpty())
        sendRequest(m_queue.takeFirst());
}

void HTTPVisionWorker::sendRequest(const HTTPRequest &r)
{
    if (r.url.isEmpty()) {
        // The handler runs directly and a generatorId is not followed up on this path.
        if (r.onReply)
            r.onReply(QByteArray());
        scheduleNext();
        return;
    }
    m_current = r;
    // Emptied for each request, so the rest of an earlier body can't mix with this one.
    m_buffer.clear();
    m_request.setUrl(QUrl(r.url, QUrl::TolerantMode));
    m_request.setTransferTimeout(transferTimeoutMs);
    // Under this policy Qt holds a redirect until redirectAllowed is emitted, which leaves the
    // decision to requestRedirected.
    m_request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    m_reply = m_network->get(m_request);
    connect(m_reply, &QNetworkReply::redirected, this, &HTTPVisionWorker::requestRedirected);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &HTTPVisionWorker::requestProgress);
    connect(m_reply, &QNetworkReply::readyRead, this, &HTTPVisionWorker::requestReadyRead);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &HTTPVisionWorker::requestError);
    connect(m_reply, &QNetworkReply::finished, this, &HTTPVisionWorker::requestFinished);
}

void HTTPVisionWorker::requestProgress(qint64, qint64) {}

void HTTPVisionWorker::requestRedirected(const QUrl &target)
{
    if (!m_reply || sender() != m_reply)
        return;
    // This is the address first asked for, so each hop of a longer redirect chain is compared with
    // the original host and not with the hop before.
    const QUrl from = m_request.url();
    // Same host, and never from https down to http.
    const bool sameHost = target.host().compare(from.host(), Qt::CaseInsensitive) == 0;
    const bool downgrade = from.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
    if (sameHost && !downgrade) {
        emit m_reply->redirectAllowed();
        return;
    }
    qDebug().noquote() << "VISION: HTTP Camera redirect to another host refused:" << target.host();
    m_buffer.clear();
    m_reply->abort(); // finishes the request as failed
}

void HTTPVisionWorker::requestReadyRead()
{
    if (!m_reply || sender() != m_reply)
        return;
    const QByteArray chunk = m_reply->readAll();
    if (m_buffer.size() + chunk.size() > maxBodyBytes) {
        // Refused whole: a cut-off picture is no picture.
        qDebug().noquote() << "VISION: HTTP Camera error: reply larger than" << maxBodyBytes << "bytes";
        // The buffer must be emptied before the abort: abort() runs requestFinished at once, and
        // that hands whatever the buffer holds to the handler.
        m_buffer.clear();
        m_reply->abort(); // finishes the request as failed
        return;
    }
    m_buffer += chunk;
}

void HTTPVisionWorker::requestError(QNetworkReply::NetworkError)
{
    // A cancelled reply is forgotten first, and its abort is no camera error.
    if (m_reply && sender() == m_reply)
        qDebug().noquote() << "VISION: HTTP Camera error: " + m_reply->errorString();
}

// Failed requests end here as well, so the handler sees the bytes collected so far, possibly none,
// and the chain goes on. A camera that was away for a while is thus picked up again.
void HTTPVisionWorker::requestFinished()
{
    // A reply cancelled before (and so forgotten) runs nothing.
    if (!m_reply || sender() != m_reply)
        return;
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();
    if (m_current.onReply)
        m_current.onReply(QByteArray(m_buffer));
    if (m_current.generatorId != -1) {
        // Looked up afresh each time, so the chain ends once stop() has cleared the generators.
        // The follow-up joins the end of the queue, behind requests already waiting.
        const Generator next = generators.value(m_current.generatorId);
        if (next)
            m_queue.append(next(this));
    }
    scheduleNext();
}

void HTTPVisionWorker::cancelRequests()
{
    if (m_reply) {
        m_current.generatorId = -1;
        m_current.onReply = nullptr;
        // Forgotten before the abort, so the requestFinished call inside abort() returns early and
        // queues no follow-up.
        QNetworkReply *reply = std::exchange(m_reply, nullptr);
        reply->abort();
        m_buffer.clear();
        reply->deleteLater();
    }
    m_delayTimer.stop();
    m_queue.clear();
}

void HTTPVisionWorker::start()
{
    qDebug() << "VISION HTTP: starting http camera device";
    modes.clear();
    if (startGenerator)
        enqueueRequest(startGenerator(this));
}

void HTTPVisionWorker::startMode(int m)
{
    // One mode at a time: a running mode must be stopped before another can start.
    if (mode != -1)
        return;
    mode = m;
    const Generator generator = generators.value(m);
    if (!generator)
        return; // recorded; nothing to fetch
    modeRequest = generator(this);
    // Ties the chain to this mode's number whatever the generator put there. The first request
    // carries the frame delay too, so the first image is not immediate.
    modeRequest.generatorId = m;
    m_buffer.clear();
    enqueueRequest(modeRequest);
}

void HTTPVisionWorker::stopMode(int m)
{
    if (mode == -1 || mode != m)
        return;
    cancelRequests();
    modeRequest = HTTPRequest();
    mode = -1;
}

void HTTPVisionWorker::stop()
{
    qDebug() << "VISION HTTP: stopping httpcamera device";
    stopMode(mode);
    // stopMode does nothing while no mode runs, so this also ends a start request still on its
    // way.
    cancelRequests();
    generators.clear();
    emit finished();
}

void HTTPVisionWorker::requestSettings()
{
    emit cameraSettings(VisionCameraSettings());
}

void HTTPVisionWorker::updateSettings(const VisionCameraSettings &) {}

void HTTPVisionWorker::frameChanged(QImage image)
{
    // Over the budget the image is counted and dropped, but the request chain does not pause.
    if (!reserveFrame()) {
        ++droppedFrames;
        return;
    }
    auto data = std::make_shared<VisionFrameData>();
    data->cachedImage = image;
    data->size = image.size();
    data->handle = data.get();
    emit frameReady(mode, VisionFrame{data});
}
