// Laser Tools > Machine Settings on the real window: the real dialog reads
// the active controller as it opens, a change typed into the grid goes out
// with Write; once with the recording protocol, once end to end through the
// real GRBL protocol to the fake GRBL on its pseudo-terminal (read, a file
// loaded, write, the backup before it and the reconnect).

#include "tests/ui/mainwindow/grblwindowkit.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "app/core/settingsfolders.h"
#include "fakes/fakegrbl.h"
#include "support/gcodestreamready.h"
#include "support/waitfor.h"
#include "tests/support/modalhands.h"
#include "tests/support/testfiles.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/machinesettings/machinesettings.h"
#include "ui/dialogs/machinesettings/propertygrid.h"

#include "ui_machinesettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

const int32_t kBufferBit = controllerFieldKey(10, 1); // GRBL's "$10" bit 1

class MainWindowMachineSettings : public GrblWindowTest
{
protected:
    void TearDown() override
    {
        setFileDialogHandler({});
        MachineSettings::setVendorWarningArmed(true);
        if (fixture && fixture->window) {
            activate(nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        GrblWindowTest::TearDown();
        setSerialPortLister({});
    }

    // Runs the menu action; act works the dialog once its first read is in
    // and closes it. False when no dialog came up. The first read goes to a
    // machine, so a dialog is given longer before it is closed unanswered.
    bool openFromTheMenu(const std::function<void(MachineSettings &)> &act)
    {
        ModalHands hands(30000);
        hands.answer<MachineSettings>(
            [&act](MachineSettings &dialog) {
                act(dialog);
                if (dialog.isVisible())
                    dialog.reject();
            },
            [](MachineSettings &dialog) { return !dialog.form()->lblStatus->text().isEmpty(); });
        form().actionMachine_Settings->trigger();
        return hands.answered();
    }
    // A GRBL device on the fake, chosen in the device list and idle, with
    // Machine Settings enabled; null when it did not come up.
    Protocol_GCode_Base *connectGrbl(FakeGrblPty &machine, const QString &guid)
    {
        LaserDevice *device = addGrblDevice(machine, QStringLiteral("GRBL"));
        device->guid = guid;
        Protocol_GCode_Base *grbl = chooseIdleGrbl(device);
        if (!grbl)
            return nullptr;
        form().actionMachine_Settings->setEnabled(true);
        return grbl;
    }
    // A saved file that switches the buffer bit on ($10 is 1 on the fake),
    // the answer of every file dialog from now on.
    void offerBufferBitFile(const Protocol_GCode_Base &grbl, const QString &name)
    {
        QJsonObject bit{{"ID", "0xa0001"}, {"Desc", "Status: Show buffer data ($10)"}, {"Value", true}};
        const QString file = fixture->settingsPath(name);
        writeTestFile(file, QJsonDocument(QJsonObject{{"Name", grbl.name()}, {"Settings", QJsonArray{bit}}}).toJson());
        setFileDialogHandler([file](const FileDialogRequest &, int &) { return QStringList{file}; });
    }
    static QWidget *editorOf(MachineSettings &d, QTreeWidgetItem *item)
    {
        PropertyGrid &grid = *d.form()->widget;
        grid.scrollToItem(item);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          QPoint(grid.columnViewportPosition(1) + 5, grid.visualItemRect(item).center().y()));
        return grid.editor();
    }
};

} // namespace

TEST_F(MainWindowMachineSettings, TheMenuActionReadsTheControllerAndWriteSendsTheChange)
{
    CapabilityDeviceType type;
    type.setUp([](RecordingProtocol &p) {
        p.machineSettingsPage = true;
        p.settingsLayout = {makeFlagSetting(kTopGroupKey, "General config", ControllerSettingType::Group),
                            makeNumberSetting(110, "X max rate", ControllerSettingType::Double, 0, 100000, 3),
                            makeNumberSetting(0, "Step pulse time", ControllerSettingType::Int, 1, 255, 0)};
        MachineSettingValues values;
        values.values = {{110, 6000.0}, {0, 10}};
        p.settingsRead = values;
    });
    LaserDevice *device = addDevice(CapabilityDeviceType::kName, 10);
    device->guid = QStringLiteral("SHOP-1");
    activate(device);
    RecordingProtocol *protocol = CapabilityDeviceType::last();
    ASSERT_NE(protocol, nullptr);
    ASSERT_EQ(appState().protocol, protocol);
    ASSERT_TRUE(form().actionMachine_Settings->isVisible());
    form().actionMachine_Settings->setEnabled(true);
    protocol->take();

    QStringList rows;
    const bool opened = openFromTheMenu([&](MachineSettings &d) {
        EXPECT_EQ(d.form()->lblStatus->text(), "Controller settings read successfully");
        QTreeWidgetItem *general = d.form()->widget->topLevelItem(0);
        for (int i = 0; general && i < general->childCount(); ++i)
            rows << general->child(i)->text(0);
        auto *rate = qobject_cast<QDoubleSpinBox *>(editorOf(d, d.propertyOf(110)));
        ASSERT_NE(rate, nullptr);
        rate->setFocus();
        rate->selectAll();
        QTest::keyClicks(rate, "7500");
        QTest::keyClick(rate, Qt::Key_Return);
        QTest::mouseClick(d.form()->pbWrite, Qt::LeftButton);
        QTest::mouseClick(d.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(rows, (QStringList{"X max rate", "Step pulse time"}));
    EXPECT_EQ(protocol->take(), (QStringList{"readMachineSettings()", "writeMachineSettings(110=7500)"}));
    EXPECT_TRUE(boxes.isEmpty()); // written already: OK asks nothing
    EXPECT_EQ(QDir(machineSettingsFolder("SHOP-1")).entryList({"*.vtset"}, QDir::Files).size(), 1);
}

TEST_F(MainWindowMachineSettings, EndToEndOnTheFakeGrbl)
{
    FakeGrblPty machine;
    Protocol_GCode_Base *grbl = connectGrbl(machine, QStringLiteral("GRBL-1"));
    ASSERT_NE(grbl, nullptr);
    offerBufferBitFile(*grbl, QStringLiteral("shop.vtset"));

    Connection *connection = appState().connection;
    ASSERT_NE(connection, nullptr);
    QVariant before, after;
    const bool opened = openFromTheMenu([&](MachineSettings &d) {
        EXPECT_EQ(d.form()->lblStatus->text(), "Controller settings read successfully");
        before = d.values().values.value(kBufferBit);
        QTest::mouseClick(d.form()->pbLoad, Qt::LeftButton);
        EXPECT_TRUE(d.isChanged(kBufferBit));
        QTest::mouseClick(d.form()->pbWrite, Qt::LeftButton);
        EXPECT_EQ(d.form()->lblStatus->text(), "Controller settings written successfully, reconnecting");
        // The machine is back, and a new read shows the bit as written.
        EXPECT_TRUE(pollUntil([&] { return connection->isOpen() && gcodetest::streamIdle(*grbl); }, kHangMs));
        QTest::mouseClick(d.form()->pbRead, Qt::LeftButton);
        after = d.values().values.value(kBufferBit);
        QTest::mouseClick(d.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(before, QVariant(false));
    EXPECT_EQ(after, QVariant(true));
    EXPECT_TRUE(machine.grbl.lines().contains("$10=3"));
    EXPECT_EQ(machine.grbl.settings.value(10), QByteArray("3"));

    // The backup taken before the write holds the bit as it was read.
    const QStringList backups = QDir(machineSettingsFolder("GRBL-1")).entryList({"*.vtset"}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    QFile saved(machineSettingsFolder("GRBL-1") + "/" + backups[0]);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QJsonObject backup = QJsonDocument::fromJson(saved.readAll()).object();
    EXPECT_EQ(backup.value("Name").toString(), grbl->name());
    QJsonValue stored;
    for (const QJsonValue &e : backup.value("Settings").toArray())
        if (e.toObject().value("ID").toString() == "0xa0001")
            stored = e.toObject().value("Value");
    EXPECT_EQ(stored, QJsonValue(false));
}

// OK, "Settings have changed", Yes, and the fake GRBL refuses the setting:
// the dialog stays open with Write's failure text, and Cancel then closes
// it with the controller as it was.
TEST_F(MainWindowMachineSettings, AYesWhoseWriteTheControllerRefusesKeepsTheDialogOpen)
{
    FakeGrblPty machine;
    Protocol_GCode_Base *grbl = connectGrbl(machine, QStringLiteral("GRBL-2"));
    ASSERT_NE(grbl, nullptr);
    machine.grbl.refuse("$10", 9);
    offerBufferBitFile(*grbl, QStringLiteral("refused.vtset"));

    bool stayed = false, closed = false;
    QString status;
    const bool opened = openFromTheMenu([&](MachineSettings &d) {
        QTest::mouseClick(d.form()->pbLoad, Qt::LeftButton);
        EXPECT_TRUE(d.isChanged(kBufferBit));
        boxes.clear(); // every box is answered Yes
        QTest::mouseClick(d.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        stayed = d.isVisible();
        status = d.form()->lblStatus->text();
        EXPECT_TRUE(d.isChanged(kBufferBit));
        QTest::mouseClick(d.form()->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        closed = !d.isVisible() && d.result() == QDialog::Rejected;
    });
    ASSERT_TRUE(opened);
    bool asked = false;
    for (const AlertBoxRequest &box : std::as_const(boxes))
        asked = asked || box.title == "Settings have changed";
    EXPECT_TRUE(asked);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(status, "Controller settings failed to write");
    EXPECT_TRUE(closed);
    EXPECT_TRUE(machine.grbl.lines().contains("$10=3")); // tried, and refused
    EXPECT_EQ(machine.grbl.settings.value(10), QByteArray("1"));
}
