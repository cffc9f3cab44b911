/*
 * Merges two library files and checks which entries come out, in which order, under which name and
 * from which side. A test writes its inputs with the fixture, loads both paths into one merger,
 * merges in a given mode and compares the outcome through expectResult. Some tests merge the same
 * loaded pair several times, so each merge has to start over from the loaded files.
 */
#include "model/layers/cutlibrarymerger.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Speed is the one setting the tests vary: equal speeds make two entries under one path the same,
// different speeds make them conflict.
CutSetting speedOf(float speed)
{
    CutSetting s;
    s.subLayer(0).speed = speed;
    return s;
}

// The flags are a bit set, such as FromNew | Kept, which the tables partly write as plain numbers.
struct Wanted
{
    QString path;
    int flags;
};

// The merged entries in id order, as path and origin.
QList<Wanted> result(const CutLibraryMerger &merger)
{
    QList<Wanted> out;
    for (const CutLibraryEntry *e : merger.merged->entries())
        out.append({e->path(), merger.origin(e)});
    return out;
}

// Returns void so that the fatal size check can be used. That check ends only this helper, not the
// test calling it, and keeps the loop within both lists.
void expectResult(const CutLibraryMerger &merger, const QList<Wanted> &wanted)
{
    const QList<Wanted> got = result(merger);
    ASSERT_EQ(got.size(), wanted.size());
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].path, wanted[i].path) << i;
        EXPECT_EQ(got[i].flags, wanted[i].flags) << got[i].path.toStdString();
    }
}

class Merger : public ::testing::Test
{
protected:
    // Fills a fresh library through the callback and saves it, so the merger reads its input from
    // real files.
    QString write(const QString &name, const std::function<void(CutLibrary &)> &fill)
    {
        CutLibrary library;
        fill(library);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(library.save(path));
        return path;
    }

    // The framework builds a new fixture for each test, so every test has its own folder and may
    // reuse names such as "mine.clb".
    QTemporaryDir dir;
};

} // namespace

TEST_F(Merger, ALibraryMergedWithItselfIsTheOriginal)
{
    const QString path = write("mine.clb", [](CutLibrary &l) {
        l.addEntry("Wood", 3, "Cut", "", speedOf(10), false);
        l.addEntry("Acrylic", -1, "Engrave", "Score", speedOf(200), true);
    });
    CutLibraryMerger merger;
    ASSERT_TRUE(merger.load(path, path));
    // Equal entries are no conflict, so they count as the original's even in the mode that prefers
    // the new side.
    merger.merge(KeepNew);
    // Path order decides, not the order of adding: Acrylic comes first although Wood was added
    // before it.
    expectResult(merger, {{"Acrylic/Score/Engrave", FromOriginal}, {"Wood/3.0000/Cut", FromOriginal}});
    EXPECT_TRUE(merger.merged->entries().at(0)->locked);
    // The merged library stays unnamed although both inputs were saved with a name.
    EXPECT_TRUE(merger.merged->displayName.isEmpty());
}

// Only-original entries first, then only-new ones, then the common paths,
// each renamed entry right after its counterpart.
TEST_F(Merger, EachModeResolvesADifferingPathItsWay)
{
    const QString mine = write("mine.clb", [](CutLibrary &l) {
        l.addEntry("Wood", 3, "Cut", "", speedOf(10), false);
        l.addEntry("Felt", 2, "Cut", "", speedOf(50), false);
        l.addEntry("Card", 1, "Cut", "", speedOf(70), false);
    });
    const QString theirs = write("theirs.clb", [](CutLibrary &l) {
        l.addEntry("Wood", 3, "Cut", "", speedOf(20), false);
        l.addEntry("Felt", 2, "Cut", "", speedOf(50), false);
        l.addEntry("Leather", 1, "Mark", "", speedOf(90), false);
    });
    struct Case
    {
        CutLibraryMergeMode mode;
        QList<Wanted> woodRows;
        float woodSpeed; // of the entry under Wood
    };
    // Only Wood differs, with speed 10 against 20. KeepNew leaves a single entry with 20, while
    // RenameNew leaves the original under its name and adds the new one as "Wood_New". The two
    // modes for the original mirror this with "Wood_Orig".
    const Case cases[] = {
        {KeepNew, {{"Wood/3.0000/Cut", 6}}, 20},
        {RenameNew, {{"Wood/3.0000/Cut", 1}, {"Wood_New/3.0000/Cut", 10}}, 10},
        {KeepOriginal, {{"Wood/3.0000/Cut", 5}}, 10},
        {RenameOriginal, {{"Wood/3.0000/Cut", 2}, {"Wood_Orig/3.0000/Cut", 9}}, 20},
    };
    CutLibraryMerger merger;
    ASSERT_TRUE(merger.load(mine, theirs));
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        merger.merge(c.mode);
        // Paths come in path order; Felt is the same on both sides.
        QList<Wanted> wanted = {{"Card/1.0000/Cut", 1}, {"Leather/1.0000/Mark", 2}, {"Felt/2.0000/Cut", 1}};
        wanted += c.woodRows;
        expectResult(merger, wanted);
        EXPECT_EQ(merger.merged->findByPath("Wood/3.0000/Cut")->settings.subLayer(0).speed, c.woodSpeed);
    }
}

TEST_F(Merger, TwoLockedEntriesResolveToTheNewOneInEveryMode)
{
    const QString mine = write("mine.clb", [](CutLibrary &l) { l.addEntry("Wood", 3, "Cut", "", speedOf(10), true); });
    const QString theirs = write("theirs.clb", [](CutLibrary &l) { l.addEntry("Wood", 3, "Cut", "", speedOf(20), true); });
    CutLibraryMerger merger;
    ASSERT_TRUE(merger.load(mine, theirs));
    // With a lock on both sides the mode has no say: even KeepOriginal gives the new entry with
    // speed 20, and nothing is renamed.
    for (CutLibraryMergeMode mode : {KeepNew, RenameNew, KeepOriginal, RenameOriginal}) {
        merger.merge(mode);
        expectResult(merger, {{"Wood/3.0000/Cut", FromNew | Kept}});
        EXPECT_EQ(merger.merged->entries().at(0)->settings.subLayer(0).speed, 20.0f);
    }
}

// A renamed entry whose suffixed path is taken gets the suffix again rather
// than being dropped.
TEST_F(Merger, ARenamedEntryWhoseNameIsTakenIsKeptUnderAFreeName)
{
    const QString mine = write("mine.clb", [](CutLibrary &l) {
        l.addEntry("Wood", 3, "Cut", "", speedOf(10), false);
        l.addEntry("Wood_New", 3, "Cut", "", speedOf(30), false);
    });
    const QString theirs = write("theirs.clb", [](CutLibrary &l) { l.addEntry("Wood", 3, "Cut", "", speedOf(20), false); });
    CutLibraryMerger merger;
    ASSERT_TRUE(merger.load(mine, theirs));
    merger.merge(RenameNew);
    // "Wood_New" exists only in the original and therefore comes first. The renamed entry finds
    // that path taken, gets the suffix a second time and follows its counterpart.
    expectResult(merger, {{"Wood_New/3.0000/Cut", 1}, {"Wood/3.0000/Cut", 1}, {"Wood_New_New/3.0000/Cut", 10}});
    EXPECT_EQ(merger.merged->findByPath("Wood_New_New/3.0000/Cut")->settings.subLayer(0).speed, 20.0f);
}

TEST_F(Merger, AFileThatDoesNotLoadStopsTheMerge)
{
    const QString mine = write("mine.clb", [](CutLibrary &l) { l.addEntry("Wood", 3, "Cut", "", speedOf(10), false); });
    CutLibraryMerger merger;
    EXPECT_FALSE(merger.load(mine, dir.filePath("missing.clb")));
    EXPECT_FALSE(merger.load(QString(), mine)); // a current library without a file
    // Without a loaded pair the merge produces nothing, so callers have to expect a null result.
    merger.merge(KeepNew);
    EXPECT_EQ(merger.merged, nullptr);
}
