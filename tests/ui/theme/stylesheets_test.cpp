// The style sheets resolved against the bound theme, with the exact texts
// of their templates, colours and font sizes.

#include "ui/theme/stylesheets.h"

#include "ui/theme/core_theme.h"

#include <gtest/gtest.h>

// Without a theme the object answers these lookups with an empty text, accepts a new font size and
// stores nothing. Once a theme is bound, an unknown name is stored, as the rebuild test shows.
TEST(StyleSheets, NothingWithoutATheme)
{
    StyleSheets sheets;
    EXPECT_EQ(sheets.baseFontSize(), 7.0f);
    EXPECT_EQ(sheets.get("LabelStatusInfo"), QString());
    sheets.setBaseFontSize(9);
    EXPECT_EQ(sheets.get("LabelError"), QString());
    EXPECT_TRUE(sheets.resolvedSheets().isEmpty());
}

// The sheets are compared letter for letter, spacing included. Font sizes scale with the base:
// LabelSettingsItemName is 1.5 times it, 10.5 at 7 and 18 at 12, and SettingsGrpBox is 1.1 times
// it, 7.7 and 13.2.
TEST(StyleSheets, SheetsOfClassicLightAtBothBaseSizes)
{
    Core_Theme theme;
    StyleSheets sheets;
    sheets.setTheme(&theme);
    // Nothing here calls updateHash(): binding the theme brings its hash up to date.
    EXPECT_TRUE(theme.isHashValid());
    const struct
    {
        float base;
        const char *name;
        const char *sheet;
    } rows[] = {
        {7, "LabelStatusInfo",
         "QLabel { color : rgba( 0, 0, 0, 255 ); background-color : rgba( 160, 255, 255, 255 ); }"},
        {7, "LabelError", "QLabel { color : rgba( 231, 76, 60, 255 ); }"},
        {7, "LabelStatusNormal",
         "QLabel { color : rgba( 0, 0, 0, 255 ); background-color : rgba( 240, 240, 240, 255 ); }"},
        {7, "LabelLegendMarker", "QLabel { border-style: solid; border-width: 2px; border-radius: 2px; }"},
        {7, "LabelImgPresetMsgWarning", "QLabel {  color : rgba( 231, 76, 60, 255 ); font-size: 12px; }"},
        {7, "KeySeqEditActive",
         "QLineEdit { color: rgba( 0, 0, 0, 255 ); background: rgba( 192, 255, 192, 255 ); border-style: "
         "solid; border-color: rgba( 160, 160, 160, 255 ); border-width: 2px; padding: 1px; }"},
        {7, "LabelSettingsItemName", "QLabel {  font-size: 10.5px; font-weight: bold;  }"},
        {7, "LabelWizardMoveWarning", "QLabel {  font-size: 8.4px; font-weight: bold;  }"},
        {7, "SettingsGrpBox", "QGroupBox {  font-size: 7.7px;  font-weight: bold;}"},
        {7, "ToolButtonSettingsItemSelect",
         "QToolButton {  font-size: 7.7px;  } QToolButton::checked {font-weight: bold; border-style: solid; "
         "border-width: 5px; border-color: rgba( 0, 120, 212, 255 ); }"},
        {12, "LabelSettingsItemName", "QLabel {  font-size: 18px; font-weight: bold;  }"},
        {12, "SettingsGrpBox", "QGroupBox {  font-size: 13.2px;  font-weight: bold;}"},
        {12, "CheckBoxLargeVariant",
         "QCheckBox {  font-size: 14.4px; font-weight: bold;  } QCheckBox::indicator { width: 64px; height: "
         "64px; }"},
        {12, "LabelBold", "QLabel {  font-size: 13.2px;  font-weight: bold;}"},
        {12, "LabelStatusSuccess",
         "QLabel { color : rgba( 0, 0, 0, 255 ); background-color : rgba( 192, 255, 192, 255 ); }"},
    };
    for (const auto &r : rows) {
        sheets.setBaseFontSize(r.base);
        EXPECT_EQ(sheets.get(r.name), r.sheet) << r.base << " " << r.name;
    }
    // More than the names asked for above, so the set is built as a whole. An unknown name among
    // the lookups would add an entry and break this count.
    EXPECT_EQ(sheets.resolvedSheets().size(), 18);
}

TEST(StyleSheets, BaseFontSizesAndRebuilds)
{
    Core_Theme theme;
    StyleSheets sheets;
    sheets.setTheme(&theme);
    sheets.setBaseFontSize(6.5f);
    // 6.5 is not rounded to the nearer 7 but becomes 12, the other base size.
    EXPECT_EQ(sheets.baseFontSize(), 12.0f);
    sheets.setBaseFontSize(7);
    EXPECT_EQ(sheets.baseFontSize(), 7.0f);
    // An unknown name answers empty and stays until the next rebuild.
    EXPECT_EQ(sheets.get("NoSuchSheet"), QString());
    // The unknown name serves as a marker: a rebuild clears the stored sheets, so its absence
    // later shows that one took place.
    EXPECT_TRUE(sheets.resolvedSheets().contains("NoSuchSheet"));
    sheets.setBaseFontSize(7); // the same size: no rebuild
    EXPECT_TRUE(sheets.resolvedSheets().contains("NoSuchSheet"));
    sheets.setBaseFontSize(10);
    EXPECT_FALSE(sheets.resolvedSheets().contains("NoSuchSheet"));
    // The font fragments at 7 and 12, written as the sizes read.
    const struct
    {
        // The factors are 2.5, 2, 1.75, 1.5, 1.2 and 1.1, so H2 is 12.25 at 7 and 21 at 12.
        float base;
        QStringList sizes; // Title, H1 to H5
    } rows[] = {{7, {"17.5", "14", "12.25", "10.5", "8.4", "7.7"}},
                {12, {"30", "24", "21", "18", "14.4", "13.2"}}};
    const QStringList styles = {"Title", "H1", "H2", "H3", "H4", "H5"};
    for (const auto &r : rows) {
        sheets.setBaseFontSize(r.base);
        // The default "?" tells an entry with an empty text from a missing one.
        EXPECT_EQ(sheets.fontStyles().value("Normal", "?"), QString());
        for (int i = 0; i < 6; ++i) {
            // H5, at index 5, is the one style here without bold.
            const QString bold = i < 5 ? " font-weight: bold;" : "";
            EXPECT_EQ(sheets.fontStyles().value(styles[i]), "font-size: " + r.sizes[i] + "px;" + bold)
                << r.base << " " << styles[i].toStdString();
        }
    }
}

// The sheets are bound to the theme object, not to one document. loadBuiltIn() and setName() both
// make the theme's hash stale, and the next get() then rebuilds.
TEST(StyleSheets, ANewDocumentInTheBoundThemeRebuildsOnTheNextGet)
{
    Core_Theme theme;
    StyleSheets sheets;
    sheets.setTheme(&theme);
    const QString light = sheets.get("LabelStatusInfo");
    sheets.get("NoSuchSheet");
    ASSERT_TRUE(theme.loadBuiltIn(true));
    // InfoFill of Classic Dark is 0xFF16A085, which is 22, 160, 133 in decimal.
    EXPECT_EQ(sheets.get("LabelStatusInfo"),
              "QLabel { color : rgba( 0, 0, 0, 255 ); background-color : rgba( 22, 160, 133, 255 ); }");
    EXPECT_NE(sheets.get("LabelStatusInfo"), light);
    EXPECT_FALSE(sheets.resolvedSheets().contains("NoSuchSheet"));
    // Renaming changes the hash too, and so rebuilds.
    sheets.get("NoSuchSheet");
    theme.setName("Renamed");
    // Any lookup will do to set off the rebuild; the sheet it returns is not checked.
    sheets.get("LabelError");
    EXPECT_FALSE(sheets.resolvedSheets().contains("NoSuchSheet"));
}
