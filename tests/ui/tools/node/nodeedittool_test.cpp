/*
 * Drives the node tool largely as a user would, with presses, moves, clicks, keys and toolbar
 * actions, and checks the picks, the path and the undo list. A press chooses the drag state, the
 * moves change the path live, and the release leaves one undo entry, or none after a drag that is
 * too short. The bend is also checked by number, through its weight and factor functions and with
 * a numpy script. State is shared outside the tool: the undo manager in appState() and the global
 * textQuickPreview, which is on while nodes are dragged.
 */
#include "ui/tools/node/noderig.h"

#include "model/undo/undomanager.h"
#include "ui/tools/node/nodehighlighttool.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QMetaMethod>
#include <QPainter>
#include <QProcess>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool near(const Point2 &a, const Point2 &b, float tol = 0.01f)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

TEST(NodeEditTool, ToolsSixteenAndSeventeenWithTheModeBar)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{100, 100}, {200, 100}});
    NodeEditTool *tool = rig.edit({p});
    ASSERT_NE(tool, nullptr);
    EXPECT_STREQ(tool->name(), "NodeEdit");
    QToolBar *bar = tool->toolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QStringLiteral("tbNodeTools"));
    rig.host->selectTool(ToolNodeHighlight);
    EXPECT_STREQ(rig.DrawRig::tool()->name(), "NodeHighlight");
    EXPECT_EQ(rig.host->count(QStringLiteral("placeToolBarLeft tbNodeTools")), 0);
    rig.host->selectTool(ToolNodeEdit);
    EXPECT_EQ(rig.host->count(QStringLiteral("placeToolBarLeft tbNodeTools")), 1);
    // The tool and its bar are fetched again after the switch away and back, so that the checks
    // below look at the current ones.
    tool = rig.tool();
    bar = tool->toolBar();

    // Rows stand in toolbar order, and mode is the index into tool->actions. The tooltips are
    // compared in full, despite the field name tipStart.
    struct Row
    {
        const char *object;
        int mode;
        const char *icon;
        const char *tipStart;
    };
    const Row rows[] = {
        {"actionSelectNodes", SelectNodes, "cursor", "Click to select shapes or nodes"},
        {"actionInsertNode", InsertNode, "add-node", "Click on a line or curve to insert a new node (or press the I key)"},
        {"actionDeleteNode", DeleteNode, "del-node", "Click to delete an existing node (or press the D key)"},
        {"actionDeleteLine", DeleteLine, "del-line", "Click to delete an existing line or curve (or press the D key)"},
        {"actionMakeSmoothNode", MakeSmoothNode, "corner-to-smooth", "Click to smooth an existing node (or press the S key)"},
        {"actionMakeCornerNode", MakeCornerNode, "smooth-to-corner", "Click to convert a smooth node to a corner (or press the C key)"},
        {"actionBreakNode", BreakNode, "break-node", "Click to break a shape at a node (or press the B key)"},
        {"actionMakeCurve", MakeCurve, "line-to-curve", "Click to convert a line to a curve (or press the S key)"},
        {"actionMakeLine", MakeLine, "curve-to-line", "Click to convert a curve to a line (or press the L key)"},
        {"actionAlignSelection", AlignSelection, "align-to-axis",
         "Click to align the currently selected shapes to the closest axis to the clicked line (or press the A key)"},
    };
    const QList<QAction *> actions = bar->actions();
    ASSERT_EQ(actions.size(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(rows[i].object);
        QAction *a = actions[i];
        EXPECT_EQ(a->objectName(), QString::fromLatin1(rows[i].object));
        EXPECT_EQ(a->toolTip(), QString::fromLatin1(rows[i].tipStart));
        EXPECT_TRUE(a->isCheckable());
        EXPECT_EQ(a, tool->actions[rows[i].mode]);
        // QIcon does not complain about a missing file; an empty pixmap is what shows it.
        EXPECT_FALSE(QIcon(QStringLiteral(":/res/icons/%1-128.png").arg(QLatin1String(rows[i].icon)))
                         .pixmap(16).isNull());
        EXPECT_EQ(a->isChecked(), i == 0);
    }
    // Triggering a row checks it alone and sets its mode.
    actions[6]->trigger();
    EXPECT_EQ(tool->mode, BreakNode);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(actions[i]->isChecked(), i == 6);

    // The ten slots, in mode order.
    const QMetaObject *meta = tool->metaObject();
    QStringList slotNames;
    // methodOffset() skips inherited methods, which leaves the slots of the tool's own class in
    // the order of declaration. Break stands ninth here but seventh on the toolbar.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        if (meta->method(i).methodType() == QMetaMethod::Slot)
            slotNames << QString::fromLatin1(meta->method(i).name());
    EXPECT_EQ(slotNames, (QStringList{"actionSelectNodes_triggered", "actionInsertNode_triggered",
                                  "actionDeleteNode_triggered", "actionDeleteLine_triggered",
                                  "actionMakeSmoothNode_triggered", "actionMakeCornerNode_triggered",
                                  "actionMakeCurve_triggered", "actionMakeLine_triggered",
                                  "actionBreakNode_triggered", "actionAlignSelection_triggered"}));
}

TEST(NodeEditTool, PickRulesNodesBeforeSegmentsAndTheMarquee)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{100, 100}, {200, 100}});
    NodeEditTool *tool = rig.edit({p});
    // A node 7 px away (between h = 6 and 1.5h = 9) blocks the bend under the pointer.
    rig.press(Point2(107, 100));
    // The node is too far away to pick but near enough to stop a bend, so the press falls through
    // to the marquee.
    EXPECT_EQ(tool->dragState, NodeDragMarquee);
    rig.release(Point2(107, 100));
    // 10 px from the node the segment bends.
    rig.press(Point2(110, 100));
    EXPECT_EQ(tool->dragState, NodeDragBending);
    rig.release(Point2(110, 100));
    // Within h the node is picked and becomes the primary selection.
    rig.press(Point2(104, 100));
    EXPECT_EQ(tool->dragState, NodeDragMovingNodes);
    // The flag is global and would outlive the drag if the release did not clear it, hence the
    // check on both sides.
    EXPECT_TRUE(textQuickPreview);
    rig.release(Point2(104, 100));
    EXPECT_FALSE(textQuickPreview);
    ASSERT_EQ(tool->nodeSelection.size(), 1);
    EXPECT_EQ(tool->nodeSelection[0].vertex, 0);
    EXPECT_EQ(rig.undoCount(), 0); // no movement, no entry
}

TEST(NodeEditTool, ShortDragsLeaveNoEntryAndADragIsOneStep)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{100, 100}, {200, 100}, {200, 200}});
    rig.edit({p});
    // 2 x "DragSelThreshold" (2 px) is 4 px: a 3 px drag changes nothing.
    rig.drag(Point2(200, 100), Point2(203, 100));
    EXPECT_EQ(rig.undoCount(), 0);
    EXPECT_TRUE(near(p->vertexPoint(1), Point2(200, 100)));
    // This drag is about 36 px long, well past the threshold. However many moves it takes, one
    // entry must cover it.
    rig.drag(Point2(200, 100), Point2(230, 80));
    EXPECT_EQ(rig.undoCount(), 1);
    EXPECT_EQ(rig.newestName(), QStringLiteral("Edit Vertices"));
    EXPECT_TRUE(near(p->vertexPoint(1), Point2(230, 80)));
    appState().undoManager->undo();
    EXPECT_TRUE(near(p->vertexPoint(1), Point2(200, 100)));
}

TEST(NodeEditTool, CtrlClickInsertsOnASegmentAndTogglesANode)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{100, 100}, {200, 100}});
    NodeEditTool *tool = rig.edit({p});
    rig.click(Point2(150, 100), Qt::ControlModifier);
    ASSERT_EQ(p->verts.size(), 3);
    EXPECT_EQ(p->prims.size(), 2);
    EXPECT_EQ(rig.newestName(), QStringLiteral("Insert shape vertex"));
    ASSERT_EQ(tool->nodeSelection.size(), 1);
    // The new vertex's index is taken from the selection, since an insert in the middle renumbers
    // the vertices after it.
    EXPECT_TRUE(near(p->vertexPoint(tool->nodeSelection[0].vertex), Point2(150, 100)));

    rig.click(Point2(100, 100), Qt::ControlModifier);
    EXPECT_EQ(tool->nodeSelection.size(), 2);
    rig.click(Point2(100, 100), Qt::ControlModifier);
    EXPECT_EQ(tool->nodeSelection.size(), 1);
    EXPECT_EQ(p->verts.size(), 3); // toggling inserts nothing
}

TEST(NodeEditTool, HandleDragsKeepSmoothNodesCollinearAndCornersApart)
{
    // curveVert takes the point, then c0, then c1. The two runs differ in the smooth flag of
    // vertex 1 alone, so a difference in c1 afterwards comes from that flag.
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "corner");
        NodeRig rig;
        // Vertex 1 at (200, 100): c1 20 to the left (incoming), c0 40 to the right.
        PathShape *p = rig.path({curveVert(100, 100, 120, 140, 100, 100),
                                 curveVert(200, 100, 240, 100, 180, 100, smooth),
                                 curveVert(300, 100, 300, 100, 280, 140)},
                                {Prim(Prim::Cubic, 0, 1), Prim(Prim::Cubic, 1, 2)});
        rig.edit({p});
        // Drag c0 from (240, 100) straight up to (200, 140).
        rig.drag(Point2(240, 100), Point2(200, 140));
        const Vert &v = p->verts[1];
        EXPECT_TRUE(near(Point2(v.c0x, v.c0y), Point2(200, 140)));
        if (smooth) {
            // The other handle turns opposite, keeping its length 20.
            EXPECT_TRUE(near(Point2(v.c1x, v.c1y), Point2(200, 80)));
        } else {
            EXPECT_TRUE(near(Point2(v.c1x, v.c1y), Point2(180, 100)));
        }
        EXPECT_TRUE(near(p->vertexPoint(1), Point2(200, 100)));
    }
}

TEST(NodeEditTool, BendsMoveTheGrabbedPointByTheDragWithTheWeights)
{
    struct Case
    {
        float x;
        float weight;
    };
    // A line from (50, 150) to (250, 150): x = 70, 150, 230 are t = 0.1, 0.5, 0.9.
    for (const Case c : {Case{70, 0.0f}, Case{150, 0.5f}, Case{230, 1.0f}}) {
        SCOPED_TRACE(c.x);
        NodeRig rig;
        PathShape *p = rig.polyline({{50, 150}, {250, 150}});
        NodeEditTool *tool = rig.edit({p});
        rig.press(Point2(c.x, 150));
        ASSERT_EQ(tool->dragState, NodeDragBending);
        // Read from the hit the tool itself found, so the expected point uses the same parameter
        // as the bend.
        const float t = tool->bendHit.t;
        EXPECT_NEAR(tool->bendWeight, c.weight, 1e-6f);
        // The drag goes in four steps. If a move added the whole offset so far to the result of
        // the last one, the final point would overshoot d.
        const Point2 d(7, 30);
        for (int i = 1; i <= 4; ++i)
            rig.moveTo(Point2(c.x, 150) + d * (i / 4.0f));
        rig.release(Point2(c.x, 150) + d);
        ASSERT_TRUE(p->prims[0].isCubic());
        // The line became a curve with its handles a quarter in from each end.
        const float u = 1.0f - t;
        // Turning the line into a curve shifts the point at t, because the handles sit at 1/4 and
        // 3/4 and not at thirds. For t = 0.1 the sum is 0.06075 + 0.02025 + 0.001 = 0.082, so the
        // grabbed point starts at x = 66.4, not 70, and must end at (73.4, 180).
        const float along = 3 * t * u * u * 0.25f + 3 * t * t * u * 0.75f + t * t * t;
        const Point2 grabbed = Point2(50 + 200 * along, 150);
        EXPECT_TRUE(near(cubicAt(p, 0, t), grabbed + d, 0.02f));
        // The start handle keeps its quarter-way place at weight 1, the end one at 0.
        if (c.weight == 1.0f) {
            EXPECT_TRUE(near(Point2(p->verts[0].c0x, p->verts[0].c0y), Point2(100, 150)));
        }
        if (c.weight == 0.0f) {
            EXPECT_TRUE(near(Point2(p->verts[1].c1x, p->verts[1].c1y), Point2(200, 150)));
        }
        ASSERT_EQ(rig.undoCount(), 1);
        EXPECT_EQ(rig.newestName(), QStringLiteral("Edit Line"));
        appState().undoManager->undo();
        // One undo takes back the conversion to a curve along with the bend.
        EXPECT_TRUE(p->prims[0].isLine());
    }
}

TEST(NodeEditTool, TheBendPropertyHoldsAgainstNumpy)
{
    // The system's Python, where the Debian packages install numpy.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import numpy")});
    // A failed start, a timeout and a missing module lead to a skip, so a machine without numpy
    // does not fail the suite.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        GTEST_SKIP() << "numpy (python3-numpy) is not installed";

    QByteArray cases;
    auto points = [](const PathShape *p) {
        Point2 b[4];
        p->getBezierPoints(0, b);
        QJsonArray out;
        for (const Point2 &q : b)
            out.append(QJsonArray{q.x, q.y});
        return out;
    };
    // A curved segment, grabbed at several places and dragged different ways.
    const struct
    {
        float t;
        Point2 d;
    } grabs[] = {{0.1f, {7, 30}}, {0.3f, {-20, 15}}, {0.5f, {0, -40}}, {0.7f, {25, 25}}, {0.9f, {-9, -33}}};
    for (const auto &g : grabs) {
        NodeRig rig;
        PathShape *p = rig.path({curveVert(50, 150, 110, 190, 50, 150), curveVert(250, 150, 250, 150, 190, 110)},
                                {Prim(Prim::Cubic, 0, 1)});
        NodeEditTool *tool = rig.edit({p});
        // Has to be copied before the press, as the drag changes the same path in place.
        const QJsonArray before = points(p);
        const Point2 at = cubicAt(p, 0, g.t);
        rig.press(at);
        ASSERT_EQ(tool->dragState, NodeDragBending);
        const float t = tool->bendHit.t;
        const Point2 from = tool->anchor;
        for (int i = 1; i <= 4; ++i)
            rig.moveTo(at + g.d * (i / 4.0f));
        // The offset as the tool sees it, from its own anchor to its own pointer position, which
        // need not equal g.d exactly. It is read before the release, which ends the drag.
        const Point2 d = tool->current - from;
        rig.release(at + g.d);
        const QJsonObject c{{"before", before}, {"after", points(p)}, {"t", t}, {"d", QJsonArray{d.x, d.y}},
                            {"tol", 0.01}};
        // One JSON object to a line, so the five cases go to the script in a single stream.
        cases += QJsonDocument(c).toJson(QJsonDocument::Compact) + '\n';
    }
    QProcess check;
    check.start(python, {QStringLiteral(VT_TEST_DATA_DIR "/node/bend_check.py")});
    ASSERT_TRUE(check.waitForStarted(30000));
    check.write(cases);
    // Closing the input tells the script that no more cases follow; a reader waiting for the end
    // would otherwise block until the timeout.
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

TEST(NodeEditTool, BendFactorsStayFiniteAtTheSegmentEnds)
{
    // At t = 0 and t = 1 both handle weights of a cubic, 3t(1-t)^2 and 3t^2(1-t), are 0, so a
    // plain division by them would give infinity or NaN.
    for (float t : {0.0f, 1.0f, 0.5f}) {
        float k0 = 0, k1 = 0;
        nodeBendFactors(t, nodeBendWeight(t), k0, k1);
        EXPECT_TRUE(std::isfinite(k0) && std::isfinite(k1)) << t;
    }
    // The breaks of w(t) and the factors at t = 0.5: k0 = k1 = 0.5 / (3/8) = 4/3.
    EXPECT_EQ(nodeBendWeight(1.0f / 6.0f), 0.0f);
    EXPECT_NEAR(nodeBendWeight(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(nodeBendWeight(5.0f / 6.0f), 1.0f, 1e-6f);
    // A straight ramp from 0 at 1/6 to 1 at 5/6 would give 1/4 here; 1/16 shows that the weight
    // starts more slowly.
    EXPECT_NEAR(nodeBendWeight(1.0f / 3.0f), 1.0f / 16.0f, 1e-6f);
    float k0 = 0, k1 = 0;
    nodeBendFactors(0.5f, 0.5f, k0, k1);
    EXPECT_NEAR(k0, 4.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(k1, 4.0f / 3.0f, 1e-5f);
}

TEST(NodeEditTool, DroppingAnEndClosesThePathOrJoinsTwoPaths)
{
    {
        NodeRig rig;
        rig.prefs.setObjSnapEnabled(true);
        PathShape *u = rig.polyline({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
        rig.edit({u});
        // The drop misses vertex 0 by 1 px on each axis and still closes the path. The move and
        // the closing make one entry together.
        rig.drag(Point2(100, 200), Point2(101, 101), {}, 8);
        EXPECT_TRUE(u->isClosed());
        ASSERT_EQ(rig.undoCount(), 1);
        EXPECT_EQ(rig.newestName(), QStringLiteral("Close path"));
        appState().undoManager->undo();
        EXPECT_FALSE(u->isClosed());
        // The same undo that reopens the path has to put the dragged end back too.
        EXPECT_TRUE(near(u->vertexPoint(3), Point2(100, 200)));
    }
    {
        NodeRig rig;
        rig.prefs.setObjSnapEnabled(true);
        PathShape *a = rig.polyline({{50, 100}, {150, 100}});
        PathShape *b = rig.polyline({{200, 100}, {300, 100}});
        rig.edit({a, b});
        rig.drag(Point2(150, 100), Point2(199, 101), {}, 8);
        ASSERT_EQ(rig.shapes().size(), 1);
        EXPECT_EQ(rig.undoCount(), 1);
        PathShape *joined = rig.shapes()[0]->toPath();
        // One segment from each path: the two ends merge, with no third segment bridging the gap.
        EXPECT_EQ(joined->prims.size(), 2);
        EXPECT_EQ(rig.selected(), QList<Shape *>{joined});
        appState().undoManager->undo();
        // The joined shape goes and both originals return as the same objects, in their old order.
        EXPECT_EQ(rig.shapes(), (QList<Shape *>{a, b}));
        EXPECT_TRUE(near(a->vertexPoint(1), Point2(150, 100)));
    }
}

TEST(NodeEditTool, ClicksOnEmptyCanvasClearOnlyTheNodeSelection)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{100, 100}, {200, 100}});
    PathShape *other = rig.polyline({{100, 250}, {200, 250}});
    NodeEditTool *tool = rig.edit({p});
    rig.click(Point2(100, 100));
    ASSERT_EQ(tool->nodeSelection.size(), 1);
    // This point is far from both outlines, so the click drops the node but keeps the shape
    // selected. Selection changes make no undo entry.
    rig.click(Point2(300, 30));
    EXPECT_TRUE(tool->nodeSelection.isEmpty());
    EXPECT_EQ(rig.selected(), QList<Shape *>{p});
    EXPECT_EQ(rig.undoCount(), 0);
    // A click on another outline selects it; Shift adds; Ctrl toggles.
    rig.click(Point2(150, 250));
    EXPECT_EQ(rig.selected(), QList<Shape *>{other});
    rig.click(Point2(150, 100), Qt::ShiftModifier);
    EXPECT_EQ(rig.selected(), (QList<Shape *>{other, p}));
    // Ctrl toggles a shape in; on a selected outline it would insert a node.
    PathShape *third = rig.polyline({{100, 50}, {200, 50}});
    rig.click(Point2(150, 50), Qt::ControlModifier);
    EXPECT_EQ(rig.selected(), (QList<Shape *>{other, p, third}));
}

TEST(NodeEditTool, TheMarqueeCollectsNodesAndShiftAdds)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{100, 100}, {200, 100}, {300, 100}});
    NodeEditTool *tool = rig.edit({p});
    // The box spans x from 80 to 210, which takes in the nodes at 100 and 200 but not the one at
    // 300.
    rig.drag(Point2(80, 80), Point2(210, 120));
    ASSERT_EQ(tool->nodeSelection.size(), 2);
    EXPECT_EQ(tool->nodeSelection[0].vertex, 0);
    EXPECT_EQ(tool->nodeSelection[1].vertex, 1);
    // Without Shift the new box replaces the two nodes by the one at 300.
    rig.drag(Point2(280, 80), Point2(320, 120));
    EXPECT_EQ(tool->nodeSelection.size(), 1);
    // Shift is set both as the held state and on the drag itself. The held state is reset
    // afterwards so that it does not leak into later input.
    rig.held = Qt::ShiftModifier;
    rig.drag(Point2(80, 80), Point2(120, 120), Qt::ShiftModifier);
    rig.held = {};
    EXPECT_EQ(tool->nodeSelection.size(), 2);
}

TEST(NodeEditTool, TheDeleteNodeActionDeletesAtOnceOnlyWithTwoOrMore)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{100, 100}, {150, 100}, {200, 100}, {250, 100}});
    NodeEditTool *tool = rig.edit({p});
    rig.click(Point2(150, 100));
    // With one node selected the action does no more than switch the mode, so the path keeps its
    // four vertices.
    tool->actions[DeleteNode]->trigger();
    EXPECT_EQ(tool->mode, DeleteNode);
    EXPECT_EQ(p->verts.size(), 4);
    // Select mode has to come back first, or the Shift click would be handled in delete mode. The
    // count of two also shows that vertex 1 stayed selected through both switches.
    tool->actions[SelectNodes]->trigger();
    rig.click(Point2(200, 100), Qt::ShiftModifier);
    ASSERT_EQ(tool->nodeSelection.size(), 2);
    tool->actions[DeleteNode]->trigger();
    EXPECT_EQ(p->verts.size(), 2);
    EXPECT_TRUE(tool->nodeSelection.isEmpty());
    EXPECT_EQ(rig.undoCount(), 1);
}

TEST(NodeEditTool, ADragCutShortByAToolChangeLeavesTheDesignAsItWas)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{100, 100}, {200, 100}});
    rig.edit({p});
    rig.press(Point2(200, 100));
    rig.moveTo(Point2(220, 140));
    rig.moveTo(Point2(240, 160));
    EXPECT_TRUE(rig.tool()->isBusy());
    EXPECT_FALSE(rig.tool()->allowsEditCommands());
    // The moves have already changed the path itself although no undo entry exists yet, so the
    // tool must put the old points back by its own means when it is cut off.
    EXPECT_TRUE(near(p->vertexPoint(1), Point2(240, 160)));
    rig.host->selectTool(ToolSelection);
    EXPECT_TRUE(near(p->vertexPoint(1), Point2(200, 100)));
    EXPECT_FALSE(textQuickPreview);
    EXPECT_EQ(rig.undoCount(), 0);
    rig.release(Point2(240, 160));
}

TEST(NodeEditTool, NodesOfShapesAnUndoTookAwayAreDropped)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{100, 100}, {150, 100}, {200, 100}, {250, 100}});
    NodeEditTool *tool = rig.edit({p});
    tool->breakAtNode(NodeRef{2, NodePartNode, p});
    ASSERT_EQ(rig.selected().size(), 2);
    // This node belongs to one of the two pieces, not to p.
    rig.click(Point2(250, 100));
    ASSERT_EQ(tool->nodeSelection.size(), 1);
    // Undo takes the pieces out of the drawing but keeps them for redo, while nodeSelection still
    // points at one.
    appState().undoManager->undo();
    // A new step drops the redo list and with it the pieces.
    tool->makeCurveAt(SegmentHit{0, 0.5f, p});
    QImage image(rig.canvas.size(), QImage::Format_ARGB32);
    QPainter painter(&image);
    tool->visibleRect = Rect2(0, 0, 400, 300);
    // The paint is made for its pruning, not its pixels. It must drop the node without reading
    // through the pointer, since the piece may be gone by now.
    tool->drawOverlay(&painter, rig.canvas.viewTransform);
    EXPECT_TRUE(tool->nodeSelection.isEmpty());
    // With no node left, the arrow key has nothing to move and must not add a vertex edit.
    rig.key(Qt::Key_Right);
    EXPECT_TRUE(rig.newestName() != QStringLiteral("Edit Vertices"));
}

TEST(NodeHighlightTool, ConsumesEveryKey)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{100, 100}, {200, 100}});
    rig.select({p});
    rig.host->selectTool(ToolNodeHighlight);
    // Clears what selecting the tool recorded, so that a call found below comes from the two keys.
    rig.host->calls.clear();
    rig.key(Qt::Key_Escape);
    rig.key(Qt::Key_Delete);
    // Escape and Delete must stop in this tool: neither may lead to a host call or a change of
    // tool.
    EXPECT_TRUE(rig.host->calls.isEmpty());
    EXPECT_STREQ(rig.DrawRig::tool()->name(), "NodeHighlight");
}

} // namespace
