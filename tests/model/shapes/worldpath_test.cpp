/*
 * Tests the conversion of shapes into derived paths made of straight lines in world coordinates,
 * and the clean-up of such lines. A single shape becomes one path, a tree can be rebuilt as a
 * matching tree of derived shapes, or its outlines can be collected into a flat list with one path
 * per contour. Parent transforms are applied first and an optional extra transform last. The tests
 * own the results and delete them apart from the source shapes, which the conversion leaves in
 * place.
 */
#include "app/core/debuglog.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/rectshape.h"

#include "pathfixtures.h"
#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// An empty subclass that reuses the set-up of ShapeTest and gives these tests a group name of
// their own.
class WorldPathTest : public ShapeTest
{
};

// A shape of any type with a fixed outline (or none) and fixed bounds, for the
// types whose own classes the conversion only tells apart by their type.
class TypedShape : public Shape
{
public:
    // Takes ownership of outline, which may be null for a shape without one.
    TypedShape(ShapeType t, PathShape *outline) : m_type(t), m_outline(outline) {}
    ShapeType type() const override { return m_type; }
    // Hands out a pointer the shape still owns, so the caller must not delete it.
    PathShape *toPath() override { return m_outline.get(); }
    bool isClosed() override { return true; }
    // Gives null, so this type fits only tests whose code path does not clone the shape.
    Shape *clone(ShapeCloneObserver *) const override { return nullptr; }
    // Publishes bounds_ and counts the call, so a test can tell whether the code under test
    // refreshed the bounds or used them as they were.
    void updateBounds() override
    {
        boundsRect = bounds_;
        ++updates;
    }
    void addToOutputBounds(const Matrix2 &, Rect2 &, bool &, bool, bool) override {}

    // Set by the test. It reaches boundsRect only when updateBounds runs.
    Rect2 bounds_;
    int updates = 0;

private:
    ShapeType m_type;
    std::unique_ptr<PathShape> m_outline;
};

// Clears the list as well, so the caller's variable holds no pointers to freed shapes.
void deleteAll(QList<Shape *> &list)
{
    qDeleteAll(list);
    list.clear();
}

// Compares x and y separately. Rotated coordinates carry rounding errors, so exact equality would
// be too strict for them.
bool near(const Point2 &a, const Point2 &b, float tol = 1e-4f)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

} // namespace

TEST_F(WorldPathTest, RotatedRectangleInTranslatedGroup)
{
    CutSetting layer;
    auto *group = new GroupShape;
    group->transform = Matrix2::fromTranslation(Point2(10, 0));
    auto *rect = new RectShape;
    rect->halfWidth = 4;
    rect->halfHeight = 2;
    rect->layer = &layer;
    rect->cutOrder = 7;
    rect->powerScale = 0.4f;
    rect->transform.setRotation(0.5f);
    // The tab is given in the rectangle's own coordinates, at the middle of its right edge, and
    // must be carried to world coordinates with the outline.
    rect->primaryTabs = {Point2(4, 0)};
    rect->flags.setState(ShapeFlags::PrimaryTabsManual, true);
    group->addChild(rect, true);

    Matrix2 rot;
    rot.setRotation(0.5f);
    PathShape *w = Shape::makeWorldPath(rect, 0.05f, Matrix2::identity);
    ASSERT_EQ(w->prims.size(), 4);
    ASSERT_EQ(w->verts.size(), 4);
    const Point2 corners[4] = {{4, -2}, {4, 2}, {-4, 2}, {-4, -2}};
    for (const Point2 &c : corners) {
        // The rectangle's rotation comes first and the group's shift second. The other order would
        // swing the shift of 10 around the origin.
        const Point2 expected = rot.map(c) + Point2(10, 0);
        // Looks for the corner at any index, so the test does not depend on which corner the
        // outline starts from.
        bool found = false;
        for (const Vert &v : std::as_const(w->verts))
            found = found || near(Point2(v.x, v.y), expected);
        EXPECT_TRUE(found) << expected.x << "," << expected.y;
    }
    // The shape's power scale of 0.4 has moved into c0x and c1x of the vertices. The path's own
    // powerScale is 1 in return, so the scale does not count twice.
    for (const Vert &v : std::as_const(w->verts)) {
        EXPECT_EQ(v.c0x, 0.4f);
        EXPECT_EQ(v.c1x, 0.4f);
        EXPECT_EQ(v.c0y, 0.0f);
        EXPECT_EQ(v.c1y, 0.0f);
        EXPECT_EQ(v.flag, 0u);
    }
    for (const Prim &p : std::as_const(w->prims))
        EXPECT_TRUE(p.isLine());
    // Closed: the last line comes back to the shared first vertex.
    EXPECT_EQ(w->prims.last().end, w->prims.first().start);
    // The vertices already are world coordinates, so a remaining transform would move them a
    // second time.
    EXPECT_TRUE(w->transform.isIdentity());
    EXPECT_EQ(w->powerScale, 1.0f);
    EXPECT_EQ(w->layer, &layer);
    EXPECT_EQ(w->cutOrder, 7);
    EXPECT_EQ(w->sourceParent, group);
    EXPECT_TRUE(w->isDerived());
    // Counts the one derived path alive here. The group and the rectangle are ordinary shapes and
    // do not count.
    EXPECT_EQ(Shape::derivedShapeCount, 1);
    EXPECT_TRUE(w->flags.hasState(ShapeFlags::PrimaryTabsManual));
    ASSERT_EQ(w->primaryTabs.size(), 1);
    EXPECT_TRUE(near(w->primaryTabs[0], rot.map(Point2(4, 0)) + Point2(10, 0)));

    // An extra transform comes after the world transform.
    PathShape *moved = Shape::makeWorldPath(rect, 0.05f, Matrix2::fromTranslation(Point2(0, 3)));
    // Both paths come from the same shape with the same tolerance, so vertex i of one matches
    // vertex i of the other.
    for (qsizetype i = 0; i < w->verts.size(); ++i)
        EXPECT_TRUE(near(Point2(moved->verts[i].x, moved->verts[i].y),
                         Point2(w->verts[i].x, w->verts[i].y + 3)));
    delete moved;
    // w still refers to group through sourceParent, so it is deleted first. The group then frees
    // the rectangle.
    delete w;
    delete group;
}

TEST_F(WorldPathTest, CubicFlattenedByTolerance)
{
    PathShape path;
    appendCubic(path, {0, 0}, {0, 10}, {10, 10}, {10, 0});
    path.startVertex = 0;
    path.transform = Matrix2::fromTranslation(Point2(5, 5));
    // The tolerance limits how far the lines may stray from the curve, so 0.01 needs more points
    // than 0.1.
    PathShape *fine = Shape::makeWorldPath(&path, 0.01f, Matrix2::identity);
    PathShape *coarse = Shape::makeWorldPath(&path, 0.1f, Matrix2::identity);
    EXPECT_GT(fine->verts.size(), coarse->verts.size());
    for (PathShape *w : {fine, coarse}) {
        EXPECT_TRUE(w->isAllLines());
        // An open chain of n lines has n + 1 vertices. Equality here shows that neighbouring lines
        // share a vertex instead of each having its own copy.
        EXPECT_EQ(w->prims.size(), w->verts.size() - 1);
        const Vert &s = w->verts.at(w->prims.first().start);
        const Vert &e = w->verts.at(w->prims.last().end);
        // Flattening keeps the end points exact: (0, 0) and (10, 0), shifted by (5, 5), become (5,
        // 5) and (15, 5).
        EXPECT_EQ(Point2(s.x, s.y), Point2(5, 5));
        EXPECT_EQ(Point2(e.x, e.y), Point2(15, 5));
        // The start vertex must follow the new numbering, since flattening builds a new vertex
        // list.
        EXPECT_EQ(w->startVertex, w->prims.first().start);
    }
    delete fine;
    delete coarse;
}

TEST_F(WorldPathTest, TwoSquaresInOnePath)
{
    auto *path = new PathShape;
    PathPtr a = squarePath(0, 0, 10);
    PathPtr b = squarePath(20, 0, 10);
    path->appendPath(*a);
    // The lines of b index b's own vertices. The four vertices of a come first in the joined path,
    // so the indices move up by 4.
    for (const Prim &p : std::as_const(b->prims))
        path->prims.append(Prim(p.type, p.start + 4, p.end + 4));
    path->verts.append(b->verts);

    QList<Shape *> list;
    // Collecting splits the path by contour, so the two squares arrive as two closed paths.
    Shape::collectWorldPaths(path, list, 0.05f);
    ASSERT_EQ(list.size(), 2);
    for (Shape *s : std::as_const(list)) {
        auto *w = static_cast<PathShape *>(s);
        EXPECT_EQ(w->prims.size(), 4);
        EXPECT_TRUE(w->isClosed());
        EXPECT_TRUE(w->isDerived());
    }
    deleteAll(list);

    Shape *whole = Shape::toWorldPath(path, 0.05f);
    ASSERT_EQ(whole->type(), ShapeType::Path);
    // Converting the shape as a whole keeps both contours in one path: 4 + 4 lines.
    EXPECT_EQ(static_cast<PathShape *>(whole)->prims.size(), 8);
    delete whole;
    delete path;
}

TEST_F(WorldPathTest, ImagesGiveNoPathButStayInTheTree)
{
    auto *group = new GroupShape;
    // The outline passes to the bitmap shape and the bitmap to the group, so deleting the group
    // frees them both.
    group->addChild(new TypedShape(ShapeType::Bitmap, squarePath(0, 0, 5).release()), false);
    group->addChild(squarePath(0, 0, 5).release(), true);

    QList<Shape *> list;
    Shape::collectWorldPaths(group, list, 0.05f);
    // Only the square is collected, although the bitmap has an outline as well.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0]->type(), ShapeType::Path);
    deleteAll(list);

    Shape *tree = Shape::toWorldPath(group, 0.05f);
    ASSERT_EQ(tree->type(), ShapeType::Group);
    auto *g = static_cast<GroupShape *>(tree);
    EXPECT_EQ(g->childCount(), 2);
    EXPECT_TRUE(g->isDerived());
    // In the tree the bitmap does appear, replaced by a derived path of its outline.
    for (Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c)) {
        EXPECT_EQ(c->type(), ShapeType::Path);
        EXPECT_TRUE(c->isDerived());
    }
    delete tree;
    delete group;
}

TEST_F(WorldPathTest, NestedGroupsMirrorTheSourceTree)
{
    auto *outer = new GroupShape;
    auto *inner = new GroupShape;
    inner->transform = Matrix2::fromTranslation(Point2(0, 5));
    inner->addChild(squarePath(0, 0, 1).release(), true);
    outer->addChild(inner, true);
    outer->addChild(squarePath(0, 0, 1).release(), true);
    // Set after the children were added, so the conversion has to use the transform in force when
    // it runs.
    outer->transform = Matrix2::fromTranslation(Point2(3, 0));

    Shape *tree = Shape::toWorldPath(outer, 0.05f);
    auto *g = static_cast<GroupShape *>(tree);
    ASSERT_EQ(g->childCount(), 2);
    ASSERT_EQ(g->firstChild()->type(), ShapeType::Group);
    auto *gi = static_cast<GroupShape *>(g->firstChild());
    // sourceParent names the group in the source tree, not the new derived group around it.
    EXPECT_EQ(gi->sourceParent, outer);
    auto *deep = static_cast<PathShape *>(gi->firstChild());
    const Vert &v = deep->verts.at(deep->prims.first().start);
    // The corner (0, 0) gets (0, 5) from the inner group and (3, 0) from the outer one.
    EXPECT_EQ(Point2(v.x, v.y), Point2(3, 5));
    delete tree;
    delete outer;
}

TEST_F(WorldPathTest, ArrayGivesAGroupOfItsCopies)
{
    auto *src = squarePath(0, 0, 10).release();
    auto *array = new ArrayShape;
    array->settings.numCols = 2;
    array->settings.numRows = 2;
    array->settings.colSpace = 5;
    array->settings.rowSpace = 5;
    array->addSourceShapes({src});

    QList<Shape *> list;
    Shape::collectWorldPaths(array, list, 0.05f);
    // The collecting form gives nothing for an array. Only the tree form below gives its copies.
    EXPECT_TRUE(list.isEmpty());

    Shape *tree = Shape::toWorldPath(array, 0.05f, Matrix2::fromTranslation(Point2(0, 100)));
    ASSERT_EQ(tree->type(), ShapeType::Group);
    auto *g = static_cast<GroupShape *>(tree);
    EXPECT_TRUE(g->isDerived());
    // A 2 by 2 grid has four cells, and the cell of the source itself is not among the copies.
    ASSERT_EQ(g->childCount(), 3);
    QList<Point2> corners;
    for (Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c)) {
        ASSERT_EQ(c->type(), ShapeType::Path);
        auto *w = static_cast<PathShape *>(c);
        EXPECT_TRUE(w->isDerived());
        EXPECT_EQ(w->prims.size(), 4);
        corners.append(w->vertexPoint(w->prims.first().start));
    }
    // The step is the square's size plus the gap, 10 + 5 = 15. The extra transform then adds 100
    // to y.
    EXPECT_EQ(corners, (QList<Point2>{{15, 100}, {0, 115}, {15, 115}}));
    // The conversion must not leave generated copies behind in the array's own settings.
    EXPECT_TRUE(array->settings.copies.isEmpty());
    delete tree;
    delete array;
    // The array does not own its sources, so src needs a delete of its own.
    delete src;
}

TEST_F(WorldPathTest, BarcodeDocksAsItsBoundingBox)
{
    auto *bars = new PathShape;
    for (int i = 0; i < 3; ++i) {
        PathPtr bar = squarePath(float(i) * 2, 0, 1);
        // Each bar has four vertices, so the indices of bar i move up by 4 * i. The line indices
        // are appended before their vertices, which is fine as nothing reads the path in between.
        for (const Prim &p : std::as_const(bar->prims))
            bars->prims.append(Prim(p.type, p.start + i * 4, p.end + i * 4));
        bars->verts.append(bar->verts);
    }
    TypedShape code(ShapeType::BarCode, bars);
    // Chosen to differ from the extent of the bars, so the test shows which of the two the docking
    // path follows.
    code.bounds_ = Rect2(2, 3, 6, 4);
    // With the bounds marked stale, the docking code has to refresh them once before using them
    // and clear the mark.
    code.flags.setCache(ShapeFlags::BoundsStale);
    PathShape *dock = Shape::makeDockingPath(&code, 0.05f);
    EXPECT_EQ(code.updates, 1);
    EXPECT_FALSE(code.flags.hasCache(ShapeFlags::BoundsStale | ShapeFlags::HullBoundsStale));
    // Four lines make the box. The bars would have given twelve.
    ASSERT_EQ(dock->prims.size(), 4);
    // Grown from the first vertex over the rest, so neither the start corner nor the direction
    // matters.
    Rect2 box(Point2(dock->verts[0].x, dock->verts[0].y));
    for (const Vert &v : std::as_const(dock->verts))
        box.include(Point2(v.x, v.y));
    EXPECT_EQ(box, Rect2(2, 3, 6, 4));
    delete dock;

    // Any other shape docks by its own outline.
    TypedShape other(ShapeType::Path, squarePath(0, 0, 2).release());
    PathShape *plain = Shape::makeDockingPath(&other, 0.05f);
    EXPECT_EQ(plain->prims.size(), 4);
    // No refresh happens, because the bounds play no part when the outline itself is used.
    EXPECT_EQ(other.updates, 0);
    delete plain;
}

TEST_F(WorldPathTest, SimplifyLinesCases)
{
    struct Case
    {
        const char *name;
        QList<Point2> points;
        int startVertex;
        int linesLeft;
        bool changed;
    };
    // Two limits are probed from both sides. A segment shorter than the 0.0025 passed in is
    // removed: 0.002 goes, 0.003 stays. A middle point within about 0.001 of the straight line is
    // dropped: 0.0009 merges, 0.0011 does not. The start vertex is kept even on a straight line,
    // and -1 means that there is none to keep.
    const Case cases[] = {
        {"0.002 segment removed", {{0, 0}, {5, 0}, {5, 0.002f}, {0, 0.002f}}, -1, 2, true},
        {"0.003 segment kept", {{0, 0}, {5, 0}, {5, 0.003f}, {0, 0.003f}}, -1, 3, false},
        {"collinear merged", {{0, 0}, {5, 0}, {10, 0}}, -1, 1, true},
        {"collinear at start vertex", {{0, 0}, {5, 0}, {10, 0}}, 1, 2, false},
        {"0.0009 off merges", {{0, 0}, {5, 0.0009f}, {10, 0}}, -1, 1, true},
        {"0.0011 off stays", {{0, 0}, {5, 0.0011f}, {10, 0}}, -1, 2, false},
        {"back and forth stays", {{0, 0}, {5, 0}, {0, 0}}, -1, 2, true},
        {"long collinear run", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, -1, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *p = new PathShape;
        for (const Point2 &q : c.points)
            p->verts.append(Vert(q.x, q.y));
        for (int i = 0; i + 1 < int(c.points.size()); ++i)
            p->prims.append(Prim(Prim::Line, i, i + 1));
        p->startVertex = c.startVertex;
        EXPECT_EQ(p->simplifyLines(0.0025f), c.changed);
        EXPECT_EQ(p->prims.size(), c.linesLeft);
        // The ends stay where they were.
        const Vert &s = p->verts.at(p->prims.first().start);
        const Vert &e = p->verts.at(p->prims.last().end);
        EXPECT_EQ(Point2(s.x, s.y), c.points.first());
        EXPECT_EQ(Point2(e.x, e.y), c.points.last());
        // Lines on either side of a removed one must share a vertex index, or the chain would fall
        // apart into separate contours.
        for (qsizetype i = 1; i < p->prims.size(); ++i)
            EXPECT_EQ(p->prims[i].start, p->prims[i - 1].end);
        delete p;
    }
}

TEST_F(WorldPathTest, TinySegmentNeighboursMeet)
{
    PathPtr p = polyPath({{0, 0}, {5, 0}, {5, 0.002f}, {0, 0.002f}}, false);
    EXPECT_TRUE(p->simplifyLines(0.0025f));
    ASSERT_EQ(p->prims.size(), 2);
    // The removed segment ran from (5, 0) to (5, 0.002). The line before it is stretched to the
    // far end, and the line after it stays unchanged.
    const Vert &join = p->verts.at(p->prims[0].end);
    EXPECT_EQ(Point2(join.x, join.y), Point2(5, 0.002f));
    EXPECT_EQ(p->prims[1].start, p->prims[0].end);
}

TEST_F(WorldPathTest, MergeMessageOnlyWithDebugLog)
{
    // The flag is program-wide, so the old value is kept and put back after the loop.
    const bool was = debugLogFlag.load();
    for (bool on : {false, true}) {
        debugLogFlag = on;
        // Created anew in each round and before the call, so it holds only the messages of this
        // one call.
        DebugCapture log;
        PathPtr p = polyPath({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false);
        p->simplifyLines(0.0025f);
        if (on) {
            ASSERT_EQ(log.lines().size(), 1);
            // Three lines on one straight run become one, so two were removed.
            EXPECT_EQ(log.lines()[0], "removed 2 linear segs");
        } else {
            EXPECT_TRUE(log.lines().isEmpty());
        }
    }
    debugLogFlag = was;
}
