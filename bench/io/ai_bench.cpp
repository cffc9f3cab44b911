// Importing a one-page PDF of about 50 000 paths drawn with cairo (made at
// run time in a temporary folder), against poppler's "pdftocairo -svg" on the
// same file in the same run. The cases skip when python3-cairo or
// pdftocairo is missing.

#include "app/core/appstate.h"
#include "io/ai/aitranslator.h"
#include "io/translatoralert.h"
#include "model/document/appprefs.h"
#include "model/shapes/shape.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Rectangles, circles and open curves in a few colours, fills and strokes.
const char *kDrawing = R"(
import math, random, sys
import cairo
random.seed(20261219)
s = cairo.PDFSurface(sys.argv[1], 2000, 2000)
c = cairo.Context(s)
colours = [(1, 0, 0), (0, 0, 1), (0, 0.5, 0), (0, 0, 0), (1, 0, 1)]
for i in range(50000):
    c.set_source_rgb(*colours[i % 5])
    x, y = random.uniform(0, 1950), random.uniform(0, 1950)
    k = i % 3
    if k == 0:
        c.rectangle(x, y, random.uniform(2, 40), random.uniform(2, 40))
    elif k == 1:
        c.arc(x, y, random.uniform(2, 20), 0, 2 * math.pi)
    else:
        c.move_to(x, y)
        c.curve_to(x + 10, y + 30, x + 30, y - 10, x + 40, y + 5)
    if i % 2:
        c.fill()
    else:
        c.stroke()
s.finish()
)";

// Times the PDF import against pdftocairo on one generated drawing. A Python script writes the PDF
// once into a temporary folder that lives as long as the shared object. The importer reads the
// bytes held in memory, while pdftocairo gets the path and reads the file itself. ok is set only
// when the script succeeded and the file has content, and both cases skip without it.
struct Drawing
{
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
    bool ok = false;
};

Drawing &drawing()
{
    static Drawing d = [] {
        Drawing out;
        out.path = out.dir.filePath(QStringLiteral("paths.pdf"));
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kDrawing), out.path});
        // The script gets two minutes; a missing interpreter, a timeout or a failed import of
        // cairo all leave ok false.
        if (p.waitForFinished(120000) && p.exitCode() == 0) {
            QFile f(out.path);
            if (f.open(QIODevice::ReadOnly)) {
                out.bytes = f.readAll();
                out.ok = !out.bytes.isEmpty();
            }
        }
        return out;
    }();
    return d;
}

void BM_AITranslatorImport(benchmark::State &state)
{
    Drawing &d = drawing();
    if (!d.ok) {
        state.SkipWithError("python3-cairo is not installed");
        return;
    }
    // Static because the global state keeps pointing at it after the function returns.
    static AppPrefs prefs;
    appState().prefs = &prefs;
    // Replaces the alert hook with one that does nothing, so alerts sent through it during the
    // import are dropped.
    setTranslatorAlertHook([](const QString &, const QString &) {});
    qint64 shapes = 0;
    for (auto _ : state) {
        AITranslator t;
        // Takes ownership of the imported tree. It is freed at the end of each round, so the time
        // includes destroying the shapes.
        std::unique_ptr<Shape> result(t.importFile(d.bytes.constData(), d.bytes.size()));
        shapes = t.budget.shapes();
        benchmark::DoNotOptimize(result.get());
    }
    state.counters["paths"] = double(shapes);
    state.counters["bytes"] = double(d.bytes.size());
}
BENCHMARK(BM_AITranslatorImport)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_PdftocairoSvg(benchmark::State &state)
{
    Drawing &d = drawing();
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftocairo"));
    if (!d.ok || tool.isEmpty()) {
        state.SkipWithError("python3-cairo or pdftocairo (poppler-utils) is not installed");
        return;
    }
    // One fixed name, so each round writes to the same file instead of filling the folder with
    // copies.
    const QString svg = d.dir.filePath(QStringLiteral("paths.svg"));
    for (auto _ : state) {
        QProcess p;
        p.start(tool, {QStringLiteral("-svg"), d.path, svg});
        p.waitForFinished(120000);
    }
}
BENCHMARK(BM_PdftocairoSvg)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
