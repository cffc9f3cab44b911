// The application object in the program's own layout: this test program is
// built into the program's folder, beside the icon engine's "iconengines"
// folder, and runs without QT_PLUGIN_PATH, so Qt finds plug-ins as it does
// for the program. The engine the program ships serves every key it
// declares: a green icon's Disabled pixmap gets the theme's Disabled colour
// for Info, which Qt's own SVG engine and greying would not give.

#include "app/program/vtapplication.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A green square of 16 x 16 in the file's format.
QString greenIcon(const QTemporaryDir &dir, const QString &name, const char *format)
{
    const QString path = dir.filePath(name);
    if (qstrcmp(format, "svg") == 0) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                   "<rect x=\"0\" y=\"0\" width=\"16\" height=\"16\" fill=\"#00ff00\"/></svg>\n");
    } else {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(QColor(0, 255, 0));
        EXPECT_TRUE(image.save(path, format));
    }
    return path;
}

// The key of the engine behind an icon, as the icon's stream form names it.
QString engineKey(const QIcon &icon)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out << icon;
    QDataStream in(bytes);
    QString key;
    in >> key;
    return key;
}

} // namespace

TEST(VTApplication, TheProgramsFolderComesFirstAmongThePluginFolders)
{
    const QStringList paths = QCoreApplication::libraryPaths();
    ASSERT_FALSE(paths.isEmpty());
    EXPECT_EQ(paths.first().toStdString(), QDir(QCoreApplication::applicationDirPath()).canonicalPath().toStdString());
    EXPECT_EQ(paths.count(paths.first()), 1);
    EXPECT_TRUE(QFileInfo::exists(paths.first() + "/iconengines"));
}

// Every key the engine declares; each icon is made from a file of that
// suffix, the two of the engine's own kinds holding PNG bytes.
TEST(VTApplication, TheShippedIconEngineServesEveryKeyItDeclares)
{
    QTemporaryDir dir;
    const struct
    {
        const char *suffix;
        const char *format;
    } keys[] = {{"png", "png"}, {"svg", "svg"}, {"dfr", "png"}, {"dfv", "png"}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.suffix);
        const QIcon icon(greenIcon(dir, QStringLiteral("green.") + k.suffix, k.format));
        EXPECT_EQ(engineKey(icon).toStdString(), "PallasitePlugin");
        const QImage normal = icon.pixmap(QSize(16, 16), QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
        EXPECT_EQ(normal.pixel(8, 8), qRgb(0, 255, 0));
        // No theme chosen and a light palette: Info's Disabled colour.
        EXPECT_EQ(disabled.pixel(8, 8), qRgb(102, 170, 102));
    }
}

int main(int argc, char **argv)
{
    // The program's own layout: no plug-in folder from the environment, and
    // no theme of this user's (the engine reads its choice from the
    // configuration folder).
    qunsetenv("QT_PLUGIN_PATH");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    VTApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
