/*
 * Runs offsetSelection on squares and checks the shapes it makes, the undo steps it records and
 * the selection it leaves. The preferences must be set before the call, because direction,
 * distance and options are read from them. Results are taken from the selection when
 * offsetSelectOutput is on, and otherwise found by walking the document. Each case or table row
 * has its own CommandsRig, so document, history and preferences do not carry over.
 */
#include "ui/commands/offset.h"

#include "commandsrig.h"

#include "model/shapes/groupshape.h"

#include <gtest/gtest.h>

namespace {

// The one side length is checked as both width and height; the small tolerance leaves room for
// float rounding.
void expectSquareBounds(Shape *shape, float x, float y, float side, const char *what)
{
    const Rect2 b = shape->bounds();
    EXPECT_NEAR(b.x, x, 0.01f) << what;
    EXPECT_NEAR(b.y, y, 0.01f) << what;
    EXPECT_NEAR(b.width, side, 0.01f) << what;
    EXPECT_NEAR(b.height, side, 0.01f) << what;
}

} // namespace

TEST(OffsetCommand, BothDirectionsGiveTwoShapesInOneStepTheInwardFirst)
{
    CommandsRig rig;
    PathShape *square = rig.square(0, 0);
    // 2 asks for both directions; the table in the next test uses 0 for outward and 1 for inward.
    rig.prefs.offsetDirection = 2;
    rig.prefs.offsetDistance = 1.0f;
    rig.prefs.offsetSelectOutput = true;
    ASSERT_TRUE(offsetSelection({square}, rig.prefs, rig.undo));

    EXPECT_EQ(rig.undo.undoList.count, 1);
    EXPECT_EQ(rig.undo.undoName(), QStringLiteral("Offset shapes"));
    ASSERT_EQ(rig.selection.shapes.size(), 2);
    // The square spans 0 to 10, so a distance of 1 gives 1 to 9 inward (side 8) and -1 to 11
    // outward (side 12).
    expectSquareBounds(rig.selection.shapes.at(0), 1, 1, 8, "inward");
    expectSquareBounds(rig.selection.shapes.at(1), -1, -1, 12, "outward");
    EXPECT_EQ(rig.document.shapeCount(), 3); // the original stays

    // A single undo removes both results, which shows that they share one step.
    rig.undo.undo();
    EXPECT_EQ(rig.document.shapeCount(), 1);
}

TEST(OffsetCommand, DirectionsAndOptionsTakeTheStoredPreferences)
{
    struct Case
    {
        const char *name;
        int direction;
        bool deleteOriginals;
        // x also serves as y, since the square starts at the origin. Distance 2 gives -2 and 10 +
        // 4 = 14 outward, 2 and 10 - 4 = 6 inward.
        float x, side; // the one result
        // Two is the original plus the result; one is the result alone.
        int shapesAfter;
    };
    const Case cases[] = {
        {"outward", 0, false, -2, 14, 2},
        {"inward, originals deleted", 1, true, 2, 6, 1},
    };
    for (const Case &c : cases) {
        CommandsRig rig;
        PathShape *square = rig.square(0, 0);
        rig.prefs.offsetDirection = c.direction;
        rig.prefs.offsetDistance = 2.0f;
        rig.prefs.offsetDeleteOriginals = c.deleteOriginals;
        rig.prefs.offsetCorners = 2; // mitred corners keep the square's bounds exact
        ASSERT_TRUE(offsetSelection({square}, rig.prefs, rig.undo)) << c.name;
        EXPECT_EQ(rig.undo.undoList.count, 1) << c.name;
        EXPECT_EQ(rig.document.shapeCount(), c.shapesAfter) << c.name;
        Shape *result = nullptr;
        // The original's pointer is only compared, never followed, so the search also works once
        // the original has left the document.
        for (Shape *s = rig.document.firstShape(); s; s = static_cast<Shape *>(s->next))
            if (s != square)
                result = s;
        ASSERT_NE(result, nullptr) << c.name;
        expectSquareBounds(result, c.x, c.x, c.side, c.name);
        // Without the select option the selection stays as it was.
        EXPECT_EQ(rig.selection.shapes.size(), 0) << c.name;
    }
}

TEST(OffsetCommand, NothingProducedRecordsNothing)
{
    CommandsRig rig;
    PathShape *square = rig.square(0, 0);
    rig.prefs.offsetDirection = 1;
    rig.prefs.offsetDistance = 6.0f; // more than half the side
    // Deletion is switched on so that an offset which fails but still removes the original would
    // show in the shape count.
    rig.prefs.offsetDeleteOriginals = true;
    EXPECT_FALSE(offsetSelection({square}, rig.prefs, rig.undo));
    EXPECT_FALSE(rig.undo.canUndo());
    EXPECT_EQ(rig.document.shapeCount(), 1);
}

TEST(OffsetCommand, TheResultJoinsTheArrayOnlyWhenAllSelectedShapesShareIt)
{
    struct Case
    {
        const char *name;
        std::vector<int> selected; // 0, 1 in array A; 2 in array B; 3 free
        // No row expects array B, which exists only to give shape 2 a different owner.
        int target;                // -1 top level, 0 A
    };
    const Case cases[] = {
        {"members of one array", {0, 1}, 0},
        {"members of two arrays", {0, 2}, -1},
        {"members and a free shape", {0, 3}, -1},
        {"free shapes", {3}, -1},
    };
    for (const Case &c : cases) {
        CommandsRig rig;
        QList<Shape *> shapes;
        for (int i = 0; i < 4; ++i)
            shapes.append(rig.square(30.0f * i, 0.0f));
        ArrayShape *a = rig.arrayOver({shapes[0], shapes[1]});
        rig.arrayOver({shapes[2]});
        QList<Shape *> selection;
        for (int i : c.selected)
            selection.append(shapes[i]);
        rig.prefs.offsetSelectOutput = true;
        ASSERT_TRUE(offsetSelection(selection, rig.prefs, rig.undo)) << c.name;
        // Two separate squares still come out as one selected shape, so a result is counted once
        // however many outlines it holds.
        ASSERT_EQ(rig.selection.shapes.size(), 1) << c.name;
        Shape *result = rig.selection.shapes.at(0);
        // Membership is recorded on both sides, in the shape's owner pointer and in the array's
        // source list, and the two must agree.
        EXPECT_EQ(result->owningArray, c.target == 0 ? a : nullptr) << c.name;
        EXPECT_EQ(a->sourceShapes().contains(result), c.target == 0) << c.name;
    }
}

namespace {

// The vertices of a result, over a group's members.
int vertexCount(Shape *shape)
{
    // A result made of several outlines may be a group, so members are counted recursively.
    if (shape->type() == ShapeType::Group) {
        int n = 0;
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            n += vertexCount(c);
        return n;
    }
    if (shape->type() == ShapeType::Path)
        return int(static_cast<PathShape *>(shape)->verts.size());
    return 0;
}

} // namespace

// Only the first engine leaves the inner shapes out: the outward half of
// "both" offsets them all.
TEST(OffsetCommand, OuterOnlyHoldsForTheFirstEngineAlone)
{
    CommandsRig rig;
    PathShape *outer = rig.square(0, 0, 20);
    PathShape *inner = rig.square(5, 5, 10);
    rig.prefs.offsetDirection = 2;
    rig.prefs.offsetDistance = 1.0f;
    // Mitred corners give each offset square the same number of vertices, which lets the vertex
    // count stand for the number of outlines.
    rig.prefs.offsetCorners = 2;
    rig.prefs.offsetOuterOnly = true;
    rig.prefs.offsetSelectOutput = true;
    ASSERT_TRUE(offsetSelection({outer, inner}, rig.prefs, rig.undo));
    ASSERT_EQ(rig.selection.shapes.size(), 2);
    const int inward = vertexCount(rig.selection.shapes.at(0));
    const int outward = vertexCount(rig.selection.shapes.at(1));
    expectSquareBounds(rig.selection.shapes.at(0), 1, 1, 18, "inward");
    EXPECT_GT(inward, 0);
    // Inward holds the outer square alone, outward holds both squares, hence exactly twice the
    // vertices.
    EXPECT_EQ(outward, 2 * inward);
}
