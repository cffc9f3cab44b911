/*
 * Drives the chooser through its check marks and buttons and watches two things: whether the
 * action button is enabled, and what selected() reports. The same dialog serves export and import;
 * the boolean argument picks the button's text. selected() stays empty until the dialog has been
 * accepted.
 */
#include "ui/dialogs/presets/presetexportchooserdialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// "Photo" and "photo" differ only in case, so a match that ignored case would tick the wrong row
// as well.
const QStringList kNames = {"Photo", "Logo", "photo"};

void tick(PresetExportChooserDialog &d, int row)
{
    // As the user does: a click on the item's check box toggles it.
    QListWidgetItem *item = d.listSelect->item(row);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace

TEST(PresetExportChooser, TheActionButtonNeedsATickedName)
{
    PresetExportChooserDialog d(QStringLiteral("Export Presets"), kNames, true, {});
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Export Presets"));
    ASSERT_NE(d.actionButton, nullptr);
    EXPECT_EQ(d.actionButton->text(), QStringLiteral("Export"));
    EXPECT_EQ(d.buttonBox->buttonRole(d.actionButton), QDialogButtonBox::AcceptRole);
    ASSERT_EQ(d.buttonBox->buttons().size(), 2);
    EXPECT_NE(d.buttonBox->button(QDialogButtonBox::Cancel), nullptr);
    EXPECT_FALSE(d.actionButton->isEnabled());
    tick(d, 1);
    EXPECT_TRUE(d.actionButton->isEnabled());
    tick(d, 1);
    EXPECT_FALSE(d.actionButton->isEnabled());

    QTest::mouseClick(d.pbAll, Qt::LeftButton);
    EXPECT_TRUE(d.actionButton->isEnabled());
    // All ticked every row, so the first Invert leaves none. The second brings all of them back,
    // which gives None something to clear.
    QTest::mouseClick(d.pbInvert, Qt::LeftButton);
    EXPECT_FALSE(d.actionButton->isEnabled()) << "every item was ticked";
    QTest::mouseClick(d.pbInvert, Qt::LeftButton);
    QTest::mouseClick(d.pbNone, Qt::LeftButton);
    EXPECT_FALSE(d.actionButton->isEnabled());
}

TEST(PresetExportChooser, PreselectedNamesAreTickedExactlyAndReportedInListOrder)
{
    // The import case: the names ticked at the start, by exact text.
    PresetExportChooserDialog d(QStringLiteral("Import Presets"), kNames, false, {"photo", "Logo", "Other"});
    EXPECT_EQ(d.actionButton->text(), QStringLiteral("Import"));
    EXPECT_EQ(d.listSelect->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(d.listSelect->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(d.listSelect->item(2)->checkState(), Qt::Checked);
    EXPECT_TRUE(d.listSelect->item(0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(d.actionButton->isEnabled());
    // Two rows are ticked by now, but the result is filled only by accepting.
    EXPECT_TRUE(d.selected().isEmpty());

    QTest::mouseClick(d.actionButton, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The preselection was given as photo, Logo, Other. The result follows the rows instead, 1
    // then 2, and "Other", which has no row, is dropped.
    EXPECT_EQ(d.selected(), (QStringList{"Logo", "photo"}));

    // All preselected: enabled until None.
    PresetExportChooserDialog all(QStringLiteral("Import"), kNames, false, kNames);
    EXPECT_TRUE(all.actionButton->isEnabled());
    QTest::mouseClick(all.pbNone, Qt::LeftButton);
    EXPECT_FALSE(all.actionButton->isEnabled());
}

TEST(PresetExportChooser, AnEmptyListKeepsTheButtonAndReportsNothing)
{
    PresetExportChooserDialog d(QStringLiteral("Export"), {}, true, {"Photo"});
    // With no rows at all the button stays enabled, unlike a list whose rows are all unticked. The
    // preselected "Photo" finds no row and so is not reported.
    EXPECT_TRUE(d.actionButton->isEnabled());
    QTest::mouseClick(d.actionButton, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.selected().isEmpty());
}
