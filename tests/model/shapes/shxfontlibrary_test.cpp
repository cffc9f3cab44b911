/*
 * Loads single SHX files and scans folder trees into a ShxFontLibrary, with temporary files built
 * from fixture bytes. The first test checks that the font list and the lookup by base name agree
 * after loading and are both empty after clear(). The second needs a file system with symbolic
 * links and case-sensitive names.
 */
#include "model/shapes/shxfontlibrary.h"

#include "shapetestsupport.h"
#include "shxfixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class ShxFontLibraryTest : public ShapeTest
{
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the subfolders of names such as "b/deeper/alpha.shx" first, since opening a file for
    // writing does not.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failure here returns from this helper only; the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST_F(ShxFontLibraryTest, LoadFontKeepsOnlyFontsWithALineHeight)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The extra dot checks that only the last suffix is cut off: the base name is "roman.simplex".
    const QString good = dir.filePath("roman.simplex.shx");
    const QString flat = dir.filePath("flat.shx");
    const QString bad = dir.filePath("bad.shx");
    writeFile(good, shapesFile(basicGlyphs()));
    writeFile(flat, shapesFile({{'X', namedDef("X", {0x20, 0})}}));
    writeFile(bad, QByteArray("AutoCAD-86 shapes 1.0 but nothing else"));

    ShxFontLibrary lib;
    lib.loadFont(good);
    lib.loadFont(flat);
    lib.loadFont(bad);
    // A path with no file behind it must add nothing either.
    lib.loadFont(dir.filePath("missing.shx"));
    ASSERT_EQ(lib.fonts.size(), 1);
    const ShxFontFile *f = lib.fonts.first();
    EXPECT_EQ(f->path, good);
    EXPECT_EQ(f->baseName, "roman.simplex");
    EXPECT_EQ(f->displayName, "Test Simplex");
    // The fixture's 8 units above the baseline plus 3 below it.
    EXPECT_FLOAT_EQ(f->lineHeight, 11.0f);
    EXPECT_EQ(lib.index.value("roman.simplex"), f);

    lib.clear();
    EXPECT_TRUE(lib.fonts.isEmpty());
    EXPECT_TRUE(lib.index.isEmpty());
}

TEST_F(ShxFontLibraryTest, ScanFindsFontsBelowTheFoldersInSortedOrderWithoutFollowingLinks)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(dir.isValid() && elsewhere.isValid());
    const QByteArray font = shapesFile(basicGlyphs());
    writeFile(dir.filePath("b/zeta.shx"), font);
    writeFile(dir.filePath("a.shx"), font);
    writeFile(dir.filePath("B.shx"), font);
    writeFile(dir.filePath("b/deeper/alpha.shx"), bigFontFile(basicGlyphs()));
    // Valid font bytes, so only the suffix can keep this file out.
    writeFile(dir.filePath("notes.txt"), font);
    writeFile(elsewhere.filePath("linked.shx"), font);
    ASSERT_EQ(symlink(elsewhere.path().toLocal8Bit().constData(),
                      dir.filePath("link").toLocal8Bit().constData()), 0);
    // Leads back to the scanned root; a scan that followed it would meet the same files again.
    ASSERT_EQ(symlink(dir.path().toLocal8Bit().constData(),
                      dir.filePath("b/loop").toLocal8Bit().constData()), 0);
    // A link to a file is left out too, even with the right suffix.
    ASSERT_EQ(symlink(elsewhere.filePath("linked.shx").toLocal8Bit().constData(),
                      dir.filePath("filelink.shx").toLocal8Bit().constData()), 0);

    ShxFontLibrary lib;
    lib.scanFolders({dir.path()});
    QStringList found;
    for (const ShxFontFile *f : lib.fonts)
        found.append(QDir(dir.path()).relativeFilePath(f->path));
    // Case-sensitive path order: "B.shx" before "a.shx" before "b/...".
    EXPECT_EQ(found, QStringList({"B.shx", "a.shx", "b/deeper/alpha.shx", "b/zeta.shx"}));
    EXPECT_TRUE(lib.index.value("alpha")->displayName.isEmpty()); // big fonts carry no name
}
