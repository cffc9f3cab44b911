// Correcting a field table of the largest grid side, against carrying the
// table's commands to a board: correction must not hold a job back, so the
// 9-point table should take no longer than the transport (ratio <= 1).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "calib/tvkcal.h"
#include "fakes/fakeboard.h"
#include "sdk/transfer/loopbackudp.h"
#include "utils/network/networkhelper.h"

namespace {

constexpr int kSide = 65;
constexpr int kPoints = kSide * kSide;
constexpr float kHalf = 40.0f; // half the calibrated square, mm
constexpr int kCommandBytes = 18;
constexpr int kCommandsPerPackage = 81; // the executor's block under its 1464-byte limit
// Loopback only, at an address no test's fake board uses.
constexpr const char *kBoardIp = "127.0.77.1";
constexpr const char *kHostIp = "127.0.0.1";

std::string number(float v)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr; // never the process locale
    return std::string(text, end);
}

// A lens with pincushion distortion and a small shift, as measured.
std::string point(int index, float x, float y)
{
    const float k = 1.0f + 4e-6f * (x * x + y * y);
    return "PNT" + std::to_string(index) + "=" + number(x) + " " + number(y) + " " + number(x * k + 0.05f) +
           " " + number(y * k - 0.03f) + "\n";
}

std::string correctionText()
{
    std::string s = "[CalCoefs]\nValSize=" + number(2 * kHalf) + "\norder=65\n[Cal3]\n";
    int k = 0;
    for (float y : {kHalf, 0.0f, -kHalf})
        for (float x : {-kHalf, 0.0f, kHalf})
            s += point(k++, x, y);
    s += "[Cal65]\n";
    const float step = 2 * kHalf / (kSide - 1);
    for (int j = 0; j < kSide; ++j) // rows from the top
        for (int i = 0; i < kSide; ++i)
            s += point(j * kSide + i, -kHalf + step * i, kHalf - step * j);
    return s;
}

// The correction file in a folder of its own for the life of the program.
struct Field {
    Field()
    {
        dir = std::filesystem::temp_directory_path() / ("vt-calbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "grid65.txt").string();
        std::ofstream(path, std::ios::binary) << correctionText();
        loaded = TvkCal().loadUcf(path.c_str(), rec) && rec.calPar.stackDatas.size() == 1 &&
                 rec.calPar.stackDatas[0].gridNum == kSide;
        if (loaded)
            for (const CalData &p : rec.calPar.stackDatas[0].points)
                points.push_back({p.x1, p.y1});
    }
    ~Field()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::filesystem::path dir;
    std::string path;
    tagLenPar rec;
    bool loaded = false;
    std::vector<tagVelPointF> points;
};

const Field &field()
{
    static const Field f;
    return f;
}

void perPoint(benchmark::State &state, int items)
{
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["s_per_point"] =
        benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CalibTable_LoadFit(benchmark::State &state)
{
    const Field &f = field();
    if (!f.loaded) {
        state.SkipWithError("the correction file did not load");
        return;
    }
    for (auto _ : state) {
        tagLenPar rec;
        if (!TvkCal().loadUcf(f.path.c_str(), rec)) {
            state.SkipWithError("the correction file did not load");
            break;
        }
        benchmark::DoNotOptimize(rec.calPar.pt9Data.coefs[1]);
    }
}
BENCHMARK(BM_CalibTable_LoadFit)->Unit(benchmark::kMillisecond)->UseRealTime();

using Correction = bool (TvkCal::*)(const tagLenPar &, const tagVelPointF &, tagVelPointF &) const;

void correctTable(benchmark::State &state, Correction correct)
{
    const Field &f = field();
    if (!f.loaded) {
        state.SkipWithError("the correction file did not load");
        return;
    }
    const TvkCal cal;
    std::vector<tagVelPointF> out(f.points.size());
    for (auto _ : state) {
        bool ok = true;
        for (size_t k = 0; k < f.points.size(); ++k)
            ok &= (cal.*correct)(f.rec, f.points[k], out[k]);
        benchmark::DoNotOptimize(out.data());
        if (!ok) {
            state.SkipWithError("a point did not correct");
            break;
        }
    }
    perPoint(state, kPoints);
}

void BM_CalibTable_9Pt(benchmark::State &state) { correctTable(state, &TvkCal::Calib9Pt); }
BENCHMARK(BM_CalibTable_9Pt)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CalibTable_Box(benchmark::State &state) { correctTable(state, &TvkCal::CalibBox); }
BENCHMARK(BM_CalibTable_Box)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The baseline: the table's commands, 81 to a package, over UDP on loopback
// to the fake board. The transport counts as TCP on its failure path, so a
// failed exchange never searches the host's adapters by broadcast.
void BM_CalibTable_UdpCarry(benchmark::State &state)
{
    fakes::FakeBoard::Options o;
    o.ip = kBoardIp;
    fakes::FakeBoard board(o); // framed, enlarge: a protocol 1 board
    if (!board.start()) {
        state.SkipWithError("the fake board could not bind");
        return;
    }
    UdpControlParam p;
    unsigned host = 0, dev = 0;
    utils::IPv4Helper::strIP2HostInt(kHostIp, host);
    utils::IPv4Helper::strIP2HostInt(kBoardIp, dev);
    p.hostIp = host;
    p.devIp = dev;
    p.devPort = board.udpPort();
    LoopbackUdp t(&p);
    t.setHeadTail(true, true);
    if (!t.openDev()) {
        state.SkipWithError("the transport did not open");
        return;
    }

    // Each command: a code and the point's device coordinates.
    std::vector<uint8_t> commands(size_t(kPoints) * kCommandBytes, 0);
    for (int k = 0; k < kPoints; ++k) {
        uint8_t *c = &commands[size_t(k) * kCommandBytes];
        c[1] = 0x01;
        const uint32_t x = uint32_t(k % kSide) * 1000, y = uint32_t(k / kSide) * 1000;
        std::memcpy(c + 2, &x, 4);
        std::memcpy(c + 6, &y, 4);
    }
    auto carry = [&] {
        for (int first = 0; first < kPoints; first += kCommandsPerPackage) {
            const int n = std::min(kCommandsPerPackage, kPoints - first);
            uint8_t reply[64] = {};
            int replyLen = sizeof reply;
            if (!t.writeAndReadData(&commands[size_t(first) * kCommandBytes], n * kCommandBytes, reply,
                                    replyLen, false))
                return false;
        }
        return true;
    };
    // The board must be answering before anything is timed.
    if (!carry()) {
        state.SkipWithError("the fake board did not acknowledge");
        return;
    }
    for (auto _ : state) {
        if (!carry()) {
            state.SkipWithError("an exchange failed");
            break;
        }
    }
    perPoint(state, kPoints);
}
BENCHMARK(BM_CalibTable_UdpCarry)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
