/*
 * Runs utils::load and utils::unload in the test process and checks which services are up after
 * success, failure and a refused lock. The helpers carry the state that outlives a test:
 * LockFolder redirects the lock files, Unloaded always unloads and restores a console, and
 * LockHolder holds a lock from a forked child. Declaration order matters, since the guards are
 * undone in reverse: the unload has to come before the folders it uses disappear.
 */
#include "utils/initparam.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "sdk/utils/tempdir.h"
#include "sdk/utils/utils_test_access.h"
#include "utils/debug/errorhandle.h"
#include "utils/string/codec.h"
#include "utils/system/system.h"
#include "utils/time/taskschedule.h"
#include "utils/time/timedate.h"
#include "utils/time/timer.h"

namespace {

// Lock files go to a folder of the test's own.
struct LockFolder {
    LockFolder()
    {
        const char *old = std::getenv("XDG_RUNTIME_DIR");
        had = old != nullptr;
        // Copied into a string because the pointer from getenv may not survive the setenv below.
        if (had)
            kept = old;
        setenv("XDG_RUNTIME_DIR", dir.str().c_str(), 1);
    }
    ~LockFolder()
    {
        // Runs before dir is destroyed, so the variable no longer names the folder when that goes.
        // A variable that was unset is removed again, not set to empty.
        if (had)
            setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    TempDir dir;
    bool had = false;
    std::string kept;
};

utils::InitParam consoleParam(const std::string &lockName = "")
{
    utils::InitParam p;
    p.logType = LogType::Console;
    p.lockName = lockName;
    return p;
}

// After unload records are dropped; put a console back for the next test.
struct Unloaded {
    ~Unloaded()
    {
        utils::unload();
        UtilsTestAccess::install(std::make_shared<LogConsole>());
    }
};

// A child process that takes the lock and holds it until killed.
struct LockHolder {
    explicit LockHolder(const std::string &name)
    {
        // The child reports over this pipe whether its load succeeded, so the parent continues
        // only once the lock is taken or refused.
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const char answer = utils::load(consoleParam(name)) == SdkError::Success ? 'y' : 'n';
            (void)!write(fds[1], &answer, 1);
            sleep(30); // bounded: the parent kills it long before
            // Leaves without running destructors or the rest of the test program, which the child
            // inherited from the parent.
            _exit(0);
        }
        // With the parent's write end closed, a child that dies silently makes read return 0 at
        // once instead of leaving poll to wait out its 10 seconds.
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char answer = 0;
        if (pid > 0 && poll(&p, 1, 10000) == 1 && read(fds[0], &answer, 1) == 1)
            holding = answer == 'y';
        close(fds[0]);
    }
    void kill()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        // Waits until the child has really ended, so that its lock is free for the next load.
        // Clearing pid turns the destructor's second call into a no-op.
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }
    ~LockHolder() { kill(); }
    pid_t pid = -1;
    // True only after the child answered 'y'; a refused lock, a failed pipe or fork and a timeout
    // all leave it false.
    bool holding = false;
};

TEST(LibraryStart, InitParamDefaults)
{
    const utils::InitParam p;
    EXPECT_EQ(p.logType, LogType::TextFile);
    EXPECT_EQ(p.logConfig, "");
    EXPECT_EQ(p.lockName, "");
    EXPECT_EQ(p.socketMajorVersion, 0);
    EXPECT_EQ(p.socketMinorVersion, 0);
    EXPECT_TRUE(p.isGDIPlusGlobalInited);
}

TEST(LibraryStart, LoadBringsUpEveryServiceOnceAndUnloadDropsRecords)
{
    {
        Unloaded guard;
        ASSERT_EQ(utils::load(consoleParam()), SdkError::Success);
        utils::TaskSchedule *scheduler = utils::TaskSchedule::instance();
        ASSERT_NE(scheduler, nullptr);
        // 1 while loaded; 65535 is the value when the library is not loaded, and later tests use
        // it as the sign that start-up stopped early.
        EXPECT_EQ(utils::Timer::sleepResolution(), 1);
        EXPECT_TRUE(utils::SystemDetail::getSystemVersion().isValid());
        const size_t pages = utils::codec::getAllCodePage().size();
        EXPECT_GT(pages, 0u);

        ASSERT_EQ(utils::load(consoleParam()), SdkError::Success);
        EXPECT_EQ(utils::TaskSchedule::instance(), scheduler); // not started twice
        EXPECT_EQ(utils::codec::getAllCodePage().size(), pages);
    }
    // The test keeps its own reference, so the text can still be read after unload.
    auto kept = std::make_shared<LogCapture::Svc>();
    UtilsTestAccess::install(kept);
    utils::unload();
    EXPECT_EQ(utils::Timer::sleepResolution(), 65535);
    Logger(LogLevel::Error, "Utils", "dropped");
    EXPECT_EQ(utils::TaskSchedule::instance(), nullptr); // its error record is dropped too
    EXPECT_EQ(kept->text.find("dropped"), std::string::npos);
    EXPECT_EQ(kept->text.find("please call"), std::string::npos);
    UtilsTestAccess::install(std::make_shared<LogConsole>());
}

TEST(LibraryStart, TextFileServiceFromTheConfig)
{
    TempDir dir;
    Unloaded guard;
    utils::InitParam p;
    // realtimeWrite lets the file be read below while the service is still running.
    p.logConfig = R"({"level":0,"monotonic":false,"realtimeWrite":true,"directory":")"
        + dir.file("logs") + "\"}";
    ASSERT_EQ(utils::load(p), SdkError::Success);
    Logger(LogLevel::Warning, "Utils", "configured");
    const std::string text =
        TempDir::read(dir.file("logs/" + utils::TimeDate::getTodayLocal() + ".txt"));
    EXPECT_NE(text.find(" [W] [Utils] ==> configured\n"), std::string::npos) << text;
}

TEST(LibraryStart, FirstFailureEndsStartUp)
{
    LockFolder locks;
    TempDir dir;
    // A plain file where a folder is needed: "logs" cannot be created beneath it, so the log
    // service fails to start.
    const std::string blocker = dir.write("file", "x");
    {
        LogCapture capture;
        utils::InitParam p;
        p.lockName = "first";
        p.logConfig = R"({"directory":")" + blocker + "/logs\"}";
        EXPECT_EQ(utils::load(p), SdkError::SystemError);
        // Nothing after the log service ran: no lock file, no scheduler.
        EXPECT_FALSE(utils::path::isExist(locks.dir.file("first.lock")));
        EXPECT_EQ(utils::TaskSchedule::instance(), nullptr);
        EXPECT_EQ(utils::Timer::sleepResolution(), 65535);
    }
    // A failed load needs no unload before the next try, and the lock name is still free.
    Unloaded guard;
    EXPECT_EQ(utils::load(consoleParam("first")), SdkError::Success);
}

TEST(LibraryStart, LockHeldByAnotherProcessRefusesAndDiesWithIt)
{
    LockFolder locks;
    LockHolder holder("vt-instance");
    ASSERT_TRUE(holder.holding);
    {
        Unloaded guard;
        LogCapture capture;
        EXPECT_EQ(utils::load(consoleParam("vt-instance")), SdkError::InUse);
        // Steps before the lock ran, those after it did not.
        EXPECT_EQ(utils::ErrorHandle::instance() != nullptr, true);
        EXPECT_EQ(capture.text().find("please call ErrorHandle::load first!"), std::string::npos);
        EXPECT_TRUE(utils::SystemDetail::getSystemVersion().isValid());
        EXPECT_EQ(utils::TaskSchedule::instance(), nullptr);
        EXPECT_EQ(utils::Timer::sleepResolution(), 65535);
    }
    holder.kill(); // ended without unload
    // SIGKILL gave the child no chance to clean up, so this load shows that a dead owner does not
    // block the name.
    Unloaded guard;
    EXPECT_EQ(utils::load(consoleParam("vt-instance")), SdkError::Success);
    LockHolder second("vt-instance");
    EXPECT_FALSE(second.holding); // now this process holds it
}

TEST(LibraryStart, SecondLoadWithTheSameLockNameIsRefused)
{
    LockFolder locks;
    {
        Unloaded guard;
        ASSERT_EQ(utils::load(consoleParam("same")), SdkError::Success);
        // The lock is refused even to the process that already holds it.
        EXPECT_EQ(utils::load(consoleParam("same")), SdkError::InUse);
    }
    // unload gave it back
    Unloaded guard;
    EXPECT_EQ(utils::load(consoleParam("same")), SdkError::Success);
}

TEST(LibraryStart, LockNameIsANameNotAPath)
{
    LockFolder locks;
    TempDir other;
    for (const std::string &name : {std::string("../escape"), other.file("abs"), std::string(".."),
                                   std::string("a/b")}) {
        SCOPED_TRACE(name);
        // Declared inside the loop so that each refused name is followed by an unload before the
        // next one is tried.
        Unloaded guard;
        EXPECT_EQ(utils::load(consoleParam(name)), SdkError::InvalidArgument);
    }
    // Checks the places where the files would have landed had the names been joined as paths.
    EXPECT_FALSE(utils::path::isExist(other.file("abs.lock")));
    EXPECT_FALSE(utils::path::isExist(locks.dir.str() + "/../escape.lock"));
}

} // namespace
