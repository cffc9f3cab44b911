// A 100 000-command vector list on a protocol-7 executor: queueing alone,
// and queueing with its blocks sent to the fake board on loopback, against the wire's own
// rate for the same blocks (one state query before each, as the cache wait
// costs). The executor should reach at least 80 % of the wire's rate.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/support/wireblocks.h"
#include "executor/executor7.h"
#include "fakes/boardmodel.h"
#include "fakes/fakeboard.h"
#include "sdk/transfer/loopbackudp.h"
#include "utils/network/networkhelper.h"

namespace {

constexpr int kCommands = 100000;
constexpr int kCommandBytes = 18;
constexpr int kPerBlock = 81; // 1458 bytes under the 1464-byte block
constexpr const char *kBoardIp = "127.0.78.1";
constexpr const char *kHostIp = "127.0.0.1";

// The executor as over UDP: blocks and buffer of 1464 bytes, so queueing
// flushes a block whenever one is full. The transport counts as TCP on its
// failure path, so a lost reply never searches by broadcast.
struct BenchExecutor : Executor7 {
    void useUdpBlocks() { m_blockSize = m_bufferSize = 1464; }
    // While stopped, commands only queue.
    void setStopped(bool stopped) { m_stopRun = stopped; }
};

struct Rig {
    Rig() : model(7), board(options())
    {
        board.logic().setCommandHandler([this](const fakes::Bytes &cmd, fakes::Bytes &reply) {
            const auto r = model.command(cmd);
            if (!r)
                return false;
            reply = *r;
            return true;
        });
        model.with([](auto &s) { s.freeCacheKB = 4000; });
        ok = board.start();
        UdpControlParam p;
        unsigned host = 0, dev = 0;
        utils::IPv4Helper::strIP2HostInt(kHostIp, host);
        utils::IPv4Helper::strIP2HostInt(kBoardIp, dev);
        p.hostIp = host;
        p.devIp = dev;
        p.devPort = board.udpPort();
        transfer = std::make_unique<LoopbackUdp>(&p);
        transfer->setHeadTail(true, true);
        ok = ok && transfer->openDev();
        exec.setTransfer(transfer.get());
        ok = ok && exec.init(DevPar(), false, false) == SdkError::Success && exec.setRun();
        exec.useUdpBlocks();
    }
    static fakes::FakeBoard::Options options()
    {
        fakes::FakeBoard::Options o;
        o.ip = kBoardIp;
        return o;
    }
    void queue()
    {
        for (int i = 0; i < kCommands; ++i)
            exec.sendLineToAbs({i & 0xFFFF, (i * 7) & 0xFFFF}, 10, 0);
    }

    fakes::BoardModel model;
    fakes::FakeBoard board;
    std::unique_ptr<LoopbackUdp> transfer;
    BenchExecutor exec;
    bool ok = false;
};

Rig &rig()
{
    static Rig r;
    return r;
}

void BM_Executor7Queue(benchmark::State &state)
{
    Rig &r = rig();
    if (!r.ok) {
        state.SkipWithError("fake board not reachable");
        return;
    }
    r.exec.setStopped(true);
    for (auto _ : state) {
        r.queue();
        state.PauseTiming();
        r.exec.clearCmdList();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_Executor7Queue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Executor7Send(benchmark::State &state)
{
    Rig &r = rig();
    if (!r.ok) {
        state.SkipWithError("fake board not reachable");
        return;
    }
    // Queueing sends each block as it fills; exeCurCmd sends the rest and
    // waits for the list's end.
    r.exec.setStopped(false);
    for (auto _ : state) {
        r.queue();
        if (!r.exec.exeCurCmd(true) || r.exec.takeSendFailure())
            state.SkipWithError("a block was not acknowledged");
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
    state.SetBytesProcessed(state.iterations() * kCommands * kCommandBytes);
}
BENCHMARK(BM_Executor7Send)->Unit(benchmark::kMillisecond)->UseRealTime();

// The wire alone: the same blocks, each after one state query.
void BM_WireBlocks(benchmark::State &state)
{
    Rig &r = rig();
    if (!r.ok) {
        state.SkipWithError("fake board not reachable");
        return;
    }
    sendWireBlocks(state, *r.transfer, kCommands, kCommandBytes, kPerBlock);
}
BENCHMARK(BM_WireBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
