// The galvo settings' input strip, polled every 20 ms while the dialog is
// open: one tick with the board's inputs steady, against one tick in which
// all sixteen inputs change (every square repainted and the label updated).

#include "bench/support/benchapp.h"
#include "fakes/recordinggalvoprotocol.h"
#include "model/document/laserdevice.h"
#include "ui/galvo/settings/devicesettingsdialog_galvo.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct OpenDialog
{
    OpenDialog()
    {
        benchApplication();
        device.name = protocol.typeName = QStringLiteral("JCZFiber");
        device.width = device.height = 110;
        dialog = std::make_unique<DeviceSettingsDialog_Galvo>();
        dialog->device = &device;
        dialog->protocol = &protocol;
        dialog->show();
        tick(); // the strip exists from the first tick on
    }
    void tick()
    {
        QTimerEvent event(dialog->inputTimerId());
        QCoreApplication::sendEvent(dialog.get(), &event);
    }

    LaserDevice device;
    RecordingGalvoProtocol protocol;
    std::unique_ptr<DeviceSettingsDialog_Galvo> dialog;
};

void BM_GalvoInputTickSteady(benchmark::State &state)
{
    OpenDialog open;
    open.protocol.inputBits = 0x5A5A;
    open.tick();
    for (auto _ : state)
        open.tick();
}
BENCHMARK(BM_GalvoInputTickSteady);

void BM_GalvoInputTickAllChange(benchmark::State &state)
{
    OpenDialog open;
    int bits = 0;
    for (auto _ : state) {
        bits ^= 0xFFFF;
        open.protocol.inputBits = bits;
        open.tick();
    }
}
BENCHMARK(BM_GalvoInputTickAllChange);

} // namespace
