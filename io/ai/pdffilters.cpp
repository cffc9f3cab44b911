// The PDF stream filter chain and its decoders.

#include "io/ai/pdffilters.h"

#include "io/ai/pdfobject.h"
#include "io/translatoralert.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cctype>
#include <climits>

namespace {

// Decodes a stream's bytes by running each filter named in its dictionary over the output of the
// one before, replacing the stream's data as it goes. The LZW helpers share one LzwDecoder:
// refillLzw() loads input bits, takeLzwCode() removes one code, and lzwDecode() looks it up and
// grows the table, which restarts here at 258 entries and 9-bit codes. Flate and LZW draw on one
// output allowance in the context, so what one stream uses is gone for the next. The hexadecimal
// and ASCII85 decoders work in place and keep what they decoded before a stopping byte.
void resetLzwTable(LzwDecoder &d)
{
    d.table.clear();
    d.table.reserve(d.tableLimit);
    for (int i = 0; i < 256; ++i)
        d.table.append(QByteArray(1, char(i)));
    d.table.append(QByteArray()); // 256 clear
    d.table.append(QByteArray()); // 257 end of data
    d.width = 9;
}

// Unread bits sit at the top of the buffer. A byte is added only while at most 24 bits are held,
// so it fits whole: with 9 bits held it is shifted left by 15, directly below them.
void refillLzw(LzwDecoder &d)
{
    while (d.bitCount <= 24 && d.offset < d.length) {
        d.bitBuffer |= uint32_t(d.input[d.offset++]) << (24 - d.bitCount);
        d.bitCount += 8;
    }
}

// The caller must have checked that bitCount covers width, or the count would wrap. The bytes 80
// 0B hold the 9-bit code 256 and leave 7 bits.
int takeLzwCode(LzwDecoder &d)
{
    const int code = int(d.bitBuffer >> (32 - d.width));
    d.bitBuffer <<= d.width;
    d.bitCount -= d.width;
    return code;
}

int bitLength(int v)
{
    int n = 0;
    while (v > 0) {
        ++n;
        v >>= 1;
    }
    return n;
}

// Uses the importer's translation context, as these free functions have none of their own.
QString tr(const char *text)
{
    return QCoreApplication::translate("AITranslator", text);
}

} // namespace

int hexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void asciiHexDecode(QByteArray &data)
{
    const QByteArray in = data;
    data.clear();
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (std::isspace(c))
            continue;
        const int high = hexDigitValue(c);
        // The closing ">" ends the data, as does any other byte that is neither a digit nor white
        // space.
        if (high < 0)
            break;
        // A last digit without a partner is the high half: "4A7>" gives 0x4A and 0x70.
        int low = 0;
        if (i + 1 < n)
            low = std::max(hexDigitValue(static_cast<unsigned char>(in[++i])), 0);
        data.append(char(high * 16 + low));
    }
}

void ascii85Decode(QByteArray &data)
{
    const QByteArray in = data;
    data.clear();
    uint32_t group = 0;
    int count = 0;
    static const uint32_t pow85[5] = {85u * 85 * 85 * 85, 85u * 85 * 85, 85u * 85, 85u, 1u};
    auto appendGroup = [&](int bytes) {
        for (int i = 0; i < bytes; ++i)
            data.append(char((group >> (24 - 8 * i)) & 0xff));
    };
    for (const char ch : in) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isspace(c))
            continue;
        if (c >= '!' && c <= 'u') {
            // Five characters are base-85 digits, highest first, of one 32-bit value: "87cUR" sums
            // to 0x48656C6C, the bytes of "Hell".
            group += uint32_t(c - 33) * pow85[count];
            if (++count == 5) {
                appendGroup(4);
                group = 0;
                count = 0;
            }
            continue;
        }
        // "z" is the short form of four zero bytes.
        if (c == 'z') {
            data.append(4, '\0');
            group = 0;
            count = 0;
            continue;
        }
        break;
    }
    // One leftover character cannot fill a byte and is dropped. Two give one byte: "5l" becomes
    // 0x41.
    if (count >= 2) {
        // Padding with "u" completes the group; only n - 1 bytes are real.
        for (int i = count; i < 5; ++i)
            group += 84u * pow85[i];
        appendGroup(count - 1);
    }
}

bool lzwDecode(LzwDecoder &d, const char *input, int length, QByteArray &output, qint64 maxOutput,
               bool *capHit)
{
    output.clear();
    d.input = reinterpret_cast<const unsigned char *>(input);
    d.length = std::max(length, 0);
    d.offset = 0;
    d.bitBuffer = 0;
    d.bitCount = 0;
    d.previousCode = 0;
    d.previousFirst = 0;
    resetLzwTable(d);

    // Tests the size before appending, so output never outgrows maxOutput; what was decoded until
    // then stays in it.
    auto put = [&](const QByteArray &s) {
        if (output.size() + s.size() > maxOutput) {
            if (capHit)
                *capHit = true;
            return false;
        }
        output.append(s);
        return true;
    };

    for (;;) {
        refillLzw(d);
        // Only input too short for its first code, such as an empty one, fails here. A later
        // shortage is caught at the end of the loop and keeps the output.
        if (d.bitCount < d.width)
            return false;
        const int code = takeLzwCode(d);
        if (code == 256) {
            resetLzwTable(d);
            refillLzw(d);
            // A clear code at the very end, or one followed by a code that is
            // no single byte, ends the data as it stands.
            if (d.bitCount < d.width)
                return true;
            // The first code after a clear adds no table entry, since there is no earlier string
            // to extend.
            const int first = takeLzwCode(d);
            if (first >= 256)
                return true;
            if (!put(d.table[first]))
                return false;
            d.previousCode = first;
            d.previousFirst = uint8_t(first);
        } else if (code == 257) {
            return true;
        } else {
            const int size = int(d.table.size());
            QByteArray string;
            if (code < size) {
                string = d.table[code];
            } else {
                // A code may name the entry about to be added, which is the previous string plus
                // its own first byte: 65 followed by 258 on a fresh table gives "A", then "AA". A
                // previous code outside the table has no string to build on.
                if (d.previousCode >= size) {
                    qDebug() << "oops - LZW decode OOB error";
                    return false;
                }
                string = d.table[d.previousCode] + char(d.previousFirst);
            }
            if (string.isEmpty())
                return false;
            if (!put(string))
                return false;
            // A full table of 4096 entries stays as it is until the next clear code, and codes
            // remain 12 bits wide.
            if (size < d.tableLimit) {
                if (d.previousCode >= size) {
                    qDebug() << "oops - LZW decode OOB error";
                    return false;
                }
                d.table.append(d.table[d.previousCode] + string[0]);
                // The extra 1 widens the codes one entry early: at 511 entries bitLength(512) is
                // 10, although the highest index, 510, still fits in 9 bits.
                d.width = uint8_t(std::min<int>(bitLength(int(d.table.size()) + 1), d.maxWidth));
            }
            d.previousCode = code;
            d.previousFirst = uint8_t(string[0]);
        }
        if (d.offset >= d.length && d.bitCount < d.width) {
            qDebug() << "Problem decoding LZ data - EOB not encountered";
            return true;
        }
    }
}

bool pdfDecodeStreamFilters(PDFObject_Stream *stream, PdfDecodeContext *context)
{
    if (!stream)
        return false;
    if (stream->decoded)
        return true;
    PdfDecodeContext local;
    PdfDecodeContext &ctx = context ? *context : local;

    const PDFObject *filter = stream->dictionary->value("Filter");
    // Without a filter the list stays empty, and the stream counts as decoded with its bytes
    // untouched. Strings in a filter array are accepted as names too.
    QList<QByteArray> names;
    if (filter && filter->type == PDFName) {
        names.append(static_cast<const PDFObject_Name *>(filter)->name);
    } else if (filter && filter->type == PDFArray) {
        for (const PDFObject *item : static_cast<const PDFObject_Array *>(filter)->items) {
            if (item && item->type == PDFName)
                names.append(static_cast<const PDFObject_Name *>(item)->name);
            else if (item && item->type == PDFString)
                names.append(static_cast<const PDFObject_String *>(item)->bytes);
        }
    }

    bool ok = true;
    // Order matters: for ASCII85Decode followed by FlateDecode, the text must become binary before
    // it can be inflated.
    for (const QByteArray &name : std::as_const(names)) {
        if (name == "FlateDecode") {
            if (!ok)
                continue;
            QByteArray out;
            bool capHit = false;
            ok = inflateBytes(stream->data.constData(), stream->data.size(), out,
                              ctx.remainingOutput, &capHit);
            if (capHit)
                ctx.outputCapHit = true;
            if (!ok)
                qDebug() << "Error: Failed to inflate stream";
            ctx.remainingOutput -= out.size();
            stream->data = out;
        } else if (name == "ASCIIHexDecode") {
            asciiHexDecode(stream->data);
        } else if (name == "ASCII85Decode") {
            ascii85Decode(stream->data);
        } else if (name == "DCTDecode" || name == "CCITTFaxDecode") {
            // Left encoded for the image decoder.
        } else if (name == "LZWDecode") {
            LzwDecoder decoder;
            QByteArray out;
            bool capHit = false;
            // The decoder counts its input in 32 bits, so longer data is cut at INT_MAX instead of
            // wrapping to a negative length.
            const int length = int(std::min<qint64>(stream->data.size(), INT_MAX));
            ok = lzwDecode(decoder, stream->data.constData(), length, out, ctx.remainingOutput,
                           &capHit);
            if (capHit)
                ctx.outputCapHit = true;
            // The decoder was bounded by this same allowance, so the subtraction cannot take it
            // below zero.
            ctx.remainingOutput -= out.size();
            stream->data = out;
        } else {
            if (!ctx.alertedFilters.contains(name)) {
                ctx.alertedFilters.insert(name);
                translatorAlert(QStringLiteral("PDF ") + tr("Error"),
                                tr("Unknown stream filter: ") + QString::fromLatin1(name),
                                ctx.quiet);
            }
            ok = false;
        }
    }
    stream->decoded = ok;
    return ok;
}
