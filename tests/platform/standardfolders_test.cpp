#include "platform/standardfolders.h"
#include "support/envguard.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>


TEST(StandardFolders, SettingsFolderOrder)
{
    EnvGuard env("VT_SETTINGSFOLDER", "/tmp/vt-env-folder");
    const QString prog = QStringLiteral("Vantor");
    EXPECT_EQ(settingsRootFolder({prog, QStringLiteral("--prefsdir"), QStringLiteral("/tmp/a/../b")}),
              QStringLiteral("/tmp/b"));
    // A trailing "--prefsdir" without a value falls through to the variable.
    EXPECT_EQ(settingsRootFolder({prog, QStringLiteral("--prefsdir")}), QStringLiteral("/tmp/vt-env-folder"));
    EXPECT_EQ(settingsRootFolder({prog, QStringLiteral("file.lbrn")}), QStringLiteral("/tmp/vt-env-folder"));
    {
        EnvGuard none("VT_SETTINGSFOLDER", QByteArray());
        EXPECT_EQ(settingsRootFolder({prog}),
                  QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)));
    }
}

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

TEST(StandardFolders, EnvFolderIsDotProductInHome)
{
    EXPECT_EQ(envSettingsFolder(), QDir::homePath() + QStringLiteral("/.Vantor"));
}
