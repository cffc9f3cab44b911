#include "ui/tools/node/noderig.h"

#include "model/document/projectdocument.h"
#include "model/undo/undomanager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares x and y separately, so the tolerance is a square, not a circle: with 0.01 a point off
// by 0.009 on both axes still passes.
bool near(const Point2 &a, const Point2 &b, float tol = 0.01f)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

TEST(NodeEditKeys, CornerNeedsFourPixelsWhileBreakUsesThePickSize)
{
    NodeRig rig;
    PathShape *p = rig.path({Vert(100, 100), curveVert(150, 100, 170, 100, 130, 100, true), Vert(200, 100)},
                            {Prim(Prim::Line, 0, 1), Prim(Prim::Line, 1, 2)});
    rig.edit({p});
    // This is 5 away from the node at (150, 100): too far for C, which leaves the vertex smooth,
    // but within reach of B, which splits the path in two.
    rig.hover(Point2(150, 105));
    rig.key(Qt::Key_C);
    EXPECT_EQ(rig.undoCount(), 0);
    EXPECT_TRUE(p->verts[1].flag & Vert::Smooth);
    rig.key(Qt::Key_B);
    EXPECT_EQ(rig.newestName(), QStringLiteral("Break Shape"));
    EXPECT_EQ(rig.shapes().size(), 2);
}

TEST(NodeEditKeys, MInsertsAtTheMiddleAndIAtThePointer)
{
    for (int key : {int(Qt::Key_M), int(Qt::Key_I)}) {
        NodeRig rig;
        PathShape *p = rig.polyline({{100, 100}, {200, 100}});
        rig.edit({p});
        rig.hover(Point2(130, 102));
        rig.key(key);
        ASSERT_EQ(p->verts.size(), 3);
        const Point2 want = key == Qt::Key_M ? Point2(150, 100) : Point2(130, 100);
        // Searches all three vertices, so the test does not depend on the index the new one gets.
        bool found = false;
        for (int i = 0; i < 3; ++i)
            found = found || near(p->vertexPoint(i), want);
        EXPECT_TRUE(found) << key;
        // Farther than 4 px nothing is inserted.
        rig.hover(Point2(170, 106));
        rig.key(key);
        EXPECT_EQ(p->verts.size(), 3);
    }
}

TEST(NodeEditKeys, EOnASingleCubicExtendsBothEndsOnOneShapeInOneStep)
{
    NodeRig rig;
    rig.polyline({{20, 50}, {20, 250}});
    rig.polyline({{380, 50}, {380, 250}});
    PathShape *p = rig.path({curveVert(100, 150, 150, 200, 100, 150), curveVert(300, 150, 300, 150, 250, 200)},
                            {Prim(Prim::Cubic, 0, 1)});
    rig.edit({p});
    const Point2 middle = cubicAt(p, 0, 0.5f);
    rig.hover(middle);
    rig.key(Qt::Key_E);
    ASSERT_EQ(rig.undoCount(), 1);
    EXPECT_EQ(rig.newestName(), QStringLiteral("Extend Path"));
    ASSERT_EQ(rig.selected().size(), 1);
    PathShape *result = rig.selected()[0]->toPath();
    EXPECT_NE(result, p);
    // The original cubic plus one new piece at each end.
    EXPECT_EQ(result->prims.size(), 3);
    EXPECT_EQ(rig.shapes().size(), 3);
    // Each end's handle points away along its tangent: (-1, -1) and (1, -1).
    bool left = false, right = false;
    // The left end runs from (100, 150) along (-1, -1) for 80 on each axis to the line at x = 20,
    // which gives y = 70. The right end mirrors it from (300, 150) to x = 380.
    for (int i = 0; i < result->verts.size(); ++i) {
        left = left || near(result->vertexPoint(i), Point2(20, 70), 0.1f);
        right = right || near(result->vertexPoint(i), Point2(380, 70), 0.1f);
    }
    EXPECT_TRUE(left && right);
    appState().undoManager->undo();
    // Undo puts the same object p back, so it has to stay alive while the extended path replaces
    // it.
    EXPECT_EQ(rig.selected(), QList<Shape *>{p});
    EXPECT_TRUE(appState().document->containsShape(p));
    EXPECT_EQ(rig.shapes().size(), 3);
    appState().undoManager->redo();
    EXPECT_EQ(rig.shapes().size(), 3);
    EXPECT_EQ(rig.selected()[0]->toPath()->prims.size(), 3);
}

TEST(NodeEditKeys, DDeletesTheSelectedNodesElseWhatIsUnderThePointer)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{100, 100}, {150, 100}, {200, 100}, {250, 100}, {300, 100}});
    NodeEditTool *tool = rig.edit({p});
    rig.click(Point2(150, 100));
    rig.click(Point2(200, 100), Qt::ShiftModifier);
    // Parked away from the path, so the deletion can come only from the selection: 5 vertices
    // become 3 in one step.
    rig.hover(Point2(50, 250));
    rig.key(Qt::Key_D);
    EXPECT_EQ(p->verts.size(), 3);
    EXPECT_EQ(rig.undoCount(), 1);
    EXPECT_TRUE(tool->nodeSelection.isEmpty());
    // The selection is now empty, so D falls back to the node at (300, 100), 2 away from the
    // pointer.
    rig.hover(Point2(300, 102));
    rig.key(Qt::Key_D);
    EXPECT_EQ(p->verts.size(), 2);
}

TEST(NodeEditKeys, ArrowsNudgeTheSelectedNodesBySteps)
{
    struct Case
    {
        Qt::KeyboardModifiers mods;
        float step;
    };
    // "NormalMoveIncrement" 5, "ControlMoveIncrement" 1, "ShiftMoveIncrement" 20.
    for (const Case c : {Case{{}, 5.0f}, Case{Qt::ControlModifier, 1.0f}, Case{Qt::ShiftModifier, 20.0f},
                         Case{Qt::ShiftModifier | Qt::ControlModifier, 0.1f}}) {
        SCOPED_TRACE(c.step);
        NodeRig rig;
        PathShape *p = rig.polyline({{100, 100}, {200, 100}});
        rig.edit({p});
        rig.click(Point2(200, 100));
        rig.key(Qt::Key_Right, c.mods);
        rig.key(Qt::Key_Up, c.mods);
        // Up adds to y, so with step 5 the node goes from (200, 100) to (205, 105).
        EXPECT_TRUE(near(p->vertexPoint(1), Point2(200 + c.step, 100 + c.step), 1e-4f));
        EXPECT_EQ(rig.undoCount(), 1); // quick repeats merge
    }
    NodeRig rig;
    rig.prefs.mirrorX = true;
    PathShape *p = rig.polyline({{100, 100}, {200, 100}});
    rig.edit({p});
    rig.key(Qt::Key_Left); // nothing selected: consumed, nothing moves
    EXPECT_EQ(rig.undoCount(), 0);
    EXPECT_EQ(rig.host->count(QStringLiteral("selectTool 1")), 0);
    rig.click(Point2(200, 100));
    rig.key(Qt::Key_Left);
    // mirrorX turns Left into a move towards larger x: 200 + 5 = 205.
    EXPECT_TRUE(near(p->vertexPoint(1), Point2(205, 100)));
}

TEST(NodeEditKeys, EscapeClearsTheNodesThenLeavesTheTool)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{100, 100}, {200, 100}});
    NodeEditTool *tool = rig.edit({p});
    rig.click(Point2(200, 100));
    ASSERT_FALSE(tool->nodeSelection.isEmpty());
    rig.key(Qt::Key_Escape);
    EXPECT_TRUE(tool->nodeSelection.isEmpty());
    EXPECT_EQ(rig.host->count(QStringLiteral("selectTool 1")), 0);
    rig.key(Qt::Key_Escape);
    // Delivers what is still queued for the host, so that a tool change that was posted, not
    // called directly, has arrived before the count is read.
    QCoreApplication::sendPostedEvents(rig.host.get());
    EXPECT_EQ(rig.host->count(QStringLiteral("selectTool 1")), 1);
}

} // namespace
