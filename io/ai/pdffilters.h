#pragma once

// The stream filters of the PDF reader: the filter chain of a stream
// dictionary and its decoders (Flate through zlib, ASCIIHex, ASCII85, LZW).
// Flate and compressed Illustrator data go through the bounded inflation of
// app/core/inflate.h.

#include "app/core/inflate.h"
#include "io/importlimits.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <cstdint>

class PDFObject_Stream;

namespace PdfLimits {
// Shared by every decoder of one import; crossing it ends the import.
constexpr qint64 MaxDecodedBytes = ImportLimits::MaxDecodedBytes;
} // namespace PdfLimits

// What the decoders of one import share.
struct PdfDecodeContext
{
    // Unknown filter names already reported: one alert per name and import,
    // so a file of many such streams cannot stack message boxes.
    QSet<QByteArray> alertedFilters;
    qint64 remainingOutput = PdfLimits::MaxDecodedBytes;
    bool outputCapHit = false;
    bool quiet = false;
};

// Applies the stream's filter chain in place and records the outcome in its
// decoded flag; a stream already decoded is left alone. Without a context
// (tests) the decoders get a fresh allowance and every unknown name alerts.
bool pdfDecodeStreamFilters(PDFObject_Stream *stream, PdfDecodeContext *context = nullptr);

void asciiHexDecode(QByteArray &data);
// The value of a hexadecimal digit of either case, -1 for any other byte.
int hexDigitValue(unsigned char c);
void ascii85Decode(QByteArray &data);

// The PDF LZW decoder (early code-width change).
struct LzwDecoder
{
    const unsigned char *input = nullptr;
    int32_t length = 0;
    int32_t offset = 0;
    uint32_t bitBuffer = 0;
    uint8_t bitCount = 0;
    uint8_t width = 9;
    uint8_t maxWidth = 12;
    int32_t tableLimit = 4096;
    QList<QByteArray> table;
    int32_t previousCode = 0;
    uint8_t previousFirst = 0;
};

bool lzwDecode(LzwDecoder &decoder, const char *input, int length, QByteArray &output,
               qint64 maxOutput = PdfLimits::MaxDecodedBytes, bool *capHit = nullptr);
