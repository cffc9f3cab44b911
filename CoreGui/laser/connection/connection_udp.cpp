// The UDP transport: a socket bound to the local port in the caller's thread.

#include "CoreGui/laser/connection/connection_udp.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QThread>
#include <QUdpSocket>

#include <algorithm>
#include <climits>

namespace {

QList<NetInterfaceInfo> systemInterfaces()
{
    QList<NetInterfaceInfo> list;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        NetInterfaceInfo n;
        n.ethernetOrWifi = i.type() == QNetworkInterface::Ethernet || i.type() == QNetworkInterface::Wifi;
        n.valid = i.isValid();
        n.up = i.flags().testFlag(QNetworkInterface::IsUp);
        n.mtu = i.maximumTransmissionUnit();
        list.append(n);
    }
    return list;
}

// The function-local static is built on first use, and the returned reference lets
// setNetInterfaceLister replace what maxPacketSize calls.
std::function<QList<NetInterfaceInfo>()> &interfaceLister()
{
    static std::function<QList<NetInterfaceInfo>()> lister = systemInterfaces;
    return lister;
}

} // namespace

// An empty function brings the system's list back, so the stored lister can always be called.
void setNetInterfaceLister(std::function<QList<NetInterfaceInfo>()> lister)
{
    interfaceLister() = lister ? std::move(lister) : systemInterfaces;
}

QString normalizeDottedAddress(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    QString out;
    for (int i = 0; i < parts.size(); ++i) {
        QString p = parts.at(i);
        // The last character is never removed, so "000" ends as "0" and not as an empty part.
        while (p.size() > 1 && p.startsWith(QLatin1Char('0')))
            p.remove(0, 1);
        out += p;
        if (i < 3)
            out += QLatin1Char('.');
    }
    return out;
}

Connection_UDP::~Connection_UDP()
{
    close();
}

void Connection_UDP::setHost(const QString &address)
{
    // The socket goes first, so the next start binds afresh instead of keeping a socket opened for
    // the earlier host.
    close();
    const QString normalized = normalizeDottedAddress(address.trimmed());
    m_host = QHostAddress(normalized);
    if (m_host.isNull())
        qWarning().noquote() << "Connection failed - invalid address:" << normalized;
    if (m_localPort == 0)
        qWarning() << "Connection failed - ports not set";
}

void Connection_UDP::close()
{
    delete m_socket;
    m_socket = nullptr;
}

// Takes the smallest MTU among the valid Ethernet and Wi-Fi interfaces that are up, less 12 bytes:
// with 1500 and 1400 the result is 1388. No such interface gives 0, and an MTU under 12 is clamped
// to 0 as well.
int Connection_UDP::maxPacketSize()
{
    int smallest = INT_MAX;
    for (const NetInterfaceInfo &i : interfaceLister()()) {
        if (i.ethernetOrWifi && i.valid && i.up)
            smallest = std::min(smallest, i.mtu);
    }
    if (smallest == INT_MAX)
        return 0;
    return std::max(smallest - 12, 0);
}

// Tries start again every 15 ms until the bind succeeds or the time is up, blocking the calling
// thread meanwhile. With a timeout of 0 or less nothing is tried and the present state is
// returned.
bool Connection_UDP::open(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (isOpen())
            break;
        start();
        if (!isOpen())
            QThread::msleep(15);
    }
    return isOpen();
}

// Does nothing when a socket exists. isOpen only tests the pointer, so a socket whose bind failed
// is deleted here; kept, it would pass for an open connection.
void Connection_UDP::start()
{
    if (m_socket)
        return;
    m_socket = new QUdpSocket;
    if (!m_socket->bind(QHostAddress::Any, m_localPort)) {
        qWarning().noquote() << "Connection failed" << m_socket->errorString();
        delete m_socket;
        m_socket = nullptr;
    }
}

// Returns the bytes sent, or 0 when the datagram was refused or failed. The traffic log comes
// before the checks, so it also shows writes that never left.
int Connection_UDP::write(const char *data, int len)
{
    logTraffic("O:", data, len);
    if (!m_socket || !data || len < 0 || m_host.isNull())
        return 0;
    qint64 r = m_socket->writeDatagram(data, len, m_host, m_remotePort);
    // A full send buffer is given up to 3000 ms to take the datagram.
    QElapsedTimer timer;
    timer.start();
    // Only a temporary error is worth another try; any other error ends the loop at once and is
    // reported below.
    while (r < 0 && m_socket->error() == QAbstractSocket::TemporaryError && timer.elapsed() < 3000) {
        QThread::msleep(1);
        r = m_socket->writeDatagram(data, len, m_host, m_remotePort);
    }
    if (r < 0) {
        qWarning().noquote() << "Datagram not sent:" << m_socket->errorString();
        return 0;
    }
    return int(r);
}

// Appends at most one datagram to buf without clearing it first, so the caller empties buf between
// messages. Foreign datagrams are skipped within the same call, and false means that nothing from
// the controller was waiting.
bool Connection_UDP::read(QByteArray &buf)
{
    if (!m_socket)
        return false;
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket->receiveDatagram();
        if (!d.isValid())
            return false;
        const bool fromController = d.senderAddress().isEqual(m_host, QHostAddress::TolerantConversion)
                                    && d.senderPort() == int(m_remotePort);
        if (!fromController) {
            qDebug().noquote() << "Datagram from" << d.senderAddress().toString() << d.senderPort()
                               << "dropped";
            continue;
        }
        buf.append(d.data());
        logTraffic("I:", buf.constData(), int(buf.size()));
        return true;
    }
    return false;
}
