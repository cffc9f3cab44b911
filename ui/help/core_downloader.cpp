// One manager and one reply per request, both let go once it ends. The
// manager goes only after the reply's last signal: an error is always
// followed by finished, and complete must come from there.

#include "ui/help/core_downloader.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace {

const QByteArray kRedirectMarker = QByteArrayLiteral("<A HREF=\"");

// The address of an HTML redirect page: from after the marker up to the
// next double quote found from one character on.
QString redirectAddress(const QByteArray &body)
{
    const qsizetype i = body.indexOf(kRedirectMarker);
    if (i < 0)
        return {};
    const qsizetype q = body.indexOf('"', i + 10);
    if (q < 0)
        return {};
    return QString::fromUtf8(body.mid(i + 9, q - (i + 9)));
}

} // namespace

Core_Downloader::Core_Downloader(QObject *parent) : QObject(parent) {}

Core_Downloader::~Core_Downloader() = default;

void Core_Downloader::startDownload(const QString &address)
{
    m_redirects = 0;
    begin(address);
}

void Core_Downloader::begin(const QString &address)
{
    success = false;
    error.clear();
    data.clear();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    release();
    m_manager = new QNetworkAccessManager(this);
    m_reply = m_manager->get(QNetworkRequest(QUrl(address, QUrl::TolerantMode)));
    connect(m_reply, &QNetworkReply::downloadProgress, this, &Core_Downloader::downloadProgress);
    connect(m_reply, &QNetworkReply::readyRead, this, &Core_Downloader::downloadHttpReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Core_Downloader::downloadFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &Core_Downloader::downloadError);
    connect(m_reply, &QNetworkReply::sslErrors, this, &Core_Downloader::downloadSSLError);
}

void Core_Downloader::release()
{
    if (m_reply)
        m_reply->deleteLater();
    if (m_manager)
        m_manager->deleteLater();
    m_reply = nullptr;
    m_manager = nullptr;
}

void Core_Downloader::downloadProgress(qint64 received, qint64 total)
{
    qDebug() << "downloaded" << received << "of" << total;
}

void Core_Downloader::downloadHttpReadyRead()
{
    if (auto *reply = qobject_cast<QNetworkReply *>(sender()))
        data += reply->readAll();
}

void Core_Downloader::downloadError(QNetworkReply::NetworkError)
{
    if (auto *reply = qobject_cast<QNetworkReply *>(sender()))
        error = reply->errorString();
}

void Core_Downloader::downloadSSLError(const QList<QSslError> &)
{
    // Aborting reports an error and then finishes, so the download fails.
    if (auto *reply = qobject_cast<QNetworkReply *>(sender()))
        reply->abort();
}

void Core_Downloader::downloadFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (reply && reply->isOpen())
        data += reply->readAll();
    release();
    const QString next = redirectAddress(data);
    if (!next.isEmpty()) {
        // A page naming itself, or a ring of them, must end somewhere.
        if (m_redirects < MaxHtmlRedirects) {
            ++m_redirects;
            begin(next);
            return;
        }
        error = QStringLiteral("Too many redirects");
    }
    success = error.isEmpty();
    emit complete();
}
