#pragma once

// A UDP transport that counts as TCP on its failure path, so an exchange
// that fails by mistake never searches the host's networks by broadcast.
// Shared by the loopback tests and the benchmarks against the fake board.

#include "transfer/udptransfer.h"

class LoopbackUdp : public UdpTransfer {
public:
    explicit LoopbackUdp(UdpControlParam *p) : UdpTransfer(p) { m_type = COMM_TCP; }
};
