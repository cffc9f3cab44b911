/*
 * Runs the backup browser on a temporary settings folder filled with small backup files whose
 * names carry a date stamp. The files have to be written before a browser is built, because its
 * rows are there straight after construction, while the choice of the newest row waits for show().
 * The tests then move through the list by key, context menu and buttons, and read back the row
 * texts, the details pane, selectedPath() and the dialog result. The clipboard is shared by the
 * whole process, so each test starts by putting a known text on it.
 */
#include "ui/dialogs/backups/backupbrowser.h"

#include "model/document/appprefs.h"
#include "model/document/backuphandler.h"
#include "tests/support/settingsfolderguard.h"
#include "tests/support/testfiles.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class BackupBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected sizes, such as "2.00 KiB", are written with a decimal point, so the default
        // locale is pinned before any browser formats its rows.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AppPrefs::openRetryDelayMs = 1;
        // A marker text tells "nothing was copied" apart from "an empty text was copied"; both
        // cases are tested below.
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    }
    void TearDown() override
    {
        // The delay and the default locale are process-wide and outlive the fixture, so they are
        // set back for the tests that run afterwards.
        AppPrefs::openRetryDelayMs = 500;
        QLocale::setDefault(QLocale::c());
    }
    // Returns the full path in the form selectedPath() is compared with, so a test can keep it as
    // the expected value.
    QString backup(const QString &name, const QByteArray &bytes)
    {
        const QString path = handler.folder() + "/" + name;
        writeTestFile(path, bytes);
        return path;
    }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // texts.
    static QStringList rows(const BackupBrowser &browser)
    {
        QStringList out;
        for (int i = 0; i < browser.lstBackups->count(); ++i)
            out << browser.lstBackups->item(i)->text();
        return out;
    }
    static QString details(const BackupBrowser &browser) { return browser.txtBackupDetails->toPlainText(); }
    static QString clipboard() { return QGuiApplication::clipboard()->text(); }
    // Finds a button by its role, not its text. The result is null when no button has the role, so
    // callers that are not sure assert it first.
    static QPushButton *button(const BackupBrowser &browser, QDialogButtonBox::ButtonRole role)
    {
        for (QAbstractButton *b : browser.buttonBox->buttons())
            if (browser.buttonBox->buttonRole(b) == role)
                return qobject_cast<QPushButton *>(b);
        return nullptr;
    }
    // Opens the list's context menu as a right click does and takes the
    // action with this text while it is up.
    static bool menuOpened(BackupBrowser &browser, const QString &action)
    {
        bool opened = false;
        // The timer is queued before the request is emitted because the menu runs its own event
        // loop: the emit returns only once the menu has closed, and the lambda fires inside that
        // loop.
        QTimer::singleShot(0, &browser, [&] {
            QMenu *menu = browser.contextMenu();
            opened = menu->isVisible();
            for (QAction *a : menu->actions())
                if (a->text() == action)
                    menu->setActiveAction(a);
            // Return triggers the active action and closes the menu. If no action had the wanted
            // text the menu may stay up, and closing it below lets the emit return.
            QTest::keyClick(menu, Qt::Key_Return);
            if (menu->isVisible())
                menu->close();
        });
        emit browser.lstBackups->customContextMenuRequested(QPoint(10, 10));
        return opened;
    }

    // The order of these members matters: the guard needs the path of the directory, and the
    // handler is created once the settings folder points there. Destruction runs the other way, so
    // the directory goes last.
    QTemporaryDir dir;
    ScopedSettingsFolder settings{dir.path()};
    PrefsBackupHandler handler;
};

const QByteArray kShop = R"({"DeviceList": [{"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop"}]})";
// The angle brackets in the display name would vanish from the details if the pane read them as
// markup.
const QByteArray kFiber = R"({"DeviceList": [{"Name": "JCZFiber", "Type": "TCP", "DisplayName": "<Fiber>"}]})";

// Takes the expected date text from the handler's own function. The stamp in the name is enough,
// so no file has to exist under it.
QString date(const char *name)
{
    return BackupHandler::backupDate(QFileInfo(name));
}

} // namespace

TEST_F(BackupBrowserTest, TheFormAndItsButtons)
{
    BackupBrowser browser(nullptr, &handler);
    EXPECT_EQ(browser.objectName(), "BackupBrowser");
    EXPECT_EQ(browser.size(), QSize(753, 700));
    EXPECT_EQ(browser.windowTitle(), "Load Preferences Backup");
    EXPECT_EQ(browser.splitter->objectName(), "splitter");
    EXPECT_EQ(browser.splitter->orientation(), Qt::Horizontal);
    EXPECT_FALSE(browser.splitter->childrenCollapsible());
    EXPECT_EQ(browser.splitter->widget(0), browser.lstBackups);
    EXPECT_EQ(browser.splitter->widget(1), browser.txtBackupDetails);
    EXPECT_EQ(browser.lstBackups->objectName(), "lstBackups");
    EXPECT_EQ(browser.txtBackupDetails->objectName(), "txtBackupDetails");
    EXPECT_EQ(browser.lstBackups->minimumWidth(), 300);
    EXPECT_EQ(browser.txtBackupDetails->minimumWidth(), 300);
    EXPECT_EQ(browser.lstBackups->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(browser.lstBackups->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(browser.buttonBox->objectName(), "buttonBox");
    ASSERT_EQ(browser.buttonBox->buttons().size(), 2);
    // Asserted because the next line dereferences the button.
    ASSERT_NE(button(browser, QDialogButtonBox::AcceptRole), nullptr);
    EXPECT_EQ(button(browser, QDialogButtonBox::AcceptRole)->text(), "Load");
    EXPECT_NE(browser.buttonBox->button(QDialogButtonBox::Cancel), nullptr);
    QStringList menu;
    for (const QAction *a : browser.contextMenu()->actions())
        menu << a->text();
    EXPECT_EQ(menu, (QStringList{"Copy Backup Path", "Copy Backup Content"}));

    // The handler is a named variable because it has to outlive the temporary browser that points
    // to it. Its type decides the window title.
    const MachineBackupHandler machine("GUID-1");
    EXPECT_EQ(BackupBrowser(nullptr, &machine).windowTitle(), "Load Machine Settings Backup");
}

TEST_F(BackupBrowserTest, DatedBackupsAreListedAndTheNewestIsShownAtOnce)
{
    const QString oldest = backup("20240131_235959.vtprefs", kShop);
    backup("notes.vtprefs", kShop); // no stamp: never listed
    // 2048 spaces make exactly 2.00 KiB, and since they are no JSON the details must report no
    // devices.
    const QString middle = backup("20240201_080000.vtprefs", QByteArray(2048, ' '));
    // Padded to 1536 bytes, which is 1.50 KiB. JSON allows trailing spaces, so the device in it
    // can still be read.
    const QString newest = backup("20240302_101500.vtprefs", kFiber + QByteArray(1536 - kFiber.size(), ' '));

    BackupBrowser browser(nullptr, &handler);
    // Oldest first. The first file is smaller than 1024 bytes, so its size is given in bytes and
    // not in KiB.
    EXPECT_EQ(rows(browser), (QStringList{date("20240131_235959") + " (" + QString::number(kShop.size()) + " bytes)",
                                          date("20240201_080000") + " (2.00 KiB)",
                                          date("20240302_101500") + " (1.50 KiB)"}));
    EXPECT_EQ(browser.shownBackups().size(), 3);
    EXPECT_EQ(details(browser).trimmed(), "Select any item to the left to view details.");
    EXPECT_TRUE(browser.selectedPath().isEmpty());

    // Shown: the newest is current and described, with no click.
    browser.show();
    // Three rows sorted oldest first put the newest in row 2.
    EXPECT_EQ(browser.lstBackups->currentRow(), 2);
    EXPECT_TRUE(browser.lstBackups->item(2)->isSelected());
    EXPECT_EQ(browser.selectedPath(), newest);
    EXPECT_TRUE(details(browser).contains("Backup Created: " + date("20240302_101500")));
    // The device name is shown as written, not read as markup.
    EXPECT_TRUE(details(browser).contains("JCZFiber (<Fiber>)")) << details(browser).toStdString();

    // The keys move the choice; each row describes its own backup.
    QTest::keyClick(browser.lstBackups, Qt::Key_Up);
    // Up goes from row 2 to row 1, the file of spaces; Home then goes to row 0.
    EXPECT_EQ(browser.selectedPath(), middle);
    EXPECT_TRUE(details(browser).contains("No configured devices found."));
    QTest::keyClick(browser.lstBackups, Qt::Key_Home);
    EXPECT_EQ(browser.selectedPath(), oldest);
    EXPECT_TRUE(details(browser).contains("GRBL (Shop)"));

    // Copy Backup Path and Content name that row's file.
    EXPECT_TRUE(menuOpened(browser, "Copy Backup Path"));
    EXPECT_EQ(clipboard(), oldest);
    EXPECT_TRUE(menuOpened(browser, "Copy Backup Content"));
    EXPECT_EQ(clipboard(), QString::fromUtf8(kShop));

    // Deleted after the list was filled: its content copies as empty text.
    ASSERT_TRUE(QFile::remove(oldest));
    browser.on_CopyContent();
    // The clipboard held the JSON of this backup a moment ago, so the empty text shows that the
    // failed read replaced it.
    EXPECT_EQ(clipboard(), QString());

    button(browser, QDialogButtonBox::AcceptRole)->click();
    EXPECT_EQ(browser.result(), QDialog::Accepted);
    // The path comes from the list and is returned although its file is gone, so whoever opens it
    // must expect the read to fail.
    EXPECT_EQ(browser.selectedPath(), oldest);
}

TEST_F(BackupBrowserTest, NoDatedBackupsListNothingAndChooseNothing)
{
    backup("copy.vtprefs", kShop);
    // The stamp has the right shape but names no real date, so the shape alone must not get a file
    // listed.
    backup("20241301_000000.vtprefs", kShop); // month 13
    BackupBrowser browser(nullptr, &handler);
    browser.show();
    EXPECT_EQ(browser.lstBackups->count(), 0);
    EXPECT_EQ(details(browser).trimmed(), "No valid backups found.");
    EXPECT_TRUE(browser.selectedPath().isEmpty());

    // The menu opens on the empty list; neither copy does anything.
    EXPECT_TRUE(menuOpened(browser, "Copy Backup Path"));
    EXPECT_TRUE(menuOpened(browser, "Copy Backup Content"));
    // With no row chosen the clipboard is left alone, unlike the case of a chosen file that has
    // gone, which copies an empty text.
    EXPECT_EQ(clipboard(), "untouched");

    button(browser, QDialogButtonBox::AcceptRole)->click();
    // Load accepts even with nothing chosen, so a caller has to check selectedPath() for empty as
    // well as the result.
    EXPECT_EQ(browser.result(), QDialog::Accepted);
    EXPECT_TRUE(browser.selectedPath().isEmpty());

    // No folder at all lists nothing either.
    QDir(handler.folder()).removeRecursively();
    EXPECT_EQ(BackupBrowser(nullptr, &handler).lstBackups->count(), 0);
}

TEST_F(BackupBrowserTest, CancelAndClosingReject)
{
    backup("20240131_235959.vtprefs", kShop);
    {
        BackupBrowser browser(nullptr, &handler);
        browser.show();
        // Makes sure a backup is chosen, so the rejection below happens in spite of a valid
        // choice.
        ASSERT_FALSE(browser.selectedPath().isEmpty());
        browser.buttonBox->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(browser.result(), QDialog::Rejected);
        EXPECT_FALSE(browser.isVisible());
    }
    {
        BackupBrowser browser(nullptr, &handler);
        browser.show();
        // The key goes to the list, which has the focus in normal use, and must travel on from
        // there to the dialog.
        QTest::keyClick(browser.lstBackups, Qt::Key_Escape);
        EXPECT_EQ(browser.result(), QDialog::Rejected);
    }
    BackupBrowser browser(nullptr, &handler);
    browser.show();
    browser.close();
    EXPECT_EQ(browser.result(), QDialog::Rejected);
}

// Rendered for a look: rows, details, buttons, nothing cut off.
TEST_F(BackupBrowserTest, RendersOffscreen)
{
    backup("20240131_235959.vtprefs", kShop);
    backup("20240302_101500.vtprefs", kFiber);
    BackupBrowser browser(nullptr, &handler);
    browser.show();
    const QImage image = browser.grab().toImage();
    // A grabbed image is measured in device pixels, so the logical size is scaled by the ratio of
    // the screen.
    EXPECT_EQ(image.size(), QSize(753, 700) * browser.devicePixelRatioF());
    // The picture is written only when the variable names a folder; a normal run leaves no file
    // behind.
    const QString out = qEnvironmentVariable("VT_RENDER_DIR");
    if (!out.isEmpty())
        image.save(out + "/backupbrowser.png");
}
