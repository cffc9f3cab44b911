#pragma once

// The packet-USB connection: a controller behind an FTDI chip, reached
// through the platform's FTDI device calls in the caller's thread, chosen by
// allowed id or else by serial number.

#include "CoreGui/laser/connection/connection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class Connection_CDM : public Connection
{
    Q_OBJECT
public:
    Connection_CDM() = default;
    ~Connection_CDM() override;

    // A text without ':' is a device serial number instead of ids.
    void setAllowedDevices(const QString &text);

    int connectionType() const override { return 1; }
    // Enumerates without opening: whether a device passes the open's rules.
    bool isDevicePresent() override;
    void start() override;
    bool open(int timeoutMs) override;
    bool isOpen() override { return m_handle != nullptr; }
    void close() override;
    void closeAndDiscard() override { close(); }
    int write(const char *data, int len) override;
    bool read(QByteArray &buf) override;
    bool readLine(QByteArray &) override { return false; }

    // The serial number of every listed device whose details can be read.
    QStringList listDevices();

    QList<uint32_t> allowedIds;
    QString serialName;

    static constexpr int kReadBuffer = 4096;

private:
    // The index of the first device the rules choose, or -1.
    int chooseDevice(bool log);

    void *m_handle = nullptr;
};
