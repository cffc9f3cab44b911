// The SVG import of a large drawing made at run time (50 000 paths with every
// path command, arcs, nested transforms, groups and a few dozen colours),
// timed from the bytes to the returned group against rsvg-convert reading
// and rendering the same file, with the import's peak memory.

#include "bench/support/benchfont.h"
#include "bench/support/peakmemory.h"
#include "io/svgtranslator.h"
#include "model/shapes/shape.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <random>

namespace {

constexpr int kOuterGroups = 500;
constexpr int kInnerGroups = 10;
constexpr int kPathsPerGroup = 10; // 50 000 paths in all
constexpr int kColours = 36;

QByteArray number(std::mt19937 &rng, float lo, float hi)
{
    return QByteArray::number(std::uniform_real_distribution<float>(lo, hi)(rng), 'g', 6);
}

// One path using every command, absolute and relative, arcs among them.
QByteArray pathData(std::mt19937 &rng)
{
    const auto n = [&](float lo, float hi) { return number(rng, lo, hi); };
    QByteArray d;
    d += "M" + n(0, 20) + "," + n(0, 20);
    d += " L" + n(0, 20) + " " + n(0, 20) + " l" + n(-5, 5) + "," + n(-5, 5);
    d += " H" + n(0, 20) + " h" + n(-5, 5) + " V" + n(0, 20) + " v" + n(-5, 5);
    d += " C" + n(0, 20) + "," + n(0, 20) + " " + n(0, 20) + "," + n(0, 20) + " " + n(0, 20) + "," + n(0, 20);
    d += " s" + n(-5, 5) + "," + n(-5, 5) + " " + n(-5, 5) + "," + n(-5, 5);
    d += " Q" + n(0, 20) + "," + n(0, 20) + " " + n(0, 20) + "," + n(0, 20);
    d += " t" + n(-5, 5) + "," + n(-5, 5);
    d += " A" + n(2, 8) + "," + n(2, 8) + " " + n(0, 90) + " 0,1 " + n(0, 20) + "," + n(0, 20);
    d += " a" + n(2, 8) + " " + n(2, 8) + " " + n(0, 90) + " 1 0 " + n(-5, 5) + " " + n(-5, 5);
    d += " S" + n(0, 20) + "," + n(0, 20) + " " + n(0, 20) + "," + n(0, 20);
    d += " q" + n(-5, 5) + "," + n(-5, 5) + " " + n(-5, 5) + "," + n(-5, 5) + " T" + n(0, 20) + "," + n(0, 20);
    d += " c" + n(-5, 5) + "," + n(-5, 5) + " " + n(-5, 5) + "," + n(-5, 5) + " " + n(-5, 5) + "," + n(-5, 5);
    d += " z m" + n(1, 3) + "," + n(1, 3) + " h2 v2 h-2 Z";
    return d;
}

QByteArray makeDrawing()
{
    std::mt19937 rng(2026);
    QByteArray colours[kColours];
    for (int i = 0; i < kColours; ++i)
        colours[i] = "#" + QByteArray::number(0x100000 + (i * 0x3b5a17) % 0xefffff, 16);
    QByteArray svg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300mm\" "
                     "height=\"300mm\" viewBox=\"0 0 3000 3000\">\n";
    int path = 0;
    for (int g = 0; g < kOuterGroups; ++g) {
        svg += "<g transform=\"translate(" + QByteArray::number((g % 25) * 120) + " "
               + QByteArray::number((g / 25) * 150) + ") rotate(" + number(rng, -10, 10) + ")\">\n";
        for (int h = 0; h < kInnerGroups; ++h) {
            // A scale and a slant, the slant written as a matrix.
            svg += " <g transform=\"scale(" + number(rng, 0.8f, 1.2f) + ") matrix(1 0 " + number(rng, -0.1f, 0.1f)
                   + " 1 0 0)\" style=\"fill:none;stroke-width:0.5\">\n";
            for (int p = 0; p < kPathsPerGroup; ++p, ++path) {
                svg += "  <path stroke=\"" + colours[path % kColours] + "\"";
                if (p % 3 == 0)
                    svg += " transform=\"matrix(1 0 0 1 " + number(rng, 0, 60) + " " + number(rng, 0, 60) + ")\"";
                svg += " d=\"" + pathData(rng) + "\"/>\n";
            }
            svg += " </g>\n";
        }
        svg += "</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

struct Drawing
{
    Drawing()
    {
        benchFontFamily(); // the application object
        bytes = makeDrawing();
        file = dir.filePath(QStringLiteral("drawing.svg"));
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        tool = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    }
    QTemporaryDir dir;
    QByteArray bytes;
    QString file;
    QString tool;
};

Drawing &drawing()
{
    static Drawing d;
    return d;
}

// Bytes to group, as the importing commands call it.
double importOnce(const QByteArray &bytes, int &shapes)
{
    QElapsedTimer clock;
    clock.start();
    SVGTranslator translator;
    std::unique_ptr<Shape> result(translator.importFile(bytes.constData(), bytes.size()));
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    shapes = int(translator.budget.shapes());
    return ms;
}

bool renderOnce(const Drawing &d)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Its own output option refuses a device, so the picture goes to
    // standard output and from there to /dev/null.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(d.tool, {QStringLiteral("-f"), QStringLiteral("png"), d.file});
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

void BM_SvgImport(benchmark::State &state)
{
    const Drawing &d = drawing();
    int shapes = 0;
    resetPeakMemory();
    const uint64_t before = peakResidentBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(importOnce(d.bytes, shapes));
    state.counters["shapes"] = shapes;
    state.counters["file_mb"] = double(d.bytes.size()) / 1e6;
    state.counters["peak_mb"] = double(peakResidentBytes()) / 1e6;
    state.counters["peak_rise_mb"] = double(peakResidentBytes() - before) / 1e6;
}

// Both on the same file in each iteration: the times and their ratio.
void BM_SvgImportAgainstRsvg(benchmark::State &state)
{
    const Drawing &d = drawing();
    if (d.tool.isEmpty()) {
        state.SkipWithError("rsvg-convert not installed (librsvg2-bin)");
        return;
    }
    double oursMs = 0.0, toolMs = 0.0;
    int shapes = 0;
    for (auto _ : state) {
        oursMs += importOnce(d.bytes, shapes);
        QElapsedTimer clock;
        clock.start();
        if (!renderOnce(d)) {
            state.SkipWithError("rsvg-convert failed");
            return;
        }
        toolMs += double(clock.nsecsElapsed()) / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursMs / n;
    state.counters["rsvg_ms"] = toolMs / n;
    state.counters["ratio"] = oursMs / toolMs;
}

// A drawing of that many plain rectangles, as the issue's 49 MB file of
// 700 000 of them.
QByteArray rectangles(int count)
{
    QByteArray svg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000mm\" "
                     "height=\"1000mm\" viewBox=\"0 0 1000 1000\">\n";
    svg.reserve(qsizetype(count) * 70 + 200);
    for (int k = 0; k < count; ++k)
        svg += "<rect x=\"" + QByteArray::number(k % 1000) + "\" y=\"" + QByteArray::number(k / 1000 % 1000)
               + "\" width=\"0.8\" height=\"0.8\" fill=\"none\" stroke=\"#000\"/>\n";
    svg += "</svg>\n";
    return svg;
}

// Time and peak memory of one import of count rectangles, and what each
// element cost; run under an address-space limit (prlimit --as) a file
// whose estimate passes what is left is refused before it is parsed.
void BM_SvgImportRectangles(benchmark::State &state)
{
    benchFontFamily(); // the application object
    const QByteArray bytes = rectangles(int(state.range(0)));
    int shapes = 0;
    resetPeakMemory();
    const uint64_t before = peakResidentBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(importOnce(bytes, shapes));
    const uint64_t rise = peakResidentBytes() - before;
    state.counters["shapes"] = shapes;
    state.counters["file_mb"] = double(bytes.size()) / 1e6;
    state.counters["peak_rise_mb"] = double(rise) / 1e6;
    state.counters["bytes_per_element"] = double(rise) / double(state.range(0));
}

} // namespace

BENCHMARK(BM_SvgImportRectangles)->Arg(70000)->Arg(700000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SvgImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SvgImportAgainstRsvg)->Unit(benchmark::kMillisecond)->Iterations(3);
