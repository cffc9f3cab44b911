// Bitmap tracing: the picture preparation, the band and crop, the packing
// into potrace's words, the curve conversion, and the potrace tool's own
// results on the same bitmap.

#include "geometry/trace/bitmaptracer.h"

#include "geometry/raster/imagemodes.h"
#include "model/shapes/pathshape.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

// White RGB picture with black rectangles (pixel rectangles, x y w h).
QImage picture(int w, int h, std::initializer_list<QRect> black, QColor ink = Qt::black)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the ground is filled before the rectangles are
    // drawn.
    img.fill(Qt::white);
    for (const QRect &r : black) {
        // QRect::bottom() is top + height - 1, so the loop includes it: QRect(10, 10, 20, 20)
        // paints rows and columns 10 to 29, and its outline runs from 10 to 30.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                img.setPixelColor(x, y, ink);
    }
    return img;
}

PathShape *pathAt(const BitmapTracer &t, int i)
{
    return static_cast<PathShape *>(t.results.at(i));
}

Rect2 pathBounds(PathShape *p)
{
    // Starting from the first vertex keeps the origin out of the box, but needs a path that has
    // one. Curve handles are not included, so the box suits straight outlines.
    Rect2 box(Point2(p->verts[0].x, p->verts[0].y));
    for (const Vert &v : p->verts)
        box.include(Point2(v.x, v.y));
    return box;
}

int cubicCount(PathShape *p)
{
    return int(std::count_if(p->prims.begin(), p->prims.end(), [](const Prim &q) { return q.isCubic(); }));
}

// Where the outline turns: vertices whose incoming and outgoing lines are
// not collinear.
std::set<std::pair<float, float>> turningPoints(PathShape *p)
{
    std::set<std::pair<float, float>> out;
    const auto &prims = p->prims;
    for (qsizetype i = 0; i < prims.size(); ++i) {
        const Prim &in = prims[i];
        // The modulo pairs the last primitive with the first, so the corner at the closing vertex
        // is tested too. It relies on the primitives being stored head to tail.
        const Prim &next = prims[(i + 1) % prims.size()];
        const Vert &a = p->verts[in.start];
        const Vert &b = p->verts[in.end];
        const Vert &c = p->verts[next.end];
        // The cross product of the two edges: (10,10), (30,10), (30,30) gives 20 * 20 - 0 * 0 =
        // 400, a corner, while (10,10), (20,10), (30,10) gives 0 and the vertex is left out.
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (std::fabs(cross) > 1e-4f)
            out.insert({b.x, b.y});
    }
    return out;
}

bool traced(BitmapTracer &t, const QImage &img)
{
    t.setImage(img);
    return t.trace();
}

} // namespace

TEST(BitmapTracer, ABlackSquareIsOneClosedPathOfFourCornersAndNoCurves)
{
    BitmapTracer t;
    // Later tests lean on these defaults: the speck sizes on 5, and the run of the potrace tool on
    // 5, 1 and 1 for its -t, -a and -O options.
    EXPECT_EQ(t.threshold, 128);
    EXPECT_EQ(t.lowThreshold, 0);
    EXPECT_EQ(t.ignoreSize, 5);
    EXPECT_FLOAT_EQ(t.smoothness, 1.0f);
    EXPECT_FLOAT_EQ(t.optimize, 1.0f);
    ASSERT_TRUE(traced(t, picture(40, 40, {QRect(10, 10, 20, 20)})));
    ASSERT_EQ(t.results.size(), 1);
    PathShape *p = pathAt(t, 0);
    EXPECT_TRUE(p->isClosed());
    EXPECT_EQ(cubicCount(p), 0);
    const std::set<std::pair<float, float>> corners = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    EXPECT_EQ(turningPoints(p), corners);
    EXPECT_NEAR(std::fabs(p->signedArea(nullptr)), 400.0f, 0.01f);
}

TEST(BitmapTracer, ARingIsItsOuterAndInnerContour)
{
    QImage img = picture(60, 60, {});
    {
        // The painter has its own block so that it has finished with the image before the image is
        // traced. Without antialiasing the pixels are plain black or white and can be counted.
        QPainter p(&img);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(30, 30), 20, 20);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(30, 30), 9, 9);
    }
    BitmapTracer t;
    ASSERT_TRUE(traced(t, img));
    ASSERT_EQ(t.results.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(pathAt(t, i)->isClosed()) << i;
        EXPECT_GT(cubicCount(pathAt(t, i)), 0) << i;
    }
    // Between them the two contours hold the black pixels.
    int black = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            black += qGray(img.pixel(x, y)) < 128;
    const float outer = std::fabs(pathAt(t, 0)->signedArea(nullptr));
    const float inner = std::fabs(pathAt(t, 1)->signedArea(nullptr));
    EXPECT_GT(outer, inner);
    // The ring covers about pi * (20 * 20 - 9 * 9), or 1002 pixels, so 2% leaves room for some 20
    // pixels of smoothing.
    EXPECT_NEAR(outer - inner, float(black), 0.02f * float(black));
}

TEST(BitmapTracer, SpecksUpToTheIgnoreSizeVanish)
{
    struct Case { QRect speck; int paths; };
    // The limit counts pixels whatever the shape and is inclusive: with the default of 5, five in
    // a row or a column go, while six stay, as 3x2 or as 6x1.
    const Case cases[] = {
        {QRect(5, 5, 5, 1), 0}, // 5 pixels
        {QRect(5, 5, 1, 5), 0},
        {QRect(5, 5, 3, 2), 1}, // 6 pixels
        {QRect(5, 5, 6, 1), 1},
    };
    for (const Case &c : cases) {
        BitmapTracer t;
        // Finding nothing still counts as a successful trace, so this holds for the dropped specks
        // too.
        EXPECT_TRUE(traced(t, picture(20, 20, {c.speck})));
        EXPECT_EQ(t.results.size(), c.paths) << c.speck.width() << "x" << c.speck.height();
    }
}

TEST(BitmapTracer, OnlyTheGreyBandIsTraced)
{
    struct Case { int grey; int paths; };
    // Both limits belong to the band: 100 and 200 are traced, 99 and 201 are not. The white
    // ground, at 255, lies above it, so it adds no contour.
    const Case cases[] = {{0, 0}, {99, 0}, {100, 1}, {128, 1}, {200, 1}, {201, 0}};
    for (const Case &c : cases) {
        BitmapTracer t;
        t.lowThreshold = 100;
        t.threshold = 200;
        EXPECT_TRUE(traced(t, picture(30, 30, {QRect(5, 5, 20, 20)}, QColor(c.grey, c.grey, c.grey))));
        EXPECT_EQ(t.results.size(), c.paths) << c.grey;
    }
}

TEST(BitmapTracer, ATransparentPictureTracesItsLogoWithAndWithoutTheAlpha)
{
    // A black and a white logo on a transparent ground: over white only the
    // black one shows; by the alpha both do.
    QImage img(50, 30, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 10; y < 20; ++y)
        for (int x = 5; x < 45; ++x)
            img.setPixelColor(x, y, x < 25 ? QColor(0, 0, 0) : QColor(255, 255, 255));
    BitmapTracer t;
    ASSERT_TRUE(traced(t, img));
    ASSERT_EQ(t.results.size(), 1);
    const Rect2 logo = pathBounds(pathAt(t, 0));
    EXPECT_EQ(logo, Rect2(5, 10, 20, 10));

    // Switched after the picture was set: the trace prepares it again.
    t.traceTransparency = true;
    ASSERT_TRUE(t.trace());
    EXPECT_TRUE(t.preparedTransparency);
    ASSERT_EQ(t.results.size(), 1);
    // By alpha the two halves touch at column 25 and form one shape, columns 5 to 44, so there is
    // still one contour.
    EXPECT_EQ(pathBounds(pathAt(t, 0)), Rect2(5, 10, 40, 10));
}

TEST(BitmapTracer, NothingOutsideTheCropIsTraced)
{
    const QImage img = picture(60, 30, {QRect(5, 5, 20, 20), QRect(35, 5, 20, 20)});
    struct Case { Rect2 crop; int paths; Rect2 first; };
    // The second crop ends at 29.6 + 15.3 = 44.9, rounded to 45, and at -3 + 17.7 = 14.7, rounded
    // to 15, which cuts the right square down to 10 by 10. The third falls into the gap between
    // the squares. Expected boxes are in the coordinates of the whole picture, not of the crop.
    const Case cases[] = {
        {Rect2(0, 0, 30, 30), 1, Rect2(5, 5, 20, 20)},
        // Edges round to the nearest pixel: columns 30..44, rows 0..14.
        {Rect2(29.6f, -3.0f, 15.3f, 17.7f), 1, Rect2(35, 5, 10, 10)},
        {Rect2(26, 0, 8, 30), 0, Rect2()},
        {Rect2(-100, -100, 1000, 1000), 2, Rect2(5, 5, 20, 20)},
    };
    for (const Case &c : cases) {
        BitmapTracer t;
        t.useCrop = true;
        t.cropRect = c.crop;
        EXPECT_TRUE(traced(t, img));
        ASSERT_EQ(t.results.size(), c.paths) << c.crop.x;
        if (c.paths > 0) {
            // Potrace's order follows its own scan, so look for the expected box.
            bool found = false;
            for (int i = 0; i < c.paths; ++i)
                found = found || pathBounds(pathAt(t, i)) == c.first;
            EXPECT_TRUE(found) << c.crop.x;
        }
    }
}

TEST(BitmapTracer, RowsPackIntoPotraceWordsMostSignificantBitFirst)
{
    static_assert(BitmapTracer::BitsPerWord == 64, "Debian's 64-bit potrace word");
    struct Case { int width; int wordsPerLine; };
    // The widths sit at the edges of a word: 64 pixels fill one, 65 spill a single bit into a
    // second, and 129 = 2 * 64 + 1 needs three.
    for (const Case c : {Case{64, 1}, Case{65, 2}, Case{1, 1}, Case{129, 3}}) {
        QImage img = picture(c.width, 3, {});
        img.setPixelColor(0, 1, Qt::black);
        img.setPixelColor(c.width - 1, 2, Qt::black);
        BitmapTracer t;
        t.ignoreSize = 0;
        EXPECT_TRUE(traced(t, img));
        ASSERT_EQ(t.bitmap.w, c.width);
        ASSERT_EQ(t.bitmap.h, 3);
        ASSERT_EQ(t.bitmap.dy, c.wordsPerLine) << c.width;
        const potrace_word top = potrace_word(1) << 63;
        for (int i = 0; i < c.wordsPerLine; ++i)
            EXPECT_EQ(t.bitmap.map[i], 0u) << "row 0 word " << i;
        // Image row 0 is bitmap row 0.
        EXPECT_EQ(t.bitmap.map[c.wordsPerLine], top);
        const int last = c.width - 1;
        // For width 65 the last column is 64: word 64 / 64 = 1, shift 64 % 64 = 0, so the top bit
        // of the second word. Comparing the whole word also checks that the padding bits are
        // clear.
        EXPECT_EQ(t.bitmap.map[2 * c.wordsPerLine + last / 64], top >> (last % 64)) << c.width;
    }
}

TEST(BitmapTracer, TheSketchFilterTracesItsLinesNotItsGround)
{
    // A uniform picture has no lines: the white the filter marks must not
    // come back as one picture-sized contour.
    BitmapTracer t;
    t.sketchMode = true;
    EXPECT_TRUE(traced(t, picture(40, 40, {})));
    EXPECT_TRUE(t.results.isEmpty());
    EXPECT_TRUE(traced(t, picture(40, 40, {QRect(10, 10, 20, 20)})));
    EXPECT_FALSE(t.results.isEmpty());
}

TEST(BitmapTracer, NoPictureTracesNothing)
{
    BitmapTracer t;
    EXPECT_FALSE(t.trace());
    // A picture that was not set, a null one and one of zero width are refused alike; false sets
    // this apart from a trace that ran and found nothing.
    t.setImage(QImage());
    EXPECT_FALSE(t.trace());
    t.setImage(QImage(0, 5, QImage::Format_RGB32));
    EXPECT_FALSE(t.trace());
    EXPECT_TRUE(t.results.isEmpty());
    // A result list is replaced, never appended to.
    ASSERT_TRUE(traced(t, picture(20, 20, {QRect(5, 5, 8, 8)})));
    ASSERT_TRUE(t.trace());
    EXPECT_EQ(t.results.size(), 1);
    t.clearResults();
    EXPECT_TRUE(t.results.isEmpty());
}

namespace {

// One ring of the tool's GeoJSON output as its absolute area (shoelace).
double ringArea(const QJsonArray &ring)
{
    double a = 0.0;
    // A GeoJSON ring repeats its first point at the end, so stopping one short still covers the
    // closing edge. An empty ring gives 0.
    for (qsizetype i = 0; i + 1 < ring.size(); ++i) {
        const QJsonArray p = ring[i].toArray();
        const QJsonArray q = ring[i + 1].toArray();
        a += p[0].toDouble() * q[1].toDouble() - q[0].toDouble() * p[1].toDouble();
    }
    return std::fabs(a) / 2.0;
}

// A traced path measured as the tool's GeoJSON writer measures its curves:
// each cubic sampled at eighths of its parameter, corners as lines.
double sampledArea(PathShape *path)
{
    std::vector<QPointF> ring;
    const Vert &first = path->verts[path->prims.first().start];
    ring.emplace_back(first.x, first.y);
    for (const Prim &p : path->prims) {
        const Vert &a = path->verts[p.start];
        const Vert &b = path->verts[p.end];
        if (!p.isCubic()) {
            ring.emplace_back(b.x, b.y);
            continue;
        }
        // k starts at 1 because the primitive's start is already in the ring; k = 8 gives the
        // weights 0, 0, 0, 1 and so lands exactly on its end.
        for (int k = 1; k <= 8; ++k) {
            const double t = k / 8.0, u = 1.0 - t;
            const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
            ring.emplace_back(w0 * a.x + w1 * a.c0x + w2 * b.c1x + w3 * b.x,
                              w0 * a.y + w1 * a.c0y + w2 * b.c1y + w3 * b.y);
        }
    }
    double area = 0.0;
    // A closed path ends on the point it began with, so no extra closing edge is added.
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        area += ring[i].x() * ring[i + 1].y() - ring[i + 1].x() * ring[i].y();
    return std::fabs(area) / 2.0;
}

// The mask as a binary PBM: rows padded to bytes, first column in the top
// bit, 1 black. The tool puts a PBM's top row at potrace's highest y, while
// the tracer hands image row 0 over as bitmap row 0: written bottom row
// first, the tool traces the very bitmap the tracer does.
QByteArray pbm(const QImage &mask)
{
    QByteArray out = QByteArray("P4\n") + QByteArray::number(mask.width()) + ' '
                     + QByteArray::number(mask.height()) + '\n';
    const int rowBytes = (mask.width() + 7) / 8;
    for (int y = mask.height() - 1; y >= 0; --y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < mask.width(); ++x) {
            // pixelIndex() works on indexed images, so the mask must be one; a non-zero index
            // counts as black. Column 10 sets bit 0x80 >> 2 = 0x20 of byte 1.
            if (mask.pixelIndex(x, y))
                row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
        }
        out += row;
    }
    return out;
}

} // namespace

TEST(BitmapTracer, MatchesThePotraceToolOnTheSameBitmap)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("potrace"));
    if (tool.isEmpty())
        GTEST_SKIP() << "the potrace tool is not installed (scripts/install-deps.sh installs it)";

    QImage img = picture(320, 200, {});
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(60, 60), 45, 45);
        p.drawRect(150, 20, 60, 40);
        p.drawEllipse(QPointF(260, 140), 50, 30);
        p.translate(90, 150);
        p.rotate(30);
        p.drawRect(-30, -20, 60, 40);
        p.resetTransform();
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(60, 60), 20, 20);
        p.drawEllipse(QPointF(260, 140), 15, 10);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(60, 60), 8, 8);
        p.drawRect(150, 100, 2, 2); // a speck that both drop
    }

    BitmapTracer t;
    ASSERT_TRUE(traced(t, img));
    std::vector<double> ours;
    for (Shape *s : std::as_const(t.results))
        ours.push_back(sampledArea(static_cast<PathShape *>(s)));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile in(dir.filePath(QStringLiteral("band.pbm")));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    // The tool gets the band of the tracer's own prepared image, so a difference can come from the
    // tracing but not from the preparation.
    in.write(pbm(thresholdBand(t.preparedImage, t.lowThreshold, t.threshold)));
    in.close();
    const QString outPath = dir.filePath(QStringLiteral("band.json"));
    QProcess p;
    // The speck size, corner threshold and curve tolerance repeat the tracer's defaults; a changed
    // default has to be changed here too.
    p.start(tool, {QStringLiteral("-b"), QStringLiteral("geojson"), QStringLiteral("-t"), QStringLiteral("5"),
                   QStringLiteral("-a"), QStringLiteral("1"), QStringLiteral("-O"), QStringLiteral("1"),
                   QStringLiteral("-o"), outPath, in.fileName()});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    QFile out(outPath);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    std::vector<double> theirs;
    for (const QJsonValue &f : QJsonDocument::fromJson(out.readAll()).object()[QStringLiteral("features")].toArray()) {
        // A polygon lists its outer ring and then its holes; both go into one flat list, to match
        // the tracer's one path per contour.
        for (const QJsonValue &ring : f[QStringLiteral("geometry")][QStringLiteral("coordinates")].toArray())
            theirs.push_back(ringArea(ring.toArray()));
    }

    ASSERT_EQ(ours.size(), theirs.size());
    // Three contours come from the nested discs at (60, 60), two from the ellipse with its hole,
    // and one from each of the two large rectangles. The 2x2 speck has 4 pixels, under the limit
    // of 5.
    EXPECT_EQ(ours.size(), 7u);
    // The two sides may list their contours in a different order, so they are paired by size.
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_NEAR(ours[i], theirs[i], 0.01 * theirs[i]) << i;
}
