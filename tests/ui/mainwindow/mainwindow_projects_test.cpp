// New, Close, Open, Save and Save As, and the walk over dropped files, driven
// through the window's own routines with every box and dialog answered as a
// user would.

#include "notafilekit.h"
#include "projectskit.h"
#include "windowprobes.h"

#include "app/core/laserevent.h"
#include "io/importlimits.h"
#include "io/translatoralert.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "support/readonlyfolder.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/text/qtextoptions.h"
#include "ui/widgets/qnumentry.h"
#include "ui/widgets/qxycontrol.h"
#include "model/shapes/textshape.h"
#include "model/shapes/groupshape.h"

#include "ui_mainwindow.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QRandomGenerator>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamWriter>

#include <functional>
#include <string>

namespace {

const QByteArray kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                        "viewBox=\"0 0 100 100\"><rect x=\"10\" y=\"10\" width=\"30\" height=\"20\"/></svg>";

class Projects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        runFirstShowChecks(window);
        appState().undoManager->clear();
    }
    void TearDown() override
    {
        window.setSelectionAndNotify({});
        appState().undoManager->clear();
    }

    // The open document, as the window keeps it.
    ProjectDocument *doc() const { return appState().document; }
    // A fresh project holding `squares` closed squares, modified or not.
    void freshProject(int squares, bool modified)
    {
        window.newProject();
        for (int i = 0; i < squares; ++i)
            addToDocument({squareAt(float(i) * 20.0f, 0.0f)});
        doc()->modified = modified;
    }
    // A project file of `squares` squares saved for the named device.
    QString writeProject(const QString &name, int squares, const QString &device = QString())
    {
        freshProject(squares, false);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(doc()->saveToFile(path, 1, device));
        window.newProject();
        return path;
    }

    ProjectDocumentsFolder documents;
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    QTemporaryDir dir;
};

} // namespace

TEST_F(Projects, CloseAsksOnlyForAModifiedProjectWithShapesAndNewStartsClean)
{
    struct Case
    {
        int squares;
        bool modified;
        bool asks;
    };
    const Case cases[] = {{2, false, false}, {0, true, false}, {2, true, true}};
    for (const Case &c : cases) {
        freshProject(c.squares, c.modified);
        ProjectBoxes boxes;
        boxes.answers["Save Project?"] = 1; // Discard
        window.ui->action_New->trigger();
        ASSERT_EQ(boxes.asked.size(), c.asks ? 1 : 0) << c.squares << c.modified;
        if (c.asks) {
            const AlertBoxRequest &box = boxes.asked[0];
            EXPECT_EQ(box.title, "Save Project?");
            EXPECT_EQ(box.text, "Your project has been modified\n\nWould you like to save before closing?");
            EXPECT_EQ(box.captions, QStringList({"&Save", "&Discard", "&Cancel"}));
            EXPECT_EQ(box.defaultIndex, 0);
        }
        ASSERT_NE(doc(), nullptr);
        EXPECT_EQ(doc()->shapeCount(), 0);
        EXPECT_FALSE(doc()->modified);
        EXPECT_TRUE(doc()->filePath.isEmpty());
    }

    // New takes the device's mirror state into the document.
    appState().prefs->mirrorX = true;
    window.newProject();
    EXPECT_TRUE(doc()->mirrorStateKnown);
    EXPECT_TRUE(doc()->mirrorX);
    EXPECT_FALSE(doc()->mirrorY);
    appState().prefs->mirrorX = false;

    // Cancel keeps the project as it is.
    freshProject(1, true);
    ProjectDocument *kept = doc();
    ProjectBoxes boxes;
    boxes.answers["Save Project?"] = 2;
    EXPECT_FALSE(window.closeProject());
    EXPECT_EQ(doc(), kept);
}

TEST_F(Projects, SaveOfAnUntitledProjectAsksForANameAndCancellingKeepsItOpen)
{
    freshProject(1, true);
    ProjectDocument *kept = doc();
    ProjectBoxes boxes;
    boxes.answers["Save Project?"] = 0; // Save
    ProjectFileDialogs dialogs;         // cancelled

    EXPECT_FALSE(window.closeProject());
    EXPECT_EQ(doc(), kept);
    EXPECT_TRUE(doc()->modified);
    ASSERT_EQ(dialogs.asked.size(), 1);
    const FileDialogRequest &asked = dialogs.asked[0];
    EXPECT_EQ(asked.caption, "Save Project");
    EXPECT_EQ(asked.mode, FileDialogSaveFile);
    EXPECT_EQ(asked.filters, QStringList({"Vantor Legacy Project (*.vtrn)", "Vantor Project (*.vtrn2)"}));
    EXPECT_EQ(asked.filterIndex, 1);
    EXPECT_EQ(asked.startFolder, documents.path());
    EXPECT_TRUE(asked.suggestedName.isEmpty());

    // Named now: the save goes through, and the close with it.
    dialogs.answer = dir.filePath("named");
    EXPECT_TRUE(window.closeProject());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("named.vtrn2")));
    EXPECT_EQ(appState().prefs->lastProjectPath, dir.path());
}

TEST_F(Projects, SaveAsPreselectsTheFilterOfTheLastFormatAndTheName)
{
    struct Case
    {
        int saveVersion;
        const char *name;
        int filter;
    };
    const Case cases[] = {
        {0, "box.vtrn", 1}, {1, "box.vtrn", 0}, {1, "box.VTRN", 0},
        {1, "box.vtrn2", 1}, {1, "box.svg", 1}, {1, "", 1},
    };
    for (const Case &c : cases) {
        freshProject(1, true);
        appState().prefs->projectSaveVersion = c.saveVersion;
        doc()->filePath = QString::fromLatin1(c.name).isEmpty() ? QString() : dir.filePath(c.name);
        ProjectFileDialogs dialogs;
        window.ui->actionSave_As->trigger();
        ASSERT_EQ(dialogs.asked.size(), 1);
        EXPECT_EQ(dialogs.asked[0].filterIndex, c.filter) << c.saveVersion << c.name;
        if (*c.name) {
            EXPECT_EQ(dialogs.asked[0].startFolder, dir.path());
            EXPECT_EQ(dialogs.asked[0].suggestedName, "box");
        }
    }
}

TEST_F(Projects, SaveWritesTheFormatItsSuffixNames)
{
    struct Case
    {
        const char *name;
        int format;
        int saveVersion;
    };
    const Case cases[] = {{"a.vtrn2", 1, 1}, {"b.VTRN2", 1, 1}, {"c.vtrn", 0, 0}, {"d.VTRN", 0, 0}, {"e.xyz", 0, 1}};
    for (const Case &c : cases) {
        freshProject(2, true);
        const QString path = dir.filePath(c.name);
        doc()->filePath = path;
        window.takeProtocolMessages();
        ASSERT_TRUE(window.saveProject(false)) << c.name;
        EXPECT_FALSE(doc()->modified);
        EXPECT_EQ(appState().prefs->projectSaveVersion, c.saveVersion) << c.name;
        EXPECT_EQ(appState().prefs->recentFiles.value(0), path);
        const auto messages = window.takeProtocolMessages();
        EXPECT_TRUE(messages.contains(qMakePair(QString("Project file saved as %1.").arg(QFileInfo(path).completeBaseName()), -1)));
        std::unique_ptr<ProjectDocument> back(ProjectDocument::loadFromFile(path));
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->formatVersion, c.format) << c.name;
    }
    // Nothing but the projects themselves: no backup copies.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 5);
}

TEST_F(Projects, AFailedSaveLeavesTheOldFileWholeAndSaysWhichStepFailed)
{
    appState().prefs->autoSaveSeconds = 120;
    const QString old = writeProject("old.vtrn2", 1);
    const QByteArray oldBytes = readTestFile(old);

    // Writing fails part-way: the project's bytes never reach the file.
    freshProject(3, true);
    doc()->filePath = old;
    const auto savedHook = ProjectDocument::shapeFileHooks.writeShapes;
    ProjectDocument::shapeFileHooks.writeShapes = [](ProjectDocument &, QXmlStreamWriter &w, int32_t) {
        w.writeStartElement(QStringLiteral("Shape"));
        return false;
    };
    window.stopAutoSaveTimer();
    {
        ProjectBoxes boxes;
        EXPECT_FALSE(window.saveProject(false));
        ASSERT_EQ(boxes.asked.size(), 1);
        EXPECT_EQ(boxes.asked[0].title, "Save failed");
        EXPECT_EQ(boxes.asked[0].text, QString("Vantor encountered an error when saving '%1'").arg(old));
    }
    ProjectDocument::shapeFileHooks.writeShapes = savedHook;
    EXPECT_EQ(readTestFile(old), oldBytes);
    EXPECT_TRUE(doc()->modified);
    EXPECT_EQ(doc()->filePath, old);
    EXPECT_NE(window.autoSaveTimerId(), 0); // restarted
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"old.vtrn2"}));

    // No temporary file can be made in the folder.
    const QString lockedDir = dir.filePath("locked");
    QDir().mkpath(lockedDir);
    const QString locked = lockedDir + "/kept.vtrn2";
    writeTestFile(locked, oldBytes);
    const QString missing = dir.filePath("gone/new.vtrn2");
    for (const QString &target : {missing, locked}) {
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (target == locked) {
            readOnly = std::make_unique<ReadOnlyFolder>(lockedDir);
            if (!readOnly->available())
                continue; // the file system allows no read-only folder here
        }
        doc()->filePath = target;
        ProjectBoxes boxes;
        EXPECT_FALSE(window.saveProject(false));
        ASSERT_EQ(boxes.asked.size(), 1) << target.toStdString();
        // With the system's reason below.
        EXPECT_TRUE(boxes.asked[0].text.startsWith(QString("Vantor was unable to create '%1'\n\n").arg(target)))
            << boxes.asked[0].text.toStdString();
    }
    EXPECT_EQ(readTestFile(locked), oldBytes);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// An opened design is named after itself with the project suffix. Where the
// user keeps a project of that name, the first Save asks before it replaces
// it; each answer leaves the files the user chose. With no file there, Save
// writes the name at once.
TEST_F(Projects, TheFirstSaveOfAnOpenedDesignAsksBeforeItReplacesAProjectOfItsName)
{
    struct Case
    {
        const char *what;
        bool projectThere;
        int choice;            // the box's button; -1: no box is expected
        const char *saveAsName; // the Save dialog's answer (empty: cancelled)
        int logoShapes;        // in logo.vtrn2 afterwards (0: no such file)
        const char *written;   // the project's file name after the Save, empty: none
    };
    const Case cases[] = {
        {"cancel", true, 2, "", 6, ""},
        {"save as another", true, 0, "logo-2.vtrn2", 6, "logo-2.vtrn2"},
        {"save as, dialog cancelled", true, 0, "", 6, ""},
        {"replace", true, 1, "", 1, "logo.vtrn2"},
        {"nothing there", false, -1, "", 1, "logo.vtrn2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString svg = folder.filePath("logo.svg");
        const QString logo = folder.filePath("logo.vtrn2");
        writeTestFile(svg, kSvg);
        if (c.projectThere) {
            freshProject(6, false);
            ASSERT_TRUE(doc()->saveToFile(logo, 1, QString()));
        }
        const QByteArray logoBytes = c.projectThere ? readTestFile(logo) : QByteArray();
        window.newProject();

        ProjectBoxes boxes;
        boxes.answers["Replace existing file?"] = c.choice;
        ProjectFileDialogs dialogs;
        dialogs.answer = svg;
        window.ui->action_Open->trigger();
        ASSERT_EQ(doc()->shapeCount(), 1);
        ASSERT_EQ(doc()->filePath, logo);

        dialogs.asked.clear();
        dialogs.answer = *c.saveAsName ? folder.filePath(c.saveAsName) : QString();
        window.ui->action_Save->trigger();

        if (c.choice < 0) {
            EXPECT_TRUE(boxes.asked.isEmpty());
        } else {
            ASSERT_EQ(boxes.titles(), QStringList{"Replace existing file?"});
            EXPECT_TRUE(boxes.asked[0].text.contains(logo)) << boxes.asked[0].text.toStdString();
            EXPECT_EQ(boxes.asked[0].captions, QStringList({"Save &As...", "&Replace", "&Cancel"}));
            EXPECT_EQ(boxes.asked[0].defaultIndex, 0);
        }
        // The Save dialog comes only for Save As, with the implied name whole.
        ASSERT_EQ(dialogs.asked.size(), c.choice == 0 ? 1 : 0);
        if (c.choice == 0) {
            EXPECT_EQ(dialogs.asked[0].startFolder, folder.path());
            EXPECT_EQ(dialogs.asked[0].suggestedName, "logo.vtrn2");
        }

        if (c.logoShapes == 6) {
            EXPECT_EQ(readTestFile(logo), logoBytes);
        } else {
            std::unique_ptr<ProjectDocument> back(ProjectDocument::loadFromFile(logo));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->shapeCount(), c.logoShapes);
        }
        if (*c.written) {
            EXPECT_FALSE(doc()->modified);
            EXPECT_EQ(doc()->filePath, folder.filePath(c.written));
            // Now a name the user chose: the next Save asks nothing.
            boxes.asked.clear();
            addToDocument({squareAt(50.0f, 50.0f)});
            window.ui->action_Save->trigger();
            EXPECT_TRUE(boxes.asked.isEmpty());
            std::unique_ptr<ProjectDocument> back(ProjectDocument::loadFromFile(folder.filePath(c.written)));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->shapeCount(), 2);
        } else {
            // Nothing written: the project stays unsaved under its implied
            // name, and the next Save asks again.
            EXPECT_TRUE(doc()->modified);
            EXPECT_EQ(doc()->filePath, logo);
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"logo.svg", "logo.vtrn2"}));
            boxes.asked.clear();
            boxes.answers["Replace existing file?"] = 2;
            window.ui->action_Save->trigger();
            EXPECT_EQ(boxes.titles(), QStringList{"Replace existing file?"});
        }
        doc()->modified = false;
    }
}

// A Save As that cannot write keeps the project's old name (and so the title
// and the next auto-save's name); the project stays modified. Root writes
// into read-only folders, so the targets are paths no one can create: a
// folder standing at the file's path, and a path under a regular file.
TEST_F(Projects, AFailedSaveAsKeepsTheOldName)
{
    const QString old = writeProject("old.vtrn2", 1);
    const QString plainFile = dir.filePath("plain.txt");
    writeTestFile(plainFile, "x");
    QDir().mkpath(dir.filePath("folder.vtrn2"));
    const QString targets[] = {dir.filePath("folder.vtrn2"), plainFile + "/new.vtrn2"};
    for (const QString &target : targets) {
        for (const QString &before : {old, QString()}) {
            freshProject(2, true);
            doc()->filePath = before;
            window.updateWindowTitle(true);
            const QString title = window.windowTitle();
            ProjectBoxes boxes;
            ProjectFileDialogs dialogs;
            dialogs.answer = target;
            window.ui->actionSave_As->trigger();
            ASSERT_EQ(dialogs.asked.size(), 1);
            EXPECT_EQ(boxes.titles(), QStringList{"Save failed"}) << target.toStdString();
            EXPECT_EQ(doc()->filePath, before) << target.toStdString();
            EXPECT_TRUE(doc()->modified);
            window.updateWindowTitle(true);
            EXPECT_EQ(window.windowTitle(), title);
        }
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("folder.vtrn2")).isDir());
    EXPECT_TRUE(QFileInfo(plainFile).isFile());
}

TEST_F(Projects, OpenTakesProjectSuffixesInAnyCaseAndImportsOtherFilesAsNewProjects)
{
    const QString project = writeProject("CAPS.VTRN2", 3);
    window.takeProtocolMessages();
    window.loadProjectFile(project, true, true, false);
    EXPECT_EQ(doc()->shapeCount(), 3);
    EXPECT_EQ(doc()->filePath, project);
    EXPECT_FALSE(doc()->modified);
    EXPECT_EQ(appState().prefs->lastProjectPath, dir.path());
    EXPECT_EQ(appState().prefs->recentFiles.value(0), project);
    bool loadedMessage = false;
    for (const auto &m : window.takeProtocolMessages())
        loadedMessage |= m.first.startsWith("Project loaded in ") && m.first.endsWith(" milliseconds") && m.second == 0;
    EXPECT_TRUE(loadedMessage);

    const QString svg = dir.filePath("drawing.svg");
    writeTestFile(svg, kSvg);
    window.loadProjectFile(svg, true, true, false);
    EXPECT_GE(doc()->shapeCount(), 1);
    EXPECT_EQ(doc()->filePath, dir.filePath("drawing.vtrn2"));
    EXPECT_EQ(appState().prefs->lastImportPath, dir.path());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("drawing.vtrn2")));
    EXPECT_TRUE(doc()->modified); // unsaved

    // Not remembered: no name.
    ProjectBoxes boxes;
    boxes.answers["Save Project?"] = 1;
    window.loadProjectFile(svg, false, false, false);
    EXPECT_TRUE(doc()->filePath.isEmpty());
    EXPECT_EQ(boxes.titles(), QStringList({"Save Project?"}));

    boxes.asked.clear();
    const QString absent = dir.filePath("absent.vtrn2");
    window.loadProjectFile(absent, true, true, false);
    ASSERT_EQ(boxes.titles(), QStringList({"Save Project?", "Project not found"}));
    EXPECT_EQ(boxes.asked[1].text, QString("The file '%1' could not be found").arg(absent));
    ASSERT_NE(doc(), nullptr);
    EXPECT_EQ(doc()->shapeCount(), 0);
}

// Through the Open action: a file named as a project that is none is
// reported with what the reader found, and the open project (modified, with
// shapes) stays as it was, without the save prompt.
TEST_F(Projects, AFileThatIsNoProjectIsReportedAndTheOpenProjectStays)
{
    QByteArray noise(4000, '\0');
    QRandomGenerator random(72);
    for (char &byte : noise)
        byte = char(random.bounded(256));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString why; // the reader's message, or its start
    };
    const Case cases[] = {
        {"noise.vtrn2", noise, QString()},
        {"empty.vtrn2", QByteArray(), QStringLiteral("Premature end of document. (line 1)")},
        {"drawing.vtrn", kSvg, QStringLiteral("The file holds <svg> where <VantorProject> was expected.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshProject(2, true);
        ProjectDocument *kept = doc();
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeTestFile(path, c.bytes);
        ProjectBoxes boxes;
        ProjectFileDialogs dialogs;
        dialogs.answer = path;
        window.ui->action_Open->trigger();

        ASSERT_EQ(boxes.titles(), QStringList{"Not a project"});
        const QString lead = QString("'%1' is not a Vantor project and was not opened.\n\n").arg(path);
        EXPECT_TRUE(boxes.asked[0].text.startsWith(lead)) << boxes.asked[0].text.toStdString();
        const QString why = boxes.asked[0].text.mid(lead.size());
        if (c.why.isEmpty())
            EXPECT_TRUE(why.contains(QLatin1String("(line "))) << why.toStdString();
        else
            EXPECT_EQ(why, c.why);
        EXPECT_EQ(boxes.asked[0].icon, AlertBoxIcon::Critical);
        EXPECT_EQ(doc(), kept);
        EXPECT_EQ(doc()->shapeCount(), 2);
        EXPECT_TRUE(doc()->modified);
        EXPECT_EQ(readTestFile(path), c.bytes);
    }
}

// Through the Open action: a project cut short loads what it can and says
// so, and Save then asks for a name instead of writing over the file.
TEST_F(Projects, AProjectCutShortShowsItsWarningsAndIsNotTheSaveTarget)
{
    const QString whole = writeProject("whole.vtrn2", 6);
    const QByteArray bytes = readTestFile(whole);
    const QString cut = dir.filePath("cut.vtrn2");
    writeTestFile(cut, bytes.left(bytes.size() * 3 / 5));

    ProjectBoxes boxes;
    ProjectFileDialogs dialogs;
    dialogs.answer = cut;
    window.ui->action_Open->trigger();
    ASSERT_EQ(boxes.titles(), QStringList{"Project file warnings:"});
    EXPECT_TRUE(boxes.asked[0].text.contains(QLatin1String("Premature end of document")))
        << boxes.asked[0].text.toStdString();
    EXPECT_TRUE(boxes.asked[0].text.endsWith(
        "The file could not be read to its end. Save will ask for a new name, so that the file is not "
        "overwritten with the part that was read."));
    EXPECT_LT(doc()->shapeCount(), 6);
    EXPECT_TRUE(doc()->filePath.isEmpty());
    EXPECT_EQ(appState().prefs->recentFiles.value(0), cut);

    // Save (Ctrl+S) asks for a name as for a new project; cancelled, the
    // file on disk is what it was.
    dialogs.asked.clear();
    dialogs.answer.clear();
    window.ui->action_Save->trigger();
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].caption, "Save Project");
    EXPECT_EQ(readTestFile(cut), bytes.left(bytes.size() * 3 / 5));

    // A whole project is still its own save target.
    boxes.asked.clear();
    dialogs.answer = whole;
    window.ui->action_Open->trigger();
    EXPECT_TRUE(boxes.titles().isEmpty()) << boxes.titles().join(", ").toStdString();
    EXPECT_EQ(doc()->filePath, whole);
}

// File > Open of a project whose layers a MOPA fiber marker set: 500 kHz,
// a 0.005 mm interval and 2000 passes load as written; a dot time of 100000
// ms, past every box, is held to the box's 5000 and the warnings name the
// layer, the field and both values; the document reads modified, so closing
// asks to save what was held. Before, the frequency came back at 200 kHz,
// the dot time as written and the warning named only the layer.
TEST_F(Projects, OpenKeepsWhatAnyBoxTakesAndNamesEachValueHeld)
{
    const QString path = dir.filePath("mopa.vtrn2");
    writeTestFile(path, "<VantorProject AppVersion=\"2.0.02\" FormatVersion=\"1\">"
                        "<CutSetting type=\"Scan\"><index Value=\"2\"/><name Value=\"Mopa\"/>"
                        "<frequency Value=\"500000\"/><interval Value=\"0.005\"/><numPasses Value=\"2000\"/>"
                        "</CutSetting><CutSetting type=\"Cut\"><index Value=\"3\"/><name Value=\"Dots\"/>"
                        "<dotMode Value=\"1\"/><dotTime Value=\"100000\"/></CutSetting></VantorProject>");
    ProjectBoxes boxes;
    ProjectFileDialogs dialogs;
    dialogs.answer = path;
    window.ui->action_Open->trigger();
    const CutSubLayer &mopa = appState().defaultVectorCuts.at(2)->subLayer(0);
    EXPECT_EQ(mopa.frequency, 500000);
    EXPECT_EQ(mopa.interval, 0.005f);
    EXPECT_EQ(mopa.numPasses, 2000);
    EXPECT_EQ(appState().defaultVectorCuts.at(3)->subLayer(0).dotTime, 5000.0f);
    ASSERT_EQ(boxes.titles(), QStringList{"Project file warnings:"});
    EXPECT_EQ(boxes.asked[0].text, "Layer 'Dots': dotTime 100000 was set to 5000.");
    EXPECT_TRUE(doc()->modified);
}

// A text typed with the text tool where the default font is not installed
// ("Arial" on a plain Debian) names the family the system draws instead:
// saved and opened again it brings no warning, and the text tool edits it.
TEST_F(Projects, ATextInAMissingDefaultFontSurvivesSaveAndReopen)
{
    const QStringList installed = QFontDatabase::families();
    const QString missing = installed.contains(QStringLiteral("Arial"), Qt::CaseInsensitive)
                                ? QStringLiteral("Vantor Absent Face")
                                : QStringLiteral("Arial");
    appState().prefs->defaultFontName = missing;
    window.finishPreferencesSetup();
    const QString family = window.textOptions()->font.family;
    EXPECT_NE(family.toLower(), missing.toLower());
    EXPECT_TRUE(installed.contains(family)) << family.toStdString();

    freshProject(0, false);
    window.resize(1200, 800);
    window.show();
    EditWindow *canvas = window.ui->ewEdit;
    const auto pixelOf = [canvas](const Point2 &p) {
        const QPointF q = canvas->viewTransform.map(QPointF(p.x, p.y));
        return QPoint(qRound(q.x()), qRound(q.y()));
    };
    const auto textShapes = [this] {
        QList<TextShape *> out;
        for (Shape *s = doc()->firstShape(); s; s = GroupShape::nextSibling(s))
            if (s->type() == ShapeType::Text)
                out << static_cast<TextShape *>(s);
        return out;
    };
    window.selectTool(ToolText);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, pixelOf(Point2(50, 50)));
    QTest::keyClicks(canvas, QStringLiteral("Hi"));
    window.selectTool(ToolSelection);
    ASSERT_EQ(textShapes().size(), 1);
    EXPECT_EQ(textShapes().first()->text, QStringLiteral("Hi"));

    ProjectBoxes boxes;
    ProjectFileDialogs dialogs;
    dialogs.answer = dir.filePath("text.vtrn2");
    ASSERT_TRUE(window.saveProject(true));
    EXPECT_TRUE(readTestFile(dialogs.answer).contains(QString("Font=\"%1,").arg(family).toUtf8()));

    window.ui->action_Open->trigger();
    EXPECT_TRUE(boxes.titles().isEmpty()) << boxes.titles().join(", ").toStdString();
    ASSERT_EQ(textShapes().size(), 1);
    TextShape *text = textShapes().first();
    EXPECT_EQ(text->font.family, family);
    EXPECT_TRUE(text->missingFontName.isEmpty());
    EXPECT_FALSE(text->useBackupPath);

    // The text tool takes it up: a click on it and a key change it.
    const Rect2 box = text->bounds();
    window.selectTool(ToolText);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, pixelOf(Point2(box.x + box.width / 2, box.y + box.height / 2)));
    QTest::keyClick(canvas, Qt::Key_End);
    QTest::keyClicks(canvas, QStringLiteral("!"));
    window.selectTool(ToolSelection);
    ASSERT_EQ(textShapes().size(), 1);
    EXPECT_EQ(textShapes().first()->text, QStringLiteral("Hi!"));
    window.hide();
}

// A drawing opened through Open is placed as an import is, centred on the
// work area: the 20 x 10 mm rect of a 100 x 50 mm page on a 300 x 200 bed
// spans x 140..160, y 95..105. The edit bar drops the closed project's
// values.
TEST_F(Projects, AnOpenedSvgPageLandsOnTheBedAndTheFieldsStartAfresh)
{
    const Point2 savedBed = appState().workspace.bedSize;
    appState().workspace.setBedSize(Point2(300.0f, 200.0f));
    freshProject(0, false);
    Shape *old = squareAt(77.0f, 33.0f);
    addToDocument({old});
    window.setSelectionAndNotify({old});
    ASSERT_NEAR(window.positionControl()->sbX->valueInUnits(0, false), 82.0, 1e-3);

    const QString svg = dir.filePath("page.svg");
    writeTestFile(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" "
                       "viewBox=\"0 0 100 50\"><rect x=\"10\" y=\"5\" width=\"20\" height=\"10\"/></svg>");
    ProjectBoxes boxes;
    boxes.answers["Save Project?"] = 1;
    ProjectFileDialogs dialogs;
    dialogs.answer = svg;
    window.ui->action_Open->trigger();
    Shape *page = doc()->firstShape();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GroupShape::nextSibling(page), nullptr);
    EXPECT_EQ(window.positionControl()->sbX->valueInUnits(0, false), 0.0);
    EXPECT_EQ(window.positionControl()->sbY->valueInUnits(0, false), 0.0);
    EXPECT_EQ(window.sizeControl()->sbX->valueInUnits(0, false), 0.0);

    const Rect2 box = page->bounds();
    EXPECT_NEAR(box.x, 140.0f, 1e-3f);
    EXPECT_NEAR(box.right(), 160.0f, 1e-3f);
    EXPECT_NEAR(box.y, 95.0f, 1e-3f);
    EXPECT_NEAR(box.top(), 105.0f, 1e-3f);

    // Selected, the fields show it where it lies (the centre is the pivot).
    window.setSelectionAndNotify({page});
    EXPECT_NEAR(window.positionControl()->sbX->valueInUnits(0, false), 150.0, 1e-3);
    EXPECT_NEAR(window.positionControl()->sbY->valueInUnits(0, false), 100.0, 1e-3);
    EXPECT_NEAR(window.sizeControl()->sbX->valueInUnits(0, false), 20.0, 1e-3);
    EXPECT_NEAR(window.sizeControl()->sbY->valueInUnits(0, false), 10.0, 1e-3);
    window.setSelectionAndNotify({});
    appState().workspace.setBedSize(savedBed);
}

TEST_F(Projects, TheProjectsDeviceSwitchesBeforeTheShapesAreReadUnlessDeclined)
{
    const QString project = writeProject("dev.vtrn2", 2, "Beta");
    window.ui->cbDeviceList->blockSignals(true);
    window.ui->cbDeviceList->clear();
    window.ui->cbDeviceList->addItems({"Alpha", "Beta", "beta"});
    window.ui->cbDeviceList->setCurrentIndex(0);
    window.ui->cbDeviceList->blockSignals(false);
    int shapesAtSwitch = -1;
    QObject::connect(window.ui->cbDeviceList, &QComboBox::currentIndexChanged, &window,
                     [&] { shapesAtSwitch = doc() ? doc()->shapeCount() : -2; });

    struct Case
    {
        int answer; // to "Switch devices?": 0 Yes, 1 No
        bool noPrompt;
        bool asks;
        int row;
    };
    const Case cases[] = {{1, false, true, 0}, {0, false, true, 1}, {1, true, false, 1}};
    for (const Case &c : cases) {
        window.ui->cbDeviceList->blockSignals(true);
        window.ui->cbDeviceList->setCurrentIndex(0);
        window.ui->cbDeviceList->blockSignals(false);
        shapesAtSwitch = -1;
        ProjectBoxes boxes;
        boxes.answers["Switch devices?"] = c.answer;
        window.loadProjectFile(project, false, false, c.noPrompt);
        EXPECT_EQ(boxes.titles().contains("Switch devices?"), c.asks);
        if (c.asks) {
            EXPECT_EQ(boxes.asked[0].text,
                      "This file was created for the device called Beta\nWould you like to switch to that device?");
            EXPECT_EQ(boxes.asked[0].defaultIndex, 0);
        }
        EXPECT_EQ(window.ui->cbDeviceList->currentIndex(), c.row);
        EXPECT_EQ(shapesAtSwitch, c.row == 1 ? 0 : -1);
        EXPECT_EQ(doc()->shapeCount(), 2);
    }
}

TEST_F(Projects, ANewerFileAsksFirstAndDecliningLoadsNothingAndKeepsTheDevice)
{
    const QString written = writeProject("newer.vtrn2", 2, "Beta");
    QByteArray bytes = readTestFile(written);
    const qsizetype at = bytes.indexOf("AppVersion=\"");
    ASSERT_GE(at, 0);
    const qsizetype end = bytes.indexOf('"', at + 12);
    bytes.replace(at + 12, end - at - 12, "99.1.01");
    writeTestFile(written, bytes);
    window.ui->cbDeviceList->blockSignals(true);
    window.ui->cbDeviceList->clear();
    window.ui->cbDeviceList->addItems({"Alpha", "Beta"});
    window.ui->cbDeviceList->setCurrentIndex(0);
    window.ui->cbDeviceList->blockSignals(false);

    {
        ProjectBoxes boxes;
        boxes.answers["Project created with newer version"] = 1; // No
        window.loadProjectFile(written, true, true, true);
        ASSERT_EQ(boxes.titles(), QStringList({"Project created with newer version"}));
        EXPECT_EQ(boxes.asked[0].text,
                  "This file was saved with a newer version of Vantor (99.1.01).\nIt may not load correctly and "
                  "resaving it could cause data loss.\nContinue?");
        EXPECT_EQ(boxes.asked[0].defaultIndex, 1);
        EXPECT_EQ(doc()->shapeCount(), 0);
        EXPECT_EQ(window.ui->cbDeviceList->currentIndex(), 0);
        // Remembered all the same.
        EXPECT_EQ(appState().prefs->recentFiles.value(0), written);
    }
    ProjectBoxes boxes; // Yes
    window.loadProjectFile(written, true, true, true);
    EXPECT_EQ(doc()->shapeCount(), 2);
    EXPECT_EQ(window.ui->cbDeviceList->currentIndex(), 1);
}

TEST_F(Projects, NotesOpenAfterLoadingOnlyWhenAskedForAndTheProjectWantsThem)
{
    freshProject(1, false);
    doc()->notesShowOnLoad = 1;
    const QString path = dir.filePath("notes.vtrn2");
    ASSERT_TRUE(doc()->saveToFile(path, 1, QString()));
    for (bool show : {false, true}) {
        ScriptedDialogs dialogs;
        dialogs.answer("NotesDialog", QDialog::Accepted);
        window.loadProjectFile(path, false, show, true);
        EXPECT_EQ(dialogs.run().contains("NotesDialog"), show);
    }
}

TEST_F(Projects, DroppedFilesImportUntilTheFirstProjectWhichOpensAndEndsTheWalk)
{
    const QString project = writeProject("third.vtrn2", 3);
    const QString a = dir.filePath("a.svg");
    const QString b = dir.filePath("b.SVG");
    const QString c = dir.filePath("c.svg");
    for (const QString &svg : {a, b, c})
        writeTestFile(svg, kSvg);
    // What one of them adds (its group and the group's members).
    ASSERT_TRUE(window.importFile(a, Point2(), false, true));
    const int perSvg = doc()->shapeCount();
    ASSERT_GT(perSvg, 0);
    window.newProject();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(dir.filePath("notes.txt")), QUrl::fromLocalFile(b),
                  QUrl::fromLocalFile(project), QUrl::fromLocalFile(c)});

    // Discard: the two imports before the project made the drawing worth
    // asking about.
    QStringList titles;
    int importsBeforeClose = -1;
    setAlertHandler([&](const AlertBoxRequest &box) {
        titles << box.title;
        if (box.title == "Save Project?")
            importsBeforeClose = doc()->shapeCount();
        return 1;
    });
    window.openFileBySuffix(&data, Point2(50.0f, 50.0f));
    setAlertHandler(nullptr);
    EXPECT_EQ(titles, QStringList({"Save Project?"}));
    EXPECT_EQ(importsBeforeClose, 2 * perSvg);
    EXPECT_EQ(doc()->filePath, project);
    EXPECT_EQ(doc()->shapeCount(), 3);
}

TEST_F(Projects, ADeviceProfileOrABundleEndsTheWalkToo)
{
    AppPrefs &prefs = *appState().prefs;
    auto *shop = new LaserDevice;
    shop->name = "GRBL";
    shop->displayName = "Shop";
    // A bed the size boxes take, so that no held value is reported beside the import.
    shop->width = 300.0f;
    shop->height = 200.0f;
    prefs.devices.append(shop);
    QJsonObject profile;
    ASSERT_TRUE(shop->writeJson(profile, false));
    const QString vtdev = dir.filePath("shop.vtdev");
    writeTestFile(vtdev, QJsonDocument(QJsonObject{{"DeviceList", QJsonArray{profile}}}).toJson());
    const QString svg = dir.filePath("after.svg");
    writeTestFile(svg, kSvg);

    const qsizetype devices = prefs.devices.size();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(vtdev), QUrl::fromLocalFile(svg)});
    ProjectBoxes boxes;
    window.openFileBySuffix(&data, Point2());
    ASSERT_EQ(prefs.devices.size(), devices + 1);
    // The device list reload activates the renamed copy and says so.
    ASSERT_NE(appState().device, nullptr);
    EXPECT_EQ(appState().device->displayName, "Shop (1)");
    ASSERT_EQ(boxes.titles(), QStringList{"Device Profile Imported"});
    EXPECT_TRUE(boxes.asked[0].text.contains("because \"Shop\" already exists"));
    EXPECT_EQ(window.importedDevice(), nullptr);
    EXPECT_EQ(doc()->shapeCount(), 0);

    // A broken profile adds nothing, says why and ends the walk as well.
    writeTestFile(vtdev, "{\"DeviceList\": [");
    window.openFileBySuffix(&data, Point2());
    EXPECT_EQ(prefs.devices.size(), devices + 1);
    ASSERT_EQ(boxes.titles(), (QStringList{"Device Profile Imported", "Device Profile Not Imported"}));
    EXPECT_TRUE(boxes.asked[1].text.startsWith("No device was imported from " + QDir::toNativeSeparators(vtdev)
                                               + ":\nIt is not a device profile: "))
        << boxes.asked[1].text.toStdString();
    EXPECT_EQ(doc()->shapeCount(), 0);

    ScriptedDialogs dialogs;
    dialogs.answer("BundleImportDialog", QDialog::Accepted);
    data.setUrls({QUrl::fromLocalFile(dir.filePath("set.vtzip")), QUrl::fromLocalFile(svg)});
    window.openFileBySuffix(&data, Point2());
    EXPECT_EQ(dialogs.run(), QList<QByteArray>({"BundleImportDialog"}));
    EXPECT_EQ(doc()->shapeCount(), 0);
}

// A path that names no regular file, through every road a user opens files
// by: File > Open, the recent files, a drop. Each gets the loader's message
// before anything is closed or read; the open project stays as it was.
TEST_F(Projects, PathsThatAreNoRegularFileLeaveTheOpenProject)
{
    freshProject(2, true);
    ProjectDocument *kept = doc();
    const struct {
        const char *suffix;
        const char *title;
    } suffixes[] = {{"vtrn2", "Project not found"}, {"svg", "Open failed"}, {"png", "Open failed"},
                    {"vtdev", "Open failed"}};
    for (const auto &sx : suffixes) {
        NotAFile paths(QString::fromLatin1(sx.suffix));
        for (const auto &[kind, path] : paths.kinds) {
            SCOPED_TRACE(std::string(kind) + " ." + sx.suffix);
            const QString opened = path;
            const std::pair<const char *, std::function<void()>> roads[] = {
                {"File > Open",
                 [&] {
                     ProjectFileDialogs dialogs;
                     dialogs.answer = opened;
                     window.ui->action_Open->trigger();
                 }},
                {"recent files",
                 [&] {
                     appState().prefs->recentFiles = {opened};
                     window.updateRecentFilesMenu();
                     for (QAction *action : window.findChildren<QAction *>()) {
                         if (action->data().toString() == opened) {
                             action->trigger();
                             break;
                         }
                     }
                 }},
                {"drop",
                 [&] {
                     QMimeData data;
                     data.setUrls({QUrl::fromLocalFile(opened)});
                     window.openFileBySuffix(&data, Point2(50.0f, 50.0f));
                 }},
            };
            for (const auto &[road, open] : roads) {
                SCOPED_TRACE(road);
                // File > Open and the recent files open every file as a
                // project; a drop imports what is no project.
                const bool asProject = std::string(road) != "drop" || std::string(sx.suffix) == "vtrn2";
                ProjectBoxes boxes;
                open();
                EXPECT_EQ(boxes.titles(), QStringList{asProject ? "Project not found" : sx.title});
                EXPECT_EQ(doc(), kept);
                EXPECT_EQ(doc()->shapeCount(), 2);
                EXPECT_TRUE(doc()->modified);
            }
        }
        EXPECT_FALSE(paths.fifoWasOpened());
    }
}

// A dropped file whose scale takes a contour past the float range: the user
// is told once, and only the finite contour reaches the drawing.
TEST_F(Projects, ADroppedFileThatOverflowsAddsOnlyFiniteShapes)
{
    window.newProject();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral(VT_TEST_DATA_DIR "/fuzz/scpro/overflowing-scale.scpro2"))});
    QStringList titles;
    // The translators' alerts in the program's box, as the program installs it.
    setTranslatorAlertHook(
        [](const QString &title, const QString &text) { showAlertCritical(title, text, false, false, nullptr); });
    setAlertHandler([&](const AlertBoxRequest &box) {
        titles << box.title;
        return 0;
    });
    window.openFileBySuffix(&data, Point2(50.0f, 50.0f));
    setAlertHandler(nullptr);
    setTranslatorAlertHook({});
    EXPECT_EQ(titles, QStringList({"Error reading file"}));
    ASSERT_GT(doc()->shapeCount(), 0);
    EXPECT_TRUE(shapeTreeBoundsFinite(doc()->shapes));
}

// A design on four layers closed by New and by closing the window: with no
// design left no layer is in use, and the check of the counts finds them
// in step (the log had "RefCount mismatch" once for every layer in use).
TEST_F(Projects, ClosingADesignLeavesNoLayerInUseAndReportsNoMismatch)
{
    const QList<CutSetting *> &layers = appState().defaultVectorCuts;
    ASSERT_GE(layers.size(), 4);
    // The accepted close marks the program as closing; later tests start.
    struct Reopened
    {
        ~Reopened() { appState().closing = false; }
    } reopened;
    const std::function<void()> closes[] = {
        [this] { window.ui->action_New->trigger(); },
        [this] {
            QCloseEvent event;
            QCoreApplication::sendEvent(&window, &event);
            EXPECT_TRUE(event.isAccepted());
        },
    };
    for (const auto &close : closes) {
        freshProject(0, false);
        for (int i = 0; i < 4; ++i)
            addToDocument({squareAt(float(i) * 20.0f, 0.0f, 10.0f, layers.at(i))});
        window.recountLayerUse();
        doc()->modified = false; // closed without the save question
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(layers.at(i)->useCount, 1) << i;
        DebugLines log;
        close();
        EXPECT_EQ(log.lines.filter(QStringLiteral("RefCount mismatch")), QStringList());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(layers.at(i)->useCount, 0) << i;
    }
}

// Open and New empty the history: the Edit menu offers no Undo or Redo of
// the work that went with the old design.
TEST_F(Projects, OpenAndNewOfferNoUndoForTheDesignThatWent)
{
    ProjectBoxes boxes;
    ProjectFileDialogs dialogs;
    dialogs.answer = dir.filePath("edited.vtrn2");
    const std::function<void()> replaces[] = {
        [this] { window.ui->action_Open->trigger(); },
        [this] { window.ui->action_New->trigger(); },
    };
    for (const auto &replace : replaces) {
        freshProject(1, false);
        window.setSelectionAndNotify({doc()->firstShape()});
        window.ui->actionFlip_Horizontal->trigger();
        window.ui->actionFlip_Horizontal->trigger();
        window.ui->actionUndo->trigger();
        ASSERT_TRUE(window.ui->actionUndo->isEnabled());
        ASSERT_EQ(window.ui->actionUndo->text(), QStringLiteral("Undo Scale Selection"));
        ASSERT_TRUE(window.ui->actionRedo->isEnabled());
        ASSERT_TRUE(window.saveProject(false));

        replace();
        EXPECT_TRUE(boxes.titles().isEmpty()) << boxes.titles().join(", ").toStdString();
        EXPECT_FALSE(window.ui->actionUndo->isEnabled());
        EXPECT_EQ(window.ui->actionUndo->text(), QStringLiteral("Undo"));
        EXPECT_FALSE(window.ui->actionRedo->isEnabled());
        EXPECT_EQ(window.ui->actionRedo->text(), QStringLiteral("Redo"));
    }
}
