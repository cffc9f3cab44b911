// Filling the art browser's graphics list from a library of 5000 graphics
// (each a 64 x 64 PNG preview), against reading and decoding the same 5000
// previews from the file alone.

#include "bench/support/artlibraryfile.h"
#include "bench/support/benchapp.h"
#include "model/document/artlibrary.h"
#include "ui/docks/artbrowser.h"

#include <QBuffer>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


namespace {

// Times refilling the art browser's list from a library file, with reading and decoding the
// previews alone as the yardstick. The file is written once, on the first call of library(), and
// both benchmarks use it. The browser gets it through the ArtLibrary registry, while the baseline
// loads its own ArtLibrary object before timing starts.
constexpr int kGraphics = 5000;

// Every graphic a 64 x 64 PNG preview and a small compressed shape list.
struct Library
{
    Library()
    {
        QImage icon(64, 64, QImage::Format_ARGB32);
        icon.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        icon.save(&buffer, "PNG");
        const QByteArray data = qCompress(QByteArray("<Shapes/>"));
        path = dir.filePath("Bench.vtart");
        writeArtLibraryFile(path, kGraphics, int(png.size()), int(data.size()),
                            [&](int, QByteArray &preview, QByteArray &body) {
                                // The index is ignored: every entry gets the same bytes, so the
                                // two sizes passed above hold for all of them.
                                preview = png;
                                body = data;
                            });
    }
    // Removes its folder when destroyed, so it must live as long as the file is read; the static
    // in library() sees to that.
    QTemporaryDir dir;
    QString path;
};

Library &library()
{
    static Library l;
    return l;
}

void BM_ArtBrowserFillList(benchmark::State &state)
{
    benchApplication();
    Library &l = library();
    ArtLibrary::unloadAll();
    ArtLibrary::registerLibrary(l.path);
    ArtBrowser browser;
    browser.currentLibrary = ArtLibrary::findOpen(l.path);
    for (auto _ : state) {
        browser.refreshContent();
        benchmark::DoNotOptimize(browser.lwContent->count());
    }
    ArtLibrary::unloadAll();
}
BENCHMARK(BM_ArtBrowserFillList)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ArtBrowserBaselineDecodePreviews(benchmark::State &state)
{
    benchApplication();
    Library &l = library();
    ArtLibrary lib;
    lib.load(l.path);
    for (auto _ : state) {
        int decoded = 0;
        for (int i = 0; i < lib.entries.size(); ++i) {
            QByteArray preview;
            lib.readEntryPreview(i, preview);
            // Adds 1 for a preview that decodes and 0 for a null image.
            decoded += !QImage::fromData(preview).isNull();
        }
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_ArtBrowserBaselineDecodePreviews)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
