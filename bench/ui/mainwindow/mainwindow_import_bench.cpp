// Importing a 100 MB SVG through the window's import road (mapped file,
// placement, one undo step), against the SVG translator on the same bytes
// already in memory. The time ratio is the road's overhead; the peak
// resident figures show the mapped file costs no copy of its own.

#include "bench/support/benchapp.h"
#include "bench/support/peakmemory.h"

#include "app/core/appstate.h"
#include "app/core/instanceport.h"
#include "io/translator.h"
#include "io/translatordescriptor.h"
#include "model/document/projectdocument.h"
#include "model/shapes/shape.h"
#include "model/undo/undomanager.h"
#include "tests/support/envguard.h"
#include "tests/support/settingsfolderguard.h"
#include "ui/mainwindow/mainwindow.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times the import of one generated SVG, first by the translator from memory and then by the
// window from disk. Both benchmarks share a single ImportBench, which holds the bytes and the file
// made from them. Each pass resets the peak, imports, reads the peak and then drops the result
// with the clock paused. The window benchmark also empties the project, so no import adds to the
// one before.
constexpr qint64 kFileBytes = qint64(100) << 20;

// Paths of 40 segments, laid out on a grid, until the file reaches 100 MB.
QByteArray largeSvg()
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000mm\" height=\"1000mm\" "
                     "viewBox=\"0 0 1000 1000\">\n";
    // The loop checks the size before each path, so the text can pass the limit by one path and
    // the closing tag. A path is well under 1 KB, so the extra 4096 bytes avoid a reallocation.
    svg.reserve(kFileBytes + 4096);
    for (int i = 0; svg.size() < kFileBytes; ++i) {
        // Path 1234 starts at x = 234, y = 1. Its points move at most 0.6 and 0.4 from there, so
        // it stays clear of the next grid position.
        const int cx = i % 1000;
        const int cy = (i / 1000) % 1000;
        svg += "<path d=\"M" + QByteArray::number(cx) + ' ' + QByteArray::number(cy);
        for (int k = 1; k <= 40; ++k)
            svg += " L" + QByteArray::number(cx + (k % 7) * 0.1, 'f', 1) + ' '
                + QByteArray::number(cy + (k % 5) * 0.1, 'f', 1);
        svg += " Z\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

struct ImportBench
{
    ImportBench()
    {
        benchApplication();
        MainWindow::setCommandPort(0);
        window = std::make_unique<MainWindow>();
        QMetaObject::invokeMethod(window.get(), "main_first_shown", Qt::DirectConnection);
        bytes = largeSvg();
        path = dir.filePath("large.svg");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    ~ImportBench()
    {
        window.reset();
        MainWindow::setCommandPort(kInstancePort);
    }
    static ImportBench &get()
    {
        // Built on the first call, before either timed loop starts, and kept until the program
        // exits. The SVG bytes therefore stay in memory during the window benchmark too and count
        // in both peaks.
        static ImportBench bench;
        return bench;
    }

    // The settings folder and HOME are both derived from this path, so it must be declared before
    // them.
    QTemporaryDir dir;
    ScopedSettingsFolder settings{dir.filePath("settings")};
    EnvGuard home{"HOME", dir.path().toUtf8()};
    std::unique_ptr<MainWindow> window;
    QByteArray bytes;
    QString path;
};

void BM_ImportLargeSvgTranslatorOnly(benchmark::State &state)
{
    ImportBench &bench = ImportBench::get();
    uint64_t peak = 0;
    for (auto _ : state) {
        resetPeakMemory();
        std::unique_ptr<Translator> svg(TranslatorDescriptor::createFor("svg", TranslatorDescriptor::Import));
        std::unique_ptr<Shape> shape(svg->importFile(bench.bytes.constData(), bench.bytes.size()));
        benchmark::DoNotOptimize(shape.get());
        peak = std::max(peak, peakResidentBytes());
        // Only freeing the shape is left out of the time; the translator is destroyed at the end
        // of the pass with the clock running again.
        state.PauseTiming();
        shape.reset();
        state.ResumeTiming();
    }
    state.counters["peakMiB"] = double(peak) / double(1 << 20);
    state.counters["fileMiB"] = double(bench.bytes.size()) / double(1 << 20);
}
BENCHMARK(BM_ImportLargeSvgTranslatorOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportLargeSvgThroughWindow(benchmark::State &state)
{
    ImportBench &bench = ImportBench::get();
    uint64_t peak = 0;
    for (auto _ : state) {
        resetPeakMemory();
        // (500, 500) is the middle of the 1000 x 1000 page that largeSvg writes.
        const bool imported = bench.window->importFile(bench.path, Point2(500.0f, 500.0f), true, false);
        benchmark::DoNotOptimize(imported);
        peak = std::max(peak, peakResidentBytes());
        state.PauseTiming();
        // The selection and the undo steps are emptied before the project is replaced, so neither
        // still lists the imported shapes.
        bench.window->setSelectionAndNotify({});
        appState().undoManager->clear();
        bench.window->newProject();
        state.ResumeTiming();
    }
    state.counters["peakMiB"] = double(peak) / double(1 << 20);
}
BENCHMARK(BM_ImportLargeSvgThroughWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
