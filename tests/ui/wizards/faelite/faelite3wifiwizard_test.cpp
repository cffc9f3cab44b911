// The Faelite Pro's Wi-Fi join against the real protocol on the fake
// firmware, whose card console answers the scan and the join as the machine
// does, in a status line.

#include "ui/wizards/faelite/faelite3wifiwizard.h"

#include "CoreGui/laser/faelite/faelitecardrig.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "support/waitfor.h"
#include "tests/fakes/recordingprotocol.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using faelitetest::CardRig;

namespace {

// Counts the device-list refreshes (1037) sent to the window.
struct ReselectCounter : QObject
{
    ReselectCounter() { LaserEvent::setReceiver(this); }
    ~ReselectCounter() override { LaserEvent::setReceiver(nullptr); }
    bool event(QEvent *e) override
    {
        if (int(e->type()) == ReselectDevice)
            ++count;
        return true;
    }
    int count = 0;
};

struct ProRig
{
    ProRig()
    {
        rig.protocol.settleSteps = 1;
        started = rig.start();
        appState().protocol = &rig.protocol;
        appState().device = &rig.device;
        rig.device.connectionTypeId = 1;
        rig.device.info = QStringLiteral("ttyFake");
        rig.card.script("WIFI-SCAN", "<Idle|NETSCAN:HomeNet,Office,,Guest>");
    }
    ~ProRig()
    {
        appState().protocol = nullptr;
        appState().device = nullptr;
    }
    // The raw bytes that reached the fake since from.
    QByteArray receivedSince(qsizetype from) const { return rig.fake->grbl.received().mid(from); }

    CardRig<Protocol_Faelite3> rig;
    bool started = false;
};

QAbstractButton *next(Faelite3WifiWizard &w)
{
    return w.button(QWizard::NextButton);
}

// Shows the wizard and waits for the scan's list.
bool scanned(Faelite3WifiWizard &wizard)
{
    wizard.show();
    return processUntil([&] { return wizard.currentId() == 1; }, kHangMs);
}

void chooseAndType(Faelite3WifiWizard &wizard, int row, const QString &password)
{
    QListWidget *list = wizard.lwNetworkList;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    QTest::mouseClick(next(wizard), Qt::LeftButton);
    QTest::keyClicks(wizard.lePassword, password);
    QTest::mouseClick(next(wizard), Qt::LeftButton);
}

} // namespace

TEST(Faelite3WifiWizard, ScanJoinAndSwitchTheDeviceToTheReportedAddress)
{
    ProRig pro;
    ASSERT_TRUE(pro.started);
    ReselectCounter refreshes;
    pro.rig.card.script("WIFI-JOIN:", "<Idle|NETJOIN:Success,192.168.1.77,HomeNet>");
    const qsizetype from = pro.rig.fake->grbl.received().size();
    Faelite3WifiWizard wizard;
    ASSERT_TRUE(scanned(wizard));
    ASSERT_TRUE(pro.rig.idle()); // the scan's "ok" follows its list
    EXPECT_EQ(pro.receivedSince(from), QByteArray("WIFI-SCAN\n"));
    ASSERT_EQ(wizard.lwNetworkList->count(), 4);
    const QStringList rows{wizard.lwNetworkList->item(0)->text(), wizard.lwNetworkList->item(1)->text(),
                           wizard.lwNetworkList->item(2)->text(), wizard.lwNetworkList->item(3)->text()};
    EXPECT_EQ(rows, (QStringList{"HomeNet", "Office", "", "Guest"}));
    EXPECT_FALSE(wizard.watching());

    // A password is needed before Next.
    QListWidget *list = wizard.lwNetworkList;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_TRUE(next(wizard)->isEnabled());
    QTest::mouseClick(next(wizard), Qt::LeftButton);
    ASSERT_EQ(wizard.currentId(), 2);
    EXPECT_EQ(wizard.lblEnterPw->text(), "Enter the network password for HomeNet and click 'Next':");
    EXPECT_FALSE(next(wizard)->isEnabled());
    EXPECT_EQ(wizard.lePassword->echoMode(), QLineEdit::Password);
    QTest::keyClick(wizard.lePassword, 's');
    EXPECT_TRUE(next(wizard)->isEnabled());
    QTest::keyClick(wizard.lePassword, Qt::Key_Backspace);
    EXPECT_FALSE(next(wizard)->isEnabled());
    QTest::keyClicks(wizard.lePassword, "secret");
    const qsizetype beforeJoin = pro.rig.fake->grbl.received().size();
    QTest::mouseClick(next(wizard), Qt::LeftButton);
    ASSERT_EQ(wizard.currentId(), 3);

    ASSERT_TRUE(processUntil([&] { return !wizard.watching(); }, kHangMs));
    // One line end: the protocol's own.
    EXPECT_EQ(pro.receivedSince(beforeJoin), QByteArray("WIFI-JOIN:HomeNet,secret\n"));
    EXPECT_EQ(wizard.lblConnectMsg->text(), "Connection successful");
    EXPECT_TRUE(wizard.lblConnectStatus->text().isEmpty());
    EXPECT_EQ(pro.rig.device.connectionTypeId, 3);
    EXPECT_EQ(pro.rig.device.info, "192.168.1.77");
    EXPECT_EQ(refreshes.count, 1);
}

// The join's answer read field by field: its status compared whole, then
// the address. Only "Success" (any case) with a dotted address switches the
// device; any other status, or a success without a usable address, is a
// failure the page shows, with Retry, and the device keeps its connection.
// No answer, or another network line, keeps the page waiting.
TEST(Faelite3WifiWizard, TheJoinsStatusIsReadAsItsOwnField)
{
    ProRig pro;
    ASSERT_TRUE(pro.started);
    ReselectCounter refreshes;
    Faelite3WifiWizard wizard;
    ASSERT_TRUE(scanned(wizard));
    ASSERT_TRUE(pro.rig.idle());
    chooseAndType(wizard, 1, "pw,1");
    ASSERT_EQ(wizard.currentId(), 3);
    ASSERT_TRUE(pollUntil([&] { return pro.rig.card.commands().contains("WIFI-JOIN:Office,pw,1"); }, kHangMs));
    ASSERT_TRUE(pro.rig.idle());
    const QString password = "Connection failed - Password likely incorrect";
    const QString noAddress = "Connection failed - the machine reported no network address";
    const QString waiting = "Attempting connection...";
    const struct
    {
        QByteArray reply; // empty: the machine answers the join with no network line
        QString message;
        bool failed;
    } cases[] = {
        {"NETINF:Success,10.0.0.9,Net", waiting, false},
        {"", waiting, false},
        {"NETJOIN:Unsuccessful,10.0.0.5,HomeNet", password, true},
        {"NETJOIN:", password, true}, // an empty answer
        {"NETJOIN:Fail", password, true},
        {"NETJOIN:FAIL", password, true},
        {"NETJOIN:Success", noAddress, true},
        {"NETJOIN:Success,,HomeNet", noAddress, true},
        {"NETJOIN:Success,192.168.1.300,Net", noAddress, true},
        {"NETJOIN:Success,10.1.2,Net", noAddress, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply.constData());
        pro.rig.card.script("WIFI-JOIN:", c.reply.isEmpty() ? QByteArray() : "<Idle|" + c.reply + ">");
        // Retry the join: back to the password page and on again.
        wizard.back();
        ASSERT_EQ(wizard.currentId(), 2);
        const qsizetype from = pro.rig.fake->grbl.received().size();
        const int joins = pro.rig.card.commands().count("WIFI-JOIN:Office,pw,1");
        wizard.next();
        ASSERT_TRUE(processUntil(
            [&] {
                return c.reply.isEmpty() ? pro.rig.card.commands().count("WIFI-JOIN:Office,pw,1") > joins
                                         : pro.rig.protocol.networkReply() == c.reply;
            },
            kHangMs));
        ASSERT_TRUE(pro.rig.idle());
        processFor(3 * Faelite3WifiWizard::kTickMs);
        // A comma inside the password goes out as it stands.
        EXPECT_EQ(pro.receivedSince(from), QByteArray("WIFI-JOIN:Office,pw,1\n"));
        EXPECT_EQ(pro.rig.device.connectionTypeId, 1);
        EXPECT_EQ(pro.rig.device.info, "ttyFake");
        EXPECT_EQ(refreshes.count, 0);
        EXPECT_EQ(wizard.watching(), !c.failed);
        EXPECT_EQ(wizard.pbRetryPassword->isEnabled(), c.failed);
        EXPECT_EQ(wizard.lblConnectMsg->text(), c.message);
    }

    // Retry goes back to the password page, where an edit opens Next again;
    // one comma is enough for a success, the address being the field after
    // the status.
    pro.rig.card.script("WIFI-JOIN:", "<Idle|NETJOIN:SUCCESS,10.0.0.5>");
    QTest::mouseClick(wizard.pbRetryPassword, Qt::LeftButton);
    ASSERT_EQ(wizard.currentId(), 2);
    QTest::keyClicks(wizard.lePassword, "2");
    QTest::mouseClick(next(wizard), Qt::LeftButton);
    ASSERT_EQ(wizard.currentId(), 3);
    ASSERT_TRUE(processUntil([&] { return !wizard.watching(); }, kHangMs));
    EXPECT_TRUE(pro.rig.card.commands().contains("WIFI-JOIN:Office,pw,12"));
    EXPECT_EQ(wizard.lblConnectMsg->text(), "Connection successful");
    EXPECT_EQ(pro.rig.device.connectionTypeId, 3);
    EXPECT_EQ(pro.rig.device.info, "10.0.0.5");
    EXPECT_EQ(refreshes.count, 1);
}

TEST(Faelite3WifiWizard, RetryScanResendsAfterTheWaitAndOnlyToAFaelitePro)
{
    ProRig pro;
    ASSERT_TRUE(pro.started);
    pro.rig.card.script("WIFI-SCAN", {}); // the machine stays silent
    {
        Faelite3WifiWizard wizard;
        wizard.retryAfterMs = 0;
        const qsizetype from = pro.rig.fake->grbl.received().size();
        wizard.show();
        EXPECT_FALSE(wizard.pbRetryScan->isEnabled());
        wizard.watchReply();
        EXPECT_EQ(wizard.lblScanProgress->text(), ".");
        wizard.watchReply();
        wizard.watchReply();
        EXPECT_EQ(wizard.lblScanProgress->text(), "...");
        wizard.watchReply();
        EXPECT_EQ(wizard.lblScanProgress->text(), ".");
        ASSERT_TRUE(wizard.pbRetryScan->isEnabled());
        // The user's Retry comes seconds later, once the first scan was taken.
        ASSERT_TRUE(pollUntil([&] { return pro.rig.card.commands().contains("WIFI-SCAN"); }, kHangMs));
        ASSERT_TRUE(pro.rig.idle());
        QTest::mouseClick(wizard.pbRetryScan, Qt::LeftButton);
        EXPECT_FALSE(wizard.pbRetryScan->isEnabled());
        ASSERT_TRUE(pollUntil([&] { return pro.receivedSince(from) == "WIFI-SCAN\nWIFI-SCAN\n"; }, kHangMs))
            << pro.receivedSince(from).constData();
        EXPECT_EQ(wizard.currentId(), 0);
    }
    {
        // The full wait, unshortened, keeps Retry off.
        Faelite3WifiWizard wizard;
        wizard.show();
        wizard.watchReply();
        EXPECT_FALSE(wizard.pbRetryScan->isEnabled());
        EXPECT_EQ(Faelite3WifiWizard::kRetryAfterMs, 15000);
    }

    // Another machine type hears nothing, neither at the scan nor at Retry.
    RecordingProtocol other(QStringLiteral("Faelite 2 / Core"));
    appState().protocol = &other;
    Faelite3WifiWizard wizard;
    wizard.retryAfterMs = 0;
    wizard.show();
    wizard.watchReply();
    ASSERT_TRUE(wizard.pbRetryScan->isEnabled());
    QTest::mouseClick(wizard.pbRetryScan, Qt::LeftButton);
    EXPECT_TRUE(other.calls.isEmpty()) << other.calls.join("; ").toStdString();
    EXPECT_EQ(wizard.currentId(), 0);
}

// The G-code base's network reply: the Faelite Pro's thread keeps the last
// network line of a status report until it is cleared; another G-code
// machine's thread keeps none, and without a thread there is none.
TEST(GCodeNetworkReply, OnlyTheFaeliteProKeepsItsNetworkLine)
{
    gcodetest::Owner<Protocol_Faelite3> unconnected;
    EXPECT_TRUE(unconnected.networkReply().isEmpty());
    unconnected.clearNetworkReply();

    ProRig pro;
    ASSERT_TRUE(pro.started);
    pro.rig.protocol.sendCommand("WIFI-SCAN", false);
    ASSERT_TRUE(pollUntil([&] { return !pro.rig.protocol.networkReply().isEmpty(); }, kHangMs));
    EXPECT_EQ(pro.rig.protocol.networkReply(), QByteArray("NETSCAN:HomeNet,Office,,Guest"));
    pro.rig.protocol.clearNetworkReply();
    EXPECT_TRUE(pro.rig.protocol.networkReply().isEmpty());

    CardRig<Protocol_Faelite2> model2;
    model2.protocol.settleSteps = 1;
    ASSERT_TRUE(model2.start());
    model2.card.script("WIFI-SCAN", "<Idle|NETSCAN:HomeNet>");
    model2.protocol.sendCommand("WIFI-SCAN", false);
    ASSERT_TRUE(pollUntil([&] { return model2.card.commands().contains("WIFI-SCAN"); }, kHangMs));
    ASSERT_TRUE(model2.idle());
    EXPECT_TRUE(model2.protocol.networkReply().isEmpty());
}
