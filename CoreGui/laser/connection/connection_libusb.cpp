// The raw USB connection over the platform's libusb seam: one library
// initialisation for all connections, the device search by ids and
// selector, kernel-driver detach, bulk writes in pieces and single reads.

#include "CoreGui/laser/connection/connection_libusb.h"

#include "CoreGui/laser/protocolsupport.h"
#include "app/core/debuglog.h"
#include "platform/usb/usbbackend.h"

#include <QDebug>

#include <algorithm>
#include <vector>

namespace {

// Changed only by construction and destruction, on the GUI thread.
int g_connectionCount = 0;
bool g_libusbInitialised = false;

void debugLine(const QString &text)
{
    if (debugLogFlag)
        qDebug().noquote() << text;
}

bool readDecimalId(const QString &field, uint32_t &out)
{
    bool ok = false;
    const uint value = field.toUInt(&ok, 10);
    if (!ok || value >= 65536)
        return false;
    out = value;
    return true;
}

} // namespace

QList<uint32_t> decimalUsbIds(const QString &text)
{
    QList<uint32_t> ids;
    if (!text.contains(QLatin1Char(':')))
        return ids;
    for (const QString &item : text.split(QLatin1Char(','))) {
        const QStringList fields = item.split(QLatin1Char(':'));
        uint32_t product = 0, vendor = 0;
        if (fields.size() != 2 || !readDecimalId(fields[0], product) ||
            !readDecimalId(fields[1], vendor))
            continue;
        ids.append(product | vendor << 16);
    }
    return ids;
}

Connection_LibUSB::Connection_LibUSB()
{
    if (g_connectionCount == 0) {
        const int rc = usb::usbBackend().init();
        g_libusbInitialised = rc == 0;
        if (rc != 0)
            logLibusbError("LibUSB_Init failed:", rc);
    }
    ++g_connectionCount;
}

Connection_LibUSB::~Connection_LibUSB()
{
    close();
    if (--g_connectionCount == 0 && g_libusbInitialised) {
        usb::usbBackend().exit();
        g_libusbInitialised = false;
    }
}

bool Connection_LibUSB::libusbReady() { return g_libusbInitialised; }

void Connection_LibUSB::close()
{
    QMutexLocker lock(&m_io);
    closeLocked();
}

void Connection_LibUSB::closeLocked()
{
    if (void *handle = m_handle.exchange(nullptr)) {
        usb::UsbBackend &b = usb::usbBackend();
        b.releaseInterface(handle, kInterface);
        if (m_detachedKernelDriver)
            b.attachKernelDriver(handle, kInterface);
        b.close(handle);
    }
    m_detachedKernelDriver = false;
    foundVendorId = 0;
    foundProductId = 0;
}

bool Connection_LibUSB::open(int timeoutMs)
{
    Q_UNUSED(timeoutMs)
    if (!isOpen())
        start();
    return isOpen();
}

void Connection_LibUSB::start()
{
    QMutexLocker lock(&m_io);
    startLocked();
}

void Connection_LibUSB::startLocked()
{
    closeLocked();
    if (!g_libusbInitialised)
        return;
    usb::UsbBackend &b = usb::usbBackend();
    std::vector<usb::UsbDevice> devices;
    const int listRc = b.getDeviceList(devices);
    if (listRc < 0) {
        logLibusbError("LibUSB get_device_list failed:", listRc);
        return;
    }

    int wantedAddress = -1;
    if (deviceSelector.startsWith(QLatin1Char('<')) && deviceSelector.contains(QLatin1Char('|'))) {
        const QStringList parts = deviceSelector.mid(1, deviceSelector.size() - 2).split(QLatin1Char('|'));
        if (parts.size() >= 2) {
            bool ok = false;
            wantedAddress = parts[1].toInt(&ok, 10);
            if (!ok)
                wantedAddress = 0;
        }
    }

    usb::UsbDevice chosen = nullptr;
    for (usb::UsbDevice device : devices) {
        usb::UsbDeviceDescriptor desc;
        if (b.deviceDescriptor(device, desc) < 0)
            continue;
        debugLine(QString::asprintf("Port: 0x%04x 0x%04x", desc.vendorId, desc.productId));
        for (uint32_t id : allowedIds) {
            const uint16_t vendor = uint16_t(id >> 16);
            const uint16_t product = uint16_t(id & 0xFFFF);
            if (vendor != desc.vendorId || product != desc.productId)
                continue;
            bool choose = deviceSelector.isEmpty();
            if (!choose && wantedAddress == -1) {
                usb::UsbHandle probe = nullptr;
                if (b.open(device, probe) == 0 && probe) {
                    unsigned char serial[kSerialMax + 1] = {};
                    const int n = b.stringDescriptorAscii(probe, desc.serialIndex, serial, kSerialMax);
                    b.close(probe);
                    if (n >= 0 && QString::fromLatin1(reinterpret_cast<const char *>(serial),
                                                      std::min(n, kSerialMax)) == deviceSelector)
                        choose = true;
                }
            }
            if (!choose && wantedAddress >= 0 && b.deviceAddress(device) == wantedAddress)
                choose = true;
            if (choose) {
                foundVendorId = vendor;
                foundProductId = product;
                debugLine(QStringLiteral("Found supported device"));
                chosen = device;
                break;
            }
        }
        if (chosen)
            break;
    }

    if (!chosen) {
        foundVendorId = 0;
        foundProductId = 0;
        b.freeDeviceList(devices);
        return;
    }

    debugLine(QStringLiteral("Attempting port open..."));
    usb::UsbHandle handle = nullptr;
    const int openRc = b.open(chosen, handle);
    if (openRc != 0 || !handle) {
        handle = nullptr;
        logLibusbError("Port open returned failure:", openRc);
    } else {
        debugLine(QStringLiteral("Port open succeeded"));
    }

    if (handle) {
        if (b.kernelDriverActive(handle, kInterface) == 1) {
            const int rc = b.detachKernelDriver(handle, kInterface);
            if (rc != 0)
                logLibusbError("Kernel detach returned failure:", rc);
            else
                m_detachedKernelDriver = true;
        }
        const int claimRc = b.claimInterface(handle, kInterface);
        if (claimRc != 0) {
            logLibusbError("Claim interface returned failure:", claimRc);
            if (m_detachedKernelDriver)
                b.attachKernelDriver(handle, kInterface);
            b.close(handle);
            handle = nullptr;
            m_detachedKernelDriver = false;
        }
    }
    m_handle = handle;
    b.freeDeviceList(devices);
}

int Connection_LibUSB::write(const char *data, int len)
{
    QMutexLocker lock(&m_io);
    void *const handle = m_handle;
    if (!handle)
        return 0;
    logTraffic("O:", data, len);
    usb::UsbBackend &b = usb::usbBackend();
    // libusb takes a writable buffer even for OUT transfers.
    std::vector<unsigned char> piece;
    int sent = 0;
    while (sent < len) {
        const int n = std::min(kWritePiece, len - sent);
        piece.assign(data + sent, data + sent + n);
        int transferred = 0;
        const int rc = b.bulkTransfer(handle, outEndpoint, piece.data(), n, transferred,
                                      unsigned(writeTimeoutMs));
        if (rc != 0 || transferred != n) {
            qDebug().noquote() << QString::fromStdString(b.errorText(rc != 0 ? rc : -1));
            return sent;
        }
        sent += n;
    }
    return len;
}

bool Connection_LibUSB::read(QByteArray &buf)
{
    QMutexLocker lock(&m_io);
    void *const handle = m_handle;
    if (!handle)
        return false;
    usb::UsbBackend &b = usb::usbBackend();
    unsigned char bytes[kReadBuffer];
    int transferred = 0;
    const int rc = b.bulkTransfer(handle, inEndpoint, bytes, kReadBuffer, transferred,
                                  unsigned(readTimeoutMs));
    if (rc == 0 && transferred > 0) {
        buf.append(reinterpret_cast<const char *>(bytes), std::min(transferred, kReadBuffer));
        logTraffic("I:", buf.constData(), int(buf.size()));
        return true;
    }
    // A poll that found nothing is routine; only the debug log hears of it.
    if (rc != 0 && (rc != -7 || debugLogFlag))
        qDebug().noquote() << QString::fromStdString(b.errorText(rc));
    return false;
}

bool Connection_LibUSB::listDevices(QStringList &out)
{
    if (!g_libusbInitialised)
        return false;
    usb::UsbBackend &b = usb::usbBackend();
    std::vector<usb::UsbDevice> devices;
    const int rc = b.getDeviceList(devices);
    if (rc < 0) {
        logLibusbError("LibUSB get_device_list failed:", rc);
        return false;
    }
    for (size_t i = 0; i < devices.size(); ++i) {
        usb::UsbDeviceDescriptor desc;
        if (b.deviceDescriptor(devices[i], desc) < 0)
            continue;
        debugLine(QString::asprintf("Port: 0x%04x 0x%04x", desc.vendorId, desc.productId));
        for (uint32_t id : allowedIds) {
            if (id >> 16 == desc.vendorId && (id & 0xFFFF) == desc.productId)
                out << QStringLiteral("<%1|%2>").arg(i).arg(b.deviceAddress(devices[i]));
        }
    }
    b.freeDeviceList(devices);
    return true;
}

bool Connection_LibUSB::controlTransfer(uint8_t requestType, uint8_t request, uint16_t value,
                                        uint16_t index, unsigned char *data, uint16_t length)
{
    QMutexLocker lock(&m_io);
    void *const handle = m_handle;
    if (!handle)
        return false;
    usb::UsbBackend &b = usb::usbBackend();
    const int rc = b.controlTransfer(handle, requestType, request, value, index, data, length,
                                     unsigned(writeTimeoutMs));
    if (rc < 0) {
        debugLine(QString::fromStdString(b.errorText(rc)));
        return false;
    }
    return true;
}
