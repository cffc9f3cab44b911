/*
 * Checks the recording settings, with most of the care given to the daily reset time, which is
 * stored as ISO text. A default object resets at 08:00:00 on the current day, so expected texts
 * are built from the object itself and not from a fixed date. Text that cannot be read as a time
 * is tolerated and keeps the old time, whereas a value of another JSON type is an error. Copying,
 * moving and defaults from a document are covered as well.
 */
#include "param/datarecordparam.h"

#include "sdk/param/paramtest.h"
#include "sdk/param/recordtest.h"

namespace {

TEST(DataRecordParam, DefaultsAndKeyOrder)
{
    const DataRecordParam d;
    EXPECT_EQ(d.resetTime.hour(), 8);
    EXPECT_EQ(d.resetTime.minute(), 0);
    EXPECT_EQ(d.resetTime.second(), 0);
    EXPECT_TRUE(d.resetTime.isSameDay(utils::TimeDate()));
    const std::string json = savedJson(d);
    // The date part changes from day to day, so the time is taken from the object under test.
    EXPECT_EQ(json, canonical(R"({"writeToFile":false,"enableDupCheck":false,"writeTimeToFile":true,)"
                              R"("writeAfterMark":true,"overwrite":false,"timedReset":false,"resetTime":")"
                              + d.resetTime.toISOString() + R"(","filePath":""})"));
    // The closing quote in the search shows that whole seconds are written without a fraction.
    EXPECT_NE(json.find("T080000\""), std::string::npos);
}

TEST(DataRecordParam, ResetTimeRoundTrips)
{
    DataRecordParam d;
    d.resetTime = utils::TimeDate(2024, 2, 29, 23, 59, 58);
    // 23:59:58 becomes 23:59:59, so the value stays on the leap day.
    d.resetTime.shiftBySecond(1);
    d.timedReset = true;
    d.filePath = "/data/records.csv";
    const std::string json = savedJson(d);
    DataRecordParam back;
    ASSERT_EQ(loadJson(back, json), SdkError::Success);
    EXPECT_TRUE(back.resetTime == d.resetTime);
    EXPECT_TRUE(back.isSameEffect(d));
    back.filePath += "x";
    EXPECT_FALSE(back.isSameEffect(d));
}

// Text that is not a time in the stored form keeps the time; nothing is
// thrown.
TEST(DataRecordParam, UnreadableResetTimeKeepsTheTime)
{
    DataRecordParam d;
    d.resetTime = utils::TimeDate(2020, 1, 2, 3, 4, 5);
    const std::string json = savedJson(d);
    // The texts cover empty input, month 13, out-of-range digits, a dashed date, a time without
    // seconds and a trailing letter.
    for (const char *text : {"", "garbage", "20201301T000000", "99999999T999999", "2020-01-02", "20200102T0304", "20200102T030405x",
                             // the date layer reads these, but they are no time of day
                             "not-a-date-time", "+infinity", "-infinity"}) {
        SCOPED_TRACE(text);
        DataRecordParam back;
        // This time differs from both the default and the saved one, so either of them slipping in
        // would be noticed.
        back.resetTime = utils::TimeDate(2021, 6, 7, 8, 9, 10);
        const utils::TimeDate before = back.resetTime;
        EXPECT_EQ(loadJson(back, replaced(json, d.resetTime.toISOString(), text)), SdkError::Success);
        EXPECT_TRUE(back.resetTime == before);
        EXPECT_EQ(back.filePath, "");
    }
    AbortAnswer answer;
    DataRecordParam back;
    // The quotes are replaced together with the text, which turns the string into the bare number
    // 5.
    EXPECT_EQ(loadJson(back, replaced(json, '"' + d.resetTime.toISOString() + '"', "5")), SdkError::WrongType);

    // A fraction is part of the stored form.
    DataRecordParam precise;
    precise.resetTime = utils::TimeDate::fromISOString("20200102T030405.250000");
    DataRecordParam again;
    ASSERT_EQ(loadJson(again, savedJson(precise)), SdkError::Success);
    EXPECT_TRUE(again.resetTime == precise.resetTime);
}

TEST(DataRecordParam, CopiesAndMoves)
{
    DataRecordParam d;
    d.filePath = "a";
    DataRecordParam copy(d);
    // The copy has its own time; shifting it by a day leaves the source alone.
    copy.resetTime.shiftByDay(1);
    EXPECT_FALSE(copy.resetTime == d.resetTime);
    DataRecordParam moved(std::move(copy));
    EXPECT_EQ(moved.filePath, "a");
    // The path is handed over by the move, so the source ends up with an empty one.
    EXPECT_TRUE(copy.filePath.empty());
    d = moved;
    EXPECT_TRUE(d.isSameEffect(moved));
}

TEST(DataRecordParam, DefaultsComeFromTheDefaultDocument)
{
    // All keys are given, since reading defaults stops at the first missing one.
    const DefaultDocumentScope defaults(
        R"({"struct DataRecordParam":{"writeToFile":true,"enableDupCheck":false,"writeTimeToFile":true,)"
        R"("writeAfterMark":true,"overwrite":true,"timedReset":false,"resetTime":"20300101T120000","filePath":"f"}})");
    const DataRecordParam d;
    EXPECT_TRUE(d.writeToFile);
    EXPECT_TRUE(d.overwrite);
    EXPECT_EQ(d.resetTime.year(), 2030);
    EXPECT_EQ(d.filePath, "f");
}

} // namespace
