/*
 * Runs the number parser and the expression evaluator over text with known results. The parser
 * reports a value and where it stopped, so it accepts the 1.2 in 1.2.3, while the evaluator
 * refuses the whole text. Variables are bound by address, so evaluation must read them without
 * changing them.
 */
#include "app/core/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// endOffset counts from the start of text, leading blanks included: "  -3.5e-1x" uses 2 blanks, a
// sign, 3.5 and e-1, which makes 9, and stops at x.
struct NumberCase
{
    const char *text;
    double value;
    int endOffset;
};

} // namespace

TEST(ParseDecimalNumber, Table)
{
    const NumberCase cases[] = {
        {"3.25", 3.25, 4},
        {".5", 0.5, 2},
        {"1,5", 1.0, 1},    // the comma is never a decimal point
        {"1.2.3", 1.2, 3},  // a second point ends the number
        {"2e3", 2000.0, 3},
        {"2e", 2.0, 2},     // ends after the e
        {"2e+", 2.0, 3},    // and after its sign
        {"  -3.5e-1x", -0.35, 9},
        {"+7", 7.0, 2},
        {"abc", 0.0, 0},
        {".", 0.0, 0},
        {"", 0.0, 0},
        {"1e-999", 0.0, 6},
    };
    for (const NumberCase &c : cases) {
        const char *end = nullptr;
        const double v = parseDecimalNumber(c.text, &end);
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_EQ(end - c.text, c.endOffset) << c.text;
    }
    EXPECT_DOUBLE_EQ(parseDecimalNumber("42"), 42.0); // end is optional
}

TEST(ParseDecimalNumber, SignWithoutDigitsIsNegativeZeroAtStart)
{
    const char *text = "  -x";
    const char *end = nullptr;
    const double v = parseDecimalNumber(text, &end);
    // 0.0 and -0.0 compare equal, so only signbit shows that the minus was kept. With no digits
    // found, end goes back to before the skipped blanks.
    EXPECT_EQ(v, 0.0);
    EXPECT_TRUE(std::signbit(v));
    EXPECT_EQ(end, text);
}

TEST(ParseDecimalNumber, DigitsBeyondEighteenOnlyScale)
{
    const char *text = "1234567890123456789012345";
    const char *end = nullptr;
    const double v = parseDecimalNumber(text, &end);
    // The first 18 digits count as two nine-digit halves, 123456789 and 012345678; the 7 left over
    // only add the factor 1e7.
    EXPECT_EQ(v, (1e9 * 123456789.0 + 12345678.0) * 1e7);
    EXPECT_EQ(end, text + 25);
}

TEST(ParseDecimalNumber, ExponentIsLimitedAndNeverOverflows)
{
    EXPECT_TRUE(std::isinf(parseDecimalNumber("1e999")));
    EXPECT_TRUE(std::isinf(parseDecimalNumber("1e512")));
    EXPECT_DOUBLE_EQ(parseDecimalNumber("1e308"), 1e308);

    // Far more exponent digits than an int holds.
    const std::string huge = "1e" + std::string(40, '9');
    const char *end = nullptr;
    EXPECT_TRUE(std::isinf(parseDecimalNumber(huge.c_str(), &end)));
    EXPECT_EQ(end, huge.c_str() + huge.size());
    const std::string hugeNeg = "1e-" + std::string(40, '9');
    EXPECT_EQ(parseDecimalNumber(hugeNeg.c_str()), 0.0);
    const std::string wraps = "1e4294967297"; // 2^32 + 1 would wrap a 32-bit int to 1
    EXPECT_TRUE(std::isinf(parseDecimalNumber(wraps.c_str())));

    // A long mantissa and a long negative exponent still cancel correctly.
    const std::string longMantissa = "1" + std::string(600, '0') + "e-590";
    // Of the 601 digits 18 are kept, giving 1e17, and 583 are dropped. 583 - 590 leaves an
    // exponent of -7, hence 1e10.
    EXPECT_DOUBLE_EQ(parseDecimalNumber(longMantissa.c_str()), 1e10);
}

// Some rows pin down rules that are easy to assume otherwise: unary minus binds tighter than ^, so
// -2^2 is 4, and log is base ten.
TEST(EvaluateExpression, ArithmeticFunctionsAndVariables)
{
    double m = 25.4;
    double p = 1;
    const QList<ExpressionVariable> vars{{"m", &m}, {"p", &p}};
    struct Case
    {
        const char *text;
        double value;
    } cases[] = {
        {"3.25", 3.25},
        {"2*m+1", 51.8},
        {".5 + 1.5e1", 15.5},
        {"-2^2", 4.0},
        {"10 % 3", 1.0},
        {"sqrt(16)+abs(-1)", 5.0},
        {"log(100)", 2.0},
        {"ln(e)", 1.0},
        {"atan2(1,1)*4", M_PI},
        {"pow(2,10)", 1024.0},
        {"fac(5)+ncr(5,2)+npr(5,2)", 150.0},
        {"floor(2.7)+ceil(0.2)", 3.0},
        {"cos(pi)", -1.0},
        {"1,5", 5.0}, // the comma separates; it never makes 1.5
    };
    for (const Case &c : cases) {
        double v = -1;
        ASSERT_TRUE(evaluateExpression(c.text, vars, &v)) << c.text;
        EXPECT_NEAR(v, c.value, 1e-12) << c.text;
    }

    // Variables are read at evaluation time.
    m = 1;
    double v = 0;
    ASSERT_TRUE(evaluateExpression("2*m", vars, &v));
    EXPECT_EQ(v, 2.0);
}

TEST(EvaluateExpression, BadTextDoesNotCompile)
{
    double v = 7;
    for (const char *bad : {"", "2*(3", ".", "1.2.3", "2 3", "q+1", "sin(", "1e999e"})
        EXPECT_FALSE(evaluateExpression(bad, {}, &v)) << bad;
    // A failed call leaves the output alone, so the 7 set at the start survives the whole list.
    EXPECT_EQ(v, 7.0);

    // Assignments would change the bound variables behind the caller's back.
    double m = 25.4;
    for (const char *assign : {"m=5", "m+=1", "2*(m=1)"})
        EXPECT_FALSE(evaluateExpression(assign, {{"m", &m}}, &v)) << assign;
    EXPECT_EQ(m, 25.4);
}
