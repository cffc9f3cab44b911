#include "platform/standardfolders.h"
#include "support/envguard.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(StandardFolders, DesktopFallsBackToHome)
{
    QTemporaryDir home;
    EnvGuard h("HOME", home.path().toUtf8());
    EnvGuard d("XDG_CONFIG_HOME", (home.path() + "/cfg").toUtf8());
    // No Desktop folder in this home: the home itself is used.
    EXPECT_EQ(desktopFolder(), home.path());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Desktop")));
    EXPECT_EQ(desktopFolder(), home.path() + QStringLiteral("/Desktop"));
}
