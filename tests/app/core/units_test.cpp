/*
 * Checks the factors and texts that Units holds for each display mode, and how a factor changes
 * the number of decimals. kModes is the expected table, and expectMode() compares one row of it
 * with a Units object. The last test installs a translator that records each lookup, which pins
 * the translation keys as well as the use of the translated text.
 */
#include "app/core/units.h"

#include <QCoreApplication>
#include <QSet>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {
struct ModeRow
{
    int mode;
    float length;
    float speed;
    const char *lengthAbbrev, *lengthName, *speedAbbrev, *speedShort;
};

// Factors convert from millimetres and mm/s. The inch factor is 1/25.4, and inches per minute is
// 60/25.4 = 2.3622048. Modes 4 and 5 combine inch lengths with millimetre speeds, so the two
// factors cannot be derived from each other.
const ModeRow kModes[] = {
    {0, 1.0f, 1.0f, "mm", "millimeters", "mm/sec", "mm/s"},
    {1, 1.0f, 60.0f, "mm", "millimeters", "mm/min", "mm/m"},
    {2, 0.039370079f, 0.039370079f, "in", "inches", "in/sec", "in/s"},
    {3, 0.039370079f, 2.3622048f, "in", "inches", "in/min", "in/m"},
    {4, 0.039370079f, 1.0f, "in", "inches", "mm/sec", "mm/s"},
    {5, 0.039370079f, 60.0f, "in", "inches", "mm/min", "mm/m"},
};

void expectMode(const Units &u, const ModeRow &r)
{
    EXPECT_EQ(u.lengthFactor, r.length) << r.mode;
    EXPECT_EQ(u.speedFactor, r.speed) << r.mode;
    EXPECT_EQ(u.lengthAbbrev, QString::fromLatin1(r.lengthAbbrev)) << r.mode;
    EXPECT_EQ(u.lengthName, QString::fromLatin1(r.lengthName)) << r.mode;
    EXPECT_EQ(u.speedAbbrev, QString::fromLatin1(r.speedAbbrev)) << r.mode;
    EXPECT_EQ(u.speedShortAbbrev, QString::fromLatin1(r.speedShort)) << r.mode;
}
} // namespace

TEST(Units, EveryModeHasItsFactorsAndTexts)
{
    Units u;
    EXPECT_EQ(u.mode, 0);
    expectMode(u, kModes[0]);
    for (const ModeRow &r : kModes) {
        u.setMode(r.mode);
        EXPECT_EQ(u.mode, r.mode);
        expectMode(u, r);
    }
    // Back to millimetres restores everything.
    u.setMode(3);
    // Comes from mode 3, where both factors and all four texts differ, so mode 0 has to write each
    // of them again.
    u.setMode(0);
    expectMode(u, kModes[0]);
}

TEST(Units, UnknownModeIsStoredButKeepsThePreviousSet)
{
    for (int bad : {6, 7, -1}) {
        Units u;
        // Mode 3 is set first so that the kept values can be told from the defaults. After a bad
        // mode, the stored number no longer matches the factors and texts.
        u.setMode(3);
        u.setMode(bad);
        EXPECT_EQ(u.mode, bad);
        expectMode(u, kModes[3]);
    }
}

TEST(Units, DecimalsFollowTheFactor)
{
    struct Row
    {
        float factor;
        int decimals, expected;
    } rows[] = {
        {1.0f, 0, 0}, {1.0f, 2, 2}, {1.0f, 3, 3},
        {0.039370079f, 2, 4}, {0.039370079f, 0, 2},
        {60.0f, 2, 1}, {60.0f, 1, 0},
        {2.3622048f, 2, 2}, {2.3622048f, 0, 0},
    };
    // Inches add two decimals (2 to 4), the factor 60 removes one (2 to 1), and 2.36 leaves the
    // count as it is.
    for (const Row &r : rows)
        EXPECT_EQ(Units::convertedDecimals(r.decimals, r.factor), r.expected) << r.factor << " " << r.decimals;
}

namespace {
// Records which (context, source, disambiguation) triples are looked up and
// answers with a marked text, so both the key and its use are visible.
class RecordingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *disambiguation, int) const override
    {
        asked.insert(QStringLiteral("%1|%2|%3").arg(QLatin1String(context), QString::fromUtf8(source),
                                                    QString::fromUtf8(disambiguation ? disambiguation : "")));
        return QStringLiteral("<%1>").arg(QString::fromUtf8(source));
    }
    // A translator without a loaded file reports itself as empty; this one answers from code, so
    // it has to say otherwise.
    bool isEmpty() const override { return false; }
    // Mutable because translate() is const in the base class and still has to record.
    mutable QSet<QString> asked;
};
} // namespace

TEST(Units, TextsAreLookedUpWithTheirDisambiguations)
{
    RecordingTranslator tr;
    // Has to be in place before the modes are set, since the texts are looked up then and stored
    // in the object.
    QCoreApplication::installTranslator(&tr);
    Units u;
    for (int m = 0; m <= 5; ++m)
        u.setMode(m);
    QCoreApplication::removeTranslator(&tr);

    // The disambiguation is part of the lookup key and has to match letter by letter, spelling
    // included.
    const char *expected[][2] = {
        {"mm", "abbreviation for millimeters"},
        {"millimeters", "metric unit of measurement"},
        {"mm/sec", "abbreviation for millmeters per second"},
        {"mm/s", "abbreviation for millimeters per second, but shorter than mm/sec"},
        {"mm/min", "abbreviation for millmeters per minute"},
        {"mm/m", "abbreviation for millmeters per minute, but shorter than mm/min"},
        {"in", "abbreviation for inches"},
        {"inches", "imperial unit of measurement"},
        {"in/sec", "abbreviation for inches per second"},
        {"in/s", "abbreviation for inches per second, but shorter than in/sec"},
        {"in/min", "abbreviation for inches per minute"},
        {"in/m", "abbreviation for inches per minute, but shorter than in/min"},
    };
    for (const auto &e : expected) {
        const QString key = QStringLiteral("QObject|%1|%2").arg(QLatin1String(e[0]), QLatin1String(e[1]));
        EXPECT_TRUE(tr.asked.contains(key)) << key.toStdString();
    }
    int fromUnits = 0; // the application itself asks for its layout direction
    for (const QString &k : std::as_const(tr.asked))
        fromUnits += k.startsWith(QLatin1String("QObject|"));
    // Equal counts rule out extra lookups, which the loop above would not notice.
    EXPECT_EQ(fromUnits, int(std::size(expected)));
    EXPECT_EQ(u.speedShortAbbrev, QStringLiteral("<mm/m>")); // mode 5, translated
}
