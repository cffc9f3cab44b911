/*
 * Checks the index handling behind node editing: inserting a vertex, finding where one part of a
 * path ends and the next begins, and finding whether a vertex is a free end. All three depend on
 * primitives naming vertices by index, so the tests use plain index pairs and mostly ignore
 * positions. The two searches report through reference arguments, which the tests preset to odd
 * values to see what is written when nothing is found.
 */
#include "model/shapes/pathshape.h"

#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <memory>

using NodeEdit = ShapeTest;

TEST_F(NodeEdit, InsertVertexShiftsIndicesAndLeavesTheNewVertexUnused)
{
    std::unique_ptr<PathShape> p(makePath({{0, 0}, {1, 0}, {2, 0}}, {line(0, 1), line(1, 2)}));
    // Every index from the insertion point up moves by one, so the lines keep their old points and
    // nothing refers to the new vertex yet.
    p->insertVertex(Vert(9, 9), 0);
    ASSERT_EQ(p->verts.size(), 4);
    EXPECT_EQ(p->verts[0], Vert(9, 9));
    EXPECT_EQ(p->prims[0], line(1, 2));
    EXPECT_EQ(p->prims[1], line(2, 3));
    EXPECT_EQ(p->vertexUseCount(0), 0);

    // Only indices 2 and above shift: 1-2 becomes 1-3 and 2-3 becomes 3-4.
    p->insertVertex(Vert(5, 5), 2);
    EXPECT_EQ(p->prims[0], line(1, 3));
    EXPECT_EQ(p->prims[1], line(3, 4));
}

TEST_F(NodeEdit, FindPartBreak)
{
    struct Case
    {
        const char *name;
        QList<Prim> prims;
        bool found;
        int first, previous;
    };
    // In the two-part rows the last primitive decides. Ending on 3 it differs from the first
    // start, 0, so the break is at 0 with 4 before it. Ending on 0 it matches, and the search goes
    // on to primitive 3, which starts on 3 while primitive 2 ends on 0.
    const Case cases[] = {
        {"empty", {}, false, -7, -7},
        {"closed square", {line(0, 1), line(1, 2), line(2, 3), line(3, 0)}, false, -7, -7},
        {"open polyline", {line(0, 1), line(1, 2), line(2, 3)}, true, 0, 2},
        // The wrap is compared too: a last part closed on itself breaks at 0.
        {"closed part, then a part closed on itself",
         {line(0, 1), line(1, 2), line(2, 0), line(3, 4), line(4, 3)}, true, 0, 4},
        {"closed part, then a part ending on the first start",
         {line(0, 1), line(1, 2), line(2, 0), line(3, 4), line(4, 0)}, true, 3, 2},
        {"single closed loop", {cubic(0, 0)}, false, -7, -7},
    };
    for (const Case &c : cases) {
        PathShape p;
        for (int i = 0; i < 5; ++i)
            p.verts.append(Vert(float(i), 0));
        p.prims.append(c.prims);
        // On failure both outputs must keep their preset -7.
        int first = -7;
        int previous = -7;
        EXPECT_EQ(p.findPartBreak(first, previous), c.found) << c.name;
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(previous, c.previous) << c.name;
    }
}

TEST_F(NodeEdit, FindOpenEnd)
{
    struct Case
    {
        const char *name;
        QList<Prim> prims;
        int vertex;
        bool open;
        int prim;
    };
    const QList<Prim> polyline = {line(0, 1), line(1, 2), line(2, 3)};
    const QList<Prim> square = {line(0, 1), line(1, 2), line(2, 3), line(3, 0)};
    const QList<Prim> twoParts = {line(0, 1), line(1, 2), line(2, 0), line(3, 4)};
    const Case cases[] = {
        {"no primitive", {}, 0, false, -1},
        {"single primitive, any vertex", {line(2, 3)}, 4, true, 0},
        {"start of an open polyline", polyline, 0, true, 0},
        {"end of an open polyline", polyline, 3, true, 2},
        {"inner vertex", polyline, 1, false, -1},
        {"closed path start", square, 0, false, -1},
        {"closed path inner", square, 2, false, -1},
        {"second part start", twoParts, 3, true, 3},
        {"second part end", twoParts, 4, true, 3},
        {"closed first part", twoParts, 0, false, -1},
    };
    for (const Case &c : cases) {
        PathShape p;
        for (int i = 0; i < 5; ++i)
            p.verts.append(Vert(float(i), 0));
        p.prims.append(c.prims);
        // Here a failed search does write its output: the preset -9 has to become -1.
        int prim = -9;
        EXPECT_EQ(p.findOpenEnd(c.vertex, prim), c.open) << c.name;
        EXPECT_EQ(prim, c.prim) << c.name;
    }
}
