// The Resize Slots dialog over the slot finder: what it takes from the
// selection and reports, the modes, Apply and OK as one step each, the
// values kept for the run and the inch boxes.

#include "ui/dialogs/properties/slotresizerdialog.h"

#include "shapedialogrig.h"

#include "model/shapes/rectshape.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The dialog's remembered values outlive the dialog itself, so the rig clears them at both ends. A
// test then starts from the defaults and leaves nothing behind for the next one, whatever order
// they run in.
struct SlotRig : ShapeDialogRig
{
    explicit SlotRig(int units = 0) : ShapeDialogRig(units) { SlotResizerDialog::remembered() = {}; }
    ~SlotRig()
    {
        // Members are destroyed after this body, so the dialog is dropped by hand first; whatever
        // it stores while closing is then wiped by the reset below.
        dialog.reset();
        SlotResizerDialog::remembered() = {};
    }

    // Selects the shapes, hands the same list to a new dialog and shows it, which also runs the
    // first search. The shapes must already be in the document.
    SlotResizerDialog &open(const QList<Shape *> &selection)
    {
        select(selection);
        dialog = std::make_unique<SlotResizerDialog>();
        dialog->setShapes(selection);
        dialog->show();
        return *dialog;
    }
    // A 30 x 20 outline with a 3 mm wide notch: 10 mm deep down from the top
    // edge, or (tab) 10 mm standing out of it.
    PathShape *outline(bool tab = false)
    {
        // The top edge lies at y = 20, so an end at 10 gives a slot 10 mm deep and an end at 30 a
        // tab 10 mm high. The sides at 13.5 and 16.5 make either one 3 mm wide.
        const float bottom = tab ? 30.0f : 10.0f;
        PathShape *p = linePath(nullptr,
                                {{0, 0}, {30, 0}, {30, 20}, {16.5f, 20}, {16.5f, bottom}, {13.5f, bottom},
                                 {13.5f, 20}, {0, 20}},
                                true);
        appState().document->addShape(p, false);
        return p;
    }
    // Return commits the typed text, so the dialog has searched again by the time this returns.
    // QString::number keeps six significant digits, enough for 0.11811 to arrive whole.
    static void setBox(QDoubleSpinBox *box, double value)
    {
        type(box, QString::number(value));
        QTest::keyClick(box, Qt::Key_Return);
    }

    std::unique_ptr<SlotResizerDialog> dialog;
};

} // namespace

// The locked rectangle is reported under the line about paths and rectangles, although it is a
// rectangle.
TEST(SlotResizerDialog, ListsTheUnsupportedItemsInOrderAndHandsOnlyPathsAndRectangles)
{
    SlotRig rig;
    auto *group = new GroupShape;
    group->addChild(linePath(nullptr, {{0, 0}, {5, 0}, {5, 5}}, true), true);
    appState().document->addShape(group, false);
    auto *locked = new RectShape;
    locked->halfWidth = locked->halfHeight = 5;
    locked->setLocked(true);
    appState().document->addShape(locked, false);
    PathShape *open = linePath(nullptr, {{0, 0}, {10, 0}, {10, 10}}, false);
    appState().document->addShape(open, false);

    SlotResizerDialog &d = rig.open({group, locked, open});
    EXPECT_EQ(d.lblStatus->text(), QStringLiteral("Your selection contains the following unsupported items:\n"
                                                  "- Grouped shapes\n"
                                                  "- Shapes that are not paths or rectangles\n"
                                                  "- Shapes that are not closed\n"));
    // The open path is noted in the status text and still handed on, while the group and the
    // locked rectangle are dropped. The dialog's list and the finder's list must agree.
    EXPECT_EQ(d.shapes, (QList<Shape *>{open}));
    EXPECT_EQ(d.slotResizer.shapes, (QList<Shape *>{open}));

    // A plain closed selection notes nothing.
    SlotRig clean;
    SlotResizerDialog &c = clean.open({clean.outline()});
    EXPECT_TRUE(c.lblStatus->text().isEmpty());
}

// The same outline is measured in three ways, and a size that fits one mode must not match in
// another: 3 mm is the notch's width but not its depth.
TEST(SlotResizerDialog, EachModeMatchesItsOwnSize)
{
    struct Case
    {
        const char *mode;
        bool tab;
        double oldSize;
        int matches;
    };
    // The last two rows keep slots and tabs apart. The 10 mm length is there in both outlines, but
    // a notch is no tab and a tab is no slot.
    const Case cases[] = {
        {"rbSlotWidth", false, 3, 1},  {"rbSlotWidth", false, 10, 0}, {"rbSlotDepth", false, 10, 1},
        {"rbSlotDepth", false, 3, 0},  {"rbTabHeight", true, 10, 1},  {"rbTabHeight", false, 10, 0},
        {"rbSlotDepth", true, 10, 0},
    };
    for (const Case &c : cases) {
        SlotRig rig;
        SlotResizerDialog &d = rig.open({rig.outline(c.tab)});
        // The first show searched at the remembered 2 mm: nothing.
        EXPECT_TRUE(d.slotResizer.matches.isEmpty()) << c.mode;
        auto *button = d.findChild<QRadioButton *>(QString::fromLatin1(c.mode));
        ASSERT_NE(button, nullptr);
        // A fresh dialog starts in slot depth mode, so that button can already be checked.
        if (!button->isChecked())
            SlotRig::click(button);
        SlotRig::setBox(d.sbOldSize, c.oldSize);
        EXPECT_EQ(d.slotResizer.matches.size(), c.matches) << c.mode << " " << c.oldSize;
    }
}

// The three blocks use a rig each, so every undo count starts from an empty history.
TEST(SlotResizerDialog, ApplyAndOkAreOneStepEachAndNothingMatchingAddsNone)
{
    {
        // Apply, then Cancel: the applied resize stays.
        SlotRig rig;
        PathShape *outline = rig.outline();
        SlotResizerDialog &d = rig.open({outline});
        SlotRig::click(d.rbSlotWidth);
        // The default search, slot depth at 2 mm, finds nothing in this outline; slot width at 3
        // mm finds the notch.
        SlotRig::setBox(d.sbOldSize, 3);
        QTest::mouseClick(d.pbApply, Qt::LeftButton);
        EXPECT_EQ(rig.undoDepth(), 1);
        EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Resize Slots"));
        ASSERT_EQ(rig.topLevel().size(), 1);
        // The resize puts a new shape in the document instead of changing the old one. The
        // dialog's list and the selection must both move on to it, or a second Apply would work on
        // a shape that has left the document.
        EXPECT_NE(rig.topLevel().first(), outline);
        EXPECT_EQ(d.shapes, rig.topLevel());
        EXPECT_EQ(rig.host->selectionList.shapes, rig.topLevel());
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        rig.dialog.reset();
        EXPECT_EQ(rig.undoDepth(), 1);
        // One undo brings back the very same object, so the replaced outline has to stay alive
        // while the history can return to it.
        appState().undoManager->undo();
        EXPECT_EQ(rig.topLevel(), (QList<Shape *>{outline}));
    }
    {
        // OK without Apply: the command's close commits once.
        SlotRig rig;
        PathShape *outline = rig.outline();
        SlotResizerDialog &d = rig.open({outline});
        SlotRig::click(d.rbSlotWidth);
        SlotRig::setBox(d.sbOldSize, 3);
        d.acceptResize();
        EXPECT_EQ(rig.undoDepth(), 1);
        EXPECT_NE(rig.topLevel().first(), outline);
    }
    {
        // Nothing at the old size: Apply and OK change nothing, and Apply
        // keeps working on the same shapes.
        SlotRig rig;
        PathShape *outline = rig.outline();
        SlotResizerDialog &d = rig.open({outline});
        // The search still stands at slot depth 2 mm here, so there is nothing to resize and no
        // undo step may appear.
        QTest::mouseClick(d.pbApply, Qt::LeftButton);
        d.acceptResize();
        EXPECT_FALSE(appState().undoManager->canUndo());
        EXPECT_EQ(rig.topLevel(), (QList<Shape *>{outline}));
        EXPECT_EQ(d.shapes, (QList<Shape *>{outline}));
        SlotRig::click(d.rbSlotWidth);
        SlotRig::setBox(d.sbOldSize, 3);
        // A match here proves that the empty Apply and OK left the dialog holding a shape it can
        // still search.
        EXPECT_EQ(d.slotResizer.matches.size(), 1);
    }
}

TEST(SlotResizerDialog, TheLastValuesAreKeptForTheRun)
{
    SlotRig rig;
    // An empty selection is enough, since this test looks at the boxes and the finder's numbers
    // and not at matches.
    SlotResizerDialog &d = rig.open({});
    EXPECT_DOUBLE_EQ(d.sbOldSize->value(), 2.0);
    EXPECT_DOUBLE_EQ(d.sbNewSize->value(), 3.0);
    EXPECT_DOUBLE_EQ(d.sbTolerance->value(), 0.1);
    EXPECT_FLOAT_EQ(d.slotResizer.oldSize, 2.0f);
    EXPECT_FLOAT_EQ(d.slotResizer.newSize, 3.0f);
    EXPECT_FLOAT_EQ(d.slotResizer.tolerance, 0.1f);
    EXPECT_FLOAT_EQ(d.slotResizer.secondTolerance, 0.01f);
    EXPECT_EQ(d.slotResizer.mode, int(SelectionTree::SlotDepth));
    SlotRig::setBox(d.sbOldSize, 6);
    SlotRig::setBox(d.sbNewSize, 4.5);
    SlotRig::setBox(d.sbTolerance, 0.25);
    EXPECT_FLOAT_EQ(d.slotResizer.tolerance, 0.25f);
    rig.dialog.reset();

    // This dialog is neither given shapes nor shown: the constructor alone must fill the boxes and
    // the finder from the remembered values.
    auto again = std::make_unique<SlotResizerDialog>();
    EXPECT_DOUBLE_EQ(again->sbOldSize->value(), 6.0);
    EXPECT_DOUBLE_EQ(again->sbNewSize->value(), 4.5);
    EXPECT_DOUBLE_EQ(again->sbTolerance->value(), 0.25);
    EXPECT_FLOAT_EQ(again->slotResizer.oldSize, 6.0f);
}

TEST(SlotResizerDialog, InchUnitsShowTheSizesInInchesWithFiveDecimals)
{
    // Mode 2 puts the rig in inches. The limits and steps are millimetre values divided by 25.4,
    // so the 200 mm maximum reads about 7.874.
    SlotRig rig(2);
    SlotResizerDialog &d = rig.open({rig.outline()});
    EXPECT_EQ(d.lblNewUnits->text(), appState().deviceUnits.lengthAbbrev);
    EXPECT_NE(d.lblNewUnits->text(), QStringLiteral("mm"));
    EXPECT_EQ(d.sbNewSize->decimals(), 5);
    EXPECT_NEAR(d.sbNewSize->value(), 3.0 / 25.4, 1e-5);
    EXPECT_NEAR(d.sbOldSize->maximum(), 200.0 / 25.4, 1e-4);
    EXPECT_NEAR(d.sbTolerance->maximum(), 5.0 / 25.4, 1e-4);
    EXPECT_NEAR(d.sbTolerance->singleStep(), 0.05 / 25.4, 1e-6);
    // A width of 3 mm typed in inches finds the slot.
    SlotRig::click(d.rbSlotWidth);
    // 0.11811 in is 2.99999 mm, well within the default 0.1 mm tolerance of the 3 mm notch.
    SlotRig::setBox(d.sbOldSize, 0.11811);
    EXPECT_NEAR(d.slotResizer.oldSize, 3.0f, 1e-3f);
    EXPECT_EQ(d.slotResizer.matches.size(), 1);
    rig.dialog.reset();
    // What is remembered is in millimetres, not in the unit of the boxes, so a later dialog in
    // another unit shows the same length.
    EXPECT_NEAR(SlotResizerDialog::remembered().oldSize, 3.0f, 1e-3f);
}
