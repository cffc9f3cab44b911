/*
 * Cuts small paths with closed cutters and checks which pieces come back, where they begin and
 * end, and who owns them. A test builds a path and a cutter, runs split(), and reads the two piece
 * pointers and the verdict from a SplitResult. Each side comes back as one path, however many
 * separate runs lie on that side. A path that isn't divided comes back as its own pointer in the
 * slot of its side, so the pieces may or may not be new objects. SplitResult sorts that out when
 * it goes out of scope, and Shape::liveShapeCount shows whether extra paths were made.
 */
#include "model/shapes/pathshape.h"
#include "pathfixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using PathSplit = LiveShapes;

namespace {

// Owns whatever a split hands back that is not the source itself.
struct SplitResult
{
    PathShape *source = nullptr;
    PathShape *inside = nullptr;
    PathShape *outside = nullptr;
    bool divided = false;
    // An undivided path appears as both source and one of the pieces, and the caller still owns
    // it, so deleting it here would free it twice. A side with no piece is null, which delete
    // accepts.
    ~SplitResult()
    {
        if (inside != source)
            delete inside;
        if (outside != source)
            delete outside;
    }
};

// Fills a result made by the caller instead of returning one: a copied SplitResult would hold the
// same piece pointers, and both destructors would free them.
void split(PathShape *path, PathShape *cutter, SplitResult &r)
{
    r.source = path;
    r.divided = path->splitByShape(cutter, &r.inside, &r.outside);
}

// A prim holds indices into the path's vertex list, not points, so reading an end takes two steps:
// the prim's index, then the vertex.
Point2 endPoint(const PathShape *p, int prim)
{
    return p->vertexPoint(p->prims.at(prim).end);
}

Point2 startPoint(const PathShape *p, int prim)
{
    return p->vertexPoint(p->prims.at(prim).start);
}

} // namespace

TEST_F(PathSplit, LineCrossingOnceGivesTwoPieces)
{
    PathPtr cutter = squarePath(0, 0, 10);
    PathPtr line = polyPath({{5, 5}, {15, 5}}, false);
    SplitResult r;
    split(line.get(), cutter.get(), r);
    ASSERT_TRUE(r.divided);
    ASSERT_EQ(r.inside->prims.size(), 1);
    ASSERT_EQ(r.outside->prims.size(), 1);
    // The cut falls halfway along the line, at 5 + 0.5 * 10 = 10, which floats hold exactly, so
    // the points can be compared without a tolerance.
    EXPECT_EQ(startPoint(r.inside, 0), Point2(5, 5));
    EXPECT_EQ(endPoint(r.inside, 0), Point2(10, 5));
    EXPECT_EQ(startPoint(r.outside, 0), Point2(10, 5));
    EXPECT_EQ(endPoint(r.outside, 0), Point2(15, 5));
    // The cutter, the line and the two pieces: a cut makes exactly two new paths and leaves the
    // source alive.
    EXPECT_EQ(Shape::liveShapeCount, 4);
}

// The line enters at x = 0 and leaves at x = 10. The stretches from -5 to 0 and from 10 to 15
// don't touch, yet both land in the one outside path as two prims.
TEST_F(PathSplit, LineThroughGivesThreePieces)
{
    PathPtr cutter = squarePath(0, 0, 10);
    PathPtr line = polyPath({{-5, 5}, {15, 5}}, false);
    SplitResult r;
    split(line.get(), cutter.get(), r);
    ASSERT_TRUE(r.divided);
    EXPECT_EQ(r.inside->prims.size(), 1);
    EXPECT_EQ(r.outside->prims.size(), 2);
    EXPECT_EQ(startPoint(r.inside, 0), Point2(0, 5));
    EXPECT_EQ(endPoint(r.inside, 0), Point2(10, 5));
    // (11, 5) lies on the source line but beyond the cut, so this fails if the piece reports the
    // source's box instead of its own.
    EXPECT_FALSE(r.inside->bounds().contains(Point2(11, 5)));
}

TEST_F(PathSplit, UndividedCasesReturnTheSource)
{
    PathPtr cutter = squarePath(0, 0, 10);
    PathPtr inner = squarePath(2, 2, 3);
    PathPtr far = squarePath(50, 50, 3);
    // Outside, but its box meets the cutter's box.
    PathPtr near = polyPath({{9, 12}, {12, 9}, {12, 12}}, true);
    // An empty path has no side to lie on: both slots stay null, while the other cases put the
    // source in exactly one.
    PathShape empty;
    struct Case
    {
        const char *name;
        PathShape *path;
        bool inside;
        bool outside;
    };
    const Case cases[] = {
        {"wholly inside", inner.get(), true, false},
        {"far away", far.get(), false, true},
        {"outside, boxes meet", near.get(), false, true},
        {"empty", &empty, false, false},
    };
    for (const Case &c : cases) {
        // Taken afresh for each case while the test's own paths are alive, so a piece made and not
        // freed shows as a higher count.
        const int before = Shape::liveShapeCount;
        SplitResult r;
        split(c.path, cutter.get(), r);
        EXPECT_FALSE(r.divided) << c.name;
        EXPECT_EQ(r.inside, c.inside ? c.path : nullptr) << c.name;
        EXPECT_EQ(r.outside, c.outside ? c.path : nullptr) << c.name;
        // No new path is left over.
        EXPECT_EQ(Shape::liveShapeCount, before) << c.name;
    }
}

// Meeting the cutter's edge in a single point must not divide a path. The V has a vertex on the
// edge at (5, 10), and the grazing line passes through the corner (0, 0) in mid-segment; both must
// come back whole, as outside.
TEST_F(PathSplit, TouchIsNotACut)
{
    PathPtr cutter = squarePath(0, 0, 10);
    // A V from outside whose tip touches the cutter's top edge.
    PathPtr v = polyPath({{2, 15}, {5, 10}, {8, 15}}, false);
    // A line grazing the cutter's corner.
    PathPtr graze = polyPath({{-5, 5}, {5, -5}}, false);
    for (PathShape *p : {v.get(), graze.get()}) {
        SplitResult r;
        split(p, cutter.get(), r);
        EXPECT_FALSE(r.divided);
        EXPECT_EQ(r.outside, p);
        EXPECT_EQ(r.inside, nullptr);
    }
}

TEST_F(PathSplit, EdgeStartsTakeTheSideTheyRunOn)
{
    // A C-shaped cutter: a chord between the tips of the C runs outside it.
    PathPtr cutter = polyPath(
        {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 3}, {4, 3}, {4, 10}, {0, 10}}, true);
    // Starts on the edge x = 4, crosses the slot of the C and then runs up the edge x = 6. Its
    // points all lie on the cutter's outline, so they can't tell the side; the stretch between
    // them does.
    PathPtr chord = polyPath({{4, 8}, {6, 8}, {6, 9}}, false);
    // Leaves the edge outwards, then crosses back in.
    PathPtr hook = polyPath({{10, 5}, {12, 5}, {8, 5}}, false);
    {
        SplitResult r;
        split(chord.get(), cutter.get(), r);
        EXPECT_FALSE(r.divided);
        EXPECT_EQ(r.outside, chord.get());
    }
    {
        SplitResult r;
        split(hook.get(), cutter.get(), r);
        ASSERT_TRUE(r.divided);
        // The hook's second line runs from x = 12 to x = 8 and is cut at x = 10. That leaves 10 to
        // 12 and 12 to 10 outside, and 10 to 8 inside.
        EXPECT_EQ(r.inside->prims.size(), 1);
        EXPECT_EQ(startPoint(r.inside, 0), Point2(10, 5));
        EXPECT_EQ(endPoint(r.inside, 0), Point2(8, 5));
        EXPECT_EQ(r.outside->prims.size(), 2);
    }
}

TEST_F(PathSplit, CubicIsCutIntoCurvePieces)
{
    PathPtr cutter = squarePath(0, 0, 10);
    PathShape arc;
    // The curve rises to y = 0.25 * 5 + 0.75 * 9 = 8, below the cutter's top at 10, so it crosses
    // only the sides x = 0 and x = 10 and falls into three pieces.
    appendCubic(arc, {-5, 5}, {0, 9}, {10, 9}, {15, 5});
    SplitResult r;
    split(&arc, cutter.get(), r);
    ASSERT_TRUE(r.divided);
    ASSERT_EQ(r.inside->prims.size(), 1);
    ASSERT_EQ(r.outside->prims.size(), 2);
    EXPECT_EQ(r.inside->prims.at(0).type, Prim::Cubic);
    EXPECT_NEAR(startPoint(r.inside, 0).x, 0.0f, 1e-3);
    EXPECT_NEAR(endPoint(r.inside, 0).x, 10.0f, 1e-3);
    // The pieces together are as long as the curve.
    EXPECT_NEAR(r.inside->length(nullptr) + r.outside->length(nullptr), arc.length(nullptr), 0.01);
    // The curve's own end must come through unchanged, hence the exact comparison; only the
    // computed cut points get a tolerance.
    EXPECT_EQ(r.outside->verts.at(r.outside->prims.last().end).x, 15.0f);
}

TEST_F(PathSplit, SquareAcrossTheCutter)
{
    PathPtr cutter = squarePath(0, 0, 10);
    PathPtr sq = squarePath(5, 5, 10);
    SplitResult r;
    split(sq.get(), cutter.get(), r);
    ASSERT_TRUE(r.divided);
    // Only the corner (5, 5) with 5 units of each adjoining side lies in the cutter, which gives
    // 10 of the outline's 40.
    EXPECT_NEAR(r.inside->length(nullptr), 10.0, 1e-5);
    EXPECT_NEAR(r.outside->length(nullptr), 30.0, 1e-5);
    // Connected pieces share their vertices.
    EXPECT_EQ(r.inside->verts.size(), 4);
    // Four outside prims in a row need five vertices. The two inside prims come first and last
    // along the outline and aren't joined across its start, so the corner (5, 5) is stored twice
    // and the inside has four.
    EXPECT_EQ(r.outside->verts.size(), 5);
    EXPECT_EQ(r.outside->prims.size(), 4);
}

TEST_F(PathSplit, LineAcrossARaisedQuadratic)
{
    PathPtr cutter = dippedSquare();
    PathPtr line = polyPath({{2, 6.5f}, {8, 6.5f}}, false);
    SplitResult r;
    split(line.get(), cutter.get(), r);
    ASSERT_TRUE(r.divided);
    // The line leaves the cutter where the curve dips below it and enters again further on, so the
    // inside holds the two ends of the line and the outside its middle.
    ASSERT_EQ(r.inside->prims.size(), 2);
    ASSERT_EQ(r.outside->prims.size(), 1);
    // The curve passes y = 6.5 where 16t² - 16t + 3.5 = 0, at x = 10 - 10t.
    const float t = (16.0f - std::sqrt(256.0f - 224.0f)) / 32.0f;
    // t is the smaller root, about 0.323. The other root is 1 - t, whose x is 10 - 10(1 - t) =
    // 10t, about 3.23, and that is the crossing the line meets first from the left.
    EXPECT_NEAR(endPoint(r.inside, 0).x, 10.0f * t, 1e-3);
    EXPECT_NEAR(startPoint(r.outside, 0).x, 10.0f * t, 1e-3);
}

// A moved path's pieces keep its transform and land where it was cut.
TEST_F(PathSplit, MovedPathsPiecesStayInPlace)
{
    PathPtr cutter = squarePath(0, 0, 10);
    PathPtr line = polyPath({{5, 9}, {15, 9}, {15, 20}}, false);
    line->transform.translate(Point2(0, -4)); // world y 5, then up to 16
    SplitResult r;
    split(line.get(), cutter.get(), r);
    ASSERT_TRUE(r.divided);
    // The shift stays in the transform, so the pieces must store points in the source's own
    // coordinates, at y = 9. Points stored at world y = 5 would be shifted again and land at 1.
    EXPECT_EQ(r.inside->transform.f, line->transform.f);
    const Rect2 in = r.inside->bounds();
    EXPECT_NEAR(in.x, 5.0f, 1e-4);
    EXPECT_NEAR(in.y, 5.0f, 1e-4);
    EXPECT_NEAR(in.height, 0.0f, 1e-4);
    EXPECT_NEAR(in.right(), 10.0f, 1e-4);
    const Rect2 out = r.outside->bounds();
    EXPECT_NEAR(out.x, 10.0f, 1e-4);
    EXPECT_NEAR(out.y, 5.0f, 1e-4);
    EXPECT_NEAR(out.top(), 16.0f, 1e-4);
}
