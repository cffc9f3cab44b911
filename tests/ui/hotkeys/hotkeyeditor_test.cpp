/*
 * Drives the hotkey editor against a small window whose actions are registered with the global
 * hotkey registry. SetUp points the settings folder at a temporary one and then registers the
 * actions; the tests open the editor, choose commands, type shortcuts and press its buttons. A
 * change goes from the editor to the registry and on to the QAction at once, while OK is what
 * writes hotkeys.json. The alert and file dialog handlers record each request and answer from the
 * fixture's members, so a test sets the answer before it clicks.
 */
#include "ui/hotkeys/hotkeyeditor.h"

#include "app/core/appstate.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/hotkeys/hotkeyregistry.h"
#include "ui/widgets/qkeysequenceeditcustom.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A File menu, an Edit menu without commands and a Main tool bar, and one
// command that stands only on the window.
struct EditorWindow
{
    // Builds one command for each way an action can be placed: three in a menu, one on a tool bar,
    // one directly on the window. Object names matter here, as the editor's rows and the hotkey
    // files identify commands by them.
    EditorWindow()
    {
        auto *bar = new QMenuBar(&window);
        bar->setObjectName("menuBar");
        window.setMenuBar(bar);
        file = bar->addMenu("&File");
        file->setObjectName("menu_File");
        auto *edit = bar->addMenu("&Edit");
        edit->setObjectName("menuEdit");
        tools = new QToolBar("Main", &window);
        tools->setObjectName("tbMain");
        window.addToolBar(tools);

        save = make("action_Save", "&Save", "Ctrl+S", "Save the design");
        open = make("action_Open", "&Open", "Ctrl+O", "");
        quit = make("actionExit", "E&xit", "", "");
        group = make("actionGroup", "&Group", "Ctrl+G", "");
        start = make("actionStartLaser", "Start Laser", "Alt+S", "");
        file->addAction(save);
        file->addAction(open);
        file->addAction(quit);
        tools->addAction(group);
        // Not in a menu or on a tool bar, so the editor lists it under "Uncategorized".
        window.addAction(start);
    }
    // The window owns the action. An empty key gives an action without a shortcut, and an empty
    // tip leaves Qt's own tool tip, made from the text, in place.
    QAction *make(const char *name, const char *text, const char *key, const char *tip)
    {
        auto *a = new QAction(QString::fromUtf8(text), &window);
        a->setObjectName(name);
        a->setShortcut(QKeySequence(QString::fromUtf8(key)));
        if (*tip)
            a->setToolTip(QString::fromUtf8(tip));
        return a;
    }
    QMainWindow window;
    QMenu *file;
    QToolBar *tools;
    QAction *save, *open, *quit, *group, *start;
};

// Holds the window, the temporary settings folder and the recorded dialogs for one test, and puts
// the global state back afterwards.
class HotKeyEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        savedFolder = appState().settingsFolder;
        // Must come before initialize(), which reads the user's hotkeys.json from this folder.
        // Otherwise the tests would start with the keys of whoever runs them.
        appState().settingsFolder = folder.path();
        hotkeyRegistry().initialize(&w.window);
        setAlertHandler([this](const AlertBoxRequest &box) {
            // alertAnswer and chosenPaths are read when a dialog is asked for, so a test can
            // change them between clicks.
            alerts << box;
            return alertAnswer;
        });
        setFileDialogHandler([this](const FileDialogRequest &request, int &) {
            fileRequests << request;
            return chosenPaths;
        });
    }
    void TearDown() override
    {
        setAlertHandler(nullptr);
        setFileDialogHandler({});
        // The registry works with pointers to the window's actions, so it is cleared while that
        // window still exists.
        hotkeyRegistry().clear();
        appState().settingsFolder = savedFolder;
    }

    std::unique_ptr<HotKeyEditor> openEditor()
    {
        auto editor = std::make_unique<HotKeyEditor>();
        editor->show();
        // Clicks are aimed at item rectangles, which need a window that is on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        return editor;
    }
    QStringList categoryTexts(const HotKeyEditor &e) const
    {
        QStringList out;
        for (int i = 0; i < e.lwCategories->count(); ++i)
            out << e.lwCategories->item(i)->text();
        return out;
    }
    // Clicks the category as a user would, so the editor's own handling of the selection runs too.
    // The text must match exactly one category.
    void showCategory(HotKeyEditor &e, const QString &text)
    {
        const auto items = e.lwCategories->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        QTest::mouseClick(e.lwCategories->viewport(), Qt::LeftButton, {},
                          e.lwCategories->visualItemRect(items.first()).center());
    }
    // Each row becomes "name=shortcut", so a command without a key ends in "=".
    QStringList commandRows(const HotKeyEditor &e) const
    {
        QStringList out;
        for (int i = 0; i < e.twCommands->topLevelItemCount(); ++i)
            out << e.twCommands->topLevelItem(i)->text(0) + "=" + e.twCommands->topLevelItem(i)->text(1);
        return out;
    }
    // Gives null unless exactly one row has this name, so an ambiguous name counts as not found.
    QTreeWidgetItem *row(HotKeyEditor &e, const QString &text)
    {
        const auto items = e.twCommands->findItems(text, Qt::MatchExactly, 0);
        return items.size() == 1 ? items.first() : nullptr;
    }
    void selectCommand(HotKeyEditor &e, const QString &text)
    {
        QTreeWidgetItem *item = row(e, text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        QTest::mouseClick(e.twCommands->viewport(), Qt::LeftButton, {}, e.twCommands->visualItemRect(item).center());
    }
    // What the field does when the user stops typing.
    void typeShortcut(HotKeyEditor &e, const QKeySequence &sequence)
    {
        e.ksEditKey->setKeySequence(sequence);
        // Sent by hand, so the test needn't wait for the field's pause after the last key. The
        // editor's check hangs on this signal, not on the sequence being set.
        emit e.ksEditKey->editingFinished();
    }
    // Text that is no JSON object comes back as an empty object.
    QJsonObject readJson(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    QTemporaryDir folder;
    QString savedFolder;
    EditorWindow w;
    QList<AlertBoxRequest> alerts;
    // The index of the button pressed: in the reset question 0 is Yes and 1 is No.
    int alertAnswer = 0;
    QList<FileDialogRequest> fileRequests;
    // An empty list is the answer of a user who cancels.
    QStringList chosenPaths;
};

} // namespace

TEST_F(HotKeyEditorTest, ListsTheCategoriesWithCommandsAndShowsOne)
{
    auto e = openEditor();
    EXPECT_EQ(e->windowTitle(), "Hotkey Editor");
    EXPECT_FALSE(e->windowFlags() & Qt::WindowContextHelpButtonHint);
    // Sorted; the Edit menu has no commands and is left out.
    EXPECT_EQ(categoryTexts(*e), (QStringList{"File Menu", "Main Toolbar", "Uncategorized"}));
    EXPECT_EQ(e->lwCategories->currentRow(), 0);
    // The row shows the title, but its data holds the object name of the menu.
    EXPECT_EQ(e->lwCategories->item(0)->data(Qt::UserRole).toString(), "menu_File");
    // Sorted by the text without its "&" mark, so "E&xit" is listed as "Exit" and comes first.
    EXPECT_EQ(commandRows(*e), (QStringList{"Exit=", "Open=Ctrl+O", "Save=Ctrl+S"}));
    QTreeWidgetItem *saveRow = row(*e, "Save");
    ASSERT_NE(saveRow, nullptr);
    EXPECT_EQ(saveRow->toolTip(0), "Save the design");
    EXPECT_EQ(saveRow->data(0, Qt::UserRole).toString(), "action_Save");
    // No command is selected yet, so there is nothing the field could change.
    EXPECT_FALSE(e->ksEditKey->isEnabled());

    showCategory(*e, "Uncategorized");
    EXPECT_EQ(commandRows(*e), QStringList{"Start Laser=Alt+S"});
    showCategory(*e, "Main Toolbar");
    EXPECT_EQ(commandRows(*e), QStringList{"Group=Ctrl+G"});
}

TEST_F(HotKeyEditorTest, WithNoCommandsNoRowIsCurrentAndTheFieldStaysOff)
{
    // SetUp has already registered the full window, so that is undone before the empty one takes
    // its place.
    hotkeyRegistry().clear();
    QMainWindow empty;
    hotkeyRegistry().initialize(&empty);
    auto e = openEditor();
    EXPECT_EQ(e->lwCategories->count(), 0);
    // Qt's value for no current row.
    EXPECT_EQ(e->lwCategories->currentRow(), -1);
    EXPECT_EQ(e->twCommands->topLevelItemCount(), 0);
    EXPECT_FALSE(e->ksEditKey->isEnabled());
}

TEST_F(HotKeyEditorTest, TypedShortcutsAreCheckedBeforeTheyApply)
{
    auto e = openEditor();
    selectCommand(*e, "Exit");
    ASSERT_EQ(e->currentCommand(), w.quit);
    EXPECT_TRUE(e->ksEditKey->isEnabled());

    const struct
    {
        // Each chord of a sequence is checked by itself, so "Ctrl+K, Q" fails on its second one
        // and "Q, Ctrl+K" on its first. Shift or Meta alone doesn't count as a modifier for this
        // check. Some keys, such as F5 and PgDown, are taken without one, yet F2 is refused.
        const char *keys;
        const char *refusal; // empty: taken
    } cases[] = {
        {"Shift+F5", "Shift+F5 uses an un-modified character key"},
        {"F2", "F2 uses an un-modified character key"},
        {"Q", "Q uses an un-modified character key"},
        {"Meta+Q", "Meta+Q uses an un-modified character key"},
        {"Ctrl+K, Q", "Ctrl+K, Q uses an un-modified character key"},
        {"Q, Ctrl+K", "Q, Ctrl+K uses an un-modified character key"},
        {"F5", ""},
        {"PgDown", ""},
        {"Print", ""},
        {"Volume Up", ""},
        {"Ctrl+K, F6", ""},
        {"Ctrl+K, Alt+L", ""},
        {"Ctrl+Q", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        // The key from before the attempt, which a refusal must leave alone. The six refused cases
        // come first, so for them it is empty; from F5 on, each case replaces the key of the one
        // before.
        const QKeySequence before = w.quit->shortcut();
        // Emptied first, so a message found afterwards comes from this case.
        e->lblStatus->clear();
        typeShortcut(*e, QKeySequence::fromString(c.keys, QKeySequence::PortableText));
        if (*c.refusal) {
            EXPECT_EQ(e->lblStatus->text(), QString::fromUtf8(c.refusal));
            EXPECT_EQ(w.quit->shortcut(), before);
            // A refused sequence is also taken out of the field, ready for the next attempt.
            EXPECT_TRUE(e->ksEditKey->keySequence().isEmpty());
        } else {
            EXPECT_EQ(e->lblStatus->text(), "");
            EXPECT_EQ(w.quit->shortcut(), QKeySequence::fromString(c.keys, QKeySequence::PortableText));
            // The sequences in the table are in portable form, while the row shows the platform's
            // own form.
            EXPECT_EQ(row(*e, "Exit")->text(1), w.quit->shortcut().toString(QKeySequence::NativeText));
            // The registry's lookup by key must follow the change too, since the check for used
            // keys depends on it.
            EXPECT_EQ(hotkeyRegistry().actionByShortcut(w.quit->shortcut()), w.quit);
        }
    }

    // The key the command already has, and one another command has: used.
    typeShortcut(*e, QKeySequence("Ctrl+Q"));
    // The last case of the table left Ctrl+Q on Exit, so typing it again finds the command's own
    // key and is refused as well.
    EXPECT_EQ(e->lblStatus->text(), "Ctrl+Q is already used by Exit");
    EXPECT_TRUE(e->ksEditKey->keySequence().isEmpty());
    EXPECT_EQ(w.quit->shortcut(), QKeySequence("Ctrl+Q"));
    typeShortcut(*e, QKeySequence("Alt+S"));
    EXPECT_EQ(e->lblStatus->text(), "Alt+S is already used by Start Laser");
    EXPECT_EQ(w.quit->shortcut(), QKeySequence("Ctrl+Q"));
    // The refused key stays with the command that had it.
    EXPECT_EQ(w.start->shortcut(), QKeySequence("Alt+S"));

    // Clear takes the key away at once.
    QTest::mouseClick(e->pbClear, Qt::LeftButton);
    EXPECT_TRUE(w.quit->shortcut().isEmpty());
    EXPECT_EQ(row(*e, "Exit")->text(1), "");
    // Once cleared, the key is free again in the registry, not just gone from the row.
    EXPECT_EQ(hotkeyRegistry().actionByShortcut(QKeySequence("Ctrl+Q")), nullptr);

    // A selection of other than one row turns the field off.
    e->twCommands->clearSelection();
    EXPECT_EQ(e->currentCommand(), nullptr);
    EXPECT_FALSE(e->ksEditKey->isEnabled());
}

TEST_F(HotKeyEditorTest, ASearchHoldsTheListUntilItIsCleared)
{
    auto e = openEditor();
    QTest::keyClicks(e->leSearch, "g");
    // The File menu is the current category, yet the match comes from the tool bar: a search
    // covers all categories. Group is the one command with a "g" in its text or object name.
    EXPECT_EQ(commandRows(*e), (QStringList{"Group=Ctrl+G"}));
    showCategory(*e, "Uncategorized");
    // The click changes the current category but not the rows, as the search still holds them.
    EXPECT_EQ(commandRows(*e), (QStringList{"Group=Ctrl+G"}));
    e->leSearch->selectAll();
    QTest::keyClick(e->leSearch, Qt::Key_Backspace);
    // With the search empty, the list shows the category chosen in the meantime, not the one from
    // before the search.
    EXPECT_EQ(commandRows(*e), QStringList{"Start Laser=Alt+S"});
    // A search by object name, any case.
    QTest::keyClicks(e->leSearch, "ACTION_");
    // Only these two object names contain an underscore after "action"; "actionExit",
    // "actionGroup" and "actionStartLaser" do not match.
    EXPECT_EQ(commandRows(*e), (QStringList{"Open=Ctrl+O", "Save=Ctrl+S"}));
}

TEST_F(HotKeyEditorTest, ResetAllAsksFirst)
{
    auto e = openEditor();
    selectCommand(*e, "Save");
    typeShortcut(*e, QKeySequence("Ctrl+Alt+S"));
    // Changed through the registry, not through the editor, to show that the reset covers every
    // changed command and not just those edited here.
    hotkeyRegistry().applyActionShortcut(w.quit, QKeySequence("Ctrl+Q"));

    alertAnswer = 1; // No
    QTest::mouseClick(e->pbResetAll, Qt::LeftButton);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].title, "Are you sure?");
    EXPECT_EQ(alerts[0].text, "This will reset all shortcut keys back to their original values.\nAre you sure?");
    EXPECT_TRUE(alerts[0].yesNo);
    // No is the preselected button, so pressing Enter by habit doesn't lose the shortcuts.
    EXPECT_EQ(alerts[0].defaultIndex, 1);
    EXPECT_EQ(w.save->shortcut(), QKeySequence("Ctrl+Alt+S"));

    alertAnswer = 0; // Yes
    QTest::mouseClick(e->pbResetAll, Qt::LeftButton);
    EXPECT_EQ(w.save->shortcut(), QKeySequence("Ctrl+S"));
    // Exit had no key at the start, so going back to the original means an empty shortcut.
    EXPECT_TRUE(w.quit->shortcut().isEmpty());
    // The visible rows are refreshed by the reset as well.
    EXPECT_EQ(commandRows(*e), (QStringList{"Exit=", "Open=Ctrl+O", "Save=Ctrl+S"}));
}

TEST_F(HotKeyEditorTest, ExportImportAndOkWriteAndReadTheFile)
{
    auto e = openEditor();
    selectCommand(*e, "Open");
    typeShortcut(*e, QKeySequence("Ctrl+Shift+O"));

    const QString exported = folder.filePath("mine.vthk");
    chosenPaths = {exported};
    QTest::mouseClick(e->pbExport, Qt::LeftButton);
    ASSERT_EQ(fileRequests.size(), 1);
    EXPECT_EQ(fileRequests[0].caption, "Export Hotkeys");
    EXPECT_EQ(fileRequests[0].filters, QStringList{"Vantor Hotkey file (*.vthk)"});
    EXPECT_EQ(fileRequests[0].mode, int(FileDialogSaveFile));
    // Only commands whose key differs from the original are written, so Save with its Ctrl+S is
    // absent.
    EXPECT_EQ(readJson(exported), (QJsonObject{{"action_Open", "Ctrl+Shift+O"}}));
    EXPECT_TRUE(alerts.isEmpty());

    // An import applies on top: the file's commands change, the rest stay.
    const QString imported = folder.filePath("other.vthk");
    {
        QFile f(imported);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An empty string is a value of its own: it takes the key away. A command that isn't named
        // keeps the key it has, as Open does below.
        f.write(R"({"actionExit": "Ctrl+Alt+Q", "action_Save": ""})");
    }
    chosenPaths = {imported};
    QTest::mouseClick(e->pbImport, Qt::LeftButton);
    ASSERT_EQ(fileRequests.size(), 2);
    EXPECT_EQ(fileRequests[1].caption, "Import Hotkeys");
    EXPECT_EQ(fileRequests[1].mode, int(FileDialogOpenFile));
    EXPECT_EQ(w.quit->shortcut(), QKeySequence("Ctrl+Alt+Q"));
    EXPECT_TRUE(w.save->shortcut().isEmpty());
    EXPECT_EQ(w.open->shortcut(), QKeySequence("Ctrl+Shift+O"));
    EXPECT_EQ(commandRows(*e), (QStringList{"Exit=Ctrl+Alt+Q", "Open=Ctrl+Shift+O", "Save="}));

    EXPECT_TRUE(alerts.isEmpty());

    // What does not import is said, and why; what does, applies.
    const struct
    {
        const char *what;
        // A null array means that no file is written at all, which is the last case.
        QByteArray text;
        const char *title;
        const char *why;
    } refused[] = {
        {"not JSON", R"({"actionExit": )", "Hotkeys Not Imported", "It is not a hotkey file:"},
        {"no object", "[1]", "Hotkeys Not All Imported", "It holds no hotkeys."},
        {"an unknown command and a key Qt cannot read",
         R"({"actionNope": "Ctrl+1", "action_Save": "F99", "actionGroup": "Ctrl+Alt+G"})", "Hotkeys Not All Imported",
         "Commands this program does not have: actionNope.\nKey sequences that could not be read: action_Save (\"F99\")."},
        {"no file", {}, "Hotkeys Not Imported", "It could not be opened:"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        alerts.clear();
        // Removes the file of the round before, so that the case without a file really finds none.
        QFile::remove(imported);
        // isNull(), not isEmpty(): an empty file would be a different case from a missing one.
        if (!c.text.isNull()) {
            QFile f(imported);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text);
        }
        QTest::mouseClick(e->pbImport, Qt::LeftButton);
        ASSERT_EQ(alerts.size(), 1);
        // The title tells the two outcomes apart: "Not Imported" for a file that couldn't be
        // opened or parsed, "Not All Imported" for one that was read but held something unusable.
        EXPECT_EQ(alerts[0].title, c.title);
        EXPECT_TRUE(alerts[0].text.contains(QDir::toNativeSeparators(imported))) << alerts[0].text.toStdString();
        EXPECT_TRUE(alerts[0].text.contains(c.why)) << alerts[0].text.toStdString();
        // The shortcuts from the good import must survive each of these. In the third case "F99"
        // can't be read, so Save stays without a key.
        EXPECT_EQ(w.quit->shortcut(), QKeySequence("Ctrl+Alt+Q"));
        EXPECT_TRUE(w.save->shortcut().isEmpty());
    }
    // The third file had one usable entry beside two bad ones, and that one was applied.
    EXPECT_EQ(w.group->shortcut(), QKeySequence("Ctrl+Alt+G"));
    alerts.clear();

    // An export that cannot be written says so.
    chosenPaths = {folder.filePath("no/such/folder/mine.vthk")};
    // None of the folders in this path exist, so the file can't be created.
    QTest::mouseClick(e->pbExport, Qt::LeftButton);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].icon, AlertBoxIcon::Critical);
    EXPECT_TRUE(alerts[0].text.contains("mine.vthk")) << alerts[0].text.toStdString();

    // OK writes the settings folder's file.
    QTest::mouseClick(e->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(e->result(), QDialog::Accepted);
    // All differences from the original keys, from typing and from both imports. Save is there
    // with an empty string because its Ctrl+S was removed; Start Laser is missing because it never
    // changed.
    EXPECT_EQ(readJson(folder.filePath("hotkeys.json")),
              (QJsonObject{{"actionExit", "Ctrl+Alt+Q"},
                           {"actionGroup", "Ctrl+Alt+G"},
                           {"action_Open", "Ctrl+Shift+O"},
                           {"action_Save", ""}}));
    // Still the box of the failed export: a successful OK says nothing.
    EXPECT_EQ(alerts.size(), 1);
}

// A hotkeys.json that did not read at start holds the user's keys all the
// same: the first OK moves it to a name of its own and says so, once.
TEST_F(HotKeyEditorTest, AnUnreadableUserFileIsKeptAsideBeforeTheFirstSave)
{
    const QString user = folder.filePath("hotkeys.json");
    // The comma before the closing brace makes this invalid JSON, while the shortcuts in it can
    // still be read by eye.
    const QByteArray damaged = R"({"action_Open": "Ctrl+Shift+O", "actionExit": "Ctrl+Q",})";
    {
        QFile f(user);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    hotkeyRegistry().initialize(&w.window); // as at start
    // Nothing is taken from the damaged file, so Open keeps its original key.
    EXPECT_EQ(w.open->shortcut(), QKeySequence("Ctrl+O"));
    // The first round meets the damaged file, the second the file which the first one wrote. The
    // second must neither move anything nor show a box.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        alerts.clear();
        auto e = openEditor();
        QTest::mouseClick(e->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QFile kept(user + ".old");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged);
        // No shortcut differs from the original, so the new file holds an empty object.
        EXPECT_EQ(readJson(user), QJsonObject{});
        if (round == 0) {
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_EQ(alerts[0].title, "Hotkeys File Kept");
            EXPECT_TRUE(alerts[0].text.contains(QDir::toNativeSeparators(user + ".old")))
                << alerts[0].text.toStdString();
        } else {
            EXPECT_TRUE(alerts.isEmpty());
        }
    }
    // A second kept copy would have got this name.
    EXPECT_FALSE(QFile::exists(user + ".old.2"));
}

TEST_F(HotKeyEditorTest, AnOkThatCannotWriteSaysSoAndKeepsTheKeys)
{
    // This folder is not created, so the save on OK must fail. The change comes after SetUp, and
    // TearDown still restores the real folder.
    appState().settingsFolder = folder.filePath("gone");
    auto e = openEditor();
    selectCommand(*e, "Open");
    typeShortcut(*e, QKeySequence("Ctrl+Shift+O"));
    QTest::mouseClick(e->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // The dialog closes although the file couldn't be written; the box tells the user, and the
    // shortcut stays in force for this run.
    EXPECT_FALSE(e->isVisible());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].icon, AlertBoxIcon::Critical);
    EXPECT_TRUE(alerts[0].text.contains("hotkeys.json")) << alerts[0].text.toStdString();
    EXPECT_EQ(w.open->shortcut(), QKeySequence("Ctrl+Shift+O"));
}

TEST_F(HotKeyEditorTest, CancelKeepsTheChangesForThisRunOnly)
{
    auto e = openEditor();
    selectCommand(*e, "Open");
    typeShortcut(*e, QKeySequence("Ctrl+Shift+O"));
    QTest::mouseClick(e->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    // A typed shortcut reaches the action at once, so Cancel has nothing to hold back. It merely
    // leaves out the writing of the file, and the next start would bring the old key.
    EXPECT_EQ(w.open->shortcut(), QKeySequence("Ctrl+Shift+O"));
    EXPECT_FALSE(QFile::exists(folder.filePath("hotkeys.json")));
}
