// SVG written by the exporter, rendered by an outside SVG renderer
// (rsvg-convert), against the same shapes drawn here with QPainter.

#include "io/exportfile.h"
#include "io/svgtranslator.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/rectshape.h"
#include "tests/io/exporttestkit.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// 20 pixels a millimetre: the 0.05 mm line is a pixel wide here.
constexpr double kPixelsPerMm = 20.0;
// The style writes the width in CSS millimetres, which SVG renderers take
// as 96/25.4 user units each; one user unit is a millimetre of the drawing.
constexpr double kRenderedStrokeMm = 0.05 * 96.0 / 25.4;
// A pixel differs when a channel differs by more than this.
constexpr int kChannelTolerance = 64;
// Share of differing pixels among the pixels either picture inks.
constexpr double kMaxDifferingShare = 0.02;

// Walks the primitives, which refer to vertices by index, and starts a new subpath only where one
// does not begin at the end of the last, so a ring stays one subpath. A cubic takes its first
// control point from the start vertex (c0) and its second from the end vertex (c1).
QPainterPath painterPath(PathShape *path, const QTransform &toPixels)
{
    QPainterPath out;
    // No index is -1, so the first primitive begins with a moveTo.
    int lastEnd = -1;
    for (const Prim &p : path->prims) {
        const Vert &s = path->verts.at(p.start);
        const Vert &e = path->verts.at(p.end);
        if (p.start != lastEnd)
            out.moveTo(s.x, s.y);
        if (p.isCubic())
            out.cubicTo(s.c0x, s.c0y, e.c1x, e.c1y, e.x, e.y);
        else
            out.lineTo(e.x, e.y);
        lastEnd = p.end;
    }
    return toPixels.map(out);
}

// The bound is 250, not 255, so a faint antialiasing trace on white still counts as paper.
bool inked(QRgb c)
{
    return qRed(c) < 250 || qGreen(c) < 250 || qBlue(c) < 250;
}

} // namespace

class SvgExportRenderTest : public ShapeTest
{
};

TEST_F(SvgExportRenderTest, RendersLikeTheShapesItWasGiven)
{
    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (renderer.isEmpty())
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    // With both flags off the export turns Y over, which the negative Y scale of toPixels below
    // repeats.
    ScopedMirror mirror(false, false);

    CutSetting blueLine, greenLine, redFill;
    blueLine.paletteEntry->color = QColor(0, 0, 255);
    greenLine.paletteEntry->color = QColor(0, 160, 0);
    redFill.paletteEntry->color = QColor(255, 0, 0);
    redFill.subLayer(0).type = CutType_Fill;

    PathPtr square = squarePath(0, 0, 20);
    square->layer = &blueLine;
    PathPtr curve = std::make_unique<PathShape>();
    appendCubic(*curve, {0, 0}, {4, 12}, {10, -6}, {16, 4});
    curve->setTransform(Matrix2(1.5f, 0.3f, -0.2f, 1.0f, 3, 3));
    curve->layer = &greenLine;
    EllipseShape circle;
    circle.radiusX = circle.radiusY = 6;
    circle.setTransform(Matrix2::fromTranslation(Point2(32, 10)));
    circle.layer = &blueLine;
    // A ring of two nested squares and a turned rectangle on the fill layer.
    PathPtr ringOuter = squarePath(42, 0, 18);
    PathPtr ringInner = squarePath(47, 5, 8);
    ringOuter->layer = &redFill;
    ringInner->layer = &redFill;
    RectShape bar;
    bar.halfWidth = 6;
    bar.halfHeight = 2;
    bar.cornerRadius = 1;
    Matrix2 turn;
    turn.rotate(0.6f);
    turn.translate(Point2(30, -8));
    bar.setTransform(turn);
    bar.layer = &redFill;

    QList<Shape *> shapes{square.get(), curve.get(), &circle, ringOuter.get(), ringInner.get(), &bar};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString svgPath = dir.filePath(QStringLiteral("drawing.svg"));
    const QString pngPath = dir.filePath(QStringLiteral("drawing.png"));
    SVGTranslator svg;
    ASSERT_TRUE(exportToFile(svg, shapes, svgPath));

    // Seeded with the first shape, so that no default rectangle at the origin enters the union.
    Rect2 bounds = shapes.first()->bounds();
    for (Shape *s : shapes)
        bounds.unite(s->bounds());
    const int width = int(std::lround(bounds.width * kPixelsPerMm));
    const int height = int(std::lround(bounds.height * kPixelsPerMm));

    QProcess rsvg;
    // Both sizes are given so that the PNG has the same pixel grid as the image drawn here. The
    // white background replaces transparency, which RGB32 cannot hold.
    rsvg.start(renderer, {QStringLiteral("--width=%1").arg(width), QStringLiteral("--height=%1").arg(height),
                          QStringLiteral("--background-color=white"), QStringLiteral("--output=%1").arg(pngPath),
                          svgPath});
    ASSERT_TRUE(rsvg.waitForFinished(60000));
    ASSERT_EQ(rsvg.exitCode(), 0) << rsvg.readAllStandardError().constData();
    // A PNG that fails to load gives a null image, which the size check below catches.
    const QImage rendered = QImage(pngPath).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(rendered.size(), QSize(width, height));

    // Design millimetres, Y up, to the picture's pixels.
    QTransform toPixels;
    // QTransform applies the call made last first: a point is moved, then scaled. The top left
    // corner (x, y + height) lands on (0, 0), and the bottom edge on 20 x height.
    toPixels.scale(kPixelsPerMm, -kPixelsPerMm);
    toPixels.translate(-bounds.x, -(bounds.y + bounds.height));
    QImage drawn(width, height, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath fill;
        fill.setFillRule(Qt::OddEvenFill);
        for (Shape *s : shapes) {
            // The left factor applies first: the shape's own coordinates to the drawing, then the
            // drawing to pixels.
            const QTransform place = s->globalTransform().toQTransform() * toPixels;
            const QPainterPath outline = painterPath(s->toPath(), place);
            // Fills are gathered into one path, since the even-odd rule cuts the hole only when
            // both ring squares are in the same path.
            if (s->layer->hasFill()) {
                fill.addPath(outline);
                continue;
            }
            // The outline is already in pixels, so the pen is too: 0.05 x 96 / 25.4 x 20 = 3.78
            // pixels.
            painter.setPen(QPen(s->layer->paletteEntry->color, kRenderedStrokeMm * kPixelsPerMm));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(outline);
        }
        // Fills go on after the outlines, in the order the exporter writes them. One brush is
        // enough, as redFill is the only fill layer here.
        painter.setPen(Qt::NoPen);
        painter.setBrush(redFill.paletteEntry->color);
        painter.drawPath(fill);
    }

    int inkedPixels = 0;
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(rendered.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // Paper blank in both pictures is left out, or it would dilute the share of
            // differences.
            if (!inked(a[x]) && !inked(b[x]))
                continue;
            ++inkedPixels;
            const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                    std::abs(qBlue(a[x]) - qBlue(b[x]))});
            if (d > kChannelTolerance)
                ++differing;
        }
    }
    // Two nearly blank pictures would agree without proving anything; this also keeps the divisor
    // below above zero.
    ASSERT_GT(inkedPixels, width * height / 10);
    const double share = double(differing) / inkedPixels;
    RecordProperty("differing_share", QString::number(share, 'f', 5).toStdString());
    EXPECT_LT(share, kMaxDifferingShare) << differing << " of " << inkedPixels << " inked pixels differ";

    for (Shape *s : shapes)
        s->layer = nullptr;
}
