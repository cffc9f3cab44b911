#pragma once

// Runs one test again in a child process of its own under a limit on its
// address space, for what a test says about memory: the child lowers its
// own limit to what it holds when the body starts plus the budget, runs the
// body, and its exit status carries the result back. The child is this test
// program with the test's name as its filter.
//
//     TEST(Suite, Name)
//     {
//         if (!memorylimit::inChildUnder(200 << 20))
//             return; // the parent has run the child and checked it
//         ... the body, limited ...
//     }

#include "platform/memorystatus.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace memorylimit {

inline constexpr const char *kChildVariable = "VT_MEMORY_LIMITED_CHILD";
// The child's whole run, set-up included.
inline constexpr int kChildTimeoutMs = 180000;

// True in the child, once its limit is set: run the body. In the parent it
// runs the child, records a failure when the child's body failed, and
// answers false.
inline bool inChildUnder(qint64 budgetBytes)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = rlim_t(readMemoryStatus().virtualSize + uint64_t(budgetBytes));
        EXPECT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
        return true;
    }
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers reserve more address space than any budget.
    [] { GTEST_SKIP() << "no address-space limit under a sanitizer"; }();
    return false;
#endif
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                         + QString::fromLatin1(info->name());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    // One malloc arena: each further one reserves 64 MB of address space
    // as soon as a worker thread (Qt's image conversions) allocates.
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    const bool ended = child.waitForFinished(kChildTimeoutMs);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_TRUE(ended) << "the limited child did not end in time";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    return false;
}

} // namespace memorylimit
