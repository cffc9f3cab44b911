/*
 * Runs the finishing stage on small hand-built plans and checks the geometry it leaves in them.
 * The fixture puts its own prefs, laser and document into the global app state, adds items to
 * one-pass layers, and calls the stage through finish(), which works on the plan in place. Only
 * the start vertex test goes round the stage and offsets loose paths directly. Cylinder correction
 * is swapped, through its factory, for a stub that names a fixed band and logs what it is given,
 * so clipping can be checked without a real warp. Loops that reuse the plan clear it at the top of
 * each case.
 */
#include "job/finish/outputfinishing.h"

#include "geometry/deform/cylindercorrection.h"
#include "job/builder/cutbuilder.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include "job/jobtestsupport.h"
#include "model/shapes/pathfixtures.h"
#include "model/shapes/shapetestsupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Measures the straight distance between the end points, so it is a true length for lines only. A
// single point gives 0.
float primLength(const PathShape &p, int i)
{
    const Prim &q = p.prims.at(i);
    return (p.vertexPoint(q.end) - p.vertexPoint(q.start)).length();
}

float longestPrim(const PathShape &p)
{
    // A path without primitives gives 0 and so meets any upper bound; a check of the primitive
    // count has to go with it.
    float best = 0.0f;
    for (int i = 0; i < p.prims.size(); ++i)
        best = std::max(best, primLength(p, i));
    return best;
}

// Whether some primitive of p touches the x range (lo, hi) of a path on y = 0.
bool coversAny(const PathShape &p, float lo, float hi)
{
    for (const Prim &q : p.prims) {
        // Taking the smaller and larger x first makes the answer independent of the direction in
        // which the line runs.
        const float a = std::min(p.verts.at(q.start).x, p.verts.at(q.end).x);
        const float b = std::max(p.verts.at(q.start).x, p.verts.at(q.end).x);
        // Both comparisons are strict: a primitive that ends exactly at lo or starts exactly at hi
        // does not count as touching.
        if (b > lo && a < hi)
            return true;
    }
    return false;
}

// A sink that cancels at the given cancel check.
class CancelAt : public Progress
{
public:
    // n counts from 1, so CancelAt(1) cancels at the very first check.
    explicit CancelAt(int n) : m_n(n) {}
    void setValue(int) override {}
    // The count only grows, so once cancelled the sink stays cancelled. It is mutable because the
    // check is a const method.
    bool wasCanceled() const override { return ++m_checks >= m_n; }

private:
    int m_n;
    mutable int m_checks = 0;
};

// What the correction was made with and asked.
struct CorrectionLog
{
    // The start values differ from what the galvo test expects, so a value that never arrives
    // shows up. fieldSize starts at -1 because 0 is a real answer, expected when the device is not
    // a galvo.
    int made = 0;
    bool isGalvo = false;
    int32_t axis = -1;
    float diameter = 0.0f;
    bool convex = true;
    float focus = 0.0f;
    float fieldSize = -1.0f;
    // One entry for each warpShapes() call, holding the pointers and not copies. They are good for
    // comparing with the plan while its items live.
    QList<QList<Shape *>> warped;
};

// Takes the place of the real correction. With fits false it reports that the shapes do not fit
// and names the band min to max, which makes the stage clip. It keeps a reference to the log, so
// the log has to outlive it.
class TestCorrection : public CylinderCorrection
{
public:
    TestCorrection(CorrectionLog &log, bool fits, float min, float max)
        : CylinderCorrection(false, 0, 50.0f, true, 100.0f, 0.0f), m_log(log), m_fits(fits),
          m_min(min), m_max(max)
    {
    }
    bool rangeForShapes(const QList<Shape *> &, float &min, float &max) override
    {
        // A fitting answer leaves min and max as the caller set them.
        if (m_fits)
            return true;
        min = m_min;
        max = m_max;
        return false;
    }
    // Nothing is moved, so the bounds seen after finish() come from the clipping alone.
    void warpShapes(const QList<Shape *> &shapes) override { m_log.warped.append(shapes); }

private:
    CorrectionLog &m_log;
    bool m_fits;
    float m_min;
    float m_max;
};

class FinishTest : public JobTest
{
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        // The app state holds plain pointers to members of this fixture. The previous ones are
        // kept so that TearDown can put them back before these members die.
        m_previousPrefs = appState().prefs;
        m_previousDevice = appState().device;
        appState().prefs = &prefs;
        appState().device = &laser;
    }
    void TearDown() override
    {
        // The factories installed by the tests capture a log that is local to the test body and
        // gone by now, so they must not stay installed.
        setCylinderCorrectionFactory({});
        // The base TearDown compares the live shape count with the one from SetUp. The plan is a
        // member and would otherwise still hold its items at that moment, which would be reported
        // as leaks.
        plan.clear();
        appState().prefs = m_previousPrefs;
        appState().device = m_previousDevice;
        JobTest::TearDown();
    }

    // A one-pass layer copy owned by the plan.
    CutSetting *passLayer(int type)
    {
        auto *copy = new CutSetting;
        // Drops whatever passes a new setting starts with, so that subLayer(0) is the one pass the
        // test configures.
        copy->subLayers.clear();
        CutSubLayer s;
        s.type = type;
        copy->subLayers.append(s);
        plan.layers.append(copy);
        return copy;
    }
    PathShape *addItem(PathPtr path, CutSetting *layer)
    {
        // The plan takes over the path. The returned pointer is only for looking at the item, and
        // it dangles once cylinder clipping has replaced the items with copies.
        path->layer = layer;
        plan.items.append(path.get());
        return path.release();
    }
    bool finish(int sections = 1, Progress *progress = nullptr)
    {
        // Returns false when the progress sink cancelled. sections sets the dialog's scale: with 2
        // its maximum is 2 * kSectionSpan.
        return CutBuilder::finishOutputPaths(plan, &device, progress, sections);
    }

    CutPlan plan;
    AppPrefs prefs;
    // Not the same as the inherited device: that one answers the stage's questions, while this one
    // sits in the app state and supplies the width and height for the field size.
    LaserDevice laser;

private:
    AppPrefs *m_previousPrefs = nullptr;
    LaserDevice *m_previousDevice = nullptr;
};

} // namespace

// Offsetting replaces the outline, so a start vertex index from before may name another point or
// none. The three cases cover the possible results: the index still fits, the start is moved to a
// new vertex, or it is reset to -1.
TEST_F(FinishTest, KerfStartVertexIsKeptMovedOrDropped)
{
    struct Case
    {
        const char *name;
        PathPtr path;
        int start;
        float distance;
        int expect; // 0 kept, 1 moved to `at`, 2 dropped
        Point2 at;
    };
    // Filled by push_back because a case owns its path through a unique pointer, which cannot be
    // copied out of an initializer list.
    std::vector<Case> cases;
    // The outline's vertex 0 stays at the corner it was offset from.
    cases.push_back({"kept", polyPath({{10, 0}, {10, 10}, {0, 10}, {0, 0}}, true), 0, 0.1f, 0, {}});
    // Mid-side vertices vanish from the offset outline: the start moves to
    // the nearest point of the side.
    cases.push_back({"moved",
                     polyPath({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}}, true),
                     7, 0.1f, 1, {-0.1f, 5.0f}});
    // Shrunk, the corner lies 0.14 away from the new one.
    cases.push_back({"dropped", squarePath(0, 0, 10), 0, -0.1f, 2, {}});
    for (Case &c : cases) {
        PathShape &p = *c.path;
        p.startVertex = c.start;
        // Read before the offset, which rewrites the vertices the index refers to.
        const Point2 old = p.vertexPoint(c.start);
        offsetItemByKerf(p, c.distance, 1.0f, 0.025f);
        ASSERT_FALSE(p.prims.isEmpty()) << c.name;
        EXPECT_TRUE(p.isClosed()) << c.name;
        EXPECT_GT(p.signedArea(nullptr), 0.0f) << c.name;
        switch (c.expect) {
        case 0:
            EXPECT_EQ(p.startVertex, c.start) << c.name;
            // The limit admits a vertex 0.1 away from the old corner, but not the tip of a sharp
            // corner, which would lie 0.1 * sqrt(2) = 0.141 away.
            EXPECT_LE((p.vertexPoint(p.startVertex) - old).length(), 0.11f) << c.name;
            break;
        case 1:
            ASSERT_GE(p.startVertex, 0) << c.name;
            // The outline must also begin at the moved start. Vertex 7 was (0, 5) on the side x =
            // 0, which the offset shifts to x = -0.1, hence the expected point (-0.1, 5).
            EXPECT_EQ(p.prims.at(0).start, p.startVertex) << c.name;
            EXPECT_NEAR(p.vertexPoint(p.startVertex).x, c.at.x, 0.002f) << c.name;
            EXPECT_NEAR(p.vertexPoint(p.startVertex).y, c.at.y, 0.002f) << c.name;
            break;
        default:
            EXPECT_EQ(p.startVertex, -1) << c.name;
        }
    }
}

// The kerf moves both sides, so a width of 10 becomes 10 + 2 * 0.1 = 10.2, or 9.8 when the inner
// mark turns the offset inwards. Open paths, scan passes and fill items must come through with
// their vertices untouched.
TEST_F(FinishTest, KerfAppliesToClosedCutPathsOnly)
{
    struct Case
    {
        const char *name;
        int type;
        bool closed;
        uint8_t flags;
        float width; // 0: unchanged
    } cases[] = {
        {"cut", CutType_Line, true, 0, 10.2f},
        {"inner", CutType_Line, true, PathShape::InnerFlag, 9.8f},
        {"open", CutType_Line, false, 0, 0.0f},
        {"scan pass", CutType_Fill, true, 0, 0.0f},
        {"fill item", CutType_Line, true, PathShape::RasterOutlineFlag, 0.0f},
    };
    for (const Case &c : cases) {
        plan.clear();
        CutSetting *layer = passLayer(c.type);
        layer->subLayer(0).kerf = 0.1f;
        PathPtr p = c.closed ? squarePath(0, 0, 10) : polyPath({{0, 0}, {10, 0}, {10, 10}}, false);
        p->pathFlags = c.flags;
        // Copied before the path is handed to the plan, as the stage edits the item itself.
        const QList<Vert> before = p->verts;
        PathShape *item = addItem(std::move(p), layer);
        PathPtr source = squarePath(0, 0, 10);
        // Only the source carries the scale of 0.5, not the item. Finding 0.5 in the new vertices
        // shows that the offset outline takes its power from the shape recorded in itemSource.
        source->powerScale = 0.5f;
        plan.itemSource.insert(item, source.get());
        ASSERT_TRUE(finish()) << c.name;
        if (c.width == 0.0f) {
            EXPECT_EQ(item->verts.data(), before) << c.name;
            continue;
        }
        EXPECT_NEAR(item->bounds().width, c.width, 0.01f) << c.name;
        for (const Vert &v : item->verts)
            EXPECT_FLOAT_EQ(v.c0x, 0.5f) << c.name;
        plan.itemSource.clear();
    }
}

// The expected path gets its lead from a direct addLeadInOut() call, so this checks which
// arguments the stage passes on, not the shape of the lead. An angle of 30 has to arrive as -30 on
// a path with the inner mark, and a length of 0 must add nothing.
TEST_F(FinishTest, LeadsNeedALengthAndTurnWithTheDirectionMark)
{
    struct Case
    {
        float length;
        uint8_t flags;
        float angle; // what the path itself is handed; NaN: no lead
    } cases[] = {
        {0.0f, 0, NAN},
        {2.0f, 0, 30.0f},
        {2.0f, PathShape::InnerFlag, -30.0f},
    };
    for (const Case &c : cases) {
        plan.clear();
        CutSetting *layer = passLayer(CutType_Line);
        layer->subLayer(0).leadIn = true;
        layer->subLayer(0).leadLength = c.length;
        layer->subLayer(0).leadAngle = 30.0f;
        layer->subLayer(0).leadStyle = 0;
        PathShape *item = addItem(squarePath(0, 0, 10), layer);
        item->pathFlags = c.flags;
        PathPtr expected = squarePath(0, 0, 10);
        // NaN does not compare equal even to itself, so the no-lead case has to be told by isnan.
        if (!std::isnan(c.angle))
            expected->addLeadInOut(true, false, c.length, c.angle, 0);
        ASSERT_TRUE(finish());
        EXPECT_EQ(item->verts.data(), expected->verts.data()) << c.flags;
        EXPECT_EQ(item->prims.data(), expected->prims.data()) << c.flags;
    }
    // A lead was drawn, and the two senses differ.
    EXPECT_GT(plan.items.constFirst()->totalPrimCount(), 4);
    // Backs up the loop: if 30 and -30 drew the same lead, the inner case would pass whichever
    // sign the stage used.
    PathPtr left = squarePath(0, 0, 10);
    PathPtr right = squarePath(0, 0, 10);
    left->addLeadInOut(true, false, 2.0f, 30.0f, 0);
    right->addLeadInOut(true, false, 2.0f, -30.0f, 0);
    EXPECT_NE(left->verts.data(), right->verts.data());
}

// The same line is there three times, twice on layer a and once on layer b. The second one on a is
// emptied and leaves the plan, while the one on b stays because overlaps are only looked for
// within a layer.
TEST_F(FinishTest, OverlapRemovalPerLayerDropsEmptiedPaths)
{
    plan.setOption(CutPlanOption::RemoveOverlaps, true);
    document.optimizeSettings.overlapDist = 0.025f;
    CutSetting *a = passLayer(CutType_Line);
    CutSetting *b = passLayer(CutType_Line);
    PathShape *first = addItem(polyPath({{0, 0}, {10, 0}}, false), a);
    addItem(polyPath({{0, 0}, {10, 0}}, false), a);
    PathShape *otherLayer = addItem(polyPath({{0, 0}, {10, 0}}, false), b);
    // A fill item's single point is output, not a remnant.
    auto dot = std::make_unique<PathShape>();
    dot->verts.append(Vert(3, 3));
    // Starts and ends at the same vertex, so its length is 0. Dropping items by length would lose
    // it.
    dot->prims.append(Prim(Prim::Line, 0, 0));
    dot->pathFlags = PathShape::RasterOutlineFlag;
    PathShape *fill = addItem(std::move(dot), passLayer(CutType_Fill));

    FakeDialog progress(dialog);
    DebugCapture log;
    ASSERT_TRUE(finish(2, &progress));
    // Compares pointers as well as order: the survivors are the original items and not copies.
    EXPECT_EQ(plan.items, (QList<Shape *>{first, otherLayer, fill}));
    EXPECT_TRUE(log.lines().filter(QStringLiteral("Overlap removal:")).size() == 1);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Removed 1 whole shapes")));
    EXPECT_TRUE(dialog.labels.contains(QStringLiteral("Removing overlapping lines...")));
    // The fallback of -1 makes the check fail when no value was ever set.
    EXPECT_EQ(dialog.values.value(0, -1), 0);
    EXPECT_EQ(dialog.maximum, 2 * CutBuilder::kSectionSpan);
}

// Two long outlines traced over each other: the removal moves the dialog
// within the paths, stops at Cancel, and the build stops with it.
TEST_F(FinishTest, CancellingTheOverlapRemovalStopsItAndTheBuild)
{
    plan.setOption(CutPlanOption::RemoveOverlaps, true);
    document.optimizeSettings.overlapDist = 0.025f;
    CutSetting *layer = passLayer(CutType_Line);
    QList<Vert> verts;
    QList<Prim> prims;
    for (int k = 0; k <= 4000; ++k) {
        // The zigzag sets neighbouring lines at right angles, so a path does not overlap itself
        // and each line coincides only with its twin in the other path.
        verts.append(Vert(float(k) * 0.1f, k % 2 == 0 ? 0.0f : 0.1f));
        if (k > 0)
            prims.append(Prim(Prim::Line, k - 1, k));
    }
    PathShape *paths[2] = {};
    for (PathShape *&p : paths) {
        auto path = std::make_unique<PathShape>();
        path->verts = VertList(verts);
        path->prims = PrimList(prims);
        p = addItem(std::move(path), layer);
    }
    dialog.cancelLabel = QStringLiteral("Removing overlapping lines...");
    // With 0 the first cancel check after the label already cancels.
    dialog.cancelAfterChecks = 0;
    FakeDialog progress(dialog);
    EXPECT_FALSE(finish(1, &progress));
    // The second path had 4000 lines. Having more than half of them left shows that the work
    // stopped early and did not merely report the cancel at the end.
    EXPECT_GT(paths[1]->prims.size(), 2000) << "the removal went on past Cancel";
    EXPECT_EQ(paths[0]->prims.size(), 4000);
    // Two paths share the range, so a value above 0 and below half the maximum has to come from
    // inside the first one.
    const bool within = std::any_of(dialog.values.cbegin(), dialog.values.cend(),
                                    [this](int v) { return v > 0 && v < dialog.maximum / 2; });
    EXPECT_TRUE(within) << "no progress within the first path";
}

// Simple mode turns tabs off but leaves dots alone, and a galvo keeps its tabs even then. Each row
// tells the two apart by looking for the gap and for the number of pieces.
TEST_F(FinishTest, TabsFollowSimpleModeAndTheDevice)
{
    struct Case
    {
        const char *name;
        bool simple;
        bool galvo;
        bool dots;
        bool gap;
    } cases[] = {
        {"tabs and dots", false, false, true, true},
        {"simple mode: dots only", true, false, true, false},
        {"simple mode on galvo", true, true, true, true},
        {"tabs alone", false, false, false, true},
        {"simple mode, nothing", true, false, false, false},
    };
    for (const Case &c : cases) {
        plan.clear();
        prefs.simpleMode = c.simple;
        device.galvo = c.galvo;
        CutSetting *layer = passLayer(CutType_Line);
        layer->tabSize = 1.0f;
        layer->subLayer(0).tabsEnabled = true;
        layer->subLayer(0).dotMode = c.dots;
        layer->subLayer(0).dotSpacing = 0.5f;
        PathShape *item = addItem(polyPath({{0, 0}, {10, 0}}, false), layer);
        item->setTabs({{5, 0}}, true);
        ASSERT_TRUE(finish()) << c.name;
        // The tab of size 1 at x = 5 opens a gap from 4.5 to 5.5, and the window stays 0.05 inside
        // it at both ends. At 0.9 wide it exceeds the dot spacing of 0.5, so a dotted line without
        // a tab still shows up in it.
        EXPECT_EQ(!coversAny(*item, 4.55f, 5.45f), c.gap) << c.name;
        // A tab alone splits the line into two pieces, so only more than two prove dots.
        EXPECT_EQ(item->prims.size() > 2, c.dots) << c.name;
        if (!c.dots && !c.gap) {
            EXPECT_EQ(item->prims.size(), 1) << c.name;
        }
    }
}

TEST_F(FinishTest, PerforationAndDotLengths)
{
    struct Case
    {
        bool perforate;
        float perfLen, perfSkip;
        bool dots;
        float spacing;
        // The drawn length and the gap after it. Dots are 0.05 long, so a spacing of 0.08 leaves
        // 0.03; a spacing of 0.04 has no room for that and is split into halves of 0.02. A valid
        // perforation wins over the dots.
        float on, off;
    } cases[] = {
        {false, 0, 0, true, 0.08f, 0.05f, 0.03f},
        {false, 0, 0, true, 0.04f, 0.02f, 0.02f},
        {true, 0.3f, 0.2f, true, 0.08f, 0.3f, 0.2f},
        {true, 0.0f, 0.2f, true, 0.08f, 0.05f, 0.03f}, // no perforation without a length
    };
    for (const Case &c : cases) {
        plan.clear();
        CutSetting *layer = passLayer(CutType_Line);
        CutSubLayer &s = layer->subLayer(0);
        s.perforate = c.perforate;
        s.perfLen = c.perfLen;
        s.perfSkip = c.perfSkip;
        s.dotMode = c.dots;
        s.dotSpacing = c.spacing;
        PathShape *item = addItem(polyPath({{0, 0}, {2, 0}}, false), layer);
        ASSERT_TRUE(finish());
        ASSERT_GE(item->prims.size(), 2) << c.spacing;
        EXPECT_NEAR(primLength(*item, 0), c.on, 1e-4) << c.spacing;
        // Signed distance along x, which is the gap because the line runs from 0 towards larger x
        // and the pieces keep that order.
        const float gap = item->vertexPoint(item->prims.at(1).start).x
                          - item->vertexPoint(item->prims.at(0).end).x;
        EXPECT_NEAR(gap, c.off, 1e-4) << c.spacing;
    }
}

TEST_F(FinishTest, CancelIsCheckedAfterEachItem)
{
    CutSetting *layer = passLayer(CutType_Line);
    layer->subLayer(0).dotMode = true;
    PathShape *first = addItem(polyPath({{0, 0}, {2, 0}}, false), layer);
    PathShape *second = addItem(polyPath({{0, 5}, {2, 5}}, false), layer);
    // The first check already says yes. The first line is still dotted and the second is not, so
    // the check comes after an item's work and before the next item.
    CancelAt progress(1);
    EXPECT_FALSE(finish(1, &progress));
    EXPECT_GT(first->prims.size(), 1);
    EXPECT_EQ(second->prims.size(), 1);
}

// The stub always reports a bad fit, so items and repeat variants are cut to y 10 to 20 and
// replaced by copies before the warp. Checks after finish() therefore go through the plan and not
// through pointers taken earlier.
TEST_F(FinishTest, CylinderCorrectionClipsToItsBandThenWarps)
{
    CorrectionLog log;
    setCylinderCorrectionFactory([&log](bool galvo, int32_t axis, float diameter, bool convex,
                                        float focus, float fieldSize) {
        ++log.made;
        log.isGalvo = galvo;
        log.axis = axis;
        log.diameter = diameter;
        log.convex = convex;
        log.focus = focus;
        log.fieldSize = fieldSize;
        return std::make_unique<TestCorrection>(log, false, 10.0f, 20.0f);
    });
    device.galvo = true;
    device.ccKnown = true;
    device.ccEnabled = true;
    device.ccAxis = 1;
    device.ccDiameter = 80.0f;
    device.ccFocus = 120.0f;
    device.ccConvex = false;
    laser.width = 110.0f;
    // The field size expected below is this height, also the larger of the two sides.
    laser.height = 150.0f;
    // Without layer order the variants stay in plan.repeatVariants. With it, a galvo would have
    // them copied into the items and the checks on the record would find nothing.
    document.optimizeSettings.byLayer = -1;

    CutSetting *layer = passLayer(CutType_Line);
    addItem(squarePath(0, 5, 20), layer);
    Shape *inside = addItem(squarePath(0, 12, 6), layer);
    addItem(squarePath(0, 30, 5), layer);
    plan.addRepeatVariant(inside, layer, squarePath(0, 40, 5).release());
    // This variant spans y 13 to 17 and survives, while the one before it spans 40 to 45 and is
    // dropped.
    plan.addRepeatVariant(inside, layer, squarePath(1, 13, 4).release());
    // Three items and two variants are alive here. Two items and one variant remain afterwards,
    // hence the expected drop of 2.
    const int shapesBefore = Shape::liveShapeCount;

    FakeDialog progress(dialog);
    ASSERT_TRUE(finish(2, &progress));
    EXPECT_EQ(log.made, 1);
    EXPECT_TRUE(log.isGalvo);
    EXPECT_EQ(log.axis, 1);
    EXPECT_FLOAT_EQ(log.diameter, 80.0f);
    EXPECT_FALSE(log.convex);
    EXPECT_FLOAT_EQ(log.focus, 120.0f);
    EXPECT_FLOAT_EQ(log.fieldSize, 150.0f);
    EXPECT_TRUE(dialog.labels.contains(QStringLiteral("Calculating cylinder correction warp...")));
    EXPECT_TRUE(dialog.values.contains(2 * CutBuilder::kSectionSpan - 500));

    // Axis 1 wraps Y: the band holds y 10 to 20. The old items are freed
    // (their addresses may come back for the copies).
    ASSERT_EQ(plan.items.size(), 2);
    // The first square spans y 5 to 25. Its horizontal sides lie outside the band, which leaves
    // two vertical lines from 10 to 20.
    const Rect2 box = plan.items.at(0)->bounds();
    EXPECT_FLOAT_EQ(box.y, 10.0f);
    EXPECT_FLOAT_EQ(box.height, 10.0f);
    EXPECT_EQ(static_cast<PathShape *>(plan.items.at(0))->prims.size(), 2);
    // The variants followed their item into the band (the one outside it
    // is gone) and are warped with the items in one fit.
    ASSERT_EQ(plan.repeatVariants.size(), 1);
    // Looked up by the new item, so the record must have been moved from the old pointer to the
    // copy.
    const RepeatVariants *record = plan.repeatVariants.value(plan.items.at(1));
    ASSERT_TRUE(record);
    ASSERT_EQ(record->variants.size(), 1);
    ASSERT_EQ(log.warped.size(), 1);
    EXPECT_EQ(log.warped.at(0), plan.items + record->variants);
    EXPECT_EQ(Shape::liveShapeCount, shapesBefore - 2);
}

TEST_F(FinishTest, CylinderCorrectionAlongXAndSwitchedOff)
{
    CorrectionLog log;
    setCylinderCorrectionFactory([&log](bool, int32_t, float, bool, float, float fieldSize) {
        ++log.made;
        log.fieldSize = fieldSize;
        return std::make_unique<TestCorrection>(log, false, 10.0f, 20.0f);
    });
    CutSetting *layer = passLayer(CutType_Line);
    addItem(squarePath(5, 0, 20), layer);

    ASSERT_TRUE(finish());
    EXPECT_EQ(log.made, 0);

    // ccKnown stays false, so it is the enabled flag filled in by cylinderCorrection() that
    // switches the correction on, not its return value.
    device.ccEnabled = true;
    device.ccAxis = 0;
    ASSERT_TRUE(finish());
    EXPECT_EQ(log.made, 1);
    EXPECT_FLOAT_EQ(log.fieldSize, 0.0f); // not galvo
    ASSERT_EQ(plan.items.size(), 1);
    const Rect2 box = plan.items.at(0)->bounds();
    EXPECT_FLOAT_EQ(box.x, 10.0f);
    EXPECT_FLOAT_EQ(box.width, 10.0f);
}

// A layer's run is repeated as a block: items 1 and 2 with three repeats give 1, 2, 1, 2, 1, 2 and
// not 1, 1, 1, 2, 2, 2. The scan layer alternates between the item and its variant, giving 3, 30,
// 3. The last layer sets no repeat and comes out once.
TEST_F(FinishTest, GalvoLayerRepeatCopiesRuns)
{
    struct Case
    {
        const char *name;
        bool galvo;
        int byLayer;
        QList<int> order; // cutOrder of the output
    } cases[] = {
        {"galvo by layer", true, 0, {1, 2, 1, 2, 1, 2, 3, 30, 3, 4}},
        {"not galvo", false, 0, {1, 2, 3, 4}},
        {"no layer order", true, -1, {1, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        plan.clear();
        device.galvo = c.galvo;
        document.optimizeSettings.byLayer = c.byLayer;
        CutSetting *a = passLayer(CutType_Line);
        a->globalRepeat = 3;
        CutSetting *s = passLayer(CutType_Fill);
        s->globalRepeat = 3;
        CutSetting *b = passLayer(CutType_Line);
        addItem(polyPath({{0, 0}, {1, 0}}, false), a)->cutOrder = 1;
        addItem(polyPath({{0, 1}, {1, 1}}, false), a)->cutOrder = 2;
        PathShape *scan = addItem(polyPath({{0, 2}, {1, 2}}, false), s);
        scan->cutOrder = 3;
        scan->pathFlags = PathShape::RasterOutlineFlag;
        // One variant for three repeats: the last repeat is the item again.
        PathPtr variant = polyPath({{0, 3}, {1, 3}}, false);
        variant->cutOrder = 30;
        variant->layer = s;
        plan.addRepeatVariant(scan, s, variant.release());
        addItem(polyPath({{0, 4}, {1, 4}}, false), b)->cutOrder = 4;

        ASSERT_TRUE(finish()) << c.name;
        QList<int> order;
        for (const Shape *item : std::as_const(plan.items))
            order.append(item->cutOrder);
        EXPECT_EQ(order, c.order) << c.name;
    }
}

TEST_F(FinishTest, PauseSlicesBoundEveryPrimitive)
{
    // A slice time of 0 switches slicing off. With 0.1 at speed 100 a primitive may be 10 long, so
    // the side of 35 becomes four pieces of 8.75 and the side of 4 stays whole, five in all.
    for (float slice : {0.0f, 0.1f}) {
        plan.clear();
        plan.pauseSliceTime = slice;
        CutSetting *layer = passLayer(CutType_Line);
        layer->subLayer(0).speed = 100.0f;
        PathShape *item = addItem(polyPath({{0, 0}, {35, 0}, {35, 4}}, false), layer);
        ASSERT_TRUE(finish());
        if (slice > 0.0f) {
            EXPECT_LE(longestPrim(*item), 10.0f + 1e-4f);
            EXPECT_EQ(item->prims.size(), 5);
        } else {
            EXPECT_EQ(item->prims.size(), 2);
        }
    }
}
