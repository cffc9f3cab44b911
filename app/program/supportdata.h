#pragma once

// The support data report the crash log embeds: build, masked preferences and
// system facts as JSON, packed into one line of text.

#include "app/core/supportdatadecoder.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The support data report: compact JSON with "build", "prefs" and "system",
// compressed the qCompress way (4-byte big-endian length, then zlib) and
// Base64-encoded on one line (supportdatadecoder.h unpacks it). Needs the
// application object (it lists screens). Credential-like preference values
// are masked before they go in.
QString buildSupportData(const QString &versionText, const QJsonObject &prefs);

// A copy of prefs with the values of keys that name a password, secret,
// token or similar replaced by "********", at any depth.
QJsonObject maskCredentials(const QJsonObject &prefs);

// The report built by the entry once the main window exists; the crash log
// embeds it.
QString supportDataText();
void setSupportDataText(const QString &text);
