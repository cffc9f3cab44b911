#include "model/document/artlibrary.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

TEST(ArtLibrary, PendingSizeCountsEntriesBufferAndBytes)
{
    ArtLibrary lib;
    EXPECT_EQ(lib.pendingSize(), 0);
    lib.pending.append({"a", QByteArray(100, 'p'), QByteArray(50, 'd'), 1, 1});
    lib.pending.append({"b", QByteArray(), QByteArray(7, 'd'), 1, 1});
    EXPECT_EQ(lib.pendingSize(), 2 + 150 + 7);
    lib.writeBuffer.reserve(4096);
    EXPECT_EQ(lib.pendingSize(), 2 + 150 + 7 + lib.writeBuffer.capacity());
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

namespace {

ArtEntry entry(const char *name, int32_t previewOffset = 0)
{
    ArtEntry e;
    e.name = QString::fromLatin1(name);
    e.previewOffset = previewOffset;
    return e;
}

QStringList names(const ArtLibrary &lib)
{
    QStringList out;
    for (const ArtEntry &e : lib.entries)
        out << e.name;
    return out;
}

// A library on an existing file, with entries in natural order.
struct LibraryOnFile
{
    LibraryOnFile(std::initializer_list<const char *> list)
    {
        lib.path = dir.filePath("Shapes.vtart");
        QFile f(lib.path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("\0\0\0\x08\0\0\0\0", 8));
        f.close();
        int32_t offset = 8;
        for (const char *n : list)
            lib.entries.append(entry(n, offset++));
    }
    QTemporaryDir dir;
    ArtLibrary lib;
};

} // namespace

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
