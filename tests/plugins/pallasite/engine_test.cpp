/*
 * Drives Pallasite through its icon engine calls, with engines made by the plugin from a file name
 * and others filled by hand through addPixmap. A request names a size, mode and state; the engine
 * finds or derives a pixmap, recolours it with the current icon theme and fits it to the size. The
 * tests follow that path by comparing sizes and single pixels, then turn to cloning, painting and
 * streams. The current theme is shared by all engines, so the fixture resets it before each test.
 */
#include "plugins/pallasite/icontheme.h"
#include "plugins/pallasite/pallasite.h"
#include "plugins/pallasite/pallasiteplugin.h"

#include <QBuffer>
#include <QDataStream>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The default size is not square, so a stretched result differs in size from a fitted one.
QPixmap filled(QColor color, QSize size = QSize(32, 24))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return QPixmap::fromImage(image);
}

// One corner pixel is enough because the sources are filled with a single colour. The conversion
// gives plain ARGB values that compare directly with qRgb.
QRgb pixelOf(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
}

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
// What the default theme's Disabled colours make of pure black and pure green.
const QRgb kDisabledBlack = qRgb(102, 102, 102);
const QRgb kDisabledGreen = qRgb(102, 170, 102);

class Engine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A theme set by one test would otherwise still colour the icons of the next.
        setCurrentIconTheme(IconTheme());
        ASSERT_TRUE(m_dir.isValid());
        m_png = m_dir.filePath("icon.png");
        ASSERT_TRUE(filled(Qt::black).save(m_png));
    }

    std::unique_ptr<Pallasite> create(const QString &fileName)
    {
        // The caller owns the new engine. The cast is unchecked and relies on the plugin creating
        // a Pallasite.
        return std::unique_ptr<Pallasite>(static_cast<Pallasite *>(m_plugin.create(fileName)));
    }

    QTemporaryDir m_dir;
    QString m_png;
    PallasitePlugin m_plugin;
};

} // namespace

TEST_F(Engine, AFileIconHandsOutItsPixmapAtItsOwnSizeAndRemembersIt)
{
    auto engine = create(m_png);
    EXPECT_FALSE(engine->isNull());
    EXPECT_EQ(engine->key(), "PallasitePlugin");
    const QPixmap first = engine->pixmap(QSize(32, 24), QIcon::Normal, QIcon::Off);
    EXPECT_EQ(first.size(), QSize(32, 24));
    EXPECT_EQ(pixelOf(first), kBlack);
    // Equal cache keys mean the same pixmap was handed out again; comparing colours could not show
    // that.
    EXPECT_EQ(engine->pixmap(QSize(32, 24), QIcon::Normal, QIcon::Off).cacheKey(), first.cacheKey());
    // Another scale is another request.
    EXPECT_EQ(engine->scaledPixmap(QSize(32, 24), QIcon::Normal, QIcon::Off, 2.0).size(), QSize(32, 24));
}

TEST_F(Engine, MissingModesAndStatesAreDerivedWithTheirColours)
{
    auto engine = create(m_png);
    // The file supplies a single pixmap, so these modes are derived from it, even when the state
    // differs too.
    EXPECT_EQ(pixelOf(engine->pixmap(QSize(32, 24), QIcon::Disabled, QIcon::Off)), kDisabledBlack);
    EXPECT_EQ(pixelOf(engine->pixmap(QSize(32, 24), QIcon::Selected, QIcon::Off)), kBlack);
    EXPECT_EQ(pixelOf(engine->pixmap(QSize(32, 24), QIcon::Disabled, QIcon::On)), kDisabledBlack);

    // A pixmap added for On becomes the base (a lower index); Off modes are
    // still derived from the Normal/Off pixmap added for that state.
    Pallasite two;
    two.addPixmap(filled(Qt::black), QIcon::Normal, QIcon::Off);
    two.addPixmap(filled(Qt::green), QIcon::Normal, QIcon::On);
    EXPECT_EQ(pixelOf(two.pixmap(QSize(32, 24), QIcon::Disabled, QIcon::Off)), kDisabledBlack);
    EXPECT_EQ(pixelOf(two.pixmap(QSize(32, 24), QIcon::Disabled, QIcon::On)), kDisabledGreen);
    EXPECT_EQ(pixelOf(two.pixmap(QSize(32, 24), QIcon::Active, QIcon::On)), kGreen);

    // An explicitly added mode wins over the derived one.
    two.addPixmap(filled(Qt::green), QIcon::Disabled, QIcon::Off);
    // The added green is still recoloured for Disabled. A pixmap derived from the black one would
    // be grey 102 instead.
    EXPECT_EQ(pixelOf(two.pixmap(QSize(32, 24), QIcon::Disabled, QIcon::Off)), kDisabledGreen);
}

TEST_F(Engine, AddingAPixmapReplacesTheRememberedResult)
{
    Pallasite engine;
    engine.addPixmap(filled(Qt::black), QIcon::Normal, QIcon::Off);
    // This request makes the engine remember black; without it the second request could not reveal
    // a stale result.
    EXPECT_EQ(pixelOf(engine.pixmap(QSize(32, 24), QIcon::Normal, QIcon::Off)), kBlack);
    engine.addPixmap(filled(Qt::green), QIcon::Normal, QIcon::Off);
    EXPECT_EQ(pixelOf(engine.pixmap(QSize(32, 24), QIcon::Normal, QIcon::Off)), kGreen);
}

TEST_F(Engine, PixmapsAreScaledToFitKeepingTheirShape)
{
    auto engine = create(m_png);
    // The pixmap may grow beyond the source, but actualSize never reports more than the source
    // has. For 64x64 the factor is the smaller of 64/32 and 64/24, so the pixmap is 64x48 while
    // the actual size stays 32x24. For 8x30 the width decides: 8/32 gives 8x6.
    struct Case {
        QSize requested;
        QSize pixmap;
        QSize actual;
    } cases[] = {
        {QSize(16, 16), QSize(16, 12), QSize(16, 12)},
        {QSize(64, 64), QSize(64, 48), QSize(32, 24)},
        {QSize(32, 24), QSize(32, 24), QSize(32, 24)},
        {QSize(8, 30), QSize(8, 6), QSize(8, 6)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.requested.width());
        EXPECT_EQ(engine->pixmap(c.requested, QIcon::Disabled, QIcon::Off).size(), c.pixmap);
        EXPECT_EQ(engine->actualSize(c.requested, QIcon::Disabled, QIcon::Off), c.actual);
    }
    EXPECT_EQ(pixelOf(engine->pixmap(QSize(16, 16), QIcon::Disabled, QIcon::Off)), kDisabledBlack);
    Pallasite empty;
    // With no pixmap to fit, the requested size comes back unchanged.
    EXPECT_EQ(empty.actualSize(QSize(20, 10), QIcon::Normal, QIcon::Off), QSize(20, 10));
}

TEST_F(Engine, TheProductLogosKeepTheirColoursInEveryMode)
{
    struct Case {
        const char *name;
        bool recoloured;
    } cases[] = {
        {":/res/icons/vantor-square-256.png", false},
        {":/res/icons/quivera-square-256.png", false},
        {":/res/icons/export-icon.png", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = create(QString::fromLatin1(c.name));
        // Replaces whatever the name may have loaded for Normal and Off, so the cases differ in
        // their name alone.
        engine->addPixmap(filled(Qt::black), QIcon::Normal, QIcon::Off);
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            // Under the default theme black changes in Disabled only, which makes it the one mode
            // that tells the names apart.
            const QRgb expected = c.recoloured && mode == QIcon::Disabled ? kDisabledBlack : kBlack;
            EXPECT_EQ(pixelOf(engine->pixmap(QSize(32, 24), mode, QIcon::Off)), expected);
        }
    }
    // A dark theme would repaint black: the logo stays black all the same.
    IconTheme dark;
    dark.setColor(IconTheme::Foreground, QIcon::Normal, QColor(250, 250, 250));
    setCurrentIconTheme(dark);
    auto logo = create(":/res/icons/vantor-square-256.png");
    logo->addPixmap(filled(Qt::black), QIcon::Normal, QIcon::Off);
    EXPECT_EQ(pixelOf(logo->pixmap(QSize(32, 24), QIcon::Normal, QIcon::Off)), kBlack);
    // The same black from an ordinary file does change, which proves that the dark theme is in
    // force.
    auto plain = create(m_png);
    EXPECT_EQ(pixelOf(plain->pixmap(QSize(32, 24), QIcon::Normal, QIcon::Off)), qRgb(250, 250, 250));
}

TEST_F(Engine, AMissingFileOrNoNameGivesANullEngineThatDrawsARedSquare)
{
    auto missing = create(m_dir.filePath("gone.png"));
    EXPECT_TRUE(missing->isNull());
    // Even a null engine returns a pixmap of exactly the requested size.
    const QPixmap red = missing->scaledPixmap(QSize(10, 7), QIcon::Normal, QIcon::Off, 1.0);
    EXPECT_EQ(red.size(), QSize(10, 7));
    EXPECT_EQ(pixelOf(red), qRgb(255, 0, 0));
    EXPECT_TRUE(create(QString())->isNull());
    EXPECT_TRUE(create(QStringLiteral(""))->isNull());
}

TEST_F(Engine, ACloneCarriesThePixmapsAndPaintingNeedsAPainter)
{
    Pallasite engine;
    engine.addPixmap(filled(Qt::green), QIcon::Normal, QIcon::Off);
    std::unique_ptr<QIconEngine> copy(engine.clone());
    EXPECT_FALSE(copy->isNull());
    EXPECT_EQ(pixelOf(copy->pixmap(QSize(32, 24), QIcon::Disabled, QIcon::Off)), kDisabledGreen);

    // A null painter must simply be ignored; the test passes this point if the call returns.
    engine.paint(nullptr, QRect(0, 0, 32, 24), QIcon::Normal, QIcon::Off);
    QImage target(32, 24, QImage::Format_ARGB32);
    target.fill(Qt::white);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&target);
        engine.paint(&painter, QRect(0, 0, 32, 24), QIcon::Disabled, QIcon::Off);
    }
    EXPECT_EQ(target.pixel(10, 10), kDisabledGreen);

    // A box of another shape gets the fitted pixmap centred, not stretched.
    QImage square(16, 16, QImage::Format_ARGB32);
    // The 32x24 source fits a 16x16 box as 16x12. The four rows left over are split evenly, so
    // rows 2 to 13 are green and two rows stay white above and below.
    square.fill(Qt::white);
    {
        QPainter painter(&square);
        engine.paint(&painter, QRect(0, 0, 16, 16), QIcon::Normal, QIcon::Off);
    }
    EXPECT_EQ(square.pixel(8, 1), qRgb(255, 255, 255));
    EXPECT_EQ(square.pixel(8, 2), kGreen);
    EXPECT_EQ(square.pixel(8, 13), kGreen);
    EXPECT_EQ(square.pixel(8, 14), qRgb(255, 255, 255));
}

TEST_F(Engine, ReadingAStreamThatEndsEarlyFailsAndKeepsTheEntriesRead)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Announces three entries while two follow, so reading fails at the third. Each entry is a
        // pixmap, a file name, a size, a mode and a state, in that order.
        out << qint32(3);
        out << filled(Qt::green) << QString() << QSize(32, 24) << qint32(QIcon::Normal) << qint32(QIcon::Off);
        // Has no pixmap, only a file name, so the image must be loaded from that file.
        out << QPixmap() << m_png << QSize() << qint32(QIcon::Disabled) << qint32(QIcon::On);
    }
    Pallasite engine;
    QDataStream in(bytes);
    EXPECT_FALSE(engine.read(in));
    EXPECT_FALSE(engine.isNull());
    EXPECT_EQ(pixelOf(engine.pixmap(QSize(32, 24), QIcon::Normal, QIcon::Off)), kGreen);
    // The file entry was loaded for its own mode and state.
    EXPECT_EQ(pixelOf(engine.pixmap(QSize(32, 24), QIcon::Disabled, QIcon::On)), kDisabledBlack);

    // A whole stream reads; an entry cut in its middle is not used.
    QByteArray whole;
    {
        QDataStream out(&whole, QIODevice::WriteOnly);
        // As numbers, mode 0 is QIcon::Normal and state 1 is QIcon::Off.
        out << qint32(1) << filled(Qt::black) << QString() << QSize(32, 24) << qint32(0) << qint32(1);
    }
    Pallasite full;
    QDataStream wholeIn(whole);
    EXPECT_TRUE(full.read(wholeIn));
    EXPECT_FALSE(full.isNull());
    Pallasite cut;
    // Two bytes less cuts into the state, the last four-byte field, so the pixmap itself is still
    // complete and the entry must be dropped all the same.
    QDataStream cutIn(whole.left(whole.size() - 2));
    EXPECT_FALSE(cut.read(cutIn));
    EXPECT_TRUE(cut.isNull());

    QByteArray written;
    QDataStream out(&written, QIODevice::WriteOnly);
    EXPECT_TRUE(full.write(out));
}
