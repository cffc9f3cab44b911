/*
 * Drives the profile manager dialog with simulated clicks and keys and checks each step against
 * the widgets, the JSON list on disk and the command lines of the instances it would start. The
 * fixture keeps all files in a temporary configuration directory and swaps the instance starter
 * for a recorder, so a launch is only a list of arguments. A test usually writes the JSON first,
 * because the dialog reads it on opening, then opens the dialog, acts on its buttons and reads the
 * file back. Saving and deleting rebuild the buttons from the file, so tests fetch buttons() again
 * afterwards.
 */
#include "ui/profiles/profilemanager.h"

#include "app/core/settingsfolders.h"
#include "tests/model/shapes/shapetestsupport.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/envguard.h"
#include "tests/support/readonlyfolder.h"
#include "tests/support/settingsfolderguard.h"
#include "tests/support/testfiles.h"
#include "ui/profiles/profiles.h"
#include "ui/widgets/flowlayout.h"

#include "ui_profilemanager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The greetings are compared as whole strings, markup included, so one changed space in the
// dialog's text fails a test. This one is expected when no profile button can be shown: there is
// no file, or the file did not read.
const QString kFirstGreeting = QStringLiteral(
    "<html><head/><body><p><span style=\" font-size:14pt;\">You can separate similar device types using "
    "profiles.<br/>Click the button below to add your first profile.</span></p></body></html>");
// Expected outside launch mode once the list has buttons, Default included.
const QString kChooseGreeting = QStringLiteral(
    "<html><head/><body><p><span style=\" font-size:14pt;\">You can separate similar device types using "
    "profiles.<br/>Choose from one of the existing profiles below or add a new profile.</span></p></body></html>");
// Launch mode only lets the user pick, so its greeting says nothing of adding a profile.
const QString kLaunchGreeting = QStringLiteral(
    "<html><head/><body><p><span style=\" font-size:14pt;\">Please choose the profile to "
    "launch.</span></p></body></html>");

// Keeps the order of the buttons, so one comparison checks their number, order and names together.
QStringList texts(const QList<QToolButton *> &buttons)
{
    QStringList t;
    for (const QToolButton *b : buttons)
        t << b->text();
    return t;
}

// A button without a menu and one with an empty menu both give an empty list; a test that must
// tell them apart checks menu() against nullptr.
QStringList menuTexts(const QToolButton *button)
{
    QStringList t;
    if (button->menu())
        for (const QAction *a : button->menu()->actions())
            t << a->text();
    return t;
}

// The entry of a button's menu, triggered as a click on it does.
void choose(QToolButton *button, const QString &entry)
{
    // A fatal assertion leaves only this helper, not the test that called it, so the calling test
    // runs on after a failure here.
    ASSERT_NE(button->menu(), nullptr);
    for (QAction *a : button->menu()->actions())
        if (a->text() == entry) {
            // trigger() runs the connected slot before it returns, so the caller can check the
            // outcome at once. The slot may rebuild the buttons and their menus, which is why the
            // loop ends here instead of looking at further actions.
            a->trigger();
            return;
        }
    FAIL() << "no menu entry " << entry.toStdString();
}

// Profiles in a temporary configuration folder, the running instance on
// the default profile, and new instances recorded instead of started.
class ProfileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment guards are members and already in force when this runs, so the path lies
        // in the temporary directory.
        core = QDir::cleanPath(profileFolder(QString()));
        QDir().mkpath(core);
        folder = std::make_unique<ScopedSettingsFolder>(core);
        // Records the arguments before it answers, so an attempt that fails is counted as well.
        // startSucceeds is read at each call, which lets a test change the answer while a dialog
        // is open.
        setInstanceStarter([this](const QString &, const QStringList &args) {
            launches << args;
            return startSucceeds;
        });
    }
    void TearDown() override
    {
        // The recorder captures the fixture, so it has to be taken out before the fixture is
        // destroyed.
        setInstanceStarter({});
        folder.reset();
    }
    void writeProfiles(const QByteArray &json) { writeTestFile(profilesJsonPath(), json); }
    // Text that does not parse comes back as an empty object, just like "{}". Tests that care
    // about the exact bytes compare readTestFile() instead.
    QJsonObject file() const { return QJsonDocument::fromJson(readTestFile(profilesJsonPath())).object(); }
    // Shown as the user sees it.
    std::unique_ptr<ProfileManager> open(bool launchMode)
    {
        // The dialog has no parent, so the returned pointer is its only owner and a test may
        // destroy it with reset() or by leaving the scope.
        auto dialog = std::make_unique<ProfileManager>(nullptr, launchMode);
        dialog->show();
        // Visibility checks and clicks at a position need a window that is on screen and laid out.
        // The check is an EXPECT because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // The editor may already hold the profile's present name, so the text is selected and deleted
    // before the new one is typed. Going through key events changes the text as a user would.
    static void typeName(ProfileManager &d, const QString &name)
    {
        QLineEdit *edit = d.form()->txtProfileName;
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, name);
    }
    // Sends a press and a release to the middle of the button, so it reacts through its own event
    // handling, unlike a call of its click() method.
    static void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // On its box, not the empty end of a wide row.
    static void tick(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2)); }

    // The order of these members matters: config must exist before xdg is built from its path, and
    // since destruction runs backwards, the guards go before the directory does.
    QTemporaryDir config;
    EnvGuard xdg{"XDG_CONFIG_HOME", config.path().toUtf8()};
    EnvGuard env{"VT_SETTINGSFOLDER", QByteArray()};
    QString core;
    std::unique_ptr<ScopedSettingsFolder> folder;
    // One entry for each call of the starter, whether it answered success or failure.
    QList<QStringList> launches;
    // Set to false, it plays a process that could not be started.
    bool startSucceeds = true;
};

} // namespace

TEST_F(ProfileManagerTest, TheForm)
{
    // An empty object is enough for the Default button to appear. With no file at all there would
    // be no profile button.
    writeProfiles("{}");
    auto d = open(false);
    Ui::ProfileManager &ui = *d->form();
    EXPECT_EQ(d->objectName(), "ProfileManager");
    EXPECT_EQ(d->windowTitle(), "Profile Manager");
    EXPECT_EQ(d->minimumWidth(), 720);
    EXPECT_FALSE(d->windowIcon().isNull());
    // Shown at min(hint, 500) x 320, the minimum width (and the layout's
    // minimum height) prevailing.
    EXPECT_EQ(d->size(), QSize(720, qMax(320, d->minimumSizeHint().height())));
    EXPECT_EQ(ui.lblGreeting->minimumHeight(), 100);
    EXPECT_EQ(ui.lblGreeting->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(ui.lblGreeting->wordWrap());
    // The buttons' flow just above the editor, stretch 2.
    const int flowAt = ui.verticalLayout->indexOf(ui.frameEdit) - 1;
    // indexOf() gives -1 when the editor is not in this layout, which makes flowAt -2; an editor
    // in first place gives -1. Both stop here, before itemAt() is asked for an item that does not
    // exist.
    ASSERT_GE(flowAt, 0);
    // An item that holds a widget has a null layout(), and the cast of null is null, so this fails
    // for a wrong kind of item as well as for another layout class.
    EXPECT_NE(dynamic_cast<FlowLayout *>(ui.verticalLayout->itemAt(flowAt)->layout()), nullptr);
    EXPECT_EQ(ui.verticalLayout->stretch(flowAt), 2);
    // The editor's stretch is kept in its size policy while the flow's is set on the layout, hence
    // the two different ways of reading them.
    EXPECT_EQ(ui.frameEdit->sizePolicy().verticalStretch(), 1);
    EXPECT_EQ(ui.lblProfile->text(), "Profile Name");
    EXPECT_EQ(ui.txtProfileName->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(ui.txtProfileName->sizePolicy().horizontalStretch(), 1);
    EXPECT_EQ(ui.txtProfileName->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(ui.pbSaveProfile->text(), "Save");
    EXPECT_EQ(ui.pbCancelProfile->text(), "Cancel");
    EXPECT_EQ(ui.label->text(), "Choose a profile icon below:");
    EXPECT_EQ(ui.lstIcons->viewMode(), QListView::IconMode);
    EXPECT_EQ(ui.lstIcons->iconSize(), QSize(96, 96));
    EXPECT_EQ(ui.lstIcons->minimumHeight(), 128);
    EXPECT_EQ(ui.chkShowAtStart->text(), "Show Profile Chooser at Startup");
    EXPECT_EQ(ui.buttonBox->standardButtons(), QDialogButtonBox::Ok);

    // The editor closed and empty, Save off, the first icon current.
    EXPECT_FALSE(ui.frameEdit->isVisible());
    EXPECT_EQ(ui.txtProfileName->text(), QString());
    EXPECT_FALSE(ui.pbSaveProfile->isEnabled());
    QStringList icons;
    // Each item shows only a picture; its name sits in the user role and is what a save writes as
    // "icon". Row 2, for example, carries "profile_2", which the next test finds in the file.
    for (int i = 0; i < ui.lstIcons->count(); ++i) {
        icons << ui.lstIcons->item(i)->data(Qt::UserRole).toString();
        EXPECT_FALSE(ui.lstIcons->item(i)->icon().pixmap(96).isNull()) << i;
        EXPECT_EQ(ui.lstIcons->item(i)->text(), QString());
    }
    EXPECT_EQ(icons, (QStringList{"profile_0", "profile_1", "profile_2", "profile_3", "profile_4", "profile_5"}));
    EXPECT_EQ(ui.lstIcons->currentRow(), 0);

    // Default alone, with its picture and no menu; Add after it.
    ASSERT_EQ(d->buttons().size(), 1);
    QToolButton *def = d->buttons().first();
    EXPECT_EQ(def->text(), "Default");
    EXPECT_EQ(def->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(def->iconSize(), QSize(128, 128));
    EXPECT_FALSE(def->icon().pixmap(128).isNull());
    EXPECT_EQ(def->menu(), nullptr);
    QToolButton *add = d->addProfileButton();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), "Add");
    EXPECT_FALSE(add->icon().pixmap(128).isNull());
    auto *flow = static_cast<FlowLayout *>(ui.verticalLayout->itemAt(flowAt)->layout());
    // buttons() counts profiles only, while the layout also holds Add: one button there, two items
    // here.
    ASSERT_EQ(flow->count(), 2);
    EXPECT_EQ(flow->itemAt(1)->widget(), add);

    // The slots in their declared order, the menu slots with and without
    // their argument.
    const QMetaObject &mo = ProfileManager::staticMetaObject;
    QList<QByteArray> methods;
    // Starting at methodOffset() leaves out the methods inherited from the base classes.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        methods << mo.method(i).methodSignature();
    // The on_object_signal names follow the pattern by which Qt connects slots at run time.
    // Renaming a widget or such a slot would drop the connection without a compile error, so the
    // exact signatures are pinned here.
    EXPECT_EQ(methods, (QList<QByteArray>{"btnProfileTriggered(QAction*)", "btnAddTriggered(QAction*)", "SaveCurrent()",
                                        "on_pbSaveProfile_clicked()", "on_pbCancelProfile_clicked()",
                                        "on_txtProfileName_textChanged(QString)", "ProfileDelete(bool)",
                                        "ProfileDelete()", "ProfileDuplicate(bool)", "ProfileDuplicate()",
                                        "ProfileEdit(bool)", "ProfileEdit()", "closeEvent(QCloseEvent*)",
                                        "showEvent(QShowEvent*)", "on_buttonBox_accepted()"}));
}

// The first profile, from no file at all: the greeting asks for one, Save
// follows the name, and the file then holds exactly its name and icon.
TEST_F(ProfileManagerTest, TheFirstProfileIsAddedWithItsNameAndIcon)
{
    auto d = open(false);
    Ui::ProfileManager &ui = *d->form();
    EXPECT_TRUE(d->buttons().isEmpty());
    EXPECT_EQ(ui.lblGreeting->text(), kFirstGreeting);
    ASSERT_TRUE(d->addProfileButton()->isVisible());

    click(d->addProfileButton());
    EXPECT_TRUE(ui.frameEdit->isVisible());
    EXPECT_FALSE(ui.pbSaveProfile->isEnabled());
    // One letter and then Backspace take the name from empty to filled and back, so Save is seen
    // to switch on and off again.
    QTest::keyClicks(ui.txtProfileName, QStringLiteral("S"));
    EXPECT_TRUE(ui.pbSaveProfile->isEnabled());
    QTest::keyClick(ui.txtProfileName, Qt::Key_Backspace);
    EXPECT_FALSE(ui.pbSaveProfile->isEnabled());
    // The angle brackets show that a name is stored and put on the button exactly as typed,
    // neither escaped nor stripped as markup.
    QTest::keyClicks(ui.txtProfileName, QStringLiteral("Shop <b>A</b>"));
    QListWidgetItem *third = ui.lstIcons->item(2);
    // An item view receives its mouse events through the viewport, and visualItemRect() is given
    // in viewport coordinates, so the click has to go there and not to the list itself.
    QTest::mouseClick(ui.lstIcons->viewport(), Qt::LeftButton, {}, ui.lstIcons->visualItemRect(third).center());
    // Without this stop, a click that missed its item would only show up later as a wrong icon in
    // the file.
    ASSERT_EQ(ui.lstIcons->currentItem(), third);
    click(ui.pbSaveProfile);

    const QJsonObject saved = file();
    // A list that began without a file gets no "**ShowAtStart**" member. Once a file has been read
    // the member is in the list, and a save writes it too, as the next test shows.
    ASSERT_EQ(saved.size(), 1); // no "**default**", no show-at-start
    // The key is generated, so the test takes it from the file and checks its form rather than its
    // value.
    const QString key = saved.keys().first();
    EXPECT_EQ(key.size(), 8);
    EXPECT_TRUE(isValidProfileKey(key));
    EXPECT_EQ(saved.value(key).toObject(),
              (QJsonObject{{"name", "Shop <b>A</b>"}, {"icon", "profile_2"}}));
    // Closed and rebuilt from the file: Default and the new one, in key order.
    EXPECT_FALSE(ui.frameEdit->isVisible());
    EXPECT_EQ(d->editedKey(), QString());
    EXPECT_EQ(texts(d->buttons()), (QStringList{"Default", "Shop <b>A</b>"}));
    EXPECT_EQ(ui.lblGreeting->text(), kChooseGreeting);
    EXPECT_TRUE(launches.isEmpty());
}

TEST_F(ProfileManagerTest, ButtonsFollowKeyOrderAndEditingKeepsTheKey)
{
    // The keys are written out of order and two names are equal, so neither file order nor names
    // can explain the result. Sorted, Ab000000, Mm000000 and Zb000000 give Same, Lost, Same after
    // Default.
    writeProfiles(R"({"Zb000000": {"name": "Same", "icon": "profile_1"},
                      "Ab000000": {"name": "Same", "icon": "profile_3", "extra": 1},
                      "Mm000000": {"name": "Lost", "icon": "no_such_icon"}})");
    auto d = open(false);
    Ui::ProfileManager &ui = *d->form();
    EXPECT_EQ(texts(d->buttons()), (QStringList{"Default", "Same", "Lost", "Same"}));
    // This copy of the list serves only until the save below rebuilds the buttons; after that the
    // test asks the dialog again.
    const QList<QToolButton *> buttons = d->buttons();
    for (int i = 1; i < buttons.size(); ++i) {
        EXPECT_EQ(menuTexts(buttons[i]), (QStringList{"Delete", "Duplicate", "Edit"}));
        // This mode splits the button: its main part starts the profile and only the arrow opens
        // the menu.
        EXPECT_EQ(buttons[i]->popupMode(), QToolButton::MenuButtonPopup);
    }
    EXPECT_EQ(menuTexts(buttons[0]), QStringList());
    // A picture that is not there: no picture.
    EXPECT_TRUE(buttons[2]->icon().pixmap(128).isNull());
    EXPECT_FALSE(buttons[1]->icon().pixmap(128).isNull());

    // Opening it in the editor selects the first icon.
    choose(buttons[2], "Edit");
    EXPECT_TRUE(ui.frameEdit->isVisible());
    EXPECT_EQ(ui.txtProfileName->text(), "Lost");
    EXPECT_TRUE(ui.pbSaveProfile->isEnabled());
    EXPECT_EQ(ui.lstIcons->currentRow(), 0);
    EXPECT_EQ(d->editedKey(), "Mm000000");

    // Editing the first "Same" replaces its name and icon only.
    choose(buttons[1], "Edit");
    // The editor was still open on Mm000000, so this also shows that a second Edit loads the new
    // profile's values over the first one's.
    EXPECT_EQ(ui.lstIcons->currentItem()->data(Qt::UserRole), "profile_3");
    typeName(*d, QStringLiteral("Office"));
    ui.lstIcons->setCurrentRow(5);
    click(ui.pbSaveProfile);
    const QJsonObject saved = file();
    // QJsonObject sorts its keys, and an asterisk comes before the letters, so the special member
    // is first. It was not in the written file; reading the file added it.
    EXPECT_EQ(saved.keys(), (QStringList{"**ShowAtStart**", "Ab000000", "Mm000000", "Zb000000"}));
    // The entry is replaced as a whole by name and icon, so the "extra" member it had is no longer
    // there.
    EXPECT_EQ(saved.value("Ab000000").toObject(), (QJsonObject{{"name", "Office"}, {"icon", "profile_5"}}));
    EXPECT_EQ(saved.value("Zb000000").toObject(), (QJsonObject{{"name", "Same"}, {"icon", "profile_1"}}));
    EXPECT_EQ(texts(d->buttons()), (QStringList{"Default", "Office", "Lost", "Same"}));
    EXPECT_TRUE(launches.isEmpty());
}

TEST_F(ProfileManagerTest, AButtonStartsItsProfileInANewInstance)
{
    writeProfiles(R"({"Ab12Cd34": {"name": "Work", "icon": "profile_1"}})");
    // Outside launch mode even Default starts another instance, with the core folder named
    // explicitly after "--prefsdir".
    const struct
    {
        int button;
        QString folder;
    } cases[] = {{0, profileFolder(QString())}, {1, profileFolder("Ab12Cd34")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        launches.clear();
        // Each case needs a dialog of its own, because a successful start accepts and hides the
        // one it was clicked in.
        auto d = open(false);
        d->buttons()[c.button]->click();
        ASSERT_EQ(launches.size(), 1);
        EXPECT_EQ(launches[0], (QStringList{"--forcenew", "--prefsdir", c.folder}));
        EXPECT_TRUE(d->instanceLaunched());
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_FALSE(d->isVisible());
    }
    // The profile this instance already runs on starts a second one all the same.
    ScopedSettingsFolder running(QDir::cleanPath(profileFolder("Ab12Cd34")));
    launches.clear();
    auto d = open(false);
    d->buttons()[1]->click();
    EXPECT_EQ(launches.size(), 1);
    EXPECT_TRUE(d->instanceLaunched());
}

// A start that fails leaves the dialog open with no launch claimed, and says so.
TEST_F(ProfileManagerTest, AStartThatFailsIsReportedAndIsNoLaunch)
{
    // "bad.key" contains a dot and is no valid key, yet it is listed with a button like the
    // others. The key is refused only when the profile is used.
    writeProfiles(R"({"Ab12Cd34": {"name": "Work", "icon": "profile_1"}, "bad.key": {"name": "Bad"}})");
    // The two modes build different arguments for the new instance, but a failed start must end
    // the same way in both.
    for (bool launchMode : {false, true}) {
        SCOPED_TRACE(launchMode);
        auto d = open(launchMode);
        ASSERT_EQ(texts(d->buttons()), (QStringList{"Default", "Work", "Bad"}));
        // The recorder stands in for the message boxes, so it has to exist before a click that
        // raises one.
        AlertRecorder boxes;
        startSucceeds = false;
        d->buttons()[1]->click();
        // The refused key never reaches the starter.
        d->buttons()[2]->click();
        // Two clicks, two messages: one for the start that failed and one for the refused key.
        // Only the first of them reached the starter, which is why one launch is recorded below.
        EXPECT_EQ(boxes.titles, (QStringList{"Profile Not Started", "Profile Not Started"}));
        EXPECT_EQ(boxes.texts.value(0), "The program could not be started on the profile \"Work\".");
        EXPECT_EQ(boxes.icons.value(0), AlertBoxIcon::Critical);
        EXPECT_EQ(launches.size(), 1);
        EXPECT_FALSE(d->instanceLaunched());
        EXPECT_TRUE(d->isVisible());
        EXPECT_NE(d->result(), QDialog::Accepted);
        // The next try that starts is a launch.
        startSucceeds = true;
        d->buttons()[1]->click();
        EXPECT_TRUE(d->instanceLaunched());
        EXPECT_EQ(d->result(), QDialog::Accepted);
        // By now this pass has recorded two calls, the failed one and the good one. Left in place,
        // they would make the next pass count three where it expects one.
        launches.clear();
    }
}

TEST_F(ProfileManagerTest, LaunchModeOnlyAsksWhichProfileToRun)
{
    writeProfiles(R"({"Ab12Cd34": {"name": "Work", "icon": "profile_1"}, "**ShowAtStart**": true})");
    {
        auto d = open(true);
        Ui::ProfileManager &ui = *d->form();
        EXPECT_EQ(ui.lblGreeting->text(), kLaunchGreeting);
        EXPECT_EQ(texts(d->buttons()), (QStringList{"Default", "Work"}));
        for (QToolButton *b : d->buttons())
            EXPECT_EQ(b->menu(), nullptr);
        EXPECT_FALSE(d->addProfileButton()->isVisible());
        EXPECT_FALSE(ui.chkShowAtStart->isVisible());
        EXPECT_FALSE(ui.buttonBox->isVisible());
        // Default: this instance goes on.
        d->buttons()[0]->click();
        EXPECT_TRUE(launches.isEmpty());
        // Default and a started profile both end in Accepted, so the result alone does not tell
        // the caller whether to go on. instanceLaunched() does: false here means that this
        // instance carries on.
        EXPECT_FALSE(d->instanceLaunched());
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
    {
        // Closed without a choice: no launch.
        auto d = open(true);
        // Closing is told from choosing Default by the result only, since neither of them launches
        // anything.
        d->close();
        EXPECT_FALSE(d->instanceLaunched());
        EXPECT_EQ(d->result(), QDialog::Rejected);
    }
    // Another profile: started with this instance's own arguments kept.
    auto d = open(true);
    d->buttons()[1]->click();
    ASSERT_EQ(launches.size(), 1);
    // The arguments of the test program differ from run to run, so the expected list is built from
    // them with the same function. What that function keeps and drops is checked with fixed lists
    // in the tests of the profile functions.
    EXPECT_EQ(launches[0], newInstanceArguments(QCoreApplication::arguments(), profileFolder("Ab12Cd34"), true,
                                                QString()));
    EXPECT_TRUE(d->instanceLaunched());
    EXPECT_TRUE(file().value("**ShowAtStart**").toBool()); // not stored by a profile button
}

TEST_F(ProfileManagerTest, DuplicateOpensTheEditorOnACopyThatOnlySaveRegisters)
{
    writeProfiles(R"({"Ab12Cd34": {"name": "Shop", "icon": "profile_4"}})");
    // Gives the profile a folder with content; without a source folder Duplicate is refused.
    writeTestFile(profileFolder("Ab12Cd34") + "/prefs.ini", "shop prefs");
    auto d = open(false);
    Ui::ProfileManager &ui = *d->form();
    choose(d->buttons()[1], "Duplicate");
    EXPECT_TRUE(ui.frameEdit->isVisible());
    EXPECT_EQ(ui.txtProfileName->text(), "Shop (Duplicate)");
    EXPECT_EQ(ui.lstIcons->currentItem()->data(Qt::UserRole), "profile_4");
    // The copy has its key and its folder as soon as the editor opens. Save only adds the entry to
    // the list.
    const QString copy = d->editedKey();
    ASSERT_TRUE(isValidProfileKey(copy));
    // An empty key stands for the default profile, whose folder exists, so the folder check after
    // Cancel would pass for the wrong folder.
    ASSERT_NE(copy, QString());
    EXPECT_NE(copy, "Ab12Cd34");
    EXPECT_EQ(readTestFile(profileFolder(copy) + "/prefs.ini"), "shop prefs");
    // Still Default and Shop: the copy has no button while it is only in the editor.
    EXPECT_EQ(d->buttons().size(), 2);

    // Cancel: no new button, the folder left on disk unregistered.
    click(ui.pbCancelProfile);
    EXPECT_EQ(texts(d->buttons()), (QStringList{"Default", "Shop"}));
    EXPECT_FALSE(file().contains(copy));
    EXPECT_TRUE(QDir(profileFolder(copy)).exists());

    // Save registers it under the copy's key.
    choose(d->buttons()[1], "Duplicate");
    const QString second = d->editedKey();
    click(ui.pbSaveProfile);
    EXPECT_EQ(file().value(second).toObject(), (QJsonObject{{"name", "Shop (Duplicate)"}, {"icon", "profile_4"}}));
    // Default, Shop and the second copy. Buttons come from the file and not from the folders, so
    // the first copy's folder, left behind by Cancel, adds none.
    EXPECT_EQ(d->buttons().size(), 3);
    EXPECT_TRUE(launches.isEmpty());
}

TEST_F(ProfileManagerTest, DeleteAsksWithYesTheDefaultAndSaysWhyItFailed)
{
    writeProfiles(R"({"Ab12Cd34": {"name": "Shop", "icon": "profile_4"}, "bad.key": {"name": "Odd"}})");
    writeTestFile(profileFolder("Ab12Cd34") + "/prefs.ini", "shop prefs");
    // A file in the core folder, to show at the end that deleting a profile does not reach beyond
    // that profile's own folder.
    writeTestFile(core + "/prefs.ini", "core prefs");
    auto d = open(false);
    {
        // The number is the position of the answer given to each question: 1 is No and 0 is Yes.
        // Each recorder lives in its own block, so its lists hold only the messages of that step.
        AlertRecorder no(1);
        choose(d->buttons()[1], "Delete");
        EXPECT_EQ(no.titles, QStringList{"Delete Profile"});
        EXPECT_EQ(no.texts, QStringList{"Are you sure you want to delete profile \"Shop\"?"});
        EXPECT_EQ(no.icons.value(0), AlertBoxIcon::Warning);
        // Position 0, Yes, is what the Enter key would choose.
        EXPECT_EQ(no.defaults, QList<int>{0});
        EXPECT_EQ(d->buttons().size(), 3);
        EXPECT_TRUE(QFile::exists(profileFolder("Ab12Cd34") + "/prefs.ini"));
    }
    {
        // A key that is not letters and digits never names a folder.
        AlertRecorder yes(0);
        // The question comes before the key is looked at, so the user confirms first and then gets
        // the failure message.
        choose(d->buttons()[2], "Delete");
        EXPECT_EQ(yes.titles, (QStringList{"Delete Profile", "Delete Profile Failed"}));
        EXPECT_EQ(yes.texts.value(1), "Unable to delete the selected profile: Error while removing profile directory!");
        EXPECT_EQ(yes.icons.value(1), AlertBoxIcon::Critical);
        // The folder step failed, so the entry stays in the file and its button in the dialog.
        EXPECT_TRUE(file().contains("bad.key"));
        EXPECT_EQ(d->buttons().size(), 3);
    }
    AlertRecorder yes(0);
    choose(d->buttons()[1], "Delete");
    // A single title means that the question was asked and no failure message followed it.
    EXPECT_EQ(yes.titles, QStringList{"Delete Profile"});
    EXPECT_FALSE(file().contains("Ab12Cd34"));
    EXPECT_FALSE(QDir(profileFolder("Ab12Cd34")).exists());
    EXPECT_EQ(readTestFile(core + "/prefs.ini"), "core prefs");
    EXPECT_EQ(texts(d->buttons()), (QStringList{"Default", "Odd"}));
    EXPECT_TRUE(launches.isEmpty());
}

// The profile this program runs on holds the settings it is using: Delete
// refuses it and says why, asking nothing and removing nothing; another
// profile still goes.
TEST_F(ProfileManagerTest, DeleteRefusesTheProfileThisProgramRunsOn)
{
    writeProfiles(R"({"Ab12Cd34": {"name": "Shop", "icon": "profile_4"}, "Ef56Gh78": {"name": "Home"}})");
    writeTestFile(profileFolder("Ab12Cd34") + "/prefs.ini", "shop prefs");
    writeTestFile(profileFolder("Ef56Gh78") + "/prefs.ini", "home prefs");
    // Running on Shop, as "--prefsdir" with its folder makes it.
    ScopedSettingsFolder running(QDir::cleanPath(QDir(profileFolder("Ab12Cd34")).absolutePath()));
    // The dialog opens with Shop's folder already set as the settings folder, which is what makes
    // Shop the running profile.
    auto d = open(false);
    ASSERT_EQ(texts(d->buttons()), (QStringList{"Default", "Shop", "Home"}));
    {
        // This recorder would answer Yes to a question. The refusal has the same title as the
        // question, so it is the text and the single message that prove nothing was asked.
        AlertRecorder yes(0);
        choose(d->buttons()[1], "Delete");
        EXPECT_EQ(yes.titles, QStringList{"Delete Profile"});
        EXPECT_EQ(yes.texts, QStringList{"The profile \"Shop\" is the one this program is running on and cannot be "
                                         "deleted now. Start the program on another profile to delete it."});
        EXPECT_EQ(yes.icons.value(0), AlertBoxIcon::Warning);
    }
    EXPECT_EQ(readTestFile(profileFolder("Ab12Cd34") + "/prefs.ini"), "shop prefs");
    EXPECT_TRUE(file().contains("Ab12Cd34"));
    EXPECT_EQ(texts(d->buttons()), (QStringList{"Default", "Shop", "Home"}));

    AlertRecorder yes(0);
    choose(d->buttons()[2], "Delete");
    EXPECT_EQ(yes.titles, QStringList{"Delete Profile"});
    EXPECT_FALSE(QDir(profileFolder("Ef56Gh78")).exists());
    EXPECT_FALSE(file().contains("Ef56Gh78"));
    EXPECT_EQ(texts(d->buttons()), (QStringList{"Default", "Shop"}));
    EXPECT_TRUE(launches.isEmpty());

    // Nor can the list's own removal take it.
    QVariantMap map{{"Ab12Cd34", QVariantMap{{"name", "Shop"}}}};
    QString error;
    // Called directly with a map made by hand, past the dialog. The function refuses by itself and
    // leaves both map and folder alone, so the protection does not depend on the dialog's own
    // check.
    EXPECT_FALSE(removeProfile("Ab12Cd34", map, error));
    EXPECT_EQ(error, "The profile is the one this program runs on.");
    EXPECT_TRUE(map.contains("Ab12Cd34"));
    EXPECT_TRUE(QFile::exists(profileFolder("Ab12Cd34") + "/prefs.ini"));
}

// The box is stored on OK, the close button and the editor's Cancel, and
// only when it changed; Escape and a profile button store nothing.
TEST_F(ProfileManagerTest, ShowAtStartFollowsTheBoxOnlyWhenItChanged)
{
    writeProfiles(R"({"Ab12Cd34": {"name": "Shop", "icon": "profile_4"}})");
    {
        auto d = open(false);
        EXPECT_FALSE(d->form()->chkShowAtStart->isChecked());
        tick(d->form()->chkShowAtStart);
        // If the click had missed the box, the check after Escape would pass without having tested
        // anything.
        ASSERT_TRUE(d->form()->chkShowAtStart->isChecked());
        QTest::keyClick(d.get(), Qt::Key_Escape);
        EXPECT_FALSE(file().contains("**ShowAtStart**"));
    }
    // The ways of leaving that store the box. The third opens the editor first, because its Cancel
    // button can be clicked only while the editor is shown.
    const std::function<void(ProfileManager &)> storing[] = {
        [](ProfileManager &d) { click(d.form()->buttonBox->button(QDialogButtonBox::Ok)); },
        [](ProfileManager &d) { d.close(); },
        [](ProfileManager &d) {
            click(d.addProfileButton());
            click(d.form()->pbCancelProfile);
        },
    };
    // Tracks what the file should hold. It goes from false to true with OK, back to false with
    // closing and to true again with Cancel, and each new dialog must open with the value the
    // round before stored.
    bool expected = false;
    for (const auto &store : storing) {
        auto d = open(false);
        EXPECT_EQ(d->form()->chkShowAtStart->isChecked(), expected);
        tick(d->form()->chkShowAtStart);
        expected = !expected;
        store(*d);
        // A missing member would be undefined, which is not equal to false, so the second round
        // proves that false is really written and not just left out.
        EXPECT_EQ(file().value("**ShowAtStart**"), QJsonValue(expected));
    }
    // Unchanged: the file is not written (a member only the file has stays).
    writeProfiles(R"({"Ab12Cd34": {"name": "Shop", "icon": "profile_4"}, "**ShowAtStart**": true, "x": 1})");
    auto d = open(false);
    click(d->form()->buttonBox->button(QDialogButtonBox::Ok));
    EXPECT_TRUE(file().contains("x"));
    EXPECT_EQ(d->result(), QDialog::Accepted);
}

// A file that does not read holds profiles all the same: it is moved to a
// name of its own when the manager opens, which the user is told, and
// whatever the manager saves next (Close, OK, a new profile) starts a new
// list beside it.
TEST_F(ProfileManagerTest, AFileThatDoesNotReadIsKeptAsideAndSaid)
{
    // The comma before the closing brace makes the whole text invalid JSON, although the entry
    // inside it is complete.
    const QByteArray damaged = R"({"Ab12Cd34": {"name": "Shop", "icon": "profile_4"},})";
    const struct
    {
        const char *what;
        QByteArray json;
        std::function<void(ProfileManager &)> save;
        // The labels expected after the action. Close and OK leave the dialog without buttons, and
        // only saving a new profile rebuilds it with Default and that profile.
        QStringList buttonsAfter;
    } cases[] = {
        {"a stray comma, then Close", damaged, [](ProfileManager &d) { d.close(); }, {}},
        {"a stray comma, then OK", damaged,
         [](ProfileManager &d) { click(d.form()->buttonBox->button(QDialogButtonBox::Ok)); }, {}},
        {"a stray comma, then Add and Save", damaged,
         [](ProfileManager &d) {
             click(d.addProfileButton());
             QTest::keyClicks(d.form()->txtProfileName, QStringLiteral("New"));
             click(d.form()->pbSaveProfile);
         },
         {"Default", "New"}},
        {"a list, then OK", "[1, 2]",
         [](ProfileManager &d) { click(d.form()->buttonBox->button(QDialogButtonBox::Ok)); }, {}},
    };
    const QString kept = profilesJsonPath() + ".old";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The case before left its kept file here, and each case expects its own bytes under
        // exactly this name.
        QFile::remove(kept);
        writeProfiles(c.json);
        // The file is read while the dialog opens, so the log and the message boxes have to be
        // captured before that.
        DebugCapture log;
        AlertRecorder boxes;
        auto d = open(false);
        // Fatal, because the next line reads the first text and the list could be empty.
        ASSERT_EQ(boxes.titles, QStringList{"Profiles Not Read"});
        EXPECT_TRUE(boxes.texts[0].contains(QDir::toNativeSeparators(kept))) << boxes.texts[0].toStdString();
        EXPECT_TRUE(log.lines().contains("Error loading profiles:"));
        EXPECT_EQ(texts(d->buttons()), QStringList{});
        EXPECT_EQ(d->form()->lblGreeting->text(), kFirstGreeting);
        c.save(*d);
        // The bytes are still the same after the action has saved: the new list went to the normal
        // path, not into the file set aside.
        EXPECT_EQ(readTestFile(kept), c.json);
        EXPECT_EQ(texts(d->buttons()), c.buttonsAfter);
        EXPECT_EQ(boxes.titles, QStringList{"Profiles Not Read"});
        // Said once: the next opening reads the new list.
        d.reset();
        // The recorder is still the same one, so a second notice would make its count two.
        auto again = open(false);
        EXPECT_EQ(boxes.titles.size(), 1);
        again->close();
        EXPECT_EQ(readTestFile(kept), c.json);
    }
}

// Where the damaged file cannot be moved, nothing is written over it: the
// manager says so when it opens, and every save says it failed.
TEST_F(ProfileManagerTest, AFileThatDoesNotReadAndCannotMoveIsNeverWrittenOver)
{
    const QByteArray damaged = R"({"Ab12Cd34": {"name": "Shop", "icon": "profile_4"},})";
    writeProfiles(damaged);
    // Moving a file changes the folder it lies in, so a folder that refuses changes blocks the
    // move while the file can still be read. The damaged file is therefore written before the
    // lock.
    ReadOnlyFolder locked(QDir::cleanPath(profileFolder(QString())));
    // Some users are not bound by folder permissions, and for them the situation cannot be set up
    // at all.
    if (!locked.available())
        GTEST_SKIP() << "no folder here can be made to refuse changes";
    AlertRecorder boxes;
    auto d = open(false);
    ASSERT_EQ(boxes.titles, QStringList{"Profiles Not Read"});
    EXPECT_TRUE(boxes.texts[0].contains("could not be moved aside")) << boxes.texts[0].toStdString();
    click(d->addProfileButton());
    QTest::keyClicks(d->form()->txtProfileName, QStringLiteral("New"));
    click(d->form()->pbSaveProfile);
    click(d->form()->buttonBox->button(QDialogButtonBox::Ok));
    // One message on opening, one for the editor's Save and one for OK.
    EXPECT_EQ(boxes.titles, (QStringList{"Profiles Not Read", "Profiles Not Saved", "Profiles Not Saved"}));
    EXPECT_EQ(readTestFile(profilesJsonPath()), damaged);
    EXPECT_FALSE(QFile::exists(profilesJsonPath() + ".old"));
}

// What the file and the folders refuse: a folder that cannot be removed, a
// copy with no source, and a file that cannot be written.
TEST_F(ProfileManagerTest, FoldersAndFilesThatRefuseAreReported)
{
    writeProfiles(R"({"Ab12Cd34": {"name": "Shop", "icon": "profile_4"}, "bad.key": {"name": "Odd"}})");
    writeTestFile(profileFolder("Ab12Cd34") + "/prefs.ini", "shop prefs");
    auto d = open(false);
    {
        AlertRecorder boxes;
        // "bad.key" names no usable folder, so there is nothing to copy and the editor must not
        // open on a copy that was never made.
        choose(d->buttons()[2], "Duplicate");
        EXPECT_EQ(boxes.titles, QStringList{"Duplicate Profile Failed"});
        EXPECT_EQ(boxes.texts, QStringList{"Unable to duplicate the selected profile: Source profile directory does not exist!"});
        EXPECT_FALSE(d->form()->frameEdit->isVisible());
    }
    {
        // Only the parent of the profile folders is locked. The list lies one level up and stays
        // writable, so an entry that survives below does so because the folder could not be
        // removed, not because the list could not be saved.
        ReadOnlyFolder locked(QDir::cleanPath(profileFolder(QString()) + "/profiles"));
        if (!locked.available())
            GTEST_SKIP() << "no folder here can be made to refuse changes";
        AlertRecorder yes(0);
        choose(d->buttons()[1], "Delete");
        EXPECT_EQ(yes.titles, (QStringList{"Delete Profile", "Delete Profile Failed"}));
        EXPECT_EQ(yes.texts.value(1), "Unable to delete the selected profile: Error while removing profile directory!");
        EXPECT_TRUE(file().contains("Ab12Cd34"));
        EXPECT_TRUE(QDir(profileFolder("Ab12Cd34")).exists());
        EXPECT_EQ(texts(d->buttons()), (QStringList{"Default", "Shop", "Odd"}));
    }
    // A save that fails is said and logged; the rebuild shows the file as it is.
    ReadOnlyFolder locked(QDir::cleanPath(profileFolder(QString())));
    // The block above has already skipped the test where folders cannot be locked, so a failure at
    // this point is a real one.
    ASSERT_TRUE(locked.available());
    DebugCapture log;
    click(d->addProfileButton());
    QTest::keyClicks(d->form()->txtProfileName, QStringLiteral("New"));
    // Created just before Save, so it holds the messages of the save alone.
    AlertRecorder said;
    click(d->form()->pbSaveProfile);
    const qsizetype at = log.lines().indexOf("Error saving profiles:");
    ASSERT_GE(at, 0);
    // The reason is logged on the line after the heading. value() gives an empty string when there
    // is no such line, so a missing reason fails here, and the message box must quote the same
    // text.
    EXPECT_FALSE(log.lines().value(at + 1).isEmpty());
    EXPECT_EQ(said.titles, QStringList{"Profiles Not Saved"});
    EXPECT_EQ(said.texts, QStringList{"The list of profiles could not be saved: " + log.lines().value(at + 1)});
    // "New" was never written, so the rebuilt buttons do not include it.
    EXPECT_EQ(texts(d->buttons()), (QStringList{"Default", "Shop", "Odd"}));
}
