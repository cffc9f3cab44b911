// Shapes that stand in the design without a step of their own: the warp and
// deform tools' preview copies, a new text still being typed, the modeless
// tool dialogs' previews and live edits. Each road is taken as a user takes
// it; afterwards the tool is left, the history undone to its start and
// redone through Edit > Undo and Redo: at every step each layer counts its
// shapes and each selected shape is in the design, and the design comes back
// byte for byte. A step left holding a freed shape ends the sanitizer build.

#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"
#include "canvaskit.h"
#include "standingkit.h"

#include "fakes/recordinggalvoprotocol.h"
#include "model/document/artlibrary.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undotransformcommands.h"
#include "tests/support/waitfor.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/framing/frameadvanced.h"
#include "ui/dialogs/properties/barcodewidget.h"
#include "ui/dialogs/properties/measuretooldialog.h"
#include "ui/dialogs/properties/offsetdialog.h"
#include "ui/dialogs/shapes/gridarraydialog.h"
#include "ui/dialogs/shapes/radialarraydialog.h"
#include "ui/dialogs/shapes/traceimagedialog.h"
#include "ui/docks/artbrowser.h"
#include "ui/docks/artlibraryui.h"
#include "ui/cutsettingtreeitem.h"
#include "ui/layerlistcommands.h"
#include "ui/layerlistpanel.h"
#include "ui/text/edittextdialog.h"
#include "ui/text/qtextoptions.h"
#include "ui/text/qtextoptionsform.h"
#include "ui/text/vttextedit.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

class StandingShapes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture = std::make_unique<WindowFixture>();
        setAlertHandler([this](const AlertBoxRequest &box) {
            boxes << box.title;
            return answers.value(box.title, kAlertEscaped);
        });
        setFileDialogHandler([this](const FileDialogRequest &, int &) {
            return fileAnswer.isEmpty() ? QStringList() : QStringList{fileAnswer};
        });
        window().resize(1200, 800);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        processFor(20);
        freshDesign();
    }
    void TearDown() override
    {
        if (fixture && fixture->window) {
            window().setSelectionAndNotify({});
            appState().undoManager->clear();
        }
        ArtLibrary::unloadAll();
        setArtLibraryUi(nullptr);
        fixture.reset();
        setFileDialogHandler({});
        setAlertHandler(nullptr);
    }
    MainWindow &window() { return *fixture->window; }
    EditWindow *canvas() { return window().canvas(); }
    UndoManager &undo() { return *appState().undoManager; }

    // Two nested squares on the first layer, both selected, and an open
    // path on the second; nothing to undo; the select tool.
    void freshDesign()
    {
        emptyTheDesign(window());
        ProjectDocument *doc = appState().document;
        CutSetting *first = appState().defaultVectorCuts.at(0);
        CutSetting *second = appState().defaultVectorCuts.at(1);
        outer = squareAt(20, 20, 60, first);
        inner = squareAt(30, 30, 20, first);
        line = linePath(second, {{120, 20}, {150, 20}, {150, 40}}, false);
        for (Shape *s : {static_cast<Shape *>(outer), static_cast<Shape *>(inner), static_cast<Shape *>(line)})
            doc->addShape(s, true);
        window().rebuildLayerTree();
        window().setSelectionAndNotify({outer, inner});
        window().ui->actionZoom_to_Page->trigger();
        canvas()->updateTransform();
        processFor(5);
    }

    // The tool by its action, and the outer square's lower-left corner
    // dragged away: the preview copies stand as the selection.
    void warpACorner(QAction *tool, int id)
    {
        tool->trigger();
        ASSERT_EQ(window().currentToolId(), id);
        const QPoint corner = canvasPixel(canvas(), Point2(20, 20));
        dragOnCanvas(canvas(), corner, corner + QPoint(-30, 20));
        ASSERT_EQ(undo().undoName(), id == ToolWarp ? QStringLiteral("Move Warp Points")
                                                    : QStringLiteral("Move Deform Points"));
    }

    // The text tool, a click on empty canvas and the keys typed.
    void typeNewText(const QString &keys)
    {
        window().ui->actionEditText->trigger();
        ASSERT_EQ(window().currentToolId(), int(ToolText));
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, canvasPixel(canvas(), Point2(100, 150)));
        if (!keys.isEmpty())
            QTest::keyClicks(canvas(), keys);
    }

    // A new barcode selected and Edit Bar Code opened on it, the content
    // typed into the dialog.
    void editNewBarCode(const QString &content)
    {
        auto *barcode = new BarCodeShape;
        barcode->layer = appState().defaultVectorCuts.at(0);
        appState().document->addShape(barcode, true);
        window().setSelectionAndNotify({barcode});
        window().ui->actionEdit_BarCode->trigger();
        auto *widget = qobject_cast<BarCodeWidget *>(window().openModelessDialog());
        ASSERT_NE(widget, nullptr);
        QTest::keyClicks(widget->findChild<QPlainTextEdit *>(), content);
    }

    // A new text selected and Edit Text opened on it; `typed`, when given,
    // replaces its string in the editor.
    void editNewText(const QString &string, const QString &typed)
    {
        TextShape *text = window().createTextShape();
        text->layer = appState().defaultVectorCuts.at(0);
        text->setText(string);
        appState().document->addShape(text, true);
        window().setSelectionAndNotify({text});
        window().ui->actionEdit_Text->trigger();
        auto *editor = qobject_cast<EditTextDialog *>(window().openModelessDialog());
        ASSERT_NE(editor, nullptr);
        if (typed.isEmpty())
            return;
        editor->textEdit->selectAll();
        QTest::keyClicks(editor->textEdit, typed);
    }

    // The layer list's first row chosen as a user clicks it.
    void chooseFirstLayerRow()
    {
        QTreeWidget *tv = window().layerList()->tvCutSettings;
        ASSERT_GT(tv->topLevelItemCount(), 0);
        tv->clearSelection();
        tv->topLevelItem(0)->setSelected(true);
        window().updateActionStates();
    }

    void clickPalette(int index)
    {
        QWidget *button =
            window().ui->tbCutPalette->widgetForAction(window().layerList()->paletteActions.at(index));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // A rectangle from (100, 100) to (140, 130) drawn with the Rectangle
    // tool on a page shown whole, nothing selected before: its step is the
    // newest and it is selected.
    Shape *drawRectangle()
    {
        showPage();
        window().setSelectionAndNotify({});
        window().ui->actionRectangle->trigger();
        dragOnCanvas(canvas(), canvasPixel(canvas(), Point2(100, 100)), canvasPixel(canvas(), Point2(140, 130)));
        EXPECT_EQ(undo().undoName(), QStringLiteral("Create Rect"));
        return window().selection().shapes.value(0);
    }

    // The design's last text, or none.
    static TextShape *lastText()
    {
        TextShape *text = nullptr;
        for (Shape *s : appState().document->topLevelShapes()) {
            if (s->type() == ShapeType::Text)
                text = static_cast<TextShape *>(s);
        }
        return text;
    }

    // The layer list's row of layer chosen, and its delete button clicked
    // with Shift (no question).
    void deleteLayerWithShift(const CutSetting *layer)
    {
        QTreeWidget *tv = window().layerList()->tvCutSettings;
        tv->clearSelection();
        for (int i = 0; i < tv->topLevelItemCount(); ++i) {
            if (layerOfItem(tv->topLevelItem(i)) == layer)
                tv->topLevelItem(i)->setSelected(true);
        }
        ASSERT_EQ(window().layerList()->selectedCutSetting(), layer);
        LayerListCommands *commands = window().layerCommands();
        const auto keys =
            std::exchange(commands->keyboardModifiers, [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
        QTest::mouseClick(commands->pbDeleteLayer, Qt::LeftButton);
        commands->keyboardModifiers = keys;
    }

    // The Art Library's one graphic added with its button.
    void addTheArtGraphic(const QString &library)
    {
        ArtBrowser *browser = browserWithOneGraphic(library);
        ASSERT_NE(browser, nullptr);
        QTest::mouseClick(browser->pbAddToProject, Qt::LeftButton);
    }

    // The camera's Trace of the captured bed, answered with a small path.
    void traceTheBed()
    {
        delete std::exchange(canvas()->backgroundCapture, capturedBed());
        dialogs.answer("TraceImageDialog", [](QDialog &d) {
            auto &trace = static_cast<TraceImageDialog &>(d);
            trace.tracedShapes = {linePath(nullptr, {{0, 0}, {5, 0}, {5, 5}}, true)};
            return int(QDialog::Accepted);
        });
        window().traceBitmap(canvas()->backgroundCapture);
    }

    // A page of 200 x 150 mm on the canvas, whole.
    void showPage()
    {
        appState().workspace.activeSize = Point2(200.0f, 150.0f); // the fixture puts it back
        window().ui->actionZoom_to_Page->trigger();
        canvas()->updateTransform();
        processFor(5);
    }

    // The pointer moved to `at` with the left button held.
    void moveHeld(const QPoint &at)
    {
        QMouseEvent drag(QEvent::MouseMove, QPointF(at), canvas()->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &drag);
    }

    // The select tool, then the whole history down and up again.
    void leaveAndWalkTheHistory()
    {
        window().selectTool(ToolSelection);
        processFor(5);
        canvas()->repaint();
        ASSERT_EQ(heldShapeFaults(window()), "") << "after leaving the tool";
        const QByteArray end = designBytes();
        EXPECT_EQ(undoAllAndRedo(window(), window().ui->actionUndo, window().ui->actionRedo), "");
        EXPECT_EQ(designBytes().toStdString(), end.toStdString()) << "after undoing and redoing everything";
    }

    // An art library of one graphic (a small triangle), loaded through the
    // browser's Load button and chosen there.
    ArtBrowser *browserWithOneGraphic(const QString &path)
    {
        installArtLibraryUi();
        if (!ArtLibrary::findOpen(path)) {
            ArtLibrary library;
            EXPECT_TRUE(library.createEmpty(path));
            PathShape *triangle = linePath(appState().defaultVectorCuts.at(2), {{0, 0}, {10, 0}, {0, 5}}, true);
            EXPECT_TRUE(library.addShapes({triangle}, QStringLiteral("triangle")));
            delete triangle;
            EXPECT_TRUE(library.save());
        }
        auto *browser = window().findChild<ArtBrowser *>();
        EXPECT_NE(browser, nullptr);
        if (!browser)
            return nullptr;
        // The dock shown, as the user has it to click in.
        browser->show();
        browser->raise();
        processFor(5);
        fileAnswer = path;
        QTest::mouseClick(browser->pbLoadLibrary, Qt::LeftButton);
        fileAnswer.clear();
        browser->lwContent->setCurrentRow(0);
        EXPECT_EQ(browser->lwContent->count(), 1);
        return browser;
    }

    std::unique_ptr<WindowFixture> fixture;
    ScriptedDialogs dialogs;
    QStringList boxes;
    QHash<QString, int> answers;
    QString fileAnswer;
    PathShape *outer = nullptr;
    PathShape *inner = nullptr;
    PathShape *line = nullptr;
};

} // namespace

// Inside Warp and inside Deform, with a dragged corner standing, the roads
// that never ask whether edit commands may run (the Art Library's three,
// the camera's Trace, the live framing nudge, Show Valid Boundary) act on
// the preview recorded as "Warp shapes" or "Deform shapes" just below their
// step, and the tool starts again over what they leave selected.
TEST_F(StandingShapes, InsideWarpOrDeformTheRoadsThatNeverAskActOnTheRecordedPreview)
{
    QTemporaryDir dir;
    const QString library = dir.filePath(QStringLiteral("parts.vtart"));
    struct Row
    {
        const char *name;
        std::function<void()> run;
    };
    const Row rows[] = {
        {"Art Library: Add Graphic to Project", [&] { addTheArtGraphic(library); }},
        {"Art Library: a double click on the graphic",
         [&] {
             ArtBrowser *browser = browserWithOneGraphic(library);
             ASSERT_NE(browser, nullptr);
             const QRect item = browser->lwContent->visualItemRect(browser->lwContent->item(0));
             QTest::mouseClick(browser->lwContent->viewport(), Qt::LeftButton, {}, item.center());
             QTest::mouseDClick(browser->lwContent->viewport(), Qt::LeftButton, {}, item.center());
         }},
        {"Art Library: the graphic dropped on the canvas",
         [&] {
             ArtBrowser *browser = browserWithOneGraphic(library);
             ASSERT_NE(browser, nullptr);
             const auto sourceBefore = std::exchange(ArtBrowser::dragSourceReader,
                                                     [browser](const QDropEvent &) { return browser->lwContent; });
             const QModelIndex index = browser->lwContent->model()->index(0, 0);
             std::unique_ptr<QMimeData> data(browser->lwContent->model()->mimeData({index}));
             const QPoint at = canvas()->mapTo(&window(), canvasPixel(canvas(), Point2(150, 100)));
             QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&window(), &enter);
             QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&window(), &drop);
             ArtBrowser::dragSourceReader = sourceBefore;
         }},
        {"camera Trace of the captured bed", [&] { traceTheBed(); }},
        {"a galvo's live framing nudge",
         [&] {
             RecordingGalvoProtocol galvo;
             appState().workspace.activeSize = Point2(300.0f, 200.0f); // the fixture puts it back
             auto frame = std::make_unique<FrameAdvanced>(&window());
             frame->protocol = &galvo;
             frame->setShapes(window().selection().shapes, {});
             frame->configure(true, true, true, true, true);
             QTest::keyClick(frame.get(), Qt::Key_Right);
             QTest::keyClick(frame.get(), Qt::Key_Up);
             frame.reset(); // the nudges become one step
         }},
        {"Show Valid Boundary", [&] { window().showCorrectionArea(Rect2(0, 0, 200, 100)); }},
    };
    const std::pair<QAction *, int> tools[] = {{window().ui->actionWarp_Selection, ToolWarp},
                                               {window().ui->actionDeform_Selection, ToolDeform}};
    for (const auto &[action, id] : tools) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(id == ToolWarp ? "Warp, " : "Deform, ") + row.name);
            freshDesign();
            warpACorner(action, id);
            const QString preview = id == ToolWarp ? QStringLiteral("Warp shapes") : QStringLiteral("Deform shapes");
            row.run();
            processFor(5);
            EXPECT_EQ(heldShapeFaults(window()), "") << "after the road";
            EXPECT_EQ(window().currentToolId(), id);
            // The road's step lies on the preview's; no point move is left.
            ASSERT_GE(undo().undoList.count, 2);
            EXPECT_EQ(static_cast<UndoNode *>(undo().undoList.head->next)->name(), preview);
            for (MinNode *n = undo().undoList.head; n; n = n->next)
                EXPECT_NE(static_cast<UndoNode *>(n)->mergeId(), id == ToolWarp ? 11 : 12);
            leaveAndWalkTheHistory();
            ArtLibrary::unloadAll();
        }
    }
}

// A new text stands in the design while it is typed. A selection of its
// layer followed by Select All, a palette colour for a selection that holds
// it, and a draw-order change beside it: each finds the text recorded
// first, so undoing everything puts every layer's count back and nothing
// selected lies outside the design.
TEST_F(StandingShapes, ATextBeingTypedIsRecordedBeforeAnotherStepTouchesIt)
{
    struct Row
    {
        const char *name;
        std::function<void()> run;
    };
    const Row rows[] = {
        {"an empty text selected with its layer, then Select All",
         [&] {
             typeNewText(QString());
             chooseFirstLayerRow();
             window().ui->actionSelect_layer_vectors->trigger();
             window().ui->actionSelect_All->trigger();
             EXPECT_EQ(heldShapeFaults(window()), "") << "after Select All";
         }},
        {"its layer's shapes selected, then a palette colour while typing",
         [&] {
             typeNewText(QStringLiteral("W"));
             chooseFirstLayerRow();
             window().ui->actionSelect_layer_vectors->trigger();
             ASSERT_EQ(window().selection().shapes.size(), 3);
             clickPalette(29);
             EXPECT_EQ(heldShapeFaults(window()), "") << "after the palette";
             QTest::keyClick(canvas(), Qt::Key_Tab);
             QTest::keyClicks(canvas(), QStringLiteral("q"));
             QTest::keyClick(canvas(), Qt::Key_Escape);
         }},
        {"an empty text's neighbour duplicated and pushed to the back",
         [&] {
             typeNewText(QString());
             window().ui->actionDuplicate->trigger();
             window().ui->actionPush_to_back->trigger();
             QTest::keyClick(canvas(), Qt::Key_Escape);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        freshDesign();
        const QByteArray start = designBytes();
        row.run();
        processFor(5);
        EXPECT_EQ(heldShapeFaults(window()), "");
        leaveAndWalkTheHistory();
        // Undone to the start, the design is the one the row began with.
        while (undo().canUndo())
            undo().undo();
        EXPECT_EQ(heldShapeFaults(window()), "");
        EXPECT_EQ(designBytes().toStdString(), start.toStdString());
    }
}

// While Circular Array, Grid Array or Offset shows its preview, Undo and
// Redo are refused and greyed, and so are the commands on the selection
// (Invert Selection, Delete, Push Forward, forced on as a direct call would
// reach them): the preview's source cannot be undone away under it and no
// step is recorded on its copies. OK then records the array (or offset) of
// the shapes the user sees.
TEST_F(StandingShapes, AToolDialogsPreviewRefusesUndoRedoAndTheSelectionsCommands)
{
    struct Row
    {
        const char *name;
        QAction *open;
        QString step;
    };
    const Row rows[] = {
        {"Circular Array", window().ui->actionCircularArray, QStringLiteral("Create Circular Array")},
        {"Grid Array", window().ui->actionGrid_Array, QStringLiteral("Create Grid Array")},
        {"Offset", window().ui->actionOffset, QStringLiteral("Offset")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        freshDesign();
        // Something to undo and to redo: the inner square moved twice, the
        // second move undone.
        undo().push(new UndoMoveShapes({inner}, Point2(1, 0)));
        processFor(400); // past the merge window
        undo().push(new UndoMoveShapes({inner}, Point2(0, 1)));
        undo().undo();
        window().setSelectionAndNotify({outer, inner});
        row.open->trigger();
        QPointer<QDialog> dialog = window().openModelessDialog();
        ASSERT_TRUE(dialog);
        if (auto *grid = qobject_cast<GridArrayDialog *>(dialog.data())) {
            grid->cbVirtualArray->setChecked(false);
            grid->cbVirtualArray->click();
            grid->cbVirtualArray->click();
            grid->sbCols->setValue(3);
        }
        ASSERT_TRUE(processUntil([&] {
            auto *offset = qobject_cast<OffsetDialog *>(dialog.data());
            return !offset || (!offset->previewPending() && offset->firstPreview);
        }, 60000));
        const QByteArray withPreview = designBytes();
        const int undoDepthWas = undo().undoList.count;
        const int redoDepthWas = undo().redoList.count;
        EXPECT_FALSE(window().ui->actionUndo->isEnabled());
        EXPECT_FALSE(window().ui->actionRedo->isEnabled());
        for (QAction *command : {window().ui->actionUndo, window().ui->actionRedo, window().ui->actionInvert_Selection,
                                 window().ui->actionDelete, window().ui->actionPush_forward_in_draw_order}) {
            command->setEnabled(true);
            command->trigger();
            processFor(5);
            EXPECT_EQ(designBytes().toStdString(), withPreview.toStdString()) << command->objectName().toStdString();
            EXPECT_EQ(undo().undoList.count, undoDepthWas) << command->objectName().toStdString();
            EXPECT_EQ(undo().redoList.count, redoDepthWas) << command->objectName().toStdString();
            EXPECT_EQ(heldShapeFaults(window()), "") << command->objectName().toStdString();
        }
        ASSERT_TRUE(dialog);
        dialog->accept();
        processFor(5);
        EXPECT_FALSE(window().modelessDialogOpen());
        EXPECT_EQ(undo().undoName(), row.step);
        EXPECT_TRUE(window().ui->actionUndo->isEnabled());
        leaveAndWalkTheHistory();
    }
}

// A step no road or table knows, made and pushed the way every step is,
// while each owner holds shapes without a step: the door records what stands
// first (one step, just below), the step moves real shapes, and a preview's
// dialog closes. A live edit's dialog (Bar Code Properties, Edit Text) has
// nothing standing: it stays open, and its OK records the edit above. The
// whole history then walks cleanly.
TEST_F(StandingShapes, TheDoorRecordsWhatStandsBeforeAStepOfARoadNoTableNames)
{
    struct Row
    {
        const char *name;
        std::function<void()> stand;
        QString recorded; // empty: nothing stood
        QString okRecords; // the dialog stays, and OK records this
    };
    const Row rows[] = {
        {"Warp with a dragged corner", [&] { warpACorner(window().ui->actionWarp_Selection, ToolWarp); },
         QStringLiteral("Warp shapes"), {}},
        {"a new text typed", [&] { typeNewText(QStringLiteral("AB")); }, QStringLiteral("Create Text"), {}},
        {"Circular Array open", [&] { window().ui->actionCircularArray->trigger(); },
         QStringLiteral("Create Circular Array"), {}},
        {"Bar Code Properties with content typed", [&] { editNewBarCode(QStringLiteral("1234")); },
         {}, QStringLiteral("Edit BarCode Settings")},
        {"Edit Text with a changed string", [&] { editNewText(QStringLiteral("old"), QStringLiteral("new")); },
         {}, QStringLiteral("Edit Text Shape")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        freshDesign();
        row.stand();
        processFor(5);
        const int depth = undo().undoList.count;
        // The step of no known road: the outer square moved.
        undo().push(new UndoMoveShapes({outer}, Point2(0, -5)));
        EXPECT_EQ(undo().undoName(), QStringLiteral("Move selection"));
        if (row.recorded.isEmpty()) {
            EXPECT_EQ(undo().undoList.count, depth + 1);
        } else {
            ASSERT_NE(undo().undoList.head->next, nullptr);
            EXPECT_EQ(static_cast<UndoNode *>(undo().undoList.head->next)->name(), row.recorded);
        }
        EXPECT_EQ(heldShapeFaults(window()), "");
        processFor(5);
        EXPECT_EQ(window().modelessDialogOpen(), !row.okRecords.isEmpty());
        if (QDialog *dialog = window().openModelessDialog()) {
            EXPECT_FALSE(window().ui->actionUndo->isEnabled()) << "the live edit still refuses Undo";
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            processFor(5);
            EXPECT_FALSE(window().modelessDialogOpen());
            EXPECT_EQ(undo().undoName(), row.okRecords);
        }
        leaveAndWalkTheHistory();
    }
}

// Bar Code Properties, Offset, Grid Array, Circular Array and Edit Text left
// open across File > New, File > Open and the window's close: the window
// closes each (as Cancel would) before the design goes, so none writes into
// or frees a shape of a design that is gone.
TEST_F(StandingShapes, ADesignThatGoesClosesTheToolDialogHoldingItsShapesFirst)
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("other.vtrn2"));
    ASSERT_TRUE(appState().document->saveToFile(saved, 1, QString()));
    struct Opener
    {
        const char *name;
        std::function<void()> open;
    };
    const Opener openers[] = {
        {"Bar Code Properties", [&] { editNewBarCode(QStringLiteral("42")); }},
        {"Offset", [&] { window().ui->actionOffset->trigger(); }},
        {"Grid Array", [&] { window().ui->actionGrid_Array->trigger(); }},
        {"Circular Array", [&] { window().ui->actionCircularArray->trigger(); }},
        {"Edit Text", [&] { editNewText(QStringLiteral("kept"), QString()); }},
    };
    struct Road
    {
        const char *name;
        std::function<void()> run;
    };
    const Road roads[] = {
        {"File > New",
         [&] {
             answers[QStringLiteral("Save Project?")] = 1; // Discard
             window().ui->action_New->trigger();
         }},
        {"File > Open",
         [&] {
             answers[QStringLiteral("Save Project?")] = 1;
             fileAnswer = saved;
             window().ui->action_Open->trigger();
             fileAnswer.clear();
         }},
        {"the window's close",
         [&] {
             answers[QStringLiteral("Save Project?")] = 1;
             window().close();
         }},
    };
    for (const Road &road : roads) {
        for (const Opener &opener : openers) {
            SCOPED_TRACE(std::string(road.name) + ", " + opener.name);
            if (!fixture->window) {
                fixture->build();
                window().resize(1200, 800);
                window().show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
            }
            freshDesign();
            opener.open();
            QPointer<QDialog> dialog = window().openModelessDialog();
            ASSERT_TRUE(dialog);
            processFor(50);
            road.run();
            // The dialog's deferred deletion runs here, after the design went.
            processFor(20);
            EXPECT_FALSE(dialog && dialog->isVisible());
            if (QString(road.name) == QLatin1String("the window's close")) {
                fixture->destroy();
                continue;
            }
            EXPECT_FALSE(window().modelessDialogOpen());
            EXPECT_EQ(heldShapeFaults(window()), "");
            EXPECT_FALSE(undo().canUndo());
        }
    }
}

// ---- what holds shapes without owning them or a step ----

// A button held on the canvas, with every tool a user can pick: the press
// lands on a corner of a rectangle just drawn (its step the newest; a move
// undone waits to be redone), and Ctrl+Z and Ctrl+Shift+Z come before the
// release. Both wait, greyed, and the history stays as it was; the release
// acts on shapes of the design, and a step after it and the whole history
// walk cleanly. With the button up the same keys undo and redo.
TEST_F(StandingShapes, UndoAndRedoWaitWhileAButtonIsHeldOnTheCanvas)
{
    const char *tools[] = {
        "actionSelect",       "actionRectangle",      "actionEllipse",          "actionTriangle",
        "actionStar",         "actionDualStar",       "actionDraw_Lines",       "actionEditText",
        "actionCreate_BarCode", "actionEditNodes",    "actionScissors",         "actionAddTabs",
        "actionStart_Points", "actionPosition_Laser", "actionMeasure",          "actionRound_Corners",
        "actionTwo_Point_Rotate_Scale", "actionWarp_Selection", "actionDeform_Selection", "actionShape_Maker",
    };
    // The keys reach the window's actions: with no button held they act.
    undo().push(new UndoMoveShapes({line}, Point2(1, 0)));
    QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_FALSE(undo().canUndo()) << "Ctrl+Z never reached Undo";
    QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(undo().canUndo()) << "Ctrl+Shift+Z never reached Redo";
    for (const char *name : tools) {
        SCOPED_TRACE(name);
        freshDesign();
        ASSERT_NE(drawRectangle(), nullptr);
        undo().push(new UndoMoveShapes({line}, Point2(1, 0)));
        undo().undo();
        auto *tool = window().findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(tool, nullptr);
        tool->trigger();
        runLoopFor(5);
        const QPoint corner = canvasPixel(canvas(), Point2(140, 130));
        QTest::mousePress(canvas(), Qt::LeftButton, {}, corner);
        moveHeld(corner + QPoint(3, 2));
        const int undoDepth = undo().undoList.count;
        const int redoDepth = undo().redoList.count;
        const QString newest = undo().undoName();
        EXPECT_FALSE(window().ui->actionUndo->isEnabled());
        EXPECT_FALSE(window().ui->actionRedo->isEnabled());
        QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        // The actions as their shortcuts run them, and once more even
        // greyed: the history itself waits.
        for (QAction *move : {window().ui->actionUndo, window().ui->actionRedo}) {
            if (move->isEnabled())
                move->trigger();
            move->setEnabled(true);
            move->trigger();
        }
        window().updateUndoRedoActions();
        EXPECT_EQ(undo().undoList.count, undoDepth);
        EXPECT_EQ(undo().redoList.count, redoDepth);
        EXPECT_EQ(undo().undoName(), newest);
        moveHeld(corner + QPoint(6, 4));
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, corner + QPoint(6, 4));
        runLoopFor(5);
        EXPECT_EQ(heldShapeFaults(window()), "") << "after the release";
        // A step after the release drops the redo list: nothing the tool
        // recorded may still hold what goes with it.
        if (QDialog *dialog = window().openModelessDialog())
            dialog->reject();
        window().selectTool(ToolSelection);
        window().setSelectionAndNotify({outer});
        clickPalette(7);
        runLoopFor(5);
        EXPECT_EQ(heldShapeFaults(window()), "") << "after the step";
        leaveAndWalkTheHistory();
    }
}

// A step of a road that asks nothing comes while the button is held on a
// corner of the rectangle: the rectangle is deleted under the press. The
// gesture ends there: its release reaches no tool, so nothing is recorded
// on the rectangle the deletion owns, and the history walks cleanly.
TEST_F(StandingShapes, AStepUnderAHeldButtonEndsTheGesture)
{
    const char *tools[] = {"actionSelect", "actionEditNodes", "actionAddTabs", "actionRound_Corners",
                           "actionScissors", "actionStart_Points"};
    for (const char *name : tools) {
        SCOPED_TRACE(name);
        freshDesign();
        Shape *rect = drawRectangle();
        ASSERT_NE(rect, nullptr);
        window().findChild<QAction *>(QLatin1String(name))->trigger();
        runLoopFor(5);
        const QPoint corner = canvasPixel(canvas(), Point2(140, 130));
        // Add Tabs: a tab at the corner first, which the press then takes up
        // to move it.
        if (window().currentToolId() == ToolAddTabs) {
            QTest::mouseClick(canvas(), Qt::LeftButton, {}, corner);
            ASSERT_EQ(rect->activeTabs().size(), 1);
        }
        QTest::mousePress(canvas(), Qt::LeftButton, {}, corner);
        moveHeld(corner + QPoint(3, 2));
        undo().push(new UndoDeleteShapes(QList<Shape *>{rect}, false, true));
        ASSERT_FALSE(appState().document->holdsShape(rect));
        const int depth = undo().undoList.count;
        moveHeld(corner + QPoint(12, 8));
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, corner + QPoint(12, 8));
        runLoopFor(5);
        EXPECT_EQ(undo().undoList.count, depth) << "the release recorded " << undo().undoName().toStdString();
        EXPECT_EQ(heldShapeFaults(window()), "");
        // Undo brings the rectangle back as it was before the press: a tab
        // the press took up to move is on it again.
        ASSERT_TRUE(window().ui->actionUndo->isEnabled());
        window().ui->actionUndo->trigger();
        ASSERT_TRUE(appState().document->holdsShape(rect));
        EXPECT_EQ(rect->activeTabs().size(), window().currentToolId() == ToolAddTabs ? 1 : 0);
        leaveAndWalkTheHistory();
    }
}

// Edit Text holds its text (and the state it was opened on) while it is
// open. A tool chosen meanwhile, as its shortcut chooses it, gets no press:
// a drag over the text moves and scales nothing, so OK records the edit on
// the text as the dialog found it and the history walks cleanly.
TEST_F(StandingShapes, WhileAToolDialogHoldsShapesNoPressReachesTheTool)
{
    freshDesign();
    showPage();
    editNewText(QStringLiteral("kept"), QStringLiteral("typed"));
    TextShape *text = lastText();
    ASSERT_NE(text, nullptr);
    const QByteArray before = designBytes();
    window().ui->actionSelect->trigger();
    ASSERT_EQ(window().currentToolId(), int(ToolSelection));
    const Rect2 box = text->bounds();
    for (const Point2 &from : {Point2(box.x + box.width / 2.0f, box.y + box.height / 2.0f),
                               Point2(box.x + box.width, box.y)}) {
        dragOnCanvas(canvas(), canvasPixel(canvas(), from), canvasPixel(canvas(), from + Point2(15, -10)));
        runLoopFor(5);
    }
    EXPECT_EQ(designBytes().toStdString(), before.toStdString()) << "a drag changed the design under Edit Text";
    QDialog *dialog = window().openModelessDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    runLoopFor(5);
    EXPECT_EQ(undo().undoName(), QStringLiteral("Edit Text Shape"));
    leaveAndWalkTheHistory();
}

// The Measure tool shows the rectangle it points at in its dialog; Undo
// takes the rectangle away and a step frees it with the redo list. The
// dialog has let go, so its Units button reads no shape.
TEST_F(StandingShapes, TheMeasureDialogLetsGoOfAShapeTheHistoryTookAway)
{
    freshDesign();
    Shape *rect = drawRectangle();
    ASSERT_NE(rect, nullptr);
    window().ui->actionMeasure->trigger();
    MeasureToolDialog *measure = window().measureDialog();
    ASSERT_NE(measure, nullptr);
    // The pointer over the rectangle's top edge.
    const QPoint edge = canvasPixel(canvas(), Point2(120, 130));
    QMouseEvent hover(QEvent::MouseMove, QPointF(edge), canvas()->mapToGlobal(QPointF(edge)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas(), &hover);
    ASSERT_EQ(measure->shape, rect);
    window().ui->actionUndo->trigger();
    ASSERT_FALSE(appState().document->holdsShape(rect));
    undo().push(new UndoMoveShapes({line}, Point2(1, 0)));
    EXPECT_NE(measure->shape, rect);
    QTest::mouseClick(measure->pbUnits, Qt::LeftButton);
    leaveAndWalkTheHistory();
}

// The text bar keeps the texts it was given while the Text tool is current.
// A text is typed, shown in the bar from the Select tool, the Text tool is
// chosen again, the text is undone away and a new step is made, which
// frees it with the redo list: the bar has let go of it, so Align, Bold and
// Upper case write into no text and record no step.
TEST_F(StandingShapes, TheTextBarLetsGoOfATextTheHistoryTookAway)
{
    QTemporaryDir dir;
    const QString library = dir.filePath(QStringLiteral("parts.vtart"));
    struct Road
    {
        const char *name;
        std::function<void()> run;
    };
    const Road roads[] = {
        {"an Art Library graphic", [&] { addTheArtGraphic(library); }},
        {"a palette colour", [&] { clickPalette(6); }},
        {"the camera's Trace", [&] { traceTheBed(); }},
        {"a layer priority button",
         [&] {
             chooseFirstLayerRow();
             QTest::mouseClick(window().layerCommands()->pbIncPriority, Qt::LeftButton);
             runLoopFor(30); // the button acts 10 ms later
         }},
    };
    struct Control
    {
        const char *name;
        std::function<void(Ui::QTextOptions &)> press;
    };
    const Control controls[] = {
        {"Align", [](Ui::QTextOptions &f) { f.cbHAlign->setCurrentIndex((f.cbHAlign->currentIndex() + 1) % 3); }},
        {"Bold", [](Ui::QTextOptions &f) { f.cbBold->click(); }},
        {"Upper case", [](Ui::QTextOptions &f) { f.cbForceUpperCase->click(); }},
    };
    QTextOptions *bar = window().textOptions();
    for (const Road &road : roads) {
        for (const Control &control : controls) {
            SCOPED_TRACE(std::string(road.name) + ", " + control.name);
            freshDesign();
            showPage();
            typeNewText(QStringLiteral("AB"));
            window().ui->actionSelect->trigger();
            ASSERT_EQ(bar->textShapes.size(), 1);
            TextShape *typed = bar->textShapes.first(); // compared only: it may be freed below
            window().ui->actionEditText->trigger();
            ASSERT_TRUE(bar->textShapes.contains(typed));
            window().ui->actionUndo->trigger();
            ASSERT_FALSE(appState().document->holdsShape(typed));
            road.run();
            runLoopFor(5);
            EXPECT_FALSE(bar->textShapes.contains(typed));
            const int depth = undo().undoList.count;
            control.press(*bar->form());
            EXPECT_EQ(undo().undoList.count, depth) << "a step was recorded on a text outside the design";
            EXPECT_EQ(heldShapeFaults(window()), "");
            leaveAndWalkTheHistory();
            ArtLibrary::unloadAll();
        }
    }
}

// Delete Layer with Shift, from the layer list's button, takes the layer's
// shapes out wherever they lie while some are selected: none stays selected,
// so the next step on the selection acts on shapes of the design.
TEST_F(StandingShapes, DeleteLayerLeavesNoDeletedShapeSelected)
{
    CutSetting *first = appState().defaultVectorCuts.at(0);
    CutSetting *second = appState().defaultVectorCuts.at(1);
    struct Row
    {
        const char *name;
        std::function<QList<Shape *>()> build; // adds the shapes, answers what to select
    };
    const Row rows[] = {
        {"a selected shape of the layer",
         [&] {
             PathShape *a = squareAt(10, 10, 10, first);
             addToDocument({a, squareAt(40, 10, 10, second)});
             return QList<Shape *>{a};
         }},
        {"a selected group member of the layer",
         [&] {
             PathShape *a = squareAt(10, 10, 10, first);
             PathShape *b = squareAt(30, 10, 10, second);
             GroupShape *g = groupOf({a, b});
             Q_UNUSED(g);
             return QList<Shape *>{a};
         }},
        {"a selected group all of the layer",
         [&] {
             GroupShape *g = groupOf({squareAt(10, 10, 10, first), squareAt(30, 10, 10, first)});
             addToDocument({squareAt(60, 10, 10, second)});
             return QList<Shape *>{g};
         }},
        {"a selected array whose source is on the layer",
         [&] {
             PathShape *a = squareAt(10, 10, 10, first);
             addToDocument({a});
             ArrayShape *array = arrayOver({a});
             addToDocument({squareAt(60, 10, 10, second)});
             return QList<Shape *>{array};
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        emptyTheDesign(window());
        const QList<Shape *> chosen = row.build();
        // Counted as the document counts what it holds.
        window().recountLayerUse();
        window().rebuildLayerTree();
        window().setSelectionAndNotify(chosen);
        deleteLayerWithShift(first);
        // One command in its group: recorded as the command itself.
        ASSERT_EQ(undo().undoName(), QStringLiteral("Delete shapes"));
        EXPECT_EQ(heldShapeFaults(window()), "");
        window().ui->actionFlip_Horizontal->trigger();
        EXPECT_EQ(heldShapeFaults(window()), "");
        leaveAndWalkTheHistory();
    }
}

// A start point set with the Start Points tool on a text that was typed
// into again survives Undo all and Redo all: the steps that lay the text
// out again give it back, so the job starts the text where the user said.
TEST_F(StandingShapes, AStartPointOnATextTypedIntoAgainSurvivesTheWholeHistory)
{
    freshDesign();
    showPage();
    typeNewText(QStringLiteral("AB"));
    QTest::keyClick(canvas(), Qt::Key_Escape);
    ASSERT_EQ(undo().undoName(), QStringLiteral("Create Text"));
    TextShape *text = lastText();
    ASSERT_NE(text, nullptr);
    // Typed into again: a click on it with the Text tool, and a key.
    const Rect2 box = text->bounds();
    QTest::mouseClick(canvas(), Qt::LeftButton, {},
                      canvasPixel(canvas(), Point2(box.x + box.width, box.y + box.height / 2.0f)));
    QTest::keyClick(canvas(), Qt::Key_End);
    QTest::keyClicks(canvas(), QStringLiteral("C"));
    QTest::keyClick(canvas(), Qt::Key_Escape);
    ASSERT_EQ(text->text, QStringLiteral("ABC"));
    window().setSelectionAndNotify({text});
    window().ui->actionStart_Points->trigger();
    ASSERT_EQ(window().currentToolId(), int(ToolStartPoints));
    PathShape *outline = text->toPath();
    ASSERT_NE(outline, nullptr);
    ASSERT_GT(outline->verts.size(), 4);
    const Vert &v = outline->verts.at(3);
    const Point2 at = outline->globalTransform().map(Point2(v.x, v.y));
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, canvasPixel(canvas(), at));
    ASSERT_EQ(text->toPath()->startVertex, 3);
    EXPECT_TRUE(designBytes().contains("StartV=\"3\""));
    leaveAndWalkTheHistory();
    EXPECT_EQ(text->toPath()->startVertex, 3);
}

// A click with the Text tool on empty canvas places a new text, standing
// last in the design without a step; File > Import waits to be redone, and
// its step adds the drawing at the end and ungroups it there, taking the
// place next to the text. An empty text leaves before Redo (it would go
// without a trace after it); one with text stays and is recorded once the
// Redo ends its edit. Either way Undo and Redo afterwards find every shape
// they name.
TEST_F(StandingShapes, ARedoNeverTakesItsPlaceNextToANewText)
{
    QTemporaryDir dir;
    const QString drawing = dir.filePath(QStringLiteral("parts.svg"));
    {
        QFile svg(drawing);
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40mm\" height=\"30mm\" viewBox=\"0 0 40 30\">"
                  "<rect x=\"2\" y=\"2\" width=\"12\" height=\"12\" fill=\"none\" stroke=\"black\"/>"
                  "<circle cx=\"28\" cy=\"15\" r=\"8\" fill=\"none\" stroke=\"red\"/></svg>");
    }
    for (const QString &typed : {QString(), QStringLiteral("AB")}) {
        SCOPED_TRACE(typed.isEmpty() ? "an empty text" : "a typed text");
        freshDesign();
        showPage();
        fileAnswer = drawing;
        window().ui->actionImport->trigger();
        fileAnswer.clear();
        const int depth = undo().undoList.count;
        ASSERT_GT(depth, 0) << "nothing was imported";
        window().ui->actionUndo->trigger();
        typeNewText(typed);
        TextShape *text = lastText();
        ASSERT_NE(text, nullptr);
        window().ui->actionRedo->trigger();
        if (typed.isEmpty()) {
            EXPECT_EQ(undo().undoList.count, depth) << "the import was not redone";
            EXPECT_NE(lastText(), text) << "the empty text still stands";
        } else {
            EXPECT_EQ(undo().undoList.count, depth + 1) << "the import and the text";
            EXPECT_EQ(undo().undoName(), QStringLiteral("Create Text"));
        }
        EXPECT_EQ(heldShapeFaults(window()), "");
        leaveAndWalkTheHistory();
    }
}

// The Text tool edits an existing text; Delete Layer (Shift on the layer
// list's button) takes it out of the design, the tool staying. The keys
// typed then end the edit: no step is recorded on the text the deletion
// owns, and its string stays.
TEST_F(StandingShapes, TypingIntoATextAnotherStepDeletedRecordsNothing)
{
    freshDesign();
    showPage();
    typeNewText(QStringLiteral("AB"));
    QTest::keyClick(canvas(), Qt::Key_Escape);
    TextShape *text = lastText();
    ASSERT_NE(text, nullptr);
    const Rect2 box = text->bounds();
    QTest::mouseClick(canvas(), Qt::LeftButton, {},
                      canvasPixel(canvas(), Point2(box.x + box.width / 2.0f, box.y + box.height / 2.0f)));
    QTest::keyClicks(canvas(), QStringLiteral("x"));
    ASSERT_EQ(undo().undoName(), QStringLiteral("Edit Text")) << "the click did not start an edit of the text";
    deleteLayerWithShift(text->layer);
    ASSERT_EQ(window().currentToolId(), int(ToolText));
    ASSERT_FALSE(appState().document->holdsShape(text));
    const QString string = text->text;
    const int depth = undo().undoList.count;
    QTest::keyClicks(canvas(), QStringLiteral("yz"));
    QTest::keyClick(canvas(), Qt::Key_Backspace);
    EXPECT_EQ(undo().undoList.count, depth);
    EXPECT_EQ(text->text, string);
    leaveAndWalkTheHistory();
}

// Offset, Grid Array or Circular Array shows its preview in the design when
// File > New asks "Save Project?" and the user saves: the file holds the
// design without the preview.
TEST_F(StandingShapes, SaveBeforeNewWritesTheDesignWithoutAToolDialogsPreview)
{
    QTemporaryDir dir;
    struct Row
    {
        const char *name;
        QAction *open;
    };
    const Row rows[] = {
        {"Offset", window().ui->actionOffset},
        {"Grid Array", window().ui->actionGrid_Array},
        {"Circular Array", window().ui->actionCircularArray},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        freshDesign();
        appState().document->modified = true;
        const int shapes = int(designBytes().count("<Shape "));
        row.open->trigger();
        QPointer<QDialog> dialog = window().openModelessDialog();
        ASSERT_TRUE(dialog);
        if (auto *grid = qobject_cast<GridArrayDialog *>(dialog.data())) {
            grid->cbVirtualArray->setChecked(false);
            grid->sbCols->setValue(3);
        }
        ASSERT_TRUE(runLoopUntil([&] {
            auto *offset = qobject_cast<OffsetDialog *>(dialog.data());
            return !offset || (!offset->previewPending() && offset->firstPreview);
        }, kHangMs));
        ASSERT_GT(int(designBytes().count("<Shape ")), shapes) << "no preview stands";
        const QString path = dir.filePath(QStringLiteral("saved%1.vtrn2").arg(++n));
        answers[QStringLiteral("Save Project?")] = 0; // Save
        fileAnswer = path;
        window().ui->action_New->trigger();
        fileAnswer.clear();
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(int(saved.readAll().count("<Shape ")), shapes);
        EXPECT_FALSE(window().modelessDialogOpen());
    }
}
