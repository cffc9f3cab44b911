/*
 * Pins down how single values travel between C++ variables and the Value attribute of small XML
 * elements, in both directions. Tables of texts go through the parse functions and the read
 * functions, and each row checks both the returned flag and the output variable, which has to keep
 * its earlier content when the text is refused. The formatting functions are then checked against
 * exact texts, and their results are fed back into the parser to show that nothing is lost. The
 * last test runs the writers together and compares the whole document they produce.
 */
#include "model/layers/valueattributes.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Runs fn on the first child element of <r>...</r>.
template<typename Fn>
void onElement(const QString &element, Fn fn)
{
    // The reader has to stand on a start element before attributes can be read, so the first step
    // below enters r and the second its child. A failed ASSERT only leaves this helper: fn is then
    // not called, and the calling test goes on.
    QXmlStreamReader reader(u"<r>"_qs + element + u"</r>"_qs);
    ASSERT_TRUE(reader.readNextStartElement());
    ASSERT_TRUE(reader.readNextStartElement()) << element.toStdString();
    fn(reader);
}

} // namespace

TEST(ValueAttributes, OnlyAFirstAttributeNamedValueCounts)
{
    const struct {
        const char *xml;
        bool set;
    } cases[] = {
        {R"(<k Value="5"/>)", true},
        {R"(<k value="5"/>)", false},
        {R"(<k Other="1" Value="5"/>)", false},
        {R"(<k/>)", false},
        {R"(<k Value="5" Other="1"/>)", true},
    };
    for (const auto &tc : cases) {
        onElement(QString::fromLatin1(tc.xml), [&](QXmlStreamReader &r) {
            // Start values that no row's XML contains, so a reader that writes on failure is
            // noticed.
            qint32 i = -7;
            QString s = u"keep"_qs;
            EXPECT_EQ(readValueInt(r, i), tc.set) << tc.xml;
            // This second read uses the same element as the one above, so reading the integer must
            // not move the reader on.
            EXPECT_EQ(readValueString(r, s), tc.set) << tc.xml;
            EXPECT_EQ(i, tc.set ? 5 : -7);
            EXPECT_EQ(s, tc.set ? u"5"_qs : u"keep"_qs);
        });
    }
}

TEST(ValueAttributes, IntegerAndBooleanTexts)
{
    // The range rows sit on both sides of the 32-bit limits: 2147483647 passes and 2147483648 is
    // refused rather than wrapped or clamped. Surrounding blanks and one leading sign are
    // accepted, blanks between digits are not.
    const struct {
        const char *text;
        bool ok;
        qint32 value;
    } cases[] = {
        {"42", true, 42},          {" -17\t", true, -17},     {"+3", true, 3},
        {"2147483647", true, 2147483647}, {"-2147483648", true, std::numeric_limits<qint32>::min()},
        {"2147483648", false, 0},  {"-2147483649", false, 0}, {"99999999999999999999", false, 0},
        {"1.5", false, 0},         {"0x10", false, 0},        {"true", false, 0},
        {"", false, 0},            {"-", false, 0},           {"1 2", false, 0},
        {"+-1", false, 0},         {"\u0661", false, 0}, // Arabic-Indic one is no C digit
    };
    for (const auto &tc : cases) {
        // On refused rows the result is compared with this start value, so the 0 in the table's
        // value column plays no part there.
        qint32 v = 1234;
        EXPECT_EQ(parseValueInt(QString::fromUtf8(tc.text), v), tc.ok) << tc.text;
        EXPECT_EQ(v, tc.ok ? tc.value : 1234) << tc.text;
    }
    // Booleans are read as integers, so 2 counts as true while the word "true" is refused. That
    // last row expects true only because b starts that way, and the "0" row shows that an accepted
    // text does overwrite it.
    for (const auto &[text, set, value] : {std::tuple{"1", true, true}, std::tuple{"2", true, true},
                                           std::tuple{"0", true, false}, std::tuple{" 1 ", true, true},
                                           std::tuple{"true", false, true}}) {
        onElement(QStringLiteral("<k Value=\"%1\"/>").arg(QLatin1StringView(text)), [&](QXmlStreamReader &r) {
            bool b = true;
            EXPECT_EQ(readValueBool(r, b), set) << text;
            EXPECT_EQ(b, value) << text;
        });
    }
}

TEST(ValueAttributes, FloatTextsAreLocaleFreeAndSinglePrecision)
{
    // Both ends of the float range are refused instead of rounded: 3.5e38 is above the largest
    // float, about 3.4028e38, and 1e-50 would become zero. A written "0" is still a valid zero.
    const struct {
        const char *text;
        bool ok;
        float value;
    } cases[] = {
        {"0.1", true, 0.1f},    {" 254 ", true, 254.0f}, {"-2.5e3", true, -2500.0f}, {"+.5", true, 0.5f},
        {"5.", true, 5.0f},     {"1e-05", true, 1e-5f},  {"3.4e38", true, 3.4e38f},  {"1,5", false, 0},
        {"3.5e38", false, 0},   {"1e-50", false, 0},     {"0", true, 0.0f},          {"abc", false, 0},
        {"0x1p3", false, 0},    {"", false, 0},          {"1.5f", false, 0},
    };
    for (const auto &tc : cases) {
        float v = 7.0f;
        EXPECT_EQ(parseValueFloat(QString::fromLatin1(tc.text), v), tc.ok) << tc.text;
        // The comparison is exact, so the parser has to reach the same float as the compiler does
        // for the literal.
        EXPECT_EQ(v, tc.ok ? tc.value : 7.0f) << tc.text;
    }
}

TEST(ValueAttributes, FloatsAreWrittenLikeGWithSixDigits)
{
    // The exponent form starts where %g starts it: 100000 has exponent 5 and stays plain, 1234567
    // has exponent 6 and is rounded to 1.23457e+06. At the small end 0.0001 stays plain and
    // 0.00001 becomes 1e-05.
    const struct {
        float value;
        const char *text;
    } cases[] = {
        {0.1f, "0.1"},      {254.0f, "254"},         {22.5f, "22.5"},        {0.00001f, "1e-05"},
        {1234567.0f, "1.23457e+06"}, {0.1234567f, "0.123457"}, {-0.0001f, "-0.0001"}, {100000.0f, "100000"},
        {4000.5f, "4000.5"}, {1e38f, "1e+38"},       {0.0f, "0"},
    };
    for (const auto &tc : cases)
        EXPECT_EQ(formatValueFloat(tc.value), QLatin1StringView(tc.text)) << tc.text;

    // Values without digits are written so that the reader takes them back.
    for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
        float back = 1.0f;
        ASSERT_TRUE(parseValueFloat(formatValueFloat(v), back)) << formatValueFloat(v).toStdString();
        // NaN is unequal to itself, so it needs its own test; the infinities compare normally and
        // must keep their sign.
        EXPECT_TRUE(std::isnan(v) ? std::isnan(back) : back == v);
    }
}

// The layer forms' floats: six digits where they read back as the value,
// else the few more it needs. Six would bring a typed 1234.567 lines per
// inch, kept as 25.4 / it, back as 1234.568.
TEST(ValueAttributes, ExactFloatsTakeTheFewMoreDigitsTheyNeed)
{
    // With six digits 1234567 would read back as 1234570, so it gets a seventh and loses the
    // exponent. The quotient row needs eight, while 0.1 stays as short as before.
    const struct {
        float value;
        const char *text;
    } cases[] = {
        {0.1f, "0.1"},         {254.0f, "254"},          {0.00001f, "1e-05"},        {1234567.0f, "1234567"},
        {0.1234567f, "0.1234567"}, {25.4f / 1234.567f, "0.020574015"}, {12345.67f, "12345.67"},
        {0.0f, "0"},
    };
    for (const auto &tc : cases) {
        EXPECT_EQ(formatExactValueFloat(tc.value), QLatin1StringView(tc.text)) << tc.text;
        float back = -1.0f;
        ASSERT_TRUE(parseValueFloat(formatExactValueFloat(tc.value), back)) << tc.text;
        EXPECT_EQ(back, tc.value) << tc.text;
    }
    // NaN can never satisfy a check that the text reads back as an equal value, so its text is
    // fixed here separately.
    EXPECT_EQ(formatExactValueFloat(std::numeric_limits<float>::quiet_NaN()), QStringLiteral("nan"));
}

TEST(ValueAttributes, WritersEmitEmptyElementsOnlyWhenChanged)
{
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(u"r"_qs);
    // The last argument is the value compared against: a, c and e equal theirs and leave no trace
    // in the output.
    writeChangedIntValue(w, QLatin1StringView("a"), 1, 1);
    writeChangedIntValue(w, QLatin1StringView("b"), -4, 1);
    writeChangedBoolValue(w, QLatin1StringView("c"), true, true);
    writeChangedBoolValue(w, QLatin1StringView("d"), true, false);
    writeChangedFloatValue(w, QLatin1StringView("e"), 0.5f, 0.5f);
    // Both arguments are NaN, yet the element is written, because NaN differs from itself.
    writeChangedFloatValue(w, QLatin1StringView("f"), std::nanf(""), std::nanf(""));
    // The two writers without a comparison value write their element in any case.
    writeFloatValue(w, QLatin1StringView("g"), 2.0f);
    writeStringValue(w, QLatin1StringView("h"), u"<&\">"_qs);
    w.writeEndElement();
    EXPECT_EQ(out.toStdString(), R"(<r><b Value="-4"/><d Value="1"/><f Value="nan"/><g Value="2"/><h Value="&lt;&amp;&quot;&gt;"/></r>)");
}
