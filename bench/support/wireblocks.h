#pragma once

// The wire's own rate for a vector list, which the SDK benchmarks measure
// their whole road against: full blocks of jump commands, each after one
// state query, as the cache wait costs.

#include <benchmark/benchmark.h>

class LoopbackUdp;

// Sends `commands` commands of `commandBytes` bytes, `perBlock` to a block.
void sendWireBlocks(benchmark::State &state, LoopbackUdp &wire, int commands, int commandBytes,
                    int perBlock);
