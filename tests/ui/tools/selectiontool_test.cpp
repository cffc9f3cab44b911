/*
 * Sends mouse, key and timer events to a canvas with the selection tool active and checks the
 * selection, the shapes' bounds, the tool's handles and status text, and the undo history. A press
 * takes hold of a handle, a shape or a band, the moves build up the change, and the release leaves
 * it as one undo step. Undo counts carry much of the proof, so select() sets up a selection and
 * then empties the history. Tests that start from select() and go on to use handles call
 * rebuildHandles() first.
 */
#include "ui/canvas/canvasrig.h"

#include "model/layers/layerpalette.h"
#include "model/shapes/polygonshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undotransformcommands.h"
#include "ui/canvas/viewscale.h"
#include "ui/tools/selectiontool.h"

#include <QImage>
#include <QPainter>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SelectionRig : public CanvasRig
{
public:
    SelectionRig()
    {
        host->selectTool(ToolSelection);
    }
    SelectionTool *tool() const { return static_cast<SelectionTool *>(canvas.tool.get()); }
    QList<Shape *> selected() const { return host->selectionList.shapes; }
    // Pushing the command applies the selection, and clearing the history afterwards lets a test
    // count its own steps from 0.
    void select(const QList<Shape *> &shapes)
    {
        appState().undoManager->push(new UndoChangeSelection(shapes));
        appState().undoManager->clear();
    }
    void click(const Point2 &p, Qt::KeyboardModifiers mods = {})
    {
        press(p, mods);
        release(p, mods);
    }
    // The handles of one kind, as (sides -> position).
    QList<SelectionHandle> handlesOf(int kind) const
    {
        QList<SelectionHandle> out;
        for (const SelectionHandle &h : tool()->handles)
            if (h.kind == kind)
                out.append(h);
        return out;
    }
    // Looks for an exact match of kind and sides and gives null if there is none. The result
    // points into the tool's own list, so it holds until the handles are next rebuilt; copy the
    // position to keep it longer.
    const SelectionHandle *handle(int kind, int sides) const
    {
        for (const SelectionHandle &h : tool()->handles)
            if (h.kind == kind && h.sides == sides)
                return &h;
        return nullptr;
    }
    // A drag as the pointer makes it, the modifiers held throughout.
    void dragHeld(const Point2 &from, const Point2 &to, Qt::KeyboardModifiers mods = {}, int steps = 4)
    {
        QTest::mousePress(&canvas, Qt::LeftButton, mods, px(from));
        // With 4 steps the moves land at 25, 50, 75 and 100 percent of the way, so the pointer is
        // already at the end when the button goes up.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseEvent(QTest::MouseMove, &canvas, Qt::NoButton, mods,
                              px(from + (to - from) * (float(i) / float(steps))));
        QTest::mouseRelease(&canvas, Qt::LeftButton, mods, px(to));
    }
};

Rect2 box(Shape *s)
{
    return s->bounds();
}


} // namespace

TEST(SelectionTool, AClickSelectsTheTopmostHitOrClears)
{
    SelectionRig rig;
    PathShape *a = rig.rect(50, 50, 100, 100);
    PathShape *b = rig.rect(100, 50, 100, 100);
    rig.click(Point2(150, 50)); // on both outlines: the one drawn last wins
    EXPECT_EQ(rig.selected(), QList<Shape *>{b});
    EXPECT_EQ(rig.undoCount(), 1);
    rig.click(Point2(150, 50)); // the single selected shape again: nothing new
    EXPECT_EQ(rig.undoCount(), 1);
    rig.click(Point2(51, 100));
    EXPECT_EQ(rig.selected(), QList<Shape *>{a});
    rig.click(Point2(300, 250)); // empty space clears
    EXPECT_TRUE(rig.selected().isEmpty());
    EXPECT_EQ(rig.undoCount(), 3);
    rig.click(Point2(300, 250)); // and clicking it again pushes nothing
    EXPECT_EQ(rig.undoCount(), 3);
    EXPECT_FALSE(rig.tool()->isBusy());
}

TEST(SelectionTool, TheBandDirectionOnScreenChoosesWindowOrCrossing)
{
    for (bool mirrored : {false, true}) {
        SelectionRig rig;
        rig.prefs.mirrorX = mirrored;
        rig.canvas.updateTransform();
        PathShape *a = rig.rect(120, 120, 20, 20);
        PathShape *b = rig.rect(160, 120, 20, 20);
        struct Band
        {
            float x0, x1; // design x where the band starts and ends, unmirrored
            QList<Shape *> picked;
        };
        // a spans x 120 to 140 and b 160 to 180. The band from 190 to 125 covers b whole and cuts
        // through a, and takes both; the one from 125 to 175 cuts through both and takes neither.
        const Band bands[] = {
            {115, 145, {a}},    // rightwards on screen: only what lies wholly inside
            {190, 125, {a, b}}, // leftwards: whatever the band touches
            {125, 175, {}},     // rightwards over both, enclosing neither
        };
        for (const Band &band : bands) {
            // With X mirrored the same screen direction runs the other way.
            const float from = mirrored ? band.x1 : band.x0;
            const float to = mirrored ? band.x0 : band.x1;
            rig.drag(Point2(from, 100), Point2(to, 150)); // clear of the handles
            EXPECT_EQ(rig.selected(), band.picked) << mirrored << " " << band.x0;
        }
    }
}

TEST(SelectionTool, ModifiersAddToggleAndRemove)
{
    SelectionRig rig;
    PathShape *a = rig.rect(50, 50, 40, 40);
    PathShape *b = rig.rect(150, 50, 40, 40);
    rig.select({a});
    rig.click(Point2(300, 250), Qt::ShiftModifier); // Shift on empty space: nothing
    EXPECT_EQ(rig.selected(), QList<Shape *>{a});
    EXPECT_EQ(rig.undoCount(), 0);
    rig.click(Point2(150, 70), Qt::ShiftModifier);
    EXPECT_EQ(rig.selected(), (QList<Shape *>{a, b}));
    rig.click(Point2(50, 70), Qt::ControlModifier); // toggles a off
    EXPECT_EQ(rig.selected(), QList<Shape *>{b});
    rig.click(Point2(50, 70), Qt::ControlModifier | Qt::ShiftModifier); // not selected: nothing
    EXPECT_EQ(rig.selected(), QList<Shape *>{b});
    EXPECT_EQ(rig.undoCount(), 2);
    rig.click(Point2(150, 70), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(rig.selected().isEmpty());
}

TEST(SelectionTool, PressAndDragSelectsThenMovesInOneStepEach)
{
    SelectionRig rig;
    PathShape *a = rig.rect(50, 50, 40, 40);
    // The press lands on a's left edge, selects it and goes straight on into a move, so no click
    // is needed first.
    rig.drag(Point2(50, 70), Point2(80, 90), {}, 6);
    EXPECT_EQ(rig.selected(), QList<Shape *>{a});
    EXPECT_TRUE(nearRect(box(a), Rect2(80, 70, 40, 40)));
    // One step for the selection and one for the whole move: the six pointer moves end up in a
    // single offset of 30, 20.
    ASSERT_EQ(rig.undoCount(), 2);
    auto *move = dynamic_cast<UndoMoveShapes *>(rig.newestUndo());
    ASSERT_NE(move, nullptr);
    EXPECT_NEAR(move->offset.x, 30, 0.05f);
    EXPECT_NEAR(move->offset.y, 20, 0.05f);
    appState().undoManager->undo();
    EXPECT_TRUE(nearRect(box(a), Rect2(50, 50, 40, 40)));
    EXPECT_EQ(rig.selected(), QList<Shape *>{a});
    appState().undoManager->undo();
    EXPECT_TRUE(rig.selected().isEmpty());
}

TEST(SelectionTool, WithoutMoveHandlesADragOnTheSelectionDrawsABand)
{
    SelectionRig rig;
    rig.prefs.showMoveHandles = false;
    PathShape *a = rig.rect(50, 50, 40, 40);
    PathShape *b = rig.rect(100, 60, 20, 20);
    rig.select({a});
    // Rebuilt by hand so that the handles follow the changed preference and selection.
    rig.tool()->rebuildHandles(false);
    // The band covers x 90 to 130 and y 55 to 85. It holds b whole but only touches a's edge, so
    // the selection passes from a to b.
    rig.drag(Point2(90, 55), Point2(130, 85)); // from a's edge rightwards: b lies inside the band
    EXPECT_TRUE(nearRect(box(a), Rect2(50, 50, 40, 40)));
    EXPECT_EQ(rig.selected(), QList<Shape *>{b});
}

TEST(SelectionTool, GuideLinesComeOutOfTheTopEdge)
{
    SelectionRig rig;
    // Palette entry 30 is the first tool layer.
    const QList<CutSetting *> savedLayers = appState().defaultVectorCuts;
    QList<CutSetting *> layers;
    for (int i = 0; i <= SelectionTool::kGuideLayer; ++i)
        layers.append(rig.layer(QColor(i, 0, 0)));
    // The palette is global state, so the list saved above goes back at the end of the test.
    appState().defaultVectorCuts = layers;

    const QPoint top(200, 3);
    QTest::mousePress(&rig.canvas, Qt::LeftButton, {}, top);
    EXPECT_EQ(rig.tool()->dragMode, DragGuide);
    EXPECT_TRUE(rig.tool()->horizontalGuide);
    QTest::mouseEvent(QTest::MouseMove, &rig.canvas, Qt::NoButton, {}, QPoint(200, 60));
    // The release decides the place, not the move before it. Widget rows count downwards and
    // design y upwards: row 100 gives y 200 here.
    QTest::mouseRelease(&rig.canvas, Qt::LeftButton, {}, QPoint(200, 100));
    ASSERT_EQ(rig.undoCount(), 1);
    EXPECT_EQ(rig.newestUndo()->name(), QStringLiteral("Add Guide Line"));
    auto *guide = static_cast<PathShape *>(appState().document->lastShape());
    EXPECT_EQ(guide->layer, layers[30]);
    EXPECT_EQ(guide->vertexPoint(0), Point2(-40000, 200));
    EXPECT_EQ(guide->vertexPoint(1), Point2(40000, 200));

    // Released back inside the top 8 pixels: nothing.
    QTest::mousePress(&rig.canvas, Qt::LeftButton, {}, top);
    // The pointer leaves the strip and comes back, so it is the release at row 5 that calls the
    // guide off.
    QTest::mouseEvent(QTest::MouseMove, &rig.canvas, Qt::NoButton, {}, QPoint(200, 60));
    QTest::mouseRelease(&rig.canvas, Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_EQ(rig.undoCount(), 1);
    // From the left edge a vertical one.
    QTest::mousePress(&rig.canvas, Qt::LeftButton, {}, QPoint(2, 150));
    EXPECT_FALSE(rig.tool()->horizontalGuide);
    QTest::mouseRelease(&rig.canvas, Qt::LeftButton, {}, QPoint(50, 150));
    EXPECT_EQ(rig.undoCount(), 2);
    appState().defaultVectorCuts = savedLayers;
}

TEST(SelectionTool, AutoScrollCapsAndTheCanvasOwnRectangle)
{
    // The canvas sits away from its parent's corner, as in the window.
    QWidget parent;
    parent.resize(600, 500);
    SelectionRig rig;
    rig.canvas.setParent(&parent);
    rig.canvas.move(100, 50);
    parent.show();
    rig.canvas.show();
    rig.showAtOnePixelPerMm();
    rig.host->selectTool(ToolSelection); // a new tool learns where the canvas is
    SelectionTool *tool = rig.tool();
    // The rectangle's origin is the canvas's position inside the parent, not 0, 0.
    EXPECT_EQ(tool->viewRect[0], 100.0f);
    EXPECT_EQ(tool->viewRect[1], 50.0f);

    QTest::mousePress(&rig.canvas, Qt::LeftButton, {}, QPoint(200, 150));
    // Point 20, 20 is inside the canvas. Taken for a parent coordinate it would lie left of 100
    // and above 50, so a mix-up of the two would start the timer.
    QTest::mouseEvent(QTest::MouseMove, &rig.canvas, Qt::NoButton, {}, QPoint(20, 20));
    EXPECT_EQ(tool->autoScrollTimer, 0) << "inside the canvas, near its corner";

    struct Case
    {
        QPoint outside;
        Point2 centreMoves;
    };
    // The step is a quarter of the overshoot: 20 pixels out gives 5, while 100 out would give 25
    // and is cut to 13.5. At the right, top and bottom the result is 12.5. Above the canvas the
    // centre moves up, towards larger y.
    const Case cases[] = {
        {QPoint(-100, 150), {-13.5f, 0}}, // left: at most 13.5 pixels
        {QPoint(-20, 150), {-5.0f, 0}},   // a quarter of the overshoot
        {QPoint(600, 150), {12.5f, 0}},
        {QPoint(200, -100), {0, 12.5f}},
        {QPoint(200, 500), {0, -12.5f}},
    };
    for (const Case &c : cases) {
        QTest::mouseEvent(QTest::MouseMove, &rig.canvas, Qt::NoButton, {}, c.outside);
        ASSERT_NE(tool->autoScrollTimer, 0);
        const Point2 before = rig.canvas.viewCenter;
        // The tick is made by hand with the running timer's id and sent directly, so one scroll
        // step falls between the two readings of the centre without waiting for the clock.
        QTimerEvent tick(tool->autoScrollTimer);
        QCoreApplication::sendEvent(tool, &tick);
        EXPECT_NEAR(rig.canvas.viewCenter.x - before.x, c.centreMoves.x, 1e-3f) << c.outside.x();
        EXPECT_NEAR(rig.canvas.viewCenter.y - before.y, c.centreMoves.y, 1e-3f) << c.outside.y();
    }
    QTest::mouseRelease(&rig.canvas, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(tool->autoScrollTimer, 0);
    // The canvas belongs to the rig, so it is taken away from the parent before the two are
    // destroyed.
    rig.canvas.setParent(nullptr);
}

TEST(SelectionTool, KeysRotateAndRunTheLetterCommands)
{
    SelectionRig rig;
    struct Case
    {
        int key;
        Qt::KeyboardModifiers mods;
        QString call;
    };
    // Comma turns one way and period the other. Less and Greater count as the shifted forms even
    // when Shift is not reported: Greater with Ctrl alone gives the 1.50 step, and with no
    // modifier the 45.
    const Case cases[] = {
        {Qt::Key_Comma, Qt::ControlModifier, "rotateSelection -15.00"},
        {Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier, "rotateSelection -1.50"},
        {Qt::Key_Period, Qt::ControlModifier, "rotateSelection 15.00"},
        {Qt::Key_Less, Qt::ControlModifier | Qt::ShiftModifier, "rotateSelection -1.50"},
        {Qt::Key_Greater, Qt::ControlModifier, "rotateSelection 1.50"},
        {Qt::Key_Comma, {}, "rotateSelection -90.00"},
        {Qt::Key_Comma, Qt::ShiftModifier, "rotateSelection -45.00"},
        {Qt::Key_Less, Qt::ShiftModifier, "rotateSelection -45.00"},
        {Qt::Key_Period, {}, "rotateSelection 90.00"},
        {Qt::Key_Greater, {}, "rotateSelection 45.00"},
        {Qt::Key_B, {}, "B"}, {Qt::Key_C, {}, "C"}, {Qt::Key_E, {}, "E"},
        {Qt::Key_H, {}, "H"}, {Qt::Key_L, {}, "L"}, {Qt::Key_P, {}, "P"},
        {Qt::Key_R, {}, "R"}, {Qt::Key_T, {}, "T"}, {Qt::Key_V, {}, "V"},
    };
    for (const Case &c : cases) {
        rig.host->calls.clear();
        QTest::keyPress(&rig.canvas, Qt::Key(c.key), c.mods);
        EXPECT_EQ(rig.host->calls, QStringList{c.call}) << c.call.toStdString();
        QTest::keyRelease(&rig.canvas, Qt::Key(c.key), c.mods);
    }
    // Alt keeps the letters and the rotations to themselves.
    rig.host->calls.clear();
    QTest::keyClick(&rig.canvas, Qt::Key_B, Qt::AltModifier);
    QTest::keyClick(&rig.canvas, Qt::Key_Comma, Qt::AltModifier);
    EXPECT_TRUE(rig.host->calls.isEmpty());
}

TEST(SelectionTool, HandlesOfDegenerateAndLockedSelections)
{
    SelectionRig rig;
    // The line has a height but no width, so there is nothing to scale sideways: the left and
    // right handles and the corners drop out.
    PathShape *line = rig.line(Point2(100, 100), Point2(100, 160));
    rig.select({line});
    rig.tool()->rebuildHandles(false);
    QList<int> scaleSides;
    for (const SelectionHandle &h : rig.handlesOf(HandleScale))
        scaleSides.append(h.sides);
    EXPECT_EQ(scaleSides, (QList<int>{4, 8})); // bottom and top only
    ASSERT_EQ(rig.handlesOf(HandleShear).size(), 1);
    EXPECT_EQ(rig.handlesOf(HandleShear)[0].sides, 4);
    EXPECT_EQ(rig.handlesOf(HandleRotate).size(), 4);
    EXPECT_EQ(rig.handlesOf(HandleMove).size(), 1);
    EXPECT_EQ(rig.tool()->statusString, QStringLiteral("  Min (100.0x, 100.0y) to Max (100.0x, 160.0y)  1 objects"));

    PathShape *locked = rig.rect(200, 100, 40, 40);
    locked->setLocked(true);
    rig.select({locked});
    rig.tool()->rebuildHandles(false);
    // The total is checked first, so four corner crosses mean that a locked shape has no scale,
    // shear, rotate or move handle.
    ASSERT_EQ(rig.tool()->handles.size(), 4);
    EXPECT_EQ(rig.handlesOf(HandleCorner).size(), 4);
    EXPECT_EQ(rig.handle(HandleCorner, 6)->position, Point2(240, 140));
    // Pressing a corner cross starts no transform.
    rig.drag(Point2(240, 140), Point2(260, 160));
    EXPECT_TRUE(nearRect(box(locked), Rect2(200, 100, 40, 40)));
}

TEST(SelectionTool, CornerScaling)
{
    struct Case
    {
        Qt::KeyboardModifiers mods;
        Rect2 result;
    };
    // The handle goes 50 to the right. With the opposite corner fixed the width grows from 100 to
    // 150, and uniform scaling takes the factor 1.5 to the height, 50 to 75. With Ctrl the left
    // side moves out as well, about the centre 150, 125, so the width becomes 200, the factor 2
    // and the height 100.
    const Case cases[] = {
        {{}, Rect2(100, 100, 150, 75)},                 // uniform
        {Qt::ShiftModifier, Rect2(100, 100, 150, 50)},  // free
        {Qt::ControlModifier, Rect2(50, 75, 200, 100)}, // about the centre
    };
    for (const Case &c : cases) {
        SelectionRig rig;
        PathShape *a = rig.rect(100, 100, 100, 50);
        rig.select({a});
        rig.tool()->rebuildHandles(false);
        const SelectionHandle *corner = rig.handle(HandleScale, 9); // top right
        ASSERT_NE(corner, nullptr);
        // The handle stands 10 outside the corner at 200, 150 on both axes, so the scaling follows
        // the pointer's offset and not the place where it ends.
        EXPECT_EQ(corner->position, Point2(210, 160));
        rig.dragHeld(corner->position, corner->position + Point2(50, 0), c.mods);
        EXPECT_TRUE(nearRect(box(a), c.result)) << int(c.mods);
        EXPECT_EQ(rig.undoCount(), 1);
        EXPECT_NE(dynamic_cast<UndoScaleShapes *>(rig.newestUndo()), nullptr);
    }
}

TEST(SelectionTool, RotationStepsAndItsStatus)
{
    struct Case
    {
        float turn; // degrees, clockwise
        Qt::KeyboardModifiers mods;
        float shown;
        float tolerance; // whole pixels move the pointer a little
    };
    // The snapped turns are shown exactly, hence the tolerance of 0. A turn of 200 is given as 200
    // - 360 = -160.
    const Case cases[] = {
        {50, Qt::ShiftModifier, 45, 0},
        {52, Qt::ControlModifier, 50, 0},
        {50, Qt::ControlModifier | Qt::ShiftModifier, 45, 0},
        {37, {}, 37, 0.6f},
        {200, {}, -160, 0.6f}, // never beyond 180
    };
    for (const Case &c : cases) {
        SelectionRig rig;
        PathShape *a = rig.rect(100, 100, 100, 50);
        rig.select({a});
        rig.tool()->rebuildHandles(false);
        // A copy of the handles, so h stays good while the tool works on its own list during the
        // drag.
        const QList<SelectionHandle> rotateHandles = rig.handlesOf(HandleRotate);
        ASSERT_FALSE(rotateHandles.isEmpty());
        const SelectionHandle *h = &rotateHandles[0];
        const Point2 c0(150, 125);
        const Point2 v = h->position - c0;
        const float r = std::hypot(v.x, v.y);
        // Angles grow anticlockwise with y upwards, so a clockwise turn is subtracted; the factor
        // turns degrees into radians. Keeping the radius r puts the pointer on the circle through
        // the handle.
        const float at = std::atan2(v.y, v.x) - c.turn * 0.017453292f;
        const Point2 to = c0 + Point2(std::cos(at), std::sin(at)) * r;
        QTest::mousePress(&rig.canvas, Qt::LeftButton, c.mods, rig.px(h->position));
        QTest::mouseEvent(QTest::MouseMove, &rig.canvas, Qt::NoButton, c.mods, rig.px(to));
        const QString status = rig.tool()->statusString;
        ASSERT_TRUE(status.endsWith(QStringLiteral(" deg"))) << status.toStdString();
        EXPECT_NEAR(status.chopped(4).toFloat(), c.shown, c.tolerance) << c.turn;
        QTest::mouseRelease(&rig.canvas, Qt::LeftButton, c.mods, rig.px(to));
        auto *rotate = dynamic_cast<UndoRotateShapes *>(rig.newestUndo());
        ASSERT_NE(rotate, nullptr);
        EXPECT_EQ(rig.undoCount(), 1);
    }
}

TEST(SelectionTool, CornerRadiusAndPolygonSidesHandles)
{
    SelectionRig rig;
    auto *rect = new RectShape;
    rect->halfWidth = 40;
    rect->halfHeight = 20;
    rect->transform.translate(Point2(150, 125));
    rect->layer = rig.defaultLayer();
    rect->invalidate();
    appState().document->addShape(rect, false);
    rig.click(Point2(190, 125)); // its right edge
    ASSERT_EQ(rig.selected(), QList<Shape *>{rect});
    EXPECT_EQ(rig.host->highlit, QStringLiteral("Hold the (Ctrl/⌘) key to show the corner radius control"));
    QTest::keyPress(&rig.canvas, Qt::Key_Control, Qt::ControlModifier);
    // Holding Ctrl brings the handle up. With radius 0 it sits on the top right corner itself.
    const SelectionHandle *radius = rig.handle(HandleCornerRadius, 0);
    ASSERT_NE(radius, nullptr);
    EXPECT_EQ(radius->position, Point2(190, 145));
    // Along the top edge: a positive radius.
    rig.dragHeld(Point2(190, 145), Point2(178, 145), Qt::ControlModifier);
    // The radius is the distance from the corner: 190 - 178 = 12 along the top, and further down
    // 145 - 137 = 8 along the side, stored as -8.
    EXPECT_NEAR(rect->cornerRadius, 12.0f, 1e-3f);
    // Along the right edge: a negative one.
    const Point2 handleAt = rig.handle(HandleCornerRadius, 0)->position;
    EXPECT_EQ(handleAt, Point2(178, 145));
    rig.dragHeld(handleAt, Point2(190, 137), Qt::ControlModifier);
    EXPECT_NEAR(rect->cornerRadius, -8.0f, 1e-3f);
    // A double-click on the handle clears it.
    const QPoint on = rig.px(rig.handle(HandleCornerRadius, 0)->position);
    QTest::mouseDClick(&rig.canvas, Qt::LeftButton, Qt::ControlModifier, on);
    EXPECT_EQ(rect->cornerRadius, 0.0f);
    QTest::keyRelease(&rig.canvas, Qt::Key_Control);

    auto *polygon = new PolygonShape;
    polygon->radiusX = polygon->radiusY = 30;
    polygon->sides = 3;
    polygon->transform.translate(Point2(300, 150));
    polygon->layer = rig.defaultLayer();
    polygon->invalidate();
    appState().document->addShape(polygon, false);
    // Vertex 0 is in the polygon's own coordinates, so the transform maps it to the drawing before
    // the click.
    rig.click(polygon->globalTransform().map(polygon->toPath()->vertexPoint(0))); // a corner
    ASSERT_EQ(rig.selected(), QList<Shape *>{polygon});
    EXPECT_EQ(rig.host->highlit, QStringLiteral("Hold the (Ctrl/⌘) key to show the polygon sides control"));
    rig.tool()->rebuildHandles(true);
    const SelectionHandle *sides = rig.handle(HandlePolygonSides, 0);
    ASSERT_NE(sides, nullptr);
    EXPECT_NEAR(sides->position.x, 300, 1e-3f);
    EXPECT_NEAR(sides->position.y, 180, 1e-3f);
    struct Turn
    {
        Point2 to; // in the polygon's own coordinates
        int sides;
    };
    // The handle starts at the top with 3 sides and reaches 20 after a quarter turn clockwise; 45
    // degrees gives 11. Beyond either end the count stays at the limit, as for 20, -30 and -5, 30.
    const Turn turns[] = {{{21.2f, 21.2f}, 11}, {{30, 0}, 20}, {{20, -30}, 20}, {{-5, 30}, 3}};
    for (const Turn &t : turns) {
        rig.tool()->rebuildHandles(true);
        // Read anew each round, because the last turn moved the handle.
        const Point2 from = rig.handle(HandlePolygonSides, 0)->position;
        rig.dragHeld(from, Point2(300, 150) + t.to, Qt::ControlModifier);
        EXPECT_EQ(polygon->sides, t.sides) << t.to.x << "," << t.to.y;
    }
    rig.click(Point2(50, 250));
    EXPECT_TRUE(rig.selected().isEmpty());
    EXPECT_TRUE(rig.host->highlit.isEmpty());
}

TEST(SelectionTool, DoubleClickOnTextOpensItsEditor)
{
    SelectionRig rig;
    auto *text = new TextShape;
    text->layer = rig.defaultLayer();
    text->transform.translate(Point2(150, 150));
    text->invalidate();
    appState().document->addShape(text, false);
    rig.select({text});
    QTest::mouseDClick(&rig.canvas, Qt::LeftButton, {}, rig.px(Point2(150, 150)));
    // The short wait lets the event loop run, so that a call arriving through it is counted too.
    QTest::qWait(20);
    EXPECT_EQ(rig.host->count("EditText"), 1);
    // The same double-click now asks for the dialog, and neither way adds an undo step.
    rig.prefs.alwaysTextDlg = true;
    QTest::mouseDClick(&rig.canvas, Qt::LeftButton, {}, rig.px(Point2(150, 150)));
    QTest::qWait(20);
    EXPECT_EQ(rig.host->count("ShowEditTextDialog"), 1);
    EXPECT_EQ(rig.undoCount(), 0);
}

// With its interaction flag off (a target dialog is open) the tool shows no
// handles and moves nothing; a click still picks the target.
TEST(SelectionTool, WithoutInteractionOnlyAClickPicks)
{
    SelectionRig rig;
    PathShape *a = rig.rect(50, 50, 40, 40);
    rig.select({a});
    const auto overlay = [&rig] {
        QImage image(rig.canvas.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        rig.tool()->drawOverlay(&painter, rig.canvas.viewTransform);
        // The painter has to finish before the image is handed out, since it is still active on
        // it.
        painter.end();
        return image;
    };
    QImage blank(rig.canvas.size(), QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    // Shows that the overlay does draw with the flag on, so the blank image below is due to the
    // flag.
    EXPECT_NE(overlay(), blank); // the handles
    EXPECT_TRUE(rig.tool()->interactive);

    rig.tool()->interactive = false;
    EXPECT_EQ(overlay(), blank);
    // Tried with and without a selection, since with the flag on a press on the outline would
    // select the shape first. rig.select also empties the history, so each round counts from 0.
    for (bool selected : {true, false}) {
        rig.select(selected ? QList<Shape *>{a} : QList<Shape *>{});
        rig.drag(Point2(50, 70), Point2(120, 110), {}, 6); // from the outline: no move
        EXPECT_TRUE(nearRect(box(a), Rect2(50, 50, 40, 40))) << selected;
        rig.drag(Point2(30, 30), Point2(150, 150), {}, 6); // round it: no band
        EXPECT_EQ(rig.selected().size(), selected ? 1 : 0);
        EXPECT_EQ(rig.undoCount(), 0);
    }
    // The last round left nothing selected, so this pick is a new step, and the clearing makes the
    // second.
    rig.click(Point2(50, 70));
    EXPECT_EQ(rig.selected(), QList<Shape *>{a});
    rig.click(Point2(300, 250)); // a click on empty space still clears
    EXPECT_TRUE(rig.selected().isEmpty());
    EXPECT_EQ(rig.undoCount(), 2);
}
