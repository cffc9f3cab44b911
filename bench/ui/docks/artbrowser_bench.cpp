// Filling the art browser's graphics list from a library of 5000 graphics
// (each a 64 x 64 PNG preview), against reading and decoding the same 5000
// previews from the file alone.

#include "bench/support/benchapp.h"
#include "model/document/artlibrary.h"
#include "ui/docks/artbrowser.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int kGraphics = 5000;

void putInt(QByteArray &out, qint32 value)
{
    char b[4];
    qToBigEndian(value, b);
    out.append(b, 4);
}

void putDouble(QByteArray &out, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    char b[8];
    qToBigEndian(bits, b);
    out.append(b, 8);
}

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
        QByteArray bodies;
        QByteArray index;
        for (int i = 0; i < kGraphics; ++i) {
            const qint32 previewOffset = 8 + qint32(bodies.size());
            bodies += png;
            bodies += data;
            const QString name = QStringLiteral("Graphic %1").arg(i, 5, 10, QLatin1Char('0'));
            for (int u = 0; u < ArtLibrary::NameLength; ++u) {
                const ushort unit = u < name.size() ? name.at(u).unicode() : 0;
                index.append(char(unit >> 8));
                index.append(char(unit & 0xff));
            }
            putInt(index, previewOffset);
            putInt(index, qint32(png.size()));
            putInt(index, previewOffset + qint32(png.size()));
            putInt(index, qint32(data.size()));
            putDouble(index, 25.0);
            putDouble(index, 20.0);
        }
        QByteArray file;
        putInt(file, 8 + qint32(bodies.size()));
        putInt(file, kGraphics);
        file += bodies;
        file += index;
        path = dir.filePath("Bench.vtart");
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(file);
    }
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
            decoded += !QImage::fromData(preview).isNull();
        }
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_ArtBrowserBaselineDecodePreviews)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
