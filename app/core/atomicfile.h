#pragma once

// Replacing a file whole or not at all: the new content goes to a temporary
// file in the target's folder, which is renamed over the target only once
// written completely. A failure leaves the old file as it was.

#include <QByteArray>
#include <QString>

bool writeFileAtomically(const QString &path, const QByteArray &bytes);
// The source's content as the target's; false when the source cannot be
// read or the target not written.
bool copyFileAtomically(const QString &source, const QString &target);
