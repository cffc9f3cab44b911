// Walks both names run by run: a run of number characters on both sides
// compares by value (the longer run first on equal values, so "007" sorts
// before "7"), any other stretch compares upper-cased.

#include "app/core/naturalcompare.h"

namespace {

qsizetype numberRunEnd(const QString &s, qsizetype from)
{
    qsizetype end = from;
    while (end < s.size() && s.at(end).isNumber())
        ++end;
    return end;
}

} // namespace

int naturalCompare(const QString &a, const QString &b, bool localeAware)
{
    if (a.isSharedWith(b))
        return 0;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isNumber() && b.at(j).isNumber()) {
            const qsizetype ei = numberRunEnd(a, i);
            const qsizetype ej = numberRunEnd(b, j);
            // A run too long for an int counts as 0.
            const int va = a.mid(i, ei - i).toInt();
            const int vb = b.mid(j, ej - j).toInt();
            if (va != vb)
                return va < vb ? -1 : 1;
            const qsizetype la = ei - i;
            const qsizetype lb = ej - j;
            if (la != lb)
                return la > lb ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const qsizetype si = i;
        const qsizetype sj = j;
        ++i;
        ++j;
        while (i < a.size() && j < b.size() && !(a.at(i).isNumber() && b.at(j).isNumber())) {
            ++i;
            ++j;
        }
        const QString ca = a.mid(si, i - si).toUpper();
        const QString cb = b.mid(sj, j - sj).toUpper();
        const int c = localeAware ? QString::localeAwareCompare(ca, cb)
                                  : QString::compare(ca, cb, Qt::CaseSensitive);
        if (c != 0)
            return c;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}
