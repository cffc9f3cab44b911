#pragma once

// Picture files built byte by byte from the formats' own layouts, so that
// a header can state what its data does not hold: PNG chunks with their
// checksums, Windows bitmaps (rows bottom up, or top down by a negative
// height, or run-length coded), icon files holding a PNG or a bitmap under
// a directory entry of their own, Apple icon files, GIF screens and frames,
// a JPEG whose frame header says another size than the small picture it
// was encoded from, a progressive JPEG of as many scans as asked, and SVG
// pictures holding another picture.

#include "tests/support/bytelist.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>

namespace picturefixtures {

inline QByteArray le16(uint32_t v)
{
    return bytes({int(v & 0xff), int((v >> 8) & 0xff)});
}

inline QByteArray le32(uint32_t v)
{
    return le16(v & 0xffff) + le16(v >> 16);
}

inline QByteArray be16(uint32_t v)
{
    return bytes({int((v >> 8) & 0xff), int(v & 0xff)});
}

inline QByteArray be32(uint32_t v)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xff);
    return out;
}

inline uint32_t crc32Of(const QByteArray &bytes)
{
    uint32_t crc = 0xffffffffu;
    for (const char ch : bytes) {
        crc ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Length, type, data and the CRC of type and data.
inline QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    return be32(uint32_t(data.size())) + type + data + be32(crc32Of(type + data));
}

// A PNG whose header states w x h pixels of 8-bit colour (type 2, or 6 with
// alpha) followed by an empty zlib stream: a reader allocates the picture
// from the header, then finds no rows.
inline QByteArray pngStating(uint32_t w, uint32_t h, int colourType = 2)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += pngChunk("IHDR", be32(w) + be32(h) + bytes({8, colourType, 0, 0, 0}));
    png += pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    png += pngChunk("IEND", QByteArray());
    return png;
}

// An 8-bit grey PNG of w x h pixels that holds every row (filter byte 0,
// then w zero bytes), its IDAT one zlib stream: a wide picture of few
// bytes.
inline QByteArray pngWithRows(uint32_t w, uint32_t h)
{
    const QByteArray rows(qsizetype(h) * (qsizetype(w) + 1), '\0');
    // qCompress puts the length in front of the zlib stream.
    const QByteArray zlib = qCompress(rows, 9).mid(4);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += pngChunk("IHDR", be32(w) + be32(h) + bytes({8, 0, 0, 0, 0}));
    png += pngChunk("IDAT", zlib);
    png += pngChunk("IEND", QByteArray());
    return png;
}

// An icon file (type 1) or cursor (type 2) of one entry: the directory says
// side x side, the entry holds image (a PNG, or a bitmap header and rows).
inline QByteArray iconHolding(const QByteArray &image, int side = 16, int type = 1)
{
    QByteArray ico = le16(0) + le16(uint32_t(type)) + le16(1);
    ico += char(side & 0xff);
    ico += char(side & 0xff);
    ico += QByteArray(2, '\0');
    ico += le16(1) + le16(32) + le32(uint32_t(image.size())) + le32(22);
    return ico + image;
}

// The 40-byte header of a device-independent bitmap.
inline QByteArray dibHeader(int32_t w, int32_t h, int bitCount, uint32_t compression = 0)
{
    return le32(40) + le32(uint32_t(w)) + le32(uint32_t(h)) + le16(1) + le16(uint32_t(bitCount))
           + le32(compression) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0);
}

// A Windows bitmap file: the 14-byte file header, the DIB header and rows
// (pass height negative for rows stored top down).
inline QByteArray bmpFile(int32_t w, int32_t h, int bitCount, const QByteArray &rows)
{
    const QByteArray dib = dibHeader(w, h, bitCount);
    return QByteArray("BM") + le32(uint32_t(14 + dib.size() + rows.size())) + le32(0)
           + le32(uint32_t(14 + dib.size())) + dib + rows;
}

// A run-length bitmap (BI_RLE8 at 8 bits a pixel, BI_RLE4 at 4) of two
// palette entries whose data is the end-of-bitmap escape alone (00 01):
// 64 bytes whatever size the header states.
inline QByteArray rleBmpFile(int32_t w, int32_t h, int bitCount)
{
    const QByteArray data("\x00\x01", 2);
    const QByteArray palette = le32(0) + le32(0x00ffffff);
    const QByteArray dib = le32(40) + le32(uint32_t(w)) + le32(uint32_t(h)) + le16(1) + le16(uint32_t(bitCount))
                           + le32(bitCount == 8 ? 1 : 2) + le32(uint32_t(data.size())) + le32(0) + le32(0) + le32(2)
                           + le32(0);
    const uint32_t offset = uint32_t(14 + dib.size() + palette.size());
    return QByteArray("BM") + le32(offset + uint32_t(data.size())) + le32(0) + le32(offset) + dib + palette + data;
}

// A GIF89a of a screen with one frame of its own size, no colour tables,
// and an LZW stream that clears and ends.
inline QByteArray gifFile(int screenW, int screenH, int frameW, int frameH)
{
    QByteArray gif("GIF89a");
    gif += le16(uint32_t(screenW)) + le16(uint32_t(screenH)) + bytes({0x80, 0, 0});
    gif += QByteArray(3, '\0') + QByteArray(3, char(0xff)); // the two entries of the global table
    gif += ',' + le16(0) + le16(0) + le16(uint32_t(frameW)) + le16(uint32_t(frameH)) + QByteArray(1, '\0');
    gif += QByteArray("\x02\x02\x44\x01\x00", 5);
    return gif + ';';
}

// A GIF89a of a screen with one frame placed at (left, top), no colour
// tables, and the same LZW stream.
inline QByteArray gifFrameAt(int screenW, int screenH, int left, int top, int frameW, int frameH)
{
    QByteArray gif("GIF89a");
    gif += le16(uint32_t(screenW)) + le16(uint32_t(screenH)) + bytes({0, 0, 0});
    gif += ',' + le16(uint32_t(left)) + le16(uint32_t(top)) + le16(uint32_t(frameW)) + le16(uint32_t(frameH))
           + QByteArray(1, '\0');
    gif += QByteArray("\x02\x02\x44\x01\x00", 5);
    return gif + ';';
}

// An Apple icon file ("icns", its whole length, then the entries), and one
// entry: its type, the length it states (its 8 header bytes included) and
// its data.
inline QByteArray icnsFile(const QByteArray &entries)
{
    return QByteArray("icns") + be32(uint32_t(8 + entries.size())) + entries;
}

inline QByteArray icnsEntry(const char *type, uint32_t statedLength, const QByteArray &data)
{
    return QByteArray(type, 4) + be32(statedLength) + data;
}

inline QByteArray icnsEntry(const char *type, const QByteArray &data)
{
    return icnsEntry(type, uint32_t(8 + data.size()), data);
}

// A progressive JPEG (SOF2) of one grey component, side x side pixels,
// holding the same scan again and again: the DC scan (spectral selection
// 0 to 0, no successive approximation) of one entropy byte, whose Huffman
// table has the one code 0 for a difference of 0.
inline QByteArray progressiveJpeg(int side, int scans)
{
    QByteArray jpeg("\xff\xd8", 2);
    jpeg += QByteArray("\xff\xdb", 2) + be16(67) + QByteArray(1, '\0') + QByteArray(64, '\1');
    jpeg += QByteArray("\xff\xc2", 2) + be16(11) + bytes({8}) + be16(uint32_t(side)) + be16(uint32_t(side))
            + bytes({1, 1, 0x11, 0});
    jpeg += QByteArray("\xff\xc4", 2) + be16(20) + bytes({0, 1}) + QByteArray(15, '\0') + QByteArray(1, '\0');
    const QByteArray scan = QByteArray("\xff\xda", 2) + be16(8) + bytes({1, 1, 0, 0, 0, 0}) + QByteArray(1, '\0');
    jpeg.reserve(jpeg.size() + qsizetype(scans) * scan.size() + 2);
    for (int i = 0; i < scans; ++i)
        jpeg += scan;
    return jpeg + QByteArray("\xff\xd9", 2);
}

// An SVG picture of 10 x 10 whose one "image" holds bytes as a base64 data
// reference of the given type.
inline QByteArray svgHolding(const QByteArray &picture, const char *type = "image/png")
{
    return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                      "width='10' height='10'><image width='10' height='10' xlink:href='data:")
           + type + ";base64," + picture.toBase64() + "'/></svg>";
}

// The bytes as one gzip member (a compressed SVG file): the 10-byte header,
// the deflate stream zlib makes, the CRC-32 and the length.
inline QByteArray gzipped(const QByteArray &text)
{
    // qCompress: the length, then zlib's two header bytes, the stream and
    // its four-byte checksum.
    const QByteArray zlib = qCompress(text, 9);
    return bytes({0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3}) + zlib.mid(6, zlib.size() - 10) + le32(crc32Of(text))
           + le32(uint32_t(text.size()));
}

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// An 8 x 8 colour JPEG whose frame header (SOF0: length, precision, then
// height and width) is rewritten to state w x h.
inline QByteArray jpegStating(uint16_t w, uint16_t h)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 90));
    QByteArray jpeg = encoded(picture, "JPG");
    const qsizetype sof = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    if (sof < 0)
        return {};
    jpeg[sof + 5] = char(h >> 8);
    jpeg[sof + 6] = char(h & 0xff);
    jpeg[sof + 7] = char(w >> 8);
    jpeg[sof + 8] = char(w & 0xff);
    return jpeg;
}

} // namespace picturefixtures
