#include "app/core/jsonnumber.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The value of "v" in a JSON text, so the numbers pass through the parser
// exactly as a file's do.
QJsonValue parsed(const char *number)
{
    return QJsonDocument::fromJson(QByteArray("{\"v\":") + number + "}").object().value("v");
}

} // namespace

TEST(JsonNumber, EachFieldTakesOnlyWhatItCanHold)
{
    const struct
    {
        const char *text;
        JsonNumberFit asFloat, asInt, asUnsigned;
    } rows[] = {
        {"1.5", JsonNumberFit::Fits, JsonNumberFit::Fits, JsonNumberFit::Fits},
        {"-2.9", JsonNumberFit::Fits, JsonNumberFit::Fits, JsonNumberFit::OutOfRange}, // cut to -2
        {"-1", JsonNumberFit::Fits, JsonNumberFit::Fits, JsonNumberFit::OutOfRange},
        {"4294967295", JsonNumberFit::Fits, JsonNumberFit::OutOfRange, JsonNumberFit::Fits},
        {"4294967296", JsonNumberFit::Fits, JsonNumberFit::OutOfRange, JsonNumberFit::OutOfRange},
        {"2147483647.9", JsonNumberFit::Fits, JsonNumberFit::Fits, JsonNumberFit::Fits},
        {"-2147483649", JsonNumberFit::Fits, JsonNumberFit::OutOfRange, JsonNumberFit::OutOfRange},
        // The largest float (as a double, the way the writer widens it) and
        // the first numbers past it.
        {"3.4028234663852886e38", JsonNumberFit::Fits, JsonNumberFit::OutOfRange, JsonNumberFit::OutOfRange},
        {"3.4028236e38", JsonNumberFit::OutOfRange, JsonNumberFit::OutOfRange, JsonNumberFit::OutOfRange},
        {"-8.9e38", JsonNumberFit::OutOfRange, JsonNumberFit::OutOfRange, JsonNumberFit::OutOfRange},
        {"1e-60", JsonNumberFit::Fits, JsonNumberFit::Fits, JsonNumberFit::Fits},
        {"\"3\"", JsonNumberFit::NotANumber, JsonNumberFit::NotANumber, JsonNumberFit::NotANumber},
        {"null", JsonNumberFit::NotANumber, JsonNumberFit::NotANumber, JsonNumberFit::NotANumber},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.text);
        const QJsonValue v = parsed(r.text);
        float f = 7.0f;
        int32_t i = 7;
        uint32_t u = 7;
        EXPECT_EQ(jsonNumberFit(v, f), r.asFloat);
        EXPECT_EQ(jsonNumberFit(v, i), r.asInt);
        EXPECT_EQ(jsonNumberFit(v, u), r.asUnsigned);
        // A refused value leaves the field as it was.
        EXPECT_TRUE(r.asFloat == JsonNumberFit::Fits || f == 7.0f);
        EXPECT_TRUE(r.asInt == JsonNumberFit::Fits || i == 7);
        EXPECT_TRUE(r.asUnsigned == JsonNumberFit::Fits || u == 7u);
    }

    int32_t i = 0;
    EXPECT_EQ(jsonNumberFit(parsed("-2.9"), i), JsonNumberFit::Fits);
    EXPECT_EQ(i, -2);
    uint32_t u = 0;
    EXPECT_EQ(jsonNumberFit(parsed("4294967295"), u), JsonNumberFit::Fits);
    EXPECT_EQ(u, 4294967295u);
}
