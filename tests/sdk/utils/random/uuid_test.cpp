#include "utils/random/uuid.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct AssignableUuid : utils::Uuid
{
    using utils::Uuid::assignUUID;
};

TEST(Uuid, TextFormWithVersionAndVariant)
{
    utils::Uuid a;
    const std::string text = a.uuid();
    ASSERT_EQ(text.size(), 36u);
    for (size_t i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(text[i], '-') << text;
        else
            EXPECT_NE(std::string("0123456789abcdef").find(text[i]), std::string::npos) << text;
    }
    EXPECT_EQ(text[14], '4') << text;
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
    EXPECT_EQ(a.uuid(), text);
    EXPECT_NE(utils::Uuid().uuid(), text);
}

TEST(Uuid, CopiesDrawTheirOwnMovesHandOver)
{
    utils::Uuid a;
    const std::string text = a.uuid();
    utils::Uuid copy(a);
    EXPECT_NE(copy.uuid(), text);

    utils::Uuid target;
    const std::string own = target.uuid();
    target = a;
    EXPECT_EQ(target.uuid(), own);

    utils::Uuid moved(std::move(a));
    EXPECT_EQ(moved.uuid(), text);
    EXPECT_NE(a.uuid(), text); // NOLINT: a moved-from Uuid draws a new value

    utils::Uuid assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.uuid(), text);

    utils::Uuid other;
    const std::string otherText = other.uuid();
    other.swap(assigned);
    EXPECT_EQ(other.uuid(), text);
    EXPECT_EQ(assigned.uuid(), otherText);
}

TEST(Uuid, AssignParsesOnlyTheExactForm)
{
    utils::Uuid source;
    const std::string text = source.uuid();
    AssignableUuid target;
    target.assignUUID(text);
    EXPECT_EQ(target.uuid(), text);

    AssignableUuid upper;
    std::string up = text;
    std::transform(up.begin(), up.end(), up.begin(), ::toupper);
    upper.assignUUID(up);
    EXPECT_EQ(upper.uuid(), text);

    AssignableUuid bad;
    const std::string before = bad.uuid();
    for (const std::string& t : {text.substr(1), "{" + text + "}", " " + text, text + " ",
                                 text.substr(0, 8) + "x" + text.substr(9),
                                 text.substr(0, 8) + "1" + text.substr(9)}) {
        EXPECT_THROW(bad.assignUUID(t), boost::bad_lexical_cast) << t;
        EXPECT_EQ(bad.uuid(), before);
    }
}

} // namespace
