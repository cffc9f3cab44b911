// Peak resident memory through /proc: clear_refs restarts VmHWM.

#include "bench/support/peakmemory.h"

#include "platform/memorystatus.h"

#include <QFile>

void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

uint64_t peakResidentBytes()
{
    return readMemoryStatus().peakResidentSize;
}
