#pragma once

// The worker of every network camera: a queue of single GET requests, one in
// flight at a time, each optionally after a delay. A reply's whole body goes
// to its request's handler, and a numbered generator gives the follow-up, so
// a running mode is an endless chain of single-image requests. Decoded
// images come back through frameChanged under the frame budget.
//
// Every GET has a transfer time-out and a body cap: a camera that goes silent
// mid-reply, or a host that sends without end, must not stop the chain for
// good or exhaust memory. A redirect is followed only on the camera's own
// host: the program fetches from no host it was not told of.

#include "vision/device/modelist.h"
#include "vision/device/visionworker.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

class QNetworkAccessManager;

class HTTPVisionWorker : public VisionWorker
{
    Q_OBJECT
public:
    struct HTTPRequest
    {
        int64_t delayMs = 0;
        QString url; // empty: no request, the handler gets an empty body at once
        std::function<void(QByteArray)> onReply;
        int generatorId = -1; // the follow-up's generator; -1 none
    };
    using Generator = std::function<HTTPRequest(HTTPVisionWorker *)>;

    // Far above a controller's replies and below any real camera's silence.
    static constexpr int kTransferTimeoutMs = 10000;
    // Far above any camera picture.
    static constexpr qint64 kMaxBodyBytes = 64 * 1024 * 1024;

    HTTPVisionWorker(const QString &id, const QString &name, Generator startGenerator);
    ~HTTPVisionWorker() override;

    bool isAvailable() override { return available; }

    int mode = -1;
    int droppedFrames = 0;
    bool available = true; // set and cleared by the source
    QString name;
    QString id;
    ModeList modes;
    Generator startGenerator;
    QMap<int, Generator> generators;
    HTTPRequest modeRequest;
    // The limits of every GET; tests shorten them.
    int transferTimeoutMs = kTransferTimeoutMs;
    qint64 maxBodyBytes = kMaxBodyBytes;

    // One request sent or waiting; for tests.
    bool isBusy() const { return m_reply || !m_queue.isEmpty(); }

public slots:
    void wait_timeout();
    void requestProgress(qint64 received, qint64 total);
    void requestReadyRead();
    void requestError(QNetworkReply::NetworkError code);
    void requestFinished();
    void requestRedirected(const QUrl &target);
    void startMode(int device_mode) override;
    void stopMode(int device_mode) override;
    void requestSettings() override;
    void updateSettings(const VisionCameraSettings &settings) override;
    void start() override;
    void stop() override;
    void frameChanged(QImage image);

private:
    void enqueueRequest(const HTTPRequest &r);
    void scheduleNext();
    void sendRequest(const HTTPRequest &r);
    void cancelRequests();

    QNetworkAccessManager *m_network; // child
    QNetworkRequest m_request;
    QNetworkReply *m_reply = nullptr;
    HTTPRequest m_current;
    QList<HTTPRequest> m_queue;
    QByteArray m_buffer;
    QTimer m_delayTimer;
};
