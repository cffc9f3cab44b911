#pragma once

// Finding machines on the local IPv4 network without a discovery protocol:
// ping every address of one /24 subnet so the system's neighbour table fills,
// then read the table for address and MAC pairs. The bridge wizard and the
// wireless machine wizards drive a SubnetSweep from their own timer, each
// with its own parameters; the system's tools come from platform/neighbourtable.

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace neighbour {
class ToolProcess;
}

struct SweepParameters
{
    int concurrency = 40; // pings running at once, at most
    int startWaitMs = 30; // wait for each ping to start
    // Bridge: the progress is pings started plus pings reaped (0 to 512).
    // Otherwise: next host minus half the running pings (0 to 256).
    bool countsStartsAndReaps = true;
    // Wireless: the table check run inside a tick once this long has passed
    // (0: none).
    int interimCheckMs = 0;
};

inline constexpr SweepParameters kBridgeSweep{40, 30, true, 0};
inline constexpr SweepParameters kWirelessSweep{50, 1, false, 500};

struct ArpEntry
{
    QString address; // dotted IPv4 as the table gives it
    QString mac;     // lower case, ":" between the groups
    bool operator==(const ArpEntry &) const = default;
};

// One entry for each line holding both an IPv4 address and a MAC address,
// after lower-casing and "-" to ":". A kernel table row (/proc/net/arp)
// whose flags lack the completed bit is no entry: Linux lists neighbours
// that never answered, with a MAC of zeros.
QList<ArpEntry> parseArpTable(const QByteArray &text);
// The system's neighbour table, parsed.
QList<ArpEntry> readArpTable();

// The gateway of the first default route that has a dotted IPv4 one, as
// matched, from "ip -j route show default"; empty when none has (or the text
// is no route list).
QString firstDottedGateway(const QByteArray &routeJson);

class SubnetSweep
{
public:
    static constexpr int kPassesPerTick = 10;
    // Reaping looks at each ping without waiting for it: a millisecond's
    // wait per running ping held the caller's thread for most of a tick
    // once the list was full. A ping that ends meanwhile is reaped by the
    // next pass.
    static constexpr int kReapWaitMs = 0;
    static constexpr int kClearWaitMs = 100;
    static constexpr quint32 kHosts = 256;

    explicit SubnetSweep(const SweepParameters &parameters);
    // Deletes the pings left, which kills those still running.
    ~SubnetSweep();
    SubnetSweep(const SubnetSweep &) = delete;
    SubnetSweep &operator=(const SubnetSweep &) = delete;

    // The last IPv4 address of a running, non-loopback interface becomes
    // the base; with `log`, each such address is written to the debug log.
    // False (and no base) when there is none.
    bool takeLocalBase(bool log);
    // The default gateway, when a valid one is found, replaces the base.
    void takeGateway();
    bool hasBase() const { return m_hasBase; }
    quint32 base() const { return m_base; }
    void setBase(quint32 base);

    // Next host and progress back to 0; pings of an earlier sweep go on and
    // are reaped by later ticks. Without a base nothing is pinged: the
    // sweep is over at once.
    void startSweep();
    // Up to kPassesPerTick passes of reaping and starting one ping each;
    // `interimCheck` is called inside the tick as the parameters say.
    void tick(const std::function<void()> &interimCheck = {});
    // Every address started and every ping reaped.
    bool passesOver() const { return m_nextHost >= kHosts && m_pings.empty(); }
    quint32 nextHost() const { return m_nextHost; }
    // The bridge wizard counts on past the end while it waits for its check.
    void stepPastEnd() { ++m_nextHost; }
    int progressValue() const;
    int progressMaximum() const { return m_parameters.countsStartsAndReaps ? 2 * int(kHosts) : int(kHosts); }
    int runningPings() const { return int(m_pings.size()); }

    // Kills every ping still running, then waits a little for each and
    // deletes it.
    void clearProcesses();

private:
    struct PingProcess
    {
        std::unique_ptr<neighbour::ToolProcess> process;
        quint32 address = 0;
    };

    void reap();
    void startPing();

    SweepParameters m_parameters;
    quint32 m_base = 0;
    bool m_hasBase = false;
    quint32 m_nextHost = kHosts;
    quint32 m_progress = 0;
    std::vector<PingProcess> m_pings;
};
