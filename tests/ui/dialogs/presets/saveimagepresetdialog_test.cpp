/*
 * Checks the dialog that names an image preset and picks the fields to store in it. setup() comes
 * first and supplies the proposed name, the ticked fields and the two lists of taken names. From
 * then on each change of the name or of a check box renews the message, its style and the state of
 * Save. Accepting fills presetName() and fields(), and another setup() empties them again. The
 * last test pins the field numbers, keys and captions.
 */
#include "ui/dialogs/presets/saveimagepresetdialog.h"

#include "app/core/appstate.h"
#include "ui/theme/core_theme.h"
#include "ui/theme/stylesheets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QStringList kBuiltIn = {"Photo", "Line Art"};
const QStringList kUser = {"Mine"};

// Lends the global state a StyleSheets object with a theme for the length of one test. The dialog
// is a member, so it is built before SetUp() runs and its constructor still sees the earlier
// styleSheets pointer. Members are destroyed in reverse order: the dialog goes before the sheets,
// and the sheets before the theme they point to.
class SaveImagePreset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = appState().styleSheets;
        sheets.setTheme(&theme);
        appState().styleSheets = &sheets;
    }
    void TearDown() override { appState().styleSheets = saved; }

    QPushButton *save() const { return dialog.buttonBox->button(QDialogButtonBox::Save); }
    bool warningStyle() { return dialog.txtWarning->styleSheet() == sheets.get("LabelImgPresetMsgWarning"); }
    bool normalStyle() { return dialog.txtWarning->styleSheet() == sheets.get("LabelImgPresetMsgNormal"); }
    // Typing goes through key events as a user's would. An empty name sends no key at all, so
    // clear() alone has to leave the field empty.
    void typeName(const QString &name)
    {
        dialog.txtName->clear();
        QTest::keyClicks(dialog.txtName, name);
    }

    Core_Theme theme;
    StyleSheets sheets;
    StyleSheets *saved = nullptr;
    SaveImagePresetDialog dialog;
};

} // namespace

TEST_F(SaveImagePreset, TheNameAndTheFieldsAreCheckedAsTheyChange)
{
    // Were this sheet empty, warningStyle() would also hold for a label that was never styled.
    ASSERT_FALSE(sheets.get("LabelImgPresetMsgWarning").isEmpty());
    EXPECT_EQ(dialog.txtWarning->text(), QStringLiteral("Warning Status"));
    dialog.setup(QString(), {}, kBuiltIn, kUser);

    // The rows show the order of the checks. An empty name is reported before missing fields;
    // "Mine" without a field gets the overwrite note, yet Save stays disabled. Built-in names are
    // compared with case, so "Photo" is refused and "photo" passes. Three blanks count as a name.
    const struct
    {
        const char *name;
        bool ticked;
        const char *message;
        bool saveEnabled;
    } cases[] = {
        {"", false, "You must provide a preset name to save!", false},
        {"Mine", false, "Note: A preset with this name already exists. Saving will overwrite that preset.", false},
        {"New", false, "You must select at least one preset field to save!", false},
        {"", true, "You must provide a preset name to save!", false},
        {"Photo", true, "You cannot use the same name as a built-in preset!", false},
        {"photo", true, "", true},
        {"   ", true, "", true},
        {"Mine", true, "Note: A preset with this name already exists. Saving will overwrite that preset.", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.ticked);
        // click() toggles, so it is used only when the box differs from the row. That happens
        // once, at the fourth row.
        if (dialog.cbGamma->isChecked() != c.ticked)
            dialog.cbGamma->click();
        typeName(QString::fromLatin1(c.name));
        EXPECT_EQ(dialog.txtWarning->text(), QString::fromLatin1(c.message));
        EXPECT_EQ(save()->isEnabled(), c.saveEnabled);
        // The style goes with the state of Save, not with the text: the overwrite note has the
        // warning style while no field is ticked and the normal style once one is.
        EXPECT_TRUE(c.saveEnabled ? normalStyle() : warningStyle());
    }
}

TEST_F(SaveImagePreset, AllNoneAndInvertRevalidateAndAcceptanceReportsTheTickedFields)
{
    // 42 is no field number, as those run from 0 to 9; it must not keep the two real ones from
    // being ticked.
    dialog.setup(QStringLiteral("Proposed"), {SaveImagePresetDialog::Gamma, SaveImagePresetDialog::ImgMode, 42},
                 kBuiltIn, kUser);
    EXPECT_EQ(dialog.txtName->text(), QStringLiteral("Proposed"));
    EXPECT_TRUE(dialog.cbGamma->isChecked());
    EXPECT_TRUE(dialog.cbImgMode->isChecked());
    EXPECT_TRUE(save()->isEnabled());

    QTest::mouseClick(dialog.pbNone, Qt::LeftButton);
    EXPECT_FALSE(save()->isEnabled());
    EXPECT_EQ(dialog.txtWarning->text(), QStringLiteral("You must select at least one preset field to save!"));
    QTest::mouseClick(dialog.pbAll, Qt::LeftButton);
    EXPECT_TRUE(save()->isEnabled());
    QTest::mouseClick(dialog.pbInvert, Qt::LeftButton);
    // All followed by Invert leaves nothing ticked, so the three clicks below start from an empty
    // set. The two Inverts after them cancel out.
    EXPECT_FALSE(save()->isEnabled());
    dialog.cbContrast->click();
    dialog.cbNegative->click();
    dialog.cbEnhanceAmount->click();
    QTest::mouseClick(dialog.pbInvert, Qt::LeftButton);
    QTest::mouseClick(dialog.pbInvert, Qt::LeftButton);
    ASSERT_TRUE(save()->isEnabled());

    QTest::mouseClick(save(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.presetName(), QStringLiteral("Proposed"));
    // The boxes were clicked as Contrast, Negative, EnhanceAmount. The result comes in order of
    // the field numbers instead: 1, 5, 8.
    EXPECT_EQ(dialog.fields(), (QList<int>{SaveImagePresetDialog::Negative, SaveImagePresetDialog::Contrast,
                                           SaveImagePresetDialog::EnhanceAmount}));

    // A new setup starts from nothing, the proposed name only when given.
    dialog.setup(QString(), {}, kBuiltIn, kUser);
    EXPECT_TRUE(dialog.txtName->text().isEmpty());
    // This dialog was accepted a moment ago, so setup() has to clear the stored results as well as
    // the controls.
    EXPECT_TRUE(dialog.presetName().isEmpty());
    EXPECT_TRUE(dialog.fields().isEmpty());
    EXPECT_FALSE(dialog.cbNegative->isChecked());
}

TEST_F(SaveImagePreset, TheFieldNumbersAndKeysAreThePresetFiles)
{
    const QMetaEnum fields = QMetaEnum::fromType<SaveImagePresetDialog::ImagePresetField>();
    // A row's index is the number its key must have, so the order of the rows matters: "Contrast"
    // stands at index 5 and must give 5.
    const struct
    {
        const char *key;
        QCheckBox *box;
        const char *text;
    } rows[] = {
        {"ImgMode", dialog.cbImgMode, "Image Mode"},
        {"Negative", dialog.cbNegative, "Negative Image"},
        {"HalftoneCells", dialog.cbHalftoneCells, "Cells per Inch"},
        {"HalftoneAngle", dialog.cbHalftoneAngle, "Halftone Angle"},
        {"ImgInterval", dialog.cbImgInterval, "Line Interval / DPI"},
        {"Contrast", dialog.cbContrast, "Contrast"},
        {"EnhanceRadius", dialog.cbEnhanceRadius, "Enhance Radius"},
        {"Brightness", dialog.cbBrightness, "Brightness"},
        {"EnhanceAmount", dialog.cbEnhanceAmount, "Enhance Amount"},
        {"Gamma", dialog.cbGamma, "Gamma"},
    };
    // The loop visits exactly ten rows; this stops the test when a field is added to the enum
    // without a row here.
    ASSERT_EQ(fields.keyCount(), 10);
    for (int value = 0; value < 10; ++value) {
        // keyToValue() gives -1 for an unknown key, so a renamed field fails at its own row.
        EXPECT_EQ(fields.keyToValue(rows[value].key), value);
        EXPECT_EQ(rows[value].box->text(), QString::fromLatin1(rows[value].text));
    }
    EXPECT_EQ(dialog.allFields(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Image Preset"));
}
