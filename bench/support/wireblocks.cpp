/*
 * Fills one block before timing starts and resends its bytes for the whole list, so the timed loop
 * holds little but the wire exchanges.
 */
#include "bench/support/wireblocks.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sdk/transfer/loopbackudp.h"

void sendWireBlocks(benchmark::State &state, LoopbackUdp &wire, int commands, int commandBytes,
                    int perBlock)
{
    // commandBytes must lie in 3 to 255: three bytes are written per command, and the size goes
    // into one byte.
    std::vector<uint8_t> block(size_t(perBlock * commandBytes), 0);
    for (int i = 0; i < perBlock; ++i) {
        block[size_t(i * commandBytes)] = 0x02;
        block[size_t(i * commandBytes + 1)] = 0x45;
        block[size_t(i * commandBytes + 2)] = uint8_t(commandBytes);
    }
    for (auto _ : state) {
        for (int sent = 0; sent < commands; sent += perBlock) {
            // The last block may be short: 600 commands at 256 per block go as 256, 256 and 88.
            const int n = std::min(perBlock, commands - sent) * commandBytes;
            uint8_t query[12] = {0xAA, 0x05};
            uint8_t reply[256];
            int len = sizeof reply;
            if (!wire.writeAndReadCmd(query, 12, reply, len, true))
                state.SkipWithError("state query failed");
            len = sizeof reply;
            if (!wire.writeAndReadData(block.data(), n, reply, len, false))
                state.SkipWithError("block failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * commands);
    state.SetBytesProcessed(state.iterations() * commands * commandBytes);
}
