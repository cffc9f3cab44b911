#include "platform/udpsocketowner.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace {

// The tables print each 32-bit word of the address in host byte order.
bool parseAddress(const QByteArray &hex, QHostAddress &out)
{
    if (hex.size() != 8 && hex.size() != 32)
        return false;
    quint8 bytes[16];
    for (int w = 0; w < hex.size() / 8; ++w) {
        bool ok = false;
        const quint32 word = hex.mid(w * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return false;
        std::memcpy(bytes + w * 4, &word, 4);
    }
    if (hex.size() == 8) {
        quint32 networkOrder;
        std::memcpy(&networkOrder, bytes, 4);
        out = QHostAddress(qFromBigEndian(networkOrder));
    } else {
        out = QHostAddress(bytes);
    }
    return true;
}

// The socket takes datagrams for, and sends from, `wanted` when it is bound
// there or on an any address (a v6 socket also through the v4-mapped form).
bool bindsTo(const QHostAddress &bound, const QHostAddress &wanted)
{
    if (bound == QHostAddress(QHostAddress::AnyIPv4) || bound == QHostAddress(QHostAddress::AnyIPv6))
        return true;
    bool mapped = false;
    const quint32 v4 = bound.toIPv4Address(&mapped);
    if (mapped && (v4 == 0 || QHostAddress(v4) == wanted))
        return true;
    return bound == wanted;
}

QByteArray readTable(const char *path)
{
    QFile file(QString::fromLatin1(path));
    // Files under /proc report no size: read to the end.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QList<UdpSocketRow> parseUdpSocketTable(const QByteArray &tableText)
{
    QList<UdpSocketRow> rows;
    const QList<QByteArray> lines = tableText.split('\n');
    for (const QByteArray &line : lines) {
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid ...
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || !fields.at(0).endsWith(':'))
            continue;
        const QByteArray &local = fields.at(1);
        const qsizetype colon = local.indexOf(':');
        if (colon < 0)
            continue;
        UdpSocketRow row;
        bool portOk = false, uidOk = false;
        row.port = quint16(local.mid(colon + 1).toUInt(&portOk, 16));
        row.uid = uid_t(fields.at(7).toUInt(&uidOk, 10));
        if (!portOk || !uidOk || !parseAddress(local.left(colon), row.address))
            continue;
        rows.append(row);
    }
    return rows;
}

std::optional<uid_t> udpSocketOwner(const QList<UdpSocketRow> &rows, const QHostAddress &address, quint16 port)
{
    std::optional<uid_t> owner;
    for (const UdpSocketRow &row : rows) {
        if (row.port != port || !bindsTo(row.address, address))
            continue;
        if (owner && *owner != row.uid)
            return std::nullopt;
        owner = row.uid;
    }
    return owner;
}

std::optional<uid_t> udpSocketOwner(const QHostAddress &address, quint16 port)
{
    QList<UdpSocketRow> rows = parseUdpSocketTable(readTable("/proc/net/udp"));
    rows += parseUdpSocketTable(readTable("/proc/net/udp6"));
    return udpSocketOwner(rows, address, port);
}
