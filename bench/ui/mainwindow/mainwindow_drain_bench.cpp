// The status tick's message drain, offscreen: 10 000 console lines queued by
// a G-code stream between two ticks, shown by one tick. The baseline appends
// the same lines to the console widget directly.

#include "bench/support/benchapp.h"

#include "CoreGui/laser/placeholderprotocol.h"
#include "app/core/appstate.h"
#include "app/core/instanceport.h"
#include "tests/support/settingsfolderguard.h"
#include "ui/docks/consolewidget.h"
#include "ui/mainwindow/mainwindow.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QTimerEvent>

#include <benchmark/benchmark.h>

namespace {

// Times the showing of the same generated lines by two routes: appended straight to a
// ConsoleWidget, and queued with postMessage for a MainWindow to show on a timer event. Queueing
// and clearing happen with the clock paused, so the window route is charged for the tick alone.
// The protocol is put in appState before the first tick and taken out before it is destroyed.
constexpr int kLines = 10000;

// A stream's replies and status lines.
QStringList consoleLines()
{
    QStringList lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        lines << (i % 4 == 3 ? QStringLiteral("<Run|MPos:%1.000,20.000,0.000|FS:3000,800>").arg(i % 400)
                             : QStringLiteral("ok"));
    return lines;
}

class StreamingProtocol : public PlaceholderProtocol
{
public:
    StreamingProtocol() : PlaceholderProtocol(QStringLiteral("GRBL")) {}
    bool isGCodeDialect() const override { return true; }
    QString machineFileType() const override { return {}; }
    QStringList machineFileFilter() const override { return {}; }
};

void BM_ConsoleAppendDirect(benchmark::State &state)
{
    benchApplication();
    const QStringList lines = consoleLines();
    ConsoleWidget console;
    for (auto _ : state) {
        for (const QString &line : lines)
            console.appendText(line, false);
        // Clearing off the clock lets each pass start with an empty console, so cost does not grow
        // with earlier text.
        state.PauseTiming();
        console.teConsole->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConsoleAppendDirect)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

void BM_StatusTickDrain(benchmark::State &state)
{
    benchApplication();
    QTemporaryDir dir;
    ScopedSettingsFolder scope(dir.path());
    MainWindow::setCommandPort(0); // never the program's own port
    const QStringList lines = consoleLines();
    auto window = std::make_unique<MainWindow>();
    auto *console = window->findChild<ConsoleWidget *>();
    StreamingProtocol protocol;
    appState().protocol = &protocol;
    for (auto _ : state) {
        state.PauseTiming();
        console->teConsole->clear();
        for (const QString &line : lines)
            window->postMessage(line, 0);
        state.ResumeTiming();
        // The event carries the window's own status timer id, and sendEvent runs the handler
        // before returning, so the tick's work falls inside the timed part without an event loop.
        QTimerEvent tick(window->statusTimerId());
        QCoreApplication::sendEvent(window.get(), &tick);
    }
    // protocol was declared after window and would be destroyed first at scope end. Clearing the
    // pointer and resetting the window here keeps the window from outliving a protocol it can
    // reach.
    appState().protocol = nullptr;
    window.reset();
    MainWindow::setCommandPort(kInstancePort);
}
BENCHMARK(BM_StatusTickDrain)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

} // namespace
