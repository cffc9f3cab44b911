/*
 * Checks the small JSON file in the home folder that holds four Qt scaling variables. Constructing
 * the settings object reads that file, or writes it with defaults if there is none; apply() then
 * puts the values into the process environment, and save() writes them back. HOME therefore has to
 * point at the temporary folder before an object is made. Most tests build a second object or read
 * the file directly to see what really reached the disk.
 */
#include "model/document/envsettings.h"

#include "support/envguard.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Used both as the content of a newly written file and as the fill-in for variables that a file
// lacks.
const QMap<QString, QString> kDefaults = {
    {"QT_ENABLE_HIGHDPI_SCALING", "0"},
    {"QT_SCALE_FACTOR_ROUNDING_POLICY", "Passthrough"},
    {"QT_AUTO_SCREEN_SCALE_FACTOR", "0"},
    {"QT_SCREEN_SCALE_FACTORS", "1"},
};

// Text that does not parse gives an empty object, so a broken file fails the checks on size or
// value that follow.
QJsonObject fileObject(const QString &path)
{
    return QJsonDocument::fromJson(readTestFile(path)).object();
}

QString envFile(const QTemporaryDir &home)
{
    return home.path() + "/.Vantor/env.json";
}

} // namespace

TEST(EnvSettings, FirstRunWritesTheDefaultsAndAppliesThem)
{
    QTemporaryDir home;
    // Declared after home, so the guard is destroyed before the temporary folder is removed.
    EnvGuard homeVar("HOME", home.path().toUtf8());
    EnvGuard a("QT_ENABLE_HIGHDPI_SCALING", {});
    EnvGuard b("QT_SCALE_FACTOR_ROUNDING_POLICY", {});
    EnvGuard c("QT_AUTO_SCREEN_SCALE_FACTOR", {});
    EnvGuard d("QT_SCREEN_SCALE_FACTORS", {});
    const EnvSettings env;
    EXPECT_EQ(env.filePath(), envFile(home));
    EXPECT_EQ(env.values(), kDefaults);
    EXPECT_FALSE(env.highDpiScaling());
    EXPECT_FALSE(env.scaleFactorRounding());

    // No save() was called: the constructor alone wrote the file.
    const QJsonObject written = fileObject(env.filePath());
    EXPECT_EQ(written.size(), 4);
    for (auto it = kDefaults.begin(); it != kDefaults.end(); ++it)
        EXPECT_EQ(written[it.key()].toString(), it.value()) << it.key().toStdString();
    EXPECT_TRUE(readTestFile(env.filePath()).contains("\n    \"QT_")); // indented

    env.apply();
    EXPECT_EQ(qgetenv("QT_ENABLE_HIGHDPI_SCALING"), "0");
    EXPECT_EQ(qgetenv("QT_AUTO_SCREEN_SCALE_FACTOR"), "0");
    EXPECT_EQ(qgetenv("QT_SCALE_FACTOR_ROUNDING_POLICY"), "Passthrough");
    EXPECT_EQ(qgetenv("QT_SCREEN_SCALE_FACTORS"), "1");
}

TEST(EnvSettings, ReadsTheFourVariablesWithDefaultsForTheRest)
{
    // High DPI counts as on only with the text "1", so the JSON value true, read as an empty text,
    // leaves it off. Broken JSON and an array both end in plain defaults.
    const struct {
        const char *file;
        QMap<QString, QString> changed; // over the defaults
        bool highDpi;
        bool rounding;
    } cases[] = {
        {R"({"QT_ENABLE_HIGHDPI_SCALING": "1"})", {{"QT_ENABLE_HIGHDPI_SCALING", "1"}}, true, false},
        {R"({"QT_SCALE_FACTOR_ROUNDING_POLICY": "Round", "VT_ENV_TEST_OTHER": "x"})",
         {{"QT_SCALE_FACTOR_ROUNDING_POLICY", "Round"}}, false, true},
        // A value that is not a text reads as the empty text.
        {R"({"QT_SCREEN_SCALE_FACTORS": 2, "QT_ENABLE_HIGHDPI_SCALING": true})",
         {{"QT_SCREEN_SCALE_FACTORS", ""}, {"QT_ENABLE_HIGHDPI_SCALING", ""}}, false, false},
        {"{ not json", {}, false, false},
        {"[1, 2]", {}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir home;
        EnvGuard homeVar("HOME", home.path().toUtf8());
        // Has to be written before the object is made, since the file is read during construction.
        writeTestFile(envFile(home), c.file);
        EnvSettings env;
        QMap<QString, QString> expected = kDefaults;
        // Lays the row's changes over the defaults, so each row names only what differs from them.
        for (auto it = c.changed.begin(); it != c.changed.end(); ++it)
            expected[it.key()] = it.value();
        EXPECT_EQ(env.values(), expected);
        EXPECT_EQ(env.highDpiScaling(), c.highDpi);
        EXPECT_EQ(env.scaleFactorRounding(), c.rounding);

        // The next save writes the four variables only.
        env.save();
        const QJsonObject saved = fileObject(env.filePath());
        // Four even when the file held one variable: the defaults are written out too, and the
        // unknown one is dropped.
        EXPECT_EQ(saved.size(), 4);
        EXPECT_FALSE(saved.contains("VT_ENV_TEST_OTHER"));
    }
}

TEST(EnvSettings, SwitchesSetTheirVariables)
{
    QTemporaryDir home;
    EnvGuard homeVar("HOME", home.path().toUtf8());
    EnvSettings env;
    // One switch covers several variables: scaling and automatic scaling both go from "0" to "1",
    // and the screen factors stay at "1".
    env.setHighDpiScaling(true);
    env.setScaleFactorRounding(true);
    EXPECT_EQ(env.values().value("QT_ENABLE_HIGHDPI_SCALING"), "1");
    EXPECT_EQ(env.values().value("QT_AUTO_SCREEN_SCALE_FACTOR"), "1");
    EXPECT_EQ(env.values().value("QT_SCREEN_SCALE_FACTORS"), "1");
    EXPECT_EQ(env.values().value("QT_SCALE_FACTOR_ROUNDING_POLICY"), "Round");
    env.save();
    // A new object has only the file to read from, so this proves that the save was complete.
    const EnvSettings reread;
    EXPECT_TRUE(reread.highDpiScaling());
    EXPECT_TRUE(reread.scaleFactorRounding());

    env.setHighDpiScaling(false);
    env.setScaleFactorRounding(false);
    EXPECT_EQ(env.values(), kDefaults); // off keeps the factors at "1"
}

TEST(EnvSettings, AnUnreadableFileSetsNothingAndIsNotReplaced)
{
    QTemporaryDir home;
    EnvGuard homeVar("HOME", home.path().toUtf8());
    // A folder in place of the file: it exists, so nothing is written, and
    // it cannot be read.
    ASSERT_TRUE(QDir().mkpath(envFile(home) + "/keep"));
    EnvSettings env;
    // Empty and not the defaults: an unreadable file is treated differently from one that reads
    // but does not parse.
    EXPECT_TRUE(env.values().isEmpty());
    EXPECT_FALSE(env.highDpiScaling());
    EXPECT_FALSE(env.scaleFactorRounding());
    env.setHighDpiScaling(true);
    env.save();
    // The inner folder keeps the outer one from being empty, so it cannot be removed or replaced
    // as an empty folder could.
    EXPECT_TRUE(QFileInfo(envFile(home) + "/keep").isDir());
}

TEST(EnvSettings, AFileWithOneVariableIsAppliedWithDefaultsAndLeftAsItIs)
{
    QTemporaryDir home;
    EnvGuard homeVar("HOME", home.path().toUtf8());
    // Starts from the opposite values, so that apply() has to overwrite them for the checks below
    // to pass.
    EnvGuard a("QT_ENABLE_HIGHDPI_SCALING", "0");
    EnvGuard b("QT_SCALE_FACTOR_ROUNDING_POLICY", "Round");
    EnvGuard c("QT_AUTO_SCREEN_SCALE_FACTOR", {});
    EnvGuard d("QT_SCREEN_SCALE_FACTORS", {});
    EnvGuard other("VT_ENV_TEST_OTHER", {});
    const QByteArray content = R"({"QT_ENABLE_HIGHDPI_SCALING": "1", "VT_ENV_TEST_OTHER": "x"})";
    writeTestFile(envFile(home), content);
    EnvSettings env;
    env.apply();
    // The file's value replaces the one the environment had.
    EXPECT_EQ(qgetenv("QT_ENABLE_HIGHDPI_SCALING"), "1");
    // The file does not mention this variable, yet its default still replaces the "Round" already
    // in the environment.
    EXPECT_EQ(qgetenv("QT_SCALE_FACTOR_ROUNDING_POLICY"), "Passthrough");
    EXPECT_EQ(qgetenv("QT_AUTO_SCREEN_SCALE_FACTOR"), "0");
    EXPECT_EQ(qgetenv("QT_SCREEN_SCALE_FACTORS"), "1");
    EXPECT_FALSE(qEnvironmentVariableIsSet("VT_ENV_TEST_OTHER"));
    // Compared byte by byte: loading fills in the defaults in memory without writing them to an
    // existing file.
    EXPECT_EQ(readTestFile(envFile(home)), content);

    // Scaling on keeps the rounding the user chose.
    env.setScaleFactorRounding(true);
    env.save();
    // Loads what was just saved, "Round" included. Switching scaling on then changes only the
    // scaling variables, so the second save carries the rounding along.
    EnvSettings dialog;
    dialog.setHighDpiScaling(true);
    dialog.save();
    const QJsonObject saved = fileObject(envFile(home));
    EXPECT_EQ(saved.value("QT_ENABLE_HIGHDPI_SCALING").toString(), "1");
    EXPECT_EQ(saved.value("QT_AUTO_SCREEN_SCALE_FACTOR").toString(), "1");
    EXPECT_EQ(saved.value("QT_SCREEN_SCALE_FACTORS").toString(), "1");
    EXPECT_EQ(saved.value("QT_SCALE_FACTOR_ROUNDING_POLICY").toString(), "Round");
}
