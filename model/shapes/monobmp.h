#pragma once

// A fallback reader for the 1-bit Windows bitmaps Qt's own reader refuses,
// tried by image decoding before it gives up on a "BM" file.

#include <QByteArray>
#include <QImage>

// Reads an uncompressed 1-bit Windows bitmap that QImage turns down.
// 0: done (image filled, dots per metre from the header); 3: compressed or
// not 1 bit per pixel; 4: not a bitmap, or a header or pixel data that the
// bytes do not hold.
int readMonoBmp(const QByteArray &bytes, QImage &image);
