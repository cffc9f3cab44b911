#pragma once

// The raw USB connection: bulk transfers on interface 0 of a device chosen
// by its allowed ids and an optional selector, in the caller's thread. Any
// thread may close or reopen it: the handle is opened, used and closed under
// one lock, so no transfer ever runs on a closed handle.

#include "CoreGui/laser/connection/connection.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

// The allowed-device text of the USB connections: "pid:vid" items separated
// by ',', decimal fields below 65536, packed product | vendor << 16; items
// that do not give two such fields are skipped, and a text without ':'
// gives no ids.
QList<uint32_t> decimalUsbIds(const QString &text);

class Connection_LibUSB : public Connection
{
    Q_OBJECT
public:
    Connection_LibUSB();
    ~Connection_LibUSB() override;

    void setAllowedDevices(const QString &text) { allowedIds = decimalUsbIds(text); }

    int connectionType() const override { return 5; }
    void start() override;
    bool open(int timeoutMs) override;
    bool isOpen() override { return m_handle.load() != nullptr; }
    void close() override;
    void closeAndDiscard() override { close(); }
    int write(const char *data, int len) override;
    bool read(QByteArray &buf) override;
    bool readLine(QByteArray &) override { return false; }

    // "<position|bus address>" for every allowed device attached; false when
    // libusb is not initialised or gives no device list.
    bool listDevices(QStringList &out);
    // A vendor control transfer on the open device with the write time-out.
    bool controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                         unsigned char *data, uint16_t length);

    // Whether libusb initialised at the first construction.
    static bool libusbReady();

    QList<uint32_t> allowedIds;
    // "<%1|%2>" from listDevices, a serial number, or empty for the first match.
    QString deviceSelector;
    uint8_t outEndpoint = 0x01;
    uint8_t inEndpoint = 0x81;
    uint16_t foundVendorId = 0;
    uint16_t foundProductId = 0;
    int writeTimeoutMs = 3000;
    int readTimeoutMs = 500;

    static constexpr int kInterface = 0;
    static constexpr int kWritePiece = 4096;
    static constexpr int kReadBuffer = 1024;
    static constexpr int kSerialMax = 256;

private:
    void closeLocked();
    void startLocked();

    // Held for every use of the handle: a transfer, which may take its whole
    // time-out, and the open and close that replace it.
    QMutex m_io;
    // Set only once the interface is claimed, so a handle that is not yet
    // usable is never seen open.
    std::atomic<void *> m_handle{nullptr};
    // Given back to the kernel on close, so a device that also has a serial
    // driver gets its port back.
    bool m_detachedKernelDriver = false;
};
