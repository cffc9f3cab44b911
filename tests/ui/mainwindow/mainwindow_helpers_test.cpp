// The window's roads to the boolean, align and close-paths helpers (the
// menu action opens the real dialog over the window's selection, and what
// the user picks there is one step of the window's history) and to the
// measure read-out.

#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/helpers/booleanalignhelpers.h"
#include "ui/dialogs/helpers/closeshapeswidget.h"
#include "ui/dialogs/properties/measuretooldialog.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/widgets/clickablewidgets.h"

#include "ui_mainwindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

bool inDocument(const Shape *s)
{
    return appState().document->containsShape(s);
}

// Shared by the tests below: the window lives in the fixture, and the dialog script is declared
// after it, so it is destroyed first, while the window still exists.
class HelperRoads : public ::testing::Test
{
protected:
    MainWindow &window() { return fixture.window; }
    void select(const QList<Shape *> &shapes) { window().setSelectionAndNotify(shapes); }
    // The script presses the buttons named by the function, then OK.
    template <class T>
    void pressThenOk(const char *name, std::function<void(T &)> press)
    {
        // The script runs later, when the action opens the dialog, so press is captured by value:
        // the parameter is gone by then.
        dialogs.answer(name, [press](QDialog &d) {
            auto *dialog = qobject_cast<T *>(&d);
            // An ASSERT returns void and would not compile in a lambda that returns a result,
            // hence the EXPECT with a rejection of its own.
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->show();
            press(*dialog);
            QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            // Read after the click, so the command sees what the dialog itself decided. An OK that
            // did not accept leaves the result at Rejected.
            return dialog->result();
        });
    }

    ActionsFixture fixture;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(HelperRoads, BooleanToolsIntersectsTheTwoSelectedShapesInOneStep)
{
    PathShape *a = squareAt(0, 0, 20);
    PathShape *b = squareAt(10, 0, 20);
    addToDocument({a, b});
    select({a, b});
    ASSERT_TRUE(window().ui->actionBoolean_Tools->isEnabled());
    // The squares span x 0 to 20 and 10 to 30. Their overlap starts at 10 and is 10 wide, while
    // the union pressed first would start at 0 and be 30 wide, so the bounds tell which choice
    // counted.
    pressThenOk<BooleanHelper>("BooleanHelper", [](BooleanHelper &d) {
        QTest::mouseClick(d.pbUnion, Qt::LeftButton);
        QTest::mouseClick(d.pbIntersection, Qt::LeftButton);
    });
    window().ui->actionBoolean_Tools->trigger();
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"BooleanHelper"});
    // Two operations were tried in the dialog, yet the history holds just the final one.
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(appState().undoManager->undoName(), "Weld shapes");
    ASSERT_EQ(window().selection().shapes.size(), 1);
    const Rect2 box = window().selection().shapes.first()->bounds();
    EXPECT_NEAR(box.x, 10.0f, 0.01f);
    EXPECT_NEAR(box.width, 10.0f, 0.01f);
    EXPECT_FALSE(inDocument(a));
    appState().undoManager->undo();
    EXPECT_TRUE(inDocument(a));
    EXPECT_TRUE(inDocument(b));
}

TEST_F(HelperRoads, AlignmentToolsAlignsToTheLastSelectedInOneStep)
{
    PathShape *a = squareAt(0, 0, 10);
    PathShape *b = squareAt(30, 50, 10);
    addToDocument({a, b});
    select({a, b});
    ASSERT_TRUE(window().ui->actionAlignment_Tools->isEnabled());
    // Both squares are 10 wide and high, so lining up left edges and centres on b puts a's corner
    // exactly on b's, at (30, 50).
    pressThenOk<AlignToolsHelper>("AlignToolsHelper", [](AlignToolsHelper &d) {
        QTest::mouseClick(d.pbAlignLeft, Qt::LeftButton);
        QTest::mouseClick(d.pbAlignCenter, Qt::LeftButton);
    });
    window().ui->actionAlignment_Tools->trigger();
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_NEAR(a->bounds().x, 30.0f, 0.01f);
    EXPECT_NEAR(a->bounds().y, 50.0f, 0.01f);
    // A single undo has to take back both alignments, which fails if each button made its own
    // step.
    appState().undoManager->undo();
    EXPECT_NEAR(a->bounds().x, 0.0f, 0.01f);
    EXPECT_NEAR(a->bounds().y, 0.0f, 0.01f);
}

TEST_F(HelperRoads, CloseSelectedShapesWithToleranceClosesInOneStep)
{
    // The three lines run from (0, 0) round to (0, 0.5), which leaves a gap of 0.5 between the
    // ends. The 1 mm tolerance set below is wide enough to bridge it.
    PathShape *open = lineFrom(0, 0, 10, 0);
    open->verts.append(Vert(10, 10));
    open->verts.append(Vert(0, 0.5f));
    open->prims.append(Prim(Prim::Line, 1, 2));
    open->prims.append(Prim(Prim::Line, 2, 3));
    addToDocument({open});
    select({open});
    pressThenOk<CloseShapesWidget>("CloseShapesWidget", [](CloseShapesWidget &d) {
        QTest::keyClick(d.hsTolerance, Qt::Key_PageUp);
        QTest::keyClick(d.hsTolerance, Qt::Key_PageUp); // 1 mm
    });
    window().ui->actionClose_selected_shapes_with_tolerance->trigger();
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(appState().undoManager->undoName(), "Close Shapes");
    // The closed result is another shape that takes the place of the open one; undo returns the
    // same object.
    EXPECT_FALSE(inDocument(open));
    appState().undoManager->undo();
    EXPECT_TRUE(inDocument(open));
}

TEST_F(HelperRoads, TheMeasureToolOpensTheReadOutAndItsOkReturnsToSelect)
{
    PathShape *square = squareAt(0, 0, 20);
    addToDocument({square});
    window().selectTool(ToolMeasure);
    MeasureToolDialog *dialog = window().measureDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->setShape(square);
    EXPECT_EQ(dialog->lblArea->text(), "400.00 mm^2");
    EXPECT_EQ(dialog->lblClosedOpen->text(), "Closed");
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(window().canvas()->toolId, int(ToolSelection));
    EXPECT_FALSE(window().modelessDialogOpen());
    // Measuring edits nothing, so opening, reading and closing leave the history empty.
    EXPECT_EQ(undoDepth(), 0);
    // No event loop runs here to carry out the dialog's deferred deletion, so it is delivered by
    // hand; after that the window must no longer hold a pointer to it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window().measureDialog(), nullptr);

    // Choosing another tool closes it the same way, once.
    window().selectTool(ToolMeasure);
    ASSERT_NE(window().measureDialog(), nullptr);
    window().selectTool(ToolRect);
    // Closing by OK goes back to the selection tool, but closing through a tool change must leave
    // the newly chosen tool in place.
    EXPECT_EQ(window().canvas()->toolId, int(ToolRect));
    EXPECT_FALSE(window().modelessDialogOpen());
}
