/*
 * Runs two dialogs as really exposed windows. The first test captures the debug output and follows
 * one dialog from construction through two shows to its destruction. The second checks the dialog
 * derived from it: its class identity, the geometry of its form, and that each of its two buttons
 * hides it with the matching result.
 */
#include "ui/dialogs/modelessdialog.h"
#include "ui/dialogs/modelesstest.h"

#include "tests/model/shapes/shapetestsupport.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

TEST(ModelessDialog, EveryShowAndTheDestructionAreLogged)
{
    QWidget owner;
    DebugCapture log;
    auto dialog = std::make_unique<ModelessDialog>(&owner);
    EXPECT_EQ(dialog->parentWidget(), &owner);
    // Construction alone must log nothing; the capture is already running when the dialog is made,
    // so a line from the constructor would show here.
    EXPECT_TRUE(log.lines().isEmpty());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->hide();
    dialog->show();
    EXPECT_EQ(log.lines(), (QStringList{"ModelessDialog Show", "ModelessDialog Show"}));
    dialog.reset();
    EXPECT_EQ(log.lines().last(), "ModelessDialog Destroy");
    // Two shows and one destruction make three, so the hide() in between wrote no line.
    EXPECT_EQ(log.lines().size(), 3);
}

TEST(ModelessTest, TheFormAndItsTwoButtons)
{
    ModelessTest dialog;
    EXPECT_STREQ(dialog.metaObject()->className(), "ModelessTest");
    EXPECT_NE(dialog.qt_metacast("ModelessTest"), nullptr);
    EXPECT_NE(qobject_cast<ModelessDialog *>(&dialog), nullptr);
    EXPECT_EQ(dialog.objectName(), "ModelessTest");
    EXPECT_EQ(dialog.windowTitle(), "Dialog");
    EXPECT_EQ(dialog.size(), QSize(400, 300));
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->geometry(), QRect(30, 240, 341, 32));
    EXPECT_EQ(box->orientation(), Qt::Horizontal);
    EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    const struct
    {
        QDialogButtonBox::StandardButton button;
        int result;
    } cases[] = {{QDialogButtonBox::Ok, QDialog::Accepted}, {QDialogButtonBox::Cancel, QDialog::Rejected}};
    for (const auto &c : cases) {
        // The click of the pass before hid the dialog, so each pass shows it again.
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(box->button(c.button), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.result);
    }
}
