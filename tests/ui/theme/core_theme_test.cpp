// The theme engine on the two built-in documents and on variants of them:
// what loads, what fails and what a failure leaves, names, the content hash
// (against values worked out once by an independent script over the same
// feed and fold), applying, and the start-up choice of theme.

#include "ui/theme/core_theme.h"

#include "app/core/appstate.h"
#include "model/layers/layerpalette.h"
#include "tests/CoreGui/laser/connection/connectionlogcapture.h"
#include "tests/support/paletteguard.h"
#include "tests/support/settingsfolderguard.h"
#include "ui/theme/stylesheets.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// MD5 feed and fold of 14.118 over the documents as shipped, by a python
// script written from the Part (hashlib and struct), not from this code.
constexpr quint64 kClassicLightHash = 0xffffffff25032565ull;
constexpr quint64 kClassicDarkHash = 0x0000000008000863ull;
// The dark document after setName("System"). The name is part of what is hashed, so this differs
// from kClassicDarkHash although no colour changed.
constexpr quint64 kClassicDarkNamedSystemHash = 0x00000000b500b4ffull;

// Gives a parsed, editable copy of a shipped document, so that a test can change one value and
// keep the rest valid. EXPECT is used because ASSERT returns without a value and would not compile
// in a function that returns one.
QJsonObject builtIn(bool dark)
{
    QFile f(dark ? Core_Theme::darkResource() : Core_Theme::lightResource());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

QByteArray bytesOf(const QJsonObject &o)
{
    return QJsonDocument(o).toJson();
}

// A change one level down: o[outer][inner] = value, or removed when value is
// undefined.
void setIn(QJsonObject &o, const QString &outer, const QString &inner, const QJsonValue &value)
{
    // value() hands out a copy, so the edit needs the insert at the end to reach o. A missing
    // outer key reads as an empty object and is created by that insert.
    QJsonObject sub = o.value(outer).toObject();
    if (value.isUndefined())
        sub.remove(inner);
    else
        sub.insert(inner, value);
    o.insert(outer, sub);
}

void setIn(QJsonObject &o, const QString &a, const QString &b, const QString &c, const QJsonValue &value)
{
    QJsonObject outer = o.value(a).toObject();
    setIn(outer, b, c, value);
    o.insert(a, outer);
}

// Packs a colour as 0xAARRGGBB, alpha first, for comparing. An invalid QColor packs to opaque
// black, so a test that expects no colour must ask isValid() instead.
QRgb rgba(const QColor &c)
{
    return c.rgba();
}

} // namespace

// One theme object goes through several loads, so the order matters: the constructor gives Classic
// Light, then the dark document replaces it, then the loop loads both again. Comparing the hash as
// well as samples catches a changed value that no sample covers.
TEST(CoreTheme, BuiltInDocumentsLoadWhole)
{
    Core_Theme theme;
    EXPECT_TRUE(theme.isLoaded());
    EXPECT_EQ(theme.name(), "Classic Light");
    EXPECT_EQ(theme.colorScheme(), 0);
    EXPECT_EQ(theme.computeHash(), kClassicLightHash);
    EXPECT_TRUE(theme.isHashValid());

    ASSERT_TRUE(theme.loadBuiltIn(true));
    EXPECT_EQ(theme.name(), "Classic Dark");
    EXPECT_EQ(theme.description(), "Classic Dark Theme for Vantor and Quivera");
    EXPECT_EQ(theme.colorScheme(), 1);
    EXPECT_EQ(theme.version(), 1);
    EXPECT_TRUE(theme.isReadOnly());
    EXPECT_FALSE(theme.isFlatStyle()); // "FlatMode" is not read
    // A load makes the stored hash stale. computeHash() below works from the current content and
    // gives the right value all the same.
    EXPECT_FALSE(theme.isHashValid());
    EXPECT_EQ(theme.computeHash(), kClassicDarkHash);
    // Samples of the tables, as the built-in theme gives them.
    EXPECT_EQ(rgba(theme.workspaceColor(39)), 0xFF16A085u); // InfoFill
    EXPECT_EQ(rgba(theme.workspaceColor(45)), 0xFFE74C3Cu); // CriticalFill
    EXPECT_EQ(rgba(theme.workspaceColor(51)), 0x81800000u); // PreviewMove
    EXPECT_EQ(rgba(theme.paletteColor(QPalette::Highlight, QPalette::Inactive)), 0xFF1E1E1Eu);
    EXPECT_EQ(rgba(theme.paletteColor(QPalette::PlaceholderText, QPalette::Active)), 0x80FFFFFFu);
    EXPECT_EQ(rgba(theme.paletteColor(QPalette::NoRole, QPalette::Disabled)), 0xFF000000u);
    EXPECT_EQ(rgba(theme.iconColors().color(IconTheme::Question, IconTheme::Selected)), 0xFF0592FFu);
    EXPECT_EQ(rgba(theme.iconColors().color(IconTheme::Base, IconTheme::Normal)), 0x00FFFFFFu);
    theme.setName("System");
    EXPECT_EQ(theme.computeHash(), kClassicDarkNamedSystemHash);

    // Both documents carry the default layer palette, text colours beside.
    for (bool dark : {false, true}) {
        ASSERT_TRUE(theme.loadBuiltIn(dark));
        for (int i = 0; i < kThemeLayerCount; ++i)
            EXPECT_EQ(rgba(theme.layerColors()[size_t(i)]), defaultLayerPaletteRgb()[size_t(i)]) << i;
        EXPECT_EQ(rgba(theme.layerTextColors()[0]), 0xFFFFFFFFu);
        EXPECT_EQ(rgba(theme.layerTextColors()[3]), 0xFF000000u);
        EXPECT_EQ(rgba(theme.layerTextColors()[31]), 0xFFFFFFFFu);
    }
    EXPECT_EQ(rgba(theme.layerColors()[30]), 0xFFF36926u); // orange tool layer
}

// Each row edits a copy of Classic Light and states whether the result still loads. The unedited
// document has colour scheme 0, so a scheme of 1 in the first two rows can come only from the
// edited field.
TEST(CoreTheme, DocumentVariants)
{
    const struct
    {
        const char *what;
        std::function<void(QJsonObject &)> change;
        bool loads;
        // Empty in the rows whose document must fail. Calling an empty std::function throws, hence
        // the test before the call in the loop.
        std::function<void(const Core_Theme &)> check;
    } rows[] = {
        {"'Light' is dark", [](QJsonObject &o) { o["ColorScheme"] = "Light"; }, true,
         [](const Core_Theme &t) { EXPECT_EQ(t.colorScheme(), 1); }},
        {"'DARK' is dark", [](QJsonObject &o) { o["ColorScheme"] = "DARK"; }, true,
         [](const Core_Theme &t) { EXPECT_EQ(t.colorScheme(), 1); }},
        {"FlatStyle read", [](QJsonObject &o) { o["FlatStyle"] = true; }, true,
         [](const Core_Theme &t) { EXPECT_TRUE(t.isFlatStyle()); }},
        {"no ReadOnly", [](QJsonObject &o) { o.remove("ReadOnly"); }, false, nullptr},
        {"no Version", [](QJsonObject &o) { o.remove("Version"); }, false, nullptr},
        {"a fractional Version reads as 0", [](QJsonObject &o) { o["Version"] = 1.5; }, true,
         [](const Core_Theme &t) { EXPECT_EQ(t.version(), 0); }},
        {"a mode may be missing",
         [](QJsonObject &o) { setIn(o, "IconTheme", "Warning", "Selected", QJsonValue::Undefined); }, true,
         [](const Core_Theme &t) {
             // The missing mode takes the value of a default-made IconTheme, while its sibling
             // mode, checked next, still comes from the document.
             EXPECT_EQ(t.iconColors().color(IconTheme::Warning, IconTheme::Selected),
                       IconTheme().color(IconTheme::Warning, IconTheme::Selected));
             EXPECT_EQ(rgba(t.iconColors().color(IconTheme::Warning, IconTheme::Normal)), 0xFFDB9B11u);
         }},
        {"a role may not", [](QJsonObject &o) { setIn(o, "IconTheme", "Success", QJsonValue::Undefined); },
         false, nullptr},
        {"31 layers",
         [](QJsonObject &o) {
             QJsonArray a = o["Workspace"].toObject()["LayerColors"].toArray();
             a.removeLast();
             setIn(o, "Workspace", "LayerColors", a);
         },
         false, nullptr},
        {"33 layers",
         [](QJsonObject &o) {
             QJsonArray a = o["Workspace"].toObject()["LayerColors"].toArray();
             // The extra entry is a well-formed colour, so the count of 33 is the one thing that
             // can make this load fail.
             a.append("#FF000000");
             setIn(o, "Workspace", "LayerColors", a);
         },
         false, nullptr},
        {"no layer text colours",
         [](QJsonObject &o) { setIn(o, "Workspace", "LayerTextColors", QJsonValue::Undefined); }, false, nullptr},
        {"a workspace role missing",
         [](QJsonObject &o) { setIn(o, "Workspace", "BrandColorLow", QJsonValue::Undefined); }, false, nullptr},
        {"colour forms",
         [](QJsonObject &o) {
             // Eight digits are read as #AARRGGBB, so this is half-transparent red; six digits and
             // a colour name give opaque red. A text that is no colour and a plain number both
             // leave an invalid colour without failing the load.
             setIn(o, "Workspace", "InfoFill", "#80FF0000");
             setIn(o, "Workspace", "InfoLine", "#FF0000");
             setIn(o, "Workspace", "WarningFill", "red");
             setIn(o, "Workspace", "WarningLine", "banana");
             setIn(o, "Workspace", "Tabs", 12);
         },
         true,
         [](const Core_Theme &t) {
             // The numbers are workspace role indices: 39 InfoFill, 38 InfoLine, 43 WarningFill,
             // 42 WarningLine, 36 Tabs.
             EXPECT_EQ(rgba(t.workspaceColor(39)), 0x80FF0000u);
             EXPECT_EQ(rgba(t.workspaceColor(38)), 0xFFFF0000u);
             EXPECT_EQ(rgba(t.workspaceColor(43)), 0xFFFF0000u);
             EXPECT_FALSE(t.workspaceColor(42).isValid());
             EXPECT_FALSE(t.workspaceColor(36).isValid());
         }},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        QJsonObject doc = builtIn(false);
        r.change(doc);
        Core_Theme theme;
        EXPECT_EQ(theme._deserializeTheme(bytesOf(doc)), r.loads);
        if (r.check)
            r.check(theme);
    }
}

// Shows how far a refused document gets. The object holds Classic Dark, then reads a light
// document with other header values and one palette entry missing. The header values are taken
// over, while the colours and the stored hash stay those of Classic Dark, so the return value or
// isLoaded() has to be checked before the object is used.
TEST(CoreTheme, AFailedDocumentLeavesOnlyItsHeaderFields)
{
    // apply() changes the palette of the whole application, which outlives this test. Declared
    // first, the guard is destroyed last, after the theme.
    const PaletteGuard palette;
    Core_Theme theme;
    ASSERT_TRUE(theme.loadBuiltIn(true));
    theme.apply();
    const quint64 darkHash = theme.hash();

    QJsonObject doc = builtIn(false);
    doc["Name"] = "Half";
    doc["Description"] = "half read";
    doc["Version"] = 7;
    doc["ReadOnly"] = false;
    doc["FlatStyle"] = true;
    // This is the edit that makes the load fail: a palette role needs its Inactive entry, whereas
    // a missing icon mode is filled from the defaults.
    setIn(doc, "Palette", "ToolTipText", "Inactive", QJsonValue::Undefined);
    QTemporaryDir dir;
    const QString path = dir.filePath("half.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytesOf(doc));
    f.close();

    EXPECT_FALSE(theme.loadFromFile(path));
    EXPECT_FALSE(theme.isLoaded());
    EXPECT_EQ(theme.name(), "Half");
    EXPECT_EQ(theme.description(), "half read");
    EXPECT_EQ(theme.version(), 7);
    EXPECT_EQ(theme.colorScheme(), 0);
    EXPECT_FALSE(theme.isReadOnly());
    EXPECT_TRUE(theme.isFlatStyle());
    // Still Classic Dark's colours.
    EXPECT_EQ(rgba(theme.paletteColor(QPalette::Window, QPalette::Active)), 0xFF1E1E1Eu);
    EXPECT_EQ(rgba(theme.workspaceColor(0)), 0xFF1E1E1Eu);
    EXPECT_EQ(rgba(theme.iconColors().color(IconTheme::Foreground, IconTheme::Normal)), 0xFFF2F2F2u);
    // hash() returns the stored value without working it out again; computeHash() would take in
    // the new name.
    EXPECT_EQ(theme.hash(), darkHash);

    EXPECT_FALSE(theme.loadFromFile(QString()));
    EXPECT_FALSE(theme.loadFromFile(dir.filePath("none.json")));
    EXPECT_FALSE(theme._deserializeTheme("{ \"Version\": 1, "));
}

// A constructor cannot return a failure, so a path that does not load ends in a loaded Classic
// Light. A caller that needs to know the difference can use loadFromFile().
TEST(CoreTheme, PathConstructorFallsBackToClassicLight)
{
    QTemporaryDir dir;
    Core_Theme missing(dir.filePath("gone.json"));
    EXPECT_TRUE(missing.isLoaded());
    EXPECT_EQ(missing.name(), "Classic Light");

    // Built on the dark document under a name of its own, so neither name nor scheme could come
    // from the fallback.
    QJsonObject doc = builtIn(true);
    doc["Name"] = "Night Shift";
    QFile f(dir.filePath("night.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytesOf(doc));
    f.close();
    Core_Theme night(dir.filePath("night.json"));
    EXPECT_EQ(night.name(), "Night Shift");
    EXPECT_EQ(night.colorScheme(), 1);
}

// setName() trims the text before storing it: spaces go, dots go from both ends and ü goes, while
// digits, underscore, hyphen and parentheses stay. So " .Dark Mode. " ends as DarkMode, and a text
// of dots and spaces ends as an empty name.
TEST(CoreTheme, Names)
{
    const struct
    {
        const char *text;
        const char *name;
    } rows[] = {
        {" .Dark Mode. ", "DarkMode"}, {"A", "A"}, {"My Theme (2).", "MyTheme(2)"},
        {"..x..", "x"},                {"System", "System"}, {"Grün_1-2", "Grn_1-2"},
        {". . .", ""},
    };
    for (const auto &r : rows) {
        Core_Theme theme;
        // Makes the hash valid first; otherwise the check after setName() could pass without
        // showing that renaming invalidates it.
        theme.updateHash();
        theme.setName(QString::fromUtf8(r.text));
        EXPECT_EQ(theme.name(), QString::fromUtf8(r.name)) << r.text;
        EXPECT_FALSE(theme.isHashValid());
    }
    Core_Theme theme;
    theme.updateHash();
    // A null string is ignored, so the name and the valid hash both stay. In contrast, ". . ." is
    // accepted and leaves an empty name.
    theme.setName(QString());
    EXPECT_EQ(theme.name(), "Classic Light");
    EXPECT_TRUE(theme.isHashValid());
}

TEST(CoreTheme, HashFollowsTheContent)
{
    QJsonObject doc = builtIn(false);
    Core_Theme a, b;
    ASSERT_TRUE(a._deserializeTheme(bytesOf(doc)));
    ASSERT_TRUE(b._deserializeTheme(bytesOf(doc)));
    EXPECT_EQ(a.computeHash(), b.computeHash());
    setIn(doc, "Workspace", "ImageTraceLine", "#FFFF00FE");
    ASSERT_TRUE(b._deserializeTheme(bytesOf(doc)));
    EXPECT_NE(a.computeHash(), b.computeHash());

    LogCapture log;
    a.computeHash();
    // The whole list is compared in order, so an added, dropped or moved log line fails here.
    // These lines are written without setVerbose(true).
    EXPECT_EQ(log.lines(), (QStringList{"Generating Hash", " - Theme Info Added", " - Theme Layers Added",
                                        " - Theme Layers Added", " - Theme Icons Added",
                                        " - Theme QPalette Added"}));
}

// Besides setting the application palette, apply() marks the theme as applied and brings the
// stored hash up to date without a separate updateHash().
TEST(CoreTheme, ApplySetsTheApplicationPalette)
{
    const PaletteGuard palette;
    Core_Theme theme;
    ASSERT_TRUE(theme.loadBuiltIn(true));
    EXPECT_FALSE(theme.isApplied());
    theme.apply();
    EXPECT_TRUE(theme.isApplied());
    EXPECT_TRUE(theme.isHashValid());
    EXPECT_EQ(theme.hash(), kClassicDarkHash);
    EXPECT_EQ(rgba(QApplication::palette().color(QPalette::Active, QPalette::Window)), 0xFF1E1E1Eu);
    EXPECT_EQ(rgba(QApplication::palette().color(QPalette::Disabled, QPalette::Text)), 0xFF9D9D9Du);
    ASSERT_TRUE(theme.loadBuiltIn(false));
    EXPECT_FALSE(theme.isApplied()); // a new load is not applied yet
}

// The same short document is first refused in silence, then with setVerbose(true), where the last
// lines written give the reason.
TEST(CoreTheme, VerboseDiagnosticsOnlyWhenAskedFor)
{
    QJsonObject doc = builtIn(false);
    QJsonArray layers = doc["Workspace"].toObject()["LayerColors"].toArray();
    layers.removeLast();
    setIn(doc, "Workspace", "LayerColors", layers);
    {
        LogCapture log;
        Core_Theme theme; // its own load is quiet too
        EXPECT_FALSE(theme._deserializeTheme(bytesOf(doc)));
        EXPECT_TRUE(log.lines().isEmpty());
    }
    const struct
    {
        QByteArray bytes;
        QStringList lines; // the last lines written, in order
    } rows[] = {
        {bytesOf(doc),
         {"Workspace Layer count mismatch:\tExpected:  32Found:  31",
          "\tCore_Theme::_deserializeTheme.Workspace Deserialisation Error"}},
        {"{\"Version\": 1}", {"\tCore_Theme::_deserializeTheme.Missing Name"}},
        {"{\"a\": 1", {"\tCore_Theme::_deserializeTheme.Json Parse Error", "\t\t\t - Termination By Number"}},
        {"{\"a\": \"x\",", {"\tCore_Theme::_deserializeTheme.Json Parse Error", "\t\t\t - Unterminated Object"}},
        {"{\"a\" 1}", {"\tCore_Theme::_deserializeTheme.Json Parse Error", "\t\t\t - Missing Name Separator"}},
        {"{} x", {"\tCore_Theme::_deserializeTheme.Json Parse Error", "\t\t\t - Garbage At End"}},
    };
    for (const auto &r : rows) {
        Core_Theme theme;
        theme.setVerbose(true);
        // Opened after construction, so the lines come from the failing load alone.
        LogCapture log;
        EXPECT_FALSE(theme._deserializeTheme(r.bytes));
        const QStringList lines = log.lines();
        // Stops here if too few lines came, because mid() below would get a negative start. With 5
        // lines written and 2 expected, mid(3) takes the last two.
        ASSERT_GE(lines.size(), r.lines.size());
        EXPECT_EQ(lines.mid(lines.size() - r.lines.size()), r.lines) << r.bytes.left(30).toStdString();
    }
    QJsonObject noRole = builtIn(false);
    setIn(noRole, "IconTheme", "Critical", QJsonValue::Undefined);
    Core_Theme theme;
    theme.setVerbose(true);
    LogCapture log;
    EXPECT_FALSE(theme._deserializeTheme(bytesOf(noRole)));
    EXPECT_TRUE(log.lines().contains("\tCore_Theme::_deserializeTheme. Name = Classic Light"));
    EXPECT_TRUE(log.lines().contains("Created Col from - #FFDB9B11"));
    EXPECT_EQ(log.lines().mid(log.lines().size() - 2),
              (QStringList{"\t\t\t - Missing IconTheme role name - Critical",
                           "\tCore_Theme::_deserializeTheme.Icon Theme Deserialization Error"}));
}

// A default IconTheme already has its colours. Reads and writes guard the mode differently: a read
// with a mode out of range gives the Base/Active colour whatever role was asked, and such a write
// is dropped and leaves the changed flag alone.
TEST(IconThemeRecord, DefaultsAndGuards)
{
    IconTheme icons;
    EXPECT_EQ(rgba(icons.color(IconTheme::Question, IconTheme::Normal)), 0xFF170000u);
    EXPECT_EQ(rgba(icons.color(IconTheme::Question, IconTheme::Disabled)), 0xFF333388u);
    EXPECT_EQ(rgba(icons.color(IconTheme::Foreground, IconTheme::Disabled)), 0xFF666666u);
    EXPECT_EQ(rgba(icons.color(IconTheme::Success, IconTheme::Active)), 0xFF00B61Du);
    icons.setColor(IconTheme::Base, IconTheme::Active, QColor(1, 2, 3));
    EXPECT_TRUE(icons.isChanged());
    EXPECT_EQ(icons.color(IconTheme::Critical, 4), QColor(1, 2, 3));
    EXPECT_EQ(icons.color(IconTheme::Critical, -1), QColor(1, 2, 3));
    IconTheme other;
    other.setColor(IconTheme::Info, 4, Qt::red);
    EXPECT_FALSE(other.isChanged());
}

// Start-up takes the document whose path stands in themes/theme.ini. With no such file, or with a
// document that does not load, it takes the built-in theme for the system's light or dark setting
// and names it System, unlike the path constructor, which ends in Classic Light.
TEST(CoreTheme, StartUpTakesTheChosenDocumentElseTheSystemsBuiltIn)
{
    const PaletteGuard palette;
    // Declared before the folder guard, so the guard is destroyed while the directory still
    // exists.
    QTemporaryDir root;
    const ScopedSettingsFolder folder(root.path());
    ASSERT_TRUE(QDir(root.path()).mkpath("themes"));
    const QString ini = root.path() + "/themes/theme.ini";
    const QString user = root.path() + "/themes/Ocean.json";
    QJsonObject doc = builtIn(false);
    doc["Name"] = "Ocean";
    setIn(doc, "Palette", "Window", "Active", "#FF102030");
    QFile f(user);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytesOf(doc));
    f.close();
    auto writeIni = [&](const QByteArray &bytes) {
        QFile i(ini);
        ASSERT_TRUE(i.open(QIODevice::WriteOnly));
        i.write(bytes);
    };

    {
        writeIni(user.toUtf8());
        Core_Theme theme;
        StyleSheets sheets;
        // true stands for a dark system, yet the light-based Ocean is expected: the user's choice
        // comes before the system setting.
        applyStartupTheme(theme, sheets, true);
        EXPECT_TRUE(theme.isApplied());
        EXPECT_EQ(theme.name(), "Ocean");
        EXPECT_EQ(rgba(QApplication::palette().color(QPalette::Active, QPalette::Window)), 0xFF102030u);
        // The sheets keep a pointer to the theme, so the theme is declared first and outlives
        // them.
        EXPECT_EQ(sheets.theme(), &theme);
        EXPECT_EQ(sheets.get("LabelStatusNormal"),
                  "QLabel { color : rgba( 0, 0, 0, 255 ); background-color : rgba( 16, 32, 48, 255 ); }");
    }
    const struct
    {
        const char *what;
        std::function<void()> prepare;
        bool dark;
    } rows[] = {
        {"no theme.ini, dark system", [&] { QFile::remove(ini); }, true},
        {"no theme.ini, light system", [&] { QFile::remove(ini); }, false},
        {"a broken document", [&] {
             // Valid JSON but without a name, so the document is refused although theme.ini and
             // the file it points to both exist.
             QFile b(root.path() + "/themes/broken.json");
             ASSERT_TRUE(b.open(QIODevice::WriteOnly));
             b.write("{ \"Version\": 1 }");
             b.close();
             writeIni(b.fileName().toUtf8());
         },
         true},
    };
    // The order of the rows matters: theme.ini is still there from the block above until the first
    // row removes it, and the last row writes it anew.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        r.prepare();
        Core_Theme theme;
        StyleSheets sheets;
        applyStartupTheme(theme, sheets, r.dark);
        EXPECT_TRUE(theme.isApplied());
        EXPECT_EQ(theme.name(), "System");
        EXPECT_EQ(theme.colorScheme(), r.dark ? 1 : 0);
        EXPECT_EQ(sheets.theme(), &theme);
    }
}
