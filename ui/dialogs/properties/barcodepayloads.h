#pragma once

// The Wi-Fi and contact (MECARD) payloads of QR Code barcodes: built from the
// barcode dialog's form fields and read back into them. Values go in as their
// UTF-8 bytes exactly as typed; nothing is escaped, because designs already
// hold such contents and phones read them as written.

#include <QByteArray>
#include <QString>

#include <optional>

struct WifiPayloadFields
{
    QString ssid;
    QString password;
    bool hidden = false;
    int authIndex = 0; // 0 "WPA", 1 "WEP", 2 "nopass"
};

struct ContactPayloadFields
{
    QString firstName;
    QString lastName;
    QString address;
    QString phone;
    QString email;
    QString note;
    QString url;
};

// No payload when the SSID and the password are both empty.
std::optional<QByteArray> buildWifiPayload(const WifiPayloadFields &fields);
// No payload when all seven fields are empty.
std::optional<QByteArray> buildContactPayload(const ContactPayloadFields &fields);

// Content that is not a Wi-Fi payload resets the fields and gives false; a
// payload fills the fields it names and leaves the others as they were.
bool readWifiPayload(const QByteArray &content, WifiPayloadFields &fields);
bool readContactPayload(const QByteArray &content, ContactPayloadFields &fields);
