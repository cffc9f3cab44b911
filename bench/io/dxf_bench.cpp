// The DXF import against ezdxf reading the same drawing: about 100 000
// entities (lines, arcs, circles, bulged light-weight polylines, splines and
// a few nested inserts), written by ezdxf at run time into a scratch folder.
// ezdxf's time is measured inside Python around ezdxf.readfile, so the
// interpreter's start-up is not in it; the counters give both times and the
// ratio. Skipped when python3-ezdxf is missing.

#include "app/core/appstate.h"
#include "io/dxf/dxftranslator.h"
#include "model/document/appprefs.h"
#include "model/shapes/shape.h"
#include "tests/model/layers/cutsettingtestkit.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

// Writes the drawing, then prints the seconds of one ezdxf.readfile.
const char *kScript = R"(
import sys, time, math, ezdxf
path = sys.argv[1]
doc = ezdxf.new("R2000")
doc.header["$INSUNITS"] = 4
inner = doc.blocks.new("INNER", base_point=(1, 1))
inner.add_circle((2, 2), 1)
inner.add_lwpolyline([(0, 0, 0, 0, 0.5), (4, 0, 0, 0, 0), (4, 3, 0, 0, 0)], format="xyseb")
outer = doc.blocks.new("OUTER")
outer.add_line((0, 0), (10, 0))
for i in range(4):
    outer.add_blockref("INNER", (i * 6, 2), dxfattribs={"rotation": 15 * i, "xscale": 1.5})
msp = doc.modelspace()
n = 0
k = 0
while n < 100000:
    x = (k % 100) * 20.0
    y = (k // 100) * 20.0
    msp.add_line((x, y), (x + 8, y + 3))
    msp.add_arc((x + 5, y + 5), 3, 10, 200)
    msp.add_circle((x + 12, y + 4), 2)
    msp.add_lwpolyline([(x, y + 10, 0, 0, 0.4), (x + 6, y + 10, 0, 0, -0.3),
                        (x + 6, y + 16, 0, 0, 0), (x, y + 16, 0, 0, 1)], format="xyseb", close=True)
    if k % 4 == 0:
        msp.add_open_spline([(x, y), (x + 3, y + 6), (x + 6, y - 2), (x + 9, y + 4),
                             (x + 12, y + 1)], degree=3)
        n += 1
    if k % 500 == 0:
        msp.add_blockref("OUTER", (x, y + 18), dxfattribs={"rotation": 30})
        n += 1
    n += 4
    k += 1
doc.saveas(path)
start = time.perf_counter()
ezdxf.readfile(path)
print(time.perf_counter() - start, n)
)";

// Compares DXFTranslator with ezdxf on a drawing that ezdxf itself writes. One Python run creates
// the file, times a single read of it and prints the seconds and the entity count, which are kept
// here with the file's bytes. importDrawing then times the importer on those bytes, with joining
// on or off, and reports both times and their ratio. An empty bytes marks failure and makes the
// cases skip, with error holding the start of Python's message.
struct Drawing
{
    QTemporaryDir dir;
    QByteArray bytes;
    double ezdxfSeconds = 0.0;
    int entities = 0;
    QString error;
};

const Drawing &drawing()
{
    static const std::unique_ptr<Drawing> d = [] {
        auto out = std::make_unique<Drawing>();
        const QString path = out->dir.filePath(QStringLiteral("bench.dxf"));
        // Prefers the system interpreter and otherwise lets the search path decide.
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                                   ? QStringLiteral("/usr/bin/python3")
                                   : QStringLiteral("python3");
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QString::fromUtf8(kScript), path});
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            out->error = QString::fromLocal8Bit(p.readAllStandardError()).left(300);
            return out;
        }
        // The script prints one line such as "0.81 100000"; simplified() removes the line end so
        // that the split gives two clean words. value() returns an empty array for a missing word,
        // which converts to 0.
        const QList<QByteArray> words = p.readAllStandardOutput().simplified().split(' ');
        out->ezdxfSeconds = words.value(0).toDouble();
        // Counts top-level entities, an insert as one however much it nests. Every 500 rounds of
        // the script add 2000 + 125 + 1 = 2126, and the loop ends at 100 000.
        out->entities = words.value(1).toInt();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            out->bytes = f.readAll();
        return out;
    }();
    return *d;
}

void importDrawing(benchmark::State &state, bool join)
{
    const Drawing &d = drawing();
    if (d.bytes.isEmpty()) {
        state.SkipWithError(("ezdxf (python3-ezdxf) could not write the drawing: "
                             + d.error.toStdString()).c_str());
        return;
    }
    ScopedLayerLists lists;
    AppPrefs prefs;
    prefs.dxfAutoClose = join ? 0.01f : 0.0f;
    // prefs is a local, so the global pointer has to be put back before this function returns, or
    // it would point at a dead object.
    AppPrefs *saved = appState().prefs;
    appState().prefs = &prefs;
    double total = 0.0;
    qint64 runs = 0;
    for (auto _ : state) {
        // The function needs its own clock because the ratio is worked out here, where the
        // benchmark's measured time is not available.
        const auto start = std::chrono::steady_clock::now();
        DXFTranslator t;
        std::unique_ptr<Shape> result(t.importFile(d.bytes.constData(), d.bytes.size()));
        benchmark::DoNotOptimize(result.get());
        // Taken while t and result still exist, so ours_s leaves out freeing the shapes, whereas
        // the benchmark's own time includes it.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    appState().prefs = saved;
    const double ours = total / double(std::max<qint64>(runs, 1));
    state.counters["entities"] = d.entities;
    state.counters["ours_s"] = ours;
    state.counters["ezdxf_s"] = d.ezdxfSeconds;
    // Above 1 means the importer is faster: 2.0 s against 0.5 s gives 4. The ezdxf side is one
    // read, ours the mean of all rounds.
    state.counters["ezdxf_over_ours"] = ours > 0 ? d.ezdxfSeconds / ours : 0.0;
}

void BM_DxfImport(benchmark::State &state)
{
    importDrawing(state, true);
}

void BM_DxfImportWithoutJoining(benchmark::State &state)
{
    importDrawing(state, false);
}

BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DxfImportWithoutJoining)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
