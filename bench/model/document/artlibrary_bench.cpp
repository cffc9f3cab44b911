// Saving an art library of 2000 graphics (about 200 MB) after one removal,
// against copying the same file with QFile::copy: the save streams every
// kept body from the old file into the new one, so a plain copy is its floor.

#include "model/document/artlibrary.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr int kGraphics = 2000;
constexpr int kPreviewBytes = 20 * 1024;
constexpr int kDataBytes = 80 * 1024;

void put32(QByteArray &b, int32_t v)
{
    const uint32_t u = uint32_t(v);
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((u >> shift) & 0xFF));
}

void putDouble(QByteArray &b, double d)
{
    uint64_t u = 0;
    std::memcpy(&u, &d, 8);
    for (int shift = 56; shift >= 0; shift -= 8)
        b.append(char((u >> shift) & 0xFF));
}

// The library file: the header, every graphic's preview and data, then the
// index of 136-byte records, all big-endian.
struct LibraryFile
{
    LibraryFile()
    {
        path = dir.filePath(QStringLiteral("Big.vtart"));
        QByteArray bodies;
        QByteArray index;
        const int32_t per = kPreviewBytes + kDataBytes;
        for (int i = 0; i < kGraphics; ++i) {
            const int32_t at = ArtLibrary::HeaderSize + i * per;
            bodies.append(QByteArray(kPreviewBytes, char('a' + i % 26)));
            bodies.append(QByteArray(kDataBytes, char('A' + i % 26)));
            const QString name = QStringLiteral("Graphic %1").arg(i, 4, 10, QLatin1Char('0'));
            for (int u = 0; u < ArtLibrary::NameLength; ++u) {
                const ushort unit = u < name.size() ? name.at(u).unicode() : 0;
                index.append(char(unit >> 8));
                index.append(char(unit & 0xFF));
            }
            put32(index, at);
            put32(index, kPreviewBytes);
            put32(index, at + kPreviewBytes);
            put32(index, kDataBytes);
            putDouble(index, 10.0);
            putDouble(index, 20.0);
        }
        QByteArray file;
        put32(file, ArtLibrary::HeaderSize + int32_t(bodies.size()));
        put32(file, kGraphics);
        file.append(bodies);
        file.append(index);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(file);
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
