// The JCZ correction upload, the wait a user feels on connect, after a
// settings change and before a relative external-axis move: one request-1
// parameter set (the shared parameters with the 4225 table entries, then
// the USB-Lite set) on the fake board, against 4225 raw 12-byte bulk writes
// through the same fake backend with no thread and no lock of the program.

#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"
#include "fakes/jcz/fakejczboard.h"

#include <QMutexLocker>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct UploadRig
{
    UploadRig()
    {
        connection.allowedIds = {uint32_t(FakeJczBoard::kVendor) << 16 | FakeJczBoard::kProduct};
        connection.outEndpoint = 0x02;
        connection.inEndpoint = 0x88;
        connection.open(0);
        owner.connection = &connection;
        owner.thread = std::make_unique<Protocol_JCZFiber_Thread>(&owner);
        owner.thread->connection = &connection;
        owner.thread->sleepBetweenPolls = false;
        owner.thread->boardKind = 3;
        owner.settings.galvo1Bulge = 1.1f; // a real table, not the null one
        owner.buildCorrectionTables();
    }
    FakeJczBoard board;
    Connection_LibUSB connection;
    Protocol_JCZFiber owner;
};

void BM_JczParameterSetWithTable(benchmark::State &state)
{
    UploadRig rig;
    for (auto _ : state) {
        rig.owner.thread->sendStartupParamsUsbLite();
        state.PauseTiming();
        rig.board.clearLog();
        state.ResumeTiming();
    }
    state.counters["entries"] = double(rig.owner.correctionTableX.size());
}
BENCHMARK(BM_JczParameterSetWithTable)->Unit(benchmark::kMillisecond);

void BM_RawTwelveByteWrites(benchmark::State &state)
{
    FakeJczBoard board;
    usb::UsbBackend &backend = usb::usbBackend();
    std::vector<usb::UsbDevice> devices;
    backend.getDeviceList(devices);
    usb::UsbHandle handle = nullptr;
    backend.open(devices.at(0), handle);
    unsigned char frame[12] = {0x10, 0};
    for (auto _ : state) {
        for (int k = 0; k < 4225; ++k) {
            int transferred = 0;
            backend.bulkTransfer(handle, 0x02, frame, 12, transferred, 300);
        }
        state.PauseTiming();
        board.clearLog();
        state.ResumeTiming();
    }
    backend.close(handle);
    backend.freeDeviceList(devices);
}
BENCHMARK(BM_RawTwelveByteWrites)->Unit(benchmark::kMillisecond);

} // namespace
