// The window's Re-scan button on a device behind the network bridge: it
// opens the real bridge wizard in scan-only mode on its scanning page, and
// the bridge the user selects becomes the device's address, with the device
// applied again.

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "CoreGui/laser/connection/connection_tcprelay.h"
#include "fakes/fakeneighbours.h"
#include "tests/support/modalhands.h"
#include "tests/ui/wizards/network/bridgerig.h"
#include "ui/wizards/network/bridgediscoverywizard.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

class MainWindowRescan : public DeviceWindowTest
{
};

TEST_F(MainWindowRescan, SelectDeviceOnAFoundBridgeWritesItsAddressIntoTheDevice)
{
    RuidaBridge bridge("127.0.0.36", 600000, 400000);
    ASSERT_TRUE(bridge.peer.listening());
    FakeNeighbours net;
    net.useInterface("192.168.1.57");
    net.endAtOnce = true;
    net.arpTable = arpLines({"127.0.0.36"});

    CapabilityDeviceType type(4);
    LaserDevice *device = addDevice(CapabilityDeviceType::kName, 4);
    window().show();
    ASSERT_TRUE(chooseInDeviceList(device));
    ASSERT_TRUE(form().pbRescan->isVisible());
    RecordingProtocol *before = CapabilityDeviceType::last();
    ASSERT_NE(before, nullptr);

    ModalHands hands;
    hands.answer<BridgeDiscoveryWizard>([](BridgeDiscoveryWizard &wizard) {
        EXPECT_TRUE(wizard.scanOnly());
        EXPECT_EQ(wizard.currentId(), int(BridgeDiscoveryWizard::ScanPage));
        // The timer's handler, as its ticks would run it.
        for (int i = 0; i < 400 && wizard.scanTimerRunning(); ++i) {
            wizard.sweepTick();
            QTest::qWait(1);
        }
        QAbstractButton *finish = wizard.button(QWizard::FinishButton);
        EXPECT_EQ(wizard.tvDevices->topLevelItem(0)->text(2), "127.0.0.36");
        EXPECT_TRUE(finish->isVisible());
        EXPECT_EQ(finish->text(), "Select Device");
        QTest::mouseClick(finish, Qt::LeftButton);
    });
    QTest::mouseClick(form().pbRescan, Qt::LeftButton);
    EXPECT_TRUE(hands.answered());
    EXPECT_EQ(device->info, "127.0.0.36");
    // The device was applied again: a new protocol and a connection to the bridge.
    EXPECT_NE(CapabilityDeviceType::last(), before);
    auto *relay = qobject_cast<Connection_TCP_Relay *>(appState().connection);
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(relay->host(), "127.0.0.36");
}

} // namespace
