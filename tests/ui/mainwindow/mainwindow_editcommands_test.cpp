/*
 * Runs the main window's edit commands on a live document and checks three traces of each: the
 * shapes, the selection and the undo history. Most tests build shapes with the fixture's helpers,
 * select them, note the undo depth, call one command and compare. A depth that grows by exactly
 * one means the command and its side effects undo together, while an unchanged depth means nothing
 * entered the history. Commands and checks meet in the global appState(), so the fixture stands
 * before any shape is added to the document.
 */
#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "model/document/appprefs.h"
#include "model/shapes/textshape.h"
#include "model/undo/undomanager.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/text/edittextdialog.h"
#include "ui/text/vttextedit.h"
#include "ui/widgets/qnumentry.h"

#include "ui_mainwindow.h"
#include "support/waitfor.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

// Which array the welded result joins, by the arrays of the two inputs.
TEST(MainWindowEditCommands, BooleanResultJoinsTheArrayThePartNames)
{
    // Says which input sits in an array. With Different both do, each in an array of its own.
    enum Arrays { FirstOnly, SecondOnly, Different };
    struct Case
    {
        const char *name;
        Arrays arrays;
        int operation; // 0 subtract, 1 intersection, 2 union
        int expected;  // 0 none, 1 the first shape's, 2 the second's
    };
    // Subtract keeps the first shape's array even when the second has another. Intersection and
    // union keep an array when only one input has one, but join none when the two inputs disagree.
    const Case cases[] = {
        {"first in an array, subtract", FirstOnly, 0, 1},
        {"first in an array, intersection", FirstOnly, 1, 1},
        {"first in an array, union", FirstOnly, 2, 1},
        {"second in an array, union", SecondOnly, 2, 2},
        {"two arrays, subtract", Different, 0, 1},
        {"two arrays, intersection", Different, 1, 0},
        {"two arrays, union", Different, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ActionsFixture fixture;
        MainWindow &window = fixture.window;
        // The squares overlap, so all three operations leave a shape to look at.
        PathShape *first = squareAt(0, 0, 10);
        PathShape *second = squareAt(5, 5, 10);
        addToDocument({first, second});
        // The tests are negated so that Different fills both pointers. FirstOnly leaves
        // secondArray null and SecondOnly leaves firstArray null.
        ArrayShape *firstArray = c.arrays != SecondOnly ? arrayOver({first}) : nullptr;
        ArrayShape *secondArray = c.arrays != FirstOnly ? arrayOver({second}) : nullptr;
        window.setSelectionAndNotify({first, second});
        // Read after the arrays and the selection are set up, so only the weld counts.
        const int depth = undoDepth();

        ASSERT_TRUE(window.booleanShapes(c.operation));
        // An ASSERT, because first() on an empty list is undefined. It leaves the whole test, so
        // later cases do not run either.
        ASSERT_EQ(window.selection().shapes.size(), 1);
        Shape *result = window.selection().shapes.first();
        // An expected value of 0 becomes nullptr. In "two arrays, union" the result must therefore
        // have no owning array although both inputs had one.
        ArrayShape *expected = c.expected == 1 ? firstArray : c.expected == 2 ? secondArray : nullptr;
        EXPECT_EQ(result->owningArray, expected);
        EXPECT_EQ(undoDepth(), depth + 1);
        EXPECT_EQ(appState().undoManager->undoName(), "Weld shapes");
    }
}

TEST(MainWindowEditCommands, ABooleanWithoutResultChangesNothing)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    PathShape *a = squareAt(0, 0, 10);
    PathShape *b = squareAt(50, 50, 10);
    addToDocument({a, b});
    window.setSelectionAndNotify({a, b});
    const int depth = undoDepth();
    EXPECT_FALSE(window.booleanShapes(1)); // two squares apart have no intersection
    // A weld that fails must not leave an empty undo step behind, and the selection must keep both
    // its shapes and their order.
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_EQ(window.selection().shapes, (QList<Shape *>{a, b}));
}

TEST(MainWindowEditCommands, DeletingALockedShapeExplainsItOnce)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    // The preference is the memory of "once": the command shows the box while it is true and
    // clears it, so the second round stays silent.
    appState().prefs->showLockedShapesWarning = true;
    AlertRecorder boxes;
    // The locked shape of round 0 is still there in round 1. The count goes 0 + 2 - 1 = 1, then 1
    // + 2 - 1 = 2, which is round + 1.
    for (int round = 0; round < 2; ++round) {
        PathShape *locked = squareAt(0, 0);
        locked->setLocked(true);
        PathShape *loose = squareAt(20, 0);
        addToDocument({locked, loose});
        window.setSelectionAndNotify({locked, loose});
        // The second round cuts.
        window.deleteSelection(round == 1);
        // The locked shape stays, the other goes.
        EXPECT_EQ(appState().document->shapeCount(), round + 1);
        if (round == 1) {
            EXPECT_EQ(appState().undoManager->undoName(), "Cut selection");
        }
    }
    // Also guards the first() below, which needs a recorded box.
    ASSERT_EQ(boxes.titles, QStringList{"Locked shapes"});
    EXPECT_EQ(boxes.texts.first(),
              "Some shapes in your selection are locked.\nTo delete, select the shapes, right-click, choose "
              "'Unlock Selected Shapes'\nThen you can delete them as usual.");
    EXPECT_FALSE(appState().prefs->showLockedShapesWarning);
}

TEST(MainWindowEditCommands, SelectOpenShapesDissolvesSingleChildGroupsInTheSameStep)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    PathShape *open = lineFrom(0, 0, 10, 0);
    GroupShape *group = groupOf({open});
    PathShape *closed = squareAt(20, 0);
    PathShape *looseOpen = lineFrom(0, 20, 10, 20);
    // The open line belongs to its group, so only the two loose shapes are added here.
    addToDocument({closed, looseOpen});
    const int depth = undoDepth();

    window.selectOpenShapes(false);
    EXPECT_EQ(window.selection().shapes, (QList<Shape *>{open, looseOpen}));
    // The group held a single child, so it is dissolved and the line can be selected by itself.
    EXPECT_EQ(open->parent, nullptr);
    // Dissolving the group and changing the selection share this one step.
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_EQ(appState().undoManager->undoName(), "Select open shapes");

    appState().undoManager->undo();
    // Compared by pointer: undo has to bring back the same group object, so a dissolved group must
    // stay alive while the history can still restore it.
    EXPECT_EQ(open->parent, group);
}

TEST(MainWindowEditCommands, SelectOpenShapesOnScanLayersSkipsLineAndImageLayers)
{
    // Declared before the fixture and so destroyed after it, because the shapes are given the
    // addresses of these settings.
    CutSetting line;  // the default layer cuts lines
    CutSetting fill;
    fill.subLayers[0].type = CutType_Fill;
    CutSetting image;
    image.subLayers[0].type = CutType_Image;
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    PathShape *onLine = lineFrom(0, 0, 10, 0, &line);
    PathShape *onFill = lineFrom(0, 10, 10, 10, &fill);
    PathShape *onImage = lineFrom(0, 20, 10, 20, &image);
    PathShape *noLayer = lineFrom(0, 30, 10, 30);
    addToDocument({onLine, onFill, onImage, noLayer});

    window.selectOpenShapes(true);
    // All four lines are open, so the layer alone decides. Fill passes, line and image drop out,
    // and a shape without a layer is kept.
    EXPECT_EQ(window.selection().shapes, (QList<Shape *>{onFill, noLayer}));
}

TEST(MainWindowEditCommands, UnlockReachesGroupMembersInOneNamedStep)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    PathShape *member = squareAt(0, 0);
    member->setLocked(true);
    GroupShape *group = groupOf({member});
    group->setLocked(true);
    PathShape *loose = squareAt(20, 0);
    loose->setLocked(true);
    addToDocument({loose});
    const int depth = undoDepth();

    // The member is not in the list; it can only be reached through its group.
    window.unlockShapes({group, loose}, true);
    EXPECT_FALSE(group->isLocked());
    EXPECT_FALSE(member->isLocked());
    EXPECT_FALSE(loose->isLocked());
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_EQ(appState().undoManager->undoName(), "Unlock Shapes");
    appState().undoManager->undo();
    EXPECT_TRUE(group->isLocked());
    EXPECT_TRUE(member->isLocked());
    EXPECT_TRUE(loose->isLocked());
}

// The warp and deform tools hold preview copies in the selection: no command
// may take them into the history.
TEST(MainWindowEditCommands, NoEditCommandRunsWhileTheToolRefusesThem)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    PathShape *a = squareAt(0, 0);
    PathShape *b = squareAt(5, 5);
    // Every command below has something it could change: a can be unlocked, b deleted, a and b
    // welded, and the open line selected. Otherwise the checks would pass without a refusal.
    a->setLocked(true);
    PathShape *open = lineFrom(0, 30, 10, 30);
    addToDocument({a, b, open});
    window.setSelectionAndNotify({a, b});
    // Installed last, so that the setup itself is not refused.
    installRefusingTool(window.canvas());
    const int depth = undoDepth();

    window.deleteSelection(false);
    EXPECT_FALSE(window.booleanShapes(2));
    window.selectOpenShapes(false);
    window.unlockShapes({a}, true);
    EXPECT_EQ(undoDepth(), depth);
    // Three shapes rule out both the delete and the weld; the lock and the selection checked next
    // cover the other two commands.
    EXPECT_EQ(appState().document->shapeCount(), 3);
    EXPECT_TRUE(a->isLocked());
    EXPECT_EQ(window.selection().shapes, (QList<Shape *>{a, b}));
}

TEST(MainWindowEditCommands, PositionLaserFallsBackToSelectAfterItsTimeOut)
{
    EXPECT_EQ(MainWindow::kPositionLaserTimeoutMs, 15000);
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    window.selectTool(ToolPositionLaser);
    EXPECT_EQ(window.toolTimeout(), 15000);
    window.selectTool(ToolSelection);
    // Zero means that no fallback is pending for this tool.
    EXPECT_EQ(window.toolTimeout(), 0);

    // Shortened, so the tick's fallback comes within the test.
    MainWindow::setPositionLaserTimeoutMs(20);
    // Selected again after the change, so that the tool starts with the short time.
    window.selectTool(ToolPositionLaser);
    EXPECT_EQ(window.currentToolId(), int(ToolPositionLaser));
    // qWaitFor runs the event loop, without which the tick could not arrive, and returns as soon
    // as the tool has changed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.currentToolId() == ToolSelection; }, kHangMs));
    // The time-out is static and outlives this window, so later tests need the normal value back.
    MainWindow::setPositionLaserTimeoutMs(MainWindow::kPositionLaserTimeoutMs);
}

TEST(MainWindowEditCommands, TheFilletRadiusIsMillimetresWhateverTheEntryShows)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    QNumEntry *entry = window.findChild<QNumEntry *>(QStringLiteral("sbRadius"));
    ASSERT_NE(entry, nullptr);
    // Mode 1 shows inches here: 0.5 in x 25.4 = 12.7 mm, the radius expected below.
    entry->setUnitMode(1);
    entry->setDisplayValue(0.5f);
    EXPECT_NEAR(window.filletRadius(), 12.7f, 1e-4f);
}

namespace {

// Needs a fixture first, since the shape goes straight into appState().document. The returned
// pointer lets the test watch the very shape the editor changes.
TextShape *documentText(const QString &string)
{
    auto *text = new TextShape;
    text->setText(string);
    appState().document->addShape(text, false);
    return text;
}

} // namespace

TEST(MainWindowEditCommands, TheTextEditorAddsOneStepOnOkAndNoneOnCancel)
{
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        ActionsFixture fixture;
        MainWindow &window = fixture.window;
        TextShape *text = documentText("before");
        window.setSelectionAndNotify({text});
        const int depth = undoDepth();

        ScriptedDialogs dialogs;
        window.ui->actionEdit_Text->trigger();
        // The cast gives null both when no dialog is open and when it is of another type.
        auto *editor = qobject_cast<EditTextDialog *>(window.openModelessDialog());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(dialogs.made(), QList<QByteArray>{"EditTextDialog"});
        // The editor changes the shape as the user types.
        editor->textEdit->selectAll();
        QTest::keyClicks(editor->textEdit, "after");
        // The shape has changed before either button is pressed, so Cancel has to put the old text
        // back.
        EXPECT_EQ(text->text, "after");
        EXPECT_TRUE(textQuickPreview);
        QTest::mouseClick(editor->buttonBox->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);

        EXPECT_FALSE(window.modelessDialogOpen());
        EXPECT_FALSE(textQuickPreview); // laid out in full
        EXPECT_EQ(text->text, accept ? "after" : "before");
        // Five typed letters still make one step on OK, and Cancel leaves none.
        EXPECT_EQ(undoDepth(), depth + (accept ? 1 : 0));
        EXPECT_EQ(window.currentToolId(), int(ToolSelection));
        EXPECT_FALSE(window.canvas()->viewLocked);
        if (accept) {
            // One undo goes back to "before", not to a half-typed text such as "afte".
            appState().undoManager->undo();
            EXPECT_EQ(text->text, "before");
        }
    }
}
