/*
 * Checks the commands that edit a path's vertices and primitives in place. Constructing a command
 * already performs the edit, so the tests look at the path right after construction, then call
 * undo(), and in some cases redo(), directly without a manager. Most keep copies of the vertex and
 * primitive lists beforehand and demand exactly those back. Much of the checking concerns
 * renumbering: when vertices are added, removed or reordered, the primitives' indices and the
 * path's start vertex must follow.
 */
#include "model/undo/undopathedit.h"

#include "app/core/bezier.h"
#include "tests/app/core/eventrecorder.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <cmath>

namespace {

class UndoPathEditTest : public ShapeTest
{
};

// Uses x, cut to an int, as a tag that tells which vertex ended up where. This works for paths
// whose vertices all have different x values.
QList<int> vertXs(const PathShape &p)
{
    QList<int> out;
    for (const Vert &v : p.verts)
        out.append(int(v.x));
    return out;
}

// Four cubic/line sides round a ring whose vertex k sits at x = k.
PathPtr ringPath()
{
    auto p = std::make_unique<PathShape>();
    for (int k = 0; k < 4; ++k)
        p->verts.append(Vert(float(k), float(k * k)));
    p->prims = PrimList(QList<Prim>{Prim(Prim::Line, 0, 1), Prim(Prim::Cubic, 1, 2),
                                    Prim(Prim::Line, 2, 3), Prim(Prim::Cubic, 3, 0)});
    return p;
}

} // namespace

TEST_F(UndoPathEditTest, BreakRingAtVertexTwoAndUndo)
{
    auto p = ringPath();
    p->startVertex = 3;
    // Taken before the command is built, because its constructor changes the path.
    const QList<Vert> verts = p->verts;
    const QList<Prim> prims = p->prims;
    UndoBreakPath cmd(p.get(), 2);
    EXPECT_TRUE(cmd.ring);
    // The ring is turned to begin at vertex 2, and that vertex is repeated at the end to open it.
    // The old side 2 to 3 becomes 0 to 1, and the old side 1 to 2 becomes the last, 3 to 4.
    EXPECT_EQ(vertXs(*p), (QList<int>{2, 3, 0, 1, 2}));
    EXPECT_EQ(p->prims.data(), (QList<Prim>{Prim(Prim::Line, 0, 1), Prim(Prim::Cubic, 1, 2),
                                            Prim(Prim::Line, 2, 3), Prim(Prim::Cubic, 3, 4)}));
    EXPECT_EQ(p->verts.pool, nullptr);
    // The output start follows its vertex (old 3 is new 1).
    EXPECT_EQ(p->startVertex, 1);
    cmd.undo();
    EXPECT_EQ(p->verts.data(), verts);
    EXPECT_EQ(p->prims.data(), prims);
    EXPECT_EQ(p->startVertex, 3);
}

TEST_F(UndoPathEditTest, BreakOpenChainDuplicatesFirstUse)
{
    // Two parts: a triangle 0-1-2-0 and a loose line 3-4; break at 0.
    auto p = polyPath({{0, 0}, {10, 0}, {10, 10}}, true);
    p->verts.append(Vert(20, 0));
    p->verts.append(Vert(30, 0));
    p->prims.append(Prim(Prim::Line, 3, 4));
    p->startVertex = 4;
    const QList<Vert> verts = p->verts;
    const QList<Prim> prims = p->prims;
    UndoBreakPath cmd(p.get(), 0);
    // The loose line keeps the path from being one closed ring, so the break copies a vertex
    // instead of turning the list.
    EXPECT_FALSE(cmd.ring);
    // First use of 0 got a copy; renumbered by first use.
    EXPECT_EQ(p->verts.size(), 6);
    EXPECT_EQ(p->prims.at(0), Prim(Prim::Line, 0, 1));
    EXPECT_EQ(p->prims.at(2), Prim(Prim::Line, 2, 3));
    EXPECT_EQ(p->verts.at(0).x, 0.0f);
    EXPECT_EQ(p->verts.at(3).x, 0.0f);
    // The triangle now runs 0-1-2-3, with vertices 0 and 3 at the same place. That pushes the
    // loose line from 3-4 to 4-5, and the start at its far end moves from 4 to 5.
    EXPECT_EQ(p->startVertex, 5);
    cmd.undo();
    EXPECT_EQ(p->verts.data(), verts);
    EXPECT_EQ(p->prims.data(), prims);
    EXPECT_EQ(p->startVertex, 4);
}

TEST_F(UndoPathEditTest, SplitCubicAtHalfTracesSameCurve)
{
    auto p = std::make_unique<PathShape>();
    appendCubic(*p, {0, 0}, {0, 10}, {10, 10}, {10, 0});
    p->startVertex = 1;
    const QList<Vert> verts = p->verts;
    const Point2 c0{0, 0}, c1{0, 10}, c2{10, 10}, c3{10, 0};
    UndoSplitPrimitive cmd(p.get(), 0, 0.5f);
    ASSERT_EQ(p->verts.size(), 3);
    ASSERT_EQ(p->prims.size(), 2);
    EXPECT_EQ(p->prims.at(0), Prim(Prim::Cubic, 0, 1));
    EXPECT_EQ(p->prims.at(1), Prim(Prim::Cubic, 1, 2));
    // Only the low byte of the flag is compared; the higher bits are left out of the check.
    EXPECT_EQ(uint8_t(p->verts.at(1).flag), Vert::Smooth);
    // The new vertex takes index 1, so the old end point, which is the start vertex, moves from 1
    // to 2.
    EXPECT_EQ(p->startVertex, 2);
    Point2 left[4], right[4];
    ASSERT_TRUE(p->getBezierPoints(0, left));
    ASSERT_TRUE(p->getBezierPoints(1, right));
    // A half covers its part of the original at half the speed: u = 0.8 on the left half is 0.4 on
    // the whole curve, and on the right half 0.9. The tolerance leaves room for float rounding.
    for (float u : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f}) {
        const Point2 a = bezierPoint(c0, c1, c2, c3, u * 0.5f);
        const Point2 b = bezierPoint(left[0], left[1], left[2], left[3], u);
        EXPECT_NEAR(a.x, b.x, 1e-4);
        EXPECT_NEAR(a.y, b.y, 1e-4);
        const Point2 c = bezierPoint(c0, c1, c2, c3, 0.5f + u * 0.5f);
        const Point2 d = bezierPoint(right[0], right[1], right[2], right[3], u);
        EXPECT_NEAR(c.x, d.x, 1e-4);
        EXPECT_NEAR(c.y, d.y, 1e-4);
    }
    cmd.undo();
    EXPECT_EQ(p->verts.data(), verts);
    EXPECT_EQ(p->prims.size(), 1);
    EXPECT_EQ(p->startVertex, 1);
    cmd.redo();
    EXPECT_EQ(p->verts.size(), 3);
}

TEST_F(UndoPathEditTest, SplitLineOnClosingPrimitive)
{
    auto p = squarePath(0, 0, 10);
    UndoSplitPrimitive cmd(p.get(), 3, 0.25f);
    // Closing side 3 -> 0: the new vertex goes in at index 0.
    ASSERT_EQ(p->verts.size(), 5);
    // The side runs from y = 10 down to y = 0, so a quarter of the way along is 10 - 0.25 * 10 =
    // 7.5.
    EXPECT_FLOAT_EQ(p->verts.at(0).y, 7.5f);
    // Inserting at index 0 moves the old vertices up by one: the side from 3 to 0 becomes 4 to 0
    // and 0 to 1.
    EXPECT_EQ(p->prims.at(3), Prim(Prim::Line, 4, 0));
    EXPECT_EQ(p->prims.at(4), Prim(Prim::Line, 0, 1));
    cmd.undo();
    EXPECT_EQ(p->prims.data(), squarePath(0, 0, 10)->prims.data());
    EXPECT_EQ(p->verts.data(), squarePath(0, 0, 10)->verts.data());
}

TEST_F(UndoPathEditTest, ReverseTwiceIsIdentity)
{
    auto p = ringPath();
    p->verts[1].c0x = 7;
    p->verts[1].flag = 0x301;
    p->startVertex = 1;
    const QList<Vert> verts = p->verts;
    const QList<Prim> prims = p->prims;
    // Created before the command so that the event sent by its constructor is counted, along with
    // the one from undo().
    EventRecorder events;
    UndoReversePath cmd(p.get());
    EXPECT_EQ(vertXs(*p), (QList<int>{3, 2, 1, 0}));
    // Vertex k becomes 3 - k and the order of sides is reversed. The old last side, 3 to 0, now
    // runs the other way from 0 to 3, which the new numbers turn into 3 to 0.
    EXPECT_EQ(p->prims.at(0), Prim(Prim::Cubic, 3, 0));
    // Old vertex 1 is now vertex 2, and its control values change places because the direction
    // did: what was c0x is found in c1x.
    EXPECT_EQ(p->verts.at(2).c1x, 7.0f);
    EXPECT_EQ(p->startVertex, 2);
    cmd.undo();
    EXPECT_EQ(p->verts.data(), verts);
    EXPECT_EQ(p->prims.data(), prims);
    EXPECT_EQ(p->startVertex, 1);
    EXPECT_EQ(events.types(), (QList<int>{ShapesEdited, ShapesEdited}));
    EXPECT_EQ(cmd.name(), QStringLiteral("Reverse path"));
}

TEST_F(UndoPathEditTest, EditVertsSwapsLowFlagByteAndMerges)
{
    auto p = squarePath(0, 0, 10);
    auto other = squarePath(0, 0, 10);
    p->verts[1].flag = 0xAB00;
    VertEdit e;
    e.path = p.get();
    e.index = 1;
    e.vert = Vert(50, 60);
    e.vert.flag = 0x7701;
    auto *first = new UndoEditVerts({e});
    EXPECT_EQ(p->verts.at(1).x, 50.0f);
    // The edit swaps the low flag byte and leaves the high bits where they are: 0xAB00 and 0x7701
    // become 0xAB01 in the path and 0x7700 in the command, which now holds the old value for undo.
    EXPECT_EQ(p->verts.at(1).flag, 0xAB01u);
    EXPECT_EQ(first->edits.at(0).vert.flag, 0x7700u);

    struct Case
    {
        qint32 gap;
        bool samePath;
        bool merges;
    };
    for (const Case &c : {Case{300, true, true}, Case{301, true, false}, Case{10, false, false}}) {
        VertEdit f = e;
        f.path = c.samePath ? p.get() : other.get();
        f.vert = Vert(70, 80);
        UndoEditVerts second({f});
        // Set by hand so that the gap is exact and does not depend on how fast the test runs.
        second.timestamp = first->timestamp + c.gap;
        EXPECT_EQ(second.mergeWith(first), c.merges) << c.gap;
        if (c.merges) {
            // Undo of the merged step goes back to before the first edit.
            second.undo();
            // The x went from 10 to 50 to 70. After the merge the second command carries the first
            // one's old value, so its undo returns to 10 and not to 50.
            EXPECT_EQ(p->verts.at(1).x, 10.0f);
            EXPECT_EQ(uint8_t(p->verts.at(1).flag), 0);
            second.redo();
            EXPECT_EQ(p->verts.at(1).x, 70.0f);
        } else {
            second.undo();
        }
    }
    // mergeWith() does not delete the older command even when it returns true, so the caller still
    // has to.
    delete first;
}

TEST_F(UndoPathEditTest, EditPrimsSwaps)
{
    auto p = squarePath(0, 0, 10);
    PrimEdit e{Prim(Prim::Cubic, 0, 1), 0, p.get()};
    UndoEditPrims cmd({e});
    EXPECT_TRUE(p->prims.at(0).isCubic());
    cmd.undo();
    EXPECT_TRUE(p->prims.at(0).isLine());
}

TEST_F(UndoPathEditTest, AddLinePointAppendsAndRemoves)
{
    auto p = polyPath({{0, 0}, {10, 0}}, false);
    UndoAddLinePoint cmd(p.get(), Vert(10, 10), Prim::Line);
    EXPECT_EQ(p->verts.size(), 3);
    // The new side starts at the vertex that was last before, 1, and ends at the appended one.
    EXPECT_EQ(p->prims.last(), Prim(Prim::Line, 1, 2));
    cmd.undo();
    EXPECT_EQ(p->verts.size(), 2);
    EXPECT_EQ(p->prims.size(), 1);
    EXPECT_EQ(cmd.name(), QStringLiteral("Add line"));
}

TEST_F(UndoPathEditTest, DeletePrimOfOpenChain)
{
    struct Case
    {
        int prim;
        QList<int> xs;
    };
    // Chain through x = 0, 10, 20, 30.
    for (const Case &c : {Case{0, {10, 20, 30}}, Case{2, {0, 10, 20}}, Case{1, {20, 30, 0, 10}}}) {
        auto p = polyPath({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, false);
        const QList<Vert> verts = p->verts;
        const QList<Prim> prims = p->prims;
        p->startVertex = 2;
        // The last argument repeats the path's start vertex. The deletion sets the start to -1,
        // and undo() must bring back 2.
        UndoDeletePrim cmd(p.get(), c.prim, 2);
        EXPECT_EQ(p->prims.size(), 2) << c.prim;
        if (c.prim != 1) {
            EXPECT_EQ(vertXs(*p), c.xs) << c.prim;
        }
        EXPECT_EQ(p->startVertex, -1);
        cmd.undo();
        EXPECT_EQ(p->verts.data(), verts) << c.prim;
        EXPECT_EQ(p->prims.data(), prims) << c.prim;
        EXPECT_EQ(p->startVertex, 2);
    }
}

TEST_F(UndoPathEditTest, DeletePrimOfRingMakesChainFromNextVertex)
{
    auto p = squarePath(0, 0, 10);
    const QList<Vert> verts = p->verts;
    const QList<Prim> prims = p->prims;
    // A ring with a side removed stays in one piece, so all four vertices are still in use.
    // Numbering starts behind the gap: old 2, 3, 0, 1 become 0, 1, 2, 3.
    UndoDeletePrim cmd(p.get(), 1, -1);
    EXPECT_TRUE(cmd.delta);
    ASSERT_EQ(p->prims.size(), 3);
    // The vertex after the deleted side (old 2) is now vertex 0 and starts the chain.
    EXPECT_EQ(p->verts.at(0).x, 10.0f);
    EXPECT_EQ(p->verts.at(0).y, 10.0f);
    EXPECT_EQ(p->prims.at(0), Prim(Prim::Line, 0, 1));
    EXPECT_EQ(p->prims.at(2), Prim(Prim::Line, 2, 3));
    cmd.undo();
    EXPECT_EQ(p->verts.data(), verts);
    EXPECT_EQ(p->prims.data(), prims);
}

TEST_F(UndoPathEditTest, DeleteVertexRestoresStart)
{
    auto p = squarePath(0, 0, 10);
    p->startVertex = 3;
    const QList<Vert> verts = p->verts;
    const QList<Prim> prims = p->prims;
    UndoDeleteVertex cmd(p.get(), 1, 3);
    EXPECT_EQ(p->verts.size(), 3);
    // Removing vertex 1 moves the later ones down by one, so the start goes from 3 to 2 and still
    // names the same vertex.
    EXPECT_EQ(p->startVertex, 2);
    cmd.undo();
    EXPECT_EQ(p->verts.data(), verts);
    EXPECT_EQ(p->prims.data(), prims);
    EXPECT_EQ(p->startVertex, 3);
    cmd.redo();
    EXPECT_EQ(p->verts.size(), 3);
}
