// Start-up of the main window, offscreen: from the constructor's first line to
// the end of the first-shown slot, with the default layer lists and an empty
// document. The baseline is a bare QMainWindow given the same form.

#include "bench/support/benchapp.h"

#include "app/core/instanceport.h"
#include "tests/support/settingsfolderguard.h"
#include "ui/mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include <QMainWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A fresh settings folder for one benchmark, put back afterwards.
struct SettingsFolder
{
    QTemporaryDir dir;
    ScopedSettingsFolder scope{dir.path()};
};

void BM_MainWindowFormOnly(benchmark::State &state)
{
    benchApplication();
    SettingsFolder folder;
    for (auto _ : state) {
        auto *window = new QMainWindow;
        Ui::MainWindow form;
        form.setupUi(window);
        benchmark::DoNotOptimize(window);
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowFormOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MainWindowStartUp(benchmark::State &state)
{
    benchApplication();
    SettingsFolder folder;
    // A free loopback port: the bench never takes the program's own.
    MainWindow::setCommandPort(0);
    for (auto _ : state) {
        auto *window = new MainWindow;
        QMetaObject::invokeMethod(window, "main_first_shown", Qt::DirectConnection);
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
    MainWindow::setCommandPort(kInstancePort);
}
BENCHMARK(BM_MainWindowStartUp)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
