/*
 * Triggers the Open action and the canvas context menu of a MainWindow and checks what comes out:
 * the file dialog request, the menu's entries, and what a right click does to a tool that is still
 * dragging. Tests build a new ActionsFixture and reach document, layers and preferences through
 * the global appState(). The menu tests put shapes in the document, select them, build the menu
 * and compare the names that entries() reads from it. The right-click tests swap a DraggingTool
 * into the canvas and queue a zero timer before the click, so that an open popup can be seen and
 * closed.
 */
#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "io/importfilters.h"
#include "model/document/appprefs.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/textshape.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/docks/artbrowser.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/docks/consolewidget.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"
#include "ui/docks/laserfileswidget.h"
#include "ui/docks/macrodock.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/docks/shapepropertieswidget.h"
#include "ui/docks/variabletextwidget.h"
#include "ui/tools/baretools.h"

#include "ui_mainwindow.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The menu's entries by object name, "-" for a separator, the submenu by title.
QStringList entries(const QMenu &menu)
{
    // An action without an object name adds an empty string, so it still takes up a place and
    // shows in an exact comparison.
    QStringList out;
    for (QAction *a : menu.actions()) {
        if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->menu())
            out << a->menu()->title();
        else
            out << a->objectName();
    }
    return out;
}

TextShape *textShape(const QString &string)
{
    // The caller gets a bare pointer that nothing here frees. The layer comes from the same call
    // as the rectangles' layer in the selection test.
    auto *text = new TextShape;
    text->setText(string);
    text->layer = defaultCutSettingForLayer(0, false);
    return text;
}

// A Select tool in the middle of a drag: busy until it gets the release.
class DraggingTool : public BareTool
{
public:
    explicit DraggingTool(EditWindow *canvas) : BareTool(canvas, "Dragging") {}
    bool isBusy() override { return !released; }
    void mouseRelease(Point2 &point) override
    {
        released = true;
        releasedAt = point;
    }
    // The point in releasedAt means something only once this is true.
    bool released = false;
    Point2 releasedAt;
};

} // namespace

TEST(MainWindowOpen, OffersTheProjectFilterFirstAndChangesNothingWhenCancelled)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    appState().prefs->lastProjectPath = QStringLiteral("/projects/last");
    QList<FileDialogRequest> requests;
    QStringList answer;
    // The handler captures the locals by reference: it reads answer anew at each call, so the loop
    // below can change the reply without setting a new handler.
    setFileDialogHandler([&](const FileDialogRequest &request, int &) {
        requests << request;
        return answer;
    });
    ProjectDocument *document = appState().document;
    // A cancelled dialog may come back as an empty list or as a list holding one null string; both
    // must leave the document pointer as it was.
    for (const QStringList &cancel : {QStringList{}, QStringList{QString()}}) {
        answer = cancel;
        window.ui->action_Open->trigger();
        EXPECT_EQ(appState().document, document);
    }
    // Taken out before the first ASSERT, which returns at once on failure and would leave a
    // handler that refers to dead locals.
    setFileDialogHandler({});
    // One request for each of the two triggers; this also guards the first() below against an
    // empty list.
    ASSERT_EQ(requests.size(), 2);
    const FileDialogRequest &r = requests.first();
    EXPECT_EQ(r.caption, QStringLiteral("Open Project"));
    EXPECT_EQ(r.startFolder, QStringLiteral("/projects/last"));
    EXPECT_EQ(r.mode, int(FileDialogOpenFile));
    EXPECT_EQ(r.filterIndex, 0);
    ASSERT_FALSE(r.filters.isEmpty());
    EXPECT_EQ(r.filters.first(), QStringLiteral("Vantor Files (*.vtrn2 *.vtrn *.qvra )"));
    EXPECT_EQ(r.filters.mid(1), importFileFilters());
}

TEST(MainWindowContextMenu, HoldsTheEntriesInOrderWithTheWindowsSubmenu)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    PathShape *square = squareAt(0, 0, 10);
    addToDocument({square});
    window.setSelectionAndNotify({square});

    // The test owns the menu although the window is its parent. Deleting a QObject takes it off
    // its parent's list, so the window does not delete it a second time.
    std::unique_ptr<QMenu> menu(window.buildCanvasContextMenu());
    EXPECT_EQ(menu->parent(), &window);
    // The whole list is compared, so a missing, extra or moved entry or separator fails.
    EXPECT_EQ(entries(*menu),
              (QStringList{"Windows", "actionCut", "actionCopy", "actionPaste", "actionDuplicate", "-",
                           "actionDelete", "-", "actionSelect_All", "actionGroup", "actionUngroup",
                           "actionLock_Selected_Shapes", "-", "actionConvert_to_Path", "actionConvert_to_Bitmap",
                           "-", "actionPreview", "-", "actionShow_Properties"}));

    Ui::MainWindow &f = *window.ui;
    // The argument is a null pointer that only carries a type: decltype(typed) turns it into the
    // pointer type that findChild looks for, so one lambda serves all the dock classes.
    auto dock = [&window](auto *typed) { return static_cast<QDockWidget *>(window.findChild<decltype(typed)>()); };
    // toggleViewAction() hands out the widget's own action on every call, so comparing pointers
    // shows that the submenu holds those very actions, in this order, and not copies with the same
    // text.
    const QList<QAction *> expected{
        dock((ArtBrowser *)nullptr)->toggleViewAction(), f.tbArrangement->toggleViewAction(),
        f.tbArrangeLong->toggleViewAction(), f.tbBoolTools->toggleViewAction(),
        dock((CameraControlWidget *)nullptr)->toggleViewAction(), dock((ConsoleWidget *)nullptr)->toggleViewAction(),
        dock((MacroDock *)nullptr)->toggleViewAction(), f.dwCuts->toggleViewAction(),
        f.tbCutPalette->toggleViewAction(), f.tbDocking->toggleViewAction(), f.dwLaser->toggleViewAction(),
        dock((LaserFilesWidget *)nullptr)->toggleViewAction(), dock((CutLibraryWidget *)nullptr)->toggleViewAction(),
        f.tbMain->toggleViewAction(), f.tbModes->toggleViewAction(), f.tbNumericEdits->toggleViewAction(),
        dock((MoveLaserDock *)nullptr)->toggleViewAction(), dock((ShapePropertiesWidget *)nullptr)->toggleViewAction(),
        f.tbText->toggleViewAction(), f.tbTools->toggleViewAction(),
        dock((VariableTextWidget *)nullptr)->toggleViewAction()};
    QMenu *windows = menu->actions().first()->menu();
    ASSERT_NE(windows, nullptr);
    // As a child of the menu, the submenu is deleted with it.
    EXPECT_EQ(windows->parent(), menu.get());
    EXPECT_EQ(windows->actions(), expected);
    window.setSelectionAndNotify({});
}

// The entries that only some selections get.
TEST(MainWindowContextMenu, OffersWhatFitsTheSelection)
{
    // Names the shape set-ups; the switch in the loop below turns each one into a selection.
    enum Fixture { TextAndRect, TwoTexts, TextAndBitmap, LockedAndUnlocked, OneBitmap, TwoBitmaps, BitmapAndClosedPath,
                   CroppedBitmap, ArrayMembers, MembersAndFree };
    struct Case
    {
        const char *name;
        Fixture fixture;
        QStringList present;
        QStringList absent;
    };
    const QStringList trace{"actionTrace_Image", "actionAdjust_Image", "actionSave_Processed_Bitmap"};
    const QStringList arrays{"actionEdit_Array", "actionDuplicate_Array", "actionFlatten_Array", "actionExit_Array"};
    // For these names being in the menu is not enough: the loop also wants the action enabled.
    const QStringList ruled{"actionApply_Crop_Path_to_Image", "actionCrop_Image", "actionRemove_Crop_from_Image",
                            "actionFlatten_Image_Crop", "actionEdit_Array", "actionDuplicate_Array",
                            "actionFlatten_Array", "actionAdd_To_Array", "actionRemove_From_Array"};
    // Rows list only the entries they are about, not the whole menu. For "two bitmaps", present is
    // empty and absent holds the three trace names, so the row passes when none of the three is
    // offered.
    const Case cases[] = {
        {"a text and a rectangle", TextAndRect, {"actionApply_Path_to_Text"}, {"actionEdit_Text"}},
        {"two texts", TwoTexts, {}, {"actionApply_Path_to_Text"}},
        {"a text and a bitmap without a path", TextAndBitmap, {}, QStringList{"actionApply_Path_to_Text"} + trace},
        {"one locked, one unlocked", LockedAndUnlocked, {"actionLock_Selected_Shapes", "actionUnlock_Selected_Shapes"}, {}},
        {"one bitmap", OneBitmap, trace, {"actionApply_Crop_Path_to_Image"}},
        {"two bitmaps", TwoBitmaps, {}, trace},
        {"a bitmap and a closed path", BitmapAndClosedPath, {"actionApply_Crop_Path_to_Image", "actionCrop_Image"},
         QStringList{"actionRemove_Crop_from_Image"} + trace},
        {"a cropped bitmap", CroppedBitmap, {"actionRemove_Crop_from_Image", "actionFlatten_Image_Crop"},
         {"actionApply_Crop_Path_to_Image"}},
        {"array members only", ArrayMembers, arrays + QStringList{"actionRemove_From_Array"}, {"actionAdd_To_Array"}},
        {"array members and a free shape", MembersAndFree, arrays + QStringList{"actionAdd_To_Array"},
         {"actionRemove_From_Array"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each round, so no shape, lock or array from one case reaches the next.
        ActionsFixture fixture;
        MainWindow &window = fixture.window;
        CutSetting *lines = defaultCutSettingForLayer(0, false);
        // Gives a bitmap with real pixels, 10 by 10 and all at grey 200. The text and bitmap case
        // uses a bare BitmapShape instead, with no image set.
        auto bitmap = [] {
            QImage picture(10, 10, QImage::Format_Grayscale8);
            picture.fill(200);
            auto *b = new BitmapShape;
            b->setImage(picture, true, false, false);
            return b;
        };
        QList<Shape *> selection;
        // Builds only the shapes to be selected. The crop and the array are added further down,
        // once these shapes are in the document.
        switch (c.fixture) {
        case TextAndRect: selection = {textShape("A"), squareAt(0, 0, 10, lines)}; break;
        case TwoTexts: selection = {textShape("A"), textShape("B")}; break;
        case TextAndBitmap: selection = {textShape("A"), new BitmapShape}; break;
        case LockedAndUnlocked:
            selection = {squareAt(0, 0), squareAt(20, 0)};
            // Only the first square is locked, so the selection gives both Lock and Unlock
            // something to do.
            selection[0]->setLocked(true);
            break;
        case OneBitmap: selection = {bitmap()}; break;
        case TwoBitmaps: selection = {bitmap(), bitmap()}; break;
        case BitmapAndClosedPath: selection = {bitmap(), squareAt(0, 0, 5, lines)}; break;
        case CroppedBitmap: selection = {bitmap()}; break;
        case ArrayMembers:
        case MembersAndFree: selection = {squareAt(0, 0), squareAt(20, 0)}; break;
        }
        for (Shape *s : selection)
            appState().document->addShape(s, false);
        // The link between bitmap and crop runs both ways, maskShape one way and usedBy the other.
        // The crop joins the document but not the selection, so the menu is built for the bitmap
        // alone.
        if (c.fixture == CroppedBitmap) {
            PathShape *crop = squareAt(0, 0, 5, lines);
            addToDocument({crop});
            auto *image = static_cast<BitmapShape *>(selection[0]);
            image->maskShape = crop;
            crop->usedBy = image;
        }
        if (c.fixture == ArrayMembers || c.fixture == MembersAndFree) {
            arrayOver({selection[0], selection[1]});
            // The third square is made after arrayOver() has taken the first two, so it stays
            // outside the array while being selected with its members.
            if (c.fixture == MembersAndFree) {
                PathShape *free = squareAt(50, 0);
                addToDocument({free});
                selection << free;
            }
        }
        window.setSelectionAndNotify(selection);
        std::unique_ptr<QMenu> menu(window.buildCanvasContextMenu());
        const QStringList got = entries(*menu);
        for (const QString &name : c.present) {
            EXPECT_TRUE(got.contains(name)) << name.toStdString();
            // The crop and array entries follow their tests' answers.
            if (ruled.contains(name)) {
                EXPECT_TRUE(window.findChild<QAction *>(name)->isEnabled()) << name.toStdString();
            }
        }
        for (const QString &name : c.absent)
            EXPECT_FALSE(got.contains(name)) << name.toStdString();
        // Both links are undone before the fixture goes. The back pointer has to be cleared first,
        // because maskShape is the way to the crop.
        if (c.fixture == CroppedBitmap) {
            auto *image = static_cast<BitmapShape *>(selection[0]);
            image->maskShape->usedBy = nullptr;
            image->maskShape = nullptr;
        }
        window.setSelectionAndNotify({});
    }
}

TEST(MainWindowContextMenu, ARightClickEndsADragAtTheClickFirstAndRunsAtTheCursor)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    EditWindow *canvas = window.canvas();
    canvas->resize(400, 300);
    auto *tool = new DraggingTool(canvas);
    // reset() gives the tool to the canvas; the bare pointer is kept only to read the result.
    canvas->tool.reset(tool);
    const int menusBefore = int(window.findChildren<QMenu *>(Qt::FindDirectChildrenOnly).size());

    bool ranOpen = false;
    // Has to be queued before the signal: the emit below returns only after the menu has closed,
    // so the check and the close must run from the menu's own event loop.
    QTimer::singleShot(0, &window, [&] {
        ranOpen = window.contextMenuOpen;
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    const QPoint click(30, 40);
    emit canvas->customContextMenuRequested(click);

    ASSERT_TRUE(tool->released);
    // The click is in canvas pixels, while the tool must be released in scene coordinates, so (30,
    // 40) is converted before the comparison.
    const Point2 expected = canvas->toScenePoint(click);
    EXPECT_FLOAT_EQ(tool->releasedAt.x, expected.x);
    EXPECT_FLOAT_EQ(tool->releasedAt.y, expected.y);
    EXPECT_TRUE(ranOpen);
    EXPECT_FALSE(window.contextMenuOpen);
    // An equal count shows that the menu did not stay behind as a child of the window after it
    // closed.
    EXPECT_EQ(int(window.findChildren<QMenu *>(Qt::FindDirectChildrenOnly).size()), menusBefore);
}

TEST(MainWindowContextMenu, AnotherToolThanSelectOpensNothing)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    window.selectTool(ToolRect);
    // Put in after selectTool(), so the window's tool is Rect while the canvas holds a busy one.
    auto *tool = new DraggingTool(window.canvas());
    window.canvas()->tool.reset(tool);
    bool popupSeen = false;
    QTimer::singleShot(0, &window, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popupSeen = true;
            // No popup is expected, but one that did open would be closed here and fail the test
            // instead of blocking it.
            popup->close();
        }
    });
    emit window.canvas()->customContextMenuRequested(QPoint(10, 10));
    // With no menu loop to run it, the timer fires only here; without this call popupSeen would
    // stay false whatever happened.
    QApplication::processEvents();
    // The drag goes on: the right click must not end it when no menu follows.
    EXPECT_FALSE(tool->released);
    EXPECT_FALSE(popupSeen);
    window.selectTool(ToolSelection);
}
