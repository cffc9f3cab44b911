/*
 * Checks a recorder that remembers text lines and appends them to a file, optionally with a time
 * prefix. Initializing reads the existing file, which supplies the known entries and decides the
 * encoding for later writes; recording then adds to the file and, if entries are kept, to the set
 * that isExist searches. Cases that depend on time replace the recorder's clock, set it by hand
 * and compare the file's bytes. Clearing, by request, before each record or once a day, empties
 * file and entries together.
 */
#include "utils/filesystem/datarecorder.h"

#include "sdk/utils/tempdir.h"
#include "sdk/utils/utils_test_access.h"

#include <gtest/gtest.h>

#include <regex>

using utils::dataRecorder;
using utils::TimeDate;

namespace {

// Global because the clock hook is given a plain function, which has no state of its own. It keeps
// its last value between tests, so a test sets the time before relying on it.
TimeDate g_now(2024, 5, 6, 7, 0, 0);
TimeDate fakeNow() { return g_now; }

// Puts the recorder on a clock the test sets, and back afterwards.
struct FakeClock {
    FakeClock() { UtilsTestAccess::setRecorderClock(fakeNow); }
    // Restoring in the destructor also works when a failed ASSERT leaves the test early.
    ~FakeClock() { UtilsTestAccess::setRecorderClock(nullptr); }
    void at(int h, int m) { g_now = TimeDate(2024, 5, 6, h, m, 0); }
    void nextDayAt(int h, int m) { g_now = TimeDate(2024, 5, 7, h, m, 0); }
};

// The defaults give prefixed, kept records without clearing. Of the reset argument the time of day
// matters, 06:00; its date lies in 2000, yet the resets below happen in 2024.
SdkError init(dataRecorder &r, const std::string &file, bool prefix = true, bool keep = true,
              bool clearEach = false, bool daily = false, TimeDate reset = TimeDate(2000, 1, 1, 6, 0, 0))
{
    return r.initialize(true, prefix, keep, clearEach, daily, reset, utils::path(file));
}

} // namespace

TEST(DataRecorder, ReadsBackAndStripsOnlyAWellFormedPrefix)
{
    TempDir dir;
    // A full prefix is 22 characters: '[' at 0, nineteen for the time, then "] " at 20. Lines that
    // miss this shape are kept whole, while a carriage return is dropped just before the line feed
    // and kept elsewhere.
    const std::string file = dir.write(
        "rec.txt", "[2024-01-02 03:04:05] abc\r\ndef\n\n"
                   "short] x\n"              // shorter than a prefix
                   "[2024-01-02 03:04:5]  gh\n" // "] " not at 20
                   "x2024-01-02 03:04:05] ij\n" // no opening bracket
                   "lone\rcr\n"
                   "[2024-01-02 03:04:05] \n"); // prefix alone: the empty string
    dataRecorder r;
    ASSERT_EQ(init(r, file), SdkError::Success);
    EXPECT_TRUE(r.isExist("abc"));
    EXPECT_TRUE(r.isExist(L"def"));
    EXPECT_FALSE(r.isExist("[2024-01-02 03:04:05] abc"));
    EXPECT_TRUE(r.isExist("short] x"));
    EXPECT_TRUE(r.isExist("[2024-01-02 03:04:5]  gh"));
    EXPECT_TRUE(r.isExist("x2024-01-02 03:04:05] ij"));
    EXPECT_TRUE(r.isExist("lone\rcr"));
    EXPECT_TRUE(r.isExist(""));
    EXPECT_EQ(r.getFilePath(), file);
}

TEST(DataRecorder, RecordsWithPrefixInGbkUntilTheFileIsUtf8)
{
    FakeClock clock;
    clock.at(9, 8);
    TempDir dir;
    const std::string file = dir.file("new.txt");
    dataRecorder r;
    ASSERT_EQ(init(r, file), SdkError::Success); // created
    EXPECT_TRUE(boost::filesystem::exists(file));
    EXPECT_EQ(r.testAndRecord(L"\u4e2d"), SdkError::Success);
    EXPECT_EQ(r.testAndRecord(std::string("abc")), SdkError::Success);
    // A repeated text is written again and still returns Success.
    EXPECT_EQ(r.testAndRecord(std::string("abc")), SdkError::Success);
    EXPECT_TRUE(r.isExist(L"\u4e2d"));
    // In a new file the character U+4E2D is written as the two GBK bytes D6 D0.
    EXPECT_EQ(TempDir::read(file), "[2024-05-06 09:08:00] \xd6\xd0\n"
                                   "[2024-05-06 09:08:00] abc\n"
                                   "[2024-05-06 09:08:00] abc\n");

    // ASCII-only content counts as UTF-8 when read again.
    TempDir d2;
    const std::string ascii = d2.write("a.txt", "[2024-01-02 03:04:05] abc\n");
    dataRecorder u;
    ASSERT_EQ(init(u, ascii, false), SdkError::Success);
    // The file just read was pure ASCII, so U+00E9 is appended as UTF-8, C3 A9, and without a
    // prefix because that option is off here.
    EXPECT_EQ(u.testAndRecord(L"\u00e9"), SdkError::Success);
    EXPECT_EQ(TempDir::read(ascii), "[2024-01-02 03:04:05] abc\n\xc3\xa9\n");
}

TEST(DataRecorder, RealClockPrefixShape)
{
    TempDir dir;
    const std::string file = dir.file("p.txt");
    dataRecorder r;
    ASSERT_EQ(init(r, file), SdkError::Success);
    ASSERT_EQ(r.testAndRecord("x"), SdkError::Success);
    // regex_match has to cover the whole content, so it also rules out a second line.
    EXPECT_TRUE(std::regex_match(TempDir::read(file),
                                 std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] x\n)")));
}

TEST(DataRecorder, ModesWithoutFileKeepAndClear)
{
    TempDir dir;
    dataRecorder off;
    EXPECT_FALSE(off.getWriteToFile());
    // With file writing off, recording reports Success but remembers nothing.
    EXPECT_EQ(off.testAndRecord("a"), SdkError::Success);
    EXPECT_FALSE(off.isExist("a"));
    off.changeWriteToFile(true); // on, but no file opened
    EXPECT_EQ(off.testAndRecord("a"), SdkError::NotOpen);

    const std::string file = dir.file("c.txt");
    dataRecorder each;
    // Clearing before each record leaves the last text alone, both in the file and in memory.
    ASSERT_EQ(init(each, file, false, true, true), SdkError::Success);
    for (const char *s : {"one", "two", "three"})
        ASSERT_EQ(each.testAndRecord(s), SdkError::Success);
    EXPECT_EQ(TempDir::read(file), "three\n");
    EXPECT_FALSE(each.isExist("two"));
    EXPECT_TRUE(each.isExist("three"));

    const std::string f2 = dir.file("k.txt");
    dataRecorder noKeep;
    ASSERT_EQ(init(noKeep, f2, false, false), SdkError::Success);
    ASSERT_EQ(noKeep.testAndRecord("z"), SdkError::Success);
    // Without keeping, the text reaches the file but not the entries in memory; initializing again
    // finds it by reading the file.
    EXPECT_FALSE(noKeep.isExist("z"));
    ASSERT_EQ(init(noKeep, f2, false, false), SdkError::Success);
    EXPECT_TRUE(noKeep.isExist("z"));

    // Cleared, then recording goes on in the same file.
    ASSERT_EQ(noKeep.clearDataBase(), SdkError::Success);
    EXPECT_EQ(TempDir::read(f2), "");
    EXPECT_FALSE(noKeep.isExist("z"));
    ASSERT_EQ(noKeep.testAndRecord("y"), SdkError::Success);
    EXPECT_EQ(TempDir::read(f2), "y\n");

    dataRecorder bad;
    // Initializing creates a missing file but not missing directories.
    EXPECT_EQ(init(bad, dir.file("no/such/dir.txt")), SdkError::NotOpen);
}

TEST(DataRecorder, DailyReset)
{
    FakeClock clock;
    TempDir dir;
    const std::string file = dir.file("d.txt");
    const TimeDate six(2000, 1, 1, 6, 0, 0);
    // Time of the last mark, time of initializing, and whether that empties the file. From 05:00
    // to 07:00 crosses 06:00 and clears; from 06:30 to 07:00 and from 05:00 to 05:30 do not.
    struct Case {
        int loadH, loadM, initH, initM;
        bool emptied;
    } cases[] = {{5, 0, 7, 0, true}, {6, 30, 7, 0, false}, {5, 0, 5, 30, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.loadH << ":" << c.loadM << " " << c.initH);
        TempDir::read(dir.write("d.txt", "old\n"));
        // The mark has to be in place before init, which compares it with the clock.
        UtilsTestAccess::setRecorderLastMark(TimeDate(2024, 5, 6, c.loadH, c.loadM, 0));
        clock.at(c.initH, c.initM);
        dataRecorder r;
        ASSERT_EQ(init(r, file, false, true, false, true, six), SdkError::Success);
        EXPECT_EQ(TempDir::read(file), c.emptied ? "" : "old\n");
        EXPECT_EQ(r.isExist("old"), !c.emptied);

        // Later the same morning: no second reset once past 06:00 today.
        clock.at(8, 0);
        ASSERT_EQ(r.testAndRecord("a"), SdkError::Success);
        // In the third case initializing ran at 05:30, so 06:00 is first passed by the record at
        // 08:00, which clears "old" before writing "a".
        const bool resetAtRecord = c.initH < 6; // first record after 06:00
        // || binds tighter than ?:, so either kind of reset selects "a\n".
        EXPECT_EQ(TempDir::read(file), resetAtRecord || c.emptied ? "a\n" : "old\na\n");
        clock.at(23, 0);
        ASSERT_EQ(r.testAndRecord("b"), SdkError::Success);
        EXPECT_NE(TempDir::read(file).find("a\nb\n"), std::string::npos);
        // The next reset is tomorrow at 06:00.
        clock.nextDayAt(5, 59);
        ASSERT_EQ(r.testAndRecord("c"), SdkError::Success);
        EXPECT_NE(TempDir::read(file).find("a\nb\nc\n"), std::string::npos);
        clock.nextDayAt(6, 1);
        ASSERT_EQ(r.testAndRecord("d"), SdkError::Success);
        // At 06:01 the reset comes before the write, so the new record survives and the three from
        // before are gone, from memory as well.
        EXPECT_EQ(TempDir::read(file), "d\n");
        EXPECT_FALSE(r.isExist("a"));
    }
}
