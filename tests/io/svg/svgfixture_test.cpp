// A drawing in the manner of desktop drawing programs imports in millimetres
// with Y up, its bounds and path lengths those it was drawn with, one colour
// group per colour.

#include "model/shapes/ellipseshape.h"
#include "model/shapes/rectshape.h"
#include "tests/io/svg/svgtestsupport.h"

#include <QFile>

#include <cmath>

namespace {

double pathLength(const PathShape &p)
{
    double total = 0;
    for (const Prim &q : p.prims) {
        const Vert &a = p.verts[q.start];
        const Vert &b = p.verts[q.end];
        if (q.isLine()) {
            total += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
            continue;
        }
        // Fine sampling of the cubic.
        Point2 prev(a.x, a.y);
        for (int i = 1; i <= 400; ++i) {
            const double t = i / 400.0, u = 1 - t;
            const double x = u * u * u * a.x + 3 * u * u * t * a.c0x + 3 * u * t * t * b.c1x + t * t * t * b.x;
            const double y = u * u * u * a.y + 3 * u * u * t * a.c0y + 3 * u * t * t * b.c1y + t * t * t * b.y;
            total += std::hypot(x - prev.x, y - prev.y);
            prev = Point2(float(x), float(y));
        }
    }
    return total;
}

class SvgFixtureTest : public SvgReadTest
{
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
    EXPECT_NEAR(pathLength(*outline), 0.5 * (30 + 20 + 30 + 40 + M_PI * 10), 5e-3);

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

    // The rotated group: the polyline only, the line has no paint.
    Shape *turned = GroupShape::nextSibling(layer);
    ASSERT_NE(turned->toPath(), nullptr);
    const QList<Point2> corner = points(turned->toPath());
    ASSERT_EQ(corner.size(), 3);
    EXPECT_NEAR(corner[1].x, 75, 1e-4);
    EXPECT_NEAR(corner[1].y, -20, 1e-4);
    EXPECT_NEAR(corner[2].x, 65, 1e-4);
    EXPECT_NEAR(corner[2].y, -20, 1e-4);

    // Red (the class and the polyline), blue, green: three layers.
    ASSERT_EQ(svg->colorMap.groups.size(), 3);
    EXPECT_EQ(svg->colorMap.groups[0].shapes.size(), 3);
    EXPECT_EQ(outline->layer, turned->layer);
    EXPECT_NE(outline->layer, rect->layer);
    EXPECT_NE(rect->layer, circle->layer);
}

} // namespace
