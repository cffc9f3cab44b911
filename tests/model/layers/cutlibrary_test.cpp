/*
 * Exercises a library of cut settings filed by material, thickness and description, both in memory
 * and through its XML file. Most tests build a library with addEntry or load a fixture from kData,
 * write it out, read the result into a second object and compare paths, ids and settings. The save
 * tests also look at the names left in the folder, because a save goes through neighbouring ".new"
 * and ".old" names. Two tests work on the global appState, so they put the units mode back or
 * empty the current library before they end.
 */
#include "model/layers/cutlibrary.h"

#include "app/core/appstate.h"
#include "app/core/asidefile.h"
#include "support/killedsaves.h"
#include "support/testfiles.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The directory macro has to expand to a string literal, since it is joined to the suffix at
// compile time. The closing slash lets the tests append a bare file name.
const QString kData = QStringLiteral(VT_TEST_DATA_DIR "/cutlibrary/");

// Only sub-layer 0 is set and the rest keeps its defaults, so a different speed is enough to tell
// apart two entries with the same path.
CutSetting layerOfType(qint32 type, float speed = 10.0f)
{
    CutSetting s;
    s.subLayer(0).type = type;
    s.subLayer(0).speed = speed;
    return s;
}

// Material names and entry descriptions of a written file, in file order.
QStringList writtenOrder(const QByteArray &xml)
{
    QStringList order;
    QXmlStreamReader r(xml);
    // On malformed XML the reader goes into its error state and atEnd() turns true, so a broken
    // file gives a shorter list and not an endless loop.
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The "M:" prefix keeps a material distinct from an entry whose description happens to be
        // the same text.
        if (r.name() == u"Material")
            order << QStringLiteral("M:") + r.attributes().value(QLatin1String("name")).toString();
        else if (r.name() == u"Entry")
            order << r.attributes().value(QLatin1String("Desc")).toString();
    }
    return order;
}

QByteArray written(const CutLibrary &library)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The fatal ASSERT macros can only stand in functions returning void. A failed write is
    // therefore reported here, and the bytes collected so far are still returned.
    EXPECT_TRUE(library.write(&buffer));
    return buffer.data();
}

} // namespace

TEST(CutLibrary, LoadsEveryEntryOfTheFileInFileOrder)
{
    CutLibrary lib;
    ASSERT_TRUE(lib.load(kData + "shop.clb"));
    EXPECT_EQ(lib.displayName, "Shop Library");
    EXPECT_EQ(lib.path, kData + "shop.clb");
    EXPECT_FALSE(lib.modified);
    EXPECT_FALSE(lib.isDamaged());
    // Ids are handed out from 1 in file order, so five entries leave 6 as the next id.
    EXPECT_EQ(lib.nextId, 6);

    struct Row {
        qint32 id;
        const char *path;
        bool locked;
        float speed;
        qint32 type;
    };
    // "Empty" has no CutSetting and adds nothing; CutSetting_Img is skipped;
    // "Twice" gives two entries with one path.
    const Row rows[] = {
        {1, "birch/3.0000/Cut", false, 12.0f, CutType_Line},
        {2, "Acrylic/Any/Engrave", true, 300.0f, CutType_Fill},
        {3, "Acrylic/0.0000/No thickness attribute", false, 200.0f, CutType_Image},
        {4, "Acrylic/5.0000/Twice", false, 10.0f, CutType_Line},
        {5, "Acrylic/5.0000/Twice", false, 20.0f, CutType_Line},
    };
    ASSERT_EQ(lib.entryCount(), 5);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        const CutLibraryEntry *e = lib.entryById(row.id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->path(), row.path);
        EXPECT_EQ(e->locked, row.locked);
        EXPECT_EQ(e->settings.subLayer(0).speed, row.speed);
        EXPECT_EQ(e->settings.subLayer(0).type, row.type);
        // A loaded setting links to the path of its own entry, so a layer that takes it over can
        // find its way back to the library.
        EXPECT_EQ(e->settings.linkPath, row.path);
        EXPECT_TRUE(e->settings.doOutput);
        EXPECT_EQ(e->settings.paletteIndex(), 0); // the file's index 7 is not the entry's
    }
    // Ids 4 and 5 share this path; the lookup answers with the one added last.
    EXPECT_EQ(lib.findByPath("Acrylic/5.0000/Twice"), lib.entryById(5));
    // The list is sorted with upper case before lower case, and a shared path appears once: five
    // entries give four paths.
    EXPECT_EQ(lib.paths(), QStringList({"Acrylic/0.0000/No thickness attribute", "Acrylic/5.0000/Twice",
                                        "Acrylic/Any/Engrave", "birch/3.0000/Cut"}));
    // Entries are counted here, not distinct paths: ids 2 to 5 make four for Acrylic although two
    // of them share a path.
    EXPECT_EQ(lib.materialCounts().value("Acrylic"), 4);
    EXPECT_EQ(lib.materialCounts().value("birch"), 1);
}

TEST(CutLibrary, FilesWithoutEntriesOrOfAnotherKind)
{
    CutLibrary empty;
    // A file with nothing but the XML declaration is a valid empty library. With no root to name
    // it, the display name falls back to the file's base name.
    EXPECT_TRUE(empty.load(kData + "declaration-only.clb"));
    EXPECT_EQ(empty.displayName, "declaration-only");
    EXPECT_EQ(empty.entryCount(), 0);
    EXPECT_FALSE(empty.isDamaged());

    QTemporaryDir dir;
    const QString foreign = dir.filePath("foreign.clb");
    writeTestFile(foreign, R"(<?xml version="1.0"?><Library DisplayName="X"><Material name="A"/></Library>)");
    CutLibrary other;
    EXPECT_FALSE(other.load(foreign));
    // Even a refused file sets the path and the fallback name; the "X" of the foreign root is not
    // taken over.
    EXPECT_EQ(other.path, foreign);
    EXPECT_EQ(other.displayName, "foreign");
    EXPECT_EQ(other.entryCount(), 0);

    CutLibrary missing;
    EXPECT_FALSE(missing.load(dir.filePath("none.clb")));
}

// path() is the key for lookups and links, so it must not change with the user's units, while
// displayPath() follows them. A thickness of 3 mm in mode 2 shows as 3 / 25.4 = 0.1181in, yet the
// key stays "Birch Ply/3.0000/Cut".
TEST(CutLibrary, PathsAndDisplayPaths)
{
    struct Case {
        float thickness;
        const char *title;
        const char *material;
        const char *path;
        const char *display;
        int unitMode;
    };
    const Case cases[] = {
        {3.0f, "", "Birch Ply", "Birch Ply/3.0000/Cut", "Birch Ply > 3.0000mm > Cut", 0},
        {3.0f, "", "Birch Ply", "Birch Ply/3.0000/Cut", "Birch Ply > 0.1181in > Cut", 2},
        {-1.0f, "Engrave", "Birch Ply", "Birch Ply/Engrave/Cut", "Birch Ply > Engrave > Cut", 0},
        {-1.0f, "", "Birch Ply", "Birch Ply/-1.0000/Cut", "Birch Ply > no thickness > Cut", 0},
        // A title only stands in for a thickness of exactly -1.
        {2.5f, "Engrave", "Birch Ply", "Birch Ply/2.5000/Cut", "Birch Ply > 2.5000mm > Cut", 0},
        // Names are not escaped.
        {0.0f, "", "A/B", "A/B/0.0000/Cut", "A/B > 0.0000mm > Cut", 0},
    };
    // The mode is global and outlives this test. A failing EXPECT does not leave the function, so
    // the restore after the loop is reached even when a case fails.
    const qint32 savedMode = appState().uiUnits.mode;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        appState().uiUnits.setMode(c.unitMode);
        // The entry belongs to no library: both paths are worked out from its own fields, which is
        // why setting them directly is enough.
        CutLibraryEntry e;
        e.material = c.material;
        e.thickness = c.thickness;
        e.noThickTitle = c.title;
        e.description = "Cut";
        EXPECT_EQ(e.path(), c.path);
        EXPECT_EQ(e.displayPath(), c.display);
    }
    appState().uiUnits.setMode(savedMode);
}

// Compares literal output, indentation and attribute order included, so a change to the writer's
// layout shows up here first. The two materials are added alternately to show that the writer
// groups them.
TEST(CutLibrary, WritesTheFileFormat)
{
    CutLibrary lib;
    lib.displayName = "Shop";
    lib.addEntry("acrylic", 3.0f, "Cut", "", layerOfType(CutType_Line), false);
    lib.addEntry("Zebrawood", -1.0f, "Mark", "Any", layerOfType(CutType_Fill), true);
    lib.addEntry("acrylic", 1.5f, "", "", layerOfType(CutType_Line), false);
    lib.addEntry("Zebrawood", -1.0f, "Dot", "", layerOfType(CutType_Line), false);

    const QByteArray xml = written(lib);
    // UTF-16 order puts the upper-case name first; entries keep their order.
    EXPECT_EQ(writtenOrder(xml), QStringList({"M:Zebrawood", "Mark", "Dot", "M:acrylic", "Cut", ""}));
    // Locked and NoThickTitle are written only when they say something: "Mark" has both, while
    // "Dot" below, unlocked and untitled, has neither.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<VantorLibrary DisplayName=\"Shop\">\n"
                            "    <Material name=\"Zebrawood\">\n"
                            "        <Entry Thickness=\"-1.0000\" Locked=\"1\" Desc=\"Mark\" NoThickTitle=\"Any\">\n"
                            "            <CutSetting type=\"Scan\">\n";
    EXPECT_TRUE(xml.startsWith(head)) << xml.left(400).toStdString();
    EXPECT_TRUE(xml.contains("<Entry Thickness=\"-1.0000\" Desc=\"Dot\">\n")) << xml.toStdString();
    // Desc is written even when it is empty, unlike the optional attributes.
    EXPECT_TRUE(xml.contains("<Entry Thickness=\"1.5000\" Desc=\"\">\n"));
    // The link uses the same rule as path(): a thickness of -1 with the title "Any" gives
    // "Zebrawood/Any/Mark", although the entry's Thickness attribute still says -1.0000.
    EXPECT_TRUE(xml.contains("<LinkPath Value=\"Zebrawood/Any/Mark\"/>"));
    EXPECT_TRUE(xml.endsWith("</VantorLibrary>\n"));

    // Without a name the attribute is left out altogether, not written as an empty string.
    lib.displayName.clear();
    EXPECT_TRUE(written(lib).contains("<VantorLibrary>\n"));
}

TEST(CutLibrary, SaveAndLoadGiveTheSameLibrary)
{
    QTemporaryDir dir;
    // Neither "sub" nor "folder" exists yet, so the save has to create the whole chain.
    const QString target = dir.filePath("sub/folder/mine.clb");
    CutLibrary source;
    ASSERT_TRUE(source.load(kData + "shop.clb"));
    source.displayName.clear();
    source.modified = true;
    ASSERT_TRUE(source.save(target));
    // A library without a name gets the target's base name during the save, and keeps it in memory
    // as well as in the file.
    EXPECT_EQ(source.displayName, "mine");
    EXPECT_TRUE(source.modified); // callers set path and modified
    EXPECT_EQ(source.path, kData + "shop.clb");

    // Over an existing file: nothing is left beside it.
    ASSERT_TRUE(source.save(target));
    EXPECT_FALSE(QFile::exists(target + ".new"));
    EXPECT_FALSE(QFile::exists(target + ".old"));

    CutLibrary back;
    ASSERT_TRUE(back.load(target));
    EXPECT_EQ(back.displayName, "mine");
    EXPECT_EQ(back.paths(), source.paths());
    // Ids follow the file, which lists the entries material by material.
    QList<const CutLibraryEntry *> inFileOrder;
    // The keys come sorted, which matches the order of the materials in the file, and the inner
    // loop keeps the entries of one material in id order. "birch/3.0000/Cut" has id 1 in the
    // source but is written after the four Acrylic entries, so it comes back as id 5.
    for (const QString &material : source.materialCounts().keys()) {
        for (const CutLibraryEntry *e : source.entries()) {
            if (e->material == material)
                inFileOrder.append(e);
        }
    }
    const QList<CutLibraryEntry *> read = back.entries();
    // Fatal on purpose: the loop indexes both lists with one counter and would run past the
    // shorter one.
    ASSERT_EQ(read.size(), inFileOrder.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        const CutLibraryEntry *b = read.at(i);
        const CutLibraryEntry *e = inFileOrder.at(i);
        EXPECT_EQ(b->id, i + 1);
        EXPECT_EQ(b->path(), e->path());
        EXPECT_EQ(b->locked, e->locked);
        EXPECT_EQ(b->settings.subLayer(0).speed, e->settings.subLayer(0).speed);
        // An empty difference list covers the fields that are not compared one by one above.
        EXPECT_TRUE(b->settings.diffFields(e->settings).isEmpty()) << e->path().toStdString();
    }
    // Only the ids change on the way through the file, and they are not written, so a second write
    // gives the same bytes.
    EXPECT_EQ(written(back), written(source));
}

TEST(CutLibrary, PowersOutsideTheirRangesAreHeldAndEachNamedWithItsEntry)
{
    struct Row
    {
        // The value is the text put into the XML; power is the maxPower expected after reading it.
        const char *name, *value;
        float power;
    };
    // A power of no number is the default 20 %.
    const Row rows[] = {{"Below", "-5", 0.0f}, {"Above", "150", 100.0f}, {"NaN", "nan", 20.0f},
                        {"Huge", "1e9", 100.0f}, {"Fine", "55", 55.0f}};
    QByteArray xml = "<VantorLibrary DisplayName=\"Odd\"><Material name=\"Birch\">";
    for (const Row &r : rows)
        xml += QByteArray("<Entry Thickness=\"3\" Desc=\"") + r.name + "\"><CutSetting type=\"Cut\"><index Value=\"0\"/>"
               + "<name Value=\"" + r.name + "\"/><maxPower Value=\"" + r.value + "\"/><throughPower Value=\""
               + r.value + "\"/></CutSetting></Entry>";
    xml += "</Material></VantorLibrary>";

    CutLibrary lib;
    // The buffer reads straight from this array, so it must stay alive and unchanged until the
    // read is done.
    QBuffer in(&xml);
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(lib.read(&in));
    // Each value held is named by its entry's path, its field, the value
    // read and the value set.
    EXPECT_EQ(lib.heldValues(),
              QStringList({"Layer 'Birch/3.0000/Below': maxPower -5 was set to 0.",
                           "Layer 'Birch/3.0000/Below': throughPower -5 was set to 0.",
                           "Layer 'Birch/3.0000/Above': maxPower 150 was set to 100.",
                           "Layer 'Birch/3.0000/Above': throughPower 150 was set to 100.",
                           "Layer 'Birch/3.0000/NaN': maxPower nan was set to 20.",
                           "Layer 'Birch/3.0000/NaN': throughPower nan was set to 0.",
                           "Layer 'Birch/3.0000/Huge': maxPower 1e+09 was set to 100.",
                           "Layer 'Birch/3.0000/Huge': throughPower 1e+09 was set to 100."}))
        << lib.heldValues().join('\n').toStdString();

    // Saved and read again, each entry holds its held value and names nothing.
    QByteArray saved = written(lib);
    // The held number is what gets written, not the original text, so the second read finds
    // nothing left to correct.
    EXPECT_FALSE(saved.contains("nan"));
    CutLibrary back;
    QBuffer again(&saved);
    again.open(QIODevice::ReadOnly);
    ASSERT_TRUE(back.read(&again));
    EXPECT_TRUE(back.heldValues().isEmpty()) << back.heldValues().join('\n').toStdString();
    const QList<CutLibraryEntry *> entries = back.entries();
    ASSERT_EQ(entries.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(entries.at(i)->settings.subLayer(0).maxPower, rows[i].power);
        // Numbers out of range go to the nearest bound in both fields, but NaN has no nearest
        // bound and becomes the default of each field: 20 for maxPower, 0 for throughPower.
        EXPECT_EQ(entries.at(i)->settings.subLayer(0).throughPower, rows[i].value == QByteArray("nan") ? 0.0f : rows[i].power);
    }
}

// Takes away first the name a save writes to and then the name it moves the old file to. The first
// must fail without harm, the second must be worked around.
TEST(CutLibrary, AFailedSaveSaysSoAndKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("lib.clb");
    writeTestFile(target, "previous");
    CutLibrary lib;
    lib.addEntry("Oak", 3.0f, "Cut", "", layerOfType(CutType_Line), false);

    // The ".new" name is taken by a folder: nothing can be written.
    ASSERT_TRUE(QDir().mkpath(target + ".new"));
    EXPECT_FALSE(lib.save(target));
    // The new content goes to the ".new" name first, so a failure there comes before the target is
    // touched.
    EXPECT_EQ(readTestFile(target), "previous");
    ASSERT_TRUE(QDir(target + ".new").removeRecursively());

    // A ".old" already there is something the user keeps (here a folder
    // with content): the save moves the old file aside under another name
    // and leaves the ".old" as it was.
    ASSERT_TRUE(QDir().mkpath(target + ".old/keep"));
    EXPECT_TRUE(lib.save(target));
    EXPECT_TRUE(QFileInfo::exists(target + ".old/keep"));
    EXPECT_FALSE(QFile::exists(target + ".old.2"));
    EXPECT_FALSE(QFile::exists(target + ".new"));
    CutLibrary back;
    ASSERT_TRUE(back.load(target));
    EXPECT_EQ(back.paths(), QStringList{"Oak/3.0000/Cut"});
}

TEST(CutLibrary, ADamagedOriginalStaysBesideItsLibraryUntilTheUserRemovesIt)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("damaged.clb");
    ASSERT_TRUE(QFile::copy(kData + "damaged.clb", target));
    const QByteArray original = readTestFile(target);

    CutLibrary lib;
    // Damage is not a load failure: the entries before the break are kept and load() returns true.
    // Callers have to ask isDamaged() as well, or they will take a partial library for a whole
    // one.
    EXPECT_TRUE(lib.load(target));
    EXPECT_EQ(lib.entryCount(), 1);
    EXPECT_EQ(lib.entryById(1)->path(), "Oak/6.0000/Cut");
    EXPECT_TRUE(lib.isDamaged());
    EXPECT_GT(lib.loadErrorLine(), 10);
    // This names the first free aside name at the time of the call, so it has to be asked before
    // the save that uses it.
    EXPECT_EQ(asideFileName(target), target + ".old");

    ASSERT_TRUE(lib.save(target));
    EXPECT_EQ(readTestFile(target + ".old"), original);
    // The flag describes the file under the library's name. That file is whole after the save, so
    // the following saves set no further original aside.
    EXPECT_FALSE(lib.isDamaged());
    // Later saves, in this run or after the library is read again, leave it.
    lib.addEntry("Pine", 3, "Score", "", layerOfType(CutType_Line), false);
    ASSERT_TRUE(lib.save(target));
    ASSERT_TRUE(lib.save(target));
    CutLibrary again;
    ASSERT_TRUE(again.load(target));
    EXPECT_FALSE(again.isDamaged());
    ASSERT_TRUE(again.save(target));
    EXPECT_EQ(readTestFile(target + ".old"), original);
    EXPECT_FALSE(QFile::exists(target + ".old.2"));
    EXPECT_FALSE(QFile::exists(target + ".new"));
    EXPECT_EQ(again.paths(), (QStringList{"Oak/6.0000/Cut", "Pine/3.0000/Score"}));

    // A second damaged original gets a name of its own.
    QByteArray second = readTestFile(target);
    // Cuts 12 bytes into the tag, which leaves "<Material na" at the end. The Oak entry before it
    // still reads, while Pine is lost.
    second.truncate(second.indexOf("<Material name=\"Pine\"") + 12);
    writeTestFile(target, second);
    CutLibrary damagedAgain;
    ASSERT_TRUE(damagedAgain.load(target));
    ASSERT_TRUE(damagedAgain.isDamaged());
    // ".old" still holds the first original, so the next free name is ".old.2".
    EXPECT_EQ(asideFileName(target), target + ".old.2");
    ASSERT_TRUE(damagedAgain.save(target));
    // The first save cleared the damage, so this one must not set the now whole file aside as
    // ".old.3".
    ASSERT_TRUE(damagedAgain.save(target));
    EXPECT_EQ(readTestFile(target + ".old"), original);
    EXPECT_EQ(readTestFile(target + ".old.2"), second);
    EXPECT_FALSE(QFile::exists(target + ".old.3"));

    // The user removes them; saves are ordinary ones again.
    ASSERT_TRUE(QFile::remove(target + ".old"));
    ASSERT_TRUE(QFile::remove(target + ".old.2"));
    ASSERT_TRUE(damagedAgain.save(target));
    // Listing the whole folder also catches a leftover under a name nobody thought to check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"damaged.clb"});
}

// What the reader makes of a file: a library (whole, damaged or empty) or a
// refusal; the header read answers the same from the first element alone.
TEST(CutLibrary, AFileThatIsNotALibraryIsRefusedAndALibraryCutShortIsReadAsFarAsItGoes)
{
    QTemporaryDir dir;
    CutLibrary named;
    named.displayName = QStringLiteral("Shop");
    named.addEntry("Oak", 3, "Cut", "", layerOfType(CutType_Line), false);
    const QByteArray whole = written(named);
    // The cut lengths below depend on these exact bytes. The declaration and its newline take 39,
    // so 48 bytes end in "<VantorLi" and 56 in "<VantorLibrary Di". Both count as a library cut
    // short, not as a foreign root.
    ASSERT_TRUE(whole.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VantorLibrary DisplayName=\"Shop\">"));
    const QByteArray noise = noiseBytes(4000, 20240611u);

    const struct
    {
        const char *name;
        QByteArray bytes;
        bool loads;
        CutLibraryRefusal refusal;
        bool damaged;
        qint64 line;
        QString displayName;
        int entries;
    } cases[] = {
        {"whole", whole, true, CutLibraryRefusal::None, false, 0, "Shop", 1},
        {"noise", noise, false, CutLibraryRefusal::NotALibrary, false, 0, "noise", 0},
        {"text", "just some words\n", false, CutLibraryRefusal::NotALibrary, false, 0, "text", 0},
        {"foreign", "<?xml version=\"1.0\"?>\n<Library DisplayName=\"X\">", false, CutLibraryRefusal::NotALibrary,
         false, 0, "foreign", 0},
        {"foreign-cut", "<?xml version=\"1.0\"?>\n<!-- made elsewhere --><Library Display", false,
         CutLibraryRefusal::NotALibrary, false, 0, "foreign-cut", 0},
        // 56 bytes end inside the root's first attribute, on line 2.
        {"cut56", whole.left(56), true, CutLibraryRefusal::None, true, 2, "cut56", 0},
        {"cut-in-name", whole.left(48), true, CutLibraryRefusal::None, true, 2, "cut-in-name", 0},
        {"cut-after-root", whole.left(whole.indexOf("<Material")), true, CutLibraryRefusal::None, true, 3, "Shop", 0},
        {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", true, CutLibraryRefusal::None, false, 0,
         "declaration", 0},
        {"declaration-cut", "<?xml vers", true, CutLibraryRefusal::None, false, 0, "declaration-cut", 0},
        {"blank", "  \n\t\n", true, CutLibraryRefusal::None, false, 0, "blank", 0},
        {"empty", "", true, CutLibraryRefusal::None, false, 0, "empty", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The file is named after the case, so a row whose displayName repeats its name proves the
        // fallback to the base name.
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".clb");
        writeTestFile(path, c.bytes);
        CutLibrary lib;
        EXPECT_EQ(lib.load(path), c.loads);
        EXPECT_EQ(lib.refusal(), c.refusal);
        EXPECT_EQ(lib.isDamaged(), c.damaged);
        EXPECT_EQ(lib.loadErrorLine(), c.line);
        EXPECT_EQ(lib.displayName, c.displayName);
        EXPECT_EQ(lib.entryCount(), c.entries);
        // The header read must agree with the full load on acceptance and name, or a list built
        // from headers would offer files that then fail to load.
        const CutLibraryHeader header = CutLibrary::readHeader(path);
        EXPECT_EQ(header.loads, c.loads);
        EXPECT_EQ(header.displayName, c.displayName);
    }

    const QString missing = dir.filePath("none.clb");
    CutLibrary lib;
    EXPECT_FALSE(lib.load(missing));
    // A file that cannot be opened has a refusal of its own and a message, which keeps it apart
    // from one that opens but holds something else.
    EXPECT_EQ(lib.refusal(), CutLibraryRefusal::CannotOpen);
    EXPECT_FALSE(lib.openError().isEmpty());
    EXPECT_FALSE(CutLibrary::readHeader(missing).loads);
    EXPECT_EQ(CutLibrary::readHeader(missing).displayName, "none");
}

TEST(CutLibrary, RemovingOrRefilingKeepsSharedPathsResolving)
{
    CutLibrary lib;
    // These pointers are used after further adds and after other entries are removed, so entries
    // must stay where they are in memory.
    CutLibraryEntry *first = lib.addEntry("Oak", 3.0f, "Cut", "", layerOfType(CutType_Line, 1), false);
    CutLibraryEntry *second = lib.addEntry("Oak", 3.0f, "Cut", "", layerOfType(CutType_Line, 2), false);
    CutLibraryEntry *third = lib.addEntry("Oak", 3.0f, "Cut", "", layerOfType(CutType_Line, 3), false);
    EXPECT_EQ(lib.findByPath("Oak/3.0000/Cut"), third);

    // Removing the entry that the path leads to must hand the path to the latest one left, here
    // the second, and not drop it while others still share it.
    ASSERT_TRUE(lib.removeEntry(third->id));
    EXPECT_EQ(lib.findByPath("Oak/3.0000/Cut"), second);
    ASSERT_TRUE(lib.removeEntry(first->id)); // not the indexed one
    EXPECT_EQ(lib.findByPath("Oak/3.0000/Cut"), second);

    CutLibraryEntry *other = lib.addEntry("Oak", 3.0f, "Cut", "", layerOfType(CutType_Line, 4), false);
    // Refiling has to update the index under both the old and the new path, the material counts
    // and the entry's own link.
    lib.refileEntry(other, "Pine", 4.0f, "Score", "");
    EXPECT_EQ(lib.findByPath("Oak/3.0000/Cut"), second);
    EXPECT_EQ(lib.findByPath("Pine/4.0000/Score"), other);
    EXPECT_EQ(other->settings.linkPath, "Pine/4.0000/Score");
    EXPECT_EQ(lib.materialCounts(), (QMap<QString, int>{{"Oak", 1}, {"Pine", 1}}));

    // This was the last entry under Oak, so its path and its material vanish entirely; a count of
    // 0 is not kept.
    lib.refileEntry(second, "Pine", 4.0f, "Score", "");
    EXPECT_EQ(lib.findByPath("Oak/3.0000/Cut"), nullptr);
    EXPECT_FALSE(lib.materialCounts().contains("Oak"));
    EXPECT_EQ(lib.paths(), QStringList({"Pine/4.0000/Score"}));

    lib.modified = false;
    EXPECT_FALSE(lib.removeEntry(99));
    CutLibraryEntry *locked = lib.addEntry("Oak", 1.0f, "L", "", layerOfType(CutType_Line), true);
    // Cleared again after the add, so that the flag shows the effect of the refused removal alone.
    lib.modified = false;
    EXPECT_FALSE(lib.removeEntry(locked->id));
    EXPECT_FALSE(lib.modified);
    EXPECT_EQ(lib.entryById(locked->id), locked);
}

TEST(CutLibrary, ClearAndAssignRenumber)
{
    CutLibrary source;
    ASSERT_TRUE(source.load(kData + "shop.clb"));
    // Leaves ids 2 to 5, a gap at the start that shows whether assign copies ids or gives new
    // ones.
    source.removeEntry(1);
    source.modified = true;

    CutLibrary target;
    target.addEntry("X", 1.0f, "Y", "", layerOfType(CutType_Line), false);
    // Replaces the target's content instead of adding to it: "X" is gone, and the source's ids 2
    // to 5 become 1 to 4. Path, name and the modified flag come along.
    target.assign(source);
    EXPECT_EQ(target.entryCount(), 4);
    EXPECT_EQ(target.entryById(1)->path(), "Acrylic/Any/Engrave");
    EXPECT_EQ(target.nextId, 5);
    EXPECT_TRUE(target.modified);
    EXPECT_EQ(target.path, source.path);
    EXPECT_EQ(target.displayName, "Shop Library");

    // Entries, index and counts go, ids restart at 1 and the library counts as unmodified, but it
    // keeps its name.
    target.clear();
    EXPECT_EQ(target.entryCount(), 0);
    EXPECT_TRUE(target.paths().isEmpty());
    EXPECT_TRUE(target.materialCounts().isEmpty());
    EXPECT_EQ(target.nextId, 1);
    EXPECT_FALSE(target.modified);
    EXPECT_EQ(target.displayName, "Shop Library");
}

TEST(CutLibrary, LayerLinksResolveInTheCurrentLibrary)
{
    CutLibrary *current = appState().cutLibrary;
    ASSERT_NE(current, nullptr);
    // Done before the first lookup, so that link paths are looked up in the library held by
    // appState.
    installCutLibraryFinder();
    CutLibraryEntry *entry = current->addEntry("Oak", 3.0f, "Cut", "", layerOfType(CutType_Line, 42), false);

    CutSetting layer = layerOfType(CutType_Line, 5);
    layer.linkPath = "Oak/3.0000/Cut";
    EXPECT_TRUE(layer.hasValidLink());
    EXPECT_EQ(layer.linkedEntry, entry);
    // The link wins over the layer's own values: the resolved setting is the entry's with speed
    // 42, not the layer's with 5.
    EXPECT_EQ(layer.resolved(), &entry->settings);
    EXPECT_EQ(findCutLibraryEntry(layer.linkPath).displayPath, entry->displayPath());

    // A link only holds while both types agree. The path still exists, but a fill layer cannot use
    // a line entry and falls back to itself.
    layer.subLayer(0).type = CutType_Fill;
    EXPECT_FALSE(layer.hasValidLink());
    EXPECT_EQ(layer.resolved(), &layer);
    // The library is shared by the whole process, so emptying it also keeps the Oak entry away
    // from later tests.
    current->clear();
    EXPECT_EQ(findCutLibraryEntry("Oak/3.0000/Cut").entry, nullptr);
}

// Killed at any moment of a save, the library's name holds a whole library,
// the one before or the one after, and no aside copies pile up beside it.
TEST(CutLibrary, AKillDuringASaveAlwaysLeavesAWholeLibrary)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("shop.clb");
    CutLibrary lib;
    ASSERT_TRUE(lib.load(kData + "shop.clb"));
    const int before = lib.entryCount();
    // Puts a whole library under the name before the first kill, so there is always a previous
    // version to fall back on.
    ASSERT_TRUE(lib.save(target));
    // Makes old and new content differ by one entry, so a reader can find either count but nothing
    // else.
    lib.addEntry("Kill", 1.0f, "Extra", "", layerOfType(CutType_Line), false);
    // Faults are collected and reported together at the end, which shows how many kills went wrong
    // and not just the first.
    QStringList faults;
    const int landed = killDuringSaves(
        200, [&](int) { lib.save(target); },
        [&](int kill) {
            CutLibrary back;
            if (!back.load(target) || back.isDamaged()
                || (back.entryCount() != before && back.entryCount() != before + 1))
                faults << QStringLiteral("kill %1: the library does not read whole").arg(kill);
            // Hidden files are listed too, so that a temporary file with a leading dot is noticed.
            const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            for (const QString &name : left) {
                // One ".old" and one ".new" may remain right after a kill; a numbered name such as
                // ".old.2" would mean that copies pile up.
                if (name != "shop.clb" && name != "shop.clb.old" && name != "shop.clb.new")
                    faults << QStringLiteral("kill %1 left %2").arg(kill).arg(name);
            }
        });
    EXPECT_GT(landed, 150); // the kills fell during saves
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, first: " << faults.value(0).toStdString();

    // The next save tidies what the last kill left.
    ASSERT_TRUE(lib.save(target));
    // The names are joined into one string so that a failure prints exactly which files were left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(), "shop.clb");
}
