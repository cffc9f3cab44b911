/*
 * Checks how UndoClosePath closes open paths within a given distance, here 0.5. Depending on the
 * gap, the constructor adds a closing line, merges the end vertex into the start or leaves the
 * path alone. Undo must bring back vertices, prims and the output start exactly.
 */
#include "model/undo/undoclosepath.h"

#include "model/shapes/pathshape.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"

namespace {

class UndoClosePathTest : public ShapeTest
{
};

} // namespace

TEST_F(UndoClosePathTest, EndNearStartByGap)
{
    struct Case
    {
        float gap;
        bool line;   // bridged by a closing line
        bool merged; // end vertex merged into the start
    };
    // The limit is inclusive: 0.5 is bridged, 0.6 is not. A gap of 0.0009 or 0 is too small for a
    // line, so the vertices are merged.
    for (const Case &c : {Case{0.3f, true, false}, Case{0.5f, true, false}, Case{0.6f, false, false},
                          Case{0.0009f, false, true}, Case{0.0f, false, true}}) {
        auto p = polyPath({{0, 0}, {10, 0}, {10, 10}, {0, c.gap}}, false);
        // On a merge this control point must move to vertex 0, or the outgoing handle would be
        // lost with the removed vertex.
        p->verts[3].c1x = 5;
        p->verts[3].c1y = 6;
        p->startVertex = 3;
        // Copied before the command exists, because its constructor already edits the path.
        const QList<Vert> verts = p->verts;
        const QList<Prim> prims = p->prims;
        UndoClosePath cmd(p.get(), 0.5f);
        EXPECT_EQ(cmd.merged, c.merged) << c.gap;
        EXPECT_EQ(cmd.changed(), c.line || c.merged) << c.gap;
        if (c.line) {
            ASSERT_EQ(p->prims.size(), 4);
            EXPECT_EQ(p->prims.last(), Prim(Prim::Line, 3, 0));
        }
        if (c.merged) {
            ASSERT_EQ(p->verts.size(), 3);
            EXPECT_EQ(p->prims.last(), Prim(Prim::Line, 2, 0));
            EXPECT_EQ(p->verts.at(0).c1x, 5.0f);
            EXPECT_EQ(p->verts.at(0).c1y, 6.0f);
            // The removed vertex was the output start.
            EXPECT_EQ(p->startVertex, -1);
            EXPECT_TRUE(p->isClosed());
        }
        cmd.undo();
        EXPECT_EQ(p->verts.data(), verts) << c.gap;
        EXPECT_EQ(p->prims.data(), prims) << c.gap;
        EXPECT_EQ(p->startVertex, 3);
        cmd.redo();
        // A merge redirects the last line to vertex 0 without adding a prim, so it keeps 3, as
        // does an untouched path.
        EXPECT_EQ(p->prims.size(), c.line ? 4 : 3);
    }
}

TEST_F(UndoClosePathTest, JoinsPartsBeforeClosing)
{
    // Two open parts 0-1 and 2-3; both gaps are 0.2.
    auto p = std::make_unique<PathShape>();
    for (Point2 q : {Point2{0, 0}, Point2{10, 0}, Point2{10, 0.2f}, Point2{0, 0.2f}})
        p->verts.append(Vert(q.x, q.y));
    p->prims = PrimList(QList<Prim>{Prim(Prim::Line, 0, 1), Prim(Prim::Line, 2, 3)});
    const QList<Prim> prims = p->prims;
    UndoClosePath cmd(p.get(), 0.5f);
    // The bridge 1-2 goes between the two parts and the closing line comes last, so the prims run
    // round the outline in sequence.
    EXPECT_EQ(p->prims.data(), (QList<Prim>{Prim(Prim::Line, 0, 1), Prim(Prim::Line, 1, 2),
                                            Prim(Prim::Line, 2, 3), Prim(Prim::Line, 3, 0)}));
    cmd.undo();
    EXPECT_EQ(p->prims.data(), prims);
}

TEST_F(UndoClosePathTest, ClosedPartsAndShortPathsStayAsTheyAre)
{
    auto two = squarePath(0, 0, 10);
    auto other = squarePath(20, 0, 10);
    two->appendPath(*other);
    const QList<Prim> prims = two->prims;
    UndoClosePath cmd(two.get(), 0.5f);
    EXPECT_FALSE(cmd.changed());
    EXPECT_EQ(two->prims.data(), prims);

    // The ends are only 0.1 apart, well within 0.5, but a single line is still not closed.
    auto single = polyPath({{0, 0}, {0, 0.1f}}, false);
    UndoClosePath none(single.get(), 0.5f);
    EXPECT_FALSE(none.changed());
}
