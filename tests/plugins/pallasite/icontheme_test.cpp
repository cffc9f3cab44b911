/*
 * Checks the icon colour table and the recolouring built on it: a pixel close to a role's marker
 * colour takes that role's colour for the requested mode. The table itself comes from
 * _generateBaseTheme, which prefers a complete JSON theme named by a pointer file in the config
 * folder. Failing that, the application's window colour decides between the default record and a
 * dark one. These inputs are process-wide or on disk, so the fixture sets a light window colour
 * before each of its tests, and clears the files and the display name afterwards.
 */
#include "plugins/pallasite/icontheme.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Colours made through HSL may land one step off the hand computation.
void expectNear(const QColor &got, int r, int g, int b, int a = 255, int slack = 0)
{
    // A slack of 0 demands exact channels. Alpha is compared exactly whatever the slack, and the
    // message shows the whole colour because one channel alone says little.
    EXPECT_NEAR(got.red(), r, slack) << got.name(QColor::HexArgb).toStdString();
    EXPECT_NEAR(got.green(), g, slack) << got.name(QColor::HexArgb).toStdString();
    EXPECT_NEAR(got.blue(), b, slack) << got.name(QColor::HexArgb).toStdString();
    EXPECT_EQ(got.alpha(), a) << got.name(QColor::HexArgb).toStdString();
}

QPixmap filled(QColor color, QSize size = QSize(4, 3))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return QPixmap::fromImage(image);
}

QColor pixelOf(const QPixmap &pixmap)
{
    // Reads (1, 1), so the pixmap must be at least 2x2; the default 4x3 is.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32).pixelColor(1, 1);
}

void setWindowColor(const QColor &color)
{
    // Changes a copy of the present palette, so the other colour roles keep their values.
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, color);
    QGuiApplication::setPalette(palette);
}

// Restores the application palette when the scope ends, also when a failed ASSERT leaves the test
// early. In the ThemeFile tests it is created after SetUp, so what it restores is the palette with
// the light window colour.
class PaletteGuard
{
public:
    PaletteGuard() : m_saved(QGuiApplication::palette()) {}
    ~PaletteGuard() { QGuiApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

} // namespace

TEST(IconTheme, TheDefaultRecordIsTheBaseThemeWithThePartTable)
{
    const IconTheme theme;
    EXPECT_TRUE(theme.isBaseTheme());
    expectNear(theme.color(IconTheme::Foreground, QIcon::Disabled), 102, 102, 102);
    expectNear(theme.color(IconTheme::Info, QIcon::Disabled), 102, 170, 102);
    expectNear(theme.color(IconTheme::Question, QIcon::Normal), 23, 0, 0);
    expectNear(theme.color(IconTheme::Question, QIcon::Active), 51, 51, 136);
    expectNear(theme.color(IconTheme::Warning, QIcon::Disabled), 139, 139, 97);
    expectNear(theme.color(IconTheme::Success, QIcon::Disabled), 52, 178, 78);
    expectNear(theme.color(IconTheme::Critical, QIcon::Selected), 255, 0, 0);
    EXPECT_EQ(IconTheme::roleKey(IconTheme::Highlight), "Highlight");
    EXPECT_EQ(IconTheme::modeKey(QIcon::Selected), "Selected");
    expectNear(IconTheme::markerColor(IconTheme::Highlight), 0, 225, 255);

    IconTheme changed = theme;
    // One changed Normal colour is enough for the record to stop counting as the base theme.
    changed.setColor(IconTheme::Success, QIcon::Normal, QColor(0, 182, 30));
    EXPECT_FALSE(changed.isBaseTheme());
    // Only Normal decides.
    IconTheme other = theme;
    // Fills the whole Disabled column, one entry for each of the eight roles, and the record still
    // counts as the base theme.
    other.setColors(QIcon::Disabled, QList<QColor>(8, Qt::blue));
    EXPECT_TRUE(other.isBaseTheme());
    expectNear(other.color(IconTheme::Success, QIcon::Disabled), 0, 0, 255);
}

TEST(IconTheme, PixelsNearAMarkerTakeTheRoleColourOfTheMode)
{
    const IconTheme theme;
    // Distance is judged for each channel on its own, and 3 still counts: (3, 3, 3) becomes
    // Foreground's grey although its differences add up to 9. (21, 2, 1) is off by 2, 2 and 1 from
    // Question's (23, 0, 0), but by 21 from black. (128, 64, 200) is near no marker and stays as
    // it is.
    struct Case {
        QColor pixel;
        QIcon::Mode mode;
        QColor expected;
    } cases[] = {
        {QColor(0, 0, 0), QIcon::Disabled, QColor(102, 102, 102)},
        {QColor(2, 253, 1), QIcon::Disabled, QColor(102, 170, 102)},   // Info, within 3
        {QColor(4, 255, 0), QIcon::Disabled, QColor(4, 255, 0)},       // 4 off: no role
        {QColor(3, 3, 3), QIcon::Disabled, QColor(102, 102, 102)},
        {QColor(21, 2, 1), QIcon::Disabled, QColor(51, 51, 136)},      // Question, not Foreground
        {QColor(219, 155, 17), QIcon::Disabled, QColor(139, 139, 97)},
        {QColor(255, 0, 0), QIcon::Disabled, QColor(170, 102, 102)},
        {QColor(23, 0, 0), QIcon::Active, QColor(51, 51, 136)},
        {QColor(128, 64, 200), QIcon::Disabled, QColor(128, 64, 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pixel.name().toStdString());
        const QColor got = pixelOf(recolorPixmap(filled(c.pixel), c.mode, theme));
        expectNear(got, c.expected.red(), c.expected.green(), c.expected.blue());
    }
}

TEST(IconTheme, AlphaIsKeptAndTransparentPixelsAreNeverTouched)
{
    const IconTheme theme;
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));     // black marker, but transparent
    image.setPixel(1, 0, qRgba(0, 255, 0, 90));  // Info, partly transparent
    // Works on the image in place. The theme's colour is opaque, yet the green pixel must keep its
    // own alpha of 90.
    recolorImage(image, QIcon::Disabled, theme);
    EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgba(102, 170, 102, 90));
}

TEST(IconTheme, ABaseThemeDrawsNormalAndSelectedIconsUnchanged)
{
    const IconTheme theme;
    const QPixmap black = filled(Qt::black);
    // The same cache key shows that the pixmap itself came back, not a repainted copy with equal
    // pixels.
    EXPECT_EQ(recolorPixmap(black, QIcon::Normal, theme).cacheKey(), black.cacheKey());
    EXPECT_EQ(recolorPixmap(black, QIcon::Selected, theme).cacheKey(), black.cacheKey());

    // Selected takes the Normal column, never the Selected one.
    IconTheme themed = theme;
    // With a Normal colour changed the theme is no longer the base one, so Normal and Selected
    // icons are recoloured from here on.
    themed.setColor(IconTheme::Foreground, QIcon::Normal, QColor(10, 20, 30));
    // Differs from the Normal colour on purpose, so that a lookup in the wrong column would show.
    themed.setColor(IconTheme::Foreground, QIcon::Selected, QColor(200, 0, 200));
    expectNear(pixelOf(recolorPixmap(black, QIcon::Selected, themed)), 10, 20, 30);
    expectNear(pixelOf(recolorPixmap(black, QIcon::Normal, themed)), 10, 20, 30);
}

// Gives the theme tests a config folder to write into. Two files work together there:
// themes/theme.ini holds nothing but the path of a JSON file, and that JSON file holds the
// colours.
class ThemeFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        // Qt returns an empty path when it finds no location, and the paths below would then start
        // at the root. A failure here skips the test body.
        ASSERT_FALSE(m_config.isEmpty());
        ASSERT_TRUE(QDir().mkpath(m_config));
        // Makes the result independent of the desktop the tests run on: without a theme file, this
        // colour selects the light default.
        setWindowColor(QColor(239, 239, 239));
    }
    void TearDown() override
    {
        // A pointer file or a pre-release name left behind would decide the colours of the next
        // test.
        QDir(m_config).removeRecursively();
        QDir(m_config + "_PreRelease").removeRecursively();
        QGuiApplication::setApplicationDisplayName(QString());
    }

    // Every colour of the file: Foreground Disabled is the one to look at.
    static QJsonObject fullTheme(const QString &foregroundDisabled)
    {
        // All entries are #0a141e, which is (10, 20, 30), except the one the caller chooses. The
        // keys come from IconTheme itself, so the file is complete by its own list of roles.
        QJsonObject roles;
        for (int role = 0; role < IconTheme::kRoleCount; ++role) {
            QJsonObject modes;
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
                modes[IconTheme::modeKey(mode)] = QStringLiteral("#0a141e");
            roles[IconTheme::roleKey(role)] = modes;
        }
        // toObject() returns a copy, so the changed object has to be stored back under its key.
        QJsonObject fg = roles["Foreground"].toObject();
        fg["Disabled"] = foregroundDisabled;
        roles["Foreground"] = fg;
        return roles;
    }

    // The JSON always goes to the same file in m_config; pointerFolder only decides where the
    // pointer to it is written. With lineBreak the path in the pointer is followed by a newline.
    void writeTheme(const QByteArray &json, const QString &pointerFolder, bool lineBreak = false)
    {
        const QString themePath = m_config + "/mytheme.json";
        QFile theme(themePath);
        ASSERT_TRUE(theme.open(QIODevice::WriteOnly));
        theme.write(json);
        theme.close();
        writePointer(pointerFolder, themePath.toUtf8() + (lineBreak ? "\n" : ""));
    }

    void writePointer(const QString &folder, const QByteArray &content)
    {
        ASSERT_TRUE(QDir().mkpath(folder + "/themes"));
        // Opening for writing empties an existing file, so a test can call this repeatedly and the
        // last pointer counts.
        QFile pointer(folder + "/themes/theme.ini");
        ASSERT_TRUE(pointer.open(QIODevice::WriteOnly));
        pointer.write(content);
    }

    static QByteArray document(const QJsonObject &iconTheme)
    {
        QJsonObject root;
        root["Name"] = "Mine";
        root["IconTheme"] = iconTheme;
        return QJsonDocument(root).toJson();
    }

    QString m_config;
};

TEST_F(ThemeFile, WithoutAPointerFileALightPaletteGivesTheDefaultRecord)
{
    PaletteGuard guard;
    const IconTheme theme = _generateBaseTheme();
    EXPECT_TRUE(theme.isBaseTheme());
    expectNear(theme.color(IconTheme::Foreground, QIcon::Disabled), 102, 102, 102);
}

TEST_F(ThemeFile, ACompleteThemeFileGivesItsColours)
{
    QJsonObject roles = fullTheme("#123456");
    QJsonObject info = roles["Info"].toObject();
    info["Active"] = "#80ff0000";   // alpha first
    info["Selected"] = "red";
    info["Normal"] = 7;             // not a string
    roles["Info"] = info;
    writeTheme(document(roles), m_config);

    const IconTheme theme = _generateBaseTheme();
    EXPECT_FALSE(theme.isBaseTheme());
    expectNear(theme.color(IconTheme::Foreground, QIcon::Disabled), 0x12, 0x34, 0x56);
    expectNear(theme.color(IconTheme::Base, QIcon::Normal), 10, 20, 30);
    expectNear(theme.color(IconTheme::Info, QIcon::Active), 255, 0, 0, 0x80);
    expectNear(theme.color(IconTheme::Info, QIcon::Selected), 255, 0, 0);
    // The key is present, so the file still counts as complete; the unusable value merely yields
    // an invalid colour.
    EXPECT_FALSE(theme.color(IconTheme::Info, QIcon::Normal).isValid());
}

TEST_F(ThemeFile, AnIncompleteOrUnreadableThemeGivesTheBaseTheme)
{
    PaletteGuard guard;
    QJsonObject lacking = fullTheme("#123456");
    QJsonObject success = lacking["Success"].toObject();
    success.remove("Active");
    lacking["Success"] = success;
    QJsonObject noRole = fullTheme("#123456");
    noRole.remove("Warning");
    QJsonObject other;
    // A complete set of roles, but stored under a key other than IconTheme.
    other["Theme"] = fullTheme("#123456");

    // A theme is taken whole or not at all. The complete roles here ask for #123456 in Foreground
    // Disabled, so the grey 102 below shows that nothing of them was used. The JSON of the last
    // row is intact, so the line break after the path is what makes it fail.
    struct Case {
        const char *name;
        QByteArray json;
        bool lineBreak;
    } cases[] = {
        {"one mode of one role missing", document(lacking), false},
        {"one role missing", document(noRole), false},
        {"no IconTheme object", QJsonDocument(other).toJson(), false},
        {"not JSON", "{\"IconTheme\": {", false},
        {"pointer line ends in a line break", document(fullTheme("#123456")), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeTheme(c.json, m_config, c.lineBreak);
        const IconTheme theme = _generateBaseTheme();
        EXPECT_TRUE(theme.isBaseTheme());
        expectNear(theme.color(IconTheme::Foreground, QIcon::Disabled), 102, 102, 102);
    }
    // A pointer to a file that is not there, and an empty pointer file.
    writePointer(m_config, QFile::encodeName(m_config + "/gone.json"));
    EXPECT_TRUE(_generateBaseTheme().isBaseTheme());
    writePointer(m_config, QByteArray());
    EXPECT_TRUE(_generateBaseTheme().isBaseTheme());
}

TEST_F(ThemeFile, APreReleaseBuildReadsItsOwnPointerFile)
{
    // Only the pointer lies in the _PreRelease folder; the theme it names is in the ordinary one.
    // That is why the release needs a JSON file under another name.
    writeTheme(document(fullTheme("#445566")), m_config + "_PreRelease");
    // The release's pointer names a theme file of its own.
    const QString released = m_config + "/released.json";
    QFile file(released);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document(fullTheme("#112233")));
    file.close();
    writePointer(m_config, released.toUtf8());

    // No display name has been set yet, so the release's pointer is followed.
    expectNear(_generateBaseTheme().color(IconTheme::Foreground, QIcon::Disabled), 0x11, 0x22, 0x33);
    for (const char *name : {"Vantor Dev", "Vantor PreRelease"}) {
        SCOPED_TRACE(name);
        // The name is looked up on each call, so changing it between two calls switches the
        // pointer file.
        QGuiApplication::setApplicationDisplayName(QString::fromLatin1(name));
        expectNear(_generateBaseTheme().color(IconTheme::Foreground, QIcon::Disabled), 0x44, 0x55, 0x66);
    }
    // The test is case-sensitive.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vantor dev"));
    expectNear(_generateBaseTheme().color(IconTheme::Foreground, QIcon::Disabled), 0x11, 0x22, 0x33);
}

TEST_F(ThemeFile, ADarkPaletteGivesTheDarkTableWithItsHslRules)
{
    PaletteGuard guard;
    // 0.3 R + 0.6 G + 0.1 B of a grey is the grey: 130/255 = 0.5098 is dark,
    // 131/255 = 0.5137 light.
    setWindowColor(QColor(131, 131, 131));
    // Grey 131 lies just on the light side, where the default record is used.
    EXPECT_TRUE(_generateBaseTheme().isBaseTheme());
    setWindowColor(QColor(130, 130, 130));
    const IconTheme dark = _generateBaseTheme();
    EXPECT_FALSE(dark.isBaseTheme());

    expectNear(dark.color(IconTheme::Base, QIcon::Normal), 0, 0, 0, 0);
    expectNear(dark.color(IconTheme::Foreground, QIcon::Normal), 250, 250, 250);
    expectNear(dark.color(IconTheme::Highlight, QIcon::Normal), 20, 184, 166);
    expectNear(dark.color(IconTheme::Info, QIcon::Normal), 59, 130, 246);
    expectNear(dark.color(IconTheme::Question, QIcon::Normal), 14, 165, 233);
    expectNear(dark.color(IconTheme::Warning, QIcon::Normal), 245, 158, 11);
    expectNear(dark.color(IconTheme::Critical, QIcon::Normal), 239, 68, 68);
    expectNear(dark.color(IconTheme::Success, QIcon::Normal), 34, 197, 94);

    // Highlight is hue 173 (173.4 kept whole), saturation 205, lightness 102.
    expectNear(dark.color(IconTheme::Highlight, QIcon::Disabled), 88, 112, 109, 255, 1);   // (173, 30, 100)
    // The channels lie around the lightness: 220 / 255 * 102 is 88, so the lowest is 102 - 88 = 14
    // and the highest 102 + 88 = 190. Blue falls between them according to the hue.
    expectNear(dark.color(IconTheme::Highlight, QIcon::Selected), 14, 190, 169, 255, 1);   // (173, 220, 102)
    expectNear(dark.color(IconTheme::Highlight, QIcon::Active), 20, 184, 165, 255, 1);     // (173, 205, 102)
    // Info is hue 217: Disabled (217, 30, 100).
    expectNear(dark.color(IconTheme::Info, QIcon::Disabled), 88, 97, 112, 255, 1);
    // Achromatic roles stay grey; all three derived modes are opaque.
    expectNear(dark.color(IconTheme::Foreground, QIcon::Disabled), 100, 100, 100);
    // A grey has no hue, so giving it saturation would tint it; it therefore keeps 250 here.
    expectNear(dark.color(IconTheme::Foreground, QIcon::Selected), 250, 250, 250);
    expectNear(dark.color(IconTheme::Base, QIcon::Disabled), 100, 100, 100);
    expectNear(dark.color(IconTheme::Base, QIcon::Active), 0, 0, 0);

    // White areas become black with their own alpha, black ones 250 grey.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 255, 255, 200));
    image.setPixel(1, 0, qRgba(0, 0, 0, 255));
    // Base's Normal colour has alpha 0, but just its red, green and blue are applied. White at
    // alpha 200 thus becomes black at 200 instead of vanishing.
    recolorImage(image, QIcon::Normal, dark);
    EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 0, 200));
    EXPECT_EQ(image.pixel(1, 0), qRgba(250, 250, 250, 255));
}
