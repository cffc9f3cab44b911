/*
 * Tests the small pattern languages that turn a number, a data row, a date or a cut setting into
 * text. Most checks are tables of pattern, input and expected output, including malformed
 * patterns, which still have a defined result. Data field patterns read rows from program-wide
 * state, so those tests install their own rows through a guard object that restores the old ones.
 * A closing random run feeds the same patterns to the four formatters.
 */
#include "model/shapes/variabletextformat.h"

#include "app/core/appstate.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/variabletext.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

struct SerialCase
{
    const char *pattern;
    int number;
    const char *expected;
};

// Keeps the program-wide data rows the way a test found them.
class DataRows
{
public:
    // The old rows are copied in the initialiser, before the body overwrites them.
    explicit DataRows(QList<QStringList> rows) : m_saved(variableText().rows)
    {
        variableText().rows = std::move(rows);
    }
    // Runs however the test leaves its scope, so later tests find the rows unchanged.
    ~DataRows() { variableText().rows = m_saved; }

private:
    QList<QStringList> m_saved;
};

} // namespace

TEST(VariableTextFormat, SerialPatterns)
{
    // A run of d or h sets the width, and a 0 before it asks for padding: 42 gives 0042 with
    // 0dddd. Longer numbers lose their leading digits, so dd turns 1234 into 34. In 0000dddd the
    // output is three plain zeros followed by 0042. The minus sign takes up width too, so -5 in
    // three places is 0-5.
    const SerialCase cases[] = {
        {"0dddd", 42, "0042"},
        {"dddd", 42, "42"},
        {"dd", 1234, "34"},
        {"'SN-'0000dddd", 42, "SN-0000042"},
        {"hhh", 255, "ff"},
        {"0HHHH", 255, "00FF"},
        {"d-d", 1, "bad serial format"},
        {"''d", 7, "'7"},
        {"A0", 5, "A0"},
        {"0x", 5, "0x"},
        {"'open", 5, "open"},
        {"", 5, ""},
        {"0ddd", -5, "0-5"},
    };
    for (const SerialCase &c : cases)
        EXPECT_EQ(formatSerialText(QString::fromLatin1(c.pattern), c.number),
                  QString::fromLatin1(c.expected))
            << c.pattern;
}

TEST(VariableTextFormat, DataFieldPatterns)
{
    // The rows differ in length on purpose, so a column can exist in one row and be absent in
    // another.
    DataRows rows(QList<QStringList>{{"r0a"}, {"x"}, {"", "only"}, {"A", "B"}});
    struct Case
    {
        const char *pattern;
        int row;
        bool ignoreEmpty;
        const char *expected;
    };
    // With ignoreEmpty, an empty field takes the neighbouring line break with it, whether it
    // stands before or after the break. A row or column outside the data gives empty text, but a
    // column number too large for an integer gives dashes.
    const Case cases[] = {
        {"%1", 3, false, "B"},
        {"%0-%1", 3, false, "A-B"},
        {"100%%", 3, false, "100%"},
        {"end%", 3, false, "end"},
        {"%x", 3, false, "x"},
        {"%0\n%1", 2, true, "only"},
        {"%1\n%0", 2, true, "only"},
        {"%0\n%1", 2, false, "\nonly"},
        {"%7", 3, false, ""},
        {"%0", -1, false, ""},
        {"%99999999999999999999", 3, false, "---"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatDataFieldText(QString::fromLatin1(c.pattern), c.row, c.ignoreEmpty),
                  QString::fromLatin1(c.expected))
            << c.pattern;
}

TEST(VariableTextFormat, DateTimeWithIsoWeeksAndQuotes)
{
    // This date is a Sunday. ISO weeks start on Monday and week 1 holds the first Thursday, 7
    // January, so week 1 begins only on the 4th.
    const QDateTime when(QDate(2021, 1, 3), QTime(14, 5, 9));
    // 3 January 2021 lies in week 53 of ISO year 2020.
    EXPECT_EQ(formatDateTimeText(QStringLiteral("W"), when), QStringLiteral("2020/53"));
    EXPECT_EQ(formatDateTimeText(QStringLiteral("w"), when), QStringLiteral("53"));
    EXPECT_EQ(formatDateTimeText(QStringLiteral("yyyy-MM-dd hh:mm:ss"), when),
              QStringLiteral("2021-01-03 14:05:09"));
    // Quoted text must be left alone by the week replacement as well as by the date formatting.
    EXPECT_EQ(formatDateTimeText(QStringLiteral("'W yyyy' yyyy"), when), QStringLiteral("W yyyy 2021"));
    EXPECT_EQ(formatDateTimeText(QString(), when), QString());
}

TEST(VariableTextFormat, CutSettingValues)
{
    CutSetting layer;
    layer.name = QStringLiteral("Outline");
    CutSubLayer *sub = layer.subLayersData();
    sub->speed = 100.0f;
    sub->maxPower = 55.5f;
    sub->frequency = 20000;
    sub->numPasses = 3;
    // The mode is set before the abbreviation is read, because the expected text is built from the
    // unit then in force.
    appState().uiUnits.setMode(0);
    const QString mmps = appState().uiUnits.speedAbbrev;
    EXPECT_EQ(formatCutSettingText(QStringLiteral("S"), &layer), QStringLiteral("100 ") + mmps);
    EXPECT_EQ(formatCutSettingText(QStringLiteral("s"), &layer), QStringLiteral("100"));
    // The quoted x is literal text, so n'x' with three passes gives 3x.
    EXPECT_EQ(formatCutSettingText(QStringLiteral("c P n'x'"), &layer),
              QStringLiteral("Outline 55.5% 3x"));
    EXPECT_EQ(formatCutSettingText(QStringLiteral("K"), &layer), QStringLiteral("20.0 kHz"));
    EXPECT_EQ(formatCutSettingText(QStringLiteral("t"), &layer), QStringLiteral("Cut"));
    // Layer switches outside the list fall back and print nothing.
    EXPECT_EQ(formatCutSettingText(QStringLiteral("C999c"), &layer), QStringLiteral("Outline"));
    EXPECT_EQ(formatCutSettingText(QStringLiteral("s"), nullptr), QString());
}

// Typed and file patterns are untrusted: every language gives some text.
TEST(VariableTextFormat, ArbitraryPatternsNeverFail)
{
    DataRows rows(QList<QStringList>{{"a", "b"}});
    const QString alphabet = QStringLiteral("%0123456789dhH'CILKSZcnt,\n\tWwyMx");
    // The fixed seed makes a failing pattern come back on the next run.
    QRandomGenerator rng(1234);
    CutSetting layer;
    const QDateTime when(QDate(2024, 2, 29), QTime(0, 0));
    for (int round = 0; round < 2000; ++round) {
        QString p;
        // bounded(12) yields 0 to 11, so empty patterns are tried too.
        const int len = int(rng.bounded(12));
        for (int i = 0; i < len; ++i)
            p += alphabet[int(rng.bounded(int(alphabet.size())))];
        formatSerialText(p, int(rng.generate()));
        // Rows run from -1 to 2 while only row 0 exists, which covers both sides of the valid
        // range.
        formatDataFieldText(p, int(rng.bounded(4)) - 1, rng.bounded(2) == 1);
        formatCutSettingText(p, rng.bounded(2) ? &layer : nullptr);
        formatDateTimeText(p, when);
    }
    // No output is compared: the test passes when the loop finishes without a crash or a hang.
    SUCCEED();
}
