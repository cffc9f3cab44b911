#pragma once

#include <QString>

// Ten letters and digits from a random UUID (its braced text in Base64,
// runs outside [A-Za-z0-9] removed, ten taken at a random offset): device
// identifiers and the bundles' own.
QString newRandomIdentifier();
inline constexpr int RandomIdentifierLength = 10;
// Whether text has the form newRandomIdentifier gives: exactly ten ASCII
// letters and digits. Only such an identifier from a file is kept, since it
// also names the device's backup folder.
bool isRandomIdentifierForm(const QString &text);
