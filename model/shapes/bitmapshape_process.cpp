// The image shape's pixel work: tone, sharpening and the mask crop that make
// the engraved picture, and the scaled pixmaps the view draws from it.

#include "model/shapes/bitmapshape.h"

#include "model/shapes/imagelimits.h"
#include "model/shapes/imagemask.h"

#include <opencv2/imgproc.hpp>

#include <QDebug>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

// Derives the engraved picture from the untouched source in up to three stages: a tone table,
// sharpening against a blurred copy, and the mask crop. processedImage runs them, leaving the
// toned and sharpened result in adjustedImage and the cropped one in finalImage. The applied
// fields record the settings adjustedImage was made with, so unchanged stages can be skipped; an
// appliedAmount of -1 tells the sharpening that the tone stage has just rewritten the pixels.
// updateDisplayImage discards those records and builds three pixmaps, from which displayPixmap
// picks by scale.
constexpr int MaxEnhanceRadius = 100;

// The 256-entry tone table: contrast in 8.8 fixed point around the middle of
// a 12-bit gamma-encoded scale, brightness as an offset there, then gamma.
std::array<uint8_t, 256> toneTable(float b, float c, float g)
{
    // Files may hold any contrast; beyond +-1 the factor divides by zero.
    c = std::clamp(c, -1.0f, 1.0f);
    const int16_t C = int16_t(std::trunc(c * 255.0f));
    // 256 stands for a factor of 1. Contrast 0 gives 256, -1 gives 0 and so one flat middle grey,
    // and 1 gives 33152, a factor of 129.5.
    const int F = int(std::trunc(float((C + 255) * 259) / float((259 - C) * 255) * 256.0f));
    const int16_t bright = int16_t(std::trunc(b * 4095.0f));
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const int16_t e = int16_t(std::trunc(std::pow(float(i) * 0.003921569f, 0.45454544f) * 4095.0f));
        int d = (e - 2048) * F;
        // Adding 255 makes the shift round negative values towards zero, as it does positive ones:
        // -300 gives -1, where a plain shift would give -2.
        d = d < 0 ? (d + 255) >> 8 : d >> 8;
        const int v = std::clamp(bright + 2048 + d, 0, 4095);
        const float level = std::pow(std::pow(float(v) / 4095.0f, 2.2f), g) * 255.0f;
        table[size_t(i)] = uint8_t(std::trunc(std::clamp(level, 0.0f, 255.0f)));
    }
    return table;
}

// Qt's stride and OpenCV's step agree, so the pixels are shared, not copied.
cv::Mat greyMat(QImage &image)
{
    // bits() detaches the image first, so OpenCV writes to pixels of this image alone. The image
    // must outlive the returned Mat, which does not own them.
    return cv::Mat(image.height(), image.width(), CV_8UC1, image.bits(), size_t(image.bytesPerLine()));
}

} // namespace

// Returns the stored result while neither tone nor mask is stale; a stale blur alone does not
// start a new run. Without a source the last result is returned and the flags stay set.
QImage BitmapShape::processedImage()
{
    if (!toneDirty && !maskDirty)
        return finalImage;
    if (!sourceImage)
        return finalImage;
    const QImage::Format f = sourceImage->format();
    // Other formats, which setImage can install as they are, pass through untoned. Neutral
    // settings also bypass the table, because its rounding is not exact: level 1 is encoded as 329
    // and would come back as 0.
    const bool toneFormat = f == QImage::Format_Grayscale8 || f == QImage::Format_ARGB32;
    if (toneFormat && (brightness != 0.0f || contrast != 0.0f || gamma != 1.0f)) {
        applyTone();
    } else {
        adjustedImage = *sourceImage;
        appliedGamma = gamma;
        appliedBrightness = brightness;
        appliedContrast = contrast;
        appliedAmount = -1.0f;
    }
    applyEnhance();
    toneDirty = 0;
    if (maskShape) {
        // 254 dots per inch are ten pixels per millimetre.
        MaskRender r;
        r.image = adjustedImage;
        r.mask = maskShape;
        r.dpi = 254;
        r.owner = this;
        finalImage = renderImageWithMask(r, false);
    } else {
        finalImage = adjustedImage;
    }
    maskDirty = 0;
    return finalImage;
}

// The sharpening settings are compared too, because adjustedImage already contains the last
// sharpening. A new amount must start again from the source, or it would sharpen a sharpened
// picture.
void BitmapShape::applyTone()
{
    if (appliedBrightness == brightness && appliedContrast == contrast && appliedGamma == gamma
        && appliedAmount == enhanceAmount && appliedRadius == enhanceRadius
        && appliedDenoise == enhanceDenoise)
        return;
    const std::array<uint8_t, 256> table = toneTable(brightness, contrast, gamma);
    appliedBrightness = brightness;
    appliedContrast = contrast;
    appliedGamma = gamma;
    appliedAmount = -1.0f;
    adjustedImage = sourceImage->copy();
    if (adjustedImage.isNull())
        return;
    const bool grey = adjustedImage.format() == QImage::Format_Grayscale8;
    for (int y = 0; y < adjustedImage.height(); ++y) {
        uchar *row = adjustedImage.scanLine(y);
        if (grey) {
            for (int x = 0; x < adjustedImage.width(); ++x)
                row[x] = table[row[x]];
        } else {
            auto *px = reinterpret_cast<QRgb *>(row);
            for (int x = 0; x < adjustedImage.width(); ++x) {
                // One channel is enough, since the normalised colours are grey. The alpha byte is
                // kept as it was.
                const QRgb v = table[qBlue(px[x])];
                px[x] = (px[x] & 0xFF000000u) | v << 16 | v << 8 | v;
            }
        }
    }
}

// Adds to each pixel its difference from the blurred picture, times the amount. Differences up to
// the denoise value are left alone, so faint noise is not strengthened.
void BitmapShape::applyEnhance()
{
    const float a = enhanceAmount;
    const int r = enhanceRadius;
    const int t = enhanceDenoise;
    if (appliedRadius == r && appliedAmount == a && appliedDenoise == t)
        return;
    // The blur follows the radius and the tone result it was taken from;
    // a reference blurred with another kernel or from another tone would
    // sharpen the difference between two pictures.
    const float tone[3] = {appliedBrightness, appliedContrast, appliedGamma};
    const bool blurStale = blurDirty || blurRadius != r || !std::equal(tone, tone + 3, blurTone)
                           || blurredImage.size() != adjustedImage.size();
    if (r > 0 && blurStale) {
        QImage grey = adjustedImage.convertToFormat(QImage::Format_Grayscale8);
        QImage blurred(grey.size(), QImage::Format_Grayscale8);
        if (!grey.isNull() && !blurred.isNull()) {
            cv::Mat src = greyMat(grey);
            cv::Mat dst = greyMat(blurred);
            // The radius comes from project files: it is held to the range
            // the shape's property allows, and a kernel OpenCV still refuses
            // leaves the picture unsharpened instead of ending the program.
            const int kernel = 2 * std::min(r, MaxEnhanceRadius) - 1;
            try {
                cv::GaussianBlur(src, dst, cv::Size(kernel, kernel), 0.0, 0.0, cv::BORDER_DEFAULT);
                blurredImage = blurred;
                blurRadius = r;
                std::copy(tone, tone + 3, blurTone);
                blurDirty = 0;
            } catch (const cv::Exception &e) {
                qWarning() << "Image sharpening skipped:" << e.what();
                // The empty image leads to the early return below, and blurDirty stays as it was.
                blurredImage = QImage();
            }
        }
    }
    // Recording the settings even without sharpening stops later calls with the same ones from
    // trying again.
    if (r < 1 || blurredImage.isNull() || blurredImage.size() != adjustedImage.size()) {
        appliedRadius = r;
        appliedAmount = a;
        appliedDenoise = t;
        return;
    }
    // g keeps the values from before sharpening. Even when it shares pixels with adjustedImage,
    // the first scanLine call there detaches, so orig never reads a sharpened pixel.
    const QImage g = adjustedImage.convertToFormat(QImage::Format_Grayscale8);
    const QImage::Format f = adjustedImage.format();
    const bool grey = f == QImage::Format_Grayscale8;
    const bool wide = f == QImage::Format_ARGB32 || f == QImage::Format_RGB32;
    if (!g.isNull() && (grey || wide)) {
        for (int y = 0; y < g.height(); ++y) {
            const uchar *orig = g.constScanLine(y);
            const uchar *blur = blurredImage.constScanLine(y);
            uchar *row = adjustedImage.scanLine(y);
            for (int x = 0; x < g.width(); ++x) {
                const int o = orig[x];
                const int delta = o - int(blur[x]);
                // With an original of 120, a blur of 100 and an amount of 0.5, the delta is 20 and
                // the result 130.
                const int s = std::clamp(int(std::round(float(delta) * a + float(o))), 0, 255);
                if (grey) {
                    if (t < 1 || std::abs(delta) > t)
                        row[x] = uchar(s);
                } else if (std::abs(delta) > t) {
                    auto *px = reinterpret_cast<QRgb *>(row);
                    px[x] = (px[x] & 0xFF000000u) | QRgb(s) << 16 | QRgb(s) << 8 | QRgb(s);
                }
            }
        }
    }
    appliedRadius = r;
    appliedAmount = a;
    appliedDenoise = t;
}

// The toolkit's smooth scaling computes a target side right only below
// this; a shape takes no picture whose half would reach it.
constexpr int kSmoothScaleSideLimit = 131072;
static_assert(kMaxPictureSide / 2 < kSmoothScaleSideLimit);

void BitmapShape::updateDisplayImage()
{
    // Values that no real setting equals, so both the tone and the sharpening stage run again
    // whatever was recorded.
    appliedGamma = appliedBrightness = appliedContrast = 1e26f;
    appliedRadius = -1;
    toneDirty = maskDirty = blurDirty = 1;
    pixmapFull = QPixmap::fromImage(processedImage());
    displayDirty = 0;
    const int w = finalImage.width();
    const int h = finalImage.height();
    const QImage half = finalImage.scaled(w / 2, h / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Halved twice instead of reduced in one step; 1000 by 600 goes through 500 by 300 to 250 by
    // 150.
    pixmapQuarter = QPixmap::fromImage(half.scaled(w / 4, h / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmapEighth = QPixmap::fromImage(finalImage.scaled(w / 8, h / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // A level that could not be made falls back to the next larger one. The quarter comes first
    // because the eighth may take it over.
    if (pixmapQuarter.isNull())
        pixmapQuarter = pixmapFull;
    if (pixmapEighth.isNull())
        pixmapEighth = pixmapQuarter;
}

// Keeps the records of applied settings, so only stale stages run, and leaves the two smaller
// pixmaps untouched.
void BitmapShape::updateFullPixmap()
{
    pixmapFull = QPixmap::fromImage(processedImage());
    displayDirty = 0;
}

void BitmapShape::refreshIfMaskDirty()
{
    if (maskDirty)
        updateDisplayImage();
}

// The limits match the levels, so the chosen pixmap is about as large as the drawing or larger: a
// scale of 0.2 takes the quarter, and 0.1 the eighth.
QPixmap BitmapShape::displayPixmap(float scale)
{
    if (displayDirty)
        updateDisplayImage();
    if (scale >= 0.25f)
        return pixmapFull;
    if (scale >= 0.125f)
        return pixmapQuarter;
    return pixmapEighth;
}

// Writes 0 for content and 255 for the rest. A pixel is content when it lies between the outermost
// dark pixels of both its row and its column, so the white inside of a dark ring counts as
// content. Dark means below threshold, after inversion if asked; alpha is not looked at.
void BitmapShape::contentHullMask(QImage &out, int threshold, bool invert) const
{
    if (!sourceImage) {
        out = QImage();
        return;
    }
    QImage src = *sourceImage;
    // Leaves pixels of one or four bytes, so that step is right and the first byte of each can be
    // read as its grey level.
    if (src.depth() != 8 && src.depth() != 32)
        src = src.convertToFormat(QImage::Format_ARGB32);
    const int w = src.width();
    const int h = src.height();
    const int step = src.depth() / 8;
    QList<int> rowFirst(h, 0), rowLast(h, 0), colFirst(w, 0), colLast(w, 0);
    QList<bool> rowSeen(h, false), colSeen(w, false);
    for (int y = 0; y < h; ++y) {
        const uchar *row = src.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            int v = row[x * step];
            if (invert)
                v = 255 - v;
            if (v >= threshold)
                continue;
            // The first dark pixel is recorded once, the last overwritten at every hit: dark at x
            // 3, 5 and 7 gives 3 and 7.
            if (!rowSeen[y]) {
                rowSeen[y] = true;
                rowFirst[y] = x;
            }
            rowLast[y] = x;
            if (!colSeen[x]) {
                colSeen[x] = true;
                colFirst[x] = y;
            }
            colLast[x] = y;
        }
    }
    out = QImage(w, h, QImage::Format_Grayscale8);
    if (out.isNull())
        return;
    out.fill(0);
    for (int y = 0; y < h; ++y) {
        uchar *row = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // A row or column without dark pixels is white all along; its
            // recorded 0..0 would otherwise keep the corner pixel as content.
            if (!rowSeen[y] || !colSeen[x] || y < colFirst[x] || y > colLast[x] || x < rowFirst[y]
                || x > rowLast[y])
                row[x] = 255;
        }
    }
}
