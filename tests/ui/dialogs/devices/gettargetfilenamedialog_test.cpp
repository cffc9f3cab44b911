// The target file-name prompt through the protocol layer's hook, driven
// offscreen: what the dialog shows, and what acceptance and cancel hand back.

#include "ui/dialogs/devices/gettargetfilenamedialog.h"

#include "CoreGui/laser/protocolsupport.h"
#include "tests/support/modalhands.h"
#include "ui/alerts/alertbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs act on the dialog once it is up.
bool prompt(QByteArray &name, bool &overwrite, bool canCheck,
            std::function<void(GetTargetFilenameDialog *)> act)
{
    // The answer has to be registered before the prompt is called, because promptTargetFilename
    // does not return until the dialog has been closed.
    ModalHands hands;
    hands.answer<GetTargetFilenameDialog>([&act](GetTargetFilenameDialog &d) { act(&d); });
    const bool answer = promptTargetFilename(QStringLiteral("Send job"), QStringLiteral("File name:"), 8, name,
                                             overwrite, canCheck);
    // A prompt that opened no dialog would return false just like a cancel, so the test also makes
    // sure that act really ran.
    EXPECT_TRUE(hands.answered());
    return answer;
}

} // namespace

TEST(GetTargetFilenameDialog, WithoutTheHookThePromptAndAlertRefuse)
{
    // Hooks belong to the whole process and may still be set from elsewhere; an empty function
    // takes them out. Without them the prompt answers false, the alert answers 0 and the name
    // stays as passed in.
    setTargetFilenameHook({});
    setAlertBoxHook({});
    QByteArray name = "job";
    bool overwrite = true;
    EXPECT_FALSE(promptTargetFilename("T", "L", 8, name, overwrite, true));
    EXPECT_EQ(name, "job");
    EXPECT_EQ(showProtocolAlert("T", "X", true, 0), 0);
}

TEST(GetTargetFilenameDialog, ShowsTheRequestAndHandsBackTheEdit)
{
    installProtocolDialogs();
    // The name travels as Latin-1 bytes: E9 is é, so these four bytes have to appear in the edit
    // as "café".
    QByteArray name = "caf\xe9";
    bool overwrite = false;
    EXPECT_TRUE(prompt(name, overwrite, false, [](GetTargetFilenameDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Send job"));
        EXPECT_EQ(d->lblLabel->text(), QStringLiteral("File name:"));
        EXPECT_GE(d->minimumWidth(), 400);
        QLineEdit *edit = d->leEdit;
        EXPECT_EQ(edit->text(), QString::fromUtf8("café"));
        // The start text comes up selected, so the first key typed replaces it.
        EXPECT_EQ(edit->selectedText(), edit->text());
        EXPECT_EQ(edit->maxLength(), 8);
        QCheckBox *box = d->findChild<QCheckBox *>(QStringLiteral("defaultOverwrite"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), QStringLiteral("Overwrite Files by Default"));
        // With canCheck false the box is greyed out and its tooltip gives the reason. The second
        // prompt below passes true and expects neither.
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(box->toolTip(),
                  QStringLiteral("Vantor can't check existing files in your machine's memory."));
        edit->setText(QString::fromUtf8("né"));
        d->accept();
    }));
    // Two bytes come back, n and E9. UTF-8 would have given three.
    EXPECT_EQ(name, "n\xe9");
    EXPECT_FALSE(overwrite);

    // This prompt starts from the results of the first one, name "n\xe9" and overwrite false, so a
    // true afterwards can come only from the ticked box.
    EXPECT_TRUE(prompt(name, overwrite, true, [](GetTargetFilenameDialog *d) {
        QCheckBox *box = d->defaultOverwrite;
        EXPECT_TRUE(box->isEnabled());
        EXPECT_TRUE(box->toolTip().isEmpty());
        box->setChecked(true);
        d->accept();
    }));
    EXPECT_TRUE(overwrite);

    // Both fields are changed before the reject. Neither change may reach the caller, so name and
    // overwrite must still hold what the second prompt left there.
    EXPECT_FALSE(prompt(name, overwrite, true, [](GetTargetFilenameDialog *d) {
        d->leEdit->setText(QStringLiteral("other"));
        d->defaultOverwrite->setChecked(false);
        d->reject();
    }));
    EXPECT_EQ(name, "n\xe9");
    EXPECT_TRUE(overwrite);
    setTargetFilenameHook({});
    setAlertBoxHook({});
}

// Latin-1 is what a controller name is stored in: a character outside it
// would turn into "?" unseen, so OK is refused with a message and the prompt
// stays open for a name it can store.
TEST(GetTargetFilenameDialog, ANameOutsideLatin1IsRefusedAndThePromptStays)
{
    installProtocolDialogs();
    QStringList warned;
    // The handler takes the place of the message box and writes into a local list by reference, so
    // it has to be removed before the test ends.
    setAlertHandler([&](const AlertBoxRequest &r) {
        EXPECT_EQ(r.icon, AlertBoxIcon::Warning);
        EXPECT_FALSE(r.yesNo);
        warned << r.title + QLatin1Char('|') + r.text;
        return 0;
    });
    QByteArray name = "job";
    bool overwrite = false;
    EXPECT_TRUE(prompt(name, overwrite, true, [&](GetTargetFilenameDialog *d) {
        QPushButton *ok = d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        // The euro sign is U+20AC, past Latin-1's last character U+00FF. The text is exactly 8
        // characters long, so the length limit does not cut the sign off before OK sees it.
        d->leEdit->setText(QString::fromUtf8("price 5\u20ac"));
        ok->click();
        // One act covers both attempts: the first click must leave the dialog open, and the
        // second, with a name that can be stored, ends it.
        EXPECT_TRUE(d->isVisible());
        ASSERT_EQ(warned.size(), 1);
        EXPECT_EQ(warned[0], QString::fromUtf8("Send job|The name \"price 5\u20ac\" holds characters the machine "
                                               "cannot store. Use letters, digits, blanks and plain punctuation."));
        // Latin-1 letters are fine.
        d->leEdit->setText(QString::fromUtf8("caf\u00e9"));
        ok->click();
    }));
    EXPECT_EQ(name, "caf\xe9");
    // Still one warning: the accepted name raised none.
    EXPECT_EQ(warned.size(), 1);
    setAlertHandler({});
    setTargetFilenameHook({});
}

// The dialog itself, as the art library and the art browser set it up.
TEST(GetTargetFilenameDialog, SetupSelectsTheTextLimitsItAndKeepsAnyName)
{
    GetTargetFilenameDialog d;
    EXPECT_EQ(d.windowTitle(), "Dialog");
    EXPECT_EQ(d.lblLabel->text(), "Filename: ");
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
    d.setup("Enter new name", "Name:", "Star", 8, false, false);
    EXPECT_EQ(d.windowTitle(), "Enter new name");
    EXPECT_EQ(d.lblLabel->text(), "Name:");
    EXPECT_FALSE(d.defaultOverwrite->isEnabled());
    EXPECT_EQ(d.defaultOverwrite->toolTip(), "Vantor can't check existing files in your machine's memory.");
    EXPECT_EQ(d.fileName, "Star");

    // exec() blocks, so the typing is queued first and runs once the dialog's event loop starts.
    QTimer::singleShot(0, &d, [&] {
        // Typing replaces the selected start text, up to the limit.
        QKeyEvent omega(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("Ω"));
        QApplication::sendEvent(d.leEdit, &omega);
        QTest::keyClicks(d.leEdit, "-Logo-with-a-long-name");
        // The limit counts characters: Ω and the seven in "-Logo-w" make 8, and the rest of the
        // typing is dropped.
        EXPECT_EQ(d.leEdit->text(), QString::fromUtf8("Ω-Logo-w"));
        d.buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_EQ(d.exec(), QDialog::Accepted);
    // Used directly, the dialog accepts a name outside Latin-1. fileName keeps the Ω, while
    // fileNameBytes holds the Latin-1 form with "?" in its place, so a caller that needs the real
    // name must read fileName.
    EXPECT_EQ(d.fileName, QString::fromUtf8("Ω-Logo-w"));
    EXPECT_EQ(d.fileNameBytes, "?-Logo-w");
    EXPECT_FALSE(d.overwrite);

    // A second setup() on the same dialog replaces the text, the limit and both flags left by the
    // first run.
    d.setup("T", "L", "x", 8, true, true);
    EXPECT_TRUE(d.defaultOverwrite->toolTip().isEmpty());
    QTimer::singleShot(0, &d, [&] {
        QTest::keyClicks(d.leEdit, "changed");
        d.buttonBox->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    // After Cancel fileName is the start text from setup(), not the "changed" that was typed.
    EXPECT_EQ(d.fileName, "x");
    EXPECT_TRUE(d.overwrite);
}
