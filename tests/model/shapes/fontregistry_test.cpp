#include "model/shapes/fontregistry.h"

#include <QFontDatabase>
#include <QStringList>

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

// The system part follows the family list it is given. From a list equal
// to the last one, with nothing else changed since, it keeps its entries and
// makes only their flags again, as new entries would have them; any other
// change since, or another list, makes it whole again.
TEST(FontRegistry, ARefillFromTheSameFamilyListKeepsItsEntries)
{
    const QStringList listed = QFontDatabase::families();
    FontRegistry r;
    r.refillSystemFonts(listed, {});
    ASSERT_GE(r.fonts.size(), 2) << "the test needs two installed font families";
    const QString first = r.fonts.at(0).family;
    r.fonts[0].displayName = QStringLiteral("kept");
    r.addFavorite(first, false);
    r.refillSystemFonts(listed, [&](const FontEntry &e) { return e.family == first; });
    EXPECT_EQ(r.fonts.at(0).displayName, "kept");
    EXPECT_EQ(r.fonts.at(0).flags, FontEntry::Hidden); // the favourite mark gone, as from a new entry
    EXPECT_EQ(r.systemFont(first).flags, FontEntry::Hidden);
    r.refillSystemFonts(listed, {});
    EXPECT_EQ(r.fonts.at(0).flags, 0u);
    EXPECT_EQ(r.systemFont(first).flags, 0u);

    // Another list: made again from it.
    QStringList without = listed;
    without.removeAll(first);
    r.refillSystemFonts(without, {});
    EXPECT_FALSE(r.hasSystemFont(first));
    EXPECT_NE(r.fonts.at(0).displayName, "kept");
    r.refillSystemFonts(listed, {});
    ASSERT_TRUE(r.hasSystemFont(first));
    EXPECT_EQ(r.fonts.at(0).displayName, first);

    // An SHX font added since: the same list makes the whole part again, and
    // the SHX font stays.
    r.fonts[0].displayName = QStringLiteral("kept");
    r.addFont(entry(QStringLiteral("Stroke"), true));
    r.sortFonts();
    r.refillSystemFonts(listed, {});
    EXPECT_TRUE(r.hasShxFont(QStringLiteral("stroke")));
    EXPECT_EQ(families(r).count(QStringLiteral("Stroke/shx")), 1);
    for (const FontEntry &e : r.fonts)
        EXPECT_NE(e.displayName, "kept");
}
