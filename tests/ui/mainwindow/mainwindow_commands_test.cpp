// The window's small commands, run from their actions, buttons and keys as
// the user runs them.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "app/core/onlineaddresses.h"
#include "fakes/recordingprotocol.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undotransformcommands.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/properties/barcodewidget.h"
#include "ui/galvo/galvodialogs.h"
#include "ui/help/contexthelp.h"
#include "ui/help/desktopurl.h"
#include "ui/profiles/profiles.h"
#include "ui/widgets/originwidget.h"
#include "ui/widgets/qnumentry.h"
#include "ui/widgets/qxycontrol.h"
#include "tests/ui/mainwindow/actionskit.h"
#include "tests/ui/mainwindow/windowfixture.h"
#include "tests/ui/mainwindow/windowprobes.h"

#include "ui_mainwindow.h"
#include "support/waitfor.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A canvas tool whose answers the test sets: busy in a drag, or refusing
// edit commands like the warp and deform tools.
class StubTool : public UITool
{
public:
    // The base class is handed the canvas, and the no-op overrides let a test replace the real
    // tool without mouse events or repaints changing anything.
    explicit StubTool(EditWindow *canvas) : UITool(canvas) {}
    void mousePress(Point2 &) override {}
    void refresh() override {}
    void mouseMove(Point2 &) override {}
    void mouseRelease(Point2 &) override {}
    void drawOverlay(QPainter *, const QTransform &) override {}
    const char *name() const override { return "Stub"; }
    bool isBusy() override { return busy; }
    bool allowsEditCommands() override { return edits; }

    // The defaults describe an idle tool that accepts edit commands, so a freshly installed stub
    // holds nothing back until a test sets a flag.
    bool busy = false;
    bool edits = true;
};

// Runs an action as its menu entry does. The action states are not what
// these tests look at, so the action is enabled first.
void run(QAction *action)
{
    // QAction::trigger() does nothing on a disabled action. Without this line, a test that expects
    // no effect would pass without the command ever having run. The action stays enabled
    // afterwards.
    action->setEnabled(true);
    action->trigger();
}

// Builds a closed outline from four corners and four line prims. Each prim joins a corner to the
// next, and the last wraps round: for i = 3, (3 + 1) % 4 gives 0. square(10, 20) spans 10 to 20 in
// x and 20 to 30 in y. The caller gets a bare pointer and has to hand it to an owner.
PathShape *square(float x, float y, float side = 10.0f)
{
    auto *path = new PathShape;
    for (const Point2 &p : {Point2(x, y), Point2(x + side, y), Point2(x + side, y + side), Point2(x, y + side)})
        path->verts.append(Vert(p.x, p.y));
    for (int i = 0; i < 4; ++i)
        path->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
    return path;
}

// Counts the top-level entries by walking the linked list to its null end. A group pushed as one
// step counts once, however many children it has, which is how the tests tell one step from
// several.
int undoDepth()
{
    int n = 0;
    for (MinNode *node = appState().undoManager->undoList.head; node; node = node->next)
        ++n;
    return n;
}

// Adds to the base window test the helpers these commands share: shapes put straight into the
// document, a selection set without history, a stub tool, a recording protocol and recorded alert
// boxes.
class MainWindowCommands : public WindowTest
{
protected:
    // A test's RecordingProtocol is a local of its body and is already destroyed when this runs,
    // so the shared pointer is cleared before anything else can read it.
    void TearDown() override
    {
        // The protocol and the shapes the test made go before the window.
        appState().protocol = nullptr;
        // TearDown also runs after a fatal failure in SetUp, when there may be no fixture or no
        // window to reach.
        if (fixture && fixture->window)
            window().selection().clear();
        // Undo steps are built from bare shape pointers, as in UndoMoveShapes(a, ...), so the
        // history is emptied before the base class takes down the rest.
        appState().undoManager->clear();
        WindowTest::TearDown();
    }

    // The square goes to the document without an undo entry, so undoDepth() is still 0 after it.
    // The returned pointer is for comparing and selecting.
    PathShape *addSquare(float x, float y)
    {
        PathShape *s = square(x, y);
        appState().document->addShape(s, true);
        return s;
    }

    // Sets the window's selection directly and leaves no history entry. The shapes are added in
    // list order, and tests compare the resulting list including that order.
    void select(const QList<Shape *> &shapes)
    {
        window().selection().clear();
        for (Shape *s : shapes)
            window().selection().add(s);
    }

    // QApplication::focusWidget() and shortcuts depend on an active window, so tests that use the
    // focus or press keys call this first.
    void showAndActivate()
    {
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }

    // The selection steps of the history reach the window's selection (the
    // window's own notifier does more: the panels and the action states).
    void followSelectionSteps()
    {
        // setShapes replaces the whole list, so undoing back to an empty selection also empties
        // the window's.
        setSelectionNotifier([this](const QList<Shape *> &shapes) { window().selection().setShapes(shapes); });
    }

    // The canvas owns the stub through its tool pointer, and the tool it had before is destroyed.
    // The returned pointer is good until the canvas is given another tool.
    StubTool *installStubTool()
    {
        EditWindow *canvas = window().canvas();
        canvas->tool = std::make_unique<StubTool>(canvas);
        return static_cast<StubTool *>(canvas->tool.get());
    }

    // The test keeps ownership; the application state just borrows the address. Taking the log
    // once after the switch drops earlier entries, so a later take() lists what the test itself
    // caused.
    void useProtocol(RecordingProtocol &protocol)
    {
        appState().protocol = &protocol;
        protocol.take();
    }

    // The boxes shown, answered with their first button.
    QList<AlertBoxRequest> boxes;
    // The handler captures this fixture and stays installed until it is replaced, so the tests
    // that call this end with setAlertHandler({}). Returning 0 picks the first button.
    void recordBoxes()
    {
        setAlertHandler([this](const AlertBoxRequest &r) {
            boxes.append(r);
            return 0;
        });
    }
};

TEST_F(MainWindowCommands, UndoWaitsForTheToolAndEditCommandsAskIt)
{
    followSelectionSteps();
    PathShape *a = addSquare(0, 0);
    PathShape *b = addSquare(20, 0);
    // Pushing the step is enough to select a, as the next assertion shows. It also gives Undo
    // something to take back in the checks below.
    appState().undoManager->push(new UndoChangeSelection(a));
    ASSERT_EQ(window().selection().shapes, QList<Shape *>{a});
    // Both counts are baselines taken after the setup, so any command that slips past the tool
    // shows up as a difference.
    const int entries = undoDepth();
    const int shapes = appState().document->shapeCount();
    StubTool *tool = installStubTool();

    // In the middle of a drag Undo and Redo do nothing.
    tool->busy = true;
    // Had Undo run here, the selection would be empty and the history one entry shorter.
    run(window().ui->actionUndo);
    EXPECT_EQ(window().selection().shapes, QList<Shape *>{a});
    EXPECT_EQ(undoDepth(), entries);

    // A tool that refuses edit commands (the warp tool's preview copies are
    // the selection then) lets no command take the selection into the
    // history.
    tool->busy = false;
    tool->edits = false;
    // Undo stands in this list too: an idle tool that refuses edits holds it back just as a drag
    // does. The others would add a step, remove a shape or make a copy.
    const QList<QAction *> commands = {
        window().ui->actionUndo,         window().ui->actionDuplicate,   window().ui->actionDock_Left,
        window().ui->actionAdd_To_Array, window().ui->actionExit_Array, window().ui->actionRemove_Backup_Path,
        window().ui->actionCrop_Image,   window().ui->actionCut,         window().ui->actionDelete,
    };
    for (QAction *action : commands) {
        SCOPED_TRACE(action->objectName().toStdString());
        run(action);
        EXPECT_EQ(undoDepth(), entries);
        EXPECT_EQ(appState().document->shapeCount(), shapes);
    }
    // With b next in the document, a working step would select b and add an entry, so an unchanged
    // selection shows the refusal.
    QMetaObject::invokeMethod(&window(), "action_selectNext");
    EXPECT_EQ(window().selection().shapes, QList<Shape *>{a});
    EXPECT_EQ(undoDepth(), entries);

    // Idle and willing: Undo undoes, Duplicate copies.
    tool->edits = true;
    // This takes back the selection step pushed at the start, so the selection returns to what it
    // was before that: empty.
    run(window().ui->actionUndo);
    EXPECT_TRUE(window().selection().shapes.isEmpty());
    select({b});
    run(window().ui->actionDuplicate);
    EXPECT_EQ(appState().document->shapeCount(), shapes + 1);
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Duplicate selection"));
}

// Cut has two meanings depending on the focus. With a shape selected and a number box focused, the
// text must go to the clipboard and the shape must stay where it is.
TEST_F(MainWindowCommands, CutInANumberBoxCutsItsTextAndLeavesTheShapes)
{
    PathShape *a = addSquare(0, 0);
    select({a});
    showAndActivate();
    // Number boxes of the form, made editable as a device with layers makes
    // them: a plain spin box and the unit-aware entry.
    for (QAbstractSpinBox *box : {static_cast<QAbstractSpinBox *>(window().ui->sbSpeed),
                                  static_cast<QAbstractSpinBox *>(window().ui->sbInterval)}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // A widget counts as disabled while any parent is disabled, and a disabled widget can't
        // take the focus. The walk therefore enables the box and its parents up to the window.
        for (QWidget *w = box; w && w != &window(); w = w->parentWidget())
            w->setEnabled(true);
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box);
        // The spin box edits its text through an inner QLineEdit, which is where the selection to
        // be cut has to be made.
        QLineEdit *edit = box->findChild<QLineEdit *>();
        edit->selectAll();
        const QString text = edit->text();
        ASSERT_FALSE(text.isEmpty());
        // Emptied for each box, so that the text found afterwards must come from this cut and not
        // from the box before.
        QApplication::clipboard()->clear();

        run(window().ui->actionCut);
        EXPECT_EQ(QApplication::clipboard()->text(), text);
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_EQ(window().selection().shapes, QList<Shape *>{a});
        EXPECT_TRUE(appState().document->containsShape(a));
        // The square was added without a step and the cut went to the text, so the history is
        // still empty.
        EXPECT_EQ(undoDepth(), 0);
    }
}

TEST_F(MainWindowCommands, SelectNextAndPreviousStepRoundTheDocumentInOneStep)
{
    // The order of adding is the document order that the table below relies on: a, b, c.
    PathShape *a = addSquare(0, 0);
    PathShape *b = addSquare(20, 0);
    PathShape *c = addSquare(40, 0);
    followSelectionSteps();
    struct Case
    {
        QList<Shape *> selected;
        const char *slot;
        Shape *expected;
    };
    // With nothing selected, next starts at the first shape and previous at the last. With {a, b},
    // next counts from b and gives c. With {b, c}, previous counts from b and gives a.
    const Case cases[] = {
        {{}, "action_selectNext", a},     {{}, "action_selectPrev", c},
        {{a}, "action_selectNext", b},    {{c}, "action_selectNext", a}, // after the last comes the first
        {{a}, "action_selectPrev", c},    {{b}, "action_selectPrev", a},
        {{a, b}, "action_selectNext", c}, {{b, c}, "action_selectPrev", a}, // from the last, the first selected
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.slot);
        select(k.selected);
        const int before = undoDepth();
        QMetaObject::invokeMethod(&window(), k.slot);
        EXPECT_EQ(window().selection().shapes, QList<Shape *>{k.expected});
        EXPECT_EQ(undoDepth(), before + 1);
        // select() leaves no entry, yet the step remembers the selection it replaced. Undo must
        // bring back that whole list, for example {b, c} and not just one of them.
        appState().undoManager->undo();
        EXPECT_EQ(window().selection().shapes, k.selected);
    }
}

TEST_F(MainWindowCommands, ArrayCommandsWorkOnTheArrayOfTheSelection)
{
    PathShape *member = addSquare(0, 0);
    PathShape *loose = addSquare(50, 0);
    auto *array = new ArrayShape;
    // The array is built around one member, while the loose square stays outside it until the
    // command adds it.
    array->settings.numCols = 2;
    array->addSourceShapes({member});
    appState().document->addShape(array, true);

    // The member tells the command which array is meant, and the loose square is the shape to be
    // added.
    select({member, loose});
    run(window().ui->actionAdd_To_Array);
    EXPECT_EQ(loose->owningArray, array);

    // With just the loose square selected, removing must free that one and leave the original
    // member in the array.
    select({loose});
    run(window().ui->actionRemove_From_Array);
    EXPECT_EQ(loose->owningArray, nullptr);
    EXPECT_EQ(member->owningArray, array);

    // Shapes of two arrays are no array selection: nothing happens.
    PathShape *other = addSquare(100, 0);
    auto *second = new ArrayShape;
    second->addSourceShapes({other});
    appState().document->addShape(second, true);
    select({member, other});
    const int entries = undoDepth();
    for (QAction *action : {window().ui->actionAdd_To_Array, window().ui->actionDuplicate_Array,
                            window().ui->actionExit_Array})
        run(action);
    EXPECT_EQ(undoDepth(), entries);

    // One member is enough to stand for its array.
    select({member});
    run(window().ui->actionDuplicate_Array);
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Duplicate Array"));
    // Takes the copy away again, so that Exit Array works on the array as it was before the
    // duplication.
    appState().undoManager->undo();
    run(window().ui->actionExit_Array);
    // Leaving the array frees the shape without removing it from the document.
    EXPECT_EQ(member->owningArray, nullptr);
    EXPECT_TRUE(appState().document->containsShape(member));
}

TEST_F(MainWindowCommands, ReplaceImageLoadsTheChosenFileOrSaysWhyNot)
{
    QTemporaryDir dir;
    QImage picture(20, 10, QImage::Format_Grayscale8);
    picture.fill(100);
    const QString path = dir.filePath("new.png");
    ASSERT_TRUE(picture.save(path));
    auto *bitmap = new BitmapShape;
    QImage old(40, 40, QImage::Format_Grayscale8);
    old.fill(10);
    // The old picture differs from the new one in size and grey value, and the shape is valid
    // before the command runs.
    ASSERT_TRUE(bitmap->setImage(old, true, false, false));
    appState().document->addShape(bitmap, false);
    select({bitmap});
    recordBoxes();
    QString answer = path;
    QList<FileDialogRequest> asked;
    // The handler reads answer by reference, so changing that string steers the next dialog. An
    // empty string becomes an empty list, which stands for Cancel.
    setFileDialogHandler([&](const FileDialogRequest &r, int &) {
        asked.append(r);
        return answer.isEmpty() ? QStringList() : QStringList{answer};
    });

    run(window().ui->actionReplace_Image);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].filters.join(' ').contains("*.png"));
    EXPECT_EQ(bitmap->sourceFile, path);
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Replace Image"));

    // Cancelled: nothing; a file gone missing: a box, the picture stays.
    const int entries = undoDepth();
    answer.clear();
    run(window().ui->actionReplace_Image_To_Fit);
    // This name was never written to the temporary folder, so the dialog succeeds and the loading
    // fails.
    answer = dir.filePath("gone.png");
    run(window().ui->actionReplace_Image_To_Fit);
    EXPECT_EQ(undoDepth(), entries);
    // Two runs, one box: the cancelled dialog stayed silent and the missing file was reported.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Image not found");
    EXPECT_EQ(bitmap->sourceFile, path);

    // Both handlers refer to objects that end with the test, the local answer and asked among
    // them, so they are removed here.
    setFileDialogHandler({});
    setAlertHandler({});
}

// The dialog previews by really changing the shapes and hands over a step that is already
// performed. The command has to push that step on OK without moving the shape again, and undo it
// on Cancel.
TEST_F(MainWindowCommands, TaperWarpKeepsItsStepOnOkAndTakesItBackOnCancel)
{
    PathShape *a = addSquare(0, 0);
    select({a});
    ScriptedDialogs dialogs;
    // Captured by reference below, so changing it later changes how the same scripted dialog ends.
    int answer = QDialog::Accepted;
    dialogs.answer("TaperWarpDialog", [&](QDialog &dialog) {
        // The warp the dialog shows while it is open: already performed.
        auto *step = new UndoGroup;
        // With no predecessor given, the move becomes the first child of the group.
        step->children.insertAfter(nullptr, new UndoMoveShapes(a, Point2(5, 0)));
        static_cast<TaperWarpDialog &>(dialog).setPendingStep(step);
        return answer;
    });

    run(window().ui->actionTaper_Warp);
    // The preview moved the square from 0 to 5. A second performance on OK would have given 10.
    EXPECT_FLOAT_EQ(a->bounds().x, 5.0f);
    EXPECT_EQ(undoDepth(), 1);

    answer = QDialog::Rejected;
    // During this run the preview takes the square from 5 to 10, and Cancel must bring it back to
    // 5, not to 0.
    run(window().ui->actionTaper_Warp);
    EXPECT_FLOAT_EQ(a->bounds().x, 5.0f); // the preview went back
    EXPECT_EQ(undoDepth(), 1);

    // A dialog that made no step: OK pushes nothing.
    dialogs.answer("TaperWarpDialog", QDialog::Accepted);
    run(window().ui->actionTaper_Warp);
    EXPECT_EQ(undoDepth(), 1);
    // Counting three runs shows that the dialog really opened each time, so the unchanged depth
    // doesn't come from a command that did nothing.
    EXPECT_EQ(dialogs.run().size(), 3);
}

TEST_F(MainWindowCommands, EditBarCodeOpensOneEditorForOneBarcode)
{
    auto *code = new BarCodeShape;
    appState().document->addShape(code, true);
    PathShape *a = addSquare(0, 0);

    // A barcode together with another shape is not a single barcode, so no editor opens.
    select({code, a});
    run(window().ui->actionEdit_BarCode);
    EXPECT_EQ(window().openModelessDialog(), nullptr);

    select({code});
    StubTool *tool = installStubTool();
    tool->edits = false; // the warp tool's copies are no barcode to edit
    run(window().ui->actionEdit_BarCode);
    EXPECT_EQ(window().openModelessDialog(), nullptr);

    tool->edits = true;
    run(window().ui->actionEdit_BarCode);
    // The cast gives null both when no dialog is open and when it is of another type, so the
    // assertion below covers both.
    auto *editor = qobject_cast<BarCodeWidget *>(window().openModelessDialog());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->shape(), code);
    // The editor is modeless: the window behind it stays usable.
    EXPECT_TRUE(window().centralWidget()->isEnabled());
    // A second one is refused and goes; the first stays.
    run(window().ui->actionEdit_BarCode);
    EXPECT_EQ(window().openModelessDialog(), editor);
    // The window lets go of the editor within this call, without waiting for the event loop.
    editor->reject();
    EXPECT_EQ(window().openModelessDialog(), nullptr);
}

// Edited live through the dialog's own controls, accepted as one step.
TEST_F(MainWindowCommands, EditBarCodeAppliesTheAcceptedDialogAsOneStep)
{
    auto *code = new BarCodeShape;
    code->content = "OLD";
    appState().document->addShape(code, true);
    select({code});
    // Editing a barcode asks the canvas tool first, so the test installs one that agrees.
    installStubTool()->edits = true;
    run(window().ui->actionEdit_BarCode);
    auto *editor = qobject_cast<BarCodeWidget *>(window().openModelessDialog());
    ASSERT_NE(editor, nullptr);
    // Taken with the editor already open, so the difference later is what the edit and OK added.
    const int before = undoDepth();
    editor->findChild<QPlainTextEdit *>(QStringLiteral("teContent"))->setPlainText(QStringLiteral("NEW"));
    EXPECT_EQ(code->content, QByteArray("NEW")); // shown live
    QTest::mouseClick(editor->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(code->content, QByteArray("NEW"));
    // The live change and the acceptance together make one entry, and its undo goes back to OLD,
    // the content from before the dialog.
    EXPECT_EQ(undoDepth(), before + 1);
    appState().undoManager->undo();
    EXPECT_EQ(code->content, QByteArray("OLD"));
    select({});
}

// A barcode of a symbology outside the type table, as a project from
// elsewhere holds it: the editor keeps its content, and OK changes nothing.
// An emptied content is refused at OK and the shape keeps what it had.
TEST_F(MainWindowCommands, EditBarCodeKeepsAnUnlistedSymbologysContentAndRefusesAnEmptyOne)
{
    auto *code = new BarCodeShape;
    code->symbology = 50; // zint's LOGMARS, not in the table
    code->content = "HELLO";
    appState().document->addShape(code, true);
    select({code});
    installStubTool()->edits = true;
    const int before = undoDepth();

    run(window().ui->actionEdit_BarCode);
    auto *editor = qobject_cast<BarCodeWidget *>(window().openModelessDialog());
    ASSERT_NE(editor, nullptr);
    // Filling the editor's controls for a symbology it doesn't list must not write anything back
    // to the shape.
    EXPECT_EQ(code->content, QByteArray("HELLO"));
    QPushButton *ok = editor->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(window().openModelessDialog(), nullptr);
    EXPECT_EQ(code->content, QByteArray("HELLO"));
    EXPECT_EQ(code->symbology, 50);
    EXPECT_EQ(undoDepth(), before);

    run(window().ui->actionEdit_BarCode);
    // The first editor has closed, so the editor and its OK button are looked up again instead of
    // using the old pointers.
    editor = qobject_cast<BarCodeWidget *>(window().openModelessDialog());
    ASSERT_NE(editor, nullptr);
    editor->findChild<QPlainTextEdit *>(QStringLiteral("teContent"))->clear();
    ok = editor->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    // The same editor is still the open one: the refusal neither closes it nor replaces it.
    EXPECT_EQ(window().openModelessDialog(), editor); // still open, saying why
    EXPECT_TRUE(editor->isVisible());
    // isHidden() looks at the label's own flag, so it tells whether the message was switched on
    // regardless of the parents' visibility.
    EXPECT_FALSE(editor->findChild<QLabel *>(QStringLiteral("lblError"))->isHidden());
    editor->reject();
    EXPECT_EQ(window().openModelessDialog(), nullptr);
    EXPECT_EQ(code->content, QByteArray("HELLO"));
    // After the refused OK and the reject, the shape has its content back and the history has
    // gained nothing.
    EXPECT_EQ(undoDepth(), before);
    select({});
}

TEST_F(MainWindowCommands, ConvertToTextDropsEveryBackupOutlineInOneStep)
{
    QList<TextShape *> texts;
    for (int i = 0; i < 3; ++i) {
        auto *text = new TextShape;
        // Two of the three texts get an outline. The third has none to drop and must neither stop
        // the command nor add a step.
        if (i < 2)
            text->backupPath = std::unique_ptr<PathShape>(square(0, 0));
        appState().document->addShape(text, true);
        texts.append(text);
    }
    select({texts[0], texts[1], texts[2]});
    run(window().ui->actionRemove_Backup_Path);
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Convert to Text"));
    EXPECT_EQ(texts[0]->backupPath, nullptr);
    EXPECT_EQ(texts[1]->backupPath, nullptr);
    // One undo has to give both outlines back, since the three texts were handled in one step.
    appState().undoManager->undo();
    EXPECT_NE(texts[0]->backupPath, nullptr);
    EXPECT_NE(texts[1]->backupPath, nullptr);
}

TEST_F(MainWindowCommands, DeviceListContextMenuMakesTheDefaultDevice)
{
    QComboBox *devices = window().ui->cbDeviceList;
    devices->addItem(QStringLiteral("Shop"));
    devices->addItem(QStringLiteral("Garage"));
    devices->setCurrentIndex(1);
    auto *status = window().findChild<QLabel *>("statusLabel2");
    ASSERT_NE(status, nullptr);
    // The default is stored as an index into the device list. With index 1 both current and
    // default, the first request has nothing to change.
    appState().prefs->defaultDevice = 1;
    // Emitting the signal stands in for the right click, so no mouse position in the list matters.
    emit devices->customContextMenuRequested(QPoint(1, 1));
    EXPECT_TRUE(status->text().isEmpty()); // already the default
    devices->setCurrentIndex(0);
    emit devices->customContextMenuRequested(QPoint(1, 1));
    EXPECT_EQ(appState().prefs->defaultDevice, 0);
    EXPECT_EQ(status->text(), "Default device changed");
}

TEST_F(MainWindowCommands, ViewStylesSetBothSwitchesAndAlwaysTellTheCanvas)
{
    AppPrefs &prefs = *appState().prefs;
    struct Case
    {
        QAction *action;
        bool antialiasing;
        bool filled;
    };
    const Case cases[] = {
        {window().ui->actionView_Wireframe_Coarse, false, false},
        {window().ui->actionView_Wireframe_Smooth, true, false},
        {window().ui->actionView_Filled_Coarse, false, true},
        {window().ui->actionView_Filled_Smooth, true, true},
        {window().ui->actionView_Filled_Smooth, true, true}, // unchanged, told again
    };
    // Counts the view notifications while the cases run. The repeated last row leaves both
    // switches as they are and must still raise the count, from 4 to 5.
    EventCounter views(&window(), ViewChanged);
    int told = 0;
    for (const Case &c : cases) {
        run(c.action);
        EXPECT_EQ(prefs.antialiasing, c.antialiasing);
        EXPECT_EQ(prefs.filledView, c.filled);
        EXPECT_EQ(views.count, ++told);
    }
    // Starting from filled and smooth, the toggle flips the fill and leaves the smoothing on.
    run(window().ui->actionToggle_Wireframe_Filled);
    EXPECT_FALSE(prefs.filledView);
    EXPECT_TRUE(prefs.antialiasing);
}

TEST_F(MainWindowCommands, ZoomStepsAboutTheCentre)
{
    EditWindow *canvas = window().canvas();
    const Point2 centre = canvas->viewCenter;
    const float zoom = canvas->zoom;
    run(window().ui->actionZoom_In);
    EXPECT_FLOAT_EQ(canvas->zoom, zoom * 1.25f);
    run(window().ui->actionZoom_Out);
    // The two factors cancel out, 1.25 times 0.8 being 1, so zooming in and then out returns to
    // the starting zoom.
    EXPECT_FLOAT_EQ(canvas->zoom, zoom * 1.25f * 0.8f);
    EXPECT_EQ(canvas->viewCenter, centre);
}

TEST_F(MainWindowCommands, UnitButtonSwitchesTheDefaultUnitsByTheModeMap)
{
    AppPrefs &prefs = *appState().prefs;
    // Pairs of the mode before and after. 0 and 4 swap, as do 1 and 5, while 2, 3 and 7 enter
    // those pairs at 0, 1 and 0. Starting from 2, two presses therefore give 0 and then 4.
    const int cases[][2] = {{0, 4}, {1, 5}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {7, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        prefs.setDefaultUnits(c[0]);
        // Calls the slot by name and so skips the button's delay; the result can be read at once.
        QMetaObject::invokeMethod(&window(), "SwitchUnits");
        EXPECT_EQ(prefs.defaultUnits(), c[1]);
        EXPECT_EQ(appState().deviceUnits.mode, c[1]);
    }

    // The button itself waits 10 ms; the support height goes into the
    // preferences in millimetres first.
    appState().uiUnits.setMode(2);
    // The box is read in inches here, so 0.5 must reach the preferences as 0.5 times 25.4, which
    // is 12.7 mm.
    window().ui->sbSupportHeight->setValue(0.5);
    prefs.setDefaultUnits(1);
    auto *unitButton = window().findChild<QPushButton *>("pbUnits");
    ASSERT_NE(unitButton, nullptr);
    unitButton->click();
    // Still the old mode straight after the click, because the delayed switch needs the event loop
    // to run.
    EXPECT_EQ(prefs.defaultUnits(), 1);
    // Mode 1 becomes 5 by the map above. The wait ends as soon as that happens, and the limit just
    // stops a hang.
    EXPECT_TRUE(QTest::qWaitFor([&] { return prefs.defaultUnits() == 5; }, kHangMs));
    EXPECT_NEAR(prefs.supportHeight(), 12.7f, 1e-4f);
    // The unit settings belong to the shared application state, so both go back to mode 0.
    appState().uiUnits.setMode(0);
    appState().deviceUnits.setMode(0);
}

TEST_F(MainWindowCommands, JobOriginGoesToTheDocumentAndMarksItWhenAsked)
{
    ProjectDocument &doc = *appState().document;
    struct Case
    {
        bool savePref;
        int h, v;
    };
    for (const Case &c : {Case{false, 0, 2}, Case{true, 2, 1}}) {
        appState().prefs->saveJobOriginPrefsToProject = c.savePref;
        // Cleared in each round, so the flag afterwards tells about this call alone.
        doc.modified = false;
        // Q_ARG passes the type by its name. The names must match the slot's declared parameters,
        // or invokeMethod finds no slot and nothing is called.
        QMetaObject::invokeMethod(&window(), "on_JobOriginChanged", Q_ARG(ALIGN_H, c.h), Q_ARG(ALIGN_V, c.v));
        EXPECT_EQ(doc.optimizeSettings.alignH, c.h);
        EXPECT_EQ(doc.optimizeSettings.alignV, c.v);
        // The alignment is stored in both cases; the preference decides just whether the document
        // counts as changed.
        EXPECT_EQ(doc.modified, c.savePref);
    }
}

TEST_F(MainWindowCommands, EditOriginShowsTheChosenCornerOfTheSelection)
{
    // The square spans 10 to 20 in x and 20 to 30 in y, which are the numbers the cases below pick
    // from.
    select({addSquare(10, 20)});
    auto *origin = window().findChild<OriginWidget *>("owEditOrigin");
    auto *position = window().findChild<QXYControl *>("xyPosition");
    ASSERT_NE(origin, nullptr);
    ASSERT_NE(position, nullptr);
    struct Case
    {
        bool mirrorX;
        int units;
        int h, v;
        double x, y;
    };
    // h 0 left, 2 right; v 0 top, 2 bottom; the design's Y grows upward.
    // Inches: the millimetres times the device units' factor, 3 decimals.
    const Case cases[] = {
        {false, 0, 2, 0, 20, 30}, {false, 0, 0, 2, 10, 20}, {true, 0, 0, 0, 20, 30},
        {false, 2, 2, 0, 0.787, 1.181},
    };
    // Right top gives 20 and 30, left bottom 10 and 20. With X mirrored, the left corner shows 20,
    // the other edge. In inches, 20 / 25.4 rounds to 0.787 and 30 / 25.4 to 1.181.
    for (const Case &c : cases) {
        appState().prefs->mirrorX = c.mirrorX;
        appState().deviceUnits.setMode(c.units);
        emit origin->originChanged(c.h, c.v);
        // Read in the unit the entry currently shows. The tight tolerance also checks the
        // rounding, since the unrounded 0.7874 would miss 0.787 by far more.
        EXPECT_NEAR(position->xEntry()->valueInUnits(position->xEntry()->unitMode(), false), c.x, 1e-6);
        EXPECT_NEAR(position->yEntry()->valueInUnits(position->yEntry()->unitMode(), false), c.y, 1e-6);
    }
    appState().prefs->mirrorX = false;
    appState().deviceUnits.setMode(0);
}

TEST_F(MainWindowCommands, LaserDockMenuFormsRunOnlyWhatTheButtonOffers)
{
    struct Case
    {
        bool hidden;
        bool enabled;
        bool runs;
    };
    // A machine that neither answers nor is present: the frame that runs
    // says so.
    RecordingProtocol protocol;
    protocol.ready = false;
    useProtocol(protocol);
    // Gives the frame command a shape to go round, so the missing device is what it has to report.
    appState().document->addShape(square(0, 0), false);
    for (const Case &c : {Case{true, true, false}, Case{false, false, false}, Case{false, true, true}}) {
        window().ui->pbOFrame->setHidden(c.hidden);
        window().ui->pbOFrame->setEnabled(c.enabled);
        AlertRecorder boxes;
        // run() enables the action itself, so what holds back the first two rows is the state of
        // the button: hidden in one, disabled in the other.
        run(window().ui->actionRubber_Band_Frame_Laser);
        // The box about the missing device is the sign that the command got through to framing,
        // and it must appear in the last row alone.
        EXPECT_EQ(boxes.titles == QStringList{"No device found"}, c.runs);
    }
    setAlertHandler({});
}

TEST_F(MainWindowCommands, FunctionKeysFollowTheDeviceFamily)
{
    RecordingProtocol gcode(QStringLiteral("GRBL"));
    RecordingProtocol galvo(QStringLiteral("JCZ Fiber"));
    galvo.galvo = true;
    struct Case
    {
        RecordingProtocol *protocol;
        Qt::Key key;
        bool help;
        // Galvo framing or Start ran: on an empty design they say there is
        // nothing to output.
        bool outputs;
    };
    // F1 is help for the G-code device and framing for the galvo, where help moves to F4. F2 and
    // F4 do nothing on the G-code device, while F2 starts the galvo job.
    const Case cases[] = {
        {&gcode, Qt::Key_F1, true, false},  {&gcode, Qt::Key_F2, false, false}, {&gcode, Qt::Key_F4, false, false},
        {&galvo, Qt::Key_F1, false, true},  {&galvo, Qt::Key_F2, false, true},  {&galvo, Qt::Key_F4, true, false},
    };
    showAndActivate();
    recordBoxes();
    // Context help with the cursor over nothing opens the help window.
    setCursorPositionReader([] { return QPoint(-10000, -10000); });
    for (const Case &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString() + " " + c.protocol->name().toStdString());
        // Swapping the protocol is all that changes the family; the window stays the same
        // throughout.
        useProtocol(*c.protocol);
        boxes.clear();
        // Made anew for each key, so its list of dialogs holds what this key opened.
        ScriptedDialogs dialogs;
        QTest::keyClick(&window(), c.key);
        EXPECT_EQ(dialogs.run().contains("HelpDialog"), c.help);
        EXPECT_EQ(!boxes.isEmpty(), c.outputs);
    }
    setCursorPositionReader({});
    setAlertHandler({});
}

TEST_F(MainWindowCommands, MachineSwitchesReachTheProtocol)
{
    RecordingProtocol protocol;
    useProtocol(protocol);
    // Discards messages from before the test, because the list below is compared as a whole.
    window().takeProtocolMessages();

    // The rotary box: a refusal is undone on the box and reported.
    protocol.rotaryAnswer = false;
    window().ui->cbRotaryEnabled->setChecked(true);
    // The box goes back by itself without telling the machine: the log at the end has no switching
    // off between the two attempts to switch on.
    EXPECT_FALSE(window().ui->cbRotaryEnabled->isChecked());
    protocol.rotaryAnswer = true;
    window().ui->cbRotaryEnabled->setChecked(true);
    EXPECT_TRUE(window().ui->cbRotaryEnabled->isChecked());
    EXPECT_EQ(window().takeProtocolMessages(),
              (QList<QPair<QString, int>>{{"Rotary setting update failed", 0},
                                         {"Rotary setting update successful", 0}}));

    // Cylinder correction and rotary exclude each other, so the log shows this followed by
    // setRotaryEnabled(off).
    window().ui->cbCylCorEnabled->setChecked(true);
    auto *redLight = window().findChild<QCheckBox *>("cbEnableRedLight");
    ASSERT_NE(redLight, nullptr);
    // Two clicks give one call for on and one for off, in that order.
    redLight->click();
    redLight->click();
    // Focus mode is the galvo head's only.
    protocol.focusMode = true;
    // This call and the one after the galvo flag is set leave a single setFocusMode(on) in the
    // log, as the first one sends nothing.
    QMetaObject::invokeMethod(&window(), "on_pbFocus_clicked", Q_ARG(bool, true));
    protocol.galvo = true;
    QMetaObject::invokeMethod(&window(), "on_pbFocus_clicked", Q_ARG(bool, true));
    run(window().ui->actionShow_Installed_Firmware);
    // Each box also switches off the mode it excludes and refreshes the
    // mode label, which reads the rotary state back.
    EXPECT_EQ(protocol.take(), (QStringList{"setRotaryEnabled(on)", "rotaryEnabled()", "setRotaryEnabled(on)",
                                            "setCylinderCorrectionEnabled(off)", "rotaryEnabled()",
                                            "setCylinderCorrectionEnabled(on)", "setRotaryEnabled(off)",
                                            "rotaryEnabled()", "setRedLight(on)",
                                            "setRedLight(off)", "setFocusMode(on)",
                                            "sendCommand(version, no wait)"}));
}

TEST_F(MainWindowCommands, ControllerInfoAndRepeatMarkingBoxes)
{
    RecordingProtocol protocol;
    useProtocol(protocol);
    recordBoxes();
    ScriptedDialogs dialogs;

    run(window().ui->actionGet_Controller_Info); // not offered: nothing
    protocol.controllerInfoOffered = true;
    protocol.controllerInfoText = "Model X, firmware 2";
    run(window().ui->actionGet_Controller_Info);
    // The text from the good answer is still set, so the second box shows that a failed reading
    // uses the fixed error message instead.
    protocol.controllerInfoAnswer = false;
    run(window().ui->actionGet_Controller_Info);
    // Three runs, two boxes: the first one came before the protocol offered the information.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].title, "Controller Status Info");
    EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Critical);
    EXPECT_EQ(boxes[0].text, "Model X, firmware 2");
    EXPECT_EQ(boxes[1].text, "There was an error reading the status information from the controller.");

    boxes.clear();
    protocol.rotaryOn = true;
    run(window().ui->actionRepeat_Marking);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Rotary mode enabled");
    EXPECT_EQ(boxes[0].text, "You currently have rotary mode enabled.\nPlease disable rotary mode to use Repeat Marking.");
    // The rotary check comes before the dialog is created, not merely before it is shown.
    EXPECT_TRUE(dialogs.made().isEmpty());
    protocol.rotaryOn = false;
    run(window().ui->actionRepeat_Marking);
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"RepeatMarking_Galvo"});
    setAlertHandler({});
}

TEST_F(MainWindowCommands, ProgramCommandsStartNothingThemselves)
{
    QList<QStringList> started;
    // Records the arguments in place of starting a program and reports success, so New Window
    // takes its normal path.
    setInstanceStarter([&](const QString &, const QStringList &arguments) {
        started.append(arguments);
        return true;
    });
    QList<QUrl> opened;
    setDesktopUrlOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });

    run(window().ui->actionNew_Window);
    run(window().ui->actionOpen_prefs_folder);
    run(window().ui->actionOmbrel_Labs);
    run(window().ui->actionMaintenance_Guides);
    const QString folder = appState().settingsFolder;
    // The new window is pointed at the same settings folder as this one.
    EXPECT_EQ(started, (QList<QStringList>{{"--forcenew", "--prefsdir", folder}}));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(folder), QUrl(onlineAddresses().partnerHome),
                                   QUrl(onlineAddresses().partnerMaintenanceGuides)}));

    // A preferences backup is refused over an open project.
    recordBoxes();
    ScriptedDialogs dialogs;
    // One shape is enough to make the project count as active.
    addSquare(0, 0);
    run(window().ui->actionLoad_Prefs_Backup);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Load Preferences Backup");
    EXPECT_EQ(boxes[0].text, "You may not import preferences with an active project. Please select File > "
                             "New from the menu and try again.");
    // The refusal comes first, before any dialog is created.
    EXPECT_TRUE(dialogs.made().isEmpty());

    // The two recorders refer to local lists and the alert handler to the fixture, so all three
    // are removed before those go away.
    setInstanceStarter({});
    setDesktopUrlOpener({});
    setAlertHandler({});
}

} // namespace
