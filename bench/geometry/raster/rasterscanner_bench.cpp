// Scan-line fill of a page of text outlines against Clipper clipping open row
// lines at the same row positions (even-odd), with both burn lengths, the
// engine's crossing/output split and its peak resident memory.

#include "bench/support/benchfont.h"
#include "geometry/raster/rasterscanner.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"

#include <QFile>
#include <QRegularExpression>

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Fills the same page of glyph outlines in two ways, with RasterScanner and with Clipper, at 0 and
// 45 degrees. The outlines are made once and shared. For the Clipper case, engineRows first runs a
// scanner to learn its transform and row positions, so that both methods cut the outlines along
// the same lines. Each case reports burn_mm, the total length of the spans inside the glyphs,
// which should agree closely if the two fills do. The scanner's own timing text reaches the
// benchmark label through a temporary Qt message handler.
constexpr float kInterval = 0.1f;
constexpr double kClipScale = 1e5; // 10 nm steps

// 5 000 glyphs (no spaces) in 50 lines of 100.
QString page()
{
    const QString letters = QStringLiteral("LasermarkingofserialplatesneedscleanoutlinesaroundeveryglyphQRSTUVWXYZ0123456789");
    QString out;
    for (int line = 0; line < 50; ++line) {
        if (line)
            out += QLatin1Char('\n');
        for (int i = 0; i < 100; ++i)
            out += letters.at((line * 7 + i) % letters.size());
    }
    return out;
}

struct Glyphs
{
    // owned keeps the paths alive; shapes lists the same objects as the raw pointers scanShapes
    // takes, so its entries are valid only as long as owned is.
    std::vector<std::unique_ptr<Shape>> owned;
    QList<Shape *> shapes;

    Glyphs()
    {
        const QString family = benchFontFamily();
        TextShape t;
        t.font.family = family;
        t.font.font = QFont(family);
        t.height = 5.0f;
        t.setText(page());
        QList<Shape *> parts;
        Shape::collectWorldPaths(&t, parts, 0.025f);
        for (Shape *s : parts) {
            // The cast is unchecked and relies on collectWorldPaths delivering nothing but
            // PathShape objects here.
            auto *p = static_cast<PathShape *>(s);
            for (Vert &v : p->verts)
                v.c0x = v.c1x = 1.0f;
            owned.emplace_back(s);
            shapes.append(s);
        }
    }
};

const Glyphs &glyphs()
{
    static const Glyphs g;
    return g;
}

long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(f.readAll());
    const auto m = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+)")).match(text);
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The engine's timing line, caught from the debug stream.
QString g_timing;
// While installed, this handler swallows all other Qt messages and keeps only the last timing
// line. Qt takes a plain function pointer, hence the global to carry the text out.
void catchTiming(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    if (msg.startsWith(QLatin1String("Crossing time:")))
        g_timing = msg;
}

// Sums the straight distance from start to end of each primitive, ignoring curve handles, so it is
// meant for line output. Widening to double before subtracting avoids float rounding in the
// difference.
double spanLength(const PathShape &p)
{
    double total = 0.0;
    for (const Prim &q : p.prims) {
        const Vert &a = p.verts.at(q.start), &b = p.verts.at(q.end);
        total += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    }
    return total;
}

// The row table the engine used, so Clipper clips the same rows.
struct Rows
{
    Matrix2 toScan;
    std::vector<double> y;
    double left = 0.0, right = 0.0;
};

Rows engineRows(float angle)
{
    RasterScanner s;
    s.imageOnly = true; // rows only
    s.scanShapes(glyphs().shapes, angle, kInterval, 0.0f, true, false, 0.0f);
    Rows r;
    r.toScan = s.toScan;
    // Rows sit at the centres of a grid anchored at multiples of the interval, not at minY itself.
    // With minY = 3.27 and 0.1 spacing the base is 3.2 and the rows are 3.25, 3.35 and so on.
    const double base = std::floor(double(s.minY) / kInterval) * kInterval;
    for (int i = 0; i < s.rowCount; ++i)
        r.y.push_back(double(float(base + kInterval * 0.5 + double(i) * kInterval)));
    // One unit of overhang on each side puts the line ends beyond the scan bounds, so clipped
    // spans end at outline crossings and not at the end of a row line.
    r.left = s.scanBounds.x - 1.0;
    r.right = s.scanBounds.x + s.scanBounds.width + 1.0;
    return r;
}

void BM_ScanFill(benchmark::State &state)
{
    const float angle = float(state.range(0));
    const QList<Shape *> &shapes = glyphs().shapes;
    RasterScanner scanner;
    double length = 0.0;
    const QtMessageHandler previous = qInstallMessageHandler(catchTiming);
    resetPeak();
    for (auto _ : state) {
        // The scanner is reused between rounds, while length is overwritten, so burn_mm describes
        // one scan and not the sum. Adding up the spans is inside the timing here and in the
        // Clipper case alike.
        scanner.scanShapes(shapes, angle, kInterval, 0.0f, true, false, 0.0f);
        length = scanner.output ? spanLength(*scanner.output) : 0.0;
    }
    const long peak = peakKb();
    qInstallMessageHandler(previous);
    state.counters["burn_mm"] = length;
    state.counters["peak_MB"] = double(peak) / 1024.0;
    state.counters["outlines"] = double(shapes.size());
    state.SetLabel(g_timing.toStdString());
}

void BM_ClipperRows(benchmark::State &state)
{
    const float angle = float(state.range(0));
    const Rows rows = engineRows(angle);
    ClipperLib::Paths outlines;
    for (Shape *s : glyphs().shapes) {
        auto *p = static_cast<PathShape *>(s);
        ClipperLib::Path poly;
        for (const Prim &q : std::as_const(p->prims)) {
            const Vert &v = p->verts.at(q.start);
            // Rows are horizontal only in scan space, so the outlines are turned into it first.
            // Taking just the start of each primitive gives every corner once; Clipper closes the
            // polygon itself.
            const Point2 sp = rows.toScan.map(Point2(v.x, v.y));
            // Clipper works on integers: 12.34567 becomes 1234567. Dividing by kClipScale later
            // turns lengths back.
            poly.emplace_back(ClipperLib::cInt(std::llround(sp.x * kClipScale)),
                              ClipperLib::cInt(std::llround(sp.y * kClipScale)));
        }
        outlines.push_back(std::move(poly));
    }
    ClipperLib::Paths lines;
    for (double y : rows.y) {
        const ClipperLib::cInt yi = ClipperLib::cInt(std::llround(y * kClipScale));
        lines.push_back({{ClipperLib::cInt(std::llround(rows.left * kClipScale)), yi},
                         {ClipperLib::cInt(std::llround(rows.right * kClipScale)), yi}});
    }
    double length = 0.0;
    for (auto _ : state) {
        ClipperLib::Clipper c;
        // Clipper accepts open paths only as subject, so the rows go there and the glyphs are the
        // clip.
        c.AddPaths(lines, ClipperLib::ptSubject, false);
        c.AddPaths(outlines, ClipperLib::ptClip, true);
        // Clipper returns open results only through a PolyTree; Execute into plain Paths refuses
        // open subjects.
        ClipperLib::PolyTree tree;
        c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        ClipperLib::Paths open;
        ClipperLib::OpenPathsFromPolyTree(tree, open);
        length = 0.0;
        for (const ClipperLib::Path &p : open)
            for (size_t i = 1; i < p.size(); ++i)
                length += std::hypot(double(p[i].X - p[i - 1].X), double(p[i].Y - p[i - 1].Y)) / kClipScale;
    }
    state.counters["burn_mm"] = length;
}

} // namespace

BENCHMARK(BM_ScanFill)->Arg(0)->Arg(45)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperRows)->Arg(0)->Arg(45)->Unit(benchmark::kMillisecond);
