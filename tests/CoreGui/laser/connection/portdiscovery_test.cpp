#include "CoreGui/laser/connection/portdiscovery.h"

#include "CoreGui/laser/connection/connection_serial.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "platform/devicenodewatch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <pty.h>
#include <unistd.h>

namespace {

SerialPortRecord port(const char *name)
{
    SerialPortRecord r;
    r.name = QString::fromLatin1(name);
    r.systemLocation = QStringLiteral("/dev/") + r.name;
    return r;
}

QStringList names(const QList<SerialPortRecord> &ports)
{
    QStringList n;
    for (const SerialPortRecord &p : ports)
        n << p.name;
    return n;
}

class PortList : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        oldPrefs = appState().prefs;
        appState().prefs = &prefs;
        oldFolder = appState().settingsFolder;
        appState().settingsFolder = dir.path();
        setSerialPortLister([] { return QList<SerialPortRecord>{port("ttyS1"), port("ttyUSB3"), port("pts/4")}; });
        forgetPortExcludeFileRead();
        setShowExcludedPorts(false);
    }
    void TearDown() override
    {
        appState().prefs = oldPrefs;
        appState().settingsFolder = oldFolder;
        setSerialPortLister({});
        setShowExcludedPorts(false);
        forgetPortExcludeFileRead();
    }
    void writeExcludeFile(const QByteArray &text)
    {
        QFile f(dir.filePath("PortExclude.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir dir;
    AppPrefs prefs;
    AppPrefs *oldPrefs = nullptr;
    QString oldFolder;
};

} // namespace

TEST_F(PortList, ExcludedPortsAndTheShowSwitch)
{
    EXPECT_EQ(names(Connection_Serial::availablePorts()), (QStringList{"ttyS1", "ttyUSB3", "pts/4"}));
    prefs.serialPortExcludes = {"ttyUSB3", "TTYS1"}; // names compare case-sensitively
    EXPECT_EQ(names(Connection_Serial::availablePorts()), (QStringList{"ttyS1", "pts/4"}));
    setShowExcludedPorts(true);
    EXPECT_EQ(names(Connection_Serial::availablePorts()), (QStringList{"ttyS1", "ttyUSB3", "pts/4"}));
}

// A pseudo-terminal stands for a serial adapter: the list hands it on as
// injected, and its name can be excluded like any port.
TEST_F(PortList, InjectedPseudoTerminalIsListed)
{
    int master = -1, slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    SerialPortRecord pty;
    pty.systemLocation = QString::fromLocal8Bit(name);
    pty.name = pty.systemLocation.mid(5); // "pts/N" under /dev/
    setSerialPortLister([pty] { return QList<SerialPortRecord>{port("ttyS0"), pty}; });
    const QList<SerialPortRecord> listed = Connection_Serial::availablePorts();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed.at(1), pty);
    EXPECT_TRUE(QFile::exists(listed.at(1).systemLocation));
    prefs.serialPortExcludes = {pty.name};
    EXPECT_EQ(names(Connection_Serial::availablePorts()), QStringList{"ttyS0"});
    ::close(slave);
    ::close(master);
}

// A pseudo-terminal bridge (socat, a simulator) or a link to one is chosen
// by its path; Bluetooth links sit in /dev as rfcomm nodes the system list
// leaves out. Exclusions name them like any port.
TEST_F(PortList, EnteredDevicePathsAndRfcommLinksAreListed)
{
    int master = -1, slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    const QString pts = QString::fromLocal8Bit(name);
    const QString link = dir.filePath("ttyBridge");
    ASSERT_TRUE(QFile::link(pts, link));
    const QString plain = dir.filePath("notadevice");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    for (const QString &entered : {pts, link}) {
        const QList<SerialPortRecord> listed = Connection_Serial::availablePorts(entered);
        ASSERT_EQ(listed.size(), 4) << entered.toStdString();
        EXPECT_EQ(listed.last().name, entered);
        EXPECT_EQ(listed.last().systemLocation, entered);
        EXPECT_TRUE(listed.last().entered);
        EXPECT_TRUE(serialPortInfoMatches(listed.last(), 0));
    }
    for (const QString &refused : {plain, dir.filePath("pts/999999"), pts.mid(5), QString()})
        EXPECT_EQ(Connection_Serial::availablePorts(refused).size(), 3) << refused.toStdString();
    prefs.serialPortExcludes = {link};
    EXPECT_EQ(Connection_Serial::availablePorts(link).size(), 3);
    setShowExcludedPorts(true);
    EXPECT_EQ(Connection_Serial::availablePorts(link).size(), 4);

    ASSERT_TRUE(QFile::link(pts, dir.filePath("rfcomm0")));
    QFile(plain).copy(dir.filePath("rfcomm1"));
    const QList<SerialPortRecord> bluetooth = rfcommPorts(dir.path());
    ASSERT_EQ(names(bluetooth), QStringList{"rfcomm0"});
    EXPECT_EQ(bluetooth[0].systemLocation, dir.filePath("rfcomm0"));
    SerialPortRecord inDev = bluetooth[0];
    inDev.systemLocation = QStringLiteral("/dev/rfcomm0");
    EXPECT_TRUE(serialPortInfoMatches(inDev, 0));
    ::close(slave);
    ::close(master);
}

TEST_F(PortList, ExcludeFileIsReadOnceAndKeptUntilThePreferencesKeepIt)
{
    // The preferences save the list, so they keep it.
    EXPECT_TRUE(AppPrefs().keepsSerialPortExcludes);
    prefs.keepsSerialPortExcludes = false;
    writeExcludeFile("ttyUSB3\nttyUSB3\n");
    EXPECT_EQ(names(Connection_Serial::availablePorts()), (QStringList{"ttyS1", "pts/4"}));
    EXPECT_EQ(prefs.serialPortExcludes, QStringList{"ttyUSB3"});
    // Preferences that save nothing: the file stays for the next run.
    EXPECT_TRUE(QFile::exists(dir.filePath("PortExclude.txt")));
    prefs.serialPortExcludes.clear();
    EXPECT_EQ(names(Connection_Serial::availablePorts()).size(), 3); // not read again this run

    forgetPortExcludeFileRead();
    prefs.keepsSerialPortExcludes = true;
    Connection_Serial::availablePorts();
    EXPECT_EQ(prefs.serialPortExcludes, QStringList{"ttyUSB3"});
    EXPECT_FALSE(QFile::exists(dir.filePath("PortExclude.txt")));
    EXPECT_TRUE(QFile::exists(dir.filePath("PortExclude.txt.old")));
}

namespace {

void touch(const QString &path, const QByteArray &text = QByteArray())
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

// The repeated search of a waiting connection reads the system's list only
// when a device node came, went or changed (here in a folder of the test's
// own), or when the last reading has grown old; the same list otherwise.
TEST(PortListing, TheSystemsListIsReadAgainOnlyOnAChange)
{
    QTemporaryDir dev;
    auto watch = std::make_shared<DeviceNodeWatch>(dev.path());
    ASSERT_TRUE(watch->watching());
    int readings = 0;
    QList<SerialPortRecord> system{port("ttyUSB0")};
    const auto list = listedOnChange([&] { ++readings; return system; }, watch, 60000);
    EXPECT_EQ(names(list()), QStringList{"ttyUSB0"});
    for (int i = 0; i < 20; ++i)
        list();
    EXPECT_EQ(readings, 1);

    const struct
    {
        const char *what;
        std::function<void()> change;
    } changes[] = {
        {"a node comes", [&] { QFile f(dev.filePath("ttyUSB1")); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }},
        {"its mode changes", [&] { QFile::setPermissions(dev.filePath("ttyUSB1"), QFile::ReadOwner); }},
        {"it goes", [&] { ASSERT_TRUE(QFile::remove(dev.filePath("ttyUSB1"))); }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.what);
        system.append(port("ttyACM0"));
        const int before = readings;
        c.change();
        EXPECT_EQ(list().size(), system.size());
        EXPECT_EQ(readings, before + 1);
        list();
        EXPECT_EQ(readings, before + 1);
    }

    // Without a change, an old reading is read again.
    int aged = 0;
    const auto old = listedOnChange([&] { ++aged; return system; }, std::make_shared<DeviceNodeWatch>(dev.path()), 50);
    old();
    old();
    EXPECT_EQ(aged, 1);
    QThread::msleep(80);
    old();
    EXPECT_EQ(aged, 2);
    // A folder that cannot be watched answers "changed" every time.
    DeviceNodeWatch none(dev.filePath("absent"));
    EXPECT_FALSE(none.watching());
    EXPECT_TRUE(none.changed());
    EXPECT_TRUE(none.changed());
}

TEST(UsbPorts, SysfsWalkWithIdsAndTtys)
{
    QTemporaryDir root;
    const QString r = root.path();
    // Two serial adapters around a device without a tty, a hub interface
    // entry without ids, and ids with trailing text.
    touch(r + "/1-1/idVendor", "0403\n");
    touch(r + "/1-1/idProduct", "6001\n");
    QDir().mkpath(r + "/1-1/1-1:1.0/ttyUSB0");
    touch(r + "/1-2/idVendor", "046d\n");
    touch(r + "/1-2/idProduct", "C52Bxyz");
    QDir().mkpath(r + "/1-2/1-2:1.0");
    touch(r + "/1-3/idVendor", "2341");
    touch(r + "/1-3/idProduct", "0043");
    QDir().mkpath(r + "/1-3/1-3:1.0/tty/ttyACM0");
    QDir().mkpath(r + "/1-3:1.0");
    touch(r + "/usb1/idVendor", "1d6b");

    QList<UsbPortInfo> list{UsbPortInfo{"stale", "", 1, 1}};
    ASSERT_TRUE(listUsbSerialPorts(list, r));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].vendorId, 0x0403);
    EXPECT_EQ(list[0].productId, 0x6001);
    EXPECT_EQ(list[0].comName, QByteArray("ttyUSB0"));
    EXPECT_EQ(list[0].devicePath, (r + "/1-1").toLatin1());
    EXPECT_EQ(list[1].productId, 0xC52B);
    EXPECT_TRUE(list[1].comName.isEmpty());
    EXPECT_EQ(list[2].comName, QByteArray("ttyACM0"));

    EXPECT_FALSE(listUsbSerialPorts(list, r + "/missing"));
    EXPECT_TRUE(list.isEmpty());
}
