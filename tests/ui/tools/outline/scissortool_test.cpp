/*
 * Drives the scissor tool by hover and click on a rig that holds a canvas, a host and a document,
 * then reads the tool's target, its overlay image, the undo history and the outlines left in the
 * document. A hover picks the target and the stretch between two cut points, and a click acts on
 * what the hover found, so a hover comes before the click in these tests. The outline checks rest
 * on nearestSegmentInDocument, whose distance argument is the reach going in and the result coming
 * out.
 */
#include "ui/tools/outline/outlinerig.h"

#include "model/undo/undodeleteshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undotransformcommands.h"
#include "ui/tools/outline/scissortool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr int kTrimCursor = 13;

bool near(const Point2 &a, const Point2 &b, float tol = 0.05f)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// Whether some shape's outline passes within tol of p.
bool outlineAt(const Point2 &p, float tol = 0.5f)
{
    SegmentHit hit;
    // The search overwrites this distance, so it works on a copy of tol.
    float d = tol;
    return nearestSegmentInDocument(p, hit, d);
}

TEST(ScissorTool, NearestSegmentInTheDocumentSkipsGroupsHiddenAndLocked)
{
    OutlineRig rig;
    CutSetting *hidden = rig.layer(QColor(1, 2, 3));
    hidden->hide = true;
    PathShape *front = rig.line({100, 100}, {200, 100});
    PathShape *behind = rig.line({100, 102}, {200, 102});
    PathShape *member = rig.line({100, 200}, {200, 200});
    rig.group({member});
    PathShape *onHidden = rig.line({100, 150}, {200, 150}, hidden);
    (void)onHidden;

    SegmentHit hit;
    float d = 5.0f;
    // The pointer is 0.5 above the front line and 1.5 below the one behind, so the nearer one
    // wins; x 150 is halfway from 100 to 200, hence t 0.5.
    ASSERT_TRUE(nearestSegmentInDocument({150, 100.5f}, hit, d));
    EXPECT_EQ(hit.shape, front);
    EXPECT_NEAR(d, 0.5f, 1e-3f);
    EXPECT_NEAR(hit.t, 0.5f, 1e-3f);

    front->setLocked(true);
    // The last call left 0.5 here. Without the reset the line behind, 1.5 away, would be out of
    // reach.
    d = 5.0f;
    ASSERT_TRUE(nearestSegmentInDocument({150, 100.5f}, hit, d));
    EXPECT_EQ(hit.shape, behind);

    // Group members are searched one by one.
    d = 5.0f;
    ASSERT_TRUE(nearestSegmentInDocument({150, 201}, hit, d));
    EXPECT_EQ(hit.shape, member);

    // A hidden layer's shape is not seen; nothing in reach gives 1e26.
    d = 5.0f;
    // The point lies exactly on the hidden line, while the nearest line that can be seen is 48
    // away against a reach of 5.
    EXPECT_FALSE(nearestSegmentInDocument({150, 150}, hit, d));
    EXPECT_EQ(d, 1e26f);
}

TEST(ScissorTool, ALineThroughARectangleLosesOnlyItsInsidePart)
{
    for (bool ctrl : {false, true}) {
        OutlineRig rig;
        rig.rect(100, 100, 50, 50);
        PathShape *line = rig.line({80, 125}, {170, 125});
        auto *tool = rig.use<ScissorTool>(ToolScissor);
        ASSERT_STREQ(tool->name(), "Scissor");
        rig.hover({125, 125});
        EXPECT_TRUE(showsCursor(rig.canvas, kTrimCursor));
        ASSERT_EQ(tool->target, line);
        ASSERT_TRUE(tool->pieceFound);
        // The two cut points come in no fixed order, so each expected crossing is looked for in
        // both.
        EXPECT_TRUE(near(tool->trimmer.cutPoint1, {100, 125}) || near(tool->trimmer.cutPoint2, {100, 125}));
        EXPECT_TRUE(near(tool->trimmer.cutPoint1, {150, 125}) || near(tool->trimmer.cutPoint2, {150, 125}));

        // Only the inside part in red, with the two cut dots.
        const QImage image = rig.overlay();
        EXPECT_FALSE(isWhite(rig.at(image, {125, 125})));
        EXPECT_TRUE(isWhite(rig.at(image, {90, 125})));
        EXPECT_TRUE(isWhite(rig.at(image, {160, 125})));
        // Two pixels below the centre is off the horizontal red line but still on the dot, so the
        // colour read is the dot's own.
        const QRgb dot = image.pixel(rig.px({100, 125}) + QPoint(0, 2));
        EXPECT_GT(qRed(dot), 200);
        EXPECT_LT(qGreen(dot), 200);

        rig.click({125, 125}, ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(tool->target, nullptr);
        // The rectangle's nearest side is 25 away, far beyond outlineAt's 0.5, so a hit here could
        // only be the line.
        EXPECT_FALSE(outlineAt({125, 125})) << ctrl;
        EXPECT_TRUE(outlineAt({90, 125})) << ctrl;
        EXPECT_TRUE(outlineAt({160, 125})) << ctrl;
        EXPECT_EQ(rig.newestName(), QStringLiteral("Trim Path")) << ctrl;
        if (ctrl) {
            // Without the re-join the rectangle and two lines remain.
            EXPECT_EQ(rig.shapes().size(), 3);
        }
        appState().undoManager->undo();
        EXPECT_TRUE(outlineAt({125, 125}));
    }
}

// With nothing crossing the outline there is no stretch to cut between: the target is set,
// pieceFound stays false, and the click falls back to deleting the whole shape.
TEST(ScissorTool, ALoneOutlineIsShownWholeAndDeleted)
{
    OutlineRig rig;
    PathShape *p = rig.rect(100, 100, 50, 50);
    auto *tool = rig.use<ScissorTool>(ToolScissor);
    rig.hover({125, 100});
    ASSERT_EQ(tool->target, p);
    EXPECT_FALSE(tool->pieceFound);
    const QImage image = rig.overlay();
    EXPECT_FALSE(isWhite(rig.at(image, {125, 100})));
    EXPECT_FALSE(isWhite(rig.at(image, {100, 125})));
    EXPECT_FALSE(isWhite(rig.at(image, {125, 150})));
    rig.click({125, 100});
    EXPECT_EQ(rig.newestName(), QStringLiteral("Delete selection"));
    EXPECT_TRUE(rig.shapes().isEmpty());
}

TEST(ScissorTool, ATargetThatLeftTheDrawingIsNotDeletedAgain)
{
    OutlineRig rig;
    PathShape *p = rig.rect(100, 100, 50, 50);
    auto *tool = rig.use<ScissorTool>(ToolScissor);
    rig.hover({125, 100});
    ASSERT_EQ(tool->target, p);
    // Deleted by another way while the pointer rests on it.
    appState().undoManager->push(new UndoDeleteShapes(p, true));
    // Counted after the deletion, so that a press which deleted the shape a second time would show
    // up as one more step.
    const int before = rig.undoCount();
    EXPECT_TRUE(isWhite(rig.at(rig.overlay(), {125, 100})));
    rig.press({125, 100});
    rig.release({125, 100});
    EXPECT_EQ(rig.undoCount(), before);
    EXPECT_EQ(tool->target, nullptr);
    // The undo puts back the same object, so p may go on being used as a pointer and as a target.
    appState().undoManager->undo();
    EXPECT_EQ(rig.shapes(), QList<Shape *>{p});
    // An undo drops the target through the canvas's cancel.
    rig.hover({125, 100});
    ASSERT_EQ(tool->target, p);
    // cancel() drops the target even though it returns false, so the return value does not tell
    // whether there was one.
    EXPECT_FALSE(tool->cancel());
    EXPECT_EQ(tool->target, nullptr);
}

TEST(ScissorTool, AGroupedShapeIsRefusedWithAMessage)
{
    OutlineRig rig;
    PathShape *member = rig.rect(100, 100, 50, 50);
    rig.group({member});
    auto *tool = rig.use<ScissorTool>(ToolScissor);
    rig.hover({125, 100});
    EXPECT_EQ(rig.host->highlit, QStringLiteral("Indicated shape is grouped - Ungroup first to trim"));
    EXPECT_EQ(tool->target, nullptr);
    EXPECT_TRUE(showsCursor(rig.canvas, CursorArrow));
    const int before = rig.undoCount();
    rig.click({125, 100});
    EXPECT_EQ(rig.undoCount(), before);
    EXPECT_EQ(rig.shapes().size(), 1);

    // Moving away clears the message.
    rig.hover({300, 250});
    EXPECT_TRUE(rig.host->highlit.isEmpty());
}

TEST(ScissorTool, MovingAwayClearsThePreviewAndLockedShapesArePassedThrough)
{
    OutlineRig rig;
    PathShape *locked = rig.rect(100, 100, 50, 50);
    locked->setLocked(true);
    PathShape *behind = rig.rect(100, 101, 50, 50);
    auto *tool = rig.use<ScissorTool>(ToolScissor);
    // The pointer sits exactly on the locked outline and 1 away from the one behind, which still
    // becomes the target.
    rig.hover({125, 100});
    EXPECT_EQ(tool->target, behind);
    rig.hover({300, 250});
    EXPECT_EQ(tool->target, nullptr);
    EXPECT_FALSE(tool->pieceFound);
    const QImage image = rig.overlay();
    EXPECT_TRUE(isWhite(rig.at(image, {125, 101})));
}

} // namespace

// Moves along one run keep its crossings and only pick the stretch again;
// the overlay is repainted when the stretch changes, and any change of the
// drawing (a new shape, a move, an undo) makes the crossings be found anew.
TEST(ScissorTool, TheHoverKeepsItsCrossingsUntilTheDrawingChanges)
{
    OutlineRig rig;
    PathShape *square = rig.rect(100, 100, 50, 50);
    PathShape *line = rig.line({80, 125}, {170, 125});
    auto *tool = rig.use<ScissorTool>(ToolScissor);
    UndoManager &undo = *appState().undoManager;
    auto repaints = [&] { return int(rig.host->laserEvents.count(RepaintCanvas)); };
    // The line is horizontal, so x alone tells the stretch; the two ends may come in either order.
    auto cutsAre = [&](float a, float b) {
        const float x1 = tool->trimmer.cutPoint1.x, x2 = tool->trimmer.cutPoint2.x;
        return tool->pieceFound && ((std::fabs(x1 - a) < 0.05f && std::fabs(x2 - b) < 0.05f)
                                    || (std::fabs(x1 - b) < 0.05f && std::fabs(x2 - a) < 0.05f));
    };
    struct Step
    {
        const char *name;
        std::function<void()> change;
        Point2 at;
        // A running total for the whole test, not the count of this step.
        int preparations;
        bool repainted;
        float from, to; // the stretch's ends in x
    };
    // The steps share one rig and build on one another. Going from the stretch 100 to 150 to the
    // one from 80 to 100 keeps the total at 1, because the crossings are reused. The new line at x
    // 90 then shortens that stretch to 80 to 90 and raises the total to 2; the move and its undo
    // raise it to 3 and 4.
    const Step steps[] = {
        {"first hover", [] {}, {120, 125}, 1, true, 100, 150},
        {"same stretch", [] {}, {130, 125}, 1, false, 100, 150},
        {"next stretch of the run", [] {}, {90, 125}, 1, true, 80, 100},
        {"a new shape crosses", [&] { rig.line({90, 110}, {90, 140}); }, {85, 125}, 2, true, 80, 90},
        {"square moved", [&] { undo.push(new UndoMoveShapes(square, Point2(5, 0))); }, {120, 125}, 3, true, 105,
         155},
        {"undone", [&] { undo.undo(); }, {120, 125}, 4, true, 100, 150},
    };
    for (const Step &step : steps) {
        step.change();
        // Read after the change, so that a repaint caused by the change itself is not taken for
        // the hover's.
        const int before = repaints();
        rig.hover(step.at);
        ASSERT_EQ(tool->target, line) << step.name;
        EXPECT_EQ(tool->preparations, step.preparations) << step.name;
        EXPECT_EQ(repaints() > before, step.repainted) << step.name;
        EXPECT_TRUE(cutsAre(step.from, step.to)) << step.name;
    }
}
