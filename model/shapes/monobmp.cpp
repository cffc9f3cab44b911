// Reads uncompressed 1-bit bitmaps by hand, checking every header size
// against the bytes and the image limit before allocating.

#include "model/shapes/monobmp.h"

#include "model/shapes/imagelimits.h"

#include <cstdint>
#include <cstring>

namespace {

uint32_t u32(const QByteArray &b, int at)
{
    const auto *p = reinterpret_cast<const uint8_t *>(b.constData() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t u16(const QByteArray &b, int at)
{
    const auto *p = reinterpret_cast<const uint8_t *>(b.constData() + at);
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

int readMonoBmp(const QByteArray &bytes, QImage &image)
{
    if (bytes.size() < 50 || bytes[0] != 'B' || bytes[1] != 'M')
        return 4;
    const uint32_t dataOffset = u32(bytes, 10);
    const int32_t width = int32_t(u32(bytes, 18));
    const int32_t height = int32_t(u32(bytes, 22));
    const uint16_t bitCount = u16(bytes, 28);
    const uint32_t compression = u32(bytes, 30);
    const int32_t xppm = int32_t(u32(bytes, 38));
    const int32_t yppm = int32_t(u32(bytes, 42));
    if (compression != 0 || bitCount != 1)
        return 3;
    // Headers come from outside: sizes are checked before anything is
    // allocated or read.
    if (width <= 0 || height <= 0 || !imageSizeAllowed(QSize(width, height), 1))
        return 4;
    const qint64 stride = ((qint64(width) + 31) / 32) * 4;
    if (dataOffset > uint32_t(bytes.size()) || qint64(bytes.size()) - dataOffset < stride * height)
        return 4;
    QImage out(width, height, QImage::Format_Mono);
    if (out.isNull())
        return 4;
    // Palette from the header when it has one (index 0 first), else black
    // and white.
    QList<QRgb> colors = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    const uint32_t headerSize = u32(bytes, 14);
    if (14 + qint64(headerSize) + 8 <= dataOffset) {
        const int at = 14 + int(headerSize);
        for (int i = 0; i < 2; ++i) {
            const auto *p = reinterpret_cast<const uint8_t *>(bytes.constData() + at + 4 * i);
            colors[i] = qRgb(p[2], p[1], p[0]);
        }
    }
    out.setColorTable(colors);
    const qsizetype rowBytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        const char *src = bytes.constData() + dataOffset + stride * (height - 1 - y);
        std::memcpy(out.scanLine(y), src, size_t(rowBytes));
    }
    out.setDotsPerMeterX(xppm);
    out.setDotsPerMeterY(yppm);
    image = out;
    return 0;
}
