#pragma once

// A picture against its golden file in tests/data/<folder>/, judged on what
// it shows: only pixels that carry content (those that differ from the
// background in either picture) count, and at most a share of them may
// differ by more than the colour tolerance in some channel. The background
// is the reference's most common colour. A blank picture, a feature moved
// or a feature missing fails; anti-aliasing noise on the edges passes. With
// VT_WRITE_GOLDEN set the picture is written first, to be checked by hand
// against the probes its test states.

#include <QColor>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

struct GoldenTolerance
{
    int channel = 24;   // a pixel differs when some channel is further off than this
    double share = 0.02; // of the content pixels, this many may differ
};

struct GoldenCounts
{
    int content = 0;   // pixels off the background in either picture
    int differing = 0; // pixels further off the reference than the tolerance
    QRgb background = 0;
};

inline bool goldenPixelsDiffer(QRgb a, QRgb b, int channel)
{
    return std::abs(qRed(a) - qRed(b)) > channel || std::abs(qGreen(a) - qGreen(b)) > channel
        || std::abs(qBlue(a) - qBlue(b)) > channel;
}

// The colour most pixels have.
inline QRgb goldenBackground(const QImage &reference)
{
    const QImage image = reference.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    QRgb best = 0;
    int bestCount = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) | 0xFF000000u;
            const int n = ++counts[c];
            if (n > bestCount) {
                bestCount = n;
                best = c;
            }
        }
    }
    return best;
}

// Both pictures of the same size.
inline GoldenCounts countGoldenPixels(const QImage &picture, const QImage &reference, int channel)
{
    const QImage a = picture.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    GoldenCounts counts;
    counts.background = goldenBackground(b);
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            if (goldenPixelsDiffer(pa, counts.background, channel) || goldenPixelsDiffer(pb, counts.background, channel))
                ++counts.content;
            if (goldenPixelsDiffer(pa, pb, channel))
                ++counts.differing;
        }
    }
    return counts;
}

inline ::testing::AssertionResult matchesReferenceImage(const QImage &picture, const QImage &reference,
                                                        const GoldenTolerance &tolerance = {})
{
    if (reference.isNull() || reference.size() != picture.size())
        return ::testing::AssertionFailure() << "the reference is missing or of another size";
    const GoldenCounts counts = countGoldenPixels(picture, reference, tolerance.channel);
    const int allowed = int(counts.content * tolerance.share);
    const auto report = [&](::testing::AssertionResult r) {
        return r << counts.differing << " of " << counts.content << " content pixels differ by more than "
                 << tolerance.channel << " in a channel (" << allowed << " allowed; background "
                 << QColor(counts.background).name().toStdString() << ")";
    };
    if (counts.content == 0)
        return report(::testing::AssertionFailure() << "neither picture shows anything: ");
    if (counts.differing > allowed)
        return report(::testing::AssertionFailure());
    return report(::testing::AssertionSuccess());
}

inline QString goldenImagePath(const QString &folder, const QString &name)
{
    return QStringLiteral(VT_TEST_DATA_DIR "/") + folder + QLatin1Char('/') + name;
}

inline ::testing::AssertionResult matchesGoldenImage(const QImage &picture, const QString &folder,
                                                     const QString &name, const GoldenTolerance &tolerance = {})
{
    const QString path = goldenImagePath(folder, name);
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    if (qEnvironmentVariableIsSet("VT_WRITE_GOLDEN")) {
        QDir().mkpath(QStringLiteral(VT_TEST_DATA_DIR "/") + folder);
        image.save(path);
    }
    const QImage golden = QImage(path).convertToFormat(QImage::Format_ARGB32);
    if (golden.size() != image.size())
        return ::testing::AssertionFailure() << "no golden picture of that size at " << path.toStdString();
    return matchesReferenceImage(image, golden, tolerance) << " against " << path.toStdString();
}

// The picture with one feature painted over in the background colour.
inline QImage goldenWithout(const QImage &picture, const QRect &feature, QRgb background)
{
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&out);
    painter.fillRect(feature, QColor(background));
    return out;
}

// The comparison of a golden test fails on a blank picture and on the
// picture with the feature (a rectangle round one thing the picture must
// show) taken out: the reference cannot pass a broken picture.
inline ::testing::AssertionResult goldenCatchesBreaks(const QImage &picture, const QString &folder,
                                                      const QString &name, const QRect &feature,
                                                      const GoldenTolerance &tolerance = {})
{
    const QImage golden = QImage(goldenImagePath(folder, name));
    if (golden.size() != picture.size())
        return ::testing::AssertionFailure() << "no golden picture of that size for " << name.toStdString();
    const QRgb background = goldenBackground(golden);
    QImage blank(picture.size(), QImage::Format_ARGB32);
    blank.fill(background);
    for (const auto &[what, broken] :
         {std::pair{"blank", blank}, std::pair{"feature removed", goldenWithout(picture, feature, background)}}) {
        const ::testing::AssertionResult r = matchesReferenceImage(broken, golden, tolerance);
        if (r)
            return ::testing::AssertionFailure() << name.toStdString() << ", " << what << ", passed: " << r.message();
    }
    return ::testing::AssertionSuccess();
}

// A place where the picture must show a colour, as the drawing's own
// formulas put it there: a grid line here, a marker there.
struct GoldenProbe
{
    QPoint at;
    QColor colour;
    int tolerance = 24; // per channel
    const char *what = "";
};

inline ::testing::AssertionResult goldenProbesHold(const QImage &picture, const std::vector<GoldenProbe> &probes)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool failed = false;
    for (const GoldenProbe &p : probes) {
        const QRgb got = image.pixel(p.at);
        if (!image.rect().contains(p.at) || goldenPixelsDiffer(got, p.colour.rgb(), p.tolerance)) {
            if (!failed)
                result = ::testing::AssertionFailure();
            failed = true;
            result << p.what << " at (" << p.at.x() << ", " << p.at.y() << "): " << QColor(got).name().toStdString()
                   << ", want " << p.colour.name().toStdString() << "; ";
        }
    }
    return result;
}

