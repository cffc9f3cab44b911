#pragma once

// The start-up splash: the built-in light or dark picture, with the partner
// logo that startup.ini's vendor key names composed into it.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>

// Coordinates are those of the 1440 x 812 picture; it is shown at 820 x 462.
constexpr int kSplashShownWidth = 820;
constexpr int kSplashShownHeight = 462;

// Composes the splash from the loaded picture and an optional partner logo
// (a null logo gives no overlay). Dark: the picture is drawn over the
// background so its transparent parts show it; light: the picture as is.
QImage composeSplashPicture(const QImage &picture, bool dark, const QColor &background,
                            const QImage &vendorLogo);

// Loads the built-in pictures for the darkness and vendor key and composes them.
QImage buildSplashPicture(bool dark, const QString &vendorKey);

// The composed picture at its shown size.
QPixmap splashPixmap(const QImage &composed);
