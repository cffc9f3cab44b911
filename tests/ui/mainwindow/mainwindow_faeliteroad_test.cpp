// The Faelite dialogs as a user reaches them: a Faelite device chosen in the
// real window's device list, on the fake firmware with the card console,
// the menu action triggered and the dialog it opens used through its
// buttons; the bytes the machine receives are checked.

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "fakes/faelite/fakefaelitecard.h"
#include "fakes/fakegrbl.h"
#include "fakes/tcppeer.h"
#include "support/gcodestreamready.h"
#include "support/waitfor.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/wizards/faelite/faelite2testfire.h"
#include "ui/wizards/faelite/faelite3wifiwizard.h"
#include "ui/wizards/faelite/faelitecalibratewizard.h"
#include "ui/wizards/faelite/faelitelenscleanwizard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class FaeliteRoad : public DeviceWindowTest
{
protected:
    void TearDown() override
    {
        activate(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setSerialPortLister({});
        DeviceWindowTest::TearDown();
    }

    // The Faelite of that type chosen in the device list, connected and idle.
    Protocol_GCode_Base *connect(const QString &type, int bytesPerSecond = 0)
    {
        machine = std::make_unique<FakeGrblPty>(bytesPerSecond);
        card.install(machine->grbl);
        const SerialPortRecord port = machine->record(8137, 33241);
        setSerialPortLister([port] { return QList<SerialPortRecord>{port}; });
        device = addDevice(type, 0);
        device->homeOnStartup = false;
        // The tests read the machine's lines; the position poll's queries
        // would come between them.
        device->positionTimerEnable = false;
        device->setSettingBool("EnableDTR", true); // no settle second
        window().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window()));
        EXPECT_TRUE(chooseInDeviceList(device));
        auto *gcode = qobject_cast<Protocol_GCode_Base *>(appState().protocol);
        if (gcode) {
            EXPECT_EQ(gcode->name(), type);
            EXPECT_TRUE(processUntil([&] { return gcodetest::streamIdle(*gcode); }, 20000));
        }
        return gcode;
    }


    // Connect to WIFI from the menu: the first network of the scan, the
    // password "secret", and once the join's answer is in, seen reads the
    // wizard before it closes. Whether the wizard came up.
    bool joinWifi(Protocol_GCode_Base &protocol, const std::function<void(Faelite3WifiWizard &)> &seen)
    {
        return useFromMenu<Faelite3WifiWizard>(form().actionConnect_to_WIFI, [&](Faelite3WifiWizard &w) {
            ASSERT_TRUE(processUntil([&] { return w.currentId() == 1; }, 10000));
            ASSERT_TRUE(processUntil([&] { return !protocol.isBusy(); }, 10000)); // the scan's "ok"
            w.lwNetworkList->setCurrentRow(0);
            QTest::mouseClick(w.button(QWizard::NextButton), Qt::LeftButton);
            QTest::keyClicks(w.lePassword, "secret");
            QTest::mouseClick(w.button(QWizard::NextButton), Qt::LeftButton);
            processUntil([&] { return !w.watching(); }, 10000);
            seen(w);
            w.reject();
        });
    }

    QByteArray sentSince(qsizetype from) const { return machine->grbl.received().mid(from); }
    // The machine's lines since from, without the status queries.
    QList<QByteArray> linesSince(qsizetype from) const { return machine->grbl.lines().mid(from); }

    std::unique_ptr<FakeGrblPty> machine;
    FakeFaeliteCard card;
    LaserDevice *device = nullptr;
};

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

TEST_F(FaeliteRoad, TestFireFiresWithOneLineEndAndSwitchesOffAsItGoes)
{
    Protocol_GCode_Base *protocol = connect(QStringLiteral("Faelite 2 / Core"));
    ASSERT_NE(protocol, nullptr);
    const qsizetype from = machine->grbl.received().size();
    QByteArray whileOpen;
    const bool used = useFromMenu<Faelite2TestFire>(form().actionTest_Fire_Faelite, [&](Faelite2TestFire &dialog) {
        EXPECT_EQ(dialog.protocol(), protocol);
        dialog.sbLaserValue->setValue(12.5);
        click(dialog.pbFireLaser);
        processUntil([&] { return sentSince(from).contains("fire 12.5\n"); }, 10000);
        whileOpen = sentSince(from);
        click(dialog.buttonBox->button(QDialogButtonBox::Close));
    });
    ASSERT_TRUE(used);
    EXPECT_EQ(whileOpen, QByteArray("fire 12.5\n"));
    ASSERT_TRUE(processUntil([&] { return sentSince(from) == "fire 12.5\nfire off\n"; }, 10000))
        << sentSince(from).constData();
}

TEST_F(FaeliteRoad, FocusCalibrationBurnsTheProgramAndWritesTheCardOnFinish)
{
    Protocol_GCode_Base *protocol = connect(QStringLiteral("Faelite 2 / Core"));
    ASSERT_NE(protocol, nullptr);
    QFile resource(QLatin1String(Faelite2CalibrateWizard::kProgram));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    QList<QByteArray> program = resource.readAll().trimmed().split('\n');
    const qsizetype from = machine->grbl.lines().size();
    QList<QByteArray> streamed;
    const bool used =
        useFromMenu<Faelite2CalibrateWizard>(form().actionCalibrate_Your_Faelite2, [&](Faelite2CalibrateWizard &w) {
            QAbstractButton *next = w.button(QWizard::NextButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return next->isEnabled(); }, 5000)); // the machine is there
            for (int page = 0; page < 4; ++page)
                click(next);
            ASSERT_EQ(w.currentId(), 4);
            processUntil([&] { return !protocol->isBusy() && linesSince(from).size() >= program.size(); }, 30000);
            streamed = linesSince(from);
            w.sbCalibrateVertical->setValue(1.0);
            w.sbCalibrateHorizontal->setValue(2.0);
            click(next);
            click(w.button(QWizard::FinishButton));
        });
    ASSERT_TRUE(used);
    // After the card's offset was read, the program whole.
    const qsizetype start = streamed.indexOf(program.first());
    ASSERT_GE(start, 0);
    EXPECT_EQ(streamed.mid(start, program.size()), program);
    EXPECT_EQ(card.file("/sd/focusdata.txt"), QByteArray("{\n    \"CalibrationZOffset\": 1.5\n}\n"));
    EXPECT_TRUE(boxes.isEmpty());
}

// Next on the first page lowers the unit over the bed's middle.
TEST_F(FaeliteRoad, LensCleaningNextMovesTheUnit)
{
    Protocol_GCode_Base *protocol = connect(QStringLiteral("Faelite 2 / Core"));
    ASSERT_NE(protocol, nullptr);
    const qsizetype from = machine->grbl.lines().size();
    QList<QByteArray> first;
    const bool used =
        useFromMenu<FaeliteLensCleanWizard>(form().actionClean_Your_Faelite2_Lens, [&](FaeliteLensCleanWizard &w) {
            QAbstractButton *next = w.button(QWizard::NextButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return next->isEnabled(); }, 5000)); // connected
            click(next);
            EXPECT_EQ(w.currentId(), 1);
            processUntil([&] { return linesSince(from).size() >= 3; }, 20000);
            first = linesSince(from);
            w.reject();
        });
    ASSERT_TRUE(used);
    EXPECT_EQ(first, (QList<QByteArray>{"G0X250Y150", "G0Z-10", "G28.3Z0"}));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FaeliteRoad, WifiJoinSwitchesTheDeviceToTcpAtTheReportedAddress)
{
    TcpPeer peer(false);
    Protocol_GCode_Base *protocol = connect(QStringLiteral("Faelite Pro"));
    ASSERT_NE(protocol, nullptr);
    device->setSettingInt("NetworkPort", peer.port());
    card.script("WIFI-SCAN", "<Idle|NETSCAN:HomeNet,Office>");
    card.script("WIFI-JOIN:", "<Idle|NETJOIN:Success,127.0.0.1,HomeNet>");
    const qsizetype from = machine->grbl.received().size();
    QString message;
    ASSERT_TRUE(joinWifi(*protocol, [&](Faelite3WifiWizard &w) { message = w.lblConnectMsg->text(); }));
    EXPECT_EQ(message, "Connection successful");
    EXPECT_TRUE(sentSince(from).startsWith("WIFI-SCAN\nWIFI-JOIN:HomeNet,secret\n")) << sentSince(from).constData();
    EXPECT_EQ(device->connectionTypeId, 3);
    EXPECT_EQ(device->info, "127.0.0.1");
    // The device list's refresh made the new connection.
    ASSERT_NE(appState().connection, nullptr);
    EXPECT_EQ(appState().connection->connectionType(), 3);
}

// "Unsuccessful" is no success, though it holds "Success" and an address:
// the wizard shows the failure and the device keeps its serial connection.
TEST_F(FaeliteRoad, AnUnsuccessfulWifiJoinKeepsTheDeviceWhereItWas)
{
    Protocol_GCode_Base *protocol = connect(QStringLiteral("Faelite Pro"));
    ASSERT_NE(protocol, nullptr);
    card.script("WIFI-SCAN", "<Idle|NETSCAN:HomeNet,Office>");
    card.script("WIFI-JOIN:", "<Idle|NETJOIN:Unsuccessful,127.0.0.1,HomeNet>");
    const QString before = device->info;
    QString message;
    bool retry = false;
    ASSERT_TRUE(joinWifi(*protocol, [&](Faelite3WifiWizard &w) {
        message = w.lblConnectMsg->text();
        retry = w.pbRetryPassword->isEnabled();
    }));
    EXPECT_EQ(message, "Connection failed - Password likely incorrect");
    EXPECT_TRUE(retry);
    EXPECT_EQ(device->connectionTypeId, 0);
    EXPECT_EQ(device->info, before);
    ASSERT_NE(appState().connection, nullptr);
    EXPECT_NE(appState().connection->connectionType(), 3);
}
