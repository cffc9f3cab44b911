#pragma once

// Reading a file named from outside (a dropped file, a path from the command
// channel) only when it is a regular file: a FIFO would hold the reader until
// a writer appears, a link to a device such as /dev/zero never ends, a folder
// or socket is no file at all. Links are followed; the size is checked
// before anything is read.

#include <QByteArray>
#include <QString>

enum class RegularFileStatus {
    Ok,
    Missing,    // nothing there (or a dangling link)
    NotRegular, // a FIFO, device node, socket or folder
    TooLarge,   // larger than the caller's limit
    Unreadable, // there, but it cannot be opened or read
};

// Checks the file and, with bytes given, reads it whole. Never reads more
// than maxBytes: a file that grows past them while it is read is TooLarge.
// Nothing but a regular file is ever opened.
RegularFileStatus readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes = nullptr);
