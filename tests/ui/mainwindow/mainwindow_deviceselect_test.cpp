// Choosing the device and the port in the Laser dock, with an injected port
// list and two registered test device types (with and without the automatic
// port choice), the port menu's entries and actions, the Devices button's
// reset and the Start-from mode's colour cue.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/connection/portdiscovery.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "actionskit.h"
#include "app/core/laserevent.h"
#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "fakes/fakegrbl.h"
#include "fakes/recordingconnection.h"
#include "fakes/recordingprotocol.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "support/waitfor.h"
#include "tests/ui/mainwindow/windowprobes.h"
#include "ui/alerts/alertbox.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace {

const QString kManualType = QStringLiteral("Port Test Manual");
const QString kAutoType = QStringLiteral("Port Test Auto");

class ManualPortProtocol : public RecordingProtocol
{
public:
    ManualPortProtocol() : RecordingProtocol(kManualType) {}
    bool supportsAutoPort() const override { return false; }
};

// Set: the next protocol made posts a Down key to this widget, which
// arrives in the next wait for events.
QPointer<QWidget> g_downOnNextProtocol;

// Serial (0) and CDM (1); kept out of the lists a user sees.
struct PortTestTypes
{
    PortTestTypes()
    {
        manual.listed = false;
        automatic.listed = false;
    }
    ProtocolDescriptor manual{kManualType, QString(), 0, 1, []() -> Protocol * {
                                  if (QWidget *target = g_downOnNextProtocol.data()) {
                                      g_downOnNextProtocol.clear();
                                      QCoreApplication::postEvent(
                                          target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
                                  }
                                  return new ManualPortProtocol;
                              }};
    ProtocolDescriptor automatic{kAutoType, QString(), 0, 1,
                                 []() -> Protocol * { return new RecordingProtocol(kAutoType); }};
};
const PortTestTypes portTestTypes;

QList<SerialPortRecord> ports(const QStringList &names)
{
    QList<SerialPortRecord> out;
    for (const QString &name : names) {
        SerialPortRecord port;
        port.name = name;
        port.systemLocation = QStringLiteral("/dev/") + name;
        out.append(port);
    }
    return out;
}

// The window with a port list of its own and one configured device; the
// device list and the lister go back afterwards.
struct PortRig
{
    explicit PortRig(const QStringList &names = {QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB1")})
    {
        setSerialPortLister([names] { return ports(names); });
        setShowExcludedPorts(false);
    }
    ~PortRig()
    {
        window.disconnectProtocol();
        appState().device = nullptr;
        appState().prefs->devices.clear();
        appState().prefs->serialPortExcludes.clear();
        setShowExcludedPorts(false);
        setSerialPortLister(nullptr);
    }
    // Adds the device and selects it in the device combo.
    LaserDevice &choose(const QString &type, int connectionType, const QString &storedPort)
    {
        auto *device = new LaserDevice;
        device->name = type;
        device->connectionTypeId = connectionType;
        if (!storedPort.isEmpty())
            device->setSettingString("CommPort", storedPort);
        appState().prefs->devices.append(device);
        form.cbDeviceList->addItem(type, int(appState().prefs->devices.size() - 1));
        form.cbDeviceList->setCurrentIndex(form.cbDeviceList->count() - 1);
        return *device;
    }
    QString storedPort(const LaserDevice &device) const
    {
        QString port;
        device.getSettingString("CommPort", port);
        return port;
    }
    bool hasStoredPort(const LaserDevice &device) const { return device.settings.contains("CommPort"); }
    QString connectedPort() const
    {
        const auto *serial = qobject_cast<Connection_Serial *>(appState().connection);
        return serial ? serial->portName : QString();
    }

    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    Ui::MainWindow &form = *window.ui;
};

QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    if (menu)
        for (const QAction *a : menu->actions())
            texts << a->text();
    return texts;
}

// Fills the port combo as the port listing does: the marker first, then
// the ports, each name as its item data.
void fillPorts(QComboBox *combo, const QString &marker, const QStringList &names)
{
    combo->clear();
    combo->addItem(marker, marker);
    for (const QString &name : names)
        combo->addItem(name, name);
}

} // namespace

// Needs the device activation and the port listing of the device work.
TEST(MainWindowDeviceSelect, AStoredPortThatIsGoneIsKeptAsMissing)
{
    // Another port in its place would be opened as if it were the machine.
    for (const QString &type : {kManualType, kAutoType}) {
        SCOPED_TRACE(type.toStdString());
        PortRig rig;
        LaserDevice &device = rig.choose(type, 0, QStringLiteral("ttyGONE"));
        EXPECT_EQ(rig.form.cbSerialPort->count(), 4);
        EXPECT_EQ(rig.form.cbSerialPort->currentIndex(), 3);
        EXPECT_EQ(rig.form.cbSerialPort->currentText(), "ttyGONE (missing)");
        EXPECT_EQ(rig.form.cbSerialPort->currentData().toString(), "ttyGONE");
        EXPECT_EQ(rig.connectedPort(), "ttyGONE");
        EXPECT_EQ(rig.storedPort(device), "ttyGONE");
        EXPECT_FALSE(rig.form.cbSerialPort->isHidden());

        // Listed again while it is still gone: still there, still chosen.
        rig.window.enumeratePorts();
        EXPECT_EQ(rig.form.cbSerialPort->currentText(), "ttyGONE (missing)");
    }
    {
        SCOPED_TRACE("plugged in again: listed under its own name and chosen");
        PortRig rig;
        rig.choose(kManualType, 0, QStringLiteral("ttyUSB2"));
        setSerialPortLister([] { return ports({QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB2")}); });
        rig.window.enumeratePorts();
        EXPECT_EQ(rig.form.cbSerialPort->count(), 3);
        EXPECT_EQ(rig.form.cbSerialPort->currentText(), "ttyUSB2");
    }
    {
        SCOPED_TRACE("no port remembered, without automatic choice: the box asks for one");
        PortRig rig;
        LaserDevice &device = rig.choose(kManualType, 0, QString());
        EXPECT_EQ(rig.form.cbSerialPort->currentIndex(), 0);
        EXPECT_EQ(rig.form.cbSerialPort->currentData().toString(), "(Choose)");
        EXPECT_EQ(rig.connectedPort(), "(Choose)");
        EXPECT_EQ(rig.storedPort(device), "(Choose)");
    }
    {
        SCOPED_TRACE("a stored port found by its exact name");
        PortRig rig;
        rig.choose(kManualType, 0, QStringLiteral("ttyUSB1"));
        EXPECT_EQ(rig.form.cbSerialPort->count(), 3);
        EXPECT_EQ(rig.form.cbSerialPort->currentData().toString(), "ttyUSB1");
        EXPECT_EQ(rig.connectedPort(), "ttyUSB1");
    }
}

// A new G-code device (no port remembered) on a computer with its machine
// behind a USB adapter and a built-in port with nothing on it: neither port
// is opened until the user picks one in the box; the one picked is opened,
// the other never.
TEST(MainWindowDeviceSelect, ANewSerialDeviceOpensNoPortUntilOneIsChosen)
{
    FakeGrblPty machine;
    ASSERT_TRUE(machine.isOpen());
    PtyPair uartPair;
    ASSERT_TRUE(uartPair.isOpen());
    SerialPortRecord uart = uartPair.record(0, 0, QStringLiteral("ttyS0"));
    uart.hasVendorId = uart.hasProductId = false;
    uart.manufacturer.clear();
    uart.description.clear();
    const SerialPortRecord usb = machine.record();
    PortRig rig;
    setSerialPortLister([uart, usb] { return QList<SerialPortRecord>{uart, usb}; });
    const auto uartHeard = [&] {
        char byte = 0;
        return ::read(uartPair.master(), &byte, 1) > 0;
    };

    LaserDevice &device = rig.choose(QStringLiteral("GRBL"), 0, QString());
    device.setSettingBool("EnableDTR", true); // no settle second once a port opens
    QComboBox *ports = rig.form.cbSerialPort;
    EXPECT_EQ(ports->currentData().toString(), "(Choose)");
    EXPECT_NE(ports->findData(usb.name), -1);
    EXPECT_NE(ports->findData(uart.name), -1);
    // The worker looks for its port every 250 ms: long enough for two looks.
    processUntil([] { return false; }, 600);
    EXPECT_TRUE(machine.grbl.received().isEmpty());
    EXPECT_FALSE(uartHeard());
    EXPECT_FALSE(appState().connection && appState().connection->isOpen());

    ports->setCurrentIndex(ports->findData(usb.name));
    auto *grbl = dynamic_cast<Protocol_GCode_Base *>(appState().protocol);
    ASSERT_NE(grbl, nullptr);
    ASSERT_TRUE(processUntil([&] { return grbl->isConnected(); }, kHangMs));
    EXPECT_EQ(rig.storedPort(device), usb.name);
    EXPECT_FALSE(uartHeard());
}

// Down twice on the device list, the second press while the first switch
// waits for its old pair to go: the switch ends on the device the list
// shows, whose protocol is the one connected, on its own port; and every
// device keeps the port it had.
TEST(MainWindowDeviceSelect, ASecondSwitchDuringTheFirstEndsOnTheDeviceShown)
{
    PortRig rig({QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB1"), QStringLiteral("ttyUSB2")});
    const QStringList names{QStringLiteral("Shop Laser"), QStringLiteral("Bench Laser"), QStringLiteral("Garage Laser")};
    const QStringList portOf{QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB1"), QStringLiteral("ttyUSB2")};
    QComboBox *list = rig.form.cbDeviceList;
    QList<LaserDevice *> devices;
    {
        const QSignalBlocker quiet(list);
        list->clear();
        for (int i = 0; i < names.size(); ++i) {
            auto *device = new LaserDevice;
            device->name = kManualType;
            device->displayName = names[i];
            device->connectionTypeId = 0;
            device->setSettingString("CommPort", portOf[i]);
            appState().prefs->devices.append(device);
            devices << device;
            list->addItem(names[i], int(appState().prefs->devices.size() - 1));
        }
        list->setCurrentIndex(-1);
    }
    list->setCurrentIndex(0);
    ASSERT_EQ(appState().device, devices[0]);
    ASSERT_EQ(rig.connectedPort(), portOf[0]);

    g_downOnNextProtocol = list;
    QTest::keyClick(list, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_TRUE(g_downOnNextProtocol.isNull()); // the second press came inside the first switch
    g_downOnNextProtocol.clear();

    EXPECT_EQ(list->currentText(), names[2]);
    EXPECT_EQ(appState().device, devices[2]);
    ASSERT_NE(appState().protocol, nullptr);
    EXPECT_EQ(appState().protocol->device, devices[2]);
    EXPECT_EQ(rig.connectedPort(), portOf[2]);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(rig.storedPort(*devices[i]), portOf[i]) << names[i].toStdString();
}

// Needs the device activation of the device work.
TEST(MainWindowDeviceSelect, ACdmDeviceConnectsOnlyOnItsStoredPortOrOnTheSecondPass)
{
    {
        SCOPED_TRACE("its port is gone: kept as missing, nothing connects");
        PortRig rig;
        LaserDevice &device = rig.choose(kManualType, 1, QStringLiteral("ttyGONE"));
        EXPECT_EQ(rig.form.cbSerialPort->currentText(), "ttyGONE (missing)");
        EXPECT_EQ(rig.storedPort(device), "ttyGONE");
        EXPECT_TRUE(appState().connection == nullptr || !appState().connection->isOpen());
    }
    {
        SCOPED_TRACE("no stored port: the second pass connects with none");
        PortRig rig;
        rig.choose(kManualType, 1, QString());
        EXPECT_NE(appState().connection, nullptr);
        EXPECT_NE(appState().protocol, nullptr);
    }
}

// Needs the device activation of the device work.
TEST(MainWindowDeviceSelect, TheAutoMarkerRemovesTheStoredPortAndChooseIsStored)
{
    PortRig rig;
    LaserDevice &device = rig.choose(kAutoType, 0, QStringLiteral("ttyUSB1"));
    ASSERT_EQ(rig.storedPort(device), "ttyUSB1");
    rig.form.cbSerialPort->setCurrentIndex(0);
    EXPECT_FALSE(rig.hasStoredPort(device));

    // The markers are the item data; captions may be translated.
    fillPorts(rig.form.cbSerialPort, QStringLiteral("(Choose)"), {QStringLiteral("ttyUSB0")});
    rig.form.cbSerialPort->setItemText(0, QStringLiteral("(Wählen)"));
    rig.form.cbSerialPort->setCurrentIndex(1);
    rig.form.cbSerialPort->setCurrentIndex(0);
    EXPECT_EQ(rig.storedPort(device), "(Choose)");
}

TEST(MainWindowDeviceSelect, ThePortIsLeftAloneWhileANetworkConnectionIsActive)
{
    PortRig rig;
    LaserDevice device;
    device.connectionTypeId = 0;
    device.setSettingString("CommPort", QStringLiteral("ttyUSB1"));
    appState().prefs->devices.append(new LaserDevice(device));
    rig.form.cbDeviceList->blockSignals(true);
    rig.form.cbDeviceList->addItem(QStringLiteral("dev"), 0);
    rig.form.cbDeviceList->blockSignals(false);
    RecordingConnection tcp; // type 3
    appState().connection = &tcp;
    fillPorts(rig.form.cbSerialPort, QStringLiteral("(Auto)"), {QStringLiteral("ttyUSB0")});
    rig.form.cbSerialPort->setCurrentIndex(1);
    rig.form.cbSerialPort->setCurrentIndex(0);
    EXPECT_EQ(appState().connection, &tcp);
    EXPECT_EQ(rig.storedPort(*appState().prefs->devices.at(0)), "ttyUSB1");
    appState().connection = nullptr;
}

TEST(MainWindowDeviceSelect, AComboItemThatIsNoDeviceLeavesNone)
{
    for (const QVariant &data : {QVariant(), QVariant(QStringLiteral("x")), QVariant(-1), QVariant(5)}) {
        SCOPED_TRACE(data.toString().toStdString());
        PortRig rig;
        LaserDevice kept;
        appState().device = &kept;
        auto *library = rig.window.findChild<CutLibraryWidget *>();
        ASSERT_NE(library, nullptr);
        library->loadFailureShown = true;
        EventCounter changes(&rig.window, DeviceChanged);
        rig.form.cbDeviceList->addItem(QStringLiteral("broken"), data);
        EXPECT_EQ(changes.count, 1);
        EXPECT_EQ(appState().device, nullptr);
        EXPECT_EQ(appState().protocol, nullptr);
        // The cut library leaves its switching state all the same.
        EXPECT_FALSE(library->deviceSwitching);
        EXPECT_FALSE(library->loadFailureShown);
    }
}

TEST(MainWindowDeviceSelect, ThePortMenuOffersWhatSuitsTheCurrentPort)
{
    struct Case
    {
        const char *name;
        int connectionType;
        const char *port;
        QStringList excludes;
        bool showExcluded;
        QStringList entries;
    };
    const Case cases[] = {
        {"a port", 0, "ttyUSB0", {}, false, {"Exclude ttyUSB0"}},
        {"an excluded port, hidden", 0, "ttyUSB0", {"ttyUSB0"}, false, {"Show Excluded"}},
        {"an excluded port, shown", 0, "ttyUSB0", {"ttyUSB0"}, true, {"Include ttyUSB0", "Hide Excluded"}},
        {"another port excluded", 0, "ttyUSB1", {"ttyUSB0"}, true, {"Exclude ttyUSB1", "Hide Excluded"}},
        {"(Auto) is a port here", 0, "(Auto)", {}, false, {"Exclude (Auto)"}},
        {"(Choose) is not", 0, "(Choose)", {"ttyS0"}, false, {"Show Excluded"}},
        {"nothing to offer", 0, "(Choose)", {}, false, {}},
        {"not a serial device", 3, "ttyUSB0", {"ttyS0"}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PortRig rig;
        LaserDevice device;
        device.connectionTypeId = c.connectionType;
        appState().device = &device;
        appState().prefs->serialPortExcludes = c.excludes;
        setShowExcludedPorts(c.showExcluded);
        fillPorts(rig.form.cbSerialPort, QStringLiteral("(Choose)"), {QString::fromLatin1(c.port)});
        rig.form.cbSerialPort->setCurrentIndex(rig.form.cbSerialPort->findData(QString::fromLatin1(c.port)));
        const std::unique_ptr<QMenu> menu(rig.window.buildSerialPortMenu());
        EXPECT_EQ(menuTexts(menu.get()), c.entries);
        EXPECT_EQ(menu == nullptr, c.entries.isEmpty());
    }
    PortRig rig;
    EXPECT_EQ(rig.window.buildSerialPortMenu(), nullptr) << "without a device";
}

TEST(MainWindowDeviceSelect, ThePortMenuActionsChangeTheListAndSwitchTheDeviceAgain)
{
    PortRig rig;
    LaserDevice device;
    device.connectionTypeId = 0;
    appState().device = &device;
    fillPorts(rig.form.cbSerialPort, QStringLiteral("(Choose)"), {QStringLiteral("ttyUSB0")});
    rig.form.cbSerialPort->setCurrentIndex(1);
    QStringList &excludes = appState().prefs->serialPortExcludes;

    const auto runEntry = [&](const QString &text) {
        const std::unique_ptr<QMenu> menu(rig.window.buildSerialPortMenu());
        for (QAction *a : menu ? menu->actions() : QList<QAction *>())
            if (a->text() == text) {
                EventCounter switches(&rig.window, DeviceChanged);
                // The switch clears the device; the menu's port stays chosen.
                a->trigger();
                appState().device = &device;
                return switches.count;
            }
        ADD_FAILURE() << "no entry " << text.toStdString();
        return 0;
    };
    EXPECT_EQ(runEntry("Exclude ttyUSB0"), 1);
    EXPECT_EQ(excludes, QStringList{"ttyUSB0"});
    EXPECT_FALSE(showExcludedPorts());

    EXPECT_EQ(runEntry("Show Excluded"), 1);
    EXPECT_TRUE(showExcludedPorts());

    excludes << QStringLiteral("ttyUSB0"); // twice in the list: Include drops both
    EXPECT_EQ(runEntry("Include ttyUSB0"), 1);
    EXPECT_TRUE(excludes.isEmpty());
    EXPECT_FALSE(showExcludedPorts());

    excludes = {QStringLiteral("ttyS0")};
    setShowExcludedPorts(true);
    EXPECT_EQ(runEntry("Hide Excluded"), 1);
    EXPECT_FALSE(showExcludedPorts());

    // The Devices button's menu resets the connection by switching again.
    EventCounter switches(&rig.window, DeviceChanged);
    emit rig.form.pbDevices->customContextMenuRequested(QPoint(1, 1));
    EXPECT_EQ(switches.count, 1);
}

// Needs the port listing of the device work.
TEST(MainWindowDeviceSelect, ExcludingTheCurrentPortHidesIt)
{
    PortRig rig;
    rig.choose(kManualType, 0, QStringLiteral("ttyUSB1"));
    ASSERT_EQ(rig.form.cbSerialPort->currentData().toString(), "ttyUSB1");
    setShowExcludedPorts(true);
    const std::unique_ptr<QMenu> menu(rig.window.buildSerialPortMenu());
    ASSERT_NE(menu, nullptr);
    menu->actions().first()->trigger(); // "Exclude ttyUSB1"
    EXPECT_FALSE(showExcludedPorts());
    EXPECT_EQ(rig.form.cbSerialPort->findData(QStringLiteral("ttyUSB1")), -1);
    // Not another port in its place: the box asks for one.
    EXPECT_EQ(rig.form.cbSerialPort->currentData().toString(), "(Choose)");
}

// Needs the Start-from combo and startFromMode of the device work.
TEST(MainWindowDeviceSelect, TheStartFromModeGoesToTheDocumentWithItsColourCue)
{
    PortRig rig;
    Ui::MainWindow &f = rig.form;
    appState().prefs->saveJobOriginPrefsToProject = true;
    f.cbCutSelected->setChecked(true);
    f.cbCutOrigin->blockSignals(true);
    f.cbCutOrigin->clear();
    for (int mode = 0; mode < 3; ++mode)
        f.cbCutOrigin->addItem(QString::number(mode), mode);
    f.cbCutOrigin->blockSignals(false);
    const QColor text = rig.window.palette().color(QPalette::WindowText);

    EventCounter repaints(&rig.window, RepaintCanvas);
    appState().document->modified = false;
    f.cbCutOrigin->setCurrentIndex(2);
    EXPECT_EQ(appState().document->optimizeSettings.cutOrigin, 2);
    EXPECT_TRUE(appState().document->modified);
    EXPECT_EQ(repaints.count, 1);
    EXPECT_FALSE(f.owJobOrigin->isEnabled());
    EXPECT_FALSE(f.cbSelectionOrigin->isEnabled());
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QBrush brush = f.cbCutOrigin->palette().brush(group, QPalette::Text);
        EXPECT_EQ(brush.style(), Qt::SolidPattern);
        EXPECT_EQ(brush.color().green(), std::min(255, text.green() + 64));
        EXPECT_EQ(brush.color().red(), text.red());
    }

    f.cbCutOrigin->setCurrentIndex(0);
    EXPECT_EQ(appState().document->optimizeSettings.cutOrigin, 0);
    EXPECT_TRUE(f.owJobOrigin->isEnabled());
    EXPECT_TRUE(f.cbSelectionOrigin->isEnabled());
    EXPECT_EQ(f.cbCutOrigin->palette().color(QPalette::Active, QPalette::Text).red(),
              std::min(255, text.red() + 64));
}

// The user names a port the system does not list: a pseudo-terminal with a
// GRBL behind it. Typed into the port box it joins the list, connects (the
// firmware greets), is stored as the device's port and listed again when the
// device is chosen anew while the node exists. A relative path or a regular
// file is refused with a message and leaves the box as it was.
TEST(MainWindowDeviceSelect, ATypedPortPathConnectsAndIsKeptWhileItsNodeExists)
{
    QStringList alerts;
    setAlertHandler([&](const AlertBoxRequest &r) {
        alerts.append(r.text);
        return 0;
    });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString regular = dir.filePath(QStringLiteral("ttyFILE"));
    {
        QFile f(regular);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto fake = std::make_unique<FakeGrblPty>();
    const QString path = fake->record().systemLocation;
    ASSERT_TRUE(path.startsWith(QStringLiteral("/dev/pts/")));

    PortRig rig{QStringList{QStringLiteral("ttyUSB0")}};
    auto *device = new LaserDevice;
    device->name = QStringLiteral("GRBL");
    device->connectionTypeId = 0;
    device->homeOnStartup = false;
    device->positionTimerEnable = false;
    device->setSettingBool("EnableDTR", true);
    appState().prefs->devices.append(device);
    rig.form.cbDeviceList->addItem(device->name, int(appState().prefs->devices.size() - 1));
    rig.form.cbDeviceList->setCurrentIndex(rig.form.cbDeviceList->count() - 1);
    QComboBox *box = rig.form.cbSerialPort;
    ASSERT_TRUE(box->isEditable());
    const int listedBefore = box->count();
    const QString storedBefore = rig.storedPort(*device);

    const auto type = [&](const QString &text) {
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    };
    for (const QString &bad : {QStringLiteral("pts/0"), regular}) {
        SCOPED_TRACE(bad.toStdString());
        alerts.clear();
        type(bad);
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts.first().startsWith(bad + QStringLiteral(" is not a serial port.")));
        EXPECT_EQ(box->count(), listedBefore);
        EXPECT_EQ(box->currentText(), box->itemText(box->currentIndex()));
        EXPECT_EQ(rig.storedPort(*device), storedBefore);
    }

    alerts.clear();
    type(path);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(box->count(), listedBefore + 1);
    EXPECT_EQ(box->currentData().toString(), path);
    EXPECT_EQ(rig.connectedPort(), path);
    auto *grbl = dynamic_cast<Protocol_GCode_Base *>(appState().protocol);
    ASSERT_NE(grbl, nullptr);
    EXPECT_TRUE(pollUntil(
        [&] {
            QMutexLocker lock(&grbl->nameLock);
            return grbl->controllerName.startsWith(QStringLiteral("Grbl"));
        },
        kHangMs));
    EXPECT_EQ(rig.storedPort(*device), path);

    // Chosen again (as at the next start) it is listed and connects.
    const int row = rig.form.cbDeviceList->currentIndex();
    rig.form.cbDeviceList->setCurrentIndex(-1);
    rig.form.cbDeviceList->setCurrentIndex(row);
    EXPECT_EQ(box->currentText(), path);
    EXPECT_EQ(box->currentData().toString(), path);
    EXPECT_EQ(rig.connectedPort(), path);

    setAlertHandler({});
}
