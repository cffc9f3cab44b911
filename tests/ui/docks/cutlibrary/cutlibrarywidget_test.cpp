// The Material Library dock's library files: the choice box, opening,
// saving, new, unloading and renaming, driven through its buttons, its
// choice box and its name field.

#include "tests/ui/docks/cutlibrary/cutlibrarykit.h"

#include "ui_cutlibrarywidget.h"

#include "app/core/settingsfolders.h"
#include "support/readonlyfolder.h"
#include "support/testfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include <iterator>

namespace {

using LibraryFiles = LibraryPanelTest;

// German for two of the panel's texts, the way a loaded catalogue answers.
class PanelGerman : public QTranslator
{
public:
    // The answer rests on context and source text alone; the disambiguation and the plural count
    // are ignored. A text without German here, such as "Rename", gets a null string.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // The same source text may occur in another class's context. Without this check it would
        // turn German there too.
        if (qstrcmp(context, "CutLibraryWidget") != 0)
            return {};
        if (qstrcmp(source, "Material Library") == 0)
            return QStringLiteral("Materialbibliothek");
        if (qstrcmp(source, "Select Library") == 0)
            return QStringLiteral("Bibliothek w\u00e4hlen");
        // A null string tells Qt that this translator has no answer, so the lookup goes on and
        // ends at the source text.
        return {};
    }
    // The base class calls itself empty until a catalogue is loaded, and none is loaded here. For
    // an empty translator installTranslator() returns false and sends no LanguageChange event.
    bool isEmpty() const override { return false; }
};

// The list is filled out of name order, so the row order below comes from the panel. "<No
// Library>" is fixed at row 0: in plain character order '(' comes before '<', and the missing file
// would lead.
TEST_F(LibraryFiles, TheChoiceListsLibrariesByNameAndAMissingFileKeepsThePreviousLibrary)
{
    const QString beta = writeLibrary("b.clb", "Beta");
    const QString alpha = writeLibrary("a.clb", "Alpha", [](CutLibrary &l) { l.addEntry("Oak", 3, "Cut", "", {}, false); });
    // No file is written under this path, so its load must fail. The two dots show that just the
    // last suffix is cut for the row text: "gone.lib.clb" becomes "gone.lib", not "gone".
    const QString gone = dir.filePath("gone.lib.clb");
    prefs.materialLibraries = {beta, alpha, gone};
    appState().device = addDevice(alpha);
    panel->populateLibraryChoice();
    EXPECT_EQ(choiceTexts(), (QStringList{"<No Library>", "(File Missing) gone.lib", "Alpha", "Beta"}));
    QComboBox *box = form().cmbLibraryChoice;
    EXPECT_EQ(box->itemData(0, Qt::ToolTipRole).toString(), "No library selected");
    // Rows show the display name while the tip carries the full path, so two libraries of the same
    // name can be told apart. Row 2 is Alpha in the order checked above.
    EXPECT_EQ(box->itemData(2, Qt::ToolTipRole).toString(), alpha);
    // Nothing is current yet, so Rename and Unload wait.
    EXPECT_FALSE(form().pbRename->isEnabled());

    // setCurrentIndex() emits the box's change signal as a user's pick does, and that signal opens
    // the library.
    box->setCurrentIndex(choiceRowOf(alpha));
    EXPECT_EQ(current().path, alpha);
    EXPECT_EQ(current().entryCount(), 1);
    EXPECT_TRUE(form().pbRename->isEnabled() && form().pbUnload->isEnabled());

    // The failed pick must leave no trace: library, entries, row and device link all stay with
    // Alpha. The box has already moved to the missing row by then, so the panel has to move it
    // back.
    box->setCurrentIndex(choiceRowOf(gone));
    // ASSERT ends the test here when no box came; with EXPECT the reads of boxes[0] below would
    // run past the end of the list.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Library load failed");
    EXPECT_EQ(boxes[0].text,
              "The library failed to load (" + gone + ")\nThe file could not be opened: No such file or directory");
    EXPECT_EQ(boxes[0].captions, QStringList{"Unlink Library"});
    // Unlink Library is answer 1, as the next test uses it. The default 0 is therefore the answer
    // that keeps the link.
    EXPECT_EQ(boxes[0].defaultIndex, 0);
    EXPECT_EQ(current().path, alpha);
    EXPECT_EQ(current().entryCount(), 1);
    EXPECT_EQ(box->currentIndex(), choiceRowOf(alpha));
    EXPECT_EQ(appState().device->lastDevLibraryPath, alpha);
}

// Two boxes follow one another: the failed load offers to unlink, and unlinking leaves a file that
// no device uses, which brings the offer to drop it from the list. The answers are queued in that
// order.
TEST_F(LibraryFiles, UnlinkLibraryDetachesTheDeviceAndOffersToDropTheFile)
{
    const QString gone = dir.filePath("gone.clb");
    prefs.materialLibraries = {gone};
    appState().device = addDevice(gone);
    boxAnswers = {1, 0}; // Unlink Library, then Yes
    EXPECT_FALSE(panel->openLibrary(gone));
    EXPECT_EQ(boxTitles(), (QStringList{"Library load failed", "Unload Material Library"}));
    EXPECT_EQ(boxes[1].text,
              "The unloaded library is not longer used by any device.\nWould you like to remove it from the list?");
    // In this box 0 is Yes and 1 is No, so a plain Return keeps the file in the list.
    EXPECT_EQ(boxes[1].defaultIndex, 1);
    // The unlink clears the device's path, and the Yes clears the list entry. They are separate
    // steps: a No leaves the entry in the list with the device already unlinked.
    EXPECT_TRUE(appState().device->lastDevLibraryPath.isEmpty());
    EXPECT_TRUE(prefs.materialLibraries.isEmpty());
    EXPECT_EQ(choiceTexts(), QStringList{"<No Library>"});
}

// The two flags are set by hand in place of a real switch. While deviceSwitching is on, the first
// failure sets loadFailureShown, and that silences the failures after it.
TEST_F(LibraryFiles, OneDeviceSwitchAsksAboutAFailedLoadOnce)
{
    const QString gone = dir.filePath("gone.clb");
    appState().device = addDevice();
    panel->deviceSwitching = true;
    panel->openLibrary(gone);
    panel->openLibrary(gone);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(panel->loadFailureShown);
    // The switch is over; the next one asks again.
    panel->deviceSwitching = false;
    // Cleared by hand, since no real switch runs here to do it. A flag left set could silence the
    // first failure of a later switch.
    panel->loadFailureShown = false;
    panel->openLibrary(gone);
    EXPECT_EQ(boxes.size(), 2);
    // Outside a switch every failure asks.
    panel->openLibrary(gone);
    // Three in all: one for the two opens during the switch, then one for each of the two opens
    // after it.
    EXPECT_EQ(boxes.size(), 3);
}

// The start folder is taken from the first path that is set: the device's library, then the last
// library in the preferences, then the documents folder.
TEST_F(LibraryFiles, SavingANewLibraryStartsInTheDevicesOrTheGlobalFolderOrDocuments)
{
    // The folders exist but d.clb and g.clb are not written: the start folder comes from the path
    // alone, not from a readable library.
    QDir(dir.path()).mkpath("device");
    QDir(dir.path()).mkpath("global");
    // The first row sets both paths, which is what proves that the device's wins. The second drops
    // the device's path, the third drops both.
    const struct
    {
        const char *name;
        QString deviceLibrary;
        QString globalLibrary;
        QString folder;
    } cases[] = {
        {"the device's", dir.filePath("device/d.clb"), dir.filePath("global/g.clb"), dir.filePath("device")},
        {"the global one", QString(), dir.filePath("global/g.clb"), dir.filePath("global")},
        {"none", QString(), QString(), defaultDocumentsFolder()},
    };
    LaserDevice *device = addDevice();
    appState().device = device;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device->lastDevLibraryPath = c.deviceLibrary;
        prefs.lastLibraryPath = c.globalLibrary;
        // Requests pile up over the passes. Without this the second pass would count two and check
        // the first pass's dialog again.
        requests.clear();
        // The library has no file yet, so Save has to ask for one. No file answer is queued, so
        // the dialog counts as cancelled and the library still has no path when the next pass
        // clicks Save.
        QTest::mouseClick(form().pbSave, Qt::LeftButton);
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].caption, "Save Cut Library");
        EXPECT_EQ(requests[0].filters, QStringList{"Vantor Cut Libraries (*.clb)"});
        EXPECT_EQ(requests[0].mode, int(FileDialogSaveFile));
        EXPECT_EQ(requests[0].defaultExtension, "clb");
        // There is no file to take a name from, so nothing is suggested; with a library open, Save
        // As suggests that file's base name.
        EXPECT_TRUE(requests[0].suggestedName.isEmpty());
        EXPECT_EQ(requests[0].startFolder, c.folder);
    }
}

// The suffix test ignores case and keeps the user's spelling: "plain" gets ".clb" added, while
// "SHOUT.CLB" stays as typed and does not become "SHOUT.CLB.clb".
TEST_F(LibraryFiles, ASavedNameEndsInClbInAnyCase)
{
    const struct
    {
        QString typed;
        QString saved;
    } cases[] = {
        {dir.filePath("plain"), dir.filePath("plain.clb")},
        {dir.filePath("SHOUT.CLB"), dir.filePath("SHOUT.CLB")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The pass before left the library with a path. Emptying it brings back the state in which
        // a save has to ask for a name, so the queued answer is used.
        emptyCurrent();
        host.messages.clear();
        fileAnswers = {c.typed};
        EXPECT_TRUE(panel->saveLibrary(false));
        EXPECT_EQ(current().path, c.saved);
        // The file must be on disk under the completed name, not just recorded as the library's
        // path.
        EXPECT_TRUE(QFileInfo::exists(c.saved));
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_EQ(host.messages[0], qMakePair(QStringLiteral("Material library saved."), false));
    }
}

// Save As to a new file: with a device the device and the list follow it;
// without one the list is left alone and the choice keeps its row.
TEST_F(LibraryFiles, SaveAsSuggestsTheOwnNameAndMovesTheDeviceButNotTheListWithoutOne)
{
    const QString shop = writeLibrary("shop.clb", "Shop");
    prefs.materialLibraries = {shop};
    appState().device = addDevice(shop);
    ASSERT_TRUE(panel->openLibrary(shop));
    const QString copy = dir.filePath("copy.clb");
    fileAnswers = {copy};
    QTest::mouseClick(form().pbSaveAs, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].startFolder, QFileInfo(shop).absolutePath());
    // The suggestion is the file's base name, "shop", and not the display name "Shop".
    EXPECT_EQ(requests[0].suggestedName, "shop");
    EXPECT_EQ(current().path, copy);
    EXPECT_EQ(appState().device->lastDevLibraryPath, copy);
    // The copy is added behind the original, which stays in the list: Save As moves the device, it
    // does not replace the list entry.
    EXPECT_EQ(prefs.materialLibraries, (QStringList{shop, copy}));
    EXPECT_EQ(form().cmbLibraryChoice->currentIndex(), choiceRowOf(copy));
    EXPECT_TRUE(form().pbUnload->isEnabled());

    appState().device = nullptr;
    const QString third = dir.filePath("third.clb");
    fileAnswers = {third};
    QTest::mouseClick(form().pbSaveAs, Qt::LeftButton);
    EXPECT_EQ(current().path, third);
    // third.clb is now the library in use but is not listed. The chooser therefore still shows
    // copy.clb, a row that does not stand for the current library.
    EXPECT_EQ(prefs.materialLibraries, (QStringList{shop, copy}));
    EXPECT_EQ(form().cmbLibraryChoice->currentIndex(), choiceRowOf(copy));
    // Both buttons need the current library to be in the chooser, not just to be loaded. Here they
    // go off although a library is open.
    EXPECT_FALSE(form().pbRename->isEnabled());
    EXPECT_FALSE(form().pbUnload->isEnabled());
}

// A save can fail in two ways here, and just the protected folder gets the advice to save
// elsewhere. In both the library stays modified and without a path, so the user can try again.
TEST_F(LibraryFiles, AFailedSaveSaysWhyAndKeepsTheEdits)
{
    QDir(dir.path()).mkpath("locked");
    // A plain file stands where the second case needs a folder. "afile/x.clb" cannot be created,
    // and not for lack of permission, so the general text is due.
    QFile blocker(dir.filePath("afile"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder stays read-only as long as this object lives, so it must be declared outside the
    // loop. Where a folder cannot be locked, the test is skipped instead of failing.
    ReadOnlyFolder locked(dir.filePath("locked"));
    if (!locked.available())
        GTEST_SKIP() << "no read-only folder here";
    const struct
    {
        QString name;
        QString text;
    } cases[] = {
        {dir.filePath("locked/x.clb"), "The library failed to save, because you are trying to save to a protected "
                                       "folder.\nTry saving to your Documents folder instead."},
        {dir.filePath("afile/x.clb"), "The library failed to save"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        boxes.clear();
        // The edit makes the library modified, so the check below shows that the failed save did
        // not clear the mark.
        current().addEntry("Oak", 3, "Cut", "", {}, false);
        fileAnswers = {c.name};
        EXPECT_FALSE(panel->saveLibrary(true));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].title, "Library save failed");
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Critical);
        EXPECT_TRUE(current().modified);
        // The path is taken over after a successful write, not when the name is picked. Otherwise
        // the next Save would go straight to a place that refused it.
        EXPECT_TRUE(current().path.isEmpty());
    }
    // The "saved" message belongs to a save that worked; after both failures there must be none.
    EXPECT_TRUE(host.messages.isEmpty());
}

// A library whose save fails is not emptied by Unload, by choosing
// "<No Library>" or by opening another one: its edits stay current.
TEST_F(LibraryFiles, AnUnloadWhoseSaveFailsKeepsTheLibrary)
{
    QDir(dir.path()).mkpath("locked");
    const QString shop = writeLibrary("locked/shop.clb", "Shop", [](CutLibrary &l) { l.addEntry("Oak", 3, "Cut", "", {}, false); });
    const QString other = writeLibrary("other.clb", "Other");
    prefs.materialLibraries = {shop, other};
    appState().device = addDevice(shop);
    panel->populateLibraryChoice();
    ASSERT_TRUE(panel->openLibrary(shop));
    // The lock comes after shop.clb has been written and opened. Set any earlier, writeLibrary()
    // itself would fail.
    ReadOnlyFolder locked(dir.filePath("locked"));
    if (!locked.available())
        GTEST_SKIP() << "no read-only folder here";
    // This edit goes straight into the library, past the panel. The library then holds two entries
    // while the tree still shows one material, which the checks below rely on.
    current().addEntry("Pine", 6, "Score", "", {}, false);
    // Remembered before the roads run, because the second one moves the box to row 0 itself and
    // the panel must bring it back.
    const int row = choiceRowOf(shop);

    const std::function<void()> roads[] = {
        [&] { QTest::mouseClick(form().pbUnload, Qt::LeftButton); },
        [&] { form().cmbLibraryChoice->setCurrentIndex(0); },
        [&] { panel->openLibrary(other); },
    };
    for (const auto &road : roads) {
        boxes.clear();
        road();
        // Just the failed save is reported. The offer to drop the file from the list would be
        // wrong here, as nothing was unloaded.
        EXPECT_EQ(boxTitles(), QStringList{"Library save failed"});
        EXPECT_EQ(current().path, shop);
        EXPECT_EQ(current().entryCount(), 2);
        EXPECT_TRUE(current().modified);
        // One row means the tree was left alone: emptied it would show 0, refilled it would show
        // Oak and Pine, 2.
        EXPECT_EQ(form().twCuts->topLevelItemCount(), 1);
        EXPECT_EQ(form().cmbLibraryChoice->currentIndex(), row);
        EXPECT_EQ(appState().device->lastDevLibraryPath, shop);
    }
}

// Three unloads in turn: a library another device still links, then one that no device links any
// more, answered with No and then with Yes.
TEST_F(LibraryFiles, UnloadingAnUnusedLibraryOffersToDropItFromTheList)
{
    const QString shop = writeLibrary("shop.clb", "Shop");
    const QString used = writeLibrary("used.clb", "Used");
    prefs.materialLibraries = {shop, used};
    appState().device = addDevice(shop);
    addDevice(used); // a second device keeps using this one
    panel->populateLibraryChoice();

    // Opening moves the current device's link from shop.clb to used.clb. The unload then clears
    // that link, but the second device still has its own, so no question comes.
    ASSERT_TRUE(panel->openLibrary(used));
    QTest::mouseClick(form().pbUnload, Qt::LeftButton);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(current().path.isEmpty());
    EXPECT_EQ(form().cmbLibraryChoice->currentIndex(), 0);

    ASSERT_TRUE(panel->openLibrary(shop));
    boxAnswers = {1}; // No
    QTest::mouseClick(form().pbUnload, Qt::LeftButton);
    EXPECT_EQ(boxTitles(), QStringList{"Unload Material Library"});
    // The No keeps the file in the list, yet the unload itself has gone through: the device is
    // unlinked and Unload is off.
    EXPECT_NE(choiceRowOf(shop), -1);
    EXPECT_TRUE(appState().device->lastDevLibraryPath.isEmpty());
    EXPECT_FALSE(form().pbUnload->isEnabled());

    // The library can be opened again because the No left it listed; this links the device to it
    // once more, and the same question comes back.
    ASSERT_TRUE(panel->openLibrary(shop));
    boxAnswers = {0}; // Yes
    QTest::mouseClick(form().pbUnload, Qt::LeftButton);
    EXPECT_EQ(choiceRowOf(shop), -1);
    EXPECT_EQ(prefs.materialLibraries, QStringList{used});
    // Dropping a library from the list forgets the path and leaves the file on disk.
    EXPECT_TRUE(QFileInfo::exists(shop));
}

// One button serves both ends of a rename: the first click swaps the chooser for the name field,
// and the second click or Return in the field takes the name and saves.
TEST_F(LibraryFiles, RenamingChangesTheDisplayNameOnlyAndAnEmptyNameFallsBackToTheFile)
{
    const QString shop = writeLibrary("shop.clb", "Shop");
    prefs.materialLibraries = {shop};
    appState().device = addDevice(shop);
    panel->populateLibraryChoice();
    ASSERT_TRUE(panel->openLibrary(shop));

    QTest::mouseClick(form().pbRename, Qt::LeftButton);
    EXPECT_TRUE(panel->renaming);
    EXPECT_EQ(form().pbRename->text(), "Save");
    // isHidden() reads the widget's own flag. isVisible() would also be false whenever a parent is
    // not shown, and would then tell nothing about the swap.
    EXPECT_FALSE(form().txtLibName->isHidden());
    EXPECT_TRUE(form().cmbLibraryChoice->isHidden());
    EXPECT_FALSE(form().twCuts->isEnabled());
    EXPECT_EQ(form().txtLibName->text(), "Shop");
    // The whole name is selected, so that typing replaces it.
    EXPECT_EQ(form().txtLibName->selectedText(), "Shop");
    form().txtLibName->clear();
    QTest::keyClicks(form().txtLibName, " Laser Shop ");
    QTest::keyClick(form().txtLibName, Qt::Key_Return);
    EXPECT_FALSE(panel->renaming);
    EXPECT_EQ(form().pbRename->text(), "Rename");
    EXPECT_TRUE(form().txtLibName->isHidden());
    // The name is taken as typed, with its outer spaces; nothing is trimmed.
    EXPECT_EQ(current().displayName, " Laser Shop ");
    EXPECT_EQ(current().path, shop);
    // The rename has already been written to the file, so no unsaved edit is left. The path above
    // shows that the file kept its own name.
    EXPECT_FALSE(current().modified);
    EXPECT_EQ(form().cmbLibraryChoice->currentText(), " Laser Shop ");

    QTest::mouseClick(form().pbRename, Qt::LeftButton);
    form().txtLibName->clear();
    QTest::mouseClick(form().pbRename, Qt::LeftButton);
    // An empty name becomes the file's base name "shop", in the file's spelling. It falls back
    // neither to " Laser Shop " nor to the first name "Shop".
    EXPECT_EQ(current().displayName, "shop");

    // Return while not renaming does nothing.
    QTest::keyClick(form().txtLibName, Qt::Key_Return);
    EXPECT_FALSE(panel->renaming);
}

// New takes away entries, path and device link, and the tree, the box and the buttons must follow.
// The display name alone survives.
TEST_F(LibraryFiles, NewEmptiesTheLibraryButKeepsItsName)
{
    const QString shop = writeLibrary("shop.clb", "Shop", [](CutLibrary &l) { l.addEntry("Oak", 3, "Cut", "", {}, false); });
    prefs.materialLibraries = {shop};
    appState().device = addDevice(shop);
    panel->populateLibraryChoice();
    ASSERT_TRUE(panel->openLibrary(shop));

    QTest::mouseClick(form().pbNew, Qt::LeftButton);
    EXPECT_EQ(current().entryCount(), 0);
    EXPECT_TRUE(current().path.isEmpty());
    EXPECT_EQ(current().displayName, "Shop");
    EXPECT_TRUE(appState().device->lastDevLibraryPath.isEmpty());
    // One event for the open and New together.
    EXPECT_EQ(sink.count(DeviceChanged), 1);
    EXPECT_EQ(form().twCuts->topLevelItemCount(), 0);
    EXPECT_EQ(form().cmbLibraryChoice->currentIndex(), 0);
    EXPECT_FALSE(form().pbRename->isEnabled());
    EXPECT_FALSE(form().pbUnload->isEnabled());

    // Saved to a new file it keeps that name.
    fileAnswers = {dir.filePath("fresh")};
    // New cleared the path, so Save asks for a file, and "fresh" is completed to "fresh.clb".
    QTest::mouseClick(form().pbSave, Qt::LeftButton);
    // A second library object reads the file back, so the check covers what was written and not
    // what is still in memory.
    CutLibrary reread;
    ASSERT_TRUE(reread.load(dir.filePath("fresh.clb")));
    EXPECT_EQ(reread.displayName, "Shop");
}

// A modified library must be saved before Load or New replace it; a
// cancelled save stops them.
TEST_F(LibraryFiles, LoadAndNewWaitForTheSaveTheyNeed)
{
    // The entry makes a library without a file modified, so Load and New must each ask where to
    // save it. No answer is queued, which cancels both dialogs.
    current().addEntry("Oak", 3, "Cut", "", {}, false);
    QTest::mouseClick(form().pbLoad, Qt::LeftButton);
    QTest::mouseClick(form().pbNew, Qt::LeftButton);
    // Two requests, both for saving: after the cancelled save Load must not go on to its own open
    // dialog.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].caption, "Save Cut Library");
    EXPECT_EQ(requests[1].caption, "Save Cut Library");
    EXPECT_EQ(current().entryCount(), 1);

    const QString shop = writeLibrary("shop.clb", "Shop");
    // The answers are used in the order the dialogs come: first the place for the unsaved library,
    // then the file to open.
    fileAnswers = {dir.filePath("mine.clb"), shop};
    requests.clear();
    QTest::mouseClick(form().pbLoad, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].caption, "Open Cut Library");
    EXPECT_EQ(requests[1].filters, QStringList{"Vantor Cut Libraries (*.clb)"});
    EXPECT_EQ(requests[1].mode, int(FileDialogOpenFile));
    EXPECT_EQ(current().path, shop);
    // The edited library went to its own file before shop.clb took its place.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("mine.clb")));
}

// A library a MOPA user kept: the 500 kHz entry opens at 500 kHz with no
// word; one with a dot time past every box is held to the box and named
// with its entry, field and both values, once however often the file opens.
// Before, 500 kHz came back as 200 kHz and nothing was shown.
TEST_F(LibraryFiles, OpeningKeepsWhatAnyBoxTakesAndNamesEachValueHeld)
{
    // The two entries differ in what they test: 500000 is within what a box takes and must pass
    // untouched, while 100000 is past the largest dot time and must be held.
    const QString path = dir.filePath("mopa.clb");
    writeTestFile(path, "<VantorLibrary><Material name=\"Steel\">"
                        "<Entry Thickness=\"1\" Desc=\"Mark\"><CutSetting type=\"Cut\"><frequency Value=\"500000\"/>"
                        "</CutSetting></Entry><Entry Thickness=\"1\" Desc=\"Dots\"><CutSetting type=\"Cut\">"
                        "<dotTime Value=\"100000\"/></CutSetting></Entry></Material></VantorLibrary>");
    ASSERT_TRUE(panel->openLibrary(path));
    // An entry's path is material, thickness with four decimals, and description: thickness 1
    // becomes "1.0000".
    const CutLibraryEntry *mark = current().findByPath("Steel/1.0000/Mark");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->settings.subLayer(0).frequency, 500000);
    EXPECT_EQ(current().findByPath("Steel/1.0000/Dots")->settings.subLayer(0).dotTime, 5000.0f);
    ASSERT_EQ(boxTitles(), QStringList{"Library values held"});
    // The text ends with the one line for Dots, so nothing is reported after it.
    EXPECT_TRUE(boxes[0].text.endsWith("\nLayer 'Steel/1.0000/Dots': dotTime 100000 was set to 5000."))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(path));
    panel->openLibrary(path);
    EXPECT_EQ(boxes.size(), 1);
}

// The panel saves after every edit; over a file it could read only in part
// that would lose the rest, so it says so when it opens one.
TEST_F(LibraryFiles, AFileReadOnlyInPartIsReported)
{
    const QString path = dir.filePath("broken.clb");
    const QString whole = writeLibrary("whole.clb", "Whole", [](CutLibrary &l) {
        l.addEntry("Oak", 3, "Cut", "", {}, false);
        l.addEntry("Pine", 3, "Cut", "", {}, false);
    });
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // The ten bytes kept are "<Material ", so the file breaks off inside Pine's opening tag. Oak
    // is complete before it, which gives the one entry expected below; this needs Oak to be
    // written ahead of Pine.
    bytes.truncate(bytes.indexOf("<Material name=\"Pine\"") + 10);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closing flushes the bytes to disk; the panel reads the file by its path right after.
    out.close();

    ASSERT_TRUE(panel->openLibrary(path));
    EXPECT_EQ(current().entryCount(), 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Warning);
    EXPECT_TRUE(boxes[0].text.contains(path)) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains("line")) << boxes[0].text.toStdString();
    // A complete file opens without a word, so the count stays at 1.
    panel->openLibrary(whole);
    EXPECT_EQ(boxes.size(), 1);
}

// Every edit saves the library; the file it was read from in part stays
// beside it as long as the user keeps it, and a second damaged original
// does not take its place.
TEST_F(LibraryFiles, TheOriginalOfAFileReadInPartOutlivesEveryLaterSave)
{
    const QString whole = writeLibrary("whole.clb", "Shop", [](CutLibrary &l) {
        l.addEntry("Oak", 3, "Cut", "", {}, false);
        l.addEntry("Pine", 3, "Cut", "", {}, false);
    });
    // The damaged bytes are kept in memory to compare the copy with them byte for byte after the
    // saves.
    QByteArray original = readTestFile(whole);
    original.truncate(original.indexOf("<Material name=\"Pine\"") + 10);
    const QString path = dir.filePath("shop.clb");
    writeTestFile(path, original);
    prefs.materialLibraries = {path};
    appState().device = addDevice(path);
    panel->populateLibraryChoice();

    ASSERT_TRUE(panel->openLibrary(path));
    ASSERT_EQ(boxTitles(), QStringList{"Library partly read"});
    EXPECT_TRUE(boxes[0].text.contains("beside it as \"shop.clb.old\"")) << boxes[0].text.toStdString();
    // Edits through the panel, each one saved: Duplicate with its page,
    // Delete with Shift, Rename.
    QTreeWidget *tree = form().twCuts;
    tree->expandAll();
    // The tree runs material, thickness, entry. Just Oak could be read, so the first leaf is its
    // entry.
    tree->topLevelItem(0)->child(0)->child(0)->setSelected(true);
    QTest::mouseClick(form().pbDuplicate, Qt::LeftButton);
    QTest::mouseClick(form().pbOK, Qt::LeftButton);
    EXPECT_EQ(current().entryCount(), 2);
    // By now the library has been saved over shop.clb, so this copy is the one place where the
    // damaged bytes still exist.
    EXPECT_EQ(readTestFile(path + ".old"), original);
    held = Qt::ShiftModifier;
    tree->clearSelection();
    // The items are looked up again instead of being kept from above, since an edit may refill the
    // tree and leave old pointers dangling.
    tree->expandAll();
    tree->topLevelItem(0)->child(0)->child(0)->setSelected(true);
    QTest::mouseClick(form().pbDelete, Qt::LeftButton);
    // Released before the next clicks, which are meant to run without a modifier.
    held = Qt::NoModifier;
    EXPECT_EQ(current().entryCount(), 1);
    QTest::mouseClick(form().pbRename, Qt::LeftButton);
    QTest::keyClick(form().txtLibName, Qt::Key_Return);
    EXPECT_FALSE(current().modified);
    EXPECT_EQ(readTestFile(path + ".old"), original);
    // The later saves must not set aside a second copy: what they overwrite is the panel's own
    // output, not a damaged original.
    EXPECT_FALSE(QFile::exists(path + ".old.2"));

    // The file is damaged again (here cut short by hand): its original gets
    // a name of its own and the first one stays.
    QByteArray second = readTestFile(path);
    // Keeps "<CutS", so this time the file ends inside the first settings tag. The bytes differ
    // from the first damaged original, so the two copies cannot be mistaken for each other.
    second.truncate(second.indexOf("<CutSetting") + 5);
    writeTestFile(path, second);
    boxes.clear();
    ASSERT_TRUE(panel->openLibrary(path));
    ASSERT_EQ(boxTitles(), QStringList{"Library partly read"});
    EXPECT_TRUE(boxes[0].text.contains("beside it as \"shop.clb.old.2\"")) << boxes[0].text.toStdString();
    // Saved twice, to show that the second save neither overwrites the new copy nor shifts the
    // copies along.
    QTest::mouseClick(form().pbSave, Qt::LeftButton);
    QTest::mouseClick(form().pbSave, Qt::LeftButton);
    EXPECT_EQ(readTestFile(path + ".old"), original);
    EXPECT_EQ(readTestFile(path + ".old.2"), second);
}

// Not a library: refused with the reason. A library cut short: read as far
// as it goes, with the line where it ends.
TEST_F(LibraryFiles, AFileThatIsNotALibraryIsRefusedWithItsReason)
{
    const QString noise = dir.filePath("noise.clb");
    writeTestFile(noise, noiseBytes(4000, 7u));
    const QString foreign = dir.filePath("foreign.clb");
    // Well-formed XML with another root element: it is refused for what it holds, not for a parse
    // error as plain noise might be.
    writeTestFile(foreign, "<?xml version=\"1.0\"?>\n<Project><Shape/></Project>\n");
    const QString shop = writeLibrary("shop.clb", "Shop", [](CutLibrary &l) { l.addEntry("Oak", 3, "Cut", "", {}, false); });
    const QString cut = dir.filePath("cut.clb");
    // The first 56 bytes end on the second line, ahead of the first entry. That is still
    // recognised as a library, one with nothing in it.
    writeTestFile(cut, readTestFile(shop).left(56));
    appState().device = addDevice(shop);
    // A library is opened first so that the refusals below have something to leave untouched.
    ASSERT_TRUE(panel->openLibrary(shop));

    for (const QString &path : {noise, foreign}) {
        SCOPED_TRACE(path.toStdString());
        boxes.clear();
        EXPECT_FALSE(panel->openLibrary(path));
        ASSERT_EQ(boxTitles(), QStringList{"Library load failed"});
        EXPECT_EQ(boxes[0].text, "The library failed to load (" + path + ")\nThe file is not a material library.");
        EXPECT_EQ(current().path, shop);
        EXPECT_EQ(current().entryCount(), 1);
    }

    boxes.clear();
    ASSERT_TRUE(panel->openLibrary(cut));
    ASSERT_EQ(boxTitles(), QStringList{"Library partly read"});
    EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Warning);
    EXPECT_TRUE(boxes[0].text.startsWith("The library " + cut + " could be read only up to line 2 ("))
        << boxes[0].text.toStdString();
    // The reader's own full stop is not doubled by the sentence's.
    EXPECT_TRUE(boxes[0].text.contains("(Premature end of document).\n")) << boxes[0].text.toStdString();
    // Unlike a refused file, one read in part does replace the current library and takes the
    // device's link, even with no entry read.
    EXPECT_EQ(current().path, cut);
    EXPECT_EQ(current().entryCount(), 0);
    EXPECT_EQ(appState().device->lastDevLibraryPath, cut);
    // Opened again while it is current and unsaved, it is not told again.
    ASSERT_TRUE(panel->openLibrary(cut));
    EXPECT_EQ(boxes.size(), 1);
}

// The choice reads of each listed file only what its row needs; the rows,
// their texts and tips are those of the whole read, and refilling shows no
// box.
TEST_F(LibraryFiles, TheChoiceShowsEachFilesNameAndWhetherItReadsAsTheWholeReadDoes)
{
    // Fifty entries make the file long behind its name, which is all that its row needs.
    const QString alpha = writeLibrary("alpha.clb", "Alpha", [](CutLibrary &l) {
        for (int i = 0; i < 50; ++i)
            l.addEntry("Oak", float(i), "Cut", "", {}, false);
    });
    const QString plain = dir.filePath("plain.clb");
    // A library without a display name: its row falls back to the file's base name.
    writeTestFile(plain, "<?xml version=\"1.0\"?>\n<VantorLibrary>\n</VantorLibrary>\n");
    QByteArray bytes = readTestFile(writeLibrary("broken-source.clb", "Broken", [](CutLibrary &l) {
        l.addEntry("Oak", 3, "Cut", "", {}, false);
        l.addEntry("Pine", 3, "Cut", "", {}, false);
    }));
    const QString broken = dir.filePath("broken.clb");
    // The break comes after the display name, so the row still says "Broken".
    writeTestFile(broken, bytes.left(bytes.indexOf("<Material name=\"Pine\"") + 10));
    const QString cut = dir.filePath("cut56.clb");
    // Cut at 56 bytes the display name is not complete either, so the row shows the base name
    // "cut56" instead of "Broken".
    writeTestFile(cut, bytes.left(56));
    const QString noise = dir.filePath("noise.clb");
    writeTestFile(noise, noiseBytes(4000, 11u));
    const QString foreign = dir.filePath("foreign.clb");
    // The wrong root carries the name of a real library on purpose: the row must show "foreign" as
    // not readable and not a second "Alpha".
    writeTestFile(foreign, "<?xml version=\"1.0\"?>\n<Library DisplayName=\"Alpha\"/>\n");
    const QString declaration = dir.filePath("decl.clb");
    // A bare declaration and an empty file hold no root at all. Both still count as readable,
    // unlike noise or a foreign root, and are listed by their base names.
    writeTestFile(declaration, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const QString empty = dir.filePath("empty.clb");
    writeTestFile(empty, "");
    const QString gone = dir.filePath("gone.clb");
    prefs.materialLibraries = {alpha, plain, broken, cut, noise, foreign, declaration, empty, gone};

    panel->populateLibraryChoice();
    // "(File Missing)" also marks files that exist but are refused, here foreign and noise, and
    // not just the one that is gone.
    const struct
    {
        QString text;
        QString path;
    } rows[] = {
        {"<No Library>", ""},
        {"(File Missing) foreign", foreign},
        {"(File Missing) gone", gone},
        {"(File Missing) noise", noise},
        {"Alpha", alpha},
        {"Broken", broken},
        {"cut56", cut},
        {"decl", declaration},
        {"empty", empty},
        {"plain", plain},
    };
    QComboBox *box = form().cmbLibraryChoice;
    // The loop indexes rows by the box's row, so the counts must match before it starts.
    ASSERT_EQ(box->count(), int(std::size(rows)));
    for (int i = 0; i < box->count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(box->itemText(i), rows[i].text);
        EXPECT_EQ(box->itemData(i).toString(), rows[i].path);
        EXPECT_EQ(box->itemData(i, Qt::ToolTipRole).toString(), i == 0 ? "No library selected" : rows[i].path);
        if (i == 0)
            continue;
        // The whole read agrees with the row.
        CutLibrary whole;
        const bool loads = whole.load(rows[i].path);
        // The display name is used even when the load failed: it then holds the file's base name,
        // as in "(File Missing) gone".
        EXPECT_EQ(box->itemText(i), loads ? whole.displayName : "(File Missing) " + whole.displayName);
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(LibraryFiles, TheFormHasItsNamesAndTheNoticeOfALayerChangeRefreshesTheButtons)
{
    EXPECT_EQ(panel->objectName(), "CutLibraryWidget");
    EXPECT_EQ(panel->windowTitle(), "Material Library");
    EXPECT_EQ(form().pbCreate->text(), "Create new\nfrom layer");
    EXPECT_EQ(form().pbOK->text(), "Ok");
    EXPECT_EQ(form().label_4->text(), "Select Library");
    EXPECT_FALSE(form().pbCreate->isEnabled());
    CutSetting layer;
    host.layer = &layer;
    // Changing the host's layer tells the panel nothing by itself; this notice makes it look
    // again. It is handed straight to event(), so the button can be checked without running an
    // event loop.
    LaserEvent notice(LayerListSelectionChanged);
    EXPECT_TRUE(panel->event(&notice));
    EXPECT_TRUE(form().pbCreate->isEnabled());
    panel->retranslate();
    EXPECT_EQ(form().pbRename->text(), "Rename");
}

// A language change: the panel's texts in the new language, the current
// library's entry chosen again without a selection signal, Rename and
// Unload on only for a loaded library the chooser lists.
TEST_F(LibraryFiles, ALanguageChangeRetranslatesAndChoosesTheCurrentLibraryQuietly)
{
    const QString alpha = writeLibrary("a.clb", "Alpha");
    const QString beta = writeLibrary("b.clb", "Beta");
    prefs.materialLibraries = {alpha, beta};
    panel->populateLibraryChoice();
    QComboBox *box = form().cmbLibraryChoice;
    box->setCurrentIndex(choiceRowOf(alpha));
    ASSERT_EQ(current().path, alpha);
    // The chooser shows another row than the library in use.
    box->blockSignals(true);
    box->setCurrentIndex(choiceRowOf(beta));
    box->blockSignals(false);

    PanelGerman german;
    QCoreApplication::installTranslator(&german);
    // Set up after the move made by hand, so it counts just what retranslate() emits.
    QSignalSpy changes(box, &QComboBox::currentIndexChanged);
    panel->retranslate();
    // The panel's texts were set while retranslate() ran, so they are still German in the checks
    // below.
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(panel->windowTitle(), QString::fromUtf8("Materialbibliothek"));
    EXPECT_EQ(form().label_4->text(), QString::fromUtf8("Bibliothek w\u00e4hlen"));
    EXPECT_EQ(box->currentIndex(), choiceRowOf(alpha));
    // No signal although the row went from Beta back to Alpha; a signal would have opened the
    // library a second time.
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(current().path, alpha);
    EXPECT_TRUE(form().pbRename->isEnabled() && form().pbUnload->isEnabled());

    // No library: the "<No Library>" entry, both buttons off.
    emptyCurrent();
    // Emptying the library does not touch the panel; retranslate() brings the row and the buttons
    // into line.
    panel->retranslate();
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->currentText(), "<No Library>");
    EXPECT_FALSE(form().pbRename->isEnabled() || form().pbUnload->isEnabled());

    // A library the chooser does not list: both off, the selection stays.
    box->setCurrentIndex(choiceRowOf(beta));
    // Choosing Beta opened it and turned the buttons on. Without this check, finding them off
    // below would prove nothing.
    ASSERT_TRUE(form().pbRename->isEnabled());
    // Just the path changes, so the library stays loaded under a path that no row carries.
    current().path = dir.filePath("elsewhere.clb");
    panel->retranslate();
    EXPECT_EQ(box->currentIndex(), choiceRowOf(beta));
    EXPECT_FALSE(form().pbRename->isEnabled() || form().pbUnload->isEnabled());
    // With the translator gone, retranslate() has put the source text back.
    EXPECT_EQ(panel->windowTitle(), "Material Library");
}

} // namespace
