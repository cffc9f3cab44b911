#include "geometry/offset/shapeoffsetter.h"

#include "app/core/debuglog.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathtree.h"
#include "model/shapes/pathfixtures.h"
#include "model/shapes/shapetestsupport.h"
#include "support/fakeprogressdialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>
#include <vector>

using ShapeOffsetterTest = ShapeTest;

namespace {

QList<Shape *> children(Shape *s)
{
    QList<Shape *> out;
    if (s && s->type() == ShapeType::Group)
        for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = GroupShape::nextSibling(c))
            out.append(c);
    return out;
}

float areaOf(Shape *s)
{
    return ShapeOffsetter::totalArea(s);
}

// Turns the debug flag on for a test and back off after it.
class DebugFlagOn
{
public:
    DebugFlagOn() : m_was(debugLogFlag.load()) { debugLogFlag = true; }
    ~DebugFlagOn() { debugLogFlag = m_was; }

private:
    bool m_was;
};

bool anyLineStartsWith(const QStringList &lines, const char *prefix)
{
    for (const QString &l : lines)
        if (l.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// A progress sink that reports a cancel from the start.
class CancelledProgress : public Progress
{
public:
    void setValue(int) override {}
    bool wasCanceled() const override { return true; }
};

} // namespace

TEST_F(ShapeOffsetterTest, OffsetZeroWithMitresWeldsOverlappingShapes)
{
    PathPtr a = squarePath(0, 0, 10);
    PathPtr b = squarePath(5, 0, 10);
    ShapeOffsetter o;
    o.shapes = {a.get(), b.get()};
    o.cornerStyle = OffsetCorner_Mitre;
    o.compute(false, 1);
    ASSERT_TRUE(o.result);
    ASSERT_EQ(o.result->type(), ShapeType::Path);
    EXPECT_NEAR(areaOf(o.result.get()), 150.0f, 0.01f);
    const Rect2 box = o.result->bounds();
    EXPECT_NEAR(box.width, 15.0f, 0.001f);
    EXPECT_NEAR(box.height, 10.0f, 0.001f);
    // The input is read, never changed.
    EXPECT_NEAR(a->signedArea(nullptr), 100.0f, 0.001f);
}

TEST_F(ShapeOffsetterTest, CornerAndEndStylesReachTheEngine)
{
    const float pi = 3.14159265f;
    struct Case
    {
        int style;
        bool closed;
        float area;
    } cases[] = {
        {OffsetCorner_Round, true, 140.0f + pi},
        {OffsetCorner_Square, true, 144.0f - 4.0f * (std::sqrt(2.0f) - 1.0f) * (std::sqrt(2.0f) - 1.0f)},
        {OffsetCorner_Mitre, true, 144.0f},
        {OffsetCorner_Round, false, 20.0f + pi},
        {OffsetCorner_Square, false, 24.0f},
        {OffsetCorner_Mitre, false, 20.0f},
    };
    for (const Case &c : cases) {
        PathPtr p = c.closed ? squarePath(0, 0, 10) : polyPath({{0, 0}, {10, 0}}, false);
        ShapeOffsetter o;
        o.shapes = {p.get()};
        o.distance = 1.0f;
        o.cornerStyle = c.style;
        o.compute(false, 0);
        ASSERT_TRUE(o.result) << c.style << c.closed;
        EXPECT_NEAR(areaOf(o.result.get()), c.area, 0.02f) << c.style << c.closed;
    }
}

TEST_F(ShapeOffsetterTest, RepeatedShrinkGivesInnermostFirstAndEnds)
{
    PathPtr square = squarePath(0, 0, 10);
    DebugFlagOn debug;
    DebugCapture capture;
    ShapeOffsetter o;
    o.shapes = {square.get()};
    o.distance = -3.0f;
    o.cornerStyle = OffsetCorner_Mitre;
    o.repeat = true;
    o.compute(false, 0);
    ASSERT_TRUE(o.result);
    ASSERT_EQ(o.result->type(), ShapeType::Group);
    const QList<Shape *> steps = children(o.result.get());
    ASSERT_EQ(steps.size(), 2); // the step at -6 mm is empty
    EXPECT_NEAR(areaOf(steps[0]), 16.0f, 0.01f);
    EXPECT_NEAR(steps[0]->bounds().x, 3.0f, 0.001f);
    EXPECT_NEAR(areaOf(steps[1]), 100.0f, 0.01f);
    EXPECT_TRUE(anyLineStartsWith(capture.lines(), "Offset prep:"));
    EXPECT_TRUE(anyLineStartsWith(capture.lines(), "Offset post-sort took:"));
    for (const QString &l : capture.lines())
        if (l.startsWith(QLatin1String("Offset prep:"))) {
            EXPECT_TRUE(l.contains(QLatin1String("compute:")));
            EXPECT_TRUE(l.contains(QLatin1String("build:")));
        }

    o.reverseOrder = true;
    o.compute(false, 0);
    const QList<Shape *> reversed = children(o.result.get());
    ASSERT_EQ(reversed.size(), 2);
    EXPECT_NEAR(areaOf(reversed[0]), 100.0f, 0.01f);
}

// A distance that does not shrink, or one too fine to move the integer grid,
// would repeat the same contour for ever.
TEST_F(ShapeOffsetterTest, RepeatEndsWhenTheSeriesCannotShrink)
{
    const float distances[] = {0.0f, 1.0f, -1e-6f};
    for (float d : distances) {
        PathPtr square = squarePath(0, 0, 10);
        ShapeOffsetter o;
        o.shapes = {square.get()};
        o.distance = d;
        o.cornerStyle = OffsetCorner_Mitre;
        o.repeat = true;
        o.compute(false, 0);
        ASSERT_TRUE(o.result) << d;
        const QList<Shape *> steps = children(o.result.get());
        ASSERT_EQ(steps.size(), 1) << d;
        EXPECT_NEAR(areaOf(steps[0]), 100.0f, 0.01f) << d;
    }
}

TEST_F(ShapeOffsetterTest, CancelStopsTheSeriesAfterTheCurrentStep)
{
    PathPtr square = squarePath(0, 0, 10);
    CancelledProgress cancelled;
    ShapeOffsetter o;
    o.shapes = {square.get()};
    o.distance = -1.0f;
    o.repeat = true;
    o.progress = &cancelled;
    o.compute(false, 0);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(children(o.result.get()).size(), 1);
}

// A preview nobody waits for any more: raised before the work (as a newer
// value raises it while the work runs), it ends a single offset and a
// series with no result at all, not a part of one.
TEST_F(ShapeOffsetterTest, ARaisedCancelEndsTheComputationWithNoResult)
{
    for (bool repeat : {false, true}) {
        PathPtr square = squarePath(0, 0, 10);
        std::atomic_bool cancel{true};
        ShapeOffsetter o;
        o.shapes = {square.get()};
        o.distance = -1.0f;
        o.repeat = repeat;
        o.cancel = &cancel;
        o.compute(false, 0);
        EXPECT_FALSE(o.result) << repeat;
        cancel = false;
        o.compute(false, 0);
        EXPECT_TRUE(o.result) << repeat;
    }
}

// Memory running out in the engine at the fourth step of a series of 1 mm
// rings in a 20 mm square: the three rings made are not the offset asked
// for, and the computation has no result at all.
TEST_F(ShapeOffsetterTest, ASeriesCutShortByMemoryHasNoResult)
{
    PathPtr square = squarePath(0, 0, 20);
    ShapeOffsetter o;
    o.shapes = {square.get()};
    o.distance = -1.0f;
    o.cornerStyle = OffsetCorner_Mitre;
    o.repeat = true;
    ShapeOffsetter::engineFaultHook = [](int step) {
        if (step == 3)
            throw std::bad_alloc();
    };
    o.compute(false, 0);
    ShapeOffsetter::engineFaultHook = nullptr;
    EXPECT_TRUE(o.outOfMemory);
    EXPECT_FALSE(o.result);
    // The same series with memory to spare: ten rings.
    o.compute(false, 0);
    EXPECT_FALSE(o.outOfMemory);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(children(o.result.get()).size(), 10);
}

TEST_F(ShapeOffsetterTest, ArcToleranceFollowsTheDistance)
{
    const struct
    {
        float distance;
        double arcTolerance;
    } cases[] = {{-0.1f, 0.8}, {0.1f, 0.8}, {0.2f, 2.0}, {5.0f, 2.0}};
    PathPtr square = squarePath(0, 0, 10);
    ShapeOffsetter o;
    EXPECT_DOUBLE_EQ(o.engine.MiterLimit, 2.0);
    EXPECT_DOUBLE_EQ(o.engine.ArcTolerance, 0.25);
    o.shapes = {square.get()};
    for (const auto &c : cases) {
        o.distance = c.distance;
        o.compute(false, 0);
        EXPECT_DOUBLE_EQ(o.engine.ArcTolerance, c.arcTolerance) << c.distance;
        EXPECT_DOUBLE_EQ(o.engine.MiterLimit, 10.0);
    }
}

// Both contours drawn counter-clockwise: only the tree's orientation makes
// the inner one a hole.
TEST_F(ShapeOffsetterTest, RingIsOrientedSoThatGrowingShrinksTheHole)
{
    PathPtr ring = squarePath(0, 0, 20);
    PathPtr hole = squarePath(5, 5, 10);
    ring->appendPath(*hole);
    ShapeOffsetter o;
    o.shapes = {ring.get()};
    o.distance = 1.0f;
    o.cornerStyle = OffsetCorner_Mitre;
    o.compute(false, 0);
    ASSERT_TRUE(o.result);
    const QList<Shape *> parts = children(o.result.get());
    ASSERT_EQ(parts.size(), 2);
    EXPECT_NEAR(areaOf(o.result.get()), 22.0f * 22.0f - 8.0f * 8.0f, 0.01f);

    o.outerOnly = true;
    o.compute(false, 0);
    ASSERT_TRUE(o.result);
    ASSERT_EQ(o.result->type(), ShapeType::Path);
    EXPECT_NEAR(areaOf(o.result.get()), 22.0f * 22.0f, 0.01f);
}

TEST_F(ShapeOffsetterTest, PreparationIsKeptBetweenComputes)
{
    FakeProgressDialogs fake;
    PathPtr square = squarePath(0, 0, 10);
    ShapeOffsetter o;
    o.shapes = {square.get()};
    o.distance = 1.0f;
    o.cornerStyle = OffsetCorner_Mitre;
    o.compute(false, 0);
    ASSERT_EQ(fake.dialogs.size(), 1u);
    const FakeDialogRecord &d = fake.dialogs[0];
    EXPECT_EQ(d.context, "CutBuilder");
    EXPECT_EQ(d.label, "Computing Inner/Outer shapes...");
    EXPECT_EQ(d.minimum, 0);
    EXPECT_EQ(d.maximum, 1000);
    EXPECT_EQ(d.minimumWidth, 300);
    EXPECT_EQ(d.minimumDurationMs, 300);
    EXPECT_FALSE(d.cancelButton);
    ASSERT_FALSE(d.values.empty());
    EXPECT_EQ(d.values.back(), 1000);
    const PathTree *tree = o.tree.get();
    EXPECT_FLOAT_EQ(o.cachedTolerance, std::min(outputTolerance(), 0.03125f));

    // Another distance and another style reuse the paths and the tree; only
    // the style re-feeds the engine.
    o.distance = 2.0f;
    o.compute(false, 0);
    EXPECT_NEAR(areaOf(o.result.get()), 196.0f, 0.01f);
    o.cornerStyle = OffsetCorner_Round;
    o.compute(false, 0);
    EXPECT_NEAR(areaOf(o.result.get()), 180.0f + 4.0f * 3.14159265f, 0.05f);
    EXPECT_EQ(o.fedJoinType, int(ClipperLib::jtRound));
    // A style outside the table keeps the types in place.
    o.cornerStyle = 7;
    o.compute(false, 0);
    EXPECT_EQ(o.joinType, int(ClipperLib::jtRound));
    EXPECT_EQ(fake.dialogs.size(), 1u);
    EXPECT_EQ(o.tree.get(), tree);

    // Another tolerance prepares anew.
    o.compute(true, 0);
    EXPECT_FLOAT_EQ(o.cachedTolerance, 0.125f);
    EXPECT_EQ(fake.dialogs.size(), 2u);

    ShapeOffsetter plain;
    plain.shapes = {square.get()};
    plain.skipInnerOuter = true;
    plain.compute(false, 0);
    EXPECT_EQ(fake.dialogs.size(), 2u);
    EXPECT_FALSE(plain.tree);
    EXPECT_NEAR(areaOf(plain.result.get()), 100.0f, 0.01f);
}

TEST_F(ShapeOffsetterTest, ResultTakesTheLayerWithMostPaths)
{
    LayerPaletteEntry entryA, entryB;
    entryA.index = 1;
    entryB.index = 4;
    CutSetting layerA, layerB;
    layerA.setPaletteEntry(&entryA);
    layerB.setPaletteEntry(&entryB);
    PathPtr a = squarePath(0, 0, 10);
    PathPtr b = squarePath(20, 0, 10);
    PathPtr c = squarePath(40, 0, 10);
    a->layer = &layerA;
    b->layer = &layerB;
    c->layer = &layerB;
    ShapeOffsetter o;
    o.shapes = {a.get(), b.get(), c.get()};
    o.compute(false, 0);
    const QList<Shape *> parts = children(o.result.get());
    ASSERT_EQ(parts.size(), 3);
    for (Shape *p : parts)
        EXPECT_EQ(p->layer, &layerB);
    ASSERT_GE(o.layerCounts.size(), 5);
    EXPECT_EQ(o.layerCounts[1], 1);
    EXPECT_EQ(o.layerCounts[4], 2);

    // Re-feeding counts afresh, so the offset paths alone decide.
    o.outerOnly = true;
    o.compute(false, 0);
    EXPECT_EQ(o.layerCounts[4], 2);
}

TEST_F(ShapeOffsetterTest, BadInputIsDroppedWithoutHarm)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    PathPtr good = squarePath(0, 0, 10);
    PathPtr notANumber = polyPath({{50, 50}, {nan, 50}, {60, 60}, {50, 60}}, true);
    PathPtr infinite = polyPath({{70, 70}, {inf, 70}, {80, 80}}, true);
    // Far beyond the 32-bit range of the engine's units: clamped there.
    PathPtr huge = polyPath({{0, 20}, {1e9f, 20}, {1e9f, 30}, {0, 30}}, true);
    DebugFlagOn debug;
    DebugCapture capture;
    ShapeOffsetter o;
    o.shapes = {nullptr, good.get(), notANumber.get(), infinite.get(), huge.get()};
    o.cornerStyle = OffsetCorner_Mitre;
    o.compute(false, 0);
    ASSERT_TRUE(o.result);
    const Rect2 box = o.result->bounds();
    EXPECT_TRUE(std::isfinite(box.width) && std::isfinite(box.height));
    EXPECT_NEAR(box.x + box.width, 2147483647.0 / 2048.0, 0.1);

    // Flattening already drops such points; fed directly, the contour goes.
    o.engine.Clear();
    o.feedShape(notANumber.get());
    o.feedShape(good.get());
    ClipperLib::Paths fed;
    o.engine.Execute(fed, 0.0);
    EXPECT_EQ(fed.size(), 1u);
    EXPECT_TRUE(anyLineStartsWith(capture.lines(), "Offset: contour"));

    // A distance beyond the range gives nothing rather than garbage.
    o.distance = 1e30f;
    o.compute(false, 0);
    EXPECT_FALSE(o.result);
    o.distance = nan;
    o.compute(false, 0);
    EXPECT_FALSE(o.result);
    o.repeat = true;
    o.compute(false, 0);
    EXPECT_FALSE(o.result);

    ShapeOffsetter empty;
    empty.compute(false, 1);
    EXPECT_FALSE(empty.result);
}

// The last contour ends at (4, 4) heading down: a start 1.1 mm further down
// wins over one 1 mm to the side. Nested groups are opened and paths
// without primitives dropped.
TEST_F(ShapeOffsetterTest, SortStartsEachContourWhereTheLastOneLeftOff)
{
    auto group = std::make_unique<GroupShape>();
    auto nested = new GroupShape;
    PathShape *inner = squarePath(4, 4, 2).release();
    PathShape *outer =
        polyPath({{0, 0}, {4, 2.9f}, {10, 0}, {10, 10}, {0, 10}, {3, 4}}, true).release();
    nested->addChild(inner, false);
    nested->addChild(new PathShape, false);
    group->addChild(outer, false);
    group->addChild(nested, false);
    PathPtr apart = squarePath(30, 0, 5);
    group->addChild(apart.release(), false);

    ShapeOffsetter o;
    o.sortResults(group.get());
    const QList<Shape *> order = children(group.get());
    ASSERT_EQ(order.size(), 3);
    EXPECT_EQ(order[0], inner);
    EXPECT_EQ(order[1], outer);
    const Prim &start = outer->prims.first();
    EXPECT_EQ(outer->vertexPoint(start.start).x, 4.0f);
    EXPECT_EQ(outer->vertexPoint(start.start).y, 2.9f);
    EXPECT_TRUE(outer->isClosed());
    // The first contour keeps its start.
    EXPECT_EQ(inner->vertexPoint(inner->prims.first().start).x, 4.0f);
    EXPECT_EQ(inner->vertexPoint(inner->prims.first().start).y, 4.0f);
}

namespace {

// Closed outlines of straight lines only, so flattening hands them on as they
// are: a grid of squares like the offset bench's, a ring with a hole, a
// 48-gon and a concave L.
struct EngineComparisonDesign
{
    std::vector<PathPtr> owned;
    QList<Shape *> shapes;
    ClipperLib::Paths polygons; // the same outlines in engine units

    void addPolygon(const QList<Point2> &pts, bool hole, PathShape *into = nullptr)
    {
        ClipperLib::Path poly;
        for (const Point2 &q : pts)
            poly.emplace_back(ClipperLib::cInt(std::llround(double(q.x) * ShapeOffsetter::kScale)),
                              ClipperLib::cInt(std::llround(double(q.y) * ShapeOffsetter::kScale)));
        // Material anticlockwise, holes clockwise, as the engine reads them.
        if (ClipperLib::Orientation(poly) == hole)
            std::reverse(poly.begin(), poly.end());
        polygons.push_back(poly);

        auto p = std::make_unique<PathShape>();
        for (const Point2 &q : pts)
            p->verts.append(Vert(q.x, q.y));
        const int n = int(pts.size());
        for (int i = 0; i < n; ++i)
            p->prims.append(Prim(Prim::Line, i, (i + 1) % n));
        if (into) {
            into->appendPath(*p);
            return;
        }
        shapes.append(p.get());
        owned.push_back(std::move(p));
    }

    EngineComparisonDesign()
    {
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const float x0 = x * 6.0f, y0 = y * 6.0f;
                addPolygon({{x0, y0}, {x0 + 4, y0}, {x0 + 4, y0 + 4}, {x0, y0 + 4}}, false);
            }
        addPolygon({{100, 0}, {120, 0}, {120, 20}, {100, 20}}, false);
        addPolygon({{105, 5}, {105, 15}, {115, 15}, {115, 5}}, true, owned.back().get());
        QList<Point2> gon;
        for (int i = 0; i < 48; ++i) {
            const double a = 2.0 * std::numbers::pi * i / 48.0;
            gon.append(Point2(float(150.0 + 10.0 * std::cos(a)), float(30.0 + 10.0 * std::sin(a))));
        }
        addPolygon(gon, false);
        addPolygon({{0, 80}, {30, 80}, {30, 86}, {8, 86}, {8, 110}, {0, 110}}, false);
    }
};

struct Outlines
{
    double area = 0.0; // mm², holes counted against
    std::vector<int> vertexCounts;
};

void collectOutlines(Shape *s, Outlines &out)
{
    if (!s)
        return;
    if (s->type() == ShapeType::Group) {
        for (Shape *c : children(s))
            collectOutlines(c, out);
        return;
    }
    auto *p = s->toPath();
    ASSERT_TRUE(p);
    out.area += p->signedArea(nullptr);
    out.vertexCounts.push_back(int(p->verts.size()));
}

} // namespace

// The offsetter's whole road (flattening, tree, orientation, feeding,
// building the result) against one Execute of the engine on the same
// polygons: the same contours with the same vertex counts, and the area
// within 0.01 % (what remains is the float millimetres of the result).
TEST_F(ShapeOffsetterTest, MatchesOneEngineExecuteOnTheSamePolygons)
{
    const EngineComparisonDesign design;
    struct Case
    {
        float distance;
        int cornerStyle;
        ClipperLib::JoinType join;
        double arcTolerance; // engine units: finer below 0.2 mm
    };
    const Case cases[] = {
        {-0.5f, OffsetCorner_Round, ClipperLib::jtRound, 0.8},
        {0.1f, OffsetCorner_Round, ClipperLib::jtRound, 0.8},
        {1.0f, OffsetCorner_Round, ClipperLib::jtRound, 2.0},
        {0.7f, OffsetCorner_Square, ClipperLib::jtSquare, 2.0},
        {-0.3f, OffsetCorner_Mitre, ClipperLib::jtMiter, 0.8},
        {1.5f, OffsetCorner_Mitre, ClipperLib::jtMiter, 2.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " style " << c.cornerStyle);
        ShapeOffsetter o;
        o.shapes = design.shapes;
        o.distance = c.distance;
        o.cornerStyle = c.cornerStyle;
        o.compute(false, 0);
        ASSERT_TRUE(o.result);
        Outlines got;
        collectOutlines(o.result.get(), got);

        ClipperLib::ClipperOffset engine(10.0, c.arcTolerance);
        engine.AddPaths(design.polygons, c.join, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        engine.Execute(out, double(c.distance) * ShapeOffsetter::kScale);
        Outlines want;
        for (const ClipperLib::Path &p : out) {
            want.area += ClipperLib::Area(p) / (ShapeOffsetter::kScale * ShapeOffsetter::kScale);
            want.vertexCounts.push_back(int(p.size()));
        }

        ASSERT_FALSE(want.vertexCounts.empty());
        std::sort(got.vertexCounts.begin(), got.vertexCounts.end());
        std::sort(want.vertexCounts.begin(), want.vertexCounts.end());
        EXPECT_EQ(got.vertexCounts, want.vertexCounts);
        EXPECT_NEAR(std::fabs(got.area), std::fabs(want.area), std::fabs(want.area) * 1e-4);
    }
}
