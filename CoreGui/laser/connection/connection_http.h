#pragma once

// The HTTP transport of the Wi-Fi laser heads: blocking GET, multipart
// upload, JSON POST and DELETE requests whose network work runs on a private
// thread of the connection. The byte-stream operations carry nothing.

#include "CoreGui/laser/connection/connection.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QThread;

// What a finished request left: read by the caller after the request has
// ended, so a later request can never replace it underneath.
struct HttpReply
{
    bool finished = false; // the reply reached its end (with or without an error)
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    QString errorString;
    int status = 0; // HTTP status; 0 when none came
    QByteArray body;

    // A finished reply without network error and with a 2xx status.
    bool succeeded() const;
};

inline constexpr int kHttpTransferTimeoutMs = 1000;
inline constexpr int kHttpPollMs = 50;
// A body beyond this is not a reply of the device: the request is aborted.
inline constexpr qint64 kHttpMaxReplyBytes = 4 * 1024 * 1024;

// Lives on the HTTP thread; every slot runs there, one at a time.
class Connection_HTTP_Sync_Private : public QObject
{
    Q_OBJECT
public:
    Connection_HTTP_Sync_Private();
    ~Connection_HTTP_Sync_Private() override;

    // Cleared before a request is issued, read by the waiting caller.
    void resetResult();
    bool takeResult(HttpReply &out);

public slots:
    void getRequest(const QUrl &url);
    void postJson(const QUrl &url, const QJsonObject &bodyObj);
    void postFile(const QUrl &url, const QByteArray &filename, const QByteArray &fileData);
    void deleteResource(const QUrl &url);
    void setReplyNull(QObject *reply = nullptr);
    void abortCurrent();
    // Aborts and drops the reply in progress; run on the HTTP thread as it ends.
    void release();

private:
    QNetworkRequest makeRequest(const QUrl &url) const;
    void setReply(QNetworkReply *reply);
    void collect(QNetworkReply *reply);
    void finish(QNetworkReply *reply);

    QMutex m_mutex; // guards everything below
    QNetworkReply *m_currentReply = nullptr;
    HttpReply m_result;
    bool m_done = false;
    QNetworkAccessManager *m_manager = nullptr; // child
};

class Connection_HTTP_Sync : public Connection
{
    Q_OBJECT
public:
    Connection_HTTP_Sync();
    ~Connection_HTTP_Sync() override;

    int connectionType() const override { return 7; }
    bool isOpen() override { return false; }
    bool open(int) override { return false; }
    void start() override {}
    void closeAndDiscard() override {}
    int write(const char *, int) override { return 0; }
    bool read(QByteArray &) override { return false; }
    bool readLine(QByteArray &) override { return false; }

    // The address may carry ":port"; the connection is not closed.
    void setHost(const QString &address);
    QString host() const;
    QByteArray baseUrl() const;

    QUrl makeUrl(const QByteArray &path) const;
    // Query items in ascending key order; names and values fully
    // percent-encoded, so "+", "&", "#" and "=" reach the device as written.
    QUrl makeUrl(const QByteArray &path, const QMap<QByteArray, QByteArray> &params) const;

    // Blocking requests; the caller must not be the HTTP thread. Requests
    // from several threads run one after the other, each caller getting its
    // own finished reply.
    HttpReply getUrl(const QUrl &url);
    HttpReply get(const QByteArray &path);
    HttpReply get(const QByteArray &path, const QMap<QByteArray, QByteArray> &params);
    // Refused without a request when the file name holds '"', CR or LF.
    HttpReply postFile(const QByteArray &path, const QByteArray &filename,
                       const QByteArray &fileData);
    HttpReply postJson(const QByteArray &path, const QJsonObject &bodyObj);
    HttpReply deleteResource(const QByteArray &path);

    QThread *httpThread() const { return m_thread; }

public slots:
    // Aborts the request in progress, from any thread.
    void abort();

signals:
    void internalGetRequest(const QUrl &url);
    void internalPostJson(const QUrl &url, const QJsonObject &bodyObj);
    void internalPostFile(const QUrl &url, const QByteArray &filename, const QByteArray &fileData);
    void internalDelete(const QUrl &url);

private:
    template <typename Emit>
    HttpReply request(Emit emitRequest);

    QThread *m_thread = nullptr;                    // child of this connection
    Connection_HTTP_Sync_Private *m_private = nullptr; // deleted on the HTTP thread as it ends
    mutable QMutex m_hostLock;
    QString m_host;
    QByteArray m_baseUrl;
    QMutex m_requestLock; // one request at a time
};

// False for a file name that would break the multipart header.
bool isSafeHttpFileName(const QByteArray &name);
