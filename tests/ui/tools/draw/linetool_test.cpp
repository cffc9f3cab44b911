/*
 * Tests the tool that draws a path point by point, feeding it clicks, drags, hovers and keys and
 * comparing vertices, segments, undo names and tool state with worked values. LineRig supplies the
 * input sequences and the readers; the free functions compare vertices within a tolerance. A click
 * places a point, and the next hover adds a live segment to the document itself. Escape, C, a
 * click on the first vertex or a join ends the line, so many tests hover before ending it to prove
 * that the live segment does not stay behind. Undo names are read oldest first.
 */
#include "ui/tools/draw/drawrig.h"

#include "ui/tools/draw/linetool.h"

#include <QImage>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Compared word for word with the text the host is given.
const char *const kHint = "Press the (S) key to toggle between smooth and corner point mode";

// Adds to DrawRig the event sequences a line needs, and readers for paths, undo names and overlay
// pixels.
class LineRig : public DrawRig
{
public:
    LineRig() : DrawRig(ToolLine) {}
    // The H key changes this static, which outlives the rig; setting it back keeps one test from
    // hiding the nodes in the next.
    ~LineRig() { LineTool::showNodes = true; }

    // Hides the base method of the same name and gives null once another tool is active, for
    // example after selectTool(ToolSelection).
    LineTool *tool() const { return dynamic_cast<LineTool *>(DrawRig::tool()); }
    // A click as the pointer makes it: it arrives over the point first.
    void clickAt(const Point2 &p, Qt::KeyboardModifiers mods = {})
    {
        // The keys reach the tool by two ways, the events' modifiers and the reader that returns
        // held, so both must agree during the whole click.
        held = mods;
        moveTo(p, mods);
        press(p, mods);
        release(p, mods);
        held = {};
    }
    // As the window system delivers one: the second press comes as the
    // double-click event.
    void doubleClickAt(const Point2 &p)
    {
        moveTo(p);
        press(p);
        release(p);
        const QPointF at(px(p));
        // Qt replaces the second press of a pair with this event, so a tool that handled plain
        // presses alone would miss it. The event carries both the widget and the global position.
        QMouseEvent second(QEvent::MouseButtonDblClick, at, canvas.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(&canvas, &second);
        release(p);
    }
    void hover(const Point2 &p, Qt::KeyboardModifiers mods = {})
    {
        held = mods;
        moveTo(p, mods);
        held = {};
    }
    void key(int k)
    {
        // Sent to the canvas and not to the tool, so that a key the tool declines still gets the
        // canvas's own handling, such as Escape leaving for the selection tool.
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &release);
    }
    QList<PathShape *> paths() const
    {
        // Keeps document order, in which a newly drawn path comes last. Shapes for which toPath()
        // gives null are left out.
        QList<PathShape *> out;
        for (Shape *s : shapes())
            if (PathShape *p = s->toPath())
                out.append(p);
        return out;
    }
    QStringList undoNames() const
    {
        // The list's head is the newest step, so prepending while walking from it yields the
        // oldest name first.
        QStringList names;
        for (MinNode *n = appState().undoManager->undoList.head; n; n = n->next)
            names.prepend(static_cast<UndoNode *>(n)->name());
        return names;
    }
    int redoCount() const { return appState().undoManager->redoList.count; }
    QImage overlay()
    {
        // Paints the overlay by itself on white, with the canvas's size and view transform. A
        // pixel that is not white therefore comes from the overlay and not from a shape, and
        // pixelAt() finds a design point at the same place as on the canvas.
        QImage image(canvas.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        tool()->drawOverlay(&painter, canvas.viewTransform);
        return image;
    }
    QRgb pixelAt(const QImage &image, const Point2 &p) const { return image.pixel(px(p)); }
};

std::vector<Point2> points(const PathShape *p)
{
    // Drops handles and flags, which the tests check separately.
    std::vector<Point2> out;
    for (const Vert &v : p->verts)
        out.push_back(Point2(v.x, v.y));
    return out;
}

::testing::AssertionResult near(const Point2 &a, const Point2 &b, float tol = 0.01f)
{
    // The tolerance holds for each axis by itself. A NaN coordinate fails, since any comparison
    // with it is false.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

::testing::AssertionResult pathPoints(const PathShape *p, const std::vector<Point2> &want)
{
    const std::vector<Point2> have = points(p);
    // Unequal counts end the loop before it starts, so want is never indexed past its end.
    bool same = have.size() == want.size();
    for (size_t i = 0; same && i < have.size(); ++i)
        same = near(have[i], want[i]);
    if (same)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "vertices";
    for (const Point2 &q : have)
        failure << " (" << q.x << ", " << q.y << ")";
    return failure;
}

// The joiner may run the joined path either way.
::testing::AssertionResult eitherWay(const PathShape *p, std::vector<Point2> want)
{
    // The list is taken by value so that it can be turned round here. If both directions fail, the
    // message comes from the second attempt; it prints the vertices found, which are the same for
    // both.
    if (pathPoints(p, want))
        return ::testing::AssertionSuccess();
    std::reverse(want.begin(), want.end());
    return pathPoints(p, want);
}

// Every coordinate of every path in the document is a number.
bool allFinite(const LineRig &rig)
{
    // Handles are checked along with positions: points on top of each other give directions of
    // zero length, and normalising one of those is where a NaN would come from.
    for (PathShape *p : rig.paths())
        for (const Vert &v : p->verts)
            for (float f : {v.x, v.y, v.c0x, v.c0y, v.c1x, v.c1y})
                if (!std::isfinite(f))
                    return false;
    return true;
}

// Handles are absolute positions, not offsets: a vertex at (100, 100) pulled up by 30 has its
// outgoing handle at (100, 130). Beside a straight segment a tidied vertex holds (1, 0) instead.
Point2 outgoingOf(const Vert &v) { return {v.c0x, v.c0y}; }
Point2 incomingOf(const Vert &v) { return {v.c1x, v.c1y}; }

TEST(LineTool, IsToolTwoAndShowsItsHintUntilAPress)
{
    LineRig rig;
    ASSERT_NE(rig.tool(), nullptr);
    EXPECT_STREQ(rig.tool()->name(), "Line");
    EXPECT_EQ(rig.host->highlit, QString::fromLatin1(kHint));
    rig.press(Point2(100, 100));
    EXPECT_TRUE(rig.host->highlit.isEmpty());
    rig.release(Point2(100, 100));
    // The release alone is not what is tested here: the hint is expected back once the pointer
    // moves with no button down.
    rig.hover(Point2(150, 100));
    EXPECT_EQ(rig.host->highlit, QString::fromLatin1(kHint));
    rig.host->selectTool(ToolSelection);
    EXPECT_TRUE(rig.host->highlit.isEmpty());
}

TEST(LineTool, OneClickThenCancelLeavesNothingAndTwoClicksLeaveATidiedSegment)
{
    LineRig rig;
    rig.clickAt(Point2(100, 100));
    rig.hover(Point2(150, 120));
    ASSERT_EQ(rig.paths().size(), 1); // the live segment is part of the design
    rig.key(Qt::Key_Escape);
    // One placed point makes no path: the live segment goes, and neither an undo nor a redo entry
    // remains of it.
    EXPECT_TRUE(rig.shapes().isEmpty());
    EXPECT_EQ(rig.undoCount(), 0);
    EXPECT_EQ(rig.redoCount(), 0);
    EXPECT_EQ(rig.canvas.toolId, ToolLine);

    rig.clickAt(Point2(100, 100));
    rig.clickAt(Point2(200, 100));
    // Grows a third vertex under the pointer, which Escape has to take away again.
    rig.hover(Point2(250, 150));
    rig.key(Qt::Key_Escape);
    ASSERT_EQ(rig.paths().size(), 1);
    PathShape *p = rig.paths().first();
    EXPECT_TRUE(pathPoints(p, {Point2(100, 100), Point2(200, 100)}));
    ASSERT_EQ(p->prims.size(), 1);
    EXPECT_TRUE(p->prims.first().isLine());
    // The two handles that face each other across the straight segment are reset to (1, 0) when
    // the line ends.
    EXPECT_EQ(outgoingOf(p->verts[0]), Point2(1, 0));
    EXPECT_EQ(incomingOf(p->verts[1]), Point2(1, 0));
    EXPECT_EQ(p->layer, rig.currentLayer());
    EXPECT_EQ(rig.undoNames(), QStringList{QStringLiteral("New Line")});
    EXPECT_EQ(rig.redoCount(), 0);
    EXPECT_EQ(rig.tool()->state, LineTool::Idle);

    // Nothing in progress: Escape is not the tool's, and the canvas goes
    // back to the selection tool.
    rig.key(Qt::Key_Escape);
    EXPECT_EQ(rig.canvas.toolId, ToolSelection);

    appState().undoManager->undo();
    EXPECT_TRUE(rig.shapes().isEmpty());
}

TEST(LineTool, EachClickIsOneUndoStepEvenWhenTheClicksComeFast)
{
    LineRig rig;
    // Well within the 300 ms in which vertex edits merge.
    rig.clickAt(Point2(100, 100));
    rig.clickAt(Point2(200, 100));
    rig.clickAt(Point2(200, 200));
    rig.clickAt(Point2(100, 200));
    rig.hover(Point2(50, 250));
    rig.key(Qt::Key_Escape);
    ASSERT_EQ(rig.paths().size(), 1);
    PathShape *p = rig.paths().first();
    EXPECT_TRUE(pathPoints(p, {Point2(100, 100), Point2(200, 100), Point2(200, 200), Point2(100, 200)}));
    // Four clicks make three steps: the first point alone records nothing, the second brings "New
    // Line", and each later one an "Add line".
    EXPECT_EQ(rig.undoNames(), (QStringList{QStringLiteral("New Line"), QStringLiteral("Add line"), QStringLiteral("Add line")}));
    for (const Prim &prim : p->prims)
        EXPECT_TRUE(prim.isLine());

    // Each undo takes one vertex from the same PathShape, so p stays usable throughout.
    appState().undoManager->undo();
    EXPECT_TRUE(pathPoints(p, {Point2(100, 100), Point2(200, 100), Point2(200, 200)}));
    appState().undoManager->undo();
    EXPECT_TRUE(pathPoints(p, {Point2(100, 100), Point2(200, 100)}));
}

TEST(LineTool, ADragOfTwelvePixelsMakesASmoothPointWithMirroredHandles)
{
    struct Case
    {
        // Added to the design y, so the cases rely on the rig showing one unit as one pixel. The
        // values lie on both sides of the limit of 12.
        float pull; // pixels, upwards from the press
        bool smooth;
    };
    for (const Case c : {Case{11.0f, false}, Case{30.0f, true}}) {
        LineRig rig;
        rig.hover(Point2(100, 100));
        rig.drag(Point2(100, 100), Point2(100, 100 + c.pull));
        rig.clickAt(Point2(200, 100));
        rig.hover(Point2(250, 200));
        rig.key(Qt::Key_Escape);
        ASSERT_EQ(rig.paths().size(), 1) << c.pull;
        PathShape *p = rig.paths().first();
        EXPECT_TRUE(pathPoints(p, {Point2(100, 100), Point2(200, 100)})) << c.pull;
        const Vert &a = p->verts[0];
        EXPECT_EQ(bool(a.flag & Vert::Smooth), c.smooth) << c.pull;
        ASSERT_EQ(p->prims.size(), 1);
        // One smooth end is enough to make the segment cubic; the vertex at (200, 100) was merely
        // clicked.
        EXPECT_EQ(p->prims[0].isCubic(), c.smooth) << c.pull;
        if (c.smooth) {
            EXPECT_TRUE(near(outgoingOf(a), Point2(100, 130)));
            // The pointer's handle mirrored through the vertex: 100 - 30 = 70.
            EXPECT_TRUE(near(incomingOf(a), Point2(100, 70)));
        }
    }
}

TEST(LineTool, ClickingTheFirstVertexOrPressingCClosesThePath)
{
    for (const bool byKey : {false, true}) {
        LineRig rig;
        rig.clickAt(Point2(100, 100));
        rig.clickAt(Point2(200, 100));
        rig.clickAt(Point2(200, 200));
        if (byKey) {
            // Leaves a live segment to (300, 250). Closing by key must drop it, or the path would
            // end up with a fourth vertex.
            rig.hover(Point2(300, 250));
            rig.key(Qt::Key_C);
        } else {
            rig.clickAt(Point2(101, 101)); // snaps onto the vertex
        }
        ASSERT_EQ(rig.paths().size(), 1) << byKey;
        PathShape *p = rig.paths().first();
        EXPECT_TRUE(p->isClosed()) << byKey;
        EXPECT_TRUE(pathPoints(p, {Point2(100, 100), Point2(200, 100), Point2(200, 200)})) << byKey;
        // Two drawn segments and the closing one.
        EXPECT_EQ(p->prims.size(), 3) << byKey;
        EXPECT_EQ(rig.tool()->state, LineTool::Idle) << byKey;
        EXPECT_EQ(rig.tool()->pointCount, 0) << byKey;
        // Closing is a step of its own after "New Line" and "Add line", so a single undo below
        // reopens the path and leaves its two segments.
        EXPECT_EQ(rig.undoCount(), 3) << byKey;

        appState().undoManager->undo();
        EXPECT_FALSE(p->isClosed()) << byKey;
        EXPECT_EQ(p->prims.size(), 2) << byKey;
    }

    {
        // An open path just taken up closes onto its own start.
        LineRig rig;
        PathShape *old = rig.line(Point2(100, 100), Point2(200, 100), rig.currentLayer());
        rig.clickAt(Point2(200, 100));
        rig.hover(Point2(300, 250));
        rig.key(Qt::Key_C);
        EXPECT_EQ(rig.paths(), QList<PathShape *>{old});
        EXPECT_TRUE(old->isClosed());
        // No point was added, so the closed path runs over the same two vertices, once out and
        // once back.
        EXPECT_EQ(old->prims.size(), 2);
        EXPECT_EQ(rig.tool()->state, LineTool::Idle);
    }

    // C needs two placed points and no held button.
    LineRig rig;
    rig.clickAt(Point2(100, 100));
    rig.hover(Point2(150, 150));
    rig.key(Qt::Key_C);
    // With a single point placed, C changes nothing and the line is still being drawn.
    EXPECT_EQ(rig.tool()->state, LineTool::FirstSegment);
    EXPECT_EQ(rig.tool()->pointCount, 1);
}

TEST(LineTool, AnOpenPathOfTheCurrentLayerIsContinuedFromTheEndClicked)
{
    struct Case
    {
        const char *what;
        bool currentLayer;
        bool closedPath;
        Qt::KeyboardModifiers mods;
        Point2 pressed;
        int pathsAfter;
        // An empty list means the old path must stay untouched and a new one appear after it. When
        // the start is clicked, the path is turned round so that the clicked end comes last and
        // the new point follows it: (200, 100), (100, 100), (200, 200).
        std::vector<Point2> continued; // the old path afterwards, when continued
    };
    const Case cases[] = {
        {"at its end", true, false, {}, Point2(200, 100), 1, {Point2(100, 100), Point2(200, 100), Point2(200, 200)}},
        {"at its start", true, false, {}, Point2(100, 100), 1, {Point2(200, 100), Point2(100, 100), Point2(200, 200)}},
        {"on another layer", false, false, {}, Point2(200, 100), 2, {}},
        {"closed", true, true, {}, Point2(200, 100), 2, {}},
        // Ctrl turns object snapping off for the press: no end is found.
        {"with Ctrl", true, false, Qt::ControlModifier, Point2(200, 100), 2, {}},
    };
    for (const Case &c : cases) {
        LineRig rig;
        CutSetting *layer = c.currentLayer ? rig.currentLayer() : rig.defaultLayer();
        // The rectangle has a corner at (200, 100), so in the closed case too the click lands on a
        // vertex.
        PathShape *old = c.closedPath ? rig.rect(100, 50, 100, 50, layer) : rig.line(Point2(100, 100), Point2(200, 100), layer);
        // Taken before the click, since continuing from the start reverses the vertices; undo must
        // bring back the old direction as well as the old count.
        const std::vector<Point2> before = points(old);
        rig.clickAt(c.pressed, c.mods);
        rig.clickAt(Point2(200, 200));
        rig.hover(Point2(300, 250));
        rig.key(Qt::Key_Escape);
        EXPECT_EQ(rig.paths().size(), c.pathsAfter) << c.what;
        EXPECT_TRUE(allFinite(rig)) << c.what;
        if (c.continued.empty()) {
            EXPECT_TRUE(pathPoints(old, before)) << c.what;
            EXPECT_TRUE(pathPoints(rig.paths().last(), {c.pressed, Point2(200, 200)})) << c.what;
            continue;
        }
        EXPECT_TRUE(pathPoints(old, c.continued)) << c.what;
        EXPECT_EQ(old->prims.size(), 2) << c.what;
        // Taking up a path is not a step by itself. The first point added makes the one entry, and
        // there is no "New Line" because no path was created.
        EXPECT_EQ(rig.undoNames(), QStringList{QStringLiteral("Add line")}) << c.what;
        appState().undoManager->undo();
        EXPECT_TRUE(pathPoints(old, before)) << c.what;
    }
}

TEST(LineTool, ClickingAnotherOpenPathsEndJoinsTheTwoAndAFailedJoinGoesOnDrawing)
{
    {
        LineRig rig;
        PathShape *other = rig.line(Point2(300, 100), Point2(300, 200), rig.currentLayer());
        rig.clickAt(Point2(100, 100));
        rig.clickAt(Point2(200, 100));
        rig.clickAt(Point2(300, 100));
        ASSERT_EQ(rig.paths().size(), 1);
        PathShape *joined = rig.paths().first();
        // The result is another object than the path it was joined to, so a pointer kept from
        // before a join no longer names a shape in the document.
        EXPECT_NE(joined, other);
        EXPECT_TRUE(eitherWay(joined, {Point2(100, 100), Point2(200, 100), Point2(300, 100), Point2(300, 200)}));
        EXPECT_FALSE(joined->isClosed());
        // A join ends the line without Escape.
        EXPECT_EQ(rig.tool()->state, LineTool::Idle);
        EXPECT_EQ(rig.undoNames(), (QStringList{QStringLiteral("New Line"), QStringLiteral("Add line")}));

        // One step takes the join and its segment back.
        appState().undoManager->undo();
        ASSERT_EQ(rig.paths().size(), 2);
        EXPECT_TRUE(pathPoints(rig.paths().first(), {Point2(300, 100), Point2(300, 200)}));
        EXPECT_TRUE(pathPoints(rig.paths().last(), {Point2(100, 100), Point2(200, 100)}));
    }
    {
        // Dragged from the other path's end, the join comes with the drag;
        // the release then belongs to no line.
        LineRig rig;
        rig.line(Point2(300, 100), Point2(300, 200), rig.currentLayer());
        rig.clickAt(Point2(100, 100));
        rig.clickAt(Point2(200, 100));
        rig.hover(Point2(300, 100));
        rig.drag(Point2(300, 100), Point2(330, 100));
        ASSERT_EQ(rig.paths().size(), 1);
        // The shared point (300, 100) is counted once: two vertices of the drawn line and two of
        // the other path.
        EXPECT_EQ(rig.paths().first()->verts.size(), 4);
        EXPECT_EQ(rig.tool()->state, LineTool::Idle);
        EXPECT_EQ(rig.tool()->pointCount, 0);
        // Draws a fresh line to show that the release after the join left no press or point
        // behind.
        rig.clickAt(Point2(100, 250));
        rig.clickAt(Point2(150, 250));
        rig.key(Qt::Key_Escape);
        ASSERT_EQ(rig.paths().size(), 2);
        EXPECT_TRUE(pathPoints(rig.paths().last(), {Point2(100, 250), Point2(150, 250)}));
    }
    {
        // A press that comes without the pointer moving there first (a tap)
        // still reaches the other path's end.
        LineRig rig;
        rig.line(Point2(300, 100), Point2(300, 200), rig.currentLayer());
        rig.clickAt(Point2(100, 100));
        rig.clickAt(Point2(200, 100));
        rig.hover(Point2(250, 180));
        // Not clickAt(), which would move the pointer there first and so let the tool find the end
        // during the hover.
        rig.press(Point2(300, 100));
        rig.release(Point2(300, 100));
        ASSERT_EQ(rig.paths().size(), 1);
        EXPECT_TRUE(eitherWay(rig.paths().first(), {Point2(100, 100), Point2(200, 100), Point2(300, 100), Point2(300, 200)}));
    }
    {
        // A locked path is not joined: its end becomes an ordinary point.
        LineRig rig;
        PathShape *other = rig.line(Point2(300, 100), Point2(300, 200), rig.currentLayer());
        other->setLocked(true);
        rig.clickAt(Point2(100, 100));
        rig.clickAt(Point2(200, 100));
        rig.clickAt(Point2(300, 100));
        // A join would have gone to Idle with no points; here the click counts as the third point
        // and drawing goes on.
        EXPECT_EQ(rig.tool()->state, LineTool::Appending);
        EXPECT_EQ(rig.tool()->pointCount, 3);
        rig.clickAt(Point2(250, 250));
        rig.hover(Point2(50, 250));
        rig.key(Qt::Key_Escape);
        ASSERT_EQ(rig.paths().size(), 2);
        EXPECT_TRUE(pathPoints(other, {Point2(300, 100), Point2(300, 200)}));
        EXPECT_TRUE(pathPoints(rig.paths().last(),
                               {Point2(100, 100), Point2(200, 100), Point2(300, 100), Point2(250, 250)}));
        EXPECT_EQ(rig.undoNames(),
                  (QStringList{QStringLiteral("New Line"), QStringLiteral("Add line"), QStringLiteral("Add line")}));

        // Dragged from there, the point pulls handles as anywhere else.
        rig.clickAt(Point2(100, 50));
        rig.clickAt(Point2(200, 50));
        rig.hover(Point2(300, 100));
        rig.drag(Point2(300, 100), Point2(300, 130));
        EXPECT_EQ(rig.tool()->state, LineTool::Appending);
        EXPECT_EQ(rig.tool()->pointCount, 3);
        rig.key(Qt::Key_Escape);
        ASSERT_EQ(rig.paths().size(), 3);
        PathShape *dragged = rig.paths().last();
        EXPECT_TRUE(pathPoints(dragged, {Point2(100, 50), Point2(200, 50), Point2(300, 100)}));
        // The drag goes 30 up from (300, 100), so the mirrored incoming handle sits at (300, 70).
        // That shows the press was not treated as the start of a join.
        EXPECT_TRUE(near(incomingOf(dragged->verts[2]), Point2(300, 70)));
        EXPECT_TRUE(pathPoints(other, {Point2(300, 100), Point2(300, 200)}));

        // Nor is one continued.
        rig.clickAt(Point2(300, 200));
        rig.clickAt(Point2(350, 200));
        rig.key(Qt::Key_Escape);
        EXPECT_TRUE(pathPoints(other, {Point2(300, 100), Point2(300, 200)}));
        // The locked path and the three lines drawn here, each a path of its own.
        EXPECT_EQ(rig.paths().size(), 4);
    }
}

TEST(LineTool, ADragOnTheEndOfAContinuedPathPullsHandlesOnThatEnd)
{
    LineRig rig;
    PathShape *old = rig.line(Point2(100, 100), Point2(200, 100), rig.currentLayer());
    rig.hover(Point2(200, 100));
    // The press takes up the old path, and the same drag pulls its end upwards. The segment
    // already there stays straight, although the mirrored handle faces it; the curve begins with
    // the next segment.
    rig.drag(Point2(200, 100), Point2(200, 130));
    rig.clickAt(Point2(300, 100));
    rig.hover(Point2(350, 200));
    rig.key(Qt::Key_Escape);
    ASSERT_EQ(rig.paths().size(), 1);
    EXPECT_TRUE(pathPoints(old, {Point2(100, 100), Point2(200, 100), Point2(300, 100)}));
    ASSERT_EQ(old->prims.size(), 2);
    EXPECT_TRUE(old->prims[0].isLine());
    EXPECT_TRUE(old->prims[1].isCubic());
    EXPECT_TRUE(near(outgoingOf(old->verts[1]), Point2(200, 130)));
    // The pulled handle and the new segment share one step, so one undo would take back both.
    EXPECT_EQ(rig.undoNames(), QStringList{QStringLiteral("Add line")});
}

TEST(LineTool, ClosingOntoASmoothFirstPointTurnsItTowardsItsNeighbours)
{
    LineRig rig;
    // Pressed before the first click, so that the first vertex is smooth too and has handles to
    // turn when the path closes.
    rig.key(Qt::Key_S);
    rig.clickAt(Point2(100, 100));
    rig.clickAt(Point2(200, 100));
    rig.clickAt(Point2(200, 200));
    rig.clickAt(Point2(100, 100));
    ASSERT_EQ(rig.paths().size(), 1);
    PathShape *p = rig.paths().first();
    ASSERT_TRUE(p->isClosed());
    // Towards (200, 100) - A = (100, 0) and A - (200, 200) = (-100, -100):
    // the sum points straight down; 0.35 of 100 out, 0.35 of 141.42 in.
    const Vert &a = p->verts[0];
    EXPECT_TRUE(a.flag & Vert::Smooth);
    // The direction is (100, 0) + (-100, -100) = (0, -100), normalised to (0, -1). Outgoing: 100 -
    // 35 = 65. Incoming, on the opposite side: 100 + 49.50 = 149.50.
    EXPECT_TRUE(near(outgoingOf(a), Point2(100, 65)));
    EXPECT_TRUE(near(incomingOf(a), Point2(100, 149.50f)));
    for (const Prim &prim : p->prims)
        EXPECT_TRUE(prim.isCubic());
}

TEST(LineTool, UndoWhileDrawingTakesTheLiveSegmentAndTheCancelThatFollowsTidies)
{
    LineRig rig;
    rig.clickAt(Point2(100, 100));
    rig.clickAt(Point2(200, 100));
    rig.clickAt(Point2(200, 200));
    rig.hover(Point2(100, 200));
    PathShape *p = rig.paths().first();
    // Three clicked points and the live one under the pointer.
    EXPECT_EQ(p->verts.size(), 4);
    ASSERT_TRUE(rig.tool()->allowsUndo());
    appState().undoManager->undo(); // as the window's Undo: the canvas then cancels
    // While drawing, the live segment is the newest entry of the history, so this undo takes it
    // and leaves the clicked point (200, 200) in place.
    EXPECT_TRUE(pathPoints(p, {Point2(100, 100), Point2(200, 100), Point2(200, 200)}));
    EXPECT_EQ(rig.tool()->state, LineTool::Idle);
    EXPECT_EQ(incomingOf(p->verts[2]), Point2(1, 0)); // tidied
    EXPECT_EQ(rig.undoNames(), (QStringList{QStringLiteral("New Line"), QStringLiteral("Add line")}));
}

TEST(LineTool, WhileAButtonIsHeldNoEditCommandRunsAndEscapeEndsTheLine)
{
    LineRig rig;
    rig.clickAt(Point2(100, 100));
    rig.clickAt(Point2(200, 100));
    rig.hover(Point2(250, 150));
    rig.press(Point2(250, 150));
    EXPECT_FALSE(rig.tool()->allowsEditCommands());
    EXPECT_FALSE(rig.tool()->allowsUndo());
    rig.key(Qt::Key_Escape);
    PathShape *p = rig.paths().first();
    // The pressed point was not yet placed, so Escape removes it together with the live segment.
    EXPECT_TRUE(pathPoints(p, {Point2(100, 100), Point2(200, 100)}));
    EXPECT_EQ(rig.tool()->state, LineTool::Idle);
    // The cancel ends the ban on edit commands even though no release has arrived yet.
    EXPECT_TRUE(rig.tool()->allowsEditCommands());
    rig.release(Point2(250, 150)); // belongs to no press any more
    EXPECT_EQ(p->verts.size(), 2);
    EXPECT_EQ(rig.undoNames(), QStringList{QStringLiteral("New Line")});
}

TEST(LineTool, CtrlInvertsObjectSnappingAndShiftConstrainsAboutTheLastAnchor)
{
    LineRig rig;
    // Without the grid, a point that finds no object keeps the pointer's exact coordinates, so the
    // checks below see object snapping alone.
    rig.prefs.setGridSnapEnabled(false);
    // Snapping is not tied to the current layer, unlike continuing a path, which needs a path of
    // that layer.
    rig.line(Point2(150, 150), Point2(250, 150), rig.defaultLayer());
    rig.hover(Point2(152, 153));
    // The pointer is 2 and 3 units away from the line's end and is pulled onto it; the cursor
    // changes to show the catch.
    EXPECT_TRUE(near(rig.tool()->currentPoint, Point2(150, 150)));
    EXPECT_TRUE(showsCursor(rig.canvas, CursorPoint));
    rig.hover(Point2(152, 153), Qt::ControlModifier);
    EXPECT_TRUE(near(rig.tool()->currentPoint, Point2(152, 153)));
    EXPECT_TRUE(showsCursor(rig.canvas, CursorPointCorner));

    // Places the anchor from which Shift measures the offsets.
    rig.clickAt(Point2(100, 100));
    struct Case
    {
        Point2 pointer;
        // Offsets (30, 5) and (3, -60) are close enough to an axis to drop the smaller one. (30,
        // 25) and (-28, 30) are nearer the diagonal, so both axes take the larger size and keep
        // their own sign: (30, 30) and (-30, 30).
        Point2 constrained;
    };
    const Case cases[] = {
        {Point2(130, 105), Point2(130, 100)}, // horizontal
        {Point2(103, 40), Point2(100, 40)},   // vertical
        {Point2(130, 125), Point2(130, 130)}, // 45 degrees, the larger offset on both axes
        {Point2(72, 130), Point2(70, 130)},
    };
    for (const Case &c : cases) {
        rig.hover(c.pointer, Qt::ShiftModifier);
        EXPECT_TRUE(near(rig.tool()->currentPoint, c.constrained)) << c.pointer.x << ", " << c.pointer.y;
        EXPECT_TRUE(rig.tool()->constrained);
    }
    // The same pointer position as in the first case, now without Shift: no constraint may linger.
    rig.hover(Point2(130, 105));
    EXPECT_TRUE(near(rig.tool()->currentPoint, Point2(130, 105)));
    EXPECT_FALSE(rig.tool()->constrained);
}

TEST(LineTool, TheStatusShowsThePointThenTheSegmentAndTheAngleAtTheLastPoint)
{
    LineRig rig;
    // The expected texts are formatted with the system locale, so the decimal separator matches
    // whatever the machine uses.
    const QLocale locale = QLocale::system();
    auto mm = [&locale](double v) { return locale.toString(v, 'f', 2); };
    rig.hover(Point2(50, 60));
    EXPECT_EQ(rig.host->positionText, QStringLiteral("x: %1,  y: %2").arg(mm(50), mm(60)));

    rig.clickAt(Point2(100, 100));
    rig.hover(Point2(130, 140));
    // Offsets 30 and 40 give a length of exactly 50. No angle is shown yet, because there is no
    // earlier segment to measure it against.
    EXPECT_EQ(rig.host->positionText,
              QStringLiteral("x: %1,  y: %2  -  x: %3,  y: %4  (dx: %5,  dy: %6,  len: %7)")
                  .arg(mm(100), mm(100), mm(130), mm(140), mm(30), mm(40), mm(50)));

    // At (130, 140) the line turns from the way back to (100, 100), at
    // -126.87 degrees, to straight up: 216.87, brought to -143.13.
    rig.clickAt(Point2(130, 140));
    rig.hover(Point2(130, 200));
    EXPECT_EQ(rig.host->positionText,
              QStringLiteral("x: %1,  y: %2  -  x: %3,  y: %4  (dx: %5,  dy: %6,  len: %7),  %8")
                  .arg(mm(130), mm(140), mm(130), mm(200), mm(0), mm(60), mm(60), locale.toString(-143.130, 'f', 3)));

    // With the line ended, the status returns to the short form showing a point alone.
    rig.key(Qt::Key_Escape);
    rig.prefs.setDefaultUnits(2);
    // Units 2 divide by 25.4 and show three decimals: 127 gives 5.000 and 254 gives 10.000.
    rig.hover(Point2(127, 254));
    EXPECT_EQ(rig.host->positionText,
              QStringLiteral("x: %1,  y: %2").arg(locale.toString(5.0, 'f', 3), locale.toString(10.0, 'f', 3)));
}

TEST(LineTool, SmoothModeTurnsClickedPointsWithTheLineAndTheKeysAreTheToolsOwn)
{
    LineRig rig;
    rig.hover(Point2(100, 100));
    EXPECT_TRUE(showsCursor(rig.canvas, CursorPointCorner));
    rig.key(Qt::Key_S);
    EXPECT_TRUE(rig.tool()->smoothMode);
    EXPECT_TRUE(rig.host->laserEvents.contains(ToolInputChanged));
    EXPECT_TRUE(showsCursor(rig.canvas, CursorPointFillet)); // refreshed at once

    rig.clickAt(Point2(100, 100));
    rig.clickAt(Point2(200, 100));
    rig.clickAt(Point2(300, 200));
    rig.hover(Point2(350, 250));
    rig.key(Qt::Key_Escape);
    ASSERT_EQ(rig.paths().size(), 1);
    PathShape *p = rig.paths().first();
    ASSERT_EQ(p->verts.size(), 3);
    // The two end points are smooth as well, although each has a neighbour on one side only.
    for (const Vert &v : p->verts)
        EXPECT_TRUE(v.flag & Vert::Smooth);
    for (const Prim &prim : p->prims)
        EXPECT_TRUE(prim.isCubic());
    // The middle point's handles lie along (100, 0) + (100, 100), normalised,
    // 0.35 of each side long: 0.35 x 141.42 out, 0.35 x 100 in.
    EXPECT_TRUE(near(outgoingOf(p->verts[1]), Point2(244.27f, 122.14f)));
    EXPECT_TRUE(near(incomingOf(p->verts[1]), Point2(168.70f, 84.35f)));

    // The host's event list keeps growing, so the count is taken before the key and compared
    // afterwards.
    const int before = rig.host->laserEvents.count(RepaintCanvas);
    rig.key(Qt::Key_H);
    EXPECT_FALSE(LineTool::showNodes);
    EXPECT_GT(rig.host->laserEvents.count(RepaintCanvas), before);

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Called on the tool directly to see the return value: false leaves the key to others. Ctrl+C
    // must be declined even though a plain C closes a path.
    EXPECT_FALSE(rig.tool()->keyPress(&enter));
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(rig.tool()->keyPress(&copy));
}

TEST(LineTool, TheOverlayMarksNodesHandlesAndGuides)
{
    LineRig rig;
    rig.prefs.nodeCursorSize = 3; // markers of 7 pixels
    rig.hover(Point2(100, 100));
    rig.press(Point2(100, 100));
    // The handle is pulled 40 up and its mirror lies at (100, 60), so the line between them passes
    // through (100, 70).
    rig.moveTo(Point2(100, 140)); // pulling handles up
    QImage image = rig.overlay();
    // The handle line, (0, 128, 255) at half strength, from the mirrored
    // handle below to the pointer.
    const QRgb handle = rig.pixelAt(image, Point2(100, 70));
    // Blended half and half with white, the colour comes to about (127, 191, 255). Comparing the
    // order of the channels avoids depending on exact rounding.
    EXPECT_LT(qRed(handle), qGreen(handle));
    EXPECT_LT(qGreen(handle), qBlue(handle));
    rig.release(Point2(100, 140));

    rig.clickAt(Point2(200, 100));
    rig.hover(Point2(300, 100));
    image = rig.overlay();
    // The first point is smooth now: a circle of radius 8 in (0, 64, 64, 48).
    const QRgb node = rig.pixelAt(image, Point2(106, 97));
    EXPECT_LT(qRed(node), qGreen(node));
    EXPECT_EQ(qGreen(node), qBlue(node));
    // A corner node: a square of half-size 7 in (64, 0, 0, 48).
    const QRgb corner = rig.pixelAt(image, Point2(206, 106));
    EXPECT_GT(qRed(corner), qGreen(corner));
    EXPECT_EQ(qGreen(corner), qBlue(corner));
    EXPECT_EQ(rig.pixelAt(image, Point2(209, 109)), qRgb(255, 255, 255));
    // The first point's outgoing handle at (100, 140): a square in (0, 0, 128, 48).
    const QRgb control = rig.pixelAt(image, Point2(104, 140));
    EXPECT_GT(qBlue(control), qRed(control));
    EXPECT_EQ(qRed(control), qGreen(control));

    // Shift's guide rays run from the press point at 45 degrees too.
    rig.hover(Point2(300, 100), Qt::ShiftModifier);
    image = rig.overlay();
    // 50 right and 50 up from the last placed point (200, 100), so exactly on the diagonal ray.
    const QRgb ray = rig.pixelAt(image, Point2(250, 150));
    EXPECT_GT(qBlue(ray), qGreen(ray));
    EXPECT_GT(qRed(ray), qGreen(ray));

    // Shift is dropped before the nodes are hidden: (206, 106) also lies on the diagonal ray from
    // (200, 100), which would tint the pixel that has to be white.
    rig.hover(Point2(300, 100));
    rig.key(Qt::Key_H);
    image = rig.overlay();
    EXPECT_EQ(rig.pixelAt(image, Point2(206, 106)), qRgb(255, 255, 255));
    EXPECT_EQ(rig.pixelAt(image, Point2(104, 140)), qRgb(255, 255, 255));
}

// Escape in every state, a tool change in the middle of a press, and
// points on top of each other: nothing crashes, no coordinate is NaN, and
// the history holds only whole steps, each of which undoes and redoes.
TEST(LineTool, BadInputLeavesNoHalfMadeStep)
{
    struct Case
    {
        const char *what;
        // Brings a fresh rig into the state to be interrupted; where it ends in a press, the
        // button is still down when the interruption comes.
        std::function<void(LineRig &)> reach;
        // The undo names that must remain, oldest first. Live segments and points still being
        // pressed do not count.
        QStringList history; // after the interruption
    };
    auto twoPoints = [](LineRig &rig) {
        rig.clickAt(Point2(100, 100));
        rig.clickAt(Point2(200, 100));
    };
    const QStringList none;
    const QStringList newLine{QStringLiteral("New Line")};
    const Case cases[] = {
        {"first press held", [](LineRig &rig) { rig.hover(Point2(100, 100)); rig.press(Point2(100, 100)); }, none},
        {"first drag", [](LineRig &rig) {
             rig.hover(Point2(100, 100));
             rig.press(Point2(100, 100));
             rig.moveTo(Point2(150, 150));
         }, none},
        {"one point", [](LineRig &rig) { rig.clickAt(Point2(100, 100)); rig.hover(Point2(150, 150)); }, none},
        {"appending", [twoPoints](LineRig &rig) { twoPoints(rig); rig.hover(Point2(150, 150)); }, newLine},
        {"appending, dragged", [twoPoints](LineRig &rig) {
             twoPoints(rig);
             rig.hover(Point2(200, 200));
             // The third point is pressed and dragged but not released, so the interruption takes
             // it back and "New Line" alone stays.
             rig.press(Point2(200, 200));
             rig.moveTo(Point2(250, 250));
         }, newLine},
        // A continued path that got no point is left as it was.
        {"continuing", [](LineRig &rig) {
             rig.line(Point2(50, 50), Point2(100, 50), rig.currentLayer());
             // Takes up the path without adding to it. Nothing has been recorded, so the history
             // must end empty.
             rig.clickAt(Point2(100, 50));
             rig.hover(Point2(150, 150));
         }, none},
        {"continuing, pressed", [](LineRig &rig) {
             rig.line(Point2(50, 50), Point2(100, 50), rig.currentLayer());
             rig.clickAt(Point2(100, 50));
             rig.hover(Point2(150, 150));
             rig.press(Point2(150, 150));
             rig.moveTo(Point2(200, 200));
         }, none},
        {"on another path's end", [twoPoints](LineRig &rig) {
             rig.line(Point2(300, 50), Point2(300, 150), rig.currentLayer());
             twoPoints(rig);
             rig.hover(Point2(300, 50));
             // Pressed but neither dragged nor released, so the join has not happened and the
             // other path stays separate.
             rig.press(Point2(300, 50));
         }, newLine},
        // Points on top of each other are points like any other.
        {"the same point three times", [](LineRig &rig) {
             rig.clickAt(Point2(100, 100));
             rig.clickAt(Point2(100, 100));
             rig.clickAt(Point2(100, 100));
             rig.hover(Point2(100, 100));
         }, {QStringLiteral("New Line"), QStringLiteral("Add line")}},
        // The first click closes; the second of the pair starts nothing.
        {"a double click on the first point", [](LineRig &rig) {
             rig.clickAt(Point2(100, 100));
             rig.clickAt(Point2(200, 100));
             rig.clickAt(Point2(200, 200));
             rig.hover(Point2(100, 100));
             rig.doubleClickAt(Point2(100, 100));
             // An ASSERT inside the lambda leaves only the lambda; the loop that called it goes on
             // with its own checks.
             ASSERT_EQ(rig.paths().size(), 1);
             EXPECT_TRUE(rig.paths().first()->isClosed());
         }, {QStringLiteral("New Line"), QStringLiteral("Add line"), QStringLiteral("Add line")}},
    };
    // Runs every case twice: Escape cancels inside the tool, while selectTool() takes the tool
    // away in the middle of its work.
    for (const bool byToolChange : {false, true}) {
        for (const Case &c : cases) {
            const std::string what = std::string(c.what) + (byToolChange ? " (tool change)" : " (Escape)");
            LineRig rig;
            c.reach(rig);
            // Checked before the interruption as well, so a bad live segment is not hidden by its
            // removal.
            ASSERT_TRUE(allFinite(rig)) << what;
            if (byToolChange)
                rig.host->selectTool(ToolRect);
            else
                rig.key(Qt::Key_Escape);
            EXPECT_TRUE(allFinite(rig)) << what;
            EXPECT_EQ(rig.undoNames(), c.history) << what;
            // What the interruption takes back must not be left for redo, which would bring a
            // half-made segment into the document.
            EXPECT_EQ(rig.redoCount(), 0) << what;
            // Whatever stayed is whole: it goes and comes back.
            const int steps = rig.undoCount();
            // The number of steps was taken beforehand, since each undo shortens the list being
            // counted.
            for (int i = 0; i < steps; ++i)
                appState().undoManager->undo();
            for (int i = 0; i < steps; ++i)
                appState().undoManager->redo();
            EXPECT_TRUE(allFinite(rig)) << what;
            // In the pressed cases this is the late release of a press already cancelled; in the
            // others it is a release with no press at all. After a tool change it reaches the
            // rectangle tool.
            rig.release(Point2(250, 250));
            EXPECT_TRUE(allFinite(rig)) << what;
        }
    }
}

} // namespace
