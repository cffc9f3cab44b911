// Saving and loading a large project: 20 000 paths with 2 000 000 vertices
// in all, in both file formats, with the peak memory of each.
#include "model/document/geometrylistcodec.h"
#include "model/document/geometrylistparse.h"
#include "model/document/projectdocument.h"
#include "model/document/projectfile_shapes_read.h"
#include "model/document/shapefilewriter.h"
#include "model/shapes/pathshape.h"
#include "platform/memorystatus.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>

namespace {

constexpr int kShapes = 20000;
constexpr int kVertsPerShape = 100; // 2 000 000 vertices in all

// A closed wobbly outline, every fourth segment a cubic; no two paths alike,
// so nothing is shared and every list is written in full.
PathShape *makeOutline(int index)
{
    auto *p = new PathShape;
    p->verts.reserve(kVertsPerShape);
    p->prims.reserve(kVertsPerShape);
    const float cx = float(index % 200) * 12.5f;
    const float cy = float(index / 200) * 12.5f;
    for (int i = 0; i < kVertsPerShape; ++i) {
        const float a = float(i) * 6.2831853f / float(kVertsPerShape);
        const float r = 5.0f + 0.37f * std::sin(float(i * 7 + index) * 0.61f);
        Vert v(cx + r * std::cos(a), cy + r * std::sin(a));
        if (i % 4 == 1) {
            v.c0x += 0.3f;
            v.c1y -= 0.3f;
        }
        p->verts.append(v);
        p->prims.append(Prim(i % 4 == 0 ? Prim::Cubic : Prim::Line, i, (i + 1) % kVertsPerShape));
    }
    return p;
}

ProjectDocument &bigDocument()
{
    static std::unique_ptr<ProjectDocument> doc = [] {
        auto d = std::make_unique<ProjectDocument>();
        d->setListSharing(true);
        for (int i = 0; i < kShapes; ++i)
            d->addShape(makeOutline(i), false);
        return d;
    }();
    return *doc;
}

// The high-water mark is reset where the kernel allows it, so the figure is
// the save's own peak rather than the process's.
void resetPeakResident()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void BM_ProjectSave(benchmark::State &state)
{
    installShapeFileWriter();
    const uint32_t format = uint32_t(state.range(0));
    ProjectDocument &doc = bigDocument();
    QTemporaryDir dir;
    const QString path = dir.filePath(format ? QStringLiteral("big.vtrn2") : QStringLiteral("big.vtrn"));
    const uint64_t before = readMemoryStatus().residentSize;
    resetPeakResident();
    for (auto _ : state) {
        if (!doc.saveToFile(path, format, QStringLiteral("Bench"))) {
            state.SkipWithError("save failed");
            break;
        }
    }
    const MemoryStatus after = readMemoryStatus();
    state.counters["fileMB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["peakRssMB"] = double(after.peakResidentSize) / 1e6;
    state.counters["peakAboveStartMB"] =
        after.peakResidentSize > before ? double(after.peakResidentSize - before) / 1e6 : 0.0;
    state.counters["vertices"] = double(kShapes) * kVertsPerShape;
}
BENCHMARK(BM_ProjectSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The project saved once per format for the whole run, so the load and its
// baseline read the same bytes.
QString savedProject(uint32_t format)
{
    static QTemporaryDir dir;
    static QString paths[2];
    QString &path = paths[format ? 1 : 0];
    if (path.isEmpty()) {
        installShapeFileWriter();
        const QString target = dir.filePath(format ? QStringLiteral("big.vtrn2") : QStringLiteral("big.vtrn"));
        if (bigDocument().saveToFile(target, format, QStringLiteral("Bench")))
            path = target;
    }
    return path;
}

// The baseline: one bare QXmlStreamReader pass over the same file, every
// token read and nothing kept.
void BM_ProjectRawXml(benchmark::State &state)
{
    const QString path = savedProject(uint32_t(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("save failed");
        return;
    }
    qint64 tokens = 0;
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("open failed");
            break;
        }
        QXmlStreamReader reader(&file);
        tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        if (reader.hasError()) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["tokens"] = double(tokens);
    state.counters["fileMB"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_ProjectRawXml)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// Loading the same project through the path the main window takes (a new
// document current while it reads).
void BM_ProjectLoad(benchmark::State &state)
{
    installShapeReadHooks();
    const QString path = savedProject(uint32_t(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("save failed");
        return;
    }
    const uint64_t before = readMemoryStatus().residentSize;
    resetPeakResident();
    int shapes = 0;
    for (auto _ : state) {
        std::unique_ptr<ProjectDocument> loaded(ProjectDocument::loadFromFile(path));
        if (!loaded) {
            state.SkipWithError("load failed");
            break;
        }
        shapes = loaded->shapeCount();
    }
    const MemoryStatus after = readMemoryStatus();
    state.counters["shapes"] = double(shapes);
    state.counters["fileMB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["peakRssMB"] = double(after.peakResidentSize) / 1e6;
    state.counters["peakAboveStartMB"] =
        after.peakResidentSize > before ? double(after.peakResidentSize - before) / 1e6 : 0.0;
}
BENCHMARK(BM_ProjectLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// The vertex lists' share of a load: the texts of a tenth of the big
// project's paths read one after another, every list kept as the loader
// keeps it.
void BM_VertListRead(benchmark::State &state)
{
    QList<QString> texts;
    for (int i = 0; i < kShapes; i += 10) {
        std::unique_ptr<PathShape> p(makeOutline(i));
        texts.append(geometrylist::encodeVertList(p->verts.data()));
    }
    qint64 vertices = 0;
    for (auto _ : state) {
        QList<QList<Vert>> lists;
        lists.reserve(texts.size());
        vertices = 0;
        for (const QString &text : std::as_const(texts)) {
            lists.emplaceBack();
            parseVertList(QStringView(text), lists.back());
            vertices += lists.back().size();
        }
        benchmark::DoNotOptimize(lists.data());
    }
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_VertListRead)->Unit(benchmark::kMillisecond);

} // namespace
