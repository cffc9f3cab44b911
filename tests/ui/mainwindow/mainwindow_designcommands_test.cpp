/*
 * Triggers the form's actions, and in one case sends a LaserEvent, then judges the command by what
 * it leaves behind: the selection, the name or depth of the undo stack, an alert or a progress
 * dialog. Shapes go into the document first and are then selected where a command works on the
 * selection. The recorders for alerts and progress dialogs must exist before the action that needs
 * them is triggered.
 */
#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "app/core/laserevent.h"
#include "support/fakeprogressdialogs.h"
#include "ui/layerlistpanel.h"
#include "ui/widgets/qnumentry.h"

#include "ui_mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

// The form's actions reach the commands with the window as their host.
TEST(MainWindowDesignCommands, SelectionActionsReachTheirCommands)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    PathShape *a = squareAt(0, 0);
    PathShape *b = squareAt(20, 0);
    addToDocument({a, b});

    window.ui->actionSelect_All->trigger();
    // QList compares in order, so the shapes must come in the order in which they were added.
    EXPECT_EQ(window.selection().shapes, (QList<Shape *>{a, b}));
    EXPECT_EQ(window.currentToolId(), 1);

    window.ui->actionLock_Selected_Shapes->trigger();
    EXPECT_TRUE(a->isLocked() && b->isLocked());
    EXPECT_EQ(appState().undoManager->undoName(), "Lock Shapes");
    window.ui->actionUnlock_Selected_Shapes->trigger();
    EXPECT_FALSE(a->isLocked());

    // With a selected out of a and b, inverting must leave just b.
    window.setSelectionAndNotify({a});
    window.ui->actionInvert_Selection->trigger();
    EXPECT_EQ(window.selection().shapes, QList<Shape *>{b});
}

TEST(MainWindowDesignCommands, SelectAllInADockNumberFieldSelectsItsText)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    addToDocument({squareAt(0, 0)});
    window.show();
    // The first show fits the window to the screen; wide enough, the dock
    // bar shows its padding field beside the full text options bar rather
    // than folding it away.
    window.resize(2400, 883);
    // Lets the show and the resize take effect before the loop asks which fields are visible.
    QCoreApplication::processEvents();
    QNumEntry *field = nullptr;
    for (QNumEntry *entry : window.findChildren<QNumEntry *>())
        if (!field && entry->isVisible() && entry->isEnabled())
            field = entry;
    ASSERT_NE(field, nullptr);
    QApplication::setActiveWindow(&window);
    field->setFocus();
    if (QApplication::focusWidget() != field)
        GTEST_SKIP() << "the offscreen platform gave no focus";
    auto *text = field->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    // Taking the focus may already have selected the text, and then the check after the trigger
    // would prove nothing.
    text->deselect();
    const int depth = undoDepth();
    window.ui->actionSelect_All->trigger();
    EXPECT_TRUE(text->hasSelectedText());
    // An unchanged depth and an empty selection show that the action stayed in the field and did
    // not select the square in the document.
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_TRUE(window.selection().shapes.isEmpty());
}

TEST(MainWindowDesignCommands, TheLayerListsEventSelectsTheChosenLayersShapes)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    CutSetting *layer = appState().defaultVectorCuts.at(3);
    PathShape *on = squareAt(0, 0, 10, layer);
    PathShape *off = squareAt(20, 0, 10, appState().defaultVectorCuts.at(4));
    for (Shape *s : {on, off})
        appState().document->addShape(s, true); // the layer list shows used layers
    window.layerList()->rebuildLayerTree();
    QTreeWidget *rows = window.layerList()->tvCutSettings;
    rows->clearSelection();
    // Tries one row at a time and asks the panel which layer it stands for. The matching row stays
    // selected on break; others are deselected again, so two rows are never selected together.
    // Without a match the ASSERT below stops the test.
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
        rows->topLevelItem(i)->setSelected(true);
        if (window.layerList()->selectedCutSetting() == layer)
            break;
        rows->topLevelItem(i)->setSelected(false);
    }
    ASSERT_EQ(window.layerList()->selectedCutSetting(), layer);
    LaserEvent::send(SelectLayerShapes);
    EXPECT_EQ(window.selection().shapes, QList<Shape *>{on});
}

TEST(MainWindowDesignCommands, CutAndCleanUpReachTheirCommands)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    // The squares are offset by 10 and 5 at size 20, so they overlap in part and the cut has
    // something to do.
    PathShape *rect = squareAt(0, 0, 20);
    PathShape *cutter = squareAt(10, 5, 20);
    addToDocument({rect, cutter});
    window.setSelectionAndNotify({rect, cutter});
    window.ui->actionCut_Shapes->trigger();
    EXPECT_EQ(appState().undoManager->undoName(), "Cut Shapes");
    // Takes the cut back, so that rect is whole again and the copy added below, made with the same
    // arguments, duplicates it.
    appState().undoManager->undo();

    window.setSelectionAndNotify({});
    PathShape *copy = squareAt(0, 0, 20);
    addToDocument({copy});
    {
        // Catches the alert that the command raises, and only within this block.
        AlertRecorder alerts(0);
        window.ui->actionDelete_Duplicate_Shapes->trigger();
        EXPECT_EQ(alerts.titles, QStringList{"Duplicates found"});
    }
    EXPECT_EQ(appState().undoManager->undoName(), "Delete shapes");
}

TEST(MainWindowDesignCommands, AutoGroupOpensItsProgressDialog)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    // Must stand before the trigger, so that the command's progress dialog is recorded here.
    FakeProgressDialogs dialogs;
    // A small square within a larger one gives an outer and an inner shape, which end up as one
    // group.
    addToDocument({squareAt(0, 0, 10), squareAt(3, 3, 4)});
    window.ui->actionAuto_Group->trigger();
    ASSERT_EQ(dialogs.dialogs.size(), 1u);
    EXPECT_EQ(dialogs.dialogs.front().label, "Computing Inner/Outer shapes...");
    EXPECT_EQ(appState().undoManager->undoName(), "Group shapes");
    // The new group replaces its members as the selection; the size is asserted before first() is
    // used.
    ASSERT_EQ(window.selection().shapes.size(), 1);
    EXPECT_EQ(window.selection().shapes.first()->type(), ShapeType::Group);
}
