#pragma once

// The fingerprint that tells one version of a shipped document (the licence,
// the compatibility notice) from another: Base64 of the MD5 digest of the
// text's UTF-8 bytes, 24 characters. A changed text is shown again.

#include <QByteArray>
#include <QString>

QByteArray documentFingerprint(const QString &text);

