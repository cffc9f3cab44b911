#include "geometry/overlap/overlapremover.h"
#include "geometry/overlap/overlapsearch.h"

#include "model/shapes/groupshape.h"
#include "support/fakeprogressdialogs.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Segments of a path as coordinates, for comparing what is left.
using Segment = std::tuple<float, float, float, float>;

std::vector<Segment> segments(const PathShape &p)
{
    std::vector<Segment> out;
    for (const Prim &q : p.prims) {
        const Vert &a = p.verts.at(q.start);
        const Vert &b = p.verts.at(q.end);
        out.emplace_back(a.x, a.y, b.x, b.y);
    }
    return out;
}

PathPtr segment(Point2 a, Point2 b)
{
    return polyPath({a, b}, false);
}

class OverlapTest : public ShapeTest
{
protected:
    void TearDown() override
    {
        owned.clear();
        ShapeTest::TearDown();
    }

    // Owns the paths and lists them in order.
    PathShape *add(PathPtr p)
    {
        owned.push_back(std::move(p));
        remover.shapes.append(owned.back().get());
        return owned.back().get();
    }

    std::vector<PathPtr> owned;
    OverlapRemover remover;
};

constexpr float kTolerance = 0.025f;

} // namespace

// One line of each shape, the earlier one first: what the later one keeps.
TEST_F(OverlapTest, RemovingFormKeepsEachStretchOnce)
{
    struct Case
    {
        const char *name;
        Point2 a0, a1, b0, b1;
        std::vector<Segment> earlierLeft, laterLeft;
    };
    const std::vector<Case> cases = {
        {"same segment", {0, 0}, {10, 0}, {0, 0}, {10, 0}, {{0, 0, 10, 0}}, {}},
        {"reversed", {0, 0}, {10, 0}, {10, 0}, {0, 0}, {{0, 0, 10, 0}}, {}},
        {"ends 0.02 apart", {0, 0}, {10, 0}, {0, 0.02f}, {10, 0.02f}, {{0, 0, 10, 0}}, {}},
        {"ends 0.03 apart", {0, 0}, {10, 0}, {0, 0.03f}, {10, 0.03f}, {{0, 0, 10, 0}},
         {{0, 0.03f, 10, 0.03f}}},
        {"earlier spans later", {0, 0}, {10, 0}, {2, 0}, {8, 0}, {{0, 0, 10, 0}}, {}},
        {"earlier inside later", {2, 0}, {8, 0}, {0, 0}, {10, 0}, {}, {{0, 0, 10, 0}}},
        {"overlap at later's start", {0, 0}, {6, 0}, {4, 0}, {10, 0}, {{0, 0, 6, 0}},
         {{6, 0, 10, 0}}},
        {"overlap at later's end", {4, 0}, {10, 0}, {0, 0}, {6, 0}, {{4, 0, 10, 0}},
         {{0, 0, 4, 0}}},
        {"reversed overlap", {6, 0}, {0, 0}, {4, 0}, {10, 0}, {{6, 0, 0, 0}}, {{6, 0, 10, 0}}},
        {"zero-length later on the line", {0, 0}, {10, 0}, {5, 0}, {5, 0}, {{0, 0, 10, 0}},
         {{5, 0, 5, 0}}},
        {"parallel, apart", {0, 0}, {10, 0}, {0, 1}, {10, 1}, {{0, 0, 10, 0}}, {{0, 1, 10, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        owned.clear();
        remover.shapes.clear();
        PathShape *a = add(segment(c.a0, c.a1));
        PathShape *b = add(segment(c.b0, c.b1));
        removeOverlappingLines(remover, kTolerance, nullptr, 0, 1);
        EXPECT_EQ(segments(*a), c.earlierLeft);
        EXPECT_EQ(segments(*b), c.laterLeft);
        EXPECT_TRUE(remover.found.isEmpty());
    }
}

TEST_F(OverlapTest, SharedEdgeOfTwoSquaresGoesFromTheLaterOne)
{
    for (const bool sameDirection : {true, false}) {
        SCOPED_TRACE(sameDirection);
        owned.clear();
        remover.shapes.clear();
        PathShape *left = add(squarePath(0, 0, 10));
        // Counter-clockwise it runs down the shared edge, clockwise up.
        PathShape *right = add(squarePath(10, 0, 10, !sameDirection));
        removeOverlappingLines(remover, kTolerance, nullptr, 0, 1);
        EXPECT_EQ(left->prims.size(), 4);
        ASSERT_EQ(right->prims.size(), 3);
        for (const auto &[x0, y0, x1, y1] : segments(*right))
            EXPECT_FALSE(x0 == 10 && x1 == 10);
        // The opened square runs from one end of the gap to the other.
        EXPECT_FALSE(right->isMultiPart());
    }
}

// Each inner edge of a 3 x 3 grid of separate boxes survives once.
TEST_F(OverlapTest, GridOfBoxesKeepsEveryEdgeOnce)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            add(squarePath(c * 10.0f, r * 10.0f, 10));
    removeOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    std::multiset<Segment> edges;
    for (const PathPtr &p : owned)
        for (auto [x0, y0, x1, y1] : segments(*p)) {
            if (std::tie(x1, y1) < std::tie(x0, y0)) {
                std::swap(x0, x1);
                std::swap(y0, y1);
            }
            edges.insert({x0, y0, x1, y1});
        }
    // 3 rows of 4 vertical edges and 4 rows of 3 horizontal ones.
    EXPECT_EQ(edges.size(), 24u);
    for (const Segment &e : edges)
        EXPECT_EQ(edges.count(e), 1u);
}

TEST_F(OverlapTest, EarlierPrimitivesInsideALaterEdgeGoAndTheScanRestarts)
{
    PathShape *a = add(polyPath({{2, 0}, {4, 0}, {6, 0}, {6, 5}}, false));
    PathShape *b = add(segment({0, 0}, {10, 0}));
    removeOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    EXPECT_EQ(segments(*a), (std::vector<Segment>{{6, 0, 6, 5}}));
    EXPECT_EQ(segments(*b), (std::vector<Segment>{{0, 0, 10, 0}}));
}

TEST_F(OverlapTest, PrimitivesOfOneShapeNeverRemoveEachOther)
{
    PathShape *a = add(polyPath({{0, 0}, {10, 0}, {0, 0}, {5, 0}}, false));
    removeOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    EXPECT_EQ(a->prims.size(), 3);
    findOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    EXPECT_TRUE(remover.found.isEmpty());
}

TEST_F(OverlapTest, ProgressAfterEachShapeWithAPath)
{
    FakeProgressDialogs fake;
    add(segment({0, 0}, {1, 0}));
    GroupShape group; // no path: skipped, no progress
    remover.shapes.append(&group);
    add(segment({0, 1}, {1, 1}));
    for (const bool removing : {true, false}) {
        std::unique_ptr<Progress> progress = openProgressDialog({});
        if (removing)
            removeOverlappingLines(remover, kTolerance, progress.get(), 10, 100);
        else
            findOverlappingLines(remover, kTolerance, progress.get(), 10, 100);
        EXPECT_EQ(fake.dialogs.back().values, (std::vector<int>{10, 70}));
    }

    OverlapRemover empty;
    std::unique_ptr<Progress> progress = openProgressDialog({});
    findOverlappingLines(empty, kTolerance, progress.get(), 0, 100);
    removeOverlappingLines(empty, kTolerance, progress.get(), 0, 100);
    EXPECT_TRUE(fake.dialogs.back().values.empty());
    EXPECT_TRUE(empty.found.isEmpty());
}

TEST_F(OverlapTest, BadCoordinatesAndTolerancesChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    PathShape *a = add(segment({0, 0}, {10, 0}));
    PathShape *b = add(segment({0, 0}, {10, 0}));
    PathShape *c = add(segment({nan, 0}, {10, 0}));
    PathShape *d = add(segment({0, 0}, {inf, 0}));
    for (const float tolerance : {nan, inf, -1.0f}) {
        removeOverlappingLines(remover, tolerance, nullptr, 0, 1);
        findOverlappingLines(remover, tolerance, nullptr, 0, 1);
        EXPECT_TRUE(remover.found.isEmpty());
    }
    for (PathShape *p : {a, b, c, d})
        EXPECT_EQ(p->prims.size(), 1);
    // A huge tolerance still reaches the grid's cells in range.
    findOverlappingLines(remover, 1e30f, nullptr, 0, 1);
    removeOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    EXPECT_TRUE(b->prims.isEmpty());
}

// ---- the detecting form ----

TEST_F(OverlapTest, SharedEdgeIsRecordedForTheEarlierShapeOnly)
{
    struct Case
    {
        const char *name;
        bool sameDirection;
    };
    for (const Case &c : {Case{"same direction", true}, Case{"reversed", false}}) {
        SCOPED_TRACE(c.name);
        owned.clear();
        remover.shapes.clear();
        PathShape *left = add(squarePath(0, 0, 10));
        add(squarePath(10, 0, 10, !c.sameDirection));
        findOverlappingLines(remover, kTolerance, nullptr, 0, 1);
        ASSERT_EQ(remover.found.size(), 1);
        EXPECT_EQ(remover.found.at(0).shape, left);
        EXPECT_EQ(remover.found.at(0).primitives, (QList<int32_t>{1}));
        EXPECT_EQ(left->prims.size(), 4); // nothing changed
    }
}

// Two identical lines: before the mend the later one was recorded as well,
// and Delete Overlapping Lines took the edge out of both.
TEST_F(OverlapTest, IdenticalLinesAreRecordedOnce)
{
    PathShape *first = add(segment({0, 0}, {10, 0}));
    add(segment({0, 0}, {10, 0}));
    add(segment({10, 0}, {0, 0}));
    findOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    ASSERT_EQ(remover.found.size(), 2);
    EXPECT_EQ(remover.found.at(0).shape, first);
    // The second copy still has a third, later one to leave the edge to.
    EXPECT_EQ(remover.found.at(1).shape, remover.shapes.at(1));
}

TEST_F(OverlapTest, ShorterLineInsideALongerOneIsRecordedWhicheverComesFirst)
{
    for (const bool shortFirst : {true, false}) {
        owned.clear();
        remover.shapes.clear();
        PathShape *shortLine = nullptr;
        if (shortFirst)
            shortLine = add(segment({2, 0}, {8, 0}));
        add(segment({0, 0}, {10, 0}));
        if (!shortFirst)
            shortLine = add(segment({2, 0}, {8, 0}));
        findOverlappingLines(remover, kTolerance, nullptr, 0, 1);
        ASSERT_EQ(remover.found.size(), 1);
        EXPECT_EQ(remover.found.at(0).shape, shortLine);
    }
}

TEST_F(OverlapTest, CurvesAreMatchedByTheirControlPoints)
{
    struct Case
    {
        const char *name;
        bool secondIsCubic;
        Point2 c1, c2;
        bool recorded;
    };
    const std::vector<Case> cases = {
        {"cubic and line with matching ends", false, {}, {}, false},
        {"two cubics, other controls", true, {3, 6}, {7, 6}, false},
        {"two equal cubics", true, {3, 5}, {7, 5}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        owned.clear();
        remover.shapes.clear();
        auto curve = std::make_unique<PathShape>();
        appendCubic(*curve, {0, 0}, {3, 5}, {7, 5}, {10, 0});
        PathShape *first = add(std::move(curve));
        if (c.secondIsCubic) {
            auto other = std::make_unique<PathShape>();
            appendCubic(*other, {0, 0}, c.c1, c.c2, {10, 0});
            add(std::move(other));
        } else {
            add(segment({0, 0}, {10, 0}));
        }
        findOverlappingLines(remover, kTolerance, nullptr, 0, 1);
        ASSERT_EQ(remover.found.size(), c.recorded ? 1 : 0);
        if (c.recorded) {
            EXPECT_EQ(remover.found.at(0).shape, first);
        }
    }
}

// A line on a curve's chord lies off the curve, so Delete Overlapping Lines
// must not take it.
TEST_F(OverlapTest, LineOnACurvesChordIsNotRecorded)
{
    auto curve = std::make_unique<PathShape>();
    appendCubic(*curve, {0, 0}, {3, 5}, {7, 5}, {10, 0});
    add(std::move(curve));
    add(segment({2, 0}, {8, 0}));
    findOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    EXPECT_TRUE(remover.found.isEmpty());
}

TEST_F(OverlapTest, DetectingFormComparesInWorldCoordinates)
{
    PathShape *first = add(segment({0, 0}, {10, 0}));
    // Drawn 5 mm up, placed back on the first line by its group.
    auto *moved = segment({0, 5}, {10, 5}).release();
    GroupShape group;
    group.addChild(moved, true);
    group.setTransform(Matrix2::fromTranslation({0, -5}));
    remover.shapes.append(moved);
    // Drawn on the first line, moved off it by its own transform.
    PathShape *off = add(segment({0, 0}, {10, 0}));
    off->setTransform(Matrix2::fromTranslation({0, 3}));
    findOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    ASSERT_EQ(remover.found.size(), 1);
    EXPECT_EQ(remover.found.at(0).shape, first);
}

TEST_F(OverlapTest, DeleteOverlappingLinesSearchReturnsRealRecords)
{
    PathShape *left = add(squarePath(0, 0, 10));
    add(squarePath(10, 0, 10));
    QList<OverlapRecord> out;
    runOverlapSearch(remover, out, 0.025f, nullptr, 0, 1);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.at(0).shape, left);
    EXPECT_EQ(out.at(0).primitives, (QList<int32_t>{1}));
}
