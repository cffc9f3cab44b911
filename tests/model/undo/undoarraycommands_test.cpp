/*
 * Tests the undo commands that create, edit, fill, empty, dissolve and duplicate grid arrays.
 * Sources stay ordinary shapes in the document: the array lists them and they point back through
 * owningArray, so the tests compare both sides along with the drawing order. Pushing a command
 * runs it at once, and pushing after an undo throws away the undone commands. An array that is out
 * of the document at that point is freed by its command, while one in the document is freed with
 * it.
 */
#include "model/undo/undoarraycommands.h"

#include "model/shapes/arrayshape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "undocommandfixture.h"

namespace {

class ArrayCommandTest : public UndoCommandTest
{
protected:
    // Built with its sources claimed, not in the document.
    static ArrayShape *newArray(const QList<Shape *> &sources, int cols = 3)
    {
        auto *a = new ArrayShape;
        a->settings.numCols = cols;
        a->addSourceShapes(sources);
        return a;
    }

    // Puts the array straight into the document without a history step, so the first undo in a
    // test concerns the command under test.
    ArrayShape *addArray(const QList<Shape *> &sources, int cols = 3)
    {
        ArrayShape *a = newArray(sources, cols);
        document->addShape(a, true);
        return a;
    }

    // Counts the source's own cell too: three columns and one row give 3.
    static int cellCount(ArrayShape *a)
    {
        int n = 0;
        for (const QList<Matrix2> &row : a->cellList())
            n += int(row.size());
        return n;
    }
};

TEST_F(ArrayCommandTest, CreateUndoRedoKeepsTheSameArrayAndSources)
{
    PathShape *a = addSquare(0), *b = addSquare(2);
    ArrayShape *array = newArray({a, b});
    // Empties the event record, so the next read holds only what the push sends.
    takeEvents();
    history().push(new UndoEditArray(array));
    EXPECT_EQ(history().undoName(), QStringLiteral("Create Array"));
    EXPECT_EQ(takeEvents(), (QList<int>{1010, 1015, 1001, 1007}));
    EXPECT_EQ(order(), (QList<Shape *>{a, b, array}));

    history().undo();
    EXPECT_EQ(takeEvents(), (QList<int>{1010, 1015, 1001, 1008}));
    EXPECT_EQ(order(), (QList<Shape *>{a, b}));
    EXPECT_EQ(a->owningArray, nullptr);
    EXPECT_EQ(b->owningArray, nullptr);
    // The undone array still lists its sources although they no longer point to it. Redo needs
    // that list to claim them again.
    EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{a, b}));

    history().redo();
    EXPECT_EQ(order(), (QList<Shape *>{a, b, array}));
    EXPECT_EQ(a->owningArray, array);
    EXPECT_EQ(b->owningArray, array);
    EXPECT_EQ(cellCount(array), 3);

    // Undone and dropped: the command frees the array, the sources stay.
    history().undo();
    history().push(new UndoAddNewShapes(square(9), nullptr, false));
    // a, b and the new square: dropping the creation took nothing out of the document.
    EXPECT_EQ(order().size(), 3);
    EXPECT_EQ(a->owningArray, nullptr);
}

TEST_F(ArrayCommandTest, UndoneCreationDroppedAfterItsSourcesWereFreed)
{
    // The sources' own addition is undone after the creation, so the redo
    // list frees them before it frees the array that still lists them.
    PathShape *a = square(0);
    history().push(new UndoAddNewShapes(a, nullptr, false));
    // The array points to a, but a belongs to the addition pushed before it.
    history().push(new UndoEditArray(newArray({a})));
    history().undo();
    history().undo();
    EXPECT_TRUE(order().isEmpty());
    // This push drops both undone commands. The array must be freed without touching its source
    // list, since a is already gone by then.
    history().push(new UndoAddNewShapes(square(5), nullptr, false));
    EXPECT_FALSE(history().canRedo());
}

TEST_F(ArrayCommandTest, RemovingEverySourceTakesTheArrayOutAndUndoPutsItBack)
{
    PathShape *a = addSquare(0), *b = addSquare(2), *c = addSquare(4);
    ArrayShape *array = addArray({a, b, c});
    takeEvents();
    // The order c, a, b differs on purpose from the order in which the array got its sources, so
    // the undo below shows which of the two it restores.
    history().push(new UndoEditArray(array, {c, a, b}, true));
    EXPECT_EQ(history().undoName(), QStringLiteral("Remove Array Shapes"));
    EXPECT_EQ(takeEvents(), (QList<int>{1010, 1015, 1001, 1007}));
    EXPECT_EQ(order(), (QList<Shape *>{a, b, c}));
    for (Shape *s : {a, b, c})
        EXPECT_EQ(s->owningArray, nullptr);

    history().undo();
    // The array returns to the end of the drawing order, where it stood before.
    EXPECT_EQ(order(), (QList<Shape *>{a, b, c, array}));
    EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{c, a, b})); // in list order
    for (Shape *s : {a, b, c})
        EXPECT_EQ(s->owningArray, array);

    // Done and dropped: the emptied array, out of the document, is freed by
    // the command (the shape count checks it).
    history().redo();
    EXPECT_EQ(order(), (QList<Shape *>{a, b, c}));
}

TEST_F(ArrayCommandTest, PartialRemovalLeavesTheArrayInPlace)
{
    PathShape *a = addSquare(0), *b = addSquare(2);
    ArrayShape *array = addArray({a, b});
    history().push(new UndoEditArray(array, {a}, true));
    EXPECT_EQ(order(), (QList<Shape *>{a, b, array}));
    // With one source left the array stays in the document. It is taken out only when the last
    // source goes.
    EXPECT_EQ(array->sourceShapes(), QList<Shape *>{b});
    history().undo();
    // Undo appends the returned source, so a now follows b although it came first before.
    EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{b, a}));
    EXPECT_EQ(a->owningArray, array);
}

TEST_F(ArrayCommandTest, AddingLeavesShapesOfOtherArraysWhereTheyAre)
{
    PathShape *a = addSquare(0), *b = addSquare(2), *c = addSquare(4), *d = addSquare(6);
    ArrayShape *first = addArray({a});
    ArrayShape *second = addArray({b});
    takeEvents();
    // Of the four shapes only c and d are added, in the order given: b belongs to another array,
    // and a is in this one already.
    history().push(new UndoEditArray(first, {b, c, a, d}, false));
    EXPECT_EQ(history().undoName(), QStringLiteral("Add Array Shapes"));
    EXPECT_EQ(takeEvents(), (QList<int>{1010, 1015, 1001, 1007}));
    EXPECT_EQ(first->sourceShapes(), (QList<Shape *>{a, c, d}));
    EXPECT_EQ(b->owningArray, second);
    EXPECT_EQ(c->owningArray, first);

    // Two rounds show that undo and redo do not wear out the command's own record of what it
    // added.
    for (int round = 0; round < 2; ++round) {
        history().undo();
        // Undo must take out just what the command added. Removing the whole list it was given
        // would also take a, which was a source before.
        EXPECT_EQ(first->sourceShapes(), QList<Shape *>{a});
        EXPECT_EQ(a->owningArray, first); // was in it before the command
        EXPECT_EQ(b->owningArray, second);
        EXPECT_EQ(second->sourceShapes(), QList<Shape *>{b});
        EXPECT_EQ(c->owningArray, nullptr);
        EXPECT_EQ(d->owningArray, nullptr);
        history().redo();
        EXPECT_EQ(first->sourceShapes(), (QList<Shape *>{a, c, d}));
    }

    // Removing through the wrong array leaves a shape alone as well.
    history().push(new UndoEditArray(second, {c}, true));
    EXPECT_EQ(c->owningArray, first);
    // Four squares and two arrays. The second array still has b, so it is not treated as emptied.
    EXPECT_EQ(order().size(), 6);
}

TEST_F(ArrayCommandTest, SettingsEditUndoesToTheExactSettingsAndCopies)
{
    PathShape *a = addSquare(0);
    ArrayShape *array = addArray({a}, 3);
    array->settings.numRows = 2;
    array->settings.rowSpace = 7.5f;
    array->settings.colShift = 1.25f;
    array->settings.randomSeed = 42;
    array->settings.randomRotation = true;
    // Settings written directly do not move the cells, so the placements are rebuilt before they
    // are recorded.
    array->regenerate(true);
    const QList<QList<Matrix2>> before = array->settings.placements;
    ASSERT_EQ(before.size(), 2);

    // Starts as a copy of the current settings, so the fields not changed below keep their values
    // through the edit.
    GridArraySettings edited(array->settings);
    edited.numCols = 4;
    edited.numRows = 1;
    edited.randomSeed = 7;
    takeEvents();
    history().push(new UndoEditArray(array, edited));
    EXPECT_EQ(history().undoName(), QStringLiteral("Edit Grid Array"));
    EXPECT_EQ(takeEvents(), (QList<int>{1010, 1015, 1001, 1007}));
    EXPECT_EQ(array->settings.numCols, 4);
    EXPECT_EQ(array->settings.numRows, 1);
    // The grid goes from 3 by 2, six cells, to 4 by 1.
    EXPECT_EQ(cellCount(array), 4);

    history().undo();
    EXPECT_EQ(array->settings.numCols, 3);
    EXPECT_EQ(array->settings.numRows, 2);
    EXPECT_EQ(array->settings.rowSpace, 7.5f);
    EXPECT_EQ(array->settings.colShift, 1.25f);
    EXPECT_EQ(array->settings.randomSeed, 42);
    EXPECT_TRUE(array->settings.randomRotation);
    EXPECT_EQ(array->settings.generatorSources, QList<Shape *>{a});
    ASSERT_EQ(array->settings.placements.size(), before.size());
    for (qsizetype r = 0; r < before.size(); ++r) {
        ASSERT_EQ(array->settings.placements[r].size(), before[r].size());
        for (qsizetype c = 0; c < before[r].size(); ++c)
            EXPECT_EQ(array->settings.placements[r][c], before[r][c]) << r << "," << c;
    }
    history().redo();
    EXPECT_EQ(array->settings.numCols, 4);
}

TEST_F(ArrayCommandTest, DissolvingAOneByOneArrayAndBringingItBack)
{
    // The dialog's flow: the old settings go back, then the remove form
    // takes every source out on its own.
    PathShape *a = addSquare(0), *b = addSquare(2);
    ArrayShape *array = addArray({a, b}, 3);
    array->regenerate(true);
    history().push(new UndoEditArray(array, array->sourceShapes(), true));
    // With both sources removed at once the array itself leaves the document, and only the two
    // squares remain.
    EXPECT_EQ(order(), (QList<Shape *>{a, b}));
    EXPECT_EQ(a->owningArray, nullptr);
    EXPECT_EQ(b->owningArray, nullptr);

    history().undo();
    EXPECT_EQ(order(), (QList<Shape *>{a, b, array}));
    EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{a, b}));
    // The three columns come back too, not just the sources.
    EXPECT_EQ(cellCount(array), 3);

    // Deleting a source afterwards and dropping everything frees each shape once.
    history().redo();
    history().push(new UndoDeleteShapes(a, false));
    // By now a is out of the document and held by the delete command, the array is held by the
    // edit command, and b is still in the document.
    history().clear();
}

TEST_F(ArrayCommandTest, DuplicateRedoBringsBackTheSameArrayAndCopies)
{
    PathShape *a = addSquare(0);
    PathShape *guide = addSquare(10);
    auto *text = new TextShape;
    text->setText(QStringLiteral("t"));
    document->addShape(text, true);
    // A text on a path is tied in both directions: pointer and flag on either side, plus the link
    // in the document. The duplicate has to rebuild these between the copies.
    text->path = guide;
    text->flags.setState(ShapeFlags::UsesOther);
    guide->usedBy = text;
    guide->flags.setState(ShapeFlags::UsedByOther);
    document->linkShapes(text, guide);
    ArrayShape *source = addArray({a, text});
    // Only a and text were passed in. The path the text runs along is pulled in as well and marked
    // as a dependency.
    ASSERT_EQ(source->sourceShapes(), (QList<Shape *>{a, text, guide}));
    ASSERT_TRUE(guide->flags.hasMark(ShapeFlags::ArrayDependency));

    setSelectionAndNotify({text});
    takeEvents();
    // The history owns the command after the push. The pointer may be used as long as the command
    // is kept, which ends with the last push of this test.
    auto *dup = new UndoDuplicateArray(source);
    history().push(dup);
    EXPECT_EQ(history().undoName(), QStringLiteral("Duplicate Array"));
    EXPECT_EQ(takeEvents(), (QList<int>{1013, 1012, 1010, 1015, 1001, 1007}));
    ArrayShape *copy = dup->newArray;
    // A copy of the list, so later rounds can check that the very same shapes come back.
    const QList<Shape *> made = copy->sourceShapes();
    ASSERT_EQ(made.size(), 3);
    // The first four places are a, guide, text and source. The copies and their array come after
    // them.
    EXPECT_EQ(order().mid(4), (QList<Shape *>{made[0], made[1], made[2], copy}));
    EXPECT_EQ(copy->settings.numCols, 3);
    for (Shape *m : made)
        EXPECT_EQ(m->owningArray, copy);
    // The copied text must follow the copied path, not the original one.
    EXPECT_EQ(static_cast<TextShape *>(made[1])->path, made[2]);
    // The copied path stays a dependency, as in the array copied.
    EXPECT_FALSE(made[1]->flags.hasMark(ShapeFlags::ArrayDependency));
    EXPECT_TRUE(made[2]->flags.hasMark(ShapeFlags::ArrayDependency));
    copy->regenerate(true);
    // A dependency is listed as a source but not repeated by the grid, so the copied path is
    // absent here.
    EXPECT_EQ(copy->settings.generatorSources, (QList<Shape *>{made[0], made[1]}));

    for (int round = 0; round < 2; ++round) {
        history().undo();
        EXPECT_EQ(order(), (QList<Shape *>{a, guide, text, source}));
        // The user's selection, not the shapes the copies were made of.
        EXPECT_EQ(selection.shapes, QList<Shape *>{text});
        for (Shape *m : made)
            EXPECT_EQ(m->owningArray, nullptr);
        EXPECT_EQ(a->owningArray, source);
        history().redo();
        // Redo puts the first copy back and does not build a new one, so pointers held by later
        // commands stay valid.
        EXPECT_EQ(dup->newArray, copy);
        EXPECT_EQ(copy->sourceShapes(), made);
        EXPECT_EQ(order().mid(3), (QList<Shape *>{source, made[0], made[1], made[2], copy}));
        for (Shape *m : made)
            EXPECT_EQ(m->owningArray, copy);
        EXPECT_EQ(document->linkPairs.value(made[1]), made[2]);
    }

    // Undone and dropped: array and copies are freed, the source array stays.
    history().undo();
    history().push(new UndoAddNewShapes(square(20), nullptr, false));
    // a, guide, text, the source array and the new square.
    EXPECT_EQ(order().size(), 5);
    EXPECT_EQ(source->sourceShapes(), (QList<Shape *>{a, text, guide}));
}

} // namespace

// An array is never its own source, directly or through an array it is a
// source of: the change notices would go round until the stack overflows.
TEST_F(ArrayCommandTest, AnArrayNeverJoinsItselfNorAnArrayItIsASourceOf)
{
    PathShape *a = addSquare(0);
    ArrayShape *inner = addArray({a});
    inner->claimSources();
    // Asks the array to take itself in. The command is still pushed but adds nothing.
    history().push(new UndoEditArray(inner, {inner}, false));
    EXPECT_EQ(inner->sourceShapes(), QList<Shape *>{a});
    EXPECT_EQ(inner->owningArray, nullptr);

    ArrayShape *outer = addArray({inner});
    outer->claimSources();
    ASSERT_EQ(inner->owningArray, outer);
    // inner is already a source of outer, so taking outer into inner would close a ring.
    history().push(new UndoEditArray(inner, {outer}, false));
    EXPECT_EQ(inner->sourceShapes(), QList<Shape *>{a});
    EXPECT_EQ(outer->owningArray, nullptr);
    a->translate(Point2(1, 0)); // tells its array, which tells the outer one, once
    history().undo();
    // Both refused edits are on the history. Undoing them must not remove a, which neither of them
    // added.
    history().undo();
    EXPECT_EQ(inner->sourceShapes(), QList<Shape *>{a});
    // The outer array lets go of the inner one before the document frees both.
    outer->releaseSources();
    // With the list emptied too, outer keeps no pointer to inner, whichever of them is freed
    // first.
    outer->sources.clear();
}
