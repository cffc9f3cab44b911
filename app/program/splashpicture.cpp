// Composes the splash; a partner logo lifts the product art to make room and
// goes below it under a dividing line, at most 180 pixels high.

#include "app/program/splashpicture.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

QImage composeSplashPicture(const QImage &picture, bool dark, const QColor &background,
                            const QImage &vendorLogo)
{
    QImage out;
    if (dark) {
        out = QImage(picture.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(background);
        QPainter p(&out);
        p.drawImage(0, 0, picture);
    } else {
        out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (vendorLogo.width() == 0 || out.isNull())
        return out;

    const QColor bg = dark ? background : QColor(Qt::white);
    QPainter p(&out);
    // Move the product art inside x 300, y 236, 830 x 274 up by 100 pixels;
    // the freed band at the bottom of that area takes the background.
    const QImage band = out.copy(QRect(300, 336, 830, 174));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(300, 236, band);
    p.fillRect(QRect(300, 410, 830, 100), bg);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(dark ? Qt::white : Qt::black);
    p.drawLine(500, 475, 940, 475);

    QImage logo = vendorLogo;
    if (logo.height() > 180) {
        const int w = int(float(logo.width()) * (180.0f / float(logo.height())));
        logo = logo.scaled(w, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    p.drawImage(720 - logo.width() / 2, 512, logo);
    return out;
}

QImage buildSplashPicture(bool dark, const QString &vendorKey)
{
    const QImage picture(dark ? QStringLiteral(":/res/graphics/Vantor_Dark_Splash.png")
                              : QStringLiteral(":/res/graphics/Vantor_Light_Splash.png"));
    const QColor background = dark ? QApplication::palette().color(QPalette::Window) : QColor(Qt::white);
    QImage logo;
    if (!vendorKey.isEmpty())
        logo = QImage(QStringLiteral(":/res/graphics/vendor_") + vendorKey
                      + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
    return composeSplashPicture(picture, dark, background, logo);
}

QPixmap splashPixmap(const QImage &composed)
{
    if (composed.isNull())
        return QPixmap();
    return QPixmap::fromImage(
        composed.scaled(kSplashShownWidth, kSplashShownHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
