#pragma once

// Replacing a file whole or not at all: the new content goes to a temporary
// file in the target's folder, which is renamed over the target only once
// every byte of it reached the disk. A failure leaves the old file as it was
// and nothing beside it.
//
// Every program file write goes through saveFileAtomically (the include
// check refuses a QSaveFile anywhere else): on this toolkit a commit alone
// renames a cut file over the old one when its last buffered bytes, a flush
// or part of a single write did not land.

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

struct FileWriteResult
{
    bool opened = false;  // the temporary file beside the target was made
    bool written = false; // the target now holds the whole new content
    // The system's reason when not written; empty when the content's own
    // writer refused without a failing write.
    QString reason;

    explicit operator bool() const { return written; }
};

// Puts the content on the device it is handed; false when it cannot make it.
// The device takes writes only: it is the temporary file, counted and
// checked by saveFileAtomically, which also seeks on it.
using FileContentWriter = std::function<bool(QIODevice &device)>;

FileWriteResult saveFileAtomically(const QString &path, const FileContentWriter &write);

// The two common contents: bytes at hand, and another file's bytes. False
// with the system's reason in *reason (when given) on any failure.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *reason = nullptr);
// False also when the source cannot be read.
bool copyFileAtomically(const QString &source, const QString &target, QString *reason = nullptr);

// A box's text for a failed write: text, and below it the system's reason
// when there is one.
QString withWriteReason(const QString &text, const QString &reason);
