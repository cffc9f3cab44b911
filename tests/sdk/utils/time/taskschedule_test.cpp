#include "utils/time/taskschedule.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "support/hangbound.h"

#include <gtest/gtest.h>

#include "sdk/utils/utils_test_access.h"
#include "utils/time/timedate.h"

namespace {

using utils::TaskSchedule;
using namespace std::chrono_literals;

int64_t now() { return utils::TimeDate::getTimestampSeconds(); }

// Waits at most `limit` for the condition.
template <class F>
bool waitFor(F done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(TaskSchedule, Constants)
{
    EXPECT_EQ(TaskSchedule::minutely, 60);
    EXPECT_EQ(TaskSchedule::hourly, 3600);
    EXPECT_EQ(TaskSchedule::daily, 86400);
    EXPECT_EQ(TaskSchedule::neverExpire, 0);
    EXPECT_EQ(TaskSchedule::invalidTaskID, 18446744073709551615ull);
    EXPECT_FALSE(std::is_copy_constructible_v<TaskSchedule>);
    EXPECT_FALSE(std::is_copy_assignable_v<TaskSchedule>);
}

TEST(TaskSchedule, IdsComeFirstInFirstOut)
{
    TaskSchedule s;
    const int64_t later = now() + 3600;
    EXPECT_EQ(s.addSingleShotTask(later, [] {}), 1u);
    EXPECT_EQ(s.addSingleShotTask(later, [] {}), 2u);
    EXPECT_EQ(s.addPeriodicTask(later, 60, [] {}), 3u);
    EXPECT_TRUE(s.removeTask(2));
    EXPECT_FALSE(s.removeTask(2));
    EXPECT_FALSE(s.removeTask(99));
    EXPECT_EQ(s.addSingleShotTask(later, [] {}), 4u);
}

TEST(TaskSchedule, RefusesTheTask129)
{
    LogCapture capture;
    TaskSchedule s;
    const int64_t later = now() + 3600;
    for (size_t i = 1; i <= 128; ++i)
        ASSERT_EQ(s.addSingleShotTask(later, [] {}), i);
    std::function<void()> kept = [] {};
    EXPECT_EQ(s.addPeriodicTask(later, 60, std::move(kept)), TaskSchedule::invalidTaskID);
    EXPECT_TRUE(kept); // left untouched
    EXPECT_NE(capture.text().find("max task count exceed, only 128 tasks supportted."),
              std::string::npos)
        << capture.text();
    EXPECT_TRUE(s.removeTask(128));
    EXPECT_EQ(s.addSingleShotTask(later, [] {}), 128u);
}

TEST(TaskSchedule, SingleShotRunsOnceOnThePool)
{
    TaskSchedule s;
    auto runs = std::make_shared<std::atomic<int>>(0);
    auto where = std::make_shared<std::atomic<bool>>(false);
    const auto caller = std::this_thread::get_id();
    const size_t id = s.addSingleShotTask(now(), [runs, where, caller] {
        where->store(std::this_thread::get_id() != caller);
        ++*runs;
    });
    ASSERT_TRUE(waitFor([&] { return *runs >= 1; }, std::chrono::milliseconds(kHangMs)));
    std::this_thread::sleep_for(2200ms); // two more ticks
    EXPECT_EQ(*runs, 1);
    EXPECT_TRUE(*where);
    EXPECT_FALSE(s.removeTask(id)); // it left the table after its run
}

TEST(TaskSchedule, PeriodicTaskRunsOncePerPeriodAfterCatchUp)
{
    TaskSchedule s;
    auto runs = std::make_shared<std::atomic<int>>(0);
    // Ten periods behind: the start moves up to now, no burst of runs.
    s.addPeriodicTask(now() - 10, 1, [runs] { ++*runs; });
    std::this_thread::sleep_for(3300ms);
    EXPECT_GE(*runs, 2);
    EXPECT_LE(*runs, 4);
}

TEST(TaskSchedule, PeriodicStartInThePastWaitsForTheNextPeriod)
{
    TaskSchedule s;
    auto runs = std::make_shared<std::atomic<int>>(0);
    s.addPeriodicTask(now() - 10, TaskSchedule::minutely, [runs] { ++*runs; });
    std::this_thread::sleep_for(2200ms);
    EXPECT_EQ(*runs, 0);
}

TEST(TaskSchedule, NonPositivePeriodWithPastStartIsRefused)
{
    LogCapture capture;
    TaskSchedule s;
    EXPECT_EQ(s.addPeriodicTask(now() - 10, 0, [] {}), TaskSchedule::invalidTaskID);
    EXPECT_EQ(s.addPeriodicTask(now() - 10, -5, [] {}), TaskSchedule::invalidTaskID);
    EXPECT_EQ(s.addPeriodicTask(std::numeric_limits<int64_t>::min(), 1, [] {}), 1u);
    EXPECT_EQ(s.addPeriodicTask(1, std::numeric_limits<int64_t>::max(), [] {}),
              TaskSchedule::invalidTaskID);
}

TEST(TaskSchedule, EndedTaskRunsOnceAndLeaves)
{
    TaskSchedule s;
    auto runs = std::make_shared<std::atomic<int>>(0);
    const size_t id = s.addPeriodicTask(now(), 1, [runs] { ++*runs; }, now() - 1);
    ASSERT_TRUE(waitFor([&] { return *runs >= 1; }, std::chrono::milliseconds(kHangMs)));
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(*runs, 1);
    EXPECT_FALSE(s.removeTask(id));
}

TEST(TaskSchedule, TaskMayRemoveItselfAndAddAnother)
{
    TaskSchedule s;
    auto runs = std::make_shared<std::atomic<int>>(0);
    auto added = std::make_shared<std::atomic<size_t>>(0);
    auto id = std::make_shared<std::atomic<size_t>>(0);
    TaskSchedule *self = &s;
    id->store(s.addPeriodicTask(now(), 1, [=] {
        ++*runs;
        self->removeTask(id->load());
        added->store(self->addSingleShotTask(now() + 3600, [] {}));
    }));
    ASSERT_TRUE(waitFor([&] { return added->load() != 0; }, std::chrono::milliseconds(kHangMs)));
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(*runs, 1);
    EXPECT_EQ(added->load(), 2u);
}

TEST(TaskSchedule, DestructionWaitsForARunningTask)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto started = std::make_shared<std::atomic<bool>>(false);
    {
        TaskSchedule s;
        s.addSingleShotTask(now(), [done, started] {
            started->store(true);
            std::this_thread::sleep_for(800ms);
            done->store(true);
        });
        ASSERT_TRUE(waitFor([&] { return started->load(); }, std::chrono::milliseconds(kHangMs)));
    }
    EXPECT_TRUE(*done);
}

TEST(TaskSchedule, InstanceNeedsLoad)
{
    LogCapture capture;
    EXPECT_EQ(TaskSchedule::instance(), nullptr);
    EXPECT_NE(capture.text().find("please call TaskSchedule::load first!"), std::string::npos);
    ASSERT_EQ(UtilsTestAccess::loadTaskSchedule(), SdkError::Success);
    TaskSchedule *first = TaskSchedule::instance();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(UtilsTestAccess::loadTaskSchedule(), SdkError::Success);
    EXPECT_EQ(TaskSchedule::instance(), first);
    UtilsTestAccess::unloadTaskSchedule();
    EXPECT_NE(capture.text().find("TaskSchedule unloaded."), std::string::npos);
    EXPECT_NE(capture.text().find("TaskSchedule service start..."), std::string::npos);
}

} // namespace
