#pragma once

// The source of network cameras: cameras that announce themselves by UDP
// multicast (their modes come from a JSON document on port 8001), machine
// cameras a device protocol starts, and the WeCreat snapshot camera, shown
// while the computer holds the address its access point gives out. Every
// camera is polled for single images by its HTTP worker on the GUI thread.
//
// Announcements count only from senders on a listening interface's subnet,
// and only up to a fixed number of cameras: the datagram carries nothing that
// could be checked, and every camera made is one the program may fetch from.

#include "vision/network/httpvisionworker.h"
#include "vision/sources/visiondevicesource.h"

#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

class QThread;
class QUdpSocket;

class HTTPVisionDeviceSource : public VisionDeviceSource
{
    Q_OBJECT
public:
    using Generator = HTTPVisionWorker::Generator;

    static constexpr int kPollMs = 500;
    static constexpr int kPresenceCheckMs = 1000;
    static constexpr quint16 kAnnouncePort = 31330;
    static constexpr const char *kAnnounceGroup = "239.116.112.116";
    static constexpr int kMaxAnnouncedCameras = 32;

    // Program-wide settings, read when they are needed (startListener, each
    // presence check), so they can be given before the source is made.
    // The interfaces the listener may join on, by system name; none given:
    // every running, multicast-capable wired interface.
    static void setListenInterfaceNames(std::optional<QStringList> names);
    static std::optional<QStringList> listenInterfaceNames();
    // The computer's address on the snapshot camera's access-point network
    // (empty: the camera is never shown) and the access point's own address.
    static void setSnapshotCameraAddresses(const QString &hostAddress, const QString &accessPointAddress);
    static QString snapshotHostAddress();
    static QString snapshotPhotoUrl();

    HTTPVisionDeviceSource();
    ~HTTPVisionDeviceSource() override;

    QString sourceName() override { return QStringLiteral("HTTP"); }
    void refresh() override;

    void startListener();
    void CreateHTTPCamera(const QString &id, const QString &name, const QString &url,
                          const QString &format, float fps);
    void CreateVTIPCamera(const QString &id, const QString &name, const QString &address, float fps);
    Generator CreateFrameGenerator(int delay, const QString &url, int generatorId);
    void addCamera(const QString &id, const QString &name, Generator generator);
    VisionDevice *deviceById(const QString &id) const;

    QThread *workerThread = nullptr; // none: the workers stay on the GUI thread
    QTimer pollTimer;
    QList<QUdpSocket *> sockets; // children
    QTimer presenceTimer;
    QMap<QString, bool> announced;
    int maxAnnouncedCameras = kMaxAnnouncedCameras;

public slots:
    void pollAnnouncements();
    void checkSnapshotCamera();

private:
    bool senderAccepted(const QHostAddress &sender);

    QList<int> m_listenIndexes; // interface of each socket
    QSet<QString> m_refused;    // senders already logged
};
