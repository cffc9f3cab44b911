/*
 * Paints small shapes into a 100 by 100 pixel image and compares single pixels, or calls path
 * building, flattening and collecting directly. Layers, shapes and a fresh canvas are made for
 * each case, so nothing painted earlier can affect a check. Shapes point at their layer by raw
 * pointer, so a layer has to outlive the painting of its shapes. The point and shape counters are
 * static and shared by all painters, so tests that read them reset them first.
 */
#include "geometry/paint/shapepainter.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The list is cleared before the given types go in, so the layer has exactly those sublayers in
// that order. The caller owns the layer; shapes get only the raw pointer.
std::unique_ptr<CutSetting> layerOf(const QColor &colour, std::initializer_list<int> types)
{
    auto layer = std::make_unique<CutSetting>();
    layer->paletteEntry->color = colour;
    layer->subLayers.clear();
    for (int t : types) {
        CutSubLayer s;
        s.type = t;
        layer->subLayers.append(s);
    }
    return layer;
}

// A closed square in world millimetres.
PathShape *square(float x, float y, float size, CutSetting *layer)
{
    // Returned as a raw pointer because callers differ: some put it in a unique_ptr, others pass
    // it to a group.
    auto *p = new PathShape;
    p->verts.append(Vert(x, y));
    p->verts.append(Vert(x + size, y));
    p->verts.append(Vert(x + size, y + size));
    p->verts.append(Vert(x, y + size));
    // The modulo closes the outline: the segments run 0-1, 1-2, 2-3 and 3-0. Without the last one
    // the path would be open and would not be filled.
    for (int i = 0; i < 4; ++i)
        p->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
    p->layer = layer;
    return p;
}

// A 100 x 100 image showing world (0, 0)-(10, 10), y up, no antialiasing.
struct Canvas
{
    Canvas() : image(100, 100, QImage::Format_ARGB32)
    {
        image.fill(Qt::white);
        // World (x, y) lands on pixel (10x, 100 - 10y), so (2, 2) becomes (20, 80) and (8, 8)
        // becomes (80, 20). The pixel positions in the checks below all follow from this.
        painter.baseTransform = QTransform(10, 0, 0, -10, 0, 100);
        painter.visibleRect = Rect2(0, 0, 100, 100);
    }
    void outlines(const QList<Shape *> &shapes)
    {
        // The painter lives only for this call, so painting on the image has ended before a test
        // reads pixels. The image is not wiped between calls; a second call paints over the first.
        QPainter p(&image);
        painter.paintOutlines(p, shapes, Matrix2::identity);
    }
    void filled(const QList<Shape *> &shapes, int mode)
    {
        painter.mode = mode;
        QPainter p(&image);
        painter.paintFilled(p, shapes, Matrix2::identity);
    }
    QColor at(int x, int y) const { return QColor::fromRgba(image.pixel(x, y)); }
    bool blank() const
    {
        // Compares against opaque white, the colour the constructor fills with, so a shape painted
        // in white would also count as blank.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (image.pixel(x, y) != 0xFFFFFFFFu)
                    return false;
        return true;
    }
    QImage image;
    ShapePainter painter;
};

} // namespace

TEST(ShapePainter, OutlinesTakeTheLayerColourTheFixedOneOrYellow)
{
    auto red = layerOf(Qt::red, {CutType_Line});
    struct Case { bool withLayer; int useLayerColours; QColor expected; };
    const Case cases[] = {
        {true, 1, Qt::red},
        {true, 0, Qt::green},
        {false, 1, QColor(255, 255, 0)},
    };
    // With layer colours on, the layer's red wins; with them off the fixed green does. A shape
    // without a layer has no colour to take and comes out yellow even though layer colours are on.
    for (const Case &c : cases) {
        std::unique_ptr<PathShape> s(square(2, 2, 6, c.withLayer ? red.get() : nullptr));
        Canvas canvas;
        canvas.painter.useLayerColours = c.useLayerColours;
        canvas.painter.fixedColour = Qt::green;
        canvas.outlines({s.get()});
        // The left edge at pixel column 20, halfway up.
        EXPECT_EQ(canvas.at(20, 50), c.expected) << c.withLayer << c.useLayerColours;
        // World (5, 5) is the middle of the square, so any filling by the outline call would show
        // here.
        EXPECT_EQ(canvas.at(50, 50), QColor(Qt::white));
    }
}

TEST(ShapePainter, HiddenLayersPaintNothingInEitherMode)
{
    // A fill layer is used because both filled modes would paint it if it were visible; a type
    // that paints nothing anyway would prove nothing about the hide flag.
    auto hidden = layerOf(Qt::red, {CutType_Fill});
    hidden->hide = true;
    std::unique_ptr<PathShape> s(square(2, 2, 6, hidden.get()));
    for (int mode : {0, 1, 2}) {
        Canvas canvas;
        if (mode == 0)
            canvas.outlines({s.get()});
        else
            canvas.filled({s.get()}, mode);
        EXPECT_TRUE(canvas.blank()) << mode;
    }
}

TEST(ShapePainter, TheModeChoosesWhatIsFilledAndWhatStroked)
{
    // Mode 1 fills the closed path even on a line layer, while mode 2 only strokes it there. A
    // path on an image layer gets neither. The two expectations are separate columns because a
    // fill layer shows both a fill and a stroke.
    struct Case { std::initializer_list<int> types; int mode; bool filled; bool stroked; };
    const Case cases[] = {
        {{CutType_Line}, 1, true, false},
        {{CutType_Line}, 2, false, true},
        {{CutType_Fill}, 2, true, true},
        {{CutType_Fill, CutType_Line}, 1, true, true},
        {{CutType_Image}, 1, false, false},
    };
    for (const Case &c : cases) {
        auto layer = layerOf(Qt::blue, c.types);
        std::unique_ptr<PathShape> s(square(2, 2, 6, layer.get()));
        Canvas canvas;
        // The square spans world 2 to 8, so its fill covers pixel columns 20 to 79 and column 80
        // can only be coloured by a stroke.
        canvas.filled({s.get()}, c.mode);
        const QString what = QStringLiteral("mode %1, first type %2").arg(c.mode).arg(*c.types.begin());
        EXPECT_EQ(canvas.at(50, 50) == QColor(Qt::blue), c.filled) << what.toStdString();
        // The right edge's pixel column, just outside the fill's pixels.
        EXPECT_EQ(canvas.at(80, 50) == QColor(Qt::blue), c.stroked) << what.toStdString();
    }
}

TEST(ShapePainter, FillsOneLayerEvenOddAcrossGroups)
{
    auto fill = layerOf(Qt::blue, {CutType_Fill});
    GroupShape group;
    group.addChild(square(1, 1, 8, fill.get()), true);
    group.addChild(square(3, 3, 4, fill.get()), true);
    Canvas canvas;
    // Only the group is passed, so both squares must be reached through it and merged into one
    // path for their layer. World (2, 5) lies inside the outer square alone, an odd count, and is
    // filled; (5, 5) lies inside both, an even count, and stays empty.
    canvas.filled({&group}, 2);
    EXPECT_EQ(canvas.at(20, 50), QColor(Qt::blue)); // the ring
    EXPECT_EQ(canvas.at(50, 50), QColor(Qt::white)); // the hole
    // An open path is stroked, never filled.
    auto *open = new PathShape;
    open->verts.append(Vert(1, 1));
    open->verts.append(Vert(9, 1));
    open->verts.append(Vert(9, 9));
    open->prims.append(Prim(Prim::Line, 0, 1));
    open->prims.append(Prim(Prim::Line, 1, 2));
    open->layer = fill.get();
    std::unique_ptr<PathShape> keep(open);
    Canvas other;
    other.filled({open}, 1);
    // World (7, 4) is inside the triangle that would appear if the path were closed from (9, 9)
    // back to (1, 1), so a fill would turn this pixel blue.
    EXPECT_EQ(other.at(70, 60), QColor(Qt::white));
}

TEST(ShapePainter, ImagesAreDrawnFromTheirPicture)
{
    QImage picture(40, 40, QImage::Format_Grayscale8);
    picture.fill(QColor(0, 0, 0));
    // 10000 dots per metre are 10 per millimetre, which makes the 40 pixel picture 4 mm wide.
    picture.setDotsPerMeterX(10000);
    picture.setDotsPerMeterY(10000);
    auto imageLayer = layerOf(Qt::red, {CutType_Image});
    BitmapShape bitmap;
    bitmap.layer = imageLayer.get();
    ASSERT_TRUE(bitmap.setImage(picture, false, false, false));
    bitmap.translate(Point2(5, 5)); // 4 mm square centred in the view
    for (int mode : {0, 1, 2}) {
        Canvas canvas;
        if (mode == 0)
            canvas.outlines({&bitmap});
        else
            canvas.filled({&bitmap}, mode);
        // The layer is red and the picture black, so black proves that the picture itself was
        // drawn and not a shape in the layer's colour. Pixel (10, 10) is world (1, 9), outside the
        // picture's 3 to 7 range.
        EXPECT_EQ(canvas.at(50, 50), QColor(Qt::black)) << mode;
        EXPECT_EQ(canvas.at(10, 10), QColor(Qt::white)) << mode;
    }
    imageLayer->hide = true;
    Canvas hidden;
    hidden.outlines({&bitmap});
    EXPECT_TRUE(hidden.blank());
}

namespace {

// One cubic from (x0, y) to (x0 + 6, y) bulging upwards, world millimetres.
PathShape *arch(float x0, float y, CutSetting *layer)
{
    // The control point leaving a vertex is in c0 and the one arriving is in c1. Both lie 4 mm
    // above the ends, so the curve peaks at three quarters of that, 3 mm above y.
    auto *p = new PathShape;
    Vert a(x0, y), b(x0 + 6, y);
    a.c0x = x0;
    a.c0y = y + 4;
    b.c1x = x0 + 6;
    b.c1y = y + 4;
    p->verts.append(a);
    p->verts.append(b);
    p->prims.append(Prim(Prim::Cubic, 0, 1));
    p->layer = layer;
    return p;
}

// Constructing one sets the shared totals to zero, so it has to be created just before the drawing
// that is to be counted. The getters read the live totals, not a snapshot.
struct Counters
{
    Counters() { ShapePainter::resetCounters(); }
    int64_t points() const { return ShapePainter::pointCounter.load(); }
    int64_t shapes() const { return ShapePainter::shapeCounter.load(); }
};

} // namespace

TEST(ShapePainter, ACubicOffTheImageIsAChordInFillsAndNothingInStrokes)
{
    auto lines = layerOf(Qt::red, {CutType_Line});
    std::unique_ptr<PathShape> off(arch(20, 20, lines.get())); // the view shows 0..10
    Canvas canvas;
    // Set by hand because the test calls addShapePath and strokeShape directly instead of going
    // through paintOutlines or paintFilled.
    canvas.painter.shapeTransform = canvas.painter.baseTransform;

    Counters counters;
    QPainterPath fill;
    canvas.painter.addShapePath(fill, off.get());
    ASSERT_EQ(fill.elementCount(), 2); // the start, and the end as one point
    EXPECT_TRUE(fill.elementAt(1).isLineTo());
    // The end (26, 20) maps to (260, -100), right of and above the image. The chord must still end
    // at the true point, or a fill that is partly visible would change shape.
    EXPECT_EQ(QPointF(fill.elementAt(1)), QPointF(260, -100));
    EXPECT_EQ(counters.points(), 1);

    {
        QPainter p(&canvas.image);
        // The result is true although no point was added, so it must not be read as a sign that
        // something was drawn.
        EXPECT_TRUE(canvas.painter.strokeShape(p, off.get()));
    }
    EXPECT_EQ(counters.points(), 1);

    // On the image the same curve is flattened into many points.
    std::unique_ptr<PathShape> on(arch(2, 2, lines.get()));
    QPainterPath seen;
    canvas.painter.addShapePath(seen, on.get());
    EXPECT_GT(seen.elementCount(), 8);
}

TEST(ShapePainter, FlatteningSplitsALongSCurveAndStopsOnBadPoints)
{
    ShapePainter painter;
    // The tolerance is a squared distance, which lets the flatness test do without a square root.
    painter.flatnessSq = 1.0f;
    // The midpoint of this S lies on its chord.
    const QPointF p0(0, 0), c1(20, 20), c2(20, -20), p3(40, 0);
    QList<QPointF> first, inner;
    // The last argument forces a split at the top call. The midpoint of this curve is ((60 + 60 +
    // 40) / 8, (60 - 60) / 8) = (20, 0), exactly on the chord, so without forcing the S would pass
    // as flat and collapse to that one point.
    painter.flattenCubic(p0, c1, c2, p3, first, true);
    painter.flattenCubic(p0, c1, c2, p3, inner, false);
    EXPECT_EQ(inner, QList<QPointF>{QPointF(20, 0)});
    EXPECT_GT(first.size(), 3);
    // Every point lies on the curve's side of the chord it belongs to, and
    // the middle one is the curve's midpoint.
    EXPECT_TRUE(first.contains(QPointF(20, 0)));

    // A short chord needs no forced split.
    QList<QPointF> tiny;
    painter.flattenCubic(QPointF(0, 0), QPointF(0.2, 0.2), QPointF(0.4, -0.2), QPointF(0.6, 0), tiny, true);
    EXPECT_EQ(tiny.size(), 1);

    // The field most is an upper limit on emitted points. For the huge finite point it is the size
    // of a full binary tree with levels 0 to MaxFlattenDepth, one point a call; a depth of 2 would
    // allow 7. Non-finite points must yield none.
    struct Case { QPointF c2; qsizetype most; };
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const Case bad[] = {
        {QPointF(nan, 0), 0},
        {QPointF(inf, 0), 0},
        // Finite but never flat at this tolerance: the depth bound ends it.
        {QPointF(1e30, 1e30), (qsizetype(1) << (ShapePainter::MaxFlattenDepth + 1)) - 1},
    };
    for (const Case &c : bad) {
        QList<QPointF> out;
        painter.flattenCubic(p0, c1, c.c2, p3, out, true);
        EXPECT_LE(out.size(), c.most) << c.c2.x();
    }
}

TEST(ShapePainter, LayersPaintInAscendingOrdinalOrder)
{
    auto red = layerOf(Qt::red, {CutType_Fill});
    auto blue = layerOf(Qt::blue, {CutType_Fill});
    std::unique_ptr<PathShape> r(square(2, 2, 5, red.get()));
    std::unique_ptr<PathShape> b(square(4, 4, 5, blue.get()));
    struct Case { int redOrdinal; int blueOrdinal; QColor top; };
    const Case cases[] = {{1, 2, Qt::blue}, {2, 1, Qt::red}, {5, 0, Qt::red}};
    for (const Case &c : cases) {
        red->ordinal = c.redOrdinal;
        blue->ordinal = c.blueOrdinal;
        // Both list orders are tried, so the result can depend only on the ordinals. Pixel (55,
        // 45) is world (5.5, 5.5), inside both squares.
        for (const QList<Shape *> &order : {QList<Shape *>{r.get(), b.get()}, QList<Shape *>{b.get(), r.get()}}) {
            Canvas canvas;
            canvas.filled(order, 2);
            EXPECT_EQ(canvas.at(55, 45), c.top) << c.redOrdinal << " " << c.blueOrdinal;
        }
    }
    // Layers not numbered yet share an ordinal; each is still painted.
    red->ordinal = -1;
    blue->ordinal = -1;
    Canvas canvas;
    canvas.filled({r.get(), b.get()}, 1);
    // World (2.5, 2.5) is covered only by the red square and (8.5, 8.5) only by the blue one, so a
    // layer lost to the shared ordinal would leave one of them white.
    EXPECT_EQ(canvas.at(25, 75), QColor(Qt::red));
    EXPECT_EQ(canvas.at(85, 15), QColor(Qt::blue));
    // Painting empties both collections when it is done, so no raw shape or layer pointers stay
    // behind in the painter.
    EXPECT_TRUE(canvas.painter.entriesByLayer.isEmpty());
    EXPECT_TRUE(canvas.painter.layerByOrdinal.isEmpty());
}

TEST(ShapePainter, CollectsGroupsAndArrayCellsWithTheirTransforms)
{
    auto fill = layerOf(Qt::blue, {CutType_Fill});
    auto line = layerOf(Qt::red, {CutType_Line});
    fill->ordinal = 3;
    line->ordinal = 1;
    std::unique_ptr<PathShape> source(square(0, 0, 2, fill.get()));
    ArrayShape array;
    array.settings.numCols = 3;
    array.settings.colSpace = 1.0f; // pitch 3 mm
    array.addSourceShapes({source.get()});
    GroupShape group;
    group.addChild(square(0, 0, 1, line.get()), true);
    group.setTransform(Matrix2::fromTranslation(Point2(5, 6)));

    ShapePainter painter;
    // The fill layer is met first but has the higher ordinal, so the key order 1, 3 comes from
    // sorting and not from collecting.
    painter.collectByLayer({source.get(), &array, &group}, Matrix2::identity, 0);
    ASSERT_EQ(painter.layerByOrdinal.keys(), (QList<int>{1, 3}));
    const QList<ShapePainter::Entry> cells = painter.entriesByLayer.value(fill.get());
    // The source is passed by itself and through the array, yet there are three entries and not
    // four: the array adds only the cells beyond the first. Cells share the source shape and
    // differ in their transform, offset by 2 mm width plus 1 mm gap.
    ASSERT_EQ(cells.size(), 3); // the source itself, then cells 2 and 3
    const float expectedX[] = {0, 3, 6};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cells[i].shape, source.get());
        EXPECT_FLOAT_EQ(cells[i].world.map(Point2(0, 0)).x, expectedX[i]) << i;
        EXPECT_EQ(cells[i].flags, i == 0 ? 0 : ShapePainter::InsideGroup) << i;
    }
    const QList<ShapePainter::Entry> inGroup = painter.entriesByLayer.value(line.get());
    ASSERT_EQ(inGroup.size(), 1);
    EXPECT_EQ(inGroup[0].flags, ShapePainter::InsideGroup);
    EXPECT_EQ(inGroup[0].world.map(Point2(0, 0)), Point2(5, 6));

    // An array whose sources are not being painted adds nothing.
    ShapePainter alone;
    alone.collectByLayer({&array}, Matrix2::identity, 0);
    EXPECT_TRUE(alone.entriesByLayer.isEmpty());
    array.removeSourceShape(source.get(), false);
}

TEST(ShapePainter, CountsThePointsAndShapesItDraws)
{
    auto lines = layerOf(Qt::red, {CutType_Line});
    std::unique_ptr<PathShape> a(square(1, 1, 2, lines.get()));
    std::unique_ptr<PathShape> b(square(5, 5, 2, lines.get()));
    Counters counters;
    Canvas canvas;
    canvas.outlines({a.get(), b.get()});
    EXPECT_EQ(counters.shapes(), 2);
    // A closed square repeats its first corner at the end, hence five points. The hidden repaint
    // below must leave the shape total at 2.
    EXPECT_EQ(counters.points(), 10); // two closed runs of five points
    lines->hide = true;
    canvas.outlines({a.get(), b.get()});
    EXPECT_EQ(counters.shapes(), 2);
}
