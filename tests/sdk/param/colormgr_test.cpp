/*
 * Checks the color table: loading it from JSON in several color modes, saving it, and looking up
 * entries by index. A load reads the mode first, then turns each usable member of "color" into an
 * entry, and replaces the table only when the document as a whole is acceptable. Saving writes
 * mode 3, whatever mode the colors came from. Looking up a missing index adds a transparent entry,
 * so a lookup changes what a later save or count sees.
 */
#include "param/colormgr.h"

#include "sdk/param/paramtest.h"

#include <map>

namespace {

SeriObject parse(const std::string &json)
{
    SeriObject o(utils::JsonSave::instance);
    EXPECT_EQ(o.parser(json), SdkError::Success) << json;
    return o;
}

// The saved "color" member as index -> text, independent of the hash order.
std::map<std::string, std::string> saved(const ColorMgr &mgr)
{
    SeriObject o(utils::JsonSave::instance);
    EXPECT_EQ(mgr.save(o), SdkError::Success);
    // Each save made through this helper also confirms the mode that goes with the four-channel
    // values.
    EXPECT_EQ(o.load("mode", static_cast<unsigned char>(0)), 3);
    SeriObject colors(utils::JsonLoad::instance);
    EXPECT_EQ(o.getSeriObject("color", colors), SdkError::Success);
    std::map<std::string, std::string> out;
    for (const auto &k : colors.keys()) {
        SeriObject one(utils::JsonSave::instance);
        SeriArray arr(utils::JsonLoad::instance);
        colors.getSeriArray(k.c_str(), arr);
        // The array is wrapped in an object with the single key "c", which gives a text that can
        // be compared.
        one.setSeriArray("c", arr.clone());
        out[k] = one.stringfy();
    }
    return out;
}

bool sameRgba(const utils::Color &c, int r, int g, int b, int a)
{
    const auto v = c.rgbaValue();
    return v.red == r && v.green == g && v.blue == b && v.opacity == a;
}

} // namespace

TEST(ColorMgr, LoadByMode)
{
    ColorMgr mgr;
    // The key "x" is no number and lands at index 0, while the string under "8" is not an array
    // and is skipped.
    ASSERT_EQ(mgr.load(parse(R"({"mode":1,"color":{"7":[200],"x":[10],"8":"str"}})")),
              SdkError::Success);
    EXPECT_EQ(mgr.at(7).mode(), utils::color_modes::gray);
    EXPECT_EQ(mgr.at(7).values().gray, 200);
    EXPECT_EQ(mgr.at(0).values().gray, 10);
    EXPECT_EQ(mgr.at(8).mode(), utils::color_modes::rgba); // skipped, so new and transparent

    // Missing channels are filled in and a fifth value is ignored. 300 does not fit a color byte
    // and 1.5 is no integer, so those two entries are dropped.
    ASSERT_EQ(mgr.load(parse(R"({"color":{"2":[10,20],"-4":[1,2,3,4,5],"5":[1,300],"6":[1.5]}})")),
              SdkError::Success);
    EXPECT_TRUE(sameRgba(mgr.at(2), 10, 20, 0, 100)); // mode 3 by default, alpha 100
    // Negative keys are reached through the unsigned index by sign extension of -4.
    EXPECT_TRUE(sameRgba(mgr.at(uint64_t(int64_t(-4))), 1, 2, 3, 4));
    EXPECT_EQ(saved(mgr).size(), 2u); // "5" and "6" were skipped, 7 and 0 replaced

    ASSERT_EQ(mgr.load(parse(R"({"mode":6,"color":{"1":[44,1,50,60]}})")), SdkError::Success);
    // The hue takes two bytes: 44 + 1 * 256 = 300.
    EXPECT_EQ(mgr.at(1).values().hsl.hue, 300); // low byte first
}

TEST(ColorMgr, BadModeAndMissingColor)
{
    LogMgr::instance()->setLogLevel(LogLevel::Debug);
    LogCapture log;
    ColorMgr mgr;
    mgr.at(1) = utils::Color::from_rgb(1, 2, 3);
    // An unknown mode is refused before the existing entry is touched, and it is logged once.
    EXPECT_EQ(mgr.load(parse(R"({"mode":9,"color":{"1":[5]}})")), SdkError::ParseError);
    EXPECT_NE(log.text().find("error color mode: 9"), std::string::npos) << log.text();
    EXPECT_EQ(log.levels(), std::vector<int>{2});
    EXPECT_EQ(mgr.load(parse(R"({"mode":1})")), SdkError::NotFound);
    {
        // With this answer in force, an array where an object belongs does not fail the load; the
        // entry must still survive.
        IgnoreAnswer answer;
        EXPECT_EQ(mgr.load(parse(R"({"color":[]})")), SdkError::Success);
    }
    EXPECT_TRUE(sameRgba(mgr.at(1), 1, 2, 3, 100)); // the table is unchanged
    LogMgr::instance()->setLogLevel(LogLevel::Info);
}

TEST(ColorMgr, SaveWritesRgba)
{
    ColorMgr mgr;
    mgr.at(1) = utils::Color::from_rgb(1, 2, 3);
    mgr.at(2) = utils::Color(utils::color_modes::gray, utils::color_values(uint8_t(77)));
    // The index is stored signed, so it is written as "-3" and not as a large unsigned number.
    mgr.at(uint64_t(int64_t(-3))) = utils::Color::from_rgba(9, 8, 7, 50);
    const std::map<std::string, std::string> expected = {
        {"1", R"({"c":[1,2,3,100]})"},
        {"2", R"({"c":[0,0,0,100]})"},
        {"-3", R"({"c":[9,8,7,50]})"},
    };
    EXPECT_EQ(saved(mgr), expected);

    ColorMgr back;
    SeriObject o(utils::JsonSave::instance);
    ASSERT_EQ(mgr.save(o), SdkError::Success);
    ASSERT_EQ(back.load(o), SdkError::Success);
    EXPECT_TRUE(sameRgba(back.at(1), 1, 2, 3, 100));
}

TEST(ColorMgr, IndexAndCopies)
{
    ColorMgr mgr;
    mgr.at(2) = utils::Color::from_rgb(4, 5, 6);
    // 4294967298 is 2^32 + 2; only its low 32 bits count, so it finds entry 2.
    EXPECT_TRUE(sameRgba(mgr.at(4294967298ull), 4, 5, 6, 100));
    const ColorMgr &ro = mgr;
    EXPECT_TRUE(sameRgba(ro[9], 255, 255, 255, 0)); // added through the const form
    EXPECT_EQ(saved(mgr).size(), 2u);

    auto copy = mgr.clone();
    // Emptying the clone must not reach the original, which still has entries 2 and 9.
    copy->reset();
    EXPECT_EQ(saved(*copy).size(), 0u);
    EXPECT_EQ(saved(mgr).size(), 2u);
    ColorMgr moved(std::move(mgr));
    EXPECT_EQ(saved(moved).size(), 2u);
    // A moved-from table is still usable and saves as empty.
    EXPECT_EQ(saved(mgr).size(), 0u);
}
