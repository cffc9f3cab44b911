/*
 * Checks how the main window behaves while a modeless dialog is open and after it closes. Opening
 * one disables the menu bar and docks, and a further dialog is refused and deleted; closing runs
 * the callback and enables the window again. The measure and text-editing tests go through the
 * same mechanism by way of tools and actions, and check which tool the canvas holds before and
 * after. Deletions are deferred, so tests flush them before looking for pointers that should be
 * gone.
 */
#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "model/shapes/textshape.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/properties/measuretooldialog.h"
#include "ui/text/edittextdialog.h"
#include "ui/text/vttextedit.h"
#include "ui/tools/measure/measuretool.h"

#include "ui_mainwindow.h"

#include <QDialog>
#include <QDockWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Carries out pending deleteLater() calls at once. They normally wait for the event loop, which
// these tests don't run, so a deleted dialog would otherwise still exist when it is checked.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(MainWindowModeless, ASecondDialogIsRefusedAndGoneWhileTheFirstStays)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    auto *first = new QDialog(&window);
    // Starts at a value that is neither Rejected (0) nor Accepted (1), so the later comparison
    // proves that the callback ran.
    int firstClosed = -1;
    ASSERT_TRUE(window.showModelessDialog(first, [&](int result) { firstClosed = result; }));
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(window.menuBar()->isEnabled());
    EXPECT_TRUE(window.centralWidget()->isEnabled());
    EXPECT_TRUE(window.canvas()->isEnabled());

    // A guarded pointer turns null when the dialog is destroyed, which makes the deletion
    // observable without touching freed memory.
    QPointer<QDialog> second = new QDialog(&window);
    bool secondClosed = false;
    EXPECT_FALSE(window.showModelessDialog(second, [&](int) { secondClosed = true; }));
    EXPECT_EQ(window.openModelessDialog(), first);
    EXPECT_FALSE(window.menuBar()->isEnabled());
    flushDeletes();
    EXPECT_TRUE(second.isNull()); // the window deleted the refused one

    first->reject();
    EXPECT_EQ(firstClosed, int(QDialog::Rejected));
    // The refused dialog's callback must not run, neither at the refusal nor when the first dialog
    // closes.
    EXPECT_FALSE(secondClosed);
    EXPECT_FALSE(window.modelessDialogOpen());
    EXPECT_TRUE(window.menuBar()->isEnabled());
}

// The measure tool must not be handed a dialog the window refused: under the
// sanitizer a dialog the tool kept after its deletion is a use after free.
TEST(MainWindowModeless, TheMeasureToolGetsNoDialogWhileAnotherIsOpen)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    auto *other = new QDialog(&window);
    ASSERT_TRUE(window.showModelessDialog(other, {}));
    window.selectTool(ToolMeasure);
    // Destroys the refused read-out before the tool is examined, so a pointer the tool had kept
    // would be dangling by now.
    flushDeletes();
    auto *tool = dynamic_cast<MeasureTool *>(window.canvas()->tool.get());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->dialog, nullptr);
    EXPECT_EQ(window.measureDialog(), nullptr);
    EXPECT_EQ(window.openModelessDialog(), other);
    // Lets the tool handle a mouse move while it has no dialog to write to.
    QTest::mouseMove(window.canvas(), QPoint(40, 40));
    other->reject();
}

TEST(MainWindowModeless, TheMeasureToolLetsGoOfADialogTheUserClosed)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    window.selectTool(ToolMeasure);
    auto *tool = dynamic_cast<MeasureTool *>(window.canvas()->tool.get());
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->dialog, nullptr);
    // Closing the read-out returns the canvas to Select: the measure tool
    // goes, and nothing is left pointing at the dialog.
    window.measureDialog()->reject();
    flushDeletes();
    EXPECT_EQ(window.currentToolId(), int(ToolSelection));
    EXPECT_EQ(dynamic_cast<MeasureTool *>(window.canvas()->tool.get()), nullptr);
    EXPECT_FALSE(window.modelessDialogOpen());
    EXPECT_EQ(window.measureDialog(), nullptr);
    // The dialog and its tool are gone by now, so these moves would expose any part of the canvas
    // that still refers to them.
    QTest::mouseMove(window.canvas(), QPoint(40, 40));
    QTest::mouseMove(window.canvas(), QPoint(60, 50));
}

TEST(MainWindowModeless, EditTextNeedsATextFirstInTheSelection)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    PathShape *square = squareAt(0, 0);
    auto *text = new TextShape;
    text->setText("hello");
    // Order matters: the selection starts with the square, so Edit Text must do nothing although a
    // text is selected as well.
    addToDocument({square, text});
    window.setSelectionAndNotify({square, text});
    window.ui->actionEdit_Text->trigger();
    EXPECT_FALSE(window.modelessDialogOpen());
    EXPECT_EQ(window.currentToolId(), int(ToolSelection));
    EXPECT_FALSE(window.canvas()->viewLocked);
}

TEST(MainWindowModeless, WhileTheEditorIsOpenTheCanvasOnlyDragsAndZooms)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    auto *text = new TextShape;
    text->setText("hello");
    addToDocument({text});
    window.setSelectionAndNotify({text});
    window.ui->actionEdit_Text->trigger();
    ASSERT_NE(qobject_cast<EditTextDialog *>(window.openModelessDialog()), nullptr);
    EXPECT_EQ(window.currentToolId(), int(ToolViewDrag));
    EXPECT_TRUE(window.canvas()->viewLocked);
    EXPECT_TRUE(window.canvas()->isEnabled());

    // Delete would remove the text; only the zoom keys reach the view.
    QTest::keyClick(window.canvas(), Qt::Key_Delete);
    EXPECT_EQ(appState().document->shapeCount(), 1);
    // Copied before the key press, since the canvas field itself changes with the zoom.
    const float zoom = window.canvas()->zoom;
    QTest::keyClick(window.canvas(), Qt::Key_Plus);
    EXPECT_NE(window.canvas()->zoom, zoom);

    // The mouse still drags the view.
    EditWindow *canvas = window.canvas();
    // A fixed size keeps both mouse positions used below inside the canvas.
    canvas->resize(400, 300);
    const Point2 centre = canvas->viewCenter;
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // A move changes no button itself, hence NoButton, but it reports the left one as held, which
    // is what marks it as a drag.
    QMouseEvent drag(QEvent::MouseMove, QPointF(160, 130), canvas->mapToGlobal(QPointF(160, 130)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &drag);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(160, 130));
    EXPECT_FALSE(canvas->viewCenter == centre);

    // Closing the editor has to undo both restrictions: the view lock is released and the canvas
    // returns from dragging to Select.
    window.openModelessDialog()->reject();
    EXPECT_FALSE(window.canvas()->viewLocked);
    EXPECT_EQ(window.currentToolId(), int(ToolSelection));
}

// Closing enables every direct child, also one that was disabled before.
TEST(MainWindowModeless, ADockDisabledBeforeTheDialogComesBackEnabled)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    QDockWidget *laserDock = window.ui->dwLaser;
    // Re-enabling reaches the window's direct children, so the test first makes sure that the dock
    // is one.
    ASSERT_EQ(laserDock->parentWidget(), &window);
    laserDock->setEnabled(false);
    auto *dialog = new QDialog(&window);
    ASSERT_TRUE(window.showModelessDialog(dialog, window.centralWidget(), {}));
    // A second dock, which was enabled at the start, shows that opening the dialog does disable
    // docks.
    EXPECT_FALSE(window.ui->dwCuts->isEnabled());
    dialog->accept();
    EXPECT_TRUE(laserDock->isEnabled());
    EXPECT_TRUE(window.ui->dwCuts->isEnabled());
}
