/*
 * Checks a lock file that tells whether an instance is running, using objects with the same name
 * and folder as rivals. A held lock shuts the other one out until it is released, probing leaves
 * no file, and a dead process's lock can be taken.
 */
#include "platform/vantormutex.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(VantorMutex, CreateMarksRunningInstanceUntilReleased)
{
    QTemporaryDir dir;
    VantorMutex first(QStringLiteral("VantorMutex"), dir.path());
    VantorMutex second(QStringLiteral("VantorMutex"), dir.path());
    EXPECT_FALSE(second.exists());
    ASSERT_TRUE(first.create());
    EXPECT_TRUE(first.isHeld());
    EXPECT_TRUE(second.exists());
    EXPECT_FALSE(second.create());
    first.release();
    EXPECT_FALSE(second.exists());
    EXPECT_TRUE(second.create());
}

TEST(VantorMutex, ExistsDoesNotLeaveALockBehind)
{
    QTemporaryDir dir;
    VantorMutex probe(QStringLiteral("VantorMutex"), dir.path());
    EXPECT_FALSE(probe.exists());
    EXPECT_FALSE(QFile::exists(probe.filePath()));
}

TEST(VantorMutex, LockOfADeadProcessIsTakenOver)
{
    QTemporaryDir dir;
    VantorMutex mutex(QStringLiteral("VantorMutex"), dir.path());
    // The pid is above Linux's upper limit, so no process has it. The host must be this one, since
    // a pid cannot be checked on another machine.
    QFile stale(mutex.filePath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // QLockFile's layout: pid, application name, host name.
    stale.write("2147483646\nVantor\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    EXPECT_FALSE(mutex.exists());
    EXPECT_TRUE(mutex.create());
}
