// DXF splines: the exact conversion and its refusals, closing, and records
// that are malformed or too costly.

#include "tests/io/dxf/dxftestsupport.h"

#include "app/core/debuglog.h"
#include "io/dxf/dxfspline.h"

#include <QElapsedTimer>

#include <cmath>

namespace {

using P = std::pair<int, QByteArray>;

DxfPairs spline(int degree, const QList<QPointF> &points, const QList<double> &knots,
                int flags = 8, const QList<double> &weights = {})
{
    DxfPairs p{{0, "SPLINE"}, {8, "0"}, {70, QByteArray::number(flags)},
               {71, QByteArray::number(degree)}, {72, QByteArray::number(knots.size())},
               {73, QByteArray::number(points.size())}};
    for (double k : knots)
        p << P{40, QByteArray::number(k, 'g', 17)};
    for (double w : weights)
        p << P{41, QByteArray::number(w, 'g', 17)};
    for (const QPointF &q : points)
        p << P{10, QByteArray::number(q.x(), 'g', 17)} << P{20, QByteArray::number(q.y(), 'g', 17)}
          << P{30, "0"};
    return p;
}

QList<double> clampedKnots(int degree, int points)
{
    QList<double> k;
    for (int i = 0; i <= degree; ++i)
        k << 0;
    for (int i = 1; i < points - degree; ++i)
        k << i;
    for (int i = 0; i <= degree; ++i)
        k << points - degree;
    return k;
}

// A spline given by fit points alone, with optional end tangents.
DxfPairs fitSpline(const QList<QPointF> &points, int flags = 8, QPointF start = {},
                   QPointF end = {})
{
    DxfPairs p{{0, "SPLINE"}, {8, "0"}, {70, QByteArray::number(flags)}, {71, "3"},
               {72, "0"}, {73, "0"}, {74, QByteArray::number(points.size())}};
    if (!start.isNull())
        p << P{12, QByteArray::number(start.x())} << P{22, QByteArray::number(start.y())} << P{32, "0"};
    if (!end.isNull())
        p << P{13, QByteArray::number(end.x())} << P{23, QByteArray::number(end.y())} << P{33, "0"};
    for (const QPointF &q : points)
        p << P{11, QByteArray::number(q.x(), 'g', 17)} << P{21, QByteArray::number(q.y(), 'g', 17)}
          << P{31, "0"};
    return p;
}

class DxfSplineTest : public DxfTest
{
protected:
    PathShape *only(const DxfPairs &entity)
    {
        if (!import(dxfDrawing(entity)) || group()->childCount() != 1)
            return nullptr;
        return child(0)->toPath();
    }
    static int count(const PathShape *p, Prim::Type type)
    {
        int n = 0;
        for (const Prim &q : p->prims)
            n += q.type == type;
        return n;
    }
};

TEST_F(DxfSplineTest, ClampedCubicsConvertExactly)
{
    const QList<QPointF> four{{0, 0}, {10, 20}, {30, 20}, {40, 0}};
    PathShape *p = only(spline(3, four, {0, 0, 0, 0, 1, 1, 1, 1}));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->prims.size(), 1);
    ASSERT_TRUE(p->prims[0].isCubic());
    EXPECT_EQ(p->vertexPoint(0), Point2(0, 0));
    EXPECT_EQ(Point2(p->verts[0].c0x, p->verts[0].c0y), Point2(10, 20));
    EXPECT_EQ(Point2(p->verts[1].c1x, p->verts[1].c1y), Point2(30, 20));
    EXPECT_EQ(p->vertexPoint(1), Point2(40, 0));

    // One inner knot: two pieces meeting at the curve point for u = 1.
    const QList<QPointF> five{{0, 0}, {10, 20}, {20, -10}, {30, 15}, {40, 0}};
    p = only(spline(3, five, {0, 0, 0, 0, 1, 2, 2, 2, 2}));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(count(p, Prim::Cubic), 2);
    DxfSpline s;
    s.degree = 3;
    s.controlPoints = five;
    s.knots = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    s.prepare(false);
    const QPointF mid = s.pointAt(0.5);
    EXPECT_NEAR(p->vertexPoint(1).x, mid.x(), 1e-4);
    EXPECT_NEAR(p->vertexPoint(1).y, mid.y(), 1e-4);

    // Spans 1, 2, 1 convert after the doubled span is split; 1 and 1.5 do not.
    const QList<QPointF> six{{0, 0}, {10, 20}, {20, -10}, {30, 15}, {40, 0}, {50, 10}};
    DebugCapture debug;
    debugLogFlag = true;
    p = only(spline(3, six, {0, 0, 0, 0, 1, 3, 4, 4, 4, 4}));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(count(p, Prim::Line), 0);
    EXPECT_EQ(count(p, Prim::Cubic), 4);
    s.controlPoints = six;
    s.knots = {0, 0, 0, 0, 1, 3, 4, 4, 4, 4};
    s.prepare(false);
    // The split doubled span ends at the curve point for u = 2.
    EXPECT_NEAR(p->vertexPoint(2).x, s.pointAt(0.5).x(), 1e-3);
    EXPECT_NEAR(p->vertexPoint(2).y, s.pointAt(0.5).y(), 1e-3);
    EXPECT_FALSE(debug.lines().contains("Didn't direct convert"));
    p = only(spline(3, six, {0, 0, 0, 0, 1, 2.5, 3.5, 3.5, 3.5, 3.5}));
    debugLogFlag = false;
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(debug.lines().contains("Didn't direct convert"));
    EXPECT_FALSE(debug.lines().filter("uneven knot spacing").isEmpty());
    // The weights differ from the points in number: all count as 1.
    p = only(spline(3, four, {0, 0, 0, 0, 1, 1, 1, 1}, 8, {2}));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->prims.size(), 1);
    EXPECT_TRUE(p->prims[0].isCubic());
}

TEST_F(DxfSplineTest, UnclampedKnotsKeepTheCurveOnItsDomain)
{
    // A uniform cubic on the knots 0 to 7 is the one piece over [3, 4]: from
    // (P0 + 4 P1 + P2) / 6 to (P1 + 4 P2 + P3) / 6 with the inner points
    // (2 P1 + P2) / 3 and (P1 + 2 P2) / 3.
    PathShape *p = only(spline(3, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {0, 1, 2, 3, 4, 5, 6, 7}));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->prims.size(), 1);
    ASSERT_TRUE(p->prims[0].isCubic());
    const auto near = [](Point2 got, double x, double y, const char *what) {
        EXPECT_NEAR(got.x, x, 1e-4) << what;
        EXPECT_NEAR(got.y, y, 1e-4) << what;
    };
    near(p->vertexPoint(0), 10.0 / 6, 50.0 / 6, "start");
    near(Point2(p->verts[0].c0x, p->verts[0].c0y), 10.0 / 3, 10, "first inner point");
    near(Point2(p->verts[1].c1x, p->verts[1].c1y), 20.0 / 3, 10, "second inner point");
    near(p->vertexPoint(1), 50.0 / 6, 50.0 / 6, "end");

    // On a line of control points 10 apart the curve's ends are plain to
    // compute; clamping the knots would stretch it over the whole polygon.
    const struct {
        const char *what;
        int degree;
        QList<double> knots;
        double startX, endX;
    } cases[] = {
        {"uniform cubic", 3, {0, 1, 2, 3, 4, 5, 6, 7}, 10, 20},
        {"uniform quadratic", 2, {0, 1, 2, 3, 4, 5, 6}, 5, 25},
        // Domain [2, 4.5]: (P0 + P1) / 2 at the start, 0.4 P2 + 0.6 P3 at the
        // end; the spans 1 and 1.5 are flattened.
        {"uneven quadratic", 2, {0, 1, 2, 3, 4.5, 5.5, 6.5}, 5, 26},
    };
    const QList<QPointF> line{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(import(dxfDrawing(spline(c.degree, line, c.knots))), nullptr);
        World world;
        collect(result.get(), world);
        const Rect2 box = world.bounds();
        EXPECT_NEAR(box.x, c.startX, 1e-3);
        EXPECT_NEAR(box.right(), c.endX, 1e-3);
        EXPECT_NEAR(world.length(), c.endX - c.startX, 1e-3);
    }
}

TEST_F(DxfSplineTest, FitPointsAloneDrawTheCubicThroughThem)
{
    // Fit points on a line: the line itself, through every point.
    PathShape *p = only(fitSpline({{0, 0}, {10, 0}, {30, 0}}));
    ASSERT_NE(p, nullptr);
    const QList<Point2> want{{0, 0}, {10, 0}, {30, 0}};
    ASSERT_EQ(p->verts.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p->vertexPoint(i).x, want[i].x, 1e-4);
        EXPECT_NEAR(p->vertexPoint(i).y, want[i].y, 1e-4);
    }
    EXPECT_NEAR(sampledLength(*p), 30, 1e-4);

    // Two points: the straight cubic between them.
    p = only(fitSpline({{0, 0}, {10, 10}}));
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(sampledLength(*p), std::hypot(10, 10), 1e-4);

    // Three points of a half circle with its end tangents: the curve leaves
    // (10, 0) upwards, passes (0, 10) and arrives at (-10, 0) downwards.
    p = only(fitSpline({{10, 0}, {0, 10}, {-10, 0}}, 8, {0, 1}, {0, -1}));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->prims.size(), 2);
    EXPECT_EQ(p->vertexPoint(0), Point2(10, 0));
    EXPECT_NEAR(p->vertexPoint(1).x, 0, 1e-4);
    EXPECT_NEAR(p->vertexPoint(1).y, 10, 1e-4);
    EXPECT_EQ(p->vertexPoint(2), Point2(-10, 0));
    EXPECT_NEAR(p->verts[0].c0x, 10, 1e-4);
    EXPECT_GT(p->verts[0].c0y, 0);
    EXPECT_NEAR(p->verts[2].c1x, -10, 1e-4);
    EXPECT_GT(p->verts[2].c1y, 0);
    // Symmetric about the Y axis, and close to the circle's length.
    EXPECT_NEAR(p->verts[1].c1x, -p->verts[1].c0x, 1e-4);
    EXPECT_NEAR(sampledLength(*p), M_PI * 10, 0.02 * M_PI * 10);

    // Closed: one loop through the four corners, smooth where it closes.
    p = only(fitSpline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 8 + 1));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isClosed());
    EXPECT_EQ(p->prims.size(), 4);
    EXPECT_EQ(p->prims.last().end, 0);
    const Vert &join = p->verts[0];
    EXPECT_EQ(p->vertexPoint(0), Point2(0, 0));
    const double cross = (join.c0x - join.x) * (join.c1y - join.y) - (join.c0y - join.y) * (join.c1x - join.x);
    EXPECT_NEAR(cross, 0, 1e-3);
    EXPECT_LT((join.c0x - join.x) * (join.c1x - join.x) + (join.c0y - join.y) * (join.c1y - join.y), 0);

    // A single point, or the same point twice, draws nothing.
    EXPECT_EQ(import(dxfDrawing(fitSpline({{5, 5}, {5, 5}}))), nullptr);
}

TEST_F(DxfSplineTest, LongSplinesConvertPieceByPiece)
{
    // Twenty thousand control points: one piece per knot span, each joining
    // the next at the curve point of its knot.
    QList<QPointF> points;
    for (int i = 0; i < 20000; ++i)
        points << QPointF(i * 0.5, std::sin(i * 0.7) * 3);
    PathShape *p = only(spline(3, points, clampedKnots(3, 20000)));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(count(p, Prim::Cubic), 20000 - 3);
    EXPECT_EQ(count(p, Prim::Line), 0);
    DxfSpline s;
    s.degree = 3;
    s.controlPoints = points;
    s.knots = clampedKnots(3, 20000);
    s.prepare(false);
    for (int k : {1, 5000, 19996}) {
        const QPointF c = s.pointAt(double(k) / (20000 - 3));
        EXPECT_NEAR(p->vertexPoint(k).x, c.x(), 1e-3);
        EXPECT_NEAR(p->vertexPoint(k).y, c.y(), 1e-3);
    }
}

TEST_F(DxfSplineTest, QuadraticPieces)
{
    // A middle point on the chord makes a line; a short one no shape.
    PathShape *p = only(spline(2, {{0, 0}, {5, 0.00001}, {10, 0}}, {0, 0, 0, 1, 1, 1}));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->prims.size(), 1);
    EXPECT_TRUE(p->prims[0].isLine());
    EXPECT_EQ(import(dxfDrawing(spline(2, {{0, 0}, {0.0001, 0}, {0.0002, 0}}, {0, 0, 0, 1, 1, 1}))),
              nullptr);
    p = only(spline(2, {{0, 0}, {5, 10}, {10, 0}}, {0, 0, 0, 1, 1, 1}));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->prims[0].isCubic());
    EXPECT_NEAR(p->verts[0].c0y, 20.0 / 3, 1e-4);
}

TEST_F(DxfSplineTest, ClosedFlag)
{
    // The last point on the first: merged, no closing line.
    PathShape *p = only(spline(3, {{0, 0}, {10, 20}, {30, 20}, {0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}, 9));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->prims.size(), 1);
    EXPECT_EQ(p->verts.size(), 1);
    EXPECT_EQ(p->prims[0].end, 0);
    p = only(spline(3, {{0, 0}, {10, 20}, {30, 20}, {40, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}, 9));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->prims.size(), 2);
    EXPECT_TRUE(p->isClosed());
}

TEST_F(DxfSplineTest, HighDegreesAndRationalsAreFlattenedAndFitted)
{
    QList<QPointF> points;
    for (int i = 0; i < 8; ++i)
        points << QPointF(i * 10, (i % 2) * 15);
    for (int degree : {1, 4, 5}) {
        SCOPED_TRACE(degree);
        PathShape *p = only(spline(degree, points, clampedKnots(degree, 8)));
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->vertexPoint(0).x, 0, 1e-4);
        EXPECT_NEAR(p->vertexPoint(int(p->verts.size()) - 1).x, 70, 1e-4);
    }
    QList<double> weights(8, 1.0);
    weights[3] = 3;
    PathShape *p = only(spline(3, points, clampedKnots(3, 8), 8, weights));
    ASSERT_NE(p, nullptr);
    EXPECT_GT(p->prims.size(), 1);
}

TEST_F(DxfSplineTest, MalformedAndCostlyRecords)
{
    const QList<QPointF> four{{0, 0}, {10, 20}, {30, 20}, {40, 0}};
    struct Case
    {
        const char *name;
        DxfPairs entity;
    } refused[] = {
        {"negative degree", spline(-1, four, {0, 0, 1, 1})},
        {"fewer points than degree + 1", spline(3, {{0, 0}, {1, 1}}, {0, 0, 0, 0, 1, 1})},
        {"too few knots", spline(3, four, {0, 0, 0, 0, 1, 1, 1})},
        {"too many knots", spline(3, four, {0, 0, 0, 0, 1, 1, 1, 1, 1})},
        {"decreasing knots", spline(3, four, {0, 0, 0, 0, 2, 1, 1, 1})},
        {"no knots", spline(3, four, {})},
        {"all knots equal", spline(3, four, {1, 1, 1, 1, 1, 1, 1, 1})},
        {"degree past any CAD program's", spline(100000, four, {0, 1})},
        {"a control point past float range",
         spline(3, {{0, 0}, {4, 0}, {4, 4.6e41}, {0, 4}}, {0, 1, 2, 3, 4, 5, 6, 7}, 11)},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(import(dxfDrawing(c.entity)), nullptr);
    }

    // Degree 40 evaluates in polynomial time and gives finite numbers.
    QList<QPointF> many;
    for (int i = 0; i < 60; ++i)
        many << QPointF(i, (i % 3) * 4);
    QElapsedTimer timer;
    timer.start();
    PathShape *p = only(spline(40, many, clampedKnots(40, 60)));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(shapeNumbersFinite(p));
    EXPECT_LT(timer.elapsed(), 20000);
}

} // namespace
