#pragma once

// A picture against its golden file in tests/data/<folder>/: at most one
// pixel in a hundred may differ by more than 8 in a channel (text). With
// VT_WRITE_GOLDEN set the picture is written first, to be checked by hand.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>

inline ::testing::AssertionResult matchesGoldenImage(const QImage &picture, const QString &folder,
                                                     const QString &name)
{
    const QString dir = QStringLiteral(VT_TEST_DATA_DIR "/") + folder;
    const QString path = dir + QLatin1Char('/') + name;
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    if (qEnvironmentVariableIsSet("VT_WRITE_GOLDEN")) {
        QDir().mkpath(dir);
        image.save(path);
    }
    const QImage golden = QImage(path).convertToFormat(QImage::Format_ARGB32);
    if (golden.size() != image.size())
        return ::testing::AssertionFailure() << "no golden picture of that size at " << path.toStdString();
    int off = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor a = QColor::fromRgba(image.pixel(x, y));
            const QColor b = QColor::fromRgba(golden.pixel(x, y));
            if (std::abs(a.red() - b.red()) > 8 || std::abs(a.green() - b.green()) > 8
                || std::abs(a.blue() - b.blue()) > 8)
                ++off;
        }
    }
    if (off * 100 > image.width() * image.height())
        return ::testing::AssertionFailure() << off << " pixels differ from " << path.toStdString();
    return ::testing::AssertionSuccess();
}
