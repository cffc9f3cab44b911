#pragma once

// Small pictures and bit readers shared by the raster tests.

#include <QImage>

#include <functional>

inline QImage greyImage(int w, int h, const std::function<int(int, int)> &grey)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        uchar *row = img.scanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = uchar(grey(x, y));
    }
    return img;
}

// The same picture with 32-bit pixels: grey in the colour bytes, alpha 255.
inline QImage as32(const QImage &grey)
{
    return grey.convertToFormat(QImage::Format_ARGB32);
}

inline bool monoBit(const QImage &img, int x, int y)
{
    return (img.constScanLine(y)[x >> 3] >> (x & 7)) & 1;
}

inline bool sameBits(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (monoBit(a, x, y) != monoBit(b, x, y))
                return false;
    return true;
}

inline int countBits(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += monoBit(img, x, y);
    return n;
}

// Picture sizes against the rows and columns a user counts: 25.4 / dpi mm
// per pixel, a size within 1e-4 of a pitch of a whole count keeps that
// count, anything else is truncated.
struct PitchCountCase
{
    float width, height; // mm
    float dpi;
    int columns, rows;
};

inline constexpr PitchCountCase kPitchCountCases[] = {
    {20.0f, 5.0f, 127.0f, 100, 25},        // 0.2 mm: 25.4f / 127 is a hair over 0.2
    {20.0f, 5.0f, 254.0f, 200, 50},        // 0.1 mm
    {20.0f, 5.0f, 300.0f, 236, 59},        // 236.22, 59.06
    {20.0f, 5.0f, 500.0f, 393, 98},        // 393.70, 98.43
    {20.0f, 5.0f, 1000.0f, 787, 196},      // 787.40, 196.85
    {19.99999f, 4.99999f, 127.0f, 100, 25}, // 5e-5 of a pitch under
    {20.00001f, 5.00001f, 127.0f, 100, 25}, // 5e-5 over
    {19.9998f, 4.9998f, 127.0f, 99, 24},    // 1e-3 of a pitch under: truncated
    {20.19999f, 5.19999f, 127.0f, 101, 26}, // a hair under the next count
    {20.1f, 5.1f, 127.0f, 100, 25},         // half a pitch over
};
