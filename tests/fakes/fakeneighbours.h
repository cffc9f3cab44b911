#pragma once

// A fake network behind the sweeps' platform layer: the interface list, the
// neighbour table and the route answer the test writes, and child processes
// that run nothing and end when the test says. Installed for as long as the
// object lives; afterwards the run's defaults stand again.

#include "platform/neighbourtable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

class FakeNeighbours
{
public:
    struct Launch
    {
        QString program;
        QStringList arguments;
        bool running = true;
        bool killed = false;
        bool deleted = false;
    };

    FakeNeighbours()
    {
        neighbour::setToolProcessLauncher([this] { return std::make_unique<Process>(*this); });
        neighbour::setInterfaceLister([this] { return interfaces; });
        neighbour::setNeighbourTableReader([this] {
            ++tableReads;
            return arpTable;
        });
        neighbour::setDefaultRouteReader([this] {
            ++routeReads;
            return routes;
        });
    }
    ~FakeNeighbours()
    {
        neighbour::setToolProcessLauncher({});
        neighbour::setInterfaceLister({});
        neighbour::setNeighbourTableReader({});
        neighbour::setDefaultRouteReader({});
    }
    FakeNeighbours(const FakeNeighbours &) = delete;
    FakeNeighbours &operator=(const FakeNeighbours &) = delete;

    // One running interface with one address, "a.b.c.d".
    void useInterface(const QString &dotted, const QString &name = QStringLiteral("eth0"))
    {
        interfaces = {{name, true, false, {toIPv4(dotted)}}};
    }
    static quint32 toIPv4(const QString &dotted)
    {
        const QStringList p = dotted.split(QLatin1Char('.'));
        return (p.value(0).toUInt() << 24) | (p.value(1).toUInt() << 16) | (p.value(2).toUInt() << 8)
            | p.value(3).toUInt();
    }

    // Every process started so far.
    int started() const { return int(launches.size()); }
    int running() const
    {
        int n = 0;
        for (const auto &l : launches)
            n += l->running && !l->deleted;
        return n;
    }
    // The last argument of every ping, in start order.
    QStringList pinged() const
    {
        QStringList out;
        for (const auto &l : launches)
            if (l->program == QLatin1String("ping"))
                out << l->arguments.value(l->arguments.size() - 1);
        return out;
    }
    void endAll()
    {
        for (auto &l : launches)
            l->running = false;
    }
    void endFirst(int count)
    {
        for (auto &l : launches)
            if (count > 0 && l->running) {
                l->running = false;
                --count;
            }
    }

    QList<neighbour::InterfaceEntry> interfaces;
    QByteArray arpTable;
    QByteArray routes;
    // Whether a new process ends at once.
    bool endAtOnce = false;
    // How long waiting for a start takes (a real start is not free).
    int startDelayMs = 0;
    QList<std::shared_ptr<Launch>> launches;
    int tableReads = 0;
    int routeReads = 0;

private:
    class Process : public neighbour::ToolProcess
    {
    public:
        explicit Process(FakeNeighbours &net) : m_net(net) {}
        ~Process() override
        {
            if (m_launch)
                m_launch->deleted = true;
        }
        void start(const QString &program, const QStringList &arguments) override
        {
            m_launch = std::make_shared<Launch>(Launch{program, arguments, !m_net.endAtOnce});
            m_net.launches.append(m_launch);
        }
        bool waitForStarted(int) override
        {
            if (m_net.startDelayMs > 0)
                QThread::msleep(m_net.startDelayMs);
            return m_launch != nullptr;
        }
        bool waitForFinished(int) override { return m_launch && !m_launch->running; }
        bool isRunning() override { return m_launch && m_launch->running; }
        void kill() override
        {
            if (m_launch) {
                m_launch->killed = true;
                m_launch->running = false;
            }
        }
        QByteArray readAllStandardOutput() override { return {}; }

    private:
        FakeNeighbours &m_net;
        std::shared_ptr<Launch> m_launch;
    };
};
