/*
 * Splits both texts at the dots and lets the first unequal number decide, so 1.10.0 is newer than
 * 1.9.5.
 */
#include "app/core/versioncompare.h"

#include <QStringList>

int compareDottedVersions(const QString &a, const QString &b)
{
    // Identical texts give 0 before the parts are counted.
    if (a == b)
        return 0;
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    if (pa.size() != 3 || pb.size() != 3)
        return -2;
    for (int i = 0; i < 3; ++i) {
        const int va = pa.at(i).toInt();
        const int vb = pb.at(i).toInt();
        if (va != vb)
            return va > vb ? 1 : -1;
    }
    return 0;
}
