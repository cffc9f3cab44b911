/*
 * Checks how version texts become comparable fields and what the build reports about itself.
 * AppVersion parses a text into major, minor, patch, channel and build; the ordering tests compare
 * those fields, and the build tests check the constants, the channel table and the date text.
 */
#include "app/core/appversion.h"

#include <QDateTime>
#include <ctime>

#include <gtest/gtest.h>

namespace {

// One version text and the fields it must parse into. A higher channel is nearer to release: 1 is
// Nightly, 3 Beta, 4 RC and 5 Release, which is also the value when no channel is found.
struct VersionCase
{
    const char *text;
    int major, minor, patch, channel;
    double build;
};

} // namespace

TEST(AppVersion, ParseTable)
{
    const VersionCase cases[] = {
        {"2.0.02", 2, 0, 2, 5, 0},
        {"1.9.05-Beta-3", 1, 9, 5, 3, 3},
        {"1.9.05 RC", 1, 9, 5, 5, 0}, // no blank allowed before the channel
        {"1.9.05RC2", 0, 0, 0, 5, 0}, // no word boundary before RC: no match at all
        {"1.9.05-RC2", 1, 9, 5, 4, 2},
        {"3.1.4-Nightly", 3, 1, 4, 1, 0},
        {"1x2y3", 1, 2, 3, 5, 0}, // the dots match any character
        {"ver10.0.1", 10, 0, 1, 5, 0},
        {"abc", 0, 0, 0, 5, 0},
        {"", 0, 0, 0, 5, 0},
    };
    for (const VersionCase &c : cases) {
        const AppVersion v{QString::fromLatin1(c.text)};
        // A text that does not match at all still counts as valid and reads as 0.0.0 on the
        // release channel, so this flag does not tell whether parsing found anything.
        EXPECT_TRUE(v.valid) << c.text;
        EXPECT_EQ(v.text, QString::fromLatin1(c.text));
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
        EXPECT_EQ(v.patch, c.patch) << c.text;
        EXPECT_EQ(v.channel, c.channel) << c.text;
        EXPECT_EQ(v.build, c.build) << c.text;
    }
}

TEST(AppVersion, Ordering)
{
    const AppVersion beta(QStringLiteral("1.9.05-Beta-3"));
    const AppVersion release(QStringLiteral("1.9.05"));
    EXPECT_TRUE(beta < release);
    EXPECT_TRUE(release > beta);
    EXPECT_FALSE(release < beta);
    EXPECT_FALSE(beta == release);

    // Numbers first, then channel, then build.
    EXPECT_TRUE(AppVersion(QStringLiteral("1.10.0-Dev")) > AppVersion(QStringLiteral("1.9.99")));
    EXPECT_TRUE(AppVersion(QStringLiteral("1.0.0-RC-1")) < AppVersion(QStringLiteral("1.0.0-RC-2")));
    // The channel outranks the build number: Alpha build 9 is still older than a Beta without one.
    EXPECT_TRUE(AppVersion(QStringLiteral("1.0.0-Alpha-9")) < AppVersion(QStringLiteral("1.0.0-Beta")));

    // Only the fields count, not the text.
    const AppVersion a(QStringLiteral("2.0.02"));
    const AppVersion b(QStringLiteral("v2x0x2"));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(a > b);
}

TEST(AppVersion, BuildConstants)
{
    EXPECT_EQ(appVersionText(), QStringLiteral("2.0.02"));
    EXPECT_TRUE(appVersionSuffix().isEmpty());
    EXPECT_EQ(appBuildHash(), QStringLiteral("c0bf210"));
    EXPECT_EQ(appChannelName(), QStringLiteral("Release"));

    const AppVersion cur = AppVersion::current();
    EXPECT_EQ(cur.major, 2);
    EXPECT_EQ(cur.minor, 0);
    EXPECT_EQ(cur.patch, 2);
    EXPECT_EQ(cur.channel, 5);
    EXPECT_EQ(cur.build, 0.0);

    EXPECT_TRUE(updateInfoUrl().isValid());
    EXPECT_EQ(updateInfoUrl().scheme(), QStringLiteral("https"));
    EXPECT_EQ(updateInfoUrl().path(), QStringLiteral("/Vantor/cv_private/Release.json"));

    const QMap<QString, int> &ch = releaseChannels();
    // QMap returns its keys sorted, so this order is alphabetical and not the ranking. Lookups are
    // case-sensitive.
    EXPECT_EQ(ch.keys(), (QStringList{"Alpha", "Beta", "Dev", "Nightly", "RC", "Release"}));
    EXPECT_EQ(ch.value("RC"), 4);
    EXPECT_FALSE(ch.contains("rc"));
}

TEST(AppVersion, BuildDateText)
{
    EXPECT_EQ(appBuildTime(), 1752850650);

    // Local time: pin the zone for the exact text, then put it back.
    const QByteArray oldTz = qgetenv("TZ");
    // An unset TZ and an empty one both read as an empty array, so this flag decides between
    // restoring and unsetting.
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "UTC");
    // The C library may keep the old zone until tzset() runs, so each change of TZ is followed by
    // it. Tokyo is nine hours ahead: 14:57 becomes 23:57.
    tzset();
    EXPECT_EQ(appBuildDateText(), QStringLiteral("Fri 2025-07-18 @ 14:57"));
    qputenv("TZ", "Asia/Tokyo");
    tzset();
    EXPECT_EQ(appBuildDateText(), QStringLiteral("Fri 2025-07-18 @ 23:57"));
    if (hadTz)
        qputenv("TZ", oldTz);
    else
        qunsetenv("TZ");
    tzset();
}
