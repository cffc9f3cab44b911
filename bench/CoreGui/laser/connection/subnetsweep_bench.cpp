// One sweep tick of each wizard's parameters, as the time the caller's
// thread spends in it: with the concurrency limit of pings running that do
// not end, and with half of them ended when the tick begins. The pings are
// real child processes (sleep, never ping: nothing leaves the machine), so
// the reap and start waits cost what they cost with the system's tools.
// Baseline: one read of a 1000-line neighbour table.

#include "CoreGui/laser/connection/subnetsweep.h"
#include "platform/neighbourtable.h"

#include "bench/support/benchapp.h"

#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class SleepProcess;
// The children of the iteration in start order.
std::vector<SleepProcess *> g_children;

// A child that stands for a ping: it runs until killed.
class SleepProcess : public neighbour::ToolProcess
{
public:
    SleepProcess() { g_children.push_back(this); }
    void start(const QString &, const QStringList &) override
    {
        m_process.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    }
    bool waitForStarted(int ms) override { return m_process.waitForStarted(ms); }
    bool waitForFinished(int ms) override { return m_process.waitForFinished(ms); }
    bool isRunning() override { return m_process.state() != QProcess::NotRunning; }
    void kill() override { m_process.kill(); }
    QByteArray readAllStandardOutput() override { return {}; }

private:
    QProcess m_process;
};

QByteArray thousandLineTable()
{
    QByteArray text = "IP address       HW type     Flags       HW address            Mask     Device\n";
    for (int i = 0; i < 1000; ++i)
        text += "10.0." + QByteArray::number(i / 250) + "." + QByteArray::number(i % 250)
            + "         0x1         0x2         24:0a:c4:" + QByteArray::number(i % 100).rightJustified(2, '0')
            + ":34:56     *        eth0\n";
    return text;
}

void tick(benchmark::State &state, const SweepParameters &parameters, bool halfEnded)
{
    benchApplication();
    neighbour::setToolProcessLauncher([] { return std::make_unique<SleepProcess>(); });
    neighbour::setInterfaceLister([] {
        return QList<neighbour::InterfaceEntry>{{QStringLiteral("eth0"), true, false, {0x0A000001u}}};
    });
    const QByteArray table = thousandLineTable();
    for (auto _ : state) {
        state.PauseTiming();
        auto sweep = std::make_unique<SubnetSweep>(parameters);
        sweep->takeLocalBase(false);
        sweep->startSweep();
        g_children.clear();
        // Fill up to the limit, then end every second one behind the sweep's
        // back: the tick finds them ended.
        for (int i = 0; i < parameters.concurrency / 10; ++i)
            sweep->tick();
        if (halfEnded) {
            for (size_t i = 0; i < g_children.size(); i += 2)
                g_children[i]->kill();
            QThread::msleep(20);
        }
        state.ResumeTiming();
        sweep->tick([&] { benchmark::DoNotOptimize(parseArpTable(table)); });
        state.PauseTiming();
        sweep.reset(); // kills the rest
        state.ResumeTiming();
    }
    neighbour::setToolProcessLauncher({});
    neighbour::setInterfaceLister({});
}

void BM_SweepTick_Bridge40Running(benchmark::State &state) { tick(state, kBridgeSweep, false); }
void BM_SweepTick_Bridge40HalfEnded(benchmark::State &state) { tick(state, kBridgeSweep, true); }
void BM_SweepTick_Wireless50Running(benchmark::State &state) { tick(state, kWirelessSweep, false); }
void BM_SweepTick_Wireless50HalfEnded(benchmark::State &state) { tick(state, kWirelessSweep, true); }

void BM_SweepTick_Baseline_ArpTable1000(benchmark::State &state)
{
    const QByteArray table = thousandLineTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseArpTable(table));
}

BENCHMARK(BM_SweepTick_Bridge40Running)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_SweepTick_Bridge40HalfEnded)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_SweepTick_Wireless50Running)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_SweepTick_Wireless50HalfEnded)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_SweepTick_Baseline_ArpTable1000)->Unit(benchmark::kMillisecond);

} // namespace
