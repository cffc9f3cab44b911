#include "model/shapes/fontregistry.h"

#include <gtest/gtest.h>

namespace {

FontEntry entry(const QString &family, bool shx, const QString &display = QString())
{
    FontEntry e;
    e.family = family;
    e.displayName = display.isEmpty() ? family : display;
    e.flags = shx ? FontEntry::Shx : 0;
    return e;
}

QStringList families(const FontRegistry &r)
{
    QStringList out;
    for (const FontEntry &e : r.fonts)
        out.append(e.family + (e.isShx() ? "/shx" : ""));
    return out;
}

} // namespace

TEST(FontRegistry, LookupsIgnoreCaseAndPreferSystemFonts)
{
    FontRegistry r;
    EXPECT_EQ(fontRegistry().fonts.size(), 0);
    r.addFont(entry("Romans", false, "Romans system"));
    r.addFont(entry("romans", true, "Romans stroke"));
    r.addFont(entry("Txt", true));
    for (const char *name : {"ROMANS", "romans", "RoMaNs"}) {
        EXPECT_EQ(r.findFont(name).displayName, "Romans system") << name;
        EXPECT_EQ(r.shxFont(name).displayName, "Romans stroke") << name;
        EXPECT_EQ(r.systemFont(name).displayName, "Romans system") << name;
        EXPECT_TRUE(r.contains(name) && r.hasShxFont(name) && r.hasSystemFont(name)) << name;
    }
    EXPECT_EQ(r.findFont("TXT").displayName, "Txt");
    EXPECT_FALSE(r.hasSystemFont("txt"));

    const FontEntry none = r.findFont("nothing");
    EXPECT_EQ(none.flags, 0u);
    EXPECT_TRUE(none.family.isEmpty() && none.displayName.isEmpty());
    EXPECT_FALSE(r.contains("nothing"));

    // A second add of the same family and kind replaces the map entry; the
    // list keeps both copies until the next clear.
    r.addFont(entry("TXT", true, "Txt again"));
    EXPECT_EQ(r.shxFont("txt").displayName, "Txt again");
    EXPECT_EQ(r.fonts.size(), 4);
}

TEST(FontRegistry, ClearingOneKindKeepsTheOtherInKeyOrder)
{
    FontRegistry r;
    r.addFont(entry("Zed", false));
    r.addFont(entry("alpha", false));
    r.addFont(entry("Simplex", true));
    r.clearShxFonts();
    EXPECT_EQ(families(r), QStringList({"alpha", "Zed"}));
    EXPECT_TRUE(r.shxFonts.isEmpty());

    r.addFont(entry("Simplex", true));
    r.addFont(entry("beta", true));
    r.clearSystemFonts();
    EXPECT_EQ(families(r), QStringList({"beta/shx", "Simplex/shx"}));
    r.clearShxFonts();
    EXPECT_TRUE(r.fonts.isEmpty());
}

TEST(FontRegistry, SortIgnoresCase)
{
    FontRegistry r;
    for (const char *f : {"delta", "Bravo", "alpha", "Charlie"})
        r.addFont(entry(f, false));
    r.sortFonts();
    EXPECT_EQ(families(r), QStringList({"alpha", "Bravo", "Charlie", "delta"}));
}

TEST(FontRegistry, FavouriteAndHiddenBitsTouchOneEntryOfOneKind)
{
    FontRegistry r;
    r.addFont(entry("Romans", true));
    r.addFont(entry("Romans", false));
    r.addFont(entry("romans", false));
    r.addFavorite("ROMANS", false);
    EXPECT_EQ(r.systemFonts.value("romans").flags & FontEntry::Favourite, FontEntry::Favourite);
    EXPECT_EQ(r.shxFonts.value("romans").flags & FontEntry::Favourite, 0u);
    EXPECT_EQ(r.fonts[0].flags & FontEntry::Favourite, 0u);
    EXPECT_EQ(r.fonts[1].flags & FontEntry::Favourite, FontEntry::Favourite);
    EXPECT_EQ(r.fonts[2].flags & FontEntry::Favourite, 0u); // only the first match

    r.removeFavorite("romans", false);
    EXPECT_EQ(r.systemFonts.value("romans").flags, 0u);
    EXPECT_EQ(r.fonts[1].flags, 0u);

    r.setFontHidden("Romans", true);
    EXPECT_EQ(r.shxFonts.value("romans").flags, FontEntry::Shx | FontEntry::Hidden);
    EXPECT_EQ(r.fonts[0].flags, FontEntry::Shx | FontEntry::Hidden);
    r.clearFontHidden("Romans", true);
    EXPECT_EQ(r.fonts[0].flags, FontEntry::Shx);

    r.addFavorite("unknown", true); // nothing to change
    EXPECT_EQ(r.fonts.size(), 3);
}
