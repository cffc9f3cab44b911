#pragma once

#include <QString>

// Compares two "major.minor.patch" texts: 1 when a is newer, -1 when it is
// older, 0 when they are the same, -2 when either has not exactly three
// parts. A part that is not a number counts as 0.
int compareDottedVersions(const QString &a, const QString &b);
