/*
 * Checks the commands that move shapes to another layer, reorder layers, replace layer settings
 * and change tabs, and a few that move tool points or set the material height. The layer tests
 * work on program-wide state, the vector and image layer lists and the current index, which the
 * fixture swaps for its own. Two values on a layer run through them: useCount, the number of
 * shapes on it, and priority, its place in the output order, with -1 for unused. A layer that
 * loses its last shape drops to -1, and one that stays in use keeps its place.
 */
#include "model/undo/undolayercommands.h"

#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "tests/model/layers/cutsettingtestkit.h"
#include "tests/support/layerusecheck.h"
#include "undocommandfixture.h"

namespace {

// Commands over the program's palette and layer lists: 30 colour layers with
// their image records and two tool layers.
class LayerCommandTest : public UndoCommandTest
{
protected:
    void SetUp() override
    {
        UndoCommandTest::SetUp();
        lists = std::make_unique<ScopedLayerLists>();
        // Named and typed like the program's own layers, all unused.
        for (int i = 0; i < 32; ++i) {
            vec(i)->name = paletteLayerLabel(i);
            vec(i)->priority = -1;
            if (i >= 30)
                vec(i)->subLayer(0).type = CutType_Tool;
            else
                img(i)->priority = -1;
        }
        savedIndex = appState().currentLayerIndex;
        appState().currentLayerIndex = 0;
    }

    // The base fixture goes first, while the layer records still exist, because shapes hold
    // pointers to them. The lists follow, and then the index is put back.
    void TearDown() override
    {
        UndoCommandTest::TearDown();
        lists.reset();
        appState().currentLayerIndex = savedIndex;
    }

    // The same index means the same colour slot in both lists. vec() reaches 31 but img() only 29,
    // as tool layers have no image record.
    static CutSetting *vec(int i) { return appState().defaultVectorCuts.at(i); }
    static CutSetting *img(int i) { return appState().defaultImageCuts.at(i); }

    std::unique_ptr<ScopedLayerLists> lists;
    int savedIndex = -1;
};

RectShape *rectOn(CutSetting *layer)
{
    auto *r = new RectShape;
    r->layer = layer;
    return r;
}

} // namespace

TEST_F(LayerCommandTest, CutIndexWithoutShapesOnlyMovesTheCurrentIndex)
{
    auto *c = new UndoChangeCutIndex(0, 5, {}, false);
    EXPECT_EQ(appState().currentLayerIndex, 5);
    EXPECT_EQ(takeEvents(), (QList<int>{1016}));
    c->undo();
    EXPECT_EQ(appState().currentLayerIndex, 0);
    EXPECT_EQ(takeEvents(), (QList<int>{1016}));
    EXPECT_EQ(c->name(), "Select new cut index");
    delete c;
}

TEST_F(LayerCommandTest, ToolLayerMoveKeepsBitmapsAndUndoRestoresEveryLayer)
{
    auto *group = new GroupShape;
    RectShape *a = rectOn(vec(3));
    auto *bitmap = new BitmapShape;
    bitmap->layer = img(4);
    RectShape *b = rectOn(vec(5));
    group->addChild(a, false);
    group->addChild(bitmap, false);
    group->addChild(b, false);
    document->addShape(group, true);
    // Gives the layer a place in the order to lose: it would fall to -1 if the bitmap were taken
    // off it.
    img(4)->priority = 2;
    takeEvents();

    // A tool layer has no image record, so the bitmap stays on img(4) while both rectangles move.
    // The old index is passed as 2 although the current one is 0, and undo goes back to 2: the
    // argument counts, not the state found.
    history().push(new UndoChangeCutIndex(2, 30, {group}, true));
    EXPECT_EQ(a->layer, vec(30));
    EXPECT_EQ(b->layer, vec(30));
    EXPECT_EQ(bitmap->layer, img(4));
    EXPECT_EQ(vec(30)->useCount, 2);
    EXPECT_EQ(vec(3)->useCount, 0);
    EXPECT_EQ(img(4)->useCount, 1);
    EXPECT_EQ(img(4)->priority, 2); // still used: keeps its place in the order
    EXPECT_EQ(appState().currentLayerIndex, 30);
    // The bitmap still takes a walk slot.
    EXPECT_EQ(static_cast<UndoChangeCutIndex *>(history().undoList.head)->savedIndices, (QList<qint32>{3, 4, 5}));
    EXPECT_EQ(takeEvents().mid(0, 4), (QList<int>{1016, 1013, 1010, 1015}));
    EXPECT_EQ(layerUseMismatches(), "");

    // Undo goes through the same shapes and takes one saved index for each. The 4 in the middle
    // keeps the list in step, so b gets its own 5.
    history().undo();
    EXPECT_EQ(layerUseMismatches(), "");
    EXPECT_EQ(a->layer, vec(3));
    EXPECT_EQ(b->layer, vec(5));
    EXPECT_EQ(bitmap->layer, img(4));
    EXPECT_EQ(vec(30)->useCount, 0);
    EXPECT_EQ(vec(3)->useCount, 1);
    EXPECT_EQ(vec(5)->useCount, 1);
    EXPECT_EQ(img(4)->priority, 2);
    EXPECT_EQ(appState().currentLayerIndex, 2);

    history().redo();
    EXPECT_EQ(a->layer, vec(30));
    EXPECT_EQ(bitmap->layer, img(4));
    EXPECT_EQ(layerUseMismatches(), "");
}

TEST_F(LayerCommandTest, CutIndexSendsBitmapsToImageRecordsAndSkipsLockedShapes)
{
    RectShape *locked = rectOn(vec(1));
    locked->setLocked(true);
    auto *bitmap = new BitmapShape;
    bitmap->layer = img(1);
    RectShape *free = rectOn(vec(1));
    for (Shape *s : {static_cast<Shape *>(locked), static_cast<Shape *>(bitmap), static_cast<Shape *>(free)})
        document->addShape(s, true);

    auto *c = new UndoChangeCutIndex(1, 7, {locked, bitmap, free}, false);
    EXPECT_EQ(locked->layer, vec(1));
    EXPECT_EQ(bitmap->layer, img(7));
    EXPECT_EQ(free->layer, vec(7));
    // Three shapes but two saved indices: a locked shape is passed over and takes no slot, unlike
    // the bitmap in the tool layer move.
    EXPECT_EQ(c->savedIndices, (QList<qint32>{1, 1}));
    EXPECT_FALSE(c->toolLayerChanged);
    EXPECT_EQ(layerUseMismatches(), "");
    // The last shape gone from a layer marks it unused.
    vec(7)->priority = 3;
    history().push(c);
    c->undo();
    EXPECT_EQ(locked->layer, vec(1));
    EXPECT_EQ(bitmap->layer, img(1));
    EXPECT_EQ(free->layer, vec(1));
    EXPECT_EQ(vec(7)->useCount, 0);
    // The rectangle was this layer's only user, so the count falls from 1 to 0 and the 3 set above
    // gives way to -1.
    EXPECT_EQ(vec(7)->priority, -1);
    EXPECT_EQ(layerUseMismatches(), "");
}

TEST_F(LayerCommandTest, ShapePutBackOnItsOwnLayerKeepsTheLayerOrder)
{
    // If the count passes through 1, 0, 1 while the shape is moved, a reset to -1 at the 0 would
    // lose the layer's place.
    RectShape *only = rectOn(vec(1));
    document->addShape(only, true);
    document->addShape(rectOn(vec(2)), true);
    vec(1)->priority = 0;
    vec(2)->priority = 1;

    // The layer's only shape is taken off and put back: it never stops
    // being used, so it keeps its place in the output order.
    history().push(new UndoChangeCutIndex(1, 1, {only}, false));
    EXPECT_EQ(only->layer, vec(1));
    EXPECT_EQ(vec(1)->useCount, 1);
    EXPECT_EQ(vec(1)->priority, 0);
    history().undo();
    EXPECT_EQ(vec(1)->priority, 0);
    EXPECT_EQ(layerUseMismatches(), "");
}

TEST_F(LayerCommandTest, PriorityMoveClosesUpTheLayersInBetween)
{
    for (int i = 0; i < 6; ++i)
        vec(i)->priority = i;
    img(8)->priority = 3; // the image list shifts too
    // Moving from 1 to 4 lowers the priorities 2, 3 and 4 by one to fill the gap, while 0 and 5
    // lie outside the range and stay.
    auto *c = new UndoChangeCutPriority(vec(1), 4);
    EXPECT_EQ(takeEvents(), (QList<int>{1010, 1015}));
    EXPECT_EQ(vec(1)->priority, 4);
    EXPECT_EQ((QList<int>{vec(0)->priority, vec(2)->priority, vec(3)->priority, vec(4)->priority,
                          vec(5)->priority}),
              (QList<int>{0, 1, 2, 3, 5}));
    EXPECT_EQ(img(8)->priority, 2);
    EXPECT_EQ(vec(9)->priority, -1); // -1 is outside [1, 4]
    c->undo();
    EXPECT_EQ(vec(1)->priority, 1);
    EXPECT_EQ((QList<int>{vec(2)->priority, vec(3)->priority, vec(4)->priority}), (QList<int>{2, 3, 4}));
    EXPECT_EQ(img(8)->priority, 3);
    c->redo();
    EXPECT_EQ(vec(1)->priority, 4);
    delete c;

    // Moving forwards into -1 shifts the unused layers as well.
    vec(0)->priority = 0;
    UndoChangeCutPriority down(vec(0), -1);
    // From 0 to -1 the range is [-1, 0] and the other layers in it go up by one, so an unused
    // layer at -1 lands on 0.
    EXPECT_EQ(vec(9)->priority, 0);
    EXPECT_EQ(vec(0)->priority, -1);
    EXPECT_EQ(down.name(), "Change cut priority");
}

TEST_F(LayerCommandTest, BulkPrioritiesSetAndRestore)
{
    vec(0)->priority = 0;
    vec(1)->priority = 1;
    vec(2)->priority = 2;
    // The two lists are matched by position, and the old priorities are read from the layers
    // before they are overwritten.
    UndoChangeCutPriority_Bulk c({vec(0), vec(1), vec(2)}, {2, 0, 1});
    EXPECT_EQ(c.oldPriorities, (QList<qint32>{0, 1, 2}));
    EXPECT_EQ((QList<int>{vec(0)->priority, vec(1)->priority, vec(2)->priority}), (QList<int>{2, 0, 1}));
    c.undo();
    EXPECT_EQ((QList<int>{vec(0)->priority, vec(1)->priority, vec(2)->priority}), (QList<int>{0, 1, 2}));
    EXPECT_EQ(takeEvents(), (QList<int>{1010, 1015, 1010, 1015}));
    EXPECT_EQ(c.name(), "Sort Layer Order");
}

TEST_F(LayerCommandTest, ReplaceCutSettingWholeOrSettingsOnly)
{
    CutSetting *target = vec(2);
    target->priority = 4;
    target->useCount = 3;
    // A copy of layer 9 with two changes, so name, palette entry, speed and priority each tell
    // which record a value came from.
    CutSetting other(*vec(9));
    other.subLayer(0).speed = 42.0f;
    other.priority = 7;

    {
        UndoReplaceCutSetting only(target, other, true);
        EXPECT_EQ(target->subLayer(0).speed, 42.0f);
        EXPECT_EQ(target->name, "C02");
        EXPECT_EQ(target->paletteEntry->index, 2);
        EXPECT_EQ(target->priority, 4);
        EXPECT_EQ(target->useCount, 3);
        ASSERT_EQ(window.seen.size(), 2);
        EXPECT_EQ(window.seen.at(1).arg, target);
        only.undo();
        EXPECT_EQ(target->subLayer(0).speed, 100.0f);
        EXPECT_EQ(target->name, "C02");
        only.redo();
        EXPECT_EQ(target->paletteEntry->index, 2);
        // Leaves the target as it began, since the next block expects to return to C02 and
        // priority 4.
        only.undo();
    }
    {
        UndoReplaceCutSetting whole(target, other, false);
        EXPECT_EQ(target->name, "C09");
        EXPECT_EQ(target->paletteEntry->index, 9);
        EXPECT_EQ(target->priority, 7);
        EXPECT_EQ(target->useCount, 3); // shapes on it are not the record's
        whole.undo();
        EXPECT_EQ(target->name, "C02");
        EXPECT_EQ(target->paletteEntry->index, 2);
        EXPECT_EQ(target->priority, 4);
        EXPECT_EQ(whole.name(), "Change cut settings");
    }
}

TEST_F(LayerCommandTest, AddingATabTurnsTheLayerToManualTabsAndUndoRestoresBoth)
{
    CutSetting *layer = vec(3);
    layer->manualTabs = false;
    layer->setTabsEnabled(false);
    RectShape *r = rectOn(layer);
    document->addShape(r, true);
    r->setTabsEnabled(true); // automatic
    r->primaryTabs = {Point2(9, 9)};
    takeEvents();

    // The last argument allows the switch to manual tabs. The tab at (9, 9), set while tabs were
    // automatic, is kept, so the new one makes two.
    history().push(new UndoChangeTabs(r, UndoChangeTabs::AddTab, Point2(1, 2), true));
    EXPECT_EQ(history().undoName(), "Add tab");
    EXPECT_TRUE(layer->manualTabs);
    EXPECT_TRUE(layer->hasTabsEnabled());
    EXPECT_TRUE(layer->tabsSummary);
    EXPECT_TRUE(r->activeTabsManual());
    EXPECT_EQ(r->primaryTabs.size(), 2);
    EXPECT_TRUE(takeEvents().contains(1023));

    history().undo();
    EXPECT_FALSE(layer->manualTabs);
    EXPECT_FALSE(layer->hasTabsEnabled());
    EXPECT_FALSE(r->activeTabsManual());

    history().redo();
    EXPECT_TRUE(layer->manualTabs);
    // Still two layer changes after a redo and not four: a redo must not pile new ones on the old.
    EXPECT_EQ(static_cast<UndoChangeTabs *>(history().undoList.head)->layerCommands.size(), 2);

    // Without the switch only the tab switch of the layer follows.
    history().undo();
    history().push(new UndoChangeTabs(r, UndoChangeTabs::AddTab, Point2(1, 2), false));
    EXPECT_FALSE(layer->manualTabs);
    EXPECT_TRUE(layer->hasTabsEnabled());
}

TEST_F(LayerCommandTest, TabKindsAndTheirLabels)
{
    const QStringList labels = {"Add tab", "Remove tab", "Remove all tabs", "Set tabs to automatic",
                                "Set tabs to manual", "Backup tab state", "Tab Wizard generated tabs"};
    for (int k = 0; k < labels.size(); ++k)
        EXPECT_EQ(tabChangeLabel(k), labels.at(k));
    EXPECT_EQ(tabChangeLabel(7), QString());
    EXPECT_EQ(tabChangeLabel(-1), QString());

    RectShape *r = rectOn(vec(1));
    document->addShape(r, true);
    r->setTabs({Point2(1, 1), Point2(2, 2)}, true);

    // A backup changes nothing and brings the tabs back on undo.
    UndoChangeTabs backup(r, UndoChangeTabs::BackupTabs, Point2(), false);
    // Cleared behind the command's back, so the tabs found after undo can only come from its own
    // copy.
    r->primaryTabs.clear();
    backup.undo();
    EXPECT_EQ(r->primaryTabs, (QList<Point2>{Point2(1, 1), Point2(2, 2)}));

    // Each command from here on is undone before the next is built, so each starts from the same
    // two manual tabs.
    UndoChangeTabs remove(r, UndoChangeTabs::RemoveTab, Point2(1, 1), false);
    EXPECT_EQ(r->primaryTabs, (QList<Point2>{Point2(2, 2)}));
    remove.undo();
    EXPECT_EQ(r->primaryTabs.size(), 2);

    vec(1)->setTabsEnabled(true);
    UndoChangeTabs clear(r, UndoChangeTabs::RemoveAllTabs, Point2(), false);
    EXPECT_TRUE(r->primaryTabs.isEmpty());
    // Removing all tabs also turns the layer's tab switch off, and undo has to turn it on again.
    EXPECT_FALSE(vec(1)->hasTabsEnabled());
    clear.undo();
    EXPECT_TRUE(vec(1)->hasTabsEnabled());
    EXPECT_EQ(r->primaryTabs.size(), 2);

    UndoChangeTabs wizard(r, UndoChangeTabs::WizardTabs, Point2(), false, {Point2(5, 5)});
    EXPECT_EQ(r->primaryTabs, (QList<Point2>{Point2(5, 5)}));
    wizard.undo();
    EXPECT_EQ(r->primaryTabs.size(), 2);

    UndoChangeTabs automatic(r, UndoChangeTabs::SetAutomatic, Point2(), false);
    EXPECT_FALSE(r->activeTabsManual());
    automatic.undo();
    EXPECT_TRUE(r->activeTabsManual());
}

TEST_F(LayerCommandTest, TabTypeRecordsEveryShapesOwnMode)
{
    RectShape *autoShape = rectOn(vec(1));
    RectShape *manualShape = rectOn(vec(1));
    document->addShape(autoShape, true);
    document->addShape(manualShape, true);
    autoShape->setTabsEnabled(true);
    manualShape->setTabs({Point2(3, 3)}, true);

    // The first shape already has the new mode; the second is still switched.
    UndoChangeTabType toAuto({autoShape, manualShape}, true);
    EXPECT_TRUE(toAuto.wasAutomatic);
    EXPECT_FALSE(autoShape->activeTabsManual());
    EXPECT_FALSE(manualShape->activeTabsManual());
    // One flag for the whole list would leave both shapes in the same mode here, so the mode has
    // to be kept per shape.
    toAuto.undo();
    EXPECT_FALSE(autoShape->activeTabsManual()); // not flipped
    EXPECT_TRUE(manualShape->activeTabsManual());
    EXPECT_EQ(manualShape->primaryTabs, (QList<Point2>{Point2(3, 3)}));

    UndoChangeTabType toManual({manualShape, autoShape}, false);
    EXPECT_TRUE(autoShape->activeTabsManual());
    toManual.undo();
    EXPECT_TRUE(manualShape->activeTabsManual());
    EXPECT_FALSE(autoShape->activeTabsManual());
    EXPECT_EQ(toManual.name(), "Change tab type");

    takeEvents();
    UndoChangeTabType same({autoShape}, true);
    same.undo();
    same.redo();
    EXPECT_TRUE(takeEvents().isEmpty());
    // An empty list has no first shape to read a mode from and must pass without sending events.
    UndoChangeTabType none({}, false);
    EXPECT_TRUE(takeEvents().isEmpty());
}

namespace {

// Storing points and applying them are recorded apart, so a command that sets points without
// applying them shows up in the count.
class FakePointTool : public ControlPointTool
{
public:
    void setControlPoints(const QList<Point2> &p) override { points = p; }
    void applyControlPoints() override { ++applied; }
    QList<Point2> points;
    int applied = 0;
};

} // namespace

TEST_F(LayerCommandTest, ControlPointMovesAndMaterialHeight)
{
    // Declared before the commands that are given its address, so it is destroyed after them.
    FakePointTool tool;
    const QList<Point2> before(4, Point2(0, 0));
    const QList<Point2> after(4, Point2(1, 1));
    UndoChangeWarpPoints warp(&tool, before, after);
    EXPECT_EQ(tool.points, after);
    EXPECT_EQ(tool.applied, 1);
    warp.undo();
    EXPECT_EQ(tool.points, before);
    warp.redo();
    EXPECT_EQ(tool.applied, 3);
    EXPECT_EQ(warp.mergeId(), 11);
    EXPECT_EQ(warp.name(), "Move Warp Points");
    EXPECT_EQ(takeEvents(), (QList<int>{1001, 1001, 1001}));

    const QList<Point2> grid(16, Point2(2, 2));
    UndoChangeDeformPoints deform(&tool, after, grid);
    EXPECT_EQ(tool.points.size(), 16);
    EXPECT_EQ(deform.mergeId(), 12);
    EXPECT_EQ(deform.name(), "Move Deform Points");
    // Different kinds of move, with merge ids 11 and 12, neither merge nor cancel each other.
    EXPECT_FALSE(deform.cancelsWith(&warp));
    EXPECT_FALSE(deform.mergeWith(&warp));

    document->materialHeight = 1.5f;
    takeEvents();
    // The new height comes first and the old one second, the reverse of the before and after order
    // of the point commands.
    UndoEditMaterialHeight height(6.0f, 1.5f);
    EXPECT_EQ(document->materialHeight, 6.0f);
    height.undo();
    EXPECT_EQ(document->materialHeight, 1.5f);
    EXPECT_EQ(takeEvents(), (QList<int>{1011, 1011}));
    EXPECT_EQ(height.name(), "Set Material Height");
}
