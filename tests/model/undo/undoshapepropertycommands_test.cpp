/*
 * Checks the commands that create basic shapes and those that change a corner radius, polygon
 * sides, general properties or bar code settings. Creation turns a centre and a full size into a
 * transform and half sizes, and takes its layer by way of a palette entry, which is why the
 * fixture swaps the app state's palette and layers for its own. Commands act on construction, and
 * the history then merges, undoes and redoes them. Events are drained before a measured step, so
 * that an expected list belongs to that step alone.
 */
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/polygonshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/starshape.h"
#include "model/undo/undoshapepropertycommands.h"
#include "undocommandfixture.h"

namespace {

// The 32 palette entries and the 33 vector layers ("VirtArray" last) the
// drawing tools create on.
class ShapeCommandTest : public UndoCommandTest
{
protected:
    // The app state outlives a test, so its lists and device are put aside here and restored in
    // TearDown. With a null device, creations behave as if both mirror switches were off.
    void SetUp() override
    {
        UndoCommandTest::SetUp();
        AppState &s = appState();
        savedPalette = s.palette;
        savedVector = s.defaultVectorCuts;
        savedDevice = s.device;
        s.palette.clear();
        s.defaultVectorCuts.clear();
        s.device = nullptr;
        for (int i = 0; i < 33; ++i) {
            auto *e = new LayerPaletteEntry;
            // Positions 0 to 31 match their index, while position 32 gets -1, so no index leads to
            // the last entry.
            e->index = i < 32 ? i : -1;
            s.palette.append(e);
            auto *v = new CutSetting;
            v->setPaletteEntry(e);
            s.defaultVectorCuts.append(v);
        }
    }

    void TearDown() override
    {
        // The base teardown comes first, because shapes and undo steps that end there can still
        // point at these layers. The layers then go before the palette entries they refer to.
        UndoCommandTest::TearDown();
        AppState &s = appState();
        qDeleteAll(s.defaultVectorCuts);
        qDeleteAll(s.palette);
        s.palette = savedPalette;
        s.defaultVectorCuts = savedVector;
        s.device = savedDevice;
    }

    static LayerPaletteEntry *entry(int i) { return appState().palette.at(i); }
    static CutSetting *layer(int i) { return appState().defaultVectorCuts.at(i); }

    QList<LayerPaletteEntry *> savedPalette;
    QList<CutSetting *> savedVector;
    LaserDevice *savedDevice = nullptr;
};

TEST_F(ShapeCommandTest, CreateRectSpansTheSizeAroundTheCentre)
{
    auto *cmd = new UndoCreateRect(Point2(10, 20), Point2(30, 40), entry(5), 0.0f);
    EXPECT_EQ(cmd->name(), QStringLiteral("Create Rect"));
    RectShape *r = cmd->rect();
    // The size of 30 by 40 is halved to 15 by 20, and the centre goes into the transform, so the
    // left edge lies at 10 - 15 = -5.
    EXPECT_EQ(r->halfWidth, 15.0f);
    EXPECT_EQ(r->halfHeight, 20.0f);
    EXPECT_EQ(r->cornerRadius, 0.0f);
    EXPECT_EQ(r->transform, Matrix2(1, 0, 0, 1, 10, 20));
    EXPECT_EQ(r->layer, layer(5));
    EXPECT_EQ(layer(5)->useCount, 1);
    EXPECT_EQ(document->lastShape(), r);
    // owned is false while the document holds the shape and true once an undo has taken it out,
    // when freeing it falls to the command.
    EXPECT_FALSE(cmd->owned);
    EXPECT_EQ(takeEvents(), (QList<int>{1010, 1015}));
    const Rect2 b = r->bounds();
    EXPECT_FLOAT_EQ(b.x, -5.0f);
    EXPECT_FLOAT_EQ(b.width, 30.0f);
    EXPECT_FLOAT_EQ(b.height, 40.0f);

    history().push(cmd);
    takeEvents();
    history().undo();
    EXPECT_FALSE(document->containsShape(r));
    EXPECT_EQ(layer(5)->useCount, 0);
    EXPECT_TRUE(cmd->owned);
    EXPECT_EQ(takeEvents(), (QList<int>{1010, 1015, 1001, 1008}));
    history().redo();
    EXPECT_EQ(document->lastShape(), r);
    history().undo();
    // Discarding the redo list frees the shape the undone creation holds
    // (the fixture's leak check fails otherwise).
    history().push(new UndoCreateEllipse(Point2(0, 0), Point2(2, 2), entry(0)));
    EXPECT_EQ(document->shapeCount(), 1);
}

TEST_F(ShapeCommandTest, CreationsTakeTheirParametersAndLayer)
{
    auto *poly = new UndoCreatePolygon(Point2(1, 2), Point2(8, 6), entry(3), 7);
    EXPECT_EQ(poly->name(), QStringLiteral("Create Polygon"));
    EXPECT_EQ(poly->polygon()->radiusX, 4.0f);
    EXPECT_EQ(poly->polygon()->radiusY, 3.0f);
    EXPECT_EQ(poly->polygon()->sides, 7);
    history().push(poly);

    LayerPaletteEntry beyond;
    beyond.index = 40;
    auto *star = new UndoCreateStar(Point2(0, 0), Point2(10, 20), &beyond, 5, 0.4f, 0.0f);
    EXPECT_EQ(star->name(), QStringLiteral("Create Star"));
    EXPECT_EQ(star->star()->radiusY, 10.0f);
    EXPECT_EQ(star->star()->points, 5);
    EXPECT_EQ(star->star()->ratio, 0.4f);
    EXPECT_EQ(star->shape->layer, layer(0)); // index 40 is no palette layer
    history().push(star);

    beyond.index = 32; // the array layer's place in the list
    auto *dual = new UndoCreateDualStar(Point2(0, 0), Point2(10, 10), &beyond, 6, 0.3f, 0.8f, 0.1f);
    EXPECT_EQ(dual->name(), QStringLiteral("Create Star"));
    EXPECT_EQ(dual->dualStar()->ratio2, 0.8f);
    EXPECT_EQ(dual->dualStar()->bulge, 0.1f);
    EXPECT_EQ(dual->dualStar()->points, 6);
    EXPECT_EQ(dual->shape->layer, layer(0)); // the array layer is not drawn on
    history().push(dual);

    auto *ellipse = new UndoCreateEllipse(Point2(5, 5), Point2(4, 2), entry(30));
    EXPECT_EQ(ellipse->name(), QStringLiteral("Create Ellipse"));
    EXPECT_EQ(ellipse->ellipse()->radiusX, 2.0f);
    EXPECT_EQ(ellipse->ellipse()->radiusY, 1.0f);
    EXPECT_EQ(ellipse->shape->layer, layer(30));
    history().push(ellipse);
    EXPECT_EQ(document->shapeCount(), 4);
    // The star and the dual star both fell back to layer 0, from indexes 40 and 32, which makes
    // two uses.
    EXPECT_EQ(layer(0)->useCount, 2);
}

TEST_F(ShapeCommandTest, StarsPolygonsFollowTheDeviceMirror)
{
    // a and d are the expected x and y scales. mirrorX turns a from 1 to -1, but y works the other
    // way round: d is -1 with mirrorY off and 1 with it on. Both switches on therefore give -1 and
    // 1.
    struct Case
    {
        bool hasDevice;
        bool mirrorX;
        bool mirrorY;
        float a;
        float d;
    };
    const Case cases[] = {
        {true, false, false, 1.0f, -1.0f},
        {true, false, true, 1.0f, 1.0f},
        {true, true, false, -1.0f, -1.0f},
        {true, true, true, -1.0f, 1.0f},
        {false, false, false, 1.0f, -1.0f}, // no device: both switches off
    };
    LaserDevice device;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hasDevice << c.mirrorX << c.mirrorY);
        device.mirrorX = c.mirrorX;
        device.mirrorY = c.mirrorY;
        appState().device = c.hasDevice ? &device : nullptr;
        const Matrix2 want(c.a, 0, 0, c.d, 3, 4);
        auto *star = new UndoCreateStar(Point2(3, 4), Point2(2, 2), entry(1), 5, 0.4f, 0.0f);
        EXPECT_EQ(star->shape->transform, want);
        history().push(star);
        auto *dual = new UndoCreateDualStar(Point2(3, 4), Point2(2, 2), entry(1), 5, 0.4f, 0.7f, 0.0f);
        EXPECT_EQ(dual->shape->transform, want);
        history().push(dual);
        auto *poly = new UndoCreatePolygon(Point2(3, 4), Point2(2, 2), entry(1), 6);
        EXPECT_EQ(poly->shape->transform, want);
        history().push(poly);
        // Rectangles and ellipses are never mirrored.
        auto *rect = new UndoCreateRect(Point2(3, 4), Point2(2, 2), entry(1), 0.0f);
        EXPECT_EQ(rect->shape->transform, Matrix2(1, 0, 0, 1, 3, 4));
        history().push(rect);
    }
    // device is a local, so the app state must let go of it before the test body ends; TearDown
    // runs after that.
    appState().device = nullptr;
}

TEST_F(ShapeCommandTest, CornerRadiusDragMergesIntoOneStep)
{
    auto *r = new RectShape;
    r->halfWidth = r->halfHeight = 10.0f;
    r->cornerRadius = 1.0f;
    document->addShape(r, false);

    auto *first = new UndoChangeRectCornerRadius(r, 0.5f);
    EXPECT_EQ(first->name(), QStringLiteral("Set corner radius"));
    EXPECT_EQ(takeEvents(), (QList<int>{1012, 1014, 1006}));
    history().push(first);
    // Steps on the same shape merge: 1 to 0.5, 0.5 to 2 and 2 to 3 become one step that keeps the
    // first old value and the last new one. Undo then goes back to 1 and redo to 3.
    history().push(new UndoChangeRectCornerRadius(r, 2.0f));
    history().push(new UndoChangeRectCornerRadius(r, 3.0f));
    EXPECT_EQ(history().undoList.count, 1);
    EXPECT_EQ(r->cornerRadius, 3.0f);
    history().undo();
    EXPECT_EQ(r->cornerRadius, 1.0f);
    history().redo();
    EXPECT_EQ(r->cornerRadius, 3.0f);

    // A radius of zero changes the name but not the merging, so the undo passes over 3 and lands
    // on 1.
    auto *clear = new UndoChangeRectCornerRadius(r, 0.0f);
    EXPECT_EQ(clear->name(), QStringLiteral("Clear corner radius"));
    history().push(clear);
    history().undo();
    EXPECT_EQ(r->cornerRadius, 1.0f); // merged with the drag before it
}

TEST_F(ShapeCommandTest, PolygonSidesMergeAndStoreUnchecked)
{
    auto *p = new PolygonShape;
    p->radiusX = p->radiusY = 5.0f;
    p->sides = 6;
    document->addShape(p, false);
    auto *cmd = new UndoChangePolygonSides(p, 8);
    EXPECT_EQ(cmd->name(), QStringLiteral("Set polygon sides"));
    EXPECT_EQ(takeEvents(), (QList<int>{1012, 1014, 1006}));
    history().push(cmd);
    // The command does not limit the number, so 99 is stored as given. Merged with the step to 8,
    // it undoes straight to 6.
    history().push(new UndoChangePolygonSides(p, 99));
    EXPECT_EQ(p->sides, 99);
    EXPECT_EQ(history().undoList.count, 1);
    history().undo();
    EXPECT_EQ(p->sides, 6);

    // A corner radius step in between breaks the run.
    auto *r = new RectShape;
    document->addShape(r, false);
    // The merged step has been undone, so the undo list is empty and the final count of 3 comes
    // from these pushes alone.
    history().push(new UndoChangePolygonSides(p, 4));
    history().push(new UndoChangeRectCornerRadius(r, 1.0f));
    history().push(new UndoChangePolygonSides(p, 5));
    EXPECT_EQ(history().undoList.count, 3);
}

TEST_F(ShapeCommandTest, PropertyOnANestedGroupRecordsEveryShapeDepthFirst)
{
    auto *outer = new GroupShape;
    auto *a = new RectShape;
    auto *inner = new GroupShape;
    auto *b = new RectShape;
    auto *c = new EllipseShape;
    inner->addChild(b, false);
    inner->addChild(c, false);
    outer->addChild(a, false);
    outer->addChild(inner, false);
    document->addShape(outer, false);
    // Locking a and c but not the others gives mixed old values, so undo has to keep one for each
    // shape; a single remembered value would fail.
    a->setLocked(true);
    c->setLocked(true);
    takeEvents();

    // Property 2 reaches the lock here, and the value 0 clears it. The command takes a group ahead
    // of its children, which gives outer, a, inner, b, c, and changes the members along with the
    // groups.
    auto *cmd = new UndoChangeShapeProperties(outer, 2, ShapePropertyValue::ofInt(0, 0), true);
    EXPECT_EQ(cmd->name(), QStringLiteral("Edit Value"));
    EXPECT_EQ(cmd->shapes, (QList<Shape *>{outer, a, inner, b, c}));
    EXPECT_EQ(takeEvents(), (QList<int>{1014, 1010}));
    for (Shape *s : cmd->shapes)
        EXPECT_FALSE(s->isLocked());
    history().push(cmd);
    takeEvents();
    history().undo();
    EXPECT_FALSE(outer->isLocked());
    EXPECT_TRUE(a->isLocked());
    EXPECT_FALSE(inner->isLocked());
    EXPECT_FALSE(b->isLocked());
    EXPECT_TRUE(c->isLocked());
    EXPECT_EQ(takeEvents(), (QList<int>{1014, 1010, 1001, 1008}));
}

TEST_F(ShapeCommandTest, PropertyTagsAndNotification)
{
    auto *r = new RectShape;
    r->powerScale = 0.5f;
    document->addShape(r, false);
    takeEvents();

    // Any tag but switch and integer is a float: power scale in percent.
    ShapePropertyValue odd;
    odd.tag = 5;
    odd.value.f = 80.0f;
    // Tag 5 is stored as 2. powerScale is a fraction while the property counts in percent, so the
    // old 0.5 is recorded as 50 and the new 80 is written as 0.8.
    auto *cmd = new UndoChangeShapeProperties(r, 1, odd, false);
    EXPECT_EQ(cmd->newValue.tag, 2);
    EXPECT_EQ(cmd->oldValues.at(0).tag, 2);
    EXPECT_FLOAT_EQ(cmd->oldValues.at(0).value.f, 50.0f);
    EXPECT_FLOAT_EQ(r->powerScale, 0.8f);
    // Push, undo and redo bring two events each from the history: 1001, 1007 for the push, then
    // 1001, 1008 twice, which makes the six expected below.
    history().push(cmd);
    history().undo();
    EXPECT_FLOAT_EQ(r->powerScale, 0.5f);
    history().redo();
    // Without notification the command sends nothing itself.
    EXPECT_EQ(takeEvents(), (QList<int>{1001, 1007, 1001, 1008, 1001, 1008}));

    history().push(new UndoChangeShapeProperties(r, 0, ShapePropertyValue::ofInt(1, 7), true));
    EXPECT_EQ(r->cutOrder, 7);
    history().undo();
    EXPECT_EQ(r->cutOrder, 0);
}

TEST_F(ShapeCommandTest, BarcodeSettingsUndoRestoresEveryField)
{
    const BarCodeSettings defaults;
    EXPECT_EQ(defaults.barCodeType, 58);
    EXPECT_EQ(defaults.option1, -1);
    EXPECT_EQ(defaults.option2, 0);
    EXPECT_EQ(defaults.option3, 0);
    EXPECT_TRUE(defaults.showText);
    EXPECT_FALSE(defaults.processControlChars);
    EXPECT_EQ(defaults.inputMode, 0);

    auto *code = new BarCodeShape;
    // The settings fields given here differ from the defaults checked above, for example option1
    // is 3 against -1, so an undo that reset them instead of restoring them would be caught.
    code->content = "old";
    code->variableMode = 1;
    code->variableOffset = 4;
    code->symbology = 20;
    code->option1 = 3;
    code->option2 = 1;
    code->option3 = 2;
    code->showText = 0;
    code->processControlChars = 1;
    code->inputMode = 2;
    document->addShape(code, false);
    const BarCodeSettings before = code->settings();
    takeEvents();

    BarCodeSettings next;
    next.barCodeType = 71;
    next.option1 = 9; // kept as given, not reset to the symbology's defaults
    next.option2 = 8;
    next.option3 = 7;
    next.inputMode = 1;
    // Content, mode and offset are passed beside the settings, so undo has to restore both groups
    // of values. next leaves showText at true and processControlChars at false, the opposite of
    // what the shape has.
    auto *cmd = new UndoChangeBarCodeSettings(code, "new", 3, 11, next);
    EXPECT_EQ(cmd->name(), QStringLiteral("Edit BarCode Settings"));
    EXPECT_EQ(takeEvents(), QList<int>{1012});
    EXPECT_EQ(code->content, QByteArray("new"));
    EXPECT_EQ(code->variableMode, 3);
    EXPECT_EQ(code->variableOffset, 11);
    EXPECT_EQ(code->settings(), next);
    history().push(cmd);
    takeEvents();

    history().undo();
    EXPECT_EQ(takeEvents(), (QList<int>{1012, 1001, 1008}));
    EXPECT_EQ(code->content, QByteArray("old"));
    EXPECT_EQ(code->variableMode, 1);
    EXPECT_EQ(code->variableOffset, 4);
    EXPECT_EQ(code->settings(), before);
    EXPECT_EQ(code->option1, 3);
    EXPECT_EQ(code->showText, 0);
    EXPECT_EQ(code->processControlChars, 1);
    history().redo();
    EXPECT_EQ(code->settings(), next);
}

} // namespace
