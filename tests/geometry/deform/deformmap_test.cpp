// The deform map: the identity patch, the subdivision of lines, groups and
// live arrays, resampled images, and areas or patches that cannot map.

#include "geometry/deform/deformmap.h"

#include "app/core/debuglog.h"
#include "deformtestsupport.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathfixtures.h"

#include <limits>

namespace {

// Lays the 4 × 4 control points evenly over the area: i counts along x, j along y, and the index
// is 4 * i + j. For a width of 20 the columns stand at 0, 6.67, 13.33 and 20. With this spacing
// the patch maps each point of the area to itself.
void setIdentity(DeformMap &map, const Rect2 &area)
{
    map.area = area;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            map.points[size_t(4 * i + j)] = Point2(area.x + area.width * float(i) / 3.0f,
                                                   area.y + area.height * float(j) / 3.0f);
}

// The z part of the cross product: zero when the two vectors are parallel, which the tests use to
// see whether points lie on one line.
float cross(const Point2 &a, const Point2 &b)
{
    return a.x * b.y - a.y * b.x;
}

// The results are the caller's.
struct Results
{
    // Copies the pointers at construction, so it has to be created after build. It deletes them
    // when the scope ends, also when an ASSERT leaves the test early.
    explicit Results(const DeformMap &m) : list(m.results) {}
    ~Results() { qDeleteAll(list); }
    QList<Shape *> list;
};

} // namespace

using DeformMapTest = DeformTest;

TEST_F(DeformMapTest, IdentityKeepsCornersAndStraightensNothing)
{
    PathPtr square = squarePath(0, 0, 20);
    DeformMap map;
    setIdentity(map, Rect2(0, 0, 20, 20));
    map.sources = {square.get()};
    map.build(false);
    Results hold(map);
    ASSERT_EQ(map.results.size(), 1);
    auto *d = static_cast<PathShape *>(map.results.first());
    ASSERT_EQ(d->type(), ShapeType::Path);

    // Tolerance (20 + 20) / 10 = 4: each side becomes five cubics, closed.
    EXPECT_EQ(d->prims.size(), 20);
    EXPECT_TRUE(d->isClosed());
    for (const Point2 corner : {Point2(0, 0), Point2(20, 0), Point2(20, 20), Point2(0, 20)}) {
        bool found = false;
        for (const Vert &v : d->verts.data())
            found = found || Point2::fuzzyEqual(Point2(v.x, v.y), corner, 1e-4f);
        EXPECT_TRUE(found) << corner.x << ", " << corner.y;
    }
    // Each side of 20 is cut into five, so a chord measures 4. The two inner control points must
    // lie on that chord: an identity patch turns lines into cubics but may not bend them.
    for (int i = 0; i < int(d->prims.size()); ++i) {
        Point2 c[4];
        ASSERT_TRUE(d->getBezierPoints(i, c));
        const Point2 chord = c[3] - c[0];
        EXPECT_NEAR(chord.length(), 4.0f, 1e-3f);
        EXPECT_NEAR(cross(c[1] - c[0], chord), 0.0f, 1e-3f);
        EXPECT_NEAR(cross(c[2] - c[0], chord), 0.0f, 1e-3f);
    }
}

TEST_F(DeformMapTest, LinesSplitByTheirLengthAgainstTheTolerance)
{
    // With a tolerance of 10 the number of pieces is the length divided by it, rounded up: 25
    // gives 2.5 and so three. Short lines stay in one piece, still a cubic at 2.5, a quarter of
    // the tolerance, but a plain line at 2.
    struct Case
    {
        float length;
        int prims;
        bool cubic;
    } cases[] = {{25.0f, 3, true}, {10.0f, 1, true}, {5.0f, 1, true}, {2.5f, 1, true},
                 {2.0f, 1, false}};
    DeformMap map;
    setIdentity(map, Rect2(0, 0, 100, 100));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.length);
        PathPtr line = polyPath({{1, 1}, {1 + k.length, 1}}, false);
        line->transform = Matrix2::fromTranslation(Point2(0, 3));
        std::unique_ptr<PathShape> d(map.deformPath(line.get(), 10.0f));
        ASSERT_EQ(d->prims.size(), k.prims);
        for (const Prim &p : d->prims.data())
            EXPECT_EQ(p.isCubic(), k.cubic);
        // World coordinates: the transform is applied, the result has none.
        EXPECT_TRUE(d->transform.isIdentity());
        // The line lies at y 1 and its transform adds 3, so 4 shows that the transform was applied
        // once.
        EXPECT_EQ(d->verts.first().y, 4.0f);
        EXPECT_FLOAT_EQ(d->verts.last().x, 1 + k.length);
    }
}

TEST_F(DeformMapTest, SmallAreaUsesTheLowestTolerance)
{
    // (2 + 2) / 10 = 0.4 would cut the 2 mm line into five pieces.
    PathPtr line = polyPath({{0, 1}, {2, 1}}, false);
    DeformMap map;
    setIdentity(map, Rect2(0, 0, 2, 2));
    map.sources = {line.get()};
    map.build(false);
    Results hold(map);
    ASSERT_EQ(map.results.size(), 1);
    // Four pieces of a 2 mm line fit a lowest tolerance of 0.5, as 2 / 0.5 = 4.
    EXPECT_EQ(static_cast<PathShape *>(map.results.first())->prims.size(), 4);
}

TEST_F(DeformMapTest, GroupsKeepTheirChildrenButNotLiveArrays)
{
    GroupShape group;
    // The group moves its children 5 to the right, so the map's area begins at x 5: sources are
    // mapped in world coordinates, not in those of the group.
    group.transform = Matrix2::fromTranslation(Point2(5, 0));
    PathPtr first = squarePath(0, 0, 10);
    first->aux = 7;
    group.addChild(first.release(), false);
    group.addChild(new ArrayShape, false);
    group.addChild(squarePath(2, 2, 4).release(), false);

    DeformMap map;
    setIdentity(map, Rect2(5, 0, 10, 10));
    // The null entry is passed over without leaving an entry in results.
    map.sources = {&group, nullptr};
    map.build(false);
    Results hold(map);
    ASSERT_EQ(map.results.size(), 1);
    ASSERT_EQ(map.results.first()->type(), ShapeType::Group);
    auto *out = static_cast<GroupShape *>(map.results.first());
    // Three children went in and two come out, because the live array between the squares is left
    // out.
    ASSERT_EQ(out->childCount(), 2);
    Shape *d = out->firstChild();
    EXPECT_EQ(d->aux, 7);
    // Deformed where the group placed it.
    const Rect2 box = d->bounds();
    EXPECT_NEAR(box.x, 5.0f, 1e-4f);
    EXPECT_NEAR(box.right(), 15.0f, 1e-4f);
}

TEST_F(DeformMapTest, PatchBendsTheLinesThatCrossIt)
{
    PathPtr line = polyPath({{0, 5}, {10, 5}}, false);
    DeformMap map;
    setIdentity(map, Rect2(0, 0, 10, 10));
    // Lift the two middle columns: the middle of the line rises, its ends stay.
    for (int j = 0; j < 4; ++j) {
        // Indices 4 to 7 are column 1 and 8 to 11 column 2. Columns 0 and 3 keep their places, and
        // with them the ends of the line.
        map.points[size_t(4 + j)].y += 3.0f;
        map.points[size_t(8 + j)].y += 3.0f;
    }
    map.sources = {line.get()};
    map.build(false);
    Results hold(map);
    ASSERT_EQ(map.results.size(), 1);
    auto *d = static_cast<PathShape *>(map.results.first());
    EXPECT_NEAR(d->verts.first().y, 5.0f, 1e-4f);
    EXPECT_NEAR(d->verts.last().y, 5.0f, 1e-4f);
    const Rect2 box = d->bounds();
    // Halfway along a cubic Bézier curve each of the two inner points weighs 3/8, together 0.75,
    // so a lift of 3 raises the middle by 2.25 to y 7.25.
    EXPECT_NEAR(box.top(), 5.0f + 3.0f * 0.75f, 0.1f);
}

TEST_F(DeformMapTest, IdentityImageKeepsItsPixelsAndSize)
{
    std::unique_ptr<BitmapShape> bitmap = quadrantBitmap(Point2(10, 10));
    DeformMap map;
    setIdentity(map, bitmap->bounds());
    map.sources = {bitmap.get()};
    DebugCapture log;
    // The timing and size lines are written while this flag is set, so it is switched on just
    // around the build.
    debugLogFlag = true;
    map.build(true);
    debugLogFlag = false;
    Results hold(map);
    const QString lines = log.lines().join(QLatin1Char('\n'));
    for (const char *text : {"Src area:", "Dest area:", "scale:", "srcSize:", "dstSize:", "uSec:",
                             "build:", "deform:"})
        EXPECT_TRUE(lines.contains(QLatin1String(text))) << text;
    ASSERT_EQ(map.results.size(), 1);
    ASSERT_EQ(map.results.first()->type(), ShapeType::Bitmap);
    expectSamePicture(static_cast<BitmapShape *>(map.results.first()), Point2(10, 10));

    // Without the switch the outline is deformed as a path.
    map.build(false);
    // The second build fills the list with new shapes. The first holder still has its own copy of
    // the earlier pointers, so each build needs a holder of its own and nothing is deleted twice.
    Results again(map);
    ASSERT_EQ(map.results.size(), 1);
    EXPECT_EQ(map.results.first()->type(), ShapeType::Path);
}

TEST_F(DeformMapTest, AreasAndPatchesThatCannotMapBuildNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::unique_ptr<BitmapShape> bitmap = quadrantBitmap(Point2(10, 10));
    PathPtr line = polyPath({{0, 5}, {10, 5}}, false);

    // A horizontal line as the whole selection: no height to normalise by.
    for (const Rect2 area : {Rect2(0, 5, 10, 0), Rect2(0, 0, 0, 10), Rect2(0, 0, -3, 10),
                             Rect2(0, 0, nan, 10)}) {
        DeformMap map;
        setIdentity(map, area);
        map.sources = {line.get(), bitmap.get()};
        DebugCapture log;
        map.build(true);
        EXPECT_TRUE(map.results.isEmpty());
        EXPECT_FALSE(log.lines().isEmpty());
        // Asking for one shape directly has to refuse as well, so the area is not checked in build
        // alone.
        EXPECT_EQ(map.deformShape(line.get()), nullptr);
    }

    // Every control point on one spot: the image has no area to fill, the
    // path collapses onto the spot.
    DeformMap collapsed;
    collapsed.area = bitmap->bounds();
    // The area is valid here and just the patch is degenerate. An image cannot be drawn onto a
    // single spot, but a path still comes back, with finite coordinates.
    collapsed.points.fill(Point2(3, 4));
    EXPECT_EQ(collapsed.deformImage(bitmap.get()), nullptr);
    std::unique_ptr<Shape> spot(collapsed.deformShape(line.get()));
    ASSERT_TRUE(spot);
    EXPECT_TRUE(allFinite(*static_cast<PathShape *>(spot.get())));

    // A patch squeezed to almost nothing except one far corner would ask for
    // a picture far beyond the size limit.
    DeformMap spike;
    spike.area = bitmap->bounds();
    spike.points.fill(Point2(0, 0));
    // Indices 1 and 4 are the neighbours of the first corner, a mere 1e-6 away from it, while
    // index 15, the opposite corner, lies at 1e6.
    spike.points[1] = Point2(0, 1e-6f);
    spike.points[4] = Point2(1e-6f, 0);
    spike.points[15] = Point2(1e6f, 1e6f);
    EXPECT_EQ(spike.deformImage(bitmap.get()), nullptr);

    // A control point that is not a number: no NaN path comes out.
    DeformMap broken;
    setIdentity(broken, Rect2(0, 0, 10, 10));
    // Index 5 is an inner control point, column 1 and row 1, so a test of the four corners alone
    // would miss it.
    broken.points[5] = Point2(nan, 1);
    EXPECT_EQ(broken.deformShape(line.get()), nullptr);
    EXPECT_EQ(broken.deformImage(bitmap.get()), nullptr);
}

TEST_F(DeformMapTest, MirroredPatchMirrorsThePicture)
{
    std::unique_ptr<BitmapShape> bitmap = quadrantBitmap(Point2(10, 10));
    DeformMap map;
    setIdentity(map, bitmap->bounds());
    // Starts as a copy, so that the area stays the same and just the columns change places: column
    // i takes the points of column 3 - i, which swaps left and right and leaves the rows alone.
    DeformMap mirrored = map;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            mirrored.points[size_t(4 * i + j)] = map.points[size_t(4 * (3 - i) + j)];
    std::unique_ptr<BitmapShape> out(mirrored.deformImage(bitmap.get()));
    ASSERT_TRUE(out && out->sourceImage);
    const QImage &img = *out->sourceImage;
    EXPECT_NEAR(img.width(), 40, 1);
    EXPECT_NEAR(img.height(), 20, 1);
    // One pixel is read in each quadrant, away from the edges between them. Column x of the result
    // must show the source's column 39 - x, so 5 is compared with 34. The margin of 2 grey levels
    // leaves room for resampling.
    for (const auto &[x, y] : {std::pair{5, 5}, {34, 5}, {5, 15}, {34, 15}})
        EXPECT_NEAR(qGray(img.pixel(x, y)), quadrantValue(39 - x, y, 40, 20), 2)
            << x << ", " << y;
}
