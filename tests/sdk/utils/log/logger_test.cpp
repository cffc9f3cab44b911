/*
 * Follows log records from Logger through LogMgr to a service. RecordingSvc stores each call as an
 * Event, so tests can check the order of start, pieces and finish as well as the text; ConsoleTest
 * instead compares what LogConsole prints. The installed service and the log level are shared by
 * the whole process, so the fixtures put both back after each test that changes them.
 */
#include "utils/log/logger.h"

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sdk/utils/utils_test_access.h"


namespace {

struct Event {
    std::string kind; // start, piece, finish
    std::string text;
};

class RecordingSvc : public LogSvc {
public:
    // kSigns has to be static: the base is constructed before this class's own members.
    RecordingSvc() : LogSvc(LogType::Console, "", kSigns) {}
    SdkError loadFromJson(const utils::JsonObject &) override { return SdkError::Success; }
    SdkError saveToJson(utils::JsonObject &) const override { return SdkError::Success; }
    bool isStart() override { return started; }
    SdkError startSvc() override
    {
        // Tests choose the outcome through startResult; a failure leaves the service not started.
        started = startResult == SdkError::Success;
        return startResult;
    }
    SdkError stopSvc() override
    {
        ++stops;
        return SdkError::Success;
    }
    void startWrite(LogLevel level, const char *module) override
    {
        events.push_back({"start", std::to_string(int(level)) + ":" + module});
    }
    SdkError write(const char *data, size_t length) override
    {
        // Each piece has to be zero-terminated as well as carry its length.
        EXPECT_EQ(data[length], '\0');
        events.push_back({"piece", std::string(data, length)});
        return SdkError::Success;
    }
    void finishWrite() override { events.push_back({"finish", ""}); }

    std::vector<std::string> pieces() const
    {
        std::vector<std::string> out;
        for (const auto &e : events)
            if (e.kind == "piece")
                out.push_back(e.text);
        return out;
    }

    // One sign per level, in the order Debug, Info, Warning, Error.
    static inline const std::string kSigns[4] = {"D", "I", "W", "E"};
    std::vector<Event> events;
    // Starts out true, so a test that wants startSvc to decide the result of an install sets it to
    // false first.
    bool started = true;
    SdkError startResult = SdkError::Success;
    int stops = 0;
};

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        svc = std::make_shared<RecordingSvc>();
        ASSERT_EQ(UtilsTestAccess::install(svc), SdkError::Success);
        // The level belongs to the manager, not to the service, so installing a new service is no
        // substitute for setting it.
        LogMgr::instance()->setLogLevel(LogLevel::Debug);
    }
    void TearDown() override
    {
        LogMgr::instance()->setLogLevel(LogLevel::Debug);
        UtilsTestAccess::install(std::make_shared<LogConsole>());
    }
    std::shared_ptr<RecordingSvc> svc;
};

TEST_F(LoggerTest, EachPieceReachesTheServiceAtOnce)
{
    {
        Logger log(LogLevel::Info, "Param");
        log.write("abc");
        ASSERT_EQ(svc->events.size(), 2u); // start + piece, no line end yet
        EXPECT_EQ(svc->events[0].text, "1:Param");
        // An error code is written as eight hex digits, and an unsigned char as a number, not as a
        // character.
        log.write(SdkError::NotFound).write(static_cast<unsigned char>(7)).write(-3);
        const unsigned char bytes[] = {0x01, 0xAB};
        log.write(bytes, 2);
        // Wide text arrives as UTF-8: each U+00E9 becomes the two bytes C3 A9.
        log.write(12345678901234ull).write(std::wstring(L"\u00e9t\u00e9"));
        EXPECT_EQ(svc->events.back().kind, "piece");
    }
    EXPECT_EQ(svc->events.back().kind, "finish");
    const std::vector<std::string> expected = {"abc",   "0x00230003",     "7", "-3",
                                               "01 AB", "12345678901234", "\xc3\xa9t\xc3\xa9"};
    EXPECT_EQ(svc->pieces(), expected);
}

TEST_F(LoggerTest, ValueFormats)
{
    {
        // The formatted prefix passed to the constructor is a piece of its own, ahead of the first
        // write.
        Logger log(LogLevel::Debug, "Utils", "(%s:%d) ", "log/x", 12);
        log.write('c').write(static_cast<signed char>(-5)).write(static_cast<short>(-7));
        // A float gets 8 decimals and a double 16; -1 shifted by 40 bits is -1099511627776.
        log.write(1.5f).write(0.25).write(static_cast<long>(-1) << 40);
        log.write(static_cast<const void *>(nullptr));
        log.printf("%s", ""); // empty text appends nothing
        log.write(std::string("end"));
    }
    const std::vector<std::string> expected = {
        "(log/x:12) ", "c", "-5", "-7", "1.50000000", "0.2500000000000000", "-1099511627776",
        "0x0000000000000000", "end"};
    EXPECT_EQ(svc->pieces(), expected);
}

TEST_F(LoggerTest, FilteredRecordWritesNothingButHoldsTheMutex)
{
    LogMgr::instance()->setLogLevel(LogLevel::Warning);
    // Atomic because the other thread sets it while this one reads it.
    std::atomic<bool> otherDone{false};
    std::thread other;
    {
        Logger log(LogLevel::Info, "Utils");
        log.write("hidden").printf("%d", 5);
        other = std::thread([&] {
            Logger inner(LogLevel::Error, "Utils");
            otherDone = true;
        });
        // Gives the other thread time to get past the mutex if nothing held it. A slow machine
        // cannot make the check below fail, as the thread is blocked anyway.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(otherDone.load()); // waits for our record to end
    }
    // Has to come after the block: joining while log is alive would wait for a thread that waits
    // for log.
    other.join();
    EXPECT_TRUE(otherDone.load());
    // A start and a finish with no piece between them, since inner writes no text.
    ASSERT_EQ(svc->events.size(), 2u); // only the other thread's error record
    EXPECT_EQ(svc->events[0].text, "3:Utils");
    EXPECT_EQ(svc->events[1].kind, "finish");
}

TEST_F(LoggerTest, GuardWritesTwoRecords)
{
    {
        LoggerGuard guard(LogLevel::Info, "Executor", "run", "exec.cpp", 42);
        // The opening record is already complete here, so other records can be written while the
        // guard is alive.
        EXPECT_EQ(svc->events.back().kind, "finish");
    }
    int starts = 0;
    std::string all;
    for (const auto &e : svc->events) {
        if (e.kind == "start") {
            ++starts;
            EXPECT_EQ(e.text, "1:Executor");
        }
        all += e.text + "|";
    }
    EXPECT_EQ(starts, 2);
    EXPECT_NE(all.find("begin run, file: exec.cpp, line: 42"), std::string::npos) << all;
    EXPECT_NE(all.find("run finished"), std::string::npos) << all;
}

TEST_F(LoggerTest, InstallingAndRemovingServices)
{
    auto failing = std::make_shared<RecordingSvc>();
    // Makes the install call startSvc, whose failure it returns; the service installed before
    // stays in use.
    failing->started = false;
    failing->startResult = SdkError::Failure;
    EXPECT_EQ(UtilsTestAccess::install(failing), SdkError::Failure);
    Logger(LogLevel::Error, "Utils", "still here");
    EXPECT_EQ(svc->pieces(), std::vector<std::string>{"still here"});

    EXPECT_EQ(UtilsTestAccess::install(nullptr), SdkError::Success);
    // Removing a service stops it exactly once.
    EXPECT_EQ(svc->stops, 1);
    Logger(LogLevel::Error, "Utils", "dropped");
    EXPECT_EQ(svc->pieces().size(), 1u);
    EXPECT_EQ(UtilsTestAccess::install(nullptr), SdkError::Success); // nothing installed
}

class ConsoleTest : public ::testing::Test {
protected:
    void TearDown() override { UtilsTestAccess::install(std::make_shared<LogConsole>()); }
    std::string capture(const std::shared_ptr<LogConsole> &console, const char *msg)
    {
        UtilsTestAccess::install(console);
        // Begins after the install, so only the record itself is captured. The temporary Logger
        // ends with its statement, which completes the line before the text is fetched.
        testing::internal::CaptureStdout();
        Logger(LogLevel::Warning, "Transfer", "%s", msg);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(ConsoleTest, LineForms)
{
    auto console = std::make_shared<LogConsole>();
    console->setMonotonic(false);
    EXPECT_TRUE(std::regex_match(capture(console, "hi"),
                                 std::regex(R"(\d{8} \d\d:\d\d:\d\d \[W\] \[Transfer\] ==> hi\n)")));
    // Adds a number in brackets directly after the time.
    console->setMonotonic(true);
    EXPECT_TRUE(std::regex_match(
        capture(console, "hi"),
        std::regex(R"(\d{8} \d\d:\d\d:\d\d\[\d+\] \[W\] \[Transfer\] ==> hi\n)")));
    // An empty format drops the time, the number and the level sign, even though monotonic is
    // still on.
    console->setTimeFormat("");
    EXPECT_EQ(capture(console, "hi"), "[Transfer] ==> hi\n");
    // Plain characters pass through the format unchanged, so 200 of them show where the time is
    // cut.
    console->setTimeFormat(std::string(200, 'x').c_str());
    const std::string cut = capture(console, "hi");
    EXPECT_TRUE(std::regex_match(cut, std::regex(R"(x{127}\[\d+\] \[W\] \[Transfer\] ==> hi\n)")))
        << cut; // time cut to 127 characters
}

} // namespace
