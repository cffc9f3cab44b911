// The wireless machine finders on a fake network (FakeNeighbours), and once
// with the system's own tools inside the namespace of scripts/netns-run.sh.

#include "ui/wizards/network/wirelessmachinewizard.h"

#include "fakes/fakeneighbours.h"
#include "fakes/netnamespace.h"
#include "platform/neighbourtable.h"
#include "tests/support/waitfor.h"
#include "ui/help/desktopurl.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes the wizards from the start page to the list page and compares the rows, the caption and
// the address opened by Update. The fakes are built before the wizard and the table is filled
// before Next, since that starts the sweep. Most tests then call sweepTick() themselves and need
// no event loop; the last one lets the timer run against the system's own tools.
QStringList rows(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Ticks by hand until the sweep has ended (bounded).
void sweepToEnd(WirelessMachineWizard &w)
{
    // A tick starts ten pings, so 256 addresses take about 26 ticks. The limit of 200 makes a
    // sweep that never ends show up as a failed check instead of a hang.
    for (int i = 0; i < 200 && w.scanTimerRunning(); ++i)
        w.sweepTick();
}

// Records the addresses that would go to the browser. The opener holds this object's pointer, so
// the object must stay where it was built and must outlive the clicks.
struct Opened
{
    Opened()
    {
        setDesktopUrlOpener([this](const QUrl &url) {
            urls << url.toString();
            return true;
        });
    }
    // Done in the destructor so that the opener is also removed when an assertion leaves the test
    // early.
    ~Opened() { setDesktopUrlOpener({}); }
    QStringList urls;
};

} // namespace

TEST(WirelessMachineWizard, ListsTheModulesByMacPrefixAndOpensTheFirmwarePageOfTheChosenOne)
{
    FakeNeighbours net;
    net.useInterface("192.168.1.57");
    net.endAtOnce = true;
    // Only .46 must be left out: its second byte is 0b, not 0a. The row for .45 has the same MAC
    // as .44 but with colons and no leading zeros, and .48 is in capitals, so the match must not
    // depend on how the MAC is written.
    net.arpTable = "  192.168.1.44          24-0a-c4-01-02-03     dynamic\n"
                   "  192.168.1.45          24:a:c4:1:2:3         dynamic\n"
                   "  192.168.1.46          24-0b-c4-01-02-03     dynamic\n"
                   "  192.168.1.47          b8:f0:9c:11:22:33     dynamic\n"
                   "  192.168.1.48          B8-F0-09-11-22-33     dynamic\n";
    Opened opened;
    FaeliteWirelessWizard w;
    EXPECT_EQ(w.objectName(), "FaeliteWirelessWizard");
    EXPECT_EQ(w.windowTitle(), "Faelite WiFi scanner");
    EXPECT_EQ(w.label->text(), "Make sure your Faelite 2 is powered on, then click Next");
    EXPECT_EQ(w.pbUpdate->text(), "Update WiFi Firmware");
    EXPECT_EQ(w.pbProgress->maximum(), 256);
    w.show();
    QTest::mouseClick(w.button(QWizard::NextButton), Qt::LeftButton);
    ASSERT_EQ(w.currentId(), 1);
    ASSERT_TRUE(w.scanTimerRunning());
    w.sweepTick();
    EXPECT_EQ(w.lblScanning->text(), "Scanning subnet of 192.168.1.57");
    sweepToEnd(w);
    EXPECT_FALSE(w.scanTimerRunning());
    EXPECT_EQ(net.pinged().size(), 256);
    EXPECT_EQ(w.pbProgress->value(), 256);
    EXPECT_EQ(rows(w.lwList), (QStringList{"192.168.1.44", "192.168.1.45", "192.168.1.47", "192.168.1.48"}));
    EXPECT_EQ(w.lblScanning->text(), "Possible Faelite devices found:");

    // Nothing selected: Update opens nothing.
    QTest::mouseClick(w.pbUpdate, Qt::LeftButton);
    EXPECT_TRUE(opened.urls.isEmpty());
    // The page address is built from the text of the chosen row, here 192.168.1.44.
    w.lwList->setCurrentRow(0);
    QTest::mouseClick(w.pbUpdate, Qt::LeftButton);
    EXPECT_EQ(opened.urls, QStringList{"http://192.168.1.44/firmware"});
}

TEST(WirelessMachineWizard, AnEmptySweepEndsWithItsRowAndUpdateLeavesIt)
{
    struct Case
    {
        // A factory and not a finished wizard, because each wizard has to be built inside the
        // loop, after the fake network of its own round.
        std::function<std::unique_ptr<WirelessMachineWizard>()> make;
        const char *caption;
        const char *title;
    };
    const Case cases[] = {
        {[] { return std::make_unique<FaeliteWirelessWizard>(); }, "Possible Faelite devices found:",
         "Faelite WiFi scanner"},
        {[] { return std::make_unique<Tessaly2WirelessWizard>(); }, "Possible Tessaly2 devices found:",
         "Tessaly 2 WiFi scanner"},
    };
    for (const Case &c : cases) {
        // Adds the caption to failure messages, which shows the wizard concerned.
        SCOPED_TRACE(c.caption);
        FakeNeighbours net;
        net.useInterface("10.0.0.2");
        net.endAtOnce = true;
        // The table is not empty: its one neighbour has a foreign MAC, so the empty result comes
        // from the prefix check.
        net.arpTable = "  10.0.0.1          00-11-22-33-44-55     dynamic\n";
        Opened opened;
        std::unique_ptr<WirelessMachineWizard> w = c.make();
        EXPECT_EQ(w->windowTitle(), c.title);
        w->show();
        w->next();
        sweepToEnd(*w);
        EXPECT_EQ(rows(w->lwList), QStringList{"(none found)"});
        EXPECT_EQ(w->lblScanning->text(), c.caption);
        // The message row can be selected like a device, but its text must not be made into an
        // address.
        w->lwList->setCurrentRow(0);
        QTest::mouseClick(w->pbUpdate, Qt::LeftButton);
        EXPECT_TRUE(opened.urls.isEmpty());
    }
    // No address of our own: nothing is pinged, the sweep ends at once.
    FakeNeighbours net;
    // This MAC would match, yet it must not be listed, because without an address of our own there
    // is no subnet to sweep.
    net.arpTable = "  10.0.0.9          24-0a-c4-01-02-03     dynamic\n";
    Tessaly2WirelessWizard w;
    w.show();
    w.next();
    // No tick was made, so the sweep ended within next().
    EXPECT_FALSE(w.scanTimerRunning());
    EXPECT_EQ(net.started(), 0);
    EXPECT_EQ(rows(w.lwList), QStringList{"(none found)"});
    EXPECT_EQ(w.lblScanning->text(), "Possible Tessaly2 devices found:");
}

TEST(WirelessMachineWizard, ScanAgainRestartsTheCountAndLaterTicksReapTheEarlierPings)
{
    FakeNeighbours net; // pings that run until the test ends them
    net.useInterface("10.0.0.2");
    FaeliteWirelessWizard w;
    w.show();
    w.next();
    w.sweepTick();
    w.sweepTick();
    // Two ticks of ten pings each.
    ASSERT_EQ(w.sweep().nextHost(), 20u);
    QTest::mouseClick(w.pbRescan, Qt::LeftButton);
    EXPECT_EQ(w.sweep().nextHost(), 0u);
    // Starting again resets the count only; the twenty pings of the first sweep are still running.
    EXPECT_EQ(w.sweep().runningPings(), 20);
    // The timer goes on while page 0 is shown.
    w.back();
    EXPECT_TRUE(w.scanTimerRunning());
    net.endAll();
    w.sweepTick();
    // This tick reaped the twenty ended pings and started ten new ones. Without the reaping there
    // would be thirty.
    EXPECT_EQ(w.sweep().runningPings(), 10);
    EXPECT_EQ(w.sweep().nextHost(), 10u);
    // Entries 0 to 19 belong to the first sweep, so entry 20 is the first ping of the second and
    // is back at the subnet's first address.
    EXPECT_EQ(net.pinged().value(20), "10.0.0.0");
}

// The system's tools, inside the namespace only: a neighbour planted on va
// with a module's MAC is found by a real sweep of 10.231.0.0/24, and none of
// the addresses that never answered is listed.
TEST(NetNs, TheWirelessWizardFindsAPlantedModuleWithTheRealTools)
{
    if (!fakes::inLauncherNamespace({"lo", "va", "vb"}))
        GTEST_SKIP() << "needs the namespace of scripts/netns-run.sh";
    neighbour::setSystemDefaults(true);
    // Puts the setting back however the test ends, so later tests get the fakes' defaults again.
    struct Restore
    {
        ~Restore() { neighbour::setSystemDefaults(false); }
    } restore;
    // "replace" works whether or not the entry exists, and a permanent entry neither expires nor
    // needs an answer from the address.
    ASSERT_EQ(QProcess::execute("ip", {"neigh", "replace", "10.231.0.7", "lladdr", "24:0a:c4:12:34:56", "dev",
                                       "va", "nud", "permanent"}),
              0);
    FaeliteWirelessWizard w;
    w.tickPeriodMs = 20;
    w.show();
    w.next();
    // Real pings take real time, hence a limit of 90 seconds.
    ASSERT_TRUE(processUntil([&] { return !w.scanTimerRunning(); }, 90000));
    // Shifting by 8 drops the last byte, so this compares 10.231.0 alone.
    EXPECT_EQ(w.sweep().base() >> 8, (10u << 16) | (231u << 8) | 0u);
    EXPECT_EQ(rows(w.lwList), QStringList{"10.231.0.7"});
    // The kernel asked for the others too; they stay incomplete and unlisted.
    EXPECT_GT(neighbour::readNeighbourTable().count("10.231.0."), 10);
}
