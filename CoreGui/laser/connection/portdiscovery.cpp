// Port listing with the user's exclusions, and the sysfs walk of USB devices.

#include "CoreGui/laser/connection/portdiscovery.h"

#include "CoreGui/laser/connection/connection_serial.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "app/core/settingsfolders.h"
#include "platform/devicenodewatch.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSerialPortInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include <sys/stat.h>

namespace {

// stat follows symlinks, so a link to a device counts as one. An empty path, which
// canonicalFilePath gives for a dangling link, is refused before the call.
bool isCharacterDevice(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

QList<SerialPortRecord> systemPorts()
{
    QList<SerialPortRecord> list;
    for (const QSerialPortInfo &p : QSerialPortInfo::availablePorts()) {
        SerialPortRecord r;
        r.name = p.portName();
        r.systemLocation = p.systemLocation();
        r.manufacturer = p.manufacturer();
        r.description = p.description();
        r.serialNumber = p.serialNumber();
        r.hasVendorId = p.hasVendorIdentifier();
        r.hasProductId = p.hasProductIdentifier();
        r.vendorId = p.vendorIdentifier();
        r.productId = p.productIdentifier();
        list.append(r);
    }
    // Qt's list may already hold an rfcomm port, so one is added only when its device path is new;
    // otherwise the port would show twice.
    for (const SerialPortRecord &r : rfcommPorts()) {
        const bool listed = std::any_of(list.cbegin(), list.cend(), [&](const SerialPortRecord &p) {
            return p.systemLocation == r.systemLocation;
        });
        if (!listed)
            list.append(r);
    }
    return list;
}

// The serial worker looks for its port four times a second; the system's
// list reads a few hundred files under /sys each time.
constexpr int kPortListMaxAgeMs = 5000;

// What an uninstalled lister falls back to: the system's ports, unless the
// process chose otherwise (test programs list none).
std::function<QList<SerialPortRecord>()> systemPortsOnChange()
{
    // One static lister means one cache and one watch for the process, however many copies of the
    // function are handed out.
    static const std::function<QList<SerialPortRecord>()> lister =
        listedOnChange(systemPorts, std::make_shared<DeviceNodeWatch>(), kPortListMaxAgeMs);
    return lister;
}

// The lister used while none is installed. portLister below starts as a copy of it, so a change
// here must be copied there to take effect, as setSystemSerialPortSource does.
std::function<QList<SerialPortRecord>()> &baseLister()
{
    static std::function<QList<SerialPortRecord>()> lister = systemPortsOnChange();
    return lister;
}

std::function<QList<SerialPortRecord>()> &portLister()
{
    static std::function<QList<SerialPortRecord>()> lister = baseLister();
    return lister;
}

std::atomic<bool> g_showExcluded{false};
// Tells whether portLister holds an installed lister, which a new system source must not
// overwrite.
std::atomic<bool> g_listerInjected{false};
std::atomic<bool> g_excludeFileRead{false};

// Adds the names in "/PortExclude.txt" once per run. The file is renamed only
// when the preferences keep the list between runs, so no name is lost.
void readPortExcludeFile(AppPrefs &prefs)
{
    // The exchange lets one caller through even when several list ports at once. The flag is set
    // before the file is looked for, so a missing file is not searched for again either.
    if (g_excludeFileRead.exchange(true))
        return;
    const QString path = settingsFolder() + QStringLiteral("/PortExclude.txt");
    QFile file(path);
    if (!file.exists())
        return;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (!line.isEmpty() && !prefs.serialPortExcludes.contains(line))
                prefs.serialPortExcludes.append(line);
        }
        file.close();
    }
    if (prefs.keepsSerialPortExcludes) {
        // QFile::rename does not replace an existing file, so an earlier ".old" has to go first.
        QFile::remove(path + QStringLiteral(".old"));
        QFile::rename(path, path + QStringLiteral(".old"));
    }
}

// Reads hex digits up to the first other character: "1a86" and a newline build 0x1, 0x1a, 0x1a8
// and 0x1a86, then stop. A file that cannot be opened or starts with no digit gives 0, and of more
// than four digits the last four count.
quint16 readHexId(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = f.read(64);
    quint32 v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        v = (v << 4 | quint32(d)) & 0xFFFF;
    }
    return quint16(v);
}

// The tty under one of the device's interfaces: "<if>/tty/ttyACM0" (ACM) or
// "<if>/ttyUSB0" (USB serial converters).
QByteArray ttyOf(const QDir &device)
{
    // sysfs names an interface after its device, so "1-2" has entries such as "1-2:1.0". Sorted by
    // name, the first interface with a tty decides.
    const QStringList interfaces =
        device.entryList(QStringList() << device.dirName() + QStringLiteral(":*"),
                         QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &i : interfaces) {
        QDir inner(device.filePath(i));
        const QStringList acm = QDir(inner.filePath(QStringLiteral("tty")))
                                    .entryList(QStringList() << QStringLiteral("tty*"),
                                               QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (!acm.isEmpty())
            return acm.first().toLatin1();
        const QStringList usb = inner.entryList(QStringList() << QStringLiteral("tty*"),
                                                QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &u : usb) {
            // The filter "tty*" also matches the plain "tty" directory, which is no port name.
            if (u != QStringLiteral("tty"))
                return u.toLatin1();
        }
    }
    return QByteArray();
}

} // namespace

QList<SerialPortRecord> rfcommPorts(const QString &devDir)
{
    QList<SerialPortRecord> list;
    const QDir dir(devDir);
    // Device nodes are neither regular files nor directories, so QDir lists them only with the
    // System flag.
    const QStringList names = dir.entryList(QStringList() << QStringLiteral("rfcomm*"),
                                            QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        if (!isCharacterDevice(QFileInfo(path).canonicalFilePath()))
            continue;
        SerialPortRecord r;
        r.name = name;
        r.systemLocation = path;
        list.append(r);
    }
    return list;
}

// A link /tmp/port to /dev/pts/3 is accepted, and the record keeps "/tmp/port" as name and
// location, so later comparisons work on what the user typed. A bare name such as "ttyUSB0" gives
// none.
std::optional<SerialPortRecord> enteredSerialPort(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString real = QFileInfo(path).canonicalFilePath();
    if (!real.startsWith(QLatin1String("/dev/")) || !isCharacterDevice(real))
        return std::nullopt;
    SerialPortRecord r;
    r.name = path;
    r.systemLocation = path;
    r.entered = true;
    return r;
}

void setSerialPortLister(std::function<QList<SerialPortRecord>()> lister)
{
    // The flag is taken before the move, after which the lister's content can no longer be relied
    // on.
    g_listerInjected = bool(lister);
    portLister() = lister ? std::move(lister) : baseLister();
}

// The returned function keeps its cache behind a shared pointer, so copies of it share one list.
// The lock is held while the source runs: callers arriving meanwhile wait and then get the fresh
// list, so the source must not call the same lister.
std::function<QList<SerialPortRecord>()> listedOnChange(std::function<QList<SerialPortRecord>()> source,
                                                       std::shared_ptr<DeviceNodeWatch> watch, int maxAgeMs)
{
    struct Cache
    {
        QMutex lock;
        QList<SerialPortRecord> ports;
        std::chrono::steady_clock::time_point listedAt;
    };
    auto cache = std::make_shared<Cache>();
    return [source = std::move(source), watch = std::move(watch), cache, maxAgeMs] {
        QMutexLocker lock(&cache->lock);
        const auto now = std::chrono::steady_clock::now();
        // The watch is asked every time, so a change seen now is not seen
        // again by a later call.
        const bool changed = watch->changed();
        // With maxAgeMs at 5000 and no change seen, a list 4999 ms old is returned as it is and
        // one 5000 ms old is read again. The age counts from before the reading, as now was taken
        // ahead of it.
        if (changed || now - cache->listedAt >= std::chrono::milliseconds(maxAgeMs)) {
            cache->ports = source();
            cache->listedAt = now;
        }
        return cache->ports;
    };
}

// Replaces the fallback at once, but an installed lister stays in use until setSerialPortLister
// gets an empty function.
void setSystemSerialPortSource(std::function<QList<SerialPortRecord>()> source)
{
    baseLister() = source ? std::move(source) : systemPortsOnChange();
    if (!g_listerInjected)
        portLister() = baseLister();
}

bool serialPortListerInjected()
{
    return g_listerInjected;
}

void setShowExcludedPorts(bool show)
{
    g_showExcluded = show;
}

bool showExcludedPorts()
{
    return g_showExcluded;
}

// Names read earlier stay in the preferences; a second reading adds only those not yet there.
void forgetPortExcludeFileRead()
{
    g_excludeFileRead = false;
}

// Lists the ports, adds the entered one, then takes out the excluded names. The entered port joins
// before the filter, so an exclusion with its exact path hides it too. Without preferences nothing
// is filtered.
QList<SerialPortRecord> Connection_Serial::availablePorts(const QString &enteredName)
{
    QList<SerialPortRecord> ports = portLister()();
    if (const std::optional<SerialPortRecord> entered = enteredSerialPort(enteredName)) {
        const bool listed = std::any_of(ports.cbegin(), ports.cend(), [&](const SerialPortRecord &p) {
            return p.name == entered->name;
        });
        if (!listed)
            ports.append(*entered);
    }
    AppPrefs *prefs = appState().prefs;
    if (!prefs)
        return ports;
    // Has to come before the list is tested for emptiness, or the first listing would miss the
    // names in the file.
    readPortExcludeFile(*prefs);
    const QStringList &excluded = prefs->serialPortExcludes;
    if (g_showExcluded || excluded.isEmpty())
        return ports;
    qDebug().noquote() << "Excluded ports: " + excluded.join(QStringLiteral(", "));
    QList<SerialPortRecord> kept;
    for (const SerialPortRecord &p : ports) {
        if (!excluded.contains(p.name))
            kept.append(p);
    }
    return kept;
}

// out is emptied even when the result is false, so no earlier devices remain in it. True with an
// empty list means that the tree was readable but held no device.
bool listUsbSerialPorts(QList<UsbPortInfo> &out, const QString &sysfsRoot)
{
    out.clear();
    QDir root(sysfsRoot);
    if (!root.exists() || !root.isReadable())
        return false;
    const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &name : entries) {
        const QDir device(root.filePath(name));
        // Interface entries such as "1-2:1.0" lie beside the devices but have no id files, so this
        // check drops them.
        if (!QFile::exists(device.filePath(QStringLiteral("idVendor")))
            || !QFile::exists(device.filePath(QStringLiteral("idProduct"))))
            continue;
        UsbPortInfo info;
        info.vendorId = readHexId(device.filePath(QStringLiteral("idVendor")));
        info.productId = readHexId(device.filePath(QStringLiteral("idProduct")));
        info.devicePath = root.filePath(name).toLatin1();
        // Stays empty for a device without a tty; the device is listed all the same.
        info.comName = ttyOf(device);
        out.append(info);
    }
    return true;
}
