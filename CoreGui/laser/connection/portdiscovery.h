#pragma once

// The serial ports a connection may pick (minus the ones the user hid) and
// the attached USB devices with their tty, for the device finder.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DeviceNodeWatch;

// One serial port as the connections and the port selector read it. Our own
// record, because pseudo-terminals and test ports are not ones Qt lists.
struct SerialPortRecord
{
    QString name; // "ttyUSB0"
    QString systemLocation; // "/dev/ttyUSB0"
    QString manufacturer;
    QString description;
    quint16 vendorId = 0;
    quint16 productId = 0;
    bool hasVendorId = false;
    bool hasProductId = false;
    // Named by the user as a path (a pseudo-terminal bridge, a link to one),
    // not found by the listing.
    bool entered = false;
    // The adapter's USB serial number; empty when it has none.
    QString serialNumber;

    bool operator==(const SerialPortRecord &) const = default;
};

// The list itself is Connection_Serial::availablePorts (connection_serial.h).

// Bluetooth serial links ("rfcomm0" ...) in devDir, which the system's port
// list leaves out: each name that is (or links to) a character device.
QList<SerialPortRecord> rfcommPorts(const QString &devDir = QStringLiteral("/dev"));
// A port the user entered as a path: a record when the path, symlinks
// resolved, is a character device under /dev/; none otherwise.
std::optional<SerialPortRecord> enteredSerialPort(const QString &path);

// The system's serial ports (QSerialPortInfo) unless a lister is installed.
void setSerialPortLister(std::function<QList<SerialPortRecord>()> lister);
// A lister is installed: its pseudo-terminals count as serial ports.
bool serialPortListerInjected();
// What stands for the system's ports while no lister is installed, for the
// whole process (a test program lists none, so no test opens a real port).
void setSystemSerialPortSource(std::function<QList<SerialPortRecord>()> source);

// The source's list, read again only when the watch saw device nodes change
// or the last reading is maxAgeMs old; the same list otherwise. Safe from
// any thread.
std::function<QList<SerialPortRecord>()> listedOnChange(std::function<QList<SerialPortRecord>()> source,
                                                       std::shared_ptr<DeviceNodeWatch> watch, int maxAgeMs);

// The port menu's switch to list excluded ports anyway.
void setShowExcludedPorts(bool show);
bool showExcludedPorts();

// "/PortExclude.txt" is read on the first listing of a run; tests make the
// next listing read it again.
void forgetPortExcludeFileRead();

struct UsbPortInfo
{
    QByteArray comName; // the tty the port list names ("ttyACM0"), or empty
    QByteArray devicePath; // the device's sysfs path, Latin-1
    quint16 productId = 0;
    quint16 vendorId = 0;

    bool operator==(const UsbPortInfo &) const = default;
};

// Refills out with every USB device under the sysfs root that has a vendor
// and a product id, in name order; false only when the tree cannot be read.
bool listUsbSerialPorts(QList<UsbPortInfo> &out,
                        const QString &sysfsRoot = QStringLiteral("/sys/bus/usb/devices"));
