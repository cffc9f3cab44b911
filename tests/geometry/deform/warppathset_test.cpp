// The warp map: identity corners, straight lines, one moved corner, images,
// groups of live arrays, and areas or corners that cannot map.

#include "geometry/deform/warppathset.h"

#include "deformtestsupport.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathfixtures.h"

#include <limits>

namespace {

// Corners run up the left side, then up the right: index 0 is (x, y), 1 is (x, top), 2 is (right,
// y) and 3 is (right, top). Tests that replace a single corner or list all four rely on this
// order.
void setIdentity(WarpPathSet &warp, const Rect2 &area)
{
    warp.area = area;
    warp.corners = {Point2(area.x, area.y), Point2(area.x, area.top()),
                    Point2(area.right(), area.y), Point2(area.right(), area.top())};
}

// Deletes the shapes that rebuild() put into results, also when an ASSERT leaves the test early.
struct Results
{
    // The list is copied here, so a Results has to be constructed after rebuild(); shapes built
    // later would not be in it.
    explicit Results(const WarpPathSet &w) : list(w.results) {}
    ~Results() { qDeleteAll(list); }
    QList<Shape *> list;
};

} // namespace

using WarpPathSetTest = DeformTest;

TEST_F(WarpPathSetTest, IdentityCornersReproduceVerticesAndHandles)
{
    PathPtr source = dippedSquare();
    // The result is expected to have an identity transform, so this offset must end up in the
    // vertices and handles themselves. That is why the loop compares with +3 and -2.
    source->transform = Matrix2::fromTranslation(Point2(3, -2));
    source->verts[2].flag = Vert::Smooth;
    source->aux = 5;
    WarpPathSet warp;
    setIdentity(warp, source->bounds());
    warp.sources = {source.get()};
    warp.rebuild(false);
    Results hold(warp);
    ASSERT_EQ(warp.results.size(), 1);
    auto *w = static_cast<PathShape *>(warp.results.first());
    EXPECT_EQ(w->aux, 5);
    EXPECT_TRUE(w->transform.isIdentity());
    EXPECT_EQ(w->prims.data(), source->prims.data());
    ASSERT_EQ(w->verts.size(), source->verts.size());
    for (qsizetype i = 0; i < w->verts.size(); ++i) {
        const Vert &a = w->verts.at(i);
        const Vert &b = source->verts.at(i);
        EXPECT_NEAR(a.x, b.x + 3, 1e-4f);
        EXPECT_NEAR(a.y, b.y - 2, 1e-4f);
        EXPECT_NEAR(a.c0x, b.c0x + 3, 1e-4f);
        EXPECT_NEAR(a.c0y, b.c0y - 2, 1e-4f);
        EXPECT_NEAR(a.c1x, b.c1x + 3, 1e-4f);
        EXPECT_NEAR(a.c1y, b.c1y - 2, 1e-4f);
        EXPECT_EQ(uint8_t(a.flag), uint8_t(b.flag));
    }
}

TEST_F(WarpPathSetTest, OnlyTheMovedCornerMovesAndLinesStayLines)
{
    PathPtr square = squarePath(0, 0, 10);
    WarpPathSet warp;
    setIdentity(warp, Rect2(0, 0, 10, 10));
    // Index 3 is the right, top corner, which moves from (10, 10) to (14, 12). The other three
    // vertices of the square sit on unmoved corners and must come back exactly.
    warp.corners[3] = Point2(14, 12);
    warp.sources = {square.get()};
    warp.rebuild(false);
    Results hold(warp);
    ASSERT_EQ(warp.results.size(), 1);
    auto *w = static_cast<PathShape *>(warp.results.first());
    ASSERT_EQ(w->prims.size(), 4);
    for (const Prim &p : w->prims.data())
        EXPECT_TRUE(p.isLine());
    EXPECT_EQ(w->vertexPoint(0), Point2(0, 0));
    EXPECT_EQ(w->vertexPoint(1), Point2(10, 0));
    EXPECT_EQ(w->vertexPoint(2), Point2(14, 12));
    EXPECT_EQ(w->vertexPoint(3), Point2(0, 10));

    // Between two warped vertices a straight line keeps straight handles.
    EXPECT_EQ(warp.map(Point2(5, 5)), Point2(6, 5.5f));
    // At (5, 5) the four corners weigh the same: x is (0 + 0 + 10 + 14) / 4 = 6 and y is (0 + 10 +
    // 0 + 12) / 4 = 5.5. (10, 5) is halfway up the right side, between (10, 0) and (14, 12), which
    // gives (12, 6).
    EXPECT_EQ(warp.map(Point2(10, 5)), Point2(12, 6));
}

TEST_F(WarpPathSetTest, IdentityImageKeepsItsPixelsAndSize)
{
    std::unique_ptr<BitmapShape> bitmap = quadrantBitmap(Point2(-6, 4));
    WarpPathSet warp;
    setIdentity(warp, bitmap->bounds());
    warp.sources = {bitmap.get()};
    warp.rebuild(true);
    Results hold(warp);
    ASSERT_EQ(warp.results.size(), 1);
    ASSERT_EQ(warp.results.first()->type(), ShapeType::Bitmap);
    expectSamePicture(static_cast<BitmapShape *>(warp.results.first()), Point2(-6, 4));
}

// A live array inside a group is left out of the result, but the group itself still yields a
// shape, just one without children.
TEST_F(WarpPathSetTest, GroupOfOnlyALiveArrayIsEmpty)
{
    GroupShape group;
    group.addChild(new ArrayShape, false);
    WarpPathSet warp;
    setIdentity(warp, Rect2(0, 0, 10, 10));
    warp.sources = {&group};
    warp.rebuild(false);
    Results hold(warp);
    ASSERT_EQ(warp.results.size(), 1);
    ASSERT_EQ(warp.results.first()->type(), ShapeType::Group);
    EXPECT_EQ(static_cast<GroupShape *>(warp.results.first())->childCount(), 0);
}

TEST_F(WarpPathSetTest, AreasAndCornersThatCannotMapBuildNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::unique_ptr<BitmapShape> bitmap = quadrantBitmap(Point2(10, 10));
    PathPtr line = polyPath({{0, 5}, {10, 5}}, false);

    // No height, no width, a negative height and an infinite width. The first is the line's own
    // bounding box, so a flat path on its own gives such an area. Each must leave results empty
    // and write something to the log.
    for (const Rect2 area : {Rect2(0, 5, 10, 0), Rect2(0, 0, 0, 10), Rect2(0, 0, 10, -1),
                             Rect2(0, 0, inf, 10)}) {
        WarpPathSet warp;
        setIdentity(warp, area);
        warp.sources = {line.get(), bitmap.get()};
        DebugCapture log;
        warp.rebuild(true);
        EXPECT_TRUE(warp.results.isEmpty());
        EXPECT_FALSE(log.lines().isEmpty());
    }

    // Corners that leave the image no area, or no finite place.
    struct Case
    {
        const char *name;
        std::array<Point2, 4> corners;
        // Whether addShape() still returns the line for these corners. The image is refused in
        // every case, while a path may collapse to a point or a line as long as its coordinates
        // stay finite.
        bool pathKept;
    } cases[] = {
        {"one point", {Point2(1, 1), Point2(1, 1), Point2(1, 1), Point2(1, 1)}, true},
        {"one line", {Point2(0, 0), Point2(0, 0), Point2(5, 5), Point2(5, 5)}, true},
        {"far but flat", {Point2(0, 0), Point2(0, 1e-7f), Point2(1e6f, 0), Point2(1e6f, 1e-7f)},
         true},
        {"not a number", {Point2(0, 0), Point2(0, 10), Point2(nan, 0), Point2(10, 10)}, false},
    };
    // The "far but flat" corners are finite and enclose 1e6 × 1e-7 = 0.1, so a test for zero area
    // alone would let that image through.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        WarpPathSet warp;
        // The picture covers x 8 to 12 and y 9 to 11, while the line runs from (0, 5) to (10, 5).
        // The map is therefore also used outside its area: the line's start lies at (0 - 8) / 4 =
        // -2 widths and (5 - 9) / 2 = -2 heights.
        warp.area = bitmap->bounds();
        warp.corners = k.corners;
        EXPECT_EQ(warp.warpImage(bitmap.get()), nullptr);
        // The returned shape belongs to the caller, and is null when the path cannot be mapped.
        std::unique_ptr<Shape> path(warp.addShape(line.get()));
        EXPECT_EQ(bool(path), k.pathKept);
        if (path) {
            EXPECT_TRUE(allFinite(*static_cast<PathShape *>(path.get())));
        }
    }
}

TEST_F(WarpPathSetTest, HalfTurnOfTheCornersTurnsThePicture)
{
    std::unique_ptr<BitmapShape> bitmap = quadrantBitmap(Point2(10, 10));
    const Rect2 box = bitmap->bounds();
    WarpPathSet warp;
    warp.area = box;
    // Each corner goes to the one diagonally opposite, in the index order of setIdentity().
    warp.corners = {Point2(box.right(), box.top()), Point2(box.right(), box.y),
                    Point2(box.x, box.top()), Point2(box.x, box.y)};
    std::unique_ptr<BitmapShape> out(warp.warpImage(bitmap.get()));
    ASSERT_TRUE(out && out->sourceImage);
    const QImage &img = *out->sourceImage;
    EXPECT_NEAR(img.width(), 40, 1);
    EXPECT_NEAR(img.height(), 20, 1);
    // Pixel (x, y) now shows source pixel (39 - x, 19 - y). For (5, 5) that is (34, 14), in the
    // quadrant with value 220 + 30 = 250.
    for (const auto &[x, y] : {std::pair{5, 5}, {34, 5}, {5, 15}, {34, 15}})
        EXPECT_NEAR(qGray(img.pixel(x, y)), quadrantValue(39 - x, 19 - y, 40, 20), 2)
            << x << ", " << y;
}
