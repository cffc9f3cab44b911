/*
 * Checks the tab points kept on path shapes, both those placed by hand and those generated from
 * layer settings. The first fixture works on free-standing paths: an outline is changed,
 * markChanged flags it, and reprojectTabs moves the manual tabs back onto it or drops them. The
 * second puts shapes into a document published through appState, where one getTabs call also
 * refreshes other shapes of the document. The changed flag of the shape and its layer ties these
 * steps together: it lets a refresh run and is cleared when the refresh is done. Tabs are stored
 * in the shape's own coordinates, in order along the outline when generated.
 */
#include "app/core/appstate.h"
#include "app/core/matrix2.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/tabgenerator.h"
#include "pathfixtures.h"
#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

void expectPoints(const QList<Point2> &got, const QList<Point2> &want)
{
    // Stops before the loop could index past the shorter list. ASSERT leaves this helper but not
    // the calling test, which carries on.
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << i;
    }
}

} // namespace

// ---- manual tabs on a changed outline ----

class TabReprojection : public ShapeTest
{
protected:
    CutSetting layer; // tabSize 0.5: snapping reaches 2
};

TEST_F(TabReprojection, TabFollowsAMovedSide)
{
    // The bottom side is lowered by drop while its tab stays at (5, 0). A drop of 1 is inside the
    // reach of 2, so the tab moves to (5, -1); a drop of 3 is beyond it and the tab is removed.
    // The tab at (10, 5) stays, since the right side merely gets longer.
    struct Case
    {
        float drop;
        bool kept;
    } cases[] = {{1.0f, true}, {3.0f, false}};
    for (const Case &c : cases) {
        PathPtr sq = squarePath(0, 0, 10);
        sq->layer = &layer;
        sq->setTabs({Point2(5, 0), Point2(10, 5)}, true);
        sq->verts[0].y = -c.drop;
        sq->verts[1].y = -c.drop;
        // The vertices were written directly, which flags nothing, and reprojectTabs leaves an
        // unchanged shape alone.
        sq->markChanged();
        sq->reprojectTabs(false, 0.0f);
        EXPECT_FALSE(sq->isChanged());
        EXPECT_FALSE(layer.changed);
        if (c.kept)
            expectPoints(sq->primaryTabs, {Point2(5, -c.drop), Point2(10, 5)});
        else
            expectPoints(sq->primaryTabs, {Point2(10, 5)});
    }
}

TEST_F(TabReprojection, LeftAloneUnlessManualChangedAndPrimary)
{
    // The point is 1 above the bottom side and within the reach of 2, so a reprojection that did
    // run would move it to (5, 0). Finding it unmoved proves that the call was skipped.
    const QList<Point2> tabs{Point2(5, 1)};
    auto check = [&](auto setUp) {
        PathPtr sq = squarePath(0, 0, 10);
        sq->layer = &layer;
        sq->setTabs(tabs, true);
        sq->markChanged();
        // Runs after markChanged so that a case can take back any of the conditions, including the
        // changed flag itself.
        setUp(*sq);
        sq->reprojectTabs(false, 0.0f);
        EXPECT_EQ(sq->primaryTabs, tabs);
    };
    check([](PathShape &s) { s.setActiveTabsManual(false); });
    check([](PathShape &s) { s.setEditingTabMode(true, false); });
    check([](PathShape &s) { s.layer = nullptr; });
    check([this](PathShape &s) {
        s.clearChanged();
        EXPECT_FALSE(layer.changed);
    });
}

// A tab the tab tool placed lies on the outline already: snapping it again
// at every change of the shape or its layer would move it by rounding, so
// Undo of its own step, which takes out that very point, would miss it. It
// stays exactly where it is, on a turned and scaled curve and line alike.
TEST_F(TabReprojection, ATabOnTheOutlineStaysExactlyWhereItIs)
{
    PathPtr shape = dippedSquare();
    shape->layer = &layer;
    // A rotation with a shift, times an uneven scale, gives coordinates that don't come out as
    // round numbers, so a needless second snap would show up.
    shape->setTransform(Matrix2(0.8f, 0.6f, -0.6f, 0.8f, 31.7f, -12.3f) * Matrix2(3.7f, 0, 0, 1.9f, 0, 0));
    QList<Point2> placed;
    // The loop variable is a copy because snapPointToPath writes the landing point back into it;
    // placed collects the results, not the raw points.
    for (Point2 p : {Point2(3.1f, 7.3f), Point2(6.7f, 7.1f), Point2(10.0f, 3.3f), Point2(4.4f, 0.0f)}) {
        ASSERT_TRUE(shape->snapPointToPath(p, 2.0f));
        placed << p;
    }
    shape->setTabs(placed, true);
    for (int round = 0; round < 5; ++round) {
        // Needed in each round, because reprojectTabs clears the flag and the next call would
        // otherwise do nothing.
        shape->markChanged();
        shape->reprojectTabs(false, 0.0f);
    }
    // Compared exactly and not through expectPoints, whose tolerance would hide the very drift
    // this test looks for.
    EXPECT_EQ(shape->primaryTabs, placed);
    shape->removeTab(placed.first(), true);
    EXPECT_EQ(shape->primaryTabs.size(), placed.size() - 1);
}

TEST_F(TabReprojection, SnapWindowAtLineEnds)
{
    PathPtr corner = polyPath({{0, 0}, {10, 0}, {10, 10}}, false);
    // t = 1.05 still lands on the extension of the bottom line.
    Point2 p(10.5f, 0.2f);
    // The extension of the bottom line is 0.2 away and the upright 0.5, so the nearer extension
    // wins and x stays at 10.5, past the line's end.
    EXPECT_TRUE(corner->snapPointToPath(p, 2.0f));
    EXPECT_NEAR(p.x, 10.5f, 1e-4);
    EXPECT_NEAR(p.y, 0.0f, 1e-4);
    // t = 1.1 is past it: the upright takes the point.
    p = Point2(11.0f, 0.2f);
    EXPECT_TRUE(corner->snapPointToPath(p, 2.0f));
    EXPECT_NEAR(p.x, 10.0f, 1e-4);
    EXPECT_NEAR(p.y, 0.2f, 1e-4);
    p = Point2(11.0f, -1.0f);
    // The point is past the end of the bottom line (t = 1.1) and before the start of the upright
    // (t = -0.1). A failed snap returns false and must leave the point as it was.
    EXPECT_FALSE(corner->snapPointToPath(p, 0.5f));
    EXPECT_EQ(p, Point2(11.0f, -1.0f));
}

TEST_F(TabReprojection, SnapsInOwnCoordinatesOntoLinesAndCurves)
{
    PathPtr sq = dippedSquare();
    auto group = std::make_unique<GroupShape>();
    group->transform = Matrix2::fromTranslation(Point2(100, 0));
    sq->parent = group.get();
    sq->transform = Matrix2::fromScale(2.0f);
    // Given in the square's own coordinates, as is the result. If the group's shift of 100 were
    // mixed in, the point would miss the outline by far.
    Point2 p(5.0f, 0.3f);
    EXPECT_TRUE(sq->snapPointToPath(p, 1.0f)); // 0.6 in the world
    EXPECT_NEAR(p.x, 5.0f, 1e-4);
    EXPECT_NEAR(p.y, 0.0f, 1e-4);
    p = Point2(5.0f, 6.2f); // above the dip of the curved top
    EXPECT_TRUE(sq->snapPointToPath(p, 1.0f));
    EXPECT_NEAR(p.x, 5.0f, 0.01);
    EXPECT_NEAR(p.y, 6.0f, 0.01);
    // The group is declared later and so destroyed first; the link is cut before that, so the
    // square is not left pointing to it.
    sq->parent = nullptr;
}

TEST_F(TabReprojection, BreakingApartKeepsEachPartsOwnTabs)
{
    PathPtr a = squarePath(0, 0, 1);
    PathPtr b = squarePath(5, 5, 2);
    a->appendPath(*b);
    a->layer = &layer;
    // The first point lies on the small square at the origin, the other two on the sides of the
    // square from (5, 5) to (7, 7). Each part keeps the tabs on its own outline.
    a->setTabs({Point2(0.5f, 0), Point2(6, 5), Point2(7, 6.0005f)}, true);
    QList<Shape *> parts;
    a->breakApart(parts);
    ASSERT_EQ(parts.size(), 2);
    expectPoints(parts[0]->primaryTabs, {Point2(0.5f, 0)});
    expectPoints(parts[1]->primaryTabs, {Point2(6, 5), Point2(7, 6.0005f)});
    // The parts belong to the caller once breakApart has filled the list.
    qDeleteAll(parts);
}

// ---- automatic tabs over a document ----

class LayerTabs : public ShapeTest
{
protected:
    void SetUp() override
    {
        doc = std::make_unique<ProjectDocument>();
        // Shapes find their neighbours through the global state, so the document has to be
        // published there before getTabs is called.
        appState().document = doc.get();
        layer.subLayers[0].tabsEnabled = true;
        layer.manualTabs = false;
        layer.tabsUseSpacing = false;
        layer.tabCount = 4;
    }
    void TearDown() override
    {
        // Cleared before the document is destroyed, so that the global pointer never refers to a
        // dead object.
        appState().document = nullptr;
        doc.reset();
        ShapeTest::TearDown();
    }
    // Gives up the unique_ptr to the document's list and appends at the tail, so shapes stand in
    // the order in which a test adds them.
    template <typename T> T *add(std::unique_ptr<T> shape)
    {
        shape->layer = &layer;
        T *raw = shape.release();
        doc->shapes.insertAfter(doc->shapes.tail, raw);
        return raw;
    }
    CutSetting layer;
    std::unique_ptr<ProjectDocument> doc;
};

TEST_F(LayerTabs, CountModeCentresTabsInEqualIntervals)
{
    PathShape *sq = add(squarePath(0, 0, 10));
    const QList<Point2> tabs = sq->getTabs(false, false);
    // The outline is 40 long and four tabs give intervals of 10, each with its tab in the middle:
    // at 5, 15, 25 and 35 along the path.
    expectPoints(tabs, {Point2(5, 0), Point2(10, 5), Point2(5, 10), Point2(0, 5)});
    EXPECT_FALSE(sq->activeTabsManual());
    EXPECT_FALSE(sq->isChanged());
    EXPECT_FALSE(layer.changed);
    // Nothing changed: the list is answered as it is.
    sq->primaryTabs.append(Point2(1, 1));
    // The extra point survives, which a regeneration would have wiped out.
    EXPECT_EQ(sq->getTabs(false, false).size(), 5);
}

TEST_F(LayerTabs, TabsFollowTheShapesTransform)
{
    PathShape *sq = add(squarePath(0, 0, 10));
    sq->transform = Matrix2::fromTranslation(Point2(50, 20));
    // The shift by (50, 20) does not appear in the tabs, because they are relative to the shape
    // and move along with it.
    expectPoints(sq->getTabs(false, false),
                 {Point2(5, 0), Point2(10, 5), Point2(5, 10), Point2(0, 5)});
}

TEST_F(LayerTabs, SpacingMode)
{
    // Spacing is 50. Row 1 sets no bounds and steps from the start: 0, 50, 100. Row 2 caps the
    // number at 2, giving intervals of 150 with tabs in their middles. In rows 3 and 4 tabCount is
    // a lower bound: 4 forces intervals of 30, while 2 is already exceeded by the three intervals
    // of 40 that the spacing asks for.
    struct Case
    {
        float length;
        int count, countMax;
        bool limitMax;
        QList<float> at;
    } cases[] = {
        {120, -1, -1, false, {0, 50, 100}},
        {300, -1, 2, true, {75, 225}},
        {120, 4, -1, false, {15, 45, 75, 105}},
        {120, 2, -1, false, {20, 60, 100}},
    };
    for (const Case &c : cases) {
        layer.tabsUseSpacing = true;
        layer.tabSpacing = 50;
        layer.tabCount = c.count;
        layer.tabCountMax = c.countMax;
        layer.limitMaxTabs = c.limitMax;
        PathShape *line = add(polyPath({{0, 0}, {c.length, 0}}, false));
        QList<Point2> want;
        for (float x : c.at)
            want.append(Point2(x, 0));
        expectPoints(line->getTabs(false, false), want);
        // Taken out of the document so that the next row starts without this line.
        delete doc->shapes.remove(line);
    }
}

TEST_F(LayerTabs, SkipInnerLeavesHolesWithoutTabs)
{
    layer.skipInnerTabs = true;
    PathShape *outer = add(squarePath(0, 0, 30));
    PathShape *hole = add(squarePath(10, 10, 10));
    // Planted so that the check below can tell an emptied list from one that was never filled. The
    // hole is refreshed although getTabs is called on the outer square.
    hole->setTabs({Point2(1, 1)}, false);
    outer->getTabs(false, false);
    EXPECT_EQ(outer->primaryTabs.size(), 4);
    EXPECT_TRUE(hole->primaryTabs.isEmpty());
    EXPECT_FALSE(hole->activeTabsManual());
    EXPECT_FALSE(hole->isChanged());
}

TEST_F(LayerTabs, AnEmptyShapeDoesNotStopTheOthers)
{
    PathShape *empty = add(std::make_unique<PathShape>());
    PathShape *sq = add(squarePath(0, 0, 10));
    PathShape *other = add(squarePath(20, 0, 10));
    empty->getTabs(false, false);
    EXPECT_TRUE(empty->primaryTabs.isEmpty());
    EXPECT_FALSE(empty->isChanged());
    EXPECT_EQ(sq->primaryTabs.size(), 4);
    EXPECT_EQ(other->primaryTabs.size(), 4);
    EXPECT_FALSE(other->isChanged());
}

TEST_F(LayerTabs, GroupsBringTheirMembersUpToDate)
{
    auto group = std::make_unique<GroupShape>();
    PathShape *member = squarePath(0, 0, 10).release();
    member->layer = &layer;
    group->addChild(member, true);
    GroupShape *g = add(std::move(group));
    // add() gave the group the layer too; it is removed so that the member's own layer has to be
    // what counts.
    g->layer = nullptr;
    g->getTabs(false, false);
    EXPECT_EQ(member->primaryTabs.size(), 4);
}

TEST_F(LayerTabs, LayerSwitchesDecideWhetherTabsExist)
{
    PathShape *sq = add(squarePath(0, 0, 10));
    sq->setTabs({Point2(1, 1)}, false);
    layer.subLayers[0].tabsEnabled = false;
    // With tabs switched off the answer is empty, but the stored list and the changed flag stay as
    // they were. Passing true as the second argument generates the tabs regardless.
    EXPECT_TRUE(sq->getTabs(false, false).isEmpty());
    EXPECT_EQ(sq->primaryTabs.size(), 1);
    EXPECT_TRUE(sq->isChanged());
    EXPECT_EQ(sq->getTabs(false, true).size(), 4);

    layer.subLayers[0].tabsEnabled = true;
    layer.subLayers[0].type = 1; // fill only
    // The call before this one generated tabs and cleared the flag, so it has to be set again for
    // the new settings to be looked at.
    sq->markChanged();
    EXPECT_TRUE(sq->getTabs(false, true).isEmpty());
    // While the layer's tabs are being edited, the editing settings decide, and even a fill layer
    // gets its tabs.
    layer.editingTabs = true;
    layer.editingTabSettings = layer.mainTabSettings();
    EXPECT_EQ(sq->getTabs(false, true).size(), 4);
}

TEST_F(LayerTabs, ManualLayerMovesTabsInsteadOfRegenerating)
{
    layer.manualTabs = true;
    PathShape *sq = add(squarePath(0, 0, 10));
    // The first point is 0.5 from the bottom side and snaps to it. The second is 5 from each side,
    // beyond reach, and is dropped. Four generated tabs would mean that the manual switch was
    // ignored.
    sq->setTabs({Point2(5, 0.5f), Point2(5, 5)}, false);
    const QList<Point2> tabs = sq->getTabs(false, false);
    EXPECT_TRUE(sq->activeTabsManual());
    expectPoints(tabs, {Point2(5, 0)});
}

TEST_F(LayerTabs, PlaceTabsStartsAtTheStartWithoutOffset)
{
    PathPtr line = polyPath({{0, 0}, {10, 0}}, false);
    TabGenerator gen;
    const Matrix2 inverse = Matrix2::fromTranslation(Point2(-1, 0));
    // Tabs sit at 0, 4 and 8 along the line, as 12 would be past its end, and the matrix then
    // shifts them by -1. With an offset of 1 they start at 1.
    expectPoints(gen.placeTabs(line.get(), 4, 0, inverse),
                 {Point2(-1, 0), Point2(3, 0), Point2(7, 0)});
    expectPoints(gen.placeTabs(line.get(), 4, 1, Matrix2()),
                 {Point2(1, 0), Point2(5, 0), Point2(9, 0)});
}

TEST_F(LayerTabs, WorldPathOfAShapeGetsGapsAtItsTabs)
{
    PathShape *sq = add(squarePath(0, 0, 10));
    sq->transform = Matrix2::fromTranslation(Point2(100, 0));
    const QList<Point2> tabs = sq->getTabs(false, false);
    ASSERT_EQ(tabs.size(), 4);
    PathShape *world = Shape::makeWorldPath(sq, 0.05f, Matrix2::identity);
    // Tabs at 5, 15, 25 and 35 each take a width of 1 out of the 40 long outline: 4.5 up to the
    // first gap, 9 between gaps and 4.5 after the last, 36 in all.
    EXPECT_EQ(world->tabIntervals(1.0f), (QList<float>{4.5f, 9.0f, 9.0f, 9.0f, 4.5f}));
    PathShape *cut = world->withTabGaps(1.0f, 0.0f, tabPulseWidth());
    // Each piece of 9 turns a corner and needs two lines, the two end pieces need one: 3 * 2 + 2 =
    // 8.
    EXPECT_EQ(cut->prims.size(), 8);
    EXPECT_EQ(cut->layer, &layer);
    delete cut;
    delete world;
}
