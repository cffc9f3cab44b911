#pragma once

// One datagram of the local command channel, parsed without a socket: the
// command (ASCII, case-sensitive, tested in a fixed order; the prefix
// commands end in a colon, the others are the whole datagram) and the bytes
// after a prefix, untrimmed.

#include <QByteArray>
#include <QString>

struct CommandDatagram
{
    enum Command { Unknown, LoadFile, ForceLoad, Close, ForceClose, Import, Laser, Start, Status, Ping };
    Command command = Unknown;
    QByteArray argument;

    // LOADFILE:, FORCELOAD: and IMPORT: name a file.
    bool takesPath() const { return command == LoadFile || command == ForceLoad || command == Import; }
    // The argument as a path when it is valid UTF-8 without NUL, absolute
    // and within the platform's path limit; empty otherwise.
    QString path() const;
    // The argument as UTF-8 text (a device name).
    QString text() const { return QString::fromUtf8(argument); }
};

CommandDatagram parseCommandDatagram(const QByteArray &datagram);
