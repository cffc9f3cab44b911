/*
 * Shows a real modal box through the installed hook and checks its icon, title and text.
 */
#include "ui/alertinformation.h"

#include "geometry/misc/alertinformation.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

TEST(AlertInformation, TheInstalledBoxIsAModalInformationBox)
{
    installAlertInformation();
    bool seen = false;
    // Queued first because the call below blocks: the timer fires inside the box's own event loop,
    // and accept() lets the call return.
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        EXPECT_EQ(box->windowTitle(), "Waiting for nesting...");
        EXPECT_EQ(box->text(), "Click OK");
        seen = true;
        box->accept();
    });
    showAlertInformation("Waiting for nesting...", "Click OK");
    setAlertInformationHook({});
    EXPECT_TRUE(seen);
}
