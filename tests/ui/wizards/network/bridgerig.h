#pragma once

// What the bridge wizard's tests put on the fake network: a relay fake on
// port 5005 of a loopback address carrying a Ruida core, and neighbour table
// rows for a list of addresses.

#include "fakes/dsp/fakedsp.h"

#include <QByteArray>
#include <QStringList>

// A Ruida controller that reports the 644XG and a bed in micrometres.
struct RuidaBridge
{
    RuidaBridge(const char *address, int32_t widthUm, int32_t heightUm, bool silent = false)
        : core(DspFamily::Ruida), peer((prepare(widthUm, heightUm, silent), core), address, 5005)
    {
    }
    bool prepare(int32_t w, int32_t h, bool silent)
    {
        core.registers[0x057E] = int32_t(0x6500u << 16);
        core.registers[0x0026] = w;
        core.registers[0x0036] = h;
        core.silent = silent;
        return true;
    }
    FakeDspCore core;
    FakeDspRelayPeer peer;
};

inline QByteArray arpLines(const QStringList &addresses)
{
    QByteArray text = "IP address       HW type     Flags       HW address            Mask     Device\n";
    int n = 1;
    for (const QString &a : addresses)
        text += a.toLatin1() + "        0x1         0x2         24:0a:c4:00:00:" + QByteArray::number(n++, 16)
            + "     *        eth0\n";
    return text;
}

