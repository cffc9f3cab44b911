// Tracing a 4000 x 4000 bitmap of text, rings and blobs with BitmapTracer,
// and in the same run with the potrace tool on the same bitmap (PBM in,
// GeoJSON out, -t 5 -a 1 -O 1): times, path counts and areas side by side.
// The tool cases skip when potrace is not installed.

#include "bench/support/benchfont.h"
#include "geometry/raster/imagemodes.h"
#include "geometry/trace/bitmaptracer.h"
#include "model/shapes/pathshape.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Compares BitmapTracer with the potrace program on one generated picture. The picture goes into a
// single shared tracer, and ToolFiles derives the program's input from that tracer's prepared
// image and thresholds, so the tracer has to exist first. Two cases time each side alone. The
// third runs both in turn, then reduces each result to a list of path areas, sorts the lists and
// compares them rank by rank. The tracer's paths stay in its results list, while the program's
// come back through a GeoJSON file.
constexpr int kSide = 4000;
constexpr int kCell = 100; // 40 x 40 cells

// Each cell holds a ring, a blob of overlapping discs, or a few letters.
const QImage &picture()
{
    static const QImage img = [] {
        const QString family = benchFontFamily();
        QImage out(kSide, kSide, QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        QFont font(family);
        font.setPixelSize(38);
        p.setFont(font);
        const QString letters = QStringLiteral("ABDOPQRabdegopq0689%&@");
        uint32_t seed = 20261219;
        // Returns a number from 0 to n - 1. The lowest bits of such a generator repeat after very
        // few steps, so the low eight are shifted away before the remainder is taken.
        auto next = [&seed](int n) {
            seed = seed * 1664525u + 1013904223u;
            return int((seed >> 8) % uint32_t(n));
        };
        for (int cy = 0; cy < kSide / kCell; ++cy) {
            for (int cx = 0; cx < kSide / kCell; ++cx) {
                const QPointF c(cx * kCell + kCell / 2.0, cy * kCell + kCell / 2.0);
                // Shifts the pattern from row to row: row 0 runs 0, 1, 2 and row 1 starts 2, 0, 1,
                // so the kinds don't line up in columns.
                switch ((cx + 2 * cy) % 3) {
                case 0: {
                    // Radius 25 to 44, less than half a cell, so a ring never touches its
                    // neighbours. The white disc of 0.55 times that radius leaves a hole, giving
                    // the tracers an inner outline as well.
                    const double r = 25 + next(20);
                    p.setBrush(Qt::black);
                    p.drawEllipse(c, r, r);
                    p.setBrush(Qt::white);
                    p.drawEllipse(c, r * 0.55, r * 0.55);
                    break;
                }
                case 1:
                    p.setBrush(Qt::black);
                    for (int i = 0; i < 4; ++i)
                        p.drawEllipse(c + QPointF(next(40) - 20, next(40) - 20), 8 + next(14), 8 + next(10));
                    break;
                default: {
                    // drawText paints with the pen, so it is switched on for the letters only.
                    // Left on, it would add an outline to the discs of the following cells.
                    p.setPen(Qt::black);
                    QString text;
                    for (int i = 0; i < 3; ++i)
                        text += letters.at(next(int(letters.size())));
                    p.drawText(QRectF(c.x() - 50, c.y() - 50, 100, 100), Qt::AlignCenter, text);
                    p.setPen(Qt::NoPen);
                    break;
                }
                }
            }
        }
        return out;
    }();
    return img;
}

BitmapTracer &tracer()
{
    static BitmapTracer *t = [] {
        auto *made = new BitmapTracer; // lives for the run
        // Setting the image here keeps its preparation out of the trace timings.
        made->setImage(picture());
        return made;
    }();
    return *t;
}

// A path measured as the tool's GeoJSON writer samples curves: eighths of
// each cubic's parameter.
double sampledArea(PathShape *path)
{
    if (path->prims.isEmpty())
        return 0.0;
    double area = 0.0;
    const Vert &v0 = path->verts[path->prims.first().start];
    double px = v0.x, py = v0.y;
    auto to = [&](double x, double y) {
        area += px * y - x * py;
        px = x;
        py = y;
    };
    for (const Prim &p : path->prims) {
        const Vert &a = path->verts[p.start];
        const Vert &b = path->verts[p.end];
        if (!p.isCubic()) {
            to(b.x, b.y);
            continue;
        }
        // Starts at 1 because the current point is already a; k = 8 gives weights 0, 0, 0, 1 and
        // lands exactly on b. The curve leaves a by its c0 handle and arrives at b by its c1
        // handle.
        for (int k = 1; k <= 8; ++k) {
            const double t = k / 8.0, u = 1.0 - t;
            const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
            to(w0 * a.x + w1 * a.c0x + w2 * b.c1x + w3 * b.x, w0 * a.y + w1 * a.c0y + w2 * b.c1y + w3 * b.y);
        }
    }
    return std::fabs(area) / 2.0;
}

std::vector<double> ourAreas(const BitmapTracer &t)
{
    std::vector<double> out;
    for (Shape *s : t.results)
        out.push_back(sampledArea(static_cast<PathShape *>(s)));
    return out;
}

// The band mask as binary PBM, bottom row first: the tool puts a PBM's top
// row at potrace's highest y, so it then traces the tracer's own bitmap.
struct ToolFiles
{
    QTemporaryDir dir;
    QString tool;
    QString input;
    QString output;

    ToolFiles()
    {
        tool = QStandardPaths::findExecutable(QStringLiteral("potrace"));
        if (tool.isEmpty())
            return;
        const BitmapTracer &t = tracer();
        const QImage mask = thresholdBand(t.preparedImage, t.lowThreshold, t.threshold);
        input = dir.filePath(QStringLiteral("band.pbm"));
        output = dir.filePath(QStringLiteral("band.json"));
        QFile f(input);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("P4\n") + QByteArray::number(mask.width()) + ' ' + QByteArray::number(mask.height()) + '\n');
        // PBM pads each row to whole bytes, so a width of 10 takes 2 bytes and 4000 takes 500.
        const int rowBytes = (mask.width() + 7) / 8;
        QByteArray row(rowBytes, '\0');
        for (int y = mask.height() - 1; y >= 0; --y) {
            row.fill('\0');
            const uchar *src = mask.constScanLine(y);
            for (int x = 0; x < mask.width(); ++x) {
                // The mask stores the leftmost pixel in the lowest bit, PBM in the highest, so
                // each bit is mirrored within its byte. Pixel x = 10 is read from byte 1 with mask
                // 0x04 and written to byte 1 with 0x20.
                if (src[x >> 3] & (1u << (x & 7)))
                    row[x >> 3] = char(uchar(row[x >> 3]) | (0x80u >> (x & 7)));
            }
            f.write(row);
        }
    }

    // Runs the program to its end with no time limit and returns whether it exited with 0. error
    // is written only on failure. Start-up and file access are part of any time taken around it.
    bool run(QString *error) const
    {
        QProcess p;
        p.start(tool, {QStringLiteral("-b"), QStringLiteral("geojson"), QStringLiteral("-t"), QStringLiteral("5"),
                       QStringLiteral("-a"), QStringLiteral("1"), QStringLiteral("-O"), QStringLiteral("1"),
                       QStringLiteral("-o"), output, input});
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            *error = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitCode() == 0;
    }

    // Gives one area per ring, outer boundaries and holes alike, to match the tracer's list of
    // paths. A file that can't be opened yields an empty list.
    std::vector<double> areas() const
    {
        QFile f(output);
        std::vector<double> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        const QJsonArray features = QJsonDocument::fromJson(f.readAll()).object()[QStringLiteral("features")].toArray();
        for (const QJsonValue &feature : features) {
            for (const QJsonValue &ringValue : feature[QStringLiteral("geometry")][QStringLiteral("coordinates")].toArray()) {
                const QJsonArray ring = ringValue.toArray();
                double a = 0.0;
                // GeoJSON rings repeat their first point at the end, so pairs of neighbours
                // already include the closing edge: a square has 5 points and 4 edges. Writing i +
                // 1 < size also copes with an empty ring.
                for (qsizetype i = 0; i + 1 < ring.size(); ++i) {
                    const QJsonArray p = ring[i].toArray();
                    const QJsonArray q = ring[i + 1].toArray();
                    a += p[0].toDouble() * q[1].toDouble() - q[0].toDouble() * p[1].toDouble();
                }
                out.push_back(std::fabs(a) / 2.0);
            }
        }
        return out;
    }
};

ToolFiles &toolFiles()
{
    static ToolFiles f;
    return f;
}

void BM_BitmapTracerTrace(benchmark::State &state)
{
    BitmapTracer &t = tracer();
    for (auto _ : state) {
        const bool ok = t.trace();
        benchmark::DoNotOptimize(ok);
    }
    state.counters["paths"] = double(t.results.size());
}

void BM_PotraceTool(benchmark::State &state)
{
    // The first call finds the program and writes the mask file, so it has to stay ahead of the
    // timing loop.
    ToolFiles &f = toolFiles();
    if (f.tool.isEmpty()) {
        state.SkipWithError("potrace not installed");
        return;
    }
    for (auto _ : state) {
        QString error;
        if (!f.run(&error)) {
            state.SkipWithError(error.toLocal8Bit().constData());
            return;
        }
    }
    // The output is parsed after the loop, so reading the JSON is not timed.
    state.counters["paths"] = double(f.areas().size());
}

// Both on the same bitmap in one iteration: the time ratio, the path counts
// and the largest relative area difference of matching paths (by size).
void BM_TraceAgainstTool(benchmark::State &state)
{
    ToolFiles &f = toolFiles();
    if (f.tool.isEmpty()) {
        state.SkipWithError("potrace not installed");
        return;
    }
    BitmapTracer &t = tracer();
    double oursMs = 0.0, toolMs = 0.0;
    for (auto _ : state) {
        // A separate clock is needed to split one iteration into its two halves; the benchmark's
        // own time covers their sum.
        QElapsedTimer clock;
        clock.start();
        t.trace();
        oursMs += double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        QString error;
        if (!f.run(&error)) {
            state.SkipWithError(error.toLocal8Bit().constData());
            return;
        }
        toolMs += double(clock.nsecsElapsed()) / 1e6;
    }
    std::vector<double> ours = ourAreas(t);
    std::vector<double> theirs = f.areas();
    // The two sides list paths in their own order, so they are paired by rank of area. This
    // assumes both found the same shapes.
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    // Differing path counts start the figure at 100, so a mismatch can't pass as a good result.
    // worstAt then stays 0 unless some pair differs by more than 100 percent.
    double worst = ours.size() == theirs.size() ? 0.0 : 100.0;
    double worstAt = 0.0;
    double worstLarge = 0.0; // paths of 50 px or more, where the tool's 0.1 px rounding matters less
    double oursTotal = 0.0, theirsTotal = 0.0;
    for (size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
        // Relative to the program's area: 52 against 50 gives 4 percent. The tiny lower bound
        // prevents a division by zero.
        const double pct = 100.0 * std::fabs(ours[i] - theirs[i]) / std::max(theirs[i], 1e-9);
        if (pct > worst) {
            worst = pct;
            worstAt = theirs[i];
        }
        if (theirs[i] >= 50.0)
            worstLarge = std::max(worstLarge, pct);
        oursTotal += ours[i];
        theirsTotal += theirs[i];
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursMs / n;
    state.counters["tool_ms"] = toolMs / n;
    // Below 1 means the tracer was faster than the program.
    state.counters["ratio"] = oursMs / toolMs;
    state.counters["paths_ours"] = double(ours.size());
    state.counters["paths_tool"] = double(theirs.size());
    state.counters["worst_area_pct"] = worst;
    state.counters["worst_area_px"] = worstAt;
    state.counters["worst_50px_pct"] = worstLarge;
    // Compares sums over the paired paths, so errors of opposite sign cancel; read it together
    // with the worst single difference.
    state.counters["total_area_pct"] = 100.0 * std::fabs(oursTotal - theirsTotal) / std::max(theirsTotal, 1e-9);
}

} // namespace

BENCHMARK(BM_BitmapTracerTrace)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PotraceTool)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_TraceAgainstTool)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
