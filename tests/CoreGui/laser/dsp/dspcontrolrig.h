#pragma once

// What the DSP controller tests share: byte builders, link types, the short
// acknowledge wait, and a Ruida controller on the fake whose scramble value
// is known.

#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "fakes/dsp/fakedsp.h"
#include "tests/support/bytelist.h"

#include <QByteArray>

#include <initializer_list>

namespace dsptest {

inline constexpr int kUdp = 2, kSerial = 0;
// Acknowledge waits shortened so that a silent controller fails fast.
inline constexpr int kShortWaitMs = 30;

using ::bytes;

inline QByteArray with35(QByteArray head, std::initializer_list<int32_t> values,
                         uint8_t mask = dsp::kMask35Ruida)
{
    for (int32_t v : values)
        dsp::append35(head, v, mask);
    return head;
}

// Its hardware code chooses the model at every detection.
struct RuidaRig
{
    explicit RuidaRig(uint16_t hardware = 0x6500) : core(DspFamily::Ruida), link(core, kUdp)
    {
        core.registers[0x057E] = int32_t(uint32_t(hardware) << 16);
        core.textRegisters[0x057F] = "FW";
        protocol.setConnection(&link);
        protocol.ackWaitMs = kShortWaitMs;
        protocol.detectionNeeded = false;
    }
    FakeDspCore core;
    FakeDspConnection link;
    Protocol_Ruida protocol;
};

// A TopWisdom or Trocen controller on the fake over an open link of `type`.
template <class P>
struct XorRig
{
    XorRig(DspFamily f, int type) : core(f), link(core, type)
    {
        protocol.setConnection(&link);
        // The fake is no Connection_LibUSB, so set what a USB link gets.
        if (type != kUdp)
            protocol.replyHeaderLength = 0;
        link.open(0);
    }
    FakeDspCore core;
    FakeDspConnection link;
    P protocol;
};

} // namespace dsptest
