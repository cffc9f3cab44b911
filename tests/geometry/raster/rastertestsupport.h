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
