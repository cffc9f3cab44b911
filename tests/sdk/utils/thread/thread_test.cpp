#include "utils/thread/thread.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "sdk/utils/utils_test_access.h"

using namespace std::chrono_literals;
using utils::Thread;

namespace {

static_assert(!std::is_copy_constructible_v<Thread>);

class LoopThread : public Thread {
public:
    ~LoopThread() override { stopAndJoin(); }
    std::atomic<bool> allowStart{true};
    std::atomic<int> after{0};
    std::atomic<bool> sawRunning{false};
    std::atomic<unsigned> sawId{0};
    std::function<void()> body = [] {
        for (;;) {
            Thread::setStopPoint();
            std::this_thread::sleep_for(1ms);
        }
    };

protected:
    bool beforeThreadStart() override { return allowStart; }
    void run() override
    {
        sawRunning = isRunning();
        sawId = id();
        body();
    }
    void afterThreadStop() override { ++after; }
};

bool waitFor(const std::function<bool()> &cond)
{
    for (int i = 0; i < 2000 && !cond(); ++i)
        std::this_thread::sleep_for(1ms);
    return cond();
}

TEST(Thread, StopsAtAStopPoint)
{
    LogCapture capture;
    LoopThread t;
    EXPECT_EQ(t.start(), SdkError::Success);
    ASSERT_TRUE(waitFor([&] { return t.sawRunning.load(); }));
    EXPECT_EQ(t.sawId.load(), t.id());
    EXPECT_NE(t.id(), 0u);
    EXPECT_NE(t.id(), Thread::threadID());
    t.stop();
    EXPECT_TRUE(t.join());
    EXPECT_EQ(t.after.load(), 1);
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(t.id(), 0u);
    EXPECT_FALSE(t.joinable());
    EXPECT_NE(capture.text().find("thread exited normally by reached an exit point.\n"),
              std::string::npos);
    EXPECT_EQ(capture.levels(), std::vector<int>({0}));
}

TEST(Thread, RefusedStartAndNeverStarted)
{
    LoopThread never;
    EXPECT_FALSE(never.join());
    never.stopAndJoin(); // nothing to do

    LoopThread refused;
    refused.allowStart = false;
    refused.start();
    EXPECT_TRUE(refused.join());
    EXPECT_FALSE(refused.sawRunning.load());
    EXPECT_EQ(refused.after.load(), 0);
}

TEST(Thread, StoppableSleepAndGuards)
{
    LoopThread t;
    std::atomic<long long> sleptMs{-1};
    std::atomic<bool> pendingAfterGuard{false};
    std::atomic<int> phase{0};
    t.body = [&] {
        {
            utils::UnstoppableGuard outer;
            {
                utils::UnstoppableGuard inner;
                EXPECT_FALSE(Thread::isStopPointEnabled());
            }
            EXPECT_FALSE(Thread::isStopPointEnabled()); // still off until the outer ends
            {
                utils::StoppableGuard on(outer);
                EXPECT_TRUE(Thread::isStopPointEnabled());
            }
            EXPECT_FALSE(Thread::isStopPointEnabled());
            phase = 1;
            const auto begin = std::chrono::steady_clock::now();
            Thread::stoppableSleep(300); // a stop arrives, but cannot end it
            sleptMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - begin)
                          .count();
            pendingAfterGuard = Thread::shouldStop();
        }
        EXPECT_TRUE(Thread::isStopPointEnabled());
        Thread::stoppableSleep(10000); // the pending request ends this at once
        phase = 2;
    };
    t.start();
    ASSERT_TRUE(waitFor([&] { return phase.load() == 1; }));
    std::this_thread::sleep_for(50ms);
    t.stop();
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(t.join());
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    EXPECT_GE(sleptMs.load(), 300);
    EXPECT_TRUE(pendingAfterGuard.load());
    EXPECT_EQ(phase.load(), 1); // the long sleep was cut by the stop
}

TEST(Thread, StoppableGuardFromDisabledGuardLeavesThemOff)
{
    utils::ThreadMaker<bool> t([] {
        utils::UnstoppableGuard a;
        utils::UnstoppableGuard b; // found them off
        utils::StoppableGuard on(b);
        return Thread::isStopPointEnabled();
    });
    t.start();
    EXPECT_TRUE(t.join());
    EXPECT_FALSE(t.result());
}

TEST(Thread, MainThreadHasNoStopState)
{
    EXPECT_FALSE(Thread::shouldStop());
    EXPECT_FALSE(Thread::isStopPointEnabled());
    const auto begin = std::chrono::steady_clock::now();
    Thread::stoppableSleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 20ms);
    Thread::setStopPoint(); // nothing happens
    EXPECT_GT(Thread::hardwareConcurrency(), 0u);
}

TEST(Thread, JoinOnItselfFails)
{
    std::atomic<int> selfJoin{-1};
    struct Self : Thread {
        std::atomic<int> *out;
        ~Self() override { stopAndJoin(); }
        void run() override { *out = join() ? 1 : 0; }
    } t;
    t.out = &selfJoin;
    t.start();
    EXPECT_TRUE(t.join());
    EXPECT_EQ(selfJoin.load(), 0);
}

TEST(Thread, MakerKeepsResultAndRestarts)
{
    int calls = 0;
    utils::ThreadMaker<SdkError> t([&] {
        ++calls;
        return calls == 1 ? SdkError::Timeout : SdkError::Success;
    });
    t.start();
    EXPECT_TRUE(t.join());
    EXPECT_EQ(t.result(), SdkError::Timeout);
    t.start();
    EXPECT_TRUE(t.join());
    EXPECT_EQ(t.result(), SdkError::Success);
}

TEST(Thread, TerminateLeavesFieldsAsTheyWere)
{
    LogCapture capture;
    LoopThread t;
    std::atomic<bool> entered{false};
    t.body = [&] {
        entered = true;
        for (;;)
            Thread::sleep(1); // a cancellation point of the system
    };
    t.start();
    ASSERT_TRUE(waitFor([&] { return entered.load(); }));
    t.terminate();
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(t.isRunning());
    EXPECT_EQ(t.after.load(), 0);
    EXPECT_FALSE(t.joinable());
    EXPECT_NE(capture.text().find(
                  "It's dangerous to terminate a thread, I hope you know what you are doing."),
              std::string::npos);
}

TEST(ThreadDeathTest, OtherExceptionEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct StderrSvc : LogCapture::Svc {
        SdkError write(const char *data, size_t length) override
        {
            std::fwrite(data, 1, length, stderr);
            return SdkError::Success;
        }
    };
    EXPECT_DEATH(
        {
            UtilsTestAccess::install(std::make_shared<StderrSvc>());
            utils::ThreadMaker<void> t([] { throw std::runtime_error("boom"); });
            t.start();
            t.join();
        },
        "thread exit accidentally due to an internal exception.(.|\n)*boom");
}

} // namespace
