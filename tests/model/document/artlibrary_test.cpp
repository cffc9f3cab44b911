#include "model/document/artlibrary.h"
#include "platform/memorystatus.h"
#include "tests/model/document/artlibrarybytes.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <limits>

namespace {

using namespace artlibrarybytes;

const QByteArray kEmpty("\0\0\0\x08\0\0\0\0", 8);

// Two graphics stored out of order: "Old" (preview "pp", data "ddd") at 8,
// "Keep" (preview "PPP", data "DDDD") at 13, the index at 20 naming Old first.
QByteArray twoGraphics()
{
    return libraryBytes(20, 2, "pp" "ddd" "PPP" "DDDD",
                        {{"Old", 8, 2, 10, 3, 1.5, 2.5}, {"Keep", 13, 3, 16, 4, 10.0, 20.0}});
}

// "New" (preview "n1", data "n22") added to twoGraphics() and not yet
// written, between Keep and Old.
void addPendingNew(ArtLibrary &lib)
{
    ArtEntry added;
    added.name = "New";
    added.previewSize = 2;
    added.dataSize = 3;
    lib.entries.insert(1, added);
    lib.pending.append({"New", "n1", "n22", 0, 0});
    lib.dirty = true;
}

QStringList names(const ArtLibrary &lib)
{
    QStringList out;
    for (const ArtEntry &e : lib.entries)
        out << e.name;
    return out;
}

ArtEntry entry(const char *name, int32_t previewOffset = 0)
{
    ArtEntry e;
    e.name = QString::fromLatin1(name);
    e.previewOffset = previewOffset;
    return e;
}

// A library on an existing file, with entries in natural order.
struct LibraryOnFile
{
    LibraryOnFile(std::initializer_list<const char *> list)
    {
        lib.path = dir.filePath("Shapes.vtart");
        writeFile(lib.path, kEmpty);
        int32_t offset = 8;
        for (const char *n : list)
            lib.entries.append(entry(n, offset++));
    }
    QTemporaryDir dir;
    ArtLibrary lib;
};

} // namespace

TEST(ArtLibrary, PendingSizeCountsGraphicsAndTheirBytes)
{
    ArtLibrary lib;
    EXPECT_EQ(lib.pendingSize(), 0);
    lib.pending.append({"a", QByteArray(100, 'p'), QByteArray(50, 'd'), 1, 1});
    lib.pending.append({"b", QByteArray(), QByteArray(7, 'd'), 1, 1});
    EXPECT_EQ(lib.pendingSize(), 2 + 150 + 7);
    EXPECT_EQ(ArtLibrary::PendingWriteThreshold, 16 * 1024 * 1024);
}

TEST(ArtLibrary, PendingSizeSaturatesInsteadOfWrapping)
{
    ArtLibrary lib;
    // Raw data claims the size without holding it; only sizes are read.
    static const char byte = 0;
    const QByteArray big = QByteArray::fromRawData(&byte, 1 << 30);
    for (int i = 0; i < 3; ++i)
        lib.pending.append({"x", big, big, 1, 1});
    EXPECT_EQ(lib.pendingSize(), std::numeric_limits<int32_t>::max());
}

TEST(ArtLibrary, NewLibraryIsTheBareHeaderAndSavesTheSame)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("My Art.vtart");
    ArtLibrary lib;
    lib.dirty = true;
    ASSERT_TRUE(lib.createEmpty(path));
    EXPECT_EQ(lib.name, "My Art");
    EXPECT_FALSE(lib.dirty);
    EXPECT_TRUE(lib.modified.isValid());
    EXPECT_EQ(readFile(path), kEmpty);
    ASSERT_TRUE(lib.save());
    EXPECT_EQ(readFile(path), kEmpty);

    ArtLibrary back;
    ASSERT_TRUE(back.load(path));
    EXPECT_TRUE(back.entries.isEmpty());
}

TEST(ArtLibrary, LoadReadsTheIndexInNaturalOrderAndTheBodiesOnDemand)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Logos.vtart");
    const QByteArray xml("<VantorShapes/>");
    const QByteArray packed = qCompress(xml);
    const QByteArray bodies = QByteArray("PNG1") + packed + QByteArray("PNG2") + QByteArray("zz");
    const int32_t second = 8 + 4 + int32_t(packed.size());
    writeFile(path, libraryBytes(8 + int32_t(bodies.size()), 2, bodies,
                                 {{"Logo 10", 8, 4, 12, int32_t(packed.size()), 12.25, 7.5},
                                  {"Logo 2", second, 4, second + 4, 2, 3.0, 4.0}}));
    ArtLibrary lib;
    lib.dirty = true; // a load leaves dirty and pending alone
    ASSERT_TRUE(lib.load(path));
    EXPECT_TRUE(lib.dirty);
    EXPECT_EQ(lib.name, "Logos");
    EXPECT_EQ(names(lib), (QStringList{"Logo 2", "Logo 10"}));
    const ArtEntry &ten = lib.entries.at(1);
    EXPECT_EQ(ten.previewOffset, 8);
    EXPECT_EQ(ten.dataSize, packed.size());
    EXPECT_FLOAT_EQ(ten.width, 12.25f);
    EXPECT_FLOAT_EQ(ten.height, 7.5f);

    QByteArray out;
    ASSERT_TRUE(lib.readEntryPreview(1, out));
    EXPECT_EQ(out, "PNG1");
    ASSERT_TRUE(lib.readEntryData(1, out, false));
    EXPECT_EQ(out, packed); // kept compressed
    ASSERT_TRUE(lib.readEntryData(1, out, true));
    EXPECT_EQ(out, xml);
    ASSERT_TRUE(lib.readEntryData(0, out, false));
    EXPECT_EQ(out, "zz");
    EXPECT_FALSE(lib.readEntryData(2, out, false));
    EXPECT_FALSE(lib.readEntryPreview(-1, out));
}

TEST(ArtLibrary, LoadDropsASecondRecordOfTheSameNameIgnoringCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Stars.vtart");
    writeFile(path, libraryBytes(10, 2, "ab", {{"Star", 8, 1, 9, 1, 1, 1}, {"star", 8, 1, 9, 1, 2, 2}}));
    ArtLibrary lib;
    ASSERT_TRUE(lib.load(path));
    EXPECT_EQ(names(lib), QStringList{"Star"});
    EXPECT_FLOAT_EQ(lib.entries.at(0).width, 1.0f);
}

TEST(ArtLibrary, SaveWritesPendingGraphicsAndDropsRemovedOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Shapes.vtart");
    writeFile(path, twoGraphics());
    ArtLibrary lib;
    ASSERT_TRUE(lib.load(path));
    ASSERT_EQ(names(lib), (QStringList{"Keep", "Old"}));
    ASSERT_TRUE(lib.removeEntry(1));
    // A graphic as an add leaves it: in both lists, positions 0.
    ArtEntry added;
    added.name = "New";
    added.previewSize = 2;
    added.dataSize = 3;
    added.width = 3.0f;
    added.height = 4.0f;
    lib.entries.insert(1, added);
    lib.pending.append({"New", "n1", "n22", 3.0f, 4.0f});
    lib.dirty = true;

    ASSERT_TRUE(lib.save());
    const QByteArray expected = libraryBytes(20, 2, "PPPDDDD" "n1n22",
                                             {{"Keep", 8, 3, 11, 4, 10.0, 20.0}, {"New", 15, 2, 17, 3, 3.0, 4.0}});
    EXPECT_EQ(readFile(path), expected);
    EXPECT_TRUE(lib.pending.isEmpty());
    EXPECT_FALSE(lib.dirty);
    EXPECT_EQ(lib.entries.at(1).previewOffset, 15);

    // Renamed in memory, the body stays and only the index changes.
    ASSERT_TRUE(lib.renameEntry(0, "Zeta"));
    ASSERT_TRUE(lib.save());
    EXPECT_EQ(readFile(path), libraryBytes(20, 2, "n1n22" "PPPDDDD",
                                           {{"New", 8, 2, 10, 3, 3.0, 4.0}, {"Zeta", 13, 3, 16, 4, 10.0, 20.0}}));
    ArtLibrary back;
    ASSERT_TRUE(back.load(path));
    QByteArray out;
    ASSERT_TRUE(back.readEntryData(1, out, false));
    EXPECT_EQ(out, "DDDD");
}

// Another writer may keep a graphic's data apart from its preview; the load
// takes it, so the save must copy each from where it lies.
TEST(ArtLibrary, ASaveKeepsAGraphicWhoseDataLiesApartFromItsPreview)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Other.vtart");
    // "Apart": preview "PP" at 8, four bytes of nothing, data "DDD" at 14;
    // "Next": preview "Q" at 17, data "EE" at 18; the index at 20.
    writeFile(path, libraryBytes(20, 2, "PP" "gggg" "DDD" "Q" "EE",
                                 {{"Apart", 8, 2, 14, 3, 1.0, 2.0}, {"Next", 17, 1, 18, 2, 3.0, 4.0}}));
    ArtLibrary lib;
    ASSERT_TRUE(lib.load(path));
    ASSERT_TRUE(lib.renameEntry(1, "Later")); // any edit writes the file anew
    ASSERT_TRUE(lib.save());
    EXPECT_EQ(readFile(path), libraryBytes(16, 2, "PP" "DDD" "Q" "EE",
                                           {{"Apart", 8, 2, 10, 3, 1.0, 2.0}, {"Later", 13, 1, 14, 2, 3.0, 4.0}}));

    ArtLibrary back;
    ASSERT_TRUE(back.load(path));
    ASSERT_EQ(names(back), (QStringList{"Apart", "Later"}));
    const char *const previews[] = {"PP", "Q"};
    const char *const data[] = {"DDD", "EE"};
    for (int i = 0; i < 2; ++i) {
        QByteArray out;
        ASSERT_TRUE(back.readEntryPreview(i, out));
        EXPECT_EQ(out, previews[i]);
        ASSERT_TRUE(back.readEntryData(i, out, false));
        EXPECT_EQ(out, data[i]);
    }
}

// A graphic whose save failed stays pending; renamed, it takes its body
// along, so the next save writes it under the new name. Until then it reads
// from memory.
TEST(ArtLibrary, ARenamedGraphicTakesItsPendingBodyAlong)
{
    for (const char *newName : {"Alpha", "nEW"}) {
        SCOPED_TRACE(newName);
        QTemporaryDir dir;
        const QString path = dir.filePath("Shapes.vtart");
        writeFile(path, twoGraphics());
        ArtLibrary lib;
        ASSERT_TRUE(lib.load(path));
        addPendingNew(lib); // Keep, New, Old

        const int at = lib.findEntry("New");
        ASSERT_TRUE(lib.renameEntry(at, newName));
        const int renamed = lib.findEntry(newName);
        QByteArray out;
        ASSERT_TRUE(lib.readEntryPreview(renamed, out));
        EXPECT_EQ(out, "n1");
        ASSERT_TRUE(lib.readEntryData(renamed, out, false));
        EXPECT_EQ(out, "n22");

        ASSERT_TRUE(lib.save());
        EXPECT_TRUE(lib.pending.isEmpty());
        ArtLibrary back;
        ASSERT_TRUE(back.load(path));
        ASSERT_EQ(names(back), names(lib));
        ASSERT_TRUE(back.readEntryData(back.findEntry(newName), out, false));
        EXPECT_EQ(out, "n22");
        ASSERT_TRUE(back.readEntryData(back.findEntry("Keep"), out, false));
        EXPECT_EQ(out, "DDDD");
    }
}

TEST(ArtLibrary, NamesAreCutToTheStoredWidth)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Long.vtart");
    writeFile(path, kEmpty);
    ArtLibrary lib;
    ASSERT_TRUE(lib.load(path));
    const QString longName(60, QLatin1Char('x'));
    ArtEntry e;
    e.name = longName;
    e.previewSize = 1;
    e.dataSize = 1;
    e.width = 1.0f;
    e.height = 1.0f;
    lib.entries.append(e);
    lib.pending.append({longName, "p", "d", 1, 1});
    ASSERT_TRUE(lib.save());
    EXPECT_EQ(readFile(path), libraryBytes(10, 1, "pd", {{QString(52, QLatin1Char('x')), 8, 1, 9, 1, 1, 1}}));
    ArtLibrary back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.entries.at(0).name, QString(52, QLatin1Char('x')));
}

TEST(ArtLibrary, RemovingAGraphicAlsoDropsItsPendingBytes)
{
    LibraryOnFile f{};
    ArtEntry e;
    e.name = "Star";
    e.previewSize = 1;
    e.dataSize = 1;
    f.lib.entries.append(e);
    f.lib.pending.append({"Star", "p", "d", 1, 1});
    ASSERT_TRUE(f.lib.removeEntry(0));
    EXPECT_TRUE(f.lib.pending.isEmpty());
    EXPECT_TRUE(f.lib.dirty);
    ASSERT_TRUE(f.lib.save()); // the pass stays paired
    EXPECT_EQ(readFile(f.lib.path), kEmpty);
    EXPECT_FALSE(f.lib.removeEntry(0));
}

TEST(ArtLibrary, AFailedSaveLeavesFileAndMemoryAsTheyWere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Shapes.vtart");
    writeFile(path, twoGraphics());
    ArtLibrary lib;
    ASSERT_TRUE(lib.load(path));
    addPendingNew(lib);
    const QList<ArtEntry> entriesBefore = lib.entries;

    // Another program cut the file short: the old bodies can no longer be read.
    const QByteArray cut = twoGraphics().left(15);
    writeFile(path, cut);
    EXPECT_FALSE(lib.save());
    EXPECT_EQ(readFile(path), cut);
    EXPECT_EQ(lib.pending.size(), 1);
    EXPECT_TRUE(lib.dirty);
    EXPECT_EQ(names(lib), (QStringList{"Keep", "New", "Old"}));
    EXPECT_EQ(lib.entries.at(0).previewOffset, entriesBefore.at(0).previewOffset);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Shapes.vtart"}); // no temporary left

    // A missing file is not made up from memory.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(lib.save());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(lib.pending.size(), 1);
}

TEST(ArtLibrary, AStaleTemporaryFileDoesNotBlockTheSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Shapes.vtart");
    writeFile(path, twoGraphics());
    writeFile(dir.filePath("Shapes__tempvtart"), "stale");
    ArtLibrary lib;
    ASSERT_TRUE(lib.load(path));
    ASSERT_TRUE(lib.removeEntry(1)); // Old
    ASSERT_TRUE(lib.save());
    EXPECT_EQ(readFile(path), libraryBytes(15, 1, "PPPDDDD", {{"Keep", 8, 3, 11, 4, 10.0, 20.0}}));
}

TEST(ArtLibrary, DamagedFilesAreRefused)
{
    const QByteArray good = twoGraphics();
    QByteArray nanSize = libraryBytes(10, 1, "pd", {{"A", 8, 1, 9, 1, std::numeric_limits<double>::quiet_NaN(), 1e300}});
    struct Case
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"header cut short", QByteArray("\0\0\0\x08\0\0", 6)},
        {"negative count", libraryBytes(8, -1, {}, {})},
        {"huge count", libraryBytes(8, 0x7FFFFFFF, {}, {})},
        {"index inside the header", libraryBytes(4, 0, {}, {})},
        {"index past the end", libraryBytes(9, 0, {}, {})},
        {"negative index offset", libraryBytes(-8, 0, {}, {})},
        {"index cut short", good.left(good.size() - 1)},
        {"preview past the bodies", libraryBytes(10, 1, "pd", {{"A", 8, 3, 9, 1, 1, 1}})},
        {"data inside the header", libraryBytes(10, 1, "pd", {{"A", 8, 1, 2, 1, 1, 1}})},
        {"negative size", libraryBytes(10, 1, "pd", {{"A", 8, -1, 9, 1, 1, 1}})},
        {"size that wraps", libraryBytes(10, 1, "pd", {{"A", 8, 1, 9, 0x7FFFFFFF, 1, 1}})},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("Bad.vtart");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, c.bytes);
        ArtLibrary lib;
        lib.entries.append(entry("Earlier"));
        EXPECT_FALSE(lib.load(path));
        EXPECT_EQ(names(lib), QStringList{"Earlier"}); // a refused reload keeps the index
        EXPECT_EQ(readFile(path), c.bytes);
    }

    // Sizes that are not finite floats read as 0; the file is otherwise sound.
    writeFile(path, nanSize);
    ArtLibrary lib;
    ASSERT_TRUE(lib.load(path));
    EXPECT_EQ(lib.entries.at(0).width, 0.0f);
    EXPECT_EQ(lib.entries.at(0).height, 0.0f);

    EXPECT_FALSE(ArtLibrary().load(dir.filePath("missing.vtart")));
}

TEST(ArtLibrary, DataClaimingAHugeLengthIsNotUncompressed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Bomb.vtart");
    QByteArray data;
    put32(data, 0x7FFFFFFF);
    data += qCompress(QByteArray("x")).mid(4);
    writeFile(path, libraryBytes(9 + int32_t(data.size()), 1, "p" + data,
                                 {{"Bomb", 8, 1, 9, int32_t(data.size()), 1, 1}}));
    ArtLibrary lib;
    ASSERT_TRUE(lib.load(path));
    QByteArray out;
    EXPECT_FALSE(lib.readEntryData(0, out, true));
    EXPECT_TRUE(lib.readEntryData(0, out, false));
}

// A graphic's data: its stated length (big-endian) and a zlib stream of
// zeros, deflated in pieces so the test never holds what it decodes to.
QByteArray zerosStated(uint32_t stated, qint64 decodedLength)
{
    QByteArray out;
    put32(out, int32_t(stated));
    z_stream zs{};
    EXPECT_EQ(deflateInit(&zs, Z_BEST_COMPRESSION), Z_OK);
    static const QByteArray piece(1 << 20, '\0');
    char buffer[1 << 16];
    for (qint64 left = decodedLength;;) {
        const qint64 n = std::min<qint64>(left, piece.size());
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
        zs.avail_in = uInt(n);
        left -= n;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int ret = Z_OK;
        do {
            zs.next_out = reinterpret_cast<Bytef *>(buffer);
            zs.avail_out = sizeof buffer;
            ret = deflate(&zs, flush);
            out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
        } while (zs.avail_out == 0 || (flush == Z_FINISH && ret != Z_STREAM_END));
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&zs);
    return out;
}

// One graphic "G" with preview "p" and the given data.
QByteArray oneGraphic(const QByteArray &data)
{
    return libraryBytes(9 + int32_t(data.size()), 1, "p" + data, {{"G", 8, 1, 9, int32_t(data.size()), 1, 1}});
}

// The stated length is all that bounds what a graphic decodes to: the
// decoding stops once it passes that length, and a graphic of any other
// length than the stated one is refused.
TEST(ArtLibrary, AGraphicDecodesToExactlyItsStatedLength)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Lengths.vtart");
    const QByteArray xml("<VantorShapes><Shape/></VantorShapes>");
    const QByteArray packed = qCompress(xml);
    const auto stated = [&](int32_t length) {
        QByteArray data;
        put32(data, length);
        return data + packed.mid(4);
    };
    const struct
    {
        const char *what;
        QByteArray data;
        bool reads;
    } rows[] = {
        {"exact", stated(int32_t(xml.size())), true},
        {"stated one byte short", stated(int32_t(xml.size()) - 1), false},
        {"stated one byte long", stated(int32_t(xml.size()) + 1), false},
        {"stream cut short", stated(int32_t(xml.size())).left(packed.size() - 6), false},
        {"not a zlib stream", stated(int32_t(xml.size())).left(4) + "garbage", false},
        {"no stated length", "abc", false},
        {"nothing, stated as nothing", zerosStated(0, 0), true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        writeFile(path, oneGraphic(row.data));
        ArtLibrary lib;
        ASSERT_TRUE(lib.load(path));
        QByteArray out = "before";
        EXPECT_EQ(lib.readEntryData(0, out, true), row.reads);
        if (row.reads)
            EXPECT_EQ(out, row.data == stated(int32_t(xml.size())) ? xml : QByteArray());
        else
            EXPECT_EQ(out, "before");
        EXPECT_TRUE(lib.readEntryData(0, out, false)); // the stored bytes still read as they are
        EXPECT_EQ(out, row.data);
    }
}

// A small file whose graphic claims one byte and decodes to 320 MiB: refused,
// without the memory to hold what it would decode to.
TEST(ArtLibrary, AGraphicThatDecodesPastItsStatedLengthIsRefusedWithinMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Bomb.vtart");
    const qint64 decoded = qint64(320) << 20;
    const QByteArray data = zerosStated(1, decoded);
    ASSERT_LT(data.size(), 1 << 20);
    writeFile(path, oneGraphic(data));
    ArtLibrary lib;
    ASSERT_TRUE(lib.load(path));

    // The kernel resets the high-water mark on "5"; without it the peak of
    // the whole run would be measured, and only the refusal is checked.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    const bool peakReset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const uint64_t before = readMemoryStatus().residentSize;
    QByteArray out;
    EXPECT_FALSE(lib.readEntryData(0, out, true));
    EXPECT_TRUE(out.isEmpty());
    if (peakReset) {
        const uint64_t peak = readMemoryStatus().peakResidentSize;
        EXPECT_LT(peak, before + (uint64_t(32) << 20)) << "peak " << peak << " from " << before;
    }
}

TEST(ArtLibrary, FindEntryInNaturalOrder)
{
    ArtLibrary lib;
    EXPECT_EQ(lib.findEntry("a"), ~0);
    lib.entries = {entry("arrow2"), entry("arrow10"), entry("Star")};
    EXPECT_EQ(lib.findEntry("arrow2"), 0);
    EXPECT_EQ(lib.findEntry("ARROW10"), 1); // letter case does not count
    EXPECT_EQ(lib.findEntry("star"), 2);
    EXPECT_EQ(lib.findEntry("arrow3"), ~1); // between 2 and 10
    EXPECT_EQ(lib.findEntry("zebra"), ~3);
    EXPECT_EQ(lib.findEntry("0"), ~0);
    lib.pending = {{"Logo 2", {}, {}, 0, 0}, {"Logo 10", {}, {}, 0, 0}};
    EXPECT_EQ(lib.findPending("logo 10"), 1);
    EXPECT_EQ(lib.findPending("Logo 3"), ~1);
}
TEST(ArtLibrary, RenameMovesTheEntryToItsPlace)
{
    {
        LibraryOnFile f{"A", "B", "C"};
        int newIndex = -1;
        EXPECT_TRUE(f.lib.renameEntry(0, "D", &newIndex));
        EXPECT_EQ(newIndex, 2);
        EXPECT_EQ(names(f.lib), (QStringList{"B", "C", "D"}));
        EXPECT_EQ(f.lib.entries.at(2).previewOffset, 8); // the same graphic
        EXPECT_TRUE(f.lib.dirty);
    }
    {
        LibraryOnFile f{"A", "B", "C"};
        int newIndex = -1;
        EXPECT_TRUE(f.lib.renameEntry(2, "0", &newIndex));
        EXPECT_EQ(newIndex, 0);
        EXPECT_EQ(names(f.lib), (QStringList{"0", "A", "B"}));
    }
    {
        // Only the letter case: in place, the index not reported.
        LibraryOnFile f{"arrow", "box"};
        int newIndex = -1;
        EXPECT_TRUE(f.lib.renameEntry(0, "Arrow", &newIndex));
        EXPECT_EQ(newIndex, -1);
        EXPECT_EQ(names(f.lib), (QStringList{"Arrow", "box"}));
        EXPECT_TRUE(f.lib.dirty);
        f.lib.dirty = false;
        EXPECT_TRUE(f.lib.renameEntry(0, "Arrow")); // the same name: nothing to do
        EXPECT_FALSE(f.lib.dirty);
    }
}

TEST(ArtLibrary, RenameRefusals)
{
    LibraryOnFile f{"A", "B"};
    const QStringList before = names(f.lib);
    EXPECT_FALSE(f.lib.renameEntry(0, "b")); // another entry's name
    EXPECT_FALSE(f.lib.renameEntry(-1, "X"));
    EXPECT_FALSE(f.lib.renameEntry(2, "X"));

    ArtLibrary noPath = f.lib;
    noPath.path.clear();
    EXPECT_FALSE(noPath.renameEntry(0, "X"));
    ArtLibrary missing = f.lib;
    missing.path = f.dir.filePath("gone.vtart");
    EXPECT_FALSE(missing.renameEntry(0, "X"));
    EXPECT_FALSE(QFile::exists(missing.path)); // the check makes no file
    ArtLibrary folder = f.lib;
    folder.path = f.dir.path(); // a folder never opens for writing
    EXPECT_FALSE(folder.renameEntry(0, "X"));

    EXPECT_EQ(names(f.lib), before);
    EXPECT_FALSE(f.lib.dirty);
    QFile file(f.lib.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\0\0\0\x08\0\0\0\0", 8)); // untouched by the checks
}
