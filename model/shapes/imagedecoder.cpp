// The one picture decoder: from the bytes alone, what a decode would
// allocate and the work it would cause (the header's own size read by
// format, a JPEG's scans, where a GIF's frames lie, the lengths of an
// icon's entries, the pictures an SVG picture holds), held against the
// memory free and the limits of imagelimits.h; then Qt's reader. The only
// code of the program that holds a QImageReader.

#include "model/shapes/imagedecoder.h"

#include "app/core/inflate.h"
#include "model/shapes/imagelimits.h"
#include "platform/regularfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <set>

namespace {

// A picture file read for decoding is never read past this.
constexpr qint64 kMaxPictureFileBytes = qint64(1) << 30;
// The Apple format's compressed entries are at most this on a side.
constexpr int kIcnsLargestSide = 1024;
// The widest pixel a reader makes: four 32-bit floats.
constexpr qint64 kWidestPixelBytes = 16;
// SVG pictures hold pictures that may be SVG pictures again: this deep.
constexpr int kMaxSvgNesting = 4;
// A compressed SVG picture is read as its text, of at most this many bytes:
// its reader would otherwise inflate whatever the few bytes claim.
constexpr qint64 kMaxSvgTextBytes = qint64(64) << 20;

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
    // The next byte of value v from at on, or the size.
    qint64 find(uint8_t v, qint64 at) const
    {
        if (at >= n)
            return n;
        const void *hit = std::memchr(d + at, v, size_t(n - at));
        return hit ? static_cast<const uint8_t *>(hit) - d : n;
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

QString decoderText(const char *text)
{
    return QCoreApplication::translate("BitmapShape", text);
}

// What the bytes of one format say a decode costs: the picture's extent,
// the memory a reader holds beside the picture, and why the work is more
// than a picture may cause (empty when it is not).
struct Cost
{
    Extent extent;
    qint64 extraBytes = 0;
    QString refusal;
    // The reader names the refusal is for: bytes that only look like the
    // format to us are another reader's, and its own rules hold.
    QList<QByteArray> readers;
};

// Entries of icon files lie wholly inside the file; a reader would read
// what a length past it states.
QString entryPastTheFile(const Bytes &b, qint64 at, qint64 length)
{
    if (at >= 0 && length >= 0 && at <= b.size() && length <= b.size() - at)
        return {};
    return decoderText("The icon file states an entry of %1 bytes at byte %2, past the end of its %3 bytes")
        .arg(length)
        .arg(at)
        .arg(b.size());
}

Extent pngExtent(const Bytes &b, qint64 at)
{
    if (!b.startsWith(at, kPngSignature, 8) || !b.startsWith(at + 12, "IHDR", 4))
        return {};
    return {b.be32(at + 16), b.be32(at + 20)};
}

Cost pngCost(const Bytes &b)
{
    return {pngExtent(b, 0), 0, {}, {}};
}

// From after a scan's header to its end: the entropy-coded bytes run to the
// first marker that is not a stuffed 0xFF or a restart.
qint64 jpegScanEnd(const Bytes &b, qint64 at)
{
    for (;;) {
        at = b.find(0xFF, at);
        if (!b.has(at, 2))
            return b.size();
        const int next = b.u8(at + 1);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
            at += 2;
        else if (next == 0xFF)
            at += 1;
        else
            return at;
    }
}

// The frame header (SOF0 to SOF15 but the table markers) is what the decoder
// allocates, whatever an enclosing dictionary says. Every scan runs over the
// whole picture, and a progressive or multi-scan picture keeps all its
// coefficients while the scans run: two bytes each, 64 to a block.
Cost jpegCost(const Bytes &b)
{
    Cost cost;
    cost.readers = {"jpeg", "jpg"};
    if (b.u8(0) != 0xFF || b.u8(1) != 0xD8)
        return {};
    bool progressive = false;
    qint64 blocks = 0;
    qint64 scans = 0;
    qint64 at = 2;
    while (b.has(at, 2)) {
        if (b.u8(at) != 0xFF)
            break;
        int marker = b.u8(at + 1);
        while (marker == 0xFF && b.has(at + 1, 2)) {
            ++at;
            marker = b.u8(at + 1);
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9)
            break;
        const qint64 length = b.be16(at + 2);
        if (length < 2)
            break;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && !cost.extent.valid()) {
            cost.extent = {b.be16(at + 7), b.be16(at + 5)};
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            const int components = std::max(0, b.u8(at + 9));
            int hMax = 1, vMax = 1;
            for (int c = 0; c < components; ++c) {
                const int hv = std::max(0, b.u8(at + 11 + 3 * c));
                hMax = std::max(hMax, hv >> 4);
                vMax = std::max(vMax, hv & 15);
            }
            for (int c = 0; c < components; ++c) {
                const int hv = std::max(0, b.u8(at + 11 + 3 * c));
                const qint64 across = (cost.extent.w + 8 * hMax - 1) / (8 * hMax) * std::max(1, hv >> 4);
                const qint64 down = (cost.extent.h + 8 * vMax - 1) / (8 * vMax) * std::max(1, hv & 15);
                blocks += across * down;
            }
        }
        if (marker == 0xDA) {
            ++scans;
            at = jpegScanEnd(b, at + 2 + length);
            continue;
        }
        at += 2 + length;
    }
    if (!cost.extent.valid())
        return {};
    if (progressive || scans > 1)
        cost.extraBytes = blocks * 64 * 2;
    const qint64 pixels = cost.extent.w * cost.extent.h;
    const qint64 allowed = std::clamp<qint64>(kMaxJpegScanWork / pixels, 1, kMaxJpegScans);
    if (scans > allowed)
        cost.refusal = decoderText("The JPEG image is stored in %1 scans, and at %2 x %3 pixels at most %4 are read")
                           .arg(scans)
                           .arg(cost.extent.w)
                           .arg(cost.extent.h)
                           .arg(allowed);
    return cost;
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

// Uncompressed rows are all there or the file is cut short: the reader
// would fill the picture the header states from nothing.
bool bmpHoldsItsRows(const Bytes &b)
{
    const Dib dib = dibAt(b, 14);
    // BI_RGB, BI_BITFIELDS and BI_ALPHABITFIELDS store every row.
    if (!dib.extent.valid() || dib.bitCount <= 0 || (dib.compression != 0 && dib.compression != 3 && dib.compression != 6))
        return true;
    const qint64 rowBytes = (dib.extent.w * dib.bitCount + 31) / 32 * 4;
    const qint64 offset = std::max(b.le32(10), 14 + dib.headerSize);
    return dib.extent.h <= (b.size() - offset) / std::max<qint64>(1, rowBytes);
}

Cost bmpCost(const Bytes &b)
{
    if (!isBmp(b))
        return {};
    Cost cost{dibAt(b, 14).extent, 0, {}, {"bmp", "dib"}};
    if (cost.extent.valid() && !bmpHoldsItsRows(b))
        cost.refusal = decoderText("The image states %1 x %2 pixels, more than its %3 bytes hold")
                           .arg(cost.extent.w)
                           .arg(cost.extent.h)
                           .arg(b.size());
    return cost;
}

// Every entry of an icon or cursor file, by what it holds: the reader
// decodes an entry's PNG at the PNG's own size, not the directory's.
Cost iconCost(const Bytes &b)
{
    const qint64 type = b.le16(2);
    const qint64 count = b.le16(4);
    if (b.le16(0) != 0 || (type != 1 && type != 2) || count <= 0)
        return {};
    Cost cost;
    cost.readers = {"ico", "cur"};
    for (qint64 i = 0; i < count && b.has(6 + i * 16, 16); ++i) {
        const qint64 entry = 6 + i * 16;
        cost.extent.grow(b.u8(entry) == 0 ? 256 : b.u8(entry), b.u8(entry + 1) == 0 ? 256 : b.u8(entry + 1));
        const qint64 length = b.le32(entry + 8);
        const qint64 offset = b.le32(entry + 12);
        if (cost.refusal.isEmpty())
            cost.refusal = entryPastTheFile(b, offset, length);
        const Extent png = pngExtent(b, offset);
        if (png.valid()) {
            cost.extent.grow(png.w, png.h);
            continue;
        }
        // A bitmap entry stores its colour rows and its mask: twice the height.
        const Dib dib = dibAt(b, offset);
        cost.extent.grow(dib.extent.w, dib.extent.h / 2);
    }
    return cost;
}

// The Apple format: a PNG entry at its own size; a compressed one at most
// kIcnsLargestSide; a raw one at the side its data length gives the reader
// (as square as one bit a pixel can make it). A table of contents states
// the entries' lengths again, and the reader goes by them.
Cost icnsCost(const Bytes &b)
{
    if (!b.startsWith(0, "icns", 4))
        return {};
    Cost cost;
    cost.readers = {"icns"};
    const auto entryAt = [&](qint64 at, qint64 length) {
        if (cost.refusal.isEmpty())
            cost.refusal = entryPastTheFile(b, at, length);
        const Extent png = pngExtent(b, at + 8);
        if (png.valid()) {
            cost.extent.grow(png.w, png.h);
            return;
        }
        const qint64 data = std::clamp<qint64>(length - 8, 0, b.size());
        const qint64 side = std::max<qint64>(kIcnsLargestSide, qint64(std::sqrt(double(data) * 8.0)) + 1);
        cost.extent.grow(side, side);
    };
    const qint64 end = std::min(b.size(), b.be32(4));
    for (qint64 at = 8; b.has(at, 8) && at < end;) {
        const qint64 length = b.be32(at + 4);
        if (length < 8)
            break;
        entryAt(at, length);
        if (b.startsWith(at, "TOC ", 4)) {
            qint64 listed = at + length;
            for (qint64 t = at + 8; t + 8 <= at + length && b.has(t, 8); t += 8) {
                const qint64 entryLength = b.be32(t + 4);
                entryAt(listed, entryLength);
                listed += std::max<qint64>(entryLength, 8);
            }
        }
        at += length;
    }
    return cost;
}

// The logical screen and every frame where it lies: the reader makes a
// picture of the screen, and a side the screen leaves at 0 reaches as far
// as the frame does.
Cost gifCost(const Bytes &b)
{
    if (!b.startsWith(0, "GIF87a", 6) && !b.startsWith(0, "GIF89a", 6))
        return {};
    Cost cost;
    cost.extent = {b.le16(6), b.le16(8)};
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
            cost.extent.grow(b.le16(at + 1) + b.le16(at + 5), b.le16(at + 3) + b.le16(at + 7));
            const int local = b.u8(at + 9);
            at += 10 + (local & 0x80 ? 3 * (qint64(2) << (local & 7)) : 0);
            at = skipBlocks(at + 1);
        } else if (block == 0x21) {
            at = skipBlocks(at + 2);
        } else if (block == 0x3B) {
            break;
        } else {
            // The reader steps over a byte it does not know.
            ++at;
        }
    }
    return cost;
}

Cost headerCost(const Bytes &b)
{
    using Reader = Cost (*)(const Bytes &);
    for (Reader read : {Reader(pngCost), Reader(jpegCost), Reader(bmpCost), Reader(iconCost), Reader(icnsCost),
                        Reader(gifCost)}) {
        Cost cost = read(b);
        if (cost.extent.valid() || !cost.refusal.isEmpty())
            return cost;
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

// Qt's own allocation limit is one figure for the whole program, and its
// readers hold every picture they allocate to it, also those an SVG picture
// decodes for itself. It stays Qt's default; while reads run it is the
// largest any of them was allowed, so that no read is refused another's
// figure.
class ReadAllowance
{
public:
    explicit ReadAllowance(qint64 bytes) : m_megabytes(megabytes(bytes))
    {
        const std::lock_guard<std::mutex> lock(mutex());
        if (active().empty())
            defaultLimit() = QImageReader::allocationLimit();
        active().insert(m_megabytes);
        apply();
    }
    ~ReadAllowance()
    {
        const std::lock_guard<std::mutex> lock(mutex());
        active().erase(active().find(m_megabytes));
        apply();
    }
    ReadAllowance(const ReadAllowance &) = delete;
    ReadAllowance &operator=(const ReadAllowance &) = delete;

private:
    static int megabytes(qint64 bytes)
    {
        constexpr qint64 kMb = qint64(1) << 20;
        return int(std::clamp<qint64>((bytes + kMb - 1) / kMb, 1, std::numeric_limits<int>::max()));
    }
    static void apply()
    {
        QImageReader::setAllocationLimit(active().empty() ? defaultLimit()
                                                          : std::max(defaultLimit(), *active().rbegin()));
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::multiset<int> &active()
    {
        static std::multiset<int> figures;
        return figures;
    }
    static int &defaultLimit()
    {
        static int figure = QImageReader::allocationLimit();
        return figure;
    }

    int m_megabytes;
};

// What the checks found out about one picture that may be read.
struct Admission
{
    QSize size;
    // The largest single allocation the read may make: the picture at the
    // widest pixel, or a picture inside it.
    qint64 largestAllocation = 0;
    // All it takes to decode and keep: the picture, what its reader holds
    // beside it, and the pictures inside it.
    qint64 neededBytes = 0;
    bool tooLarge = false;
    QString refusal;
    // The reader the checks asked, which the read goes on with: what it
    // parsed to tell the size (all of an SVG picture) is not parsed again.
    // A compressed SVG picture's is on its text.
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QImageReader> reader;
};

Admission admit(const QByteArray &bytes, const char *format, int depth);

// Every picture an SVG picture would decode for itself (an "image" whose
// reference holds base64 data, as the SVG reader reads it), checked as a
// picture of its own. A reference to anything else would have the reader
// open that file or address: refused. So is text that is not well-formed,
// where the reader might see further than this walk.
QString svgPicturesRefusal(const QByteArray &bytes, int depth, qint64 &largest, qint64 &total)
{
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.qualifiedName();
        if (name != u"image" && !name.endsWith(u":image"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        for (const QXmlStreamAttribute &attribute : attributes) {
            const QStringView key = attribute.qualifiedName();
            if (key != u"href" && !key.endsWith(u":href"))
                continue;
            const QString reference = attribute.value().toString();
            if (reference.isEmpty())
                continue;
            if (!reference.startsWith(QLatin1String("data"))) {
                return decoderText("The SVG image refers to '%1'; only pictures it holds itself are read")
                    .arg(reference.left(80));
            }
            const qsizetype base64 = reference.lastIndexOf(QLatin1String("base64,"));
            if (base64 < 0)
                continue;
            if (depth + 1 > kMaxSvgNesting)
                return decoderText("The SVG image holds pictures nested deeper than %1").arg(kMaxSvgNesting);
            const QByteArray inner = QByteArray::fromBase64(reference.mid(base64 + 7).toLatin1());
            const Admission admitted = admit(inner, nullptr, depth + 1);
            if (!admitted.refusal.isEmpty())
                return decoderText("A picture inside the SVG image is refused: %1").arg(admitted.refusal);
            largest = std::max(largest, admitted.largestAllocation);
            total += admitted.neededBytes;
        }
    }
    if (xml.hasError())
        return decoderText("The SVG image could not be read: %1").arg(xml.errorString());
    return {};
}

// The checks of one picture from its bytes, before anything of its size is
// allocated. Nothing is decoded here but what an SVG picture's reader
// decodes to know its size, once the pictures it holds passed.
Admission admit(const QByteArray &bytes, const char *format, int depth)
{
    Admission out;
    out.buffer = std::make_unique<QBuffer>();
    out.buffer->setData(bytes);
    out.buffer->open(QIODevice::ReadOnly);
    out.reader = std::make_unique<QImageReader>(out.buffer.get(), format);
    QImageReader &reader = *out.reader;
    const QByteArray kind = reader.format().toLower();
    if (kind == "svgz") {
        QByteArray text;
        bool capHit = false;
        if (!inflateGzipBytes(bytes.constData(), bytes.size(), text, kMaxSvgTextBytes, &capHit)) {
            out.refusal = capHit ? decoderText("The compressed SVG image holds more than %1 MB of text")
                                       .arg(kMaxSvgTextBytes >> 20)
                                 : decoderText("The compressed SVG image could not be read");
            return out;
        }
        return admit(text, "svg", depth);
    }
    qint64 innerLargest = 0;
    qint64 innerTotal = 0;
    if (kind == "svg") {
        out.refusal = svgPicturesRefusal(bytes, depth, innerLargest, innerTotal);
        if (!out.refusal.isEmpty())
            return out;
    }

    const Bytes b(bytes);
    const Cost cost = headerCost(b);
    Extent e = cost.extent;
    {
        // What the reader Qt picks says too: for bytes that look like one
        // format to us and are read as another, the larger figure holds.
        const ReadAllowance allowance(innerLargest);
        const QSize reported = reader.size();
        if (reported.isValid() || (reported.width() > 0 && reported.height() != 0))
            e.grow(std::abs(qint64(reported.width())), std::abs(qint64(reported.height())));
    }
    out.size = clamped(e);
    if (!out.size.isValid()) {
        // A reader that knows the bytes but not their size would find it
        // out by allocating it; bytes no reader takes allocate nothing.
        if (reader.canRead())
            out.refusal = decoderText("The image does not state its size");
        return out;
    }
    const qint64 needed = imageBytesNeeded(out.size, 32) + cost.extraBytes + innerTotal;
    if (!imageBytesAllowed(needed)) {
        out.refusal = imageTooLargeText(out.size, needed);
        out.tooLarge = true;
        return out;
    }
    if (!cost.refusal.isEmpty() && cost.readers.contains(kind)) {
        out.refusal = cost.refusal;
        return out;
    }
    if (!pictureSidesAllowed(out.size)) {
        out.refusal = pictureSidesText(out.size);
        out.tooLarge = true;
        return out;
    }
    out.largestAllocation =
        std::max(innerLargest, qint64(out.size.width()) * out.size.height() * kWidestPixelBytes);
    out.neededBytes = needed;
    return out;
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

QSize statedPictureSize(const QByteArray &bytes, const char *format)
{
    return admit(bytes, format, 0).size;
}

DecodedPicture decodePicture(const QByteArray &bytes, const char *format)
{
    const Admission admitted = admit(bytes, format, 0);
    if (!admitted.refusal.isEmpty())
        return refuse(admitted.refusal, admitted.tooLarge);
    DecodedPicture out;
    QImageReader &reader = *admitted.reader;
    {
        const ReadAllowance allowance(admitted.largestAllocation);
        // Bytes no reader takes fail here, having allocated nothing.
        if (!reader.read(&out.image) || out.image.isNull()) {
            out.image = QImage();
            out.error =
                reader.errorString().isEmpty() ? decoderText("The image could not be decoded") : reader.errorString();
            return out;
        }
    }
    // A reader that made more than its header said is held to the bounds too.
    const QSize made = out.image.size();
    const QSize &size = admitted.size;
    if ((!size.isValid() || made.width() > size.width() || made.height() > size.height())
        && (!imageSizeAllowed(made, 32) || !pictureSidesAllowed(made))) {
        out.image = QImage();
        return refuse(pictureSidesAllowed(made) ? imageTooLargeText(made) : pictureSidesText(made), true);
    }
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
