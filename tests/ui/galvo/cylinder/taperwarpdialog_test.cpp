// The taper warp offscreen: the correction, the edge that changes, the live
// step that replaces the selection, the remembered values and the opener's
// OK and Cancel, on a design of its own.

#include "ui/galvo/cylinder/taperwarpdialog.h"

#include "cylinderrig.h"
#include "model/shapes/arrayshape.h"
#include "model/undo/undomanager.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test starts in millimetres, with no remembered values and a document of its own.
class TaperWarpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The remembered values are static and outlive any dialog, so one test's typing would
        // become the next test's start values. They are dropped before and after each test.
        TaperWarpDialog::forgetRemembered();
        // The warp follows the device units, unlike the projection set-up, which follows the
        // interface units.
        appState().deviceUnits.setMode(0);
    }
    void TearDown() override { TaperWarpDialog::forgetRemembered(); }

    // Opens the dialog over the shapes as the window's command does.
    std::unique_ptr<TaperWarpDialog> open(const QList<Shape *> &shapes)
    {
        auto dialog = std::make_unique<TaperWarpDialog>();
        // The shapes are handed over before show(), and by the time this function returns the
        // first step already stands: tests look at pendingStep() without editing anything.
        dialog->setShapes(shapes);
        dialog->show();
        return dialog;
    }
    // Closes it by its button and does what the window's command does with
    // the step: pushed on OK, undone and deleted on Cancel.
    static void close(std::unique_ptr<TaperWarpDialog> dialog, QDialogButtonBox::StandardButton which)
    {
        dialog->buttonBox->button(which)->click();
        // Taking the step moves its ownership out of the dialog. It is already applied at this
        // point, the copies being in the document, so OK hands it to the history and Cancel has to
        // undo it before it is deleted.
        std::unique_ptr<UndoNode> step(dialog->takePendingStep());
        if (step && dialog->result() == QDialog::Accepted)
            CylinderRig::history().push(step.release());
        else if (step)
            step->undo();
    }
    static QList<Point2> points(const Shape *s)
    {
        // Holds for path shapes alone, because the cast is unchecked; the tests pass rectangles
        // and their warped copies.
        QList<Point2> out;
        for (const Vert &v : static_cast<const PathShape *>(s)->verts.data())
            out.append(Point2(v.x, v.y));
        return out;
    }

    CylinderRig rig;
};

} // namespace

TEST_F(TaperWarpTest, TheWorkedMillimetreCaseStretchesTheLowerEdgeAboutItsMiddle)
{
    PathShape *box = rig.rectangle(10, 20, 50, 30);
    auto dialog = open({box});
    EXPECT_EQ(dialog->windowTitle(), "Taper Warp");
    EXPECT_EQ(dialog->sbTopDiam->value(), 100.0);
    EXPECT_EQ(dialog->sbBotDiam->value(), 90.0);
    EXPECT_EQ(dialog->sbLength->value(), 150.0);
    EXPECT_EQ(dialog->sbTopDiam->decimals(), 2);
    EXPECT_EQ(dialog->sbTopDiam->maximum(), 500.0);
    EXPECT_EQ(dialog->sbLength->maximum(), 1000.0);
    EXPECT_EQ(dialog->lblTopUnit->text(), "mm");
    EXPECT_EQ(dialog->cbOrientation->currentText(), "Top");
    // The label is the ratio times 100. The ratio comes from the box's height over the length and
    // from the two diameters: 30 / 150 x (100 / 90 - 1) + 1 = 1.02222.
    EXPECT_EQ(dialog->lblCorrection->text(), "Correction: 102.222");

    // 0.2 x 0.11111116 + 1 = 1.0222223: the edge at y is 51.1111 long.
    ASSERT_NE(dialog->pendingStep(), nullptr);
    EXPECT_EQ(dialog->pendingStep()->name(), "Warp shapes");
    const QList<Shape *> now = rig.shapes();
    ASSERT_EQ(now.size(), 1);
    // The design holds a copy now; the original is kept by the step for undo.
    EXPECT_NE(now.first(), box);
    // Half the stretched edge is 25.5556, so about the middle x = 35 the lower corners land at
    // 9.4444 and 60.5556, while the upper edge keeps its 50.
    const float half = 1.0222223f * 50.0f * 0.5f;
    const QList<Point2> expected = {Point2(35 - half, 20), Point2(35 + half, 20), Point2(60, 50), Point2(10, 50)};
    const QList<Point2> got = points(now.first());
    ASSERT_EQ(got.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-4f) << i;
    }
    EXPECT_NEAR(got[1].x - got[0].x, 51.1111f, 1e-3f);
    EXPECT_EQ(rig.selection.shapes, now); // the copy is what is selected
    close(std::move(dialog), QDialogButtonBox::Cancel);
}

TEST_F(TaperWarpTest, TheSideFacingTheTopAndTheOriginFlagsChooseTheEdge)
{
    // Box 50 x 30 at (10, 20): Top works along the height, Left and Right
    // along the width, each about the box's middle (35, 35).
    struct Case
    {
        int orientation;
        bool mirrorX, mirrorY;
        // Expected corners: lower left, lower right, upper right, upper left.
        Point2 ll, lr, ur, ul;
    };
    const float top = 1.0222223f * 25.0f;             // (30 / 150) × (1/9) + 1, half of 50
    // Left and Right take the width as the extent: 50 / 150 x 1/9 + 1 = 1.037037. Half the
    // stretched height is then 15.5556, which puts the moved corners at y 19.4444 and 50.5556.
    const float side = ((50.0f / 150.0f) * ((100.0f / 90.0f) - 1.0f) + 1.0f) * 15.0f;
    // For Top, mirrorY alone decides between the lower and the upper edge, and mirrorX changes
    // nothing. For orientations 1 and 2, mirrorX swaps the right and the left edge, so 2 with the
    // flag set gives the corners of 1 without it.
    const Case cases[] = {
        {0, false, false, {35 - top, 20}, {35 + top, 20}, {60, 50}, {10, 50}},
        {0, false, true, {10, 20}, {60, 20}, {35 + top, 50}, {35 - top, 50}},
        {0, true, false, {35 - top, 20}, {35 + top, 20}, {60, 50}, {10, 50}},
        {1, false, false, {10, 20}, {60, 35 - side}, {60, 35 + side}, {10, 50}},
        {1, true, false, {10, 35 - side}, {60, 20}, {60, 50}, {10, 35 + side}},
        {2, false, false, {10, 35 - side}, {60, 20}, {60, 50}, {10, 35 + side}},
        {2, true, true, {10, 20}, {60, 35 - side}, {60, 35 + side}, {10, 50}},
    };
    for (const Case &c : cases) {
        // Set before the dialog opens, since the first step is already built from these flags.
        rig.prefs.mirrorX = c.mirrorX;
        rig.prefs.mirrorY = c.mirrorY;
        PathShape *box = rig.rectangle(10, 20, 50, 30);
        auto dialog = open({box});
        // Needed in every round, because the previous case's orientation is remembered even after
        // Cancel. A change replaces the step, so there is still one shape afterwards.
        dialog->cbOrientation->setCurrentIndex(c.orientation);
        const QList<Shape *> now = rig.shapes();
        ASSERT_EQ(now.size(), 1);
        const QList<Point2> got = points(now.first());
        const Point2 expected[] = {c.ll, c.lr, c.ur, c.ul};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i].x, expected[i].x, 1e-4f) << c.orientation << c.mirrorX << c.mirrorY << " corner " << i;
            EXPECT_NEAR(got[i].y, expected[i].y, 1e-4f) << c.orientation << c.mirrorX << c.mirrorY << " corner " << i;
        }
        close(std::move(dialog), QDialogButtonBox::Cancel);
        // Cancel has to bring back the very same object, not an equal one.
        ASSERT_EQ(rig.shapes(), QList<Shape *>{box});
        // Taken out of the document and deleted so that the next case starts with an empty design.
        // Nothing else refers to the box: the step is gone and was never pushed.
        delete rig.document.shapes.remove(box);
    }
}

TEST_F(TaperWarpTest, EqualAndSmallerTopsStillReplaceTheShapesInOneStep)
{
    PathShape *box = rig.rectangle(0, 0, 50, 30);
    auto dialog = open({box});
    // Equal diameters give a ratio of exactly 1. The shape is still replaced by a copy, and its
    // points match the original's to the last bit.
    dialog->sbTopDiam->setValue(90.0);
    EXPECT_EQ(dialog->lblCorrection->text(), "Correction: 100");
    ASSERT_EQ(rig.shapes().size(), 1);
    EXPECT_NE(rig.shapes().first(), box);
    EXPECT_EQ(points(rig.shapes().first()), points(box));

    dialog->sbTopDiam->setValue(80.0); // T < B: the lower edge gets shorter
    // 30 / 150 x (80 / 90 - 1) + 1 = 0.97778, so the lower edge shrinks from 50 to about 48.89 and
    // the upper one stays.
    const QList<Point2> got = points(rig.shapes().first());
    EXPECT_LT(got[1].x - got[0].x, 50.0f);
    EXPECT_NEAR(got[2].x - got[3].x, 50.0f, 1e-4f);
    close(std::move(dialog), QDialogButtonBox::Cancel);
}

TEST_F(TaperWarpTest, OkKeepsOneSetOfCopiesThatOneUndoTakesBack)
{
    PathShape *a = rig.rectangle(0, 0, 50, 30);
    PathShape *b = rig.rectangle(60, 0, 10, 10);
    auto dialog = open({a, b});
    // Three edits follow, and each rebuilds the step. The earlier copies must be taken back first,
    // or the design would hold more than two shapes.
    dialog->sbTopDiam->setValue(110.0);
    dialog->sbLength->setValue(120.0);
    dialog->cbOrientation->setCurrentIndex(1);
    const QList<Shape *> copies = rig.shapes();
    ASSERT_EQ(copies.size(), 2);
    EXPECT_FALSE(copies.contains(a) || copies.contains(b));
    close(std::move(dialog), QDialogButtonBox::Ok);
    // The same pointers as before the click: OK keeps the copies on show and does not warp again.
    EXPECT_EQ(rig.shapes(), copies);
    ASSERT_TRUE(CylinderRig::history().canUndo());
    EXPECT_EQ(CylinderRig::history().undoName(), "Warp shapes");
    CylinderRig::history().undo();
    EXPECT_EQ(rig.shapes(), (QList<Shape *>{a, b}));
    // None of the intermediate steps reached the history, so one undo empties it.
    EXPECT_FALSE(CylinderRig::history().canUndo());
}

TEST_F(TaperWarpTest, CancelRestoresTheDesignAndTheTypedValuesAreRemembered)
{
    PathShape *a = rig.rectangle(0, 0, 50, 30);
    const QList<Point2> before = points(a);
    auto dialog = open({a});
    dialog->cbOrientation->setCurrentIndex(2);
    dialog->sbTopDiam->setValue(120.0);
    dialog->sbBotDiam->setValue(80.0);
    dialog->sbLength->setValue(200.0);
    close(std::move(dialog), QDialogButtonBox::Cancel);
    EXPECT_EQ(rig.shapes(), QList<Shape *>{a});
    // The warp works on copies, so the original's points have not moved at any time.
    EXPECT_EQ(points(a), before);
    EXPECT_FALSE(CylinderRig::history().canUndo());

    const TaperWarpDialog::Remembered &kept = TaperWarpDialog::remembered();
    EXPECT_TRUE(kept.kept);
    // Never shown and given no shapes, so the values must be taken up in the constructor.
    auto next = std::make_unique<TaperWarpDialog>();
    EXPECT_EQ(next->cbOrientation->currentIndex(), 2);
    EXPECT_EQ(next->sbTopDiam->value(), 120.0);
    EXPECT_EQ(next->sbBotDiam->value(), 80.0);
    EXPECT_EQ(next->sbLength->value(), 200.0);
}

TEST_F(TaperWarpTest, InchesStartFromTheirOwnValuesThenShowTheRememberedOnes)
{
    // The mode is set before the dialog is built, as it picks the start values, ranges and
    // decimals.
    appState().deviceUnits.setMode(2);
    PathShape *a = rig.rectangle(0, 0, 50, 30);
    auto dialog = open({a});
    // Inches have round defaults of their own; the millimetre default of 100 converted would read
    // 3.9370.
    EXPECT_EQ(dialog->sbTopDiam->text(), "4.0000");
    EXPECT_EQ(dialog->sbBotDiam->text(), "3.7500");
    EXPECT_EQ(dialog->sbLength->text(), "6.0000");
    EXPECT_EQ(dialog->sbTopDiam->minimum(), 0.0625);
    EXPECT_EQ(dialog->sbTopDiam->maximum(), 20.0);
    EXPECT_EQ(dialog->sbLength->maximum(), 40.0);
    EXPECT_EQ(dialog->sbLength->singleStep(), 0.0625);
    EXPECT_EQ(dialog->lblLengthUnit->text(), appState().deviceUnits.lengthAbbrev);
    dialog->sbTopDiam->setValue(5.0);
    close(std::move(dialog), QDialogButtonBox::Cancel);
    // Remembered in millimetres whatever the unit on screen: 5 x 25.4 = 127.
    EXPECT_NEAR(TaperWarpDialog::remembered().top, 127.0f, 1e-3f);

    // The untouched 3.75 must survive the trip through millimetres and back without a change in
    // its four decimals.
    auto inches = std::make_unique<TaperWarpDialog>();
    EXPECT_EQ(inches->sbTopDiam->text(), "5.0000");
    EXPECT_EQ(inches->sbBotDiam->text(), "3.7500");
    inches.reset();
    appState().deviceUnits.setMode(0);
    auto millimetres = std::make_unique<TaperWarpDialog>();
    EXPECT_NEAR(millimetres->sbTopDiam->value(), 127.0, 0.005);
    // The inch default was remembered as well, although it was not typed: 6 x 25.4 = 152.4. The
    // tolerance is half of the box's last decimal.
    EXPECT_NEAR(millimetres->sbLength->value(), 152.4, 0.005);
}

TEST_F(TaperWarpTest, ShapesTheWarpCannotCopyStayInTheDesign)
{
    // A horizontal line has no height to map: no step, the line stays.
    auto *line = new PathShape;
    line->verts.append(Vert(0, 5));
    line->verts.append(Vert(40, 5));
    line->prims.append(Prim(Prim::Line, 0, 1));
    line->invalidate();
    rig.document.addShape(line, false);
    auto dialog = open({line});
    dialog->cbOrientation->setCurrentIndex(1); // along its width: a ratio that is not 1
    EXPECT_EQ(dialog->pendingStep(), nullptr);
    EXPECT_EQ(rig.shapes(), QList<Shape *>{line});
    // The label is worked out even though no copy is made: 40 / 150 x 1/9 + 1 = 1.02963.
    EXPECT_EQ(dialog->lblCorrection->text(), "Correction: 102.963");
    // OK without a step pushes nothing, so the history must stay empty.
    close(std::move(dialog), QDialogButtonBox::Ok);
    EXPECT_EQ(rig.shapes(), QList<Shape *>{line});
    EXPECT_FALSE(CylinderRig::history().canUndo());
    delete rig.document.shapes.remove(line);

    // A live array is not warped: the rectangle beside it is replaced, the
    // array is kept.
    PathShape *box = rig.rectangle(0, 0, 50, 30);
    PathShape *source = rig.rectangle(60, 0, 5, 5);
    auto *array = new ArrayShape;
    array->settings.numCols = 2;
    array->addSourceShapes(QList<Shape *>{source});
    // The array takes its source over before it joins the document, so the selection below is the
    // box and the array.
    array->claimSources();
    rig.document.addShape(array, false);
    dialog = open({box, array});
    // One shape that can be warped is enough for a step; the array beside it does not stop it.
    ASSERT_NE(dialog->pendingStep(), nullptr);
    QList<Shape *> now = rig.shapes();
    EXPECT_TRUE(now.contains(array));
    EXPECT_FALSE(now.contains(box));
    close(std::move(dialog), QDialogButtonBox::Ok);
    CylinderRig::history().undo();
    now = rig.shapes();
    // Undo brings the box back and must not disturb the array, which was never part of the step.
    EXPECT_TRUE(now.contains(array) && now.contains(box));
}

TEST_F(TaperWarpTest, AnEmptySelectionMakesNoStep)
{
    // With no shapes there is no extent to scale, so the ratio stays 1 and the label reads 100
    // despite the unequal default diameters.
    auto dialog = open({});
    EXPECT_EQ(dialog->pendingStep(), nullptr);
    EXPECT_EQ(dialog->lblCorrection->text(), "Correction: 100");
}
