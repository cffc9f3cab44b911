#include "param/penarray.h"

#include "sdk/param/paramtest.h"
#include "sdk/param/recordtest.h"

namespace {

// "params" of n pens numbered from 100, each with laserPower 7 and an
// "extParam" that no extension could read.
std::string pens(size_t n)
{
    std::string json = R"({"params":[)";
    for (size_t i = 0; i < n; ++i) {
        PenParam p;
        p.penId = static_cast<int32_t>(100 + i);
        p.laserPower = 7;
        json += (i ? "," : "") + replaced(savedJson(p), "\"extParam\":{}", R"("extParam":{"fDx":"x"})");
    }
    return json + "]}";
}

TEST(PenArray, ConstructionNumbersThePens)
{
    const PenArray table;
    ASSERT_EQ(table.size(), 32u);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(table[static_cast<size_t>(i)].penId, i);
    EXPECT_TRUE(PenArray(0).empty());
    EXPECT_TRUE(PenArray(-5).empty());
    EXPECT_EQ(PenArray(3).size(), 3u);
}

TEST(PenArray, LoadingNeverShortensTheTable)
{
    struct Case {
        size_t elements;
        size_t size;
        size_t loaded;
    } cases[] = {{10, 32, 10}, {32, 32, 32}, {40, 40, 40}, {0, 32, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elements);
        PenArray table;
        ASSERT_EQ(loadJson(table, pens(c.elements)), SdkError::Success);
        ASSERT_EQ(table.size(), c.size);
        for (size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(table[i].laserPower, i < c.loaded ? 7 : 60) << i;
            EXPECT_EQ(table[i].penId, i < c.loaded ? int32_t(100 + i) : int32_t(i)) << i;
        }
        EXPECT_EQ(table.back().extParam, nullptr);
    }
}

TEST(PenArray, FirstBadElementEndsThePass)
{
    PenParam one;
    one.penId = 100;
    one.laserPower = 7;
    const std::string pen = savedJson(one);
    struct Case {
        const char *what;
        std::string json;
        SdkError rc;
        size_t size;
        std::vector<SdkError> raised; // the pen's key, then the list
    } cases[] = {
        {"not an object", R"({"params":[)" + pen + ",5," + pen + "]}", SdkError::WrongType, 2,
         {SdkError::WrongType}},
        {"pen key missing", R"({"params":[)" + pen + "," + replaced(pen, "\"laserPower\":7,", "") + "]}",
         SdkError::NotFound, 2, {SdkError::NotFound, SdkError::NotFound}},
        {"sub-record key bad", R"({"params":[)" + pen + "," + replaced(pen, "\"wobbleType\":0", "\"wobbleType\":0.5") + "]}",
         SdkError::WrongType, 2, {SdkError::WrongType, SdkError::WrongType, SdkError::WrongType}},
        {"no params", R"({"param":[]})", SdkError::NotFound, 2, {SdkError::NotFound}},
        {"params not an array", R"({"params":{}})", SdkError::WrongType, 2, {SdkError::WrongType}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AbortAnswer answer;
        PenArray table(2);
        EXPECT_EQ(loadJson(table, c.json), c.rc);
        EXPECT_EQ(table.size(), c.size);
        EXPECT_EQ(answer.raised, c.raised);
    }

    // A new element that fails is not appended; those before it are.
    AbortAnswer answer;
    PenArray table(1);
    EXPECT_EQ(loadJson(table, R"({"params":[)" + pen + "," + pen + "," + replaced(pen, "\"penId\":100", "\"penId\":\"x\"") + "]}"),
              SdkError::WrongType);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].penId, 100);
}

TEST(PenArray, SavesParamsAndFindsPensById)
{
    PenArray table(2);
    EXPECT_EQ(keysOf(savedJson(table)), std::vector<std::string>{"params"});
    EXPECT_EQ(savedJson(table), canonical(R"({"params":[)" + savedJson(table[0]) + "," + savedJson(table[1]) + "]}"));

    table.resize(4);
    table[2].penId = 1;
    table[3].penId = -1;
    EXPECT_EQ(table.indexOf(1), 1);
    EXPECT_EQ(table.indexOf(0xFFFFFFFFu), 3);
    EXPECT_EQ(table.indexOf(7), -1);
    EXPECT_EQ(PenArray(0).indexOf(0), -1);

    PenArray copy(table);
    copy[0].penId = 9;
    EXPECT_EQ(table[0].penId, 0);
}

} // namespace
