#pragma once

// Which user owns a local UDP socket, from the kernel's socket tables
// (/proc/net/udp and /proc/net/udp6 of this process's network namespace).
// The command channel obeys a datagram only when the socket it came from
// belongs to the window's own user, and the second start hands its file
// only to a window of its own user.

#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include <optional>

#include <sys/types.h>

// One row of a socket table: the local address and port and the owner.
struct UdpSocketRow {
    QHostAddress address;
    quint16 port = 0;
    uid_t uid = 0;
};

// Parses the text of /proc/net/udp or /proc/net/udp6; rows that do not
// read are skipped.
QList<UdpSocketRow> parseUdpSocketTable(const QByteArray &tableText);

// The owner of the socket that sends from (or receives on) address:port: the
// rows bound to that port on that address or on the any address. Empty when
// no row matches or when the matching rows belong to different users, so a
// socket of another user sharing the port is never taken for ours.
std::optional<uid_t> udpSocketOwner(const QList<UdpSocketRow> &rows, const QHostAddress &address, quint16 port);
// The same, read from this process's tables.
std::optional<uid_t> udpSocketOwner(const QHostAddress &address, quint16 port);
