/*
 * Registers, finds, reloads and unloads art libraries through the program-wide list, using small
 * files written to a temporary folder. The fixture puts an empty list and its own preferences into
 * the shared application state before each test, and gives the old ones back afterwards. Libraries
 * come in by path or as finished objects, and the tests then read the list by position to see its
 * order. The last test writes the list back into the preferences.
 */
#include "model/document/artlibrary.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace {

// The length is passed because the bytes hold nulls: without it QByteArray would stop at the first
// one and be empty. The first number, 8, equals the size of the file.
const QByteArray kEmpty("\0\0\0\x08\0\0\0\0", 8);

// The program's list, emptied for each test and given back afterwards.
class OpenArtLibraries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = std::exchange(appState().artLibraries, {});
        savedPrefs = std::exchange(appState().prefs, &prefs);
    }
    void TearDown() override
    {
        // Must come before the list is restored: afterwards it would unload the program's own
        // libraries and leave the test's behind.
        ArtLibrary::unloadAll();
        appState().artLibraries = saved;
        appState().prefs = savedPrefs;
    }

    QString makeLibrary(const QString &relativePath)
    {
        const QString path = dir.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // EXPECT and not ASSERT, since a failing ASSERT returns without a value and so does not
        // compile in a function that returns a QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kEmpty);
        return path;
    }

    QStringList openNames() const
    {
        QStringList out;
        for (int i = 0; i < artLibraryCount(); ++i)
            out << artLibraryAt(i)->name;
        return out;
    }

    QTemporaryDir dir;
    AppPrefs prefs;
    QList<ArtLibrary *> saved;
    AppPrefs *savedPrefs = nullptr;
};

} // namespace

TEST_F(OpenArtLibraries, OpenInNaturalOrderOfName)
{
    // Registered out of order on purpose. Comparing character by character would put "parts 10"
    // before "Parts 2" once case is ignored; here 2 comes before 10 as a number.
    for (const char *n : {"parts 10.vtart", "Arrows.vtart", "Parts 2.vtart"})
        ASSERT_TRUE(ArtLibrary::registerLibrary(makeLibrary(n)));
    EXPECT_EQ(openNames(), (QStringList{"Arrows", "Parts 2", "parts 10"}));
    EXPECT_EQ(artLibraryAt(3), nullptr);
    EXPECT_EQ(artLibraryAt(-1), nullptr);

    // An equal name goes directly before the one already there.
    ArtLibrary *again = new ArtLibrary;
    ASSERT_TRUE(again->createEmpty(makeLibrary("other/PARTS 2.vtart")));
    // No delete follows: once accepted, the library belongs to the list and goes with unloadAll()
    // in TearDown.
    ASSERT_TRUE(ArtLibrary::registerExisting(again));
    EXPECT_EQ(openNames(), (QStringList{"Arrows", "PARTS 2", "Parts 2", "parts 10"}));
    EXPECT_EQ(ArtLibrary::libraryIndex(again), 1);
}

TEST_F(OpenArtLibraries, RefusesAPathOpenAlreadyOrAFileThatDoesNotLoad)
{
    const QString path = makeLibrary("Shapes.vtart");
    ASSERT_TRUE(ArtLibrary::registerLibrary(path));
    EXPECT_FALSE(ArtLibrary::registerLibrary(path));
    EXPECT_FALSE(ArtLibrary::registerLibrary(dir.filePath("missing.vtart")));
    QFile bad(dir.filePath("Bad.vtart"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\0\0\0\x09\0\0\0\0", 8); // index past the end
    // Closed before the load, because QFile buffers what is written and the library opens the path
    // by itself.
    bad.close();
    EXPECT_FALSE(ArtLibrary::registerLibrary(bad.fileName()));
    EXPECT_EQ(openNames(), QStringList{"Shapes"});

    ArtLibrary copy; // the caller keeps what the list refuses
    copy.path = path;
    // The object is a local, so a list that took it would hold a dangling pointer after the test.
    EXPECT_FALSE(ArtLibrary::registerExisting(&copy));
    EXPECT_EQ(artLibraryCount(), 1);
}

TEST_F(OpenArtLibraries, FindingByPathThenByName)
{
    const QString first = makeLibrary("a/Shapes.vtart");
    const QString second = makeLibrary("b/Shapes.vtart");
    ASSERT_TRUE(ArtLibrary::registerLibrary(first));
    ASSERT_TRUE(ArtLibrary::registerLibrary(second));
    ASSERT_EQ(artLibraryCount(), 2);
    // Both libraries are named "Shapes", so only the path can tell the second from the first.
    EXPECT_EQ(ArtLibrary::findOpen(second)->path, second);
    // A third path of that name: the first in list order, and no file opened.
    const QString third = dir.filePath("c/Shapes.vtart");
    EXPECT_EQ(ArtLibrary::findOpen(third), artLibraryAt(0));
    EXPECT_FALSE(QFile::exists(third));
    EXPECT_EQ(ArtLibrary::findOpen(dir.filePath("c/shapes.vtart")), nullptr); // names compared exactly

    // Equal names leave the order to the insertion rule, so the expected index is taken from what
    // stands at 0.
    EXPECT_EQ(ArtLibrary::indexOfLibrary(first), artLibraryAt(0)->path == first ? 0 : 1);
    QString otherCase = first;
    otherCase.replace("Shapes", "SHAPES");
    EXPECT_EQ(ArtLibrary::indexOfLibrary(otherCase), -1);

    EXPECT_TRUE(ArtLibrary::unloadLibrary(second));
    EXPECT_EQ(artLibraryCount(), 1);
    EXPECT_EQ(artLibraryAt(0)->path, first);
    EXPECT_FALSE(ArtLibrary::unloadLibrary(dir.filePath("none.vtart")));
    EXPECT_TRUE(QFile::exists(second)); // the file stays
}

TEST_F(OpenArtLibraries, ReloadsOnlyFilesChangedOnDisk)
{
    const QString changed = makeLibrary("Changed.vtart");
    const QString same = makeLibrary("Same.vtart");
    const QString gone = makeLibrary("Gone.vtart");
    for (const QString &p : {changed, same, gone})
        ASSERT_TRUE(ArtLibrary::registerLibrary(p));
    EXPECT_FALSE(ArtLibrary::reloadChanged());

    // Another program writes a graphic into one file and deletes another.
    QByteArray bytes("\0\0\0\x0A\0\0\0\x01" "pd", 10);
    QByteArray record(104, '\0');
    record[1] = 'A';
    bytes += record;
    bytes += QByteArray("\0\0\0\x08\0\0\0\x01\0\0\0\x09\0\0\0\x01", 16);
    bytes += QByteArray(16, '\0');
    QFile f(changed);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // setFileTime needs an open file, and ReadWrite keeps the content that WriteOnly would
    // truncate. The time goes five seconds ahead so that it differs from the registered one even
    // if both writes fall into one clock tick.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    f.close();
    ASSERT_TRUE(QFile::remove(gone));

    EXPECT_TRUE(ArtLibrary::reloadChanged());
    // Looked up again after the reload, so the test does not rely on the old object surviving it.
    ArtLibrary *reloaded = ArtLibrary::findOpen(changed);
    ASSERT_EQ(reloaded->entries.size(), 1);
    EXPECT_EQ(reloaded->entries.at(0).name, "A");
    EXPECT_EQ(ArtLibrary::libraryIndex(reloaded), 0); // its place is kept
    EXPECT_TRUE(ArtLibrary::findOpen(same)->entries.isEmpty());
    // The library whose file was deleted stays in the list.
    EXPECT_EQ(artLibraryCount(), 3);
    EXPECT_FALSE(ArtLibrary::reloadChanged()); // once only
}

TEST_F(OpenArtLibraries, ThePreferenceIsWrittenFromTheList)
{
    const QString b = makeLibrary("B.vtart");
    const QString a = makeLibrary("A.vtart");
    const QString missing = dir.filePath("Missing.vtart");
    // One path is missing and one is there twice. Both are refused on registering, so the saved
    // preference loses them and takes the list's order: A, then B.
    prefs.artLibraries = {b, missing, a, b};
    // What the browser does at start: unload, then register the stored paths.
    ArtLibrary::unloadAll();
    for (const QString &p : std::as_const(prefs.artLibraries))
        ArtLibrary::registerLibrary(p);
    saveArtLibraryList();
    EXPECT_EQ(prefs.artLibraries, (QStringList{a, b}));
}
