#pragma once

#include <QString>

// Ten letters and digits from a random UUID (its braced text in Base64,
// runs outside [A-Za-z0-9] removed, ten taken at a random offset): device
// identifiers and the bundles' own.
QString newRandomIdentifier();
