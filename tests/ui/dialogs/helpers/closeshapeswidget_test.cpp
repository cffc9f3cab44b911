// The Close Paths dialog driven through its slider (by the keyboard, one
// page is 10 steps) and its two methods: the threshold shown, the counts and
// the one "Close Shapes" step it leaves.

#include "ui/dialogs/helpers/closeshapeswidget.h"

#include "helperrig.h"

#include "ui/commands/arrange.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

struct CloseRig : HelperRig
{
    CloseRig()
    {
        // Ends on the same spot but separate vertices: open, gap 0.
        touching = path({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, false);
        // A 0.5 mm gap.
        gapped = path({{20, 0}, {30, 0}, {30, 10}, {20, 0.5f}}, false);
        closedOne = rect(40, 0, 10, 10);
    }
    // The shape standing where a path stood: itself, or its closed copy.
    Shape *now(int index) const
    {
        const QList<Shape *> all = shapes();
        return index < all.size() ? all.at(index) : nullptr;
    }
    PathShape *touching;
    PathShape *gapped;
    PathShape *closedOne;
};

void pageUp(CloseShapesWidget &dialog, int pages)
{
    for (int i = 0; i < pages; ++i)
        QTest::keyClick(dialog.hsTolerance, Qt::Key_PageUp);
}

// On the indicator: a button's middle may lie beyond its text.
void clickBox(QAbstractButton *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

} // namespace

TEST(CloseShapesWidget, TheSliderSetsTheSquaredThresholdAndEachValueClosesAgainInOneStep)
{
    struct Case
    {
        int pages;
        const char *threshold;
        const char *results;
        int steps;
    };
    const Case cases[] = {
        {0, "0.000 mm", "Found 2 open shapes, closed 1 shapes, 1 remain", 1},
        {1, "0.250 mm", "Found 2 open shapes, closed 1 shapes, 1 remain", 1},
        {2, "1.000 mm", "Found 2 open shapes, closed 2 shapes, 0 remain", 1},
        {10, "25.000 mm", "Found 2 open shapes, closed 2 shapes, 0 remain", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pages);
        CloseRig rig;
        rig.select({rig.touching, rig.gapped, rig.closedOne});
        CloseShapesWidget dialog(nullptr, rig.host);
        dialog.show();
        pageUp(dialog, c.pages);
        EXPECT_EQ(dialog.hsTolerance->value(), c.pages * 10);
        EXPECT_EQ(dialog.lblTolerance->text(), c.threshold);
        EXPECT_EQ(dialog.lblResults->text(), c.results);
        EXPECT_EQ(rig.depth(), c.steps);
        QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(rig.depth(), c.steps);
        EXPECT_EQ(rig.newestName(), "Close Shapes");
        EXPECT_TRUE(rig.now(0)->isClosed());
        EXPECT_EQ(rig.now(1)->isClosed(), c.pages >= 2);
        EXPECT_EQ(rig.now(2), rig.closedOne);
        appState().undoManager->undo();
        EXPECT_EQ(rig.shapes(), (QList<Shape *>{rig.touching, rig.gapped, rig.closedOne}));
    }
    EXPECT_FLOAT_EQ(CloseShapesWidget::thresholdForSlider(100), 25.0f);
}

TEST(CloseShapesWidget, NothingOpenOrNothingClosingRecordsNothing)
{
    CloseRig rig;
    rig.select({rig.closedOne});
    {
        CloseShapesWidget dialog(nullptr, rig.host);
        EXPECT_EQ(dialog.lblResults->text(), "Found 0 open shapes, closed 0 shapes, 0 remain");
        QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(rig.depth(), 0);
    }
    // An earlier step of the user's stays through values that close nothing.
    alignHorizontal({rig.touching, rig.closedOne}, 0, QStringLiteral("lefts"));
    ASSERT_EQ(rig.depth(), 1);
    rig.select({rig.gapped});
    CloseShapesWidget dialog(nullptr, rig.host);
    dialog.show();
    EXPECT_FALSE(dialog.applied);
    QTest::keyClick(dialog.hsTolerance, Qt::Key_Right); // 0.0025 mm
    clickBox(dialog.rbJoinWithLine);
    EXPECT_EQ(rig.depth(), 1);
    QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(rig.depth(), 1);
    EXPECT_EQ(rig.newestName(), appState().undoManager->undoName());
    EXPECT_FALSE(rig.gapped->isClosed());
}

TEST(CloseShapesWidget, SwitchingTheMethodReplacesTheResultAndCancelUndoesIt)
{
    CloseRig rig;
    rig.select({rig.gapped});
    CloseShapesWidget dialog(nullptr, rig.host);
    dialog.show();
    pageUp(dialog, 2);
    // Moving the ends together keeps three lines; a joining line makes four.
    auto lines = [&rig] { return static_cast<PathShape *>(rig.now(1))->prims.size(); };
    EXPECT_EQ(lines(), 3);
    clickBox(dialog.rbJoinWithLine);
    EXPECT_EQ(rig.depth(), 1);
    EXPECT_EQ(lines(), 4);
    clickBox(dialog.rbMoveEndsTogether);
    EXPECT_EQ(rig.depth(), 1);
    EXPECT_EQ(lines(), 3);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(rig.depth(), 0);
    EXPECT_EQ(rig.now(1), rig.gapped);
}

TEST(CloseShapesWidget, InchUnitsShowTheThresholdWithFiveDecimals)
{
    CloseRig rig;
    const int saved = appState().deviceUnits.mode;
    appState().deviceUnits.setMode(2);
    rig.select({rig.gapped});
    CloseShapesWidget dialog(nullptr, rig.host);
    dialog.show();
    pageUp(dialog, 2);
    EXPECT_EQ(dialog.lblTolerance->text(), "0.03937 in");
    appState().deviceUnits.setMode(saved);
}
