#pragma once

// What the network sweeps ask of the system: child processes of its tools
// (ping, ip), the interface list, the kernel's neighbour (ARP) table and the
// default routes. Each sits behind a replaceable function, so a test points
// the sweeps at a fake network and no test outside a namespace pings,
// lists adapters or reads the host's tables.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace neighbour {

// How long one tool (ip) may run before its output is taken as it stands.
inline constexpr int kToolWaitMs = 30000;

// One child process, as the sweeps drive it (QProcess on the system).
class ToolProcess
{
public:
    virtual ~ToolProcess() = default;
    // Starts the program by name (found on the path), opened for reading
    // and writing.
    virtual void start(const QString &program, const QStringList &arguments) = 0;
    virtual bool waitForStarted(int ms) = 0;
    virtual bool waitForFinished(int ms) = 0;
    // False once the process has ended (or never started). Looks without
    // waiting.
    virtual bool isRunning() = 0;
    virtual void kill() = 0;
    virtual QByteArray readAllStandardOutput() = 0;
};

using ToolProcessLauncher = std::function<std::unique_ptr<ToolProcess>()>;

// A new, not yet started process from the installed launcher.
std::unique_ptr<ToolProcess> newToolProcess();
// An empty launcher brings the default back.
void setToolProcessLauncher(ToolProcessLauncher launcher);

// One network interface with its IPv4 addresses (host byte order), in the
// order the system gives them.
struct InterfaceEntry
{
    QString name;
    bool running = false;
    bool loopback = false;
    QList<quint32> ipv4;
};

QList<InterfaceEntry> networkInterfaces();
void setInterfaceLister(std::function<QList<InterfaceEntry>()> lister);

// The kernel's neighbour table as text (/proc/net/arp).
QByteArray readNeighbourTable();
void setNeighbourTableReader(std::function<QByteArray()> reader);

// The default routes as "ip -j route show default" prints them (JSON);
// whatever the tool wrote within kToolWaitMs, usually nothing when it failed.
QByteArray readDefaultRoutes();
void setDefaultRouteReader(std::function<QByteArray()> reader);

// Whether the defaults (what stands while nothing is installed) are the
// system's. Test programs switch them off for the whole run: then there are
// no interfaces, both tables are empty and a process ends at once without
// running anything. The namespace tests switch them back on.
void setSystemDefaults(bool system);

} // namespace neighbour
