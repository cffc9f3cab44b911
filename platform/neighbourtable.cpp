// The system's side of the network sweeps: QProcess, QNetworkInterface,
// /proc/net/arp and iproute2's JSON output.

#include "platform/neighbourtable.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>

namespace neighbour {

namespace {

class SystemProcess : public ToolProcess
{
public:
    void start(const QString &program, const QStringList &arguments) override
    {
        m_process.start(program, arguments, QIODevice::ReadWrite);
    }
    bool waitForStarted(int ms) override { return m_process.waitForStarted(ms); }
    bool waitForFinished(int ms) override { return m_process.waitForFinished(ms); }
    bool isRunning() override { return m_process.state() != QProcess::NotRunning; }
    void kill() override { m_process.kill(); }
    QByteArray readAllStandardOutput() override { return m_process.readAllStandardOutput(); }

private:
    QProcess m_process; // its destruction kills a process still running
};

// What stands for a process while the system's tools are switched off.
class InertProcess : public ToolProcess
{
public:
    void start(const QString &, const QStringList &) override {}
    bool waitForStarted(int) override { return false; }
    bool waitForFinished(int) override { return false; }
    bool isRunning() override { return false; }
    void kill() override {}
    QByteArray readAllStandardOutput() override { return {}; }
};

bool g_system = true;

std::unique_ptr<ToolProcess> defaultProcess()
{
    if (!g_system)
        return std::make_unique<InertProcess>();
    return std::make_unique<SystemProcess>();
}

QList<InterfaceEntry> systemInterfaces()
{
    QList<InterfaceEntry> list;
    if (!g_system)
        return list;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        InterfaceEntry e;
        e.name = i.humanReadableName();
        e.running = i.flags().testFlag(QNetworkInterface::IsRunning);
        e.loopback = i.flags().testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry &a : i.addressEntries()) {
            if (a.ip().protocol() == QAbstractSocket::IPv4Protocol)
                e.ipv4.append(a.ip().toIPv4Address());
        }
        list.append(e);
    }
    return list;
}

QByteArray systemNeighbourTable()
{
    if (!g_system)
        return {};
    // A proc file reports size 0: read until it ends.
    QFile file(QStringLiteral("/proc/net/arp"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray systemDefaultRoutes()
{
    if (!g_system)
        return {};
    std::unique_ptr<ToolProcess> ip = newToolProcess();
    ip->start(QStringLiteral("ip"), {QStringLiteral("-j"), QStringLiteral("route"), QStringLiteral("show"),
                                     QStringLiteral("default")});
    ip->waitForFinished(kToolWaitMs);
    return ip->readAllStandardOutput();
}

ToolProcessLauncher &launcher()
{
    static ToolProcessLauncher l;
    return l;
}
std::function<QList<InterfaceEntry>()> &interfaceLister()
{
    static std::function<QList<InterfaceEntry>()> l;
    return l;
}
std::function<QByteArray()> &neighbourReader()
{
    static std::function<QByteArray()> r;
    return r;
}
std::function<QByteArray()> &routeReader()
{
    static std::function<QByteArray()> r;
    return r;
}

} // namespace

std::unique_ptr<ToolProcess> newToolProcess()
{
    if (launcher())
        if (std::unique_ptr<ToolProcess> p = launcher()())
            return p;
    return defaultProcess();
}

void setToolProcessLauncher(ToolProcessLauncher l)
{
    launcher() = std::move(l);
}

QList<InterfaceEntry> networkInterfaces()
{
    return interfaceLister() ? interfaceLister()() : systemInterfaces();
}

void setInterfaceLister(std::function<QList<InterfaceEntry>()> lister)
{
    interfaceLister() = std::move(lister);
}

QByteArray readNeighbourTable()
{
    return neighbourReader() ? neighbourReader()() : systemNeighbourTable();
}

void setNeighbourTableReader(std::function<QByteArray()> reader)
{
    neighbourReader() = std::move(reader);
}

QByteArray readDefaultRoutes()
{
    return routeReader() ? routeReader()() : systemDefaultRoutes();
}

void setDefaultRouteReader(std::function<QByteArray()> reader)
{
    routeReader() = std::move(reader);
}

void setSystemDefaults(bool system)
{
    g_system = system;
}

} // namespace neighbour
