// Network camera discovery and the three camera kinds' request generators.

#include "vision/network/httpvisiondevicesource.h"

#include "model/shapes/imagedecoder.h"
#include "vision/device/visiondevice.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkInterface>
#include <QPointer>
#include <QUdpSocket>

namespace {

struct NetworkCameraSettings
{
    QMutex lock;
    // No value and an empty list differ: without a value the name filter is off, while an empty
    // list lets no interface through.
    std::optional<QStringList> interfaceNames;
    QString snapshotHost;
    QString snapshotAccessPoint;
};

NetworkCameraSettings &settings()
{
    // Built at the first call, which C++ makes thread-safe, so the static setters work before any
    // source exists.
    static NetworkCameraSettings s;
    return s;
}

const QString kSnapshotId = QStringLiteral("VTHTTP:wecreat");

} // namespace

void HTTPVisionDeviceSource::setListenInterfaceNames(std::optional<QStringList> names)
{
    QMutexLocker lock(&settings().lock);
    settings().interfaceNames = std::move(names);
}

std::optional<QStringList> HTTPVisionDeviceSource::listenInterfaceNames()
{
    QMutexLocker lock(&settings().lock);
    // The copy is made while the lock is held, so the caller's list does not change under a later
    // setter call.
    return settings().interfaceNames;
}

void HTTPVisionDeviceSource::setSnapshotCameraAddresses(const QString &hostAddress,
                                                         const QString &accessPointAddress)
{
    QMutexLocker lock(&settings().lock);
    settings().snapshotHost = hostAddress;
    settings().snapshotAccessPoint = accessPointAddress;
}

QString HTTPVisionDeviceSource::snapshotHostAddress()
{
    QMutexLocker lock(&settings().lock);
    return settings().snapshotHost;
}

QString HTTPVisionDeviceSource::snapshotPhotoUrl()
{
    QMutexLocker lock(&settings().lock);
    return QStringLiteral("http://") + settings().snapshotAccessPoint
           + QStringLiteral(":8080/camera/take_photo");
}

HTTPVisionDeviceSource::HTTPVisionDeviceSource()
{
    pollTimer.setTimerType(Qt::CoarseTimer);
    // Only the intervals are set here; polling for announcements begins in startListener.
    pollTimer.setInterval(kPollMs);
    presenceTimer.setTimerType(Qt::CoarseTimer);
    presenceTimer.setInterval(kPresenceCheckMs);
    // During construction this virtual call runs this class's own refresh, not one from a derived
    // class.
    refresh();
}

HTTPVisionDeviceSource::~HTTPVisionDeviceSource()
{
    presenceTimer.stop();
    pollTimer.stop();
    sockets.clear(); // the sockets go with the source, as its children
}

// Opens one socket for each running, multicast-capable Ethernet interface that passes the name
// filter. A failed bind or join costs only that interface, and the others still listen.
void HTTPVisionDeviceSource::startListener()
{
    const std::optional<QStringList> names = listenInterfaceNames();
    const QHostAddress group{QString::fromLatin1(kAnnounceGroup)};
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsRunning) || !flags.testFlag(QNetworkInterface::CanMulticast)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        if (iface.type() != QNetworkInterface::Ethernet)
            continue;
        if (names && !names->contains(iface.name()))
            continue;
        auto *socket = new QUdpSocket(this);
        // One socket per interface on the same port: the platform default
        // shares the port on Windows but not here, so ask for it.
        if (!socket->bind(QHostAddress::AnyIPv4, kAnnouncePort, QAbstractSocket::ShareAddress)) {
            qDebug() << "CamCap: Failed to bind multicast socket";
            delete socket;
            continue;
        }
        if (socket->joinMulticastGroup(group, iface)) {
            qDebug().noquote() << "CamCap: listener added to" << iface.name();
            // The socket and its interface index are appended only after a successful join, so
            // both lists stay parallel and senderAccepted tests just the networks really listened
            // on.
            sockets.append(socket);
            m_listenIndexes.append(iface.index());
        } else {
            qDebug() << "CamCap: Multicast join failed";
            delete socket;
        }
    }
    // The unique connection keeps a repeated call from polling twice per tick. Datagrams wait in
    // the sockets until the timer fires, so a new camera can take up to about half a second to be
    // noticed.
    connect(&pollTimer, &QTimer::timeout, this, &HTTPVisionDeviceSource::pollAnnouncements,
            Qt::UniqueConnection);
    pollTimer.setTimerType(Qt::CoarseTimer);
    pollTimer.start(kPollMs);
}

// Addresses are looked up anew for each sender, so a changed interface address counts from the
// next datagram. With a prefix length of 24, a sender must share the first 24 bits of the
// interface's address. An interface that has gone has no entries and accepts nobody.
bool HTTPVisionDeviceSource::senderAccepted(const QHostAddress &sender)
{
    for (int index : std::as_const(m_listenIndexes)) {
        const QNetworkInterface iface = QNetworkInterface::interfaceFromIndex(index);
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol
                && sender.isInSubnet(entry.ip(), entry.prefixLength()))
                return true;
        }
    }
    return false;
}

void HTTPVisionDeviceSource::pollAnnouncements()
{
    for (QUdpSocket *socket : std::as_const(sockets)) {
        // Drains the whole queue in one tick, so repeated announcements do not pile up between
        // polls.
        while (socket->hasPendingDatagrams()) {
            QByteArray buffer;
            // The pending size is -1 when it can't be told, hence the clamp to zero before it
            // becomes a buffer length.
            buffer.resize(qMax<qint64>(0, socket->pendingDatagramSize()));
            QHostAddress sender;
            const qint64 got = socket->readDatagram(buffer.data(), buffer.size(), &sender);
            if (got <= 0)
                continue;
            const QString address = sender.toString();
            // The id comes from the sender's address alone and the payload is not examined, so one
            // address gives one camera however often it announces itself.
            const QString id = QStringLiteral("VTUDP:") + address;
            // Known cameras leave here before the other checks, so reaching the limit later does
            // not affect them. value() does not insert missing ids, which keeps the size compared
            // below exact.
            if (announced.value(id))
                continue;
            if (!senderAccepted(sender)) {
                // The set only limits logging to one line per address, shared by both refusals.
                // The test itself runs again for each datagram, so a sender refused now can still
                // be accepted later.
                if (!m_refused.contains(address)) {
                    m_refused.insert(address);
                    qDebug().noquote() << "CamCap: announcement ignored from outside the listening networks:" << address;
                }
                continue;
            }
            if (announced.size() >= maxAnnouncedCameras) {
                if (!m_refused.contains(address)) {
                    m_refused.insert(address);
                    qDebug().noquote() << "CamCap: announcement ignored, camera limit reached:" << address;
                }
                continue;
            }
            // Two frames per second become a delay of 500 ms between image requests.
            CreateVTIPCamera(id, QStringLiteral("VT IP Camera @ ") + address, address, 2.0f);
            announced.insert(id, true);
        }
    }
}

// Works in two stages: the worker's start request fetches the configuration, and its reply handler
// fills the worker's generators and modes before it announces them with started. Until then the
// camera is listed but has no modes.
void HTTPVisionDeviceSource::CreateVTIPCamera(const QString &id, const QString &name,
                                              const QString &address, float fps)
{
    const QString base = QStringLiteral("http://") + address + QStringLiteral(":8001");
    const QString configUrl = base + QStringLiteral("/config");
    // Whole milliseconds, cut off: 3 frames per second give 333. fps must be above zero.
    const int frameDelay = int(1000.0 / double(fps));
    // The handler may run after the source has gone (the worker stays): it
    // then does nothing.
    const QPointer<HTTPVisionDeviceSource> source(this);
    Generator start = [base, configUrl, frameDelay, fps, source](HTTPVisionWorker *worker) {
        HTTPVisionWorker::HTTPRequest r;
        r.url = configUrl;
        r.onReply = [base, frameDelay, fps, source, worker](QByteArray body) {
            // A failed request or a body that is not JSON gives an empty object, so the handler
            // stops at the next test and started is not emitted.
            const QJsonObject top = QJsonDocument::fromJson(body).object();
            if (!top.contains(QLatin1String("Stream")) || !source)
                return;
            const QJsonObject streams = top.value(QLatin1String("Stream")).toObject();
            int index = 0;
            // QJsonObject iterates in key order, so the mode numbers follow the sorted stream
            // names, not their order in the reply.
            for (auto it = streams.constBegin(); it != streams.constEnd(); ++it) {
                const QJsonObject resolution = it.value().toObject().value(QLatin1String("resolution")).toObject();
                if (resolution.isEmpty())
                    continue;
                const QJsonValue value = resolution.value(QLatin1String("value"));
                if (!value.isString())
                    continue;
                const QString text = value.toString();
                qDebug().noquote() << text;
                const qsizetype at = text.indexOf(QLatin1Char('@'));
                // "1920x1080@30" has its @ at position 9, so the left part splits into 1920 and
                // 1080. Without an @ the text becomes empty, splits into a single part and the
                // stream is skipped.
                const QStringList parts = (at < 0 ? QString() : text.left(at)).split(QLatin1Char('x'));
                if (parts.size() != 2)
                    continue;
                const QSize size(parts[0].toInt(), parts[1].toInt());
                const QString url = base + QStringLiteral("/streamJpg/") + it.key();
                // The generator and the mode share one number, because startMode looks the
                // generator up by mode. Skipped streams use up no number, so the numbering has no
                // gaps.
                worker->generators[index] = source->CreateFrameGenerator(frameDelay, url, index);
                worker->modes.add(index, size, QStringLiteral("JPG"), fps, true);
                ++index;
            }
            emit worker->started(&worker->modes);
        };
        return r;
    };
    addCamera(id, name, start);
}

// There is no configuration to read here, so the first picture is fetched just to learn the
// resolution of the single mode 0. It is not passed on as a frame.
void HTTPVisionDeviceSource::CreateHTTPCamera(const QString &id, const QString &name, const QString &url,
                                              const QString &format, float fps)
{
    const int frameDelay = int(1000.0 / double(fps));
    const QPointer<HTTPVisionDeviceSource> source(this);
    Generator start = [url, format, fps, frameDelay, source](HTTPVisionWorker *worker) {
        HTTPVisionWorker::HTTPRequest r;
        r.url = url;
        r.onReply = [url, format, fps, frameDelay, source, worker](QByteArray body) {
            // A body that does not decode leaves the camera without modes until it is started
            // again.
            const QImage first = decodePicture(body).image;
            if (first.isNull() || !source)
                return;
            worker->generators[0] = source->CreateFrameGenerator(frameDelay, url, 0);
            worker->modes.add(0, first.size(), format, fps, true);
            emit worker->started(&worker->modes);
        };
        return r;
    };
    addCamera(id, name, start);
}

HTTPVisionDeviceSource::Generator HTTPVisionDeviceSource::CreateFrameGenerator(int delay, const QString &url,
                                                                              int generatorId)
{
    // Captures plain values and not the source, so a stored generator keeps working after the
    // source has gone.
    return [delay, url, generatorId](HTTPVisionWorker *worker) {
        HTTPVisionWorker::HTTPRequest r;
        r.delayMs = delay;
        r.url = url;
        // This number is what makes the chain endless: when the reply finishes, the worker calls
        // the generator stored under it for the next request.
        r.generatorId = generatorId;
        r.onReply = [worker](QByteArray body) {
            const QImage image = decodePicture(body).image; // by content, whatever the mode says
            // A picture that fails to decode is skipped, and the next request follows all the
            // same.
            if (!image.isNull())
                worker->frameChanged(image);
        };
        return r;
    };
}

void HTTPVisionDeviceSource::addCamera(const QString &id, const QString &name, Generator generator)
{
    // A known id keeps its device and worker, and the generator passed in is dropped. The camera
    // is only marked available again, so pointers to the device stay valid.
    if (VisionDevice *device = deviceById(id)) {
        // The cast relies on the devices of this source having an HTTPVisionWorker, as those made
        // below do.
        auto *worker = static_cast<HTTPVisionWorker *>(device->worker());
        if (!worker->isAvailable()) {
            worker->available = true;
            refresh();
        }
        return;
    }
    auto *worker = new HTTPVisionWorker(id, name, std::move(generator));
    auto *device = new VisionDevice(worker, workerThread);
    device->setId(id);
    device->setName(name);
    devices.append(device);
    refresh();
}

VisionDevice *HTTPVisionDeviceSource::deviceById(const QString &id) const
{
    for (VisionDevice *device : devices)
        if (device->id() == id)
            return device;
    return nullptr;
}

// Presence is judged from the computer's own addresses, without any request to the camera. A
// camera that goes is stopped and marked unavailable but stays in the list, so its return only
// flips the flag.
void HTTPVisionDeviceSource::checkSnapshotCamera()
{
    bool present = false;
    const QString host = snapshotHostAddress();
    if (!host.isEmpty()) {
        const QHostAddress wanted(host);
        for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces())
            for (const QNetworkAddressEntry &entry : iface.addressEntries())
                if (entry.ip().isEqual(wanted, QHostAddress::TolerantConversion))
                    present = true;
    }
    VisionDevice *device = deviceById(kSnapshotId);
    if (device) {
        auto *worker = static_cast<HTTPVisionWorker *>(device->worker());
        if (present && !worker->isAvailable()) {
            worker->available = true;
            refresh();
        } else if (!present && worker->isAvailable()) {
            device->Stop(nullptr);
            worker->available = false;
            refresh();
        }
    } else if (present) {
        // The photo address is captured now, so addresses set later do not reach a camera that
        // already exists. Half a frame per second gives a delay of 2000 ms.
        CreateHTTPCamera(kSnapshotId, QStringLiteral("WeCreat Camera"), snapshotPhotoUrl(),
                         QStringLiteral("PNG"), 0.5f);
    }
}

void HTTPVisionDeviceSource::refresh()
{
    QStringList list;
    // Unavailable cameras are listed too, which keeps positions in names equal to positions in
    // devices.
    for (VisionDevice *device : std::as_const(devices))
        list << static_cast<HTTPVisionWorker *>(device->worker())->name;
    names = list;
    emit deviceList(this, names, -1);
}
