/*
 * Checks that UndoConvertToPath swaps a shape for one or more paths and that everything referring
 * to the shape follows: document order, selection, layer use count, group, array, tabs, and links
 * to texts and images. Most tests push a command, inspect these references, undo and inspect them
 * again. Redo must bring back the same path objects, so pointers taken from newPaths stay usable
 * across rounds. A second fixture adds the font setup that real text outlines need.
 */
#include "model/undo/undoconverttopath.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/textshape.h"
#include "model/shapes/variabletext.h"
#include "model/undo/undoaddshapes.h"
#include "tests/model/shapes/texttestsupport.h"
#include "undocommandfixture.h"

namespace {

// Two closed squares in one path: converting it gives two paths.
PathShape *twoSquares()
{
    // Vertices 0-3 and 4-7 share no prim, which is what makes them two separate parts.
    return makePath({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {5, 0}, {6, 0}, {6, 1}, {5, 1}},
                    {line(0, 1), line(1, 2), line(2, 3), line(3, 0), line(4, 5), line(5, 6), line(6, 7),
                     line(7, 4)});
}

class ConvertToPathTest : public UndoCommandTest
{
protected:
    template <class T>
    T *add(T *shape)
    {
        document->addShape(shape, true);
        return shape;
    }

    // Centred on (x, 3) with half sizes 2 and 1, so x = 10 gives a box from (8, 2) to (12, 4). The
    // sizes are written directly, hence the invalidate().
    RectShape *addRect(float x)
    {
        auto *r = new RectShape;
        r->halfWidth = 2.0f;
        r->halfHeight = 1.0f;
        r->transform.translate(Point2(x, 3));
        r->invalidate();
        return add(r);
    }

    // Adds to the current selection in the order given and does not clear it first.
    void select(const QList<Shape *> &shapes)
    {
        for (Shape *s : shapes)
            selection.add(s);
    }

    // user laid on (text) or masked by (image) target.
    void bind(Shape *user, Shape *target)
    {
        if (user->type() == ShapeType::Text)
            static_cast<TextShape *>(user)->path = target;
        else
            static_cast<BitmapShape *>(user)->maskShape = target;
        // A link is recorded in four places: the user's pointer, the target's usedBy, a flag on
        // each shape and the document's linkPairs. A conversion has to update them all, and undo
        // has to restore them all.
        user->flags.setState(ShapeFlags::UsesOther);
        target->usedBy = user;
        target->flags.setState(ShapeFlags::UsedByOther);
        document->linkShapes(user, target);
    }

    // Shapes keep a plain pointer to this. TearDown drops the history and the document before the
    // fixture's members are destroyed, so the layer outlives its users.
    CutSetting layer;
};

TEST_F(ConvertToPathTest, ReplacesTheShapeInPlaceInOrderSelectionAndLayerUse)
{
    PathShape *x = add(square(-5));
    RectShape *r = addRect(10);
    PathShape *y = add(square(20));
    r->layer = &layer;
    // The layer is assigned after the shape was added, so its use is counted by hand. The group
    // test assigns it before the insertion and needs no such line.
    layer.useCount = 1;
    // Deliberately not the document order x, r, y, so that the place in the selection and the
    // place in the document are checked independently.
    select({y, r, x});
    // Throws away the events of the setup.
    takeEvents();

    auto *cmd = new UndoConvertToPath(r);
    history().push(cmd);
    EXPECT_EQ(history().undoName(), QStringLiteral("Convert to Path"));
    EXPECT_EQ(takeEvents(), (QList<int>{1012, 1013, 1001, 1007}));
    ASSERT_EQ(cmd->newPaths.size(), 1);
    PathShape *p = cmd->newPaths.first();
    EXPECT_EQ(order(), (QList<Shape *>{x, p, y}));
    EXPECT_EQ(selection.shapes, (QList<Shape *>{y, p, x}));
    EXPECT_TRUE(p->isSelected());
    EXPECT_FALSE(r->isSelected());
    EXPECT_EQ(p->layer, &layer);
    // The path's use replaces that of the rectangle, so the sum stays at 1.
    EXPECT_EQ(layer.useCount, 1);
    EXPECT_EQ(p->transform, r->transform);
    const Rect2 box = p->bounds();
    EXPECT_FLOAT_EQ(box.x, 8.0f);
    EXPECT_FLOAT_EQ(box.y, 2.0f);
    EXPECT_FLOAT_EQ(box.width, 4.0f);

    // The second round catches state that survives one undo and redo but is not set up again for
    // the next.
    for (int round = 0; round < 2; ++round) {
        history().undo();
        EXPECT_EQ(takeEvents(), (QList<int>{1012, 1013, 1001, 1008}));
        EXPECT_EQ(order(), (QList<Shape *>{x, r, y}));
        EXPECT_EQ(selection.shapes, (QList<Shape *>{y, r, x}));
        EXPECT_FALSE(p->isSelected());
        EXPECT_EQ(layer.useCount, 1);
        history().redo();
        EXPECT_EQ(takeEvents(), (QList<int>{1012, 1013, 1001, 1008}));
        // Redo puts the same object back and does not build a new path.
        EXPECT_EQ(cmd->newPaths, QList<PathShape *>{p});
        EXPECT_EQ(order(), (QList<Shape *>{x, p, y}));
        EXPECT_EQ(selection.shapes, (QList<Shape *>{y, p, x}));
    }
    // Dropped while undone, the new path goes with the command.
    history().undo();
    history().push(new UndoAddNewShapes(square(40), nullptr, false));
    // The squares x and y, the restored rectangle and the new square.
    EXPECT_EQ(order().size(), 4);
}

TEST_F(ConvertToPathTest, SeveralPartsStandInReverseOrderAndAnUnselectedSourceSelectsNothing)
{
    PathShape *x = add(square(-5));
    PathShape *both = add(twoSquares());
    for (const bool selected : {true, false}) {
        selection.clear();
        select(selected ? QList<Shape *>{x, both} : QList<Shape *>{x});
        auto *cmd = new UndoConvertToPath(both);
        history().push(cmd);
        ASSERT_EQ(cmd->newPaths.size(), 2);
        PathShape *p0 = cmd->newPaths[0], *p1 = cmd->newPaths[1];
        // Each part is inserted at the same spot, ahead of the one before, so the document lists
        // them in reverse while the selection keeps the order of newPaths.
        EXPECT_EQ(order(), (QList<Shape *>{x, p1, p0}));
        if (selected) {
            EXPECT_EQ(selection.shapes, (QList<Shape *>{x, p0, p1}));
        } else {
            EXPECT_EQ(selection.shapes, QList<Shape *>{x});
        }
        history().undo();
        EXPECT_EQ(order(), (QList<Shape *>{x, both}));
        EXPECT_EQ(selection.shapes, selected ? (QList<Shape *>{x, both}) : QList<Shape *>{x});
        // Drops the undone command and its two paths, so the next round converts the restored
        // shape afresh.
        history().clearRedo();
    }
}

TEST_F(ConvertToPathTest, ATextOnTheShapeMovesToTheSinglePathOnly)
{
    struct Case
    {
        bool twoParts;
    };
    // With one resulting path the text is rebound to it. With two there is no single successor, so
    // the link is dropped until undo.
    for (const Case c : {Case{false}, Case{true}}) {
        Shape *shape = c.twoParts ? static_cast<Shape *>(add(twoSquares())) : addRect(0);
        auto *text = add(new TextShape);
        bind(text, shape);

        auto *cmd = new UndoConvertToPath(shape);
        history().push(cmd);
        EXPECT_FALSE(shape->flags.hasState(ShapeFlags::UsedByOther));
        EXPECT_EQ(shape->usedBy, nullptr);
        EXPECT_FALSE(document->linkPairs.contains(shape));
        if (!c.twoParts) {
            PathShape *p = cmd->newPaths.first();
            EXPECT_EQ(text->path, p);
            EXPECT_TRUE(text->flags.hasState(ShapeFlags::UsesOther));
            EXPECT_EQ(p->usedBy, text);
            EXPECT_TRUE(p->flags.hasState(ShapeFlags::UsedByOther));
            EXPECT_EQ(document->linkPairs.value(text), p);
            EXPECT_EQ(document->linkPairs.value(p), text);
        } else {
            EXPECT_EQ(text->path, nullptr);
            EXPECT_FALSE(text->flags.hasState(ShapeFlags::UsesOther));
            EXPECT_TRUE(document->linkPairs.isEmpty());
        }

        history().undo();
        EXPECT_EQ(text->path, shape);
        EXPECT_TRUE(text->flags.hasState(ShapeFlags::UsesOther));
        EXPECT_EQ(shape->usedBy, text);
        EXPECT_TRUE(shape->flags.hasState(ShapeFlags::UsedByOther));
        // One link takes two entries, one under each shape.
        EXPECT_EQ(document->linkPairs.size(), 2);
        EXPECT_EQ(document->linkPairs.value(text), shape);
        EXPECT_EQ(document->linkPairs.value(shape), text);
        // A path that is out of the document must not keep a reference back to the text.
        for (PathShape *p : cmd->newPaths) {
            EXPECT_EQ(p->usedBy, nullptr);
            EXPECT_FALSE(p->flags.hasState(ShapeFlags::UsedByOther));
        }
        history().redo();
        if (!c.twoParts) {
            EXPECT_EQ(text->path, cmd->newPaths.first());
        }
        history().clear();
        // This deletes the old document, so appState has to point at the new one before the next
        // round adds or converts anything.
        document.reset(new ProjectDocument);
        appState().document = document.get();
    }
}

TEST_F(ConvertToPathTest, ConvertingAnImageMaskClearsTheMask)
{
    RectShape *r = addRect(0);
    auto *image = add(new BitmapShape);
    bind(image, r);
    // The rectangle gives a single path, yet the mask is not passed on to it as a text's guide
    // path would be.
    history().push(new UndoConvertToPath(r));
    EXPECT_EQ(image->maskShape, nullptr);
    EXPECT_FALSE(image->flags.hasState(ShapeFlags::UsesOther));
    EXPECT_TRUE(document->linkPairs.isEmpty());
    history().undo();
    EXPECT_EQ(image->maskShape, r);
    EXPECT_TRUE(image->flags.hasState(ShapeFlags::UsesOther));
    EXPECT_EQ(r->usedBy, image);
    EXPECT_EQ(document->linkPairs.value(image), r);
}

TEST_F(ConvertToPathTest, ArrayMembershipPassesToTheNewPathsAndBack)
{
    PathShape *a = add(square(0));
    RectShape *r = addRect(10);
    auto *array = new ArrayShape;
    array->settings.numCols = 2;
    array->addSourceShapes({a, r});
    document->addShape(array, true);

    auto *cmd = new UndoConvertToPath(r);
    history().push(cmd);
    PathShape *p = cmd->newPaths.first();
    EXPECT_EQ(cmd->array, array);
    // The path takes the rectangle's position among the sources, behind a, and is not simply
    // appended or dropped.
    EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{a, p}));
    EXPECT_EQ(p->owningArray, array);
    // Only the current member names the array as its owner, and the roles swap with each undo and
    // redo.
    EXPECT_EQ(r->owningArray, nullptr);

    for (int round = 0; round < 2; ++round) {
        history().undo();
        EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{a, r}));
        EXPECT_EQ(r->owningArray, array);
        EXPECT_EQ(p->owningArray, nullptr);
        history().redo();
        EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{a, p}));
    }
}

TEST_F(ConvertToPathTest, TheNewPathTakesTheShapesTabsAndTheirMode)
{
    layer.subLayers[0].tabsEnabled = true;
    // With spacing off, the automatic mode places tabCount tabs, so four are expected there
    // against the two set by hand.
    layer.tabsUseSpacing = false;
    layer.tabCount = 4;
    for (const bool manual : {true, false}) {
        layer.manualTabs = manual;
        RectShape *r = addRect(0);
        r->layer = &layer;
        if (manual)
            r->setTabs({Point2(0, -1), Point2(2, 0)}, true);
        // Read before the conversion, as the reference for the path's tabs.
        const QList<Point2> tabs = r->getTabs(false, false);
        ASSERT_EQ(tabs.size(), manual ? 2 : 4);
        auto *cmd = new UndoConvertToPath(r);
        history().push(cmd);
        PathShape *p = cmd->newPaths.first();
        EXPECT_EQ(p->primaryTabs.size(), tabs.size());
        // Bounded by both lists, because the size check above does not end the test when it fails.
        for (qsizetype i = 0; i < tabs.size() && i < p->primaryTabs.size(); ++i) {
            EXPECT_NEAR(p->primaryTabs[i].x, tabs[i].x, 1e-4);
            EXPECT_NEAR(p->primaryTabs[i].y, tabs[i].y, 1e-4);
        }
        EXPECT_EQ(p->activeTabsManual(), manual);
    }
}

TEST_F(ConvertToPathTest, AShapeInsideAGroupIsReplacedAmongTheGroupsChildren)
{
    auto *group = new GroupShape;
    PathShape *x = square(0);
    auto *r = new RectShape;
    r->halfWidth = r->halfHeight = 1.0f;
    r->layer = &layer;
    group->addChild(x, false);
    group->addChild(r, false);
    PathShape *y = add(square(9));
    // A null predecessor puts the group at the head of the list, in front of y.
    document->insertShapeAfter(group, true, nullptr);
    ASSERT_EQ(layer.useCount, 1);
    // Walks the sibling chain anew on each call, so it shows the children after every step.
    auto children = [group] {
        QList<Shape *> out;
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            out.append(c);
        return out;
    };

    auto *cmd = new UndoConvertToPath(r);
    history().push(cmd);
    PathShape *p = cmd->newPaths.first();
    // The path must appear only inside the group, so the top-level list does not change.
    EXPECT_EQ(order(), (QList<Shape *>{group, y}));
    EXPECT_EQ(children(), (QList<Shape *>{x, p}));
    EXPECT_EQ(p->parent, group);
    EXPECT_EQ(r->parent, nullptr);
    EXPECT_EQ(layer.useCount, 1);
    history().undo();
    EXPECT_EQ(order(), (QList<Shape *>{group, y}));
    EXPECT_EQ(children(), (QList<Shape *>{x, r}));
    EXPECT_EQ(layer.useCount, 1);
    history().redo();
    EXPECT_EQ(children(), (QList<Shape *>{x, p}));
}

class ConvertTextToPathTest : public TextFixture
{
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here.
        // TearDown still runs afterwards and then finds a null document.
        if (IsSkipped())
            return;
        document = std::make_unique<ProjectDocument>();
        appState().document = document.get();
        setUndoSelection(&selection);
    }

    void TearDown() override
    {
        // The commands refer to the document and its shapes, so they go first.
        appState().undoManager->clear();
        appState().document = nullptr;
        setUndoSelection(nullptr);
        document.reset();
        selection.shapes.clear();
        // A global flag: reset here so that a test that leaves it on cannot affect the next one.
        variableTextEnabled = false;
        TextFixture::TearDown();
    }

    static int vertexCount(const QList<PathShape *> &paths)
    {
        int n = 0;
        for (PathShape *p : paths)
            n += int(p->verts.size());
        return n;
    }

    std::unique_ptr<ProjectDocument> document;
    Selection selection;
};

TEST_F(ConvertTextToPathTest, VariableTextConvertsItsValueAndKeepsShowingItsPattern)
{
    const int32_t savedCurrent = variableText().current;
    // Shared by all texts, so the old value is put back at the end of the test.
    variableText().current = 1234;

    // The reference: a fixed text with the same characters that the variable text should produce
    // from the value 1234.
    TextShape *plain = make(QStringLiteral("1234")).release();
    plain->transform.translate(Point2(30, 40));
    document->addShape(plain, true);
    auto *plainCmd = new UndoConvertToPath(plain);
    appState().undoManager->push(plainCmd);

    TextShape *serial = make(QStringLiteral("dddd")).release();
    serial->variableMode = 3;
    document->addShape(serial, true);
    // Counted before the conversion, to show later that the text's own outline is again that of
    // the pattern and not of the value.
    const int patternPrims = int(serial->toPath()->prims.size());
    auto *serialCmd = new UndoConvertToPath(serial);
    appState().undoManager->push(serialCmd);

    EXPECT_FALSE(variableTextEnabled);
    EXPECT_GT(serialCmd->newPaths.size(), 1);
    EXPECT_EQ(serialCmd->newPaths.size(), plainCmd->newPaths.size());
    // Equal path and vertex counts stand in for equal glyphs, since the two texts lie at different
    // places.
    EXPECT_EQ(vertexCount(serialCmd->newPaths), vertexCount(plainCmd->newPaths));
    EXPECT_EQ(serial->displayText(), QStringLiteral("dddd"));
    EXPECT_EQ(int(serial->toPath()->prims.size()), patternPrims);

    // The paths lie where the text was.
    Rect2 textBox = plain->bounds();
    // There are several paths, so their boxes are united before the comparison with the box of the
    // whole text.
    Rect2 pathBox = plainCmd->newPaths.first()->bounds();
    for (PathShape *p : plainCmd->newPaths)
        pathBox.unite(p->bounds());
    EXPECT_NEAR(pathBox.x, textBox.x, 1e-3);
    EXPECT_NEAR(pathBox.y, textBox.y, 1e-3);
    EXPECT_NEAR(pathBox.width, textBox.width, 1e-3);

    variableText().current = savedCurrent;
}

// The opposite direction to the tests above: here the shape that uses the other is converted, so
// the guide path has to be released and, on undo, bound again.
TEST_F(ConvertTextToPathTest, ATextOnAPathLeavesThePathFree)
{
    PathShape *guide = square(0);
    document->addShape(guide, true);
    TextShape *text = make(QStringLiteral("ab")).release();
    document->addShape(text, true);
    text->path = guide;
    text->flags.setState(ShapeFlags::UsesOther);
    guide->usedBy = text;
    guide->flags.setState(ShapeFlags::UsedByOther);
    document->linkShapes(text, guide);

    appState().undoManager->push(new UndoConvertToPath(text));
    EXPECT_EQ(guide->usedBy, nullptr);
    EXPECT_FALSE(guide->flags.hasState(ShapeFlags::UsedByOther));
    EXPECT_TRUE(document->linkPairs.isEmpty());
    EXPECT_FALSE(document->containsShape(text));
    appState().undoManager->undo();
    EXPECT_EQ(text->path, guide);
    EXPECT_EQ(guide->usedBy, text);
    EXPECT_TRUE(guide->flags.hasState(ShapeFlags::UsedByOther));
    EXPECT_EQ(document->linkPairs.value(guide), text);
}

} // namespace
