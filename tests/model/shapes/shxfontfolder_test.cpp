/*
 * Checks what happens when the SHX font folder setting is applied to a library and a registry at
 * once. The fixture gives each test one system family and one SHX font, "old", present in both
 * containers, so clearing, replacing and leaving alone can be told apart. Font files are written
 * to temporary folders that disappear with their QTemporaryDir objects.
 */
#include "model/shapes/shxfontfolder.h"

#include "model/shapes/fontregistry.h"
#include "model/shapes/shxfontlibrary.h"
#include "shapetestsupport.h"
#include "shxfixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class ShxFontFolderTest : public ShapeTest
{
protected:
    void SetUp() override
    {
        FontEntry system;
        system.family = "Sans";
        registry.addFont(system);
        // loadFont() below is given only the library, so the matching registry entry is added by
        // hand.
        FontEntry oldShx;
        oldShx.flags = FontEntry::Shx;
        oldShx.family = "old";
        registry.addFont(oldShx);
        library.loadFont(writeFont(previous, "old.shx", shapesFile(basicGlyphs())));
        // A fatal failure in SetUp() keeps the test body from running without its "old" font.
        ASSERT_EQ(library.fonts.size(), 1);
    }

    static QString writeFont(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        // The name may contain a subfolder, as in "sub/romans.shx", and QFile creates no
        // directories.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QStringList families() const
    {
        QStringList out;
        for (const FontEntry &e : registry.fonts)
            out << e.family;
        return out;
    }

    QTemporaryDir previous;
    ShxFontLibrary library;
    FontRegistry registry;
};

} // namespace

TEST_F(ShxFontFolderTest, AnEmptySettingClearsEveryShxFont)
{
    EXPECT_EQ(reloadShxFontFolder(QString(), library, registry), ShxFolderResult::Cleared);
    EXPECT_TRUE(library.fonts.isEmpty());
    EXPECT_TRUE(registry.shxFonts.isEmpty());
    EXPECT_EQ(families(), QStringList{"Sans"});
}

TEST_F(ShxFontFolderTest, AnExistingFolderReplacesTheFontsAndRegistersEach)
{
    QTemporaryDir dir;
    writeFont(dir, "sub/romans.shx", shapesFile(basicGlyphs(), "Roman Simplex"));
    writeFont(dir, "big.shx", bigFontFile(basicGlyphs())); // names no font
    // Only a header: three files are written, two fonts are expected.
    writeFont(dir, "broken.shx", QByteArray("AutoCAD-86 shapes 1.0"));

    EXPECT_EQ(reloadShxFontFolder(dir.path(), library, registry), ShxFolderResult::Loaded);
    ASSERT_EQ(library.fonts.size(), 2);
    EXPECT_FALSE(registry.hasShxFont("old"));
    // Families are base names, not display names, and follow "Sans" in sorted order although
    // romans was written first.
    EXPECT_EQ(families(), (QStringList{"Sans", "big", "romans"}));
    // Upper case on purpose: the lookup has to find "romans".
    const FontEntry romans = registry.shxFont("ROMANS");
    EXPECT_EQ(romans.flags, FontEntry::Shx);
    EXPECT_EQ(romans.displayName, "Roman Simplex");
    EXPECT_FALSE(romans.shx.glyphs.isEmpty());
    EXPECT_EQ(registry.shxFont("big").displayName, "big");

    // An empty folder still clears what was there.
    QTemporaryDir empty;
    // Loaded reports that the folder exists, even when it yields no font.
    EXPECT_EQ(reloadShxFontFolder(empty.path(), library, registry), ShxFolderResult::Loaded);
    EXPECT_TRUE(library.fonts.isEmpty());
    EXPECT_EQ(families(), QStringList{"Sans"});
}

TEST_F(ShxFontFolderTest, AMissingFolderChangesNothing)
{
    // filePath() only builds the name; nothing creates "gone".
    EXPECT_EQ(reloadShxFontFolder(previous.filePath("gone"), library, registry),
              ShxFolderResult::Missing);
    EXPECT_EQ(library.fonts.size(), 1);
    EXPECT_TRUE(registry.hasShxFont("old"));
    EXPECT_EQ(families(), (QStringList{"Sans", "old"}));
}
