/*
 * Checks the key sequence field that changes its style sheet with the focus, on itself and on the
 * line edit inside it. The fixture installs its own style sheets in appState(), where the field
 * gets them, and puts the old ones back afterwards. Focus moves between two fields in a shown
 * window, and a last test types a chord to show that recording still works.
 */
#include "ui/widgets/qkeysequenceeditcustom.h"

#include "app/core/appstate.h"
#include "ui/theme/core_theme.h"
#include "ui/theme/stylesheets.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class KeySequenceField : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = appState().styleSheets;
        // The theme is set before the sheets are installed, so a field created later finds them
        // filled.
        sheets.setTheme(&theme);
        appState().styleSheets = &sheets;
    }
    void TearDown() override { appState().styleSheets = saved; }

    // Handles pending events too, so the restyling is done by the time the caller checks it.
    void focusTo(QWidget *w)
    {
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    Core_Theme theme;
    StyleSheets sheets;
    StyleSheets *saved = nullptr;
};

} // namespace

TEST_F(KeySequenceField, TheFocusSwitchesTheSheetOnTheFieldAndItsLineEdit)
{
    const QString inactive = sheets.get("KeySeqEditInactive");
    const QString active = sheets.get("KeySeqEditActive");
    ASSERT_FALSE(inactive.isEmpty());
    // If both sheets were the same, the checks below could not tell a switch from no change.
    ASSERT_NE(inactive, active);

    QWidget window;
    // The other field first, so it takes the window's first focus.
    auto *other = new QLineEdit(&window);
    auto *field = new QKeySequenceEditCustom(&window);
    field->move(0, 60);
    QLineEdit *inner = field->lineEdit();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->objectName(), "qt_keysequenceedit_lineedit");
    EXPECT_EQ(field->styleSheet(), inactive);
    EXPECT_EQ(inner->styleSheet(), inactive);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(field->styleSheet(), inactive);

    // The second round shows that the switch still works after a full cycle.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        focusTo(field);
        EXPECT_EQ(field->styleSheet(), active);
        EXPECT_EQ(inner->styleSheet(), active);
        focusTo(other);
        EXPECT_EQ(field->styleSheet(), inactive);
        EXPECT_EQ(inner->styleSheet(), inactive);
    }

    // Another theme shows at the next focus change, not before.
    Core_Theme dark;
    ASSERT_TRUE(dark.loadBuiltIn(true));
    sheets.setTheme(&dark);
    sheets.rebuild();
    const QString darkActive = sheets.get("KeySeqEditActive");
    ASSERT_NE(darkActive, active);
    // Rebuilding the sheets does not reach the field: it keeps the old text until the focus comes
    // back.
    EXPECT_EQ(field->styleSheet(), inactive);
    focusTo(field);
    EXPECT_EQ(field->styleSheet(), darkActive);
    EXPECT_EQ(inner->styleSheet(), darkActive);
}

// Typing into the field still records the chord: the restyling handlers
// leave recording to the base class.
TEST_F(KeySequenceField, KeysTypedIntoTheFieldBecomeItsSequence)
{
    QKeySequenceEditCustom field;
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(field.keySequence(), QKeySequence("Ctrl+K"));
}
