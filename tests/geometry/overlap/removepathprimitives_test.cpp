#include "geometry/overlap/removepathprimitives.h"

#include "geometry/overlap/overlapremover.h"
#include "model/shapes/rectshape.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <gtest/gtest.h>

namespace {

QList<Prim> prims(std::initializer_list<Prim> list)
{
    return QList<Prim>(list);
}

} // namespace

using RemovePathPrimitives = ShapeTest;

// A closed square, vertices 0-3, primitive k from vertex k to k + 1.
TEST_F(RemovePathPrimitives, DeletesRotatesAndDropsUnusedVertices)
{
    struct Case
    {
        const char *name;
        QList<int32_t> indices;
        QList<Prim> left;
        int vertexCount;
    };
    const QList<Case> cases = {
        {"one, the rest runs from the gap", {1}, prims({line(2, 3), line(3, 0), line(0, 1)}), 4},
        {"the last, no rotation", {3}, prims({line(0, 1), line(1, 2), line(2, 3)}), 4},
        {"two adjacent, their vertex goes", {1, 2}, prims({line(2, 0), line(0, 1)}), 3},
        {"out of range passed over", {-1, 9}, prims({line(0, 1), line(1, 2), line(2, 3), line(3, 0)}), 4},
        {"all", {0, 1, 2, 3}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathPtr square = squarePath(0, 0, 10);
        removePathPrimitives(OverlapRecord{square.get(), c.indices});
        EXPECT_EQ(QList<Prim>(square->prims), c.left);
        EXPECT_EQ(square->verts.size(), c.vertexCount);
    }
}

TEST_F(RemovePathPrimitives, StartVertexStaysOnItsPoint)
{
    PathPtr square = squarePath(0, 0, 10);
    square->startVertex = 3; // (0, 10)
    removePathPrimitives(OverlapRecord{square.get(), {0}});
    ASSERT_GE(square->startVertex, 0);
    EXPECT_EQ(square->vertexPoint(square->startVertex), Point2(0, 10));

    // Deleting both primitives at vertex 2 drops it, and the start with it.
    square = squarePath(0, 0, 10);
    square->startVertex = 2;
    removePathPrimitives(OverlapRecord{square.get(), {1, 2}});
    EXPECT_EQ(square->startVertex, -1);
}

TEST_F(RemovePathPrimitives, BoundsFollowAndOtherShapesStayAlone)
{
    PathPtr path = polyPath({{0, 0}, {10, 0}, {10, 5}}, false);
    EXPECT_EQ(path->bounds().height, 5.0f);
    removePathPrimitives(OverlapRecord{path.get(), {1}});
    EXPECT_EQ(path->bounds().height, 0.0f);

    RectShape rect;
    rect.halfWidth = rect.halfHeight = 5;
    const int before = int(rect.toPath()->prims.size());
    removePathPrimitives(OverlapRecord{&rect, {0}});
    removePathPrimitives(OverlapRecord{nullptr, {0}});
    EXPECT_EQ(rect.toPath()->prims.size(), before);
}
