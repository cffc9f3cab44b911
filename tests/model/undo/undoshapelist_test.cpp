/*
 * Runs the undo commands that delete, add, paste, duplicate and replace whole shapes, and checks
 * that undo brings back document order, selection, array membership and links. Commands take
 * effect while they are constructed, as the checks made before a push show; the push hands the
 * command to the history, which later calls its undo and redo. takeEvents() empties the gathered
 * events, so it is called before the step to be measured. Shapes pass between the document and the
 * command that took them out, and Shape::liveShapeCount shows when they are really freed.
 */
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeletelistofshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undoreplaceshapes.h"
#include "model/undo/undotextcommands.h"
#include "undocommandfixture.h"

namespace {

// Builds by hand the two relations that deletions have to take apart: a link between a shape and
// the one it uses, and an array with its sources. The shapes passed in must already be in the
// document.
class ShapeListCommandTest : public UndoCommandTest
{
protected:
    // Text t laid on path p, both in the document.
    void bind(TextShape *t, Shape *p)
    {
        // A link is recorded as pointers on both shapes, as flags on both shapes and in the
        // document's linkPairs. These have to agree, and a deletion of either end must clear them
        // all.
        t->path = p;
        t->flags.setState(ShapeFlags::UsesOther);
        p->usedBy = t;
        p->flags.setState(ShapeFlags::UsedByOther);
        document->linkShapes(t, p);
    }

    // An array in the document whose sources are the given shapes.
    ArrayShape *addArray(const QList<Shape *> &sources)
    {
        auto *a = new ArrayShape;
        a->addSourceShapes(sources);
        document->addShape(a, true);
        return a;
    }
};

TEST_F(ShapeListCommandTest, DeletionInAnyListOrderRestoresTheDocumentOrder)
{
    // Each list holds indexes into abc. {2, 0} removes c before a and leaves b, so an undo that
    // simply put shapes back in list order would fail here.
    const QList<QList<int>> lists = {{1, 0}, {0, 1}, {2, 0}, {0, 1, 2}, {2, 1, 0}};
    for (const QList<int> &which : lists) {
        PathShape *a = addSquare(0), *b = addSquare(2), *c = addSquare(4);
        const QList<Shape *> abc = {a, b, c};
        QList<Shape *> doomed;
        for (int i : which)
            doomed.append(abc[i]);
        takeEvents();
        history().push(new UndoDeleteShapes(doomed, false, false));
        EXPECT_EQ(takeEvents(), (QList<int>{1013, 1010, 1001, 1007}));
        EXPECT_EQ(order().size(), 3 - which.size());
        history().undo();
        EXPECT_EQ(order(), abc) << which.size();
        history().redo();
        history().undo();
        EXPECT_EQ(order(), abc);
        // The history goes first so that no command is left referring to shapes of the old
        // document. After the reset the app state needs the new address, since its raw pointer
        // would dangle.
        history().clear();
        document.reset(new ProjectDocument);
        appState().document = document.get();
    }
}

TEST_F(ShapeListCommandTest, DeletingEitherEndOfALinkAndUndoingIt)
{
    PathShape *p = addSquare(0);
    auto *t = new TextShape;
    document->addShape(t, true);
    bind(t, p);

    // Both passes use the same pair, so the undo in the first must rebuild the link completely
    // before the second deletes the other end. The shape that stays loses its pointer and flag
    // too.
    for (Shape *doomed : QList<Shape *>{p, t}) {
        history().push(new UndoDeleteShapes(doomed, false));
        EXPECT_EQ(t->path, nullptr);
        EXPECT_FALSE(t->flags.hasState(ShapeFlags::UsesOther));
        EXPECT_EQ(p->usedBy, nullptr);
        EXPECT_FALSE(p->flags.hasState(ShapeFlags::UsedByOther));
        EXPECT_TRUE(document->linkPairs.isEmpty());
        history().undo();
        EXPECT_EQ(t->path, p);
        EXPECT_TRUE(t->flags.hasState(ShapeFlags::UsesOther));
        EXPECT_EQ(p->usedBy, t);
        EXPECT_TRUE(p->flags.hasState(ShapeFlags::UsedByOther));
        // One link fills two entries of linkPairs, one keyed by each end.
        EXPECT_EQ(document->linkPairs.value(t), p);
        EXPECT_EQ(document->linkPairs.value(p), t);
    }
}

TEST_F(ShapeListCommandTest, DeletingAnImageMaskAndUndoingIt)
{
    PathShape *mask = addSquare(0);
    auto *image = new BitmapShape;
    document->addShape(image, true);
    image->maskShape = mask;
    image->flags.setState(ShapeFlags::UsesOther);
    mask->usedBy = image;
    mask->flags.setState(ShapeFlags::UsedByOther);
    document->linkShapes(image, mask);

    for (Shape *doomed : QList<Shape *>{mask, image}) {
        history().push(new UndoDeleteListOfShapes({doomed}));
        EXPECT_EQ(image->maskShape, nullptr);
        EXPECT_FALSE(image->flags.hasState(ShapeFlags::UsesOther));
        EXPECT_EQ(mask->usedBy, nullptr);
        EXPECT_TRUE(document->linkPairs.isEmpty());
        // Zeroing the cache bits first means that BoundsStale, checked below, must have been set
        // by the undo.
        image->flags.cache = 0;
        history().undo();
        EXPECT_EQ(image->maskShape, mask);
        EXPECT_TRUE(image->flags.hasState(ShapeFlags::UsesOther));
        EXPECT_EQ(mask->usedBy, image);
        EXPECT_EQ(document->linkPairs.value(image), mask);
        // The image was refreshed to show its mask again.
        EXPECT_TRUE(image->flags.hasCache(ShapeFlags::BoundsStale));
    }
}

TEST_F(ShapeListCommandTest, DeletingTheLastSourceTakesTheArrayAlongAndBack)
{
    for (const bool listForm : {false, true}) {
        PathShape *x = addSquare(0);
        PathShape *s = addSquare(2);
        ArrayShape *array = addArray({s});
        PathShape *y = addSquare(4);
        const QList<Shape *> before = {x, s, array, y};
        if (listForm)
            history().push(new UndoDeleteListOfShapes({s}));
        else
            history().push(new UndoDeleteShapes(s, false));
        // Just s was named, yet two shapes are gone: an array left without a source does not stay
        // in the document. Undo must put both back between x and y and join them again.
        EXPECT_EQ(order(), (QList<Shape *>{x, y}));
        history().undo();
        EXPECT_EQ(order(), before);
        EXPECT_EQ(s->owningArray, array);
        EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{s}));
        // Dropped while in effect: the command frees the shape and the array.
        history().redo();
        history().clear();
        EXPECT_EQ(order(), (QList<Shape *>{x, y}));
        document.reset(new ProjectDocument);
        appState().document = document.get();
    }
}

TEST_F(ShapeListCommandTest, DeletingAnArrayFreesItsSourcesAndUndoClaimsThemAgain)
{
    PathShape *s1 = addSquare(0), *s2 = addSquare(2);
    ArrayShape *array = addArray({s1, s2});
    // The reverse case: the sources are document shapes in their own right, so they stay when
    // their array goes. Its source list is emptied too, so neither side points at the other until
    // the undo.
    history().push(new UndoDeleteShapes(array, false));
    EXPECT_EQ(order(), (QList<Shape *>{s1, s2}));
    EXPECT_EQ(s1->owningArray, nullptr);
    EXPECT_EQ(s2->owningArray, nullptr);
    EXPECT_TRUE(array->sourceShapes().isEmpty());
    history().undo();
    EXPECT_EQ(order(), (QList<Shape *>{s1, s2, array}));
    EXPECT_EQ(s1->owningArray, array);
    EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{s1, s2}));
}

TEST_F(ShapeListCommandTest, AnArrayDeletedWithItsLastSourceLeavesTheListOnce)
{
    // Either order, either command: the array must not be unlinked twice,
    // which would lose the rest of the document list.
    for (int form = 0; form < 4; ++form) {
        PathShape *x = addSquare(0);
        PathShape *s = addSquare(2);
        ArrayShape *array = addArray({s});
        PathShape *y = addSquare(4);
        // Bit 0 of form picks the list order and bit 1 the command, so form 3 is the list command
        // with the array ahead of its source. Deleting s already takes the array along, and here
        // the list names it as well.
        const QList<Shape *> doomed = (form & 1) ? QList<Shape *>{array, s} : QList<Shape *>{s, array};
        if (form & 2)
            history().push(new UndoDeleteListOfShapes(doomed));
        else
            history().push(new UndoDeleteShapes(doomed, false, false));
        EXPECT_EQ(order(), (QList<Shape *>{x, y})) << form;
        EXPECT_EQ(document->shapes.count, 2);
        history().undo();
        EXPECT_EQ(order(), (QList<Shape *>{x, s, array, y})) << form;
        EXPECT_EQ(document->shapes.count, 4);
        EXPECT_EQ(s->owningArray, array);
        // Redo leaves the deletion in effect, so the clear makes the command free s and the array
        // while they are out of the document, and each must be freed once.
        history().redo();
        history().clear();
        document.reset(new ProjectDocument);
        appState().document = document.get();
    }
}

TEST_F(ShapeListCommandTest, LockedShapesStayAndStaySelected)
{
    PathShape *a = addSquare(0), *b = addSquare(2);
    b->setLocked(true);
    setSelectionAndNotify({a, b});
    // b is listed but locked, so it is passed over while a is still removed. With both flags true
    // the step is named "Cut selection"; a deletion made with false is named "Delete selection"
    // further down.
    history().push(new UndoDeleteShapes({a, b}, true, true));
    EXPECT_EQ(history().undoName(), QStringLiteral("Cut selection"));
    EXPECT_EQ(order(), (QList<Shape *>{b}));
    EXPECT_EQ(selection.shapes, (QList<Shape *>{b}));
    history().undo();
    // Back in the order the user selected them.
    EXPECT_EQ(selection.shapes, (QList<Shape *>{a, b}));
    EXPECT_TRUE(a->isSelected());
}

TEST_F(ShapeListCommandTest, ALayerThatFilledNestedGroupsTakesTheOuterGroup)
{
    PathShape *free = addSquare(0);
    auto *outer = new GroupShape;
    auto *inner = new GroupShape;
    PathShape *m1 = square(2), *m2 = square(4);
    // Outer holds just inner, and inner just m1 and m2. Removing both members therefore empties
    // inner, which in turn empties outer.
    inner->addChild(m1, false);
    inner->addChild(m2, false);
    outer->addChild(inner, false);
    document->addShape(outer, true);
    PathShape *last = addSquare(6);
    selection.add(free);
    selection.add(outer);
    takeEvents();
    history().push(new UndoDeleteListOfShapes({m1, free, m2}));
    EXPECT_EQ(takeEvents(), (QList<int>{1010, 1015, 1001, 1007}));
    EXPECT_EQ(order(), (QList<Shape *>{last}));
    EXPECT_TRUE(selection.shapes.isEmpty());
    history().undo();
    EXPECT_EQ(order(), (QList<Shape *>{free, outer, last}));
    EXPECT_EQ(outer->firstChild(), inner);
    EXPECT_EQ(inner->firstChild(), m1);
    EXPECT_EQ(GroupShape::nextSibling(m1), m2);
    EXPECT_EQ(selection.shapes, (QList<Shape *>{free, outer}));
    // Ending with the deletion in effect leaves the detached groups with the command, so the
    // teardown covers freeing them from there.
    history().redo();
}

TEST_F(ShapeListCommandTest, DeleteLayerIsOneUndoStepThatComesBack)
{
    CutSetting layer;
    LayerPaletteEntry *entry = layer.paletteEntry;
    PathShape *a = square(0);
    a->layer = &layer;
    PathShape *b = square(5);
    // a and member were pointed at the layer by plain assignment, so their two uses are entered by
    // hand.
    layer.useCount = 2;
    entry->useCount = 2;
    auto *group = new GroupShape;
    PathShape *member = square(10);
    member->layer = &layer;
    group->addChild(member, true);
    for (Shape *s : std::initializer_list<Shape *>{a, b, group})
        document->addShape(s, false);

    deleteLayerShapes(*document, entry);
    // The "Delete Layer" group holds one command, so the history keeps the
    // command itself.
    EXPECT_EQ(history().undoName(), QStringLiteral("Delete shapes"));
    // The group wholly on the layer goes as one shape, its member inside.
    EXPECT_EQ(order(), (QList<Shape *>{b}));
    EXPECT_EQ(group->firstChild(), member);
    history().undo();
    EXPECT_EQ(order(), (QList<Shape *>{a, b, group}));
    EXPECT_EQ(group->firstChild(), member);
    history().redo();
    EXPECT_EQ(order(), (QList<Shape *>{b}));
    history().clear(); // frees the removed shapes before the layer goes
}

TEST_F(ShapeListCommandTest, PasteUnlocksAndMovesCopiesAndUndoRestoresTheSelection)
{
    PathShape *a = addSquare(0);
    a->setLocked(true);
    auto *clip = square(10);
    clip->setLocked(true);
    setSelectionAndNotify({a});
    takeEvents();
    // The clip shape itself does not enter the document; a copy does. Its left edge is 10 and the
    // offset 5, so the copy's bounds begin at 15.
    auto *paste = new UndoPasteShapes({clip}, Point2(5, 0));
    EXPECT_EQ(takeEvents(), (QList<int>{1013, 1015, 1010}));
    history().push(paste);
    ASSERT_EQ(order().size(), 2);
    Shape *copy = order().last();
    EXPECT_FALSE(copy->isLocked());
    EXPECT_FLOAT_EQ(copy->bounds().x, 15.0f);
    EXPECT_EQ(selection.shapes, (QList<Shape *>{copy}));
    EXPECT_EQ(history().undoName(), QStringLiteral("Paste selection"));
    history().undo();
    EXPECT_EQ(selection.shapes, (QList<Shape *>{a}));
    EXPECT_EQ(order(), (QList<Shape *>{a}));
    // Undone copies live while the entry stands on the redo list.
    const int alive = Shape::liveShapeCount;
    // The count was taken with the copy undone. Another redo and undo must reuse that copy; making
    // a fresh one would raise the count.
    history().redo();
    history().undo();
    EXPECT_EQ(Shape::liveShapeCount, alive);
    // An addition of no shapes serves as a neutral step: pushing it discards the redo list, and
    // with it the paste and its one copy. clip still belongs to the test.
    history().push(new UndoAddNewShapes(QList<Shape *>{}, nullptr, false));
    EXPECT_EQ(Shape::liveShapeCount, alive - 1);
    delete clip;
}

TEST_F(ShapeListCommandTest, DuplicateCopiesLinksGoesOnTopAndUndoSelectsTheOriginals)
{
    PathShape *p = addSquare(0);
    auto *t = new TextShape;
    document->addShape(t, true);
    bind(t, p);
    p->setLocked(true);
    PathShape *other = addSquare(4);
    setSelectionAndNotify({other});
    takeEvents();
    history().push(new UndoDuplicateShapes({p, t}));
    EXPECT_EQ(takeEvents(), (QList<int>{1013, 1012, 1001, 1007}));
    const QList<Shape *> now = order();
    // Three shapes plus two copies make five, with the copies at indexes 3 and 4, above other.
    // They link to each other, not to p or t, and do not take over the lock on p.
    ASSERT_EQ(now.size(), 5);
    auto *pc = now[3];
    auto *tc = static_cast<TextShape *>(now[4]);
    EXPECT_FALSE(pc->isLocked());
    EXPECT_EQ(tc->path, pc);
    EXPECT_EQ(pc->usedBy, tc);
    EXPECT_EQ(document->linkPairs.value(tc), pc);
    EXPECT_EQ(selection.shapes, (QList<Shape *>{pc, tc}));
    history().undo();
    // Unlike a paste, the undo does not return to the earlier selection, which was other, but
    // selects the shapes that were duplicated. The two linkPairs entries left are the single link
    // between t and p, seen from both ends.
    EXPECT_EQ(selection.shapes, (QList<Shape *>{p, t}));
    EXPECT_EQ(document->linkPairs.size(), 2);
    EXPECT_EQ(t->path, p);
}

TEST_F(ShapeListCommandTest, ReplacingKeepsTheSelectionSlotAndSendsNothing)
{
    PathShape *a = addSquare(0), *b = addSquare(2), *c = addSquare(4);
    // The selection runs opposite to the document order, so rebuilding it from the document would
    // give a, nb, c and fail.
    setSelectionAndNotify({c, b, a});
    PathShape *nb = square(20);
    takeEvents();
    auto *replace = new UndoReplaceShapes({b}, {nb}, QStringLiteral("Close Shapes"));
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_EQ(order(), (QList<Shape *>{a, nb, c}));
    EXPECT_EQ(selection.shapes, (QList<Shape *>{c, nb, a}));
    EXPECT_TRUE(nb->isSelected());
    EXPECT_FALSE(b->isSelected());
    history().push(replace);
    history().undo();
    EXPECT_EQ(order(), (QList<Shape *>{a, b, c}));
    EXPECT_EQ(selection.shapes, (QList<Shape *>{c, b, a}));
}

TEST_F(ShapeListCommandTest, AdditionsSendTheirEventsEvenWhenEmpty)
{
    takeEvents();
    // Undo and redo are called directly here, without the history, so the lists hold just the
    // command's own events. Construction, undo and redo each send the same pair even with no shape
    // to add.
    auto *add = new UndoAddNewShapes(QList<Shape *>{}, nullptr, true);
    EXPECT_EQ(takeEvents(), (QList<int>{1010, 1015}));
    add->undo();
    EXPECT_EQ(takeEvents(), (QList<int>{1010, 1015}));
    add->redo();
    EXPECT_EQ(takeEvents(), (QList<int>{1010, 1015}));
    EXPECT_EQ(add->name(), QStringLiteral("Add new shapes"));
    delete add;
    auto *import = new UndoImportShape(QList<Shape *>{}, QStringLiteral("Weld"), nullptr);
    EXPECT_EQ(takeEvents(), (QList<int>{1010, 1015}));
    EXPECT_EQ(import->name(), QStringLiteral("Weld"));
    delete import;
}

TEST_F(ShapeListCommandTest, UndoneAdditionsAreFreedOnlyWhenTheRedoListDrops)
{
    const int base = Shape::liveShapeCount;
    history().push(new UndoAddNewShapes(square(0), nullptr, false));
    history().push(new UndoImportShape(square(2), QStringLiteral("New Line"), nullptr));
    EXPECT_EQ(document->shapes.count, 2);
    history().undo();
    history().undo();
    EXPECT_EQ(document->shapes.count, 0);
    EXPECT_EQ(Shape::liveShapeCount, base + 2);
    history().redo();
    EXPECT_EQ(document->shapes.count, 1);
    // The first addition has been redone and stands on the undo list. This push drops the second
    // one alone, so one of the two shapes is freed.
    history().push(new UndoAddNewShapes(QList<Shape *>{}, nullptr, false));
    EXPECT_EQ(Shape::liveShapeCount, base + 1);

    // A deletion keeps its shapes while it stands on the undo list.
    Shape *kept = order().first();
    history().push(new UndoDeleteShapes(kept, false));
    EXPECT_EQ(Shape::liveShapeCount, base + 1);
    // The addition and the deletion both refer to kept, but it must be freed once. The deletion is
    // in effect, so it holds the shape and frees it.
    history().clear();
    EXPECT_EQ(Shape::liveShapeCount, base);
}

TEST_F(ShapeListCommandTest, AdditionsJoinAndLeaveArrays)
{
    PathShape *s = addSquare(0);
    ArrayShape *array = addArray({s});
    PathShape *n = square(2);
    history().push(new UndoImportShape(n, QStringLiteral("Paste SVG"), array));
    EXPECT_EQ(n->owningArray, array);
    EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{s, n}));
    history().undo();
    EXPECT_EQ(n->owningArray, nullptr);
    EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{s}));
    history().redo();

    // Without an array given, a shape that names its array goes back to it.
    PathShape *m = square(4);
    // m names its array before the command sees it. Undo takes m out of the sources but leaves
    // owningArray set, because redo was given no array and has to find it through that field.
    m->owningArray = array;
    history().push(new UndoAddNewShapes(m, nullptr, false));
    EXPECT_TRUE(array->sourceShapes().contains(m));
    history().undo();
    EXPECT_FALSE(array->sourceShapes().contains(m));
    EXPECT_EQ(m->owningArray, array);
    history().redo();
    EXPECT_TRUE(array->sourceShapes().contains(m));
    EXPECT_EQ(m->owningArray, array);
}

TEST_F(ShapeListCommandTest, ImportRegistersTheLinksInsideItsGroups)
{
    auto *group = new GroupShape;
    PathShape *p = square(0);
    auto *t = new TextShape;
    group->addChild(p, false);
    group->addChild(t, false);
    t->path = p;
    t->flags.setState(ShapeFlags::UsesOther);
    p->usedBy = t;
    p->flags.setState(ShapeFlags::UsedByOther);
    auto *import = new UndoImportShape(group, QStringLiteral("Import a.svg"), nullptr);
    // One link gives one record although both shapes carry a pointer, so it must not be collected
    // from each end. The assertion stops the test before links[0] is read from an empty list.
    ASSERT_EQ(import->links.size(), 1);
    EXPECT_EQ(import->links[0].user, t);
    EXPECT_EQ(import->links[0].used, p);
    EXPECT_EQ(document->linkPairs.value(t), p);
    history().push(import);
    history().undo();
    EXPECT_TRUE(document->linkPairs.isEmpty());
    EXPECT_EQ(document->shapes.count, 0);
    history().redo();
    EXPECT_EQ(document->linkPairs.value(p), t);
}

TEST_F(ShapeListCommandTest, EmptyingATextAndDeletingItIsOneStep)
{
    auto *t = new TextShape;
    t->setText(QStringLiteral("hello"));
    document->addShape(t, true);
    // Two spaces count as empty text. The deletion that follows is joined to this change, leaving
    // one step that bears the deletion's name and whose undo brings back both the shape and
    // "hello".
    history().push(new UndoChangeTextString(t, QStringLiteral("  ")));
    history().push(new UndoDeleteShapes(t, false));
    EXPECT_EQ(history().undoList.count, 1);
    EXPECT_EQ(history().undoName(), QStringLiteral("Delete selection"));
    history().undo();
    EXPECT_EQ(t->text, QStringLiteral("hello"));
    EXPECT_EQ(order(), (QList<Shape *>{t}));

    history().clear();
    // Text with something left in it is not joined to the deletion, so this gives two steps. The
    // clear above makes the count start from zero.
    history().push(new UndoChangeTextString(t, QStringLiteral("x")));
    history().push(new UndoDeleteShapes(t, false));
    EXPECT_EQ(history().undoList.count, 2);
}

TEST_F(ShapeListCommandTest, ConvertToTextThenDeleteThenCloseFreesInTheRightOrder)
{
    // The removal outlives nothing it reads: the deletion frees the text
    // first when the history is cleared newest first.
    auto *t = new TextShape;
    t->setText(QStringLiteral("x"));
    t->useBackupPath = 1;
    t->backupPath.reset(square(0));
    document->addShape(t, true);
    history().push(new UndoRemoveBackupPath(t));
    history().push(new UndoDeleteShapes(t, false));
    history().clear();

    // Imported, converted, both undone, then anything pushed.
    auto *u = new TextShape;
    u->useBackupPath = 1;
    u->backupPath.reset(square(0));
    history().push(new UndoImportShape(u, QStringLiteral("Import a.svg"), nullptr));
    history().push(new UndoRemoveBackupPath(u));
    history().undo();
    history().undo();
    // Both steps stand on the redo list, the import holding u and the removal still referring to
    // it. This push drops them together, so the order in which they are freed matters.
    history().push(new UndoAddNewShapes(QList<Shape *>{}, nullptr, false));
}

} // namespace
