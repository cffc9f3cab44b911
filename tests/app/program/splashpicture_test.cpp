#include "app/program/splashpicture.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A 1440 x 812 picture: transparent except a red marker square at (400, 400)
// and a blue one at (100, 100), outside the scrolled area.
QImage testPicture(bool opaqueWhite)
{
    QImage img(1440, 812, QImage::Format_ARGB32);
    img.fill(opaqueWhite ? QColor(Qt::white) : QColor(Qt::transparent));
    QPainter p(&img);
    p.fillRect(QRect(400, 400, 10, 10), Qt::red);
    p.fillRect(QRect(100, 100, 10, 10), Qt::blue);
    return img;
}

QImage solidLogo(int w, int h)
{
    QImage logo(w, h, QImage::Format_ARGB32);
    logo.fill(Qt::green);
    return logo;
}

QRgb at(const QImage &img, int x, int y)
{
    return img.pixel(x, y) | 0xff000000u;
}

} // namespace

TEST(SplashPicture, DarkShowsTheBackgroundThroughTransparentParts)
{
    const QColor bg(40, 44, 52);
    const QImage out = composeSplashPicture(testPicture(false), true, bg, QImage());
    ASSERT_EQ(out.size(), QSize(1440, 812));
    EXPECT_EQ(at(out, 5, 5), bg.rgb());
    EXPECT_EQ(at(out, 405, 405), QColor(Qt::red).rgb());
    // Without a logo nothing moves.
    EXPECT_EQ(at(out, 700, 475), bg.rgb());
}

TEST(SplashPicture, LightIsThePictureUnchanged)
{
    const QImage picture = testPicture(true);
    const QImage out = composeSplashPicture(picture, false, QColor(10, 10, 10), QImage());
    EXPECT_EQ(out.convertToFormat(QImage::Format_ARGB32), picture);
}

TEST(SplashPicture, VendorLogoMovesTheArtUpAndSitsUnderTheLine)
{
    const struct {
        bool dark;
        QSize logo;
        QSize drawn;
    } cases[] = {
        {false, {402, 120}, {402, 120}},
        // Higher than 180: 180 high, width scaled in single precision and truncated.
        {true, {402, 300}, {241, 180}},
    };
    for (const auto &c : cases) {
        const QColor bg = c.dark ? QColor(30, 30, 30) : QColor(Qt::white);
        const QImage out =
            composeSplashPicture(testPicture(!c.dark), c.dark, bg, solidLogo(c.logo.width(), c.logo.height()));
        // The marker inside x 300..1130, y 236..510 moved up 100 pixels.
        EXPECT_EQ(at(out, 405, 305), QColor(Qt::red).rgb());
        EXPECT_NE(at(out, 405, 405), QColor(Qt::red).rgb());
        EXPECT_EQ(at(out, 105, 105), QColor(Qt::blue).rgb()); // outside: untouched
        // The freed band is background, then the separator line at y 475.
        EXPECT_EQ(at(out, 1000, 420), bg.rgb());
        const QRgb ink = c.dark ? QColor(Qt::white).rgb() : QColor(Qt::black).rgb();
        EXPECT_EQ(at(out, 500, 475), ink);
        EXPECT_EQ(at(out, 940, 475), ink);
        EXPECT_EQ(at(out, 720, 474), bg.rgb());
        EXPECT_NE(at(out, 499, 475), ink);
        // The logo: left edge at 720 - w/2, top at 512.
        const int left = 720 - c.drawn.width() / 2;
        EXPECT_EQ(at(out, left, 512), QColor(Qt::green).rgb());
        EXPECT_NE(at(out, left - 1, 512), QColor(Qt::green).rgb());
        EXPECT_EQ(at(out, left + c.drawn.width() - 1, 512 + c.drawn.height() - 1), QColor(Qt::green).rgb());
        EXPECT_NE(at(out, left, 512 + c.drawn.height()), QColor(Qt::green).rgb());
        EXPECT_NE(at(out, left + c.drawn.width(), 512), QColor(Qt::green).rgb());
    }
}

TEST(SplashPicture, BuiltInPicturesAreComposedAndShownAt820By462)
{
    for (bool dark : {false, true}) {
        const QImage composed = buildSplashPicture(dark, QString());
        ASSERT_EQ(composed.size(), QSize(1440, 812)) << dark;
        EXPECT_EQ(splashPixmap(composed).size(), QSize(820, 462));
    }
    // An unknown partner key gives no overlay rather than a failure.
    EXPECT_EQ(buildSplashPicture(false, "NoSuchVendor"), buildSplashPicture(false, QString()));
    EXPECT_TRUE(splashPixmap(QImage()).isNull());
}
