// A 100 000-command list through the flat entry points on a protocol-7 fake
// card over loopback UDP: building it (one jump_abs and 99 999 mark_abs of
// 1 mm each, one board command apiece), and running it with execute_list
// until read_status and get_status show it finished, against the wire's
// own rate for the same blocks (81 commands of 18 bytes, one state query
// before each). The whole road should reach at least half the wire's rate.
//
// The card's transport is the library's own UDP transport, whose failed
// exchanges search by broadcast: run it inside the namespace, as
//   scripts/netns-run.sh build/bench/vt_bench --benchmark_filter=Capi
// Anywhere else it refuses to run.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/support/wireblocks.h"
#include "capi/capi_cards.h"
#include "capi/capi_list.h"
#include "fakes/boardmodel.h"
#include "fakes/fakeboard.h"
#include "fakes/fakeusb.h"
#include "sdk/transfer/loopbackudp.h"
#include "transfer/udptransfer.h"
#include "utils/network/networkhelper.h"

namespace {

constexpr int kCommands = 100000;
constexpr int kCommandBytes = 18;
constexpr int kPerBlock = 81; // 1458 bytes under the 1464-byte block
constexpr const char *kBoardIp = "127.0.78.2";
constexpr const char *kHostIp = "127.0.0.1";
constexpr uint32_t kCard = 0;

bool inNamespace()
{
    const char *flag = std::getenv("VT_NETNS");
    const char *outer = std::getenv("VT_NETNS_OUTER");
    char self[64] = {};
    return flag && std::strcmp(flag, "1") == 0 && outer && *outer &&
           ::readlink("/proc/self/ns/net", self, sizeof self - 1) > 0 &&
           std::strcmp(self, outer) != 0;
}

// 1 mm steps back and forth across the middle of the field.
double xAt(int i)
{
    const int phase = i % 200;
    return phase < 100 ? phase - 50.0 : 150.0 - phase;
}

struct Rig {
    Rig() : model(7), board(options())
    {
        if (!inNamespace())
            return;
        board.logic().setCommandHandler([this](const fakes::Bytes &cmd, fakes::Bytes &reply) {
            const auto r = model.command(cmd);
            if (!r)
                return false;
            reply = *r;
            return true;
        });
        model.with([](auto &s) { s.freeCacheKB = 4000; });
        fakes::BoardIdentity id = board.logic().identity();
        id.ip = fakes::FakeBoard::ipBytes(kBoardIp);
        id.bindState = 1;
        id.bindHost = fakes::FakeBoard::ipBytes(kHostIp);
        board.logic().setIdentity(id);
        if (!board.start())
            return;

        // init_dll writes ./logs/ below the working directory; no USB
        // board takes part.
        char pattern[] = "/tmp/kmx-bench-XXXXXX";
        if (!::mkdtemp(pattern))
            return;
        dir = pattern;
        std::filesystem::current_path(dir);
        transfer::usb::setUsbBackend(std::make_shared<fakes::FakeUsbBus>());
        if (init_dll() != 0 || eth_search_cards(::inet_addr(kHostIp), ::inet_addr(kBoardIp)) != 1 ||
            eth_assign_card(0, kCard) != 0 || select_card(kCard) != 0)
            return;

        UdpControlParam p;
        unsigned host = 0, dev = 0;
        utils::IPv4Helper::strIP2HostInt(kHostIp, host);
        utils::IPv4Helper::strIP2HostInt(kBoardIp, dev);
        p.hostIp = host;
        p.devIp = dev;
        p.devPort = UdpTransfer::kBoardPort;
        wire = std::make_unique<LoopbackUdp>(&p);
        wire->setHeadTail(true, true);
        ok = wire->openDev();
    }
    ~Rig()
    {
        free_dll();
        transfer::usb::setUsbBackend(nullptr);
        if (!dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
    static fakes::FakeBoard::Options options()
    {
        fakes::FakeBoard::Options o;
        o.ip = kBoardIp;
        o.udpPort = UdpTransfer::kBoardPort;
        return o;
    }
    static bool build()
    {
        bool good = set_start_list(1) == 0 && jump_abs(xAt(0), 0) == 0;
        for (int i = 1; i < kCommands; ++i)
            good = mark_abs(xAt(i), 0) == 0 && good;
        return set_end_of_list() == 0 && good;
    }
    // Bounded: a run of 100 000 commands ends within seconds.
    static bool waitForEnd()
    {
        for (int i = 0; i < 60000; ++i) {
            uint32_t status = 0;
            if (read_status(&status) == 0 && !(status & 0x100u)) {
                uint32_t word = 0, bytes = 0;
                return get_status(&word, &bytes) == 0 && (word & 1u) &&
                       bytes == uint32_t(kCommands) * kCommandBytes;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }

    fakes::BoardModel model;
    fakes::FakeBoard board;
    std::unique_ptr<LoopbackUdp> wire;
    std::filesystem::path dir;
    bool ok = false;
};

Rig &rig()
{
    static Rig r;
    return r;
}

bool ready(benchmark::State &state)
{
    if (!inNamespace()) {
        state.SkipWithError("run inside scripts/netns-run.sh (the card's UDP transport "
                            "searches by broadcast when an exchange fails)");
        return false;
    }
    if (!rig().ok) {
        state.SkipWithError("fake card not reachable");
        return false;
    }
    return true;
}

void BM_CapiBuildList(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        if (!Rig::build())
            state.SkipWithError("building failed");
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_CapiBuildList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CapiRunList(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        const bool built = Rig::build();
        state.ResumeTiming();
        if (!built || execute_list(1) != 0 || !Rig::waitForEnd() || get_last_error() != 0)
            state.SkipWithError("the run did not finish cleanly");
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
    state.SetBytesProcessed(state.iterations() * kCommands * kCommandBytes);
}
BENCHMARK(BM_CapiRunList)->Unit(benchmark::kMillisecond)->UseRealTime();

// The wire alone, to the same board: the same blocks, each after one state
// query.
void BM_CapiWireBlocks(benchmark::State &state)
{
    if (!ready(state))
        return;
    Rig &r = rig();
    sendWireBlocks(state, *r.wire, kCommands, kCommandBytes, kPerBlock);
}
BENCHMARK(BM_CapiWireBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
