/*
 * Opens progress dialogs through openProgressDialog and compares the live QProgressDialog with the
 * request that made it and with the Progress handle that drives it. Tests that need a widget
 * install the dialog factory first and clear it last, because the factory outlives a single test.
 * Their inner braces end the handle's life, and with it the dialog's, before the factory is
 * cleared.
 */
#include "ui/progressdialogs.h"

#include "app/core/progress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Searches by type among the application's windows, hidden ones included, so a dialog is found
// before its delay has run out. The window list has no promised order, so the answer is definite
// only while one progress dialog exists.
QProgressDialog *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QProgressDialog *>(w))
            return d;
    return nullptr;
}

} // namespace

TEST(ProgressDialogs, WithoutFactoryOperationsGetNoDialog)
{
    // With an empty factory the request yields a null handle, so code that reports progress has to
    // cope with having none.
    setProgressDialogFactory({});
    EXPECT_EQ(openProgressDialog({"CutBuilder", "Computing Inner/Outer shapes...", 0, 1000, 300, 300, false}),
              nullptr);
}

TEST(ProgressDialogs, DialogTakesTheRequestAndDiesWithItsProgress)
{
    installProgressDialogs();
    {
        std::unique_ptr<Progress> p =
            openProgressDialog({"JoinShapes", "Join Lines", 0, 40, 300, 100, true});
        ASSERT_TRUE(p);
        QProgressDialog *d = openDialog();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->labelText(), QStringLiteral("Join Lines"));
        EXPECT_EQ(d->minimum(), 0);
        EXPECT_EQ(d->maximum(), 40);
        EXPECT_EQ(d->minimumWidth(), 300);
        EXPECT_EQ(d->minimumDuration(), 100);
        EXPECT_EQ(d->windowModality(), Qt::WindowModal);
        EXPECT_FALSE(d->windowFlags() & Qt::WindowContextHelpButtonHint);
        EXPECT_FALSE(d->findChildren<QPushButton *>().isEmpty());
        p->setValue(12);
        EXPECT_EQ(d->value(), 12);
        EXPECT_FALSE(p->wasCanceled());
    }
    // The dialog must be gone as soon as its handle is destroyed. Nothing here runs the event
    // loop, so a deletion merely queued for later would still be found.
    EXPECT_EQ(openDialog(), nullptr);
    {
        std::unique_ptr<Progress> p =
            openProgressDialog({"DuplicateFinder", "Comparing shapes...", 0, 10, 300, 200, false});
        ASSERT_TRUE(openDialog());
        // The last field of the request decides on the cancel button: true gave the first dialog a
        // button, false leaves this one without.
        EXPECT_TRUE(openDialog()->findChildren<QPushButton *>().isEmpty());
    }
    setProgressDialogFactory({});
}

// A staged operation relabels one dialog, and hides it behind its own
// message boxes.
TEST(ProgressDialogs, StagedDialogRelabelsHidesAndReopens)
{
    installProgressDialogs();
    {
        std::unique_ptr<Progress> p =
            openProgressDialog({"CutBuilder", "", 0, 5000, 300, 500, true});
        QProgressDialog *d = openDialog();
        ASSERT_TRUE(d);
        p->setLabelText(QStringLiteral("Optimizing cut plan..."));
        EXPECT_EQ(d->labelText(), QStringLiteral("Optimizing cut plan..."));
        p->setRange(0, 10000);
        EXPECT_EQ(d->maximum(), 10000);
        // The request's 500 ms delay would keep the dialog hidden, so it is shown by hand to give
        // close() something to hide.
        d->show();
        p->close();
        EXPECT_FALSE(d->isVisible());
        p->reopen(4200);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->value(), 4200);
    }
    setProgressDialogFactory({});
}

// A stage's own dialog opens over the operation's dialog and takes its
// window flags, less the context-help button.
TEST(ProgressDialogs, ChildDialogOpensOverItsParent)
{
    installProgressDialogs();
    {
        std::unique_ptr<Progress> main = openProgressDialog({"CutBuilder", "", 0, 5000, 300, 500, true});
        QProgressDialog *outer = openDialog();
        ASSERT_TRUE(outer);
        // The context-help flag is switched on here so that the last check proves it is removed
        // for the child, not merely absent from both dialogs.
        outer->setWindowFlags(outer->windowFlags() | Qt::WindowStaysOnTopHint
                              | Qt::WindowContextHelpButtonHint);
        ProgressDialogRequest r{"CutBuilder", "Generating 3D slices...", 0, 4, 300, 500, true};
        r.parent = main.get();
        // Locals are destroyed in reverse order, so the inner dialog goes before the outer one
        // that is its Qt parent.
        std::unique_ptr<Progress> slices = openProgressDialog(r);
        ASSERT_TRUE(slices);
        const QList<QProgressDialog *> children = outer->findChildren<QProgressDialog *>();
        ASSERT_EQ(children.size(), 1);
        QProgressDialog *inner = children.first();
        EXPECT_EQ(inner->labelText(), QStringLiteral("Generating 3D slices..."));
        EXPECT_EQ(inner->maximum(), 4);
        EXPECT_EQ(inner->minimumWidth(), 300);
        EXPECT_EQ(inner->minimumDuration(), 500);
        EXPECT_TRUE(inner->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(inner->windowFlags() & Qt::WindowContextHelpButtonHint);
    }
    setProgressDialogFactory({});
}
