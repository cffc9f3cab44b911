/*
 * Checks LogTxtFile from config to file: settings are loaded from JSON, the service is installed
 * or started, records are written, and the day's file is read back. Installed and TempDir keep
 * each test's service and folder apart, and a replaceable day source lets a test change the date
 * between two records. The last group covers the config keys shared with the console and the saved
 * form. Some keys reach beyond the service, as the level belongs to the process-wide LogMgr.
 */
#include "utils/log/logtxtfile.h"

#include <regex>

#include <gtest/gtest.h>

#include "sdk/utils/stdoutcapture.h"
#include "sdk/utils/tempdir.h"
#include "sdk/utils/utils_test_access.h"
#include "utils/string/jsonobject.h"
#include "utils/time/timedate.h"

namespace {

// Global because setToday takes a plain function pointer, which cannot carry state of its own.
std::string g_fakeDay;
std::string fakeToday() { return g_fakeDay; }

// Installs a service for one test and always puts the console back.
struct Installed {
    explicit Installed(std::shared_ptr<LogSvc> svc)
    {
        result = UtilsTestAccess::install(std::move(svc));
    }
    ~Installed()
    {
        // Replacing the service comes first, so it is closed before the day source changes back.
        // The level is reset because a loaded config may have changed it.
        UtilsTestAccess::install(std::make_shared<LogConsole>());
        UtilsTestAccess::setToday(nullptr);
        LogMgr::instance()->setLogLevel(LogLevel::Debug);
    }
    SdkError result;
};

std::string configFor(const TempDir &dir, const std::string &more = "")
{
    // The text in more is placed right after the directory value, so it has to begin with a comma,
    // as in ,"realtimeWrite":true.
    return R"({"monotonic":false,"directory":")" + dir.str() + "\"" + more + "}";
}

TEST(LogTxtFile, RecordLineInTodaysFile)
{
    TempDir dir;
    auto svc = std::make_shared<LogTxtFile>();
    ASSERT_EQ(svc->loadFromJson(configFor(dir)), SdkError::Success);
    {
        // The inner block uninstalls the service, so the file is closed before it is read.
        Installed on(svc);
        ASSERT_EQ(on.result, SdkError::Success);
        // The temporary Logger lives to the end of the statement, so the prefix and "hello" form
        // one record.
        Logger(LogLevel::Warning, "Utils", "(%s:%d) ", "x/y", 7).write("hello");
    }
    const std::string today = utils::TimeDate::getTodayLocal();
    ASSERT_EQ(today.size(), 8u);
    const std::string text = TempDir::read(dir.file(today + ".txt"));
    EXPECT_TRUE(std::regex_match(
        text, std::regex(today + R"( \d\d:\d\d:\d\d \[W\] \[Utils\] ==> \(x/y:7\) hello\n)")))
        << text;
}

TEST(LogTxtFile, MonotonicMillisecondsFollowTheTime)
{
    TempDir dir;
    auto svc = std::make_shared<LogTxtFile>();
    // Built without configFor, which would set monotonic to false; here the key has to be missing.
    ASSERT_EQ(svc->loadFromJson(R"({"directory":")" + dir.str() + "\"}"), SdkError::Success);
    EXPECT_TRUE(svc->monotonic()); // missing key
    {
        Installed on(svc);
        Logger(LogLevel::Error, "Param", "m");
    }
    const std::string text = TempDir::read(dir.file(utils::TimeDate::getTodayLocal() + ".txt"));
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{8} \d\d:\d\d:\d\d\[\d+\] \[E\] \[Param\] ==> m\n)")))
        << text;
}

TEST(LogTxtFile, RollsOverToTheNewDay)
{
    // The change of day has to work both when the file is closed after each record and when it
    // stays open.
    for (const char *realtime : {"true", "false"}) {
        SCOPED_TRACE(realtime);
        TempDir dir;
        // Set before the service is loaded and started, so that no file for the real date is
        // opened.
        g_fakeDay = "20250110";
        UtilsTestAccess::setToday(&fakeToday);
        auto svc = std::make_shared<LogTxtFile>();
        ASSERT_EQ(svc->loadFromJson(configFor(dir, std::string(",\"realtimeWrite\":") + realtime)),
                  SdkError::Success);
        Installed on(svc);
        Logger(LogLevel::Info, "Utils", "before");
        // The running service has to notice the new day at the next record, without a restart.
        g_fakeDay = "20250111";
        Logger(LogLevel::Info, "Utils", "after");
        // A second record on the new day shows that the file is added to, not started afresh.
        Logger(LogLevel::Info, "Utils", "later");
        EXPECT_EQ(svc->currentPath(), utils::path(dir.file("20250111.txt")));
        // Needed in the run without realtimeWrite, where records may still be unwritten while the
        // file is open.
        UtilsTestAccess::install(std::make_shared<LogConsole>()); // closes the file
        const std::string first = TempDir::read(dir.file("20250110.txt"));
        const std::string second = TempDir::read(dir.file("20250111.txt"));
        EXPECT_NE(first.find("before\n"), std::string::npos);
        EXPECT_EQ(first.find("after"), std::string::npos);
        EXPECT_NE(second.find("] ==> after\n"), std::string::npos) << second;
        EXPECT_NE(second.find("] ==> later\n"), std::string::npos) << second;
    }
}

// With realtimeWrite the file is closed after each record, so a file removed
// between records comes back; without it the open file keeps the records.
TEST(LogTxtFile, RealtimeWriteReopensForEveryRecord)
{
    for (const bool realtime : {true, false}) {
        SCOPED_TRACE(realtime);
        TempDir dir;
        auto svc = std::make_shared<LogTxtFile>();
        ASSERT_EQ(svc->loadFromJson(configFor(dir, std::string(",\"realtimeWrite\":")
                                                        + (realtime ? "true" : "false"))),
                  SdkError::Success);
        const std::string file = dir.file(utils::TimeDate::getTodayLocal() + ".txt");
        Installed on(svc);
        Logger(LogLevel::Info, "Utils", "one");
        // On POSIX an open file can be removed: its name goes at once while the service can still
        // write to it.
        ASSERT_TRUE(utils::path(file).rm());
        Logger(LogLevel::Info, "Utils", "two");
        // One check for both modes: the name is back only if the file was opened again for "two".
        EXPECT_EQ(utils::path::isExist(file), realtime);
        if (realtime) {
            EXPECT_NE(TempDir::read(file).find("two\n"), std::string::npos);
        }
    }
}

TEST(LogTxtFile, CreatesMissingDirectory)
{
    TempDir dir;
    LogTxtFile svc;
    // Two missing levels, so the parent has to be created as well.
    const std::string nested = dir.file("a/b");
    ASSERT_EQ(svc.loadFromJson(R"({"directory":")" + nested + "\"}"), SdkError::Success);
    ASSERT_EQ(svc.startSvc(), SdkError::Success);
    EXPECT_TRUE(utils::path::isFolder(nested));
    EXPECT_TRUE(svc.isStart());
    svc.stopSvc();
    EXPECT_FALSE(svc.isStart());
}

TEST(LogTxtFile, FailedStartLeavesItStopped)
{
    TempDir dir;
    const std::string blocker = dir.write("file", "x");
    LogTxtFile svc;
    // Loading succeeds because the folder is not created until the service starts.
    ASSERT_EQ(svc.loadFromJson(R"({"directory":")" + blocker + "/logs\"}"), SdkError::Success);
    EXPECT_EQ(svc.startSvc(), SdkError::SystemError);
    EXPECT_FALSE(svc.isStart());
    // Not installed: the previous service stays.
    LogCapture capture;
    LogTxtFile other;
    other.loadFromJson(R"({"directory":")" + blocker + "/logs\"}");
    // install takes a shared pointer, so a copy of the configured service is handed over.
    EXPECT_EQ(UtilsTestAccess::install(std::make_shared<LogTxtFile>(other)), SdkError::SystemError);
    Logger(LogLevel::Info, "Utils", "still here");
    EXPECT_NE(capture.text().find("still here"), std::string::npos);
}

TEST(LogTxtFile, StartedServiceRefusesConfig)
{
    TempDir dir;
    LogTxtFile svc;
    ASSERT_EQ(svc.loadFromJson(configFor(dir)), SdkError::Success);
    ASSERT_EQ(svc.startSvc(), SdkError::Success);
    // The whole config is refused: none of its three keys may have been applied, as the next
    // checks show.
    EXPECT_EQ(svc.loadFromJson(R"({"monotonic":true,"timeFormat":"%H","directory":"/x"})"),
              SdkError::Running);
    EXPECT_FALSE(svc.monotonic());
    EXPECT_STREQ(svc.getTimeFormat(), "%Y%m%d %H:%M:%S");
    EXPECT_EQ(svc.directory(), utils::path(dir.str()));
    // A copy takes the settings and starts stopped.
    LogTxtFile copy(svc);
    EXPECT_FALSE(copy.isStart());
    EXPECT_FALSE(copy.monotonic());
    EXPECT_EQ(copy.directory(), svc.directory());
    svc.stopSvc();
}

TEST(LogTxtFile, StoppedServiceWritesToStandardOutput)
{
    LogTxtFile svc;
    StdoutCapture out;
    // The text is printed although the code reports NotStarted, so a record is not lost when no
    // file is open; finishWrite adds the line end.
    EXPECT_EQ(svc.write("abc", 3), SdkError::NotStarted);
    svc.finishWrite();
    // Pushes the C library's buffer out before the captured text is read.
    std::fflush(stdout);
    EXPECT_EQ(out.text(), "abc\n");
}

TEST(LogTxtFile, Defaults)
{
    LogTxtFile svc;
    EXPECT_EQ(svc.type(), LogType::TextFile);
    EXPECT_TRUE(svc.monotonic());
    EXPECT_TRUE(svc.realtimeWrite());
    EXPECT_STREQ(svc.getTimeFormat(), "%Y%m%d %H:%M:%S");
    EXPECT_EQ(svc.directory(), utils::path::currentFolder().join(std::string("logs")));
    // The path is worked out from the folder and the day, so it is available without starting the
    // service.
    EXPECT_EQ(svc.currentPath(),
              svc.directory().join(utils::TimeDate::getTodayLocal() + ".txt"));
    EXPECT_FALSE(svc.isStart());
}

TEST(LogSvcConfig, Keys)
{
    // A short levelSign list replaces only the first signs, and extra entries are ignored. A value
    // that is no list, or a list with an entry that is no string, leaves all four defaults:
    // ["a",3] does not even apply "a".
    struct Case {
        const char *json;
        std::string signs[4];
        bool monotonic;
        const char *timeFormat;
    } cases[] = {
        {R"({"levelSign":["a","b"]})", {"a", "b", "W", "E"}, true, "%Y%m%d %H:%M:%S"},
        {R"({"levelSign":["1","2","3","4","5","6"]})", {"1", "2", "3", "4"}, true,
         "%Y%m%d %H:%M:%S"},
        {R"({"levelSign":"D"})", {"D", "I", "W", "E"}, true, "%Y%m%d %H:%M:%S"},
        {R"({"levelSign":["a",3]})", {"D", "I", "W", "E"}, true, "%Y%m%d %H:%M:%S"},
        {R"({"timeFormat":"%H"})", {"D", "I", "W", "E"}, true, "%H"},
        {R"({"monotonic":false})", {"D", "I", "W", "E"}, false, "%Y%m%d %H:%M:%S"},
        {R"({})", {"D", "I", "W", "E"}, true, "%Y%m%d %H:%M:%S"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        LogTxtFile svc;
        // Each setting is first moved away from the expected value, which shows that loading puts
        // missing keys back to their defaults instead of keeping what was there.
        const std::string changed[4] = {"x", "x", "x", "x"};
        svc.setLevelSign(changed);
        svc.setMonotonic(!c.monotonic);
        svc.setTimeFormat("changed");
        ASSERT_EQ(svc.loadFromJson(std::string(c.json)), SdkError::Success);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(svc.getLevelSign()[i], c.signs[i]) << i;
        EXPECT_EQ(svc.monotonic(), c.monotonic);
        EXPECT_STREQ(svc.getTimeFormat(), c.timeFormat);
    }
}

TEST(LogSvcConfig, LevelParseErrorAndConsole)
{
    LogTxtFile svc;
    LogMgr::instance()->setLogLevel(LogLevel::Debug);
    // The level takes effect in the manager at once, although this service was never installed.
    EXPECT_EQ(svc.loadFromJson(std::string(R"({"level":2,"realtimeWrite":false})")),
              SdkError::Success);
    EXPECT_EQ(LogMgr::instance()->getLogLevel(), LogLevel::Warning);
    EXPECT_FALSE(svc.realtimeWrite());
    EXPECT_EQ(svc.loadFromJson(std::string(R"({"level":"x"})")), SdkError::Success);
    EXPECT_EQ(LogMgr::instance()->getLogLevel(), LogLevel::Warning); // unreadable: unchanged
    // Moves the level away from Warning, so the last check shows that the refused console config
    // did not set level 3.
    LogMgr::instance()->setLogLevel(LogLevel::Debug);
    EXPECT_EQ(svc.loadFromJson(std::string("{broken")), SdkError::ParseError);
    LogConsole console;
    // The console counts as running without being started, so it refuses every config here.
    EXPECT_EQ(console.loadFromJson(std::string(R"({"level":3})")), SdkError::Running);
    EXPECT_EQ(LogMgr::instance()->getLogLevel(), LogLevel::Debug);
}

TEST(LogSvcConfig, SaveKeyOrderAndRoundTrip)
{
    LogTxtFile svc;
    ASSERT_EQ(svc.loadFromJson(std::string(
                  R"({"level":0,"monotonic":false,"directory":"./logs/","realtimeWrite":false,)"
                  R"("levelSign":["d","i","w","e"]})")),
              SdkError::Success);
    const std::string saved = svc.saveToJson();
    utils::JsonObject object(utils::JsonSave::instance);
    ASSERT_EQ(object.parser(saved), SdkError::Success) << saved;
    EXPECT_EQ(object.keys(), (std::vector<std::string>{"level", "monotonic", "timeFormat",
                                                       "levelSign", "directory", "realtimeWrite"}));
    // The folder is saved as it was written in the config, not turned into a full path.
    EXPECT_EQ(object.load("directory", std::string()), "./logs/");
    LogTxtFile again;
    ASSERT_EQ(again.loadFromJson(saved), SdkError::Success);
    // Comparing the texts covers every saved key at once, including their order.
    EXPECT_EQ(again.saveToJson(), saved);
    // The file settings belong to LogTxtFile alone, so the console does not save them.
    EXPECT_EQ(LogConsole().saveToJson().find("directory"), std::string::npos);
}

} // namespace
