#include "ui/hotkeys/hotkeyregistry.h"

#include "tests/ui/mainwindow/formkit.h"
#include "tests/model/shapes/shapetestsupport.h"

#include "app/core/appstate.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A small window: a File menu with a sub-menu, an Arrange bar, a Main bar
// and actions on the window itself, as the main window's form places them.
struct SmallWindow
{
    SmallWindow()
    {
        bar = new QMenuBar(&window);
        bar->setObjectName("menuBar");
        window.setMenuBar(bar);
        file = new QMenu(bar);
        file->setObjectName("menu_File");
        bar->addAction(file->menuAction());
        prefs = new QMenu(file);
        prefs->setObjectName("menuFilePrefs");
        file->addAction(prefs->menuAction());
        arrange = new QToolBar(&window);
        arrange->setObjectName("tbArrangement");
        window.addToolBar(arrange);
        main = new QToolBar(&window);
        main->setObjectName("tbMain");
        window.addToolBar(main);

        save = make("action_Save", "&Save", "Ctrl+S");
        saveAs = make("actionSave_As", "Save &As", "Ctrl+Shift+S");
        hotkeys = make("actionEdit_Hotkeys", "Edit Hotkeys", "");
        group = make("actionGroup", "&Group", "Ctrl+G");
        alignV = make("actionAlign_Vertically", "Align Vertically", "");
        start = make("actionStartLaser", "Start Laser", "Alt+S");
        style = make("actionView_Style", "View Style:", "");
        coarse = make("actionView_Filled_Coarse", "-  Filled / Coarse", "");
        dashed = make("actionDashed", "-  Dashed", "");
        file->addAction(save);
        file->addAction(saveAs);
        file->addAction(style);
        file->addAction(coarse);
        file->addAction(dashed);
        prefs->addAction(hotkeys);
        arrange->addAction(group);
        arrange->addAction(alignV);
        main->addAction(group);
        main->addAction(save);
        window.addAction(start);
        window.addAction(save);
    }

    QAction *make(const char *name, const char *text, const char *key)
    {
        auto *a = new QAction(QString::fromUtf8(text), &window);
        a->setObjectName(name);
        a->setShortcut(QKeySequence(QString::fromUtf8(key)));
        return a;
    }

    QMainWindow window;
    QMenuBar *bar;
    QMenu *file, *prefs;
    QToolBar *arrange, *main;
    QAction *save, *saveAs, *hotkeys, *group, *alignV, *start, *style, *coarse, *dashed;
};

class HotkeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        savedFolder = appState().settingsFolder;
        appState().settingsFolder = folder.path();
    }
    void TearDown() override { appState().settingsFolder = savedFolder; }

    QString userFile() const { return folder.filePath("hotkeys.json"); }

    void write(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QJsonObject read(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    QTemporaryDir folder;
    QString savedFolder;
};

QStringList groupActions(const HotkeyRegistry &r, const QString &group)
{
    const HotkeyGroup *g = r.groups().value(group);
    return g ? QStringList(g->actions.keys()) : QStringList{"<no group>"};
}

} // namespace

TEST_F(HotkeyTest, GroupsFollowTopLevelMenusAndToolBars)
{
    SmallWindow w;
    HotkeyRegistry registry;
    registry.initialize(&w.window);

    EXPECT_EQ(registry.groups().keys(), (QStringList{"", "menu_File", "tbMain"}));
    EXPECT_EQ(registry.groups().value("menu_File")->widget, w.file);
    EXPECT_EQ(registry.groups().value("")->widget, nullptr);
    // The sub-menu's action lands in its top-level menu's group; the view
    // style heading is never registered.
    EXPECT_EQ(groupActions(registry, "menu_File"),
              (QStringList{"actionDashed", "actionEdit_Hotkeys", "actionSave_As", "actionView_Filled_Coarse",
                           "action_Save"}));
    // Save stands on the window and in the menu: in both groups, and the
    // window's group does not take it again from the tool bar's buttons.
    EXPECT_EQ(groupActions(registry, ""), (QStringList{"actionStartLaser", "action_Save"}));
    EXPECT_EQ(groupActions(registry, "tbMain"), (QStringList{"actionGroup", "action_Save"}));
    // The Arrange bar is skipped: its actions count only through other places.
    EXPECT_EQ(registry.actionByName("actionGroup"), w.group);
    EXPECT_EQ(registry.actionByName("actionAlign_Vertically"), nullptr);
    EXPECT_EQ(registry.actionByName("actionView_Style"), nullptr);
    EXPECT_EQ(registry.registeredActions().size(), 7);

    EXPECT_EQ(registry.actionByShortcut(QKeySequence("Ctrl+S")), w.save);
    EXPECT_EQ(registry.actionByShortcut(QKeySequence()), nullptr);
    EXPECT_EQ(registry.defaultShortcut(w.saveAs), QKeySequence("Ctrl+Shift+S"));
    EXPECT_TRUE(registry.defaultShortcut(w.hotkeys).isEmpty());
}

TEST_F(HotkeyTest, DisplayTextAndSearch)
{
    SmallWindow w;
    HotkeyRegistry registry;
    registry.initialize(&w.window);
    EXPECT_EQ(registry.displayText(w.save), "Save");
    EXPECT_EQ(registry.displayText(w.coarse), "Filled / Coarse");
    EXPECT_EQ(registry.displayText(w.dashed), "-  Dashed"); // not an indented name

    // The text with its "&" in place, then the object name, any case.
    EXPECT_EQ(registry.search("SAVE"), (QList<QAction *>{w.save, w.saveAs}));
    EXPECT_EQ(registry.search("&as"), QList<QAction *>{w.saveAs});
    EXPECT_EQ(registry.search("Save As"), QList<QAction *>{});
    EXPECT_EQ(registry.search("edit_hot"), QList<QAction *>{w.hotkeys});
}

TEST_F(HotkeyTest, SavesOnlyDifferencesAndReadsThemBack)
{
    SmallWindow w;
    HotkeyRegistry registry;
    registry.initialize(&w.window);
    ASSERT_TRUE(registry.saveFile(userFile()));
    EXPECT_TRUE(read(userFile()).isEmpty());

    registry.applyActionShortcut(w.save, QKeySequence());
    registry.applyActionShortcut(w.hotkeys, QKeySequence("Ctrl+K, Ctrl+H"));
    ASSERT_TRUE(registry.saveFile(userFile()));
    QFile f(userFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Indented, sorted, portable text with the chords apart.
    EXPECT_EQ(f.readAll(), "{\n    \"actionEdit_Hotkeys\": \"Ctrl+K, Ctrl+H\",\n    \"action_Save\": \"\"\n}\n");
    f.close();

    // A fresh run: the form's keys, then the user's file.
    SmallWindow again;
    HotkeyRegistry second;
    second.initialize(&again.window);
    EXPECT_TRUE(again.save->shortcut().isEmpty());
    EXPECT_EQ(second.actionByShortcut(QKeySequence("Ctrl+S")), nullptr);
    EXPECT_EQ(again.hotkeys->shortcut(), QKeySequence("Ctrl+K, Ctrl+H"));
    ASSERT_TRUE(second.saveFile(userFile()));
    EXPECT_EQ(read(userFile()),
              (QJsonObject{{"action_Save", ""}, {"actionEdit_Hotkeys", "Ctrl+K, Ctrl+H"}}));

    // Back to its default, a member goes.
    second.applyActionShortcut(again.save, QKeySequence("Ctrl+S"));
    ASSERT_TRUE(second.saveFile(userFile()));
    EXPECT_EQ(read(userFile()), (QJsonObject{{"actionEdit_Hotkeys", "Ctrl+K, Ctrl+H"}}));
    second.restoreDefaults();
    EXPECT_TRUE(again.hotkeys->shortcut().isEmpty());
    EXPECT_EQ(again.save->shortcut(), QKeySequence("Ctrl+S"));
}

TEST_F(HotkeyTest, BadFilesChangeNothingAndUnknownNamesAreSkipped)
{
    SmallWindow w;
    HotkeyRegistry registry;
    registry.initialize(&w.window);
    EXPECT_FALSE(registry.loadFile(folder.filePath("missing.json")));

    write(userFile(), "{ \"action_Save\": \"Ctrl+J\", ");
    {
        DebugCapture capture;
        EXPECT_FALSE(registry.loadFile(userFile()));
        ASSERT_EQ(capture.lines().size(), 1);
        EXPECT_TRUE(capture.lines().first().contains("does not parse")) << capture.lines().first().toStdString();
    }
    EXPECT_EQ(w.save->shortcut(), QKeySequence("Ctrl+S"));

    // Unknown and excluded names are logged and skipped, the rest applied; a
    // value that is no string means no shortcut.
    write(userFile(), R"({"actionNoSuch": "Ctrl+1", "actionView_Style": "Ctrl+2", "action_Save": 5,
                          "actionSave_As": "Ctrl+Alt+A"})");
    {
        DebugCapture capture;
        EXPECT_TRUE(registry.loadFile(userFile()));
        EXPECT_EQ(capture.lines(), (QStringList{"Action not found: \"actionNoSuch\"",
                                                "Action not found: \"actionView_Style\""}));
    }
    EXPECT_TRUE(w.save->shortcut().isEmpty());
    EXPECT_EQ(w.saveAs->shortcut(), QKeySequence("Ctrl+Alt+A"));
    EXPECT_TRUE(w.style->shortcut().isEmpty());

    // A top level that is no object reads as an empty one: success, and
    // nothing changes.
    write(userFile(), R"(["action_Save", "Ctrl+J"])");
    EXPECT_TRUE(registry.loadFile(userFile()));
    EXPECT_TRUE(w.save->shortcut().isEmpty());
    EXPECT_EQ(w.saveAs->shortcut(), QKeySequence("Ctrl+Alt+A"));
    EXPECT_EQ(w.group->shortcut(), QKeySequence("Ctrl+G"));

    // A file that cannot be written reports it and leaves the old one.
    EXPECT_FALSE(registry.saveFile(folder.filePath("no/such/folder/hotkeys.json")));
}

// A key text Qt cannot read is refused with one warning naming the action:
// the action keeps its key, and the file saved next reads back the same.
TEST_F(HotkeyTest, AnUnreadableKeyTextKeepsTheActionsKey)
{
    SmallWindow w;
    HotkeyRegistry registry;
    registry.initialize(&w.window);
    const char *texts[] = {"F99", "Ctrl+K, Foo", "Ctrl+"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        write(userFile(), QStringLiteral(R"({"action_Save": "%1", "actionSave_As": "Ctrl+Alt+A"})")
                              .arg(QLatin1String(text))
                              .toUtf8());
        {
            DebugCapture capture;
            EXPECT_TRUE(registry.loadFile(userFile()));
            ASSERT_EQ(capture.lines().size(), 1) << capture.lines().join('|').toStdString();
            EXPECT_TRUE(capture.lines().first().startsWith("\"action_Save\"")) << capture.lines().first().toStdString();
        }
        EXPECT_EQ(w.save->shortcut(), QKeySequence("Ctrl+S"));
        EXPECT_EQ(registry.actionByShortcut(QKeySequence("Ctrl+S")), w.save);
        EXPECT_EQ(w.saveAs->shortcut(), QKeySequence("Ctrl+Alt+A"));

        ASSERT_TRUE(registry.saveFile(userFile()));
        const QJsonObject saved = read(userFile());
        EXPECT_EQ(saved, (QJsonObject{{"actionSave_As", "Ctrl+Alt+A"}}));
        EXPECT_TRUE(registry.loadFile(userFile()));
        EXPECT_EQ(w.save->shortcut(), QKeySequence("Ctrl+S"));
        ASSERT_TRUE(registry.saveFile(userFile()));
        EXPECT_EQ(read(userFile()), saved);
        registry.restoreDefaults();
    }
}

// A key moved from one action to another: saving and loading it again must
// leave exactly one action on it, found by the shortcut index.
TEST_F(HotkeyTest, AMovedKeyStaysWithTheActionThatTookIt)
{
    SmallWindow w;
    HotkeyRegistry registry;
    registry.initialize(&w.window);
    registry.applyActionShortcut(w.save, QKeySequence());
    registry.applyActionShortcut(w.saveAs, QKeySequence("Ctrl+S"));
    ASSERT_TRUE(registry.saveFile(userFile()));
    EXPECT_EQ(read(userFile()), (QJsonObject{{"actionSave_As", "Ctrl+S"}, {"action_Save", ""}}));

    SmallWindow again;
    HotkeyRegistry second;
    second.initialize(&again.window);
    EXPECT_EQ(again.saveAs->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_TRUE(again.save->shortcut().isEmpty());
    EXPECT_EQ(second.actionByShortcut(QKeySequence("Ctrl+S")), again.saveAs);

    // Clearing the action that had the key keeps the entry of the one that
    // has it now.
    second.applyActionShortcut(again.save, QKeySequence("Ctrl+Shift+X"));
    second.applyActionShortcut(again.saveAs, QKeySequence("Ctrl+Shift+X"));
    second.applyActionShortcut(again.save, QKeySequence());
    EXPECT_EQ(second.actionByShortcut(QKeySequence("Ctrl+Shift+X")), again.saveAs);
    second.applyActionShortcut(again.saveAs, QKeySequence("Ctrl+S"));

    // An imported file that gives a held key to another action takes it
    // from its holder; of two members on one key the later in key order wins.
    write(folder.filePath("import.vthk"), R"({"actionEdit_Hotkeys": "Alt+S", "actionGroup": "Alt+S"})");
    {
        DebugCapture capture;
        ASSERT_TRUE(second.loadFile(folder.filePath("import.vthk")));
        EXPECT_EQ(capture.lines().size(), 2) << capture.lines().join(" | ").toStdString();
    }
    EXPECT_TRUE(again.start->shortcut().isEmpty());
    EXPECT_TRUE(again.hotkeys->shortcut().isEmpty());
    EXPECT_EQ(again.group->shortcut(), QKeySequence("Alt+S"));
    EXPECT_EQ(second.actionByShortcut(QKeySequence("Alt+S")), again.group);
    // Every indexed action holds its key.
    for (QAction *a : second.registeredActions()) {
        if (!a->shortcut().isEmpty()) {
            EXPECT_EQ(second.actionByShortcut(a->shortcut()), a) << a->objectName().toStdString();
        }
    }
}

TEST_F(HotkeyTest, ActionsThatGoLeaveTheRegistry)
{
    auto w = std::make_unique<SmallWindow>();
    HotkeyRegistry registry;
    registry.initialize(&w->window);
    delete w->saveAs;
    EXPECT_EQ(registry.actionByName("actionSave_As"), nullptr);
    EXPECT_EQ(registry.actionByShortcut(QKeySequence("Ctrl+Shift+S")), nullptr);
    EXPECT_FALSE(groupActions(registry, "menu_File").contains("actionSave_As"));
    w.reset();
    EXPECT_TRUE(registry.registeredActions().isEmpty());
    EXPECT_TRUE(registry.saveFile(userFile()));
    EXPECT_TRUE(registry.search("").isEmpty());
}

TEST_F(HotkeyTest, TheRealFormRegistersItsMenusAndBars)
{
    BuiltForm form;
    // The eleven window-level actions stand on the window itself.
    Ui::MainWindow &ui = *form.ui;
    for (QAction *a : {ui.actionTest_Fire_Faelite, ui.actionStartLaser, ui.actionSend_to_Laser,
                       ui.actionPause_Laser, ui.actionStop_Laser, ui.actionHome_Laser, ui.actionGo_to_User_Origin,
                       ui.actionFrame_Laser, ui.actionRubber_Band_Frame_Laser, ui.actionMove_Selected_Layer_Up,
                       ui.actionMove_Selected_Layer_Down})
        form.window.addAction(a);
    write(userFile(), R"({"action_New": "Ctrl+Alt+N"})");
    HotkeyRegistry registry;
    registry.initialize(&form.window);

    QStringList groups = registry.groups().keys();
    EXPECT_EQ(groups, (QStringList{"", "menuAlignArrange", "menuEdit", "menuFaelite2", "menuFaelite_Pro",
                                   "menuHelp", "menuLanguage", "menuLaser_Tools", "menuOrvix", "menuProfiles",
                                   "menuTools", "menuWindow", "menu_File", "tbArrangeLong", "tbBoolTools",
                                   "tbCutPalette", "tbDocking", "tbMain", "tbModes", "tbNumericEdits", "tbText",
                                   "tbTools"}));
    EXPECT_EQ(registry.actionByName("actionTest_Fire_Faelite"), nullptr);
    EXPECT_EQ(registry.actionByName("actionAlign_Vertically"), nullptr); // only on the Arrange bar
    EXPECT_EQ(registry.actionByName("actionMake_same_width"), ui.actionMake_same_width);
    EXPECT_TRUE(groupActions(registry, "menuAlignArrange").contains("actionDock_Left")); // from the sub-menu
    EXPECT_EQ(registry.displayText(ui.actionView_Filled_Coarse), "Filled / Coarse");
    EXPECT_EQ(registry.displayText(ui.actionSave_As), "Save As");

    // The user's key replaced the one it takes (Show Notes had it).
    EXPECT_EQ(ui.action_New->shortcut(), QKeySequence("Ctrl+Alt+N"));
    EXPECT_TRUE(ui.action_ShowNotes->shortcut().isEmpty());
    EXPECT_EQ(registry.defaultShortcut(ui.action_New), QKeySequence("Ctrl+N"));
    // Every form key but the excluded test-fire key is a default.
    int defaults = 0;
    for (QAction *a : registry.registeredActions())
        defaults += !registry.defaultShortcut(a).isEmpty();
    EXPECT_EQ(defaults, 94);

    // A language change puts the form's keys back; the user's file returns.
    ui.retranslateUi(&form.window);
    EXPECT_EQ(ui.action_New->shortcut(), QKeySequence("Ctrl+N"));
    ASSERT_TRUE(registry.loadFile(userFile()));
    EXPECT_EQ(ui.action_New->shortcut(), QKeySequence("Ctrl+Alt+N"));
    EXPECT_EQ(registry.actionByShortcut(QKeySequence("Ctrl+Alt+N")), ui.action_New);
}
