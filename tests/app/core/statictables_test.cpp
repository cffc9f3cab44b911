/*
 * Pins the contents of the core lookup tables and constants, from colour names and theme keys to
 * cursor slots, material test limits, galvo sources and MAC prefixes. The tests call the accessors
 * of statictables.h and compare the results with literals written here, or with Qt's own lists
 * where Qt holds the same data. Where a test indexes a raw table, it asserts the size first, so a
 * shortened table ends the test instead of being read out of range. Two helpers turn raw arrays
 * into Qt containers for lookup by name or position. The tests share no state and can run in any
 * order.
 */
#include "app/core/statictables.h"

#include "app/core/appversion.h"

#include <QColor>
#include <QHash>
#include <QMetaEnum>
#include <QPalette>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The SVG parser's view of the table: a map keyed by the lower-cased name.
QHash<QString, QRgb> colorMap()
{
    // insert() replaces an existing entry, so a name listed twice would vanish here without
    // notice; the keyword test looks for duplicates in the raw table instead.
    QHash<QString, QRgb> map;
    for (const SvgNamedColor &c : svgNamedColors())
        map.insert(QString::fromLatin1(c.name), c.rgb);
    return map;
}

// T is deduced from the span, so arrays of const and of non-const pointers both fit. The order is
// kept, which lets callers use indexOf() on the result as the table index.
template <typename T>
QStringList namesOf(std::span<T> names)
{
    QStringList out;
    for (const char *n : names)
        out << QString::fromLatin1(n);
    return out;
}

} // namespace

TEST(SvgNamedColors, MatchTheSvgKeywordsExactly)
{
    auto colors = svgNamedColors();
    ASSERT_EQ(colors.size(), 147u);
    // Qt carries the same SVG 1.1 keyword list, plus "transparent".
    QStringList qtNames = QColor::colorNames();
    // With this name left in, Qt's list would be one entry longer than the table and the size
    // comparison below would fail.
    qtNames.removeAll(QStringLiteral("transparent"));
    EXPECT_EQ(qsizetype(colors.size()), qtNames.size());

    QSet<QString> seen;
    for (const SvgNamedColor &c : colors) {
        const QString name = QString::fromLatin1(c.name);
        // Lookups lower-case the name first, so an entry with a capital letter could not be found.
        EXPECT_EQ(name, name.toLower()) << c.name;
        EXPECT_FALSE(seen.contains(name)) << "duplicate " << c.name;
        seen.insert(name);
        // QRgb keeps alpha in its top byte, so a value written as plain 0xRRGGBB would have alpha
        // 0 and be fully transparent.
        EXPECT_EQ(qAlpha(c.rgb), 255) << c.name;
        EXPECT_EQ(c.rgb, QColor::fromString(name).rgba()) << c.name;
    }
}

TEST(SvgNamedColors, SpellingsAndCase)
{
    const auto map = colorMap();
    // value() gives 0 for a missing name, and that has alpha 0, while qRgb() sets alpha 255. A
    // lost entry therefore cannot pass as a colour, not even as black.
    EXPECT_EQ(map.value("grey"), qRgb(128, 128, 128));
    EXPECT_EQ(map.value("gray"), map.value("grey"));
    EXPECT_EQ(map.value("aqua"), qRgb(0, 255, 255));
    EXPECT_EQ(map.value("cyan"), map.value("aqua"));
    // The hash compares case, so the caller has to lower-case the text, as the next check does.
    EXPECT_FALSE(map.contains("Red"));
    EXPECT_EQ(map.value(QStringLiteral("Red").toLower()), qRgb(255, 0, 0));
}

TEST(ReleaseChannels, NumbersAndCase)
{
    const auto &ch = releaseChannels();
    EXPECT_EQ(ch.size(), 6);
    const std::pair<const char *, int> rows[] = {
        {"Dev", 0}, {"Nightly", 1}, {"Alpha", 2}, {"Beta", 3}, {"RC", 4}, {"Release", 5}};
    // The fallback is -1 because 0 is a real channel number: with the default fallback a missing
    // "Dev" would look correct.
    for (auto [name, number] : rows)
        EXPECT_EQ(ch.value(name, -1), number) << name;
    EXPECT_FALSE(ch.contains("rc"));
}

TEST(ThemeKeys, PaletteRolesFollowTheToolkitsRoleNumbers)
{
    const auto roles = themePaletteRoleNames();
    ASSERT_EQ(roles.size(), 21u);
    // The position in the table has to equal the enum value. valueToKey() returns null for a
    // number without an enumerator, which EXPECT_STREQ reports as a mismatch. NoRole sits inside
    // the range at 17, so it needs its own entry or the names after it would shift down by one.
    const QMetaEnum e = QMetaEnum::fromType<QPalette::ColorRole>();
    for (int i = 0; i < 21; ++i)
        EXPECT_STREQ(roles[i], e.valueToKey(i)) << i;
}

TEST(ThemeKeys, WorkspaceColors)
{
    const QStringList names = namesOf(themeWorkspaceColorNames());
    ASSERT_EQ(names.size(), 67);
    EXPECT_EQ(names.first(), "WorkspaceBackground");
    // Positions are sampled across the list because the count alone would miss an insertion
    // balanced by a removal, or two names that changed places. A missing name gives -1.
    EXPECT_EQ(names.indexOf("SelectedNodeSmoothFill"), 15);
    EXPECT_EQ(names.indexOf("Tabs"), 36);
    EXPECT_EQ(names.indexOf("PreviewBackground"), 48);
    EXPECT_EQ(names.indexOf("ImageTraceBackground"), 62);
    EXPECT_EQ(names.last(), "BrandColorLow");
    // indexOf() stops at the first match, so duplicates are caught by the size of the set.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 67);
}

TEST(EditCursors, TableCoversEverySlotButTheArrow)
{
    const auto table = editCursorTable();
    ASSERT_EQ(table.size(), 16u);
    QSet<int> numbers;
    for (const EditCursorEntry &e : table) {
        numbers.insert(e.number);
        // Comparing the two conditions checks both directions: the text slot has no image, and
        // every other row has one.
        EXPECT_EQ(e.image == nullptr, e.number == editCursorTextSlot) << e.number;
    }
    // Sixteen distinct numbers without the arrow's, plus the arrow itself, make up the 17 of
    // editCursorCount.
    EXPECT_EQ(numbers.size(), 16);
    EXPECT_FALSE(numbers.contains(editCursorArrowSlot));
    EXPECT_EQ(editCursorCount, 17);
    EXPECT_EQ(table[8].number, 8);
    EXPECT_EQ(table[8].hotY, 10);
    EXPECT_STREQ(table[13].image, ":/res/icons/TrimCursor.png");
    EXPECT_EQ(table[13].hotX, 11);
}

TEST(CanvasDashPatterns, ShapePensThenCrossHairAndCentreCross)
{
    const auto &p = canvasDashPatterns();
    ASSERT_EQ(p.size(), 7);
    EXPECT_EQ(p[0], (QList<qreal>{20, 20}));
    // QPen reads such a list as dash and gap lengths in turn, so entries have to come in pairs:
    // here one long dash of 7.5 and two short ones of 2.5, each followed by a gap of 2.5.
    EXPECT_EQ(p[2], (QList<qreal>{7.5, 2.5, 2.5, 2.5, 2.5, 2.5}));
    EXPECT_EQ(p[4], (QList<qreal>{3, 1, 1, 1, 1, 1}));
    EXPECT_EQ(p[5], (QList<qreal>{3, 3}));
    EXPECT_EQ(p[6], (QList<qreal>{5, 5}));
}

TEST(MaterialTest, LimitTables)
{
    // The last number is the unit kind: 0 speed, 1 length, 2 kHz, 3 %, 4 ns, 5 none.
    struct Row { float min, max, step; int decimals; float start, end; int unitKind; };
    // The comparison is exact, so these literals have to be the same floats as in the table,
    // without rounding.
    const Row galvo[] = {
        {10, 15000, 50, 0, 100, 1000, 0}, {1, 100, 10, 1, 10, 100, 3},
        {0.0001f, 1, 0.001f, 4, 0.001f, 0.01f, 1}, {1, 100, 1, 0, 1, 10, 5},
        {1, 4000, 5, 1, 10, 100, 2}, {0.05f, 1000, 5, 2, 50, 400, 4}};
    // These rows carry the same unit kinds in the same order as the first five galvo rows (0, 3,
    // 1, 5, 2); the ns row has no counterpart.
    const Row laser[] = {
        {1, 5000, 50, 0, 10, 300, 0}, {1, 100, 10, 1, 10, 100, 3},
        {0.01f, 2, 0.01f, 3, 0.05f, 0.15f, 1}, {1, 100, 1, 0, 1, 10, 5},
        {0.1f, 250, 5, 1, 1, 20, 2}};
    // A failed ASSERT_EQ returns from the lambda alone, so a wrong size in one table stops the
    // indexing there and the other table is still checked.
    auto check = [](std::span<const MaterialTestLimit> table, std::span<const Row> rows) {
        ASSERT_EQ(table.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const MaterialTestLimit &t = table[i];
            const Row &r = rows[i];
            EXPECT_EQ(t.minimum, r.min) << i;
            EXPECT_EQ(t.maximum, r.max) << i;
            EXPECT_EQ(t.step, r.step) << i;
            EXPECT_EQ(t.decimals, r.decimals) << i;
            EXPECT_EQ(t.rangeStart, r.start) << i;
            EXPECT_EQ(t.rangeEnd, r.end) << i;
            EXPECT_EQ(t.unitKind, r.unitKind) << i;
            EXPECT_STREQ(t.name, "") << i;
            // A default range must fit the spin boxes it sets up.
            EXPECT_LE(t.minimum, t.rangeStart) << i;
            EXPECT_LE(t.rangeEnd, t.maximum) << i;
        }
    };
    check(materialTestLimitsGalvo(), galvo);
    check(materialTestLimitsLaser(), laser);
}

TEST(MaterialTest, Names)
{
    const auto &p = materialTestParamNames();
    // QMap::values() walks the keys in ascending order, so the list pins the numbering order as
    // well as the texts.
    EXPECT_EQ(p.values(), (QStringList{"Speed", "Power", "Interval", "Passes", "Frequency", "Q-Pulse"}));
    const auto &f = materialTestFieldNames();
    EXPECT_EQ(f.values(), (QStringList{"Count", "Param", "Min", "Max", "Size", "Center"}));
    EXPECT_EQ(p.firstKey(), 0);
    EXPECT_EQ(f.lastKey(), 5);
}

TEST(GalvoTables, FiberSources)
{
    const auto &names = fiberSourceNames();
    ASSERT_EQ(names.size(), 14);
    EXPECT_EQ(names.value(13), "Orion Laser");
    QStringList offered;
    // Begin and end come from separate calls, which is valid only because the accessor returns a
    // reference to one and the same map. The names are collected in the order of the walk, and the
    // expected list depends on it.
    for (auto it = fiberSourceSupported().cbegin(); it != fiberSourceSupported().cend(); ++it)
        if (it.value())
            offered << names.value(it.key());
    EXPECT_EQ(offered, (QStringList{"RAYCUS", "JPT", "IPG_YLP", "IPG_YLPM"}));
    EXPECT_EQ(fiberSourceSupported().size(), 14);
}

TEST(GalvoTables, ImportMaps)
{
    const auto &fiber = importedFiberSource();
    // The fallback -1 separates "not mapped" from source 0. Imported number 0 becomes 2, which is
    // named IPG_YLP, while imported 2 becomes 0, so the numbers cannot be passed through
    // unchanged.
    EXPECT_EQ(fiber.value(0, -1), 2);
    EXPECT_EQ(fiberSourceNames().value(fiber.value(0, -1)), "IPG_YLP");
    EXPECT_EQ(fiber.value(2, -1), 0);
    EXPECT_EQ(fiber.value(7, -1), 1);
    EXPECT_EQ(fiber.value(6, -1), 7);
    EXPECT_EQ(fiber.value(8, -1), 8);
    EXPECT_EQ(fiber.value(13, -1), 13);
    // 14 lies just past the last imported number and has to stay unmapped.
    EXPECT_EQ(fiber.value(14, -1), -1);
    EXPECT_EQ(fiber.size(), 14);

    const auto &laser = importedLaserType();
    // Imported types are renumbered as well: 3 becomes 1 ("Fiber") and 1 becomes 2 ("UV/YAG").
    EXPECT_EQ(laser.value(3, -1), 1);
    EXPECT_EQ(laserTypeNames().value(laser.value(3, -1)), "Fiber");
    EXPECT_EQ(laser.value(1, -1), 2);
    EXPECT_EQ(laser.value(4, -1), 3);
    EXPECT_EQ(laser.value(5, -1), -1);
    EXPECT_EQ(laserTypeNames().value(2), "UV/YAG");
}

TEST(GalvoTables, ConfigSummaryKeys)
{
    const QStringList &tvk = tvkConfigSummaryKeys();
    ASSERT_EQ(tvk.size(), 44);
    EXPECT_EQ(tvk.indexOf("OCP_PWMTICKPULSEWIDTH"), 30);
    EXPECT_EQ(tvk.last(), "nRedLightOutportLowValid");
    const QStringList &ez = ezcadConfigSummaryKeys();
    ASSERT_EQ(ez.size(), 45);
    EXPECT_EQ(ez.indexOf("REDLIGHTSCALE"), 25);
    EXPECT_EQ(ez.last(), "m_nRedLightOutportLowValid");
    // removeDuplicates() edits the list and returns how many entries it dropped, so it runs on a
    // copy.
    QStringList unique = tvk;
    EXPECT_EQ(unique.removeDuplicates(), 0);
}

TEST(NetworkModulePrefixes, ListAndMatching)
{
    const QStringList prefixes = namesOf(networkModuleMacPrefixes());
    ASSERT_EQ(prefixes.size(), 55);
    // Every prefix with a zero-led second or third octet has its short twin.
    for (const QString &p : prefixes) {
        const QStringList oct = p.split(':');
        ASSERT_EQ(oct.size(), 3) << qPrintable(p);
        // Starts at 1 because the first octet is exempt from the rule.
        for (int i = 1; i < 3; ++i) {
            if (oct[i].startsWith('0')) {
                QStringList shortForm = oct;
                // Drops the leading zero of one octet, so 24:0a:c4 needs 24:a:c4 in the list. Each
                // octet is shortened on its own; a prefix with two such octets gets its fully
                // shortened form checked when its twins have their turn.
                shortForm[i] = oct[i].mid(1);
                EXPECT_TRUE(prefixes.contains(shortForm.join(':'))) << qPrintable(p);
            }
        }
    }
    struct Case { const char *address; bool accepted; };
    // Matching respects case: 24:0a:c4 is accepted but 24:0A:C4 is not, so an address has to
    // arrive in lower case.
    const Case cases[] = {
        {"24:a:c4:12:34:56", true},
        {"24:0a:c4:12:34:56", true},
        {"24:0A:C4:12:34:56", false},
        {"fc:f5:c4:00:00:01", true},
        {"00:11:22:33:44:55", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isNetworkModuleAddress(c.address), c.accepted) << c.address;
}

TEST(CameraProducts, Rows)
{
    const auto rows = cameraProducts();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_STREQ(rows[0].name, "5ze - 66");
    // The nearest float to 4/3, compared exactly; 1.7777778f below is 16/9 in the same way.
    EXPECT_EQ(rows[0].aspect, 1.3333334f);
    EXPECT_EQ(rows[5].fieldWidthPerHeight, 0.825f);
    EXPECT_STREQ(rows[6].name, "8da Z - 85");
    EXPECT_EQ(rows[6].aspect, 1.7777778f);
    EXPECT_EQ(rows[7].aspect, 1.7777778f);
    EXPECT_EQ(rows[8].aspect, 1.3333334f);
    EXPECT_STREQ(rows[9].name, "8zi Z - 120");
    EXPECT_EQ(rows[9].fieldWidthPerHeight, 2.1f);
}

TEST(GCodeCharSets, Contents)
{
    EXPECT_EQ(gcodeLetterChars().size(), 52);
    EXPECT_EQ(gcodeLetterChars(), "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(gcodeIdentifierChars(), "_abcdefghijklmnopqrstuvwxyz");
    // Three leading characters, with the escaped backslash counting as one, plus the 52 letters.
    EXPECT_EQ(gcodeBracketLetterChars().size(), 55);
    EXPECT_EQ(gcodeBracketLetterChars().left(3), QStringLiteral("([\\"));
    EXPECT_EQ(gcodeBracketLetterChars().mid(3), gcodeLetterChars());
}

TEST(SingleConstants, Values)
{
    EXPECT_EQ(productName(), "Vantor");
    EXPECT_EQ(serialPortPrefix(), "COM");
    EXPECT_EQ(appPi, M_PI);
    EXPECT_EQ(defaultProfileKey(), "**default**");
    EXPECT_EQ(defaultProfileName(), "Default");
    EXPECT_EQ(defaultProfileIcon(), "profile_logo");
    EXPECT_EQ(showAtStartKey(), "**ShowAtStart**");
    EXPECT_EQ(bundleTextKeys(), (QStringList{"action", "name", "filename", "source", "group",
                                             "icon", "link-name", "link-filename"}));
    EXPECT_EQ(bundleNumberKeys(), QStringList{"size"});
    EXPECT_EQ(invalidAddressText(), "Invalid IP Address/Hostname");
}

TEST(SingleConstants, BaseStyleSheetNamesItsImages)
{
    const QString &s = mainWindowBaseStyleSheet();
    for (const char *img : {":/res/icons/switch-on-128-g.png", ":/res/icons/switch-off-128-r.png",
                            ":/res/icons/switch-on-128-disabled.png",
                            ":/res/icons/switch-off-128-disabled.png"})
        EXPECT_TRUE(s.contains(img)) << img;
    EXPECT_TRUE(s.contains("min-height: 1.25em"));
    EXPECT_TRUE(s.contains("stop:0.6 rgb(190,50,50)"));
    // Qt rejects a style sheet whose braces do not match. Equal counts catch a lost brace, though
    // not a wrong nesting.
    EXPECT_EQ(s.count('{'), s.count('}'));
}
