#include "app/units.h"

#include <gtest/gtest.h>

namespace {
struct ModeRow
{
    int mode;
    float length;
    float speed;
    const char *lengthAbbrev, *lengthName, *speedAbbrev, *speedShort;
};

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
    u.setMode(0);
    expectMode(u, kModes[0]);
}

TEST(Units, UnknownModeIsStoredButKeepsThePreviousSet)
{
    for (int bad : {6, 7, -1}) {
        Units u;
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
    for (const Row &r : rows)
        EXPECT_EQ(Units::convertedDecimals(r.decimals, r.factor), r.expected) << r.factor << " " << r.decimals;
}
