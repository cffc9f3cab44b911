// Auto-save and the crash restore: the timer's check on the test's clock,
// the copy and its marker, their removal, and the offer at the next start.

#include "projectskit.h"

#include "model/document/appprefs.h"
#include "tests/support/readonlyfolder.h"

#include "ui_mainwindow.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>

namespace {

class AutoSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        runFirstShowChecks(window());
        appState().undoManager->clear();
        appState().prefs->autoSaveSeconds = 60;
    }
    void TearDown() override
    {
        if (fixture.window) {
            fixture.window->setSelectionAndNotify({});
            fixture.window->stopAutoSaveTimer();
        }
        appState().undoManager->clear();
    }

    MainWindow &window() { return *fixture.window; }
    ProjectDocument *doc() const { return appState().document; }
    void modifiedProject(const QString &path)
    {
        window().newProject();
        addToDocument({squareAt(0, 0), squareAt(20, 0)});
        doc()->filePath = path;
        doc()->modified = true;
    }
    QString marker() const { return fixture.settingsPath("restore.vt"); }
    // The two clean ends of a modified project: Save, or Close with Discard.
    void saveOrDiscard(bool discard)
    {
        ProjectBoxes boxes;
        if (discard) {
            boxes.answers["Save Project?"] = 1;
            ASSERT_TRUE(window().closeProject());
        } else {
            ASSERT_TRUE(window().saveProject(false));
        }
    }
    // Ticks until `seconds` of the test's clock have passed.
    void tickFor(int seconds)
    {
        for (int s = 0; s < seconds; s += MainWindow::kAutoSaveTickMs / 1000) {
            clock.now += MainWindow::kAutoSaveTickMs;
            QTimerEvent tick(window().autoSaveTimerId());
            QCoreApplication::sendEvent(&window(), &tick);
        }
    }
    bool autoSaved() const { return QFileInfo::exists(marker()); }
    // A crash, then the next start with Yes to the restore offer.
    void crashAndRestore()
    {
        fixture.destroy();
        fixture.build();
        ProjectBoxes boxes;
        boxes.answers["Restore File Found"] = 0;
        runFirstShowChecks(window());
        ASSERT_EQ(boxes.titles().value(0), "Restore File Found");
    }

    ProjectDocumentsFolder documents;
    ProjectClock clock;
    WindowFixture fixture;
    QTemporaryDir dir;
};

} // namespace

TEST_F(AutoSave, RunsOnlyForAModifiedProjectOnceTheIntervalHasPassed)
{
    // Off: nothing is armed.
    appState().prefs->autoSaveSeconds = 0;
    window().stopAutoSaveTimer();
    window().startAutoSaveTimer();
    EXPECT_EQ(window().autoSaveTimerId(), 0);

    appState().prefs->autoSaveSeconds = 60;
    modifiedProject(dir.filePath("box.vtrn"));
    doc()->modified = false;
    window().startAutoSaveTimer();
    ASSERT_NE(window().autoSaveTimerId(), 0);
    tickFor(120);
    EXPECT_FALSE(autoSaved());
    EXPECT_EQ(window().autoSaveStartTime(), clock.now / 1000); // each tick moved it on

    doc()->modified = true;
    tickFor(50);
    EXPECT_FALSE(autoSaved());
    tickFor(10);
    EXPECT_TRUE(autoSaved());
    EXPECT_TRUE(doc()->modified); // the copy is not the project
    EXPECT_NE(window().autoSaveTimerId(), 0);
}

TEST_F(AutoSave, AModalDialogPostponesItByTheTimeItIsOpen)
{
    modifiedProject(dir.filePath("box.vtrn"));
    window().stopAutoSaveTimer();
    window().startAutoSaveTimer();
    tickFor(30);
    {
        QDialog modal(&window());
        modal.setModal(true);
        modal.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &modal);
        tickFor(60);
        EXPECT_FALSE(autoSaved());
    }
    tickFor(20);
    EXPECT_FALSE(autoSaved());
    tickFor(10);
    EXPECT_TRUE(autoSaved());
}

TEST_F(AutoSave, ANamedProjectsCopyGoesBesideItAndSaveOrDiscardRemovesIt)
{
    const QString box = dir.filePath("box.vtrn");
    const QString copy = dir.filePath("box_backup.vtrn2");
    for (bool discard : {false, true}) {
        modifiedProject(box);
        doc()->formatVersion = 0;
        window().autoSave();
        ASSERT_TRUE(QFileInfo::exists(copy));
        EXPECT_EQ(window().autoSaveFilePath(), copy);
        EXPECT_EQ(doc()->formatVersion, 0);
        EXPECT_EQ(readTestFile(marker()), (box + "\n" + copy + "\n").toUtf8());
        std::unique_ptr<ProjectDocument> back(ProjectDocument::loadFromFile(copy));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->formatVersion, 1);
        EXPECT_EQ(back->shapeCount(), 2);

        saveOrDiscard(discard);
        if (!discard) {
            EXPECT_TRUE(QFileInfo::exists(box));
        }
        EXPECT_FALSE(QFileInfo::exists(copy)) << discard;
        EXPECT_FALSE(autoSaved()) << discard;
        EXPECT_TRUE(window().autoSaveFilePath().isEmpty());
    }
}

// A file of the copy's name that the auto-save did not write is the
// user's: the copy goes under the next free name, which the marker names
// for the crash restore, and neither Save nor Discard removes the user's.
TEST_F(AutoSave, AUsersFileOfTheCopysNameIsNeverWrittenOverNorRemoved)
{
    const QString sign = dir.filePath("Sign.vtrn2");
    const QString users = dir.filePath("Sign_backup.vtrn2");
    const QString copy = dir.filePath("Sign_backup_2.vtrn2");
    for (bool discard : {false, true}) {
        SCOPED_TRACE(discard ? "discard" : "save");
        writeTestFile(users, "the user's own file");
        modifiedProject(sign);
        window().autoSave();
        EXPECT_EQ(readTestFile(users), "the user's own file");
        ASSERT_TRUE(QFileInfo::exists(copy));
        EXPECT_EQ(window().autoSaveFilePath(), copy);
        EXPECT_EQ(readTestFile(marker()), (sign + "\n" + copy + "\n").toUtf8());
        // The next copy goes over this run's own, not to a third name.
        doc()->modified = true;
        window().autoSave();
        EXPECT_EQ(window().autoSaveFilePath(), copy);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("Sign_backup_3.vtrn2")));

        saveOrDiscard(discard);
        EXPECT_EQ(readTestFile(users), "the user's own file");
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_FALSE(autoSaved());
    }

    // The crash restore finds the copy under its other name.
    modifiedProject(sign);
    window().autoSave();
    ASSERT_TRUE(QFileInfo::exists(copy));
    ASSERT_NO_FATAL_FAILURE(crashAndRestore());
    EXPECT_EQ(doc()->shapeCount(), 2);
    EXPECT_EQ(doc()->filePath, sign);
    EXPECT_EQ(window().autoSaveFilePath(), copy);
    EXPECT_EQ(readTestFile(users), "the user's own file");
}

TEST_F(AutoSave, UntitledProjectsShareOneFileInTheDocumentsFolderPerRun)
{
    modifiedProject(QString());
    window().autoSave();
    doc()->modified = true;
    window().autoSave();
    const QString expected =
        documents.path() + QString("/AutoSave_%1.vtrn2").arg(quint32(QCoreApplication::applicationPid()), 0, 16);
    EXPECT_EQ(QDir(documents.path()).entryList(QDir::Files), QStringList({QFileInfo(expected).fileName()}));
    EXPECT_EQ(readTestFile(marker()), ("<untitled>\n" + expected + "\n").toUtf8());
}

TEST_F(AutoSave, ACopyThatCannotBeWrittenLeavesNoMarker)
{
    // The project's folder takes no new file.
    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString box = folder + "/box.vtrn2";
    modifiedProject(box);
    ReadOnlyFolder locked(folder);
    if (!locked.available())
        GTEST_SKIP() << "no folder here can be made to refuse changes";
    ProjectBoxes boxes;
    window().autoSave();
    EXPECT_FALSE(autoSaved());
    EXPECT_TRUE(boxes.asked.isEmpty());
    EXPECT_TRUE(window().autoSaveFilePath().isEmpty());
    EXPECT_NE(window().autoSaveTimerId(), 0); // the timer goes on
}

TEST_F(AutoSave, TheNextStartOffersTheCopyAndSaveOfARestoredUntitledProjectAsksForAName)
{
    modifiedProject(QString());
    window().autoSave();
    ASSERT_TRUE(autoSaved());
    const QString copy = window().autoSaveFilePath();
    // A crash: the marker and the copy stay behind.
    fixture.destroy();
    ASSERT_TRUE(autoSaved());
    fixture.build();

    {
        ProjectBoxes boxes;
        boxes.answers["Restore File Found"] = 0; // Yes
        runFirstShowChecks(window());
        ASSERT_EQ(boxes.titles().value(0), "Restore File Found");
        EXPECT_EQ(boxes.asked[0].text, "It appears your last project wasn't closed properly, but we have a "
                                       "backup.\nWould you like to load it?\nProject: <untitled>");
        EXPECT_EQ(boxes.asked[0].defaultIndex, 1);
    }
    EXPECT_EQ(doc()->shapeCount(), 2);
    EXPECT_EQ(doc()->filePath, "<untitled>");
    EXPECT_TRUE(doc()->modified);
    EXPECT_FALSE(autoSaved());
    EXPECT_EQ(window().autoSaveFilePath(), copy);

    // Save asks for a name; never a file called "<untitled>".
    ProjectFileDialogs dialogs;
    dialogs.answer = dir.filePath("rescued");
    ASSERT_TRUE(window().saveProject(false));
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(doc()->filePath, dir.filePath("rescued.vtrn2"));
    EXPECT_FALSE(QFileInfo::exists("<untitled>"));
    // The restored copy went with the clean save.
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(AutoSave, NoOfferForAMarkerWhoseCopyIsGoneAndNoRestoreOnNo)
{
    struct Case
    {
        bool copyExists;
        int answer;
        bool asks;
    };
    const QString copy = dir.filePath("copy.vtrn2");
    for (const Case &c : {Case{false, 0, false}, Case{true, 1, true}}) {
        window().newProject();
        if (c.copyExists) {
            addToDocument({squareAt(0, 0)});
            ASSERT_TRUE(doc()->saveToFile(copy, 1, QString()));
            window().newProject();
        }
        writeTestFile(marker(), (dir.filePath("p.vtrn2") + "\n" + copy + "\n").toUtf8());
        ProjectBoxes boxes;
        boxes.answers["Restore File Found"] = c.answer;
        window().offerRestore();
        EXPECT_EQ(boxes.titles().contains("Restore File Found"), c.asks);
        EXPECT_EQ(doc()->shapeCount(), 0);
        EXPECT_FALSE(autoSaved()); // removed whatever the answer
    }
}

// A design opened beside a project of its implied name, auto-saved, then a
// crash: the restored project still asks before its first Save replaces
// that project. A project restored from its own file saves at once.
TEST_F(AutoSave, ARestoredDesignAsksBeforeItReplacesAProjectOfItsName)
{
    const QString svg = dir.filePath("logo.svg");
    const QString logo = dir.filePath("logo.vtrn2");
    writeTestFile(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                       "viewBox=\"0 0 100 100\"><rect x=\"10\" y=\"10\" width=\"30\" height=\"20\"/></svg>");
    window().newProject();
    addToDocument({squareAt(0, 0), squareAt(20, 0), squareAt(40, 0)});
    ASSERT_TRUE(doc()->saveToFile(logo, 1, QString()));
    const QByteArray logoBytes = readTestFile(logo);
    window().newProject();
    {
        ProjectFileDialogs dialogs;
        dialogs.answer = svg;
        window().ui->action_Open->trigger();
    }
    ASSERT_EQ(doc()->filePath, logo);
    doc()->modified = true;
    window().autoSave();
    ASSERT_TRUE(autoSaved());
    EXPECT_EQ(readTestFile(marker()), (logo + "\n" + window().autoSaveFilePath() + "\nimplied\n").toUtf8());
    ASSERT_NO_FATAL_FAILURE(crashAndRestore());
    ASSERT_EQ(doc()->shapeCount(), 1);
    ASSERT_EQ(doc()->filePath, logo);
    {
        ProjectBoxes boxes;
        boxes.answers["Replace existing file?"] = 2; // Cancel
        window().ui->action_Save->trigger();
        EXPECT_EQ(boxes.titles(), QStringList{"Replace existing file?"});
    }
    EXPECT_EQ(readTestFile(logo), logoBytes);
    EXPECT_TRUE(doc()->modified);

    // The project's own copy: the marker has two lines and Save asks nothing.
    doc()->filePathImplied = false;
    window().autoSave();
    EXPECT_EQ(readTestFile(marker()), (logo + "\n" + window().autoSaveFilePath() + "\n").toUtf8());
    ASSERT_NO_FATAL_FAILURE(crashAndRestore());
    {
        ProjectBoxes boxes;
        ASSERT_TRUE(window().saveProject(false));
        EXPECT_TRUE(boxes.asked.isEmpty());
    }
    std::unique_ptr<ProjectDocument> back(ProjectDocument::loadFromFile(logo));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->shapeCount(), 1);
}
