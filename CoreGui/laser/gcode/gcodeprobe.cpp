// The "[PRB:" reply reader shared by the GRBL stream thread and its callers.

#include "CoreGui/laser/gcode/gcodeprobe.h"

#include <QList>

bool parseProbePosition(const QByteArray &text, ProbeResult &out)
{
    QByteArray t = text.trimmed();
    if (t.endsWith(']'))
        t.chop(1);
    // The first colon parts the axes from the flag, so the prefix must already be gone:
    // "1.000,2.000,3.000:1]" gives three axes and success 1.
    const qsizetype colon = t.indexOf(':');
    if (colon < 0)
        return false;
    const QList<QByteArray> parts = t.left(colon).split(',');
    if (parts.size() < 2)
        return false;
    // The failures above leave the caller's old result in place; one further down leaves it partly
    // filled.
    out = ProbeResult();
    for (qsizetype i = 0; i < parts.size() && i < 4; ++i) {
        QByteArray part = parts[i];
        if (part.startsWith(','))
            part.remove(0, 1);
        else if (part.endsWith('>'))
            part.chop(1);
        bool ok = false;
        out.axes[size_t(i)] = part.toFloat(&ok);
        if (!ok)
            return false;
        out.axisCount = int(i) + 1;
    }
    const QList<QByteArray> tail = t.mid(colon).split(',');
    if (!tail.isEmpty() && !tail.first().isEmpty()) {
        bool ok = false;
        // The tail still begins with the colon, which is dropped here. A missing flag is therefore
        // an empty number and fails the whole reply.
        const int flag = tail.first().mid(1).toInt(&ok);
        if (!ok)
            return false;
        out.success = float(flag);
    }
    return true;
}
