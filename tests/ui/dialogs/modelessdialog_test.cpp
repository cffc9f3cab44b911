#include "ui/dialogs/modelessdialog.h"

#include "tests/model/shapes/shapetestsupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

TEST(ModelessDialog, EveryShowAndTheDestructionAreLogged)
{
    QWidget owner;
    DebugCapture log;
    auto dialog = std::make_unique<ModelessDialog>(&owner);
    EXPECT_EQ(dialog->parentWidget(), &owner);
    EXPECT_TRUE(log.lines().isEmpty());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->hide();
    dialog->show();
    EXPECT_EQ(log.lines(), (QStringList{"ModelessDialog Show", "ModelessDialog Show"}));
    dialog.reset();
    EXPECT_EQ(log.lines().last(), "ModelessDialog Destroy");
    EXPECT_EQ(log.lines().size(), 3);
}
