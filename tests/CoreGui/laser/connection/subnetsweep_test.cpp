#include "CoreGui/laser/connection/subnetsweep.h"

#include "fakes/fakeneighbours.h"

#include <gtest/gtest.h>

namespace {

// Ticks until every address is started and every ping reaped (bounded).
int sweepToEnd(SubnetSweep &sweep)
{
    int ticks = 0;
    while (!sweep.passesOver() && ticks < 200) {
        sweep.tick();
        ++ticks;
    }
    return ticks;
}

} // namespace

TEST(SubnetSweep, PingsTheWholeSlash24InOrderOnceEach)
{
    FakeNeighbours net;
    net.useInterface("192.168.1.57");
    net.endAtOnce = true;
    SubnetSweep sweep(kBridgeSweep);
    ASSERT_TRUE(sweep.takeLocalBase(false));
    sweep.startSweep();
    const int ticks = sweepToEnd(sweep);
    EXPECT_GE(ticks, 26); // at most 10 starts a tick
    QStringList expected;
    for (int h = 0; h < 256; ++h)
        expected << QStringLiteral("192.168.1.%1").arg(h);
    EXPECT_EQ(net.pinged(), expected); // 192.168.1.57 itself too
    ASSERT_FALSE(net.launches.isEmpty());
    EXPECT_EQ(net.launches.front()->program, "ping");
    EXPECT_EQ(net.launches.front()->arguments, (QStringList{"-c", "1", "-W", "1", "192.168.1.0"}));
    // Every start and every reap counted.
    EXPECT_EQ(sweep.progressValue(), 512);
    EXPECT_EQ(sweep.progressMaximum(), 512);
    EXPECT_EQ(net.running(), 0);
}

TEST(SubnetSweep, TheBaseIsTheLastAddressOfARunningOuterInterface)
{
    FakeNeighbours net;
    using I = neighbour::InterfaceEntry;
    const quint32 a = FakeNeighbours::toIPv4("10.0.0.5"), b = FakeNeighbours::toIPv4("172.16.4.9"),
                  c = FakeNeighbours::toIPv4("192.168.7.3");
    net.interfaces = {
        I{"lo", true, true, {FakeNeighbours::toIPv4("127.0.0.1")}},
        I{"eth0", true, false, {a, b}},
        I{"wlan0", false, false, {c}}, // not running
        I{"eth1", true, false, {}},
    };
    SubnetSweep sweep(kWirelessSweep);
    ASSERT_TRUE(sweep.takeLocalBase(false));
    EXPECT_EQ(sweep.base(), b);

    // No address at all: nothing is pinged and the sweep is over at once.
    net.interfaces = {I{"lo", true, true, {FakeNeighbours::toIPv4("127.0.0.1")}}, I{"wlan0", false, false, {c}}};
    EXPECT_FALSE(sweep.takeLocalBase(false));
    EXPECT_FALSE(sweep.hasBase());
    sweep.startSweep();
    EXPECT_TRUE(sweep.passesOver());
    sweep.tick();
    EXPECT_EQ(net.started(), 0);
}

TEST(SubnetSweep, TheFirstDottedDefaultGatewayReplacesTheBaseWhenValid)
{
    struct Case
    {
        const char *routes;
        const char *base; // afterwards
    };
    const Case cases[] = {
        // The first default route has no dotted gateway, the next has one.
        {R"([{"dst":"default","dev":"wg0","flags":[]},{"dst":"default","gateway":"192.168.0.1","dev":"eth0"}])",
         "192.168.0.1"},
        {R"([{"dst":"default","gateway":"fe80::1","dev":"eth0"},{"dst":"default","gateway":"10.1.2.3"}])",
         "10.1.2.3"},
        // A zero gateway ends the search without changing the base.
        {R"([{"dst":"default","gateway":"0.0.0.0"},{"dst":"default","gateway":"192.168.0.1"}])", "192.168.1.57"},
        {R"([{"dst":"default","gateway":"255.255.255.255"}])", "192.168.1.57"},
        {R"([{"dst":"default","gateway":"300.1.1.1"}])", "192.168.1.57"},
        {R"([])", "192.168.1.57"},
        {"Error: ip: command not found", "192.168.1.57"},
        {"", "192.168.1.57"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.routes);
        FakeNeighbours net;
        net.useInterface("192.168.1.57");
        net.routes = c.routes;
        SubnetSweep sweep(kBridgeSweep);
        ASSERT_TRUE(sweep.takeLocalBase(false));
        sweep.takeGateway();
        EXPECT_EQ(sweep.base(), FakeNeighbours::toIPv4(c.base));
        EXPECT_EQ(net.routeReads, 1);
    }
    // A gateway alone still gives a base.
    FakeNeighbours net;
    net.routes = R"([{"dst":"default","gateway":"192.168.0.1"}])";
    SubnetSweep sweep(kBridgeSweep);
    EXPECT_FALSE(sweep.takeLocalBase(false));
    sweep.takeGateway();
    EXPECT_TRUE(sweep.hasBase());
}

TEST(SubnetSweep, TheTableReaderTakesLinesWithAnAddressAndACompletedMac)
{
    struct Case
    {
        const char *line;
        ArpEntry entry; // empty address: no entry
    };
    const Case cases[] = {
        {"  192.168.1.20          24-0A-C4-12-34-56     dynamic", {"192.168.1.20", "24:0a:c4:12:34:56"}},
        {"Interface: 192.168.1.57 --- 0x7", {}},
        {"  192.168.1.255         ff-ff-ff-ff-ff-ff     static", {"192.168.1.255", "ff:ff:ff:ff:ff:ff"}},
        {"IP address       HW type     Flags       HW address            Mask     Device", {}},
        // Kernel rows: a neighbour that never answered, a completed one, a
        // permanent one.
        {"10.231.0.9       0x1         0x0         00:00:00:00:00:00     *        va", {}},
        {"10.231.0.8       0x1         0x2         24:0a:c4:01:02:03     *        va", {"10.231.0.8", "24:0a:c4:01:02:03"}},
        {"10.231.0.7       0x1         0x6         24:0A:C4:12:34:56     *        va", {"10.231.0.7", "24:0a:c4:12:34:56"}},
        {"192.168.1.44 24:a:c4:1:2:3", {"192.168.1.44", "24:a:c4:1:2:3"}},
        {"24:0a:c4:12:34:56 without an address", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QList<ArpEntry> entries = parseArpTable(QByteArray(c.line) + "\r\n");
        if (c.entry.address.isEmpty())
            EXPECT_TRUE(entries.isEmpty());
        else
            EXPECT_EQ(entries, QList<ArpEntry>{c.entry});
    }
    // Lines in order, through the platform's table.
    FakeNeighbours net;
    net.arpTable = "IP address       HW type     Flags       HW address            Mask     Device\n"
                   "10.0.0.3         0x1         0x2         aa:bb:cc:dd:ee:01     *        eth0\n"
                   "10.0.0.2         0x1         0x2         aa:bb:cc:dd:ee:02     *        eth0\n";
    EXPECT_EQ(readArpTable(), (QList<ArpEntry>{{"10.0.0.3", "aa:bb:cc:dd:ee:01"}, {"10.0.0.2", "aa:bb:cc:dd:ee:02"}}));
}

TEST(SubnetSweep, ATickStartsAtMostTenAndNoneBeyondTheLimit)
{
    struct Case
    {
        SweepParameters parameters;
        int limit;
    };
    for (const Case &c : {Case{kBridgeSweep, 40}, Case{kWirelessSweep, 50}}) {
        SCOPED_TRACE(c.limit);
        FakeNeighbours net; // pings that do not end
        net.useInterface("192.168.1.57");
        SubnetSweep sweep(c.parameters);
        sweep.takeLocalBase(false);
        sweep.startSweep();
        for (int t = 1; t * 10 <= c.limit; ++t) {
            sweep.tick();
            EXPECT_EQ(net.started(), t * 10);
        }
        ASSERT_EQ(sweep.runningPings(), c.limit);
        sweep.tick();
        EXPECT_EQ(net.started(), c.limit);
        if (c.parameters.countsStartsAndReaps)
            EXPECT_EQ(sweep.progressValue(), 40);
        else
            EXPECT_EQ(sweep.progressValue(), 50 - 25); // next host minus half the running

        // Three end: the next tick reaps them and starts three more.
        net.endFirst(3);
        sweep.tick();
        EXPECT_EQ(net.started(), c.limit + 3);
        EXPECT_EQ(sweep.runningPings(), c.limit);
        if (c.parameters.countsStartsAndReaps)
            EXPECT_EQ(sweep.progressValue(), 40 + 3 + 3);
        else
            EXPECT_EQ(sweep.progressValue(), 53 - 25);
    }
}

TEST(SubnetSweep, ARestartCountsFromZeroAndLeavesEarlierPingsToLaterTicks)
{
    FakeNeighbours net;
    net.useInterface("10.0.0.1");
    SubnetSweep sweep(kWirelessSweep);
    sweep.takeLocalBase(false);
    sweep.startSweep();
    sweep.tick();
    sweep.tick();
    ASSERT_EQ(sweep.nextHost(), 20u);
    sweep.startSweep();
    EXPECT_EQ(sweep.nextHost(), 0u);
    EXPECT_EQ(sweep.runningPings(), 20);
    net.endAll();
    sweep.tick();
    EXPECT_EQ(sweep.runningPings(), 10); // the 20 reaped, 10 new
    EXPECT_EQ(net.pinged().mid(20, 10).value(0), "10.0.0.0");

    // Clearing kills the running ones and deletes every entry.
    sweep.clearProcesses();
    EXPECT_EQ(sweep.runningPings(), 0);
    int killed = 0, deleted = 0;
    for (const auto &l : net.launches) {
        killed += l->killed;
        deleted += l->deleted;
    }
    EXPECT_EQ(killed, 10);
    EXPECT_EQ(deleted, 30);
}

TEST(SubnetSweep, DestructionDeletesThePingsLeft)
{
    FakeNeighbours net;
    net.useInterface("10.0.0.1");
    {
        SubnetSweep sweep(kBridgeSweep);
        sweep.takeLocalBase(false);
        sweep.startSweep();
        sweep.tick();
    }
    ASSERT_EQ(net.started(), 10);
    for (const auto &l : net.launches)
        EXPECT_TRUE(l->deleted);
}

TEST(SubnetSweep, TheInterimCheckRunsInsideATickEachTimeItsPeriodHasPassed)
{
    struct Case
    {
        int periodMs; // 0: no interim check
        int checks;   // in one tick of ten 3 ms starts
    };
    for (const Case &c : {Case{2, 10}, Case{500, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.periodMs);
        FakeNeighbours net;
        net.useInterface("10.0.0.2");
        net.startDelayMs = 3;
        SweepParameters parameters = kWirelessSweep;
        parameters.interimCheckMs = c.periodMs;
        SubnetSweep sweep(parameters);
        sweep.takeLocalBase(false);
        sweep.startSweep();
        int checks = 0;
        sweep.tick([&] { ++checks; });
        EXPECT_EQ(net.started(), 10);
        EXPECT_EQ(checks, c.checks);
    }
}
