#include <QCoreApplication>
#include <QIcon>
#include <QIconEngine>
#include <QIconEnginePlugin>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString greenPng(const QTemporaryDir &dir)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor(0, 255, 0));
    const QString path = dir.filePath("green.png");
    EXPECT_TRUE(image.save(path));
    return path;
}

} // namespace

TEST(PallasiteModule, LoadsWithItsMetadataAndMakesEngines)
{
    QPluginLoader loader(QStringLiteral(PALLASITE_MODULE));
    const QJsonObject meta = loader.metaData();
    EXPECT_EQ(meta.value("IID").toString(), "org.qt-project.Qt.QIconEngineFactoryInterface");
    EXPECT_EQ(meta.value("className").toString(), "PallasitePlugin");
    const QJsonArray keys = meta.value("MetaData").toObject().value("Keys").toArray();
    EXPECT_EQ(keys, QJsonArray({"png", "svg", "dfr", "dfv"}));

    auto *plugin = qobject_cast<QIconEnginePlugin *>(loader.instance());
    ASSERT_NE(plugin, nullptr) << loader.errorString().toStdString();
    QTemporaryDir dir;
    std::unique_ptr<QIconEngine> engine(plugin->create(greenPng(dir)));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->key(), "PallasitePlugin");
    EXPECT_FALSE(engine->isNull());
    std::unique_ptr<QIconEngine> empty(plugin->create(QString()));
    EXPECT_TRUE(empty->isNull());
}

// The program's folder is among Qt's library paths; the module sits in its
// "iconengines" folder, so a plain QIcon of a PNG goes through it.
TEST(PallasiteModule, AnIconOfAPngGetsItsDisabledPixmapRecoloured)
{
    QCoreApplication::addLibraryPath(QStringLiteral(PALLASITE_LIBRARY_PATH));
    QTemporaryDir dir;
    const QIcon icon(greenPng(dir));
    const QImage normal = icon.pixmap(QSize(8, 8), QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(QSize(8, 8), QIcon::Disabled).toImage();
    EXPECT_EQ(normal.pixel(3, 3), qRgb(0, 255, 0));
    // No theme chosen and a light palette: Info's Disabled colour, which
    // Qt's own greying would not give.
    EXPECT_EQ(disabled.pixel(3, 3), qRgb(102, 170, 102));
}
