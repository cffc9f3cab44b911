// Building and reading the barcode dialog's Wi-Fi and contact payloads.

#include "ui/dialogs/properties/barcodepayloads.h"

#include <QList>

#include <algorithm>

// Turns Wi-Fi and contact fields into the semicolon-separated text a barcode carries, and reads
// such text back. A builder returns nullopt when its text fields are all empty. A reader returns
// false and resets the fields when the prefix is wrong; otherwise it sets only the fields whose
// keys it finds, so the others keep the caller's values.
std::optional<QByteArray> buildWifiPayload(const WifiPayloadFields &fields)
{
    const QByteArray ssid = fields.ssid.toUtf8();
    const QByteArray password = fields.password.toUtf8();
    if (ssid.isEmpty() && password.isEmpty())
        return std::nullopt;
    // Keeps the index inside the table of names below.
    const int auth = std::clamp(fields.authIndex, 0, 2);
    static const char *const authNames[] = {"WPA", "WEP", "nopass"};

    QByteArray payload = "WIFI:S:" + ssid + ';';
    // An open network carries no password, even if one was typed.
    if (!password.isEmpty() && auth != 2)
        payload += "P:" + password + ';';
    payload += QByteArray("T:") + authNames[auth] + ';';
    if (fields.hidden)
        payload += "H:true;";
    // Closes the payload with a second semicolon: "Shop" with password "abc" and index 0 gives
    // WIFI:S:Shop;P:abc;T:WPA;;
    payload += ';';
    return payload;
}

std::optional<QByteArray> buildContactPayload(const ContactPayloadFields &fields)
{
    const QByteArray first = fields.firstName.toUtf8();
    const QByteArray last = fields.lastName.toUtf8();
    const QByteArray address = fields.address.toUtf8();
    const QByteArray phone = fields.phone.toUtf8();
    const QByteArray email = fields.email.toUtf8();
    const QByteArray note = fields.note.toUtf8();
    const QByteArray url = fields.url.toUtf8();
    if (first.isEmpty() && last.isEmpty() && address.isEmpty() && phone.isEmpty()
        && email.isEmpty() && note.isEmpty() && url.isEmpty())
        return std::nullopt;

    QByteArray payload = "MECARD:";
    // The comma is written even if one name is missing: first name "Ann" alone gives "N:,Ann;" and
    // reads back as a first name.
    if (!first.isEmpty() || !last.isEmpty())
        payload += "N:" + last + ',' + first + ';';
    const auto part = [&payload](const char *key, const QByteArray &value) {
        if (!value.isEmpty())
            payload += key + value + ';';
    };
    part("ADR:", address);
    part("TEL:", phone);
    part("EMAIL:", email);
    part("NOTE:", note);
    part("URL:", url);
    payload += ';';
    return payload;
}

bool readWifiPayload(const QByteArray &content, WifiPayloadFields &fields)
{
    static const QByteArray prefix = "WIFI:";
    if (!content.startsWith(prefix)) {
        fields = WifiPayloadFields();
        return false;
    }
    // The closing semicolons leave empty parts, which match no key and are passed over.
    const QList<QByteArray> parts = content.mid(prefix.size()).split(';');
    for (const QByteArray &p : parts) {
        if (p.startsWith("T:")) {
            const QByteArray auth = p.mid(2);
            // Any other value, "WPA" included, selects index 0.
            fields.authIndex = auth == "WEP" ? 1 : auth == "nopass" ? 2 : 0;
        } else if (p.startsWith("S:")) {
            fields.ssid = QString::fromUtf8(p.mid(2));
        } else if (p.startsWith("H:")) {
            fields.hidden = p.mid(2) == "true";
        } else if (p.startsWith("P:")) {
            fields.password = QString::fromUtf8(p.mid(2));
        }
    }
    return true;
}

bool readContactPayload(const QByteArray &content, ContactPayloadFields &fields)
{
    static const QByteArray prefix = "MECARD:";
    if (!content.startsWith(prefix)) {
        fields = ContactPayloadFields();
        return false;
    }
    const QList<QByteArray> parts = content.mid(prefix.size()).split(';');
    for (const QByteArray &p : parts) {
        if (p.startsWith("N:")) {
            const QList<QByteArray> name = p.mid(2).split(',');
            // split returns at least one element, so at(0) is valid even for a bare "N:".
            fields.lastName = QString::fromUtf8(name.at(0));
            // Without a comma the whole text is the last name and firstName stays as it was.
            if (name.size() > 1)
                fields.firstName = QString::fromUtf8(name.at(1));
        } else if (p.startsWith("ADR:")) {
            fields.address = QString::fromUtf8(p.mid(4));
        } else if (p.startsWith("TEL:")) {
            fields.phone = QString::fromUtf8(p.mid(4));
        } else if (p.startsWith("NOTE:")) {
            fields.note = QString::fromUtf8(p.mid(5));
        } else if (p.startsWith("EMAIL:")) {
            fields.email = QString::fromUtf8(p.mid(6));
        } else if (p.startsWith("URL:")) {
            fields.url = QString::fromUtf8(p.mid(4));
        }
    }
    return true;
}
