// The HTTP connection: the caller's blocking side and the private object
// that issues the requests on the connection's own thread.

#include "CoreGui/laser/connection/connection_http.h"

#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QThread>

bool HttpReply::succeeded() const
{
    return finished && error == QNetworkReply::NoError && status >= 200 && status < 300;
}

bool isSafeHttpFileName(const QByteArray &name)
{
    return !name.contains('"') && !name.contains('\r') && !name.contains('\n');
}

// ---- the private object, on the HTTP thread ----

Connection_HTTP_Sync_Private::Connection_HTTP_Sync_Private()
    : m_manager(new QNetworkAccessManager(this))
{
    // Devices sit on the local network: a proxy from the environment would
    // only send their requests elsewhere.
    m_manager->setProxy(QNetworkProxy::NoProxy);
}

Connection_HTTP_Sync_Private::~Connection_HTTP_Sync_Private()
{
    release();
}

void Connection_HTTP_Sync_Private::release()
{
    QNetworkReply *reply = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        reply = m_currentReply;
        m_currentReply = nullptr;
    }
    // Runs as the HTTP thread ends, when no deferred delete would run.
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
}

void Connection_HTTP_Sync_Private::resetResult()
{
    QMutexLocker lock(&m_mutex);
    m_result = HttpReply();
    m_done = false;
}

bool Connection_HTTP_Sync_Private::takeResult(HttpReply &out)
{
    QMutexLocker lock(&m_mutex);
    if (!m_done)
        return false;
    out = std::move(m_result);
    m_result = HttpReply();
    return true;
}

// A fresh request each time, so that a header of one (the JSON content type)
// never stays on the next.
QNetworkRequest Connection_HTTP_Sync_Private::makeRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kHttpTransferTimeoutMs);
    return request;
}

void Connection_HTTP_Sync_Private::getRequest(const QUrl &url)
{
    setReply(m_manager->get(makeRequest(url)));
}

void Connection_HTTP_Sync_Private::postJson(const QUrl &url, const QJsonObject &bodyObj)
{
    QNetworkRequest request = makeRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    setReply(m_manager->post(request, QJsonDocument(bodyObj).toJson(QJsonDocument::Indented)));
}

void Connection_HTTP_Sync_Private::postFile(const QUrl &url, const QByteArray &filename,
                                            const QByteArray &fileData)
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"data\"; filename=\"" + filename + "\""));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    part.setBody(fileData);
    multi->append(part);
    QNetworkReply *reply = m_manager->post(makeRequest(url), multi);
    multi->setParent(reply);
    setReply(reply);
}

void Connection_HTTP_Sync_Private::deleteResource(const QUrl &url)
{
    setReply(m_manager->deleteResource(makeRequest(url)));
}

void Connection_HTTP_Sync_Private::setReply(QNetworkReply *reply)
{
    QNetworkReply *previous = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        previous = m_currentReply;
        m_currentReply = reply;
    }
    if (previous) {
        previous->disconnect(this);
        previous->deleteLater();
    }
    connect(reply, &QObject::destroyed, this, &Connection_HTTP_Sync_Private::setReplyNull);
    connect(reply, &QIODevice::readyRead, this, [this, reply] { collect(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    if (reply->isFinished())
        finish(reply);
}

// The body is gathered as it comes so that an endless one can be cut off.
void Connection_HTTP_Sync_Private::collect(QNetworkReply *reply)
{
    bool tooLong = false;
    {
        QMutexLocker lock(&m_mutex);
        if (reply != m_currentReply || m_done)
            return;
        if (reply->isOpen())
            m_result.body += reply->readAll();
        tooLong = m_result.body.size() > kHttpMaxReplyBytes;
        if (tooLong) {
            m_result.body.clear();
            m_result.finished = false;
            m_result.error = QNetworkReply::ProtocolFailure;
            m_result.errorString = QStringLiteral("Reply too long");
            m_done = true;
        }
    }
    if (tooLong) {
        qWarning() << "HTTP reply longer than" << kHttpMaxReplyBytes << "bytes, aborted";
        reply->abort();
    }
}

void Connection_HTTP_Sync_Private::finish(QNetworkReply *reply)
{
    collect(reply);
    QMutexLocker lock(&m_mutex);
    if (reply != m_currentReply || m_done)
        return;
    m_result.finished = true;
    m_result.error = reply->error();
    m_result.errorString = reply->errorString();
    m_result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_done = true;
}

void Connection_HTTP_Sync_Private::setReplyNull(QObject *reply)
{
    QMutexLocker lock(&m_mutex);
    if (m_currentReply && static_cast<QObject *>(m_currentReply) == reply) {
        m_currentReply = nullptr;
        // A waiting caller ends with a failure instead of polling for ever.
        if (!m_done) {
            m_result = HttpReply();
            m_result.error = QNetworkReply::OperationCanceledError;
            m_result.errorString = QStringLiteral("Reply destroyed");
            m_done = true;
        }
    }
}

void Connection_HTTP_Sync_Private::abortCurrent()
{
    QNetworkReply *reply = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        reply = m_currentReply;
    }
    if (reply)
        reply->abort();
}

// ---- the connection ----

Connection_HTTP_Sync::Connection_HTTP_Sync()
    : m_thread(new QThread(this)), m_private(new Connection_HTTP_Sync_Private)
{
    m_thread->setObjectName(QStringLiteral("Tessaly HTTP Sync Thread"));
    m_private->moveToThread(m_thread);
    Connection_HTTP_Sync_Private *priv = m_private;
    // The private object and its replies belong to the HTTP thread: they go
    // there, as the thread ends.
    connect(m_thread, &QThread::finished, m_thread, [priv] { delete priv; },
            Qt::DirectConnection);
    connect(this, &Connection_HTTP_Sync::internalGetRequest, m_private,
            &Connection_HTTP_Sync_Private::getRequest, Qt::BlockingQueuedConnection);
    connect(this, &Connection_HTTP_Sync::internalPostJson, m_private,
            &Connection_HTTP_Sync_Private::postJson, Qt::BlockingQueuedConnection);
    connect(this, &Connection_HTTP_Sync::internalPostFile, m_private,
            &Connection_HTTP_Sync_Private::postFile, Qt::BlockingQueuedConnection);
    connect(this, &Connection_HTTP_Sync::internalDelete, m_private,
            &Connection_HTTP_Sync_Private::deleteResource, Qt::BlockingQueuedConnection);
    m_thread->start();
}

Connection_HTTP_Sync::~Connection_HTTP_Sync()
{
    m_thread->quit();
    m_thread->wait(200);
    while (m_thread->isRunning()) {
        qDebug() << "Connection http sync thread isn't dead yet";
        m_thread->wait(250);
    }
    qDebug() << "http sync pThread deleted successfully";
    delete m_thread;
    m_thread = nullptr;
    m_private = nullptr;
}

void Connection_HTTP_Sync::setHost(const QString &address)
{
    QMutexLocker lock(&m_hostLock);
    m_host = address;
    m_baseUrl = "http://" + address.toUtf8();
}

QString Connection_HTTP_Sync::host() const
{
    QMutexLocker lock(&m_hostLock);
    return m_host;
}

QByteArray Connection_HTTP_Sync::baseUrl() const
{
    QMutexLocker lock(&m_hostLock);
    return m_baseUrl;
}

QUrl Connection_HTTP_Sync::makeUrl(const QByteArray &path) const
{
    const QByteArray base = baseUrl();
    if (path.startsWith(base))
        return QUrl::fromEncoded(path);
    return QUrl::fromEncoded(base + '/' + path);
}

QUrl Connection_HTTP_Sync::makeUrl(const QByteArray &path,
                                   const QMap<QByteArray, QByteArray> &params) const
{
    QUrl url = makeUrl(path);
    if (params.isEmpty())
        return url;
    // QMap iterates in ascending key order.
    QByteArray query;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (!query.isEmpty())
            query += '&';
        query += it.key().toPercentEncoding() + '=' + it.value().toPercentEncoding();
    }
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

void Connection_HTTP_Sync::abort()
{
    if (m_private)
        QMetaObject::invokeMethod(m_private, &Connection_HTTP_Sync_Private::abortCurrent,
                                  Qt::QueuedConnection);
}

template <typename Emit>
HttpReply Connection_HTTP_Sync::request(Emit emitRequest)
{
    HttpReply out;
    if (QThread::currentThread() == m_thread || !m_thread->isRunning()) {
        out.errorString = QStringLiteral("HTTP thread not available");
        return out;
    }
    QMutexLocker lock(&m_requestLock);
    m_private->resetResult();
    emitRequest();
    // The transfer time-out ends a stalled request, so this wait ends too.
    while (!m_private->takeResult(out))
        QThread::msleep(kHttpPollMs);
    return out;
}

HttpReply Connection_HTTP_Sync::getUrl(const QUrl &url)
{
    return request([&] { emit internalGetRequest(url); });
}

HttpReply Connection_HTTP_Sync::get(const QByteArray &path)
{
    return getUrl(makeUrl(path));
}

HttpReply Connection_HTTP_Sync::get(const QByteArray &path,
                                    const QMap<QByteArray, QByteArray> &params)
{
    return getUrl(makeUrl(path, params));
}

HttpReply Connection_HTTP_Sync::postFile(const QByteArray &path, const QByteArray &filename,
                                         const QByteArray &fileData)
{
    if (!isSafeHttpFileName(filename)) {
        HttpReply out;
        out.errorString = QStringLiteral("File name holds a quote or a line break");
        qWarning().noquote() << "Upload refused:" << out.errorString;
        return out;
    }
    const QUrl url = makeUrl(path);
    return request([&] { emit internalPostFile(url, filename, fileData); });
}

HttpReply Connection_HTTP_Sync::postJson(const QByteArray &path, const QJsonObject &bodyObj)
{
    const QUrl url = makeUrl(path);
    return request([&] { emit internalPostJson(url, bodyObj); });
}

HttpReply Connection_HTTP_Sync::deleteResource(const QByteArray &path)
{
    const QUrl url = makeUrl(path);
    return request([&] { emit internalDelete(url); });
}
