// The subnet sweep: pings started and reaped in short bounded waits on the
// caller's thread, and the readers of the neighbour table and the routes.

#include "CoreGui/laser/connection/subnetsweep.h"

#include "app/core/debuglog.h"
#include "platform/neighbourtable.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

const QRegularExpression &ipv4Pattern()
{
    static const QRegularExpression re(QStringLiteral(R"(([\d]{1,3}\.[\d]{1,3}\.[\d]{1,3}\.[\d]{1,3}))"));
    return re;
}

const QRegularExpression &macPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "([a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2})"));
    return re;
}

constexpr unsigned kArpCompleted = 0x2;

// A /proc/net/arp row: address, hardware type, flags, MAC, mask, device.
// True when it is one whose neighbour never answered.
bool incompleteKernelRow(const QString &line)
{
    const QStringList fields = line.simplified().split(QLatin1Char(' '));
    if (fields.size() < 6 || !fields.at(1).startsWith(QLatin1String("0x"))
        || !fields.at(2).startsWith(QLatin1String("0x")))
        return false;
    bool ok = false;
    const unsigned flags = fields.at(2).mid(2).toUInt(&ok, 16);
    return ok && !(flags & kArpCompleted);
}

} // namespace

QList<ArpEntry> parseArpTable(const QByteArray &text)
{
    QByteArray lower = text.toLower();
    lower.replace('-', ':');
    QList<ArpEntry> entries;
    for (const QByteArray &raw : lower.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        const QRegularExpressionMatch address = ipv4Pattern().match(line);
        const QRegularExpressionMatch mac = macPattern().match(line);
        if (!address.hasMatch() || !mac.hasMatch() || incompleteKernelRow(line))
            continue;
        entries.append({address.captured(0), mac.captured(0)});
    }
    return entries;
}

QList<ArpEntry> readArpTable()
{
    return parseArpTable(neighbour::readNeighbourTable());
}

QString firstDottedGateway(const QByteArray &routeJson)
{
    const QJsonDocument doc = QJsonDocument::fromJson(routeJson);
    if (!doc.isArray())
        return {};
    for (const QJsonValue &route : doc.array()) {
        const QRegularExpressionMatch m = ipv4Pattern().match(route.toObject().value(QLatin1String("gateway")).toString());
        if (m.hasMatch())
            return m.captured(0);
    }
    return {};
}

SubnetSweep::SubnetSweep(const SweepParameters &parameters) : m_parameters(parameters) {}

SubnetSweep::~SubnetSweep() = default;

bool SubnetSweep::takeLocalBase(bool log)
{
    m_hasBase = false;
    for (const neighbour::InterfaceEntry &i : neighbour::networkInterfaces()) {
        if (!i.running || i.loopback)
            continue;
        for (quint32 address : i.ipv4) {
            if (log)
                qDebug().noquote() << i.name << QHostAddress(address).toString();
            m_base = address;
            m_hasBase = true;
        }
    }
    return m_hasBase;
}

void SubnetSweep::takeGateway()
{
    const QString text = firstDottedGateway(neighbour::readDefaultRoutes());
    if (text.isEmpty())
        return;
    QHostAddress gateway;
    if (!gateway.setAddress(text) || gateway.protocol() != QAbstractSocket::IPv4Protocol
        || gateway == QHostAddress(QHostAddress::AnyIPv4) || gateway == QHostAddress(QHostAddress::Broadcast))
        return;
    if (debugLogFlag)
        qDebug().noquote() << "Found gateway:" << text;
    setBase(gateway.toIPv4Address());
}

void SubnetSweep::setBase(quint32 base)
{
    m_base = base;
    m_hasBase = true;
}

void SubnetSweep::startSweep()
{
    m_nextHost = m_hasBase ? 0 : kHosts;
    m_progress = 0;
}

int SubnetSweep::progressValue() const
{
    if (m_parameters.countsStartsAndReaps)
        return int(m_progress);
    return int(m_nextHost) - runningPings() / 2;
}

void SubnetSweep::tick(const std::function<void()> &interimCheck)
{
    QElapsedTimer sinceCheck;
    sinceCheck.start();
    for (int pass = 0; pass < kPassesPerTick; ++pass) {
        if (passesOver())
            break;
        reap();
        if (m_nextHost >= kHosts || runningPings() >= m_parameters.concurrency)
            break;
        startPing();
        if (interimCheck && m_parameters.interimCheckMs > 0 && sinceCheck.elapsed() > m_parameters.interimCheckMs) {
            sinceCheck.restart();
            interimCheck();
        }
    }
}

void SubnetSweep::reap()
{
    for (auto i = m_pings.size(); i-- > 0;) {
        neighbour::ToolProcess &p = *m_pings[i].process;
        p.waitForFinished(kReapWaitMs);
        if (p.isRunning())
            continue;
        m_pings.erase(m_pings.begin() + qsizetype(i));
        if (m_parameters.countsStartsAndReaps)
            ++m_progress;
    }
}

void SubnetSweep::startPing()
{
    const quint32 address = (m_base & 0xFFFFFF00u) | m_nextHost;
    ++m_nextHost;
    PingProcess entry{neighbour::newToolProcess(), address};
    neighbour::ToolProcess &p = *entry.process;
    m_pings.push_back(std::move(entry));
    // One echo with a one-second reply wait: only its ending matters, since
    // the asking fills the neighbour table.
    p.start(QStringLiteral("ping"), {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                                     QStringLiteral("1"), QHostAddress(address).toString()});
    p.waitForStarted(m_parameters.startWaitMs);
    if (m_parameters.countsStartsAndReaps)
        ++m_progress;
}

void SubnetSweep::clearProcesses()
{
    if (debugLogFlag)
        qDebug() << "Clearing processes";
    for (PingProcess &p : m_pings) {
        if (p.process->isRunning())
            p.process->kill();
    }
    while (!m_pings.empty()) {
        m_pings.back().process->waitForFinished(kClearWaitMs);
        m_pings.pop_back();
    }
}
