// Save, Save As, the auto-save copy and Export with too little room on the
// disk (a file-size cap stands in for it): each box gives the system's
// reason, the old file stays byte for byte with nothing beside it, and a
// project that did not reach the disk stays modified with its copy.

#include "projectskit.h"

#include "model/document/appprefs.h"
#include "model/shapes/bitmapshape.h"
#include "tests/support/filesizelimit.h"

#include "ui_mainwindow.h"

#include <QImage>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace {

QString tooLarge()
{
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}

class DiskFull : public ::testing::Test
{
protected:
    void SetUp() override
    {
        runFirstShowChecks(window);
        appState().undoManager->clear();
        appState().prefs->autoSaveSeconds = 60;
    }
    void TearDown() override
    {
        window.setSelectionAndNotify({});
        window.stopAutoSaveTimer();
        appState().undoManager->clear();
    }

    ProjectDocument *doc() const { return appState().document; }
    // A fresh modified project of `squares` squares named path.
    void project(int squares, const QString &path)
    {
        window.setSelectionAndNotify({});
        appState().undoManager->clear();
        window.newProject();
        for (int i = 0; i < squares; ++i)
            addToDocument({squareAt(float(i % 12) * 20.0f, float(i / 12) * 20.0f)});
        doc()->filePath = path;
        doc()->modified = true;
    }
    // The size the open project has as a file, written elsewhere.
    qint64 projectSize()
    {
        QTemporaryDir elsewhere;
        const QString probe = elsewhere.filePath("probe.vtrn2");
        EXPECT_TRUE(doc()->saveToFile(probe, 1, QString()));
        return QFileInfo(probe).size();
    }
    QStringList beside(const QString &path) const
    {
        return QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    }
    QString marker() const { return fixture.settingsPath("restore.vt"); }

    ProjectDocumentsFolder documents;
    ProjectClock clock;
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    QTemporaryDir dir;
};

} // namespace

// 120 squares saved over an older project of one, 3000 bytes short of
// room, and again with a few hundred bytes left: by Save, and by Save As
// over another project.
TEST_F(DiskFull, ASaveWithTooLittleRoomSaysWhyAndKeepsTheFileTheMarkAndTheCopy)
{
    const QString design = dir.filePath("design.vtrn2");
    const QString other = dir.filePath("other.vtrn2");
    project(1, design);
    ASSERT_TRUE(doc()->saveToFile(design, 1, QString()));
    ASSERT_TRUE(doc()->saveToFile(other, 1, QString()));
    const QByteArray old = readTestFile(design);
    const QByteArray otherOld = readTestFile(other);

    project(120, design);
    window.autoSave();
    const QString copy = MainWindow::namedAutoSavePath(design);
    ASSERT_EQ(window.autoSaveFilePath(), copy);
    const QByteArray copyBytes = readTestFile(copy);
    const QByteArray markerBytes = readTestFile(marker());
    ASSERT_FALSE(markerBytes.isEmpty());
    const qint64 size = projectSize();
    ASSERT_GT(size, 20000);

    const struct
    {
        const char *name;
        QAction *action;
        QString target;
        QByteArray old;
    } roads[] = {{"Save", window.ui->action_Save, design, old}, {"Save As", window.ui->actionSave_As, other, otherOld}};
    for (const auto &road : roads) {
        for (const qint64 cap : {size - 3000, qint64(300)}) {
            SCOPED_TRACE(std::string(road.name) + " under " + std::to_string(cap));
            ProjectBoxes boxes;
            ProjectFileDialogs dialogs;
            dialogs.answer = road.target;
            {
                FileSizeLimit limit{rlim_t(cap)};
                ASSERT_TRUE(limit.active());
                road.action->trigger();
            }
            ASSERT_EQ(boxes.titles(), QStringList{"Save failed"});
            EXPECT_EQ(boxes.asked[0].text,
                      QString("Vantor encountered an error when saving '%1'\n\n%2").arg(road.target, tooLarge()));
            EXPECT_EQ(readTestFile(road.target), road.old);
            EXPECT_TRUE(doc()->modified);
            EXPECT_EQ(doc()->filePath, design);
            EXPECT_EQ(readTestFile(copy), copyBytes);
            EXPECT_EQ(readTestFile(marker()), markerBytes);
            EXPECT_EQ(window.autoSaveFilePath(), copy);
            EXPECT_NE(window.autoSaveTimerId(), 0);
            EXPECT_EQ(beside(design), QStringList({"design.vtrn2", "design_backup.vtrn2", "other.vtrn2"}));
        }
    }

    // With room again, Save takes all 120 shapes and the copy goes.
    window.ui->action_Save->trigger();
    std::unique_ptr<ProjectDocument> back(ProjectDocument::loadFromFile(design));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->shapeCount(), 120);
    EXPECT_FALSE(doc()->modified);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(marker()));
}

// An auto-save that does not fit leaves no marker for a cut copy: none at
// first, and the earlier whole copy with its marker after one was made.
TEST_F(DiskFull, AnAutoSaveCopyThatDoesNotFitLeavesNoMarkerForIt)
{
    const QString design = dir.filePath("design.vtrn2");
    const QString copy = MainWindow::namedAutoSavePath(design);
    project(60, design);
    const qint64 size = projectSize();
    {
        // Room for a marker, not for the copy.
        FileSizeLimit limit{rlim_t(size - 1)};
        ASSERT_TRUE(limit.active());
        window.autoSave();
    }
    EXPECT_FALSE(QFileInfo::exists(marker()));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(window.autoSaveFilePath().isEmpty());
    EXPECT_EQ(beside(design), QStringList());

    project(1, design);
    window.autoSave();
    const QByteArray whole = readTestFile(copy);
    const QByteArray markerBytes = readTestFile(marker());
    ASSERT_FALSE(markerBytes.isEmpty());
    project(60, design);
    {
        FileSizeLimit limit{rlim_t(size - 1)};
        ASSERT_TRUE(limit.active());
        window.autoSave();
    }
    EXPECT_EQ(readTestFile(copy), whole);
    EXPECT_EQ(readTestFile(marker()), markerBytes);
    EXPECT_EQ(beside(design), QStringList{"design_backup.vtrn2"});
    std::unique_ptr<ProjectDocument> back(ProjectDocument::loadFromFile(copy));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->shapeCount(), 1);
}

// File > Export as SVG, DXF and a picture over an older file of that name.
TEST_F(DiskFull, AnExportWithTooLittleRoomSaysWhyAndKeepsTheOldFile)
{
    project(120, QString());
    auto *bitmap = new BitmapShape;
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 37) % 256, (y * 91) % 256, (x * y) % 256));
    ASSERT_TRUE(bitmap->setImage(picture, true, false, false));
    addToDocument({bitmap});
    const QList<Shape *> squares = doc()->topLevelShapes().mid(0, 120);

    const struct
    {
        const char *name;
        bool picture;
    } formats[] = {{"drawing.svg", false}, {"drawing.dxf", false}, {"picture.png", true}};
    for (const auto &format : formats) {
        window.setSelectionAndNotify(format.picture ? QList<Shape *>{bitmap} : squares);
        const QString target = dir.filePath(format.name);
        // Its own size first, with room.
        ProjectFileDialogs dialogs;
        dialogs.answer = dir.filePath(QStringLiteral("probe_") + format.name);
        window.ui->actionExport->trigger();
        const qint64 size = QFileInfo(dialogs.answer).size();
        ASSERT_GT(size, 1000) << format.name;
        ASSERT_TRUE(QFile::remove(dialogs.answer));

        writeTestFile(target, "an older export");
        dialogs.answer = target;
        for (const qint64 cap : {size - 1, qint64(300)}) {
            SCOPED_TRACE(std::string(format.name) + " under " + std::to_string(cap));
            ProjectBoxes boxes;
            {
                FileSizeLimit limit{rlim_t(cap)};
                ASSERT_TRUE(limit.active());
                window.ui->actionExport->trigger();
            }
            ASSERT_EQ(boxes.titles(), QStringList{"Save failed"});
            EXPECT_EQ(boxes.asked[0].text,
                      QString("Vantor encountered an error when saving '%1'\n\n%2").arg(target, tooLarge()));
            EXPECT_EQ(readTestFile(target), QByteArray("an older export"));
            EXPECT_EQ(beside(target), QStringList{format.name});
        }
        ASSERT_TRUE(QFile::remove(target));
    }
}
