// The bridge discovery wizard on a fake network: the sweep's pings and the
// neighbour table come from FakeNeighbours, and the bridges are relay fakes
// on port 5005 of loopback addresses of their own (the port is fixed, so no
// two tests share an address), one carrying a Ruida core, one whose core is
// silent, and addresses where nothing listens.

#include "ui/wizards/network/bridgediscoverywizard.h"

#include "CoreGui/laser/connection/connection_tcp.h"
#include "fakes/fakeneighbours.h"
#include "tests/ui/wizards/network/bridgerig.h"
#include "tests/CoreGui/laser/connection/connectionlogcapture.h"
#include "tests/support/waitfor.h"
#include "ui/help/desktopurl.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Clicks the wizard from page to page like a user and checks its tree, buttons and foundDevice()
// as a scan runs and ends. WizardRig sets up the fake network before it builds the wizard. A test
// fills arpTable, shows the wizard, presses Next twice to start the scan and waits for the scan
// timer to stop. Two tests go below the pages: one calls checkArpTable() by hand, the other calls
// sweepTick() and then destroys the wizard in the middle of a scan.
QStringList row(QTreeWidget *tree, int i)
{
    QTreeWidgetItem *item = tree->topLevelItem(i);
    // An index out of range gives an empty list. Callers read cells with value(n), so a missing
    // row fails its comparison instead of crashing the test.
    return item ? QStringList{item->text(0), item->text(1), item->text(2)} : QStringList();
}

// Returns the first row whose third column is the address, or -1. Passing -1 on to row() is
// harmless: it gives the empty list.
int rowOf(QTreeWidget *tree, const QString &address)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(2) == address)
            return i;
    return -1;
}

void clickRow(QTreeWidget *tree, int i)
{
    QTreeWidgetItem *item = tree->topLevelItem(i);
    // The assertion leaves only this helper, so the calling test goes on after the failure.
    ASSERT_NE(item, nullptr);
    const QRect r = tree->visualItemRect(item);
    // visualItemRect() is in the viewport's coordinates, and an item view takes its clicks there,
    // so the event goes to the viewport and not to the tree.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
}

struct WizardRig
{
    WizardRig()
    {
        net.useInterface("192.168.1.57");
        // The fake pings end by themselves, so the length of a scan depends on the ticks and the
        // probes alone.
        net.endAtOnce = true;
        wizard = std::make_unique<BridgeDiscoveryWizard>();
        // Set before any page is shown, so the scan already starts with the short period.
        wizard->tickPeriodMs = 5;
    }
    // Waits (bounded) until the running scan has ended.
    bool scanEnds(int ms = kHangMs)
    {
        return processUntil([this] { return !wizard->scanTimerRunning(); }, ms);
    }
    void next() { QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton); }
    QAbstractButton *finish() { return wizard->button(QWizard::FinishButton); }
    QAbstractButton *nextButton() { return wizard->button(QWizard::NextButton); }

    // Declared before the wizard and so destroyed after it: the fake network is still there while
    // the wizard's destructor runs.
    FakeNeighbours net;
    std::unique_ptr<BridgeDiscoveryWizard> wizard;
};

} // namespace

TEST(BridgeDiscoveryWizard, FindsBridgesWithAndWithoutALaserAndHandsBackTheChosenOne)
{
    RuidaBridge ruida("127.0.0.31", 600000, 400000);
    // 599900 and 300500 micrometres are 599.9 and 300.5 mm. Rounding would turn the width into
    // 600, so the 599 expected below can only come from cutting.
    RuidaBridge narrow("127.0.0.34", 599900, 300500);
    // Without both listeners the scan would fail later with a far less clear message.
    ASSERT_TRUE(ruida.peer.listening() && narrow.peer.listening());
    WizardRig rig;
    rig.net.arpTable = arpLines({"127.0.0.31", "127.0.0.33", "127.0.0.34"}); // .33: nothing listens
    BridgeDiscoveryWizard &w = *rig.wizard;
    EXPECT_EQ(w.windowTitle(), "Bridge Discovery Wizard");
    EXPECT_EQ(w.size(), QSize(792, 396));
    w.show();
    EXPECT_EQ(w.currentId(), 0);
    rig.next();
    EXPECT_EQ(w.currentId(), 1);
    EXPECT_TRUE(rig.nextButton()->isEnabled());
    rig.next();
    ASSERT_EQ(w.currentId(), 2);
    // Read before the event loop gets to run the scan, while the placeholder row is still the
    // first one.
    EXPECT_EQ(row(w.tvDevices, 0).value(0), "Checking found devices...");
    EXPECT_FALSE(rig.nextButton()->isEnabled());
    ASSERT_TRUE(rig.scanEnds());

    EXPECT_EQ(w.lblScanStatus->text(), "Network scan complete.");
    // One ping for each value of the last byte, 0 to 255, in the subnet of 192.168.1.57.
    EXPECT_EQ(rig.net.pinged().size(), 256);
    // The range is twice the 256 pings, so counting each ping once would leave the bar half full.
    EXPECT_EQ(w.pbProgress->maximum(), 512);
    EXPECT_EQ(w.pbProgress->value(), 512);
    ASSERT_EQ(w.tvDevices->topLevelItemCount(), 2);
    // Rows are found by address and not by index, so the test does not rest on which bridge was
    // listed first.
    EXPECT_EQ(row(w.tvDevices, rowOf(w.tvDevices, "127.0.0.31")),
              (QStringList{"Ruida 644XG (600mm x 400mm)", "Vantor Bridge", "127.0.0.31"}));
    // Sizes are cut toward zero.
    EXPECT_EQ(row(w.tvDevices, rowOf(w.tvDevices, "127.0.0.34")).value(0), "Ruida 644XG (599mm x 300mm)");
    // The refused address was probed once and never listed.
    EXPECT_EQ(rowOf(w.tvDevices, "127.0.0.33"), -1);
    EXPECT_TRUE(w.testedAddresses().contains("127.0.0.33"));
    EXPECT_EQ(w.pendingProbes(), 0);
    // The first row found is selected by itself, with its buttons.
    ASSERT_EQ(w.tvDevices->selectedItems().size(), 1);
    EXPECT_EQ(w.tvDevices->indexOfTopLevelItem(w.tvDevices->selectedItems().first()), 0);
    EXPECT_TRUE(rig.finish()->isVisible());

    // Either bridge may hold the row that was selected by itself, so the one expected from
    // foundDevice() is clicked explicitly.
    clickRow(w.tvDevices, rowOf(w.tvDevices, "127.0.0.31"));
    EXPECT_TRUE(rig.finish()->isVisible());
    EXPECT_TRUE(rig.finish()->isEnabled());
    EXPECT_EQ(rig.finish()->text(), "Add Device");
    EXPECT_FALSE(rig.nextButton()->isVisible());
    QTest::mouseClick(rig.finish(), Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    const FoundDevice &found = w.foundDevice();
    EXPECT_EQ(found.deviceType, "Ruida");
    EXPECT_EQ(found.address, "127.0.0.31");
    EXPECT_FLOAT_EQ(found.width, 600.0f);
    EXPECT_FLOAT_EQ(found.height, 400.0f);
    EXPECT_EQ(found.description, "Ruida 644XG");
    EXPECT_EQ(found.connectionType, 4);
    EXPECT_EQ(w.address(), "127.0.0.31");
}

TEST(BridgeDiscoveryWizard, ABridgeAloneLeadsToTheNoLaserPageAndIsAcceptedThere)
{
    // The relay accepts connections but its core gives no answers, so the two zero sizes are never
    // reported.
    RuidaBridge silent("127.0.0.32", 0, 0, true);
    ASSERT_TRUE(silent.peer.listening());
    WizardRig rig;
    rig.net.arpTable = arpLines({"127.0.0.32"});
    BridgeDiscoveryWizard &w = *rig.wizard;
    w.show();
    rig.next();
    rig.next();
    ASSERT_TRUE(rig.scanEnds());
    EXPECT_EQ(row(w.tvDevices, 0), (QStringList{"No Laser Connected", "Vantor Bridge", "127.0.0.32"}));
    // At least one connection was accepted, so the row's text comes from a bridge that was reached
    // and not from a refused address.
    EXPECT_GE(silent.peer.accepted(), 1);
    // Selected by itself: no Finish, Next reads "Continue".
    EXPECT_FALSE(rig.finish()->isVisible());
    EXPECT_TRUE(rig.nextButton()->isVisible());
    EXPECT_TRUE(rig.nextButton()->isEnabled());
    EXPECT_EQ(rig.nextButton()->text(), "Continue");
    rig.next();
    ASSERT_EQ(w.currentId(), 3);
    // Asserted, not just expected, because the click on the next line needs a visible button.
    ASSERT_TRUE(rig.finish()->isVisible());
    QTest::mouseClick(rig.finish(), Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.foundDevice().address, "127.0.0.32");
    // With no laser the type stays empty and the size zero, while the address is still handed
    // back.
    EXPECT_EQ(w.foundDevice().deviceType, "");
    EXPECT_EQ(w.foundDevice().width, 0.0f);
    EXPECT_EQ(w.foundDevice().description, "No Laser Connected");
}

TEST(BridgeDiscoveryWizard, AnEmptyScanEndsWithItsRowAndGoingBackStartsAFreshOne)
{
    // This bridge listens from the start but is not in the neighbour table yet, so the first scan
    // must miss it: only addresses from the table are probed.
    RuidaBridge ruida("127.0.0.35", 600000, 400000);
    ASSERT_TRUE(ruida.peer.listening());
    WizardRig rig;
    BridgeDiscoveryWizard &w = *rig.wizard;
    w.show();
    rig.next();
    rig.next();
    ASSERT_TRUE(rig.scanEnds());
    ASSERT_EQ(w.tvDevices->topLevelItemCount(), 1);
    EXPECT_EQ(row(w.tvDevices, 0).value(0), "No Vantor Bridge devices found.");
    // The only row is a message. Choosing it must not offer a device, so Finish stays hidden and
    // Next disabled.
    clickRow(w.tvDevices, 0);
    EXPECT_FALSE(rig.finish()->isVisible());
    EXPECT_FALSE(rig.nextButton()->isEnabled());
    EXPECT_EQ(rig.nextButton()->text(), "Add Device");

    // Back to the set-up page and forward again: a new scan from nothing.
    rig.net.arpTable = arpLines({"127.0.0.35"});
    // The table was changed before leaving the page, so the next scan sees the new address from
    // its first check.
    QTest::mouseClick(w.button(QWizard::BackButton), Qt::LeftButton);
    ASSERT_EQ(w.currentId(), 1);
    EXPECT_FALSE(w.scanTimerRunning());
    EXPECT_EQ(rig.nextButton()->text(), "Next");
    rig.next();
    EXPECT_EQ(row(w.tvDevices, 0).value(0), "Checking found devices...");
    // Checked before waiting for the scan: both lists must already be empty, or results of the
    // earlier scan would mix with the new ones.
    EXPECT_TRUE(w.foundDevices().isEmpty());
    EXPECT_TRUE(w.testedAddresses().isEmpty());
    ASSERT_TRUE(rig.scanEnds());
    EXPECT_EQ(row(w.tvDevices, 0).value(2), "127.0.0.35");
    EXPECT_EQ(w.foundDevices().size(), 1);

    // Without any address of our own nothing is pinged and the scan is over.
    rig.net.interfaces.clear();
    // started() goes on counting over the scans of this test, so the number so far is kept and
    // compared.
    const int pings = rig.net.started();
    QTest::mouseClick(w.button(QWizard::BackButton), Qt::LeftButton);
    rig.next();
    // There is no wait here: the scan has to be over by the time the click on Next returns.
    EXPECT_FALSE(w.scanTimerRunning());
    EXPECT_EQ(rig.net.started(), pings);
    EXPECT_EQ(row(w.tvDevices, 0).value(0), "No Vantor Bridge devices found.");
    EXPECT_EQ(w.lblScanStatus->text(), "Network scan complete.");
}

TEST(BridgeDiscoveryWizard, TenProbesAtATimeAndARefusedAddressIsPurgedAndNotProbedAgain)
{
    // No rig, no interface and no page here. checkArpTable() is called directly, so the test
    // decides when each check happens.
    FakeNeighbours net;
    QStringList addresses;
    // 50 to 60 is eleven addresses, one more than are probed at a time.
    for (int i = 50; i <= 60; ++i) // nothing listens on these
        addresses << QStringLiteral("127.0.0.%1").arg(i);
    net.arpTable = arpLines(addresses);
    BridgeDiscoveryWizard w;
    // Created before the first check, because the counts at the end need the log lines of every
    // check.
    LogCapture log;
    w.checkArpTable();
    // The first ten, .50 to .59, are being probed. The log shows that .60 was noticed but is still
    // waiting for room.
    EXPECT_EQ(w.testedAddresses(), addresses.mid(0, 10));
    EXPECT_TRUE(log.lines().contains("Found new device - 127.0.0.60"));
    EXPECT_FALSE(log.lines().contains("Added to tests - 127.0.0.60"));
    // Refusals purge their probes at the next checks; the eleventh is probed
    // once there is room.
    for (int i = 0; i < 100 && (w.pendingProbes() > 0 || w.testedAddresses().size() < 11); ++i) {
        // The wait runs the event loop so that refusals can arrive; the check after it purges them
        // and fills the free places. A hundred rounds of 10 ms bound the loop at about a second.
        QTest::qWait(10);
        w.checkArpTable();
    }
    EXPECT_EQ(w.testedAddresses(), addresses);
    EXPECT_EQ(w.pendingProbes(), 0);
    // One purge for each of the eleven addresses.
    EXPECT_EQ(log.lines().filter("test purged - ").size(), 11);
    EXPECT_TRUE(w.foundDevices().isEmpty());
    // Nothing new and nothing pending: the next check finds the table idle
    // and probes nobody again.
    w.checkArpTable();
    // The log covers the whole test, so a total still at eleven means the last check added none.
    EXPECT_EQ(log.lines().filter("Added to tests - ").size(), 11);
}

TEST(BridgeDiscoveryWizard, TheConfigurationPageOpensInTheBrowserAndDestructionClearsProbesThenPings)
{
    QStringList opened;
    setDesktopUrlOpener([&](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    WizardRig rig;
    rig.net.endAtOnce = false; // pings that run until killed
    BridgeDiscoveryWizard &w = *rig.wizard;
    EXPECT_EQ(w.label_7->text(), "If using a mobile device to configure the bridge,\nbrowse to http://192.168.4.1");
    w.show();
    rig.next();
    QTest::mouseClick(w.pbLaunchConfig, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"http://192.168.4.1"});
    // The opener writes to a local list, so it is removed before that list goes out of scope.
    setDesktopUrlOpener({});

    rig.next();
    ASSERT_TRUE(w.scanTimerRunning());
    // A tick by hand makes sure that pings are running. The timer is active as well, so the next
    // line asks for at least ten and not for an exact number.
    w.sweepTick();
    ASSERT_GE(rig.net.running(), 10);
    LogCapture log;
    // Destroys the wizard in the middle of the scan. The reference w dangles from here on, while
    // rig.net lives on and can still be asked about its launches.
    rig.wizard.reset();
    // The log must show the probes cleared before the processes.
    EXPECT_EQ(log.lines().filter("Clearing").mid(0, 2), (QStringList{"Clearing tests", "Clearing processes"}));
    for (const auto &l : rig.net.launches) {
        EXPECT_TRUE(l->killed);
        EXPECT_TRUE(l->deleted);
    }
}
