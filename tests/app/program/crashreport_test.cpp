/*
 * Follows a crash report from stack frames to the finished log. formatStackText() turns frames
 * into text, and writeCrashLog() stores it with the undo names and support data in a file below
 * HOME. The last tests fork a child that really crashes, so that the installed handler does the
 * same work. CrashLogTest points HOME to a temporary folder, and clears the names provider and
 * support text afterwards because they are shared by the whole process.
 */
#include "app/program/crashreport.h"

#include "app/program/supportdata.h"
#include "support/envguard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The default address is not zero, since a zero address is reported as having no symbols.
CrashFrame frame(const char *fn, unsigned line, quintptr pc = 0x1000)
{
    return CrashFrame{pc, fn, line};
}

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void fakeUndoNames(QStringList &undo, QStringList &redo)
{
    undo << "Move" << "Add Rectangle";
    redo << "Delete";
}

void noUndoNames(QStringList &, QStringList &) {}

class CrashLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The log goes to the Desktop folder if there is one, so it has to exist before a test
        // writes.
        ASSERT_TRUE(QDir(home.path()).mkpath("Desktop"));
        homeGuard = std::make_unique<EnvGuard>("HOME", home.path().toUtf8());
        cfgGuard = std::make_unique<EnvGuard>("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    }
    void TearDown() override
    {
        setUndoNamesProvider(nullptr);
        setSupportDataText(QString());
    }
    QTemporaryDir home;
    std::unique_ptr<EnvGuard> homeGuard, cfgGuard;
};

// Kept out of line so that the function has its own stack frame and its name can be found in the
// log.
__attribute__((noinline)) void faultInRenderer()
{
    // The volatile access keeps the store from being optimised away.
    volatile int *p = nullptr;
    *p = 1;
}

__attribute__((noinline)) void throwUncaught()
{
    throw std::runtime_error("nobody catches this");
}

// Runs fn in a child with the crash handler installed; returns its exit code.
int crashInChild(void (*fn)())
{
    // The child inherits the changed HOME, but what it sets below stays in its own memory and does
    // not reach the parent.
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(30); // ends a child that fails to crash
        setUndoNamesProvider(fakeUndoNames);
        setSupportDataText(QStringLiteral("U1VQUE9SVA=="));
        installCrashHandler();
        // Nothing may leave the child into the test runner, which would catch
        // an exception and run the remaining tests here beside the parent's.
        [](void (*f)()) noexcept { f(); }(fn);
        // Leaves without exit handlers or static destructors; 0 tells the parent that nothing
        // crashed.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A signal is returned as a negative number, so a child killed by signal 11 gives -11 and
    // cannot be confused with the handler's exit code 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

} // namespace

TEST(CrashStack, FrameLinesLimitsAndStops)
{
    bool raised = true;
    // The third frame has address 0 and its text gets no line break, so main follows on the same
    // line. __libc_start_main ends the list and is not printed itself.
    EXPECT_EQ(formatStackText({frame("crashNow()", 12), frame("", 0), frame("x", 0, 0), frame("main", 40),
                               frame("__libc_start_main", 0)},
                              &raised),
              QStringLiteral("crashNow()  (12)\n<couldn't map PC to fn name>\n(No Symbols: PC == 0)main  (40)\n"));
    EXPECT_FALSE(raised);

    CrashFrameList deep;
    for (int i = 0; i < 20; ++i)
        deep.push_back(frame("level()", unsigned(i + 1)));
    // Of the 20 frames, 16 are printed.
    EXPECT_EQ(formatStackText(deep, &raised).count('\n'), 16);

    // __cxa_throw is printed, ends the list and sets the flag, so f() is missing. Line number 0 is
    // left out of the text.
    EXPECT_EQ(formatStackText({frame("std::terminate()", 0), frame("__cxa_throw", 0), frame("f()", 3)}, &raised),
              QStringLiteral("std::terminate()\n__cxa_throw\n"));
    EXPECT_TRUE(raised);
}

TEST_F(CrashLogTest, LayoutWithAndWithoutUndoEntriesAndSupportData)
{
    // With empty lists both headings stay in the log, while the support data section is absent.
    setUndoNamesProvider(noUndoNames);
    ASSERT_TRUE(writeCrashLog(QStringLiteral("f()  (3)\nmain\n")));
    EXPECT_EQ(crashLogPath(), home.path() + "/Desktop/Vantor_Crash_Log.txt");
    EXPECT_EQ(readFile(crashLogPath()),
              QStringLiteral("Crash Log Stack Trace for Vantor v2.0.02:\n\n f()  (3)\nmain\n"
                             "\n\nUndo Stack:\n\n\nRedo Stack:\n"));

    // Replaced, not appended, on the next crash.
    setUndoNamesProvider(fakeUndoNames);
    setSupportDataText(QStringLiteral("eJzLSM3JyQcABiwCFQ=="));
    ASSERT_TRUE(writeCrashLog(QStringLiteral("g()\n")));
    EXPECT_EQ(readFile(crashLogPath()),
              QStringLiteral("Crash Log Stack Trace for Vantor v2.0.02:\n\n g()\n"
                             "\n\nUndo Stack:\n\nMove\nAdd Rectangle"
                             "\n\nRedo Stack:\n\nDelete"
                             "\n\nSupport Data:\neJzLSM3JyQcABiwCFQ==\n\n"));
}

TEST_F(CrashLogTest, NoDesktopFallsBackToHomeAndUnwritableReportsFailure)
{
    QDir(home.path() + "/Desktop").removeRecursively();
    ASSERT_TRUE(writeCrashLog(QStringLiteral("f()\n")));
    EXPECT_TRUE(QFile::exists(home.path() + "/Vantor_Crash_Log.txt"));

    // A folder where the file should go cannot be opened for writing.
    QFile::remove(home.path() + "/Vantor_Crash_Log.txt");
    // Creates a directory under the log's own name, which makes opening the file fail.
    ASSERT_TRUE(QDir(home.path()).mkpath("Vantor_Crash_Log.txt"));
    EXPECT_FALSE(writeCrashLog(QStringLiteral("f()\n")));
}

TEST(CrashMessage, NamesTheFileTheContactAndTheStack)
{
    const QString text = crashMessageText(QStringLiteral("f()  (3)\n"));
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "Vantor has crashed and a crash log has been written to\nVantor_Crash_Log.txt on your Desktop.\n"
        "Please send that file and a short description of what you were doing, to:\n")));
    EXPECT_TRUE(text.endsWith(supportContactAddress() + QStringLiteral("\n\n-----\nf()  (3)\n")));
}

TEST_F(CrashLogTest, CrashingChildWritesTheLogWithItsStackAndExitsWithOne)
{
    // Exit code 1 comes from the handler; a fault without it would give a negative number.
    EXPECT_EQ(crashInChild(faultInRenderer), 1);
    const QString log = readFile(home.path() + "/Desktop/Vantor_Crash_Log.txt");
    ASSERT_TRUE(log.startsWith(QStringLiteral("Crash Log Stack Trace for Vantor v2.0.02:\n\n "))) << log.toStdString();
    const QString stack = log.section(QStringLiteral("\n\nUndo Stack:"), 0, 0);
    EXPECT_TRUE(stack.contains(QStringLiteral("faultInRenderer()  ("))) << stack.toStdString();
    // Two line breaks belong to the heading, and up to 16 to the frames.
    EXPECT_LE(stack.count('\n'), 2 + 16);
    EXPECT_TRUE(log.contains(QStringLiteral("\n\nUndo Stack:\n\nMove\nAdd Rectangle\n\nRedo Stack:\n\nDelete")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("\n\nSupport Data:\nU1VQUE9SVA==\n\n")));
}

TEST_F(CrashLogTest, UncaughtExceptionWritesNoLog)
{
    // The exit code is the same as for a fault, so the absence of the file is what tells the two
    // cases apart.
    EXPECT_EQ(crashInChild(throwUncaught), 1);
    EXPECT_FALSE(QFile::exists(home.path() + "/Desktop/Vantor_Crash_Log.txt"));
}
