#pragma once

// A small asynchronous HTTP GET for the documentation index and the update
// check: the whole body in data, then complete once. A body that is an HTML
// redirect page (<A HREF="...">) is followed, a few times at most; any TLS
// error ends the download as a failure.

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QSslError>
#include <QString>

class QNetworkAccessManager;

class Core_Downloader : public QObject
{
    Q_OBJECT
public:
    // HTML redirect pages followed before a download gives up.
    static constexpr int MaxHtmlRedirects = 5;

    explicit Core_Downloader(QObject *parent = nullptr);
    ~Core_Downloader() override;

    // Starts a GET of the address (a running one is dropped); complete
    // follows, also when it fails.
    void startDownload(const QString &address);

    QByteArray data;      // the body, after the last redirect
    bool success = false; // the download ended with no error recorded
    QString error;        // why it failed; empty otherwise

signals:
    void complete();

private slots:
    void downloadProgress(qint64 received, qint64 total);
    void downloadHttpReadyRead();
    void downloadFinished();
    void downloadError(QNetworkReply::NetworkError code);
    void downloadSSLError(const QList<QSslError> &errors);

private:
    void begin(const QString &address);
    void release();

    // Children of this object, released (deferred) when their request ends.
    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_reply = nullptr;
    int m_redirects = 0;
};
