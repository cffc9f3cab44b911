/*
 * Checks how Timer is loaded and unloaded, how it counts in two units, and the log record
 * FunctionTimeMeasure leaves behind. Loading changes state shared by the whole program, so each
 * test that loads the timer also unloads it.
 */
#include "utils/time/timer.h"

#include <chrono>
#include <thread>
#include <type_traits>

#include <gtest/gtest.h>

#include "sdk/utils/utils_test_access.h"

using utils::Timer;

namespace {

static_assert(!std::is_copy_constructible_v<Timer> && !std::is_copy_assignable_v<Timer>);
static_assert(std::is_move_constructible_v<Timer>);
static_assert(!std::is_copy_constructible_v<utils::FunctionTimeMeasure>);

TEST(Timer, LoadAndUnload)
{
    // Unloading first gives a known start, whatever ran before; 65535 is the resolution reported
    // while nothing is loaded.
    UtilsTestAccess::unloadTimer();
    EXPECT_EQ(Timer::sleepResolution(), 65535);
    LogCapture capture;
    EXPECT_EQ(UtilsTestAccess::loadTimer(), SdkError::Success);
    EXPECT_EQ(Timer::sleepResolution(), 1);
    const auto sleeper = Timer::sleep;
    EXPECT_EQ(UtilsTestAccess::loadTimer(), SdkError::Success); // changes nothing
    EXPECT_EQ(Timer::sleep, sleeper);
    UtilsTestAccess::unloadTimer();
    EXPECT_EQ(Timer::sleepResolution(), 65535);
    EXPECT_EQ(Timer::sleep, sleeper); // the sleep stays
    const std::string log = capture.text();
    EXPECT_NE(log.find("(time/timer:"), std::string::npos);
    EXPECT_NE(log.find("timer loaded.\n"), std::string::npos);
    EXPECT_NE(log.find("timer unloaded.\n"), std::string::npos);
}

TEST(Timer, SleepAndCount)
{
    UtilsTestAccess::loadTimer();
    Timer ms(utils::TimerStart::instance);
    Timer us(utils::TimerStart::instance, Timer::Microseconds);
    Timer::sleep(2);
    const uint64_t a = ms.count(), b = us.count();
    EXPECT_GE(a, 2u);
    EXPECT_GE(b, 2000u);
    // ms started slightly before us, so it may have reached one more whole millisecond; one unit
    // of slack allows for that. The condition keeps the unsigned a - 1 from wrapping when a is 0.
    EXPECT_GE(b / 1000, a > 0 ? a - 1 : 0); // same elapsed time in both units
    EXPECT_GE(ms.count(), a);                // split times grow
    ms.start();
    EXPECT_LT(ms.count(), 1000u);
    UtilsTestAccess::unloadTimer();
}

TEST(Timer, FunctionTimeMeasureWritesOneRecord)
{
    LogCapture capture;
    {
        // The record is written when measure is destroyed, so this block has to end before the
        // capture is read.
        utils::FunctionTimeMeasure measure("download", "Executor", Timer::Milliseconds,
                                           LogLevel::Info);
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
    }
    EXPECT_EQ(capture.levels(), std::vector<int>({1}));
    EXPECT_EQ(capture.modules(), std::vector<std::string>({"Executor"}));
    const std::string text = capture.text();
    // rfind from position 0 tests for a prefix. That prefix is 24 characters long, so substr(24)
    // starts at the number, and stoi stops at the space before "ms".
    ASSERT_EQ(text.rfind("download finished, cost ", 0), 0u) << text;
    const int cost = std::stoi(text.substr(24));
    EXPECT_GE(cost, 12);
    EXPECT_NE(text.find(" ms.\n"), std::string::npos);
}

} // namespace
