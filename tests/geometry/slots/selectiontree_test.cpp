/*
 * Checks the search for slots, tabs and free rectangles of a given size, and the resizing of what
 * it finds. A test sets the sizes, tolerances and mode, then setShapes() takes in the selection
 * and findSlots() fills the matches; resizeSlots() works from those matches, so the search has to
 * come first. Changed shapes come back as copies in their place in the selection, the others as
 * the same pointers. The tree under test keeps raw pointers to the shapes, so tests that reuse it
 * in a loop empty it before the shapes go.
 */
#include "geometry/slots/selectiontree.h"

#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "tests/model/shapes/pathfixtures.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace {

using ShapePtr = std::unique_ptr<Shape>;

// A 30 × 20 outline, anticlockwise, with a 3 mm wide, 10 mm deep slot cut
// down from its top edge; the slot's bottom is primitive 4.
QList<Point2> slotPoints()
{
    // The slot is vertices 3 to 6: the right wall runs down from 3 to 4, the bottom from 4 to 5,
    // the left wall up from 5 to 6.
    return {{0, 0}, {30, 0}, {30, 20}, {16.5f, 20}, {16.5f, 10}, {13.5f, 10}, {13.5f, 20}, {0, 20}};
}

// Primitive i starts at vertex i, so a match's index also names the first vertex of its edge. A
// closed path has one more line, from the last vertex back to vertex 0.
PathPtr pathThrough(QList<Point2> pts, bool closed)
{
    auto p = std::make_unique<PathShape>();
    for (const Point2 &q : pts)
        p->verts.append(Vert(q.x, q.y));
    const int n = int(pts.size());
    for (int i = 0; i + 1 < n; ++i)
        p->prims.append(Prim(Prim::Line, i, i + 1));
    if (closed)
        p->prims.append(Prim(Prim::Line, n - 1, 0));
    return p;
}

PathPtr slotOutline(bool clockwise = false)
{
    QList<Point2> pts = slotPoints();
    // Reversing sends vertex i to 7 - i. The bottom then joins vertices 2 and 3 and is primitive 2
    // instead of 4.
    if (clockwise)
        std::reverse(pts.begin(), pts.end());
    return pathThrough(pts, true);
}

// The same notch standing 10 mm out of the top edge.
PathPtr tabOutline()
{
    return pathThrough({{0, 0}, {30, 0}, {30, 20}, {16.5f, 20}, {16.5f, 30}, {13.5f, 30}, {13.5f, 20}, {0, 20}},
                       true);
}

std::unique_ptr<RectShape> rect(float w, float h, const Matrix2 &m = Matrix2::identity)
{
    auto r = std::make_unique<RectShape>();
    // The shape stores half sizes, so a width of 3 is kept as 1.5.
    r->halfWidth = w / 2;
    r->halfHeight = h / 2;
    r->setTransform(m);
    return r;
}

// Turning and moving keep lengths, so a 3 x 20 rectangle still measures 3 x 20 afterwards.
Matrix2 turned(float radians)
{
    Matrix2 m;
    m.rotate(radians);
    m.translate(Point2(5, 5));
    return m;
}

// Copies the vertex positions, so a list taken before a resize can show whether the original was
// changed.
QList<Point2> pointsOf(const PathShape *p)
{
    QList<Point2> out;
    for (const Vert &v : std::as_const(p->verts))
        out.append(Point2(v.x, v.y));
    return out;
}

bool near(const Point2 &a, const Point2 &b)
{
    return Point2::fuzzyEqual(a, b, 1e-4f);
}

class SelectionTreeTest : public LiveShapes
{
protected:
    // Builds the record over the shapes and searches with tolerance 0.1.
    void search(const QList<Shape *> &shapes, int mode, float oldSize, float newSize = 4.0f)
    {
        // The sizes and the mode are in place before findSlots() reads them. The mode is written
        // straight to the field because setMode() would start a search of its own.
        tree.oldSize = oldSize;
        tree.newSize = newSize;
        tree.setTolerance(0.1f, 0.01f);
        tree.mode = mode;
        tree.setShapes(shapes, nullptr, 0, 1000);
        tree.findSlots();
    }

    // Runs the resize; the copies it made are freed with the test.
    QList<Shape *> resize(const QList<Shape *> &selection)
    {
        QList<Shape *> out;
        resized = tree.resizeSlots(out);
        // A shape without a match comes back as the caller's own pointer. Only pointers that are
        // not in the selection are copies; taking over the others would free them twice.
        for (Shape *s : std::as_const(out))
            if (!selection.contains(s))
                copies.emplace_back(s);
        return out;
    }

    void TearDown() override
    {
        tree.tree.clear();
        copies.clear();
        LiveShapes::TearDown();
    }

    SelectionTree tree;
    bool resized = false;
    std::vector<ShapePtr> copies;
};

TEST_F(SelectionTreeTest, StartsInSlotDepthWithAnEmptyTree)
{
    SelectionTree fresh;
    EXPECT_EQ(fresh.mode, 1);
    EXPECT_TRUE(fresh.shapes.isEmpty());
    EXPECT_TRUE(fresh.matches.isEmpty());
    EXPECT_TRUE(fresh.tree.nodes.isEmpty());
    EXPECT_TRUE(fresh.tree.logTiming);
    EXPECT_TRUE(fresh.tree.markShapes);
    EXPECT_TRUE(fresh.tree.includeOpen);
    EXPECT_FALSE(fresh.tree.fastContainment);
    QList<Shape *> out;
    // With nothing searched the call reports false and leaves the list empty.
    EXPECT_FALSE(fresh.resizeSlots(out));
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(SelectionTreeTest, KeepsRectanglesAndPathsWithATreeOverTheirPaths)
{
    PathPtr outline = slotOutline();
    auto r = rect(3, 20);
    EllipseShape ellipse;
    // The ellipse and the null entry are dropped, and the rest keep their order. The rectangle
    // takes part through the path that toPath() returns, and shapes, paths and tree nodes stay in
    // step by position.
    search({&ellipse, outline.get(), nullptr, r.get()}, 0, 3.0f);
    EXPECT_EQ(tree.shapes, (QList<Shape *>{outline.get(), r.get()}));
    EXPECT_EQ(tree.paths, (QList<PathShape *>{outline.get(), r->toPath()}));
    ASSERT_EQ(tree.tree.nodes.size(), 2);
    EXPECT_EQ(tree.tree.nodes[1]->path, r->toPath());

    // A second selection replaces the first.
    tree.setShapes({r.get()}, nullptr, 0, 1000);
    EXPECT_EQ(tree.shapes, (QList<Shape *>{r.get()}));
    EXPECT_EQ(tree.tree.nodes.size(), 1);
}

TEST_F(SelectionTreeTest, WhatEachModeFinds)
{
    // One shape, one search and what it should give. From index on the fields have defaults and
    // are checked only when a single match is expected.
    struct Case
    {
        const char *name;
        std::function<ShapePtr()> make;
        int mode;
        float oldSize;
        int count;
        int index = 0;
        int kind = 0;
        bool reversed = false;
        bool isRectangle = false;
        float scale = 1.0f;
    };
    // Mode 0 looks for a width, mode 1 for a slot's depth and mode 2 for a tab's height; kind is 0
    // for a width match and 1 for the other two. Free rectangles match in mode 0 only. Their index
    // tells which side has the old size, 0 for the first and 1 for the second, and their scale is
    // new over old size, 4 / 3. A slot keeps scale 1.
    const Case cases[] = {
        {"slot width", [] { return slotOutline(); }, 0, 3, 1, 4, 0},
        {"slot width is no depth", [] { return slotOutline(); }, 1, 3, 0},
        {"slot depth", [] { return slotOutline(); }, 1, 10, 1, 4, 1},
        {"slot depth is no width", [] { return slotOutline(); }, 0, 10, 0},
        {"clockwise slot", [] { return slotOutline(true); }, 0, 3, 1, 2, 0, true},
        {"a tab is no slot", [] { return tabOutline(); }, 1, 10, 0},
        {"a tab is no slot width", [] { return tabOutline(); }, 0, 3, 0},
        {"tab height", [] { return tabOutline(); }, 2, 10, 1, 4, 1},
        {"a slot is no tab", [] { return slotOutline(); }, 2, 10, 0},
        {"walls not parallel",
         [] {
             // Moves the top of the left wall from x = 13.5 to 12.5. The bottom is still 3 wide,
             // so only the leaning wall rules the slot out.
             QList<Point2> pts = slotPoints();
             pts[6] = Point2(12.5f, 20);
             return pathThrough(pts, true);
         },
         0, 3, 0},
        {"open outline", [] { return pathThrough(slotPoints(), false); }, 0, 3, 0},
        {"zero area", [] { return pathThrough({{0, 0}, {10, 0}, {10, 10}, {10, 0}}, true); }, 1, 10, 0},
        {"not a number",
         [] {
             // Vertex 5 is one end of the slot's bottom, so the width itself becomes not a number
             // and must not pass as a match.
             QList<Point2> pts = slotPoints();
             pts[5] = Point2(std::numeric_limits<float>::quiet_NaN(), 10);
             return pathThrough(pts, true);
         },
         0, 3, 0},
        {"free rectangle (drawn clockwise)", [] { return rect(3, 20); }, 0, 3, 1, 0, 0, true, true, 4.0f / 3},
        {"free rectangle by its height", [] { return rect(20, 3); }, 0, 3, 1, 1, 0, true, true, 4.0f / 3},
        {"rectangle too narrow", [] { return rect(2.5f, 20); }, 0, 3, 0},
        {"rectangle in depth mode", [] { return rect(3, 20); }, 1, 3, 0},
        {"turned rectangle", [] { return rect(3, 20, turned(0.5f)); }, 0, 3, 1, 0, 0, true, true, 4.0f / 3},
        {"skewed rectangle",
         [] {
             // The sheared sides no longer meet at right angles, so the shape is not taken for a
             // rectangle although it is a RectShape.
             Matrix2 m;
             m.setShear(0.3f, 0.0f);
             return rect(3, 20, m);
         },
         0, 3, 0},
        {"rectangular path", [] { return pathThrough({{0, 0}, {3, 0}, {3, 20}, {0, 20}}, true); }, 0, 3, 1, 0, 0,
         false, true, 4.0f / 3},
        {"rectangular path, second pair", [] { return pathThrough({{0, 0}, {20, 0}, {20, 3}, {0, 3}}, true); }, 0,
         3, 1, 1, 0, false, true, 4.0f / 3},
        {"rectangular path in depth mode", [] { return pathThrough({{0, 0}, {3, 0}, {3, 20}, {0, 20}}, true); }, 1,
         3, 0},
        {"no right angles", [] { return pathThrough({{0, 0}, {3, 0}, {5, 20}, {2, 20}}, true); }, 0, 3, 0},
    };
    for (const Case &k : cases) {
        ShapePtr shape = k.make();
        search({shape.get()}, k.mode, k.oldSize);
        ASSERT_EQ(tree.matches.size(), k.count) << k.name;
        if (k.count == 1) {
            const SlotMatch &m = tree.matches[0];
            EXPECT_EQ(m.shape, shape.get()) << k.name;
            EXPECT_EQ(m.index, k.index) << k.name;
            EXPECT_EQ(m.kind, k.kind) << k.name;
            EXPECT_EQ(m.reversed, k.reversed) << k.name;
            EXPECT_EQ(m.isRectangle, k.isRectangle) << k.name;
            EXPECT_FLOAT_EQ(m.scale, k.scale) << k.name;
        }
        // The shape is freed at the end of this pass, so the shared tree lets go of it first.
        tree.setShapes({}, nullptr, 0, 1000);
    }
}

TEST_F(SelectionTreeTest, ChangingTheModeSearchesAgain)
{
    PathPtr outline = slotOutline();
    // The slot is 3 wide and 10 deep: size 3 finds nothing as a depth, then matches as a width
    // once the mode is 0. setMode() searches again with the shapes and sizes already stored.
    search({outline.get()}, 1, 3.0f);
    EXPECT_TRUE(tree.matches.isEmpty());
    tree.setMode(0);
    EXPECT_EQ(tree.mode, 0);
    EXPECT_EQ(tree.matches.size(), 1);
    // Not a mode: nothing changes.
    tree.setMode(7);
    EXPECT_EQ(tree.mode, 0);
    EXPECT_EQ(tree.matches.size(), 1);
    tree.setTolerance(0.25f, 0.01f);
    EXPECT_EQ(tree.tolerance, 0.25f);
    EXPECT_EQ(tree.secondTolerance, 0.01f);
}

// Going from 3 to 4 moves each wall out by 0.5, at the top and at the bottom: x = 16.5 becomes 17
// and 13.5 becomes 13. Both drawing directions must give the same corners.
TEST_F(SelectionTreeTest, ASlotGetsTheNewWidthEitherWayRound)
{
    QList<QList<Point2>> shapes;
    for (const bool clockwise : {false, true}) {
        PathPtr outline = slotOutline(clockwise);
        const QList<Point2> before = pointsOf(outline.get());
        search({outline.get()}, 0, 3.0f, 4.0f);
        const QList<Shape *> out = resize({outline.get()});
        ASSERT_TRUE(resized);
        ASSERT_EQ(out.size(), 1);
        ASSERT_NE(out[0], outline.get());
        EXPECT_EQ(pointsOf(outline.get()), before);
        QList<Point2> after = pointsOf(static_cast<PathShape *>(out[0]));
        // The two directions list their vertices in different orders. Sorting by x and then y lets
        // one expected list serve both.
        std::sort(after.begin(), after.end(), [](const Point2 &a, const Point2 &b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        shapes.append(after);
        tree.setShapes({}, nullptr, 0, 1000);
    }
    const QList<Point2> expected = {{0, 0}, {0, 20}, {13, 10}, {13, 20}, {17, 10}, {17, 20}, {30, 0}, {30, 20}};
    for (const QList<Point2> &got : shapes) {
        ASSERT_EQ(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_TRUE(near(got[i], expected[i])) << got[i].x << "," << got[i].y;
    }
}

TEST_F(SelectionTreeTest, ASlotGetsTheNewDepthWithItsOpeningInPlace)
{
    PathPtr outline = slotOutline();
    search({outline.get()}, 1, 10.0f, 12.0f);
    const QList<Shape *> out = resize({outline.get()});
    ASSERT_TRUE(resized);
    const auto *copy = static_cast<PathShape *>(out[0]);
    // Going from 10 to 12 deep moves only the bottom, from y = 10 to y = 8. The opening is
    // compared exactly, as those two vertices must not be touched at all.
    EXPECT_EQ(copy->vertexPoint(3), Point2(16.5f, 20));
    EXPECT_EQ(copy->vertexPoint(6), Point2(13.5f, 20));
    EXPECT_TRUE(near(copy->vertexPoint(4), Point2(16.5f, 8)));
    EXPECT_TRUE(near(copy->vertexPoint(5), Point2(13.5f, 8)));
}

TEST_F(SelectionTreeTest, SeveralSlotsChangeOneCopyInTheShapesPlace)
{
    // Two slots in the top edge, and a box with nothing to match.
    PathPtr outline = pathThrough({{0, 0}, {40, 0}, {40, 20}, {31.5f, 20}, {31.5f, 10}, {28.5f, 10},
                                   {28.5f, 20}, {11.5f, 20}, {11.5f, 10}, {8.5f, 10}, {8.5f, 20}, {0, 20}},
                                  true);
    PathPtr box = squarePath(50, 0, 10);
    search({outline.get(), box.get()}, 0, 3.0f, 4.0f);
    // Both matches belong to the same outline, at primitives 4 and 8. They have to change one
    // copy, so the second edit must build on the first and still find its own vertices.
    EXPECT_EQ(tree.matches.size(), 2);
    const QList<Shape *> out = resize({outline.get(), box.get()});
    ASSERT_EQ(out.size(), 2);
    // The changed copy takes the outline's place in the list, and the box, which had no match, is
    // returned as it is.
    EXPECT_NE(out[0], outline.get());
    EXPECT_EQ(out[1], box.get());
    const auto *copy = static_cast<PathShape *>(out[0]);
    EXPECT_TRUE(near(copy->vertexPoint(3), Point2(32, 20)));
    EXPECT_TRUE(near(copy->vertexPoint(6), Point2(28, 20)));
    EXPECT_TRUE(near(copy->vertexPoint(7), Point2(12, 20)));
    EXPECT_TRUE(near(copy->vertexPoint(10), Point2(8, 20)));
}

TEST_F(SelectionTreeTest, FreeRectanglesAreStretchedAboutTheirCentre)
{
    const Matrix2 m = turned(0.5f);
    auto r = rect(3, 20, m);
    PathPtr p = pathThrough({{0, 0}, {3, 0}, {3, 20}, {0, 20}}, true);
    search({r.get(), p.get()}, 0, 3.0f, 4.0f);
    const QList<Shape *> out = resize({r.get(), p.get()});
    ASSERT_EQ(out.size(), 2);

    ASSERT_EQ(out[0]->type(), ShapeType::Rect);
    auto *rc = static_cast<RectShape *>(out[0]);
    // The half width grows from 1.5 to 1.5 * 4 / 3 = 2 and the height stays. The transform is the
    // same, so the centre and the angle are too.
    EXPECT_FLOAT_EQ(rc->halfWidth, 2.0f);
    EXPECT_FLOAT_EQ(rc->halfHeight, 10.0f);
    EXPECT_EQ(rc->transform, m);
    EXPECT_FLOAT_EQ(r->halfWidth, 1.5f);
    // The copy's outline follows its new size.
    float widest = 0;
    // The path is built from the half sizes; one left over from before the resize would still
    // reach only 1.5.
    for (const Point2 &q : pointsOf(rc->toPath()))
        widest = std::max(widest, std::fabs(q.x));
    EXPECT_FLOAT_EQ(widest, 2.0f);

    // The path's centre is at x = 1.5, so half of the new width on either side gives -0.5 and 3.5.
    const QList<Point2> expected = {{-0.5f, 0}, {3.5f, 0}, {3.5f, 20}, {-0.5f, 20}};
    const QList<Point2> got = pointsOf(static_cast<PathShape *>(out[1]));
    for (qsizetype i = 0; i < 4; ++i)
        EXPECT_TRUE(near(got[i], expected[i])) << i;
}

// Neither the slot, 3 wide, nor the rectangle, 2.5 wide, is near 5. The result is false, but the
// list is still filled with the original pointers, so a caller can use it either way.
TEST_F(SelectionTreeTest, WithoutAMatchTheSelectionComesBack)
{
    PathPtr outline = slotOutline();
    auto r = rect(2.5f, 20);
    search({outline.get(), r.get()}, 0, 5.0f);
    const QList<Shape *> out = resize({outline.get(), r.get()});
    EXPECT_FALSE(resized);
    EXPECT_EQ(out, (QList<Shape *>{outline.get(), r.get()}));
}

TEST_F(SelectionTreeTest, AGroupedNotchIsMeasuredOnTheBed)
{
    // Drawn at half size inside a group that doubles it: a 3 mm slot on the bed.
    GroupShape group;
    auto *outline = new PathShape;
    for (const Point2 &q : slotPoints())
        outline->verts.append(Vert(q.x / 2, q.y / 2));
    for (int i = 0; i < 8; ++i)
        outline->prims.append(Prim(Prim::Line, i, (i + 1) % 8));
    group.addChild(outline, true);
    // In its own coordinates the slot is 1.5 wide; the group's scale of 2 makes that 3, the size
    // searched for. The move by (100, 50) must not affect the measurement.
    Matrix2 m = Matrix2::fromScale(2.0f);
    m.translate(Point2(100, 50));
    group.setTransform(m);

    search({outline}, 0, 3.0f, 4.0f);
    ASSERT_EQ(tree.matches.size(), 1);
    const QList<Shape *> out = resize({outline});
    const auto *copy = static_cast<PathShape *>(out[0]);
    // The copy is in the outline's own coordinates: 4 on the bed is 2 here, placed about the
    // slot's centre at x = 7.5, hence 8.5 and 6.5.
    EXPECT_TRUE(near(copy->vertexPoint(3), Point2(8.5f, 10)));
    EXPECT_TRUE(near(copy->vertexPoint(4), Point2(8.5f, 5)));
    EXPECT_TRUE(near(copy->vertexPoint(5), Point2(6.5f, 5)));
    EXPECT_TRUE(near(copy->vertexPoint(6), Point2(6.5f, 10)));
    // The nodes refer to the outline, which belongs to this test's group, so they are dropped
    // before the group is destroyed.
    tree.tree.clear();
}

TEST_F(SelectionTreeTest, AMatchFromBeforeAnEditIsPassedOver)
{
    PathPtr outline = slotOutline();
    search({outline.get()}, 0, 3.0f, 4.0f);
    ASSERT_EQ(tree.matches.size(), 1);
    // The outline has primitives 0 to 7, so 99 is an index the path does not have. The resize must
    // skip that match and still return one shape, with its points unchanged.
    tree.matches[0].index = 99;
    const QList<Shape *> out = resize({outline.get()});
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(pointsOf(static_cast<PathShape *>(out[0])), pointsOf(outline.get()));
}

} // namespace
