// Sending a job of about 1 MB to the fake DSP controller over loopback UDP,
// for Ruida and for Trocen, beside the wire's own rate measured in the same
// run: the very datagrams the protocol sends, exchanged stop-and-wait
// between two bare loopback sockets (the peer answers each at once). KB is
// 1000 bytes here, so the Ruida rate limit of 600 bytes per ms is 600 KB/s.
//
// Counters: KBps (the protocol), baseline_KBps (bare sockets), goal_KBps
// (Ruida: the smaller of 600 KB/s and the baseline), ratio (KBps / goal;
// the goal is 0.8 for Ruida; Trocen's ratio is against Ruida's KBps of the
// same run and should be 1 or more).

#include "CoreGui/laser/connection/connection_udp.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "fakes/dsp/fakedsp.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr int kJobBytes = 1000 * 1000;
constexpr double kRuidaLimitKBps = 600.0;

// Ruida: commands of 1 to 12 bytes (opcode, operands below 0x80), ending
// with D7. Trocen: the same body ending with D0.
QByteArray job(char end)
{
    QByteArray out;
    out.reserve(kJobBytes);
    uint32_t seed = 11;
    while (out.size() < kJobBytes - 1) {
        seed = seed * 1103515245u + 12345u;
        const int len = 1 + int((seed >> 8) % 12u);
        out.append(char(0x80 | ((seed >> 4) % 0x50)));
        for (int i = 1; i < len && out.size() < kJobBytes - 1; ++i)
            out.append(char((seed >> (i % 20)) & 0x7F));
    }
    out.append(end);
    return out;
}

// The datagrams a send puts on the wire, from a run against the in-memory
// front of the fake.
template <class P>
QList<QByteArray> capturedDatagrams(DspFamily family, const QByteArray &data)
{
    FakeDspCore core(family);
    FakeDspConnection link(core, 2);
    P protocol;
    protocol.setConnection(&link);
    link.open(0);
    protocol.sendJobData(data, false, false);
    return link.writes();
}

int loopbackSocket(sockaddr_in &addr)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &n) != 0)
        return -1;
    timeval tv{1, 0}; // a lost datagram ends the run instead of hanging it
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// Stop-and-wait over two bare sockets: each datagram, then its answer of
// `answerBytes`. Job bytes per ms, or 0 when an exchange was lost.
double bareRate(const QList<QByteArray> &datagrams, int answerBytes)
{
    sockaddr_in a{}, b{};
    const int fa = loopbackSocket(a), fb = loopbackSocket(b);
    if (fa < 0 || fb < 0)
        return 0.0;
    ::connect(fa, reinterpret_cast<sockaddr *>(&b), sizeof b);
    ::connect(fb, reinterpret_cast<sockaddr *>(&a), sizeof a);
    std::atomic<bool> lost{false};
    std::thread peer([&] {
        char buf[65536];
        const QByteArray answer(answerBytes, '\0');
        for (qsizetype i = 0; i < datagrams.size(); ++i) {
            if (::recv(fb, buf, sizeof buf, 0) <= 0) {
                lost = true;
                return;
            }
            ::send(fb, answer.constData(), size_t(answer.size()), 0);
        }
    });
    QElapsedTimer timer;
    timer.start();
    char buf[64];
    for (const QByteArray &d : datagrams) {
        if (lost || ::send(fa, d.constData(), size_t(d.size()), 0) < 0 || ::recv(fa, buf, sizeof buf, 0) <= 0) {
            lost = true;
            break;
        }
    }
    const qint64 ns = timer.nsecsElapsed();
    peer.join();
    ::close(fa);
    ::close(fb);
    return lost ? 0.0 : double(kJobBytes) / (double(ns) / 1e6);
}

double g_ruidaKBps = 0.0;

template <class P>
double sendOverLoopback(benchmark::State &state, DspFamily family, const QByteArray &data)
{
    FakeDspCore core(family);
    FakeDspUdpPeer peer(core);
    Connection_UDP udp;
    udp.setPorts(0, peer.port()); // local port 0: an ephemeral one
    udp.setHost(QStringLiteral("127.0.0.1"));
    P protocol;
    protocol.setConnection(&udp);
    // The link opens (with its settle pause) once, outside the timing: the
    // figure is the transfer's, not the connect's.
    ConnectionUse held(&udp, 1000, 150);
    double totalMs = 0.0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (protocol.sendJobData(data, false, false) != 0)
            state.SkipWithError("send failed");
        totalMs += double(timer.nsecsElapsed()) / 1e6;
        // Idle now: the peer waits for the next datagram.
        core.packets.clear();
        core.files.clear();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kJobBytes);
    return double(state.iterations()) * kJobBytes / totalMs; // bytes per ms = KB/s
}

void BM_RuidaSendJobOverLoopbackUdp(benchmark::State &state)
{
    setNetInterfaceLister([] { return QList<NetInterfaceInfo>{}; }); // no MTU limit
    const QByteArray data = job(char(0xD7));
    const double baseline = bareRate(capturedDatagrams<Protocol_Ruida>(DspFamily::Ruida, data), 1);
    const double rate = sendOverLoopback<Protocol_Ruida>(state, DspFamily::Ruida, data);
    g_ruidaKBps = rate;
    const double goal = std::min(kRuidaLimitKBps, baseline);
    state.counters["KBps"] = rate;
    state.counters["baseline_KBps"] = baseline;
    state.counters["goal_KBps"] = goal;
    state.counters["ratio"] = goal > 0.0 ? rate / goal : 0.0;
    setNetInterfaceLister({});
}
BENCHMARK(BM_RuidaSendJobOverLoopbackUdp)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TrocenSendJobOverLoopbackUdp(benchmark::State &state)
{
    const QByteArray data = job(char(0xD0));
    const double baseline = bareRate(capturedDatagrams<Protocol_Trocen>(DspFamily::Trocen, data), 4);
    const double rate = sendOverLoopback<Protocol_Trocen>(state, DspFamily::Trocen, data);
    state.counters["KBps"] = rate;
    state.counters["baseline_KBps"] = baseline;
    state.counters["ruida_KBps"] = g_ruidaKBps;
    state.counters["ratio"] = g_ruidaKBps > 0.0 ? rate / g_ruidaKBps : 0.0;
}
BENCHMARK(BM_TrocenSendJobOverLoopbackUdp)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
