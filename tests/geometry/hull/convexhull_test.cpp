/*
 * Checks that ConvexHull turns a set of points into a closed ring of corners. Points are set
 * directly through hullOf() or gathered from shapes, and compute() then fills hull with the
 * transform applied. The expected rings start at the point with the greatest x, the greatest y
 * among equals, and end by repeating it, so the comparisons depend on start and order as well as
 * on the corners.
 */
#include "geometry/hull/convexhull.h"

#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "tests/model/shapes/shapetestsupport.h"

namespace {

class ConvexHullTest : public ShapeTest
{
};

ConvexHull hullOf(const QList<Point2> &points, const Matrix2 &m = Matrix2::identity)
{
    ConvexHull h;
    h.transform = m;
    h.points = points;
    h.compute();
    return h;
}

} // namespace

TEST_F(ConvexHullTest, StartsEmptyWithTheIdentity)
{
    ConvexHull h;
    EXPECT_TRUE(h.transform.isIdentity());
    EXPECT_TRUE(h.points.isEmpty());
    h.compute();
    EXPECT_TRUE(h.hull.isEmpty());
}

// A single point comes back twice, which is its closed ring. Points on one line leave their two
// ends plus the repeated start, so (2, 1) and (2, 3) drop out.
TEST_F(ConvexHullTest, DegenerateInputs)
{
    struct Case
    {
        const char *name;
        QList<Point2> points;
        QList<Point2> hull;
    };
    const Case cases[] = {
        {"one point", {{3, 4}}, {{3, 4}, {3, 4}}},
        {"one point twice", {{3, 4}, {3, 4}}, {{3, 4}, {3, 4}}},
        {"vertical line", {{2, 1}, {2, 7}, {2, 3}, {2, -2}}, {{2, 7}, {2, -2}, {2, 7}}},
        {"two points", {{0, 0}, {5, 1}}, {{5, 1}, {0, 0}, {5, 1}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hullOf(c.points).hull, c.hull) << c.name;
}

TEST_F(ConvexHullTest, SquareWithEdgeAndInnerPointsGivesItsCornersCounterClockwise)
{
    const QList<Point2> points{{5, 5}, {0, 0},  {5, 0}, {10, 5}, {10, 10},
                               {0, 5}, {10, 0}, {5, 10}, {0, 10}, {3, 7}};
    const QList<Point2> want{{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}};
    EXPECT_EQ(hullOf(points).hull, want);

    // A triangle with a point on its slanted edge.
    const QList<Point2> tri{{0, 0}, {4, 0}, {2, 2}, {0, 4}};
    // (2, 2) lies on the line from (4, 0) to (0, 4) and is no corner, so it is dropped.
    EXPECT_EQ(hullOf(tri).hull, (QList<Point2>{{4, 0}, {0, 4}, {0, 0}, {4, 0}}));
}

TEST_F(ConvexHullTest, TheTransformAppliesToEveryHullPoint)
{
    const Matrix2 m(2, 0, 0, 3, 1, -1); // x' = 2x + 1, y' = 3y - 1
    EXPECT_EQ(hullOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, m).hull,
              (QList<Point2>{{3, 2}, {1, 2}, {1, -1}, {3, -1}, {3, 2}}));
    EXPECT_EQ(hullOf({{1, 1}, {1, 0}}, m).hull, (QList<Point2>{{3, 2}, {3, -1}, {3, 2}}));
}

TEST_F(ConvexHullTest, ShapesAddTheirVerticesAndAGroupedBitmapOnlyLogs)
{
    auto *group = new GroupShape;
    group->addChild(makePath({{0, 0}, {4, 0}, {4, 3}}, {line(0, 1), line(1, 2), line(2, 0)}), false);
    // The bitmap adds no points, only a log line, so the count stays at the path's three.
    group->addChild(new BitmapShape, false);
    ConvexHull h;
    {
        DebugCapture log;
        h.addPath(group);
        EXPECT_TRUE(log.lines().contains("Convex hull found a non-group / non-path shape"));
    }
    EXPECT_EQ(h.points.size(), 3);

    // addShape works on a world copy: a moved path adds its moved vertices.
    PathShape *moved = makePath({{0, 0}, {1, 0}, {1, 1}}, {line(0, 1), line(1, 2), line(2, 0)});
    moved->setTransform(Matrix2::fromTranslation({10, 0}));
    h.addShape(moved, 0.05f);
    h.compute();
    // Both shapes feed one hull. The moved path adds (10, 0), (11, 0) and (11, 1); (4, 0) and (10,
    // 0) then lie on the bottom edge and vanish.
    EXPECT_EQ(h.hull, (QList<Point2>{{11, 1}, {4, 3}, {0, 0}, {11, 0}, {11, 1}}));
    delete moved;
    delete group;
}
