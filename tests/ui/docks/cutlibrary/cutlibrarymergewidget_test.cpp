// The Material Library dock's Merge: the file chosen, the merge dialog's
// coloured result and its modes through its radio buttons, Save through
// its button box, and the merged file made current.

#include "tests/ui/docks/cutlibrary/cutlibrarykit.h"

#include "ui_cutlibrarywidget.h"

#include "support/readonlyfolder.h"
#include "support/testfiles.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/docks/cutlibrary/cutlibrarymergewidget.h"

#include "ui_cutlibrarymergewidget.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// The speed is what makes two entries with the same path differ, and so makes them a conflict for
// the merge.
CutSetting speedOf(float speed)
{
    CutSetting s;
    s.subLayer(0).speed = speed;
    return s;
}

// What the merge dialog shows for one entry: its text, the colour for its origin and the tip that
// names it.
struct Row
{
    QString text;
    QColor background; // invalid: none
    QString tip;
};

const QString kMine = QStringLiteral("This is a material from your library");
const QString kTheirs = QStringLiteral("This is a material from the new library");

class LibraryMerge : public LibraryPanelTest
{
protected:
    void SetUp() override
    {
        LibraryPanelTest::SetUp();
        // Wood/3.0000/Cut is in both files with different speeds, 10 here and 20 in the other.
        // Felt exists only here and Leather only there, so each kind of origin turns up once.
        mine = writeLibrary("mine.clb", "Mine", [](CutLibrary &l) {
            l.addEntry("Wood", 3, "Cut", "", speedOf(10), false);
            l.addEntry("Felt", 2, "Cut", "", speedOf(50), false);
        });
        theirs = writeLibrary("theirs.clb", "Theirs", [](CutLibrary &l) {
            l.addEntry("Wood", 3, "Cut", "", speedOf(20), false);
            l.addEntry("Leather", 1, "Mark", "", speedOf(90), false);
        });
        // The preferences and the device are set before the choice list is filled from them, and
        // the library is opened last.
        prefs.materialLibraries = {mine};
        appState().device = addDevice(mine);
        panel->populateLibraryChoice();
        ASSERT_TRUE(panel->openLibrary(mine));
    }
    static QList<Row> rows(const CutLibraryMergeWidget &dialog)
    {
        QList<Row> out;
        QTreeWidget *tree = dialog.form->twLibrary;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = tree->topLevelItem(i);
            const QBrush brush = item->background(0);
            // A brush without a style still has a colour, black, so the style is what tells an
            // unmarked row. Such a row becomes an invalid QColor, which is what the expected rows
            // use.
            out.append({item->text(0), brush.style() == Qt::NoBrush ? QColor() : brush.color(), item->toolTip(0)});
        }
        return out;
    }
    static void expectRows(const CutLibraryMergeWidget &dialog, const QList<Row> &wanted)
    {
        const QList<Row> got = rows(dialog);
        // Ends the comparison on a different count, because the loop indexes both lists by the
        // same row.
        ASSERT_EQ(got.size(), wanted.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, wanted[i].text) << i;
            EXPECT_EQ(got[i].background, wanted[i].background) << got[i].text.toStdString();
            EXPECT_EQ(got[i].tip, wanted[i].tip) << got[i].text.toStdString();
        }
    }
    QPushButton *saveButton(CutLibraryMergeWidget &dialog)
    {
        return dialog.form->buttonBox->button(QDialogButtonBox::Save);
    }

    QString mine;
    QString theirs;
    ScriptedDialogs dialogs;
};

TEST_F(LibraryMerge, TheResultIsColouredByOriginAndSavedOverTheCurrentFile)
{
    // The checks in the function below would be skipped without a failure if the dialog never
    // opened, so this is asserted afterwards.
    bool ran = false;
    dialogs.answer("CutLibraryMergeWidget", [&](QDialog &d) {
        auto &dialog = static_cast<CutLibraryMergeWidget &>(d);
        ran = true;
        EXPECT_EQ(dialog.windowTitle(), "Dialog");
        EXPECT_TRUE(dialog.form->rbKeepNew->isChecked());
        // The output path starts as the current library's file, before any name has been chosen
        // for saving.
        EXPECT_EQ(dialog.outputPath, mine);
        // The list is filled a moment after the dialog opens.
        EXPECT_EQ(dialog.form->twLibrary->topLevelItemCount(), 0);
        // Runs the event loop long enough for the delayed fill.
        QTest::qWait(30);
        // With the new entries kept, the conflicting Wood shows once, in red and from the other
        // file. Leather, which has no counterpart, is a pale green, and Felt is unmarked.
        expectRows(dialog, {{"Felt > 2.0000mm > Cut", QColor(), kMine},
                            {"Leather > 1.0000mm > Mark", QColor(224, 255, 224), kTheirs},
                            {"Wood > 3.0000mm > Cut", QColor(255, 192, 192), kTheirs}});
        dialog.show();
        QTest::mouseClick(dialog.form->rbKeepOriginal, Qt::LeftButton);
        // Wood stays in row 2, but now it is the user's own entry, in green. The mode is applied
        // at once, without another wait.
        EXPECT_EQ(rows(dialog).at(2).background, QColor(192, 255, 192));
        EXPECT_EQ(rows(dialog).at(2).tip, kMine);
        QTest::mouseClick(dialog.form->rbRenameOriginal, Qt::LeftButton);
        // Both versions are kept now, so there are four rows; Wood_Orig sorts after Wood and takes
        // row 3.
        EXPECT_EQ(rows(dialog).at(3).text, "Wood_Orig > 3.0000mm > Cut");
        EXPECT_EQ(rows(dialog).at(3).background, QColor(192, 255, 192));
        QTest::mouseClick(dialog.form->rbRenameNew, Qt::LeftButton);
        // The renamed entry is the marked one: the user's Wood keeps its name and loses its
        // colour.
        expectRows(dialog, {{"Felt > 2.0000mm > Cut", QColor(), kMine},
                            {"Leather > 1.0000mm > Mark", QColor(224, 255, 224), kTheirs},
                            {"Wood > 3.0000mm > Cut", QColor(), kMine},
                            {"Wood_New > 3.0000mm > Cut", QColor(255, 192, 192), kTheirs}});
        // The first answer was used up when the file to merge was chosen, so the one for the save
        // dialog is queued here.
        fileAnswers = {mine};
        QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        return dialog.result();
    });
    // Queued before the click, as the file is asked for before the merge dialog opens.
    fileAnswers = {theirs};
    QTest::mouseClick(form().pbMerge, Qt::LeftButton);
    ASSERT_TRUE(ran);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].caption, "Merge Cut Library");
    EXPECT_EQ(requests[0].filters, QStringList{"Vantor Cut Libraries (*.clb)"});
    EXPECT_EQ(requests[0].startFolder, dir.path());
    EXPECT_EQ(requests[1].caption, "Save Merged Cut Library");
    EXPECT_EQ(requests[1].startFolder, dir.path());
    // The suggestion is the current file's name without its extension, which is passed separately.
    EXPECT_EQ(requests[1].suggestedName, "mine");
    EXPECT_EQ(requests[1].defaultExtension, "clb");

    // The merged file is the current library; it has no name of its own.
    EXPECT_EQ(current().path, mine);
    // The library was called "Mine" before; now the name is taken from the file, mine.clb.
    EXPECT_EQ(current().displayName, "mine");
    EXPECT_FALSE(current().modified);
    // Two entries from each file make four, because Rename New was the last mode chosen and keeps
    // both versions of Wood.
    EXPECT_EQ(current().paths(), (QStringList{"Felt/2.0000/Cut", "Leather/1.0000/Mark", "Wood/3.0000/Cut",
                                              "Wood_New/3.0000/Cut"}));
    EXPECT_EQ(form().twCuts->topLevelItemCount(), 4);
    EXPECT_EQ(appState().device->lastDevLibraryPath, mine);
    CutLibrary reread;
    // The other file is only read: it still has its two entries.
    ASSERT_TRUE(reread.load(theirs));
    EXPECT_EQ(reread.entryCount(), 2);
}

TEST_F(LibraryMerge, AMergedFileThatCannotBeWrittenIsReportedAndChangesNothing)
{
    QDir(dir.path()).mkpath("locked");
    ReadOnlyFolder locked(dir.filePath("locked"));
    // Write protection can't be had everywhere, and without it the save would succeed and the test
    // would prove nothing.
    if (!locked.available())
        GTEST_SKIP() << "no read-only folder here";
    dialogs.answer("CutLibraryMergeWidget", [&](QDialog &d) {
        auto &dialog = static_cast<CutLibraryMergeWidget &>(d);
        dialog.show();
        QTest::qWait(30);
        fileAnswers = {dir.filePath("locked/merged.clb")};
        QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
        // An emptied output path is how the dialog shows that nothing was written.
        EXPECT_TRUE(dialog.outputPath.isEmpty());
        return dialog.result();
    });
    fileAnswers = {theirs};
    QTest::mouseClick(form().pbMerge, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Library save failed");
    EXPECT_EQ(boxes[0].text, "The library failed to save");
    // The panel must keep the old library, its entries and the device's path, as there is no
    // merged file to switch to.
    EXPECT_EQ(current().path, mine);
    EXPECT_EQ(current().paths(), (QStringList{"Felt/2.0000/Cut", "Wood/3.0000/Cut"}));
    EXPECT_EQ(appState().device->lastDevLibraryPath, mine);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("locked/merged.clb")));
}

// The merged result holds only what the damaged file gave up; saved over
// it through the dialog, the original stays beside it as the panel said.
TEST_F(LibraryMerge, ASaveOverALibraryReadInPartKeepsItsOriginalBesideIt)
{
    QByteArray damaged = readTestFile(mine);
    // The text searched for starts with "<Material ", which is 10 characters, so the file ends
    // just before Wood's name. Felt comes earlier in the file and survives whole, while Wood is
    // lost.
    damaged.truncate(damaged.indexOf("<Material name=\"Wood\"") + 10);
    writeTestFile(mine, damaged);
    // A library read in part still opens and becomes current; the box is what tells the user.
    ASSERT_TRUE(panel->openLibrary(mine));
    ASSERT_EQ(boxTitles(), QStringList{"Library partly read"});
    EXPECT_TRUE(boxes[0].text.contains("beside it as \"mine.clb.old\"")) << boxes[0].text.toStdString();
    dialogs.answer("CutLibraryMergeWidget", [&](QDialog &d) {
        auto &dialog = static_cast<CutLibraryMergeWidget &>(d);
        dialog.show();
        QTest::qWait(30);
        fileAnswers = {mine};
        QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
        return dialog.result();
    });
    fileAnswers = {theirs};
    QTest::mouseClick(form().pbMerge, Qt::LeftButton);
    ASSERT_EQ(dialogs.run().size(), 1);
    EXPECT_EQ(current().path, mine);
    // Wood can come only from the other file here, so there is no conflict and no renamed entry.
    EXPECT_EQ(current().paths(), (QStringList{"Felt/2.0000/Cut", "Leather/1.0000/Mark", "Wood/3.0000/Cut"}));
    // Compared byte for byte with the damaged text, so the kept file is the one from before the
    // merge was saved over it.
    EXPECT_EQ(readTestFile(mine + ".old"), damaged);
    // Later saves over the now whole file are ordinary ones.
    QTest::mouseClick(form().pbSave, Qt::LeftButton);
    EXPECT_EQ(readTestFile(mine + ".old"), damaged);
    // A second kept original would get this name. There must be none, since the file saved over
    // this time was complete.
    EXPECT_FALSE(QFileInfo::exists(mine + ".old.2"));
}

// The merge reads the library from its file and its result replaces the
// library, so unsaved edits are asked about first: Save (here failing) and
// Cancel start nothing, Discard merges the file as it is.
TEST_F(LibraryMerge, UnsavedEditsAreAskedAboutBeforeAMerge)
{
    // Written while the folder can still be written to; it is made read-only below, once the
    // library has been opened.
    const QString locked = writeLibrary("locked/shop.clb", "Shop", [](CutLibrary &l) { l.addEntry("Oak", 3, "Cut", "", speedOf(10), false); });
    appState().device->lastDevLibraryPath = locked;
    ASSERT_TRUE(panel->openLibrary(locked));
    ReadOnlyFolder folder(dir.filePath("locked"));
    if (!folder.available())
        GTEST_SKIP() << "no read-only folder here";
    // An entry added through the panel; its save fails.
    QTreeWidget *tree = form().twCuts;
    tree->expandAll();
    // The one entry, down through its material and thickness. It is selected directly, without the
    // click helpers of the entries test.
    tree->topLevelItem(0)->child(0)->child(0)->setSelected(true);
    QTest::mouseClick(form().pbDuplicate, Qt::LeftButton);
    QTest::mouseClick(form().pbOK, Qt::LeftButton);
    ASSERT_EQ(current().entryCount(), 2);
    // The failed save leaves the copy in memory and the library marked as modified, which is what
    // makes Merge ask.
    ASSERT_TRUE(current().modified);
    dialogs.answer("CutLibraryMergeWidget", int(QDialog::Rejected));

    // The answers are indexes into Save, Discard and Cancel. Discard comes last because the list
    // of dialogs run is not cleared between cases: it must be empty for the first two and hold one
    // at the end.
    const struct
    {
        const char *name;
        int answer;
        QStringList titles;
        bool merges;
    } cases[] = {
        {"save", 0, {"Save Library?", "Library save failed"}, false},
        {"cancel", 2, {"Save Library?"}, false},
        {"discard", 1, {"Save Library?"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Also removes the box left by the failed save above, so that each case sees just its own.
        boxes.clear();
        requests.clear();
        boxAnswers = {c.answer};
        // Set anew for each case. A case that stops at the question must not ask for a file, which
        // the count of requests shows.
        fileAnswers = {theirs};
        QTest::mouseClick(form().pbMerge, Qt::LeftButton);
        EXPECT_EQ(boxTitles(), c.titles);
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_EQ(boxes[0].text, "Your cut settings library has been modified\n\nWould you like to save before merging?");
        EXPECT_EQ(boxes[0].captions, (QStringList{"&Save", "&Discard", "&Cancel"}));
        EXPECT_EQ(requests.size(), c.merges ? 1 : 0);
        EXPECT_EQ(dialogs.run().size(), c.merges ? 1 : 0);
        // Only a merge result that is saved replaces the library.
        EXPECT_EQ(current().entryCount(), 2);
        EXPECT_TRUE(current().modified);
    }
}

TEST_F(LibraryMerge, WithoutTwoReadableFilesNoMergeStarts)
{
    // Would accept any merge that started, so an empty list of dialogs run at the end shows that
    // none did.
    dialogs.answer("CutLibraryMergeWidget", int(QDialog::Accepted));
    fileAnswers = {dir.filePath("missing.clb")};
    QTest::mouseClick(form().pbMerge, Qt::LeftButton);
    // A library that was never saved has nothing to merge into.
    const CutLibrary empty;
    // Assigning an empty library also clears the path, which leaves the merge without a file of
    // its own to read.
    current().assign(empty);
    fileAnswers = {theirs};
    QTest::mouseClick(form().pbMerge, Qt::LeftButton);
    // Cancelling the choice does nothing either.
    QTest::mouseClick(form().pbMerge, Qt::LeftButton);
    EXPECT_TRUE(dialogs.run().isEmpty());
    // Each of these attempts ends quietly, without a message to the user.
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(current().path.isEmpty());
}

} // namespace
