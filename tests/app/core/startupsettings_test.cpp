/*
 * Checks reading and rewriting startup.ini in a given folder. A missing file yields defaults, and
 * writing the single-instance flag must keep the other keys and report failure.
 */
#include "app/core/startupsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(StartSettings, DefaultsAndStoredValues)
{
    QTemporaryDir dir;
    EXPECT_FALSE(startupSettingsExist(dir.path()));
    // With no file the flag is true and the key empty; the stored values below differ from both,
    // so they can only come from the file.
    StartupSettings s = readStartupSettings(dir.path());
    EXPECT_TRUE(s.reuseSingleInstance);
    EXPECT_TRUE(s.vendorKey.isEmpty());
    QFile ini(dir.path() + "/startup.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nReuseSingleInstance=false\nVendorKey=Peonix\n");
    // Closing flushes the buffered text, so the reader below sees the whole file.
    ini.close();
    EXPECT_TRUE(startupSettingsExist(dir.path()));
    s = readStartupSettings(dir.path());
    EXPECT_FALSE(s.reuseSingleInstance);
    EXPECT_EQ(s.vendorKey, "Peonix");
}

TEST(StartSettings, TheFlagIsWrittenWholeKeepingTheOtherKeys)
{
    QTemporaryDir dir;
    QFile ini(startupSettingsPath(dir.path()));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The flag starts as false, so reading true later proves that the write took effect.
    ini.write("[General]\nReuseSingleInstance=false\nVendorKey=Peonix\n");
    ini.close();
    ASSERT_TRUE(writeReuseSingleInstance(dir.path(), true));
    const StartupSettings s = readStartupSettings(dir.path());
    EXPECT_TRUE(s.reuseSingleInstance);
    EXPECT_EQ(s.vendorKey, "Peonix");
    // Nothing is left beside the record.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"startup.ini"});

    // A record that cannot be replaced is reported, never taken as written.
    QTemporaryDir blocked;
    // A directory occupying the file's path makes the replacement fail, and it must still be there
    // afterwards.
    ASSERT_TRUE(QDir(blocked.path()).mkdir("startup.ini"));
    EXPECT_FALSE(writeReuseSingleInstance(blocked.path(), false));
    EXPECT_TRUE(QFileInfo(startupSettingsPath(blocked.path())).isDir());
}
