// The packet-USB connection over the platform's FTDI device calls.

#include "CoreGui/laser/connection/connection_cdm.h"

#include "CoreGui/laser/connection/connection_libusb.h"
#include "app/core/debuglog.h"
#include "platform/usb/ftdidevices.h"

#include <QDebug>

#include <vector>

namespace {

std::vector<uint32_t> toVector(const QList<uint32_t> &ids) { return {ids.begin(), ids.end()}; }

} // namespace

Connection_CDM::~Connection_CDM() { close(); }

void Connection_CDM::setAllowedDevices(const QString &text)
{
    allowedIds = decimalUsbIds(text);
    if (!text.contains(QLatin1Char(':')))
        serialName = text;
}

int Connection_CDM::chooseDevice(bool log)
{
    usb::FtdiBackend &b = usb::ftdiBackend();
    uint32_t count = 0;
    if (b.createDeviceInfoList(toVector(allowedIds), count) != 0)
        return -1;
    if (log && debugLogFlag)
        qDebug().noquote() << QStringLiteral("Number of devices is %1").arg(count);
    for (uint32_t i = 0; i < count; ++i) {
        usb::FtdiDeviceDetail d;
        if (b.deviceInfoDetail(i, d) != 0)
            continue;
        const uint32_t vendor = d.id >> 16;
        const uint32_t product = d.id & 0xFFFF;
        if (log && debugLogFlag) {
            qDebug().noquote() << QString::asprintf("Dev %d", int(i));
            qDebug().noquote() << QString::asprintf(" Flags=0x%x", d.flags);
            qDebug().noquote() << QString::asprintf(" Type=0x%x", d.type);
            qDebug().noquote() << QString::asprintf(" ID=0x%x  (%d, %d)", d.id, int(vendor), int(product));
            qDebug().noquote() << QString::asprintf(" LocId=0x%x", d.locId);
            qDebug().noquote() << QString::asprintf(" SerialNumber=%s", d.serialNumber.c_str());
            qDebug().noquote() << QString::asprintf(" Description=%s", d.description.c_str());
        }
        for (uint32_t id : allowedIds) {
            if (id >> 16 == vendor && (id & 0xFFFF) == product)
                return int(i);
        }
        if (!serialName.isEmpty() && serialName == QString::fromStdString(d.serialNumber))
            return int(i);
    }
    return -1;
}

bool Connection_CDM::isDevicePresent() { return chooseDevice(false) >= 0; }

void Connection_CDM::start()
{
    close();
    const int index = chooseDevice(true);
    if (index < 0)
        return;
    usb::FtdiHandle handle = nullptr;
    if (usb::ftdiBackend().open(uint32_t(index), handle) != 0)
        handle = nullptr;
    m_handle = handle;
}

bool Connection_CDM::open(int timeoutMs)
{
    Q_UNUSED(timeoutMs)
    start();
    return m_handle != nullptr;
}

void Connection_CDM::close()
{
    if (m_handle)
        usb::ftdiBackend().close(m_handle);
    m_handle = nullptr;
}

int Connection_CDM::write(const char *data, int len)
{
    if (!m_handle)
        return 0;
    logTraffic("O:", data, len);
    const int rc = usb::ftdiBackend().write(m_handle, data, len);
    if (rc < 0) {
        qDebug().noquote() << QStringLiteral("FTErr write: %1").arg(rc);
        return 0;
    }
    return rc;
}

bool Connection_CDM::read(QByteArray &buf)
{
    if (!m_handle)
        return false;
    char bytes[kReadBuffer];
    const int rc = usb::ftdiBackend().read(m_handle, bytes, kReadBuffer);
    if (rc < 0) {
        qDebug().noquote() << QStringLiteral("FTErr read: %1").arg(rc);
        return false;
    }
    if (rc == 0)
        return false;
    buf.append(bytes, std::min(rc, int(kReadBuffer)));
    logTraffic("I:", buf.constData(), int(buf.size()));
    return true;
}

QStringList Connection_CDM::listDevices()
{
    QStringList out;
    usb::FtdiBackend &b = usb::ftdiBackend();
    uint32_t count = 0;
    if (b.createDeviceInfoList(toVector(allowedIds), count) != 0)
        return out;
    qDebug().noquote() << QStringLiteral("Number of devices is %1").arg(count);
    for (uint32_t i = 0; i < count; ++i) {
        usb::FtdiDeviceDetail d;
        if (b.deviceInfoDetail(i, d) == 0)
            out << QString::fromStdString(d.serialNumber);
    }
    return out;
}
