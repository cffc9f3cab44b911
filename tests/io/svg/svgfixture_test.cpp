// Drawings as desktop drawing programs write them (one in their manner, and
// files written by cairo and by Inkscape with tests/data/svg/make-fixtures.sh)
// import in millimetres with Y up, their bounds and path lengths those they
// were drawn with, one colour group per colour.

#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/textshape.h"
#include "tests/io/svg/svgtestsupport.h"

#include <QFile>

#include <cmath>

namespace {

// The length of a cubic given by its control points, sampled as finely.
double cubicLength(Point2 a, Point2 b, Point2 c, Point2 d)
{
    double total = 0;
    Point2 prev = a;
    for (int i = 1; i <= 400; ++i) {
        const double t = i / 400.0, u = 1 - t;
        const Point2 p(float(u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x),
                       float(u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y));
        total += std::hypot(double(p.x) - prev.x, double(p.y) - prev.y);
        prev = p;
    }
    return total;
}

class SvgFixtureTest : public SvgReadTest
{
protected:
    Shape *importFixture(const char *name)
    {
        QFile file(QStringLiteral(VT_TEST_DATA_DIR "/svg/") + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return import(file.readAll());
    }
    static QList<Shape *> children(Shape *s)
    {
        QList<Shape *> out;
        for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = GroupShape::nextSibling(c))
            out.append(c);
        return out;
    }
    static void expectBox(Shape *s, float x, float y, float w, float h, float tolerance = 1e-3f)
    {
        const Rect2 b = s->bounds();
        EXPECT_NEAR(b.x, x, tolerance);
        EXPECT_NEAR(b.y, y, tolerance);
        EXPECT_NEAR(b.width, w, tolerance);
        EXPECT_NEAR(b.height, h, tolerance);
    }
};

TEST_F(SvgFixtureTest, DrawingImportsWithItsSizesAndColours)
{
    QFile file(QStringLiteral(VT_TEST_DATA_DIR "/svg/drawing.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto *root = static_cast<GroupShape *>(import(file.readAll()));
    ASSERT_NE(root, nullptr);
    // Two groups: the layer and the rotated one; half a millimetre a unit.
    ASSERT_EQ(root->childCount(), 2);
    auto *layer = static_cast<GroupShape *>(root->firstChild());
    ASSERT_EQ(layer->type(), ShapeType::Group);
    ASSERT_EQ(layer->childCount(), 4);

    PathShape *outline = layer->firstChild()->toPath();
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(outline->isClosed());
    const Rect2 box = outline->bounds();
    EXPECT_NEAR(box.x, 10, 1e-3);
    EXPECT_NEAR(box.y, -30, 1e-3);
    EXPECT_NEAR(box.width, 20, 1e-3);
    EXPECT_NEAR(box.height, 20, 1e-3);
    // The arcs come as cubics, a few micrometres longer than the circle.
    EXPECT_NEAR(sampledLength(*outline), 0.5 * (30 + 20 + 30 + 40 + M_PI * 10), 5e-3);

    Shape *curves = GroupShape::nextSibling(layer->firstChild());
    ASSERT_NE(curves->toPath(), nullptr);
    EXPECT_EQ(curves->toPath()->prims.size(), 4);
    EXPECT_EQ(points(curves->toPath()).last(), Point2(70, -20));

    auto *rect = static_cast<RectShape *>(GroupShape::nextSibling(curves));
    ASSERT_EQ(rect->type(), ShapeType::Rect);
    EXPECT_EQ(rect->cornerRadius, 5.0f);
    const Rect2 rectBox = rect->bounds();
    EXPECT_NEAR(rectBox.x, 10, 1e-3);
    EXPECT_NEAR(rectBox.y, -50, 1e-3);
    EXPECT_NEAR(rectBox.width, 25, 1e-3);
    EXPECT_NEAR(rectBox.height, 10, 1e-3);

    auto *circle = static_cast<EllipseShape *>(GroupShape::nextSibling(rect));
    ASSERT_EQ(circle->type(), ShapeType::Ellipse);
    const Rect2 circleBox = circle->bounds();
    EXPECT_NEAR(circleBox.x + circleBox.width / 2, 60, 1e-3);
    EXPECT_NEAR(circleBox.y + circleBox.height / 2, -50, 1e-3);
    EXPECT_NEAR(circleBox.width, 10, 1e-3);

    // The rotated group: the polyline, and the line stroked with a gradient
    // (whose first stop is black).
    auto *rotated = static_cast<GroupShape *>(GroupShape::nextSibling(layer));
    ASSERT_EQ(rotated->type(), ShapeType::Group);
    ASSERT_EQ(rotated->childCount(), 2);
    Shape *turned = rotated->firstChild();
    ASSERT_NE(turned->toPath(), nullptr);
    const QList<Point2> corner = points(turned->toPath());
    ASSERT_EQ(corner.size(), 3);
    EXPECT_NEAR(corner[1].x, 75, 1e-4);
    EXPECT_NEAR(corner[1].y, -20, 1e-4);
    EXPECT_NEAR(corner[2].x, 65, 1e-4);
    EXPECT_NEAR(corner[2].y, -20, 1e-4);

    PathShape *gradientLine = GroupShape::nextSibling(turned)->toPath();
    ASSERT_NE(gradientLine, nullptr);
    EXPECT_EQ(points(gradientLine), (QList<Point2>{{60, -10}, {50, -10}}));

    // Red (the class and the polyline), blue, green and the gradient's
    // black: four layers.
    ASSERT_EQ(svg->colorMap.groups.size(), 4);
    EXPECT_EQ(svg->colorMap.groups[0].shapes.size(), 3);
    EXPECT_NE(gradientLine->layer, turned->layer);
    EXPECT_EQ(outline->layer, turned->layer);
    EXPECT_NE(outline->layer, rect->layer);
    EXPECT_NE(rect->layer, circle->layer);
}

TEST_F(SvgFixtureTest, CairoDrawingImportsInPoints)
{
    const float k = 25.4f / 72.0f; // cairo writes points
    Shape *root = importFixture("cairo.svg");
    ASSERT_NE(root, nullptr);
    const QList<Shape *> top = children(root);
    ASSERT_EQ(top.size(), 1); // cairo's surface group
    const QList<Shape *> c = children(top[0]);
    ASSERT_EQ(c.size(), 5);

    PathShape *frame = c[0]->toPath();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isClosed());
    expectBox(frame, 10 * k, -40 * k, 60 * k, 30 * k);
    EXPECT_NEAR(sampledLength(*frame), 180 * k, 1e-3);

    PathShape *ring = c[1]->toPath();
    ASSERT_NE(ring, nullptr);
    expectBox(ring, 100 * k, -50 * k, 40 * k, 40 * k);
    EXPECT_NEAR(sampledLength(*ring), 2 * M_PI * 20 * k, 0.01);

    PathShape *curve = c[2]->toPath();
    ASSERT_NE(curve, nullptr);
    EXPECT_NEAR(sampledLength(*curve),
                k * cubicLength(Point2(10, 90), Point2(40, 50), Point2(70, 50), Point2(100, 90)), 1e-3);
    EXPECT_EQ(points(curve).last(), Point2(100 * k, -90 * k));

    // The picture, defined once and placed by a use with its matrix.
    ASSERT_EQ(c[3]->type(), ShapeType::Bitmap);
    auto *picture = static_cast<BitmapShape *>(c[3]);
    EXPECT_EQ(picture->sourceImage->size(), QSize(8, 4));
    expectBox(picture, 140 * k, -85 * k, 40 * k, 20 * k);

    // The glyphs: symbols placed by use at the pen positions cairo gave.
    ASSERT_EQ(c[4]->type(), ShapeType::Group);
    EXPECT_EQ(static_cast<GroupShape *>(c[4])->childCount(), 2);
    expectBox(c[4], 110.09375f * k, -95 * k, (118.208984f + 4.421875f - 110.09375f) * k, 8.75f * k);

    // Red, blue, green, the picture's and the glyphs' black: one layer each
    // colour.
    EXPECT_NE(frame->layer, ring->layer);
    EXPECT_NE(ring->layer, curve->layer);
    EXPECT_NE(frame->layer, curve->layer);
    Shape *glyph = firstLeaf(c[4]);
    ASSERT_NE(glyph, nullptr);
    EXPECT_NE(glyph->layer, frame->layer);
    EXPECT_EQ(glyph->layer, firstLeaf(GroupShape::nextSibling(static_cast<GroupShape *>(c[4])->firstChild()))->layer);
}

TEST_F(SvgFixtureTest, InkscapeDrawingImportsInMillimetres)
{
    ProjectDocument document;
    ProjectDocument *saved = appState().document;
    appState().document = &document;
    {
        Shape *root = importFixture("inkscape.svg");
        ASSERT_NE(root, nullptr);
        const QList<Shape *> top = children(root);
        ASSERT_EQ(top.size(), 1); // the layer
        const QList<Shape *> c = children(top[0]);
        ASSERT_EQ(c.size(), 9);

        // The rectangle Inkscape turned into path data: straight sides and
        // rounded corners.
        PathShape *frame = c[0]->toPath();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isClosed());
        expectBox(frame, 5, -25, 40, 20);
        const double corner = cubicLength(Point2(0, 0), Point2(1.662f, 0), Point2(3, 1.338f), Point2(3, 3));
        EXPECT_NEAR(sampledLength(*frame), 2 * (34 + 14) + 4 * corner, 1e-3);

        // The circle and Inkscape's clone of it, on one layer.
        ASSERT_EQ(c[1]->type(), ShapeType::Ellipse);
        ASSERT_EQ(c[3]->type(), ShapeType::Ellipse);
        expectBox(c[1], 52, -23, 16, 16);
        expectBox(c[3], 77, -23, 16, 16);
        EXPECT_EQ(c[1]->layer, c[3]->layer);

        PathShape *wave = c[2]->toPath();
        ASSERT_NE(wave, nullptr);
        const double wantWave = cubicLength(Point2(5, 50), Point2(15, 35), Point2(25, 35), Point2(35, 50))
                                + cubicLength(Point2(35, 50), Point2(45, 65), Point2(55, 65), Point2(65, 50));
        EXPECT_NEAR(sampledLength(*wave), wantWave, 1e-3);
        EXPECT_EQ(points(wave).last(), Point2(65, -50));

        // The group and its clone 8 mm lower, on the group's layer.
        const QList<Shape *> pair = children(c[4]);
        const QList<Shape *> copy = children(c[5]);
        ASSERT_EQ(copy.size(), 2);
        expectBox(pair[0], 5, -35, 10, 5);
        expectBox(copy[0], 5, -43, 10, 5);
        expectBox(copy[1], 20, -43, 10, 5);
        EXPECT_EQ(copy[0]->layer, pair[0]->layer);
        EXPECT_NE(copy[0]->layer, c[1]->layer);

        // The clip circle on the tool layer, linked as the picture's mask.
        Shape *mask = c[6];
        ASSERT_EQ(c[7]->type(), ShapeType::Bitmap);
        auto *picture = static_cast<BitmapShape *>(c[7]);
        expectBox(picture, 75, -50, 20, 10);
        expectBox(mask, 77, -53, 16, 16);
        EXPECT_EQ(mask->layer, defaultCutSettingForLayer(30, false));
        EXPECT_EQ(picture->maskShape, mask);

        ASSERT_EQ(c[8]->type(), ShapeType::Text);
        auto *label = static_cast<TextShape *>(c[8]);
        EXPECT_EQ(label->text, QStringLiteral("Vantor"));
        EXPECT_EQ(label->height, 6.0f);
        EXPECT_EQ(label->globalTransform(), Matrix2(1, 0, 0, 1, 40, -35));
        result.reset();
    }
    appState().document = saved;
}

} // namespace
