#include "platform/crashsignals.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string g_reportPath;

int writeFrames(int sig, const CrashFrameList &frames)
{
    FILE *f = std::fopen(g_reportPath.c_str(), "w");
    if (f) {
        std::fprintf(f, "signal %d\n", sig);
        for (const CrashFrame &fr : frames)
            std::fprintf(f, "%s|%u\n", fr.function.c_str(), fr.line);
        std::fclose(f);
    }
    return 1;
}

__attribute__((noinline)) void crashByNullWrite()
{
    volatile int *p = nullptr;
    *p = 42;
}

__attribute__((noinline)) void crashByAbort()
{
    std::abort();
}

volatile bool g_keepRecursing = true;

__attribute__((noinline)) int recurseForever(int depth)
{
    volatile char pad[256];
    pad[0] = char(depth);
    if (!g_keepRecursing)
        return pad[0];
    return recurseForever(depth + 1) + pad[0];
}

// Runs fn in a child with the handlers installed; returns its report.
std::string crashChild(void (*fn)(), int *exitCode)
{
    QTemporaryDir dir;
    g_reportPath = (dir.path() + "/frames.txt").toStdString();
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(30); // a child that fails to crash still ends
        installCrashSignalHandlers(writeFrames, 17);
        fn();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    QFile f(QString::fromStdString(g_reportPath));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

} // namespace

TEST(CrashSignals, StackOfTheCallerIsSymbolised)
{
    const CrashFrameList frames = currentStackFrames(8);
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(frames.front().function.find("StackOfTheCallerIsSymbolised"), std::string::npos)
        << frames.front().function;
    EXPECT_GT(frames.front().line, 0u);
}

TEST(CrashSignals, FaultsReachTheCallbackFromTheFaultingFrame)
{
    struct Case {
        void (*fn)();
        int signal;
        const char *frame;
    } cases[] = {
        {crashByNullWrite, SIGSEGV, "crashByNullWrite"},
        {crashByAbort, SIGABRT, "crashByAbort"},
        {[] { recurseForever(0); }, SIGSEGV, "recurseForever"},
    };
    for (const Case &c : cases) {
        int code = 0;
        const std::string report = crashChild(c.fn, &code);
        EXPECT_EQ(code, 1) << c.frame;
        EXPECT_EQ(report.rfind("signal " + std::to_string(c.signal) + "\n", 0), 0u) << report;
        EXPECT_NE(report.find(c.frame), std::string::npos) << report;
    }
}

TEST(CrashSignals, ZeroAndUnknownAddressesStayUnnamed)
{
    const CrashFrameList frames = symbolizeFrames({0, 0x10}, true);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].pc, 0u);
    EXPECT_TRUE(frames[0].function.empty());
    EXPECT_TRUE(frames[1].function.empty());
    EXPECT_EQ(frames[1].line, 0u);
}
