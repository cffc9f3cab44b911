#include "geometry/overlap/removepathprimitives.h"

#include "geometry/overlap/overlapremover.h"
#include "model/shapes/rectshape.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <gtest/gtest.h>

namespace {

// The primitives as the corner numbers they run between, so the checks do
// not depend on how the vertices are numbered afterwards.
QList<QPair<int, int>> corners(const PathShape &path, const QList<Point2> &points)
{
    QList<QPair<int, int>> out;
    for (const Prim &p : path.prims)
        out.append({int(points.indexOf(path.vertexPoint(p.start))),
                    int(points.indexOf(path.vertexPoint(p.end)))});
    return out;
}

// A closed hexagon, vertex k at corner k, primitive k from corner k to k + 1.
const QList<Point2> kHexagon{{0, 0}, {10, 0}, {15, 8}, {10, 16}, {0, 16}, {-5, 8}};

PathPtr hexagon()
{
    return polyPath({kHexagon[0], kHexagon[1], kHexagon[2], kHexagon[3], kHexagon[4], kHexagon[5]},
                    true);
}

} // namespace

using RemovePathPrimitives = ShapeTest;

TEST_F(RemovePathPrimitives, WhatRemainsRunsFromTheGapAfterTheHighestDeleted)
{
    struct Case
    {
        const char *name;
        QList<int32_t> indices;
        QList<QPair<int, int>> left; // corner pairs
        int vertexCount;
    };
    const QList<Case> cases = {
        {"2 and 3: the former 4 first", {2, 3}, {{4, 5}, {5, 0}, {0, 1}, {1, 2}}, 5},
        {"the last two: no rotation", {4, 5}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 5},
        {"1 and 4: the former 5 first", {1, 4}, {{5, 0}, {0, 1}, {2, 3}, {3, 4}}, 6},
        {"0: the former 1 first", {0}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}, 6},
        {"out of range passed over", {-1, 9}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}, 6},
        {"all", {0, 1, 2, 3, 4, 5}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathPtr path = hexagon();
        removePathPrimitives(OverlapRecord{path.get(), c.indices});
        EXPECT_EQ(corners(*path, kHexagon), c.left);
        EXPECT_EQ(path->verts.size(), c.vertexCount);
        for (const Prim &p : path->prims) {
            EXPECT_LT(p.start, path->verts.size());
            EXPECT_LT(p.end, path->verts.size());
        }
    }
}

TEST_F(RemovePathPrimitives, RepeatedVerticesAreMergedToo)
{
    // A loop drawn with its closing point stored twice.
    PathPtr path = polyPath({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, false);
    removePathPrimitives(OverlapRecord{path.get(), {1}});
    EXPECT_EQ(path->verts.size(), 3);
    EXPECT_EQ(path->prims.size(), 2);
    EXPECT_EQ(path->vertexPoint(path->prims.at(0).start), Point2(10, 10));
    EXPECT_EQ(path->vertexPoint(path->prims.at(1).end), Point2(10, 0));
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
    EXPECT_TRUE(path->isChanged());

    RectShape rect;
    rect.halfWidth = rect.halfHeight = 5;
    const int before = int(rect.toPath()->prims.size());
    removePathPrimitives(OverlapRecord{&rect, {0}});
    removePathPrimitives(OverlapRecord{nullptr, {0}});
    EXPECT_EQ(rect.toPath()->prims.size(), before);
}
