// Saving an art library of 2000 graphics (about 200 MB) after one removal,
// against copying the same file with QFile::copy: the save streams every
// kept body from the old file into the new one, so a plain copy is its floor.

#include "model/document/artlibrary.h"

#include "bench/support/artlibraryfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kGraphics = 2000;
constexpr int kPreviewBytes = 20 * 1024;
constexpr int kDataBytes = 80 * 1024;

// The library file: every graphic's preview and data of letters.
struct LibraryFile
{
    LibraryFile()
    {
        path = dir.filePath(QStringLiteral("Big.vtart"));
        writeArtLibraryFile(path, kGraphics, kPreviewBytes, kDataBytes, [](int i, QByteArray &preview, QByteArray &data) {
            preview.fill(char('a' + i % 26));
            data.fill(char('A' + i % 26));
        });
    }
    QTemporaryDir dir;
    QString path;
};

LibraryFile &library()
{
    static LibraryFile file;
    return file;
}

void BM_ArtLibrarySaveAfterOneRemoval(benchmark::State &state)
{
    LibraryFile &source = library();
    const QString work = source.dir.filePath(QStringLiteral("Work.vtart"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(work);
        QFile::copy(source.path, work);
        auto lib = std::make_unique<ArtLibrary>();
        const bool loaded = lib->load(work) && lib->entries.size() == kGraphics;
        lib->removeEntry(kGraphics / 2);
        state.ResumeTiming();
        if (!loaded || !lib->save()) {
            state.SkipWithError("the library did not load or save");
            break;
        }
        state.PauseTiming();
        lib.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ArtLibrarySaveAfterOneRemoval)->Unit(benchmark::kMillisecond);

void BM_ArtLibraryFileCopyBaseline(benchmark::State &state)
{
    LibraryFile &source = library();
    const QString copy = source.dir.filePath(QStringLiteral("Copy.vtart"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        state.ResumeTiming();
        if (!QFile::copy(source.path, copy)) {
            state.SkipWithError("the copy failed");
            break;
        }
    }
}
BENCHMARK(BM_ArtLibraryFileCopyBaseline)->Unit(benchmark::kMillisecond);

} // namespace
