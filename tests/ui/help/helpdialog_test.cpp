// The help window's form, its tab choice and the about page.

#include "ui/help/helpdialog.h"

#include "app/core/appversion.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

TEST(HelpDialog, ThreeTabsOpenOnTheUsageNotes)
{
    HelpDialog dialog;
    Ui::HelpDialog &ui = *dialog.form();
    EXPECT_EQ(dialog.objectName(), "HelpDialog");
    EXPECT_EQ(dialog.windowTitle(), "Help and Notes");
    EXPECT_EQ(dialog.size(), QSize(545, 674));
    // The "?" button that Qt can put in a dialog's title bar must be off.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    ASSERT_EQ(ui.tabWidget->count(), 3);
    EXPECT_EQ(ui.tabWidget->tabText(0), "Hotkeys");
    EXPECT_EQ(ui.tabWidget->tabText(1), "Usage");
    EXPECT_EQ(ui.tabWidget->tabText(2), "About");
    // The window opens on Usage although Hotkeys is the first tab.
    EXPECT_EQ(dialog.currentTab(), HelpDialog::kNotesTab);
    EXPECT_TRUE(ui.textBrowser_1->toPlainText().startsWith("Hotkeys and Gestures:"));
    EXPECT_TRUE(ui.textBrowser_2->toPlainText().startsWith("General Usage Notes"));
    EXPECT_EQ(ui.buttonBox->standardButtons(), QDialogButtonBox::Ok);
    // About comes first because the window already stands on the notes: showNotesTab() then has a
    // tab to change.
    dialog.showAboutTab();
    EXPECT_EQ(ui.tabWidget->currentWidget(), ui.tb_About);
    dialog.showNotesTab();
    EXPECT_EQ(ui.tabWidget->currentWidget(), ui.tb_Notes);
}

TEST(HelpDialog, TheAboutPageGivesTheBuildTimeInUtc)
{
    const QString page = HelpDialog::aboutPage();
    // The build time by hand: seconds since the epoch in UTC.
    const qint64 seconds = appBuildTime();
    // A day has 86400 seconds. For 90061 seconds, days is 1 and rest is 3661, which gives
    // "1970-01-02 @ 01:01:01".
    const qint64 days = seconds / 86400, rest = seconds % 86400;
    const QDate date = QDate(1970, 1, 1).addDays(days);
    const QString when = date.toString("yyyy-MM-dd") + QString::asprintf(" @ %02d:%02d:%02d", int(rest / 3600),
                                                                           int(rest / 60 % 60), int(rest % 60));
    const QString expected = programTitle().toHtmlEscaped() + "<br><br><b>Built on: </b>" + when + " UTC<br><br>" +
                             "</span></p></body></html>";
    // Just the end of the page is compared; the styling before it is left free.
    EXPECT_TRUE(page.endsWith(expected)) << page.toStdString();
    HelpDialog dialog;
    // The plain text has lost its markup, so this finds the time as the user reads it.
    EXPECT_TRUE(dialog.form()->textBrowser_3->toPlainText().contains(when + " UTC"));
}
