// The Material Library dock's tree and entries: sorting, thickness texts in
// both unit systems, creating from the host's layer, editing names and cut
// settings, duplicating, deleting and the button states, driven through the
// tree, the buttons and the edit page's fields.

#include "tests/ui/docks/cutlibrary/cutlibrarykit.h"

#include "ui_cutlibrarywidget.h"

#include "ui/dialogs/cutsettings/cutsettingedit.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/widgets/qnumentry.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Sets just the type and speed of sub-layer 0 and leaves the rest at CutSetting's defaults. The
// default speed is for tests that look at the type alone; a test that follows the values into an
// entry passes its own, such as 42.
CutSetting layerOf(int type, float speed = 100.0f)
{
    CutSetting s;
    s.subLayer(0).type = type;
    s.subLayer(0).speed = speed;
    return s;
}

// Drives a shown panel the way a user would, on top of the queues and recorders of
// LibraryPanelTest. The helpers with ASSERT return void, and a failed ASSERT leaves the helper but
// not the test that called it.
class LibraryEntries : public LibraryPanelTest
{
protected:
    // The tree as lines: each item's text, indented two spaces per level.
    QStringList treeLines() const
    {
        QStringList lines;
        // Named as a std::function because the lambda calls itself. A parent is written before its
        // children, so an entry below a material and a thickness comes out third with four spaces,
        // as in "    Cut".
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
            lines << QString(depth * 2, ' ') + item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        // Goes through panel->form because form() is not const and this method is.
        QTreeWidget *tree = panel->form->twCuts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), 0);
        return lines;
    }
    // Clicks the item of the entry (or of a material or thickness, by the
    // texts down to it).
    void clickItem(const QStringList &texts)
    {
        QTreeWidget *tree = form().twCuts;
        QTreeWidgetItem *item = nullptr;
        // Goes down one level per text: a null item means the search is among the top-level items.
        // The first child with the text wins, so where two items had the same text the lower one
        // could not be reached.
        for (const QString &t : texts) {
            QTreeWidgetItem *next = nullptr;
            const int n = item ? item->childCount() : tree->topLevelItemCount();
            for (int i = 0; i < n && !next; ++i) {
                QTreeWidgetItem *c = item ? item->child(i) : tree->topLevelItem(i);
                if (c->text(0) == t)
                    next = c;
            }
            ASSERT_NE(next, nullptr) << t.toStdString();
            // A rebuilt tree is collapsed, and an item below a collapsed parent has no rectangle
            // to click, so each level is opened on the way down.
            next->setExpanded(true);
            item = next;
        }
        // Scrolling comes before the rectangle is read, because visualItemRect is in viewport
        // coordinates and changes with the scroll position.
        tree->scrollToItem(item);
        const QRect r = tree->visualItemRect(item);
        ASSERT_FALSE(r.isEmpty());
        // Sent to the viewport, which is the widget that receives the mouse in an item view; r is
        // in its coordinates.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        // Shows that the click landed on the item, so that later button checks are about the entry
        // the test named.
        ASSERT_TRUE(item->isSelected());
    }
    void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // On the box itself: a wide check box takes clicks on its box and text only.
    void click(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2)); }
    // The layer chosen in the window, with the notice the window's layer
    // list sends.
    void chooseLayer(CutSetting *layer)
    {
        // Set before the notice goes out, because the notice is built from its type alone and
        // carries no layer. The host keeps the bare pointer, so the CutSetting has to outlive
        // whatever the panel does with it.
        host.layer = layer;
        LaserEvent notice(LayerListSelectionChanged);
        panel->event(&notice);
    }
    void type(QLineEdit *field, const QString &text)
    {
        // Typed keys are inserted at the cursor, so without the clear they would be added to the
        // text already there.
        field->clear();
        QTest::keyClicks(field, text);
    }
    // A library file made current, so every edit is saved to it.
    QString openWith(const std::function<void(CutLibrary &)> &fill)
    {
        // An empty fill, as in openWith({}), is not called and gives a file without entries.
        const QString path = writeLibrary("shop.clb", "Shop", fill);
        EXPECT_TRUE(panel->openLibrary(path));
        return path;
    }
    void SetUp() override
    {
        // The base creates the panel, so it has to run before the panel is sized and shown. Item
        // rectangles and mouse clicks need a visible, laid-out tree.
        LibraryPanelTest::SetUp();
        panel->resize(500, 700);
        panel->show();
    }
};

TEST_F(LibraryEntries, TheTreeSortsMaterialsByCodeUnitsAndThicknessesAfterTitledGroups)
{
    // Added out of order on purpose, so that the expected order can't come from insertion. A
    // thickness of -1 means none, and the fourth argument is then the group's title, which may be
    // empty.
    openWith([](CutLibrary &l) {
        l.addEntry("birch", 6, "Cut", "", {}, false);
        l.addEntry("Acrylic", 6, "Cut", "", {}, false);
        l.addEntry("Acrylic", 3, "Cut", "", {}, false);
        l.addEntry("Acrylic", -1, "Deep", "Score", {}, false);
        l.addEntry("Acrylic", -1, "Light", "Engrave", {}, false);
        l.addEntry("Acrylic", -1, "Mark", "", {}, false);
        l.addEntry("Acrylic", 3, "Anneal", "", {}, false);
        l.addEntry("Zebrawood", 3, "Cut", "", {}, false);
    });
    // Upper case sorts before lower case by code unit, so Zebrawood precedes birch. Under Acrylic
    // the untitled group comes first, then Engrave and Score by title, then 3 mm and 6 mm by
    // value. Entries within a group sort too: Anneal stands before Cut although it was added
    // later.
    EXPECT_EQ(treeLines(), (QStringList{"Acrylic", "  (no thickness)", "    Mark", "  Engrave", "    Light", "  Score",
                                        "    Deep", "  3.00mm", "    Anneal", "    Cut", "  6.00mm", "    Cut",
                                        "Zebrawood", "  3.00mm", "    Cut", "birch", "  6.00mm", "    Cut"}));
    // Rebuilt collapsed.
    EXPECT_FALSE(form().twCuts->topLevelItem(0)->isExpanded());
}

TEST_F(LibraryEntries, ThicknessesShowInTheDisplayUnitsAndFollowAUnitsSwitch)
{
    // Modes 0 and 1 show millimetres, 2 inches with fractions and 3 decimal inches. In mode 2,
    // 4.7625 / 25.4 = 0.1875 gives 3/16, while 38.1 / 25.4 = 1.5 is above one and not whole, so it
    // falls back to four decimals.
    const struct
    {
        int mode;
        float mm;
        const char *text;
    } cases[] = {
        {2, 3.175f, "1/8 in"}, {2, 25.4f, "1 in"}, {2, 38.1f, "1.5000 in"}, {2, 4.7625f, "3/16 in"},
        {3, 1.0f, "0.0394 in"}, {0, 3.0f, "3.00mm"}, {1, 0.5f, "0.50mm"},
    };
    for (const auto &c : cases) {
        appState().uiUnits.setMode(c.mode);
        EXPECT_EQ(CutLibraryWidget::thicknessText(c.mm), c.text) << c.mm;
    }
    // The inch value goes in directly here, without the conversion from millimetres. 63/64 is a
    // fraction below one, 2.5 has no fraction form and yields an empty text, and -2.0000001 is
    // near enough to a whole number to be shown as one.
    EXPECT_EQ(CutLibraryWidget::formatInchFraction(63.0 / 64), "63/64 in");
    EXPECT_EQ(CutLibraryWidget::formatInchFraction(2.5), "");
    EXPECT_EQ(CutLibraryWidget::formatInchFraction(-2.0000001), "-2 in");

    // The loop left the units in mode 1, and the tree writes its thickness texts in the units in
    // force when it is built.
    appState().uiUnits.setMode(0);
    openWith([](CutLibrary &l) {
        l.addEntry("Oak", 3.175f, "Cut", "", {}, false);
        l.addEntry("Oak", -1, "Scan", "Photo", {}, false);
    });
    // The float nearest to 3.175 lies slightly below it, so two decimals give 3.17 and not 3.18.
    EXPECT_EQ(treeLines(), (QStringList{"Oak", "  Photo", "    Scan", "  3.17mm", "    Cut"}));
    appState().uiUnits.setMode(2);
    // Called after the mode has changed, as it rewrites the tree and sets up the thickness field
    // from the units then in force.
    panel->applyUnits();
    EXPECT_EQ(treeLines(), (QStringList{"Oak", "  Photo", "    Scan", "  1/8 in", "    Cut"}));
    EXPECT_EQ(form().lblUnits->text(), appState().uiUnits.lengthAbbrev);
    // The field now counts in inches: a step of 0.125 is 1/8 in, and four decimals are enough to
    // hold 3/16 as 0.1875.
    EXPECT_EQ(form().neThickness->unitMode(), 1);
    EXPECT_EQ(form().neThickness->maximum(), 12.0f);
    EXPECT_EQ(form().neThickness->singleStep(), 0.125f);
    EXPECT_EQ(form().neThickness->decimals(), 4);
}

TEST_F(LibraryEntries, CreatingFromALayerStartsWithoutThicknessForFillsAndImages)
{
    const QString path = openWith({});
    // A line starts with a thickness to fill in, while a fill or an image starts with No Thickness
    // checked. The user can still change either with the check box.
    const struct
    {
        const char *name;
        int type;
        bool noThickness;
    } cases[] = {{"line", CutType_Line, false}, {"fill", CutType_Fill, true}, {"image", CutType_Image, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CutSetting layer = layerOf(c.type, 42);
        chooseLayer(&layer);
        ASSERT_TRUE(form().pbCreate->isEnabled());
        click(form().pbCreate);
        // editMode is 1 while a new entry is being made, 2 while an existing one is renamed and 0
        // once the page has been left.
        EXPECT_EQ(panel->editMode, 1);
        EXPECT_EQ(form().swPanes->currentWidget(), form().pgEdit);
        EXPECT_EQ(form().cbNoThickness->isChecked(), c.noThickness);
        // The thickness and the title exclude each other: the check box enables one field and
        // greys the other.
        EXPECT_EQ(form().neThickness->isEnabled(), !c.noThickness);
        EXPECT_EQ(form().leNoThickTitle->isEnabled(), c.noThickness);
        click(form().pbCancel);
        EXPECT_EQ(form().swPanes->currentWidget(), form().pgButtons);
    }
    // The page was opened and cancelled three times. Creating adds nothing to the library until
    // the page is accepted.
    EXPECT_EQ(current().entryCount(), 0);

    // A line layer, typed in full: the entry is added and saved.
    CutSetting layer = layerOf(CutType_Line, 42);
    chooseLayer(&layer);
    click(form().pbCreate);
    // The spaces around the name are dropped on accepting; the path looked up below begins with
    // "Birch Ply".
    type(form().leMaterial, "  Birch Ply ");
    // The number field is a composite widget, so the keys have to go to the line edit inside it.
    QLineEdit *thickness = form().neThickness->findChild<QLineEdit *>();
    ASSERT_NE(thickness, nullptr);
    // Selected so that the 3 replaces the number already shown instead of being inserted into it.
    thickness->selectAll();
    QTest::keyClicks(thickness, "3");
    type(form().leDescription, "Cut");
    // Return in the description accepts the page just as OK does.
    QTest::keyClick(form().leDescription, Qt::Key_Return);
    EXPECT_EQ(form().swPanes->currentWidget(), form().pgButtons);
    // A path is material, thickness in millimetres with four decimals, and description. The
    // thickness part does not depend on the display units, which show the same entry as 3.00mm.
    const CutLibraryEntry *entry = current().findByPath("Birch Ply/3.0000/Cut");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->settings.subLayer(0).speed, 42.0f);
    EXPECT_FALSE(current().modified);
    // Read into a second library, so the entry is known to be in the file and not just in memory.
    CutLibrary reread;
    ASSERT_TRUE(reread.load(path));
    EXPECT_NE(reread.findByPath("Birch Ply/3.0000/Cut"), nullptr);
    EXPECT_EQ(treeLines(), (QStringList{"Birch Ply", "  3.00mm", "    Cut"}));

    // A no-thickness entry with its title, from the checkbox.
    click(form().pbCreate);
    // The line layer is still chosen, so the page opens with the box clear and one click checks
    // it.
    click(form().cbNoThickness);
    EXPECT_TRUE(form().leNoThickTitle->isEnabled());
    type(form().leNoThickTitle, "Engrave");
    type(form().leDescription, "Light");
    click(form().pbOK);
    // No material was typed this time, so the page must have come up with Birch Ply already in it.
    // The title takes the place of the thickness in the path.
    EXPECT_NE(current().findByPath("Birch Ply/Engrave/Light"), nullptr);
}

// Only an entry without thickness has a title: the greyed field says how to
// give one, and what was typed in it waits for No Thickness again.
TEST_F(LibraryEntries, TheTitleSaysWhenItIsNotUsedAndKeepsWhatWasTyped)
{
    openWith({});
    CutSetting layer = layerOf(CutType_Line);
    chooseLayer(&layer);
    // A line layer opens the page with No Thickness clear, which is the state in which the title
    // is greyed.
    click(form().pbCreate);
    QLineEdit *title = form().leNoThickTitle;
    const QString why = "A title is shown in place of the thickness: check No Thickness to give one.";
    ASSERT_FALSE(title->isEnabled());
    EXPECT_EQ(title->placeholderText(), "Only with No Thickness");
    EXPECT_EQ(title->toolTip(), why);
    // The label carries the same reason as the field, and loses it below once the title can be
    // used.
    EXPECT_EQ(form().lblNoThickTitle->toolTip(), why);

    click(form().cbNoThickness);
    ASSERT_TRUE(title->isEnabled());
    EXPECT_TRUE(title->placeholderText().isEmpty());
    EXPECT_EQ(title->toolTip(), "Short description of the cut (light etch, cut through, etc)");
    EXPECT_TRUE(form().lblNoThickTitle->toolTip().isEmpty());
    type(title, "Engrave");
    // The second click greys the field again. The title must stay as typed, because the third
    // click brings it back and OK files the entry under Engrave without typing it anew.
    click(form().cbNoThickness);
    EXPECT_FALSE(title->isEnabled());
    EXPECT_EQ(title->text(), "Engrave");
    click(form().cbNoThickness);
    type(form().leMaterial, "Birch");
    type(form().leDescription, "Light");
    click(form().pbOK);
    EXPECT_NE(current().findByPath("Birch/Engrave/Light"), nullptr);

    // Editing an entry with a thickness shows the same.
    current().addEntry("Oak", 3, "Cut", "", {}, false);
    // The entry went straight into the library, past the panel, so the tree has to be rebuilt
    // before the item can be clicked.
    panel->rebuildTree(false);
    clickItem({"Oak", "3.00mm", "Cut"});
    click(form().pbEditDesc);
    EXPECT_FALSE(title->isEnabled());
    EXPECT_EQ(title->toolTip(), why);
}

TEST_F(LibraryEntries, AMissingNameAsksToGoBackOrGivesUp)
{
    openWith({});
    CutSetting layer = layerOf(CutType_Line);
    chooseLayer(&layer);
    click(form().pbCreate);
    type(form().leMaterial, "Oak");
    // A single character counts as missing, so the question appears although both fields have
    // text.
    type(form().leDescription, "X");
    boxAnswers = {0}; // Yes: back to the page
    click(form().pbOK);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Missing name or description");
    EXPECT_EQ(boxes[0].text, "You have skipped either the material name or description. We need both.\nWould you "
                             "like to go back and fill in the missing info?");
    // The default is the first button, so a plain Return goes back to the page and keeps what was
    // typed.
    EXPECT_EQ(boxes[0].defaultIndex, 0);
    EXPECT_EQ(panel->editMode, 1);
    EXPECT_EQ(form().swPanes->currentWidget(), form().pgEdit);
    boxAnswers = {1}; // No: done without an entry
    // The fields still hold Oak and X, so the same question comes up again. This time the answer
    // ends the edit and the typed text is dropped.
    click(form().pbOK);
    EXPECT_EQ(panel->editMode, 0);
    EXPECT_EQ(current().entryCount(), 0);
}

TEST_F(LibraryEntries, EditDescRefilesTheEntrySelectedNowButNeverALockedOne)
{
    // One entry of the three is locked, and Pine holds a single entry, so moving that one has to
    // take the material out of the tree.
    const QString path = openWith([](CutLibrary &l) {
        l.addEntry("Oak", 3, "Cut", "", {}, false);
        l.addEntry("Oak", 6, "Vendor", "", {}, true);
        l.addEntry("Pine", 3, "Cut", "", {}, false);
    });
    clickItem({"Oak", "6.00mm", "Vendor"});
    EXPECT_FALSE(form().pbEditDesc->isEnabled());
    EXPECT_FALSE(form().pbDelete->isEnabled());
    // Duplicating leaves the locked entry as it is, so it stays available.
    EXPECT_TRUE(form().pbDuplicate->isEnabled());

    clickItem({"Oak", "3.00mm", "Cut"});
    click(form().pbEditDesc);
    // Renaming starts from the entry's own texts, so a field left alone keeps its value.
    EXPECT_EQ(panel->editMode, 2);
    EXPECT_EQ(form().leMaterial->text(), "Oak");
    EXPECT_EQ(form().leDescription->text(), "Cut");
    type(form().leDescription, "Through");
    // The user picks the locked entry while the page is open.
    clickItem({"Oak", "6.00mm", "Vendor"});
    click(form().pbOK);
    EXPECT_EQ(form().swPanes->currentWidget(), form().pgButtons);
    // OK acts on the entry selected at that moment, not on the one the page was opened for. That
    // entry is locked, so "Through" reaches neither it nor Oak/3.0000/Cut.
    EXPECT_NE(current().findByPath("Oak/6.0000/Vendor"), nullptr);
    EXPECT_NE(current().findByPath("Oak/3.0000/Cut"), nullptr);
    EXPECT_EQ(current().findByPath("Oak/6.0000/Through"), nullptr);

    // A material item selected: nothing is renamed, the library is saved.
    clickItem({"Oak", "3.00mm", "Cut"});
    click(form().pbEditDesc);
    type(form().leMaterial, "Walnut");
    clickItem({"Pine"});
    click(form().pbOK);
    EXPECT_EQ(current().paths(), (QStringList{"Oak/3.0000/Cut", "Oak/6.0000/Vendor", "Pine/3.0000/Cut"}));
    EXPECT_FALSE(current().modified);

    // A real rename to no thickness, with too short a name first.
    clickItem({"Pine", "3.00mm", "Cut"});
    click(form().pbEditDesc);
    // One letter is too short here as well, but an edit does not ask as a creation does: the page
    // just stays open.
    type(form().leMaterial, "P");
    click(form().pbOK);
    EXPECT_EQ(form().swPanes->currentWidget(), form().pgEdit);
    EXPECT_TRUE(boxes.isEmpty());
    type(form().leMaterial, "Spruce");
    click(form().cbNoThickness);
    type(form().leNoThickTitle, "Mark");
    click(form().pbOK);
    CutLibraryEntry *moved = current().findByPath("Spruce/Mark/Cut");
    ASSERT_NE(moved, nullptr);
    // The entry's settings carry its path too, and a rename has to update both so that they keep
    // naming the same entry.
    EXPECT_EQ(moved->settings.linkPath, "Spruce/Mark/Cut");
    // Pine is gone because its one entry moved to Spruce.
    EXPECT_EQ(treeLines(), (QStringList{"Oak", "  3.00mm", "    Cut", "  6.00mm", "    Vendor", "Spruce", "  Mark",
                                        "    Cut"}));
    CutLibrary reread;
    ASSERT_TRUE(reread.load(path));
    EXPECT_NE(reread.findByPath("Spruce/Mark/Cut"), nullptr);
}

TEST_F(LibraryEntries, DuplicatingTwiceWithoutRenamingSharesOneItem)
{
    // The source is locked so that the end of the test can show that the lock is not copied.
    openWith([](CutLibrary &l) { l.addEntry("Oak", 3, "Cut", "", {}, true); });
    clickItem({"Oak", "3.00mm", "Cut"});
    click(form().pbDuplicate);
    EXPECT_EQ(panel->editMode, 2);
    // The copy is in the library before the page opens, and the page only renames it. Cancel
    // therefore keeps the copy under the suggested name.
    EXPECT_EQ(form().leDescription->text(), "Cut_copy");
    click(form().pbCancel);
    // The original is selected again; duplicating the copy instead would not give a second entry
    // of the same name.
    clickItem({"Oak", "3.00mm", "Cut"});
    click(form().pbDuplicate);
    click(form().pbCancel);
    // One original and two copies make three entries, while the tree shows two items: the copies
    // have the same path and share one.
    EXPECT_EQ(current().entryCount(), 3);
    EXPECT_EQ(treeLines(), (QStringList{"Oak", "  3.00mm", "    Cut", "    Cut_copy"}));
    // Both copies are looked at, since the single tree item can't show that there are two.
    for (const CutLibraryEntry *e : current().entries())
        if (e->description == "Cut_copy") {
            EXPECT_FALSE(e->locked);
        }
}

TEST_F(LibraryEntries, DeleteAsksUnlessShiftIsHeldAndPrunesEmptyItems)
{
    const QString path = openWith([](CutLibrary &l) {
        l.addEntry("Oak", 3, "Cut", "", {}, false);
        l.addEntry("Oak", 6, "Cut", "", {}, false);
        l.addEntry("Pine", 3, "Cut", "", {}, false);
    });
    clickItem({"Oak", "3.00mm", "Cut"});
    boxAnswers = {1}; // No
    click(form().pbDelete);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Delete Library Entry");
    EXPECT_EQ(boxes[0].text, "Are you sure you want to delete this entry? (press Shift to bypass this message)");
    // The default is No, so a plain Return deletes nothing.
    EXPECT_EQ(boxes[0].defaultIndex, 1);
    EXPECT_EQ(current().entryCount(), 3);
    // The notices go out even when nothing was deleted.
    EXPECT_EQ(sink.count(ShapesAddedOrRemoved), 1);
    EXPECT_EQ(sink.count(LayersChanged), 1);

    // The queue of answers is empty by now, and the fixture then answers 0, the first button. The
    // entry is still selected because the refusal left the tree alone.
    click(form().pbDelete); // Yes this time
    EXPECT_EQ(current().entryCount(), 2);
    // Oak's 3.00mm item went with its last entry, but Oak stays for the sake of its 6 mm entry.
    EXPECT_EQ(treeLines(), (QStringList{"Oak", "  6.00mm", "    Cut", "Pine", "  3.00mm", "    Cut"}));

    // The panel asks for the keys through the reader the fixture installed, so Shift is set here
    // and not passed to the mouse click.
    held = Qt::ShiftModifier;
    boxes.clear();
    clickItem({"Pine", "3.00mm", "Cut"});
    click(form().pbDelete);
    EXPECT_TRUE(boxes.isEmpty());
    // Pine lost its last entry, so both its thickness and the material itself are removed.
    EXPECT_EQ(treeLines(), (QStringList{"Oak", "  6.00mm", "    Cut"}));
    CutLibrary reread;
    ASSERT_TRUE(reread.load(path));
    EXPECT_EQ(reread.paths(), QStringList{"Oak/6.0000/Cut"});
}

TEST_F(LibraryEntries, EditCutTakesTheEditorsCopyAndRefreshesTheLayers)
{
    ScriptedDialogs dialogs;
    int opened = 0;
    // The function gets the real editor and its return value is the dialog's result. The cast
    // relies on the name given here being that of the class.
    dialogs.answer("CutSettingEdit", [&](QDialog &d) {
        auto &editor = static_cast<CutSettingEdit &>(d);
        ++opened;
        EXPECT_TRUE(editor.hideLayerButtons);
        EXPECT_TRUE(editor.singleSetting);
        // Written to the editor's copy on both runs. The entry may change when the result is
        // Accepted, the first time, and must not when it is Rejected, the second.
        editor.workingCopy.subLayer(0).speed = 77;
        editor.workingCopy.subLayer(0).type = CutType_Fill;
        return opened == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    const QString path = openWith([](CutLibrary &l) {
        l.addEntry("Oak", 3, "Cut", "", layerOf(CutType_Line, 10), false);
        l.addEntry("Oak", 3, "Mark", "", layerOf(CutType_Line, 10), true);
    });
    clickItem({"Oak", "3.00mm", "Cut"});
    click(form().pbEditMat);
    const CutLibraryEntry *entry = current().findByPath("Oak/3.0000/Cut");
    EXPECT_EQ(entry->settings.subLayer(0).speed, 77.0f);
    // The settings come back from the editor as a whole, yet the entry must still carry its own
    // path in them.
    EXPECT_EQ(entry->settings.linkPath, "Oak/3.0000/Cut");
    EXPECT_EQ(sink.count(LayersChanged), 1);
    CutLibrary reread;
    ASSERT_TRUE(reread.load(path));
    EXPECT_EQ(reread.findByPath("Oak/3.0000/Cut")->settings.subLayer(0).speed, 77.0f);

    // A double click opens it too; cancelled, nothing changes.
    QTreeWidget *tree = form().twCuts;
    // Nothing is clicked again first: the double click relies on the edited entry still being the
    // current item.
    const QRect r = tree->visualItemRect(tree->currentItem());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_EQ(opened, 2);
    // Still the one notice from the accepted edit; a cancelled editor sends none.
    EXPECT_EQ(sink.count(LayersChanged), 1);
    // Never on a locked entry.
    clickItem({"Oak", "3.00mm", "Mark"});
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(tree->currentItem()).center());
    EXPECT_EQ(opened, 2);
}

TEST_F(LibraryEntries, AssignAndLinkNeedMatchingKindsOfLayerAndEntry)
{
    openWith([](CutLibrary &l) {
        l.addEntry("Oak", 3, "Cut", "", layerOf(CutType_Line), false);
        l.addEntry("Oak", -1, "Photo", "", layerOf(CutType_Image), false);
    });
    // Line and fill go together, in either role the table tries. An image goes only with an image,
    // and a tool layer is refused for the line entry.
    const struct
    {
        const char *name;
        int layerType;
        QStringList item;
        bool enabled;
    } cases[] = {
        {"line entry, line layer", CutType_Line, {"Oak", "3.00mm", "Cut"}, true},
        {"line entry, fill layer", CutType_Fill, {"Oak", "3.00mm", "Cut"}, true},
        {"line entry, image layer", CutType_Image, {"Oak", "3.00mm", "Cut"}, false},
        {"image entry, line layer", CutType_Line, {"Oak", "(no thickness)", "Photo"}, false},
        {"image entry, image layer", CutType_Image, {"Oak", "(no thickness)", "Photo"}, true},
        {"tool layer", CutType_Tool, {"Oak", "3.00mm", "Cut"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CutSetting layer = layerOf(c.layerType);
        // No notice is sent, so the click on the item alone must make the panel look at the layer
        // again.
        host.layer = &layer;
        clickItem(c.item);
        EXPECT_EQ(form().pbAssign->isEnabled(), c.enabled);
        EXPECT_EQ(form().pbLink->isEnabled(), c.enabled);
        // Create depends on the layer and not on the entry: it stays enabled in the mismatched
        // cases and is off for the tool layer.
        EXPECT_EQ(form().pbCreate->isEnabled(), c.layerType != CutType_Tool);
        // Cleared before the layer goes out of scope, so that the selection change on the next
        // line can't make the panel ask for a dead pointer.
        host.layer = nullptr;
        // Consecutive cases click the same item, and without this the second click would not
        // change the selection.
        form().twCuts->clearSelection();
    }
}

} // namespace
