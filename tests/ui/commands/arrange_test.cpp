/*
 * Runs the arrange commands on lists of shapes and checks the resulting bounds, the number of undo
 * steps and the name of the newest one. Each test builds its shapes, puts them in the fixture's
 * document and passes them in selection order, which matters because many commands take the last
 * shape as the reference. Locked shapes are mixed in to show where they stay put, serve as a
 * reference or still count towards the bounds. The fixture replaces the global document,
 * preferences, selection, protocol and modifier reader, so the commands work on its own state.
 * Head moves go to ArrangeHost instead of a machine.
 */
#include "ui/commands/arrange.h"

#include "fakes/recordingprotocol.h"
#include "support/circlepath.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undotransformcommands.h"
#include "tests/support/workspaceguard.h"
#include "tests/ui/commands/stubcommandhost.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/widgets/originwidget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Records the head moves; the origin chooser is the test's.
class ArrangeHost : public StubCommandHost
{
public:
    void SetLaserPosition(const Point2 &position) override { laserMoves.append(position); }
    // Null until a test makes a chooser; moveToLaserPosition() then anchors on the centre.
    OriginWidget *editOrigin() const override { return origin.get(); }

    QList<Point2> laserMoves;
    std::unique_ptr<OriginWidget> origin;
};

// A closed rectangle of four lines with its lower-left corner at (x, y).
PathShape *rect(float x, float y, float w, float h)
{
    auto *p = new PathShape;
    for (const Point2 &v : {Point2(x, y), Point2(x + w, y), Point2(x + w, y + h), Point2(x, y + h)})
        p->verts.append(Vert(v.x, v.y));
    // The last primitive joins vertex 3 back to vertex 0, which closes the outline. The sides run
    // bottom, right, top, left, and the break-apart test expects its pieces in that order.
    for (int i = 0; i < 4; ++i)
        p->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
    // The vertices were written directly, so the shape has to be told that anything worked out
    // from them is out of date.
    p->invalidate();
    return p;
}

PathShape *line(const Point2 &from, const Point2 &to)
{
    auto *p = new PathShape;
    p->verts.append(Vert(from.x, from.y));
    p->verts.append(Vert(to.x, to.y));
    p->prims.append(Prim(Prim::Line, 0, 1));
    p->invalidate();
    return p;
}

// Builds a line and turns its one primitive into a curve. The first control point is stored on the
// start vertex as c0, the second on the end vertex as c1.
PathShape *cubic(const Point2 &from, const Point2 &c1, const Point2 &c2, const Point2 &to)
{
    PathShape *p = line(from, to);
    p->prims[0].type = Prim::Cubic;
    p->verts[0].c0x = c1.x;
    p->verts[0].c0y = c1.y;
    p->verts[1].c1x = c2.x;
    p->verts[1].c1y = c2.y;
    // line() invalidated before the control points were set, so it is needed a second time.
    p->invalidate();
    return p;
}

// Hands back the same shape, so a locked one can be made inside the call to add().
Shape *locked(Shape *s)
{
    s->setLocked(true);
    return s;
}

::testing::AssertionResult nearRect(Shape *s, const Rect2 &want, float tol = 0.001f)
{
    // Position and size may each be off by tol on their own. A mismatch prints the actual
    // rectangle first, then the wanted one.
    const Rect2 b = s->bounds();
    if (std::fabs(b.x - want.x) <= tol && std::fabs(b.y - want.y) <= tol && std::fabs(b.width - want.width) <= tol
        && std::fabs(b.height - want.height) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << b.x << ", " << b.y << ", " << b.width << ", " << b.height
                                         << ") is not (" << want.x << ", " << want.y << ", " << want.width
                                         << ", " << want.height << ")";
}

// The middle of the bounding box, which is the true centre only for symmetric shapes such as the
// circle and square used here.
Point2 centreOf(Shape *s)
{
    const Rect2 b = s->bounds();
    return Point2(b.x + b.width / 2, b.y + b.height / 2);
}

// A fresh document, preferences and selection, a 300 x 200 bed, the
// modifiers the test holds, and an empty history; all put back afterwards.
class ArrangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppState &s = appState();
        savedPrefs = s.prefs;
        savedDocument = s.document;
        savedSelection = undoSelection();
        savedProtocol = s.protocol;
        s.prefs = &prefs;
        s.document = new ProjectDocument;
        s.workspace.bedSize = Point2(300, 200);
        s.workspace.activeSize = Point2(300, 200);
        // Without a protocol there is no known head position; tests that need one call
        // placeHead().
        s.protocol = nullptr;
        setUndoSelection(&selected);
        // The reader looks at held on each call, so a test can press or release a modifier between
        // two commands.
        setKeyboardModifiersReader([this] { return held; });
        // Starts the history at zero, which the depth() checks count from.
        s.undoManager->clear();
    }
    void TearDown() override
    {
        AppState &s = appState();
        // The undo steps point at shapes of the test's document, so they go before that document
        // is deleted; the selection is emptied first for the same reason.
        s.undoManager->clear();
        selected.clear();
        // The installed reader captured this fixture and must not outlive it.
        setKeyboardModifiersReader({});
        setUndoSelection(savedSelection);
        delete s.document;
        s.document = savedDocument;
        s.prefs = savedPrefs;
        s.protocol = savedProtocol;
        // The tool model is global and may still hold the head position a test placed.
        s.toolModel.state().forgetPositions(nullptr);
    }

    // Returns the shape with its own type, so a PathShape can still be used as one after it has
    // been added.
    template <class T> T *add(T *shape)
    {
        appState().document->addShape(shape, false);
        return shape;
    }
    static int depth() { return appState().undoManager->undoList.count; }
    static QString lastName() { return appState().undoManager->undoName(); }
    // The head of the undo list is the newest step.
    static UndoNode *last() { return static_cast<UndoNode *>(appState().undoManager->undoList.head); }
    bool inDocument(Shape *s) const
    {
        // Walks the top-level shapes only, so a shape inside a group counts as not in the
        // document.
        for (Shape *t = appState().document->firstShape(); t; t = GroupShape::nextSibling(t))
            if (t == s)
                return true;
        return false;
    }
    // A protocol whose head stands at (x, y) in work coordinates.
    void placeHead(float x, float y)
    {
        protocol = std::make_unique<RecordingProtocol>();
        protocol->head = ToolPosition(x, y, 0, 0);
        // With a zero work offset, machine and work coordinates are the same, so the head reads as
        // (x, y) in both.
        appState().toolModel.state().setWorkOffset(ToolPosition(0, 0, 0, 0), nullptr);
        appState().protocol = protocol.get();
    }

    AppPrefs prefs;
    Selection selected;
    ArrangeHost host;
    // Serves only as an address that the pieces of a broken path can be checked against.
    CutSetting layer;
    std::unique_ptr<RecordingProtocol> protocol;
    Qt::KeyboardModifiers held = Qt::NoModifier;

private:
    AppPrefs *savedPrefs = nullptr;
    ProjectDocument *savedDocument = nullptr;
    Selection *savedSelection = nullptr;
    // SetUp changes the bed size and TearDown has no line for it; putting it back is left to this
    // guard.
    ScopedWorkspace workspace;
    Protocol *savedProtocol = nullptr;
};

// ---- the operand rules ----

TEST_F(ArrangeTest, OperandRulesPlaceLockedShapesAsThePartSays)
{
    Shape *a = add(rect(0, 0, 1, 1));
    Shape *b = add(rect(0, 0, 1, 1));
    Shape *l1 = add(locked(rect(0, 0, 1, 1)));
    Shape *l2 = add(locked(rect(0, 0, 1, 1)));
    using L = QList<Shape *>;
    // The locked shapes drop out and the others keep their order.
    EXPECT_EQ(unlockedShapes({l1, a, l2, b}), (L{a, b}));
    // One locked shape anywhere is the reference; two stay out.
    EXPECT_EQ(alignmentOperands({a, l1, b}), (L{a, b, l1}));
    // With two locked shapes neither is the reference, which leaves b, the last unlocked one, in
    // that place.
    EXPECT_EQ(alignmentOperands({l1, a, b, l2}), (L{a, b}));
    // The first flag keeps a locked shape at the head of the list, the second one at its end.
    EXPECT_EQ(orderedOperands({l1, a, b, l2}, true, true), (L{l1, a, b, l2}));
    EXPECT_EQ(orderedOperands({l1, a, b, l2}, false, true), (L{a, b, l2}));
    EXPECT_EQ(orderedOperands({l1, a, b, l2}, true, false), (L{l1, a, b}));
    EXPECT_EQ(orderedOperands({l1}, true, true), (L{l1})); // the trail needs two shapes
    // A locked shape between the others is dropped even with both flags set.
    EXPECT_EQ(orderedOperands({a, l1, b}, true, true), (L{a, b}));
}

// ---- align ----

TEST_F(ArrangeTest, AlignMovesEveryOperandOntoTheLastOnesEdge)
{
    struct Case
    {
        const char *name;
        void (*run)(const QList<Shape *> &);
        Rect2 a, b; // the results
    };
    // The reference spans x 50 to 70 and y 30 to 40. Its centre is (60, 35), so centring the 10 x
    // 20 shape gives x = 60 - 5 = 55 and y = 35 - 10 = 25; aligning tops gives y = 40 - 20 = 20.
    const Case cases[] = {
        {"left", [](const QList<Shape *> &s) { alignHorizontal(s, 0, QStringLiteral("lefts")); }, {50, 0, 10, 10}, {50, 5, 10, 20}},
        {"centre", [](const QList<Shape *> &s) { alignHorizontal(s, 1, QStringLiteral("x")); }, {55, 0, 10, 10}, {55, 5, 10, 20}},
        {"right", [](const QList<Shape *> &s) { alignHorizontal(s, 2, QStringLiteral("x")); }, {60, 0, 10, 10}, {60, 5, 10, 20}},
        {"bottom", [](const QList<Shape *> &s) { alignVertical(s, 0, QStringLiteral("x")); }, {0, 30, 10, 10}, {20, 30, 10, 20}},
        {"middle", [](const QList<Shape *> &s) { alignVertical(s, 1, QStringLiteral("x")); }, {0, 30, 10, 10}, {20, 25, 10, 20}},
        {"top", [](const QList<Shape *> &s) { alignVertical(s, 2, QStringLiteral("x")); }, {0, 30, 10, 10}, {20, 20, 10, 20}},
        {"centres", [](const QList<Shape *> &s) { alignCentres(s); }, {55, 30, 10, 10}, {55, 25, 10, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Shapes of earlier cases stay in the document. They do not disturb the result, since the
        // command works on the list it is given.
        Shape *a = add(rect(0, 0, 10, 10));
        Shape *b = add(rect(20, 5, 10, 20));
        Shape *ref = add(rect(50, 30, 20, 10));
        c.run({a, b, ref});
        EXPECT_TRUE(nearRect(a, c.a));
        EXPECT_TRUE(nearRect(b, c.b));
        EXPECT_TRUE(nearRect(ref, {50, 30, 20, 10}));
        // One undo has to bring a back on both axes, so alignCentres() must record its two moves
        // as a single step.
        appState().undoManager->undo();
        EXPECT_TRUE(nearRect(a, {0, 0, 10, 10}));
    }
}

TEST_F(ArrangeTest, AlignedLeftsStillRecordAStepButAlignedBottomsDoNot)
{
    // Left edges and bottom edges both agree at 10, so neither command has any distance to move.
    // The horizontal one still records a step, named from "Align " and the word passed in; the
    // vertical one leaves the count at 1.
    Shape *a = add(rect(10, 10, 20, 10));
    Shape *b = add(rect(10, 10, 30, 20));
    alignHorizontal({a, b}, 0, "lefts");
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(lastName(), "Align lefts");
    alignVertical({a, b}, 0, "bottoms");
    EXPECT_EQ(depth(), 1);
    alignCentres({a}); // one operand: nothing
    EXPECT_EQ(depth(), 1);
}

TEST_F(ArrangeTest, ALockedShapeIsTheReferenceUnlessThereAreTwo)
{
    Shape *a = add(rect(0, 0, 10, 10));
    Shape *b = add(rect(20, 0, 10, 10));
    Shape *c = add(rect(40, 0, 10, 10));
    Shape *l1 = add(locked(rect(100, 0, 10, 10)));
    // The locked shape stands second in the list and is still the reference: the others go to its
    // left edge at 100, including c, which comes last.
    alignHorizontal({a, l1, b, c}, 0, "lefts");
    for (Shape *s : {a, b, c, l1})
        EXPECT_FLOAT_EQ(s->bounds().x, 100);
    // Puts b back at 20, the edge the second half aligns to.
    appState().undoManager->undo();

    Shape *l2 = add(locked(rect(200, 0, 10, 10)));
    // Both locked shapes are left out, so b, the last unlocked one, is the reference and a moves
    // from 0 to 20.
    alignHorizontal({l1, a, b, l2}, 0, "lefts");
    EXPECT_FLOAT_EQ(a->bounds().x, 20); // b is the reference
    EXPECT_FLOAT_EQ(l1->bounds().x, 100);
    EXPECT_FLOAT_EQ(l2->bounds().x, 200);
}

// ---- distribute ----

TEST_F(ArrangeTest, DistributeMovesOnlyTheMiddleShapeInOneStep)
{
    struct Case
    {
        const char *name;
        int mode;
        bool lockedOutside; // a locked shape at -40 in the middle of the selection
        float middleX;
    };
    // Centres 5, 17, 50: the middle centre goes to 27.5. Gaps: the extent
    // 60 (or 100 with the locked shape) less the sizes 40, halved.
    const Case cases[] = {
        {"centres", 0, false, 22.5f},
        {"spaced", 1, false, 20.0f},
        {"spaced over the whole selection", 1, true, 40.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects a depth of exactly 1, so the step of the case before has to go.
        appState().undoManager->clear();
        Shape *a = add(rect(0, 0, 10, 10));
        Shape *b = add(rect(12, 0, 10, 10));
        Shape *wide = add(rect(40, 0, 20, 10));
        // The widest and rightmost shape is listed first, so the middle one must be found by
        // position and not by its place in the list.
        QList<Shape *> selection{wide, a, b};
        if (c.lockedOutside)
            selection.insert(1, add(locked(rect(-40, 0, 10, 10))));
        // Mode 0 spaces the centres evenly, mode 1 the gaps; the last argument picks the axis, 0
        // for X and 1 for Y.
        distributeShapes(c.mode, selection, "horizontal", 0);
        // For the gaps, (60 - 40) / 2 = 10 after a's right edge at 10 gives x = 20. With the
        // locked shape the extent starts at -40, so the gap is (100 - 40) / 2 = 30 and b lands at
        // 40, on top of the wide shape's left half.
        EXPECT_TRUE(nearRect(b, {c.middleX, 0, 10, 10}));
        EXPECT_TRUE(nearRect(a, {0, 0, 10, 10}));
        EXPECT_TRUE(nearRect(wide, {40, 0, 20, 10}));
        EXPECT_EQ(depth(), 1);
        EXPECT_EQ(lastName(), "Set selection positions");
    }
    // Along Y, and two operands do nothing.
    Shape *a = add(rect(0, 0, 10, 10));
    Shape *b = add(rect(0, 30, 10, 10));
    Shape *c = add(rect(0, 100, 10, 10));
    // The centres are at 5, 35 and 105; the middle one goes to 55, so b's lower edge lands at 50.
    distributeShapes(0, {a, b, c}, "vertical centers", 1);
    EXPECT_TRUE(nearRect(b, {0, 50, 10, 10}));
    const int before = depth();
    distributeShapes(0, {a, b}, "vertical centers", 1);
    EXPECT_EQ(depth(), before);
}

// ---- same size ----

TEST_F(ArrangeTest, SameSizeScalesToTheReferenceAboutEachCentre)
{
    // A line with no height has no factor that could bring it to 20, so it must be passed over.
    Shape *flat = add(line({0, 0}, {20, 0}));
    Shape *a = add(rect(0, 10, 10, 5));
    Shape *a2 = add(rect(0, 40, 4, 10));
    Shape *ref = add(rect(30, 0, 10, 20));
    makeSameHeight({flat, a, a2, ref});
    // The height goes from 5 to 20 about the centre at y = 12.5, which puts the lower edge at 2.5;
    // the width stays 10.
    EXPECT_TRUE(nearRect(a, {0, 2.5f, 10, 20}));
    EXPECT_TRUE(nearRect(a2, {0, 35, 4, 20}));
    EXPECT_TRUE(nearRect(flat, {0, 0, 20, 0})); // a horizontal line is left alone
    EXPECT_TRUE(nearRect(ref, {30, 0, 10, 20}));
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(lastName(), "Make same height");

    // Shift scales both axes by the width factor.
    held = Qt::ShiftModifier;
    Shape *b = add(rect(0, 0, 10, 5));
    Shape *wide = add(rect(30, 0, 20, 20));
    makeSameWidth({b, wide});
    // The width factor 20 / 10 = 2 also applies to the height: 10 x 5 becomes 20 x 10 about (5,
    // 2.5), so the corner moves to (-5, -2.5).
    EXPECT_TRUE(nearRect(b, {-5, -2.5f, 20, 10}));
    EXPECT_EQ(depth(), 2);
    EXPECT_EQ(lastName(), "Scale Selection"); // a group of one step is that step
}

TEST_F(ArrangeTest, AReferenceWithoutSizeScalesNothing)
{
    // The flat line comes last and is the reference. Scaling to its height of 0 would flatten the
    // rectangle, so nothing moves and no step is recorded.
    Shape *a = add(rect(0, 10, 10, 5));
    Shape *flat = add(line({0, 0}, {20, 0}));
    makeSameHeight({a, flat});
    EXPECT_TRUE(nearRect(a, {0, 10, 10, 5}));
    EXPECT_EQ(depth(), 0);
}

// ---- move together ----

TEST_F(ArrangeTest, MoveTogetherPacksBothSidesNearestFirst)
{
    Shape *a = add(rect(0, 0, 10, 10));
    Shape *b = add(rect(30, 0, 5, 10));
    Shape *c = add(rect(100, 0, 10, 10));
    Shape *d = add(rect(80, 0, 4, 10));
    Shape *ref = add(rect(50, 0, 20, 10));
    // The list order is not the order of distance. On the left b ends at the reference's edge, 50
    // - 5 = 45, and a ends at b, 45 - 10 = 35. On the right d starts at 70 and c follows at 70 + 4
    // = 74.
    moveTogether({a, c, b, d, ref}, 'h');
    EXPECT_FLOAT_EQ(b->bounds().x, 45);
    EXPECT_FLOAT_EQ(a->bounds().x, 35);
    EXPECT_FLOAT_EQ(d->bounds().x, 70);
    EXPECT_FLOAT_EQ(c->bounds().x, 74);
    EXPECT_FLOAT_EQ(ref->bounds().x, 50);
    EXPECT_EQ(lastName(), "Move together horizontally");
}

TEST_F(ArrangeTest, MoveTogetherSplitsConcentricShapesByTheirPlace)
{
    Shape *a = add(rect(-5, -5, 10, 10));
    Shape *b = add(rect(-10, -10, 20, 20));
    Shape *ref = add(rect(-20, -20, 40, 40));
    // The three centres coincide, so distance cannot tell the sides apart. Shape a goes below the
    // reference's lower edge: -20 - 10 = -30.
    moveTogether({a, b, ref}, 'v');
    EXPECT_TRUE(nearRect(a, {-5, -30, 10, 10}));
    EXPECT_TRUE(nearRect(b, {-10, -10, 20, 20}));
    EXPECT_TRUE(nearRect(ref, {-20, 20, 40, 40})); // up by its own height
    EXPECT_EQ(lastName(), "Move together vertically");
}

// ---- the page and the laser ----

TEST_F(ArrangeTest, PagePositionsAndEdgesMoveTheSelection)
{
    struct Case
    {
        const char *name;
        bool mirrorX;
        bool edge;
        float ax, ay;
        Rect2 result;
    };
    // On the 300 x 200 bed a 10 x 20 shape touches the top at y = 200 - 20 = 180 and the right
    // side at x = 300 - 10 = 290. Mirror X swaps left and right. In the edge cases a 0 means that
    // the axis keeps its 50, where for a page position it means the centre.
    const Case cases[] = {
        {"upper left", false, false, -1, 1, {0, 180, 10, 20}},
        {"upper left, mirror X", true, false, -1, 1, {290, 180, 10, 20}},
        {"centre", false, false, 0, 0, {145, 90, 10, 20}},
        {"lower right", false, false, 1, -1, {290, 0, 10, 20}},
        {"left: only X", false, true, -1, 0, {0, 50, 10, 20}},
        {"top: only Y", false, true, 0, 1, {50, 180, 10, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs.mirrorX = c.mirrorX;
        Shape *s = add(rect(50, 50, 10, 20));
        if (c.edge)
            moveToPageEdge(host, {s}, c.ax, c.ay, false);
        else
            moveToPagePosition(host, {s}, c.ax, c.ay, false);
        EXPECT_TRUE(nearRect(s, c.result));
        EXPECT_EQ(lastName(), "Move selection");
    }
    // Without Ctrl and with the laser argument false, the head must not be moved at all.
    EXPECT_TRUE(host.laserMoves.isEmpty());
}

TEST_F(ArrangeTest, CtrlOrALaserActionMovesTheHeadAndLeavesTheShapes)
{
    Shape *s = add(rect(100, 10, 40, 20));
    Shape *l = add(locked(rect(100, 10, 40, 20)));
    held = Qt::ControlModifier;
    // The page point also picks the point of the selection: (0, 0) is its centre (120, 20), (-1,
    // 1) its upper left corner (100, 30).
    moveToPagePosition(host, {s}, 0, 0, false);
    held = Qt::NoModifier;
    moveToPagePosition(host, {l}, -1, 1, true); // locked shapes still give their bounds
    // Without a protocol an edge move goes to the selection point itself.
    moveToPageEdge(host, {s}, 1, 0, true);
    // The third move is the middle of the right side: x = 100 + 40 = 140, and y = 20 because the
    // edge names no vertical side.
    EXPECT_EQ(host.laserMoves, (QList<Point2>{{120, 20}, {100, 30}, {140, 20}}));
    EXPECT_TRUE(nearRect(s, {100, 10, 40, 20}));
    EXPECT_EQ(depth(), 0);

    // A known head keeps its place on the axis the edge leaves alone.
    placeHead(50, 80);
    host.laserMoves.clear();
    moveToPageEdge(host, {s}, 1, 0, true);
    moveToPageEdge(host, {s}, 0, 1, true);
    // The right edge sets x to 140 and keeps the head's y of 80; the top edge keeps x at 50 and
    // sets y to 30.
    EXPECT_EQ(host.laserMoves, (QList<Point2>{{140, 80}, {50, 30}}));

    // Only X known: the selection point on both axes.
    ToolPosition onlyX;
    onlyX.set(ToolPosition::X, 50);
    protocol->head = onlyX;
    // Drops the positions the tool state may hold from the head at (50, 80), so that Y really is
    // unknown.
    appState().toolModel.state().forgetPositions(nullptr);
    host.laserMoves.clear();
    moveToPageEdge(host, {s}, 1, 0, true);
    EXPECT_EQ(host.laserMoves, (QList<Point2>{{140, 20}}));
}

TEST_F(ArrangeTest, MoveToLaserPositionPutsTheOriginsPointOnTheHead)
{
    host.origin = std::make_unique<OriginWidget>();
    struct Case
    {
        const char *name;
        int h, v;
        bool mirrorX;
        bool head;
        Rect2 result;
    };
    // With the head at (30, 40), a 40 x 20 selection hung by its upper left corner has its lower
    // edge at 40 - 20 = 20; by its centre it starts at (30 - 20, 40 - 10) = (10, 30). The origin
    // counts 0 to 2 from left to right and from top to bottom. Without a head the target is (150,
    // 100), the middle of the active area.
    const Case cases[] = {
        {"upper left", 0, 0, false, true, {30, 20, 40, 20}},
        {"upper left, mirror X: the upper right", 0, 0, true, true, {-10, 20, 40, 20}},
        {"centre", 1, 1, false, true, {10, 30, 40, 20}},
        {"lower right", 2, 2, false, true, {-10, 40, 40, 20}},
        {"no head: the active area's centre", 1, 1, false, false, {130, 90, 40, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs.mirrorX = c.mirrorX;
        host.origin->setOrigin(c.h, c.v);
        if (c.head)
            placeHead(30, 40);
        else
            appState().protocol = nullptr;
        Shape *s = add(rect(100, 10, 40, 20));
        Shape *l = add(locked(rect(0, 0, 5, 5)));
        moveToLaserPosition(host, {s});
        EXPECT_TRUE(nearRect(s, c.result));
        // A selection of nothing but locked shapes stays where it is.
        moveToLaserPosition(host, {l});
        EXPECT_TRUE(nearRect(l, {0, 0, 5, 5}));
    }
    // Without a chooser the centre is the anchor.
    host.origin.reset();
    placeHead(30, 40);
    Shape *s = add(rect(100, 10, 40, 20));
    moveToLaserPosition(host, {s});
    EXPECT_TRUE(nearRect(s, {10, 30, 40, 20}));
}

// ---- flip, rotate, mirror ----

TEST_F(ArrangeTest, FlipTurnsOnlyUnlockedShapesAboutTheWholeSelection)
{
    Shape *a = add(rect(0, 0, 10, 10));
    Shape *l = add(locked(rect(30, 0, 10, 20)));
    flipSelection({a, l}, -1, 1);
    // The locked shape widens the bounds to x 0 to 40, which puts the axis at 20; a alone would
    // have flipped in place about 5.
    EXPECT_TRUE(nearRect(a, {30, 0, 10, 10})); // about x = 20
    EXPECT_TRUE(nearRect(l, {30, 0, 10, 20}));
    flipSelection({l}, 1, -1);
    // Flipping only a locked shape adds no step to the one from the first flip.
    EXPECT_EQ(depth(), 1);
}

TEST_F(ArrangeTest, RotationChangesSignWhenExactlyOneAxisIsMirrored)
{
    const struct
    {
        bool x, y;
        float angle;
    } cases[] = {{false, false, kQuarterTurn}, {true, false, -kQuarterTurn}, {false, true, -kQuarterTurn},
                 {true, true, kQuarterTurn}};
    Shape *a = add(rect(0, 0, 10, 10));
    Shape *l = add(locked(rect(30, 20, 10, 10)));
    for (const auto &c : cases) {
        prefs.mirrorX = c.x;
        prefs.mirrorY = c.y;
        rotateSelection({a, l}, kQuarterTurn);
        // Reads the recorded step itself, since the bounds of a square look the same after a
        // quarter turn either way.
        auto *step = dynamic_cast<UndoRotateShapes *>(last());
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->angle, c.angle);
        EXPECT_EQ(step->shapes, (QList<Shape *>{a}));
        // The centre comes from both shapes, whose bounds are 40 x 30, although only the unlocked
        // one is turned.
        EXPECT_EQ(step->centre, Point2(20, 15));
        // Brings a back to its place, so the next case starts from the same centre.
        appState().undoManager->undo();
    }
    EXPECT_FLOAT_EQ(kQuarterTurn, 1.5707964f);
}

TEST_F(ArrangeTest, MirrorAcrossALineAddsReflectedCopies)
{
    // The mirror images are the newest top-level shapes.
    auto newest = [] { return appState().document->lastShape(); };
    struct Case
    {
        const char *name;
        Shape *(*mirror)();
        bool mirrors;
    };
    // The first cubic has its control points on the line x = 100, so it is straight and serves as
    // a mirror. In the second both lie 0.4 off the chord, and the curve is farthest out halfway
    // along: 0.75 x 0.4 = 0.3, too much to count as a line.
    const Case cases[] = {
        {"vertical line", [] { return static_cast<Shape *>(line({100, 0}, {100, 100})); }, true},
        {"cubic on its chord", [] { return static_cast<Shape *>(cubic({100, 0}, {100, 30}, {100, 60}, {100, 100})); }, true},
        {"cubic bulging 0.3", [] { return static_cast<Shape *>(cubic({100, 0}, {100.4f, 30}, {100.4f, 60}, {100, 100})); }, false},
        {"rectangle", [] { return static_cast<Shape *>(rect(100, 0, 10, 100)); }, false},
        {"line without length", [] { return static_cast<Shape *>(line({100, 0}, {100, 0})); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        appState().undoManager->clear();
        Shape *circle = add(makeCircle(80, 50, 10));
        Shape *mirror = add(c.mirror());
        mirrorAcrossLine({circle, mirror});
        if (!c.mirrors) {
            EXPECT_EQ(depth(), 0);
            // With no copy added, the mirror shape itself is still the last in the document.
            EXPECT_EQ(newest(), mirror);
            continue;
        }
        EXPECT_EQ(depth(), 1);
        EXPECT_EQ(lastName(), "Mirror Selection");
        Shape *copy = newest();
        ASSERT_NE(copy, mirror);
        const Point2 centre = centreOf(copy);
        // The circle's centre lies 20 left of the line x = 100, so its image lies 20 to the right,
        // at 120.
        EXPECT_NEAR(centre.x, 120, 0.01);
        EXPECT_NEAR(centre.y, 50, 0.01);
        EXPECT_NEAR(centreOf(circle).x, 80, 0.01); // the first one stays
    }
}

// A vertical line hides a wrong turning sense; one at 30 degrees does not.
TEST_F(ArrangeTest, MirrorAcrossASlopedLineReflectsAsComputedByHand)
{
    // Turning by 90 or by -90 degrees describes the same vertical line, so only a sloped one shows
    // the sign of the angle.
    const float rad = 30.0f * float(M_PI) / 180.0f;
    Shape *square = add(rect(9, -1, 2, 2)); // centred on (10, 0)
    Shape *slope = add(line({0, 0}, {20 * std::cos(rad), 20 * std::sin(rad)}));
    mirrorAcrossLine({square, slope});
    // (10, 0) across a line at 30 degrees: (10 cos 60, 10 sin 60).
    const Point2 centre = centreOf(appState().document->lastShape());
    EXPECT_NEAR(centre.x, 5.0, 0.001);
    // A wrong sense would give the same x and a y of -8.66.
    EXPECT_NEAR(centre.y, 8.660254, 0.001);
    // A locked line at the end still serves; nothing else is selected: nothing.
    appState().undoManager->clear();
    slope->setLocked(true);
    mirrorAcrossLine({slope});
    EXPECT_EQ(depth(), 0);
}

// ---- group, order, break apart ----

TEST_F(ArrangeTest, GroupUngroupAndOrderNeedTheirOperands)
{
    Shape *a = add(rect(0, 0, 10, 10));
    Shape *b = add(rect(20, 0, 10, 10));
    Shape *l = add(locked(rect(40, 0, 10, 10)));
    // Only one unlocked shape remains here, the next call has no group to open, and the third has
    // only a locked shape; none of them may record a step.
    groupSelection({a, l});
    ungroupSelection({a, b});
    changeDrawOrder({l}, true, true);
    EXPECT_EQ(depth(), 0);

    // Two unlocked shapes are enough for a group; the locked one between them stays outside it.
    groupSelection({a, l, b});
    EXPECT_EQ(lastName(), "Group shapes");
    ASSERT_NE(a->parent, nullptr);
    Shape *group = a->parent;
    EXPECT_EQ(b->parent, group);
    EXPECT_EQ(l->parent, nullptr);
    ungroupSelection({group});
    EXPECT_EQ(lastName(), "Ungroup shapes");
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(selected.shapes.size(), 2); // the freed shapes are selected

    // To the back: a goes first in the document.
    changeDrawOrder({b}, false, true);
    // The back of the drawing is the start of the document's list.
    EXPECT_EQ(appState().document->firstShape(), b);
}

TEST_F(ArrangeTest, BreakApartMakesOnePathPerPrimitiveInOneStep)
{
    PathShape *r = add(rect(0, 0, 10, 20));
    r->layer = &layer;
    // A shift away from the origin shows that the pieces keep the path's own coordinates and carry
    // its transform along.
    r->transform = Matrix2::fromTranslation(Point2(5, 5));
    r->invalidate();
    PathShape *single = add(line({0, 0}, {1, 1}));
    Shape *l = add(locked(rect(0, 0, 3, 3)));
    // Only r is taken apart: single already has just one primitive and l is locked, so both stay
    // in the document.
    breakApartSelection({r, single, l});
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(lastName(), "Break apart");
    EXPECT_FALSE(inDocument(r));
    EXPECT_TRUE(inDocument(single));
    EXPECT_TRUE(inDocument(l));
    ASSERT_EQ(selected.shapes.size(), 4);
    // The 10 x 20 rectangle shifted by (5, 5), one side per piece in the order of its primitives.
    const Point2 ends[4][2] = {{{5, 5}, {15, 5}}, {{15, 5}, {15, 25}}, {{15, 25}, {5, 25}}, {{5, 25}, {5, 5}}};
    for (int i = 0; i < 4; ++i) {
        auto *piece = dynamic_cast<PathShape *>(selected.shapes[i]);
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(inDocument(piece));
        EXPECT_EQ(piece->layer, &layer);
        // Although r has left the document, it can still be read here: the undo step needs it to
        // put it back.
        EXPECT_EQ(piece->transform, r->transform);
        ASSERT_EQ(piece->verts.size(), 2);
        ASSERT_EQ(piece->prims.size(), 1);
        // Each piece has its own two vertices, numbered from 0 again, whichever side it was.
        EXPECT_EQ(piece->prims[0], Prim(Prim::Line, 0, 1));
        EXPECT_EQ(piece->transform.map(piece->vertexPoint(0)), ends[i][0]);
        EXPECT_EQ(piece->transform.map(piece->vertexPoint(1)), ends[i][1]);
    }
    // A copy, so the pieces can still be looked up after the undo, whatever happens to the
    // selection.
    const QList<Shape *> pieces = selected.shapes;
    appState().undoManager->undo();
    EXPECT_TRUE(inDocument(r));
    for (Shape *piece : pieces)
        EXPECT_FALSE(inDocument(piece));

    // A path without primitives is removed and nothing comes in its place.
    appState().undoManager->clear();
    auto *empty = add(new PathShape);
    breakApartSelection({empty});
    EXPECT_EQ(lastName(), "Break apart");
    EXPECT_FALSE(inDocument(empty));
    EXPECT_TRUE(selected.shapes.isEmpty());
}

// The pieces of an array's source stay sources of that array.
TEST_F(ArrangeTest, BreakApartKeepsThePiecesInTheSourcesArray)
{
    PathShape *r = add(rect(0, 0, 10, 10));
    auto *array = new ArrayShape;
    array->settings.numCols = 2;
    // The array is given its source and claims it before it joins the document, so r already
    // belongs to it when the path is broken apart.
    array->addSourceShapes({r});
    array->claimSources();
    add(array);
    breakApartSelection({r});
    ASSERT_EQ(selected.shapes.size(), 4);
    for (Shape *piece : selected.shapes)
        EXPECT_EQ(piece->owningArray, array);
    // The link is checked from both ends: each piece names the array as its owner, and the array
    // lists the four pieces in place of r.
    EXPECT_EQ(array->sourceShapes().size(), 4);
    EXPECT_FALSE(array->sourceShapes().contains(r));
    appState().undoManager->undo();
    // Undo must also restore the array's source list, leaving r as its only entry.
    EXPECT_EQ(array->sourceShapes(), (QList<Shape *>{r}));
}

} // namespace
