/*
 * Drives the main window's tool dialogs from its actions, tool-bar buttons and typed values, then
 * checks the open dialog, the current tool, the canvas lock, the auto-save timer, the undo history
 * and the shapes left in the document. The tests share state through appState(), so loops over
 * cases build a new ToolDialogsFixture where a case needs an empty history. The usual order is
 * fixture, preferences, shapes, selection, trigger, typing, then OK or Cancel, because the dialogs
 * start from the preferences and selection found at opening. Previews are real shapes in the
 * document, so shape counts show them before anything is recorded for undo. After a close,
 * expectClosedAndRestored() compares the window with the state the fixture's constructor set up.
 */
#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "model/shapes/groupshape.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/job/pncdialog.h"
#include "ui/dialogs/properties/offsetdialog.h"
#include "ui/dialogs/properties/optimizeshapesdialog.h"
#include "ui/dialogs/properties/slotresizerdialog.h"
#include "ui/dialogs/shapes/gridarraydialog.h"
#include "ui/dialogs/shapes/radialarraydialog.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/tools/paths/slotresizertool.h"
#include "ui/widgets/qnumentry.h"

#include "ui_mainwindow.h"
#include "support/waitfor.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFile>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Follows the sibling chain from the document's first shape, so children of a group are left out
// while the source shapes of a virtual array still count. The list keeps document order, so
// comparing it with == checks identity and order together.
QList<Shape *> topLevel()
{
    QList<Shape *> out;
    for (Shape *s = appState().document->firstShape(); s; s = GroupShape::nextSibling(s))
        out.append(s);
    return out;
}

// Looks at the top level alone; an array nested in a group would not be counted.
int arraysInDocument()
{
    int n = 0;
    for (Shape *s : topLevel())
        n += s->type() == ShapeType::VirtualArray ? 1 : 0;
    return n;
}

// The window with auto-save on and a tool other than the dialogs' own, so
// a close that restores or resumes the wrong thing shows.
struct ToolDialogsFixture : ActionsFixture
{
    // The timer runs and ToolSelection is current before a dialog opens. That gives the later
    // checks a baseline: timer id 0 means a dialog has stopped it, and a non-zero id after closing
    // means it was started again.
    ToolDialogsFixture()
    {
        appState().prefs->autoSaveSeconds = 60;
        window.startAutoSaveTimer();
        window.selectTool(ToolSelection);
    }
    // The modifiers reader is global, so a faked Ctrl would carry over into the next test.
    // Clearing it in the destructor also covers a test that an ASSERT ends early.
    ~ToolDialogsFixture() { setKeyboardModifiersReader(nullptr); }

    QDialog *open() const { return window.openModelessDialog(); }
    // A 10 mm square at the origin, in the document and selected.
    PathShape *selectNewSquare()
    {
        PathShape *square = squareAt(0, 0);
        addToDocument({square});
        window.setSelectionAndNotify({square});
        return square;
    }
    // Holds for tests that leave ToolSelection current before they open a dialog, since that is
    // the tool expected back. The label names the case in a failure message when the call sits in
    // a loop.
    void expectClosedAndRestored(const char *what)
    {
        EXPECT_FALSE(window.modelessDialogOpen()) << what;
        EXPECT_EQ(window.currentToolId(), int(ToolSelection)) << what;
        EXPECT_FALSE(window.canvas()->viewLocked) << what;
        EXPECT_NE(window.autoSaveTimerId(), 0) << what;
        EXPECT_TRUE(window.menuBar()->isEnabled()) << what;
    }
    // Records the class name of each dialog made and can answer one from a script. As a member of
    // the derived part it is destroyed before the base part of the fixture.
    ScriptedDialogs dialogs;
};

// The user types the counts into the grid array's boxes.
void typeInto(QSpinBox *box, int value)
{
    // Selecting the old text first makes the typed digits replace it; otherwise they would be
    // inserted into the old number. Keys arrive one by one, so 50 is entered as 5 and then 0.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
}

// Columns are typed before rows, so the dialog passes through the new column count with the old
// row count before it reaches the final grid.
void typeCounts(GridArrayDialog &dialog, int cols, int rows)
{
    for (auto [box, value] : {std::pair{dialog.sbCols, cols}, std::pair{dialog.sbRows, rows}}) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(value));
    }
}

} // namespace

// Each of the four opens modeless over a locked canvas with the widgets its
// command keeps, and a cancel leaves the design and the tool as they were.
TEST(MainWindowToolDialogs, EachOpensOverTheCanvasAndACancelChangesNothing)
{
    struct Case
    {
        const char *action;
        // A QByteArray compares by content, where two plain char pointers would compare addresses.
        QByteArray dialogClass;
        // The tool id expected while the dialog is open, not the one restored afterwards.
        int tool;
        bool laserDockKept;
        // Left empty for the two dialogs whose preview is not exercised here; an empty function
        // skips that step.
        std::function<void(QDialog &)> preview; // what the user saw before cancelling
    };
    const Case cases[] = {
        {"actionOffset", "OffsetDialog", ToolViewDrag, false, {}},
        {"actionGrid_Array", "GridArrayDialog", ToolViewDrag, true,
         [](QDialog &d) { typeCounts(static_cast<GridArrayDialog &>(d), 3, 2); }},
        {"actionCircularArray", "RadialArrayDialog", ToolViewDrag, true,
         [](QDialog &d) { typeInto(static_cast<RadialArrayDialog &>(d).sbCopies, 4); }},
        {"actionResize_Slots", "SlotResizerDialog", ToolSlotResizer, false, {}},
    };
    for (const Case &c : cases) {
        // A fixture per case starts with no dialogs recorded and no undo steps, which the made()
        // and canUndo() checks rely on.
        ToolDialogsFixture f;
        MainWindow &window = f.window;
        PathShape *a = squareAt(0, 0);
        PathShape *b = squareAt(20, 0);
        addToDocument({a, b});
        window.setSelectionAndNotify({a, b});
        window.findChild<QAction *>(QString::fromLatin1(c.action))->trigger();

        QDialog *dialog = f.open();
        ASSERT_NE(dialog, nullptr) << c.action;
        // The window hands back a plain QDialog pointer, so the meta object is asked for the class
        // it really is.
        EXPECT_EQ(QByteArray(dialog->metaObject()->className()), c.dialogClass) << c.action;
        EXPECT_EQ(f.dialogs.made(), QList<QByteArray>{c.dialogClass}) << c.action;
        EXPECT_EQ(dialog->parent(), &window) << c.action;
        EXPECT_EQ(window.currentToolId(), c.tool) << c.action;
        EXPECT_TRUE(window.canvas()->viewLocked) << c.action;
        EXPECT_EQ(window.autoSaveTimerId(), 0) << c.action;
        EXPECT_FALSE(window.menuBar()->isEnabled()) << c.action;
        // The menu bar is off but the central widget stays on, so the canvas under the dialog can
        // still be used.
        EXPECT_TRUE(window.centralWidget()->isEnabled()) << c.action;
        EXPECT_EQ(window.ui->dwLaser->isEnabled(), c.laserDockKept) << c.action;
        if (c.preview) {
            c.preview(*dialog);
            // Two squares went in, so a count above 2 means the preview shapes are in the document
            // itself and a cancel has to take them out again.
            EXPECT_GT(appState().document->shapeCount(), 2) << c.action;
        }

        // Objects released with deleteLater() go when an event loop handles the request, and none
        // runs between these lines. The deletions are therefore delivered by hand before the
        // document is compared.
        dialog->reject();
        // Escape's preview copies go with the dialog, right after it closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.expectClosedAndRestored(c.action);
        EXPECT_EQ(topLevel(), (QList<Shape *>{a, b})) << c.action;
        // A virtual preview links its sources to the new array; after a cancel no such link may
        // stay behind.
        EXPECT_EQ(a->owningArray, nullptr) << c.action;
        EXPECT_FALSE(appState().undoManager->canUndo()) << c.action;
    }
}

// The one fault all openers share: a refused dialog must not overwrite the
// tool the open one restores, nor touch the timer or the canvas.
TEST(MainWindowToolDialogs, NoOpenerChangesAnythingWhileAnotherDialogIsOpen)
{
    ToolDialogsFixture f;
    MainWindow &window = f.window;
    PathShape *a = squareAt(0, 0);
    PathShape *member = squareAt(20, 0);
    addToDocument({a, member});
    // Gives the member an owning array, so that Edit Array would have something to open, while the
    // first square stays loose for the other openers.
    arrayOver({member});
    window.setSelectionAndNotify({a});
    // Calling the slots by name bypasses the enabled state of their actions, so a refusal seen
    // below comes from the opener itself and not from a greyed-out action.
    QMetaObject::invokeMethod(&window, "on_actionPnCWizard_triggered");
    QDialog *wizard = f.open();
    ASSERT_NE(qobject_cast<PnCDialog *>(wizard), nullptr);
    // Read while the wizard is open, because a refused opener that still switched tools would show
    // as a difference from this value.
    const int toolWhileOpen = window.currentToolId();

    // The canvas stays usable under the wizard: its context menu offers
    // Edit Array for the member.
    window.setSelectionAndNotify({member});
    QMetaObject::invokeMethod(&window, "on_actionEdit_Array_triggered");
    window.setSelectionAndNotify({a});
    for (const char *action : {"actionOffset", "actionGrid_Array", "actionCircularArray", "actionResize_Slots",
                               "actionCenter_Finder"})
        QMetaObject::invokeMethod(&window, (QByteArray("on_") + action + "_triggered").constData());
    // The wizard's own opener is tried too: it must neither replace the open wizard nor make a
    // second one.
    QMetaObject::invokeMethod(&window, "on_actionPnCWizard_triggered");
    EXPECT_EQ(f.open(), wizard);
    // A single entry shows that the refused dialogs were not even constructed, which is stricter
    // than finding the same dialog still open.
    EXPECT_EQ(f.dialogs.made(), QList<QByteArray>{"PnCDialog"});
    EXPECT_EQ(window.currentToolId(), toolWhileOpen);
    EXPECT_EQ(window.autoSaveTimerId(), 0);

    wizard->reject();
    f.expectClosedAndRestored("wizard");
}

// The user types an inch distance over the live preview and clicks OK: the
// preview goes, the preferences hold millimetres and the offset is one step.
TEST(MainWindowToolDialogs, OffsetWritesTheDialogsChoiceInMillimetresAndOffsetsOnAccept)
{
    ToolDialogsFixture f;
    MainWindow &window = f.window;
    // The units are shared application state and are put back once the dialog has closed. Mode 2
    // makes the distance box read inches, as the typed 0.1 becoming 2.54 mm shows.
    const int savedUnits = appState().deviceUnits.mode;
    appState().deviceUnits.setMode(2);
    // Corner choice 2 must come up as the mitered radio button and be written back unchanged on
    // OK.
    appState().prefs->offsetCorners = 2;
    appState().prefs->offsetSelectOutput = true;
    PathShape *square = f.selectNewSquare();
    // A hidden widget cannot take the keyboard focus, so the window is shown before anything is
    // typed.
    window.show();
    window.ui->actionOffset->trigger();
    auto *dialog = qobject_cast<OffsetDialog *>(f.open());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->rbMiteredCorner->isChecked());
    EXPECT_TRUE(dialog->cbSelectResult->isChecked());
    dialog->sbDistance->setFocus();
    dialog->sbDistance->selectAll();
    QTest::keyClicks(dialog->sbDistance, QStringLiteral("0.1")); // 2.54 mm
    // The preview is not finished when the keys have been sent. Waiting keeps the event loop
    // running until nothing is pending, and kHangMs bounds the wait so a stuck preview fails
    // instead of hanging.
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return !dialog->previewPending(); }, kHangMs));
    // Kept from before OK so that the selected result can be compared with it by address: the same
    // pointer means the preview was recorded and not computed a second time.
    Shape *preview = dialog->firstPreview;
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(topLevel(), (QList<Shape *>{square, preview}));
    EXPECT_EQ(window.autoSaveTimerId(), 0); // no backup while the preview is in the design
    EXPECT_FALSE(appState().undoManager->canUndo());

    // OK records the finished preview itself, computed once.
    QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    appState().deviceUnits.setMode(savedUnits);
    f.expectClosedAndRestored("offset");
    const AppPrefs &prefs = *appState().prefs;
    // 0.1 inch times 25.4 is 2.54 mm, so the stored value does not depend on the units the user
    // typed in.
    EXPECT_NEAR(prefs.offsetDistance, 2.54f, 1e-4f);
    EXPECT_EQ(prefs.offsetCorners, 2);
    EXPECT_TRUE(prefs.offsetSelectOutput);
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Offset shapes"));
    ASSERT_EQ(topLevel().size(), 2);
    ASSERT_EQ(window.selection().shapes.size(), 1);
    EXPECT_EQ(window.selection().shapes.first(), preview);
    // The offset adds its distance on both sides: 10 + 2 * 2.54 = 15.08 mm.
    EXPECT_NEAR(window.selection().shapes.first()->bounds().width, 10.0f + 2 * 2.54f, 0.01f);
    appState().undoManager->undo();
    EXPECT_EQ(topLevel(), (QList<Shape *>{square}));
}

// With Ctrl held the action reads the stored preferences and offsets at once, so nothing is
// opened, locked or restored.
TEST(MainWindowToolDialogs, CtrlOffsetRepeatsTheStoredOffsetWithoutADialog)
{
    ToolDialogsFixture f;
    MainWindow &window = f.window;
    f.selectNewSquare();
    AppPrefs &prefs = *appState().prefs;
    // Direction 0 grows the square here. With 1 mm on each side its width goes from 10 to 12 mm,
    // which the last check expects.
    prefs.offsetDirection = 0;
    prefs.offsetDistance = 1.0f;
    prefs.offsetCorners = 2;
    // The window asks this reader for the modifiers, so no key has to be held. It must be in place
    // before the trigger.
    setKeyboardModifiersReader([] { return Qt::KeyboardModifiers(Qt::ControlModifier); });
    window.ui->actionOffset->trigger();
    EXPECT_TRUE(f.dialogs.made().isEmpty());
    EXPECT_FALSE(window.modelessDialogOpen());
    EXPECT_EQ(window.currentToolId(), int(ToolSelection));
    EXPECT_EQ(undoDepth(), 1);
    // The repeated offset has its own undo name, different from the "Offset shapes" recorded by
    // the dialog.
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Offset"));
    ASSERT_EQ(topLevel().size(), 2);
    EXPECT_NEAR(topLevel().last()->bounds().width, 12.0f, 0.01f);
}

// Every closing case of the grid dialog, creating and editing, virtual and
// plain, down to the one-by-one grids.
TEST(MainWindowToolDialogs, GridArrayRecordsEachCaseUnderItsName)
{
    struct Case
    {
        const char *name;
        bool editExisting; // a virtual array over the square, two columns
        bool virtualMode;
        int cols, rows;
        bool group;             // "GridArray_GroupResults"
        QString undoName;       // empty: nothing recorded
        int arraysAfter;
        // Array sources stay at the top level, so a virtual array gives square plus array, 2. A
        // plain 3 x 1 gives the square and two copies, 3, or a single group when grouped.
        int topLevelAfter;      // shapes at the top of the document
        // 1 for the edits, where undo must bring back the array that existed before, and 0 where
        // the array was new.
        int arraysAfterUndo;
    };
    const Case cases[] = {
        {"virtual create", false, true, 3, 1, true, "Create Grid Array", 1, 2, 0},
        {"virtual create 1 x 1", false, true, 1, 1, true, "", 0, 1, 0},
        {"plain create, grouped", false, false, 3, 1, true, "Create Grid Array", 0, 1, 0},
        {"plain create", false, false, 3, 1, false, "Create Grid Array", 0, 3, 0},
        {"virtual edit", true, true, 4, 1, true, "Edit Grid Array", 1, 2, 1},
        {"virtual edit to 1 x 1", true, true, 1, 1, true, "Remove Array Shapes", 0, 1, 1},
        {"plain edit", true, false, 3, 1, false, "Edit and Flatten Grid Array", 0, 3, 1},
    };
    for (const Case &c : cases) {
        ToolDialogsFixture f;
        MainWindow &window = f.window;
        // The preferences are set after the fixture exists and before the dialog opens, since it
        // takes its starting choices from them.
        appState().prefs->gridArrayGroupResults = c.group;
        appState().prefs->gridArraySelectResults = true;
        appState().prefs->mirrorX = true;
        PathShape *square = squareAt(0, 0);
        addToDocument({square});
        // Setting up the array must leave no undo step, because the depth of 1 checked after OK is
        // meant to count the edit alone.
        ArrayShape *existing = c.editExisting ? arrayOver({square}) : nullptr;
        window.setSelectionAndNotify({square});
        // The Modifiers tool bar's button, as the user reaches it.
        window.show();
        // The lookup gives null when the action is not on that tool bar, so the check also proves
        // the button is there.
        auto *button = window.ui->tbBoolTools->widgetForAction(window.ui->actionGrid_Array);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        auto *dialog = qobject_cast<GridArrayDialog *>(f.open());
        ASSERT_NE(dialog, nullptr) << c.name;
        EXPECT_EQ(dialog->isEditing, c.editExisting) << c.name;
        EXPECT_EQ(dialog->editedArray, existing) << c.name;
        // Space toggles the box, so it is pressed only when the state differs from the case;
        // pressing it regardless would flip boxes that are already right.
        if (dialog->cbVirtualArray->isChecked() != c.virtualMode) {
            dialog->cbVirtualArray->setFocus();
            QTest::keyClick(dialog->cbVirtualArray, Qt::Key_Space);
        }
        typeCounts(*dialog, c.cols, c.rows);
        // Must exist before the click on OK, because the question comes up during that click. It
        // lives for one case, so titles from earlier cases are not counted.
        AlertRecorder boxes; // a 1 x 1 virtual array is asked about: Yes
        QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(boxes.titles.size(), c.virtualMode && c.cols == 1 && c.rows == 1 ? 1 : 0) << c.name;

        f.expectClosedAndRestored(c.name);
        UndoManager &undo = *appState().undoManager;
        // An empty name in the table stands for no step at all: creating a virtual 1 x 1 leaves
        // the lone square and nothing to undo.
        EXPECT_EQ(undo.canUndo(), !c.undoName.isEmpty()) << c.name;
        if (undo.canUndo()) {
            EXPECT_EQ(undoDepth(), 1) << c.name;
            EXPECT_EQ(undo.undoName(), c.undoName) << c.name;
        }
        EXPECT_EQ(arraysInDocument(), c.arraysAfter) << c.name;
        EXPECT_EQ(topLevel().size(), c.topLevelAfter) << c.name;
        if (c.virtualMode && c.arraysAfter == 1) {
            // The array sits after its source square in document order, so it is the last
            // top-level shape. The check on arraysAfter just above makes the cast valid.
            auto *array = static_cast<ArrayShape *>(topLevel().last());
            EXPECT_EQ(array->settings.numCols, c.cols) << c.name;
            EXPECT_EQ(square->owningArray, array) << c.name;
            if (!c.editExisting) {
                // The mirrorX preference switched on above must be remembered by a newly created
                // array; an edited one is not checked for it.
                EXPECT_EQ(array->mirrorXMemory, 1) << c.name;
            }
        }
        // One side is turned into a std::string so that the text is compared and not the two
        // pointers.
        if (c.name == std::string("virtual edit to 1 x 1")) {
            EXPECT_EQ(square->owningArray, nullptr) << c.name;
        }
        if (c.group && !c.virtualMode) {
            ASSERT_EQ(topLevel().first()->type(), ShapeType::Group) << c.name;
            // The original square moves into the group with its two copies, which makes 3 children
            // and leaves the group alone at the top level.
            EXPECT_EQ(static_cast<GroupShape *>(topLevel().first())->childCount(), 3) << c.name;
        }

        if (undo.canUndo()) {
            undo.undo();
            EXPECT_EQ(arraysInDocument(), c.arraysAfterUndo) << c.name;
            // The square is always back, plus the array if there was one: 1 + 0 after undoing a
            // creation, 1 + 1 after undoing an edit.
            EXPECT_EQ(topLevel().size(), 1 + c.arraysAfterUndo) << c.name;
            if (existing) {
                // Undo must return the same array object, linked to the square again and with the
                // two columns it had before the edit.
                EXPECT_EQ(square->owningArray, existing) << c.name;
                EXPECT_EQ(existing->settings.numCols, 2) << c.name;
            }
        }
    }
}

// Grid Array and Circular Array create new arrays on loose shapes, but with an array member
// selected they lead to the same editor as Edit Array.
TEST(MainWindowToolDialogs, GridAndCircularOnAnArrayMemberOpenTheArrayEditor)
{
    for (const char *action : {"actionGrid_Array", "actionCircularArray", "actionEdit_Array"}) {
        ToolDialogsFixture f;
        MainWindow &window = f.window;
        PathShape *member = squareAt(0, 0);
        PathShape *loose = squareAt(30, 0);
        addToDocument({member, loose});
        ArrayShape *array = arrayOver({member});
        // The loose square comes first in the selection, so the array has to be found through a
        // later shape.
        window.setSelectionAndNotify({loose, member});
        window.findChild<QAction *>(QString::fromLatin1(action))->trigger();
        auto *dialog = qobject_cast<GridArrayDialog *>(f.open());
        ASSERT_NE(dialog, nullptr) << action;
        EXPECT_TRUE(dialog->isEditing) << action;
        EXPECT_EQ(dialog->editedArray, array) << action;
        EXPECT_EQ(dialog->arrayShape, array) << action;
        EXPECT_TRUE(dialog->cbVirtualArray->isChecked()) << action;
        EXPECT_EQ(dialog->sbCols->value(), 2) << action;
        // Editing switches the laser dock off, whereas creating a grid or circular array leaves it
        // usable.
        EXPECT_FALSE(window.ui->dwLaser->isEnabled()) << action;
        EXPECT_EQ(window.currentToolId(), int(ToolViewDrag)) << action;
        // A cancelled edit puts the settings back.
        array->settings.numCols = 5;
        // The 5 was written straight into the array and not through the dialog, so a return to 2
        // has to come from settings the dialog kept when it opened.
        dialog->reject();
        EXPECT_EQ(array->settings.numCols, 2) << action;
        EXPECT_EQ(arraysInDocument(), 1) << action;
        f.expectClosedAndRestored(action);
    }
    // Nothing of an array selected: the editor does not open.
    ToolDialogsFixture f;
    PathShape *loose = squareAt(0, 0);
    addToDocument({loose});
    f.window.setSelectionAndNotify({loose});
    f.window.ui->actionEdit_Array->trigger();
    EXPECT_FALSE(f.window.modelessDialogOpen());
    EXPECT_EQ(f.window.currentToolId(), int(ToolSelection));
}

// With the last shape as centre, that shape is neither copied nor selected afterwards; without it,
// all three squares are sources.
TEST(MainWindowToolDialogs, CircularArraySelectsTheOriginalsButTheCentreAndTheCopies)
{
    struct Case
    {
        bool useLastAsCenter, group;
        int selected; // shapes selected after
        int topLevel;
    };
    // The copy count includes the source. Two copies of two sources add 2 shapes: 5 at the top, 4
    // selected without the centre. Three sources add 3: 6 and 6. Grouped, the sources and copies
    // become one shape beside the centre: 2 at the top.
    for (const Case &c : {Case{true, false, 4, 5}, Case{false, false, 6, 6}, Case{true, true, 1, 2}}) {
        ToolDialogsFixture f;
        MainWindow &window = f.window;
        AppPrefs &prefs = *appState().prefs;
        prefs.radialArrayUseLastAsCenter = c.useLastAsCenter;
        prefs.radialArraySelectResults = true;
        prefs.radialArrayGroupResults = c.group;
        PathShape *a = squareAt(0, 0);
        PathShape *b = squareAt(20, 0);
        PathShape *centre = squareAt(40, 0);
        addToDocument({a, b, centre});
        window.setSelectionAndNotify({a, b, centre});
        window.ui->actionCircularArray->trigger();
        auto *dialog = qobject_cast<RadialArrayDialog *>(f.open());
        ASSERT_NE(dialog, nullptr);
        // Two copies round the full circle: one beside each source.
        typeInto(dialog->sbCopies, 2);
        // Fetched before OK closes the dialog. Finding these same pointers in the selection
        // afterwards shows that the previewed copies were kept and not made again.
        const QList<Shape *> copies = dialog->results();
        ASSERT_EQ(copies.size(), c.useLastAsCenter ? 2 : 3);
        QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);

        f.expectClosedAndRestored("circular");
        EXPECT_EQ(undoDepth(), 1);
        EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Create Circular Array"));
        EXPECT_EQ(topLevel().size(), c.topLevel);
        const QList<Shape *> &selected = window.selection().shapes;
        if (!c.group) {
            ASSERT_EQ(selected.size(), c.selected);
            EXPECT_EQ(selected.contains(centre), !c.useLastAsCenter);
            for (Shape *copy : copies)
                EXPECT_TRUE(selected.contains(copy));
        }
        appState().undoManager->undo();
        EXPECT_EQ(topLevel(), (QList<Shape *>{a, b, centre}));
    }
}

// The tool works on a record that belongs to the dialog, so the two lifetimes are tied: the tool
// must not keep the pointer once the dialog has gone.
TEST(MainWindowToolDialogs, ResizeSlotsHandsTheToolTheDialogsRecordBeforeShowing)
{
    ToolDialogsFixture f;
    MainWindow &window = f.window;
    PathShape *a = f.selectNewSquare();
    window.ui->actionResize_Slots->trigger();
    auto *dialog = qobject_cast<SlotResizerDialog *>(f.open());
    ASSERT_NE(dialog, nullptr);
    auto *tool = dynamic_cast<SlotResizerTool *>(window.canvas()->tool.get());
    ASSERT_NE(tool, nullptr);
    // Compares addresses, since a tool holding a copy would miss the values the user changes in
    // the dialog.
    EXPECT_EQ(tool->settings, &dialog->slotResizer);
    EXPECT_EQ(dialog->slotResizer.shapes, (QList<Shape *>{a}));
    // Nothing of the square is 2 mm: OK adds no step.
    dialog->accept();
    f.expectClosedAndRestored("resize slots");
    // The tool that read the record went with the dialog (it is not read:
    // the window deleted it); any resizer left reads no record.
    const auto *after = dynamic_cast<SlotResizerTool *>(window.canvas()->tool.get());
    // Either outcome is fine: a different kind of tool is current, or a resizer that has no record
    // to read.
    EXPECT_TRUE(after == nullptr || after->settings == nullptr);
    EXPECT_EQ(topLevel(), (QList<Shape *>{a}));
    EXPECT_FALSE(appState().undoManager->canUndo());
}

// A 3 mm wide slot in a 30 x 20 outline: Apply resizes it to 5 mm as one
// step and works on from the result; OK then commits what changed since.
TEST(MainWindowToolDialogs, ResizeSlotsCommitsApplyAndOkAsOneStepEach)
{
    ToolDialogsFixture f;
    MainWindow &window = f.window;
    // The remembered sizes outlive the dialog and the test, so they are reset here and again at
    // the end to keep tests independent of their order.
    SlotResizerDialog::remembered() = {};
    // The slot runs from x = 13.5 to 16.5, 3 mm wide around x = 15, and reaches down from the top
    // edge at y = 20 to y = 10.
    PathShape *outline = linePath(nullptr,
                                  {{0, 0}, {30, 0}, {30, 20}, {16.5f, 20}, {16.5f, 10}, {13.5f, 10}, {13.5f, 20},
                                   {0, 20}},
                                  true);
    addToDocument({outline});
    window.setSelectionAndNotify({outline});
    window.show();
    window.ui->actionResize_Slots->trigger();
    auto *dialog = qobject_cast<SlotResizerDialog *>(f.open());
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->rbSlotWidth, Qt::LeftButton);
    dialog->sbOldSize->setValue(3.0);
    dialog->sbNewSize->setValue(5.0);
    // The single match is the 3 mm gap between the two walls; no other part of the outline counts
    // as a slot of that width.
    EXPECT_EQ(dialog->slotResizer.matches.size(), 1);

    QTest::mouseClick(dialog->pbApply, Qt::LeftButton);
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Resize Slots"));
    ASSERT_EQ(topLevel().size(), 1);
    Shape *applied = topLevel().first();
    // Apply swaps in a new shape and leaves the outline object unchanged, which lets undo put the
    // original pointer back.
    EXPECT_NE(applied, outline);
    EXPECT_EQ(window.selection().shapes, (QList<Shape *>{applied}));
    // The dialog's record must move on to the new shape, or the OK below would work on one that
    // has left the document.
    EXPECT_EQ(dialog->slotResizer.shapes, (QList<Shape *>{applied}));
    ASSERT_EQ(applied->type(), ShapeType::Path);
    const VertList &verts = static_cast<PathShape *>(applied)->verts;
    ASSERT_EQ(verts.size(), 8);
    // Vertex 3 was the wall at 16.5 and vertex 6 the one at 13.5. Half of 5 mm on each side of 15
    // gives 17.5 and 12.5.
    EXPECT_NEAR(verts[3].x, 17.5f, 1e-3f); // the walls 2.5 mm either side of 15
    EXPECT_NEAR(verts[6].x, 12.5f, 1e-3f);
    // The old size is still 3 while the slot now measures 5, so nothing matches until the box is
    // changed.
    EXPECT_TRUE(dialog->slotResizer.matches.isEmpty());

    dialog->sbOldSize->setValue(5.0);
    dialog->sbNewSize->setValue(4.0);
    QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    f.expectClosedAndRestored("resize slots");
    // OK adds a second step for the change from 5 to 4 mm and does not merge it into the step from
    // Apply.
    EXPECT_EQ(undoDepth(), 2);
    ASSERT_EQ(topLevel().size(), 1);
    // Resizing moves the slot walls and not the outer edges, so the outline stays 30 mm wide.
    EXPECT_NEAR(topLevel().first()->bounds().width, 30.0f, 1e-3f);
    // The values are kept for the next opening, once the dialog is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FLOAT_EQ(SlotResizerDialog::remembered().oldSize, 5.0f);
    EXPECT_FLOAT_EQ(SlotResizerDialog::remembered().newSize, 4.0f);
    appState().undoManager->undo();
    appState().undoManager->undo();
    EXPECT_EQ(topLevel(), (QList<Shape *>{outline}));
    SlotResizerDialog::remembered() = {};
}

// Optimize Selected Shapes runs the real dialog over tool 17: OK keeps the
// run as one step, Cancel leaves the design and the history as they were.
TEST(MainWindowToolDialogs, OptimizeSelectedShapesKeepsOneStepOnOkAndNoneOnCancel)
{
    for (int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        ToolDialogsFixture f;
        MainWindow &window = f.window;
        PathShape *square = f.selectNewSquare();
        int toolWhileOpen = -1;
        QString counts;
        // The answer is registered before the trigger because it runs while the trigger is still
        // under way. It fills the captured locals, which are checked once the trigger has
        // returned.
        f.dialogs.answer("OptimizeShapesDialog", [&](QDialog &d) {
            // The cast holds because the answer is registered under this class name.
            auto &dialog = static_cast<OptimizeShapesDialog &>(d);
            toolWhileOpen = window.canvas()->toolId;
            // The sliders are moved before the label is read, so the text reflects a run with
            // these values.
            dialog.hsLineFit->setValue(20);
            dialog.hsArcFit->setValue(30);
            counts = dialog.lblResults->text();
            return result;
        });
        // Triggering a disabled action does nothing, so it is enabled by hand to make sure the
        // dialog is reached.
        window.ui->actionOptimize_selected_shapes->setEnabled(true);
        window.ui->actionOptimize_selected_shapes->trigger();
        EXPECT_EQ(toolWhileOpen, 17);
        EXPECT_TRUE(counts.startsWith(QStringLiteral("4 points  -=>  "))) << counts.toStdString();
        EXPECT_EQ(window.currentToolId(), int(ToolSelection));
        if (result == QDialog::Accepted) {
            EXPECT_EQ(undoDepth(), 1);
            EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Smooth / Optimize shapes"));
            // OK replaces the square with a new shape: the count stays 1 but the original pointer
            // is gone.
            EXPECT_FALSE(topLevel().contains(square));
            EXPECT_EQ(topLevel().size(), 1);
        } else {
            EXPECT_FALSE(appState().undoManager->canUndo());
            EXPECT_EQ(topLevel(), (QList<Shape *>{square}));
        }
    }
}

// Flattening applies to one array at a time. It turns the sources and generated copies into
// ordinary shapes and drops the array shape itself.
TEST(MainWindowToolDialogs, FlattenTurnsOneArrayIntoShapesAsOneStep)
{
    ToolDialogsFixture f;
    MainWindow &window = f.window;
    PathShape *member = squareAt(0, 0);
    PathShape *other = squareAt(0, 30);
    addToDocument({member, other});
    ArrayShape *array = arrayOver({member});
    ArrayShape *second = arrayOver({other});

    // Members of two arrays: nothing.
    window.setSelectionAndNotify({member, other});
    window.ui->actionFlatten_Array->trigger();
    EXPECT_FALSE(appState().undoManager->canUndo());

    window.setSelectionAndNotify({member});
    window.ui->actionFlatten_Array->trigger();
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Flatten Virtual Grid Array"));
    EXPECT_EQ(arraysInDocument(), 1); // the other array stays
    EXPECT_FALSE(topLevel().contains(array));
    // A source that still pointed at the removed array would be treated as a member by later
    // commands.
    EXPECT_EQ(member->owningArray, nullptr);
    EXPECT_EQ(topLevel().size(), 4); // member, other, its array, one copy

    appState().undoManager->undo();
    EXPECT_TRUE(topLevel().contains(array));
    EXPECT_TRUE(topLevel().contains(second));
    // Member, other and the two arrays make 4, the same number as after flattening, so the
    // contains() checks above are what tell the two states apart.
    EXPECT_EQ(topLevel().size(), 4);
    EXPECT_TRUE(array->sourceShapes().contains(member));
}

// The export saves the current preferences first and then copies the resulting file, replacing an
// existing target; a cancelled file dialog must leave that target alone.
TEST(MainWindowToolDialogs, ExportPrefsCopiesThePreferencesOverAnExistingFile)
{
    ToolDialogsFixture f;
    MainWindow &window = f.window;
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    const QString path = target.filePath(QStringLiteral("mine.vtprefs"));
    {
        // The inner block closes the file, so its content is written out before the export looks
        // at it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    FileDialogRequest asked;
    QString answer;
    // The handler stands in for the file dialog: it notes the request and returns no file while
    // the answer is empty, which counts as a cancel.
    setFileDialogHandler([&](const FileDialogRequest &request, int &) {
        asked = request;
        return answer.isEmpty() ? QStringList() : QStringList{answer};
    });

    window.ui->actionExport_Prefs->trigger(); // cancelled
    EXPECT_EQ(asked.caption, QStringLiteral("Export Prefences"));
    EXPECT_EQ(asked.filters, QStringList{QStringLiteral("Vantor Preferences (*.vtprefs)")});
    EXPECT_EQ(asked.mode, int(FileDialogSaveFile));
    EXPECT_EQ(asked.startFolder, defaultDocumentsFolder());
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old content"));
    // Closed before the second export, because on some platforms an open handle stops a file from
    // being replaced.
    kept.close();

    // Changed in memory alone, so finding 7.5 in the exported file proves that a save came before
    // the copy.
    appState().prefs->offsetDistance = 7.5f; // stored by the save before the copy
    answer = path;
    window.ui->actionExport_Prefs->trigger();
    // The handler refers to local variables of this test, so it must be removed before they go out
    // of scope.
    setFileDialogHandler(nullptr);
    QFile exported(path);
    QFile prefsFile(settingsFolder() + QStringLiteral("/prefs.ini"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly) && prefsFile.open(QIODevice::ReadOnly));
    const QByteArray copy = exported.readAll();
    EXPECT_EQ(copy, prefsFile.readAll());
    EXPECT_TRUE(copy.contains("\"OffsetDistance\": 7.5"));
}

// A window torn down with the grid array open (no close event ran): the
// preview's copies and the new array shape go once, with the document.
TEST(MainWindowToolDialogs, AWindowGoingWithTheGridArrayOpenFreesThePreviewOnce)
{
    for (const bool virtualMode : {false, true}) {
        // Held by a pointer so that the fixture can be destroyed in the middle of the test, while
        // its dialog is still open.
        auto f = std::make_unique<ToolDialogsFixture>();
        appState().prefs->gridArrayCreateVirtual = virtualMode;
        f->selectNewSquare();
        f->window.ui->actionGrid_Array->trigger();
        auto *dialog = qobject_cast<GridArrayDialog *>(f->open());
        ASSERT_NE(dialog, nullptr);
        typeCounts(*dialog, 3, 2);
        EXPECT_EQ(dialog->isVirtual, virtualMode);
        // True in both modes: plain mode puts copies beside the square and virtual mode an array
        // shape.
        EXPECT_GT(appState().document->shapeCount(), 1);
        // From here on the dialog pointer is stale and must not be used.
        f.reset(); // the window, its document and the dialog go
        // The test is about getting this far: a preview shape freed twice would show as a crash or
        // a memory checker's report during the reset.
        SUCCEED();
    }
}

// The user's road: Circular Array on the tool bar over two selected
// squares shows the first one's copies about the second; Cancel leaves the
// design, OK leaves one step that undo takes back.
TEST(MainWindowToolDialogs, CircularArrayFromTheToolBarPreviewsAndCommitsOneStep)
{
    ToolDialogsFixture f;
    MainWindow &window = f.window;
    AppPrefs &prefs = *appState().prefs;
    // The last selected shape acts as the centre, so the selection order below decides which
    // square is copied and which one it turns about.
    prefs.radialArrayUseLastAsCenter = true;
    prefs.radialArrayNumCopies = 8;
    prefs.radialArrayStart = 0;
    prefs.radialArrayEnd = 360;
    prefs.radialArraySelectResults = true;
    prefs.radialArrayGroupResults = false;
    PathShape *a = squareAt(20, 0);
    PathShape *centre = squareAt(0, 0);
    addToDocument({a, centre});
    QWidget *button = window.ui->tbBoolTools->widgetForAction(window.ui->actionCircularArray);
    ASSERT_NE(button, nullptr);
    // Cancel comes first on the same fixture, so the OK pass also proves that the cancel left
    // nothing behind. Both passes expect 7 copies at opening, which means a cancelled 4 must not
    // be stored over the 8.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        window.setSelectionAndNotify({a, centre});
        QTest::mouseClick(button, Qt::LeftButton);
        auto *dialog = qobject_cast<RadialArrayDialog *>(f.open());
        ASSERT_NE(dialog, nullptr);
        // Seven copies of the first square round the full turn.
        EXPECT_EQ(topLevel().size(), 2 + 7);
        typeInto(dialog->sbCopies, 4);
        // The source counts as one of the 4, which leaves 3 new shapes.
        EXPECT_EQ(topLevel().size(), 2 + 3);
        const QList<Shape *> copies = dialog->results();
        QTest::mouseClick(dialog->buttonBox->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.expectClosedAndRestored("circular");
        if (!ok) {
            EXPECT_EQ(topLevel(), (QList<Shape *>{a, centre}));
            EXPECT_FALSE(appState().undoManager->canUndo());
            continue;
        }
        EXPECT_EQ(undoDepth(), 1);
        EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Create Circular Array"));
        EXPECT_EQ(topLevel().size(), 2 + 3);
        // The comparison includes order: the source first, then its copies as the dialog listed
        // them, without the centre.
        EXPECT_EQ(window.selection().shapes, (QList<Shape *>{a} + copies));
        EXPECT_EQ(prefs.radialArrayNumCopies, 4);
        appState().undoManager->undo();
        EXPECT_EQ(topLevel(), (QList<Shape *>{a, centre}));
    }
}

// Past the preview's bound the grid array previews the copies' boxes; OK
// from the tool bar still makes every copy, as one step.
TEST(MainWindowToolDialogs, GridArrayOfManyCopiesPreviewsBoxesAndRecordsTheCopies)
{
    ToolDialogsFixture f;
    MainWindow &window = f.window;
    // Without grouping each copy stays at the top level, so the size of that list gives the number
    // of copies directly.
    appState().prefs->gridArrayGroupResults = false;
    appState().prefs->gridArraySelectResults = false;
    QList<Shape *> squares;
    for (int k = 0; k < 10; ++k) {
        // A pitch of 20 mm leaves gaps of 10 mm between the 10 mm squares.
        squares.append(squareAt(float(k) * 20.0f, 0));
        addToDocument({squares.last()});
    }
    window.setSelectionAndNotify(squares);
    window.show();
    QTest::mouseClick(window.ui->tbBoolTools->widgetForAction(window.ui->actionGrid_Array), Qt::LeftButton);
    auto *dialog = qobject_cast<GridArrayDialog *>(f.open());
    ASSERT_NE(dialog, nullptr);
    // A virtual array would add one array shape in place of real copies, and the counts below
    // would not apply.
    ASSERT_FALSE(dialog->isVirtual);
    // 50 x 50 makes 2500 cells; the originals fill one of them, which leaves 2499 to be copied.
    typeCounts(*dialog, 50, 50);
    // 2 499 cells of 10 squares: boxes, not copies, while the dialog is open.
    EXPECT_TRUE(dialog->settings.copies.isEmpty());
    // Two extra shapes stand for the whole grid, however many cells it has.
    EXPECT_EQ(topLevel().size(), 10 + 2);
    QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    f.expectClosedAndRestored("many copies");
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Create Grid Array"));
    // 2499 cells of 10 squares are 24990 copies, 25000 shapes with the originals. The single step
    // recorded above has to remove them all in one undo.
    EXPECT_EQ(topLevel().size(), 10 + 2499 * 10);
    appState().undoManager->undo();
    EXPECT_EQ(topLevel().size(), 10);
}
