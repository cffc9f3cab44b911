// The stream filters: the chain, Flate, ASCIIHex, ASCII85 and LZW, and the
// bounds on output and alerts.

#include "io/ai/pdffilters.h"
#include "tests/io/ai/aitestsupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// An LZW encoder written from the decoder's rules: 258 start entries, clear
// first, end of data last, code width from the decoder's table size. With
// late, the width changes one code later than the decoder expects.
QByteArray lzwEncode(const QByteArray &in, bool late = false)
{
    QMap<QByteArray, int> table;
    auto reset = [&] {
        table.clear();
        for (int i = 0; i < 256; ++i)
            table.insert(QByteArray(1, char(i)), i);
    };
    reset();
    // 256 is the clear code and 257 the end of data, so new strings start at 258. The table is
    // never cleared again, so the input must be short enough to keep codes within 12 bits.
    int next = 258;
    QByteArray out;
    uint32_t buffer = 0;
    int bits = 0;
    // Codes are packed high bit first. Bits already written stay above the pending ones and are
    // shifted out at the top or masked off.
    auto put = [&](int code, int width) {
        buffer = (buffer << width) | uint32_t(code);
        bits += width;
        while (bits >= 8) {
            out.append(char((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    };
    auto width = [&] {
        // The decoder's table lags one entry behind the encoder's.
        const int decoderSize = next - 1 + (late ? -1 : 0);
        int n = 0;
        for (int v = decoderSize + 1; v > 0; v >>= 1)
            ++n;
        return std::clamp(n, 9, 12);
    };
    put(256, 9);
    QByteArray w;
    bool first = true;
    for (const char c : in) {
        // Greedy matching: w grows while the table knows it, and on a miss its code goes out, w
        // plus c is stored and w restarts at c. ABABABA gives 65, 66, 258, 260; the decoder meets
        // 260 just as it is about to define it.
        const QByteArray wc = w + c;
        if (table.contains(wc)) {
            w = wc;
            continue;
        }
        put(table.value(w), first ? 9 : width());
        first = false;
        table.insert(wc, next++);
        w = QByteArray(1, c);
    }
    if (!w.isEmpty())
        put(table.value(w), first ? 9 : width());
    put(257, width());
    if (bits > 0)
        out.append(char((buffer << (8 - bits)) & 0xff));
    return out;
}

// Codes written at the widths the decoder reads them: 9 bits after a clear,
// then one entry more per code.
QByteArray lzwCodes(const QList<int> &codes)
{
    QByteArray out;
    uint32_t buffer = 0;
    int bits = 0;
    int size = 258;
    int width = 9;
    bool afterClear = true;
    for (const int code : codes) {
        buffer = (buffer << width) | uint32_t(code);
        bits += width;
        while (bits >= 8) {
            out.append(char((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
        if (code == 256) {
            size = 258;
            width = 9;
            afterClear = true;
            continue;
        }
        // The first code after a clear has no string before it to extend, so it adds no entry. At
        // 4096 the table is full and the width stays 12.
        if (!afterClear && size < 4096)
            ++size;
        afterClear = false;
        int n = 0;
        for (int v = size + 1; v > 0; v >>= 1)
            ++n;
        width = std::min(n, 12);
    }
    if (bits > 0)
        out.append(char((buffer << (8 - bits)) & 0xff));
    return out;
}

QByteArray sampleText(int n)
{
    // The standard fixes this generator's output for a given seed, so the text is the same on each
    // platform; six letters make repeats frequent.
    std::mt19937 rng(7);
    QByteArray s;
    for (int i = 0; i < n; ++i)
        s.append(char('a' + rng() % 6));
    return s;
}

// The caller owns the stream. A null filter leaves the Filter key out, and no Length is set.
PDFObject_Stream *makeStream(PDFObject *filter, const QByteArray &data)
{
    auto *d = new PDFObject_Dictionary;
    if (filter)
        d->insert("Filter", filter);
    auto *s = new PDFObject_Stream(d);
    s->data = data;
    return s;
}

PDFObject_Array *names(std::initializer_list<const char *> list)
{
    auto *a = new PDFObject_Array;
    for (const char *n : list)
        a->items.append(new PDFObject_Name(n));
    return a;
}

class PdfFilterTest : public AiTest
{
};

TEST_F(PdfFilterTest, FlateKeepsWhatAnUnfinishedStreamGivesAndRefusesBadChecksums)
{
    const QByteArray text = sampleText(10000);
    QByteArray out;
    EXPECT_TRUE(inflateBytes(zlibCompress(text).constData(), zlibCompress(text).size(), out,
                             PdfLimits::MaxDecodedBytes));
    EXPECT_EQ(out, text);

    // All the data is flushed but the end marker and checksum are missing; this still counts as
    // success.
    const QByteArray open = zlibCompress(text, false);
    EXPECT_TRUE(inflateBytes(open.constData(), open.size(), out, PdfLimits::MaxDecodedBytes));
    EXPECT_EQ(out, text);

    QByteArray bad = zlibCompress(text);
    // The last byte belongs to the Adler-32 checksum, so the data itself inflates correctly and
    // only the check can fail. The stream must then end up empty, not with unchecked bytes.
    bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 0x55);
    std::unique_ptr<PDFObject_Stream> s(makeStream(new PDFObject_Name("FlateDecode"), bad));
    EXPECT_FALSE(pdfDecodeStreamFilters(s.get()));
    EXPECT_TRUE(s->data.isEmpty());
    EXPECT_FALSE(s->decoded);
}

TEST_F(PdfFilterTest, ChainsApplyInOrderAndLeaveImageFiltersAlone)
{
    // Base-85 of the zlib data, then inflation.
    const QByteArray text = sampleText(500);
    const QByteArray z = zlibCompress(text);
    QByteArray a85;
    for (qsizetype i = 0; i < z.size(); i += 4) {
        // Four bytes form one big-endian number, short groups padded with zeros.
        uint32_t v = 0;
        const int n = int(std::min<qsizetype>(4, z.size() - i));
        for (int k = 0; k < 4; ++k)
            v = v << 8 | (k < n ? uint8_t(z[i + k]) : 0);
        char g[5];
        for (int k = 4; k >= 0; --k) {
            g[k] = char('!' + v % 85);
            v /= 85;
        }
        // n bytes need n + 1 digits: a last group of 2 bytes is written as 3.
        a85.append(g, n + 1);
    }
    a85 += "~>";
    std::unique_ptr<PDFObject_Stream> s(makeStream(names({"ASCII85Decode", "FlateDecode"}), a85));
    EXPECT_TRUE(pdfDecodeStreamFilters(s.get()));
    EXPECT_EQ(s->data, text);
    EXPECT_TRUE(s->decoded);
    // Decoded streams are left alone.
    EXPECT_TRUE(pdfDecodeStreamFilters(s.get()));
    EXPECT_EQ(s->data, text);

    const QByteArray jpeg("\xff\xd8\xff\xe0 pretend", 12);
    s.reset(makeStream(names({"FlateDecode", "DCTDecode"}), zlibCompress(jpeg)));
    EXPECT_TRUE(pdfDecodeStreamFilters(s.get()));
    // Flate is undone, and DCTDecode leaves the JPEG bytes untouched while the call still
    // succeeds.
    EXPECT_EQ(s->data, jpeg);

    // No filter, or one given by reference: nothing to do.
    s.reset(makeStream(nullptr, "raw"));
    EXPECT_TRUE(pdfDecodeStreamFilters(s.get()));
    s.reset(makeStream(new PDFObject_Reference(5, 0), "raw"));
    EXPECT_TRUE(pdfDecodeStreamFilters(s.get()));
    EXPECT_EQ(s->data, "raw");
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(PdfFilterTest, AsciiDecodersFollowTheirEndRules)
{
    // A lone last hex digit counts as if 0 followed, so 4A4 gives 4a 40; a character that is no
    // hex digit ends the data. In base 85 n leftover digits give n - 1 bytes: 4 give 3, 2 give 1
    // and 1 gives none.
    const struct
    {
        bool hex;
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {true, "4A4>", QByteArray("\x4a\x40", 2)},
        {true, "48 65 6c\n6C 6F>ignored", "Hello"},
        {true, "4g", QByteArray("\x40", 1)},
        {false, "9jqo^", "Man "},
        {false, "9jqo~>", "Man"},
        {false, "9j~>", "M"},
        {false, "9~>", ""},
        {false, "z", QByteArray(4, '\0')},
        {false, "9jqo^ z", QByteArray("Man ") + QByteArray(4, '\0')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.constData());
        QByteArray d = c.in;
        if (c.hex)
            asciiHexDecode(d);
        else
            ascii85Decode(d);
        EXPECT_EQ(d, c.out);
    }
}

TEST_F(PdfFilterTest, LzwChangesWidthEarlyAndEndsWithoutItsEndCode)
{
    // Enough distinct strings to pass 511, 1023 and 2047 entries.
    const QByteArray text = sampleText(12000);
    LzwDecoder d;
    QByteArray out;
    const QByteArray early = lzwEncode(text);
    EXPECT_TRUE(lzwDecode(d, early.constData(), int(early.size()), out));
    EXPECT_EQ(out, text);
    EXPECT_EQ(d.width, 12);

    const QByteArray late = lzwEncode(text, true);
    LzwDecoder d2;
    // The return value is left open; what matters is that the text comes out wrong, which shows
    // the moment of the width change counts.
    lzwDecode(d2, late.constData(), int(late.size()), out);
    EXPECT_NE(out, text);

    // Without the end code: the bytes so far, and success.
    const QByteArray cut = lzwEncode("ABABABA").chopped(2);
    LzwDecoder d3;
    EXPECT_TRUE(lzwDecode(d3, cut.constData(), int(cut.size()), out));
    EXPECT_TRUE(QByteArray("ABABABA").startsWith(out));
    EXPECT_FALSE(out.isEmpty());

    // A clear code at the end, a code past the table, empty input.
    const unsigned char clearOnly[] = {0x80, 0x00};
    LzwDecoder d4;
    EXPECT_TRUE(lzwDecode(d4, reinterpret_cast<const char *>(clearOnly), 2, out));
    EXPECT_TRUE(out.isEmpty());
    const unsigned char outside[] = {0x7f, 0xff, 0xc0, 0x00}; // 255, then 4095 at 9 bits
    LzwDecoder d5;
    // Read 9 bits at a time this is 255, then 511, past the table's end. The call has only to
    // return, so neither result nor output is checked.
    lzwDecode(d5, reinterpret_cast<const char *>(outside), 4, out);
    LzwDecoder d6;
    // Empty input is a failure, unlike a lone clear code, which succeeds with no output.
    EXPECT_FALSE(lzwDecode(d6, "", 0, out));
}

TEST_F(PdfFilterTest, DecompressionBombsStopAtTheCap)
{
    // 64 MB of zeros in a few hundred kilobytes; a 1 MB cap stops it.
    z_stream zs{};
    deflateInit(&zs, Z_BEST_SPEED);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray bomb;
    char chunk[65536];
    for (int i = 0; i < 64; ++i) {
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        zs.avail_in = uInt(zeros.size());
        do {
            zs.next_out = reinterpret_cast<Bytef *>(chunk);
            zs.avail_out = sizeof chunk;
            deflate(&zs, i == 63 ? Z_FINISH : Z_NO_FLUSH);
            bomb.append(chunk, int(sizeof chunk - zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    QByteArray out;
    bool capHit = false;
    // capHit tells a stopped bomb from broken data, since both return false.
    EXPECT_FALSE(inflateBytes(bomb.constData(), bomb.size(), out, 1 << 20, &capHit));
    EXPECT_TRUE(capHit);
    EXPECT_TRUE(out.isEmpty());

    // LZW: each code one byte longer than the last, some 7 MB from 6 KB.
    QList<int> codes{256, 'x'};
    for (int c = 258; c < 4096; ++c)
        codes.append(c);
    const QByteArray lzw = lzwCodes(codes);
    LzwDecoder d;
    capHit = false;
    EXPECT_FALSE(lzwDecode(d, lzw.constData(), int(lzw.size()), out, 1 << 20, &capHit));
    EXPECT_TRUE(capHit);

    // Through a whole import at the real cap: one message, nothing imported.
    QByteArray big;
    {
        z_stream z2{};
        deflateInit(&z2, Z_BEST_SPEED);
        const QByteArray block(16 << 20, '\0');
        // 17 blocks of 16 MB unpack to 272 MB.
        for (int i = 0; i < 17; ++i) {
            z2.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.constData()));
            z2.avail_in = uInt(block.size());
            do {
                z2.next_out = reinterpret_cast<Bytef *>(chunk);
                z2.avail_out = sizeof chunk;
                deflate(&z2, i == 16 ? Z_FINISH : Z_NO_FLUSH);
                big.append(chunk, int(sizeof chunk - z2.avail_out));
            } while (z2.avail_out == 0);
        }
        deflateEnd(&z2);
    }
    // The bomb is object 5, which the page does not use, yet it stops the whole import.
    EXPECT_EQ(import(onePagePdf("0 0 m 10 10 l S", "", {streamBody("/Filter /FlateDecode", big)})), nullptr);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].text.contains(QLatin1String("unpacks")));
}

TEST_F(PdfFilterTest, UnknownFiltersAlertOncePerNameAndImport)
{
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>",
                             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Contents 4 0 R >>", streamBody("", "0 0 m 72 0 l S")};
    // Even i, beginning with object 5, gives the JBIG2 chain and odd i JPX, so JBIG2Decode is
    // reported first.
    for (int i = 0; i < 10000; ++i)
        bodies.append(streamBody(i % 2 ? "/Filter /JPXDecode" : "/Filter [/FlateDecode /JBIG2Decode]", "x"));
    bodies.append(streamBody("/Filter /RunLengthDecode", "x"));
    GroupShape *g = import(makePdf(bodies));
    // 10001 streams carry three unknown names, so three alerts.
    ASSERT_EQ(alerts.size(), 3);
    EXPECT_EQ(alerts[0].title, QStringLiteral("PDF Error"));
    EXPECT_EQ(alerts[0].text, QStringLiteral("Unknown stream filter: JBIG2Decode"));
    EXPECT_EQ(alerts[1].text, QStringLiteral("Unknown stream filter: JPXDecode"));
    EXPECT_EQ(alerts[2].text, QStringLiteral("Unknown stream filter: RunLengthDecode"));
    // The stream stays, undecoded, and the page still imports.
    auto *s = static_cast<PDFObject_Stream *>(ai->object(6));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->decoded);
    EXPECT_NE(g, nullptr);
}

} // namespace
