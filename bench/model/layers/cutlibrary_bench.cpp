// A library is read in full on every refill of the library choice: load and
// save of 10 000 entries over 50 materials, against one plain XML reader
// pass over the same file.

#include "bench/support/benchapp.h"
#include "model/layers/cutlibrary.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

struct LibraryFixture {
    LibraryFixture()
    {
        benchApplication();
        CutLibrary lib;
        // The remainders spread the entries over materials, thicknesses and settings. Entry 13
        // gets Material 13, thickness (1 + 1) * 0.5 = 1.0, a line cut at speed 23 and power 13,
        // and false as its last argument, since 13 % 7 is 6. Thicknesses run from 0.5 to 6.0.
        for (int i = 0; i < 10000; ++i) {
            CutSetting s;
            s.subLayer(0).type = i % 3 == 0 ? CutType_Fill : CutType_Line;
            s.subLayer(0).speed = float(10 + i % 200);
            s.subLayer(0).maxPower = float(i % 100);
            lib.addEntry(QStringLiteral("Material %1").arg(i % 50), float(1 + i % 12) * 0.5f,
                         QStringLiteral("Setting %1").arg(i), QString(), s, i % 7 == 0);
        }
        path = dir.filePath(QStringLiteral("big.clb"));
        lib.save(path);
    }
    QTemporaryDir dir;
    QString path;
};

LibraryFixture &fixture()
{
    static LibraryFixture f;
    return f;
}

void BM_CutLibraryLoad(benchmark::State &state)
{
    LibraryFixture &f = fixture();
    for (auto _ : state) {
        // Constructed inside the loop so that every load starts from a new library; its
        // destruction is therefore part of the measured time.
        CutLibrary lib;
        benchmark::DoNotOptimize(lib.load(f.path));
    }
}
BENCHMARK(BM_CutLibraryLoad)->Unit(benchmark::kMillisecond);

void BM_CutLibrarySave(benchmark::State &state)
{
    LibraryFixture &f = fixture();
    CutLibrary lib;
    lib.load(f.path);
    // Saving to a second file leaves big.clb as the fixture wrote it, so the load and the baseline
    // read the same bytes whichever benchmark runs first.
    const QString target = f.dir.filePath(QStringLiteral("copy.clb"));
    for (auto _ : state)
        benchmark::DoNotOptimize(lib.save(target));
}
BENCHMARK(BM_CutLibrarySave)->Unit(benchmark::kMillisecond);

void BM_CutLibraryXmlBaseline(benchmark::State &state)
{
    LibraryFixture &f = fixture();
    for (auto _ : state) {
        QFile file(f.path);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&file);
        int64_t elements = 0;
        // atEnd() also turns true after a parse error, so the loop ends on malformed input too.
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                ++elements;
        }
        benchmark::DoNotOptimize(elements);
    }
}
BENCHMARK(BM_CutLibraryXmlBaseline)->Unit(benchmark::kMillisecond);

} // namespace
