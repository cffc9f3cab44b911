// The font the font-list benchmarks install by the thousand.

#include "bench/support/tinyfont.h"

#include <QList>
#include <QPair>

namespace {

void u16(QByteArray &b, int v)
{
    b.append(char((v >> 8) & 0xFF));
    b.append(char(v & 0xFF));
}

void u32(QByteArray &b, quint32 v)
{
    u16(b, int(v >> 16));
    u16(b, int(v & 0xFFFF));
}

quint32 checksum(const QByteArray &table)
{
    QByteArray padded = table;
    while (padded.size() % 4)
        padded.append('\0');
    quint32 sum = 0;
    for (int i = 0; i < padded.size(); i += 4) {
        sum += (quint32(quint8(padded[i])) << 24) | (quint32(quint8(padded[i + 1])) << 16)
            | (quint32(quint8(padded[i + 2])) << 8) | quint32(quint8(padded[i + 3]));
    }
    return sum;
}

QByteArray head()
{
    QByteArray t;
    u32(t, 0x00010000); // version
    u32(t, 0x00010000); // font revision
    u32(t, 0);          // checksum adjustment, filled in at the end
    u32(t, 0x5F0F3CF5); // magic
    u16(t, 0x000B);     // flags
    u16(t, 1000);       // units per em
    u32(t, 0); u32(t, 0); // created
    u32(t, 0); u32(t, 0); // modified
    u16(t, 0); u16(t, 0); u16(t, 500); u16(t, 700); // bounding box
    u16(t, 0);          // mac style
    u16(t, 8);          // lowest readable size
    u16(t, 2);          // direction hint
    u16(t, 0);          // short loca
    u16(t, 0);          // glyph data format
    return t;
}

QByteArray hhea()
{
    QByteArray t;
    u32(t, 0x00010000);
    u16(t, 800); u16(t, -200 & 0xFFFF); u16(t, 0); // ascender, descender, gap
    u16(t, 500); u16(t, 0); u16(t, 0); u16(t, 500); // advance max, lsb, rsb, extent
    u16(t, 1); u16(t, 0); u16(t, 0);               // caret
    for (int i = 0; i < 4; ++i)
        u16(t, 0);
    u16(t, 0); // metric data format
    u16(t, 2); // horizontal metrics
    return t;
}

QByteArray maxp()
{
    QByteArray t;
    u32(t, 0x00010000);
    u16(t, 2); // glyphs
    u16(t, 4); // points
    u16(t, 1); // contours
    u16(t, 0); u16(t, 0); // composite points, contours
    u16(t, 2);            // zones
    for (int i = 0; i < 8; ++i)
        u16(t, 0);
    return t;
}

QByteArray hmtx()
{
    QByteArray t;
    for (int g = 0; g < 2; ++g) {
        u16(t, 500);
        u16(t, 0);
    }
    return t;
}

// Glyph 0 is empty, glyph 1 a 500 x 700 square.
QByteArray glyf()
{
    QByteArray t;
    u16(t, 1);
    u16(t, 0); u16(t, 0); u16(t, 500); u16(t, 700);
    u16(t, 3); // last point of the contour
    u16(t, 0); // no instructions
    for (int i = 0; i < 4; ++i)
        t.append(char(0x01)); // on the curve, 16-bit deltas
    for (int dx : {0, 0, 500, 0})
        u16(t, dx & 0xFFFF);
    for (int dy : {0, 700, 0, -700})
        u16(t, dy & 0xFFFF);
    return t;
}

QByteArray loca(int glyphSize)
{
    QByteArray t;
    u16(t, 0);
    u16(t, 0);
    u16(t, glyphSize / 2);
    return t;
}

// Format 4: 0x20 to 0x7E through the glyph array to glyph 1, and the
// closing 0xFFFF segment.
QByteArray cmap()
{
    constexpr int first = 0x20, last = 0x7E, n = last - first + 1;
    QByteArray sub;
    u16(sub, 4);
    u16(sub, 16 + 2 * 2 * 4 - 2 + 2 * n); // length, set below
    u16(sub, 0);                          // language
    u16(sub, 4);                          // two segments
    u16(sub, 4); u16(sub, 1); u16(sub, 0); // search range, selector, shift
    u16(sub, last); u16(sub, 0xFFFF);     // end codes
    u16(sub, 0);                          // pad
    u16(sub, first); u16(sub, 0xFFFF);    // start codes
    u16(sub, 0); u16(sub, 1);             // deltas
    u16(sub, 4); u16(sub, 0);             // range offsets: the array follows
    for (int i = 0; i < n; ++i)
        u16(sub, 1);
    sub[2] = char((sub.size() >> 8) & 0xFF);
    sub[3] = char(sub.size() & 0xFF);

    QByteArray t;
    u16(t, 0);
    u16(t, 1);
    u16(t, 3); u16(t, 1); u32(t, 12);
    t.append(sub);
    return t;
}

QByteArray name(const QString &family)
{
    QString postScript = family;
    postScript.remove(QLatin1Char(' '));
    const QList<QPair<int, QString>> names = {
        {1, family}, {2, QStringLiteral("Regular")}, {4, family}, {6, postScript}};
    QByteArray strings;
    QByteArray t;
    u16(t, 0);
    u16(t, int(names.size()));
    u16(t, 6 + 12 * int(names.size()));
    for (const auto &[id, text] : names) {
        QByteArray utf16;
        for (QChar c : text)
            u16(utf16, c.unicode());
        u16(t, 3); u16(t, 1); u16(t, 0x0409); u16(t, id);
        u16(t, int(utf16.size()));
        u16(t, int(strings.size()));
        strings.append(utf16);
    }
    t.append(strings);
    return t;
}

QByteArray post()
{
    QByteArray t;
    u32(t, 0x00030000);
    u32(t, 0);                       // italic angle
    u16(t, -100 & 0xFFFF); u16(t, 50); // underline
    for (int i = 0; i < 5; ++i)
        u32(t, 0);
    return t;
}

QByteArray os2()
{
    QByteArray t;
    u16(t, 1);   // version
    u16(t, 500); // average width
    u16(t, 400); // weight
    u16(t, 5);   // width
    u16(t, 0);   // embedding
    for (int v : {650, 600, 0, 75, 650, 600, 0, 350, 50, 300})
        u16(t, v);
    u16(t, 0);   // family class
    t.append(QByteArray(10, '\0')); // panose
    u32(t, 1); u32(t, 0); u32(t, 0); u32(t, 0); // Basic Latin
    t.append("NONE", 4);
    u16(t, 0x40); // regular
    u16(t, 0x20); u16(t, 0x7E);
    u16(t, 800); u16(t, -200 & 0xFFFF); u16(t, 0);
    u16(t, 800); u16(t, 200);
    u32(t, 1); u32(t, 0); // Latin 1
    return t;
}

} // namespace

QByteArray tinyTrueTypeFont(const QString &family)
{
    const QByteArray glyphs = glyf();
    // Sorted by tag, as the directory must be.
    const QList<QPair<QByteArray, QByteArray>> tables = {
        {"OS/2", os2()},  {"cmap", cmap()},  {"glyf", glyphs},
        {"head", head()}, {"hhea", hhea()},  {"hmtx", hmtx()},
        {"loca", loca(int(glyphs.size()))}, {"maxp", maxp()},
        {"name", name(family)}, {"post", post()}};
    const int count = int(tables.size());
    QByteArray font;
    u32(font, 0x00010000);
    u16(font, count);
    u16(font, 128); u16(font, 3); u16(font, 16 * count - 128); // 8 <= 10 < 16
    int offset = 12 + 16 * count;
    int headOffset = 0;
    QByteArray body;
    for (const auto &[tag, data] : tables) {
        font.append(tag);
        u32(font, checksum(data));
        u32(font, quint32(offset));
        u32(font, quint32(data.size()));
        if (tag == "head")
            headOffset = offset;
        QByteArray padded = data;
        while (padded.size() % 4)
            padded.append('\0');
        body.append(padded);
        offset += int(padded.size());
    }
    font.append(body);
    const quint32 adjust = 0xB1B0AFBAu - checksum(font);
    for (int i = 0; i < 4; ++i)
        font[headOffset + 8 + i] = char((adjust >> (24 - 8 * i)) & 0xFF);
    return font;
}
