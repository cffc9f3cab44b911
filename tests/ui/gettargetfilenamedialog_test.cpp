// The target file-name prompt through the protocol layer's hook, driven
// offscreen: what the dialog shows, and what acceptance and cancel hand back.

#include "ui/gettargetfilenamedialog.h"

#include "CoreGui/laser/protocolsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs act on the dialog once it is up.
bool prompt(QByteArray &name, bool &overwrite, bool canCheck,
            std::function<void(GetTargetFilenameDialog *)> act)
{
    QTimer::singleShot(0, [act] {
        auto *d = qobject_cast<GetTargetFilenameDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        act(d);
    });
    return promptTargetFilename(QStringLiteral("Send job"), QStringLiteral("File name:"), 8, name,
                                overwrite, canCheck);
}

} // namespace

TEST(GetTargetFilenameDialog, WithoutTheHookThePromptAndAlertRefuse)
{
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
    QByteArray name = "caf\xe9";
    bool overwrite = false;
    EXPECT_TRUE(prompt(name, overwrite, false, [](GetTargetFilenameDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Send job"));
        EXPECT_EQ(d->label()->text(), QStringLiteral("File name:"));
        EXPECT_GE(d->minimumWidth(), 400);
        QLineEdit *edit = d->nameEdit();
        EXPECT_EQ(edit->text(), QString::fromUtf8("café"));
        EXPECT_EQ(edit->selectedText(), edit->text());
        EXPECT_EQ(edit->maxLength(), 8);
        QCheckBox *box = d->findChild<QCheckBox *>(QStringLiteral("defaultOverwrite"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), QStringLiteral("Overwrite Files by Default"));
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(box->toolTip(),
                  QStringLiteral("Vantor can't check existing files in your machine's memory."));
        edit->setText(QString::fromUtf8("né"));
        d->accept();
    }));
    EXPECT_EQ(name, "n\xe9");
    EXPECT_FALSE(overwrite);

    EXPECT_TRUE(prompt(name, overwrite, true, [](GetTargetFilenameDialog *d) {
        QCheckBox *box = d->overwriteBox();
        EXPECT_TRUE(box->isEnabled());
        EXPECT_TRUE(box->toolTip().isEmpty());
        box->setChecked(true);
        d->accept();
    }));
    EXPECT_TRUE(overwrite);

    EXPECT_FALSE(prompt(name, overwrite, true, [](GetTargetFilenameDialog *d) {
        d->nameEdit()->setText(QStringLiteral("other"));
        d->overwriteBox()->setChecked(false);
        d->reject();
    }));
    EXPECT_EQ(name, "n\xe9");
    EXPECT_TRUE(overwrite);
    setTargetFilenameHook({});
    setAlertBoxHook({});
}
