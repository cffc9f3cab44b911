// The Art Library dock on the real main window, offscreen: libraries made,
// opened and unloaded through its buttons and the scripted file dialog,
// graphics stored from the window's selection and placed back, searched,
// deleted, renamed and dragged between libraries with the list's own drag
// data, files dropped, and the art library's questions through the widget
// layer's answers.

#include "ui/docks/artbrowser.h"

#include "tests/ui/mainwindow/windowfixture.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/artlibrary.h"
#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/selection.h"
#include "model/undo/undomanager.h"
#include "support/linepath.h"
#include "support/modalhands.h"
#include "support/readonlyfolder.h"
#include "tests/model/document/artlibrarybytes.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/devices/gettargetfilenamedialog.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/docks/artlibraryui.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ArtBrowserDock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture = std::make_unique<WindowFixture>();
        browser = fixture->window->findChild<ArtBrowser *>();
        ASSERT_TRUE(browser);
        installArtLibraryUi();
        appState().undoManager->clear();
        setFileDialogHandler([this](const FileDialogRequest &r, int &) {
            requests << r;
            return fileAnswers.isEmpty() ? QStringList() : fileAnswers.takeFirst();
        });
        setAlertHandler([this](const AlertBoxRequest &r) {
            boxes << r;
            return boxAnswers.isEmpty() ? 0 : boxAnswers.takeFirst();
        });
        setKeyboardModifiersReader([this] { return held; });
        sourceBefore = ArtBrowser::dragSourceReader;
        ArtBrowser::dragSourceReader = [this](const QDropEvent &) { return dragSource; };
        names.answer("GetTargetFilenameDialog", [this](QDialog &d) {
            auto &prompt = static_cast<GetTargetFilenameDialog &>(d);
            prompts << prompt.windowTitle();
            if (typedNames.isEmpty())
                return int(QDialog::Rejected);
            prompt.leEdit->selectAll();
            QTest::keyClicks(prompt.leEdit, typedNames.takeFirst());
            prompt.accept();
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        fixture->window->setSelectionAndNotify({});
        appState().undoManager->clear();
        ArtLibrary::unloadAll();
        ArtBrowser::dragSourceReader = sourceBefore;
        setKeyboardModifiersReader({});
        setAlertHandler({});
        setFileDialogHandler({});
        setArtLibraryUi(nullptr);
        fixture.reset();
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // A new library through the New button.
    void newLibrary(const QString &name)
    {
        fileAnswers << QStringList{path(name)};
        QTest::mouseClick(browser->pbNewLibrary, Qt::LeftButton);
    }
    // A triangle selected on the canvas, stored as a graphic of that name.
    void storeSelection(const QString &name, float x = 0.0f)
    {
        PathShape *shape =
            linePath(defaultCutSettingForCurrentLayer(false), {{x, 0}, {x + 10, 0}, {x, 5}}, true);
        appState().document->addShape(shape, true);
        fixture->window->setSelectionAndNotify({shape});
        typedNames << name;
        QTest::mouseClick(browser->pbImportFromProject, Qt::LeftButton);
    }
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < browser->lwContent->count(); ++i)
            out << browser->lwContent->item(i)->text();
        return out;
    }
    QStringList shownLibraries() const
    {
        QStringList out;
        for (int i = 0; i < browser->twLibs->topLevelItemCount(); ++i)
            if (!browser->twLibs->topLevelItem(i)->isHidden())
                out << browser->twLibs->topLevelItem(i)->text(0);
        return out;
    }
    static QStringList entriesIn(const QString &file)
    {
        ArtLibrary reread;
        EXPECT_TRUE(reread.load(file));
        QStringList out;
        for (const ArtEntry &e : reread.entries)
            out << e.name;
        return out;
    }
    void selectLibrary(int row)
    {
        QTreeWidgetItem *item = browser->twLibs->topLevelItem(row);
        browser->twLibs->setCurrentItem(item);
        item->setSelected(true);
    }
    void selectGraphic(int row)
    {
        browser->lwContent->setCurrentRow(row);
    }
    // The list's own drag data for a row, as a drag out of it carries.
    std::unique_ptr<QMimeData> dragDataOf(int row) const
    {
        const QModelIndex index = browser->lwContent->model()->index(row, 0);
        return std::unique_ptr<QMimeData>(browser->lwContent->model()->mimeData({index}));
    }
    QPoint treeRowPoint(int row) const
    {
        const QRect r = browser->twLibs->visualItemRect(browser->twLibs->topLevelItem(row));
        return browser->twLibs->viewport()->mapTo(browser, r.center());
    }
    QPoint listPoint() const { return browser->lwContent->mapTo(browser, browser->lwContent->rect().center()); }

    // Enter, move and drop at a point of the dock; whether the move was
    // accepted.
    bool dragAndDrop(QMimeData *data, const QPoint &at, Qt::DropAction action, bool drop = true)
    {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(browser, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        move.setDropAction(action);
        QApplication::sendEvent(browser, &move);
        const bool accepted = move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
        if (drop) {
            QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            dropped.setDropAction(action);
            QApplication::sendEvent(browser, &dropped);
            EXPECT_FALSE(dropped.isAccepted());
        }
        return accepted;
    }

    QTemporaryDir dir;
    std::unique_ptr<WindowFixture> fixture;
    ArtBrowser *browser = nullptr;
    ScriptedDialogs names;
    QList<FileDialogRequest> requests;
    QList<QStringList> fileAnswers;
    QList<AlertBoxRequest> boxes;
    QList<int> boxAnswers;
    QStringList typedNames;
    QStringList prompts;
    Qt::KeyboardModifiers held = Qt::NoModifier;
    const QObject *dragSource = nullptr;
    std::function<const QObject *(const QDropEvent &)> sourceBefore;
};

} // namespace

TEST_F(ArtBrowserDock, TheFormStartsAt64PixelIconsWithItsButtonsOff)
{
    EXPECT_EQ(browser->windowTitle(), "Art Library");
    EXPECT_EQ(browser->lblIconSize->text(), "64 x 64");
    EXPECT_EQ(browser->lwContent->iconSize(), QSize(64, 64));
    for (QPushButton *b : {browser->pbDeleteGraphic, browser->pbUnloadLibrary, browser->pbAddToProject,
                           browser->pbImportFromFile, browser->pbImportFromProject})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(browser->pbDeleteLibrary->isHidden());
    EXPECT_EQ(browser->leSearch->placeholderText(), "Search...");
    browser->hsIconSize->setValue(8);
    EXPECT_EQ(browser->lblIconSize->text(), "256 x 256");
    EXPECT_EQ(browser->lwContent->iconSize(), QSize(256, 256));
    browser->hsIconSize->setValue(0);
    EXPECT_EQ(browser->lblIconSize->text(), "16 x 16");
}

TEST_F(ArtBrowserDock, ANewLibraryIsFilledFromTheSelectionAndItsGraphicPlacedAtTheViewCentre)
{
    appState().prefs->lastArtLibraryPath.clear();
    newLibrary("Parts.vtart");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].caption, "Create new Library");
    EXPECT_EQ(requests[0].filters, QStringList{"Art Library Files (*.vtart)"});
    EXPECT_EQ(requests[0].mode, int(FileDialogSaveFile));
    EXPECT_EQ(requests[0].defaultExtension, "vtart");
    EXPECT_EQ(QFileInfo(path("Parts.vtart")).size(), 8);
    EXPECT_EQ(appState().prefs->lastArtLibraryPath, dir.path());
    EXPECT_EQ(shownLibraries(), QStringList{"Parts"});
    EXPECT_TRUE(browser->pbImportFromFile->isEnabled());

    // Only with shapes selected and a library chosen.
    fixture->window->setSelectionAndNotify({});
    EXPECT_FALSE(browser->pbImportFromProject->isEnabled());
    storeSelection("Logo 10");
    EXPECT_TRUE(browser->pbImportFromProject->isEnabled());
    ASSERT_EQ(prompts, QStringList{"Enter a name for your graphic"});
    storeSelection("Logo 2", 20.0f);
    EXPECT_EQ(listed(), (QStringList{"Logo 2", "Logo 10"}));
    EXPECT_EQ(entriesIn(path("Parts.vtart")), (QStringList{"Logo 2", "Logo 10"}));
    EXPECT_TRUE(boxes.isEmpty());

    // A name in use asks before it replaces; No keeps the old one.
    boxAnswers << 1;
    storeSelection("logo 2");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Entry already exists");
    EXPECT_EQ(boxes[0].text, "A graphic with this name already exists - would you like to replace it?");
    EXPECT_EQ(listed(), (QStringList{"Logo 2", "Logo 10"}));

    // Added to the project as one step, centred on the view.
    const int before = appState().document->shapeCount();
    selectGraphic(1);
    EXPECT_TRUE(browser->pbAddToProject->isEnabled());
    EXPECT_TRUE(browser->lblGraphicInfo->text().startsWith("Logo 10 - 10mm x 5mm"));
    QTest::mouseClick(browser->pbAddToProject, Qt::LeftButton);
    EXPECT_EQ(appState().document->shapeCount(), before + 1);
    const QList<Shape *> pasted = fixture->window->selection().shapes;
    ASSERT_EQ(pasted.size(), 1);
    const Point2 centre = pasted[0]->bounds().anchorPoint(1, 1);
    const Point2 view = programCanvas()->viewCenter;
    EXPECT_NEAR(centre.x, view.x, 1e-3);
    EXPECT_NEAR(centre.y, view.y, 1e-3);
    appState().undoManager->undo();
    EXPECT_EQ(appState().document->shapeCount(), before);
}

TEST_F(ArtBrowserDock, DeleteAsksUnlessCtrlIsHeldAndTheDeleteKeyAlwaysAsks)
{
    newLibrary("Parts.vtart");
    storeSelection("A");
    storeSelection("B");
    storeSelection("C");
    boxes.clear();
    selectGraphic(0);
    // The key: asked, and No keeps it, even with Ctrl "held".
    held = Qt::NoModifier;
    boxAnswers << 1;
    auto *key = browser->lwContent->findChild<QShortcut *>();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->key(), QKeySequence(Qt::Key_Delete));
    emit key->activated();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Delete Graphic?");
    EXPECT_EQ(boxes[0].text, "Are you sure you want to delete 'A' from the library?");
    EXPECT_EQ(listed(), (QStringList{"A", "B", "C"}));

    boxAnswers << 0;
    emit key->activated();
    EXPECT_EQ(listed(), (QStringList{"B", "C"}));
    EXPECT_EQ(entriesIn(path("Parts.vtart")), (QStringList{"B", "C"}));

    // Ctrl with the button: no question.
    boxes.clear();
    selectGraphic(1);
    held = Qt::ControlModifier;
    QTest::mouseClick(browser->pbDeleteGraphic, Qt::LeftButton);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(listed(), QStringList{"B"});
    EXPECT_EQ(entriesIn(path("Parts.vtart")), QStringList{"B"});
}

TEST_F(ArtBrowserDock, TheContextMenuRenamesButRefusesAChangeOfCaseAlone)
{
    newLibrary("Parts.vtart");
    storeSelection("star");
    storeSelection("moon");
    selectGraphic(1);
    ASSERT_EQ(listed(), (QStringList{"moon", "star"}));
    const auto choose = [this](const QString &text) {
        ModalHands hands;
        hands.answerMenu([text](QMenu &menu) {
            for (QAction *a : menu.actions())
                if (a->text() == text) {
                    EXPECT_TRUE(a->isEnabled()) << text.toStdString();
                    a->trigger();
                }
        });
        emit browser->lwContent->customContextMenuRequested(QPoint(5, 5));
        EXPECT_TRUE(hands.answered()) << "no menu came up";
    };
    typedNames << "Star";
    choose("Rename");
    EXPECT_EQ(listed(), (QStringList{"moon", "star"}));
    typedNames << "Sun";
    choose("Rename");

    EXPECT_EQ(listed(), (QStringList{"moon", "Sun"}));
    EXPECT_EQ(browser->lwContent->currentRow(), 1);
    EXPECT_EQ(entriesIn(path("Parts.vtart")), (QStringList{"moon", "Sun"}));

    // Delete from the menu with Ctrl: no question.
    held = Qt::ControlModifier;
    boxes.clear();
    choose("Delete");
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(listed(), QStringList{"moon"});

    // Shapes selected, no library: still offered, and it does nothing.
    browser->twLibs->clearSelection();
    // The button follows at the window's next look at its selection.
    EXPECT_TRUE(browser->pbImportFromProject->isEnabled());
    const QList<Shape *> selected = fixture->window->selection().shapes;
    ASSERT_FALSE(selected.isEmpty());
    fixture->window->setSelectionAndNotify(selected);
    EXPECT_FALSE(browser->pbImportFromProject->isEnabled());
    const int asked = prompts.size();
    choose("Add Selection to Library");
    EXPECT_EQ(prompts.size(), asked);
    EXPECT_EQ(entriesIn(path("Parts.vtart")), QStringList{"moon"});
}

TEST_F(ArtBrowserDock, SearchHidesLibrariesWithoutAMatchAndClearingShowsThemAll)
{
    newLibrary("Shapes.vtart");
    storeSelection("Big Star");
    storeSelection("Moon");
    newLibrary("Empty.vtart");
    newLibrary("Arrows.vtart");
    storeSelection("Arrow");
    EXPECT_EQ(shownLibraries(), (QStringList{"Arrows", "Empty", "Shapes"}));
    selectLibrary(2);
    QTest::keyClicks(browser->leSearch, "STAR");
    EXPECT_EQ(shownLibraries(), QStringList{"Shapes"});
    EXPECT_FALSE(browser->lwContent->item(0)->isHidden());
    EXPECT_TRUE(browser->lwContent->item(1)->isHidden());
    browser->leSearch->clear();
    EXPECT_EQ(shownLibraries(), (QStringList{"Arrows", "Empty", "Shapes"}));
    EXPECT_FALSE(browser->lwContent->item(1)->isHidden());

    // Unload leaves no library behind the list.
    selectLibrary(1);
    QTest::mouseClick(browser->pbUnloadLibrary, Qt::LeftButton);
    EXPECT_EQ(shownLibraries(), (QStringList{"Arrows", "Shapes"}));
    EXPECT_EQ(artLibraryCount(), 2);
    EXPECT_EQ(ArtLibrary::indexOfLibrary(path("Empty.vtart")), -1);
}

TEST_F(ArtBrowserDock, AGraphicDraggedOntoAnotherLibraryMovesOrCopiesAsTheDropSays)
{
    newLibrary("B.vtart");
    newLibrary("A.vtart");
    storeSelection("one");
    storeSelection("two");
    ASSERT_EQ(shownLibraries(), (QStringList{"A", "B"}));
    dragSource = browser->lwContent;

    // Onto its own library: nothing.
    std::unique_ptr<QMimeData> data = dragDataOf(0);
    EXPECT_FALSE(dragAndDrop(data.get(), treeRowPoint(0), Qt::MoveAction));
    EXPECT_EQ(listed(), (QStringList{"one", "two"}));

    // Copy keeps it.
    EXPECT_TRUE(dragAndDrop(data.get(), treeRowPoint(1), Qt::CopyAction));
    EXPECT_EQ(listed(), (QStringList{"one", "two"}));
    EXPECT_EQ(entriesIn(path("B.vtart")), QStringList{"one"});

    // A plain drag moves: both files saved.
    data = dragDataOf(1);
    EXPECT_TRUE(dragAndDrop(data.get(), treeRowPoint(1), Qt::MoveAction));
    EXPECT_EQ(listed(), QStringList{"one"});
    EXPECT_EQ(entriesIn(path("A.vtart")), QStringList{"one"});
    EXPECT_EQ(entriesIn(path("B.vtart")), (QStringList{"one", "two"}));

    // Moving "one" again meets the name: the question's Escape skips, and
    // nothing is removed anywhere.
    boxes.clear();
    boxAnswers << kAlertEscaped;
    data = dragDataOf(0);
    dragAndDrop(data.get(), treeRowPoint(1), Qt::MoveAction);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Name already in use");
    EXPECT_EQ(boxes[0].captions, (QStringList{"Skip", "Rename", "Replace"}));
    EXPECT_EQ(boxes[0].defaultIndex, 0);
    EXPECT_EQ(entriesIn(path("A.vtart")), QStringList{"one"});
    EXPECT_EQ(entriesIn(path("B.vtart")), (QStringList{"one", "two"}));

    // Rename through the prompt the library opens.
    boxAnswers << 1;
    typedNames << "uno";
    dragAndDrop(data.get(), treeRowPoint(1), Qt::MoveAction);
    EXPECT_EQ(prompts.last(), "Enter new name");
    EXPECT_EQ(entriesIn(path("B.vtart")), (QStringList{"one", "two", "uno"}));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(entriesIn(path("A.vtart")).isEmpty());
    EXPECT_FALSE(browser->dropTarget);
}

TEST_F(ArtBrowserDock, FilesDroppedOnTheTreeOpenLibrariesAndOnTheListImportTheRest)
{
    // A library on disk, an image and a text file beside it.
    {
        ArtLibrary made;
        ASSERT_TRUE(made.createEmpty(path("Stock.vtart")));
    }
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(path("badge.png")));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path("Stock.vtart")), QUrl::fromLocalFile(path("badge.png"))});

    // Over the empty list without a library: no drop there.
    EXPECT_FALSE(dragAndDrop(&files, listPoint(), Qt::CopyAction));
    EXPECT_EQ(artLibraryCount(), 0);

    // On the tree only the library opens.
    EXPECT_TRUE(dragAndDrop(&files, treeRowPoint(0).isNull() ? QPoint(10, 10) : QPoint(10, 10), Qt::CopyAction));
    ASSERT_EQ(shownLibraries(), QStringList{"Stock"});
    EXPECT_EQ(browser->currentLibrary, ArtLibrary::findOpen(path("Stock.vtart")));
    EXPECT_TRUE(listed().isEmpty());

    // On the list only the picture is imported, named after its file.
    EXPECT_TRUE(dragAndDrop(&files, listPoint(), Qt::CopyAction));
    EXPECT_EQ(listed(), QStringList{"badge"});
    EXPECT_EQ(entriesIn(path("Stock.vtart")), QStringList{"badge"});
    EXPECT_EQ(artLibraryCount(), 1);
}

// The import lets events through between its files: an Unload pressed
// meanwhile ends the import with the library, and the graphics it had
// taken are in the file.
TEST_F(ArtBrowserDock, UnloadDuringAnImportEndsItAndKeepsWhatItTook)
{
    newLibrary("Stock.vtart");
    ASSERT_EQ(shownLibraries(), QStringList{"Stock"});
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QStringList images;
    for (const char *name : {"first", "second", "third"}) {
        ASSERT_TRUE(picture.save(path(QString::fromLatin1(name) + ".png")));
        images << path(QString::fromLatin1(name) + ".png");
    }
    fileAnswers << images;
    ModalHands hands;
    hands.later(0, [this] { QTest::mouseClick(browser->pbUnloadLibrary, Qt::LeftButton); });
    QTest::mouseClick(browser->pbImportFromFile, Qt::LeftButton);

    EXPECT_EQ(artLibraryCount(), 0);
    EXPECT_TRUE(shownLibraries().isEmpty());
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(browser->currentLibrary, nullptr);
    EXPECT_EQ(entriesIn(path("Stock.vtart")), QStringList{"first"});
    EXPECT_TRUE(boxes.isEmpty());
}

// The save goes through a temporary file beside the library; a folder that
// takes no new file makes it fail, which the user is told, and the file
// stays as it was.
TEST_F(ArtBrowserDock, AFailedSaveSaysSoAndLeavesTheFileWhole)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    newLibrary("locked/Parts.vtart");
    storeSelection("kept");
    const QByteArray before = [&] {
        QFile f(path("locked/Parts.vtart"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ReadOnlyFolder locked(path("locked"));
    if (!locked.available())
        GTEST_SKIP() << "no folder can be made read-only here";
    boxes.clear();
    storeSelection("lost");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Could not update library");
    EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Critical);
    QFile f(path("locked/Parts.vtart"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A save that failed leaves the graphic waiting; renamed from the menu, it
// takes its body along, and once the folder takes files again the rename's
// save writes it, as do the saves after it.
TEST_F(ArtBrowserDock, AGraphicLeftByAFailedSaveCanBeRenamedAndSavedLater)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    newLibrary("locked/Parts.vtart");
    storeSelection("kept");
    {
        ReadOnlyFolder locked(path("locked"));
        if (!locked.available())
            GTEST_SKIP() << "no folder can be made read-only here";
        storeSelection("waiting", 30.0f);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].title, "Could not update library");
    }
    EXPECT_EQ(entriesIn(path("locked/Parts.vtart")), QStringList{"kept"});
    ASSERT_EQ(listed(), (QStringList{"kept", "waiting"}));

    // What waits is read from memory until it is written.
    ArtLibrary *open = ArtLibrary::findOpen(path("locked/Parts.vtart"));
    QByteArray waiting;
    ASSERT_TRUE(open->readEntryData(open->findEntry("waiting"), waiting, false));
    ASSERT_FALSE(waiting.isEmpty());

    boxes.clear();
    selectGraphic(1);
    typedNames << "arrived";
    QTimer guard;
    QTimer::singleShot(0, &guard, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (QAction *a : menu->actions())
            if (a->text() == "Rename")
                a->trigger();
        menu->close();
    });
    emit browser->lwContent->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).text.toStdString();
    EXPECT_EQ(listed(), (QStringList{"arrived", "kept"}));
    EXPECT_EQ(entriesIn(path("locked/Parts.vtart")), (QStringList{"arrived", "kept"}));

    // The graphic written under its new name is the one that waited.
    ArtLibrary reread;
    ASSERT_TRUE(reread.load(path("locked/Parts.vtart")));
    QByteArray stored;
    ASSERT_TRUE(reread.readEntryData(reread.findEntry("arrived"), stored, false));
    EXPECT_EQ(stored, waiting);
    QByteArray xml;
    EXPECT_TRUE(reread.readEntryData(reread.findEntry("arrived"), xml, true));

    storeSelection("later");
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(entriesIn(path("locked/Parts.vtart")), (QStringList{"arrived", "kept", "later"}));
}

// A graphic whose stored length does not bound what it decodes to is not
// placed: Add to Project and a double click say the graphic could not be
// read, and the design stays as it was. An honest one beside it still adds.
TEST_F(ArtBrowserDock, AGraphicThatDecodesPastItsStatedLengthIsNotPlaced)
{
    using namespace artlibrarybytes;
    newLibrary("Parts.vtart");
    storeSelection("honest");
    ArtLibrary *made = ArtLibrary::findOpen(path("Parts.vtart"));
    QByteArray preview, data;
    ASSERT_TRUE(made->readEntryPreview(0, preview));
    ASSERT_TRUE(made->readEntryData(0, data, false));
    QByteArray lying;
    put32(lying, 1); // the decoded shape list is far longer
    lying += data.mid(4);
    const int32_t dataAt = 8 + int32_t(preview.size());
    writeFile(path("Lying.vtart"), libraryBytes(dataAt + int32_t(lying.size()), preview + lying,
                                                {{"lying", 8, int32_t(preview.size()), dataAt,
                                                  int32_t(lying.size()), 10.0, 5.0}}));
    fileAnswers << QStringList{path("Lying.vtart")};
    QTest::mouseClick(browser->pbLoadLibrary, Qt::LeftButton);
    ASSERT_EQ(shownLibraries(), (QStringList{"Lying", "Parts"}));

    const int before = appState().document->shapeCount();
    selectLibrary(0);
    selectGraphic(0);
    boxes.clear();
    QTest::mouseClick(browser->pbAddToProject, Qt::LeftButton);
    const QPoint onItem = browser->lwContent->visualItemRect(browser->lwContent->item(0)).center();
    QTest::mouseClick(browser->lwContent->viewport(), Qt::LeftButton, {}, onItem);
    QTest::mouseDClick(browser->lwContent->viewport(), Qt::LeftButton, {}, onItem);
    ASSERT_EQ(boxes.size(), 2);
    for (const AlertBoxRequest &box : boxes) {
        EXPECT_EQ(box.title, "Could not read graphic");
        EXPECT_EQ(box.text, "The graphic lying could not be read from the library file " + path("Lying.vtart") + ".");
        EXPECT_EQ(box.icon, AlertBoxIcon::Critical);
    }
    EXPECT_EQ(appState().document->shapeCount(), before);

    boxes.clear();
    selectLibrary(1);
    selectGraphic(0);
    QTest::mouseClick(browser->pbAddToProject, Qt::LeftButton);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(appState().document->shapeCount(), before + 1);
}

// The window's road: the stored list reopens at start, and the next write
// of the preferences drops a library whose file has gone.
TEST_F(ArtBrowserDock, TheWindowReopensTheStoredLibrariesWithItsPreferences)
{
    newLibrary("Parts.vtart");
    storeSelection("kept");
    newLibrary("Gone.vtart");
    fixture->window->storeUiSettings();
    EXPECT_EQ(appState().prefs->artLibraries, (QStringList{path("Gone.vtart"), path("Parts.vtart")}));
    QFile::remove(path("Gone.vtart"));

    fixture->window->applyPreferences(true);
    EXPECT_EQ(shownLibraries(), QStringList{"Parts"});
    selectLibrary(0);
    EXPECT_EQ(listed(), QStringList{"kept"});
    fixture->window->storeUiSettings();
    EXPECT_EQ(appState().prefs->artLibraries, QStringList{path("Parts.vtart")});
}

// What the window's drop and paste ask of a drag from the graphics list: its
// source, and the stored shape list of the first dragged row that reads.
TEST_F(ArtBrowserDock, DraggedRowsGiveTheirEntrysShapeListAndRowsOutsideTheLibraryNothing)
{
    newLibrary("A.vtart");
    storeSelection("one");
    storeSelection("two", 40.0f);
    EXPECT_TRUE(browser->isDragSource(browser->lwContent));
    EXPECT_FALSE(browser->isDragSource(browser->twLibs));
    EXPECT_FALSE(browser->isDragSource(nullptr));
    QObject plain;
    EXPECT_FALSE(browser->isDragSource(&plain));

    QByteArray bytes;
    std::unique_ptr<QMimeData> data = dragDataOf(1);
    ASSERT_TRUE(browser->draggedEntryData(data.get(), bytes));
    QByteArray stored;
    ASSERT_TRUE(ArtLibrary::findOpen(path("A.vtart"))->readEntryData(1, stored, true));
    EXPECT_EQ(bytes, stored);

    // Rows the library does not have read nothing and leave the bytes alone.
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        for (qint32 row : {5, -1})
            out << row << qint32(0) << QMap<int, QVariant>{{Qt::DisplayRole, QStringLiteral("x")}};
    }
    QMimeData outside;
    outside.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), payload);
    bytes = "kept";
    EXPECT_FALSE(browser->draggedEntryData(&outside, bytes));
    EXPECT_EQ(bytes, "kept");
    QMimeData empty;
    EXPECT_FALSE(browser->draggedEntryData(&empty, bytes));
    EXPECT_EQ(bytes, "kept");
    // The first row that reads answers.
    {
        QDataStream out(&payload, QIODevice::WriteOnly | QIODevice::Append);
        out << qint32(0) << qint32(0) << QMap<int, QVariant>();
    }
    outside.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), payload);
    ASSERT_TRUE(browser->draggedEntryData(&outside, bytes));
    ASSERT_TRUE(ArtLibrary::findOpen(path("A.vtart"))->readEntryData(0, stored, true));
    EXPECT_EQ(bytes, stored);

    // Dropped on the window's canvas: the dragged graphic becomes shapes in
    // one undo step; the same data from elsewhere is refused.
    MainWindow &window = *fixture->window;
    window.resize(1200, 800);
    const QPoint onCanvas = window.ui->ewEdit->mapTo(&window, window.ui->ewEdit->rect().center());
    const int before = appState().document->shapeCount();
    data = dragDataOf(0);
    dragSource = browser->twLibs;
    QDragEnterEvent refused(onCanvas, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &refused);
    EXPECT_FALSE(refused.isAccepted());
    dragSource = browser->lwContent;
    QDragEnterEvent enter(onCanvas, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(onCanvas, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_GT(appState().document->shapeCount(), before);
    appState().undoManager->undo();
    EXPECT_EQ(appState().document->shapeCount(), before);
}
