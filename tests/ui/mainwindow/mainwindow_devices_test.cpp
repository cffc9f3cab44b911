/*
 * Drives a real main window and reads back what its port box, device list, Start-from combo and
 * message boxes hold. The port tests replace the system's port list with made-up records or fake
 * USB buses, point the application state at a device and protocol owned by the fixture, call
 * enumeratePorts() and compare the item data. The other tests go through real device activation, a
 * device-list event or the import of a profile file, then check that the form, the preferences and
 * the document agree. The port lister is set through a free function and outlives a test, so the
 * fixture resets it in TearDown.
 */
#include "ui/mainwindow/mainwindow.h"

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "CoreGui/laser/connection/portdiscovery.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "fakes/usb/fakeftdi.h"
#include "fakes/usb/fakelibusb.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/document/projectdocument.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QSignalBlocker>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// With the default ids the record stands for a port without USB identity, such as a built-in one.
// Giving a vendor or product id turns both "has" flags on, so port("ttyUSB0", 0x1a86, 0x7523)
// counts as a USB adapter and port("ttyS0") does not.
SerialPortRecord port(const char *name, quint16 vid = 0, quint16 pid = 0, const char *serial = "")
{
    SerialPortRecord r;
    r.name = QString::fromLatin1(name);
    r.systemLocation = QStringLiteral("/dev/") + r.name;
    r.vendorId = vid;
    r.productId = pid;
    r.hasVendorId = r.hasProductId = vid != 0 || pid != 0;
    r.serialNumber = QString::fromLatin1(serial);
    return r;
}

// The application state is given the addresses of device and protocol below. Both are members, so
// they still exist while the base class's TearDown runs and are destroyed after it.
class MainWindowDevices : public DeviceWindowTest
{
protected:
    void TearDown() override
    {
        setSerialPortLister({});
        forgetPortExcludeFileRead();
        DeviceWindowTest::TearDown();
    }
    // The port list as data, the marker first.
    QStringList portData()
    {
        QStringList out;
        for (int i = 0; i < form().cbSerialPort->count(); ++i)
            out << form().cbSerialPort->itemData(i).toString();
        return out;
    }
    // A device of the recording type on connection type, its protocol
    // active without the window's activation.
    void useRecording(int connectionType)
    {
        // The steps may be repeated within a test: a later call changes the connection type and
        // puts the protocol back if the test had set it to null.
        device.connectionTypeId = connectionType;
        appState().device = &device;
        appState().protocol = &protocol;
    }
    LaserDevice device;
    RecordingProtocol protocol;
};

TEST_F(MainWindowDevices, SerialPortsAreTheProtocolsAdaptersUsbFirst)
{
    // The built-in port comes first here and the adapters are of two kinds, so the expected order
    // below proves a sort: ttyS0 moves to the end while the three adapters keep the lister's
    // order.
    setSerialPortLister([] {
        return QList<SerialPortRecord>{port("ttyS0"), port("ttyUSB0", 0x1a86, 0x7523), port("ttyACM0", 0x2341, 0x43),
                                       port("ttyUSB1", 0x1a86, 0x7523)};
    });
    useRecording(0);
    // No ids: every port, the USB adapters before the built-in port.
    window().enumeratePorts();
    EXPECT_EQ(portData(), (QStringList{"(Auto)", "ttyUSB0", "ttyACM0", "ttyUSB1", "ttyS0"}));
    // isHidden() reports a hide of the box itself, whereas isVisible() would also be false for a
    // window that was never shown.
    EXPECT_FALSE(form().cbSerialPort->isHidden());

    // An id holds the vendor in its upper 16 bits and the product in the lower: 0x1a867523 is
    // 0x1a86 and 0x7523. ttyUSB0 and ttyUSB1 match, while ttyACM0 (0x2341, 0x0043) and the port
    // without ids drop out.
    protocol.usbIdList = {0x1a867523};
    protocol.autoPort = false;
    window().enumeratePorts();
    EXPECT_EQ(portData(), (QStringList{"(Choose)", "ttyUSB0", "ttyUSB1"}));

    // Re-opening the list keeps the chosen port (chosen quietly: a real
    // choice would reconnect).
    {
        const QSignalBlocker quiet(form().cbSerialPort);
        // Row 2 is ttyUSB1, after the marker and ttyUSB0. A refill that fell back to the marker or
        // to the first port would fail the check below.
        form().cbSerialPort->setCurrentIndex(2);
    }
    window().enumeratePorts();
    EXPECT_EQ(form().cbSerialPort->currentText(), QStringLiteral("ttyUSB1"));

    // No candidate at all: only the marker.
    protocol.usbIdList = {0x04d8000a};
    window().enumeratePorts();
    EXPECT_EQ(portData(), QStringList{"(Choose)"});
}

TEST_F(MainWindowDevices, DebugListingNamesEveryPortWithItsSerialNumber)
{
    setSerialPortLister([] { return QList<SerialPortRecord>{port("ttyUSB0", 0x1a86, 0x7523, "A5XK3RJT")}; });
    useRecording(0);
    // The id does not match the adapter, so the port is no candidate; the log must name it all the
    // same.
    protocol.usbIdList = {0x04d8000a};
    // A Qt message handler is a plain function pointer, so the lambda cannot capture and the list
    // has to be static. It survives a repeated run of the test in one process, hence the clear().
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { lines << text; });
    // exchange() sets the flag and returns its former value. Flag and handler are both put back
    // before the first expectation, so later messages take their usual way again.
    const bool debugBefore = debugLogFlag.exchange(true);
    window().enumeratePorts();
    debugLogFlag = debugBefore;
    qInstallMessageHandler(previous);
    const QString log = lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("Enumerating ports:"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Port: \"ttyUSB0\""))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("      Valid Candidate:  false"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("      Serial: \"A5XK3RJT\""))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("      System Loc: \"/dev/ttyUSB0\""))) << log.toStdString();
}

TEST_F(MainWindowDevices, FtdiAndLibusbDevicesAndOtherTypes)
{
    fakes::FakeFtdi ftdi;
    ftdi.devices.resize(2);
    ftdi.devices[0].detail.serialNumber = "FT1A";
    ftdi.devices[1].detail.serialNumber = "FT2B";
    // FTDI devices are listed by serial number, which is also the item data.
    useRecording(1);
    window().enumeratePorts();
    EXPECT_EQ(portData(), (QStringList{"(Auto)", "FT1A", "FT2B"}));

    fakes::FakeLibusb bus;
    bus.devices.push_back({0x0bda, 0x1234, 3, 7, "S1"});
    bus.devices.push_back({0x0bda, 0x9999, 3, 8, "S2"});
    // Vendor 0x0bda and product 0x1234 match the first device; the second differs in its product
    // id and must be left out. That makes two entries, the marker and one device.
    protocol.usbIdList = {0x0bda1234};
    protocol.autoPort = false; // libusb always offers "(Auto)"
    useRecording(5);
    window().enumeratePorts();
    const QStringList data = portData();
    ASSERT_EQ(data.size(), 2) << data.join(',').toStdString();
    EXPECT_EQ(data.at(0), QStringLiteral("(Auto)"));
    EXPECT_TRUE(data.at(1).startsWith('<') && data.at(1).endsWith('>')) << data.at(1).toStdString();
    // The caption is derived from the item data, which keeps the full bracketed string.
    EXPECT_EQ(form().cbSerialPort->itemText(1), MainWindow::libUsbPortCaption(data.at(1)));
    EXPECT_TRUE(form().cbSerialPort->itemText(1).startsWith(QStringLiteral("PORT #:")));

    // No protocol: only "(Auto)".
    appState().protocol = nullptr;
    window().enumeratePorts();
    EXPECT_EQ(portData(), QStringList{"(Auto)"});

    // Brings the protocol back after the null case, so the hidden box is due to the connection
    // type and not to a lack of protocol.
    useRecording(2);
    window().enumeratePorts();
    EXPECT_TRUE(form().cbSerialPort->isHidden());
}

TEST(MainWindowPortCaption, LibusbStrings)
{
    EXPECT_EQ(MainWindow::libUsbPortCaption(QStringLiteral("<3-1|3 7>")), QStringLiteral("PORT #:3-1"));
    // The port part ends at the first bar; cutting at the last one would give "2|x".
    EXPECT_EQ(MainWindow::libUsbPortCaption(QStringLiteral("<2|x|y>")), QStringLiteral("PORT #:2"));
    // Each string lacks part of the form "<port|...>": the first has neither brackets nor bar, the
    // second no bar, the third no brackets. All three come back unchanged.
    for (const char *plain : {"SER123", "<no bar>", "3-1|3 7"})
        EXPECT_EQ(MainWindow::libUsbPortCaption(QString::fromLatin1(plain)), QString::fromLatin1(plain));
}

// What each controller family lets the Start-from combo offer.
TEST_F(MainWindowDevices, StartFromComboByController)
{
    struct Case
    {
        const char *type;
        int connection;
        QList<int> items;
        bool enabled;
        int documentMode;
    };
    // A documentMode of -1 skips the check of the mode, as GRBL leaves three to choose from. The
    // other two types offer a single mode, which must reach the document on activation.
    const QList<Case> cases{
        {"GRBL", 0, {0, 1, 2}, true, -1},
        {"Tessaly 2", 7, {2}, false, 2},
        {"Trocen-AWC", 2, {3}, true, 3},
    };
    // All cases share one window, so each activation also has to clear out the items of the device
    // before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        activate(addDevice(QString::fromLatin1(c.type), c.connection));
        EXPECT_EQ(startFromItems(), c.items);
        EXPECT_EQ(form().cbCutOrigin->isEnabled(), c.enabled);
        if (c.documentMode >= 0) {
            EXPECT_EQ(startFromMode(appState().document->optimizeSettings), c.documentMode);
            EXPECT_EQ(window().startFromMode(), c.documentMode);
        }
        // Mode 2 makes no use of the job origin: its boxes are disabled for Tessaly and enabled
        // for Trocen's mode 3.
        EXPECT_EQ(form().owJobOrigin->isEnabled(), window().startFromMode() != 2);
    }
}

TEST_F(MainWindowDevices, SettingTheModeStoresItInTheDocument)
{
    activate(addDevice(QStringLiteral("GRBL"), 0));
    window().setStartFromMode(1, false);
    EXPECT_EQ(window().startFromMode(), 1);
    EXPECT_EQ(startFromMode(appState().document->optimizeSettings), 1);
    EXPECT_TRUE(form().owJobOrigin->isEnabled());
    window().setStartFromMode(2, false);
    EXPECT_EQ(startFromMode(appState().document->optimizeSettings), 2);
    EXPECT_FALSE(form().owJobOrigin->isEnabled());
    // A mode the combo does not hold changes nothing.
    window().setStartFromMode(3, false);
    EXPECT_EQ(window().startFromMode(), 2);

    // Tessaly places every job itself.
    activate(addDevice(QStringLiteral("Tessaly 2"), 7));
    window().setStartFromMode(0, true);
    // The combo holds just mode 2 for this type, so the request for 0 is dropped, and without a
    // message although the warn flag is set.
    EXPECT_EQ(window().startFromMode(), 2);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(MainWindowDevices, TrocenAdvisesSoftOriginUnlessTheControllerHasIt)
{
    ASSERT_NE(ProtocolDescriptor::findByName(QStringLiteral("Trocen-AWC")), nullptr);
    activate(addDevice(QStringLiteral("Trocen-AWC"), 2));
    ASSERT_EQ(appState().protocol->name(), QStringLiteral("Trocen-AWC"));
    // Not connected: no answer, so the advice.
    window().setStartFromMode(2, true);
    // Mode 2 is not among Trocen's items, yet asking for it raises the advice.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).title, QStringLiteral("Set Controller Origin Mode"));
    EXPECT_EQ(boxes.at(0).text,
              QStringLiteral("Using the menu on your controller, set the origin mode to 'Soft Origin' before continuing"));
    EXPECT_EQ(startFromItems(), QList<int>{3});
    // Without the warn flag nothing is said.
    window().setStartFromMode(2, false);
    // The list was not cleared in between, so 1 is still the box from the first call.
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(MainWindowDevices, DeviceListRefillSelectsTheNamedDevice)
{
    addDevice(QStringLiteral("GRBL"), 0, QStringLiteral("Shop laser"));
    addDevice(QStringLiteral("Ruida"), 2, QStringLiteral("Big Ruida"));
    LaserEvent event(DeviceListChanged);
    // sendEvent() handles the event before it returns and does not take ownership, so it may live
    // on the stack and the checks can follow at once.
    QCoreApplication::sendEvent(&window(), &event);
    // No name: the last device.
    EXPECT_EQ(form().cbDeviceList->currentText(), QStringLiteral("Big Ruida"));
    EXPECT_EQ(appState().device, appState().prefs->devices.at(1));
    ASSERT_NE(appState().protocol, nullptr);
    EXPECT_EQ(appState().protocol->name(), QStringLiteral("Ruida"));

    // Choosing a row in the combo activates that device.
    form().cbDeviceList->setCurrentIndex(0);
    EXPECT_EQ(appState().device, appState().prefs->devices.at(0));
    EXPECT_EQ(appState().protocol->name(), QStringLiteral("GRBL"));
}

} // namespace

namespace {

// An imported profile is reported once: a success box, or an information
// box with the counter note when its name was taken.
TEST_F(MainWindowDevices, ImportedProfileIsReported)
{
    LaserDevice profile;
    profile.name = QStringLiteral("GRBL");
    profile.displayName = QStringLiteral("Garage");
    // A bed the size boxes take, so that no held value is reported beside the import.
    profile.width = 300.0f;
    profile.height = 200.0f;
    QJsonObject json;
    profile.writeJson(json, false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("garage.vtdev"));
    {
        // The inner scope closes the file, which writes out its buffer before the import reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A device file holds its profiles under "DeviceList".
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("DeviceList"), QJsonArray{json}}}).toJson());
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});

    // The order matters: the first pass adds "Garage" to the list, and the second imports the same
    // file, finds the name taken and gets "Garage (1)".
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken);
        boxes.clear();
        window().openFileBySuffix(&data, Point2(0.0f, 0.0f));
        ASSERT_FALSE(appState().prefs->devices.isEmpty());
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.at(0).title, QStringLiteral("Device Profile Imported"));
        EXPECT_EQ(boxes.at(0).icon, taken ? AlertBoxIcon::Information : AlertBoxIcon::Success);
        const QString shownName = taken ? QStringLiteral("Garage (1)") : QStringLiteral("Garage");
        EXPECT_TRUE(boxes.at(0).text.startsWith(
            QStringLiteral("<p>The provided device profile has been imported as \"%1\" and is now activated.</p>")
                .arg(shownName)))
            << boxes.at(0).text.toStdString();
        EXPECT_EQ(boxes.at(0).text.contains(QStringLiteral("because \"Garage\" already exists")), taken);
        EXPECT_EQ(form().cbDeviceList->currentText(), shownName);
        // The pending import must be cleared once reported, or a later activation could find it
        // again.
        EXPECT_EQ(window().importedDevice(), nullptr);
    }
}

} // namespace
