/*
 * Each test points HOME at a fresh temporary folder, builds EnvSettings and compares its values
 * with .Vantor/env.json there. The three cases are no file, a valid file and one that does not
 * parse. HOME must be redirected, and any prepared file closed, before EnvSettings is constructed,
 * since the tests look at its values straight afterwards.
 */
#include "ui/envsettings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The member initialiser of old runs before the constructor body, so it reads HOME before qputenv
// replaces it.
struct HomeGuard {
    QByteArray old = qgetenv("HOME");
    explicit HomeGuard(const QString &home) { qputenv("HOME", home.toUtf8()); }
    ~HomeGuard() { qputenv("HOME", old); }
};
} // namespace

TEST(EnvSettings, MissingFileIsWrittenWithTheHighDpiDefaults)
{
    QTemporaryDir home;
    // Declared after home, so it is destroyed first: HOME is put back before the temporary folder
    // is removed.
    HomeGuard guard(home.path());
    const EnvSettings env;
    EXPECT_EQ(env.filePath(), home.path() + "/.Vantor/env.json");
    QFile f(env.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(f.readAll()).object();
    const QMap<QString, QString> expected = {
        {"QT_ENABLE_HIGHDPI_SCALING", "0"},
        {"QT_SCALE_FACTOR_ROUNDING_POLICY", "Passthrough"},
        {"QT_AUTO_SCREEN_SCALE_FACTOR", "0"},
        {"QT_SCREEN_SCALE_FACTORS", "1"},
    };
    EXPECT_EQ(env.values(), expected);
    EXPECT_EQ(written.size(), 4);
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(written[it.key()].toString(), it.value()) << it.key().toStdString();
}

TEST(EnvSettings, FileOverridesTheDefaultsAndApplySetsTheVariables)
{
    QTemporaryDir home;
    HomeGuard guard(home.path());
    ASSERT_TRUE(QDir(home.path()).mkpath(".Vantor"));
    QFile f(home.path() + "/.Vantor/env.json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"VT_ENV_TEST_A": "1.5", "QT_SCALE_FACTOR_ROUNDING_POLICY": "Round", "VT_ENV_TEST_N": 3})");
    // Closing flushes QFile's buffer; otherwise the constructor below could find an empty file.
    f.close();
    const EnvSettings env;
    EXPECT_EQ(env.values().value("VT_ENV_TEST_A"), "1.5");
    EXPECT_FALSE(env.values().contains("VT_ENV_TEST_N")); // not a text value
    env.apply();
    EXPECT_EQ(qgetenv("VT_ENV_TEST_A"), QByteArray("1.5"));
    EXPECT_EQ(qgetenv("QT_SCALE_FACTOR_ROUNDING_POLICY"), QByteArray("Round"));
    // HomeGuard restores HOME alone, so these two are removed by hand.
    qunsetenv("VT_ENV_TEST_A");
    qunsetenv("QT_SCALE_FACTOR_ROUNDING_POLICY");
}

TEST(EnvSettings, DamagedFileKeepsTheDefaults)
{
    QTemporaryDir home;
    HomeGuard guard(home.path());
    ASSERT_TRUE(QDir(home.path()).mkpath(".Vantor"));
    QFile f(home.path() + "/.Vantor/env.json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();
    const EnvSettings env;
    EXPECT_EQ(env.values().value("QT_SCREEN_SCALE_FACTORS"), "1");
    EXPECT_EQ(env.values().size(), 4);
}
