// Reads the figures of the /proc status and meminfo texts, scaling kB and
// MB to bytes; unknown lines and unreadable values are skipped.

#include "platform/memorystatus.h"

#include <QFile>
#include <QList>

#include <algorithm>

#include <sys/resource.h>

namespace {

// "VmRSS:	   12345 kB" gives the key and the figure in bytes.
bool readFigure(const QByteArray &line, QByteArray &key, uint64_t &bytes)
{
    const int colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    key = line.left(colon);
    const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
    bool ok = false;
    const uint64_t value = parts.value(0).toULongLong(&ok);
    if (!ok)
        return false;
    const QByteArray unit = parts.value(1).toLower();
    uint64_t factor = 1;
    if (unit == "kb")
        factor = 1024;
    else if (unit == "mb")
        factor = 1024 * 1024;
    bytes = value * factor;
    return true;
}

QByteArray readProcFile(const char *path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

MemoryStatus parseMemoryStatus(const QByteArray &statusText)
{
    MemoryStatus s;
    for (const QByteArray &line : statusText.split('\n')) {
        QByteArray key;
        uint64_t bytes = 0;
        if (!readFigure(line, key, bytes))
            continue;
        if (key == "VmSize")
            s.virtualSize = bytes;
        else if (key == "VmPeak")
            s.peakVirtualSize = bytes;
        else if (key == "VmRSS")
            s.residentSize = bytes;
        else if (key == "VmHWM")
            s.peakResidentSize = bytes;
        else if (key == "VmSwap")
            s.swapSize = bytes;
    }
    return s;
}

MemoryStatus readMemoryStatus()
{
    return parseMemoryStatus(readProcFile("/proc/self/status"));
}

uint64_t parseAvailableMemory(const QByteArray &meminfoText)
{
    for (const QByteArray &line : meminfoText.split('\n')) {
        QByteArray key;
        uint64_t bytes = 0;
        if (readFigure(line, key, bytes) && key == "MemAvailable")
            return bytes;
    }
    return 0;
}

uint64_t readAvailableMemory()
{
    return parseAvailableMemory(readProcFile("/proc/meminfo"));
}

uint64_t usableMemory(uint64_t available, uint64_t addressLimit, uint64_t addressUsed)
{
    if (addressLimit == 0)
        return available;
    const uint64_t room = addressLimit > addressUsed ? addressLimit - addressUsed : 1;
    return available == 0 ? room : std::min(available, room);
}

uint64_t readUsableMemory()
{
    rlimit limit{};
    uint64_t addressLimit = 0;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        addressLimit = uint64_t(limit.rlim_cur);
    return usableMemory(readAvailableMemory(), addressLimit,
                        addressLimit ? readMemoryStatus().virtualSize : 0);
}
