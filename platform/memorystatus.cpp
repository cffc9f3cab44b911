// Reads the Vm figures of a /proc status text, scaling kB and MB to bytes;
// unknown lines and unreadable values are skipped.

#include "platform/memorystatus.h"

#include <QFile>
#include <QList>

MemoryStatus parseMemoryStatus(const QByteArray &statusText)
{
    MemoryStatus s;
    for (const QByteArray &line : statusText.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray key = line.left(colon);
        uint64_t *field = nullptr;
        if (key == "VmSize")
            field = &s.virtualSize;
        else if (key == "VmPeak")
            field = &s.peakVirtualSize;
        else if (key == "VmRSS")
            field = &s.residentSize;
        else if (key == "VmHWM")
            field = &s.peakResidentSize;
        else if (key == "VmSwap")
            field = &s.swapSize;
        if (!field)
            continue;
        // "VmRSS:	   12345 kB"
        const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const uint64_t value = parts.value(0).toULongLong(&ok);
        if (!ok)
            continue;
        const QByteArray unit = parts.value(1).toLower();
        uint64_t factor = 1;
        if (unit == "kb")
            factor = 1024;
        else if (unit == "mb")
            factor = 1024 * 1024;
        *field = value * factor;
    }
    return s;
}

MemoryStatus readMemoryStatus()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parseMemoryStatus(f.readAll());
}
