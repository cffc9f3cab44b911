#pragma once

// Name order as people read it: runs of digits compare by their value, the
// rest ignoring letter case, so "file2" comes before "file10".

#include <QString>

// Below 0 when a sorts first, 0 when they rank the same, above 0 when b
// sorts first. With localeAware the text runs compare by the user's locale.
int naturalCompare(const QString &a, const QString &b, bool localeAware);
