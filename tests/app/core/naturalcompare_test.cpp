/*
 * Checks the sign of naturalCompare() for digit runs, case and empty strings. Each row must give
 * the same order with the final flag off and on.
 */
#include "app/core/naturalcompare.h"

#include <gtest/gtest.h>

namespace {

// Reduces a result to -1, 0 or 1, since the size of the number is not part of what is tested: -7
// gives 0 - 1 = -1.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

TEST(NaturalCompare, DigitsByValueTextWithoutCase)
{
    const struct
    {
        const char *a;
        const char *b;
        int order; // sign of the result
    } rows[] = {
        {"file2", "file10", -1},
        {"file10", "file2", 1},
        {"File10", "file10", 0},
        {"x007", "x7", -1}, // equal values: the longer run first
        {"x7", "x007", 1},
        {"abc", "abcd", -1},
        {"", "a", -1},
        {"a", "", 1},
        {"", "", 0},
        {"a2b10", "a2b9", 1},
        {"B", "a", 1},
        {"99999999999", "1", -1}, // too long for an int: counts as 0
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.a) + " / " + r.b);
        EXPECT_EQ(sign(naturalCompare(QString::fromLatin1(r.a), QString::fromLatin1(r.b), false)), r.order);
        EXPECT_EQ(sign(naturalCompare(QString::fromLatin1(r.a), QString::fromLatin1(r.b), true)), r.order);
    }
    // Both arguments are one and the same string object.
    const QString same = QStringLiteral("shared");
    EXPECT_EQ(naturalCompare(same, same, false), 0);
}
