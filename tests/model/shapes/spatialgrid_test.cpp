#include "model/shapes/spatialgrid.h"
#include "pathfixtures.h"
#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <limits>

using SpatialGridTest = ShapeTest;

namespace {

PathPtr box(float x, float y, float w, float h)
{
    return polyPath({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true);
}

int filedCells(const SpatialGrid &g, Shape *s)
{
    int n = 0;
    for (const QSet<Shape *> &c : g.cells)
        n += c.contains(s) ? 1 : 0;
    return n;
}

} // namespace

TEST_F(SpatialGridTest, EmptyListGivesAnEmptyGrid)
{
    SpatialGrid g;
    g.logCounts = true;
    DebugCapture capture;
    g.build({}, Bounds);
    EXPECT_EQ(g.columns, 0);
    QSet<Shape *> out;
    g.queryIntersecting(Rect2(0, 0, 10, 10), out);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(capture.lines().isEmpty());
}

TEST_F(SpatialGridTest, LargeShapesBecomeFloaters)
{
    // The frame makes the union 63 wide and tall: one unit per cell.
    PathPtr frame = box(0, 0, 63, 63);
    PathPtr filed = box(0.5f, 0.5f, 16, 16);    // 17 x 17 cells: 16 * 16 = 256
    PathPtr floating = box(0.5f, 0.5f, 17, 16); // 18 x 17 cells: 17 * 16 = 272
    PathPtr column = box(10.2f, 0, 0.5f, 63);   // one cell wide, 64 rows
    SpatialGrid g;
    g.logCounts = true;
    DebugCapture capture;
    g.build({frame.get(), filed.get(), floating.get(), column.get()}, Bounds);
    EXPECT_EQ(g.columns, 64);
    EXPECT_EQ(filedCells(g, filed.get()), 17 * 17);
    EXPECT_TRUE(g.floaters.contains(floating.get()));
    EXPECT_TRUE(g.floaters.contains(frame.get()));
    EXPECT_EQ(filedCells(g, floating.get()), 0);
    EXPECT_EQ(filedCells(g, column.get()), 64);
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_EQ(capture.lines().first(), "2 floaters");

    // A floater answers the containing query only when it holds the whole rectangle.
    QSet<Shape *> out;
    g.queryContaining(Rect2(50, 50, 5, 5), out);
    EXPECT_TRUE(out.contains(frame.get()));
    EXPECT_FALSE(out.contains(floating.get()));
    g.queryIntersecting(Rect2(15, 15, 5, 5), out);
    EXPECT_TRUE(out.contains(floating.get()));
    EXPECT_TRUE(out.contains(filed.get()));
    // Partly outside the grid: only the cells inside count.
    g.queryContaining(Rect2(-20, 3, 25, 2), out);
    EXPECT_TRUE(out.contains(filed.get()));
    EXPECT_FALSE(out.contains(column.get()));

    g.removeCovering(filed.get(), filed->bounds());
    EXPECT_EQ(filedCells(g, filed.get()), 0);
}

TEST_F(SpatialGridTest, EndPointModeFilesOnlyOpenPaths)
{
    PathPtr loop = box(0, 0, 10, 10);
    PathPtr open = polyPath({{0, 0}, {10, 10}}, false);
    SpatialGrid g;
    g.buildQuiet({loop.get(), open.get()}, EndPoints);
    EXPECT_EQ(filedCells(g, loop.get()), 0);
    EXPECT_EQ(filedCells(g, open.get()), 2);
    QSet<Shape *> out;
    g.queryIntersecting(Rect2(9.99f, 9.99f, 0.02f, 0.02f), out);
    EXPECT_TRUE(out.contains(open.get()));
}

TEST_F(SpatialGridTest, SegmentQueryFindsADiagonalAnywhere)
{
    PathPtr frame = box(0, 0, 100, 100);
    PathPtr diagonal = polyPath({{1, 2}, {97, 61}}, false);
    SpatialQuery q(64);
    q.build({frame.get(), diagonal.get()}, Segments);
    EXPECT_EQ(q.columns, 64);
    QSet<SpatialEntry> out;
    for (int i = 0; i <= 20; ++i) {
        const float s = float(i) / 20.0f;
        const Point2 p = Point2::lerp({1, 2}, {97, 61}, s);
        q.query(p, 0.01f, out);
        EXPECT_TRUE(out.contains(SpatialEntry{diagonal.get(), 0})) << s;
    }
    // Near a corner the block is clamped to the grid.
    q.query(Point2(-5, -5), 6.0f, out);
    EXPECT_TRUE(out.contains(SpatialEntry{frame.get(), 0}));
    q.query(Point2(-500, -500), 1.0f, out);
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(SpatialGridTest, QueryNearCoversTheRadiusSquareAndRemoveEmptiesTheBlock)
{
    // Union 63 x 63: one unit per cell.
    PathPtr frame = box(0, 0, 63, 63);
    PathPtr line = polyPath({{10.5f, 10.5f}, {20.5f, 10.5f}}, false);
    SpatialGrid g;
    g.buildQuiet({frame.get(), line.get()}, EndPoints);
    QSet<Shape *> out;
    g.queryNear({10.5f, 10.5f}, 0.1f, out);
    EXPECT_EQ(out, QSet<Shape *>{line.get()});
    // The square reaches into the end's cell from the next one.
    g.queryNear({12.6f, 10.5f}, 1.3f, out);
    EXPECT_TRUE(out.isEmpty());
    g.queryNear({12.6f, 10.5f}, 1.8f, out);
    EXPECT_TRUE(out.contains(line.get()));
    // Partly outside the grid: the cells inside still answer.
    PathPtr corner = polyPath({{0, 0.2f}, {5, 5}}, false);
    g.insert(corner.get());
    g.queryNear({-0.5f, 0.5f}, 0.6f, out);
    EXPECT_TRUE(out.contains(corner.get()));
    g.queryNear({-50, -50}, 1.0f, out);
    EXPECT_TRUE(out.isEmpty());

    g.remove(line.get());
    EXPECT_EQ(filedCells(g, line.get()), 0);
    EXPECT_EQ(filedCells(g, corner.get()), 2);

    // Bounds mode: a floater answers when its bounds grown by the radius
    // hold the point; remove takes it out of the floaters too.
    PathPtr small = box(30, 30, 2, 2);
    SpatialGrid b;
    b.buildQuiet({frame.get(), small.get()}, Bounds);
    ASSERT_TRUE(b.floaters.contains(frame.get()));
    b.queryNear({-0.4f, 30}, 0.5f, out);
    EXPECT_TRUE(out.contains(frame.get()));
    b.queryNear({-0.6f, 30}, 0.5f, out);
    EXPECT_FALSE(out.contains(frame.get()));
    b.queryNear({31, 31}, 0.1f, out);
    EXPECT_TRUE(out.contains(small.get()));
    b.remove(frame.get());
    b.remove(small.get());
    EXPECT_TRUE(b.floaters.isEmpty());
    EXPECT_EQ(filedCells(b, small.get()), 0);
}

TEST_F(SpatialGridTest, NonFiniteCoordinatesReachNoCell)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    PathPtr frame = box(0, 0, 63, 63);
    PathPtr bad = polyPath({{nan, 1}, {5, 5}}, false);
    PathPtr far = polyPath({{1e30f, 1}, {-1e30f, 5}}, false);
    for (int mode : {int(EndPoints), int(Vertices), int(Bounds)}) {
        SpatialGrid g;
        g.buildQuiet({bad.get(), frame.get()}, mode);
        g.insert(far.get()); // far off: clamped to the border cells
        // The extent comes from the finite shapes only.
        EXPECT_EQ(g.originX, 0.0f) << mode;
        EXPECT_FLOAT_EQ(g.cellWidth, 1.0f) << mode;
        // Only the finite vertex is filed; in bounds mode not even that.
        EXPECT_EQ(filedCells(g, bad.get()), mode == Bounds ? 0 : 1) << mode;
        QSet<Shape *> out;
        g.queryNear({nan, 3}, 1.0f, out);
        EXPECT_TRUE(out.isEmpty());
        g.queryNear({3, 3}, inf, out);
        EXPECT_TRUE(out.isEmpty());
        g.queryIntersecting(Rect2(nan, 0, 5, 5), out);
        EXPECT_TRUE(out.isEmpty());
        g.remove(bad.get());
        g.remove(far.get());
    }
    SpatialQuery q(64);
    q.build({bad.get(), frame.get(), far.get()}, Segments);
    QSet<SpatialEntry> entries;
    q.query({1e30f, 1e30f}, 1e30f, entries);
    q.query({nan, 0}, 1.0f, entries);
    EXPECT_TRUE(entries.isEmpty());
}
