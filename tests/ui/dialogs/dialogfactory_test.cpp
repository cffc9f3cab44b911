/*
 * Drives dialogs through makeDialog and execDialog, mostly while a ScriptedDialogs object is in
 * scope, so that a script or a default result answers instead of a user. The script, given for a
 * class name, runs inside execDialog on the very object the caller holds, which is how values it
 * sets can be read afterwards. Scripts and records last as long as that object, while the factory
 * behind it is shared by the whole process. One test runs without scripts and answers from a
 * timer, and the last one sends the translators' page question through a hook into the numeric
 * entry dialog.
 */
#include "ui/dialogs/dialogfactory.h"

#include "io/translatoralert.h"
#include "model/document/backuphandler.h"
#include "ui/dialogs/backups/backupbrowser.h"
#include "ui/wizards/network/bridgediscoverywizard.h"
#include "ui/dialogs/properties/numericentrydialog.h"
#include "ui/dialogs/devices/smalldevicedialogs.h"
#include "ui/galvo/galvodialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(DialogFactory, AScriptedDialogAnswersAndFillsItsResults)
{
    ScriptedDialogs dialogs;
    // The key is plain text and the cast below is unchecked, so the name and the cast type must be
    // changed together.
    dialogs.answer("BridgeDiscoveryWizard", [](QDialog &d) {
        auto &wizard = static_cast<BridgeDiscoveryWizard &>(d);
        EXPECT_TRUE(wizard.scanOnly()); // set by the caller before running
        wizard.setAddress(QStringLiteral("10.0.0.7"));
        return int(QDialog::Accepted);
    });
    auto wizard = makeDialog<BridgeDiscoveryWizard>(nullptr);
    wizard->setScanOnly(true);
    // The spy has to be connected before execDialog, because the signal is emitted during that
    // call.
    QSignalSpy accepted(wizard.get(), &QDialog::accepted);
    EXPECT_EQ(execDialog(*wizard), QDialog::Accepted);
    EXPECT_EQ(wizard->address(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(accepted.count(), 1); // done as after a click
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(dialogs.made(), (QList<QByteArray>{"BridgeDiscoveryWizard"}));
    EXPECT_EQ(dialogs.run(), (QList<QByteArray>{"BridgeDiscoveryWizard"}));
}

TEST(DialogFactory, UnscriptedDialogsAreRejectedWithNothingChosen)
{
    ScriptedDialogs dialogs;
    // Declared before the cases, so it is destroyed after the browser that was given its address.
    const PrefsBackupHandler backups;
    struct Case
    {
        std::unique_ptr<QDialog> dialog;
        int expected;
    };
    Case cases[] = {
        {makeDialog<BackupBrowser>(nullptr, &backups), QDialog::Rejected},
        {makeDialog<TaperWarpDialog>(nullptr), QDialog::Rejected},
        // A real dialog (here a plain one) is never shown in a test either.
        {makeDialog<QDialog>(nullptr), QDialog::Rejected},
        // The real first-device dialog unanswered counts as closed: go back.
        {makeDialog<InitialDeviceDialog>(nullptr), InitialDeviceDialog::AskAgain},
    };
    for (Case &c : cases) {
        EXPECT_EQ(execDialog(*c.dialog), c.expected) << c.dialog->metaObject()->className();
        EXPECT_FALSE(c.dialog->isVisible());
    }
    // These casts rely on the order of the table: the browser must stay at index 0 and the warp
    // dialog at index 1.
    auto *browser = static_cast<BackupBrowser *>(cases[0].dialog.get());
    EXPECT_TRUE(browser->selectedPath().isEmpty());
    auto *warp = static_cast<TaperWarpDialog *>(cases[1].dialog.get());
    EXPECT_EQ(warp->pendingStep(), nullptr);
    EXPECT_EQ(warp->takePendingStep(), nullptr);
}

TEST(DialogFactory, OutsideTestsADialogRunsAsTheUserAnswersIt)
{
    // A ScriptedDialogs still alive here would answer in place of the timer, so the test stops at
    // once.
    ASSERT_FALSE(dialogFactory().scripted());
    auto plain = makeDialog<QDialog>(nullptr);
    bool shown = false;
    // A zero timer fires only when an event loop runs, which here happens inside execDialog. It
    // must be queued first, since execDialog returns only after accept() is called.
    QTimer::singleShot(0, plain.get(), [&] {
        shown = plain->isVisible();
        plain->accept();
    });
    EXPECT_EQ(execDialog(*plain), QDialog::Accepted);
    EXPECT_TRUE(shown);
}

TEST(DialogFactory, LeavingScriptedModeForgetsScriptsAndRecord)
{
    {
        ScriptedDialogs dialogs;
        dialogs.answer("GalvoCorrectionWizard", QDialog::Accepted);
        auto wizard = makeDialog<GalvoCorrectionWizard>(nullptr);
        EXPECT_EQ(execDialog(*wizard), QDialog::Accepted);
    }
    // Leaving the inner scope has emptied the record. The second object starts without scripts, so
    // the same class that gave Accepted above now gives Rejected.
    EXPECT_TRUE(dialogFactory().made.isEmpty());
    ScriptedDialogs again;
    auto wizard = makeDialog<GalvoCorrectionWizard>(nullptr);
    EXPECT_EQ(execDialog(*wizard), QDialog::Rejected);
}

// The translators' page question over the page-number dialog, answered
// through its own spin box and OK button.
TEST(NumericEntryDialog, ThePageQuestionReadsTheChosenPage)
{
    ScriptedDialogs dialogs;
    // Returning entry.result() after the click makes the answer come from the dialog's own OK
    // handling: the page goes in as 1, the script sets 3, and 3 reaches the caller.
    dialogs.answer("NumericEntryDialog", [](QDialog &d) {
        auto &entry = static_cast<NumericEntryDialog &>(d);
        EXPECT_EQ(entry.windowTitle(), QStringLiteral("Import PDF"));
        EXPECT_EQ(entry.lblEntryLabel->text(), QStringLiteral("Page Number (0 to 4): "));
        EXPECT_EQ(entry.sbPageIndex->maximum(), 4);
        EXPECT_EQ(entry.sbPageIndex->value(), 1);
        entry.sbPageIndex->setValue(3);
        entry.buttonBox->button(QDialogButtonBox::Ok)->click();
        return entry.result();
    });
    // The hook outlives this scope unless it is cleared, which the last line of the test does.
    setTranslatorPageQuestionHook([](const QString &title, const QString &label, int minimum, int maximum,
                                     int &value) {
        return askPageWithNumericEntryDialog(nullptr, title, label, minimum, maximum, value);
    });
    int page = 1;
    EXPECT_TRUE(translatorAskPage(QStringLiteral("Import PDF"), QStringLiteral("Page Number (0 to 4): "), 0, 4, page));
    EXPECT_EQ(page, 3);

    // Cancelled: the flag stays off, the value 0, and the caller's page stays.
    dialogs.answer("NumericEntryDialog", QDialog::Rejected);
    // 2 differs from both the earlier 3 and the cancelled dialog's 0, so any write to the page
    // would show.
    page = 2;
    EXPECT_FALSE(translatorAskPage(QStringLiteral("Import PDF"), QString(), 0, 4, page));
    EXPECT_EQ(page, 2);
    // Built on the stack without makeDialog, so execDialog also has to handle a dialog the factory
    // did not create.
    NumericEntryDialog cancelled(nullptr);
    EXPECT_EQ(execDialog(cancelled), QDialog::Rejected);
    EXPECT_FALSE(cancelled.accepted());
    EXPECT_EQ(cancelled.value(), 0);
    setTranslatorPageQuestionHook({});
}

} // namespace
