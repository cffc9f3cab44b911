/*
 * Tests how one art library takes in graphics, either copied from another library or imported from
 * files. The fixture writes and loads two small library files and installs a scripted user
 * interface and its own preferences through global pointers. A test queues answers, calls
 * copyEntryFrom or importFile, then checks the result, the lists in memory and the bytes on disk
 * or read back.
 */
#include "model/document/artlibrary.h"
#include "tests/model/document/artlibrarybytes.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

namespace {

using namespace artlibrarybytes;

// Answers the library's questions from a script and counts them.
struct ScriptedUi : ArtLibraryUi
{
    Shape *loadFileAsShape(const QString &filePath) override
    {
        loaded << filePath;
        // An empty makeShape plays a file that yields no shape.
        return makeShape ? makeShape() : nullptr;
    }
    ConflictAnswer askNameConflict() override
    {
        ++asked;
        // An empty script answers Skip, so a test that queues nothing gets the conflict ended at
        // the first question.
        return answers.isEmpty() ? Skip : answers.takeFirst();
    }
    bool askNewName(QString &name) override
    {
        // With no name queued this acts as a cancelled rename and leaves name untouched.
        if (newNames.isEmpty())
            return false;
        name = newNames.takeFirst();
        return true;
    }
    std::function<Shape *()> makeShape;
    QList<ConflictAnswer> answers;
    QStringList newNames;
    QStringList loaded;
    int asked = 0;
};

class FillArtLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The preferences are reached through a global pointer, so the previous one is kept and
        // put back in TearDown.
        savedPrefs = std::exchange(appState().prefs, &prefs);
        setArtLibraryUi(&ui);
        // Bodies start at 8, after the header: "PV" fills 8 and 9, "DATA" fills 10 to 13, so the
        // index begins at 14.
        writeFile(dir.filePath("Source.vtart"),
                  libraryBytes(14, "PVDATA", {{"star", 8, 2, 10, 4, 3.0, 4.0}}));
        // "Star" differs from the source's "star" only in letter case, which is enough to make
        // copying source entry 0 a name conflict.
        writeFile(dir.filePath("Target.vtart"), libraryBytes(10, "pd", {{"Star", 8, 1, 9, 1, 1.0, 1.0}}));
        ASSERT_TRUE(source.load(dir.filePath("Source.vtart")));
        ASSERT_TRUE(target.load(dir.filePath("Target.vtart")));
    }
    void TearDown() override
    {
        // Both globals point at members of this fixture and must be reset before those are
        // destroyed.
        setArtLibraryUi(nullptr);
        appState().prefs = savedPrefs;
    }

    // A closed 10 by 10 outline whose left edge lies at x. The position is in the points
    // themselves, not in a transform.
    static PathShape *square(float x)
    {
        PathShape *p = makePath({{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}},
                                {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
        return p;
    }

    QTemporaryDir dir;
    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    ScriptedUi ui;
    ArtLibrary source;
    ArtLibrary target;
};

} // namespace

TEST_F(FillArtLibrary, CopyKeepsTheCompressedBytesUnderANewName)
{
    ui.answers = {ArtLibraryUi::Rename};
    ui.newNames = {"Star 2"};
    ASSERT_TRUE(target.copyEntryFrom(source, 0));
    EXPECT_EQ(ui.asked, 1);
    // The old bodies "pd" keep 8 and 9. The copied preview follows at 10 and its data at 12, so
    // the index moves from 10 to 16.
    EXPECT_EQ(readFile(target.path), libraryBytes(16, "pd" "PVDATA",
                                                  {{"Star", 8, 1, 9, 1, 1.0, 1.0},
                                                   {"Star 2", 10, 2, 12, 4, 3.0, 4.0}}));
    // The copy has already been written out, with no call to save here.
    EXPECT_TRUE(target.pending.isEmpty());
    EXPECT_FALSE(target.dirty);
    EXPECT_EQ(source.entries.size(), 1); // a copy, not a move
}

TEST_F(FillArtLibrary, SkipAndNoAnswerAddNothing)
{
    const QByteArray before = readFile(target.path);
    ui.answers = {ArtLibraryUi::Skip};
    EXPECT_FALSE(target.copyEntryFrom(source, 0));
    // A rename the user cancels asks again; Skip then ends it.
    ui.answers = {ArtLibraryUi::Rename, ArtLibraryUi::Skip};
    EXPECT_FALSE(target.copyEntryFrom(source, 0));
    // One question from the first copy and two from the second, where the cancelled rename led to
    // another.
    EXPECT_EQ(ui.asked, 3);
    setArtLibraryUi(nullptr); // without the widget layer: skipped
    EXPECT_FALSE(target.copyEntryFrom(source, 0));
    EXPECT_EQ(readFile(target.path), before);
    EXPECT_EQ(target.entries.size(), 1);
    // The source has one entry, so index 1 is out of range.
    EXPECT_FALSE(target.copyEntryFrom(source, 1));
}

TEST_F(FillArtLibrary, ReplaceRemovesTheOldGraphicAndSavesFirst)
{
    ui.answers = {ArtLibraryUi::Replace};
    ASSERT_TRUE(target.copyEntryFrom(source, 0));
    // The old "pd" bodies are gone too: the new ones start at 8, and the name has the source's
    // lower case.
    EXPECT_EQ(readFile(target.path), libraryBytes(14, "PVDATA", {{"star", 8, 2, 10, 4, 3.0, 4.0}}));
}

TEST_F(FillArtLibrary, ImportNamesTheGraphicAfterTheFileCutTo52)
{
    ui.makeShape = [] { return square(0); };
    const QString base(60, QLatin1Char('n'));
    QString added;
    ASSERT_TRUE(target.importFile(dir.filePath(base + ".svg"), added));
    EXPECT_EQ(added, QString(52, QLatin1Char('n')));
    EXPECT_EQ(ui.loaded, QStringList{dir.filePath(base + ".svg")});
    // Unlike the copies above, an import stays in memory until save is called.
    ASSERT_EQ(target.pending.size(), 1);
    const int index = target.findEntry(added);
    ASSERT_GE(index, 0);
    EXPECT_FLOAT_EQ(target.entries.at(index).width, 10.0f);
    EXPECT_FLOAT_EQ(target.entries.at(index).height, 10.0f);
    EXPECT_EQ(target.entries.at(index).dataSize, target.pending.at(0).data.size());
    EXPECT_TRUE(target.dirty);

    ASSERT_TRUE(target.save());
    QByteArray xml;
    ASSERT_TRUE(target.readEntryData(target.findEntry(added), xml, true));
    EXPECT_TRUE(xml.startsWith("<?xml")) << xml.constData();
    EXPECT_TRUE(xml.contains("<VantorShapes FormatVersion=\"1\"")) << xml.constData();
    EXPECT_TRUE(xml.contains("<Shape Type=\"Path\">"));
}

TEST_F(FillArtLibrary, ImportSplitsAGroupUnlessImportsStayGrouped)
{
    auto makeGroup = [] {
        auto *group = new GroupShape;
        group->addChild(square(0), true);
        group->addChild(square(20), true);
        Matrix2 m = Matrix2::identity;
        // The squares have no transform of their own, so after the split both should carry just
        // this shift, written as 1 0 0 1 100 0.
        m.translate(Point2(100, 0));
        group->setTransform(m);
        return group;
    };
    ui.makeShape = makeGroup;
    QString added;
    ASSERT_TRUE(target.importFile(dir.filePath("Pair.svg"), added));
    ASSERT_EQ(added, "Pair");
    ASSERT_TRUE(target.save());
    QByteArray xml;
    ASSERT_TRUE(target.readEntryData(target.findEntry("Pair"), xml, true));
    EXPECT_FALSE(xml.contains("Type=\"Group\""));
    EXPECT_EQ(xml.count("<Shape Type=\"Path\">"), 2);
    // Each child keeps its place: its own transform, then the group's.
    EXPECT_TRUE(xml.contains("<XForm>1 0 0 1 100 0</XForm>")) << xml.constData();
    // The squares span 0 to 10 and 20 to 30, so together they are 30 wide; the shift by 100 does
    // not change that.
    EXPECT_FLOAT_EQ(target.entries.at(target.findEntry("Pair")).width, 30.0f);

    prefs.groupImportedShapes = true;
    ASSERT_TRUE(target.importFile(dir.filePath("Kept.svg"), added));
    ASSERT_TRUE(target.save());
    ASSERT_TRUE(target.readEntryData(target.findEntry("Kept"), xml, true));
    EXPECT_TRUE(xml.contains("Type=\"Group\""));
}

TEST_F(FillArtLibrary, ImportSkippedOrEmpty)
{
    ui.makeShape = [] { return square(0); };
    QString added;
    // The name is taken; Skip still reports the import as done.
    EXPECT_TRUE(target.importFile(dir.filePath("star.svg"), added));
    // The empty name is how a caller can tell a skipped import from one that added a graphic,
    // since both return true.
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(target.entries.size(), 1);
    EXPECT_TRUE(target.pending.isEmpty());

    ui.makeShape = nullptr; // nothing imports
    EXPECT_FALSE(target.importFile(dir.filePath("empty.svg"), added));
    // Neither load nor createEmpty has run on this library, so it has no path to a file.
    ArtLibrary noFile;
    ui.makeShape = [] { return square(0); };
    EXPECT_FALSE(noFile.importFile(dir.filePath("a.svg"), added));
    EXPECT_FALSE(noFile.addShapes({}, "x"));
}
