// The one picture decoder: the header's own size read by format, the bound
// against the memory free, then Qt's reader. The only code of the program
// that holds a QImageReader.

#include "model/shapes/imagedecoder.h"

#include "model/shapes/imagelimits.h"
#include "platform/regularfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace {

// A picture file read for decoding is never read past this.
constexpr qint64 kMaxPictureFileBytes = qint64(1) << 30;
// Raw icon entries of the Apple format are at most this on a side.
constexpr int kIcnsLargestSide = 1024;

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// Bounds-checked reads; -1 past the end.
class Bytes
{
public:
    explicit Bytes(const QByteArray &bytes) : d(reinterpret_cast<const uint8_t *>(bytes.constData())), n(bytes.size())
    {
    }
    qint64 size() const { return n; }
    bool has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at <= n - count; }
    int u8(qint64 at) const { return has(at, 1) ? d[at] : -1; }
    qint64 le16(qint64 at) const { return has(at, 2) ? qint64(d[at]) | qint64(d[at + 1]) << 8 : -1; }
    qint64 be16(qint64 at) const { return has(at, 2) ? qint64(d[at]) << 8 | qint64(d[at + 1]) : -1; }
    qint64 le32(qint64 at) const
    {
        return has(at, 4) ? qint64(d[at]) | qint64(d[at + 1]) << 8 | qint64(d[at + 2]) << 16 | qint64(d[at + 3]) << 24
                          : -1;
    }
    qint64 be32(qint64 at) const
    {
        return has(at, 4) ? qint64(d[at]) << 24 | qint64(d[at + 1]) << 16 | qint64(d[at + 2]) << 8 | qint64(d[at + 3])
                          : -1;
    }
    // A signed 32-bit field, as bitmap heights are.
    qint64 le32s(qint64 at) const
    {
        const qint64 v = le32(at);
        return v >= (qint64(1) << 31) ? v - (qint64(1) << 32) : v;
    }
    bool startsWith(qint64 at, const char *text, qint64 length) const
    {
        return has(at, length) && std::equal(d + at, d + at + length, reinterpret_cast<const uint8_t *>(text));
    }

private:
    const uint8_t *d;
    qint64 n;
};

// Width and height as 64-bit figures, so that forged headers cannot wrap.
struct Extent
{
    qint64 w = 0, h = 0;
    bool valid() const { return w > 0 && h > 0; }
    void grow(qint64 width, qint64 height)
    {
        w = std::max(w, width);
        h = std::max(h, height);
    }
};

Extent pngExtent(const Bytes &b, qint64 at)
{
    if (!b.startsWith(at, kPngSignature, 8) || !b.startsWith(at + 12, "IHDR", 4))
        return {};
    return {b.be32(at + 16), b.be32(at + 20)};
}

// The frame header (SOF0 to SOF15 but the table markers): what the decoder
// allocates, whatever an enclosing dictionary says.
Extent jpegExtent(const Bytes &b)
{
    if (b.u8(0) != 0xFF || b.u8(1) != 0xD8)
        return {};
    qint64 at = 2;
    while (b.has(at, 4)) {
        if (b.u8(at) != 0xFF)
            return {};
        int marker = b.u8(at + 1);
        while (marker == 0xFF && b.has(at + 1, 2)) {
            ++at;
            marker = b.u8(at + 1);
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return {};
        const qint64 length = b.be16(at + 2);
        if (length < 2)
            return {};
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return {b.be16(at + 7), b.be16(at + 5)};
        at += 2 + length;
    }
    return {};
}

// A device-independent bitmap header at at: width, |height|, bits per pixel
// and compression.
struct Dib
{
    Extent extent;
    qint64 headerSize = 0, bitCount = 0, compression = 0;
};

Dib dibAt(const Bytes &b, qint64 at)
{
    Dib dib;
    dib.headerSize = b.le32(at);
    if (dib.headerSize == 12) {
        dib.extent = {b.le16(at + 4), b.le16(at + 6)};
        dib.bitCount = b.le16(at + 10);
    } else if (dib.headerSize >= 16) {
        dib.extent = {b.le32s(at + 4), std::abs(b.le32s(at + 8))};
        dib.bitCount = b.le16(at + 14);
        dib.compression = dib.headerSize >= 20 ? b.le32(at + 16) : 0;
    }
    return dib;
}

bool isBmp(const Bytes &b)
{
    return b.startsWith(0, "BM", 2);
}

Extent bmpExtent(const Bytes &b)
{
    return isBmp(b) ? dibAt(b, 14).extent : Extent{};
}

// Uncompressed rows are all there or the file is cut short: the reader
// would fill the picture the header states from nothing.
bool bmpHoldsItsRows(const Bytes &b)
{
    if (!isBmp(b))
        return true;
    const Dib dib = dibAt(b, 14);
    // BI_RGB, BI_BITFIELDS and BI_ALPHABITFIELDS store every row.
    if (!dib.extent.valid() || dib.bitCount <= 0 || (dib.compression != 0 && dib.compression != 3 && dib.compression != 6))
        return true;
    const qint64 rowBytes = (dib.extent.w * dib.bitCount + 31) / 32 * 4;
    const qint64 offset = std::max(b.le32(10), 14 + dib.headerSize);
    return dib.extent.h <= (b.size() - offset) / std::max<qint64>(1, rowBytes);
}

// Every entry of an icon or cursor file, by what it holds: the reader
// decodes an entry's PNG at the PNG's own size, not the directory's.
Extent iconExtent(const Bytes &b)
{
    const qint64 type = b.le16(2);
    const qint64 count = b.le16(4);
    if (b.le16(0) != 0 || (type != 1 && type != 2) || count <= 0)
        return {};
    Extent e;
    for (qint64 i = 0; i < count && b.has(6 + i * 16, 16); ++i) {
        const qint64 entry = 6 + i * 16;
        e.grow(b.u8(entry) == 0 ? 256 : b.u8(entry), b.u8(entry + 1) == 0 ? 256 : b.u8(entry + 1));
        const qint64 offset = b.le32(entry + 12);
        const Extent png = pngExtent(b, offset);
        if (png.valid()) {
            e.grow(png.w, png.h);
            continue;
        }
        // A bitmap entry stores its colour rows and its mask: twice the height.
        const Dib dib = dibAt(b, offset);
        e.grow(dib.extent.w, dib.extent.h / 2);
    }
    return e;
}

Extent icnsExtent(const Bytes &b)
{
    if (!b.startsWith(0, "icns", 4))
        return {};
    Extent e;
    const qint64 end = std::min(b.size(), b.be32(4));
    for (qint64 at = 8; b.has(at, 8) && at < end;) {
        const qint64 length = b.be32(at + 4);
        if (length < 8)
            break;
        const Extent png = pngExtent(b, at + 8);
        if (png.valid())
            e.grow(png.w, png.h);
        else
            e.grow(kIcnsLargestSide, kIcnsLargestSide);
        at += length;
    }
    return e;
}

// The logical screen and every frame: a frame larger than the screen is
// allocated at its own size.
Extent gifExtent(const Bytes &b)
{
    if (!b.startsWith(0, "GIF87a", 6) && !b.startsWith(0, "GIF89a", 6))
        return {};
    Extent e{b.le16(6), b.le16(8)};
    const int flags = b.u8(10);
    qint64 at = 13 + (flags & 0x80 ? 3 * (qint64(2) << (flags & 7)) : 0);
    auto skipBlocks = [&b](qint64 p) {
        while (b.has(p, 1) && b.u8(p) > 0)
            p += 1 + b.u8(p);
        return p + 1;
    };
    while (b.has(at, 1)) {
        const int block = b.u8(at);
        if (block == 0x2C) {
            if (!b.has(at, 10))
                break;
            e.grow(b.le16(at + 5), b.le16(at + 7));
            const int local = b.u8(at + 9);
            at += 10 + (local & 0x80 ? 3 * (qint64(2) << (local & 7)) : 0);
            at = skipBlocks(at + 1);
        } else if (block == 0x21) {
            at = skipBlocks(at + 2);
        } else {
            break;
        }
    }
    return e;
}

Extent plainPngExtent(const Bytes &b)
{
    return pngExtent(b, 0);
}

Extent headerExtent(const Bytes &b)
{
    using Reader = Extent (*)(const Bytes &);
    for (Reader read : {Reader(plainPngExtent), Reader(jpegExtent), Reader(bmpExtent), Reader(iconExtent),
                        Reader(icnsExtent), Reader(gifExtent)}) {
        const Extent e = read(b);
        if (e.valid())
            return e;
    }
    return {};
}

QSize clamped(const Extent &e)
{
    if (!e.valid())
        return {};
    constexpr qint64 kMax = std::numeric_limits<int>::max();
    return QSize(int(std::min(e.w, kMax)), int(std::min(e.h, kMax)));
}

QString decoderText(const char *text)
{
    return QCoreApplication::translate("BitmapShape", text);
}

DecodedPicture refuse(const QString &text, bool tooLarge)
{
    qWarning().noquote() << "Picture refused:" << text;
    DecodedPicture out;
    out.error = text;
    out.tooLarge = tooLarge;
    return out;
}

} // namespace

void liftImageAllocationLimit()
{
    // Once: decoders run on camera threads too.
    static std::once_flag lifted;
    std::call_once(lifted, [] { QImageReader::setAllocationLimit(0); });
}

QSize statedPictureSize(const QByteArray &bytes, const char *format)
{
    const Bytes b(bytes);
    Extent e = headerExtent(b);
    // What the reader Qt picks says too: for bytes that look like one format
    // to us and are read as another, the larger figure holds.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize reported = QImageReader(&buffer, format).size();
    if (reported.isValid() || (reported.width() > 0 && reported.height() != 0))
        e.grow(std::abs(qint64(reported.width())), std::abs(qint64(reported.height())));
    return clamped(e);
}

DecodedPicture decodePicture(const QByteArray &bytes, const char *format)
{
    liftImageAllocationLimit();
    DecodedPicture out;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = statedPictureSize(bytes, format);
    if (size.isValid()) {
        if (!imageSizeAllowed(size, 32))
            return refuse(imageTooLargeText(size), true);
        if (!bmpHoldsItsRows(Bytes(bytes)))
            return refuse(decoderText("The image states %1 x %2 pixels, more than its %3 bytes hold")
                              .arg(size.width())
                              .arg(size.height())
                              .arg(bytes.size()),
                          false);
    } else if (reader.canRead()) {
        // A reader that knows the bytes but not their size would find it
        // out by allocating it.
        return refuse(decoderText("The image does not state its size"), false);
    }
    // Bytes no reader takes fail here, having allocated nothing.
    if (!reader.read(&out.image) || out.image.isNull()) {
        out.image = QImage();
        out.error = reader.errorString().isEmpty() ? decoderText("The image could not be decoded") : reader.errorString();
        return out;
    }
    // A reader that made more than its header said is held to the bound too.
    const QSize made = out.image.size();
    if ((!size.isValid() || made.width() > size.width() || made.height() > size.height())
        && !imageSizeAllowed(made, 32))
        return refuse(imageTooLargeText(made), true);
    return out;
}

DecodedPicture decodePictureFile(const QString &path)
{
    QByteArray bytes;
    if (path.startsWith(QLatin1Char(':'))) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.read(kMaxPictureFileBytes);
    } else if (readRegularFile(path, kMaxPictureFileBytes, &bytes) != RegularFileStatus::Ok) {
        bytes.clear();
    }
    if (bytes.isEmpty()) {
        DecodedPicture out;
        out.error = decoderText("The image file '%1' could not be read").arg(path);
        return out;
    }
    return decodePicture(bytes);
}
