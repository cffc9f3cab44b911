/*
 * Checks the two kinds of Selection. A CanvasSelection sets and clears the selected flag on its
 * members and leaves their lifetime to the caller, while an OwningList leaves the flag alone and
 * deletes members on remove and on its own destruction. Shape::liveShapeCount shows which shapes
 * are still alive after each step.
 */
#include "model/shapes/selection.h"

#include "shapetestsupport.h"

namespace {

PathShape *square(float x, float y, float side)
{
    return makePath({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}},
                    {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
}

class SelectionTest : public ShapeTest
{
};

} // namespace

TEST_F(SelectionTest, CanvasSelectionMarksMembersAndNeverDeletes)
{
    PathShape *a = square(0, 0, 1), *b = square(5, 5, 1);
    {
        Selection sel(Selection::CanvasSelection);
        EXPECT_TRUE(sel.add(a));
        EXPECT_FALSE(sel.add(a)) << "a second add keeps one entry";
        EXPECT_FALSE(sel.add(nullptr));
        EXPECT_EQ(sel.shapes.size(), 1);
        EXPECT_TRUE(a->isSelected());

        EXPECT_TRUE(sel.insert(1, b)) << "inserting at count appends";
        EXPECT_FALSE(sel.insert(3, b)) << "count + 1 is out of range";
        EXPECT_FALSE(sel.insert(-1, b));
        EXPECT_EQ(sel.shapes, (QList<Shape *>{a, b}));

        EXPECT_TRUE(sel.remove(a));
        EXPECT_FALSE(a->isSelected());
        EXPECT_FALSE(sel.remove(a));
        EXPECT_EQ(Shape::liveShapeCount, 2) << "the selection deletes nothing";

        sel.setShapes({a, nullptr, a});
        EXPECT_EQ(sel.shapes, (QList<Shape *>{a, a})) << "no duplicate check, nulls skipped";
        EXPECT_FALSE(b->isSelected()) << "setShapes clears the old members first";

        // The list holds a twice at this point. The flag moves from a to b, and b takes the first
        // place.
        sel.replace(a, b);
        EXPECT_TRUE(b->isSelected());
        EXPECT_FALSE(a->isSelected());
        EXPECT_EQ(sel.shapes.first(), b);

        EXPECT_TRUE(sel.removeAt(0));
        EXPECT_FALSE(b->isSelected());
        EXPECT_FALSE(sel.removeAt(5));
    }
    // The selection is gone here, yet both shapes live on, so the test has to delete them.
    EXPECT_EQ(Shape::liveShapeCount, 2);
    delete a;
    delete b;
}

TEST_F(SelectionTest, ClipboardOwnsItsMembers)
{
    PathShape *a = square(0, 0, 1), *b = square(2, 0, 1), *c = square(4, 0, 1);
    {
        Selection clip(Selection::OwningList);
        EXPECT_TRUE(clip.add(a));
        EXPECT_FALSE(a->isSelected()) << "the clipboard sets no selected flag";
        clip.add(b);
        clip.add(c);
        EXPECT_TRUE(clip.remove(a)) << "deletes it";
        EXPECT_EQ(Shape::liveShapeCount, 2);
        // The list is now b and c. Taking b out by index hands it back alive, so it must be
        // deleted by hand below, and only c is left for the destructor.
        EXPECT_TRUE(clip.removeAt(0)) << "removeAt never deletes";
        EXPECT_EQ(Shape::liveShapeCount, 2);
        delete b;
    }
    EXPECT_EQ(Shape::liveShapeCount, 0) << "the rest went with the clipboard";
}

TEST_F(SelectionTest, BoundsOfShapes)
{
    // An empty list and one of nulls both give a zero box.
    EXPECT_EQ(boundsOfShapes({}), Rect2(0, 0, 0, 0));
    EXPECT_EQ(boundsOfShapes({nullptr}), Rect2(0, 0, 0, 0));
    PathShape *a = square(0, 0, 1), *b = square(5, 5, 2);
    // Nulls are skipped. The squares span 0 to 1 and 5 to 7, so the union is 7 by 7.
    EXPECT_EQ(boundsOfShapes({nullptr, a, b}), Rect2(0, 0, 7, 7));
    delete a;
    delete b;
}
